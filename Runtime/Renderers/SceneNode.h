#pragma once
// One renderer as culling sees it, and the lists of renderers queued for a frame without a component
// (drawn meshes), which own their renderers.

#include "Runtime/Allocator/dynamic_array.h"
#include "Runtime/Geometry/AABB.h"

#include <cstdint>

class BaseRenderer;

struct SceneNode
{
    BaseRenderer* renderer = nullptr;   // null for a placeholder, or once a deferred removal cleared it
    int32_t layer = 0;
    int32_t staticIndex = -1;
    int32_t lodGroup = 0;
    uint32_t lodMask = 0;
    bool needsWillRenderObject = false;
    bool queuedForBoundsUpdate = false;
    bool removalPending = false;
};

class IntermediateRenderers
{
public:
    IntermediateRenderers() = default;
    ~IntermediateRenderers() { Clear(0); }
    IntermediateRenderers(const IntermediateRenderers&) = delete;
    IntermediateRenderers& operator=(const IntermediateRenderers&) = delete;

    // Takes ownership; the node keeps the layer as given.
    void Add(BaseRenderer* renderer, int layer);
    // Deletes the renderers from index keep on and shrinks both arrays to keep.
    void Clear(size_t keep);

    const SceneNode* GetNodes() const { return m_Nodes.data(); }
    SceneNode* GetNodes() { return m_Nodes.data(); }
    const AABB* GetBounds() const { return m_Bounds.data(); }
    size_t GetCount() const { return m_Nodes.size(); }

private:
    dynamic_array<SceneNode> m_Nodes{kMemRenderer};
    dynamic_array<AABB> m_Bounds{kMemRenderer};
};
