#pragma once
// The pre-pass lighting loop: the opaque objects with a pre-pass sub-shader drawn as normals (base pass),
// lit in screen space (light pass) and drawn again reading the light buffer (final pass); the others are
// handed back for the forward loop. Makes the camera's depth texture and, when asked, its depth-normals
// texture on the way.

#include <cstdint>

#include "Runtime/Camera/RenderLoops/RenderLoop.h"

class LightRegistry;
class RenderTexture;
struct VisibleLightList;

// The stencil bits of the layers some light leaves out.
struct LayerStencilTable
{
    static constexpr int kLayerCount = 32;
    static constexpr int kMaxLayerBits = 4;

    uint32_t excludedMask = 0;   // layers at least one active light excludes
    int layerBits[kLayerCount];  // stencil bit of the layer (a value 8, 4, 2 or 1), or -1
    int layerCount = 0;          // excluded layers met (bits were given to the first four)

    LayerStencilTable();
    // The stencil bit of the layer, 0 for none.
    int StencilBit(int layer) const;
    // The stencil bits of every layer in the mask.
    int StencilBits(uint32_t layerMask) const;
};

// Stencil bits the base pass writes.
enum
{
    kPrePassStencilGeometry = 0x80,
    kPrePassStencilDynamic = 0x40,
    // Beyond the shadow distance or not receiving shadows.
    kPrePassStencilBeyondShadows = 0x20,
    kPrePassStencilLightVolume = 0x10,
    kPrePassStencilLayerMask = 0x0F,
};

// Walking layers upwards, the first four excluded ones take bits 3, 2, 1 and 0 (values 8, 4, 2, 1).
LayerStencilTable BuildLayerStencilTable(const LightRegistry* lights);
LayerStencilTable BuildLayerStencilTable(const uint32_t* cullingMasks, int count);

// Draws the opaque objects of a pre-pass camera. Objects it cannot draw go to leftovers. Every texture it
// makes is recorded with the loop. outScreenShadow: the main directional light's screen-space shadow or null.
void RenderPrePass(RenderLoop& loop, RenderObjectDataContainer& objects, RenderObjectDataContainer& leftovers,
    RenderTexture*& outDepthTexture, RenderTexture*& outDepthNormalsTexture, RenderTexture*& outScreenShadow,
    const VisibleLightList& lights, bool linear, bool& outDepthIsOwnSurface);
