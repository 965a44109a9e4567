/*
 * Writes and reads PNG images through libpng's simplified API. Both writers share WritePixels and
 * differ only in pixel format and size; ReadPNGFile loads the whole file and hands it to
 * ReadPNGMemory, which decodes to tightly packed RGBA. Failures answer false with a text in error.
 */
#include "Runtime/Graphics/ImagePNG.h"

#include "Runtime/Files/File.h"

#include <png.h>

#include <cstring>

namespace Nerra
{
    namespace
    {
        bool WritePixels(const std::string& path, const uint8_t* pixels, int width, int height, bool flipRows,
                         png_uint_32 format, int bytesPerPixel, std::string& error)
        {
            if (pixels == nullptr || width <= 0 || height <= 0)
            {
                error = "empty image";
                return false;
            }
            png_image image;
            // libpng wants the structure zeroed and its version set before the first call.
            std::memset(&image, 0, sizeof(image));
            image.version = PNG_IMAGE_VERSION;
            image.width = static_cast<png_uint_32>(width);
            image.height = static_cast<png_uint_32>(height);
            image.format = format;
            // A negative stride tells libpng that the first row in memory is the bottom one, as
            // glReadPixels delivers it. An RGBA image 100 pixels wide uses 400, or -400 when
            // flipped. The pixel pointer remains the start of the buffer in both cases.
            const png_int_32 stride = static_cast<png_int_32>(width) * bytesPerPixel;
            if (!png_image_write_to_file(&image, path.c_str(), 0, pixels, flipRows ? -stride : stride, nullptr))
            {
                // The message lives inside image, so it is copied out before the structure goes.
                error = image.message;
                png_image_free(&image);
                return false;
            }
            return true;
        }
    }

    bool WritePNGFile(const std::string& path, const uint8_t* rgba, int width, int height, bool flipRows,
                      std::string& error)
    {
        return WritePixels(path, rgba, width, height, flipRows, PNG_FORMAT_RGBA, 4, error);
    }

    bool WritePNGFileRGB(const std::string& path, const uint8_t* rgb, int width, int height, bool flipRows,
                         std::string& error)
    {
        return WritePixels(path, rgb, width, height, flipRows, PNG_FORMAT_RGB, 3, error);
    }

    bool ReadPNGMemory(const uint8_t* data, size_t size, std::vector<uint8_t>& rgba, int& width, int& height,
                       std::string& error, int maxSide)
    {
        if (data == nullptr || size == 0)
        {
            error = "no data";
            return false;
        }
        png_image image;
        std::memset(&image, 0, sizeof(image));
        image.version = PNG_IMAGE_VERSION;
        // Parses only the header, so the size can be checked before memory is allocated for the
        // pixels. The data must stay in place until png_image_finish_read.
        if (!png_image_begin_read_from_memory(&image, data, size))
        {
            error = image.message;
            return false;
        }
        // Makes libpng convert whatever the file holds, palette or grey included, to 8-bit RGBA;
        // this has to be set before the finishing call.
        image.format = PNG_FORMAT_RGBA;
        // PNG_IMAGE_SIZE wraps in 32 bits; the reader refuses what does not fit them anyway.
        const uint64_t bytes = uint64_t(image.width) * image.height * 4;
        // 32768 x 32768 pixels need 4294967296 bytes, one more than the limit, and are refused. A
        // maxSide of 0 or less sets no limit on the sides.
        if (bytes > 0xFFFFFFFFu ||
            (maxSide > 0 && (image.width > png_uint_32(maxSide) || image.height > png_uint_32(maxSide))))
        {
            error = "image too large";
            png_image_free(&image);
            return false;
        }
        rgba.resize(size_t(bytes));
        // Row stride 0 stands for rows without gaps, matching the size reserved above.
        if (!png_image_finish_read(&image, nullptr, rgba.data(), 0, nullptr))
        {
            error = image.message;
            png_image_free(&image);
            // A failed decode may leave partial pixels, so none are handed back. Width and height
            // are assigned only on success.
            rgba.clear();
            return false;
        }
        width = static_cast<int>(image.width);
        height = static_cast<int>(image.height);
        return true;
    }

    bool ReadPNGFile(const std::string& path, std::vector<uint8_t>& rgba, int& width, int& height, std::string& error)
    {
        std::string bytes;
        if (!ReadStringFromFile(&bytes, path))
        {
            error = "cannot read " + path;
            return false;
        }
        return ReadPNGMemory(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), rgba, width, height,
                             error);
    }
}
