#pragma once
// Screen-space shadows of a directional light: the cascade matrices, distances and spheres handed to the
// shaders, the eight-tap disc blur of a collected shadow texture for soft shadows, and the forward loop's
// collection of its receivers' shadows into a screen-sized texture.

#include "Runtime/Allocator/dynamic_array.h"
#include "Runtime/Camera/RenderLoops/RenderLoop.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector4.h"

class Light;
class RenderTexture;
struct ShadowMapCullData;
namespace Nerra
{
    class Material;
}

// "_World2Shadow1" to "3", "_LightSplitsNear" (distances 0-3), "_LightSplitsFar" (1-4), the four split
// spheres and their squared radii.
void SetShadowCascadeParams(const Matrix4x4f worldToShadow[4], const float splitDistances[5],
    const Vector4f splitSpheres[4]);

// The disc offsets of the blur, in order.
extern const float kShadowBlurDisc[8][2];
// The screen factor of the blur for a camera pixel rectangle: its area over 640 x 480, kept in [1, 2].
float CalculateShadowBlurScreenFactor(int width, int height);

// Blurs the collected shadow texture into a new screen-sized temporary and returns it (the input goes back
// to the pool). Without the plain blur shader the input is returned as it is.
RenderTexture* BlurScreenSpaceShadows(RenderTexture* shadows, float cameraFar, float softness, float softnessFade);

// The blur materials, made on first use (null while their shader cannot be found).
Nerra::Material* GetShadowBlurMaterial(bool rotated);

// Collects the shadow map of a directional light into a screen-sized texture by drawing the receivers
// (objects[receivers[i]]) with their shaders' collector passes. The shadow map goes back to the pool.
RenderTexture* CollectScreenSpaceShadows(RenderLoop& loop, const RenderObjectDataContainer& objects,
    const dynamic_array<int>& receivers, RenderTexture* shadowMap, const Light& light,
    const Matrix4x4f worldToShadow[4], const ShadowMapCullData& splits, bool softShadows, bool zeroCollectedFade,
    bool clearFirst);
