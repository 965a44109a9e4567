#pragma once
// The runtime record of an avatar: the skeleton an Animator drives with its stored and default poses,
// and for a humanoid the human description with the index arrays between its skeleton and the
// avatar's; for a generic avatar with root motion the chain that leads to the root-motion bone.

#include <cstdint>

#include "Runtime/Animation/kintra/Human.h"
#include "Runtime/Animation/kintra/Memory.h"
#include "Runtime/Animation/kintra/OffsetPtr.h"
#include "Runtime/Animation/kintra/Skeleton.h"
#include "Runtime/Animation/kintra/VectorMath.h"

namespace kintra
{
    struct alignas(16) AvatarConstant
    {
        OffsetPtr<Skeleton> m_AvatarSkeleton;
        OffsetPtr<SkeletonPose> m_AvatarSkeletonPose;
        OffsetPtr<SkeletonPose> m_DefaultPose;
        // Per avatar skeleton node, the hash of the node's name.
        uint32_t m_SkeletonNameIDCount = 0;
        OffsetPtr<uint32_t> m_SkeletonNameIDArray;
        OffsetPtr<human::Human> m_Human;
        // Human skeleton node -> avatar skeleton node, and back; -1 where none.
        uint32_t m_HumanSkeletonIndexCount = 0;
        OffsetPtr<int32_t> m_HumanSkeletonIndexArray;
        uint32_t m_HumanSkeletonReverseIndexCount = 0;
        OffsetPtr<int32_t> m_HumanSkeletonReverseIndexArray;
        int32_t m_RootMotionBoneIndex = -1;
        xform m_RootMotionBoneX = xformIdentity();
        OffsetPtr<Skeleton> m_RootMotionSkeleton;
        OffsetPtr<SkeletonPose> m_RootMotionSkeletonPose;
        // Root-motion skeleton node -> avatar skeleton node.
        uint32_t m_RootMotionSkeletonIndexCount = 0;
        OffsetPtr<int32_t> m_RootMotionSkeletonIndexArray;
    };

    // Human when m_Human is set and its skeleton has a node.
    bool AvatarConstantIsHuman(const AvatarConstant* constant);

    // Links the given records (they stay the caller's) and builds the index arrays: with a human
    // those between its skeleton and the avatar skeleton, else with a root-motion bone (index not -1)
    // the root-motion one. Null when the allocator has no memory, with nothing left allocated.
    AvatarConstant* CreateAvatarConstant(Skeleton* avatarSkeleton, SkeletonPose* avatarSkeletonPose,
        SkeletonPose* defaultPose, human::Human* human, Skeleton* rootMotionSkeleton, int32_t rootMotionBoneIndex,
        const xform& rootMotionBoneX, memory::Allocator& allocator);
    // Frees the three index arrays and the record; null is ignored.
    void DestroyAvatarConstant(AvatarConstant* constant, memory::Allocator& allocator);

    // What the runtime follows without checking: one root and parents before children in every
    // skeleton, axes ids inside the axes, poses as long as their skeletons, every human, hand, collider
    // and root-motion index inside what it names or -1, the index arrays as long as their skeletons
    // (the human index array may differ; the avatar rebuilds it). A constant whose m_ID arrays are
    // shorter than the node count cannot be expressed.
    bool IsAvatarConstantIntact(const AvatarConstant& constant);
}
