/*
 * Checks the humanoid look-at and goal solver by geometry instead of stored poses. A test fills a
 * HumanPose with targets and weights, solves into the fixture's m_Local and m_Global, then
 * measures how far the look line or the limb's end lies from the target. The poses and the bone
 * index table are shared by all passes of a test's loop, so looping tests reload m_Local from the
 * reference pose, and bring m_Global up to date before reading targets from it. A bone is removed
 * by writing -1 into the index table, and its node must be saved first if it is to be checked or
 * put back.
 */
#include "Runtime/Animation/kintra/HumanIK.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "Runtime/Animation/kintra/HumanSkeletonPose.h"
#include "Runtime/Animation/kintra/HumanTwist.h"
#include "Tests/Runtime/Animation/kintra/HumanoidFixture.h"

using namespace kintra;
using namespace kintra::human;
using namespace KintraTest;

namespace
{
    class KintraHumanIK : public HumanoidTest
    {
    protected:
        // Combines the node's present global rotation with the skeleton's axes for it, the frame
        // in which goal rotations are given. It reads m_Global, so a frame taken before the solve
        // and one taken after it differ; tests that need the old one must keep it.
        float4 AxesFrame(int bone)
        {
            float4 a;
            AxesFrameRotation(a, m_Human, Node(bone), m_Global->m_X[Node(bone)].q);
            return a;
        }

        // The point between the eyes, or the head without both eyes.
        float4 LookOrigin()
        {
            const xform& head = m_Global->m_X[Node(kHead)];
            // A removed bone has index -1, so this test has to come before the indexing below. One
            // missing eye is enough to fall back to the head's own position.
            if (Node(kLeftEye) < 0 || Node(kRightEye) < 0)
                return head.t;
            // The eye offsets come from the reference pose, not the current one, so the origin
            // follows the head but does not shift when the eyes themselves turn.
            const xform* reference = m_Human->m_SkeletonPose->m_X.Get();
            xform eyes = xformIdentity();
            eyes.t = 0.5f * (reference[Node(kLeftEye)].t + reference[Node(kRightEye)].t);
            return xformMul(head, eyes).t;
        }

        // The distance of the point from the line through origin along direction.
        static float OffLine(const float4& point, const float4& origin, const float4& direction)
        {
            // For origin (0, 0, 0), direction (0, 0, 2) and point (0.1, 0, 3), unit is (0, 0, 1),
            // along is (0, 0, 3) and the result is 0.1.
            const float4 d = point - origin;
            const float4 unit = normalize(float4(direction.x, direction.y, direction.z, 0.0f));
            const float4 along = dot3(d, unit) * unit;
            // A point behind the origin gets a huge distance. Without this, a head looking exactly
            // away from its target would count as on the line.
            return dot3(d, unit) < 0.0f ? 1e9f : Distance3(d, along);
        }

        // The head's look direction (its axes frame's -y) and an eye's (+x).
        float4 HeadLook() { return quatRotate(AxesFrame(kHead), float4(0.0f, -1.0f, 0.0f, 0.0f)); }
        float4 EyeLook(int eye) { return quatRotate(AxesFrame(eye), float4(1.0f, 0.0f, 0.0f, 0.0f)); }

        void Solve(const HumanPose& pose)
        {
            SolveHumanIK(m_Human, &pose, m_Local, m_Global, m_Scratch);
            // The checks read m_Global, so it is refreshed from the solved local pose. Tests that
            // inspect what the solver itself wrote there call SolveHumanIK directly.
            UpdateGlobal();
        }

        // A point at the distance from the look origin, turned by angle about the body's up axis from
        // the head's look direction.
        float4 Beside(float angle, float distance)
        {
            // A quaternion holds half the angle: for 1.5707964 this is about (0, 0.707, 0, 0.707),
            // a quarter turn about y.
            const float4 turn(0.0f, std::sin(0.5f * angle), 0.0f, std::cos(0.5f * angle));
            return LookOrigin() + distance * quatRotate(turn, HeadLook());
        }
    };

    float4 AxisAngle(float x, float y, float z, float angle)
    {
        const float4 axis = normalize(float4(x, y, z, 0.0f));
        const float s = std::sin(0.5f * angle);
        return float4(axis.x * s, axis.y * s, axis.z * s, std::cos(0.5f * angle));
    }
}

TEST_F(KintraHumanIK, LookAtJointRotationIsTheIdentityOnTheLookLineOrAtZeroWeight)
{
    const float4 joint(0.0f, 1.5f, 0.0f, 0.0f);
    const float4 reference(0.0f, 1.6f, 0.1f, 0.0f);
    const float4 axes = AxisAngle(1, 0, 0, -1.5707964f); // -y looks along +z
    const float4 axis(0.0f, 1.0f, 0.0f, 0.0f);
    const struct
    {
        // The first two targets lie straight ahead of the reference point on its +z look line, so
        // no turn is needed at any weight. The third is off the line but has no weight. The last
        // coincides with the reference, which gives a look distance of zero.
        float4 target;
        float weight;
    } cases[] = {{float4(0.0f, 1.6f, 3.0f, 0.0f), 1.0f}, {float4(0.0f, 1.6f, 0.5f, 0.0f), 0.5f},
        {float4(2.0f, 0.3f, -1.0f, 0.0f), 0.0f}, {reference, 1.0f}};
    for (const auto& c : cases)
    {
        float4 q;
        LookAtJointRotation(q, joint, reference, axes, axis, c.target, float4(c.weight));
        EXPECT_LT(RotationDifference(q, quatIdentity()), 1e-6f);
    }
    // Off the line the rotation turns the look point onto the target about the joint.
    const float4 target(1.0f, 1.6f, 1.0f, 0.0f);
    float4 q;
    LookAtJointRotation(q, joint, reference, axes, axis, target, float4(1.0f));
    // The look point is taken as far from the reference as the target is. Here target - reference
    // is (1, 0, 0.9), so the distance is about 1.345 and front lands near (0, 1.6, 1.445).
    const float distance = Distance3(target, reference);
    const float4 front = reference - quatRotate(axes, distance * axis);
    const float4 turned = quatRotate(q, front - joint);
    const float4 wanted = target - joint;
    // Only directions are compared, through the cosine. The turn keeps lengths, and front is about
    // 1.449 from the joint while the target is about 1.418 away, so the two points cannot
    // coincide.
    EXPECT_NEAR(dot3(turned, wanted) / std::sqrt(dot3(turned, turned) * dot3(wanted, wanted)), 1.0f, 1e-6f);
}

TEST_F(KintraHumanIK, ZeroWeightsLeaveBothPosesBitForBit)
{
    Bend();
    // These copies hold the poses as they were before the solve. They come from m_Allocator and
    // must go back to it at the end.
    SkeletonPose* local = skeleton::CreateSkeletonPose(m_Skeleton, m_Allocator);
    SkeletonPose* global = skeleton::CreateSkeletonPose(m_Skeleton, m_Allocator);
    SkeletonPoseCopy(m_Local, local);
    SkeletonPoseCopy(m_Global, global);
    HumanPose pose;
    pose.m_LookAtPosition = float4(3.0f, 2.0f, 1.0f, 0.0f);
    // Negative weights are mixed with zeros here and in the goals, since both have to switch a
    // part off. The targets are real positions away from the pose, so a weight that leaked through
    // would show.
    pose.m_LookAtWeight = float4(0.0f, -1.0f, 0.0f, -0.5f);
    for (int k = 0; k < kGoalCount; ++k)
    {
        pose.m_GoalArray[k].m_X.t = float4(1.0f, 1.0f, 1.0f, 0.0f);
        pose.m_GoalArray[k].m_X.q = AxisAngle(1, 1, 0, 1.0f);
        pose.m_GoalArray[k].m_WeightT = k == 0 ? -1.0f : 0.0f;
        pose.m_GoalArray[k].m_WeightR = k == 1 ? -2.0f : 0.0f;
    }
    // Called without the UpdateGlobal in Solve, which would rewrite m_Global and hide whether the
    // solver had left it alone.
    SolveHumanIK(m_Human, &pose, m_Local, m_Global, m_Scratch);
    EXPECT_TRUE(SamePoseBits(m_Local, local));
    EXPECT_TRUE(SamePoseBits(m_Global, global));
    skeleton::DestroySkeletonPose(local, m_Allocator);
    skeleton::DestroySkeletonPose(global, m_Allocator);
}

TEST_F(KintraHumanIK, HeadLooksAtATargetBesideIt)
{
    // The pass with both eyes must come first, because the right eye's index is not restored after
    // the second.
    for (bool oneEye : {false, true})
    {
        SCOPED_TRACE(oneEye ? "right eye missing" : "both eyes");
        SkeletonPoseCopy(m_Human->m_SkeletonPose.Get(), m_Local);
        UpdateGlobal();
        if (oneEye)
            m_Human->m_HumanBoneIndex[kRightEye] = -1;
        HumanPose pose;
        // Computed after the eye is removed, so that the target is placed around the same look
        // origin that the check below uses.
        pose.m_LookAtPosition = Beside(1.5707964f, 1.5f);
        // The weight's components are x for the clamp, y for the body, z for the head and w for
        // the eyes; only the head is asked to turn.
        pose.m_LookAtWeight = float4(0.0f, 0.0f, 1.0f, 0.0f);
        const xform spine = m_Local->m_X[Node(kSpine)];
        Solve(pose);
        // LookOrigin and HeadLook are evaluated again after the solve, because turning the neck
        // and head moves the origin as well as the direction.
        EXPECT_LT(OffLine(pose.m_LookAtPosition, LookOrigin(), HeadLook()), 1e-3f);
        // Without body weight the spine stays; the neck has turned part of the way.
        EXPECT_EQ(std::memcmp(&spine, &m_Local->m_X[Node(kSpine)], sizeof(xform)), 0);
        EXPECT_GT(RotationAngle(m_Local->m_X[Node(kNeck)].q, m_Human->m_SkeletonPose->m_X[Node(kNeck)].q), 0.1f);
    }
}

TEST_F(KintraHumanIK, WithoutNeckOnlyTheHeadTurns)
{
    // Taken before the index is cleared; afterwards Node(kNeck) no longer leads to the node whose
    // transform must stay unchanged.
    const int32_t neck = Node(kNeck);
    m_Human->m_HumanBoneIndex[kNeck] = -1;
    HumanPose pose;
    pose.m_LookAtPosition = Beside(-1.0f, 2.0f);
    pose.m_LookAtWeight = float4(0.0f, 0.0f, 1.0f, 0.0f);
    const xform before = m_Local->m_X[neck];
    Solve(pose);
    EXPECT_EQ(std::memcmp(&before, &m_Local->m_X[neck], sizeof(xform)), 0);
    // With no neck to share the turn, the head has to reach the target by itself, to the same
    // tolerance as with one.
    EXPECT_LT(OffLine(pose.m_LookAtPosition, LookOrigin(), HeadLook()), 1e-3f);
}

TEST_F(KintraHumanIK, SpineTakesTheFullBodyWeightWithoutChest)
{
    for (bool chest : {true, false})
    {
        SCOPED_TRACE(chest ? "with chest" : "without chest");
        SkeletonPoseCopy(m_Human->m_SkeletonPose.Get(), m_Local);
        UpdateGlobal();
        const int32_t chestNode = m_Human->m_HumanBoneIndex[kChest];
        if (!chest)
            m_Human->m_HumanBoneIndex[kChest] = -1;
        HumanPose pose;
        pose.m_LookAtPosition = Beside(0.8f, 2.0f);
        pose.m_LookAtWeight = float4(0.0f, 0.6f, 0.0f, 0.0f);
        // The old rotation and the expected turn are both read from m_Global, so they must be
        // taken before the solve overwrites it.
        const float4 spineBefore = m_Global->m_X[Node(kSpine)].q;
        float4 expected;
        // With a chest the body weight of 0.6 is split and the spine takes 0.3; without one the
        // spine takes the whole 0.6. The turn is about the spine joint, with the head as the
        // reference point.
        LookAtJointRotation(expected, m_Global->m_X[Node(kSpine)].t, m_Global->m_X[Node(kHead)].t, AxesFrame(kHead),
            float4(0.0f, 1.0f, 0.0f, 0.0f), pose.m_LookAtPosition, float4(chest ? 0.3f : 0.6f));
        const xform chestBefore = m_Local->m_X[chestNode];
        SolveHumanIK(m_Human, &pose, m_Local, m_Global, m_Scratch);
        // Multiplying by the conjugate of the old rotation on the right cancels it and leaves the
        // turn in global space, which is what LookAtJointRotation returns.
        const float4 turn = normalize(quatMul(m_Global->m_X[Node(kSpine)].q, quatConj(spineBefore)));
        EXPECT_LT(RotationDifference(turn, expected), 1e-5f);
        if (!chest)
            EXPECT_EQ(std::memcmp(&chestBefore, &m_Local->m_X[chestNode], sizeof(xform)), 0);
        else
            EXPECT_GT(RotationAngle(chestBefore.q, m_Local->m_X[chestNode].q), 1e-3f);
        // The index has to be restored, or Node(kChest) stays missing for whatever uses the table
        // next.
        m_Human->m_HumanBoneIndex[kChest] = chestNode;
    }
}

TEST_F(KintraHumanIK, ClampDrawsTheTargetTowardTheHeadsLook)
{
    // Eyes alone show the working target: each eye's look line passes through it.
    const float angle = 1.5707964f;
    const float distance = 1.2f;
    for (float cx : {0.0f, 1.0f})
        for (bool oneEye : {false, true})
        {
            SCOPED_TRACE(testing::Message() << "cx " << cx << (oneEye ? " one eye" : " two eyes"));
            SkeletonPoseCopy(m_Human->m_SkeletonPose.Get(), m_Local);
            UpdateGlobal();
            const int32_t rightEye = Node(kRightEye);
            if (oneEye)
                m_Human->m_HumanBoneIndex[kRightEye] = -1;
            HumanPose pose;
            pose.m_LookAtPosition = Beside(angle, distance);
            // Body and head have no weight, so the head keeps its bits and the eyes' directions
            // alone tell where the solver put the target.
            pose.m_LookAtWeight = float4(cx, 0.0f, 0.0f, 1.0f);
            // With cx = 1 the turn q = (v sin(a/2), cos(a/2)) becomes (v sin(a/2) cos(a/2), 1): the target
            // is drawn to half the angle, at 1 / cos(a/2) times the distance.
            float4 expected = pose.m_LookAtPosition;
            // For this angle the quaternion is (0, 0.5, 0, 1), about 1.118 long. It is passed on
            // without normalising, because its length takes part in where the expected point
            // lands.
            if (cx == 1.0f)
                expected = LookOrigin() + quatRotate(float4(0.0f, 0.5f * std::sin(angle), 0.0f, 1.0f),
                    distance * HeadLook());
            const xform head = m_Local->m_X[Node(kHead)];
            const xform missing = m_Local->m_X[rightEye];
            Solve(pose);
            EXPECT_EQ(std::memcmp(&head, &m_Local->m_X[Node(kHead)], sizeof(xform)), 0);
            // The line starts at the eye's own position, not at the point between the eyes, since
            // each eye aims from where it sits.
            EXPECT_LT(OffLine(expected, m_Global->m_X[Node(kLeftEye)].t, EyeLook(kLeftEye)), 1e-4f);
            if (oneEye)
                EXPECT_EQ(std::memcmp(&missing, &m_Local->m_X[rightEye], sizeof(xform)), 0);
            else
                EXPECT_LT(OffLine(expected, m_Global->m_X[rightEye].t, EyeLook(kRightEye)), 1e-4f);
            m_Human->m_HumanBoneIndex[kRightEye] = rightEye;
        }
}

TEST_F(KintraHumanIK, GoalsPlaceAndTurnHandsAndFeet)
{
    for (int k = 0; k < kGoalCount; ++k)
    {
        SCOPED_TRACE(k);
        SkeletonPoseCopy(m_Human->m_SkeletonPose.Get(), m_Local);
        Bend();
        // Column 3 of the goal's bone row is the limb's end, which the goal places; column 1 is
        // the bone near its root, toward which the target is pulled.
        const int end = kGoalBoneIndex[k][3];
        const int top = kGoalBoneIndex[k][1];
        HumanPose pose;
        HumanGoal& goal = pose.m_GoalArray[k];
        // A point a little off the limb's end, within reach.
        const float4 start = m_Global->m_X[Node(end)].t;
        goal.m_X.t = start + 0.3f * (m_Global->m_X[Node(top)].t - start) + float4(0.05f, 0.0f, 0.04f, 0.0f);
        // The extra turn of 0.7 radians multiplies on the left, so it acts in global space on the
        // end's present axes frame.
        goal.m_X.q = normalize(quatMul(AxisAngle(0.3f, 1.0f, 0.2f, 0.7f), AxesFrame(end)));
        goal.m_WeightT = 1.0f;
        goal.m_WeightR = 1.0f;
        Solve(pose);
        EXPECT_LT(Distance3(m_Global->m_X[Node(end)].t, goal.m_X.t), 1e-4f);
        EXPECT_LT(RotationDifference(AxesFrame(end), goal.m_X.q), 1e-4f);
    }
}

TEST_F(KintraHumanIK, RotationGoalAloneTurnsOnlyTheEnd)
{
    Bend();
    HumanPose pose;
    HumanGoal& goal = pose.m_GoalArray[kLeftHandGoal];
    // A position far from the hand that must have no effect, because the translation weight below
    // is zero.
    goal.m_X.t = float4(5.0f, 5.0f, 5.0f, 0.0f);
    goal.m_X.q = normalize(quatMul(AxisAngle(1.0f, 0.2f, -0.3f, 0.9f), AxesFrame(kLeftHand)));
    goal.m_WeightT = 0.0f;
    goal.m_WeightR = 1.0f;
    const xform upper = m_Local->m_X[Node(kLeftUpperArm)];
    const float4 hand = m_Global->m_X[Node(kLeftHand)].t;
    const float4 lower = GetDoF(kLeftLowerArm);
    Solve(pose);
    EXPECT_EQ(std::memcmp(&upper, &m_Local->m_X[Node(kLeftUpperArm)], sizeof(xform)), 0);
    // Twisting the forearm about its own axis does not carry the hand away, so the position holds
    // while the hand turns.
    EXPECT_LT(Distance3(hand, m_Global->m_X[Node(kLeftHand)].t), 1e-6f);
    // The forearm takes twist only.
    const float4 after = GetDoF(kLeftLowerArm);
    // Only y and z are compared; x holds the twist, which may change to take up part of the hand's
    // turn.
    EXPECT_NEAR(after.y, lower.y, 1e-4f);
    EXPECT_NEAR(after.z, lower.z, 1e-4f);
    EXPECT_LT(RotationDifference(AxesFrame(kLeftHand), goal.m_X.q), 1e-4f);
}

TEST_F(KintraHumanIK, PosePassesRunInTheAnimatorsOrder)
{
    // Muscle pose to skeleton, IK, twist, global pose: a whole frame stays finite and keeps the goal.
    HumanPose a;
    // Fixed values between -0.5 and 0.5 that vary from muscle to muscle: 0.5 for the first, about
    // -0.495 for the second.
    for (int i = 0; i < kMuscleCount; ++i)
        a.m_DoFArray[i] = 0.5f * std::cos(float(3 * i));
    a.m_RootX.t = float4(0.0f, 1.0f, 0.0f, 0.0f);
    HumanPose c;
    // The call receives c for writing, so the look-at and goal fields are filled in only after it.
    HumanPoseToSkeletonPose(m_Human, &a, nullptr, xformIdentity(), &c, m_Local, m_Global);
    UpdateGlobal();
    c.m_LookAtPosition = float4(0.5f, 1.8f, 2.0f, 0.0f);
    c.m_LookAtWeight = float4(0.5f, 0.5f, 1.0f, 1.0f);
    HumanGoal& goal = c.m_GoalArray[kRightHandGoal];
    const float4 hand = m_Global->m_X[Node(kRightHand)].t;
    goal.m_X.t = hand + 0.3f * (m_Global->m_X[Node(kRightUpperArm)].t - hand) + float4(0.0f, 0.05f, 0.05f, 0.0f);
    goal.m_X.q = AxesFrame(kRightHand);
    goal.m_WeightT = 1.0f;
    goal.m_WeightR = 0.5f;
    SolveHumanIK(m_Human, &c, m_Local, m_Global, m_Scratch);
    // The solver used m_Scratch as its working pose, so it is loaded with the solved local pose
    // before TwistLimbs reads it.
    SkeletonPoseCopy(m_Local, m_Scratch);
    TwistLimbs(m_Human, m_Local, m_Scratch);
    UpdateGlobal();
    for (uint32_t i = 0; i < m_Global->m_Count; ++i)
    {
        const xform& x = m_Global->m_X[i];
        for (float v : {x.t.x, x.t.y, x.t.z, x.q.x, x.q.y, x.q.z, x.q.w})
            ASSERT_TRUE(std::isfinite(v)) << "node " << i;
    }
    // Checked after the twist pass, which must spread twist along the limbs without moving the
    // hand off its goal.
    EXPECT_LT(Distance3(m_Global->m_X[Node(kRightHand)].t, goal.m_X.t), 1e-4f);
}

TEST_F(KintraHumanIK, DegenerateTargetsLeaveFinitePoses)
{
    // Targets on the look origin, on an eye, straight behind the head, and goals on the limb's root or
    // straight through it: no non-numbers reach the poses.
    enum Where { kOrigin, kEye, kBehind, kGoalAtRoot, kGoalThroughRoot };
    for (Where where : {kOrigin, kEye, kBehind, kGoalAtRoot, kGoalThroughRoot})
        for (float cx : {0.0f, 1.0f})
        {
            SCOPED_TRACE(testing::Message() << "case " << int(where) << " cx " << cx);
            SkeletonPoseCopy(m_Human->m_SkeletonPose.Get(), m_Local);
            UpdateGlobal();
            HumanPose pose;
            pose.m_LookAtWeight = float4(cx, 1.0f, 1.0f, 1.0f);
            const float4 origin = LookOrigin();
            // The goal cases fall through to the origin too, so they run with a degenerate look-at
            // at full weight as well.
            pose.m_LookAtPosition = where == kEye ? m_Global->m_X[Node(kLeftEye)].t
                : where == kBehind                ? origin - 2.0f * HeadLook()
                                                  : origin;
            const float4 shoulder = m_Global->m_X[Node(kLeftUpperArm)].t;
            const float4 hand = m_Global->m_X[Node(kLeftHand)].t;
            HumanGoal& goal = pose.m_GoalArray[kLeftHandGoal];
            // Mirrors the hand through the shoulder: with the shoulder at x = 0.2 and the hand at
            // 0.8, the goal is at -0.4.
            goal.m_X.t = where == kGoalThroughRoot ? shoulder - (hand - shoulder) : shoulder;
            goal.m_WeightT = where >= kGoalAtRoot ? 1.0f : 0.0f;
            Solve(pose);
            for (uint32_t i = 0; i < m_Global->m_Count; ++i)
            {
                const xform& x = m_Global->m_X[i];
                for (float v : {x.t.x, x.t.y, x.t.z, x.q.x, x.q.y, x.q.z, x.q.w})
                    ASSERT_TRUE(std::isfinite(v)) << "node " << i;
            }
        }
}
