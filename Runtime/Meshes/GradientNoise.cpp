/*
 * Hashes the four lattice corners around a point, takes the dot product of a gradient with the
 * offset from each corner, and blends the four values with a smooth weight. It keeps no mutable
 * state, since the permutation table is a compile-time constant.
 */
#include "Runtime/Meshes/GradientNoise.h"

#include <cmath>
#include <cstdint>

namespace
{
    // The reference permutation of 0 to 255, repeated once so that hash sums up to 511 need no wrap.
    constexpr uint8_t kPermutation[256] = {
        151, 160, 137, 91, 90, 15, 131, 13, 201, 95, 96, 53, 194, 233, 7, 225, 140, 36, 103, 30, 69, 142, 8, 99, 37,
        240, 21, 10, 23, 190, 6, 148, 247, 120, 234, 75, 0, 26, 197, 62, 94, 252, 219, 203, 117, 35, 11, 32, 57, 177,
        33, 88, 237, 149, 56, 87, 174, 20, 125, 136, 171, 168, 68, 175, 74, 165, 71, 134, 139, 48, 27, 166, 77, 146,
        158, 231, 83, 111, 229, 122, 60, 211, 133, 230, 220, 105, 92, 41, 55, 46, 245, 40, 244, 102, 143, 54, 65, 25,
        63, 161, 1, 216, 80, 73, 209, 76, 132, 187, 208, 89, 18, 169, 200, 196, 135, 130, 116, 188, 159, 86, 164, 100,
        109, 198, 173, 186, 3, 64, 52, 217, 226, 250, 124, 123, 5, 202, 38, 147, 118, 126, 255, 82, 85, 212, 207, 206,
        59, 227, 47, 16, 58, 17, 182, 189, 28, 42, 223, 183, 170, 213, 119, 248, 152, 2, 44, 154, 163, 70, 221, 153,
        101, 155, 167, 43, 172, 9, 129, 22, 39, 253, 19, 98, 108, 110, 79, 113, 224, 232, 178, 185, 112, 104, 218, 246,
        97, 228, 251, 34, 242, 193, 238, 210, 144, 12, 191, 179, 162, 241, 81, 51, 145, 235, 249, 14, 239, 107, 49,
        192, 214, 31, 181, 199, 106, 157, 184, 84, 204, 176, 115, 121, 50, 45, 127, 4, 150, 254, 138, 236, 205, 93,
        222, 114, 67, 29, 24, 72, 243, 141, 128, 195, 78, 66, 215, 61, 156, 180,
    };

    // 512 entries are just enough: the largest index used is 255 + 255 + 1 = 511. The repetition
    // also makes cell 255 join up with cell 0, so the pattern repeats every 256 units.
    struct DoubledPermutation
    {
        uint8_t p[512];
        constexpr DoubledPermutation() : p()
        {
            for (int i = 0; i < 512; ++i)
                p[i] = kPermutation[i & 255];
        }
    };
    constexpr DoubledPermutation kP;

    // The slope and curvature of this weight are zero at 0 and 1, which hides the cell borders; at
    // 0.5 it gives 0.5.
    float Fade(float t) { return t * t * t * (t * (t * 6.0f - 15.0f) + 10.0f); }
    float Lerp(float t, float a, float b) { return a + t * (b - a); }

    // The low four bits choose the direction, with the z term fixed at 0: hash 12 gives dx + dy,
    // hash 5 gives -dx.
    float Gradient(int hash, float dx, float dy)
    {
        const int k = hash & 15;
        const float first = k < 8 ? dx : dy;
        const float second = k < 4 ? dy : (k == 12 || k == 14 ? dx : 0.0f);
        return ((k & 1) ? -first : first) + ((k & 2) ? -second : second);
    }

    // The lattice cell of a folded coordinate modulo 256 and the offset into it. Beyond 2^24 every float
    // is an integer; a non-finite input keeps its NaN offset and cell 0.
    int Cell(float v, float& fraction)
    {
        const float whole = std::floor(v);
        fraction = v - whole;
        // The remainder is taken in float, before the cast, because a huge coordinate would not
        // fit an int. 260.25 gives cell 4 and fraction 0.25.
        return std::isfinite(whole) ? int(std::fmod(whole, 256.0f)) : 0;
    }
}

float GradientNoise2D(float x, float y)
{
    float xf, yf;
    const int X = Cell(std::fabs(x), xf);
    const int Y = Cell(std::fabs(y), yf);
    const float u = Fade(xf);
    const float v = Fade(yf);
    const uint8_t* p = kP.p;
    const int A = p[X] + Y;
    const int B = p[X + 1] + Y;
    const float g00 = Gradient(p[p[A]], xf, yf);
    // Corners on the far side measure their offset from themselves, hence the minus one.
    const float g10 = Gradient(p[p[B]], xf - 1.0f, yf);
    const float g01 = Gradient(p[p[A + 1]], xf, yf - 1.0f);
    const float g11 = Gradient(p[p[B + 1]], xf - 1.0f, yf - 1.0f);
    return Lerp(v, Lerp(u, g00, g10), Lerp(u, g01, g11));
}
