/*
 * Checks how the device joins many small meshes into one draw, for static batches, which keep the
 * source vertices and join only indices, and for dynamic batches, which also copy the vertices and
 * rebase the indices onto them. A test begins a batch, adds meshes, ends it and then reads the
 * result, from a capturing VBO in the static case and from the dynamic VBO's scratch memory in the
 * other. The add calls return the number of meshes accepted so far, so an unchanged count means a
 * refusal.
 */
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/VBO.h"
#include "Runtime/GfxDevice/VBOGLES2.h"
#include "Tests/Runtime/GfxDevice/ES2ProgramTestSupport.h"

#include <cstring>
#include <vector>

using namespace Nerra;

namespace
{
    // Keeps what a batch hands to DrawCustomIndexed.
    class CapturingVBO : public VBO
    {
    public:
        void UpdateVertexData(const VertexBufferData&) override {}
        void UpdateIndexData(const IndexBufferData&) override {}
        void DrawVBO(const ChannelBindings&, int, int, int, int, int) override {}
        void DrawCustomIndexed(const ChannelBindings&, const uint16_t* indices, int indexCount, int topology,
                               int rangeBegin, int rangeEnd, int vertexCount) override
        {
            ++draws;
            // The indices are copied because the tests look at them after EndStaticBatching has
            // returned.
            drawn.assign(indices, indices + indexCount);
            drawnTopology = topology;
            begin = rangeBegin;
            end = rangeEnd;
            vertices = vertexCount;
        }
        bool MapVertexStream(VertexStreamData&, unsigned) override { return false; }
        void UnmapVertexStream(unsigned) override {}
        bool IsVertexBufferLost() const override { return false; }
        size_t GetRuntimeMemorySize() const override { return 0; }

        int draws = 0;
        std::vector<uint16_t> drawn;
        // These start at -1, so a batch that never draws cannot pass for one with a valid range.
        int drawnTopology = -1, begin = -1, end = -1, vertices = -1;
    };

    class StaticBatchingTest : public NerraTest::ES2ProgramTest
    {
    protected:
        // Ends the batch into the capturing VBO with an identity matrix, so that the tests only
        // deal with indices and ranges.
        void End()
        {
            Matrix4x4f identity;
            identity.SetIdentity();
            device->EndStaticBatching(vbo, identity.GetPtr(), 0);
        }
        ChannelBindings channels;
        CapturingVBO vbo;
    };
}

TEST_F(StaticBatchingTest, IndicesAreJoinedStripsStitchedAndOddStripsPadded)
{
    // The two leading nines belong to no mesh. They would show up in the result if the byte offset
    // of a mesh were ignored.
    const uint16_t buffer[] = {9, 9, 0, 1, 2, 3, 4, 5, 6, 7, 8};
    struct Mesh
    {
        // firstByte counts bytes, not indices: 4 is the third index and 10 the sixth, which holds
        // 3.
        uint32_t firstVertex, vertexCount, firstByte;
        int indexCount;
    };
    // In the first case 0 1 2 is padded with another 2, then the stitch repeats 2 and the coming
    // 3. The second mesh thus starts at position 6. An even start keeps its winding, since the
    // triangles of a strip alternate their direction.
    struct Case
    {
        int topology;
        std::vector<Mesh> meshes;
        std::vector<uint16_t> expected;
    } cases[] = {
        // 3 + 1 (pad) + 2 (stitch) + 4
        {kPrimitiveTriangleStrip, {{0, 3, 4, 3}, {3, 4, 10, 4}}, {0, 1, 2, 2, 2, 3, 3, 4, 5, 6}},
        // an even first strip needs no pad; the odd second one is padded
        {kPrimitiveTriangleStrip, {{0, 4, 4, 4}, {4, 5, 12, 5}}, {0, 1, 2, 3, 3, 4, 4, 5, 6, 7, 8, 8}},
        {kPrimitiveTriangles, {{5, 3, 14, 3}, {0, 3, 4, 3}}, {5, 6, 7, 0, 1, 2}},
        {kPrimitiveLines, {{0, 2, 4, 2}, {7, 2, 18, 2}}, {0, 1, 7, 8}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.topology);
        device->BeginStaticBatching(channels, c.topology);
        int count = 0;
        for (const Mesh& mesh : c.meshes)
            count = device->StaticBatchMesh(mesh.firstVertex, mesh.vertexCount, buffer, mesh.firstByte, mesh.indexCount);
        EXPECT_EQ(count, int(c.meshes.size()));
        End();
        EXPECT_EQ(vbo.drawn, c.expected);
        EXPECT_EQ(vbo.drawnTopology, c.topology);
    }
    // The drawn range runs from the lowest first vertex to the highest end, whatever the order.
    EXPECT_EQ(vbo.begin, 0);
    // These checks come after the loop and so see only the last case, the lines: vertices 0 to 1
    // and 7 to 8 give an end of 9, while the vertex count is the sum of the meshes, 2 + 2.
    EXPECT_EQ(vbo.end, 9);
    EXPECT_EQ(vbo.vertices, 4);
}

TEST_F(StaticBatchingTest, AStripBatchFilledToTheLimitStaysInsideTheScratch)
{
    // Odd strips of three indices take six each once stitched: the limit is reached with room for
    // two more indices, where the next mesh needs six.
    const uint16_t strip[3] = {0, 1, 2};
    const int limit = GfxDevice::GetStaticBatchIndexLimit();
    // Cleared so that the batched call count at the end belongs to this batch alone.
    device->GetFrameStats().ResetFrame();
    device->BeginStaticBatching(channels, kPrimitiveTriangleStrip);
    int accepted = 0;
    // The loop bound is only a backstop. The real end is the first call that leaves the count
    // unchanged.
    for (int i = 0; i < limit; ++i)
    {
        const int count = device->StaticBatchMesh(0, 3, strip, 0, 3);
        if (count == accepted)
            break;
        accepted = count;
    }
    // The first strip takes 3 indices and 1 pad, each later one 2 for the stitch, 3 of its own and
    // 1 pad. So n meshes take 4 + 6 * (n - 1), and this is the largest n that fits.
    EXPECT_EQ(accepted, (limit - 4) / 6 + 1);
    EXPECT_LE(device->GetStaticBatchIndexCount(), limit);
    // The batch must stop because the next mesh would not fit, and not earlier for some other
    // reason.
    EXPECT_GT(device->GetStaticBatchIndexCount() + GfxDevice::GetStaticBatchAppendCount(kPrimitiveTriangleStrip, 1, 3),
              limit);
    // A refused mesh changes nothing: the counts stay as they were.
    const int indices = device->GetStaticBatchIndexCount();
    EXPECT_EQ(device->StaticBatchMesh(100, 3, strip, 0, 3), accepted);
    EXPECT_EQ(device->GetStaticBatchIndexCount(), indices);
    End();
    EXPECT_EQ(int(vbo.drawn.size()), indices);
    // All the meshes use the same three vertices, so the range ends at 3, while the vertex count
    // still adds three for each mesh.
    EXPECT_EQ(vbo.end, 3);
    EXPECT_EQ(vbo.vertices, 3 * accepted);
    EXPECT_EQ(device->GetFrameStats().GetDrawStats().batchedCalls, accepted);
}

namespace
{
    // Positions only, vertex v at (v, 0, 0), in the default layout.
    struct PositionBuffer
    {
        std::vector<float> positions;
        VertexBufferData data;
        explicit PositionBuffer(int vertices)
        {
            positions.assign(size_t(vertices) * 3, 0.0f);
            for (int v = 0; v < vertices; ++v)
                positions[size_t(v) * 3] = float(v);
            data.streams[0].channelMask = 1u << kVertexChannelPosition;
            // The call fills in the channel layout and returns the stride, so both come from the
            // same mask.
            data.streams[0].stride = uint8_t(FillDefaultChannelLayout(1u << kVertexChannelPosition, data.channels));
            data.vertexCount = vertices;
            // The description points into the vector's storage, so positions must not be resized
            // afterwards, and this object must outlive the batch calls that use data.
            data.buffer = reinterpret_cast<const uint8_t*>(positions.data());
        }
    };

    class DynamicBatchingTest : public NerraTest::ES2ProgramTest
    {
    protected:
        // The indices and positions of the chunk the last batch wrote.
        std::vector<uint16_t> ChunkIndices()
        {
            // The cast relies on the fixture's ES 2 device, whose dynamic VBO is of this type.
            auto& dynamic = static_cast<DynamicGLES2VBO&>(*device->GetDynamicVBO());
            const uint16_t* indices = static_cast<const uint16_t*>(dynamic.GetIndexScratch(0));
            return std::vector<uint16_t>(indices, indices + dynamic.GetChunkIndexCount());
        }
        std::vector<float> ChunkXs()
        {
            auto& dynamic = static_cast<DynamicGLES2VBO&>(*device->GetDynamicVBO());
            // Steps three floats per vertex, which holds only for batches with positions alone.
            // The sprite test has wider vertices and reads the scratch by bytes instead.
            const float* vertices = static_cast<const float*>(dynamic.GetVertexScratch(0));
            std::vector<float> xs;
            for (int v = 0; v < dynamic.GetChunkVertexCount(); ++v)
                xs.push_back(vertices[v * 3]);
            return xs;
        }
        ChannelBindings channels;
        const uint32_t mask = 1u << kVertexChannelPosition;
    };
}

TEST(DynamicBatchingKinds, TopologiesDrawAsTheirChunkKinds)
{
    // The position in this array is the topology's number. Several topologies may share a kind: 0,
    // 4 and 6 all give 0.
    const int expected[] = {0, 3, 6, 4, 0, 5, 0};
    for (int topology = 0; topology < 7; ++topology)
        EXPECT_EQ(GfxDevice::GetDynamicBatchChunkKind(topology), expected[topology]) << topology;
}

TEST_F(DynamicBatchingTest, IndicesAreRebasedOntoTheBatchStitchedAndQuadsSplit)
{
    // Meshes index the source buffer; the batch holds their vertices one after another.
    std::vector<uint16_t> source(70000);
    // Each index equals its position, so a mesh that starts at index 100 also refers to vertex
    // 100. The values wrap from 65536 on, which is above every range used here.
    for (size_t i = 0; i < source.size(); ++i)
        source[i] = uint16_t(i);
    struct Mesh
    {
        // firstIndex counts indices here and is doubled into a byte offset when the mesh is added.
        int firstVertex, vertexCount, firstIndex, indexCount;
    };
    struct Case
    {
        const char* name;
        int topology;
        std::vector<Mesh> meshes;
        std::vector<uint16_t> expected;
    } cases[] = {
        // 3 + 1 (pad) + 2 (stitch) + 4, the second mesh moved down by 7 - 3
        {"strips", kPrimitiveTriangleStrip, {{0, 3, 0, 3}, {7, 4, 7, 4}}, {0, 1, 2, 2, 2, 3, 3, 4, 5, 6}},
        // a first mesh above vertex 0 is moved down: a negative rebase
        {"negative", kPrimitiveTriangles, {{100, 3, 100, 3}, {5, 3, 5, 3}}, {0, 1, 2, 3, 4, 5}},
        // 40000 down to 0 wraps in each half of a pair without disturbing the other half
        {"wide", kPrimitiveTriangles, {{40000, 4, 40000, 4}, {65000, 2, 65000, 2}}, {0, 1, 2, 3, 4, 5}},
        // two quads become four triangles: 8 indices become 12
        {"quads", kPrimitiveQuads, {{10, 8, 10, 8}}, {0, 1, 2, 0, 2, 3, 4, 5, 6, 4, 6, 7}},
        {"lines", kPrimitiveLines, {{0, 2, 0, 2}, {30, 2, 30, 2}}, {0, 1, 2, 3}},
    };
    PositionBuffer buffer(70000);
    const Matrix4x4f identity = Matrix4x4f::Identity();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The capacities are sums over the meshes, with three spare indices for each: one for a
        // pad and two for a stitch.
        int vertices = 0, indices = 0;
        for (const Mesh& m : c.meshes)
            vertices += m.vertexCount, indices += m.indexCount + 3;
        ASSERT_TRUE(device->BeginDynamicBatching(channels, mask, vertices, indices, c.topology));
        int count = 0;
        for (const Mesh& m : c.meshes)
            count = device->DynamicBatchMesh(identity, buffer.data, m.firstVertex, m.vertexCount, source.data(),
                                             uint32_t(m.firstIndex * 2), m.indexCount);
        EXPECT_EQ(count, int(c.meshes.size()));
        device->EndDynamicBatching(0);
        EXPECT_EQ(ChunkIndices(), c.expected);
        // The vertices follow in mesh order.
        std::vector<float> xs;
        for (const Mesh& m : c.meshes)
            for (int v = 0; v < m.vertexCount; ++v)
                xs.push_back(float(m.firstVertex + v));
        // The matrix is the identity, so each x still names its source vertex, and whole numbers
        // of this size are exact in a float.
        EXPECT_EQ(ChunkXs(), xs);
    }
}

TEST_F(DynamicBatchingTest, SpritesAreMovedByTheirMatrixAndRebasedWithoutStitching)
{
    // Packed sprite vertices: position x = v, UV (v / 4, 1).
    std::vector<float> quad;
    // Five floats per vertex and no colour: the colour is an argument of DynamicBatchSprite and is
    // written into each of the sprite's vertices.
    for (int v = 0; v < 4; ++v)
        quad.insert(quad.end(), {float(v), 0.0f, 0.0f, float(v) / 4.0f, 1.0f});
    const uint8_t* vertices = reinterpret_cast<const uint8_t*>(quad.data());
    const uint16_t indices[6] = {0, 1, 2, 0, 2, 3};
    Matrix4x4f moved = Matrix4x4f::Identity();
    // Element 12 is the x part of the translation, so the second sprite must end up 10 further
    // along x.
    moved.m_Data[12] = 10.0f;
    const uint32_t spriteMask =
        (1u << kVertexChannelPosition) | (1u << kVertexChannelColor) | (1u << kVertexChannelTexCoord0);
    // Room for exactly two sprites, 2 * 4 vertices and 2 * 6 indices, so that the third one has to
    // be refused.
    ASSERT_TRUE(device->BeginDynamicBatching(channels, spriteMask, 8, 12, kPrimitiveTriangles));
    EXPECT_EQ(device->DynamicBatchSprite(Matrix4x4f::Identity(), vertices, 4, indices, 6, ColorRGBA32(1, 2, 3, 4)), 1);
    EXPECT_EQ(device->DynamicBatchSprite(moved, vertices, 4, indices, 6, ColorRGBA32(5, 6, 7, 8)), 2);
    // Past the capacities given to Begin: refused, the count stays.
    EXPECT_EQ(device->DynamicBatchSprite(moved, vertices, 4, indices, 6, ColorRGBA32(5, 6, 7, 8)), 2);
    device->EndDynamicBatching(0);
    // The second sprite's indices are the first one's plus 4. Triangle lists need no indices
    // between meshes, so there are 12 in all.
    EXPECT_EQ(ChunkIndices(), (std::vector<uint16_t>{0, 1, 2, 0, 2, 3, 4, 5, 6, 4, 6, 7}));
    // Position, colour, UV: 24 bytes a vertex.
    auto& dynamic = static_cast<DynamicGLES2VBO&>(*device->GetDynamicVBO());
    // An assertion, because the offsets below depend on it: position at 0, colour at 12 and UV at
    // 16.
    ASSERT_EQ(dynamic.GetChunkVertexStride(), 24);
    const uint8_t* chunk = static_cast<const uint8_t*>(dynamic.GetVertexScratch(0));
    for (int v = 0; v < 8; ++v)
    {
        SCOPED_TRACE(v);
        float position[3], uv[2];
        // Copied out by bytes, since the scratch memory is walked through a byte pointer and the
        // fields are of different types.
        std::memcpy(position, chunk + v * 24, sizeof(position));
        std::memcpy(uv, chunk + v * 24 + 16, sizeof(uv));
        EXPECT_EQ(position[0], float(v % 4) + (v < 4 ? 0.0f : 10.0f));
        EXPECT_EQ(uv[0], float(v % 4) / 4.0f);
        EXPECT_EQ(uv[1], 1.0f);
        const uint8_t* colour = chunk + v * 24 + 12;
        EXPECT_EQ(colour[0], v < 4 ? 1 : 5);
        EXPECT_EQ(colour[3], v < 4 ? 4 : 8);
    }
}

// The refusal must come from the indices: 50 strips take 4 + 49 * 6 = 298 of the 300, and one more
// would need 304, while only 150 of the 300 vertices are used. The later call is refused for its
// source range, as it asks for vertices 1 to 3 of a buffer that ends at vertex 2.
TEST_F(DynamicBatchingTest, AMeshThatDoesNotFitIsRefusedAndTheBatchStaysInsideItsChunk)
{
    // Odd strips take six indices each once stitched; the capacity counts only the meshes' own three.
    PositionBuffer buffer(3);
    const uint16_t strip[3] = {0, 1, 2};
    const Matrix4x4f identity = Matrix4x4f::Identity();
    device->GetFrameStats().ResetFrame();
    ASSERT_TRUE(device->BeginDynamicBatching(channels, mask, 3 * 100, 3 * 100, kPrimitiveTriangleStrip));
    int accepted = 0;
    for (int i = 0; i < 100; ++i)
    {
        const int count = device->DynamicBatchMesh(identity, buffer.data, 0, 3, strip, 0, 3);
        if (count == accepted)
            break;
        accepted = count;
    }
    EXPECT_EQ(accepted, (300 - 4) / 6 + 1);
    // A source range outside the description is refused too.
    EXPECT_EQ(device->DynamicBatchMesh(identity, buffer.data, 1, 3, strip, 0, 0), accepted);
    device->EndDynamicBatching(0);
    const std::vector<uint16_t> indices = ChunkIndices();
    EXPECT_EQ(int(indices.size()), 4 + 6 * (accepted - 1));
    // With three vertices for each accepted mesh, any index at or above that total would read past
    // the vertices written to the chunk.
    for (uint16_t index : indices)
        ASSERT_LT(index, 3 * accepted);
    const auto& stats = device->GetFrameStats().GetDrawStats();
    EXPECT_EQ(stats.batches, 1);
    EXPECT_EQ(stats.batchedCalls, accepted);
    EXPECT_EQ(stats.batchedVerts, 3 * accepted);
    // A strip of n indices counts as n - 2 triangles. The empty ones that come from pads and
    // stitches are included.
    EXPECT_EQ(stats.batchedTris, int(indices.size()) - 2);
}

TEST_F(DynamicBatchingTest, EachEndCountsPrimitivesByTopology)
{
    PositionBuffer buffer(8);
    std::vector<uint16_t> indices = {0, 1, 2, 3, 4, 5, 6, 7};
    const Matrix4x4f identity = Matrix4x4f::Identity();
    // Quads are counted as the triangles drawn.
    const struct
    {
        int topology, primitives;
    } cases[] = {{kPrimitiveTriangles, 2}, {kPrimitiveTriangleStrip, 4}, {kPrimitiveQuads, 4},
                 {kPrimitiveLines, 3}, {kPrimitivePoints, 6}};
    // Six indices make 2 triangles, a strip of 4, 3 lines or 6 points. The quads get eight
    // indices, which are two quads and therefore 4 triangles.
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.topology);
        device->GetFrameStats().ResetFrame();
        // Eight indices are requested for each topology. The quads are split into twelve, and the
        // mesh is still accepted, so the split is not charged against the requested number.
        ASSERT_TRUE(device->BeginDynamicBatching(channels, mask, 8, 8, c.topology));
        const int count = c.topology == kPrimitiveQuads ? 8 : 6;
        EXPECT_EQ(device->DynamicBatchMesh(identity, buffer.data, 0, 8, indices.data(), 0, count), 1);
        device->EndDynamicBatching(0);
        const auto& stats = device->GetFrameStats().GetDrawStats();
        EXPECT_EQ(stats.batches, 1);
        EXPECT_EQ(stats.batchedCalls, 1);
        // All eight vertices are copied and counted, even where the six indices use only some of
        // them.
        EXPECT_EQ(stats.batchedVerts, 8);
        EXPECT_EQ(stats.batchedTris, c.primitives);
    }
}
