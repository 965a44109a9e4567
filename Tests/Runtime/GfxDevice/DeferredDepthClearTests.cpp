// Depth and stencil clears of the back buffer wait for the next draw that can see them, on the ES 2 and ES 3
// devices: what the draws show (read back) is what clearing at once shows, while a clear with nothing drawn
// after it, or one a later clear covers, never reaches GL.
#include "Runtime/GfxDevice/GfxDeviceGLES20.h"
#include "Tests/Common/GLESCallRecorder.h"
#include "Tests/Runtime/GfxDevice/ES2ProgramTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace Nerra;
using NerraTest::GLCall;
using NerraTest::GLESCallRecorder;
using NerraTest::NearRGBA;

namespace
{
    class DeferredDepthClearTest : public NerraTest::ES2ProgramTest, public ::testing::WithParamInterface<bool>
    {
    protected:
        bool UsesES3() const override { return GetParam(); }

        // Columns x0 to x1 (clip space) over the whole height, at depth z, in one colour.
        void Fill(float x0, float x1, float z, const float color[4])
        {
            device->ImmediateBegin(kPrimitiveQuads);
            device->ImmediateColor(color[0], color[1], color[2], color[3]);
            device->ImmediateVertex(x0, -1, z);
            device->ImmediateVertex(x0, 1, z);
            device->ImmediateVertex(x1, 1, z);
            device->ImmediateVertex(x1, -1, z);
            device->ImmediateEnd();
        }
        void ClearDepth() { device->Clear(kGfxClearDepthStencil, black, 1.0f, 0); }

        // The glClear calls of the recording that clear depth and stencil but no colour, and their scissor.
        static int DepthOnlyClears(const GLESCallRecorder& recorder)
        {
            int n = 0;
            for (const GLCall& call : recorder.CallsTo("glClear"))
                n += call.args[0] == std::to_string(GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
            return n;
        }

        const float black[4] = {0, 0, 0, 1};
        const float red[4] = {1, 0, 0, 1};
        const float green[4] = {0, 1, 0, 1};
        const float blue[4] = {0, 0, 1, 1};
    };
}

TEST_P(DeferredDepthClearTest, ADepthClearReachesGLJustBeforeTheNextDrawAndShowsInIt)
{
    StartPlainFrame(true);
    Fill(-1, 1, 0.0f, red);
    GLESCallRecorder recorder;
    ClearDepth();
    EXPECT_EQ(DepthOnlyClears(recorder), 0);
    EXPECT_TRUE(device->HasPendingDepthClear());
    // Behind the red quad: only the clear lets it through.
    Fill(-1, 1, 0.5f, green);
    EXPECT_EQ(DepthOnlyClears(recorder), 1);
    EXPECT_FALSE(device->HasPendingDepthClear());
    for (int x : {0, 8, 15})
        EXPECT_TRUE(NearRGBA(Pixel(x, 8), 0, 255, 0, 255)) << x;

    // Off, every clear is made where it is asked for.
    device->SetDeferredDepthClears(false);
    ClearDepth();
    EXPECT_EQ(DepthOnlyClears(recorder), 2);
    EXPECT_FALSE(device->HasPendingDepthClear());
    device->SetDeferredDepthClears(true);
}

TEST_P(DeferredDepthClearTest, ClearsWithNothingDrawnAfterThemOrCoveredByALaterOneAreNeverMade)
{
    struct Case
    {
        const char* name;
        // The clears between a red quad at depth 0.5 and a green one behind it at 0.75.
        std::function<void()> clears;
        int depthOnlyClears;
    };
    const Case cases[] = {
        {"two alike make one", [&] { ClearDepth(); ClearDepth(); }, 1},
        {"a box, then the whole target", [&] {
             device->SetScissorRect(0, 0, 8, 16);
             ClearDepth();
             device->DisableScissor();
             ClearDepth();
         }, 1},
        {"a depth clear, then colour and depth", [&] {
             ClearDepth();
             device->Clear(kGfxClearAll, black, 1.0f, 0);
         }, 0},
        {"the whole target, then a box inside it", [&] {
             ClearDepth();
             device->SetScissorRect(0, 0, 8, 16);
             ClearDepth();
             device->DisableScissor();
         }, 2},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        StartPlainFrame(true);
        Fill(-1, 1, 0.0f, red);
        GLESCallRecorder recorder;
        c.clears();
        Fill(-1, 1, 0.5f, green);
        EXPECT_EQ(DepthOnlyClears(recorder), c.depthOnlyClears);
        for (int x : {0, 8, 15})
            EXPECT_TRUE(NearRGBA(Pixel(x, 8), 0, 255, 0, 255)) << x;
    }

    // The last clears of a frame wait past its end and the next frame's first clear covers them.
    GLESCallRecorder recorder;
    ClearDepth();
    ClearDepth();
    device->EndFrame();
    device->BeginFrame();
    StartPlainFrame(true);
    Fill(-1, 1, 0.5f, green);
    EXPECT_EQ(DepthOnlyClears(recorder), 0);
    EXPECT_TRUE(NearRGBA(Pixel(8, 8), 0, 255, 0, 255));
}

TEST_P(DeferredDepthClearTest, AWaitingClearKeepsItsOwnScissorBoxAndTheDrawKeepsItsOwn)
{
    // Cleared in the left half only: the quad behind shows there.
    StartPlainFrame(true);
    Fill(-1, 1, 0.0f, red);
    device->SetScissorRect(0, 0, 8, 16);
    ClearDepth();
    device->DisableScissor();
    Fill(-1, 1, 0.5f, green);
    EXPECT_TRUE(NearRGBA(Pixel(2, 8), 0, 255, 0, 255));
    EXPECT_TRUE(NearRGBA(Pixel(12, 8), 255, 0, 0, 255));

    // Cleared whole, then drawn in the bottom half only: the clear still covers the top half, where a quad
    // behind the first shows; the bottom half keeps the green quad's nearer depth.
    StartPlainFrame(true);
    Fill(-1, 1, 0.0f, red);
    ClearDepth();
    device->SetScissorRect(0, 0, 16, 8);
    Fill(-1, 1, 0.5f, green);
    device->DisableScissor();
    Fill(-1, 1, 0.6f, blue);
    EXPECT_TRUE(NearRGBA(Pixel(8, 12), 0, 0, 255, 255));
    EXPECT_TRUE(NearRGBA(Pixel(8, 3), 0, 255, 0, 255));
}

TEST_P(DeferredDepthClearTest, ARenderTextureDrawnBetweenLeavesTheBackBuffersClearWaitingForItsDraws)
{
    const TextureID colorID = RowTexture(std::vector<uint8_t>(4, 0));
    RenderSurfaceBase* color = device->CreateRenderColorSurface(colorID, 16, 16, 1, 0, kTexDim2D, 0, 0);
    RenderSurfaceBase* depth = device->CreateRenderDepthSurface(TextureID(), 16, 16, 1, kTexDim2D, 2, 0);
    ASSERT_NE(color, nullptr);
    ASSERT_NE(depth, nullptr);
    StartPlainFrame(true);
    Fill(-1, 1, 0.0f, red);
    ClearDepth();

    // The texture's own clear and draws are made at once.
    GLESCallRecorder recorder;
    device->SetRenderTargets(1, &color, depth, 0, -1);
    StartPlainFrame(true);
    Fill(-1, 1, 0.5f, blue);
    Fill(-1, 0, 0.0f, green);
    ClearDepth();
    Fill(0, 1, 0.9f, red);
    EXPECT_TRUE(NearRGBA(Pixel(3, 8), 0, 255, 0, 255));
    EXPECT_TRUE(NearRGBA(Pixel(12, 8), 255, 0, 0, 255));
    EXPECT_EQ(DepthOnlyClears(recorder), 1);

    // Back on the back buffer its clear is made before the next draw there.
    RenderSurfaceBase* back[1] = {device->GetBackBufferColorSurface()};
    device->SetRenderTargets(1, back, device->GetBackBufferDepthSurface(), 0, -1);
    EXPECT_TRUE(device->HasPendingDepthClear());
    Fill(-1, 1, 0.5f, green);
    EXPECT_EQ(DepthOnlyClears(recorder), 2);
    EXPECT_TRUE(NearRGBA(Pixel(8, 8), 0, 255, 0, 255));
    device->DestroyRenderSurface(color);
    device->DestroyRenderSurface(depth);
}

INSTANTIATE_TEST_SUITE_P(Devices, DeferredDepthClearTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "ES3" : "ES2"; });
