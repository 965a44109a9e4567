/*
 * Tests the passes that turn a human pose into an avatar's skeleton pose. BuildHumanSkeletonPose
 * fills the human skeleton pose in the workspace, SolveHumanGoals changes it in place toward the
 * weighted goals, and HumanSkeletonToAvatarPose writes the result to the output. The passes hand
 * data on through the shared workspace and output records, so the tests that need a later stage
 * run the earlier ones first. CopyValuesToSkeletonPose, which fills the generic nodes, is tested
 * apart on a small skeleton. Values that must be copied or left alone are compared exactly,
 * computed ones mostly within a tolerance.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "Runtime/Animation/kintra/AvatarConstant.h"
#include "Runtime/Animation/kintra/AvatarPosePasses.h"
#include "Runtime/Animation/kintra/ControllerConstant.h"
#include "Runtime/Animation/kintra/HumanSkeletonPose.h"
#include "Runtime/Animation/kintra/ValueArray.h"
#include "Tests/Runtime/Animation/kintra/KintraTestSupport.h"
#include "Tests/Runtime/Animation/kintra/MuscleClipTestSupport.h"
#include "Tools/SampleHumanoid/SampleHumanoid.h"

using namespace kintra;
using namespace KintraTest;

namespace
{
    constexpr float kTolerance = 1e-5f;

    // Ninety degrees about x, y or z for axis 0, 1 or 2. A quaternion holds the half angle, and
    // the sine and cosine of 45 degrees are both the square root of 0.5.
    float4 QuarterTurn(int axis)
    {
        const float h = std::sqrt(0.5f);
        float4 q(0.0f, 0.0f, 0.0f, h);
        (&q.x)[axis] = h;
        return q;
    }

    // The humanoid of the sample as avatar with every runtime record of its poses.
    class KintraAvatarPosePasses : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            m_Human = SampleHumanoid::CreateSampleHumanoid(m_Allocator);
            // The avatar shares the human's skeleton and pose, and the memory, workspace and
            // output are then created from the avatar, which fixes the order of these calls.
            m_Avatar = CreateAvatarConstant(m_Human->m_Skeleton.Get(), m_Human->m_SkeletonPose.Get(),
                m_Human->m_SkeletonPose.Get(), m_Human, nullptr, -1, xformIdentity(), m_Allocator);
            m_Memory = CreateAvatarMemory(m_Avatar, m_Allocator);
            m_Workspace = CreateAvatarWorkspace(m_Avatar, m_Allocator);
            m_Output = CreateAvatarOutput(m_Avatar, false, m_Allocator);
            // A controller with no layers is enough for the human stages to run, since they turn
            // down only a null one.
            m_Controller = CreateControllerConstant(0, nullptr, 0, nullptr, nullptr, nullptr, m_Allocator);
        }
        // Releases the records in the reverse order of their creation, so nothing is destroyed
        // before the records made from it.
        void TearDown() override
        {
            DestroyControllerConstant(m_Controller, m_Allocator);
            DestroyAvatarOutput(m_Output, m_Allocator);
            DestroyAvatarWorkspace(m_Workspace, m_Allocator);
            DestroyAvatarMemory(m_Memory, m_Allocator);
            DestroyAvatarConstant(m_Avatar, m_Allocator);
            SampleHumanoid::DestroySampleHumanoid(m_Human, m_Allocator);
            // Tests that allocate from m_Allocator have to free their blocks before they end, or
            // this count fails.
            EXPECT_EQ(m_Allocator.LiveBlocks(), 0u);
        }

        CountingAllocator m_Allocator;
        human::Human* m_Human = nullptr;
        AvatarConstant* m_Avatar = nullptr;
        AvatarMemory* m_Memory = nullptr;
        AvatarWorkspace* m_Workspace = nullptr;
        AvatarOutput* m_Output = nullptr;
        ControllerConstant* m_Controller = nullptr;
        AvatarInput m_Input;
    };
}

TEST_F(KintraAvatarPosePasses, FootGoalsMoveByHalfTheFeetSpacingSideways)
{
    // The expected shift is spacing times human scale times avatar scale: 0.2 * 2 * 1 = 0.4, and
    // 0.2 * 2 * 3 = 1.2 in the last case. It runs along the goal's own z axis, negative for the
    // left foot.
    m_Human->m_FeetSpacing = 0.2f;
    m_Human->m_Scale = 2.0f;
    const struct
    {
        bool left;
        float4 rotation;
        float avatarScale;
        float4 offset;
    } cases[] = {
        {true, quatIdentity(), 1.0f, float4(0.0f, 0.0f, -0.4f, 0.0f)},
        {false, quatIdentity(), 1.0f, float4(0.0f, 0.0f, 0.4f, 0.0f)},
        {true, QuarterTurn(1), 1.0f, float4(-0.4f, 0.0f, 0.0f, 0.0f)},
        {true, QuarterTurn(0), 1.0f, float4(0.0f, 0.0f, 0.0f, 0.0f)},
        {false, quatIdentity(), 3.0f, float4(0.0f, 0.0f, 1.2f, 0.0f)},
    };
    // A quarter turn about y carries the goal's z axis onto x, so the shift appears there. About x
    // it would point straight up or down, and the expected zero shows that the vertical part is
    // dropped.
    for (const auto& c : cases)
    {
        human::HumanGoal& goal = m_Output->m_Pose->m_GoalArray[c.left ? human::kLeftFootGoal : human::kRightFootGoal];
        goal.m_X = xformIdentity();
        goal.m_X.t = float4(1.0f, 2.0f, 3.0f, 0.0f);
        goal.m_X.q = c.rotation;
        // The two weights start at different values, neither of them 1, so the pass must be what
        // raises both to 1.
        goal.m_WeightT = 0.0f;
        goal.m_WeightR = 0.25f;
        m_Memory->m_AvatarX.s = float4(c.avatarScale, c.avatarScale, c.avatarScale, 1.0f);
        PrepareFootGoal(c.left, m_Avatar, &m_Input, m_Memory, m_Workspace, m_Output);
        ExpectLanesNear(goal.m_X.t - float4(1.0f, 2.0f, 3.0f, 0.0f), c.offset, kTolerance, "offset");
        EXPECT_FLOAT_EQ(goal.m_WeightT, 1.0f);
        EXPECT_FLOAT_EQ(goal.m_WeightR, 1.0f);
    }
}

TEST(KintraCopyValuesToSkeletonPose, WritesGenericNodesFromValuesOrDefaults)
{
    CountingAllocator allocator;
    Skeleton* skeleton = MakeSkeleton(allocator, {-1, 0, 1, 1}, {});
    SkeletonPose* defaults = skeleton::CreateSkeletonPose(skeleton, allocator);
    SkeletonPose* pose = skeleton::CreateSkeletonPose(skeleton, allocator);
    // One value of each type, so 0 is the only index that reaches a value and -1 stands for none.
    const uint32_t types[] = {kPositionType, kQuaternionType, kScaleType};
    ValueArrayConstant* constant = CreateValueArrayConstantFromTypes(types, 3, allocator);
    ValueArray* values = CreateValueArray(constant, allocator);
    values->m_PositionValues[0] = float4(1.0f, 2.0f, 3.0f, 0.0f);
    values->m_QuaternionValues[0] = QuarterTurn(2);
    values->m_ScaleValues[0] = float4(2.0f);
    for (uint32_t n = 0; n < 4; ++n)
        defaults->m_X[n].t = float4(float(n) * 10.0f, 0.0f, 0.0f, 0.0f);
    // Entry 1 keeps its default state, for which node 1 is expected to take the default pose
    // throughout.
    SkeletonNodeValueIndices indices[4];
    indices[0] = {0, 0, 0};
    indices[2] = {0, -1, 0};
    indices[3] = {-1, 0, -1};

    // Differs from both the values and the defaults in every part, so a node that was not written
    // can be told from one that was.
    const xform marker{float4(-5.0f), QuarterTurn(0), float4(4.0f)};
    for (uint32_t n = 0; n < 4; ++n)
        pose->m_X[n] = marker;
    // The last argument is the first node to write. With 1, node 0 keeps the marker although its
    // indices name values.
    CopyValuesToSkeletonPose(skeleton, defaults, values, indices, pose, nullptr, 1);
    ExpectXformNear(pose->m_X[0], marker, 0.0f, "node 0");
    ExpectXformNear(pose->m_X[1], defaults->m_X[1], 0.0f, "node 1");
    // Position and scale come from the values; the rotation index is -1, so the default identity
    // is used.
    ExpectXformNear(pose->m_X[2], xform{values->m_PositionValues[0], quatIdentity(), float4(2.0f)}, 0.0f, "node 2");
    // The reverse mix: only the rotation has a value, and the position falls back to the default,
    // 3 * 10 = 30.
    ExpectXformNear(pose->m_X[3], xform{float4(30.0f, 0.0f, 0.0f, 0.0f), QuarterTurn(2), float4(1.0f)}, 0.0f,
        "node 3");

    // Human-driven nodes keep what the pose holds.
    const int32_t reverse[4] = {0, -1, 1, -1};
    for (uint32_t n = 0; n < 4; ++n)
        pose->m_X[n] = marker;
    // Copying starts at node 0 this time, so only the reverse array can hold nodes 0 and 2 back.
    // Node 1 has -1 there and is still written.
    CopyValuesToSkeletonPose(skeleton, defaults, values, indices, pose, reverse, 0);
    ExpectXformNear(pose->m_X[0], marker, 0.0f, "human 0");
    ExpectXformNear(pose->m_X[2], marker, 0.0f, "human 2");
    ExpectXformNear(pose->m_X[1], defaults->m_X[1], 0.0f, "generic 1");

    DestroyValueArray(values, allocator);
    DestroyValueArrayConstant(constant, allocator);
    skeleton::DestroySkeletonPose(pose, allocator);
    skeleton::DestroySkeletonPose(defaults, allocator);
    DestroySkeleton(skeleton, allocator);
    EXPECT_EQ(allocator.LiveBlocks(), 0u);
}

TEST_F(KintraAvatarPosePasses, HumanStagesNeedAControllerAndAHuman)
{
    // A solve that ran would clear this weight, so finding 0.5 afterwards proves that the stage
    // returned early.
    m_Output->m_Pose->m_GoalArray[0].m_WeightT = 0.5f;
    const xform marker{float4(3.0f), quatIdentity(), float4(1.0f)};
    m_Workspace->m_HumanSkeletonPoseA->m_X[0] = marker;
    BuildHumanSkeletonPose(m_Avatar, &m_Input, m_Output, m_Memory, m_Workspace, nullptr);
    SolveHumanGoals(m_Avatar, &m_Input, m_Output, m_Memory, m_Workspace, nullptr);
    ExpectXformNear(m_Workspace->m_HumanSkeletonPoseA->m_X[0], marker, 0.0f, "untouched");
    EXPECT_FLOAT_EQ(m_Output->m_Pose->m_GoalArray[0].m_WeightT, 0.5f);

    // The constant's human pointer is set, but it leads to a default-built record. The stages must
    // therefore look further than the pointer, and as the controller is valid here, only the
    // avatar can stop them.
    human::Human generic;
    AvatarConstant notHuman;
    notHuman.m_Human = &generic;
    SolveHumanGoals(&notHuman, &m_Input, m_Output, m_Memory, m_Workspace, m_Controller);
    HumanSkeletonToAvatarPose(&notHuman, &m_Input, m_Output, m_Memory, m_Workspace, m_Controller);
    EXPECT_FLOAT_EQ(m_Output->m_Pose->m_GoalArray[0].m_WeightT, 0.5f);
}

TEST_F(KintraAvatarPosePasses, SolvingClearsTheWeightsAndSolvesNothingWithoutThem)
{
    human::HumanPose* pose = m_Output->m_Pose;
    m_Memory->m_AvatarX.t = float4(0.5f, 0.0f, -1.0f, 0.0f);
    BuildHumanSkeletonPose(m_Avatar, &m_Input, m_Output, m_Memory, m_Workspace, m_Controller);
    SkeletonPose* a = m_Workspace->m_HumanSkeletonPoseA;
    // Node 0 carries the pose's root, placed at the avatar.
    ExpectXformNear(a->m_X[0], pose->m_RootX, 0.0f, "root");
    EXPECT_NEAR(pose->m_RootX.t.x, 0.5f, kTolerance);

    // The solve works in place on pose A, so the comparison needs a copy taken before it.
    std::vector<xform> before(a->m_X.Get(), a->m_X.Get() + a->m_Count);
    // No goal has a weight yet, so the pose must come back bit for bit, without even rounding from
    // a needless recomputation.
    SolveHumanGoals(m_Avatar, &m_Input, m_Output, m_Memory, m_Workspace, m_Controller);
    for (uint32_t n = 0; n < a->m_Count; ++n)
        ASSERT_TRUE(SameBits(a->m_X[n], before[n])) << n;

    // A goal far from the hand moves the arm, and every weight is cleared after.
    pose->m_GoalArray[human::kLeftHandGoal].m_X.t = pose->m_GoalArray[human::kLeftHandGoal].m_X.t +
        float4(0.0f, -0.3f, 0.2f, 0.0f);
    pose->m_GoalArray[human::kLeftHandGoal].m_WeightT = 1.0f;
    // With the look-at weight at zero, any change in the pose can come only from the hand goal.
    pose->m_LookAtWeight = float4(0.0f, 0.0f, 0.0f, 0.0f);
    SolveHumanGoals(m_Avatar, &m_Input, m_Output, m_Memory, m_Workspace, m_Controller);
    bool moved = false;
    for (uint32_t n = 0; n < a->m_Count; ++n)
        moved = moved || !SameBits(a->m_X[n], before[n]);
    EXPECT_TRUE(moved);
    // Weights last for one solve: a caller has to set them again before the next one.
    for (const human::HumanGoal& goal : pose->m_GoalArray)
    {
        EXPECT_EQ(goal.m_WeightT, 0.0f);
        EXPECT_EQ(goal.m_WeightR, 0.0f);
    }
}

TEST_F(KintraAvatarPosePasses, HumanSkeletonGoesIntoTheAvatarPoseBelowTheAvatarTransform)
{
    m_Memory->m_AvatarX.t = float4(2.0f, 0.0f, 1.0f, 0.0f);
    BuildHumanSkeletonPose(m_Avatar, &m_Input, m_Output, m_Memory, m_Workspace, m_Controller);
    SolveHumanGoals(m_Avatar, &m_Input, m_Output, m_Memory, m_Workspace, m_Controller);
    // A human node without an avatar node is never written through.
    int32_t* toAvatar = m_Avatar->m_HumanSkeletonIndexArray.Get();
    const int32_t head = m_Human->m_HumanBoneIndex[human::kHead];
    const int32_t headAvatar = toAvatar[head];
    // Only the pass itself may see the missing link. The avatar index is kept aside to put the
    // entry back and to look up the skipped node below.
    toAvatar[head] = -1;
    HumanSkeletonToAvatarPose(m_Avatar, &m_Input, m_Output, m_Memory, m_Workspace, m_Controller);
    toAvatar[head] = headAvatar;

    SkeletonPose* o = m_Output->m_SkeletonPose;
    SkeletonPose* b = m_Workspace->m_HumanSkeletonPoseB;
    EXPECT_TRUE(SameBits(o->m_X[0], b->m_X[0]));
    ExpectXformNear(o->m_X[0], m_Memory->m_AvatarX, 0.0f, "avatar node");
    // The skipped head still holds the avatar's default pose, not a value from the human pose.
    EXPECT_TRUE(SameBits(o->m_X[headAvatar], m_Avatar->m_AvatarSkeletonPose->m_X[headAvatar]));
    // Node 1 relative to node 0 again: its global place is that of the solved pose.
    const xform solved = xformMul(m_Workspace->m_HumanSkeletonPoseA->m_X[0], m_Workspace->m_HumanSkeletonPoseA->m_X[1]);
    const xform placed = xformMul(o->m_X[0], o->m_X[toAvatar[1]]);
    ExpectLanesNear(placed.t, solved.t, 1e-4f, "node 1");
    const int32_t hand = m_Human->m_HumanBoneIndex[human::kLeftHand];
    // The hand lies further down, where the local transform is taken over from pose B unchanged.
    EXPECT_TRUE(SameBits(o->m_X[toAvatar[hand]], b->m_X[hand]));
}

TEST_F(KintraAvatarPosePasses, FullPoseGivesMusclesAndGoalsOnlyWithTwoLayersOrMore)
{
    // Both controllers use the same two layers and neither frees them, so they are destroyed once,
    // after the loop.
    LayerConstant* layers[2] = {CreateLayerConstant(animation::kNoStateMachine, 0, m_Allocator),
        CreateLayerConstant(animation::kNoStateMachine, 0, m_Allocator)};
    for (uint32_t layerCount : {1u, 2u})
    {
        ControllerConstant* controller =
            CreateControllerConstant(layerCount, layers, 0, nullptr, nullptr, nullptr, m_Allocator);
        // Both poses are reset in each round because the build writes to m_Pose, and the first
        // round would otherwise show in the second.
        human::HumanPoseReset(m_Output->m_RootLayerPose);
        human::HumanPoseReset(m_Output->m_Pose);
        // Different values tell which pose the muscles came from: 0.3 is the root layer's, 0.7 the
        // full pose's own.
        m_Output->m_RootLayerPose->m_DoFArray[20] = 0.3f;
        m_Output->m_Pose->m_DoFArray[20] = 0.7f;
        m_Output->m_Pose->m_GoalArray[human::kLeftHandGoal].m_X.t = float4(0.0f, 1.0f, 0.0f, 0.0f);
        BuildHumanSkeletonPose(m_Avatar, &m_Input, m_Output, m_Memory, m_Workspace, controller);
        const bool full = layerCount >= 2;
        EXPECT_FLOAT_EQ(m_Output->m_Pose->m_DoFArray[20], full ? 0.7f : 0.3f) << layerCount;
        // With two layers the goal height of 1 is kept and multiplied by the human's scale. With
        // one layer it is replaced, and 0 comes out.
        EXPECT_NEAR(m_Output->m_Pose->m_GoalArray[human::kLeftHandGoal].m_X.t.y, full ? m_Human->m_Scale : 0.0f,
            kTolerance)
            << layerCount;
        DestroyControllerConstant(controller, m_Allocator);
    }
    for (LayerConstant* layer : layers)
        DestroyLayerConstant(layer, m_Allocator);
}

TEST_F(KintraAvatarPosePasses, FootIkPreparesBothFootGoalsWhenAStateAsksForIt)
{
    for (bool ik : {false, true})
    {
        m_Workspace->m_IKOnFeet = ik;
        BuildHumanSkeletonPose(m_Avatar, &m_Input, m_Output, m_Memory, m_Workspace, m_Controller);
        for (int goal : {human::kLeftFootGoal, human::kRightFootGoal})
        {
            EXPECT_EQ(m_Output->m_Pose->m_GoalArray[goal].m_WeightT, ik ? 1.0f : 0.0f);
            EXPECT_EQ(m_Output->m_Pose->m_GoalArray[goal].m_WeightR, ik ? 1.0f : 0.0f);
            // No solve runs here to clear the weights, so the test does it and the next build
            // starts from zero.
            m_Output->m_Pose->m_GoalArray[goal].m_WeightT = 0.0f;
            m_Output->m_Pose->m_GoalArray[goal].m_WeightR = 0.0f;
        }
        // The flag concerns the feet alone; a hand goal stays without weight in both rounds.
        EXPECT_EQ(m_Output->m_Pose->m_GoalArray[human::kLeftHandGoal].m_WeightT, 0.0f);
    }
}
