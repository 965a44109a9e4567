/*
 * Keeps the pixels of a 2D texture in one CPU block, image after image with each image's mip
 * levels in a row, and turns them into one or two device textures. InitTexture and
 * AdoptReadImageData replace the block and recompute the sizes derived from it; UploadTexture
 * sends it. If the stored size does not suit the device, m_TexID receives a stretched version and
 * m_UnscaledTexID a padded one, and GetTextureID then returns the padded one. PostLoadPrepare
 * queues textures under a mutex for UploadPendingTextures to send. A texture that is not readable
 * loses its CPU block after the upload, and reading its pixels fails from then on.
 */
#include "Runtime/Textures/Texture2D.h"

#include "Runtime/BaseClasses/ObjectTransfers.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/TextureIdMap.h"
#include "Runtime/Graphics/GraphicsCaps.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Textures/Image/DecompressTexture.h"
#include "Runtime/Textures/Image/ImageOperations.h"
#include "Runtime/Textures/Image/TextureFormat.h"
#include "Runtime/Threads/Mutex.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Utilities/Log.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <vector>

NERRA_IMPLEMENT_OBJECT_TRANSFERS(Texture2D, "Texture2D")

namespace
{
    Mutex s_PendingMutex;
    // Call only with s_PendingMutex held. The list is a local static so that it is built on first
    // use.
    std::vector<Texture2D*>& PendingUploads()
    {
        static std::vector<Texture2D*> pending;
        return pending;
    }


    // Smallest power of two not below value: 100 gives 128, 64 stays 64, and 0 or less gives 1.
    // The stop at 1 << 30 keeps the shift from overflowing int.
    int NextPowerOfTwo(int value)
    {
        int result = 1;
        while (result < value && result < (1 << 30))
            result <<= 1;
        return result;
    }

    // Exponent of the next power of two: 4 gives 2, 5 gives 3, and 1 or less gives 0.
    int Log2Ceil(int value)
    {
        int log = 0;
        while ((1 << log) < value && log < 30)
            ++log;
        return log;
    }

    int RoundUp(int value, int multiple) { return multiple > 1 ? (value + multiple - 1) / multiple * multiple : value; }

    // Bytes of one image by the size rule, or -1 when it does not fit 32 bits.
    int64_t ImageSizeByRule(int width, int height, int format, bool mipMapped)
    {
        // Summed in 64 bits and tested after each level, so an oversized image is caught before
        // the sum could wrap. A side never drops below 1: level 2 of an 8x2 image is 2x1, because
        // 2 >> 2 is 0 and is raised.
        int64_t size = 0;
        const int levels = mipMapped ? CalculateMipCount(width, height, 1) : 1;
        for (int level = 0; level < levels; ++level)
        {
            size += CalculateImageSize(std::max(width >> level, 1), std::max(height >> level, 1), format);
            if (size > std::numeric_limits<int32_t>::max())
                return -1;
        }
        return size;
    }

    // One spare pixel behind the images of an uncompressed texture. InitTexture counts it both in
    // the 32-bit limit and in the allocation.
    int TailBytes(int format) { return IsCompressedTextureFormat(format) ? 0 : GetBytesPerPixel(format); }

    // A block must be freed under the label it was allocated with. AllocateImageBlock and
    // FreeCPUCopy both ask here, so any new code that allocates m_TexData has to do the same.
    MemoryLabel DataLabel(const Object& texture)
    {
        return texture.GetMemoryLabel() == kMemTextureCache ? kMemTextureCache : kMemTexture;
    }

    // An upload image: the texture's own data or a block made for the device.
    struct UploadImage
    {
        uint8_t* pixels = nullptr;
        int width = 0;
        int height = 0;
        int format = 0;
        int imageSize = 0;   // one image with its levels
        // False while pixels is borrowed from m_TexData, which the destructor must then leave to
        // the texture.
        bool owned = false;

        // Pixels stays null when memory runs out, so the caller has to check it before using
        // Level.
        void Allocate(int w, int h, int f, int levels, int images)
        {
            width = w;
            height = h;
            format = f;
            imageSize = CalculateLevelsSize(w, h, f, levels);
            const size_t bytes = size_t(imageSize) * size_t(images) + 16;
            pixels = static_cast<uint8_t*>(AllocateMemory(bytes, kMemTexture, 32, "", __LINE__));
            if (pixels != nullptr)
                memset(pixels, 0, bytes);   // a level the decoder cannot fill stays black
            owned = true;
        }
        ~UploadImage()
        {
            if (owned && pixels != nullptr)
                FreeMemory(pixels, kMemTexture);
        }
        // Skips whole images, then the levels before the wanted one: CalculateLevelsSize with a
        // count of level gives the bytes of levels 0 to level - 1. The layout matches that of
        // m_TexData, which lets UploadTexture use either kind of block.
        uint8_t* Level(int image, int level) const
        {
            return pixels + size_t(image) * size_t(imageSize) + size_t(CalculateLevelsSize(width, height, format, level));
        }
        int LevelWidth(int level) const { return std::max(width >> level, 1); }
        int LevelHeight(int level) const { return std::max(height >> level, 1); }
    };
}

// Works on one side at a time. Alignment comes first, then the power-of-two rules. A side of 100
// with an alignment of 4 stays 100 on a device with full support; in a compressed format it
// becomes 128 on any other device, even without mips, where restricted support would let an
// uncompressed texture keep 100.
int TextureGLSize(int size, bool mipMapped, int format)
{
    int result = RoundUp(size, GetTextureSizeAlignment(format));
    if (IsCompressedTextureFormat(format) && Nerra::GetGraphicsCaps().npotSupport != Nerra::kNPOTFull)
        result = NextPowerOfTwo(result);
    if (!HasNonPowerOfTwoSupport(mipMapped))
        result = NextPowerOfTwo(result);
    return result;
}

Texture2D::Texture2D(MemoryLabel label) : Texture(label), m_UnscaledTexID(CreateTextureIDFromDevice()) {}

// Leaves the queue before anything is freed, so the pending list does not keep a pointer to a dead
// texture. The virtual call at the end resolves to this class's version, as it does in any
// destructor.
Texture2D::~Texture2D()
{
    RemoveFromPendingUploads();
    FreeCPUCopy();
    DestroyTexture();
    ReleaseNativeResources();
}

void Texture2D::RemoveFromPendingUploads()
{
    AutoLockT<Mutex> lock(s_PendingMutex);
    std::vector<Texture2D*>& pending = PendingUploads();
    pending.erase(std::remove(pending.begin(), pending.end(), this), pending.end());
}

void Texture2D::FreeCPUCopy()
{
    if (m_TexData != nullptr)
        FreeMemory(m_TexData, DataLabel(*this));
    m_TexData = nullptr;
}

// The device textures are deleted while their ids are still held; the ids go back afterwards. The
// CPU block is not touched.
bool Texture2D::ReleaseNativeResources()
{
    DestroyTexture();
    FreeTextureIDToDevice(m_UnscaledTexID);
    m_UnscaledTexID = Nerra::TextureID();
    return Texture::ReleaseNativeResources();
}

void Texture2D::Reset()
{
    Texture::Reset();
    m_TextureSettings.Reset();
}

// The answer changes with m_UnscaledTextureUploaded, so code that sets or clears the flag must
// mind on which side of the change it calls this.
Nerra::TextureID Texture2D::GetTextureID() const
{
    return m_UnscaledTextureUploaded ? m_UnscaledTexID : m_TexID;
}

bool Texture2D::SupportsNonPowerOfTwoSize() const
{
    return HasNonPowerOfTwoSupport(m_MipMap);
}

// Levels of the device texture, not of the stored data. A 100x100 texture stretched to 128x128 has
// one level more on the device than in m_TexData, so use CountDataMipmaps to index the CPU block.
int Texture2D::CountMipmaps() const
{
    return m_MipMap ? CalculateMipCount(m_GLWidth, m_GLHeight, 1) : 1;
}

// Does no checks: the caller makes sure that m_TexData is set, the image exists and the level is
// below CountDataMipmaps.
uint8_t* Texture2D::LevelData(int imageIndex, int level) const
{
    return m_TexData + size_t(imageIndex) * size_t(m_CompleteImageSize) +
           size_t(CalculateLevelsSize(m_Width, m_Height, m_TextureFormat, level));
}

int Texture2D::CountDataMipmaps() const
{
    return m_MipMap ? CalculateMipCount(m_Width, m_Height, 1) : 1;
}

void Texture2D::DestroyTexture()
{
    if (!Nerra::IsGfxDevice())
    {
        m_TextureUploaded = m_UnscaledTextureUploaded = false;
        return;
    }
    if (m_TextureUploaded)
    {
        Nerra::GetGfxDevice().DeleteTexture(m_TexID);
        m_TextureUploaded = false;
    }
    if (m_UnscaledTextureUploaded)
    {
        // The flag must still be set here, or GetTextureID would return m_TexID instead of the
        // padded texture's id.
        Nerra::GetGfxDevice().DeleteTexture(GetTextureID());
        m_UnscaledTextureUploaded = false;
    }
}

// Needs width, height, format and the mip flag to be final, so call it after changing any of them.
void Texture2D::UpdateSizeDerivedState()
{
    m_IsPowerOfTwo = IsPowerOfTwoSize(uint32_t(m_Width)) && IsPowerOfTwoSize(uint32_t(m_Height));
    // Restricted support, as in OpenGL ES 2, takes such sizes only with clamped coordinates, so a
    // repeat setting is overwritten.
    if (!m_IsPowerOfTwo && !m_MipMap && Nerra::GetGraphicsCaps().npotSupport == Nerra::kNPOTRestricted)
        m_TextureSettings.m_WrapMode = 1;
    m_GLWidth = TextureGLSize(m_Width, m_MipMap, m_TextureFormat);
    m_GLHeight = TextureGLSize(m_Height, m_MipMap, m_TextureFormat);
    // Based on the device size: a width of 100 stored as 128 gives 1/128. A size of 0 falls back
    // to 1 instead of dividing by zero.
    m_TexelSizeX = m_GLWidth > 0 ? 1.0f / float(m_GLWidth) : 1.0f;
    m_TexelSizeY = m_GLHeight > 0 ? 1.0f / float(m_GLHeight) : 1.0f;
}

// Checks and allocation come before any member changes, so a false return leaves the previous
// pixels and sizes in place. On success the caller still has to fill the pixels and upload them.
bool Texture2D::InitTexture(int width, int height, int format, int options, int imageCount, intptr_t nativeTexture)
{
    // The unsigned cast lets one comparison reject negative sizes too, since they turn into very
    // large numbers.
    if (uint32_t(width) > kMaxTextureSize || uint32_t(height) > kMaxTextureSize)
    {
        ErrorStringObject("Texture has out of range width / height", GetInstanceID());
        return false;
    }
    if (!IsValidTextureFormat(format))
    {
        ErrorStringObject("TextureFormat is invalid!", GetInstanceID());
        return false;
    }
    const bool mipMapped = (options & kMipmapMask) != 0;
    const int64_t imageSize = ImageSizeByRule(width, height, format, mipMapped);
    if (imageSize < 0 || imageCount < 0)
        return false;
    // Both factors fit 31 bits, so the 64-bit product cannot overflow before it is compared with
    // the limit.
    const int64_t total = imageSize * int64_t(imageCount);
    if (total + TailBytes(format) > std::numeric_limits<int32_t>::max())
        return false;

    // Stays null for a native texture: its pixels exist on the device only, and UploadTexture
    // would report that there is no data.
    uint8_t* data = nullptr;
    if (nativeTexture != 0)
    {
        Nerra::TextureID adjusted{uint32_t(nativeTexture)};
        if (Nerra::IsGfxDevice())
            adjusted = Nerra::GetGfxDevice().AdjustTextureID(adjusted);
        Nerra::TextureIdMap::UpdateTexture(m_TexID, adjusted.m_ID);
    }
    else
    {
        const size_t bytes = size_t(total) + size_t(TailBytes(format));
        data = AllocateImageBlock(bytes);
        if (data == nullptr)
            return false;
        // New pixels are not black: every byte is 0xCD until the caller writes it.
        memset(data, 0xCD, bytes);
    }

    // The previous block goes in any case: the new one replaces it.
    FreeCPUCopy();
    // With the keep option the uploaded flag survives, so the next UploadTexture(false) updates
    // the existing device texture. Otherwise the flag is cleared and that upload creates a new
    // one.
    if ((options & kKeepPreviousMask) == 0)
        DestroyTexture();

    m_TextureDimension = 2;
    m_Width = width;
    m_Height = height;
    m_TextureFormat = format;
    m_CompleteImageSize = int32_t(imageSize);
    m_TexData = data;
    m_MipMap = mipMapped;
    m_InitFlags = options;
    m_ImageCount = imageCount;
    UpdateSizeDerivedState();
    return true;
}

// Takes over a block from AllocateImageBlock, or null when the count is 0. Size, format, image
// count and m_CompleteImageSize must already hold the values that belong to the block, because
// they are checked against it here.
void Texture2D::AdoptReadImageData(uint8_t* data, int32_t byteCount)
{
    FreeCPUCopy();
    DestroyTexture();
    m_TexData = data;
    UpdateSizeDerivedState();

    // A texture written without its CPU copy.
    if (byteCount == 0 && m_CompleteImageSize == 0)
        return;
    const bool sizeValid = uint32_t(m_Width) <= kMaxTextureSize && uint32_t(m_Height) <= kMaxTextureSize &&
                           IsValidTextureFormat(m_TextureFormat) && m_ImageCount >= 0;
    const int64_t imageSize = sizeValid ? ImageSizeByRule(m_Width, m_Height, m_TextureFormat, m_MipMap) : -1;
    // The stored image size must match the one computed from the dimensions, and all images must
    // fit the bytes read. LevelData trusts these numbers, so a mismatch would make it point past
    // the block. Extra bytes at the end are accepted.
    if (imageSize >= 0 && imageSize == m_CompleteImageSize && imageSize * m_ImageCount <= int64_t(byteCount))
        return;
    ErrorStringObject(FormatString("Texture '%s' has image data that does not fit its size and format; its "
                                   "pixels are not kept", GetName()),
                      GetInstanceID());
    FreeCPUCopy();
}

uint8_t* Texture2D::AllocateImageBlock(size_t bytes)
{
    return static_cast<uint8_t*>(AllocateMemory(bytes, DataLabel(*this), 32, "", __LINE__));
}

void Texture2D::AwakeAfterLoad(int awakeMode)
{
    Texture::AwakeAfterLoad(awakeMode);
    // In modes 0 and 4 a texture without pixels is accepted in silence; elsewhere UploadTexture
    // reports the missing data.
    if ((awakeMode == 0 || awakeMode == 4) && m_TexData == nullptr)
        return;
    // With bit 2 set, a texture that is already on the device, for example through
    // UploadPendingTextures, is not sent a second time.
    if ((awakeMode & 2) != 0 && m_TextureUploaded)
        return;
    UploadTexture(false);
}

void Texture2D::PostLoadPrepare()
{
    {
        AutoLockT<Mutex> lock(s_PendingMutex);
        PendingUploads().push_back(this);
    }
    // Sleeps outside the locked scope, so the uploading thread can take the mutex meanwhile.
    Thread::Sleep(0.001);
}

Mutex& Texture2D::GetPendingUploadMutex()
{
    return s_PendingMutex;
}

size_t Texture2D::GetPendingUploadCount()
{
    AutoLockT<Mutex> lock(s_PendingMutex);
    return PendingUploads().size();
}

// Takes the whole list in one swap, so textures queued from then on wait for the next call. Above
// kPendingLockThreshold bytes the mutex is held through the uploads, which blocks PostLoadPrepare
// and keeps loading from piling up more pixels; below it, loading goes on in parallel.
void Texture2D::UploadPendingTextures()
{
    s_PendingMutex.Lock();
    std::vector<Texture2D*> textures;
    textures.swap(PendingUploads());
    int64_t pendingBytes = 0;
    for (Texture2D* texture : textures)
        pendingBytes += texture->m_CompleteImageSize;
    const bool holdLock = pendingBytes > kPendingLockThreshold;
    if (!holdLock)
        s_PendingMutex.Unlock();
    for (Texture2D* texture : textures)
    {
        // Pixels may be gone by now, for instance after an earlier upload of a texture that is not
        // readable. Skipping it avoids the error UploadTexture would log.
        if (texture->m_TexData != nullptr)
            texture->UploadTexture(false);
    }
    if (holdLock)
        s_PendingMutex.Unlock();
}

// The view points straight into m_TexData: writing through it changes the texture, and it dangles
// once the block is freed or replaced. Compressed formats are refused because they have no rows of
// single pixels.
bool Texture2D::GetImageReference(ImageReference* image, int imageIndex, int mipLevel) const
{
    if (m_TexData == nullptr || IsCompressedTextureFormat(m_TextureFormat) || imageIndex < 0 ||
        imageIndex >= m_ImageCount || mipLevel < 0 || mipLevel >= CountDataMipmaps())
        return false;
    const int width = std::max(m_Width >> mipLevel, 1);
    const int height = std::max(m_Height >> mipLevel, 1);
    uint8_t* pixels = LevelData(imageIndex, mipLevel);
    *image = ImageReference(width, height, GetRowBytes(width, m_TextureFormat), m_TextureFormat, pixels);
    return true;
}

// Picks the level by the side that shrinks most. From 256x256 to 64x64 the difference is 8 - 6, so
// level 2 fits exactly. From 100 to 64 it is 7 - 6, so level 1 with 50 pixels is used and
// enlarged. A larger destination gives level 0, and the result never passes the last stored level.
int Texture2D::BestSourceLevel(int destinationWidth, int destinationHeight) const
{
    const int dx = Log2Ceil(m_Width) - Log2Ceil(destinationWidth);
    const int dy = Log2Ceil(m_Height) - Log2Ceil(destinationHeight);
    const int level = std::max(std::max(dx, dy), 0);
    return std::min(level, CountDataMipmaps() - 1);
}

bool Texture2D::ExtractImage(ImageReference& destination, int imageIndex) const
{
    return ExtractImageInternal(destination, true, imageIndex);
}

// With scale the chosen level is stretched over the destination; without it the level is copied at
// its own size and the remaining border is padded. UploadTexture uses the first for m_TexID and
// the second for the padded texture.
bool Texture2D::ExtractImageInternal(ImageReference& destination, bool scale, int imageIndex) const
{
    if (m_TexData == nullptr)
    {
        ErrorStringObject("Texture is not accessible.", GetInstanceID());
        return false;
    }
    if (imageIndex < 0 || imageIndex >= m_ImageCount)
        return false;
    const int level = BestSourceLevel(destination.GetWidth(), destination.GetHeight());
    const int levelWidth = std::max(m_Width >> level, 1);
    const int levelHeight = std::max(m_Height >> level, 1);

    auto blitLevel = [&](const ImageReference& source)
    {
        if (scale)
            destination.BlitImage(source, kBlitScaleBilinear);
        else
        {
            destination.BlitImage(source, kBlitCopy);
            PadImageBorder(destination, std::min(levelWidth, destination.GetWidth()),
                           std::min(levelHeight, destination.GetHeight()));
        }
    };

    if (!IsCompressedTextureFormat(m_TextureFormat))
    {
        ImageReference source;
        if (!GetImageReference(&source, imageIndex, level))
            return false;
        blitLevel(source);
        return true;
    }

    const uint8_t* blocks = LevelData(imageIndex, level);
    // Decoding works on whole 4x4 blocks, so a 6x3 level needs an 8x4 buffer.
    const int bufferWidth = RoundUp(levelWidth, 4);
    const int bufferHeight = RoundUp(levelHeight, 4);
    // The decoder reads whole blocks; some size rules store fewer bytes than that for small levels.
    const int storedSize = CalculateImageSize(levelWidth, levelHeight, m_TextureFormat);
    const int blockSize = CalculateImageSize(bufferWidth, bufferHeight, m_TextureFormat);
    std::vector<uint8_t> wholeBlocks;
    if (blockSize > storedSize)
    {
        // Copies only the bytes the level really has and leaves the rest zero, so the decoder does
        // not read into the next level or past the end of the block.
        wholeBlocks.assign(size_t(blockSize), 0);
        memcpy(wholeBlocks.data(), blocks, size_t(storedSize));
        blocks = wholeBlocks.data();
    }
    Image decoded(bufferWidth, bufferHeight, kTexFormatRGBA32);
    if (!DecompressCompressedTexture(m_TextureFormat, levelWidth, levelHeight, blocks, bufferWidth, bufferHeight,
                                     decoded.GetImageData()))
        return false;
    // The view has the level's true size but the row length of the wider buffer, which keeps the
    // rounding columns and rows out of the blit.
    blitLevel(ImageReference(levelWidth, levelHeight, decoded.GetRowBytes(), kTexFormatRGBA32, decoded.GetImageData()));
    return true;
}

// Copies blocks without decoding them, so the picture keeps its scale and format. The texture must
// be in a compressed format, which UploadTexture tests before calling.
bool Texture2D::ExtractCompressedImage(uint8_t* destination, int destinationWidth, int destinationHeight,
                                       int imageIndex) const
{
    if (m_TexData == nullptr)
    {
        ErrorStringObject("Texture data can not be accessed", GetInstanceID());
        return false;
    }
    if (imageIndex < 0 || imageIndex >= m_ImageCount)
        return false;
    const int level = BestSourceLevel(destinationWidth, destinationHeight);
    const uint8_t* blocks = LevelData(imageIndex, level);
    CopyCompressedBlocks(m_TextureFormat, blocks, std::max(m_Width >> level, 1), std::max(m_Height >> level, 1),
                         destination, destinationWidth, destinationHeight, true);
    return true;
}

// Sends the CPU block to the device, converting it first when the size does not suit. Passing true
// recreates the device textures; false updates those already uploaded.
void Texture2D::UploadTexture(bool dontUseSubImage)
{
    if (m_TexData == nullptr)
    {
        ErrorStringObject("No Texture memory available to upload", GetInstanceID());
        return;
    }
    if (m_Width == 0 || m_Height == 0)
        return;
    if (m_TextureDimension == 1)
        m_TextureDimension = 2;

    // Counted from the device size, and used for both versions so that their chains have equal
    // length.
    const int levels = CountMipmaps();
    const int alignment = GetTextureSizeAlignment(m_TextureFormat);
    UploadImage scaled, padded;
    if (m_Width % alignment == 0 && m_Height % alignment == 0 && (m_IsPowerOfTwo || SupportsNonPowerOfTwoSize()))
    {
        // Both versions borrow m_TexData, so nothing is allocated or copied and their destructors
        // free nothing.
        scaled.pixels = padded.pixels = m_TexData;
        scaled.width = padded.width = m_Width;
        scaled.height = padded.height = m_Height;
        scaled.format = padded.format = m_TextureFormat;
        scaled.imageSize = padded.imageSize = m_CompleteImageSize;
        m_TexelSizeX = 1.0f / float(m_Width);
        m_TexelSizeY = 1.0f / float(m_Height);
    }
    else
    {
        const bool compressed = IsCompressedTextureFormat(m_TextureFormat);
        // Compressed blocks cannot be stretched, so that version is decoded to RGBA32. On a device
        // without support for such sizes, a compressed 100x100 texture becomes a stretched 128x128
        // RGBA32 image and a padded 128x128 one in its own format.
        const int scaledFormat = compressed ? int(kTexFormatRGBA32) : m_TextureFormat;
        scaled.Allocate(TextureGLSize(m_Width, m_MipMap, scaledFormat), TextureGLSize(m_Height, m_MipMap, scaledFormat),
                        scaledFormat, levels, m_ImageCount);
        padded.Allocate(m_GLWidth, m_GLHeight, m_TextureFormat, levels, m_ImageCount);
        // If just one allocation worked, its destructor frees it on return.
        if (scaled.pixels == nullptr || padded.pixels == nullptr)
        {
            ErrorStringObject("No Texture memory available to upload", GetInstanceID());
            return;
        }
        for (int image = 0; image < m_ImageCount; ++image)
        {
            for (int level = 0; level < levels; ++level)
            {
                // Every level is taken from the stored level nearest to it by BestSourceLevel, not
                // from the level built just before, so scaling losses do not add up along the
                // chain.
                ImageReference scaledLevel(scaled.LevelWidth(level), scaled.LevelHeight(level),
                                           GetRowBytes(scaled.LevelWidth(level), scaledFormat), scaledFormat,
                                           scaled.Level(image, level));
                ExtractImageInternal(scaledLevel, true, image);
                if (compressed)
                    ExtractCompressedImage(padded.Level(image, level), padded.LevelWidth(level),
                                           padded.LevelHeight(level), image);
                else
                {
                    ImageReference paddedLevel(padded.LevelWidth(level), padded.LevelHeight(level),
                                               GetRowBytes(padded.LevelWidth(level), m_TextureFormat), m_TextureFormat,
                                               padded.Level(image, level));
                    ExtractImageInternal(paddedLevel, false, image);
                }
            }
        }
    }

    // At least one level is kept: with a limit of 2, a chain of 8 levels loses its top 2 and a
    // single level loses none.
    const int skipLevels = std::min(GetMasterTextureLimit(), levels - 1);
    const int colorSpace = GetActiveTextureColorSpace();
    uint32_t flags = (dontUseSubImage || !m_TextureUploaded) ? kUploadCreateAnew : 0;
    if (m_InitFlags & kDeviceFlagMask)
        flags |= kUploadDeviceFlag;
    if (Nerra::IsGfxDevice())
    {
        Nerra::GetGfxDevice().UploadTexture2D(m_TexID, GetDimension(), scaled.pixels, scaled.imageSize, scaled.width,
                                              scaled.height, scaled.format, levels, flags, skipLevels, m_UsageMode,
                                              colorSpace);
    }
    m_TextureSettings.Apply(m_TexID, GetDimension(), m_MipMap, colorSpace);
    m_TextureUploaded = true;

    if (m_Width != m_GLWidth || m_Height != m_GLHeight)
    {
        // The create bit is worked out again because each device texture has its own uploaded
        // flag. The padded one may be new while m_TexID is only being updated.
        flags = (flags & ~uint32_t(kUploadCreateAnew)) |
                ((dontUseSubImage || !m_UnscaledTextureUploaded) ? kUploadCreateAnew : 0);
        // Set after the flags are computed, which need the old value, and before GetTextureID
        // below, which would otherwise return m_TexID and overwrite the stretched version.
        m_UnscaledTextureUploaded = true;
        if (Nerra::IsGfxDevice())
        {
            Nerra::GetGfxDevice().UploadTexture2D(GetTextureID(), GetDimension(), padded.pixels, padded.imageSize,
                                                  padded.width, padded.height, padded.format, levels, flags,
                                                  skipLevels, m_UsageMode, colorSpace);
        }
        m_TextureSettings.Apply(GetTextureID(), GetDimension(), m_MipMap, colorSpace);
    }

    // Has to follow both uploads, since their pixels may be m_TexData itself. After this,
    // UploadToGfxDevice goes back to the file for the pixels.
    if (!m_IsReadable)
    {
        FreeCPUCopy();
        m_CompleteImageSize = 0;
    }
}

// Both device textures need the settings, as materials sample the padded one whenever it exists.
void Texture2D::ApplySettings()
{
    const int colorSpace = GetActiveTextureColorSpace();
    m_TextureSettings.Apply(m_TexID, GetDimension(), HasMipMap(), colorSpace);
    if (m_UnscaledTextureUploaded)
        m_TextureSettings.Apply(m_UnscaledTexID, GetDimension(), HasMipMap(), colorSpace);
    NotifyTexEnvsMipBias();
}

void Texture2D::UnloadFromGfxDevice(bool forceUnloadAll)
{
    // Such a texture could not be brought back, because UploadToGfxDevice returns early for it, so
    // it is dropped only when forced.
    if (m_IsUnreloadable && !forceUnloadAll)
        return;
    DestroyTexture();
}

void Texture2D::UploadToGfxDevice()
{
    if (m_IsUnreloadable)
        return;
    if (m_TexData != nullptr || m_IsReadable)
    {
        UploadTexture(true);
        return;
    }
    // Reading from disk brings back the settings saved in the file. The copy preserves changes
    // made at run time, and ApplySettings sends them to the device again.
    const GLTextureSettings kept = m_TextureSettings;
    if (PersistentManager* manager = GetPersistentManagerPtr())
        manager->ReloadFromDisk(this);
    m_TextureSettings = kept;
    ApplySettings();
}

// Recomputes the smaller levels of each image from its level 0, in the CPU block only; the device
// sees them after the next upload.
void Texture2D::RebuildMipMap()
{
    if (m_TexData == nullptr || !m_MipMap)
        return;
    if (IsCompressedTextureFormat(m_TextureFormat))
    {
        ErrorStringObject("Rebuilding mipmaps of compressed textures is not supported", GetInstanceID());
        return;
    }
    for (int image = 0; image < m_ImageCount; ++image)
        CreateMipMap(m_TexData + size_t(image) * size_t(m_CompleteImageSize), m_Width, m_Height, 1, m_TextureFormat);
}

void Texture2D::ApplyWithMipmaps()
{
    RebuildMipMap();
    UploadTexture(false);
}

void Texture2D::ApplyWithoutMipmaps()
{
    UploadTexture(false);
}

void Texture2D::Apply(bool updateMipmaps, bool makeNoLongerReadable)
{
    // Must be set before the upload, because UploadTexture reads m_IsReadable to decide whether to
    // free the CPU block. Pixels changed in memory have no file to come back from, hence the
    // second flag.
    if (makeNoLongerReadable)
    {
        m_IsReadable = false;
        m_IsUnreloadable = true;
    }
    // For a compressed texture the request to update mipmaps is passed over without an error, and
    // the stored levels are uploaded as they are.
    if (updateMipmaps && !IsCompressedTextureFormat(m_TextureFormat))
        ApplyWithMipmaps();
    else
        ApplyWithoutMipmaps();
}

Texture2D* CreateTexture2DObject(MemoryLabel label, int awakeMode)
{
    return CreateObjectFromCode<Texture2D>(label, awakeMode);
}
