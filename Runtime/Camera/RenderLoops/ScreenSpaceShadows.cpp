/*
 * Turns a directional light's shadow map into a screen-sized shadow texture. The collection sorts
 * the receivers, binds a target that shares the camera's depth where it can, sets the light and
 * cascade values, and draws the receivers in batches; for soft shadows the result then goes
 * through the disc blur. Textures change hands on the way: the collection gives the shadow map
 * back to the pool once a target has been asked for, and the blur gives back its input only when
 * it returns a new texture. Callers should therefore keep just the returned pointer. The two blur
 * materials are the only state kept between calls.
 */
#include "Runtime/Camera/RenderLoops/ScreenSpaceShadows.h"

#include <algorithm>
#include <cstring>

#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/Camera/Lighting/RenderLoopCamera.h"
#include "Runtime/Camera/Lighting/CameraUtil.h"
#include "Runtime/Camera/RenderLoops/ForwardRenderLoop.h"
#include "Runtime/Camera/Lighting/Light.h"
#include "Runtime/Camera/RenderLoops/ShadowMap.h"
#include "Runtime/Filters/Batching/DynamicBatchRenderer.h"
#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Renderers/BaseRenderer.h"
#include "Runtime/Renderers/CullingLists.h"
#include "Runtime/Shaders/Properties/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Properties/PropertySheet.h"
#include "Runtime/Shaders/Prismal/RuntimeShader.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Textures/RenderTexture.h"
#include "Runtime/Textures/TempRenderTexturePool.h"

// The extern declaration in the header gives this const array external linkage. The offsets are
// scaled by texel size, screen factor and softness before they reach the shader.
const float kShadowBlurDisc[8][2] = { { -0.957152f, -0.387798f }, { -0.799006f, 0.953368f },
    { 0.940856f, 0.726248f }, { 0.59923f, -0.8810998f }, { -0.288248f, -0.8555254f }, { 0.038728f, 0.890072f },
    { 0.9541f, -0.130284f }, { -0.455428f, 0.317178f } };

namespace
{
    // Masks the low 14 bits of a sort key, so that neighbours differing only in depth still share
    // a pass and a batch.
    constexpr uint32_t kDepthBits = 0x3FFF;

    using Nerra::SetBuiltinVector;
    using Nerra::SetBuiltinMatrix;

    // Materials kept for the program's lifetime; a failed look-up is tried again on the next use.
    PPtr<Nerra::Material> s_BlurMaterials[2];
}

void SetShadowCascadeParams(const Matrix4x4f worldToShadow[4], const float splitDistances[5],
    const Vector4f splitSpheres[4])
{
    // Matrix 0 is not set here; the collection hands it over separately through
    // SetLightShadowProps, so both calls are needed for a full set of four.
    SetBuiltinMatrix("_World2Shadow1", worldToShadow[1]);
    SetBuiltinMatrix("_World2Shadow2", worldToShadow[2]);
    SetBuiltinMatrix("_World2Shadow3", worldToShadow[3]);
    // Five distances bound four cascades: cascade i runs from distance i to distance i + 1, so the
    // far vector is the near vector moved on by one.
    SetBuiltinVector("_LightSplitsNear",
        Vector4f(splitDistances[0], splitDistances[1], splitDistances[2], splitDistances[3]));
    SetBuiltinVector("_LightSplitsFar",
        Vector4f(splitDistances[1], splitDistances[2], splitDistances[3], splitDistances[4]));
    const char* const sphereNames[4] = { "nerra_ShadowSplitSpheres0", "nerra_ShadowSplitSpheres1",
        "nerra_ShadowSplitSpheres2", "nerra_ShadowSplitSpheres3" };
    for (int i = 0; i < 4; ++i)
        SetBuiltinVector(sphereNames[i], splitSpheres[i]);
    SetBuiltinVector("nerra_ShadowSplitSqRadii",
        Vector4f(splitSpheres[0].w, splitSpheres[1].w, splitSpheres[2].w, splitSpheres[3].w));
}

float CalculateShadowBlurScreenFactor(int width, int height)
{
    // The constants are 1/640 and 1/480. A rectangle of 800 x 600 gives 1.5625, while 1280 x 720
    // gives 3 and is cut to 2. Converting to float before multiplying avoids integer overflow.
    const float factor = float(width) * (float(height) * 0.0015625f) * 0.0020833334f;
    return std::clamp(factor, 1.0f, 2.0f);
}

Nerra::Material* GetShadowBlurMaterial(bool rotated)
{
    PPtr<Nerra::Material>& slot = s_BlurMaterials[rotated ? 1 : 0];
    if (Nerra::Material* made = slot)
    {
        if (Shader* shader = made->GetShaderPPtr(); shader != nullptr)
            return made;
        // Its shader went away (a restart of the shader system): made again from the current one.
        DestroyObjectChecked(made);
        // The slot is emptied before the look-up, so that a shader not found below leaves it null
        // and not pointing at the destroyed material.
        slot = PPtr<Nerra::Material>();
    }
    const ScriptMapper* mapper = GetScriptMapper();
    Shader* shader =
        mapper != nullptr ? mapper->FindShader(rotated ? "Hidden/Shadow-ScreenBlurRotated" : "Hidden/Shadow-ScreenBlur")
                          : nullptr;
    if (shader == nullptr)
        return nullptr;
    Nerra::Material* made = Nerra::Material::CreateMaterial(shader, 13);
    slot = made;
    return made;
}

RenderTexture* BlurScreenSpaceShadows(RenderTexture* shadows, float cameraFar, float softness, float softnessFade)
{
    TempRenderTexturePool* pool = GetTempRenderTexturePool();
    Nerra::Material* plain = GetShadowBlurMaterial(false);
    // On this early return, and on the one for a missing blur target, the input is not released:
    // the caller gets the same texture back and still has to release it.
    if (shadows == nullptr || pool == nullptr || plain == nullptr)
        return shadows;
    Nerra::GfxDevice& device = Nerra::GetGfxDevice();
    // Both distances are relative to the far plane: with a far plane of 100 and a fade of 1 the
    // values are 0.002 and 0.04.
    const float blurParams[4] = { 0.2f / cameraFar, 4.0f / cameraFar * softnessFade, 0.0f, 0.0f };
    Prismal::GetGlobalProperties()->SetVector(InternPropertyName("nerra_ShadowBlurParams"), blurParams);
    shadows->SetFilterMode(0);

    RenderTexture* blurred = RenderTexture::EnsureCreated(pool->GetTemporary(-1, -1, 0, 0, 0, 0, 1));
    if (blurred == nullptr)
        return shadows;
    RenderTexture::SetActive(blurred);

    Nerra::Material* material = plain;
    Nerra::Material* rotated = GetShadowBlurMaterial(true);
    // The rotated shader is optional. Where it is supported it takes over and the radius shrinks
    // to 80 percent, so a softness of 4 becomes 3.2; otherwise the plain material keeps the full
    // softness.
    if (rotated != nullptr && rotated->GetShader() != nullptr && rotated->GetShader()->IsSupported())
    {
        material = rotated;
        softness *= 0.8f;
    }
    const RectInt pixels = GetCurrentRenderPixelRect();
    const float screen = CalculateShadowBlurScreenFactor(pixels.width, pixels.height);

    {
        DeviceMatrixScope saved(device);
        const float white[4] = { 1, 1, 1, 1 };
        device.Clear(Nerra::kGfxClearColor | Nerra::kGfxClearDepth, white, 1.0f, 0);
        LoadFullScreenOrthoMatrix(-1.0f, 100.0f, false, device);
        // Offsets are in texture coordinates. With a screen factor of 2 and a softness of 3.2, the
        // tap at x 0.9541 lands about 6.1 texels to the side.
        const float texelX = shadows->GetTexelSizeX() * screen * softness;
        const float texelY = shadows->GetTexelSizeY() * screen * softness;
        for (int i = 0; i < 8; ++i)
        {
            const std::string name = "_BlurOffsets" + std::to_string(i);
            material->SetColor(InternPropertyName(name.c_str()),
                ColorRGBAf(kShadowBlurDisc[i][0] * texelX, kShadowBlurDisc[i][1] * texelY, 0.0f, 0.0f));
        }
        material->SetTexture(InternPropertyName("_MainTex"), shadows);
        // If the pass cannot be set, nothing is drawn and the result keeps the white it was
        // cleared to; it is returned in place of the input all the same.
        if (material->SetPass(0) != nullptr)
        {
            const float corners[4][2] = { { 0, 0 }, { 1, 0 }, { 1, 1 }, { 0, 1 } };
            device.ImmediateBegin(Nerra::kPrimitiveQuads);
            for (const auto& corner : corners)
            {
                device.ImmediateTexCoordAll(corner[0], corner[1], 0.0f);
                device.ImmediateVertex(corner[0], corner[1], 0.1f);
            }
            device.ImmediateEnd();
        }
    }
    // The input is released only after the quad that samples it has been drawn, as the pool may
    // hand it out again from here on.
    pool->ReleaseTemporary(shadows);
    return blurred;
}

RenderTexture* CollectScreenSpaceShadows(RenderLoop& loop, const RenderObjectDataContainer& objects,
    const dynamic_array<int>& receivers, RenderTexture* shadowMap, const Light& light,
    const Matrix4x4f worldToShadow[4], const ShadowMapCullData& splits, bool softShadows, bool zeroCollectedFade,
    bool clearFirst)
{
    TempRenderTexturePool* pool = GetTempRenderTexturePool();
    if (shadowMap == nullptr || pool == nullptr)
        return nullptr;
    RenderLoopCamera& camera = *loop.camera;
    Nerra::GfxDevice& device = Nerra::GetGfxDevice();

    // 1. Receivers with a collector pass, ordered by material and then by mesh, transform kind and depth.
    struct Receiver
    {
        int object;
        int subShader;
        int pass;
    };
    // Only the keys are sorted. Each key's casterIndex leads back to its entry in drawn, which in
    // turn holds the index into objects.
    dynamic_array<Receiver> drawn(kMemTempAlloc);
    dynamic_array<ShadowCasterSortKey> keys(kMemTempAlloc);
    drawn.reserve(receivers.size());
    keys.reserve(receivers.size());
    const Matrix4x4f worldToClip = camera.GetProjectionMatrix() * loop.worldToCamera;
    const float* m = worldToClip.GetPtr();
    for (int index : receivers)
    {
        const RenderObjectData& object = objects[size_t(index)];
        const Prismal::RuntimeShader* runtime = object.shader != nullptr ? object.shader->GetRuntimeShader() : nullptr;
        if (runtime == nullptr || object.material == nullptr)
            continue;
        int subShader = object.subShaderIndex;
        // A negative index leaves the choice to the shader: its forward-path sub-shader, or
        // sub-shader 0 if that path has none.
        if (subShader < 0)
            subShader = std::max(0, runtime->m_PathSubShaders[Prismal::kRenderPathForward]);
        const int pass = runtime->GetSubShader(subShader).m_ShadowCollectorPass;
        // A receiver without a collector pass is left out, so it writes nothing to the collected
        // texture.
        if (pass < 0)
            continue;
        BaseRenderer& renderer = *object.visibleNode->renderer;
        // Called for its side effect, as the result is dropped: it brings the cached bounds up to
        // date before the centre is read from the transform info below.
        if (renderer.IsTransformDirty() || renderer.IsBoundsDirty())
            renderer.GetWorldAABB();
        const Vector3f& p = renderer.GetTransformInfo().worldAABB.m_Center;
        // Only clip z and w are needed for the depth, so just those two rows of the column-major
        // matrix are multiplied out.
        const float clipZ = m[2] * p.x + m[6] * p.y + m[10] * p.z + m[14];
        const float clipW = m[3] * p.x + m[7] * p.y + m[11] * p.z + m[15];
        // The properties are built before the state key is taken, so that the key does not come
        // from a material without them.
        if (object.material->GetProperties() == nullptr)
            object.material->BuildProperties();
        ShadowCasterSortKey key;
        key.sortKey = MakeShadowCasterSortKey(renderer.GetMeshID(), renderer.GetTransformInfo().transformType,
            QuantizeShadowCasterDepth(clipZ, clipW));
        key.materialKey = object.material->GetStateKey();
        // Taken before the push below, so it is the index the new entry is about to get.
        key.casterIndex = int(drawn.size());
        key.partIndex = 0;
        keys.push_back(key);
        drawn.push_back(Receiver{ index, subShader, pass });
    }
    SortShadowCasterKeys(keys.data(), int(keys.size()));

    // 2. The target: the camera's own depth when it can be shared, else a texture with its own depth.
    RenderTexture* cameraTarget = camera.GetCurrentTargetTexture();
    // Sharing needs a target with a depth surface and no multisampling, since colour and depth
    // surfaces bound together must agree in sample count. With shared depth the temporary is
    // requested without its own.
    const bool reuseDepth = cameraTarget != nullptr && cameraTarget->GetDepthFormat() != 0 &&
                            cameraTarget->GetAntiAliasing() <= 1 && cameraTarget->GetDepthSurfaceHandle() != nullptr;
    RenderTexture* collected = RenderTexture::EnsureCreated(pool->GetTemporary(-1, -1, reuseDepth ? 0 : 2, 0, 0, 0, 1));
    if (collected == nullptr)
    {
        // The shadow map is given back on this path too, so the caller must not release it after a
        // failure here.
        pool->ReleaseTemporary(shadowMap);
        return nullptr;
    }
    if (reuseDepth)
    {
        Nerra::RenderSurfaceBase* color = collected->GetColorSurfaceHandle();
        RenderTexture::SetActiveTargets(1, &color, cameraTarget->GetDepthSurfaceHandle(), collected, 0, -1, 0);
    }
    else
        RenderTexture::SetActive(collected);
    const float clearColor[4] = { 1, 1, 1, 0 };
    // Shared depth that already holds the scene must survive, so only colour is cleared then. If
    // the camera has not been cleared yet (clearFirst), or the depth is the texture's own,
    // everything is cleared.
    device.Clear(reuseDepth && !clearFirst ? Nerra::kGfxClearColor : Nerra::kGfxClearAll, clearColor, 1.0f, 0);

    // 3. Camera, light and cascades.
    camera.SetupRender(0);
    SetLightShadowProps(camera, light, shadowMap, worldToShadow[0], zeroCollectedFade);
    SetShadowCascadeParams(worldToShadow, splits.splitDistances, splits.splitSpheres);
    light.SetShaderLightColorAndTexture(1.0f);
    // Set after SetupRender so that the loop's cached view, the one the sort depths were computed
    // with, is in force for the draws.
    device.SetViewMatrix(loop.worldToCamera.GetPtr());
    device.SetInverseScale(1.0f);

    // 4. The receivers, the pass set again only where the material or the mesh changes.
    Nerra::DynamicBatchRenderer batcher;
    const Nerra::ChannelBindings* channels = nullptr;
    for (size_t i = 0; i < keys.size(); ++i)
    {
        const Receiver& receiver = drawn[size_t(keys[i].casterIndex)];
        const RenderObjectData& object = objects[size_t(receiver.object)];
        const VisibleNode& node = *object.visibleNode;
        BaseRenderer& renderer = *node.renderer;
        renderer.ApplyCustomProperties(*object.material, *object.shader, receiver.subShader);
        bool changed = i == 0;
        if (!changed)
        {
            // The previous object is taken in sorted order through the keys, as neighbours in
            // drawn need not be neighbours in the draw order.
            const RenderObjectData& previous = objects[size_t(drawn[size_t(keys[i - 1].casterIndex)].object)];
            changed = previous.material != object.material ||
                      (keys[i].sortKey & ~kDepthBits) != (keys[i - 1].sortKey & ~kDepthBits) ||
                      previous.visibleNode->renderer->GetCustomPropertiesHash() != renderer.GetCustomPropertiesHash();
        }
        if (changed)
        {
            // Geometry still waiting in the batch belongs to the old pass, so it has to be drawn
            // before the new pass is set.
            batcher.Flush();
            channels = object.material->SetPassWithShader(receiver.pass, object.shader, receiver.subShader);
        }
        // A pass that could not be set leaves channels null, which skips this receiver and those
        // after it until the next change sets a pass again.
        if (channels != nullptr)
            batcher.Add(renderer, object.subsetIndex, *channels, node.transformInfo.worldMatrix,
                node.transformInfo.transformType);
    }
    // The last group has no following change to flush it. This must also come before the map is
    // released, while the collector passes can still sample it.
    batcher.Flush();

    // 5. The map is done with; soft shadows are blurred.
    pool->ReleaseTemporary(shadowMap);
    // Both the light's type and the caller's switch must ask for soft shadows. The blur returns
    // either a new texture or its input, so the assignment keeps exactly one texture to release.
    if (light.GetShadowType() == 2 && softShadows)
        collected = BlurScreenSpaceShadows(collected, camera.GetFar(), light.GetShadowSettings().m_Softness,
            light.GetShadowSettings().m_SoftnessFade);
    return collected;
}
