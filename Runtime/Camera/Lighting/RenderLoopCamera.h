#pragma once
// What the render loops, the light and shadow culling, the skybox, the flares and the image filters see of
// the camera they draw for: its settings and matrices, its render targets, and the few steps they ask of it
// (set up the target, clear, draw the skybox, run the render objects of a queue range). The camera
// implements it; none of them sees the camera's own class. The loops read the values once per render
// (PrepareRenderLoop caches what each object needs), so none of these calls sits on a per-renderer path.

#include <cstdint>

#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Vector3.h"

class RenderTexture;
struct RenderLoop;
namespace Nerra
{
    struct RenderSurfaceBase;
}

enum RenderPath
{
    kRenderPathVertexLit = 0,
    kRenderPathForward = 1,
    kRenderPathPrePass = 2,
};

class RenderLoopCamera
{
public:
    // Clear flags.
    enum ClearMode
    {
        kSkybox = 1,
        kSolidColor = 2,
        kDepthOnly = 3,
        kDontClear = 4,
    };
    // Bits of the depth texture mode.
    enum
    {
        kDepthTexDepthBit = 1,
        kDepthTexDepthNormalsBit = 2,
    };
    // Bits of the render flags.
    enum
    {
        kRenderFlagStandalone = 0x01,
        kRenderFlagSetRenderTarget = 0x02,
        kRenderFlagPrepareImageFilters = 0x04,
        kRenderFlagDontRestoreRenderState = 0x08,
        kRenderFlagSetRenderTargetFinal = 0x10,
        kRenderFlagExplicitShaderReplace = 0x20,
    };

    // Matrices and clip planes.
    virtual const Matrix4x4f& GetWorldToCameraMatrix() const = 0;
    virtual const Matrix4x4f& GetProjectionMatrix() const = 0;
    virtual const Matrix4x4f& GetWorldToClipMatrix() const = 0;
    virtual Matrix4x4f GetCameraToWorldMatrix() const = 0;
    virtual void CalculateProjection(float zNear, float zFar, Matrix4x4f& out) const = 0;
    // The projection moved to another near plane (the far plane kept).
    virtual void CalculateProjectionForNear(float zNear, Matrix4x4f& out) const = 0;
    virtual float GetProjectionNear() const = 0;
    virtual float GetProjectionFar() const = 0;
    virtual Vector3f GetPosition() const = 0;
    virtual Vector3f ViewportToWorldPoint(const Vector3f& point) const = 0;
    virtual Vector3f WorldToViewportPoint(const Vector3f& point) const = 0;

    // Settings.
    virtual float GetFov() const = 0;
    virtual float GetNear() const = 0;
    virtual float GetFar() const = 0;
    virtual bool GetOrthographic() const = 0;
    virtual uint32_t GetClearFlags() const = 0;
    virtual uint32_t GetCullingMask() const = 0;
    virtual bool GetUsingHDR() const = 0;
    virtual int GetTransparencySortMode() const = 0;
    virtual uint32_t GetDepthTextureMode() const = 0;
    virtual const float* GetLayerCullDistances() const = 0;
    virtual bool GetLayerCullSpherical() const = 0;
    virtual bool GetClearStencilAfterLightingPass() const = 0;
    virtual Rectf GetScreenViewportRect(bool zeroOrigin) const = 0;

    // Targets: the camera's own, and the one it draws into during this render.
    virtual RenderTexture* GetTargetTexture() const = 0;
    virtual Nerra::RenderSurfaceBase* GetTargetDepthSurface() const = 0;
    virtual RenderTexture* GetCurrentTargetTexture() const = 0;
    virtual void SetCurrentTargetTexture(RenderTexture* texture) = 0;
    virtual bool CalculateNeedsIntermediate() const = 0;
    virtual bool GetRendersDirectly() const = 0;
    virtual RenderLoop& GetRenderLoop() = 0;

    // Steps of a render.
    virtual void SetupRender(uint32_t flags) = 0;
    virtual void Clear(bool colorOnly) = 0;
    virtual void SetCameraShaderProps() = 0;
    virtual void RenderSkyboxIfNeeded() = 0;
    // The render objects registered for the queues in (afterQueue, lastQueue], in queue order.
    virtual void RenderQueueObjects(int afterQueue, int lastQueue) = 0;

protected:
    RenderLoopCamera() = default;
    RenderLoopCamera(const RenderLoopCamera&) = default;
    RenderLoopCamera& operator=(const RenderLoopCamera&) = default;
    ~RenderLoopCamera() = default;
};

// What the loops and lights ask of the cameras; the camera registry installs it when it is made.
struct RenderLoopCameraCalls
{
    RenderLoopCamera* (*current)() = nullptr;
    int (*currentInstanceID)() = nullptr;
    RectInt (*currentPixelRect)() = nullptr;
    Rectf (*windowRect)() = nullptr;
};

// The table is copied.
void SetRenderLoopCameraCalls(const RenderLoopCameraCalls& calls);

// The camera rendering now (null when none), its instance id (0 when none), the pixel rectangle it draws into
// and the window's rectangle (empty ones without a camera registry).
RenderLoopCamera* GetCurrentRenderLoopCamera();
int GetCurrentRenderCameraInstanceID();
RectInt GetCurrentRenderPixelRect();
Rectf GetCurrentRenderWindowRect();
