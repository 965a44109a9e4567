#pragma once
// PNG and JPEG files made in memory for tests, through libpng and libjpeg. Rows top first. Link PNG::PNG
// and JPEG::JPEG.

#include <png.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <jpeglib.h>

namespace NerraTest
{
    // Empty when libpng refuses the image.
    inline std::vector<uint8_t> EncodePNG(const uint8_t* rgba, int width, int height)
    {
        png_image image;
        std::memset(&image, 0, sizeof(image));
        image.version = PNG_IMAGE_VERSION;
        image.width = png_uint_32(width);
        image.height = png_uint_32(height);
        image.format = PNG_FORMAT_RGBA;
        png_alloc_size_t size = 0;
        if (!png_image_write_to_memory(&image, nullptr, &size, 0, rgba, 0, nullptr))
            return {};
        std::vector<uint8_t> bytes(size);
        if (!png_image_write_to_memory(&image, bytes.data(), &size, 0, rgba, 0, nullptr))
            return {};
        bytes.resize(size);
        return bytes;
    }

    // components samples per pixel in the colour space (JCS_GRAYSCALE, JCS_RGB, JCS_CMYK ...).
    inline std::vector<uint8_t> EncodeJPEG(const uint8_t* samples, int width, int height, int components,
                                           J_COLOR_SPACE space, int quality)
    {
        jpeg_compress_struct info;
        jpeg_error_mgr errors;
        info.err = jpeg_std_error(&errors);
        jpeg_create_compress(&info);
        unsigned char* output = nullptr;
        unsigned long size = 0;
        jpeg_mem_dest(&info, &output, &size);
        info.image_width = JDIMENSION(width);
        info.image_height = JDIMENSION(height);
        info.input_components = components;
        info.in_color_space = space;
        jpeg_set_defaults(&info);
        jpeg_set_quality(&info, quality, TRUE);
        jpeg_start_compress(&info, TRUE);
        while (info.next_scanline < info.image_height)
        {
            JSAMPROW row = const_cast<JSAMPROW>(samples + size_t(info.next_scanline) * size_t(width) * size_t(components));
            jpeg_write_scanlines(&info, &row, 1);
        }
        jpeg_finish_compress(&info);
        jpeg_destroy_compress(&info);
        std::vector<uint8_t> bytes(output, output + size);
        std::free(output);
        return bytes;
    }
}
