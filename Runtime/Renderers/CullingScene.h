#pragma once
// The registered scene renderers the cameras cull: one node per renderer with its bounds, and the
// handles whose bounds must be refreshed before culling.

#include "Runtime/Allocator/dynamic_array.h"
#include "Runtime/Geometry/AABB.h"

#include <cstdint>

class BaseRenderer;
class Renderer;

struct SceneNode
{
    BaseRenderer* renderer = nullptr;
    uint32_t layer = 0;
    bool pad = false;
    bool needsWillRenderObject = false;
    bool queuedForBoundsUpdate = false;
    int32_t lodGroup = 0;
    uint32_t lodMask = 0;
};

class CullingScene
{
public:
    // The node's handle, or -1 while culling runs (the culling depth is above 0).
    int AddRenderer(Renderer& renderer);
    // Moves the last node into the freed place and tells its renderer its new handle.
    void RemoveRenderer(int handle);

    int GetRendererCount() const { return int(m_Nodes.size()); }
    SceneNode& GetNode(int handle) { return m_Nodes[size_t(handle)]; }
    AABB& GetBounds(int handle) { return m_Bounds[size_t(handle)]; }
    const dynamic_array<int>& GetDirtyHandles() const { return m_DirtyHandles; }
    void AddDirtyHandle(int handle) { m_DirtyHandles.push_back(handle); }
    // Refreshes the bounds of the queued nodes and empties the queue.
    void UpdateDirtyBounds();

    void BeginCulling() { ++m_CullingDepth; }
    void EndCulling() { --m_CullingDepth; }
    int GetCullingDepth() const { return m_CullingDepth; }

private:
    dynamic_array<SceneNode> m_Nodes;
    dynamic_array<AABB> m_Bounds;
    dynamic_array<int> m_DirtyHandles;
    int m_CullingDepth = 0;
};

// The scene's culling scene; null before the renderer class is initialised.
CullingScene* GetCullingScene();
void CreateCullingScene();
void DestroyCullingScene();
