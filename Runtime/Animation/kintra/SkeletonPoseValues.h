#pragma once
// Copies between an avatar skeleton pose and the transform values of a dynamic value set, through the
// per-node value indices of the controller-avatar binding.

#include <cstdint>

#include "Runtime/Animation/kintra/Skeleton.h"
#include "Runtime/Animation/kintra/ValueArray.h"

namespace kintra
{
    // The slots of one skeleton node's position, rotation and scale in a value set; -1 where the node
    // has no such value.
    struct SkeletonNodeValueIndices
    {
        int32_t m_PositionIndex = -1;
        int32_t m_RotationIndex = -1;
        int32_t m_ScaleIndex = -1;
    };

    // For every node of the skeleton, each index that is not -1 receives the pose's translation,
    // rotation or scale of that node. Indices are inside the value set (the caller builds them so).
    void CopySkeletonPoseToValues(const Skeleton* skeleton, const SkeletonPose* pose,
        const SkeletonNodeValueIndices* indices, ValueArray* values);
}
