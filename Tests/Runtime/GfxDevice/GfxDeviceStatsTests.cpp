/*
 * Checks the draw counters and screen memory figures kept by GfxDeviceStats, along with the
 * index-to-primitive conversion that the draw counters must agree with. Each test builds its own
 * stats object, so no counts carry over between them.
 */
#include "Runtime/GfxDevice/GfxDeviceStats.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"

#include <gtest/gtest.h>

using namespace Nerra;

TEST(GfxDeviceStats, PrimitiveCountsByTopology)
{
    struct Case
    {
        int topology, indices, primitives;
    };
    // Strips share vertices, so 6 indices give 6 - 2 = 4 strip triangles but 6 - 1 = 5 strip
    // lines. The last two rows pass 6 and -1 as topology, which must count as no primitives.
    const Case cases[] = {
        {kPrimitiveTriangles, 30, 10}, {kPrimitiveTriangleStrip, 6, 4}, {kPrimitiveQuads, 8, 4},
        {kPrimitiveLines, 6, 3},       {kPrimitiveLineStrip, 6, 5},     {kPrimitivePoints, 7, 7},
        {6, 30, 0},                    {-1, 30, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GetPrimitiveCount(c.indices, c.topology), c.primitives) << c.topology;
}

TEST(GfxDeviceStats, ScreenParamsKeepNegativeArgumentsOldValues)
{
    GfxDeviceStats stats;
    EXPECT_EQ(stats.GetMemoryStats().screenBytes, 49152);
    EXPECT_EQ(stats.GetRenderTextureBytes(), 0);

    stats.SetScreenParams(1024, 768, -1, -1, -1, 4);
    const GfxDeviceStats::MemoryStats& memory = stats.GetMemoryStats();
    EXPECT_EQ(memory.screenWidth, 1024);
    EXPECT_EQ(memory.screenHeight, 768);
    EXPECT_EQ(memory.screenBPP, 4);
    EXPECT_EQ(memory.screenFrontBPP, 4);
    EXPECT_EQ(memory.screenDepthBPP, 4);
    EXPECT_EQ(memory.screenSamples, 4);
    // One front pixel plus, for each of the 4 samples, a back and a depth pixel: 4 + 4 * 8 = 36
    // bytes per screen pixel.
    EXPECT_EQ(memory.screenBytes, int64_t(1024) * 768 * (4 + 4 * (4 + 4)));
}

TEST(GfxDeviceStats, DrawsAddToBothTalliesAndResetClearsOnlyTheFrameBlock)
{
    GfxDeviceStats stats;
    stats.ChangeRenderTextureBytes(4096);
    stats.SetScreenParams(320, 240, 4, 4, 2, 0);
    stats.AddDrawCall(6, kPrimitiveLineStrip, 6, 100);
    // A batch leaves the plain draw counters alone: calls stays 1 and tris stays 5 from the strip
    // above.
    stats.AddBatch(10, 12, 3, 50);
    stats.AddRenderTargetChange();
    const GfxDeviceStats::DrawStats& draw = stats.GetDrawStats();
    EXPECT_EQ(draw.calls, 1);
    EXPECT_EQ(draw.tris, 5);
    EXPECT_EQ(draw.trisSent, 5);
    EXPECT_EQ(draw.verts, 6);
    EXPECT_EQ(draw.drawTime, 100u);
    EXPECT_EQ(draw.batches, 1);
    EXPECT_EQ(draw.batchedCalls, 3);
    EXPECT_EQ(draw.batchedTris, 10);
    EXPECT_EQ(draw.batchedVerts, 12);
    EXPECT_EQ(draw.renderTargetChanges, 1);

    stats.ResetFrame();
    EXPECT_EQ(stats.GetDrawStats().calls, 0);
    EXPECT_EQ(stats.GetDrawStats().batchTime, 0u);
    EXPECT_EQ(stats.GetRenderTextureBytes(), 4096);
    EXPECT_EQ(stats.GetMemoryStats().screenWidth, 320);
}
