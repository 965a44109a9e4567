/*
 * A sample human is built in memory and checked for the structure and joint conventions that the
 * animation code's muscles and hands rely on. The fixture creates it through a counting allocator
 * before each test, lends out its skeleton and reference pose, and checks after destroying it that
 * no block is left. Tests of placement turn the local pose into global transforms, while tests of
 * movement write joint values into a copy of the reference pose and read them back. A last test,
 * outside the fixture, builds the human with allocators set to run out.
 */
#include "Tools/SampleHumanoid/SampleHumanoid.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <set>
#include <string>

#include "Runtime/Animation/kintra/SkeletonDoF.h"
#include "Runtime/Utilities/CRC32.h"
#include "Tests/Runtime/Animation/kintra/KintraTestSupport.h"

using namespace kintra;
using namespace kintra::human;

namespace
{
    class SampleHumanoidTest : public ::testing::Test
    {
    protected:
        // A fatal failure here makes the test framework skip the test's body, so the tests may use
        // the pointers without checking them.
        void SetUp() override
        {
            m_Human = SampleHumanoid::CreateSampleHumanoid(m_Allocator);
            ASSERT_NE(m_Human, nullptr);
            // Both pointers are borrowed from m_Human and end with it.
            m_Skeleton = m_Human->m_Skeleton.Get();
            m_Reference = m_Human->m_SkeletonPose.Get();
        }

        void TearDown() override
        {
            SampleHumanoid::DestroySampleHumanoid(m_Human, m_Allocator);
            // Counts a test's own allocations too, so each pose made with m_Allocator must be
            // destroyed before the test ends.
            EXPECT_EQ(m_Allocator.LiveBlocks(), 0u);
        }

        // The reference pose's global transforms.
        SkeletonPose* Global(const SkeletonPose* local)
        {
            // The caller owns the result and must pass it to DestroySkeletonPose with m_Allocator.
            // Any local pose of this skeleton will do, not only the reference.
            SkeletonPose* global = skeleton::CreateSkeletonPose(m_Skeleton, m_Allocator);
            skeleton::SkeletonPoseComputeGlobal(m_Skeleton, local, global);
            return global;
        }

        // Declared per test object, so the counts start afresh for each test.
        KintraTest::CountingAllocator m_Allocator;
        Human* m_Human = nullptr;
        const Skeleton* m_Skeleton = nullptr;
        const SkeletonPose* m_Reference = nullptr;
    };

    bool EndsWith(const std::string& text, const std::string& tail)
    {
        // The length is compared first because the subtraction is unsigned: a 4 letter text with a
        // 12 letter tail would wrap round to a huge position and compare would throw.
        return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
    }
}

TEST_F(SampleHumanoidTest, SkeletonOrderIdsAndBones)
{
    ASSERT_EQ(m_Skeleton->m_Count, uint32_t(SampleHumanoid::kNodeCount));
    // Node 0 is the root: it has no parent and no axes, so no joint values apply to it.
    EXPECT_EQ(m_Skeleton->m_Node[0].m_ParentId, -1);
    EXPECT_EQ(m_Skeleton->m_Node[0].m_AxesId, -1);
    EXPECT_EQ(m_Skeleton->m_Node[m_Human->m_HumanBoneIndex[kHips]].m_ParentId, 0);
    std::set<uint32_t> ids;
    for (int node = 0; node < SampleHumanoid::kNodeCount; ++node)
    {
        const int32_t parent = m_Skeleton->m_Node[node].m_ParentId;
        if (node > 0)
        {
            EXPECT_GE(parent, 0) << node;
            // Parents come before their children, so one forward pass over the nodes can compute
            // global transforms with each parent already done.
            EXPECT_LT(parent, node) << node;
            // A path is its parent's path and one more name.
            const std::string parentPath = SampleHumanoid::NodePath(parent);
            const std::string path = SampleHumanoid::NodePath(node);
            // "A/B" must have a parent whose path is "A"; a path without a slash must have one
            // whose path is empty, which is the root's.
            const size_t slash = path.rfind('/');
            EXPECT_EQ(slash == std::string::npos ? std::string() : path.substr(0, slash), parentPath) << path;
        }
        EXPECT_EQ(m_Skeleton->m_ID[node], ComputeCRC32(SampleHumanoid::NodePath(node))) << node;
        ids.insert(m_Skeleton->m_ID[node]);
    }
    // A set drops repeats, so a smaller size would mean two paths share a checksum and a lookup by
    // id could find the wrong node.
    EXPECT_EQ(ids.size(), size_t(SampleHumanoid::kNodeCount));

    for (int bone = 0; bone < kBoneCount; ++bone)
    {
        const int32_t node = m_Human->m_HumanBoneIndex[bone];
        // At least 1, because no bone may be mapped to the root. Fatal, since the node is used as
        // an index next.
        ASSERT_GE(node, 1) << HumanBoneName(bone);
        EXPECT_TRUE(EndsWith(SampleHumanoid::NodePath(node), HumanBoneName(bone))) << HumanBoneName(bone);
        // Every bone has axes, with a range on exactly its muscles' axes.
        const int32_t axesId = m_Skeleton->m_Node[node].m_AxesId;
        ASSERT_GE(axesId, 0) << HumanBoneName(bone);
        const Axes& axes = m_Skeleton->m_AxesArray[axesId];
        // Reads x, y and z of the limits as elements 0 to 2, which relies on them lying next to
        // each other in the vector.
        const float* minimum = &axes.m_Limit.m_Min.x;
        const float* maximum = &axes.m_Limit.m_Max.x;
        for (int axis = 0; axis < 3; ++axis)
        {
            // An entry of -1 in the table means that no muscle turns the bone about this axis.
            const bool driven = kBoneMuscleIndex[bone][axis] != -1;
            // Compares two truth values: the range must reach to both sides of zero where there is
            // a muscle, and must not where there is none.
            EXPECT_EQ(minimum[axis] < 0.0f && maximum[axis] > 0.0f, driven) << HumanBoneName(bone) << " axis " << axis;
            if (!driven)
            {
                // Needed besides the check above, which a range such as 0 to 1 on an axis without
                // a muscle would also pass.
                EXPECT_TRUE(minimum[axis] == 0.0f && maximum[axis] == 0.0f) << HumanBoneName(bone);
            }
        }
        EXPECT_GT(axes.m_Length, 0.0f);
    }
    EXPECT_TRUE(m_Human->m_HasLeftHand);
    EXPECT_TRUE(m_Human->m_HasRightHand);
    EXPECT_FLOAT_EQ(m_Human->m_RootX.t.y, 1.0f);
}

TEST_F(SampleHumanoidTest, HandsMapFingerChains)
{
    const hand::Hand* hands[2] = {m_Human->m_LeftHand.Get(), m_Human->m_RightHand.Get()};
    const int handBones[2] = {kLeftHand, kRightHand};
    for (int side = 0; side < 2; ++side)
    {
        ASSERT_NE(hands[side], nullptr);
        for (int finger = 0; finger < hand::kFingerCount; ++finger)
            for (int phalange = 0; phalange < hand::kPhalangeCount; ++phalange)
            {
                // The map holds three entries for each finger, running from the hand outwards:
                // finger 2, phalange 1 is entry 7.
                const int32_t node = hands[side]->m_HandBoneIndex[3 * finger + phalange];
                ASSERT_GE(node, 0);
                // The first phalange hangs from the hand bone and each later one from the entry
                // before it, so entry 7 must have entry 6 as its parent.
                const int32_t expectedParent = phalange == 0 ? m_Human->m_HumanBoneIndex[handBones[side]]
                                                             : hands[side]->m_HandBoneIndex[3 * finger + phalange - 1];
                EXPECT_EQ(m_Skeleton->m_Node[node].m_ParentId, expectedParent);
                EXPECT_TRUE(EndsWith(SampleHumanoid::NodePath(node),
                    std::string(hand::FingerName(finger)) + hand::PhalangeName(phalange)));
                EXPECT_GE(m_Skeleton->m_Node[node].m_AxesId, 0);
            }
    }
}

TEST_F(SampleHumanoidTest, FramesPointTheirMusclesTheHumanWay)
{
    // The expected directions are those of the whole body, so the local rotations must first be
    // combined down the hierarchy.
    SkeletonPose* global = Global(m_Reference);
    // Axes frame: the node's global rotation times its post rotation.
    auto frameAxis = [&](int bone, const float4& axis) {
        const int32_t node = m_Human->m_HumanBoneIndex[bone];
        const Axes& axes = m_Skeleton->m_AxesArray[m_Skeleton->m_Node[node].m_AxesId];
        // The post rotation is applied first and the node's global rotation after it; swapping the
        // factors would give another frame.
        return quatRotate(quatMul(global->m_X[node].q, axes.m_PostQ), axis);
    };
    struct Case
    {
        int bone;
        float4 axis, expected;
    };
    const float4 x(1.0f, 0.0f, 0.0f, 0.0f), y(0.0f, 1.0f, 0.0f, 0.0f), z(0.0f, 0.0f, 1.0f, 0.0f);
    // Each row says where one axis of a bone's frame must point in the reference pose. Positive x
    // is the body's left, as the mirror test confirms, so the side axis to the right is -1 in x. A
    // leg's x axis runs down along the leg, and the arms' x axes point away from each other.
    const Case cases[] = {
        {kHead, float4(0.0f, -1.0f, 0.0f, 0.0f), z}, // the head looks forward
        {kLeftEye, x, z},
        {kRightEye, x, z},
        {kSpine, x, y},                             // twist along the spine
        {kSpine, z, float4(-1.0f, 0.0f, 0.0f, 0.0f)}, // front-back about the side axis, to the right
        {kLeftUpperLeg, x, float4(0.0f, -1.0f, 0.0f, 0.0f)},
        {kLeftUpperLeg, z, float4(-1.0f, 0.0f, 0.0f, 0.0f)},
        {kLeftUpperArm, x, x},                      // along the arm, outward
        {kRightUpperArm, x, float4(-1.0f, 0.0f, 0.0f, 0.0f)},
    };
    for (const Case& c : cases)
    {
        const float4 actual = frameAxis(c.bone, c.axis);
        EXPECT_NEAR(actual.x, c.expected.x, 1e-6f) << HumanBoneName(c.bone);
        EXPECT_NEAR(actual.y, c.expected.y, 1e-6f) << HumanBoneName(c.bone);
        EXPECT_NEAR(actual.z, c.expected.z, 1e-6f) << HumanBoneName(c.bone);
    }
    skeleton::DestroySkeletonPose(global, m_Allocator);
}

TEST_F(SampleHumanoidTest, SidesMirrorEachOther)
{
    SkeletonPose* global = Global(m_Reference);
    for (int node = 1; node < SampleHumanoid::kNodeCount; ++node)
    {
        std::string path = SampleHumanoid::NodePath(node);
        // Only left nodes start a comparison; those in the middle have no partner, and the right
        // ones are reached through their left.
        if (path.find("Left") == std::string::npos)
            continue;
        std::string mirrored = path;
        // Every "Left" in the path is replaced, since a limb's descendants can carry the word in
        // several segments. Searching on from the same position ends because "Right" does not
        // contain "Left".
        for (size_t at = mirrored.find("Left"); at != std::string::npos; at = mirrored.find("Left", at))
            mirrored.replace(at, 4, "Right");
        // Ids are checksums of whole paths, so a partner is found only if its entire chain of
        // parents is named as the mirror of this one.
        const int32_t other = SkeletonFindNode(m_Skeleton, ComputeCRC32(mirrored.c_str()));
        ASSERT_GE(other, 0) << mirrored;
        EXPECT_NEAR(global->m_X[other].t.x, -global->m_X[node].t.x, 1e-6f) << path;
        EXPECT_NEAR(global->m_X[other].t.y, global->m_X[node].t.y, 1e-6f) << path;
        // Two nodes both at x = 0 would pass as mirrored, so the left one must lie strictly on the
        // positive side.
        EXPECT_GT(global->m_X[node].t.x, 0.0f) << path;
    }
    skeleton::DestroySkeletonPose(global, m_Allocator);
}

TEST_F(SampleHumanoidTest, MusclesAndFingersDriveTheJoints)
{
    SkeletonPose* pose = skeleton::CreateSkeletonPose(m_Skeleton, m_Allocator);
    // The joints are set on a copy, which leaves the human's own reference pose unchanged.
    skeleton::SkeletonPoseCopy(m_Reference, pose);
    // The reference pose is the zero of every joint.
    for (int bone = 1; bone < kBoneCount; ++bone)
    {
        float4 dof;
        skeleton::SkeletonGetDoF(dof, m_Skeleton, pose, m_Human->m_HumanBoneIndex[bone]);
        // The absolute values are summed so that opposite signs cannot cancel out.
        EXPECT_NEAR(std::fabs(dof.x) + std::fabs(dof.y) + std::fabs(dof.z), 0.0f, 1e-6f) << HumanBoneName(bone);
    }

    // Values on the driven axes come back.
    for (int bone = 1; bone < kBoneCount; ++bone)
    {
        const int32_t node = m_Human->m_HumanBoneIndex[bone];
        float values[3];
        // Gives 0.3, 0.05 and -0.2 on the three axes: all different and of both signs, so a
        // swapped axis or a lost sign is seen. Axes without a muscle stay at 0, the only value
        // their range allows.
        for (int axis = 0; axis < 3; ++axis)
            values[axis] = kBoneMuscleIndex[bone][axis] == -1 ? 0.0f : 0.3f - 0.25f * float(axis);
        const float4 dof(values[0], values[1], values[2], 0.0f);
        skeleton::SkeletonSetDoF(m_Skeleton, pose, dof, node);
        float4 back;
        skeleton::SkeletonGetDoF(back, m_Skeleton, pose, node);
        EXPECT_NEAR(back.x, dof.x, 1e-4f) << HumanBoneName(bone);
        EXPECT_NEAR(back.y, dof.y, 1e-4f) << HumanBoneName(bone);
        EXPECT_NEAR(back.z, dof.z, 1e-4f) << HumanBoneName(bone);
    }

    // The same values on a left and a right joint give mirrored rotations.
    for (int node = 1; node < SampleHumanoid::kNodeCount; ++node)
    {
        std::string path = SampleHumanoid::NodePath(node);
        if (path.find("Left") == std::string::npos)
            continue;
        for (size_t at = path.find("Left"); at != std::string::npos; at = path.find("Left", at))
            path.replace(at, 4, "Right");
        const int32_t other = SkeletonFindNode(m_Skeleton, ComputeCRC32(path.c_str()));
        ASSERT_GE(other, 0) << path;
        // Both sides get identical values, because the mirroring is meant to lie in the joints'
        // axes and not in the numbers passed.
        skeleton::SkeletonSetDoF(m_Skeleton, pose, float4(0.2f, 0.4f, -0.3f, 0.0f), node);
        skeleton::SkeletonSetDoF(m_Skeleton, pose, float4(0.2f, 0.4f, -0.3f, 0.0f), other);
        const float4 l = pose->m_X[node].q;
        const float4 r = pose->m_X[other].q;
        // Mirroring across the plane x = 0 keeps a quaternion's x and w and negates its y and z.
        // The absolute value is needed because q and -q are the same rotation, so the dot product
        // may be 1 or -1.
        EXPECT_NEAR(std::fabs(dot(float4(l.x, -l.y, -l.z, l.w), r)), 1.0f, 1e-5f) << path;
    }

    // The hand pose through the hand's own bones.
    hand::HandPose handPose;
    // The values run from -0.1 to 0.14 and repeat every 7, out of step with the four per finger,
    // so neighbouring fingers differ: the first gets -0.1, -0.06, -0.02, 0.02 and the second 0.06,
    // 0.1, 0.14, -0.1.
    for (int i = 0; i < hand::kDoFCount; ++i)
        handPose.m_DoFArray[i] = 0.04f * float(i % 7) - 0.1f;
    const hand::Hand* leftHand = m_Human->m_LeftHand.Get();
    // Writes over the finger joints that the mirror loop above has set in the same pose.
    hand::HandPoseToSkeletonPose(leftHand->m_HandBoneIndex, m_Skeleton, &handPose, pose);
    for (int finger = 0; finger < hand::kFingerCount; ++finger)
    {
        // Four values per finger: the first comes back as the proximal joint's z, the second as
        // its y and the fourth as the distal joint's z. The third is not compared here.
        const float* v = &handPose.m_DoFArray[4 * finger];
        float4 proximal;
        float4 distal;
        skeleton::SkeletonGetDoF(proximal, m_Skeleton, pose, leftHand->m_HandBoneIndex[3 * finger]);
        skeleton::SkeletonGetDoF(distal, m_Skeleton, pose, leftHand->m_HandBoneIndex[3 * finger + 2]);
        EXPECT_NEAR(proximal.y, v[1], 1e-4f) << finger;
        EXPECT_NEAR(proximal.z, v[0], 1e-4f) << finger;
        EXPECT_NEAR(distal.z, v[3], 1e-4f) << finger;
    }
    skeleton::DestroySkeletonPose(pose, m_Allocator);
}

// Stands outside the fixture, whose SetUp demands that the creation succeeds.
TEST(SampleHumanoid, NoMemoryLeavesNothing)
{
    // Each pass uses a new allocator with its own limit, 0 to 8, so that the creation is
    // interrupted at different points.
    for (int failAfter = 0; failAfter < 9; ++failAfter)
    {
        KintraTest::CountingAllocator allocator(failAfter);
        Human* human = SampleHumanoid::CreateSampleHumanoid(allocator);
        // The result is passed on without a check, whether or not a human came back; either way no
        // block may remain.
        SampleHumanoid::DestroySampleHumanoid(human, allocator);
        EXPECT_EQ(allocator.LiveBlocks(), 0u) << failAfter;
    }
}
