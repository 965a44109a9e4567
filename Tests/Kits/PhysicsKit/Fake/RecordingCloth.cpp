/*
 * Carries a cloth from cooking to output buffers without simulating anything. CookClothMesh
 * unpacks the caller's strided arrays into a stream, createClothMesh reads that stream back into a
 * mesh, createCloth places the mesh's vertices in the world, and WriteClothResults copies the
 * current arrays of the scene's cloths into their receive buffers. The mesh's reference count,
 * raised by the cloth's constructor and lowered by its destructor, stops releaseClothMesh from
 * freeing a mesh in use. Refused calls are logged too, with their outcome in the text.
 */
#include "Tests/Kits/PhysicsKit/Fake/RecordingCloth.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace NerraTest
{
    namespace
    {
        // First dword of a cooked stream: CookClothMesh writes it, and createClothMesh refuses a
        // stream that starts with anything else.
        constexpr NxU32 kFakeCloth = 0xFA4E0003u;
        // Shared by all scenes and not reset between them, so a second scene's first cloth does
        // not get id 1 again.
        int gNextClothId = 1;

        // The longest text, 0xFFFFFFFF, needs 11 bytes with its terminator, so it fits the buffer.
        std::string Hex(NxU32 v)
        {
            char text[16];
            std::snprintf(text, sizeof text, "0x%X", v);
            return text;
        }

        // Reads corner i % 3 of triangle i / 3, where stride is the byte distance between
        // triangles. For i = 7 that is corner 1 of triangle 2: byte 2 * 12 + 1 * 4 = 28 with
        // 32-bit indices and stride 12, or byte 2 * 6 + 1 * 2 = 14 with 16-bit indices and stride
        // 6. Copying with memcpy allows addresses that are not aligned for the index type.
        NxU32 IndexAt(const void* triangles, NxU32 stride, bool small, NxU32 i)
        {
            const unsigned char* at = static_cast<const unsigned char*>(triangles) + size_t(i / 3) * stride;
            if (small)
            {
                NxU16 v;
                std::memcpy(&v, at + (i % 3) * 2, 2);
                return v;
            }
            NxU32 v;
            std::memcpy(&v, at + (i % 3) * 4, 4);
            return v;
        }

        // The stride here spans one index, not one triangle as in IndexAt, so entry 5 with stride
        // 4 lands at byte 20. In 16-bit form only the low 16 bits are kept: 65537 would be stored
        // as 1.
        void Put(void* begin, NxU32 stride, bool small, NxU32 at, NxU32 value)
        {
            unsigned char* p = static_cast<unsigned char*>(begin) + size_t(at) * stride;
            if (small)
            {
                const NxU16 v = NxU16(value);
                std::memcpy(p, &v, 2);
            }
            else
                std::memcpy(p, &value, 4);
        }

        // The pose, the mesh and the external acceleration are left out of the text, so a test
        // that cares about them has to read the cloth's desc.
        std::string DescribeCloth(const NxClothDesc& d)
        {
            return "thickness=" + FormatReal(d.thickness) + " selfCollisionThickness=" +
                   FormatReal(d.selfCollisionThickness) + " density=" + FormatReal(d.density) + " bending=" +
                   FormatReal(d.bendingStiffness) + " stretching=" + FormatReal(d.stretchingStiffness) + " damping=" +
                   FormatReal(d.dampingCoefficient) + " friction=" + FormatReal(d.friction) + " pressure=" +
                   FormatReal(d.pressure) + " tearFactor=" + FormatReal(d.tearFactor) + " collisionResponse=" +
                   FormatReal(d.collisionResponseCoefficient) + " attachmentResponse=" +
                   FormatReal(d.attachmentResponseCoefficient) + " attachmentTearFactor=" +
                   FormatReal(d.attachmentTearFactor) + " group=" + std::to_string(d.collisionGroup) + " flags=" +
                   Hex(d.flags) + " maxVertices=" + std::to_string(d.meshData.maxVertices) + " maxIndices=" +
                   std::to_string(d.meshData.maxIndices) + " maxParents=" + std::to_string(d.meshData.maxParentIndices);
        }
    }

    // These destructors are defined here because unique_ptr needs the complete FakeCloth and
    // FakeClothMesh types to delete them.
    FakeScene::~FakeScene() = default;
    FakeSDK::FakeSDK(RecordingPhysicsKit& k, FakeFoundation& f) : kit(k), foundation(f) {}
    FakeSDK::~FakeSDK() = default;

    // ---- Cooking and meshes ---------------------------------------------------------------------------

    bool RecordingPhysicsKit::CookClothMesh(const NxClothMeshDesc& d, NxStream& stream)
    {
        // A recording kit must be active before this is called, since the pointer is dereferenced
        // at once.
        RecordingPhysicsKit& kit = *Active();
        FakeCookCall call;
        call.numVertices = d.numVertices;
        call.numTriangles = d.numTriangles;
        call.pointStrideBytes = d.pointStrideBytes;
        call.triangleStrideBytes = d.triangleStrideBytes;
        call.flags = d.flags;
        // Null points leave the list empty rather than ending the call, so the attempt is still
        // logged. The size_t cast keeps the byte offset from wrapping at 32 bits.
        for (NxU32 v = 0; d.points != nullptr && v < d.numVertices; ++v)
        {
            NxVec3 p;
            std::memcpy(&p, static_cast<const unsigned char*>(d.points) + size_t(v) * d.pointStrideBytes, sizeof p);
            call.points.push_back(p);
        }
        const bool small = (d.flags & NX_MF_16_BIT_INDICES) != 0;
        // Indices are widened to 32 bits whatever the source format, so tests and the stream deal
        // with a single form.
        for (NxU32 i = 0; d.triangles != nullptr && i < d.numTriangles * 3; ++i)
            call.indices.push_back(IndexAt(d.triangles, d.triangleStrideBytes, small, i));
        // Stored before the outcome is known, so a test can also inspect the input of a cook that
        // fails.
        kit.clothCookCalls.push_back(call);
        const bool ok = !kit.failClothCooking && d.isValid();
        kit.calls.push_back("NxCookClothMesh vertices=" + std::to_string(d.numVertices) + " triangles=" +
                            std::to_string(d.numTriangles) + " pointStride=" + std::to_string(d.pointStrideBytes) +
                            " triangleStride=" + std::to_string(d.triangleStrideBytes) + " flags=" + Hex(d.flags) +
                            " masses=" + (d.vertexMasses ? "set" : "null") + " vertexFlags=" +
                            (d.vertexFlags ? "set" : "null") + (ok ? "" : " -> false"));
        if (!ok)
            return false;
        // createClothMesh reads these fields in the same order, so both must change together. The
        // counts come from the unpacked arrays, not the descriptor, and therefore match the
        // buffers that follow. One triangle with 3 points gives four dwords, then 36 bytes of
        // points and 12 bytes of indices.
        stream.storeDword(kFakeCloth);
        // The flags keep the source's 16-bit marker although the indices below are written as
        // 32-bit values; the reader must not choose an index width from them.
        stream.storeDword(d.flags);
        stream.storeDword(NxU32(call.points.size()));
        stream.storeDword(NxU32(call.indices.size()));
        stream.storeBuffer(call.points.data(), NxU32(call.points.size() * sizeof(NxVec3)));
        stream.storeBuffer(call.indices.data(), NxU32(call.indices.size() * sizeof(NxU32)));
        return true;
    }

    NxClothMesh* FakeSDK::createClothMesh(const NxStream& stream)
    {
        auto mesh = std::make_unique<FakeClothMesh>();
        bool ok = stream.readDword() == kFakeCloth;
        if (ok)
        {
            mesh->flags = stream.readDword();
            // The initializers run from left to right, which keeps the two reads in stream order:
            // points first, then indices.
            const NxU32 points = stream.readDword(), indices = stream.readDword();
            // Checked before the resizes, so that a damaged stream cannot ask for a huge
            // allocation. Up to 1048576 points and 4194304 indices are accepted.
            ok = points <= 1u << 20 && indices <= 1u << 22;
            if (ok)
            {
                mesh->vertices.resize(points);
                mesh->triangles.resize(indices);
                stream.readBuffer(mesh->vertices.data(), NxU32(points * sizeof(NxVec3)));
                stream.readBuffer(mesh->triangles.data(), NxU32(indices * sizeof(NxU32)));
            }
        }
        if (!ok)
        {
            kit.calls.push_back("createClothMesh -> null");
            return nullptr;
        }
        // The id is taken only after the stream was accepted, so refused streams leave no gap in
        // the numbering.
        mesh->id = nextMeshId++;
        kit.calls.push_back("createClothMesh id=" + std::to_string(mesh->id) + " vertices=" +
                            std::to_string(mesh->vertices.size()) + " flags=" + Hex(mesh->flags));
        // The SDK owns the mesh. The returned pointer survives growth of the vector, because only
        // the unique_ptr moves and not the mesh.
        clothMeshes.push_back(std::move(mesh));
        return clothMeshes.back().get();
    }

    // The mesh is looked up by address. One that is still referenced is logged as in use and kept,
    // so the caller has to release it again once its cloths are gone.
    void FakeSDK::releaseClothMesh(NxClothMesh& mesh)
    {
        for (size_t i = 0; i < clothMeshes.size(); ++i)
            if (clothMeshes[i].get() == &mesh)
            {
                kit.calls.push_back("releaseClothMesh id=" + std::to_string(clothMeshes[i]->id) +
                                    (clothMeshes[i]->references ? " -> in use" : ""));
                if (clothMeshes[i]->references == 0)
                    clothMeshes.erase(clothMeshes.begin() + ptrdiff_t(i));
                return;
            }
        kit.calls.push_back("releaseClothMesh unknown");
    }

    // ---- Scene --------------------------------------------------------------------------------------

    NxCloth* FakeScene::createCloth(const NxClothDesc& d)
    {
        const std::string text = "createCloth " + DescribeCloth(d);
        // Shows that the mesh belongs to this SDK before FakeCloth's constructor casts it to
        // FakeClothMesh and raises its count. A null mesh matches no entry and is refused.
        bool known = false;
        for (const auto& mesh : sdk.clothMeshes)
            known = known || mesh.get() == d.clothMesh;
        if (refuseCloths || !known || !d.isValid())
        {
            Record(text + " -> null");
            return nullptr;
        }
        Record(text);
        // cloths owns the objects and clothList holds the same ones as interface pointers. Both
        // must keep the same order, because releaseCloth erases one index from both.
        cloths.push_back(std::make_unique<FakeCloth>(*this, d, gNextClothId++));
        clothList.push_back(cloths.back().get());
        return cloths.back().get();
    }

    void FakeScene::releaseCloth(NxCloth& cloth)
    {
        for (size_t i = 0; i < cloths.size(); ++i)
            if (cloths[i].get() == &cloth)
            {
                // The id has to be read before the erase, which destroys the cloth.
                Record("releaseCloth id=" + std::to_string(cloths[i]->id));
                cloths.erase(cloths.begin() + ptrdiff_t(i));
                clothList.erase(clothList.begin() + ptrdiff_t(i));
                return;
            }
        Record("releaseCloth unknown");
    }

    NxCloth** FakeScene::getCloths()
    {
        // The caller gets a copy, so writing into the array cannot disturb clothList. It is padded
        // with clothCount null entries: two cloths and a clothCount of 1 give two pointers and one
        // null. The next call refills the same array, so earlier pointers into it should not be
        // kept.
        clothView = clothList;
        clothView.resize(clothList.size() + clothCount, nullptr);
        return clothView.data();
    }

    void FakeScene::WriteClothResults()
    {
        for (const auto& cloth : cloths)
            cloth->WriteResults();
    }

    // ---- Cloth --------------------------------------------------------------------------------------

    FakeCloth::FakeCloth(FakeScene& s, const NxClothDesc& d, int clothId) : scene(s), id(clothId), desc(d)
    {
        userData = d.userData;
        // The cast relies on createCloth having found the mesh in the SDK's list.
        auto* mesh = static_cast<FakeClothMesh*>(d.clothMesh);
        ++mesh->references;
        // The pose is applied once, here. Later fetches write positions as they stand, so values a
        // test puts there must already be in world space.
        for (const NxVec3& v : mesh->vertices)
        {
            positions.push_back(d.globalPose * v);
            normals.push_back(NxVec3(0, 0, 1));
        }
        indices = mesh->triangles;
        // Each vertex starts as its own parent; a test that imitates tearing changes these
        // entries.
        for (size_t i = 0; i < positions.size(); ++i)
            parents.push_back(NxU32(i));
    }

    // Reads the mesh through desc, so the mesh must still exist when its cloth is destroyed.
    FakeCloth::~FakeCloth() { --static_cast<FakeClothMesh*>(desc.clothMesh)->references; }

    NxScene& FakeCloth::getScene() const { return scene; }

    void FakeCloth::Record(const std::string& call) const
    {
        scene.sdk.kit.calls.push_back("cloth" + std::to_string(id) + "." + call);
    }

    // This and the value setters below log the call, then store the value as given in desc, where
    // the matching getter finds it.
    void FakeCloth::setFlags(NxU32 flags)
    {
        Record("setFlags " + Hex(flags));
        desc.flags = flags;
    }
    void FakeCloth::setBendingStiffness(NxReal v)
    {
        Record("setBendingStiffness " + FormatReal(v));
        desc.bendingStiffness = v;
    }
    void FakeCloth::setStretchingStiffness(NxReal v)
    {
        Record("setStretchingStiffness " + FormatReal(v));
        desc.stretchingStiffness = v;
    }
    void FakeCloth::setDampingCoefficient(NxReal v)
    {
        Record("setDampingCoefficient " + FormatReal(v));
        desc.dampingCoefficient = v;
    }
    void FakeCloth::setThickness(NxReal v)
    {
        Record("setThickness " + FormatReal(v));
        desc.thickness = v;
    }
    void FakeCloth::setSelfCollisionThickness(NxReal v)
    {
        Record("setSelfCollisionThickness " + FormatReal(v));
        desc.selfCollisionThickness = v;
    }
    void FakeCloth::setFriction(NxReal v)
    {
        Record("setFriction " + FormatReal(v));
        desc.friction = v;
    }
    void FakeCloth::setPressure(NxReal v)
    {
        Record("setPressure " + FormatReal(v));
        desc.pressure = v;
    }
    void FakeCloth::setCollisionResponseCoefficient(NxReal v)
    {
        Record("setCollisionResponseCoefficient " + FormatReal(v));
        desc.collisionResponseCoefficient = v;
    }
    void FakeCloth::setTearFactor(NxReal v)
    {
        Record("setTearFactor " + FormatReal(v));
        desc.tearFactor = v;
    }
    void FakeCloth::setAttachmentTearFactor(NxReal v)
    {
        Record("setAttachmentTearFactor " + FormatReal(v));
        desc.attachmentTearFactor = v;
    }
    void FakeCloth::setAttachmentResponseCoefficient(NxReal v)
    {
        Record("setAttachmentResponseCoefficient " + FormatReal(v));
        desc.attachmentResponseCoefficient = v;
    }
    void FakeCloth::setGroup(NxU16 group)
    {
        Record("setGroup " + std::to_string(group));
        desc.collisionGroup = group;
    }
    void FakeCloth::setExternalAcceleration(const NxVec3& a)
    {
        Record("setExternalAcceleration " + FormatVec(a));
        desc.externalAcceleration = a;
    }
    // The counter is logged but not kept. Sleeping affects just the answer of isSleeping;
    // WriteResults writes for a sleeping cloth as well.
    void FakeCloth::wakeUp(NxReal counter)
    {
        Record("wakeUp " + FormatReal(counter));
        sleeping = false;
    }
    void FakeCloth::putToSleep()
    {
        Record("putToSleep");
        sleeping = true;
    }
    void FakeCloth::attachToShape(const NxShape* shape, NxU32 flags)
    {
        Record("attachToShape flags=" + Hex(flags));
        // Entries are appended without a search for duplicates, so attaching the same shape twice
        // leaves two.
        attachments.push_back({ shape, flags });
    }
    namespace
    {
        // Unpacks count strided elements into a packed vector. A null base gives an empty vector,
        // so passing null to the setters below clears what they stored. Otherwise the buffer must
        // reach the last element's end: 4 elements of 12 bytes at stride 16 need 3 * 16 + 12 = 60
        // bytes.
        template<class T>
        std::vector<T> Gather(const void* base, NxU32 stride, size_t count)
        {
            std::vector<T> out;
            for (size_t i = 0; base != nullptr && i < count; ++i)
            {
                T value;
                std::memcpy(&value, static_cast<const unsigned char*>(base) + i * stride, sizeof value);
                out.push_back(value);
            }
            return out;
        }
    }

    void FakeCloth::setConstrainPositions(const void* p, NxU32 stride)
    {
        Record("setConstrainPositions stride=" + std::to_string(stride));
        constrainPositions = Gather<NxVec3>(p, stride, positions.size());
    }
    void FakeCloth::setConstrainNormals(const void* n, NxU32 stride)
    {
        Record("setConstrainNormals stride=" + std::to_string(stride));
        constrainNormals = Gather<NxVec3>(n, stride, positions.size());
    }
    void FakeCloth::setConstrainCoefficients(const NxClothConstrainCoefficients* c, NxU32 stride)
    {
        // Gathered before the call is recorded, because the log entry quotes the first
        // coefficient.
        coefficients = Gather<NxClothConstrainCoefficients>(c, stride, positions.size());
        Record("setConstrainCoefficients stride=" + std::to_string(stride) + " first=" +
               (coefficients.empty() ? std::string("none") : FormatReal(coefficients[0].maxDistance)));
    }
    void FakeCloth::setPositions(const void* p, NxU32 stride)
    {
        Record("setPositions stride=" + std::to_string(stride));
        // Kept apart from positions, so the next fetch still writes the scripted positions and not
        // these.
        placedPositions = Gather<NxVec3>(p, stride, positions.size());
    }

    void FakeCloth::setMeshData(const NxMeshData& data)
    {
        Record("setMeshData");
        // The buffers stay with the caller and are written on each later fetch, so they must
        // remain valid until replaced or until the cloth is gone.
        desc.meshData = data;
    }

    void FakeCloth::WriteResults()
    {
        const NxMeshData& d = desc.meshData;
        // Clamped to the room the receiver declared: 100 particles with maxVertices 64 write 64
        // and report 64.
        const NxU32 vertices = std::min(NxU32(positions.size()), d.maxVertices);
        for (NxU32 i = 0; d.verticesPosBegin && i < vertices; ++i)
            std::memcpy(static_cast<unsigned char*>(d.verticesPosBegin) + size_t(i) * d.verticesPosByteStride, &positions[i], 12);
        // Tests may leave normals shorter than positions; entries past its end then keep what the
        // buffer already held.
        for (NxU32 i = 0; d.verticesNormalBegin && i < vertices && i < normals.size(); ++i)
            std::memcpy(static_cast<unsigned char*>(d.verticesNormalBegin) + size_t(i) * d.verticesNormalByteStride,
                &normals[i], 12);
        if (d.numVerticesPtr)
            *d.numVerticesPtr = vertices;
        // One flag sets the width of both the triangle indices and the parent indices.
        const bool small = (d.flags & NX_MDF_16_BIT_INDICES) != 0;
        const NxU32 count = std::min(NxU32(indices.size()), d.maxIndices);
        for (NxU32 i = 0; d.indicesBegin && i < count; ++i)
            Put(d.indicesBegin, d.indicesByteStride, small, i, indices[i]);
        // Without an index buffer nothing was written, so the reported count is 0 whatever
        // maxIndices says. The parent count below follows the same rule.
        if (d.numIndicesPtr)
            *d.numIndicesPtr = d.indicesBegin ? count : 0;
        const NxU32 parentCount = std::min(NxU32(parents.size()), d.maxParentIndices);
        for (NxU32 i = 0; d.parentIndicesBegin && i < parentCount; ++i)
            Put(d.parentIndicesBegin, d.parentIndicesByteStride, small, i, parents[i]);
        if (d.numParentIndicesPtr)
            *d.numParentIndicesPtr = d.parentIndicesBegin ? parentCount : 0;
    }
}
