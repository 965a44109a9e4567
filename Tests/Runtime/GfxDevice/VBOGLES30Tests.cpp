/*
 * Checks when GLES 3 vertex and index data gets a GL buffer, when a stream moves to another
 * buffer, and what survives a lost context. The mesh tests build a four-vertex quad through the
 * fixture, then draw, map, refill or reload it and read the outcome from the stream record. The
 * dynamic and immediate tests go through the device instead and look at the uploads and draws that
 * follow. Call counts start where a test constructs its GLESCallRecorder or last clears it, so the
 * position of that line is part of the expectation. Buffer reuse depends on frames passing, so a
 * test that expects a buffer to be free steps the device forward first.
 */
#include "Runtime/GfxDevice/DataBufferGLES30.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/VBOGLES30.h"
#include "Tests/Common/GLESCallRecorder.h"
#include "Tests/Runtime/GfxDevice/ES3DeviceTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

using namespace Nerra;
using NerraTest::GLCall;
using NerraTest::GLESCallRecorder;

namespace
{
    // A mesh buffer of four positions (stride 12) in stream 0 and the indices given.
    class ES3VBOTest : public NerraTest::ES3DeviceTest
    {
    protected:
        // The stream mode is set before the first vertex upload. The default indices form two
        // triangles, 0 1 2 and 3 0 2. The caller owns the result in the sense that it must hand it
        // to DeleteVBO before the test ends.
        GLES3VBO* MakeQuadMesh(int streamMode = 0, std::vector<uint16_t> indices = {0, 1, 2, 3, 0, 2})
        {
            GLES3VBO* vbo = static_cast<GLES3VBO*>(device->CreateVBO());
            vbo->SetVertexStreamMode(0, streamMode);
            const float positions[12] = {-1, -1, 0, -1, 1, 0, 1, 1, 0, 1, -1, 0};
            VertexBufferData data;
            data.vertexCount = 4;
            FillDefaultChannelLayout(1u << kVertexChannelPosition, data.channels);
            data.streams[0].channelMask = 1u << kVertexChannelPosition;
            data.streams[0].stride = 12;
            // This points at a local array that is gone once the function returns, so
            // UpdateVertexData has to take what it needs during the call.
            data.buffer = reinterpret_cast<const uint8_t*>(positions);
            vbo->UpdateVertexData(data);
            m_Indices = std::move(indices);
            IndexBufferData index;
            index.indices = m_Indices.data();
            index.count = int(m_Indices.size());
            vbo->UpdateIndexData(index);
            return vbo;
        }
        ChannelBindings PositionBindings() const
        {
            ChannelBindings bindings;
            bindings.Bind(kVertexChannelPosition, ChannelBindings::GetDefaultTarget(kVertexChannelPosition));
            return bindings;
        }
        // Ends the current frame before starting another, so it must be called with a frame
        // already open. Tests use it to let buffers age out of use.
        void NextFrame()
        {
            device->EndFrame();
            device->BeginFrame();
        }

        // Keeps the index array alive after MakeQuadMesh returns. A second call in the same test
        // replaces it.
        std::vector<uint16_t> m_Indices;
    };

    // The bytes last given to glBufferData for GL_ELEMENT_ARRAY_BUFFER.
    std::vector<uint8_t> s_ElementData;
    // Has the signature of glBufferData so that a test can put it in gGL.BufferData. It forwards
    // to ::glBufferData directly, because going through the table entry would lead back here.
    // Uploads with null data only reserve storage and leave the captured bytes as they were; a
    // later upload with data replaces an earlier one.
    void CaptureElementData(GLenum target, GLsizeiptr size, const void* data, GLenum usage)
    {
        if (target == GL_ELEMENT_ARRAY_BUFFER && data)
            s_ElementData.assign(static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + size);
        ::glBufferData(target, size, data, usage);
    }
}

TEST_F(ES3VBOTest, AStreamRotatesOnlyWhenItsBufferMayStillBeRead)
{
    GLES3VBO* vbo = MakeQuadMesh(2);
    const ChannelBindings bindings = PositionBindings();
    VertexStreamData mapped;
    // Two frames after it was made the buffer is free: the first mapping keeps buffer 0.
    NextFrame();
    NextFrame();
    ASSERT_TRUE(vbo->MapVertexStream(mapped, 0));
    EXPECT_EQ(mapped.vertexCount, 4);
    EXPECT_EQ(mapped.stride, 12);
    vbo->UnmapVertexStream(0);
    // Remembered so that the rotation below can be shown to use a different buffer and not just a
    // different slot number.
    const DataBufferGLES30* first = vbo->GetStreamRecord(0).buffers[0];
    EXPECT_EQ(vbo->GetStreamRecord(0).current, 0);

    // The draw puts buffer 0 in use in this very frame, so the mapping that follows has to move on
    // to slot 1.
    vbo->DrawVBO(bindings, 0, 6, kPrimitiveTriangles, 0, 4);
    ASSERT_TRUE(vbo->MapVertexStream(mapped, 0));
    vbo->UnmapVertexStream(0);
    EXPECT_EQ(vbo->GetStreamRecord(0).current, 1);
    EXPECT_NE(vbo->GetStreamRecord(0).buffers[1], first);
    EXPECT_NE(vbo->GetStreamRecord(0).buffers[1], nullptr);

    // Two frames without a draw: the current buffer is free again and reused.
    vbo->DrawVBO(bindings, 0, 6, kPrimitiveTriangles, 0, 4);
    // The first step only ends the frame that holds the draw. The second and third then end two
    // frames without one, which is why three calls are needed here.
    NextFrame();
    NextFrame();
    NextFrame();
    ASSERT_TRUE(vbo->MapVertexStream(mapped, 0));
    vbo->UnmapVertexStream(0);
    EXPECT_EQ(vbo->GetStreamRecord(0).current, 1);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));

    // Without mapping the CPU copy is handed out and uploaded on unmap.
    GetGraphicsCaps().hasMapBufferRange = false;
    ASSERT_TRUE(vbo->MapVertexStream(mapped, 0));
    // Constructed after the mapping, so the single glBufferSubData counted below can only come
    // from the unmap.
    GLESCallRecorder recorder;
    vbo->UnmapVertexStream(0);
    EXPECT_EQ(recorder.CallsTo("glBufferSubData").size(), 1u);
    EXPECT_FALSE(vbo->IsVertexStreamMapped(0));
    device->DeleteVBO(vbo);
}

TEST_F(ES3VBOTest, NewDataOfTheSameLayoutEveryFrameKeepsTheVertexArraysAndSparesBuffersInUse)
{
    GLES3VBO* vbo = MakeQuadMesh();
    const ChannelBindings bindings = PositionBindings();
    GLESCallRecorder recorder;
    float positions[12] = {-1, -1, 0, -1, 1, 0, 1, 1, 0, 1, -1, 0};
    VertexBufferData data;
    data.vertexCount = 4;
    FillDefaultChannelLayout(1u << kVertexChannelPosition, data.channels);
    data.streams[0].channelMask = 1u << kVertexChannelPosition;
    data.streams[0].stride = 12;
    data.buffer = reinterpret_cast<const uint8_t*>(positions);
    for (int frame = 0; frame < 9; ++frame)
    {
        // A different first coordinate in each frame lets the memcmp below tell fresh data from
        // that of the frame before.
        positions[0] = float(frame);
        const GLES3VBO::StreamRecord& record = vbo->GetStreamRecord(0);
        // The in-use flags are sampled before the update, since the update may change which buffer
        // is current. The record is a reference, so record.current read afterwards is the slot
        // that received the new data.
        bool inUse[3] = {};
        for (int i = 0; i < 3; ++i)
            inUse[i] = record.buffers[i] != nullptr && record.buffers[i]->IsInUse();
        vbo->UpdateVertexData(data);
        // The new data never goes into a buffer a draw of the last two frames may still read.
        EXPECT_FALSE(inUse[record.current]) << frame;
        EXPECT_EQ(std::memcmp(record.cpuCopy, positions, sizeof(positions)), 0) << frame;
        vbo->DrawVBO(bindings, 0, 6, kPrimitiveTriangles, 0, 4);
        NextFrame();
    }
    // One vertex array for each of the stream's three buffers, none made again.
    EXPECT_EQ(recorder.CallsTo("glGenVertexArrays").size(), 3u);
    EXPECT_TRUE(recorder.CallsTo("glDeleteVertexArrays").empty());
    EXPECT_EQ(recorder.CallsTo("glDrawElements").size(), 9u);

    // More vertices than the buffers hold, or another layout: the buffers and vertex arrays are made anew.
    recorder.Clear();
    const float more[24] = {};
    // Eight vertices of 12 bytes need 96 bytes where the buffers were made for 48. Channels and
    // stride stay the same, so the larger count alone forces the rebuild.
    data.vertexCount = 8;
    data.buffer = reinterpret_cast<const uint8_t*>(more);
    vbo->UpdateVertexData(data);
    EXPECT_FALSE(recorder.CallsTo("glDeleteVertexArrays").empty());
    EXPECT_EQ(vbo->GetStreamRecord(0).current, 0);
    // Nothing has been drawn since the rebuild. Vertex arrays are made by the draw that needs
    // them, so the count goes from 0 to 1 only after DrawVBO.
    EXPECT_EQ(vbo->GetVertexArrayCount(), 0);
    vbo->DrawVBO(bindings, 0, 6, kPrimitiveTriangles, 0, 8);
    EXPECT_EQ(vbo->GetVertexArrayCount(), 1);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    device->DeleteVBO(vbo);
}

TEST_F(ES3VBOTest, ANinthBindingsCombinationDrawsWithoutMakingAVertexArray)
{
    GLES3VBO* vbo = MakeQuadMesh();
    GLESCallRecorder recorder;
    // Position fed to nine different inputs, with the plain binding each time beside it.
    const int targets[9] = {5, 6, 7, 8, 9, 10, 11, 12, 3};
    for (int target : targets)
    {
        ChannelBindings bindings = PositionBindings();
        bindings.Bind(kVertexChannelPosition, target);
        vbo->DrawVBO(bindings, 0, 6, kPrimitiveTriangles, 0, 4);
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR)) << target;
    }
    // Nine combinations but eight vertex arrays: the cache is full after target 12, and target 3
    // gets none.
    EXPECT_EQ(recorder.CallsTo("glGenVertexArrays").size(), 8u);
    EXPECT_EQ(recorder.CallsTo("glDrawElements").size(), 9u);
    EXPECT_EQ(vbo->GetVertexArrayCount(), 8);
    // The ninth was set up directly, with no vertex array bound for its draw.
    const std::vector<GLCall> binds = recorder.CallsTo("glBindVertexArray");
    // The sum is 32, four binds for each of the eight draws that have a vertex array, which leaves
    // none for the ninth.
    EXPECT_EQ(binds.size(), 8u * 2 + 8u * 2);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));

    // A repeated combination reuses its vertex array.
    recorder.Clear();
    ChannelBindings again = PositionBindings();
    // Target 5 was the first in the list, so its vertex array is among the eight kept. Repeating
    // target 3 would not show reuse.
    again.Bind(kVertexChannelPosition, 5);
    vbo->DrawVBO(again, 0, 6, kPrimitiveTriangles, 0, 4);
    EXPECT_TRUE(recorder.CallsTo("glGenVertexArrays").empty());
    device->DeleteVBO(vbo);
}

TEST_F(ES3VBOTest, MeshQuadsDrawAsTrianglesFromAPooledIndexBuffer)
{
    GLES3VBO* vbo = MakeQuadMesh(0, {0, 1, 2, 3, 0, 1, 2, 3});
    EXPECT_TRUE(vbo->HasNoIndexBuffer());
    // Four vertices of 12 bytes give 48, and eight 16-bit indices give 16. The indices count even
    // though the mesh has no index buffer of its own.
    EXPECT_EQ(vbo->GetRuntimeMemorySize(), 48u + 16u);
    // Clears the statistics so that the triangle count below covers this one draw.
    device->GetFrameStats().ResetFrame();
    s_ElementData.clear();
    // The hook is in place for the one draw only, so the captured bytes are the indices uploaded
    // by that draw and not those from building the mesh.
    const auto real = gGL.BufferData;
    gGL.BufferData = &CaptureElementData;
    GLESCallRecorder recorder;
    vbo->DrawVBO(PositionBindings(), 0, 8, kPrimitiveQuads, 0, 4);
    gGL.BufferData = real;
    const std::vector<GLCall> draws = recorder.CallsTo("glDrawElements");
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0].args[0], std::to_string(GL_TRIANGLES));
    // A quad a b c d becomes the triangles a b c and a c d, so four indices turn into six. The
    // eight stored here give twelve indices and four triangles.
    EXPECT_EQ(draws[0].args[1], "12");
    EXPECT_EQ(device->GetFrameStats().GetDrawStats().tris, 4);
    std::vector<uint16_t> sent(s_ElementData.size() / 2);
    std::memcpy(sent.data(), s_ElementData.data(), s_ElementData.size());
    EXPECT_EQ(sent, (std::vector<uint16_t>{0, 1, 2, 0, 2, 3, 0, 1, 2, 0, 2, 3}));

    // A range past the stored indices draws nothing.
    recorder.Clear();
    // Only eight indices are stored, so eight more from a start beyond zero run over the end. The
    // whole draw is dropped; it isn't shortened to the part that exists.
    vbo->DrawVBO(PositionBindings(), 4, 8, kPrimitiveQuads, 0, 4);
    EXPECT_TRUE(recorder.CallsTo("glDrawElements").empty());
    device->DeleteVBO(vbo);
}

TEST_F(ES3VBOTest, ContextLossRebuildsTheBuffersFromTheCPUCopies)
{
    GLES3VBO* vbo = MakeQuadMesh();
    // Drawn once before the reload so that a vertex array exists. Otherwise the zero expected
    // afterwards would prove nothing.
    vbo->DrawVBO(PositionBindings(), 0, 6, kPrimitiveTriangles, 0, 4);
    EXPECT_EQ(vbo->GetVertexArrayCount(), 1);
    device->ReloadResources();
    EXPECT_EQ(vbo->GetVertexArrayCount(), 0);
    ASSERT_NE(vbo->GetStreamRecord(0).buffers[0], nullptr);
    EXPECT_TRUE(vbo->GetStreamRecord(0).buffers[0]->HasStorage());
    ASSERT_NE(vbo->GetIndexBuffer(), nullptr);
    // Six indices of two bytes each.
    EXPECT_EQ(vbo->GetIndexBuffer()->GetSize(), 12u);
    GLESCallRecorder recorder;
    vbo->DrawVBO(PositionBindings(), 0, 6, kPrimitiveTriangles, 0, 4);
    EXPECT_EQ(recorder.CallsTo("glDrawElements").size(), 1u);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    device->DeleteVBO(vbo);
}

// Contents written past the CPU copy (mapped, or by transform feedback) go with the context: the stream
// reports itself lost, so that its owner writes it again, until it is written.
TEST_F(ES3VBOTest, StreamsWrittenPastTheirCopyAreLostWithTheContextUntilWrittenAgain)
{
    // The mapped case depends on this. Without mapping the CPU copy is handed out and uploaded, so
    // the contents would never go past the copy.
    ASSERT_TRUE(IsBufferMappingAllowedGLES30());
    enum Fill { kGiven, kMapped, kFeedback };
    const struct
    {
        Fill fill;
        bool lost;
    } cases[] = { { kGiven, false }, { kMapped, true }, { kFeedback, true } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "fill " << int(c.fill));
        GLES3VBO* vbo = MakeQuadMesh(c.fill == kFeedback ? 2 : 1);
        // Writes all four vertices. A failed ASSERT inside a lambda leaves only the lambda, so the
        // calls are wrapped in ASSERT_NO_FATAL_FAILURE to stop the test as well.
        auto map = [&] {
            VertexStreamData mapped;
            ASSERT_TRUE(vbo->MapVertexStream(mapped, 0));
            const float positions[12] = { -1, -1, 0, -1, 1, 0, 1, 1, 0, 1, -1, 0 };
            std::memcpy(mapped.buffer, positions, sizeof(positions));
            vbo->UnmapVertexStream(0);
        };
        if (c.fill == kMapped)
        {
            ASSERT_NO_FATAL_FAILURE(map());
        }
        else if (c.fill == kFeedback)
        {
            // No feedback pass is run. Asking for the target is enough for the stream to count as
            // written past its copy.
            EXPECT_NE(vbo->GetTransformFeedbackTarget(), 0u);
        }
        // The flag describes contents already gone, so it stays false until the context is
        // actually reloaded.
        EXPECT_FALSE(vbo->IsVertexBufferLost());
        device->ReloadResources();
        EXPECT_EQ(vbo->IsVertexBufferLost(), c.lost);
        ASSERT_NE(vbo->GetStreamRecord(0).buffers[0], nullptr) << "a buffer to write again";
        EXPECT_TRUE(vbo->GetStreamRecord(0).buffers[0]->HasStorage());
        ASSERT_NO_FATAL_FAILURE(map());
        EXPECT_FALSE(vbo->IsVertexBufferLost());
        // A new layout is new contents too.
        device->ReloadResources();
        VertexBufferData layout;
        layout.vertexCount = 4;
        FillDefaultChannelLayout(1u << kVertexChannelPosition, layout.channels);
        layout.streams[0].channelMask = 1u << kVertexChannelPosition;
        layout.streams[0].stride = 12;
        // layout.buffer is never assigned here. The vertex count and channel layout alone are
        // enough to end the lost state.
        vbo->UpdateVertexData(layout);
        EXPECT_FALSE(vbo->IsVertexBufferLost());
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
        device->DeleteVBO(vbo);
    }
}

TEST_F(ES3VBOTest, TransformFeedbackTargetsAreFeedbackBuffersThatRotateWhenInUse)
{
    GLES3VBO* vbo = MakeQuadMesh(2);
    // A buffer counts as in use in the two frames after it is made.
    NextFrame();
    NextFrame();
    // This request may itself make a buffer, which would then count as in use. Its result is
    // replaced below, once two more frames have passed.
    GLuint first = vbo->GetTransformFeedbackTarget();
    NextFrame();
    NextFrame();
    first = vbo->GetTransformFeedbackTarget();
    EXPECT_NE(first, 0u);
    EXPECT_EQ(vbo->GetStreamRecord(0).buffers[0]->GetUsage(), uint32_t(kDataBufferTransformFeedback));
    // Asking twice with no draw between gives the same buffer, so it is the draw that causes the
    // rotation and not the request.
    EXPECT_EQ(vbo->GetTransformFeedbackTarget(), first);
    vbo->DrawVBO(PositionBindings(), 0, 6, kPrimitiveTriangles, 0, 4);
    const GLuint second = vbo->GetTransformFeedbackTarget();
    EXPECT_NE(second, first);
    const GLES3VBO::StreamRecord& record = vbo->GetStreamRecord(0);
    EXPECT_EQ(record.buffers[record.current]->GetName(), second);
    EXPECT_EQ(record.buffers[record.current]->GetUsage(), uint32_t(kDataBufferTransformFeedback));
    device->DeleteVBO(vbo);
}

namespace
{
    // One row of the table below: the vertex count and the mapping capability are the input, the
    // other two fields the expected outcome.
    struct ChunkCase
    {
        int vertices;
        bool mapping;
        bool mapped;     // a glMapBufferRange for the vertices
        bool buffered;   // drawn from a GL buffer
    };
}

TEST_F(ES3VBOTest, DynamicChunksUseClientMemoryUnlessLargeEnough)
{
    // Stride 24: position and normal.
    const uint32_t mask = (1u << kVertexChannelPosition) | (1u << kVertexChannelNormal);
    // The rows sit on both sides of the limits. The same 984 bytes get a buffer with mapping and
    // stay in client memory without it. At 24 bytes a vertex, 42 vertices make 1008 bytes, so 43
    // is the first count to reach 1024.
    const ChunkCase cases[] = {
        {40, true, false, false},   // 960 bytes
        {41, true, true, true},     // 984 bytes, mapped
        {41, false, false, false},  // unmapped needs 1024 bytes for a buffer
        {43, false, false, true},   // 1032 bytes, uploaded
    };
    ChannelBindings bindings;
    bindings.Bind(kVertexChannelPosition, ChannelBindings::GetDefaultTarget(kVertexChannelPosition));
    bindings.Bind(kVertexChannelNormal, ChannelBindings::GetDefaultTarget(kVertexChannelNormal));
    for (const ChunkCase& c : cases)
    {
        // Set before GetChunk, which hands out the memory to write to and so depends on whether
        // mapping can be used.
        GetGraphicsCaps().hasMapBufferRange = c.mapping;
        DynamicGLES3VBO& dynamic = *static_cast<DynamicGLES3VBO*>(device->GetDynamicVBO());
        // Constructed before GetChunk so that a mapping made there, ahead of the draw, is counted
        // too.
        GLESCallRecorder recorder;
        void* vertices = nullptr;
        void* indices = nullptr;
        ASSERT_TRUE(dynamic.GetChunk(mask, c.vertices, 3, kPrimitiveTriangles, &vertices, &indices));
        std::memset(vertices, 0, size_t(c.vertices) * 24);
        const uint16_t tri[3] = {0, 1, 2};
        std::memcpy(indices, tri, sizeof(tri));
        dynamic.ReleaseChunk(c.vertices, 3);
        // Checked between release and draw, the only point where the choice is visible: after
        // DrawChunk the vertex buffer is null in all the cases.
        EXPECT_EQ(dynamic.GetVertexBuffer() != nullptr, c.buffered) << c.vertices << c.mapping;
        dynamic.DrawChunk(bindings);
        EXPECT_EQ(recorder.CallsTo("glMapBufferRange").size(), c.mapped ? 1u : 0u) << c.vertices << c.mapping;
        const std::vector<GLCall> draws = recorder.CallsTo("glDrawElements");
        ASSERT_EQ(draws.size(), 1u);
        // Client indices are a pointer, never an offset into a buffer.
        EXPECT_EQ(draws[0].args[3], "ptr");
        EXPECT_EQ(dynamic.GetVertexBuffer(), nullptr);
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    }
}

TEST_F(ES3VBOTest, ADynamicQuadChunkIndexesTwoTrianglesPerQuad)
{
    DynamicGLES3VBO& dynamic = *static_cast<DynamicGLES3VBO*>(device->GetDynamicVBO());
    ChannelBindings bindings;
    bindings.Bind(kVertexChannelPosition, ChannelBindings::GetDefaultTarget(kVertexChannelPosition));
    void* vertices = nullptr;
    // No indices are asked for, with a count of 0 and a null pointer. The draw works them out from
    // the eight vertices.
    ASSERT_TRUE(dynamic.GetChunk(1u << kVertexChannelPosition, 8, 0, 2, &vertices, nullptr));
    std::memset(vertices, 0, 8 * 12);
    dynamic.ReleaseChunk(8, 0);
    s_ElementData.clear();
    const auto real = gGL.BufferData;
    gGL.BufferData = &CaptureElementData;
    device->GetFrameStats().ResetFrame();
    GLESCallRecorder recorder;
    dynamic.DrawChunk(bindings);
    gGL.BufferData = real;
    std::vector<uint16_t> sent(s_ElementData.size() / 2);
    std::memcpy(sent.data(), s_ElementData.data(), s_ElementData.size());
    // Each quad's triangles are 0 1 2 and 0 2 3 turned so that the first corner comes last, which
    // keeps the winding. GLES 3.0 takes flat outputs from a triangle's last vertex, so both halves
    // of a quad share that corner's values. The second quad is the same pattern plus 4.
    EXPECT_EQ(sent, (std::vector<uint16_t>{1, 2, 0, 2, 3, 0, 5, 6, 4, 6, 7, 4}));
    const std::vector<GLCall> draws = recorder.CallsTo("glDrawElements");
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0].args[1], "12");
    EXPECT_EQ(device->GetFrameStats().GetDrawStats().tris, 4);
    // The CPU arrays are emptied, not freed.
    EXPECT_GT(dynamic.GetVertexArrayCapacity(), 0u);
}

TEST_F(ES3VBOTest, ImmediateBatchesUseAPooledBufferFrom2048Bytes)
{
    // An immediate vertex takes 220 bytes, so 9 vertices make 1980 bytes and 10 make 2200, one on
    // each side of 2048. The tenth vertex completes no triangle, and GL ignores it when drawing.
    for (int n : {9, 10})
    {
        GLESCallRecorder recorder;
        device->ImmediateBegin(kPrimitiveTriangles);
        for (int i = 0; i < n; ++i)
            device->ImmediateVertex(float(i % 3) * 0.5f, 0, 0);
        device->ImmediateEnd();
        // Looks through the uploads for one of exactly the batch's size, so others don't disturb
        // the result. The recorder keeps arguments as text, hence the to_string.
        bool uploaded = false;
        for (const GLCall& call : recorder.CallsTo("glBufferData"))
            uploaded = uploaded || call.args[1] == std::to_string(n * 220);
        EXPECT_EQ(uploaded, n == 10) << n;
        EXPECT_EQ(recorder.CallsTo("glDrawArrays").size(), 1u);
    }
    // Eight quad vertices: twelve indices, four triangles, from the 512-quad buffer made once.
    for (int round = 0; round < 2; ++round)
    {
        device->GetFrameStats().ResetFrame();
        GLESCallRecorder recorder;
        device->ImmediateBegin(kPrimitiveQuads);
        for (int i = 0; i < 8; ++i)
            device->ImmediateVertex(0, 0, 0);
        device->ImmediateEnd();
        const std::vector<GLCall> draws = recorder.CallsTo("glDrawElements");
        ASSERT_EQ(draws.size(), 1u);
        EXPECT_EQ(draws[0].args[1], "12");
        EXPECT_EQ(device->GetFrameStats().GetDrawStats().tris, 4);
        bool quadBuffer = false;
        for (const GLCall& call : recorder.CallsTo("glBufferData"))
            quadBuffer = quadBuffer || call.args[1] == "6144";
        EXPECT_EQ(quadBuffer, round == 0);
    }
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}
