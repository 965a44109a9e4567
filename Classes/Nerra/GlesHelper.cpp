/*
 * Builds, releases and presents the GL buffers of a rendering surface and gives the engine handles
 * to them. The system buffers hold what the layer shows; target and multisample buffers come in
 * front of them when scaling, a texture cache or several samples are asked for. Building runs
 * system, target, depth, then engine surfaces, and later steps read names the earlier ones left in
 * the struct. Presenting resolves the samples, draws the overlay, captures a screenshot and scales
 * to the system buffer, in that order. The support flags steer these steps, so
 * QueryGLFeatureSupport must run before the first surface is built.
 */
#include "Classes/Nerra/GlesHelper.h"

#include "Runtime/Camera/CaptureScreenshot.h"

#include "Classes/Nerra/ShellAssert.h"
#include "Classes/Nerra/ShellGlue.h"
#include "Classes/Nerra/ShellViews.h"
#include "Runtime/Utilities/Log.h"

#include <EGL/egl.h>
#include <GLES2/gl2.h>
#include <GLES2/gl2ext.h>
#include <GLES3/gl3.h>

#include <cstdio>
#include <cstring>
#include <utility>

namespace Nerra
{
    bool g_GLESDiscardSupported = false;
    bool g_GLESMultisampleSupported = false;
    bool g_GLESPackedDepthStencilSupported = false;

    namespace
    {
        // ES 2 has these calls only as extensions, so they are looked up at run time; ES 3 uses
        // the core functions instead.
        typedef void (*RenderbufferStorageMultisampleAPPLE)(GLenum, GLsizei, GLenum, GLsizei, GLsizei);
        typedef void (*ResolveMultisampleFramebufferAPPLE)();
        typedef void (*DiscardFramebufferEXT)(GLenum, GLsizei, const GLenum*);

        const GLenum kReadFramebufferAPPLE = 0x8CA8;
        const GLenum kDrawFramebufferAPPLE = 0x8CA9;

        bool IsES3(const NerraRenderingSurface* surface)
        {
            return surface->context && surface->context->API() >= 3;
        }

        void RenderbufferStorageMultisample(bool es3, GLsizei samples, GLenum format, GLsizei w, GLsizei h)
        {
            if (es3)
            {
                GLESCHK(glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, format, w, h));
                return;
            }
            // The entry point is looked up once, on the first ES 2 call, and kept. If it is
            // missing, the bound renderbuffer gets no storage.
            static auto apple = reinterpret_cast<RenderbufferStorageMultisampleAPPLE>(
                eglGetProcAddress("glRenderbufferStorageMultisampleAPPLE"));
            if (apple)
                GLESCHK(apple(GL_RENDERBUFFER, samples, format, w, h));
        }

        // Tells the driver that the attachments' contents are no longer needed, which can spare a
        // tile-based GPU from writing them to memory. Without the extension nothing happens; the
        // contents simply stay.
        void DiscardAttachments(bool es3, GLenum target, GLsizei count, const GLenum* attachments)
        {
            if (es3)
            {
                GLESCHK(glInvalidateFramebuffer(target, count, attachments));
                return;
            }
            static auto discard =
                reinterpret_cast<DiscardFramebufferEXT>(eglGetProcAddress("glDiscardFramebufferEXT"));
            if (discard)
                GLESCHK(discard(target, count, attachments));
        }

        const char* FileName(const char* path)
        {
            const char* slash = std::strrchr(path, '/');
            return slash ? slash + 1 : path;
        }
    }

    // Each flag has a byte of its own: 32-bit colour and the texture cache without 24-bit depth
    // give 0x00010001. The sizes and the sample count are not packed.
    uint32_t PackSurfaceFlags(const RenderingSurfaceParams& params)
    {
        return (params.use32bitColor ? 1u : 0u) | (params.use24bitDepth ? 1u << 8 : 0u) |
               (params.useCVTextureCache ? 1u << 16 : 0u);
    }

    // Any non-zero byte counts as set, so 0x00000200 turns on 24-bit depth alone. The sizes and
    // the sample count in params keep their values.
    void UnpackSurfaceFlags(uint32_t word, RenderingSurfaceParams& params)
    {
        params.use32bitColor = (word & 0xFF) != 0;
        params.use24bitDepth = ((word >> 8) & 0xFF) != 0;
        params.useCVTextureCache = ((word >> 16) & 0xFF) != 0;
    }

    EAGLContextScope::EAGLContextScope(EAGLContext* wanted)
        : m_Previous(EAGLContext::currentContext()), m_Wanted(wanted)
    {
        // A null or already current context makes the scope do nothing. The destructor repeats the
        // same test, so only a switch that was really made is undone, and nested scopes restore in
        // reverse order.
        if (m_Wanted && m_Wanted != m_Previous)
            EAGLContext::setCurrentContext(m_Wanted);
    }

    EAGLContextScope::~EAGLContextScope()
    {
        if (m_Wanted && m_Wanted != m_Previous)
            EAGLContext::setCurrentContext(m_Previous);
    }

    // Takes one error from GL, which clears it, and returns it, or GL_NO_ERROR if there was none.
    // The log shows the file without its directories: a/b/C.cpp becomes C.cpp.
    uint32_t CheckGLError(const char* file, int line)
    {
        const GLenum error = glGetError();
        if (error != GL_NO_ERROR)
        {
            PrintConsole("OpenGLES error 0x%04X in %s:%i\n", error, FileName(file), line);
        }
        return error;
    }

    EAGLContext* CreateEAGLContext(EAGLContext* share)
    {
        if (share)
            return EAGLContext::create(share->API(), share);
        // Version 3 is tried first, then 2 if 3 is not allowed or could not be created. Null means
        // that neither worked.
        for (int api : {3, 2})
        {
            if (!ShellIsGLApiAllowed(api))
                continue;
            if (EAGLContext* context = EAGLContext::create(api, nullptr))
                return context;
        }
        return nullptr;
    }

    void QueryGLFeatureSupport(int api)
    {
        if (api >= 3)
        {
            g_GLESDiscardSupported = g_GLESMultisampleSupported = g_GLESPackedDepthStencilSupported = true;
            return;
        }
        g_GLESDiscardSupported = ShellIsGLExtensionSupported("GL_EXT_discard_framebuffer");
        g_GLESMultisampleSupported = ShellIsGLExtensionSupported("GL_APPLE_framebuffer_multisample");
        g_GLESPackedDepthStencilSupported = ShellIsGLExtensionSupported("GL_OES_packed_depth_stencil");
    }

    bool AttachLayerStorage(EAGLContext* context, CAEAGLLayer* layer)
    {
        return context && context->renderbufferStorageFromDrawable(layer);
    }

    void DetachLayerStorage(EAGLContext* context)
    {
        if (context)
            context->renderbufferStorageFromDrawable(nullptr);
    }

    void BuildSystemBuffers(NerraRenderingSurface* surface)
    {
        // Old buffers go first, so calling this again rebuilds the surface without leaking GL
        // names.
        ReleaseSystemBuffers(surface);
        EAGLContextScope scope(surface->context);
        // The layer's properties are set before its storage is attached below, so that the storage
        // is made with them.
        if (surface->layer)
        {
            surface->layer->opaque = true;
            surface->layer->retainedBacking = false;
            surface->layer->colorFormatRGBA8 = surface->use32bitColor;
        }
        // Kept in the struct because BuildTargetBuffers gives the multisample buffer the same
        // format; a resolve needs matching formats on both sides.
        surface->colorFormat = surface->use32bitColor ? 0x8058 : 0x8D62;
        GLESCHK(glGenRenderbuffers(1, &surface->systemColorRB));
        GLESCHK(glBindRenderbuffer(GL_RENDERBUFFER, surface->systemColorRB));
        AttachLayerStorage(surface->context, surface->layer);
        GLESCHK(glGenFramebuffers(1, &surface->systemFB));
        GLESCHK(glBindFramebuffer(GL_FRAMEBUFFER, surface->systemFB));
        GLESCHK(glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER,
                                          surface->systemColorRB));
    }

    void ReleaseSystemBuffers(NerraRenderingSurface* surface)
    {
        if (surface->context == nullptr)
            return;
        EAGLContextScope scope(surface->context);
        GLESCHK(glBindRenderbuffer(GL_RENDERBUFFER, 0));
        GLESCHK(glBindFramebuffer(GL_FRAMEBUFFER, 0));
        if (surface->systemColorRB)
        {
            // Detaching acts on the bound renderbuffer, so this one must be bound again before the
            // layer's storage is taken from it, and unbound before it is deleted.
            GLESCHK(glBindRenderbuffer(GL_RENDERBUFFER, surface->systemColorRB));
            DetachLayerStorage(surface->context);
            GLESCHK(glBindRenderbuffer(GL_RENDERBUFFER, 0));
            GLESCHK(glDeleteRenderbuffers(1, &surface->systemColorRB));
        }
        if (surface->depthRB && surface->targetFB == 0 && surface->msaaFB == 0)
        {
            GLESCHK(glDeleteRenderbuffers(1, &surface->depthRB));
            surface->depthRB = 0;
        }
        if (surface->systemFB)
            GLESCHK(glDeleteFramebuffers(1, &surface->systemFB));
        // Zeroed names make a second release delete nothing, and a systemFB of 0 is what
        // MakeDisplayReady and recreateSurface read as not yet built.
        surface->systemColorRB = 0;
        surface->systemFB = 0;
    }

    void BuildTargetBuffers(NerraRenderingSurface* surface)
    {
        ReleaseTargetBuffers(surface);
        EAGLContextScope scope(surface->context);
        const bool es3 = IsES3(surface);
        // A texture in between is needed only when the frame has to be scaled or the texture cache
        // is asked for. With 1920x1080 both rendered and shown, and no multisampling, drawing goes
        // straight to the system framebuffer.
        if (surface->systemW != surface->targetW || surface->systemH != surface->targetH ||
            surface->useCVTextureCache)
        {
            if (surface->useCVTextureCache)
                surface->cvTextureCache = CreateVideoTextureCache();
            GLESCHK(glGenTextures(1, &surface->targetColorRT));
            GLESCHK(glBindTexture(GL_TEXTURE_2D, surface->targetColorRT));
            // Linear filtering smooths the scaling to the system size and avoids the mipmaps that
            // the default filter would need. The clamping lets ES 2 sample sizes that are not
            // powers of two.
            GLESCHK(glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR));
            GLESCHK(glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR));
            GLESCHK(glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE));
            GLESCHK(glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE));
            if (surface->use32bitColor)
                GLESCHK(glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, surface->targetW, surface->targetH, 0, GL_RGBA,
                                     GL_UNSIGNED_BYTE, nullptr));
            else
                GLESCHK(glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, surface->targetW, surface->targetH, 0, GL_RGB,
                                     GL_UNSIGNED_SHORT_5_6_5, nullptr));
            GLESCHK(glGenFramebuffers(1, &surface->targetFB));
            GLESCHK(glBindFramebuffer(GL_FRAMEBUFFER, surface->targetFB));
            GLESCHK(glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D,
                                           surface->targetColorRT, 0));
            GLESCHK(glBindTexture(GL_TEXTURE_2D, 0));
        }
        // A count of 0 or 1 needs no separate buffer. The multisample buffer has the target's
        // size, so the later resolve copies one to one.
        if (g_GLESMultisampleSupported && surface->msaaSamples > 1)
        {
            GLESCHK(glGenRenderbuffers(1, &surface->msaaColorRB));
            GLESCHK(glBindRenderbuffer(GL_RENDERBUFFER, surface->msaaColorRB));
            GLESCHK(glGenFramebuffers(1, &surface->msaaFB));
            GLESCHK(glBindFramebuffer(GL_FRAMEBUFFER, surface->msaaFB));
            RenderbufferStorageMultisample(es3, surface->msaaSamples, surface->colorFormat, surface->targetW,
                                           surface->targetH);
            GLESCHK(glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER,
                                              surface->msaaColorRB));
        }
    }

    void ReleaseTargetBuffers(NerraRenderingSurface* surface)
    {
        if (surface->context == nullptr)
            return;
        EAGLContextScope scope(surface->context);
        // While a texture from the video cache is set, the colour texture's name is not deleted
        // here; the cache members are only cleared.
        if (surface->targetColorRT && surface->cvTextureCacheTexture == nullptr)
            GLESCHK(glDeleteTextures(1, &surface->targetColorRT));
        surface->cvTextureCacheTexture = nullptr;
        surface->cvPixelBuffer = nullptr;
        surface->cvTextureCache = nullptr;
        if (surface->targetFB)
            GLESCHK(glDeleteFramebuffers(1, &surface->targetFB));
        if (surface->msaaColorRB)
            GLESCHK(glDeleteRenderbuffers(1, &surface->msaaColorRB));
        if (surface->msaaFB)
            GLESCHK(glDeleteFramebuffers(1, &surface->msaaFB));
        surface->targetColorRT = surface->targetFB = surface->msaaColorRB = surface->msaaFB = 0;
    }

    void BuildDepthBuffer(NerraRenderingSurface* surface)
    {
        EAGLContextScope scope(surface->context);
        if (surface->depthRB)
        {
            GLESCHK(glDeleteRenderbuffers(1, &surface->depthRB));
            surface->depthRB = 0;
        }
        // The UI canvases' masks need a stencil: packed depth-stencil wherever it exists, whatever depth
        // was asked for.
        if (g_GLESPackedDepthStencilSupported)
            surface->depthFormat = 0x88F0;
        else
            surface->depthFormat = surface->use24bitDepth ? 0x81A6 : 0x81A5;
        GLESCHK(glGenRenderbuffers(1, &surface->depthRB));
        GLESCHK(glBindRenderbuffer(GL_RENDERBUFFER, surface->depthRB));
        // Attachments of one framebuffer must agree in their sample count, so this test has to
        // match the one for the colour buffer in BuildTargetBuffers.
        if (g_GLESMultisampleSupported && surface->msaaSamples > 1)
            RenderbufferStorageMultisample(IsES3(surface), surface->msaaSamples, surface->depthFormat,
                                           surface->targetW, surface->targetH);
        else
            GLESCHK(glRenderbufferStorage(GL_RENDERBUFFER, surface->depthFormat, surface->targetW, surface->targetH));
        // Depth goes where the engine draws: the multisample framebuffer if there is one, else the
        // target, else the system one. BuildEngineRenderSurfaces makes the same choice, and the
        // two must stay in step.
        const uint32_t fb = surface->msaaFB ? surface->msaaFB : surface->targetFB ? surface->targetFB : surface->systemFB;
        GLESCHK(glBindFramebuffer(GL_FRAMEBUFFER, fb));
        GLESCHK(glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, surface->depthRB));
        // The packed format also holds the stencil, so the same renderbuffer is attached a second
        // time; the depth-only formats have no stencil to attach.
        if (surface->depthFormat == 0x88F0)
            GLESCHK(glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER,
                                              surface->depthRB));
    }

    void ReleaseDepthBuffer(NerraRenderingSurface* surface)
    {
        // DisplayConnection's destructor comes here after ReleaseSystemBuffers, which may already
        // have deleted the buffer and set its name to 0.
        if (surface->context == nullptr || surface->depthRB == 0)
            return;
        EAGLContextScope scope(surface->context);
        GLESCHK(glDeleteRenderbuffers(1, &surface->depthRB));
        surface->depthRB = 0;
    }

    void BuildEngineRenderSurfaces(NerraRenderingSurface* surface)
    {
        EAGLContextScope scope(surface->context);
        const int api = surface->context ? surface->context->API() : 2;
        // These are the names the engine will draw to. Plain rendering uses the system
        // renderbuffer and multisampling its own; a target passes its texture instead, hence the
        // colorRB of 0.
        uint32_t fb = surface->systemFB, texture = 0, colorRB = surface->systemColorRB;
        if (surface->msaaFB)
        {
            fb = surface->msaaFB;
            colorRB = surface->msaaColorRB;
        }
        else if (surface->targetFB)
        {
            fb = surface->targetFB;
            texture = surface->targetColorRT;
            colorRB = 0;
        }
        const int tw = static_cast<int>(surface->targetW), th = static_cast<int>(surface->targetH);
        surface->nerraColorBuffer = ShellCreateColorSurfaceGLES(api, surface->nerraColorBuffer, texture, colorRB, tw, th,
                                                                surface->use32bitColor, surface->msaaSamples);
        surface->nerraDepthBuffer = ShellCreateDepthSurfaceGLES(api, surface->nerraDepthBuffer, surface->depthRB, tw,
                                                                th, surface->use24bitDepth, surface->msaaSamples);
        ShellRegisterFramebufferGLES(api, surface->nerraColorBuffer, surface->nerraDepthBuffer, fb);

        // With a buffer in front, the system framebuffer needs handles of its own for the final
        // blit. They have one sample and no depth renderbuffer, whatever the engine's surface
        // uses.
        if (surface->msaaFB || surface->targetFB)
        {
            const int sw = static_cast<int>(surface->systemW), sh = static_cast<int>(surface->systemH);
            surface->systemColorBuffer = ShellCreateColorSurfaceGLES(api, surface->systemColorBuffer, 0,
                                                                     surface->systemColorRB, sw, sh,
                                                                     surface->use32bitColor, 1);
            surface->systemDepthBuffer =
                ShellCreateDepthSurfaceGLES(api, surface->systemDepthBuffer, 0, sw, sh, surface->use24bitDepth, 1);
            ShellRegisterFramebufferGLES(api, surface->systemColorBuffer, surface->systemDepthBuffer, surface->systemFB);
        }
        else
        {
            // Drawing straight to the system framebuffer leaves these handles without a use. Those
            // of an earlier setup are destroyed, then nulled so that ReleaseEngineRenderSurfaces
            // does not destroy them again.
            if (surface->systemColorBuffer)
                ShellDestroyColorSurfaceGLES(api, surface->systemColorBuffer);
            if (surface->systemDepthBuffer)
                ShellDestroyDepthSurfaceGLES(api, surface->systemDepthBuffer);
            surface->systemColorBuffer = surface->systemDepthBuffer = nullptr;
        }
    }

    // Destroys the engine's handles, not the GL buffers behind them. It must run while the context
    // still exists, because the API version is read from it, and nulling the handles lets it run
    // twice.
    void ReleaseEngineRenderSurfaces(NerraRenderingSurface* surface)
    {
        const int api = surface->context ? surface->context->API() : 2;
        if (surface->nerraColorBuffer)
            ShellDestroyColorSurfaceGLES(api, surface->nerraColorBuffer);
        if (surface->nerraDepthBuffer)
            ShellDestroyDepthSurfaceGLES(api, surface->nerraDepthBuffer);
        if (surface->systemColorBuffer)
            ShellDestroyColorSurfaceGLES(api, surface->systemColorBuffer);
        if (surface->systemDepthBuffer)
            ShellDestroyDepthSurfaceGLES(api, surface->systemDepthBuffer);
        surface->nerraColorBuffer = surface->nerraDepthBuffer = nullptr;
        surface->systemColorBuffer = surface->systemDepthBuffer = nullptr;
    }

    namespace
    {
        // One overlay serves the whole process. Setting an empty function turns it off, as the
        // present step tests it before the call.
        std::function<void(uint32_t, int, int)> g_MainSurfaceOverlay;
    }

    void SetMainSurfaceOverlay(std::function<void(uint32_t, int, int)> draw) { g_MainSurfaceOverlay = std::move(draw); }

    void PreparePresentRenderingSurface(NerraRenderingSurface* surface, EAGLContext* mainContext)
    {
        EAGLContextScope scope(surface->context);
        const bool es3 = IsES3(surface);
        // The resolve reads the multisample framebuffer and writes the target, or the system
        // framebuffer when there is no target. The overlay, the screenshot and the blit below then
        // work on single-sample pixels.
        if (surface->msaaSamples >= 2 && g_GLESMultisampleSupported && surface->msaaFB)
        {
            const uint32_t draw = surface->targetFB ? surface->targetFB : surface->systemFB;
            const GLenum readTarget = es3 ? GL_READ_FRAMEBUFFER : kReadFramebufferAPPLE;
            GLESCHK(glBindFramebuffer(readTarget, surface->msaaFB));
            GLESCHK(glBindFramebuffer(es3 ? GL_DRAW_FRAMEBUFFER : kDrawFramebufferAPPLE, draw));
            // Only colour is resolved, so depth and stencil can be dropped from the read side
            // beforehand.
            const GLenum depthStencil[] = {GL_DEPTH_ATTACHMENT, GL_STENCIL_ATTACHMENT};
            if (es3 || g_GLESDiscardSupported)
                DiscardAttachments(es3, readTarget, 2, depthStencil);
            if (es3)
            {
                const GLint w = static_cast<GLint>(surface->targetW), h = static_cast<GLint>(surface->targetH);
                GLESCHK(glBlitFramebuffer(0, 0, w, h, 0, 0, w, h, GL_COLOR_BUFFER_BIT, GL_NEAREST));
            }
            else
            {
                static auto resolve = reinterpret_cast<ResolveMultisampleFramebufferAPPLE>(
                    eglGetProcAddress("glResolveMultisampleFramebufferAPPLE"));
                if (resolve)
                    GLESCHK(resolve());
            }
            GLESCHK(glBindFramebuffer(GL_FRAMEBUFFER, 0));
        }

        // The overlay comes after the resolve, which would overwrite it, and before the screenshot
        // and the scaling, so it is part of both. Other displays' contexts differ from the main
        // one and get none.
        if (g_MainSurfaceOverlay && mainContext != nullptr && surface->context == mainContext)
            g_MainSurfaceOverlay(surface->targetFB ? surface->targetFB : surface->systemFB,
                int(surface->targetW), int(surface->targetH));

        if (surface->allowScreenshot && IsScreenshotQueued())
        {
            // Bound first so that the capture finds the resolved frame at render size, before it
            // is scaled to the system size.
            GLESCHK(glBindFramebuffer(GL_FRAMEBUFFER, surface->targetFB ? surface->targetFB : surface->systemFB));
            CaptureScreenshotIfQueued();
        }

        RenderDelegateNotify(kSelOnFrameResolved);

        // Without a target texture the frame is already in the system framebuffer. With one, a
        // 960x540 frame, for example, is stretched here to a 1920x1080 system buffer.
        if (surface->targetColorRT)
        {
            // Framebuffers belong to one context: the blit runs in the surface's own context, which
            // shares the main context's textures and programs.
            ShellAssert(surface->systemColorBuffer != nullptr && surface->systemDepthBuffer != nullptr,
                        "surface->systemColorBuffer != 0 && surface->systemDepthBuffer != 0");
            ShellSetBackBuffer(surface->systemColorBuffer, surface->systemDepthBuffer);
            ShellBlitToScreen(surface->targetColorRT, static_cast<int>(surface->targetW),
                              static_cast<int>(surface->targetH), static_cast<int>(surface->systemW),
                              static_cast<int>(surface->systemH));
        }

        // The multisample and target contents are used up by now, so all their attachments can go.
        // For the system framebuffer, all + 1 with a count of 2 skips the colour entry: its colour
        // is still to be presented.
        if (g_GLESDiscardSupported)
        {
            const GLenum all[] = {GL_COLOR_ATTACHMENT0, GL_DEPTH_ATTACHMENT, GL_STENCIL_ATTACHMENT};
            if (surface->msaaFB)
            {
                GLESCHK(glBindFramebuffer(GL_FRAMEBUFFER, surface->msaaFB));
                DiscardAttachments(es3, GL_FRAMEBUFFER, 3, all);
            }
            if (surface->targetFB)
            {
                GLESCHK(glBindFramebuffer(GL_FRAMEBUFFER, surface->targetFB));
                DiscardAttachments(es3, GL_FRAMEBUFFER, 3, all);
            }
            GLESCHK(glBindFramebuffer(GL_FRAMEBUFFER, surface->systemFB));
            DiscardAttachments(es3, GL_FRAMEBUFFER, 2, all + 1);
        }
    }

    void SetMainBackBuffer(NerraRenderingSurface* surface)
    {
        // Does nothing until BuildEngineRenderSurfaces has given the surface its colour handle, so
        // an early call leaves the previous back buffer in place.
        if (surface && surface->nerraColorBuffer)
            ShellSetBackBuffer(surface->nerraColorBuffer, surface->nerraDepthBuffer);
    }

    namespace
    {
        // There is no video texture cache here: the support test answers false and the others do
        // nothing or return null, 0 or false, so a caller that skips the test gets no texture.
        bool IsCVTextureCacheSupportedImpl() { return false; }
        void* CreateVideoTextureCacheImpl() { return nullptr; }
        void FlushVideoTextureCacheImpl(void*) {}
        void* CreateCVTextureFromImageImpl(void*, void*, uint32_t, int, int, uint32_t, uint32_t) { return nullptr; }
        uint32_t GetCVTextureNameImpl(void*) { return 0; }
        bool IsCVTextureFlippedImpl(void*) { return false; }
        void ReleaseCVTextureImpl(void*) {}
    }

    void InstallShellVideoTextureCache()
    {
        VideoTextureCacheCalls calls;
        calls.supported = &IsCVTextureCacheSupportedImpl;
        calls.createCache = &CreateVideoTextureCacheImpl;
        calls.flushCache = &FlushVideoTextureCacheImpl;
        calls.createTexture = &CreateCVTextureFromImageImpl;
        calls.textureName = &GetCVTextureNameImpl;
        calls.flipped = &IsCVTextureFlippedImpl;
        calls.releaseTexture = &ReleaseCVTextureImpl;
        SetVideoTextureCacheCalls(calls);
    }

    // Returns a linked program that the caller owns, or 0. The fragment source reads its
    // coordinates from v_uv, which the fixed vertex shader writes. Positions must already be in
    // clip space, from -1 to 1 across the screen, as no matrix is applied.
    uint32_t LinkScreenQuadProgram(const char* fragmentSource)
    {
        static const char* vertex =
            "attribute vec2 a_position;\nattribute vec2 a_uv;\nvarying vec2 v_uv;\n"
            "void main() { v_uv = a_uv; gl_Position = vec4(a_position, 0.0, 1.0); }\n";
        const GLuint program = glCreateProgram();
        for (const auto& [type, text] : { std::pair<GLenum, const char*>{ GL_VERTEX_SHADER, vertex },
                                          std::pair<GLenum, const char*>{ GL_FRAGMENT_SHADER, fragmentSource } })
        {
            const GLuint shader = glCreateShader(type);
            glShaderSource(shader, 1, &text, nullptr);
            glCompileShader(shader);
            glAttachShader(program, shader);
            // The delete only marks the shader; being attached, it lives on until the program is
            // deleted.
            glDeleteShader(shader);
        }
        glLinkProgram(program);
        GLint linked = 0;
        glGetProgramiv(program, GL_LINK_STATUS, &linked);
        // Compile results are not queried on their own: a shader that failed to compile makes the
        // link fail, so this one test covers both.
        if (!linked)
        {
            glDeleteProgram(program);
            return 0;
        }
        return program;
    }
}
