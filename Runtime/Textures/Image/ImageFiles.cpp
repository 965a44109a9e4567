/*
 * Turns PNG and JPEG bytes into image views and back through libpng and libjpeg. Each decode or
 * encode call builds a state object and passes it to a helper that sets a recovery point; a
 * library error jumps back there and comes out as a plain false. Decoders read the header, ask the
 * target whether it takes the size, ask it for a view, and only then write rows. Encoders first
 * blit the source into an RGB24 or RGBA32 copy, so the libraries meet just those two layouts. The
 * path-based PNG functions wrap these and hold the whole file in memory.
 */
#include "Runtime/Textures/Image/ImageFiles.h"

#include "Runtime/Allocator/Memory.h"
#include "Runtime/Files/File.h"
#include "Runtime/Textures/Image/TextureFormat.h"

// jpeglib.h needs size_t and FILE declared first.
#include <cstdio>
#include <jerror.h>
#include <jpeglib.h>
#include <png.h>

#include <csetjmp>
#include <cstring>
#include <limits>

namespace
{
    // ---- JPEG ----

    struct JPEGErrorManager
    {
        // Must stay the first member: the library knows only this part, and JPEGErrorTrap casts
        // its address back to the whole struct to find the recovery point.
        jpeg_error_mgr pub;
        jmp_buf recovery;
    };

    // The library's error exit: its message goes out through its own output routine, then back to the
    // recovery point of the call in progress.
    [[noreturn]] void JPEGErrorTrap(j_common_ptr info)
    {
        (*info->err->output_message)(info);
        // The library relies on error_exit not returning, so control leaves by a jump. The frame
        // that called setjmp must still be active, which holds because the JPEG library is entered
        // only from the two helpers that call setjmp first.
        longjmp(reinterpret_cast<JPEGErrorManager*>(info->err)->recovery, 1);
    }

    struct JPEGMemorySource
    {
        jpeg_source_mgr pub;
        // Lives in the source struct because next_input_byte goes on pointing here after
        // JPEGFillInput has returned.
        JOCTET endOfImage[2];
    };

    // Serves as both init_source and term_source: the input pointers are set before decoding
    // starts, and nothing has to be released afterwards.
    void JPEGSourceNothing(j_decompress_ptr) {}

    // Everything was read: warn, then hand out an end-of-image marker so the library finishes the image
    // itself instead of reading past the block.
    boolean JPEGFillInput(j_decompress_ptr info)
    {
        JPEGMemorySource* source = reinterpret_cast<JPEGMemorySource*>(info->src);
        WARNMS(info, JWRN_JPEG_EOF);
        source->endOfImage[0] = 0xFF;
        source->endOfImage[1] = JPEG_EOI;
        source->pub.next_input_byte = source->endOfImage;
        source->pub.bytes_in_buffer = 2;
        return TRUE;
    }

    // Steps over count bytes, refilling as often as needed. With 4 bytes left and a skip of 10,
    // count falls to 6, 4 and then 2 while two-byte end markers are handed out; the last 2 are
    // stepped over and the buffer is left empty, so the next read refills again.
    void JPEGSkipInput(j_decompress_ptr info, long count)
    {
        if (count <= 0)
            return;
        jpeg_source_mgr* source = info->src;
        while (size_t(count) > source->bytes_in_buffer)
        {
            count -= long(source->bytes_in_buffer);
            JPEGFillInput(info);
        }
        source->next_input_byte += count;
        source->bytes_in_buffer -= size_t(count);
    }

    // The source struct comes from the library's permanent pool and is freed when the decoder is
    // destroyed. The data itself is not copied, so the caller's block must stay alive until the
    // decode ends.
    void SetJPEGMemorySource(j_decompress_ptr info, const uint8_t* data, size_t length)
    {
        if (info->src == nullptr)
            info->src = static_cast<jpeg_source_mgr*>(
                (*info->mem->alloc_small)(reinterpret_cast<j_common_ptr>(info), JPOOL_PERMANENT, sizeof(JPEGMemorySource)));
        jpeg_source_mgr* source = info->src;
        source->init_source = JPEGSourceNothing;
        source->fill_input_buffer = JPEGFillInput;
        source->skip_input_data = JPEGSkipInput;
        source->resync_to_restart = jpeg_resync_to_restart;
        source->term_source = JPEGSourceNothing;
        source->next_input_byte = data;
        source->bytes_in_buffer = length;
    }

    // What a JPEG decode keeps outside the frame that sets the recovery point.
    struct JPEGDecodeState
    {
        jpeg_decompress_struct info;
        JPEGErrorManager error;
    };

    // Decodes one scanline at a time into a row buffer owned by the library and copies it into the
    // target's view. Each exit, the jump back from an error included, destroys the decoder, which
    // also frees the row buffer and the source struct.
    bool DecodeJPEGTrapped(JPEGDecodeState& state, const uint8_t* data, size_t length, ImageFileTarget& target)
    {
        jpeg_decompress_struct& info = state.info;
        info.err = jpeg_std_error(&state.error.pub);
        state.error.pub.error_exit = JPEGErrorTrap;
        // Answers 0 when called directly and 1 when JPEGErrorTrap jumps back. It stands before
        // jpeg_create_decompress because that call can already raise an error.
        if (setjmp(state.error.recovery))
        {
            jpeg_destroy_decompress(&info);
            return false;
        }
        jpeg_create_decompress(&info);
        SetJPEGMemorySource(&info, data, length);
        jpeg_read_header(&info, TRUE);
        // The library's sizes are unsigned; capping them at INT32_MAX keeps the casts from turning
        // negative before the target judges them.
        if (!target.AcceptsSize(int(std::min<JDIMENSION>(info.image_width, INT32_MAX)),
                                int(std::min<JDIMENSION>(info.image_height, INT32_MAX))))
        {
            jpeg_destroy_decompress(&info);
            return false;
        }
        jpeg_start_decompress(&info);

        const uint64_t rowSize = uint64_t(info.output_width) * uint64_t(info.output_components);
        const int components = info.output_components;
        // Greyscale files give 1 component and ordinary colour files 3. CMYK comes out with 4 and
        // is refused, as the copy loop handles only the first two. The size test protects the
        // narrowing to JDIMENSION below.
        if (rowSize > uint64_t(std::numeric_limits<JDIMENSION>::max()) || (components != 1 && components != 3))
        {
            jpeg_destroy_decompress(&info);
            return false;
        }
        JSAMPARRAY row = (*info.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&info), JPOOL_IMAGE,
                                                   JDIMENSION(rowSize), 1);
        const int width = int(info.output_width);
        const int height = int(info.output_height);
        ImageReference view;
        if (!target.Prepare(width, height, kTexFormatRGB24, view))
        {
            jpeg_destroy_decompress(&info);
            return false;
        }
        while (info.output_scanline < info.output_height)
        {
            // Read before jpeg_read_scanlines, which advances output_scanline. In an image 4 rows
            // high, scanline 0 goes to image row 3 and scanline 3 to row 0.
            const int k = int(info.output_scanline);
            jpeg_read_scanlines(&info, row, 1);
            uint8_t* out = view.GetImageData() + size_t(height - 1 - k) * size_t(view.GetRowBytes());
            const uint8_t* in = row[0];
            if (components == 3)
                memcpy(out, in, size_t(width) * 3);
            else
            {
                for (int x = 0; x < width; ++x)
                    out[x * 3] = out[x * 3 + 1] = out[x * 3 + 2] = in[x];
            }
        }
        jpeg_finish_decompress(&info);
        jpeg_destroy_decompress(&info);
        return true;
    }

    // Collects the compressor's output through a staging buffer.
    struct JPEGMemoryDestination
    {
        // First member for the same reason as in the other two structs: the callbacks cast
        // info->dest back to this type.
        jpeg_destination_mgr pub;
        uint8_t* staging;
        size_t stagingSize;
        size_t leftOver;  // bytes in the last, partial staging buffer
        dynamic_array<uint8_t>* output;
    };

    void AppendBytes(dynamic_array<uint8_t>& output, const uint8_t* bytes, size_t count)
    {
        output.insert(output.end(), bytes, bytes + count);
    }

    void JPEGInitDestination(j_compress_ptr info)
    {
        JPEGMemoryDestination* d = reinterpret_cast<JPEGMemoryDestination*>(info->dest);
        d->pub.next_output_byte = d->staging;
        d->pub.free_in_buffer = d->stagingSize;
    }

    // Runs when the staging buffer is full. By the library's contract the whole buffer is taken
    // then, whatever free_in_buffer says, so all stagingSize bytes are appended before the
    // pointers are rewound.
    boolean JPEGEmptyOutput(j_compress_ptr info)
    {
        JPEGMemoryDestination* d = reinterpret_cast<JPEGMemoryDestination*>(info->dest);
        AppendBytes(*d->output, d->staging, d->stagingSize);
        d->pub.next_output_byte = d->staging;
        d->pub.free_in_buffer = d->stagingSize;
        return TRUE;
    }

    // Called from jpeg_finish_compress with the last buffer partly filled. If 60000 of the 65535
    // bytes are still free, leftOver becomes 5535, which EncodeJPEGTrapped appends.
    void JPEGTermDestination(j_compress_ptr info)
    {
        JPEGMemoryDestination* d = reinterpret_cast<JPEGMemoryDestination*>(info->dest);
        d->leftOver = d->stagingSize - d->pub.free_in_buffer;
    }

    constexpr size_t kJPEGStagingSize = 0xFFFF;

    struct JPEGEncodeState
    {
        jpeg_compress_struct info;
        JPEGErrorManager error;
        JPEGMemoryDestination destination;
    };

    // Expects destination.staging to point at kJPEGStagingSize bytes already. The caller keeps
    // owning that block, so an error jump out of the library does not leak it.
    bool EncodeJPEGTrapped(JPEGEncodeState& state, const ImageReference& rgb, dynamic_array<uint8_t>& buffer,
                           int quality)
    {
        jpeg_compress_struct& info = state.info;
        info.err = jpeg_std_error(&state.error.pub);
        state.error.pub.error_exit = JPEGErrorTrap;
        if (setjmp(state.error.recovery))
        {
            jpeg_destroy_compress(&info);
            return false;
        }
        jpeg_create_compress(&info);
        JPEGMemoryDestination& d = state.destination;
        d.pub.init_destination = JPEGInitDestination;
        d.pub.empty_output_buffer = JPEGEmptyOutput;
        d.pub.term_destination = JPEGTermDestination;
        d.stagingSize = kJPEGStagingSize;
        d.leftOver = 0;
        d.output = &buffer;
        info.dest = &d.pub;

        info.image_width = JDIMENSION(rgb.GetWidth());
        info.image_height = JDIMENSION(rgb.GetHeight());
        info.input_components = 3;
        info.in_color_space = JCS_RGB;
        jpeg_set_defaults(&info);
        // FALSE allows quantiser steps above 255 at very low qualities; such files are then no
        // longer baseline JPEG.
        jpeg_set_quality(&info, quality, FALSE);
        jpeg_start_compress(&info, TRUE);
        for (int y = rgb.GetHeight() - 1; y >= 0; --y)
        {
            JSAMPROW row = rgb.GetImageData() + size_t(y) * size_t(rgb.GetRowBytes());
            jpeg_write_scanlines(&info, &row, 1);
        }
        jpeg_finish_compress(&info);
        // Has to follow jpeg_finish_compress, which flushes the final coded bytes into staging and
        // sets leftOver. Any earlier, the tail of the file would be missing.
        AppendBytes(buffer, d.staging, d.leftOver);
        jpeg_destroy_compress(&info);
        return true;
    }

    // ---- PNG ----

    const png_byte kPNGSignature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};

    void PNGIgnoreWarning(png_structp, png_const_charp) {}

    struct PNGMemoryReader
    {
        const uint8_t* data;
        size_t left;
    };

    // png_error does not return, so the copy runs only when enough bytes are left.
    void PNGReadFromMemory(png_structp png, png_bytep out, png_size_t count)
    {
        PNGMemoryReader* reader = static_cast<PNGMemoryReader*>(png_get_io_ptr(png));
        if (count > reader->left)
            png_error(png, "Read past the end of the PNG data");
        memcpy(out, reader->data, count);
        reader->data += count;
        reader->left -= count;
    }

    // Sits in the caller's frame: an error jump skips the rest of the decode helper, yet the row
    // table is still destroyed when DecodePNG returns.
    struct PNGDecodeState
    {
        png_structp png = nullptr;
        png_infop info = nullptr;
        PNGMemoryReader reader{};
        std::vector<png_bytep> rows;
    };

    // Works on a reader and info struct that the caller creates and destroys, so every exit here
    // can simply return. A late failure may leave the target's pixels partly written.
    bool DecodePNGTrapped(PNGDecodeState& state, ImageFileTarget& target)
    {
        png_structp png = state.png;
        png_infop info = state.info;
        if (setjmp(png_jmpbuf(png)))
            return false;
        png_set_read_fn(png, &state.reader, PNGReadFromMemory);
        png_read_info(png, info);
        png_uint_32 width = 0, height = 0;
        int bitDepth = 0, colourType = 0, interlace = 0;
        png_get_IHDR(png, info, &width, &height, &bitDepth, &colourType, &interlace, nullptr, nullptr);
        // The unsigned limits are tested first, so the casts to int cannot wrap and the target is
        // asked only about sizes that fit.
        if (width > png_uint_32(INT32_MAX) || height >= (1u << 30) || !target.AcceptsSize(int(width), int(height)))
            return false;

        // From here on, transforms are queued that bring every PNG layout to four bytes, alpha
        // first. A 1-bit grey file, for example, is unpacked, scaled so that 1 becomes 255, copied
        // to three channels and given a filler byte; an 8-bit RGBA file only has its alpha moved
        // to the front.
        if (bitDepth == 16)
            png_set_strip_16(png);
        if (bitDepth < 8)
            png_set_packing(png);
        if (colourType == PNG_COLOR_TYPE_PALETTE)
            png_set_palette_to_rgb(png);
        if (colourType == PNG_COLOR_TYPE_GRAY && bitDepth < 8)
            png_set_expand_gray_1_2_4_to_8(png);
        if (png_get_valid(png, info, PNG_INFO_tRNS))
            png_set_tRNS_to_alpha(png);
        if (colourType == PNG_COLOR_TYPE_GRAY || colourType == PNG_COLOR_TYPE_GRAY_ALPHA)
            png_set_gray_to_rgb(png);
        png_set_swap_alpha(png);
        // Takes effect only for pixels without alpha, and puts 255 in the place where the swapped
        // alpha sits otherwise.
        png_set_filler(png, 0xFF, PNG_FILLER_BEFORE);
        double fileGamma = 0.0;
        // Only files that state a gamma are corrected. A stated 0.5 times 2.0 gives 1.0, which
        // leaves the samples as they are.
        if (png_get_gAMA(png, info, &fileGamma))
            png_set_gamma(png, 2.0, fileGamma);
        // Gives 7 for interlaced files and 1 for the rest. It belongs before png_read_update_info,
        // which fixes the row layout for all the transforms requested so far.
        const int passes = png_set_interlace_handling(png);
        png_read_update_info(png, info);
        // Every transform above ends in 4 bytes a pixel; anything else would overrun the rows.
        if (png_get_rowbytes(png, info) != png_size_t(width) * 4)
            return false;

        ImageReference view;
        if (!target.Prepare(int(width), int(height), kTexFormatARGB32, view))
            return false;
        state.rows.resize(height);
        for (png_uint_32 r = 0; r < height; ++r)
            state.rows[r] = view.GetImageData() + size_t(height - 1 - r) * size_t(view.GetRowBytes());
        // Every pass gets the same rows and fills in more of their pixels, so the rows must keep
        // their contents between passes.
        for (int pass = 0; pass < passes; ++pass)
            png_read_rows(png, state.rows.data(), nullptr, height);
        png_read_end(png, nullptr);
        return true;
    }

    void PNGAppendToBuffer(png_structp png, png_bytep data, png_size_t length)
    {
        AppendBytes(*static_cast<dynamic_array<uint8_t>*>(png_get_io_ptr(png)), data, length);
    }

    void PNGFlushNothing(png_structp) {}

    struct PNGEncodeState
    {
        png_structp png = nullptr;
        png_infop info = nullptr;
    };

    bool EncodePNGTrapped(PNGEncodeState& state, const ImageReference& pixels, bool rgb,
                          dynamic_array<uint8_t>& buffer)
    {
        png_structp png = state.png;
        if (setjmp(png_jmpbuf(png)))
            return false;
        // The buffer travels as libpng's untyped I/O pointer; PNGAppendToBuffer casts it back to
        // exactly this type, so the two must change together.
        png_set_write_fn(png, &buffer, PNGAppendToBuffer, PNGFlushNothing);
        // Level 1 is zlib's fastest setting, bought with larger files.
        png_set_compression_level(png, 1);
        png_set_IHDR(png, state.info, png_uint_32(pixels.GetWidth()), png_uint_32(pixels.GetHeight()), 8,
                     rgb ? PNG_COLOR_TYPE_RGB : PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE,
                     PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
        png_write_info(png, state.info);
        for (int y = pixels.GetHeight() - 1; y >= 0; --y)
            png_write_row(png, pixels.GetImageData() + size_t(y) * size_t(pixels.GetRowBytes()));
        png_write_end(png, state.info);
        return true;
    }

    // Owns one decoded image of the format the decoder asks for.
    class OwnedImageTarget : public ImageFileTarget
    {
    public:
        // Counts 4 bytes a pixel whatever the format and keeps the total within 32 bits: 32768 x
        // 32767 passes, while 32768 x 32768 needs 4294967296 bytes and is refused.
        bool AcceptsSize(int width, int height) const override
        {
            return uint64_t(width) * uint64_t(height) * 4 <= 0xFFFFFFFFull;
        }
        bool Prepare(int width, int height, int format, ImageReference& view) override
        {
            image.ReformatImage(width, height, format, true);
            // Copies only the view part: it points into this image's memory and holds until the
            // image is reformatted or destroyed.
            view = image;
            return image.HasPixels();
        }
        Image image;
    };
}

bool DecodeJPEG(const uint8_t* data, size_t length, ImageFileTarget& target)
{
    if (data == nullptr || length == 0)
        return false;
    JPEGDecodeState state;
    // The helper may have to destroy a decoder whose creation failed; zeroed fields tell the
    // library that there is nothing to free.
    memset(&state, 0, sizeof(state));
    return DecodeJPEGTrapped(state, data, length, target);
}

bool DecodePNG(const uint8_t* data, size_t length, ImageFileTarget& target)
{
    if (data == nullptr || length < 8 || memcmp(data, kPNGSignature, 8) != 0)
        return false;
    PNGDecodeState state;
    // With no error function given, libpng's default prints the message and jumps to png_jmpbuf,
    // where DecodePNGTrapped waits.
    state.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, PNGIgnoreWarning);
    if (state.png == nullptr)
        return false;
    state.info = png_create_info_struct(state.png);
    if (state.info == nullptr)
    {
        png_destroy_read_struct(&state.png, nullptr, nullptr);
        return false;
    }
    state.reader = {data, length};
    const bool decoded = DecodePNGTrapped(state, target);
    // Reached after success and failure alike, because the helper turns error jumps into a return
    // value.
    png_destroy_read_struct(&state.png, &state.info, nullptr);
    return decoded;
}

bool EncodeImageToPNG(const ImageReference& image, dynamic_array<uint8_t>& buffer)
{
    if (!image.HasPixels())
        return false;
    PNGEncodeState state;
    state.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (state.png == nullptr)
        return false;
    state.info = png_create_info_struct(state.png);
    if (state.info == nullptr)
    {
        png_destroy_write_struct(&state.png, nullptr);
        return false;
    }
    buffer.reserve(buffer.size() + 4096);
    const int source = image.GetFormat();
    // These sources carry no alpha and become RGB files; everything else is written as RGBA.
    const bool rgb = source == kTexFormatRGB24 || source == kTexFormatRGB565 || source == kTexFormatBGR24;
    Image intermediate(image.GetWidth(), image.GetHeight(), rgb ? kTexFormatRGB24 : kTexFormatRGBA32);
    bool encoded = intermediate.HasPixels();
    if (encoded)
    {
        // Cleared first: a source the blitter refuses (float) leaves it unwritten.
        memset(intermediate.GetImageData(), 0, size_t(intermediate.GetRowBytes()) * size_t(intermediate.GetHeight()));
        intermediate.BlitImage(image, kBlitCopy);
        encoded = EncodePNGTrapped(state, intermediate, rgb, buffer);
    }
    png_destroy_write_struct(&state.png, &state.info);
    return encoded && !buffer.empty();
}

bool EncodeImageToJPEG(const ImageReference& image, dynamic_array<uint8_t>& buffer, int quality)
{
    if (!image.HasPixels())
        return false;
    Image intermediate(image.GetWidth(), image.GetHeight(), kTexFormatRGB24);
    if (!intermediate.HasPixels())
        return false;
    intermediate.BlitImage(image, kBlitCopy);
    uint8_t* staging = static_cast<uint8_t*>(
        AllocateMemoryWithOptions(kJPEGStagingSize, 16, kMemTexture, kAllocateOptionMayFail, __FILE__, __LINE__));
    if (staging == nullptr)
        return false;
    JPEGEncodeState state;
    memset(&state.info, 0, sizeof(state.info));
    state.destination.staging = staging;
    // Every library error ends as a return value here, so the staging block is freed on both
    // outcomes.
    const bool encoded = EncodeJPEGTrapped(state, intermediate, buffer, quality);
    FreeMemory(staging, kMemTexture);
    return encoded;
}

bool WritePNGFile(const ImageReference& image, const std::string& path)
{
    dynamic_array<uint8_t> buffer(kMemTexture);
    if (!EncodeImageToPNG(image, buffer))
        return false;
    return WriteBytesToFile(buffer.data(), buffer.size(), path);
}

// The pixels and size are set only on success and the error text only on failure; the other
// outputs keep what the caller had in them.
bool ReadPNGFile(const std::string& path, std::vector<uint8_t>& rgba, int& width, int& height, std::string& error)
{
    std::string bytes;
    if (!ReadStringFromFile(&bytes, path))
    {
        error = "cannot read " + path;
        return false;
    }

    class Target : public OwnedImageTarget
    {
    public:
        // Remembers the refusal so that the caller can tell an oversized image from a damaged
        // file. The flag is mutable because this question is const.
        bool AcceptsSize(int w, int h) const override
        {
            tooLarge = !OwnedImageTarget::AcceptsSize(w, h);
            return !tooLarge;
        }
        mutable bool tooLarge = false;
    } target;
    if (!DecodePNG(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), target))
    {
        error = target.tooLarge ? "image too large" : "not a readable PNG file: " + path;
        return false;
    }
    // ARGB rows bottom first into RGBA rows top first.
    const Image& decoded = target.image;
    Image converted(decoded.GetWidth(), decoded.GetHeight(), kTexFormatRGBA32);
    converted.BlitImage(decoded, kBlitCopy);
    FlipImageY(converted);
    width = decoded.GetWidth();
    height = decoded.GetHeight();
    rgba.resize(size_t(width) * size_t(height) * 4);
    // Copied row by row, so the result is packed at width x 4 bytes even if the image's rows are
    // spaced wider.
    for (int y = 0; y < height; ++y)
        memcpy(rgba.data() + size_t(y) * size_t(width) * 4,
               converted.GetImageData() + size_t(y) * size_t(converted.GetRowBytes()), size_t(width) * 4);
    return true;
}
