#pragma once
// One shadowed light's shadow map: its size and format within the device's limits and video memory, the
// pooled texture, the light's casters drawn with their shadow-caster passes (one view for a spot light, six
// cube faces for a point light, one to four cascades for a directional light), and the matrices that take
// world positions into the map. Also the fade values the render loops hand the receiving shaders.

#include <cstdint>

#include "Runtime/Allocator/dynamic_array.h"
#include "Runtime/Camera/Lighting/ShadowCulling.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Vector4.h"

class RenderLoopCamera;
class RenderTexture;
struct VisibleLight;
namespace Nerra
{
    struct GraphicsCaps;
}

constexpr int kMaxShadowCascades = 4;

// The camera's shadow record with the cascade data of the light being rendered.
struct alignas(16) ShadowMapCullData : ShadowCullData
{
    int splitCount;
    float splitDistances[kMaxShadowCascades + 1];
    float splitFractions[kMaxShadowCascades + 1];
    Vector4f splitSpheres[kMaxShadowCascades];   // centre, squared radius
    int resolutionShift;
};

// Copies the camera's record; the cascade data starts empty.
void InitShadowMapCullData(const ShadowCullData& camera, ShadowMapCullData& out);

// The map of one light, or null (no receivers, no casters, no cube render textures for a point light, not
// enough video memory, no texture). outShadowMatrices[i] takes world positions into cascade i's part.
RenderTexture* RenderShadowMap(ShadowMapCullData& data, const VisibleLight& light, const MinMaxAABB& receiverBounds,
    Matrix4x4f outShadowMatrices[kMaxShadowCascades]);

// The size and format of a map before the memory budget.
struct ShadowMapLayout
{
    int width = 0;
    int height = 0;
    int format = 0;
    bool cube = false;
    bool usable = false;   // false: the light gets no shadow
};
ShadowMapLayout CalculateShadowMapLayout(int lightType, float viewWidth, float viewHeight, const Rectf& screenRect,
    int resolutionShift, int splitCount, const Nerra::GraphicsCaps& caps);
// Halves the map while its size estimate does not fit 0.3 of the video memory left; false when it shrinks
// below 5 pixels.
bool FitShadowMapInBudget(ShadowMapLayout& layout, float videoMemoryMB, int64_t textureBytes, int64_t renderTextureBytes);

// 16 bytes: one draw of a caster part.
struct ShadowCasterSortKey
{
    uint32_t sortKey;       // mesh key (16 bits), transform type (2 bits), quantised depth (14 bits)
    uint32_t materialKey;   // the material's state hash
    int casterIndex;
    int partIndex;
};
static_assert(sizeof(ShadowCasterSortKey) == 16, "caster keys are 16 bytes");

// 0x3FFF beyond the far plane; 0 in front of the near plane and behind the camera.
uint32_t QuantizeShadowCasterDepth(float clipZ, float clipW);
uint32_t MakeShadowCasterSortKey(int meshID, int transformType, uint32_t quantizedDepth);
// Ascending by (material key, sort key) as one 64-bit value.
void SortShadowCasterKeys(ShadowCasterSortKey* keys, int count);

// Draws the casters of the cascade (split mask bit) with their shadow-caster passes.
void RenderShadowCasters(int cascade, const dynamic_array<ShadowCaster>& casters,
    const dynamic_array<ShadowCasterPart>& parts, const ShadowCullData& data);

// "_LightShadowData" (1 - strength, far / distance, fade scale, fade offset) and the fade centre with type
// (1 for a stable-fit sphere); true when the sphere is used.
bool CalculateShadowFadeParams(const RenderLoopCamera& camera, float strength, Vector4f& outLightShadowData,
    Vector4f& outFadeCenterAndType);

// Cascade boundaries from near to far for 1, 2 or 4 cascades; the entries past count are left alone.
void CalculateShadowSplitDistances(float nearDistance, float farDistance, int count, float outDistances[5],
    float outFractions[5]);
// The split count, distances and fractions for the light (continued by x 1.1 up to index 4); spheres reset.
void SetupShadowSplits(ShadowMapCullData& data, int lightType);

// Where cascade i of count lies in a map of that size; inset by one pixel for a single cascade.
struct ShadowCascadeTile
{
    int x, y, width, height;
    int columns, rows;
    Matrix4x4f matrix;   // from [0, 1] texture space of the cascade into the map
};
ShadowCascadeTile CalculateShadowCascadeTile(int cascade, int count, int mapWidth, int mapHeight);

// Fits cascade i of a directional light: its light camera, sphere and matrices (the record's enabled flag
// says whether it is drawn).
void FitShadowCascade(int cascade, ShadowMapCullData& data, const Matrix4x4f& lightToWorld,
    const MinMaxAABB& receiverBounds, const MinMaxAABB& casterBounds, int tileWidth, int tileHeight,
    ShadowCascadeInfo& out);
// The directional light's cascades fitted, culled per cascade and drawn into the active map.
void RenderShadowCascades(ShadowMapCullData& data, const Light& light, const MinMaxAABB& receiverBounds,
    const MinMaxAABB& casterBounds, dynamic_array<ShadowCaster>& casters, const dynamic_array<ShadowCasterPart>& parts,
    int mapWidth, int mapHeight, Matrix4x4f outShadowMatrices[kMaxShadowCascades]);
