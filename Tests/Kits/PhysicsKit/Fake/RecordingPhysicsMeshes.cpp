// The recording kit's cookers, convex and triangle meshes, height fields and their shapes. The fake's
// cooked stream is its own: a kind word, the counts, the points and the 32-bit indices.
#include "Tests/Kits/PhysicsKit/Fake/RecordingPhysicsKit.h"

#include <cstring>
#include <mutex>

#include "Runtime/Threads/Thread.h"

namespace NerraTest
{
    namespace
    {
        // The first word of a cooked stream. It keeps the kinds apart, so createConvexMesh refuses
        // what CookTriangleMesh wrote and the other way round.
        constexpr NxU32 kFakeConvex = 0xFA4E0001u, kFakeTriangles = 0xFA4E0002u;
        // One lock for both cookers, because they append to the same two vectors of the same kit,
        // and growth from two threads at once would break those.
        std::mutex gCookLock;

        // Copies bytes instead of casting the pointer, because a caller's stride need not keep
        // each point aligned for NxVec3. With a stride of 16, point 3 is read from byte 48 on, and
        // what follows it within the stride is skipped.
        NxVec3 Point(const void* points, NxU32 stride, NxU32 i)
        {
            NxVec3 p;
            std::memcpy(&p, static_cast<const unsigned char*>(points) + size_t(i) * stride, sizeof p);
            return p;
        }

        // The order must match Read. The counts go before the data so that Read can size its
        // vectors. The third word counts indices and not triangles: 12 triangles store 36. A
        // convex mesh passes no indices, which gives a count of 0 and a last block of 0 bytes.
        void Write(NxStream& stream, NxU32 kind, const std::vector<NxVec3>& points, const std::vector<NxU32>& indices)
        {
            stream.storeDword(kind);
            stream.storeDword(NxU32(points.size()));
            stream.storeDword(NxU32(indices.size()));
            stream.storeBuffer(points.data(), NxU32(points.size() * sizeof(NxVec3)));
            stream.storeBuffer(indices.data(), NxU32(indices.size() * sizeof(NxU32)));
        }

        // Both refusals come before the first resize, so a mesh that gets false back is unchanged.
        bool Read(const NxStream& stream, NxU32 kind, FakeMeshData& mesh)
        {
            if (stream.readDword() != kind)
                return false;
            // Declarators in one declaration are evaluated from left to right, so points takes the
            // first word and indices the second, as Write stored them.
            const NxU32 points = stream.readDword(), indices = stream.readDword();
            // Limits what a damaged stream can make the next lines allocate. Exactly 1048576
            // points or 4194304 indices still pass, and one more is refused, even if the cooker
            // accepted the mesh.
            if (points > 1u << 20 || indices > 1u << 22)
                return false;
            mesh.vertices.resize(points);
            mesh.triangles.resize(indices);
            stream.readBuffer(mesh.vertices.data(), NxU32(points * sizeof(NxVec3)));
            stream.readBuffer(mesh.triangles.data(), NxU32(indices * sizeof(NxU32)));
            return true;
        }

        // The longest text is "0x", eight digits and the end mark, 11 characters in all, so the
        // buffer is large enough. 255 becomes 0xFF.
        std::string Hex(NxU32 v)
        {
            char text[16];
            std::snprintf(text, sizeof text, "0x%X", v);
            return text;
        }

        // Left without a general definition: each kind has its own descriptor and mesh type, so a
        // kind without a specialization below cannot be built.
        template<class Kind>
        class FakeMeshShape;

        template<>
        class FakeMeshShape<NxConvexShape> final : public FakeShapeOf<NxConvexShape>
        {
        public:
            // d.meshData must be set and must come from FakeSDK, because its counter is raised
            // through an unchecked cast.
            FakeMeshShape(FakeActor& actor, const NxConvexShapeDesc& d) : FakeShapeOf(actor, d)
            {
                // Stored as void* and later cast straight to FakeConvexMesh*, which relies on the
                // NxConvexMesh part lying at the start of that class.
                mesh = d.meshData;
                meshFlags = d.meshFlags;
                ++static_cast<FakeConvexMesh*>(d.meshData)->references;
            }
            // The mesh is still there at this point, since Release keeps a mesh while its count is
            // above 0.
            ~FakeMeshShape() override { --static_cast<FakeConvexMesh*>(mesh)->references; }
            NxConvexShape* isConvexMesh() override { return this; }
            NxConvexMesh& getConvexMesh() const override { return *static_cast<FakeConvexMesh*>(mesh); }
            // Writes the mesh and its flags alone; the general shape fields of d keep what the
            // caller put there.
            void saveToDesc(NxConvexShapeDesc& d) const override
            {
                actor.scene.Record("shape.saveToDesc convex");
                d.meshData = static_cast<FakeConvexMesh*>(mesh);
                d.meshFlags = meshFlags;
            }
        };

        template<>
        class FakeMeshShape<NxTriangleMeshShape> final : public FakeShapeOf<NxTriangleMeshShape>
        {
        public:
            // Follows the convex shape's pattern: the mesh must be set, and its count goes up here
            // and down in the destructor.
            FakeMeshShape(FakeActor& actor, const NxTriangleMeshShapeDesc& d) : FakeShapeOf(actor, d)
            {
                mesh = d.meshData;
                meshFlags = d.meshFlags;
                ++static_cast<FakeTriangleMesh*>(d.meshData)->references;
            }
            ~FakeMeshShape() override { --static_cast<FakeTriangleMesh*>(mesh)->references; }
            NxTriangleMeshShape* isTriangleMesh() override { return this; }
            NxTriangleMesh& getTriangleMesh() const override { return *static_cast<FakeTriangleMesh*>(mesh); }
            void saveToDesc(NxTriangleMeshShapeDesc& d) const override
            {
                actor.scene.Record("shape.saveToDesc mesh");
                d.meshData = static_cast<FakeTriangleMesh*>(mesh);
                d.meshFlags = meshFlags;
            }
        };

        template<>
        class FakeMeshShape<NxHeightFieldShape> final : public FakeShapeOf<NxHeightFieldShape>
        {
        public:
            FakeMeshShape(FakeActor& actor, const NxHeightFieldShapeDesc& d) : FakeShapeOf(actor, d)
            {
                mesh = d.heightField;
                meshFlags = d.meshFlags;
                // The scales are kept for read-back and are not applied to the samples, so
                // getSample on the field gives the same number whatever the shape's scale is.
                heightScale = d.heightScale;
                rowScale = d.rowScale;
                columnScale = d.columnScale;
                highBits = d.materialIndexHighBits;
                holeMaterial = d.holeMaterial;
                ++static_cast<FakeHeightField*>(d.heightField)->references;
            }
            ~FakeMeshShape() override { --static_cast<FakeHeightField*>(mesh)->references; }
            NxHeightFieldShape* isHeightField() override { return this; }
            NxHeightField& getHeightField() const override { return *static_cast<FakeHeightField*>(mesh); }
            // Unlike the convex and triangle versions, this read-back leaves no entry in the
            // calls.
            void saveToDesc(NxHeightFieldShapeDesc& d) const override
            {
                d.heightField = static_cast<FakeHeightField*>(mesh);
                d.heightScale = heightScale;
                d.rowScale = rowScale;
                d.columnScale = columnScale;
                d.materialIndexHighBits = highBits;
                d.holeMaterial = holeMaterial;
                d.meshFlags = meshFlags;
            }
            // Answers false for every position and leaves the output argument as it was.
            bool getHeightAt(NxReal, NxReal, NxReal&) const override { return false; }
        };

        // Shared by the three release functions; it needs nothing from the element but id and
        // references. The item is found by its address. True means that it was found, even if it
        // was kept: releasing mesh 3 while a shape holds it records "releaseConvexMesh 3 held" and
        // leaves it in the list. Nothing frees it later by itself, so it takes another release
        // once the shape is gone.
        template<class T, class List>
        bool Release(RecordingPhysicsKit& kit, List& list, T& item, const char* what)
        {
            for (size_t i = 0; i < list.size(); ++i)
                if (list[i].get() == &item)
                {
                    // Like the kit, what a shape holds stays.
                    kit.calls.push_back(std::string(what) + " " + std::to_string(list[i]->id) +
                                        (list[i]->references ? " held" : ""));
                    // Comes after the record, which still reads the entry. The erase destroys the
                    // object, so item must not be used from here on.
                    if (!list[i]->references)
                        list.erase(list.begin() + long(i));
                    return true;
                }
            // Reached when no entry has this address, as for a mesh of another SDK. The item's own
            // fields are not read, so the text carries no id.
            kit.calls.push_back(std::string(what) + " unknown");
            return false;
        }
    }

    // Gives the kind-specific part of a shape's description, with a leading space so that it can
    // follow other text, such as " convex=2 meshFlags=0". A null mesh prints as 0, which no
    // created mesh has because ids start at 1. Other shape kinds give an empty text.
    std::string DescribeMeshShape(const NxShapeDesc& d)
    {
        if (auto* convex = dynamic_cast<const NxConvexShapeDesc*>(&d))
            return " convex=" + std::to_string(convex->meshData ? static_cast<FakeConvexMesh*>(convex->meshData)->id : 0) +
                   " meshFlags=" + std::to_string(convex->meshFlags);
        if (auto* mesh = dynamic_cast<const NxTriangleMeshShapeDesc*>(&d))
            return " mesh=" + std::to_string(mesh->meshData ? static_cast<FakeTriangleMesh*>(mesh->meshData)->id : 0) +
                   " meshFlags=" + std::to_string(mesh->meshFlags);
        if (auto* field = dynamic_cast<const NxHeightFieldShapeDesc*>(&d))
            return " heightField=" +
                   std::to_string(field->heightField ? static_cast<FakeHeightField*>(field->heightField)->id : 0) +
                   " heightScale=" + FormatReal(field->heightScale) + " rowScale=" + FormatReal(field->rowScale) +
                   " columnScale=" + FormatReal(field->columnScale) + " highBits=" +
                   std::to_string(field->materialIndexHighBits) + " holeMaterial=" + std::to_string(field->holeMaterial) +
                   " meshFlags=" + std::to_string(field->meshFlags);
        return "";
    }

    // Chooses by the descriptor's C++ class and not by a type field. The new shape counts as a
    // holder of its mesh at once, so the mesh cannot be dropped until the returned object is
    // destroyed.
    std::unique_ptr<FakeShapeState> MakeFakeMeshShape(FakeActor& actor, const NxShapeDesc& d)
    {
        if (auto* convex = dynamic_cast<const NxConvexShapeDesc*>(&d))
            return std::make_unique<FakeMeshShape<NxConvexShape>>(actor, *convex);
        if (auto* mesh = dynamic_cast<const NxTriangleMeshShapeDesc*>(&d))
            return std::make_unique<FakeMeshShape<NxTriangleMeshShape>>(actor, *mesh);
        if (auto* field = dynamic_cast<const NxHeightFieldShapeDesc*>(&d))
            return std::make_unique<FakeMeshShape<NxHeightFieldShape>>(actor, *field);
        return nullptr;
    }

    // Computes no hull: the points go to the stream as they came in, so createConvexMesh reads
    // back the same number. The triangle count is recorded, but no indices are copied.
    bool RecordingPhysicsKit::CookConvexMesh(const NxConvexMeshDesc& d, NxStream& stream)
    {
        // Held to the end of the function, so the cookCalls entry and the text in calls keep the
        // same order relative to other cooks.
        std::lock_guard<std::mutex> hold(gCookLock);
        RecordingPhysicsKit& kit = *Active();
        FakeCookCall call;
        call.convex = true;
        call.numVertices = d.numVertices;
        call.numTriangles = d.numTriangles;
        call.pointStrideBytes = d.pointStrideBytes;
        call.triangleStrideBytes = d.triangleStrideBytes;
        call.flags = d.flags;
        call.mainThread = Thread::CurrentThreadIsMainThread();
        // Runs before isValid is asked, so a refused descriptor is recorded with its points as
        // well. The count and the stride must therefore fit the memory behind a non-null pointer
        // even when a test expects a refusal.
        for (NxU32 v = 0; d.points != nullptr && v < d.numVertices; ++v)
            call.points.push_back(Point(d.points, d.pointStrideBytes, v));
        kit.cookCalls.push_back(call);
        // Decided after the entry is stored, so a refused cook shows in both lists, with "->
        // false" at the end of its text.
        const bool ok = !kit.failCooking && d.isValid();
        kit.calls.push_back("NxCookConvexMesh vertices=" + std::to_string(d.numVertices) + " triangles=" +
                            std::to_string(d.numTriangles) + " pointStride=" + std::to_string(d.pointStrideBytes) +
                            " flags=" + Hex(d.flags) + (ok ? "" : " -> false"));
        if (ok)
            Write(stream, kFakeConvex, call.points, {});
        return ok;
    }

    // Works like CookConvexMesh but also takes the indices, widened to 32 bits, so tests and
    // createTriangleMesh see one format whichever size the caller used.
    bool RecordingPhysicsKit::CookTriangleMesh(const NxTriangleMeshDesc& d, NxStream& stream)
    {
        std::lock_guard<std::mutex> hold(gCookLock);
        RecordingPhysicsKit& kit = *Active();
        FakeCookCall call;
        call.numVertices = d.numVertices;
        call.numTriangles = d.numTriangles;
        call.pointStrideBytes = d.pointStrideBytes;
        call.triangleStrideBytes = d.triangleStrideBytes;
        call.flags = d.flags;
        call.materialIndexStride = d.materialIndexStride;
        call.materialIndices = d.materialIndices != nullptr;
        call.pmap = d.pmap != nullptr;
        call.heightFieldVerticalAxis = int(d.heightFieldVerticalAxis);
        call.heightFieldVerticalExtent = d.heightFieldVerticalExtent;
        call.convexEdgeThreshold = d.convexEdgeThreshold;
        call.mainThread = Thread::CurrentThreadIsMainThread();
        for (NxU32 v = 0; d.points != nullptr && v < d.numVertices; ++v)
            call.points.push_back(Point(d.points, d.pointStrideBytes, v));
        // The index size comes from the flag and not from the stride, because a stride may leave
        // room for other data after the three indices.
        const bool small = (d.flags & NX_MF_16_BIT_INDICES) != 0;
        for (NxU32 t = 0; d.triangles != nullptr && t < d.numTriangles; ++t)
            for (int k = 0; k < 3; ++k)
            {
                // The stride steps from triangle to triangle, while the three indices of one lie
                // side by side. With 16-bit indices and a stride of 6, the last index of triangle
                // 5 starts at byte 30 + 4 = 34.
                const unsigned char* at = static_cast<const unsigned char*>(d.triangles) + size_t(t) * d.triangleStrideBytes;
                if (small)
                {
                    NxU16 index;
                    std::memcpy(&index, at + k * 2, 2);
                    // Unsigned widening: 0xFFFF becomes 65535 and keeps its value.
                    call.indices.push_back(index);
                }
                else
                {
                    NxU32 index;
                    std::memcpy(&index, at + k * 4, 4);
                    call.indices.push_back(index);
                }
            }
        kit.cookCalls.push_back(call);
        const bool ok = !kit.failCooking && d.isValid();
        kit.calls.push_back("NxCookTriangleMesh vertices=" + std::to_string(d.numVertices) + " triangles=" +
                            std::to_string(d.numTriangles) + " pointStride=" + std::to_string(d.pointStrideBytes) +
                            " triangleStride=" + std::to_string(d.triangleStrideBytes) + " flags=" + Hex(d.flags) +
                            " materialStride=" + std::to_string(d.materialIndexStride) + " materials=" +
                            (d.materialIndices ? "set" : "null") + " axis=" + std::to_string(int(d.heightFieldVerticalAxis)) +
                            " extent=" + FormatReal(d.heightFieldVerticalExtent) + " pmap=" + (d.pmap ? "set" : "null") +
                            " threshold=" + FormatReal(d.convexEdgeThreshold) + (ok ? "" : " -> false"));
        if (ok)
            Write(stream, kFakeTriangles, call.points, call.indices);
        return ok;
    }

    // Reads into an object that nobody else holds yet, so a stream that fails is simply dropped
    // and uses up no id.
    NxConvexMesh* FakeSDK::createConvexMesh(const NxStream& stream)
    {
        auto mesh = std::make_unique<FakeConvexMesh>();
        if (!Read(stream, kFakeConvex, *mesh))
        {
            kit.calls.push_back("createConvexMesh -> null");
            return nullptr;
        }
        mesh->id = nextMeshId++;
        kit.calls.push_back("createConvexMesh vertices=" + std::to_string(mesh->vertices.size()) + " -> " +
                            std::to_string(mesh->id));
        // The move leaves mesh empty, so the id is put in the text before it and the returned
        // pointer is taken from the list.
        convexMeshes.push_back(std::move(mesh));
        return convexMeshes.back().get();
    }

    // The caller is not told when a shape still holds the mesh; just the recorded text and
    // getNbConvexMeshes show it.
    void FakeSDK::releaseConvexMesh(NxConvexMesh& mesh)
    {
        Release(kit, convexMeshes, static_cast<FakeConvexMesh&>(mesh), "releaseConvexMesh");
    }

    // A stream cooked as convex ends at its kind word and gives null, even though its points could
    // be read.
    NxTriangleMesh* FakeSDK::createTriangleMesh(const NxStream& stream)
    {
        auto mesh = std::make_unique<FakeTriangleMesh>();
        if (!Read(stream, kFakeTriangles, *mesh))
        {
            kit.calls.push_back("createTriangleMesh -> null");
            return nullptr;
        }
        mesh->id = nextMeshId++;
        kit.calls.push_back("createTriangleMesh vertices=" + std::to_string(mesh->vertices.size()) + " triangles=" +
                            std::to_string(mesh->triangles.size() / 3) + " -> " + std::to_string(mesh->id));
        triangleMeshes.push_back(std::move(mesh));
        return triangleMeshes.back().get();
    }

    void FakeSDK::releaseTriangleMesh(NxTriangleMesh& mesh)
    {
        Release(kit, triangleMeshes, static_cast<FakeTriangleMesh&>(mesh), "releaseTriangleMesh");
    }

    // Serves both creation and reload. Every entry is overwritten, so nothing of an earlier grid
    // is left.
    void FakeHeightField::Load(const NxHeightFieldDesc& d)
    {
        rows = d.nbRows;
        columns = d.nbColumns;
        convexEdgeThreshold = d.convexEdgeThreshold;
        samples.resize(size_t(rows) * columns);
        // Takes 4 bytes for each sample and steps by the caller's stride: with a stride of 8,
        // sample 5 starts at byte 40. The source must run row by row, since getSample finds
        // entries that way.
        for (size_t i = 0; i < samples.size(); ++i)
            std::memcpy(&samples[i], static_cast<const unsigned char*>(d.samples) + i * d.sampleStride, 4);
        ++loads;
    }

    // Records the call before the check, so refused reloads are seen too; they leave the old grid
    // as it was. Shapes on the field point to this same object and see the new samples at once.
    bool FakeHeightField::loadFromDesc(const NxHeightFieldDesc& d)
    {
        kit.calls.push_back("heightField.loadFromDesc " + std::to_string(id) + " rows=" + std::to_string(d.nbRows) +
                            " columns=" + std::to_string(d.nbColumns));
        if (!d.isValid())
            return false;
        Load(d);
        return true;
    }

    // The descriptor text is built once, so a refused call and a good one differ just in their
    // ending.
    NxHeightField* FakeSDK::createHeightField(const NxHeightFieldDesc& d)
    {
        const std::string text = "createHeightField rows=" + std::to_string(d.nbRows) + " columns=" +
                                 std::to_string(d.nbColumns) + " format=" + std::to_string(int(d.format)) + " stride=" +
                                 std::to_string(d.sampleStride) + " threshold=" + FormatReal(d.convexEdgeThreshold) +
                                 " extent=" + FormatReal(d.verticalExtent) + " thickness=" + FormatReal(d.thickness) +
                                 " flags=" + std::to_string(d.flags);
        if (kit.refuseHeightFields || !d.isValid())
        {
            kit.calls.push_back(text + " -> null");
            return nullptr;
        }
        auto field = std::make_unique<FakeHeightField>(kit);
        // Uses the meshes' counter: after meshes 1 and 2, the first field gets 3.
        field->id = nextMeshId++;
        field->Load(d);
        kit.calls.push_back(text + " -> " + std::to_string(field->id));
        heightFields.push_back(std::move(field));
        return heightFields.back().get();
    }

    void FakeSDK::releaseHeightField(NxHeightField& field)
    {
        Release(kit, heightFields, static_cast<FakeHeightField&>(field), "releaseHeightField");
    }
}
