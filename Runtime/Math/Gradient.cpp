/*
 * Stores a colour ramp in integers and blends it in integer arithmetic once the time is converted.
 * Colour and alpha keys share the m_Keys array, but each kind has its own times and count, so
 * neither setter may disturb the other's bytes. The setters quantise, sort and pad to at least two
 * keys, because evaluation needs a segment in both lists. ToOptimized samples the ramp at the
 * merged times of both.
 */
#include "Runtime/Math/Gradient.h"

#include <algorithm>
#include <utility>

// 32 bytes of colours, 32 of times and 2 of counts; a member with wider alignment would add
// padding.
static_assert(sizeof(Gradient) == 66, "a gradient is 66 bytes of data");

uint8_t Gradient::FloatToChannel(float v)
{
    return FloatToColorByte(v);
}

uint16_t Gradient::FloatToTime(float t)
{
    // The negated test sends NaN to 0 too. Other times round to nearest: 0.5 gives 32767.5 + 0.5 =
    // 32768.
    if (!(t > 0.0f))
        return 0;
    if (t > 1.0f)
        return 65535;
    return (uint16_t)(t * 65535.0f + 0.5f);
}

Gradient::Gradient()
{
    for (int i = 0; i < kMaxKeys; ++i)
    {
        m_Keys[i] = ColorRGBA32(0, 0, 0, 0);
        m_ColorTimes[i] = 0;
        m_AlphaTimes[i] = 0;
    }
    m_Keys[0] = ColorRGBA32(255, 255, 255, 255);
    m_Keys[1] = ColorRGBA32(255, 255, 255, 255);
    m_ColorTimes[1] = 65535;
    m_AlphaTimes[1] = 65535;
    m_NumColorKeys = 2;
    m_NumAlphaKeys = 2;
}

void Gradient::SetKeys(const GradientColorKey* colorKeys, int colorCount, const GradientAlphaKey* alphaKeys, int alphaCount)
{
    SetColorKeys(colorKeys, colorCount);
    SetAlphaKeys(alphaKeys, alphaCount);
}

// Turns a lone key into a constant ramp. m_Keys[1].a is left alone because it belongs to the alpha
// keys. After a count of 0 this spreads the colour m_Keys[0] held before.
void Gradient::FixSingleColorKey()
{
    m_NumColorKeys = 2;
    m_Keys[1].r = m_Keys[0].r;
    m_Keys[1].g = m_Keys[0].g;
    m_Keys[1].b = m_Keys[0].b;
    m_ColorTimes[0] = 0;
    m_ColorTimes[1] = 65535;
}

void Gradient::FixSingleAlphaKey()
{
    m_NumAlphaKeys = 2;
    m_Keys[1].a = m_Keys[0].a;
    m_AlphaTimes[0] = 0;
    m_AlphaTimes[1] = 65535;
}

void Gradient::SetColorKeys(const GradientColorKey* keys, int count)
{
    int n = std::clamp(count, 0, (int)kMaxKeys);
    for (int i = 0; i < n; ++i)
    {
        m_Keys[i].r = FloatToChannel(keys[i].color.r);
        m_Keys[i].g = FloatToChannel(keys[i].color.g);
        m_Keys[i].b = FloatToChannel(keys[i].color.b);
        m_ColorTimes[i] = FloatToTime(keys[i].time);
    }
    m_NumColorKeys = (uint8_t)n;

    // Stable exchange sort; the alpha bytes stay where they are.
    for (int i = 0; i + 1 < n;)
    {
        // Strictly greater, so keys of equal time keep the order they were given in.
        if (m_ColorTimes[i] > m_ColorTimes[i + 1])
        {
            std::swap(m_ColorTimes[i], m_ColorTimes[i + 1]);
            std::swap(m_Keys[i].r, m_Keys[i + 1].r);
            std::swap(m_Keys[i].g, m_Keys[i + 1].g);
            std::swap(m_Keys[i].b, m_Keys[i + 1].b);
            if (i > 0)
                --i;
        }
        else
            ++i;
    }

    if (n <= 1)
        FixSingleColorKey();
}

void Gradient::SetAlphaKeys(const GradientAlphaKey* keys, int count)
{
    int n = std::clamp(count, 0, (int)kMaxKeys);
    for (int i = 0; i < n; ++i)
    {
        m_Keys[i].a = FloatToChannel(keys[i].alpha);
        m_AlphaTimes[i] = FloatToTime(keys[i].time);
    }
    m_NumAlphaKeys = (uint8_t)n;

    for (int i = 0; i + 1 < n;)
    {
        if (m_AlphaTimes[i] > m_AlphaTimes[i + 1])
        {
            std::swap(m_AlphaTimes[i], m_AlphaTimes[i + 1]);
            std::swap(m_Keys[i].a, m_Keys[i + 1].a);
            if (i > 0)
                --i;
        }
        else
            ++i;
    }

    if (n <= 1)
        FixSingleAlphaKey();
}

// Evaluation indexes the key arrays by these counts, so they must be bounded before use. Key order
// is not restored here.
void Gradient::ValidateKeyCounts()
{
    if (m_NumColorKeys < 2)
        FixSingleColorKey();
    else if (m_NumColorKeys > kMaxKeys)
        m_NumColorKeys = kMaxKeys;
    if (m_NumAlphaKeys < 2)
        FixSingleAlphaKey();
    else if (m_NumAlphaKeys > kMaxKeys)
        m_NumAlphaKeys = kMaxKeys;
}

namespace
{
    // Index i >= 1 of the first key whose time is not below time, and the weight 0..256 between keys i - 1 and i.
    int FindKey(const uint16_t* times, int count, int& time, int& weight)
    {
        // Not std::clamp: keys read from a file may be out of order.
        time = std::max((int)times[0], std::min(time, (int)times[count - 1]));
        // Starting at 1 and stopping at the last key keeps i - 1 and i valid, given at least two
        // keys.
        int i = 1;
        while (i < count - 1 && times[i] < time)
            ++i;
        int t0 = times[i - 1];
        int width = times[i] - t0;
        if (width == 0)
            width = 1;
        // 64 bits because 65535 * 65536 exceeds a 32-bit int. An offset of 32768 in a width of
        // 65535 gives 32768, hence weight 128.
        int64_t f = ((int64_t)(time - t0) * 65536) / width;
        // Keys out of order (a damaged file) give any quotient: the blend stays between the two keys.
        weight = (int)std::clamp<int64_t>(f / 256, 0, 256);
        return i;
    }

    uint8_t Blend(int c0, int c1, int weight)
    {
        // Weight 256 reaches c1 exactly. The shift rounds down: 255 to 0 at weight 128 gives 255 -
        // 128 = 127.
        return (uint8_t)(c0 + (((c1 - c0) * weight) >> 8));
    }
}

ColorRGBA32 Gradient::Evaluate(float t) const
{
    ColorRGBA32 result(255, 255, 255, 255);
    const int time = FloatToTime(t);

    // A copy, since FindKey clamps its argument to the colour keys' range and the alpha lookup
    // needs the original time.
    int colorTime = time, weight;
    int i = FindKey(m_ColorTimes, m_NumColorKeys, colorTime, weight);
    const ColorRGBA32& c0 = m_Keys[i - 1];
    const ColorRGBA32& c1 = m_Keys[i];
    result.r = Blend(c0.r, c1.r, weight);
    result.g = Blend(c0.g, c1.g, weight);
    result.b = Blend(c0.b, c1.b, weight);
    result.a = Blend(c0.a, c1.a, weight);

    int alphaTime = time;
    i = FindKey(m_AlphaTimes, m_NumAlphaKeys, alphaTime, weight);
    result.a = Blend(m_Keys[i - 1].a, m_Keys[i].a, weight);
    return result;
}

void Gradient::ToOptimized(OptimizedGradient& out) const
{
    uint32_t times[2 * kMaxKeys];
    int count = 0;
    for (int i = 0; i < m_NumColorKeys; ++i)
        times[count++] = m_ColorTimes[i];
    for (int i = 0; i < m_NumAlphaKeys; ++i)
        times[count++] = m_AlphaTimes[i];

    // Remove duplicates: a later equal time takes the current last time, which is checked again.
    for (int i = 0; i < count; ++i)
    {
        for (int j = i + 1; j < count;)
        {
            if (times[j] == times[i])
                times[j] = times[--count];
            else
                ++j;
        }
    }

    // Sorting follows the removal, which can leave the times unordered.
    for (int i = 0; i + 1 < count;)
    {
        if (times[i] > times[i + 1])
        {
            std::swap(times[i], times[i + 1]);
            if (i > 0)
                --i;
        }
        else
            ++i;
    }

    for (int i = 0; i < 2 * kMaxKeys; ++i)
    {
        out.colors[i] = ColorRGBA32(0, 0, 0, 0);
        out.times[i] = 0;
        out.reciprocals[i] = 0;
    }
    for (int i = 0; i < count; ++i)
    {
        out.times[i] = times[i];
        // FloatToTime turns this quotient back into the same integer, so the sample falls exactly
        // on the key time.
        out.colors[i] = Evaluate(times[i] / 65535.0f);
    }
    for (int i = 1; i < count; ++i)
    {
        uint32_t width = times[i] - times[i - 1];
        if (width == 0)
            width = 1;
        // The + 1 makes up for truncation: width 65535 gives 257, and 65535 * 257 >> 16 is 256,
        // the full weight, where 256 would give 255.
        out.reciprocals[i] = 16777216u / width + 1u;
    }
    out.count = count;
}
