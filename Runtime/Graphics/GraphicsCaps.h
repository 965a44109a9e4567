#pragma once
// What the graphics device reports about itself. A first form: the device fills it when it starts.

#include <string>

namespace Nerra
{
    // How far the device takes texture sizes that are not powers of two.
    enum NPOTSupport
    {
        kNPOTNone = 0,
        kNPOTRestricted = 1,   // no mip chain (and clamped addressing)
        kNPOTFull = 2,
    };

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
        int npotSupport = kNPOTNone;
        bool has3DTexture = false;
    };

    GraphicsCaps& GetGraphicsCaps();
}
