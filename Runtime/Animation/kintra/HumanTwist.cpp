/*
 * Moves twist between neighbouring limb bones without turning the child bone as seen from the
 * first bone's parent. Both operations first set that parent to the identity in the scratch pose,
 * so the chain below it is measured relative to the parent. They record the bone's reference
 * rotation and the child's orientation, give the bone a new rotation, and then solve the child's
 * local rotation from the recorded orientation. Local rotations carry the result, so one pair's
 * output is the next pair's input.
 */
#include "Runtime/Animation/kintra/HumanTwist.h"

#include "Runtime/Animation/kintra/LimbSolvers.h"
#include "Runtime/Animation/kintra/SkeletonDoF.h"

namespace kintra
{
namespace human
{
    namespace
    {
        struct TwistPair
        {
            int bone;
            int child;
            float Human::*factor;
        };

        // Order matters: were the upper arm done first, the twist it hands to the lower arm would
        // be shared out again to the hand in the same pass.
        const TwistPair kTwistPairs[] = {
            {kLeftLowerArm, kLeftHand, &Human::m_ForeArmTwist},
            {kLeftUpperArm, kLeftLowerArm, &Human::m_ArmTwist},
            {kRightLowerArm, kRightHand, &Human::m_ForeArmTwist},
            {kRightUpperArm, kRightLowerArm, &Human::m_ArmTwist},
            {kLeftLowerLeg, kLeftFoot, &Human::m_LegTwist},
            {kLeftUpperLeg, kLeftLowerLeg, &Human::m_UpperLegTwist},
            {kRightLowerLeg, kRightFoot, &Human::m_LegTwist},
            {kRightUpperLeg, kRightLowerLeg, &Human::m_UpperLegTwist},
        };

        // Rotations of node down to the child relative to node's parent, in the scratch pose.
        void ChainFromIdentity(const Skeleton* skeleton, const SkeletonPose* local, SkeletonPose* scratch, int32_t node,
            int32_t child)
        {
            // The node must have a parent, since its slot is written without a check.
            scratch->m_X[skeleton->m_Node[node].m_ParentId].q = quatIdentity();
            skeleton::SkeletonPoseComputeGlobalQNode(skeleton, local, scratch, child, node);
        }

        // The child's local rotation from its kept orientation g and the node's new one.
        void KeepChild(const Skeleton* skeleton, SkeletonPose* local, SkeletonPose* scratch, int32_t node,
            int32_t child, const float4& g)
        {
            // The chain has to be refreshed first, because the child's local rotation is taken
            // against its parent's new rotation.
            skeleton::SkeletonPoseComputeGlobalQNode(skeleton, local, scratch, child, node);
            scratch->m_X[child].q = g;
            skeleton::SkeletonPoseComputeLocalQNode(skeleton, scratch, local, child, child);
        }
    }

    void TwistLimbs(const Human* human, SkeletonPose* local, SkeletonPose* scratch)
    {
        for (const TwistPair& pair : kTwistPairs)
            TwistDistribute(human, local, scratch, pair.bone, pair.child, float4(human->*pair.factor));
    }

    void TwistDistribute(const Human* human, SkeletonPose* local, SkeletonPose* scratch, int bone, int child,
        const float4& factor)
    {
        const Skeleton* skeleton = human->m_Skeleton.Get();
        const int32_t n = human->m_HumanBoneIndex[bone];
        const int32_t c = human->m_HumanBoneIndex[child];
        ChainFromIdentity(skeleton, local, scratch, n, c);
        const float4 reference = scratch->m_X[n].q;
        const float4 g = scratch->m_X[c].q;

        float4 dof;
        skeleton::SkeletonGetDoF(dof, skeleton, local, n);
        // With a factor of 0.25, an X value of 0.4 becomes 0.1, and the child's local rotation
        // takes up the difference.
        dof.x = factor.x * dof.x;
        skeleton::SkeletonSetDoF(skeleton, local, dof, n);
        // Changing the X value can move the joint's X axis, so the axis is turned back to its
        // earlier direction.
        skeleton::SkeletonAlign(skeleton, reference, local->m_X[n].q, n);

        KeepChild(skeleton, local, scratch, n, c, g);
    }

    void EndTwistToMid(const Human* human, SkeletonPose* local, SkeletonPose* scratch, int middle, int end)
    {
        const Skeleton* skeleton = human->m_Skeleton.Get();
        const int32_t m = human->m_HumanBoneIndex[middle];
        const int32_t e = human->m_HumanBoneIndex[end];
        ChainFromIdentity(skeleton, local, scratch, m, e);
        const float4 reference = scratch->m_X[m].q;
        const float4 g = scratch->m_X[e].q;

        // The end bone's zero rotation, written into the scratch pose's slot for it, which the last
        // step overwrites.
        skeleton::SkeletonSetDoF(skeleton, scratch, float4(0.0f), e);
        const float4 zero = scratch->m_X[e].q;

        // This solves t * zero = g for the middle bone; the alignment that follows then keeps only
        // the twist of t.
        float4 t = normalize(quatMul(g, quatConj(zero)));
        skeleton::SkeletonAlign(skeleton, reference, t, m);
        local->m_X[m].q = t;

        KeepChild(skeleton, local, scratch, m, e, g);
    }
}
}
