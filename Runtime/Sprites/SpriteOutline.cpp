#include "Runtime/Sprites/SpriteOutline.h"

namespace Nerra
{
    void GenerateSpriteOutlinePaths(const Sprite*, float, int, bool, PolygonPaths&) {}
}
