#pragma once
// The lists culling works in: the five renderer lists in culling-list order, the visible indices into
// one list, and the record of one visible renderer. The camera's culling results hold them; the culling
// scene marks and clears them.

#include "Runtime/Renderers/BaseRenderer.h"

enum CullingListIndex
{
    kStaticRenderers = 0,
    kDynamicRenderers = 1,
    kSceneIntermediateRenderers = 2,
    kCameraIntermediateRenderers = 3,
    kTerrainRenderers = 4,
    kCullingListCount = 5,
};

// Indices into one renderer list; the storage (room for the whole list) is temporary and 16-byte aligned.
struct IndexList
{
    int* indices = nullptr;
    int count = 0;
    int capacity = 0;
};

struct VisibleNode
{
    TransformInfo transformInfo;
    BaseRenderer* renderer = nullptr;   // null when the renderer left the scene after it was culled
    float lodFade = 0.0f;
};
