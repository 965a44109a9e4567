/*
 * Exercises a mesh's bookkeeping directly, with nothing drawn: layouts, resizing, default channel
 * values, skin caches, primitive counts, ids, users and the dirty flag of the collision cache. The
 * fixture gives each test a new mesh and afterwards puts the shared graphics capabilities back to
 * their defaults. Test data goes through the fill helpers in the order vertices, indices,
 * submeshes, because setting the indices empties the submesh list. Several tests write straight
 * into the arrays the mesh hands out, which calls no notification by itself.
 */
#include "Runtime/Graphics/GraphicsCaps.h"
#include "Runtime/Meshes/Mesh.h"
#include "Tests/Common/GameObjectTestSupport.h"
#include "Tests/Common/TestSupport.h"
#include "Tests/Runtime/Meshes/MeshTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

using namespace Nerra;

namespace
{
    // One bit at each channel's index, so masks join with | and a mask that a call returns can be
    // compared whole.
    const uint32_t kPosition = 1u << kVertexChannelPosition, kNormal = 1u << kVertexChannelNormal,
                   kColor = 1u << kVertexChannelColor, kUV0 = 1u << kVertexChannelTexCoord0,
                   kUV1 = 1u << kVertexChannelTexCoord1, kTangent = 1u << kVertexChannelTangent;

    class MeshTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            NerraTest::EnsureGameObjectModel();
            mesh = NerraTest::MakeMesh();
        }
        void TearDown() override
        {
            mesh.reset();
            // The capabilities are shared by the whole process. Without this reset a value such as
            // hasHalfFloatVertex would carry over into the next test and change the layouts it
            // sees.
            GetGraphicsCaps() = GraphicsCaps();
        }

        // Positions (i, 0, 0) and UVs (i / 10, 1) of count vertices.
        void FillPositionsAndUVs(Mesh& target, int count)
        {
            // Five floats per vertex, position then UV, which is the 12 + 8 byte interleaving
            // SetMeshVertices reads for this mask. Vertex 3 becomes (3, 0, 0) and (0.3, 1).
            std::vector<float> vertices;
            for (int i = 0; i < count; ++i)
                vertices.insert(vertices.end(), {float(i), 0, 0, float(i) / 10, 1});
            NerraTest::SetMeshVertices(target, kPosition | kUV0, count, vertices.data());
            // The triangle names vertices 0 to 2, so count has to be at least 3.
            const uint16_t indices[3] = {0, 1, 2};
            NerraTest::SetMeshIndices(target, indices, 3);
            // Has to follow SetMeshIndices, which clears the submeshes.
            NerraTest::AddMeshSubMesh(target, 0, 3, kMeshTopologyTriangles, 0, 3);
        }

        NerraTest::ObjectPtr<Mesh> mesh;
    };

    // Counts the two callbacks, so a test can tell one notification from none or from two.
    class CountingUser : public IntermediateMeshUser
    {
    public:
        void OnMeshDeleted() override { ++deleted; }
        void OnMeshChanged() override { ++changed; }
        int deleted = 0, changed = 0;
    };
}

TEST_F(MeshTest, ANewMeshHasOneEmptySubMeshZeroBoundsNoVerticesAndIsReadable)
{
    // An assertion rather than an expectation, because the next line takes a reference to submesh
    // 0.
    ASSERT_EQ(mesh->GetSubMeshCount(), 1u);
    const SubMesh& subMesh = mesh->GetSubMesh(0);
    EXPECT_EQ(subMesh.firstByte, 0u);
    EXPECT_EQ(subMesh.indexCount, 0u);
    EXPECT_EQ(subMesh.topology, 0);
    EXPECT_EQ(subMesh.localAABB.m_Extent, Vector3f(0, 0, 0));
    EXPECT_EQ(mesh->GetLocalAABB().m_Center, Vector3f(0, 0, 0));
    EXPECT_EQ(mesh->GetVertexCount(), 0u);
    EXPECT_EQ(mesh->GetAvailableChannels(), 0u);
    EXPECT_TRUE(mesh->IsReadable());
    EXPECT_TRUE(mesh->AreVerticesDirty());
    EXPECT_TRUE(mesh->AreIndicesDirty());
    // Written as a number, so a changed class ID fails here even though ClassID::Mesh would still
    // agree with itself.
    EXPECT_EQ(mesh->GetClassID(), 43);
    EXPECT_STREQ(Object::ClassIDToName(43), "Mesh");
    EXPECT_TRUE(mesh->IsDerivedFromClassID(ClassID::NamedObject));
    // The factory makes meshes.
    Object* produced = Object::Produce(ClassID::Mesh, 0, kMemBaseObject, kCreateObjectDefault);
    ASSERT_NE(produced, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(produced) % 16, 0u);
    // Produce answers a raw pointer that no ObjectPtr holds, so the test deletes it itself.
    DeleteObject(produced);
}

TEST_F(MeshTest, TheLayoutFollowsSkinBlendShapesAndTheHalfPrecisionCapability)
{
    EXPECT_EQ(mesh->GetStreamsLayout().channelMasks[0], kStreamsSingle.channelMasks[0]);
    mesh->GetSkin().resize_initialized(1);
    EXPECT_EQ(mesh->GetStreamsLayout().channelMasks[1], kStreamsSkinned.channelMasks[1]);
    // The skin goes first, so the blend-shape channel alone has to bring the skinned layout back.
    // An empty channel record without frames or vertices is enough.
    mesh->GetSkin().clear();
    mesh->GetShapes().channels.push_back(MeshBlendShapeChannel());
    EXPECT_EQ(mesh->GetStreamsLayout().channelMasks[0], kStreamsSkinned.channelMasks[0]);

    struct Case
    {
        uint8_t compression;
        bool halfVertices;
        // Compression 1 asks for half floats and 2 for the compact layout, but both fall back to
        // plain floats when the device cannot read half-float vertices.
        const ChannelsLayout* expected;
    } cases[] = {{0, true, &kChannelsFloat},  {1, true, &kChannelsHalf},  {2, true, &kChannelsCompact},
                 {1, false, &kChannelsFloat}, {2, false, &kChannelsFloat}};
    for (const Case& c : cases)
    {
        // Both inputs in one number: 21 is compression 2 with half-float vertices, 20 is the same
        // without them.
        SCOPED_TRACE(int(c.compression) * 10 + c.halfVertices);
        GetGraphicsCaps().hasHalfFloatVertex = c.halfVertices;
        mesh->SetStreamCompression(c.compression);
        const ChannelsLayout layout = mesh->GetChannelsLayout();
        EXPECT_EQ(std::memcmp(&layout, c.expected, sizeof(layout)), 0);
    }
}

TEST_F(MeshTest, ResizeVerticesAnswersTheNewChannelsAndGrowsTheSkinWithEmptyInfluences)
{
    EXPECT_EQ(mesh->ResizeVertices(4, kPosition | kUV0), kPosition | kUV0);
    uint8_t* block = mesh->GetVertexData().GetDataPtr();
    // Same count, mask and layouts: nothing happens.
    EXPECT_EQ(mesh->ResizeVertices(4, kPosition | kUV0), 0u);
    EXPECT_EQ(mesh->GetVertexData().GetDataPtr(), block);
    // The answer holds the channels that were added, not the whole mask: position and UV0 were
    // there already, so colour alone comes back.
    EXPECT_EQ(mesh->ResizeVertices(4, kPosition | kUV0 | kColor), kColor);
    // Data in another layout is laid out again.
    mesh->ResizeVertices(4, kPosition | kUV0, kStreamsSkinned, kChannelsFloat);
    // The skinned layout keeps UV0 in stream 1, apart from the positions. That makes it easy to
    // see which layout the data is in.
    EXPECT_EQ(mesh->GetVertexData().GetStream(1).channelMask, kUV0);
    // A mesh filled in bulk in another layout takes its own.
    mesh->ApplyOwnLayout();
    // The mesh has neither skin nor blend shapes, so its own layout is the single stream: UV0
    // moves from stream 1 back beside the positions in stream 0.
    EXPECT_EQ(mesh->GetVertexData().GetStream(1).channelMask, 0u);
    EXPECT_EQ(mesh->GetVertexData().GetStream(0).channelMask, kPosition | kUV0);

    BoneInfluence first{{1, 0, 0, 0}, {3, 0, 0, 0}};
    mesh->GetSkin().resize_initialized(4, first);
    mesh->ResizeVertices(6, kPosition | kUV0);
    // Influences 0 to 3 are kept as they were, and the two for the new vertices 4 and 5 have zero
    // weights and bone 0. The skin thus stays as long as the vertex array.
    ASSERT_EQ(mesh->GetSkin().size(), 6u);
    EXPECT_EQ(mesh->GetSkin()[3].boneIndex[0], 3);
    EXPECT_EQ(mesh->GetSkin()[5].weight[0], 0.0f);
    EXPECT_EQ(mesh->GetSkin()[5].boneIndex[0], 0);
}

TEST_F(MeshTest, InitChannelsToDefaultWritesWhiteZerosAndACopyOfTheFirstUVs)
{
    FillPositionsAndUVs(*mesh, 4);
    mesh->ResizeVertices(4, kPosition | kNormal | kColor | kUV0 | kUV1 | kTangent);
    // Asks for ten vertices from vertex 1 on a mesh of four. The loop checks those that exist, 1
    // to 3.
    mesh->InitChannelsToDefault(1, 10, kColor | kUV1 | kNormal);
    const VertexData& data = mesh->GetVertexData();
    for (uint32_t v = 1; v < 4; ++v)
    {
        SCOPED_TRACE(v);
        uint32_t color;
        // Channels share a stream, so one vertex is found by the channel's stride, not by the size
        // of its own value.
        std::memcpy(&color, data.GetChannelBegin(kVertexChannelColor) + v * data.GetChannelStride(kVertexChannelColor), 4);
        EXPECT_EQ(color, 0xFFFFFFFFu);
        float uv1[2], normal[3];
        std::memcpy(uv1, data.GetChannelBegin(kVertexChannelTexCoord1) + v * data.GetChannelStride(kVertexChannelTexCoord1), 8);
        std::memcpy(normal, data.GetChannelBegin(kVertexChannelNormal) + v * data.GetChannelStride(kVertexChannelNormal), 12);
        // The copy is exact, so the same division gives the same float: vertex 3 has 0.3 in both
        // sets.
        EXPECT_EQ(uv1[0], float(v) / 10);
        EXPECT_EQ(uv1[1], 1.0f);
        EXPECT_EQ(normal[1], 0.0f);
    }
    // Without TexCoord0 the second set reads (0, 0).
    auto other = NerraTest::MakeMesh();
    other->ResizeVertices(2, kPosition | kUV1);
    // Fills the block with a nonzero pattern, so the zeros read below must have been written by
    // InitChannelsToDefault.
    std::memset(other->GetVertexData().GetDataPtr(), 0x7F, other->GetVertexData().GetDataSize());
    other->InitChannelsToDefault(0, 2, kUV1);
    float uv1[2];
    std::memcpy(uv1, other->GetVertexData().GetChannelBegin(kVertexChannelTexCoord1), 8);
    EXPECT_EQ(uv1[0], 0.0f);
    EXPECT_EQ(uv1[1], 0.0f);
}

TEST_F(MeshTest, ClearKeepsOrDropsTheChannelsAndLeavesOneEmptySubMeshAndTheOldBounds)
{
    for (bool keep : {true, false})
    {
        SCOPED_TRACE(keep);
        // The same mesh serves both rounds, so the second one fills it again after the first
        // Clear.
        FillPositionsAndUVs(*mesh, 5);
        NerraTest::AddMeshSubMesh(*mesh, 0, 3, kMeshTopologyLines, 0, 3);
        mesh->GetSkin().resize_initialized(5);
        // Has the two-bone influences built before Clear, so the null pointer expected afterwards
        // also covers data that was already cached.
        mesh->GetSkinInfluence(2);
        mesh->GetShapes().shapes.push_back(MeshBlendShape());
        const AABB bounds(Vector3f(1, 2, 3), Vector3f(4, 5, 6));
        mesh->SetLocalAABB(bounds);
        mesh->Clear(keep);
        EXPECT_EQ(mesh->GetVertexCount(), 0u);
        EXPECT_EQ(mesh->GetAvailableChannels(), keep ? (kPosition | kUV0) : 0u);
        ASSERT_EQ(mesh->GetSubMeshCount(), 1u);
        EXPECT_EQ(mesh->GetSubMesh(0).indexCount, 0u);
        EXPECT_EQ(mesh->GetTotalIndexCount(), 0u);
        EXPECT_TRUE(mesh->GetSkin().empty());
        EXPECT_EQ(mesh->GetSkinInfluence(2), nullptr);
        EXPECT_TRUE(mesh->GetShapes().shapes.empty());
        // Bounds outlive the vertices: Clear leaves the centre (1, 2, 3) and extent (4, 5, 6) set
        // above.
        EXPECT_EQ(mesh->GetLocalAABB().m_Center, bounds.m_Center);
        EXPECT_EQ(mesh->GetLocalAABB().m_Extent, bounds.m_Extent);
        EXPECT_FALSE(mesh->AreVertexColorsSwizzled());
        EXPECT_TRUE(mesh->AreVerticesDirty());
        EXPECT_TRUE(mesh->AreIndicesDirty());
    }
}

TEST_F(MeshTest, SkinInfluencesOfOneTwoAndFourBonesAreBuiltOnceAndCached)
{
    EXPECT_EQ(mesh->GetSkinInfluence(4), nullptr);
    EXPECT_EQ(mesh->GetMaxBoneIndex(), 0);
    mesh->ResizeVertices(2, kPosition);
    // Two bones keep the first two weights, scaled to sum to 1: 0.5 / 0.75 is 2/3 and 0.25 / 0.75
    // is 1/3. Bone 9 drops out.
    mesh->GetSkin().push_back(BoneInfluence{{0.5f, 0.25f, 0.25f, 0}, {4, 7, 9, 0}});
    mesh->GetSkin().push_back(BoneInfluence{{1, 0, 0, 0}, {2, 0, 0, 11}});
    // Four bones need no conversion, so the answer is the skin array itself.
    EXPECT_EQ(mesh->GetSkinInfluence(4), mesh->GetSkin().data());
    const auto* two = static_cast<const BoneInfluence2*>(mesh->GetSkinInfluence(2));
    ASSERT_NE(two, nullptr);
    EXPECT_FLOAT_EQ(two[0].weight[0], 2.0f / 3.0f);
    EXPECT_FLOAT_EQ(two[0].weight[1], 1.0f / 3.0f);
    EXPECT_EQ(two[0].boneIndex[1], 7);
    EXPECT_EQ(two[1].weight[0], 1.0f);
    EXPECT_EQ(mesh->GetSkinInfluence(2), two);   // cached
    const auto* one = static_cast<const int32_t*>(mesh->GetSkinInfluence(1));
    ASSERT_NE(one, nullptr);
    // With one bone per vertex no weight is kept, just the bone index of the first slot.
    EXPECT_EQ(one[0], 4);
    EXPECT_EQ(one[1], 2);
    EXPECT_EQ(mesh->GetSkinInfluence(3), nullptr);
    // Bone 11 sits in the last slot of the second influence with weight 0 and still sets the
    // maximum.
    EXPECT_EQ(mesh->GetMaxBoneIndex(), 11);   // every slot counts
    // Empty first slots stay empty instead of dividing by zero.
    mesh->GetSkin()[0] = BoneInfluence{{0, 0, 1, 0}, {1, 2, 3, 4}};
    // The cached two-bone data was built from the earlier first influence, so it has to go before
    // the changed skin can show.
    mesh->UploadMeshData(false);   // empties the caches
    two = static_cast<const BoneInfluence2*>(mesh->GetSkinInfluence(2));
    EXPECT_EQ(two[0].weight[0], 0.0f);
    EXPECT_EQ(two[0].weight[1], 0.0f);
}

TEST_F(MeshTest, PrimitivesAreCountedByTopologyAndIndexPointersStayInsideTheBuffer)
{
    struct Case
    {
        // Strips give two fewer triangles than indices, and 0 when too short; 8 quad indices make
        // 2 quads, so 4 triangles; 7 line indices make 3 lines with one left over. A topology the
        // mesh does not know, 9, counts nothing.
        int topology, indices, primitives;
    } cases[] = {{kMeshTopologyTriangles, 9, 3}, {kMeshTopologyTriangleStrip, 5, 3}, {kMeshTopologyTriangleStrip, 2, 0},
                 {kMeshTopologyQuads, 8, 4},     {kMeshTopologyLines, 7, 3},         {kMeshTopologyLineStrip, 4, 3},
                 {kMeshTopologyLineStrip, 0, 0}, {kMeshTopologyPoints, 6, 6},        {9, 6, 0}};
    std::vector<uint16_t> indices(40, 0);
    NerraTest::SetMeshIndices(*mesh, indices.data(), indices.size());
    int total = 0;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.topology << " " << c.indices);
        mesh->GetSubMeshes().clear();
        NerraTest::AddMeshSubMesh(*mesh, 0, c.indices, c.topology, 0, 1);
        EXPECT_EQ(mesh->GetPrimitiveCount(), c.primitives);
        total += c.primitives;
    }
    mesh->GetSubMeshes().clear();
    for (const Case& c : cases)
        NerraTest::AddMeshSubMesh(*mesh, 0, c.indices, c.topology, 0, 1);
    EXPECT_EQ(mesh->GetPrimitiveCount(), total);

    // The buffer holds indices 0 to 39. A submesh starting at 39 still points inside it, while one
    // starting at 40 begins at byte 80, the end, and gets null.
    NerraTest::AddMeshSubMesh(*mesh, 39, 1, 0, 0, 1);
    NerraTest::AddMeshSubMesh(*mesh, 40, 1, 0, 0, 1);
    const int last = int(mesh->GetSubMeshCount()) - 1;
    EXPECT_EQ(mesh->GetSubMeshIndexPointer(last - 1), mesh->GetIndexData() + 39);
    EXPECT_EQ(mesh->GetSubMeshIndexPointer(last), nullptr);
    EXPECT_EQ(mesh->GetSubMeshIndexPointer(last + 1), nullptr);
    EXPECT_EQ(mesh->GetSubMeshIndexPointer(-1), nullptr);
    mesh->GetIndexBuffer().clear();
    EXPECT_EQ(mesh->GetSubMeshIndexPointer(0), nullptr);
}

TEST_F(MeshTest, IdsComeFromOneFreeListAtAwakeAndGoBackOnRelease)
{
    auto a = NerraTest::MakeMesh();
    auto b = NerraTest::MakeMesh();
    EXPECT_EQ(a->GetInternalMeshID(), 0u);
    a->AwakeAfterLoad(4);
    b->AwakeAfterLoad(4);
    const uint32_t first = a->GetInternalMeshID(), second = b->GetInternalMeshID();
    EXPECT_NE(first, 0u);
    EXPECT_NE(second, 0u);
    EXPECT_NE(first, second);
    // Ids are shared by all meshes of the process, so the literal values 1 and 2 can be expected
    // just when no other test runs beside this one.
    if (testing::UnitTest::GetInstance()->test_to_run_count() == 1)
    {
        // Alone in the process: the first ids handed out.
        EXPECT_EQ(first, 1u);
        EXPECT_EQ(second, 2u);
    }
    // Waking again keeps the id.
    a->AwakeAfterLoad(4);
    EXPECT_EQ(a->GetInternalMeshID(), first);
    a->ReleaseNativeResources();
    EXPECT_EQ(a->GetInternalMeshID(), 0u);
    auto c = NerraTest::MakeMesh();
    c->AwakeAfterLoad(4);
    // The id that a gave back is handed out again before a new one is made.
    EXPECT_EQ(c->GetInternalMeshID(), first);
    // A release twice gives the id back once.
    c->ReleaseNativeResources();
    // Were the id put on the free list twice, d and e below would both receive it.
    c->ReleaseNativeResources();
    auto d = NerraTest::MakeMesh(), e = NerraTest::MakeMesh();
    d->AwakeAfterLoad(4);
    e->AwakeAfterLoad(4);
    EXPECT_EQ(d->GetInternalMeshID(), first);
    EXPECT_NE(e->GetInternalMeshID(), first);
}

TEST_F(MeshTest, UsersHearOfChangesAndAreUnlinkedWhenTheMeshIsDestroyed)
{
    Nerra::GameObject* gameObject = NerraTest::NewGameObject("user");
    NerraTest::RecordingComponent* recorder = NerraTest::AddRecorder(*gameObject);
    ListNode<Object> node(recorder);
    CountingUser intermediate;
    {
        auto used = NerraTest::MakeMesh();
        used->AddObjectUser(node);
        used->AddIntermediateUser(intermediate);
        EXPECT_TRUE(node.IsInList());
        // Drops whatever was recorded while the component was set up, so the single event counted
        // below comes from SetChannelsDirty.
        NerraTest::ComponentEvents().clear();
        used->SetChannelsDirty(kUV0, false);
        ASSERT_EQ(NerraTest::ComponentEvents().size(), 1u);
        EXPECT_EQ(NerraTest::ComponentEvents()[0].what, std::string("OnDidModifyMesh"));
        used->NotifyIntermediateUsers(1);
        EXPECT_EQ(intermediate.changed, 1);
        // Joining another mesh's list leaves this one.
        auto other = NerraTest::MakeMesh();
        // A list node can be in one list at a time, so joining the second mesh takes it out of the
        // first, whose list is then empty.
        other->AddObjectUser(node);
        EXPECT_FALSE(used->GetObjectUsers().IsInList());
        // Moved back so that the node is in this mesh's list when the scope ends and the mesh is
        // destroyed.
        used->AddObjectUser(node);
        EXPECT_FALSE(other->GetObjectUsers().IsInList());
    }
    EXPECT_EQ(intermediate.deleted, 1);
    EXPECT_FALSE(node.IsInList());
    EXPECT_FALSE(intermediate.GetMeshUserNode().IsInList());
    // The node refers to the recorder on this object, so the object goes after the node has left
    // the mesh's list.
    NerraTest::DeleteHierarchy(gameObject);
}

TEST_F(MeshTest, PositionOrIndexChangesMarkTheCollisionCacheDirtyOnlyWhenItHoldsAMesh)
{
    FillPositionsAndUVs(*mesh, 3);
    EXPECT_FALSE(mesh->GetCollisionMesh().IsDirty());
    // The address of a local integer serves as the cached collision mesh, which is enough to make
    // the cache count as filled.
    int kitMesh = 0;
    mesh->GetCollisionMesh().SetTriangle(&kitMesh);
    mesh->SetChannelsDirty(kUV0, false);
    EXPECT_FALSE(mesh->GetCollisionMesh().IsDirty());
    mesh->SetChannelsDirty(kPosition, false);
    EXPECT_TRUE(mesh->GetCollisionMesh().IsDirty());
    // The pointer leads to a local of this test, which is gone by the time TearDown destroys the
    // mesh.
    mesh->GetCollisionMesh().SetTriangle(nullptr);   // no physics module here to release it
}
