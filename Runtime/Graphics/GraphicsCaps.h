#pragma once
// What the graphics device reports about itself. A first form: the device fills it when it starts.

#include <string>

namespace Nerra
{
    struct GraphicsCaps
    {
        std::string rendererString;
        std::string vendorString;
        std::string driverVersionString;
        std::string fixedVersionString;   // the version text, e.g. "OpenGL ES 2.0 <driver>"
        float videoMemoryMB = 0.0f;
        bool hasNativeDepthTexture = false;
        bool hasNativeShadowMap = false;
        bool hasLinearColor = false;   // sRGB reads and writes, so rendering may be in linear colour
        int maxLights = 8;
        int maxTexUnits = 8;
        int maxTextureSize = 256;
        int maxRenderTextureSize = 256;
        int maxAnisoLevel = 1;
        bool hasSeparateStencil = true;
        bool hasBlendMinMax = false;
    };

    GraphicsCaps& GetGraphicsCaps();
}
