#pragma once
// A camera: looks at the scene from its game object's Transform (down its local -z) and draws into the
// screen or a render texture. Holds its matrices (implicit from its settings, or set explicitly), the
// pixel rectangle it covers, its render target, its place in the camera registry while active and
// enabled, and the conversions between world, viewport and screen space.

#include <cstdint>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/Behaviour.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Camera/RenderLoops/ImageFilters.h"
#include "Runtime/Camera/Lighting/RenderLoopCamera.h"
#include "Runtime/Geometry/Ray.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Renderers/SceneNode.h"
#include "Runtime/Serialize/BitField.h"

class RenderTexture;
class Shader;
struct CameraCullingResults;
struct RenderLoop;
namespace Nerra
{
    class Material;
}
struct CullingRequest;
struct SceneCullingParameters;

// The clear modes, depth texture bits and render flags are the render loops' (RenderLoopCamera).
class Camera : public Behaviour, public RenderLoopCamera
{
public:
    static constexpr int kClassID = ClassID::Camera;
    static constexpr int kMaxTargetColorSurfaces = 4;
    static constexpr int kLayerCount = 32;

    explicit Camera(MemoryLabel label);
    ~Camera() override;

    int GetClassID() const override { return kClassID; }
    void Reset() override;
    void CheckConsistency() override;
    void AwakeAfterLoad(int awakeMode) override;
    void AddToManager() override;
    void RemoveFromManager() override;

    // Class callbacks: the transform-changed handler and the old field name.
    static void InitializeClass();
    static void CleanupClass() {}

    // Matrices. The getters recompute a dirty implicit matrix first.
    const Matrix4x4f& GetWorldToCameraMatrix() const final;
    const Matrix4x4f& GetProjectionMatrix() const final;
    const Matrix4x4f& GetWorldToClipMatrix() const final;
    // The inverse of the world-to-camera matrix.
    Matrix4x4f GetCameraToWorldMatrix() const final;
    void SetWorldToCameraMatrix(const Matrix4x4f& matrix);
    // Stores it as the projection (no longer implicit); a matrix whose elements 2 and 6 are both 0 is also
    // kept as the base projection that other near planes are derived from.
    void SetProjectionMatrix(const Matrix4x4f& matrix);
    // Back to the implicit matrices.
    void ResetWorldToCameraMatrix();
    void ResetProjectionMatrix();
    bool IsImplicitWorldToCameraMatrix() const { return m_ImplicitWorldToCameraMatrix; }
    bool IsImplicitProjectionMatrix() const { return m_ImplicitProjectionMatrix; }
    // The camera's projection for another near plane.
    void CalculateProjectionForNear(float zNear, Matrix4x4f& out) const final;
    // The orthographic or perspective projection of the settings with the given planes.
    void CalculateProjection(float zNear, float zFar, Matrix4x4f& out) const final;
    // The planes in effect: the fields, or those of an explicit projection without skew terms.
    float GetProjectionNear() const final;
    float GetProjectionFar() const final;
    Vector3f GetPosition() const final;

    // Settings.
    float GetFov() const final { return m_FieldOfView; }
    void SetFov(float degrees);
    float GetNear() const final { return m_NearClip; }
    void SetNear(float distance);
    float GetFar() const final { return m_FarClip; }
    void SetFar(float distance);
    float GetOrthographicSize() const { return m_OrthographicSize; }
    void SetOrthographicSize(float size);
    bool GetOrthographic() const final { return m_Orthographic; }
    void SetOrthographic(bool orthographic);
    float GetAspect() const { return m_Aspect; }
    // Fixes the aspect (no longer following the pixel rectangle).
    void SetAspect(float aspect);
    // Aspect = pixel width / height of the camera rectangle (1 for a zero height), implicit again.
    void ResetAspect();
    bool IsImplicitAspect() const { return m_ImplicitAspect; }
    const Rectf& GetNormalizedViewportRect() const { return m_NormalizedViewPortRect; }
    void SetNormalizedViewportRect(const Rectf& rect);
    float GetDepth() const { return m_Depth; }
    // A camera in the registry is filed again under its new depth.
    void SetDepth(float depth);
    uint32_t GetClearFlags() const final { return m_ClearFlags; }
    void SetClearFlags(uint32_t flags) { m_ClearFlags = flags; }
    uint32_t GetCullingMask() const final { return m_CullingMask.m_Bits; }
    void SetCullingMask(uint32_t mask) { m_CullingMask.m_Bits = mask; }
    uint32_t GetEventMask() const { return m_EventMask; }
    void SetEventMask(uint32_t mask) { m_EventMask = mask; }
    const ColorRGBAf& GetBackgroundColor() const { return m_BackGroundColor; }
    void SetBackgroundColor(const ColorRGBAf& color) { m_BackGroundColor = color; }
    int GetRenderingPath() const { return m_RenderingPath; }
    void SetRenderingPath(int path) { m_RenderingPath = path; }
    bool GetHDR() const { return m_HDR; }
    void SetHDR(bool hdr) { m_HDR = hdr; }
    bool GetUsingHDR() const final { return m_UsingHDR; }
    bool GetOcclusionCulling() const { return m_OcclusionCulling; }
    void SetOcclusionCulling(bool on) { m_OcclusionCulling = on; }
    uint32_t GetTargetDisplay() const { return m_TargetDisplay; }
    void SetTargetDisplay(uint32_t display) { m_TargetDisplay = display; }
    float GetStereoSeparation() const { return m_StereoSeparation; }
    void SetStereoSeparation(float value) { m_StereoSeparation = value; }
    float GetStereoConvergence() const { return m_StereoConvergence; }
    void SetStereoConvergence(float value) { m_StereoConvergence = value; }
    int GetTransparencySortMode() const final { return m_SortMode; }
    void SetTransparencySortMode(int mode) { m_SortMode = mode; }
    uint32_t GetDepthTextureMode() const final { return m_DepthTextureMode; }
    void SetDepthTextureMode(uint32_t mode) { m_DepthTextureMode = mode; }
    const float* GetLayerCullDistances() const final { return m_LayerCullDistances; }
    void SetLayerCullDistances(const float distances[kLayerCount]);
    bool GetLayerCullSpherical() const final { return m_LayerCullSpherical; }
    void SetLayerCullSpherical(bool spherical) { m_LayerCullSpherical = spherical; }
    Shader* GetReplacementShader() const;
    const std::string& GetReplacementTag() const { return m_ReplacementTag; }
    void SetReplacementShader(Shader* shader, const std::string& tag);
    const Vector3f& GetVelocity() const { return m_Velocity; }
    bool GetClearStencilAfterLightingPass() const final { return m_ClearStencilAfterLightingPass; }
    void SetClearStencilAfterLightingPass(bool clear) { m_ClearStencilAfterLightingPass = clear; }
    int GetCubemapFace() const { return m_CubemapFace; }

    // The rendering path this camera uses now: the player setting for -1; pre-pass only where the device
    // has it, for a perspective camera and with render textures; forward on a device below shader level
    // 20 becomes vertex-lit.
    int CalculateRenderingPath() const;
    // HDR buffers for this render: wanted, a supported HDR format, and no anti-aliasing unless pre-pass.
    bool CalculateUsingHDR() const;
    // Warns about HDR settings that render without HDR buffers; changes nothing.
    void CheckHDRSupport() const;

    // Render target. Null: the device's back buffer.
    RenderTexture* GetTargetTexture() const final;
    void SetTargetTexture(RenderTexture* texture);
    // Draws into count (1 to 4) colour surfaces and a depth surface; buffersTexture is the render texture
    // they belong to, null for the back buffer's or a display's. A camera in the registry moves between
    // its on-screen and off-screen lists.
    void SetTargetBuffers(RenderTexture* texture, int count, Nerra::RenderSurfaceBase* const* color,
        Nerra::RenderSurfaceBase* depth, RenderTexture* buffersTexture);
    int GetTargetColorSurfaceCount() const { return m_TargetColorSurfaceCount; }
    // The back buffer's surfaces are the device's current ones (the shell replaces them when it rebuilds
    // its surface).
    Nerra::RenderSurfaceBase* GetTargetColorSurface(int index) const;
    Nerra::RenderSurfaceBase* GetTargetDepthSurface() const final;
    RenderTexture* GetTargetBuffersTexture() const { return m_TargetBuffersTexture; }
    RenderTexture* GetCurrentTargetTexture() const final { return m_CurrentTargetTexture; }
    void SetCurrentTargetTexture(RenderTexture* texture) final { m_CurrentTargetTexture = texture; }
    // An intermediate texture is drawn into: pre-pass, or image filters without the device's anti-aliasing.
    bool CalculateNeedsIntermediate() const final;
    // The last SetupRender drew straight into the back buffer (no intermediate texture).
    bool GetRendersDirectly() const final { return m_RendersDirectly; }
    // Whether one of its colour surfaces is color or its depth surface is depth.
    bool DrawsIntoSurfaces(const Nerra::RenderSurfaceBase* color, const Nerra::RenderSurfaceBase* depth) const;

    // Rectangles in pixels. The target: the target texture's, a surface's, or the registry's window.
    Rectf GetCameraTargetRect(bool zeroOrigin) const;
    // The normalised viewport mapped into the target rectangle and clipped to it.
    Rectf GetScreenViewportRect(bool zeroOrigin) const final;
    // False for a degenerate viewport or projection.
    bool IsValidToRender() const;

    // Conversions over the pixel rectangle (zero origin, rounded to integers).
    Vector3f WorldToScreenPoint(const Vector3f& point, bool* projected = nullptr) const;
    Vector3f ScreenToWorldPoint(const Vector3f& point) const;
    Vector3f WorldToViewportPoint(const Vector3f& point) const final;
    Vector3f ScreenToViewportPoint(const Vector3f& point) const;
    Vector3f ViewportToWorldPoint(const Vector3f& point) const final;
    Ray ScreenPointToRay(const Vector2f& point) const;
    // Camera-space x and y at the viewport point's depth; z passed through.
    Vector3f ViewportToCameraPoint(const Vector3f& point) const;
    // World distance between the pixel rectangle's left and right edges on the far plane.
    float GetFarPlaneWorldWidth() const;

    // Takes the other camera's transform, layer and settings; its place in the registry is kept.
    void CopyFrom(const Camera& other);

    // The image effects (kept by the render loop), each list in the order of the owners on the game object;
    // removal matches owner and callback.
    void AddImageFilter(const ImageFilter& filter);
    void RemoveImageFilter(const ImageFilter& filter);
    const ImageFilters& GetImageFilters() const;
    RenderLoop& GetRenderLoop() final { return *m_RenderLoop; }

    // Culls with the camera's own settings (lights, and the occlusion data when the camera uses it).
    void Cull(CameraCullingResults& results);
    // The same with the request's replacement shader and tag, also when the camera is disabled.
    void CullWithReplacement(Shader* shader, const std::string& tag, CameraCullingResults& results);
    // "OnPreCull", then the scene culled into the results; a nested cull of the same camera is refused.
    void CustomCull(const CullingRequest& request, CameraCullingResults& results);
    // The camera's part of the culling parameters: position, planes, mask and layer distances.
    void CalculateCullingParameters(SceneCullingParameters& parameters) const;
    // Renders culled results: the depth textures, the target set up, "OnPreRender", the render loop,
    // "OnPostRender", the "OnRenderObject" behaviours; then the camera's queued meshes
    // and temporary textures go. A nested render of the same camera is refused.
    void Render(CameraCullingResults& results, uint32_t flags);
    // A render asked for by a script: culled even when disabled, the device state saved and restored
    // (unless the flags say not to); with a shader, every material draws with its sub-shader by tag.
    void StandaloneRender(uint32_t flags, Shader* shader, const std::string& tag);
    // The render target (flag 2: activated, with the viewport), the matrices and the camera's shader values.
    void SetupRender(uint32_t flags) final;
    // Clears by the clear flags (colour only when asked) within the camera's rectangle.
    void Clear(bool colorOnly) final;
    // The built-in shader values of the camera: position, matrices, clip planes, times, projection,
    // screen and depth-buffer parameters.
    void SetCameraShaderProps() final;
    // Draws the skybox for the skybox clear mode when there is a skybox material.
    void RenderSkyboxIfNeeded() final;
    // The camera registry's render objects of the queues in (afterQueue, lastQueue], drawn for this camera.
    void RenderQueueObjects(int afterQueue, int lastQueue) final;
    // The render settings' skybox material (the player has no per-camera skybox component).
    Nerra::Material* GetSkyboxMaterial() const;
    // "GL.ClearWithSkybox": the camera's matrices, depth and stencil cleared when asked, the skybox drawn.
    static void ClearWithSkybox(bool clearDepth, Camera* camera);
    RenderTexture* GetDepthTexture() const { return m_DepthTexture; }
    RenderTexture* GetDepthNormalsTexture() const { return m_DepthNormalsTexture; }
    bool IsCulling() const { return m_IsCulling; }
    bool IsRendering() const { return m_IsRendering; }
    // Meshes queued for this camera's next render.
    IntermediateRenderers& GetIntermediateRenderers() { return m_IntermediateRenderers; }

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(2);
        Behaviour::Transfer(transfer);
        if constexpr (!TransferFunction::IsRemapPPtrTransfer())
        {
            transfer.Transfer(m_ClearFlags, "m_ClearFlags");
            transfer.Transfer(m_BackGroundColor, "m_BackGroundColor");
            transfer.Transfer(m_NormalizedViewPortRect, "m_NormalizedViewPortRect");
            transfer.Transfer(m_NearClip, "near clip plane");
            transfer.Transfer(m_FarClip, "far clip plane");
            transfer.Transfer(m_FieldOfView, "field of view");
            transfer.Transfer(m_Orthographic, "orthographic");
            transfer.Align();
            transfer.Transfer(m_OrthographicSize, "orthographic size");
            transfer.Transfer(m_Depth, "m_Depth");
            transfer.Transfer(m_CullingMask, "m_CullingMask");
            transfer.Transfer(m_RenderingPath, "m_RenderingPath");
        }
        transfer.Transfer(m_TargetTexture, "m_TargetTexture");
        if constexpr (!TransferFunction::IsRemapPPtrTransfer())
        {
            transfer.Transfer(m_TargetDisplay, "m_TargetDisplay");
            transfer.Transfer(m_HDR, "m_HDR");
            transfer.Transfer(m_OcclusionCulling, "m_OcclusionCulling");
            transfer.Align();
            transfer.Transfer(m_StereoConvergence, "m_StereoConvergence");
            transfer.Transfer(m_StereoSeparation, "m_StereoSeparation");
        }
    }

    NERRA_DECLARE_OBJECT_TRANSFERS

private:
    void MarkProjectionDirty();
    void OnTransformChanged(MessageData& data);
    void UpdateDepthTextures(CameraCullingResults& results);
    void RenderDepthTexture(RenderTexture*& slot, int format, const char* shaderName, const ColorRGBAf& color,
        int name);
    void DoRender(CameraCullingResults& results, uint32_t flags);
    // The pixel rectangle as integers (zero origin).
    RectInt GetIntegerViewport() const;
    bool ProjectToWorld(const Vector3f& screen, const RectInt& viewport, Vector3f& out) const;

    mutable Matrix4x4f m_WorldToCameraMatrix;
    mutable Matrix4x4f m_ProjectionMatrix;
    mutable Matrix4x4f m_WorldToClipMatrix;
    Matrix4x4f m_BaseProjectionMatrix;
    RenderLoop* m_RenderLoop = nullptr;
    CameraCullingResults* m_CullingResults = nullptr;   // while the depth textures are drawn
    IntermediateRenderers m_IntermediateRenderers;
    PPtr<RenderTexture> m_TargetTexture;
    Nerra::RenderSurfaceBase* m_TargetColorSurfaces[kMaxTargetColorSurfaces] = {};
    int m_TargetColorSurfaceCount = 1;
    Nerra::RenderSurfaceBase* m_TargetDepthSurface = nullptr;
    bool m_TargetsBackBuffer = true;   // the surfaces above are unused: the device's back buffer is the target
    RenderTexture* m_TargetBuffersTexture = nullptr;
    RenderTexture* m_DepthTexture = nullptr;
    RenderTexture* m_DepthNormalsTexture = nullptr;
    RenderTexture* m_CurrentTargetTexture = nullptr;
    uint32_t m_TargetDisplay = 0;
    PPtr<Shader> m_ReplacementShader;
    std::string m_ReplacementTag;
    uint32_t m_ClearFlags = kSkybox;
    ColorRGBAf m_BackGroundColor;
    Rectf m_NormalizedViewPortRect;
    BitField m_CullingMask;
    uint32_t m_EventMask = ~0u;
    float m_Depth = 0.0f;
    Vector3f m_Velocity;
    Vector3f m_LastPosition;
    float m_OrthographicSize = 5.0f;
    float m_FieldOfView = 60.0f;
    float m_NearClip = 0.3f;
    float m_FarClip = 1000.0f;
    int m_RenderingPath = -1;
    float m_LayerCullDistances[kLayerCount] = {};
    float m_Aspect = 1.0f;
    int m_SortMode = 0;
    int m_CubemapFace = -1;
    uint32_t m_DepthTextureMode = 0;
    mutable bool m_DirtyWorldToCameraMatrix = true;
    mutable bool m_DirtyProjectionMatrix = true;
    mutable bool m_DirtyWorldToClipMatrix = true;
    bool m_ImplicitWorldToCameraMatrix = true;
    bool m_ImplicitProjectionMatrix = true;
    bool m_ImplicitBaseProjectionMatrix = true;
    bool m_ImplicitAspect = true;
    bool m_Orthographic = false;
    bool m_OcclusionCulling = true;
    bool m_LayerCullSpherical = false;
    bool m_HDR = false;
    bool m_UsingHDR = false;
    bool m_RendersDirectly = false;
    bool m_IsRendering = false;
    bool m_IsCulling = false;
    bool m_ClearStencilAfterLightingPass = false;
    float m_StereoSeparation = 0.022f;
    float m_StereoConvergence = 10.0f;
};

// Draws lens flares for its camera; requires a Camera. While active it registers the camera with the flare
// manager (Lighting/Flare.h).
class FlareLayer : public Behaviour
{
public:
    static constexpr int kClassID = ClassID::FlareLayer;

    explicit FlareLayer(MemoryLabel label) : Behaviour(label) {}
    int GetClassID() const override { return kClassID; }
    void AddToManager() override;
    void RemoveFromManager() override;

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer) { Behaviour::Transfer(transfer); }

    NERRA_DECLARE_OBJECT_TRANSFERS
};
