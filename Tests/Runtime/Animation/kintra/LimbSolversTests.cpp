/*
 * Checks the stretch, two-bone IK and align solvers on the sample humanoid's left arm, and the
 * shortest-arc rotation on plain vectors. The solvers take node indices and a local pose with its
 * global pose, so the global pose must be current before a solve and is recomputed before the
 * hand's position is measured. Lengths and targets also come from the global pose. Where a value
 * must stay untouched the tests compare bits; where it passes through rotation math they allow a
 * small tolerance.
 */
#include "Runtime/Animation/kintra/LimbSolvers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "Tests/Runtime/Animation/kintra/HumanoidFixture.h"

using namespace kintra;
using namespace kintra::human;
using namespace KintraTest;

namespace
{
    class KintraLimbSolvers : public HumanoidTest
    {
    protected:
        // The left arm: upper arm, forearm, hand.
        int32_t A() const { return Node(kLeftUpperArm); }
        int32_t B() const { return Node(kLeftLowerArm); }
        int32_t C() const { return Node(kLeftHand); }

        // Both lengths are measured in the global pose, and their sum is the reach of the straight
        // arm.
        float UpperLength() const { return Distance3(m_Global->m_X[B()].t, m_Global->m_X[A()].t); }
        float LowerLength() const { return Distance3(m_Global->m_X[C()].t, m_Global->m_X[B()].t); }

        // A point at distance from A, off the arm's current line.
        float4 TargetAt(float distance) const
        {
            // 0.36 + 0.4096 + 0.2304 = 1, so the target lies exactly the given distance from A.
            const float4 direction = normalize(float4(0.6f, -0.64f, 0.48f, 0.0f));
            return m_Global->m_X[A()].t + distance * direction;
        }
    };
}

TEST_F(KintraLimbSolvers, StretchGrowsTheChainOnlyNearItsReach)
{
    struct Case
    {
        float ratio;
        float factor;
    };
    // With a stretch of 0.2 the factors fit 1 + 0.2 * t * t, where t runs from 0 at ratio 0.8 to 1
    // at ratio 1.2 and stays there. Ratio 0.9 gives t = 0.25 and 1.0125; ratio 1.0 gives t = 0.5
    // and 1.05.
    const Case cases[] = {{0.5f, 1.0f}, {0.7f, 1.0f}, {0.9f, 1.0125f}, {1.0f, 1.05f}, {1.2f, 1.2f}, {2.0f, 1.2f}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.ratio);
        // Each case starts from the reference pose; otherwise the stretch of one case would
        // lengthen the chain measured by the next.
        SkeletonPoseCopy(m_Human->m_SkeletonPose.Get(), m_Local);
        UpdateGlobal();
        const xform globalBefore = m_Global->m_X[C()];
        const float4 tb = m_Local->m_X[B()].t;
        const float4 tc = m_Local->m_X[C()].t;
        const float4 ta = m_Local->m_X[A()].t;
        skeleton::Skeleton2BoneStretch(A(), B(), C(), TargetAt(c.ratio * (UpperLength() + LowerLength())),
            float4(0.2f), m_Local, m_Global);
        for (int lane = 0; lane < 3; ++lane)
        {
            // Walks x, y and z through a pointer to the first lane. Both segments must grow by the
            // same factor, which keeps their proportions.
            EXPECT_NEAR((&m_Local->m_X[B()].t.x)[lane], (&tb.x)[lane] * c.factor, 1e-5f);
            EXPECT_NEAR((&m_Local->m_X[C()].t.x)[lane], (&tc.x)[lane] * c.factor, 1e-5f);
        }
        EXPECT_EQ(std::memcmp(&m_Local->m_X[A()].t, &ta, sizeof(float4)), 0);
        // The global pose is left for the caller.
        EXPECT_EQ(std::memcmp(&m_Global->m_X[C()], &globalBefore, sizeof(xform)), 0);
        if (c.factor == 1.0f)
        {
            // Below the stretching range the translation must keep its very bits, not just stay
            // close.
            EXPECT_EQ(std::memcmp(&m_Local->m_X[B()].t, &tb, sizeof(float4)), 0);
        }
    }
}

TEST_F(KintraLimbSolvers, FullWeightPutsTheEndOnReachableTargets)
{
    struct Case
    {
        bool bentFirst;
        float distance; // times the chain's length
    };
    // The reference arm is straight: the bend then turns about the elbow's joint axis.
    const Case cases[] = {{true, 0.5f}, {true, 0.9f}, {true, 0.2f}, {false, 0.6f}, {false, 0.95f}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.distance);
        SkeletonPoseCopy(m_Human->m_SkeletonPose.Get(), m_Local);
        if (c.bentFirst)
            Bend();
        UpdateGlobal();
        // Bending turns the joints without changing the segment lengths, so the ratio means the
        // same for a bent and a straight arm.
        const float4 target = TargetAt(c.distance * (UpperLength() + LowerLength()));
        const xform before[3] = {m_Local->m_X[A()], m_Local->m_X[B()], m_Local->m_X[C()]};
        skeleton::Skeleton2BoneIK(m_Skeleton, A(), B(), C(), target, 1.0f, m_Local, m_Global);
        UpdateGlobal();
        EXPECT_LT(Distance3(m_Global->m_X[C()].t, target), 1e-4f);
        // Only rotations change.
        const int32_t nodes[3] = {A(), B(), C()};
        for (int i = 0; i < 3; ++i)
        {
            EXPECT_EQ(std::memcmp(&m_Local->m_X[nodes[i]].t, &before[i].t, sizeof(float4)), 0);
            EXPECT_EQ(std::memcmp(&m_Local->m_X[nodes[i]].s, &before[i].s, sizeof(float4)), 0);
        }
        // The hand only follows its parents: its own local rotation is not touched, not even by
        // rounding.
        EXPECT_EQ(std::memcmp(&m_Local->m_X[C()].q, &before[2].q, sizeof(float4)), 0);
    }
}

TEST_F(KintraLimbSolvers, UnreachableTargetStraightensTowardsIt)
{
    Bend();
    const float length = UpperLength() + LowerLength();
    const float4 target = TargetAt(3.0f * length);
    skeleton::Skeleton2BoneIK(m_Skeleton, A(), B(), C(), target, 1.0f, m_Local, m_Global);
    UpdateGlobal();
    const float4 pa = m_Global->m_X[A()].t;
    // The hand can be the full length away from the upper arm only if both segments lie in one
    // line.
    EXPECT_NEAR(Distance3(m_Global->m_X[C()].t, pa), length, 1e-4f);
    const float4 reach = m_Global->m_X[C()].t - pa;
    const float4 wanted = target - pa;
    // The cosine between the hand's direction and the target's. Together with the distance above
    // it fixes where the hand must be.
    EXPECT_NEAR(dot3(reach, wanted) / (std::sqrt(dot3(reach, reach)) * std::sqrt(dot3(wanted, wanted))), 1.0f, 1e-5f);
}

TEST_F(KintraLimbSolvers, TargetNearerThanTheSegmentsDifferenceFoldsTheLimb)
{
    Bend();
    // Two segments folded back on each other cannot bring the end closer than the difference of
    // their lengths: 0.30 and 0.25 would leave 0.05. Half of that is out of reach, so the fully
    // folded limb is the nearest answer.
    const float difference = std::fabs(UpperLength() - LowerLength());
    skeleton::Skeleton2BoneIK(m_Skeleton, A(), B(), C(), TargetAt(0.5f * difference), 1.0f, m_Local, m_Global);
    UpdateGlobal();
    EXPECT_NEAR(Distance3(m_Global->m_X[C()].t, m_Global->m_X[A()].t), difference, 1e-4f);
}

TEST_F(KintraLimbSolvers, ZeroWeightRestoresBothRotations)
{
    Bend();
    const float4 qa = m_Local->m_X[A()].q;
    const float4 qb = m_Local->m_X[B()].q;
    skeleton::Skeleton2BoneIK(m_Skeleton, A(), B(), C(), TargetAt(0.4f), 0.0f, m_Local, m_Global);
    // The comparison allows for rounding and for a quaternion that comes back with the opposite
    // sign.
    EXPECT_LT(RotationDifference(m_Local->m_X[A()].q, qa), 1e-6f);
    EXPECT_LT(RotationDifference(m_Local->m_X[B()].q, qb), 1e-6f);
}

TEST_F(KintraLimbSolvers, HalfWeightMovesTheMiddleHalfwayAndTheRootMostOfTheWay)
{
    Bend();
    const float4 target = TargetAt(0.3f);
    const float4 qa0 = m_Local->m_X[A()].q;
    const float4 qb0 = m_Local->m_X[B()].q;
    SkeletonPose* full = skeleton::CreateSkeletonPose(m_Skeleton, m_Allocator);
    SkeletonPose* fullGlobal = skeleton::CreateSkeletonPose(m_Skeleton, m_Allocator);
    // The full solve works on copies, so both solves start from the same bent pose and their turns
    // can be compared.
    SkeletonPoseCopy(m_Local, full);
    SkeletonPoseCopy(m_Global, fullGlobal);
    skeleton::Skeleton2BoneIK(m_Skeleton, A(), B(), C(), target, 1.0f, full, fullGlobal);
    skeleton::Skeleton2BoneIK(m_Skeleton, A(), B(), C(), target, 0.5f, m_Local, m_Global);
    // B: the middle of its start and the full solution, as the step clearing its second value leaves it.
    const float bendFull = RotationAngle(full->m_X[B()].q, qb0);
    const float bendHalf = RotationAngle(m_Local->m_X[B()].q, qb0);
    // The band is wide because weighting a rotation need not give exactly half the angle: a full
    // turn of 1 radian may give 0.3 to 0.7.
    EXPECT_GT(bendHalf, 0.3f * bendFull);
    EXPECT_LT(bendHalf, 0.7f * bendFull);
    // A has turned away from its start.
    EXPECT_GT(RotationAngle(m_Local->m_X[A()].q, qa0), 1e-3f);
    // These poses are not the fixture's, so they are freed here, or the leak check in TearDown
    // fails.
    skeleton::DestroySkeletonPose(full, m_Allocator);
    skeleton::DestroySkeletonPose(fullGlobal, m_Allocator);
}

TEST_F(KintraLimbSolvers, TargetOnTheEndStillClearsTheMiddlesSecondValue)
{
    // A forearm with a range on its second axis, bent on it.
    AxesOf(kLeftLowerArm).m_Limit.m_Min.y = -0.5f;
    AxesOf(kLeftLowerArm).m_Limit.m_Max.y = 0.5f;
    SetDoF(kLeftLowerArm, float4(0.2f, 0.6f, 0.4f, 0.0f));
    UpdateGlobal();
    // The target is where the hand already is, so the distance alone asks for no change. Whatever
    // the solver changes comes from clearing the second value.
    const float4 target = m_Global->m_X[C()].t;
    const float4 qb = m_Local->m_X[B()].q;
    skeleton::Skeleton2BoneIK(m_Skeleton, A(), B(), C(), target, 0.0f, m_Local, m_Global);
    EXPECT_LT(RotationDifference(m_Local->m_X[B()].q, qb), 1e-6f);
    skeleton::Skeleton2BoneIK(m_Skeleton, A(), B(), C(), target, 1.0f, m_Local, m_Global);
    EXPECT_GT(RotationAngle(m_Local->m_X[B()].q, qb), 0.05f);
    EXPECT_NEAR(GetDoF(kLeftLowerArm).y, 0.0f, 1e-5f);
    UpdateGlobal();
    // Clearing that value swings the forearm away, so the upper arm has to turn to bring the hand
    // back to the target.
    EXPECT_LT(Distance3(m_Global->m_X[C()].t, target), 1e-4f);
}

TEST_F(KintraLimbSolvers, AlignKeepsTwistAndTakesTheReferenceAxis)
{
    const int32_t node = B();
    const float4 post = m_Skeleton->m_AxesArray[m_Skeleton->m_Node[node].m_AxesId].m_PostQ;
    const float4 reference = normalize(float4(0.2f, -0.3f, 0.1f, 0.9f));
    const float half = 0.35f;
    // A twist about the joint X axis, in the node's frame.
    const float4 twist(std::sin(half), 0.0f, 0.0f, std::cos(half));
    // Placing the twist between post and its conjugate carries it from the joint's frame into the
    // node's frame, where it is applied after the reference.
    const float4 twisted = normalize(quatMul(reference, quatMul(post, quatMul(twist, quatConj(post)))));
    float4 rotation = twisted;
    skeleton::SkeletonAlign(m_Skeleton, reference, rotation, node);
    // The twist leaves the joint's X axis where the reference has it, so there is nothing to align
    // and the rotation must come back unchanged.
    EXPECT_LT(RotationDifference(rotation, twisted), 1e-6f);

    // A swing away from the reference comes back, the twist stays.
    const float4 swing = normalize(float4(0.0f, 0.3f, -0.2f, 1.0f));
    rotation = normalize(quatMul(twisted, quatMul(post, quatMul(swing, quatConj(post)))));
    skeleton::SkeletonAlign(m_Skeleton, reference, rotation, node);
    const float4 xAxis(1.0f, 0.0f, 0.0f, 0.0f);
    const float4 u = quatRotate(quatMul(rotation, post), xAxis);
    const float4 v = quatRotate(quatMul(reference, post), xAxis);
    EXPECT_LT(Distance3(u, v), 1e-6f);
    // Measured about that axis, the rotation still differs from the reference by the twist.
    const float4 relative = quatMul(quatConj(quatMul(reference, post)), quatMul(rotation, post));
    // A half angle of 0.35 is a twist of 0.7 radians, so the X lane should be about 0.343. The
    // absolute value covers either quaternion sign.
    EXPECT_NEAR(std::fabs(relative.x), std::sin(half), 1e-5f);
}

TEST_F(KintraLimbSolvers, AlignLeavesANodeWithoutAxesAndOppositeAxesStayFinite)
{
    float4 rotation = normalize(float4(0.1f, 0.2f, 0.3f, 0.9f));
    const float4 before = rotation;
    // The root node has no joint axes to align, so the rotation must come back bit for bit.
    skeleton::SkeletonAlign(m_Skeleton, quatIdentity(), rotation, SampleHumanoid::kRootNode);
    EXPECT_EQ(std::memcmp(&rotation, &before, sizeof(float4)), 0);

    // The two X axes exactly opposite: a half turn, never non-numbers.
    const int32_t node = B();
    const float4 post = m_Skeleton->m_AxesArray[m_Skeleton->m_Node[node].m_AxesId].m_PostQ;
    // A half turn about the joint's Z axis sends X to -X. Opposite directions have no single
    // shortest arc, so the solver has to pick an axis itself.
    const float4 flip = quatMul(post, quatMul(float4(0.0f, 0.0f, 1.0f, 0.0f), quatConj(post)));
    rotation = normalize(flip);
    skeleton::SkeletonAlign(m_Skeleton, quatIdentity(), rotation, node);
    for (float lane : {rotation.x, rotation.y, rotation.z, rotation.w})
        EXPECT_TRUE(std::isfinite(lane));
    const float4 xAxis(1.0f, 0.0f, 0.0f, 0.0f);
    EXPECT_LT(Distance3(quatRotate(quatMul(rotation, post), xAxis), quatRotate(post, xAxis)), 1e-5f);
}

TEST(KintraShortestArc, TurnsOneDirectionOntoTheOther)
{
    struct Case
    {
        float4 from;
        float4 to;
    };
    const Case cases[] = {
        {float4(1, 0, 0, 0), float4(0, 1, 0, 0)},
        {float4(1, 2, 3, 0), float4(-2, 0.5f, 1, 0)},
        {float4(1, 0, 0, 0), float4(-1, 0, 0, 0)},
        {float4(0, 0, 2, 0), float4(0, 0, -3, 0)},
        {float4(1, 1, 0, 0), float4(1, 1, 0, 0)},
    };
    for (const Case& c : cases)
    {
        // ShortestArc takes the dot product and the product of the lengths from its caller, so the
        // inputs need not be unit vectors. For the second case these are 2 and about 8.57.
        const float scale = std::sqrt(dot3(c.from, c.from) * dot3(c.to, c.to));
        const float4 q = ShortestArc(c.from, c.to, dot3(c.from, c.to), scale);
        const float4 turned = quatRotate(q, c.from);
        EXPECT_LT(Distance3(normalize(turned), normalize(c.to)), 1e-5f);
    }
    // A zero vector has no direction and makes the scale 0; the answer must be exactly the
    // identity, not the result of a division by zero.
    const float4 zero = ShortestArc(float4(0.0f), float4(1, 0, 0, 0), 0.0f, 0.0f);
    const float4 identity = quatIdentity();
    EXPECT_EQ(std::memcmp(&zero, &identity, sizeof(float4)), 0);
}
