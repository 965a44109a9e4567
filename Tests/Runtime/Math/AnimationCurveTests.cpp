/*
 * Checks how a curve answers for a time: interpolation between keys, wrapping beyond both ends,
 * stepped segments, and the searches and caches behind them. A shared three-key curve is compared
 * with a plain formula that uses no cache, or with values worked out by hand. Evaluate and
 * EvaluateClamp each remember a segment in a cache of their own, and several tests depend on that
 * state. After an evaluation, code that changes keys through GetKeys has to call InvalidateCache,
 * otherwise the old segment can go on answering.
 */
#include "Runtime/Math/AnimationCurve.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

namespace
{
    // Besides marking stepped slopes, infinity is the start time of a cache that holds no valid
    // segment.
    const float kInf = std::numeric_limits<float>::infinity();

    Keyframe Key(float time, float value, float inSlope, float outSlope)
    {
        Keyframe k(time, value);
        k.inSlope = inSlope;
        k.outSlope = outSlope;
        return k;
    }

    // Keys at 0, 1, 2 with values 1, 3, 2 and mixed slopes.
    AnimationCurve ThreeKeyCurve(int preScriptMode, int postScriptMode)
    {
        AnimationCurve curve;
        curve.AddKey(Key(0.0f, 1.0f, 0.0f, 2.0f));
        curve.AddKey(Key(1.0f, 3.0f, 0.5f, -1.0f));
        curve.AddKey(Key(2.0f, 2.0f, 1.0f, 0.0f));
        curve.SetPreInfinity(preScriptMode);
        curve.SetPostInfinity(postScriptMode);
        return curve;
    }

    // Straightforward Hermite evaluation inside the key range.
    float ReferenceEvaluate(const AnimationCurve& curve, float t)
    {
        // Needs at least two keys, since key 1 is read unconditionally.
        const int n = curve.GetKeyCount();
        int rhs = 1;
        // At an inner key time the later segment is chosen; stopping at n - 1 keeps the end time
        // in the last segment, where u becomes 1.
        while (rhs < n - 1 && curve.GetKey(rhs).time <= t)
            ++rhs;
        const Keyframe& a = curve.GetKey(rhs - 1);
        const Keyframe& b = curve.GetKey(rhs);
        double dx = b.time - a.time;
        double u = (t - a.time) / dx;
        double h00 = 2 * u * u * u - 3 * u * u + 1, h10 = u * u * u - 2 * u * u + u;
        double h01 = -2 * u * u * u + 3 * u * u, h11 = u * u * u - u * u;
        // Slopes are per unit of time, so dx turns them into slopes over u. At t = 0.5: 0.5 * 1 +
        // 0.125 * 2 + 0.5 * 3 - 0.125 * 0.5 = 2.1875.
        return (float)(h00 * a.value + h10 * a.outSlope * dx + h01 * b.value + h11 * b.inSlope * dx);
    }
}

TEST(AnimationCurve, EmptyAndSingleKeyCurves)
{
    AnimationCurve empty;
    EXPECT_EQ(empty.Evaluate(0.0f), 0.0f);
    EXPECT_EQ(empty.Evaluate(5.0f), 0.0f);
    EXPECT_EQ(empty.GetRange().first, kInf);
    EXPECT_EQ(empty.GetRange().second, -kInf);
    EXPECT_EQ(empty.GetPreInfinity(), kWrapModeClampForever);
    EXPECT_EQ(empty.GetPostInfinity(), kWrapModeClampForever);

    for (int mode : { kWrapModeLoop, kWrapModePingPong, kWrapModeClampForever })
    {
        AnimationCurve single;
        // The steep slopes show that a lone key acts as a constant: extrapolating along 10 would
        // give 8.5 at 3.1.
        single.AddKey(Key(3.0f, 7.5f, 10.0f, 10.0f));
        single.SetPreInfinity(mode);
        single.SetPostInfinity(mode);
        for (float t : { -100.0f, 2.9f, 3.0f, 3.1f, 1e6f })
        {
            EXPECT_EQ(single.Evaluate(t), 7.5f) << mode << " " << t;
            EXPECT_EQ(single.EvaluateClamp(t), 7.5f) << mode << " " << t;
        }
    }
}

TEST(AnimationCurve, HermiteInsideTheRangeMatchesTheReference)
{
    AnimationCurve curve = ThreeKeyCurve(kWrapModeClampForever, kWrapModeClampForever);
    std::mt19937 random(7);
    std::uniform_real_distribution<float> times(0.0f, 2.0f);
    for (int i = 0; i < 200; ++i)
    {
        float t = times(random);
        float expected = ReferenceEvaluate(curve, t);
        EXPECT_NEAR(curve.Evaluate(t), expected, 1e-5f) << t;
        EXPECT_NEAR(curve.EvaluateClamp(t), expected, 1e-5f) << t;
    }
    // At key times the key values.
    EXPECT_FLOAT_EQ(curve.Evaluate(0.0f), 1.0f);
    EXPECT_FLOAT_EQ(curve.Evaluate(1.0f), 3.0f);
    EXPECT_FLOAT_EQ(curve.Evaluate(2.0f), 2.0f);
}

TEST(AnimationCurve, TheCacheHoldsTheLastSegment)
{
    AnimationCurve curve = ThreeKeyCurve(kWrapModeClampForever, kWrapModeClampForever);
    curve.Evaluate(0.25f);
    EXPECT_EQ(curve.GetCache().index, 0);
    EXPECT_EQ(curve.GetCache().time, 0.0f);
    EXPECT_EQ(curve.GetCache().timeEnd, 1.0f);
    EXPECT_EQ(curve.GetClampCache().time, kInf);  // separate caches

    curve.EvaluateClamp(1.5f);
    EXPECT_EQ(curve.GetClampCache().index, 1);
    EXPECT_EQ(curve.GetCache().index, 0);

    // Keys changed in place keep answering from the old segment until the cache is invalidated.
    float before = curve.Evaluate(0.5f);
    curve.GetKeys()[0].value = 100.0f;
    EXPECT_EQ(curve.Evaluate(0.5f), before);
    curve.InvalidateCache();
    // At 0.5 the old value was 2.1875; rebuilt with the first key at 100 it is 51.6875.
    EXPECT_NE(curve.Evaluate(0.5f), before);

    // Shrinking the keys in place with a stale hint must not read beyond them.
    curve.Evaluate(1.5f);
    curve.GetKeys().resize_initialized(2);
    curve.InvalidateCache();
    // Index 1 named the segment between keys 1 and 2, which is gone. The time 1.0 is now the end
    // of the curve and clamps to the value of key 1.
    EXPECT_FLOAT_EQ(curve.Evaluate(1.0f), 3.0f);
}

TEST(AnimationCurve, ClampBeyondBothEnds)
{
    AnimationCurve curve = ThreeKeyCurve(kWrapModeOnce, kWrapModeDefault);
    EXPECT_EQ(curve.GetPreInfinityInternal(), kInternalClamp);
    EXPECT_EQ(curve.Evaluate(-5.0f), 1.0f);
    // The clamped stretch before the first key is cached with a start 1000 below the requested
    // time, here -5 - 1000, and ends at the first key. So -900 falls inside it, while a time below
    // -1005 would not.
    EXPECT_EQ(curve.GetCache().time, -1005.0f);
    EXPECT_EQ(curve.GetCache().timeEnd, 0.0f);
    EXPECT_EQ(curve.Evaluate(-900.0f), 1.0f);

    EXPECT_EQ(curve.Evaluate(2.0f), 2.0f);
    EXPECT_EQ(curve.GetCache().time, 2.0f);
    EXPECT_EQ(curve.GetCache().timeEnd, kInf);
    EXPECT_EQ(curve.Evaluate(1e9f), 2.0f);
    EXPECT_EQ(curve.Evaluate(kInf), 2.0f);

    // EvaluateClamp clamps whatever the wrap modes.
    AnimationCurve looping = ThreeKeyCurve(kWrapModeLoop, kWrapModePingPong);
    EXPECT_EQ(looping.EvaluateClamp(-3.0f), 1.0f);
    EXPECT_EQ(looping.GetClampCache().time, -1003.0f);
    EXPECT_EQ(looping.EvaluateClamp(7.0f), 2.0f);
    EXPECT_EQ(looping.EvaluateClamp(2.0f), 2.0f);
}

TEST(AnimationCurve, RepeatAndPingPongBeyondBothEnds)
{
    struct Case
    {
        int mode;
        float t;
        float equivalent;
    };
    // The keys span 2. Looping adds or removes whole spans: 5.5 - 4 = 1.5 and -3.75 + 4 = 0.25,
    // and the end time 2 already counts as 0. Ping-pong repeats after 4 and mirrors the second
    // half: 2.5 becomes 4 - 2.5 = 1.5.
    const Case kCases[] = {
        { kWrapModeLoop, 2.0f, 0.0f },
        { kWrapModeLoop, 5.0f, 1.0f },
        { kWrapModeLoop, 5.5f, 1.5f },
        { kWrapModeLoop, -0.5f, 1.5f },
        { kWrapModeLoop, -3.75f, 0.25f },
        { kWrapModePingPong, 3.0f, 1.0f },
        { kWrapModePingPong, 2.5f, 1.5f },
        { kWrapModePingPong, 4.25f, 0.25f },
        { kWrapModePingPong, -0.5f, 0.5f },
        { kWrapModePingPong, -2.5f, 1.5f },
        { kWrapModePingPong, -4.0f, 0.0f },
    };
    AnimationCurve reference = ThreeKeyCurve(kWrapModeClampForever, kWrapModeClampForever);
    for (const Case& c : kCases)
    {
        AnimationCurve curve = ThreeKeyCurve(c.mode, c.mode);
        EXPECT_NEAR(curve.Evaluate(c.t), reference.Evaluate(c.equivalent), 1e-5f) << c.mode << " " << c.t;
        // A second evaluation (from the cache where there is one) answers the same.
        EXPECT_NEAR(curve.Evaluate(c.t), reference.Evaluate(c.equivalent), 1e-5f) << c.mode << " " << c.t;
    }

    // Repeat caches the copy of the segment that holds t itself.
    AnimationCurve repeat = ThreeKeyCurve(kWrapModeLoop, kWrapModeLoop);
    // 5.5 is two spans plus 1.5, so the segment from 1 to 2 is stored shifted by 4, as 5 to 6. The
    // later 5.75 lies in the same stretch.
    repeat.Evaluate(5.5f);
    EXPECT_EQ(repeat.GetCache().time, 5.0f);
    EXPECT_EQ(repeat.GetCache().timeEnd, 6.0f);
    EXPECT_NEAR(repeat.Evaluate(5.75f), reference.Evaluate(1.75f), 1e-5f);

    // Ping-pong leaves the cache as it was.
    AnimationCurve pingPong = ThreeKeyCurve(kWrapModePingPong, kWrapModePingPong);
    pingPong.Evaluate(0.5f);
    pingPong.Evaluate(3.0f);
    EXPECT_EQ(pingPong.GetCache().index, 0);
    EXPECT_EQ(pingPong.GetCache().timeEnd, 1.0f);
}

TEST(AnimationCurve, KeysAtTheSameTime)
{
    AnimationCurve curve;
    // Keys are pushed straight into the array because AddKey refuses a time that exists. Sorted
    // order and the cache reset are then up to the caller.
    curve.GetKeys().push_back(Key(0.0f, 0.0f, 0.0f, 0.0f));
    curve.GetKeys().push_back(Key(1.0f, 5.0f, 0.0f, 0.0f));
    curve.GetKeys().push_back(Key(1.0f, 9.0f, 0.0f, 0.0f));
    curve.GetKeys().push_back(Key(2.0f, 9.0f, 0.0f, 0.0f));
    curve.InvalidateCache();
    // The search lands after both keys at 1.
    EXPECT_FLOAT_EQ(curve.Evaluate(1.0f), 9.0f);
    EXPECT_FLOAT_EQ(curve.Evaluate(1.5f), 9.0f);
    EXPECT_TRUE(std::isfinite(curve.Evaluate(0.999f)));

    // Every key at one time: no division by a zero range in any wrap mode.
    for (int mode : { kWrapModeLoop, kWrapModePingPong, kWrapModeClampForever })
    {
        AnimationCurve flat;
        flat.GetKeys().push_back(Key(1.0f, 4.0f, 0.0f, 0.0f));
        flat.GetKeys().push_back(Key(1.0f, 6.0f, 0.0f, 0.0f));
        flat.SetPreInfinity(mode);
        flat.SetPostInfinity(mode);
        for (float t : { -3.0f, 1.0f, 7.0f })
        {
            float v = flat.Evaluate(t);
            // The test does not fix which of the two keys answers, but a blend of both or NaN
            // fails.
            EXPECT_TRUE(v == 4.0f || v == 6.0f) << mode << " " << t << " " << v;
        }
    }

    // The uncached path takes u = 0 for a zero-width segment: 2 mirrors to 0, where the hint gives the first key.
    AnimationCurve pingPong;
    pingPong.GetKeys().push_back(Key(0.0f, 1.0f, 0.0f, 0.0f));
    pingPong.GetKeys().push_back(Key(0.0f, 2.0f, 0.0f, 0.0f));
    pingPong.GetKeys().push_back(Key(1.0f, 3.0f, 0.0f, 0.0f));
    pingPong.SetPostInfinity(kWrapModePingPong);
    EXPECT_FLOAT_EQ(pingPong.Evaluate(2.0f), 1.0f);
}

TEST(AnimationCurve, SteppedKeysHoldTheirValue)
{
    AnimationCurve curve;
    // One infinite slope facing the segment is enough: key 0 steps on its out side, key 2 on its
    // in side, and both segments hold their left value.
    curve.AddKey(Key(0.0f, 1.0f, 0.0f, kInf));
    curve.AddKey(Key(1.0f, 5.0f, 0.0f, 0.0f));
    curve.AddKey(Key(2.0f, 3.0f, kInf, 0.0f));
    curve.SetPostInfinity(kWrapModePingPong);
    EXPECT_EQ(curve.Evaluate(0.0f), 1.0f);
    EXPECT_EQ(curve.Evaluate(0.99f), 1.0f);
    EXPECT_EQ(curve.Evaluate(1.0f), 5.0f);
    EXPECT_EQ(curve.Evaluate(1.99f), 5.0f);
    EXPECT_EQ(curve.EvaluateClamp(1.5f), 5.0f);
    // The uncached ping-pong path: 2.5 mirrors to 1.5.
    EXPECT_EQ(curve.Evaluate(2.5f), 5.0f);
    EXPECT_EQ(curve.Evaluate(3.5f), 1.0f);

    float value = 0.0f, slope = 0.0f;
    SteppedValue(curve.GetKey(0), curve.GetKey(1), value);
    SteppedSlope(curve.GetKey(0), curve.GetKey(1), slope);
    EXPECT_EQ(value, 1.0f);
    EXPECT_EQ(slope, kInf);
    // In reverse order the facing slopes, out of key 1 and into key 0, are both 0. Nothing is
    // stepped, so the outputs must keep what the caller put in, here 0.5.
    value = slope = 0.5f;
    SteppedValue(curve.GetKey(1), curve.GetKey(0), value);
    SteppedSlope(curve.GetKey(1), curve.GetKey(0), slope);
    EXPECT_EQ(value, 0.5f);
    EXPECT_EQ(slope, 0.5f);
}

TEST(AnimationCurve, VectorCurveStepsPerComponent)
{
    AnimationCurveVector3 curve;
    KeyframeTpl<Vector3f> a(0.0f, Vector3f(0, 0, 0)), b(1.0f, Vector3f(2, 4, 6));
    // Each component takes another route: x is smooth with slopes equal to (2 - 0) / 1, y steps by
    // the out slope and z by the in slope.
    a.outSlope = Vector3f(2, kInf, 0);
    b.inSlope = Vector3f(2, 0, kInf);
    EXPECT_EQ(curve.AddKey(b), 0);
    EXPECT_EQ(curve.AddKey(a), 0);
    Vector3f v = curve.EvaluateClamp(0.5f);
    EXPECT_FLOAT_EQ(v.x, 1.0f);  // straight line: slopes equal the chord
    EXPECT_EQ(v.y, 0.0f);
    EXPECT_EQ(v.z, 0.0f);
    EXPECT_EQ(curve.EvaluateClamp(1.0f), Vector3f(2, 4, 6));
    EXPECT_EQ(curve.EvaluateClamp(-1.0f), Vector3f(0, 0, 0));
    EXPECT_EQ(curve.GetRange(), std::make_pair(0.0f, 1.0f));
}

TEST(AnimationCurve, QuaternionCurveStepsAsAWhole)
{
    AnimationCurveQuaternion curve;
    KeyframeTpl<Quaternionf> a(0.0f, Quaternionf(0, 0, 0, 1)), b(1.0f, Quaternionf(0, 1, 0, 0));
    curve.AddKey(a);
    curve.AddKey(b);
    // The result (0, 0.5, 0, 0.5) has length about 0.71, so a caller that needs a rotation has to
    // normalise it.
    Quaternionf smooth = curve.EvaluateClamp(0.5f);
    EXPECT_FLOAT_EQ(smooth.y, 0.5f);  // raw components, not normalised
    EXPECT_FLOAT_EQ(smooth.w, 0.5f);

    // A single infinite component holds all four, unlike in the vector curve; stepping just one
    // would mix parts of two rotations.
    curve.GetKeys()[0].outSlope.z = kInf;
    curve.InvalidateCache();
    EXPECT_EQ(curve.EvaluateClamp(0.5f), Quaternionf(0, 0, 0, 1));
    EXPECT_EQ(curve.EvaluateClamp(0.99f), Quaternionf(0, 0, 0, 1));
    EXPECT_EQ(curve.EvaluateClamp(1.0f), Quaternionf(0, 1, 0, 0));

    Quaternionf held(9, 9, 9, 9);
    SteppedValueQuaternion(curve.GetKey(0), curve.GetKey(1), held);
    EXPECT_EQ(held, Quaternionf(0, 0, 0, 1));
    Quaternionf slope(0, 0, 0, 0);
    SteppedSlopeQuaternion(curve.GetKey(0), curve.GetKey(1), slope);
    EXPECT_EQ(slope, Quaternionf(0, 0, kInf, 0));
}

TEST(AnimationCurve, AddAndRemoveKeys)
{
    AnimationCurve curve = ThreeKeyCurve(kWrapModeClampForever, kWrapModeClampForever);
    curve.Evaluate(0.5f);
    // The time 1 is taken, so the key is refused, yet the cache filled above is reset all the
    // same.
    EXPECT_EQ(curve.AddKey(Key(1.0f, 42.0f, 0.0f, 0.0f)), -1);
    EXPECT_EQ(curve.GetKeyCount(), 3);
    EXPECT_EQ(curve.GetKey(1).value, 3.0f);
    EXPECT_EQ(curve.GetCache().time, kInf);

    EXPECT_EQ(curve.AddKey(Key(-1.0f, 0.0f, 0.0f, 0.0f)), 0);
    EXPECT_EQ(curve.AddKey(Key(1.5f, 0.0f, 0.0f, 0.0f)), 3);
    EXPECT_EQ(curve.AddKey(Key(9.0f, 0.0f, 0.0f, 0.0f)), 5);
    // Adding a key of the curve itself.
    EXPECT_EQ(curve.AddKey(curve.GetKey(0)), -1);
    const float kTimes[] = { -1.0f, 0.0f, 1.0f, 1.5f, 2.0f, 9.0f };
    ASSERT_EQ(curve.GetKeyCount(), 6);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(curve.GetKey(i).time, kTimes[i]);

    curve.Evaluate(1.2f);
    // The end index is exclusive: keys 1 and 2, at times 0 and 1, go, and the key at 1.5 moves up
    // to index 1.
    curve.RemoveKeys(1, 3);
    EXPECT_EQ(curve.GetCache().time, kInf);
    ASSERT_EQ(curve.GetKeyCount(), 4);
    EXPECT_EQ(curve.GetKey(1).time, 1.5f);
    EXPECT_EQ(curve.GetKey(3).time, 9.0f);
}

TEST(AnimationCurve, SegmentSearches)
{
    AnimationCurve curve;
    for (int i = 0; i < 10; ++i)
        curve.AddKey(Key((float)i, 0.0f, 0.0f, 0.0f));
    struct Case
    {
        float t;
        int segment;
    };
    // Both ends of the range answer -1, not just times outside it; an inner key time belongs to
    // the segment that starts there.
    const Case kCases[] = {
        { -1.0f, -1 }, { 0.0f, -1 }, { 0.5f, 0 }, { 1.0f, 1 }, { 4.5f, 4 }, { 8.99f, 8 }, { 9.0f, -1 }, { 12.0f, -1 },
    };
    for (const Case& c : kCases)
        EXPECT_EQ(curve.FindSegmentIndex(c.t), c.segment) << c.t;

    // From any hint, the same segment as the plain search.
    for (int hint = -1; hint < 10; ++hint)
    {
        for (float t : { 0.5f, 1.25f, 2.5f, 4.5f, 6.75f, 8.5f })
            EXPECT_EQ(curve.FindSegmentIndexFromHint(hint, t), curve.FindSegmentIndex(t)) << hint << " " << t;
    }

    // At a key time the backward hint search answers the segment that ends there.
    EXPECT_EQ(curve.FindSegmentIndexFromHint(3, 1.0f), 0);

    CurveCacheTpl<float> cache;
    for (int hint : { 0, 3, 5, 9 })
    {
        cache.index = hint;
        for (float t : { 0.0f, 0.5f, 3.0f, 4.5f, 8.5f, 9.0f })
        {
            std::pair<int, int> keys = curve.FindIndex(cache, t);
            EXPECT_LE(curve.GetKey(keys.first).time, t) << hint << " " << t;
            EXPECT_EQ(keys.second, std::min(keys.first + 1, 9)) << hint << " " << t;
            if (keys.first < 9)
            {
                // Together with the check on the first key this pins the pair: 3.0 must give keys
                // 3 and 4 from each hint, and 9.0 can only give 9 twice.
                EXPECT_GT(curve.GetKey(keys.second).time, t) << hint << " " << t;
            }
        }
    }
}

TEST(AnimationCurve, WrapModeMapping)
{
    const int kSet[][2] = {
        { kWrapModeDefault, kInternalClamp }, { kWrapModeOnce, kInternalClamp }, { kWrapModeLoop, kInternalRepeat },
        { kWrapModePingPong, kInternalPingPong }, { kWrapModeClampForever, kInternalClamp }, { 3, kInternalClamp },
    };
    for (const auto& c : kSet)
        EXPECT_EQ(WrapModeToInternal(c[0]), c[1]) << c[0];
    EXPECT_EQ(InternalToWrapMode(kInternalRepeat), kWrapModeLoop);
    EXPECT_EQ(InternalToWrapMode(kInternalPingPong), kWrapModePingPong);
    EXPECT_EQ(InternalToWrapMode(kInternalClamp), kWrapModeClampForever);

    AnimationCurve curve;
    curve.SetPreInfinity(kWrapModeLoop);
    curve.SetPostInfinity(kWrapModeOnce);
    EXPECT_EQ(curve.GetPreInfinity(), kWrapModeLoop);
    // The mapping loses detail: Once became the internal clamp, and that reads back as
    // ClampForever.
    EXPECT_EQ(curve.GetPostInfinity(), kWrapModeClampForever);
}

TEST(AnimationCurve, ScaleCurveTime)
{
    AnimationCurve curve = ThreeKeyCurve(kWrapModeClampForever, kWrapModeClampForever);
    float original = curve.Evaluate(0.6f);
    ScaleCurveTime(curve, 2.0f);
    EXPECT_EQ(curve.GetCache().time, kInf);
    EXPECT_EQ(curve.GetKey(2).time, 4.0f);
    // Times double, so slopes must halve (2 becomes 1) to keep the shape; 1.2 then gives what 0.6
    // gave before.
    EXPECT_EQ(curve.GetKey(0).outSlope, 1.0f);
    EXPECT_NEAR(curve.Evaluate(1.2f), original, 1e-5f);
}
