#pragma once
// PNG files from and to 8-bit RGBA pixel rows.

#include <cstdint>
#include <string>
#include <vector>

namespace Nerra
{
    // Writes width x height RGBA pixels, first row at the top. flipRows writes the last row first
    // (GL read-backs start at the bottom). Returns false and fills error when the file cannot be written.
    bool WritePNGFile(const std::string& path, const uint8_t* rgba, int width, int height, bool flipRows,
                      std::string& error);

    // The same for 8-bit RGB pixels (3 bytes each).
    bool WritePNGFileRGB(const std::string& path, const uint8_t* rgb, int width, int height, bool flipRows,
                         std::string& error);

    // Reads a PNG file as RGBA pixels, first row at the top.
    bool ReadPNGFile(const std::string& path, std::vector<uint8_t>& rgba, int& width, int& height,
                     std::string& error);

    // The same from PNG bytes in memory. A maxSide above 0 refuses wider or taller images before any
    // pixel memory is allocated ("image too large").
    bool ReadPNGMemory(const uint8_t* data, size_t size, std::vector<uint8_t>& rgba, int& width, int& height,
                       std::string& error, int maxSide = 0);
}
