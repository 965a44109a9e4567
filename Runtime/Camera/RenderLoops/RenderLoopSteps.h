#pragma once
// The steps the per-object loops (forward and vertex-lit) share: the pass entries they sort, which passes
// an object takes, the culled lights of an object, the batch key two draws must share, and the per-draw
// steps of their execute loops.

#include <algorithm>
#include <cstdint>

#include "Runtime/Allocator/dynamic_array.h"
#include "Runtime/Camera/RenderLoops/RenderLoop.h"
#include "Runtime/Shaders/Prismal/RuntimeShader.h"

class BaseRenderer;
class RenderSettings;
class Shader;
struct QualitySetting;
struct VisibleLightList;
namespace Nerra
{
    class DynamicBatchRenderer;
    class GfxDevice;
}

// One pass of one render object; the loops lay out the pass word's bits.
struct RenderLoopPassEntry
{
    int objectIndex;
    uint32_t passWord;
};

// The current quality level; null without quality settings or levels.
const QualitySetting* CurrentQualityLevel();

// Whether a pass's required options are met: soft vegetation (bit 0) is the only one known.
bool PassOptionsMet(const Prismal::Pass& pass, bool softVegetation);

// Adds an entry for each pass of the sub-shader that wanted(pass) takes, in pass order; word(passIndex,
// pass, first, several) makes the entry's pass word (first: the object's first pass; several: it takes
// two or more).
template<class Wanted, class Word>
void AddWantedPasses(dynamic_array<RenderLoopPassEntry>& passes, int objectIndex, const Prismal::SubShader& subShader,
    const Wanted& wanted, const Word& word)
{
    int used = 0;
    for (int p = 0; p < subShader.GetPassCount() && used < 2; ++p)
        used += wanted(*subShader.GetPass(p)) ? 1 : 0;
    bool first = true;
    for (int p = 0; p < subShader.GetPassCount(); ++p)
    {
        const Prismal::Pass& pass = *subShader.GetPass(p);
        if (!wanted(pass))
            continue;
        passes.push_back(RenderLoopPassEntry{ objectIndex, word(p, pass, first, used >= 2) });
        first = false;
    }
}

// Sorts a phase's pass entries by one of the loop's orders (Less(objects, a, b): a before b).
using PassEntryLess = bool (*)(const RenderObjectDataContainer&, const RenderLoopPassEntry&, const RenderLoopPassEntry&);
template<PassEntryLess Less>
void SortPassEntries(dynamic_array<RenderLoopPassEntry>& passes, const RenderObjectDataContainer& objects)
{
    std::sort(passes.begin(), passes.end(),
        [&objects](const RenderLoopPassEntry& a, const RenderLoopPassEntry& b) { return Less(objects, a, b); });
}

// The culled lights of the node's renderer: none unless lights are the loop's culling results' own.
struct ObjectLightIndices
{
    const int* indices = nullptr;
    int count = 0;
};
ObjectLightIndices GetCulledObjectLights(const RenderLoop& loop, const VisibleLightList* lights,
    const VisibleNode& node);

// What two draws must share to go into one batch, besides their lights.
struct RenderBatchKey
{
    int rendererType = -1;
    int transformType = -1;
    float inverseScale = 0.0f;
    float lodFade = 0.0f;
    const Nerra::Material* material = nullptr;
    const Shader* shader = nullptr;
    int subShaderIndex = -1;
    int passIndex = -1;
    int lightmapIndex = -1;
    float lightmapScaleOffset[4] = {};
    uint32_t customPropertiesHash = 0;

    // The key of the object's pass; statically batched objects take the identity lightmap scale and offset.
    void Set(const RenderObjectData& object, int subShader, int pass);
    // Equal within the tolerances of the inverse scale and the LOD fade.
    bool Matches(const RenderBatchKey& other) const;
};

// The start of a phase's draws: the camera's view, sRGB writes as asked, and the camera cleared first
// when asked.
void BeginPhaseDraws(Nerra::GfxDevice& device, RenderLoop& loop, bool srgb, bool clearFirst);

// Before a draw of the queue: the batch is flushed and the render-queue callbacks due run as the queue
// passes the last one drawn.
class RenderQueueSteps
{
public:
    RenderQueueSteps(RenderLoopCamera& camera, const RenderLoop& loop, Nerra::DynamicBatchRenderer& batcher);
    void Enter(int queue);
    void RunRemaining() { m_Callbacks.RunRemaining(); }

private:
    RenderQueueCallbacks m_Callbacks;
    Nerra::DynamicBatchRenderer& m_Batcher;
    int m_LastQueue;
};

// The per-draw state every pass takes: the ambient light, the LOD fade and inverse scale, and the
// renderer's own properties.
void ApplyObjectDrawState(Nerra::GfxDevice& device, RenderSettings* settings, const RenderObjectData& object,
    int subShader);
