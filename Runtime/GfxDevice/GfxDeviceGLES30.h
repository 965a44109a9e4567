#pragma once
// The OpenGL ES 3.0 device: the ES 2 device's state handling with its own comparison table, texture
// binding (3D textures, no unbinding), constant buffers, fixed-function caches and frames, and render
// targets bound at once through the ES 3 framebuffer cache (never through the ES 2 render-target module).

#include "Runtime/GfxDevice/GfxDeviceGLES20.h"
#include "Runtime/GfxDevice/RenderSurfacesGLES30.h"
#include "Runtime/GfxDevice/VBOGLES30.h"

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

        // Render surfaces, resolves, depth copies and read-back (RenderTargetsGLES30).
        RenderSurfaceBase* CreateRenderColorSurface(TextureID texture, int width, int height, int samples, int depth,
                                                    int dim, int format, uint32_t createFlags) override;
        RenderSurfaceBase* CreateRenderDepthSurface(TextureID texture, int width, int height, int samples, int dim,
                                                    int depthFormat, uint32_t createFlags) override;
        void DestroyRenderSurface(RenderSurfaceBase*& surface) override;
        void SetRenderTargets(int count, RenderSurfaceBase** colorSurfaces, RenderSurfaceBase* depthSurface,
                              int mipLevel, int face) override;
        void ResolveColorSurface(RenderSurfaceBase* source, RenderSurfaceBase* destination) override;
        void ResolveDepthIntoTexture(RenderSurfaceBase* colorSurface, RenderSurfaceBase* depthSurface) override;
        void DiscardContents(RenderSurfaceBase*& surface) override;
        RenderSurfaceBase* GetActiveRenderColorSurface(int index) override;
        RenderSurfaceBase* GetActiveRenderDepthSurface() override;
        bool CaptureScreenshot(int x, int y, int width, int height, uint8_t* rgba32) override;
        bool ReadbackImage(ImageReference& image, int x, int y, int width, int height, int destX, int destY) override;
        void GrabIntoRenderTexture(RenderSurfaceBase* color, RenderSurfaceBase* depth, int x, int y, int width,
                                   int height) override;

        // Through the ES 3 uploads (TexturesGLES30).
        void UploadTexture2D(TextureID texture, int dimension, const uint8_t* data, int dataSize, int width, int height,
                             int format, int mipCount, uint32_t uploadFlags, int skipMipLevels, int usageMode,
                             int colorSpace) override;
        void UploadTextureSubData2D(TextureID texture, const uint8_t* data, int dataSize, int mipLevel, int x, int y,
                                    int width, int height, int format, int colorSpace) override;
        void UploadTextureCube(TextureID texture, const uint8_t* data, int dataSize, int faceDataSize, int size,
                               int format, int mipCount, uint32_t uploadFlags, int colorSpace) override;
        void UploadTexture3D(TextureID texture, const uint8_t* data, int dataSize, int width, int height, int depth,
                             int format, int mipCount, uint32_t uploadFlags) override;

        // Mesh buffers and the dynamic buffer over pooled GL buffers (VBOGLES30).
        VBO* CreateVBO(uint8_t flag = 0) override;
        DynamicVBO* GetDynamicVBO() override;
        // The batch drawn from client memory below 2048 bytes, else from a pooled buffer.
        void ImmediateEnd() override;
        // The ES 2 set-up, then the constant buffers uploaded and bound.
        void BeforeDrawCall(bool immediateMode) override;

        // GPU skinning through transform feedback; no info without the capability (the mesh is then
        // skinned on the CPU). The forwards ignore a null info.
        GPUSkinningInfo* CreateGPUSkinningInfo() override;
        void DeleteGPUSkinningInfo(GPUSkinningInfo* info) override;
        void SkinOnGPU(GPUSkinningInfo* info, bool lastThisFrame) override;
        void UpdateSkinSourceData(GPUSkinningInfo* info, const void* vertData, const BoneInfluence* skinData,
                                  bool dirty) override;
        void UpdateSkinBonePoses(GPUSkinningInfo* info, int boneCount, const Matrix4x4f* poses) override;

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
        bool CurrentDepthIsBackBuffer() const override;

    private:
        void BindBackBuffer();
        // Rebuilds the mip chains of the current target's automatic-mip colour textures that the next target
        // (null: the shell's framebuffer) does not hold, so they are sampled as drawn.
        void GenerateMipsOfLeftTarget(const FramebufferKeyGLES30* next);
        // Binds the current framebuffer record again, or the shell's framebuffer.
        void RestoreCurrentTarget();

        FramebufferGLES30* m_CurrentFramebuffer = nullptr;
        RenderSurfaceGLES30* m_DummyColor = nullptr;
        RenderSurfaceGLES30* m_DummyDepth = nullptr;
        DynamicGLES3VBO* m_DynamicVBO3 = nullptr;
        DataBufferGLES30* m_ImmediateQuadIndices = nullptr;
    };
}
