#pragma once
// The forward render loop: one phase of a camera's render objects drawn with the forward passes of their
// shaders (base and always passes through the dynamic batcher, one additive pass per pixel light), in the
// opaque phase after the shadow maps of the lights that cast shadows on what is drawn.

#include <cstdint>

#include "Runtime/Camera/RenderLoops/RenderLoop.h"
#include "Runtime/Camera/RenderLoops/RenderLoopSteps.h"

class RenderLoopCamera;
class Light;
class Matrix4x4f;
class RenderTexture;
struct VisibleLightList;

// The light mode and required options of a pass word.
enum
{
    kForwardPassIndexMask = 0xFF,
    kForwardFirstPassBit = 1u << 24,
    kForwardMultiPassBit = 1u << 25,
};

// Pass word: bits 0-7 pass index, 8-15 light mode, 24 first used pass, 25 two or more passes.
using ForwardPassEntry = RenderLoopPassEntry;

// Reserved in the light-set array per object.
constexpr int kForwardLightSetBytesPerObject = 140;

// lights: the culling results' visible lights (null: none culled). givenScreenShadow: the pre-pass loop's
// screen-space shadow texture or null. clearFirst: the camera is cleared after the shadow maps.
void RenderForward(RenderLoop& loop, RenderObjectDataContainer& objects, bool opaque, bool noBatchAcrossObjects,
    RenderTexture* givenScreenShadow, const VisibleLightList* lights, bool linear, bool clearFirst);

// The shadow map, its matrix, the light's fade terms ("_LightShadowData" without its fade when zeroFade)
// and the four tap offsets of the map's texel size, for the receivers drawn next.
void SetLightShadowProps(const RenderLoopCamera& camera, const Light& light, RenderTexture* shadowMap,
    const Matrix4x4f& matrix, bool zeroFade);

// The pass-entry orders of the two phases (true: a before b); exposed for tests.
bool ForwardOpaqueLess(const RenderObjectDataContainer& objects, const ForwardPassEntry& a, const ForwardPassEntry& b);
bool ForwardTransparentLess(const RenderObjectDataContainer& objects, const ForwardPassEntry& a,
    const ForwardPassEntry& b);

// Whether a pass of the light mode is drawn: forward objects take ALWAYS, FORWARDBASE and, with a pixel
// light, FORWARDADD; vertex-lit fallback objects their vertex modes by lightmapping and RGBM.
bool ForwardPassWanted(int lightMode, bool vertexLitFallback, bool lightmapped, bool rgbm, bool hasPixelLights);
