#pragma once
// Limb twist shared between segments: each upper and lower limb segment keeps a share of its twist
// about its joint X axis and passes the rest to its child, which keeps its orientation. Both
// operations read and write rotations only; s is scratch, and the global rotation of the parent of
// the (middle) bone's node in it is left at the identity.

#include "Runtime/Animation/kintra/Human.h"
#include "Runtime/Animation/kintra/Skeleton.h"
#include "Runtime/Animation/kintra/VectorMath.h"

namespace kintra
{
namespace human
{
    // The eight arm and leg pairs, lower segments before upper ones, with the human's twist factors.
    void TwistLimbs(const Human* human, SkeletonPose* local, SkeletonPose* scratch);
    // The bone keeps factor (x lane) times its twist; the child keeps its orientation relative to
    // the bone's parent.
    void TwistDistribute(const Human* human, SkeletonPose* local, SkeletonPose* scratch, int bone, int child,
        const float4& factor);
    // The middle bone takes the twist that lets the end bone sit at its zero rotation; the end bone
    // keeps its orientation relative to the middle bone's parent.
    void EndTwistToMid(const Human* human, SkeletonPose* local, SkeletonPose* scratch, int middle, int end);
}
}
