#pragma once
// The light pass of the pre-pass loop: every visible light accumulated into a screen-sized light buffer
// from the base pass's normals and depth, and the main directional light's shadows collected in screen space.

#include "Runtime/GfxDevice/GfxDeviceTypes.h"

class RenderTexture;
struct MinMaxAABB;
struct LayerStencilTable;
struct RenderLoop;
struct VisibleLightList;
struct Vector4f;

// cameraTarget: the camera's current target texture (null: the back buffer). depthTextureId: the device
// texture of the depth texture. fadeTerms: the lightmap fade terms of the camera. receiverBounds: the shadow
// receivers of the base pass. outLightBuffer: the light buffer (never null when a 16 x 16 temporary can be
// had; the caller records it with the loop). outScreenShadow: the main light's screen-space shadow texture,
// recorded with the loop, or null.
void RenderPrePassLights(RenderLoop& loop, const VisibleLightList& visibleLights, RenderTexture* cameraTarget,
    Nerra::TextureID depthTextureId, RenderTexture* normalsBuffer, RenderTexture*& outLightBuffer,
    const Vector4f& fadeTerms, const LayerStencilTable& layerTable, const MinMaxAABB& receiverBounds,
    RenderTexture*& outScreenShadow);
