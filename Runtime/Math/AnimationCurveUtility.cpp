/*
 * Edits whole curves through their key arrays: inserts interpolated keys, recomputes slopes, flips
 * quaternion signs and merges float curves into vector or rotation curves. The merge first gives
 * the destination keys at the source's times, then overwrites one component of its keys, so the
 * other components keep their shape. Functions that change keys in place end by dropping the
 * curve's cached segments, which would otherwise go on answering with the old polynomial.
 */
#include "Runtime/Math/AnimationCurveUtility.h"

#include <cmath>
#include <limits>

namespace
{
    const float kInfinity = std::numeric_limits<float>::infinity();

    // Component access over the three value kinds.
    constexpr int ComponentCount(float) { return 1; }
    constexpr int ComponentCount(const Vector3f&) { return 3; }
    constexpr int ComponentCount(const Quaternionf&) { return 4; }
    float& Component(float& value, int) { return value; }
    float Component(const float& value, int) { return value; }
    float& Component(Vector3f& value, int i) { return value[i]; }
    float Component(const Vector3f& value, int i) { return value[i]; }
    float& Component(Quaternionf& value, int i) { return value[i]; }
    float Component(const Quaternionf& value, int i) { return value[i]; }

    template<class T>
    void SetZero(T& value)
    {
        for (int i = 0; i < ComponentCount(value); ++i)
            Component(value, i) = 0.0f;
    }

    // Evaluates the Hermite cubic and its derivative at t, so a key inserted there keeps an
    // unstepped segment's shape. From value 0 at time 0 to value 10 at time 2, with zero slopes, t
    // = 1 gives u = 0.5, value 5 and slope 1.5 * 10 / 2 = 7.5.
    template<class T>
    KeyframeTpl<T> InterpolateKeyTpl(const KeyframeTpl<T>& k0, const KeyframeTpl<T>& k1, float t)
    {
        KeyframeTpl<T> key;
        key.time = t;
        const float dt = k1.time - k0.time;
        float u = (t - k0.time) / dt;
        // Two keys of one time (scripts may set such keys): the key itself.
        if (std::isnan(u))
            u = 0.0f;
        if (u < -1e-5f || u > 1.00001f)
        {
            key.value = u < -1e-5f ? k0.value : k1.value;
            SetZero(key.inSlope);
            SetZero(key.outSlope);
            return key;
        }
        const float u2 = u * u;
        const float u3 = u2 * u;
        const float h00 = 2.0f * u3 - 3.0f * u2 + 1.0f;
        const float h10 = u3 - 2.0f * u2 + u;
        const float h01 = 3.0f * u2 - 2.0f * u3;
        const float h11 = u3 - u2;
        // Derivatives by u, not by time; the division by dt below converts them.
        const float d00 = 6.0f * u2 - 6.0f * u;
        const float d10 = 3.0f * u2 - 4.0f * u + 1.0f;
        const float d01 = 6.0f * u - 6.0f * u2;
        const float d11 = 3.0f * u2 - 2.0f * u;
        for (int i = 0; i < ComponentCount(key.value); ++i)
        {
            const float v0 = Component(k0.value, i);
            const float v1 = Component(k1.value, i);
            const float out0 = Component(k0.outSlope, i);
            const float in1 = Component(k1.inSlope, i);
            float value;
            float slope;
            // Tested before multiplying, as infinity times a zero basis weight would be NaN. Each
            // component decides for itself, and the infinite slope keeps both halves of the split
            // segment stepped.
            if (out0 == kInfinity || in1 == kInfinity)
            {
                value = v0;
                slope = kInfinity;
            }
            else
            {
                const float m0 = out0 * dt;
                const float m1 = in1 * dt;
                value = h00 * v0 + h10 * m0 + h01 * v1 + h11 * m1;
                slope = dt <= 1.7453293e-07f ? 5729578.0f : (d00 * v0 + d10 * m0 + d01 * v1 + d11 * m1) / dt;
            }
            Component(key.value, i) = value;
            Component(key.inSlope, i) = slope;
            Component(key.outSlope, i) = slope;
        }
        return key;
    }

    // The segment of a curve with at least two keys that holds t, clamped to 0 .. n - 2.
    template<class T>
    int ClampedSegment(const AnimationCurveTpl<T>& curve, float t)
    {
        return curve.FindSegmentIndexFromHint(-1, t);
    }

    template<class T>
    void CombineComponentCurveTpl(const AnimationCurve& source, int c, AnimationCurveTpl<T>& destination)
    {
        typedef KeyframeTpl<T> Key;
        // Calls for other components leave the wrap modes alone, so the order of the calls does
        // not matter for them.
        if (c == 0)
        {
            destination.SetPreInfinityInternal(source.GetPreInfinityInternal());
            destination.SetPostInfinityInternal(source.GetPostInfinityInternal());
        }
        const int sourceCount = source.GetKeyCount();
        if (destination.GetKeyCount() == 0)
        {
            for (int k = 0; k < sourceCount; ++k)
            {
                const Keyframe& from = source.GetKey(k);
                Key key;
                key.time = from.time;
                SetZero(key.value);
                SetZero(key.inSlope);
                SetZero(key.outSlope);
                Component(key.value, c) = from.value;
                Component(key.inSlope, c) = from.inSlope;
                Component(key.outSlope, c) = from.outSlope;
                destination.AddKey(key);
            }
            destination.InvalidateCache();
            return;
        }

        for (int k = 0; k < sourceCount; ++k)
        {
            const float t = source.GetKey(k).time;
            // A single key has no segment to interpolate on, so its value is repeated at the new
            // time. The key is copied first because AddKey may move the array.
            if (destination.GetKeyCount() < 2)
            {
                Key key = destination.GetKey(0);
                key.time = t;
                destination.AddKey(key);
                continue;
            }
            const int s = ClampedSegment(destination, t);
            const Key& lhs = destination.GetKey(s);
            const Key& rhs = destination.GetKey(s + 1);
            // Times closer than 2e-6 count as the same key. Beyond the destination's range the new
            // key repeats the end value with zero slopes: with keys at 0 and 1, t = 2 gives u = 2
            // and so the value of the key at 1.
            if (std::fabs(t - lhs.time) >= 2e-6f && std::fabs(t - rhs.time) >= 2e-6f)
                destination.AddKey(InterpolateKeyTpl(lhs, rhs, t));
        }

        for (Key& key : destination.GetKeys())
        {
            Keyframe from;
            // Below two keys there is no segment: one key acts as a constant, an empty curve as
            // zero.
            if (sourceCount < 2)
            {
                from.time = key.time;
                from.value = sourceCount == 1 ? source.GetKey(0).value : 0.0f;
                from.inSlope = from.outSlope = 0.0f;
            }
            else
            {
                const int s = ClampedSegment(source, key.time);
                const Keyframe& lhs = source.GetKey(s);
                const Keyframe& rhs = source.GetKey(s + 1);
                // A matching source key is copied whole, since interpolation would replace its
                // separate in and out slopes by a single one.
                if (std::fabs(key.time - lhs.time) < 2e-6f)
                    from = lhs;
                else if (std::fabs(key.time - rhs.time) < 2e-6f)
                    from = rhs;
                else
                    from = InterpolateKeyTpl(lhs, rhs, key.time);
            }
            Component(key.value, c) = from.value;
            Component(key.inSlope, c) = from.inSlope;
            Component(key.outSlope, c) = from.outSlope;
        }
        destination.InvalidateCache();
    }
}

// Relies on keys sorted by time: the nearest is either the first key not below t or the one before
// it. With times 0, 1, 3 and t = 2, lower is 2, both distances are 1 and the tie returns index 1.
template<class T>
int FindNearestKey(const AnimationCurveTpl<T>& curve, float t)
{
    const int n = curve.GetKeyCount();
    if (n == 0)
        return -1;
    const KeyframeTpl<T>* keys = curve.GetKeys().data();
    const int lower = int(LowerBoundByTime(keys, keys + n, t) - keys);
    if (lower == n)
        return n - 1;
    if (lower == 0)
        return 0;
    return std::fabs(t - keys[lower - 1].time) <= std::fabs(keys[lower].time - t) ? lower - 1 : lower;
}

template<class T>
void SmoothLoopTangents(AnimationCurveTpl<T>& curve, int index, float weight)
{
    const int n = curve.GetKeyCount();
    if (n < 2 || index < 0 || index >= n)
        return;
    auto& keys = curve.GetKeys();
    KeyframeTpl<T>& key = keys[index];
    // With two keys, the wrapped neighbour of an end key is that key itself, so the distance is
    // zero and that side adds no slope.
    const KeyframeTpl<T>& previous = keys[index == 0 ? n - 2 : index - 1];
    const KeyframeTpl<T>& next = keys[index == n - 1 ? 1 : index + 1];
    const float dp = key.time - previous.time;
    const float dn = next.time - key.time;
    T p = key.value;
    T q = key.value;
    SetZero(p);
    SetZero(q);
    if (std::fabs(dp) > 1e-5f)
        p = (key.value - previous.value) / dp;
    if (std::fabs(dn) > 1e-5f)
        q = (next.value - key.value) / dn;
    // Weight 0 averages the sides: p = 2 and q = 4 give 3. A side skipped above still enters as
    // zero, so the other is then halved.
    const T slope = ((1.0f + weight) * 0.5f) * p + ((1.0f - weight) * 0.5f) * q;
    key.inSlope = slope;
    key.outSlope = slope;
    curve.InvalidateCache();
}

KeyframeTpl<float> InterpolateKey(const KeyframeTpl<float>& k0, const KeyframeTpl<float>& k1, float t)
{
    return InterpolateKeyTpl(k0, k1, t);
}

KeyframeTpl<Vector3f> InterpolateKey(const KeyframeTpl<Vector3f>& k0, const KeyframeTpl<Vector3f>& k1, float t)
{
    return InterpolateKeyTpl(k0, k1, t);
}

KeyframeTpl<Quaternionf> InterpolateKey(const KeyframeTpl<Quaternionf>& k0, const KeyframeTpl<Quaternionf>& k1,
    float t)
{
    return InterpolateKeyTpl(k0, k1, t);
}

// A quaternion and its negation are the same rotation, but blending components between opposite
// signs takes the long way round. Signs are settled before any smoothing because the slopes come
// from differences of neighbouring values.
void EnsureQuaternionContinuity(AnimationCurveQuaternion& curve)
{
    const int n = curve.GetKeyCount();
    if (n < 2)
        return;
    auto& keys = curve.GetKeys();
    Quaternionf reference = keys[n - 1].value;
    for (int i = 0; i < n; ++i)
    {
        if (Dot(reference, keys[i].value) < 0.0f)
            keys[i].value = -keys[i].value;
        reference = keys[i].value;
    }
    // Also replaces the slopes of negated keys, which still belong to the old sign.
    for (int i = 0; i < n; ++i)
        curve.SmoothTangents(i, 0.0f);
    curve.InvalidateCache();
}

void EnsureLoopContinuity(AnimationCurveQuaternion& curve)
{
    const int n = curve.GetKeyCount();
    if (n < 2)
        return;
    auto& keys = curve.GetKeys();
    // Only the last key may flip; its slopes are then replaced by the call below, which also drops
    // the caches.
    if (Dot(keys[n - 2].value, keys[n - 1].value) < 0.0f)
        keys[n - 1].value = -keys[n - 1].value;
    SmoothLoopTangents(curve, n - 1, 0.0f);
}

void CombineComponentCurve(const AnimationCurve& source, int component, AnimationCurveVector3& destination)
{
    CombineComponentCurveTpl(source, component, destination);
}

void CombineComponentCurve(const AnimationCurve& source, int component, AnimationCurveQuaternion& destination)
{
    CombineComponentCurveTpl(source, component, destination);
}

template int FindNearestKey(const AnimationCurveTpl<float>&, float);
template int FindNearestKey(const AnimationCurveTpl<Vector3f>&, float);
template int FindNearestKey(const AnimationCurveTpl<Quaternionf>&, float);
template void SmoothLoopTangents(AnimationCurveTpl<float>&, int, float);
template void SmoothLoopTangents(AnimationCurveTpl<Vector3f>&, int, float);
template void SmoothLoopTangents(AnimationCurveTpl<Quaternionf>&, int, float);
