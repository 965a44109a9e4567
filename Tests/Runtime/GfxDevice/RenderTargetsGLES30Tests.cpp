/*
 * Checks how the ES 3 device creates, binds, resolves, captures and grabs render surfaces, by
 * reading pixels back and by counting the GL calls made. The fixture saves the back buffer
 * surfaces, makes colour and depth surfaces through the device and destroys them after each test.
 * The tests mix device calls with raw GL calls; since the device does not see the raw ones, they
 * call InvalidateState before relying on it again. A call recorder is created or cleared just
 * before the operation under test, so that setup calls are not counted.
 */
#include "Runtime/GfxDevice/GfxDeviceGLES30.h"
#include "Runtime/GfxDevice/RenderSurfacesGLES30.h"
#include "Runtime/Textures/Image/ImageOperations.h"
#include "Runtime/Textures/Image/TextureFormat.h"
#include "Tests/Common/GLESCallRecorder.h"
#include "Tests/Runtime/GfxDevice/ES2ProgramTestSupport.h"
#include "Tests/Runtime/GfxDevice/ES3DeviceTestSupport.h"

using namespace Nerra;
using NerraTest::GLCall;
using NerraTest::GLESCallRecorder;
using NerraTest::LogCapture;
using NerraTest::NearRGBA;

namespace
{
    class RenderTargetES3Test : public NerraTest::ES3DeviceTest
    {
    protected:
        void TearDown() override
        {
            if (device)
            {
                // The back buffer goes back in first, so that no surface destroyed below is still
                // the active target.
                device->SetRenderTargets(1, &backColor, backDepth, 0, 0);
                // The list can hold nulls, because Color stores whatever the device returned and
                // the 3D cases expect null.
                for (RenderSurfaceBase*& surface : surfaces)
                    device->DestroyRenderSurface(surface);
            }
            NerraTest::ES3DeviceTest::TearDown();
        }
        void SetUp() override
        {
            NerraTest::ES3DeviceTest::SetUp();
            backColor = device->GetBackBufferColorSurface();
            backDepth = device->GetBackBufferDepthSurface();
        }
        // Creates a colour surface and remembers it for TearDown, so tests do not destroy it
        // themselves. With texture false an empty TextureID is passed, which the table in the
        // first test expects to give a renderbuffer.
        RenderSurfaceBase* Color(int width, int height, int samples, int format = 0, bool texture = true,
                                 uint32_t flags = 0, int dim = kTexDim2D)
        {
            surfaces.push_back(device->CreateRenderColorSurface(texture ? NewTexture() : TextureID(), width, height,
                                                                samples, 0, dim, format, flags));
            return surfaces.back();
        }
        // The depth counterpart of Color. The device takes the dimension before the depth code
        // here, whereas this helper takes the code first because tests vary it more often than the
        // dimension.
        RenderSurfaceBase* Depth(int width, int height, int samples, int code = 2, bool texture = true,
                                 uint32_t flags = 0, int dim = kTexDim2D)
        {
            surfaces.push_back(device->CreateRenderDepthSurface(texture ? NewTexture() : TextureID(), width, height,
                                                                samples, dim, code, flags));
            return surfaces.back();
        }
        // Binds one colour surface and an optional depth surface. Either may be null, as the
        // resolve and depth-only cases use it.
        void Target(RenderSurfaceBase* color, RenderSurfaceBase* depth)
        {
            device->SetRenderTargets(1, &color, depth, 0, 0);
        }
        void ClearTo(float r, float g, float b, float a, uint32_t flags = kGfxClearAll, float depth = 1.0f)
        {
            const float color[4] = {r, g, b, a};
            // GL limits clears to the scissor rectangle, so one left on by an earlier step would
            // leave part of the target with its old contents.
            device->DisableScissor();
            device->Clear(flags, color, depth, 0);
        }
        std::vector<uint8_t> Screenshot(int x, int y, int width = 1, int height = 1)
        {
            // The 0xCD fill keeps a capture that wrote nothing from passing as black or
            // transparent pixels.
            std::vector<uint8_t> rgba(size_t(width) * size_t(height) * 4, 0xCD);
            EXPECT_TRUE(device->CaptureScreenshot(x, y, width, height, rgba.data()));
            return rgba;
        }

        RenderSurfaceBase* backColor = nullptr;
        RenderSurfaceBase* backDepth = nullptr;
        std::vector<RenderSurfaceBase*> surfaces;
    };

    // Reads one parameter of a 2D texture by its GL name. It leaves texture 0 bound without
    // telling the device, so the caller has to invalidate the device's state afterwards.
    GLint TextureParameter(GLuint name, GLenum parameter)
    {
        GLint value = 0;
        ::glBindTexture(GL_TEXTURE_2D, name);
        ::glGetTexParameteriv(GL_TEXTURE_2D, parameter, &value);
        ::glBindTexture(GL_TEXTURE_2D, 0);
        return value;
    }

    // The cast is unchecked, so the surface must be one backed by a renderbuffer. Starting from -1
    // keeps a failed query from looking like a sample count.
    GLint RenderbufferSamples(const RenderSurfaceBase* surface)
    {
        const auto* buffer = static_cast<const RenderBufferGLES30*>(surface);
        GLint samples = -1;
        ::glBindRenderbuffer(GL_RENDERBUFFER, buffer->GetName());
        ::glGetRenderbufferParameteriv(GL_RENDERBUFFER, GL_RENDERBUFFER_SAMPLES, &samples);
        ::glBindRenderbuffer(GL_RENDERBUFFER, 0);
        return samples;
    }
}

TEST_F(RenderTargetES3Test, SurfacesByFlagsSamplesAndDimension)
{
    const int maximum = GetGraphicsCaps().maxSamples;
    // The cases below ask for 4 samples and expect exactly 4, which a lower maximum would cap.
    ASSERT_GE(maximum, 4);
    struct Case
    {
        const char* what;
        bool texture;
        int samples, dim, format;
        uint32_t flags;
        int kind;               // -1 for no surface
        GLenum internal;
    };
    // The rows show what decides the kind. The never-used flag gives a dummy even with a texture,
    // 4 samples give a renderbuffer even with a texture, and a 3D surface is refused with or
    // without one.
    const Case cases[] = {
        {"no storage", true, 1, kTexDim2D, 0, kSurfaceCreateNeverUsed, kSurfaceDummyGLES30, 0},
        {"sRGB", true, 1, kTexDim2D, 0, kSurfaceCreateSRGB, kSurfaceTexture2DGLES30, GL_SRGB8_ALPHA8},
        {"half float texture", true, 1, kTexDim2D, 2, 0, kSurfaceTexture2DGLES30, GL_RGBA16F},
        {"cube texture", true, 1, kTexDimCUBE, 4, 0, kSurfaceTextureCubeGLES30, GL_RGB565},
        {"3D", true, 1, kTexDim3D, 0, 0, -1, 0},
        {"multisampled with a texture", true, 4, kTexDim2D, 0, 0, kSurfaceRenderBufferGLES30, GL_RGBA8},
        {"no texture", false, 1, kTexDim2D, 8, 0, kSurfaceRenderBufferGLES30, GL_RGB10_A2},
        {"cube renderbuffer", false, 2, kTexDimCUBE, 0, 0, kSurfaceRenderBufferCubeGLES30, GL_RGBA8},
        {"3D renderbuffer", false, 1, kTexDim3D, 0, 0, -1, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        RenderSurfaceBase* surface = Color(16, 16, c.samples, c.format, c.texture, c.flags, c.dim);
        // A refused surface is null, so the checks that read its fields have to be skipped.
        if (c.kind < 0)
        {
            EXPECT_EQ(surface, nullptr);
            continue;
        }
        ASSERT_NE(surface, nullptr);
        const auto* es3 = static_cast<const RenderSurfaceGLES30*>(surface);
        EXPECT_EQ(es3->GetKind(), c.kind);
        EXPECT_EQ(es3->GetInternalFormat(), c.internal);
        EXPECT_TRUE(surface->colorSurface);
        EXPECT_EQ(surface->flags, c.flags);
    }
    // The sample count is capped at the device's maximum, and at least 1.
    EXPECT_EQ(RenderbufferSamples(Color(8, 8, 4)), 4);
    EXPECT_EQ(Color(8, 8, 4)->samples, 4);
    // With a maximum of 4, for example, this asks for 11 samples and gets 4; the next line asks
    // for 0 and gets 1.
    EXPECT_EQ(Color(8, 8, maximum + 7)->samples, maximum);
    EXPECT_EQ(Color(8, 8, 0, 0, false)->samples, 1);

    // Depth: code 0 is a dummy; a shadow map compares against its reference.
    RenderSurfaceBase* none = Depth(8, 8, 1, 0);
    EXPECT_EQ(static_cast<RenderSurfaceGLES30*>(none)->GetKind(), kSurfaceDummyGLES30);
    EXPECT_FALSE(none->colorSurface);
    RenderSurfaceBase* shadow = Depth(8, 8, 1, 2, true, kSurfaceCreateShadowMap);
    EXPECT_EQ(static_cast<RenderSurfaceGLES30*>(shadow)->GetInternalFormat(), GLenum(GL_DEPTH_COMPONENT24));
    const GLuint shadowName = TextureIdMap::QueryNativeTexture(shadow->textureID);
    EXPECT_EQ(TextureParameter(shadowName, GL_TEXTURE_COMPARE_MODE), GL_COMPARE_REF_TO_TEXTURE);
    EXPECT_EQ(TextureParameter(shadowName, GL_TEXTURE_COMPARE_FUNC), GL_LEQUAL);
    // For shadow maps the code picks the depth size: code 2 gave 24 bits above, and code 1 gives
    // 16.
    EXPECT_EQ(static_cast<RenderSurfaceGLES30*>(Depth(8, 8, 1, 1, true, kSurfaceCreateShadowMap))->GetInternalFormat(),
              GLenum(GL_DEPTH_COMPONENT16));
    // Without the shadow flag the same code 1 gives packed depth and stencil, with comparison
    // switched off so that sampling returns the stored depth.
    RenderSurfaceBase* plain = Depth(8, 8, 1, 1);
    EXPECT_EQ(static_cast<RenderSurfaceGLES30*>(plain)->GetInternalFormat(), GLenum(GL_DEPTH24_STENCIL8));
    EXPECT_EQ(TextureParameter(TextureIdMap::QueryNativeTexture(plain->textureID), GL_TEXTURE_COMPARE_MODE), GL_NONE);
    EXPECT_EQ(static_cast<RenderSurfaceGLES30*>(Depth(8, 8, 4, 2))->GetKind(), kSurfaceRenderBufferGLES30);
    // The parameter and sample queries above changed bindings through raw GL, and TearDown still
    // has to use the device.
    device->InvalidateState();
}

TEST_F(RenderTargetES3Test, RenderTextureRoundTripThroughTheBackBuffer)
{
    RenderSurfaceBase* color = Color(16, 16, 1);
    RenderSurfaceBase* depth = Depth(16, 16, 1);
    Target(color, depth);
    EXPECT_EQ(device->GetActiveRenderColorSurface(0), color);
    EXPECT_EQ(device->GetActiveRenderDepthSurface(), depth);
    ClearTo(0.0f, 0.0f, 1.0f, 1.0f);
    EXPECT_TRUE(NearRGBA(Screenshot(3, 3), 0, 0, 255, 255));
    Target(backColor, backDepth);
    // The back buffer is reported as a null active colour surface, not as backColor.
    EXPECT_EQ(device->GetActiveRenderColorSurface(0), nullptr);
    ClearTo(1.0f, 0.0f, 0.0f, 1.0f);
    // Blue has to survive the red clear, which shows that the second clear went to the back buffer
    // and not to the texture.
    EXPECT_TRUE(NearRGBA(SamplePixel(color->textureID, 5, 9), 0, 0, 255, 255));
}

TEST_F(RenderTargetES3Test, MultisampledSurfaceResolvesIntoATexture)
{
    RenderSurfaceBase* msaa = Color(16, 16, 4);
    RenderSurfaceBase* texture = Color(16, 16, 1);
    RenderSurfaceBase* other = Color(16, 16, 1);
    Target(msaa, nullptr);
    ClearTo(0.0f, 1.0f, 0.0f, 1.0f);
    // A third surface is made active, so the resolve must take its source from the argument and
    // has a different binding to put back afterwards.
    Target(other, nullptr);
    GLESCallRecorder recorder;
    device->ResolveColorSurface(msaa, texture);
    ASSERT_EQ(recorder.CallsTo("glBlitFramebuffer").size(), 1u);
    // Argument 8 of glBlitFramebuffer is the buffer mask; the recorder holds arguments as decimal
    // text. Colour alone is expected, without depth or stencil bits.
    EXPECT_EQ(recorder.CallsTo("glBlitFramebuffer")[0].args[8], std::to_string(GL_COLOR_BUFFER_BIT));
    // The current target is bound again.
    GLint bound = 0;
    ::glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
    EXPECT_EQ(GLuint(bound), device->GetCurrentFramebuffer()->name);
    EXPECT_EQ(ReadLevel(texture->textureID, 1, 1), (std::vector<uint8_t>{0, 255, 0, 255}));
}

TEST_F(RenderTargetES3Test, ScreenshotOfAMultisampledBackBufferResolvesThroughATemporary)
{
    // The shell's 4x multisampled 128 x 128 back buffer.
    GLuint framebuffer = 0, buffers[2] = {};
    ::glGenFramebuffers(1, &framebuffer);
    ::glGenRenderbuffers(2, buffers);
    ::glBindRenderbuffer(GL_RENDERBUFFER, buffers[0]);
    ::glRenderbufferStorageMultisample(GL_RENDERBUFFER, 4, GL_RGBA8, 128, 128);
    ::glBindRenderbuffer(GL_RENDERBUFFER, buffers[1]);
    ::glRenderbufferStorageMultisample(GL_RENDERBUFFER, 4, GL_DEPTH24_STENCIL8, 128, 128);
    ::glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    ::glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, buffers[0]);
    ::glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, buffers[1]);
    ASSERT_EQ(::glCheckFramebufferStatus(GL_FRAMEBUFFER), GLenum(GL_FRAMEBUFFER_COMPLETE));
    // The surfaces wrap renderbuffers that the test generated itself, which is why it also deletes
    // those names at the end.
    RenderSurfaceBase* color = CreateBackBufferColorSurfaceGLES30(nullptr, 0, buffers[0], 128, 128, true, 4, true);
    RenderSurfaceBase* depth = CreateBackBufferDepthSurfaceGLES30(nullptr, 0, buffers[1], 128, 128, true, 4, true);
    // The return value is not needed here. The binding check after the capture expects this same
    // framebuffer name for the pair.
    GetFramebufferForSystemGLES30(color, depth, framebuffer);
    device->SetBackBufferSurfacesGLES30(color, depth);
    device->InvalidateState();

    // Green everywhere, blue in the rectangle from (10, 20) of 100 x 50.
    ClearTo(0.0f, 1.0f, 0.0f, 1.0f);
    // The rectangle covers x 10 to 109 and y 20 to 69, exactly the area captured below, so an
    // offset wrong by one pixel would bring green into the result.
    device->SetScissorRect(10, 20, 100, 50);
    const float blue[4] = {0, 0, 1, 1};
    device->Clear(kGfxClearColor, blue, 1.0f, 0);
    device->DisableScissor();

    GLESCallRecorder recorder;
    std::vector<uint8_t> rgba(100 * 50 * 4, 0);
    ASSERT_TRUE(device->CaptureScreenshot(10, 20, 100, 50, rgba.data()));
    // GL ES cannot read pixels straight from a multisampled framebuffer, so a single-sampled
    // temporary is expected. It measures 110 x 70, from 10 + 100 and 20 + 50, which lets the
    // region keep its own coordinates and the read start at (10, 20).
    const auto storage = recorder.CallsTo("glRenderbufferStorage");
    ASSERT_EQ(storage.size(), 1u);
    EXPECT_EQ(storage[0].args[2], "110");
    EXPECT_EQ(storage[0].args[3], "70");
    const auto reads = recorder.CallsTo("glReadPixels");
    ASSERT_EQ(reads.size(), 1u);
    EXPECT_EQ(std::vector<std::string>(reads[0].args.begin(), reads[0].args.begin() + 4),
              (std::vector<std::string>{"10", "20", "100", "50"}));
    // Steps through four bytes per pixel and prints the pixel index on failure.
    for (size_t i = 0; i < rgba.size(); i += 4)
        ASSERT_TRUE(NearRGBA(std::vector<uint8_t>(rgba.begin() + i, rgba.begin() + i + 4), 0, 0, 255, 255)) << i / 4;
    GLint bound = 0;
    ::glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
    // The capture has to leave the back buffer's framebuffer bound, not the temporary one.
    EXPECT_EQ(GLuint(bound), framebuffer);

    // An image read back lands at its destination offset through the blitter.
    std::vector<uint8_t> pixels(4 * 4 * 3, 0);
    // Each row is 12 bytes: 4 pixels of 3 bytes.
    ImageReference image(4, 4, 12, kTexFormatRGB24, pixels.data());
    // Reads 2 x 2 pixels from (9, 19) into the image at (1, 1). Source (9, 19) lies just outside
    // the blue rectangle, so green lands at byte 1 * 12 + 1 * 3 = 15. Source (10, 20) is the first
    // blue pixel and lands at (2, 2), byte 2 * 12 + 2 * 3 = 30. Byte 0 is outside the destination
    // area and stays zero.
    ASSERT_TRUE(device->ReadbackImage(image, 9, 19, 2, 2, 1, 1));
    EXPECT_EQ(std::vector<uint8_t>(pixels.begin() + 0, pixels.begin() + 3), (std::vector<uint8_t>{0, 0, 0}));
    EXPECT_EQ(std::vector<uint8_t>(pixels.begin() + 15, pixels.begin() + 18), (std::vector<uint8_t>{0, 255, 0}));
    EXPECT_EQ(std::vector<uint8_t>(pixels.begin() + 30, pixels.begin() + 33), (std::vector<uint8_t>{0, 0, 255}));

    // Destroying the shell's surfaces gives the device its dummies back.
    device->DestroyRenderSurface(color);
    device->DestroyRenderSurface(depth);
    ::glDeleteFramebuffers(1, &framebuffer);
    ::glDeleteRenderbuffers(2, buffers);
}

TEST_F(RenderTargetES3Test, ScreenshotsOfRenderTexturesAndImages)
{
    RenderSurfaceBase* color = Color(16, 16, 1);
    Target(color, nullptr);
    ClearTo(0.2f, 0.4f, 0.6f, 1.0f);
    // The clear values scale to bytes as 0.2 * 255 = 51, 0.4 * 255 = 102 and 0.6 * 255 = 153.
    // Pixel (15, 15) is the last one of the target.
    EXPECT_TRUE(NearRGBA(Screenshot(15, 15), 51, 102, 153, 255));
    // RGBA32 with tight rows at x 0: straight into the image at its row.
    std::vector<uint8_t> pixels(2 * 3 * 4, 0);
    ImageReference image(2, 3, 8, kTexFormatRGBA32, pixels.data());
    GLESCallRecorder recorder;
    // One row of two pixels goes to row 2 of the image. Rows are 8 bytes long, so it starts at
    // byte 16, and row 0 must stay zero.
    ASSERT_TRUE(device->ReadbackImage(image, 0, 0, 2, 1, 0, 2));
    EXPECT_TRUE(NearRGBA(std::vector<uint8_t>(pixels.begin() + 16, pixels.begin() + 20), 51, 102, 153, 255));
    EXPECT_EQ(pixels[0], 0);
    ASSERT_EQ(recorder.CallsTo("glReadPixels").size(), 1u);

    // A half-float target refuses, leaving the destination as it was.
    RenderSurfaceBase* half = Color(16, 16, 1, 2);
    Target(half, nullptr);
    LogCapture log;
    // The 0xEE bytes would show any write made before the refusal.
    std::vector<uint8_t> untouched(4, 0xEE);
    EXPECT_FALSE(device->CaptureScreenshot(0, 0, 1, 1, untouched.data()));
    EXPECT_TRUE(log.HasError("Active FBO is not compatible with screenshots"));
    EXPECT_EQ(untouched, std::vector<uint8_t>(4, 0xEE));
    // The image path refuses the same target as the screenshot path.
    EXPECT_FALSE(device->ReadbackImage(image, 0, 0, 1, 1, 1, 0));
    // A depth-only target has no colour to read.
    log.Clear();
    // The log has just been cleared, so the message found below must come from this second
    // refusal.
    Target(nullptr, Depth(16, 16, 1));
    EXPECT_FALSE(device->CaptureScreenshot(0, 0, 1, 1, untouched.data()));
    EXPECT_TRUE(log.HasError("Active FBO is not compatible with screenshots"));
}

TEST_F(RenderTargetES3Test, GrabsFromTheBackBufferAndFromRenderTextures)
{
    // The back buffer: a copy into the texture at any offset.
    ClearTo(0.0f, 0.0f, 0.0f, 1.0f);
    // Marks the single pixel (4, 2) in red on black, so that the grabbed texture shows which
    // offset was used.
    device->SetScissorRect(4, 2, 1, 1);
    const float red[4] = {1, 0, 0, 1};
    device->Clear(kGfxClearColor, red, 1.0f, 0);
    device->DisableScissor();
    RenderSurfaceBase* grab = Color(8, 8, 1);
    GLESCallRecorder recorder;
    device->GrabIntoRenderTexture(grab, nullptr, 3, 2, 8, 8);
    ASSERT_EQ(recorder.CallsTo("glCopyTexSubImage2D").size(), 1u);
    EXPECT_TRUE(recorder.CallsTo("glBlitFramebuffer").empty());
    // Grabbing from (3, 2) puts the black pixel (3, 2) at texel (0, 0) and the red pixel (4, 2) at
    // texel (1, 0), the two texels read here.
    std::vector<uint8_t> read = ReadLevel(grab->textureID, 2, 1);
    EXPECT_EQ(read, (std::vector<uint8_t>{0, 0, 0, 255, 255, 0, 0, 255}));

    // A render texture of the destination's format: through a temporary at (1, 0), straight at (0, 0).
    RenderSurfaceBase* source = Color(8, 8, 1);
    Target(source, nullptr);
    ClearTo(0.0f, 0.0f, 0.0f, 1.0f);
    // Only pixel (1, 0) of the source is green.
    device->SetScissorRect(1, 0, 1, 1);
    const float green[4] = {0, 1, 0, 1};
    device->Clear(kGfxClearColor, green, 1.0f, 0);
    device->DisableScissor();
    struct Case
    {
        int x;
        size_t blits;
        std::vector<uint8_t> first;   // texel (0, 0) of the grab
    };
    // A grab from x 1 brings the green pixel to texel (0, 0) and takes two blits, one into the
    // temporary and one out of it. A grab from x 0 leaves black there and takes one.
    const Case cases[] = {{1, 2, {0, 255, 0, 255}}, {0, 1, {0, 0, 0, 255}}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.x);
        RenderSurfaceBase* destination = Color(4, 4, 1);
        recorder.Clear();
        device->GrabIntoRenderTexture(destination, nullptr, c.x, 0, 4, 4);
        EXPECT_EQ(recorder.CallsTo("glBlitFramebuffer").size(), c.blits);
        EXPECT_TRUE(recorder.CallsTo("glCopyTexSubImage2D").empty());
        GLint bound = 0;
        ::glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
        EXPECT_EQ(GLuint(bound), device->GetCurrentFramebuffer()->name);
        EXPECT_EQ(ReadLevel(destination->textureID, 1, 1), c.first);
        // The grab has no source argument and reads the active target, so the source is set again
        // before the next round.
        Target(source, nullptr);
    }

    // Multisampled destinations are refused.
    LogCapture log;
    recorder.Clear();
    // The destination has 4 samples. The recorder was cleared just before, so an empty list shows
    // that the refusal came before any blit.
    device->GrabIntoRenderTexture(Color(4, 4, 4), nullptr, 0, 0, 4, 4);
    EXPECT_TRUE(log.HasError("GrabIntoRenderTexture(): Grabbing to MSAA RenderSurfaces is not supported"));
    EXPECT_TRUE(recorder.CallsTo("glBlitFramebuffer").empty());
    // A null destination only has to return; nothing further is checked.
    device->GrabIntoRenderTexture(nullptr, nullptr, 0, 0, 4, 4);
}

TEST_F(RenderTargetES3Test, CopiedDepthHoldsBackALaterDepthTestedDraw)
{
    RenderSurfaceBase* sceneColor = Color(16, 16, 1);
    // The scene depth is made without a texture, so the copy has to work from a surface that
    // cannot be sampled.
    RenderSurfaceBase* sceneDepth = Depth(16, 16, 1, 2, false);
    RenderSurfaceBase* color = Color(16, 16, 1);
    RenderSurfaceBase* depth = Depth(16, 16, 1);
    // The round without the copy is the control: it proves that the quad is visible when the depth
    // surface keeps its cleared value.
    for (bool copy : {false, true})
    {
        SCOPED_TRACE(copy);
        Target(color, depth);
        ClearTo(0.0f, 0.0f, 0.0f, 1.0f, kGfxClearAll, 1.0f);
        Target(sceneColor, sceneDepth);
        // The scene depth of 0.25 is nearer than the quad at 0.5, and the cleared 1.0 is farther.
        // With GL_LESS the quad passes against 1.0 and turns the target white, but fails against a
        // copied 0.25 and leaves it black.
        ClearTo(0.0f, 0.0f, 0.0f, 1.0f, kGfxClearAll, 0.25f);
        if (copy)
            device->ResolveDepthIntoTexture(color, depth);
        GLint bound = 0;
        ::glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
        EXPECT_EQ(GLuint(bound), device->GetCurrentFramebuffer()->name);
        // A full-screen quad at depth 0.5, tested against what the depth surface holds.
        Target(color, depth);
        // A single white texel is enough, since the quad only has to differ from the black clear.
        const TextureID white = NewTexture();
        const uint8_t texel[4] = {255, 255, 255, 255};
        device->UploadTexture2D(white, kTexDim2D, texel, 4, 1, 1, kTexFormatRGBA32, 1, 0, 0, 0, 0);
        const GLuint program = CreateTextureCopyProgram();
        const GLuint quad = CreateFullScreenQuadBuffer();
        ::glViewport(0, 0, 16, 16);
        ::glEnable(GL_DEPTH_TEST);
        ::glDepthFunc(GL_LESS);
        ::glDepthMask(GL_FALSE);
        DrawTextureCopy(program, ::glGetUniformLocation(program, "u_tex"), quad, TextureIdMap::QueryNativeTexture(white));
        ::glDisable(GL_DEPTH_TEST);
        ::glDeleteProgram(program);
        ::glDeleteBuffers(1, &quad);
        // The viewport, depth and program state were set through raw GL, so the device must drop
        // what it remembers before the screenshot uses it.
        device->InvalidateState();
        device->AfterDirectGLDraw();
        EXPECT_TRUE(NearRGBA(Screenshot(8, 8), copy ? 0 : 255, copy ? 0 : 255, copy ? 0 : 255, 255));
    }
}
