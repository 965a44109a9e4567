#pragma once
// Particles as view-space quads: the 52-byte vertex of a particle chunk, the constants a draw computes
// once, the four quad modes, and the in-place depth or age sort that runs before the quads are built.

#include <cstddef>
#include <cstdint>

#include "Runtime/Math/Color.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Math/Vector4.h"

struct ParticleBuffer;
struct ParticleRenderData;
class ParticleSystemRenderer;

enum ParticleRenderMode
{
    kParticleBillboard = 0,
    kParticleStretch = 1,
    kParticleHorizontalBillboard = 2,
    kParticleVerticalBillboard = 3,
    kParticleMesh = 4,
};

enum ParticleSortMode
{
    kParticleNoSorting = 0,
    kParticleSortByDistance = 1,
    kParticleOldestInFront = 2,
    kParticleYoungestInFront = 3,
};

// Vertex, normal, colour, first uv and tangent, interleaved.
struct ParticleVertex
{
    Vector3f position;
    Vector3f normal;
    ColorRGBA32 color;
    Vector2f uv;
    // The same corner in the next sheet tile (u, v), the blend towards it, 0.
    Vector4f tangent;
};
static_assert(sizeof(ParticleVertex) == 52, "a particle vertex is 52 bytes");

inline constexpr uint32_t kParticleVertexChannels = 0x2F;
// Particles a single chunk holds: 4 vertices each, within the 16-bit quad index range.
inline constexpr size_t kMaxParticlesPerChunk = 5333;

// What the quads of one draw are built from, besides the particles.
struct ParticleRendererSettings
{
    int32_t renderMode = kParticleBillboard;
    int32_t sortMode = kParticleNoSorting;
    float maxParticleSize = 0.5f;
    float cameraVelocityScale = 0.0f;
    float velocityScale = 0.0f;
    float lengthScale = 2.0f;
    float sortingFudge = 0.0f;
    float normalDirection = 1.0f;
};

// What the drawing camera contributes to a draw.
struct ParticleCameraInfo
{
    // World-space velocity of the camera.
    Vector3f velocity = Vector3f(0.0f, 0.0f, 0.0f);
    float farPlaneWorldWidth = 0.0f;
    float farClip = 1.0f;
    bool orthographic = false;
};

struct ParticleRenderContext
{
    Matrix4x4f view;
    Vector3f cameraVelocity;
    const ParticleSystemRenderer* renderer = nullptr;
    const uint16_t* meshIndices[4] = {};
    int32_t meshIndexCounts[4] = {};
    int32_t tilesX = 1;
    int32_t tilesY = 1;
    float maxSizeSlope = 0.0f;
    float maxSizeOffset = 0.0f;
    float totalTiles = 1.0f;
    float tileWidth = 1.0f;
    float tileHeight = 1.0f;
    Vector3f axisA;
    Vector3f axisB;
    uint8_t hasFrames = 0;
    float cornerNormalScale = 0.0f;
    Vector3f baseNormal;
};

// The per-draw constants for the view matrix, camera, settings and sheet tiles.
void SetupParticleRenderContext(ParticleRenderContext& context, const Matrix4x4f& view, const ParticleCameraInfo& camera,
    const ParticleRendererSettings& settings, int tilesX, int tilesY, bool hasFrames);

// Four vertices per particle of [first, end) from destination on (particle first's quad first); another
// mode than 0 to 3 writes nothing.
void GenerateParticleQuads(const ParticleRenderContext& context, const ParticleRendererSettings& settings,
    const Matrix4x4f& modelView, const Matrix4x4f& cameraToWorld, const ParticleBuffer& buffer,
    const ParticleRenderData& renderData, ParticleVertex* destination, size_t first, size_t end, int renderMode);

struct ParticleSortKey
{
    int32_t index;
    int32_t key;
};

// One key per particle (its position as index); answers the particle count.
size_t ComputeParticleSortKeys(ParticleSortKey* keys, const Matrix4x4f& matrix, const ParticleBuffer& buffer, int sortMode);
// Records ascending by key, unstable.
void SortParticleKeys(ParticleSortKey* keys, size_t count);
// Sorts the buffer's particles in place, and the render data's arrays with them when asked.
void SortParticles(const Matrix4x4f& matrix, ParticleBuffer& buffer, int sortMode, ParticleRenderData* renderData,
    bool permuteRenderData);
