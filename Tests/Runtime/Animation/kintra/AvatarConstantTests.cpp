/*
 * Checks how an avatar constant is built from skeletons and an optional human, how it is
 * destroyed, and how its intactness check reacts to damaged fields. The first two tests build
 * small skeletons by hand, and the node ids decide which nodes of two skeletons correspond. The
 * last test takes a sample humanoid and breaks one field at a time. The tests draw on a counting
 * allocator and end by expecting no live blocks, so whatever a test builds itself it must also
 * free, after the constant that refers to it.
 */
#include <gtest/gtest.h>

#include "Runtime/Animation/kintra/AvatarConstant.h"
#include "Tests/Runtime/Animation/kintra/KintraTestSupport.h"
#include "Tools/SampleHumanoid/SampleHumanoid.h"

using namespace kintra;

namespace
{
    // Nodes with the given ids, each the child of the one before.
    Skeleton* Chain(memory::Allocator& allocator, std::initializer_list<uint32_t> ids)
    {
        Skeleton* skeleton = AllocateRecord<Skeleton>(allocator);
        const uint32_t n = uint32_t(ids.size());
        skeleton->m_Count = n;
        skeleton->m_Node = AllocateArray<Node>(allocator, n);
        skeleton->m_ID = AllocateArray<uint32_t>(allocator, n);
        uint32_t i = 0;
        for (uint32_t id : ids)
        {
            // Ids {0, 10, 20} give the parents {-1, 0, 1}: the first node is the root. The index
            // is advanced only in the next statement, so both arrays are written at the same node.
            skeleton->m_Node[i].m_ParentId = int32_t(i) - 1;
            skeleton->m_ID[i++] = id;
        }
        return skeleton;
    }

    // Frees exactly what Chain allocated. The arrays go first because their pointers are read from
    // the record.
    void FreeChain(Skeleton* skeleton, memory::Allocator& allocator)
    {
        allocator.Deallocate(skeleton->m_Node.Get());
        allocator.Deallocate(skeleton->m_ID.Get());
        allocator.Deallocate(skeleton);
    }
}

TEST(AvatarConstant, AHumanGetsBothIndexArraysAndDestroyFreesThem)
{
    KintraTest::CountingAllocator allocator;
    Skeleton* avatarSkeleton = Chain(allocator, {0, 10, 20, 30});
    human::Human* human = AllocateRecord<human::Human>(allocator);
    // Human node 1 has no avatar node.
    Skeleton* humanSkeleton = Chain(allocator, {20, 99, 0});
    human->m_Skeleton = humanSkeleton;
    // Counted once the inputs exist, so getting the same count after the destroy shows that the
    // constant released its own blocks and left the skeletons and the human to the caller.
    const size_t before = allocator.LiveBlocks();
    xform bone = xformIdentity();
    bone.t.x = 2.0f;
    // The avatar skeleton is also passed as the root-motion skeleton, so the empty root-motion
    // array expected below is due to the human and not to a missing skeleton.
    AvatarConstant* constant = CreateAvatarConstant(avatarSkeleton, nullptr, nullptr, human, avatarSkeleton, 3, bone,
        allocator);
    ASSERT_NE(constant, nullptr);
    EXPECT_EQ(constant->m_Human.Get(), human);
    EXPECT_EQ(constant->m_RootMotionBoneIndex, 3);
    EXPECT_EQ(constant->m_RootMotionBoneX.t.x, 2.0f);
    // Human to avatar, matched by id: 20 is avatar node 2, 99 is found nowhere and gives -1, and 0
    // is avatar node 0.
    ASSERT_EQ(constant->m_HumanSkeletonIndexCount, 3u);
    EXPECT_EQ(constant->m_HumanSkeletonIndexArray[0], 2);
    EXPECT_EQ(constant->m_HumanSkeletonIndexArray[1], -1);
    EXPECT_EQ(constant->m_HumanSkeletonIndexArray[2], 0);
    ASSERT_EQ(constant->m_HumanSkeletonReverseIndexCount, 4u);
    // The same match seen from the avatar ids 0, 10, 20, 30: only 0 and 20 occur in the human
    // skeleton, at its nodes 2 and 0.
    const int32_t reverse[4] = {2, -1, 0, -1};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(constant->m_HumanSkeletonReverseIndexArray[i], reverse[i]) << i;
    // With a human the root-motion array stays empty.
    EXPECT_EQ(constant->m_RootMotionSkeletonIndexCount, 0u);
    EXPECT_TRUE(AvatarConstantIsHuman(constant));
    DestroyAvatarConstant(constant, allocator);
    EXPECT_EQ(allocator.LiveBlocks(), before);
    FreeChain(humanSkeleton, allocator);
    allocator.Deallocate(human);
    FreeChain(avatarSkeleton, allocator);
    // Destroying null has to be accepted and must not disturb the count.
    DestroyAvatarConstant(nullptr, allocator);
    EXPECT_EQ(allocator.LiveBlocks(), 0u);
}

TEST(AvatarConstant, AGenericAvatarGetsTheRootMotionIndexArray)
{
    KintraTest::CountingAllocator allocator;
    Skeleton* avatarSkeleton = Chain(allocator, {0, 10, 20});
    Skeleton* chain = Chain(allocator, {0, 20});
    struct Case
    {
        int32_t bone;
        uint32_t expectedCount;
    };
    // With bone 2 the array is as long as the chain, and its ids 0 and 20 lead to avatar nodes 0
    // and 2. With bone -1 there is no array, even though the chain is still passed.
    for (const Case& c : {Case{2, 2}, Case{-1, 0}})
    {
        SCOPED_TRACE(c.bone);
        AvatarConstant* constant = CreateAvatarConstant(avatarSkeleton, nullptr, nullptr, nullptr, chain, c.bone,
            xformIdentity(), allocator);
        ASSERT_NE(constant, nullptr);
        EXPECT_EQ(constant->m_HumanSkeletonIndexCount, 0u);
        ASSERT_EQ(constant->m_RootMotionSkeletonIndexCount, c.expectedCount);
        if (c.expectedCount != 0)
        {
            EXPECT_EQ(constant->m_RootMotionSkeletonIndexArray[0], 0);
            EXPECT_EQ(constant->m_RootMotionSkeletonIndexArray[1], 2);
        }
        EXPECT_EQ(constant->m_SkeletonNameIDCount, 0u);
        EXPECT_TRUE(constant->m_RootMotionSkeletonPose.IsNull());
        EXPECT_FALSE(AvatarConstantIsHuman(constant));
        DestroyAvatarConstant(constant, allocator);
    }
    // The empty constant an Animator without avatar makes.
    AvatarConstant* empty = CreateAvatarConstant(nullptr, nullptr, nullptr, nullptr, nullptr, -1, xformIdentity(),
        allocator);
    ASSERT_NE(empty, nullptr);
    EXPECT_TRUE(IsAvatarConstantIntact(*empty));
    // The identity passed in must arrive even when every pointer is null; a zeroed quaternion
    // would have w 0.
    EXPECT_EQ(empty->m_RootMotionBoneX.q.w, 1.0f);
    DestroyAvatarConstant(empty, allocator);
    // Without memory nothing is left behind.
    for (int failAfter = 0; failAfter < 2; ++failAfter)
    {
        // The inputs come from the other allocator, so this one counts only what the creation
        // itself took and must give back before returning null.
        KintraTest::CountingAllocator failing(failAfter);
        EXPECT_EQ(CreateAvatarConstant(avatarSkeleton, nullptr, nullptr, nullptr, chain, 2, xformIdentity(), failing),
            nullptr);
        EXPECT_EQ(failing.LiveBlocks(), 0u);
    }
    FreeChain(chain, allocator);
    FreeChain(avatarSkeleton, allocator);
    EXPECT_EQ(allocator.LiveBlocks(), 0u);
}

TEST(AvatarConstant, TheCheckFindsWhatTheRuntimeWouldFollowUnchecked)
{
    KintraTest::CountingAllocator allocator;
    human::Human* human = SampleHumanoid::CreateSampleHumanoid(allocator);
    ASSERT_NE(human, nullptr);
    Skeleton* skeleton = human->m_Skeleton.Get();
    // The human's own skeleton doubles as the avatar skeleton, so a change to one of its nodes
    // reaches the check through both.
    AvatarConstant* constant = CreateAvatarConstant(skeleton, human->m_SkeletonPose.Get(), human->m_SkeletonPose.Get(),
        human, nullptr, -1, xformIdentity(), allocator);
    ASSERT_NE(constant, nullptr);
    ASSERT_TRUE(IsAvatarConstantIntact(*constant));
    struct Case
    {
        const char* name;
        // Points into the live records, so a case can damage one value in place and put it back
        // afterwards.
        int32_t* field;
        int32_t value;
    };
    // Values taken from a count are the first index past the end. A parent of 5 for node 3 breaks
    // the order of parents before children, and -1 there would make a root beside node 0.
    const Case cases[] = {
        {"a parent after its child", &skeleton->m_Node[3].m_ParentId, 5},
        {"a second root", &skeleton->m_Node[3].m_ParentId, -1},
        {"axes outside", &skeleton->m_Node[2].m_AxesId, int32_t(skeleton->m_AxesCount)},
        {"a human bone outside", &human->m_HumanBoneIndex[human::kHead], int32_t(skeleton->m_Count)},
        {"a hand bone outside", &human->m_LeftHand->m_HandBoneIndex[4], -2},
        {"a collider outside", &human->m_ColliderIndex[0], 0},
        {"an index outside the avatar", &constant->m_HumanSkeletonIndexArray[1], int32_t(skeleton->m_Count)},
        {"a reverse index outside the human", &constant->m_HumanSkeletonReverseIndexArray[1], 60},
        {"a root-motion bone outside", &constant->m_RootMotionBoneIndex, int32_t(skeleton->m_Count)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const int32_t kept = *c.field;
        *c.field = c.value;
        EXPECT_FALSE(IsAvatarConstantIntact(*constant));
        *c.field = kept;
    }
    // Poses as long as their skeletons.
    human->m_SkeletonPose->m_Count -= 1;
    EXPECT_FALSE(IsAvatarConstantIntact(*constant));
    human->m_SkeletonPose->m_Count += 1;
    // Passing again shows that every damaged value was restored, so each failure above came from
    // its own case alone.
    EXPECT_TRUE(IsAvatarConstantIntact(*constant));
    DestroyAvatarConstant(constant, allocator);
    SampleHumanoid::DestroySampleHumanoid(human, allocator);
    EXPECT_EQ(allocator.LiveBlocks(), 0u);
}
