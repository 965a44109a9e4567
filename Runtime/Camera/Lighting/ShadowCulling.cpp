/*
 * Finds the renderers that can throw a shadow into the shadowed part of the view, and the shadow
 * splits each of them may touch. SetupShadowCullData comes first, since the later steps read the
 * camera data it gathers. CullShadowCasters builds a convex volume from that data and a light and
 * leaves index lists of the nodes that pass; CollectShadowCasters turns those lists into casters
 * with their material parts; CullCastersPerSplit then clears split bits a caster cannot reach. The
 * tests work on bounds, so they may keep a caster that throws no visible shadow.
 */
#include "Runtime/Camera/Lighting/ShadowCulling.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

#include "Runtime/BaseClasses/GameObject.h"

#include "Runtime/Allocator/Memory.h"
#include "Runtime/Camera/Lighting/RenderLoopCamera.h"
#include "Runtime/Camera/Lighting/CameraUtil.h"
#include "Runtime/Camera/Lighting/CullingResults.h"
#include "Runtime/Camera/Lighting/Light.h"
#include "Runtime/Camera/Lighting/OcclusionCulling.h"
#include "Runtime/Geometry/Frustum.h"
#include "Runtime/Geometry/Intersection.h"
#include "Runtime/Geometry/Sphere.h"
#include "Runtime/Misc/QualitySettings.h"
#include "Runtime/Renderers/BaseRenderer.h"
#include "Runtime/Renderers/SceneNode.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Prismal/RuntimeShader.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Transform/Transform.h"

namespace
{
    const float kAxisEpsilon = 1e-5f;
    const float kPerspectiveTolerance = 0.01f;

    // The current quality level, or the default level before any quality settings are loaded.
    const QualitySetting& CurrentQuality()
    {
        // Static, so the returned reference stays valid after the call.
        static const QualitySetting defaults;
        const QualitySettings* quality = GetQualitySettings();
        return quality != nullptr && quality->GetQualitySettingsCount() > 0 ? quality->GetCurrent() : defaults;
    }

    // The camera's z axis (backward), normalised unless degenerate.
    Vector3f CameraBackAxis(const RenderLoopCamera& camera)
    {
        Vector3f axis = camera.GetCameraToWorldMatrix().GetAxis(2);
        const float length = Magnitude(axis);
        if (length > kAxisEpsilon)
            axis = axis / length;
        return axis;
    }

    // Gives a zero vector for a degenerate camera matrix, while CameraBackAxis returns the short
    // axis as it is. With a zero vector the shadow sphere is centred on the camera.
    Vector3f CameraForward(const RenderLoopCamera& camera)
    {
        const Vector3f axis = camera.GetCameraToWorldMatrix().GetAxis(2);
        const float length = Magnitude(axis);
        if (length <= kAxisEpsilon)
            return Vector3f(0.0f, 0.0f, 0.0f);
        return -(axis / length);
    }

    float ShadowDistanceFor(const RenderLoopCamera& camera)
    {
        // Shadows never reach past the far plane: a quality distance of 150 with a far plane of
        // 100 gives 100.
        return std::min(CurrentQuality().shadowDistance, camera.GetFar());
    }
}

ShadowCullData* CreateShadowCullData()
{
    void* memory = AllocateMemory(sizeof(ShadowCullData), kMemTempAlloc, alignof(ShadowCullData));
    ShadowCullData* data = new (memory) ShadowCullData;
    // Zeroed after construction, so the fields start at zero whatever their initializers say.
    std::memset(static_cast<void*>(data), 0, sizeof(ShadowCullData));
    return data;
}

void DestroyShadowCullData(ShadowCullData* data)
{
    // The memory is released without running a destructor, so no member may own anything that
    // needs one.
    if (data != nullptr)
        FreeMemory(data, kMemTempAlloc);
}

float CalculateShadowSphereOffset(const RenderLoopCamera& camera)
{
    // A narrow view pushes the sphere further forward: a field of view of 60 gives 0.4 * (1 - 60 /
    // 180), about 0.267, and one of 180 gives 0, a sphere around the camera.
    const float t = std::clamp(1.0f - camera.GetFov() / 180.0f, 0.0f, 1.0f);
    return 0.4f * t;
}

bool CalculateShadowSphere(const RenderLoopCamera& camera, Vector3f& outCenter, float& outRadius)
{
    if (CurrentQuality().shadowProjection == 0)
        return false;
    const float distance = std::min(ShadowDistanceFor(camera), camera.GetFar());
    const float offset = CalculateShadowSphereOffset(camera);
    outCenter = camera.GetPosition() + CameraForward(camera) * (offset * distance);
    // Offset and radius add up to the shadow distance, so the sphere's front always touches it.
    // With distance 100 and offset 0.267 the centre lies 26.7 ahead and the radius is 73.3.
    outRadius = distance * (1.0f - offset);
    return true;
}

// Keeps pointers to the camera and the scene parameters without copying them, so both must outlive
// the data. CullShadowCasters and CollectShadowCasters dereference the scene parameters, which
// must not be null by then.
void SetupShadowCullData(RenderLoopCamera& camera, const Vector3f& cameraPosition, const ShaderReplaceData& replace,
    const SceneCullingParameters* sceneCullParameters, ShadowCullData& out)
{
    out.camera = &camera;
    out.cameraPosition = cameraPosition;
    out.viewDir = CameraForward(camera);

    out.shadowDistance = ShadowDistanceFor(camera);
    out.projectionNear = camera.GetProjectionNear();
    out.projectionFar = camera.GetProjectionFar();
    // Scales a far corner back to the shadow distance: with shadows to 50 and a far plane of 1000
    // it is 0.05. A far plane of 0 gives 0 instead of a division by zero.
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
    const float ratio = out.projectionNear != 0.0f ? out.projectionFar / out.projectionNear : 0.0f;
    bool skewed = false;
    for (int i = 0; i < 4 && !skewed; ++i)
    {
        const Vector3f expected = cameraPosition + (corners[i] - cameraPosition) * ratio;
        const float edge = SqrMagnitude(corners[i + 4] - corners[i]);
        // Both sides are squared lengths, so the tolerance of 0.01 allows a deviation of a tenth
        // of the edge: about 30 units on an edge 300 long.
        skewed = SqrMagnitude(expected - corners[i + 4]) > kPerspectiveTolerance * edge;
    }
    if (skewed)
    {
        Matrix4x4f projection;
        camera.CalculateProjection(camera.GetNear(), camera.GetFar(), projection);
        out.worldToClip = projection * camera.GetWorldToCameraMatrix();
        if (!out.worldToClip.Invert(out.clipToWorld))
            out.clipToWorld.SetIdentity();
    }

    // Only the four side planes are kept from the matrix. Near and far are rebuilt from the
    // camera's axis and position, so they are true view distances even when the projection is
    // oblique.
    ExtractProjectionPlanes(out.worldToClip, out.shadowCullPlanes);
    const Vector3f back = CameraBackAxis(camera);
    const float along = Dot(back, camera.GetPosition());
    out.baseFarDistance = -along;
    out.shadowCullPlanes[4].normal = -back;
    // For a point p this plane yields its view depth minus the near distance, so it is positive in
    // front of the near plane.
    out.shadowCullPlanes[4].distance = along - camera.GetNear();
    out.shadowCullPlanes[5].normal = back;
    // Yields shadowDistance minus the view depth. baseFarDistance holds the part that depends only
    // on the camera, so another limit is made by adding a distance to it, as the next far plane
    // and IsShadowCasterVisible do.
    out.shadowCullPlanes[5].distance = out.baseFarDistance + out.shadowDistance;
    for (int i = 0; i < 6; ++i)
        out.cameraFrustumPlanes[i] = out.shadowCullPlanes[i];
    out.cameraFrustumPlanes[5].distance = out.baseFarDistance + camera.GetFar();

    Vector3f center(0.0f, 0.0f, 0.0f);
    float radius = 0.0f;
    out.useSphereCulling = CalculateShadowSphere(camera, center, radius);
    out.shadowCullCenter = out.useSphereCulling ? center : Vector3f(0.0f, 0.0f, 0.0f);
    out.shadowCullRadius = out.useSphereCulling ? radius : 0.0f;
    out.shadowCullSquareRadius = out.shadowCullRadius * out.shadowCullRadius;

    const float* distances = camera.GetLayerCullDistances();
    // Reads kLayerCount entries, so the camera's array must be at least that long.
    for (int i = 0; i < ShadowCullData::kLayerCount; ++i)
        out.layerCullDistances[i] = distances[i];
    out.layerCullSpherical = camera.GetLayerCullSpherical();
    out.replacementShader = replace.replacementShader;
    out.replacementTagID = replace.replacementTagID;
    out.hasReplacementTag = replace.hasReplacementTag;
    out.sceneCullParameters = sceneCullParameters;
    // CullShadowCasters asks the occlusion data only when this is set, so null means culling by
    // planes.
    out.visibleResults = nullptr;
}

bool IsReceiverInShadowRange(const ShadowCullData& data, const AABB& bounds)
{
    // Without the sphere the far plane at the shadow distance is the only limit; the side planes
    // are not tested here.
    if (!data.useSphereCulling)
        return IntersectAABBPlaneBounds(bounds, &data.shadowCullPlanes[5], 1);
    // A centre inside the sphere settles it cheaply; the exact test is left for boxes that merely
    // reach in.
    if (SqrMagnitude(bounds.m_Center - data.shadowCullCenter) < data.shadowCullSquareRadius)
        return true;
    Sphere sphere;
    sphere.center = data.shadowCullCenter;
    sphere.radius = data.shadowCullRadius;
    return IntersectAABBSphere(bounds, sphere);
}

namespace
{
    const float kLightOnPlaneTolerance = 0.01f;
    const float kMinEdgeNormal = 0.001f;
    const float kClipWEpsilon = 1e-7f;
    const float kSpotNear = 0.0001f;

    // Inward plane normals of the clip cube by plane index: left, right, bottom, top, near, far.
    const Vector3f kClipNormals[6] = { Vector3f(-1, 0, 0), Vector3f(1, 0, 0), Vector3f(0, -1, 0), Vector3f(0, 1, 0),
        Vector3f(0, 0, -1), Vector3f(0, 0, 1) };
    // Side planes in the order their edges go round.
    const int kSideOrder[4] = { 0, 2, 1, 3 };

    void AddPlane(ShadowCasterCullVolume& volume, const Plane& plane)
    {
        // Planes beyond the limit are dropped. The volume is the intersection of its planes, so a
        // missing one keeps more casters and loses none.
        if (volume.planeCount < ShadowCasterCullVolume::kMaxPlanes)
            volume.planes[volume.planeCount++] = plane;
    }

    Vector3f ClipToWorld(const Matrix4x4f& clipToWorld, const Vector3f& clip)
    {
        const float* m = clipToWorld.GetPtr();
        const float x = m[0] * clip.x + m[4] * clip.y + m[8] * clip.z + m[12];
        const float y = m[1] * clip.x + m[5] * clip.y + m[9] * clip.z + m[13];
        const float z = m[2] * clip.x + m[6] * clip.y + m[10] * clip.z + m[14];
        const float w = m[3] * clip.x + m[7] * clip.y + m[11] * clip.z + m[15];
        // A point with w near 0 lies at infinity and cannot be divided; it becomes the origin.
        if (std::fabs(w) <= kClipWEpsilon)
            return Vector3f(0.0f, 0.0f, 0.0f);
        return Vector3f(x / w, y / w, z / w);
    }

    struct EdgeContext
    {
        const Plane* planes;
        const Matrix4x4f* clipToWorld;
        Vector3f cameraPosition;
        float nearScale;
        float farScale;
        int lightKind;
        Vector3f lightVector;
    };

    // Adds the plane through the frustum edge shared by planes a and b and through the light, or
    // along the light's direction. Plane c only tells which way the edge runs: its two ends are
    // the corners on either side of c.
    void AddEdgePlane(const EdgeContext& edge, int a, int b, int c, ShadowCasterCullVolume& out)
    {
        // The sums are clip space corners. For a = 0, b = 2 and c = 5 they are (-1, -1, -1) and
        // (-1, -1, 1), the left bottom edge from near to far.
        const Vector3f clip0 = kClipNormals[a] + kClipNormals[b] - kClipNormals[c];
        const Vector3f clip1 = kClipNormals[a] + kClipNormals[b] + kClipNormals[c];
        Vector3f end0 = ClipToWorld(*edge.clipToWorld, clip0);
        Vector3f end1 = ClipToWorld(*edge.clipToWorld, clip1);
        // Corners slide along their ray from the camera, so one clip matrix serves for any depth
        // range. A far corner at depth 1000 with a scale of 0.05 lands at depth 50.
        end0 = edge.cameraPosition + (end0 - edge.cameraPosition) * (clip0.z < 0.0f ? edge.nearScale : edge.farScale);
        end1 = edge.cameraPosition + (end1 - edge.cameraPosition) * (clip1.z < 0.0f ? edge.nearScale : edge.farScale);
        Vector3f normal;
        if (edge.lightKind == kShadowCullLightDirectional)
        {
            normal = Cross(Normalize(end1 - end0), edge.lightVector);
            const float length = Magnitude(normal);
            // The edge runs almost along the light, so it casts no outline and its cross product
            // has no usable direction.
            if (length < kMinEdgeNormal)
                return;
            normal = normal / length;
        }
        else
            normal = Normalize(Cross(end1 - end0, edge.lightVector - end0));
        // The cross product's sign depends on the order of the corners. The inward normals of both
        // neighbours decide which side is inside.
        if (Dot(normal, edge.planes[a].normal + edge.planes[b].normal) < 0.0f)
            normal = -normal;
        Plane plane;
        plane.normal = normal;
        plane.distance = -Dot(normal, end0);
        AddPlane(out, plane);
    }

    const QualitySetting& Quality() { return CurrentQuality(); }
}

// Stretches the view volume towards the light. Planes the light leaves through are kept, because a
// caster behind them cannot shadow anything inside; planes it enters through are dropped, so
// casters outside the view still count. Where a kept plane meets a dropped one, a plane through
// their shared edge closes the volume. The input normals must point inward, and a directional
// lightVector points the way the light travels.
void CalculateShadowCasterCullPlanes(const Plane planes[6], const Matrix4x4f& clipToWorld, const Vector3f& cameraPosition,
    float nearScale, float farScale, int lightKind, const Vector3f& lightVector, const bool skipPlanes[6],
    ShadowCasterCullVolume& out)
{
    out.planeCount = 0;
    Plane adjusted[6];
    bool facing[6];
    bool usable[6];
    for (int i = 0; i < 6; ++i)
    {
        adjusted[i] = planes[i];
        bool joins;
        if (lightKind == kShadowCullLightDirectional)
        {
            // A light travelling against the inward normal leaves the volume through this plane.
            facing[i] = Dot(planes[i].normal, lightVector) < 0.0f;
            usable[i] = true;
            joins = facing[i];
        }
        else
        {
            // Signed distance of the light from the plane, positive on the inner side.
            const float v = Dot(planes[i].normal, lightVector) + planes[i].distance;
            facing[i] = v > -kLightOnPlaneTolerance;
            // With the light within 0.01 of the plane, a plane through one of its edges and the
            // light would nearly repeat the plane itself, so such edges are passed over. At v =
            // -0.005 the plane still counts as facing, and its distance grows by 0.005 until it
            // touches the light.
            usable[i] = v >= kLightOnPlaneTolerance || v <= -kLightOnPlaneTolerance;
            joins = facing[i];
            // A light just behind the plane: the plane moves back onto it.
            if (facing[i] && v < 0.0f)
                adjusted[i].distance -= v;
        }
        if (joins && !skipPlanes[i])
            AddPlane(out, adjusted[i]);
    }

    const EdgeContext edge{ adjusted, &clipToWorld, cameraPosition, nearScale, farScale, lightKind, lightVector };
    for (int k = 0; k < 4; ++k)
    {
        // Goes round left, bottom, right, top, so a and b are always neighbours sharing an edge
        // that runs from near to far.
        const int a = kSideOrder[k];
        const int b = kSideOrder[(k + 1) % 4];
        if (skipPlanes[a])
            continue;
        if (facing[a] != facing[b] && usable[a] && usable[b])
            AddEdgePlane(edge, a, b, 5, out);
    }
    for (int p = 4; p <= 5; ++p)
    {
        if (skipPlanes[p])
            continue;
        // The four edges of the near or far rectangle. The next side n gives the direction of the
        // edge between p and s.
        for (int k = 0; k < 4; ++k)
        {
            const int s = kSideOrder[k];
            const int n = kSideOrder[(k + 1) % 4];
            if (facing[p] != facing[s] && usable[p] && usable[s])
                AddEdgePlane(edge, p, s, n, out);
        }
    }
}

void CalculateLightShadowCullPlanes(const ShadowCullData& data, int lightType, const Matrix4x4f& lightToWorld,
    ShadowCasterCullVolume& out)
{
    const bool directional = lightType == kLightTypeDirectional;
    // Spot and point lights both count as local and pass their position; a directional light
    // passes its z axis.
    const Vector3f lightVector = directional ? Normalize(lightToWorld.GetAxis(2)) : lightToWorld.GetPosition();
    const bool skip[6] = {};
    CalculateShadowCasterCullPlanes(data.shadowCullPlanes, data.clipToWorld, data.cameraPosition, 1.0f,
        data.farPlaneScale, directional ? kShadowCullLightDirectional : kShadowCullLightLocal, lightVector, skip, out);
}

bool IsShadowCasterVisible(const ShadowCasterCullContext& context, const SceneNode& node, const AABB& bounds)
{
    const BaseRenderer* renderer = node.renderer;
    if (renderer == nullptr || !renderer->GetCastShadows())
        return false;
    if (context.excludeLightmapped && renderer->HasLightmapIndex())
        return false;
    const int layer = node.layer;
    // The range is checked before the shift and the array read, which both need a valid layer.
    if (layer < 0 || layer >= ShadowCullData::kLayerCount || (context.layerMask & (1u << layer)) == 0)
        return false;
    const ShadowCullData& data = *context.data;
    const float distance = data.layerCullDistances[layer];
    // A distance of 0 means the layer has no limit of its own.
    if (distance == 0.0f)
        return true;
    if (data.layerCullSpherical)
        return SqrMagnitude(bounds.m_Center - data.cameraPosition) <= distance * distance;
    Plane far = data.shadowCullPlanes[5];
    // Moves the far plane to the layer's distance: with 30, a box passes as long as some part of
    // it is no deeper than 30 along the view.
    far.distance = distance + data.baseFarDistance;
    return IntersectAABBPlaneBounds(bounds, &far, 1);
}

namespace
{
    // Keeps the entries of the list that pass, in order.
    template<class Keep>
    void FilterInPlace(IndexList& list, Keep keep)
    {
        int kept = 0;
        for (int i = 0; i < list.count; ++i)
        {
            if (keep(list.indices[i]))
                list.indices[kept++] = list.indices[i];
        }
        list.count = kept;
    }

    // Builds the world to clip matrix of the spot's cone, applied right to left. The light shines
    // along its positive z axis while the projection looks along negative z, hence the flip.
    void SpotFrustumPlanes(const Light& light, Plane outPlanes[6], Matrix4x4f& outFrustum)
    {
        Matrix4x4f projection;
        projection.SetPerspectiveCotan(light.GetSpotCotangent(), kSpotNear, light.GetRange());
        Matrix4x4f flip;
        flip.SetScale(Vector3f(1.0f, 1.0f, -1.0f));
        outFrustum = projection * flip * light.GetWorldToLightMatrix();
        ExtractProjectionPlanes(outFrustum, outPlanes);
    }
}

void CullShadowCasters(const Light& light, const ShadowCullData& data, bool excludeLightmapped, IndexList* lists)
{
    // A light without a transform is treated as standing at the origin, unrotated.
    const Transform* transform = light.GetGameObjectPtr() != nullptr ? light.GetGameObject().GetTransformPtr() : nullptr;
    Matrix4x4f lightToWorld;
    lightToWorld.SetIdentity();
    if (transform != nullptr)
        transform->GetLocalToWorldMatrixNoScale(lightToWorld);
    ShadowCasterCullVolume volume;
    CalculateLightShadowCullPlanes(data, light.GetType(), lightToWorld, volume);

    // A copy, because the planes and the layer mode are replaced for this light while other lights
    // share the original.
    SceneCullingParameters parameters = *data.sceneCullParameters;
    for (int i = 0; i < volume.planeCount; ++i)
        parameters.planes[i] = volume.planes[i];
    parameters.planeCount = volume.planeCount;
    // The caster test below applies the layer distances against the camera's own far plane.
    parameters.layerCull = kLayerCullNone;
    // Directional lights ask the occlusion data for their casters when the camera culled with it; a
    // refused question culls by the volume's planes as every other light does.
    const bool occlusion = light.GetType() == kLightTypeDirectional && parameters.useOcclusionCulling &&
                           data.visibleResults != nullptr;
    if (!occlusion || !CullShadowCastersWithOcclusion(parameters, -Normalize(lightToWorld.GetAxis(2)), lists))
        CullNodesByPlanes(parameters, lists);

    const uint32_t cameraMask = data.sceneCullParameters->cullingMask;
    // A layer must be in both the light's mask and the camera's to cast.
    const ShadowCasterCullContext context{ &data, excludeLightmapped, light.GetCullingMask() & cameraMask };
    const int type = light.GetType();
    Plane spotPlanes[6];
    Matrix4x4f spotFrustum;
    // Filled for spot lights only; the filter below reads the planes in its spot branch alone.
    if (type == kLightTypeSpot)
        SpotFrustumPlanes(light, spotPlanes, spotFrustum);
    Sphere pointSphere;
    pointSphere.center = light.GetWorldPosition();
    pointSphere.radius = light.GetRange();

    for (int l = 0; l < kCullingListCount; ++l)
    {
        const CullingList& source = parameters.renderers[l];
        FilterInPlace(lists[l], [&](int index) {
            const SceneNode& node = source.nodes[index];
            const AABB& bounds = source.bounds[index];
            if (!IsShadowCasterVisible(context, node, bounds))
                return false;
            if (type == kLightTypeSpot)
            {
                if (!IntersectAABBFrustumFull(bounds, spotPlanes))
                    return false;
                // The finer test: the renderer's own bounds in the spot frustum seen from its object space.
                BaseRenderer& renderer = *node.renderer;
                renderer.GetWorldAABB();
                const TransformInfo& info = renderer.GetTransformInfo();
                Plane local[6];
                // With the object's matrix multiplied in, the planes come out in object space and
                // fit localAABB directly. That box is tighter once the object is turned: one of 10
                // by 1 turned by 45 degrees has a world box of about 7.8 by 7.8.
                ExtractProjectionPlanes(spotFrustum * info.worldMatrix, local);
                return IntersectAABBFrustumFull(info.localAABB, local);
            }
            if (type == kLightTypePoint)
                return IntersectAABBSphere(bounds, pointSphere);
            return true;
        });
    }
}

// Appends to the arrays and leaves what they hold. Casters keep pointers into the scene's node and
// bounds arrays, which must not move while the casters are in use. casterBounds grows only for a
// directional light, and only by casters inside the camera's frustum; the others are still
// collected.
void CollectShadowCasters(const Light& light, const ShadowCullData& data, const IndexList* lists,
    MinMaxAABB& casterBounds, dynamic_array<ShadowCaster>& casters, dynamic_array<ShadowCasterPart>& parts)
{
    const bool directional = light.GetType() == kLightTypeDirectional;
    Shader* replacement = data.replacementShader;
    for (int l = 0; l < kCullingListCount; ++l)
    {
        const CullingList& source = data.sceneCullParameters->renderers[l];
        for (int i = 0; i < lists[l].count; ++i)
        {
            const int index = lists[l].indices[i];
            const SceneNode& node = source.nodes[index];
            const AABB& bounds = source.bounds[index];
            // A renderer destroyed from its became-visible message leaves its node empty.
            BaseRenderer* renderer = node.renderer;
            if (renderer == nullptr || node.removalPending)
                continue;
            const bool inView = directional && IntersectAABBFrustumFull(bounds, data.cameraFrustumPlanes);
            // The parts of one caster lie next to each other, so a start and an end index describe
            // them.
            const int firstPart = int(parts.size());
            const int materialCount = renderer->GetMaterialCount();
            for (int m = 0; m < materialCount; ++m)
            {
                Nerra::Material* material = renderer->GetMaterial(m);
                if (material == nullptr)
                    continue;
                Shader* materialShader = material->GetShader();
                Shader* shader = materialShader;
                int subShader = -1;
                if (replacement != nullptr)
                {
                    shader = replacement;
                    if (data.hasReplacementTag)
                    {
                        const Prismal::RuntimeShader* runtime =
                            materialShader != nullptr ? materialShader->GetRuntimeShader() : nullptr;
                        const int value = runtime != nullptr ? runtime->GetTag(data.replacementTagID, true) : -1;
                        // With a replacement tag, a material takes part only if its own shader has
                        // the tag and the replacement has a subshader with the same value.
                        if (value < 0)
                            continue;
                        subShader = replacement->FindSubShaderWithTag(data.replacementTagID, value);
                        if (subShader < 0)
                            continue;
                    }
                    else
                        subShader = 0;
                }
                else if (shader != nullptr)
                    subShader = shader->GetActiveSubShaderIndex();
                const Prismal::RuntimeShader* runtime = shader != nullptr ? shader->GetRuntimeShader() : nullptr;
                // Also catches a missing shader, for which subShader is still -1 when nothing
                // replaces it.
                if (runtime == nullptr || subShader < 0 || subShader >= runtime->GetSubShaderCount())
                    continue;
                const Prismal::SubShader& chosen = runtime->GetSubShader(subShader);
                if (chosen.m_ShadowCasterPass < 0 || !chosen.m_CastsShadows)
                    continue;
                ShadowCasterPart part;
                part.subMeshIndex = renderer->GetSubsetIndex(m);
                part.subShaderIndex = subShader;
                part.shader = shader;
                part.material = material;
                parts.push_back(part);
            }
            // No material can cast, so the renderer is left out altogether.
            if (int(parts.size()) == firstPart)
                continue;
            ShadowCaster caster;
            caster.node = &node;
            caster.worldAABB = &bounds;
            caster.partsStart = firstPart;
            caster.partsEnd = int(parts.size());
            // Only the first split. This stands for a single split without stable fit, where
            // CullCastersPerSplit returns early.
            caster.splitMask = 1;
            casters.push_back(caster);
            if (inView)
            {
                const MinMaxAABB box(bounds.m_Center - bounds.m_Extent, bounds.m_Center + bounds.m_Extent);
                MinMaxAABB::Combine(casterBounds, casterBounds, box);
            }
        }
    }
}

// Bits are only ever cleared, and only for enabled splits; a disabled split keeps its bit. The
// first pass compares each caster with the splits' spheres, the second with a cull volume per
// split.
void CullCastersPerSplit(dynamic_array<ShadowCaster>& casters, const ShadowCascadeInfo* cascades, int cascadeCount,
    const Matrix4x4f& lightRotation, const Vector3f& lightDirection, const ShadowCullData& data)
{
    const bool stableFit = Quality().shadowProjection != 0;
    if (!stableFit && cascadeCount == 1)
        return;
    // One bit per split: four splits give binary 1111, or 15.
    const uint32_t all = (1u << cascadeCount) - 1u;
    for (ShadowCaster& caster : casters)
        caster.splitMask = all;

    if (stableFit)
    {
        const Vector3f axisX = lightRotation.GetAxis(0);
        const Vector3f axisY = lightRotation.GetAxis(1);
        for (ShadowCaster& caster : casters)
        {
            const Vector3f centre = caster.worldAABB->m_Center;
            const float radius = Magnitude(caster.worldAABB->m_Extent);
            const float cx = Dot(centre, axisX);
            const float cy = Dot(centre, axisY);
            for (int s = 0; s < cascadeCount; ++s)
            {
                if (!cascades[s].enabled)
                    continue;
                // Distance is measured across the light's direction only, because a caster can
                // shadow a split from any distance along it. With radii 2 and 10, a caster 13 away
                // loses the split and one 11 away keeps it.
                const float dx = Dot(cascades[s].sphereCenter, axisX) - cx;
                const float dy = Dot(cascades[s].sphereCenter, axisY) - cy;
                const float reach = radius + cascades[s].sphereRadius;
                if (std::sqrt(dx * dx + dy * dy) > reach)
                    caster.splitMask &= ~(1u << s);
            }
        }
    }

    // With one split there are no inner borders to cull against.
    if (cascadeCount < 2)
        return;
    for (int s = 0; s < cascadeCount; ++s)
    {
        if (!cascades[s].enabled)
            continue;
        // The side planes and the edges between them are left out, since CullShadowCasters has
        // already used them for the whole range. The first split also omits the near plane and its
        // edges, the last split the far ones.
        const bool skip[6] = { true, true, true, true, s == 0, s == cascadeCount - 1 };
        ShadowCasterCullVolume volume;
        CalculateShadowCasterCullPlanes(data.shadowCullPlanes, data.clipToWorld, data.cameraPosition,
            cascades[s].minViewDistance / data.projectionNear, cascades[s].maxViewDistance / data.projectionFar,
            kShadowCullLightDirectional, lightDirection, skip, volume);
        for (ShadowCaster& caster : casters)
        {
            for (int p = 0; p < volume.planeCount; ++p)
            {
                // Lying wholly outside one plane is enough to rule the split out.
                if (!IntersectAABBPlaneBounds(*caster.worldAABB, &volume.planes[p], 1))
                {
                    caster.splitMask &= ~(1u << s);
                    break;
                }
            }
        }
    }
}
