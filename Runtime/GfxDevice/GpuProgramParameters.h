#pragma once
// What GPU programs read of their parameters. This first form holds the texture binding record that a
// texture parameter or a fixed-function texture stage binds; the parameter lists come with the programs.

#include "Runtime/GfxDevice/GfxDeviceTypes.h"

#include <cstdint>

namespace Nerra
{
    // One texture as a draw binds it: 80 bytes in the value buffer.
    struct TextureBindingRecord
    {
        enum : uint32_t
        {
            kDimensionMask = 0xFu,      // bits 0-3 texture dimension
            kTexGenShift = 4,           // bits 4-7 coordinate-generation mode
            kTexGenMask = 0xF0u,
            kIdentityMatrix = 0x100u,   // bit 8 identity texture matrix
        };

        TextureID textureID;
        uint32_t callerWord = 0;
        float mipBias = 0.0f;
        uint32_t flags = 0;
        float matrix[16] = {};

        int GetDimension() const { return int(flags & kDimensionMask); }
        int GetTexGen() const { return int((flags & kTexGenMask) >> kTexGenShift); }
        bool IsIdentityMatrix() const { return (flags & kIdentityMatrix) != 0; }
    };
    static_assert(sizeof(TextureBindingRecord) == 80, "a texture binding record is 80 bytes");
}
