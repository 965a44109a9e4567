/*
 * Small steps used while a phase's objects are drawn in queue order. A pass is first tested for
 * its required options, and an object's lights are found as a slice of the index array in the
 * culling results. While drawing, entering a greater queue flushes the pending batch and runs the
 * callbacks due. A batch key, filled per object and pass and compared with the previous one, tells
 * whether two draws may share a batch. Nothing here keeps state between calls except the queue
 * stepper, which remembers the last queue entered.
 */
#include "Runtime/Camera/RenderLoops/RenderLoopSteps.h"

#include <cmath>
#include <cstring>

#include "Runtime/Camera/Lighting/RenderLoopCamera.h"
#include "Runtime/Camera/Lighting/CullingResults.h"
#include "Runtime/Camera/Lighting/RenderSettings.h"
#include "Runtime/Filters/Batching/DynamicBatchRenderer.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Misc/QualitySettings.h"
#include "Runtime/Renderers/BaseRenderer.h"
#include "Runtime/Shaders/Material.h"

const QualitySetting* CurrentQualityLevel()
{
    const QualitySettings* quality = GetQualitySettings();
    return quality != nullptr && quality->GetQualitySettingsCount() > 0 ? &quality->GetCurrent() : nullptr;
}

bool PassOptionsMet(const Prismal::Pass& pass, bool softVegetation)
{
    const int options = pass.m_LightModeAndOptions & 0xFFFF;
    // Any option bit above bit 0 rejects the pass, whatever the quality level: options 3 fail even
    // with soft vegetation on, options 1 pass only with it, and options 0 always pass.
    if ((options & ~1) != 0)
        return false;
    return (options & 1) == 0 || softVegetation;
}

ObjectLightIndices GetCulledObjectLights(const RenderLoop& loop, const VisibleLightList* lights,
    const VisibleNode& node)
{
    ObjectLightIndices found;
    const CameraCullingResults* results = loop.cullingResults;
    if (results == nullptr || lights != &results->visibleLights)
        return found;
    // The node must be an element of the results' own visibleNodes array, as its index comes from
    // pointer subtraction; a copy of a node would give a meaningless index.
    const size_t nodeIndex = size_t(&node - results->visibleNodes.data());
    if (nodeIndex + 1 < results->perObjectLightOffsets.size())
    {
        // Each node's lights end where the next node's begin, so the offsets need one entry more
        // than the nodes. With offsets 0, 2, 5, node 1 starts at 2 and has 3 lights.
        const int begin = results->perObjectLightOffsets[nodeIndex];
        found.indices = results->perObjectLightIndices.data() + begin;
        found.count = results->perObjectLightOffsets[nodeIndex + 1] - begin;
    }
    return found;
}

void RenderBatchKey::Set(const RenderObjectData& object, int subShader, int pass)
{
    const VisibleNode& node = *object.visibleNode;
    const BaseRenderer& renderer = *node.renderer;
    rendererType = renderer.GetRendererType();
    transformType = node.transformInfo.transformType;
    inverseScale = node.transformInfo.invScale;
    lodFade = node.lodFade;
    material = object.material;
    shader = object.shader;
    subShaderIndex = subShader;
    passIndex = pass;
    lightmapIndex = object.lightmapIndex;
    const Vector4f scaleOffset =
        object.staticBatchKey != 0 ? Vector4f(1.0f, 1.0f, 0.0f, 0.0f) : renderer.GetLightmapTilingOffset();
    lightmapScaleOffset[0] = scaleOffset.x;
    lightmapScaleOffset[1] = scaleOffset.y;
    lightmapScaleOffset[2] = scaleOffset.z;
    lightmapScaleOffset[3] = scaleOffset.w;
    customPropertiesHash = renderer.GetCustomPropertiesHash();
}

bool RenderBatchKey::Matches(const RenderBatchKey& other) const
{
    // The lightmap values are compared bit for bit, while LOD fades may differ by just under 1/16:
    // 0.50 and 0.55 still match, 0.50 and 0.57 do not.
    return rendererType == other.rendererType && transformType == other.transformType && material == other.material &&
           shader == other.shader && subShaderIndex == other.subShaderIndex && passIndex == other.passIndex &&
           lightmapIndex == other.lightmapIndex &&
           std::memcmp(lightmapScaleOffset, other.lightmapScaleOffset, sizeof(lightmapScaleOffset)) == 0 &&
           customPropertiesHash == other.customPropertiesHash &&
           std::fabs(inverseScale - other.inverseScale) < 1e-6f && std::fabs(lodFade - other.lodFade) < 0.0625f;
}

void BeginPhaseDraws(Nerra::GfxDevice& device, RenderLoop& loop, bool srgb, bool clearFirst)
{
    device.SetViewMatrix(loop.worldToCamera.GetPtr());
    device.SetSRGBWrite(srgb);
    if (clearFirst)
        loop.camera->Clear(false);
}

// Starting one below the phase's first queue makes an object at queueStart itself count as a new
// queue, so its callbacks are not skipped.
RenderQueueSteps::RenderQueueSteps(RenderLoopCamera& camera, const RenderLoop& loop,
    Nerra::DynamicBatchRenderer& batcher)
    : m_Callbacks(camera, loop.queueStart, loop.queueEnd), m_Batcher(batcher), m_LastQueue(loop.queueStart - 1)
{
}

void RenderQueueSteps::Enter(int queue)
{
    if (queue <= m_LastQueue)
        return;
    // The flush comes first so that objects already batched from lower queues are drawn before the
    // callbacks, not after them.
    m_Batcher.Flush();
    m_Callbacks.RunUpTo(queue);
    m_LastQueue = queue;
}

// The object's node, material and shader must not be null, as all three are dereferenced; only the
// settings may be null, and then the ambient light is left as it was.
void ApplyObjectDrawState(Nerra::GfxDevice& device, RenderSettings* settings, const RenderObjectData& object,
    int subShader)
{
    const VisibleNode& node = *object.visibleNode;
    if (settings != nullptr)
        settings->ApplyAmbient();
    SetLODFadeAndInverseScale(device, node.lodFade, node.transformInfo.invScale);
    node.renderer->ApplyCustomProperties(*object.material, *object.shader, subShader);
}
