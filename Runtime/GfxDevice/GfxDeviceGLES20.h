#pragma once
// The OpenGL ES 2.0 device: state objects interned by their descriptor's bytes and applied against a
// cache of the GL state, clears, matrices, viewport and scissor through the render-target module, texture
// units, texture stages, programs and the per-draw set-up (a GLSL program or one generated from the
// fixed-function state, and the per-draw matrices), frames and render surfaces. Immediate mode keeps the
// shared least device's bodies meanwhile.

#include "Runtime/GfxDevice/FixedFunctionGLES.h"
#include "Runtime/GfxDevice/GLESUtilities.h"
#include "Runtime/GfxDevice/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/ImmediateGLES2.h"
#include "Runtime/GfxDevice/RenderSurfacesGLES2.h"
#include "Runtime/GfxDevice/VBOGLES2.h"


namespace Nerra
{
    class GlslGpuProgramGLES;

    class GfxDeviceGLES20 : public GfxDeviceGLES
    {
    public:
        enum { kMaxUnits = 16 };

        GfxDeviceGLES20();
        ~GfxDeviceGLES20() override;

        void InvalidateState() override;
        void Clear(uint32_t clearFlags, const float color[4], float depth, int stencil) override;

        void SetBlendState(const DeviceBlendState* state, float alphaRef) override;
        void SetRasterState(const DeviceRasterState* state) override;
        void SetDepthState(const DeviceDepthState* state) override;
        void SetStencilState(const DeviceStencilState* state, int stencilRef) override;
        void SetUserBackfaceMode(bool enable) override;
        void SetNormalizationBackface(int mode, bool backface) override;

        // Also the colour of the next immediate-mode vertices.
        void SetColor(const float color[4]) override;

        void SetWorldMatrix(const float matrix[16]) override;
        void SetViewMatrix(const float matrix[16]) override;
        void SetProjectionMatrix(const Matrix4x4f& matrix) override;
        void GetWorldViewMatrix(Matrix4x4f& matrix) const override;
        const float* GetWorldMatrix() const override { return m_State.world.GetPtr(); }
        const float* GetViewMatrix() const override;
        const float* GetProjectionMatrix() const override { return m_State.projection.GetPtr(); }
        const float* GetDeviceProjectionMatrix() const override { return m_State.projection.GetPtr(); }

        void SetViewport(int x, int y, int width, int height) override;
        void GetViewport(int* values) const override;
        void SetScissorRect(int x, int y, int width, int height) override;
        void DisableScissor() override;
        bool IsScissorEnabled() const override { return m_Cache.scissorEnabled == 1; }
        void GetScissorRect(int values[4]) const override;

        void SetTexture(int shaderType, int unit, int samplerUnit, TextureID texture, int dim, float bias) override;
        void SetTextureParams(TextureID texture, int texDim, int filter, int wrap, int anisoLevel, bool hasMipMap,
                              int colorSpace) override;
        void DeleteTexture(TextureID texture) override;
        void SetTextureTransform(int unit, int dim, int texGen, bool identity, const float matrix[16]) override;

        void SetTextureCombiners(TextureCombinersHandle* textureCombiners, const Prismal::PropertySheet* props) override;
        void SetTextureCombinersThreadable(TextureCombinersHandle* combiners, const TextureBindingRecord* bindings,
                                           const Vector4f* colors) override;
        void SetShadersThreadable(GpuProgram* const programs[kShaderTypeCount],
                                  const GpuProgramParameters* const params[kShaderTypeCount],
                                  const uint8_t* const values[kShaderTypeCount]) override;
        int CreateShaderParameters(Prismal::SubProgram* program, int fogMode) override;
        bool IsShaderActive(int) const override { return m_GlslProgram != nullptr; }

        void BeforeDrawCall(bool immediateMode) override;
        bool IsTextureUnitPositionTexGen(int unit) const override;
        bool IsTextureUnitNormalTexGen(int unit) const override;
        bool AnyPositionTexGen() const override { return m_NeedsPositionMask != 0 && m_GlslProgram == nullptr; }
        bool AnyNormalTexGen() const override { return m_NeedsNormalMask != 0 && m_GlslProgram == nullptr; }
        int GetDefaultRTFormat() const override;
        int GetDefaultHDRRTFormat() const override;
        // The key the next draw's fixed-function state reduces to.
        FixedFunctionKey BuildCurrentFixedFunctionKey() const;

        RenderSurfaceBase* CreateRenderColorSurface(TextureID textureID, int width, int height, int samples, int depth,
                                                    int dim, int format, uint32_t createFlags) override;
        RenderSurfaceBase* CreateRenderDepthSurface(TextureID textureID, int width, int height, int samples, int dim,
                                                    int depthFormat, uint32_t createFlags) override;
        void DestroyRenderSurface(RenderSurfaceBase*& surface) override;
        void SetRenderTargets(int count, RenderSurfaceBase** colorSurfaces, RenderSurfaceBase* depthSurface,
                              int mipLevel, int face) override;
        void ResolveColorSurface(RenderSurfaceBase* source, RenderSurfaceBase* destination) override;
        void DiscardContents(RenderSurfaceBase*& surface) override;
        RenderSurfaceBase* GetActiveRenderColorSurface(int index) override;
        RenderSurfaceBase* GetActiveRenderDepthSurface() override { return GetActiveDepthSurfaceGLES2(); }
        void GrabIntoRenderTexture(RenderSurfaceBase* color, RenderSurfaceBase* depth, int x, int y, int width,
                                   int height) override;
        bool CaptureScreenshot(int left, int bottom, int width, int height, uint8_t* rgba32) override;

        void UploadTexture2D(TextureID texture, int dimension, const uint8_t* data, int dataSize, int width, int height,
                             int format, int mipCount, uint32_t uploadFlags, int skipMipLevels, int usageMode,
                             int colorSpace) override;
        void UploadTextureSubData2D(TextureID texture, const uint8_t* data, int dataSize, int mipLevel, int x, int y,
                                    int width, int height, int format, int colorSpace) override;
        void UploadTextureCube(TextureID texture, const uint8_t* data, int dataSize, int faceDataSize, int size,
                               int format, int mipCount, uint32_t uploadFlags, int colorSpace) override;
        void UploadTexture3D(TextureID, const uint8_t*, int, int, int, int, int, int, uint32_t) override;
        bool ReadbackImage(ImageReference& image, int left, int bottom, int width, int height, int destX,
                           int destY) override;

        void ImmediateVertex(float x, float y, float z) override;
        void ImmediateNormal(float x, float y, float z) override;
        void ImmediateColor(float r, float g, float b, float a) override;
        void ImmediateTexCoordAll(float x, float y, float z) override;
        void ImmediateTexCoord(int unit, float x, float y, float z) override;
        void ImmediateBegin(int kind) override;
        void ImmediateEnd() override;
        const ImmediateBatchGLES20& GetImmediateBatch() const { return m_Immediate; }

        // A new GLES2VBO in the device's buffer list (DeleteVBO of the base unlinks and deletes it).
        VBO* CreateVBO(uint8_t flag = 0) override;
        // The device's DynamicGLES2VBO, made on the first call.
        DynamicVBO* GetDynamicVBO() override;

        void BeginFrame() override;
        void EndFrame() override;
        void ReloadResources() override;
        void AfterDirectGLDraw() override;
        void AfterDirectTextureBind() override;
        void ForgetRenderState() override;

        // Depth and stencil clears of the back buffer's depth wait for the next draw that can see them: one
        // with nothing drawn after it is never made, and a later clear that covers it replaces it. Off, every
        // clear reaches GL at once.
        void SetDeferredDepthClears(bool on);
        bool HasPendingDepthClear() const { return m_PendingClear.flags != 0; }

        const DeviceStateGLES20& GetState() const { return m_State; }
        // Test view of the GL cache.
        struct GLCache
        {
            int blendEnabled = -1;
            int srcBlend = -1, dstBlend = -1, srcBlendAlpha = -1, dstBlendAlpha = -1;
            int blendOp = -1, blendOpAlpha = -1;
            int cullMode = -1;
            float polygonOffsetFactor = -1000.0f, polygonOffsetUnits = -1000.0f;
            int colorMask = -1;
            int scissorEnabled = -1;
            int activeUnit = -1;
            uint8_t alphaFunc = 255;
            float alphaRef = -1.0f;
            int stencilRef = -1;
            const DeviceBlendState* blend = nullptr;
            const DeviceDepthState* depth = nullptr;
            const DeviceStencilState* stencil = nullptr;
            const DeviceRasterState* raster = nullptr;
        };
        const GLCache& GetGLCache() const { return m_Cache; }
        const TextureUnitStateGLES20& GetTextureUnit(int unit) const { return m_Units[unit]; }
        int GetUnitsInUse() const { return m_UnitsInUse; }

    protected:
        // For a device kind that keeps its render targets elsewhere: nothing of the ES 2 render-target
        // module is used.
        GfxDeviceGLES20(GfxDeviceRenderer renderer, const char* announcement);
        // Whether the target that draws go to has a colour attachment.
        virtual bool CurrentTargetHasColor() const;
        virtual GLenum StencilCompareToGL(int code) const;
        // The clear itself, after the target is bound.
        void ClearCurrentTarget(uint32_t clearFlags, const float color[4], float depth, int stencil);
        // Whether the bound target's depth and stencil are the back buffer's.
        virtual bool CurrentDepthIsBackBuffer() const;
        // Makes the waiting depth and stencil clear, when the bound target holds the back buffer's depth.
        void FlushPendingDepthClear();
        // Forgets the waiting clear (the back buffer's depth was cleared whole or lost).
        void DropPendingDepthClear() { m_PendingClear.flags = 0; }
        void UpdateTexGenMasks(int unit);
        // Depth test off with the given writing, the cache told.
        void DisableDepthTest(bool write);
        // Anisotropy, wrap and filters of the texture bound to the target on the active unit.
        void ApplyTextureParams(GLenum target, int filter, int wrap, int anisoLevel, bool hasMipMap);

    private:
        void ApplyFrontFace();
        void ForgetCache();
        // The scissor box a clear made now covers; false when the scissor is off (the whole target).
        bool CurrentClearBox(int box[4]) const;
        void IssueClear(uint32_t clearFlags, const float color[4], float depth, int stencil);

        struct PendingDepthClear
        {
            uint32_t flags = 0;   // kGfxClearDepth and kGfxClearStencil; 0 when none waits
            float depth = 1.0f;
            int stencil = 0;
            uint32_t stencilWriteMask = 0xFFu;
            bool scissored = false;
            int box[4] = {};
        };
        PendingDepthClear m_PendingClear;
        bool m_DeferDepthClears = true;
        // Matrices of uniforms inside a uniform block are written into that block's constant buffer.
        void UploadPerDrawMatrices(const GpuProgramParameters& params, UniformValueCache& cache);

    protected:

        DeviceStateGLES20& m_State;
        GLCache m_Cache;
        TextureUnitStateGLES20 m_Units[kMaxUnits];
        int m_UnitsInUse = 0;
        uint32_t m_NeedsPositionMask = 0;
        uint32_t m_NeedsNormalMask = 0;
        mutable int m_MatrixFlags = 7;   // bits 0-1: world-view stale; bit 2: projection changed
        mutable Matrix4x4f m_WorldViewCache;
        int m_ScaleKind = -1;
        bool m_OddNegativeScale = false;
        bool m_InvertedCulling = false;
        int m_ViewportRect[4] = {};
        int m_ScissorRect[4] = {};
        GLuint m_Framebuffers[2] = {};
        ImmediateBatchGLES20 m_Immediate;
        bool m_TargetsReady = false;   // the render-target module is set up for this device
        DynamicGLES2VBO* m_DynamicVBO = nullptr;
        int m_FixedFunctionCache = kFixedFunctionCacheGLES2;
        int m_FixedFunctionVersion = 200;   // GLSL version asked of the fixed-function generator

        GlslGpuProgramGLES* m_GlslProgram = nullptr;   // null: the fixed-function path
        const GpuProgramParameters* m_GlslParams = nullptr;
        dynamic_array<uint8_t> m_GlslValues{kMemGfxDevice};

    };
}
