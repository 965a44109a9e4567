/*
 * Checks the operations that edit a curve once it is built: inserting and moving keys, deriving
 * slopes from neighbouring keys, cutting a new key out of a segment and merging float curves into
 * vector or quaternion ones. Small helpers build the input, a test calls one operation, and the
 * keys are then read back by index. Keys are kept sorted by time, so an expected index also states
 * where a key landed, while -1 stands for no key.
 */
#include "Runtime/Math/AnimationCurve.h"
#include "Runtime/Math/AnimationCurveUtility.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace
{
    // As a slope, infinity means that the segment holds the value of its left key instead of
    // interpolating.
    const float kInf = std::numeric_limits<float>::infinity();

    Keyframe Key(float time, float value, float inSlope = 0.0f, float outSlope = 0.0f)
    {
        Keyframe k(time, value);
        k.inSlope = inSlope;
        k.outSlope = outSlope;
        return k;
    }

    // AddKey puts each key in its place by time and its result is dropped here, so a list with two
    // equal times would yield a shorter curve without any failure.
    AnimationCurve Curve(std::initializer_list<Keyframe> keys)
    {
        AnimationCurve curve;
        for (const Keyframe& key : keys)
            curve.AddKey(key);
        return curve;
    }

    std::vector<float> Times(const AnimationCurve& curve)
    {
        std::vector<float> times;
        for (const Keyframe& key : curve.GetKeys())
            times.push_back(key.time);
        return times;
    }

    KeyframeTpl<Quaternionf> QuatKey(float time, const Quaternionf& q)
    {
        return KeyframeTpl<Quaternionf>(time, q);
    }
}

TEST(AnimationCurveEditing, AddKeySmoothedSmoothsTheKeyAndItsNeighbours)
{
    AnimationCurve empty;
    EXPECT_EQ(empty.AddKeySmoothed(1.0f, 4.0f), 0);
    EXPECT_EQ(empty.GetKey(0).inSlope, 0.0f);
    EXPECT_EQ(empty.GetKey(0).outSlope, 0.0f);

    AnimationCurve curve = Curve({ Key(0.0f, 0.0f), Key(2.0f, 2.0f) });
    ASSERT_EQ(curve.AddKeySmoothed(1.0f, 5.0f), 1);
    // The end keys have one neighbour and take that slope whole: (5 - 0) / 1 = 5 and (2 - 5) / 1 =
    // -3. The middle key takes the mean, (5 - 3) / 2 = 1.
    const float expected[] = { 5.0f, 1.0f, -3.0f };
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_FLOAT_EQ(curve.GetKey(i).inSlope, expected[i]) << i;
        EXPECT_FLOAT_EQ(curve.GetKey(i).outSlope, expected[i]) << i;
    }

    // An existing time: refused, nothing smoothed again.
    curve.GetKeys()[1].inSlope = 7.0f;
    // The slope of 7 is a marker: smoothing again would put 1 back, so reading 7 proves the
    // tangents were left alone.
    EXPECT_EQ(curve.AddKeySmoothed(1.0f, 9.0f), -1);
    EXPECT_EQ(curve.GetKeyCount(), 3);
    EXPECT_EQ(curve.GetKey(1).inSlope, 7.0f);
    EXPECT_EQ(curve.GetKey(1).value, 5.0f);
}

TEST(AnimationCurveEditing, SmoothTangentsWeights)
{
    // Slopes 5 from the previous key and -3 to the next one.
    struct Case { float weight; float slope; } cases[] = { { 0.0f, 1.0f }, { 1.0f, 5.0f }, { -1.0f, -3.0f },
        { 0.5f, 3.0f } };
    for (const Case& c : cases)
    {
        AnimationCurve curve = Curve({ Key(0.0f, 0.0f), Key(1.0f, 5.0f), Key(2.0f, 2.0f) });
        // The weight shifts the mean between the sides: (1 + w) / 2 of the previous slope plus (1
        // - w) / 2 of the next. For 0.5 that is 0.75 * 5 - 0.25 * 3 = 3.
        curve.SmoothTangents(1, c.weight);
        EXPECT_FLOAT_EQ(curve.GetKey(1).inSlope, c.slope) << c.weight;
        EXPECT_FLOAT_EQ(curve.GetKey(1).outSlope, c.slope) << c.weight;
    }
    // A neighbour closer than 1e-5 contributes nothing.
    AnimationCurve close = Curve({ Key(0.0f, 0.0f), Key(1.0f, 5.0f), Key(1.000005f, 2.0f) });
    close.SmoothTangents(1, 0.0f);
    // The skipped side keeps its half of the weight, hence 0.5 * 5 = 2.5 and not 5.
    EXPECT_FLOAT_EQ(close.GetKey(1).outSlope, 2.5f);
    // A single key is left alone.
    AnimationCurve single = Curve({ Key(0.0f, 1.0f, 3.0f, 3.0f) });
    single.SmoothTangents(0, 0.0f);
    EXPECT_EQ(single.GetKey(0).inSlope, 3.0f);
}

TEST(AnimationCurveEditing, MoveKey)
{
    struct Case
    {
        const char* name;
        int index;
        float newTime;
        // Counted with the key already taken out of its old place: moving key 1 to 2.5 leaves 0,
        // 2, 3 and gives 2.
        int expectedIndex;
        std::vector<float> times;
    } cases[] = {
        { "to a free place", 1, 2.5f, 2, { 0.0f, 2.0f, 2.5f, 3.0f } },
        { "close to a neighbour keeps the old time", 1, 2.000004f, 1, { 0.0f, 1.0f, 2.0f, 3.0f } },
        { "close to the last key keeps the old time", 1, 2.999995f, 1, { 0.0f, 1.0f, 2.0f, 3.0f } },
        { "past the end", 0, 4.0f, 3, { 1.0f, 2.0f, 3.0f, 4.0f } },
        // Onto the exact time of the last key: the insertion refuses it and the key stays.
        { "onto the last key", 1, 3.0f, -1, { 0.0f, 1.0f, 2.0f, 3.0f } },
        { "onto the first key", 2, 0.0f, -1, { 0.0f, 1.0f, 2.0f, 3.0f } },
    };
    for (const Case& c : cases)
    {
        AnimationCurve curve = Curve({ Key(0.0f, 0.0f), Key(1.0f, 10.0f), Key(2.0f, 20.0f), Key(3.0f, 30.0f) });
        const float oldValue = curve.GetKey(c.index).value;
        EXPECT_EQ(curve.MoveKey(c.index, Key(c.newTime, 99.0f, 1.0f, 2.0f)), c.expectedIndex) << c.name;
        EXPECT_EQ(Times(curve), c.times) << c.name;
        // A key that keeps its old time still takes the new value and slopes, so those cases are
        // checked here like real moves.
        if (c.expectedIndex >= 0)
        {
            EXPECT_EQ(curve.GetKey(c.expectedIndex).value, 99.0f) << c.name;
            EXPECT_EQ(curve.GetKey(c.expectedIndex).outSlope, 2.0f) << c.name;
        }
        else
            EXPECT_EQ(curve.GetKey(c.index).value, oldValue) << c.name;
    }
}

TEST(AnimationCurveEditing, SmoothLoopTangentsWrapsTheNeighbours)
{
    AnimationCurve curve = Curve({ Key(0.0f, 0.0f), Key(1.0f, 4.0f), Key(2.0f, 0.0f) });
    // Key 0: previous is key n - 2 (time 1, value 4), time difference -1; next key 1.
    SmoothLoopTangents(curve, 0, 0.0f);
    EXPECT_FLOAT_EQ(curve.GetKey(0).inSlope, 0.5f * (0.0f - 4.0f) / -1.0f + 0.5f * 4.0f);
    // Last key: next is key 1 (time 1, value 4), time difference -1.
    SmoothLoopTangents(curve, 2, 1.0f);
    EXPECT_FLOAT_EQ(curve.GetKey(2).outSlope, -4.0f);
    SmoothLoopTangents(curve, 2, -1.0f);
    // Weight 1 used the previous side, (0 - 4) / (2 - 1); weight -1 uses the wrapped side, (4 - 0)
    // / (1 - 2). Both are -4.
    EXPECT_FLOAT_EQ(curve.GetKey(2).outSlope, -4.0f);
    // Two keys: each is its own wrapped neighbour on one side, which counts as 0.
    AnimationCurve two = Curve({ Key(0.0f, 0.0f), Key(1.0f, 2.0f) });
    SmoothLoopTangents(two, 0, 0.0f);
    EXPECT_FLOAT_EQ(two.GetKey(0).outSlope, 1.0f);
}

TEST(AnimationCurveEditing, QuaternionContinuity)
{
    // The negation of a unit quaternion is the same rotation, but interpolating componentwise from
    // one to the other would pass through zero.
    const Quaternionf q(0.0f, 0.6f, 0.0f, 0.8f);
    AnimationCurveQuaternion curve;
    curve.AddKey(QuatKey(0.0f, q));
    curve.AddKey(QuatKey(1.0f, -q));
    curve.AddKey(QuatKey(2.0f, q));
    // Only the middle key disagrees in sign, so it is the one negated; all three values are then
    // equal, which calls for zero slopes.
    EnsureQuaternionContinuity(curve);
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ(curve.GetKey(i).value, q) << i;
        EXPECT_EQ(curve.GetKey(i).outSlope, Quaternionf(0.0f, 0.0f, 0.0f, 0.0f)) << i;
    }

    // The first key is compared with the last one.
    AnimationCurveQuaternion flipped;
    flipped.AddKey(QuatKey(0.0f, q));
    flipped.AddKey(QuatKey(1.0f, -q));
    EnsureQuaternionContinuity(flipped);
    // Key 0 turns to match the last key, and key 1 then already agrees with it, so both end as -q.
    EXPECT_EQ(flipped.GetKey(0).value, -q);
    EXPECT_EQ(flipped.GetKey(1).value, -q);

    AnimationCurveQuaternion loop;
    loop.AddKey(QuatKey(0.0f, q));
    loop.AddKey(QuatKey(1.0f, q));
    loop.AddKey(QuatKey(2.0f, -q));
    EnsureLoopContinuity(loop);
    // Here the last key takes the sign of the first, the opposite direction to the case above.
    EXPECT_EQ(loop.GetKey(2).value, q);
    EXPECT_EQ(loop.GetKey(0).value, q);
}

TEST(AnimationCurveEditing, InterpolateKey)
{
    // Flat slopes between 0 and 1 make the segment the smoothstep 3u^2 - 2u^3, whose middle has
    // value 0.5 and slope 6 * 0.5 - 6 * 0.25 = 1.5.
    const Keyframe k0 = Key(1.0f, 0.0f, 0.0f, 0.0f);
    const Keyframe k1 = Key(2.0f, 1.0f, 0.0f, 0.0f);
    struct Case { float t; float value; float slope; } cases[] = {
        { 1.5f, 0.5f, 1.5f },
        // u = 1.000005 still interpolates (the end value with zero slope of the smoothstep), 1.0001 copies.
        { 2.000005f, 1.0f, 0.0f },
        { 2.0001f, 1.0f, 0.0f },
        { 0.99999f, 0.0f, 0.0f },
        { 0.9f, 0.0f, 0.0f },
    };
    for (const Case& c : cases)
    {
        const Keyframe key = InterpolateKey(k0, k1, c.t);
        EXPECT_EQ(key.time, c.t);
        EXPECT_NEAR(key.value, c.value, 1e-4f) << c.t;
        EXPECT_NEAR(key.inSlope, c.slope, 1e-3f) << c.t;
        EXPECT_EQ(key.inSlope, key.outSlope) << c.t;
    }
    // Inside the tolerance the slope follows the spline, outside it is exactly 0.
    const Keyframe sloped0 = Key(1.0f, 0.0f, 0.0f, 2.0f);
    const Keyframe sloped1 = Key(2.0f, 1.0f, 3.0f, 0.0f);
    // The end slope of 3 makes the two outcomes differ; with the flat keys above both would read
    // 0.
    EXPECT_NEAR(InterpolateKey(sloped0, sloped1, 2.000005f).inSlope, 3.0f, 1e-3f);
    EXPECT_EQ(InterpolateKey(sloped0, sloped1, 2.0001f).inSlope, 0.0f);
    EXPECT_EQ(InterpolateKey(sloped0, sloped1, 2.0001f).value, 1.0f);

    // A very short segment answers the fixed steep slope.
    const Keyframe near1 = Key(1.0000001f, 1.0f, 0.0f, 0.0f);
    EXPECT_EQ(InterpolateKey(k0, near1, 1.0f).inSlope, 5729578.0f);

    // Keys of one time give the key, not NaN.
    const Keyframe same = InterpolateKey(k0, Key(1.0f, 4.0f), 1.0f);
    // A plain (t - t0) / (t1 - t0) would be 0 / 0 here. The left key answers with its 0, not the
    // right one with 4.
    EXPECT_EQ(same.value, 0.0f);
    EXPECT_FALSE(std::isnan(same.inSlope));

    // Stepped: the left value and an infinite slope, per component for vectors.
    const Keyframe stepped0 = Key(1.0f, 3.0f, 0.0f, kInf);
    const Keyframe stepped = InterpolateKey(stepped0, k1, 1.5f);
    EXPECT_EQ(stepped.value, 3.0f);
    EXPECT_EQ(stepped.outSlope, kInf);
    KeyframeTpl<Vector3f> v0(0.0f, Vector3f(0.0f, 5.0f, 0.0f));
    KeyframeTpl<Vector3f> v1(1.0f, Vector3f(1.0f, 6.0f, 1.0f));
    v0.outSlope.y = kInf;
    const KeyframeTpl<Vector3f> v = InterpolateKey(v0, v1, 0.5f);
    EXPECT_FLOAT_EQ(v.value.x, 0.5f);
    EXPECT_EQ(v.value.y, 5.0f);
    EXPECT_EQ(v.inSlope.y, kInf);
    EXPECT_FLOAT_EQ(v.inSlope.z, 1.5f);
}

TEST(AnimationCurveEditing, FindNearestKeyAndLowerBound)
{
    AnimationCurve curve = Curve({ Key(0.0f, 0.0f), Key(1.0f, 0.0f), Key(2.0f, 0.0f) });
    // At 0.5 two keys are equally near and the earlier one wins. The lower bound is the first key
    // at or after t, so 1.0 gives 1, and 5.0 gives 3, one past the last key.
    struct Case { float t; int nearest; int lower; } cases[] = {
        { -1.0f, 0, 0 }, { 0.0f, 0, 0 }, { 0.4f, 0, 1 }, { 0.5f, 0, 1 }, { 0.6f, 1, 1 },
        { 1.0f, 1, 1 }, { 1.9f, 2, 2 }, { 5.0f, 2, 3 },
    };
    const Keyframe* keys = curve.GetKeys().data();
    for (const Case& c : cases)
    {
        EXPECT_EQ(FindNearestKey(curve, c.t), c.nearest) << c.t;
        EXPECT_EQ(LowerBoundByTime(keys, keys + 3, c.t) - keys, c.lower) << c.t;
    }
    EXPECT_EQ(FindNearestKey(AnimationCurve(), 1.0f), -1);
}

TEST(AnimationCurveEditing, CombineComponentCurves)
{
    AnimationCurve x = Curve({ Key(0.0f, 1.0f, 0.0f, 0.5f), Key(2.0f, 3.0f, 0.5f, 0.0f) });
    x.SetPreInfinity(kWrapModeLoop);
    AnimationCurve y = Curve({ Key(1.0f, 7.0f, 0.0f, 0.0f), Key(3.0f, 9.0f, 0.0f, 0.0f) });

    AnimationCurveVector3 position;
    // Combining into an empty curve takes over the keys and wrap modes of x; the other components
    // stay 0.
    CombineComponentCurve(x, 0, position);
    ASSERT_EQ(position.GetKeyCount(), 2);
    EXPECT_EQ(position.GetKey(0).value, Vector3f(1.0f, 0.0f, 0.0f));
    EXPECT_EQ(position.GetKey(0).outSlope, Vector3f(0.5f, 0.0f, 0.0f));
    EXPECT_EQ(position.GetPreInfinity(), kWrapModeLoop);

    // A time found in one curve alone gets the other component by evaluation: the key at 1 has x =
    // 2, halfway from 1 to 3, and the key at 2 has y = 8.
    CombineComponentCurve(y, 1, position);
    // The union of the key times, both components set at each.
    ASSERT_EQ(position.GetKeyCount(), 4);
    const float times[] = { 0.0f, 1.0f, 2.0f, 3.0f };
    for (int i = 0; i < 4; ++i)
    {
        const KeyframeTpl<Vector3f>& key = position.GetKey(i);
        EXPECT_EQ(key.time, times[i]);
        EXPECT_NEAR(key.value.x, x.EvaluateClamp(times[i]), 1e-5f) << i;
        EXPECT_NEAR(key.value.y, y.EvaluateClamp(times[i]), 1e-5f) << i;
        EXPECT_EQ(key.value.z, 0.0f);
    }
    // Component 1 leaves the wrap modes of the x curve.
    EXPECT_EQ(position.GetPreInfinity(), kWrapModeLoop);

    // A float curve of one key sets its value everywhere with zero slopes.
    AnimationCurveQuaternion rotation;
    CombineComponentCurve(Curve({ Key(0.0f, 0.0f), Key(1.0f, 0.0f) }), 0, rotation);
    // The slope of 2 must not survive, as it would bend a constant w between keys. The time 5
    // still joins 0 and 1, which makes three keys.
    CombineComponentCurve(Curve({ Key(5.0f, 1.0f, 2.0f, 2.0f) }), 3, rotation);
    ASSERT_EQ(rotation.GetKeyCount(), 3);
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ(rotation.GetKey(i).value.w, 1.0f) << i;
        EXPECT_EQ(rotation.GetKey(i).inSlope.w, 0.0f) << i;
    }
    // Keys of the float curve within 2e-6 of an existing key add nothing.
    AnimationCurveVector3 scale;
    CombineComponentCurve(Curve({ Key(0.0f, 1.0f), Key(1.0f, 1.0f) }), 0, scale);
    CombineComponentCurve(Curve({ Key(0.000001f, 2.0f), Key(1.0f, 2.0f) }), 2, scale);
    // The first time is 1e-6 off, so its value goes into the key at 0 instead of a new key beside
    // it.
    EXPECT_EQ(scale.GetKeyCount(), 2);
    EXPECT_EQ(scale.GetKey(0).value.z, 2.0f);
}
