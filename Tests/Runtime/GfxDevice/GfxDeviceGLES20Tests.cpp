/*
 * Drives the ES 2 device on a real headless context and checks it from two sides: the pixels that
 * read back and the GL calls it issued. The fixture opens context and device before a test and
 * closes them after it, and a recorder or log capture is created at the point from which calls or
 * messages should count. Much of what is checked rests on one habit of the device:
 * SetRenderTargets stores a request, and a clear or a pixel read carries it out. Tests therefore
 * clear right after choosing a target when they need its framebuffer to exist.
 */
#include "Runtime/GfxDevice/GfxDeviceGLES20.h"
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
    // The ES 2 device over a 16x16 headless context, as the player makes it.
    class ES2DeviceTest : public NerraTest::HeadlessDeviceTest<GfxDeviceGLES20>
    {
    protected:
        // False asks for the ES 2 context; the ES 3 fixture passes true to the same helper.
        void SetUp() override { OpenContextAndDevice(false); }
        // The hidden extension list outlives a device, so it is emptied here; otherwise a test
        // that hides an extension would change the capabilities seen by the next one.
        void TearDown() override
        {
            CloseDeviceAndContext();
            SetHiddenGLExtensions({});
        }
        // Makes the device anew so that its capabilities are worked out again under the present
        // list of hidden extensions.
        void MakeDevice() { CreateDevice(false); }
        // The pixel at (x, y) of the current target, RGBA.
        std::vector<uint8_t> Pixel(int x = 0, int y = 0)
        {
            // One RGBA pixel needs four bytes. The read goes to the current target, and a target
            // still waiting to be bound is bound by it, which the discard test relies on.
            std::vector<uint8_t> rgba(4);
            device->CaptureScreenshot(x, y, 1, 1, rgba.data());
            return rgba;
        }
        // The texture id is fresh on each call, so two surfaces do not share storage. The caller
        // owns the result and gives it back through DestroyRenderSurface.
        RenderSurfaceBase* ColorSurface(int size, uint32_t flags = 0, int dim = kTexDim2D)
        {
            return device->CreateRenderColorSurface(device->CreateTextureID(), size, size, 1, 0, dim, 0, flags);
        }
        // Counts the calls whose argument at position arg equals value. The recorder keeps
        // arguments as text, so the enum is turned into its decimal string first; calls with too
        // few arguments are passed over before they are indexed.
        static size_t Count(const std::vector<GLCall>& calls, size_t arg, GLenum value)
        {
            size_t n = 0;
            for (const GLCall& call : calls)
                n += call.args.size() > arg && call.args[arg] == std::to_string(value);
            return n;
        }

        const float red[4] = {1.0f, 0.0f, 0.0f, 1.0f};
        // Stored in eight bits, 0.5 becomes 127.5 and 0.75 becomes 191.25, which is why the tests
        // look for 128 and 191.
        const float teal[4] = {0.0f, 0.5f, 0.75f, 1.0f};
    };

    // Allows each channel to be off by one, since a value such as 127.5 may be stored as 127 or
    // 128 depending on rounding.
    bool Near(const std::vector<uint8_t>& rgba, int r, int g, int b, int a)
    {
        // The bytes widen to int, so a difference can go below zero; testing both directions
        // replaces an absolute value.
        auto close = [](int x, int y) { return x - y <= 1 && y - x <= 1; };
        return close(rgba[0], r) && close(rgba[1], g) && close(rgba[2], b) && close(rgba[3], a);
    }
}

TEST_F(ES2DeviceTest, CreationAnnouncesTheDeviceAndSetsItsKind)
{
    // The global device pointer is cleared before its object is deleted, so nothing can reach the
    // old device through it.
    SetGfxDevice(nullptr);
    // Emptied in a step of its own: reset with a new pointer evaluates the factory call first, and
    // two devices would then be alive at once.
    device.reset();
    LogCapture console;
    device.reset(static_cast<GfxDeviceGLES20*>(CreateGfxDeviceGLES20()));
    EXPECT_NE(console.ConsoleText().find("Creating OpenGLES2.0 graphics device\n"), std::string::npos);
    EXPECT_EQ(device->GetRenderer(), kGfxRendererOpenGLES20);
    EXPECT_TRUE(device->IsThreadable());
    EXPECT_TRUE(device->UsesOpenGLTextureCoords());
    EXPECT_EQ(device->GetBackBufferColorSurface(), GetBackBufferColorSurfaceGLES2());
    // With no target chosen yet, slot 0 already answers with the back buffer, not with null.
    EXPECT_EQ(device->GetActiveRenderColorSurface(0), GetBackBufferColorSurfaceGLES2());
    // Addresses are compared, which shows that the device works on the one shared state object and
    // not on a copy.
    EXPECT_EQ(&device->GetState(), &GetDeviceStateGLES20());
}

TEST_F(ES2DeviceTest, ClearReadsBackFromTheBackBufferAndFromATextureSurface)
{
    GLESCallRecorder recorder;
    // No target was bound before this, so the clear also performs the first bind of the frame.
    device->Clear(kGfxClearAll, teal, 1.0f, 0);
    EXPECT_TRUE(Near(Pixel(), 0, 128, 191, 255));
    // The frame's first bind clears the back buffer (black), then the asked clear.
    ASSERT_EQ(recorder.CallsTo("glClear").size(), 2u);
    // Entry 1 is the requested clear; entry 0 belongs to the bind.
    EXPECT_EQ(recorder.CallsTo("glClear")[1].args[0],
              std::to_string(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT));

    recorder.Clear();
    LogCapture log;
    RenderSurfaceBase* color = ColorSurface(8);
    // An empty texture id makes this a renderbuffer, while the colour surface above has a texture.
    // That is why a single glRenderbufferStorage call is expected for the two surfaces.
    RenderSurfaceBase* depth = device->CreateRenderDepthSurface(TextureID(), 8, 8, 1, kTexDim2D, 2, 0);
    ASSERT_NE(color, nullptr);
    ASSERT_NE(depth, nullptr);
    const auto storage = recorder.CallsTo("glRenderbufferStorage");
    ASSERT_EQ(storage.size(), 1u);
    EXPECT_EQ(storage[0].args[1], std::to_string(GL_DEPTH24_STENCIL8_OES));
    device->SetRenderTargets(1, &color, depth, 0, -1);
    device->Clear(kGfxClearAll, red, 1.0f, 0);
    EXPECT_TRUE(Near(Pixel(3, 3), 255, 0, 0, 255));
    EXPECT_EQ(log.Count(LogType_Error), 0u) << log.ConsoleText();
    // The depth-stencil renderbuffer is attached to both points.
    EXPECT_EQ(Count(recorder.CallsTo("glFramebufferRenderbuffer"), 1, GL_STENCIL_ATTACHMENT), 1u);

    // Back to the back buffer: it kept its colour.
    RenderSurfaceBase* back[1] = {device->GetBackBufferColorSurface()};
    // Leaving the surfaces before they are destroyed matters: destroying the current target logs
    // an error and switches targets by itself.
    device->SetRenderTargets(1, back, device->GetBackBufferDepthSurface(), 0, -1);
    EXPECT_TRUE(Near(Pixel(), 0, 128, 191, 255));
    // The pointer is passed by reference and comes back null, as the last check shows.
    device->DestroyRenderSurface(color);
    device->DestroyRenderSurface(depth);
    EXPECT_EQ(color, nullptr);
}

TEST_F(ES2DeviceTest, AGrabbedRectangleReadsBackEqual)
{
    device->Clear(kGfxClearColor, teal, 1.0f, 0);
    RenderSurfaceBase* target = ColorSurface(4);
    GLESCallRecorder recorder;
    // Copies the 4x4 block that starts at (2, 2) of the back buffer, well inside its 16x16 pixels,
    // to the origin of the target.
    device->GrabIntoRenderTexture(target, nullptr, 2, 2, 4, 4);
    EXPECT_EQ(recorder.CallsTo("glCopyTexSubImage2D").size(), 1u);
    device->SetRenderTargets(1, &target, nullptr, 0, -1);
    // The first and the last pixel of the 4x4 target are read, so a copy that is shifted or too
    // small shows up.
    EXPECT_TRUE(Near(Pixel(0, 0), 0, 128, 191, 255));
    EXPECT_TRUE(Near(Pixel(3, 3), 0, 128, 191, 255));
    device->DestroyRenderSurface(target);
}

TEST_F(ES2DeviceTest, CubeFacesAreClamped)
{
    RenderSurfaceBase* cube = ColorSurface(4, 0, kTexDimCUBE);
    ASSERT_NE(cube, nullptr);
    // Faces run from 0 to 5 in the order +X, -X, +Y, -Y, +Z, -Z. So 7 is pulled down to 5, which
    // is negative Z, -1 is raised to 0, which is positive X, and 2 stays positive Y.
    const struct
    {
        int face;
        GLenum target;
    } cases[] = {{7, GL_TEXTURE_CUBE_MAP_NEGATIVE_Z}, {-1, GL_TEXTURE_CUBE_MAP_POSITIVE_X},
                 {2, GL_TEXTURE_CUBE_MAP_POSITIVE_Y}};
    for (const auto& c : cases)
    {
        // A new recorder for each round makes attach[0] belong to this face.
        GLESCallRecorder recorder;
        device->SetRenderTargets(1, &cube, nullptr, 0, c.face);
        // The attachment is made here, not in SetRenderTargets, so the calls can be looked up
        // after this line.
        device->Clear(kGfxClearColor, red, 1.0f, 0);
        const auto attach = recorder.CallsTo("glFramebufferTexture2D");
        ASSERT_FALSE(attach.empty()) << c.face;
        // Argument 2 of glFramebufferTexture2D is the texture target, which for a cube map names
        // the face.
        EXPECT_EQ(attach[0].args[2], std::to_string(c.target)) << c.face;
        EXPECT_TRUE(Near(Pixel(), 255, 0, 0, 255));
    }
    device->DestroyRenderSurface(cube);
}

TEST_F(ES2DeviceTest, BlendStateReachesGLOnlyWhenSomethingChanged)
{
    GfxBlendState desc;
    desc.srcBlend = kBlendSrcAlpha;
    desc.dstBlend = kBlendOneMinusSrcAlpha;
    // Alpha is left out of the mask, which later shows as the "0" at the end of the glColorMask
    // arguments.
    desc.renderTargetWriteMask = kColorWriteR | kColorWriteG | kColorWriteB;
    const DeviceBlendState* blend = device->CreateBlendState(desc);
    // Applied once before recording starts, so that the next identical call has a cached state to
    // match.
    device->SetBlendState(blend, 0.5f);

    GLESCallRecorder recorder;
    device->SetBlendState(blend, 0.5f);
    EXPECT_TRUE(recorder.Calls().empty());
    // Another reference is taken (nothing else differs, so GL hears nothing).
    device->SetBlendState(blend, 0.25f);
    // The reference value lives in the cache without a GL call of its own. 0.25 is exact in
    // binary, so plain equality is enough.
    EXPECT_EQ(device->GetGLCache().alphaRef, 0.25f);
    EXPECT_TRUE(recorder.Calls().empty());

    // A colour clear sets the full mask and forgets the state: the same state applies its mask again.
    device->Clear(kGfxClearColor, red, 1.0f, 0);
    // The cached state is dropped because GL's mask no longer agrees with it; if it were kept, the
    // next SetBlendState would be skipped and alpha would be written.
    EXPECT_EQ(device->GetGLCache().blend, nullptr);
    recorder.Clear();
    device->SetBlendState(blend, 0.25f);
    const auto masks = recorder.CallsTo("glColorMask");
    ASSERT_EQ(masks.size(), 1u);
    EXPECT_EQ(masks[0].args, (std::vector<std::string>{"1", "1", "1", "0"}));
    // Only the mask was disturbed. The blend factors in GL still match, so they are not sent
    // again.
    EXPECT_TRUE(recorder.CallsTo("glBlendFuncSeparate").empty());

    // Off exactly for one, zero, one, zero, whatever the operations.
    GfxBlendState off;
    // The factors stay at their defaults, so the result is the source itself and the subtract
    // operation has no say.
    off.blendOp = kBlendOpSub;
    recorder.Clear();
    // Blending was on from the earlier state, hence exactly one glDisable; the equation is not
    // sent, as it has no effect while blending is off.
    device->SetBlendState(device->CreateBlendState(off), 0.25f);
    EXPECT_EQ(Count(recorder.CallsTo("glDisable"), 0, GL_BLEND), 1u);
    EXPECT_TRUE(recorder.CallsTo("glBlendEquationSeparate").empty());
}

TEST_F(ES2DeviceTest, MinAndMaxNeedTheExtension)
{
    GfxBlendState desc;
    desc.srcBlend = kBlendOne;
    desc.dstBlend = kBlendOne;
    desc.blendOp = kBlendOpMax;
    // The first round needs a context that really offers the extension; the second hides it. The
    // device is remade in both because the capability is settled when a device is created.
    for (bool hidden : {false, true})
    {
        SetHiddenGLExtensions(hidden ? std::vector<std::string>{"GL_EXT_blend_minmax"} : std::vector<std::string>{});
        MakeDevice();
        EXPECT_EQ(GetGraphicsCaps().hasBlendMinMax, !hidden);
        GLESCallRecorder recorder;
        device->SetBlendState(device->CreateBlendState(desc), 0.0f);
        // Without the extension the equation call is left out, so no unknown enum reaches GL, yet
        // blending itself is still switched on.
        EXPECT_EQ(recorder.CallsTo("glBlendEquationSeparate").size(), hidden ? 0u : 1u);
        EXPECT_EQ(Count(recorder.CallsTo("glEnable"), 0, GL_BLEND), 1u);
    }
}

TEST_F(ES2DeviceTest, StateObjectsAreOnePerDescriptor)
{
    GfxBlendState a, b;
    b.alphaToMask = true;
    // Equal descriptors give the same pointer. RasterAndDepthStates leans on this kind of sharing
    // when it creates its depth state twice and expects the second use to be silent.
    EXPECT_EQ(device->CreateBlendState(a), device->CreateBlendState(GfxBlendState()));
    // The two differ in alphaToMask alone, so the lookup has to take that flag into account.
    EXPECT_NE(device->CreateBlendState(a), device->CreateBlendState(b));
    GfxDepthState depth;
    EXPECT_EQ(device->CreateDepthState(depth), device->CreateDepthState(GfxDepthState()));
    GfxRasterState raster;
    raster.depthBias = 2;
    EXPECT_NE(device->CreateRasterState(raster), device->CreateRasterState(GfxRasterState()));
    EXPECT_EQ(device->CreateStencilState(GfxStencilState()), device->CreateStencilState(GfxStencilState()));
}

TEST_F(ES2DeviceTest, RasterAndDepthStates)
{
    GfxRasterState biased;
    // Any bias other than zero needs polygon offset, which the next state, with the default bias,
    // must switch off again.
    biased.depthBias = 1;
    GLESCallRecorder recorder;
    device->SetRasterState(device->CreateRasterState(biased));
    EXPECT_EQ(Count(recorder.CallsTo("glEnable"), 0, GL_POLYGON_OFFSET_FILL), 1u);
    recorder.Clear();
    device->SetRasterState(device->CreateRasterState(GfxRasterState()));
    EXPECT_EQ(Count(recorder.CallsTo("glDisable"), 0, GL_POLYGON_OFFSET_FILL), 1u);
    // The offset values are sent along with the disable, so GL does not keep the old bias.
    EXPECT_EQ(recorder.CallsTo("glPolygonOffset").size(), 1u);
    EXPECT_TRUE(recorder.CallsTo("glCullFace").empty());   // back culling was set already

    // After invalidation the depth state is {no write, disabled}; a test state enables and sets GL_LEQUAL.
    device->InvalidateState();
    // Emptied after the invalidation, so that calls made by the invalidation itself are not
    // counted.
    recorder.Clear();
    GfxDepthState lequal;
    lequal.depthFunc = kFuncLEqual;
    device->SetDepthState(device->CreateDepthState(lequal));
    EXPECT_EQ(Count(recorder.CallsTo("glEnable"), 0, GL_DEPTH_TEST), 1u);
    EXPECT_EQ(Count(recorder.CallsTo("glDepthFunc"), 0, GL_LEQUAL), 1u);
    // The descriptor keeps its default depth write, which differs from the "no write" left by the
    // invalidation, so the mask is sent once.
    EXPECT_EQ(recorder.CallsTo("glDepthMask").size(), 1u);
    recorder.Clear();
    device->SetDepthState(device->CreateDepthState(lequal));
    EXPECT_TRUE(recorder.Calls().empty());
}

TEST_F(ES2DeviceTest, TargetsBindOnlyBeforeUseAndCountOneChange)
{
    RenderSurfaceBase* color = ColorSurface(8);
    RenderSurfaceBase* back[1] = {device->GetBackBufferColorSurface()};
    // Carries out the first bind in advance, so that neither the counter nor the recorder picks it
    // up below.
    device->Clear(kGfxClearColor, red, 1.0f, 0);
    const int before = device->GetFrameStats().GetDrawStats().renderTargetChanges;
    GLESCallRecorder recorder;
    device->SetRenderTargets(1, &color, nullptr, 0, -1);
    // The same targets again: the request changes nothing, so it is not counted as a second
    // change.
    device->SetRenderTargets(1, &color, nullptr, 0, -1);
    EXPECT_EQ(device->GetFrameStats().GetDrawStats().renderTargetChanges, before + 1);
    device->SetRenderTargets(1, back, device->GetBackBufferDepthSurface(), 0, -1);
    EXPECT_TRUE(recorder.CallsTo("glBindFramebuffer").empty());
    device->Clear(kGfxClearColor, red, 1.0f, 0);
    // Three requests end in one bind, for the last target alone; the colour surface between them
    // was not used and costs nothing.
    EXPECT_EQ(recorder.CallsTo("glBindFramebuffer").size(), 1u);
    device->DestroyRenderSurface(color);
}

TEST_F(ES2DeviceTest, DestroyingTheCurrentSurfaceFallsBackToTheBackBuffer)
{
    RenderSurfaceBase* color = ColorSurface(8);
    device->SetRenderTargets(1, &color, nullptr, 0, -1);
    // The clear makes the surface's framebuffer and binds it, so the destruction below has a live
    // cache entry to remove.
    device->Clear(kGfxClearColor, red, 1.0f, 0);
    LogCapture log;
    device->DestroyRenderSurface(color);
    EXPECT_EQ(log.Count(LogType_Error), 1u);
    EXPECT_TRUE(log.HasError("RenderTexture warning: Destroying active render texture. Switching to main context."));
    EXPECT_EQ(device->GetActiveRenderColorSurface(0), device->GetBackBufferColorSurface());
    // Starts at -1, a value no framebuffer name has, so a query that wrote nothing could not pass
    // for framebuffer 0.
    GLint bound = -1;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
    // GL itself is asked, not the device's cache, and the answer is compared with the default
    // framebuffer's name, which need not be 0.
    EXPECT_EQ(GLuint(bound), GetDefaultFramebufferName());
    // Only the back buffer's framebuffer is left in the cache.
    EXPECT_EQ(GetFramebufferCacheSizeGLES2(), 1u);
}

TEST_F(ES2DeviceTest, AutomaticMipmapsWhenRenderingLeavesTheTexture)
{
    // Both rounds have a mip chain; they differ in the automatic flag, which shows that mipmaps
    // alone do not trigger generation.
    for (const uint32_t flags : {uint32_t(kSurfaceCreateMipmap | kSurfaceCreateAutoGenMips), uint32_t(kSurfaceCreateMipmap)})
    {
        RenderSurfaceBase* color = ColorSurface(8, flags);
        RenderSurfaceBase* back[1] = {device->GetBackBufferColorSurface()};
        device->SetRenderTargets(1, &color, nullptr, 0, -1);
        device->Clear(kGfxClearColor, red, 1.0f, 0);
        GLESCallRecorder recorder;
        device->SetRenderTargets(1, back, device->GetBackBufferDepthSurface(), 0, -1);
        // The change of targets takes effect with this clear, and leaving the texture is the
        // moment its smaller levels are built.
        device->Clear(kGfxClearColor, red, 1.0f, 0);
        // The bitwise test binds tighter than the conditional, so this reads as (flags &
        // kSurfaceCreateAutoGenMips) ? 1 : 0.
        EXPECT_EQ(recorder.CallsTo("glGenerateMipmap").size(), flags & kSurfaceCreateAutoGenMips ? 1u : 0u) << flags;
        device->DestroyRenderSurface(color);
    }
}

TEST_F(ES2DeviceTest, DiscardedSurfacesAreClearedWhenNextBound)
{
    RenderSurfaceBase* color = ColorSurface(8);
    device->SetRenderTargets(1, &color, nullptr, 0, -1);
    // Fills the surface with red, so that old contents could not be mistaken for the black
    // expected later.
    device->Clear(kGfxClearColor, red, 1.0f, 0);
    RenderSurfaceBase* back[1] = {device->GetBackBufferColorSurface()};
    device->SetRenderTargets(1, back, device->GetBackBufferDepthSurface(), 0, -1);
    device->DiscardContents(color);
    EXPECT_TRUE(color->shouldClear);
    EXPECT_FALSE(color->shouldDiscard);   // not the current target
    device->SetRenderTargets(1, &color, nullptr, 0, -1);
    // No clear was asked for after the discard. The read binds the surface, the bind performs the
    // pending clear, and opaque black comes back instead of red.
    EXPECT_TRUE(Near(Pixel(), 0, 0, 0, 255));
    // The flag is used up by that one clear; if it stayed set, each later bind would wipe what had
    // been drawn.
    EXPECT_FALSE(color->shouldClear);
    device->DestroyRenderSurface(color);
}

TEST_F(ES2DeviceTest, AnIncompleteFramebufferIsReported)
{
    // A colour surface of a depth format has no storage: nothing is attached.
    RenderSurfaceBase* depthOnly = device->CreateRenderColorSurface(TextureID(), 8, 8, 1, 0, kTexDim2D, 1, 0);
    // Creation still succeeds; the lack of storage comes to light when the framebuffer is put
    // together.
    ASSERT_NE(depthOnly, nullptr);
    device->SetRenderTargets(1, &depthOnly, nullptr, 0, -1);
    LogCapture log;
    // The capture has to exist before this line, because the framebuffer is built and checked here
    // and not in SetRenderTargets.
    device->Clear(kGfxClearColor | kGfxClearDepth, red, 1.0f, 0);
    EXPECT_TRUE(log.HasError("Framebuffer is not complete: GL_FRAMEBUFFER_INCOMPLETE_MISSING_ATTACHMENT"));
    device->DestroyRenderSurface(depthOnly);
}

TEST_F(ES2DeviceTest, ADepthOnlyTargetGivesTheBackBuffersColourFormatAsTheDefault)
{
    // Taken while the back buffer is the target, as the value the depth-only case must give again.
    const int onBackBuffer = device->GetDefaultRTFormat();
    RenderSurfaceBase* depthOnly = device->CreateRenderColorSurface(TextureID(), 8, 8, 1, 0, kTexDim2D, 1, 0);
    ASSERT_NE(depthOnly, nullptr);
    RenderSurfaceBase* depth = device->CreateRenderDepthSurface(TextureID(), 8, 8, 1, kTexDim2D, 2, 0);
    ASSERT_NE(depth, nullptr);
    device->SetRenderTargets(1, &depthOnly, depth, 0, -1);
    EXPECT_EQ(device->GetDefaultRTFormat(), onBackBuffer);
    // Without half floats the HDR default is the same colour format, never the bound depth format.
    bool& halfFloat = GetGraphicsCaps().supportsRenderTextureFormat[2];
    // The reference points into the global capabilities, so the change is seen by the whole
    // process and the old value has to be put back. The check in between is an EXPECT, which does
    // not leave the test on failure, so the restoring line is reached.
    const bool offered = halfFloat;
    halfFloat = false;
    EXPECT_EQ(device->GetDefaultHDRRTFormat(), onBackBuffer);
    halfFloat = offered;
    // A colour target gives its own format.
    RenderSurfaceBase* color = device->CreateRenderColorSurface(device->CreateTextureID(), 8, 8, 1, 0, kTexDim2D, 4, 0);
    ASSERT_NE(color, nullptr);
    device->SetRenderTargets(1, &color, depth, 0, -1);
    // 4 is the format the surface was created with just above.
    EXPECT_EQ(device->GetDefaultRTFormat(), 4);
    RenderSurfaceBase* back[1] = {device->GetBackBufferColorSurface()};
    // None of the three surfaces may be current when they are destroyed, or the active-surface
    // error would be logged.
    device->SetRenderTargets(1, back, device->GetBackBufferDepthSurface(), 0, -1);
    device->DestroyRenderSurface(depthOnly);
    device->DestroyRenderSurface(depth);
    device->DestroyRenderSurface(color);
}

TEST_F(ES2DeviceTest, AnSRGBSurfaceWithoutTheSRGBExtensionStoresItsColourAsWritten)
{
    SetHiddenGLExtensions({"GL_EXT_sRGB"});
    RenderSurfaceBase* color = ColorSurface(8, kSurfaceCreateSRGB);
    ASSERT_NE(color, nullptr);
    device->SetRenderTargets(1, &color, nullptr, 0, -1);
    LogCapture log;
    device->Clear(kGfxClearColor, teal, 1.0f, 0);
    // With sRGB encoding, 0.5 would be stored as about 188 and 0.75 as about 225. Reading 128 and
    // 191 shows that the values went in unchanged.
    EXPECT_TRUE(Near(Pixel(3, 3), 0, 128, 191, 255));
    EXPECT_EQ(log.Count(LogType_Error), 0u) << log.ConsoleText();
    RenderSurfaceBase* back[1] = {device->GetBackBufferColorSurface()};
    device->SetRenderTargets(1, back, device->GetBackBufferDepthSurface(), 0, -1);
    device->DestroyRenderSurface(color);
}

TEST_F(ES2DeviceTest, TexturesBindOncePerUnitUntilInvalidated)
{
    const TextureID id = device->CreateTextureID();
    device->SetTextureParams(id, kTexDim2D, kTexFilterTrilinear, 1, 1, false, 0);
    GLESCallRecorder recorder;
    // The first call selects unit 3 and binds; the second finds the same texture there and sends
    // nothing.
    device->SetTexture(kShaderFragment, 3, 3, id, kTexDim2D, 0.0f);
    device->SetTexture(kShaderFragment, 3, 3, id, kTexDim2D, 0.0f);
    EXPECT_EQ(recorder.CallsTo("glBindTexture").size(), 1u);
    EXPECT_EQ(recorder.CallsTo("glActiveTexture").size(), 1u);
    // After this the device no longer trusts what it knew about the units, so the same texture has
    // to be bound once more.
    device->InvalidateState();
    recorder.Clear();
    device->SetTexture(kShaderFragment, 3, 3, id, kTexDim2D, 0.0f);
    EXPECT_EQ(recorder.CallsTo("glBindTexture").size(), 1u);

    // Trilinear without mipmaps filters linearly both ways.
    recorder.Clear();
    device->SetTextureParams(id, kTexDim2D, kTexFilterTrilinear, 1, 1, false, 0);
    // The list also holds other parameters, which are passed over. A minifying filter that uses
    // mipmaps would make a texture without them incomplete, so both filters must be GL_LINEAR.
    for (const GLCall& call : recorder.CallsTo("glTexParameteri"))
        if (call.args[1] == std::to_string(GL_TEXTURE_MIN_FILTER) || call.args[1] == std::to_string(GL_TEXTURE_MAG_FILTER))
        {
            EXPECT_EQ(call.args[2], std::to_string(GL_LINEAR));
        }
    // Taken before the deletion, since the id no longer leads to a name afterwards.
    const GLuint name = TextureIdMap::QueryNativeTexture(id);
    device->DeleteTexture(id);
    EXPECT_EQ(TextureIdMap::QueryNativeTexture(id), 0u);
    // GL may hand a deleted name out again. With -1 in the unit, a new texture with the same name
    // is not taken for one already bound.
    EXPECT_EQ(device->GetTextureUnit(3).texture, -1);
    EXPECT_FALSE(glIsTexture(name));
}

TEST_F(ES2DeviceTest, ViewResetsWorldAndOnlyItRecomputesViewProjection)
{
    Matrix4x4f world, view, projection;
    world.SetTranslate(Vector3f(1, 2, 3));
    view.SetTranslate(Vector3f(0, 0, -5));
    projection.SetIdentity();
    // A value of 2 at (0, 0) marks this projection and can be recognised in any product it enters.
    projection.Get(0, 0) = 2.0f;
    device->SetWorldMatrix(world.GetPtr());
    device->SetProjectionMatrix(projection);
    // Set last on purpose: this call puts the world matrix back to identity and combines the view
    // with the projection stored before it.
    device->SetViewMatrix(view.GetPtr());
    Matrix4x4f identity;
    identity.SetIdentity();
    EXPECT_EQ(std::vector<float>(device->GetWorldMatrix(), device->GetWorldMatrix() + 16),
              std::vector<float>(identity.GetPtr(), identity.GetPtr() + 16));
    const Matrix4x4f viewProjection = device->GetBuiltinParamValues().GetMatrixParam(kShaderMatViewProj);
    // The view only translates, so its (0, 0) is 1 and the product keeps the 2 of the projection.
    EXPECT_EQ(viewProjection.Get(0, 0), 2.0f);
    // A later projection does not touch the stored view-projection.
    Matrix4x4f other;
    other.SetIdentity();
    device->SetProjectionMatrix(other);
    EXPECT_EQ(device->GetBuiltinParamValues().GetMatrixParam(kShaderMatViewProj).Get(0, 0), 2.0f);
    // The world matrix is set again because setting the view had reset it.
    device->SetWorldMatrix(world.GetPtr());
    Matrix4x4f worldView;
    device->GetWorldViewMatrix(worldView);
    EXPECT_EQ(worldView.Get(2, 3), -2.0f);   // 3 - 5
}

// The shell's surfaces come and go as the screen's buffers are rebuilt; the cache must not keep them, or a
// surface made later at the same address finds a framebuffer of other attachments or a deleted one.
TEST_F(ES2DeviceTest, ShellSurfacesLeaveTheFramebufferCacheWhenDestroyedOrFilledAnew)
{
    GLuint renderbuffers[2] = {};
    glGenRenderbuffers(2, renderbuffers);
    glBindRenderbuffer(GL_RENDERBUFFER, renderbuffers[0]);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA4, 8, 8);
    glBindRenderbuffer(GL_RENDERBUFFER, renderbuffers[1]);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT16, 8, 8);
    // A name is a framebuffer once bound.
    GLint previous = 0;
    // The framebuffer bound so far is remembered and bound again below, so the device's own record
    // of the binding stays true.
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
    GLuint shellFramebuffer = 0;
    glGenFramebuffers(1, &shellFramebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, shellFramebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, GLuint(previous));
    // Later sizes are compared with this one, so entries that exist already do not matter.
    const size_t before = GetFramebufferCacheSizeGLES2();

    // A null first argument asks for a new surface; passing an existing one, as is done further
    // down with the depth surface, refills it in place.
    RenderSurfaceGLES2* color = CreateExternalColorSurfaceGLES2(nullptr, 0, renderbuffers[0], 8, 8, true, 1, false);
    RenderSurfaceGLES2* depth = CreateExternalDepthSurfaceGLES2(nullptr, 0, renderbuffers[1], 8, 8, false, 1, false);
    ASSERT_NE(color, nullptr);
    ASSERT_NE(depth, nullptr);
    RegisterExternalFramebufferGLES2(color, depth, shellFramebuffer);
    // A pairing the shell never registered: the device makes its framebuffer.
    RenderSurfaceBase* texture = ColorSurface(8);
    RenderSurfaceBase* colors[1] = {texture};
    device->SetRenderTargets(1, colors, depth, 0, -1);
    device->Clear(kGfxClearColor, red, 1.0f, 0);
    GLint made = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &made);
    ASSERT_NE(GLuint(made), shellFramebuffer);
    // One entry for the pair the shell registered and one for the framebuffer made for the texture
    // with the shell's depth.
    EXPECT_EQ(GetFramebufferCacheSizeGLES2(), before + 2);

    // Filled anew, the depth surface forgets both; the device's framebuffer goes, the shell's stays.
    EXPECT_EQ(CreateExternalDepthSurfaceGLES2(depth, 0, renderbuffers[1], 8, 8, false, 1, false), depth);
    // Both entries contained the depth surface, so both go, although only one of the framebuffers
    // is deleted.
    EXPECT_EQ(GetFramebufferCacheSizeGLES2(), before);
    EXPECT_FALSE(glIsFramebuffer(GLuint(made)));
    EXPECT_TRUE(glIsFramebuffer(shellFramebuffer));
    // The framebuffer in use has just been deleted; this clear must find a valid one and raise no
    // GL error.
    device->Clear(kGfxClearColor, red, 1.0f, 0);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));

    RegisterExternalFramebufferGLES2(color, depth, shellFramebuffer);
    // One more, for the newly registered pair; the clear above added no entry.
    EXPECT_EQ(GetFramebufferCacheSizeGLES2(), before + 1);
    DestroyExternalSurfaceGLES2(color);
    EXPECT_EQ(GetFramebufferCacheSizeGLES2(), before);
    // The shell made this framebuffer, so removing the cache entry must leave the GL object alive.
    EXPECT_TRUE(glIsFramebuffer(shellFramebuffer));
    DestroyExternalSurfaceGLES2(depth);
    device->DestroyRenderSurface(texture);
    // The test plays the shell here, and so deletes the objects it generated itself, after the
    // surfaces that referred to them.
    glDeleteFramebuffers(1, &shellFramebuffer);
    glDeleteRenderbuffers(2, renderbuffers);
}
