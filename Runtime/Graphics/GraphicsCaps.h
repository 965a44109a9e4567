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
    };

    GraphicsCaps& GetGraphicsCaps();
}
