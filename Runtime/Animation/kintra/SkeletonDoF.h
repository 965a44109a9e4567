#pragma once
// A joint's rotation as three degrees of freedom: angles in the joint's own frame (its Axes), scaled
// by the joint's range so that -1 .. 1 covers the allowed motion. The fourth lane is written as 0 and
// ignored on input.

#include <cstdint>

#include "Runtime/Animation/kintra/Skeleton.h"
#include "Runtime/Animation/kintra/VectorMath.h"

namespace kintra
{
namespace skeleton
{
    // Axes::m_Type values with a decomposition of their own; any other type takes each lane alone.
    inline constexpr uint32_t kAxesSwingTwist = 1;
    inline constexpr uint32_t kAxesTwistSwing = 2;
    inline constexpr uint32_t kAxesEuler = 3;

    // Per lane, with the lane's minimum and maximum: an angle to a value and back.
    float4 LimitToDoF(const Limit& limit, const float4& angle);
    float4 LimitToAngle(const Limit& limit, const float4& dof);

    // Reads the local rotation of node index from the pose.
    void SkeletonGetDoF(float4& dof, const Skeleton* skeleton, const SkeletonPose* pose, int32_t index);
    // Writes the local rotation of node index; its t and s stay as they are. The Euler type takes the
    // values as angles, without limits or signs.
    void SkeletonSetDoF(const Skeleton* skeleton, SkeletonPose* pose, const float4& dof, int32_t index);
}
}
