/*
 * Checks root motion sampling against a small clip whose motion is also known as a formula. The
 * fixture builds curves that reproduce MotionAt, and the tests change clip fields, evaluate at a
 * previous and a current normalized time, and compare the results with transforms composed from
 * MotionAt. TimeOf turns normalized times into clip seconds, while Between and Finished rebuild
 * the expected delta. Clips live in the fixture's allocator; sampling caches come from a counting
 * heap and are released in TearDown, which also checks for leaks. Settings changed on the shared
 * clip persist within a test, so they are reset before the next one is tried.
 */
#include "Runtime/Animation/kintra/ClipRootMotion.h"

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
    // With a start other than 0 and a length other than 1 s, normalized time and clip seconds
    // differ at both ends, so a missing offset or scale shows up in the results.
    constexpr float kStart = 1.0f;
    constexpr float kStop = 3.0f;

    // Divides by the length without a guard, so v must not be all zero.
    float4 Normalized(const float4& v)
    {
        const float length = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z + v.w * v.w);
        return float4(v.x / length, v.y / length, v.z / length, v.w / length);
    }

    // The motion the fixture's curves describe at a clip time in 0 .. 3 s: a walk forward while
    // turning half a turn about y between 1 and 3 s.
    xform MotionAt(float time)
    {
        // u is 0 at the start and 1 at the stop, but is not clamped: at 0.5 s it is -0.25, which
        // the curves also cover. The position goes from (0, 1, 0) to (4, 1.5, -2).
        const float u = (time - kStart) / (kStop - kStart);
        // The rotation blends y and w linearly and then normalizes, as separate curves would, so
        // the turn is not at constant speed. At u = 0.5 it is a quarter turn; at u = 1 it is (0,
        // 1, 0, 0), where w is 0.
        return xform{float4(2.0f * (time - kStart), 1.0f + 0.5f * u, -2.0f * u, 0.0f),
            Normalized(float4(0.0f, u, 0.0f, 1.0f - u)), float4(1.0f)};
    }

    // Maps 0.25 to 1.5 s and 0.875 to 2.75 s. There is no wrapping or clamping, so callers pass
    // the time they expect after either has been applied.
    float TimeOf(float x) { return kStart + (kStop - kStart) * x; }

    // The delta's rotation as its finishing leaves it: about y only, w not negative.
    xform Finished(xform delta)
    {
        // A half turn has w = 0, and the division below would not be finite. With 1e-6 in its
        // place, y = 1 becomes 1e6 and normalizes back to y near 1 and w near 1e-6.
        const float w = delta.q.w == 0.0f ? 1e-6f : delta.q.w;
        // Dividing by w also picks the sign: (0, -0.5, 0, -0.5) becomes (0, 1, 0, 1) before
        // normalizing, the same rotation with a positive w.
        delta.q = Normalized(float4(0.0f, delta.q.y / w, 0.0f, 1.0f));
        delta.s = float4(1.0f);
        return delta;
    }

    // b seen from a, unit scales.
    xform Between(const xform& a, const xform& b) { return xformMul(xformInverse(a), b); }

    struct ClipRootMotionFixture : public ::testing::Test
    {
        // Clips are not released one by one, so a test can build another and simply repoint clip.
        memory::ChainedAllocator allocator{1 << 16};
        KintraTest::CountingAllocator heap;
        // Owns the caches handed out by Cache; the pointers tests hold are valid until TearDown.
        std::vector<ClipMemory*> caches;
        ClipMuscleConstant* clip = nullptr;

        void SetUp() override
        {
            MuscleClipBuilder builder;
            // T.x dense at 2 frames per second, the rest streamed; the curves begin a second before
            // the clip's start.
            builder.DenseRate(2.0f, 0.0f).Dense(0, {-2.0f, -1.0f, 0.0f, 1.0f, 2.0f, 3.0f, 4.0f});
            // Values 0 to 2 are the translation and 3 to 6 the rotation's x, y, z, w. Each line
            // must agree with MotionAt: value 1 rises 0.25 per second from 0.75, so it is 1 at the
            // start and 1.5 at the stop. Values 3 and 5 have no curve, since the rotation is about
            // y only.
            builder.Linear(1, {{0.0f, 0.75f}, {kStop, 1.5f}}).Linear(2, {{0.0f, 1.0f}, {kStop, -2.0f}});
            builder.Linear(4, {{0.0f, -0.5f}, {kStop, 1.0f}}).Linear(6, {{0.0f, 1.5f}, {kStop, 0.0f}});
            clip = builder.Build(allocator);
            clip->m_StartTime = kStart;
            clip->m_StopTime = kStop;
            clip->m_MotionStartX = MotionAt(kStart);
            clip->m_MotionStopX = MotionAt(kStop);
            // Most expectations compare heights with MotionAt directly. With this setting on, the
            // start's height of 1 would be subtracted from them.
            clip->m_KeepOriginalPositionY = false;
        }

        void TearDown() override
        {
            // The caches must go before the block count is read, or each one would be reported as
            // a leak.
            for (ClipMemory* cache : caches)
                DestroyClipMemory(cache, heap);
            EXPECT_EQ(heap.LiveBlocks(), 0u);
        }

        ClipMemory* Cache(const ClipMuscleConstant* c)
        {
            caches.push_back(KintraTest::MakeClipCache(c, heap));
            return caches.back();
        }

        // Reads clip at the time of the call, so field changes made since the last call take
        // effect. Each call gets a fresh cache, which keeps sampling state from one evaluation out
        // of the next.
        MotionOutput Evaluate(float previous, float current, float cycleOffset = 0.0f, bool reverse = false)
        {
            ClipSampleInput input;
            input.m_PreviousNormalizedTime = previous;
            input.m_NormalizedTime = current;
            input.m_CycleOffset = cycleOffset;
            input.m_Reverse = reverse;
            MotionOutput output;
            EvaluateClipRootMotion(clip, &input, &output, Cache(clip));
            return output;
        }
    };
}

TEST_F(ClipRootMotionFixture, WithoutAMotionXCurveNothingIsSampledAndStartAndStopStay)
{
    // Clearing all indices and then restoring 1 to 6 leaves value 0 as the only motion value
    // without a curve, so it alone decides whether motion is sampled.
    for (int32_t& index : clip->m_IndexArray)
        index = -1;
    // Every other motion value still has a curve.
    for (int v = 1; v < 7; ++v)
        clip->m_IndexArray[v] = 0;
    MotionOutput output;
    // A recognizable value that is neither identity nor a possible result: fields still holding it
    // were not written, while the delta and the motion must have been reset.
    const xform mark{float4(3.0f), float4(0.5f), float4(2.0f)};
    output.m_DX = output.m_MotionX = output.m_MotionStartX = output.m_MotionStopX = output.m_PrevRootX = mark;
    output.m_GravityWeight = 0.75f;
    ClipSampleInput input;
    input.m_PreviousNormalizedTime = 0.2f;
    input.m_NormalizedTime = 0.6f;
    ClipMemory* cache = Cache(clip);
    EvaluateClipRootMotion(clip, &input, &output, cache);
    EXPECT_TRUE(KintraTest::CacheUntouched(cache));
    EXPECT_TRUE(SameBits(output.m_DX, xformIdentity()));
    EXPECT_TRUE(SameBits(output.m_MotionX, xformIdentity()));
    EXPECT_TRUE(SameBits(output.m_MotionStartX, mark));
    EXPECT_TRUE(SameBits(output.m_MotionStopX, mark));
    EXPECT_TRUE(SameBits(output.m_PrevRootX, mark));
    EXPECT_EQ(output.m_GravityWeight, 0.75f);
}

TEST_F(ClipRootMotionFixture, DeltaWithoutLoopingRunsFromThePreviousToTheCurrentTime)
{
    struct Case
    {
        float previous, current;
        float xPrevious, xCurrent;
    };
    // The x columns are the times expected after clamping to 0 .. 1: -0.5 becomes 0, so that delta
    // starts at the clip's start. A current time before the previous one gives a delta that runs
    // backwards.
    const Case cases[] = {
        {0.25f, 0.5f, 0.25f, 0.5f},
        {0.75f, 0.25f, 0.75f, 0.25f},
        {-0.5f, 0.5f, 0.0f, 0.5f},
        // Both clamp to the stop: an identity delta within rounding.
        {1.3f, 1.5f, 1.0f, 1.0f},
    };
    for (const Case& c : cases)
    {
        const MotionOutput output = Evaluate(c.previous, c.current);
        const xform previous = MotionAt(TimeOf(c.xPrevious));
        const xform current = MotionAt(TimeOf(c.xCurrent));
        ExpectXformNear(output.m_MotionX, current, 1e-5f, "motion");
        ExpectXformNear(output.m_DX, Finished(Between(previous, current)), 1e-5f, "delta");
        EXPECT_GE(output.m_DX.q.w, 0.0f);
        EXPECT_TRUE(SameBits(output.m_DX.s, float4(1.0f)));
        ExpectXformNear(output.m_MotionStartX, MotionAt(kStart), 1e-6f, "start");
        ExpectXformNear(output.m_MotionStopX, MotionAt(kStop), 1e-6f, "stop");
    }

    // Equal times: exactly the identity, while the motion is still sampled.
    const MotionOutput output = Evaluate(0.3f, 0.3f);
    EXPECT_TRUE(SameBits(output.m_DX, xformIdentity()));
    ExpectXformNear(output.m_MotionX, MotionAt(TimeOf(0.3f)), 1e-5f, "motion");
}

TEST_F(ClipRootMotionFixture, LoopingDeltaCarriesTheMotionAcrossTheLoopBoundary)
{
    clip->m_LoopTime = true;
    const xform start = MotionAt(kStart);
    const xform stop = MotionAt(kStop);
    enum Way { kPlain, kForwardOverEnd, kBackwardOverStart, kNone };
    struct Case
    {
        float previous, current, offset;
        bool reverse;
        float xPrevious, xCurrent;
        Way way;
    };
    // Times are wrapped first, then the size of the step picks the way: wrapped steps of 0.6 and
    // 0.8 cross the boundary, while exactly 0.5 stays plain in both directions. 0.25 and 0.75 are
    // exact in binary, so that limit is hit precisely. From 0.25 to 1.25 both wrap to 0.25, and a
    // whole lap yields no delta.
    const Case cases[] = {
        {0.9f, 0.1f, 0.0f, false, 0.9f, 0.1f, kForwardOverEnd},
        {1.9f, 2.1f, 0.0f, false, 0.9f, 0.1f, kForwardOverEnd},
        {0.1f, 0.9f, 0.0f, false, 0.1f, 0.9f, kBackwardOverStart},
        {0.25f, 0.75f, 0.0f, false, 0.25f, 0.75f, kPlain},
        {0.75f, 0.25f, 0.0f, false, 0.75f, 0.25f, kPlain},
        {0.25f, 1.25f, 0.0f, false, 0.25f, 0.25f, kNone},
        // The input's offset shifts both times across the end.
        {0.4f, 0.6f, 0.5f, false, 0.9f, 0.1f, kForwardOverEnd},
        // Playing backwards: 0.1 -> 0.2 is 0.9 -> 0.8 in the clip.
        {0.1f, 0.2f, 0.0f, true, 0.9f, 0.8f, kPlain},
        {0.8f, 1.2f, 0.0f, true, 0.2f, 0.8f, kBackwardOverStart},
    };
    for (const Case& c : cases)
    {
        const MotionOutput output = Evaluate(c.previous, c.current, c.offset, c.reverse);
        const xform previous = MotionAt(TimeOf(c.xPrevious));
        const xform current = MotionAt(TimeOf(c.xCurrent));
        xform target = current;
        // The current pose is placed as if the clip continued past its end. For 0.9 -> 0.1, the
        // piece from the start to 0.1 is (0.4, 0.05, -0.2); turned by the stop's half turn and
        // added to (4, 1.5, -2), it lands at (3.6, 1.55, -1.8). Backwards, the piece from the stop
        // is attached to the start instead.
        if (c.way == kForwardOverEnd)
            target = xformMul(stop, Between(start, current));
        else if (c.way == kBackwardOverStart)
            target = xformMul(start, Between(stop, current));
        const xform expected = c.way == kNone ? xformIdentity() : Finished(Between(previous, target));
        ExpectXformNear(output.m_MotionX, current, 1e-5f, "motion");
        ExpectXformNear(output.m_DX, expected, 2e-5f, "delta");
    }
}

TEST_F(ClipRootMotionFixture, ClipTimesBeforeTheStartAndTheClipsOwnOffset)
{
    clip->m_LoopTime = true;
    // -0.25 keeps its sign: the curves are sampled half a second before the start.
    MotionOutput output = Evaluate(-0.25f, -0.25f);
    // -0.25 maps to 0.5 s, where x is 2 * (0.5 - 1) = -1. Wrapping it to 0.75 would give x = 3
    // instead.
    ExpectXformNear(output.m_MotionX, MotionAt(kStart - 0.5f), 1e-6f, "before the start");
    EXPECT_NEAR(output.m_MotionX.t.x, -1.0f, 1e-6f);
    EXPECT_TRUE(SameBits(output.m_DX, xformIdentity()));

    // The clip's offset and the input's add up.
    clip->m_CycleOffset = 0.25f;
    // 0.5 + 0.25 + 0.125 = 0.875, which is 2.75 s in the clip.
    output = Evaluate(0.5f, 0.5f, 0.125f);
    ExpectXformNear(output.m_MotionX, MotionAt(TimeOf(0.875f)), 1e-5f, "offset");
    // Without looping neither offset counts.
    clip->m_LoopTime = false;
    output = Evaluate(0.5f, 0.5f, 0.125f);
    ExpectXformNear(output.m_MotionX, MotionAt(TimeOf(0.5f)), 1e-5f, "no loop");
}

TEST_F(ClipRootMotionFixture, OnlyTheRotationAboutTheVerticalAxisIsKept)
{
    MuscleClipBuilder builder;
    // Constant curves make the sampled time irrelevant. Value 0 needs a curve even though it is 0,
    // because without one the motion would not be sampled at all.
    builder.Constant(0, 0.0f).Constant(3, 0.1073f).Constant(4, 0.3577f).Constant(5, 0.0715f).Constant(6, 0.9249f);
    clip = builder.Build(allocator);
    clip->m_MotionStartX.q = Normalized(float4(0.3f, 0.5f, 0.1f, 0.8f));
    // Half a turn about x: no vertical part.
    clip->m_MotionStopX.q = float4(1.0f, 0.0f, 0.0f, 0.0f);
    clip->m_MotionStopX.s = float4(0.5f, 2.0f, 3.0f, 1.0f);
    clip->m_KeepOriginalPositionY = false;
    const MotionOutput output = Evaluate(0.0f, 0.5f);
    // x and z are dropped and the rest normalized again: 0.3577 / 0.9249 is about 0.3867, and (0,
    // 0.3867, 0, 1) normalizes to about (0, 0.3607, 0, 0.9327).
    ExpectLanesNear(output.m_MotionX.q, float4(0.0f, 0.36066f, 0.0f, 0.93270f), 1e-4f, "motion");
    ExpectLanesNear(output.m_MotionStartX.q, Normalized(float4(0.0f, 0.5f, 0.0f, 0.8f)), 1e-6f, "start");
    // With both y and w at 0 nothing is left to normalize, and the result must be exactly the
    // identity rather than NaN.
    EXPECT_TRUE(SameBits(output.m_MotionStopX.q, quatIdentity()));
    EXPECT_TRUE(SameBits(output.m_MotionStopX.s, float4(0.5f, 2.0f, 3.0f, 1.0f)));
    EXPECT_TRUE(SameBits(output.m_MotionX.s, float4(1.0f)));
    EXPECT_TRUE(SameBits(output.m_DX.s, float4(1.0f)));
}

TEST_F(ClipRootMotionFixture, OrientationOffsetTurnsAboutYWithTheHalfAngleClamped)
{
    struct Case
    {
        float degrees;
        float4 rotation;
    };
    // The half angle stops at a quarter turn either way, so 270 and 360 degrees give the same
    // rotation as 180, and 360 does not come back to the identity. At the limit w stays slightly
    // above 0, which the 1e-7 tolerance below can tell from 0.
    const Case cases[] = {
        {0.0f, quatIdentity()},
        {90.0f, float4(0.0f, 0.7071068f, 0.0f, 0.7071068f)},
        {-90.0f, float4(0.0f, -0.7071068f, 0.0f, 0.7071068f)},
        {180.0f, float4(0.0f, 1.0f, 0.0f, 9.1e-7f)},
        {270.0f, float4(0.0f, 1.0f, 0.0f, 9.1e-7f)},
        {360.0f, float4(0.0f, 1.0f, 0.0f, 9.1e-7f)},
        {-270.0f, float4(0.0f, -1.0f, 0.0f, 9.1e-7f)},
    };
    for (const Case& c : cases)
    {
        clip->m_OrientationOffsetY = c.degrees;
        const MotionOutput output = Evaluate(0.25f, 0.5f);
        // The start has no rotation of its own.
        ExpectLanesNear(output.m_MotionStartX.q, c.rotation, 1e-7f, "start");
        // The offset is multiplied on the right of the sampled rotation.
        ExpectLanesNear(output.m_MotionX.q, quatMul(MotionAt(TimeOf(0.5f)).q, c.rotation), 1e-6f, "motion");
        // Turning every transform alike leaves the delta's rotation alone.
        ExpectLanesNear(output.m_DX.q, Finished(Between(MotionAt(TimeOf(0.25f)), MotionAt(TimeOf(0.5f)))).q, 1e-5f,
            "delta");
    }
}

TEST_F(ClipRootMotionFixture, LevelRaisesMotionStartAndStopButNotTheDelta)
{
    const MotionOutput flat = Evaluate(0.25f, 0.5f);
    clip->m_Level = 0.25f;
    const MotionOutput raised = Evaluate(0.25f, 0.5f);
    const xform* pairs[3][2] = {{&flat.m_MotionX, &raised.m_MotionX}, {&flat.m_MotionStartX, &raised.m_MotionStartX},
        {&flat.m_MotionStopX, &raised.m_MotionStopX}};
    // The level goes into the height only; x and the rotation must match to the bit. The previous
    // pose is raised by the same amount, so the difference between the two poses cancels it.
    for (const auto& p : pairs)
    {
        EXPECT_FLOAT_EQ(p[1]->t.y, p[0]->t.y + 0.25f);
        EXPECT_EQ(p[1]->t.x, p[0]->t.x);
        EXPECT_TRUE(SameBits(p[1]->q, p[0]->q));
    }
    ExpectXformNear(raised.m_DX, flat.m_DX, 1e-6f, "delta");
}

TEST_F(ClipRootMotionFixture, KeepOriginalSettingsMeasureFromTheStart)
{
    // A start away from the origin, turned a quarter about y.
    const float half = std::sqrt(0.5f);
    // Only the clip's stored start changes here; the curves still follow MotionAt. The start
    // therefore no longer equals the motion sampled at 1 s, which separates the two sources in the
    // checks below.
    const xform start{float4(0.5f, 2.0f, -0.25f, 0.0f), float4(0.0f, half, 0.0f, half), float4(1.0f)};
    clip->m_MotionStartX = start;
    const MotionOutput plain = Evaluate(0.25f, 0.5f);
    const xform current = MotionAt(TimeOf(0.5f));

    clip->m_KeepOriginalOrientation = true;
    clip->m_OrientationOffsetY = 90.0f;
    MotionOutput output = Evaluate(0.25f, 0.5f);
    const float4 offset(0.0f, half, 0.0f, half);
    // The start's own quarter turn is removed before the offset is applied. If it were kept, the
    // two quarters would add up to a half turn.
    ExpectLanesNear(output.m_MotionStartX.q, offset, 1e-6f, "start is the offset alone");
    ExpectLanesNear(output.m_MotionX.q, quatMul(quatMul(quatConj(start.q), current.q), offset), 1e-6f, "motion");
    ExpectLanesNear(output.m_MotionStopX.q, quatMul(quatMul(quatConj(start.q), MotionAt(kStop).q), offset), 1e-6f,
        "stop");
    ExpectLanesNear(output.m_DX.q, plain.m_DX.q, 1e-5f, "delta rotation");
    clip->m_KeepOriginalOrientation = false;
    clip->m_OrientationOffsetY = 0.0f;

    clip->m_KeepOriginalPositionY = true;
    output = Evaluate(0.25f, 0.5f);
    EXPECT_EQ(output.m_MotionStartX.t.y, 0.0f);
    // The start's height of 2 is subtracted: the motion goes from 1.25 to -0.75 and the stop from
    // 1.5 to -0.5.
    EXPECT_FLOAT_EQ(output.m_MotionX.t.y, current.t.y - 2.0f);
    EXPECT_FLOAT_EQ(output.m_MotionStopX.t.y, MotionAt(kStop).t.y - 2.0f);
    EXPECT_EQ(output.m_MotionX.t.x, plain.m_MotionX.t.x);
    ExpectXformNear(output.m_DX, plain.m_DX, 1e-5f, "delta");
    clip->m_KeepOriginalPositionY = false;

    clip->m_KeepOriginalPositionXZ = true;
    output = Evaluate(0.25f, 0.5f);
    ExpectLanesNear(output.m_MotionStartX.t, float4(0.0f, 2.0f, 0.0f, 0.0f), 0.0f, "start");
    // The start's x and z are subtracted along the clip's axes, without undoing the start's
    // quarter turn: (2, 1.25, -1) becomes (1.5, 1.25, -0.75). The height is left alone.
    ExpectLanesNear(output.m_MotionX.t, current.t - float4(0.5f, 0.0f, -0.25f, 0.0f), 1e-6f, "motion");
    ExpectXformNear(output.m_DX, plain.m_DX, 1e-5f, "delta");
}

TEST_F(ClipRootMotionFixture, LoopBlendSettingsTakeTheStartsValuesAndClearTheDelta)
{
    const float half = std::sqrt(0.5f);
    clip->m_MotionStartX = xform{float4(0.5f, 2.0f, -0.25f, 0.0f), float4(0.0f, half, 0.0f, half), float4(1.0f)};
    clip->m_Level = 0.5f;
    const MotionOutput plain = Evaluate(0.25f, 0.5f);

    clip->m_LoopBlendOrientation = true;
    MotionOutput output = Evaluate(0.25f, 0.5f);
    // The motion and the stop take the start's rotation itself, so the bits must agree. With the
    // previous pose turned the same way, no rotation is left in the delta.
    EXPECT_TRUE(SameBits(output.m_MotionX.q, output.m_MotionStartX.q));
    EXPECT_TRUE(SameBits(output.m_MotionStopX.q, output.m_MotionStartX.q));
    ExpectLanesNear(output.m_MotionStartX.q, clip->m_MotionStartX.q, 1e-6f, "start");
    EXPECT_TRUE(SameBits(output.m_DX.q, quatIdentity()));
    // Both ends now face the same way: the translation delta is seen from the start's heading.
    EXPECT_NE(output.m_DX.t.x, 0.0f);
    clip->m_LoopBlendOrientation = false;

    // The start's y after the keep settings, plus the level.
    clip->m_LoopBlendPositionY = true;
    for (bool keepY : {false, true})
    {
        clip->m_KeepOriginalPositionY = keepY;
        output = Evaluate(0.25f, 0.5f);
        // The start's height of 2 gives 2.5 with the level; with the keep setting it is first
        // reduced to 0, which gives 0.5.
        const float y = (keepY ? 0.0f : 2.0f) + 0.5f;
        for (const xform* x : {&output.m_MotionX, &output.m_MotionStartX, &output.m_MotionStopX})
            EXPECT_FLOAT_EQ(x->t.y, y) << keepY;
        EXPECT_EQ(output.m_DX.t.y, 0.0f);
        EXPECT_NEAR(output.m_DX.t.x, plain.m_DX.t.x, 1e-5f);
        ExpectLanesNear(output.m_DX.q, plain.m_DX.q, 1e-6f, "rotation");
    }
    clip->m_LoopBlendPositionY = false;
    clip->m_KeepOriginalPositionY = false;

    clip->m_LoopBlendPositionXZ = true;
    output = Evaluate(0.25f, 0.5f);
    for (const xform* x : {&output.m_MotionX, &output.m_MotionStartX, &output.m_MotionStopX})
    {
        EXPECT_EQ(x->t.x, 0.5f);
        EXPECT_EQ(x->t.z, -0.25f);
    }
    // Both poses hold the same x and z, and a turn about y cannot mix height into them, so these
    // components are exactly 0 while the height still changes.
    EXPECT_EQ(output.m_DX.t.x, 0.0f);
    EXPECT_EQ(output.m_DX.t.z, 0.0f);
    EXPECT_NEAR(output.m_DX.t.y, plain.m_DX.t.y, 1e-5f);
}

TEST_F(ClipRootMotionFixture, HalfTurnDeltaKeepsATinyPositiveW)
{
    // From the start (no turn) to the stop (half a turn about y), without looping.
    const MotionOutput output = Evaluate(0.0f, 1.0f);
    // y may come out as 1 or -1: rounding can leave w a hair to either side of 0, and making w
    // positive flips y with it. Both describe the same half turn.
    EXPECT_NEAR(std::fabs(output.m_DX.q.y), 1.0f, 1e-6f);
    EXPECT_GT(output.m_DX.q.w, 0.0f);
    EXPECT_LT(output.m_DX.q.w, 1e-5f);
    EXPECT_EQ(output.m_DX.q.x, 0.0f);
    EXPECT_EQ(output.m_DX.q.z, 0.0f);
}

TEST_F(ClipRootMotionFixture, StartAndStopKeepTheClipsScales)
{
    // Different scales on the two ends show that each is passed on from its own field, while the
    // delta keeps unit scale.
    clip->m_MotionStartX.s = float4(2.0f, 2.0f, 2.0f, 1.0f);
    clip->m_MotionStopX.s = float4(0.5f, 1.0f, 3.0f, 1.0f);
    const MotionOutput output = Evaluate(0.25f, 0.5f);
    EXPECT_TRUE(SameBits(output.m_MotionStartX.s, clip->m_MotionStartX.s));
    EXPECT_TRUE(SameBits(output.m_MotionStopX.s, clip->m_MotionStopX.s));
    EXPECT_TRUE(SameBits(output.m_DX.s, float4(1.0f)));
}

TEST_F(ClipRootMotionFixture, PreviousRootAndFeetAreSampledAtThePreviousTime)
{
    MuscleClipBuilder builder;
    // Seven values make up a transform, translation first and then rotation. Goal offset 1 is the
    // left foot's y, 7 + 4 and 7 + 6 are the right foot's rotation y and w, and 14 begins the next
    // goal.
    builder.Linear(kMuscleClipRootFirst, {{kStart, 0.0f}, {kStop, 4.0f}});
    builder.Linear(kMuscleClipGoalFirst + 1, {{kStart, 1.0f}, {kStop, 2.0f}});
    builder.Constant(kMuscleClipGoalFirst + 7 + 4, 1.0f).Constant(kMuscleClipGoalFirst + 7 + 6, 0.0f);
    // The hands' goals carry curves too, but are not sampled.
    builder.Constant(kMuscleClipGoalFirst + 14, 9.0f);
    ClipMuscleConstant* feet = builder.Build(allocator);
    feet->m_StartTime = kStart;
    feet->m_StopTime = kStop;
    feet->m_LoopTime = true;

    ClipSampleInput input;
    // Looping and reversed: 1.25 -> 0.25 -> 0.75, 2.5 s.
    input.m_PreviousNormalizedTime = 1.25f;
    input.m_NormalizedTime = 0.1f;
    input.m_Reverse = true;
    MotionOutput output;
    const xform mark{float4(3.0f), float4(0.5f), float4(2.0f)};
    output.m_DX = output.m_MotionX = output.m_MotionStartX = output.m_MotionStopX = mark;
    SampleClipPreviousRootAndFeet(feet, &input, &output, Cache(feet));
    // At 0.75 the root's x is 4 * 0.75 = 3 and the left foot's y is 1 + 0.75 = 1.75. The current
    // time, 0.1 reversed to 0.9, would give 3.6 and 1.9 instead.
    ExpectXformNear(output.m_PrevRootX, xform{float4(3.0f, 0.0f, 0.0f, 0.0f), quatIdentity(), float4(1.0f)}, 1e-6f,
        "root");
    ExpectXformNear(output.m_PrevLeftFootX, xform{float4(0.0f, 1.75f, 0.0f, 0.0f), quatIdentity(), float4(1.0f)},
        1e-6f, "left foot");
    ExpectXformNear(output.m_PrevRightFootX, xform{float4(0.0f), float4(0.0f, 1.0f, 0.0f, 0.0f), float4(1.0f)}, 1e-6f,
        "right foot");
    for (const xform* x : {&output.m_DX, &output.m_MotionX, &output.m_MotionStartX, &output.m_MotionStopX})
        EXPECT_TRUE(SameBits(*x, mark));

    // No root curves: the feet are still sampled.
    for (int v = kMuscleClipRootFirst; v < kMuscleClipGoalFirst; ++v)
        feet->m_IndexArray[v] = -1;
    // Marked again so that the identity found afterwards must have been written by this call.
    output.m_PrevRootX = mark;
    SampleClipPreviousRootAndFeet(feet, &input, &output, Cache(feet));
    EXPECT_TRUE(SameBits(output.m_PrevRootX, xformIdentity()));
    EXPECT_NEAR(output.m_PrevLeftFootX.t.y, 1.75f, 1e-6f);
}

TEST_F(ClipRootMotionFixture, DeltasOfAPlaybackOverSeveralLoopsAddUpToTheWholeMotion)
{
    clip->m_LoopTime = true;
    const xform start = MotionAt(kStart);
    const xform stop = MotionAt(kStop);
    for (bool reverse : {false, true})
    {
        // Frames of 1/48 of the clip over two and a half loops, through one cache as an animator would.
        ClipMemory* cache = Cache(clip);
        xform total = xformIdentity();
        ClipSampleInput input;
        input.m_Reverse = reverse;
        const int frames = 120;
        // Steps of 1/48 stay far below half a loop, so a step across the boundary is taken the
        // short way.
        for (int f = 1; f <= frames; ++f)
        {
            input.m_PreviousNormalizedTime = float(f - 1) / 48.0f;
            input.m_NormalizedTime = float(f) / 48.0f;
            MotionOutput output;
            EvaluateClipRootMotion(clip, &input, &output, cache);
            // Each delta is seen from the previous pose, so it is multiplied on the right; the
            // other order would apply it in the wrong frame.
            total = xformMul(total, output.m_DX);
        }
        // Forward: from S, two laps of S^-1 E each, then to the middle. Backward: from E, two laps of
        // E^-1 S, then to the middle.
        const xform& from = reverse ? stop : start;
        const xform& to = reverse ? start : stop;
        const xform lap = Between(from, to);
        // Forward, a lap moves by (4, 0.5, -2) and makes a half turn, so the second lap undoes the
        // first in x and z and two laps leave only a rise of 1. The last half loop adds (2, 0.25,
        // -1), for a total of (2, 1.25, -1).
        const xform expected = xformMul(xformMul(lap, lap), Between(from, MotionAt(TimeOf(0.5f))));
        // The tolerance is wider than elsewhere because rounding builds up over 120 products.
        ExpectXformNear(total, expected, 2e-4f, reverse ? "backward" : "forward");
    }
}
