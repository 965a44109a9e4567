/*
 * Builds the list of lights a camera has to consider, then picks from that list the lights that
 * reach one object. CullLights filters the light registry, sorts spot and point lights into
 * on-screen and off-screen candidates by bounding sphere, and writes the entries in a fixed order:
 * the main directional light, the other directionals, on-screen spots, on-screen points,
 * off-screen spots, off-screen points. The group counts stored beside the entries are what marks
 * where each group ends. CullObjectLights walks the list by those counts and returns indices into
 * it, so the list must be filled first and keep its order while the indices are in use.
 */
#include "Runtime/Camera/Lighting/LightCulling.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/Lighting/CameraUtil.h"
#include "Runtime/Camera/Lighting/CullingResults.h"
#include "Runtime/Camera/Lighting/Light.h"
#include "Runtime/Camera/Lighting/LightRegistry.h"
#include "Runtime/Camera/Lighting/OcclusionCulling.h"
#include "Runtime/Camera/Lighting/RenderLoopCamera.h"
#include "Runtime/Camera/Lighting/ShadowCulling.h"
#include "Runtime/Geometry/Clipping.h"
#include "Runtime/Geometry/Frustum.h"
#include "Runtime/Geometry/Intersection.h"
#include "Runtime/Renderers/BaseRenderer.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/Log.h"

namespace
{
    const float kMinIntensity = 0.01f;
    const float kMinScreenRectSize = 1e-5f;
    const float kNearPlaneHair = 1e-4f;
    const float kCrossingScale = 1.27f;
    // The two tolerances pull the near limit out and the far limit in, so a light that just
    // touches a plane counts as crossing it. A near plane at 0.3 is tested as 0.3003, a far plane
    // at 1000 as 999.
    const float kNearTolerance = 1.001f;
    const float kFarTolerance = 0.999f;

    // Resolves the mode the culling code works with: area lights count as baked only, and another
    // light's chosen mode counts only once it has actually been lightmapped. An Auto light that
    // was not baked therefore yields 0, realtime.
    int LightmappingValue(const Light& light)
    {
        if (light.GetType() == kLightTypeArea)
            return kLightmappingBakedOnly;
        return light.GetActuallyLightmapped() ? light.GetLightmappingMode() : 0;
    }

    // The light's pose: its transform's local-to-world matrix without scale.
    Matrix4x4f LightPose(const Light& light)
    {
        // Without a transform the pose falls back to the cached position alone, with no rotation,
        // so a spot pyramid built from it faces along the world axes.
        Matrix4x4f pose;
        const Nerra::GameObject* gameObject = light.GetGameObjectPtr();
        if (Transform* transform = gameObject != nullptr ? gameObject->GetTransformPtr() : nullptr)
            transform->GetLocalToWorldMatrixNoScale(pose);
        else
            pose.SetTranslate(light.GetWorldPosition());
        return pose;
    }

    // Ranks directional lights for the choice of main light by intensity times luminance, with a
    // factor of 16 for shadows. A white shadowed light of intensity 0.5 scores 8 and beats an
    // unshadowed white one of 7.9. A score of 0 keeps a light from becoming the main one.
    float DirectionalImportance(const Light& light)
    {
        if (light.GetRenderMode() == kLightRenderNotImportant || LightmappingValue(light) == kLightmappingBakedOnly)
            return 0.0f;
        const ColorRGBAf& c = light.GetColor();
        float importance = light.GetIntensity() * (0.3f * c.r + 0.59f * c.g + 0.11f * c.b);
        if (light.GetShadowType() != 0)
            importance *= 16.0f;
        return importance;
    }

    // Fills the fields that don't depend on the view. Bounds, screen rectangle, plane crossings,
    // fade and the shadow flag are left to the caller.
    void FillCommon(Light& light, VisibleLight& out)
    {
        out.light = &light;
        out.shadowSlot = nullptr;
        out.lightmapping = LightmappingValue(light);
        out.cullingMask = light.GetCullingMask();
        out.hasCookie = light.GetCookie() != nullptr;
        out.renderMode = light.GetRenderMode();
        out.type = light.GetType();
    }

    // Needs at least one point, since the first seeds both corners. The result is held as centre
    // and half size.
    AABB BoxOfPoints(const Vector3f* points, int count)
    {
        Vector3f lo = points[0];
        Vector3f hi = points[0];
        for (int i = 1; i < count; ++i)
        {
            lo = Vector3f(std::min(lo.x, points[i].x), std::min(lo.y, points[i].y), std::min(lo.z, points[i].z));
            hi = Vector3f(std::max(hi.x, points[i].x), std::max(hi.y, points[i].y), std::max(hi.z, points[i].z));
        }
        return AABB((lo + hi) * 0.5f, (hi - lo) * 0.5f);
    }

    // Tells whether a lightmapped object already has this light in its lightmap. It reads the
    // resolved mode, so an Auto light that was never baked still lights the object in real time.
    // With dual lightmaps the light is kept.
    bool CulledByLightmapping(const VisibleLight& light, bool treatAsLightmapped, bool dualLightmaps)
    {
        return treatAsLightmapped && light.lightmapping == kLightmappingAuto && !dualLightmaps;
    }

    // Runs the cheap mode, layer and world box tests first, then tests the object's local box
    // against the light's frustum. The matrix goes from object space straight to light clip space,
    // so the extracted planes are in object space and the local box needs no transforming.
    bool SpotLightCulled(const VisibleLight& visible, const TransformInfo& info, uint32_t layerMask,
        bool treatAsLightmapped, bool dualLightmaps)
    {
        if (CulledByLightmapping(visible, treatAsLightmapped, dualLightmaps) || (visible.cullingMask & layerMask) == 0 ||
            !IntersectAABBAABB(info.worldAABB, visible.bounds))
            return true;
        const Light& light = *visible.light;
        const float range = light.GetRange();
        Matrix4x4f projection;
        // The near plane scales with the range but never drops below 1e-4, because a perspective
        // projection breaks down at a near distance of zero. A range of 100 gives 1e-3.
        projection.SetPerspectiveCotan(light.GetSpotCotangent(), std::max(1e-4f, range * 1e-5f), range);
        Matrix4x4f flip;
        // Negates z between the light's space and the projection, which take opposite z directions
        // as forward. Without it the frustum would open behind the light.
        flip.SetScale(Vector3f(1.0f, 1.0f, -1.0f));
        const Matrix4x4f toLightClip = projection * flip * light.GetWorldToLightMatrix() * info.worldMatrix;
        Plane planes[6];
        ExtractProjectionPlanes(toLightClip, planes);
        return !IntersectAABBFrustumFull(info.localAABB, planes);
    }

    bool PointLightCulled(const VisibleLight& visible, const TransformInfo& info, int rendererType, uint32_t layerMask,
        bool treatAsLightmapped, bool dualLightmaps)
    {
        if (CulledByLightmapping(visible, treatAsLightmapped, dualLightmaps) || (visible.cullingMask & layerMask) == 0 ||
            !IntersectAABBAABB(info.worldAABB, visible.bounds))
            return true;
        // A sprite's box is flat; the box test is all it gets.
        if (rendererType == kRendererSprite)
            return false;
        const Light& light = *visible.light;
        const Matrix4x4f& m = info.worldMatrix;
        const Vector3f offset = light.GetWorldPosition() - m.GetPosition();
        const float inverseScaleSquared = info.invScale * info.invScale;
        Sphere sphere;
        // Moves the light into object space without inverting the matrix. Each axis carries the
        // scale once, so the dot product is too large by the scale squared. With scale 2 and an
        // offset of 6 along an axis, the dot product is 12, and 12 × 0.25 gives 3 local units; a
        // range of 4 becomes 2. This relies on the scale being uniform.
        sphere.center = Vector3f(Dot(m.GetAxis(0), offset), Dot(m.GetAxis(1), offset), Dot(m.GetAxis(2), offset)) *
                        inverseScaleSquared;
        sphere.radius = light.GetRange() * info.invScale;
        return !IntersectAABBSphere(info.localAABB, sphere);
    }

    // Tests the entries in [begin, end) and appends the list indices of those that reach the
    // object. The whole range must be of one kind, because the spot flag selects the test for all
    // of it.
    void AppendRange(const VisibleLightList& lights, int begin, int end, bool spot, const TransformInfo& info,
        int rendererType, uint32_t layerMask, bool treatAsLightmapped, bool dualLightmaps, dynamic_array<int>& out)
    {
        for (int i = begin; i < end; ++i)
        {
            const VisibleLight& visible = lights[size_t(i)];
            const bool culled = spot ? SpotLightCulled(visible, info, layerMask, treatAsLightmapped, dualLightmaps)
                                     : PointLightCulled(visible, info, rendererType, layerMask, treatAsLightmapped,
                                           dualLightmaps);
            if (!culled)
                out.push_back(i);
        }
    }
}

// The counts partition the array, so they have to be reset together with it.
void VisibleLightList::Clear()
{
    lights.clear();
    hasMainLight = false;
    directionalCount = 0;
    onScreenSpotCount = 0;
    onScreenPointCount = 0;
    offScreenSpotCount = 0;
    offScreenPointCount = 0;
}

// Builds a plane through the camera facing along the view direction, so that the distance of a
// point to it is its view depth; this needs a unit view direction. For a camera at z = 5 looking
// along +z, a point at z = 12 has depth 7. Without a camera the projection's near and far
// distances are used and no layer is masked out.
void CalculateLightCullViewPlane(const ShadowCullData& shadowCullData, LightCullViewPlane& out)
{
    out.plane.normal = shadowCullData.viewDir;
    out.plane.distance = -Dot(shadowCullData.viewDir, shadowCullData.cameraPosition);
    const RenderLoopCamera* camera = shadowCullData.camera;
    out.farDistance = camera != nullptr ? camera->GetFar() : shadowCullData.projectionFar;
    const float nearClip = camera != nullptr ? camera->GetNear() : shadowCullData.projectionNear;
    // If shadows end before the near plane, nothing visible can receive them, and this turns them
    // off for all local lights at once.
    out.shadowsPossible = shadowCullData.shadowDistance > nearClip;
    out.cullingMask = camera != nullptr ? camera->GetCullingMask() : ~0u;
}

// Projects the light's hull, a pyramid for a spot and a cube for a point light, clipped to the
// near plane. Returns false with outRect untouched for other types, and false when the clipped
// bounds have no extent on either axis. A rectangle that is flat on one axis still returns true,
// and the caller must filter it.
bool CalculateLightScreenRect(const ShadowCullData& shadowCullData, const Light& light, const Matrix4x4f& pose,
    Rectf& outRect)
{
    Vector3f vertices[24];
    uint8_t counts[6];
    int polygonCount = 0;
    if (light.GetType() == kLightTypeSpot)
    {
        Vector3f p[5];
        CalculateSpotLightPyramid(light.GetRange(), light.GetSpotCotangent(), pose, p);
        // The base quad comes first, then four triangles that share the apex p[0]: 4 + 4 × 3 = 16
        // vertices. The counts below must follow the same order.
        const Vector3f pyramid[16] = { p[1], p[2], p[3], p[4], p[0], p[1], p[2], p[0], p[2], p[3], p[0], p[3], p[4],
            p[0], p[4], p[1] };
        std::copy(pyramid, pyramid + 16, vertices);
        counts[0] = 4;
        for (int i = 1; i < 5; ++i)
            counts[i] = 3;
        polygonCount = 5;
    }
    else if (light.GetType() == kLightTypePoint)
    {
        const Vector3f c = pose.GetPosition();
        const float r = light.GetRange();
        const Vector3f lo = c - Vector3f(r, r, r);
        const Vector3f hi = c + Vector3f(r, r, r);
        const Vector3f corner[8] = { { lo.x, lo.y, lo.z }, { hi.x, lo.y, lo.z }, { hi.x, hi.y, lo.z },
            { lo.x, hi.y, lo.z }, { lo.x, lo.y, hi.z }, { hi.x, lo.y, hi.z }, { hi.x, hi.y, hi.z },
            { lo.x, hi.y, hi.z } };
        // Six quads of four corners fill all 24 slots of the vertex array, which is sized for this
        // case.
        const int faces[6][4] = { { 0, 1, 2, 3 }, { 7, 6, 5, 4 }, { 0, 4, 5, 1 }, { 3, 2, 6, 7 }, { 0, 3, 7, 4 },
            { 1, 5, 6, 2 } };
        for (int f = 0; f < 6; ++f)
        {
            for (int k = 0; k < 4; ++k)
                vertices[f * 4 + k] = corner[faces[f][k]];
            counts[f] = 4;
        }
        polygonCount = 6;
    }
    else
        return false;

    // A hair beyond the near plane.
    const Vector3f n = shadowCullData.viewDir;
    const Vector3f onNear = shadowCullData.cameraPosition + n * shadowCullData.projectionNear;
    const float u = Dot(n, onNear);
    Plane plane;
    plane.normal = n;
    // The absolute value makes the shift go forward along the view whatever the sign of u. With u
    // = 10 the plane sits at 10.001, with u = -10 at -9.999.
    plane.distance = -u - kNearPlaneHair * std::fabs(u);

    MinMaxAABB bounds;
    CalculateClippedScreenBounds(vertices, counts, polygonCount, plane, shadowCullData.cameraWorldToClip, bounds);
    // Maps clip coordinates from -1..1 to 0..1. Bounds from -0.5 to 0.5 in x give a left edge of
    // 0.25 and a width of 0.5.
    outRect = Rectf((bounds.min.x + 1.0f) * 0.5f, (bounds.min.y + 1.0f) * 0.5f, (bounds.max.x - bounds.min.x) * 0.5f,
        (bounds.max.y - bounds.min.y) * 0.5f);
    return bounds.max.x > bounds.min.x || bounds.max.y > bounds.min.y;
}

// A directional light has no position or reach, so it gets infinite bounds, the full screen and no
// plane crossings. The shadow flag is set without consulting the light's own shadow type.
void FillVisibleDirectionalLight(Light& light, VisibleLight& out)
{
    FillCommon(light, out);
    out.castsShadows = true;
    out.onScreen = true;
    out.crossesNearPlane = false;
    out.crossesFarPlane = false;
    const float infinity = std::numeric_limits<float>::infinity();
    out.bounds = AABB(Vector3f(0.0f, 0.0f, 0.0f), Vector3f(infinity, infinity, infinity));
    out.screenRect = Rectf(0.0f, 0.0f, 1.0f, 1.0f);
    out.offScreen = false;
    out.fade = 1.0f;
}

// Works out a spot or point light's bounds, plane crossings and shadow flag from its view depth.
// The screen rectangle and onScreen passed in are a starting point: the checks below can still
// withdraw them. The bounds must be set before the shadow tests, which read them.
void FillVisibleLocalLight(const LightCullViewPlane& view, const ShadowCullData& shadowCullData, Light& light,
    const Sphere& sphere, const Rectf& screenRect, bool onScreen, VisibleLight& out, float fade)
{
    FillCommon(light, out);
    out.screenRect = screenRect;
    out.onScreen = onScreen;
    out.offScreen = !onScreen;
    out.fade = fade;

    const RenderLoopCamera* camera = shadowCullData.camera;
    const float nearClip = (camera != nullptr ? camera->GetNear() : shadowCullData.projectionNear) * kNearTolerance;
    const float farClip = view.farDistance * kFarTolerance;
    const float r = sphere.radius;
    const float dist = view.plane.GetDistanceToPoint(sphere.center);
    float minDepth;
    if (light.GetType() == kLightTypeSpot)
    {
        Vector3f points[5];
        CalculateSpotLightPyramid(light.GetRange(), light.GetSpotCotangent(), LightPose(light), points);
        float lo = view.plane.GetDistanceToPoint(points[0]);
        float hi = lo;
        for (int i = 1; i < 5; ++i)
        {
            const float depth = view.plane.GetDistanceToPoint(points[i]);
            lo = std::min(lo, depth);
            hi = std::max(hi, depth);
        }
        out.crossesNearPlane = lo <= nearClip;
        out.crossesFarPlane = hi >= farClip;
        // Both values are lower limits on the depth of the lit volume, so the larger is the
        // tighter one.
        minDepth = std::max(lo, dist - r);
        if (minDepth > view.farDistance)
        {
            out.onScreen = false;
            out.screenRect = Rectf();
        }
        out.bounds = BoxOfPoints(points, 5);
    }
    else
    {
        out.bounds = AABB(sphere.center, Vector3f(r, r, r));
        // The radius is widened by 27% so that a light close to a plane already counts as crossing
        // it. With radius 10, centre depth 12.5 and near plane 0.3, 12.5 - 12.7 = -0.2, which
        // counts as crossing although the sphere itself starts at 2.5.
        out.crossesNearPlane = dist - kCrossingScale * r <= nearClip;
        out.crossesFarPlane = dist + kCrossingScale * r >= farClip;
        minDepth = dist - r;
    }

    out.castsShadows = false;
    // Shadows are considered only if the nearest part of the light lies within the shadow
    // distance.
    if (minDepth < shadowCullData.shadowDistance)
    {
        out.castsShadows = view.shadowsPossible;
        if (out.castsShadows && shadowCullData.useSphereCulling)
        {
            // Compares squared distances to avoid a square root. With a light radius of 10 and a
            // cull radius of 50, shadows are dropped once the centres are more than 60 apart.
            const float reach = r + shadowCullData.shadowCullRadius;
            if (SqrMagnitude(sphere.center - shadowCullData.shadowCullCenter) > reach * reach)
                out.castsShadows = false;
            else if (!IsReceiverInShadowRange(shadowCullData, out.bounds))
                out.castsShadows = false;
        }
    }
    // An auto-lightmapped light without shadows adds nothing on screen.
    if (out.lightmapping == kLightmappingAuto && !out.castsShadows)
    {
        // offScreen is not touched here, so an on-screen light withdrawn at this point has both
        // flags false. It also keeps its entry and stays counted in the on-screen group.
        out.onScreen = false;
        out.screenRect = Rectf();
    }
}

// Appends the local lights group by group. The candidate lists hold indices that are valid for
// spheres, lights and fades alike. The on-screen passes may add to offScreenCandidates, so both
// must finish before the off-screen passes start.
void AddVisibleLocalLights(const LightCullViewPlane& view, const ShadowCullData& shadowCullData,
    const Sphere* spheres, Light* const* lights, const dynamic_array<int>& onScreenCandidates, float* fades,
    dynamic_array<int>& offScreenCandidates, VisibleLightList& out)
{
    const int types[2] = { kLightTypeSpot, kLightTypePoint };
    for (int type : types)
    {
        int& count = type == kLightTypeSpot ? out.onScreenSpotCount : out.onScreenPointCount;
        for (int index : onScreenCandidates)
        {
            Light& light = *lights[index];
            if (light.GetType() != type)
                continue;
            Rectf rect;
            // A light that passed the sphere test but leaves no clipped outline, for example one
            // wholly behind the near plane, moves to the off-screen group at full strength, as it
            // may still light visible objects.
            if (!CalculateLightScreenRect(shadowCullData, light, LightPose(light), rect))
            {
                fades[index] = 1.0f;
                offScreenCandidates.push_back(index);
                continue;
            }
            // A sliver on either axis is dropped altogether, not moved off screen. On a view 1920
            // pixels wide the limit is about 0.02 pixel.
            if (rect.width <= kMinScreenRectSize || rect.height <= kMinScreenRectSize)
                continue;
            FillVisibleLocalLight(view, shadowCullData, light, spheres[index], rect, true, out.lights.emplace_back(), 1.0f);
            ++count;
        }
    }
    for (int type : types)
    {
        int& count = type == kLightTypeSpot ? out.offScreenSpotCount : out.offScreenPointCount;
        for (int index : offScreenCandidates)
        {
            Light& light = *lights[index];
            if (light.GetType() != type)
                continue;
            FillVisibleLocalLight(view, shadowCullData, light, spheres[index], Rectf(), false, out.lights.emplace_back(),
                fades[index]);
            ++count;
        }
    }
}

// Leaves an empty, reset list when there is no registry or no light in it.
void CullLights(const SceneCullingParameters& parameters, const ShadowCullData& shadowCullData, VisibleLightList& out)
{
    out.Clear();
    LightRegistry* registry = GetLightRegistryPtr();
    if (registry == nullptr || registry->IsEmpty())
        return;

    LightCullViewPlane view;
    CalculateLightCullViewPlane(shadowCullData, view);

    // Parallel arrays over the registry, reserved once.
    const size_t capacity = size_t(registry->GetCount());
    // local, spheres and fades share one index and must be pushed together; onScreen and offScreen
    // store that index.
    dynamic_array<Light*> directional(kMemTempAlloc);
    dynamic_array<Light*> local(kMemTempAlloc);
    dynamic_array<Sphere> spheres(kMemTempAlloc);
    dynamic_array<float> fades(kMemTempAlloc);
    dynamic_array<int> onScreen(kMemTempAlloc);
    dynamic_array<int> offScreen(kMemTempAlloc);
    directional.reserve(capacity);
    local.reserve(capacity);
    spheres.reserve(capacity);
    fades.reserve(capacity);
    onScreen.reserve(capacity);
    offScreen.reserve(capacity);

    for (const ListElement* link = registry->Begin(); link != registry->End(); link = link->GetNext())
    {
        Light& light = LightRegistry::FromLink(link);
        const int type = light.GetType();
        if (type == kLightTypeArea)
            continue;
        // A baked-only light is skipped only if it really was baked; otherwise it stays as a
        // realtime light.
        if (light.GetActuallyLightmapped() && light.GetLightmappingMode() == kLightmappingBakedOnly)
            continue;
        if ((light.GetCullingMask() & view.cullingMask) == 0)
            continue;
        if (light.GetIntensity() < kMinIntensity || !light.IsValidToRender())
            continue;
        if (type == kLightTypeDirectional)
            directional.push_back(&light);
        else if (type == kLightTypeSpot || type == kLightTypePoint)
        {
            Sphere sphere;
            sphere.center = light.GetWorldPosition();
            sphere.radius = light.GetRange();
            // The sphere is centred on the spot's apex, and the slanted edge of the cone is longer
            // than the range. With an inverse cosine of 1.15, a range of 10 needs a radius of
            // 11.5.
            if (type == kLightTypeSpot)
                sphere.radius *= light.GetSpotInvCosine();
            local.push_back(&light);
            spheres.push_back(sphere);
            fades.push_back(1.0f);
        }
        else
            ErrorStringObject("Unsupported light type", light.GetInstanceID());
    }

    for (size_t i = 0; i < local.size(); ++i)
    {
        const Sphere& sphere = spheres[i];
        const float behind = DistanceBehindPlanes(sphere.center, parameters.planes, parameters.planeCount);
        if (behind < sphere.radius)
            onScreen.push_back(int(i));
        else if (behind < 2.0f * sphere.radius)
        {
            // Fades an off-screen light from 1 at one radius behind the planes to 0 at two. With
            // radius 10 and a distance of 15 the fade is 0.5. A radius of zero can't pass both
            // comparisons, so the division never sees it.
            fades[i] = 1.0f - (behind - sphere.radius) / sphere.radius;
            offScreen.push_back(int(i));
        }
    }

    // With occlusion data only the on-screen candidates the occlusion query keeps stay on screen.
    if (parameters.useOcclusionForLights)
        CullLightsWithOcclusion(parameters, spheres.data(), int(spheres.size()), onScreen);

    // An upper bound, since each candidate yields at most one entry, whether it is kept, dropped
    // or moved off screen.
    out.lights.reserve(directional.size() + onScreen.size() + offScreen.size());

    int main = -1;
    float best = 0.0f;
    for (size_t i = 0; i < directional.size(); ++i)
    {
        const float importance = DirectionalImportance(*directional[i]);
        // The strict comparison lets the first of equal lights win and keeps lights of importance
        // 0 out, so main can stay -1 even when directional lights exist.
        if (importance > best)
        {
            best = importance;
            main = int(i);
        }
    }
    out.hasMainLight = main >= 0;
    if (main >= 0)
        FillVisibleDirectionalLight(*directional[size_t(main)], out.lights.emplace_back());
    for (size_t i = 0; i < directional.size(); ++i)
    {
        // The main light already has the first entry and must not be added twice.
        if (int(i) != main)
            FillVisibleDirectionalLight(*directional[i], out.lights.emplace_back());
    }
    // Has to be read before the local lights are appended, because it also marks where they begin.
    out.directionalCount = int(out.lights.size());

    AddVisibleLocalLights(view, shadowCullData, spheres.data(), local.data(), onScreen, fades.data(), offScreen, out);
}

// Appends to out without clearing it, in list order, so a main light that passes comes first.
// Directional lights are tested by layer and lightmapping alone, as they have no bounds to miss.
void CullObjectLights(const VisibleLightList& lights, const TransformInfo& transformInfo, int rendererType,
    uint32_t layerMask, bool treatAsLightmapped, bool dualLightmaps, dynamic_array<int>& out)
{
    for (int i = 0; i < lights.directionalCount; ++i)
    {
        const VisibleLight& light = lights[size_t(i)];
        if ((light.cullingMask & layerMask) != 0 && !CulledByLightmapping(light, treatAsLightmapped, dualLightmaps))
            out.push_back(i);
    }
    int begin = lights.directionalCount;
    // Must match the order in which AddVisibleLocalLights fills the groups. Spots sit at even
    // positions, which is what g % 2 relies on to pick the test. With 2 directionals and groups of
    // 3, 1, 0 and 2, the ranges are 2-4, 5, none and 6-7.
    const int groups[4] = { lights.onScreenSpotCount, lights.onScreenPointCount, lights.offScreenSpotCount,
        lights.offScreenPointCount };
    for (int g = 0; g < 4; ++g)
    {
        AppendRange(lights, begin, begin + groups[g], g % 2 == 0, transformInfo, rendererType, layerMask,
            treatAsLightmapped, dualLightmaps, out);
        begin += groups[g];
    }
}
