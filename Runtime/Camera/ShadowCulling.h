#pragma once
// What one camera's culling works out for shadows before anything is drawn: the per-camera record the
// light culling, the render loops and the shadow-map renderer read (the camera's frusta, the shadow
// distance, the stable-fit sphere), and the shadow-range test of receivers.

#include <cstdint>
#include <type_traits>

#include "Runtime/Geometry/AABB.h"
#include "Runtime/Geometry/Plane.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector3.h"

class Camera;
class Shader;
struct CameraCullingResults;
struct SceneCullingParameters;

// The shader and tag a camera renders with instead of the materials' own.
struct ShaderReplaceData
{
    Shader* replacementShader = nullptr;
    int replacementTagID = 0;
    bool hasReplacementTag = false;
};

// Allocated zeroed and 16-byte aligned by camera culling, owned and freed by the culling results.
struct alignas(16) ShadowCullData
{
    static constexpr int kLayerCount = 32;

    Camera* camera;
    Matrix4x4f clipToWorld;
    // The view-projection used for shadow work: the camera's, or its plain projection when the camera's
    // is oblique or off-centre.
    Matrix4x4f worldToClip;
    Matrix4x4f cameraWorldToClip;
    Vector3f cameraPosition;
    // Camera forward; zero when the camera's z axis is degenerate.
    Vector3f viewDir;
    float viewWidth;
    float viewHeight;
    float layerCullDistances[kLayerCount];
    bool layerCullSpherical;
    // -dot(camera z axis, camera position): a far plane's distance before its own distance is added.
    float baseFarDistance;
    // Left, right, bottom, top, near, far; the far plane at the far clip distance.
    Plane cameraFrustumPlanes[6];
    // The same with the far plane at the shadow distance.
    Plane shadowCullPlanes[6];
    Vector3f shadowCullCenter;
    float shadowCullRadius;
    float shadowCullSquareRadius;
    bool useSphereCulling;
    // min(the quality level's shadow distance, far clip).
    float shadowDistance;
    float projectionNear;
    float projectionFar;
    // shadowDistance / projectionFar.
    float farPlaneScale;
    // The results when they cull with occlusion data and have an occlusion workspace; else null.
    CameraCullingResults* visibleResults;
    const SceneCullingParameters* sceneCullParameters;
    Shader* replacementShader;
    int replacementTagID;
    bool hasReplacementTag;
};

static_assert(std::is_trivially_copyable_v<ShadowCullData>, "the record is zeroed and copied as bytes");

// A zeroed record, 16-byte aligned, for the results to own; DestroyShadowCullData frees it.
ShadowCullData* CreateShadowCullData();
void DestroyShadowCullData(ShadowCullData* data);

// Fills every field from the camera, the position the caller culls from, the replacement shader and the
// camera's culling parameters.
void SetupShadowCullData(Camera& camera, const Vector3f& cameraPosition, const ShaderReplaceData& replace,
    const SceneCullingParameters* sceneCullParameters, ShadowCullData& out);
// False under close-fit shadow projection; else the stable-fit sphere around the shadowed part of the view.
bool CalculateShadowSphere(const Camera& camera, Vector3f& outCenter, float& outRadius);
// 0.4 × clamp(1 - fieldOfView / 180, 0, 1).
float CalculateShadowSphereOffset(const Camera& camera);
// Whether a receiver with these world bounds can get shadows in this camera's view.
bool IsReceiverInShadowRange(const ShadowCullData& data, const AABB& bounds);
