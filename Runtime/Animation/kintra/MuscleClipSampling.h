#pragma once
// A muscle clip's values as the runtime's records: the motion, root and goal transforms at a clip time,
// a humanoid pose from evaluated or start values, and small queries on the clip. Values the clip has
// no curve for take their defaults (translation 0, rotation identity, muscle 0) and are never sampled.

#include <cstdint>

#include "Runtime/Animation/kintra/Clip.h"
#include "Runtime/Animation/kintra/ClipMuscle.h"
#include "Runtime/Animation/kintra/Human.h"
#include "Runtime/Animation/kintra/VectorMath.h"

namespace kintra
{
namespace animation
{
    // Translation w 0, scale 1, the rotation normalised; a rotation whose four curves are all zero is
    // the identity. The cache is the clip's own, brought to the time by streamed curves.
    void SampleClipMotionX(xform& output, const ClipMuscleConstant* clip, ClipMemory* cache, float time);
    void SampleClipRootX(xform& output, const ClipMuscleConstant* clip, ClipMemory* cache, float time);
    // goal 0 .. 3.
    void SampleClipGoalX(xform& output, const ClipMuscleConstant* clip, ClipMemory* cache, float time, int goal);

    // The root and goal transforms (goal scales and weights kept), the body muscles and the finger values
    // from one value per clip curve. Look-at, goal weights and the hands' grab fields are not written.
    void ClipValuesToHumanPose(const ClipMuscleConstant* clip, const float* values, human::HumanPose* pose);
    // The same from the start of each curve.
    void ClipStartValuesToHumanPose(const ClipMuscleConstant* clip, const ValueDelta* values, human::HumanPose* pose);

    // Whether any of the seven motion values has a curve.
    bool ClipHasMotionCurves(const ClipMuscleConstant* clip);
    // Streamed, dense and constant curves; 0 without a clip record.
    uint32_t GetClipCurveCount(const ClipMuscleConstant* clip);

    // a composed with the inverse of b. The reciprocal of a zero scale is the largest finite float of
    // the zero's sign. Both inputs are read before the output is written, so it may be one of them.
    void XformTimesInverse(xform& output, const xform& a, const xform& b);
}
}
