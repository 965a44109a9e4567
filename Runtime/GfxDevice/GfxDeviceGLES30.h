#pragma once
// The OpenGL ES 3.0 device: the ES 2 device's state handling with its own comparison table, texture
// binding (3D textures, no unbinding), constant buffers, fixed-function caches and frames, and render
// targets bound at once through the ES 3 framebuffer cache (never through the ES 2 render-target module).

#include "Runtime/GfxDevice/GfxDeviceGLES20.h"
#include "Runtime/GfxDevice/RenderSurfacesGLES30.h"

namespace Nerra
{
    // Texture dimension to its GL target: 2D, 3D and cube; 0 for the others.
    GLenum TextureDimToGLES30(int dim);
    // Compare codes with code 0 as GL_NEVER.
    GLenum CompareFunctionToGLES30(int code);

    class GfxDeviceGLES30 : public GfxDeviceGLES20
    {
    public:
        GfxDeviceGLES30();
        ~GfxDeviceGLES30() override;

        void Clear(uint32_t clearFlags, const float color[4], float depth, int stencil) override;
        void SetTexture(int shaderType, int unit, int samplerUnit, TextureID texture, int dim, float bias) override;
        void SetTextureParams(TextureID texture, int texDim, int filter, int wrap, int anisoLevel, bool hasMipMap,
                              int colorSpace) override;
        void DeleteTexture(TextureID texture) override;
        void RegisterConstantBuffer(int nameID, int size) override;
        int GetDefaultRTFormat() const override { return GfxDevice::GetDefaultRTFormat(); }
        int GetDefaultHDRRTFormat() const override { return GfxDevice::GetDefaultHDRRTFormat(); }

        // Surfaces come from the ES 3 surface operations; until they exist none is made here.
        RenderSurfaceBase* CreateRenderColorSurface(TextureID, int, int, int, int, int, int, uint32_t) override
        {
            return nullptr;
        }
        RenderSurfaceBase* CreateRenderDepthSurface(TextureID, int, int, int, int, int, uint32_t) override
        {
            return nullptr;
        }
        void DestroyRenderSurface(RenderSurfaceBase*& surface) override;
        void SetRenderTargets(int count, RenderSurfaceBase** colorSurfaces, RenderSurfaceBase* depthSurface,
                              int mipLevel, int face) override;
        void ResolveColorSurface(RenderSurfaceBase*, RenderSurfaceBase*) override {}
        void DiscardContents(RenderSurfaceBase*& surface) override;
        RenderSurfaceBase* GetActiveRenderColorSurface(int index) override;
        RenderSurfaceBase* GetActiveRenderDepthSurface() override;
        void GrabIntoRenderTexture(RenderSurfaceBase*, RenderSurfaceBase*, int, int, int, int) override {}
        bool ReadbackImage(ImageReference&, int, int, int, int, int, int) override { return false; }

        void BeginFrame() override;
        void EndFrame() override;
        void ReloadResources() override;

        // The shell's back buffer: its surfaces take the device's back-buffer slots, its framebuffer
        // becomes the default one and is bound.
        void SetBackBufferSurfacesGLES30(RenderSurfaceBase* color, RenderSurfaceBase* depth);
        // The bound framebuffer record; null while the shell's framebuffer is bound.
        const FramebufferGLES30* GetCurrentFramebuffer() const { return m_CurrentFramebuffer; }

    protected:
        bool CurrentTargetHasColor() const override;
        GLenum StencilCompareToGL(int code) const override { return CompareFunctionToGLES30(code); }

    private:
        void BindBackBuffer();

        FramebufferGLES30* m_CurrentFramebuffer = nullptr;
        RenderSurfaceGLES30* m_DummyColor = nullptr;
        RenderSurfaceGLES30* m_DummyDepth = nullptr;
    };
}
