#pragma once
// PNG and JPEG files in memory decoded into image views and image views encoded back. Views keep their rows
// bottom row first and files top row first: every path here maps file row r to image row height - 1 - r.

#include "Runtime/Allocator/dynamic_array.h"
#include "Runtime/Textures/Image/ImageOperations.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Where a decoder lays the pixels of a file.
class ImageFileTarget
{
public:
    virtual ~ImageFileTarget() = default;
    // Asked as soon as the header is read, before anything of the image's size is allocated.
    virtual bool AcceptsSize(int width, int height) const = 0;
    // Asked once the decoder knows what it will write: a view of exactly width x height pixels of the format
    // (RGB24 for JPEG, ARGB32 for PNG), or false to fail the decode.
    virtual bool Prepare(int width, int height, int format, ImageReference& view) = 0;
};

// JPEG with 1 or 3 components into an RGB24 view. A file cut short decodes with the rest filled by the
// library. The library's messages go to the standard error stream.
bool DecodeJPEG(const uint8_t* data, size_t length, ImageFileTarget& target);
// Any PNG into an ARGB32 view: opaque files get alpha 255, 16-bit samples keep their high byte.
bool DecodePNG(const uint8_t* data, size_t length, ImageFileTarget& target);

// Append a file to the buffer; false on any failure (the buffer may hold part of a file then).
bool EncodeImageToPNG(const ImageReference& image, dynamic_array<uint8_t>& buffer);
bool EncodeImageToJPEG(const ImageReference& image, dynamic_array<uint8_t>& buffer, int quality);
// Answers whether the write succeeded.
bool WritePNGFile(const ImageReference& image, const std::string& path);

// A PNG file as 8-bit RGBA pixels, top row first; false with a reason on failure.
bool ReadPNGFile(const std::string& path, std::vector<uint8_t>& rgba, int& width, int& height, std::string& error);
