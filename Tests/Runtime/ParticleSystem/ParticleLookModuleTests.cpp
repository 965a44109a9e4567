// The look modules on the renderer's copies (colour, size, texture-sheet frame), the rotation modules in
// the step and in closed form, and the clamps of their stored values.
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/ParticleSystem/ParticleBuffer.h"
#include "Runtime/ParticleSystem/ParticleSystem.h"
#include "Runtime/ParticleSystem/ParticleSystemModules.h"
#include "Runtime/ParticleSystem/ParticleSystemParticle.h"
#include "Tests/Common/GameObjectTestSupport.h"
#include "Tests/Common/TestSupport.h"
#include "Tests/Runtime/ParticleSystem/ParticleSystemTestSupport.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace
{
    // Makes the curve a constant. The polynomials are rebuilt after the fields are written, so
    // that nothing derived from the former curve stays in use.
    void SetScalar(MinMaxCurve& curve, float value)
    {
        curve.minMaxState = kMMCScalar;
        curve.scalar = value;
        curve.BuildPolynomials();
    }

    // The scalar multiplies the keyed curve: a key of 0.5 with scalar 3 reads 1.5. Only the
    // maximum curve is set, which is enough for the single-curve state used here.
    void SetCurve(MinMaxCurve& curve, float scalar, std::initializer_list<Keyframe> keys)
    {
        AnimationCurve keyed;
        for (const Keyframe& key : keys)
            keyed.AddKey(key);
        curve.minMaxState = kMMCCurve;
        curve.scalar = scalar;
        curve.maxCurve = keyed;
        curve.BuildPolynomials();
    }

    // Uses one slope for both sides of the key. Slope 1 on keys (0, 0) and (1, 1) gives a straight
    // line, so the value equals the time. The default slope of 0 eases in and out instead.
    Keyframe Key(float time, float value, float slope = 0.0f)
    {
        Keyframe key(time, value);
        key.inSlope = slope;
        key.outSlope = slope;
        return key;
    }

    // Particles of life 1 at the given ages, white, at rest unless a speed is given (along x).
    void Fill(ParticleBuffer& buffer, const std::vector<float>& ages, const std::vector<float>& speeds = {})
    {
        // Can be called again on the same buffer to start a new part of a test: the fields listed
        // here are rewritten for each particle.
        buffer.Resize(ages.size());
        for (size_t i = 0; i < ages.size(); ++i)
        {
            buffer.position[i] = Vector3f(0, 0, 0);
            // Missing speeds count as 0, so callers that only care about age leave the second list
            // out.
            buffer.velocity[i] = Vector3f(i < speeds.size() ? speeds[i] : 0.0f, 0, 0);
            buffer.animatedVelocity[i] = Vector3f(0, 0, 0);
            buffer.rotation[i] = 0.0f;
            buffer.size[i] = 2.0f;
            buffer.color[i] = ColorRGBA32(255, 255, 255, 255);
            // Fixed seeds that differ by particle, so random choices are the same in each run but
            // not the same for each particle.
            buffer.randomSeed[i] = 77u + 31u * uint32_t(i);
            buffer.startLifetime[i] = 1.0f;
            // The lifetime field is what remains, not what has passed: age 0.3 is stored as 0.7.
            buffer.lifetime[i] = 1.0f - ages[i];
        }
    }

    // Colour keys red at 0, green at 0.5, blue at 1; alpha 255 at 0 and 0 from 0.5 on. Baked: times 0,
    // 32768, 65535, both step factors 2^24 / 32768 (or 32767) + 1 = 513.
    Gradient ThreeKeys()
    {
        const GradientColorKey colors[3] = { { ColorRGBAf(1, 0, 0, 1), 0.0f }, { ColorRGBAf(0, 1, 0, 1), 0.5f },
            { ColorRGBAf(0, 0, 1, 1), 1.0f } };
        const GradientAlphaKey alphas[2] = { { 1.0f, 0.0f }, { 0.0f, 0.5f } };
        Gradient gradient;
        gradient.SetKeys(colors, 3, alphas, 2);
        return gradient;
    }

    // Works out the blend byte apart from the module: bits 15 to 22 of the first draw after
    // seeding. A draw of 0x18000, for example, gives 3.
    uint32_t RandomByte(uint32_t seed)
    {
        ParticleRandom random;
        random.Seed(seed);
        return (random.Draw() >> 15) & 0xFFu;
    }

    bool Same(const ColorRGBA32& a, const ColorRGBA32& b)
    {
        return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
    }

    std::string Text(const ColorRGBA32& c)
    {
        return std::to_string(c.r) + " " + std::to_string(c.g) + " " + std::to_string(c.b) + " " + std::to_string(c.a);
    }
}

TEST(ParticleLookModules, ColourMultipliesEveryChannelInBytes)
{
    ParticleBuffer buffer;
    Fill(buffer, { 0.5f, 0.5f });
    buffer.color[0] = ColorRGBA32(10, 128, 200, 77);
    buffer.color[1] = ColorRGBA32(128, 128, 128, 128);
    struct Case
    {
        ColorRGBA32 constant;
        ColorRGBA32 first;
        ColorRGBA32 second;
    };
    // The factor g is raised by one so that 255 changes nothing: c * 256 >> 8 = c. At 0 the
    // product c * 1 >> 8 is 0 for each byte.
    const Case cases[] = {
        { ColorRGBA32(255, 255, 255, 255), ColorRGBA32(10, 128, 200, 77), ColorRGBA32(128, 128, 128, 128) },
        { ColorRGBA32(0, 0, 0, 255), ColorRGBA32(0, 0, 0, 77), ColorRGBA32(0, 0, 0, 128) },
        { ColorRGBA32(255, 0, 255, 0), ColorRGBA32(10, 0, 200, 0), ColorRGBA32(128, 0, 128, 0) },
        // (c * (g + 1)) >> 8: 128 * 129 >> 8 = 64, 77 * 101 >> 8 = 30.
        { ColorRGBA32(128, 128, 128, 100), ColorRGBA32(5, 64, 100, 30), ColorRGBA32(64, 64, 64, 50) },
    };
    ColorModule module;
    for (const Case& c : cases)
    {
        module.gradient.minMaxState = kMMGColor;
        module.gradient.maxColor = c.constant;
        // The module multiplies in place, so each case starts from a fresh copy of the buffer's
        // colours.
        ColorRGBA32 colors[2] = { buffer.color[0], buffer.color[1] };
        module.UpdateNonIncremental(buffer, colors, 0, 2);
        EXPECT_TRUE(Same(colors[0], c.first)) << Text(colors[0]);
        EXPECT_TRUE(Same(colors[1], c.second)) << Text(colors[1]);
    }
}

TEST(ParticleLookModules, BakedGradientsGiveTheirStepwiseBytes)
{
    // At 0.3: u = 19661, w = 19661 * 513 >> 16 = 153, red 255 - 153, green 152 (floor(255 * 153 / 256)),
    // alpha as red. At 0.5: w = 256, green alone; at 1 blue.
    ParticleBuffer buffer;
    Fill(buffer, { 0.0f, 0.3f, 0.5f, 1.0f });
    ColorModule module;
    module.gradient.minMaxState = kMMGGradient;
    module.gradient.maxGradient = ThreeKeys();
    ColorRGBA32 colors[4];
    // White lets the gradient's bytes through unchanged, since 255 * (g + 1) >> 8 = g: for 102 it
    // is 26265 >> 8 = 102. The expected values can therefore be read as the gradient itself.
    std::copy(buffer.color.begin(), buffer.color.end(), colors);
    module.UpdateNonIncremental(buffer, colors, 0, 4);
    const ColorRGBA32 expected[4] = { ColorRGBA32(255, 0, 0, 255), ColorRGBA32(102, 152, 0, 102),
        ColorRGBA32(0, 255, 0, 0), ColorRGBA32(0, 0, 255, 0) };
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(Same(colors[i], expected[i])) << i << ": " << Text(colors[i]);

    // Two gradients: black to the three keys by the particle's random byte.
    module.gradient.minMaxState = kMMGRandomBetweenTwoGradients;
    const GradientColorKey black[2] = { { ColorRGBAf(0, 0, 0, 1), 0.0f }, { ColorRGBAf(0, 0, 0, 1), 1.0f } };
    const GradientAlphaKey opaque[2] = { { 1.0f, 0.0f }, { 1.0f, 1.0f } };
    module.gradient.minGradient.SetKeys(black, 2, opaque, 2);
    std::copy(buffer.color.begin(), buffer.color.end(), colors);
    // The range is a begin and an end, so only particle 1 is coloured. Particle 0 has to stay
    // white, which is checked last.
    module.UpdateNonIncremental(buffer, colors, 1, 2);
    // The constant added to the seed has to be the one the module adds. With any other, both sides
    // would draw different bytes from the same particle.
    const int b = int(RandomByte(buffer.randomSeed[1] + 0x591BC05Cu));
    // The shift rounds down, also for a falling channel: from 255 to 102 with byte 128, -153 * 128
    // >> 8 is -77, which gives 178 and not 179.
    auto blend = [b](int from, int to) { return uint8_t(from + ((to - from) * b >> 8)); };
    const ColorRGBA32 mixed(blend(0, 102), blend(0, 152), blend(0, 0), blend(255, 102));
    EXPECT_TRUE(Same(colors[1], mixed)) << Text(colors[1]) << " byte " << b;
    EXPECT_TRUE(Same(colors[0], ColorRGBA32(255, 255, 255, 255)));

    // By speed over (2, 4): slower than 2 reads 0, faster than 4 reads 1, 3 the middle.
    ColorBySpeedModule bySpeed;
    bySpeed.gradient.minMaxState = kMMGGradient;
    bySpeed.gradient.maxGradient = ThreeKeys();
    bySpeed.range = Vector2f(2, 4);
    // All ages are the same, so any difference between the colours has to come from the speeds.
    Fill(buffer, { 0.2f, 0.2f, 0.2f, 0.2f }, { 1.0f, 5.0f, 3.0f, 0.0f });
    std::copy(buffer.color.begin(), buffer.color.end(), colors);
    bySpeed.UpdateNonIncremental(buffer, colors, 0, 4);
    const ColorRGBA32 bySpeedExpected[4] = { ColorRGBA32(255, 0, 0, 255), ColorRGBA32(0, 0, 255, 0),
        ColorRGBA32(0, 255, 0, 0), ColorRGBA32(255, 0, 0, 255) };
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(Same(colors[i], bySpeedExpected[i])) << i << ": " << Text(colors[i]);
}

TEST(ParticleLookModules, SizesScaleByTheCurveNeverBelowZero)
{
    ParticleBuffer buffer;
    Fill(buffer, { 0.25f, 0.75f }, { 3.0f, 10.0f });
    SizeModule size;
    // A factor of -1 would turn 2 into -2. The result is held at 0, so no negative size reaches
    // the renderer.
    SetScalar(size.curve, -1.0f);
    float sizes[2] = { 2.0f, 2.0f };
    size.UpdateNonIncremental(buffer, sizes, 0, 2);
    EXPECT_EQ(sizes[0], 0.0f);
    EXPECT_EQ(sizes[1], 0.0f);

    // 0.2 at 0, 0.8 at 1, flat at both ends: 0.5 half way.
    SizeBySpeedModule bySpeed;
    SetCurve(bySpeed.curve, 1.0f, { Key(0.0f, 0.2f), Key(1.0f, 0.8f) });
    bySpeed.range = Vector2f(2, 4);
    // Speed 3 is the middle of the range, 2 * 0.5 = 1. Speed 10 is held at the end, 2 * 0.8 = 1.6,
    // and speed 0 at the start, 2 * 0.2 = 0.4.
    Fill(buffer, { 0.5f, 0.5f, 0.5f }, { 3.0f, 10.0f, 0.0f });
    float bySpeedSizes[3] = { 2.0f, 2.0f, 2.0f };
    bySpeed.UpdateNonIncremental(buffer, bySpeedSizes, 0, 3);
    EXPECT_NEAR(bySpeedSizes[0], 1.0f, 1e-5f);
    EXPECT_NEAR(bySpeedSizes[1], 1.6f, 1e-5f);
    EXPECT_NEAR(bySpeedSizes[2], 0.4f, 1e-5f);
}

TEST(ParticleLookModules, RotationAddsToTheRotationalSpeedAndItsClosedFormEqualsSteps)
{
    ParticleSystemMainSettings settings;
    ParticleSystemRuntimeState state;
    ParticleBuffer buffer;
    Fill(buffer, { 0.25f, 0.5f }, { 2.0f, 0.0f });
    RotationModule rotation;
    // A constant of 2, so the age of the particles plays no part in the first half of this test.
    SetScalar(rotation.curve, 2.0f);
    // Without the array nothing changes.
    rotation.Update({ settings, state, buffer, 0, 2, 0.5f });
    EXPECT_EQ(buffer.usesRotationalSpeed, 0);
    EXPECT_EQ(buffer.rotation[0], 0.0f);
    // The module adds only to an array that exists, so this has to happen before the next Update.
    buffer.SetUsesRotationalSpeed();
    rotation.Update({ settings, state, buffer, 0, 2, 0.5f });
    EXPECT_EQ(buffer.rotationalSpeed[0], 2.0f);
    RotationBySpeedModule bySpeed;
    // A straight line from 0 to 1, scaled by 3. The result is added to the 2 already there, not
    // put in its place: 2 + 3 * 0.5 = 3.5.
    SetCurve(bySpeed.curve, 3.0f, { Key(0.0f, 0.0f, 1.0f), Key(1.0f, 1.0f, 1.0f) });
    bySpeed.range = Vector2f(0, 4);
    bySpeed.Update({ settings, state, buffer, 0, 2, 0.5f });
    // Speed 2 of 4: half of 3 more; at rest nothing more.
    EXPECT_NEAR(buffer.rotationalSpeed[0], 3.5f, 1e-5f);
    EXPECT_NEAR(buffer.rotationalSpeed[1], 2.0f, 1e-6f);

    struct Case
    {
        const char* name;
        void (*set)(MinMaxCurve&);
    };
    // A constant, then three keys, then five. The keyed curves change sign, so their integral has
    // to subtract as well as add, and age 0.5 falls between two keys, so the last piece is only
    // partly covered.
    const Case cases[] = {
        { "constant", [](MinMaxCurve& c) { SetScalar(c, 2.0f); } },
        { "fitted", [](MinMaxCurve& c) { SetCurve(c, 2.0f, { Key(0.0f, 1.0f), Key(0.4f, -1.0f), Key(1.0f, 2.0f) }); } },
        { "segmented", [](MinMaxCurve& c) {
             SetCurve(c, 1.5f, { Key(0.0f, 0.0f), Key(0.2f, 1.0f), Key(0.4f, 0.0f), Key(0.6f, -1.0f), Key(1.0f, 1.0f) });
         } },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        c.set(rotation.curve);
        // Closed form at age 1 of a life of 2, with or without the array.
        ParticleBuffer closed;
        Fill(closed, { 0.5f });
        // Overrides the life of 1 from Fill. With a life of 2 the integral over the normalized age
        // differs from the one over seconds, so a missing factor of 2 would show.
        closed.startLifetime[0] = 2.0f;
        closed.lifetime[0] = 1.0f;
        // Writes the whole angle since birth in one go. For the constant 2 over 1 second that is
        // 2.
        rotation.UpdateProcedural(state, closed);
        ParticleBuffer stepped;
        Fill(stepped, { 0.0f });
        stepped.startLifetime[0] = 2.0f;
        stepped.lifetime[0] = 2.0f;
        stepped.SetUsesRotationalSpeed();
        // 5000 steps of 0.0002 make up the 1 second that the closed form covers.
        const float step = 0.0002f;
        for (int k = 0; k < 5000; ++k)
        {
            // Update adds to the speed, so without this reset each step would pile onto the one
            // before.
            stepped.rotationalSpeed[0] = 0.0f;
            rotation.Update({ settings, state, stepped, 0, 1, step });
            // The speed is taken at the age where the step begins, so the sum lags a little behind
            // the true integral. The small step keeps this within the tolerance of 1e-3.
            stepped.lifetime[0] -= step;
            stepped.rotation[0] += stepped.rotationalSpeed[0] * step;
        }
        EXPECT_NEAR(closed.rotation[0], stepped.rotation[0], 1e-3f);
        // The closed form has to work without switching on the array that only stepping needs.
        EXPECT_EQ(closed.usesRotationalSpeed, 0);
    }
}

TEST(ParticleLookModules, TheSheetFrameFollowsTheCurveOverItsCycles)
{
    UVModule uv;
    uv.frameOverTime.minMaxState = kMMCCurve;
    // A straight line, so before cycles are applied the frame equals the normalized age.
    SetCurve(uv.frameOverTime, 1.0f, { Key(0.0f, 0.0f, 1.0f), Key(1.0f, 1.0f, 1.0f) });
    ParticleBuffer buffer;
    Fill(buffer, { 0.5f, 1.0f, 0.25f });
    struct Case
    {
        int type;
        float cycles;
        bool constant;
        float expected[3];
    };
    // The age is multiplied by the cycles and only the fraction is kept: 0.5 * 3 = 1.5 reads 0.5,
    // and a full cycle, as at age 1, is back at 0.
    const Case cases[] = {
        { 0, 1.0f, false, { 0.5f, 0.0f, 0.25f } },
        { 0, 3.0f, false, { 0.5f, 0.0f, 0.75f } },
        // Four by two, row 1, a quarter of the row: 0.5 + 0.25 * 0.5.
        { 1, 1.0f, true, { 0.625f, 0.625f, 0.625f } },
    };
    for (const Case& c : cases)
    {
        uv.animationType = c.type;
        uv.cycles = c.cycles;
        uv.tilesX = 4;
        uv.tilesY = 2;
        uv.rowIndex = 1;
        uv.randomRow = false;
        // The curve stays constant from here on, so this case has to be last in the table. The
        // random rows below also rely on the 0.25.
        if (c.constant)
            SetScalar(uv.frameOverTime, 0.25f);
        // Starts at a value no frame can have, so an entry the module did not write would fail.
        float frames[3] = { -1.0f, -1.0f, -1.0f };
        uv.UpdateNonIncremental(buffer, frames, 0, 3);
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(frames[i], c.expected[i], 1e-5f) << c.type << " " << c.cycles << " " << i;
    }
    // Random rows: each frame within one of the two rows, a quarter along it.
    uv.randomRow = true;
    float frames[3];
    // Two rows start at 0 and 0.5, and a quarter of a row adds 0.125, which leaves 0.125 or 0.625
    // for each particle.
    uv.UpdateNonIncremental(buffer, frames, 0, 3);
    for (float frame : frames)
        EXPECT_TRUE(std::fabs(frame - 0.125f) < 1e-5f || std::fabs(frame - 0.625f) < 1e-5f) << frame;
}

TEST(ParticleLookModules, EdgeValuesKeepAgesAndFramesInsideTheSheet)
{
    // A start lifetime of 0 or below counts as the end of life, not 0 / 0.
    ParticleBuffer buffer;
    Fill(buffer, { 0.0f, 0.0f, 0.0f });
    buffer.startLifetime[0] = 0.0f;
    buffer.lifetime[0] = 0.0f;
    // The plain formula would give 1 - 1 / -2 = 1.5 here, an age past the end of life.
    buffer.startLifetime[1] = -2.0f;
    EXPECT_EQ(buffer.GetNormalizedAge(0), 1.0f);
    EXPECT_EQ(buffer.GetNormalizedAge(1), 1.0f);
    UVModule uv;
    uv.animationType = 0;
    // Ends at 0.5 and not at 1, because a frame of 1 wraps to 0 and could not be told from the
    // start of life.
    SetCurve(uv.frameOverTime, 1.0f, { Key(0.0f, 0.0f, 1.0f), Key(1.0f, 0.5f, 0.5f) });
    float frames[3] = { -1.0f, -1.0f, -1.0f };
    uv.UpdateNonIncremental(buffer, frames, 0, 3);
    EXPECT_NEAR(frames[0], 0.5f, 1e-5f);
    EXPECT_NEAR(frames[1], 0.5f, 1e-5f);
    EXPECT_NEAR(frames[2], 0.0f, 1e-5f);

    // A random row drawn as exactly 1 is the last row, not the one below the sheet.
    const uint32_t topSeed = 148879u;
    // Guards the choice of the seed: if the draw were no longer exactly 1, the check below would
    // pass without reaching the edge.
    ASSERT_EQ(Random01(topSeed + 0xAF502044u), 1.0f);
    // Gives both particles a usable life again after the part above.
    buffer.startLifetime[0] = buffer.startLifetime[1] = 1.0f;
    buffer.randomSeed[0] = topSeed;
    uv.animationType = 1;
    uv.tilesX = 4;
    uv.tilesY = 2;
    uv.randomRow = true;
    SetScalar(uv.frameOverTime, 0.25f);
    // A draw of 1 times 2 rows is 2, but the last row is 1. Held there, the frame is 0.5 + 0.25 *
    // 0.5 = 0.625.
    uv.UpdateNonIncremental(buffer, frames, 0, 1);
    EXPECT_NEAR(frames[0], 0.625f, 1e-5f);

    // Sheets whose tile count passes the integers: one row of 65536 x 65536 is 2^-16 of the sheet.
    uv.tilesX = 65536;
    uv.tilesY = 65536;
    uv.randomRow = false;
    uv.rowIndex = 0;
    uv.UpdateNonIncremental(buffer, frames, 0, 1);
    EXPECT_EQ(frames[0], 0.25f / 65536.0f);
}

TEST(ParticleLookModules, StoredValuesAreClampedOnRead)
{
    ColorBySpeedModule color;
    SizeBySpeedModule size;
    RotationBySpeedModule rotation;
    // A range of no width would mean a division by zero when a speed is mapped onto it.
    color.range = size.range = rotation.range = Vector2f(3, 3);
    color.Validate();
    size.Validate();
    rotation.Validate();
    // Colour and size move the lower end down by 0.001, while rotation moves the upper end up. The
    // expected values are computed in the same way, so they can be compared exactly.
    EXPECT_EQ(color.range, Vector2f(3.0f - 0.001f, 3));
    EXPECT_EQ(size.range, Vector2f(3.0f - 0.001f, 3));
    EXPECT_EQ(rotation.range, Vector2f(3, 3.0f + 0.001f));

    struct Case
    {
        float cycles;
        int tilesX, tilesY, rowIndex;
        float scalar;
        float cyclesRead;
        int tilesXRead, tilesYRead, rowRead;
        float scalarRead;
    };
    // Cycles lose their fraction and are at least 1: 2.7 reads 2, 0.5 reads 1. Tile counts are at
    // least 1. The row is held below the count already corrected: with -4 rows read as 1, only row
    // 0 is left. The frame curve's scalar is kept within 0 to 1.
    const Case cases[] = { { 2.7f, 0, 2, 5, 1.5f, 2.0f, 1, 2, 1, 1.0f }, { 0.5f, 3, -4, -2, -1.0f, 1.0f, 3, 1, 0, 0.0f },
        { -3.0f, 2, 3, 1, 0.5f, 1.0f, 2, 3, 1, 0.5f } };
    for (const Case& c : cases)
    {
        UVModule uv;
        uv.cycles = c.cycles;
        uv.tilesX = c.tilesX;
        uv.tilesY = c.tilesY;
        uv.rowIndex = c.rowIndex;
        // An unknown animation type, which is read as 1 in each case.
        uv.animationType = 7;
        SetScalar(uv.frameOverTime, c.scalar);
        uv.Validate();
        EXPECT_EQ(uv.cycles, c.cyclesRead) << c.cycles;
        EXPECT_EQ(uv.tilesX, c.tilesXRead);
        EXPECT_EQ(uv.tilesY, c.tilesYRead);
        EXPECT_EQ(uv.rowIndex, c.rowRead);
        EXPECT_EQ(uv.frameOverTime.scalar, c.scalarRead);
        EXPECT_EQ(uv.animationType, 1);
    }
}

namespace
{
    class ParticleLookSystemTest : public ParticleTest::SystemTest
    {
    protected:
        // Emits nothing by itself.
        ParticleSystem& NewSystem()
        {
            // Has to name the base, because this function hides the one it calls.
            ParticleSystem& system = SystemTest::NewSystem(5);
            system.GetEmissionModule().SetEnabled(false);
            return system;
        }
    };
}

TEST_F(ParticleLookSystemTest, TheRendererCopiesGetTheLookModulesInOrderAndTheFramesOnFirstUse)
{
    ParticleSystem& system = NewSystem();
    // Six particles with speeds 0 to 5, so each has its own place in the speed range (0, 5).
    std::vector<ParticleSystemParticle> records(6);
    for (size_t i = 0; i < records.size(); ++i)
    {
        records[i] = {};
        records[i].size = 2.0f;
        records[i].color = ColorRGBA32(200, 100, 50, 255);
        records[i].lifetime = 1.0f - 0.1f * float(i);
        records[i].startLifetime = 1.0f;
        records[i].velocity = Vector3f(float(i), 0, 0);
    }
    system.SetParticles(records.data(), records.size());
    // Colour halves the red then the speed's gradient clears the green; size doubles, then by speed
    // over (0, 5) grows with the speed.
    system.GetColorModule().SetEnabled(true);
    // Red becomes 200 * 128 >> 8 = 100, and the factors of 255 leave the other channels as they
    // are.
    system.GetColorModule().gradient.maxColor = ColorRGBA32(127, 255, 255, 255);
    ColorBySpeedModule& colorBySpeed = system.GetColorBySpeedModule();
    colorBySpeed.SetEnabled(true);
    colorBySpeed.gradient.maxColor = ColorRGBA32(255, 0, 255, 255);
    system.GetSizeModule().SetEnabled(true);
    SetScalar(system.GetSizeModule().curve, 2.0f);
    SizeBySpeedModule& sizeBySpeed = system.GetSizeBySpeedModule();
    sizeBySpeed.SetEnabled(true);
    SetCurve(sizeBySpeed.curve, 1.0f, { Key(0.0f, 0.0f, 1.0f), Key(1.0f, 1.0f, 1.0f) });
    sizeBySpeed.range = Vector2f(0, 5);

    // Neither array is filled beforehand: the call copies the buffer's colours and sizes into them
    // and then applies the modules to the copies.
    ColorRGBA32 colors[6];
    float sizes[6];
    ParticleRenderData out;
    // The caller provides colours and sizes but no frames, which stay null until the sheet module
    // first needs them.
    out.colors = colors;
    out.sizes = sizes;
    out.capacity = 6;
    system.UpdateModulesNonIncremental(system.GetParticles(), out, 0, 6);
    EXPECT_EQ(out.frames, nullptr);
    for (int i = 0; i < 6; ++i)
    {
        EXPECT_TRUE(Same(colors[i], ColorRGBA32(100, 0, 50, 255))) << Text(colors[i]);
        // The two size modules multiply: 2 * 2 = 4, times speed / 5. The particle at rest ends at
        // 0 and the fastest at 4.
        EXPECT_NEAR(sizes[i], 4.0f * float(i) / 5.0f, 1e-5f) << i;
    }
    // The sheet module on: frames made for the capacity, aligned, zero below the range.
    UVModule& uv = system.GetUVModule();
    uv.SetEnabled(true);
    SetScalar(uv.frameOverTime, 0.5f);
    // The range is particles 2 and 3, and the array is new, so the entries on both sides of it
    // have to read 0 rather than whatever the memory held.
    system.UpdateModulesNonIncremental(system.GetParticles(), out, 2, 4);
    ASSERT_NE(out.frames, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(out.frames) % 16, 0u);
    const float expected[6] = { 0, 0, 0.5f, 0.5f, 0, 0 };
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(out.frames[i], expected[i]) << i;
    // Off again: the range is zeroed, the rest kept.
    system.UpdateModulesNonIncremental(system.GetParticles(), out, 0, 6);
    // The frames array outlives the module being switched off. Without the zeroing, the renderer
    // would go on showing the old frames.
    uv.SetEnabled(false);
    system.UpdateModulesNonIncremental(system.GetParticles(), out, 1, 3);
    // Only entries 1 and 2 are cleared. The others keep the 0.5 from the full pass just before.
    const float afterOff[6] = { 0.5f, 0, 0, 0.5f, 0.5f, 0.5f };
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(out.frames[i], afterOff[i]) << i;
}

TEST_F(ParticleLookSystemTest, ARotationOfTwoTurnsByOneOverHalfASecond)
{
    ParticleSystem& system = NewSystem();
    ParticleSystemParticle record = {};
    record.size = 1.0f;
    record.lifetime = 5.0f;
    record.startLifetime = 5.0f;
    system.SetParticles(&record, 1);
    // Has to be on before the frame's preparation, which looks at the module to decide whether the
    // rotational speed is needed.
    system.GetRotationModule().SetEnabled(true);
    SetScalar(system.GetRotationModule().curve, 2.0f);
    // The frame's preparation switches the rotational speed on.
    system.PreUpdate(0.5f, false);
    // Without the array the step would leave the rotation at 0, so the test stops here instead of
    // failing on the angle.
    ASSERT_EQ(system.GetParticles().usesRotationalSpeed, 1);
    system.Update(system.GetParticles(), 0.5f, false);
    // The speed of 2 over one step of 0.5 seconds gives an angle of 1.
    EXPECT_NEAR(system.GetParticles().rotation[0], 1.0f, 1e-5f);
    system.EndUpdate();
}
