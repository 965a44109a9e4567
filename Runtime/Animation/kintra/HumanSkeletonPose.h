#pragma once
// A humanoid pose in muscle space turned into a pose of the human's skeleton: the muscles of absent
// optional bones folded onto their neighbours, muscles and finger values applied as local rotations,
// and the skeleton placed so that its body frame (centre of mass and body orientation) sits on the
// pose's root transform.

#include <cstdint>

#include "Runtime/Animation/kintra/Human.h"
#include "Runtime/Animation/kintra/Skeleton.h"
#include "Runtime/Animation/kintra/VectorMath.h"

namespace kintra
{
namespace human
{
    // Neck onto head, chest onto spine, shoulders onto the upper arms, in that order.
    void FoldMissingBoneMuscles(const Human* human, HumanPose* pose);
    // The local rotation of one bone's node from its muscles; nothing for an absent bone.
    void BoneMusclesToSkeletonPose(const Human* human, const HumanPose* pose, SkeletonPose* local, int bone);
    // Bones 1-23 (never the hips), then the fingers of each hand the human has.
    void HumanPoseMusclesToSkeletonPose(const Human* human, const HumanPose* pose, SkeletonPose* local);

    // The segment centre of a bone from the global positions of the bones around it.
    void HumanBoneCenter(float4& center, const Human* human, const SkeletonPose* global, int bone);
    // The mass-weighted mean of the present bones' centres; the zero vector when they weigh nothing.
    void HumanCenterOfMass(float4& center, const Human* human, const SkeletonPose* global);
    // The body orientation (from the hips' and arms' sideways and the hips-to-shoulders up
    // directions) relative to the human's root rotation.
    void HumanBodyRotation(float4& rotation, const Human* human, const SkeletonPose* global);

    // Writes c and the local skeleton pose: c takes a's values with its root and goals placed by
    // x (and scaled by the human's scale), its goals taken from b when b is given. The hips are placed
    // relative to the body frame of a's muscles; the limbs then take b's muscles when b is given.
    // The global pose is left as computed from a's muscles; c is distinct from a and b.
    void HumanPoseToSkeletonPose(const Human* human, const HumanPose* a, const HumanPose* b, const xform& x,
        HumanPose* c, SkeletonPose* local, SkeletonPose* global);
}
}
