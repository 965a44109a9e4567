// The batched mesh of a canvas: the order of its items (overlap depth, then material and texture), the
// batches they merge into, the vertices moved into canvas space with their tinted colours, the optional
// normals, tangents and position UVs, the quads' indices per sub-mesh, placeholders and texture blocks.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Meshes/VertexData.h"
#include "Runtime/Shaders/Properties/FastPropertyName.h"
#include "Runtime/Shaders/Properties/MaterialPropertyBlock.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/UI/BatchedMesh.h"
#include "Tests/Common/ObjectModelTestSupport.h"

namespace
{
    using UI::BatchedMesh;
    using UI::CanvasItem;
    using UI::UIVertex;

    // An item's quad over the rectangle, its four vertices tagged by the item's number in the red channel.
    struct QuadItem
    {
        float x, y, w, h;
        // Ids are plain sort keys here: 1, 2 and 3 stand for no object the tests make. A texture
        // of 0 means none.
        int material;
        int texture;
    };

    // Turns plain rectangles into canvas items, builds them and reads the baked mesh back. The
    // items point into the fixture's vertices, so they are good until the next Items call replaces
    // that storage.
    class BatchedMeshTest : public ::testing::Test
    {
    protected:
        void SetUp() override { NerraTest::EnsureObjectModel(); }

        // Items over the quads; item i's vertices carry red = i + 1.
        std::vector<CanvasItem> Items(const std::vector<QuadItem>& quads)
        {
            vertices.assign(quads.size(), {});
            std::vector<CanvasItem> items(quads.size());
            for (size_t i = 0; i < quads.size(); ++i)
            {
                const QuadItem& q = quads[i];
                // Red is one byte, so a call can tag 255 items at most; the largest test uses 130.
                // Order gets the tag back unchanged as long as the build uses alpha 1 and leaves
                // the item colour at its default.
                const ColorRGBA32 tag(uint8_t(i + 1), 255, 255, 255);
                // The corners go round the quad from (x, y), so the index pattern 0 1 2, 2 3 0
                // cuts it along the diagonal between the first and third corner.
                vertices[i] = {
                    UIVertex{ Vector3f(q.x, q.y, 0), tag, Vector2f(0, 0) },
                    UIVertex{ Vector3f(q.x, q.y + q.h, 0), tag, Vector2f(0, 1) },
                    UIVertex{ Vector3f(q.x + q.w, q.y + q.h, 0), tag, Vector2f(1, 1) },
                    UIVertex{ Vector3f(q.x + q.w, q.y, 0), tag, Vector2f(1, 0) },
                };
                CanvasItem& item = items[i];
                item.material = q.material;
                item.texture = q.texture;
                item.vertices = vertices[i].data();
                item.vertexCount = 4;
                item.boundsMin = Vector3f(q.x, q.y, 0);
                item.boundsMax = Vector3f(q.x + q.w, q.y + q.h, 0);
                // Overlap is judged on this rectangle, not on the vertices. It is worked out from
                // the matrix as it is now, so a test that sets another matrix has to compute it
                // again.
                item.screenRect = UI::CanvasItemScreenRect(item.boundsMin, item.boundsMax, item.matrix);
            }
            return items;
        }

        // The item numbers in mesh order, read back from the red channel of each quad's first vertex.
        static std::vector<int> Order(const Mesh& mesh)
        {
            std::vector<int> order;
            // The baked vertices at the start of the mesh data have the layout of UIVertex, so
            // they can be read as an array of it.
            const UIVertex* baked = reinterpret_cast<const UIVertex*>(mesh.GetVertexData().GetDataPtr());
            for (uint32_t v = 0; v < mesh.GetVertexCount(); v += 4)
                order.push_back(int(baked[v].color.r) - 1);
            return order;
        }

        static std::vector<int> Materials(const BatchedMesh& batched)
        {
            std::vector<int> materials;
            for (int b = 0; b < batched.GetBatchCount(); ++b)
                materials.push_back(batched.GetBatchMaterial(b));
            return materials;
        }

        std::vector<std::vector<UIVertex>> vertices;
        BatchedMesh batched;
    };

    struct OrderCase
    {
        const char* name;
        std::vector<QuadItem> quads;
        std::vector<int> order;
        std::vector<int> batchMaterials;
    };
}

TEST_F(BatchedMeshTest, ItemsAreOrderedByOverlapThenMaterialAndMergedIntoBatches)
{
    // The last case traced: items 1 and 2 both overlap item 0 and get depth 1, while item 3 stands
    // apart and shares depth 0 with item 0. Within depth 0 material 2 sorts before 3, giving items
    // 3, 0; within depth 1 material 1 sorts before 3, giving 2, 1. No neighbours share a material,
    // so there are four batches. Items equal in depth, material and texture keep their given
    // order, as items 0 and 2 do in the first case.
    const std::vector<OrderCase> cases = {
        { "apart, same material around another: one batch",
            { { 0, 0, 10, 10, 1, 0 }, { 20, 0, 10, 10, 2, 0 }, { 40, 0, 10, 10, 1, 0 } }, { 0, 2, 1 }, { 1, 2 } },
        { "an overlap comes after what it overlaps, even with an earlier batch's material",
            { { 0, 0, 10, 10, 1, 0 }, { 20, 0, 10, 10, 2, 0 }, { 25, 5, 10, 10, 1, 0 } }, { 0, 1, 2 }, { 1, 2, 1 } },
        { "touching edges overlap",
            { { 0, 0, 10, 10, 2, 0 }, { 10, 0, 10, 10, 1, 0 } }, { 0, 1 }, { 2, 1 } },
        { "just apart does not",
            { { 0, 0, 10, 10, 2, 0 }, { 10.5f, 0, 10, 10, 1, 0 } }, { 1, 0 }, { 1, 2 } },
        { "a corner above does not overlap",
            { { 0, 0, 10, 10, 2, 0 }, { 0, 11, 10, 10, 1, 0 } }, { 1, 0 }, { 1, 2 } },
        { "one material, two textures: two batches, grouped by texture",
            { { 0, 0, 5, 5, 1, 8 }, { 10, 0, 5, 5, 1, 7 }, { 20, 0, 5, 5, 1, 8 } }, { 1, 0, 2 }, { 1, 1 } },
        { "depth is one more than the deepest overlapped",
            { { 0, 0, 10, 10, 3, 0 }, { 5, 0, 10, 10, 3, 0 }, { 0, 0, 1, 1, 1, 0 }, { 30, 0, 5, 5, 2, 0 } },
            { 3, 0, 2, 1 }, { 2, 3, 1, 3 } },
    };
    for (const OrderCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::vector<CanvasItem> items = Items(c.quads);
        batched.Build(items.data(), int(items.size()), 1.0f, false, false);
        ASSERT_NE(batched.GetMesh(), nullptr);
        EXPECT_EQ(Order(*batched.GetMesh()), c.order);
        EXPECT_EQ(Materials(batched), c.batchMaterials);
        EXPECT_EQ(int(batched.GetMesh()->GetSubMeshCount()), batched.GetBatchCount());
    }
}

// A factor f counts as f + 1 before the shift by 8, so 255 multiplies by 256 / 256 and keeps a
// value exact, while 0 gives 255 x 1 >> 8 = 0. The shift drops the fraction: 255 x 129 = 32895
// becomes 128, not 128.5. The build's alpha scales the item's alpha and leaves red, green and blue
// alone.
TEST_F(BatchedMeshTest, ColoursAreTheIntegerProductsOfVertexItemColourAndAlpha)
{
    struct ColourCase
    {
        ColorRGBA32 vertex;
        ColorRGBA32 item;
        float alpha;
        ColorRGBA32 expected;
    };
    const ColourCase cases[] = {
        // Alpha 1 and a white item keep the vertex colours.
        { ColorRGBA32(10, 200, 255, 77), ColorRGBA32(255, 255, 255, 255), 1.0f, ColorRGBA32(10, 200, 255, 77) },
        // Alpha 0 makes every alpha 0.
        { ColorRGBA32(10, 200, 255, 255), ColorRGBA32(255, 255, 255, 255), 0.0f, ColorRGBA32(10, 200, 255, 0) },
        // a = 128, A = 129; item alpha (200 x 129) >> 8 = 100; r (255 x 129) >> 8, g (200 x 65) >> 8,
        // b (100 x 256) >> 8, alpha (255 x 101) >> 8.
        { ColorRGBA32(255, 200, 100, 255), ColorRGBA32(128, 64, 255, 200), 0.5f, ColorRGBA32(128, 50, 100, 100) },
        // A black item and a transparent item.
        { ColorRGBA32(255, 255, 255, 255), ColorRGBA32(0, 0, 0, 0), 1.0f, ColorRGBA32(0, 0, 0, 0) },
    };
    for (const ColourCase& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "alpha " << c.alpha << " item " << int(c.item.r) << "," << int(c.item.g)
                                        << "," << int(c.item.b) << "," << int(c.item.a));
        std::vector<CanvasItem> items = Items({ { 0, 0, 4, 4, 1, 0 } });
        // The item points at this storage, so colours written after Items still reach the build.
        for (UIVertex& v : vertices[0])
            v.color = c.vertex;
        items[0].color = c.item;
        batched.Build(items.data(), 1, c.alpha, false, false);
        const UIVertex* baked = reinterpret_cast<const UIVertex*>(batched.GetMesh()->GetVertexData().GetDataPtr());
        for (int v = 0; v < 4; ++v)
        {
            EXPECT_EQ(int(baked[v].color.r), int(c.expected.r));
            EXPECT_EQ(int(baked[v].color.g), int(c.expected.g));
            EXPECT_EQ(int(baked[v].color.b), int(c.expected.b));
            EXPECT_EQ(int(baked[v].color.a), int(c.expected.a));
        }
        EXPECT_EQ(batched.GetAlpha(), c.alpha);
    }
}

TEST_F(BatchedMeshTest, VerticesGoToCanvasSpaceWithNormalsTangentsAndPositionUVs)
{
    // Both items share a material and texture and their screen rectangles stay apart, -7 to 1
    // against 50 to 52 in x, so they keep their order and vertex v of item k is baked at k * 4 +
    // v. The second item keeps its default matrix as a control.
    std::vector<CanvasItem> items = Items({ { 1, 2, 3, 4, 1, 0 }, { 50, 60, 2, 2, 1, 0 } });
    // The first item: turned 90 degrees about z, scaled by 2 and moved by (5, 7, 1).
    Matrix4x4f m = Matrix4x4f::Identity();
    // Get takes row and column, and column 3 is the translation: x' = 5 - 2y, y' = 7 + 2x, z' = 1
    // + 2z. The corner (1, 2, 0) lands at (1, 9, 1).
    m.Get(0, 0) = 0.0f;
    m.Get(0, 1) = -2.0f;
    m.Get(1, 0) = 2.0f;
    m.Get(1, 1) = 0.0f;
    m.Get(2, 2) = 2.0f;
    m.Get(0, 3) = 5.0f;
    m.Get(1, 3) = 7.0f;
    m.Get(2, 3) = 1.0f;
    items[0].matrix = m;
    items[0].screenRect = UI::CanvasItemScreenRect(items[0].boundsMin, items[0].boundsMax, m);
    batched.Build(items.data(), 2, 1.0f, true, true);
    const Mesh& mesh = *batched.GetMesh();
    EXPECT_EQ(mesh.GetName(), std::string("BatchedMesh"));
    EXPECT_EQ(mesh.GetHideFlags(), 13u);
    ASSERT_EQ(mesh.GetVertexCount(), 8u);
    EXPECT_EQ(mesh.GetAvailableChannels(), 13u | 0x22u | 0x10u);
    const Nerra::VertexData& data = mesh.GetVertexData();
    EXPECT_EQ(data.GetStream(0).channelMask, 13u);
    EXPECT_EQ(data.GetStream(1).channelMask, 0x22u);
    EXPECT_EQ(data.GetStream(2).channelMask, 0x10u);

    const UIVertex* baked = reinterpret_cast<const UIVertex*>(data.GetDataPtr());
    for (int k = 0; k < 2; ++k)
        for (int v = 0; v < 4; ++v)
        {
            const UIVertex& source = vertices[size_t(k)][size_t(v)];
            const UIVertex& out = baked[k * 4 + v];
            const Vector3f p = source.position;
            const Vector3f want = k == 0 ? Vector3f(5.0f - 2.0f * p.y, 7.0f + 2.0f * p.x, 1.0f + 2.0f * p.z) : p;
            EXPECT_FLOAT_EQ(out.position.x, want.x);
            EXPECT_FLOAT_EQ(out.position.y, want.y);
            EXPECT_FLOAT_EQ(out.position.z, want.z);
            EXPECT_EQ(out.uv, source.uv);
            // The stride is that of the channel's own stream, so this finds vertex k * 4 + v
            // whatever is stored beside the channel.
            const Vector2f* uv1 = reinterpret_cast<const Vector2f*>(
                data.GetChannelBegin(Nerra::kVertexChannelTexCoord1) + (k * 4 + v) * data.GetChannelStride(Nerra::kVertexChannelTexCoord1));
            EXPECT_EQ(*uv1, Vector2f(p.x, p.y)) << "the untransformed position";
            const float* normal = reinterpret_cast<const float*>(
                data.GetChannelBegin(Nerra::kVertexChannelNormal) + (k * 4 + v) * data.GetChannelStride(Nerra::kVertexChannelNormal));
            const float* tangent = reinterpret_cast<const float*>(
                data.GetChannelBegin(Nerra::kVertexChannelTangent) + (k * 4 + v) * data.GetChannelStride(Nerra::kVertexChannelTangent));
            // Normals start as (0, 0, -1) and tangents as (1, 0, 0) and go through the matrix
            // without being brought back to length 1: the scale of 2 gives -2 and (0, 2, 0). The
            // tangent's w is not transformed.
            const float wantNormalZ = k == 0 ? -2.0f : -1.0f;
            EXPECT_FLOAT_EQ(normal[0], 0.0f);
            EXPECT_FLOAT_EQ(normal[1], 0.0f);
            EXPECT_FLOAT_EQ(normal[2], wantNormalZ);
            EXPECT_FLOAT_EQ(tangent[0], k == 0 ? 0.0f : 1.0f);
            EXPECT_FLOAT_EQ(tangent[1], k == 0 ? 2.0f : 0.0f);
            EXPECT_FLOAT_EQ(tangent[2], 0.0f);
            EXPECT_FLOAT_EQ(tangent[3], -1.0f);
        }
    // The bounds hold both items in canvas space.
    const AABB& bounds = mesh.GetLocalAABB();
    // The first item's largest y, 2 + 4 = 6, turns into the smallest x, -7. The second item gives
    // the upper limits, 50 + 2 and 60 + 2.
    EXPECT_FLOAT_EQ(bounds.m_Center.x - bounds.m_Extent.x, 5.0f - 2.0f * 6.0f);
    EXPECT_FLOAT_EQ(bounds.m_Center.x + bounds.m_Extent.x, 52.0f);
    EXPECT_FLOAT_EQ(bounds.m_Center.y + bounds.m_Extent.y, 62.0f);
}

TEST_F(BatchedMeshTest, QuadIndicesFillEachBatchsRangeAndPlaceholdersGetNone)
{
    std::vector<CanvasItem> items = Items({ { 0, 0, 4, 4, 1, 0 }, { 10, 0, 4, 4, 1, 0 }, { 0, 0, 0, 0, 0, 0 },
        { 20, 0, 4, 4, 2, 0 } });
    items[2].placeholder = true;
    items[2].vertices = nullptr;
    items[2].vertexCount = 0;
    // Keep the placeholder after the first two: it overlaps the first.
    items[2].screenRect = Rectf(0, 0, 1, 1);
    // Widened to reach the placeholder, which raises this item to depth 2, after the pair at 0 and
    // the placeholder at 1. With its own rectangle it would have depth 0 and sort before the
    // placeholder.
    items[3].screenRect = Rectf(0, 0, 30, 4);
    batched.Build(items.data(), 4, 1.0f, false, false);
    ASSERT_EQ(batched.GetBatchCount(), 3);
    EXPECT_FALSE(batched.IsPlaceholder(0));
    EXPECT_TRUE(batched.IsPlaceholder(1));
    EXPECT_FALSE(batched.IsPlaceholder(2));
    EXPECT_EQ(Materials(batched), (std::vector<int>{ 1, 0, 2 }));
    const Mesh& mesh = *batched.GetMesh();
    // A placeholder still takes a sub-mesh, so batch and sub-mesh numbers stay in step.
    ASSERT_EQ(mesh.GetSubMeshCount(), 3u);
    EXPECT_EQ(mesh.GetSubMesh(0).indexCount, 12u);
    EXPECT_EQ(mesh.GetSubMesh(1).indexCount, 0u) << "a placeholder draws nothing";
    EXPECT_EQ(mesh.GetSubMesh(2).indexCount, 6u);
    EXPECT_EQ(mesh.GetSubMesh(2).firstVertex, 8u);
    EXPECT_EQ(mesh.GetSubMesh(2).vertexCount, 4u);
    // The box follows the quad from (20, 0) to (24, 4), not the widened screen rectangle.
    EXPECT_EQ(mesh.GetSubMesh(2).localAABB.m_Center, Vector3f(22, 2, 0));
    EXPECT_EQ(mesh.GetSubMesh(2).localAABB.m_Extent, Vector3f(2, 2, 0));
    EXPECT_EQ(mesh.GetSubMesh(0).localAABB.m_Center, Vector3f(7, 2, 0));
    EXPECT_EQ(mesh.GetSubMesh(1).localAABB.m_Extent, Vector3f(0, 0, 0));
    // Indices count from the start of the whole mesh, not from the sub-mesh's first vertex, so the
    // third quad uses 8 to 11. It follows the second directly because the placeholder added no
    // vertices.
    const std::vector<uint16_t> want = { 0, 1, 2, 2, 3, 0, 4, 5, 6, 6, 7, 4, 8, 9, 10, 10, 11, 8 };
    ASSERT_EQ(mesh.GetTotalIndexCount(), want.size());
    EXPECT_EQ(std::vector<uint16_t>(mesh.GetIndexData(), mesh.GetIndexData() + want.size()), want);
    EXPECT_EQ(mesh.GetSubMeshIndexPointer(2), mesh.GetIndexData() + 12);
}

TEST_F(BatchedMeshTest, NoItemsGiveAnEmptyMeshAndEveryBuildMakesANewMesh)
{
    // A null pointer is fine with a count of 0. The result is a mesh with nothing in it, while
    // Clear below leaves no mesh.
    batched.Build(nullptr, 0, 1.0f, false, false);
    ASSERT_NE(batched.GetMesh(), nullptr);
    EXPECT_EQ(batched.GetMesh()->GetVertexCount(), 0u);
    EXPECT_EQ(batched.GetMesh()->GetSubMeshCount(), 0u);
    EXPECT_EQ(batched.GetBatchCount(), 0);

    // The id is kept because the next build deletes the mesh, and a pointer to it could not be
    // used afterwards.
    const int first = batched.GetMesh()->GetInstanceID();
    const std::vector<CanvasItem> items = Items({ { 0, 0, 4, 4, 1, 0 } });
    batched.Build(items.data(), 1, 1.0f, false, false);
    EXPECT_EQ(Object::FindLoadedObject(first), nullptr) << "the old mesh is deleted";
    const int second = batched.GetMesh()->GetInstanceID();
    EXPECT_NE(second, first);
    batched.Clear();
    EXPECT_EQ(batched.GetMesh(), nullptr);
    EXPECT_EQ(Object::FindLoadedObject(second), nullptr);
    EXPECT_EQ(batched.GetBatchCount(), 0);
}

TEST_F(BatchedMeshTest, OnlyALiveTextureGetsAMainTexBlock)
{
    NerraTest::ObjectPtr<Texture2D> texture = NerraTest::MakeObject<Texture2D>();
    NerraTest::ObjectPtr<Nerra::Material> notATexture = NerraTest::MakeObject<Nerra::Material>();
    const int liveID = texture->GetInstanceID();
    const std::vector<CanvasItem> items = Items({ { 0, 0, 4, 4, 1, liveID }, { 10, 0, 4, 4, 1, 0 },
        { 20, 0, 4, 4, 1, notATexture->GetInstanceID() }, { 30, 0, 4, 4, 1, 987654321 } });
    batched.Build(items.data(), 4, 1.0f, false, false);
    ASSERT_EQ(batched.GetBatchCount(), 4);
    // Batches sort by texture id and the ids of live objects are not fixed, so the test counts the
    // blocks rather than expecting one at a set batch.
    int withBlock = 0;
    static const int kMainTex = InternPropertyName("_MainTex");
    for (int b = 0; b < 4; ++b)
    {
        const MaterialPropertyBlock* block = batched.GetBatchProperties(b);
        if (block == nullptr)
            continue;
        ++withBlock;
        ASSERT_EQ(block->GetProperties().size(), 1u);
        const MaterialPropertyBlock::Property& p = block->GetProperties()[0];
        EXPECT_EQ(p.nameIndex, kMainTex);
        EXPECT_EQ(int(p.texDim), texture->GetDimension());
        uint32_t id = 0;
        // The block's buffer holds the value from GetTextureID, not the instance ID, as raw bytes;
        // copying them out does not depend on the offset's alignment.
        std::memcpy(&id, &block->GetBuffer()[size_t(p.offset)], sizeof(id));
        EXPECT_EQ(id, texture->GetTextureID().m_ID);
    }
    EXPECT_EQ(withBlock, 1);
}

TEST_F(BatchedMeshTest, ManyItemsSortAndBatchAsFewDo)
{
    // Past the stack copies of items and keys: 130 items in a row, every other one of material 2.
    std::vector<QuadItem> quads;
    // Steps of 10 with a width of 5 keep the quads apart, so the depths are equal and material
    // alone decides: the even items come first, then the odd ones, 65 of each in their given
    // order.
    for (int i = 0; i < 130; ++i)
        quads.push_back({ float(i) * 10.0f, 0, 5, 5, 1 + i % 2, 0 });
    const std::vector<CanvasItem> items = Items(quads);
    batched.Build(items.data(), int(items.size()), 1.0f, false, false);
    ASSERT_EQ(batched.GetBatchCount(), 2);
    const std::vector<int> order = Order(*batched.GetMesh());
    ASSERT_EQ(order.size(), 130u);
    for (int k = 0; k < 65; ++k)
    {
        EXPECT_EQ(order[size_t(k)], 2 * k);
        EXPECT_EQ(order[size_t(65 + k)], 2 * k + 1);
    }
}
