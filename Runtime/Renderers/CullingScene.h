#pragma once
// The registered scene renderers the cameras cull: one node, one world box and one visibility byte per
// renderer by scene handle, the handles whose bounds must be refreshed, the removals deferred while
// culling runs, and the meshes queued for every camera this frame.

#include "Runtime/Allocator/dynamic_array.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Renderers/SceneNode.h"

#include <cstdint>

class BaseRenderer;
struct IndexList;
class Renderer;
struct CameraCullingResults;

class CullingScene
{
public:
    // Bits of a node's visibility byte.
    enum
    {
        kVisibleThisFrame = 1,
        kVisibleLastFrame = 2,
        kBecameVisibleSent = 4,
    };

    CullingScene() = default;
    CullingScene(const CullingScene&) = delete;
    CullingScene& operator=(const CullingScene&) = delete;

    // The node's handle, or -1 while the culling depth is above 0 (the renderer tries again later).
    int AddRenderer(Renderer& renderer);
    // Returns the node's renderer. While culling runs the removal is deferred: the node is flagged and
    // forgets its renderer. Otherwise a static node keeps its slot; a dynamic one takes the last node,
    // whose renderer is told its new handle. "Invalid SceneHandle" for a handle out of range.
    BaseRenderer* RemoveRenderer(int handle);
    // The deferred removals in descending handle order.
    void ProcessPendingRemovals();
    const dynamic_array<int>& GetPendingRemovals() const { return m_PendingRemovals; }

    int GetRendererCount() const { return int(m_Nodes.size()); }
    SceneNode& GetNode(int handle) { return m_Nodes[size_t(handle)]; }
    AABB& GetBounds(int handle) { return m_Bounds[size_t(handle)]; }
    uint8_t GetVisibility(int handle) const { return m_Visibility[size_t(handle)]; }
    const dynamic_array<int>& GetDirtyHandles() const { return m_DirtyHandles; }
    void AddDirtyHandle(int handle) { m_DirtyHandles.push_back(handle); }
    // Refreshes the bounds of the queued nodes and empties the queue.
    void UpdateDirtyBounds();

    // The first S nodes belong to the occlusion data (none is installed yet, so S is 0).
    int GetStaticCount() const { return m_StaticCount; }
    SceneNode* GetStaticNodes() { return m_Nodes.data(); }
    AABB* GetStaticBounds() { return m_Bounds.data(); }
    SceneNode* GetDynamicNodes() { return m_Nodes.data() + m_StaticCount; }
    AABB* GetDynamicBounds() { return m_Bounds.data() + m_StaticCount; }
    int GetDynamicCount() const { return int(m_Nodes.size()) - m_StaticCount; }

    // Before each on-screen camera: a scheduled rebuild of the occlusion set-up runs now.
    void BeginCulling();
    void ScheduleOcclusionRebuild();
    bool NeedsOcclusionRebuild() const { return m_NeedsRebuild; }

    // Above 0 while a culling pass or a callback that must not change the tables runs.
    void IncrementCullingDepth() { ++m_CullingDepth; }
    void DecrementCullingDepth() { --m_CullingDepth; }
    int GetCullingDepth() const { return m_CullingDepth; }

    // Marks the renderers of the results' static and dynamic visible lists seen this frame and tells
    // those newly seen "OnBecameVisible" once per frame.
    void SetVisible(CameraCullingResults& results);
    // The same for five index lists in culling-list order (a light's shadow casters).
    void SetVisible(const IndexList* lists);
    // Tells the renderers seen last frame and not this one "OnBecameInvisible", then ages the bytes;
    // removals made from the callbacks are applied afterwards.
    void UpdateVisibilityAtFrameStart();

    // Meshes queued for every camera; emptied at the end of each frame.
    IntermediateRenderers& GetIntermediateRenderers() { return m_IntermediateRenderers; }
    void ClearIntermediateRenderers() { m_IntermediateRenderers.Clear(0); }

    // Results being culled or rendered: a renderer leaving the scene is cleared from their visible nodes.
    void AttachResults(CameraCullingResults& results);
    void DetachResults(CameraCullingResults& results);

private:
    void ForgetInLiveResults(const BaseRenderer* renderer);

    IntermediateRenderers m_IntermediateRenderers;
    dynamic_array<int> m_PendingRemovals{kMemCulling};
    dynamic_array<SceneNode> m_Nodes{kMemCulling};
    dynamic_array<AABB> m_Bounds{kMemCulling};
    dynamic_array<uint8_t> m_Visibility{kMemCulling};
    dynamic_array<int> m_DirtyHandles{kMemCulling};
    dynamic_array<CameraCullingResults*> m_LiveResults{kMemCulling};
    int m_StaticCount = 0;
    int m_CullingDepth = 0;
    bool m_NeedsRebuild = false;
};

// The scene's culling scene; made and freed by the class callbacks of SceneSettings.
CullingScene* GetCullingScene();
void CreateCullingScene();
void DestroyCullingScene();

// Player-loop steps: the visibility ageing at the start of the frame, and dropping the meshes queued
// for every camera at its end. Nothing without a scene.
void CullingSceneFrameStart();
void CullingSceneFrameEnd();
