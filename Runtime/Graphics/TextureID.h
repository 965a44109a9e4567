#pragma once
// The device handle of a texture and the texture dimensions. They sit with the screen manager, which holds a
// handle for its lower-resolution blit texture, below the device that hands them out and the shader code's
// texture environments that the device keeps.

#include <cstdint>

namespace Nerra
{
    // A device handle for a texture; 0 is no texture.
    struct TextureID
    {
        uint32_t m_ID = 0;

        TextureID() = default;
        explicit TextureID(uint32_t id) : m_ID(id) {}
        bool IsValid() const { return m_ID != 0; }
        bool operator==(const TextureID& other) const { return m_ID == other.m_ID; }
        bool operator!=(const TextureID& other) const { return m_ID != other.m_ID; }
    };

    // The dimension of a texture, or of what a texture property accepts.
    enum TextureDimension
    {
        kTexDimNone = 0,
        kTexDim1D = 1,
        kTexDim2D = 2,
        kTexDim3D = 3,
        kTexDimCUBE = 4,
        kTexDimAny = 5,
    };
}
