/*
 * Drives EvaluateState, and in one test ValuesFromClip, over small hand-made clips and checks the
 * weights, value slots, masks, clip infos and root motion that come out. The fixture builds clips
 * of two-sample curves, a ControllerRig binds those curves to value ids and holds the workspace,
 * and SetLeaves writes a clip list into the machine output directly, so no state machine has to
 * run. Tests go on editing clips, defaults or bindings after the rig is built, and evaluation sees
 * the change. Teardown drops the rig before the clips and then demands that no allocator block is
 * left.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "Runtime/Animation/kintra/ClipTime.h"
#include "Runtime/Animation/kintra/ControllerEvaluation.h"
#include "Runtime/Animation/kintra/HumanPoseBlend.h"
#include "Runtime/Animation/kintra/MuscleClipValueNames.h"
#include "Tests/Runtime/Animation/kintra/ControllerRig.h"
#include "Tools/SampleHumanoid/SampleHumanoid.h"

using namespace kintra;
using namespace KintraTest;

namespace
{
    constexpr uint32_t kA = 0xA0;
    constexpr uint32_t kB = 0xB0;
    constexpr uint32_t kRef = 0xC0;
    constexpr uint32_t kBonePosition = 0xD0;
    constexpr float kTolerance = 1e-5f;

    // A clip of dense curves over one second (frames at 0 and 1 s); value ids are unused human slots.
    animation::ClipMuscleConstant* DenseClip(CountingAllocator& allocator, std::vector<std::vector<float>> curves,
        int firstValue = kMuscleClipMuscleFirst)
    {
        MuscleClipBuilder builder;
        // One sample per second from time 0, so two samples span the clip and values in between
        // are linear: {10, 20} at 0.5 s reads 15.
        builder.DenseRate(1.0f, 0.0f);
        // The outer index becomes the curve's position in the clip, the number that the lists
        // given to AddClip refer to. Reordering the curves therefore changes which value each one
        // drives.
        for (size_t c = 0; c < curves.size(); ++c)
            builder.Dense(firstValue + int(c), curves[c]);
        return builder.Build(allocator);
    }

    // Sets a state's clip list of motion set 0 by hand.
    void SetLeaves(statemachine::StateOutput& state, std::vector<int32_t> clips, std::vector<float> weights,
        float time, float previousTime, std::vector<float> offsets = {})
    {
        // The arrays are written up to clips.size() with no bounds check, so the list's capacity
        // and the weights vector must both cover that many entries. Offsets may be shorter;
        // missing ones become 0.
        statemachine::MotionSetClipList& list = state.m_MotionSetClipListArray[0];
        list.m_Count = uint32_t(clips.size());
        for (size_t j = 0; j < clips.size(); ++j)
        {
            list.m_ClipIndexArray[j] = clips[j];
            list.m_WeightArray[j] = weights[j];
            list.m_ReverseArray[j] = false;
            list.m_MirrorArray[j] = false;
            list.m_CycleOffsetArray[j] = j < offsets.size() ? offsets[j] : 0.0f;
        }
        state.m_StateTime = time;
        state.m_PreviousStateTime = previousTime;
    }

    // Owns the clips and the rig that refers to them. m_Allocator is declared first so that it is
    // destroyed last, after the members whose memory came from it.
    class KintraStateEvaluation : public ::testing::Test
    {
    protected:
        void TearDown() override
        {
            // The rig goes first because it refers to the clips. The block count below reaches
            // zero only if a test has also freed what it allocated for itself, such as skeletons.
            m_Rig.reset();
            for (animation::ClipMuscleConstant* clip : m_Clips)
                DestroyBuiltClip(clip, m_Allocator);
            EXPECT_EQ(m_Allocator.LiveBlocks(), 0u);
        }

        animation::ClipMuscleConstant* Clip(std::vector<std::vector<float>> curves)
        {
            // Ownership stays with m_Clips and the returned pointer is borrowed. BuildGeneric adds
            // clips to the rig in the same order, so m_Clips[1] is also clip index 1 in a leaf
            // list.
            m_Clips.push_back(DenseClip(m_Allocator, std::move(curves)));
            return m_Clips.back();
        }

        // Floats A and B, an integer reference; two clips each driving A (and the second B).
        void BuildGeneric()
        {
            m_Rig = std::make_unique<ControllerRig>(m_Allocator,
                std::vector<std::pair<uint32_t, uint32_t>>{{kA, kFloatType}, {kB, kFloatType}, {kRef, kIntType}},
                std::vector<std::pair<uint32_t, uint32_t>>{});
            // One entry per bound value in the order A, B, reference: the curve that drives it, or
            // -1 for none. In the next call {0, 1, -1} drives A from curve 0 and B from curve 1.
            m_Rig->AddClip(Clip({{0.0f, 1.0f}}), {0, -1, -1});
            m_Rig->AddClip(Clip({{10.0f, 20.0f}, {4.0f, 4.0f}}), {0, 1, -1});
            m_Rig->AddMachine({{0, {}}, {1, {}}});
            m_Rig->AddLayer({});
            m_Rig->Build();
            // No curve here gives B the value 7, so reading 7 proves that the default was used. A
            // keeps the default 0.
            m_Rig->Float(m_Rig->Defaults(), kB) = 7.0f;
        }

        CountingAllocator m_Allocator;
        std::vector<animation::ClipMuscleConstant*> m_Clips;
        std::unique_ptr<ControllerRig> m_Rig;
    };
}

TEST_F(KintraStateEvaluation, LeavesTakeTheirWeightTimesTheStateWeight)
{
    BuildGeneric();
    ControllerRig& rig = *m_Rig;
    SetLeaves(rig.MachineOutput(0)->m_CurrentState, {0, 1}, {0.25f, 0.75f}, 0.5f, 0.4f);
    // EvaluateState advances this count: going in it is the first free blending slot, coming out
    // it is the number of slots taken.
    uint32_t n = 0;
    float* weights = rig.m_ControllerWorkspace->m_BlendingOutputs->m_Weights;
    // The last argument is the state weight, which scales the leaf weights: 0.25 * 0.5 = 0.125 and
    // 0.75 * 0.5 = 0.375.
    EvaluateState(&rig.m_Binding, rig.m_Input, 0, false, true, n, rig.m_Workspace, rig.m_Output, rig.m_ClipMemory,
        weights, 0.5f);
    ASSERT_EQ(n, 2u);
    EXPECT_FLOAT_EQ(weights[0], 0.125f);
    EXPECT_FLOAT_EQ(weights[1], 0.375f);
    // The first clip of layer 0 lands in the output, the second in its own slot; B, which only the
    // second drives, takes the default in the first.
    EXPECT_NEAR(rig.Float(rig.Out(), kA), 0.5f, kTolerance);
    EXPECT_FLOAT_EQ(rig.Float(rig.Out(), kB), 7.0f);
    ValueArray* slot1 = rig.m_ControllerWorkspace->m_BlendingOutputs->m_Values[1];
    EXPECT_NEAR(rig.Float(slot1, kA), 15.0f, kTolerance);
    EXPECT_FLOAT_EQ(rig.Float(slot1, kB), 4.0f);
    // The clip mask is the last clip's; the layer mask collects both.
    EXPECT_EQ(rig.m_ControllerWorkspace->m_LayerMask->m_FloatValues[rig.Entry(kB).m_Index], 1);
    EXPECT_EQ(rig.m_ControllerWorkspace->m_ClipInfoCount, 2u);
}

TEST_F(KintraStateEvaluation, WithoutOutputTheFirstClipTakesSlotZeroAndMissingClipsNoSlot)
{
    BuildGeneric();
    ControllerRig& rig = *m_Rig;
    // This clears the set's pointer alone; m_Clips still holds the clip for teardown. The absent
    // clip is listed first so that the other has to move up: clip 0 is the second leaf, yet it
    // gets weight slot 0, value slot 0 and clip info 0.
    rig.m_Set->m_ClipConstant[1].m_Clip = nullptr;
    SetLeaves(rig.MachineOutput(0)->m_CurrentState, {1, 0}, {0.5f, 0.5f}, 0.25f, 0.0f);
    uint32_t n = 0;
    float* weights = rig.m_ControllerWorkspace->m_BlendingOutputs->m_Weights;
    // A marker value: with a null output the values must land in slot 0 and leave this one alone.
    rig.Float(rig.Out(), kA) = -3.0f;
    EvaluateState(&rig.m_Binding, rig.m_Input, 0, false, true, n, rig.m_Workspace, nullptr, rig.m_ClipMemory, weights,
        1.0f);
    ASSERT_EQ(n, 1u);
    EXPECT_FLOAT_EQ(weights[0], 0.5f);
    EXPECT_NEAR(rig.Float(rig.m_ControllerWorkspace->m_BlendingOutputs->m_Values[0], kA), 0.25f, kTolerance);
    EXPECT_FLOAT_EQ(rig.Float(rig.Out(), kA), -3.0f);
    EXPECT_EQ(rig.m_ControllerWorkspace->m_ClipInfos[0].m_ClipID, 0);
}

TEST_F(KintraStateEvaluation, IntegerCurvesPickReferenceEntriesInsideTheTableOnly)
{
    BuildGeneric();
    ControllerRig& rig = *m_Rig;
    const std::vector<int32_t> table = {101, 202, 303};
    animation::AnimationSetClip entry;
    // The entry points at this array, so the change to -1 further down takes effect in the next
    // call. Index 0 ties the single integer value to curve 0.
    int16_t referenceIndex[1] = {0};
    entry.m_ReferenceIndex = referenceIndex;
    entry.m_ReferenceTable = table.data();
    entry.m_ReferenceTableCount = uint32_t(table.size());
    ValueArray* values = rig.m_ControllerWorkspace->m_LayerValues.Get();
    // The curve value is cut to a whole index, so 2.9 reads entry 2, which is 303. The range must
    // be tested before the conversion: -0.5 would truncate to 0 and pick 101, and converting NaN,
    // infinity or 4e9 to a 32-bit integer is undefined in C++.
    const struct
    {
        float curve;
        int32_t expected;
    } cases[] = {{0.0f, 101}, {2.0f, 303}, {2.9f, 303}, {3.0f, 0}, {99.0f, 0}, {-1.0f, 0}, {-0.5f, 0},
        {std::numeric_limits<float>::quiet_NaN(), 0}, {std::numeric_limits<float>::infinity(), 0}, {4e9f, 0}};
    for (const auto& c : cases)
    {
        const float curves[1] = {c.curve};
        // -7 is neither in the table nor among the expected results, so an expected 0 must really
        // have been written.
        rig.Int(values, kRef) = -7;
        ValuesFromClip(rig.Defaults(), entry, curves, 4, values, rig.m_ControllerWorkspace->m_ClipMask);
        EXPECT_EQ(rig.Int(values, kRef), c.expected) << c.curve;
        // An index outside the table still counts as driven: the value is 0 but the mask is set.
        EXPECT_EQ(rig.m_ControllerWorkspace->m_ClipMask->m_IntValues[0], 1);
    }
    // Without a table every reference is 0; an undriven integer takes its default, unmasked.
    entry.m_ReferenceTable = nullptr;
    const float curves[1] = {1.0f};
    ValuesFromClip(rig.Defaults(), entry, curves, 4, values, rig.m_ControllerWorkspace->m_ClipMask);
    EXPECT_EQ(rig.Int(values, kRef), 0);
    referenceIndex[0] = -1;
    rig.Int(rig.Defaults(), kRef) = 55;
    ValuesFromClip(rig.Defaults(), entry, curves, 4, values, rig.m_ControllerWorkspace->m_ClipMask);
    EXPECT_EQ(rig.Int(values, kRef), 55);
    EXPECT_EQ(rig.m_ControllerWorkspace->m_ClipMask->m_IntValues[0], 0);
}

TEST_F(KintraStateEvaluation, LoopingLeafUsesItsCycleOffsetForBothClipTimes)
{
    BuildGeneric();
    ControllerRig& rig = *m_Rig;
    // Clip 0 rises from 0 to 1 in one second, so its value equals the clip time. The clip's own
    // offset adds to the leaf's: 0.5 + 0.25 + 0.1 = 0.85, and 0.4 + 0.35 = 0.75 for the previous
    // time.
    m_Clips[0]->m_LoopTime = true;
    m_Clips[0]->m_CycleOffset = 0.1f;
    SetLeaves(rig.MachineOutput(0)->m_CurrentState, {0}, {1.0f}, 0.5f, 0.4f, {0.25f});
    uint32_t n = 0;
    EvaluateState(&rig.m_Binding, rig.m_Input, 0, false, true, n, rig.m_Workspace, rig.m_Output, rig.m_ClipMemory,
        rig.m_ControllerWorkspace->m_BlendingOutputs->m_Weights, 1.0f);
    ASSERT_EQ(rig.m_ControllerWorkspace->m_ClipInfoCount, 1u);
    const ClipInfo& info = rig.m_ControllerWorkspace->m_ClipInfos[0];
    EXPECT_NEAR(info.m_Time, 0.85f, kTolerance);
    EXPECT_NEAR(info.m_PreviousTime, 0.75f, kTolerance);
    EXPECT_FLOAT_EQ(info.m_Weight, 1.0f);
    EXPECT_EQ(info.m_LayerIndex, 0);
    EXPECT_NEAR(rig.Float(rig.Out(), kA), 0.85f, kTolerance);
}

TEST_F(KintraStateEvaluation, AdditiveLayerValuesAreChangesFromTheClipStart)
{
    BuildGeneric();
    ControllerRig& rig = *m_Rig;
    SetLeaves(rig.MachineOutput(0)->m_CurrentState, {1}, {1.0f}, 0.5f, 0.4f);
    uint32_t n = 0;
    EvaluateState(&rig.m_Binding, rig.m_Input, 0, true, true, n, rig.m_Workspace, nullptr, rig.m_ClipMemory,
        rig.m_ControllerWorkspace->m_BlendingOutputs->m_Weights, 1.0f);
    // At 0.5 s curve A reads 15 and started at 10, which leaves 5. B stays at 4 and leaves 0. The
    // stop values keep the plain end of the clip, 20, without the start taken off.
    ValueArray* slot = rig.m_ControllerWorkspace->m_BlendingOutputs->m_Values[0];
    EXPECT_NEAR(rig.Float(slot, kA), 5.0f, kTolerance);
    EXPECT_NEAR(rig.Float(slot, kB), 0.0f, kTolerance);
    EXPECT_FLOAT_EQ(rig.Float(rig.m_ControllerWorkspace->m_StopValues, kA), 20.0f);
}

TEST_F(KintraStateEvaluation, LoopBlendBringsTheClipEndOntoItsStart)
{
    BuildGeneric();
    ControllerRig& rig = *m_Rig;
    m_Clips[1]->m_LoopTime = true;
    m_Clips[1]->m_LoopBlend = true;
    // Just short of the end the raw curve reads almost 20, so a result of 10 means the whole
    // difference between end and start was taken off. At exactly 1 a looping time could wrap to 0,
    // where the curve is 10 anyway and the check would prove nothing.
    SetLeaves(rig.MachineOutput(0)->m_CurrentState, {1}, {1.0f}, 0.999999f, 0.9f);
    uint32_t n = 0;
    EvaluateState(&rig.m_Binding, rig.m_Input, 0, false, true, n, rig.m_Workspace, rig.m_Output, rig.m_ClipMemory,
        rig.m_ControllerWorkspace->m_BlendingOutputs->m_Weights, 1.0f);
    EXPECT_NEAR(rig.Float(rig.Out(), kA), 10.0f, 1e-3f);
}

namespace
{
    class KintraHumanStateEvaluation : public KintraStateEvaluation
    {
    protected:
        void SetUp() override { m_Human = SampleHumanoid::CreateSampleHumanoid(m_Allocator); }
        void TearDown() override
        {
            // The rig points at the humanoid, and the base class counts leftover blocks, so the
            // order is rig, humanoid, base. The second reset of the rig in the base does nothing.
            m_Rig.reset();
            SampleHumanoid::DestroySampleHumanoid(m_Human, m_Allocator);
            KintraStateEvaluation::TearDown();
        }
        human::Human* m_Human = nullptr;
    };
}

TEST_F(KintraHumanStateEvaluation, AdditiveHumanClipIsRelativeToItsStartWithoutGoalsOrMotion)
{
    m_Rig = std::make_unique<ControllerRig>(m_Allocator, std::vector<std::pair<uint32_t, uint32_t>>{{kA, kFloatType}},
        std::vector<std::pair<uint32_t, uint32_t>>{});
    ControllerRig& rig = *m_Rig;
    MuscleClipBuilder builder;
    // Muscle 3 reads 0.4 at 0.5 s and started at 0.2, so the additive pose holds 0.2. The motion
    // and goal curves change as well, so the identity results below show that they were left out,
    // not that there was nothing to extract.
    builder.DenseRate(1.0f, 0.0f)
        .Dense(kMuscleClipMuscleFirst + 3, {0.2f, 0.6f})
        .Dense(kMuscleClipMotionFirst, {0.0f, 2.0f})
        .Dense(kMuscleClipGoalFirst, {0.5f, 1.5f});
    m_Clips.push_back(builder.Build(m_Allocator));
    rig.AddClip(m_Clips.back(), {});
    rig.AddMachine({{0, {}}});
    rig.AddLayer({});
    rig.SetAvatar(m_Human->m_Skeleton.Get(), m_Human->m_SkeletonPose.Get(), m_Human);
    rig.Build();
    SetLeaves(rig.MachineOutput(0)->m_CurrentState, {0}, {1.0f}, 0.5f, 0.25f);
    uint32_t n = 0;
    EvaluateState(&rig.m_Binding, rig.m_Input, 0, true, true, n, rig.m_Workspace, nullptr, rig.m_ClipMemory,
        rig.m_ControllerWorkspace->m_BlendingOutputs->m_Weights, 1.0f);
    ASSERT_EQ(n, 1u);
    const human::HumanPose* pose = rig.m_ControllerWorkspace->m_BlendingOutputs->m_Poses[0];
    EXPECT_NEAR(pose->m_DoFArray[3], 0.2f, kTolerance);
    EXPECT_NEAR(pose->m_DoFArray[4], 0.0f, kTolerance);
    for (const human::HumanGoal& goal : pose->m_GoalArray)
        ExpectXformNear(goal.m_X, xformIdentity(), 0.0f, "goal");
    const animation::MotionOutput* motion = rig.m_ControllerWorkspace->m_BlendingOutputs->m_Motions[0];
    ExpectXformNear(motion->m_DX, xformIdentity(), 0.0f, "delta");
    ExpectXformNear(motion->m_MotionX, xformIdentity(), 0.0f, "motion");
}

TEST_F(KintraStateEvaluation, GenericRootMotionKeepsTheBoneInPlaceAndMovesTheMotionOut)
{
    Skeleton* skeleton = MakeSkeleton(m_Allocator, {-1, 0, 1}, {0, 11, 12});
    Skeleton* chain = MakeSkeleton(m_Allocator, {-1, 0}, {0, 11});
    SkeletonPose* pose = skeleton::CreateSkeletonPose(skeleton, m_Allocator);
    m_Rig = std::make_unique<ControllerRig>(m_Allocator,
        std::vector<std::pair<uint32_t, uint32_t>>{{kBonePosition, kPositionType}}, std::vector<std::pair<uint32_t, uint32_t>>{});
    ControllerRig& rig = *m_Rig;
    MuscleClipBuilder builder;
    builder.DenseRate(1.0f, 0.0f)
        .Dense(kMuscleClipMotionFirst, {0.0f, 2.0f})
        .Dense(kMuscleClipMotionFirst + 2, {0.0f, 1.0f})
        .Dense(100, {1.0f, 3.0f})
        .Dense(101, {0.5f, 0.5f})
        .Dense(102, {0.0f, 2.0f});
    m_Clips.push_back(builder.Build(m_Allocator));
    m_Clips.back()->m_KeepOriginalPositionY = true;
    // The third curve is the first of the bone's x, y and z. At 0.5 s the three read (2, 0.5, 1),
    // the place expected at the end.
    rig.AddClip(m_Clips.back(), {2});
    rig.AddMachine({{0, {}}});
    rig.AddLayer({});
    rig.SetAvatar(skeleton, pose, nullptr, chain, 1);
    rig.Build();
    // Ties skeleton node 1, the node passed to SetAvatar, to position value 0. The binding is
    // filled in by hand here, after Build.
    rig.m_Binding.m_SkeletonNodeIndexArray[1].m_PositionIndex = 0;
    SetLeaves(rig.MachineOutput(0)->m_CurrentState, {0}, {1.0f}, 0.5f, 0.25f);
    uint32_t n = 0;
    EvaluateState(&rig.m_Binding, rig.m_Input, 0, false, true, n, rig.m_Workspace, rig.m_Output, rig.m_ClipMemory,
        rig.m_ControllerWorkspace->m_BlendingOutputs->m_Weights, 1.0f);
    const animation::MotionOutput* motion = rig.m_ControllerWorkspace->m_BlendingOutputs->m_Motions[0];
    // Without this check an identity motion together with an uncorrected curve would also pass the
    // comparison below.
    EXPECT_GT(std::fabs(motion->m_MotionX.t.x) + std::fabs(motion->m_MotionX.t.z), 0.5f);
    // The bone's place in space: motion composed with the corrected curve value is the curve's.
    xform bone = xformIdentity();
    bone.t = rig.Position(rig.Out(), kBonePosition);
    const xform world = xformMul(motion->m_MotionX, bone);
    ExpectLanesNear(world.t, float4(2.0f, 0.5f, 1.0f, 0.0f), kTolerance, "bone");
    // Gravity weight from the clip's loop setting, as no curve names it.
    EXPECT_FLOAT_EQ(motion->m_GravityWeight, 0.0f);

    // The rig refers to the skeletons and the pose, which are locals of this test, so it must go
    // before them. They must be freed here, ahead of the block count in TearDown.
    m_Rig.reset();
    skeleton::DestroySkeletonPose(pose, m_Allocator);
    DestroySkeleton(chain, m_Allocator);
    DestroySkeleton(skeleton, m_Allocator);
}

TEST_F(KintraStateEvaluation, ClipWithoutCurvesTakesItsSlotWithTheDefaults)
{
    BuildGeneric();
    ControllerRig& rig = *m_Rig;
    animation::Clip* curves = m_Clips[1]->m_Clip.Get();
    // The clip record stays and just its curves are detached, unlike a null clip in the set, which
    // takes no slot. The pointer is put back at the end so that teardown can free the curves.
    m_Clips[1]->m_Clip = nullptr;
    SetLeaves(rig.MachineOutput(0)->m_CurrentState, {1}, {1.0f}, 0.5f, 0.25f);
    uint32_t n = 0;
    rig.Float(rig.Out(), kA) = -3.0f;
    for (bool additive : {false, true})
    {
        // The count has to start over, or the second pass would take slot 1 instead of slot 0.
        n = 0;
        EvaluateState(&rig.m_Binding, rig.m_Input, 0, additive, true, n, rig.m_Workspace, rig.m_Output,
            rig.m_ClipMemory, rig.m_ControllerWorkspace->m_BlendingOutputs->m_Weights, 1.0f);
        EXPECT_EQ(n, 1u);
        EXPECT_FLOAT_EQ(rig.Float(rig.Out(), kA), 0.0f);
        // The additive pass also gives the plain default 7, not a change of 0, and the mask stays
        // clear because nothing is driven.
        EXPECT_FLOAT_EQ(rig.Float(rig.Out(), kB), 7.0f);
        EXPECT_EQ(rig.m_ControllerWorkspace->m_ClipMask->m_FloatValues[0], 0);
    }
    m_Clips[1]->m_Clip = curves;
}
