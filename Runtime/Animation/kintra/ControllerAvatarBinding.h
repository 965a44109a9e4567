#pragma once
// What the controller evaluation reads of an Animator's binding of a controller to an avatar: the
// values it evaluates (the first entries of the animation set's value constant) with their defaults,
// where each avatar skeleton node's transform values are, which layers carry the root motion, and the
// constants. The Animator's property binding builds and owns the record.

#include <cstdint>

#include "Runtime/Animation/kintra/SkeletonPoseValues.h"

namespace kintra
{
struct AvatarConstant;
struct ValueArray;
struct ValueArrayConstant;
namespace animation
{
    struct AnimationSet;
    struct ControllerConstant;
}

    struct ControllerAvatarBinding
    {
        ValueArrayConstant* m_DynamicValuesConstant = nullptr;
        ValueArray* m_DynamicValuesDefault = nullptr;
        // One per avatar skeleton node; null when the avatar has no skeleton.
        uint32_t m_SkeletonNodeCount = 0;
        SkeletonNodeValueIndices* m_SkeletonNodeIndexArray = nullptr;
        // Per controller layer: its skeleton mask lets the root-motion bone through.
        uint32_t m_LayerCount = 0;
        uint8_t* m_RootMotionLayerMask = nullptr;
        const AvatarConstant* m_AvatarConstant = nullptr;
        const animation::ControllerConstant* m_ControllerConstant = nullptr;
        const animation::AnimationSet* m_AnimationSet = nullptr;
    };
}
