#pragma once
// Light culling: the lights of the registry that can reach what one camera sees, each described in a
// VisibleLight (kind, bounds, normalised screen rectangle, clip-plane crossings, shadows this frame, fade
// of a light just outside the view), and the visible lights that reach one renderer.

#include <cstdint>

#include "Runtime/Allocator/dynamic_array.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Geometry/Plane.h"
#include "Runtime/Geometry/Sphere.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Rect.h"

class Light;
struct SceneCullingParameters;
struct ShadowCullData;
struct TransformInfo;

struct VisibleLight
{
    Light* light = nullptr;
    // The light's entry in the results' shadowed lights; null unless culling gave it one.
    int* shadowSlot = nullptr;
    bool castsShadows = false;
    bool onScreen = false;
    // 2 for an area light, the light's lightmapping mode when it is actually lightmapped, else 0.
    int lightmapping = 0;
    uint32_t cullingMask = 0;
    bool crossesNearPlane = false;
    bool crossesFarPlane = false;
    AABB bounds;
    // Normalised viewport coordinates; all zero off screen.
    Rectf screenRect;
    bool hasCookie = false;
    int renderMode = 0;
    int type = 0;
    bool offScreen = false;
    float fade = 1.0f;
};

// Directional lights (the main one first), on-screen spots, on-screen points, off-screen spots,
// off-screen points.
struct VisibleLightList
{
    dynamic_array<VisibleLight> lights{kMemTempAlloc};
    bool hasMainLight = false;
    int directionalCount = 0;
    int onScreenSpotCount = 0;
    int onScreenPointCount = 0;
    int offScreenSpotCount = 0;
    int offScreenPointCount = 0;

    size_t size() const { return lights.size(); }
    VisibleLight& operator[](size_t i) { return lights[i]; }
    const VisibleLight& operator[](size_t i) const { return lights[i]; }
    // Null without a main light.
    const VisibleLight* GetMainLight() const { return hasMainLight ? &lights[0] : nullptr; }
    int GetOnScreenCount() const { return directionalCount + onScreenSpotCount + onScreenPointCount; }
    void Clear();
};

// What light culling keeps of the camera: its view plane, far distance, whether shadows can be cast at
// all and its culling mask.
struct LightCullViewPlane
{
    Plane plane;
    float farDistance = 0.0f;
    bool shadowsPossible = false;
    uint32_t cullingMask = 0;
};
void CalculateLightCullViewPlane(const ShadowCullData& shadowCullData, LightCullViewPlane& out);

// One walk of the light registry into the list (cleared first).
void CullLights(const SceneCullingParameters& parameters, const ShadowCullData& shadowCullData,
    VisibleLightList& out);
// The normalised screen rectangle of a spot or point light's volume; false when none is found.
bool CalculateLightScreenRect(const ShadowCullData& shadowCullData, const Light& light, const Matrix4x4f& pose,
    Rectf& outRect);
// The local lights into the four local groups of the list. lights[i], spheres[i] and fades[i] describe
// local light i; the on-screen candidates whose rectangle cannot be found join the off-screen
// candidates (appended, fade 1).
void AddVisibleLocalLights(const LightCullViewPlane& view, const ShadowCullData& shadowCullData,
    const Sphere* spheres, Light* const* lights, const dynamic_array<int>& onScreenCandidates, float* fades,
    dynamic_array<int>& offScreenCandidates, VisibleLightList& out);
void FillVisibleLocalLight(const LightCullViewPlane& view, const ShadowCullData& shadowCullData, Light& light,
    const Sphere& sphere, const Rectf& screenRect, bool onScreen, VisibleLight& out, float fade);
void FillVisibleDirectionalLight(Light& light, VisibleLight& out);
// Appends the indices of the visible lights that reach the renderer, ascending. layerMask is the
// renderer's layer bit.
void CullObjectLights(const VisibleLightList& lights, const TransformInfo& transformInfo, int rendererType,
    uint32_t layerMask, bool treatAsLightmapped, bool dualLightmaps, dynamic_array<int>& out);
