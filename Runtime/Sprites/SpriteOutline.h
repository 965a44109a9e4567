#pragma once
// Outline paths of a sprite's visible pixels.

#include "Runtime/Sprites/PolygonPaths.h"

namespace Nerra
{
    // Appends the sprite's outline paths to the list. Sprites carry no pixels in this player yet, so
    // nothing is appended.
    void GenerateSpriteOutlinePaths(const Sprite* sprite, float detail, int alphaTolerance, bool holeDetection,
                                    PolygonPaths& paths);
}
