/*
 * Checks the ES 3 device on a real headless context, mostly through its framebuffer cache: which
 * pairs of surfaces share a framebuffer, when one is deleted, and when its contents are
 * invalidated. Unlike the ES 2 device, this one binds as soon as SetRenderTargets is called, so GL
 * can be queried straight after Bind. Surfaces are built directly and handed to the fixture, which
 * destroys them before the device and context close. A test that destroys one itself must first
 * take it off the fixture's list.
 */
#include "Runtime/GfxDevice/GfxDeviceGLES30.h"
#include "Runtime/GfxDevice/TextureIdMap.h"
#include "Runtime/Graphics/GraphicsCaps.h"
#include "Tests/Common/GLESCallRecorder.h"
#include "Tests/Common/TestSupport.h"
#include "Tests/Runtime/GfxDevice/HeadlessDeviceTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace Nerra;
using NerraTest::GLCall;
using NerraTest::GLESCallRecorder;
using NerraTest::LogCapture;

namespace
{
    // The ES 3 device over a 16x16 headless ES 3 context, as the player makes it.
    class ES3DeviceTest : public NerraTest::HeadlessDeviceTest<GfxDeviceGLES30>
    {
    protected:
        // True asks for an ES 3 context, where the ES 2 fixture passes false.
        void SetUp() override { OpenContextAndDevice(true); }
        void TearDown() override
        {
            // Surfaces go first, while the device that deletes their GL objects still exists. The
            // loop variable is a reference because DestroyRenderSurface sets the pointer it is
            // given to null.
            for (RenderSurfaceBase*& surface : surfaces)
                device->DestroyRenderSurface(surface);
            CloseDeviceAndContext();
        }
        // Hands ownership to the fixture and returns the same pointer, so a creation can be
        // wrapped in place. TearDown destroys what is still listed.
        RenderSurfaceGLES30* Keep(RenderSurfaceGLES30* surface)
        {
            surfaces.push_back(surface);
            return surface;
        }
        RenderSurfaceGLES30* Texture2D(int size, GLenum format = GL_RGBA8)
        {
            return Keep(new RenderTexture2DGLES30(device->CreateTextureID(), format, size, size, false));
        }
        RenderSurfaceGLES30* Cube(int size)
        {
            return Keep(new RenderTextureCubeGLES30(device->CreateTextureID(), GL_RGBA8, size, size));
        }
        RenderSurfaceGLES30* DepthBuffer(int size, GLenum format = GL_DEPTH24_STENCIL8)
        {
            return Keep(new RenderBufferGLES30(format, size, size, 1, 0));
        }
        // Without a colour surface the count is 0, so the null in the array is not offered as a
        // target. Face -1 stands for no particular face.
        void Bind(RenderSurfaceBase* color, RenderSurfaceBase* depth, int face = -1)
        {
            RenderSurfaceBase* colors[1] = {color};
            device->SetRenderTargets(color ? 1 : 0, colors, depth, 0, face);
        }
        // The counter runs on through a test, so tests take a starting value and compare
        // differences.
        int Changes() const { return device->GetFrameStats().GetDrawStats().renderTargetChanges; }
        // Forgets a surface that the test destroyed itself.
        void Forget(RenderSurfaceBase* surface)
        {
            // Addresses are compared, so this has to run before the destruction, which sets the
            // caller's pointer to null. The slot stays in the list as null.
            for (RenderSurfaceBase*& kept : surfaces)
                if (kept == surface)
                    kept = nullptr;
        }
        // Asks about the framebuffer bound at the moment, so the pair in question must be bound
        // first.
        static GLint Attachment(GLenum attachment, GLenum what)
        {
            GLint value = 0;
            glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, attachment, what, &value);
            return value;
        }
        static GLint Bound()
        {
            // Begins at -1 so that a query that wrote nothing is not mistaken for framebuffer 0,
            // which several tests expect.
            GLint framebuffer = -1;
            glGetIntegerv(GL_FRAMEBUFFER_BINDING, &framebuffer);
            return framebuffer;
        }

        // Owns the surfaces listed here until TearDown; a null entry is one a test has already
        // dealt with.
        std::vector<RenderSurfaceBase*> surfaces;
    };

    std::vector<uint8_t> ReadPixels(int width, int height)
    {
        // Four bytes a pixel make each row a multiple of four, which fits GL's default row
        // alignment without padding. Converting the width first keeps the product in size_t.
        std::vector<uint8_t> rgba(size_t(width) * height * 4);
        glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
        return rgba;
    }
}

TEST_F(ES3DeviceTest, CreationAnnouncesItselfWithDummyBackBufferSurfaces)
{
    testing::internal::CaptureStdout();
    {
        // A second device beside the fixture's own; the block ends its life before the captured
        // output is examined.
        std::unique_ptr<GfxDeviceGLES30> second(static_cast<GfxDeviceGLES30*>(CreateGfxDeviceGLES30()));
        EXPECT_EQ(second->GetRenderer(), kGfxRendererOpenGLES30);
        // Pins the number as well as the name, so that inserting a value earlier in the enum is
        // noticed.
        EXPECT_EQ(int(second->GetRenderer()), 11);
        auto* color = static_cast<RenderSurfaceGLES30*>(second->GetBackBufferColorSurface());
        auto* depth = static_cast<RenderSurfaceGLES30*>(second->GetBackBufferDepthSurface());
        ASSERT_TRUE(color && depth);
        // Until a shell supplies real surfaces, both back-buffer slots hold dummies with no size,
        // not null pointers.
        EXPECT_TRUE(color->IsDummy() && depth->IsDummy());
        EXPECT_TRUE(color->colorSurface && color->backBuffer && depth->backBuffer);
        EXPECT_FALSE(depth->colorSurface);
        EXPECT_EQ(color->width, 0);
        EXPECT_EQ(color->samples, 1);
    }
    const std::string output = testing::internal::GetCapturedStdout();
    EXPECT_NE(output.find("Creating OpenGL ES 3.0 graphics device\n"), std::string::npos);
    const GraphicsCaps& caps = GetGraphicsCaps();
    EXPECT_LE(caps.maxVertexAttribs, 11);
    EXPECT_GT(caps.maxUniformBlockSize, 0);
    EXPECT_GT(caps.maxVertexUniformComponents, 0);
    EXPECT_TRUE(caps.hasTransformFeedbackSkinning && caps.generatesGLSLES3 && caps.has3DTexture);
    EXPECT_EQ(caps.maxLights, 4);
    // This is the core ES 3 value, which differs from the one the ES 2 half-float extension uses.
    EXPECT_EQ(caps.halfFloatType, unsigned(GL_HALF_FLOAT));
    EXPECT_NE(gGLExt->RenderbufferStorageMultisample, nullptr);
}

TEST_F(ES3DeviceTest, EveryFrameStartsOpaqueBlackWhateverTheStateWas)
{
    const float white[4] = {1, 1, 1, 1};
    // Leaves white, depth 0 and stencil 7 behind, each different from what a new frame must start
    // with.
    device->Clear(kGfxClearAll, white, 0.0f, 7);
    device->EndFrame();
    GfxBlendState closed;
    // glClear obeys the write masks. With colour, depth and stencil writes all closed, a clear
    // that did not open them first would leave the white in place.
    closed.renderTargetWriteMask = 0;
    device->SetBlendState(device->CreateBlendState(closed), 0.0f);
    GfxDepthState readOnly;
    readOnly.depthWrite = false;
    device->SetDepthState(device->CreateDepthState(readOnly));
    GfxStencilState stencil;
    stencil.writeMask = 0;
    device->SetStencilState(device->CreateStencilState(stencil), 0);
    // The small viewport and scissor are set for the same reason: the scissor would limit a clear
    // to 2x2 of the 256 pixels.
    device->SetViewport(2, 2, 3, 3);
    device->SetScissorRect(4, 4, 2, 2);

    GLESCallRecorder recorder;
    device->BeginFrame();
    EXPECT_TRUE(device->IsInsideFrame());
    // The whole surface is read, so a clear cut down by the scissor is caught at the first white
    // pixel.
    const std::vector<uint8_t> rgba = ReadPixels(16, 16);
    for (size_t i = 0; i < rgba.size(); i += 4)
        ASSERT_TRUE(rgba[i] == 0 && rgba[i + 1] == 0 && rgba[i + 2] == 0 && rgba[i + 3] == 255) << i;
    // One call must clear colour, depth and stencil together.
    ASSERT_EQ(recorder.CallsTo("glClear").size(), 1u);
    EXPECT_EQ(recorder.CallsTo("glClear")[0].args[0],
              std::to_string(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT));
    EXPECT_EQ(recorder.CallsTo("glClearDepthf").back().args[0], "1");
    EXPECT_EQ(recorder.CallsTo("glClearStencil").back().args[0], "0");
    // The first viewport sent during the frame start is far larger than the 16x16 surface; the
    // test's own one is put back afterwards.
    EXPECT_EQ(recorder.CallsTo("glViewport")[0].args, (std::vector<std::string>{"0", "0", "4096", "4096"}));
    GLint depthWrite = 0, stencilMask = 0;
    glGetIntegerv(GL_DEPTH_WRITEMASK, &depthWrite);
    glGetIntegerv(GL_STENCIL_WRITEMASK, &stencilMask);
    // Depth and stencil writes remain open after the clear. Unlike the viewport and scissor, the
    // masks are not put back.
    EXPECT_EQ(depthWrite, GL_TRUE);
    EXPECT_NE(stencilMask, 0);
    // Viewport and scissor as they were.
    GLint viewport[4] = {}, scissor[4] = {};
    glGetIntegerv(GL_VIEWPORT, viewport);
    glGetIntegerv(GL_SCISSOR_BOX, scissor);
    EXPECT_EQ(std::vector<GLint>(viewport, viewport + 4), (std::vector<GLint>{2, 2, 3, 3}));
    EXPECT_EQ(std::vector<GLint>(scissor, scissor + 4), (std::vector<GLint>{4, 4, 2, 2}));
    EXPECT_TRUE(glIsEnabled(GL_SCISSOR_TEST));
    // The caches know the masks are open: the closed blend state applies again.
    recorder.Clear();
    // If the cache still held the closed state, this call would be skipped and drawing would go on
    // with an open colour mask.
    device->SetBlendState(device->CreateBlendState(closed), 0.0f);
    EXPECT_EQ(recorder.CallsTo("glColorMask").size(), 1u);

    device->EndFrame();
    EXPECT_FALSE(device->IsInsideFrame());
}

TEST_F(ES3DeviceTest, OnePairMakesOneFramebufferAndFacesMakeTwo)
{
    RenderSurfaceGLES30* color = Texture2D(8);
    RenderSurfaceGLES30* depth = DepthBuffer(8);
    GLESCallRecorder recorder;
    const int before = Changes();
    Bind(color, depth);
    Bind(color, depth);
    EXPECT_EQ(recorder.CallsTo("glGenFramebuffers").size(), 1u);
    // Binding the same pair twice is one change and one framebuffer; the second call finds
    // everything in place.
    EXPECT_EQ(Changes() - before, 1);
    ASSERT_NE(device->GetCurrentFramebuffer(), nullptr);
    EXPECT_EQ(GLuint(Bound()), device->GetCurrentFramebuffer()->name);
    EXPECT_EQ(device->GetActiveRenderColorSurface(0), color);
    EXPECT_EQ(device->GetActiveRenderDepthSurface(), depth);

    RenderSurfaceGLES30* cube = Cube(8);
    recorder.Clear();
    // The faces asked for are 0, 1, 1, 0. Each face needs its own framebuffer, which makes two,
    // while the repeated 1 changes nothing, which leaves three changes.
    Bind(cube, depth, 0);
    Bind(cube, depth, 1);
    Bind(cube, depth, 1);
    Bind(cube, depth, 0);
    EXPECT_EQ(recorder.CallsTo("glGenFramebuffers").size(), 2u);
    // One change from the texture pair and three from the cube faces.
    EXPECT_EQ(Changes() - before, 4);
    // Returning to face 0 found its earlier framebuffer, still attached to positive X.
    EXPECT_EQ(Attachment(GL_COLOR_ATTACHMENT0, GL_FRAMEBUFFER_ATTACHMENT_TEXTURE_CUBE_MAP_FACE),
              GL_TEXTURE_CUBE_MAP_POSITIVE_X);

    // The back-buffer pair binds the shell's framebuffer and counts once too.
    RenderSurfaceBase* colors[1] = {device->GetBackBufferColorSurface()};
    device->SetRenderTargets(1, colors, device->GetBackBufferDepthSurface(), 0, -1);
    device->SetRenderTargets(1, colors, device->GetBackBufferDepthSurface(), 0, -1);
    // Null means that no cached framebuffer is in use and the shell's own one is bound, here name
    // 0.
    EXPECT_EQ(device->GetCurrentFramebuffer(), nullptr);
    EXPECT_EQ(Bound(), 0);
    EXPECT_EQ(Changes() - before, 5);
}

TEST_F(ES3DeviceTest, TextureColourWithPackedDepthStencilGetsBothAttachments)
{
    RenderSurfaceGLES30* color = Texture2D(8);
    RenderSurfaceGLES30* depth = DepthBuffer(8, GL_DEPTH24_STENCIL8);
    LogCapture log;
    Bind(color, depth);
    // An incomplete framebuffer is reported when it is built, so an empty log already speaks for
    // this one.
    EXPECT_TRUE(log.Messages().empty());
    EXPECT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER), GLenum(GL_FRAMEBUFFER_COMPLETE));
    const GLint name = GLint(static_cast<RenderBufferGLES30*>(depth)->GetName());
    // The packed format holds depth and stencil in one renderbuffer, so the same name has to
    // appear at both attachment points.
    EXPECT_EQ(Attachment(GL_DEPTH_ATTACHMENT, GL_FRAMEBUFFER_ATTACHMENT_OBJECT_NAME), name);
    EXPECT_EQ(Attachment(GL_STENCIL_ATTACHMENT, GL_FRAMEBUFFER_ATTACHMENT_OBJECT_NAME), name);
    EXPECT_EQ(Attachment(GL_COLOR_ATTACHMENT0, GL_FRAMEBUFFER_ATTACHMENT_OBJECT_NAME),
              GLint(TextureIdMap::QueryNativeTexture(color->textureID)));
    // A 16-bit depth buffer has no stencil attachment.
    RenderSurfaceGLES30* depth16 = DepthBuffer(8, GL_DEPTH_COMPONENT16);
    Bind(color, depth16);
    EXPECT_EQ(Attachment(GL_STENCIL_ATTACHMENT, GL_FRAMEBUFFER_ATTACHMENT_OBJECT_TYPE), GL_NONE);
}

TEST_F(ES3DeviceTest, DestroyingASurfaceDeletesExactlyItsFramebuffers)
{
    RenderSurfaceGLES30* a = Texture2D(8);
    RenderSurfaceGLES30* b = Texture2D(8);
    RenderSurfaceGLES30* depth = DepthBuffer(8);
    // The pairs (a, depth), (a, none) and (b, depth) make three framebuffers. The last bind
    // returns to the first pair and adds none, but leaves a framebuffer of a current.
    Bind(a, depth);
    const GLuint first = device->GetCurrentFramebuffer()->name;
    Bind(a, nullptr);
    const GLuint second = device->GetCurrentFramebuffer()->name;
    Bind(b, depth);
    const GLuint kept = device->GetCurrentFramebuffer()->name;
    Bind(a, depth);
    EXPECT_EQ(GetFramebufferCacheGLES30().GetFramebufferCount(), 3u);

    GLESCallRecorder recorder;
    // A separate variable of the base type is needed because the device takes a reference to a
    // base pointer and sets it to null.
    RenderSurfaceBase* doomed = a;
    Forget(a);
    device->DestroyRenderSurface(doomed);
    EXPECT_EQ(doomed, nullptr);
    std::vector<std::string> deleted;
    // Two framebuffers contain a, one with depth and one without, and each is expected to be
    // deleted by its own call.
    for (const GLCall& call : recorder.CallsTo("glDeleteFramebuffers"))
        deleted.push_back(call.args[1]);
    EXPECT_EQ(deleted.size(), 2u);
    EXPECT_EQ(GetFramebufferCacheGLES30().GetFramebufferCount(), 1u);
    // The depth surface was shared with a deleted framebuffer, yet its pairing with b has to
    // survive.
    EXPECT_TRUE(glIsFramebuffer(kept));
    EXPECT_FALSE(glIsFramebuffer(first));
    EXPECT_FALSE(glIsFramebuffer(second));
    // It was bound: the shell's framebuffer is current again.
    EXPECT_EQ(device->GetCurrentFramebuffer(), nullptr);
    EXPECT_EQ(Bound(), 0);
}

TEST_F(ES3DeviceTest, ADiscardWhileUnboundIsInvalidatedOnceAtTheNextBind)
{
    RenderSurfaceGLES30* a = Texture2D(8);
    RenderSurfaceGLES30* b = Texture2D(8);
    RenderSurfaceGLES30* depth = DepthBuffer(8);
    // Keeps b and the depth buffer unbound, so that discarding them can do no more than mark them.
    Bind(a, nullptr);
    GLESCallRecorder recorder;
    RenderSurfaceBase* discard = b;
    device->DiscardContents(discard);
    // Invalidation works on the bound framebuffer, and b is not part of it, so the request has to
    // wait.
    EXPECT_TRUE(recorder.CallsTo("glInvalidateFramebuffer").empty());
    discard = depth;
    device->DiscardContents(discard);

    Bind(b, depth);
    std::vector<GLCall> invalidations = recorder.CallsTo("glInvalidateFramebuffer");
    ASSERT_EQ(invalidations.size(), 1u);
    // Three attachments go in a single call: the colour of b, and depth and stencil of the packed
    // buffer. The recorder writes the list itself as "ptr".
    EXPECT_EQ(invalidations[0].args, (std::vector<std::string>{std::to_string(GL_FRAMEBUFFER), "3", "ptr"}));
    Bind(a, nullptr);
    Bind(b, depth);
    // The count is still 1 after binding the pair again, since the first bind used up the marks; a
    // second invalidation would throw away what was drawn in between.
    EXPECT_EQ(recorder.CallsTo("glInvalidateFramebuffer").size(), 1u);

    // A bound surface is invalidated at once.
    recorder.Clear();
    discard = b;
    device->DiscardContents(discard);
    EXPECT_EQ(recorder.CallsTo("glInvalidateFramebuffer").size(), 1u);
    EXPECT_FALSE(b->shouldDiscard);
}

TEST_F(ES3DeviceTest, SystemFramebufferInvalidatesColourDepthAndStencil)
{
    RenderSurfaceGLES30* color = Keep(new RenderBufferGLES30(GL_RGBA8, 16, 16, 1, 0));
    RenderSurfaceGLES30* depth = DepthBuffer(16);
    GLESCallRecorder recorder;
    // Wraps framebuffer 0 around the two surfaces, so GL generates nothing.
    FramebufferGLES30& system = GetFramebufferForSystemGLES30(color, depth, 0);
    EXPECT_TRUE(recorder.CallsTo("glGenFramebuffers").empty());
    EXPECT_EQ(system.name, 0u);
    color->shouldDiscard = depth->shouldDiscard = true;
    GLenum seen[6] = {};
    GLsizei seenCount = 0;
    // The recorder shows the attachment list merely as a pointer, so the GL entry is replaced to
    // copy its contents. A lambda that captures nothing can become a plain function pointer, and
    // so it reaches the test's variables through statics.
    static GLenum* s_Seen;
    static GLsizei* s_Count;
    s_Seen = seen;
    s_Count = &seenCount;
    const auto saved = gGL.InvalidateFramebuffer;
    gGL.InvalidateFramebuffer = [](GLenum, GLsizei count, const GLenum* list) {
        *s_Count = count;
        std::copy(list, list + count, s_Seen);
    };
    BindFramebufferGLES30(system);
    // Put back before the first check, because an ASSERT that fails leaves the test at once and
    // the replacement would remain.
    gGL.InvalidateFramebuffer = saved;
    EXPECT_EQ(Bound(), 0);
    // Has to hold before the first three entries are compared.
    ASSERT_EQ(seenCount, 3);
    // The default framebuffer takes GL_COLOR, GL_DEPTH and GL_STENCIL here, not the attachment
    // names that a generated framebuffer uses.
    EXPECT_EQ(std::vector<GLenum>(seen, seen + 3), (std::vector<GLenum>{GL_COLOR, GL_DEPTH, GL_STENCIL}));
    EXPECT_FALSE(color->shouldDiscard || depth->shouldDiscard);
}

TEST_F(ES3DeviceTest, IncompleteFramebuffersAreReportedByName)
{
    LogCapture log;
    // A key with no surfaces gives a framebuffer with no attachments, the simplest incomplete one.
    FramebufferKeyGLES30 empty;
    FramebufferGLES30& framebuffer = GetFramebufferCacheGLES30().GetOrCreate(empty);
    // It receives a GL name in spite of being incomplete; the fault is logged, not answered with a
    // failure.
    EXPECT_NE(framebuffer.name, 0u);
    ASSERT_EQ(log.Messages().size(), 1u);
    EXPECT_NE(log.Messages()[0].text.find("Framebuffer is not complete: INCOMPLETE_MISSING_ATTACHMENT"), std::string::npos);
    // Cached all the same: no second report.
    GetFramebufferCacheGLES30().GetOrCreate(empty);
    EXPECT_EQ(log.Messages().size(), 1u);

    // Four faults and the complete state have names of their own. Other values, the multisample
    // status and 0 among them, share one text.
    const struct
    {
        GLenum status;
        const char* name;
    } cases[] = {{GL_FRAMEBUFFER_COMPLETE, "COMPLETE"},
                 {GL_FRAMEBUFFER_INCOMPLETE_ATTACHMENT, "INCOMPLETE_ATTACHMENT"},
                 {GL_FRAMEBUFFER_INCOMPLETE_MISSING_ATTACHMENT, "INCOMPLETE_MISSING_ATTACHMENT"},
                 {GL_FRAMEBUFFER_INCOMPLETE_DIMENSIONS, "INCOMPLETE_DIMENSIONS"},
                 {GL_FRAMEBUFFER_UNSUPPORTED, "UNSUPPORTED"},
                 {GL_FRAMEBUFFER_INCOMPLETE_MULTISAMPLE, "unknown error"},
                 {0x8CD8, "unknown error"},
                 {0, "unknown error"}};
    for (const auto& c : cases)
        EXPECT_STREQ(FramebufferStatusName(c.status), c.name) << c.status;
}

TEST_F(ES3DeviceTest, BackBufferSurfacesOfTheShell)
{
    // The surface is created with false in the sixth place and gets RGB565; the one used for
    // drawing below passes true there.
    RenderSurfaceBase* color565 = Keep(static_cast<RenderSurfaceGLES30*>(
        CreateBackBufferColorSurfaceGLES30(nullptr, 0, 0, 16, 16, false, 1, false)));
    EXPECT_EQ(static_cast<RenderSurfaceGLES30*>(color565)->GetInternalFormat(), GLenum(GL_RGB565));
    RenderSurfaceBase* depth = Keep(static_cast<RenderSurfaceGLES30*>(
        CreateBackBufferDepthSurfaceGLES30(nullptr, 0, 0, 16, 16, false, 1, false)));
    EXPECT_EQ(static_cast<RenderSurfaceGLES30*>(depth)->GetInternalFormat(), GLenum(GL_DEPTH24_STENCIL8));

    // The shell's own framebuffer with its colour and depth; a render-texture depth with the back-buffer
    // colour goes through a cached framebuffer instead.
    RenderSurfaceBase* color = Keep(static_cast<RenderSurfaceGLES30*>(
        CreateBackBufferColorSurfaceGLES30(nullptr, 0, 0, 16, 16, true, 1, false)));
    // Installing the pair gives the device a shell framebuffer and binds it at once, which the
    // next checks read back.
    device->SetBackBufferSurfacesGLES30(color, depth);
    const GLuint shell = GetBackBufferFramebufferGLES30()->name;
    EXPECT_NE(shell, 0u);
    EXPECT_EQ(GLuint(Bound()), shell);
    RenderSurfaceGLES30* textureDepth = Texture2D(16, GL_DEPTH_COMPONENT24);
    // Half of this pair belongs to the shell. The shell's framebuffer carries a different depth
    // buffer, so it cannot serve.
    Bind(device->GetBackBufferColorSurface(), textureDepth);
    ASSERT_NE(device->GetCurrentFramebuffer(), nullptr);
    EXPECT_NE(device->GetCurrentFramebuffer()->name, shell);
    // With both of the shell's surfaces back, its own framebuffer is chosen again.
    Bind(device->GetBackBufferColorSurface(), device->GetBackBufferDepthSurface());
    EXPECT_EQ(GLuint(Bound()), shell);

    // Draws reach the shell's framebuffer and read back.
    const float teal[4] = {0.0f, 0.5f, 0.75f, 1.0f};
    device->Clear(kGfxClearAll, teal, 1.0f, 0);
    uint8_t pixel[4] = {};
    ASSERT_TRUE(device->CaptureScreenshot(3, 3, 1, 1, pixel));
    // 0.5 of 255 is 127.5 and 0.75 is 191.25, so one step of tolerance covers the rounding.
    EXPECT_NEAR(pixel[1], 128, 1);
    EXPECT_NEAR(pixel[2], 191, 1);
    // Destroying a back-buffer surface puts the dummy back.
    Forget(color);
    DestroyBackBufferColorSurfaceGLES30(color);
    EXPECT_TRUE(static_cast<RenderSurfaceGLES30*>(device->GetBackBufferColorSurface())->IsDummy());
    // The framebuffer goes as soon as its colour is destroyed, even though the shell's depth
    // surface is still there.
    EXPECT_EQ(GetBackBufferFramebufferGLES30(), nullptr);
    Forget(depth);
    DestroyBackBufferDepthSurfaceGLES30(depth);
    EXPECT_TRUE(static_cast<RenderSurfaceGLES30*>(device->GetBackBufferDepthSurface())->IsDummy());
}

TEST_F(ES3DeviceTest, AColourClearOnADepthOnlyFramebufferClearsDepthAndStencil)
{
    RenderSurfaceGLES30* depth = DepthBuffer(8);
    // A dummy fills the colour slot without any GL storage behind it, so the framebuffer has depth
    // and stencil alone.
    RenderSurfaceBase* dummy = Keep(new DummyRenderSurfaceGLES30(8, 8, true, false));
    Bind(dummy, depth);
    GLESCallRecorder recorder;
    const float red[4] = {1, 0, 0, 1};
    device->Clear(kGfxClearAll, red, 1.0f, 0);
    ASSERT_EQ(recorder.CallsTo("glClear").size(), 1u);
    // All three were asked for; the colour bit is taken out and the other two still go through.
    EXPECT_EQ(recorder.CallsTo("glClear")[0].args[0], std::to_string(GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT));
    EXPECT_TRUE(recorder.CallsTo("glClearColor").empty());
}

TEST_F(ES3DeviceTest, StencilComparisonZeroIsNeverHere)
{
    EXPECT_EQ(CompareFunctionToGLES30(kFuncDisabled), GLenum(GL_NEVER));
    // The shared table reads the same code as "always pass", so the two must not be swapped for
    // each other.
    EXPECT_EQ(CompareFunctionToGL(kFuncDisabled), GLenum(GL_ALWAYS));
    // From kFuncNever to kFuncAlways the two tables agree; the disabled code is where they part.
    for (int code = kFuncNever; code <= kFuncAlways; ++code)
        EXPECT_EQ(CompareFunctionToGLES30(code), CompareFunctionToGL(code)) << code;
    GfxStencilState state;
    state.stencilEnable = true;
    state.stencilFuncFront = state.stencilFuncBack = kFuncDisabled;
    GLESCallRecorder recorder;
    device->SetStencilState(device->CreateStencilState(state), 1);
    const std::vector<GLCall> calls = recorder.CallsTo("glStencilFuncSeparate");
    // One call for the front faces and one for the back, each carrying the comparison as its
    // second argument.
    ASSERT_EQ(calls.size(), 2u);
    for (const GLCall& call : calls)
        EXPECT_EQ(call.args[1], std::to_string(GL_NEVER));
}

TEST_F(ES3DeviceTest, TexturesWithoutANameLeaveTheUnitAndThreeDimensionsBind)
{
    const TextureID id = device->CreateTextureID();
    // Setting parameters gives the id its GL texture and leaves it bound to unit 0, which the rest
    // of the test uses as the state to preserve.
    device->SetTextureParams(id, kTexDim2D, kTexFilterBilinear, 1, 1, false, 0);
    const GLuint name = device->GetTextureGLName(id);
    // Not unbound after the parameters are set.
    EXPECT_EQ(device->GetTextureUnit(0).texture, int(name));
    GLESCallRecorder recorder;
    // This id has been created but has no GL texture yet, so the call is dropped and does not bind
    // name 0 over the present texture.
    device->SetTexture(kShaderFragment, 0, 0, device->CreateTextureID(), kTexDim2D, 0.0f);
    // ES 3 has no one-dimensional textures, so this request is ignored as well, although the id
    // has a name.
    device->SetTexture(kShaderFragment, 0, 0, id, kTexDim1D, 0.0f);
    EXPECT_TRUE(recorder.Calls().empty());
    EXPECT_EQ(device->GetTextureUnit(0).texture, int(name));

    const TextureID volume = device->CreateTextureID();
    device->SetTextureParams(volume, kTexDim3D, kTexFilterNearest, 0, 1, false, 0);
    const std::vector<GLCall> binds = recorder.CallsTo("glBindTexture");
    ASSERT_FALSE(binds.empty());
    EXPECT_EQ(binds.back().args[0], std::to_string(GL_TEXTURE_3D));
    // The parameters must go to the 3D target too; sent to the 2D one, they would alter whichever
    // texture is bound there.
    EXPECT_EQ(recorder.CallsTo("glTexParameteri")[0].args[0], std::to_string(GL_TEXTURE_3D));
    device->DeleteTexture(volume);
    device->DeleteTexture(id);
}

TEST_F(ES3DeviceTest, FrameEndInvalidatesTheShellDepthAndReloadForgetsFramebuffers)
{
    GLESCallRecorder recorder;
    device->EndFrame();
    const std::vector<GLCall> calls = recorder.CallsTo("glInvalidateFramebuffer");
    // Depth need not outlive the frame, so the frame end gives it up in one call.
    ASSERT_EQ(calls.size(), 1u);
    RenderSurfaceGLES30* color = Texture2D(8);
    Bind(color, nullptr);
    recorder.Clear();
    {
        // Collects whatever the reload logs, away from the console.
        LogCapture quiet;
        device->ReloadResources();
    }
    // The framebuffers are forgotten without being deleted in GL, unlike in DestroyRenderSurface,
    // which deletes those of its surface.
    EXPECT_TRUE(recorder.CallsTo("glDeleteFramebuffers").empty());
    EXPECT_EQ(GetFramebufferCacheGLES30().GetFramebufferCount(), 0u);
    // The pair bound before the reload is no longer current, so no pointer into the emptied cache
    // is left.
    EXPECT_EQ(device->GetCurrentFramebuffer(), nullptr);
}
