/*
 * Plays small controllers step by step and compares the values, parameters and poses that come
 * out. Tests with a ControllerRig add clips, machines and layers first, then call Build, and after
 * that set defaults, weights or parameters and advance with Step. The fixture owns the clips and
 * the rig, so a test can stop early and TearDown still frees them. Other tests skip the rig and
 * call one evaluation function on structures held on the stack, with the expected numbers worked
 * out by hand.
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
    constexpr uint32_t kC = 0xC0;
    constexpr uint32_t kSpeed = 0x51;
    constexpr uint32_t kLevel = 0x52;
    constexpr uint32_t kGo = 0x61;
    constexpr uint32_t kJump = 0x62;
    constexpr float kTolerance = 1e-5f;

    class KintraControllerEvaluation : public ::testing::Test
    {
    protected:
        // The rig goes first because it was handed the clips and the human, which are destroyed
        // after it. The live block count is meaningful once all three are gone, and it covers
        // whatever else a test took from the allocator.
        void TearDown() override
        {
            m_Rig.reset();
            for (animation::ClipMuscleConstant* clip : m_Clips)
                DestroyBuiltClip(clip, m_Allocator);
            if (m_Human != nullptr)
                SampleHumanoid::DestroySampleHumanoid(m_Human, m_Allocator);
            EXPECT_EQ(m_Allocator.LiveBlocks(), 0u);
        }

        // Dense curves over one second.
        animation::ClipMuscleConstant* Clip(std::vector<std::vector<float>> curves, int firstValue = 60)
        {
            MuscleClipBuilder builder;
            // One frame per second from time 0: the curve {2, 4} is 2 at the start, 2.5 after a
            // quarter second and 4 after one second.
            builder.DenseRate(1.0f, 0.0f);
            for (size_t c = 0; c < curves.size(); ++c)
                builder.Dense(firstValue + int(c), curves[c]);
            // Kept until TearDown, so a clip outlives each rig that plays it.
            m_Clips.push_back(builder.Build(m_Allocator));
            return m_Clips.back();
        }

        // The new rig is made before the old one is released by the assignment. References from an
        // earlier call are invalid afterwards.
        ControllerRig& Rig(std::vector<std::pair<uint32_t, uint32_t>> values,
            std::vector<std::pair<uint32_t, uint32_t>> parameters = {})
        {
            m_Rig = std::make_unique<ControllerRig>(m_Allocator, std::move(values), std::move(parameters));
            return *m_Rig;
        }

        // Layer 0 plays clip 0 (A 2 -> 4, B 1), layer 1 on its own machine plays clip 1 (A 10, C 6 -> 8).
        ControllerRig& TwoLayers(const ControllerRig::RigLayer& second)
        {
            ControllerRig& rig = Rig({{kA, kFloatType}, {kB, kFloatType}, {kC, kFloatType}});
            // The list gives, for A, B and C in turn, the clip's curve that drives the value, or
            // -1 for none. Clip 0 leaves C alone, and clip 1 below leaves B alone.
            rig.AddClip(Clip({{2.0f, 4.0f}, {1.0f, 1.0f}}), {0, 1, -1});
            rig.AddClip(Clip({{10.0f, 10.0f}, {6.0f, 8.0f}}), {0, -1, 1});
            rig.AddMachine({{0, {}}});
            rig.AddMachine({{1, {}}});
            rig.AddLayer({});
            // A copy, so the caller's layer keeps its own machine index and can be passed in
            // again.
            ControllerRig::RigLayer layer = second;
            layer.machine = 1;
            rig.AddLayer(layer);
            rig.Build();
            // Set after Build, because the defaults belong to the built rig. Clip 1 moves C from 6
            // to 8, so a default of 5 shows how far the layer has pulled it.
            rig.Float(rig.Defaults(), kC) = 5.0f;
            // Evaluation takes the weight from the controller memory, where a test can change it
            // between steps.
            rig.m_ControllerMemory->m_LayerWeights[1] = second.weight;
            return rig;
        }

        CountingAllocator m_Allocator;
        std::vector<animation::ClipMuscleConstant*> m_Clips;
        std::unique_ptr<ControllerRig> m_Rig;
        // Stays null except in the test that plays a humanoid.
        human::Human* m_Human = nullptr;
    };
}

TEST_F(KintraControllerEvaluation, SingleClipOfLayerZeroWritesDirectlyAndDefaultsFillTheRest)
{
    ControllerRig& rig = Rig({{kA, kFloatType}, {kB, kFloatType}});
    rig.AddClip(Clip({{2.0f, 4.0f}}), {0, -1});
    rig.AddMachine({{0, {}}});
    rig.AddLayer({});
    rig.Build();
    rig.Float(rig.Defaults(), kB) = 7.0f;
    // Spoils the output first, so the 7 found after the step must have been written from the
    // default.
    rig.Float(rig.Out(), kB) = -1.0f;
    rig.Step(0.25f);
    EXPECT_NEAR(rig.Float(rig.Out(), kA), 2.5f, kTolerance);
    EXPECT_FLOAT_EQ(rig.Float(rig.Out(), kB), 7.0f);
    // Steps add up: 0.5 s in all gives 2 + 2 * 0.5 = 3.
    rig.Step(0.25f);
    EXPECT_NEAR(rig.Float(rig.Out(), kA), 3.0f, kTolerance);
    EXPECT_EQ(rig.m_ControllerWorkspace->m_ClipInfoCount, 1u);
    // Values outside the layer's own mask take their defaults too.
    rig.m_Set->m_DynamicValuesMaskArray[0]->m_FloatValues[0] = 0;
    rig.Step(0.25f);
    // The clip would give 3.5 at 0.75 s; with its mask entry cleared, A falls back to its default
    // of 0.
    EXPECT_FLOAT_EQ(rig.Float(rig.Out(), kA), 0.0f);
}

// Both curves share an id with a parameter, but the second parameter is an int while its curve is
// a float. The first takes 2.5; the second keeps its 3 and does not become 9.
TEST_F(KintraControllerEvaluation, CurvesDriveParametersOfTheirOwnTypeOnly)
{
    ControllerRig& rig = Rig({{kSpeed, kFloatType}, {kLevel, kFloatType}}, {{kSpeed, kFloatType}, {kLevel, kIntType}});
    rig.AddClip(Clip({{2.5f, 2.5f}, {9.0f, 9.0f}}), {0, 1});
    rig.AddMachine({{0, {}}});
    rig.AddLayer({});
    rig.Build();
    rig.m_ControllerMemory->m_Values->m_IntValues[0] = 3;
    rig.Step(0.1f);
    EXPECT_FLOAT_EQ(rig.m_ControllerMemory->m_Values->m_FloatValues[0], 2.5f);
    EXPECT_EQ(rig.m_ControllerMemory->m_Values->m_IntValues[0], 3);
}

TEST_F(KintraControllerEvaluation, ConsumedTriggersReadFalseAndOthersStay)
{
    ControllerRig& rig = Rig({{kA, kFloatType}}, {{kGo, kTriggerType}, {kJump, kTriggerType}});
    rig.AddClip(Clip({{1.0f, 1.0f}}), {0});
    rig.AddClip(Clip({{5.0f, 5.0f}}), {0});
    // With 0 as the last argument the machine is already in state 1 at the end of the step that
    // takes the transition.
    statemachine::TransitionConstant* go = rig.Transition(1, {{statemachine::kConditionModeIf, kGo}}, 0.0f);
    rig.AddMachine({{0, {go}}, {1, {}}});
    rig.AddLayer({});
    rig.Build();
    ValueArray* parameters = rig.m_ControllerMemory->m_Values.Get();
    rig.Step(0.1f);
    EXPECT_NEAR(rig.Float(rig.Out(), kA), 1.0f, kTolerance);
    // Both triggers are raised, but kGo alone appears in a condition, so it is consumed and kJump
    // has to survive the step.
    parameters->m_BoolValues[0] = 1;
    parameters->m_BoolValues[1] = 1;
    rig.Step(0.1f);
    EXPECT_EQ(rig.MachineMemory(0)->m_CurrentStateIndex, 1u);
    EXPECT_EQ(parameters->m_BoolValues[0], 0);
    EXPECT_EQ(parameters->m_BoolValues[1], 1);
    // The list of triggers to reset lasts no longer than the step that used it.
    EXPECT_EQ(rig.m_ControllerWorkspace->m_StateMachineWorkspace[0]->m_TriggerResetArray, nullptr);
    rig.Step(0.1f);
    EXPECT_NEAR(rig.Float(rig.Out(), kA), 5.0f, kTolerance);
}

TEST_F(KintraControllerEvaluation, SyncedLayersCountForTimingOnlyWhenTheyAffectIt)
{
    const struct
    {
        bool affects;
        float expected;
    } cases[] = {{false, 0.0f}, {true, 0.7f}};
    for (const auto& c : cases)
    {
        ControllerRig& rig = Rig({{kA, kFloatType}});
        rig.AddClip(Clip({{1.0f, 1.0f}}), {0});
        // The machine has two motion sets. Both layers run on it, layer 0 with set 0 and the
        // synced layer with set 1.
        rig.AddMachine({{0, {}}}, 2);
        rig.AddLayer({});
        ControllerRig::RigLayer synced;
        synced.motionSet = 1;
        synced.syncedTiming = c.affects;
        synced.weight = 0.7f;
        rig.AddLayer(synced);
        rig.Build();
        rig.m_ControllerMemory->m_LayerWeights[1] = 0.7f;
        rig.Step(0.1f);
        EXPECT_FLOAT_EQ(rig.m_ControllerWorkspace->m_MotionSetWeights[0], 1.0f);
        // The synced layer's weight of 0.7 reaches its motion set when it affects timing;
        // otherwise the set counts as 0.
        EXPECT_FLOAT_EQ(rig.m_ControllerWorkspace->m_MotionSetWeights[1], c.expected) << c.affects;
        // Releases the rig before the next case builds its own; the clips stay until TearDown.
        m_Rig.reset();
    }
}

TEST_F(KintraControllerEvaluation, LayerAtWeightZeroChangesNothing)
{
    ControllerRig::RigLayer second;
    second.weight = 0.0f;
    ControllerRig& rig = TwoLayers(second);
    rig.Step(0.5f);
    // These are layer 0's values at 0.5 s and C's default. Any share of clip 1 would pull A toward
    // 10 and C toward 7.
    EXPECT_NEAR(rig.Float(rig.Out(), kA), 3.0f, kTolerance);
    EXPECT_FLOAT_EQ(rig.Float(rig.Out(), kB), 1.0f);
    EXPECT_FLOAT_EQ(rig.Float(rig.Out(), kC), 5.0f);
}

TEST_F(KintraControllerEvaluation, OverrideLayerAtHalfWeightMovesOnlyItsMaskedValuesHalfway)
{
    ControllerRig::RigLayer second;
    second.weight = 0.5f;
    // One entry for each value in the order A, B, C; 0 keeps the layer from writing it.
    second.mask = {0, 1, 1}; // A outside the layer's skeleton mask
    ControllerRig& rig = TwoLayers(second);
    rig.Step(0.5f);
    // A stays at clip 0's value of 3 although clip 1 has a curve for it, and B has no curve in
    // clip 1 to move it.
    EXPECT_NEAR(rig.Float(rig.Out(), kA), 3.0f, kTolerance);
    EXPECT_FLOAT_EQ(rig.Float(rig.Out(), kB), 1.0f);
    // C: no earlier layer wrote it, so the layer moves its default halfway to the clip's 7.
    EXPECT_NEAR(rig.Float(rig.Out(), kC), 6.0f, kTolerance);

    m_Rig.reset();
    // An empty mask restricts nothing, so A now moves halfway from 3 to 10, which is 6.5.
    second.mask = {};
    ControllerRig& full = TwoLayers(second);
    full.Step(0.5f);
    EXPECT_NEAR(full.Float(full.Out(), kA), 6.5f, kTolerance);
}

TEST_F(KintraControllerEvaluation, AdditiveLayerAddsItsClipsChangeFromTheClipStart)
{
    ControllerRig::RigLayer second;
    second.blending = animation::kLayerBlendingAdditive;
    second.weight = 1.0f;
    ControllerRig& rig = TwoLayers(second);
    rig.Step(0.5f);
    // A: clip 1 is constant, so it adds nothing; C: 7 is 1 above the clip's start, added to the default.
    EXPECT_NEAR(rig.Float(rig.Out(), kA), 3.0f, kTolerance);
    EXPECT_NEAR(rig.Float(rig.Out(), kC), 6.0f, kTolerance);
    // At 0.75 s C's curve is 7.5, which is 1.5 above its start of 6. Half of that on the default 5
    // gives 5.75.
    rig.m_ControllerMemory->m_LayerWeights[1] = 0.5f;
    rig.Step(0.25f);
    EXPECT_NEAR(rig.Float(rig.Out(), kC), 5.0f + 0.5f * 1.5f, kTolerance);
}

TEST_F(KintraControllerEvaluation, FeetPivotWeightFollowsTheSlowerFoot)
{
    human::Human human;
    human.m_Scale = 1.0f;
    AvatarInput input;
    AvatarMemory memory;
    AvatarWorkspace workspace;
    animation::MotionOutput motion;
    human::HumanPose pose;
    AvatarOutput output;
    // The output refers to the motion and the pose by pointer, so both must live as long as it is
    // used.
    output.m_Motion = &motion;
    output.m_Pose = &pose;
    pose.m_GoalArray[human::kLeftFootGoal].m_X.t = float4(-1.0f, 0.0f, 0.0f, 0.0f);
    pose.m_GoalArray[human::kRightFootGoal].m_X.t = float4(1.0f, 0.0f, 0.0f, 0.0f);

    const struct
    {
        float left, right, weight;
    } cases[] = {{0.0f, 0.0f, 0.5f}, {2.0f, 2.0f, 0.5f}, {0.0f, 1e6f, 0.25f / (1e6f + 0.5f)}, {1e6f, 0.0f, 1.0f}};
    // The expected weights fit (left + 0.25) / (left + right + 0.5), so two resting feet give 0.5
    // and not 0 / 0. A weight near 0 picks the left foot and near 1 the right one, in each case
    // the slower.
    for (const auto& c : cases)
    {
        // The left foot's speed is in the first lane and the right foot's in the third.
        workspace.m_FootSpeeds = float4(c.left, 0.0f, c.right, 0.0f);
        UpdateFeetPivot(&human, &input, &output, &memory, &workspace);
        EXPECT_NEAR(memory.m_PivotWeight, c.weight, 1e-6f) << c.left << " " << c.right;
        // The foot goals are at x = -1 and x = 1, so the weight places the pivot between them: 0.5
        // gives 0.
        EXPECT_NEAR(memory.m_Pivot.x, -1.0f + 2.0f * c.weight, 1e-5f);
    }
}

TEST_F(KintraControllerEvaluation, PivotCorrectionIsHorizontalAndSkippedOnTheFirstEvaluation)
{
    human::Human human;
    human.m_Scale = 2.0f;
    AvatarInput input;
    input.m_PivotCorrection = 1.0f;
    AvatarMemory memory;
    AvatarWorkspace workspace;
    animation::MotionOutput motion;
    human::HumanPose pose;
    AvatarOutput output;
    output.m_Motion = &motion;
    output.m_Pose = &pose;
    motion.m_DX.t = float4(0.0f, 0.3f, 0.1f, 0.0f);
    motion.m_PrevLeftFootX.t = float4(0.0f, 0.0f, 0.0f, 0.0f);
    motion.m_PrevRightFootX.t = float4(0.0f, 0.0f, 0.0f, 0.0f);
    // The height of 5 must not show up in the result, since the correction leaves y as it was.
    memory.m_Pivot = float4(0.2f, 5.0f, -0.4f, 0.0f);

    memory.m_FirstEval = true;
    UpdateFeetPivot(&human, &input, &output, &memory, &workspace);
    // Compared with zero tolerance: on the first evaluation the delta has to stay exactly as it
    // was.
    ExpectLanesNear(motion.m_DX.t, float4(0.0f, 0.3f, 0.1f, 0.0f), 0.0f, "first");
    // The predicted avatar transform takes the delta in human scale.
    ExpectLanesNear(workspace.m_AvatarX.t, float4(0.0f, 0.6f, 0.2f, 0.0f), kTolerance, "predicted");

    memory.m_FirstEval = false;
    // Set again, because the previous call has overwritten the pivot with its own.
    memory.m_Pivot = float4(0.2f, 5.0f, -0.4f, 0.0f);
    UpdateFeetPivot(&human, &input, &output, &memory, &workspace);
    // The old pivot adds 0.2 in x and -0.4 in z: 0 + 0.2 = 0.2 and 0.1 - 0.4 = -0.3, with y still
    // 0.3.
    ExpectLanesNear(motion.m_DX.t, float4(0.2f, 0.3f, -0.3f, 0.0f), kTolerance, "corrected");
}

TEST_F(KintraControllerEvaluation, IntegrationAdvancesTheAvatarByTheScaledDelta)
{
    human::Human human;
    human.m_Scale = 2.0f;
    Skeleton* skeleton = MakeSkeleton(m_Allocator, {-1}, {0});
    human.m_Skeleton = skeleton;
    AvatarConstant avatar;
    avatar.m_Human = &human;
    AvatarInput input;
    AvatarMemory memory;
    AvatarWorkspace workspace;
    animation::MotionOutput motion;
    AvatarOutput output;
    output.m_Motion = &motion;
    // Starting at x = 1 tells adding from replacing: the scaled step of 6 along x ends at 7.
    memory.m_AvatarX.t = float4(1.0f, 0.0f, 0.0f, 0.0f);
    memory.m_AvatarX.q = float4(0.0f, std::sqrt(0.5f), 0.0f, std::sqrt(0.5f));
    memory.m_AvatarX.s = float4(3.0f, 3.0f, 3.0f, 1.0f);
    motion.m_DX.t = float4(0.0f, 0.0f, 1.0f, 0.0f);
    IntegrateAvatarX(&avatar, &input, &output, &memory, &workspace);
    // z turned a quarter about y is x; 1 x human scale 2 x avatar scale 3.
    ExpectLanesNear(memory.m_AvatarX.t, float4(7.0f, 0.0f, 0.0f, 0.0f), 1e-4f, "human");

    avatar.m_Human = nullptr;
    const xform before = memory.m_AvatarX;
    IntegrateAvatarX(&avatar, &input, &output, &memory, &workspace);
    // Without a human the transform has to stay bit for bit in value, hence the zero tolerance.
    ExpectXformNear(memory.m_AvatarX, before, 0.0f, "no motion");
    // Comes from the fixture's allocator, so leaving it alive would fail the count in TearDown.
    DestroySkeleton(skeleton, m_Allocator);
}

TEST_F(KintraControllerEvaluation, TwoLayerHumanoidAllocatesNothingPerFrame)
{
    // Held by the fixture, so TearDown destroys it after the rig that uses its skeleton.
    m_Human = SampleHumanoid::CreateSampleHumanoid(m_Allocator);
    ControllerRig& rig = Rig({{kA, kFloatType}}, {{kGo, kTriggerType}});
    rig.AddClip(Clip({{0.0f, 0.3f}, {0.2f, -0.2f}, {0.0f, 1.0f}}, kMuscleClipMuscleFirst), {0});
    rig.AddClip(Clip({{0.1f, 0.5f}, {0.0f, 0.4f}}, kMuscleClipMuscleFirst + 20), {0});
    statemachine::TransitionConstant* go = rig.Transition(1, {{statemachine::kConditionModeIf, kGo}}, 0.5f);
    statemachine::TransitionConstant* back = rig.Transition(0, {{statemachine::kConditionModeIf, kGo}}, 0.5f);
    rig.AddMachine({{0, {go}, true}, {1, {back}}});
    rig.AddMachine({{1, {}}});
    rig.AddLayer({});
    ControllerRig::RigLayer second;
    second.machine = 1;
    second.weight = 0.5f;
    rig.AddLayer(second);
    m_Clips[0]->m_LoopTime = true;
    rig.SetAvatar(m_Human->m_Skeleton.Get(), m_Human->m_SkeletonPose.Get(), m_Human);
    rig.Build();
    rig.m_ControllerMemory->m_LayerWeights[1] = 0.5f;
    rig.Step(1.0f / 60.0f);
    rig.WritePhase();
    // Counted after one full step and write, so allocations made while building or during the
    // first frame are left out.
    const int served = m_Allocator.Served();
    bool transitioned = false;
    for (int frame = 0; frame < 300; ++frame)
    {
        // Raises the trigger at frames 0, 40, 80 and so on up to 280, so that both transitions can
        // be taken during the run.
        if (frame % 40 == 0)
            rig.m_ControllerMemory->m_Values->m_BoolValues[0] = 1;
        rig.Step(1.0f / 60.0f);
        rig.WritePhase();
        transitioned = transitioned || rig.MachineMemory(0)->m_InTransition;
    }
    EXPECT_EQ(m_Allocator.Served(), served);
    // An unchanged count would prove little if the machine had stayed in one state throughout.
    EXPECT_TRUE(transitioned);
    EXPECT_TRUE(std::isfinite(rig.m_Memory->m_AvatarX.t.x));
    EXPECT_TRUE(std::isfinite(rig.m_Output->m_Pose->m_DoFArray[0]));
    for (uint32_t n = 0; n < rig.m_Output->m_SkeletonPose->m_Count; ++n)
        ASSERT_TRUE(std::isfinite(rig.m_Output->m_SkeletonPose->m_X[n].q.w)) << n;
}

TEST_F(KintraControllerEvaluation, LayersAboveTheFirstBlendHandsOnlyWhereTheHumanHasThem)
{
    human::Human human;
    human.m_HasLeftHand = false;
    human.m_HasRightHand = true;
    human::HumanPose layer;
    layer.m_LeftHandPose.m_DoFArray[0] = 0.8f;
    layer.m_RightHandPose.m_DoFArray[0] = 0.6f;
    layer.m_DoFArray[5] = 0.4f;
    layer.m_RootX.t = float4(1.0f, 0.0f, 0.0f, 0.0f);
    const human::HumanPoseMask full{human::kMaskFullWord0, human::kMaskFullWord1};
    // Clearing bit 0 of the first word takes the root out of the mask and leaves the muscles and
    // hands in.
    const human::HumanPoseMask noRoot{human::kMaskFullWord0 & ~1u, human::kMaskFullWord1};
    // A weight of -1 must act like 0. Without the root in the mask, the root layer keeps x = 0
    // while the right hand and muscle 5 still blend in.
    const struct
    {
        float weight;
        human::HumanPoseMask mask;
        float right, muscle, rootLayerX;
    } cases[] = {
        {1.0f, full, 0.6f, 0.4f, 1.0f},
        {0.0f, full, 0.0f, 0.0f, 0.0f},
        {-1.0f, full, 0.0f, 0.0f, 0.0f},
        {1.0f, noRoot, 0.6f, 0.4f, 0.0f},
    };
    for (const auto& c : cases)
    {
        // The call accumulates into both poses, so each case starts with fresh ones.
        human::HumanPose pose;
        human::HumanPose rootLayer;
        AccumulateLayerHumanPose(&human, &layer, &c.mask, 1, c.weight, false, &pose, &rootLayer);
        // Stays 0 even at full weight, because this human has no left hand to blend.
        EXPECT_FLOAT_EQ(pose.m_LeftHandPose.m_DoFArray[0], 0.0f) << c.weight;
        EXPECT_NEAR(pose.m_RightHandPose.m_DoFArray[0], c.right, kTolerance) << c.weight;
        EXPECT_NEAR(pose.m_DoFArray[5], c.muscle, kTolerance) << c.weight;
        EXPECT_NEAR(rootLayer.m_RootX.t.x, c.rootLayerX, kTolerance) << c.weight;
    }
    // Layer 0 copies the masked parts whatever the hands.
    human::HumanPose pose;
    human::HumanPose rootLayer;
    // Neither the weight of 0 nor the absent left hand holds back layer 0, and the muscles reach
    // the root layer as well.
    AccumulateLayerHumanPose(&human, &layer, &full, 0, 0.0f, false, &pose, &rootLayer);
    EXPECT_FLOAT_EQ(pose.m_LeftHandPose.m_DoFArray[0], 0.8f);
    EXPECT_FLOAT_EQ(rootLayer.m_DoFArray[5], 0.4f);
}

TEST_F(KintraControllerEvaluation, MotionOfLayersAboveTheFirstNeedsAWeight)
{
    animation::MotionOutput layer;
    layer.m_DX.t = float4(2.0f, 0.0f, 0.0f, 0.0f);
    layer.m_GravityWeight = 1.0f;
    const human::HumanPoseMask full{human::kMaskFullWord0, human::kMaskFullWord1};
    for (float weight : {0.0f, -0.5f})
    {
        animation::MotionOutput output;
        AccumulateLayerMotion(&layer, 1, weight, false, &output, true, false, &full);
        // At weight 0 or below, the output keeps the identity transform it started with.
        ExpectXformNear(output.m_DX, xformIdentity(), 0.0f, "unweighted");
    }
    animation::MotionOutput output;
    AccumulateLayerMotion(&layer, 1, 0.5f, false, &output, true, false, &full);
    // Half of the layer's step of 2 is blended in.
    EXPECT_NEAR(output.m_DX.t.x, 1.0f, kTolerance);
    AccumulateLayerMotion(&layer, 0, 0.0f, false, &output, false, false, &full);
    // The output still held 1 from the previous call, so 2 means that layer 0 replaces the motion,
    // even at weight 0; adding would have given 3.
    EXPECT_FLOAT_EQ(output.m_DX.t.x, 2.0f);
    EXPECT_FLOAT_EQ(output.m_GravityWeight, 1.0f);
}
