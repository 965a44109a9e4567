/*
 * Checks the weighted blend, layer blend, subtract and loop adjust of value arrays against results
 * worked out by hand. A fixture builds one layout with a single value of each stored type, so
 * index 0 reaches the value in each typed array. Its helpers create arrays and masks from that
 * layout and keep them until teardown, which destroys them and then checks that the allocator has
 * no live blocks. Expectations are exact where the arithmetic has no rounding or a plain copy is
 * expected, and use a tolerance where normalization, powers or inexact weights come in.
 */
#include "Runtime/Animation/kintra/ValueArrayBlend.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "Tests/Runtime/Animation/kintra/KintraTestSupport.h"

using namespace kintra;

namespace
{
    // A bytewise comparison is stricter than ==: 0.0 and -0.0 count as different, while identical
    // NaN patterns count as equal.
    bool SameBits(const float4& a, const float4& b) { return std::memcmp(&a, &b, sizeof(float4)) == 0; }

    // Compares component by component, so a quaternion and its negation do not match even though
    // they are the same rotation. Tests that use this on rotations therefore also fix the sign of
    // the result.
    void ExpectNear(const float4& actual, const float4& expected, float tolerance, const char* what)
    {
        EXPECT_NEAR(actual.x, expected.x, tolerance) << what;
        EXPECT_NEAR(actual.y, expected.y, tolerance) << what;
        EXPECT_NEAR(actual.z, expected.z, tolerance) << what;
        EXPECT_NEAR(actual.w, expected.w, tolerance) << what;
    }

    // One value of every stored class: bool, int, float, position, quaternion, scale.
    class KintraValueBlending : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            const uint32_t types[6] = {kBoolType, kIntType, kFloatType, kPositionType, kQuaternionType, kScaleType};
            // The layout has to exist first, because masks and arrays are created from it.
            m_Constant = CreateValueArrayConstantFromTypes(types, 6, m_Allocator);
            m_Mask = CreateValueArrayMask(m_Constant, m_Allocator);
            // Filling with 1 selects all values, which makes m_Mask the "write everything" mask.
            // Tests that need another mask, or one that a call will change, take their own from
            // Mask().
            ValueArrayMaskFill(m_Mask, 1);
        }

        void TearDown() override
        {
            for (ValueArray* values : m_Arrays)
                DestroyValueArray(values, m_Allocator);
            DestroyValueArrayMask(m_Mask, m_Allocator);
            for (ValueArrayMask* mask : m_Masks)
                DestroyValueArrayMask(mask, m_Allocator);
            // The layout goes last, after the arrays and masks created from it. The block count
            // means something only once all of them are gone.
            DestroyValueArrayConstant(m_Constant, m_Allocator);
            EXPECT_EQ(m_Allocator.LiveBlocks(), 0u);
        }

        // Sets the single value of each type except the bool, which stays as CreateValueArray left
        // it. The fixture keeps the pointer for TearDown, so a test must not destroy the array
        // itself.
        ValueArray* Values(float f, const float4& p, const float4& q, const float4& s, int32_t i = 0)
        {
            ValueArray* values = CreateValueArray(m_Constant, m_Allocator);
            values->m_FloatValues[0] = f;
            values->m_PositionValues[0] = p;
            values->m_QuaternionValues[0] = q;
            values->m_ScaleValues[0] = s;
            values->m_IntValues[0] = i;
            m_Arrays.push_back(values);
            return values;
        }

        // Neutral content: zeros, the identity rotation and unit scale. Used for outputs, and also
        // as defaults whose scale of 1 adds nothing to a product.
        ValueArray* Empty() { return Values(0.0f, float4(0.0f), quatIdentity(), float4(1.0f)); }

        // Gives a separate mask owned by the fixture. Layer blending clears its pending mask as it
        // writes, so passing the shared m_Mask there would spoil it for later calls.
        ValueArrayMask* Mask(uint8_t value)
        {
            ValueArrayMask* mask = CreateValueArrayMask(m_Constant, m_Allocator);
            ValueArrayMaskFill(mask, value);
            m_Masks.push_back(mask);
            return mask;
        }

        KintraTest::CountingAllocator m_Allocator;
        ValueArrayConstant* m_Constant = nullptr;
        ValueArrayMask* m_Mask = nullptr;
        std::vector<ValueArray*> m_Arrays;
        std::vector<ValueArrayMask*> m_Masks;
    };
}

TEST_F(KintraValueBlending, BlendMixesPositionsAndFloatsWithTheDefaultsTakingTheRest)
{
    // Inputs and weights are small binary fractions, so the sums have no rounding and can be
    // compared exactly.
    const ValueArray* defaults = Values(8.0f, float4(4.0f, 8.0f, 0.0f, 4.0f), quatIdentity(), float4(1.0f));
    const ValueArray* a = Values(4.0f, float4(4.0f, 0.0f, 4.0f, 0.0f), quatIdentity(), float4(1.0f));
    const ValueArray* b = Values(2.0f, float4(0.0f, 2.0f, 2.0f, 2.0f), quatIdentity(), float4(1.0f));
    struct Case
    {
        const char* name;
        // False passes null defaults, and the weight left over is then dropped: 0.25 * 4 gives 1,
        // not 7.
        bool withDefaults;
        std::vector<float> weights;
        float expectedFloat;
        float4 expectedPosition;
    };
    // With weight 0.25 the defaults take 0.75, so the float is 0.25 * 4 + 0.75 * 8 = 7. In the
    // last case the weights add up to 1.5: the defaults take no part and the sum is not divided by
    // 1.5, so the float is 1 * 4 + 0.5 * 2 = 5.
    const Case cases[] = {
        {"one source, defaults", true, {0.25f}, 1.0f + 6.0f, float4(1.0f + 3.0f, 6.0f, 1.0f, 3.0f)},
        {"one source, no defaults", false, {0.25f}, 1.0f, float4(1.0f, 0.0f, 1.0f, 0.0f)},
        {"two sources summing to 1", true, {0.5f, 0.5f}, 3.0f, float4(2.0f, 1.0f, 3.0f, 1.0f)},
        {"more than 1: no defaults", true, {1.0f, 0.5f}, 5.0f, float4(4.0f, 1.0f, 5.0f, 1.0f)},
    };
    for (const Case& c : cases)
    {
        ValueArray* output = Empty();
        // Both sources are passed each time, but the count comes from the weights, so b is ignored
        // in the one-weight cases.
        const ValueArray* sources[2] = {a, b};
        ValueArrayBlend(c.withDefaults ? defaults : nullptr, output, sources, c.weights.data(),
            uint32_t(c.weights.size()), m_Mask);
        EXPECT_EQ(output->m_FloatValues[0], c.expectedFloat) << c.name;
        EXPECT_TRUE(SameBits(output->m_PositionValues[0], c.expectedPosition)) << c.name;
    }
}

TEST_F(KintraValueBlending, BlendTurnsRotationsTowardsTheSumAndTakesGeometricScales)
{
    const float4 q = normalize(float4(0.1f, 0.2f, 0.3f, 0.9f));
    const ValueArray* a = Values(0.0f, float4(0.0f), q, float4(2.0f, 2.0f, 2.0f, 1.0f));
    // -q is the same rotation as q. A plain weighted sum would give 0.5 * q - 0.5 * q = 0, which
    // cannot be normalized, so the blend has to align signs before adding.
    const ValueArray* b = Values(0.0f, float4(0.0f), -q, float4(8.0f, 8.0f, 8.0f, 1.0f));
    const ValueArray* sources[2] = {a, b};
    const float halves[2] = {0.5f, 0.5f};
    ValueArray* output = Empty();
    ValueArrayBlend(nullptr, output, sources, halves, 2, m_Mask);
    // The result must be q and not -q, so the sign follows the first source here.
    ExpectNear(output->m_QuaternionValues[0], q, 1e-6f, "q and -q");
    // The scale power is libm's.
    ExpectNear(output->m_ScaleValues[0], float4(4.0f, 4.0f, 4.0f, 1.0f), 2e-6f, "geometric mean");

    // Each component's sign is that of the last factor applied.
    const ValueArray* negative = Values(0.0f, float4(0.0f), q, float4(-2.0f, 1.0f, 1.0f, 1.0f));
    const ValueArray* positive = Values(0.0f, float4(0.0f), q, float4(2.0f, 1.0f, 1.0f, 1.0f));
    const ValueArray* signed_[2] = {negative, positive};
    // Magnitudes multiply as 2^0.5 * 2^0.5 = 2, and the positive source comes last, so x is +2.
    // The output still holds the 4 of the previous blend, which shows that a blend starts afresh
    // and does not accumulate.
    ValueArrayBlend(nullptr, output, signed_, halves, 2, m_Mask);
    EXPECT_NEAR(output->m_ScaleValues[0].x, 2.0f, 2e-6f);
    const ValueArray* reversed[2] = {positive, negative};
    ValueArrayBlend(nullptr, output, reversed, halves, 2, m_Mask);
    EXPECT_NEAR(output->m_ScaleValues[0].x, -2.0f, 2e-6f);

    // The defaults' remaining weight: one source of weight 0.5 over a default of 1 gives sqrt.
    const ValueArray* defaults = Empty();
    const float half[1] = {0.5f};
    // Starting at sources + 1 leaves b as the only source, so x is 1^0.5 * 8^0.5, about 2.83.
    ValueArrayBlend(defaults, output, sources + 1, half, 1, m_Mask);
    EXPECT_NEAR(output->m_ScaleValues[0].x, std::sqrt(8.0f), 2e-6f);
}

TEST_F(KintraValueBlending, BlendTakesIntsFromTheHeaviestSource)
{
    const ValueArray* s0 = Values(0.0f, float4(0.0f), quatIdentity(), float4(1.0f), 10);
    const ValueArray* s1 = Values(0.0f, float4(0.0f), quatIdentity(), float4(1.0f), 11);
    const ValueArray* s2 = Values(0.0f, float4(0.0f), quatIdentity(), float4(1.0f), 12);
    const ValueArray* sources[3] = {s0, s1, s2};
    ValueArray* output = Empty();
    const float weights[3] = {0.3f, 0.7f, 0.7f};
    // The return value is the index of the source the int came from. Sources 1 and 2 tie at 0.7
    // and the earlier one wins, so a later source needs a strictly greater weight.
    EXPECT_EQ(ValueArrayBlend(nullptr, output, sources, weights, 3, m_Mask), 1);
    EXPECT_EQ(output->m_IntValues[0], 11);
    const float rising[3] = {0.1f, 0.2f, 0.7f};
    EXPECT_EQ(ValueArrayBlend(nullptr, output, sources, rising, 3, m_Mask), 2);
    EXPECT_EQ(output->m_IntValues[0], 12);
    const float one[1] = {0.1f};
    // The index counts from the pointer passed in, so s1 is now 0. A weight of only 0.1 is enough
    // to supply the int when there is no other source.
    EXPECT_EQ(ValueArrayBlend(nullptr, output, sources + 1, one, 1, m_Mask), 0);
    EXPECT_EQ(output->m_IntValues[0], 11);
}

TEST_F(KintraValueBlending, UnmaskedValuesAndBoolsAreNotWritten)
{
    const ValueArray* a = Values(5.0f, float4(5.0f), normalize(float4(1.0f)), float4(5.0f), 5);
    // -1 differs from each value in the source, so a stray write by one of the four calls below
    // would show.
    ValueArray* output = Values(-1.0f, float4(-1.0f), float4(-1.0f), float4(-1.0f), -1);
    output->m_BoolValues[0] = 1;
    const ValueArray* sources[1] = {a};
    const float weights[1] = {1.0f};
    ValueArrayMask* none = Mask(0);
    ValueArrayBlend(nullptr, output, sources, weights, 1, none);
    // The pending mask is full while the layer mask is empty: pending alone must not cause a
    // write.
    ValueArrayLayerBlend(a, a, none, 0.5f, 0, output, Mask(1));
    ValueArraySubtract(a, output, none);
    ValueArrayLoopAdjust(a, output, output, 0.5f, none);
    EXPECT_EQ(output->m_FloatValues[0], -1.0f);
    EXPECT_TRUE(SameBits(output->m_PositionValues[0], float4(-1.0f)));
    EXPECT_TRUE(SameBits(output->m_QuaternionValues[0], float4(-1.0f)));
    EXPECT_TRUE(SameBits(output->m_ScaleValues[0], float4(-1.0f)));
    EXPECT_EQ(output->m_IntValues[0], -1);

    // With the full mask the other types may be written, yet the bool keeps the 1 set above.
    ValueArrayBlend(nullptr, output, sources, weights, 1, m_Mask);
    EXPECT_EQ(output->m_BoolValues[0], 1);
}

TEST_F(KintraValueBlending, LayerOverrideAtFullWeightCopiesAndBelowItBlends)
{
    // Squared length 8, so not a unit quaternion. It can come through bit for bit only if full
    // weight copies the layer without normalizing.
    const float4 longQ(0.0f, 0.0f, 2.0f, 2.0f);
    const ValueArray* defaults = Values(1.0f, float4(1.0f), quatIdentity(), float4(1.0f), 1);
    const ValueArray* layer = Values(3.0f, float4(3.0f), longQ, float4(4.0f), 3);

    ValueArray* output = Empty();
    ValueArrayMask* pending = Mask(1);
    ValueArrayLayerBlend(defaults, layer, m_Mask, 1.0f, 0, output, pending);
    EXPECT_TRUE(SameBits(output->m_QuaternionValues[0], longQ));
    EXPECT_EQ(output->m_FloatValues[0], 3.0f);
    EXPECT_TRUE(SameBits(output->m_ScaleValues[0], float4(4.0f)));
    EXPECT_EQ(output->m_IntValues[0], 3);

    // A fresh output and pending mask are needed. The first call cleared its mask, so reusing the
    // pair would take 3 from the output as the base and give 3 instead of 2.998.
    output = Empty();
    pending = Mask(1);
    ValueArrayLayerBlend(defaults, layer, m_Mask, 0.999f, 0, output, pending);
    const float4 q = output->m_QuaternionValues[0];
    // Just below full weight the blending path runs, and the result has unit length although the
    // layer's quaternion does not.
    EXPECT_NEAR(dot(q, q), 1.0f, 1e-6f);
    EXPECT_NEAR(output->m_FloatValues[0], 0.999f * 3.0f + 0.001f * 1.0f, 1e-6f);
    EXPECT_NEAR(output->m_PositionValues[0].x, 1.0f + 0.999f * 2.0f, 1e-6f);
    EXPECT_EQ(output->m_IntValues[0], 3);
}

TEST_F(KintraValueBlending, LayerBaseIsTheDefaultWhilePending)
{
    const ValueArray* defaults = Values(10.0f, float4(10.0f), quatIdentity(), float4(1.0f), 1);
    const ValueArray* first = Values(20.0f, float4(20.0f), quatIdentity(), float4(1.0f), 2);
    const ValueArray* second = Values(40.0f, float4(40.0f), quatIdentity(), float4(1.0f), 4);
    // The -5 must never enter a result: as a base it would give 0.5 * 20 - 0.5 * 5 = 7.5 instead
    // of the 15 expected from the default of 10.
    ValueArray* output = Values(-5.0f, float4(-5.0f), quatIdentity(), float4(1.0f), 0);
    ValueArrayMask* pending = Mask(1);

    ValueArrayLayerBlend(defaults, first, m_Mask, 0.5f, 0, output, pending);
    EXPECT_EQ(output->m_FloatValues[0], 15.0f);
    EXPECT_TRUE(SameBits(output->m_PositionValues[0], float4(15.0f)));
    // Half weight keeps the base int.
    EXPECT_EQ(output->m_IntValues[0], 1);
    // Writing a value clears its pending entry, which makes the next layer use the output as its
    // base. The bool entry is left out of the sum.
    EXPECT_EQ(pending->m_FloatValues[0] + pending->m_PositionValues[0] + pending->m_IntValues[0]
            + pending->m_QuaternionValues[0] + pending->m_ScaleValues[0],
        0);

    // The second layer lays over the first one's result.
    ValueArrayLayerBlend(defaults, second, m_Mask, 0.5f, 0, output, pending);
    // 0.5 * 15 + 0.5 * 40 = 27.5. Had the default of 10 been the base again, the result would be
    // 25.
    EXPECT_EQ(output->m_FloatValues[0], 27.5f);
    EXPECT_TRUE(SameBits(output->m_PositionValues[0], float4(27.5f)));
    ValueArrayLayerBlend(defaults, second, m_Mask, 0.51f, 0, output, pending);
    // The int switches to the layer only above half weight: 0.5 kept the base, 0.51 takes the 4.
    EXPECT_EQ(output->m_IntValues[0], 4);

    // Additive at weight 0 leaves the base.
    ValueArrayLayerBlend(defaults, first, m_Mask, 0.0f, 1, output, pending);
    // Checks the float of the 0.51 override as well, since adding at weight 0 leaves it alone:
    // 27.5 + 0.51 * (40 - 27.5) = 33.875. The tolerance is there because 0.51 has no exact binary
    // form.
    EXPECT_NEAR(output->m_FloatValues[0], 27.5f + 0.51f * 12.5f, 1e-5f);
    const float before = output->m_FloatValues[0];
    const float4 beforePosition = output->m_PositionValues[0];
    ValueArrayLayerBlend(defaults, second, m_Mask, 0.0f, 1, output, pending);
    EXPECT_EQ(output->m_FloatValues[0], before);
    EXPECT_TRUE(SameBits(output->m_PositionValues[0], beforePosition));
    // Any flag other than 1 is an override.
    ValueArrayLayerBlend(defaults, second, m_Mask, 1.0f, 2, output, pending);
    // An override at full weight gives 40, whereas an additive layer would have given about
    // 73.875.
    EXPECT_EQ(output->m_FloatValues[0], 40.0f);
}

TEST_F(KintraValueBlending, LayerScaleSigns)
{
    // The signs differ in x and y and agree in z, so the expected values show which side the sign
    // came from.
    const ValueArray* base = Values(0.0f, float4(0.0f), quatIdentity(), float4(-4.0f, 4.0f, 4.0f, 1.0f));
    const ValueArray* layer = Values(0.0f, float4(0.0f), quatIdentity(), float4(1.0f, -1.0f, 1.0f, 1.0f));
    struct Case
    {
        float w;
        int32_t additive;
        float4 expected;
    };
    // At 0.5 the magnitude is 4^0.5 * 1^0.5 = 2 with the base's signs. At 0.75 it is 4^0.25 =
    // sqrt(2) with the layer's signs, so the sign changes sides just above half. Additive
    // multiplies by the layer, so x is -4 * 1 and y is 4 * -1.
    const Case cases[] = {
        // sgn(b) at exactly 0.5: |b|^0.5 |v|^0.5.
        {0.5f, 0, float4(-2.0f, 2.0f, 2.0f, 1.0f)},
        {0.75f, 0, float4(std::sqrt(2.0f), -std::sqrt(2.0f), std::sqrt(2.0f), 1.0f)},
        // Additive: b sgn(v) |v|^w.
        {0.5f, 1, float4(-4.0f, -4.0f, 4.0f, 1.0f)},
    };
    for (const Case& c : cases)
    {
        ValueArray* output = Empty();
        // A full pending mask makes the defaults argument the base, not the unit scale already in
        // the output.
        ValueArrayMask* pending = Mask(1);
        ValueArrayLayerBlend(base, layer, m_Mask, c.w, c.additive, output, pending);
        ExpectNear(output->m_ScaleValues[0], c.expected, 2e-6f, "scale");
    }
}

TEST_F(KintraValueBlending, SubtractThenAddGivesTheValueBack)
{
    const float4 r = normalize(float4(0.3f, -0.1f, 0.2f, 0.9f));
    const float4 v = normalize(float4(-0.2f, 0.5f, 0.1f, 0.8f));
    const ValueArray* reference = Values(2.0f, float4(1.0f, 2.0f, 3.0f, 0.0f), r, float4(2.0f, 4.0f, 0.5f, 1.0f));
    ValueArray* values = Values(5.0f, float4(-1.0f, 0.5f, 7.0f, 0.0f), v, float4(3.0f, 1.0f, 2.0f, 1.0f));
    // Works in place: values becomes the difference from the reference. Floats and positions
    // subtract (5 - 2 = 3), scales divide (3 / 2 = 1.5, 1 / 4 = 0.25, 2 / 0.5 = 4).
    ValueArraySubtract(reference, values, m_Mask);
    EXPECT_EQ(values->m_FloatValues[0], 3.0f);
    EXPECT_TRUE(SameBits(values->m_PositionValues[0], float4(-2.0f, -1.5f, 4.0f, 0.0f)));
    ExpectNear(values->m_ScaleValues[0], float4(1.5f, 0.25f, 4.0f, 1.0f), 1e-6f, "scale ratio");

    ValueArray* output = Empty();
    ValueArrayMask* pending = Mask(1);
    // The reference passed as defaults must be the one subtracted above, and the weight must be 1,
    // for the round trip to close: 2 + 3 = 5 and 2 * 1.5 = 3. The rotation difference is checked
    // only through this step.
    ValueArrayLayerBlend(reference, values, m_Mask, 1.0f, 1, output, pending);
    ExpectNear(output->m_QuaternionValues[0], v, 1e-6f, "b (conj(b) v) = v");
    EXPECT_EQ(output->m_FloatValues[0], 5.0f);
    EXPECT_TRUE(SameBits(output->m_PositionValues[0], float4(-1.0f, 0.5f, 7.0f, 0.0f)));
    ExpectNear(output->m_ScaleValues[0], float4(3.0f, 1.0f, 2.0f, 1.0f), 2e-6f, "scale");

    // A zero reference scale: the clamped reciprocal makes |v| > 1 infinite and keeps |v| <= 1 finite.
    const ValueArray* flat = Values(0.0f, float4(0.0f), quatIdentity(), float4(0.0f, 0.0f, -0.0f, 1.0f));
    ValueArray* scaled = Values(0.0f, float4(0.0f), quatIdentity(), float4(2.0f, 0.5f, 2.0f, 1.0f));
    ValueArraySubtract(flat, scaled, m_Mask);
    // The reciprocal of 0 is limited to kFloatMax: 2 * kFloatMax overflows to infinity, while 0.5
    // * kFloatMax still fits. The sign of the zero is kept, so -0.0 gives negative infinity in z.
    EXPECT_EQ(scaled->m_ScaleValues[0].x, INFINITY);
    EXPECT_EQ(scaled->m_ScaleValues[0].y, 0.5f * kFloatMax);
    EXPECT_EQ(scaled->m_ScaleValues[0].z, -INFINITY);
}

TEST_F(KintraValueBlending, LoopAdjustMeetsTheStartAtTheEnd)
{
    const float4 a = normalize(float4(0.1f, 0.4f, -0.2f, 0.9f));
    const float4 z = normalize(float4(-0.3f, 0.1f, 0.2f, 0.9f));
    // The full correction is start against stop: 1 - 4 = -3 for the float, and a ratio of 2 / 8 =
    // 0.25 for scale x.
    const ValueArray* start = Values(1.0f, float4(1.0f, 2.0f, 3.0f, 0.0f), a, float4(2.0f, 1.0f, 1.0f, 1.0f));
    const ValueArray* stop = Values(4.0f, float4(4.0f, -2.0f, 0.5f, 0.0f), z, float4(8.0f, 1.0f, 1.0f, 1.0f));

    // c = 0: unchanged.
    ValueArray* values = Values(7.0f, float4(7.0f, 8.0f, 9.0f, 0.0f), z, float4(3.0f, 1.0f, 1.0f, 1.0f));
    // At c = 0 the float and position must come back exactly, while the rotation is only required
    // to be near.
    ValueArrayLoopAdjust(start, stop, values, 0.0f, m_Mask);
    EXPECT_EQ(values->m_FloatValues[0], 7.0f);
    EXPECT_TRUE(SameBits(values->m_PositionValues[0], float4(7.0f, 8.0f, 9.0f, 0.0f)));
    ExpectNear(values->m_QuaternionValues[0], z, 1e-6f, "rotation at c = 0");

    // c = 1: values equal to the stop values become the start values.
    ValueArray* atStop = Values(4.0f, float4(4.0f, -2.0f, 0.5f, 0.0f), z, float4(8.0f, 1.0f, 1.0f, 1.0f));
    // At c = 1 the whole correction applies: 4 - 3 = 1 for the float and 8 * 0.25 = 2 for scale x.
    ValueArrayLoopAdjust(start, stop, atStop, 1.0f, m_Mask);
    EXPECT_FLOAT_EQ(atStop->m_FloatValues[0], 1.0f);
    ExpectNear(atStop->m_PositionValues[0], float4(1.0f, 2.0f, 3.0f, 0.0f), 1e-6f, "position at c = 1");
    ExpectNear(atStop->m_QuaternionValues[0], a, 1e-6f, "rotation at c = 1");
    ExpectNear(atStop->m_ScaleValues[0], float4(2.0f, 1.0f, 1.0f, 1.0f), 2e-6f, "scale at c = 1");

    // Half way: half the correction.
    ValueArray* middle = Values(4.0f, float4(4.0f, -2.0f, 0.5f, 0.0f), z, float4(8.0f, 1.0f, 1.0f, 1.0f));
    ValueArrayLoopAdjust(start, stop, middle, 0.5f, m_Mask);
    // 4 + 0.5 * -3 = 2.5, with no rounding.
    EXPECT_EQ(middle->m_FloatValues[0], 2.5f);
    // The scale correction is a power, not a linear step: 8 * 0.25^0.5 = 4, where a linear
    // midpoint between 8 and 2 would be 5.
    ExpectNear(middle->m_ScaleValues[0], float4(4.0f, 1.0f, 1.0f, 1.0f), 2e-6f, "scale half way");
}
