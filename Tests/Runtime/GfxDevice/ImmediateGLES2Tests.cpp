#include "Runtime/GfxDevice/FixedFunctionGLES.h"
#include "Runtime/GfxDevice/GfxDeviceGLES20.h"
#include "Runtime/Shaders/Properties/FastPropertyName.h"
#include "Runtime/Textures/Image/ImageOperations.h"
#include "Tests/Common/GLESCallRecorder.h"
#include "Tests/Runtime/GfxDevice/ES2ProgramTestSupport.h"
#include "Tests/Runtime/GfxDevice/RecordingES2Device.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

using namespace Nerra;
using NerraTest::GLCall;
using NerraTest::GLESCallRecorder;
using NerraTest::LogCapture;
using NerraTest::NearRGBA;

namespace
{
    class ImmediateTest : public NerraTest::RecordingES2DeviceTest
    {
    protected:
        void Emit(int kind, int count)
        {
            device->ImmediateBegin(kind);
            for (int i = 0; i < count; ++i)
                device->ImmediateVertex(float(i % 7), float(i % 5), 0.0f);
            device->ImmediateEnd();
        }
        static std::vector<std::string> DrawCounts(const GLESCallRecorder& recorder, const char* name, size_t arg)
        {
            std::vector<std::string> counts;
            for (const GLCall& call : recorder.CallsTo(name))
                counts.push_back(call.args[arg]);
            return counts;
        }
    };
}

TEST_F(ImmediateTest, FourQuadVerticesAreOneSixIndexDrawCountedAsTwoTriangles)
{
    device->ResetFrameStats();
    GLESCallRecorder recorder;
    Emit(kPrimitiveQuads, 4);
    const std::vector<GLCall> draws = recorder.CallsTo("glDrawElements");
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0].args[0], std::to_string(GL_TRIANGLES));
    EXPECT_EQ(draws[0].args[1], "6");
    EXPECT_EQ(draws[0].args[2], std::to_string(GL_UNSIGNED_SHORT));
    const auto& stats = device->GetFrameStats().GetDrawStats();
    EXPECT_EQ(stats.calls, 1);
    EXPECT_EQ(stats.verts, 4);
    EXPECT_EQ(stats.tris, 2);
    EXPECT_EQ(stats.trisSent, 2);

    // The first 1024 quads of the index array went into one buffer, made once and kept.
    const std::vector<GLCall> uploads = recorder.CallsTo("glBufferData");
    ASSERT_EQ(uploads.size(), 1u);
    EXPECT_EQ(uploads[0].args[0], std::to_string(GL_ELEMENT_ARRAY_BUFFER));
    EXPECT_EQ(uploads[0].args[1], "12288");
    EXPECT_EQ(uploads[0].args[3], std::to_string(GL_STATIC_DRAW));
    const GLuint buffer = device->GetImmediateBatch().GetQuadIndexBufferName();
    EXPECT_NE(buffer, 0u);
    recorder.Clear();
    Emit(kPrimitiveQuads, 8);
    EXPECT_TRUE(recorder.CallsTo("glBufferData").empty());
    EXPECT_EQ(DrawCounts(recorder, "glDrawElements", 1), std::vector<std::string>{"12"});

    // Invalidating the state deletes it; the next quads make it again.
    recorder.Clear();
    device->InvalidateState();
    EXPECT_EQ(recorder.CallsTo("glDeleteBuffers").size(), 1u);
    EXPECT_EQ(device->GetImmediateBatch().GetQuadIndexBufferName(), 0u);
    EXPECT_EQ(device->GetImmediateBatch().GetVertexCount(), 0u);
}

TEST_F(ImmediateTest, TheQuadIndexArrayHoldsTwoTrianglesPerQuad)
{
    const uint16_t* indices = device->GetImmediateBatch().GetQuadIndices();
    const uint16_t first[6] = {1, 2, 0, 2, 3, 0};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(indices[i], first[i]);
    const uint16_t* last = indices + 2047 * 6;
    EXPECT_EQ(last[0], 8189);
    EXPECT_EQ(last[5], 8188);
}

TEST_F(ImmediateTest, AnEmptyEndMakesNoGLCall)
{
    device->ResetFrameStats();
    GLESCallRecorder recorder;
    device->ImmediateBegin(kPrimitiveTriangles);
    device->ImmediateEnd();
    EXPECT_TRUE(recorder.Calls().empty());
    EXPECT_EQ(device->GetFrameStats().GetDrawStats().calls, 0);
}

TEST_F(ImmediateTest, LongPrimitivesAreDrawnInBatchesOfWholePrimitives)
{
    struct Case
    {
        int kind;
        int vertices;
        const char* entry;
        size_t countArg;
        std::vector<std::string> draws;
        int begins;   // the caller's and one per flush
    };
    const Case cases[] = {
        // 2046 is the first multiple of 3 from 2044 on.
        {kPrimitiveTriangles, 3000, "glDrawArrays", 2, {"2046", "954"}, 2},
        {kPrimitiveTriangles, 2047, "glDrawArrays", 2, {"2046", "1"}, 2},
        // A strip is split after 2044 and starts again as a strip.
        {kPrimitiveTriangleStrip, 3000, "glDrawArrays", 2, {"2044", "956"}, 2},
        {kPrimitiveLines, 2046, "glDrawArrays", 2, {"2044", "2"}, 2},
        {kPrimitiveQuads, 2048, "glDrawElements", 1, {"3066", "6"}, 2},
        {kPrimitiveTriangles, 2043, "glDrawArrays", 2, {"2043"}, 1},
        // Only whole quads are indexed: the indices of a partial one would name vertices past the data.
        {kPrimitiveQuads, 6, "glDrawElements", 1, {"6"}, 1},
        // A kind the batch does not know draws nothing.
        {99, 10, "glDrawArrays", 2, {}, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.kind) + " x " + std::to_string(c.vertices));
        device->begins.clear();
        GLESCallRecorder recorder;
        Emit(c.kind, c.vertices);
        EXPECT_EQ(DrawCounts(recorder, c.entry, c.countArg), c.draws);
        ASSERT_EQ(device->begins.size(), size_t(c.begins));
        for (int kind : device->begins)
            EXPECT_EQ(kind, c.kind);
    }
}

TEST_F(ImmediateTest, ColoursAreClampedAndTruncatedToBytes)
{
    struct Case
    {
        float in[4];
        uint8_t out[4];
    };
    const Case cases[] = {
        {{1.5f, -0.2f, 0.5f, 1.0f}, {255, 0, 127, 255}},
        {{0.0f, 0.999f, 0.2f, 0.1f}, {0, 254, 51, 25}},
    };
    for (const Case& c : cases)
    {
        device->ImmediateColor(c.in[0], c.in[1], c.in[2], c.in[3]);
        const uint8_t* color = device->GetImmediateBatch().GetCurrentVertex().color;
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(color[i], c.out[i]) << i;
    }
}

TEST_F(ImmediateTest, TextureCoordinatesGoToUnitsBelowEightOnly)
{
    device->ImmediateTexCoordAll(0.25f, 0.5f, 0.75f);
    const ImmediateVertexGLES20& current = device->GetImmediateBatch().GetCurrentVertex();
    for (int unit = 0; unit < GetGraphicsCaps().maxTexCoords; ++unit)
        EXPECT_EQ(current.texCoords[unit][1], 0.5f) << unit;

    device->ImmediateTexCoord(7, 1, 2, 3);
    EXPECT_EQ(current.texCoords[7][2], 3.0f);
    for (int unit : {8, 9, -1})
    {
        SCOPED_TRACE(unit);
        const ImmediateVertexGLES20 before = current;
        LogCapture log;
        device->ImmediateTexCoord(unit, 9, 9, 9);
        EXPECT_TRUE(log.HasError("Invalid unit for texcoord"));
        EXPECT_EQ(std::memcmp(&before, &current, sizeof(before)), 0);
    }
}

TEST_F(ImmediateTest, VerticesAreDrawnFromClientMemoryWithTheLayoutOffsets)
{
    GLESCallRecorder recorder;
    Emit(kPrimitiveTriangles, 3);
    // No array buffer is bound for the draw, and the pointers are addresses (never offset 0).
    const std::vector<GLCall> binds = recorder.CallsTo("glBindBuffer");
    for (const GLCall& bind : binds)
        if (bind.args[0] == std::to_string(GL_ARRAY_BUFFER))
        {
            EXPECT_EQ(bind.args[1], "0");
        }
    const std::vector<GLCall> pointers = recorder.CallsTo("glVertexAttribPointer");
    ASSERT_GE(pointers.size(), 3u);
    EXPECT_EQ(pointers[0].args[0], "0");   // position
    EXPECT_EQ(pointers[1].args[0], "2");   // normal
    EXPECT_EQ(pointers[2].args[0], "1");   // colour: 4 normalised bytes
    EXPECT_EQ(pointers[2].args[1], "4");
    EXPECT_EQ(pointers[2].args[2], std::to_string(GL_UNSIGNED_BYTE));
    EXPECT_EQ(pointers[2].args[3], std::to_string(GL_TRUE));
    for (const GLCall& pointer : pointers)
    {
        EXPECT_EQ(pointer.args[4], "220");
        EXPECT_EQ(pointer.args[5], "ptr");
    }
    // Every array it enabled is disabled again.
    EXPECT_EQ(recorder.CallsTo("glDisableVertexAttribArray").size() >= pointers.size(), true);
}

namespace
{
    const uint32_t kModulateTexturePrimary = 0x01010103u;   // texture x primary colour

    // The player's ES 2 device (parameter false) or ES 3 device drawing immediate geometry over its 16x16
    // back buffer: both must show the same pixels.
    class ImmediatePixelTest : public NerraTest::ES2ProgramTest, public ::testing::WithParamInterface<bool>
    {
    protected:
        bool UsesES3() const override { return GetParam(); }
        // One modulating stage over the texture (the fixture keeps its description while the handle lives).
        TextureCombinersHandle* ModulateWith(TextureID texture, Prismal::PropertySheet& sheet, int size = 1)
        {
            sheet.SetTextureByID(InternPropertyName("_MainTex"), texture, size, size, 1, 1, 1, 1);
            stage.texture = InternPropertyName("_MainTex");
            stage.colorCombiner = stage.alphaCombiner = kModulateTexturePrimary;
            TextureCombinersHandle* combiners = device->CreateTextureCombiners(1, &stage);
            device->SetTextureCombiners(combiners, &sheet);
            return combiners;
        }
        // The rectangle as one quad: colours left and right, u from 0 to 1 across it.
        void Quad(float x0, float y0, float x1, float y1, float z, const float left[4], const float right[4])
        {
            device->ImmediateBegin(kPrimitiveQuads);
            const float corners[4][2] = {{x0, y0}, {x0, y1}, {x1, y1}, {x1, y0}};
            for (const float* corner : corners)
            {
                const float* color = corner[0] == x0 ? left : right;
                device->ImmediateColor(color[0], color[1], color[2], color[3]);
                device->ImmediateTexCoordAll(corner[0] == x0 ? 0.0f : 1.0f, corner[1] == y0 ? 0.0f : 1.0f, 0.0f);
                device->ImmediateVertex(corner[0], corner[1], z);
            }
            device->ImmediateEnd();
        }

        ShaderTextureStage stage;
        const float red[4] = {1, 0, 0, 1};
        const float green[4] = {0, 1, 0, 1};
        const float blue[4] = {0, 0, 1, 1};
        const float white[4] = {1, 1, 1, 1};
    };

    // The colour a linear ramp from a (left edge) to b (right edge) has at the centre of pixel column x.
    int Ramp(int a, int b, int x) { return int(std::lround(a + (b - a) * ((x + 0.5) / 16.0))); }
}

TEST_P(ImmediatePixelTest, AQuadShowsItsInterpolatedColoursAndTextureCoordinates)
{
    StartPlainFrame();
    Quad(-1, -1, 1, 1, 0, red, blue);
    for (int x : {1, 4, 8, 14})
        EXPECT_TRUE(NearRGBA(Pixel(x, 8), Ramp(255, 0, x), 0, Ramp(0, 255, x), 255)) << x;

    // Modulated by a texture white on the left and black on the right, chosen by u.
    Prismal::PropertySheet sheet;
    const TextureID halves = RowTexture({255, 255, 255, 255, 0, 0, 0, 255});
    StartPlainFrame();
    TextureCombinersHandle* combiners = ModulateWith(halves, sheet, 2);
    Quad(-1, -1, 1, 1, 0, red, blue);
    EXPECT_TRUE(NearRGBA(Pixel(4, 8), Ramp(255, 0, 4), 0, Ramp(0, 255, 4), 255));
    EXPECT_TRUE(NearRGBA(Pixel(12, 8), 0, 0, 0, 255));
    device->DeleteTextureCombiners(combiners);
}

TEST_P(ImmediatePixelTest, LongPrimitivesSplitIntoBatchesStillCoverTheirPixels)
{
    // 3000 triangle vertices: the first 2046 cover the left half in red, the rest the right half in green.
    StartPlainFrame();
    device->ImmediateBegin(kPrimitiveTriangles);
    auto half = [&](float x0, float x1, int triangles) {
        const float corners[6][2] = {{x0, -1}, {x0, 1}, {x1, 1}, {x0, -1}, {x1, 1}, {x1, -1}};
        for (int t = 0; t < triangles; ++t)
            for (int k = 0; k < 3; ++k)
                device->ImmediateVertex(corners[(t % 2) * 3 + k][0], corners[(t % 2) * 3 + k][1], 0);
    };
    device->ImmediateColor(1, 0, 0, 1);
    half(-1, 0, 682);
    device->ImmediateColor(0, 1, 0, 1);
    half(0, 1, 318);
    device->ImmediateEnd();
    EXPECT_TRUE(NearRGBA(Pixel(1, 1), 255, 0, 0, 255));
    EXPECT_TRUE(NearRGBA(Pixel(7, 14), 255, 0, 0, 255));
    EXPECT_TRUE(NearRGBA(Pixel(8, 1), 0, 255, 0, 255));
    EXPECT_TRUE(NearRGBA(Pixel(15, 15), 0, 255, 0, 255));

    // A 3000-vertex strip across the screen, split after 2044 vertices, covers it from edge to edge.
    StartPlainFrame();
    device->ImmediateBegin(kPrimitiveTriangleStrip);
    device->ImmediateColor(0, 0, 1, 1);
    for (int i = 0; i < 3000; ++i)
        device->ImmediateVertex(-1.0f + 2.0f * float(i / 2) / 1499.0f, i % 2 ? 1.0f : -1.0f, 0);
    device->ImmediateEnd();
    for (int x : {0, 5, 10, 11, 15})
        for (int y : {0, 15})
            EXPECT_TRUE(NearRGBA(Pixel(x, y), 0, 0, 255, 255)) << x << "," << y;
}

TEST_P(ImmediatePixelTest, TheCubeShapeCoversItsSquare)
{
    StartPlainFrame();
    device->ImmediateColor(1, 1, 1, 1);
    device->ImmediateShape(0, 0, 0, 0.5f, 0);
    // Half-extent 0.5 in clip space: pixels 4 to 11 on both axes.
    for (int p : {4, 8, 11})
        EXPECT_TRUE(NearRGBA(Pixel(p, p), 255, 255, 255, 255)) << p;
    for (int p : {3, 12})
        EXPECT_TRUE(NearRGBA(Pixel(p, 8), 0, 0, 0, 0)) << p;
}

TEST_P(ImmediatePixelTest, ScreenshotsAndImageReadBacksMatchWhatWasDrawn)
{
    StartPlainFrame();
    Quad(-1, -1, 0, 1, 0, red, red);
    Quad(0, -1, 1, 1, 0, green, blue);
    std::vector<uint8_t> rgba(16 * 16 * 4);
    ASSERT_TRUE(device->CaptureScreenshot(0, 0, 16, 16, rgba.data()));
    EXPECT_TRUE(NearRGBA({rgba.begin(), rgba.begin() + 4}, 255, 0, 0, 255));

    for (int format : {kTexFormatRGB24, kTexFormatARGB32})
    {
        SCOPED_TRACE(format);
        const int bytes = format == kTexFormatRGB24 ? 3 : 4;
        std::vector<uint8_t> pixels(16 * 16 * size_t(bytes), 0xEE);
        ImageReference image(16, 16, 16 * bytes, format, pixels.data());
        ASSERT_TRUE(device->ReadbackImage(image, 0, 0, 16, 16, 0, 0));
        for (size_t i = 0; i < 16 * 16; ++i)
        {
            const uint8_t* in = &rgba[i * 4];
            const uint8_t* out = &pixels[i * size_t(bytes)];
            if (format == kTexFormatRGB24)
                ASSERT_TRUE(out[0] == in[0] && out[1] == in[1] && out[2] == in[2]) << i;
            else
                ASSERT_TRUE(out[0] == in[3] && out[1] == in[0] && out[2] == in[1] && out[3] == in[2]) << i;
        }
    }
}

TEST_P(ImmediatePixelTest, ARenderTextureRoundTripShowsWhatWasDrawnIntoIt)
{
    // Into a texture surface with depth: a far blue quad, then a near red one over its left half and a far
    // green one over its right half that the depth test hides. The texture's GL name exists before its
    // surface, as a render texture makes it.
    const TextureID colorID = RowTexture(std::vector<uint8_t>(4, 0));
    RenderSurfaceBase* color = device->CreateRenderColorSurface(colorID, 16, 16, 1, 0, kTexDim2D, 0, 0);
    RenderSurfaceBase* depth = device->CreateRenderDepthSurface(TextureID(), 16, 16, 1, kTexDim2D, 2, 0);
    ASSERT_NE(color, nullptr);
    ASSERT_NE(depth, nullptr);
    device->SetRenderTargets(1, &color, depth, 0, -1);
    StartPlainFrame(true);
    Quad(-1, -1, 1, 1, 0.5f, blue, blue);
    Quad(-1, -1, 0, 1, 0.0f, red, red);
    Quad(0, -1, 1, 1, 0.9f, green, green);
    EXPECT_TRUE(NearRGBA(Pixel(3, 8), 255, 0, 0, 255));
    EXPECT_TRUE(NearRGBA(Pixel(12, 8), 0, 0, 255, 255));

    // Back on the back buffer, the texture drawn over the whole of it.
    RenderSurfaceBase* back[1] = {device->GetBackBufferColorSurface()};
    device->SetRenderTargets(1, back, device->GetBackBufferDepthSurface(), 0, -1);
    Prismal::PropertySheet sheet;
    StartPlainFrame();
    TextureCombinersHandle* combiners = ModulateWith(colorID, sheet, 16);
    Quad(-1, -1, 1, 1, 0, white, white);
    EXPECT_TRUE(NearRGBA(Pixel(3, 8), 255, 0, 0, 255));
    EXPECT_TRUE(NearRGBA(Pixel(12, 8), 0, 0, 255, 255));
    device->DeleteTextureCombiners(combiners);
    device->DestroyRenderSurface(color);
    device->DestroyRenderSurface(depth);
}

INSTANTIATE_TEST_SUITE_P(Devices, ImmediatePixelTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "ES3" : "ES2"; });
