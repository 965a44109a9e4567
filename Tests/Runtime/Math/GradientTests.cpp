/*
 * Pins down how a gradient stores and blends its keys. Float keys go in through the setters, are
 * rounded to byte channels and 16-bit times and sorted by time, then come out through Evaluate or
 * as the merged table that ToOptimized fills. Colour and alpha share the same slots but have
 * separate times and counts, so several cases change one side and check that the other stays put.
 * The last case patches serialized bytes instead, because the setters would sort its keys.
 */
#include "Runtime/Math/Gradient.h"
#include "Runtime/Serialize/SerializeUtility.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace
{
    // The alpha of 0.25 is a marker: if a colour key's alpha leaked into the gradient, it would
    // show up as about 64 where the tests expect the alpha keys' value.
    GradientColorKey ColorKey(float r, float g, float b, float time)
    {
        return GradientColorKey{ ColorRGBAf(r, g, b, 0.25f), time };
    }

    void ExpectColor(const ColorRGBA32& c, int r, int g, int b, int a, const char* what)
    {
        EXPECT_EQ(c.r, r) << what;
        EXPECT_EQ(c.g, g) << what;
        EXPECT_EQ(c.b, b) << what;
        EXPECT_EQ(c.a, a) << what;
    }
}

TEST(Gradient, DefaultIsWhiteAndOpaque)
{
    Gradient g;
    EXPECT_EQ(g.GetNumColorKeys(), 2);
    EXPECT_EQ(g.GetNumAlphaKeys(), 2);
    EXPECT_EQ(g.GetColorTime(1), 65535);
    EXPECT_EQ(g.GetAlphaTime(1), 65535);
    EXPECT_EQ(g.GetKey(2), ColorRGBA32(0, 0, 0, 0));
    for (float t : { -1.0f, 0.0f, 0.3f, 1.0f, 2.0f })
        ExpectColor(g.Evaluate(t), 255, 255, 255, 255, "default");
}

TEST(Gradient, FloatConversions)
{
    // Both conversions clamp to 0..1, scale and round to nearest: 0.5 * 255 = 127.5 gives 128, and
    // 0.5 * 65535 = 32767.5 gives 32768. NaN has to land on 0, since it fails ordinary range
    // comparisons.
    const struct
    {
        float v;
        int channel;
        int time;
    } kCases[] = {
        { -0.5f, 0, 0 }, { 0.0f, 0, 0 }, { 0.5f, 128, 32768 }, { 1.0f / 255.0f, 1, 257 }, { 1.0f, 255, 65535 },
        { 7.0f, 255, 65535 }, { std::numeric_limits<float>::quiet_NaN(), 0, 0 },
    };
    for (const auto& c : kCases)
    {
        EXPECT_EQ(Gradient::FloatToChannel(c.v), c.channel) << c.v;
        EXPECT_EQ(Gradient::FloatToTime(c.v), c.time) << c.v;
    }
}

TEST(Gradient, EvaluatesAtAndBetweenKeys)
{
    Gradient g;
    const GradientColorKey colors[] = { ColorKey(0, 0, 0, 0.0f), ColorKey(1, 0.5f, 0, 0.5f), ColorKey(0, 1, 1, 1.0f) };
    const GradientAlphaKey alphas[] = { { 1.0f, 0.25f }, { 0.0f, 0.75f } };
    g.SetKeys(colors, 3, alphas, 2);

    ExpectColor(g.Evaluate(0.0f), 0, 0, 0, 255, "first key");
    // The alpha keys sit at 0.25 and 0.75, so alpha is halfway here: 255 + floor(-255 * 128 / 256)
    // = 255 - 128 = 127.
    ExpectColor(g.Evaluate(0.5f), 255, 128, 0, 127, "middle key");
    ExpectColor(g.Evaluate(1.0f), 0, 255, 255, 0, "last key");
    // Outside the alpha keys' range the nearest alpha key holds.
    EXPECT_EQ(g.Evaluate(0.1f).a, 255);
    EXPECT_EQ(g.Evaluate(0.9f).a, 0);
    // Between keys: w = 128 of 256, channel = c0 + floor((c1 - c0) * w / 256).
    ExpectColor(g.Evaluate(0.25f), 127, 64, 0, 255, "quarter");
    // w = 127 here; the falling red channel uses floor (255 - 127), not truncation toward zero (255 - 126).
    ExpectColor(g.Evaluate(0.75f), 128, 191, 126, 0, "three quarters");
    // Times outside 0..1 evaluate as at 0 or 1.
    EXPECT_EQ(g.Evaluate(-3.0f), g.Evaluate(0.0f));
    EXPECT_EQ(g.Evaluate(3.0f), g.Evaluate(1.0f));
}

TEST(Gradient, KeysAreSortedStablyAndLimitedToEight)
{
    Gradient g;
    const GradientColorKey unordered[] = {
        ColorKey(1, 0, 0, 0.9f), ColorKey(0, 1, 0, 0.1f), ColorKey(0, 0, 1, 0.5f), ColorKey(0.2f, 0.2f, 0.2f, 0.1f),
    };
    // Only colours are set, so the default two opaque alpha keys stay in slots 0 and 1 while slots
    // 2 and 3 keep alpha 0.
    g.SetColorKeys(unordered, 4);
    ASSERT_EQ(g.GetNumColorKeys(), 4);
    // The two keys at time 0.1 tie at 6554; green 255 before 51 shows that they keep their input
    // order.
    const int kTimes[] = { 6554, 6554, 32768, 58982 };
    const int kGreen[] = { 255, 51, 0, 0 };
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ(g.GetColorTime(i), kTimes[i]) << i;
        EXPECT_EQ(g.GetKey(i).g, kGreen[i]) << i;
        // Alpha bytes do not move with the colours.
        EXPECT_EQ(g.GetKey(i).a, i < 2 ? 255 : 0) << i;
    }

    // Times fall as the position rises, so cutting to eight before sorting drops times 0.2 and
    // 0.1. Sorting first would instead keep 0.1 to 0.8, and the first and last times checked below
    // would differ.
    std::vector<GradientColorKey> ten;
    for (int i = 0; i < 10; ++i)
        ten.push_back(ColorKey(i / 10.0f, 0, 0, 1.0f - i / 10.0f));
    g.SetColorKeys(ten.data(), 10);
    ASSERT_EQ(g.GetNumColorKeys(), 8);
    // The first eight by position, then sorted: the key of time 0.3 (position 7) comes first.
    EXPECT_EQ(g.GetColorTime(0), Gradient::FloatToTime(0.3f));
    EXPECT_EQ(g.GetKey(0).r, Gradient::FloatToChannel(0.7f));
    EXPECT_EQ(g.GetColorTime(7), 65535);

    const GradientAlphaKey alphas[] = { { 0.0f, 1.0f }, { 1.0f, 0.0f }, { 0.5f, 0.5f } };
    g.SetAlphaKeys(alphas, 3);
    EXPECT_EQ(g.GetKey(0).a, 255);
    EXPECT_EQ(g.GetKey(1).a, 128);
    EXPECT_EQ(g.GetKey(2).a, 0);
    EXPECT_EQ(g.GetKey(0).r, Gradient::FloatToChannel(0.7f));
}

TEST(Gradient, FewerThanTwoKeys)
{
    Gradient g;
    // A single key is spread over the whole range: its own time 0.3 is dropped and its colour is
    // placed at both 0 and 65535.
    const GradientColorKey one[] = { ColorKey(0.2f, 0.4f, 0.6f, 0.3f) };
    g.SetColorKeys(one, 1);
    EXPECT_EQ(g.GetNumColorKeys(), 2);
    EXPECT_EQ(g.GetColorTime(0), 0);
    EXPECT_EQ(g.GetColorTime(1), 65535);
    for (float t : { 0.0f, 0.5f, 1.0f })
        ExpectColor(g.Evaluate(t), 51, 102, 153, 255, "single colour key");

    // Zero alpha keys keep keys[0]'s alpha and copy it to key 1.
    const GradientAlphaKey half[] = { { 0.5f, 0.0f }, { 0.5f, 1.0f } };
    // Moves the alpha of slot 0 away from the default 255, so that the value kept by the next call
    // is recognisable.
    g.SetAlphaKeys(half, 2);
    g.SetAlphaKeys(nullptr, 0);
    EXPECT_EQ(g.GetNumAlphaKeys(), 2);
    EXPECT_EQ(g.GetKey(0).a, 128);
    EXPECT_EQ(g.GetKey(1).a, 128);
    EXPECT_EQ(g.Evaluate(0.7f).a, 128);
}

TEST(Gradient, ToOptimized)
{
    Gradient g;
    OptimizedGradient o;
    g.ToOptimized(o);
    ASSERT_EQ(o.count, 2);
    EXPECT_EQ(o.times[0], 0u);
    EXPECT_EQ(o.times[1], 65535u);
    EXPECT_EQ(o.colors[0], ColorRGBA32(255, 255, 255, 255));
    EXPECT_EQ(o.colors[1], ColorRGBA32(255, 255, 255, 255));
    EXPECT_EQ(o.reciprocals[1], 257u);

    const GradientColorKey colors[] = { ColorKey(0, 0, 0, 0.0f), ColorKey(1, 1, 1, 0.5f), ColorKey(0, 0, 0, 1.0f) };
    // Colour times 0, 32768, 65535 and alpha times 16384, 32768, 65535 merge into four entries,
    // because equal times share one.
    const GradientAlphaKey alphas[] = { { 1.0f, 0.25f }, { 0.0f, 0.5f }, { 1.0f, 1.0f } };
    g.SetKeys(colors, 3, alphas, 3);
    g.ToOptimized(o);
    const uint32_t kTimes[] = { 0, 16384, 32768, 65535 };
    ASSERT_EQ(o.count, 4);
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ(o.times[i], kTimes[i]) << i;
        EXPECT_EQ(o.colors[i], g.Evaluate(kTimes[i] / 65535.0f)) << i;
        if (i > 0)
        {
            // Fixed-point reciprocal of the gap to the previous key, so entry 0 has none to check.
            // A gap of 16384 gives 1024 + 1 = 1025.
            EXPECT_EQ(o.reciprocals[i], 16777216u / (kTimes[i] - kTimes[i - 1]) + 1u) << i;
        }
    }
}

TEST(Gradient, KeysOutOfOrderFromAFileBlendOnlyBetweenTheirColours)
{
    // Every key's channels sum to 255, and a blend with a weight in 0..1 that rounds down can't
    // exceed that sum. A larger sum means the weight left its range.
    const GradientColorKey colors[3] = { ColorKey(1, 0, 0, 0.0f), ColorKey(0, 1, 0, 0.5f), ColorKey(0, 0, 1, 1.0f) };
    const GradientAlphaKey alphas[2] = { { 1.0f, 0.0f }, { 0.0f, 1.0f } };
    Gradient written;
    written.SetKeys(colors, 3, alphas, 2);
    dynamic_array<uint8_t> bytes;
    ASSERT_TRUE(WriteDataToBuffer(written, bytes));
    // Eight keys of four bytes, then eight colour times and eight alpha times of two bytes each.
    ASSERT_GE(bytes.size(), 66u);
    const uint16_t colorTimes[3] = { 60000, 0, 1 };
    const uint16_t alphaTimes[2] = { 50000, 10 };
    std::memcpy(bytes.data() + 32, colorTimes, sizeof(colorTimes));
    std::memcpy(bytes.data() + 48, alphaTimes, sizeof(alphaTimes));
    Gradient read;
    ASSERT_TRUE(ReadDataFromBuffer(read, bytes));
    for (float t : { 0.0f, 0.001f, 0.2f, 0.5f, 0.7f, 0.95f, 1.0f })
    {
        const ColorRGBA32 c = read.Evaluate(t);
        // Each channel lies between the keys' own values.
        EXPECT_LE(int(c.r) + int(c.g) + int(c.b), 255) << t;
    }
}
