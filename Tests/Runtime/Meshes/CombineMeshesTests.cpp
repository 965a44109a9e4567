/*
 * Combines small quads into one target mesh and checks what becomes of the vertex channels, skin,
 * indices and log, also for bad instances. The fixture owns the target and the source quads, while
 * the instances only point at them. Each quad has 4 vertices, so when every instance is valid,
 * instance i starts at output vertex 4i, and the expected positions rely on that. Several tests
 * combine into the same target again, so each call has to replace the earlier contents.
 */
#include "Runtime/Graphics/GraphicsCaps.h"
#include "Runtime/Meshes/CombineMeshes.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Utilities/Log.h"
#include "Tests/Common/GameObjectTestSupport.h"
#include "Tests/Common/TestSupport.h"
#include "Tests/Runtime/Meshes/MeshTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace Nerra;

namespace
{
    const Vector3f kQuad[] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
    const uint32_t kQuadTriangles[] = {0, 2, 1, 0, 3, 2};

    class CombineMeshesTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            NerraTest::EnsureGameObjectModel();
            target = NerraTest::MakeMesh();
            target->SetName("Target");
        }
        void TearDown() override
        {
            target.reset();
            sources.clear();
            // The caps are global, so the defaults are restored for whichever test runs next.
            GetGraphicsCaps() = GraphicsCaps();
        }

        // The list owns the mesh and the caller gets a reference. Later calls may reallocate the
        // list, but that moves only the owning pointers, so earlier references stay valid until
        // TearDown.
        Mesh& Quad(const char* name)
        {
            sources.push_back(NerraTest::MakeMesh());
            Mesh& mesh = *sources.back();
            mesh.SetName(name);
            mesh.SetVertices(kQuad, 4);
            EXPECT_TRUE(mesh.SetIndices(kQuadTriangles, 6, 0, kMeshTopologyTriangles, 0));
            return mesh;
        }

        // Takes a plain pointer without owning it; null is allowed and is used to build a bad
        // instance. The submesh, vertex offset and lightmap placement keep their defaults.
        static CombineInstance Instance(Mesh* mesh, const Matrix4x4f& transform = Matrix4x4f::Identity())
        {
            CombineInstance instance;
            instance.mesh = mesh;
            instance.transform = transform;
            return instance;
        }

        NerraTest::ObjectPtr<Mesh> target;
        std::vector<NerraTest::ObjectPtr<Mesh>> sources;
    };

    void ExpectNear(const Vector3f& actual, const Vector3f& expected, const char* what)
    {
        EXPECT_NEAR(actual.x, expected.x, 1e-4f) << what;
        EXPECT_NEAR(actual.y, expected.y, 1e-4f) << what;
        EXPECT_NEAR(actual.z, expected.z, 1e-4f) << what;
    }
}

TEST_F(CombineMeshesTest, LightmapPlacementMovesTheSecondUvsOrTheFirstWhenThereAreNoSecond)
{
    Mesh& withUv = Quad("WithUv");
    const Vector2f uv[] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    withUv.SetUv(0, uv, 4);
    Mesh& withUv2 = Quad("WithUv2");
    const Vector2f uv2[] = {{0.5f, 0.5f}, {1, 0.5f}, {1, 1}, {0.5f, 1}};
    withUv2.SetUv(1, uv2, 4);
    Mesh& bare = Quad("Bare");

    CombineInstance instances[] = {Instance(&withUv), Instance(&withUv2), Instance(&bare)};
    // x and y are the tiling, z and w the offset: the corner (1, 1) becomes (1 x 0.5 + 0.5, 1 x
    // 0.5 + 0) = (1, 0.5).
    instances[0].lightmapTilingOffset = Vector4f(0.5f, 0.5f, 0.5f, 0.0f);
    instances[1].lightmapTilingOffset = Vector4f(2.0f, 1.0f, 0.0f, -0.5f);
    CombineMeshes(instances, 3, *target, true, true);

    dynamic_array<Vector2f> out0(kMemTempAlloc), out1(kMemTempAlloc);
    target->GetUv(0, out0);
    target->GetUv(1, out1);
    // One entry for each of the 12 vertices, including the quad that has no UVs and is filled with
    // zeros; its default placement leaves them at zero.
    ASSERT_EQ(out1.size(), 12u);
    ASSERT_EQ(out0.size(), 12u);
    const Vector2f expected1[] = {{0.5f, 0}, {1, 0}, {1, 0.5f}, {0.5f, 0.5f},   // UV0 x 0.5 + (0.5, 0)
                                  {1, 0}, {2, 0}, {2, 0.5f}, {1, 0.5f},         // UV1 x (2, 1) + (0, -0.5)
                                  {0, 0}, {0, 0}, {0, 0}, {0, 0}};
    for (size_t i = 0; i < 12; ++i)
    {
        EXPECT_FLOAT_EQ(out1[i].x, expected1[i].x) << i;
        EXPECT_FLOAT_EQ(out1[i].y, expected1[i].y) << i;
    }
    // The first set is copied without the placement: corner 2 is still at 1, although the same UVs
    // were moved for the second set.
    EXPECT_FLOAT_EQ(out0[2].x, 1.0f);
    EXPECT_FLOAT_EQ(out0[6].x, 0.0f);   // no UV0: (0, 0)

    // Only a placement other than (1, 1, 0, 0) asks for the second set.
    CombineInstance plain[] = {Instance(&withUv), Instance(&bare)};
    CombineMeshes(plain, 2, *target, true, true);
    EXPECT_FALSE(target->GetVertexData().HasChannel(kVertexChannelTexCoord1));
    // An offset of only 1e-6 already counts, and it sits on the instance without any UVs.
    plain[1].lightmapTilingOffset = Vector4f(1, 1, 0, 1e-6f);
    CombineMeshes(plain, 2, *target, true, true);
    EXPECT_TRUE(target->GetVertexData().HasChannel(kVertexChannelTexCoord1));
}

TEST_F(CombineMeshesTest, MissingChannelsGetTheirDefaults)
{
    Mesh& full = Quad("Full");
    const Vector3f normals[] = {{0, 0, 1}, {0, 0, 1}, {0, 0, 1}, {0, 0, 1}};
    const Vector4f tangents[] = {{0, 1, 0, -1}, {0, 1, 0, -1}, {0, 1, 0, -1}, {0, 1, 0, -1}};
    const ColorRGBA32 colors[] = {{10, 20, 30, 40}, {10, 20, 30, 40}, {10, 20, 30, 40}, {10, 20, 30, 40}};
    full.SetNormals(normals, 4);
    full.SetTangents(tangents, 4);
    full.SetColors32(colors, 4);
    Mesh& bare = Quad("Bare");
    CombineInstance instances[] = {Instance(&full), Instance(&bare)};
    // One source with a channel is enough for the target to have it; the other source's vertices
    // then need default values.
    CombineMeshes(instances, 2, *target, true, true);

    dynamic_array<Vector3f> n(kMemTempAlloc);
    dynamic_array<Vector4f> t(kMemTempAlloc);
    dynamic_array<ColorRGBA32> c(kMemTempAlloc);
    target->GetNormals(n);
    target->GetTangents(t);
    target->GetColors32(c);
    ASSERT_EQ(n.size(), 8u);
    ASSERT_EQ(t.size(), 8u);
    ASSERT_EQ(c.size(), 8u);
    ExpectNear(n[1], Vector3f(0, 0, 1), "copied normal");
    // Entries 4 to 7 belong to the bare quad. Its defaults are normal (0, 1, 0), tangent x = 1
    // with w = 1, and opaque white.
    ExpectNear(n[5], Vector3f(0, 1, 0), "default normal");
    // The handedness in w is copied as it is, not reset to the default of 1.
    EXPECT_EQ(t[2].w, -1.0f);
    EXPECT_EQ(t[6].x, 1.0f);
    EXPECT_EQ(t[6].w, 1.0f);
    EXPECT_EQ(c[3].GetUInt32(), colors[0].GetUInt32());
    EXPECT_EQ(c[7].GetUInt32(), 0xFFFFFFFFu);
    // Combining replaces the mesh data but keeps the target's own name.
    EXPECT_STREQ(target->GetName(), "Target");
}

TEST_F(CombineMeshesTest, NormalsFollowTheNormalMatrixOfEachScaleKind)
{
    Mesh& quad = Quad("Quad");
    const float s = std::sqrt(0.5f);
    const Vector3f normals[] = {{s, s, 0}, {s, s, 0}, {s, s, 0}, {s, s, 0}};
    const Vector4f tangents[] = {{s, s, 0, 1}, {s, s, 0, 1}, {s, s, 0, 1}, {s, s, 0, 1}};
    quad.SetNormals(normals, 4);
    quad.SetTangents(tangents, 4);

    struct Case
    {
        Vector3f scale;
        Vector3f normal;
    };
    // The inverse transpose of scale (2, 1, 1) turns (s, s, 0) into (s / 2, s, 0). Dividing by its
    // length gives (0.5k, k, 0), about (0.447, 0.894, 0).
    const float k = 1.0f / std::sqrt(1.25f);
    const Case cases[] = {
        {{1, 1, 1}, {s, s, 0}},
        {{3, 3, 3}, {s, s, 0}},             // uniform: divided by the scale, still unit length
        {{2, 1, 1}, {0.5f * k, k, 0}},      // non-uniform: inverse transpose, renormalised
    };
    // A few instances, more than the stack holds matrices for, and more than it holds flags for.
    for (size_t count : {size_t(3), size_t(40), size_t(2000)})
    {
        for (const Case& c : cases)
        {
            Matrix4x4f transform;
            transform.SetScale(c.scale);
            std::vector<CombineInstance> instances(count, Instance(&quad, transform));
            CombineMeshes(instances.data(), instances.size(), *target, true, true);
            dynamic_array<Vector3f> n(kMemTempAlloc);
            dynamic_array<Vector4f> t(kMemTempAlloc);
            target->GetNormals(n);
            target->GetTangents(t);
            ASSERT_EQ(n.size(), 4 * count);
            // The first and the last vertex cover both ends of the per-instance data. The largest
            // run has 8000 vertices, which still fits 16-bit indices.
            for (size_t v : {size_t(0), 4 * count - 1})
            {
                ExpectNear(n[v], c.normal, "normal");
                // Tangents are expected to take the same matrix as normals. The plain transform
                // would give about (0.894, 0.447, 0) for scale (2, 1, 1).
                ExpectNear(Vector3f(t[v].x, t[v].y, t[v].z), c.normal, "tangent");
            }
            dynamic_array<Vector3f> p(kMemTempAlloc);
            target->GetVertices(p);
            // Vertex 2 is the corner (1, 1, 0), so its position reads back the scale directly.
            ExpectNear(p[2], Vector3f(c.scale.x, c.scale.y, 0), "position");
        }
    }
}

TEST_F(CombineMeshesTest, SkinIsRenumberedByTheBindPosesBefore)
{
    Mesh& first = Quad("First");
    Mesh& second = Quad("Second");
    Mesh& unskinned = Quad("Unskinned");
    BoneInfluence skin[4] = {};
    // Every vertex hangs fully on bone 1; the other slots keep weight 0 and index 0.
    for (BoneInfluence& b : skin)
    {
        b.weight[0] = 1.0f;
        b.boneIndex[0] = 1;
    }
    ASSERT_TRUE(first.SetBoneWeights(skin, 4));
    ASSERT_TRUE(second.SetBoneWeights(skin, 4));
    const Matrix4x4f poses[] = {Matrix4x4f::Identity(), Matrix4x4f::Identity()};
    first.SetBindPoses(poses, 2);
    second.SetBindPoses(poses, 2);
    first.GetBoneNameHashes().push_back(11u);
    first.GetBoneNameHashes().push_back(12u);
    second.GetBoneNameHashes().push_back(21u);   // not one per bind pose: zero-filled
    first.SetRootBoneNameHash(99);
    second.SetRootBoneNameHash(98);

    // The unskinned mesh sits in the middle to show that it adds vertices but no bind poses.
    CombineInstance instances[] = {Instance(&first), Instance(&unskinned), Instance(&second)};
    CombineMeshes(instances, 3, *target, true, true);
    ASSERT_EQ(target->GetSkin().size(), 12u);
    EXPECT_EQ(target->GetSkin()[0].boneIndex[0], 1);
    // Vertex 5 is from the unskinned quad, which gets zero weights so that the skin still has one
    // entry per vertex.
    EXPECT_EQ(target->GetSkin()[5].weight[0], 0.0f);
    // Two bind poses come before the second skinned mesh, so its bone 1 becomes 1 + 2 = 3.
    EXPECT_EQ(target->GetSkin()[9].boneIndex[0], 3);
    // Slots without weight are shifted as well: 0 + 2 = 2.
    EXPECT_EQ(target->GetSkin()[9].boneIndex[1], 2);
    EXPECT_EQ(target->GetBindPoses().size(), 4u);
    EXPECT_EQ(std::vector<uint32_t>(target->GetBoneNameHashes().begin(), target->GetBoneNameHashes().end()),
              (std::vector<uint32_t>{11, 12, 0, 0}));
    // The root comes from the first instance, not from the later 98.
    EXPECT_EQ(target->GetRootBoneNameHash(), 99u);

    CombineInstance nullFirst[] = {Instance(nullptr), Instance(&second)};
    CombineMeshes(nullFirst, 2, *target, true, true);
    // With a null first instance the hash is 0; the search does not go on to the second mesh.
    EXPECT_EQ(target->GetRootBoneNameHash(), 0u);
}

TEST_F(CombineMeshesTest, PresetOffsetsAndOutOfRangeSubmeshesInTheIndexAppender)
{
    Mesh& quad = Quad("Quad");
    dynamic_array<uint16_t> out(kMemTempAlloc);
    // The running vertex offset, which the appender both reads and advances.
    uint32_t offset = 7;
    CombineInstance bad = Instance(&quad);
    bad.subMeshIndex = 5;
    // A submesh out of range adds no indices, and the offset does not advance by the quad's 4
    // vertices either.
    AppendCombineInstanceIndices(bad, false, offset, out);
    EXPECT_TRUE(out.empty());
    EXPECT_EQ(offset, 7u);

    CombineInstance preset = Instance(&quad);
    preset.vertexOffset = 100;
    // With preset offsets the instance's own 100 is added to each index, and the running offset is
    // neither used nor changed.
    AppendCombineInstanceIndices(preset, true, offset, out);
    EXPECT_EQ(offset, 7u);
    EXPECT_EQ(std::vector<uint16_t>(out.begin(), out.end()), (std::vector<uint16_t>{100, 102, 101, 100, 103, 102}));
    out.clear();
    AppendCombineInstanceIndices(Instance(&quad), false, offset, out);
    // Without preset offsets the indices start at 7, and the quad's 4 vertices move the offset on
    // to 11.
    EXPECT_EQ(offset, 11u);
    EXPECT_EQ(out[0], 7u);
}

TEST_F(CombineMeshesTest, ErrorsLeaveTheTargetAsItWasAndWarningsDoNot)
{
    Mesh& quad = Quad("Quad");
    // Three vertices tell an untouched target apart from an emptied one (0) and from a combined
    // quad (4).
    target->SetVertices(kQuad, 3);
    NerraTest::LogCapture log;
    // The null instance only warns and the check goes on to the next. The target as its own input
    // is an error that ends the call before anything is written.
    CombineInstance selfInput[] = {Instance(nullptr), Instance(target.get())};
    CombineMeshes(selfInput, 2, *target, true, true);
    EXPECT_EQ(target->GetVertexCount(), 3u);
    ASSERT_EQ(log.Messages().size(), 2u);
    EXPECT_EQ(log.Messages()[0].type, LogType_Warning);
    EXPECT_EQ(log.Messages()[0].text, "Combine mesh instance 0 is null.");
    EXPECT_EQ(log.Messages()[1].type, LogType_Error);

    log.Clear();
    CombineInstance badSubMesh[] = {Instance(&quad)};
    // A bad submesh index only warns, so the combine goes ahead with nothing left to add and
    // empties the target of its 3 vertices.
    badSubMesh[0].subMeshIndex = -1;
    CombineMeshes(badSubMesh, 1, *target, true, true);
    ASSERT_EQ(log.Messages().size(), 1u);
    EXPECT_EQ(log.Messages()[0].type, LogType_Warning);
    EXPECT_EQ(log.Messages()[0].text, "Submesh index -1 is invalid for mesh Quad.");
    EXPECT_EQ(target->GetVertexCount(), 0u);
}
