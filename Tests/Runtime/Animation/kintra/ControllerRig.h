/*
 * Turns short descriptions of values, clips, machines and layers into the linked constants,
 * animation set, binding and runtime records that the evaluation functions take. A test first
 * describes the controller through the Add calls, Transition and SetAvatar, then calls Build once,
 * and only then reads or writes values and runs frames. Step advances state machines, values and
 * the avatar transform, and WritePhase turns the resulting values into a skeleton pose. Both
 * phases work on the same memory, workspace and output records, so results carry over from one
 * call to the next. The order of the value list ties the parts together: curves, layer masks and
 * value constants are matched by position in it.
 */
#pragma once
// A bound controller built in code: animated values, clips with the value each curve drives, state
// machines of one-clip states, layers, the animation set, the controller-avatar binding and every
// runtime record an Animator makes, evaluated frame by frame in the order of the Animator's jobs.

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "Runtime/Animation/kintra/AnimationSet.h"
#include "Runtime/Animation/kintra/AvatarConstant.h"
#include "Runtime/Animation/kintra/AvatarPosePasses.h"
#include "Runtime/Animation/kintra/AvatarRuntime.h"
#include "Runtime/Animation/kintra/BlendTree.h"
#include "Runtime/Animation/kintra/ControllerAvatarBinding.h"
#include "Runtime/Animation/kintra/ControllerConstant.h"
#include "Runtime/Animation/kintra/ControllerEvaluation.h"
#include "Runtime/Animation/kintra/MuscleClipSampling.h"
#include "Runtime/Animation/kintra/StateMachine.h"
#include "Runtime/Animation/kintra/ValueArray.h"
#include "Tests/Runtime/Animation/kintra/BlendTreeBuilder.h"
#include "Tests/Runtime/Animation/kintra/KintraTestSupport.h"
#include "Tests/Runtime/Animation/kintra/MuscleClipTestSupport.h"

namespace KintraTest
{
    // Holds the allocator by reference, so the allocator must outlive the rig. The rig releases
    // the constants and records it creates. For the clips, skeletons, pose and human passed in by
    // the test it keeps plain pointers and has no release call of its own. Copying is deleted
    // because two rigs would otherwise release the same records.
    class ControllerRig
    {
    public:
        // Position in m_Clips is the clip number that RigState::clip refers to.
        struct RigClip
        {
            // May be null; the set entry then reports zero used curves.
            kintra::animation::ClipMuscleConstant* clip = nullptr;
            // Per animated value (in value order), the clip curve that drives it or -1.
            std::vector<int> curves;
            // The set entry points straight into this vector, so it must not change once Build has
            // run.
            std::vector<int32_t> references;
        };

        // Position within the vector given to AddMachine is the state's number, from which Build
        // also derives its ids.
        struct RigState
        {
            int clip = -1; // -1: a state without a tree
            // Meant for pointers returned by Transition, which also records them for release; the
            // state merely refers to them.
            std::vector<kintra::statemachine::TransitionConstant*> transitions;
            bool ikOnFeet = false;
        };

        // The defaults describe an overriding layer at full weight that plays motion set 0 of
        // machine 0, with nothing masked out.
        struct RigLayer
        {
            // Counts machines in the order of the AddMachine calls, from 0. Several layers may
            // name the same machine and differ in motionSet.
            uint32_t machine = 0;
            uint32_t motionSet = 0;
            int32_t blending = kintra::animation::kLayerBlendingOverride;
            float weight = 1.0f;
            bool syncedTiming = false;
            // Per animated value, whether the layer may animate it; empty: all.
            std::vector<uint8_t> mask;
            // Both words start full, so a test narrows the mask by clearing bits.
            kintra::human::HumanPoseMask bodyMask{kintra::human::kMaskFullWord0, kintra::human::kMaskFullWord1};
        };

        // values: (id, type) per animated value; parameters: (id, type) per controller parameter.
        ControllerRig(kintra::memory::Allocator& allocator, std::vector<std::pair<uint32_t, uint32_t>> values,
            std::vector<std::pair<uint32_t, uint32_t>> parameters)
            : m_Allocator(allocator), m_ValueEntries(std::move(values)), m_Parameters(allocator, parameters)
        {
        }

        // Runtime records go first, then the set and the arrays of the binding, then the
        // controller with its layers, machines, states and trees, and finally the value list and
        // avatar. This is roughly the reverse of Build, so that a record is released before the
        // constants it was made from.
        ~ControllerRig()
        {
            using namespace kintra;
            DestroyControllerWorkspace(m_ControllerWorkspace, m_Allocator);
            DestroyAvatarOutput(m_Output, m_Allocator);
            DestroyAvatarInput(m_Input, m_Allocator);
            DestroyControllerMemory(m_ControllerMemory, m_Allocator);
            DestroyAvatarMemory(m_Memory, m_Allocator);
            DestroyAvatarWorkspace(m_Workspace, m_Allocator);
            animation::DestroyAnimationSetMemory(m_ClipMemory, m_Allocator);
            animation::DestroyAnimationSet(m_Set, m_Allocator);
            m_Allocator.Deallocate(m_Binding.m_SkeletonNodeIndexArray);
            m_Allocator.Deallocate(m_Binding.m_RootMotionLayerMask);
            DestroyValueArray(m_Binding.m_DynamicValuesDefault, m_Allocator);
            DestroyControllerConstant(m_Controller, m_Allocator);
            for (LayerConstant* layer : m_LayerConstants)
                DestroyLayerConstant(layer, m_Allocator);
            for (statemachine::StateMachineConstant* machine : m_MachineConstants)
                statemachine::DestroyStateMachineConstant(machine, m_Allocator);
            for (statemachine::StateConstant* state : m_StateConstants)
                statemachine::DestroyStateConstant(state, m_Allocator);
            for (animation::BlendTreeConstant* tree : m_Trees)
                animation::DestroyBlendTreeConstant(tree, m_Allocator);
            for (statemachine::TransitionConstant* transition : m_Transitions)
            {
                // The condition array is reached through the transition, so it has to be released
                // before the transition itself. The conditions it links to are released from their
                // own list below.
                m_Allocator.Deallocate(transition->m_ConditionConstantArray.Get());
                m_Allocator.Deallocate(transition);
            }
            for (statemachine::ConditionConstant* condition : m_Conditions)
                m_Allocator.Deallocate(condition);
            DestroyValueArrayConstant(m_Values, m_Allocator);
            DestroyAvatarConstant(m_Avatar, m_Allocator);
        }

        ControllerRig(const ControllerRig&) = delete;
        ControllerRig& operator=(const ControllerRig&) = delete;

        // Clips and their curves.
        int AddClip(kintra::animation::ClipMuscleConstant* clip, std::vector<int> curves,
            std::vector<int32_t> references = {})
        {
            // Pads a short list with -1 and cuts a long one, so that BuildAnimationSet can index
            // curves by value position. With three values, {0} becomes {0, -1, -1}: the first
            // value follows curve 0 and the other two have no curve.
            curves.resize(m_ValueEntries.size(), -1);
            m_Clips.push_back({clip, std::move(curves), std::move(references)});
            return int(m_Clips.size() - 1);
        }

        // Each condition pair is (mode, event id). An empty list gives a transition with a
        // condition count of 0. The result can be placed in RigState::transitions before Build,
        // and the rig keeps it and its conditions until destruction.
        kintra::statemachine::TransitionConstant* Transition(uint32_t destination,
            std::vector<std::pair<uint32_t, uint32_t>> conditions, float duration)
        {
            using namespace kintra::statemachine;
            TransitionConstant* transition = kintra::AllocateRecord<TransitionConstant>(m_Allocator);
            transition->m_DestinationState = destination;
            transition->m_TransitionDuration = duration;
            transition->m_ConditionConstantCount = uint32_t(conditions.size());
            auto* links =
                kintra::AllocateArray<kintra::OffsetPtr<ConditionConstant>>(m_Allocator, uint32_t(conditions.size()));
            for (size_t i = 0; i < conditions.size(); ++i)
            {
                ConditionConstant* condition = kintra::AllocateRecord<ConditionConstant>(m_Allocator);
                condition->m_ConditionMode = conditions[i].first;
                condition->m_EventID = conditions[i].second;
                // Kept in a separate list because the destructor frees conditions from there and
                // not through the transitions.
                m_Conditions.push_back(condition);
                links[i] = condition;
            }
            transition->m_ConditionConstantArray = links;
            m_Transitions.push_back(transition);
            return transition;
        }

        // Machines of one motion set per layer that plays them.
        void AddMachine(std::vector<RigState> states, uint32_t motionSets = 1)
        {
            m_Machines.push_back({std::move(states), motionSets});
        }
        void AddLayer(const RigLayer& layer) { m_Layers.push_back(layer); }

        // With a human, or a generic avatar with a root-motion chain; none: an avatar without skeleton.
        void SetAvatar(kintra::Skeleton* skeleton, kintra::SkeletonPose* pose, kintra::human::Human* human,
            kintra::Skeleton* rootMotionSkeleton = nullptr, int32_t rootMotionBone = -1)
        {
            m_AvatarSkeleton = skeleton;
            m_AvatarPose = pose;
            m_Human = human;
            m_RootMotionSkeleton = rootMotionSkeleton;
            m_RootMotionBone = rootMotionBone;
        }

        // Call it once, after the whole description is in place. It appends to the lists of
        // constants and replaces the record pointers, and later additions to layers or machines do
        // not reach what has been built. The avatar and value list come first because later steps
        // take them as input.
        void Build()
        {
            using namespace kintra;
            using namespace kintra::statemachine;
            // The one avatar pose fills both pose parameters.
            m_Avatar = CreateAvatarConstant(m_AvatarSkeleton, m_AvatarPose, m_AvatarPose, m_Human, m_RootMotionSkeleton,
                m_RootMotionBone, xformIdentity(), m_Allocator);

            std::vector<uint32_t> types;
            for (const auto& entry : m_ValueEntries)
                types.push_back(entry.second);
            m_Values = CreateValueArrayConstantFromTypes(types.data(), uint32_t(types.size()), m_Allocator);
            // Creation knows only the types, so the ids are written afterwards. Entry i of the
            // constant stays entry i of m_ValueEntries, which the curve and mask loops rely on.
            for (size_t i = 0; i < m_ValueEntries.size(); ++i)
                m_Values->m_ValueArray[i].m_ID = m_ValueEntries[i].first;

            for (const RigMachine& machine : m_Machines)
            {
                std::vector<StateConstant*> states;
                for (size_t s = 0; s < machine.states.size(); ++s)
                {
                    const RigState& state = machine.states[s];
                    // A state without a clip keeps a null tree for each motion set, so the array
                    // still has the length that CreateStateConstant is told.
                    std::vector<animation::BlendTreeConstant*> trees(machine.motionSets, nullptr);
                    if (state.clip >= 0)
                    {
                        for (uint32_t m = 0; m < machine.motionSets; ++m)
                        {
                            trees[m] = animation::CreateSingleClipBlendTree(state.clip, m_Allocator);
                            m_Trees.push_back(trees[m]);
                        }
                    }
                    // The two ids depend on the state's position alone: state 2 gets 0x102 and
                    // 0x202. They are distinct within a machine but repeat in the next one, so a
                    // test with several machines must also know which machine it looks at.
                    StateConstant* constant = CreateStateConstant(state.transitions.data(),
                        uint32_t(state.transitions.size()), 1.0f, state.ikOnFeet, false, 0.0f, trees.data(),
                        machine.motionSets, uint32_t(0x100 + s), uint32_t(0x200 + s), 0, true, m_Allocator);
                    m_StateConstants.push_back(constant);
                    states.push_back(constant);
                }
                m_MachineConstants.push_back(CreateStateMachineConstant(states.data(), uint32_t(states.size()), 0,
                    nullptr, 0, machine.motionSets, m_Allocator));
            }
            for (const RigLayer& layer : m_Layers)
            {
                // Layer constants are made in AddLayer order, and the mask loop in
                // BuildAnimationSet uses the same numbering.
                LayerConstant* constant = CreateLayerConstant(layer.machine, layer.motionSet, m_Allocator);
                constant->m_LayerBlendingMode = layer.blending;
                constant->m_DefaultWeight = layer.weight;
                constant->m_SyncedLayerAffectsTiming = layer.syncedTiming;
                constant->m_BodyMask = layer.bodyMask;
                m_LayerConstants.push_back(constant);
            }
            m_Controller = CreateControllerConstant(uint32_t(m_LayerConstants.size()), m_LayerConstants.data(),
                uint32_t(m_MachineConstants.size()), m_MachineConstants.data(), m_Parameters.m_Constant,
                m_Parameters.m_Values, m_Allocator);
            // Each one-clip state's leaf is the rig clip it plays.
            for (size_t k = 0; k < m_Machines.size(); ++k)
                for (size_t s = 0; s < m_Machines[k].states.size(); ++s)
                    for (uint32_t m = 0; m < m_Machines[k].motionSets; ++m)
                        m_MachineConstants[k]->m_StateConstantArray[s]->m_LeafInfoArray[m].m_IndexOffset =
                            uint32_t(std::max(0, m_Machines[k].states[s].clip));

            // The order matters: the set is created from the controller, the binding stores the
            // set, and the records are sized from the avatar, controller, set and values together.
            BuildAnimationSet();
            BuildBinding();
            BuildRecords();
        }

        // One frame in the order of the Animator's evaluation job.
        void Step(float deltaTime)
        {
            m_Input->m_DeltaTime = deltaTime;
            kintra::EvaluateStateMachines(m_Avatar, m_Input, m_Output, m_Memory, m_Workspace, m_Controller, m_Set);
            kintra::EvaluateController(&m_Binding, m_Input, m_Output, m_Memory, m_Workspace, m_ClipMemory);
            kintra::IntegrateAvatarX(m_Avatar, m_Input, m_Output, m_Memory, m_Workspace);
        }

        // The write phase of a humanoid or an Animator without transform hierarchy, in the order of
        // the Animator's jobs: retargeting, both IK stages, then the generic nodes of the skeleton.
        void WritePhase()
        {
            using namespace kintra;
            BuildHumanSkeletonPose(m_Avatar, m_Input, m_Output, m_Memory, m_Workspace, m_Controller);
            SolveHumanGoals(m_Avatar, m_Input, m_Output, m_Memory, m_Workspace, m_Controller);
            HumanSkeletonToAvatarPose(m_Avatar, m_Input, m_Output, m_Memory, m_Workspace, m_Controller);
            // Without a skeleton or an output pose there are no nodes to write, so the work ends
            // with the human passes.
            if (m_AvatarSkeleton == nullptr || m_Output->m_SkeletonPose == nullptr)
                return;
            const bool human = AvatarConstantIsHuman(m_Avatar);
            // Starts from the avatar pose and the evaluated values. For a human the reverse index
            // array goes along as well, which relates skeleton nodes to the human bones already
            // posed by the passes above; a generic avatar passes null.
            CopyValuesToSkeletonPose(m_AvatarSkeleton, m_AvatarPose, m_Output->m_DynamicValues,
                m_Binding.m_SkeletonNodeIndexArray, m_Output->m_SkeletonPose,
                human ? m_Avatar->m_HumanSkeletonReverseIndexArray.Get() : nullptr, 1);
            // A generic avatar's root node takes the integrated avatar transform. This comes after
            // the value copy, so the copy cannot replace it, and before the global pass, so the
            // nodes below the root inherit it.
            if (!human)
                m_Output->m_SkeletonPose->m_X[0] = m_Memory->m_AvatarX;
            // Converts in place: the same pose is source and destination, so after this call it
            // holds global transforms and no longer local ones.
            skeleton::SkeletonPoseComputeGlobal(m_AvatarSkeleton, m_Output->m_SkeletonPose, m_Output->m_SkeletonPose);
        }

        // Looks a value up by id in the list made by Build. The id must be one given to the
        // constructor, because the index found is used without a check.
        const kintra::ValueConstant& Entry(uint32_t id) const
        {
            return m_Values->m_ValueArray[kintra::FindValueIndex(m_Values, id)];
        }
        // Goes from id to value constant to m_Index, which is the slot within the array of the
        // value's own type and not its position in the value list. This accessor and the three
        // below do not check the type, so pick the one that matches the type declared for the id.
        // The reference can be used to set a value as well as to read it.
        float& Float(kintra::ValueArray* values, uint32_t id) { return values->m_FloatValues[Entry(id).m_Index]; }
        int32_t& Int(kintra::ValueArray* values, uint32_t id) { return values->m_IntValues[Entry(id).m_Index]; }
        kintra::float4& Position(kintra::ValueArray* values, uint32_t id)
        {
            return values->m_PositionValues[Entry(id).m_Index];
        }
        kintra::float4& Rotation(kintra::ValueArray* values, uint32_t id)
        {
            return values->m_QuaternionValues[Entry(id).m_Index];
        }
        // The default values that the binding carries into EvaluateController; set them after
        // Build and before the Step that should use them.
        kintra::ValueArray* Defaults() { return m_Binding.m_DynamicValuesDefault; }
        // The values that Step evaluates into and WritePhase copies to the skeleton.
        kintra::ValueArray* Out() { return m_Output->m_DynamicValues; }
        // Indexed by machine and not by layer, so layers that play the same machine see the same
        // memory.
        kintra::statemachine::StateMachineMemory* MachineMemory(uint32_t machine)
        {
            return m_ControllerMemory->m_StateMachineMemory[machine].Get();
        }
        // Same machine numbering as MachineMemory, but taken from the workspace.
        kintra::statemachine::StateMachineOutput* MachineOutput(uint32_t machine)
        {
            return m_ControllerWorkspace->m_StateMachineOutput[machine];
        }

        kintra::memory::Allocator& m_Allocator;
        std::vector<std::pair<uint32_t, uint32_t>> m_ValueEntries;
        // Members are destroyed after the destructor body has run, so the parameter constant and
        // values outlive the controller built from them.
        Parameters m_Parameters;
        std::vector<RigClip> m_Clips;
        std::vector<RigLayer> m_Layers;

        kintra::Skeleton* m_AvatarSkeleton = nullptr;
        kintra::SkeletonPose* m_AvatarPose = nullptr;
        kintra::human::Human* m_Human = nullptr;
        kintra::Skeleton* m_RootMotionSkeleton = nullptr;
        int32_t m_RootMotionBone = -1;

        kintra::AvatarConstant* m_Avatar = nullptr;
        kintra::ValueArrayConstant* m_Values = nullptr;
        kintra::ControllerConstant* m_Controller = nullptr;
        kintra::animation::AnimationSet* m_Set = nullptr;
        kintra::animation::AnimationSetMemory* m_ClipMemory = nullptr;
        // Filled by BuildBinding. It is public, so a test can adjust entries such as the root
        // motion layer mask between Build and Step.
        kintra::ControllerAvatarBinding m_Binding;
        kintra::AvatarMemory* m_Memory = nullptr;
        kintra::AvatarInput* m_Input = nullptr;
        kintra::AvatarWorkspace* m_Workspace = nullptr;
        kintra::AvatarOutput* m_Output = nullptr;
        kintra::ControllerMemory* m_ControllerMemory = nullptr;
        kintra::ControllerWorkspace* m_ControllerWorkspace = nullptr;

    private:
        // Description of one machine, read again after the constants exist to set the leaf
        // offsets.
        struct RigMachine
        {
            std::vector<RigState> states;
            uint32_t motionSets = 1;
        };

        // Translates per-value curve numbers and layer masks into the per-type arrays of the set.
        // It needs m_Controller and m_Values, and must fill the clips before the set memory is
        // created from them at the end.
        void BuildAnimationSet()
        {
            using namespace kintra;
            using namespace kintra::animation;
            m_Set = CreateAnimationSet(m_Controller, uint32_t(m_Clips.size()), m_Allocator);
            // The set gets its own clone, so its list of values is a separate record from the one
            // the rig destroys itself.
            m_Set->m_DynamicFullValuesConstant = CloneValueArrayConstant(m_Values, m_Values->m_Count, m_Allocator);
            m_Set->m_IntegerRemapStride = 4;
            const uint32_t storage[] = {0, 0, 0, 0, 0};
            (void)storage;
            for (size_t c = 0; c < m_Clips.size(); ++c)
            {
                AnimationSetClip& entry = m_Set->m_ClipConstant[c];
                entry.m_Clip = m_Clips[c].clip;
                entry.m_ClipIndex = int32_t(c);
                entry.m_TotalUsedCurves = m_Clips[c].clip != nullptr ? GetClipCurveCount(m_Clips[c].clip) : 0;
                entry.m_ReferenceTable = m_Clips[c].references.data();
                entry.m_ReferenceTableCount = uint32_t(m_Clips[c].references.size());
                // Counts the values of each kind to size the index arrays. Values of type float,
                // position and float give two float slots and one position slot.
                uint32_t counts[kSetIndexKindCount] = {};
                for (size_t v = 0; v < m_ValueEntries.size(); ++v)
                    ++counts[Kind(m_ValueEntries[v].second)];
                for (int kind = 0; kind < kSetIndexKindCount; ++kind)
                {
                    entry.IndexArray(kind) = AllocateArray<int16_t>(m_Allocator, counts[kind]);
                    for (uint32_t i = 0; i < counts[kind]; ++i)
                        entry.IndexArray(kind)[i] = -1;
                }
                for (size_t v = 0; v < m_ValueEntries.size(); ++v)
                {
                    const ValueConstant& value = m_Values->m_ValueArray[v];
                    // Moves from list order to typed order. If the second value is a position with
                    // m_Index 0 and its curve is 7, slot 0 of the position array becomes 7. Curve
                    // numbers are narrowed to 16 bits, so they must not exceed 32767; -1 survives
                    // the cast and still means no curve.
                    entry.IndexArray(Kind(value.m_Type))[value.m_Index] = int16_t(m_Clips[c].curves[v]);
                }
            }
            for (size_t l = 0; l < m_Layers.size(); ++l)
            {
                ValueArrayMask* mask = CreateValueArrayMask(m_Values, m_Allocator);
                // Starting from 1 leaves a value animated unless the layer's mask says otherwise.
                // With three values, the mask {0} blocks the first and leaves the other two at 1.
                // A mask must not be longer than the value list, since its position is used to
                // index that list.
                ValueArrayMaskFill(mask, 1);
                for (size_t v = 0; v < m_Layers[l].mask.size(); ++v)
                {
                    const ValueConstant& value = m_Values->m_ValueArray[v];
                    uint8_t* bytes = MaskPart(mask, value.m_Type);
                    if (bytes != nullptr)
                        bytes[value.m_Index] = m_Layers[l].mask[v];
                }
                m_Set->m_DynamicValuesMaskArray[l] = mask;
            }
            // The value is optional: if the test declares none with this id, the index stays -1.
            // When present, the typed slot m_Index is stored.
            const int32_t gravity = FindValueIndex(m_Values, kGravityWeightId);
            m_Set->m_GravityWeightIndex = gravity >= 0 ? int32_t(m_Values->m_ValueArray[gravity].m_Index) : -1;
            // Animated values that carry a parameter's id drive it.
            for (uint32_t p = 0; p < m_Set->m_AdditionalCount; ++p)
                m_Set->m_AdditionalIndexArray[p] =
                    FindValueIndex(m_Values, m_Parameters.m_Constant->m_ValueArray[p].m_ID);
            m_ClipMemory = CreateAnimationSetMemory(m_Set, false, m_Allocator);
        }

        // Ties together what Build has made so far. The defaults are a separate value array laid
        // out like m_Values, so changing them leaves the output values alone.
        void BuildBinding()
        {
            using namespace kintra;
            m_Binding.m_DynamicValuesConstant = m_Values;
            m_Binding.m_DynamicValuesDefault = CreateValueArray(m_Values, m_Allocator);
            // An avatar without a skeleton gets zero nodes.
            const uint32_t nodes = m_AvatarSkeleton != nullptr ? m_AvatarSkeleton->m_Count : 0;
            m_Binding.m_SkeletonNodeCount = nodes;
            // The entries are not filled in here, although WritePhase hands them to
            // CopyValuesToSkeletonPose to find the value that drives a node.
            m_Binding.m_SkeletonNodeIndexArray = AllocateArray<SkeletonNodeValueIndices>(m_Allocator, nodes);
            m_Binding.m_LayerCount = uint32_t(m_Layers.size());
            m_Binding.m_RootMotionLayerMask = AllocateArray<uint8_t>(m_Allocator, uint32_t(m_Layers.size()));
            for (size_t l = 0; l < m_Layers.size(); ++l)
                m_Binding.m_RootMotionLayerMask[l] = 1;
            m_Binding.m_AvatarConstant = m_Avatar;
            m_Binding.m_ControllerConstant = m_Controller;
            m_Binding.m_AnimationSet = m_Set;
        }

        // Runs last because the controller memory and workspace are created from the avatar,
        // controller, set and values at once.
        void BuildRecords()
        {
            using namespace kintra;
            m_Memory = CreateAvatarMemory(m_Avatar, m_Allocator);
            m_Input = CreateAvatarInput(m_Allocator);
            m_Workspace = CreateAvatarWorkspace(m_Avatar, m_Allocator);
            m_Output = CreateAvatarOutput(m_Avatar, false, m_Allocator);
            m_ControllerMemory = CreateControllerMemory(m_Controller, m_Avatar, m_Set, m_Values, m_Allocator);
            // Step passes just the avatar records to the evaluation functions, so this link and
            // the one for the workspace are how the controller's own records reach them. The rig
            // also keeps direct pointers for the accessors and the destructor.
            m_Memory->m_ControllerMemory = m_ControllerMemory;
            m_ControllerWorkspace = CreateControllerWorkspace(m_Controller, m_Avatar, m_Set, m_Values, m_Allocator);
            m_Workspace->m_ControllerWorkspace = m_ControllerWorkspace;
            m_Output->m_DynamicValues = CreateValueArray(m_Values, m_Allocator);
            // One request per layer of the built controller.
            m_Input->m_GotoStateRequests =
                AllocateArray<GotoStateRequest>(m_Allocator, m_Controller->m_LayerCount, 4);
        }

        // Chooses the index array for a value type. Integers go to the reference kind, which
        // matches the reference table given with a clip, and types not named here share the float
        // kind.
        static int Kind(uint32_t type)
        {
            using namespace kintra;
            using namespace kintra::animation;
            switch (type)
            {
            case kPositionType: return kSetPositions;
            case kQuaternionType: return kSetRotations;
            case kScaleType: return kSetScales;
            case kIntType: return kSetReferences;
            default: return kSetFloats;
            }
        }

        // Returns the mask bytes for a type, to be indexed by m_Index. Types outside the five
        // cases give null, and the caller then skips the layer's mask entry for that value.
        static uint8_t* MaskPart(kintra::ValueArrayMask* mask, uint32_t type)
        {
            using namespace kintra;
            switch (type)
            {
            case kPositionType: return mask->m_PositionValues.Get();
            case kQuaternionType: return mask->m_QuaternionValues.Get();
            case kScaleType: return mask->m_ScaleValues.Get();
            case kIntType: return mask->m_IntValues.Get();
            case kFloatType: return mask->m_FloatValues.Get();
            default: return nullptr;
            }
        }

    public:
        // Give a float value this id to have BuildAnimationSet find it as the gravity weight.
        static constexpr uint32_t kGravityWeightId = 0x6a7e1;

    private:
        // Descriptions from AddMachine; m_MachineConstants holds the built counterparts at the
        // same positions.
        std::vector<RigMachine> m_Machines;
        std::vector<kintra::statemachine::StateConstant*> m_StateConstants;
        std::vector<kintra::statemachine::StateMachineConstant*> m_MachineConstants;
        std::vector<kintra::LayerConstant*> m_LayerConstants;
        // Trees of the different states, machines and motion sets in one flat list, kept for
        // release.
        std::vector<kintra::animation::BlendTreeConstant*> m_Trees;
        std::vector<kintra::statemachine::TransitionConstant*> m_Transitions;
        std::vector<kintra::statemachine::ConditionConstant*> m_Conditions;
    };
}
