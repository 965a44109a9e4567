/*
 * Decodes JPEG and PNG bytes held in memory into a texture, and falls back to a small built-in
 * picture when neither decoder accepts them. LoadImage tries JPEG first and PNG second. Both
 * loaders size the texture through PrepareTexture and fill it from its last row to its first,
 * because the files store the top row first. JPEG rows go from libjpeg into the texture one at a
 * time, with errors coming back through a longjmp, while a PNG is decoded completely into a buffer
 * before the texture is touched.
 */
#include "Runtime/Textures/ImageFiles.h"

#include "Runtime/Graphics/ImagePNG.h"
#include "Runtime/Textures/Image/ImageOperations.h"
#include "Runtime/Textures/Image/TextureFormat.h"
#include "Runtime/Textures/Texture2D.h"

#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <jpeglib.h>
#include <jerror.h>

namespace
{
    // Top row first: '#' red, '.' white.
    constexpr const char* kPlaceholderRows[8] = {
        "..####..", ".##..##.", ".##..##.", "....##..", "...##...", "........", "...##...", "...##...",
    };

    // Built at compile time from the rows above: 8 * 8 * 3 = 192 bytes of RGB24, copied as one
    // block by LoadImage.
    struct PlaceholderImage
    {
        uint8_t bytes[8 * 8 * 3];
        constexpr PlaceholderImage() : bytes()
        {
            for (int row = 0; row < 8; ++row)
            {
                // Stored bottom row first.
                const char* pixels = kPlaceholderRows[7 - row];
                for (int x = 0; x < 8; ++x)
                {
                    // For row 0 and x 3 the offset is (0 * 8 + 3) * 3 = 9; the last text row has
                    // '#' there, so bytes 9 to 11 become FF 00 00.
                    uint8_t* at = bytes + (row * 8 + x) * 3;
                    at[0] = 0xFF;
                    at[1] = at[2] = pixels[x] == '#' ? 0x00 : 0xFF;
                }
            }
        }
    };
    constexpr PlaceholderImage kPlaceholder;

    // Resizes the texture unless it already has that size and format; the mip-chain setting is kept.
    bool PrepareTexture(Texture2D& texture, int width, int height, int format, ImageReference& image)
    {
        // A texture that matches but holds no pixels is set up again too, since the loaders write
        // straight into its memory.
        if (texture.GetDataWidth() != width || texture.GetDataHeight() != height ||
            texture.GetTextureFormat() != format || texture.GetRawImageData() == nullptr)
        {
            if (!texture.InitTexture(width, height, format, texture.HasMipMap() ? Texture2D::kMipmapMask : 0, 1, 0))
                return false;
        }
        return texture.GetImageReference(&image, 0, 0);
    }

    // libjpeg's error exit: the message through the library's own output, then back to the recovery point.
    struct JPEGErrorTrap
    {
        // Must stay the first member: JPEGErrorExit receives a pointer to the manager and casts it
        // to the whole trap.
        jpeg_error_mgr manager;
        jmp_buf recovery;
    };

    // libjpeg requires that its error exit never returns. The jump lands at the setjmp in
    // DecodeJPEG, whose frame must still be active.
    void JPEGErrorExit(j_common_ptr info)
    {
        (*info->err->output_message)(info);
        longjmp(reinterpret_cast<JPEGErrorTrap*>(info->err)->recovery, 1);
    }

    // The source manager over one memory block. Past its end the decoder is given an end-of-image marker,
    // so it never reads beyond the block and completes a truncated image itself.
    const JOCTET kFakeEndOfImage[2] = {0xFF, JPEG_EOI};

    void InitSource(j_decompress_ptr) {}
    void TermSource(j_decompress_ptr) {}

    boolean FillInputBuffer(j_decompress_ptr info)
    {
        // A warning returns to this function, unlike an error, so decoding goes on with the marker
        // bytes.
        WARNMS(info, JWRN_JPEG_EOF);
        info->src->next_input_byte = kFakeEndOfImage;
        info->src->bytes_in_buffer = 2;
        // TRUE tells the decoder that bytes are ready; FALSE would suspend it to wait for more
        // data, and none is coming.
        return TRUE;
    }

    // A skip may run past the end of the block. With 10 bytes left and 11 to skip, 10 are counted
    // off, the refill supplies 2 marker bytes, and 1 of those is skipped.
    void SkipInputData(j_decompress_ptr info, long count)
    {
        if (count <= 0)
            return;
        while (count > long(info->src->bytes_in_buffer))
        {
            count -= long(info->src->bytes_in_buffer);
            FillInputBuffer(info);
        }
        info->src->next_input_byte += count;
        info->src->bytes_in_buffer -= size_t(count);
    }

    // Points the decoder at the caller's block without copying it, so the block must outlive the
    // decoding. Needs jpeg_create_decompress first, which clears info->src and sets up the memory
    // pool used here.
    void SetJPEGMemorySource(j_decompress_ptr info, const uint8_t* data, size_t length)
    {
        // The permanent pool is released by jpeg_destroy_decompress, so nothing frees the source
        // manager by hand.
        if (info->src == nullptr)
            info->src = static_cast<jpeg_source_mgr*>(
                (*info->mem->alloc_small)(reinterpret_cast<j_common_ptr>(info), JPOOL_PERMANENT, sizeof(jpeg_source_mgr)));
        info->src->init_source = InitSource;
        info->src->fill_input_buffer = FillInputBuffer;
        info->src->skip_input_data = SkipInputData;
        info->src->resync_to_restart = jpeg_resync_to_restart;
        info->src->term_source = TermSource;
        info->src->next_input_byte = data;
        info->src->bytes_in_buffer = length;
    }

    // Only plain data between setjmp and longjmp: no destructors are skipped.
    bool DecodeJPEG(Texture2D& texture, const uint8_t* data, size_t length)
    {
        jpeg_decompress_struct info;
        JPEGErrorTrap trap;
        // The error manager has to be in place before jpeg_create_decompress, which can already
        // report errors.
        info.err = jpeg_std_error(&trap.manager);
        trap.manager.error_exit = JPEGErrorExit;
        // setjmp gives 0 on the first pass and 1 when JPEGErrorExit jumps back. Standing before
        // the create call, it covers every decoding call below.
        if (setjmp(trap.recovery))
        {
            jpeg_destroy_decompress(&info);
            return false;
        }
        jpeg_create_decompress(&info);
        SetJPEGMemorySource(&info, data, length);
        // TRUE makes a stream that holds tables but no image an error, which ends at the recovery
        // point.
        jpeg_read_header(&info, TRUE);
        // Refused before the decoder allocates anything of the image's size.
        if (info.image_width > Texture2D::kMaxTextureSize || info.image_height > Texture2D::kMaxTextureSize ||
            (info.num_components != 1 && info.num_components != 3))
        {
            jpeg_destroy_decompress(&info);
            return false;
        }
        jpeg_start_decompress(&info);
        const int width = int(info.output_width), height = int(info.output_height);
        const int components = info.output_components;
        if (components != 1 && components != 3)
        {
            jpeg_destroy_decompress(&info);
            return false;
        }
        // Holds one row of width * components samples; the image pool is released together with
        // the decompressor.
        JSAMPARRAY row = (*info.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&info), JPOOL_IMAGE,
                                                   JDIMENSION(width * components), 1);
        ImageReference image;
        if (!PrepareTexture(texture, width, height, kTexFormatRGB24, image))
        {
            jpeg_destroy_decompress(&info);
            return false;
        }
        while (info.output_scanline < info.output_height)
        {
            // Taken before jpeg_read_scanlines, which advances output_scanline.
            const int k = int(info.output_scanline);
            if (jpeg_read_scanlines(&info, row, 1) != 1)
                break;
            // In an image 4 rows high, scanline 0 goes to texture row 3 and scanline 3 to row 0.
            uint8_t* target = image.GetImageData() + size_t(height - 1 - k) * size_t(image.GetRowBytes());
            // This libjpeg hands out red first: the bytes go as they come.
            if (components == 3)
                std::memcpy(target, row[0], size_t(width) * 3);
            else
            {
                // A grey image has one sample per pixel, repeated for red, green and blue: 80
                // becomes 80 80 80.
                for (int x = 0; x < width; ++x)
                    target[x * 3] = target[x * 3 + 1] = target[x * 3 + 2] = row[0][x];
            }
        }
        // Had the loop stopped early, the library would raise an error here for the unread rows,
        // and the result would be false by way of the recovery point.
        jpeg_finish_decompress(&info);
        jpeg_destroy_decompress(&info);
        return true;
    }
}

bool LoadJPEGIntoTexture(Texture2D& texture, const uint8_t* data, size_t length)
{
    if (data == nullptr || length == 0)
        return false;
    return DecodeJPEG(texture, data, length);
}

bool LoadPNGIntoTexture(Texture2D& texture, const uint8_t* data, size_t length)
{
    // The length is tested first because png_sig_cmp reads 8 bytes; it answers 0 when the
    // signature matches.
    if (data == nullptr || length < 8 || png_sig_cmp(data, 0, 8) != 0)
        return false;
    std::vector<uint8_t> rgba;
    int width = 0, height = 0;
    std::string error;
    // The texture has not been passed on yet, so a PNG that fails here leaves it as it was.
    if (!Nerra::ReadPNGMemory(data, length, rgba, width, height, error, int(Texture2D::kMaxTextureSize)))
        return false;
    ImageReference image;
    if (!PrepareTexture(texture, width, height, kTexFormatARGB32, image))
        return false;
    // File rows come top first; A, R, G, B bytes.
    for (int r = 0; r < height; ++r)
    {
        const uint8_t* source = rgba.data() + size_t(r) * size_t(width) * 4;
        uint8_t* target = image.GetImageData() + size_t(height - 1 - r) * size_t(image.GetRowBytes());
        for (int x = 0; x < width; ++x, source += 4, target += 4)
        {
            // Alpha moves from last to first: 10 20 30 FF is stored as FF 10 20 30.
            target[0] = source[3];
            target[1] = source[0];
            target[2] = source[1];
            target[3] = source[2];
        }
    }
    return true;
}

// Answers true even when nothing could be decoded, so a caller cannot tell the placeholder from a
// loaded image by the result.
bool Texture2D::LoadImage(const uint8_t* data, size_t length, bool compress, bool markNonReadable)
{
    // Block compression is never available on these devices: every load is uncompressed.
    (void)compress;
    if (!LoadJPEGIntoTexture(*this, data, length) && !LoadPNGIntoTexture(*this, data, length))
    {
        // The placeholder has no mip chain, whatever the texture had before. If the setup fails,
        // the copy is skipped.
        if (InitTexture(kPlaceholderImageSide, kPlaceholderImageSide, kTexFormatRGB24, 0, 1, 0))
            std::memcpy(m_TexData, kPlaceholder.bytes, sizeof(kPlaceholder.bytes));
    }
    // Done after the pixels are written, and applied to the placeholder as well.
    if (markNonReadable)
    {
        m_IsReadable = false;
        m_IsUnreloadable = true;
    }
    return true;
}
