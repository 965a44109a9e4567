#include "Runtime/Graphics/ImagePNG.h"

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
            std::memset(&image, 0, sizeof(image));
            image.version = PNG_IMAGE_VERSION;
            image.width = static_cast<png_uint_32>(width);
            image.height = static_cast<png_uint_32>(height);
            image.format = format;
            const png_int_32 stride = static_cast<png_int_32>(width) * bytesPerPixel;
            if (!png_image_write_to_file(&image, path.c_str(), 0, pixels, flipRows ? -stride : stride, nullptr))
            {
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

    bool ReadPNGFile(const std::string& path, std::vector<uint8_t>& rgba, int& width, int& height, std::string& error)
    {
        png_image image;
        std::memset(&image, 0, sizeof(image));
        image.version = PNG_IMAGE_VERSION;
        if (!png_image_begin_read_from_file(&image, path.c_str()))
        {
            error = image.message;
            return false;
        }
        image.format = PNG_FORMAT_RGBA;
        // PNG_IMAGE_SIZE wraps in 32 bits; the reader refuses what does not fit them anyway.
        const uint64_t size = uint64_t(image.width) * image.height * 4;
        if (size > 0xFFFFFFFFu)
        {
            error = "image too large";
            png_image_free(&image);
            return false;
        }
        rgba.resize(size_t(size));
        if (!png_image_finish_read(&image, nullptr, rgba.data(), 0, nullptr))
        {
            error = image.message;
            png_image_free(&image);
            return false;
        }
        width = static_cast<int>(image.width);
        height = static_cast<int>(image.height);
        return true;
    }
}
