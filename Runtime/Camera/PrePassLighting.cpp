/*
 * Gives the pre-pass loop a light buffer that means no light, a 16 x 16 temporary cleared to one
 * colour, and leaves the screen-space shadow output null. Before that it puts the device in a
 * plain state: identity world matrix, stencil off, shadow keywords off and the lightmap fade
 * vector set. View and projection are saved on entry and put back at the end, while the other
 * state, including the active render target, stays as set here.
 */
#include "Runtime/Camera/PrePassLighting.h"

#include <cstring>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/LightCulling.h"
#include "Runtime/Camera/LightmapSettings.h"
#include "Runtime/Camera/PrePassRenderLoop.h"
#include "Runtime/Camera/RenderLoop.h"
#include "Runtime/Camera/ShadowKeywords.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Textures/RenderTexture.h"
#include "Runtime/Textures/TempRenderTexturePool.h"

void RenderPrePassLights(RenderLoop& loop, const VisibleLightList& visibleLights, RenderTexture* cameraTarget,
    Nerra::TextureID depthTextureId, RenderTexture* normalsBuffer, RenderTexture*& outLightBuffer,
    const Vector4f& fadeTerms, const LayerStencilTable& layerTable, const MinMaxAABB& receiverBounds,
    RenderTexture*& outScreenShadow)
{
    (void)visibleLights;
    (void)cameraTarget;
    (void)depthTextureId;
    (void)normalsBuffer;
    (void)layerTable;
    (void)receiverBounds;
    // Both outputs are nulled ahead of the device check, so the early return leaves no stale
    // pointer with the caller.
    outLightBuffer = nullptr;
    outScreenShadow = nullptr;
    if (!Nerra::IsGfxDevice())
        return;
    Nerra::GfxDevice& device = Nerra::GetGfxDevice();
    const bool hdr = loop.camera->GetUsingHDR();

    device.SetNormalizationBackface(0, false);
    Nerra::GfxStencilState off;
    off.stencilEnable = false;
    const Nerra::DeviceStencilState* stencilOff = device.CreateStencilState(off);
    Matrix4x4f savedView, savedProjection;
    std::memcpy(savedView.GetPtr(), device.GetViewMatrix(), sizeof(float) * 16);
    std::memcpy(savedProjection.GetPtr(), device.GetProjectionMatrix(), sizeof(float) * 16);
    device.SetWorldMatrix(Matrix4x4f::Identity().GetPtr());

    SetNoShadowKeywords();
    const LightmapSettings* lightmaps = GetLightmapSettingsPtr();
    const bool dual = lightmaps != nullptr && lightmaps->GetLightmapsMode() == 1;
    Vector4f fade = fadeTerms;
    // Outside lightmap mode 1, z and w of the fade become 1, while x and y pass through as the
    // caller gave them.
    if (!dual)
        fade.z = fade.w = 1.0f;
    int fadeIndex = 0;
    if (Nerra::GetBuiltinVectorParamIndex("nerra_LightmapFade", fadeIndex))
        device.GetBuiltinParamValues().SetVectorParam(fadeIndex, fade);
    device.SetStencilState(stencilOff, 0);

    // No light drew: a small buffer that lights nothing and darkens nothing.
    TempRenderTexturePool* pool = GetTempRenderTexturePool();
    RenderTexture* buffer = pool != nullptr ? pool->GetTemporary(16, 16, 0, 0, 0, 0, 1) : nullptr;
    // The pool can hand out a texture that then fails to be created. It goes back to the pool in
    // that case and outLightBuffer stays null.
    if (buffer != nullptr && RenderTexture::EnsureCreated(buffer) != nullptr)
    {
        RenderTexture::SetActive(buffer);
        // No light is 0 in an HDR buffer but 1 otherwise, in all four channels.
        const float color[4] = { hdr ? 0.0f : 1.0f, hdr ? 0.0f : 1.0f, hdr ? 0.0f : 1.0f, hdr ? 0.0f : 1.0f };
        device.Clear(Nerra::kGfxClearColor, color, 1.0f, 0);
        outLightBuffer = buffer;
    }
    else if (buffer != nullptr)
        pool->ReleaseTemporary(buffer);

    device.SetViewMatrix(savedView.GetPtr());
    device.SetProjectionMatrix(savedProjection);
}
