#pragma once
// Helpers of the detail code; DetailDatabase itself is declared with the terrain data.

#include "Runtime/Math/Color.h"

class Texture2D;

// Each channel of each colour becomes (source x (colour + 1)) >> 8.
void ModulateColors(const ColorRGBA32* source, ColorRGBA32* destination, const ColorRGBA32& colour, int count);
// Marks the atlas as sRGB data when any non-null texture of the list is.
void SetAtlasColorSpace(Texture2D& atlas, Texture2D* const* textures, int count);
