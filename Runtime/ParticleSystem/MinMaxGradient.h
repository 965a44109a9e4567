#pragma once
// A module colour that is constant, follows a gradient, or is random between two colours or two gradients.

#include <cstdint>

#include "Runtime/Math/Color.h"
#include "Runtime/Math/Gradient.h"

enum MinMaxGradientState
{
    kMMGColor = 0,
    kMMGGradient = 1,
    kMMGRandomBetweenTwoColors = 2,
    kMMGRandomBetweenTwoGradients = 3
};

// Each channel a + ((b - a) * r8) >> 8.
inline ColorRGBA32 LerpColorByte(const ColorRGBA32& a, const ColorRGBA32& b, uint32_t r8)
{
    const int r = int(r8);
    auto channel = [r](uint8_t from, uint8_t to) { return uint8_t(int(from) + ((int(to) - int(from)) * r >> 8)); };
    return ColorRGBA32(channel(a.r, b.r), channel(a.g, b.g), channel(a.b, b.b), channel(a.a, b.a));
}

struct MinMaxGradient
{
    Gradient maxGradient;
    Gradient minGradient;
    ColorRGBA32 minColor = ColorRGBA32(255, 255, 255, 255);
    ColorRGBA32 maxColor = ColorRGBA32(255, 255, 255, 255);
    int16_t minMaxState = kMMGColor;

    // t is normalised time 0..1, r8 a random byte.
    ColorRGBA32 Evaluate(float t, uint32_t r8) const
    {
        switch (minMaxState)
        {
        case kMMGGradient:
            return maxGradient.Evaluate(t);
        case kMMGRandomBetweenTwoColors:
            return LerpColorByte(minColor, maxColor, r8);
        case kMMGRandomBetweenTwoGradients:
            return LerpColorByte(minGradient.Evaluate(t), maxGradient.Evaluate(t), r8);
        default:
            return maxColor;
        }
    }

    static const char* GetTypeString() { return "MinMaxGradient"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(maxGradient, "maxGradient");
        transfer.Transfer(minGradient, "minGradient");
        transfer.Transfer(minColor, "minColor");
        transfer.Transfer(maxColor, "maxColor");
        transfer.Transfer(minMaxState, "minMaxState");
        transfer.Align();
        // A state from a damaged file counts as the constant colour.
        if constexpr (TransferFunction::IsReading())
        {
            if (minMaxState < kMMGColor || minMaxState > kMMGRandomBetweenTwoGradients)
                minMaxState = kMMGColor;
        }
    }
};
