#pragma once
// The least OpenGL ES devices: cached render state, matrices, lights and fog, texture binding, present,
// read-back and a texture blit; the ES 2 and ES 3 devices add clears, frames and render surfaces.
// Operations that need objects this player does not make yet (programs, vertex buffers, render
// textures, uploads, immediate geometry) give neutral results.

#include "Runtime/GfxDevice/GfxDevice.h"

#include <map>

namespace Nerra
{
    // The texture stages of a fixed-function pass (the caller keeps the descriptions).
    struct TextureCombinersHandle
    {
        int count = 0;
        const ShaderTextureStage* stages = nullptr;
    };

    // What the shell holds for a surface of either device kind.
    typedef RenderSurfaceBase* RenderSurfaceHandle;

    class GfxDeviceGLES : public GfxThreadableDevice
    {
    public:
        enum { kMaxTextureUnits = 8 };

        explicit GfxDeviceGLES(GfxDeviceRenderer renderer);
        ~GfxDeviceGLES() override;

        void InvalidateState() override;
        // The flag stays false on these devices.
        void SetInvertProjectionMatrix(bool) override {}

        DeviceBlendState* CreateBlendState(const GfxBlendState& state) override;
        DeviceDepthState* CreateDepthState(const GfxDepthState& state) override;
        DeviceStencilState* CreateStencilState(const GfxStencilState& state) override;
        DeviceRasterState* CreateRasterState(const GfxRasterState& state) override;
        void SetBlendState(const DeviceBlendState* state, float alphaRef) override;
        void SetRasterState(const DeviceRasterState* state) override;
        void SetDepthState(const DeviceDepthState* state) override;
        void SetStencilState(const DeviceStencilState* state, int stencilRef) override;
        void SetSRGBWrite(bool) override {}
        bool GetSRGBWrite() override { return false; }
        void SetUserBackfaceMode(bool enable) override;
        void SetWireframe(bool) override {}
        bool GetWireframe() const override { return false; }

        void SetWorldMatrix(const float matrix[16]) override;
        void SetViewMatrix(const float matrix[16]) override;
        void SetProjectionMatrix(const Matrix4x4f& matrix) override;
        void GetWorldViewMatrix(Matrix4x4f& matrix) const override;
        const float* GetWorldMatrix() const override { return m_World.GetPtr(); }
        const float* GetViewMatrix() const override { return m_View.GetPtr(); }
        const float* GetProjectionMatrix() const override { return m_Projection.GetPtr(); }
        const float* GetDeviceProjectionMatrix() const override { return m_Projection.GetPtr(); }
        void SetNormalizationBackface(int mode, bool backface) override;

        void SetFFLighting(bool on, bool separateSpecular, int colorMaterial) override;
        void SetMaterial(const float ambient[4], const float diffuse[4], const float specular[4],
                         const float emissive[4], float shininess) override;
        void SetColor(const float color[4]) override;

        void SetViewport(int x, int y, int width, int height) override;
        void GetViewport(int* values) const override;
        void SetScissorRect(int x, int y, int width, int height) override;
        void DisableScissor() override;
        bool IsScissorEnabled() const override { return m_ScissorEnabled; }
        void GetScissorRect(int values[4]) const override;

        // Null when the stages and the three fixed inputs (position, colour, normal) reach the attribute count.
        TextureCombinersHandle* CreateTextureCombiners(int count, const ShaderTextureStage* stages) override;
        void DeleteTextureCombiners(TextureCombinersHandle*& textureCombiners) override;
        void SetTextureCombiners(TextureCombinersHandle*, const Prismal::PropertySheet*) override {}
        void SetTextureCombinersThreadable(TextureCombinersHandle*, const TextureBindingRecord*, const Vector4f*) override {}
        void SetShadersThreadable(GpuProgram* const*, const GpuProgramParameters* const*, const uint8_t* const*) override {}
        int CreateShaderParameters(Prismal::SubProgram*, int) override { return 0; }
        void SetTexture(int shaderType, int unit, int samplerUnit, TextureID texture, int dim, float bias) override;
        void SetTextureParams(TextureID texture, int texDim, int filter, int wrap, int anisoLevel, bool hasMipMap,
                              int colorSpace) override;
        void SetTextureTransform(int unit, int dim, int texGen, bool identity, const float matrix[16]) override;

        bool IsShaderActive(int) const override { return false; }
        GpuProgram* CreateGpuProgram(const char* source, GpuProgramCreateStatus& status) override;
        void DestroyGpuProgram(GpuProgram* program) override;
        // Deletes the variant, whose GPU program goes back through DestroyGpuProgram.
        void DestroySubProgram(Prismal::SubProgram* subprogram) override;
        void RegisterConstantBuffer(int, int) override {}

        void DisableLights(int startLight) override;
        void SetLight(int light, const GfxVertexLight& data) override;
        void SetAmbient(const float ambient[4]) override;
        void SetFog(const GfxFogParams& fog) override { m_FogParams = fog; }
        void DisableFog() override;

        VBO* CreateVBO(uint8_t = 0) override { return nullptr; }
        void DeleteVBO(VBO* vbo) override;
        DynamicVBO* GetDynamicVBO() override { return nullptr; }

        GPUSkinningInfo* CreateGPUSkinningInfo() override { return nullptr; }
        void DeleteGPUSkinningInfo(GPUSkinningInfo*) override {}
        void SkinOnGPU(GPUSkinningInfo*, bool) override {}
        void UpdateSkinSourceData(GPUSkinningInfo*, const void*, const BoneInfluence*, bool) override {}
        void UpdateSkinBonePoses(GPUSkinningInfo*, int, const Matrix4x4f*) override {}

        RenderSurfaceBase* CreateRenderColorSurface(TextureID, int, int, int, int, int, int, uint32_t) override
        {
            return nullptr;
        }
        RenderSurfaceBase* CreateRenderDepthSurface(TextureID, int, int, int, int, int, uint32_t) override
        {
            return nullptr;
        }
        void ResolveColorSurface(RenderSurfaceBase*, RenderSurfaceBase*) override {}
        void DiscardContents(RenderSurfaceBase*&) override {}
        void SetSurfaceFlags(RenderSurfaceBase*, uint32_t, uint32_t) override {}

        void UploadTexture2D(TextureID, int, const uint8_t*, int, int, int, int, int, uint32_t, int, int, int) override {}
        void UploadTextureSubData2D(TextureID, const uint8_t*, int, int, int, int, int, int, int, int) override {}
        void UploadTextureCube(TextureID, const uint8_t*, int, int, int, int, int, uint32_t, int) override {}
        void UploadTexture3D(TextureID, const uint8_t*, int, int, int, int, int, int, uint32_t) override {}
        void DeleteTexture(TextureID texture) override;

        bool PresentsAtFrameEnd() const override { return true; }
        void PresentToScreen() override;
        bool IsValidState() override { return true; }
        void FinishRendering() override;
        void IssuePluginEvent(int eventID) override;

        void ImmediateVertex(float, float, float) override {}
        void ImmediateNormal(float, float, float) override {}
        void ImmediateColor(float, float, float, float) override {}
        void ImmediateTexCoordAll(float, float, float) override {}
        void ImmediateTexCoord(int, float, float, float) override {}
        void ImmediateBegin(int) override {}
        void ImmediateEnd() override {}

        bool CaptureScreenshot(int left, int bottom, int width, int height, uint8_t* rgba32) override;
        bool ReadbackImage(ImageReference&, int, int, int, int, int, int) override { return false; }
        void GrabIntoRenderTexture(RenderSurfaceBase*, RenderSurfaceBase*, int, int, int, int) override {}

        void BeforeDrawCall(bool immediateMode) override;

        bool IsTextureUnitPositionTexGen(int unit) const override;
        bool IsTextureUnitNormalTexGen(int unit) const override;
        bool AnyPositionTexGen() const override { return m_PositionTexGenMask != 0; }
        bool AnyNormalTexGen() const override { return m_NormalTexGenMask != 0; }

        void ReloadResources() override;
        uint32_t GetNativeTexturePointer(TextureID texture) override { return GetTextureGLName(texture); }

        // Draws a registered texture over the viewport (0, 0, width, height) of the bound framebuffer.
        void BlitTexture(TextureID texture, int width, int height);
        // After GL calls made outside the device's setters: the caches they touched are forgotten.
        virtual void AfterDirectGLDraw();
        // After a texture bound directly on unit 0 and unbound again: unit 0 is active and empty.
        virtual void AfterDirectTextureBind();
        // After GL render state (blending, colour mask, depth, culling, polygon offset, stencil, scissor) was
        // set outside the device's setters: the next set of each reaches GL. Makes no GL call, so it is safe
        // whichever context is current.
        virtual void ForgetRenderState();

        int GetActiveTextureUnit() const { return m_ActiveUnit; }
        uint32_t GetBoundTextureName(int unit) const { return m_Units[unit].name; }
        float GetAlphaReference() const { return m_AlphaRef; }
        // Whether the next draw supplies per-vertex colour (the fixed-function programs read it).
        void SetVertexColorPresent(bool present) { m_VertexColorPresent = present; }
        bool IsVertexColorPresent() const { return m_VertexColorPresent; }

    protected:
        // Material (when lighting is on), fog and alpha-test values into the built-in vectors.
        void UploadFixedFunctionValues(float alphaRef);

        bool m_Lighting = false;
        bool m_SeparateSpecular = false;
        int m_ColorMaterial = 0;
        Vector4f m_MatAmbient, m_MatDiffuse, m_MatSpecular, m_MatEmissive;
        float m_MatShininess = 0.0f;
        Vector4f m_Color;
        Vector4f m_Ambient;
        int m_LightCount = 0;
        int m_LightTypes[kMaxSupportedVertexLights] = {};

    private:
        struct TextureUnit
        {
            uint32_t name = 0;
            int dim = kTexDimNone;
            int texGen = 0;
            bool identity = true;
            Matrix4x4f matrix;
        };

        bool EnsureBlitProgram();
        void ApplyFrontFace();
        void ActivateUnit(int unit);
        void ForceDepthState(bool write, bool test);

        std::map<GfxBlendState, DeviceBlendState> m_BlendStates;
        std::map<GfxDepthState, DeviceDepthState> m_DepthStates;
        std::map<GfxStencilState, DeviceStencilState> m_StencilStates;
        std::map<GfxRasterState, DeviceRasterState> m_RasterStates;
        const DeviceBlendState* m_CurrentBlend = nullptr;
        const DeviceDepthState* m_CurrentDepth = nullptr;
        const DeviceStencilState* m_CurrentStencil = nullptr;
        const DeviceRasterState* m_CurrentRaster = nullptr;
        float m_AlphaRef = 0.0f;
        int m_StencilRef = 0;

        Matrix4x4f m_World;
        Matrix4x4f m_View;
        Matrix4x4f m_Projection;
        mutable Matrix4x4f m_WorldView;
        mutable bool m_WorldViewDirty = true;
        bool m_MatricesDirty = true;

        int m_Normalization = kNormalizationDisabled;
        bool m_Mirrored = false;
        bool m_UserBackface = false;
        int m_FrontFace = -1;   // the GL winding last set, -1 when unknown

        int m_Viewport[4] = {0, 0, 0, 0};
        int m_Scissor[4] = {0, 0, 0, 0};
        bool m_ScissorEnabled = false;
        bool m_ScissorKnown = false;

        TextureUnit m_Units[kMaxTextureUnits];
        int m_ActiveUnit = -1;
        uint32_t m_PositionTexGenMask = 0;
        uint32_t m_NormalTexGenMask = 0;

        bool m_VertexColorPresent = false;

        uint32_t m_BlitProgram = 0;
        uint32_t m_BlitBuffer = 0;
        int m_BlitTextureLocation = -1;
    };

    // Operations that reach GL run on the main thread, where the context is current: elsewhere they report
    // an error naming the operation and answer false (the caller returns without touching GL or its maps).
    bool CheckMainThreadGLES(const char* operation);

    // Both need the matching OpenGL ES context current (the devices are in GfxDeviceGLES20 and
    // GfxDeviceGLES30).
    GfxDeviceGLES* CreateGfxDeviceGLES20();
    GfxDeviceGLES* CreateGfxDeviceGLES30();
    // The current device as an OpenGL ES device (every device of this player is one).
    GfxDeviceGLES& GetGfxDeviceGLES();
}
