#pragma once
// The GL objects behind a display's layer: context creation, the system, target, multisample and
// depth buffers, the engine render surfaces around them, and the resolve and blit before presenting.

#include "Runtime/GfxDevice/GfxDeviceGLES.h"
#include "Runtime/Platform/VideoTextureCache.h"

#include <cstdint>
#include <functional>

namespace Nerra
{
    class CAEAGLLayer;
    class EAGLContext;

    struct NerraRenderingSurface
    {
        CAEAGLLayer* layer = nullptr;
        EAGLContext* context = nullptr;
        void* cvTextureCache = nullptr;
        void* cvTextureCacheTexture = nullptr;
        void* cvPixelBuffer = nullptr;
        RenderSurfaceHandle nerraColorBuffer = nullptr;
        RenderSurfaceHandle nerraDepthBuffer = nullptr;
        RenderSurfaceHandle systemColorBuffer = nullptr;
        RenderSurfaceHandle systemDepthBuffer = nullptr;
        uint32_t systemFB = 0;
        uint32_t systemColorRB = 0;
        uint32_t targetFB = 0;
        uint32_t targetColorRT = 0;
        uint32_t msaaFB = 0;
        uint32_t msaaColorRB = 0;
        uint32_t depthRB = 0;
        uint32_t systemW = 0, systemH = 0;
        uint32_t targetW = 0, targetH = 0;
        uint32_t colorFormat = 0;
        uint32_t depthFormat = 0;
        int32_t msaaSamples = 0;
        bool use32bitColor = false;
        bool use24bitDepth = false;
        bool allowScreenshot = false;
        bool useCVTextureCache = false;
    };

    struct RenderingSurfaceParams
    {
        int32_t msaaSampleCount = 0;
        int32_t renderW = 0;   // 0 or less: the screen width
        int32_t renderH = 0;
        bool use32bitColor = false;
        bool use24bitDepth = false;
        bool useCVTextureCache = false;
    };

    // The three bools of the request travel packed as bits 0, 8 and 16 of one word.
    uint32_t PackSurfaceFlags(const RenderingSurfaceParams& params);
    void UnpackSurfaceFlags(uint32_t word, RenderingSurfaceParams& params);

    extern bool g_GLESDiscardSupported;
    extern bool g_GLESMultisampleSupported;

    // A program for the shell's own quads over the frame (the movie, alerts): the vertex stage takes clip-space
    // positions a_position and texture coordinates a_uv into v_uv; fragmentSource shades them. 0 when it does
    // not link.
    uint32_t LinkScreenQuadProgram(const char* fragmentSource);
    extern bool g_GLESPackedDepthStencilSupported;

    // Makes wanted current for the scope, restoring the previous context when they differ.
    class EAGLContextScope
    {
    public:
        explicit EAGLContextScope(EAGLContext* wanted);
        ~EAGLContextScope();
        EAGLContextScope(const EAGLContextScope&) = delete;
        EAGLContextScope& operator=(const EAGLContextScope&) = delete;

    private:
        EAGLContext* m_Previous;
        EAGLContext* m_Wanted;
    };

    // Prints "OpenGLES error 0x%04X in %s:%i\n" when glGetError reports one; answers the error.
    uint32_t CheckGLError(const char* file, int line);
#define GLESCHK(call) do { call; ::Nerra::CheckGLError(__FILE__, __LINE__); } while (0)

    EAGLContext* CreateEAGLContext(EAGLContext* share);
    void QueryGLFeatureSupport(int api);

    void BuildSystemBuffers(NerraRenderingSurface* surface);
    void BuildTargetBuffers(NerraRenderingSurface* surface);
    void BuildDepthBuffer(NerraRenderingSurface* surface);
    void BuildEngineRenderSurfaces(NerraRenderingSurface* surface);
    void ReleaseSystemBuffers(NerraRenderingSurface* surface);
    void ReleaseTargetBuffers(NerraRenderingSurface* surface);
    void ReleaseDepthBuffer(NerraRenderingSurface* surface);
    void ReleaseEngineRenderSurfaces(NerraRenderingSurface* surface);

    void PreparePresentRenderingSurface(NerraRenderingSurface* surface, EAGLContext* mainContext);
    // Drawn over the main surface's finished frame (framebuffer, width, height in pixels) before it is captured
    // and presented: the system's own layers over the game. Empty: nothing.
    void SetMainSurfaceOverlay(std::function<void(uint32_t, int, int)> draw);
    void SetMainBackBuffer(NerraRenderingSurface* surface);

    bool AttachLayerStorage(EAGLContext* context, CAEAGLLayer* layer);
    void DetachLayerStorage(EAGLContext* context);

    // The video texture cache for the engine (Runtime/Platform/VideoTextureCache.h): there is none on this
    // platform, so its calls answer none, 0 and false.
    void InstallShellVideoTextureCache();
}
