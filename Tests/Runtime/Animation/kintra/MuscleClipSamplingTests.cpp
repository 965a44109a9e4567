/*
 * Checks how the curves of a muscle clip become transforms and a human pose, and how
 * XformTimesInverse behaves. The samplers evaluate a clip at a given time through a ClipMemory
 * cache, while ClipValuesToHumanPose and ClipStartValuesToHumanPose take curve values already laid
 * out in an array. An entry of -1 in the clip's m_IndexArray marks a value without a curve, and
 * the result then falls back to zero or the identity. The clips are built in the fixture's
 * allocator, and the caches come from a counting heap that must be empty again after each fixture
 * test.
 */
#include "Runtime/Animation/kintra/MuscleClipSampling.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "Runtime/Animation/kintra/MuscleClipValueNames.h"
#include "Tests/Runtime/Animation/kintra/KintraTestSupport.h"
#include "Tests/Runtime/Animation/kintra/MuscleClipTestSupport.h"

using namespace kintra;
using namespace kintra::animation;
using KintraTest::ExpectLanesNear;
using KintraTest::ExpectXformNear;
using KintraTest::MuscleClipBuilder;
using KintraTest::SameBits;

namespace
{
    // A goal takes seven consecutive values, three for translation and four for rotation, so goal
    // 2 starts 14 after the first.
    constexpr int kGoal2 = kMuscleClipGoalFirst + 14;

    // Owns the clips and caches of a test. Clips live in the allocator, and caches are recorded so
    // that TearDown can release them.
    struct MuscleClipSamplingFixture : public ::testing::Test
    {
        memory::ChainedAllocator allocator{1 << 16};
        KintraTest::CountingAllocator heap;
        std::vector<ClipMemory*> caches;

        // Builds a cache for the clip and keeps hold of it; the test must not destroy the returned
        // pointer itself.
        ClipMemory* Cache(const ClipMuscleConstant* clip)
        {
            caches.push_back(KintraTest::MakeClipCache(clip, heap));
            return caches.back();
        }

        void TearDown() override
        {
            for (ClipMemory* cache : caches)
                DestroyClipMemory(cache, heap);
            // Checked after the caches are destroyed, so a block that DestroyClipMemory left
            // behind fails the test.
            EXPECT_EQ(heap.LiveBlocks(), 0u);
        }
    };

    // Every value the pose takes from a clip set to junk, and the fields it keeps set to marks.
    human::HumanPose MarkedPose()
    {
        human::HumanPose pose;
        // The junk differs from the identity in translation, rotation and scale, so a root that is
        // not fully rewritten shows up.
        pose.m_RootX = xform{float4(5.0f), float4(0.5f), float4(3.0f)};
        pose.m_LookAtPosition = float4(1.0f, 2.0f, 3.0f, 4.0f);
        pose.m_LookAtWeight = float4(0.1f, 0.2f, 0.3f, 0.4f);
        for (int g = 0; g < human::kGoalCount; ++g)
        {
            // Translation and rotation are junk to be replaced, but the scale is a mark: the
            // conversion leaves a goal's scale alone, while it resets the scale of the root to
            // one. Adding g gives each goal its own mark, so a mix-up between goals would show.
            pose.m_GoalArray[g].m_X = xform{float4(7.0f), float4(0.5f), float4(2.0f + float(g))};
            pose.m_GoalArray[g].m_WeightT = 0.25f * float(g + 1);
            pose.m_GoalArray[g].m_WeightR = 0.125f * float(g + 1);
        }
        for (float& m : pose.m_DoFArray)
            m = 9.0f;
        for (hand::HandPose* h : {&pose.m_LeftHandPose, &pose.m_RightHandPose})
        {
            for (float& m : h->m_DoFArray)
                m = 9.0f;
            h->m_GrabX = xform{float4(1.5f), float4(0.5f), float4(2.5f)};
            h->m_Override = 0.6f;
            h->m_CloseOpen = 0.7f;
            h->m_InOut = 0.8f;
            h->m_Grab = 0.9f;
        }
        return pose;
    }

    // Checks what a clip has no values for: the look-at data, the goal weights and scales, and the
    // hand fields other than the fingers. These must come through a conversion bit for bit.
    void ExpectKeptFields(const human::HumanPose& actual, const human::HumanPose& before)
    {
        EXPECT_TRUE(SameBits(actual.m_LookAtPosition, before.m_LookAtPosition));
        EXPECT_TRUE(SameBits(actual.m_LookAtWeight, before.m_LookAtWeight));
        for (int g = 0; g < human::kGoalCount; ++g)
        {
            EXPECT_EQ(actual.m_GoalArray[g].m_WeightT, before.m_GoalArray[g].m_WeightT) << g;
            EXPECT_EQ(actual.m_GoalArray[g].m_WeightR, before.m_GoalArray[g].m_WeightR) << g;
            EXPECT_TRUE(SameBits(actual.m_GoalArray[g].m_X.s, before.m_GoalArray[g].m_X.s)) << g;
        }
        // The first index picks the hand and the second picks the actual or the earlier pose.
        const hand::HandPose* hands[2][2] = {{&actual.m_LeftHandPose, &before.m_LeftHandPose},
            {&actual.m_RightHandPose, &before.m_RightHandPose}};
        for (const auto& h : hands)
        {
            EXPECT_TRUE(SameBits(h[0]->m_GrabX, h[1]->m_GrabX));
            EXPECT_EQ(h[0]->m_Override, h[1]->m_Override);
            EXPECT_EQ(h[0]->m_CloseOpen, h[1]->m_CloseOpen);
            EXPECT_EQ(h[0]->m_InOut, h[1]->m_InOut);
            EXPECT_EQ(h[0]->m_Grab, h[1]->m_Grab);
        }
    }

    // Two keys, at times 0 and 1, so a linear curve has the value from + t * (to - from) in
    // between.
    std::vector<std::pair<float, float>> Ramp(float from, float to) { return {{0.0f, from}, {1.0f, to}}; }
}

TEST_F(MuscleClipSamplingFixture, ClipWithoutValueCurvesGivesIdentitiesAndReadsNoCurve)
{
    // The clip has curves, but none is bound to a value.
    ClipMuscleConstant* clip = MuscleClipBuilder().Linear(0, Ramp(1.0f, 2.0f)).Linear(1, Ramp(3.0f, 4.0f)).Build(allocator);
    // Cuts the link from values to curves after the build. The two curves still exist, which
    // separates having curves from having bound ones.
    for (int32_t& index : clip->m_IndexArray)
        index = -1;
    ClipMemory* cache = Cache(clip);
    xform sampled[6];
    SampleClipMotionX(sampled[0], clip, cache, 0.5f);
    SampleClipRootX(sampled[1], clip, cache, 0.5f);
    for (int g = 0; g < human::kGoalCount; ++g)
        SampleClipGoalX(sampled[2 + g], clip, cache, 0.5f, g);
    for (const xform& x : sampled)
        EXPECT_TRUE(SameBits(x, xformIdentity()));
    // An untouched cache proves that the identities came from the missing bindings and not from
    // evaluating a curve.
    EXPECT_TRUE(KintraTest::CacheUntouched(cache));
    EXPECT_FALSE(ClipHasMotionCurves(clip));

    // Large values, so that reading the array through a wrong index would be obvious in the pose.
    const float values[2] = {100.0f, 200.0f};
    const human::HumanPose before = MarkedPose();
    human::HumanPose pose = before;
    ClipValuesToHumanPose(clip, values, &pose);
    EXPECT_TRUE(SameBits(pose.m_RootX, xformIdentity()));
    for (int g = 0; g < human::kGoalCount; ++g)
    {
        // Translation and rotation are compared separately because the goal's scale keeps its mark
        // and is not one.
        EXPECT_TRUE(SameBits(pose.m_GoalArray[g].m_X.t, float4(0.0f))) << g;
        EXPECT_TRUE(SameBits(pose.m_GoalArray[g].m_X.q, quatIdentity())) << g;
    }
    for (float m : pose.m_DoFArray)
        EXPECT_EQ(m, 0.0f);
    for (int k = 0; k < hand::kDoFCount; ++k)
    {
        EXPECT_EQ(pose.m_LeftHandPose.m_DoFArray[k], 0.0f);
        EXPECT_EQ(pose.m_RightHandPose.m_DoFArray[k], 0.0f);
    }
    ExpectKeptFields(pose, before);
}

TEST_F(MuscleClipSamplingFixture, SamplersReadStreamedDenseAndConstantCurvesAtTheTime)
{
    MuscleClipBuilder builder;
    // Motion: translation streamed, rotation half a turn about y as constants.
    builder.Linear(0, Ramp(0.0f, 2.0f)).Linear(1, Ramp(1.0f, -1.0f)).Linear(2, {{0.0f, 4.0f}});
    // The w curve is bound to 0 on purpose. An unbound w counts as 1, which would turn the half
    // turn into a quarter turn.
    builder.Constant(4, 1.0f).Constant(6, 0.0f);
    // Root: x and the rotation's w dense at 10 frames per second.
    builder.DenseRate(10.0f, 0.0f).Dense(kMuscleClipRootFirst, {0.0f, 1.0f, 2.0f}).Dense(kMuscleClipRootFirst + 6,
        {2.0f, 2.0f, 2.0f});
    // Goal 2: z only, and a rotation whose only curve is q.x.
    builder.Constant(kGoal2 + 2, -3.0f).Constant(kGoal2 + 3, 1.0f);
    ClipMuscleConstant* clip = builder.Build(allocator);
    ClipMemory* cache = Cache(clip);

    xform motion;
    SampleClipMotionX(motion, clip, cache, 0.25f);
    // At 0.25 the ramps give x = 0.25 * 2 = 0.5 and y = 1 - 0.25 * 2 = 0.5, and the single key of
    // z holds 4 at any time.
    ExpectXformNear(motion, xform{float4(0.5f, 0.5f, 4.0f, 0.0f), float4(0.0f, 1.0f, 0.0f, 0.0f), float4(1.0f)}, 1e-6f);
    EXPECT_FALSE(KintraTest::CacheUntouched(cache));

    xform root;
    // At 10 frames per second, 0.15 lies halfway between frame 1 and frame 2, so x is midway
    // between 1 and 2.
    SampleClipRootX(root, clip, cache, 0.15f);
    // (0, 0, 0, 2) normalised.
    ExpectXformNear(root, xform{float4(1.5f, 0.0f, 0.0f, 0.0f), quatIdentity(), float4(1.0f)}, 1e-6f);

    xform goal;
    SampleClipGoalX(goal, clip, cache, 0.15f, 2);
    // Goal 2 has just q.x = 1, and the missing lanes come from the identity: (1, 0, 0, 1)
    // normalised is sqrt(0.5) in x and w.
    const float half = std::sqrt(0.5f);
    ExpectXformNear(goal, xform{float4(0.0f, 0.0f, -3.0f, 0.0f), float4(half, 0.0f, 0.0f, half), float4(1.0f)}, 1e-6f);
    for (int g : {0, 1, 3})
    {
        SampleClipGoalX(goal, clip, cache, 0.15f, g);
        EXPECT_TRUE(SameBits(goal, xformIdentity())) << g;
    }

    // Earlier times read the streamed curves again from their start.
    SampleClipMotionX(motion, clip, cache, 0.75f);
    ExpectLanesNear(motion.t, float4(1.5f, -0.5f, 4.0f, 0.0f), 1e-6f);
    // Steps back from 0.75 with the same cache, so state left by the later time must not affect
    // the result: x = 0.1 * 2 = 0.2 and y = 1 - 0.2 = 0.8.
    SampleClipMotionX(motion, clip, cache, 0.1f);
    ExpectLanesNear(motion.t, float4(0.2f, 0.8f, 4.0f, 0.0f), 1e-6f);
}

TEST_F(MuscleClipSamplingFixture, RotationOfFourZeroCurvesIsTheIdentity)
{
    MuscleClipBuilder builder;
    // All four lanes are bound, so no default w of 1 steps in and the length is really zero.
    // Normalising would divide by zero, hence the identity as the fallback.
    for (int v = 3; v < 7; ++v)
        builder.Constant(v, 0.0f);
    for (int v = kMuscleClipRootFirst + 3; v < kMuscleClipRootFirst + 7; ++v)
        builder.Constant(v, 0.0f);
    ClipMuscleConstant* clip = builder.Build(allocator);
    ClipMemory* cache = Cache(clip);
    xform motion;
    SampleClipMotionX(motion, clip, cache, 0.0f);
    EXPECT_TRUE(SameBits(motion, xformIdentity()));

    // One zero for each of the eight bound curves. The array path has to apply the same fallback
    // as the samplers.
    const float values[8] = {};
    human::HumanPose pose = MarkedPose();
    ClipValuesToHumanPose(clip, values, &pose);
    EXPECT_TRUE(SameBits(pose.m_RootX.q, quatIdentity()));
}

TEST_F(MuscleClipSamplingFixture, MotionCurvesAreTheFirstSevenValuesOnly)
{
    struct Case
    {
        std::vector<int> values;
        bool hasMotion;
    };
    // A single bound value from 0 to 6 is enough, whether it belongs to translation or rotation.
    // The fourth case tests the start of the root values, which must not count as motion.
    const Case cases[] = {
        {{0}, true},
        {{6}, true},
        {{3, 4}, true},
        {{kMuscleClipRootFirst}, false},
        {{kMuscleClipGoalFirst, kMuscleClipMuscleFirst, kMuscleClipRightHandFirst + 19}, false},
        {{}, false},
    };
    for (const Case& c : cases)
    {
        MuscleClipBuilder builder;
        for (int v : c.values)
            builder.Constant(v, 1.0f);
        EXPECT_EQ(ClipHasMotionCurves(builder.Build(allocator)), c.hasMotion) << c.values.size();
    }
}

TEST_F(MuscleClipSamplingFixture, CurveCountAddsTheThreeParts)
{
    // Three streamed curves, five dense curves with two frames, which need the 5 * 2 = 10 samples,
    // and seven constants: 3 + 5 + 7 = 15.
    Clip* curves = KintraTest::BuildClip(allocator, {}, 3, 5, 2, 10.0f, 0.0f, std::vector<float>(10, 0.0f),
        std::vector<float>(7, 1.0f));
    ClipMuscleConstant* clip = AllocateRecord<ClipMuscleConstant>(allocator);
    // A record whose m_Clip has not been set yet counts as having no curves.
    EXPECT_EQ(GetClipCurveCount(clip), 0u);
    clip->m_Clip = curves;
    EXPECT_EQ(GetClipCurveCount(clip), 15u);
}

TEST_F(MuscleClipSamplingFixture, PoseTakesRootGoalsMusclesAndFingersFromTheirCurves)
{
    MuscleClipBuilder builder;
    // Curve c carries the value listed c-th.
    const int bound[] = {0, kMuscleClipRootFirst, kMuscleClipRootFirst + 2, kMuscleClipRootFirst + 5,
        kMuscleClipGoalFirst + 7 + 1, kMuscleClipGoalFirst + 21 + 6, kMuscleClipMuscleFirst,
        kMuscleClipMuscleFirst + 51, kMuscleClipLeftHandFirst + 3, kMuscleClipRightHandFirst + 19};
    for (int v : bound)
        builder.Constant(v, 0.0f);
    ClipMuscleConstant* clip = builder.Build(allocator);
    const float values[10] = {100.0f, 1.0f, 2.0f, 3.0f, 4.0f, -2.0f, 0.5f, -0.5f, 0.25f, 0.75f};
    std::vector<ValueDelta> deltas;
    for (float v : values)
        deltas.push_back({v, 1000.0f + v});

    const human::HumanPose before = MarkedPose();
    human::HumanPose fromValues = before;
    human::HumanPose fromStart = before;
    ClipValuesToHumanPose(clip, values, &fromValues);
    ClipStartValuesToHumanPose(clip, deltas.data(), &fromStart);
    // Both conversions must give the same pose, since the start values equal the plain ones.
    for (const human::HumanPose* pose : {&fromValues, &fromStart})
    {
        ExpectLanesNear(pose->m_RootX.t, float4(1.0f, 0.0f, 2.0f, 0.0f), 0.0f, "root t");
        // Only z is bound, with 3, and w defaults to 1. The length of (0, 0, 3, 1) is sqrt(10).
        ExpectLanesNear(pose->m_RootX.q, float4(0.0f, 0.0f, 3.0f, 1.0f) * (1.0f / std::sqrt(10.0f)), 1e-7f, "root q");
        EXPECT_TRUE(SameBits(pose->m_RootX.s, float4(1.0f)));
        ExpectLanesNear(pose->m_GoalArray[1].m_X.t, float4(0.0f, 4.0f, 0.0f, 0.0f), 0.0f, "goal 1");
        EXPECT_TRUE(SameBits(pose->m_GoalArray[1].m_X.q, quatIdentity()));
        // The only rotation value of goal 3 is its w, -2: normalised to -1.
        ExpectLanesNear(pose->m_GoalArray[3].m_X.q, float4(0.0f, 0.0f, 0.0f, -1.0f), 1e-7f, "goal 3");
        for (int g : {0, 2})
            EXPECT_TRUE(SameBits(pose->m_GoalArray[g].m_X.t, float4(0.0f))) << g;
        for (int m = 0; m < human::kMuscleCount; ++m)
            EXPECT_EQ(pose->m_DoFArray[m], m == 0 ? 0.5f : (m == 51 ? -0.5f : 0.0f)) << m;
        // The two hands have separate ranges of values, so a finger bound in one must leave the
        // other hand at zero.
        for (int k = 0; k < hand::kDoFCount; ++k)
        {
            EXPECT_EQ(pose->m_LeftHandPose.m_DoFArray[k], k == 3 ? 0.25f : 0.0f) << k;
            EXPECT_EQ(pose->m_RightHandPose.m_DoFArray[k], k == 19 ? 0.75f : 0.0f) << k;
        }
        ExpectKeptFields(*pose, before);
    }
}

TEST(XformTimesInverseTest, TransformTimesItsOwnInverseIsTheIdentity)
{
    // Includes negative and uneven scales. These cancel here because both factors share the same
    // axes, which does not hold for two different transforms.
    const xform cases[] = {
        xformIdentity(),
        xform{float4(1.0f, -2.0f, 3.0f, 0.0f), normalize(float4(0.3f, -0.2f, 0.1f, 0.9f)), float4(2.0f, 0.5f, -1.5f, 1.0f)},
        xform{float4(-40.0f, 0.5f, 7.0f, 0.0f), float4(0.0f, 1.0f, 0.0f, 0.0f), float4(0.01f, 100.0f, 3.0f, 1.0f)},
        xform{float4(0.0f, 0.0f, 9.0f, 0.0f), normalize(float4(-0.7f, 0.1f, 0.7f, -0.1f)), float4(-1.0f)},
    };
    for (const xform& b : cases)
    {
        xform result;
        XformTimesInverse(result, b, b);
        // The tolerance is wider than elsewhere because rounding grows with translations such as
        // -40 and scales such as 0.01 and 100.
        ExpectXformNear(result, xformIdentity(), 2e-5f);
    }
}

TEST(XformTimesInverseTest, UndoesACompositionAndAllowsTheOutputToBeAnInput)
{
    // Uniform scales, so that the composition can be undone.
    const xform a{float4(1.0f, 2.0f, 3.0f, 0.0f), normalize(float4(0.1f, 0.5f, -0.3f, 0.8f)), float4(1.5f)};
    const xform b{float4(-4.0f, 0.5f, 2.0f, 0.0f), normalize(float4(-0.2f, 0.1f, 0.6f, 0.7f)), float4(2.0f)};
    const xform ab = xformMul(a, b);
    xform result;
    XformTimesInverse(result, ab, b);
    ExpectXformNear(result, a, 2e-5f);

    // The output may be the same object as either input. Bit equality with the separate result
    // shows that no input lane is overwritten before it has been read.
    xform intoA = ab;
    XformTimesInverse(intoA, intoA, b);
    EXPECT_TRUE(SameBits(intoA, result));
    xform intoB = b;
    XformTimesInverse(intoB, ab, intoB);
    EXPECT_TRUE(SameBits(intoB, result));

    // The fourth lane of the translation is a's: b's does not leak through the inverse.
    xform aw = a;
    xform bw = b;
    aw.t.w = 0.5f;
    bw.t.w = 3.0f;
    XformTimesInverse(result, aw, bw);
    EXPECT_EQ(result.t.w, 0.5f);
}

TEST(XformTimesInverseTest, ZeroScaleGivesTheLargestFiniteReciprocal)
{
    struct Case
    {
        float bScale;
        float aScale;
        float result;
    };
    // The reciprocal of a zero scale is kFloatMax with the sign of the zero, not infinity.
    // Multiplying by a's scale can still overflow: 2 * kFloatMax is infinity, while 0.5 *
    // kFloatMax is about 1.7e38. With -0 and -2 the signs cancel, so the infinity is positive.
    const Case cases[] = {
        {0.0f, 1.0f, kFloatMax},
        {-0.0f, 1.0f, -kFloatMax},
        {0.0f, 2.0f, INFINITY},
        {0.0f, 0.5f, 1.70141173e38f},
        {-0.0f, -2.0f, INFINITY},
        {4.0f, 2.0f, 0.5f},
    };
    for (const Case& c : cases)
    {
        const xform a{float4(0.0f), quatIdentity(), float4(c.aScale, 1.0f, 1.0f, 1.0f)};
        const xform b{float4(0.0f), quatIdentity(), float4(c.bScale, 1.0f, 1.0f, 1.0f)};
        xform result;
        XformTimesInverse(result, a, b);
        EXPECT_EQ(result.s.x, c.result) << c.bScale << " " << c.aScale;
        // The y axis has scale one on both sides and must not be disturbed by the extreme x axis.
        EXPECT_EQ(result.s.y, 1.0f);
    }
}
