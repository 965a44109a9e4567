/*
 * Connects scene culling to the occlusion runtime. A camera's workspace is created first;
 * CullNodesWithOcclusion then runs the frustum query, whose answer is kept in the workspace's
 * visibility. The shadow caster, box and light functions read that same visibility, so they belong
 * after the node culling of the same camera. Without a workspace each falls back in its own way:
 * nodes are culled by planes, shadow culling returns false, boxes count as visible and light
 * candidates stay untouched.
 */
#include "Runtime/Camera/Lighting/OcclusionCulling.h"

#include <algorithm>

#include "Kits/Occlusion/OcclusionKit.h"
#include "Runtime/Allocator/Memory.h"
#include "Runtime/Camera/Lighting/CullingResults.h"
#include "Runtime/Geometry/Intersection.h"

// The runtime works inside these blocks: visibility is constructed in scratch and is given
// pointers to both lists. The workspace must therefore stay at one address and outlive visibility.
struct OcclusionVisibility
{
    Occlusion::IndexList objects;
    Occlusion::IndexList second;
    void* scratch = nullptr;
    Occlusion::Visibility* visibility = nullptr;
};

namespace
{
    const int kBlockAlignment = 16;

    int* AllocateIndices(int count)
    {
        // An empty list gets no block; its null pointer is what DestroyOcclusionVisibility checks
        // before freeing.
        if (count <= 0)
            return nullptr;
        return static_cast<int*>(AllocateMemory(size_t(count) * sizeof(int), kMemTempAlloc, kBlockAlignment));
    }

    Occlusion::Box ToBox(const AABB& box)
    {
        const Vector3f low = box.GetMin();
        const Vector3f high = box.GetMax();
        return { { low.x, low.y, low.z }, { high.x, high.y, high.z } };
    }

    // Null when the camera has no results or no workspace, which the callers treat as having no
    // occlusion answer.
    Occlusion::Visibility* VisibilityOf(const SceneCullingParameters& parameters)
    {
        if (parameters.results == nullptr || parameters.results->occlusionVisibility == nullptr)
            return nullptr;
        return parameters.results->occlusionVisibility->visibility;
    }
}

OcclusionVisibility* CreateOcclusionVisibility(const Occlusion::Query* query, const Occlusion::Data* data)
{
    if (query == nullptr || data == nullptr)
        return nullptr;
    OcclusionVisibility* workspace = new OcclusionVisibility();
    // The capacities come from the occlusion data, not from the scene, so the lists fit what the
    // runtime may report.
    workspace->objects.capacity = Occlusion::GetObjectCount(data);
    workspace->objects.indices = AllocateIndices(workspace->objects.capacity);
    workspace->second.capacity = Occlusion::GetSecondListCapacity(data);
    workspace->second.indices = AllocateIndices(workspace->second.capacity);
    workspace->scratch = AllocateMemory(Occlusion::kScratchBlockSize, kMemTempAlloc, kBlockAlignment);
    workspace->visibility = Occlusion::ConstructVisibility(workspace->scratch, Occlusion::kScratchBlockSize, query,
        &workspace->objects, &workspace->second);
    if (workspace->visibility == nullptr)
    {
        // The ordinary destroy function also takes a workspace whose visibility was refused, so
        // the blocks are freed in one place.
        DestroyOcclusionVisibility(workspace);
        return nullptr;
    }
    return workspace;
}

void DestroyOcclusionVisibility(OcclusionVisibility* workspace)
{
    if (workspace == nullptr)
        return;
    // Visibility goes first, because it lives in scratch and refers to the lists freed below.
    Occlusion::DestroyVisibility(workspace->visibility);
    if (workspace->scratch != nullptr)
        FreeMemory(workspace->scratch, kMemTempAlloc);
    if (workspace->objects.indices != nullptr)
        FreeMemory(workspace->objects.indices, kMemTempAlloc);
    if (workspace->second.indices != nullptr)
        FreeMemory(workspace->second.indices, kMemTempAlloc);
    delete workspace;
}

void CullNodesWithOcclusion(SceneCullingParameters& parameters, IndexList* visible)
{
    Occlusion::Visibility* visibility = VisibilityOf(parameters);
    const Occlusion::Query* query = static_cast<const Occlusion::Query*>(parameters.occlusionQuery);
    // Starting from a failure status sends a missing workspace or query down the same
    // plane-culling path as a failed query.
    Occlusion::QueryStatus status = Occlusion::kQueryBadArgument;
    if (visibility != nullptr && query != nullptr)
    {
        Occlusion::Plane planes[SceneCullingParameters::kMaxPlanes];
        // Keeps the copy within the fixed array whatever count the parameters hold.
        const int count = std::clamp(parameters.planeCount, 0, int(SceneCullingParameters::kMaxPlanes));
        for (int i = 0; i < count; ++i)
        {
            const Plane& plane = parameters.planes[i];
            planes[i] = { plane.normal.x, plane.normal.y, plane.normal.z, plane.distance };
        }
        // Eight planes split into six camera planes and two extra ones; four planes give four and
        // none.
        const int camera = std::min(count, 6);
        status = Occlusion::QueryFrustum(query, visibility, planes, camera, planes + camera, count - camera);
    }
    if (status != Occlusion::kQueryOK)
    {
        parameters.useOcclusionCulling = false;
        parameters.useOcclusionForLights = false;
        CullNodesByPlanes(parameters, visible);
        return;
    }

    // Static objects: node i is object i.
    const Occlusion::IndexList& objects = Occlusion::GetVisibleObjects(visibility);
    IndexList& statics = visible[kStaticRenderers];
    const int staticCount = parameters.renderers[kStaticRenderers].count;
    statics.count = 0;
    // The data can name objects the scene has no static node for: with 100 nodes, object 120 is
    // dropped. Filling also stops at the list's capacity.
    for (int k = 0; k < objects.count && statics.count < statics.capacity; ++k)
    {
        if (objects.indices[k] >= 0 && objects.indices[k] < staticCount)
            statics.indices[statics.count++] = objects.indices[k];
    }
    FilterVisibleIndices(parameters, kStaticRenderers, statics);

    for (int list = kDynamicRenderers; list < kCullingListCount; ++list)
    {
        const CullingList& renderers = parameters.renderers[list];
        IndexList& out = visible[list];
        out.count = 0;
        for (int i = 0; i < renderers.count && out.count < out.capacity; ++i)
        {
            // Tests against the answer QueryFrustum has just stored, so this loop cannot move
            // above the query.
            if (Occlusion::IsBoxVisible(visibility, ToBox(renderers.bounds[i])))
                out.indices[out.count++] = i;
        }
        FilterVisibleIndices(parameters, list, out);
    }
}

bool CullShadowCastersWithOcclusion(const SceneCullingParameters& parameters, const Vector3f& lightDirection,
    IndexList* casters)
{
    const Occlusion::Visibility* visibility = VisibilityOf(parameters);
    const Occlusion::Query* query = static_cast<const Occlusion::Query*>(parameters.occlusionQuery);
    const Occlusion::Data* data = static_cast<const Occlusion::Data*>(parameters.occlusionData);
    if (visibility == nullptr || query == nullptr || data == nullptr)
        return false;

    // The boxes of lists 1 to 4 in list order; candidate objectCount + k is box k.
    int boxCount = 0;
    // Candidates are numbered with the static objects first. With 100 objects and box lists of 3
    // and 5, the lists take 100 to 102 and 103 to 107.
    for (int list = kDynamicRenderers; list < kCullingListCount; ++list)
        boxCount += std::max(parameters.renderers[list].count, 0);
    const int objectCount = Occlusion::GetObjectCount(data);
    const int capacity = objectCount + boxCount;
    dynamic_array<Occlusion::Box> boxes(kMemTempAlloc);
    boxes.reserve(size_t(boxCount));
    for (int list = kDynamicRenderers; list < kCullingListCount; ++list)
    {
        const CullingList& renderers = parameters.renderers[list];
        for (int i = 0; i < renderers.count; ++i)
            boxes.push_back(ToBox(renderers.bounds[i]));
    }
    dynamic_array<int> answered(kMemTempAlloc);
    // Keeps at least one element, even when there are no candidates.
    answered.resize_uninitialized(size_t(std::max(capacity, 1)));
    void* workArea = AllocateMemory(Occlusion::kShadowWorkAreaSize, kMemTempAlloc, kBlockAlignment);
    const float direction[3] = { lightDirection.x, lightDirection.y, lightDirection.z };
    const int count = Occlusion::QueryShadowCasters(visibility, direction, boxes.data(), boxCount, workArea,
        Occlusion::kShadowWorkAreaSize, answered.data(), capacity);
    // Freed before the result is checked, so a refusal releases it too.
    FreeMemory(workArea, kMemTempAlloc);
    if (count < 0)
        return false;

    // Cleared only once the query has succeeded, which keeps the caller's lists intact when false
    // is returned.
    for (int list = 0; list < kCullingListCount; ++list)
        casters[list].count = 0;
    // Answers come in candidate order, so each list's indices stay ascending.
    const int staticCount = parameters.renderers[kStaticRenderers].count;
    int list = kDynamicRenderers;
    int listStart = objectCount;
    for (int k = 0; k < count; ++k)
    {
        const int at = answered[size_t(k)];
        if (at < objectCount)
        {
            IndexList& statics = casters[kStaticRenderers];
            // Objects beyond the scene's static nodes have no node to cast.
            if (at >= 0 && at < staticCount && statics.count < statics.capacity)
                statics.indices[statics.count++] = at;
            continue;
        }
        // Moves on to the list that holds this candidate, passing empty lists. With 100 objects
        // and lists of 3 and 5, answer 104 moves listStart from 100 to 103 and becomes index 1 of
        // the second list. The walk only goes forward, so it depends on ascending answers.
        while (list < kCullingListCount && at >= listStart + parameters.renderers[list].count)
            listStart += parameters.renderers[list++].count;
        // Past the last box; later answers are higher still, so none can belong to a list.
        if (list == kCullingListCount)
            break;
        IndexList& out = casters[list];
        if (out.count < out.capacity)
            out.indices[out.count++] = at - listStart;
    }

    for (int l = 0; l < kCullingListCount; ++l)
    {
        const CullingList& renderers = parameters.renderers[l];
        IndexList& out = casters[l];
        int kept = 0;
        for (int k = 0; k < out.count; ++k)
        {
            const int index = out.indices[k];
            // The shadow query received a direction but no planes, so the caster volume is applied
            // here. Survivors are packed in place: kept never passes k, so no unread index is
            // overwritten.
            if (IntersectAABBPlaneBounds(renderers.bounds[index], parameters.planes, parameters.planeCount))
                out.indices[kept++] = index;
        }
        out.count = kept;
        FilterVisibleIndices(parameters, l, out);
    }
    return true;
}

bool IsOcclusionBoxVisible(const SceneCullingParameters& parameters, const AABB& box)
{
    const Occlusion::Visibility* visibility = VisibilityOf(parameters);
    // Without an answer the box counts as visible, so nothing is hidden by mistake.
    return visibility == nullptr || Occlusion::IsBoxVisible(visibility, ToBox(box));
}

void CullLightsWithOcclusion(const SceneCullingParameters& parameters, const Sphere* spheres, int sphereCount,
    dynamic_array<int>& candidates)
{
    const Occlusion::Visibility* visibility = VisibilityOf(parameters);
    if (visibility == nullptr || candidates.empty())
        return;
    // The box test first, then the light query over the survivors.
    size_t kept = 0;
    // Packs survivors into the array being read; kept never runs ahead of the read position. The
    // resize waits until the loop is over. Indices outside the sphere array are dropped.
    for (int index : candidates)
    {
        if (index < 0 || index >= sphereCount)
            continue;
        const Sphere& sphere = spheres[index];
        // The sphere is tested as its enclosing cube: radius 2 around x = 10 spans 8 to 12.
        const Vector3f reach(sphere.radius, sphere.radius, sphere.radius);
        if (IsOcclusionBoxVisible(parameters, AABB(sphere.center, reach)))
            candidates[kept++] = index;
    }
    candidates.resize_uninitialized(kept);
    if (kept == 0)
        return;
    dynamic_array<Occlusion::Sphere> balls(kMemTempAlloc);
    balls.resize_uninitialized(size_t(sphereCount));
    // Converts the whole array, not just the survivors, because the candidates are indices into
    // it.
    for (int i = 0; i < sphereCount; ++i)
        balls[size_t(i)] = { spheres[i].center.x, spheres[i].center.y, spheres[i].center.z, spheres[i].radius };
    const int count = Occlusion::QueryLights(visibility, balls.data(), sphereCount, candidates.data(), int(kept));
    // The query narrows the candidates in place and returns how many remain; a negative result
    // leaves the list empty.
    candidates.resize_uninitialized(size_t(std::max(count, 0)));
}
