#pragma once
// What one camera's culling works out for shadows before anything is drawn: the per-camera record the
// light culling, the render loops and the shadow-map renderer read (the camera's frusta, the shadow
// distance, the stable-fit sphere), and the shadow-range test of receivers. Then, per shadowed light, the
// volume its casters must lie in, the casters found in the culling scene with their shadow-caster passes,
// and the cascades each caster reaches.

#include <cstdint>
#include <type_traits>

#include "Runtime/Allocator/dynamic_array.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Geometry/Plane.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector3.h"

class RenderLoopCamera;
class Light;
class Shader;
struct CameraCullingResults;
struct IndexList;
struct SceneCullingParameters;
struct SceneNode;
namespace Nerra
{
    class Material;
}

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

    RenderLoopCamera* camera;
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
void SetupShadowCullData(RenderLoopCamera& camera, const Vector3f& cameraPosition, const ShaderReplaceData& replace,
    const SceneCullingParameters* sceneCullParameters, ShadowCullData& out);
// False under close-fit shadow projection; else the stable-fit sphere around the shadowed part of the view.
bool CalculateShadowSphere(const RenderLoopCamera& camera, Vector3f& outCenter, float& outRadius);
// 0.4 × clamp(1 - fieldOfView / 180, 0, 1).
float CalculateShadowSphereOffset(const RenderLoopCamera& camera);
// Whether a receiver with these world bounds can get shadows in this camera's view.
bool IsReceiverInShadowRange(const ShadowCullData& data, const AABB& bounds);

// Up to ten inward planes (a point is inside when dot(normal, p) + distance >= 0).
struct ShadowCasterCullVolume
{
    static constexpr int kMaxPlanes = 10;
    Plane planes[kMaxPlanes];
    int planeCount = 0;
};

// A renderer that casts into one light's map: its parts are [partsStart, partsEnd) of the part list.
struct ShadowCaster
{
    const SceneNode* node;
    const AABB* worldAABB;
    int partsStart;
    int partsEnd;
    uint32_t splitMask;   // bit i: reaches cascade i
};

// One material slot drawn with its sub-shader's shadow-caster pass.
struct ShadowCasterPart
{
    int subMeshIndex;
    int subShaderIndex;
    Shader* shader;
    Nerra::Material* material;
};

struct ShadowCasterCullContext
{
    const ShadowCullData* data;
    bool excludeLightmapped;
    uint32_t layerMask;   // the light's culling mask AND the camera's
};

// One cascade of a directional light's map.
struct ShadowCascadeInfo
{
    bool enabled;
    Matrix4x4f lightMatrix;    // light-to-world of the cascade's light camera
    Matrix4x4f viewMatrix;     // its inverse with the z axis negated
    Matrix4x4f projMatrix;
    Matrix4x4f worldToClip;    // projection x view
    Matrix4x4f shadowMatrix;   // bias x worldToClip
    Vector3f sphereCenter;
    float sphereRadius;        // -1e9 without a sphere
    float minViewDistance;     // split near along the camera
    float maxViewDistance;     // split far
    float nearPlane;
    float farPlane;
};

enum { kShadowCullLightDirectional = 1, kShadowCullLightLocal = 0 };

// The caster volume for the frustum planes. For a directional light lightVector is its direction, else its
// position; edge ends in front of clip z 0 move towards the camera by nearScale, the others by farScale.
void CalculateShadowCasterCullPlanes(const Plane planes[6], const Matrix4x4f& clipToWorld, const Vector3f& cameraPosition,
    float nearScale, float farScale, int lightKind, const Vector3f& lightVector, const bool skipPlanes[6],
    ShadowCasterCullVolume& out);
// The volume of one light over the camera's shadowed view.
void CalculateLightShadowCullPlanes(const ShadowCullData& data, int lightType, const Matrix4x4f& lightToWorld,
    ShadowCasterCullVolume& out);
// Casts shadows, layer in the mask, within the layer's cull distance.
bool IsShadowCasterVisible(const ShadowCasterCullContext& context, const SceneNode& node, const AABB& bounds);
// Fills each of the five lists (empty, with room for every node of its renderer list) with the light's casters.
void CullShadowCasters(const Light& light, const ShadowCullData& data, bool excludeLightmapped, IndexList* lists);
// The casters of the lists that have a shadow-caster pass, with their parts. Directional casters that meet the
// camera frustum grow the caster bounds. Renderers gone since culling are skipped.
void CollectShadowCasters(const Light& light, const ShadowCullData& data, const IndexList* lists,
    MinMaxAABB& casterBounds, dynamic_array<ShadowCaster>& casters, dynamic_array<ShadowCasterPart>& parts);
// Each caster's split mask for the cascades of a directional light.
void CullCastersPerSplit(dynamic_array<ShadowCaster>& casters, const ShadowCascadeInfo* cascades, int cascadeCount,
    const Matrix4x4f& lightRotation, const Vector3f& lightDirection, const ShadowCullData& data);
