/*
 * Draws a camera's objects with pre-pass lighting: normals and depth first, then the lights
 * accumulated from them into a buffer, then the objects again with that buffer bound.
 * RenderPrePass is the driver; it sorts the objects, fills the PrePassState that the stages share
 * and calls them in a fixed order, since each reads what an earlier one left in render targets,
 * stencil or global shader properties. Objects without a usable pre-pass sub-shader are handed
 * back as leftovers. The layer tables turn light culling masks into stencil bits, which the base
 * pass writes and the light pass receives.
 */
#include "Runtime/Camera/RenderLoops/PrePassRenderLoop.h"

#include <algorithm>
#include <cmath>

#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/BaseClasses/ModuleInterfaces.h"
#include "Runtime/Camera/Lighting/RenderLoopCamera.h"
#include "Runtime/Camera/RenderLoops/ImageFilters.h"
#include "Runtime/Camera/Lighting/Light.h"
#include "Runtime/Camera/Lighting/LightCulling.h"
#include "Runtime/Camera/Lighting/LightRegistry.h"
#include "Runtime/Camera/Lighting/LightShaderSetup.h"
#include "Runtime/Camera/Lighting/LightmapSettings.h"
#include "Runtime/Camera/RenderLoops/PrePassLighting.h"
#include "Runtime/Camera/Lighting/RenderSettings.h"
#include "Runtime/Camera/RenderLoops/ShadowMap.h"
#include "Runtime/Filters/Batching/DynamicBatchRenderer.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/DirectDrawing.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/GraphicsCaps.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Misc/QualitySettings.h"
#include "Runtime/Renderers/BaseRenderer.h"
#include "Runtime/Renderers/CullingLists.h"
#include "Runtime/Shaders/Properties/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Prismal/PassState.h"
#include "Runtime/Shaders/Properties/PropertySheet.h"
#include "Runtime/Shaders/Prismal/RuntimeShader.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/Properties/ShaderKeywords.h"
#include "Runtime/Textures/BuiltinTextures.h"
#include "Runtime/Textures/RenderTexture.h"
#include "Runtime/Textures/TempRenderTexturePool.h"
#include "Runtime/Textures/Texture2D.h"

LayerStencilTable::LayerStencilTable()
{
    // -1 marks a layer without a stencil bit of its own; StencilBit turns it into 0, so callers
    // can OR the result without testing it.
    for (int& bit : layerBits)
        bit = -1;
}

// Gives 0 both for a layer outside the table and for one without a bit, so a 0 does not tell
// whether the lights leave the layer out: it may also be an excluded layer that came after the
// bits ran out.
int LayerStencilTable::StencilBit(int layer) const
{
    if (layer < 0 || layer >= kLayerCount || layerBits[layer] < 0)
        return 0;
    return layerBits[layer];
}

// ORs the bits of the layers set in layerMask. Layers without a bit add nothing, so a mask made
// only of such layers gives 0.
int LayerStencilTable::StencilBits(uint32_t layerMask) const
{
    int bits = 0;
    for (int layer = 0; layer < kLayerCount; ++layer)
    {
        if ((layerMask >> layer) & 1u)
            bits |= StencilBit(layer);
    }
    return bits;
}

namespace
{
    // lit: the AND of the lights' non-zero culling masks.
    LayerStencilTable LayerStencilTableFromLitLayers(uint32_t lit)
    {
        LayerStencilTable table;
        // A layer counts as excluded as soon as one light with a non-zero mask leaves it out,
        // because lit is an AND. With masks 0xFFFFFFFF and 0xFFFFFEF7, lit is 0xFFFFFEF7 and
        // excludedMask is 0x108: layers 3 and 8.
        table.excludedMask = ~lit;
        for (int layer = 0; layer < LayerStencilTable::kLayerCount; ++layer)
        {
            if (((table.excludedMask >> layer) & 1u) == 0)
                continue;
            // Bits are dealt from the highest downwards in layer order: with layers 3 and 8
            // excluded, layer 3 gets 1 << (kMaxLayerBits - 1) and layer 8 gets 1 << (kMaxLayerBits
            // - 2). Once kMaxLayerBits layers are served, the next ones keep -1.
            if (table.layerCount < LayerStencilTable::kMaxLayerBits)
                table.layerBits[layer] = 1 << (LayerStencilTable::kMaxLayerBits - 1 - table.layerCount);
            // Counted even when no bit was left, so layerCount can exceed kMaxLayerBits; a reader
            // can tell from this that the stencil bits do not cover every excluded layer.
            ++table.layerCount;
        }
        return table;
    }
}

LayerStencilTable BuildLayerStencilTable(const uint32_t* cullingMasks, int count)
{
    // Starts with all layers lit, so no lights, or only lights with an empty mask, give an empty
    // excludedMask and no bits at all.
    uint32_t lit = ~0u;
    for (int i = 0; i < count; ++i)
    {
        // A light with mask 0 reaches no layer. ANDing it in would clear lit, make every layer
        // excluded and use up the few bits on layers that need none.
        if (cullingMasks[i] != 0)
            lit &= cullingMasks[i];
    }
    return LayerStencilTableFromLitLayers(lit);
}

// Same rule as the array overload, taken over the lights of the registry. A null registry gives
// the table without excluded layers.
LayerStencilTable BuildLayerStencilTable(const LightRegistry* lights)
{
    uint32_t lit = ~0u;
    if (lights != nullptr)
    {
        for (const ListElement* link = lights->Begin(); link != lights->End(); link = link->GetNext())
        {
            const uint32_t mask = LightRegistry::FromLink(link).GetCullingMask();
            if (mask != 0)
                lit &= mask;
        }
    }
    return LayerStencilTableFromLitLayers(lit);
}

namespace
{
    using Prismal::kLightModePrePassBase;
    using Prismal::kLightModePrePassFinal;

    const char* const kDepthShaderName = "Hidden/Camera-DepthTexture";
    const char* const kCombineDepthNormalsShaderName = "Hidden/Internal-CombineDepthNormals";
    constexpr float kAmbientSHScale = 3.5449078f;   // 2 sqrt(pi): the first term of the ambient probe

    // Looked up at each use: a restart of the shader system gives names new ids.
    struct PrePassNames
    {
        int lightPos = InternPropertyName("_LightPos");
        int lightDir = InternPropertyName("_LightDir");
        int lightColor = InternPropertyName("_LightColor");
        int lightTexture = InternPropertyName("_LightTexture0");
        int lightBuffer = InternPropertyName("_LightBuffer");
        int lightAsQuad = InternPropertyName("_LightAsQuad");
        int shadowMapTexture = InternPropertyName("_ShadowMapTexture");
        int hdrKeyword = GetShaderKeywordIndex("HDR_LIGHT_PREPASS_ON");
    };
    // Registered at start-up, in their order.
    const PrePassNames s_StartupNames;

    // What the passes keep of each object.
    struct PrePassObject
    {
        // Set to -1 for every object when the normals buffer cannot be had, so the later stages
        // skip them by the same test as ordinary leftovers.
        int subShaderIndex;   // the pre-pass sub-shader, -1: a leftover
        bool insideShadowDistance;
    };

    struct PrePassState
    {
        // Holds the objects by reference and one data entry for each at the same index. The
        // container must therefore be sorted before data is filled, and neither reordered nor
        // resized while the state lives.
        PrePassState(RenderLoop& owner, RenderObjectDataContainer& drawn) : loop(owner), objects(drawn)
        {
            data.reserve(drawn.size());
        }
        RenderLoop& loop;
        RenderObjectDataContainer& objects;
        dynamic_array<PrePassObject> data{kMemTempAlloc};
        Nerra::DynamicBatchRenderer batcher;
        // Grows during the base pass and is read by the light pass, so it is complete only once
        // RenderPrePassBase has returned.
        MinMaxAABB receiverBounds;
        LayerStencilTable layers;
        ColorRGBAf ambient;
        bool lightProbes = false;
        bool hdr = false;
    };

    // Null when there are no quality settings or the list of levels is empty; the caller then
    // works with a shadow distance of 0.
    const QualitySetting* CurrentQuality()
    {
        const QualitySettings* quality = GetQualitySettings();
        return quality != nullptr && quality->GetQualitySettingsCount() > 0 ? &quality->GetCurrent() : nullptr;
    }

    // A name that is not a built-in vector parameter is ignored without a message, so a misspelt
    // name shows only as a value that never arrives in the shaders.
    void SetBuiltinVector(Nerra::GfxDevice& device, const char* name, const Vector4f& value)
    {
        int index = 0;
        if (Nerra::GetBuiltinVectorParamIndex(name, index))
            device.GetBuiltinParamValues().SetVectorParam(index, value);
    }

    int MaterialID(const RenderObjectData& o) { return o.material ? o.material->GetInstanceID() : 0; }

    // Strict ordering for std::sort. Layer, order and queue come first because they fix what must
    // be drawn before what; lightmap, batch key and material then put objects with equal state
    // next to each other, which is what lets the passes build runs. Distance decides only among
    // objects equal in all of these.
    bool PrePassLess(const RenderObjectData& a, const RenderObjectData& b)
    {
        if (a.sortingLayerValue != b.sortingLayerValue)
            return a.sortingLayerValue < b.sortingLayerValue;
        if (a.sortingOrder != b.sortingOrder)
            return a.sortingOrder < b.sortingOrder;
        if (a.queue != b.queue)
            return a.queue < b.queue;
        if (a.lightmapIndex != b.lightmapIndex)
            return a.lightmapIndex < b.lightmapIndex;
        // Descending, unlike the keys above, so objects with a larger batch key come first.
        // Objects with the same key stay adjacent either way.
        if (a.staticBatchKey != b.staticBatchKey)
            return a.staticBatchKey > b.staticBatchKey;
        if (MaterialID(a) != MaterialID(b))
            return MaterialID(a) < MaterialID(b);
        // Farther objects first.
        return a.sortDistance > b.sortDistance;
    }

    // An index already chosen for the object wins; only -1 falls back to the shader's own pre-pass
    // sub-shader. The range check covers both: with 3 sub-shaders, an index of 3 gives -1 and the
    // object becomes a leftover.
    int PrePassSubShader(const RenderObjectData& object)
    {
        const Prismal::RuntimeShader* runtime = object.shader ? object.shader->GetRuntimeShader() : nullptr;
        if (runtime == nullptr)
            return -1;
        const int index =
            object.subShaderIndex != -1 ? object.subShaderIndex : runtime->m_PathSubShaders[Prismal::kRenderPathPrePass];
        return index >= 0 && index < runtime->GetSubShaderCount() ? index : -1;
    }

    bool HasForwardSubShader(const RenderObjectData& object)
    {
        const Prismal::RuntimeShader* runtime = object.shader ? object.shader->GetRuntimeShader() : nullptr;
        return runtime != nullptr && runtime->m_PathSubShaders[Prismal::kRenderPathForward] >= 0;
    }

    // Inside unless its view depth exceeds the distance by more than its bounds' reach along the view axis.
    bool IsInsideShadowDistance(const RenderObjectData& object, const Matrix4x4f& worldToCamera, float distance)
    {
        // The row of the matrix that yields view depth, taken as absolute values and weighted by
        // the box's half sizes, gives the half length of the box along the view axis. Looking
        // straight along z with a half size of 3 in z, reach is 3: at a shadow distance of 40, a
        // view depth of 42 is inside (2 <= 3) and 44 is outside (4 > 3).
        const Vector3f& extent = object.visibleNode->transformInfo.worldAABB.m_Extent;
        const float reach = std::fabs(worldToCamera.Get(2, 0)) * extent.x + std::fabs(worldToCamera.Get(2, 1)) * extent.y +
                            std::fabs(worldToCamera.Get(2, 2)) * extent.z;
        return object.viewDepth - distance <= reach;
    }

    void Encapsulate(MinMaxAABB& box, const AABB& added)
    {
        // AABB stores centre and half size while MinMaxAABB stores corners, so the box is
        // converted first: centre 5 with half size 2 becomes 3 to 7.
        const MinMaxAABB other(added.m_Center - added.m_Extent, added.m_Center + added.m_Extent);
        MinMaxAABB::Combine(box, box, other);
    }

    // Null without a script mapper, for an unknown name and for a shader this device does not
    // support, so callers need a single test before using the result.
    Shader* FindSupportedShader(const char* name)
    {
        const ScriptMapper* mapper = GetScriptMapper();
        Shader* shader = mapper != nullptr ? mapper->FindShader(name) : nullptr;
        return shader != nullptr && shader->IsSupported() ? shader : nullptr;
    }

    // The hidden material of the combine shader, made once per shader and kept.
    Nerra::Material* CombineDepthNormalsMaterial()
    {
        static PPtr<Nerra::Material> kept;
        Shader* shader = FindSupportedShader(kCombineDepthNormalsShaderName);
        if (shader == nullptr)
            return nullptr;
        // The PPtr resolves to null once the material has been destroyed elsewhere, and the code
        // below then makes a new one instead of using a dangling pointer.
        Nerra::Material* material = kept;
        if (material != nullptr && material->GetShader() == shader)
            return material;
        // Made for a shader the name no longer finds: made again for this one.
        if (material != nullptr)
            DestroyObjectChecked(material);
        material = Nerra::Material::CreateMaterial(shader, 13);
        kept = material;
        return material;
    }

    // Null when there is no pool, no texture or no device surface for it. On success the caller
    // owns the texture's release, which the stages here settle by recording it with the loop.
    RenderTexture* TakeScreenTemporary(int depthFormat, int colorFormat)
    {
        TempRenderTexturePool* pool = GetTempRenderTexturePool();
        RenderTexture* texture = pool != nullptr
                                     ? pool->GetTemporary(-1, -1, depthFormat, colorFormat, 0,
                                           TempRenderTexturePool::kReadWriteLinear, 1)
                                     : nullptr;
        if (texture == nullptr)
            return nullptr;
        texture->SetFilterMode(0);
        if (RenderTexture::EnsureCreated(texture) == nullptr)
        {
            // The pool has already lent the texture out, so it has to go back even though it could
            // not be created; otherwise it would stay taken.
            pool->ReleaseTemporary(texture);
            return nullptr;
        }
        return texture;
    }

    // The depth surface the camera itself will draw to. The base pass binds it beside the normals
    // buffer, so the depth and stencil written there are still in place when the final pass draws
    // to the camera's target.
    Nerra::RenderSurfaceBase* CameraTargetDepth(RenderLoopCamera& camera)
    {
        if (RenderTexture* current = camera.GetCurrentTargetTexture())
            return current->GetDepthSurfaceHandle();
        return camera.GetTargetDepthSurface();
    }

    // Makes the camera's target the render target again.
    void ActivateCameraTarget(RenderLoopCamera& camera)
    {
        // Needed after each stage that bound a temporary as its target, before anything is cleared
        // or drawn in the camera's own.
        camera.SetupRender(RenderLoopCamera::kRenderFlagSetRenderTarget);
    }

    // The base pass: normals of every pre-pass object into a new buffer, the stencil classification into
    // the camera's depth surface; leftovers collected.
    RenderTexture* RenderPrePassBase(PrePassState& state, RenderObjectDataContainer& leftovers)
    {
        Nerra::GfxDevice& device = Nerra::GetGfxDevice();
        RenderLoop& loop = state.loop;
        RenderLoopCamera& camera = *loop.camera;
        device.SetNormalizationBackface(0, false);
        Nerra::GfxStencilState description;
        description.stencilEnable = true;
        // 0xEF leaves bit 4 (0x10) out of the write mask, so whatever that bit holds survives the
        // base pass. Func always with replace means each pixel that passes the depth test takes
        // the reference value of the object drawn there, so the nearest opaque object's
        // classification is what remains.
        description.readMask = 0xFF;
        description.writeMask = 0xEF;
        description.stencilFuncFront = description.stencilFuncBack = Nerra::kFuncAlways;
        description.stencilPassOpFront = description.stencilPassOpBack = Nerra::kStencilOpReplace;
        const Nerra::DeviceStencilState* stencil = device.CreateStencilState(description);

        RenderTexture* normals = TakeScreenTemporary(0, 0);
        if (normals == nullptr)
        {
            // Without a normals buffer nothing is lit: every object goes to the forward loop.
            for (size_t i = 0; i < state.objects.size(); ++i)
            {
                // Besides handing the object over, the entry is marked as a leftover; without this
                // the final pass would draw it too and the forward loop would draw it a second
                // time.
                state.data[i].subShaderIndex = -1;
                leftovers.push_back(state.objects[i]);
            }
            return nullptr;
        }
        Nerra::RenderSurfaceBase* color = normals->GetColorSurfaceHandle();
        const bool clearsNothing = camera.GetClearFlags() == RenderLoopCamera::kDontClear;
        RenderTexture::SetActiveTargets(1, &color, CameraTargetDepth(camera), normals, 0, -1, clearsNothing ? 4 : 12);
        // Recorded with the loop and not released at the end of this function, because the light
        // pass and the depth-normals combine still read it.
        AddRenderLoopTempBuffer(loop, normals);
        const float black[4] = { 0, 0, 0, 0 };
        // A camera that clears nothing expects the depth already in its surface to count, so only
        // the normals are cleared. Otherwise colour, depth and stencil start from 0, 1 and 0.
        Nerra::ClearRenderTarget(clearsNothing ? Nerra::kGfxClearColor : Nerra::kGfxClearAll, black, 1.0f, 0);
        device.SetViewMatrix(loop.worldToCamera.GetPtr());

        // State of the previously drawn object, against which the next one is compared. valid
        // stays false until one has been drawn, so the first object always starts a new run.
        struct Last
        {
            int transformType = -1;
            const Nerra::Material* material = nullptr;
            const Shader* shader = nullptr;
            int subShader = -1;
            uint32_t propertiesHash = 0;
            float inverseScale = 0.0f;
            float lodFade = 0.0f;
            bool valid = false;
        } last;
        int runLength = 0;   // objects of the run before this one
        int lastPass = -1;
        int lastStencil = -1;
        const Nerra::ChannelBindings* channels = nullptr;

        for (size_t i = 0; i < state.objects.size(); ++i)
        {
            const RenderObjectData& object = state.objects[i];
            const PrePassObject& data = state.data[i];
            const VisibleNode& node = *object.visibleNode;
            BaseRenderer& renderer = *node.renderer;
            // Leftovers are not drawn here, but those that receive shadows within range still
            // widen the receiver bounds. They leave last untouched, so a leftover between two
            // matching objects does not break their run.
            if (data.subShaderIndex < 0)
            {
                if (data.insideShadowDistance && renderer.GetReceiveShadows())
                    Encapsulate(state.receiverBounds, node.transformInfo.worldAABB);
                leftovers.push_back(object);
                continue;
            }
            // Fade may differ by up to a sixteenth from the previous object here, while the final
            // pass demands near equality: neighbours with fades 0.50 and 0.55 can share a run in
            // this pass but not in that one.
            const bool same = last.valid && last.transformType == node.transformInfo.transformType &&
                              last.material == object.material && last.shader == object.shader &&
                              last.subShader == data.subShaderIndex &&
                              last.propertiesHash == renderer.GetCustomPropertiesHash() &&
                              std::fabs(last.inverseScale - node.transformInfo.invScale) < 1e-6f &&
                              std::fabs(last.lodFade - node.lodFade) < 0.0625f;
            if (same && object.staticBatchKey != 0)
                ++runLength;
            else
            {
                // Queued geometry must be drawn before the fade, scale and properties below
                // change, or it would be drawn with the next object's values. Resetting lastPass
                // and lastStencil forces the pass to be set afresh.
                state.batcher.Flush();
                runLength = 0;
                lastPass = -1;
                lastStencil = -1;
            }
            last.valid = true;
            last.transformType = node.transformInfo.transformType;
            last.material = object.material;
            last.shader = object.shader;
            last.subShader = data.subShaderIndex;
            last.propertiesHash = renderer.GetCustomPropertiesHash();
            last.inverseScale = node.transformInfo.invScale;
            last.lodFade = node.lodFade;

            SetLODFadeAndInverseScale(device, node.lodFade, node.transformInfo.invScale);
            renderer.ApplyCustomProperties(*object.material, *object.shader, data.subShaderIndex);
            int value;
            // Objects with a lightmap index below 254 are classified as plain geometry. The others
            // also get the dynamic bit unless light probes apply to them; with lightProbes false
            // that is every one of them.
            if (object.lightmapIndex < 254)
                value = kPrePassStencilGeometry;
            else if (state.lightProbes && renderer.GetRendererType() != kRendererIntermediateMesh)
                value = kPrePassStencilGeometry;
            else
                value = kPrePassStencilGeometry | kPrePassStencilDynamic;
            // Beyond the shadow distance, or not receiving shadows: the lights draw these pixels unshadowed.
            if (!data.insideShadowDistance || !renderer.GetReceiveShadows())
                value |= kPrePassStencilBeyondShadows;
            // The classification is one stencil value made of flags: an object with index 255, in
            // shadow range, receiving shadows and on a layer no light excludes ends up as geometry
            // | dynamic. The layer bit lets pixels of an excluded layer be told apart later.
            value |= state.layers.StencilBit(renderer.GetLayer());

            const Prismal::SubShader& subShader = object.shader->GetRuntimeShader()->GetSubShader(data.subShaderIndex);
            for (int p = 0; p < subShader.GetPassCount(); ++p)
            {
                if (subShader.GetPass(p)->GetLightMode() != kLightModePrePassBase)
                    continue;
                // The stencil value is part of the batch state as well: two objects with the same
                // material but on differently classified layers must not go into one draw, since a
                // draw has a single reference value.
                if (p != lastPass || value != lastStencil)
                {
                    state.batcher.Flush();
                    device.SetStencilState(stencil, value);
                    channels = object.material->SetPassWithShader(p, object.shader, data.subShaderIndex);
                    lastPass = p;
                    lastStencil = value;
                }
                else if (runLength < 2)
                {
                    device.SetStencilState(stencil, value);
                    channels = object.material->SetPassWithShader(p, object.shader, data.subShaderIndex);
                }
                if (channels != nullptr)
                    state.batcher.Add(renderer, object.subsetIndex, *channels, node.transformInfo.worldMatrix,
                        node.transformInfo.transformType);
            }
            Encapsulate(state.receiverBounds, node.transformInfo.worldAABB);
        }
        // Draws what the last run left queued. Without it those objects would be absent from the
        // normals, depth and stencil that the lights read.
        state.batcher.Flush();
        return normals;
    }

    // The ES 2 strategy: every pre-pass object's base passes drawn again into a depth texture of its own.
    RenderTexture* RenderDepthTextureAgain(PrePassState& state)
    {
        // Costs a second trip through the geometry, but needs no way to read the camera's depth
        // surface. Objects marked as leftovers are skipped; the driver adds them afterwards where
        // they are wanted.
        Nerra::GfxDevice& device = Nerra::GetGfxDevice();
        RenderTexture* depth = TakeScreenTemporary(2, 1);
        if (depth == nullptr)
            return nullptr;
        RenderTexture::SetActive(depth);
        const float black[4] = { 0, 0, 0, 0 };
        Nerra::ClearRenderTarget(Nerra::kGfxClearAll, black, 1.0f, 0);
        device.SetViewMatrix(state.loop.worldToCamera.GetPtr());
        for (size_t i = 0; i < state.objects.size(); ++i)
        {
            const RenderObjectData& object = state.objects[i];
            const PrePassObject& data = state.data[i];
            if (data.subShaderIndex < 0)
                continue;
            const VisibleNode& node = *object.visibleNode;
            BaseRenderer& renderer = *node.renderer;
            SetLODFadeAndInverseScale(device, node.lodFade, node.transformInfo.invScale);
            renderer.ApplyCustomProperties(*object.material, *object.shader, data.subShaderIndex);
            const Prismal::SubShader& subShader = object.shader->GetRuntimeShader()->GetSubShader(data.subShaderIndex);
            for (int p = 0; p < subShader.GetPassCount(); ++p)
            {
                if (subShader.GetPass(p)->GetLightMode() != kLightModePrePassBase)
                    continue;
                const Nerra::ChannelBindings* channels =
                    object.material->SetPassWithShader(p, object.shader, data.subShaderIndex);
                if (channels == nullptr)
                    continue;
                state.batcher.Add(renderer, object.subsetIndex, *channels, node.transformInfo.worldMatrix,
                    node.transformInfo.transformType);
                // Flushed after each pass of each object, so no run tracking is needed: no state
                // can change while geometry is still queued.
                state.batcher.Flush();
            }
        }
        return depth;
    }

    // The ES 3 strategy: the device copies the depth the base pass left into a depth texture.
    RenderTexture* ResolveDepthTexture(RenderLoopCamera& camera)
    {
        const RenderTexture* target = camera.GetCurrentTargetTexture();
        // Takes the depth format of the camera's target texture so that source and copy match;
        // with the back buffer there is no texture to ask and format 2 is used.
        RenderTexture* depth = TakeScreenTemporary(target != nullptr ? target->GetDepthFormat() : 2, 1);
        if (depth == nullptr)
            return nullptr;
        // Has to follow the base pass directly: it copies the depth that pass wrote, before the
        // light pass or the leftovers bind targets of their own.
        Nerra::GetGfxDevice().ResolveDepthIntoTexture(depth->GetColorSurfaceHandle(), depth->GetDepthSurfaceHandle());
        return depth;
    }

    // Draws the pre-pass objects a second time, now to the camera's target with the light buffer
    // bound. A null lightBuffer is allowed; a built-in texture then takes its place.
    void RenderPrePassFinal(PrePassState& state, RenderTexture* lightBuffer, bool linear)
    {
        Nerra::GfxDevice& device = Nerra::GetGfxDevice();
        RenderLoop& loop = state.loop;
        RenderLoopCamera& camera = *loop.camera;
        device.SetNormalizationBackface(0, false);
        ActivateCameraTarget(camera);
        const RenderTexture* target = camera.GetCurrentTargetTexture();
        // The device converts to sRGB on write only in linear rendering without HDR, and only when
        // the target is the back buffer or a texture flagged as sRGB. An HDR target keeps linear
        // values.
        device.SetSRGBWrite(!state.hdr && linear && (target == nullptr || target->GetSRGBReadWrite()));
        camera.Clear(true);
        device.SetViewMatrix(loop.worldToCamera.GetPtr());

        const PrePassNames names;
        Prismal::PropertySheet* globals = Prismal::GetGlobalProperties();
        if (lightBuffer != nullptr)
            globals->SetTextureWithPlacement(lightBuffer, names.lightBuffer);
        else
        {
            Texture* fallback = state.hdr ? static_cast<Texture*>(GetBuiltinBlackTexture())
                                          : static_cast<Texture*>(GetBuiltinWhiteTexture());
            globals->SetTextureWithScaleOffset(names.lightBuffer, fallback, 1.0f, 1.0f, 0.0f, 0.0f);
        }
        // Keywords are global and outlast this camera, so the keyword is also switched off
        // explicitly; otherwise a camera without HDR would inherit it from an HDR camera rendered
        // before it.
        if (state.hdr)
            g_ShaderKeywords.Enable(names.hdrKeyword);
        else
            g_ShaderKeywords.Disable(names.hdrKeyword);

        const LightmapSettings* lightmaps = GetLightmapSettingsPtr();
        // Only the constant term is filled, one value for each colour channel, so the ambient is
        // the same from all directions and for every object. An ambient of 0.2 gives 0.2 * 3.5449
        // = about 0.709.
        float sh[27] = {};
        sh[0] = state.ambient.r * kAmbientSHScale;
        sh[1] = state.ambient.g * kAmbientSHScale;
        sh[2] = state.ambient.b * kAmbientSHScale;

        struct Last
        {
            int transformType = -1;
            const Nerra::Material* material = nullptr;
            int subShader = -1;
            int lightmapIndex = -1;
            Vector4f lightmapScaleOffset;
            float inverseScale = 0.0f;
            float lodFade = 0.0f;
            uint32_t propertiesHash = 0;
            bool valid = false;
        } last;
        int runLength = 0;
        int lastPass = -1;
        const Nerra::ChannelBindings* channels = nullptr;

        for (size_t i = 0; i < state.objects.size(); ++i)
        {
            const RenderObjectData& object = state.objects[i];
            const PrePassObject& data = state.data[i];
            if (data.subShaderIndex < 0)
                continue;
            const VisibleNode& node = *object.visibleNode;
            BaseRenderer& renderer = *node.renderer;
            // Statically batched objects use the identity scale and offset in place of the
            // renderer's own, so differing renderer values cannot split a static batch into
            // separate runs.
            const Vector4f scaleOffset =
                object.staticBatchKey != 0 ? Vector4f(1.0f, 1.0f, 0.0f, 0.0f) : renderer.GetLightmapTilingOffset();
            // Stricter than in the base pass: the lightmap and its placement count too, because
            // they are set once for the run. Without a static batch key an object is always a run
            // of its own.
            const bool same = last.valid && object.staticBatchKey != 0 &&
                              last.transformType == node.transformInfo.transformType &&
                              last.material == object.material && last.subShader == data.subShaderIndex &&
                              last.lightmapIndex == object.lightmapIndex && last.lightmapScaleOffset == scaleOffset &&
                              std::fabs(last.inverseScale - node.transformInfo.invScale) < 1e-6f &&
                              std::fabs(last.lodFade - node.lodFade) < 1e-6f &&
                              last.propertiesHash == renderer.GetCustomPropertiesHash();
            if (same)
                ++runLength;
            else
            {
                // As in the base pass, queued objects are drawn before the fade, scale and
                // properties of the next one are applied.
                state.batcher.Flush();
                runLength = 0;
                lastPass = -1;
            }
            last.valid = true;
            last.transformType = node.transformInfo.transformType;
            last.material = object.material;
            last.subShader = data.subShaderIndex;
            last.lightmapIndex = object.lightmapIndex;
            last.lightmapScaleOffset = scaleOffset;
            last.inverseScale = node.transformInfo.invScale;
            last.lodFade = node.lodFade;
            last.propertiesHash = renderer.GetCustomPropertiesHash();

            SetLODFadeAndInverseScale(device, node.lodFade, node.transformInfo.invScale);
            renderer.ApplyCustomProperties(*object.material, *object.shader, data.subShaderIndex);
            const Prismal::SubShader& subShader = object.shader->GetRuntimeShader()->GetSubShader(data.subShaderIndex);
            for (int p = 0; p < subShader.GetPassCount(); ++p)
            {
                if (subShader.GetPass(p)->GetLightMode() != kLightModePrePassFinal)
                    continue;
                if (p != lastPass)
                {
                    state.batcher.Flush();
                    lastPass = p;
                }
                if (runLength < 2 || channels == nullptr)
                {
                    if (lightmaps != nullptr)
                    {
                        const float offsets[4] = { scaleOffset.x, scaleOffset.y, scaleOffset.z, scaleOffset.w };
                        SetupLightmaps(*lightmaps, object.lightmapIndex, offsets, false);
                    }
                    SetSHConstants(sh, device.GetBuiltinParamValues());
                    channels = object.material->SetPassWithShader(p, object.shader, data.subShaderIndex);
                }
                if (channels != nullptr)
                    state.batcher.Add(renderer, object.subsetIndex, *channels, node.transformInfo.worldMatrix,
                        node.transformInfo.transformType);
            }
        }
        state.batcher.Flush();
        // Device state outlives this function; left on, the conversion would also apply to the
        // depth-normals blit that may follow.
        device.SetSRGBWrite(false);
    }

    // Null when the combine shader is unavailable or no temporary can be had; in both cases the
    // global texture property is left as it was.
    RenderTexture* RenderDepthNormals(RenderLoop& loop)
    {
        Nerra::Material* material = CombineDepthNormalsMaterial();
        if (material == nullptr)
            return nullptr;
        RenderTexture* texture = TakeScreenTemporary(0, 0);
        if (texture == nullptr)
            return nullptr;
        AddRenderLoopTempBuffer(loop, texture);
        RenderTexture::SetActive(texture);
        const float clear[4] = { 0.5f, 0.5f, 1.0f, 1.0f };
        Nerra::ClearRenderTarget(Nerra::kGfxClearColor, clear, 1.0f, 0);
        // No source texture is passed, so whatever the shader samples must already be set as a
        // global property. This is why the driver publishes the depth and normals textures well
        // before this step.
        BlitWithMaterial(nullptr, texture, material, 0, true);
        Prismal::GetGlobalProperties()->SetTexture(InternPropertyName("_CameraDepthNormalsTexture"), texture);
        ActivateCameraTarget(*loop.camera);
        return texture;
    }
}

// Appends to leftovers and may return null for each output texture. The objects container is
// reordered in place, so callers must not keep indices into it across this call.
void RenderPrePass(RenderLoop& loop, RenderObjectDataContainer& objects, RenderObjectDataContainer& leftovers,
    RenderTexture*& outDepthTexture, RenderTexture*& outDepthNormalsTexture, RenderTexture*& outScreenShadow,
    const VisibleLightList& lights, bool linear, bool& outDepthIsOwnSurface)
{
    // Cleared before the first return, so without a device the caller sees null textures and false
    // instead of stale values; leftovers then stays as it was passed in.
    outDepthTexture = nullptr;
    outDepthNormalsTexture = nullptr;
    outScreenShadow = nullptr;
    outDepthIsOwnSurface = false;
    if (!Nerra::IsGfxDevice())
        return;
    Nerra::GfxDevice& device = Nerra::GetGfxDevice();
    RenderLoopCamera& camera = *loop.camera;

    // 1. Sorted in place; the pre-pass sub-shader and shadow range of each object.
    std::sort(objects.begin(), objects.end(), PrePassLess);
    // Created only after the sort, because the entries pushed below are matched to the objects by
    // index.
    PrePassState state(loop, objects);
    const QualitySetting* quality = CurrentQuality();
    // Without quality settings the distance is 0, and only objects whose bounds reach back to the
    // camera plane count as inside.
    const float shadowDistance = quality != nullptr ? quality->shadowDistance : 0.0f;
    for (const RenderObjectData& object : objects)
    {
        PrePassObject data;
        data.subShaderIndex = PrePassSubShader(object);
        data.insideShadowDistance = IsInsideShadowDistance(object, loop.worldToCamera, shadowDistance);
        state.data.push_back(data);
    }
    state.hdr = camera.GetUsingHDR();

    // 2. Fade terms and ambient.
    Vector4f fadeTerms, fadeCenter;
    // fadeTerms is used twice: as a shader parameter here and as an argument of the light pass, so
    // both fade shadows by the same numbers.
    CalculateShadowFadeParams(camera, 1.0f, fadeTerms, fadeCenter);
    SetBuiltinVector(device, "nerra_LightmapFade", fadeTerms);
    SetBuiltinVector(device, "nerra_ShadowFadeCenterAndType", fadeCenter);
    // Used only when there are no render settings. The conversion below applies to either source:
    // in linear rendering 0.2 becomes about 0.033.
    state.ambient = ColorRGBAf(0.2f, 0.2f, 0.2f, 1.0f);
    if (const RenderSettings* settings = GetRenderSettingsPtr())
        state.ambient = settings->GetAmbientLight();
    if (linear)
        state.ambient = GammaToLinearSpace(state.ambient);
    SetBuiltinVector(device, "nerra_Ambient",
        Vector4f(state.ambient.r, state.ambient.g, state.ambient.b, state.ambient.a));

    // 3. The target exists; the layers the lights leave out.
    RenderTexture* target = camera.GetCurrentTargetTexture();
    // The base pass binds this texture's depth surface, so its device surfaces have to exist
    // before then.
    if (target != nullptr)
        RenderTexture::EnsureCreated(target);
    // Built from all registered lights and not from the visible list, and before the base pass,
    // which writes the bits into the stencil. The light pass gets the same table, so both agree on
    // which bit stands for which layer.
    state.layers = BuildLayerStencilTable(GetLightRegistryPtr());
    // Light probes never resolve here (no light-probe data loads), so no object uses them.
    state.lightProbes = false;

    // 4, 5. Passes set no stencil of their own until the final pass.
    Prismal::SetStencilAllowed(false);
    // Runs with pass stencil switched off: a shader's own stencil state would otherwise replace
    // the classification the light pass depends on.
    RenderTexture* normals = RenderPrePassBase(state, leftovers);

    // 6. The depth texture by device.
    RenderTexture* depth = nullptr;
    // On other devices depth stays null: no texture is published, step 7 is skipped and the light
    // pass gets a default TextureID.
    switch (device.GetRenderer())
    {
        case Nerra::kGfxRendererOpenGLES20:
            depth = RenderDepthTextureAgain(state);
            break;
        case Nerra::kGfxRendererOpenGLES30:
            depth = ResolveDepthTexture(camera);
            break;
        default: break;
    }
    if (depth != nullptr)
    {
        AddRenderLoopTempBuffer(loop, depth);
        // Tells the caller that depth lives in a texture apart from the camera's depth surface, so
        // what is drawn to one later does not show up in the other.
        outDepthIsOwnSurface = true;
        Prismal::GetGlobalProperties()->SetTexture(InternPropertyName("_CameraDepthTexture"), depth);
    }
    outDepthTexture = depth;
    if (normals != nullptr)
        Prismal::GetGlobalProperties()->SetTexture(InternPropertyName("_CameraNormalsTexture"), normals);

    // 7. Leftovers into the depth texture.
    const VisibleLight* main = lights.GetMainLight();
    // Leftovers matter to the main light only when its shadows are really drawn: it must be
    // directional, cast shadows, and still have a light object with a shadow type other than 0.
    const bool mainShadows = main != nullptr && main->type == kLightTypeDirectional && main->castsShadows &&
                             main->light != nullptr && main->light->GetShadowType() != 0;
    const bool cameraAsks = (camera.GetDepthTextureMode() & RenderLoopCamera::kDepthTexDepthBit) != 0;
    if (depth != nullptr && Nerra::GetGraphicsCaps().hasNativeDepthTexture && !leftovers.empty() &&
        (cameraAsks || mainShadows))
    {
        if (Shader* shader = FindSupportedShader(kDepthShaderName))
        {
            // Not cleared: the leftovers are added to the depth of the pre-pass objects already in
            // the texture.
            RenderTexture::SetActive(depth);
            if (cameraAsks)
                RenderObjectsWithReplacementShader(leftovers, *shader, "RenderType");
            else
            {
                // The camera did not ask for depth, so only what the screen-space shadows need is
                // drawn: leftovers that receive shadows and have a forward sub-shader. Others
                // would cost draws without a reader for their depth.
                RenderObjectDataContainer receivers(kMemTempAlloc);
                for (const RenderObjectData& object : leftovers)
                {
                    if (object.visibleNode->renderer->GetReceiveShadows() && HasForwardSubShader(object))
                        receivers.push_back(object);
                }
                RenderObjectsWithReplacementShader(receivers, *shader, "RenderType");
            }
        }
    }

    // 8. The light pass.
    RenderTexture* lightBuffer = nullptr;
    RenderTexture* screenShadow = nullptr;
    // normals may be null here when the base pass could not get its buffer. The light pass must
    // come after step 7, since the shadows it collects in screen space are read at the depths
    // stored by then.
    RenderPrePassLights(loop, lights, target, depth != nullptr ? depth->GetTextureID() : Nerra::TextureID(), normals,
        lightBuffer, fadeTerms, state.layers, state.receiverBounds, screenShadow);
    outScreenShadow = screenShadow;

    // 9. Passes set their stencil again; the stencil cleared when the camera asks.
    Prismal::SetStencilAllowed(true);
    // Only possible after the lights, which test the classification. The light pass may have left
    // another target bound, so the camera's is activated first; colour and depth are not touched.
    if (camera.GetClearStencilAfterLightingPass())
    {
        ActivateCameraTarget(camera);
        const float black[4] = { 0, 0, 0, 0 };
        Nerra::ClearRenderTarget(Nerra::kGfxClearStencil, black, 1.0f, 0);
    }

    // 10. The final pass.
    RenderPrePassFinal(state, lightBuffer, linear);
    // The light pass returns this buffer unrecorded, unlike the screen shadow, so it is recorded
    // here and goes the way of the other temporaries.
    if (lightBuffer != nullptr)
        AddRenderLoopTempBuffer(loop, lightBuffer);

    // 11. Depth and normals combined.
    if ((camera.GetDepthTextureMode() & RenderLoopCamera::kDepthTexDepthNormalsBit) != 0)
        outDepthNormalsTexture = RenderDepthNormals(loop);

    // 12. The loop's view again, the front face reset.
    device.SetViewMatrix(loop.worldToCamera.GetPtr());
    // The stages before this one set views and targets of their own, so the caller's forward loop
    // would otherwise start from whatever the last of them left.
    device.SetNormalizationBackface(0, false);
}
