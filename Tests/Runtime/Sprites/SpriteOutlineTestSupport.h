#pragma once
// Pictures drawn as text for the outline tests: '#' opaque, '.' clear, digits alpha 0x10 * digit; row i
// of the text is pixel row y = i.

#include "Runtime/Sprites/SpriteOutline.h"

#include <cmath>
#include <string>
#include <vector>

namespace NerraTest
{
    struct Picture
    {
        int width = 0;
        int height = 0;
        std::vector<ColorRGBA32> pixels;

        bool Solid(int x, int y) const { return pixels[size_t(x) + size_t(y) * size_t(width)].a > 200; }
    };

    inline Picture MakePicture(const std::vector<std::string>& rows)
    {
        Picture picture;
        picture.height = int(rows.size());
        picture.width = rows.empty() ? 0 : int(rows[0].size());
        for (const std::string& row : rows)
            for (char c : row)
            {
                const uint8_t alpha = c == '#' ? 255 : (c >= '0' && c <= '9' ? uint8_t(0x10 * (c - '0')) : 0);
                picture.pixels.push_back(ColorRGBA32(255, 255, 255, alpha));
            }
        return picture;
    }

    // A width x height picture whose pixels are opaque where solid(x, y) holds.
    template<class Solid>
    Picture MakePicture(int width, int height, Solid solid)
    {
        Picture picture;
        picture.width = width;
        picture.height = height;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                picture.pixels.push_back(ColorRGBA32(255, 255, 255, solid(x, y) ? 255 : 0));
        return picture;
    }

    // Even-odd crossings of the horizontal ray from (x, y) towards +x with the closed path.
    template<class Points>
    int RayCrossings(const Points& path, float x, float y)
    {
        int crossings = 0;
        const size_t n = path.size();
        for (size_t i = 0, j = n - 1; i < n; j = i++)
        {
            const float yi = path[i].y, yj = path[j].y;
            if ((yi > y) != (yj > y))
            {
                const float cross = path[j].x + (y - yj) * (path[i].x - path[j].x) / (yi - yj);
                if (x < cross)
                    ++crossings;
            }
        }
        return crossings;
    }

    // Twice the signed area of a closed path.
    template<class Points>
    double TwiceSignedArea(const Points& path)
    {
        double sum = 0.0;
        for (size_t i = 0, n = path.size(); i < n; ++i)
        {
            const auto& a = path[i];
            const auto& b = path[(i + 1) % n];
            sum += double(a.x) * b.y - double(a.y) * b.x;
        }
        return sum;
    }
}
