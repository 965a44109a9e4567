/*
 * Checks which fields of a MotionOutput the copy, blend, override and additive functions write,
 * and the arithmetic they apply. The seven transforms fall into three groups that the rootMotion
 * and human flags and the pose mask switch on or off, and one table of such cases drives both the
 * copy test and the first blend test. Records are filled from a seed so that source and
 * destination differ in each transform, which makes a missing or unwanted write visible. Bit
 * comparison proves a copy or an untouched field, while a small tolerance covers computed values.
 */
#include "Runtime/Animation/kintra/MotionOutput.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <limits>
#include <new>

#include "Tests/Runtime/Animation/kintra/MuscleClipTestSupport.h"

using namespace kintra;
using namespace kintra::animation;
using KintraTest::ExpectLanesNear;
using KintraTest::SameBits;

namespace
{
    constexpr int kFieldCount = 7;

    // Gives loops access to the transforms by index, in a fixed order that GroupOf depends on, so
    // a change to the table must be matched there. The index is not checked and must lie in 0 to
    // kFieldCount - 1.
    xform& Field(MotionOutput& output, int i)
    {
        xform* fields[kFieldCount] = {&output.m_DX, &output.m_MotionX, &output.m_MotionStartX, &output.m_MotionStopX,
            &output.m_PrevRootX, &output.m_PrevLeftFootX, &output.m_PrevRightFootX};
        return *fields[i];
    }
    // Shares the table above through a const_cast; the returned reference is const again, so a
    // const record is not written through it.
    const xform& Field(const MotionOutput& output, int i) { return Field(const_cast<MotionOutput&>(output), i); }

    // Group of each field: A, B, B, B, C, C, C.
    int GroupOf(int field) { return field == 0 ? 0 : (field < 4 ? 1 : 2); }

    // Distinct transforms with unit rotations and non-unit scales in every field.
    MotionOutput MakeOutput(float seed)
    {
        MotionOutput output;
        for (int i = 0; i < kFieldCount; ++i)
        {
            // With seed 1, v runs from 1 to 2.5, and with seed -2 from -2 to -0.5. The ranges do
            // not overlap, so a field of one record cannot match the same field of the other.
            // Scale x, 1 + 0.1v, stays positive for the seeds used here, which the pow calls in
            // the override test need.
            const float v = seed + 0.25f * float(i);
            Field(output, i) = xform{float4(v, 1.0f - v, 0.5f * v, 0.0f), normalize(float4(0.1f * v, 0.3f, -0.2f, 0.9f)),
                float4(1.0f + 0.1f * v, 2.0f, 0.5f, 1.0f)};
        }
        output.m_GravityWeight = seed;
        return output;
    }

    // Sets bits first to last, both included. Bits 0 to 31 live in word0 and the next 32 in word1,
    // so the range 19 to 34 becomes bits 19 to 31 of word0 and bits 0 to 2 of word1.
    human::HumanPoseMask MaskOfBits(int first, int last)
    {
        human::HumanPoseMask mask;
        for (int bit = first; bit <= last; ++bit)
            (bit < 32 ? mask.word0 : mask.word1) |= 1u << (bit & 31);
        return mask;
    }

    human::HumanPoseMask FullMask()
    {
        human::HumanPoseMask mask;
        human::HumanPoseMaskSetAll(&mask);
        return mask;
    }

    // One combination of flags and mask, with the groups it should switch on. The enabled array is
    // indexed by the result of GroupOf.
    struct GroupCase
    {
        const char* name;
        bool rootMotion;
        bool human;
        human::HumanPoseMask mask;
        bool enabled[3];
    };

    // Group A is on with root motion, or with human and mask bit 0. Group B follows root motion
    // alone. Group C needs human and the leg bits 19 to 34, and losing the bit at either end turns
    // it off. Without human the mask has no effect, as the first and last cases show.
    const GroupCase kGroupCases[] = {
        {"no flags", false, false, FullMask(), {false, false, false}},
        {"root motion, empty mask", true, false, human::HumanPoseMask{}, {true, true, false}},
        {"human, root bit only", false, true, MaskOfBits(0, 0), {true, false, false}},
        {"human, both legs only", false, true, MaskOfBits(19, 34), {false, false, true}},
        {"human, legs without the last", false, true, MaskOfBits(19, 33), {false, false, false}},
        {"human, legs without the first", false, true, MaskOfBits(20, 34), {false, false, false}},
        {"human, full mask", false, true, FullMask(), {true, false, true}},
        {"both flags, full mask", true, true, FullMask(), {true, true, true}},
        {"root motion, legs only", true, false, MaskOfBits(19, 34), {true, true, false}},
    };

    // Each field either holds the source's bits (enabled) or the destination's (disabled).
    void ExpectGroups(const MotionOutput& actual, const MotionOutput& source, const MotionOutput& before,
        const bool enabled[3], const char* what)
    {
        for (int i = 0; i < kFieldCount; ++i)
        {
            const xform& expected = enabled[GroupOf(i)] ? Field(source, i) : Field(before, i);
            EXPECT_TRUE(SameBits(Field(actual, i), expected)) << what << ", field " << i;
        }
        // The gravity weight has no index of its own; it is switched together with m_DX in group
        // A.
        EXPECT_EQ(actual.m_GravityWeight, enabled[0] ? source.m_GravityWeight : before.m_GravityWeight) << what;
    }
}

TEST(MotionOutputTest, ConstructorMakesIdentitiesAndResetsARecordInPlace)
{
    // Other values are written first, so a field that the constructor skipped would keep them and
    // fail the check. Placement new then builds the new record in the same storage.
    MotionOutput output = MakeOutput(3.0f);
    new (&output) MotionOutput();
    for (int i = 0; i < kFieldCount; ++i)
        EXPECT_TRUE(SameBits(Field(output, i), xformIdentity())) << i;
    EXPECT_EQ(output.m_GravityWeight, 0.0f);
    EXPECT_EQ(alignof(MotionOutput), 16u);
    // The seventh transform starts after exactly six others and the weight follows directly after
    // it, so an inserted field or padding would shift these offsets.
    EXPECT_EQ(offsetof(MotionOutput, m_PrevRightFootX), 6 * sizeof(xform));
    EXPECT_EQ(offsetof(MotionOutput, m_GravityWeight), 7 * sizeof(xform));
}

TEST(MotionOutputTest, CopyTouchesExactlyTheEnabledGroups)
{
    const MotionOutput source = MakeOutput(1.0f);
    for (const GroupCase& c : kGroupCases)
    {
        // The destination is rebuilt for each case because the call changes it; before keeps the
        // values that disabled groups must still hold.
        const MotionOutput before = MakeOutput(-2.0f);
        MotionOutput destination = before;
        MotionOutputCopy(&destination, &source, c.rootMotion, c.human, &c.mask);
        ExpectGroups(destination, source, before, c.enabled, c.name);
    }
}

TEST(MotionOutputTest, OverrideAndAdditiveBlendsTouchOnlyTheEnabledGroups)
{
    const MotionOutput source = MakeOutput(1.0f);
    for (const GroupCase& c : kGroupCases)
    {
        const MotionOutput before = MakeOutput(-2.0f);
        MotionOutput overridden = before;
        // Weight 1 must reproduce the source bit for bit, so the check used for MotionOutputCopy
        // applies here too.
        MotionOutputOverrideBlend(&overridden, &source, 1.0f, c.rootMotion, c.human, &c.mask);
        ExpectGroups(overridden, source, before, c.enabled, c.name);

        MotionOutput partly = before;
        MotionOutput added = before;
        MotionOutputOverrideBlend(&partly, &source, 0.5f, c.rootMotion, c.human, &c.mask);
        MotionOutputAdditiveBlend(&added, &source, 0.5f, c.rootMotion, c.human, &c.mask);
        for (int i = 0; i < kFieldCount; ++i)
        {
            const bool enabled = c.enabled[GroupOf(i)];
            // Comparing the two bools tests both directions: an enabled field must change and a
            // disabled one must not.
            EXPECT_EQ(SameBits(Field(partly, i), Field(before, i)), !enabled) << c.name << i;
            EXPECT_EQ(SameBits(Field(added, i), Field(before, i)), !enabled) << c.name << i;
        }
        // From -2 and a source weight of 1, the override gives -2 + 0.5 * 3 = -0.5 and the
        // additive blend gives -2 + 0.5 * 1 = -1.5. Both differ from the old value when group A is
        // on.
        EXPECT_EQ(partly.m_GravityWeight == before.m_GravityWeight, !c.enabled[0]) << c.name;
        EXPECT_EQ(added.m_GravityWeight == before.m_GravityWeight, !c.enabled[0]) << c.name;
    }
}

TEST(MotionOutputTest, BlendOfOneQuarterWeightLeavesTheRestToTheIdentity)
{
    const human::HumanPoseMask mask = FullMask();
    MotionOutput source = MakeOutput(1.0f);
    source.m_GravityWeight = 0.8f;
    const MotionOutput* sources[] = {&source};
    const float weights[] = {0.25f};
    // Starts with unrelated values to show that the blend replaces the destination instead of
    // mixing it in.
    MotionOutput destination = MakeOutput(5.0f);
    MotionOutputBlend(&destination, sources, weights, 1, true, true, &mask);
    for (int i = 0; i < kFieldCount; ++i)
    {
        const xform& s = Field(source, i);
        const xform& d = Field(destination, i);
        // Translation is just the weighted sum, so a source x of 1 at weight 0.25 ends as 0.25.
        ExpectLanesNear(d.t, 0.25f * s.t, 1e-6f, "t");
        // The 0.75 of weight that no source claims goes to the identity rotation, which adds to w
        // alone. The sum is shorter than unit length and has to be normalised.
        const float4 q = 0.25f * s.q + float4(0.0f, 0.0f, 0.0f, 0.75f);
        const float length = std::sqrt(dot(q, q));
        ExpectLanesNear(d.q, float4(q.x / length, q.y / length, q.z / length, q.w / length), 1e-6f, "q");
        // The source scales, such as 1.1, 2 and 0.5, leave no trace: the blended scale is exactly
        // one.
        EXPECT_TRUE(SameBits(d.s, float4(1.0f))) << i;
    }
    // Unlike translation, the gravity weight is divided by the sum of the weights: 0.25 * 0.8 /
    // 0.25 = 0.8.
    EXPECT_NEAR(destination.m_GravityWeight, 0.8f, 1e-6f);
}

TEST(MotionOutputTest, BlendWithZeroWeightsGivesIdentitiesAndResetsDisabledFields)
{
    const human::HumanPoseMask mask = FullMask();
    const MotionOutput a = MakeOutput(1.0f);
    const MotionOutput b = MakeOutput(2.0f);
    const MotionOutput* sources[] = {&a, &b};
    const float weights[] = {0.0f, 0.0f};
    MotionOutput destination = MakeOutput(5.0f);
    // Root motion without a human: the previous root and feet are disabled.
    MotionOutputBlend(&destination, sources, weights, 2, true, false, &mask);
    for (int i = 0; i < kFieldCount; ++i)
    {
        const xform& d = Field(destination, i);
        EXPECT_TRUE(SameBits(d.t, float4(0.0f))) << i;
        EXPECT_TRUE(SameBits(d.s, float4(1.0f))) << i;
        // A disabled rotation is reset to four zeros and not to the identity, so it must not be
        // used as a rotation.
        EXPECT_TRUE(SameBits(d.q, GroupOf(i) == 2 ? float4(0.0f) : quatIdentity())) << i;
    }
    // The weights sum to zero here, and the average must come out as 0 and not as the NaN of 0 /
    // 0.
    EXPECT_EQ(destination.m_GravityWeight, 0.0f);
}

TEST(MotionOutputTest, BlendTurnsOppositeRotationsTogetherAndDoesNotDivideTranslations)
{
    const human::HumanPoseMask mask = FullMask();
    MotionOutput a = MakeOutput(1.0f);
    MotionOutput b = a;
    for (int i = 0; i < kFieldCount; ++i)
    {
        // A quaternion and its negation are the same rotation. Summed without aligning the signs,
        // equal weights would give 0.5q - 0.5q = 0 and lose it.
        Field(b, i).q = -Field(a, i).q;
        Field(b, i).t = Field(a, i).t + float4(2.0f, 0.0f, -4.0f, 0.0f);
    }
    a.m_GravityWeight = 0.2f;
    b.m_GravityWeight = 0.6f;
    const MotionOutput* sources[] = {&a, &b};

    struct Case
    {
        float wa, wb;
        float gravity;
    };
    // Gravity is averaged over the weight sum: weights 1 and 1 give (0.2 + 0.6) / 2 = 0.4, and
    // 0.25 and 0.75 give 0.05 + 0.45 = 0.5. Translation is not, so weights 1 and 1 give the full
    // sum of both translations.
    const Case cases[] = {{0.5f, 0.5f, 0.4f}, {1.0f, 1.0f, 0.4f}, {0.25f, 0.75f, 0.5f}};
    for (const Case& c : cases)
    {
        const float weights[] = {c.wa, c.wb};
        MotionOutput destination;
        MotionOutputBlend(&destination, sources, weights, 2, true, true, &mask);
        for (int i = 0; i < kFieldCount; ++i)
        {
            const xform& d = Field(destination, i);
            ExpectLanesNear(d.q, Field(a, i).q, 1e-6f, "q");
            ExpectLanesNear(d.t, c.wa * Field(a, i).t + c.wb * Field(b, i).t, 1e-5f, "t");
        }
        EXPECT_NEAR(destination.m_GravityWeight, c.gravity, 1e-6f) << c.wa << " " << c.wb;
    }
}

TEST(MotionOutputTest, OverrideIsACopyFromWeightOneOrNaNAndInterpolatesBelow)
{
    const human::HumanPoseMask mask = FullMask();
    const MotionOutput source = MakeOutput(1.0f);
    const bool all[3] = {true, true, true};
    // A weight above one does not extrapolate past the source, and a NaN weight ends in the copy
    // instead of spreading into the fields.
    for (float w : {1.0f, 1.5f, std::numeric_limits<float>::quiet_NaN()})
    {
        const MotionOutput before = MakeOutput(-2.0f);
        MotionOutput destination = before;
        MotionOutputOverrideBlend(&destination, &source, w, true, true, &mask);
        ExpectGroups(destination, source, before, all, "copy");
    }

    MotionOutput before = MakeOutput(-2.0f);
    MotionOutput negated = source;
    for (int i = 0; i < kFieldCount; ++i)
        Field(negated, i).q = -Field(negated, i).q;
    MotionOutput destination = before;
    MotionOutput fromNegated = before;
    MotionOutputOverrideBlend(&destination, &source, 0.25f, true, true, &mask);
    MotionOutputOverrideBlend(&fromNegated, &negated, 0.25f, true, true, &mask);
    for (int i = 0; i < kFieldCount; ++i)
    {
        const xform& s = Field(source, i);
        const xform& b = Field(before, i);
        const xform& d = Field(destination, i);
        ExpectLanesNear(d.t, b.t + 0.25f * (s.t - b.t), 1e-6f, "t");
        // The shortest arc: a source rotation and its negation give the same result.
        ExpectLanesNear(Field(fromNegated, i).q, d.q, 1e-6f, "q");
        EXPECT_NEAR(dot(d.q, d.q), 1.0f, 1e-6f);
        // Scale is interpolated geometrically. In field 0, x goes from 0.8 towards 1.1 and gives
        // 0.8^0.75 * 1.1^0.25, about 0.866, where a linear step would give 0.875.
        const float4 expectedScale(std::pow(b.s.x, 0.75f) * std::pow(s.s.x, 0.25f),
            std::pow(b.s.y, 0.75f) * std::pow(s.s.y, 0.25f), std::pow(b.s.z, 0.75f) * std::pow(s.s.z, 0.25f), 1.0f);
        ExpectLanesNear(d.s, expectedScale, 1e-5f, "s");
    }
    EXPECT_NEAR(destination.m_GravityWeight, -2.0f + 0.25f * 3.0f, 1e-6f);
}

TEST(MotionOutputTest, OverrideScaleSignComesFromTheSourceOnlyAboveOneHalf)
{
    const human::HumanPoseMask mask = FullMask();
    struct Case
    {
        float weight;
        float sign;
    };
    // Destination scale x = +2, source -8.
    const Case cases[] = {{0.0f, 1.0f}, {0.5f, 1.0f}, {0.51f, -1.0f}, {0.99f, -1.0f}};
    for (const Case& c : cases)
    {
        MotionOutput destination;
        MotionOutput source;
        destination.m_DX.s = float4(2.0f, 1.0f, 1.0f, 1.0f);
        source.m_DX.s = float4(-8.0f, 1.0f, 1.0f, 1.0f);
        MotionOutputOverrideBlend(&destination, &source, c.weight, true, false, &mask);
        // The magnitude follows the geometric rule whatever the signs are. At 0.5 it is sqrt(2) *
        // sqrt(8) = 4 and still positive; at 0.51 it is about 4.06 and negative. Since 0.5 is
        // exact in a float, that case pins the comparison as strictly greater.
        const float magnitude = std::pow(2.0f, 1.0f - c.weight) * std::pow(8.0f, c.weight);
        EXPECT_NEAR(destination.m_DX.s.x, c.sign * magnitude, 1e-5f) << c.weight;
    }
}

TEST(MotionOutputTest, AdditiveComposesTheWeightedSourceAfterTheDestination)
{
    const human::HumanPoseMask mask = FullMask();
    // A quarter turn about y with a translation, onto a destination with a half turn about z.
    MotionOutput source;
    source.m_MotionX = xform{float4(1.0f, 2.0f, 0.0f, 0.0f), float4(0.0f, std::sqrt(0.5f), 0.0f, std::sqrt(0.5f)),
        float4(4.0f, 1.0f, 1.0f, 1.0f)};
    source.m_GravityWeight = 0.5f;
    MotionOutput destination;
    destination.m_MotionX = xform{float4(0.0f, 0.0f, 3.0f, 0.0f), float4(0.0f, 0.0f, 1.0f, 0.0f),
        float4(2.0f, 1.0f, 1.0f, 1.0f)};
    destination.m_GravityWeight = 0.25f;
    // The order matters: were the source applied outside the destination, its turn about y would
    // also swing the destination's translation of 3 along z towards x.
    MotionOutputAdditiveBlend(&destination, &source, 0.5f, true, false, &mask);
    const xform& d = destination.m_MotionX;
    // tw = (0.5, 1, 0); scaled by (2, 1, 1) = (1, 1, 0); a half turn about z gives (-1, -1, 0).
    ExpectLanesNear(d.t, float4(-1.0f, -1.0f, 3.0f, 0.0f), 1e-6f, "t");
    // qw = (0, w sin 45, 0, cos 45) normalised = (0, 1, 0, 2) / sqrt 5; after the half turn about z.
    const float root5 = std::sqrt(5.0f);
    ExpectLanesNear(d.q, float4(-1.0f / root5, 0.0f, 2.0f / root5, 0.0f), 1e-6f, "q");
    // The weight acts as an exponent on the source scale: 2 * 4^0.5 = 4. A linear mix of 1 and 4
    // would have given 2 * 2.5 = 5.
    ExpectLanesNear(d.s, float4(4.0f, 1.0f, 1.0f, 1.0f), 1e-6f, "s");
    // The weighted source is added without any averaging: 0.25 + 0.5 * 0.5 = 0.5.
    EXPECT_NEAR(destination.m_GravityWeight, 0.5f, 1e-7f);
}

TEST(MotionOutputTest, AdditiveNegativeSourceScaleFlipsTheSignAtEveryWeight)
{
    const human::HumanPoseMask mask = FullMask();
    for (float w : {0.0f, 0.3f, 1.0f, 2.0f})
    {
        MotionOutput source;
        MotionOutput destination = MakeOutput(1.0f);
        // The magnitude is one, which stays one under any exponent, so the sign is the sole effect
        // left to see. In contrast to the override blend, it applies even at weight 0, turning x
        // from 1.1 into -1.1.
        source.m_DX.s = float4(-1.0f, 1.0f, -1.0f, 1.0f);
        const float4 before = destination.m_DX.s;
        MotionOutputAdditiveBlend(&destination, &source, w, true, false, &mask);
        ExpectLanesNear(destination.m_DX.s, float4(-before.x, before.y, -before.z, before.w), 1e-6f, "s");
    }
}

TEST(MotionOutputTest, AdditiveIdentitySourceKeepsTranslationAndScaleAndNormalisesRotation)
{
    const human::HumanPoseMask mask = FullMask();
    const MotionOutput identity;
    MotionOutput destination = MakeOutput(1.0f);
    // A rotation of length 2, so that the normalising step has something to do; the rotations from
    // MakeOutput are already unit length.
    destination.m_MotionX.q = float4(0.0f, 0.0f, 0.0f, 2.0f);
    const MotionOutput before = destination;
    MotionOutputAdditiveBlend(&destination, &identity, 0.7f, true, false, &mask);
    // Covers groups A and B, the first four fields, because without human group C is not
    // processed.
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_TRUE(SameBits(Field(destination, i).t, Field(before, i).t)) << i;
        EXPECT_TRUE(SameBits(Field(destination, i).s, Field(before, i).s)) << i;
        ExpectLanesNear(Field(destination, i).q, normalize(Field(before, i).q), 1e-7f, "q");
    }
    ExpectLanesNear(destination.m_MotionX.q, quatIdentity(), 1e-7f, "normalised");
}
