#pragma once
// The device handle of a texture. It sits with the screen manager, which holds one for its lower-resolution
// blit texture, below the device that hands them out.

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
}
