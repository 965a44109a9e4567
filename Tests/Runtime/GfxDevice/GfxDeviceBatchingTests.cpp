#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/VBO.h"
#include "Tests/Runtime/GfxDevice/ES2ProgramTestSupport.h"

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
        int drawnTopology = -1, begin = -1, end = -1, vertices = -1;
    };

    class StaticBatchingTest : public NerraTest::ES2ProgramTest
    {
    protected:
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
    const uint16_t buffer[] = {9, 9, 0, 1, 2, 3, 4, 5, 6, 7, 8};
    struct Mesh
    {
        uint32_t firstVertex, vertexCount, firstByte;
        int indexCount;
    };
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
    EXPECT_EQ(vbo.end, 9);
    EXPECT_EQ(vbo.vertices, 4);
}

TEST_F(StaticBatchingTest, AStripBatchFilledToTheLimitStaysInsideTheScratch)
{
    // Odd strips of three indices take six each once stitched: the limit is reached with room for
    // two more indices, where the next mesh needs six.
    const uint16_t strip[3] = {0, 1, 2};
    const int limit = GfxDevice::GetStaticBatchIndexLimit();
    device->GetFrameStats().ResetFrame();
    device->BeginStaticBatching(channels, kPrimitiveTriangleStrip);
    int accepted = 0;
    for (int i = 0; i < limit; ++i)
    {
        const int count = device->StaticBatchMesh(0, 3, strip, 0, 3);
        if (count == accepted)
            break;
        accepted = count;
    }
    EXPECT_EQ(accepted, (limit - 4) / 6 + 1);
    EXPECT_LE(device->GetStaticBatchIndexCount(), limit);
    EXPECT_GT(device->GetStaticBatchIndexCount() + GfxDevice::GetStaticBatchAppendCount(kPrimitiveTriangleStrip, 1, 3),
              limit);
    // A refused mesh changes nothing: the counts stay as they were.
    const int indices = device->GetStaticBatchIndexCount();
    EXPECT_EQ(device->StaticBatchMesh(100, 3, strip, 0, 3), accepted);
    EXPECT_EQ(device->GetStaticBatchIndexCount(), indices);
    End();
    EXPECT_EQ(int(vbo.drawn.size()), indices);
    EXPECT_EQ(vbo.end, 3);
    EXPECT_EQ(vbo.vertices, 3 * accepted);
    EXPECT_EQ(device->GetFrameStats().GetDrawStats().batchedCalls, accepted);
}
