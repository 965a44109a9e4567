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
struct VisibleNode;
namespace Occlusion
{
    struct Data;
    struct Query;
}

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
    ~CullingScene();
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

    // The first S nodes are the objects of the installed occlusion data, in its order (S is 0 without).
    int GetStaticCount() const { return m_StaticCount; }
    SceneNode* GetStaticNodes() { return m_Nodes.data(); }
    AABB* GetStaticBounds() { return m_Bounds.data(); }
    SceneNode* GetDynamicNodes() { return m_Nodes.data() + m_StaticCount; }
    AABB* GetDynamicBounds() { return m_Bounds.data() + m_StaticCount; }
    int GetDynamicCount() const { return int(m_Nodes.size()) - m_StaticCount; }

    // Before each on-screen camera: a scheduled rebuild of the occlusion set-up runs now.
    void BeginCulling();
    // Takes the installed occlusion data out now and installs the level's at the next on-screen camera.
    void ScheduleOcclusionRebuild();
    bool NeedsOcclusionRebuild() const { return m_NeedsRebuild; }
    // Frees the query and the gate states, forgets the static order and drops the placeholders and the
    // emptied static slots.
    void CleanupOcclusionData();
    // Installs the occlusion data of the level's SceneSettings: the data's objects become the first
    // nodes in its order (placeholders for renderers that are not loaded), and the query is made.
    void InstallOcclusionData();
    const Occlusion::Data* GetOcclusionData() const { return m_OcclusionData; }
    Occlusion::Query* GetOcclusionQuery() const { return m_OcclusionQuery; }
    // One bit per gate, or null when the data has no gates or the level lists no portals.
    const uint32_t* GetGateStates() const { return m_GateStates; }

    // Above 0 while a culling pass or a callback that must not change the tables runs.
    void IncrementCullingDepth() { ++m_CullingDepth; }
    void DecrementCullingDepth() { --m_CullingDepth; }
    int GetCullingDepth() const { return m_CullingDepth; }

    // Marks the renderers of the static and dynamic lists of five index lists in culling-list order (a
    // camera's visible indices, a light's shadow casters) seen this frame and tells those newly seen
    // "OnBecameVisible" once per frame.
    void SetVisible(const IndexList* lists);
    // Tells the renderers seen last frame and not this one "OnBecameInvisible", then ages the bytes;
    // removals made from the callbacks are applied afterwards.
    void UpdateVisibilityAtFrameStart();

    // Meshes queued for every camera; emptied at the end of each frame.
    IntermediateRenderers& GetIntermediateRenderers() { return m_IntermediateRenderers; }
    void ClearIntermediateRenderers() { m_IntermediateRenderers.Clear(0); }

    // The visible nodes of results being culled or rendered: a renderer leaving the scene is cleared from them.
    void AttachResults(dynamic_array<VisibleNode>& visibleNodes);
    void DetachResults(dynamic_array<VisibleNode>& visibleNodes);

private:
    void ForgetInLiveResults(const BaseRenderer* renderer);
    int AppendPlaceholder();
    void SwapNodes(int a, int b);

    IntermediateRenderers m_IntermediateRenderers;
    dynamic_array<int> m_PendingRemovals{kMemCulling};
    dynamic_array<SceneNode> m_Nodes{kMemCulling};
    dynamic_array<AABB> m_Bounds{kMemCulling};
    dynamic_array<uint8_t> m_Visibility{kMemCulling};
    dynamic_array<int> m_DirtyHandles{kMemCulling};
    dynamic_array<dynamic_array<VisibleNode>*> m_LiveResults{kMemCulling};
    Occlusion::Query* m_OcclusionQuery = nullptr;
    uint32_t* m_GateStates = nullptr;
    const Occlusion::Data* m_OcclusionData = nullptr;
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
