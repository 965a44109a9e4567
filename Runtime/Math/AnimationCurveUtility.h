#pragma once
// Editing helpers over whole curves: loop and quaternion continuity, keys between two keys, nearest
// keys, and the assembly of vector and rotation curves from one float curve per component.

#include "Runtime/Math/AnimationCurve.h"

// First key in [first, last) whose time is not below t.
template<class Key>
const Key* LowerBoundByTime(const Key* first, const Key* last, float t)
{
    while (first < last)
    {
        const Key* middle = first + (last - first) / 2;
        if (middle->time < t)
            first = middle + 1;
        else
            last = middle;
    }
    return first;
}

// The key whose time is closest to t (the earlier on a tie); -1 for a curve without keys.
template<class T>
int FindNearestKey(const AnimationCurveTpl<T>& curve, float t);

// The smoothing of AnimationCurveTpl::SmoothTangents with wrapped neighbours: the previous key of the
// first is key n - 2, the next key of the last is key 1.
template<class T>
void SmoothLoopTangents(AnimationCurveTpl<T>& curve, int index, float weight);

// A key at time t on the segment k0 .. k1; outside the segment (with a small tolerance) it copies the
// nearer end's value with zero slopes.
KeyframeTpl<float> InterpolateKey(const KeyframeTpl<float>& k0, const KeyframeTpl<float>& k1, float t);
KeyframeTpl<Vector3f> InterpolateKey(const KeyframeTpl<Vector3f>& k0, const KeyframeTpl<Vector3f>& k1, float t);
KeyframeTpl<Quaternionf> InterpolateKey(const KeyframeTpl<Quaternionf>& k0, const KeyframeTpl<Quaternionf>& k1,
    float t);

// Negates keys so that each lies in the hemisphere of the one before it (the first compared with the
// last), then smooths every key.
void EnsureQuaternionContinuity(AnimationCurveQuaternion& curve);
// After a closing key: the last key in the hemisphere of the one before it, its loop slopes smoothed.
void EnsureLoopContinuity(AnimationCurveQuaternion& curve);

// Writes the float curve into one component of a vector or rotation curve, adding keys where either
// curve has one; component 0 also takes the float curve's wrap modes.
void CombineComponentCurve(const AnimationCurve& source, int component, AnimationCurveVector3& destination);
void CombineComponentCurve(const AnimationCurve& source, int component, AnimationCurveQuaternion& destination);
