#pragma once
// The stages that turn an evaluation's results into skeleton poses: the human pose retargeted onto the
// human skeleton (with the foot goals when a state asks for foot IK), look-at and goal IK, the limb
// twists and the copy into the avatar's skeleton pose, and the generic nodes from the animated values.
// Each stage touches one Animator's records and allocates nothing.

#include <cstdint>

#include "Runtime/Animation/kintra/AvatarRuntime.h"
#include "Runtime/Animation/kintra/ControllerAvatarBinding.h"
#include "Runtime/Animation/kintra/Skeleton.h"

namespace kintra
{
namespace animation
{
    struct ControllerConstant;
}

    // The output's human pose onto the workspace's pose A of the human skeleton; with two layers or
    // more the muscles and goals of the full pose, else those of the root layer. Nothing without a
    // controller constant or a human.
    void BuildHumanSkeletonPose(const AvatarConstant* avatar, const AvatarInput* input, AvatarOutput* output,
        AvatarMemory* memory, AvatarWorkspace* workspace, const animation::ControllerConstant* controller);
    // Goal 0 (left) or 1 (right) of the output's pose at full weight, moved sideways by half the feet
    // spacing in the goal's frame (no vertical part), in the avatar's scale.
    void PrepareFootGoal(bool left, const AvatarConstant* avatar, const AvatarInput* input, AvatarMemory* memory,
        AvatarWorkspace* workspace, AvatarOutput* output);
    // Look-at and goal IK on pose A when any weight is above 0; the weights are cleared after.
    void SolveHumanGoals(const AvatarConstant* avatar, const AvatarInput* input, AvatarOutput* output,
        AvatarMemory* memory, AvatarWorkspace* workspace, const animation::ControllerConstant* controller);
    // Pose A with its limb twists into the output's skeleton pose (local): the avatar's stored pose,
    // node 0 at the memory's avatar transform, every human node from the human pose. Human nodes
    // without an avatar node are not written.
    void HumanSkeletonToAvatarPose(const AvatarConstant* avatar, const AvatarInput* input, AvatarOutput* output,
        AvatarMemory* memory, AvatarWorkspace* workspace, const animation::ControllerConstant* controller);
    // Nodes firstNode onwards that no human node drives (every node without a reverse index array) from
    // the values, or from the default pose where a node's value index is -1.
    void CopyValuesToSkeletonPose(const Skeleton* skeleton, const SkeletonPose* defaultPose, const ValueArray* values,
        const SkeletonNodeValueIndices* indices, SkeletonPose* pose, const int32_t* humanReverseIndex,
        uint32_t firstNode);
}
