/*
 * Culls one camera's scene into index lists, visible nodes, per-node light ranges and shadow
 * slots. CullScene drives the path: plane or occlusion culling fills the index lists, these become
 * visible nodes, the lights are culled against them, and then the will-render callbacks run.
 * Callbacks can destroy lights and renderers or move things, so the light result is checked
 * against the registry's removal count and the transforms are read once more at the end. The index
 * lists must have been given room by PrepareIndexList before plane culling writes to them.
 */
#include "Runtime/Camera/Lighting/CullingResults.h"

#include <cstring>

#include "Runtime/Allocator/Memory.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/Messages.h"
#include "Runtime/BaseClasses/ModuleInterfaces.h"
#include "Runtime/Camera/Lighting/Light.h"
#include "Runtime/Camera/Lighting/LightRegistry.h"
#include "Runtime/Camera/Lighting/LightmapSettings.h"
#include "Runtime/Camera/Lighting/OcclusionCulling.h"
#include "Runtime/Misc/QualitySettings.h"
#include "Runtime/Geometry/Intersection.h"
#include "Runtime/Renderers/CullingScene.h"
#include "Runtime/Renderers/Renderer.h"

namespace
{
    const int kIndexAlignment = 16;

    void ReleaseIndexList(IndexList& list)
    {
        if (list.indices != nullptr)
            FreeMemory(list.indices, kMemTempAlloc);
        // Drops the freed pointer together with the old count and capacity, so a later release
        // does not free it twice.
        list = IndexList();
    }

    // The node passes the layer, presence, LOD and layer-distance tests.
    bool PassesFilter(const SceneCullingParameters& parameters, const SceneNode& node, const AABB& bounds)
    {
        if (node.renderer == nullptr || node.removalPending)
            return false;
        const int layer = node.layer;
        // The range is tested before the shift, because shifting by a negative amount or by 32 and
        // more is undefined.
        if (layer < 0 || layer >= SceneCullingParameters::kLayerCount || (parameters.cullingMask & (1u << layer)) == 0)
            return false;
        // A zero mask means the node does not depend on a LOD level. Otherwise one shared bit is
        // enough: a group byte of 3 (levels 0 and 1 cross-fading) keeps a node with mask 2, while
        // a byte of 1 drops it. A group byte of 0 drops every node that has LOD bits.
        if (node.lodMask != 0)
        {
            if (node.lodGroup < 0 || node.lodGroup >= parameters.lodGroupCount || parameters.lodMasks == nullptr ||
                (parameters.lodMasks[node.lodGroup] & node.lodMask) == 0)
                return false;
        }
        const float distance = parameters.layerFarCullDistances[layer];
        if (distance == 0.0f)
            return true;
        if (parameters.layerCull == kLayerCullPlanar)
        {
            // Keeps the normal of plane 5 and swaps in the layer's value as the plane's distance
            // term. The value is used as it is; the camera position is not added here.
            Plane far = parameters.planes[5];
            far.distance = distance;
            return IntersectAABBPlaneBounds(bounds, &far, 1);
        }
        if (parameters.layerCull == kLayerCullSpherical)
        {
            // Measures to the centre of the bounds and ignores their size: with a limit of 50, an
            // object centred 60 away is dropped (3600 > 2500) even if its bounds reach closer.
            // Comparing squares saves the root.
            const Vector3f offset = bounds.m_Center - parameters.cameraPosition;
            return Dot(offset, offset) <= distance * distance;
        }
        return true;
    }
}

namespace
{
    void RefreshVisibleTransformInfo(CameraCullingResults& results)
    {
        for (VisibleNode& visible : results.visibleNodes)
        {
            BaseRenderer* renderer = visible.renderer;
            if (renderer == nullptr)
                continue;
            // The returned bounds are not used; the call is made so that a dirty renderer is
            // brought up to date before its transform info is copied.
            if (renderer->IsTransformDirty() || renderer->IsBoundsDirty())
                renderer->GetWorldAABB();
            visible.transformInfo = renderer->GetTransformInfo();
        }
    }

    bool QualityAllowsShadows()
    {
        const QualitySettings* quality = GetQualitySettings();
        return quality != nullptr && quality->GetQualitySettingsCount() > 0 && quality->GetCurrent().shadows != 0;
    }

    bool LightsRemovedSinceCull(const CameraCullingResults& results)
    {
        // The count is compared for inequality, so any removal from the registry triggers a new
        // cull, even of a light this camera did not see.
        return results.lightsCulled && results.shadowCullData != nullptr &&
               results.lightRemovalsAtCull != GetLightRegistry().GetRemovalCount();
    }

    // The visible lights, the lights of each visible node and the shadow slots.
    void CullSceneLights(const SceneCullingParameters& parameters, CameraCullingResults& results)
    {
        VisibleLightList& lights = results.visibleLights;
        CullLights(parameters, *results.shadowCullData, lights);
        results.lightsCulled = true;
        results.lightRemovalsAtCull = GetLightRegistry().GetRemovalCount();
        // Has to run before the loop below, which passes each node's transform info to
        // CullObjectLights.
        RefreshVisibleTransformInfo(results);

        // Cleared even when no per-object lights are wanted; both arrays are then empty, without
        // the closing offset.
        results.perObjectLightIndices.clear();
        results.perObjectLightOffsets.clear();
        if (parameters.needsPerObjectLights)
        {
            const LightmapSettings* lightmaps = GetLightmapSettingsPtr();
            const bool dual = lightmaps != nullptr && lightmaps->GetLightmapsMode() == LightmapSettings::kDualLightmaps;
            const bool levelHasProbes = lightmaps != nullptr && lightmaps->GetLightProbes() != nullptr;
            results.perObjectLightOffsets.reserve(results.visibleNodes.size() + 1);
            for (const VisibleNode& visible : results.visibleNodes)
            {
                // Pushed before the null test so that offsets stay in step with the visible nodes;
                // a node without a renderer gets an empty range. Nodes with 2, 0 and 1 lights give
                // offsets 0, 2, 2, 3, the last one pushed after the loop.
                results.perObjectLightOffsets.push_back(int(results.perObjectLightIndices.size()));
                const BaseRenderer* renderer = visible.renderer;
                if (renderer == nullptr)
                    continue;
                const int type = renderer->GetRendererType();
                bool probes = false;
                // The type test also protects the cast: an intermediate mesh is not treated as a
                // Renderer anywhere here.
                if (!dual && type != kRendererIntermediateMesh && levelHasProbes && parameters.renderPath != 0)
                    probes = static_cast<const Renderer*>(renderer)->GetUseLightProbes();
                const bool treatAsLightmapped = renderer->IsLightmappedRenderer() || probes;
                const int layer = renderer->GetLayer();
                // A layer outside 0 to 31 gives an empty mask instead of an undefined shift.
                const uint32_t layerMask = layer >= 0 && layer < 32 ? 1u << layer : 0u;
                CullObjectLights(lights, visible.transformInfo, type, layerMask, treatAsLightmapped, dual,
                    results.perObjectLightIndices);
            }
            results.perObjectLightOffsets.push_back(int(results.perObjectLightIndices.size()));
        }

        // Slots point into the shadowed lights, reserved so that they stay put.
        results.shadowedLights.clear();
        results.shadowedLights.reserve(lights.size());
        const bool shadows = QualityAllowsShadows();
        const int visited = lights.GetOnScreenCount();
        for (int i = 0; i < visited; ++i)
        {
            VisibleLight& light = lights[size_t(i)];
            light.shadowSlot = nullptr;
            if (shadows && light.onScreen && light.castsShadows && light.light->GetShadowType() != 0)
            {
                // At most one entry is pushed per light, so the reserved room is never outgrown
                // and earlier slot pointers stay valid.
                results.shadowedLights.push_back(i);
                light.shadowSlot = &results.shadowedLights.back();
            }
        }
    }
}

CameraCullingResults::CameraCullingResults()
{
    // The scene knows the visible nodes from here until the destructor detaches them; both steps
    // are skipped when there is no culling scene.
    if (CullingScene* scene = GetCullingScene())
        scene->AttachResults(visibleNodes);
}

CameraCullingResults::~CameraCullingResults()
{
    if (CullingScene* scene = GetCullingScene())
        scene->DetachResults(visibleNodes);
    for (IndexList& list : visibleIndices)
        ReleaseIndexList(list);
    DestroyShadowCullData(shadowCullData);
    shadowCullData = nullptr;
    DestroyOcclusionVisibility(occlusionVisibility);
    occlusionVisibility = nullptr;
}

void PrepareIndexList(IndexList& list, int capacity)
{
    // Earlier indices are lost, not carried over, and the count starts afresh.
    ReleaseIndexList(list);
    list.capacity = capacity;
    if (capacity > 0)
        list.indices = static_cast<int*>(AllocateMemory(size_t(capacity) * sizeof(int), kMemTempAlloc, kIndexAlignment));
}

void CullNodesByPlanes(const SceneCullingParameters& parameters, IndexList* visible)
{
    for (int list = 0; list < kCullingListCount; ++list)
    {
        const CullingList& renderers = parameters.renderers[list];
        IndexList& out = visible[list];
        out.count = 0;
        // Stops once the output is full, so the list needs a capacity of at least the node count
        // for each node to be considered.
        for (int i = 0; i < renderers.count && out.count < out.capacity; ++i)
        {
            // A node on a layer the camera leaves out goes before its bounds are tested (the filter below
            // would drop it anyway).
            const int layer = renderers.nodes[i].layer;
            if (layer >= 0 && layer < SceneCullingParameters::kLayerCount && (parameters.cullingMask & (1u << layer)) == 0)
                continue;
            if (IntersectAABBPlaneBounds(renderers.bounds[i], parameters.planes, parameters.planeCount))
                out.indices[out.count++] = i;
        }
        FilterVisibleIndices(parameters, list, out);
    }
}

void FilterVisibleIndices(const SceneCullingParameters& parameters, int list, IndexList& visible)
{
    const CullingList& renderers = parameters.renderers[list];
    int kept = 0;
    for (int k = 0; k < visible.count; ++k)
    {
        const int index = visible.indices[k];
        // kept never runs ahead of k, so writing in place cannot overwrite an index still to be
        // read: 2, 5, 7 with 5 rejected becomes 2, 7.
        if (PassesFilter(parameters, renderers.nodes[index], renderers.bounds[index]))
            visible.indices[kept++] = index;
    }
    visible.count = kept;
}

void CullScene(SceneCullingParameters& parameters, CameraCullingResults& results)
{
    // Dereferenced without a test, so a culling scene must exist before this is called.
    CullingScene& scene = *GetCullingScene();
    if (parameters.useOcclusionCulling)
        CullNodesWithOcclusion(parameters, results.visibleIndices);
    else
        CullNodesByPlanes(parameters, results.visibleIndices);

    // The scene lists may not change while the visible nodes are made; the will-render receivers are
    // remembered by list and index so that one destroyed by another's callback is not reached.
    struct WillRender
    {
        int list;
        int index;
    };
    dynamic_array<WillRender> willRender(kMemTempAlloc);
    results.visibleNodes.clear();
    for (int list = 0; list < kCullingListCount; ++list)
    {
        const IndexList& indices = results.visibleIndices[list];
        const SceneNode* nodes = parameters.renderers[list].nodes;
        for (int k = 0; k < indices.count; ++k)
        {
            const SceneNode& node = nodes[indices.indices[k]];
            if (node.needsWillRenderObject)
                willRender.push_back({ list, indices.indices[k] });
            VisibleNode& visible = results.visibleNodes.emplace_back();
            visible.renderer = node.renderer;
            visible.lodFade = 0.0f;
        }
    }

    // Lights come after the visible nodes, since the per-object ranges are built by walking those
    // nodes.
    if (parameters.cullLightsAndShadowCasters && results.shadowCullData != nullptr)
        CullSceneLights(parameters, results);
    else
    {
        // Nothing of an earlier cull into the same results stays behind.
        results.lightsCulled = false;
        results.visibleLights.Clear();
        results.perObjectLightIndices.clear();
        results.perObjectLightOffsets.clear();
        results.shadowedLights.clear();
    }

    scene.SetVisible(results.visibleIndices);

    {
        scene.IncrementCullingDepth();
        for (const WillRender& entry : willRender)
        {
            // Re-read: a callback may have removed (and destroyed) a later receiver.
            BaseRenderer* renderer = parameters.renderers[entry.list].nodes[entry.index].renderer;
            if (renderer == nullptr)
                continue;
            if (renderer->GetRendererType() == kRendererIntermediateMesh)
                continue;
            MessageData data;
            static_cast<Renderer*>(renderer)->SendMessage(Messages::kOnWillRenderObject, data);
        }
        scene.DecrementCullingDepth();
    }
    // A callback above may have removed a light that the visible lights still refer to, so the
    // whole light result is rebuilt.
    if (LightsRemovedSinceCull(results))
        CullSceneLights(parameters, results);

    // Callbacks may also have moved renderers. When lights were not culled, this is the first time
    // the transform info is filled in.
    RefreshVisibleTransformInfo(results);
}

void RecullLightsIfRemoved(CameraCullingResults& results)
{
    // Uses the parameters stored in the results, so these must still describe the cull being
    // repeated. A new cull rebuilds the visible lights, ranges and shadow slots, so pointers into
    // them must not be kept across this call. It also records the new removal count, so calling
    // again without further removals does nothing.
    if (LightsRemovedSinceCull(results))
        CullSceneLights(results.sceneCullParameters, results);
}
