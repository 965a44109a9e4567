#pragma once
// Arithmetic on humanoid poses in muscle space: compose, difference, weight, mirror, the weighted
// blend of a state's poses and the override and additive layers. Each works on the root transform,
// the four goal transforms, the 52 muscles and the 20 finger values of each hand; look-at, goal
// weights and the hands' grab fields keep what the destination held.

#include <cstdint>

#include "Runtime/Animation/kintra/Human.h"

namespace kintra
{
namespace human
{
    // Transforms composed (a's parent of b's), values added. The output may be a or b.
    void HumanPoseCompose(HumanPose* output, const HumanPose* a, const HumanPose* b);
    // a relative to b, unit scales; values a - b. The output may be a or b.
    void HumanPoseDifference(HumanPose* output, const HumanPose* a, const HumanPose* b);
    // Transforms raised to the weight, values scaled. The output may be a.
    void HumanPoseWeight(HumanPose* output, const HumanPose* a, float weight);
    // Left and right exchanged, in place.
    void HumanPoseMirror(HumanPose* pose);
    // The weighted sum of count poses; weights below a sum of 1 leave the rest to the identity
    // rotation. The output may be one of the poses.
    void HumanPoseBlend(HumanPose* output, const HumanPose* const* poses, const float* weights, uint32_t count);
    // The destination blended toward the source on the masked parts; nothing for a weight <= 0.
    void HumanPoseOverrideLayer(HumanPose* destination, const HumanPose* source, float weight,
        const HumanPoseMask* mask);
    // The weighted source added onto the destination on the masked parts; nothing for a weight <= 0.
    void HumanPoseAdditiveLayer(HumanPose* destination, const HumanPose* source, float weight,
        const HumanPoseMask* mask);
}
}
