#pragma once
// Colours: four floats, or four bytes (red, green, blue, alpha in memory order).

#include <cmath>
#include <cstdint>

struct ColorRGBAf
{
    float r, g, b, a;

    constexpr ColorRGBAf() : r(0.0f), g(0.0f), b(0.0f), a(0.0f) {}
    constexpr ColorRGBAf(float inR, float inG, float inB, float inA = 1.0f) : r(inR), g(inG), b(inB), a(inA) {}

    static const char* GetTypeString() { return "ColorRGBA"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(r, "r");
        transfer.Transfer(g, "g");
        transfer.Transfer(b, "b");
        transfer.Transfer(a, "a");
    }

    bool operator==(const ColorRGBAf& c) const { return r == c.r && g == c.g && b == c.b && a == c.a; }
    bool operator!=(const ColorRGBAf& c) const { return !(*this == c); }
};

struct ColorRGBA32
{
    uint8_t r, g, b, a;

    constexpr ColorRGBA32() : r(0), g(0), b(0), a(0) {}
    constexpr ColorRGBA32(uint8_t inR, uint8_t inG, uint8_t inB, uint8_t inA) : r(inR), g(inG), b(inB), a(inA) {}

    // The four bytes as one value, red in the lowest byte.
    uint32_t GetUInt32() const { return (uint32_t)r | ((uint32_t)g << 8) | ((uint32_t)b << 16) | ((uint32_t)a << 24); }
    void SetUInt32(uint32_t v)
    {
        r = (uint8_t)v;
        g = (uint8_t)(v >> 8);
        b = (uint8_t)(v >> 16);
        a = (uint8_t)(v >> 24);
    }

    static const char* GetTypeString() { return "ColorRGBA"; }
    // One "rgba" value holding the four bytes.
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        uint32_t rgba = GetUInt32();
        transfer.Transfer(rgba, "rgba");
        SetUInt32(rgba);
    }

    bool operator==(const ColorRGBA32& c) const { return r == c.r && g == c.g && b == c.b && a == c.a; }
    bool operator!=(const ColorRGBA32& c) const { return !(*this == c); }
};

// A float channel as a byte: clamp(v, 0, 1) * 255 + 0.5, truncated; NaN counts as 0.
inline uint8_t FloatToColorByte(float v)
{
    if (!(v > 0.0f))
        return 0;
    if (v > 1.0f)
        return 255;
    return (uint8_t)(v * 255.0f + 0.5f);
}

inline ColorRGBA32 ToColorRGBA32(const ColorRGBAf& c)
{
    return ColorRGBA32(FloatToColorByte(c.r), FloatToColorByte(c.g), FloatToColorByte(c.b), FloatToColorByte(c.a));
}

// One channel between gamma space (what users set) and linear space (what the GPU sees when rendering
// is linear).
inline float GammaToLinearSpace(float c)
{
    if (c <= 0.04045f)
        return c / 12.92f;
    if (c < 1.0f)
        return std::pow((c + 0.055f) / 1.055f, 2.4f);
    return std::pow(c, 2.4f);
}

inline float LinearToGammaSpace(float c)
{
    if (c <= 0.0f)
        return 0.0f;
    if (c <= 0.0031308f)
        return 12.92f * c;
    if (c <= 1.0f)
        return 1.055f * std::pow(c, 1.0f / 2.4f) - 0.055f;
    return std::pow(c, 1.0f / 2.4f);
}

// r, g and b converted; alpha is never converted.
inline ColorRGBAf GammaToLinearSpace(const ColorRGBAf& c)
{
    return ColorRGBAf(GammaToLinearSpace(c.r), GammaToLinearSpace(c.g), GammaToLinearSpace(c.b), c.a);
}

inline ColorRGBAf LinearToGammaSpace(const ColorRGBAf& c)
{
    return ColorRGBAf(LinearToGammaSpace(c.r), LinearToGammaSpace(c.g), LinearToGammaSpace(c.b), c.a);
}

// A single component: only r, g and b (indices 0 to 2) are converted.
inline float GammaToLinearSpaceComponent(int index, float value)
{
    return index >= 0 && index < 3 ? GammaToLinearSpace(value) : value;
}
