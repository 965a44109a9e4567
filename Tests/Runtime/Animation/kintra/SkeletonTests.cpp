/*
 * Tests skeleton poses: creating, copying and freeing them, matching the nodes of two skeletons by
 * id, and converting transforms between local and global space. The conversions are checked over a
 * whole pose, along the chain from one node up to a stop node, and in a form that touches
 * rotations only. Recognisable marker transforms show which nodes a call wrote and which it left
 * alone. Most results are compared bit for bit; a tolerance is used where global transforms are
 * turned back into local ones.
 */
#include "Runtime/Animation/kintra/Skeleton.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Tests/Runtime/Animation/kintra/KintraTestSupport.h"

using namespace kintra;
using namespace kintra::skeleton;

namespace
{
    bool SameBits(const xform& a, const xform& b) { return std::memcmp(&a, &b, sizeof(xform)) == 0; }
    bool SameBits(const float4& a, const float4& b) { return std::memcmp(&a, &b, sizeof(float4)) == 0; }

    // Walks from t.x over twelve floats, which relies on t, q and s lying next to each other.
    // Lanes 0 to 3 are t, 4 to 7 are q and 8 to 11 are s.
    void ExpectNear(const xform& actual, const xform& expected, float tolerance, const char* what)
    {
        const float* a = &actual.t.x;
        const float* e = &expected.t.x;
        for (int i = 0; i < 12; ++i)
            EXPECT_NEAR(a[i], e[i], tolerance) << what << " lane " << i;
    }

    // A transform recognisable by its number. The rotation is not normalised, so it serves for
    // tracing copies and exact products, not as a real pose.
    xform Marker(float v)
    {
        return xform{float4(v, v, v, v), float4(v, 0.0f, 0.0f, 1.0f), float4(v)};
    }

    // Root 0; 1 under 0; 2 under 1; 3 under 0.
    class KintraSkeletonPoses : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            m_Skeleton = KintraTest::MakeSkeleton(m_Allocator, {-1, 0, 1, 0}, {100, 101, 102, 103});
            m_Local = CreateSkeletonPose(m_Skeleton, m_Allocator);
            m_Global = CreateSkeletonPose(m_Skeleton, m_Allocator);
            // Scales are uneven and rotations differ, so multiplying in the wrong order or
            // skipping a node changes the result.
            const xform locals[4] = {
                {float4(1.0f, 0.0f, 0.0f, 0.0f), normalize(float4(0.0f, 0.3f, 0.0f, 0.9f)), float4(2.0f, 2.0f, 2.0f, 1.0f)},
                {float4(0.0f, 1.0f, 0.5f, 0.0f), normalize(float4(0.2f, 0.0f, 0.1f, 0.9f)), float4(1.0f, 0.5f, 1.0f, 1.0f)},
                {float4(0.0f, 0.0f, 2.0f, 0.0f), normalize(float4(0.0f, -0.4f, 0.3f, 0.8f)), float4(1.5f, 1.0f, 3.0f, 1.0f)},
                {float4(-1.0f, 0.0f, 0.0f, 0.0f), normalize(float4(0.5f, 0.5f, 0.5f, 0.5f)), float4(1.0f)},
            };
            for (int i = 0; i < 4; ++i)
                m_Local->m_X[i] = locals[i];
        }

        void TearDown() override
        {
            DestroySkeletonPose(m_Local, m_Allocator);
            DestroySkeletonPose(m_Global, m_Allocator);
            KintraTest::DestroySkeleton(m_Skeleton, m_Allocator);
            // Runs after each test and catches poses that a test made and did not free.
            EXPECT_EQ(m_Allocator.LiveBlocks(), 0u);
        }

        // Reference result by recursion: a root's global is its local, and any other node
        // multiplies its parent's global by its own local. Products are formed in root-to-leaf
        // order, which lets the tests ask for identical bits.
        xform ExpectedGlobal(int node) const
        {
            const int parent = m_Skeleton->m_Node[node].m_ParentId;
            return parent == -1 ? m_Local->m_X[node] : xformMul(ExpectedGlobal(parent), m_Local->m_X[node]);
        }

        KintraTest::CountingAllocator m_Allocator;
        Skeleton* m_Skeleton = nullptr;
        SkeletonPose* m_Local = nullptr;
        SkeletonPose* m_Global = nullptr;
    };
}

TEST(KintraSkeleton, CreateCopyAndDestroyPoses)
{
    KintraTest::CountingAllocator allocator;
    Skeleton* empty = KintraTest::MakeSkeleton(allocator, {}, {});
    Skeleton* five = KintraTest::MakeSkeleton(allocator, {-1, 0, 1, 2, 3}, {});
    Skeleton* three = KintraTest::MakeSkeleton(allocator, {-1, 0, 0}, {});

    // A skeleton without nodes still gives a real pose record, with a count of 0 and no array.
    SkeletonPose* none = CreateSkeletonPose(empty, allocator);
    ASSERT_NE(none, nullptr);
    EXPECT_EQ(none->m_Count, 0u);
    EXPECT_TRUE(none->m_X.IsNull());
    EXPECT_EQ(reinterpret_cast<uintptr_t>(none) % 16, 0u);

    SkeletonPose* big = CreateSkeletonPose(five, allocator);
    SkeletonPose* small = CreateSkeletonPose(three, allocator);
    ASSERT_EQ(big->m_Count, 5u);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(big->m_X.Get()) % 16, 0u);
    // A new pose starts as identity in every node, not as raw memory.
    for (uint32_t i = 0; i < big->m_Count; ++i)
        EXPECT_TRUE(SameBits(big->m_X[i], xformIdentity())) << i;

    // Copies stop at the smaller count, in either direction; an empty pose copies nothing.
    for (int i = 0; i < 5; ++i)
        big->m_X[i] = Marker(float(i + 1));
    SkeletonPoseCopy(big, small);
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(SameBits(small->m_X[i], Marker(float(i + 1)))) << i;
    for (int i = 0; i < 3; ++i)
        small->m_X[i] = Marker(float(10 + i));
    // The first three nodes of the larger pose become 10, 11 and 12, while nodes 3 and 4 keep 4
    // and 5.
    SkeletonPoseCopy(small, big);
    EXPECT_TRUE(SameBits(big->m_X[2], Marker(12.0f)));
    EXPECT_TRUE(SameBits(big->m_X[3], Marker(4.0f)));
    SkeletonPoseCopy(none, big);
    SkeletonPoseCopy(big, none);
    EXPECT_TRUE(SameBits(big->m_X[0], Marker(10.0f)));

    // To chosen nodes.
    const int32_t index[3] = {4, 0, 2};
    // Source node i goes to node index[i] of the target: 10 to node 4, 11 to node 0, 12 to node 2.
    // Nodes 1 and 3 are not listed and keep 11 and 4 from before.
    SkeletonPoseCopyToIndices(small, big, 3, index);
    EXPECT_TRUE(SameBits(big->m_X[4], Marker(10.0f)));
    EXPECT_TRUE(SameBits(big->m_X[0], Marker(11.0f)));
    EXPECT_TRUE(SameBits(big->m_X[2], Marker(12.0f)));
    EXPECT_TRUE(SameBits(big->m_X[1], Marker(11.0f)));
    EXPECT_TRUE(SameBits(big->m_X[3], Marker(4.0f)));

    DestroySkeletonPose(none, allocator);
    DestroySkeletonPose(big, allocator);
    DestroySkeletonPose(small, allocator);
    // Destroying a null pose is allowed and does nothing.
    DestroySkeletonPose(nullptr, allocator);
    KintraTest::DestroySkeleton(empty, allocator);
    KintraTest::DestroySkeleton(five, allocator);
    KintraTest::DestroySkeleton(three, allocator);
    EXPECT_EQ(allocator.LiveBlocks(), 0u);

    // Out of memory: null and nothing kept.
    KintraTest::CountingAllocator setup;
    // The skeleton comes from its own allocator, so the failing one sees only the pose's
    // allocations.
    Skeleton* skeleton = KintraTest::MakeSkeleton(setup, {-1, 0}, {});
    for (int failAfter = 0; failAfter < 2; ++failAfter)
    {
        KintraTest::CountingAllocator failing(failAfter);
        EXPECT_EQ(CreateSkeletonPose(skeleton, failing), nullptr) << failAfter;
        // Zero live blocks shows that whatever was obtained before the failure has been given
        // back.
        EXPECT_EQ(failing.LiveBlocks(), 0u) << failAfter;
    }
    KintraTest::DestroySkeleton(skeleton, setup);
}

TEST(KintraSkeleton, IndexArraysAndNodeSearch)
{
    KintraTest::CountingAllocator allocator;
    Skeleton* a = KintraTest::MakeSkeleton(allocator, {-1, 0, 0, 1}, {7, 8, 9, 8});
    // 9 twice: the first match wins; 5 is absent from a.
    Skeleton* b = KintraTest::MakeSkeleton(allocator, {-1, 0, 1, 1, 0}, {9, 7, 5, 9, 8});

    EXPECT_EQ(SkeletonFindNode(b, 9), 0);
    EXPECT_EQ(SkeletonFindNode(b, 5), 2);
    EXPECT_EQ(SkeletonFindNode(b, 42), -1);

    int32_t index[4];
    EXPECT_EQ(skeleton::SkeletonBuildIndexArray(index, a, b), index);
    // Entry i is the node of b with the id of node i of a: 7 is at 1, 8 at 4, 9 first at 0, and
    // the second 8 again at 4.
    const int32_t expectedIndex[4] = {1, 4, 0, 4};
    EXPECT_EQ(std::memcmp(index, expectedIndex, sizeof(index)), 0);

    Skeleton* c = KintraTest::MakeSkeleton(allocator, {-1, 0}, {7, 1234});
    int32_t partial[2];
    skeleton::SkeletonBuildIndexArray(partial, c, b);
    EXPECT_EQ(partial[0], 1);
    // The id 1234 does not occur in b, so its entry is -1.
    EXPECT_EQ(partial[1], -1);

    // Nodes of b that no node of a maps to stay -1; a later node overwrites an earlier one.
    int32_t reverse[5];
    skeleton::SkeletonBuildReverseIndexArray(reverse, index, a, b);
    // Built by walking a in order: nodes 0, 1, 2 and 3 write to 1, 4, 0 and 4. Entry 4 first gets
    // 1 and ends as 3. The array starts uninitialised, so the -1 entries have to come from the
    // call.
    const int32_t expectedReverse[5] = {2, 0, -1, -1, 3};
    EXPECT_EQ(std::memcmp(reverse, expectedReverse, sizeof(reverse)), 0);

    KintraTest::DestroySkeleton(a, allocator);
    KintraTest::DestroySkeleton(b, allocator);
    KintraTest::DestroySkeleton(c, allocator);
}

TEST_F(KintraSkeletonPoses, GlobalOfEveryNodeAndInPlace)
{
    SkeletonPoseComputeGlobal(m_Skeleton, m_Local, m_Global);
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(SameBits(m_Global->m_X[i], ExpectedGlobal(i))) << i;
    EXPECT_TRUE(SameBits(m_Global->m_X[0], m_Local->m_X[0]));

    SkeletonPose* inPlace = CreateSkeletonPose(m_Skeleton, m_Allocator);
    SkeletonPoseCopy(m_Local, inPlace);
    // With one pose as input and output, a parent is already global when its child is computed.
    // This works because parents come before their children in the node order.
    SkeletonPoseComputeGlobal(m_Skeleton, inPlace, inPlace);
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(SameBits(inPlace->m_X[i], m_Global->m_X[i])) << i;
    DestroySkeletonPose(inPlace, m_Allocator);
}

TEST_F(KintraSkeletonPoses, GlobalNodeStopsAtTheStopNode)
{
    // Stop = the node itself: only the node, from its parent's global as the output holds it.
    for (int i = 0; i < 4; ++i)
        m_Global->m_X[i] = Marker(float(i + 1));
    SkeletonPoseComputeGlobalNode(m_Skeleton, m_Local, m_Global, 2, 2);
    EXPECT_TRUE(SameBits(m_Global->m_X[2], xformMul(Marker(2.0f), m_Local->m_X[2])));
    EXPECT_TRUE(SameBits(m_Global->m_X[1], Marker(2.0f)));
    EXPECT_TRUE(SameBits(m_Global->m_X[0], Marker(1.0f)));

    // Stop = the parent: the parent too, from the root's marker.
    SkeletonPoseComputeGlobalNode(m_Skeleton, m_Local, m_Global, 2, 1);
    // The stop node is itself computed, and its parent is taken as the output holds it, here the
    // marker 1 in the root.
    const xform parent = xformMul(Marker(1.0f), m_Local->m_X[1]);
    EXPECT_TRUE(SameBits(m_Global->m_X[1], parent));
    EXPECT_TRUE(SameBits(m_Global->m_X[2], xformMul(parent, m_Local->m_X[2])));
    EXPECT_TRUE(SameBits(m_Global->m_X[0], Marker(1.0f)));

    // No stop on the chain: up to the root; the sibling is untouched.
    SkeletonPoseComputeGlobalNode(m_Skeleton, m_Local, m_Global, 2, -1);
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(SameBits(m_Global->m_X[i], ExpectedGlobal(i))) << i;
    EXPECT_TRUE(SameBits(m_Global->m_X[3], Marker(4.0f)));

    // The rotation form writes q only.
    for (int i = 0; i < 4; ++i)
        m_Global->m_X[i] = Marker(float(i + 1));
    SkeletonPoseComputeGlobalQNode(m_Skeleton, m_Local, m_Global, 2, -1);
    // The root's rotation is copied from the local pose, while translation and scale keep their
    // markers.
    EXPECT_TRUE(SameBits(m_Global->m_X[0], xform{Marker(1.0f).t, m_Local->m_X[0].q, Marker(1.0f).s}));
    // The expected rotation is normalised after each product. Normalising once at the end could
    // round differently and miss the exact match.
    const float4 q1 = normalize(quatMul(m_Local->m_X[0].q, m_Local->m_X[1].q));
    const float4 q2 = normalize(quatMul(q1, m_Local->m_X[2].q));
    EXPECT_TRUE(SameBits(m_Global->m_X[2], xform{Marker(3.0f).t, q2, Marker(3.0f).s}));
}

TEST_F(KintraSkeletonPoses, LocalNodeUndoesGlobal)
{
    SkeletonPoseComputeGlobal(m_Skeleton, m_Local, m_Global);

    // In place, from the leaf up to the root.
    SkeletonPose* pose = CreateSkeletonPose(m_Skeleton, m_Allocator);
    SkeletonPoseCopy(m_Global, pose);
    // A node's local transform needs its parent's global one. In place, the child must therefore
    // be converted before its parent is overwritten, which is why the chain runs from the leaf up.
    SkeletonPoseComputeLocalNode(m_Skeleton, pose, pose, 2, -1);
    for (int i = 0; i < 3; ++i)
        ExpectNear(pose->m_X[i], m_Local->m_X[i], 1e-5f, "chain");
    // A root copies its global xform unchanged.
    EXPECT_TRUE(SameBits(pose->m_X[0], m_Global->m_X[0]));
    // Node 3 is not on the chain from node 2 to the root, so it still holds its global transform.
    EXPECT_TRUE(SameBits(pose->m_X[3], m_Global->m_X[3]));

    // Stop = the node: that node alone.
    SkeletonPoseCopy(m_Global, pose);
    SkeletonPoseComputeLocalNode(m_Skeleton, m_Global, pose, 2, 2);
    // Only approximate, since undoing a product rounds differently from the original values.
    ExpectNear(pose->m_X[2], m_Local->m_X[2], 1e-5f, "node");
    // Node 1 still holds the global transform copied in before the call.
    EXPECT_TRUE(SameBits(pose->m_X[1], m_Global->m_X[1]));

    // The rotation form.
    SkeletonPoseCopy(m_Global, pose);
    SkeletonPoseComputeLocalQNode(m_Skeleton, m_Global, pose, 1, -1);
    // Translation stays global here while the rotation beside it is now local.
    EXPECT_TRUE(SameBits(pose->m_X[1].t, m_Global->m_X[1].t));
    EXPECT_NEAR(pose->m_X[1].q.x, m_Local->m_X[1].q.x, 1e-6f);
    EXPECT_NEAR(pose->m_X[1].q.w, m_Local->m_X[1].q.w, 1e-6f);
    EXPECT_TRUE(SameBits(pose->m_X[0], m_Global->m_X[0]));
    DestroySkeletonPose(pose, m_Allocator);
}
