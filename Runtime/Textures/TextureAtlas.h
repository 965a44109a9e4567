#pragma once
// Packs several 2D textures into one atlas texture and answers where each landed, in the atlas's texture
// coordinates. Block-compressed DXT1/DXT5 sources stay compressed when all of them allow it.

#include "Runtime/Math/Rect.h"

#include <memory>

class Texture2D;

// A region of the atlas: a leaf that holds a texture, a free leaf, or a node split in two.
struct PackingNode
{
    PackingNode(float inX, float inY, float inWidth, float inHeight)
        : x(inX), y(inY), width(inWidth), height(inHeight)
    {
    }

    // The leaf that takes a w x h texture with the padding, or null. alignTo4 keeps the offsets of split
    // regions on the 4 x 4 block grid.
    PackingNode* Insert(float w, float h, float padding, bool alignTo4);

    std::unique_ptr<PackingNode> first, second;
    float x, y, width, height;
    bool used = false;
};

// The maximum is cut to the device's; null entries get (0, 0, 0, 0) and repeated textures are packed once.
// With upload the atlas is uploaded (its mip chain rebuilt first when uncompressed), and with
// makeNoLongerReadable it keeps no CPU copy and cannot be reloaded. Without upload the atlas keeps its
// device textures. False when the textures cannot be fitted; the atlas is then untouched.
bool PackTextures(Texture2D& atlas, int maximumSize, int count, Texture2D* const* textures, Rectf* rects, int padding,
                  bool upload, bool makeNoLongerReadable);
// The packing itself over distinct, non-null textures; initOptions go to the atlas's InitTexture.
bool PackTexturesInternal(Texture2D& atlas, int maximumSize, int count, Texture2D* const* textures, Rectf* rects,
                          int padding, int initOptions);
