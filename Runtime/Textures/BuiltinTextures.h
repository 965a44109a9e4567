#pragma once
// The built-in textures that texture properties without a texture fall back to.

#include "Runtime/GfxDevice/GfxDeviceTypes.h"

// The default texture of a dimension (2 and 5 share one). No built-in texture is made yet, so every
// dimension answers the null id.
inline Nerra::TextureID GetDefaultTextureIDForDimension(int dimension)
{
    (void)dimension;
    return Nerra::TextureID();
}
