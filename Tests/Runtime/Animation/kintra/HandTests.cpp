/*
 * Checks how hand records are reset and copied, and how finger values become rotations of skeleton
 * nodes. The pose tests share a fixture whose start rotation differs from what the conversion
 * writes, so a skipped node can be told from a written one. Results are compared bit for bit,
 * without a tolerance.
 */
#include "Runtime/Animation/kintra/Hand.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Tests/Runtime/Animation/kintra/KintraTestSupport.h"

using namespace kintra;
using namespace kintra::hand;

namespace
{
    // Stricter than comparing floats: 0.0 and -0.0 count as different.
    bool SameBits(const xform& a, const xform& b) { return std::memcmp(&a, &b, sizeof(xform)) == 0; }

    // Sixteen nodes without axes: a root and one node per finger bone. A node without axes takes
    // the rotation normalise(x, y, z, 1) of the vector it is handed, so the vector shows in the pose.
    class KintraHandPose : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            // The finger nodes all hang directly from the root, node 0, so no finger node is the
            // parent of another.
            std::vector<int32_t> parents(kBoneCount + 1, 0);
            parents[0] = -1;
            m_Skeleton = KintraTest::MakeSkeleton(m_Allocator, parents, {});
            m_Pose = skeleton::CreateSkeletonPose(m_Skeleton, m_Allocator);
            // A unit rotation other than identity, so that even a bone given the zero vector
            // visibly changes its node.
            for (uint32_t i = 0; i < m_Pose->m_Count; ++i)
                m_Pose->m_X[i].q = float4(0.5f, 0.5f, 0.5f, 0.5f);
            // The values are distinct and nonzero, from 0.05 up to 1.0, so reading the wrong
            // element gives a different rotation. Element 6, for example, is 0.35.
            for (int i = 0; i < kDoFCount; ++i)
                m_HandPose.m_DoFArray[i] = 0.05f * float(i + 1);
        }

        void TearDown() override
        {
            skeleton::DestroySkeletonPose(m_Pose, m_Allocator);
            KintraTest::DestroySkeleton(m_Skeleton, m_Allocator);
        }

        // No x component, because the tests expect finger values in y and z alone.
        float4 Expected(float y, float z) const { return normalize(float4(0.0f, y, z, 1.0f)); }
        bool Untouched(int node) const { return SameBits(m_Pose->m_X[node], Initial()); }
        // Must agree with the rotation set in SetUp.
        static xform Initial() { return xform{float4(0.0f), float4(0.5f, 0.5f, 0.5f, 0.5f), float4(1.0f)}; }
        bool RotationIs(int node, const float4& q) const
        {
            return std::memcmp(&m_Pose->m_X[node].q, &q, sizeof(q)) == 0;
        }

        KintraTest::CountingAllocator m_Allocator;
        Skeleton* m_Skeleton = nullptr;
        SkeletonPose* m_Pose = nullptr;
        HandPose m_HandPose;
    };
}

TEST(KintraHand, InitAndCopy)
{
    Hand hand;
    for (int32_t index : hand.m_HandBoneIndex)
        EXPECT_EQ(index, -1);
    hand.m_HandBoneIndex[7] = 3;
    HandInit(&hand);
    EXPECT_EQ(hand.m_HandBoneIndex[7], -1);

    HandPose source;
    HandPose destination;
    for (int i = 0; i < kDoFCount; ++i)
        source.m_DoFArray[i] = float(i);
    // Source and destination differ in these fields, so copying more than the finger values would
    // show.
    source.m_Grab = 5.0f;
    source.m_GrabX.t = float4(1.0f);
    destination.m_Grab = 0.75f;
    destination.m_Override = 0.5f;
    HandPoseCopyDoF(&source, &destination);
    EXPECT_EQ(std::memcmp(destination.m_DoFArray, source.m_DoFArray, sizeof(source.m_DoFArray)), 0);
    EXPECT_EQ(destination.m_Grab, 0.75f);
    EXPECT_EQ(destination.m_Override, 0.5f);
    EXPECT_TRUE(SameBits(destination.m_GrabX, xformIdentity()));

    // The source still holds nonzero values from above, which makes the reset observable.
    HandPoseInit(&source);
    EXPECT_TRUE(SameBits(source.m_GrabX, xformIdentity()));
    EXPECT_EQ(source.m_DoFArray[19], 0.0f);
    EXPECT_EQ(source.m_Grab, 0.0f);
}

TEST_F(KintraHandPose, AbsentBonesAreSkipped)
{
    // A new hand maps its bones to -1, so the first call must leave all nodes alone.
    Hand hand;
    HandPoseToSkeletonPose(hand.m_HandBoneIndex, m_Skeleton, &m_HandPose, m_Pose);
    for (uint32_t node = 0; node < m_Pose->m_Count; ++node)
        EXPECT_TRUE(Untouched(int(node))) << node;

    // Only the index finger's intermediate phalanx.
    hand.m_HandBoneIndex[4] = 9;
    HandPoseToSkeletonPose(hand.m_HandBoneIndex, m_Skeleton, &m_HandPose, m_Pose);
    for (uint32_t node = 0; node < m_Pose->m_Count; ++node)
    {
        if (node == 9)
        {
            EXPECT_TRUE(RotationIs(9, Expected(0.0f, m_HandPose.m_DoFArray[6])));
        }
        else
        {
            EXPECT_TRUE(Untouched(int(node))) << node;
        }
    }
}

TEST_F(KintraHandPose, EachPhalanxTakesItsValues)
{
    Hand hand;
    for (int b = 0; b < kBoneCount; ++b)
        hand.m_HandBoneIndex[b] = b + 1;
    HandPoseToSkeletonPose(hand.m_HandBoneIndex, m_Skeleton, &m_HandPose, m_Pose);
    EXPECT_TRUE(Untouched(0));
    for (int finger = 0; finger < kFingerCount; ++finger)
    {
        // Four values serve three bones: the first bone takes two, with v[1] in y and v[0] in z.
        // For finger 1, node 4 gets y 0.3 and z 0.25, node 5 gets z 0.35 and node 6 gets z 0.4.
        const float* v = &m_HandPose.m_DoFArray[4 * finger];
        EXPECT_TRUE(RotationIs(3 * finger + 1, Expected(v[1], v[0]))) << finger;
        EXPECT_TRUE(RotationIs(3 * finger + 2, Expected(0.0f, v[2]))) << finger;
        EXPECT_TRUE(RotationIs(3 * finger + 3, Expected(0.0f, v[3]))) << finger;
    }

    // A reset pose hands the zero vector to every bone.
    HandPoseInit(&m_HandPose);
    // Runs on the pose already written above, so identity also shows that old rotations are
    // replaced and not added to.
    HandPoseToSkeletonPose(hand.m_HandBoneIndex, m_Skeleton, &m_HandPose, m_Pose);
    for (int b = 0; b < kBoneCount; ++b)
        EXPECT_TRUE(RotationIs(b + 1, quatIdentity())) << b;
}
