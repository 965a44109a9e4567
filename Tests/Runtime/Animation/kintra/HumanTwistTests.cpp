/*
 * Checks how the twist of a limb bone is shared with the next bone down the limb without changing
 * where the end of the limb points. The tests bend joints in the local pose, note orientations and
 * joint values, run one twist function and measure again. The twist is the x value of a joint; y
 * and z must come through unchanged. The twist functions change the local pose, so global
 * transforms have to be updated before orientations are compared.
 */
#include "Runtime/Animation/kintra/HumanTwist.h"

#include <gtest/gtest.h>

#include <cmath>

#include "Tests/Runtime/Animation/kintra/HumanoidFixture.h"

using namespace kintra;
using namespace kintra::human;
using namespace KintraTest;

namespace
{
    class KintraHumanTwist : public HumanoidTest
    {
    protected:
        // The bone's joint as an Euler joint whose values are the angles themselves.
        void MakeEuler(int bone)
        {
            // This changes the skeleton's joint in place and is not undone within a test, which is
            // why the loops run the swing-twist type before Euler.
            Axes& axes = AxesOf(bone);
            axes.m_Type = skeleton::kAxesEuler;
            axes.m_Limit.m_Min = float4(-1.0f, -1.0f, -1.0f, 0.0f);
            axes.m_Limit.m_Max = float4(1.0f, 1.0f, 1.0f, 0.0f);
        }

        // The bone's global rotation relative to the global rotation of the other bone's parent.
        float4 RelativeToParentOf(int bone, int other)
        {
            // The local pose may have changed since the last update. Measuring from the parent of
            // the limb's bone leaves out whatever lies above it; that bone must have a parent.
            UpdateGlobal();
            const int32_t parent = m_Skeleton->m_Node[Node(other)].m_ParentId;
            return normalize(quatMul(quatConj(m_Global->m_X[parent].q), m_Global->m_X[Node(bone)].q));
        }
    };

    struct Pair
    {
        int bone;
        int child;
    };
    const Pair kPairs[] = {{kLeftLowerArm, kLeftHand}, {kRightUpperArm, kRightLowerArm}, {kLeftUpperLeg, kLeftLowerLeg},
        {kRightLowerLeg, kRightFoot}};
}

TEST_F(KintraHumanTwist, FullFactorLeavesBothRotations)
{
    for (uint32_t type : {skeleton::kAxesSwingTwist, skeleton::kAxesEuler})
        for (const Pair& pair : kPairs)
        {
            SCOPED_TRACE(testing::Message() << "type " << type << " bone " << HumanBoneName(pair.bone));
            // The previous case left its rotations behind. The joint type has to be set before
            // SetDoF as well, because it decides how values become a rotation.
            SkeletonPoseCopy(m_Human->m_SkeletonPose.Get(), m_Local);
            if (type == skeleton::kAxesEuler)
                MakeEuler(pair.bone);
            SetDoF(pair.bone, float4(0.5f, 0.3f, -0.4f, 0.0f));
            SetDoF(pair.child, float4(0.2f, 0.1f, 0.3f, 0.0f));
            const float4 bone = m_Local->m_X[Node(pair.bone)].q;
            const float4 child = m_Local->m_X[Node(pair.child)].q;
            // A factor of 1 leaves the whole twist on the bone, so nothing is passed to the child.
            TwistDistribute(m_Human, m_Local, m_Scratch, pair.bone, pair.child, float4(1.0f));
            EXPECT_LT(RotationDifference(m_Local->m_X[Node(pair.bone)].q, bone), 2e-5f);
            EXPECT_LT(RotationDifference(m_Local->m_X[Node(pair.child)].q, child), 2e-5f);
        }
}

TEST_F(KintraHumanTwist, FactorScalesTheTwistAndTheChildKeepsItsOrientation)
{
    for (uint32_t type : {skeleton::kAxesSwingTwist, skeleton::kAxesEuler})
        for (float factor : {0.0f, 0.3f})
            for (const Pair& pair : kPairs)
            {
                SCOPED_TRACE(testing::Message() << "type " << type << " factor " << factor << " bone "
                                                << HumanBoneName(pair.bone));
                SkeletonPoseCopy(m_Human->m_SkeletonPose.Get(), m_Local);
                if (type == skeleton::kAxesEuler)
                    MakeEuler(pair.bone);
                // With a twist of 0.6 and a factor of 0.3, the bone keeps 0.18 and the child's
                // local rotation makes up for the rest. With a factor of 0 the bone keeps none.
                SetDoF(pair.bone, float4(0.6f, 0.25f, -0.3f, 0.0f));
                SetDoF(pair.child, float4(-0.2f, 0.15f, 0.2f, 0.0f));
                const float4 before = GetDoF(pair.bone);
                const float4 child = RelativeToParentOf(pair.child, pair.bone);
                TwistDistribute(m_Human, m_Local, m_Scratch, pair.bone, pair.child, float4(factor));
                const float4 after = GetDoF(pair.bone);
                EXPECT_NEAR(after.x, factor * before.x, 1e-4f);
                EXPECT_NEAR(after.y, before.y, 1e-4f);
                EXPECT_NEAR(after.z, before.z, 1e-4f);
                EXPECT_LT(RotationDifference(RelativeToParentOf(pair.child, pair.bone), child), 1e-5f);
                // The scratch pose's parent slot stays at the identity.
                const int32_t parent = m_Skeleton->m_Node[Node(pair.bone)].m_ParentId;
                EXPECT_LT(RotationDifference(m_Scratch->m_X[parent].q, quatIdentity()), 1e-7f);
            }
}

TEST_F(KintraHumanTwist, TwistLimbsSharesEveryLimbAndKeepsHandsAndFeet)
{
    Bend();
    const int ends[] = {kLeftHand, kRightHand, kLeftFoot, kRightFoot};
    float4 before[4];
    for (int i = 0; i < 4; ++i)
        before[i] = m_Global->m_X[Node(ends[i])].q;
    const float4 upperArm = GetDoF(kLeftUpperArm);
    const float4 upperLeg = GetDoF(kRightUpperLeg);
    // An upper arm twist of 0.4 would end at 0.1. The lower segments are not checked by value,
    // since the later step for the upper segment changes their rotation again.
    m_Human->m_ArmTwist = 0.25f;
    m_Human->m_UpperLegTwist = 0.75f;
    TwistLimbs(m_Human, m_Local, m_Scratch);
    UpdateGlobal();
    for (int i = 0; i < 4; ++i)
        EXPECT_LT(RotationDifference(m_Global->m_X[Node(ends[i])].q, before[i]), 2e-5f) << HumanBoneName(ends[i]);
    // The upper segments come last in their limbs: their twist is their factor times what it was.
    EXPECT_NEAR(GetDoF(kLeftUpperArm).x, 0.25f * upperArm.x, 1e-4f);
    EXPECT_NEAR(GetDoF(kRightUpperLeg).x, 0.75f * upperLeg.x, 1e-4f);
}

TEST_F(KintraHumanTwist, EndTwistMovesOntoTheMiddleBone)
{
    const Pair chains[] = {{kLeftLowerArm, kLeftHand}, {kRightLowerArm, kRightHand}, {kLeftLowerLeg, kLeftFoot},
        {kRightLowerLeg, kRightFoot}};
    for (const Pair& chain : chains)
    {
        SCOPED_TRACE(HumanBoneName(chain.child));
        Bend();
        // A hand or foot turned about its own length, as a goal rotation can leave it.
        const float4 post = AxesOf(chain.child).m_PostQ;
        float4& end = m_Local->m_X[Node(chain.child)].q;
        end = normalize(quatMul(end, quatMul(post, quatMul(float4(0.3f, 0.0f, 0.0f, 0.95f), quatConj(post)))));
        const float4 middle = GetDoF(chain.bone);
        // Taken after the extra turn, so the end bone must keep that turn as seen from the limb's
        // root.
        const float4 kept = RelativeToParentOf(chain.child, chain.bone);
        EndTwistToMid(m_Human, m_Local, m_Scratch, chain.bone, chain.child);
        EXPECT_LT(RotationDifference(RelativeToParentOf(chain.child, chain.bone), kept), 2e-5f);
        // A swing-twist middle joint changes its twist value only.
        const float4 after = GetDoF(chain.bone);
        EXPECT_NEAR(after.y, middle.y, 1e-4f);
        EXPECT_NEAR(after.z, middle.z, 1e-4f);
        // A function that did nothing would pass the checks above; this one demands that twist
        // really reached the middle bone.
        EXPECT_GT(std::fabs(after.x - middle.x), 1e-3f);
        SkeletonPoseCopy(m_Human->m_SkeletonPose.Get(), m_Local);
    }
}
