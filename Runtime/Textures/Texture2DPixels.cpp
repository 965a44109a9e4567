// Texture2D and image files, and script-facing access to the CPU copy.

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Textures/Image/ImageFiles.h"
#include "Runtime/Textures/Image/TextureFormat.h"
#include "Runtime/Textures/RenderTexture.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Utilities/Log.h"

#include <algorithm>
#include <atomic>
#include <cstring>

namespace
{
    // Shared by SetPixel and EncodeTo, so both report an unusable format in the same words.
    const char* const kUnsupportedFormat = "Unsupported texture format - needs to be ARGB32, RGBA32, RGB24 or Alpha8";
    const char* const kNoImageReference = "Unable to retrieve image reference";

    // Process-wide rather than per texture, and atomic so that threads can read and set it without
    // a lock.
    std::atomic<bool> s_ScreenReadAllowed{true};

    // White with a red question mark, top row first.
    const char* const kPlaceholderRows[8] = {
        "..####..", ".##..##.", ".##..##.", "....##..", "...##...", "........", "...##...", "...##...",
    };

    // Decodes into level 0 of image 0 of a texture.
    class TextureTarget : public ImageFileTarget
    {
    public:
        explicit TextureTarget(Texture2D& texture) : m_Texture(texture) {}

        // The sign tests come first, so the casts to unsigned see positive values only. The limit
        // is inclusive: 10000 x 10000 passes, 10001 x 1 does not.
        bool AcceptsSize(int width, int height) const override
        {
            return width > 0 && height > 0 && uint32_t(width) <= Texture2D::kMaxTextureSize &&
                   uint32_t(height) <= Texture2D::kMaxTextureSize;
        }

        // Hands the decoder a view of the texture's own memory, so decoded pixels land in the CPU
        // copy without a further copy here. False means there is nowhere to write.
        bool Prepare(int width, int height, int format, ImageReference& view) override
        {
            Texture2D& t = m_Texture;
            // Storage that already fits is reused, which leaves the image count and any other
            // images alone. A mismatch in any of the three re-initialises the texture to a single
            // image.
            if (t.GetDataWidth() != width || t.GetDataHeight() != height || t.GetTextureFormat() != format)
            {
                if (!t.InitTexture(width, height, format, t.HasMipMap() ? Texture2D::kMipmapMask : 0, 1, 0))
                    return false;
            }
            // This still fails after a size and format match if the texture has no CPU copy.
            return t.GetImageReference(&view, 0, 0);
        }

    private:
        Texture2D& m_Texture;
    };

    // Reports a bad index under the caller's name. With an image count of zero every index is
    // refused.
    bool IsValidImageIndex(const Texture2D& texture, int imageIndex, const char* call)
    {
        if (imageIndex >= 0 && imageIndex < texture.GetImageCount())
            return true;
        ErrorStringObject(FormatString("%s called on an undefined image (valid values are 0 - %d", call,
                                       texture.GetImageCount() - 1),
                          texture.GetInstanceID());
        return false;
    }
}

bool LoadJPEGIntoTexture(Texture2D& texture, const uint8_t* bytes, size_t length)
{
    // The target only borrows the texture and lives for this one call. Nothing is uploaded here;
    // LoadImage does that afterwards.
    TextureTarget target(texture);
    return DecodeJPEG(bytes, length, target);
}

bool LoadPNGIntoTexture(Texture2D& texture, const uint8_t* bytes, size_t length)
{
    TextureTarget target(texture);
    return DecodePNG(bytes, length, target);
}

bool Texture2D::LoadImage(const uint8_t* bytes, size_t length, bool compress, bool markNonReadable)
{
    (void)compress;
    // JPEG is tried first and PNG only if that fails, so the content decides the type and no file
    // name or type hint is needed.
    const bool decoded = LoadJPEGIntoTexture(*this, bytes, length) || LoadPNGIntoTexture(*this, bytes, length);
    // Reached only when both decoders refused the bytes. If this initialisation fails too, the
    // texture stays as it was and is still uploaded below.
    if (!decoded && InitTexture(8, 8, kTexFormatRGB24, 0, 1, 0))
    {
        // Stored bottom row first.
        for (int row = 0; row < 8; ++row)
        {
            // A row is 8 pixels of 3 bytes, 24 in all. Row 0, the top of the picture, goes to byte
            // 168 and row 7 to byte 0.
            uint8_t* out = m_TexData + (7 - row) * 24;
            for (int x = 0; x < 8; ++x)
            {
                const bool mark = kPlaceholderRows[row][x] == '#';
                out[x * 3] = 0xFF;
                out[x * 3 + 1] = mark ? 0x00 : 0xFF;
                out[x * 3 + 2] = mark ? 0x00 : 0xFF;
            }
        }
    }
    // Both flags are set before the upload, so ApplyWithMipmaps already runs with them in place.
    if (markNonReadable)
    {
        m_IsReadable = false;
        m_IsUnreloadable = true;
    }
    ApplyWithMipmaps();
    return decoded;
}

bool Texture2D::CheckReadable() const
{
    // The data pointer decides, not the flag: a texture marked non-readable passes for as long as
    // its CPU copy exists. The flag only selects which message explains the missing data.
    if (m_TexData != nullptr)
        return true;
    if (m_IsReadable)
        ErrorStringObject(FormatString("Texture '%s' has no data", GetName()), GetInstanceID());
    else
        ErrorStringObject(FormatString("Texture '%s' is not readable, the texture memory can not be accessed from "
                                       "scripts. You can make the texture readable in the Texture Import Settings.",
                                       GetName()),
                          GetInstanceID());
    return false;
}

// Changes level 0 of the CPU copy only; smaller levels keep their old content until the mipmaps
// are rebuilt. The coordinates are not range-checked here but passed on with the wrap mode.
void Texture2D::SetPixel(int imageIndex, int x, int y, const ColorRGBAf& colour)
{
    if (!CheckReadable() || !IsValidImageIndex(*this, imageIndex, "SetPixel"))
        return;
    ImageReference view;
    if (!GetImageReference(&view, imageIndex, 0))
    {
        ErrorStringObject(IsCompressedTextureFormat(m_TextureFormat) ? kUnsupportedFormat : kNoImageReference,
                          GetInstanceID());
        return;
    }
    SetImagePixel(view, x, y, GetWrapMode(), colour);
}

ColorRGBAf Texture2D::GetPixel(int imageIndex, int x, int y) const
{
    if (!CheckReadable() || !IsValidImageIndex(*this, imageIndex, "GetPixel"))
        return ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f);
    // Images lie one after another, each m_CompleteImageSize bytes long with level 0 first. Both
    // factors are widened before multiplying, so large image arrays do not overflow an int.
    const ColorRGBA32 c = GetImagePixel(m_TexData + size_t(imageIndex) * size_t(m_CompleteImageSize), m_Width,
                                        m_Height, m_TextureFormat, GetWrapMode(), x, y);
    return ColorRGBAf(c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, c.a / 255.0f);
}

bool Texture2D::GetPixels(int x, int y, int blockWidth, int blockHeight, int mipLevel, ColorRGBAf* colours,
                          int imageIndex) const
{
    // An empty block succeeds before any other check, even on a texture without data, and leaves
    // the output untouched.
    if (blockWidth == 0 || blockHeight == 0)
        return true;
    if (!CheckReadable())
        return false;
    // The data may hold fewer levels than the device texture.
    if (mipLevel < 0 || mipLevel >= CountMipmaps() || mipLevel >= CountDataMipmaps())
    {
        ErrorStringObject("Invalid mip level", GetInstanceID());
        return false;
    }
    if (!IsValidImageIndex(*this, imageIndex, "GetPixels"))
        return false;
    const uint8_t* level = LevelData(imageIndex, mipLevel);
    // Each level halves the size, never going below 1: a 100 x 30 texture at level 5 is 3 x 1,
    // since 30 >> 5 gives 0.
    return GetImagePixels(level, std::max(m_Width >> mipLevel, 1), std::max(m_Height >> mipLevel, 1),
                          m_TextureFormat, x, y, blockWidth, blockHeight, colours);
}

// Reads image 0 only. The destination must have room for the level's width times height pixels,
// tightly packed.
bool Texture2D::GetPixels32(int mipLevel, ColorRGBA32* destination) const
{
    ImageReference view;
    if (GetImageReference(&view, 0, mipLevel))
    {
        ImageReference(view.GetWidth(), view.GetHeight(), view.GetWidth() * 4, kTexFormatRGBA32, destination)
            .BlitImage(view, kBlitCopy);
        return true;
    }
    // A failed view can also mean a compressed format, which is the one case that continues; no
    // data or a bad level ends here.
    if (m_TexData == nullptr || !IsCompressedTextureFormat(m_TextureFormat) || mipLevel < 0 ||
        mipLevel >= CountDataMipmaps())
        return false;
    // The level decoded by whole blocks, of which its own size is kept.
    const int width = std::max(m_Width >> mipLevel, 1);
    const int height = std::max(m_Height >> mipLevel, 1);
    // The source level is chosen by destination size, so a view with exactly this level's
    // dimensions is what asks for it. Scaling is off, so pixels are copied rather than resampled.
    ImageReference level(width, height, width * 4, kTexFormatRGBA32, destination);
    return ExtractImageInternal(level, false, 0);
}

void Texture2D::ReadPixels(int imageIndex, int sourceX, int sourceY, int width, int height, int destinationX,
                           int destinationY, bool flip, bool recalculateMipMaps, int windowX, int windowY)
{
    // Only the starting corner has to lie inside the texture; a rectangle that reaches past the
    // far edges is trimmed later.
    if (destinationX < 0 || destinationY < 0 || destinationX >= GetDataWidth() || destinationY >= GetDataHeight())
    {
        ErrorStringObject("Trying to read pixels out of bounds", GetInstanceID());
        return;
    }
    if (width < 0 || height < 0)
    {
        ErrorStringObject(width < 0 ? "Negative read pixels rectangle width" : "Negative read pixels rectangle height",
                          GetInstanceID());
        return;
    }
    Nerra::GfxDevice& device = Nerra::GetGfxDevice();
    RenderTexture* active = RenderTexture::GetActive();
    // Reported but not fatal: the read still goes ahead.
    if (!device.IsInsideFrame() && active == nullptr)
        ErrorStringObject("ReadPixels was called to read pixels from system frame buffer, while not inside drawing "
                          "frame.",
                          GetInstanceID());
    if (imageIndex < 0 || imageIndex >= m_ImageCount)
    {
        ErrorStringObject(FormatString("ReadPixels called on undefined image %d (valid values are 0 - %d", imageIndex,
                                       m_ImageCount - 1),
                          GetInstanceID());
        return;
    }
    // Alpha8 passes too: both devices read single-byte images.
    if (m_TextureFormat != kTexFormatRGB24 && m_TextureFormat != kTexFormatARGB32 &&
        m_TextureFormat != kTexFormatAlpha8)
    {
        ErrorStringObject("Unsupported image format - the texture needs to be ARGB32 or RGB24", GetInstanceID());
        return;
    }
    ImageReference view;
    if (!GetImageReference(&view, imageIndex, 0))
    {
        ErrorStringObject(kNoImageReference, GetInstanceID());
        return;
    }
    // Applied before the clamping below, so the clamps work on the final window coordinates.
    if (active == nullptr)
    {
        sourceX += windowX;
        sourceY += windowY;
    }
    if (sourceX < 0)
    {
        width += sourceX;
        sourceX = 0;
    }
    if (sourceY < 0)
    {
        height += sourceY;
        sourceY = 0;
    }
    // Trims to the texture's far edge: with a width of 64, destinationX 50 and width 20, 14
    // columns remain.
    width = std::min(width, GetDataWidth() - destinationX);
    height = std::min(height, GetDataHeight() - destinationY);
    // A rectangle that is empty, or becomes so through clipping, is no error and leaves the pixels
    // alone.
    if (width <= 0 || height <= 0)
        return;
    device.ReadbackImage(view, sourceX, sourceY, width, height, destinationX, destinationY);
    // Flips just the rectangle that was read, using its clipped size, so the surrounding pixels
    // stay in place.
    if (flip)
        FlipImageY(view.ClipImage(destinationX, destinationY, width, height));
    if (recalculateMipMaps && m_MipMap)
        RebuildMipMap();
}

bool Texture2D::EncodeTo(dynamic_array<uint8_t>& buffer, int type, int quality) const
{
    // Checked ahead of the view, which compressed formats would also fail, so that the message
    // names the real cause.
    if (IsCompressedTextureFormat(m_TextureFormat))
    {
        ErrorStringObject(kUnsupportedFormat, GetInstanceID());
        return false;
    }
    ImageReference view;
    if (!GetImageReference(&view, 0, 0))
    {
        ErrorStringObject(kNoImageReference, GetInstanceID());
        return false;
    }
    // Any type other than 1 is encoded as PNG, where quality is ignored. Only level 0 of image 0
    // is written.
    const bool jpeg = type == 1;
    const bool encoded = jpeg ? EncodeImageToJPEG(view, buffer, quality) : EncodeImageToPNG(view, buffer);
    if (!encoded)
        ErrorStringObject(FormatString("Failed to encode to %s", jpeg ? "JPG" : "PNG"), GetInstanceID());
    return encoded;
}

bool Texture2D::Resize(int width, int height, int format, bool hasMipMap)
{
    // Unlike CheckReadable this tests the flag, so a readable texture that has no data yet can
    // still be resized.
    if (!m_IsReadable)
    {
        ErrorStringObject("Texture is not readable.", GetInstanceID());
        return false;
    }
    if (IsCompressedTextureFormat(format))
    {
        ErrorStringObject("Can't resize to a compressed texture format", GetInstanceID());
        return false;
    }
    // The result always has one image, however many there were before.
    return InitTexture(width, height, format, hasMipMap ? kMipmapMask : 0, 1, 0);
}

bool Texture2D::IsScreenReadAllowed()
{
    // Relaxed order is enough because the flag stands alone: no other data is published through
    // it.
    return s_ScreenReadAllowed.load(std::memory_order_relaxed);
}

void Texture2D::SetScreenReadAllowed(bool allowed)
{
    s_ScreenReadAllowed.store(allowed, std::memory_order_relaxed);
}
