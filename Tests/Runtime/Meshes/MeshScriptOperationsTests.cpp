/*
 * Drives a mesh through the setters and getters that scripts use, and checks the stored data, the
 * logged error texts and the messages sent to listeners. The fixture gives each test a new mesh
 * and a game object with a recording component. A test that checks messages calls Listen once its
 * setup is done, so only later calls count, and clears the shared event list between phases. The
 * tests at the end cover GetInstantiatedMesh, where a scoped object switches the global playing
 * state and collects logged errors through a hook.
 */
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Graphics/GraphicsCaps.h"
#include "Runtime/Meshes/BlendShapeLookups.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Meshes/MeshScriptOperations.h"
#include "Runtime/Serialize/SerializeUtility.h"
#include "Runtime/Serialize/Transfer/TypeTree.h"
#include "Runtime/Utilities/Log.h"
#include "Tests/Common/GameObjectTestSupport.h"
#include "Tests/Common/TestSupport.h"
#include "Tests/Runtime/Meshes/MeshTestSupport.h"

#include <gtest/gtest.h>

#include <functional>

#include <string>
#include <vector>

using namespace Nerra;

namespace
{
    // One bit per vertex channel, in the layout of GetAvailableChannels, so a mesh left with
    // positions alone compares equal to kPosition.
    const uint32_t kPosition = 1u << kVertexChannelPosition, kNormal = 1u << kVertexChannelNormal,
                   kColor = 1u << kVertexChannelColor, kUV0 = 1u << kVertexChannelTexCoord0,
                   kUV1 = 1u << kVertexChannelTexCoord1, kTangent = 1u << kVertexChannelTangent;

    // Gives x = i and y = i % 3, so that expected boxes are easy to work out: 4 points span x 0 to
    // 3 and y 0 to 2, with centre (1.5, 1, 0), and 8 points have centre (3.5, 1, 0). Other tests
    // rely on these values, so changing the formula changes their expected numbers.
    std::vector<Vector3f> Positions(int count)
    {
        std::vector<Vector3f> positions;
        for (int i = 0; i < count; ++i)
            positions.emplace_back(float(i), float(i % 3), 0.0f);
        return positions;
    }

    // A std::vector can be compared with a literal list in EXPECT_EQ and is printed element by
    // element on failure.
    std::vector<uint32_t> ToVector(const dynamic_array<uint32_t>& array) { return {array.begin(), array.end()}; }

    // Counts the change calls that reach an intermediate user. This is a separate route from the
    // component messages, and the two don't fire together in every case: new positions at an
    // unchanged count send a message but don't raise this counter.
    class ChangeCounter : public IntermediateMeshUser
    {
    public:
        void OnMeshDeleted() override {}
        void OnMeshChanged() override { ++changed; }
        int changed = 0;
    };

    // Keeps the order in which the events were recorded, so comparing the result with a list
    // checks the sequence as well as the set of messages.
    std::vector<std::string> EventNames()
    {
        std::vector<std::string> names;
        for (const NerraTest::ComponentEvent& event : NerraTest::ComponentEvents())
            names.push_back(event.what);
        return names;
    }

    class MeshScriptOperationsTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            NerraTest::EnsureGameObjectModel();
            mesh = NerraTest::MakeMesh();
            gameObject = NerraTest::NewGameObject("Filter Owner");
            recorder = NerraTest::AddRecorder(*gameObject);
        }
        void TearDown() override
        {
            // The mesh goes first, because after Listen its user list leads to the recorder
            // attached to the game object that is deleted next.
            mesh.reset();
            NerraTest::DeleteHierarchy(gameObject);
            // The capabilities are global and one test changes them, so they return to their
            // defaults here for whichever test runs next.
            GetGraphicsCaps() = GraphicsCaps();
        }

        // Listens to the mesh's messages from now on.
        void Listen()
        {
            userNode.SetData(recorder);
            mesh->AddObjectUser(userNode);
            // Cleared last, so whatever the setup calls recorded doesn't show up in the expected
            // lists.
            NerraTest::ComponentEvents().clear();
        }

        // Takes 32-bit indices, so option bit 1, which goes with the uint16_t arrays further down,
        // is left out. A failed ASSERT_TRUE returns from this helper only; the calling test
        // carries on.
        void SetTriangles(const std::vector<uint32_t>& indices, unsigned subMesh = 0, int topology = 0)
        {
            ASSERT_TRUE(mesh->SetIndices(indices.data(), indices.size(), subMesh, topology, 4));
        }

        NerraTest::ObjectPtr<Mesh> mesh;
        // A raw pointer that TearDown deletes with its hierarchy; the recorder is a component on
        // it and isn't deleted separately.
        Nerra::GameObject* gameObject = nullptr;
        NerraTest::RecordingComponent* recorder = nullptr;
        // Holds no object until Listen points it at the recorder. As a fixture member it outlives
        // the mesh, which TearDown releases while the node still exists.
        ListNode<Object> userNode{nullptr};
    };
}

TEST_F(MeshScriptOperationsTest, VertexCountsUpTo65535AreAcceptedAnd65536IsRefused)
{
    // One array serves both calls, since the count is passed separately from the data: 65535 reads
    // all but the last element.
    const std::vector<Vector3f> many(65536, Vector3f(1, 2, 3));
    {
        NerraTest::LogCapture log;
        mesh->SetVertices(many.data(), 65535);
        EXPECT_EQ(log.Count(), 0u);
        EXPECT_EQ(mesh->GetVertexCount(), 65535u);
    }
    // Declared after the inner scope has closed, so the two captures never overlap.
    NerraTest::LogCapture log;
    mesh->SetVertices(many.data(), 65536);
    EXPECT_TRUE(log.HasError("Mesh.vertices is too large. A mesh may not have more than 65000 vertices."));
    // The refused call left the earlier 65535 vertices in place instead of truncating the new
    // array to fit.
    EXPECT_EQ(mesh->GetVertexCount(), 65535u);
}

TEST_F(MeshScriptOperationsTest, ShrinkingBelowAnIndexInAnySubMeshIsRefused)
{
    const std::vector<Vector3f> positions = Positions(6);
    mesh->SetVertices(positions.data(), 6);
    mesh->SetSubMeshCount(2);
    SetTriangles({0, 1, 2}, 0);
    SetTriangles({3, 4, 5}, 1);
    NerraTest::LogCapture log;
    // Submesh 0 would still fit in 5 vertices, but submesh 1 uses index 5 and needs 6, so the
    // check has to look beyond the first submesh.
    mesh->SetVertices(positions.data(), 5);
    EXPECT_TRUE(log.HasError("Mesh.vertices is too small. The supplied vertex array has less vertices than are "
                             "referenced by the triangles array."));
    EXPECT_EQ(mesh->GetVertexCount(), 6u);
    // With the highest index in either submesh now 2, three vertices are just enough and the same
    // kind of shrink goes through.
    SetTriangles({0, 1, 2}, 1);
    log.Clear();
    mesh->SetVertices(positions.data(), 3);
    EXPECT_EQ(log.Count(), 0u);
    EXPECT_EQ(mesh->GetVertexCount(), 3u);
}

TEST_F(MeshScriptOperationsTest, GrownVerticesGetDefaultsAndOnlyAChangedCountRecalculatesTheBounds)
{
    const std::vector<Vector3f> positions = Positions(8);
    mesh->SetVertices(positions.data(), 4);
    const std::vector<Vector2f> uvs = {{0.5f, 0.25f}, {1, 1}, {0.1f, 0.2f}, {0.3f, 0.4f}};
    mesh->SetUv(0, uvs.data(), 4);
    const std::vector<ColorRGBA32> colors(4, ColorRGBA32(10, 20, 30, 40));
    mesh->SetColors32(colors.data(), 4);
    // The first four positions span x 0 to 3 and y 0 to 2. Setting vertices on the empty mesh
    // changed the count, so the box was calculated without an explicit call.
    EXPECT_EQ(mesh->GetLocalAABB().m_Center, Vector3f(1.5f, 1.0f, 0));
    Listen();
    ChangeCounter intermediate;
    mesh->AddIntermediateUser(intermediate);

    // Doubles the count from 4 to 8 while UVs and colours exist, so those channels have to grow
    // with the positions.
    mesh->SetVertices(positions.data(), 8);
    EXPECT_EQ(intermediate.changed, 1);
    dynamic_array<Vector2f> readUVs;
    mesh->GetUv(0, readUVs);
    dynamic_array<ColorRGBA32> readColors;
    mesh->GetColors32(readColors);
    ASSERT_EQ(readUVs.size(), 8u);
    ASSERT_EQ(readColors.size(), 8u);
    EXPECT_EQ(readUVs[0].x, 0.5f);
    EXPECT_EQ(readColors[3], ColorRGBA32(10, 20, 30, 40));
    // The added vertices get a zero UV but opaque white for colour; zero filling alone would turn
    // them into transparent black.
    for (int v = 4; v < 8; ++v)
    {
        EXPECT_EQ(readUVs[v].x, 0.0f);
        EXPECT_EQ(readUVs[v].y, 0.0f);
        EXPECT_EQ(readColors[v], ColorRGBA32(255, 255, 255, 255));
    }
    EXPECT_EQ(mesh->GetLocalAABB().m_Center, Vector3f(3.5f, 1.0f, 0));
    // Growing reports the mesh first and the bounds second. SetIndices reports them the other way
    // round, so the order is part of what is checked.
    EXPECT_EQ(EventNames(), (std::vector<std::string>{"OnDidModifyMesh", "OnDidModifyMeshBounds"}));

    // The same count: positions change, the bounds stay stale until recalculated.
    NerraTest::ComponentEvents().clear();
    // All eight points share one place far from the old box, so a recalculated centre couldn't be
    // mistaken for the stale one.
    const std::vector<Vector3f> moved(8, Vector3f(10, 10, 10));
    mesh->SetVertices(moved.data(), 8);
    EXPECT_EQ(mesh->GetLocalAABB().m_Center, Vector3f(3.5f, 1.0f, 0));
    EXPECT_EQ(EventNames(), std::vector<std::string>{"OnDidModifyMesh"});
    // Still 1 after the second SetVertices: with the count unchanged, the intermediate user hears
    // nothing until RecalculateBounds raises it to 2.
    EXPECT_EQ(intermediate.changed, 1);
    mesh->RecalculateBounds();
    EXPECT_EQ(intermediate.changed, 2);
    EXPECT_EQ(mesh->GetLocalAABB().m_Center, Vector3f(10, 10, 10));
}

TEST_F(MeshScriptOperationsTest, AttributesOfAnotherLengthAreRefusedByNameAndNullRemovesTheChannel)
{
    const std::vector<Vector3f> positions = Positions(3);
    mesh->SetVertices(positions.data(), 3);
    // This array and the four below it hold 2 elements against 3 vertices, so each setter in the
    // table sees a wrong length.
    const std::vector<Vector3f> normals(2, Vector3f(0, 1, 0));
    const std::vector<Vector4f> tangents(2, Vector4f(1, 0, 0, 1));
    const std::vector<Vector2f> uvs(2, Vector2f(0, 0));
    const std::vector<ColorRGBAf> colors(2, ColorRGBAf(1, 1, 1, 1));
    const std::vector<ColorRGBA32> colors32(2, ColorRGBA32(1, 1, 1, 1));
    struct Case
    {
        const char* name;
        std::function<void(size_t)> set;   // with the count; null values for 0
        uint32_t channel;
    };
    // Both colour setters write the same channel and report themselves under the same name, hence
    // two rows called colors.
    const Case cases[] = {
        {"normals", [&](size_t n) { mesh->SetNormals(n ? normals.data() : nullptr, n); }, kNormal},
        {"tangents", [&](size_t n) { mesh->SetTangents(n ? tangents.data() : nullptr, n); }, kTangent},
        {"uv", [&](size_t n) { mesh->SetUv(0, n ? uvs.data() : nullptr, n); }, kUV0},
        {"uv2", [&](size_t n) { mesh->SetUv(1, n ? uvs.data() : nullptr, n); }, kUV1},
        {"colors", [&](size_t n) { mesh->SetColors(n ? colors.data() : nullptr, n); }, kColor},
        {"colors", [&](size_t n) { mesh->SetColors32(n ? colors32.data() : nullptr, n); }, kColor},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        NerraTest::LogCapture log;
        c.set(2);
        EXPECT_EQ(log.Count(), 1u);
        EXPECT_TRUE(log.HasError(std::string("Mesh.") + c.name +
                                 " is out of bounds. The supplied array needs to be the same size as the "
                                 "Mesh.vertices array."));
        // A refused array must not leave an empty channel behind, so the bit is checked as well as
        // the message.
        EXPECT_EQ(mesh->GetAvailableChannels() & c.channel, 0u);
    }

    const std::vector<Vector3f> up(3, Vector3f(0, 1, 0));
    mesh->SetNormals(up.data(), 3);
    ASSERT_NE(mesh->GetAvailableChannels() & kNormal, 0u);
    Listen();
    mesh->SetNormals(nullptr, 0);
    // The normals were the only extra channel, so removing them leaves exactly the position bit.
    EXPECT_EQ(mesh->GetAvailableChannels(), kPosition);
    EXPECT_EQ(EventNames(), std::vector<std::string>{"OnDidModifyMesh"});

    // A stream-compressed mesh ignores the setters silently.
    mesh->SetStreamCompression(1);
    NerraTest::LogCapture log;
    // On an ordinary mesh the first call would succeed and the second would log the length error.
    // Silence for both shows that the compression test comes before the length test.
    mesh->SetNormals(up.data(), 3);
    mesh->SetNormals(normals.data(), 2);
    mesh->SetVertices(positions.data(), 2);
    EXPECT_EQ(log.Count(), 0u);
    EXPECT_EQ(mesh->GetAvailableChannels(), kPosition);
    EXPECT_EQ(mesh->GetVertexCount(), 3u);
}

TEST_F(MeshScriptOperationsTest, ColoursAreConvertedToBytesAndReadBackOver255)
{
    const std::vector<Vector3f> positions = Positions(3);
    mesh->SetVertices(positions.data(), 3);
    // Components are clamped to 0..1, scaled by 255 and rounded by adding 0.5 and truncating. So
    // -1 gives 0 and 2 gives 255; 0.25 gives 63.75 + 0.5, stored as 64; 0.999 gives 254.745 + 0.5,
    // stored as 255; 0.001 gives 0.255 + 0.5, stored as 0.
    const std::vector<ColorRGBAf> colors = {{-1, 0, 0.5f, 1}, {2, 0.25f, 0.999f, 0.001f}, {1, 1, 1, 0}};
    mesh->SetColors(colors.data(), 3);
    dynamic_array<ColorRGBA32> bytes;
    mesh->GetColors32(bytes);
    ASSERT_EQ(bytes.size(), 3u);
    EXPECT_EQ(bytes[0], ColorRGBA32(0, 0, 128, 255));   // 127.5 + 0.5 truncated
    EXPECT_EQ(bytes[1], ColorRGBA32(255, 64, 255, 0));
    EXPECT_EQ(bytes[2], ColorRGBA32(255, 255, 255, 0));
    dynamic_array<ColorRGBAf> floats;
    mesh->GetColors(floats);
    ASSERT_EQ(floats.size(), 3u);
    // The round trip goes through bytes, so 0.5 comes back as 128 / 255, about 0.502, and not as
    // the value that was set.
    EXPECT_FLOAT_EQ(floats[0].b, 128.0f / 255.0f);
    EXPECT_FLOAT_EQ(floats[1].g, 64.0f / 255.0f);
    EXPECT_EQ(floats[2].r, 1.0f);

    // The stored order follows the device's vertex-colour capability.
    GetGraphicsCaps().needsToSwizzleVertexColors = true;
    // Each switch of the capability is followed by a colour write, once through the float setter
    // and once through the byte setter, so both are seen to update the flag.
    mesh->SetColors(colors.data(), 3);
    EXPECT_TRUE(mesh->AreVertexColorsSwizzled());
    GetGraphicsCaps().needsToSwizzleVertexColors = false;
    mesh->SetColors32(bytes.data(), 3);
    EXPECT_FALSE(mesh->AreVertexColorsSwizzled());
}

TEST_F(MeshScriptOperationsTest, SetIndicesChecksItsInputInOrder)
{
    const std::vector<Vector3f> positions = Positions(4);
    mesh->SetVertices(positions.data(), 4);
    // Every value is below the vertex count of 4, so only the number of indices can make this
    // array fail.
    const std::vector<uint32_t> seven = {0, 1, 2, 3, 0, 1, 2};
    // Index 4 is the first one past the four vertices, the smallest value that is out of range.
    const std::vector<uint32_t> tooFar = {0, 1, 4};
    struct Case
    {
        const char* name;
        const void* indices;
        size_t count;
        unsigned subMesh;
        int topology;
        int options;
        const char* error;   // null: accepted
    };
    // Option 8 turns off both the null check and the range check, as the two reserve rows show
    // against their counterparts. The multiple-of-3 rule belongs to triangles: the same seven
    // indices pass as topology 3.
    const Case cases[] = {
        {"null", nullptr, 3, 0, 0, 4, "failed setting triangles. triangles is NULL"},
        {"null reserve", nullptr, 3, 0, 0, 4 | 8, nullptr},
        {"submesh", seven.data(), 3, 1, 0, 4, "Failed setting triangles. Submesh index is out of bounds."},
        {"seven triangles", seven.data(), 7, 0, 0, 4,
         "Failed setting triangles. The number of supplied triangle indices must be a multiple of 3."},
        {"seven lines", seven.data(), 7, 0, 3, 4, nullptr},
        {"out of range", tooFar.data(), 3, 0, 0, 4,
         "Failed setting triangles. Some indices are referencing out of bounds vertices."},
        {"out of range reserve", tooFar.data(), 3, 0, 0, 4 | 8, nullptr},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        NerraTest::LogCapture log;
        // The mesh isn't reset between rows, so a refused row is measured against what the last
        // accepted one left: 3 indices after the null reserve and 7 after the lines.
        const size_t before = mesh->GetTotalIndexCount();
        const bool accepted = mesh->SetIndices(c.indices, c.count, c.subMesh, c.topology, c.options);
        EXPECT_EQ(accepted, c.error == nullptr);
        if (c.error != nullptr)
        {
            EXPECT_EQ(log.Count(), 1u);
            EXPECT_TRUE(log.HasError(c.error));
            EXPECT_EQ(mesh->GetTotalIndexCount(), before);
        }
        else
        {
            EXPECT_EQ(log.Count(), 0u);
            // Holds for the null reserve too: without any source data the submesh still gets its
            // three indices' worth of room.
            EXPECT_EQ(mesh->GetSubMesh(0).indexCount, c.count);
            EXPECT_EQ(mesh->GetSubMesh(0).topology, c.topology);
        }
    }
    // The exact text, case included.
    NerraTest::LogCapture log;
    mesh->SetIndices(nullptr, 3, 0, 0, 4);
    ASSERT_EQ(log.Messages().size(), 1u);
    EXPECT_EQ(log.Messages()[0].text, "failed setting triangles. triangles is NULL");
}

TEST_F(MeshScriptOperationsTest, ReplacingASubMeshMovesTheLaterOnesAndSetsItsRangeAndBox)
{
    const std::vector<Vector3f> positions = Positions(8);
    mesh->SetVertices(positions.data(), 8);
    mesh->SetSubMeshCount(2);
    SetTriangles({0, 1, 2}, 0);
    SetTriangles({5, 6, 7}, 1);
    // Offsets are in bytes and stored indices take 2 bytes, so three of them put the second
    // submesh at 6.
    ASSERT_EQ(mesh->GetSubMesh(1).firstByte, 6u);
    Listen();
    // Only the address of this local is used, as a non-null shape pointer, so it must be taken out
    // of the collision mesh before the test ends.
    int kitMesh = 0;
    mesh->GetCollisionMesh().SetTriangle(&kitMesh);

    // The lowest index is 2 and the highest is 4, which gives first vertex 2 and a vertex count of
    // 4 - 2 + 1 = 3, however often each index is repeated.
    const uint16_t six[6] = {2, 3, 4, 2, 4, 3};
    ASSERT_TRUE(mesh->SetIndices(six, 6, 0, 0, 1));
    EXPECT_EQ(mesh->GetSubMesh(0).indexCount, 6u);
    // Six indices of 2 bytes now come before submesh 1, so its data moves from byte 6 to byte 12.
    // The values read back below show that the data moved along with the offset.
    EXPECT_EQ(mesh->GetSubMesh(1).firstByte, 12u);
    dynamic_array<uint32_t> indices;
    ASSERT_TRUE(mesh->GetIndices(indices, 1));
    EXPECT_EQ(ToVector(indices), (std::vector<uint32_t>{5, 6, 7}));
    EXPECT_EQ(mesh->GetSubMesh(0).firstVertex, 2u);
    EXPECT_EQ(mesh->GetSubMesh(0).vertexCount, 3u);
    // Positions (2, 2, 0), (3, 0, 0), (4, 1, 0).
    EXPECT_EQ(mesh->GetSubMesh(0).localAABB.m_Center, Vector3f(3, 1, 0));
    // The extent is half the size: x runs from 2 to 4 and y from 0 to 2, so both come to 1.
    EXPECT_EQ(mesh->GetSubMesh(0).localAABB.m_Extent, Vector3f(1, 1, 0));
    EXPECT_EQ(EventNames(), (std::vector<std::string>{"OnDidModifyMeshBounds", "OnDidModifyMesh"}));
    EXPECT_TRUE(mesh->AreIndicesDirty());

    // The whole-mesh option takes the mesh's range and box instead; option 4 marks the collision cache.
    mesh->SetLocalAABB(AABB(Vector3f(9, 9, 9), Vector3f(1, 1, 1)));
    mesh->GetCollisionMesh().SetTriangle(nullptr);
    mesh->GetCollisionMesh().SetConvex(&kitMesh);
    ASSERT_TRUE(mesh->SetIndices(six, 3, 1, 0, 1 | 0x10));
    EXPECT_EQ(mesh->GetSubMesh(0).firstVertex, 0u);
    EXPECT_EQ(mesh->GetSubMesh(0).vertexCount, 8u);
    // The mesh box was set by hand to a place that none of the vertices reach, so this centre
    // can't have been worked out from positions.
    EXPECT_EQ(mesh->GetSubMesh(0).localAABB.m_Center, Vector3f(9, 9, 9));
    const uint32_t wide[3] = {7, 6, 5};
    ASSERT_TRUE(mesh->SetIndices(wide, 3, 1, 0, 4));
    EXPECT_TRUE(mesh->GetCollisionMesh().IsDirty());
    mesh->GetCollisionMesh().SetConvex(nullptr);   // no physics module here to release it
}

TEST_F(MeshScriptOperationsTest, TrianglesOfEveryTopology)
{
    const std::vector<Vector3f> positions = Positions(6);
    mesh->SetVertices(positions.data(), 6);
    mesh->SetSubMeshCount(4);
    SetTriangles({0, 1, 2}, 0, kMeshTopologyTriangles);
    // The last two indices make no complete quad.
    SetTriangles({0, 1, 2, 3, 5, 4}, 1, kMeshTopologyQuads);
    SetTriangles({0, 1, 2, 3}, 2, kMeshTopologyTriangleStrip);
    SetTriangles({4, 5}, 3, kMeshTopologyLines);

    struct Case
    {
        unsigned subMesh;
        std::vector<uint32_t> triangles;
        const char* error;
    };
    // A quad 0 1 2 3 splits along its 0-2 diagonal into 0 1 2 and 0 2 3. In the strip every second
    // triangle has its first two indices swapped, giving 2 1 3 after 0 1 2, which keeps the
    // winding the same. Submesh 4 is the first index past the count.
    const Case cases[] = {
        {0, {0, 1, 2}, nullptr},
        {1, {0, 1, 2, 0, 2, 3}, nullptr},
        {2, {0, 1, 2, 2, 1, 3}, nullptr},
        {3, {}, "Failed getting triangles. Submesh topology is lines or points."},
        {4, {}, "Failed getting triangles. Submesh index is out of bounds."},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.subMesh);
        NerraTest::LogCapture log;
        // The leftover 99 shows that the output is emptied first, for failing submeshes as well,
        // instead of being appended to.
        dynamic_array<uint32_t> out{99};
        EXPECT_EQ(mesh->GetTriangles(out, c.subMesh), c.error == nullptr);
        EXPECT_EQ(ToVector(out), c.triangles);
        EXPECT_EQ(log.Count(), c.error ? 1u : 0u);
        if (c.error)
        {
            EXPECT_TRUE(log.HasError(c.error));
        }
    }

    // All submeshes: what succeeded, in order; the line submesh logs and adds nothing.
    NerraTest::LogCapture log;
    dynamic_array<uint32_t> all{99};
    // One submesh without triangles makes the whole call return false, yet the triangles of the
    // other three are delivered, so a false result doesn't mean an empty array.
    EXPECT_FALSE(mesh->GetTriangles(all));
    EXPECT_EQ(ToVector(all), (std::vector<uint32_t>{0, 1, 2, 0, 1, 2, 0, 2, 3, 0, 1, 2, 2, 1, 3}));
    EXPECT_EQ(log.Count(LogType_Error), 1u);

    // Indices come raw whatever the topology.
    dynamic_array<uint32_t> raw;
    ASSERT_TRUE(mesh->GetIndices(raw, 3));
    EXPECT_EQ(ToVector(raw), (std::vector<uint32_t>{4, 5}));
}

TEST_F(MeshScriptOperationsTest, IndicesOfASubMeshPastTheCountLogTheirOwnText)
{
    const std::vector<Vector3f> positions = Positions(3);
    mesh->SetVertices(positions.data(), 3);
    SetTriangles({0, 1, 2});
    NerraTest::LogCapture log;
    // Starts with content so that the check for emptiness proves the failing call cleared it.
    dynamic_array<uint32_t> out{1, 2};
    EXPECT_FALSE(mesh->GetIndices(out, 1));
    EXPECT_TRUE(out.empty());
    EXPECT_TRUE(log.HasError("Failed getting indices. Submesh index is out of bounds."));
}

TEST_F(MeshScriptOperationsTest, TheSubMeshCountGrowsAtTheEndShrinksAtAFirstByteOrEmptiesAll)
{
    const std::vector<Vector3f> positions = Positions(4);
    mesh->SetVertices(positions.data(), 4);
    SetTriangles({0, 1, 2, 0, 2, 3});
    Listen();
    mesh->SetSubMeshCount(3);
    ASSERT_EQ(mesh->GetSubMeshCount(), 3u);
    for (size_t s = 1; s < 3; ++s)
    {
        // New submeshes start where the index data ends: six indices of 2 bytes each, so 12 for
        // both, with no indices and a box of zero size.
        EXPECT_EQ(mesh->GetSubMesh(s).firstByte, 12u);
        EXPECT_EQ(mesh->GetSubMesh(s).indexCount, 0u);
        EXPECT_EQ(mesh->GetSubMesh(s).localAABB.m_Extent, Vector3f(0, 0, 0));
    }
    EXPECT_EQ(EventNames(), std::vector<std::string>{"OnDidModifyMeshBounds"});

    SetTriangles({1, 2, 3}, 1);
    EXPECT_EQ(mesh->GetTotalIndexCount(), 9u);
    // The index data is cut at the first byte of the first submesh removed. That is byte 12, so
    // six of the nine indices remain.
    mesh->SetSubMeshCount(1);
    EXPECT_EQ(mesh->GetSubMeshCount(), 1u);
    EXPECT_EQ(mesh->GetTotalIndexCount(), 6u);

    // Filling submesh 1 and shrinking came after the last check, so their events are dropped
    // before the empty list is tested.
    NerraTest::ComponentEvents().clear();
    mesh->SetSubMeshCount(0);
    EXPECT_EQ(mesh->GetSubMeshCount(), 0u);
    EXPECT_EQ(mesh->GetTotalIndexCount(), 0u);
    // Unlike growing, which reports the bounds, emptying the mesh sends no message at all.
    EXPECT_TRUE(EventNames().empty());
}

TEST_F(MeshScriptOperationsTest, BoneWeightsMoveTheMeshBetweenOneAndTwoStreams)
{
    const std::vector<Vector3f> positions = Positions(3);
    mesh->SetVertices(positions.data(), 3);
    const std::vector<Vector2f> uvs = {{0.1f, 0.2f}, {0.3f, 0.4f}, {0.5f, 0.6f}};
    mesh->SetUv(0, uvs.data(), 3);
    const Matrix4x4f identity = Matrix4x4f::Identity();
    mesh->SetBindPoses(&identity, 1);
    std::vector<BoneInfluence> weights(3, BoneInfluence{{1, 0, 0, 0}, {0, 0, 0, 0}});
    ASSERT_TRUE(mesh->SetBoneWeights(weights.data(), 3));
    EXPECT_EQ(mesh->GetSkin().size(), 3u);
    // With skin weights present, the texture coordinates live in stream 1. The move rearranges the
    // vertex data, so the values are read back afterwards to show that none were lost.
    EXPECT_EQ(mesh->GetVertexData().GetChannel(kVertexChannelTexCoord0).stream, 1);
    dynamic_array<Vector2f> readUVs;
    mesh->GetUv(0, readUVs);
    ASSERT_EQ(readUVs.size(), 3u);
    EXPECT_EQ(readUVs[2].y, 0.6f);

    // A refused array has already emptied the caches.
    ASSERT_EQ(mesh->GetCachedBonesBounds().size(), 1u);
    ASSERT_NE(mesh->GetSkinInfluence(1), nullptr);
    NerraTest::LogCapture log;
    EXPECT_FALSE(mesh->SetBoneWeights(weights.data(), 2));
    EXPECT_TRUE(log.HasError("Mesh.boneWeights is out of bounds. The supplied array needs to be the same size as "
                             "the Mesh.vertices array."));
    // The refusal leaves the skin and the two-stream layout as they were.
    EXPECT_EQ(mesh->GetSkin().size(), 3u);
    EXPECT_EQ(mesh->GetVertexData().GetChannel(kVertexChannelTexCoord0).stream, 1);

    // Null with a count of 0 is a valid request that removes the skin, so it returns true, and the
    // UVs go back to stream 0 with their values intact.
    ASSERT_TRUE(mesh->SetBoneWeights(nullptr, 0));
    EXPECT_TRUE(mesh->GetSkin().empty());
    EXPECT_EQ(mesh->GetVertexData().GetChannel(kVertexChannelTexCoord0).stream, 0);
    mesh->GetUv(0, readUVs);
    EXPECT_EQ(readUVs[2].y, 0.6f);
}

TEST_F(MeshScriptOperationsTest, BoundsAndBindPosesAreSetAsGiven)
{
    const std::vector<Vector3f> positions = Positions(3);
    mesh->SetVertices(positions.data(), 3);
    SetTriangles({0, 1, 2});
    // Copied beforehand, because the checks below compare it with the box after SetBounds, which
    // replaces only the mesh's own box and leaves those of the submeshes.
    const AABB subMeshBox = mesh->GetSubMesh(0).localAABB;
    Listen();
    ChangeCounter intermediate;
    mesh->AddIntermediateUser(intermediate);
    mesh->SetBounds(AABB(Vector3f(5, 5, 5), Vector3f(2, 2, 2)));
    EXPECT_EQ(intermediate.changed, 1);
    EXPECT_EQ(mesh->GetLocalAABB().m_Center, Vector3f(5, 5, 5));
    EXPECT_EQ(mesh->GetSubMesh(0).localAABB.m_Center, subMeshBox.m_Center);
    EXPECT_EQ(mesh->GetSubMesh(0).localAABB.m_Extent, subMeshBox.m_Extent);
    EXPECT_EQ(EventNames(), std::vector<std::string>{"OnDidModifyMeshBounds"});

    NerraTest::ComponentEvents().clear();
    Matrix4x4f poses[2];
    poses[0].SetIdentity();
    poses[1].SetTranslate(Vector3f(1, 2, 3));
    mesh->SetBindPoses(poses, 2);
    ASSERT_EQ(mesh->GetBindPoses().size(), 2u);
    EXPECT_EQ(mesh->GetBindPoses()[1].GetPosition(), Vector3f(1, 2, 3));
    // Bind poses are stored without telling the mesh's users, in contrast to the bounds above.
    EXPECT_TRUE(EventNames().empty());
}

TEST_F(MeshScriptOperationsTest, BlendShapeChannelsAreFoundByNameAndHash)
{
    BlendShapeData& shapes = mesh->GetShapes();
    // The first and third channels share a name and, through i % 2, the hash 100. Both lookups
    // must return the first match, 0 and not 2.
    const char* names[3] = {"smile", "blink", "smile"};
    for (int i = 0; i < 3; ++i)
    {
        MeshBlendShapeChannel channel;
        channel.name.Assign(names[i], kMemGeometry);
        channel.nameHash = 100u + uint32_t(i % 2);
        shapes.channels.push_back(channel);
    }
    EXPECT_EQ(GetBlendShapeIndex(shapes, "smile"), 0);
    EXPECT_EQ(GetBlendShapeIndex(shapes, "blink"), 1);
    // Names are compared with case, so this one isn't found and gives -1.
    EXPECT_EQ(GetBlendShapeIndex(shapes, "Smile"), -1);
    EXPECT_EQ(mesh->GetBlendShapeIndex("frown"), -1);
    EXPECT_EQ(GetBlendShapeIndexByHash(shapes, 100), 0);
    EXPECT_EQ(GetBlendShapeIndexByHash(shapes, 101), 1);
    EXPECT_EQ(GetBlendShapeIndexByHash(shapes, 7), -1);
    EXPECT_STREQ(GetBlendShapeChannelName(shapes, 1), "blink");
    // Indices outside the channels, on either side, yield an empty string and not null, so callers
    // can use the result directly.
    EXPECT_STREQ(mesh->GetBlendShapeName(-1), "");
    EXPECT_STREQ(mesh->GetBlendShapeName(3), "");

    // Fills the other arrays too, so that Clear is shown to empty more than the channels. The
    // reference stays usable because it refers to data held inside the mesh.
    shapes.vertices.resize_initialized(2);
    shapes.fullWeights.push_back(1.0f);
    mesh->Clear(true);
    EXPECT_TRUE(shapes.channels.empty());
    EXPECT_TRUE(shapes.vertices.empty());
    EXPECT_TRUE(shapes.fullWeights.empty());
    EXPECT_STREQ(mesh->GetBlendShapeName(0), "");
}

TEST_F(MeshScriptOperationsTest, BlendShapeArraysThatDoNotOwnTheirMemoryAreOnlyEmptied)
{
    BlendShapeData shapes;
    float weights[2] = {0.5f, 1.0f};
    // The array only points at the local weights here. Clear must let go of them without freeing
    // or overwriting, and the value read at the end confirms they are untouched.
    shapes.fullWeights.assign_external(weights, 2);
    shapes.vertices.resize_initialized(3);
    shapes.Clear();
    EXPECT_TRUE(shapes.fullWeights.empty());
    EXPECT_TRUE(shapes.vertices.empty());
    // This array owned its memory, so Clear gives the memory back as well as setting the size to
    // 0.
    EXPECT_EQ(shapes.vertices.capacity(), 0u);
    EXPECT_EQ(weights[1], 1.0f);
}

namespace
{
    struct ReportedError
    {
        std::string text;
        int instanceID;
    };
    // A function-local static, because the log hook is a plain function pointer and has no object
    // in which to keep its results.
    std::vector<ReportedError>& Reported()
    {
        static std::vector<ReportedError> reported;
        return reported;
    }
    void RecordReport(std::string message, std::string&, std::string&, int, std::string&, int&, int mode,
                      int instanceID)
    {
        // Messages of other kinds are ignored, so the counts in the tests cover errors only.
        if ((mode & kError) != 0)
            Reported().push_back({message, instanceID});
    }

    const char kEditModeText[] = "Instantiating mesh due to calling MeshFilter.mesh during edit mode. This will leak "
                                 "meshes. Please use MeshFilter.sharedMesh instead.";

    // Outside play for the test's length, recording which object each error names.
    class EditMode
    {
    public:
        // Empties the list first, so each instance starts from zero errors even when a loop
        // creates several in turn.
        explicit EditMode(bool playing)
        {
            Reported().clear();
            SetIsWorldPlaying(playing);
            SetLogPreprocessHook(&RecordReport);
        }
        ~EditMode()
        {
            SetLogPreprocessHook(nullptr);
            // Sets the state to playing whatever it was before, so the tests here take playing as
            // the normal state.
            SetIsWorldPlaying(true);
        }
        // A copy would run the destructor a second time and reset the hook and the playing state
        // while another instance still needs them.
        EditMode(const EditMode&) = delete;
        EditMode& operator=(const EditMode&) = delete;
    };
}

TEST_F(MeshScriptOperationsTest, AnInstanceIsACopyNamedAfterItsSourceAndOwnedByTheRequester)
{
    const std::vector<Vector3f> positions = Positions(3);
    mesh->SetVertices(positions.data(), 3);
    mesh->SetName("Rock");
    EditMode edit(false);
    // The source has vertices and no owner yet, so the requester gets a copy; a mesh without
    // vertices would be taken over as it is.
    Mesh* copy = GetInstantiatedMesh(mesh.get(), *recorder);
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, mesh.get());
    EXPECT_NE(copy->GetInstanceID(), 0);
    EXPECT_NE(copy->GetInstanceID(), mesh->GetInstanceID());
    EXPECT_STREQ(copy->GetName(), "Rock Instance");
    EXPECT_EQ(copy->GetOwner(), recorder->GetInstanceID());
    // The source keeps owner 0, so it stays shared and a later requester is given a copy of its
    // own.
    EXPECT_EQ(mesh->GetOwner(), 0);
    ASSERT_EQ(Reported().size(), 1u);
    EXPECT_EQ(Reported()[0].text, kEditModeText);
    // The error is tied to the requesting component and not to the mesh.
    EXPECT_EQ(Reported()[0].instanceID, recorder->GetInstanceID());

    // Handed the copy it made for the same requester: that copy, and nothing logged.
    Reported().clear();
    // The owner recorded in the copy equals the requester's instance ID, and that match is what
    // prevents a new copy on every access.
    EXPECT_EQ(GetInstantiatedMesh(copy, *recorder), copy);
    EXPECT_TRUE(Reported().empty());

    // Another requester gets a copy of its own.
    NerraTest::RecordingComponent* other = NerraTest::AddRecorder(*gameObject);
    Mesh* second = GetInstantiatedMesh(mesh.get(), *other);
    ASSERT_NE(second, copy);
    ASSERT_NE(second, mesh.get());
    EXPECT_EQ(second->GetOwner(), other->GetInstanceID());
    EXPECT_EQ(copy->GetOwner(), recorder->GetInstanceID());
    ASSERT_EQ(Reported().size(), 1u);
    EXPECT_EQ(Reported()[0].instanceID, other->GetInstanceID());
    // Both copies came back as raw pointers that the fixture doesn't hold, so the test deletes
    // them itself.
    DeleteObject(second);
    DeleteObject(copy);
}

TEST_F(MeshScriptOperationsTest, AnInstanceHoldsTheSourcesVerticesAndIndices)
{
    TypeTree tree;
    // Looks in the generated type tree for the vertex data field; without it a copy made through
    // serialization would carry no geometry, so the test is skipped.
    GenerateTypeTree(*mesh, tree, 0);
    if (FindFieldByPath(tree, "m_VertexData") == nullptr)
        GTEST_SKIP() << "the in-memory copy needs the mesh's serialized form";
    const std::vector<Vector3f> positions = Positions(3);
    mesh->SetVertices(positions.data(), 3);
    SetTriangles({0, 1, 2});
    mesh->SetName("Rock");
    Mesh* copy = GetInstantiatedMesh(mesh.get(), *recorder);
    ASSERT_NE(copy, mesh.get());
    dynamic_array<Vector3f> copied;
    copy->GetVertices(copied);
    ASSERT_EQ(copied.size(), 3u);
    EXPECT_EQ(copied[2], positions[2]);
    dynamic_array<uint32_t> triangles;
    ASSERT_TRUE(copy->GetTriangles(triangles, 0));
    EXPECT_EQ(ToVector(triangles), (std::vector<uint32_t>{0, 1, 2}));
    // The copy has vertices of its own now: asked again for another requester, it is copied again.
    NerraTest::RecordingComponent* other = NerraTest::AddRecorder(*gameObject);
    Mesh* second = GetInstantiatedMesh(copy, *other);
    EXPECT_NE(second, copy);
    // The suffix is added to whatever name the source has, so copying a copy repeats it.
    EXPECT_STREQ(second->GetName(), "Rock Instance Instance");
    DeleteObject(second);
    DeleteObject(copy);
}

TEST_F(MeshScriptOperationsTest, WithoutVerticesTheGivenOrANewMeshIsAdoptedAndTheEditModeTextStillLogged)
{
    for (bool playing : {false, true})
    {
        SCOPED_TRACE(playing);
        // Created anew in each pass, so the error list starts empty and the expected count applies
        // to that pass alone.
        EditMode edit(playing);
        // An empty mesh is adopted as it is.
        NerraTest::ObjectPtr<Mesh> empty = NerraTest::MakeMesh();
        EXPECT_EQ(GetInstantiatedMesh(empty.get(), *recorder), empty.get());
        EXPECT_EQ(empty->GetOwner(), recorder->GetInstanceID());
        // An adopted mesh takes the name of the requester's game object and gets no suffix, unlike
        // a copy.
        EXPECT_STREQ(empty->GetName(), "Filter Owner");
        EXPECT_NE(empty->GetInternalMeshID(), 0u);   // woken

        // No mesh at all: a new one.
        Mesh* made = GetInstantiatedMesh(nullptr, *recorder);
        ASSERT_NE(made, nullptr);
        EXPECT_NE(made->GetInstanceID(), 0);
        // The new mesh can be found by its ID, so it is a registered object and not just an
        // allocation.
        EXPECT_EQ(Object::FindLoadedObject(made->GetInstanceID()), made);
        EXPECT_EQ(made->GetOwner(), recorder->GetInstanceID());
        EXPECT_STREQ(made->GetName(), "Filter Owner");

        // Two requests were made in this pass, one with the empty mesh and one with null. Each
        // logs once outside play, which gives 2, and neither logs while playing.
        const size_t expected = playing ? 0u : 2u;
        ASSERT_EQ(Reported().size(), expected);
        for (const ReportedError& error : Reported())
        {
            EXPECT_EQ(error.text, kEditModeText);
            EXPECT_EQ(error.instanceID, recorder->GetInstanceID());
        }
        // The adopted mesh is released by its ObjectPtr, but this one has no such holder and would
        // otherwise remain after each pass.
        DeleteObject(made);
    }
}
