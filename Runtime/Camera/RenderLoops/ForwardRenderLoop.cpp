/*
 * Draws a camera's visible objects in the forward path. RenderForward has BuildPasses choose a
 * sub-shader and lights for each object, note the shadow receivers and list the wanted passes. It
 * then sorts that list, and Execute renders the shadow maps and walks the entries, batching
 * neighbours whose state matches. The steps share one ForwardRenderState, where objectData runs
 * parallel to the objects because a pass entry finds both by the same object index. Light sets lie
 * as bytes in one growing array, so they are stored by offset, and a reference to one holds only
 * until the next is added.
 */
#include "Runtime/Camera/RenderLoops/ForwardRenderLoop.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ModuleInterfaces.h"
#include "Runtime/Camera/Lighting/RenderLoopCamera.h"
#include "Runtime/Camera/Lighting/CullingResults.h"
#include "Runtime/Camera/Lighting/Light.h"
#include "Runtime/Camera/Lighting/LightCulling.h"
#include "Runtime/Camera/Lighting/LightSelection.h"
#include "Runtime/Camera/Lighting/LightShaderSetup.h"
#include "Runtime/Camera/Lighting/LightmapSettings.h"
#include "Runtime/Camera/Lighting/RenderSettings.h"
#include "Runtime/Camera/RenderLoops/ScreenSpaceShadows.h"
#include "Runtime/Camera/Lighting/ShadowCulling.h"
#include "Runtime/Camera/RenderLoops/ShadowKeywords.h"
#include "Runtime/Camera/RenderLoops/ShadowMap.h"
#include "Runtime/Camera/RenderLoops/VertexLitRenderLoop.h"
#include "Runtime/Filters/Batching/DynamicBatchRenderer.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Geometry/Intersection.h"
#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/GraphicsCaps.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Misc/QualitySettings.h"
#include "Runtime/Renderers/BaseRenderer.h"
#include "Runtime/Shaders/Properties/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Properties/PropertySheet.h"
#include "Runtime/Shaders/Prismal/RuntimeShader.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/Properties/ShaderKeywords.h"
#include "Runtime/Textures/RenderTexture.h"
#include "Runtime/Textures/TempRenderTexturePool.h"
#include "Runtime/Transform/Transform.h"

namespace
{
    using Prismal::kLightModeAlways;
    using Prismal::kLightModeForwardAdd;
    using Prismal::kLightModeForwardBase;
    using Prismal::kLightModeVertex;
    using Prismal::kLightModeVertexLM;
    using Prismal::kLightModeVertexLMRGBM;

    // World units added on each side of a receiver box, so even a flat receiver gives a box 0.02
    // thick.
    constexpr float kReceiverBoundsGrowth = 0.01f;

    // The lights of an object when the camera culled none.
    const VisibleLightList s_NoLights;

    // The global texture every bound shadow map goes to. Looked up at each use: a restart of the shader
    // system (CleanupGlobals) gives names new ids.
    int ShadowMapTextureName() { return InternPropertyName("_ShadowMapTexture"); }

    struct ForwardObjectData
    {
        // Byte offset into ForwardRenderState::lightSets. A pointer would dangle when that array
        // grows.
        int lightSetOffset;
        int subShaderIndex;   // -1: not drawn
        // True when the shader had no forward sub-shader and a vertex-lit one was taken. It
        // changes both the light selection and the passes that are wanted.
        bool vertexLitFallback;
    };

    // A light whose additive passes sample a shadow map. There is one entry per light, and its
    // bounds join the boxes of the receivers it lights. The map is null until Execute renders it,
    // stays null if that yields nothing, and goes back to the temporary pool at the end of
    // Execute.
    struct ShadowedLight
    {
        const VisibleLight* light;
        RenderTexture* shadowMap;
        Matrix4x4f worldToShadow;
        MinMaxAABB receiverBounds;
    };

    // What two pass entries must share for the second to reuse the device state of the first. The
    // light set is held by pointer, which works because no set is added once drawing starts.
    struct ForwardBatchState : RenderBatchKey
    {
        int lightMode = -1;
        const ForwardLightSet* lights = nullptr;
        bool receivesShadows = false;
    };

    // Compares contents and not addresses, because each object has a set of its own even when its
    // neighbour is lit by the same lights.
    bool SameLightSet(const ForwardLightSet& a, const ForwardLightSet& b)
    {
        if (a.mainLight != b.mainLight || a.pixelLightCount != b.pixelLightCount ||
            a.vertexLightCount != b.vertexLightCount)
            return false;
        // A byte comparison is stricter than a float one: 0.0 and -0.0 differ. Such a mismatch
        // costs only an extra state setup.
        if (std::memcmp(a.sh, b.sh, sizeof(a.sh)) != 0)
            return false;
        if (std::fabs(a.lastPixelLightWeight - b.lastPixelLightWeight) > 1e-6f ||
            std::fabs(a.lastVertexLightWeight - b.lastVertexLightWeight) > 1e-6f)
            return false;
        const VisibleLight* const* left = a.GetLights();
        const VisibleLight* const* right = b.GetLights();
        // Order counts, so the same lights listed differently do not match. The counts were found
        // equal above, which keeps the index in range for both lists.
        for (int i = 0; i < a.GetTotalLightCount(); ++i)
        {
            if (left[i] != right[i])
                return false;
        }
        return true;
    }

    bool operator==(const ForwardBatchState& a, const ForwardBatchState& b)
    {
        // A state without a light set equals nothing, not even itself. Execute relies on this for
        // its first entry.
        return a.Matches(b) && a.lightMode == b.lightMode && a.receivesShadows == b.receivesShadows &&
               a.lights != nullptr && b.lights != nullptr && SameLightSet(*a.lights, *b.lights);
    }

    struct ForwardRenderState
    {
        explicit ForwardRenderState(RenderLoop& owner, RenderObjectDataContainer& drawn) : loop(owner), objects(drawn)
        {
            // These are starting capacities, not limits. An object with more than two passes just
            // makes the pass list grow.
            objectData.reserve(drawn.size());
            lightSets.reserve(drawn.size() * kForwardLightSetBytesPerObject);
            passes.reserve(drawn.size() * 2);
        }

        RenderLoop& loop;
        RenderObjectDataContainer& objects;
        dynamic_array<ForwardObjectData> objectData{kMemTempAlloc};
        dynamic_array<uint8_t> lightSets{kMemTempAlloc};
        dynamic_array<ForwardPassEntry> passes{kMemTempAlloc};
        // Union of the boxes of receivers whose main light is mainShadowLight. Receivers with
        // another main light do not add to it.
        MinMaxAABB mainReceiverBounds;
        dynamic_array<ShadowedLight> shadowedLights{kMemTempAlloc};
        // Object indices of everything in shadow range, including renderers that have receiving
        // switched off. The screen-space shadow collection is given this list.
        dynamic_array<int> shadowReceivers{kMemTempAlloc};
        Nerra::DynamicBatchRenderer batcher;

        // The first shadow-casting main light met among the receivers. The base pass supports this
        // one light's shadows, and Execute sets it back to null when no map could be made.
        const VisibleLight* mainShadowLight = nullptr;
        RenderTexture* mainShadowMap = nullptr;
        Matrix4x4f mainWorldToShadow;
        bool shadowsOn = false;
        float shadowDistance = 0.0f;

        const ForwardLightSet& LightSet(int objectIndex) const
        {
            // The reference points into the byte array, so it must not be kept across another
            // SelectForwardObjectLights call.
            return GetForwardLightSet(lightSets, size_t(objectData[objectIndex].lightSetOffset));
        }
    };

    // Undoes the packing at the end of BuildPasses: pass index in the low byte, light mode in the
    // byte above. Pass 2 with light mode 3 gives 0x0302 before the flags are added, and this
    // returns 3.
    int LightModeOf(uint32_t word) { return int((word >> 8) & 0xFF); }
    int PassIndexOf(uint32_t word) { return int(word & kForwardPassIndexMask); }

    using Nerra::SetBuiltinVector;
    using Nerra::SetBuiltinMatrix;

    // A light casts shadows this frame only when its shadows are on too.
    bool CastsShadows(const VisibleLight& light)
    {
        return light.castsShadows && light.light != nullptr && light.light->GetShadowType() != 0;
    }

    // Receivers inside the camera's shadow range; none without the shadow record.
    bool IsReceiverInShadowRange(const ForwardRenderState& state, const AABB& bounds)
    {
        const ShadowCullData* data = static_cast<const ShadowCullData*>(state.loop.shadowCullData);
        return data != nullptr && ::IsReceiverInShadowRange(*data, bounds);
    }

    RenderTexture* RenderShadowMap(ForwardRenderState& state, const VisibleLight& light, const MinMaxAABB& bounds,
        ShadowMapCullData& data, Matrix4x4f matrices[kMaxShadowCascades])
    {
        // The matrices become identity before anything can fail, so the caller reads defined
        // values even when null comes back.
        for (int i = 0; i < kMaxShadowCascades; ++i)
            matrices[i].SetIdentity();
        const ShadowCullData* camera = static_cast<const ShadowCullData*>(state.loop.shadowCullData);
        if (camera == nullptr)
            return nullptr;
        InitShadowMapCullData(*camera, data);
        return ::RenderShadowMap(data, light, bounds, matrices);
    }

    // Returns the texture that the lit passes sample: the light's own shadow map or, for a
    // directional light on a device with screen-space shadows, the texture collected from that
    // map. worldToShadow receives the first cascade's matrix, which is identity when the camera
    // has no shadow record. The caller hands the returned texture back to the pool.
    RenderTexture* RenderLightShadowMap(ForwardRenderState& state, const VisibleLight& light, const MinMaxAABB& bounds,
        bool softShadows, bool zeroCollectedFade, bool clearFirst, Matrix4x4f& worldToShadow)
    {
        const Light& shadowed = *light.light;
        SetShadowKeywords(shadowed.GetType(), shadowed.GetShadowType(), false, softShadows);
        // This runs once per light, so the camera's view is set anew for each map instead of
        // relying on what the previous one left behind.
        Nerra::GetGfxDevice().SetViewMatrix(state.loop.worldToCamera.GetPtr());
        ShadowMapCullData data;
        Matrix4x4f matrices[kMaxShadowCascades];
        RenderTexture* map = RenderShadowMap(state, light, bounds, data, matrices);
        worldToShadow = matrices[0];
        if (Nerra::GetGraphicsCaps().hasScreenSpaceShadows && map != nullptr &&
            shadowed.GetType() == kLightTypeDirectional)
        {
            // The keywords are chosen again with the third argument true, because from here on the
            // collection draws and not the casters.
            SetShadowKeywords(shadowed.GetType(), shadowed.GetShadowType(), true, softShadows);
            return CollectScreenSpaceShadows(state.loop, state.objects, state.shadowReceivers, map, shadowed, matrices,
                data, softShadows, zeroCollectedFade, clearFirst);
        }
        SetNoShadowKeywords();
        return map;
    }

    MinMaxAABB Grown(const MinMaxAABB& box)
    {
        const Vector3f growth(kReceiverBoundsGrowth, kReceiverBoundsGrowth, kReceiverBoundsGrowth);
        return MinMaxAABB(box.min - growth, box.max + growth);
    }

    // Turns centre and extent into corners before joining: centre 5 and extent 2 span 3 to 7, and
    // joined with a box from 0 to 4 they give 0 to 7.
    void Encapsulate(MinMaxAABB& box, const AABB& added)
    {
        const MinMaxAABB other(added.m_Center - added.m_Extent, added.m_Center + added.m_Extent);
        MinMaxAABB::Combine(box, box, other);
    }

    // The sub-shader an object draws with; -1 when it has none.
    int ChooseSubShader(const RenderObjectData& object, bool lightmapped, bool& vertexLitFallback)
    {
        // Cleared first, so each early return leaves the flag defined. A sub-shader already set on
        // the object wins, then the shader's forward one, then a vertex-lit one.
        vertexLitFallback = false;
        if (object.subShaderIndex != -1)
            return object.subShaderIndex;
        const Prismal::RuntimeShader* runtime = object.shader ? object.shader->GetRuntimeShader() : nullptr;
        if (runtime == nullptr)
            return -1;
        if (runtime->m_PathSubShaders[Prismal::kRenderPathForward] >= 0)
            return runtime->m_PathSubShaders[Prismal::kRenderPathForward];
        // Lightmapped objects look up a different vertex-lit sub-shader. If that entry is negative
        // too, the object ends up with no sub-shader and the flag stays false.
        const int vertexLit =
            runtime->m_PathSubShaders[lightmapped ? Prismal::kRenderPathVertexLM : Prismal::kRenderPathVertex];
        if (vertexLit >= 0)
            vertexLitFallback = true;
        return vertexLit;
    }

    // Makes one pass over the objects that fills the parallel object data, the light sets, the
    // receiver lists with their bounds, and the unsorted pass list. Without a quality level,
    // objects get no per-pixel lights and shadows stay off.
    void BuildPasses(ForwardRenderState& state, bool opaque, const VisibleLightList* lights)
    {
        const QualitySetting* quality = CurrentQualityLevel();
        const bool rgbm = Nerra::GetGraphicsCaps().maxTexUnits >= 3 && Nerra::GetGraphicsCaps().hasRGBMLightmaps;
        const bool softVegetation = quality != nullptr && quality->softVegetation;
        const int maxPixelLights = quality != nullptr ? quality->pixelLightCount : 0;
        const LightmapSettings* lightmaps = GetLightmapSettingsPtr();
        const bool dualLightmaps = lightmaps != nullptr && lightmaps->GetLightmapsMode() == 1;
        ColorRGBAf ambient(0.2f, 0.2f, 0.2f, 1.0f);
        if (const RenderSettings* settings = GetRenderSettingsPtr())
            ambient = settings->GetAmbientLight();
        // The conversion also applies to the grey fallback used when there are no render settings.
        if (IsLinear())
            ambient = GammaToLinearSpace(ambient);

        // Transparent phases end up with shadows off here, since opaque is part of the condition.
        // The receiver lists then stay empty and no map is rendered.
        state.shadowsOn = opaque && DeviceSupportsShadows() && quality != nullptr && quality->shadows != 0 &&
                          quality->shadowDistance > 0.0f;
        state.shadowDistance = quality != nullptr ? quality->shadowDistance : 0.0f;

        for (size_t i = 0; i < state.objects.size(); ++i)
        {
            const RenderObjectData& object = state.objects[i];
            const VisibleNode& node = *object.visibleNode;
            BaseRenderer& renderer = *node.renderer;
            const bool lightmapped = object.lightmapIndex < 254;
            ForwardObjectData data;
            data.subShaderIndex = ChooseSubShader(object, lightmapped, data.vertexLitFallback);
            const Prismal::RuntimeShader* runtime = object.shader ? object.shader->GetRuntimeShader() : nullptr;
            // A sub-shader index set on the object may lie beyond what its shader has. Resetting
            // it to -1 keeps GetSubShader from being called out of range.
            if (runtime == nullptr || data.subShaderIndex >= runtime->GetSubShaderCount())
                data.subShaderIndex = -1;
            const Prismal::SubShader* subShader =
                data.subShaderIndex >= 0 ? &runtime->GetSubShader(data.subShaderIndex) : nullptr;

            // Lights are selected for objects that will not be drawn as well. Their record must be
            // pushed before the continue below, or the later objects would no longer line up with
            // objectData.
            const ObjectLightIndices objectLights = GetCulledObjectLights(state.loop, lights, node);
            data.lightSetOffset = int(SelectForwardObjectLights(state.lightSets, objectLights.indices, objectLights.count,
                lights != nullptr ? *lights : s_NoLights, node.transformInfo, node.renderer, lightmapped, dualLightmaps,
                data.vertexLitFallback, maxPixelLights, subShader == nullptr || !subShader->m_HasForwardAddPass,
                ambient));
            state.objectData.push_back(data);
            if (subShader == nullptr)
                continue;
            // Taken after this object's set has been added. It stays valid for the rest of the
            // iteration, because nothing below adds to lightSets.
            const ForwardLightSet& set = state.LightSet(int(i));
            const VisibleLight* const* setLights = set.GetLights();

            if (state.shadowsOn && IsReceiverInShadowRange(state, node.transformInfo.worldAABB))
            {
                // Recorded before the renderer's receive flag is looked at, so the list holds
                // non-receiving objects too.
                state.shadowReceivers.push_back(int(i));
                if (renderer.GetReceiveShadows())
                {
                    const AABB& box = node.transformInfo.worldAABB;
                    if (set.mainLight != nullptr && CastsShadows(*set.mainLight))
                    {
                        // If the first receiver has main light A and the next has B, A is kept,
                        // B's receiver leaves the bounds alone, and B gets no shadow in the base
                        // pass. Setting the light goes together with adding a box, so the bounds
                        // are not empty when a main light exists.
                        if (state.mainShadowLight == nullptr)
                            state.mainShadowLight = set.mainLight;
                        if (set.mainLight == state.mainShadowLight)
                            Encapsulate(state.mainReceiverBounds, box);
                    }
                    // Without additive shadows in the sub-shader a map for these lights would not
                    // be sampled by this object, so it does not ask for one.
                    if (subShader->m_ForwardAddShadows)
                    {
                        for (int l = 0; l < set.pixelLightCount; ++l)
                        {
                            const VisibleLight* light = setLights[l];
                            if (!CastsShadows(*light))
                                continue;
                            // Several receivers usually share a light, so an existing entry has
                            // its bounds enlarged instead of being added twice.
                            auto found = std::find_if(state.shadowedLights.begin(), state.shadowedLights.end(),
                                [light](const ShadowedLight& shadowed) { return shadowed.light == light; });
                            if (found != state.shadowedLights.end())
                            {
                                Encapsulate(found->receiverBounds, box);
                                continue;
                            }
                            if (light->type != kLightTypeDirectional)
                            {
                                const Vector3f& p = light->light->GetWorldPosition();
                                // The camera looks down its negative z axis, so negating row 2 of
                                // the view transform gives a depth that is positive in front of
                                // the camera.
                                const float viewDepth = -(state.loop.worldToCamera.Get(2, 0) * p.x +
                                    state.loop.worldToCamera.Get(2, 1) * p.y +
                                    state.loop.worldToCamera.Get(2, 2) * p.z + state.loop.worldToCamera.Get(2, 3));
                                // The light's nearest reach is its depth less its range. With a
                                // shadow distance of 40, depth 60 and range 10 give 50 and the
                                // light is skipped, while range 25 gives 35 and it is kept. A
                                // skipped light is still drawn, only without shadows. Directional
                                // lights have no such reach and bypass the test.
                                if (viewDepth - light->light->GetRange() > state.shadowDistance)
                                    continue;
                            }
                            // Encapsulate joins the receiver to the box as constructed, so a new
                            // MinMaxAABB has to start out empty.
                            ShadowedLight shadowed;
                            shadowed.light = light;
                            shadowed.shadowMap = nullptr;
                            shadowed.worldToShadow.SetIdentity();
                            Encapsulate(shadowed.receiverBounds, box);
                            state.shadowedLights.push_back(shadowed);
                        }
                    }
                }
            }

            const bool hasPixelLights = set.pixelLightCount > 0;
            auto wanted = [&](const Prismal::Pass& pass) {
                return PassOptionsMet(pass, softVegetation) &&
                       ForwardPassWanted(pass.GetLightMode(), data.vertexLitFallback, lightmapped, rgbm, hasPixelLights);
            };
            AddWantedPasses(state.passes, int(i), *subShader, wanted,
                [](int p, const Prismal::Pass& pass, bool first, bool several) {
                    // The masks keep index and mode in their own bytes, so neither can spill into
                    // the flags. Pass indices must therefore fit in 0 to 255.
                    return uint32_t(p & 0xFF) | (uint32_t(pass.GetLightMode() & 0xFF) << 8) |
                           (first ? uint32_t(kForwardFirstPassBit) : 0u) | (several ? uint32_t(kForwardMultiPassBit) : 0u);
                });
        }
    }

    // Shadow maps come first because they change the render target and keywords, then the sorted
    // entries are drawn, and the temporary maps are released last, when nothing pending can still
    // sample them.
    void Execute(ForwardRenderState& state, bool noBatchAcrossObjects, RenderTexture* givenScreenShadow, bool srgb,
        bool clearFirst)
    {
        Nerra::GfxDevice& device = Nerra::GetGfxDevice();
        RenderLoop& loop = state.loop;
        RenderLoopCamera& camera = *loop.camera;
        int savedScissor[4];
        // Local lights narrow the scissor during their additive draws, so the caller's rectangle
        // and switch are kept to be restored after each.
        device.GetScissorRect(savedScissor);
        const bool scissorWasOn = device.IsScissorEnabled();
        const bool softShadows = AreSoftShadowsEnabled();

        // Shadow maps.
        if (state.mainShadowLight != nullptr)
        {
            // A screen-space texture from the caller takes the place of rendering a map. It still
            // belongs to the caller, so the release at the end leaves it out.
            if (givenScreenShadow != nullptr && Nerra::GetGraphicsCaps().hasScreenSpaceShadows)
                state.mainShadowMap = givenScreenShadow;
            else
            {
                const LightmapSettings* lightmapSettings = GetLightmapSettingsPtr();
                const bool dualInForward = lightmapSettings != nullptr && lightmapSettings->UseDualLightmapsInForward();
                state.mainShadowMap = RenderLightShadowMap(state, *state.mainShadowLight,
                    Grown(state.mainReceiverBounds), softShadows, dualInForward, clearFirst, state.mainWorldToShadow);
            }
            // Dropping the light together with its map is what keeps a null texture out of
            // SetLightShadowProps, which reads the map's size.
            if (state.mainShadowMap == nullptr)
                state.mainShadowLight = nullptr;
        }
        for (ShadowedLight& shadowed : state.shadowedLights)
            shadowed.shadowMap = RenderLightShadowMap(state, *shadowed.light, Grown(shadowed.receiverBounds),
                softShadows, false, clearFirst, shadowed.worldToShadow);
        if (state.mainShadowLight != nullptr || !state.shadowedLights.empty())
        {
            // Rendering shadow maps moved the device to other targets. The camera's target is
            // bound again and the keywords are cleared before the first object is drawn.
            camera.SetupRender(RenderLoopCamera::kRenderFlagSetRenderTarget);
            SetNoShadowKeywords();
        }

        BeginPhaseDraws(device, loop, srgb, clearFirst);
        // Has no light set yet and so matches nothing, which forces a full setup for the first
        // entry.
        ForwardBatchState last;
        RenderQueueSteps queues(camera, loop, state.batcher);
        const Matrix4x4f identity = Matrix4x4f::Identity();
        // Outlives the iteration on purpose: entries that match the previous state draw with the
        // channels of the last setup. If that setup returned null, they are skipped along with it.
        const Nerra::ChannelBindings* channels = nullptr;
        RenderSettings* settings = GetRenderSettingsPtr();
        const LightmapSettings* lightmaps = GetLightmapSettingsPtr();

        for (const ForwardPassEntry& entry : state.passes)
        {
            const RenderObjectData& object = state.objects[entry.objectIndex];
            const ForwardObjectData& data = state.objectData[entry.objectIndex];
            const ForwardLightSet& set = state.LightSet(entry.objectIndex);
            const VisibleLight* const* setLights = set.GetLights();
            const VisibleNode& node = *object.visibleNode;
            BaseRenderer& renderer = *node.renderer;
            const int lightMode = LightModeOf(entry.passWord);
            const int passIndex = PassIndexOf(entry.passWord);

            queues.Enter(object.queue);

            ForwardBatchState current;
            current.Set(object, data.subShaderIndex, passIndex);
            current.lightMode = lightMode;
            current.lights = &set;
            current.receivesShadows = renderer.GetReceiveShadows() &&
                                      state.shadowsOn && IsReceiverInShadowRange(state, node.transformInfo.worldAABB);

            bool needsSetup;
            // Additive entries do not take this shortcut, since they change light state for each
            // light they draw.
            if (lightMode != kLightModeForwardAdd && current == last)
            {
                needsSetup = false;
                // The state is reused but the pending batch is closed first, so this object is not
                // merged with earlier ones. That applies to objects without a static batch key
                // when merging is turned off, when the object has several passes, or when it casts
                // shadows while the main light has a map.
                if (object.staticBatchKey == 0 &&
                    (noBatchAcrossObjects || (entry.passWord & kForwardMultiPassBit) != 0 ||
                        (state.mainShadowLight != nullptr && renderer.GetCastShadows())))
                    state.batcher.Flush();
            }
            else
            {
                // Pending draws belong to the old state, so they must go out before anything below
                // changes it.
                state.batcher.Flush();
                last = current;
                needsSetup = true;
            }

            ApplyObjectDrawState(device, settings, object, data.subShaderIndex);

            if (lightMode == kLightModeForwardAdd)
            {
                // One draw per pixel light, sent straight to the renderer and not through the
                // batcher. The flush above has emptied the batcher, so draw order is kept. The
                // next entry with another light mode cannot match this one, and so sets up its
                // lights afresh.
                for (int l = 0; l < set.pixelLightCount; ++l)
                {
                    const VisibleLight& visible = *setLights[l];
                    const Light& light = *visible.light;
                    const bool directional = visible.type == kLightTypeDirectional;
                    // Only the last pixel light is weighted. Three lights with a last weight of
                    // 0.4 are drawn at 1, 1 and 0.4.
                    SetupForwardAddLight(light, l == set.pixelLightCount - 1 ? set.lastPixelLightWeight : 1.0f);
                    // A local light reaches just part of the screen, so its draw is clipped to
                    // that rectangle. Directional lights keep the scissor they find.
                    if (!directional)
                        SetLightScissorRect(visible.screenRect, loop.cameraRenderRect, false, device);
                    const bool shadowed = current.receivesShadows && CastsShadows(visible);
                    if (shadowed)
                    {
                        // A light can be missing here, having been skipped for its distance, or
                        // can have a null map. No shadow keyword is set then and it draws
                        // unshadowed.
                        for (const ShadowedLight& candidate : state.shadowedLights)
                        {
                            if (candidate.light == &visible && candidate.shadowMap != nullptr)
                            {
                                SetLightShadowProps(camera, light, candidate.shadowMap, candidate.worldToShadow, false);
                                SetShadowKeywords(light.GetType(), light.GetShadowType(), directional, softShadows);
                                break;
                            }
                        }
                    }
                    const Nerra::ChannelBindings* addChannels =
                        object.material->SetPassWithShader(passIndex, object.shader, data.subShaderIndex);
                    // Null channels skip the draw alone; the keyword and scissor clean-up below
                    // still runs.
                    if (addChannels != nullptr)
                    {
                        SetWorldMatrixAndType(node.transformInfo.worldMatrix.GetPtr(), node.transformInfo.transformType);
                        SetDrawSourceOf(renderer, object.subsetIndex, object.material);
                        renderer.Render(object.subsetIndex, *addChannels);
                    }
                    // Cleared before the next light, which would otherwise draw with this one's
                    // shadow keywords if it has no map.
                    if (shadowed)
                        SetNoShadowKeywords();
                    if (!directional)
                        RestoreScissor(scissorWasOn, savedScissor, device);
                }
                continue;
            }

            if (needsSetup)
            {
                const float* offsets = current.lightmapScaleOffset;
                if (lightMode == kLightModeVertex || lightMode == kLightModeVertexLM ||
                    lightMode == kLightModeVertexLMRGBM)
                {
                    device.SetWorldMatrix(identity.GetPtr());
                    if (lightmaps != nullptr)
                        SetupLightmaps(*lightmaps, object.lightmapIndex, offsets, true);
                    // Vertex lights are stored right after the pixel lights in the set, so the
                    // list starts pixelLightCount entries in.
                    SetupVertexLights(set.vertexLightCount, setLights + set.pixelLightCount);
                }
                else if (lightMode == kLightModeForwardBase)
                {
                    device.SetWorldMatrix(identity.GetPtr());
                    SetupForwardBaseLights(set);
                    if (lightmaps != nullptr)
                        SetupLightmaps(*lightmaps, object.lightmapIndex, offsets, false);
                    // The null check is needed because mainShadowLight is also null when no map
                    // exists, and two nulls would compare equal. An object lit by a different main
                    // light fails the comparison and draws without shadows.
                    if (current.receivesShadows && set.mainLight != nullptr && set.mainLight == state.mainShadowLight)
                    {
                        const Light& main = *set.mainLight->light;
                        SetLightShadowProps(camera, main, state.mainShadowMap, state.mainWorldToShadow, false);
                        SetShadowKeywords(main.GetType(), main.GetShadowType(), true, softShadows);
                    }
                }
                else
                {
                    // The remaining light modes draw unlit. Lights and the 27 spherical harmonics
                    // values, nine per colour channel, are zeroed so that nothing carries over
                    // from the previous object.
                    device.DisableLights(0);
                    const float zero[27] = {};
                    SetSHConstants(zero, device.GetBuiltinParamValues());
                    if (lightmaps != nullptr)
                        SetupLightmaps(*lightmaps, object.lightmapIndex, offsets, false);
                }
                // Comes after the keywords and constants above, so that the pass is set with this
                // object's lighting already in place.
                channels = object.material->SetPassWithShader(passIndex, object.shader, data.subShaderIndex);
            }
            if (channels != nullptr)
                state.batcher.Add(renderer, object.subsetIndex, *channels, node.transformInfo.worldMatrix,
                    node.transformInfo.transformType);
            // Runs for matching entries too, although they set no keywords, so each later setup
            // starts with shadows off.
            if (lightMode == kLightModeForwardBase)
                SetNoShadowKeywords();
        }

        // The last batch may still sample the shadow maps, so it goes out before they return to
        // the pool.
        state.batcher.Flush();
        SetNoShadowKeywords();
        RestoreScissor(scissorWasOn, savedScissor, device);
        TempRenderTexturePool* pool = GetTempRenderTexturePool();
        if (pool != nullptr)
        {
            if (state.mainShadowMap != nullptr && state.mainShadowMap != givenScreenShadow)
                pool->ReleaseTemporary(state.mainShadowMap);
            for (ShadowedLight& shadowed : state.shadowedLights)
            {
                if (shadowed.shadowMap != nullptr)
                    pool->ReleaseTemporary(shadowed.shadowMap);
            }
        }
        queues.RunRemaining();
        // Leaves sRGB writing off and the camera's view in place for whatever draws after this
        // phase.
        device.SetSRGBWrite(false);
        device.SetViewMatrix(loop.worldToCamera.GetPtr());
    }
}

bool ForwardPassWanted(int lightMode, bool vertexLitFallback, bool lightmapped, bool rgbm, bool hasPixelLights)
{
    // Objects on the vertex-lit fallback follow the vertex-lit rules entirely. For the others,
    // additive passes are dropped when the object has no pixel lights, and light modes not named
    // in the switch are not drawn.
    if (vertexLitFallback)
        return VertexLitPassWanted(lightMode, lightmapped, rgbm);
    switch (lightMode)
    {
        case kLightModeAlways:
        case kLightModeForwardBase: return true;
        case kLightModeForwardAdd: return hasPixelLights;
        default: return false;
    }
}

namespace
{
    // A null material or shader counts as 0, which gives the comparisons below a value to order by
    // without touching the pointer.
    int MaterialID(const RenderObjectData& o) { return o.material ? o.material->GetInstanceID() : 0; }
    int ShaderID(const RenderObjectData& o) { return o.shader ? o.shader->GetInstanceID() : 0; }
    bool First(const ForwardPassEntry& e) { return (e.passWord & kForwardFirstPassBit) != 0; }
}

// Returns from the enclosing function when the two differ and falls through when they are equal.
// Both arguments are evaluated twice, so they must have no side effects. It expands to a single if
// statement, which is why it can stand as the body of another if without braces.
#define NERRA_ORDER(a, b)                                                                                              \
    if ((a) != (b))                                                                                                    \
        return (a) < (b);

// Orders opaque entries to save state changes. Within a layer, order and queue, first passes come
// before additional ones, then lightmap, static batch, shader, material and pass index group alike
// entries together. Distance decides only after all of these. The sort needs a strict ordering, so
// two equal entries must compare false both ways.
bool ForwardOpaqueLess(const RenderObjectDataContainer& objects, const ForwardPassEntry& a, const ForwardPassEntry& b)
{
    const RenderObjectData& x = objects[a.objectIndex];
    const RenderObjectData& y = objects[b.objectIndex];
    NERRA_ORDER(x.sortingLayerValue, y.sortingLayerValue)
    NERRA_ORDER(x.sortingOrder, y.sortingOrder)
    NERRA_ORDER(x.queue, y.queue)
    if (First(a) != First(b))
        return First(a);
    NERRA_ORDER(x.lightmapIndex, y.lightmapIndex)
    if (x.staticBatchKey != y.staticBatchKey)
        return x.staticBatchKey > y.staticBatchKey;
    // The batch keys are equal by this point, so testing one of them is enough. The material index
    // counts only for objects outside a static batch.
    if (x.staticBatchKey == 0)
        NERRA_ORDER(x.materialIndex, y.materialIndex)
    NERRA_ORDER(ShaderID(x), ShaderID(y))
    NERRA_ORDER(MaterialID(x), MaterialID(y))
    NERRA_ORDER(PassIndexOf(a.passWord), PassIndexOf(b.passWord))
    if (x.sortDistance != y.sortDistance)
        return x.sortDistance > y.sortDistance;
    // With the object index as the final tie-break, the result does not depend on the order in
    // which entries were added, even though the sort is not stable.
    return a.objectIndex < b.objectIndex;
}

// Distance comes right after the queue here, ahead of pass and state, because blending depends on
// draw order and batching has to give way. It also runs the other way: smaller values first, where
// the opaque order puts larger ones first.
bool ForwardTransparentLess(const RenderObjectDataContainer& objects, const ForwardPassEntry& a,
    const ForwardPassEntry& b)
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
    if (x.staticBatchKey != y.staticBatchKey)
        return x.staticBatchKey > y.staticBatchKey;
    if (x.staticBatchKey == 0)
        NERRA_ORDER(x.materialIndex, y.materialIndex)
    NERRA_ORDER(ShaderID(x), ShaderID(y))
    NERRA_ORDER(MaterialID(x), MaterialID(y))
    NERRA_ORDER(PassIndexOf(a.passWord), PassIndexOf(b.passWord))
    return a.objectIndex < b.objectIndex;
}

#undef NERRA_ORDER

// Publishes one light's shadow inputs as global shader values, overwriting those of the light
// before. It must therefore run right before the pass that uses them is set. shadowMap must not be
// null.
void SetLightShadowProps(const RenderLoopCamera& camera, const Light& light, RenderTexture* shadowMap,
    const Matrix4x4f& matrix, bool zeroFade)
{
    SetBuiltinMatrix("_World2Shadow", matrix);
    Prismal::GetGlobalProperties()->SetTexture(ShadowMapTextureName(), shadowMap);
    if (light.GetType() == kLightTypePoint)
    {
        // w holds the inverse range, 0.1 for a range of 10, which lets a shader scale distance to
        // the light into 0 to 1. Other light types leave the previous value in place.
        const Vector3f& p = light.GetWorldPosition();
        SetBuiltinVector("_LightPositionRange", Vector4f(p.x, p.y, p.z, 1.0f / light.GetRange()));
    }
    Vector4f shadowData, fadeCenter;
    CalculateShadowFadeParams(camera, light.GetShadowSettings().m_Strength, shadowData, fadeCenter);
    // Overrides the two fade terms just calculated and leaves x and y, so the rest of the shadow
    // data is unaffected.
    if (zeroFade)
        shadowData.z = shadowData.w = 0.0f;
    SetBuiltinVector("_LightShadowData", shadowData);
    SetBuiltinVector("nerra_ShadowFadeCenterAndType", fadeCenter);
    // Half a texel in texture coordinates: a map 1024 wide gives 0.5 / 1024, about 0.000488. The
    // four offsets are the diagonal neighbours of a sample point. The max with 1 avoids a division
    // by zero.
    const float u = 0.5f / float(std::max(1, shadowMap->GetWidth()));
    const float v = 0.5f / float(std::max(1, shadowMap->GetHeight()));
    SetBuiltinVector("_ShadowOffsets0", Vector4f(-u, -v, 0.0f, 0.0f));
    SetBuiltinVector("_ShadowOffsets1", Vector4f(u, -v, 0.0f, 0.0f));
    SetBuiltinVector("_ShadowOffsets2", Vector4f(-u, v, 0.0f, 0.0f));
    SetBuiltinVector("_ShadowOffsets3", Vector4f(u, v, 0.0f, 0.0f));
}

void RenderForward(RenderLoop& loop, RenderObjectDataContainer& objects, bool opaque, bool noBatchAcrossObjects,
    RenderTexture* givenScreenShadow, const VisibleLightList* lights, bool linear, bool clearFirst)
{
    if (!Nerra::IsGfxDevice())
        return;
    ForwardRenderState state(loop, objects);
    // Sorting has to wait until the pass list is complete. It moves the entries and not the
    // objects, so the object indices stored in them stay valid.
    BuildPasses(state, opaque, lights);
    // Introspective sort with insertion sort for short runs (std::sort is both).
    if (opaque)
        SortPassEntries<&ForwardOpaqueLess>(state.passes, state.objects);
    else
        SortPassEntries<&ForwardTransparentLess>(state.passes, state.objects);
    const RenderTexture* current = loop.camera->GetCurrentTargetTexture();
    // sRGB conversion on write needs linear rendering and a target that takes it. A null target,
    // the back buffer, counts as one that does.
    const bool srgb = linear && (current == nullptr || current->GetSRGBReadWrite());
    Execute(state, noBatchAcrossObjects, givenScreenShadow, srgb, clearFirst);
}
