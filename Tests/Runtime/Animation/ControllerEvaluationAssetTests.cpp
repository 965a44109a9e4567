/*
 * Evaluates a sample controller on a sample avatar, from assets built in memory to a skeleton
 * pose, and compares the arm's position with values that can be worked out by hand. BoundSample
 * creates the memory, input, workspace and output records, and Frame passes them through the state
 * machines, the clip evaluation, the root integration and the pose copy, in that order. The test
 * steps Frame past the end of the clip. A counting allocator shows that the repeated frames
 * allocate nothing and that the sample gives back what it took.
 */
#include <gtest/gtest.h>

#include <vector>

#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/AnimatorController.h"
#include "Runtime/Animation/Avatar.h"
#include "Runtime/Animation/ControllerBindingSet.h"
#include "Runtime/Animation/kintra/AnimationSet.h"
#include "Runtime/Animation/kintra/AvatarConstant.h"
#include "Runtime/Animation/kintra/AvatarPosePasses.h"
#include "Runtime/Animation/kintra/AvatarRuntime.h"
#include "Runtime/Animation/kintra/ControllerAvatarBinding.h"
#include "Runtime/Animation/kintra/ControllerConstant.h"
#include "Runtime/Animation/kintra/ControllerEvaluation.h"
#include "Runtime/Animation/kintra/ValueArray.h"
#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/Utilities/CRC32.h"
#include "Tests/Common/GameObjectTestSupport.h"
#include "Tests/Common/ObjectModelTestSupport.h"
#include "Tests/Runtime/Animation/SampleControllerClip.h"
#include "Tests/Runtime/Animation/kintra/KintraTestSupport.h"
#include "Tools/SampleAnimators/SampleAnimators.h"
#include "Tools/SampleClips/SampleClips.h"

using namespace kintra;

namespace
{
    // Position compares these hashes with the IDs of the dynamic values, which carry a path as its
    // CRC32.
    uint32_t Hash(const char* text) { return ComputeCRC32(text); }

    // Compares x, y and z to within 0.00001; w takes no part in the comparison.
    void ExpectNear(const float4& actual, const float4& expected)
    {
        EXPECT_NEAR(actual.x, expected.x, 1e-5f);
        EXPECT_NEAR(actual.y, expected.y, 1e-5f);
        EXPECT_NEAR(actual.z, expected.z, 1e-5f);
    }

    // The sample controller and generic avatar with the records an Animator makes when it binds them
    // without a transform hierarchy; the controller-avatar binding as the property binding fills it.
    struct BoundSample
    {
        // The controller must already have its binding set, because the set is dereferenced here
        // without a check. The constants and the set are borrowed, not copied, so the controller
        // and the avatar have to outlive the sample.
        BoundSample(AnimatorController& controller, Avatar& avatar, memory::Allocator& allocator)
            : allocator(allocator)
        {
            const ControllerConstant* constant = controller.GetControllerConstant();
            const AvatarConstant* avatarConstant = avatar.GetAvatarConstant();
            set = controller.GetControllerBindingSet();
            ValueArrayConstant* values = set->m_AnimationSet->m_DynamicFullValuesConstant;
            const Skeleton* skeleton = avatarConstant->m_AvatarSkeleton.Get();

            binding.m_DynamicValuesConstant = values;
            binding.m_DynamicValuesDefault = CreateValueArray(values, allocator);
            binding.m_SkeletonNodeCount = skeleton->m_Count;
            binding.m_SkeletonNodeIndexArray = AllocateArray<SkeletonNodeValueIndices>(allocator, skeleton->m_Count);
            for (uint32_t v = 0; v < values->m_Count; ++v)
            {
                const ValueConstant& value = values->m_ValueArray[v];
                // A value belongs to the skeleton only if its ID is that of a node. For others the
                // lookup gives a negative index, which must not reach the array below.
                const int32_t node = SkeletonFindNode(skeleton, value.m_ID);
                if (node < 0)
                    continue;
                // m_Index counts within the array of the value's own type, so each type has its
                // own slot. A position and a rotation with the same ID are two entries in the
                // value list that meet in one node's record.
                SkeletonNodeValueIndices& indices = binding.m_SkeletonNodeIndexArray[node];
                if (value.m_Type == kPositionType)
                    indices.m_PositionIndex = int32_t(value.m_Index);
                else if (value.m_Type == kQuaternionType)
                    indices.m_RotationIndex = int32_t(value.m_Index);
                else if (value.m_Type == kScaleType)
                    indices.m_ScaleIndex = int32_t(value.m_Index);
            }
            binding.m_LayerCount = constant->m_LayerCount;
            binding.m_RootMotionLayerMask = AllocateArray<uint8_t>(allocator, constant->m_LayerCount);
            binding.m_AvatarConstant = avatarConstant;
            binding.m_ControllerConstant = constant;
            binding.m_AnimationSet = set->m_AnimationSet;

            memoryRecord = CreateAvatarMemory(avatarConstant, allocator);
            input = CreateAvatarInput(allocator);
            workspace = CreateAvatarWorkspace(avatarConstant, allocator);
            output = CreateAvatarOutput(avatarConstant, false, allocator);
            controllerMemory = CreateControllerMemory(constant, avatarConstant, set->m_AnimationSet, values, allocator);
            // The controller's memory and workspace are created apart from the avatar's records
            // and linked by hand, which has to happen before the first Frame.
            memoryRecord->m_ControllerMemory = controllerMemory;
            controllerWorkspace =
                CreateControllerWorkspace(constant, avatarConstant, set->m_AnimationSet, values, allocator);
            workspace->m_ControllerWorkspace = controllerWorkspace;
            // Made from the same constant as the binding's defaults, so an m_Index means the same
            // element in both arrays.
            output->m_DynamicValues = CreateValueArray(values, allocator);
            input->m_GotoStateRequests = AllocateArray<GotoStateRequest>(allocator, constant->m_LayerCount, 4);
            clipMemory = animation::CreateAnimationSetMemory(set->m_AnimationSet, false, allocator);
        }
        // The controller's memory and workspace go through their own destroy functions, ahead of
        // the avatar records that point at them. The binding's two plain arrays and its default
        // values were allocated directly by the constructor, so they are released one by one. The
        // value constant and the animation set are borrowed and stay.
        ~BoundSample()
        {
            animation::DestroyAnimationSetMemory(clipMemory, allocator);
            DestroyControllerWorkspace(controllerWorkspace, allocator);
            DestroyAvatarOutput(output, allocator);
            DestroyAvatarInput(input, allocator);
            DestroyControllerMemory(controllerMemory, allocator);
            DestroyAvatarMemory(memoryRecord, allocator);
            DestroyAvatarWorkspace(workspace, allocator);
            allocator.Deallocate(binding.m_SkeletonNodeIndexArray);
            allocator.Deallocate(binding.m_RootMotionLayerMask);
            DestroyValueArray(binding.m_DynamicValuesDefault, allocator);
        }

        // The evaluation job, then the skeleton job of an Animator without transform hierarchy.
        void Frame(float deltaTime)
        {
            const AvatarConstant* avatar = binding.m_AvatarConstant;
            input->m_DeltaTime = deltaTime;
            // The steps hand their results on through the shared records, so the order counts: the
            // pose copy reads m_DynamicValues and must come after the evaluation that fills it.
            EvaluateStateMachines(avatar, input, output, memoryRecord, workspace, binding.m_ControllerConstant,
                set->m_AnimationSet);
            EvaluateController(&binding, input, output, memoryRecord, workspace, clipMemory);
            IntegrateAvatarX(avatar, input, output, memoryRecord, workspace);
            CopyValuesToSkeletonPose(avatar->m_AvatarSkeleton.Get(), avatar->m_AvatarSkeletonPose.Get(),
                output->m_DynamicValues, binding.m_SkeletonNodeIndexArray, output->m_SkeletonPose, nullptr, 1);
            // Node 0 takes the avatar's integrated transform. It is written last, so it stands
            // whatever the pose copy put there.
            output->m_SkeletonPose->m_X[0] = memoryRecord->m_AvatarX;
        }

        // Reads the evaluated value itself, not the skeleton pose, so a wrong result can be told
        // apart from a wrong copy to the node.
        float4 Position(uint32_t path) const
        {
            const ValueArrayConstant* values = binding.m_DynamicValuesConstant;
            for (uint32_t v = 0; v < values->m_Count; ++v)
                if (values->m_ValueArray[v].m_ID == path && values->m_ValueArray[v].m_Type == kPositionType)
                    return output->m_DynamicValues->m_PositionValues[values->m_ValueArray[v].m_Index];
            // An unknown path gives a position that no expectation here uses, so the comparison
            // fails instead of matching a default of zero.
            return float4(-99.0f);
        }

        // Held by reference and used again in the destructor, so the allocator has to outlive the
        // sample.
        memory::Allocator& allocator;
        ControllerBindingSet* set = nullptr;
        ControllerAvatarBinding binding;
        AvatarMemory* memoryRecord = nullptr;
        AvatarInput* input = nullptr;
        AvatarWorkspace* workspace = nullptr;
        AvatarOutput* output = nullptr;
        ControllerMemory* controllerMemory = nullptr;
        ControllerWorkspace* controllerWorkspace = nullptr;
        animation::AnimationSetMemory* clipMemory = nullptr;
    };
}

// The sample controller's idle clip moves the arm from x 0 to x 2 over one second and holds "Speed" at
// 0.05; its additive arm layer (weight 0.5, the arm in its mask) plays the same clip.
TEST(ControllerEvaluationAssetTest, SampleControllerDrivesTheGenericAvatarsSkeleton)
{
    NerraTest::EnsureGameObjectModel();
    auto controller = NerraTest::MakeObject<AnimatorController>();
    ASSERT_TRUE(SampleAnimators::FillSampleController(*controller));
    auto avatar = NerraTest::MakeObject<Avatar>();
    ASSERT_TRUE(SampleAnimators::FillGenericAvatar(*avatar));
    auto clip = NerraTest::MakeObject<AnimationClip>();
    ASSERT_TRUE(SampleClips::BuildClipBlob(*clip, AnimationTest::ArmAndSpeedCurves()));
    // The clip has to be in its slot before AwakeAfterLoad, after which the binding set is
    // expected to exist and BoundSample relies on it.
    controller->GetAnimationClips()[0] = clip.get();
    controller->AwakeAfterLoad(0);
    ASSERT_NE(controller->GetControllerBindingSet(), nullptr);

    KintraTest::CountingAllocator allocator;
    {
        BoundSample sample(*controller, *avatar, allocator);
        // Below the Idle -> Move threshold of 0.1 from the start (its default is 0.5).
        sample.controllerMemory->m_Values->m_FloatValues[0] = 0.0f;
        // Half way through the clip the base layer puts the arm at x 1. The additive layer adds
        // half of the change since the first frame, 0.5 * (1 - 0), which gives 1.5.
        sample.Frame(0.5f);
        ExpectNear(sample.Position(Hash("Body/Arm")), float4(1.5f, 1.0f, 0.0f, 0.0f));
        const SkeletonPose* pose = sample.output->m_SkeletonPose;
        const SkeletonPose* stored = avatar->GetAvatarConstant()->m_AvatarSkeletonPose.Get();
        // Node 2 is the arm and shows the same 1.5 as the value array. Its rotation and the height
        // of node 4 are expected to equal the avatar's stored pose.
        EXPECT_FLOAT_EQ(pose->m_X[2].t.x, 1.5f);
        EXPECT_FLOAT_EQ(pose->m_X[4].t.y, stored->m_X[4].t.y);
        EXPECT_FLOAT_EQ(pose->m_X[2].q.w, stored->m_X[2].q.w);
        // "Speed" follows its curve; the integer "Stance" keeps its default.
        const ValueArray* parameters = sample.controllerMemory->m_Values.Get();
        // The clip's 0.05 has replaced the 0 set before the frame. Both lie below 0.1, so the
        // controller stays in its idle state for the frames that follow.
        EXPECT_FLOAT_EQ(parameters->m_FloatValues[0], 0.05f);
        EXPECT_EQ(parameters->m_IntValues[0], 2);
        // No motion curves: the avatar stays where it is.
        EXPECT_FLOAT_EQ(sample.memoryRecord->m_AvatarX.t.x, 0.0f);
        // One playing clip for each of the two layers; the second entry belongs to the additive
        // layer.
        ASSERT_EQ(sample.controllerWorkspace->m_ClipInfoCount, 2u);
        EXPECT_EQ(sample.controllerWorkspace->m_ClipInfos[1].m_LayerIndex, 1);

        // Taken after the first frame, so only allocations made by the 120 later frames would
        // show. They add two seconds to the first half second, which brings the time to 2.5. A
        // looping clip would be half way through again and give 1.5, whereas holding the last
        // frame gives 2 + 0.5 * 2 = 3.
        const int served = allocator.Served();
        for (int frame = 0; frame < 120; ++frame)
            sample.Frame(1.0f / 60.0f);
        EXPECT_EQ(allocator.Served(), served);
        // Past the clip's end the arm rests at its last frame plus half its change.
        ExpectNear(sample.Position(Hash("Body/Arm")), float4(3.0f, 1.0f, 0.0f, 0.0f));
    }
    // The inner scope has ended, so the sample's destructor has run before the blocks are counted.
    EXPECT_EQ(allocator.LiveBlocks(), 0u);
}
