/*
 * Runs the ES2 vertex buffers, the dynamic chunk buffer, static batching and CPU skinning against
 * a GL context, and checks them through recorded GL calls, frame statistics and pixels read back.
 * The fixture supplies the device and a program with position at location 0 and colour at location
 * 1, which the shared bindings feed. A typical test fills a buffer, clears the screen or the
 * statistics, draws and then compares. The device, its statistics and the mask of enabled
 * attribute arrays carry over from one draw to the next, so tests reset what they are about to
 * count. Skinning tests also need a job scheduler alive from the first queued mesh until
 * EndSkinning.
 */
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/SkinJob.h"
#include "Runtime/GfxDevice/VBOGLES2.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Textures/Image/TextureFormat.h"
#include "Runtime/Threads/Jobs/JobScheduler.h"
#include "Tests/Common/GLESCallRecorder.h"
#include "Tests/Runtime/GfxDevice/ES2ProgramTestSupport.h"

#include <cstring>
#include <memory>
#include <vector>

using namespace Nerra;
using NerraTest::ES2ProgramTest;
using NerraTest::GLCall;
using NerraTest::GLESCallRecorder;
using NerraTest::LogCapture;

namespace
{
    std::string Str(long long value) { return std::to_string(value); }

    // Position (3 floats) and colour (4 bytes) interleaved in stream 0, stride 16.
    struct Vertex
    {
        float x, y, z;
        uint8_t rgba[4];
    };

    // The result borrows the vector's storage, so the vector has to live until the upload that
    // reads it has returned. A temporary passed within the same call expression lives long enough.
    VertexBufferData PositionColourData(const std::vector<Vertex>& vertices)
    {
        VertexBufferData data;
        data.channels[kVertexChannelPosition] = {0, 0, kVertexChannelFormatFloat, 3};
        data.channels[kVertexChannelColor] = {0, 12, kVertexChannelFormatColor, 1};
        data.streams[0].channelMask = (1u << kVertexChannelPosition) | (1u << kVertexChannelColor);
        data.streams[0].stride = sizeof(Vertex);
        data.vertexCount = int(vertices.size());
        data.buffer = reinterpret_cast<const uint8_t*>(vertices.data());
        return data;
    }

    // Colour-only vertices of a given stride, to make vertex data of an exact size.
    struct Bytes
    {
        std::vector<uint8_t> bytes;
        VertexBufferData data;
        // Only the 4 colour bytes are declared as a channel; the stride alone sets the total, so
        // Bytes(5, 205) gives 1025 bytes. The stride is narrowed to 8 bits and must stay below
        // 256.
        Bytes(int stride, int vertices)
        {
            bytes.assign(size_t(stride) * size_t(vertices), 0x5A);
            data.channels[kVertexChannelColor] = {0, 0, kVertexChannelFormatColor, 1};
            data.streams[0].channelMask = 1u << kVertexChannelColor;
            data.streams[0].stride = uint8_t(stride);
            data.vertexCount = vertices;
            data.buffer = bytes.data();
        }
    };

    // Position to input 1 (location 0), colour to input 2 (location 1).
    ChannelBindings PositionColourBindings()
    {
        ChannelBindings bindings;
        bindings.Bind(kShaderChannelVertex, 1);
        bindings.Bind(kShaderChannelColor, 2);
        return bindings;
    }

    // A full-screen pair of triangles as a quad (corners in order around the rectangle).
    std::vector<Vertex> ScreenQuad(uint8_t r, uint8_t g, uint8_t b)
    {
        // With this corner order, the triangles (0, 1, 2) and (0, 2, 3) share the diagonal from
        // bottom left to top right.
        return {{-1, -1, 0, {r, g, b, 255}}, {1, -1, 0, {r, g, b, 255}}, {1, 1, 0, {r, g, b, 255}},
                {-1, 1, 0, {r, g, b, 255}}};
    }

    class VBOGLES2Test : public ES2ProgramTest
    {
    protected:
        void SetUp() override
        {
            ES2ProgramTest::SetUp();
            // A fatal assertion in the base SetUp returns only from that function, so without this
            // check the GL calls below would run on a set-up that failed.
            if (HasFatalFailure())
                return;
            // Stands for the program the per-draw set-up will bind: position at 0, colour at 1.
            const char* vs = "attribute vec4 p; attribute vec4 c; varying vec4 v; void main() { v = c; gl_Position = p; }";
            // ES2 fragment shaders have no default float precision, so the shader needs the
            // precision statement to compile.
            const char* fs = "precision mediump float; varying vec4 v; void main() { gl_FragColor = v; }";
            // The attribute locations are bound before the link because GL applies them only when
            // a program is linked. Deleting a shader once it is attached only marks it; GL keeps
            // it for as long as the program holds it.
            program = ::glCreateProgram();
            for (auto [type, text] : {std::pair{GLenum(GL_VERTEX_SHADER), vs}, std::pair{GLenum(GL_FRAGMENT_SHADER), fs}})
            {
                GLuint shader = ::glCreateShader(type);
                ::glShaderSource(shader, 1, &text, nullptr);
                ::glCompileShader(shader);
                ::glAttachShader(program, shader);
                ::glDeleteShader(shader);
            }
            ::glBindAttribLocation(program, 0, "p");
            ::glBindAttribLocation(program, 1, "c");
            ::glLinkProgram(program);
            GLint linked = 0;
            ::glGetProgramiv(program, GL_LINK_STATUS, &linked);
            ASSERT_EQ(linked, 1);
            ::glUseProgram(program);
            ::glDisable(GL_DEPTH_TEST);
            ::glDisable(GL_CULL_FACE);
        }
        void TearDown() override
        {
            // Destroys the buffers while the context is still there for the GL calls below. Left
            // to the destructor of the fixture, they would outlive whatever the base TearDown
            // takes down.
            vbos.clear();
            ::glUseProgram(0);
            ::glDeleteProgram(program);
            ES2ProgramTest::TearDown();
        }
        // Hands the new buffer to the fixture, which frees it in TearDown. The vector stores
        // pointers, so a returned reference stays valid when later calls make the vector grow.
        GLES2VBO& NewVBO()
        {
            VBO* vbo = device->CreateVBO();
            vbos.emplace_back(static_cast<GLES2VBO*>(vbo));
            return *vbos.back();
        }
        // A static full-screen quad of one colour with two triangles' indices, in GL buffers.
        GLES2VBO& NewScreenVBO(uint8_t r, uint8_t g, uint8_t b)
        {
            static const uint16_t kTriangles[6] = {0, 1, 2, 0, 2, 3};
            GLES2VBO& vbo = NewVBO();
            // This local dies on return, so later draws depend on the data that UpdateVertexData
            // has already put into a GL buffer.
            const std::vector<Vertex> vertices = ScreenQuad(r, g, b);
            vbo.UpdateVertexData(PositionColourData(vertices));
            vbo.UpdateIndexData({kTriangles, 6});
            return vbo;
        }
        void ClearScreen()
        {
            // Clearing binds the pending target, which applies the viewport.
            const float black[4] = {0, 0, 0, 0};
            device->Clear(kGfxClearAll, black, 1.0f, 0);
            // On this 16 by 16 viewport a clip coordinate c falls at pixel (c + 1) * 8, and rows
            // count from the bottom. The tests pick their sample pixels by this rule.
            device->SetViewport(0, 0, 16, 16);
            ::glDisable(GL_DEPTH_TEST);
            // The per-draw set-up binds its own program, whose matrices come from the device.
            Matrix4x4f identity;
            identity.SetIdentity();
            device->SetViewMatrix(identity.GetPtr());
        }

        GLuint program = 0;
        std::vector<std::unique_ptr<GLES2VBO>> vbos;
    };

    // The recorder keeps arguments as text, so the target is compared in its decimal form. For
    // glBufferData, argument 1 is the size and argument 3 the usage.
    std::vector<GLCall> BufferDataOn(const GLESCallRecorder& recorder, GLenum target)
    {
        std::vector<GLCall> calls;
        for (const GLCall& call : recorder.CallsTo("glBufferData"))
            if (call.args[0] == Str(target))
                calls.push_back(call);
        return calls;
    }

    // The names bound to GL_ARRAY_BUFFER, in order.
    std::vector<std::string> ArrayBindings(const GLESCallRecorder& recorder)
    {
        // An entry "0" means that the target was unbound, which lets attribute pointers refer to
        // client memory.
        std::vector<std::string> names;
        for (const GLCall& call : recorder.CallsTo("glBindBuffer"))
            if (call.args[0] == Str(GL_ARRAY_BUFFER))
                names.push_back(call.args[1]);
        return names;
    }
}

TEST_F(VBOGLES2Test, TheDeviceMakesRegisteredBuffersAndOneDynamicBuffer)
{
    GLES2VBO& vbo = NewVBO();
    EXPECT_TRUE(vbo.IsInList());
    EXPECT_EQ(vbo.GetVertexUsage(), GLenum(GL_STATIC_DRAW));
    EXPECT_EQ(vbo.GetIndexUsage(), GLenum(GL_STATIC_DRAW));
    EXPECT_TRUE(vbo.HasNoVertexBuffer());
    EXPECT_FALSE(vbo.IsVertexBufferLost());

    VBO* other = device->CreateVBO();
    // This buffer never goes into vbos, because the device frees it and the fixture would free it
    // a second time.
    device->DeleteVBO(other);   // unlinks from the list

    DynamicVBO* dynamic = device->GetDynamicVBO();
    ASSERT_NE(dynamic, nullptr);
    EXPECT_EQ(device->GetDynamicVBO(), dynamic);
    auto* gles = static_cast<DynamicGLES2VBO*>(dynamic);
    EXPECT_EQ(gles->GetVertexScratchCapacity(), 8096u);
    EXPECT_EQ(gles->GetIndexScratchCapacity(), 4096u);
    // Asking for scratch memory by GL target returns the dynamic buffer's own storage: the same
    // pointer as its getter gives, with no allocation while the capacity suffices.
    EXPECT_EQ(GetDynamicScratchGLES2(GL_ARRAY_BUFFER, 100), gles->GetVertexScratch(0));
    EXPECT_EQ(GetDynamicScratchGLES2(GL_ELEMENT_ARRAY_BUFFER, 100), gles->GetIndexScratch(0));
    EXPECT_EQ(GetDynamicScratchGLES2(GL_UNIFORM_BUFFER, 100), nullptr);
    GetDynamicScratchGLES2(GL_ARRAY_BUFFER, 20000);
    // The request went past the starting 8096, and the capacity became exactly what was asked for.
    // GetChunk, in contrast, rounds its sizes up.
    EXPECT_EQ(gles->GetVertexScratchCapacity(), 20000u);
    GetDynamicScratchGLES2(GL_ARRAY_BUFFER, 100);
    EXPECT_EQ(gles->GetVertexScratchCapacity(), 20000u);   // only grows
}

TEST_F(VBOGLES2Test, VertexDataGoesToGLBuffersUnlessSmallAndDynamic)
{
    // One upload and its expected result. The mode decides how the data is kept: 0 drops the CPU
    // copy, 1 keeps it beside one GL buffer, and 2 keeps it and uses three GL buffers once the
    // data exceeds 1024 bytes.
    struct Case
    {
        const char* what;
        int stride, vertices, mode;
        bool usesBuffer;
        size_t bufferCount;
        GLenum usage;
        bool keepsCopy;
    };
    const Case cases[] = {
        {"1024 dynamic bytes", 4, 256, 2, false, 0, GL_STREAM_DRAW, true},
        {"1025 dynamic bytes", 5, 205, 2, true, 3, GL_STREAM_DRAW, true},
        {"small static", 4, 16, 0, true, 1, GL_STATIC_DRAW, false},
        {"small, mode 1", 4, 16, 1, true, 1, GL_STATIC_DRAW, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        GLES2VBO& vbo = NewVBO();
        vbo.SetVertexStreamMode(0, c.mode);
        Bytes bytes(c.stride, c.vertices);
        // Reset just before the upload, so vboUploads counts this case alone.
        device->GetFrameStats().ResetFrame();
        GLESCallRecorder recorder;
        vbo.UpdateVertexData(bytes.data);
        EXPECT_EQ(vbo.UsesVertexBuffer(), c.usesBuffer);
        const std::vector<GLCall> uploads = BufferDataOn(recorder, GL_ARRAY_BUFFER);
        ASSERT_EQ(uploads.size(), c.bufferCount);
        for (const GLCall& upload : uploads)
        {
            // The size is rounded up to a multiple of 16: 5 * 205 = 1025 becomes 1040, while 4 *
            // 16 = 64 stays 64.
            EXPECT_EQ(upload.args[1], Str((c.stride * c.vertices + 15) / 16 * 16));   // streams end on 16 bytes
            EXPECT_EQ(upload.args[3], Str(c.usage));
        }
        EXPECT_EQ(device->GetFrameStats().GetDrawStats().vboUploads, int(c.bufferCount));
        EXPECT_EQ(vbo.GetVertexData() != nullptr, c.keepsCopy);
        // Mode 2 has a third buffer name even in the 1024-byte case, where nothing was uploaded. A
        // non-zero name is therefore no sign that the data is in GL; UsesVertexBuffer tells that.
        EXPECT_EQ(vbo.GetVertexBufferName(2) != 0, c.mode == 2);
    }
}

TEST_F(VBOGLES2Test, BuffersDrawFromGLAndFromClientMemory)
{
    // One quad drawn as quads (converted) and as two triangles, from a GL buffer and from client memory.
    const uint16_t quad[4] = {0, 1, 2, 3};
    const uint16_t triangles[6] = {0, 1, 2, 0, 2, 3};
    const ChannelBindings bindings = PositionColourBindings();
    for (int mode : {0, 2})
    {
        SCOPED_TRACE(mode);
        // Mode 0 draws red and mode 2 green, so a picture left from the other mode cannot pass for
        // the right one.
        const std::vector<Vertex> vertices = ScreenQuad(mode ? 0 : 255, mode ? 255 : 0, 0);
        GLES2VBO& vbo = NewVBO();
        vbo.SetVertexStreamMode(0, mode);
        vbo.SetIndicesDynamic(mode == 2);
        vbo.UpdateVertexData(PositionColourData(vertices));
        EXPECT_EQ(vbo.UsesVertexBuffer(), mode == 0);
        for (int topology : {int(kPrimitiveQuads), int(kPrimitiveTriangles)})
        {
            // The same buffer gets new indices for the second topology while its vertices stay as
            // uploaded, so the index data can be replaced on its own between draws.
            vbo.UpdateIndexData({topology == kPrimitiveQuads ? quad : triangles, topology == kPrimitiveQuads ? 4 : 6});
            EXPECT_EQ(vbo.UsesIndexBuffer(), mode == 0);
            ClearScreen();
            device->GetFrameStats().ResetFrame();
            vbo.DrawVBO(bindings, 0, topology == kPrimitiveQuads ? 4 : 6, topology, 0, 4);
            EXPECT_EQ(::glGetError(), GLenum(GL_NO_ERROR));
            // Pixel (3, 12) lies above the diagonal, in triangle (0, 2, 3). It would stay black if
            // a converted quad lost its second triangle.
            EXPECT_TRUE(NerraTest::NearRGBA(Pixel(3, 12), mode ? 0 : 255, mode ? 255 : 0, 0, 255)) << topology;
            EXPECT_EQ(device->GetFrameStats().GetDrawStats().calls, 1);
            // A quad counts as the two triangles it is converted to, so both topologies give the
            // same statistics.
            EXPECT_EQ(device->GetFrameStats().GetDrawStats().tris, 2);
            EXPECT_EQ(device->GetFrameStats().GetDrawStats().verts, 4);
        }
    }
}

TEST_F(VBOGLES2Test, SixQuadsSendThirtySixTriangleIndices)
{
    // All positions are equal because nothing is rasterised; only the indices handed to GL matter.
    std::vector<Vertex> vertices(24, Vertex{0, 0, 0, {0, 0, 0, 0}});
    std::vector<uint16_t> quads(24);
    for (size_t i = 0; i < quads.size(); ++i)
        quads[i] = uint16_t(i);
    GLES2VBO& vbo = NewVBO();
    vbo.UpdateVertexData(PositionColourData(vertices));
    vbo.UpdateIndexData({quads.data(), int(quads.size())});

    // What reaches glDrawElements, copied while the client array is alive.
    static std::vector<uint16_t> sent;
    // Both are static because only a lambda without captures converts to the plain function
    // pointer in gGL, and such a lambda can reach statics but not locals.
    static GLenum sentMode = 0;
    sent.clear();
    const PFNGLDRAWELEMENTSPROC real = gGL.DrawElements;
    // Replaces the GL entry point without calling the real one. Reading through indices works only
    // because no element buffer is bound; with one bound, the value would be an offset and not an
    // address.
    gGL.DrawElements = [](GLenum mode, GLsizei count, GLenum, const void* indices) {
        sentMode = mode;
        const uint16_t* data = static_cast<const uint16_t*>(indices);
        sent.assign(data, data + count);
    };
    // Starts at -1 so that a query that writes nothing cannot look like the expected 0.
    GLint boundElements = -1;
    vbo.DrawVBO(PositionColourBindings(), 0, 24, kPrimitiveQuads, 0, 24);
    ::glGetIntegerv(GL_ELEMENT_ARRAY_BUFFER_BINDING, &boundElements);
    // Put back before the first ASSERT, which could leave the function and let later tests draw
    // through the lambda.
    gGL.DrawElements = real;

    EXPECT_EQ(sentMode, GLenum(GL_TRIANGLES));
    ASSERT_EQ(sent.size(), 36u);
    EXPECT_EQ(boundElements, 0);   // converted quads come from client memory
    for (int q = 0; q < 6; ++q)
    {
        // Quad q owns vertices 4q to 4q + 3, so quad 1 has to arrive as 4, 5, 6, 4, 6, 7.
        const uint16_t a = uint16_t(4 * q);
        const std::vector<uint16_t> expected = {a, uint16_t(a + 1), uint16_t(a + 2), a, uint16_t(a + 2), uint16_t(a + 3)};
        EXPECT_EQ(std::vector<uint16_t>(sent.begin() + 6 * q, sent.begin() + 6 * q + 6), expected) << q;
    }
    EXPECT_EQ(device->GetFrameStats().GetDrawStats().tris, 12);
}

TEST_F(VBOGLES2Test, DynamicStreamLocksRotateThroughThreeBuffers)
{
    GLES2VBO& vbo = NewVBO();
    vbo.SetVertexStreamMode(0, 2);
    Bytes bytes(16, 80);   // 1280 bytes: GL buffers
    vbo.UpdateVertexData(bytes.data);
    ASSERT_TRUE(vbo.UsesVertexBuffer());
    // The upload leaves buffer 0 current and each map first moves on to the next, so three maps
    // visit 1, 2 and 0 again.
    for (int expected : {1, 2, 0})
    {
        GLESCallRecorder recorder;
        VertexStreamData mapped;
        ASSERT_TRUE(vbo.MapVertexStream(mapped, 0));
        EXPECT_TRUE(vbo.IsVertexStreamMapped(0));
        EXPECT_EQ(vbo.GetCurrentVertexBuffer(), expected);
        EXPECT_EQ(mapped.vertexCount, 80);
        EXPECT_EQ(mapped.stride, 16);
        // Fills the whole mapped range, 16 * 80 = 1280 bytes, because the newly current buffer
        // does not have to hold what the previous one held.
        std::memset(mapped.buffer, expected, 16 * 80);
        vbo.UnmapVertexStream(0);
        EXPECT_FALSE(vbo.IsVertexStreamMapped(0));
        const std::vector<std::string> bound = ArrayBindings(recorder);
        ASSERT_GE(bound.size(), 2u);
        EXPECT_EQ(bound[0], Str(vbo.GetVertexBufferName(expected)));
        // The unmap leaves no array buffer bound. A binding left behind would turn the next
        // client-memory pointer into a buffer offset.
        EXPECT_EQ(bound.back(), "0");
        EXPECT_EQ(::glGetError(), GLenum(GL_NO_ERROR));
    }
}

TEST_F(VBOGLES2Test, WithoutBufferMappingLocksWriteTheCopyAndUnlockUploadsIt)
{
    // Both ways of mapping are switched off before the buffer is made, so no step of its life sees
    // them as available.
    GetGraphicsCaps().hasMapBufferRange = false;
    GetGraphicsCaps().hasMapBuffer = false;
    GLES2VBO& vbo = NewVBO();
    vbo.SetVertexStreamMode(0, 2);
    Bytes bytes(16, 80);
    vbo.UpdateVertexData(bytes.data);
    GLESCallRecorder recorder;
    VertexStreamData mapped;
    ASSERT_TRUE(vbo.MapVertexStream(mapped, 0));
    // Without mapping, the caller writes straight into the CPU copy, which mode 2 keeps even
    // though the data is in GL buffers.
    EXPECT_EQ(mapped.buffer, vbo.GetVertexData());
    vbo.UnmapVertexStream(0);
    const std::vector<GLCall> subData = recorder.CallsTo("glBufferSubData");
    ASSERT_EQ(subData.size(), 1u);
    // Unmapping sends the whole stream, 16 * 80 = 1280 bytes, even though the test changed nothing
    // in it.
    EXPECT_EQ(subData[0].args[2], Str(1280));
    // The rotation still happens: the upload goes to buffer 1 and not to buffer 0, which the first
    // upload left current.
    EXPECT_EQ(ArrayBindings(recorder)[0], Str(vbo.GetVertexBufferName(1)));
    EXPECT_TRUE(recorder.CallsTo("glMapBufferRange").empty());
}

TEST_F(VBOGLES2Test, ReloadMarksBuffersLostAndRecreateUploadsThemAgain)
{
    GLES2VBO& vbo = NewVBO();
    vbo.SetVertexStreamMode(0, 1);   // keeps its CPU copy
    Bytes bytes(16, 80);
    const uint16_t indices[6] = {0, 1, 2, 0, 2, 3};
    vbo.UpdateVertexData(bytes.data);
    vbo.UpdateIndexData({indices, 6});
    ASSERT_FALSE(vbo.IsVertexBufferLost());
    ASSERT_FALSE(vbo.IsIndexBufferLost());
    // Drops the GL names but not the CPU copies. Both buffers then report themselves lost until
    // they are filled again.
    device->ReloadResources();
    EXPECT_TRUE(vbo.IsVertexBufferLost());
    EXPECT_TRUE(vbo.IsIndexBufferLost());
    EXPECT_TRUE(vbo.HasNoVertexBuffer());

    GLESCallRecorder recorder;
    // Needs the copies that survived the reload; the vertices come back only because mode 1 kept
    // theirs.
    vbo.Recreate();
    EXPECT_FALSE(vbo.IsVertexBufferLost());
    EXPECT_FALSE(vbo.IsIndexBufferLost());
    EXPECT_EQ(BufferDataOn(recorder, GL_ARRAY_BUFFER).size(), 1u);
    ASSERT_EQ(BufferDataOn(recorder, GL_ELEMENT_ARRAY_BUFFER).size(), 1u);
    // Six 16-bit indices make 12 bytes. Unlike vertex streams, index data is not padded to 16.
    EXPECT_EQ(BufferDataOn(recorder, GL_ELEMENT_ARRAY_BUFFER)[0].args[1], "12");

    // Small dynamic data drawn from client memory is dropped, so that the owner uploads it again.
    GLES2VBO& small = NewVBO();
    small.SetVertexStreamMode(0, 2);
    Bytes few(16, 4);
    small.UpdateVertexData(few.data);
    ASSERT_FALSE(small.UsesVertexBuffer());
    device->ReloadResources();
    EXPECT_TRUE(small.IsVertexBufferLost());
    EXPECT_EQ(small.GetVertexData(), nullptr);
}

TEST_F(VBOGLES2Test, ChannelsWithoutGLTypeReportEachDraw)
{
    std::vector<Vertex> vertices = ScreenQuad(1, 2, 3);
    VertexBufferData data = PositionColourData(vertices);
    // The mesh still declares its colour channel, but in a format that has no GL type. The upload
    // accepts it and the problem surfaces at draw time.
    data.channels[kVertexChannelColor].format = 7;
    GLES2VBO& vbo = NewVBO();
    vbo.UpdateVertexData(data);
    const uint16_t indices[6] = {0, 1, 2, 0, 2, 3};
    vbo.UpdateIndexData({indices, 6});
    LogCapture log;
    vbo.DrawVBO(PositionColourBindings(), 0, 6, kPrimitiveTriangles, 0, 4);
    vbo.DrawVBO(PositionColourBindings(), 0, 6, kPrimitiveTriangles, 0, 4);
    // Two draws give two errors, so the message is not limited to the first occurrence.
    EXPECT_EQ(log.Count(LogType_Error), 2u);
    EXPECT_TRUE(log.HasError("Vertex channel has invalid type for GLES"));
    ::glGetError();

    // A range past the stored indices draws nothing.
    device->GetFrameStats().ResetFrame();
    // Starting at 2, six indices would end past the six that are stored. The draw is dropped whole
    // and not shortened to what fits.
    vbo.DrawVBO(PositionColourBindings(), 2, 6, kPrimitiveTriangles, 0, 4);
    EXPECT_EQ(device->GetFrameStats().GetDrawStats().calls, 0);
}

TEST_F(VBOGLES2Test, AttributeArraysChangeOnlyWhenTheSetChanges)
{
    GLES2VBO& vbo = NewScreenVBO(10, 20, 30);
    ChannelBindings withNormal = PositionColourBindings();
    withNormal.Bind(kShaderChannelNormal, 3);   // location 2; the mesh has no normals

    vbo.DrawVBO(withNormal, 0, 6, kPrimitiveTriangles, 0, 4);
    // A location is enabled only if the bindings name it and the mesh has its channel. Bits 0 and
    // 1 stand for position and colour.
    EXPECT_EQ(GetEnabledVertexAttributesGLES2(), 0x3u);   // the missing normal leaves location 2 off
    ChannelBindings uvElsewhere = PositionColourBindings();
    uvElsewhere.Bind(kShaderChannelTexCoord0, 8);   // location 6, not the coordinate's own
    vbo.DrawVBO(uvElsewhere, 0, 6, kPrimitiveTriangles, 0, 4);
    EXPECT_EQ(GetEnabledVertexAttributesGLES2(), 0x3u);   // a lacking channel feeds no location
    {
        // The set of arrays equals that of the draw before, so nothing is enabled or disabled, yet
        // the pointers are still set again.
        GLESCallRecorder recorder;
        vbo.DrawVBO(PositionColourBindings(), 0, 6, kPrimitiveTriangles, 0, 4);
        EXPECT_TRUE(recorder.CallsTo("glEnableVertexAttribArray").empty());
        EXPECT_TRUE(recorder.CallsTo("glDisableVertexAttribArray").empty());
        const std::vector<GLCall> pointers = recorder.CallsTo("glVertexAttribPointer");
        ASSERT_EQ(pointers.size(), 2u);
        // The arguments are location, component count, type, normalised flag, stride and pointer.
        // Position sits at offset 0 of the bound buffer, which the recorder writes as "null".
        EXPECT_EQ(pointers[0].args, (std::vector<std::string>{"0", "3", Str(GL_FLOAT), "0", "16", "null"}));
        // Colour is one channel of four bytes, sent normalised so that 255 reads as 1.0. Its
        // offset of 12 is not zero, so it is recorded as "ptr".
        EXPECT_EQ(pointers[1].args, (std::vector<std::string>{"1", "4", Str(GL_UNSIGNED_BYTE), "1", "16", "ptr"}));
    }
    {
        ChannelBindings positionOnly;
        positionOnly.Bind(kShaderChannelVertex, 1);
        GLESCallRecorder recorder;
        vbo.DrawVBO(positionOnly, 0, 6, kPrimitiveTriangles, 0, 4);
        EXPECT_TRUE(recorder.CallsTo("glEnableVertexAttribArray").empty());
        // Going from mask 0x3 to 0x1 needs a single call: location 1 is turned off and location 0
        // is left alone.
        ASSERT_EQ(recorder.CallsTo("glDisableVertexAttribArray").size(), 1u);
        EXPECT_EQ(recorder.CallsTo("glDisableVertexAttribArray")[0].args[0], "1");
        EXPECT_FALSE(device->IsVertexColorPresent());
    }
    // A unit in use generating coordinates from positions feeds its location from the position channel.
    Matrix4x4f identity;
    identity.SetIdentity();
    device->SetTexture(kShaderFragment, 1, 1, TextureID(), kTexDim2D, 0.0f);
    device->SetTextureTransform(1, kTexDim2D, 2, true, identity.GetPtr());
    ASSERT_TRUE(device->AnyPositionTexGen());
    {
        GLESCallRecorder recorder;
        vbo.DrawVBO(PositionColourBindings(), 0, 6, kPrimitiveTriangles, 0, 4);
        // Texture unit n feeds location 3 + n, so unit 1 adds bit 4 and the mask becomes 0x13.
        EXPECT_EQ(GetEnabledVertexAttributesGLES2(), 0x3u | (1u << 4));
        const std::vector<GLCall> pointers = recorder.CallsTo("glVertexAttribPointer");
        ASSERT_EQ(pointers.size(), 3u);
        // The generated coordinate reuses the position pointer: the same three floats, stride and
        // offset as location 0, under another location.
        EXPECT_EQ(pointers[2].args, (std::vector<std::string>{"4", "3", Str(GL_FLOAT), "0", "16", "null"}));
    }
    device->InvalidateState();
    EXPECT_EQ(GetEnabledVertexAttributesGLES2(), 0u);
}

TEST_F(VBOGLES2Test, DynamicChunksDrawByKind)
{
    auto& dynamic = static_cast<DynamicGLES2VBO&>(*device->GetDynamicVBO());
    const uint32_t mask = (1u << kVertexChannelPosition) | (1u << kVertexChannelColor);
    // One chunk and the draw it should cause. The kind selects both the GL call and the topology,
    // and a null call means that nothing may be drawn.
    struct Case
    {
        int kind, vertices, indices;
        const char* call;
        GLenum mode;
        int count;
        // Counted by topology: a strip of 6 gives 6 - 2 = 4, lines give 6 / 2 = 3, points give 6,
        // and 8 quad vertices make 2 quads or 4 triangles. The tris statistic counts lines and
        // points as well.
        int primitives;
    };
    const Case cases[] = {
        {0, 6, 6, "glDrawElements", GL_TRIANGLES, 6, 2},
        {1, 6, 0, "glDrawArrays", GL_TRIANGLE_STRIP, 6, 4},
        {2, 8, 0, "glDrawElements", GL_TRIANGLES, 12, 4},
        {3, 6, 6, "glDrawElements", GL_TRIANGLE_STRIP, 6, 4},
        {4, 6, 6, "glDrawElements", GL_LINES, 6, 3},
        {5, 6, 6, "glDrawElements", GL_POINTS, 6, 6},
        {6, 6, 6, "glDrawElements", GL_TRIANGLES, 6, 2},
        {7, 6, 6, nullptr, 0, 0, 0},
        {0, 6, 0, nullptr, 0, 0, 0},   // indexed without indices
        {1, 0, 0, nullptr, 0, 0, 0},   // no vertices
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "kind " << c.kind << ", " << c.indices << " indices");
        void* vertices = nullptr;
        void* indices = nullptr;
        // A chunk is used in a fixed order: GetChunk hands out the memory and locks it,
        // ReleaseChunk states how much was filled and unlocks it, and only then may DrawChunk run.
        ASSERT_TRUE(dynamic.GetChunk(mask, c.vertices, c.indices, c.kind, &vertices, &indices));
        EXPECT_TRUE(dynamic.IsChunkLocked());
        // The mask holds 12 bytes of position and 4 of colour, which makes the packed stride 16.
        std::memset(vertices, 0, size_t(c.vertices) * 16);
        for (int i = 0; i < c.indices; ++i)
            static_cast<uint16_t*>(indices)[i] = uint16_t(i);
        dynamic.ReleaseChunk(c.vertices, c.indices);
        device->GetFrameStats().ResetFrame();
        GLESCallRecorder recorder;
        dynamic.DrawChunk(PositionColourBindings());
        EXPECT_EQ(device->GetFrameStats().GetDrawStats().tris, c.primitives);
        if (c.call == nullptr)
        {
            EXPECT_TRUE(recorder.CallsTo("glDrawElements").empty());
            EXPECT_TRUE(recorder.CallsTo("glDrawArrays").empty());
            EXPECT_EQ(device->GetFrameStats().GetDrawStats().calls, 0);
            continue;
        }
        const std::vector<GLCall> draws = recorder.CallsTo(c.call);
        ASSERT_EQ(draws.size(), 1u);
        EXPECT_EQ(draws[0].args[0], Str(c.mode));
        // glDrawArrays takes the first vertex before the count, so its count is argument 2;
        // glDrawElements has it as argument 1.
        EXPECT_EQ(draws[0].args[c.kind == 1 ? 2 : 1], Str(c.count));
        EXPECT_EQ(device->GetFrameStats().GetDrawStats().verts, c.vertices);
        // Quads index the shared buffer at offset 0; everything else is client memory.
        EXPECT_EQ(ArrayBindings(recorder), std::vector<std::string>{"0"});
        if (c.kind == 2)
        {
            // With the shared index buffer bound, the last argument is an offset into it, and zero
            // is recorded as "null".
            EXPECT_EQ(draws[0].args[3], "null");
            EXPECT_NE(dynamic.GetQuadIndexBufferName(), 0u);
        }
        EXPECT_EQ(::glGetError(), GLenum(GL_NO_ERROR));
    }
}

TEST_F(VBOGLES2Test, DynamicQuadsDrawOnScreenAndSurviveAReload)
{
    auto& dynamic = static_cast<DynamicGLES2VBO&>(*device->GetDynamicVBO());
    const uint32_t mask = (1u << kVertexChannelPosition) | (1u << kVertexChannelColor);
    // The shared quad indices run (v+1, v+2, v, v+2, v+3, v): corners in order around the rectangle.
    for (int round = 0; round < 2; ++round)
    {
        SCOPED_TRACE(round);
        void* vertices = nullptr;
        void* indices = nullptr;
        // Quads ask for no indices of their own; the shared index buffer supplies them when the
        // chunk is drawn.
        ASSERT_TRUE(dynamic.GetChunk(mask, 4, 0, 2, &vertices, &indices));
        const std::vector<Vertex> quad = ScreenQuad(0, 0, 255);
        std::memcpy(vertices, quad.data(), sizeof(Vertex) * 4);
        dynamic.ReleaseChunk(4, 0);
        ClearScreen();
        dynamic.DrawChunk(PositionColourBindings());
        // Pixel (12, 3) lies below the diagonal, in the half made of corners 0, 1 and 2.
        EXPECT_TRUE(NerraTest::NearRGBA(Pixel(12, 3), 0, 0, 255, 255));
        EXPECT_TRUE(device->IsVertexColorPresent());
        device->ReloadResources();
        // The reload forgets the shared index buffer, so the draw in the second round has to build
        // it anew before it can show the quad.
        EXPECT_EQ(dynamic.GetQuadIndexBufferName(), 0u);
        ::glUseProgram(program);
    }
}

TEST_F(VBOGLES2Test, DynamicScratchGrowsToTheChunkAndNeverShrinks)
{
    auto& dynamic = static_cast<DynamicGLES2VBO&>(*device->GetDynamicVBO());
    void* vertices = nullptr;
    void* indices = nullptr;
    ASSERT_TRUE(dynamic.GetChunk(0x3F, 1000, 5000, 0, &vertices, &indices));   // stride 60
    // 60000 / 1024 is about 58.6, so the capacity becomes 59 * 1024 = 60416 bytes.
    EXPECT_EQ(dynamic.GetVertexScratchCapacity(), 59 * 1024u);   // 60000 rounded up
    // 5000 indices of 2 bytes need 10000 bytes, which rounds up to 10 * 1024.
    EXPECT_EQ(dynamic.GetIndexScratchCapacity(), 10240u);
    std::memset(vertices, 1, 60000);
    std::memset(indices, 0, 10000);
    // Releasing with zero counts is allowed: it unlocks the chunk although nothing in it will be
    // drawn.
    dynamic.ReleaseChunk(0, 0);
    // This chunk needs only 4 * 12 = 48 vertex bytes and 12 index bytes, far below the capacity
    // already held.
    ASSERT_TRUE(dynamic.GetChunk(0x1, 4, 6, 0, &vertices, &indices));
    EXPECT_EQ(dynamic.GetVertexScratchCapacity(), 59 * 1024u);   // 60000 rounded up
    EXPECT_EQ(dynamic.GetIndexScratchCapacity(), 10240u);
    dynamic.ReleaseChunk(4, 6);
    EXPECT_EQ(dynamic.GetChunkChannelMask(), 0x1u);
}

TEST_F(VBOGLES2Test, CallsOutOfOrderDrawNothingAndDoNotCrash)
{
    const ChannelBindings bindings = PositionColourBindings();
    const uint16_t indices[6] = {0, 1, 2, 0, 2, 3};
    GLES2VBO& vbo = NewVBO();
    vbo.UpdateIndexData({indices, 6});
    device->GetFrameStats().ResetFrame();
    vbo.DrawVBO(bindings, 0, 6, kPrimitiveTriangles, 0, 4);          // no vertex data yet
    vbo.DrawCustomIndexed(bindings, nullptr, 6, kPrimitiveTriangles, 0, 4, 4);
    vbo.DrawVBO(bindings, 0, -3, kPrimitiveTriangles, 0, 4);
    vbo.UnmapVertexStream(0);                                         // never mapped

    std::vector<Vertex> vertices = ScreenQuad(1, 2, 3);
    vbo.UpdateVertexData(PositionColourData(vertices));               // static: the copy is dropped
    // The copy went with the static upload and the GL buffer goes with the reload, so there is
    // nothing left to restore the vertices from and the draw must be skipped.
    device->ReloadResources();
    ::glUseProgram(program);
    vbo.DrawVBO(bindings, 0, 6, kPrimitiveTriangles, 0, 4);           // lost and no copy
    EXPECT_EQ(device->GetFrameStats().GetDrawStats().calls, 0);

    auto& dynamic = static_cast<DynamicGLES2VBO&>(*device->GetDynamicVBO());
    void* out = nullptr;
    void* outIndices = nullptr;
    ASSERT_TRUE(dynamic.GetChunk(1, 4, 0, 1, &out, &outIndices));
    // The chunk is still locked, so the draw is ignored; the caller may be halfway through writing
    // the memory.
    dynamic.DrawChunk(bindings);                                      // still locked
    dynamic.ReleaseChunk(4, 0);
    EXPECT_EQ(device->GetFrameStats().GetDrawStats().calls, 0);
    // GL keeps an error flag until it is read, so this one check covers the calls of the whole
    // test.
    EXPECT_EQ(::glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(VBOGLES2Test, ADirectCopyDrawMakesTheNextDrawEnableItsArraysAgain)
{
    GLES2VBO& vbo = NewScreenVBO(255, 0, 0);
    vbo.DrawVBO(PositionColourBindings(), 0, 6, kPrimitiveTriangles, 0, 4);
    ASSERT_EQ(GetEnabledVertexAttributesGLES2(), 0x3u);

    const uint8_t texel[4] = {0, 255, 0, 255};
    const TextureID texture = device->CreateTextureID();
    device->UploadTexture2D(texture, kTexDim2D, texel, 4, 1, 1, kTexFormatRGBA32, 1, 0, 0, 0, 0);
    device->BlitTexture(texture, 16, 16);   // its copy draw turns attribute 0 off
    // The copy draw changes the arrays directly, so the tracked mask has to fall to 0 with them.
    // If it stayed at 0x3, the next draw would see an unchanged set and leave attribute 0 off.
    EXPECT_EQ(GetEnabledVertexAttributesGLES2(), 0u);

    ::glUseProgram(program);
    ClearScreen();
    // Created after ClearScreen, so only the calls of the draw itself are counted.
    GLESCallRecorder recorder;
    vbo.DrawVBO(PositionColourBindings(), 0, 6, kPrimitiveTriangles, 0, 4);
    EXPECT_EQ(recorder.CallsTo("glEnableVertexAttribArray").size(), 2u);
    for (GLuint location : {0u, 1u})
    {
        // Asks GL itself, since the tracked mask could agree with the test while the real state
        // differs.
        GLint enabled = 0;
        ::glGetVertexAttribiv(location, GL_VERTEX_ATTRIB_ARRAY_ENABLED, &enabled);
        EXPECT_EQ(enabled, 1) << location;
    }
    device->DeleteTexture(texture);
}

TEST_F(VBOGLES2Test, ResetTurnsOffEveryArrayTheLastDrawLeftOn)
{
    GLES2VBO& vbo = NewScreenVBO(1, 2, 3);
    ChannelBindings colourAtTen = PositionColourBindings();
    colourAtTen.Bind(kShaderChannelColor, 12);   // location 10
    vbo.DrawVBO(colourAtTen, 0, 6, kPrimitiveTriangles, 0, 4);
    // Binding colour a second time adds location 10 and keeps location 1, so both are fed and the
    // mask is 0x403. Input 12 leading to location 10 shows that a location is not simply the input
    // minus one.
    ASSERT_EQ(GetEnabledVertexAttributesGLES2(), 0x3u | (1u << 10));

    // Lowered after the draw, so location 10 lies outside what the units cover and can be found
    // only through the tracked mask.
    GetGraphicsCaps().maxTexCoords = 2;   // the units cover locations 3 and 4 only
    GLESCallRecorder recorder;
    ResetVertexAttributesGLES2();
    std::vector<std::string> disabled;
    for (const GLCall& call : recorder.CallsTo("glDisableVertexAttribArray"))
        disabled.push_back(call.args[0]);
    // The fixed locations and those of the units are turned off whether or not they were on, as 2,
    // 3 and 4 show. What remains in the mask, here 10, follows.
    EXPECT_EQ(disabled, (std::vector<std::string>{"0", "2", "1", "3", "4", "10"}));
    GLint enabled = 1;
    ::glGetVertexAttribiv(10, GL_VERTEX_ATTRIB_ARRAY_ENABLED, &enabled);
    EXPECT_EQ(enabled, 0);
}

namespace
{
    // Matrices are stored by columns, so the translation sits in elements 12 to 14.
    Matrix4x4f Translation(float x, float y, float z)
    {
        Matrix4x4f m;
        m.SetIdentity();
        m[12] = x;
        m[13] = y;
        m[14] = z;
        return m;
    }

    // The process-wide scheduler for the skinning tests, as the player creates it.
    struct ScopedJobScheduler
    {
        ScopedJobScheduler() { CreateJobScheduler(); }
        // As a destructor it also runs when a failed ASSERT leaves the test early, so the next
        // test can create its own scheduler.
        ~ScopedJobScheduler() { DestroyJobScheduler(); }
    };
}

TEST_F(VBOGLES2Test, CpuSkinningOfATwoBoneBarDrawsItBent)
{
    ScopedJobScheduler scheduler;
    // A horizontal bar from x -1 to 1: the left end follows bone 0, the middle both, the right end bone 1.
    const std::vector<Vertex> bar = {{-1, -0.25f, 0, {255, 255, 0, 255}}, {-1, 0.25f, 0, {255, 255, 0, 255}},
                                     {0, -0.25f, 0, {255, 255, 0, 255}},  {0, 0.25f, 0, {255, 255, 0, 255}},
                                     {1, -0.25f, 0, {255, 255, 0, 255}},  {1, 0.25f, 0, {255, 255, 0, 255}}};
    const uint16_t triangles[12] = {0, 2, 1, 1, 2, 3, 2, 4, 3, 3, 4, 5};
    // Each entry holds two weights and then two bone indices. The middle pair has half of each
    // bone, so it moves half as far as the right end.
    const BoneInfluence2 skin[6] = {{{1, 0}, {0, 1}},     {{1, 0}, {0, 1}},     {{0.5f, 0.5f}, {0, 1}},
                                    {{0.5f, 0.5f}, {0, 1}}, {{0, 1}, {0, 1}},     {{0, 1}, {0, 1}}};
    GLES2VBO& vbo = NewVBO();
    vbo.SetVertexStreamMode(0, 1);
    vbo.UpdateVertexData(PositionColourData(bar));
    vbo.UpdateIndexData({triangles, 12});

    auto draw = [&] {
        ClearScreen();
        vbo.DrawVBO(PositionColourBindings(), 0, 12, kPrimitiveTriangles, 0, 6);
    };
    draw();
    // The bar spans y from -0.25 to 0.25, which is rows 6 to 9, so row 6 is covered and row 12 is
    // not.
    ASSERT_TRUE(NerraTest::NearRGBA(Pixel(15, 6), 255, 255, 0, 255));
    ASSERT_TRUE(NerraTest::NearRGBA(Pixel(15, 12), 0, 0, 0, 0));

    SkinJob info = MakeEmptySkinJob();
    // No destination is set, because the job will write into the mapped stream of the buffer
    // passed to SkinMesh. The source stays in bar, which has to live until EndSkinning.
    info.source = bar.data();
    info.inputStride = info.outputStride = sizeof(Vertex);
    info.vertexCount = 6;
    info.bonesPerVertex = 2;
    info.influences = skin;
    info.boneCount = 2;
    // Provides the memory behind boneMatrices, so it comes after boneCount is set and before any
    // pose is written.
    AllocateSkinJobBuffers(info);
    Matrix4x4f* poses = info.boneMatrices;
    poses[0].SetIdentity();
    poses[1] = Translation(0, 0.5f, 0);

    device->BeginSkinning(1);
    // Maps the first stream and queues the job. The stream stays mapped until EndSkinning has
    // finished the work, so the buffer must not be drawn in between.
    ASSERT_TRUE(device->SkinMesh(info, &vbo));
    EXPECT_EQ(GfxDevice::GetPendingSkinCount(), 1);
    EXPECT_TRUE(vbo.IsVertexStreamMapped(0));
    device->EndSkinning();
    EXPECT_EQ(GfxDevice::GetPendingSkinCount(), 0);
    EXPECT_FALSE(vbo.IsVertexStreamMapped(0));

    // The right end is lifted by half a unit, the left end stays and the colours are kept.
    draw();
    // Bone 1 lifts the right end to y from 0.25 to 0.75, or rows 10 to 13: row 12 is now covered
    // and row 6 is empty.
    EXPECT_TRUE(NerraTest::NearRGBA(Pixel(15, 12), 255, 255, 0, 255));
    EXPECT_TRUE(NerraTest::NearRGBA(Pixel(15, 6), 0, 0, 0, 0));
    EXPECT_TRUE(NerraTest::NearRGBA(Pixel(0, 7), 255, 255, 0, 255));
    EXPECT_TRUE(NerraTest::NearRGBA(Pixel(0, 11), 0, 0, 0, 0));
}

TEST_F(VBOGLES2Test, CpuSkinningBlendsOneTwoOrFourBonesIntoEveryChannel)
{
    ScopedJobScheduler scheduler;
    // Position, normal and tangent of one vertex; bone 1 moves by (1, 2, 3) and turns x into y.
    struct Skinned
    {
        float position[3], normal[3], tangent[4];
    };
    const Skinned source = {{1, 0, 0}, {1, 0, 0}, {1, 0, 0, -1}};
    Matrix4x4f turn = Translation(1, 2, 3);
    // Columns 0 and 1 become a quarter turn that takes (1, 0, 0) to (0, 1, 0). With the
    // translation, the source position ends at (1, 3, 3).
    turn[0] = 0;
    turn[1] = 1;
    turn[4] = -1;
    turn[5] = 0;
    // With one bone per vertex the influences are plain indices without weights.
    const int bone1Only[1] = {1};
    const int outOfRange[1] = {7}; // read as bone 0
    const BoneInfluence2 half2 = {{0.5f, 0.5f}, {0, 1}};
    // Bone 1 appears twice with a quarter each, so the sum equals that of the two-bone case. Index
    // 3 is beyond the two bones but has weight 0.
    const BoneInfluence quarter4 = {{0.5f, 0.25f, 0.25f, 0}, {0, 1, 1, 3}};
    struct Case
    {
        int bones;
        const void* skin;
        // Half of (1, 0, 0) and half of (1, 3, 3) give (1, 1.5, 1.5). Blended normals stay (0.5,
        // 0.5, 0) and are not brought back to unit length, and the tangent's w passes through
        // unchanged.
        Skinned expected;
    } cases[] = {
        {1, bone1Only, {{1, 3, 3}, {0, 1, 0}, {0, 1, 0, -1}}},
        {1, outOfRange, {{1, 0, 0}, {1, 0, 0}, {1, 0, 0, -1}}},
        {2, &half2, {{1, 1.5f, 1.5f}, {0.5f, 0.5f, 0}, {0.5f, 0.5f, 0, -1}}},
        {4, &quarter4, {{1, 1.5f, 1.5f}, {0.5f, 0.5f, 0}, {0.5f, 0.5f, 0, -1}}},
    };
    // Sized in full beforehand, because the queued jobs keep pointers to its elements and growing
    // it would move them.
    std::vector<Skinned> outputs(std::size(cases));
    device->BeginSkinning(int(std::size(cases)));
    for (size_t i = 0; i < std::size(cases); ++i)
    {
        SkinJob info = MakeEmptySkinJob();
        info.source = &source;
        info.destination = &outputs[i];
        info.inputStride = info.outputStride = sizeof(Skinned);
        info.vertexCount = 1;
        info.hasNormals = info.hasTangents = 1;
        info.normalOffset = offsetof(Skinned, normal);
        info.tangentOffset = offsetof(Skinned, tangent);
        info.bonesPerVertex = cases[i].bones;
        info.influences = cases[i].skin;
        info.boneCount = 2;
        AllocateSkinJobBuffers(info);
        Matrix4x4f* poses = info.boneMatrices;
        poses[0].SetIdentity();
        poses[1] = turn;
        // Without a buffer, the result goes to info.destination.
        ASSERT_TRUE(device->SkinMesh(info, nullptr));
        EXPECT_EQ(info.buffers, nullptr) << "the queued copy owns the poses";
    }
    device->EndSkinning();
    for (size_t i = 0; i < std::size(cases); ++i)
    {
        SCOPED_TRACE(i);
        const float* got = &outputs[i].position[0];
        const float* want = &cases[i].expected.position[0];
        // Reads the struct as a run of 3 + 3 + 4 = 10 floats, which works because its members are
        // all floats with no padding between them.
        for (int k = 0; k < 10; ++k)
            EXPECT_FLOAT_EQ(got[k], want[k]) << k;
    }
}

TEST_F(VBOGLES2Test, SkinMeshRefusesABufferWhoseFirstStreamCannotBeMapped)
{
    ScopedJobScheduler scheduler;
    const std::vector<Vertex> quad = ScreenQuad(255, 0, 0);
    GLES2VBO& emptyVbo = NewVBO(); // never given vertices: no first stream to map
    emptyVbo.SetVertexStreamMode(0, 1);
    const int skin[4] = {0, 0, 0, 0};
    Vertex out[4];

    device->BeginSkinning(2);
    SkinJob queued = MakeEmptySkinJob();
    queued.source = quad.data();
    queued.destination = out;
    queued.inputStride = queued.outputStride = sizeof(Vertex);
    queued.vertexCount = 4;
    queued.bonesPerVertex = 1;
    queued.influences = skin;
    queued.boneCount = 1;
    AllocateSkinJobBuffers(queued);
    queued.boneMatrices->SetIdentity();
    ASSERT_TRUE(device->SkinMesh(queued, nullptr));
    // Takes over the settings only: SkinMesh has already taken the pose memory of queued, so the
    // copy needs an allocation of its own.
    SkinJob refused = queued;
    AllocateSkinJobBuffers(refused);
    refused.boneMatrices->SetIdentity();
    EXPECT_FALSE(device->SkinMesh(refused, &emptyVbo));
    EXPECT_EQ(refused.buffers, nullptr) << "released at once";
    // The refused mesh leaves no entry behind, and the job queued before it is untouched.
    EXPECT_EQ(GfxDevice::GetPendingSkinCount(), 1);
    EXPECT_FALSE(emptyVbo.IsVertexStreamMapped(0));
    device->EndSkinning();
    EXPECT_EQ(GfxDevice::GetPendingSkinCount(), 0);
    // The pose is the identity, so the output equals the source. Checking the last vertex shows
    // that the accepted job ran to its end.
    EXPECT_EQ(out[3].x, quad[3].x);
}

TEST_F(VBOGLES2Test, SkinningMoreMeshesThanAnnouncedSkinsThemAll)
{
    // The queued jobs point into the pending array: growing it past the announced count must not move
    // what the workers read, nor overfill the job group.
    ScopedJobScheduler scheduler;
    const int kMeshes = 600;
    const int kVertices = 64;
    std::vector<float> source(size_t(kVertices) * 3);
    for (int v = 0; v < kVertices; ++v)
        source[size_t(v) * 3] = float(v);
    std::vector<int> skin(kVertices, 0);
    // Filled with -1, which no expected x or y equals, so a mesh that was never skinned fails the
    // comparison.
    std::vector<std::vector<float>> outputs(kMeshes, std::vector<float>(source.size(), -1.0f));
    // The second round reuses what the first left behind. Its translation is larger by one, so
    // results kept from the first round would not match.
    for (int frame = 0; frame < 2; ++frame)
    {
        // Announces 3 meshes while 600 follow, so the count serves as a hint and not as a limit.
        device->BeginSkinning(3);
        for (int m = 0; m < kMeshes; ++m)
        {
            SkinJob info = MakeEmptySkinJob();
            info.source = source.data();
            info.destination = outputs[size_t(m)].data();
            info.inputStride = info.outputStride = 12;
            info.vertexCount = kVertices;
            info.bonesPerVertex = 1;
            info.influences = skin.data();
            info.boneCount = 1;
            AllocateSkinJobBuffers(info);
            *info.boneMatrices = Translation(0, float(m + frame), 0);
            ASSERT_TRUE(device->SkinMesh(info, nullptr));
        }
        EXPECT_EQ(GfxDevice::GetPendingSkinCount(), kMeshes);
        device->EndSkinning();
        for (int m = 0; m < kMeshes; ++m)
            for (int v = 0; v < kVertices; ++v)
            {
                ASSERT_EQ(outputs[size_t(m)][size_t(v) * 3], float(v)) << m;
                ASSERT_EQ(outputs[size_t(m)][size_t(v) * 3 + 1], float(m + frame)) << m;
            }
    }
}

TEST_F(VBOGLES2Test, AStaticBatchOfThreeMeshesIsOneDrawOfTheirJoinedIndices)
{
    // Three meshes in one buffer, 6 + 12 + 12 triangle indices: each covers the whole quad.
    const uint16_t indices[30] = {0, 1, 2, 0, 2, 3, 0, 1, 2, 0, 2, 3, 0, 1, 2, 0, 2, 3,
                                  0, 1, 2, 0, 2, 3, 0, 1, 2, 0, 2, 3};
    GLES2VBO& vbo = NewScreenVBO(0, 0, 255);
    ClearScreen();
    device->GetFrameStats().ResetFrame();
    device->BeginStaticBatching(PositionColourBindings(), kPrimitiveTriangles);
    // The fourth argument is an offset in bytes and the fifth a count of indices: the meshes start
    // at 0, at 6 * 2 = 12 and at 18 * 2 = 36. The return value is the number of meshes gathered so
    // far.
    EXPECT_EQ(device->StaticBatchMesh(0, 4, indices, 0, 6), 1);
    EXPECT_EQ(device->StaticBatchMesh(0, 4, indices, 12, 12), 2);
    EXPECT_EQ(device->StaticBatchMesh(0, 4, indices, 36, 12), 3);
    Matrix4x4f identity;
    identity.SetIdentity();
    // The gathered meshes are drawn at this point, from the vertices of vbo, so the pixel and the
    // statistics can be checked only afterwards.
    device->EndStaticBatching(vbo, identity.GetPtr(), 0);

    EXPECT_TRUE(NerraTest::NearRGBA(Pixel(3, 12), 0, 0, 255, 255));
    const auto& stats = device->GetFrameStats().GetDrawStats();
    EXPECT_EQ(stats.calls, 1);
    // 6 + 12 + 12 = 30 indices make 10 triangles.
    EXPECT_EQ(stats.tris, 10);
    EXPECT_EQ(stats.batches, 1);
    EXPECT_EQ(stats.batchedCalls, 3);
    EXPECT_EQ(stats.batchedTris, 10);
    // Vertices are added up per mesh, 3 * 4 = 12, although all three meshes use the same four.
    EXPECT_EQ(stats.batchedVerts, 12);
}

TEST_F(VBOGLES2Test, SkinningWritesNoMoreVerticesThanTheMappedStreamHolds)
{
    ScopedJobScheduler scheduler;
    std::vector<Vertex> source = ScreenQuad(0, 255, 0);
    source.insert(source.end(), source.begin(), source.end()); // eight source vertices
    GLES2VBO& vbo = NewVBO();
    vbo.SetVertexStreamMode(0, 1);
    vbo.UpdateVertexData(PositionColourData(ScreenQuad(0, 255, 0))); // four in the buffer
    const int skin[8] = {};
    SkinJob info = MakeEmptySkinJob();
    info.source = source.data();
    info.inputStride = info.outputStride = sizeof(Vertex);
    // The job asks for 8 vertices, or 128 bytes, while the mapped stream holds 4 * 16 = 64. The
    // count has to be cut to the stream's own, or the workers would write past the mapping.
    info.vertexCount = 8;
    info.bonesPerVertex = 1;
    info.influences = skin;
    info.boneCount = 1;
    AllocateSkinJobBuffers(info);
    *info.boneMatrices = Translation(0, 1, 0);
    device->BeginSkinning(1);
    ASSERT_TRUE(device->SkinMesh(info, &vbo));
    device->EndSkinning();
    // All four vertices moved up by one: the quad now covers the top half only.
    const uint16_t triangles[6] = {0, 1, 2, 0, 2, 3};
    vbo.UpdateIndexData({triangles, 6});
    ClearScreen();
    vbo.DrawVBO(PositionColourBindings(), 0, 6, kPrimitiveTriangles, 0, 4);
    // After the move the quad spans y from 0 to 2 and is clipped at 1, so row 12 is covered while
    // row 3 shows the cleared background.
    EXPECT_TRUE(NerraTest::NearRGBA(Pixel(3, 12), 0, 255, 0, 255));
    EXPECT_TRUE(NerraTest::NearRGBA(Pixel(3, 3), 0, 0, 0, 0));
}
