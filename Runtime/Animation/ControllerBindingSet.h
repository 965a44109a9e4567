#pragma once
// One value layout for every curve of every clip of a controller: which transform, float and
// reference values exist and in which order, which transform values hold one constant in every clip,
// where each clip's curves land, and which values each layer may write.

#include <cstdint>
#include <vector>

#include "Runtime/Animation/GenericAnimationBindingCache.h"
#include "Runtime/BaseClasses/PPtr.h"

class AnimationClip;

namespace kintra
{
namespace memory
{
    class Allocator;
}
namespace animation
{
    struct AnimationSet;
    struct ControllerConstant;
}
}

enum TransformCurveAttribute : uint32_t
{
    kTransformPositionCurve = 1,
    kTransformRotationCurve = 2,
    kTransformScaleCurve = 3,
};

struct TransformCurveBinding
{
    uint32_t path;
    uint32_t attribute;
};

struct ControllerBindingSet
{
    uint32_t m_GenericBindingCount;
    GenericBinding* m_GenericBindings;
    uint32_t m_ReferenceBindingCount;
    GenericBinding* m_ReferenceBindings;
    // The first this-many transform bindings vary in some clip; the rest are constant.
    uint32_t m_AnimatedTransformCount;
    uint32_t m_TransformBindingCount;
    TransformCurveBinding* m_TransformBindings;
    // The constant transform values in binding order: 3 floats a position or scale, 4 a rotation.
    uint32_t m_ConstantValueCount;
    float* m_ConstantValues;
    kintra::animation::AnimationSet* m_AnimationSet;
};

// Null when the controller constant is null or the allocator has no memory.
ControllerBindingSet* CreateControllerBindingSet(const kintra::animation::ControllerConstant* controller,
    const std::vector<PPtr<AnimationClip>>& clips, kintra::memory::Allocator& allocator);
// Null is ignored.
void DestroyControllerBindingSet(ControllerBindingSet* set, kintra::memory::Allocator& allocator);
