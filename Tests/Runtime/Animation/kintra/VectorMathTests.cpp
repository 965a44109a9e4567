/*
 * Pins the results of the vector math: reciprocals and reciprocal square roots bit for bit, then
 * normalisation, quaternion products, transform composition, weighting and mirroring, exactly
 * where that is possible and otherwise within a tolerance. Bit helpers turn patterns into floats
 * and back, so the golden table can hold subnormals, signed zeros and infinities. The accuracy
 * sweeps compare with the same quantity calculated in double and keep the worst error, so that one
 * check at the end covers thousands of inputs.
 */
#include "Runtime/Animation/kintra/VectorMath.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <random>

using namespace kintra;

namespace
{
    float FromBits(uint32_t bits) { return std::bit_cast<float>(bits); }
    uint32_t ToBits(float value) { return std::bit_cast<uint32_t>(value); }

    // Distance in representable floats; both finite.
    int64_t UlpDistance(float a, float b)
    {
        // Maps the bits to integers that rise with the value of the float. Negative floats grow in
        // magnitude as their bits grow, so they are reflected: -0.0f has the bits INT32_MIN and
        // maps to 0 like +0.0f, and the smallest negative subnormal maps to -1.
        auto ordered = [](float v) {
            const int64_t bits = int32_t(std::bit_cast<uint32_t>(v));
            return bits < 0 ? int64_t(INT32_MIN) - bits : bits;
        };
        // The largest finite floats of opposite sign lie about 4.3 billion steps apart, which
        // needs the 64-bit type.
        return std::llabs(ordered(a) - ordered(b));
    }

    // Golden bits: the same in every build and from every compiler.
    struct GoldenCase
    {
        // All three fields are bit patterns, so a match includes the sign of a zero and the
        // payload of a NaN.
        uint32_t input;
        uint32_t rsqrt;
        uint32_t recip;
    };

    // These are the results of the refined approximation and not of correctly rounded division:
    // the reciprocal of 10 is 0x3DCCCCCC, while the float nearest to 0.1 is 0x3DCCCCCD. No
    // reciprocal in the table is infinite; where 1/x is too large for a float it is the largest
    // finite one with the sign of x. Negative inputs give a NaN from rsqrt, except for -0, which
    // gives minus infinity.
    const GoldenCase kGolden[] = {
        {0x00000001u, 0x64B504F3u, 0x7F7FFFFFu}, // smallest subnormal: the reciprocal clamps
        {0x00400000u, 0x5F3504F3u, 0x7F000000u}, // subnormal
        {0x007FFFFFu, 0x5F000000u, 0x7E800001u}, // largest subnormal
        {0x00800000u, 0x5F000000u, 0x7E800000u}, // smallest normal
        {0x0DA24260u, 0x58635FA9u, 0x7149F2C9u}, // 1e-30
        {0x3F000000u, 0x3FB504F3u, 0x40000000u}, // 0.5
        {0x3F800000u, 0x3F800000u, 0x3F800000u}, // 1
        {0x40000000u, 0x3F3504F3u, 0x3F000000u}, // 2
        {0x40400000u, 0x3F13CD3Au, 0x3EAAAAABu}, // 3
        {0x41200000u, 0x3EA1E89Bu, 0x3DCCCCCCu}, // 10
        {0x3DCCCCCDu, 0x404A62C2u, 0x41200000u}, // 0.1
        {0x3FB504F3u, 0x3F5744FDu, 0x3F3504F3u}, // sqrt(2)
        {0x4B3C614Eu, 0x39953709u, 0x33ADF23Au}, // 12345678
        {0x7149F2CAu, 0x26901D7Du, 0x0DA2425Fu}, // 1e30
        {0x7F7FFFFFu, 0x1F800000u, 0x00200000u}, // 3.40282347e38: a subnormal reciprocal
        {0xBF800000u, 0x7FC00000u, 0xBF800000u}, // -1
        {0x8DA24260u, 0x7FC00000u, 0xF149F2C9u}, // -1e-30
        {0xFF7FFFFFu, 0x7FC00000u, 0x80200000u}, // -3.40282347e38
        {0x80000001u, 0x7FC00000u, 0xFF7FFFFFu}, // negative subnormal
        {0x00000000u, 0x7F800000u, 0x7F7FFFFFu}, // +0
        {0x80000000u, 0xFF800000u, 0xFF7FFFFFu}, // -0
        {0x7F800000u, 0x00000000u, 0x00000000u}, // +inf
        {0xFF800000u, 0x7FC00000u, 0x80000000u}, // -inf
    };
}

TEST(KintraVectorMath, ReciprocalsMatchTheirGoldenBits)
{
    for (const GoldenCase& c : kGolden)
    {
        const float x = FromBits(c.input);
        // Bits are compared because a NaN never equals itself as a float and -0 would pass for +0.
        EXPECT_EQ(ToBits(rsqrt(x)), c.rsqrt) << std::hex << "rsqrt of 0x" << c.input;
        EXPECT_EQ(ToBits(recip(x)), c.recip) << std::hex << "recip of 0x" << c.input;
    }
}

TEST(KintraVectorMath, SpecialInputs)
{
    EXPECT_TRUE(std::isnan(rsqrt(-1.0f)));
    EXPECT_TRUE(std::isnan(rsqrt(-1e-30f)));
    EXPECT_TRUE(std::isnan(rsqrt(std::nanf(""))));
    EXPECT_FALSE(std::isfinite(rsqrt(0.0f)));
    EXPECT_FALSE(std::isfinite(rsqrt(-0.0f)));
    EXPECT_EQ(recip(0.0f), kFloatMax);
    EXPECT_EQ(recip(-0.0f), -kFloatMax);
    EXPECT_TRUE(std::isnan(recip(std::nanf(""))));
    // The four-lane version has to follow the scalar rules in each lane, with zeros and ordinary
    // numbers side by side.
    const float4 lanes = recip(float4(0.0f, -0.0f, 2.0f, -4.0f));
    EXPECT_EQ(lanes.x, kFloatMax);
    EXPECT_EQ(lanes.y, -kFloatMax);
    EXPECT_EQ(lanes.z, 0.5f);
    EXPECT_EQ(lanes.w, -0.25f);
}

// Over a sweep of every octave: the estimates alone have at least 12 correct bits, the refined
// results lie within 2 ulp of the correctly rounded double result.
TEST(KintraVectorMath, ReciprocalsAreAccurateOverTheNormalRange)
{
    double worstRsqrtEstimate = 0.0;
    double worstRecipEstimate = 0.0;
    int64_t worstRsqrt = 0;
    int64_t worstRecip = 0;
    // Walks the bit patterns from the smallest normal float up to infinity, which is excluded. An
    // octave has 8388608 patterns, so a step of 4099 visits about 2046 of them, and as it does not
    // divide the octave evenly, each octave is sampled at other mantissas.
    for (uint32_t bits = 0x00800000u; bits < 0x7F800000u; bits += 4099u)
    {
        const float x = FromBits(bits);
        const double exactRsqrt = 1.0 / std::sqrt(double(x));
        const double exactRecip = 1.0 / double(x);
        // The quotient minus 1 is the relative error, which can be compared across octaves.
        worstRsqrtEstimate = std::max(worstRsqrtEstimate, std::fabs(double(rsqrt_estimate(x)) / exactRsqrt - 1.0));
        worstRsqrt = std::max(worstRsqrt, UlpDistance(rsqrt(x), float(exactRsqrt)));
        // For x above 2^126 the reciprocal is subnormal and has fewer significant bits, so a
        // relative bound no longer fits. Those inputs are left out.
        if (exactRecip >= double(FromBits(0x00800000u)))
        {
            worstRecipEstimate = std::max(worstRecipEstimate, std::fabs(double(recip_estimate(x)) / exactRecip - 1.0));
            worstRecip = std::max(worstRecip, UlpDistance(recip(x), float(exactRecip)));
            worstRecip = std::max(worstRecip, UlpDistance(recip(-x), float(-exactRecip)));
        }
    }
    // The bound is 1/4096, about 0.000244, which is what twelve correct bits mean.
    EXPECT_LT(worstRsqrtEstimate, std::ldexp(1.0, -12));
    EXPECT_LT(worstRecipEstimate, std::ldexp(1.0, -12));
    EXPECT_LE(worstRsqrt, 2);
    EXPECT_LE(worstRecip, 2);
}

TEST(KintraVectorMath, NormalizeIsWithinFourUlpOfDouble)
{
    // The seed is fixed and mt19937 is fully specified, but the distribution is left to the
    // standard library, so the lanes can differ between libraries.
    std::mt19937 random(7);
    std::uniform_real_distribution<float> lane(-100.0f, 100.0f);
    int64_t worst = 0;
    for (int i = 0; i < 20000; ++i)
    {
        const float4 v(lane(random), lane(random), lane(random), lane(random));
        const float4 n = normalize(v);
        // Each product begins with a conversion to double, so neither the squares nor their sum
        // are rounded to float.
        const double length = std::sqrt(double(v.x) * v.x + double(v.y) * v.y + double(v.z) * v.z + double(v.w) * v.w);
        worst = std::max({worst, UlpDistance(n.x, float(v.x / length)), UlpDistance(n.y, float(v.y / length)),
            UlpDistance(n.z, float(v.z / length)), UlpDistance(n.w, float(v.w / length))});
    }
    EXPECT_LE(worst, 4);
    // A zero vector gives a non-finite lane and no fallback direction, so callers have to rule it
    // out beforehand.
    const float4 zero = normalize(float4(0.0f));
    EXPECT_FALSE(std::isfinite(zero.x));
}

TEST(KintraVectorMath, QuaternionProductConjugateAndRotation)
{
    // The formula as written for a non-unit rotation: not q v q*.
    const float4 r = quatRotate(float4(0.3f, -0.2f, 0.5f, 1.4f), float4(1.0f, 0.0f, 0.0f, 7.0f));
    // The numbers follow (2w^2 - 1) v + 2 (q.v) q + 2w (q x v). For x that is 2.92 + 2 * 0.3 * 0.3
    // = 3.1, and for y it is -0.12 + 1.4 = 1.28. With a unit q this equals the usual q v q*.
    EXPECT_NEAR(r.x, 3.1f, 1e-6f);
    EXPECT_NEAR(r.y, 1.28f, 1e-6f);
    EXPECT_NEAR(r.z, 0.86f, 1e-6f);
    // The fourth lane of the vector passes through and takes no part in the rotation.
    EXPECT_EQ(r.w, 7.0f);

    // 90 degrees about z, then about x: the parent's rotation on the left.
    const float h = std::sqrt(0.5f);
    // A quaternion holds the sine and cosine of half the angle; at 45 degrees both are sqrt(0.5).
    const float4 aboutZ(0.0f, 0.0f, h, h);
    const float4 aboutX(h, 0.0f, 0.0f, h);
    const float4 both = quatMul(aboutZ, aboutX);
    EXPECT_NEAR(both.x, 0.5f, 1e-6f);
    EXPECT_NEAR(both.y, 0.5f, 1e-6f);
    EXPECT_NEAR(both.z, 0.5f, 1e-6f);
    EXPECT_NEAR(both.w, 0.5f, 1e-6f);
    // Rotating y by x first then z: y -> z -> z.
    const float4 y = quatRotate(both, float4(0.0f, 1.0f, 0.0f, 0.0f));
    EXPECT_NEAR(y.x, 0.0f, 1e-6f);
    EXPECT_NEAR(y.y, 0.0f, 1e-6f);
    EXPECT_NEAR(y.z, 1.0f, 1e-6f);

    // The conjugate is the inverse only for a unit quaternion, which the product of two unit
    // quaternions is.
    const float4 identity = quatMul(both, quatConj(both));
    EXPECT_NEAR(identity.w, 1.0f, 1e-6f);
    EXPECT_NEAR(identity.x, 0.0f, 1e-6f);
}

TEST(KintraVectorMath, ComposeAndInverseUndoEachOther)
{
    const xform parent{float4(1.0f, 2.0f, 3.0f, 0.5f), normalize(float4(0.1f, 0.7f, -0.2f, 0.6f)),
        float4(2.0f, 0.5f, 4.0f, 1.0f)};
    const xform local{float4(-0.5f, 0.25f, 1.5f, 2.0f), normalize(float4(-0.3f, 0.2f, 0.4f, 0.8f)),
        float4(1.5f, 3.0f, 0.25f, 2.0f)};
    const xform global = xformMul(parent, local);
    // The fourth lane: P.t.w + P.s.w * L.t.w.
    EXPECT_EQ(global.t.w, 2.5f);
    // The fourth lanes are multiplied and added without rotation: 0.5 + 1 * 2 = 2.5 for the
    // translation and 1 * 2 = 2 for the scale.
    EXPECT_EQ(global.s.w, 2.0f);
    // Takes the parent out of the global transform in one step, which has to give back the local
    // one even though the parent's scale differs per axis.
    const xform back = xformInvMul(parent, global);
    // Reads a transform as twelve floats in a row: translation, rotation, scale. This relies on
    // the three members staying in that order without padding.
    const float* expected = &local.t.x;
    const float* actual = &back.t.x;
    for (int i = 0; i < 12; ++i)
        EXPECT_NEAR(actual[i], expected[i], 1e-5f) << "lane " << i;

    // The inverse composed with the transform is the identity.
    const xform uniform{float4(1.0f, -2.0f, 0.5f, 0.0f), normalize(float4(0.4f, -0.1f, 0.3f, 0.8f)), float4(2.0f, 2.0f, 2.0f, 1.0f)};
    // The scale is the same on all three axes because a transform made of translation, rotation
    // and scale cannot in general hold the inverse of an uneven scale combined with a rotation.
    const xform product = xformMul(xformInverse(uniform), uniform);
    const xform identity = xformIdentity();
    const float* idLanes = &identity.t.x;
    const float* productLanes = &product.t.x;
    for (int i = 0; i < 12; ++i)
        EXPECT_NEAR(productLanes[i], idLanes[i], 1e-5f) << "lane " << i;

    // A zero scale inverts to the largest finite float, not to infinity.
    const xform flat{float4(0.0f), quatIdentity(), float4(0.0f, 1.0f, 1.0f, 1.0f)};
    EXPECT_EQ(xformInverse(flat).s.x, kFloatMax);
}

TEST(KintraVectorMath, WeightHeadingAndMirror)
{
    const xform x{float4(2.0f, -4.0f, 8.0f, 0.0f), normalize(float4(0.2f, 0.4f, -0.4f, 0.8f)),
        float4(4.0f, -9.0f, 1.0f, 1.0f)};
    const xform half = xformWeight(x, 0.5f);
    EXPECT_EQ(half.t.x, 1.0f);
    EXPECT_EQ(half.t.y, -2.0f);
    // |s|^0.5 with the sign kept (libm's powf).
    EXPECT_NEAR(half.s.x, 2.0f, 1e-6f);
    EXPECT_NEAR(half.s.y, -3.0f, 1e-6f);
    // A rotation is weighted by scaling x, y and z, leaving w, and normalising. The smaller the
    // weight, the closer the result is to the identity.
    const float4 expectedQ = normalize(float4(x.q.x * 0.5f, x.q.y * 0.5f, x.q.z * 0.5f, x.q.w));
    EXPECT_EQ(half.q.x, expectedQ.x);
    EXPECT_EQ(half.q.w, expectedQ.w);

    // Keeps only y and w and normalises them: 0.4 and 0.3 have the length 0.5, which gives 0.8 and
    // 0.6.
    const float4 heading = quatHeading(float4(0.3f, 0.4f, 0.5f, 0.3f));
    EXPECT_EQ(heading.x, 0.0f);
    EXPECT_EQ(heading.z, 0.0f);
    EXPECT_NEAR(heading.y, 0.8f, 1e-6f);
    EXPECT_NEAR(heading.w, 0.6f, 1e-6f);

    // Mirrors across the plane x = 0: the x translation and the y and z of the rotation change
    // sign, while the rotation's x and w stay.
    const xform mirrored = xformMirror(x);
    EXPECT_EQ(mirrored.t.x, -2.0f);
    EXPECT_EQ(mirrored.t.y, -4.0f);
    EXPECT_EQ(mirrored.q.x, x.q.x);
    EXPECT_EQ(mirrored.q.y, -x.q.y);
    EXPECT_EQ(mirrored.q.z, -x.q.z);
    EXPECT_EQ(mirrored.q.w, x.q.w);
    EXPECT_EQ(mirrored.s.y, x.s.y);

    // The sign bit decides, not a comparison with zero, so the two zeros give different signs and
    // neither gives 0.
    EXPECT_EQ(sgn(-0.0f), -1.0f);
    EXPECT_EQ(sgn(0.0f), 1.0f);
}
