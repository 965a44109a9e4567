/*
 * Builds a sample humanoid for each test, with a local pose that the test edits and a global pose
 * computed from it. SetDoF and Bend write joint values into the local pose; Bend then refreshes
 * the global pose, while after SetDoF the caller has to run UpdateGlobal. The skeleton, the poses
 * and the human share one counting allocator, whose live blocks must be down to zero at teardown.
 * The free functions compare positions, rotations and whole poses.
 */
#pragma once
// The code-built humanoid with a local, a global and a scratch pose of its skeleton, for the tests of
// the humanoid pose, twist and IK code.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "Runtime/Animation/kintra/Human.h"
#include "Runtime/Animation/kintra/Skeleton.h"
#include "Runtime/Animation/kintra/SkeletonDoF.h"
#include "Tests/Runtime/Animation/kintra/KintraTestSupport.h"
#include "Tools/SampleHumanoid/SampleHumanoid.h"

namespace KintraTest
{
    class HumanoidTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            m_Human = SampleHumanoid::CreateSampleHumanoid(m_Allocator);
            // A failed ASSERT_NE returns from SetUp, so a null human is not dereferenced below.
            ASSERT_NE(m_Human, nullptr);
            m_Skeleton = m_Human->m_Skeleton.Get();
            m_Local = kintra::skeleton::CreateSkeletonPose(m_Skeleton, m_Allocator);
            m_Global = kintra::skeleton::CreateSkeletonPose(m_Skeleton, m_Allocator);
            m_Scratch = kintra::skeleton::CreateSkeletonPose(m_Skeleton, m_Allocator);
            // The local pose alone receives the reference pose. The global pose is derived from
            // it, and the scratch pose keeps the values it was created with.
            kintra::skeleton::SkeletonPoseCopy(m_Human->m_SkeletonPose.Get(), m_Local);
            UpdateGlobal();
        }

        void TearDown() override
        {
            kintra::skeleton::DestroySkeletonPose(m_Local, m_Allocator);
            kintra::skeleton::DestroySkeletonPose(m_Global, m_Allocator);
            kintra::skeleton::DestroySkeletonPose(m_Scratch, m_Allocator);
            // The skeleton is reached through the human and has no destroy call of its own. The
            // human has to go before the live blocks are counted.
            SampleHumanoid::DestroySampleHumanoid(m_Human, m_Allocator);
            EXPECT_EQ(m_Allocator.LiveBlocks(), 0u);
        }

        int32_t Node(int bone) const { return m_Human->m_HumanBoneIndex[bone]; }
        // Two lookups, bone to node and node to axes, neither checked. The reference points into
        // the skeleton, so a changed limit holds for the rest of the test.
        kintra::Axes& AxesOf(int bone) { return m_Skeleton->m_AxesArray[m_Skeleton->m_Node[Node(bone)].m_AxesId]; }
        void UpdateGlobal() { kintra::skeleton::SkeletonPoseComputeGlobal(m_Skeleton, m_Local, m_Global); }

        void SetDoF(int bone, const kintra::float4& dof)
        {
            // Passes the local pose alone, so m_Global is stale until UpdateGlobal runs.
            kintra::skeleton::SkeletonSetDoF(m_Skeleton, m_Local, dof, Node(bone));
        }
        kintra::float4 GetDoF(int bone) const
        {
            kintra::float4 dof;
            kintra::skeleton::SkeletonGetDoF(dof, m_Skeleton, m_Local, Node(bone));
            return dof;
        }

        // A pose with every limb, the spine and the head turned away from the reference.
        void Bend()
        {
            using namespace kintra::human;
            for (int bone : {kLeftUpperArm, kRightUpperArm, kLeftUpperLeg, kRightUpperLeg})
                SetDoF(bone, kintra::float4(0.4f, 0.3f, -0.25f, 0.0f));
            for (int bone : {kLeftLowerArm, kRightLowerArm, kLeftLowerLeg, kRightLowerLeg})
                SetDoF(bone, kintra::float4(-0.35f, 0.0f, 0.5f, 0.0f));
            for (int bone : {kLeftHand, kRightHand, kLeftFoot, kRightFoot})
                SetDoF(bone, kintra::float4(0.0f, 0.2f, 0.3f, 0.0f));
            for (int bone : {kSpine, kChest, kNeck, kHead})
                SetDoF(bone, kintra::float4(0.1f, -0.1f, 0.15f, 0.0f));
            UpdateGlobal();
        }

        KintraTest::CountingAllocator m_Allocator;
        kintra::human::Human* m_Human = nullptr;
        kintra::Skeleton* m_Skeleton = nullptr;
        kintra::SkeletonPose* m_Local = nullptr;
        kintra::SkeletonPose* m_Global = nullptr;
        kintra::SkeletonPose* m_Scratch = nullptr;
    };

    inline float Distance3(const kintra::float4& a, const kintra::float4& b)
    {
        const kintra::float4 d = a - b;
        return std::sqrt(kintra::dot3(d, d));
    }

    // The angle between two rotations, whatever the signs of the quaternions.
    inline float RotationAngle(const kintra::float4& a, const kintra::float4& b)
    {
        // q and -q are the same rotation, hence the absolute value. Rounding can push the dot
        // product of equal rotations just above 1, where acos gives NaN, so it is capped.
        const float c = std::fabs(kintra::dot(a, b));
        return 2.0f * std::acos(c > 1.0f ? 1.0f : c);
    }

    // The largest lane difference of two rotations, the second's sign matched to the first's.
    inline float RotationDifference(const kintra::float4& a, const kintra::float4& b)
    {
        // Without the sign match, (0, 0, 0, 1) and (0, 0, 0, -1) would differ by 2 although they
        // are one rotation.
        const kintra::float4 c = kintra::dot(a, b) < 0.0f ? -b : b;
        const kintra::float4 d = kintra::abs(a - c);
        return std::fmax(std::fmax(d.x, d.y), std::fmax(d.z, d.w));
    }

    inline bool SamePoseBits(const kintra::SkeletonPose* a, const kintra::SkeletonPose* b)
    {
        // The counts are compared first, so memcmp does not run past the shorter array. Bits are
        // compared, so 0.0 and -0.0 count as different.
        return a->m_Count == b->m_Count &&
            std::memcmp(a->m_X.Get(), b->m_X.Get(), sizeof(kintra::xform) * a->m_Count) == 0;
    }
}
