#pragma once
// The lights chosen for an object turned into the values the shaders read: the device's built-in light
// vectors and matrix, the light texture and keywords, the fixed-function light slots, and the scissor
// rectangle of an additive light.

#include "Runtime/Math/Rect.h"

namespace Nerra
{
    class BuiltinShaderParamValues;
    class GfxDevice;
}

class Light;
struct ForwardLightSet;
struct VisibleLight;

// "nerra_SHAr" to "nerra_SHC" from 27 SH floats (coefficient-major RGB).
void SetSHConstants(const float* sh, Nerra::BuiltinShaderParamValues& params);
// These write to the current device; without one they do nothing.
// The SH, the four vertex lights and "VERTEXLIGHT_ON", and the main light, of an object's base pass.
void SetupForwardBaseLights(const ForwardLightSet& set);
// One additive pass's light, its colour scaled by fade.
void SetupForwardAddLight(const Light& light, float fade);
// The first min(device light limit, count) lights into the fixed-function slots; the rest disabled.
void SetupVertexLights(int count, const VisibleLight* const* lights);
// The normalised light rectangle within the camera's pixel rectangle as the device's scissor.
void SetLightScissorRect(const Rectf& lightRect, const Rectf& viewport, bool skipOrigin, Nerra::GfxDevice& device);
// The saved scissor back (x, y, width, height), or scissor off when it was not enabled.
void RestoreScissor(bool scissorWasEnabled, const int savedRect[4], Nerra::GfxDevice& device);
