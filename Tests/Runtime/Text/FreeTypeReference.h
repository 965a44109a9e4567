/*
 * Renders a single glyph with direct FreeType calls and copies it into a plain struct.
 * RenderOurselves loads the whole font through ReadFontFileBytes and opens a library and a face of
 * its own for each call. It frees both before it returns, so callers hold only copied pixels and
 * metrics.
 */
#pragma once
// Glyphs as the tests' own FreeType calls render them, to compare the engine's rendering and glyph texture with.

#include <cmath>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <ft2build.h>
#include FT_FREETYPE_H

#include <gtest/gtest.h>

namespace NerraTest
{
    inline std::vector<char> ReadFontFileBytes(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        return std::vector<char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    // A glyph as the test's own FreeType calls render it, expanded to one byte a pixel (0 or 255 for mono).
    struct Expected
    {
        unsigned width = 0, rows = 0;
        int left = 0, top = 0;
        float advance = 0;
        std::vector<uint8_t> pixels;
    };

    inline Expected RenderOurselves(const std::string& file, unsigned character, int size, int loadFlags)
    {
        Expected expected;
        FT_Library library = nullptr;
        EXPECT_EQ(FT_Init_FreeType(&library), 0);
        // Must outlive the face, because FT_New_Memory_Face reads from this buffer without copying
        // it.
        const std::vector<char> bytes = ReadFontFileBytes(file);
        FT_Face face = nullptr;
        EXPECT_EQ(FT_New_Memory_Face(library, reinterpret_cast<const FT_Byte*>(bytes.data()), FT_Long(bytes.size()), 0,
                      &face), 0);
        // Sizes are in 1/64 point, and at 72 dpi a point is a pixel, so size is in pixels.
        EXPECT_EQ(FT_Set_Char_Size(face, 0, FT_F26Dot6(size) * 64, 72, 72), 0);
        EXPECT_EQ(FT_Load_Glyph(face, FT_Get_Char_Index(face, character), loadFlags), 0);
        const bool mono = loadFlags == FT_LOAD_TARGET_MONO;
        EXPECT_EQ(FT_Render_Glyph(face->glyph, mono ? FT_RENDER_MODE_MONO : FT_RENDER_MODE_NORMAL), 0);
        const FT_Bitmap& bitmap = face->glyph->bitmap;
        expected.width = bitmap.width;
        expected.rows = bitmap.rows;
        expected.left = face->glyph->bitmap_left;
        expected.top = face->glyph->bitmap_top;
        // 26.6 fixed point rounded to whole pixels, halves up: 608 / 64 = 9.5 gives 10.
        expected.advance = float(std::floor(double(face->glyph->metrics.horiAdvance) / 64.0 + 0.5));
        for (unsigned y = 0; y < bitmap.rows; ++y)
            for (unsigned x = 0; x < bitmap.width; ++x)
            {
                const uint8_t* row = bitmap.buffer + size_t(y) * size_t(bitmap.pitch);
                // Mono rows hold eight pixels a byte, leftmost in the top bit: x = 10 reads byte 1
                // shifted by 5.
                expected.pixels.push_back(mono ? ((row[x / 8] >> (7 - x % 8)) & 1) * 255 : row[x]);
            }
        FT_Done_Face(face);
        FT_Done_FreeType(library);
        return expected;
    }
}
