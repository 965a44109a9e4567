#pragma once
// PNG and JPEG files made in memory by the libraries themselves, for the decoders to read.

#include <cstdio>
#include <jpeglib.h>
#include <png.h>

#include <csetjmp>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace NerraTest
{
    struct PNGFixture
    {
        int width = 1, height = 1;
        int colourType = PNG_COLOR_TYPE_RGB;
        int bitDepth = 8;
        bool interlaced = false;
        double gamma = 0.0;              // written as a gAMA chunk when positive
        std::vector<png_color> palette;  // colour type 3
        std::vector<uint8_t> alphas;     // a tRNS chunk when not empty (palette alphas, or one gray/RGB key)
        std::vector<uint8_t> rows;       // packed rows, top row first, 16-bit samples big-endian

        std::vector<uint8_t> Encode() const
        {
            std::vector<uint8_t> out;
            png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
            png_infop info = png_create_info_struct(png);
            if (setjmp(png_jmpbuf(png)))
            {
                png_destroy_write_struct(&png, &info);
                return {};
            }
            png_set_write_fn(
                png, &out,
                [](png_structp p, png_bytep data, png_size_t n) {
                    auto* o = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(p));
                    o->insert(o->end(), data, data + n);
                },
                nullptr);
            png_set_IHDR(png, info, png_uint_32(width), png_uint_32(height), bitDepth, colourType,
                         interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                         PNG_FILTER_TYPE_DEFAULT);
            if (!palette.empty())
                png_set_PLTE(png, info, palette.data(), int(palette.size()));
            if (!alphas.empty())
            {
                if (colourType == PNG_COLOR_TYPE_PALETTE)
                    png_set_tRNS(png, info, alphas.data(), int(alphas.size()), nullptr);
                else
                {
                    png_color_16 key{};
                    key.gray = key.red = key.green = key.blue = alphas[0];
                    png_set_tRNS(png, info, nullptr, 0, &key);
                }
            }
            if (gamma > 0.0)
                png_set_gAMA(png, info, gamma);
            png_write_info(png, info);
            const size_t rowBytes = png_get_rowbytes(png, info);
            std::vector<png_bytep> table(static_cast<size_t>(height));
            for (int y = 0; y < height; ++y)
                table[size_t(y)] = const_cast<uint8_t*>(rows.data()) + size_t(y) * rowBytes;
            png_write_image(png, table.data());
            png_write_end(png, info);
            png_destroy_write_struct(&png, &info);
            return out;
        }
    };

    // A JPEG of 1 (gray), 3 (RGB) or 4 (CMYK) components; pixels top row first.
    inline std::vector<uint8_t> MakeJPEG(int width, int height, int components, const std::vector<uint8_t>& pixels,
                                         int quality = 100)
    {
        jpeg_compress_struct info;
        jpeg_error_mgr error;
        info.err = jpeg_std_error(&error);
        jpeg_create_compress(&info);
        unsigned char* bytes = nullptr;
        unsigned long size = 0;
        jpeg_mem_dest(&info, &bytes, &size);
        info.image_width = JDIMENSION(width);
        info.image_height = JDIMENSION(height);
        info.input_components = components;
        info.in_color_space = components == 1 ? JCS_GRAYSCALE : components == 3 ? JCS_RGB : JCS_CMYK;
        jpeg_set_defaults(&info);
        jpeg_set_quality(&info, quality, TRUE);
        jpeg_start_compress(&info, TRUE);
        for (int y = 0; y < height; ++y)
        {
            JSAMPROW row = const_cast<uint8_t*>(pixels.data()) + size_t(y) * size_t(width) * size_t(components);
            jpeg_write_scanlines(&info, &row, 1);
        }
        jpeg_finish_compress(&info);
        jpeg_destroy_compress(&info);
        std::vector<uint8_t> out(bytes, bytes + size);
        free(bytes);
        return out;
    }

    // Pixels whose channels differ per row and column, so flips and swaps show.
    inline std::vector<uint8_t> GradientPixels(int width, int height, int components)
    {
        std::vector<uint8_t> pixels(size_t(width) * size_t(height) * size_t(components));
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                for (int c = 0; c < components; ++c)
                    pixels[(size_t(y) * size_t(width) + size_t(x)) * size_t(components) + size_t(c)] =
                        uint8_t(c == 0 ? 40 + y * 50 : c == 1 ? 200 - x * 20 : 90 + c * 30);
        return pixels;
    }
}
