/*
 * Checks how muscle values become bone rotations and how the body's centre and orientation are
 * read from a posed skeleton. The tests take the fixture's human, edit its bone index, masses,
 * scale or root directly, run the functions and compare with values worked out on the spot.
 * Muscles go from a HumanPose, through the folding of absent bones, into local bone rotations; the
 * centre and orientation functions start from global transforms. Folding has to come before the
 * conversion, because a bone marked -1 receives no rotation. Expected joint rotations come from
 * SkeletonSetDoF itself, so the routing of muscles is tested, not the joint mathematics.
 */
#include "Runtime/Animation/kintra/HumanSkeletonPose.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "Tests/Runtime/Animation/kintra/HumanoidFixture.h"

using namespace kintra;
using namespace kintra::human;
using namespace KintraTest;

namespace
{
    class KintraHumanSkeletonPose : public HumanoidTest
    {
    protected:
        // The rotation SkeletonSetDoF gives the bone for the values.
        float4 RotationFor(int bone, const float4& dof)
        {
            // A pose of its own leaves m_Local, which holds the result under test, untouched. The
            // rotation is copied out before the pose is destroyed.
            SkeletonPose* pose = skeleton::CreateSkeletonPose(m_Skeleton, m_Allocator);
            skeleton::SkeletonSetDoF(m_Skeleton, pose, dof, Node(bone));
            const float4 q = pose->m_X[Node(bone)].q;
            skeleton::DestroySkeletonPose(pose, m_Allocator);
            return q;
        }
    };

    // Compares component by component, w included. For quaternions the sign therefore counts: q
    // and -q describe the same rotation but fail here.
    void ExpectNear(const float4& a, const float4& b, float tolerance)
    {
        EXPECT_NEAR(a.x, b.x, tolerance);
        EXPECT_NEAR(a.y, b.y, tolerance);
        EXPECT_NEAR(a.z, b.z, tolerance);
        EXPECT_NEAR(a.w, b.w, tolerance);
    }

    float4 AxisAngle(float x, float y, float z, float angle)
    {
        // The axis may have any length but zero. Its w is zero, so normalising the four components
        // gives a unit axis in three dimensions. A quarter turn about y, for example, gives (0,
        // 0.7071, 0, 0.7071).
        const float4 axis = normalize(float4(x, y, z, 0.0f));
        const float s = std::sin(0.5f * angle);
        return float4(axis.x * s, axis.y * s, axis.z * s, std::cos(0.5f * angle));
    }
}

TEST_F(KintraHumanSkeletonPose, MusclesOfAbsentBonesFoldOntoTheirNeighbours)
{
    struct Fold
    {
        int absent;
        std::vector<std::pair<int, float>> before;
        std::vector<std::pair<int, float>> after;
    };
    // The neck's muscles 6 to 8 are added in order to the head's 9 to 11, so 9 ends at 0.1 + 0.2 =
    // 0.3; the chest's 3 to 5 go to the spine's 0 to 2 in the same way. A shoulder passes on
    // scaled values, 0.15 of its first muscle and 0.28125 of its second, so 45 ends at 0.5 + 0.15
    // = 0.65. The source muscles end at zero, and the last entry of both shoulder rows checks that
    // the opposite arm gets nothing.
    const Fold cases[] = {
        {kNeck, {{6, 0.2f}, {9, 0.1f}, {7, -0.5f}, {11, 0.25f}},
            {{6, 0.0f}, {7, 0.0f}, {8, 0.0f}, {9, 0.3f}, {10, -0.5f}, {11, 0.25f}}},
        {kChest, {{3, 0.4f}, {0, 0.1f}, {5, -0.2f}},
            {{0, 0.5f}, {1, 0.0f}, {2, -0.2f}, {3, 0.0f}, {4, 0.0f}, {5, 0.0f}}},
        {kLeftShoulder, {{34, 1.0f}, {35, 1.0f}},
            {{34, 0.0f}, {35, 0.0f}, {36, 0.15f}, {37, 0.28125f}, {45, 0.0f}}},
        {kRightShoulder, {{43, 1.0f}, {44, -1.0f}, {45, 0.5f}},
            {{43, 0.0f}, {44, 0.0f}, {45, 0.65f}, {46, -0.28125f}, {36, 0.0f}}},
    };
    for (const Fold& c : cases)
    {
        SCOPED_TRACE(HumanBoneName(c.absent));
        const int32_t node = m_Human->m_HumanBoneIndex[c.absent];
        // -1 marks the bone as absent. The node is put back at the end of the pass, so that the
        // cases do not add up and the last check finds a complete human.
        m_Human->m_HumanBoneIndex[c.absent] = -1;
        HumanPose pose;
        for (auto [muscle, value] : c.before)
            pose.m_DoFArray[muscle] = value;
        FoldMissingBoneMuscles(m_Human, &pose);
        for (auto [muscle, value] : c.after)
            EXPECT_FLOAT_EQ(pose.m_DoFArray[muscle], value) << "muscle " << muscle;
        m_Human->m_HumanBoneIndex[c.absent] = node;
    }
    // With every bone present nothing moves.
    HumanPose pose;
    // The values all differ and none is zero, so a muscle that was moved, cleared or added to
    // would change the bytes.
    for (int i = 0; i < kMuscleCount; ++i)
        pose.m_DoFArray[i] = 0.01f * float(i + 1);
    const HumanPose before = pose;
    FoldMissingBoneMuscles(m_Human, &pose);
    EXPECT_EQ(std::memcmp(pose.m_DoFArray, before.m_DoFArray, sizeof(pose.m_DoFArray)), 0);
}

TEST_F(KintraHumanSkeletonPose, MusclesBecomeBoneRotationsAndAbsentBonesAreSkipped)
{
    HumanPose pose;
    // The values fall from 0.3 to -0.261 and change sign between muscles 27 and 28, so reading a
    // wrong muscle gives a different rotation.
    for (int i = 0; i < kMuscleCount; ++i)
        pose.m_DoFArray[i] = 0.3f - 0.011f * float(i);
    pose.m_LeftHandPose.m_DoFArray[hand::kIndex * hand::kFingerDoFCount + hand::kStretched1] = 0.7f;
    // Without a neck the head takes its muscles.
    m_Human->m_HumanBoneIndex[kNeck] = -1;
    // Folding works in place, so it gets a copy: the sums below need the neck's and head's values
    // from before.
    HumanPose folded = pose;
    FoldMissingBoneMuscles(m_Human, &folded);
    HumanPoseMusclesToSkeletonPose(m_Human, &folded, m_Local);

    const float* m = pose.m_DoFArray;
    // The head's x, y and z are muscles 11, 10 and 9, each with the neck muscle three below it
    // added. For z that is 0.201 + 0.234 = 0.435.
    const float4 head(m[11] + m[8], m[10] + m[7], m[9] + m[6], 0.0f);
    ExpectNear(m_Local->m_X[Node(kHead)].q, RotationFor(kHead, head), 1e-6f);
    // The lower arm has no muscle on y and the foot none on x; those axes get zero.
    ExpectNear(m_Local->m_X[Node(kLeftLowerArm)].q, RotationFor(kLeftLowerArm, float4(m[40], 0, m[39], 0)), 1e-6f);
    ExpectNear(m_Local->m_X[Node(kRightFoot)].q, RotationFor(kRightFoot, float4(0, m[32], m[31], 0)), 1e-6f);
    // The neck node, no longer a human bone, and the hips keep their reference rotation.
    const xform* reference = m_Human->m_SkeletonPose->m_X.Get();
    // The neck's entry is -1 by now, so its node is reached as the parent of the head's node.
    const int32_t neckNode = m_Skeleton->m_Node[Node(kHead)].m_ParentId;
    EXPECT_EQ(std::memcmp(&m_Local->m_X[neckNode], &reference[neckNode], sizeof(xform)), 0);
    EXPECT_EQ(std::memcmp(&m_Local->m_X[Node(kHips)], &reference[Node(kHips)], sizeof(xform)), 0);
    // The fingers of the hand the human has.
    const int32_t index = m_Human->m_LeftHand->m_HandBoneIndex[hand::kIndex * hand::kPhalangeCount];
    EXPECT_GT(RotationAngle(m_Local->m_X[index].q, reference[index].q), 0.1f);
    m_Human->m_HasLeftHand = false;
    // The first conversion left the finger bent in m_Local. Without this reset the comparison
    // would find that old rotation, as the fingers are not written once the hand is switched off.
    SkeletonPoseCopy(m_Human->m_SkeletonPose.Get(), m_Local);
    HumanPoseMusclesToSkeletonPose(m_Human, &folded, m_Local);
    EXPECT_EQ(std::memcmp(&m_Local->m_X[index], &reference[index], sizeof(xform)), 0);
}

TEST_F(KintraHumanSkeletonPose, CentreOfMassWeighsPresentBonesOnly)
{
    Bend();
    float4 center;
    // With no mass at all a weighted mean would be zero divided by zero; the result has to be an
    // exact zero vector instead.
    for (float& mass : m_Human->m_HumanBoneMass)
        mass = 0.0f;
    HumanCenterOfMass(center, m_Human, m_Global);
    EXPECT_EQ(center.x, 0.0f);
    EXPECT_EQ(center.y, 0.0f);
    EXPECT_EQ(center.z, 0.0f);
    EXPECT_EQ(center.w, 0.0f);

    // The head alone weighs: the centre is the head; an absent bone's mass does not count.
    m_Human->m_HumanBoneMass[kHead] = 2.0f;
    // If the toes counted, the total would be 7 and the head would get 2/7 of the weight instead
    // of the whole.
    m_Human->m_HumanBoneMass[kLeftToes] = 5.0f;
    m_Human->m_HumanBoneIndex[kLeftToes] = -1;
    HumanCenterOfMass(center, m_Human, m_Global);
    ExpectNear(center, m_Global->m_X[Node(kHead)].t, 1e-6f);

    // Two lower arms of equal mass: the mean of their segment centres, each from its own hand.
    m_Human->m_HumanBoneMass[kHead] = 0.0f;
    // The toes keep their mass of 5 but are still absent. An arm's segment centre is the midpoint
    // of lower arm and hand, and the mean of the two midpoints is a quarter of the sum of the four
    // positions.
    m_Human->m_HumanBoneMass[kLeftLowerArm] = 1.0f;
    m_Human->m_HumanBoneMass[kRightLowerArm] = 1.0f;
    HumanCenterOfMass(center, m_Human, m_Global);
    const xform* g = m_Global->m_X.Get();
    const float4 expected = 0.25f * (g[Node(kLeftLowerArm)].t + g[Node(kLeftHand)].t + g[Node(kRightLowerArm)].t +
        g[Node(kRightHand)].t);
    ExpectNear(center, expected, 1e-6f);
}

TEST_F(KintraHumanSkeletonPose, SegmentCentresFollowTheBonesPresent)
{
    Bend();
    const xform* g = m_Global->m_X.Get();
    auto p = [&](int bone) { return g[Node(bone)].t; };
    float4 center;
    HumanBoneCenter(center, m_Human, m_Global, kChest);
    ExpectNear(center, 0.25f * (p(kNeck) + p(kChest) + p(kLeftShoulder) + p(kRightShoulder)), 1e-6f);
    HumanBoneCenter(center, m_Human, m_Global, kSpine);
    ExpectNear(center, 0.5f * (p(kSpine) + p(kChest)), 1e-6f);
    // The hip joint's own position does not enter its segment centre, unlike those of the chest
    // and spine.
    HumanBoneCenter(center, m_Human, m_Global, kHips);
    ExpectNear(center, (p(kLeftUpperLeg) + p(kRightUpperLeg) + p(kSpine)) * 0.33333334f, 1e-6f);

    // With one shoulder gone, both sides switch to the upper arms and the neck drops out, which
    // leaves three points.
    m_Human->m_HumanBoneIndex[kLeftShoulder] = -1;
    HumanBoneCenter(center, m_Human, m_Global, kChest);
    ExpectNear(center, (p(kChest) + p(kLeftUpperArm) + p(kRightUpperArm)) * 0.33333334f, 1e-6f);
    const int32_t chest = Node(kChest);
    m_Human->m_HumanBoneIndex[kChest] = -1;
    HumanBoneCenter(center, m_Human, m_Global, kSpine);
    // The left shoulder is still absent here. The weights sum to one: 0.1 + 2 * 0.45.
    ExpectNear(center, 0.1f * p(kSpine) + 0.45f * (p(kLeftUpperArm) + p(kRightUpperArm)), 1e-6f);
    m_Human->m_HumanBoneIndex[kChest] = chest;
    HumanBoneCenter(center, m_Human, m_Global, kLeftEye);
    ExpectNear(center, p(kLeftEye), 0.0f);
}

TEST_F(KintraHumanSkeletonPose, BodyRotationOfAnUprightBodyIsTheRootsInverse)
{
    // Right of left along +x on hips and arms, shoulders straight above the hips; then the same body
    // turned by r gives r times the inverse root rotation.
    const float4 turns[] = {quatIdentity(), AxisAngle(0, 1, 0, 3.1f), AxisAngle(1, 0, 0, 2.5f),
        AxisAngle(0, 0, 1, -2.8f), AxisAngle(1, -2, 0.5f, 1.7f), AxisAngle(0.3f, 1, 1, -2.9f)};
    // A root rotation other than the identity makes the order of the product matter: the turn on
    // the left, the inverse root on the right.
    m_Human->m_RootX.q = AxisAngle(0.2f, 1.0f, -0.4f, 0.9f);
    const struct
    {
        int bone;
        float4 position;
    } places[] = {{kLeftUpperLeg, float4(-0.1f, 0.0f, 0.0f, 0.0f)}, {kRightUpperLeg, float4(0.1f, 0.0f, 0.0f, 0.0f)},
        {kLeftUpperArm, float4(-0.2f, 0.5f, 0.0f, 0.0f)}, {kRightUpperArm, float4(0.2f, 0.5f, 0.0f, 0.0f)}};
    // Several turns are close to a half turn, where w nears zero: cos(3.1 / 2) is about 0.02. The
    // orientation has to stay accurate there too.
    for (const float4& turn : turns)
    {
        // The shared offset moves the four joints alike and must not change the orientation.
        for (const auto& place : places)
            m_Global->m_X[Node(place.bone)].t = quatRotate(turn, place.position) + float4(0.3f, 1.0f, -2.0f, 0.0f);
        float4 body;
        HumanBodyRotation(body, m_Human, m_Global);
        EXPECT_LT(RotationDifference(body, normalize(quatMul(turn, quatConj(m_Human->m_RootX.q)))), 1e-5f);
    }
}

TEST_F(KintraHumanSkeletonPose, PoseWithoutSecondSourceTakesEverythingFromTheFirst)
{
    HumanPose a;
    a.m_RootX.t = float4(0.2f, 0.9f, -0.3f, 0.0f);
    a.m_RootX.q = normalize(float4(0.1f, 0.8f, 0.05f, 0.6f));
    for (int i = 0; i < kMuscleCount; ++i)
        a.m_DoFArray[i] = 0.4f * std::sin(float(i));
    for (int k = 0; k < kGoalCount; ++k)
    {
        a.m_GoalArray[k].m_X = xformIdentity();
        a.m_GoalArray[k].m_X.t = float4(0.1f * float(k), 0.2f, -0.1f, 0.0f);
        a.m_GoalArray[k].m_X.q = AxisAngle(1.0f, float(k), 0.5f, 0.3f);
    }
    HumanPose c;
    HumanPoseToSkeletonPose(m_Human, &a, nullptr, xformIdentity(), &c, m_Local, m_Global);

    // Node 0 of the local pose receives the resulting root transform itself, so the two agree bit
    // for bit.
    EXPECT_EQ(std::memcmp(&m_Local->m_X[0], &c.m_RootX, sizeof(xform)), 0);
    EXPECT_LT(Distance3(c.m_RootX.t, a.m_RootX.t), 1e-6f);
    for (int k = 0; k < kGoalCount; ++k)
    {
        SCOPED_TRACE(k);
        const xform& goal = c.m_GoalArray[k].m_X;
        float4 t = a.m_GoalArray[k].m_X.t;
        if (k < kLeftHandGoal)
        {
            // The foot goals sit the foot's length back along their own x.
            const float length = AxesOf(k == 0 ? kLeftFoot : kRightFoot).m_Length;
            // The foot's x axis is turned by the goal's rotation first. With an unrotated goal and
            // a length of 0.1, the goal would move by -0.1 along x.
            t = t - quatRotate(goal.q, float4(length, 0.0f, 0.0f, 0.0f));
        }
        EXPECT_LT(Distance3(goal.t, t), 1e-6f);
        EXPECT_LT(RotationDifference(goal.q, a.m_GoalArray[k].m_X.q), 1e-6f);
    }

    // Recomputed from L, the body frame sits on the pose's root: the centre exactly, the orientation
    // nearly, as the frame's axes are not renormalised when hips and shoulders are not square.
    UpdateGlobal();
    float4 center;
    HumanCenterOfMass(center, m_Human, m_Global);
    EXPECT_LT(Distance3(center, a.m_RootX.t), 1e-5f);
    float4 body;
    HumanBodyRotation(body, m_Human, m_Global);
    EXPECT_LT(RotationAngle(body, a.m_RootX.q), 0.01f);
}

TEST_F(KintraHumanSkeletonPose, SecondSourceGivesGoalsAndMusclesButNotTheRoot)
{
    HumanPose a;
    HumanPose b;
    // The two roots lie far apart, so the wrong one cannot pass. With the scale and x set below,
    // a's root is doubled to (2, 1.8, 0), turned to (0, 1.8, -2) and moved to (0, 1.8, 8); b's
    // would end at (6, 4, 20).
    a.m_RootX.t = float4(1.0f, 0.9f, 0.0f, 0.0f);
    b.m_RootX.t = float4(-5.0f, 2.0f, 3.0f, 0.0f);
    for (int i = 0; i < kMuscleCount; ++i)
    {
        a.m_DoFArray[i] = 0.3f;
        b.m_DoFArray[i] = -0.2f;
    }
    for (int k = 0; k < kGoalCount; ++k)
    {
        a.m_GoalArray[k].m_X.t = float4(1.0f, 1.0f, 1.0f, 0.0f);
        // Goal 2, for example, becomes (-1, 1, 1) when scaled, (1, 1, 1) after the quarter turn
        // and (1, 1, 11) after the move.
        b.m_GoalArray[k].m_X.t = float4(-0.5f, 0.25f * float(k), 0.5f, 0.0f);
    }
    m_Human->m_Scale = 2.0f;
    xform x = xformIdentity();
    x.t = float4(0.0f, 0.0f, 10.0f, 0.0f);
    x.q = AxisAngle(0, 1, 0, 1.5707964f);
    HumanPose c;
    HumanPoseToSkeletonPose(m_Human, &a, &b, x, &c, m_Local, m_Global);

    // The root from a, scaled and placed by x.
    EXPECT_LT(Distance3(c.m_RootX.t, x.t + quatRotate(x.q, 2.0f * a.m_RootX.t)), 1e-5f);
    EXPECT_EQ(std::memcmp(&m_Local->m_X[0], &c.m_RootX, sizeof(xform)), 0);
    // The hand goals from b, scaled and placed the same way.
    for (int k = kLeftHandGoal; k < kGoalCount; ++k)
        EXPECT_LT(Distance3(c.m_GoalArray[k].m_X.t, x.t + quatRotate(x.q, 2.0f * b.m_GoalArray[k].m_X.t)), 1e-5f);
    // The final muscles are b's, on the bones and in c.
    for (int i = 0; i < kMuscleCount; ++i)
        EXPECT_EQ(c.m_DoFArray[i], -0.2f);
    ExpectNear(m_Local->m_X[Node(kLeftLowerArm)].q, RotationFor(kLeftLowerArm, float4(-0.2f, 0.0f, -0.2f, 0.0f)),
        1e-6f);
    // The neck is present in this test, so the head gets its own -0.2 without a share from the
    // neck.
    ExpectNear(m_Local->m_X[Node(kHead)].q, RotationFor(kHead, float4(-0.2f)), 1e-6f);

    // The hips are placed from a's muscles: the same as without b.
    const xform hips = m_Local->m_X[Node(kHips)];
    HumanPose c2;
    HumanPoseToSkeletonPose(m_Human, &a, nullptr, x, &c2, m_Local, m_Global);
    EXPECT_EQ(std::memcmp(&hips, &m_Local->m_X[Node(kHips)], sizeof(xform)), 0);
}
