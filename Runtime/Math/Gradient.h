#pragma once
// A colour ramp over 0..1 with up to 8 colour keys and, independently, up to 8 alpha keys, held in
// 8-bit colours and 16-bit times.

#include "Runtime/Math/Color.h"

#include <cstdint>

// Key types of the script side.
struct GradientColorKey
{
    ColorRGBAf color;
    float time;
};

struct GradientAlphaKey
{
    float alpha;
    float time;
};

// All key times merged, with the reciprocal 16777216 / width + 1 of each segment (entry 0 unused).
struct OptimizedGradient
{
    ColorRGBA32 colors[16];
    uint32_t times[16];
    uint32_t reciprocals[16];
    int count;
};

class Gradient
{
public:
    enum { kMaxKeys = 8 };

    Gradient();

    void SetKeys(const GradientColorKey* colorKeys, int colorCount, const GradientAlphaKey* alphaKeys, int alphaCount);
    void SetColorKeys(const GradientColorKey* keys, int count);
    void SetAlphaKeys(const GradientAlphaKey* keys, int count);

    ColorRGBA32 Evaluate(float t) const;
    void ToOptimized(OptimizedGradient& out) const;

    int GetNumColorKeys() const { return m_NumColorKeys; }
    int GetNumAlphaKeys() const { return m_NumAlphaKeys; }
    const ColorRGBA32& GetKey(int index) const { return m_Keys[index]; }
    uint16_t GetColorTime(int index) const { return m_ColorTimes[index]; }
    uint16_t GetAlphaTime(int index) const { return m_AlphaTimes[index]; }

    // Brings the key counts back into 2..8 after the fields were read.
    void ValidateKeyCounts();

    static const char* GetTypeString() { return "GradientNEW"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

    static uint8_t FloatToChannel(float v);
    static uint16_t FloatToTime(float t);

private:
    ColorRGBA32 m_Keys[kMaxKeys];
    uint16_t m_ColorTimes[kMaxKeys];
    uint16_t m_AlphaTimes[kMaxKeys];
    uint8_t m_NumColorKeys;
    uint8_t m_NumAlphaKeys;

    void FixSingleColorKey();
    void FixSingleAlphaKey();
};

template<class TransferFunction>
void Gradient::Transfer(TransferFunction& transfer)
{
    static const char* const kKeyNames[kMaxKeys] = { "key0", "key1", "key2", "key3", "key4", "key5", "key6", "key7" };
    static const char* const kColorTimeNames[kMaxKeys] = { "ctime0", "ctime1", "ctime2", "ctime3", "ctime4", "ctime5", "ctime6", "ctime7" };
    static const char* const kAlphaTimeNames[kMaxKeys] = { "atime0", "atime1", "atime2", "atime3", "atime4", "atime5", "atime6", "atime7" };
    for (int i = 0; i < kMaxKeys; ++i)
        transfer.Transfer(m_Keys[i], kKeyNames[i]);
    for (int i = 0; i < kMaxKeys; ++i)
        transfer.Transfer(m_ColorTimes[i], kColorTimeNames[i]);
    for (int i = 0; i < kMaxKeys; ++i)
        transfer.Transfer(m_AlphaTimes[i], kAlphaTimeNames[i]);
    transfer.Transfer(m_NumColorKeys, "m_NumColorKeys");
    transfer.Transfer(m_NumAlphaKeys, "m_NumAlphaKeys");
    transfer.Align();
    if constexpr (TransferFunction::IsReading())
        ValidateKeyCounts();
}
