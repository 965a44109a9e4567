/*
 * Builds controller constants from layers, state machines, states and blend trees, then checks the
 * leaf offsets given to them and what IsControllerConstantIntact accepts. Most tests start from an
 * intact constant, overwrite one field through a pointer, expect the check to fail and put the old
 * value back. This works because the controller refers to the pieces it was made from, so a change
 * to a layer or machine is seen through it. The second argument of the check is the number of
 * clips that the leaves may address.
 */
#include <gtest/gtest.h>

#include <vector>

#include "Runtime/Animation/kintra/ControllerConstant.h"
#include "Tests/Runtime/Animation/kintra/BlendTreeBuilder.h"
#include "Tests/Runtime/Animation/kintra/KintraTestSupport.h"

using namespace kintra;
using namespace kintra::animation;
using namespace kintra::statemachine;

namespace
{
    // A tree whose root mixes n leaves playing clips first .. first + n - 1 (one leaf: the leaf alone).
    BlendTreeConstant* Leaves(memory::Allocator& allocator, uint32_t n, int32_t first)
    {
        KintraTest::TreeBuilder builder(allocator);
        if (n == 1)
        {
            builder.Leaf(first);
            return builder.Build();
        }
        std::vector<float> thresholds;
        std::vector<uint32_t> children;
        for (uint32_t i = 0; i < n; ++i)
        {
            thresholds.push_back(float(i));
            // The root is node 0, so leaf i becomes node i + 1. The leaves must be added right
            // after the root and in this order for these indices to hold.
            children.push_back(i + 1);
        }
        const uint32_t root = builder.Node1d(7, thresholds);
        for (uint32_t i = 0; i < n; ++i)
            builder.Leaf(first + int32_t(i));
        builder.Children(root, children);
        return builder.Build();
    }

    // States differ in their trees and transitions alone; one tree is given for each motion set.
    // Without transitions the count is 0, so the list's data pointer is not needed.
    StateConstant* State(memory::Allocator& allocator, std::vector<BlendTreeConstant*> trees,
        std::vector<TransitionConstant*> transitions = {})
    {
        return CreateStateConstant(transitions.data(), uint32_t(transitions.size()), 1.0f, true, false, 0.0f,
            trees.data(), uint32_t(trees.size()), 0, 0, 0, true, allocator);
    }

    // One machine of states with 2, 3 and 1 leaves in motion set 0 and 1, 1 and 4 in motion set 1.
    struct Fixture
    {
        memory::ChainedAllocator allocator{4096};
        StateMachineConstant* machine = nullptr;
        TransitionConstant* transition = nullptr;
        ControllerConstant* constant = nullptr;
        LayerConstant* layers[3] = {};

        Fixture()
        {
            // The same transition is given to state 0 and to the machine itself, so a changed
            // destination shows in both places.
            transition = AllocateRecord<TransitionConstant>(allocator);
            transition->m_DestinationState = 2;
            StateConstant* states[3] = {
                State(allocator, {Leaves(allocator, 2, 0), Leaves(allocator, 1, 10)}, {transition}),
                State(allocator, {Leaves(allocator, 3, 2), Leaves(allocator, 1, 11)}),
                State(allocator, {Leaves(allocator, 1, 5), Leaves(allocator, 4, 12)}),
            };
            machine = CreateStateMachineConstant(states, 3, 0, &transition, 1, 2, allocator);
            layers[0] = CreateLayerConstant(0, 0, allocator);
            layers[1] = CreateLayerConstant(0, 1, allocator);
            // This layer has no machine. The check has to accept the marker as it stands and not
            // compare it with the machine count.
            layers[2] = CreateLayerConstant(kNoStateMachine, 0, allocator);
            constant = CreateControllerConstant(3, layers, 1, &machine, nullptr, nullptr, allocator);
        }

        const LeafInfoConstant& Leaf(uint32_t state, uint32_t motionSet)
        {
            return machine->m_StateConstantArray[state]->m_LeafInfoArray[motionSet];
        }
    };
}

TEST(ControllerConstant, LeafOffsetsRunPerLayerOverItsMotionSet)
{
    Fixture f;
    ASSERT_NE(f.constant, nullptr);
    EXPECT_EQ(f.constant->m_LayerCount, 3u);
    // The controller points at the caller's own layers and machines, with no copies made.
    EXPECT_EQ(f.constant->m_LayerArray[1].Get(), f.layers[1]);
    EXPECT_EQ(f.constant->m_StateMachineArray[0].Get(), f.machine);
    // Each offset is the sum of the leaves in earlier states of the same motion set: 2, 3 and 1
    // leaves start at 0, 2 and 5, while 1, 1 and 4 start at 0, 1 and 2.
    const uint32_t first[3] = {0, 2, 5};
    const uint32_t second[3] = {0, 1, 2};
    for (uint32_t s = 0; s < 3; ++s)
    {
        EXPECT_EQ(f.Leaf(s, 0).m_IndexOffset, first[s]) << s;
        EXPECT_EQ(f.Leaf(s, 1).m_IndexOffset, second[s]) << s;
    }
    // Six leaves in each motion set.
    EXPECT_TRUE(IsControllerConstantIntact(*f.constant, 6));
    // State 2 ends at 5 + 1 = 6 in set 0 and at 2 + 4 = 6 in set 1, so five clips are one too few.
    // The clip numbers given to Leaves reach 15 and do not count against this limit.
    EXPECT_FALSE(IsControllerConstantIntact(*f.constant, 5));
}

// Checks the values a new layer starts with, then that creation and destruction balance, also when
// creating the controller fails.
TEST(ControllerConstant, ALayerHasEmptyMasksAndTheOpenDefaults)
{
    memory::ChainedAllocator allocator(4096);
    LayerConstant* layer = CreateLayerConstant(3, 2, allocator);
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(layer->m_StateMachineIndex, 3u);
    EXPECT_EQ(layer->m_StateMachineMotionSetIndex, 2u);
    EXPECT_EQ(layer->m_BodyMask.word0, 0u);
    EXPECT_EQ(layer->m_BodyMask.word1, 0u);
    EXPECT_TRUE(layer->m_SkeletonMask.IsNull());
    EXPECT_EQ(layer->m_LayerBlendingMode, kLayerBlendingOverride);
    EXPECT_TRUE(layer->m_IKPass);
    EXPECT_FALSE(layer->m_SyncedLayerAffectsTiming);
    EXPECT_EQ(layer->m_DefaultWeight, 1.0f);
    EXPECT_EQ(layer->m_Binding, 0u);
    // The heap gets every piece back.
    KintraTest::CountingAllocator heap;
    LayerConstant* made = CreateLayerConstant(0, 0, heap);
    ControllerConstant* constant = CreateControllerConstant(1, &made, 0, nullptr, nullptr, nullptr, heap);
    ASSERT_NE(constant, nullptr);
    DestroyControllerConstant(constant, heap);
    // Destroying the controller leaves its layers alone, so the layer is destroyed on its own,
    // after the controller that points to it.
    DestroyLayerConstant(made, heap);
    EXPECT_EQ(heap.LiveBlocks(), 0u);
    KintraTest::CountingAllocator failing(1);
    LayerConstant* kept = CreateLayerConstant(0, 0, failing);
    EXPECT_EQ(CreateControllerConstant(1, &kept, 0, nullptr, nullptr, nullptr, failing), nullptr);
    // The layer still belongs to the test after the failed creation. No live blocks once it is
    // gone means the failure left nothing behind.
    DestroyLayerConstant(kept, failing);
    EXPECT_EQ(failing.LiveBlocks(), 0u);
}

// Each case breaks one index or count that links two parts of the controller. The limit is 7 clips
// for 6 leaves, so the unchanged controller passes with one to spare.
TEST(ControllerConstant, TheCheckFindsWhatTheEvaluationWouldFollowUnchecked)
{
    Fixture f;
    ASSERT_TRUE(IsControllerConstantIntact(*f.constant, 7));
    // State 1 has a root with 3 leaves in motion set 0, so its tree has nodes 0 to 3.
    StateConstant& second = *f.machine->m_StateConstantArray[1];
    BlendTreeConstant& tree = *second.m_BlendTreeConstantArray[0];
    BlendTreeNodeConstant& root = *tree.m_NodeArray[0];
    struct Case
    {
        const char* name;
        uint32_t* field;
        uint32_t value;
    };
    // The values sit at or just past a limit: there are 3 states, 1 machine, 2 motion sets and 2
    // trees a state. Child 0 would lead the root back to itself. Leaf offset 5 with 3 leaves ends
    // at 8, beyond the 7 clips.
    const Case cases[] = {
        {"a destination past the states", &f.transition->m_DestinationState, 3},
        {"a default state past the states", &f.machine->m_DefaultState, 3},
        {"a layer's machine past the machines", &f.layers[0]->m_StateMachineIndex, 1},
        {"a layer's motion set past the machine's", &f.layers[1]->m_StateMachineMotionSetIndex, 2},
        {"a machine with another motion-set count", &f.machine->m_MotionSetCount, 1},
        {"a blend tree index past its array", reinterpret_cast<uint32_t*>(&second.m_BlendTreeConstantIndexArray[0]), 2},
        {"a child before its parent", &root.m_ChildIndices[1], 0},
        {"a child past the nodes", &root.m_ChildIndices[1], 4},
        {"a threshold per child missing", &root.m_Blend1dData->m_ChildCount, 2},
        {"an unknown blend type with children", &root.m_BlendType, 4},
        {"leaves past the clips", &second.m_LeafInfoArray[0].m_IndexOffset, 5},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const uint32_t kept = *c.field;
        *c.field = c.value;
        EXPECT_FALSE(IsControllerConstantIntact(*f.constant, 7));
        *c.field = kept;
        // Passing again after the restore shows that the field just changed caused the failure,
        // and that the next case starts from intact data.
        EXPECT_TRUE(IsControllerConstantIntact(*f.constant, 7));
    }
}

TEST(ControllerConstant, TheCheckSizesTwoDimensionalDataAndParameterSlots)
{
    memory::ChainedAllocator allocator(4096);
    KintraTest::TreeBuilder builder(allocator);
    const uint32_t root = builder.Node2d(kFreeformCartesian2D, 1, 2,
        {Vector2f(0.0f, 1.0f), Vector2f(1.0f, 0.0f), Vector2f(-1.0f, 0.0f)});
    builder.Leaf(0);
    builder.Leaf(1);
    builder.Leaf(2);
    builder.Children(root, {1, 2, 3});
    // Taken before Build and used after it, so the test relies on the built tree keeping this same
    // node record.
    BlendTreeNodeConstant* node = builder[root];
    BlendTreeConstant* tree = builder.Build();
    StateConstant* state = State(allocator, {tree});
    StateMachineConstant* machine = CreateStateMachineConstant(&state, 1, 0, nullptr, 0, 1, allocator);
    LayerConstant* layer = CreateLayerConstant(0, 0, allocator);
    // Triggers are stored with the bools, so these types need two float slots, 0 and 1, and one
    // bool slot, 0.
    const uint32_t types[3] = {kFloatType, kFloatType, kTriggerType};
    ValueArrayConstant* values = CreateValueArrayConstantFromTypes(types, 3, allocator);
    ControllerConstant* constant = CreateControllerConstant(1, &layer, 1, &machine, values, nullptr, allocator);
    ASSERT_TRUE(IsControllerConstantIntact(*constant, 3));
    Blend2dDataConstant& data = *node->m_Blend2dData;
    struct Case
    {
        const char* name;
        uint32_t* field;
        uint32_t value;
    };
    // With 3 children, positions, magnitudes and neighbour lists need 3 entries each and the pair
    // tables 3 * 3 = 9, so 8 and 3 both fail. A neighbour index must stay below 3, a float slot
    // below 2 and a bool slot below 1.
    const Case cases[] = {
        {"positions for fewer children", &data.m_ChildCount, 2},
        {"magnitudes for fewer children", &data.m_ChildMagnitudeCount, 2},
        {"pair vectors not n by n", &data.m_ChildPairVectorCount, 8},
        {"pair values not n by n", &data.m_ChildPairAvgMagInvCount, 3},
        {"neighbour lists for fewer children", &data.m_ChildNeighborListCount, 2},
        {"a neighbour past the children", &data.m_ChildNeighborListArray[1].m_NeighborArray[0], 3},
        {"a float slot past the floats", &values->m_ValueArray[1].m_Index, 2},
        {"a trigger slot past the bools", &values->m_ValueArray[2].m_Index, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const uint32_t kept = *c.field;
        *c.field = c.value;
        EXPECT_FALSE(IsControllerConstantIntact(*constant, 3));
        *c.field = kept;
    }
    // An entry of a type without storage has no slot to check.
    values->m_ValueArray[2].m_Type = kLastType;
    // Slot 40 would be outside either array. The pass also confirms that the loop above put back
    // each field it changed.
    values->m_ValueArray[2].m_Index = 40;
    EXPECT_TRUE(IsControllerConstantIntact(*constant, 3));
}
