#pragma once
// What an Animator's evaluated values write into: the transforms of its hierarchy matched to the avatar
// skeleton and to the controller's curves by path hash, and the bound properties of its generic and
// reference curves; with the write-back of one frame and the change messages after it. Two variants: a
// full transform hierarchy below the avatar root, or a flattened one whose exposed transforms are named
// after skeleton bones.

#include <cstdint>

#include "Runtime/Allocator/dynamic_array.h"
#include "Runtime/Animation/BindingWriteGuard.h"
#include "Runtime/Animation/GenericAnimationBindingCache.h"
#include "Runtime/Animation/kintra/ControllerAvatarBinding.h"
#include "Runtime/Animation/kintra/SkeletonPoseValues.h"

class Transform;
struct ControllerBindingSet;

namespace kintra
{
struct AvatarConstant;
struct ValueArray;
struct ValueArrayConstant;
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

// One transform of a walk below the root, in walk order: its path hash, the transform and its avatar
// skeleton node (-1 none).
struct TransformPathEntry
{
    uint32_t pathHash;
    Transform* transform;
    int32_t nodeIndex;
};

enum TransformPathMode
{
    // The node is the first index of the path hash in the avatar's name table.
    kPathByNameTable = 0,
    // The node is the skeleton node whose id is the path hash.
    kPathBySkeleton = 1,
};

// Appends one entry per transform, depth first, the transform before its children; the root is
// called with the empty path state kCRC32Start. A null avatar gives node -1 everywhere.
void CollectTransformPaths(Transform& transform, uint32_t pathState, dynamic_array<TransformPathEntry>& list,
    const kintra::AvatarConstant* avatar, TransformPathMode mode);

// A transform exposed by a flattened hierarchy: its index in the avatar's name table and the skeleton
// node it shows.
struct ExposedTransform
{
    Transform* transform;
    int32_t nameIndex;
    int32_t skeletonIndex;
};

struct AvatarTransformBinding
{
    // Hierarchy variant: one transform per avatar skeleton node, null where none is bound.
    uint32_t m_NodeCount;
    Transform** m_Transforms;
    // 3 when some node has a transform, else 0.
    int m_TransformChangedMask;
    // Flattened variant.
    uint32_t m_ExposedCount;
    ExposedTransform* m_Exposed;
};

struct AnimatorPropertyBinding
{
    // Hierarchy variant only: kind 1 position, 2 rotation, 3 scale; the transform is the target object
    // (null when no transform has the path, or when it was destroyed).
    uint32_t m_TransformCount;
    BoundProperty* m_TransformBindings;
    uint32_t m_GenericCount;
    BoundProperty* m_GenericBindings;
    uint32_t m_ReferenceCount;
    BoundProperty* m_ReferenceBindings;
    // 3 for every bound position or rotation, 11 for every bound scale, OR-ed; 0 when flattened.
    int m_TransformChangedMask;
    kintra::ControllerAvatarBinding* m_ControllerAvatarBinding;
    // The constant-clip optimisation is on and every kept transform value is an animated one.
    uint8_t m_ConstantTransformsSkipped;
    // The value, within its kind, that animates the root of the walk; -1 none.
    int32_t m_RootPositionIndex;
    int32_t m_RootRotationIndex;
    int32_t m_RootScaleIndex;
    // The generic writes under way on this binding; its destruction marks them.
    BindingWriteGuard* m_Writes;
};

// Creation answers null when the allocator has no memory (nothing is then left allocated or
// subscribed). Every Destroy accepts null and unsubscribes before it frees.
AvatarTransformBinding* CreateAvatarTransformBinding(Transform& root, const kintra::AvatarConstant* avatar,
    kintra::memory::Allocator& allocator);
AvatarTransformBinding* CreateExposedAvatarTransformBinding(Transform& root, const kintra::AvatarConstant* avatar,
    kintra::memory::Allocator& allocator);
void DestroyAvatarTransformBinding(AvatarTransformBinding* binding, kintra::memory::Allocator& allocator);

AnimatorPropertyBinding* CreateAnimatorPropertyBinding(const ControllerBindingSet& set, Transform& root,
    const kintra::AvatarConstant* avatar, const kintra::animation::ControllerConstant* controller,
    bool optimiseConstants, kintra::memory::Allocator& allocator);
AnimatorPropertyBinding* CreateExposedAnimatorPropertyBinding(const ControllerBindingSet& set, Transform& root,
    const kintra::AvatarConstant* avatar, const kintra::animation::ControllerConstant* controller,
    bool optimiseConstants, kintra::memory::Allocator& allocator);
void DestroyAnimatorPropertyBinding(AnimatorPropertyBinding* binding, kintra::memory::Allocator& allocator);

// evaluatedCount: how many leading values of the set's constant are evaluated.
kintra::ControllerAvatarBinding* CreateControllerAvatarBinding(const kintra::animation::ControllerConstant* controller,
    const kintra::animation::AnimationSet* set, const kintra::ValueArrayConstant* values, uint32_t evaluatedCount,
    const kintra::AvatarConstant* avatar, kintra::memory::Allocator& allocator);
void DestroyControllerAvatarBinding(kintra::ControllerAvatarBinding* binding, kintra::memory::Allocator& allocator);

// How many transform bindings of the set must be evaluated: the animated ones, and then every constant
// one up to the last whose value differs by 1e-5 or more from the current local value (entries: the
// walk of the hierarchy variant) or from the avatar's skeleton pose (entries null: flattened).
uint32_t CountEvaluatedTransformBindings(const ControllerBindingSet& set, const int32_t* entryIndices,
    const dynamic_array<TransformPathEntry>* entries, const kintra::AvatarConstant* avatar);

// ---- The write-back of one frame.
// WriteTransformValues and WriteSkeletonLocalPose may run on worker threads: they write only the bound
// transforms' local values, send nothing, lock nothing and allocate nothing.
void WriteTransformValues(const AnimatorPropertyBinding& binding, const kintra::ValueArray& values,
    const Transform* skip);
void WriteRootTransformValues(const AnimatorPropertyBinding& binding, const kintra::ValueArray& values,
    Transform& transform);
bool AnimatesRootTransform(const AnimatorPropertyBinding& binding);
void WriteSkeletonLocalPose(const AvatarTransformBinding& binding, const kintra::SkeletonPose& localPose);
void WriteExposedTransforms(const AvatarTransformBinding& binding, const kintra::SkeletonPose& globalPose);
// False when a script run by an active-flag write destroyed the binding: the caller must not touch it again.
bool WriteGenericValues(AnimatorPropertyBinding& binding, const kintra::ValueArray& values);
void WriteReferenceValues(const AnimatorPropertyBinding& binding, const kintra::ValueArray& values);

// The change messages after the write-back, to every child of the root or to the root itself.
void SendAnimatorTransformChanged(Transform& root, const AnimatorPropertyBinding& binding,
    const AvatarTransformBinding* avatarBinding, bool toChildren);
void SendAvatarTransformChanged(Transform& root, const AvatarTransformBinding& binding, bool toChildren, int mask);
