#pragma once
// Copies a time range of a clip's legacy curves into another clip, optionally closed by a loop frame.

#include "Runtime/Math/AnimationCurve.h"

class AnimationClip;

// The rotation, position, scale and float curves of source between min(a, b) and max(a, b), shifted to
// begin at 0, appended to destination; the events are not touched.
void CopyClipRange(AnimationClip& source, AnimationClip& destination, float a, float b, bool addLoopFrame);

// False (destination untouched) for fewer than 2 keys or a range shorter than 0.001 on the curve.
bool CopyCurveRange(const AnimationCurve& source, AnimationCurve& destination, float start, float stop);
bool CopyCurveRange(const AnimationCurveVector3& source, AnimationCurveVector3& destination, float start, float stop);
bool CopyCurveRange(const AnimationCurveQuaternion& source, AnimationCurveQuaternion& destination, float start,
    float stop);

// A closing key at time with the first key's value, and the loop slopes of both ends.
void AddLoopFrame(AnimationCurve& curve, float time);
void AddLoopFrame(AnimationCurveVector3& curve, float time);
void AddLoopFrame(AnimationCurveQuaternion& curve, float time);
