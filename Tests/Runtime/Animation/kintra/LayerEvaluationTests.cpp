/*
 * Checks how one controller layer blends the clips of its current and next state, either into the
 * layer values or straight into the output, and how foot speeds follow from human poses. The
 * fixture builds a rig over two constant clips with small numbers, so the expected results can be
 * worked out by hand. A test calls Build, fills the state machine's output and memory, then calls
 * Layer and checks the returned count, the direct flag and the values. The rig goes before the
 * clips it was given, and the clips before the leak check.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "Runtime/Animation/kintra/ControllerEvaluation.h"
#include "Runtime/Animation/kintra/MuscleClipValueNames.h"
#include "Tests/Runtime/Animation/kintra/ControllerRig.h"
#include "Tools/SampleHumanoid/SampleHumanoid.h"

using namespace kintra;
using namespace KintraTest;

namespace
{
    constexpr uint32_t kA = 0xA0;
    constexpr uint32_t kB = 0xB0;
    constexpr uint32_t kR = 0xE0;
    constexpr float kTolerance = 1e-5f;

    void SetLeaves(statemachine::StateOutput& state, std::vector<int32_t> clips, std::vector<float> weights)
    {
        // Fills the first motion set alone. The weights must be at least as many as the clips;
        // empty lists make a state without clips.
        statemachine::MotionSetClipList& list = state.m_MotionSetClipListArray[0];
        list.m_Count = uint32_t(clips.size());
        for (size_t j = 0; j < clips.size(); ++j)
        {
            list.m_ClipIndexArray[j] = clips[j];
            list.m_WeightArray[j] = weights[j];
            list.m_ReverseArray[j] = false;
            list.m_MirrorArray[j] = false;
            list.m_CycleOffsetArray[j] = 0.0f;
        }
        // The clips are constant, so these times do not affect the expected values.
        state.m_StateTime = 0.5f;
        state.m_PreviousStateTime = 0.25f;
    }

    float4 Normalized(float4 q) { return q * (1.0f / std::sqrt(dot(q, q))); }

    // Floats A and B and a rotation R; clip 0 holds A = 2, B = 1 and a rotation; clip 1 holds A = 6 and
    // the rotation's other hemisphere form of a nearby rotation.
    class KintraLayerEvaluation : public ::testing::Test
    {
    protected:
        void TearDown() override
        {
            // The rig was handed pointers to the clips, so it is dropped before they are
            // destroyed.
            m_Rig.reset();
            for (animation::ClipMuscleConstant* clip : m_Clips)
                DestroyBuiltClip(clip, m_Allocator);
            EXPECT_EQ(m_Allocator.LiveBlocks(), 0u);
        }

        animation::ClipMuscleConstant* Constants(std::vector<float> values)
        {
            MuscleClipBuilder builder;
            // The values take consecutive muscle indices, so their order here is the order that
            // the index lists given to AddClip refer to.
            for (size_t c = 0; c < values.size(); ++c)
                builder.Constant(kMuscleClipMuscleFirst + int(c), values[c]);
            m_Clips.push_back(builder.Build(m_Allocator));
            return m_Clips.back();
        }

        void Build(human::Human* human = nullptr)
        {
            m_Rig = std::make_unique<ControllerRig>(m_Allocator,
                std::vector<std::pair<uint32_t, uint32_t>>{{kA, kFloatType}, {kB, kFloatType}, {kR, kQuaternionType}},
                std::vector<std::pair<uint32_t, uint32_t>>{});
            const float4 a = Normalized(float4(0.0f, 0.38f, 0.0f, 0.92f));
            // 0.6 and 0.8 already give unit length. The minus sign makes the dot product with the
            // first rotation about -0.97, so a blend without sign correction would largely cancel
            // out.
            const float4 b = -Normalized(float4(0.0f, 0.6f, 0.0f, 0.8f));
            m_Rotations[0] = a;
            m_Rotations[1] = b;
            // The list gives the first curve of A, B and R: A at 0, B at 1, and R from 2 on over
            // four curves.
            m_Rig->AddClip(Constants({2.0f, 1.0f, a.x, a.y, a.z, a.w}), {0, 1, 2});
            // This clip has no B, marked by -1, so its rotation starts at curve 1.
            m_Rig->AddClip(Constants({6.0f, b.x, b.y, b.z, b.w}), {0, -1, 1});
            m_Rig->AddMachine({{0, {}}, {1, {}}});
            m_Rig->AddLayer({});
            if (human != nullptr)
                m_Rig->SetAvatar(human->m_Skeleton.Get(), human->m_SkeletonPose.Get(), human);
            m_Rig->Build();
            // Nine is far from the 1 that clip 0 holds for B, so a result shows how much of it
            // came from the default.
            m_Rig->Float(m_Rig->Defaults(), kB) = 9.0f;
        }

        uint32_t Layer(AvatarOutput* output, bool& direct)
        {
            ControllerRig& rig = *m_Rig;
            // The layer index is fixed at 0. A null output leaves the layer values as the place
            // for the result, and direct reports whether the result went to the output instead.
            return EvaluateLayer(&rig.m_Binding, rig.m_Input, 0, rig.m_ControllerWorkspace->m_LayerValues.Get(),
                rig.m_Memory, rig.m_Workspace, output, rig.m_ClipMemory, direct);
        }
        ValueArray* LayerValues() { return m_Rig->m_ControllerWorkspace->m_LayerValues.Get(); }

        CountingAllocator m_Allocator;
        std::vector<animation::ClipMuscleConstant*> m_Clips;
        std::unique_ptr<ControllerRig> m_Rig;
        float4 m_Rotations[2];
    };
}

TEST_F(KintraLayerEvaluation, TransitionBlendsByFactorWithHemisphereCorrectedRotations)
{
    Build();
    ControllerRig& rig = *m_Rig;
    statemachine::StateMachineOutput* output = rig.MachineOutput(0);
    rig.MachineMemory(0)->m_InTransition = true;
    output->m_BlendFactor = 0.25f;
    SetLeaves(output->m_CurrentState, {0}, {1.0f});
    SetLeaves(output->m_NextState, {1}, {1.0f});
    // Starts as the opposite of the expected answer, so the check below fails if the call leaves
    // the flag alone.
    bool direct = true;
    ASSERT_EQ(Layer(nullptr, direct), 2u);
    EXPECT_FALSE(direct);
    // 0.75 * 2 + 0.25 * 6 = 3, the same number the blending state must hold further down.
    EXPECT_NEAR(rig.Float(LayerValues(), kA), 0.75f * 2.0f + 0.25f * 6.0f, kTolerance);
    // B only in the current state: its default takes the next state's share.
    EXPECT_NEAR(rig.Float(LayerValues(), kB), 0.75f * 1.0f + 0.25f * 9.0f, kTolerance);
    // The second rotation was stored negated; negating it again puts it on the first one's side
    // before the mix, which is then brought back to unit length.
    const float4 expected = Normalized(0.75f * m_Rotations[0] + 0.25f * -m_Rotations[1]);
    ExpectLanesNear(rig.Rotation(LayerValues(), kR), expected, kTolerance, "rotation");
    // The blending state keeps this frame's result for an interruption.
    BlendingState& blending = rig.m_ControllerMemory->m_InteruptedTransitionsBlendingStateArray[0];
    EXPECT_NEAR(rig.Float(blending.m_DynamicValuesBlending.Get(), kA), 3.0f, kTolerance);
    EXPECT_EQ(blending.m_DynamicValuesBlendingMask->m_FloatValues[0], 1);
}

TEST_F(KintraLayerEvaluation, WeightsBelowOneLeaveTheRestToTheDefaults)
{
    Build();
    ControllerRig& rig = *m_Rig;
    SetLeaves(rig.MachineOutput(0)->m_CurrentState, {0}, {0.6f});
    bool direct = true;
    ASSERT_EQ(Layer(nullptr, direct), 1u);
    // No default term appears here because A's default adds nothing: 0.6 * 2 = 1.2. B, whose
    // default is 9, comes to 0.6 + 3.6 = 4.2.
    EXPECT_NEAR(rig.Float(LayerValues(), kA), 0.6f * 2.0f, kTolerance);
    EXPECT_NEAR(rig.Float(LayerValues(), kB), 0.6f * 1.0f + 0.4f * 9.0f, kTolerance);
}

TEST_F(KintraLayerEvaluation, OneFullClipOfLayerZeroStaysInTheOutput)
{
    Build();
    ControllerRig& rig = *m_Rig;
    SetLeaves(rig.MachineOutput(0)->m_CurrentState, {0}, {1.0f});
    // A marker that no clip produces. It must still be there after the call, which shows that the
    // result bypassed the layer values.
    rig.Float(LayerValues(), kA) = -1.0f;
    bool direct = false;
    ASSERT_EQ(Layer(rig.m_Output, direct), 1u);
    EXPECT_TRUE(direct);
    EXPECT_NEAR(rig.Float(rig.Out(), kA), 2.0f, kTolerance);
    EXPECT_FLOAT_EQ(rig.Float(LayerValues(), kA), -1.0f);
}

TEST_F(KintraLayerEvaluation, EmptyNextStateLeavesTheCurrentStateAtFullWeight)
{
    Build();
    ControllerRig& rig = *m_Rig;
    statemachine::StateMachineOutput* output = rig.MachineOutput(0);
    rig.MachineMemory(0)->m_InTransition = true;
    // The factor would leave the current state 0.6, but with nothing to blend towards its weight
    // has to be 1, which also allows the direct result.
    output->m_BlendFactor = 0.4f;
    SetLeaves(output->m_CurrentState, {0}, {1.0f});
    SetLeaves(output->m_NextState, {}, {});
    bool direct = false;
    ASSERT_EQ(Layer(rig.m_Output, direct), 1u);
    EXPECT_FLOAT_EQ(rig.m_ControllerWorkspace->m_BlendingOutputs->m_Weights[0], 1.0f);
    EXPECT_TRUE(direct);
    // A direct result still reaches the blending state.
    BlendingState& blending = rig.m_ControllerMemory->m_InteruptedTransitionsBlendingStateArray[0];
    EXPECT_NEAR(rig.Float(blending.m_DynamicValuesBlending.Get(), kA), 2.0f, kTolerance);
}

TEST_F(KintraLayerEvaluation, InterruptedTransitionStartsFromTheLastBlendedResult)
{
    Build();
    ControllerRig& rig = *m_Rig;
    statemachine::StateMachineOutput* output = rig.MachineOutput(0);
    statemachine::StateMachineMemory* memory = rig.MachineMemory(0);
    memory->m_InTransition = true;
    memory->m_InInterruptedTransition = true;
    output->m_BlendFactor = 0.25f;
    SetLeaves(output->m_CurrentState, {0}, {1.0f});
    SetLeaves(output->m_NextState, {1}, {1.0f});
    BlendingState& blending = rig.m_ControllerMemory->m_InteruptedTransitionsBlendingStateArray[0];
    rig.Float(blending.m_DynamicValuesBlending.Get(), kA) = 10.0f;
    rig.Float(blending.m_DynamicValuesBlending.Get(), kB) = 30.0f;
    rig.Rotation(blending.m_DynamicValuesBlending.Get(), kR) = m_Rotations[0];
    // Marks the stored values as present, so the interrupted result supplies A, B and the
    // rotation.
    ValueArrayMaskFill(blending.m_DynamicValuesBlendingMask.Get(), 1);

    // Runs once without an output and once with one. Two inputs are blended both times, so the
    // result must land in the layer values even when an output is offered.
    for (AvatarOutput* target : {static_cast<AvatarOutput*>(nullptr), rig.m_Output})
    {
        bool direct = true;
        ASSERT_EQ(Layer(target, direct), 2u);
        EXPECT_FALSE(direct);
        EXPECT_FLOAT_EQ(rig.m_ControllerWorkspace->m_BlendingOutputs->m_Weights[0], 0.75f);
        EXPECT_FLOAT_EQ(rig.m_ControllerWorkspace->m_BlendingOutputs->m_Weights[1], 0.25f);
        // The current state's clip is not evaluated: only the next state's clip is listed.
        EXPECT_EQ(rig.m_ControllerWorkspace->m_ClipInfoCount, 1u);
        // Cleared by hand so that the second round's check for one listed clip starts from an
        // empty list.
        rig.m_ControllerWorkspace->m_ClipInfoCount = 0;
        // B, which only the interrupted result holds, is blended with the default for the next state.
        EXPECT_NEAR(rig.Float(LayerValues(), kA), 0.75f * 10.0f + 0.25f * 6.0f, 1e-4f);
        // 22.5 from the interrupted result and 2.25 from the default make 24.75; A above comes to
        // 7.5 + 1.5 = 9.
        EXPECT_NEAR(rig.Float(LayerValues(), kB), 0.75f * 30.0f + 0.25f * 9.0f, 1e-4f);
        // Reset what this frame stored for the next round.
        rig.Float(blending.m_DynamicValuesBlending.Get(), kA) = 10.0f;
        rig.Float(blending.m_DynamicValuesBlending.Get(), kB) = 30.0f;
        ValueArrayMaskFill(blending.m_DynamicValuesBlendingMask.Get(), 1);
    }
}

TEST(KintraFootSpeeds, DisplacementFromThePreviousFootOverTheTimeStep)
{
    animation::MotionOutput motion;
    human::HumanPose pose;
    pose.m_GoalArray[human::kLeftFootGoal].m_X.t = float4(0.5f, 0.0f, 0.0f, 0.0f);
    pose.m_GoalArray[human::kRightFootGoal].m_X.t = float4(0.0f, 0.0f, 0.2f, 0.0f);
    const animation::MotionOutput* motions[1] = {&motion};
    const human::HumanPose* poses[1] = {&pose};

    float4 speeds(0.0f);
    UpdateFootSpeeds(motions, poses, 1, 0.5f, speeds);
    // The left foot is 0.5 from its previous place and the step is 0.5 s, so its speed is 1. The
    // right foot's 0.2 gives 0.4 in the z lane.
    EXPECT_NEAR(speeds.x, 1.0f, kTolerance);
    EXPECT_NEAR(speeds.z, 0.4f, kTolerance);

    // A previous foot of scale 2 halves the measured distance; the largest speed stays.
    motion.m_PrevLeftFootX.s = float4(2.0f);
    float4 halved(0.0f);
    UpdateFootSpeeds(motions, poses, 1, 0.5f, halved);
    EXPECT_NEAR(halved.x, 0.5f, kTolerance);
    // The measured speed is again 0.5, below the 3 already there, so the larger value is kept.
    float4 kept(3.0f);
    UpdateFootSpeeds(motions, poses, 1, 0.5f, kept);
    EXPECT_FLOAT_EQ(kept.x, 3.0f);

    // The slot's own motion delta moves the foot first.
    motion.m_PrevLeftFootX.s = float4(1.0f);
    motion.m_DX.t = float4(-0.5f, 0.0f, 0.0f, 0.0f);
    // The delta of -0.5 cancels the foot's 0.5, so the foot has not moved and its speed is 0.
    float4 still(0.0f);
    UpdateFootSpeeds(motions, poses, 1, 0.5f, still);
    EXPECT_NEAR(still.x, 0.0f, kTolerance);
}

TEST_F(KintraLayerEvaluation, HumanFootSpeedsStayWithoutTimeStep)
{
    human::Human* human = SampleHumanoid::CreateSampleHumanoid(m_Allocator);
    Build(human);
    ControllerRig& rig = *m_Rig;
    SetLeaves(rig.MachineOutput(0)->m_CurrentState, {0}, {1.0f});
    rig.m_Workspace->m_FootSpeeds = float4(7.0f, 0.0f, 8.0f, 0.0f);
    // With a zero step there is no time to divide by, so the earlier speeds have to survive
    // exactly; the tolerance below is 0.
    rig.m_Input->m_DeltaTime = 0.0f;
    bool direct = false;
    Layer(rig.m_Output, direct);
    ExpectLanesNear(rig.m_Workspace->m_FootSpeeds, float4(7.0f, 0.0f, 8.0f, 0.0f), 0.0f, "paused");
    // The rig holds pointers into the human, so it goes first. The reset in TearDown then finds it
    // empty and does nothing.
    m_Rig.reset();
    SampleHumanoid::DestroySampleHumanoid(human, m_Allocator);
}
