// The modules that shape a particle's look and spin from its age or its speed: colour and size scale
// the renderer's copies, rotation adds to the rotational speed in every step, and the texture sheet
// places each particle on its tiles.

#include <algorithm>
#include <cmath>

#include "Runtime/ParticleSystem/CurveIntegrals.h"
#include "Runtime/ParticleSystem/ParticleBuffer.h"
#include "Runtime/ParticleSystem/ParticleSystemModules.h"

namespace
{
    // Each property adds its own offset to the particle's seed, so that one seed yields separate
    // random values for colour, size, rotation, frame and row. Nothing has to be stored for them,
    // but changing an offset changes that property for existing seeds.
    const uint32_t kColorRandomOffset = 0x591BC05Cu;
    const uint32_t kColorBySpeedRandomOffset = 0x40EB95E4u;
    const uint32_t kSizeRandomOffset = 0x8D2C8431u;
    const uint32_t kSizeBySpeedRandomOffset = 0xF3857F6Fu;
    const uint32_t kRotationRandomOffset = 0x6AED452Eu;
    const uint32_t kRotationBySpeedRandomOffset = 0xDEC4AEA1u;
    const uint32_t kFrameRandomOffset = 0x13740583u;
    const uint32_t kRowRandomOffset = 0xAF502044u;

    // The top 8 of the 23 random bits of the first output.
    uint32_t RandomByte(uint32_t seed)
    {
        // A fresh generator for each call gives the same seed the same byte in every frame, so a
        // particle's colour choice does not flicker.
        ParticleRandom random;
        random.Seed(seed);
        return (random.Draw() >> 15) & 0xFFu;
    }

    // A gradient baked into its merged key table, evaluated in integer steps; modes 1 and 3 use it.
    class BakedGradient
    {
    public:
        explicit BakedGradient(const Gradient& gradient) { gradient.ToOptimized(m_Table); }

        ColorRGBA32 Evaluate(float t) const
        {
            const OptimizedGradient& g = m_Table;
            // A single key makes no segment to blend over, so the result is white.
            if (g.count < 2)
                return ColorRGBA32(255, 255, 255, 255);
            // NaN counts as 0.
            const float clamped = t > 0.0f ? std::min(t, 1.0f) : 0.0f;
            // Key times are integers on a scale of 0 to 65535, where t = 0.5 becomes 32768.
            // Holding u between the first and last key gives the end colours outside them and
            // keeps the unsigned subtraction below from wrapping.
            const uint32_t u = std::clamp(uint32_t(clamped * 65535.0f + 0.5f), g.times[0], g.times[g.count - 1]);
            int k = 1;
            // Stops at the first key at or after u, or at the last one, so that k - 1 and k
            // enclose u.
            while (k < g.count - 1 && g.times[k] < u)
                ++k;
            // The blend weight in 256ths. From 200 to 100 with w = 128 a channel gets 200 - 50 =
            // 150; from 10 to 9 the step of -0.5 is floored to -1, giving 9.
            const int w = int(((u - g.times[k - 1]) * g.reciprocals[k]) >> 16);
            const ColorRGBA32& a = g.colors[k - 1];
            const ColorRGBA32& b = g.colors[k];
            // Arithmetic shifts: the floor of a negative step.
            auto channel = [w](uint8_t from, uint8_t to) { return uint8_t(int(from) + ((int(to) - int(from)) * w >> 8)); };
            return ColorRGBA32(channel(a.r, b.r), channel(a.g, b.g), channel(a.b, b.b), channel(a.a, b.a));
        }

    private:
        OptimizedGradient m_Table;
    };

    // The gradient's colour for one particle: the baked tables in the gradient modes (made once per
    // call), the gradient's own evaluation otherwise.
    class GradientSampler
    {
    public:
        // Bakes both gradients whatever the mode, so build one sampler per call and not one per
        // particle. It keeps a reference to the gradient, which has to outlive it.
        explicit GradientSampler(const MinMaxGradient& gradient)
            : m_Gradient(gradient), m_Max(gradient.maxGradient), m_Min(gradient.minGradient)
        {
        }

        ColorRGBA32 Evaluate(float t, uint32_t r8) const
        {
            switch (m_Gradient.minMaxState)
            {
            case kMMGGradient:
                return m_Max.Evaluate(t);
            case kMMGRandomBetweenTwoGradients:
                return LerpColorByte(m_Min.Evaluate(t), m_Max.Evaluate(t), r8);
            default:
                return m_Gradient.Evaluate(t, r8);
            }
        }

    private:
        const MinMaxGradient& m_Gradient;
        BakedGradient m_Max;
        BakedGradient m_Min;
    };

    // (c * (g + 1)) >> 8 per channel: 255 keeps a channel, 0 clears it.
    ColorRGBA32 MultiplyColor(const ColorRGBA32& c, const ColorRGBA32& g)
    {
        // Adding 1 lets the shift stand in for a division by 255: 200 by 127 gives 200 * 128 / 256
        // = 100.
        auto channel = [](uint8_t a, uint8_t b) { return uint8_t((uint32_t(a) * (uint32_t(b) + 1u)) >> 8); };
        return ColorRGBA32(channel(c.r, g.r), channel(c.g, g.g), channel(c.b, g.b), channel(c.a, g.a));
    }

    // Stays non-negative for negative input, as -0.25 gives 0.75. Whole numbers give 0.
    float Fraction(float x) { return x - std::floor(x); }
}

float GetSpeedFraction(const ParticleBuffer& buffer, size_t i, const Vector2f& range)
{
    // Maps the range linearly to 0 to 1: for a range of 2 to 6, k = 0.25 and o = -0.5, so a speed
    // of 5 gives 0.75. The speed includes the animated velocity, so the result depends on which
    // modules have already written to it.
    const float k = 1.0f / (range.y - range.x);
    const float o = -range.x * k;
    const float s = Magnitude(buffer.velocity[i] + buffer.animatedVelocity[i]) * k + o;
    // NaN (an empty range) counts as 0.
    return s > 0.0f ? std::min(s, 1.0f) : 0.0f;
}

// Multiplies into colors, which must hold the base colours on entry. Colour over age and colour by
// speed therefore stack, and a second pass over the same copy would tint it twice.
void ColorModule::UpdateNonIncremental(const ParticleBuffer& buffer, ColorRGBA32* colors, size_t from, size_t to) const
{
    const GradientSampler sampler(gradient);
    for (size_t i = from; i < to; ++i)
    {
        const ColorRGBA32 g = sampler.Evaluate(buffer.GetNormalizedAge(i), RandomByte(buffer.randomSeed[i] + kColorRandomOffset));
        colors[i] = MultiplyColor(colors[i], g);
    }
}

void ColorBySpeedModule::UpdateNonIncremental(const ParticleBuffer& buffer, ColorRGBA32* colors, size_t from,
    size_t to) const
{
    const GradientSampler sampler(gradient);
    for (size_t i = from; i < to; ++i)
    {
        const ColorRGBA32 g = sampler.Evaluate(GetSpeedFraction(buffer, i, range),
            RandomByte(buffer.randomSeed[i] + kColorBySpeedRandomOffset));
        colors[i] = MultiplyColor(colors[i], g);
    }
}

void SizeModule::UpdateNonIncremental(const ParticleBuffer& buffer, float* sizes, size_t from, size_t to) const
{
    for (size_t i = from; i < to; ++i)
    {
        const float value = curve.Evaluate(buffer.GetNormalizedAge(i), Random01(buffer.randomSeed[i] + kSizeRandomOffset));
        // Scales the caller's copy, so buffer.size keeps the start size. A negative curve value
        // shrinks the particle to 0 and does not mirror it.
        sizes[i] *= std::max(value, 0.0f);
    }
}

void SizeBySpeedModule::UpdateNonIncremental(const ParticleBuffer& buffer, float* sizes, size_t from, size_t to) const
{
    for (size_t i = from; i < to; ++i)
    {
        const float value =
            curve.Evaluate(GetSpeedFraction(buffer, i, range), Random01(buffer.randomSeed[i] + kSizeBySpeedRandomOffset));
        sizes[i] *= std::max(value, 0.0f);
    }
}

// Adds to a speed that InitialModule::Update has zeroed earlier in the step, which lets this
// module and rotation by speed sum up.
void RotationModule::Update(const ParticleUpdateContext& context) const
{
    ParticleBuffer& buffer = context.buffer;
    if (!buffer.usesRotationalSpeed)
        return;
    for (size_t i = context.from; i < context.to; ++i)
        buffer.rotationalSpeed[i] += curve.Evaluate(buffer.GetNormalizedAge(i), Random01(buffer.randomSeed[i] + kRotationRandomOffset));
}

// The closed form of Update: it adds the whole turn since birth to the rotation, so the buffer
// must hold the start rotation on entry and a second call would count the turn twice.
void RotationModule::UpdateProcedural(const ParticleSystemRuntimeState&, ParticleBuffer& buffer) const
{
    const CurveIntegrals integrals(curve, curve.isOptimized != 0);
    for (size_t i = 0; i < buffer.GetParticleCount(); ++i)
    {
        // The same offset as in Update, so a particle gets the same blend between the curves on
        // either path.
        const float r = Random01(buffer.randomSeed[i] + kRotationRandomOffset);
        // The integral runs over normalised age, and the lifetime turns it into seconds: a
        // constant 90 per second at half of a 4 second life gives 90 * 0.5 * 4 = 180.
        buffer.rotation[i] += buffer.startLifetime[i] * integrals.First(buffer.GetNormalizedAge(i), r);
    }
}

void RotationBySpeedModule::Update(const ParticleUpdateContext& context) const
{
    ParticleBuffer& buffer = context.buffer;
    if (!buffer.usesRotationalSpeed)
        return;
    for (size_t i = context.from; i < context.to; ++i)
    {
        buffer.rotationalSpeed[i] +=
            curve.Evaluate(GetSpeedFraction(buffer, i, range), Random01(buffer.randomSeed[i] + kRotationBySpeedRandomOffset));
    }
}

void UVModule::UpdateNonIncremental(const ParticleBuffer& buffer, float* frames, size_t from, size_t to) const
{
    if (animationType == 0)
    {
        for (size_t i = from; i < to; ++i)
        {
            const float r = Random01(buffer.randomSeed[i] + kFrameRandomOffset);
            // The position in the whole sheet as a fraction. Two cycles at a curve value of 0.75
            // give 1.5, which wraps to 0.5; a product of exactly 1 wraps to the first frame.
            frames[i] = Fraction(cycles * frameOverTime.Evaluate(buffer.GetNormalizedAge(i), r));
        }
        return;
    }
    // With any other type the frames stay as the caller set them.
    if (animationType != 1)
        return;
    // One row's share of the sheet.
    const float h = float(tilesX) * (1.0f / (float(tilesX) * float(tilesY)));
    // The start of the chosen row as a share of the sheet: h is 1 / tilesY, so row 2 of 4 starts
    // at 0.25 * 2 = 0.5.
    const float fixedRow = h * std::floor(float(tilesY) * (h * float(rowIndex)));
    for (size_t i = from; i < to; ++i)
    {
        // The seed fixes r, and below it the random row, so a particle stays in one row for its
        // whole life.
        const float r = Random01(buffer.randomSeed[i] + kFrameRandomOffset);
        const float f = Fraction(cycles * frameOverTime.Evaluate(buffer.GetNormalizedAge(i), r));
        if (randomRow)
        {
            // A random value of exactly 1 would pick the row below the sheet.
            const float row = std::min(std::floor(float(tilesY) * Random01(buffer.randomSeed[i] + kRowRandomOffset)),
                float(tilesY - 1));
            const float m = h * row;
            // Moves from the row's start to its end as f grows: row 3 of 4 has m = 0.75, and f =
            // 0.5 gives 0.875. The cycles repeat within the row and do not run on into the next.
            frames[i] = m * (1.0f - f) + (m + h) * f;
        }
        else
        {
            frames[i] = (fixedRow + h) * f + fixedRow * (1.0f - f);
        }
    }
}
