/*
 * Places textures in an atlas by splitting free rectangles in a binary tree, then copies their
 * pixels in. PackTextures drops nulls and repeats, hands the rest to PackTexturesInternal and maps
 * the resulting rectangles back to the caller's entries. PackTexturesInternal picks working sizes
 * and a starting atlas size, then inserts the textures largest first into a fresh tree, enlarging
 * the atlas and after that shrinking the textures until all fit. Only then is the atlas
 * initialised and filled, by CopyBlocks when it stays DXT compressed and by BlitLevels otherwise.
 */
#include "Runtime/Textures/TextureAtlas.h"

#include "Runtime/Graphics/GraphicsCaps.h"
#include "Runtime/Textures/Image/ImageOperations.h"
#include "Runtime/Textures/Image/TextureFormat.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Utilities/Log.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace
{
    constexpr int kMaxShrinkAttempts = 100;

    int RoundUpTo4(int value)
    {
        // Adds 3 and clears the two low bits: 66 gives 68, and 68 stays 68.
        return (value + 3) & ~3;
    }

    int NextPowerOfTwo(int64_t value)
    {
        // Values of 1 or less give 1, and 300 gives 512. The search runs in 64 bits because an
        // area can exceed an int.
        int64_t p = 1;
        while (p < value)
            p *= 2;
        return int(std::min<int64_t>(p, INT32_MAX));
    }

    // Halved while above the maximum, as the packer works textures too large for any atlas.
    int WorkingSize(int size, int maximum)
    {
        if (size <= maximum || size <= 4)
            return size;
        // With a maximum of 2048, 5000 becomes 2500 in the loop and the return halves it to 1250;
        // 4096 skips the loop and gives 2048.
        while (size / 2 > maximum && size > 9)
            size /= 2;
        return size / 2;
    }

    struct PackedTexture
    {
        Texture2D* texture;
        int width, height;  // working size
        int x = 0, y = 0;   // where its node starts
        // The region taken in the tree, which can be larger than the working size by the padding
        // and some leftover space.
        int nodeWidth = 0, nodeHeight = 0;
    };

    // Copies every level both have, block by block, into a compressed atlas.
    void CopyBlocks(Texture2D& atlas, const PackedTexture& p)
    {
        Texture2D& t = *p.texture;
        const int atlasFormat = atlas.GetTextureFormat();
        const int sourceFormat = t.GetTextureFormat();
        const int levels = std::min(t.CountMipmaps(), atlas.CountMipmaps());
        int x = p.x, y = p.y, nodeWidth = p.nodeWidth, nodeHeight = p.nodeHeight;
        int width = t.GetDataWidth(), height = t.GetDataHeight();
        int atlasWidth = atlas.GetDataWidth(), atlasHeight = atlas.GetDataHeight();
        for (int level = 0; level < levels; ++level)
        {
            // Never past the atlas level, whatever the sizes did.
            if (x / 4 + (width + 3) / 4 > (atlasWidth + 3) / 4 || y / 4 + (height + 3) / 4 > (atlasHeight + 3) / 4)
                break;
            const uint8_t* source =
                t.GetRawImageData() + CalculateLevelsSize(t.GetDataWidth(), t.GetDataHeight(), sourceFormat, level);
            const int blockBytes = atlasFormat == kTexFormatDXT1 ? 8 : 16;
            // Start of the level, plus whole rows of blocks, plus blocks within the row. At x =
            // 64, y = 32 in a DXT1 level 256 wide, that is 8 rows x 64 blocks x 8 bytes + 16 x 8 =
            // 4224 bytes into the level.
            uint8_t* destination = atlas.GetRawImageData() +
                                   CalculateLevelsSize(atlas.GetDataWidth(), atlas.GetDataHeight(), atlasFormat, level) +
                                   size_t(y / 4) * size_t((atlasWidth + 3) / 4) * blockBytes + size_t(x / 4) * blockBytes;
            // The formats differ only for a DXT1 source in a DXT5 atlas, since a DXT1 atlas is
            // chosen only when no source is DXT5.
            if (sourceFormat == atlasFormat)
                CopyCompressedBlocks(atlasFormat, source, width, height, destination, atlasWidth, atlasHeight - y, false);
            else
                ExpandDXT1ToDXT5Blocks(source, width, height, destination, atlasWidth);
            x /= 2;
            y /= 2;
            // Blocks can be copied only to positions on the 4 x 4 grid. A texture at x = 20 would
            // start at 10 on the next level, so its copy ends after level 0, and the smaller atlas
            // levels keep their cleared content there.
            if (x % 4 != 0 || y % 4 != 0 || nodeWidth < 8 || nodeHeight < 8)
                break;
            nodeWidth /= 2;
            nodeHeight /= 2;
            // A level narrower than a block still occupies a whole one, hence the floor of 4.
            width = std::max(width / 2, 4);
            height = std::max(height / 2, 4);
            atlasWidth = std::max(atlasWidth / 2, 4);
            atlasHeight = std::max(atlasHeight / 2, 4);
        }
    }

    // Blits every level both have into an uncompressed atlas, scaled to the texture's working size.
    void BlitLevels(Texture2D& atlas, const PackedTexture& p, int padding, Image& extracted)
    {
        Texture2D& t = *p.texture;
        const int levels = std::min(t.CountMipmaps(), atlas.CountMipmaps());
        // The padding is taken off the region, but the result is capped at the working size: a
        // region 66 wide with padding 2 and a working width of 64 gives 64, and so does a region
        // 90 wide.
        int width = std::min(std::max(p.nodeWidth - padding, 1), p.width);
        int height = std::min(std::max(p.nodeHeight - padding, 1), p.height);
        int textureWidth = t.GetDataWidth(), textureHeight = t.GetDataHeight();
        for (int level = 0; level < levels; ++level)
        {
            ImageReference atlasLevel;
            if (!atlas.GetImageReference(&atlasLevel, 0, level))
                break;
            const ImageReference target = atlasLevel.ClipImage(p.x >> level, p.y >> level, width, height);
            ImageReference source;
            if (!t.GetImageReference(&source, 0, level))
            {
                // When no direct view of the level is available, the texture is extracted at this
                // level's size into a scratch image, which serves all textures of the atlas in
                // turn.
                extracted.ReformatImage(textureWidth, textureHeight, kTexFormatRGBA32, false);
                // A texture without pixels leaves its region cleared.
                if (!t.ExtractImage(extracted, 0))
                    break;
                source = extracted;
            }
            // The sizes differ when the texture was given a smaller working size; the blit then
            // scales it.
            const bool sameSize = source.GetWidth() == target.GetWidth() && source.GetHeight() == target.GetHeight();
            target.BlitImage(source, sameSize ? kBlitCopy : kBlitScaleBilinear);
            width = std::max(width / 2, 1);
            height = std::max(height / 2, 1);
            textureWidth = std::max(textureWidth / 2, 1);
            textureHeight = std::max(textureHeight / 2, 1);
        }
    }
}

PackingNode* PackingNode::Insert(float w, float h, float padding, bool alignTo4)
{
    // A split node holds nothing itself. The first half is tried before the second, and null means
    // that neither has room.
    if (first)
    {
        if (PackingNode* node = first->Insert(w, h, padding, alignTo4))
            return node;
        return second->Insert(w, h, padding, alignTo4);
    }
    // Half a unit of tolerance is allowed. With padding 2, a region 128 wide takes a texture 126
    // wide but not one of 127, as 126.5 is less than 127.
    if (used || width - padding + 0.5f < w || height - padding + 0.5f < h)
        return nullptr;
    const float spareWidth = width - w, spareHeight = height - h;
    // A leaf with little to spare in both directions is taken whole, because the strips left by a
    // split would be too thin to be worth keeping.
    if ((spareWidth <= 2 * padding && spareHeight <= 2 * padding) || (alignTo4 && spareWidth < 4 && spareHeight < 4))
    {
        used = true;
        return this;
    }
    // The cut goes across the direction with more spare room. Without padding, a 64 x 32 texture
    // in a 256 x 256 leaf first gets a strip 256 x 32 (spare 192 against 224), and the next call
    // cuts that to 64 x 32.
    if (spareWidth > spareHeight)
    {
        // The second half starts at the rounded offset while the first keeps its exact size. Width
        // 64 with padding 2 gives 66, so the second half starts at 68 and the 2 units between them
        // go unused.
        int offset = int(w + padding);
        if (alignTo4)
            offset = RoundUpTo4(offset);
        first = std::make_unique<PackingNode>(x, y, w + padding, height);
        second = std::make_unique<PackingNode>(x + float(offset), y, width - float(offset), height);
    }
    else
    {
        int offset = int(h + padding);
        if (alignTo4)
            offset = RoundUpTo4(offset);
        first = std::make_unique<PackingNode>(x, y, width, h + padding);
        second = std::make_unique<PackingNode>(x, y + float(offset), width, height - float(offset));
    }
    // The first half has just been cut to size in one direction, so this call either takes it or
    // cuts it in the other.
    return first->Insert(w, h, padding, alignTo4);
}

bool PackTexturesInternal(Texture2D& atlas, int maximumSize, int count, Texture2D* const* textures, Rectf* rects,
                          int padding, int initOptions)
{
    const int maximum = std::max(maximumSize, 8);
    std::vector<PackedTexture> packed;
    packed.reserve(size_t(std::max(count, 0)));
    // An empty list must not count as all DXT, hence the start value of allDXT; its 1 x 1 atlas is
    // ARGB32.
    bool reduced = false, allDXT = count > 0, anyDXT5 = false, anyMips = false, allMips = true;
    for (int i = 0; i < count; ++i)
    {
        Texture2D* t = textures[i];
        PackedTexture p{t, WorkingSize(t->GetDataWidth(), maximum), WorkingSize(t->GetDataHeight(), maximum)};
        reduced |= p.width != t->GetDataWidth() || p.height != t->GetDataHeight();
        const int format = t->GetTextureFormat();
        allDXT &= format == kTexFormatDXT1 || format == kTexFormatDXT5;
        anyDXT5 |= format == kTexFormatDXT5;
        anyMips |= t->HasMipMap();
        allMips &= t->HasMipMap();
        packed.push_back(p);
    }
    // Blocks are copied without scaling, so one reduced texture rules compression out. A mix of
    // textures with and without mip maps does too, since the atlas has one mip setting for all.
    bool compressed = allDXT && !reduced && (allMips || !anyMips);

    std::vector<int> order(packed.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = int(i);
    // Largest area first, as small textures can still fill the gaps left later. Only indices are
    // sorted, so packed and rects keep the caller's order.
    std::sort(order.begin(), order.end(), [&](int a, int b) {
        return int64_t(packed[size_t(a)].width) * packed[size_t(a)].height >
               int64_t(packed[size_t(b)].width) * packed[size_t(b)].height;
    });

    int64_t area = 0;
    for (const PackedTexture& p : packed)
        area += int64_t(p.width) * p.height;
    // Nothing to place: a 1 x 1 atlas (the size rule would divide by a width of 0).
    int width = area > 0 ? std::min(maximum, NextPowerOfTwo(int64_t(std::floor(std::sqrt(double(area)))))) : 1;
    int height = area > 0 ? std::min(maximum, NextPowerOfTwo((area + width - 1) / width)) : 1;

    int attempts = 0;
    for (;;)
    {
        // A failed attempt leaves splits behind, so each one starts with a new tree and overwrites
        // the earlier positions.
        PackingNode root(0, 0, float(width), float(height));
        bool fitted = true;
        for (int index : order)
        {
            PackedTexture& p = packed[size_t(index)];
            PackingNode* node = root.Insert(float(p.width), float(p.height), float(padding), compressed);
            if (node == nullptr)
            {
                fitted = false;
                break;
            }
            p.x = int(node->x);
            p.y = int(node->y);
            p.nodeWidth = int(node->width);
            p.nodeHeight = int(node->height);
        }
        if (fitted)
            break;
        if (width != maximum || height != maximum)
        {
            // The shorter side doubles, the height on a tie, and a side at the maximum is left
            // alone: 256 x 128 grows to 256 x 256, then 256 x 512, then 512 x 512.
            if (width == maximum)
                height *= 2;
            else if (height == maximum)
                width *= 2;
            else if (width < height)
                width *= 2;
            else
                height *= 2;
            continue;
        }
        // Reached only with both sides at the maximum. Giving up here happens before the atlas or
        // rects are touched.
        if (++attempts > kMaxShrinkAttempts)
            return false;
        for (PackedTexture& p : packed)
        {
            // Each pass cuts both sides to three quarters, 256 to 192 to 144. A texture with a
            // side of 4 or less keeps its size.
            if (p.width > 4 && p.height > 4)
            {
                p.width = p.width * 3 / 4;
                p.height = p.height * 3 / 4;
            }
        }
        width = height = maximum;
        // The working sizes may no longer match the sources, so blocks cannot be copied from here
        // on; Insert also stops aligning.
        compressed = false;
    }

    for (size_t i = 0; i < packed.size(); ++i)
    {
        const PackedTexture& p = packed[i];
        const float x = float(p.x) / float(width), y = float(p.y) / float(height);
        // The rectangle covers the working size without the padding. A texture 64 wide at x = 128
        // in an atlas 256 wide gets x = 0.5 and width 192 / 256 - 0.5 = 0.25.
        rects[i] = Rectf(x, y, float(p.x + p.width) / float(width) - x, float(p.y + p.height) / float(height) - y);
    }

    const int format = compressed ? (anyDXT5 ? kTexFormatDXT5 : kTexFormatDXT1) : kTexFormatARGB32;
    if (!atlas.InitTexture(width, height, format, initOptions | (anyMips ? Texture2D::kMipmapMask : 0), 1, 0))
        return false;
    // Padding, free regions and levels that are not copied stay at zero.
    memset(atlas.GetRawImageData(), 0, size_t(atlas.GetCompleteImageSize()));

    Image extracted;
    for (const PackedTexture& p : packed)
    {
        // A source without CPU data does not fail the packing: in a compressed atlas it is logged,
        // its region stays cleared and its rectangle remains valid.
        if (!compressed)
            BlitLevels(atlas, p, padding, extracted);
        else if (p.texture->GetRawImageData() != nullptr)
            CopyBlocks(atlas, p);
        else
            ErrorStringObject(FormatString("Could not read texture data for texture '%s'. Make sure that Read/Write "
                                           "access is enabled in the texture importer advanced settings\n",
                                           p.texture->GetName()),
                              p.texture->GetInstanceID());
    }
    return true;
}

bool PackTextures(Texture2D& atlas, int maximumSize, int count, Texture2D* const* textures, Rectf* rects, int padding,
                  bool upload, bool makeNoLongerReadable)
{
    const int maximum = std::min(maximumSize, Nerra::GetGraphicsCaps().maxTextureSize);
    std::vector<Texture2D*> distinct;
    // Index into distinct for each caller entry, -1 for null. The list A, null, A, B gives 0, -1,
    // 0, 1.
    std::vector<int> slot(size_t(std::max(count, 0)), -1);
    for (int i = 0; i < count; ++i)
    {
        if (textures[i] == nullptr)
            continue;
        const auto found = std::find(distinct.begin(), distinct.end(), textures[i]);
        // Taken before push_back, which may invalidate the iterator; for a new texture the
        // distance to the end is the index it is about to get.
        slot[size_t(i)] = int(found - distinct.begin());
        if (found == distinct.end())
            distinct.push_back(textures[i]);
    }
    // Results go to a local list first, so the caller's rects stay unchanged when packing fails.
    std::vector<Rectf> packed(distinct.size());
    if (!PackTexturesInternal(atlas, maximum, int(distinct.size()), distinct.data(), packed.data(), padding,
                              upload ? 0 : Texture2D::kKeepPreviousMask))
        return false;
    for (int i = 0; i < count; ++i)
        rects[i] = slot[size_t(i)] < 0 ? Rectf(0, 0, 0, 0) : packed[size_t(slot[size_t(i)])];

    if (upload)
    {
        // A compressed atlas got its levels as copied blocks. An uncompressed one has them rebuilt
        // from its level 0.
        if (!IsCompressedTextureFormat(atlas.GetTextureFormat()))
            atlas.RebuildMipMap();
        if (makeNoLongerReadable)
        {
            // Both flags are set before AwakeAfterLoad, so that they already hold when it runs.
            atlas.SetIsReadable(false);
            atlas.SetIsUnreloadable(true);
        }
        atlas.AwakeAfterLoad(0);
    }
    return true;
}
