#pragma once
// The abstract graphics device through which the engine draws, and the state and operations the base
// owns: the built-in shader values, fog, frame statistics, the frame flags, the per-stage built-in
// parameter tables, the material property arrays, the live vertex buffers and the back-buffer surfaces.

#include "Runtime/Allocator/dynamic_array.h"
#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/GfxDeviceStats.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Shaders/Properties/MaterialPropertyBlock.h"
#include "Runtime/Utilities/LinkedList.h"

#include <cstdint>
#include <string>
#include <vector>

class RenderTexture;
class ImageReference;

namespace Prismal
{
    class PropertySheet;
    class SubProgram;
}

namespace Nerra
{
    class VBO;
    struct VertexBufferData;
    class DynamicVBO;
    class ChannelBindings;
    class GpuProgram;
    class GpuProgramParameters;
    class GpuProgramCreateStatus;
    struct TextureCombinersHandle;
    struct ShaderTextureStage;
    struct TextureBindingRecord;
    struct SkinJob;
    class GPUSkinningInfo;
    struct BoneInfluence;

    typedef uint32_t GPUFence;
    typedef int ComputeBufferID;

    // Property ids that the recording operations take.
    typedef int ShaderPropertyID;

    // A callback of an external renderer: three words, the third the event function.
    struct ExternalRenderingCallback
    {
        void* owner;
        void* userData;
        void (*eventFunction)(int eventID);
    };

    // One draw of the frame's draw list: its number in the frame (from 0) and who asked for it, by name
    // ("" where nothing named it).
    struct GfxDrawRecord
    {
        int index = 0;
        std::string camera, target, object, material, mesh;
    };

    class GfxDevice
    {
    public:
        GfxDevice();
        virtual ~GfxDevice();
        GfxDevice(const GfxDevice&) = delete;
        GfxDevice& operator=(const GfxDevice&) = delete;

        // State cache
        virtual void InvalidateState() = 0;
        virtual void BeforeExternalRendering() { InvalidateState(); }
        virtual void AfterExternalRendering() { InvalidateState(); }
        virtual void SetOwnerData(void* owner) { m_OwnerData = owner; }

        virtual void Clear(uint32_t clearFlags, const float color[4], float depth, int stencil) = 0;

        virtual void SetInvertProjectionMatrix(bool invert);
        bool GetInvertProjectionMatrix() const { return m_InvertProjectionMatrix; }

        // State objects: interned, so equal descriptions give the same object.
        virtual DeviceBlendState* CreateBlendState(const GfxBlendState& state) = 0;
        virtual DeviceDepthState* CreateDepthState(const GfxDepthState& state) = 0;
        virtual DeviceStencilState* CreateStencilState(const GfxStencilState& state) = 0;
        virtual DeviceRasterState* CreateRasterState(const GfxRasterState& state) = 0;

        virtual void RecordSetBlendState(const DeviceBlendState* state, ShaderPropertyID alphaRef,
                                         const Prismal::PropertySheet* props);
        virtual void SetBlendState(const DeviceBlendState* state, float alphaRef) = 0;
        virtual void SetRasterState(const DeviceRasterState* state) = 0;
        virtual void SetDepthState(const DeviceDepthState* state) = 0;
        virtual void SetStencilState(const DeviceStencilState* state, int stencilRef) = 0;
        virtual void SetSRGBWrite(bool enable) = 0;
        virtual bool GetSRGBWrite() = 0;
        virtual void SetUserBackfaceMode(bool enable) = 0;
        virtual void SetWireframe(bool wire) = 0;
        virtual bool GetWireframe() const = 0;

        // Matrices
        virtual void SetWorldMatrixAndType(const float matrix[16], int transformType);
        virtual void SetWorldMatrix(const float matrix[16]) = 0;
        virtual void SetViewMatrix(const float matrix[16]) = 0;
        virtual void SetProjectionMatrix(const Matrix4x4f& matrix) = 0;
        virtual void GetWorldViewMatrix(Matrix4x4f& matrix) const = 0;
        virtual const float* GetWorldMatrix() const = 0;
        virtual const float* GetViewMatrix() const = 0;
        virtual const float* GetProjectionMatrix() const = 0;
        virtual const float* GetDeviceProjectionMatrix() const = 0;
        virtual void SetInverseScale(float invScale);
        virtual void SetNormalizationBackface(int mode, bool backface) = 0;

        // Fixed function
        virtual void SetFFLighting(bool on, bool separateSpecular, int colorMaterial) = 0;
        virtual void RecordSetMaterial(ShaderPropertyID ambient, ShaderPropertyID diffuse, ShaderPropertyID specular,
                                       ShaderPropertyID emissive, ShaderPropertyID shininess,
                                       const Prismal::PropertySheet* props);
        virtual void SetMaterial(const float ambient[4], const float diffuse[4], const float specular[4],
                                 const float emissive[4], float shininess) = 0;
        virtual void RecordSetColor(ShaderPropertyID color, const Prismal::PropertySheet* props);
        virtual void SetColor(const float color[4]) = 0;

        // Viewport and scissor
        virtual void SetViewport(int x, int y, int width, int height) = 0;
        virtual void GetViewport(int* values) const = 0;
        virtual void SetScissorRect(int x, int y, int width, int height) = 0;
        virtual void DisableScissor() = 0;
        virtual bool IsScissorEnabled() const = 0;
        virtual void GetScissorRect(int values[4]) const = 0;

        // Textures
        virtual TextureCombinersHandle* CreateTextureCombiners(int count, const ShaderTextureStage* stages) = 0;
        virtual void DeleteTextureCombiners(TextureCombinersHandle*& textureCombiners) = 0;
        virtual void SetTextureCombiners(TextureCombinersHandle* textureCombiners,
                                         const Prismal::PropertySheet* props) = 0;
        virtual void SetTexture(int shaderType, int unit, int samplerUnit, TextureID texture, int dim,
                                float bias) = 0;
        virtual void SetTextureParams(TextureID texture, int texDim, int filter, int wrap, int anisoLevel,
                                      bool hasMipMap, int colorSpace) = 0;
        virtual void SetTextureTransform(int unit, int dim, int texGen, bool identity, const float matrix[16]) = 0;

        virtual void SetMaterialProperties(const MaterialPropertyBlock& block);

        // Programs
        virtual GpuProgram* CreateGpuProgram(const char* source, GpuProgramCreateStatus& status);
        virtual void SetShadersMainThread(Prismal::SubProgram* programs[kShaderTypeCount],
                                          const Prismal::PropertySheet* props) = 0;
        virtual bool IsShaderActive(int shaderType) const = 0;
        virtual void DestroySubProgram(Prismal::SubProgram* subprogram) = 0;
        virtual void DestroyGpuProgram(GpuProgram* program);
        virtual void RegisterConstantBuffer(int id, int size) = 0;

        // Lights and fog
        virtual void DisableLights(int startLight) = 0;
        virtual void SetLight(int light, const GfxVertexLight& data) = 0;
        virtual void SetAmbient(const float ambient[4]) = 0;
        virtual void RecordSetFog(ShaderPropertyID mode, ShaderPropertyID start, ShaderPropertyID end,
                                  ShaderPropertyID density, ShaderPropertyID color,
                                  const Prismal::PropertySheet* props);
        virtual void SetFog(const GfxFogParams& fog) = 0;
        virtual void DisableFog() = 0;

        // Vertex buffers
        // A buffer made with the flag byte its owner gives (the buffer keeps it); null when none can be made.
        virtual VBO* CreateVBO(uint8_t flag = 0) = 0;
        virtual void DeleteVBO(VBO* vbo) = 0;
        // The device's single dynamic buffer; null while the device has no vertex-buffer kind.
        virtual DynamicVBO* GetDynamicVBO() = 0;

        // CPU skinning through worker jobs. BeginSkinning(count) opens a batch for about count meshes;
        // SkinMesh copies the job, maps the buffer's first stream when a buffer is given and points the
        // copy's destination at it, and queues the deformation; the copy takes over the job's block (the
        // job's pointers into it are cleared). When the stream cannot be mapped it frees the job's block
        // and answers false. EndSkinning waits for the
        // deformations, then unmaps the buffers and frees the blocks in order.
        virtual void BeginSkinning(int count);
        virtual bool SkinMesh(SkinJob& job, VBO* vbo);
        virtual void EndSkinning();
        // Meshes queued since BeginSkinning and not yet ended.
        static int GetPendingSkinCount();

        // Static batching: meshes that share one vertex buffer drawn once with their index ranges joined
        // (strips stitched with degenerate indices). StaticBatchMesh answers the batched mesh count; a
        // mesh whose indices, stitching included, no longer fit the scratch is refused and the count stays,
        // so the caller draws that mesh alone.
        static int GetStaticBatchIndexLimit() { return 0xC000; }
        virtual void BeginStaticBatching(const ChannelBindings& channels, int topology);
        virtual int StaticBatchMesh(uint32_t firstVertex, uint32_t vertexCount, const uint16_t* indices,
                                    uint32_t firstByte, int indexCount);
        virtual void EndStaticBatching(VBO& vbo, const float matrix[16], int transformType);
        // Indices a mesh of indexCount adds to a batch of the topology holding batchIndices already.
        static int GetStaticBatchAppendCount(int topology, int batchIndices, int indexCount);
        int GetStaticBatchIndexCount() const;

        // Dynamic batching: meshes moved to world space on the CPU into one chunk of the dynamic buffer
        // and drawn once with the identity world matrix. Begin answers whether a chunk was obtained; the
        // mesh and sprite appends answer the batched mesh count, and refuse (the count stays) a mesh whose
        // vertices or indices, stitching included, no longer fit the capacities given to Begin, or that
        // lacks one of the batch's channels in the layout TransformVertices reads.
        virtual bool BeginDynamicBatching(const ChannelBindings& channels, uint32_t channelMask, int vertexCapacity,
                                          int indexCapacity, int topology);
        virtual int DynamicBatchMesh(const Matrix4x4f& matrix, const VertexBufferData& vertices, int firstVertex,
                                     int vertexCount, const uint16_t* indices, uint32_t firstByte, int indexCount);
        // Sprites bring packed 20-byte vertices (position, UV), baked with the colour in the layout of the
        // batch's mask (position [, normal], colour, UV [, tangent]); their triangles are never stitched.
        virtual int DynamicBatchSprite(const Matrix4x4f& matrix, const uint8_t* vertices, int vertexCount,
                                       const uint16_t* indices, int indexCount, ColorRGBA32 color);
        virtual void EndDynamicBatching(int transformType);
        // The dynamic chunk kind that draws a topology.
        static int GetDynamicBatchChunkKind(int topology);
        // Indices a mesh of indexCount adds to a dynamic batch of the topology holding batchIndices.
        static int GetDynamicBatchAppendCount(int topology, int batchIndices, int indexCount);

        // GPU skinning. Creation answers null when the device cannot skin on the GPU: the mesh is then
        // skinned on the CPU (BeginSkinning, SkinMesh, EndSkinning).
        virtual GPUSkinningInfo* CreateGPUSkinningInfo() = 0;
        virtual void DeleteGPUSkinningInfo(GPUSkinningInfo* info) = 0;
        virtual void SkinOnGPU(GPUSkinningInfo* info, bool lastThisFrame) = 0;
        virtual void UpdateSkinSourceData(GPUSkinningInfo* info, const void* vertData, const BoneInfluence* skinData,
                                          bool dirty) = 0;
        virtual void UpdateSkinBonePoses(GPUSkinningInfo* info, int boneCount, const Matrix4x4f* poses) = 0;

        // Render targets
        virtual RenderSurfaceBase* CreateRenderColorSurface(TextureID textureID, int width, int height, int samples,
                                                            int depth, int dim, int format, uint32_t createFlags) = 0;
        virtual RenderSurfaceBase* CreateRenderDepthSurface(TextureID textureID, int width, int height, int samples,
                                                            int dim, int depthFormat, uint32_t createFlags) = 0;
        virtual void DestroyRenderSurface(RenderSurfaceBase*& surface) = 0;
        virtual void SetRenderTargets(int count, RenderSurfaceBase** colorSurfaces, RenderSurfaceBase* depthSurface,
                                      int mipLevel, int face) = 0;
        virtual void SetRenderTargetsWithFlags(int count, RenderSurfaceBase** colorSurfaces,
                                               RenderSurfaceBase* depthSurface, int mipLevel, int face,
                                               uint32_t flags);
        virtual void ResolveColorSurface(RenderSurfaceBase* source, RenderSurfaceBase* destination) = 0;
        virtual void DiscardContents(RenderSurfaceBase*& surface) = 0;
        virtual void BeforeScreenGrab() {}
        virtual void MarkRestoreExpected(RenderSurfaceBase* surface) { (void)surface; }
        virtual void ResolveDepthIntoTexture(RenderSurfaceBase* colorSurface, RenderSurfaceBase* depthSurface)
        {
            (void)colorSurface;
            (void)depthSurface;
        }
        virtual RenderSurfaceBase* GetActiveRenderColorSurface(int index) = 0;
        virtual RenderSurfaceBase* GetActiveRenderDepthSurface() = 0;
        virtual RenderSurfaceBase* GetBackBufferColorSurface() { return m_BackBufferColor; }
        virtual RenderSurfaceBase* GetBackBufferDepthSurface() { return m_BackBufferDepth; }
        virtual void SetBackBufferColorSurface(RenderSurfaceBase* surface) { m_BackBufferColor = surface; }
        virtual void SetBackBufferDepthSurface(RenderSurfaceBase* surface) { m_BackBufferDepth = surface; }
        virtual bool IsRenderTargetSizeSupported(int width, int height) const;
        virtual void SetSurfaceFlags(RenderSurfaceBase* surface, uint32_t flags, uint32_t keepFlags) = 0;

        // Texture ids
        virtual TextureID CreateTextureID();
        virtual void FreeTextureID(TextureID texture) { (void)texture; }
        virtual TextureID AdjustTextureID(TextureID texture) { return texture; }
        virtual void RegisterNativeTexture(TextureID texture, uint32_t glName);

        // Texture upload (the exact forms come with the texture classes)
        virtual void UploadTexture2D(TextureID texture, int dimension, const uint8_t* data, int dataSize, int width,
                                     int height, int format, int mipCount, uint32_t uploadFlags, int skipMipLevels,
                                     int usageMode, int colorSpace) = 0;
        virtual void UploadTextureSubData2D(TextureID texture, const uint8_t* data, int dataSize, int mipLevel, int x,
                                            int y, int width, int height, int format, int colorSpace) = 0;
        virtual void UploadTextureCube(TextureID texture, const uint8_t* data, int dataSize, int faceDataSize,
                                       int size, int format, int mipCount, uint32_t uploadFlags, int colorSpace) = 0;
        virtual void UploadTexture3D(TextureID texture, const uint8_t* data, int dataSize, int width, int height,
                                     int depth, int format, int mipCount, uint32_t uploadFlags) = 0;
        virtual void DeleteTexture(TextureID texture) = 0;

        // Frames
        virtual bool PresentsAtFrameEnd() const = 0;
        virtual void BeginFrame() = 0;
        virtual void EndFrame() = 0;
        virtual void PresentToScreen() = 0;
        virtual void PresentFrame() { PresentToScreen(); }
        virtual bool IsValidState() = 0;
        virtual bool HandleInvalidState() { return true; }
        virtual void FinishRendering() = 0;

        // Fences: 0 on these devices, and waiting does nothing.
        virtual GPUFence IssueFence() { return 0; }
        virtual GPUFence NextFence() { return 0; }
        virtual void WaitForFence(GPUFence fence) { (void)fence; }
        // Marks the end of a skinning block; nothing on these devices.
        virtual void EndOfSkinning() {}

        // Immediate mode
        virtual void ImmediateVertex(float x, float y, float z) = 0;
        virtual void ImmediateNormal(float x, float y, float z) = 0;
        virtual void ImmediateColor(float r, float g, float b, float a) = 0;
        virtual void ImmediateTexCoordAll(float x, float y, float z) = 0;
        virtual void ImmediateTexCoord(int unit, float x, float y, float z) = 0;
        virtual void ImmediateBegin(int primitiveType) = 0;
        virtual void ImmediateEnd() = 0;
        // Debug shapes centred at (x, y, z): 0 a cube of half-extent size, 1 a dodecahedron.
        void ImmediateShape(float x, float y, float z, float size, int shape);

        // Read-back: RGBA32 pixels of the current target, bottom row first.
        virtual bool CaptureScreenshot(int left, int bottom, int width, int height, uint8_t* rgba32) = 0;
        virtual bool ReadbackImage(ImageReference& image, int left, int bottom, int width, int height, int destX,
                                   int destY) = 0;
        virtual void GrabIntoRenderTexture(RenderSurfaceBase* color, RenderSurfaceBase* depth, int x, int y,
                                           int width, int height) = 0;

        virtual void BeforeDrawCall(bool immediateMode) = 0;

        virtual bool IsTextureUnitPositionTexGen(int unit) const = 0;
        virtual bool IsTextureUnitNormalTexGen(int unit) const = 0;
        virtual bool AnyPositionTexGen() const = 0;
        virtual bool AnyNormalTexGen() const = 0;

        // The frame's draw list. The render loops say who asks for the draws that follow (instance ids; 0
        // none): the camera and its target texture, the object, material and mesh. Every draw submission
        // takes its number from TakeDraw and leaves the draw out when TakeDraw answers false: the draw
        // numbered as SetSkippedDraw says (-1: none). The names are recorded only while recording is on.
        void BeginDrawList();
        void SetDrawCamera(int cameraID, int targetID);
        void SetDrawSource(int objectID, int materialID, int meshID);
        void SetDrawListRecording(bool recording) { m_RecordsDraws = recording; }
        void SetSkippedDraw(int index) { m_SkippedDraw = index; }
        bool TakeDraw();
        int GetDrawCount() const { return m_DrawCount; }
        const std::vector<GfxDrawRecord>& GetDrawList() const { return m_DrawList; }

        // Statistics
        virtual void ResetFrameStats();
        virtual void BeginFrameStats();
        virtual void EndFrameStats();
        virtual void SaveStats();
        virtual void RestoreStats();
        GfxDeviceStats& GetFrameStats() { return m_Stats; }
        const GfxDeviceStats& GetFrameStats() const { return m_Stats; }
        void AddBatchingStats(int primitives, int vertices, int draws) { m_Stats.AddBatch(primitives, vertices, draws, 0); }

        // After a context loss: every GL object again from the engine objects' CPU data.
        virtual void ReloadResources() = 0;

        virtual int GetDefaultRTFormat() const { return 0; }
        virtual int GetDefaultHDRRTFormat() const { return 2; }

        virtual uint32_t GetNativeTexturePointer(TextureID texture) { (void)texture; return 0; }
        virtual uint32_t GetTextureGLName(TextureID texture);

        // Runs every registered external rendering callback's event function between the external
        // rendering brackets.
        virtual void IssuePluginEvent(int eventID);

        // Compute buffers have no GPU storage on these devices.
        virtual ComputeBufferID CreateComputeBufferID();
        virtual void FreeComputeBufferID(ComputeBufferID id) { (void)id; }
        virtual void SetComputeBufferData(ComputeBufferID id, const void* data, size_t size)
        {
            (void)id;
            (void)data;
            (void)size;
        }
        virtual void CopyComputeBufferCount(ComputeBufferID source, ComputeBufferID destination, uint32_t offset)
        {
            (void)source;
            (void)destination;
            (void)offset;
        }
        virtual void SetRandomWriteTargetBuffer(int index, ComputeBufferID id) { (void)index; (void)id; }
        virtual void ClearRandomWriteTargets() {}
        virtual void CreateComputeBuffer(ComputeBufferID id, size_t count, size_t stride, uint32_t flags)
        {
            (void)id;
            (void)count;
            (void)stride;
            (void)flags;
        }
        virtual void DestroyComputeBuffer(ComputeBufferID id) { (void)id; }
        virtual void DrawProceduralIndirect(int topology, ComputeBufferID bufferID, uint32_t offset)
        {
            (void)topology;
            (void)bufferID;
            (void)offset;
        }
        virtual void SetStereoTarget(int eye) { (void)eye; }

        // Base state read by callers
        GfxDeviceRenderer GetRenderer() const { return m_Renderer; }
        bool UsesOpenGLTextureCoords() const { return m_UsesOpenGLTextureCoords; }
        bool IsInsideFrame() const { return m_InsideFrame; }
        bool IsRecording() const { return m_IsRecording; }
        bool IsThreadable() const { return m_IsThreadable; }
        int GetBackBufferDepthClass() const { return m_BackBufferDepthClass; }
        void SetBackBufferDepthClass(int depthClass) { m_BackBufferDepthClass = depthClass; }
        RenderTexture* GetActiveRenderTexture() const { return m_ActiveRenderTexture; }
        void SetActiveRenderTexture(RenderTexture* texture) { m_ActiveRenderTexture = texture; }

        BuiltinShaderParamValues& GetBuiltinParamValues() { return m_BuiltinParamValues; }
        const BuiltinShaderParamValues& GetBuiltinParamValues() const { return m_BuiltinParamValues; }
        const GfxFogParams& GetFogParams() const { return m_FogParams; }
        const BuiltinShaderParamIndices& GetBuiltinParamIndices(int shaderType) const
        {
            return *m_BuiltinParamIndices[shaderType];
        }
        const dynamic_array<MaterialPropertyBlock::Property>& GetMaterialProperties() const
        {
            return m_MaterialProperties;
        }
        const dynamic_array<float>& GetMaterialPropertyBuffer() const { return m_MaterialPropertyBuffer; }
        void ClearMaterialProperties()
        {
            m_MaterialProperties.clear();
            m_MaterialPropertyBuffer.clear();
        }
        ListElement& GetLiveVBOList() { return m_VBOList; }
        // Links a buffer that CreateVBO made into the live list (destroying the buffer unlinks it).
        VBO* RegisterVBO(VBO* vbo);

    protected:
        // Resets the fixed-function built-in values and the fog record (InvalidateState of the devices).
        void ResetFixedFunctionBuiltinValues();

        BuiltinShaderParamValues m_BuiltinParamValues;
        GfxFogParams m_FogParams;
        GfxDeviceStats m_Stats;
        GfxDeviceStats m_SavedStats;
        bool m_InsideFrame = false;
        bool m_IsRecording = false;
        bool m_IsThreadable = false;
        const BuiltinShaderParamIndices* m_BuiltinParamIndices[kShaderTypeCount];
        dynamic_array<MaterialPropertyBlock::Property> m_MaterialProperties;
        dynamic_array<float> m_MaterialPropertyBuffer;
        bool m_InvertProjectionMatrix = false;
        GfxDeviceRenderer m_Renderer = kGfxRendererOpenGLES20;
        bool m_UsesOpenGLTextureCoords = false;
        void* m_OwnerData = nullptr;
        RenderTexture* m_ActiveRenderTexture = nullptr;
        int m_BackBufferDepthClass = 0;
        RenderSurfaceBase* m_BackBufferColor = nullptr;
        RenderSurfaceBase* m_BackBufferDepth = nullptr;
        ListElement m_VBOList;

    private:
        struct DrawSource
        {
            int camera = 0, target = 0, object = 0, material = 0, mesh = 0;
        };
        DrawSource m_DrawSource;
        int m_DrawCount = 0;
        int m_SkippedDraw = -1;
        bool m_RecordsDraws = false;
        std::vector<GfxDrawRecord> m_DrawList;
        BuiltinShaderParamIndices m_DefaultParamIndices;
        struct StaticBatchState;
        StaticBatchState* m_StaticBatch = nullptr;   // made at the first static batch
        static void ReleaseStaticBatchState(StaticBatchState* state);
        struct DynamicBatchState;
        DynamicBatchState* m_DynamicBatch = nullptr;   // made at the first dynamic batch
        static void ReleaseDynamicBatchState(DynamicBatchState* state);
        int AppendDynamicBatch(const Matrix4x4f& matrix, const VertexBufferData& vertices, int firstVertex,
                               int vertexCount, const uint16_t* indices, int indexCount, bool stitch);
    };

    // The base of both OpenGL ES devices: programs and texture stages arrive with their values already
    // prepared by the pass code.
    class GfxThreadableDevice : public GfxDevice
    {
    public:
        void SetShadersMainThread(Prismal::SubProgram* programs[kShaderTypeCount],
                                  const Prismal::PropertySheet* props) override;
        // Makes the fixed-function path current with one binding record and constant colour per stage.
        virtual void SetTextureCombinersThreadable(TextureCombinersHandle* combiners,
                                                   const TextureBindingRecord* bindings, const Vector4f* colors) = 0;
        // Per stage: its GPU program, parameters and prepared value buffer (any may be null).
        virtual void SetShadersThreadable(GpuProgram* const programs[kShaderTypeCount],
                                          const GpuProgramParameters* const params[kShaderTypeCount],
                                          const uint8_t* const values[kShaderTypeCount]) = 0;
        // Builds the variant of the sub-program for the fog mode; the variant index to use.
        virtual int CreateShaderParameters(Prismal::SubProgram* program, int fogMode) = 0;
    };

    // The device every engine call site uses; the same object as GetRealGfxDevice.
    GfxDevice& GetGfxDevice();
    GfxDevice& GetRealGfxDevice();
    bool IsGfxDevice();
    // The override device when one is set, else the current device.
    GfxDevice& GetGfxDeviceOrOverride();
    void SetGfxDevice(GfxDevice* device);

    // Creates the device through the shell, installs it and answers whether one exists.
    bool InitializeGfxDevice();
    void DestroyGfxDevice();

    // How the device reaches the shell: device creation and presentation of a frame.
    struct GfxDeviceShellCalls
    {
        GfxDevice* (*createDevice)() = nullptr;
        void (*presentFrame)() = nullptr;
    };
    void SetGfxDeviceShellCalls(const GfxDeviceShellCalls& calls);
    const GfxDeviceShellCalls& GetGfxDeviceShellCalls();

    // The registry of external rendering callbacks that IssuePluginEvent walks.
    void RegisterExternalRenderingCallback(const ExternalRenderingCallback& callback);
    void ClearExternalRenderingCallbacks();

    // Converts a projection to what the GPU expects; unchanged under OpenGL conventions.
    Matrix4x4f GetGPUProjectionMatrix(const Matrix4x4f& projection, bool renderIntoTexture,
                                      bool usesOpenGLConventions);
    Matrix4x4f GetGPUProjectionMatrix(const Matrix4x4f& projection, bool renderIntoTexture);

    // Resource kinds for RecreateGfxResources.
    enum
    {
        kRecreateRenderTextures = 1,
        kRecreateShaders = 2,
        kRecreateTextures = 4,
        kRecreateAll = 7,
    };
    // What recreating each kind runs; the texture, shader and render-texture code fill them.
    struct GfxResourceReloadHooks
    {
        void (*reloadAllTextures)() = nullptr;
        void (*reloadAllShaders)() = nullptr;
        void (*releaseAllRenderTextures)() = nullptr;
    };
    GfxResourceReloadHooks& GetGfxResourceReloadHooks();
    // Textures, then shaders, then render textures, for the kinds in flags.
    void RecreateGfxResources(int flags);
}
