#pragma once
// The humanoid IK pass: spine, chest, neck, head and eyes turn toward the pose's look-at target, each
// arm and leg reaches for its goal's position and turns its hand or foot toward the goal's rotation.
// Rotations of goals and look directions are in the joints' axes frames (global rotation times the
// axes' m_PostQ): the head looks along -y, each eye along +x.

#include "Runtime/Animation/kintra/Human.h"
#include "Runtime/Animation/kintra/Skeleton.h"
#include "Runtime/Animation/kintra/VectorMath.h"

namespace kintra
{
namespace human
{
    // A node rotation into its axes frame and back; a node without axes has the identity frame.
    void AxesFrameRotation(float4& rotation, const Human* human, int32_t node, const float4& q);
    void NodeRotationFromAxesFrame(float4& rotation, const Human* human, int32_t node, const float4& q);

    // The rotation (scaled by weight.z) that turns the joint so that the look line from the reference
    // point along axis (in the axes rotation's frame) passes through the target; the identity when
    // it already does.
    void LookAtJointRotation(float4& rotation, const float4& joint, const float4& reference, const float4& axes,
        const float4& axis, const float4& target, const float4& weight);

    // The goal's end bone takes the global rotation n; its twist moves onto the middle bone.
    void SetGoalEndRotation(const Human* human, const float4& n, int goal, SkeletonPose* local,
        const SkeletonPose* global, SkeletonPose* scratch);

    // The whole solve on the local pose and the global pose (up to date on entry) with a scratch
    // pose. The global pose is left partly stale: the caller recomputes it from the local one.
    void SolveHumanIK(const Human* human, const HumanPose* pose, SkeletonPose* local, SkeletonPose* global,
        SkeletonPose* scratch);
}
}
