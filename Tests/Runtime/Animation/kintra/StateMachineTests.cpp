/*
 * Steps small hand-built state machines and checks transitions, jumps, trigger resets, state times
 * and the clip lists they produce. Tests create conditions, transitions, trees and states first;
 * Build then links them into a machine with its memory, workspace and output, and Step evaluates
 * one frame from the current parameters. Between steps a test may change parameters, edit the
 * linked records, or write into the memory to put the machine in a chosen situation. Other tests
 * call the condition check, the lookups and the builders directly, without stepping. The fixture
 * keeps what its helpers allocate and frees it in TearDown, users before the things they link to.
 */
#include "Runtime/Animation/kintra/StateMachine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <vector>

#include "Runtime/Serialize/SerializationRenames.h"
#include "Tests/Runtime/Animation/kintra/BlendTreeBuilder.h"
#include "Tests/Runtime/Animation/kintra/KintraTestSupport.h"

using namespace kintra;
using namespace kintra::statemachine;
using KintraTest::ClipTable;
using KintraTest::Parameters;
using KintraTest::TreeBuilder;

namespace
{
    // Parameters: five bools (one a trigger), one int, two floats.
    constexpr uint32_t kGo = 0x2001;
    constexpr uint32_t kFire = 0x2002;
    constexpr uint32_t kA = 0x2003;
    constexpr uint32_t kB = 0x2004;
    constexpr uint32_t kC = 0x2005;
    constexpr uint32_t kCount = 0x2006;
    constexpr uint32_t kLevel = 0x2007;
    constexpr uint32_t kBlend = 0x2008;
    // Belongs to no parameter and to no state, so it serves as a missing id for both kinds of
    // lookup.
    constexpr uint32_t kUnknown = 0x2fff;
    constexpr float kTolerance = 1e-5f;

    class KintraStateMachines : public ::testing::Test
    {
    protected:
        // The order within a type fixes the slots, and ParameterConditions depends on it: kCount
        // is the one int at slot 0, kLevel is float slot 0 and kBlend is float slot 1.
        KintraStateMachines()
            : m_Parameters(m_Allocator, {{kGo, kBoolType}, {kFire, kTriggerType}, {kA, kBoolType}, {kB, kBoolType},
                                            {kC, kBoolType}, {kCount, kIntType}, {kLevel, kFloatType},
                                            {kBlend, kFloatType}})
        {
        }

        void TearDown() override
        {
            // Some tests never call Build, so these pointers can be null, which the destroy
            // functions accept. Runtime objects go before the machine, and the machine before its
            // states, because each refers to the next.
            DestroyStateMachineOutput(m_Output, m_Allocator);
            DestroyStateMachineWorkspace(m_Workspace, m_Allocator);
            DestroyStateMachineMemory(m_Memory, m_Allocator);
            DestroyStateMachineConstant(m_Machine, m_Allocator);
            for (StateConstant* state : m_States)
                DestroyStateConstant(state, m_Allocator);
            for (BlendTreeConstant* tree : m_Trees)
                animation::DestroyBlendTreeConstant(tree, m_Allocator);
            for (TransitionConstant* transition : m_Transitions)
            {
                // The link array is a block of its own, made in Transition. The conditions it
                // points to are freed separately below, since a transition does not own them.
                m_Allocator.Deallocate(transition->m_ConditionConstantArray.Get());
                m_Allocator.Deallocate(transition);
            }
            for (ConditionConstant* condition : m_Conditions)
                m_Allocator.Deallocate(condition);
        }

        ConditionConstant* Condition(uint32_t mode, uint32_t id = 0, float threshold = 0.0f, float exitTime = 0.0f)
        {
            ConditionConstant* condition = AllocateRecord<ConditionConstant>(m_Allocator);
            condition->m_ConditionMode = mode;
            condition->m_EventID = id;
            condition->m_EventThreshold = threshold;
            condition->m_ExitTime = exitTime;
            m_Conditions.push_back(condition);
            return condition;
        }

        TransitionConstant* Transition(uint32_t destination, const std::vector<ConditionConstant*>& conditions,
            float duration = 0.25f, float offset = 0.0f, bool atomic = false, bool toSelf = false)
        {
            TransitionConstant* transition = AllocateRecord<TransitionConstant>(m_Allocator);
            // The destination is an index into the machine's states, not a state id. The duration
            // is a fraction of the source state's length: 0.25 on a 2 s state lasts 0.5 s.
            transition->m_DestinationState = destination;
            transition->m_TransitionDuration = duration;
            transition->m_TransitionOffset = offset;
            transition->m_Atomic = atomic;
            transition->m_CanTransitionToSelf = toSelf;
            transition->m_ConditionConstantCount = uint32_t(conditions.size());
            // This array holds links, not copies, so a condition edited later would change the
            // transition too.
            auto* links = AllocateArray<OffsetPtr<ConditionConstant>>(m_Allocator, uint32_t(conditions.size()));
            for (size_t i = 0; i < conditions.size(); ++i)
                links[i] = conditions[i];
            transition->m_ConditionConstantArray = links;
            m_Transitions.push_back(transition);
            return transition;
        }

        // A one-clip tree over a new clip of the given length.
        BlendTreeConstant* Clip(float length)
        {
            // Clip ids start at 100 so that they cannot be mistaken for indices into the clip
            // table: the first call makes id 100 at index 0, the second id 101 at index 1.
            BlendTreeConstant* tree = animation::CreateSingleClipBlendTree(int32_t(100 + m_ClipLengths.size()),
                m_Allocator);
            // The index must be taken before push_back below, while the size still equals the
            // place of the new clip.
            m_FirstLeaf[tree] = uint32_t(m_ClipLengths.size());
            m_ClipLengths.push_back(length);
            m_Trees.push_back(tree);
            return tree;
        }

        // A state with one tree (or null) per motion set; leaf offsets as the controller assigns them.
        StateConstant* State(uint32_t id, const std::vector<BlendTreeConstant*>& trees,
            const std::vector<TransitionConstant*>& transitions = {}, float speed = 1.0f)
        {
            // The path id is the name id plus one, so a test can look a state up by either. The
            // remaining arguments are neutral: feet IK on, no mirror, cycle offset 0, tag 0,
            // looping.
            StateConstant* state = CreateStateConstant(transitions.data(), uint32_t(transitions.size()), speed, true,
                false, 0.0f, trees.data(), uint32_t(trees.size()), id, id + 1, 0, true, m_Allocator);
            for (size_t m = 0; m < trees.size(); ++m)
            {
                // A tree that did not come from Clip has no entry in the map, and operator[] then
                // yields 0, so its leaves start at the front of the clip table.
                if (trees[m] != nullptr)
                    state->m_LeafInfoArray[m].m_IndexOffset = m_FirstLeaf[trees[m]];
            }
            m_States.push_back(state);
            return state;
        }

        void Build(uint32_t motionSets, const std::vector<TransitionConstant*>& anyState = {}, uint32_t defaultState = 0)
        {
            // The states' count and order are taken now, so State must have been called for each
            // of them. State indices in transitions follow the order of those calls.
            m_Machine = CreateStateMachineConstant(m_States.data(), uint32_t(m_States.size()), defaultState,
                anyState.data(), uint32_t(anyState.size()), motionSets, m_Allocator);
            m_Memory = CreateStateMachineMemory(m_Machine, m_Allocator);
            // Up to four blended clips per motion set, the same capacity as the output's lists.
            // The two must agree, as results of the first end up in the second.
            m_Workspace = CreateStateMachineWorkspace(m_Machine, 4, m_Allocator);
            m_Workspace->m_Values = m_Parameters.m_Constant;
            m_Workspace->m_TriggerResetArray = &m_ResetFlags;
            m_Output = CreateStateMachineOutput(m_Machine, 4, m_Allocator);
            // Built from the lengths known at this point; a clip added later would be missing from
            // the table.
            m_Clips.reset(new ClipTable(m_ClipLengths));
        }

        void Step(float deltaTime)
        {
            // The input is made afresh for each frame, while m_Info lives in the fixture, so a
            // jump request that is still pending is seen again by the next step.
            StateMachineInput input;
            input.m_DeltaTime = deltaTime;
            input.m_Values = m_Parameters.m_Values;
            input.m_MotionSetTimingWeightArray = m_Timing;
            input.m_GotoStateInfo = &m_Info;
            EvaluateStateMachine(m_Machine, &input, m_Output, m_Memory, m_Workspace, m_Clips->Get());
        }

        KintraTest::CountingAllocator m_Allocator;
        Parameters m_Parameters;
        std::vector<ConditionConstant*> m_Conditions;
        std::vector<TransitionConstant*> m_Transitions;
        std::vector<BlendTreeConstant*> m_Trees;
        std::vector<StateConstant*> m_States;
        std::map<const BlendTreeConstant*, uint32_t> m_FirstLeaf;
        std::vector<float> m_ClipLengths;
        std::unique_ptr<ClipTable> m_Clips;
        StateMachineConstant* m_Machine = nullptr;
        StateMachineMemory* m_Memory = nullptr;
        StateMachineWorkspace* m_Workspace = nullptr;
        StateMachineOutput* m_Output = nullptr;
        GotoStateInfo m_Info;
        // Four entries, so the machines built here can have at most four motion sets.
        float m_Timing[4] = {1.0f, 1.0f, 1.0f, 1.0f};
        // Nothing in the fixture clears these flags between steps; once set, a flag stays set for
        // the rest of the test.
        bool m_ResetStorage[8] = {};
        bool* m_ResetFlags = m_ResetStorage;
    };

    ConditionResult Check(const TransitionConstant* transition, const Parameters& parameters, float previous,
        float time)
    {
        // Evaluates a transition without a machine. Exit times are judged by the span from the
        // previous to the current time, so both are needed; parameter conditions ignore them.
        ConditionContext context;
        context.m_Values = parameters.m_Values;
        context.m_PreviousStateTime = previous;
        context.m_StateTime = time;
        return EvaluateConditions(transition, context, parameters.m_Constant);
    }
}

TEST_F(KintraStateMachines, ParameterConditions)
{
    m_Parameters.SetBool(kGo, true);
    m_Parameters.SetBool(kFire, true);
    m_Parameters.SetInt(kCount, 3);
    m_Parameters.SetFloat(kLevel, 2.5f);
    m_Parameters.SetFloat(kBlend, 3.0f);
    struct Case
    {
        const char* label;
        uint32_t mode;
        uint32_t id;
        float threshold;
        bool passes;
    };
    // Comparisons are strict: 3 > 3 and 2.5 < 2.5 both fail. An int is compared with the threshold
    // as a fraction, since 3 < 3.5 passes while a threshold cut to 3 would not. A bool fails under
    // greater even with threshold -1, and an unknown id fails even for "if not", so a missing
    // parameter is not the same as a false one.
    const Case cases[] = {
        {"if true", kConditionModeIf, kGo, 0, true},
        {"if false", kConditionModeIf, kA, 0, false},
        {"if trigger", kConditionModeIf, kFire, 0, true},
        {"if not false", kConditionModeIfNot, kA, 0, true},
        {"if not true", kConditionModeIfNot, kGo, 0, false},
        {"greater int", kConditionModeGreater, kCount, 2, true},
        {"greater int equal", kConditionModeGreater, kCount, 3, false},
        {"greater float", kConditionModeGreater, kLevel, 2.4f, true},
        {"less float", kConditionModeLess, kLevel, 2.5f, false},
        {"less int", kConditionModeLess, kCount, 3.5f, true},
        {"greater on a bool", kConditionModeGreater, kGo, -1, false},
        {"equals int", kConditionModeEquals, kCount, 3, true},
        {"not equal int", kConditionModeNotEqual, kCount, 3, false},
        {"not equal other", kConditionModeNotEqual, kCount, 4, true},
        // Equals reads the ints at the parameter's slot whatever its type: slot 0 holds 3.
        {"equals float inside the ints", kConditionModeEquals, kLevel, 3, true},
        // The second float's slot lies past the one int: the condition fails.
        {"equals float past the ints", kConditionModeEquals, kBlend, 3, false},
        {"not equal float past the ints", kConditionModeNotEqual, kBlend, 7, false},
        {"unknown parameter", kConditionModeIfNot, kUnknown, 0, false},
        {"mode 0", 0, kGo, 0, false},
        {"mode 8", 8, kGo, 0, false},
    };
    for (const Case& c : cases)
    {
        const TransitionConstant* transition = Transition(0, {Condition(c.mode, c.id, c.threshold)});
        EXPECT_EQ(Check(transition, m_Parameters, 0, 0).m_Passed, c.passes) << c.label;
    }

    // An empty list does not pass, so a transition without conditions would never start by itself.
    // With several conditions every one must pass, as the last two checks show.
    EXPECT_FALSE(Check(Transition(0, {}), m_Parameters, 0, 0).m_Passed) << "no conditions";
    EXPECT_TRUE(Check(Transition(0, {Condition(kConditionModeIf, kGo), Condition(kConditionModeIf, kFire)}),
        m_Parameters, 0, 0).m_Passed);
    EXPECT_FALSE(Check(Transition(0, {Condition(kConditionModeIf, kGo), Condition(kConditionModeIf, kA)}),
        m_Parameters, 0, 0).m_Passed);
}

TEST_F(KintraStateMachines, ExitTimeConditions)
{
    struct Case
    {
        float exitTime;
        float previous;
        float time;
        bool passes;
        float remainder;
    };
    // An exit time below 1 is met again in each loop. From 1.9 to 2.1 the time crosses 1.95, 0.15
    // before the end of the step, and 2.05, 0.05 before it, but not 2.75. An exit time above 1
    // counts as absolute and must lie strictly after the previous time: starting at exactly 2.5
    // fails, so a crossing is not reported twice.
    const Case cases[] = {
        {0.75f, 0.7f, 0.8f, true, 0.05f},
        {0.75f, 0.8f, 0.9f, false, 0},
        // Looping from 1.9 to 2.1: fractions 0.9 and 0.1.
        {0.75f, 1.9f, 2.1f, false, 0},
        {0.95f, 1.9f, 2.1f, true, 0.15f},
        {0.05f, 1.9f, 2.1f, true, 0.05f},
        // Past 1: passes once, when the time crosses it.
        {2.5f, 2.4f, 2.6f, true, 0.1f},
        {2.5f, 2.6f, 2.8f, false, 0},
        {2.5f, 3.4f, 3.6f, false, 0},
        {2.5f, 2.5f, 2.7f, false, 0},
    };
    for (const Case& c : cases)
    {
        const TransitionConstant* transition = Transition(0, {Condition(kConditionModeExitTime, 0, 0, c.exitTime)});
        const ConditionResult result = Check(transition, m_Parameters, c.previous, c.time);
        EXPECT_EQ(result.m_Passed, c.passes) << c.exitTime << " " << c.previous << " " << c.time;
        if (c.passes)
        {
            EXPECT_NEAR(result.m_ExitTimeRemainder, c.remainder, kTolerance) << c.exitTime;
        }
    }
    // The remainder is that of the last exit-time condition.
    const TransitionConstant* two = Transition(0, {Condition(kConditionModeExitTime, 0, 0, 0.72f),
                                                      Condition(kConditionModeExitTime, 0, 0, 0.75f)});
    // The first condition alone would leave 0.8 - 0.72 = 0.08; the result is 0.8 - 0.75 = 0.05
    // from the second.
    EXPECT_NEAR(Check(two, m_Parameters, 0.7f, 0.8f).m_ExitTimeRemainder, 0.05f, kTolerance);
}

TEST_F(KintraStateMachines, LookupsAddressStatesTransitionsAndTrees)
{
    TransitionConstant* first = Transition(1, {});
    TransitionConstant* last = Transition(2, {});
    // Fills the id range that belongs to a state's own transitions. The last slot holds a
    // different record, so the lookup at 19999 shows that the boundary with the any-state ids is
    // exact.
    std::vector<TransitionConstant*> many(20000, first);
    many[19999] = last;
    BlendTreeConstant* tree = Clip(1);
    State(10, {tree}, many);
    State(20, {nullptr});
    State(10, {nullptr});
    TransitionConstant* anyFirst = Transition(3, {});
    Build(1, {anyFirst, Transition(4, {})});

    const StateConstant* state = m_Machine->m_StateConstantArray[0].Get();
    // Ids below 20000 are the state's own transitions, and those from 20000 index the any-state
    // list. 30000, the id of a jump, has no record, and neither has an id that would be negative
    // as a signed int.
    EXPECT_EQ(GetTransitionConstant(m_Machine, state, 30000), nullptr);
    EXPECT_EQ(GetTransitionConstant(m_Machine, state, 0x80000000u), nullptr);
    EXPECT_EQ(GetTransitionConstant(m_Machine, state, 20000), anyFirst);
    EXPECT_EQ(GetTransitionConstant(m_Machine, state, 19999), last);
    EXPECT_EQ(GetTransitionConstant(m_Machine, state, 0), first);

    // Name ids are 10, 20, 10; path ids one more.
    EXPECT_EQ(GetStateIndex(m_Machine, 10), 0);
    EXPECT_EQ(GetStateIndex(m_Machine, 21), 1);
    // States 0 and 2 share both ids, and the lowest index wins.
    EXPECT_EQ(GetStateIndex(m_Machine, 11), 0);
    EXPECT_EQ(GetStateIndex(m_Machine, 99), -1);

    EXPECT_EQ(GetBlendTreeConstant(state, 0), tree);
    EXPECT_EQ(GetBlendTreeConstant(m_Machine->m_StateConstantArray[1].Get(), 0), nullptr);
}

TEST_F(KintraStateMachines, StateBuilderIndexesTreesAndListsLeaves)
{
    TreeBuilder builder(m_Allocator);
    const uint32_t root = builder.Node1d(kLevel, {0, 1});
    builder.Children(root, {builder.Leaf(7), builder.Leaf(8)});
    BlendTreeConstant* two = builder.Build();
    m_Trees.push_back(two);
    BlendTreeConstant* one = Clip(1);

    BlendTreeConstant* trees[] = {two, nullptr, one};
    // Called directly instead of through State, with arguments that differ from that helper's
    // fixed ones, so that a swapped pair would show in the field checks below.
    StateConstant* state = CreateStateConstant(nullptr, 0, -2.0f, false, true, 0.5f, trees, 3, 1, 2, 3, true,
        m_Allocator);
    m_States.push_back(state);
    ASSERT_EQ(state->m_MotionSetCount, 3u);
    // The trees are stored without gaps and each motion set holds an index into them, or -1 for
    // none: {two, null, one} becomes {0, -1, 1}.
    EXPECT_EQ(state->m_BlendTreeConstantIndexArray[0], 0);
    EXPECT_EQ(state->m_BlendTreeConstantIndexArray[1], -1);
    EXPECT_EQ(state->m_BlendTreeConstantIndexArray[2], 1);
    ASSERT_EQ(state->m_BlendTreeCount, 2u);
    EXPECT_EQ(state->m_BlendTreeConstantArray[0].Get(), two);
    EXPECT_EQ(state->m_BlendTreeConstantArray[1].Get(), one);
    ASSERT_EQ(state->m_LeafInfoArray[0].m_Count, 2u);
    EXPECT_EQ(state->m_LeafInfoArray[0].m_IDArray[0], 7u);
    EXPECT_EQ(state->m_LeafInfoArray[0].m_IDArray[1], 8u);
    EXPECT_EQ(state->m_LeafInfoArray[1].m_Count, 0u);
    EXPECT_TRUE(state->m_LeafInfoArray[1].m_IDArray.IsNull());
    EXPECT_EQ(state->m_LeafInfoArray[2].m_Count, 1u);
    // The builder leaves the offset at 0; it has to be assigned afterwards, as State does for its
    // trees.
    EXPECT_EQ(state->m_LeafInfoArray[2].m_IndexOffset, 0u);
    EXPECT_EQ(state->m_Speed, -2.0f);
    EXPECT_FALSE(state->m_IKOnFeet);
    EXPECT_TRUE(state->m_Mirror);
    EXPECT_EQ(state->m_CycleOffset, 0.5f);
    EXPECT_EQ(state->m_NameID, 1u);
    EXPECT_EQ(state->m_PathID, 2u);
    EXPECT_EQ(state->m_TagID, 3u);
    EXPECT_TRUE(state->m_Loop);
    EXPECT_EQ(state->m_TransitionConstantCount, 0u);
}

TEST_F(KintraStateMachines, RuntimeObjectsAreSizedByTheMachine)
{
    // A machine without motion sets or states.
    Build(0);
    EXPECT_EQ(m_Workspace->m_BlendTreeSet->m_Count, 0u);
    EXPECT_EQ(m_Workspace->m_BlendTreeSet->m_InputArray, nullptr);
    EXPECT_EQ(m_Output->m_CurrentState.m_MotionSetClipListArray, nullptr);
    EXPECT_EQ(m_Output->m_NextState.m_MotionSetClipListArray, nullptr);
    EXPECT_TRUE(m_Memory->m_MotionSetAutoWeightArray.IsNull());
    // The step has to return without touching a state or a list, as there are none.
    Step(0.1f);

    // Capacity 0: lists without arrays.
    TreeBuilder builder(m_Allocator);
    const uint32_t root = builder.Node1d(kLevel, {0, 1, 2});
    builder.Children(root, {builder.Leaf(1), builder.Leaf(2), builder.Leaf(3)});
    m_Trees.push_back(builder.Build());
    State(1, {m_Trees.back(), nullptr}, {}, 1.0f);
    State(2, {nullptr, nullptr});
    // A second machine beside the fixture's own, with default state 1 and two motion sets. It
    // borrows the fixture's states, so it must be destroyed before TearDown frees them.
    StateMachineConstant* machine = CreateStateMachineConstant(m_States.data(), 2, 1, nullptr, 0, 2, m_Allocator);
    StateMachineOutput* empty = CreateStateMachineOutput(machine, 0, m_Allocator);
    ASSERT_NE(empty->m_CurrentState.m_MotionSetClipListArray, nullptr);
    EXPECT_EQ(empty->m_CurrentState.m_MotionSetClipListArray[1].m_WeightArray, nullptr);
    StateMachineWorkspace* workspace = CreateStateMachineWorkspace(machine, 2, m_Allocator);
    ASSERT_EQ(workspace->m_BlendTreeSet->m_Count, 2u);
    // No state has a tree on motion set 1, yet its memory has room for 4 nodes: a root and three
    // leaves, the largest tree of the machine.
    EXPECT_EQ(workspace->m_BlendTreeSet->m_MemoryArray[1]->m_Count, 4u);
    EXPECT_EQ(workspace->m_BlendTreeSet->m_OutputArray[0]->m_MaxBlendedClip, 2u);
    // Both pointers start out null and are the caller's to fill in, which Build does for the
    // fixture's workspace.
    EXPECT_EQ(workspace->m_Values, nullptr);
    EXPECT_EQ(workspace->m_TriggerResetArray, nullptr);

    // A new memory starts in the default state, outside any transition, with nothing pending.
    StateMachineMemory* memory = CreateStateMachineMemory(machine, m_Allocator);
    EXPECT_EQ(memory->m_CurrentStateIndex, 1u);
    EXPECT_EQ(memory->m_MotionSetCount, 2u);
    EXPECT_FALSE(memory->m_InTransition);
    EXPECT_FALSE(memory->m_ActiveGotoState);
    EXPECT_EQ(memory->m_TransitionId, 0u);
    EXPECT_FALSE(memory->m_MotionSetAutoWeightArray.IsNull());

    DestroyStateMachineMemory(memory, m_Allocator);
    DestroyStateMachineWorkspace(workspace, m_Allocator);
    DestroyStateMachineOutput(empty, m_Allocator);
    DestroyStateMachineConstant(machine, m_Allocator);
    // Null must be accepted throughout, since TearDown passes null for whatever a test did not
    // build.
    DestroyStateMachineOutput(nullptr, m_Allocator);
    DestroyStateMachineWorkspace(nullptr, m_Allocator);
    DestroyStateMachineMemory(nullptr, m_Allocator);
    DestroyBlendTreeSet(nullptr, m_Allocator);
    DestroyStateConstant(nullptr, m_Allocator);
    DestroyStateMachineConstant(nullptr, m_Allocator);
}

TEST_F(KintraStateMachines, OlderStateFieldNameIsAccepted)
{
    RegisterStateConstantConversions();
    // Renames are keyed by type and current field name and hold the set of older names, so data
    // saved with m_ID still loads into m_PathID.
    const auto& renames = GetSerializationRenames().fieldNames;
    const auto found = renames.find(std::make_pair("StateConstant", "m_PathID"));
    ASSERT_NE(found, renames.end());
    EXPECT_EQ(found->second.count("m_ID"), 1u);
    // The registered names live in a table outside the test, so they are cleared to keep other
    // tests from seeing them.
    ClearAllowNameConversions();
}

TEST_F(KintraStateMachines, ExitTimeStartCarriesTheOvershootIntoTheDestination)
{
    // A lasts 2 s, B 4 s; the transition lasts 0.3 of A's normalized time.
    State(1, {Clip(2)}, {Transition(1, {Condition(kConditionModeExitTime, 0, 0, 0.75f)}, 0.3f, 0.1f)});
    State(2, {Clip(4)});
    Build(1);
    // Starts A just before its exit time. The step of 0.2 s is 0.1 of its 2 s, which takes the
    // time from 0.7 to 0.8, past 0.75 by 0.05.
    m_Memory->m_CurrentStatePreviousTime = 0.7f;
    Step(0.2f);

    EXPECT_NEAR(m_Output->m_CurrentState.m_StateTime, 0.8f, kTolerance);
    ASSERT_TRUE(m_Memory->m_InTransition);
    EXPECT_EQ(m_Memory->m_TransitionId, 0u);
    EXPECT_EQ(m_Memory->m_NextStateIndex, 1u);
    EXPECT_FALSE(m_Memory->m_InInterruptedTransition);
    // Overshoot 0.05 of A's time: 0.1 s, a fortieth of B.
    EXPECT_NEAR(m_Output->m_NextState.m_StateTime, 0.1f + 0.05f * 2.0f / 4.0f, kTolerance);
    // The previous time lies one full step back, 0.125 - 0.05 = 0.075, even though the transition
    // began within the step.
    EXPECT_NEAR(m_Output->m_NextState.m_PreviousStateTime, 0.125f - 0.2f / 4.0f, kTolerance);
    EXPECT_FALSE(m_Memory->m_ActiveGotoState);
    EXPECT_EQ(m_Info.m_TimeOffset, 0.0f);
    // The progress counts the step less the overshoot: (0.1 - 0.05) / 0.3, about 0.167.
    const float first = (0.2f / 2.0f - 0.05f) / 0.3f;
    EXPECT_NEAR(m_Memory->m_TransitionTime, first, kTolerance);
    EXPECT_NEAR(m_Output->m_BlendFactor, first, kTolerance);
    EXPECT_NEAR(m_Memory->m_NextStateDuration, 4.0f, kTolerance);
    EXPECT_EQ(m_Output->m_NextState.m_MotionSetClipListArray[0].m_Count, 1u);
    EXPECT_EQ(m_Output->m_NextState.m_MotionSetClipListArray[0].m_ClipIndexArray[0], 1);

    // Each further step adds 0.1 / 0.3, so two bring the progress to about 0.83 and the third
    // takes it past 1.
    Step(0.2f);
    Step(0.2f);
    EXPECT_NEAR(m_Memory->m_TransitionTime, first + 2 * (0.1f / 0.3f), kTolerance);
    EXPECT_NEAR(m_Output->m_NextState.m_StateTime, 0.125f + 2 * 0.05f, kTolerance);
    Step(0.2f);
    EXPECT_FALSE(m_Memory->m_InTransition);
    // In the completing frame the blend factor is exactly 1 although the memory already names B as
    // current. B keeps its time, 0.125 + 0.15 = 0.275, instead of starting again.
    EXPECT_EQ(m_Output->m_BlendFactor, 1.0f);
    EXPECT_EQ(m_Memory->m_CurrentStateIndex, 1u);
    EXPECT_EQ(m_Memory->m_NextStateIndex, 1u);
    EXPECT_NEAR(m_Memory->m_CurrentStatePreviousTime, 0.125f + 3 * 0.05f, kTolerance);
    EXPECT_NEAR(m_Memory->m_CurrentStateDuration, 4.0f, kTolerance);
    EXPECT_EQ(m_Memory->m_TransitionTime, 0.0f);
    EXPECT_EQ(m_Memory->m_TransitionDuration, 0.0f);
}

TEST_F(KintraStateMachines, AnyStateTransitionsComeFirstAndInterruptOnlyByPriority)
{
    // A duration of 5 keeps the transitions running through all the steps, so a change of
    // transition can come only from an interruption.
    State(1, {Clip(1)}, {Transition(3, {Condition(kConditionModeIf, kC)}, 5.0f)});
    State(2, {Clip(1)});
    State(3, {Clip(1)});
    State(4, {Clip(1)});
    TransitionConstant* toTwo = Transition(2, {Condition(kConditionModeIf, kA)}, 5.0f);
    TransitionConstant* toOne = Transition(1, {Condition(kConditionModeIf, kB)}, 5.0f);
    Build(1, {toTwo, toOne});

    // Both pass: index 0 starts.
    m_Parameters.SetBool(kA, true);
    m_Parameters.SetBool(kB, true);
    m_Parameters.SetBool(kC, true);
    Step(0.1f);
    // The state's own transition passes too, on kC, but any-state transitions are looked at first
    // and the first of those that pass is taken.
    EXPECT_EQ(m_Memory->m_TransitionId, 20000u);
    EXPECT_EQ(m_Memory->m_NextStateIndex, 2u);

    // While 20001 runs, the state's transition cannot interrupt it.
    m_Memory->m_TransitionId = 20001;
    m_Memory->m_NextStateIndex = 1;
    m_Parameters.SetBool(kA, false);
    // kC is still true, so the state's transition would pass if it were considered. kA was cleared
    // so that any-state transition 0 cannot step in here.
    Step(0.1f);
    EXPECT_EQ(m_Memory->m_TransitionId, 20001u);
    EXPECT_EQ(m_Memory->m_NextStateIndex, 1u);
    EXPECT_FALSE(m_Memory->m_InInterruptedTransition);
    const float progress = m_Memory->m_TransitionTime;

    // Any-state transition 0 can, and the progress restarts.
    m_Parameters.SetBool(kA, true);
    // The progress was about 0.04 after two steps and now is 0.02, that of a single step, so the
    // interrupting transition starts from 0.
    Step(0.1f);
    EXPECT_EQ(m_Memory->m_TransitionId, 20000u);
    EXPECT_EQ(m_Memory->m_NextStateIndex, 2u);
    EXPECT_TRUE(m_Memory->m_InInterruptedTransition);
    EXPECT_LT(m_Memory->m_TransitionTime, progress);
    EXPECT_NEAR(m_Memory->m_TransitionTime, 0.1f / 5.0f, kTolerance);

    // An atomic transition is not interrupted.
    m_Memory->m_TransitionId = 20001;
    m_Memory->m_NextStateIndex = 1;
    // The machine links to this record, so the flag takes effect without a rebuild. kA is still
    // true, so only the flag keeps transition 20000 from interrupting.
    toOne->m_Atomic = true;
    Step(0.1f);
    EXPECT_EQ(m_Memory->m_TransitionId, 20001u);
}

TEST_F(KintraStateMachines, StateTransitionsInterruptOnlyWithALowerIndex)
{
    State(1, {Clip(1)}, {Transition(1, {Condition(kConditionModeIf, kA)}, 5.0f),
                            Transition(2, {Condition(kConditionModeIf, kB)}, 5.0f)});
    State(2, {Clip(1)});
    State(3, {Clip(1)});
    Build(1);
    m_Parameters.SetBool(kB, true);
    Step(0.1f);
    EXPECT_EQ(m_Memory->m_TransitionId, 1u);
    // Index 1 is running and index 0 begins to pass. kB stays true throughout, so the later steps
    // also show that index 1 cannot displace index 0.
    m_Parameters.SetBool(kA, true);
    Step(0.1f);
    EXPECT_EQ(m_Memory->m_TransitionId, 0u);
    EXPECT_EQ(m_Memory->m_NextStateIndex, 1u);
    EXPECT_TRUE(m_Memory->m_InInterruptedTransition);
    // Nothing has a higher priority than transition 0.
    m_Parameters.SetBool(kA, false);
    // The running transition's own condition no longer holds, yet it goes on: conditions decide
    // the start, not the continuation.
    Step(0.1f);
    EXPECT_EQ(m_Memory->m_TransitionId, 0u);
    EXPECT_EQ(m_Memory->m_NextStateIndex, 1u);
}

TEST_F(KintraStateMachines, ASelfTransitionNeedsPermission)
{
    // Both transitions pass on the same parameter. The one to the current state comes first but is
    // skipped, so the search has to go on to index 1 and not stop there.
    TransitionConstant* self = Transition(0, {Condition(kConditionModeIf, kGo)});
    State(1, {Clip(1)}, {self, Transition(1, {Condition(kConditionModeIf, kGo)})});
    State(2, {Clip(1)});
    Build(1);
    m_Parameters.SetBool(kGo, true);
    Step(0.1f);
    EXPECT_EQ(m_Memory->m_TransitionId, 1u);
    EXPECT_EQ(m_Memory->m_NextStateIndex, 1u);

    // Puts the machine back in state 0 outside a transition, which leaves the permission as the
    // one difference from the first step.
    m_Memory->m_InTransition = false;
    m_Memory->m_TransitionId = 0;
    self->m_CanTransitionToSelf = true;
    Step(0.1f);
    EXPECT_TRUE(m_Memory->m_InTransition);
    EXPECT_EQ(m_Memory->m_TransitionId, 0u);
    EXPECT_EQ(m_Memory->m_NextStateIndex, 0u);
}

TEST_F(KintraStateMachines, TriggersResetWhenTheirTransitionCompletes)
{
    State(1, {Clip(1)}, {Transition(1, {Condition(kConditionModeIf, kFire), Condition(kConditionModeIf, kGo)}, 0.5f)});
    State(2, {Clip(1)});
    Build(1);
    m_Parameters.SetBool(kFire, true);
    m_Parameters.SetBool(kGo, true);
    // The reset flags are indexed by the parameter's slot among the bools, not by its id.
    const uint32_t fire = m_Parameters.Entry(kFire).m_Index;
    const uint32_t go = m_Parameters.Entry(kGo).m_Index;

    // Steps of 0.4 of the transition.
    Step(0.2f);
    ASSERT_TRUE(m_Memory->m_InTransition);
    EXPECT_FALSE(m_ResetStorage[fire]);
    // Progress goes 0.4, 0.8, 1.2. The flag is raised in the third step, when the transition ends,
    // so the trigger still reads as true while it runs.
    Step(0.2f);
    EXPECT_TRUE(m_Memory->m_InTransition);
    EXPECT_FALSE(m_ResetStorage[fire]);
    Step(0.2f);
    EXPECT_FALSE(m_Memory->m_InTransition);
    EXPECT_TRUE(m_ResetStorage[fire]);
    // A plain bool is not a trigger.
    EXPECT_FALSE(m_ResetStorage[go]);
}

TEST_F(KintraStateMachines, AutoWeightsFollowTheStatesThatUseEachMotionSet)
{
    // A plays on motion sets 0 and 1, B on 0 and 2.
    State(1, {Clip(1), Clip(1), nullptr}, {Transition(1, {Condition(kConditionModeIf, kGo)}, 1.0f)});
    State(2, {Clip(1), nullptr, Clip(1)});
    Build(3);
    // With timing weight 0 on the upper sets the state's length is that of set 0 alone, 1 s, so a
    // step of 0.25 s gives a blend factor of 0.25. The auto weights do not depend on these timing
    // weights: set 1 still reaches 1.
    m_Timing[1] = 0.0f;
    m_Timing[2] = 0.0f;
    Step(0.1f);
    // Taken once and read again after the next step, since the array is updated in place.
    const float* weights = m_Memory->m_MotionSetAutoWeightArray.Get();
    EXPECT_FLOAT_EQ(weights[0], 1.0f);
    EXPECT_FLOAT_EQ(weights[1], 1.0f);
    EXPECT_FLOAT_EQ(weights[2], 0.0f);

    m_Parameters.SetBool(kGo, true);
    Step(0.25f);
    ASSERT_TRUE(m_Memory->m_InTransition);
    EXPECT_NEAR(m_Output->m_BlendFactor, 0.25f, kTolerance);
    EXPECT_FLOAT_EQ(weights[0], 1.0f);
    // A set that both states use adds up to 0.75 + 0.25 = 1. Set 1 is used by A alone and follows
    // its share 0.75; set 2 is used by B alone and follows 0.25.
    EXPECT_NEAR(weights[1], 0.75f, kTolerance);
    EXPECT_NEAR(weights[2], 0.25f, kTolerance);
}

TEST_F(KintraStateMachines, JumpsWaitForTheirTargetAndAreNotInterrupted)
{
    State(1, {Clip(1)}, {Transition(1, {Condition(kConditionModeIf, kGo)})});
    State(2, {Clip(2)});
    State(3, {Clip(4)});
    Build(1);

    // With a target that no state matches, the request is neither carried out nor dropped; it
    // stays active for a later step.
    m_Info.m_StateID = kUnknown;
    m_Memory->m_ActiveGotoState = true;
    Step(0.1f);
    EXPECT_TRUE(m_Memory->m_ActiveGotoState);
    EXPECT_FALSE(m_Memory->m_InTransition);

    // State 3 by its path id, half a transition already done.
    m_Info.m_StateID = 3 + 1;
    // The transition time of 0.1 counts on both sides. The progress starts there and gains 0.1 /
    // 0.5, giving 0.3; the target starts at 0.25 + 0.1 = 0.35 and gains 0.1 / 4 from this step.
    m_Info.m_NormalizedTime = 0.25f;
    m_Info.m_TransitionDuration = 0.5f;
    m_Info.m_TransitionTime = 0.1f;
    Step(0.1f);
    EXPECT_FALSE(m_Memory->m_ActiveGotoState);
    ASSERT_TRUE(m_Memory->m_InTransition);
    // A jump has no transition record, so this id stands for it, and GetTransitionConstant returns
    // null for it.
    EXPECT_EQ(m_Memory->m_TransitionId, 30000u);
    EXPECT_EQ(m_Memory->m_NextStateIndex, 2u);
    EXPECT_NEAR(m_Memory->m_TransitionTime, 0.1f + 0.1f / 0.5f, kTolerance);
    EXPECT_NEAR(m_Output->m_NextState.m_StateTime, 0.35f + 0.1f / 4.0f, kTolerance);

    // A passing transition does not interrupt the jump, which then completes.
    m_Parameters.SetBool(kGo, true);
    Step(0.1f);
    EXPECT_EQ(m_Memory->m_TransitionId, 30000u);
    EXPECT_EQ(m_Memory->m_NextStateIndex, 2u);
    // The progress was 0.5 after the step above; three more steps give 0.7, 0.9 and 1.1, and the
    // last completes the jump.
    for (int i = 0; i < 3; ++i)
        Step(0.1f);
    EXPECT_FALSE(m_Memory->m_InTransition);
    EXPECT_EQ(m_Memory->m_CurrentStateIndex, 2u);

    // A jump of no duration completes at once.
    m_Parameters.SetBool(kGo, false);
    // Name id 1 is state 0. Its transition fires on kGo, which is why the parameter was cleared
    // first.
    m_Info.m_StateID = 1;
    m_Info.m_TransitionDuration = 0.0f;
    m_Info.m_NormalizedTime = 0.5f;
    m_Info.m_TransitionTime = 0.0f;
    m_Memory->m_ActiveGotoState = true;
    // Start, completion and the change of state all fall in one step. The time still advances: 0.5
    // + 0.1 / 1 = 0.6.
    Step(0.1f);
    EXPECT_FALSE(m_Memory->m_InTransition);
    EXPECT_EQ(m_Memory->m_CurrentStateIndex, 0u);
    EXPECT_NEAR(m_Memory->m_CurrentStatePreviousTime, 0.6f, kTolerance);
}

TEST_F(KintraStateMachines, AMachineWithoutStatesDrivesNoMotionSet)
{
    Build(2);
    // Nonzero values go in first, so the zeros below must have been written by the step.
    m_Memory->m_MotionSetAutoWeightArray[0] = 0.5f;
    m_Memory->m_MotionSetAutoWeightArray[1] = 0.5f;
    m_Output->m_BlendFactor = 0.5f;
    Step(0.1f);
    EXPECT_EQ(m_Memory->m_MotionSetAutoWeightArray[0], 0.0f);
    EXPECT_EQ(m_Memory->m_MotionSetAutoWeightArray[1], 0.0f);
    EXPECT_EQ(m_Output->m_BlendFactor, 0.0f);
}

TEST_F(KintraStateMachines, StateClipsTakeTheStatesSpeedMirrorAndOffset)
{
    TreeBuilder builder(m_Allocator);
    const uint32_t root = builder.Node1d(kLevel, {0, 1});
    // The two leaves differ in direction, mirror and offset, so that each rule gives a different
    // result for them: one plays forwards unmirrored with offset 0.25, the other backwards
    // mirrored with offset 0.
    builder.Children(root, {builder.Leaf(7, 1.0f, false, 0.25f), builder.Leaf(8, -1.0f, true)});
    BlendTreeConstant* tree = builder.Build();
    m_Trees.push_back(tree);
    m_FirstLeaf[tree] = 0;
    m_ClipLengths = {2, 4};
    BlendTreeConstant* trees[] = {tree};
    StateConstant* state = CreateStateConstant(nullptr, 0, -2.0f, false, true, 0.5f, trees, 1, 1, 2, 0, true,
        m_Allocator);
    // Moves the leaves to places 5 and 6 of the clip table. The five entries before them get
    // length 9, so ignoring the offset would show in the duration.
    state->m_LeafInfoArray[0].m_IndexOffset = 5;
    m_States.push_back(state);
    m_ClipLengths = {9, 9, 9, 9, 9, 2, 4};
    Build(1);
    m_Parameters.SetFloat(kLevel, 0.5f);
    Step(0.3f);

    const MotionSetClipList& list = m_Output->m_CurrentState.m_MotionSetClipListArray[0];
    ASSERT_EQ(list.m_Count, 2u);
    EXPECT_EQ(list.m_ClipIndexArray[0], 5);
    EXPECT_EQ(list.m_ClipIndexArray[1], 6);
    // Negative speed flips every clip's direction; the state's mirror flips every clip's mirror.
    EXPECT_TRUE(list.m_ReverseArray[0]);
    EXPECT_FALSE(list.m_ReverseArray[1]);
    EXPECT_TRUE(list.m_MirrorArray[0]);
    EXPECT_FALSE(list.m_MirrorArray[1]);
    // The state's offset adds to the leaf's: 0.25 + 0.5 = 0.75 and 0 + 0.5 = 0.5. Two reversals
    // cancel, as do two mirrors, which is why the second clip plays forwards and unmirrored.
    EXPECT_FLOAT_EQ(list.m_CycleOffsetArray[0], 0.75f);
    EXPECT_FLOAT_EQ(list.m_CycleOffsetArray[1], 0.5f);
    EXPECT_FLOAT_EQ(list.m_WeightArray[0], 0.5f);
    EXPECT_FALSE(m_Output->m_CurrentState.m_IKOnFeet);
    // Length 0.5 * 2 + 0.5 * 4 = 3 s at speed 2.
    EXPECT_NEAR(m_Memory->m_CurrentStateDuration, 1.5f, kTolerance);
    // The time goes forward, 0.3 / 1.5 = 0.2, even at negative speed; the direction is carried by
    // the reverse flags.
    EXPECT_NEAR(m_Output->m_CurrentState.m_StateTime, 0.2f, kTolerance);
}

TEST_F(KintraStateMachines, StatesWithoutSpeedOrLength)
{
    State(1, {Clip(2)}, {}, 0.0f);
    State(2, {nullptr}, {}, 0.0f);
    Build(1);
    // Speed 0 with a length: the time stands still.
    Step(0.5f);
    // Length over speed is 2 / 0, which is infinite, and a step divided by that moves the time by
    // 0.
    EXPECT_TRUE(std::isinf(m_Memory->m_CurrentStateDuration));
    EXPECT_EQ(m_Output->m_CurrentState.m_StateTime, 0.0f);
    // Neither speed nor length: duration 0, the time runs in seconds.
    m_Memory->m_CurrentStateIndex = 1;
    Step(0.5f);
    // A duration of 0 cannot divide the step, so the 0.5 s are added as they are.
    EXPECT_EQ(m_Memory->m_CurrentStateDuration, 0.0f);
    EXPECT_FLOAT_EQ(m_Output->m_CurrentState.m_StateTime, 0.5f);
    EXPECT_EQ(m_Output->m_CurrentState.m_MotionSetClipListArray[0].m_Count, 0u);
}

TEST_F(KintraStateMachines, LeafSearchDropsEntriesNotInTheLeafList)
{
    TreeBuilder builder(m_Allocator);
    const uint32_t root = builder.Node1d(kLevel, {0, 1, 2});
    builder.Children(root, {builder.Leaf(1), builder.Leaf(2), builder.Leaf(3)});
    BlendTreeConstant* tree = builder.Build();
    m_Trees.push_back(tree);
    m_FirstLeaf[tree] = 0;
    m_ClipLengths = {1, 1, 1};
    State(1, {tree});
    Build(1);
    // Halfway between the thresholds 1 and 2, so leaves 2 and 3 blend, found at positions 1 and 2
    // of the leaf list.
    m_Parameters.SetFloat(kLevel, 1.5f);
    LeafInfoConstant& leaves = m_States[0]->m_LeafInfoArray[0];
    const MotionSetClipList& list = m_Output->m_CurrentState.m_MotionSetClipListArray[0];

    Step(0.1f);
    ASSERT_EQ(list.m_Count, 2u);
    EXPECT_EQ(list.m_ClipIndexArray[0], 1);
    EXPECT_EQ(list.m_ClipIndexArray[1], 2);

    // Ids out of leaf order: the scan passes clip 3 while finding clip 2, so clip 3 is dropped.
    leaves.m_IDArray[0] = 3;
    // The search moves forward only and carries on from the last match, so it relies on leaf ids
    // standing in the order in which the tree gives its clips. In {3, 2, 1} clip 2 is found at
    // position 1, and nothing after that matches 3.
    leaves.m_IDArray[1] = 2;
    leaves.m_IDArray[2] = 1;
    Step(0.1f);
    ASSERT_EQ(list.m_Count, 1u);
    EXPECT_EQ(list.m_ClipIndexArray[0], 1);

    // A first entry not found ends the list.
    leaves.m_IDArray[1] = 9;
    Step(0.1f);
    // Clip 3 is present at position 0, but the search for clip 2 has already run through the whole
    // list without a match.
    EXPECT_EQ(list.m_Count, 0u);
}

TEST_F(KintraStateMachines, SynchronisedMotionSetsWeightTheStatesLength)
{
    State(1, {Clip(2), Clip(4), Clip(8)});
    State(2, {Clip(2), nullptr, Clip(8)});
    Build(3);
    m_Timing[1] = 0.5f;
    m_Timing[2] = 0.25f;
    // Calls the tree evaluation directly, so no time advances and the input needs no step length.
    StateMachineInput input;
    input.m_Values = m_Parameters.m_Values;
    input.m_MotionSetTimingWeightArray = m_Timing;
    input.m_GotoStateInfo = &m_Info;
    struct Case
    {
        uint32_t state;
        float length;
    };
    // Every set counts f * w[m] * D_m, f the share the higher sets with a tree leave over.
    const Case cases[] = {
        {0, 0.375f * 1 * 2 + 0.75f * 0.5f * 4 + 0.25f * 8},
        {1, 0.75f * 1 * 2 + 0.25f * 8},
    };
    // Worked from the top set down for state 0: set 2 gives 0.25 * 8 = 2 and leaves 0.75, set 1
    // gives 0.75 * 0.5 * 4 = 1.5 and leaves 0.375, set 0 gives 0.375 * 2 = 0.75, in total 4.25.
    // State 1 has no tree on set 1, which takes no share: 2 + 0.75 * 2 = 3.5.
    for (const Case& c : cases)
    {
        const float length = EvaluateStateBlendTrees(m_States[c.state], &m_Output->m_CurrentState,
            m_Workspace->m_BlendTreeSet, m_Parameters.m_Constant, &input, 0.5f, m_Clips->Get());
        EXPECT_NEAR(length, c.length, kTolerance) << c.state;
        EXPECT_FLOAT_EQ(m_Output->m_CurrentState.m_MotionSetClipListArray[2].m_WeightArray[0], 0.5f);
        // Empties the lists by hand so that the next state's clips do not follow those of this
        // one.
        for (uint32_t m = 0; m < 3; ++m)
            m_Output->m_CurrentState.m_MotionSetClipListArray[m].m_Count = 0;
    }
}

TEST_F(KintraStateMachines, TwoSecondsOfFramesWithASynchronisedLayer)
{
    // A: 2 s on the base set, 1 s on the synchronised set at timing weight 0.5, so
    // 0.5 * 2 + 0.5 * 1 = 1.5 s. Its exit time 0.55 leads into B (3 s, base set only) over 0.2.
    State(1, {Clip(2), Clip(1)}, {Transition(1, {Condition(kConditionModeExitTime, 0, 0, 0.55f)}, 0.2f)});
    State(2, {Clip(3), nullptr});
    Build(2);
    m_Timing[1] = 0.5f;
    const float dt = 1.0f / 60.0f;
    // Taken after Build, so that the comparison at the end covers the 120 steps alone: evaluating
    // a frame must not allocate.
    const int served = m_Allocator.Served();

    struct Expected
    {
        int frame;
        uint32_t current;
        float currentTime;
        bool inTransition;
        float nextTime;
        float blend;
    };
    // A advances 1/90 per frame and passes 0.55 at frame 50 by 1/180 (1/120 s, 1/360 of B). The
    // transition then moves (1/90 - 1/180) / 0.2 = 1/36 and 1/18 per frame after, completing at frame
    // 68; B advances 1/180 per frame.
    const Expected expected[] = {
        {1, 0, 1.0f / 90, false, 0, 0},
        {50, 0, 50.0f / 90, true, 1.0f / 360, 1.0f / 36},
        {60, 0, 60.0f / 90, true, 1.0f / 360 + 10.0f / 180, 1.0f / 36 + 10.0f / 18},
        {67, 0, 67.0f / 90, true, 1.0f / 360 + 17.0f / 180, 1.0f / 36 + 17.0f / 18},
        {68, 1, 68.0f / 90, false, 1.0f / 360 + 18.0f / 180, 1.0f},
        {120, 1, 1.0f / 360 + 70.0f / 180, false, 0, 0},
    };
    // Index of the next expected row. The rows have to be in ascending frame order, because the
    // loop compares against this one row and never looks back.
    size_t check = 0;
    for (int frame = 1; frame <= 120; ++frame)
    {
        Step(dt);
        // The bound is tested first, so that no row past the end is read once the table is used
        // up.
        if (check == sizeof(expected) / sizeof(expected[0]) || expected[check].frame != frame)
            continue;
        const Expected& e = expected[check++];
        // In frame 68 this is still A's time, 68 / 90, although the memory already has B as
        // current: the output describes the frame in which the transition ended.
        EXPECT_NEAR(m_Output->m_CurrentState.m_StateTime, e.currentTime, 1e-4f) << frame;
        EXPECT_EQ(m_Memory->m_InTransition, e.inTransition) << frame;
        EXPECT_NEAR(m_Output->m_BlendFactor, e.blend, 1e-4f) << frame;
        // The next state's time is compared just while a transition runs and in the frame that
        // completes it.
        if (e.frame == 68 || e.inTransition)
        {
            EXPECT_NEAR(m_Output->m_NextState.m_StateTime, e.nextTime, 1e-4f) << frame;
        }
        EXPECT_EQ(m_Memory->m_CurrentStateIndex, e.current) << frame;
        if (e.frame == 60)
        {
            // The synchronised set only A uses fades out with the blend factor.
            EXPECT_NEAR(m_Memory->m_MotionSetAutoWeightArray[1], 1.0f - e.blend, 1e-4f);
            EXPECT_NEAR(m_Memory->m_CurrentStateDuration, 1.5f, kTolerance);
            EXPECT_NEAR(m_Memory->m_NextStateDuration, 3.0f, kTolerance);
        }
    }
    // Shows that all rows were reached; a row with a wrong frame number would otherwise be passed
    // over in silence.
    EXPECT_EQ(check, sizeof(expected) / sizeof(expected[0]));
    // B has no tree on the synchronised set, so that set's timing weight of 0.5 does not shorten
    // it and the full 3 s count.
    EXPECT_NEAR(m_Memory->m_CurrentStateDuration, 3.0f, kTolerance);
    EXPECT_EQ(m_Allocator.Served(), served);
}
