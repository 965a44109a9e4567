#pragma once
// The motion of a muscle clip's root between two evaluations: for clips played without a human the
// motion, start and stop transforms after the clip's root-motion settings and the delta from the
// previous time to the current one (across the loop boundary of a looping clip); for clips played
// with a human the root and both feet at the previous time.

#include "Runtime/Animation/kintra/Clip.h"
#include "Runtime/Animation/kintra/ClipMuscle.h"
#include "Runtime/Animation/kintra/MotionOutput.h"

namespace kintra
{
namespace animation
{
    struct ClipSampleInput
    {
        // 1 is one clip length.
        float m_NormalizedTime = 0.0f;
        float m_PreviousNormalizedTime = 0.0f;
        bool m_Reverse = false;
        bool m_Mirror = false;
        // Added to the clip's own cycle offset when the clip loops.
        float m_CycleOffset = 0.0f;
    };

    // The rotation about the vertical axis alone (the identity without a part about it).
    float4 ClipHeading(const float4& q);
    // The clip's orientation offset about the vertical axis, in degrees, the half angle kept below pi / 2.
    float4 ClipOrientationOffset(float degrees);

    // Writes m_DX, m_MotionX, m_MotionStartX and m_MotionStopX. Without a curve for the motion's
    // x translation the delta and motion are the identity, the start and stop keep their contents and
    // nothing is sampled.
    void EvaluateClipRootMotion(const ClipMuscleConstant* clip, const ClipSampleInput* input, MotionOutput* output,
        ClipMemory* cache);
    // Writes m_PrevRootX, m_PrevLeftFootX and m_PrevRightFootX from the previous time.
    void SampleClipPreviousRootAndFeet(const ClipMuscleConstant* clip, const ClipSampleInput* input,
        MotionOutput* output, ClipMemory* cache);
}
}
