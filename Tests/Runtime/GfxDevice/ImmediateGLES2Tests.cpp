#include "Runtime/GfxDevice/GfxDeviceGLES20.h"
#include "Tests/Common/GLESCallRecorder.h"
#include "Tests/Runtime/GfxDevice/RecordingES2Device.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Nerra;
using NerraTest::GLCall;
using NerraTest::GLESCallRecorder;
using NerraTest::LogCapture;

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
            EXPECT_EQ(bind.args[1], "0");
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
