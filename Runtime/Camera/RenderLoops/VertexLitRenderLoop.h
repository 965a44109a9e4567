#pragma once
// The vertex-lit render loop: one phase of a camera's render objects drawn with the vertex-lit passes of
// their shaders (per-vertex lights in the device's fixed-function slots, lightmaps, no pixel lights and no
// shadows), through the dynamic batcher.

#include <cstdint>

#include "Runtime/Camera/RenderLoops/RenderLoop.h"
#include "Runtime/Camera/RenderLoops/RenderLoopSteps.h"

struct VisibleLightList;

enum
{
    kVertexLitPassIndexMask = 0xFF,
    kVertexLitFirstPassBit = 1u << 16,
    kVertexLitMultiPassBit = 1u << 17,
};

// Pass word: bits 0-7 pass index, 16 first used pass, 17 two or more passes.
using VertexLitPassEntry = RenderLoopPassEntry;

// Reserved in the light-set array per object.
constexpr int kVertexLitLightSetBytesPerObject = 16;

// lights: the culling results' visible lights (null: none culled). clearFirst: the camera is cleared
// before drawing.
void RenderVertexLit(RenderLoop& loop, RenderObjectDataContainer& objects, bool opaque, const VisibleLightList* lights,
    bool linear, bool clearFirst);

// The pass-entry orders of the two phases (true: a before b); exposed for tests.
bool VertexLitOpaqueLess(const RenderObjectDataContainer& objects, const VertexLitPassEntry& a,
    const VertexLitPassEntry& b);
bool VertexLitTransparentLess(const RenderObjectDataContainer& objects, const VertexLitPassEntry& a,
    const VertexLitPassEntry& b);

// Whether a pass of the light mode draws for an object lightmapped or not, with RGBM lightmaps or not.
bool VertexLitPassWanted(int lightMode, bool lightmapped, bool rgbm);
