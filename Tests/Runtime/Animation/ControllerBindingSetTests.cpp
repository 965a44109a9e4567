/*
 * Checks how the curves of several clips are merged into one value layout for a controller, and
 * how each clip's own curve numbers are mapped onto it. HandController supplies a small controller
 * constant and FillClip supplies clips whose bindings are listed in curve order;
 * CreateControllerBindingSet combines the two. The tests then inspect the sorted bindings, the
 * per-clip index tables, the layer masks and the clip memory built from the resulting
 * AnimationSet. Counting allocators check that destroying the results gives back each block, also
 * when an allocation fails partway.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/AnimatorController.h"
#include "Runtime/Animation/ControllerBindingSet.h"
#include "Runtime/Animation/kintra/AnimationSet.h"
#include "Runtime/Animation/kintra/Clip.h"
#include "Runtime/Animation/kintra/ClipMuscle.h"
#include "Runtime/Animation/kintra/ControllerConstant.h"
#include "Runtime/Animation/kintra/ValueArray.h"
#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/Utilities/CRC32.h"
#include "Tests/Common/GameObjectTestSupport.h"
#include "Tests/Common/ObjectModelTestSupport.h"
#include "Tests/Runtime/Animation/kintra/ClipTestSupport.h"
#include "Tests/Runtime/Animation/kintra/KintraTestSupport.h"
#include "Tools/SampleAnimators/SampleAnimators.h"

using namespace kintra;
using namespace kintra::animation;

namespace
{
    // Paths, attributes and parameter names are compared as CRC32 values, so sorted results follow
    // the order of the hashes and not of the text.
    uint32_t Hash(const char* text) { return ComputeCRC32(text); }

    const uint32_t kBody = Hash("Body");
    const uint32_t kArm = Hash("Body/Arm");
    const uint32_t kLeg = Hash("Leg");

    // In these tests attribute 1 is a position, 2 a rotation and 3 a scale. A rotation takes four
    // consecutive curves of a clip and the other two take three.
    GenericBinding TransformCurve(uint32_t attribute, uint32_t path)
    {
        GenericBinding binding;
        binding.classID = ClassID::Transform;
        binding.attribute = attribute;
        binding.path = path;
        return binding;
    }

    // Builds a binding that takes a single curve. The reference flag marks a curve that selects an
    // object, such as a sprite, instead of giving a number.
    GenericBinding Curve(int classID, uint32_t attribute, uint32_t path = 0, uint8_t customType = 0, bool reference = false)
    {
        GenericBinding binding;
        binding.classID = uint16_t(classID);
        binding.attribute = attribute;
        binding.path = path;
        binding.customType = customType;
        binding.isPPtrCurve = reference ? 1 : 0;
        return binding;
    }

    // A clip whose first curves are dense (animated) and the rest constant, with its bindings.
    void FillClip(AnimationClip& clip, const std::vector<GenericBinding>& bindings, uint32_t denseCurves,
        const std::vector<float>& constants, int32_t humanIndex = -1)
    {
        memory::ChainedAllocator& allocator = clip.GetBlobAllocator();
        ClipMuscleConstant* muscle = AllocateRecord<ClipMuscleConstant>(allocator, 16);
        // Two samples for each dense curve, all 0.5: the tests look at how curves are addressed,
        // so the sampled values do not matter.
        std::vector<float> samples(denseCurves * 2, 0.5f);
        muscle->m_Clip = KintraTest::BuildClip(allocator, {}, 0, denseCurves, 2, 30.0f, 0.0f, samples, constants);
        // A human curve index of -1 stands for none. An index of 10 means that curves 0 to 10 must
        // be available, whatever the bindings ask for.
        muscle->m_IndexArray[0] = humanIndex;
        clip.SetRuntimeClip(muscle, 1024);
        // The order of the bindings decides which curves they own: each starts where the previous
        // one ended. Dense curves come first, so denseCurves has to equal the number of curves
        // taken by the leading animated bindings.
        for (const GenericBinding& binding : bindings)
            clip.GetBindingConstant().genericBindings.push_back(binding);
    }

    // A controller constant without state machines: layer 0 unmasked, layer 1 masking "Body" in and
    // "Leg" out; the parameters "Jump" and "Speed".
    struct HandController
    {
        // Builds the parts one by one and keeps a pointer to each, because the destructor has to
        // release them separately.
        explicit HandController(memory::Allocator& allocator) : allocator(allocator)
        {
            layers[0] = CreateLayerConstant(kNoStateMachine, 0, allocator);
            layers[1] = CreateLayerConstant(kNoStateMachine, 0, allocator);
            mask = AllocateRecord<SkeletonMask>(allocator, 4);
            elements = AllocateArray<SkeletonMaskElement>(allocator, 2, 4);
            elements[0] = SkeletonMaskElement{ kBody, 1.0f };
            elements[1] = SkeletonMaskElement{ kLeg, 0.0f };
            mask->m_Count = 2;
            mask->m_Data = elements;
            // Layer 0 is left without a mask, which lets everything through; layer 1 gets this
            // one.
            layers[1]->m_SkeletonMask = mask;
            values = CreateValueArrayConstant(kFloatType, 2, allocator);
            values->m_ValueArray[0].m_ID = Hash("Jump");
            values->m_ValueArray[1].m_ID = Hash("Speed");
            defaults = CreateValueArray(values, allocator);
            constant = CreateControllerConstant(2, layers, 0, nullptr, values, defaults, allocator);
        }
        ~HandController()
        {
            // The controller constant goes first because it refers to the layers and values that
            // are destroyed after it.
            DestroyControllerConstant(constant, allocator);
            // The mask is detached before its layer is destroyed, since it is freed by hand below
            // and must not be reached through the layer as well.
            layers[1]->m_SkeletonMask = nullptr;
            for (LayerConstant* layer : layers)
                DestroyLayerConstant(layer, allocator);
            allocator.Deallocate(elements);
            allocator.Deallocate(mask);
            DestroyValueArray(defaults, allocator);
            DestroyValueArrayConstant(values, allocator);
        }

        memory::Allocator& allocator;
        LayerConstant* layers[2] = {};
        SkeletonMask* mask = nullptr;
        SkeletonMaskElement* elements = nullptr;
        ValueArrayConstant* values = nullptr;
        ValueArray* defaults = nullptr;
        ControllerConstant* constant = nullptr;
    };

    // A null table becomes an empty vector, so a clip without index tables can be compared with an
    // empty row.
    std::vector<int16_t> Indices(const int16_t* indices, uint32_t count)
    {
        return indices ? std::vector<int16_t>(indices, indices + count) : std::vector<int16_t>();
    }

    std::vector<uint8_t> Bytes(const uint8_t* values, uint32_t count)
    {
        return values ? std::vector<uint8_t>(values, values + count) : std::vector<uint8_t>();
    }

    class ControllerBindingSetTest : public ::testing::Test
    {
    protected:
        void SetUp() override { NerraTest::EnsureGameObjectModel(); }
    };
}

// Three clips: A animates the body's rotation, drives the "Speed" parameter, takes a curve for a
// no-value animator curve, switches a child and swaps a sprite, and holds the body position constant;
// B holds the same body position and the arm scale (1, 0, 1); C holds the arm scale (1, -0, 1), the body
// position and the leg position.
TEST_F(ControllerBindingSetTest, ThreeClipsShareOneLayout)
{
    KintraTest::CountingAllocator allocator;
    HandController controller(allocator);
    // These bindings are shared by the clips below, so equal curves in different clips agree in
    // class, attribute and path and must end up as one entry of the merged set.
    const GenericBinding bodyRotation = TransformCurve(2, kBody);
    const GenericBinding bodyPosition = TransformCurve(1, kBody);
    const GenericBinding armScale = TransformCurve(3, kArm);
    const GenericBinding legPosition = TransformCurve(1, kLeg);
    const GenericBinding speed = Curve(ClassID::Animator, Hash("Speed"));
    const GenericBinding gravity = Curve(ClassID::Animator, Hash("GravityWeight"));
    const GenericBinding noValue = Curve(ClassID::Animator, Hash("Extra"), 0, 8);
    const GenericBinding active = Curve(ClassID::GameObject, Hash("m_IsActive"), kArm);
    const GenericBinding sprite = Curve(ClassID::SpriteRenderer, 0, kArm, 23, true);

    auto a = NerraTest::MakeObject<AnimationClip>();
    auto b = NerraTest::MakeObject<AnimationClip>();
    auto c = NerraTest::MakeObject<AnimationClip>();
    auto bare = NerraTest::MakeObject<AnimationClip>();
    // Curves 0-3 are the rotation, 4 is the speed, 5 the no-value curve, 6 the active flag and 7
    // the sprite, which makes 8 dense curves. The body position follows as constants 8-10.
    FillClip(*a, { bodyRotation, speed, noValue, active, sprite, bodyPosition }, 8, { 0, 1, 2 });
    // Curve 0 is the gravity weight and 1-4 the rotation, so 5 are dense. The constants are the
    // body position at 5-7 and the arm scale at 8-10.
    FillClip(*b, { gravity, bodyRotation, bodyPosition, armScale }, 5, { 0, 1, 2, 1, 0, 1 });
    // No dense curves: the arm scale is at 0-2, the body position at 3-5 and the leg position at
    // 6-8. The final 10 is the human curve index.
    FillClip(*c, { armScale, bodyPosition, legPosition }, 0, { 1, -0.0f, 1, 0, 1, 2, 5, 5, 5 }, 10);
    // A null reference and a clip that was never filled take slots too, so later clips keep their
    // position in the list.
    const std::vector<PPtr<AnimationClip>> clips = { a.get(), b.get(), PPtr<AnimationClip>(), c.get(), bare.get() };

    // The controller lives in the same allocator, so the check for leftover blocks at the end
    // compares with this count and not with zero.
    const size_t controllerBlocks = allocator.LiveBlocks();
    ControllerBindingSet* set = CreateControllerBindingSet(controller.constant, clips, allocator);
    ASSERT_NE(set, nullptr);

    // Generic floats by class then attribute hash ("GravityWeight" sorts below "Speed"); the no-value
    // curve has none.
    ASSERT_EQ(set->m_GenericBindingCount, 3u);
    EXPECT_EQ(set->m_GenericBindings[0].classID, ClassID::GameObject);
    EXPECT_EQ(set->m_GenericBindings[1].attribute, Hash("GravityWeight"));
    EXPECT_EQ(set->m_GenericBindings[2].attribute, Hash("Speed"));
    ASSERT_EQ(set->m_ReferenceBindingCount, 1u);
    EXPECT_EQ(set->m_ReferenceBindings[0].classID, ClassID::SpriteRenderer);
    EXPECT_EQ(set->m_ReferenceBindings[0].customType, 23);

    // Animated transforms first (rotation, then the scale that holds -0 in one clip), then the constant
    // positions by path hash ("Leg" below "Body").
    ASSERT_EQ(set->m_TransformBindingCount, 4u);
    EXPECT_EQ(set->m_AnimatedTransformCount, 2u);
    const uint32_t expectedTransforms[4][2] = { { kBody, 2 }, { kArm, 3 }, { kLeg, 1 }, { kBody, 1 } };
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ(set->m_TransformBindings[i].path, expectedTransforms[i][0]) << i;
        EXPECT_EQ(set->m_TransformBindings[i].attribute, expectedTransforms[i][1]) << i;
    }
    // Two constant positions of three floats each, in the order of their bindings: the leg, then
    // the body.
    ASSERT_EQ(set->m_ConstantValueCount, 6u);
    EXPECT_EQ(std::vector<float>(set->m_ConstantValues, set->m_ConstantValues + 6),
        (std::vector<float>{ 5, 5, 5, 0, 1, 2 }));

    const AnimationSet& animationSet = *set->m_AnimationSet;
    EXPECT_EQ(animationSet.m_MaxBlendState, 2u);
    EXPECT_EQ(animationSet.m_LayerCount, 2u);
    EXPECT_EQ(animationSet.m_IntegerRemapStride, 4);
    // The position of "GravityWeight" among the generic bindings checked above.
    EXPECT_EQ(animationSet.m_GravityWeightIndex, 1);
    // One entry for each controller parameter, holding the generic value that drives it or -1.
    ASSERT_EQ(animationSet.m_AdditionalCount, 2u);
    EXPECT_EQ(animationSet.m_AdditionalIndexArray[0], -1); // "Jump": no curve
    EXPECT_EQ(animationSet.m_AdditionalIndexArray[1], 2);  // "Speed": generic value 2
    ASSERT_EQ(animationSet.m_ClipCount, 5u);

    struct ClipRow
    {
        int32_t clipIndex;
        uint32_t needed;
        std::vector<int16_t> positions, rotations, scales, floats, references;
    };
    // Each index is the clip's first curve for that value, or -1 if the clip has none. For clip a
    // the float row { 6, -1, 4 } reads: active flag at curve 6, no gravity weight, speed at curve
    // 4. Clips without curves have no tables, hence the empty rows.
    const ClipRow rows[] = {
        { 0, 8, { -1, 8 }, { 0 }, { -1 }, { 6, -1, 4 }, { 7 } },
        { 1, 11, { -1, 5 }, { 1 }, { 8 }, { -1, 0, -1 }, { -1 } },
        { 2, 0, {}, {}, {}, {}, {} },
        { 3, 11, { 6, 3 }, { -1 }, { 0 }, { -1, -1, -1 }, { -1 } }, // the human index 10 asks for 11 curves
        { 4, 0, {}, {}, {}, {}, {} },
    };
    const AnimationClip* owners[] = { a.get(), b.get(), nullptr, c.get(), bare.get() };
    for (uint32_t j = 0; j < 5; ++j)
    {
        SCOPED_TRACE(j);
        const AnimationSetClip& entry = animationSet.m_ClipConstant[j];
        const ClipRow& row = rows[j];
        EXPECT_EQ(entry.m_ClipIndex, row.clipIndex);
        // Compared by address: the entry refers to the clip's own runtime data.
        EXPECT_EQ(entry.m_Clip, owners[j] ? owners[j]->GetRuntimeClip() : nullptr);
        EXPECT_EQ(entry.m_TotalUsedCurves, row.needed);
        EXPECT_EQ(Indices(entry.m_PositionIndex, row.positions.empty() ? 0 : 2), row.positions);
        EXPECT_EQ(Indices(entry.m_RotationIndex, row.rotations.empty() ? 0 : 1), row.rotations);
        EXPECT_EQ(Indices(entry.m_ScaleIndex, row.scales.empty() ? 0 : 1), row.scales);
        EXPECT_EQ(Indices(entry.m_FloatIndex, row.floats.empty() ? 0 : 3), row.floats);
        EXPECT_EQ(Indices(entry.m_ReferenceIndex, row.references.empty() ? 0 : 1), row.references);
    }
    // The table is also compared by address with the mapping held by the clip, so the clip has to
    // stay alive and its mapping unchanged while the set is in use.
    EXPECT_EQ(animationSet.m_ClipConstant[0].m_ReferenceTable, a->GetBindingConstant().pptrCurveMapping.data());
    // The table's length bounds what a reference curve's value may select.
    EXPECT_EQ(animationSet.m_ClipConstant[0].m_ReferenceTableCount, a->GetBindingConstant().pptrCurveMapping.size());

    // The value constant: floats, the reference, then the transforms numbered per type.
    const ValueArrayConstant& values = *animationSet.m_DynamicFullValuesConstant;
    ASSERT_EQ(values.m_Count, 8u);
    // Each row is id, type and index within that type. Both positions are numbered together, so
    // the leg gets 0 and the body 1, while the quaternion and the scale each start at 0. The
    // reference is stored as an int with id 0.
    const uint32_t expectedValues[8][3] = { { Hash("m_IsActive"), kFloatType, 0 },
        { Hash("GravityWeight"), kFloatType, 1 }, { Hash("Speed"), kFloatType, 2 }, { 0, kIntType, 0 },
        { kBody, kQuaternionType, 0 }, { kArm, kScaleType, 0 }, { kLeg, kPositionType, 0 },
        { kBody, kPositionType, 1 } };
    for (uint32_t v = 0; v < 8; ++v)
    {
        SCOPED_TRACE(v);
        EXPECT_EQ(values.m_ValueArray[v].m_ID, expectedValues[v][0]);
        EXPECT_EQ(values.m_ValueArray[v].m_Type, expectedValues[v][1]);
        EXPECT_EQ(values.m_ValueArray[v].m_Index, expectedValues[v][2]);
    }

    // Layer 0 writes everything; layer 1 keeps the floats, the body and nothing of the leg or arm.
    const ValueArrayMask& open = *animationSet.m_DynamicValuesMaskArray[0];
    EXPECT_EQ(Bytes(open.m_FloatValues.Get(), open.m_FloatCount), (std::vector<uint8_t>{ 1, 1, 1 }));
    EXPECT_EQ(Bytes(open.m_PositionValues.Get(), open.m_PositionCount), (std::vector<uint8_t>{ 1, 1 }));
    EXPECT_EQ(Bytes(open.m_IntValues.Get(), open.m_IntCount), (std::vector<uint8_t>{ 1 }));
    const ValueArrayMask& masked = *animationSet.m_DynamicValuesMaskArray[1];
    // The active flag belongs to the arm, yet it stays on: the mask does not apply to generic
    // floats.
    EXPECT_EQ(Bytes(masked.m_FloatValues.Get(), masked.m_FloatCount), (std::vector<uint8_t>{ 1, 1, 1 }));
    // The sprite reference hangs on the arm, which the mask does not list at all. A path that is
    // missing from the mask is treated like one with weight 0, and the arm scale below is switched
    // off for the same reason.
    EXPECT_EQ(Bytes(masked.m_IntValues.Get(), masked.m_IntCount), (std::vector<uint8_t>{ 0 }));
    EXPECT_EQ(Bytes(masked.m_QuaternionValues.Get(), masked.m_QuaternionCount), (std::vector<uint8_t>{ 1 }));
    EXPECT_EQ(Bytes(masked.m_ScaleValues.Get(), masked.m_ScaleCount), (std::vector<uint8_t>{ 0 }));
    // Leg first, then body, matching the order in which positions were numbered.
    EXPECT_EQ(Bytes(masked.m_PositionValues.Get(), masked.m_PositionCount), (std::vector<uint8_t>{ 0, 1 }));

    // The clip memory: a cache per clip with curves, sized by the needed curves when constants are skipped.
    AnimationSetMemory* full = CreateAnimationSetMemory(&animationSet, false, allocator);
    AnimationSetMemory* skipping = CreateAnimationSetMemory(&animationSet, true, allocator);
    ASSERT_NE(full, nullptr);
    ASSERT_NE(skipping, nullptr);
    ASSERT_EQ(full->m_ClipCount, 5u);
    // The slot of the null clip stays empty instead of being removed, so clip memory is addressed
    // by the same number as the clip entries.
    EXPECT_EQ(full->m_ClipMemory[2], nullptr);
    ASSERT_NE(full->m_ClipMemory[0], nullptr);
    EXPECT_EQ(full->m_ClipMemory[0]->m_ConstantCurveCount, 3u);     // 11 curves, 8 of them dense
    EXPECT_EQ(skipping->m_ClipMemory[0]->m_ConstantCurveCount, 0u); // 8 needed
    EXPECT_EQ(skipping->m_ClipMemory[1]->m_ConstantCurveCount, 6u); // 11 needed, 5 dense
    DestroyAnimationSetMemory(full, allocator);
    DestroyAnimationSetMemory(skipping, allocator);
    // Destroying null is allowed, here and for the binding set below.
    DestroyAnimationSetMemory(nullptr, allocator);

    DestroyControllerBindingSet(set, allocator);
    DestroyControllerBindingSet(nullptr, allocator);
    EXPECT_EQ(allocator.LiveBlocks(), controllerBlocks);
}

TEST_F(ControllerBindingSetTest, ConstantsMatchOnlyBitForBit)
{
    struct Case
    {
        std::vector<float> first, second;
        bool constant;
    };
    // The second and last cases are where bits and ordinary comparison disagree: 0 == -0 holds
    // although the sign bits differ, and NaN never equals itself although the bits are the same.
    // Comparing with == would get both the other way round.
    const Case cases[] = {
        { { 1, 2, 3 }, { 1, 2, 3 }, true },
        { { 0, 0, 0 }, { 0, -0.0f, 0 }, false },
        { { 1, 2, 3 }, { 1, 2, 3.0001f }, false },
        { { NAN, 0, 0 }, { NAN, 0, 0 }, true },
    };
    // Shared by all the cases, so a block left behind by one of them still shows in the count
    // after the loop.
    KintraTest::CountingAllocator allocator;
    for (const Case& c : cases)
    {
        HandController controller(allocator);
        auto first = NerraTest::MakeObject<AnimationClip>();
        auto second = NerraTest::MakeObject<AnimationClip>();
        FillClip(*first, { TransformCurve(1, kBody) }, 0, c.first);
        FillClip(*second, { TransformCurve(1, kBody) }, 0, c.second);
        ControllerBindingSet* set = CreateControllerBindingSet(controller.constant, { first.get(), second.get() }, allocator);
        ASSERT_NE(set, nullptr);
        EXPECT_EQ(set->m_AnimatedTransformCount, c.constant ? 0u : 1u);
        // A position that matches is stored once for both clips, as three floats; one that differs
        // leaves nothing in the constant table and is read from each clip.
        EXPECT_EQ(set->m_ConstantValueCount, c.constant ? 3u : 0u);
        // A constant-only clip needs no curve but the human one's minimum.
        EXPECT_EQ(set->m_AnimationSet->m_ClipConstant[0].m_TotalUsedCurves, c.constant ? 1u : 3u);
        DestroyControllerBindingSet(set, allocator);
    }
    EXPECT_EQ(allocator.LiveBlocks(), 0u);
}

TEST_F(ControllerBindingSetTest, EmptyAndMissingInputs)
{
    KintraTest::CountingAllocator allocator;
    // Without a controller there is no set at all, whereas a controller with an empty clip list
    // does get one.
    EXPECT_EQ(CreateControllerBindingSet(nullptr, {}, allocator), nullptr);
    {
        HandController controller(allocator);
        ControllerBindingSet* set = CreateControllerBindingSet(controller.constant, {}, allocator);
        ASSERT_NE(set, nullptr);
        EXPECT_EQ(set->m_GenericBindingCount, 0u);
        // Empty lists are null pointers with count 0, so code that walks them has to go by the
        // count.
        EXPECT_EQ(set->m_GenericBindings, nullptr);
        EXPECT_EQ(set->m_ReferenceBindings, nullptr);
        EXPECT_EQ(set->m_TransformBindings, nullptr);
        EXPECT_EQ(set->m_ConstantValues, nullptr);
        // The animation set and its value constant exist even when they have nothing to describe.
        EXPECT_EQ(set->m_AnimationSet->m_ClipCount, 0u);
        EXPECT_EQ(set->m_AnimationSet->m_DynamicFullValuesConstant->m_Count, 0u);
        EXPECT_EQ(set->m_AnimationSet->m_GravityWeightIndex, -1);
        AnimationSetMemory* memory = CreateAnimationSetMemory(set->m_AnimationSet, true, allocator);
        ASSERT_NE(memory, nullptr);
        EXPECT_EQ(memory->m_ClipMemory, nullptr);
        DestroyAnimationSetMemory(memory, allocator);
        DestroyControllerBindingSet(set, allocator);
    }
    EXPECT_EQ(allocator.LiveBlocks(), 0u);

    // Every allocation failing in turn leaves nothing behind.
    bool made = false;
    // Each round lets the allocator get a little further before it fails, and the loop ends with
    // the first round that succeeds. The limit of 200 keeps it finite if that never happens.
    for (int failAfter = 0; failAfter < 200 && !made; ++failAfter)
    {
        // The controller gets its own allocator so that its blocks neither use up the failure
        // count nor appear among the live blocks checked below.
        KintraTest::CountingAllocator setup;
        HandController controller(setup);
        auto clip = NerraTest::MakeObject<AnimationClip>();
        // Four rotation curves and one for the speed make the 5 dense curves.
        FillClip(*clip, { TransformCurve(2, kBody), Curve(ClassID::Animator, Hash("Speed")) }, 5, {});
        KintraTest::CountingAllocator failing(failAfter);
        ControllerBindingSet* set = CreateControllerBindingSet(controller.constant, { clip.get() }, failing);
        made = set != nullptr;
        // After a failed round the set is null and this does nothing, so the zero count that
        // follows shows that creation released its partial work itself.
        DestroyControllerBindingSet(set, failing);
        EXPECT_EQ(failing.LiveBlocks(), 0u) << failAfter;
    }
    // Guards against a loop that ran out without ever building a set, which would mean the
    // successful path was not reached.
    EXPECT_TRUE(made);
}

TEST_F(ControllerBindingSetTest, ClipSlotsAreTwiceTheLargestBlend)
{
    KintraTest::CountingAllocator allocator;
    HandController plain(allocator);
    const size_t controllerBlocks = allocator.LiveBlocks();
    // Called directly, this makes the set with its slots unassigned. The checks below describe
    // that blank state, with -1 for indices and null for pointers, before
    // CreateControllerBindingSet fills it in.
    AnimationSet* two = CreateAnimationSet(plain.constant, 3, allocator);
    ASSERT_NE(two, nullptr);
    // Without state machines the largest blend counts as one clip, so there are 2 * 1 slots. The
    // sample controller further down gives 2 * 3 = 6.
    EXPECT_EQ(two->m_MaxBlendState, 2u);
    EXPECT_EQ(two->m_ClipCount, 3u);
    EXPECT_EQ(two->m_ClipConstant[1].m_ClipIndex, -1);
    EXPECT_EQ(two->m_ClipConstant[1].m_Clip, nullptr);
    EXPECT_EQ(two->m_GravityWeightIndex, -1);
    EXPECT_EQ(two->m_IntegerRemapStride, -1);
    EXPECT_EQ(two->m_DynamicValuesMaskArray[1], nullptr);
    EXPECT_EQ(two->m_AdditionalIndexArray[0], -1);
    DestroyAnimationSet(two, allocator);
    DestroyAnimationSet(nullptr, allocator);

    // The sample's freeform tree blends three clips at once.
    auto sample = NerraTest::MakeObject<AnimatorController>();
    ASSERT_TRUE(SampleAnimators::FillSampleController(*sample));
    AnimationSet* six = CreateAnimationSet(sample->GetControllerConstant(), SampleAnimators::kControllerClipCount,
        allocator);
    ASSERT_NE(six, nullptr);
    EXPECT_EQ(six->m_MaxBlendState, 6u);
    EXPECT_EQ(six->m_AdditionalCount, SampleAnimators::kControllerValueCount);
    DestroyAnimationSet(six, allocator);
    // Back to the count taken when just the controller existed, so both sets have been released in
    // full.
    EXPECT_EQ(allocator.LiveBlocks(), controllerBlocks);
}

TEST_F(ControllerBindingSetTest, TheControllerBuildsItsSetWhenItWakes)
{
    auto controller = NerraTest::MakeObject<AnimatorController>();
    ASSERT_TRUE(SampleAnimators::FillSampleController(*controller));
    auto clip = NerraTest::MakeObject<AnimationClip>();
    FillClip(*clip, { TransformCurve(2, kBody), Curve(ClassID::Animator, Hash("Speed")) }, 5, {});
    // The clip has to be in place before the controller wakes, because that is when the set is
    // built from the clip list.
    controller->GetAnimationClips()[0] = clip.get();
    EXPECT_EQ(controller->GetControllerBindingSet(), nullptr);
    controller->AwakeAfterLoad(0);
    ControllerBindingSet* set = controller->GetControllerBindingSet();
    ASSERT_NE(set, nullptr);
    controller->AwakeAfterLoad(0);
    // Waking a second time keeps the existing set, so a pointer obtained after the first wake
    // stays good.
    EXPECT_EQ(controller->GetControllerBindingSet(), set);
    EXPECT_EQ(set->m_GenericBindingCount, 1u);
    EXPECT_EQ(set->m_TransformBindingCount, 1u);
    // The count follows the controller's clip list, even though the two binding counts above come
    // from the clip in slot 0.
    EXPECT_EQ(set->m_AnimationSet->m_ClipCount, SampleAnimators::kControllerClipCount);
    EXPECT_EQ(set->m_AnimationSet->m_MaxBlendState, 6u);
    EXPECT_EQ(set->m_AnimationSet->m_ClipConstant[0].m_Clip, clip->GetRuntimeClip());
    // The sample's "Speed" parameter is driven by the clip's curve.
    const int32_t speed = FindValueIndex(controller->GetControllerConstant()->m_Values.Get(), Hash("Speed"));
    ASSERT_GE(speed, 0);
    // Speed is the one generic value in the set, so its index is 0.
    EXPECT_EQ(set->m_AnimationSet->m_AdditionalIndexArray[speed], 0);
}

// Curve indices are 16-bit: a curve past 32767 is not addressed instead of wrapping to a negative index.
TEST_F(ControllerBindingSetTest, CurvesPastTheSixteenBitRangeAreNotAddressed)
{
    KintraTest::CountingAllocator allocator;
    HandController controller(allocator);
    // Three more than 32767, so curve indices run from 0 to 32769 and the last two do not fit.
    constexpr uint32_t kCurves = 32770;
    std::vector<GenericBinding> bindings;
    for (uint32_t i = 0; i < kCurves; ++i)
        bindings.push_back(Curve(ClassID::MeshRenderer, i + 1));
    auto clip = NerraTest::MakeObject<AnimationClip>();
    FillClip(*clip, bindings, kCurves, {});
    ControllerBindingSet* set = CreateControllerBindingSet(controller.constant, { clip.get() }, allocator);
    ASSERT_NE(set, nullptr);
    ASSERT_EQ(set->m_GenericBindingCount, kCurves);
    const int16_t* floats = set->m_AnimationSet->m_ClipConstant[0].m_FloatIndex;
    EXPECT_EQ(floats[0], 0);
    // The largest index that a signed 16-bit value can hold. The next one, 32768, would turn into
    // -32768 if it were simply narrowed.
    EXPECT_EQ(floats[32767], 32767);
    EXPECT_EQ(floats[32768], -1);
    EXPECT_EQ(floats[32769], -1);
    // The count is wider than 16 bits and still includes the two curves that have no index.
    EXPECT_EQ(set->m_AnimationSet->m_ClipConstant[0].m_TotalUsedCurves, kCurves);
    DestroyControllerBindingSet(set, allocator);
}
