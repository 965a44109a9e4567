/*
 * Draws one phase of a camera's render objects in three steps that share one temporary state.
 * BuildPasses picks a subshader and a light set for each object and adds an entry for each pass
 * that should draw; RenderVertexLit then sorts the entries for the opaque or the transparent
 * phase; Execute walks them in that order and feeds the dynamic batcher. Entries refer to objects
 * by index, so the object container must keep its order until Execute is done. Neighbouring
 * entries with equal state form a run that sets lightmaps, lights and pass once, which is why the
 * sort groups by state.
 */
#include "Runtime/Camera/RenderLoops/VertexLitRenderLoop.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Runtime/Camera/Lighting/RenderLoopCamera.h"
#include "Runtime/Camera/Lighting/LightCulling.h"
#include "Runtime/Camera/Lighting/LightSelection.h"
#include "Runtime/Camera/Lighting/LightShaderSetup.h"
#include "Runtime/Camera/Lighting/LightmapSettings.h"
#include "Runtime/Camera/Lighting/RenderSettings.h"
#include "Runtime/Filters/Batching/DynamicBatchRenderer.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/GraphicsCaps.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Misc/QualitySettings.h"
#include "Runtime/Renderers/BaseRenderer.h"
#include "Runtime/Renderers/CullingLists.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Prismal/RuntimeShader.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Textures/RenderTexture.h"
#include "Runtime/Textures/Texture2D.h"

namespace
{
    using Prismal::kLightModeAlways;
    using Prismal::kLightModeVertex;
    using Prismal::kLightModeVertexLM;
    using Prismal::kLightModeVertexLMRGBM;

    // Used when the caller passes no light list, so that light selection has a list to refer to in
    // either case.
    const VisibleLightList s_NoLights;

    struct VertexLitObjectData
    {
        // Position of the object's light set in the byte array lightSets. It is an offset and not
        // a pointer because the array can move while the sets of later objects are added.
        int lightSetOffset;
        int subShaderIndex;   // -1: not drawn
    };

    struct VertexLitBatchState : RenderBatchKey
    {
        // Points into lightSets, so it is set only in Execute, when that array no longer grows.
        const VertexLitLightSet* lights = nullptr;
    };

    bool SameLights(const VertexLitLightSet& a, const VertexLitLightSet& b)
    {
        // The counts must match first, because std::equal reads as many lights from b as a has.
        // The comparison is in order: the same lights in another order count as different.
        if (a.lightCount != b.lightCount)
            return false;
        return std::equal(a.GetLights(), a.GetLights() + a.lightCount, b.GetLights());
    }

    // Lights are compared by content, so two objects with separate but equal sets can share a run.
    // A state without lights equals nothing, not even itself; the default state Execute begins
    // with therefore makes the first entry open a run.
    bool operator==(const VertexLitBatchState& a, const VertexLitBatchState& b)
    {
        return a.Matches(b) && a.lights != nullptr && b.lights != nullptr && SameLights(*a.lights, *b.lights);
    }

    struct VertexLitRenderState
    {
        VertexLitRenderState(RenderLoop& owner, RenderObjectDataContainer& drawn) : loop(owner), objects(drawn)
        {
            // One pass entry per object is only the starting capacity; objects with several passes
            // make the array grow.
            objectData.reserve(drawn.size());
            lightSets.reserve(drawn.size() * kVertexLitLightSetBytesPerObject);
            passes.reserve(drawn.size());
        }

        RenderLoop& loop;
        RenderObjectDataContainer& objects;
        dynamic_array<VertexLitObjectData> objectData{kMemTempAlloc};
        dynamic_array<uint8_t> lightSets{kMemTempAlloc};
        dynamic_array<VertexLitPassEntry> passes{kMemTempAlloc};
        Nerra::DynamicBatchRenderer batcher;
    };

    int PassIndexOf(uint32_t word) { return int(word & kVertexLitPassIndexMask); }
    bool First(const VertexLitPassEntry& e) { return (e.passWord & kVertexLitFirstPassBit) != 0; }

    // Whether the renderer's lightmap index names a lightmap of the settings whose texture exists.
    bool IsLightmapped(const LightmapSettings* settings, int lightmapIndex)
    {
        if (settings == nullptr || lightmapIndex < 0)
            return false;
        const std::vector<LightmapData>& lightmaps = settings->GetLightmaps();
        return size_t(lightmapIndex) < lightmaps.size() && !lightmaps[size_t(lightmapIndex)].m_Lightmap.IsNull();
    }

    void BuildPasses(VertexLitRenderState& state, const VisibleLightList* lights)
    {
        const Nerra::GraphicsCaps& caps = Nerra::GetGraphicsCaps();
        // Chooses which of the two lightmapped pass kinds is drawn: the RGBM kind needs RGBM
        // support and at least three texture units.
        const bool rgbm = caps.maxTexUnits >= 3 && caps.hasRGBMLightmaps;
        const QualitySetting* quality = CurrentQualityLevel();
        const bool softVegetation = quality != nullptr && quality->softVegetation;
        const LightmapSettings* lightmaps = GetLightmapSettingsPtr();
        const VisibleLightList& visibleLights = lights != nullptr ? *lights : s_NoLights;

        for (size_t i = 0; i < state.objects.size(); ++i)
        {
            const RenderObjectData& object = state.objects[i];
            const VisibleNode& node = *object.visibleNode;
            // An index of 255 marks an object without a lightmap; it becomes -1 so that it is not
            // looked up as a real entry.
            const bool lightmapped = IsLightmapped(lightmaps, object.lightmapIndex == 255 ? -1 : object.lightmapIndex);
            const Prismal::RuntimeShader* runtime = object.shader ? object.shader->GetRuntimeShader() : nullptr;

            VertexLitObjectData data;
            // An explicit subshader index wins; -1 asks for the shader's own choice for the
            // lightmapped or plain vertex path.
            data.subShaderIndex = object.subShaderIndex;
            if (data.subShaderIndex == -1 && runtime != nullptr)
                data.subShaderIndex =
                    runtime->m_PathSubShaders[lightmapped ? Prismal::kRenderPathVertexLM : Prismal::kRenderPathVertex];
            // An index past the end also means not drawn: index 3 in a shader with two subshaders
            // becomes -1.
            if (runtime == nullptr || data.subShaderIndex >= runtime->GetSubShaderCount())
                data.subShaderIndex = -1;

            const ObjectLightIndices objectLights = GetCulledObjectLights(state.loop, lights, node);
            data.lightSetOffset = int(SelectVertexLitObjectLights(state.lightSets, objectLights.indices,
                objectLights.count, visibleLights, node.transformInfo));
            // Added before undrawn objects are skipped, so that objectData[i] belongs to
            // objects[i]; Execute reads both arrays with the same entry index.
            state.objectData.push_back(data);
            if (data.subShaderIndex < 0)
                continue;

            const Prismal::SubShader& subShader = runtime->GetSubShader(data.subShaderIndex);
            auto wanted = [&](const Prismal::Pass& pass) {
                return PassOptionsMet(pass, softVegetation) && VertexLitPassWanted(pass.GetLightMode(), lightmapped, rgbm);
            };
            AddWantedPasses(state.passes, int(i), subShader, wanted,
                [](int p, const Prismal::Pass&, bool first, bool several) {
                    // Pass 2 as the first of several wanted passes gives 2 + 0x10000 + 0x20000 =
                    // 0x30002. The sort and Execute read the parts back through the same masks.
                    return uint32_t(p & kVertexLitPassIndexMask) | (first ? uint32_t(kVertexLitFirstPassBit) : 0u) |
                           (several ? uint32_t(kVertexLitMultiPassBit) : 0u);
                });
        }
    }

    void Execute(VertexLitRenderState& state, bool srgb, bool clearFirst)
    {
        Nerra::GfxDevice& device = Nerra::GetGfxDevice();
        RenderLoop& loop = state.loop;
        RenderLoopCamera& camera = *loop.camera;
        BeginPhaseDraws(device, loop, srgb, clearFirst);
        VertexLitBatchState last;
        RenderQueueSteps queues(camera, loop, state.batcher);
        const Matrix4x4f identity = Matrix4x4f::Identity();
        const Nerra::ChannelBindings* channels = nullptr;
        RenderSettings* settings = GetRenderSettingsPtr();
        const LightmapSettings* lightmaps = GetLightmapSettingsPtr();

        for (const VertexLitPassEntry& entry : state.passes)
        {
            const RenderObjectData& object = state.objects[entry.objectIndex];
            const VertexLitObjectData& data = state.objectData[entry.objectIndex];
            const VertexLitLightSet& set = GetVertexLitLightSet(state.lightSets, size_t(data.lightSetOffset));
            const VisibleNode& node = *object.visibleNode;
            BaseRenderer& renderer = *node.renderer;
            const int passIndex = PassIndexOf(entry.passWord);

            queues.Enter(object.queue);

            VertexLitBatchState current;
            current.Set(object, data.subShaderIndex, passIndex);
            current.lights = &set;

            // An object outside a static batch that has several passes opens a run for each of its
            // entries, even when the state is unchanged. Other entries join the current run while
            // their state, lights included, equals that of the run's first entry.
            const bool newRun =
                (object.staticBatchKey == 0 && (entry.passWord & kVertexLitMultiPassBit) != 0) || !(current == last);
            if (newRun)
            {
                // The queued draws belong to the previous run, so they must go out before the
                // world matrix, lightmaps, lights and pass change below.
                state.batcher.Flush();
                last = current;
            }

            // The device's world matrix is identity here; the object's own matrix travels with its
            // draw through the batcher's Add.
            device.SetWorldMatrix(identity.GetPtr());
            ApplyObjectDrawState(device, settings, object, data.subShaderIndex);

            if (newRun)
            {
                if (lightmaps != nullptr)
                    SetupLightmaps(*lightmaps, object.lightmapIndex, current.lightmapScaleOffset, true);
                SetupVertexLights(set.lightCount, set.GetLights());
                // The channels stay valid for the later entries of the run, which skip this block.
                // When the pass cannot be set and the result is null, the whole run draws nothing.
                channels = object.material->SetPassWithShader(passIndex, object.shader, data.subShaderIndex);
            }
            if (channels != nullptr)
                state.batcher.Add(renderer, object.subsetIndex, *channels, node.transformInfo.worldMatrix,
                    node.transformInfo.transformType);
        }

        // Runs are flushed when the next one begins, and the last run has none after it.
        state.batcher.Flush();
        // The queue steps still outstanding start with sRGB writes off and the loop's own view
        // matrix.
        device.SetSRGBWrite(false);
        device.SetViewMatrix(loop.worldToCamera.GetPtr());
        queues.RunRemaining();
    }
}

// At most one of the three vertex modes applies to an object. A lightmapped object with RGBM draws
// its Always and VertexLMRGBM passes and skips Vertex and VertexLM; without a lightmap the rgbm
// flag has no effect.
bool VertexLitPassWanted(int lightMode, bool lightmapped, bool rgbm)
{
    switch (lightMode)
    {
        case kLightModeAlways: return true;
        case kLightModeVertex: return !lightmapped;
        case kLightModeVertexLM: return lightmapped && !rgbm;
        case kLightModeVertexLMRGBM: return lightmapped && rgbm;
        default: return false;
    }
}

namespace
{
    int MaterialID(const RenderObjectData& o) { return o.material ? o.material->GetInstanceID() : 0; }
}

// Returns from the enclosing comparison when the keys differ and falls through to the next key
// when they are equal. It expands to an if without else, so an else written after a use would bind
// to the macro's own if.
#define NERRA_ORDER(a, b)                                                                                              \
    if ((a) != (b))                                                                                                    \
        return (a) < (b);

// State grouping ranks above distance here. Within a queue the first passes of all objects come
// before any later pass: objects A and B with two passes each draw both first passes, then both
// second ones.
bool VertexLitOpaqueLess(const RenderObjectDataContainer& objects, const VertexLitPassEntry& a,
    const VertexLitPassEntry& b)
{
    const RenderObjectData& x = objects[a.objectIndex];
    const RenderObjectData& y = objects[b.objectIndex];
    NERRA_ORDER(x.sortingLayerValue, y.sortingLayerValue)
    NERRA_ORDER(x.sortingOrder, y.sortingOrder)
    NERRA_ORDER(x.queue, y.queue)
    if (First(a) != First(b))
        return First(a);
    // The batch keys are equal once the next key is passed, so testing x alone is enough to know
    // that neither object is in a static batch.
    NERRA_ORDER(x.lightmapIndex, y.lightmapIndex)
    NERRA_ORDER(x.staticBatchKey, y.staticBatchKey)
    if (x.staticBatchKey == 0)
        NERRA_ORDER(x.materialIndex, y.materialIndex)
    NERRA_ORDER(MaterialID(x), MaterialID(y))
    NERRA_ORDER(PassIndexOf(a.passWord), PassIndexOf(b.passWord))
    if (x.sortDistance != y.sortDistance)
        return x.sortDistance > y.sortDistance;
    // The last tie-break makes the order independent of the sort algorithm. Two entries of one
    // object never get this far, as their pass indices differ.
    return a.objectIndex < b.objectIndex;
}

// Distance ranks right after the queue, so state is grouped only among objects at equal distance.
// The direction is the reverse of the opaque order: of the values -5 and -2, this one draws -5
// first and the opaque one draws -2 first.
bool VertexLitTransparentLess(const RenderObjectDataContainer& objects, const VertexLitPassEntry& a,
    const VertexLitPassEntry& b)
{
    const RenderObjectData& x = objects[a.objectIndex];
    const RenderObjectData& y = objects[b.objectIndex];
    NERRA_ORDER(x.sortingLayerValue, y.sortingLayerValue)
    NERRA_ORDER(x.sortingOrder, y.sortingOrder)
    NERRA_ORDER(x.queue, y.queue)
    NERRA_ORDER(x.sortDistance, y.sortDistance)
    if (First(a) != First(b))
        return First(a);
    NERRA_ORDER(x.lightmapIndex, y.lightmapIndex)
    NERRA_ORDER(x.staticBatchKey, y.staticBatchKey)
    if (x.staticBatchKey == 0)
        NERRA_ORDER(x.materialIndex, y.materialIndex)
    NERRA_ORDER(MaterialID(x), MaterialID(y))
    NERRA_ORDER(PassIndexOf(a.passWord), PassIndexOf(b.passWord))
    return a.objectIndex < b.objectIndex;
}

#undef NERRA_ORDER

void RenderVertexLit(RenderLoop& loop, RenderObjectDataContainer& objects, bool opaque, const VisibleLightList* lights,
    bool linear, bool clearFirst)
{
    if (!Nerra::IsGfxDevice())
        return;
    VertexLitRenderState state(loop, objects);
    BuildPasses(state, lights);
    if (opaque)
        SortPassEntries<&VertexLitOpaqueLess>(state.passes, state.objects);
    else
        SortPassEntries<&VertexLitTransparentLess>(state.passes, state.objects);
    const RenderTexture* current = loop.camera->GetCurrentTargetTexture();
    // sRGB writes need linear rendering and a target that takes them: either no render texture at
    // all or one with the sRGB flag set.
    const bool srgb = linear && (current == nullptr || current->GetSRGBReadWrite());
    Execute(state, srgb, clearFirst);
}
