/*
 * Checks what a mesh computes from its own arrays: bounding boxes, normals, copies through a
 * matrix and one box per bone. The fixture makes a new mesh for each test, and its helpers set
 * positions and indices through the mesh but write blend shapes straight into its arrays, so the
 * bounds are recalculated by hand after that. Expected values are worked out by hand and compared
 * exactly, or within a tolerance where a square root or a rotation comes in. The last test gives
 * the mesh arrays that contradict each other and expects the bad parts to be left out.
 */
#include "Runtime/Graphics/GraphicsCaps.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Meshes/MeshDerivedData.h"
#include "Tests/Common/GameObjectTestSupport.h"
#include "Tests/Common/TestSupport.h"
#include "Tests/Runtime/Meshes/MeshTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

using namespace Nerra;

namespace
{
    const uint32_t kNormal = 1u << kVertexChannelNormal;
    // An empty box has its minimum at plus infinity and its maximum at minus infinity, so the
    // first point added replaces both.
    const float kInf = std::numeric_limits<float>::infinity();

    // The tolerance is absolute and applies to each component by itself, which suits values near 1
    // such as unit normals.
    void ExpectNear(const Vector3f& actual, const Vector3f& expected, float tolerance = 1e-5f)
    {
        EXPECT_NEAR(actual.x, expected.x, tolerance);
        EXPECT_NEAR(actual.y, expected.y, tolerance);
        EXPECT_NEAR(actual.z, expected.z, tolerance);
    }

    class MeshDerivedDataTest : public ::testing::Test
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
            // The capabilities are one global object; resetting them keeps a change from reaching
            // the next test.
            GetGraphicsCaps() = GraphicsCaps();
        }

        void SetVertices(const std::vector<Vector3f>& positions)
        {
            mesh->SetVertices(positions.data(), positions.size());
        }
        void SetTriangles(const std::vector<uint32_t>& indices, unsigned subMesh = 0, int topology = 0)
        {
            // A failed ASSERT returns from this helper alone, and the calling test carries on.
            ASSERT_TRUE(mesh->SetIndices(indices.data(), indices.size(), subMesh, topology, 4));
        }
        std::vector<Vector3f> Normals() const
        {
            dynamic_array<Vector3f> normals;
            mesh->GetNormals(normals);
            return {normals.begin(), normals.end()};
        }

        // One blend shape moving the given vertices by the deltas.
        void AddBlendShape(const std::vector<std::pair<uint32_t, Vector3f>>& moves)
        {
            BlendShapeData& shapes = mesh->GetShapes();
            MeshBlendShape shape;
            // All shapes share one vertex array and own a range of it, so the start is taken
            // before the new entries are added. With one entry stored, a second shape starts at 1.
            shape.firstVertex = uint32_t(shapes.vertices.size());
            shape.vertexCount = uint32_t(moves.size());
            for (const auto& move : moves)
            {
                BlendShapeVertex vertex;
                vertex.index = move.first;
                vertex.vertex = move.second;
                shapes.vertices.push_back(vertex);
            }
            shapes.shapes.push_back(shape);
        }

        NerraTest::ObjectPtr<Mesh> mesh;
    };
}

TEST_F(MeshDerivedDataTest, TheMeshBoxHoldsEveryPositionAndEveryBlendShapeFullyApplied)
{
    SetVertices({{0, 0, 0}, {2, 4, -2}});
    // The positions span (0, 0, -2) to (2, 4, 0); the centre is the middle and the extent is half
    // the size, (1, 2, 1).
    EXPECT_EQ(mesh->GetLocalAABB().m_Center, Vector3f(1, 2, -1));
    EXPECT_EQ(mesh->GetLocalAABB().m_Extent, Vector3f(1, 2, 1));

    // Weights play no part: the box grows upwards although nothing applies the shape.
    AddBlendShape({{0, Vector3f(0, 10, 0)}});
    mesh->RecalculateBoundsInternal();
    // The shape takes vertex 0 to (0, 10, 0), so y now runs from 0 to 10: centre 5 and extent 5.
    // The other axes stay.
    EXPECT_EQ(mesh->GetLocalAABB().m_Center, Vector3f(1, 5, -1));
    EXPECT_EQ(mesh->GetLocalAABB().m_Extent, Vector3f(1, 5, 1));

    // No vertices: the zero box.
    mesh->Clear(false);
    // A box that is not zero to begin with, so a recalculation that returned early on an empty
    // mesh would be noticed.
    mesh->SetBounds(AABB(Vector3f(3, 3, 3), Vector3f(1, 1, 1)));
    mesh->RecalculateBoundsInternal();
    EXPECT_EQ(mesh->GetLocalAABB().m_Center, Vector3f(0, 0, 0));
    EXPECT_EQ(mesh->GetLocalAABB().m_Extent, Vector3f(0, 0, 0));
}

TEST_F(MeshDerivedDataTest, ASubMeshBoxHoldsOnlyTheVerticesItsIndicesUse)
{
    // Vertex 0 lies far out and no index names it, so it would pull the box to -9 if the whole
    // vertex array were used.
    SetVertices({{-9, -9, -9}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {1, 0, 0}, {3, 2, 0}, {1, 4, 6}});
    mesh->SetSubMeshCount(2);
    SetTriangles({5, 6, 7}, 1);
    // Vertex 5 belongs to submesh 1, yet its box below still starts at x = 1: blend shapes widen
    // the mesh's box, not a submesh's.
    AddBlendShape({{5, Vector3f(-100, 0, 0)}});
    mesh->RecalculateBoundsInternal();
    const SubMesh& used = mesh->GetSubMesh(1);
    // Vertices 5 to 7 span (1, 0, 0) to (3, 4, 6), hence centre (2, 2, 3) and extent (1, 2, 3).
    EXPECT_EQ(used.localAABB.m_Center, Vector3f(2, 2, 3));
    EXPECT_EQ(used.localAABB.m_Extent, Vector3f(1, 2, 3));
    EXPECT_EQ(used.firstVertex, 5u);
    EXPECT_EQ(used.vertexCount, 3u);
    // Submesh 0 has no indices.
    EXPECT_EQ(mesh->GetSubMesh(0).localAABB.m_Extent, Vector3f(0, 0, 0));
    EXPECT_EQ(mesh->GetSubMesh(0).localAABB.m_Center, Vector3f(0, 0, 0));
}

TEST_F(MeshDerivedDataTest, NormalsAreWeightedByTriangleArea)
{
    // Two triangles on the edge (0,0,0)-(1,0,0): one in the xy plane, one of twice its area in the xz plane.
    const float positions[] = {0, 0, 0, 99, 1, 0, 0, 99, 0, 1, 0, 99, 0, 0, -2, 99};
    // The edge cross products are (0, 0, 1) and (0, -2, 0). Their length is twice the triangle's
    // area, so adding them up without normalising first gives the weighting by area.
    const uint32_t triangles[] = {0, 1, 2, 0, 3, 1};
    float normals[4 * 5];
    std::fill(std::begin(normals), std::end(normals), 7.0f);
    // Strides are in bytes: 16 for three coordinates and the filler 99, 20 for three normal
    // components and two floats that must keep their 7. A stride taken as 12 would read 99 as a
    // coordinate.
    CalculateNormals(positions, 16, triangles, 4, 2, normals, 20);
    // Shared vertices: (0, 0, 1) + 2 (0, -1, 0), normalised.
    const float s = 1.0f / std::sqrt(5.0f);
    for (int v : {0, 1})
    {
        SCOPED_TRACE(v);
        ExpectNear(Vector3f(normals[5 * v], normals[5 * v + 1], normals[5 * v + 2]), Vector3f(0, -2 * s, s));
        EXPECT_EQ(normals[5 * v + 3], 7.0f);   // past the stride's three floats nothing is written
    }
    ExpectNear(Vector3f(normals[10], normals[11], normals[12]), Vector3f(0, 0, 1));
    // Vertex 3 belongs to the second triangle alone, so (0, -2, 0) is simply brought to length 1.
    ExpectNear(Vector3f(normals[15], normals[16], normals[17]), Vector3f(0, -1, 0));
}

TEST_F(MeshDerivedDataTest, DegenerateTrianglesAndUnusedVerticesGiveZeroNormals)
{
    const Vector3f positions[] = {{0, 0, 0}, {1, 1, 1}, {2, 2, 2}, {5, 5, 5}, {0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    // A degenerate triangle, a triangle naming a vertex past the count, and a real one; vertex 3 is unused.
    const uint32_t triangles[] = {0, 1, 2, 1, 2, 70, 4, 5, 6};
    // Vertices 1 and 2 also belong to the triangle that names 70. It is dropped as a whole, so
    // they get nothing from it.
    Vector3f normals[7];
    CalculateNormals(positions, sizeof(Vector3f), triangles, 7, 3, normals, sizeof(Vector3f));
    // The exact comparison also rules out NaN, which dividing a zero sum by its length would give.
    for (int v : {0, 1, 2, 3})
        EXPECT_EQ(normals[v], Vector3f(0, 0, 0)) << v;
    // Vertex 4 shares vertex 0's position but is not merged with it.
    for (int v : {4, 5, 6})
        ExpectNear(normals[v], Vector3f(0, 0, 1));
}

TEST_F(MeshDerivedDataTest, RecalculatingNormalsUsesEveryTriangleSubMeshAndLogsEachLineSubMesh)
{
    // Vertex 4 is used by the line and point submeshes alone, so its normal must come out as zero.
    SetVertices({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}, {5, 5, 5}});
    mesh->SetSubMeshCount(4);
    SetTriangles({4, 0}, 0, kMeshTopologyLines);
    // The corners go round the unit square anticlockwise seen from +z, so the triangles the quad
    // is cut into face +z, like the triangle of submesh 3.
    SetTriangles({0, 1, 3, 2}, 1, kMeshTopologyQuads);
    SetTriangles({4}, 2, kMeshTopologyPoints);
    SetTriangles({1, 3, 2}, 3);
    // There are no normals yet, so the recalculation has to add the channel as well as fill it.
    ASSERT_EQ(mesh->GetAvailableChannels() & kNormal, 0u);
    mesh->SetBounds(AABB(Vector3f(7, 7, 7), Vector3f(1, 1, 1)));
    NerraTest::LogCapture log;
    mesh->RecalculateNormals();
    // One message for the lines and one for the points. Neither stops the loop, since the
    // submeshes after them still count.
    EXPECT_EQ(log.Count(LogType_Error), 2u);
    EXPECT_TRUE(log.HasError("Failed getting triangles. Submesh topology is lines or points."));
    const std::vector<Vector3f> normals = Normals();
    ASSERT_EQ(normals.size(), 5u);
    for (int v = 0; v < 4; ++v)
        ExpectNear(normals[size_t(v)], Vector3f(0, 0, 1));
    EXPECT_EQ(normals[4], Vector3f(0, 0, 0));
    EXPECT_TRUE(mesh->AreVerticesDirty());
    EXPECT_EQ(mesh->GetLocalAABB().m_Center, Vector3f(7, 7, 7));   // the bounds are not touched

    // A stream-compressed mesh is left as it is.
    mesh->SetNormals(nullptr, 0);
    // With the normals dropped first, a recalculation that ran in spite of the compression would
    // show as the channel coming back.
    mesh->SetStreamCompression(2);
    mesh->RecalculateNormals();
    EXPECT_EQ(mesh->GetAvailableChannels() & kNormal, 0u);
}

TEST_F(MeshDerivedDataTest, ACopyThroughAMatrixKeepsUnitNormalsAndTheSourceBoxes)
{
    SetVertices({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
    // The first normal is not of length 1, so the length check further down also shows that the
    // copy normalises.
    const std::vector<Vector3f> normals = {{1, 1, 0}, {1, 0, 0}, {0, 0, 1}};
    mesh->SetNormals(normals.data(), 3);
    const std::vector<Vector4f> tangents(3, Vector4f(1, 1, 0, -1));
    mesh->SetTangents(tangents.data(), 3);
    const std::vector<Vector2f> uvs = {{0.25f, 0.5f}, {1, 0}, {0, 1}};
    mesh->SetUv(1, uvs.data(), 3);
    const std::vector<ColorRGBA32> colors(3, ColorRGBA32(1, 2, 3, 4));
    mesh->SetColors32(colors.data(), 3);
    ASSERT_TRUE(mesh->SetIndices(std::vector<uint32_t>{0, 1, 2}.data(), 3, 0, 0, 4));
    mesh->SetBounds(AABB(Vector3f(1, 1, 1), Vector3f(2, 2, 2)));

    struct Case
    {
        const char* name;
        Vector3f scale;
        Vector3f normal0;    // of (1, 1, 0)
        Vector3f position1;  // of (1, 0, 0)
    };
    // Normals go through the inverse transpose: a scale of (2, 1, 1) turns (1, 1, 0) into (0.5, 1,
    // 0), whose length is the root of 1.25. Scaling by the matrix itself would tilt it the wrong
    // way, to (2, 1, 0).
    const float h = 1.0f / std::sqrt(1.25f);
    const Case cases[] = {
        {"stretched", Vector3f(2, 1, 1), Vector3f(0.5f * h, h, 0), Vector3f(2, 0, 0)},
        {"zero", Vector3f(0, 0, 0), Vector3f(0, 0, 0), Vector3f(0, 0, 0)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Matrix4x4f matrix;
        matrix.SetScale(c.scale);
        NerraTest::ObjectPtr<Mesh> copy = NerraTest::MakeMesh();
        copy->CopyTransformed(*mesh, matrix);
        ASSERT_EQ(copy->GetVertexCount(), 3u);
        EXPECT_EQ(copy->GetAvailableChannels(), mesh->GetAvailableChannels());
        dynamic_array<Vector3f> positions, copiedNormals;
        copy->GetVertices(positions);
        copy->GetNormals(copiedNormals);
        ExpectNear(positions[1], c.position1);
        ExpectNear(copiedNormals[0], c.normal0);
        if (c.scale.x != 0)
        {
            for (const Vector3f& n : copiedNormals)
                EXPECT_NEAR(Magnitude(n), 1.0f, 1e-5f);
        }
        else
        {
            // A zero scale has no inverse. The normals must be exactly zero then, not NaN or
            // infinite.
            for (const Vector3f& n : copiedNormals)
                EXPECT_EQ(n, Vector3f(0, 0, 0));
        }
        dynamic_array<Vector4f> copiedTangents;
        copy->GetTangents(copiedTangents);
        // The fourth component is a sign, not a direction, so it comes through unchanged even when
        // the scale is zero.
        EXPECT_EQ(copiedTangents[2].w, -1.0f);
        // The tangent's direction is expected to change as a normal does: (1, 1, 0) gives the same
        // result as normal 0.
        ExpectNear(Vector3f(copiedTangents[2].x, copiedTangents[2].y, copiedTangents[2].z), c.normal0);
        dynamic_array<Vector2f> copiedUVs;
        copy->GetUv(1, copiedUVs);
        EXPECT_EQ(copiedUVs[0].x, 0.25f);
        dynamic_array<ColorRGBA32> copiedColors;
        copy->GetColors32(copiedColors);
        EXPECT_EQ(copiedColors[1], ColorRGBA32(1, 2, 3, 4));
        // Boxes and indices as the source has them, not transformed.
        EXPECT_EQ(copy->GetLocalAABB().m_Center, Vector3f(1, 1, 1));
        EXPECT_EQ(copy->GetSubMesh(0).localAABB.m_Center, mesh->GetSubMesh(0).localAABB.m_Center);
        EXPECT_EQ(copy->GetTotalIndexCount(), 3u);
        // The copy's data is new to the graphics device, so both parts are marked for upload.
        EXPECT_TRUE(copy->AreVerticesDirty());
        EXPECT_TRUE(copy->AreIndicesDirty());
    }
}

TEST_F(MeshDerivedDataTest, BoneBoxesHoldTheWeightedVerticesInBindPoseSpace)
{
    SetVertices({{1, 0, 0}, {0, 2, 0}, {0, 0, 3}, {4, 4, 4}});
    Matrix4x4f poses[3];
    poses[0].SetIdentity();
    poses[1].SetTranslate(Vector3f(10, 0, 0));
    poses[2].SetIdentity();
    mesh->SetBindPoses(poses, 3);
    // Four weights, then four bone numbers. The unused slots have weight 0 and so add nothing to
    // the bone they name.
    const BoneInfluence skin[4] = {
        {{1, 0, 0, 0}, {0, 0, 0, 0}},
        {{0.5f, 0.5f, 0, 0}, {0, 1, 0, 0}},
        {{0, 1, 0, 0}, {2, 1, 0, 0}},     // weight 0 on bone 2
        {{0.5f, 0.5f, 0, 0}, {-1, 7, 0, 0}},   // bones the bind poses do not have: skipped
    };
    ASSERT_TRUE(mesh->SetBoneWeights(skin, 4));
    const dynamic_array<MinMaxAABB>& boxes = mesh->GetCachedBonesBounds();
    ASSERT_EQ(boxes.size(), 3u);
    EXPECT_EQ(boxes[0].min, Vector3f(0, 0, 0));
    // Bone 0 gets (1, 0, 0) and (0, 2, 0). The second has a weight of just 0.5 but counts in full:
    // a weight decides whether a vertex is in the box, not how far it reaches.
    EXPECT_EQ(boxes[0].max, Vector3f(1, 2, 0));
    EXPECT_EQ(boxes[1].min, Vector3f(10, 0, 0));
    // The pose moves points by 10 in x, so bone 1 gets (10, 2, 0) and (10, 0, 3).
    EXPECT_EQ(boxes[1].max, Vector3f(10, 2, 3));
    // An unused bone keeps the empty box.
    EXPECT_EQ(boxes[2].min, Vector3f(kInf, kInf, kInf));
    EXPECT_EQ(boxes[2].max, Vector3f(-kInf, -kInf, -kInf));

    // New bind poses of the same count leave the cache as it is; another count rebuilds it.
    poses[0].SetTranslate(Vector3f(0, 100, 0));
    mesh->SetBindPoses(poses, 3);
    // Still the old box, although the pose now moves y by 100: the cache is checked by its count,
    // not by its contents.
    EXPECT_EQ(mesh->GetCachedBonesBounds()[0].max, Vector3f(1, 2, 0));
    mesh->SetBindPoses(poses, 2);
    ASSERT_EQ(mesh->GetCachedBonesBounds().size(), 2u);
    // The rebuilt box uses the new pose: (1, 100, 0) and (0, 102, 0).
    EXPECT_EQ(mesh->GetCachedBonesBounds()[0].max, Vector3f(1, 102, 0));
    // Moving the positions empties it.
    const Vector3f moved[4] = {{2, 0, 0}, {0, 2, 0}, {0, 0, 3}, {4, 4, 4}};
    mesh->SetVertices(moved, 4);
    EXPECT_EQ(mesh->GetCachedBonesBounds()[0].max, Vector3f(2, 102, 0));
}

TEST_F(MeshDerivedDataTest, WithBlendShapesEachVertexAddsItsSmallestAndLargestPointNotTheCorners)
{
    // A rotation of 45 degrees about z: the corner (1, 0, 0) of the vertex's range (0, 0, 0) to (1, 1, 0)
    // would widen x, its two points do not.
    for (int vertexCount : {1, 200})   // on the stack, then on the heap
    {
        SCOPED_TRACE(vertexCount);
        mesh = NerraTest::MakeMesh();
        std::vector<Vector3f> positions(size_t(vertexCount), Vector3f(0, 0, 0));
        mesh->SetVertices(positions.data(), positions.size());
        Matrix4x4f pose;
        // The pose takes (1, 1, 0) to (0, 1.414, 0), but the corner (1, 0, 0) to (0.707, 0.707,
        // 0), so a box made from corners would show an x of 0.707.
        pose.SetTR(Vector3f(0, 0, 0), AxisAngleToQuaternion(Vector3f(0, 0, 1), float(M_PI / 4)));
        mesh->SetBindPoses(&pose, 1);
        std::vector<BoneInfluence> skin(size_t(vertexCount), BoneInfluence{{1, 0, 0, 0}, {0, 0, 0, 0}});
        ASSERT_TRUE(mesh->SetBoneWeights(skin.data(), skin.size()));
        // The last vertex is the one that moves, so the result is right only if the walk reaches
        // the end of the array.
        AddBlendShape({{uint32_t(vertexCount - 1), Vector3f(1, 1, 0)}});
        // The shapes are not added together: the largest point stays (1, 1, 0). A sum of (1.5,
        // 1.5, 0) would put the top at about 2.12.
        AddBlendShape({{uint32_t(vertexCount - 1), Vector3f(0.5f, 0.5f, 0)}});
        const MinMaxAABB box = mesh->GetCachedBonesBounds()[0];
        ExpectNear(box.min, Vector3f(0, 0, 0));
        ExpectNear(box.max, Vector3f(0, std::sqrt(2.0f), 0));
    }
}

TEST_F(MeshDerivedDataTest, ADamagedMeshIsReadWithoutGoingPastItsArrays)
{
    // As a damaged file could leave it: indices past the vertices, submeshes past the index buffer, an
    // unknown topology, shapes past their arrays.
    SetVertices({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
    const uint16_t indices[6] = {0, 1, 2, 0, 2, 40};
    NerraTest::SetMeshIndices(*mesh, indices, 6);
    NerraTest::AddMeshSubMesh(*mesh, 0, 6, kMeshTopologyTriangles, 0, 3);
    // Claims 100 indices from index 2 on, where the buffer has four left.
    NerraTest::AddMeshSubMesh(*mesh, 2, 100, kMeshTopologyTriangleStrip, 0, 3);
    NerraTest::AddMeshSubMesh(*mesh, 50, 3, kMeshTopologyTriangles, 0, 3);
    NerraTest::AddMeshSubMesh(*mesh, 0, 3, 7, 0, 3);
    // Vertex 99 does not exist, so its move is skipped. The move of vertex 1 must still be counted
    // after it.
    AddBlendShape({{99, Vector3f(0, 50, 0)}, {1, Vector3f(0, 0, 4)}});
    // The shape now claims ten entries where two are stored.
    mesh->GetShapes().shapes[0].vertexCount = 10;

    NerraTest::LogCapture log;
    mesh->RecalculateBounds();
    // The three positions span 1 in x and y, and the valid move takes vertex 1 to z = 4: half of
    // that is 2. Nothing of the 50 in y shows.
    EXPECT_EQ(mesh->GetLocalAABB().m_Extent, Vector3f(0.5f, 0.5f, 2));
    EXPECT_EQ(mesh->GetSubMesh(0).localAABB.m_Extent, Vector3f(0.5f, 0.5f, 0));
    EXPECT_EQ(mesh->GetSubMesh(2).localAABB.m_Extent, Vector3f(0, 0, 0));

    dynamic_array<uint32_t> triangles;
    EXPECT_TRUE(mesh->GetTriangles(triangles, 0));
    // Index 40 is still in the list. Reading triangles checks the index buffer's end, not the
    // vertex numbers; the normals and boxes do that themselves.
    EXPECT_EQ(triangles.size(), 6u);
    // The strip is cut at the end of the buffer: (2, 0, 2, 40) holds one triangle that is not degenerate.
    EXPECT_TRUE(mesh->GetTriangles(triangles, 1));
    // The strip's first triangle (2, 0, 2) names a vertex twice and is dropped; (0, 2, 40)
    // remains.
    EXPECT_EQ(triangles.size(), 3u);
    EXPECT_TRUE(mesh->GetTriangles(triangles, 2));
    EXPECT_TRUE(triangles.empty());
    // A topology the mesh does not know is refused with the same message as lines and points.
    EXPECT_FALSE(mesh->GetTriangles(triangles, 3));
    EXPECT_TRUE(log.HasError("Failed getting triangles. Submesh topology is lines or points."));

    // The triangles naming vertex 40 are left out of the normals.
    mesh->RecalculateNormals();
    const std::vector<Vector3f> normals = Normals();
    ASSERT_EQ(normals.size(), 3u);
    for (const Vector3f& n : normals)
        ExpectNear(n, Vector3f(0, 0, 1));

    // Replacing the submesh past the buffer puts it at the end.
    const uint32_t replacement[3] = {2, 1, 0};
    ASSERT_TRUE(mesh->SetIndices(replacement, 3, 2, kMeshTopologyTriangles, 4));
    // Six 16-bit indices take 12 bytes, so the new range starts right behind them and the total
    // becomes 6 + 3 = 9.
    EXPECT_EQ(mesh->GetSubMesh(2).firstByte, 12u);
    EXPECT_EQ(mesh->GetTotalIndexCount(), 9u);
    dynamic_array<uint32_t> read;
    ASSERT_TRUE(mesh->GetIndices(read, 2));
    EXPECT_EQ(read.size(), 3u);
    EXPECT_EQ(read[0], 2u);
}
