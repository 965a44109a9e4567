// Patch geometry: the triangulation of every edge mask against the cells it must cover, its one strip and the
// cache, the patch vertices, their normals across neighbour terrains, and the uploads into a vertex buffer.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

#include "Runtime/Allocator/Memory.h"
#include "Runtime/GfxDevice/VBO.h"
#include "Runtime/Meshes/TriangleStrips.h"
#include "Runtime/Terrain/Heightmap.h"
#include "Runtime/Terrain/PatchIndexStrips.h"
#include "Runtime/Terrain/PatchQuadtree.h"
#include "Runtime/Terrain/TerrainData.h"
#include "Tests/Common/GameObjectTestSupport.h"
#include "Tests/Common/ObjectModelTestSupport.h"

namespace
{
    using Triangle = std::array<uint32_t, 3>;

    // Vertices are numbered 17 * x + z over the patch's 17 x 17 grid: 35 is x = 2, z = 1.
    int VX(uint32_t v) { return int(v) / 17; }
    int VZ(uint32_t v) { return int(v) % 17; }

    // The rotation that starts at the smallest index: same triangle, same winding.
    Triangle Canonical(uint32_t a, uint32_t b, uint32_t c)
    {
        // Relies on three distinct indices; a triangle repeating its smallest index could come out
        // in more than one form.
        if (b < a && b < c)
            return { b, c, a };
        if (c < a && c < b)
            return { c, a, b };
        return { a, b, c };
    }

    // Sorting makes two lists comparable whatever order their triangles were made in. Duplicates
    // are kept, so a doubled triangle still shows as a difference.
    std::vector<Triangle> Sorted(const uint32_t* indices, size_t count)
    {
        std::vector<Triangle> list;
        for (size_t i = 0; i + 2 < count; i += 3)
            list.push_back(Canonical(indices[i], indices[i + 1], indices[i + 2]));
        std::sort(list.begin(), list.end());
        return list;
    }

    std::vector<uint32_t> Build(int mask)
    {
        int count = 0;
        uint32_t* list = BuildPatchTriangles(mask, count);
        std::vector<uint32_t> out(list, list + count);
        // The caller owns the returned list and frees it under the terrain memory label; the copy
        // lets tests forget about that.
        FreeMemory(list, kMemTerrain);
        return out;
    }

    float Cross(uint32_t a, uint32_t b, uint32_t c, float px, float pz)
    {
        (void)c;
        // The 2D cross product of edge a-b with the vector from a to the point, negative on the
        // inner side of a clockwise triangle. For the edge (0,0)-(0,1) it is -px, negative to the
        // right of the edge.
        return float(VX(b) - VX(a)) * (pz - float(VZ(a))) - float(VZ(b) - VZ(a)) * (px - float(VX(a)));
    }

    // How many triangles contain the point; all triangles are expected clockwise in (x, z) like (0,0)-(0,1)-(1,1).
    int Coverage(const std::vector<uint32_t>& list, float px, float pz)
    {
        int covered = 0;
        for (size_t i = 0; i < list.size(); i += 3)
        {
            const uint32_t a = list[i], b = list[i + 1], c = list[i + 2];
            // The comparisons are strict, so a point on a shared edge counts for neither triangle.
            // The three products add up to twice the signed area, so a counter-clockwise triangle
            // can never pass.
            if (Cross(a, b, c, px, pz) < 0 && Cross(b, c, a, px, pz) < 0 && Cross(c, a, b, px, pz) < 0)
                ++covered;
        }
        return covered;
    }

    class PatchStripTest : public ::testing::Test
    {
    protected:
        // Strips come from a cache that must exist before GetPatchStrip can return one, so each
        // test gets a fresh one.
        void SetUp() override { CreatePatchIndexCache(); }
        void TearDown() override { DestroyPatchIndexCache(); }
    };
}

TEST_F(PatchStripTest, EveryMaskCoversEachCellOnceWithOneWindingAndStripsToTheSameTriangles)
{
    for (int mask = 0; mask < 16; ++mask)
    {
        const std::vector<uint32_t> list = Build(mask);
        int stitchedSides = 0;
        // A set bit leaves its side at full resolution; a clear bit stitches it to a neighbour one
        // level coarser.
        for (int side = 0; side < 4; ++side)
            stitchedSides += (mask & (1 << side)) == 0;
        // 16 x 16 cells of two triangles make 512. A stitched side leaves out its 8 odd border
        // vertices and loses one triangle for each, so mask 0 has 512 - 32 = 480.
        EXPECT_EQ(list.size(), size_t(3 * (512 - 8 * stitchedSides))) << "mask " << mask;
        for (size_t i = 0; i < list.size(); i += 3)
        {
            // Twice the signed area: (0,0)-(0,1)-(1,1) gives 0 * 1 - 1 * 1 = -1. A degenerate
            // triangle gives 0 and fails as well.
            const float area = float(VX(list[i + 1]) - VX(list[i])) * float(VZ(list[i + 2]) - VZ(list[i])) -
                               float(VZ(list[i + 1]) - VZ(list[i])) * float(VX(list[i + 2]) - VX(list[i]));
            ASSERT_LT(area, 0) << "mask " << mask << " triangle " << i / 3;
        }
        // Four points in every cell, off every edge and diagonal.
        for (int x = 0; x < 16; ++x)
            for (int z = 0; z < 16; ++z)
                for (const auto& [dx, dz] : { std::pair{ 0.13f, 0.71f }, std::pair{ 0.62f, 0.29f },
                         std::pair{ 0.31f, 0.17f }, std::pair{ 0.83f, 0.91f } })
                    ASSERT_EQ(Coverage(list, float(x) + dx, float(z) + dz), 1)
                        << "mask " << mask << " cell " << x << ", " << z;

        int count = 0;
        const uint16_t* strip = GetPatchStrip(mask, count);
        ASSERT_NE(strip, nullptr) << "mask " << mask;
        // StripToTriangles writes through a bare pointer, so the buffer is sized from the strip's
        // own triangle count first.
        std::vector<uint32_t> fromStrip(3 * CountTrianglesInStrip(strip, size_t(count)));
        StripToTriangles(strip, size_t(count), fromStrip.data());
        // The strip may visit triangles in another order and start them at another corner, but the
        // canonical rotation keeps winding, so a flipped triangle fails.
        EXPECT_EQ(Sorted(fromStrip.data(), fromStrip.size()), Sorted(list.data(), list.size())) << "mask " << mask;
    }
}

TEST_F(PatchStripTest, TheListKeepsTheGenerationOrderOfFansCornersAndInterior)
{
    // Full resolution: the interior only, z outer and x fastest.
    const std::vector<uint32_t> full = Build(15);
    // These are (0,0)-(0,1)-(1,1) and (0,0)-(1,1)-(1,0), the two halves of the first cell, then
    // the first half of the cell one step along x.
    EXPECT_EQ(std::vector<uint32_t>(full.begin(), full.begin() + 9),
        (std::vector<uint32_t>{ 0, 1, 18, 0, 18, 17, 17, 18, 35 }));

    // Side 2 stitched only: its six fans, then corners 0 and 1 in their first-full second-stitched form.
    const std::vector<uint32_t> side2 = Build(15 & ~4);
    auto v = [](int x, int z) { return uint32_t(17 * x + z); };
    ASSERT_EQ(side2.size(), 3u * 504u);
    EXPECT_EQ(std::vector<uint32_t>(side2.begin(), side2.begin() + 3), (std::vector<uint32_t>{ v(2, 16), v(3, 15), v(2, 15) }));
    // Six fans of three triangles take 6 * 3 * 3 = 54 indices. Each of the two corners adds three
    // triangles, 18 indices together. The border vertices (1, 16) and (15, 16) do not appear: the
    // triangle (2,16)-(1,15)-(0,16) spans two border cells at once.
    const std::vector<uint32_t> corners(side2.begin() + 54, side2.begin() + 72);
    EXPECT_EQ(corners, (std::vector<uint32_t>{ v(0, 16), v(1, 15), v(0, 15), v(1, 15), v(2, 16), v(2, 15), v(2, 16),
                           v(1, 15), v(0, 16), v(15, 15), v(16, 16), v(16, 15), v(14, 16), v(15, 15), v(14, 15),
                           v(15, 15), v(14, 16), v(16, 16) }));
    // Then the interior, which starts at (0, 0): no piece for corners 2 and 3.
    EXPECT_EQ(side2[72], v(0, 0));

    // Mask 0: the stitched fans of side 0 first, and four four-triangle corner pieces.
    const std::vector<uint32_t> none = Build(0);
    EXPECT_EQ(std::vector<uint32_t>(none.begin(), none.begin() + 3), (std::vector<uint32_t>{ v(1, 2), v(0, 2), v(1, 3) }));
    // Four sides of six fans with three triangles each come to 72 triangles, so the corner pieces
    // start here.
    EXPECT_EQ(none[72 * 3], v(0, 14));
    // The sixteenth and last corner triangle. The remaining 480 - 72 - 16 = 392 triangles are the
    // 14 x 14 interior cells.
    EXPECT_EQ(none[72 * 3 + 15 * 3], v(14, 0));
}

TEST_F(PatchStripTest, StripsAreBuiltOnceAndHighMaskBitsAreIgnored)
{
    int count15 = 0, count31 = 0, count0 = 0;
    const uint16_t* full = GetPatchStrip(15, count15);
    // 31 is 15 with bit 4 added. Getting the same pointer, not just equal contents, shows that
    // both calls share one cached strip.
    EXPECT_EQ(GetPatchStrip(31, count31), full);
    EXPECT_EQ(count31, count15);
    const uint16_t* none = GetPatchStrip(0, count0);
    EXPECT_NE(none, full);
    EXPECT_EQ(CountTrianglesInStrip(none, size_t(count0)), 480u);
    EXPECT_EQ(CountTrianglesInStrip(full, size_t(count15)), 512u);
    for (int i = 0; i < count15; ++i)
        ASSERT_LT(full[i], kPatchVertexCount);

    // Without the cache (before the runtime's initialise callbacks) there is nothing to draw.
    DestroyPatchIndexCache();
    // Starts at -1 so that the 0 below can only have been written by the call.
    int count = -1;
    EXPECT_EQ(GetPatchStrip(15, count), nullptr);
    EXPECT_EQ(count, 0);
}

namespace
{
    // The remainder keeps values in 0..2999, well inside 16 bits: (64, 64) gives 7168 and is
    // stored as 1168.
    int16_t Sample(int x, int z) { return int16_t((x * 37 + z * 11 + x * z) % 3000); }

    // width x width samples, levels, of Sample(x + offsetX, z), 2 apart along x and 3 along z, one unit a value.
    void Fill(Heightmap& map, int width, int levels, int offsetX = 0)
    {
        map.SetResolution(width, width, levels);
        map.SetScale(Vector3f(2, 32766, 3));
        map.GetHeights().resize_uninitialized(size_t(width) * size_t(width));
        for (int x = 0; x < width; ++x)
            for (int z = 0; z < width; ++z)
                map.GetHeights()[size_t(x) * size_t(width) + size_t(z)] = Sample(x + offsetX, z);
        // Each level has a quarter of the patches of the one below it: levels = 1 gives 4 + 1 = 5,
        // levels = 2 gives 16 + 4 + 1 = 21.
        int patches = 0;
        for (int level = 0; level <= levels; ++level)
            patches += 1 << (2 * (levels - level));
        map.GetPrecomputedError().resize_initialized(size_t(patches), 0.5f);
        map.GetMinMaxPatchHeights().resize_initialized(size_t(2 * patches), 0.0f);
        // Only the maximum is set. Scaled by 32766, patch i spans heights 0 to i, so bounds taken
        // from the wrong patch would differ.
        for (int i = 0; i < patches; ++i)
            map.GetMinMaxPatchHeights()[size_t(2 * i + 1)] = float(i) / 32766;
    }

    // Eight floats, 32 bytes without padding. The stride passed to FillPatchVertices and the byte
    // comparisons with a vertex buffer both depend on this layout.
    struct Vertex
    {
        float position[3];
        float normal[3];
        float uv[2];
    };

    std::vector<Vertex> Fill(const Heightmap& map, int x, int z, int level, const PatchQuadtree* quadtree)
    {
        // The three pointers into the first vertex, with a shared stride of 32, make the fill
        // interleave positions, normals and uvs.
        std::vector<Vertex> vertices(kPatchVertexCount);
        map.FillPatchVertices(vertices[0].position, 32, vertices[0].normal, 32, vertices[0].uv, 32, x, z, level,
            quadtree);
        return vertices;
    }

    void ExpectVertex(const Vertex& v, const Vector3f& position, float u, float w)
    {
        EXPECT_FLOAT_EQ(v.position[0], position.x);
        EXPECT_FLOAT_EQ(v.position[1], position.y);
        EXPECT_FLOAT_EQ(v.position[2], position.z);
        EXPECT_FLOAT_EQ(v.uv[0], u);
        EXPECT_FLOAT_EQ(v.uv[1], w);
    }

    // A vertex buffer that keeps what it is given.
    class CapturingVBO : public Nerra::BufferedVBO
    {
    public:
        void UpdateVertexData(const Nerra::VertexBufferData& data) override
        {
            // The bytes are copied because the caller's data need not outlive the call. Tests use
            // layout for strides, offsets and masks, and read the vertices from the copy.
            CopyAllVertexData(data);
            layout = data;
        }
        void UpdateIndexData(const Nerra::IndexBufferData& data) override
        {
            indices.assign(data.indices, data.indices + data.count);
            topologyMask = data.topologyMask;
        }
        void DrawVBO(const Nerra::ChannelBindings&, int, int, int, int, int) override {}
        void DrawCustomIndexed(const Nerra::ChannelBindings&, const uint16_t*, int, int, int, int, int) override {}
        bool IsVertexBufferLost() const override { return false; }

        Nerra::VertexBufferData layout;
        std::vector<uint16_t> indices;
        uint32_t topologyMask = 0;
    };
}

TEST(PatchVerticesTest, VerticesRunUMajorWithTheSamplesHeightsAndUvsAcrossTheTerrain)
{
    Heightmap map(nullptr);
    Fill(map, 33, 1);
    const std::vector<Vertex> patch = Fill(map, 0, 0, 0, nullptr);
    ExpectVertex(patch[0], Vector3f(0, Sample(0, 0), 0), 0, 0);
    // Vertex 288 is 17 * 16 + 16, the patch's last, at sample (16, 16). Patch (1, 1) starts on
    // that same sample, since neighbouring patches repeat their border.
    ExpectVertex(patch[288], Vector3f(32, Sample(16, 16), 48), 0.5f, 0.5f);
    // Vertex 17 u + i: u along x.
    ExpectVertex(patch[17 * 3 + 5], Vector3f(6, Sample(3, 5), 15), 3.0f / 32, 5.0f / 32);
    const std::vector<Vertex> corner = Fill(map, 1, 1, 0, nullptr);
    ExpectVertex(corner[0], Vector3f(32, Sample(16, 16), 48), 0.5f, 0.5f);
    ExpectVertex(corner[288], Vector3f(64, Sample(32, 32), 96), 1, 1);

    // The root of 65 x 65 (levels 2): every fourth sample.
    Heightmap big(nullptr);
    Fill(big, 65, 2);
    const std::vector<Vertex> root = Fill(big, 0, 0, 2, nullptr);
    ExpectVertex(root[288], Vector3f(128, Sample(64, 64), 192), 1, 1);
    // Vertex 18 is one step along both axes; at level 2 a step is four samples, so it lands on (4,
    // 4), at 4 * 2 = 8 and 4 * 3 = 12.
    ExpectVertex(root[18], Vector3f(8, Sample(4, 4), 12), 4.0f / 64, 4.0f / 64);
}

TEST(PatchVerticesTest, WithoutAQuadtreeBorderNormalsUseTheTerrainsOwnClampedSamples)
{
    Heightmap map(nullptr);
    Fill(map, 33, 1);
    const std::vector<Vertex> patch = Fill(map, 0, 0, 0, nullptr);
    // A corner, a vertex on each of the borders x = 0 and z = 0, and the inner vertex (6, 9). At
    // level 0 vertex and sample coordinates of patch (0, 0) are the same.
    for (int vertex : { 0, 5, 17 * 4, 17 * 6 + 9 })
    {
        const Vector3f expected = map.ComputeNormal(vertex / 17, vertex % 17);
        EXPECT_FLOAT_EQ(patch[size_t(vertex)].normal[0], expected.x) << vertex;
        EXPECT_FLOAT_EQ(patch[size_t(vertex)].normal[1], expected.y) << vertex;
        EXPECT_FLOAT_EQ(patch[size_t(vertex)].normal[2], expected.z) << vertex;
    }
    // The clamped sample at (-1, 3) is (0, 3).
    EXPECT_FLOAT_EQ(map.GetHeightAcrossNeighbors(-1, 3, nullptr), Sample(0, 3));
    EXPECT_FLOAT_EQ(map.GetHeightAcrossNeighbors(40, -2, nullptr), Sample(32, 0));
}

TEST(PatchVerticesTest, LinkedNeighboursContinueTheSamplesAcrossTheBorderSoBorderNormalsAgree)
{
    NerraTest::EnsureGameObjectModel();
    // Two 33 x 33 terrains side by side along x sharing the border column: right sample 0 is left sample 32.
    auto left = NerraTest::MakeObject<TerrainData>();
    auto right = NerraTest::MakeObject<TerrainData>();
    auto below = NerraTest::MakeObject<TerrainData>();
    Fill(left->GetHeightmap(), 33, 1);
    // The offset of 32 makes this map continue the left one: its sample 0 equals left sample 32,
    // and its sample 1 is what left would have at 33.
    Fill(right->GetHeightmap(), 33, 1, 32);
    Fill(below->GetHeightmap(), 33, 1);
    PatchQuadtree leftTree{ PPtr<TerrainData>(left.get()) }, rightTree{ PPtr<TerrainData>(right.get()) };
    PatchQuadtree belowTree{ PPtr<TerrainData>(below.get()) };
    // Arguments run top, right, bottom, left. A link works one way, so both trees have to name
    // each other.
    leftTree.SetNeighbours(nullptr, &rightTree, nullptr, nullptr);
    rightTree.SetNeighbours(nullptr, nullptr, &belowTree, &leftTree);

    const Heightmap& l = left->GetHeightmap();
    const Heightmap& r = right->GetHeightmap();
    EXPECT_FLOAT_EQ(l.GetHeightAcrossNeighbors(33, 7, &leftTree), Sample(33, 7));
    EXPECT_FLOAT_EQ(r.GetHeightAcrossNeighbors(-1, 7, &rightTree), Sample(31, 7));
    // A corner: left first, then that neighbour's bottom (none: clamped in the left terrain).
    EXPECT_FLOAT_EQ(r.GetHeightAcrossNeighbors(-1, -1, &rightTree), Sample(31, 0));
    // Below the right terrain: sample -1 is the bottom terrain's 31.
    EXPECT_FLOAT_EQ(r.GetHeightAcrossNeighbors(4, -1, &rightTree), float(Sample(4, 31)));

    const std::vector<Vertex> leftPatch = Fill(l, 1, 0, 0, &leftTree);
    const std::vector<Vertex> rightPatch = Fill(r, 0, 0, 0, &rightTree);
    // Starts at 1 because the normal at the z = 0 corner reads samples at z = -1, which the right
    // terrain takes from the one below while the left terrain clamps.
    for (int i = 1; i < 16; ++i)
    {
        // The left patch's last column, u = 16, lies on the same samples as the right patch's
        // first column.
        const Vertex& a = leftPatch[size_t(16 * 17 + i)];
        const Vertex& b = rightPatch[size_t(i)];
        for (int k = 0; k < 3; ++k)
            EXPECT_FLOAT_EQ(a.normal[k], b.normal[k]) << "border vertex " << i << " component " << k;
    }
    // Unlinked, the border normal differs (clamped samples).
    const std::vector<Vertex> alone = Fill(l, 1, 0, 0, nullptr);
    EXPECT_NE(alone[16 * 17 + 8].normal[0], leftPatch[16 * 17 + 8].normal[0]);
}

TEST(PatchVerticesTest, UpdatesHandTheBufferOneStreamWithTwoUvChannelsOnTheSameFloatsAndTheMasksStrip)
{
    // This test has no fixture to create the cache, which UpdatePatchIndices needs for its strip.
    CreatePatchIndexCache();
    Heightmap map(nullptr);
    Fill(map, 33, 1);
    CapturingVBO vbo;
    PatchDrawRecord record;
    map.UpdatePatchMesh(vbo, record, 1, 0, 0, 0, nullptr);
    EXPECT_EQ(record.vertexCount, 289);
    const AABB bounds = map.GetPatchBounds(1, 0, 0);
    EXPECT_EQ(record.localBounds.m_Center, bounds.m_Center);
    EXPECT_EQ(record.localBounds.m_Extent, bounds.m_Extent);
    EXPECT_EQ(vbo.GetVertexCount(), 289);
    EXPECT_EQ(vbo.layout.streams[0].stride, 32);
    // Four bits are set, for position, normal and the two uv channels; colour is absent. Both uv
    // channels read offset 24, so the second adds nothing to the 32-byte stride.
    EXPECT_EQ(vbo.layout.streams[0].channelMask, 0x1bu);
    EXPECT_EQ(vbo.layout.channels[Nerra::kVertexChannelTexCoord1].offset, 24);
    EXPECT_EQ(vbo.layout.channels[Nerra::kVertexChannelTexCoord0].offset, 24);
    EXPECT_EQ(vbo.layout.channels[Nerra::kVertexChannelNormal].offset, 12);
    EXPECT_EQ(vbo.layout.channels[Nerra::kVertexChannelColor].dimension, 0);
    // The captured bytes equal a direct fill, and the edge mask does not change them.
    const std::vector<Vertex> direct = Fill(map, 1, 0, 0, nullptr);
    // Stops the test before the comparison could read past the end of a shorter buffer.
    ASSERT_GE(vbo.GetVertexDataSize(), 289u * 32u);
    EXPECT_EQ(std::memcmp(vbo.GetVertexData(), direct.data(), 289 * 32), 0);
    CapturingVBO other;
    map.UpdatePatchMesh(other, record, 1, 0, 0, 15, nullptr);
    EXPECT_EQ(std::memcmp(other.GetVertexData(), vbo.GetVertexData(), 289 * 32), 0);

    // Mask 5 has bits 0 and 2 set, so sides 1 and 3 are stitched.
    map.UpdatePatchIndices(vbo, record, 1, 0, 0, 5);
    int count = 0;
    const uint16_t* strip = GetPatchStrip(5, count);
    EXPECT_EQ(record.indexCount, count);
    EXPECT_EQ(record.topology, 1);
    EXPECT_EQ(vbo.topologyMask, 2u);
    // Compared by value while the cache still exists, because strip points into it.
    EXPECT_EQ(vbo.indices, std::vector<uint16_t>(strip, strip + count));
    DestroyPatchIndexCache();
}
