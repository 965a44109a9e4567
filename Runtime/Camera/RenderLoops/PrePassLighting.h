#pragma once
// The light pass of the pre-pass loop: every visible light accumulated into a screen-sized light buffer
// from the base pass's normals and depth, and the main directional light's shadows collected in screen space.

#include "Runtime/GfxDevice/GfxDeviceTypes.h"

class Matrix4x4f;
class RenderTexture;
struct MinMaxAABB;
struct Vector3f;
struct VisibleLight;
namespace Nerra
{
    class ChannelBindings;
}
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

// Draws the light's volume with the pass just set: a quad over its screen rectangle just beyond the near
// plane (normals carry the corners' world positions) for a directional light or asQuad, else the pyramid of
// a spot light or the sphere of a point light (the finer one above a quarter of the screen's height).
// Nothing when the light kind's built-in mesh is missing.
void DrawPrePassLightVolume(RenderLoop& loop, const VisibleLight& visible, const Vector3f& position,
    const Matrix4x4f& lightToWorld, bool asQuad, const Nerra::ChannelBindings& channels);
