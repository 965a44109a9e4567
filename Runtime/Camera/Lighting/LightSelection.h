#pragma once
// Per-object light selection: for one visible object and the visible lights that reach it, which light
// is the main directional light of the base pass, which get additive pixel passes, which at most four
// are per-vertex lights, and which are folded into nine spherical-harmonics coefficients with ambient.

#include <cstddef>
#include <cstdint>

#include "Runtime/Allocator/dynamic_array.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Vector3.h"

class BaseRenderer;
class Light;
struct TransformInfo;
struct VisibleLight;
struct VisibleLightList;

struct LightImportance
{
    int index;          // into the VisibleLightList
    float importance;
};

// Written into the render loop's per-object byte buffer; the light references follow the header.
struct ForwardLightSet
{
    static constexpr int kSHFloatCount = 27;

    // Coefficient k, channel c at 3k + c.
    float sh[kSHFloatCount];
    const VisibleLight* mainLight;
    int pixelLightCount;
    int vertexLightCount;
    float lastPixelLightWeight;
    float lastVertexLightWeight;

    // The pixel lights, then the vertex lights.
    const VisibleLight* const* GetLights() const { return reinterpret_cast<const VisibleLight* const*>(this + 1); }
    int GetTotalLightCount() const { return pixelLightCount + vertexLightCount; }
};

struct VertexLitLightSet
{
    int lightCount;
    int padding;

    const VisibleLight* const* GetLights() const { return reinterpret_cast<const VisibleLight* const*>(this + 1); }
};

static_assert(sizeof(ForwardLightSet) % alignof(const VisibleLight*) == 0, "lights follow the header aligned");
static_assert(sizeof(VertexLitLightSet) % alignof(const VisibleLight*) == 0, "lights follow the header aligned");

// The set at an offset the selection returned.
inline const ForwardLightSet& GetForwardLightSet(const dynamic_array<uint8_t>& buffer, size_t offset)
{
    return *reinterpret_cast<const ForwardLightSet*>(buffer.data() + offset);
}
inline const VertexLitLightSet& GetVertexLitLightSet(const dynamic_array<uint8_t>& buffer, size_t offset)
{
    return *reinterpret_cast<const VertexLitLightSet*>(buffer.data() + offset);
}

// Importance per light of the object, highest first (ties in no defined order).
void SortLightsByImportance(dynamic_array<LightImportance>& out, const int* lightIndices, int count,
    const VisibleLightList& lights, const Vector3f& objectCenter);
// Appends a VertexLitLightSet; returns its offset in the buffer.
size_t SelectVertexLitObjectLights(dynamic_array<uint8_t>& out, const int* lightIndices, int count,
    const VisibleLightList& lights, const TransformInfo& transformInfo);
// Appends a ForwardLightSet; returns its offset in the buffer. renderer may be null.
size_t SelectForwardObjectLights(dynamic_array<uint8_t>& out, const int* lightIndices, int count,
    const VisibleLightList& lights, const TransformInfo& transformInfo, const BaseRenderer* renderer,
    bool lightmapped, bool dualLightmaps, bool vertexLightsOnly, int maxPixelLights, bool noAdditivePass,
    const ColorRGBAf& ambient);
// The unit vector from a light's transform towards the light: its direction of (0, 0, -1).
Vector3f GetLightDirectionTowards(const Light& light);
// Adds the light, scaled by the weight, to the 27 SH floats.
void AddLightToSH(const TransformInfo& transformInfo, const Light& light, float* sh, float weight);
