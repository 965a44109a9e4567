#pragma once
// What the controller evaluation reads of an Animator's binding of a controller to an avatar: the
// values actually evaluated with their defaults, where each avatar skeleton node's position, rotation
// and scale sit among those values, and per layer whether its skeleton mask takes the root-motion bone.
// The Animator's property binding builds and owns the record.

#include <cstdint>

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

    // Indices into the evaluated value set, per kind; -1 where the node is not animated.
    struct SkeletonNodeValueIndices
    {
        int32_t m_PositionIndex = -1;
        int32_t m_RotationIndex = -1;
        int32_t m_ScaleIndex = -1;
    };

    struct ControllerAvatarBinding
    {
        const ValueArrayConstant* m_DynamicValuesConstant = nullptr;
        ValueArray* m_DynamicValuesDefault = nullptr;
        // One per avatar skeleton node; null when the avatar has no skeleton.
        uint32_t m_SkeletonNodeCount = 0;
        SkeletonNodeValueIndices* m_SkeletonNodeIndexArray = nullptr;
        // One byte per controller layer.
        uint8_t* m_LayerRootMotionMask = nullptr;
        const AvatarConstant* m_Avatar = nullptr;
        const animation::ControllerConstant* m_Controller = nullptr;
        const animation::AnimationSet* m_AnimationSet = nullptr;
    };
}
