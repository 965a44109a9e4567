#pragma once
// The OpenGL ES 2 render targets: colour and depth surfaces with their GL storage, the framebuffer cache
// keyed by target combination, lazy binding before clears, draws and read-backs, discard and clear on
// bind, resolves, grabs, and the two surfaces that stand for the on-screen back buffer. One process-wide
// module state, main thread only.

#include "Runtime/GfxDevice/GLESFunctions.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"

namespace Nerra
{
    class GfxDevice;

    struct RenderSurfaceGLES2 : RenderSurfaceBase
    {
        GLuint buffer = 0;   // renderbuffer; 0 when backed by a texture or without storage
        int format = 0;      // colour: render texture format; depth: 0 none, 1 16-bit, 2 24-bit
        int dim = 2;         // colour: 2 2D, 4 cube map
        bool stencil = false;   // depth: a packed depth-stencil format was chosen
    };

    // Compared and ordered byte-wise over the whole record.
    struct RenderTargetBinding
    {
        RenderSurfaceGLES2* color[4];
        RenderSurfaceGLES2* depth;
        int32_t count;
        int32_t mipLevel;
        int32_t face;   // -1: none

        RenderTargetBinding();
        bool operator==(const RenderTargetBinding& other) const;
        bool operator<(const RenderTargetBinding& other) const;
    };

    // Set up by the device's constructor: the device whose clears, textures and statistics the module
    // uses, and whose back-buffer slots get the module's back-buffer surfaces. Current and bound become
    // the back buffer, which the cache maps to framebuffer 0.
    void InitBackBufferSurfacesGLES2(GfxDevice& device);
    // The device is going: the module forgets it and its framebuffers (no GL deletion).
    void ShutdownRenderTargetsGLES2();

    RenderSurfaceGLES2* CreateColorSurfaceGLES2(TextureID texture, GLuint renderbuffer, int width, int height,
                                                int dim, uint32_t flags, int format, int samples);
    RenderSurfaceGLES2* CreateDepthSurfaceGLES2(TextureID texture, GLuint renderbuffer, int width, int height,
                                                uint32_t flags, int depthCode, int samples);
    void DestroySurfaceGLES2(RenderSurfaceGLES2*& surface);

    bool SetRenderTargetsGLES2(int count, RenderSurfaceGLES2* const* colors, RenderSurfaceGLES2* depth, int mipLevel,
                               int face);
    void BindPendingRenderTargetsGLES2();
    void ResolveColorSurfaceGLES2(RenderSurfaceGLES2* source, RenderSurfaceGLES2* destination);
    void DiscardSurfaceContentsGLES2(RenderSurfaceGLES2* surface);

    RenderSurfaceGLES2* GetActiveColorSurfaceGLES2();
    RenderSurfaceGLES2* GetActiveDepthSurfaceGLES2();
    int GetActiveColorFormatGLES2();
    bool ActiveTargetHasColorGLES2();
    bool ActiveTargetIsMultisampledGLES2();
    RenderSurfaceGLES2* GetBackBufferColorSurfaceGLES2();
    RenderSurfaceGLES2* GetBackBufferDepthSurfaceGLES2();

    void SetViewportGLES2(int x, int y, int width, int height);
    void SetScissorGLES2(int x, int y, int width, int height);

    void BeginFrameTargetsGLES2(bool clear);
    void DiscardBackBufferDepthGLES2();
    void CaptureDefaultFramebufferGLES2();

    void GrabIntoRenderTextureGLES2(RenderSurfaceGLES2* destination, int x, int y, int width, int height);
    RenderSurfaceGLES2* ResolveActiveTargetForReadGLES2();
    void RestoreFramebufferGLES2(GLuint framebuffer, RenderSurfaceGLES2* temporary);

    // The shell's GL objects as surfaces (no GL storage is made); null when the format cannot be rendered.
    RenderSurfaceGLES2* CreateExternalColorSurfaceGLES2(RenderSurfaceGLES2* reuse, GLuint texture, GLuint renderbuffer,
                                                        int width, int height, bool use32bitColor, int samples,
                                                        bool isBackBuffer);
    RenderSurfaceGLES2* CreateExternalDepthSurfaceGLES2(RenderSurfaceGLES2* reuse, GLuint texture, GLuint renderbuffer,
                                                        int width, int height, bool use24bitDepth, int samples,
                                                        bool isBackBuffer);
    void DestroyExternalSurfaceGLES2(RenderSurfaceGLES2* surface);
    void RegisterExternalFramebufferGLES2(RenderSurfaceGLES2* color, RenderSurfaceGLES2* depth, GLuint framebuffer);
    void SetBackBufferSurfacesGLES2(RenderSurfaceGLES2* color, RenderSurfaceGLES2* depth);
    void ClearFramebufferCacheGLES2();
    size_t GetFramebufferCacheSizeGLES2();

    // The GL framebuffer of the on-screen back buffer, captured from the context.
    GLuint GetDefaultFramebufferName();
}
