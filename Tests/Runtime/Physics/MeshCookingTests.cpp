// The memory stream that carries cooked meshes, and cooking meshes into the recording kit's cookers: what the
// cookers are given, welding, strips, the messages of meshes that cannot be cooked, and cooking off the main
// thread.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "Runtime/BaseClasses/ModuleInterfaces.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Physics/MemoryStream.h"
#include "Runtime/Physics/MeshCooking.h"
#include "Runtime/Physics/PhysicsManager.h"
#include "Tests/Common/ObjectModelTestSupport.h"
#include "Tests/Common/TestSupport.h"
#include "Tests/Kits/PhysicsKit/Fake/RecordingPhysicsKit.h"
#include "Tests/Runtime/Meshes/MeshTestSupport.h"

using NerraTest::FakeCookCall;
using NerraTest::LogCapture;
using NerraTest::RecordingPhysicsKit;

// The expected capacities fit one rule: a store that would reach or pass the capacity adds to it,
// by 4096 for up to 4096 bytes and by twice the byte count above that. Growth therefore starts at
// "equal", not only at "over".
TEST(MemoryStreamTest, StoresGrowTheBufferByTheRuleAndKeepTheBytes)
{
    struct Case
    {
        const char* name;
        std::vector<NxU32> stores;  // byte counts stored in turn
        // Capacity after the last store. In the third row 10 bytes give 4096, then 5000 more add 2
        // * 5000, which makes 14096. In the last row 10 + 4086 is just 4096, so the stream grows
        // once more to 8192.
        NxU32 capacity;
    };
    const Case cases[] = {
        { "ten bytes into a fresh stream", { 10 }, 4096 },
        { "5000 bytes into a fresh stream", { 5000 }, 10000 },
        { "5000 bytes into a 4096-byte stream holding 10", { 10, 5000 }, 14096 },
        { "exactly filling is growing", { 4096 }, 4096 },
        { "4086 after 10 reaches the capacity", { 10, 4086 }, 8192 },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        MemoryStream stream;
        EXPECT_TRUE(stream.OwnsBuffer());
        EXPECT_EQ(stream.GetCapacity(), 0u);
        std::vector<NxU8> written;
        for (NxU32 n : c.stores)
        {
            std::vector<NxU8> bytes(n);
            // The pattern runs on from the bytes already written instead of starting again for
            // each store, so a second block that lands at the wrong offset, or a first block lost
            // while growing, shows in the comparison. The cast keeps the low eight bits.
            for (NxU32 i = 0; i < n; ++i)
                bytes[i] = NxU8((written.size() + i) * 7 + 3);
            stream.storeBuffer(bytes.data(), n);
            written.insert(written.end(), bytes.begin(), bytes.end());
        }
        EXPECT_EQ(stream.GetCapacity(), c.capacity);
        // Stops the case on a wrong size, because the memcmp below reads written.size() bytes from
        // the stream's buffer.
        ASSERT_EQ(stream.GetSize(), written.size());
        EXPECT_EQ(reinterpret_cast<uintptr_t>(stream.GetData()) % 16, 0u);
        EXPECT_EQ(std::memcmp(stream.GetData(), written.data(), written.size()), 0);
    }
}

TEST(MemoryStreamTest, ValuesReadBackAndReadsEndAtTheBytesHeld)
{
    MemoryStream stream;
    // The stream keeps no type marks, so the reads below must follow this order and these widths.
    // 2.5 and -0.125 have exact binary forms, which is why they can be compared for equality.
    stream.storeByte(0xAB).storeWord(0xBEEF).storeDword(0x01020304u).storeFloat(2.5f).storeDouble(-0.125);
    // The values lie back to back without padding, 19 bytes in all, although the dword and the
    // double then start at odd offsets.
    EXPECT_EQ(stream.GetSize(), 1u + 2 + 4 + 4 + 8);
    EXPECT_EQ(stream.readByte(), 0xAB);
    EXPECT_EQ(stream.readWord(), 0xBEEF);
    EXPECT_EQ(stream.readDword(), 0x01020304u);
    EXPECT_EQ(stream.readFloat(), 2.5f);
    EXPECT_EQ(stream.readDouble(), -0.125);
    // The buffer has room for 4096 bytes but holds 19: reading on finds nothing there.
    const NxU32 at = stream.GetReadPosition();
    // A read that finds too few bytes returns zero and leaves the read position where it was, so
    // one failed read does not disturb a later one.
    EXPECT_EQ(stream.readDword(), 0u);
    EXPECT_EQ(stream.readByte(), 0u);
    EXPECT_EQ(stream.GetReadPosition(), at);

    // Over caller memory of 8 bytes: 4 bytes read 2 bytes before the end copy nothing.
    NxU8 bytes[8] = { 1, 2, 3, 4, 5, 6, 7, 8 };
    // A stream over caller memory counts all 8 bytes as held from the start and does not own them,
    // so the array has to outlive it.
    MemoryStream caller(bytes, 8);
    EXPECT_FALSE(caller.OwnsBuffer());
    EXPECT_EQ(caller.GetSize(), 8u);
    NxU8 skip[6];
    caller.readBuffer(skip, 6);
    EXPECT_EQ(caller.GetReadPosition(), 6u);
    NxU8 destination[4] = { 0xEE, 0xEE, 0xEE, 0xEE };
    // The read is all or nothing: with 2 bytes left a request for 4 copies not even those 2, so
    // the 0xEE filling has to survive and the position stays at 6.
    caller.readBuffer(destination, 4);
    EXPECT_EQ(std::vector<NxU8>(destination, destination + 4), (std::vector<NxU8>{ 0xEE, 0xEE, 0xEE, 0xEE }));
    EXPECT_EQ(caller.GetReadPosition(), 6u);
    EXPECT_EQ(caller.readDword(), 0u);
    // The two refused reads left the position at 6, so bytes 7 and 8 are still there. Read low
    // byte first they make 0x0807.
    EXPECT_EQ(caller.readWord(), 0x0807);
}

namespace
{
    const uint32_t kPositions = 1u << Nerra::kVertexChannelPosition;

    // Runs the physics module over a recording kit, so that a test can look at the descriptors
    // given to the cookers. The fixture owns the meshes a test makes until TearDown.
    class MeshCookingTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            // The kit is made before anything that may start physics, because the module takes its
            // SDK from whichever kit holds the factory at that moment. InitializePhysics is then
            // called only if no SDK is running yet.
            kit = std::make_unique<RecordingPhysicsKit>();
            NerraTest::EnsureObjectModel();
            if (GetPhysicsSDK() == nullptr)
                InitializePhysics();
        }
        void TearDown() override
        {
            // The order matters: the meshes go while the module still runs, the module is cleaned
            // up while its kit still exists, and the kit goes last because the clean-up calls into
            // it.
            meshes.clear();
            CleanupPhysics();
            kit.reset();
        }

        // Builds a mesh with positions only and one submesh that spans all its indices and
        // vertices. The result stays owned by the fixture, so a test may hold the reference until
        // its end but must not delete the mesh.
        Mesh& MakeMesh(const std::vector<Vector3f>& vertices, const std::vector<uint16_t>& indices, int topology)
        {
            meshes.push_back(NerraTest::MakeObject<Mesh>());
            Mesh& mesh = *meshes.back();
            NerraTest::SetMeshVertices(mesh, kPositions, int(vertices.size()), vertices.data());
            NerraTest::SetMeshIndices(mesh, indices.data(), indices.size());
            NerraTest::AddMeshSubMesh(mesh, 0, int(indices.size()), topology, 0, int(vertices.size()));
            return mesh;
        }

        std::unique_ptr<RecordingPhysicsKit> kit;
        std::vector<NerraTest::ObjectPtr<Mesh>> meshes;
    };

    Matrix4x4f Scale(const Vector3f& s)
    {
        Matrix4x4f m;
        m.SetScale(s);
        return m;
    }
}

// Each row goes through CreateNativeMeshFromMesh once and must give exactly one cook call. The
// row's right-hand fields describe that call, so they hold what is left after welding, strip
// conversion, scaling and doubling.
TEST_F(MeshCookingTest, TheCookersGetTheMeshesTrianglesWeldedAndConvertedAsTheTableSays)
{
    const std::vector<Vector3f> quad = { { 0, 0, 0 }, { 1, 0, 0 }, { 0, 0, 1 }, { 1, 0, 1 } };
    struct Case
    {
        const char* name;
        std::vector<Vector3f> vertices;
        // Indices refer to the mesh's own vertices. In the welded row vertex 3 repeats vertex 1
        // and is dropped, so 0 2 1 3 2 0 reaches the cooker as 0 2 1 1 2 0 over three points.
        std::vector<uint16_t> indices;
        // The strip 0 1 2 3 gives the triangles 0 1 2 and 2 1 3. The second one has its first two
        // corners swapped, which keeps the winding of both the same.
        int topology;
        int kind;
        Matrix4x4f matrix;
        // Decides whether the matrix is used at all: with NoScale a matrix that scales by 2 leaves
        // the points as they are. With NegativeScale the points are mirrored, the index order
        // stays, and the flip flag is added instead.
        int transformType;
        std::vector<Vector3f> points;
        std::vector<NxU32> cooked;  // the indices the triangle cooker gets
        NxU32 flags;
    };
    const Case cases[] = {
        { "quad", quad, { 0, 2, 1, 1, 2, 3 }, kMeshTopologyTriangles, 0, Matrix4x4f::Identity(), 0, quad,
            { 0, 2, 1, 1, 2, 3 }, NX_MF_16_BIT_INDICES },
        { "one triangle given twice", { { 0, 0, 0 }, { 1, 0, 0 }, { 0, 1, 0 } }, { 0, 1, 2 }, kMeshTopologyTriangles,
            0, Matrix4x4f::Identity(), 0, { { 0, 0, 0 }, { 1, 0, 0 }, { 0, 1, 0 } }, { 0, 1, 2, 0, 1, 2 },
            NX_MF_16_BIT_INDICES },
        { "a welded pair", { { 0, 0, 0 }, { 1, 0, 0 }, { 0, 0, 1 }, { 1, 0, 0 } }, { 0, 2, 1, 3, 2, 0 },
            kMeshTopologyTriangles, 0, Matrix4x4f::Identity(), 0, { { 0, 0, 0 }, { 1, 0, 0 }, { 0, 0, 1 } },
            { 0, 2, 1, 1, 2, 0 }, NX_MF_16_BIT_INDICES },
        { "a strip of four", quad, { 0, 1, 2, 3 }, kMeshTopologyTriangleStrip, 0, Matrix4x4f::Identity(), 0, quad,
            { 0, 1, 2, 2, 1, 3 }, NX_MF_16_BIT_INDICES },
        { "mirrored", quad, { 0, 2, 1, 1, 2, 3 }, kMeshTopologyTriangles, 0, Scale(Vector3f(-2, 1, 1)),
            UniformScale | NonUniformScale | NegativeScale,
            { { 0, 0, 0 }, { -2, 0, 0 }, { 0, 0, 1 }, { -2, 0, 1 } }, { 0, 2, 1, 1, 2, 3 },
            NX_MF_16_BIT_INDICES | NX_MF_FLIPNORMALS },
        { "scaled", quad, { 0, 2, 1, 1, 2, 3 }, kMeshTopologyTriangles, 0, Scale(Vector3f(2, 2, 2)), UniformScale,
            { { 0, 0, 0 }, { 2, 0, 0 }, { 0, 0, 2 }, { 2, 0, 2 } }, { 0, 2, 1, 1, 2, 3 }, NX_MF_16_BIT_INDICES },
        { "unscaled ignores the matrix", quad, { 0, 2, 1, 1, 2, 3 }, kMeshTopologyTriangles, 0,
            Scale(Vector3f(2, 2, 2)), NoScale, quad, { 0, 2, 1, 1, 2, 3 }, NX_MF_16_BIT_INDICES },
        { "convex", quad, { 0, 2, 1, 1, 2, 3 }, kMeshTopologyTriangles, 1, Matrix4x4f::Identity(), 0, quad, {},
            NX_CF_COMPUTE_CONVEX },
    };
    IPhysics* physics = GetIPhysics();
    ASSERT_NE(physics, nullptr);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The records are emptied for each row, so cookCalls[0] and the counts below speak of this
        // row alone.
        kit->cookCalls.clear();
        kit->calls.clear();
        Mesh& mesh = MakeMesh(c.vertices, c.indices, c.topology);
        void* made = physics->CreateNativeMeshFromMesh(mesh, c.kind, c.matrix, c.transformType);
        ASSERT_NE(made, nullptr);
        ASSERT_EQ(kit->cookCalls.size(), 1u);
        const FakeCookCall& call = kit->cookCalls[0];
        EXPECT_EQ(call.convex, c.kind == 1);
        EXPECT_EQ(call.numVertices, c.points.size());
        ASSERT_EQ(call.points.size(), c.points.size());
        for (size_t i = 0; i < c.points.size(); ++i)
        {
            // Exact comparison works here because the coordinates and the scales are small whole
            // numbers, which floats hold and multiply without rounding.
            EXPECT_EQ(call.points[i].x, c.points[i].x) << i;
            EXPECT_EQ(call.points[i].y, c.points[i].y) << i;
            EXPECT_EQ(call.points[i].z, c.points[i].z) << i;
        }
        EXPECT_EQ(call.pointStrideBytes, 12u);
        EXPECT_EQ(call.flags, c.flags);
        // A convex cook gets points only, so there are no triangles to compare. The made mesh must
        // go back through the release function of its own kind before the next row.
        if (c.kind == 1)
        {
            EXPECT_EQ(call.numTriangles, 0u);
            EXPECT_EQ(kit->Count("createConvexMesh vertices="), 1u);
            physics->ReleaseNativeConvexMesh(made);
            continue;
        }
        EXPECT_EQ(call.indices, c.cooked);
        // A lone triangle is handed over twice, so its 3 mesh indices become 6 and the cooker is
        // told of 2 triangles. The stride of 6 below is three 16-bit indices.
        EXPECT_EQ(call.numTriangles, c.cooked.size() / 3);
        EXPECT_EQ(call.triangleStrideBytes, 6u);
        EXPECT_EQ(call.materialIndexStride, 0u);
        EXPECT_FALSE(call.materialIndices);
        EXPECT_FALSE(call.pmap);
        EXPECT_EQ(call.heightFieldVerticalAxis, 255);
        EXPECT_EQ(call.heightFieldVerticalExtent, 0.0f);
        EXPECT_EQ(call.convexEdgeThreshold, 0.001f);
        EXPECT_EQ(kit->Count("createTriangleMesh vertices="), 1u);
        physics->ReleaseNativeTriangleMesh(made);
        EXPECT_EQ(kit->Count("releaseTriangleMesh"), 1u);
    }
}

// The remap has one entry for each mesh vertex and holds its index among the welded ones. Vertices
// 3 and 4 repeat 1 and 0, which gives 0 1 2 1 0, and the mesh indices 3 2 4 turn into 1 2 0.
TEST_F(MeshCookingTest, ExtractionGivesTheRemapOfEveryMeshVertex)
{
    Mesh& mesh = MakeMesh({ { 0, 0, 0 }, { 1, 0, 0 }, { 0, 0, 1 }, { 1, 0, 0 }, { 0, 0, 0 } }, { 0, 2, 1, 3, 2, 4 },
        kMeshTopologyTriangles);
    dynamic_array<Vector3f> vertices;
    dynamic_array<uint16_t> indices, remap;
    ASSERT_TRUE(ExtractCollisionData(mesh, vertices, indices, remap));
    EXPECT_EQ(vertices.size(), 3u);
    EXPECT_EQ(std::vector<uint16_t>(remap.begin(), remap.end()), (std::vector<uint16_t>{ 0, 1, 2, 1, 0 }));
    EXPECT_EQ(std::vector<uint16_t>(indices.begin(), indices.end()), (std::vector<uint16_t>{ 0, 2, 1, 1, 2, 0 }));
}

// Refusals made before cooking log an error and leave the cooker alone. A refusal by the cooker
// itself logs nothing, and in both cases no kit mesh is created.
TEST_F(MeshCookingTest, MeshesThatCannotBeCookedSayWhyAndTheKitIsNotAsked)
{
    const std::vector<Vector3f> quad = { { 0, 0, 0 }, { 1, 0, 0 }, { 0, 0, 1 }, { 1, 0, 1 } };
    IPhysics* physics = GetIPhysics();
    struct Case
    {
        const char* name;
        int topology;
        bool readable;
        bool failCooking;
        const char* error;  // null: no message
    };
    const Case cases[] = {
        { "not readable", kMeshTopologyTriangles, false, false,
            "CollisionMeshData couldn't be created because the mesh has been marked as non-accessible" },
        { "lines", kMeshTopologyLines, true, false, "Failed to extract collision data: non-triangle mesh." },
        { "points", kMeshTopologyPoints, true, false, "Failed to extract collision data: non-triangle mesh." },
        { "the cooker refuses", kMeshTopologyTriangles, true, true, nullptr },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Mesh& mesh = MakeMesh(quad, { 0, 2, 1, 1, 2, 3 }, c.topology);
        mesh.SetIsReadable(c.readable);
        kit->failCooking = c.failCooking;
        kit->calls.clear();
        LogCapture log;
        // Both kinds are tried, which is why each failing row expects its message twice, and two
        // cook calls where the cooker is the one that refuses.
        for (int kind : { 0, 1 })
            EXPECT_EQ(physics->CreateNativeMeshFromMesh(mesh, kind, Matrix4x4f::Identity(), 0), nullptr);
        EXPECT_EQ(kit->Count("NxCook"), c.failCooking ? 2u : 0u);
        EXPECT_EQ(kit->Count("createTriangleMesh") + kit->Count("createConvexMesh"), 0u);
        if (c.error != nullptr)
        {
            EXPECT_TRUE(log.HasError(c.error));
            EXPECT_EQ(log.Count(), 2u);
        }
        else
            EXPECT_EQ(log.Count(), 0u);
        // A stream cooked for later holds nothing then.
        MemoryStream* stream = physics->CookMeshToNewStream(mesh, 0);
        // A failed cook still hands out a stream, only an empty one. Callers therefore have to
        // look at its size, not at the pointer, and have to delete it either way.
        ASSERT_NE(stream, nullptr);
        EXPECT_EQ(stream->GetSize(), 0u);
        physics->DeleteStream(stream);
    }
    // Vertices without positions (a damaged file's) give the kit nothing to index.
    {
        meshes.push_back(NerraTest::MakeObject<Mesh>());
        Mesh& normalsOnly = *meshes.back();
        normalsOnly.ResizeVertices(4, 1u << Nerra::kVertexChannelNormal);
        const uint16_t triangles[6] = { 0, 2, 1, 1, 2, 3 };
        normalsOnly.SetIndices(triangles, 6, 0, kMeshTopologyTriangles, Mesh::kIndices16Bit);
        ASSERT_EQ(normalsOnly.GetVertexCount(), 4u);
        kit->calls.clear();
        LogCapture log;
        EXPECT_EQ(physics->CreateNativeMeshFromMesh(normalsOnly, 0, Matrix4x4f::Identity(), 0), nullptr);
        EXPECT_TRUE(log.HasError("CollisionMeshData couldn't be created because the mesh has no vertex positions"));
        // The last row left failCooking set, so a null result alone would not show who refused.
        // The missing cook call does: the mesh was turned down before the cooker.
        EXPECT_EQ(kit->Count("NxCook"), 0u);
    }
    // A mesh without vertices is silent.
    meshes.push_back(NerraTest::MakeObject<Mesh>());
    LogCapture log;
    EXPECT_EQ(physics->CreateNativeMeshFromMesh(*meshes.back(), 0, Matrix4x4f::Identity(), 0), nullptr);
    EXPECT_EQ(log.Count(), 0u);
    physics->DeleteStream(nullptr);
}

TEST_F(MeshCookingTest, AStreamCookedOnAnotherThreadBecomesAKitMeshOnTheMainThread)
{
    Mesh& mesh = MakeMesh({ { 0, 0, 0 }, { 1, 0, 0 }, { 0, 0, 1 } }, { 0, 2, 1 }, kMeshTopologyTriangles);
    IPhysics* physics = GetIPhysics();
    MemoryStream* streams[2] = { nullptr, nullptr };
    // Cooking writes only to a stream, so it can run on a loader thread. The lambda works on
    // locals of this function by reference, and nothing here touches them or the kit's records
    // until the join.
    std::thread loader([&] {
        streams[0] = physics->CookMeshToNewStream(mesh, 0);
        streams[1] = physics->CookMeshToNewStream(mesh, 1);
    });
    loader.join();
    ASSERT_EQ(kit->cookCalls.size(), 2u);
    EXPECT_FALSE(kit->cookCalls[0].mainThread);
    EXPECT_FALSE(kit->cookCalls[1].mainThread);
    EXPECT_EQ(kit->Count("createTriangleMesh") + kit->Count("createConvexMesh"), 0u);
    // Kit meshes are made from the streams on the main thread. The kind has to be the one the
    // stream was cooked with, 0 for triangles and 1 for convex.
    void* triangles = physics->CreateNativeMesh(0, streams[0]);
    void* convex = physics->CreateNativeMesh(1, streams[1]);
    ASSERT_NE(triangles, nullptr);
    ASSERT_NE(convex, nullptr);
    // Six entries for a mesh of three indices: the lone triangle was doubled on the way through
    // the stream as well.
    EXPECT_EQ(static_cast<NerraTest::FakeTriangleMesh*>(triangles)->triangles.size(), 6u);
    // CreateNativeMesh does not take over the stream, so the caller deletes it. The kit meshes are
    // released apart from it afterwards.
    physics->DeleteStream(streams[0]);
    physics->DeleteStream(streams[1]);
    physics->ReleaseNativeTriangleMesh(triangles);
    physics->ReleaseNativeConvexMesh(convex);
    EXPECT_EQ(kit->sdk()->getNbTriangleMeshes() + kit->sdk()->getNbConvexMeshes(), 0u);
}
