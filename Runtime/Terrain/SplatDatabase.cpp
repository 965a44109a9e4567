// The splat part's run-time side: missing alpha textures, the weights read from them, and the base map built
// on the CPU in 16.16 fixed point, possibly on the loading thread.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/Terrain/TerrainData.h"
#include "Runtime/Textures/Image/ImageOperations.h"
#include "Runtime/Textures/Image/TextureFormat.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Utilities/Log.h"
#include "Runtime/Utilities/StringUtilities.h"

namespace
{
    constexpr int kFormatRGBA32 = 4;
    constexpr int kFormatARGB32 = 5;
    constexpr int kHideAndDontSave = 13;
    constexpr int kWrapClamp = 1;
    // The alpha pixels of one texture stay on the stack up to this many bytes.
    constexpr size_t kStackPixelBytes = 1984;

    // The loading thread may run the rebuild: ids resolve through the thread-safe lookup only.
    Texture2D* DynamicCastToTexture2D(Object* object)
    {
        return object != nullptr && object->IsDerivedFromClassID(ClassID::Texture2D) ? static_cast<Texture2D*>(object)
                                                                                      : nullptr;
    }

    Texture2D* ResolveThreadSafe(const PPtr<Texture2D>& texture)
    {
        return texture.GetInstanceID() != 0 ? DynamicCastToTexture2D(InstanceIDToObjectThreadSafe(texture.GetInstanceID()))
                                            : nullptr;
    }

    // Truncation to a 16.16 value; not finite or outside the int range gives 0.
    int32_t ToFixed(float value)
    {
        // The test comes before the cast because converting a float outside the int range is
        // undefined in C++. RebuildBaseMap leans on the 0: a zero terrain or tile size makes its
        // divisions infinite or not a number, and these end here as a zero step or start.
        if (!std::isfinite(value) || value >= 2147483648.0f || value <= -2147483648.0f)
            return 0;
        return int32_t(value);
    }

    int ContextID(const TerrainData* owner) { return owner != nullptr ? owner->GetInstanceID() : 0; }

    // Writes four bytes per pixel in the order A, R, G, B, so the texture must be in the ARGB32
    // format, as CreateAlphaTexture makes it. Only level 0 is filled by hand; the smaller levels
    // come from ApplyWithMipmaps.
    void FillTextureWithColor(Texture2D& texture, const ColorRGBAf& colour)
    {
        ImageReference image;
        if (!texture.GetImageReference(&image, 0, 0))
        {
            ErrorString("Unable to retrieve image reference");
            return;
        }
        // Clamps, then rounds to the nearest byte: 0.5 becomes 127.5 + 0.5 = 128, and 1 becomes
        // 255.
        auto byte = [](float c) { return uint8_t(std::clamp(c, 0.0f, 1.0f) * 255.0f + 0.5f); };
        const uint8_t argb[4] = { byte(colour.a), byte(colour.r), byte(colour.g), byte(colour.b) };
        for (int y = 0; y < image.GetHeight(); ++y)
        {
            // Rows are stepped by the image's own row size, which need not be four times the
            // width.
            uint8_t* row = image.GetImageData() + size_t(y) * size_t(image.GetRowBytes());
            for (int x = 0; x < image.GetWidth(); ++x)
                std::memcpy(row + 4 * size_t(x), argb, 4);
        }
        texture.ApplyWithMipmaps();
    }

    // A layer's texels and its fixed-point walk over them.
    struct SplatSampler
    {
        dynamic_array<ColorRGBA32> pixels{ kMemTempAlloc };
        // Stands in for a layer without a texture. With width 1 and all steps and masks 0, the
        // walk stays on this one texel.
        ColorRGBA32 white = ColorRGBA32(255, 255, 255, 255);
        const ColorRGBA32* texels = nullptr;
        int width = 1;
        // 16.16 texel positions: the high half is the texel index, the low half the fraction. Each
        // mask is the texel count times 65536, less 1.
        uint32_t stepX = 0, stepY = 0, startX = 0, maskX = 0, maskY = 0;
        uint32_t y = 0;
    };
}

SplatDatabase::~SplatDatabase()
{
    // Only the base map is deleted here; the alpha textures are held through PPtr and outlive this
    // object.
    if (m_BaseMap != nullptr)
        DeleteObject(m_BaseMap);
}

Texture2D* SplatDatabase::GetAlphaTexture(int index) const
{
    if (index < 0 || size_t(index) >= m_AlphaTextures.size())
        return nullptr;
    return m_AlphaTextures[size_t(index)];
}

void SplatDatabase::AwakeAfterLoad(int awakeMode)
{
    if ((awakeMode & 2) != 0)
        return;
    // One texture carries the weights of four layers, so the count rounds up: 5 layers need (5 +
    // 3) / 4 = 2 textures.
    const size_t needed = (m_Splats.size() + 3) / 4;
    for (size_t k = 0; k < needed; ++k)
    {
        if (k < m_AlphaTextures.size() && m_AlphaTextures[k].operator Texture2D*() != nullptr)
            continue;
        // A new first texture has red at 1, which gives layer 0 full weight everywhere. Later ones
        // start at zero, so the layers they carry add nothing until painted.
        Texture2D* texture = CreateAlphaTexture(k == 0 ? ColorRGBAf(1, 0, 0, 0) : ColorRGBAf(0, 0, 0, 0));
        PPtr<Texture2D> entry;
        entry = texture;
        if (k < m_AlphaTextures.size())
            m_AlphaTextures[k] = entry;
        else
            m_AlphaTextures.push_back(entry);
    }
    m_BaseMapDirty = true;
}

Texture2D* SplatDatabase::CreateAlphaTexture(const ColorRGBAf& colour)
{
    Texture2D* texture = CreateTexture2DObject(kMemTerrain, 0);
    if (texture == nullptr)
        return nullptr;
    const int resolution = std::max(m_AlphamapResolution, 1);
    texture->Resize(resolution, resolution, kFormatARGB32, true);
    texture->SetWrapMode(kWrapClamp);
    FillTextureWithColor(*texture, colour);
    texture->SetName(FormatString("SplatAlpha %u", unsigned(m_AlphaTextures.size())).c_str());
    return texture;
}

// Fills one byte per layer for each alpha pixel, with the layers of a pixel side by side: layer l
// of pixel p is at p * L + l. The first loop settles the resolution and reports mismatches, the
// second copies the channels. May change m_AlphamapResolution, so callers must read that field
// after the call.
void SplatDatabase::ReadAlphaWeights(dynamic_array<uint8_t>& weights)
{
    const int context = ContextID(m_Owner);
    for (size_t k = 0; k < m_AlphaTextures.size(); ++k)
    {
        Texture2D* texture = ResolveThreadSafe(m_AlphaTextures[k]);
        if (texture == nullptr)
            ErrorStringObject(FormatString("splatdatabase alphamap %d is null", int(k)), context);
        else if (texture->GetDataWidth() != m_AlphamapResolution)
        {
            if (k == 0)
            {
                WarningStringObject(FormatString("splatdatabase alphamap %d texture size doesn't match alphamap "
                                                 "resolution setting: please resave the terrain asset.",
                                        int(k)),
                    context);
                // The first texture's width wins over the stored setting, and the later textures
                // are then compared with this new value.
                m_AlphamapResolution = texture->GetDataWidth();
            }
            else
                ErrorStringObject(FormatString("splatdatabase alphamap %d texture size doesn't match to other "
                                               "alphamap textures.",
                                      int(k)),
                    context);
        }
    }

    // No texture is wider than the largest texture size; a stored resolution beyond it matches none.
    const int R = std::clamp(m_AlphamapResolution, 1, int(Texture2D::kMaxTextureSize));
    const size_t L = m_Splats.size();
    const size_t pixelCount = size_t(R) * size_t(R);
    // The zero fill matters for layers that no alpha texture covers: they keep weight 0.
    weights.resize_initialized(L * pixelCount, 0);

    ColorRGBA32 stackPixels[kStackPixelBytes / sizeof(ColorRGBA32)];
    dynamic_array<ColorRGBA32> heapPixels(kMemTempAlloc);
    ColorRGBA32* pixels = stackPixels;
    // 1984 bytes hold 496 pixels, so a 16 x 16 map (256 pixels) stays on the stack while 32 x 32
    // (1024) goes to the heap.
    if (pixelCount * sizeof(ColorRGBA32) > kStackPixelBytes)
    {
        heapPixels.resize_uninitialized(pixelCount);
        pixels = heapPixels.data();
    }
    for (size_t k = 0; k < m_AlphaTextures.size(); ++k)
    {
        Texture2D* texture = ResolveThreadSafe(m_AlphaTextures[k]);
        // Width and height must both equal R before GetPixels32 runs, because the buffer has room
        // for exactly R * R pixels.
        const bool valid = texture != nullptr && texture->GetDataWidth() == R && texture->GetDataHeight() == R &&
                           texture->GetPixels32(0, pixels);
        if (!valid)
        {
            ErrorStringObject(FormatString("splatdatabase alphamap %d is invalid", int(k)), ContextID(m_Owner));
            // The buffer is shared by all textures, so it is cleared here; otherwise these layers
            // would get the weights of the texture read before.
            std::fill_n(pixels, pixelCount, ColorRGBA32(0, 0, 0, 0));
        }
        // Checked after the read, so that a surplus texture is still reported when it is invalid.
        if (4 * k >= L)
            continue;
        // The last texture may be partly used: with 6 layers, texture 1 supplies 6 - 4 = 2
        // channels, written at offsets 4 and 5 of each pixel.
        const size_t channels = std::min<size_t>(4, L - 4 * k);
        for (size_t p = 0; p < pixelCount; ++p)
        {
            const uint8_t* channel = &pixels[p].r;
            uint8_t* out = weights.data() + p * L + 4 * k;
            for (size_t j = 0; j < channels; ++j)
                out[j] = channel[j];
        }
    }
}

// Makes or resizes the texture, prepares one sampler per layer, reads the weights, then blends
// every pixel as the weighted sum of the layers' texels. Passing false for upload leaves the
// result in memory only. The caller must then call UploadBaseMap itself, since the dirty flag is
// cleared either way.
void SplatDatabase::RebuildBaseMap(bool upload)
{
    const int B = std::max(m_BaseMapResolution, 1);
    if (m_BaseMap == nullptr)
    {
        // No instance id yet: this may run on the loading thread.
        Texture2D* made = static_cast<Texture2D*>(ProduceObjectOfClass<Texture2D>(kMemTerrain, 0));
        made->Reset();
        if (!made->InitTexture(B, B, kFormatRGBA32, Texture2D::kMipmapMask | Texture2D::kKeepPreviousMask, 1, 0))
        {
            // Left unbuilt (a size the texture refuses).
            DeleteObject(made);
            // Clearing the flag on failure keeps RebuildBaseMapIfDirty from trying again on each
            // call; the next attempt waits until the map is marked dirty again.
            m_BaseMapDirty = false;
            return;
        }
        m_BaseMap = made;
    }
    else if (m_BaseMap->GetDataWidth() != B || m_BaseMap->GetDataHeight() != B ||
             m_BaseMap->GetTextureFormat() != kFormatRGBA32 || !m_BaseMap->HasMipMap())
    {
        if (!m_BaseMap->Resize(B, B, kFormatRGBA32, true))
        {
            m_BaseMapDirty = false;
            return;
        }
    }
    uint8_t* image = m_BaseMap->GetRawImageData();
    if (image == nullptr)
    {
        m_BaseMapDirty = false;
        return;
    }

    const Vector3f size = m_Owner != nullptr ? m_Owner->GetHeightmap().GetSize() : Vector3f(0, 0, 0);
    const int context = ContextID(m_Owner);
    const size_t L = m_Splats.size();
    // Sized once and not resized afterwards: texels may point at the white member inside the same
    // element, and moving the elements would leave that pointer dangling.
    std::vector<SplatSampler> samplers(L);
    bool sRGB = false;
    for (size_t l = 0; l < L; ++l)
    {
        const SplatPrototype& splat = m_Splats[l];
        SplatSampler& sampler = samplers[l];
        Texture2D* texture = ResolveThreadSafe(splat.texture);
        if (texture == nullptr)
        {
            ErrorStringObject(FormatString("Terrain splat %d is null.", int(l)), context);
            sampler.texels = &sampler.white;
            continue;
        }
        // One layer with a nonzero stored colour space is enough to mark the whole base map that
        // way.
        sRGB = sRGB || texture->GetStoredColorSpace() != 0;
        const int W = texture->GetDataWidth(), H = texture->GetDataHeight();
        const float tilesX = size.x / splat.tileSize.x, tilesZ = size.z / splat.tileSize.y;
        // Base map pixels covered by one tile, at least 1 so that the division below is defined. A
        // terrain 1000 wide with tiles of 10 has 100 tiles; at B = 512 that is 5.12, cut to 5.
        const int cx = std::max(1, ToFixed(float(B) / tilesX)), cz = std::max(1, ToFixed(float(B) / tilesZ));
        const int64_t quotient = (int64_t(W) * int64_t(H)) / (int64_t(cx) * int64_t(cz));
        // Picks the level whose texels come close to base map pixels; half the log2 of the area
        // ratio is the log2 of the side ratio. For a 256 x 256 texture and 5 x 5 pixels per tile,
        // 65536 / 25 = 2621, log2 is about 11.36, half of it 5.68, so level 5, which is 8 x 8.
        int mip = quotient > 0 ? int(std::log2(float(quotient)) * 0.5f) : 0;
        mip = std::clamp(mip, 0, std::max(texture->CountMipmaps() - 1, 0));
        const int minSize = GetTextureFormatMinSize(texture->GetTextureFormat());
        const int mw = std::max(W >> mip, minSize), mh = std::max(H >> mip, minSize);
        sampler.pixels.resize_initialized(size_t(mw) * size_t(mh), ColorRGBA32());
        if (!texture->GetPixels32(mip, sampler.pixels.data()))
        {
            std::fill(sampler.pixels.begin(), sampler.pixels.end(), ColorRGBA32(0, 0, 0, 0));
            ErrorStringObject("Failed to get pixels of splat texture", context);
        }
        sampler.texels = sampler.pixels.data();
        sampler.width = mw;
        // Texels to advance per base map pixel. With 100 tiles, 8 texels per tile and B = 512 this
        // is 1.5625, stored as 102400.
        sampler.stepX = uint32_t(ToFixed(tilesX * float(mw) / float(B) * 65536.0f));
        sampler.stepY = uint32_t(ToFixed(tilesZ * float(mh) / float(B) * 65536.0f));
        // The offset in texels: an offset of 5 on a terrain 1000 wide with 100 tiles is half a
        // tile, or 4 of 8 texels.
        sampler.startX = uint32_t(ToFixed(tilesX * (splat.tileOffset.x / size.x) * float(mw) * 65536.0f));
        const uint32_t startY = uint32_t(ToFixed(tilesZ * (splat.tileOffset.y / size.z) * float(mh) * 65536.0f));
        // ANDing with the mask repeats the texture, exactly so for power-of-two sizes, and for any
        // size keeps the index below mw. It also wraps negative starts: -1 texel in a width of 8
        // becomes texel 7.
        sampler.maskX = uint32_t(mw) * 65536u - 1;
        sampler.maskY = uint32_t(mh) * 65536u - 1;
        // Starts half a step in, to sample at pixel centres. The halving is signed so that a
        // negative step keeps its sign.
        sampler.y = (startY + uint32_t(int32_t(sampler.stepY) / 2)) & sampler.maskY;
    }
    m_BaseMap->SetStoredColorSpaceNoApply(sRGB ? 1 : 0);

    dynamic_array<uint8_t> weights(kMemDynamicArray);
    ReadAlphaWeights(weights);
    // Computed after ReadAlphaWeights, which may have changed the resolution, and with the same
    // clamp, so that the row stride matches the layout of the weights.
    const uint32_t R = uint32_t(std::clamp(m_AlphamapResolution, 1, int(Texture2D::kMaxTextureSize)));
    // Alpha pixels per base map pixel, rounded down, so the last index stays below R. With R = 512
    // and B = 1024 the step is 32768, and each weight serves two pixels in a row.
    const uint32_t d = uint32_t((uint64_t(R) * 65536u) / uint64_t(B));

    // The walk keeps each layer's state in flat arrays: one row of texels, a column position and its step.
    uint32_t* out = reinterpret_cast<uint32_t*>(image);
    dynamic_array<const uint32_t*> rows(kMemTempAlloc);
    dynamic_array<uint32_t> columns(kMemTempAlloc), steps(kMemTempAlloc), masks(kMemTempAlloc);
    rows.resize_uninitialized(L);
    columns.resize_uninitialized(L);
    steps.resize_uninitialized(L);
    masks.resize_uninitialized(L);
    for (size_t l = 0; l < L; ++l)
    {
        steps[l] = samplers[l].stepX;
        masks[l] = samplers[l].maskX;
    }
    uint32_t ay = 0;
    for (int r = 0; r < B && L != 0; ++r, ay += d)
    {
        for (size_t l = 0; l < L; ++l)
        {
            const SplatSampler& sampler = samplers[l];
            // Columns restart for every row, while sampler.y carries on from row to row.
            columns[l] = (sampler.startX + uint32_t(int32_t(sampler.stepX) / 2)) & sampler.maskX;
            static_assert(sizeof(ColorRGBA32) == sizeof(uint32_t), "a texel is one word");
            rows[l] = reinterpret_cast<const uint32_t*>(sampler.texels + size_t(sampler.y >> 16) * size_t(sampler.width));
        }
        const uint8_t* weightRow = weights.data() + L * size_t(R) * size_t(ay >> 16);
        const uint32_t* const* row = rows.data();
        uint32_t* x = columns.data();
        const uint32_t* step = steps.data();
        const uint32_t* mask = masks.data();
        uint32_t* outRow = out + size_t(r) * size_t(B);
        uint32_t ax = 0;
        for (int c = 0; c < B; ++c, ax += d)
        {
            const uint8_t* w = weightRow + L * size_t(ax >> 16);
            uint32_t sum = 0;
            for (size_t l = 0; l < L; ++l)
            {
                const uint32_t t = row[l][x[l] >> 16];
                const uint32_t weight = w[l];
                // Red and blue in one multiply (texels are little-endian words: red lowest).
                sum += (((t & 0x00FF00FFu) * weight) >> 8) & 0x00FF00FFu;
                // Green is done apart so its product has free bits above it. Alpha is in neither
                // mask and stays 0. Nothing clamps the sum: the weights of a pixel must total at
                // most 256, or one channel would carry into the next.
                sum += (((t & 0x0000FF00u) * weight) >> 8) & 0x0000FF00u;
                x[l] = (x[l] + step[l]) & mask[l];
            }
            outRow[c] = sum;
        }
        for (SplatSampler& sampler : samplers)
            sampler.y = (sampler.y + sampler.stepY) & sampler.maskY;
    }
    // Without layers the blend loop is skipped and the map becomes opaque white.
    if (L == 0)
        std::memset(image, 255, size_t(B) * size_t(B) * size_t(GetBytesPerPixel(kFormatRGBA32)));

    m_BaseMap->RebuildMipMap();
    if (upload)
        UploadBaseMap();
    m_BaseMapDirty = false;
}

// True means a rebuild was attempted, even if the texture could not be made.
bool SplatDatabase::RebuildBaseMapIfDirty()
{
    if (!m_BaseMapDirty)
        return false;
    RebuildBaseMap(true);
    return true;
}

void SplatDatabase::UploadBaseMap()
{
    if (m_BaseMap == nullptr)
        return;
    // Done on the first upload only, because RebuildBaseMap creates the texture without an id.
    if (m_BaseMap->GetInstanceID() == 0)
    {
        m_BaseMap->AssignNewInstanceID();
        m_BaseMap->SetHideFlags(kHideAndDontSave);
        m_BaseMap->SetWrapMode(kWrapClamp);
    }
    m_BaseMap->AwakeAfterLoad(0);
}
