/*
 * Checks the records that an Animator allocates to run a controller on an avatar: which optional
 * parts they get, what they start with, and that all their memory is returned. The binding helper
 * creates the records in dependency order, links them and destroys them again, while a counting
 * allocator tells whether blocks are left. Three sample assets cover the cases: a controller, a
 * generic avatar with root motion and a humanoid one. Tests that need another shape change a copy
 * of a constant. The last test repeats the creation with allocators that fail after a growing
 * number of blocks.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

#include "Runtime/Animation/AnimatorController.h"
#include "Runtime/Animation/Avatar.h"
#include "Runtime/Animation/kintra/AnimationSet.h"
#include "Runtime/Animation/kintra/AvatarConstant.h"
#include "Runtime/Animation/kintra/AvatarRuntime.h"
#include "Runtime/Animation/kintra/ControllerConstant.h"
#include "Runtime/Animation/kintra/Human.h"
#include "Runtime/Animation/kintra/StateMachine.h"
#include "Runtime/Animation/kintra/ValueArray.h"
#include "Tests/Common/GameObjectTestSupport.h"
#include "Tests/Common/ObjectModelTestSupport.h"
#include "Tests/Runtime/Animation/kintra/KintraTestSupport.h"
#include "Tools/SampleAnimators/SampleAnimators.h"

using namespace kintra;
using namespace kintra::animation;

namespace
{
    // Every record an Animator makes for a binding, in its order, and destroyed in its order.
    struct Binding
    {
        // The avatar and the controller are only borrowed, so both constants have to outlive the
        // binding. The hierarchy flag goes to the avatar output alone, where it decides about the
        // skeleton pose.
        Binding(const AvatarConstant* avatar, const ControllerConstant* controller, bool hierarchy,
            memory::Allocator& allocator)
            : allocator(allocator)
        {
            // The set and the value layout come first because the controller's memory and
            // workspace are both sized from them.
            set = CreateAnimationSet(controller, 3, allocator);
            // Two float values. The tests meet this number again as the float count of the
            // blending outputs.
            values = CreateValueArrayConstant(kFloatType, 2, allocator);
            avatarMemory = CreateAvatarMemory(avatar, allocator);
            input = CreateAvatarInput(allocator);
            avatarWorkspace = CreateAvatarWorkspace(avatar, allocator);
            output = CreateAvatarOutput(avatar, hierarchy, allocator);
            controllerMemory = CreateControllerMemory(controller, avatar, set, values, allocator);
            // This is a link and not a transfer of ownership: the destructor frees the
            // controller's memory and the avatar's memory separately. The workspaces are linked in
            // the same way.
            avatarMemory->m_ControllerMemory = controllerMemory;
            controllerWorkspace = CreateControllerWorkspace(controller, avatar, set, values, allocator);
            avatarWorkspace->m_ControllerWorkspace = controllerWorkspace;
            // The dynamic values are hung into the output after it was made. The destructor has no
            // call of its own for them, as they are freed together with the output.
            output->m_DynamicValues = CreateValueArray(values, allocator);
            // One request per controller layer. The array belongs to the input from here on and is
            // freed with it.
            input->m_GotoStateRequests = AllocateArray<GotoStateRequest>(allocator, controller->m_LayerCount, 4);
        }
        ~Binding()
        {
            DestroyControllerWorkspace(controllerWorkspace, allocator);
            DestroyAvatarOutput(output, allocator);
            DestroyAvatarInput(input, allocator);
            DestroyControllerMemory(controllerMemory, allocator);
            DestroyAvatarMemory(avatarMemory, allocator);
            DestroyAvatarWorkspace(avatarWorkspace, allocator);
            // The value layout and the set go last, after the records that were built from them.
            DestroyValueArrayConstant(values, allocator);
            DestroyAnimationSet(set, allocator);
        }

        // Has to outlive the binding. The tests put the binding in an inner block, so its
        // destructor has run by the time they count the live blocks.
        memory::Allocator& allocator;
        AnimationSet* set = nullptr;
        ValueArrayConstant* values = nullptr;
        AvatarMemory* avatarMemory = nullptr;
        AvatarInput* input = nullptr;
        AvatarWorkspace* avatarWorkspace = nullptr;
        AvatarOutput* output = nullptr;
        ControllerMemory* controllerMemory = nullptr;
        ControllerWorkspace* controllerWorkspace = nullptr;
    };

    class AvatarRuntimeTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            // The object model must be in place before the first object is made. The fills below
            // are asserted because a fatal failure here keeps the test body from running on
            // half-filled assets.
            NerraTest::EnsureGameObjectModel();
            controller = NerraTest::MakeObject<AnimatorController>();
            ASSERT_TRUE(SampleAnimators::FillSampleController(*controller));
            generic = NerraTest::MakeObject<Avatar>();
            ASSERT_TRUE(SampleAnimators::FillGenericAvatar(*generic));
            humanoid = NerraTest::MakeObject<Avatar>();
            ASSERT_TRUE(SampleAnimators::FillHumanoidAvatar(*humanoid));
        }
        // Points into the controller object, so the result is valid only as long as the fixture
        // holds that object.
        const ControllerConstant* Controller() const { return controller->GetControllerConstant(); }

        NerraTest::ObjectPtr<AnimatorController> controller;
        NerraTest::ObjectPtr<Avatar> generic;
        NerraTest::ObjectPtr<Avatar> humanoid;
    };

    // Counts the parameters of one type. Bools and triggers are different types, so a caller that
    // wants both has to add two counts.
    uint32_t CountParameters(const ValueArrayConstant& values, uint32_t type)
    {
        uint32_t count = 0;
        for (uint32_t i = 0; i < values.m_Count; ++i)
            count += values.m_ValueArray[i].m_Type == type ? 1 : 0;
        return count;
    }
}

TEST_F(AvatarRuntimeTest, RecordsStartAtTheirInitialValues)
{
    KintraTest::CountingAllocator allocator;
    {
        Binding binding(generic->GetAvatarConstant(), Controller(), true, allocator);
        EXPECT_EQ(binding.input->m_DeltaTime, 0.0f);
        EXPECT_EQ(binding.input->m_PivotCorrection, 1.0f);
        const AvatarMemory& memory = *binding.avatarMemory;
        EXPECT_TRUE(memory.m_FirstEval);
        EXPECT_FALSE(memory.m_SkeletonPoseOutputReady);
        EXPECT_EQ(memory.m_PivotWeight, 0.5f);
        // No translation and a quaternion with w at 1: the avatar starts at the identity
        // transform.
        EXPECT_EQ(memory.m_AvatarX.t.x, 0.0f);
        EXPECT_EQ(memory.m_AvatarX.q.w, 1.0f);
        EXPECT_EQ(memory.m_ControllerMemory.Get(), binding.controllerMemory);

        const ControllerConstant& constant = *Controller();
        const ControllerMemory& controllerMemory = *binding.controllerMemory;
        ASSERT_EQ(controllerMemory.m_LayerCount, 2u);
        EXPECT_EQ(controllerMemory.m_StateMachineCount, constant.m_StateMachineCount);
        for (uint32_t l = 0; l < 2; ++l)
        {
            EXPECT_EQ(controllerMemory.m_LayerWeights[l], constant.m_LayerArray[l]->m_DefaultWeight);
            // Each layer has its own blending state for interrupted transitions. Its buffers are
            // allocated up front, so they are already there while the blend factor is still 0.
            const BlendingState& state = controllerMemory.m_InteruptedTransitionsBlendingStateArray[l];
            EXPECT_NE(state.m_DynamicValuesBlending.Get(), nullptr);
            EXPECT_NE(state.m_DynamicValuesBlendingMask.Get(), nullptr);
            EXPECT_NE(state.m_MotionBlending.Get(), nullptr); // the sample avatar has root motion
            EXPECT_EQ(state.m_HumanPoseBlending.Get(), nullptr);
            EXPECT_EQ(state.m_BlendFactor, 0.0f);
        }
        // The loop above only compares memory with constant. The fixed number makes sure that a
        // weight other than 0 or 1 really arrives.
        EXPECT_EQ(controllerMemory.m_LayerWeights[1], 0.5f);
        for (uint32_t m = 0; m < controllerMemory.m_StateMachineCount; ++m)
            EXPECT_NE(controllerMemory.m_StateMachineMemory[m].Get(), nullptr);
        // The parameters carry the controller's defaults.
        const ValueArray& parameters = *controllerMemory.m_Values;
        const ValueArray& defaults = *constant.m_DefaultValues;
        ASSERT_EQ(parameters.m_FloatCount, defaults.m_FloatCount);
        for (uint32_t i = 0; i < parameters.m_FloatCount; ++i)
            EXPECT_EQ(parameters.m_FloatValues[i], defaults.m_FloatValues[i]);
        EXPECT_EQ(parameters.m_BoolCount, defaults.m_BoolCount);

        // Clip slots 6 (the sample's three-clip tree), clip infos of layers x slots at their defaults.
        const ControllerWorkspace& workspace = *binding.controllerWorkspace;
        ASSERT_EQ(binding.set->m_MaxBlendState, 6u);
        ASSERT_NE(workspace.m_BlendingOutputs, nullptr);
        EXPECT_EQ(workspace.m_BlendingOutputs->m_Count, 6u);
        for (uint32_t i = 0; i < 6; ++i)
        {
            EXPECT_NE(workspace.m_BlendingOutputs->m_Values[i], nullptr);
            // The two floats come from the value layout made in the binding, not from the
            // controller's parameters.
            EXPECT_EQ(workspace.m_BlendingOutputs->m_Values[i]->m_FloatCount, 2u);
            EXPECT_NE(workspace.m_BlendingOutputs->m_Motions[i], nullptr);
            EXPECT_EQ(workspace.m_BlendingOutputs->m_Weights[i], 0.0f);
        }
        // For a generic avatar the whole pose array is absent, not just its entries, so code has
        // to test the array before it indexes a slot.
        EXPECT_EQ(workspace.m_BlendingOutputs->m_Poses, nullptr);
        // 2 layers times 6 clip slots gives 12 entries.
        for (uint32_t i = 0; i < 12; ++i)
        {
            const ClipInfo& info = workspace.m_ClipInfos[i];
            // An ID and a layer of -1 mark an entry without a clip, since 0 would be a valid index
            // for both.
            EXPECT_EQ(info.m_ClipID, -1);
            EXPECT_EQ(info.m_LayerIndex, -1);
            EXPECT_EQ(info.m_Weight, 0.0f);
            EXPECT_EQ(info.m_PreviousTime, 0.0f);
            EXPECT_EQ(info.m_Time, 0.0f);
            EXPECT_FALSE(info.m_Reverse);
        }
        // The 12 entries are capacity. None is in use until something has been evaluated.
        EXPECT_EQ(workspace.m_ClipInfoCount, 0u);
        EXPECT_NE(workspace.m_LayerMotion.Get(), nullptr);
        EXPECT_EQ(workspace.m_LayerPose.Get(), nullptr);
        EXPECT_FALSE(workspace.m_IKPending);
        EXPECT_FALSE(workspace.m_PosePending);
        for (uint32_t m = 0; m < workspace.m_StateMachineCount; ++m)
        {
            EXPECT_NE(workspace.m_StateMachineOutput[m], nullptr);
            EXPECT_NE(workspace.m_StateMachineWorkspace[m], nullptr);
        }
        // "Jump" is a trigger: one byte.
        const uint32_t triggers = CountParameters(*constant.m_Values, kTriggerType) +
            CountParameters(*constant.m_Values, kBoolType);
        // The sum covers both types because either one needs the consumed bytes. It is asserted
        // since the next check means nothing for a controller without such a parameter.
        ASSERT_EQ(triggers, 1u);
        EXPECT_NE(workspace.m_TriggerConsumed, nullptr);
        // The state machines read the animation set's clips through a table of their own.
        ASSERT_NE(workspace.m_ControllerClips, nullptr);
        // The table is separate but its entries point to the same clips as the set, so the clips
        // are shared and not copied.
        for (uint32_t c = 0; c < binding.set->m_ClipCount; ++c)
            EXPECT_EQ(workspace.m_ControllerClips[c].m_Clip, binding.set->m_ClipConstant[c].m_Clip);

        // The generic avatar with root motion: a motion, no human pose; a hierarchy: no skeleton pose.
        EXPECT_NE(binding.output->m_Motion, nullptr);
        EXPECT_EQ(binding.output->m_SkeletonPose, nullptr);
        EXPECT_EQ(binding.output->m_Pose, nullptr);
        // Root motion of a generic avatar is worked out on two skeleton poses of its own. The
        // human poses stay null, as this avatar is not a human.
        EXPECT_NE(binding.avatarWorkspace->m_RootMotionSkeletonPoseA, nullptr);
        EXPECT_NE(binding.avatarWorkspace->m_RootMotionSkeletonPoseB, nullptr);
        EXPECT_EQ(binding.avatarWorkspace->m_HumanSkeletonPoseA, nullptr);
        EXPECT_EQ(binding.avatarWorkspace->m_ControllerWorkspace, binding.controllerWorkspace);
    }
    // Checked outside the block, after the binding's destructor. A part that a destroy function
    // forgets would show up here as a live block.
    EXPECT_EQ(allocator.LiveBlocks(), 0u);
}

TEST_F(AvatarRuntimeTest, AGenericAvatarWithoutRootMotionGetsValuesOnly)
{
    KintraTest::CountingAllocator allocator;
    // A copy, so that the fixture's avatar keeps its root motion bone.
    AvatarConstant plain = *generic->GetAvatarConstant();
    // With an index of -1 no bone drives root motion, so the motion buffers are left out of the
    // output, the workspace and the controller's records.
    plain.m_RootMotionBoneIndex = -1;
    // Of the parts checked here only the skeleton pose depends on the flag. With a transform
    // hierarchy the pose is not needed, without one it has an entry per skeleton node.
    for (bool hierarchy : { true, false })
    {
        SCOPED_TRACE(hierarchy);
        Binding binding(&plain, Controller(), hierarchy, allocator);
        EXPECT_NE(binding.output->m_DynamicValues, nullptr);
        EXPECT_EQ(binding.output->m_SkeletonPose != nullptr, !hierarchy);
        if (!hierarchy)
        {
            EXPECT_EQ(binding.output->m_SkeletonPose->m_Count, uint32_t(SampleAnimators::kGenericNodeCount));
        }
        EXPECT_EQ(binding.output->m_Motion, nullptr);
        EXPECT_EQ(binding.output->m_Pose, nullptr);
        EXPECT_EQ(binding.output->m_RootLayerPose, nullptr);
        EXPECT_EQ(binding.avatarWorkspace->m_RootMotionSkeletonPoseA, nullptr);
        const ControllerWorkspace& workspace = *binding.controllerWorkspace;
        EXPECT_EQ(workspace.m_LayerMotion.Get(), nullptr);
        EXPECT_EQ(workspace.m_LayerPose.Get(), nullptr);
        // Both arrays are missing as a whole, while the plain values remain, because the
        // controller still animates those.
        EXPECT_EQ(workspace.m_BlendingOutputs->m_Motions, nullptr);
        EXPECT_EQ(workspace.m_BlendingOutputs->m_Poses, nullptr);
        EXPECT_NE(workspace.m_BlendingOutputs->m_Values, nullptr);
        EXPECT_EQ(binding.controllerMemory->m_InteruptedTransitionsBlendingStateArray[0].m_MotionBlending.Get(),
            nullptr);
    }
    EXPECT_EQ(allocator.LiveBlocks(), 0u);
}

TEST_F(AvatarRuntimeTest, AHumanoidGetsPosesUnlessItsSkeletonIsMissing)
{
    KintraTest::CountingAllocator allocator;
    const AvatarConstant& human = *humanoid->GetAvatarConstant();
    ASSERT_TRUE(AvatarConstantIsHuman(&human));
    {
        Binding binding(&human, Controller(), true, allocator);
        const AvatarWorkspace& workspace = *binding.avatarWorkspace;
        ASSERT_NE(workspace.m_HumanSkeletonPoseA, nullptr);
        // The pose is sized by the human's own skeleton, which is a separate one from the avatar's
        // skeleton.
        EXPECT_EQ(workspace.m_HumanSkeletonPoseA->m_Count, human.m_Human->m_Skeleton->m_Count);
        EXPECT_NE(workspace.m_HumanSkeletonPoseB, nullptr);
        EXPECT_NE(workspace.m_HumanSkeletonPoseC, nullptr);
        EXPECT_NE(workspace.m_HumanPoseScratch, nullptr);
        EXPECT_EQ(workspace.m_RootMotionSkeletonPoseA, nullptr);
        // A human: the skeleton pose even with a hierarchy, the motion and both poses.
        EXPECT_NE(binding.output->m_SkeletonPose, nullptr);
        EXPECT_NE(binding.output->m_Motion, nullptr);
        EXPECT_NE(binding.output->m_Pose, nullptr);
        EXPECT_NE(binding.output->m_RootLayerPose, nullptr);
        EXPECT_NE(binding.controllerWorkspace->m_LayerPose.Get(), nullptr);
        // Slot 5 is the last of the six and layer 1 below is the last of the two, so these checks
        // look at the far end of both arrays.
        EXPECT_NE(binding.controllerWorkspace->m_BlendingOutputs->m_Poses[5], nullptr);
        EXPECT_NE(binding.controllerMemory->m_InteruptedTransitionsBlendingStateArray[1].m_HumanPoseBlending.Get(),
            nullptr);
    }
    // The copy is still a human, but it lacks the avatar skeleton.
    AvatarConstant noSkeleton = human;
    noSkeleton.m_AvatarSkeleton = nullptr;
    AvatarWorkspace* workspace = CreateAvatarWorkspace(&noSkeleton, allocator);
    // A missing skeleton is accepted input: the workspace is made and merely has no poses. A null
    // record, in contrast, stands for an allocation that failed.
    ASSERT_NE(workspace, nullptr);
    EXPECT_EQ(workspace->m_HumanSkeletonPoseA, nullptr);
    EXPECT_EQ(workspace->m_HumanSkeletonPoseB, nullptr);
    EXPECT_EQ(workspace->m_HumanSkeletonPoseC, nullptr);
    EXPECT_EQ(workspace->m_HumanPoseScratch, nullptr);
    EXPECT_EQ(workspace->m_RootMotionSkeletonPoseA, nullptr);
    EXPECT_EQ(workspace->m_IKOnFeet, false);
    EXPECT_EQ(workspace->m_FootSpeeds.x, 0.0f);
    DestroyAvatarWorkspace(workspace, allocator);
    EXPECT_EQ(allocator.LiveBlocks(), 0u);
}

TEST_F(AvatarRuntimeTest, NoBoolOrTriggerParameterMeansNoTriggerBytes)
{
    KintraTest::CountingAllocator allocator;
    // Only the copy is pointed at the new values, so the sample controller keeps its trigger.
    ControllerConstant floatsOnly = *Controller();
    ValueArrayConstant* values = CreateValueArrayConstant(kFloatType, 3, allocator);
    floatsOnly.m_Values = values;
    // Without defaults the parameter memory has to be laid out from the value constant alone,
    // which the count of 3 below confirms.
    floatsOnly.m_DefaultValues = nullptr;
    {
        Binding binding(generic->GetAvatarConstant(), &floatsOnly, true, allocator);
        EXPECT_EQ(binding.controllerWorkspace->m_TriggerConsumed, nullptr);
        EXPECT_EQ(binding.controllerMemory->m_Values->m_FloatCount, 3u);
    }
    // The test owns this layout. It is freed after the inner block because the binding was made
    // from it.
    DestroyValueArrayConstant(values, allocator);
    EXPECT_EQ(allocator.LiveBlocks(), 0u);
}

TEST_F(AvatarRuntimeTest, DestroyAcceptsNull)
{
    KintraTest::CountingAllocator allocator;
    DestroyAvatarInput(nullptr, allocator);
    DestroyAvatarMemory(nullptr, allocator);
    DestroyAvatarWorkspace(nullptr, allocator);
    DestroyAvatarOutput(nullptr, allocator);
    DestroyControllerMemory(nullptr, allocator);
    DestroyControllerWorkspace(nullptr, allocator);
    DestroyBlendingOutputs(nullptr, allocator);
    // Zero slots is not a failure: the record exists, but without arrays, even though motions and
    // poses are asked for. It still has to be destroyed, as the record itself is a block.
    BlendingOutputs* none = CreateBlendingOutputs(0, true, true, nullptr, allocator);
    ASSERT_NE(none, nullptr);
    EXPECT_EQ(none->m_Values, nullptr);
    DestroyBlendingOutputs(none, allocator);
    EXPECT_EQ(allocator.LiveBlocks(), 0u);
}

// Each record of the binding is whole or absent: an allocator that runs dry after any number of blocks
// gives a null record with nothing left allocated, never a record with a missing part.
TEST_F(AvatarRuntimeTest, ARecordWhosePartCannotBeMadeIsNotMade)
{
    // Both kinds are needed because they lead to different parts: root motion poses for the
    // generic avatar, human poses for the humanoid.
    const AvatarConstant* avatars[] = { generic->GetAvatarConstant(), humanoid->GetAvatarConstant() };
    for (const AvatarConstant* avatar : avatars)
    {
        // The shared inputs have an allocator of their own, so their blocks do not mix with the
        // counts of the record under test.
        KintraTest::CountingAllocator setup;
        AnimationSet* set = CreateAnimationSet(Controller(), 3, setup);
        ValueArrayConstant* values = CreateValueArrayConstant(kFloatType, 2, setup);
        ASSERT_NE(set, nullptr);
        // Hides the record types behind void pointers, so that one loop can run all the create and
        // destroy pairs. A destroy function must cast back to the type its partner made.
        struct Maker
        {
            const char* name;
            std::function<void*(memory::Allocator&)> make;
            std::function<void(void*, memory::Allocator&)> destroy;
        };
        const ControllerConstant* controller = Controller();
        // The lambdas capture the avatar, the set and the values by reference, so the makers may
        // only run before those are freed at the end of the pass.
        const Maker makers[] = {
            { "avatar workspace", [&](memory::Allocator& a) -> void* { return CreateAvatarWorkspace(avatar, a); },
                [](void* p, memory::Allocator& a) { DestroyAvatarWorkspace(static_cast<AvatarWorkspace*>(p), a); } },
            { "avatar output", [&](memory::Allocator& a) -> void* { return CreateAvatarOutput(avatar, false, a); },
                [](void* p, memory::Allocator& a) { DestroyAvatarOutput(static_cast<AvatarOutput*>(p), a); } },
            { "controller memory",
                [&](memory::Allocator& a) -> void* { return CreateControllerMemory(controller, avatar, set, values, a); },
                [](void* p, memory::Allocator& a) { DestroyControllerMemory(static_cast<ControllerMemory*>(p), a); } },
            { "controller workspace",
                [&](memory::Allocator& a) -> void* {
                    return CreateControllerWorkspace(controller, avatar, set, values, a);
                },
                [](void* p, memory::Allocator& a) {
                    DestroyControllerWorkspace(static_cast<ControllerWorkspace*>(p), a);
                } },
            { "animation set memory", [&](memory::Allocator& a) -> void* { return CreateAnimationSetMemory(set, false, a); },
                [](void* p, memory::Allocator& a) { DestroyAnimationSetMemory(static_cast<AnimationSetMemory*>(p), a); } },
        };
        for (const Maker& maker : makers)
        {
            // A first run without a limit proves that the record can be made and measures how many
            // blocks it takes.
            KintraTest::CountingAllocator whole;
            void* made = maker.make(whole);
            ASSERT_NE(made, nullptr) << maker.name;
            const int needed = whole.Served();
            maker.destroy(made, whole);
            // With a single block there would be no part that could fail after the record itself,
            // and the loop below would not test any cleanup.
            ASSERT_GT(needed, 1) << maker.name;
            // Tries each point of failure. If 5 blocks are needed, the allocators serve 0, 1, 2, 3
            // and 4 blocks, so the last run fails on the final part.
            for (int served = 0; served < needed; ++served)
            {
                KintraTest::CountingAllocator dry(served);
                EXPECT_EQ(maker.make(dry), nullptr) << maker.name << " after " << served << " blocks";
                // The caller gets null and has nothing to destroy, so the create function itself
                // must have returned the blocks it had already taken.
                EXPECT_EQ(dry.LiveBlocks(), 0u) << maker.name << " after " << served << " blocks";
            }
        }
        DestroyValueArrayConstant(values, setup);
        DestroyAnimationSet(set, setup);
        EXPECT_EQ(setup.LiveBlocks(), 0u);
    }
}
