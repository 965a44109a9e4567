/*
 * Gathers what shadow culling needs to know about a camera into one record and tests receivers
 * against it. CreateShadowCullData supplies a zeroed record, SetupShadowCullData must fill it
 * before IsReceiverInShadowRange reads it, and DestroyShadowCullData releases it. The shadow range
 * ends either at a plane across the view direction or at a sphere, depending on the quality
 * level's shadow projection. The smaller of the quality's shadow distance and the camera's far
 * distance sets the size of both.
 */
#include "Runtime/Camera/ShadowCulling.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "Runtime/Allocator/Memory.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraUtil.h"
#include "Runtime/Camera/CullingResults.h"
#include "Runtime/Geometry/Frustum.h"
#include "Runtime/Geometry/Intersection.h"
#include "Runtime/Misc/QualitySettings.h"

namespace
{
    const float kAxisEpsilon = 1e-5f;
    const float kPerspectiveTolerance = 0.01f;

    // The current quality level, or the default level before any quality settings are loaded.
    const QualitySetting& CurrentQuality()
    {
        static const QualitySetting defaults;
        const QualitySettings* quality = GetQualitySettings();
        return quality != nullptr && quality->GetQualitySettingsCount() > 0 ? quality->GetCurrent() : defaults;
    }

    // The camera's z axis (backward), normalised unless degenerate.
    Vector3f CameraBackAxis(const Camera& camera)
    {
        Vector3f axis = camera.GetCameraToWorldMatrix().GetAxis(2);
        const float length = Magnitude(axis);
        if (length > kAxisEpsilon)
            axis = axis / length;
        return axis;
    }

    // A degenerate axis gives the zero vector, so the shadow sphere is then centred on the camera
    // itself.
    Vector3f CameraForward(const Camera& camera)
    {
        const Vector3f axis = camera.GetCameraToWorldMatrix().GetAxis(2);
        const float length = Magnitude(axis);
        if (length <= kAxisEpsilon)
            return Vector3f(0.0f, 0.0f, 0.0f);
        return -(axis / length);
    }

    float ShadowDistanceFor(const Camera& camera)
    {
        return std::min(CurrentQuality().shadowDistance, camera.GetFar());
    }
}

ShadowCullData* CreateShadowCullData()
{
    void* memory = AllocateMemory(sizeof(ShadowCullData), kMemTempAlloc, alignof(ShadowCullData));
    ShadowCullData* data = new (memory) ShadowCullData;
    // Clearing must follow the construction, so that fields with constructors of their own end up
    // zero as well.
    std::memset(static_cast<void*>(data), 0, sizeof(ShadowCullData));
    return data;
}

void DestroyShadowCullData(ShadowCullData* data)
{
    // The memory is released without running a destructor, so the record must not own anything.
    if (data != nullptr)
        FreeMemory(data, kMemTempAlloc);
}

// The share of the shadow distance by which the sphere's centre moves forward, from 0 at 180
// degrees up to 0.4 for very narrow views. A field of view of 60 gives 0.4 * (1 - 60 / 180), about
// 0.267.
float CalculateShadowSphereOffset(const Camera& camera)
{
    const float t = std::clamp(1.0f - camera.GetFov() / 180.0f, 0.0f, 1.0f);
    return 0.4f * t;
}

// The sphere reaches exactly the shadow distance along the view: with distance 150 and a 60 degree
// view the centre lies 40 ahead and the radius is 110. When it returns false the outputs are left
// as they were.
bool CalculateShadowSphere(const Camera& camera, Vector3f& outCenter, float& outRadius)
{
    if (CurrentQuality().shadowProjection == 0)
        return false;
    const float distance = std::min(ShadowDistanceFor(camera), camera.GetFar());
    const float offset = CalculateShadowSphereOffset(camera);
    outCenter = camera.GetPosition() + CameraForward(camera) * (offset * distance);
    outRadius = distance * (1.0f - offset);
    return true;
}

void SetupShadowCullData(Camera& camera, const Vector3f& cameraPosition, const ShaderReplaceData& replace,
    const SceneCullingParameters* sceneCullParameters, ShadowCullData& out)
{
    out.camera = &camera;
    out.cameraPosition = cameraPosition;
    out.viewDir = CameraForward(camera);

    out.shadowDistance = ShadowDistanceFor(camera);
    out.projectionNear = camera.GetProjectionNear();
    out.projectionFar = camera.GetProjectionFar();
    out.farPlaneScale = out.projectionFar != 0.0f ? out.shadowDistance / out.projectionFar : 0.0f;

    const Rectf viewport = camera.GetScreenViewportRect(true);
    out.viewWidth = viewport.width;
    out.viewHeight = viewport.height;

    out.cameraWorldToClip = camera.GetWorldToClipMatrix();
    out.worldToClip = out.cameraWorldToClip;
    if (!out.worldToClip.Invert(out.clipToWorld))
        out.clipToWorld.SetIdentity();

    // An off-centre or oblique projection: the far corners do not lie on the rays through the near
    // corners, and shadow work uses the camera's plain projection instead.
    Vector3f corners[8];
    GetFrustumPoints(out.clipToWorld, corners);
    // In a plain perspective a near corner's offset from the camera, scaled by far / near, lands
    // on the far corner.
    const float ratio = out.projectionNear != 0.0f ? out.projectionFar / out.projectionNear : 0.0f;
    bool skewed = false;
    for (int i = 0; i < 4 && !skewed; ++i)
    {
        const Vector3f expected = cameraPosition + (corners[i] - cameraPosition) * ratio;
        const float edge = SqrMagnitude(corners[i + 4] - corners[i]);
        // Both sides are squared lengths, so 0.01 allows a tenth of the edge: with an edge of 100
        // a far corner may be 10 units off.
        skewed = SqrMagnitude(expected - corners[i + 4]) > kPerspectiveTolerance * edge;
    }
    if (skewed)
    {
        Matrix4x4f projection;
        camera.CalculateProjection(camera.GetNear(), camera.GetFar(), projection);
        // Only worldToClip and its inverse change; cameraWorldToClip keeps the camera's actual
        // projection.
        out.worldToClip = projection * camera.GetWorldToCameraMatrix();
        if (!out.worldToClip.Invert(out.clipToWorld))
            out.clipToWorld.SetIdentity();
    }

    ExtractProjectionPlanes(out.worldToClip, out.shadowCullPlanes);
    const Vector3f back = CameraBackAxis(camera);
    const float along = Dot(back, camera.GetPosition());
    out.baseFarDistance = -along;
    // The near and far planes are rebuilt from the camera's axis, with the inside positive. For a
    // near distance of 0.3 and a shadow distance of 100, a point 30 ahead gives 29.7 on plane 4
    // and 70 on plane 5.
    out.shadowCullPlanes[4].normal = -back;
    out.shadowCullPlanes[4].distance = along - camera.GetNear();
    out.shadowCullPlanes[5].normal = back;
    out.shadowCullPlanes[5].distance = out.baseFarDistance + out.shadowDistance;
    for (int i = 0; i < 6; ++i)
        out.cameraFrustumPlanes[i] = out.shadowCullPlanes[i];
    // The two plane sets differ only here: this one ends at the camera's far distance, the other
    // at the shadow distance.
    out.cameraFrustumPlanes[5].distance = out.baseFarDistance + camera.GetFar();

    Vector3f center(0.0f, 0.0f, 0.0f);
    float radius = 0.0f;
    out.useSphereCulling = CalculateShadowSphere(camera, center, radius);
    out.shadowCullCenter = out.useSphereCulling ? center : Vector3f(0.0f, 0.0f, 0.0f);
    out.shadowCullRadius = out.useSphereCulling ? radius : 0.0f;
    out.shadowCullSquareRadius = out.shadowCullRadius * out.shadowCullRadius;

    const float* distances = camera.GetLayerCullDistances();
    for (int i = 0; i < ShadowCullData::kLayerCount; ++i)
        out.layerCullDistances[i] = distances[i];
    out.layerCullSpherical = camera.GetLayerCullSpherical();
    out.replacementShader = replace.replacementShader;
    out.replacementTagID = replace.replacementTagID;
    out.hasReplacementTag = replace.hasReplacementTag;
    // Only the pointer is kept, so the parameters must outlive the record's use, as must the
    // camera.
    out.sceneCullParameters = sceneCullParameters;
    out.visibleResults = nullptr;
}

bool IsReceiverInShadowRange(const ShadowCullData& data, const AABB& bounds)
{
    // Without a sphere only the plane at the shadow distance is tested; a receiver beside or
    // behind the camera still counts as in range.
    if (!data.useSphereCulling)
        return IntersectAABBPlaneBounds(bounds, &data.shadowCullPlanes[5], 1);
    // A box whose centre is inside the sphere certainly touches it, so the full box test is left
    // for the others.
    if (SqrMagnitude(bounds.m_Center - data.shadowCullCenter) < data.shadowCullSquareRadius)
        return true;
    Sphere sphere;
    sphere.center = data.shadowCullCenter;
    sphere.radius = data.shadowCullRadius;
    return IntersectAABBSphere(bounds, sphere);
}
