#pragma once
// One muscle clip of a humanoid state at the current time: the clip's motion, the motion since the
// previous evaluation (across the loop boundary of a looping clip) and the clip's pose relative to the
// motion, with the loop pose blend and mirroring. A clip without motion curves takes its motion from
// its root and feet by the clip's root-transform settings.

#include "Runtime/Animation/kintra/Clip.h"
#include "Runtime/Animation/kintra/ClipMuscle.h"
#include "Runtime/Animation/kintra/ClipRootMotion.h"
#include "Runtime/Animation/kintra/Human.h"
#include "Runtime/Animation/kintra/MotionOutput.h"
#include "Runtime/Animation/kintra/VectorMath.h"

namespace kintra
{
namespace animation
{
    // The motion of a root X with its feet L and R (each relative to X) after the clip's settings:
    // heading, height and horizontal position each the root's own, relative to the clip's start, the
    // start's or zero, then turned by the orientation offset and raised by the level. The translation
    // has w 0, the rotation is about y alone, the scale 1. The feet count only for the height from the
    // feet. A rotation without a part about y (a half turn about a horizontal axis) has the identity
    // heading.
    xform MotionXFromRootX(const ClipMuscleConstant* clip, const xform& root, const xform& leftFoot,
        const xform& rightFoot);

    // values: one per clip curve at the current clip time. The output's previous root and feet are
    // those at the previous time (SampleClipPreviousRootAndFeet); writes m_DX, m_MotionX and the two
    // previous feet (relative to the previous motion); m_PrevRootX, the motion start and stop and the
    // gravity weight stay. The pose is filled from the values and then made relative to the motion.
    // Only the motion curves are sampled, previous time first. Every argument is its own record.
    // Allocates nothing.
    void EvaluateClipHumanMotion(const ClipMuscleConstant* clip, const ClipSampleInput* input, const float* values,
        MotionOutput* output, human::HumanPose* pose, ClipMemory* cache);
}
}
