#pragma once
// The root-motion result of a clip, a state, a layer or a whole animator, and the blends that combine
// such results. Three groups of fields take part in each operation, chosen by two flags and a pose mask:
// the delta and gravity weight (root motion, or a human whose mask selects the root), the motion and its
// start and stop (root motion), the previous root and feet (a human whose mask covers both legs).

#include <cstdint>

#include "Runtime/Animation/kintra/Human.h"
#include "Runtime/Animation/kintra/VectorMath.h"

namespace kintra
{
namespace animation
{
    struct alignas(16) MotionOutput
    {
        xform m_DX;
        xform m_MotionX;
        xform m_MotionStartX;
        xform m_MotionStopX;
        xform m_PrevRootX;
        xform m_PrevLeftFootX;
        xform m_PrevRightFootX;
        float m_GravityWeight;

        // Every transform identity, the gravity weight 0; run again on a record to reset it.
        MotionOutput();
    };

    // The enabled groups from the source into the destination.
    void MotionOutputCopy(MotionOutput* destination, const MotionOutput* source, bool rootMotion, bool human,
        const human::HumanPoseMask* mask);
    // The weighted sum of count outputs. Every field is reset first; in the enabled groups the weight
    // missing from a total of 1 goes to the identity rotation, translations are not divided by the
    // total, scales stay 1 and the gravity weight is the weighted mean.
    void MotionOutputBlend(MotionOutput* destination, const MotionOutput* const* sources, const float* weights,
        uint32_t count, bool rootMotion, bool human, const human::HumanPoseMask* mask);
    // The source raised to the weight, composed after the destination.
    void MotionOutputAdditiveBlend(MotionOutput* destination, const MotionOutput* source, float weight,
        bool rootMotion, bool human, const human::HumanPoseMask* mask);
    // The destination moved toward the source by the weight; a copy for a weight of 1 or more, or NaN.
    void MotionOutputOverrideBlend(MotionOutput* destination, const MotionOutput* source, float weight,
        bool rootMotion, bool human, const human::HumanPoseMask* mask);
}
}
