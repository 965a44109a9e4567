/*
 * Builds sample avatars, animator controllers and walk clips entirely in code. The avatar and
 * controller fillers share one course: detach the old constant, reset the asset's allocator, build
 * the new records through a MeasuringAllocator, then attach the result with its byte count. The
 * helpers in the unnamed namespace return null when a record they check is missing, while an array
 * copy that fails shows up in the allocator's failure flag, so both must be tested before
 * attaching. Strings are stored as CRC32 hashes, with the readable text kept in the asset's TOS.
 * The walk clips animate paths of the generic skeleton and fit the clip ids 0 and 1 of the walk
 * controller.
 */
#include "Tools/SampleAnimators/SampleAnimators.h"

#include <cmath>
#include <cstring>
#include <vector>

#include "Runtime/Utilities/CRC32.h"
#include "Runtime/Animation/kintra/ClipMuscle.h"
#include "Runtime/BaseClasses/ClassIDs.h"
#include "Tools/SampleClips/SampleClips.h"
#include "Tools/SampleHumanoid/SampleHumanoid.h"

using namespace kintra;
using namespace kintra::animation;
using namespace kintra::statemachine;

namespace
{
    // Forwards to the asset's allocator, adds up what it hands out (padding included) and remembers
    // whether anything failed.
    class MeasuringAllocator : public memory::Allocator
    {
    public:
        explicit MeasuringAllocator(memory::Allocator& target) : m_Target(target) {}
        void* Allocate(size_t size, size_t alignment) override
        {
            // Adding the whole alignment covers the worst padding: 12 bytes aligned to 16 count as
            // 28. The total can therefore exceed the real use, but not fall short of the sizes
            // requested.
            m_Bytes += size + alignment;
            void* block = m_Target.Allocate(size, alignment);
            // Sticky: one failed request marks the whole build as failed. Callers that store a
            // Copy result without testing it depend on this.
            m_Failed = m_Failed || block == nullptr;
            return block;
        }
        // Blocks are not given back one by one; the fillers drop everything at once by resetting
        // the asset's own allocator.
        void Deallocate(void*) override {}
        uint32_t Bytes() const { return uint32_t(m_Bytes); }
        bool Failed() const { return m_Failed; }

    private:
        memory::Allocator& m_Target;
        size_t m_Bytes = 0;
        bool m_Failed = false;
    };

    // Indexed by node and parallel to kGenericParents, so both must be changed together. Hashes of
    // these full paths are the node ids and also appear in masks and clip bindings.
    const char* const kGenericPaths[SampleAnimators::kGenericNodeCount] = {"", "Body", "Body/Arm", "Body/Arm/Hand",
        "Body/Head"};
    // Each parent stands before its children, so the first two entries alone already form a valid
    // skeleton, which the root-motion chain uses.
    const int32_t kGenericParents[SampleAnimators::kGenericNodeCount] = {-1, 0, 1, 2, 1};

    // Moves a temporary vector into the asset's memory, aligned to at least 4 bytes. Returns null
    // when the allocation fails, and most callers store that unchecked and leave it to Failed().
    template<class T>
    T* Copy(memory::Allocator& allocator, const std::vector<T>& values)
    {
        T* array = AllocateArray<T>(allocator, uint32_t(values.size()), alignof(T) < 4 ? 4 : alignof(T));
        for (size_t i = 0; array != nullptr && i < values.size(); ++i)
            array[i] = values[i];
        return array;
    }

    // Takes the first count nodes of the generic tables, so count may not exceed
    // kGenericNodeCount. With axes it must be at least 3, because node 2 is the one that receives
    // them.
    Skeleton* MakeSkeleton(memory::Allocator& allocator, uint32_t count, bool withAxes)
    {
        Skeleton* skeleton = AllocateRecord<Skeleton>(allocator, 4);
        Node* nodes = AllocateArray<Node>(allocator, count, 4);
        uint32_t* ids = AllocateArray<uint32_t>(allocator, count, 4);
        if (skeleton == nullptr || nodes == nullptr || ids == nullptr)
            return nullptr;
        for (uint32_t i = 0; i < count; ++i)
        {
            nodes[i].m_ParentId = kGenericParents[i];
            ids[i] = ComputeCRC32(kGenericPaths[i]);
        }
        skeleton->m_Count = count;
        skeleton->m_Node = nodes;
        skeleton->m_ID = ids;
        if (withAxes)
        {
            Axes* axes = AllocateArray<Axes>(allocator, 1, 16);
            if (axes == nullptr)
                return nullptr;
            axes[0].m_Limit.m_Min = float4(-1.0f, -0.5f, -0.25f, 0.0f);
            axes[0].m_Limit.m_Max = float4(1.0f, 0.5f, 0.25f, 0.0f);
            axes[0].m_Length = 0.4f;
            skeleton->m_AxesCount = 1;
            skeleton->m_AxesArray = axes;
            // Links "Body/Arm" to entry 0, the single element of the axes array.
            nodes[2].m_AxesId = 0;
        }
        return skeleton;
    }

    // Places node i at (0, lift * i, 0.1 * i) and leaves node 0 as CreateSkeletonPose made it.
    // With lift 0.5, node 2 lies at (0, 1, 0.2), which is where the idle clip's first sample puts
    // "Body/Arm".
    SkeletonPose* MakeGenericPose(memory::Allocator& allocator, const Skeleton* skeleton, float lift)
    {
        SkeletonPose* pose = skeleton::CreateSkeletonPose(skeleton, allocator);
        if (pose == nullptr)
            return nullptr;
        for (uint32_t i = 1; i < pose->m_Count; ++i)
            pose->m_X[i].t = float4(0.0f, lift * float(i), 0.1f * float(i), 0.0f);
        return pose;
    }

    // Null on a failed allocation; callers pass the result straight to Tree, which does the
    // checking.
    BlendTreeNodeConstant* Leaf(memory::Allocator& allocator, int32_t clipID)
    {
        BlendTreeNodeConstant* node = CreateBlendTreeNodeConstant(allocator, 4);
        if (node != nullptr)
        {
            node->m_ClipID = clipID;
            node->m_Duration = 1.0f;
        }
        return node;
    }

    // Positions in nodes become the node indices of the tree, so the root must come first for the
    // child indices written by Root to hit the leaves.
    BlendTreeConstant* Tree(memory::Allocator& allocator, const std::vector<BlendTreeNodeConstant*>& nodes)
    {
        BlendTreeConstant* tree = AllocateRecord<BlendTreeConstant>(allocator, 4);
        auto* links = AllocateArray<OffsetPtr<BlendTreeNodeConstant>>(allocator, uint32_t(nodes.size()), 4);
        if (tree == nullptr || links == nullptr)
            return nullptr;
        for (size_t i = 0; i < nodes.size(); ++i)
        {
            // One missing node voids the whole tree, which lets callers build the leaves inline
            // and test just the final pointer.
            if (nodes[i] == nullptr)
                return nullptr;
            links[i] = nodes[i];
        }
        tree->m_NodeCount = uint32_t(nodes.size());
        tree->m_NodeArray = links;
        return tree;
    }

    // A root mixing leaves 1 .. n, which play the given clip ids.
    BlendTreeNodeConstant* Root(memory::Allocator& allocator, uint32_t childCount)
    {
        BlendTreeNodeConstant* root = CreateBlendTreeNodeConstant(allocator, 4);
        std::vector<uint32_t> children;
        for (uint32_t c = 1; c <= childCount; ++c)
            children.push_back(c);
        if (root == nullptr)
            return nullptr;
        root->m_ChildCount = childCount;
        // A failed copy leaves this null while the child count is already set; the allocator's
        // failure flag then makes the filler discard the build.
        root->m_ChildIndices = Copy(allocator, children);
        return root;
    }

    // Blends two consecutive clips at thresholds 0 and 1. With firstClip 1 a parameter of 0.5
    // falls midway between clips 1 and 2.
    BlendTreeConstant* Tree1d(memory::Allocator& allocator, uint32_t parameter, int32_t firstClip)
    {
        BlendTreeNodeConstant* root = Root(allocator, 2);
        Blend1dDataConstant* data = AllocateRecord<Blend1dDataConstant>(allocator, 4);
        if (root == nullptr || data == nullptr)
            return nullptr;
        root->m_BlendEventID = parameter;
        data->m_ChildCount = 2;
        data->m_ChildThresholdArray = Copy(allocator, std::vector<float>{0.0f, 1.0f});
        root->m_Blend1dData = data;
        return Tree(allocator, {root, Leaf(allocator, firstClip), Leaf(allocator, firstClip + 1)});
    }

    // Freeform cartesian: pair vectors from child i to child j with the inverse of their squared
    // length, every other child a neighbour.
    BlendTreeConstant* Tree2d(memory::Allocator& allocator, uint32_t x, uint32_t y, int32_t firstClip)
    {
        // All three points lie at distance 1 from the origin, so each magnitude computed below is
        // 1. Their order is the order of the leaves and thus of the clip ids.
        const std::vector<Vector2f> positions = {Vector2f(0.0f, 1.0f), Vector2f(-1.0f, 0.0f), Vector2f(1.0f, 0.0f)};
        const uint32_t n = uint32_t(positions.size());
        BlendTreeNodeConstant* root = Root(allocator, n);
        Blend2dDataConstant* data = AllocateRecord<Blend2dDataConstant>(allocator, 4);
        MotionNeighborList* lists = CreateMotionNeighborListArray(allocator, n, 4);
        if (root == nullptr || data == nullptr || lists == nullptr)
            return nullptr;
        root->m_BlendType = kFreeformCartesian2D;
        root->m_BlendEventID = x;
        root->m_BlendEventYID = y;
        std::vector<float> magnitudes(n), pairValues(n * n);
        std::vector<Vector2f> pairVectors(n * n);
        for (uint32_t i = 0; i < n; ++i)
        {
            magnitudes[i] = std::sqrt(positions[i].x * positions[i].x + positions[i].y * positions[i].y);
            std::vector<uint32_t> others;
            for (uint32_t j = 0; j < n; ++j)
            {
                const Vector2f v(positions[j].x - positions[i].x, positions[j].y - positions[i].y);
                const float squared = v.x * v.x + v.y * v.y;
                // The source child i runs fastest in the flat table. From child 0 at (0, 1) to
                // child 1 at (-1, 0) the vector is (-1, -1), stored at 0 + 1 * 3 = 3.
                pairVectors[i + j * n] = v;
                // The vector (-1, -1) has squared length 2 and gives 0.5. On the diagonal, where i
                // equals j, the length is zero and 0 is stored instead of dividing by it.
                pairValues[i + j * n] = squared > 0.0f ? 1.0f / squared : 0.0f;
                if (j != i)
                    others.push_back(j);
            }
            lists[i].m_Count = uint32_t(others.size());
            lists[i].m_NeighborArray = Copy(allocator, others);
        }
        data->m_ChildCount = n;
        data->m_ChildPositionArray = Copy(allocator, positions);
        data->m_ChildMagnitudeCount = n;
        data->m_ChildMagnitudeArray = Copy(allocator, magnitudes);
        data->m_ChildPairVectorCount = n * n;
        data->m_ChildPairVectorArray = Copy(allocator, pairVectors);
        data->m_ChildPairAvgMagInvCount = n * n;
        data->m_ChildPairAvgMagInvArray = Copy(allocator, pairValues);
        data->m_ChildNeighborListCount = n;
        data->m_ChildNeighborListArray = lists;
        root->m_Blend2dData = data;
        return Tree(allocator, {root, Leaf(allocator, firstClip), Leaf(allocator, firstClip + 1),
            Leaf(allocator, firstClip + 2)});
    }

    // Makes a transition with exactly one condition. The condition comes in by value and is copied
    // into allocator memory, since the stored link must outlive this call. The destination is an
    // index into the state array of the machine that will own the transition.
    TransitionConstant* Transition(memory::Allocator& allocator, uint32_t destination, uint32_t id,
        ConditionConstant condition)
    {
        TransitionConstant* transition = AllocateRecord<TransitionConstant>(allocator, 4);
        ConditionConstant* stored = AllocateRecord<ConditionConstant>(allocator, 4);
        auto* links = AllocateArray<OffsetPtr<ConditionConstant>>(allocator, 1, 4);
        if (transition == nullptr || stored == nullptr || links == nullptr)
            return nullptr;
        *stored = condition;
        links[0] = stored;
        transition->m_ConditionConstantCount = 1;
        transition->m_ConditionConstantArray = links;
        transition->m_DestinationState = destination;
        transition->m_ID = id;
        transition->m_TransitionDuration = 0.25f;
        transition->m_Atomic = true;
        return transition;
    }

    // Used for parameters, states, tags, paths and motion curves alike, so an id made in one place
    // matches the same text hashed in another.
    uint32_t Hash(const char* text) { return ComputeCRC32(text); }
}

namespace SampleAnimators
{
    // The node must lie in 0 .. kGenericNodeCount - 1; the index is not checked.
    const char* GenericNodePath(int node) { return kGenericPaths[node]; }

    // On failure the avatar is left without a constant and with an empty TOS, because both are
    // filled in after the last check.
    bool FillGenericAvatar(Avatar& avatar)
    {
        // Detach before the reset: the old constant lives in the allocator's memory, and the
        // avatar would otherwise point at released storage.
        avatar.SetAvatarConstant(nullptr, 0);
        avatar.GetAllocator().Reset();
        avatar.GetTOS().clear();
        MeasuringAllocator allocator(avatar.GetAllocator());
        Skeleton* skeleton = MakeSkeleton(allocator, kGenericNodeCount, true);
        // The root-motion chain holds just the root and "Body", without axes.
        Skeleton* chain = MakeSkeleton(allocator, 2, false);
        SkeletonPose* pose = skeleton != nullptr ? MakeGenericPose(allocator, skeleton, 0.5f) : nullptr;
        SkeletonPose* defaultPose = skeleton != nullptr ? MakeGenericPose(allocator, skeleton, 0.25f) : nullptr;
        AvatarConstant* constant = nullptr;
        if (chain != nullptr && pose != nullptr && defaultPose != nullptr)
        {
            xform bone = xformIdentity();
            // Equals node 1 of the pose built with lift 0.5: (0, 0.5 * 1, 0.1 * 1). Change the two
            // together.
            bone.t = float4(0.0f, 0.5f, 0.1f, 0.0f);
            constant = CreateAvatarConstant(skeleton, pose, defaultPose, nullptr, chain, kGenericRootMotionBone, bone,
                allocator);
        }
        if (constant != nullptr)
        {
            // Stored without a null check; a failed allocation in here is caught by Failed()
            // below.
            constant->m_RootMotionSkeletonPose = MakeGenericPose(allocator, chain, 0.5f);
            std::vector<uint32_t> names;
            for (const char* path : kGenericPaths)
            {
                // Names are hashed from the last path component, in node order: "Body/Arm/Hand"
                // gives "Hand", while "" and "Body" have no slash and are hashed whole.
                const char* slash = std::strrchr(path, '/');
                names.push_back(Hash(slash != nullptr ? slash + 1 : path));
            }
            constant->m_SkeletonNameIDArray = Copy(allocator, names);
            constant->m_SkeletonNameIDCount = kGenericNodeCount;
        }
        // A constant that is not null is not enough, since some of its arrays may have failed to
        // allocate.
        if (constant == nullptr || allocator.Failed())
        {
            avatar.GetAllocator().Reset();
            return false;
        }
        for (const char* path : kGenericPaths)
            avatar.GetTOS().emplace(Hash(path), path);
        avatar.SetAvatarConstant(constant, allocator.Bytes());
        return true;
    }

    // Same course as the generic avatar, but the skeleton and pose come from the sample human. One
    // pose serves as both the avatar pose and the default pose, and there is no root-motion chain,
    // hence the null and the bone index -1.
    bool FillHumanoidAvatar(Avatar& avatar)
    {
        avatar.SetAvatarConstant(nullptr, 0);
        avatar.GetAllocator().Reset();
        avatar.GetTOS().clear();
        MeasuringAllocator allocator(avatar.GetAllocator());
        human::Human* human = SampleHumanoid::CreateSampleHumanoid(allocator);
        AvatarConstant* constant = nullptr;
        if (human != nullptr)
            constant = CreateAvatarConstant(human->m_Skeleton.Get(), human->m_SkeletonPose.Get(),
                human->m_SkeletonPose.Get(), human, nullptr, -1, xformIdentity(), allocator);
        if (constant == nullptr || allocator.Failed())
        {
            avatar.GetAllocator().Reset();
            return false;
        }
        for (int node = 0; node < SampleHumanoid::kNodeCount; ++node)
            avatar.GetTOS().emplace(Hash(SampleHumanoid::NodePath(node)), SampleHumanoid::NodePath(node));
        avatar.SetAvatarConstant(constant, allocator.Bytes());
        return true;
    }

    // Builds two layers with a state machine each: "Base" with three states and "Arms" with one.
    // Pointers are tested in groups and constant stays null if a group is incomplete, so later
    // failures meet at a single cleanup.
    bool FillSampleController(AnimatorController& controller)
    {
        controller.SetControllerConstant(nullptr, 0);
        controller.GetAllocator().Reset();
        controller.GetTOS().clear();
        MeasuringAllocator allocator(controller.GetAllocator());

        const char* const valueNames[kControllerValueCount] = {"Speed", "DirectionX", "DirectionY", "Jump", "Stance"};
        const uint32_t valueTypes[kControllerValueCount] = {kFloatType, kFloatType, kFloatType, kTriggerType, kIntType};
        ValueArrayConstant* values = CreateValueArrayConstantFromTypes(valueTypes, kControllerValueCount, allocator);
        ValueArray* defaults = values != nullptr ? CreateValueArray(values, allocator) : nullptr;
        if (defaults == nullptr)
        {
            controller.GetAllocator().Reset();
            return false;
        }
        for (uint32_t i = 0; i < kControllerValueCount; ++i)
            values->m_ValueArray[i].m_ID = Hash(valueNames[i]);
        // Defaults sit in one array per type, so the index counts values of that type: Speed is
        // the first float, and Stance, though fifth in the list, is the first int.
        defaults->m_FloatValues[0] = 0.5f;
        defaults->m_IntValues[0] = 2;

        const uint32_t speed = Hash("Speed");
        // Leaf clip ids across the trees run from 0 to 5: Idle and Wave share 0, Move blends 1 and
        // 2, Strafe blends 3 to 5.
        BlendTreeConstant* idle = CreateSingleClipBlendTree(0, allocator);
        BlendTreeConstant* move = Tree1d(allocator, speed, 1);
        BlendTreeConstant* strafe = Tree2d(allocator, Hash("DirectionX"), Hash("DirectionY"), 3);
        BlendTreeConstant* wave = CreateSingleClipBlendTree(0, allocator);
        // Idle to Move once Speed exceeds 0.1, which the default of 0.5 already does.
        TransitionConstant* toMove = Transition(allocator, 1, 0,
            ConditionConstant{kConditionModeGreater, speed, 0.1f, 0.0f});
        // Returns to Idle by exit time 0.9, so it needs no parameter and passes 0 for its hash.
        TransitionConstant* back = Transition(allocator, 0, 0, ConditionConstant{kConditionModeExitTime, 0, 0.0f, 0.9f});
        // Belongs to the state machine rather than to a state, and takes its id from
        // kAnyStateTransitionIdBase, whereas the state transitions use 0.
        TransitionConstant* jump = Transition(allocator, 0, kAnyStateTransitionIdBase,
            ConditionConstant{kConditionModeIf, Hash("Jump"), 0.0f, 0.0f});
        ControllerConstant* constant = nullptr;
        if (idle != nullptr && move != nullptr && strafe != nullptr && wave != nullptr && toMove != nullptr &&
            back != nullptr && jump != nullptr)
        {
            // The order fixes the indices that transitions aim at: 0 is Idle, 1 is Move, 2 is
            // Strafe.
            StateConstant* states[3] = {
                CreateStateConstant(&toMove, 1, 1.0f, true, false, 0.0f, &idle, 1, Hash("Idle"), Hash("Base.Idle"), 0,
                    true, allocator),
                CreateStateConstant(&back, 1, 1.5f, false, false, 0.25f, &move, 1, Hash("Move"), Hash("Base.Move"),
                    Hash("Moving"), true, allocator),
                CreateStateConstant(nullptr, 0, 1.0f, true, true, 0.0f, &strafe, 1, Hash("Strafe"),
                    Hash("Base.Strafe"), 0, false, allocator),
            };
            StateConstant* waving = CreateStateConstant(nullptr, 0, 1.0f, false, false, 0.0f, &wave, 1,
                Hash("Wave"), Hash("Arms.Wave"), 0, true, allocator);
            // The states are tested here, before the call, so a state that could not be made
            // yields a null machine.
            StateMachineConstant* machines[2] = {
                states[0] && states[1] && states[2] ? CreateStateMachineConstant(states, 3, 0, &jump, 1, 1, allocator)
                                                    : nullptr,
                waving ? CreateStateMachineConstant(&waving, 1, 0, nullptr, 0, 1, allocator) : nullptr,
            };
            // The first argument selects the machine, so each layer runs its own; the second
            // selects the tree within a state, and here every state has just one.
            LayerConstant* layers[2] = {CreateLayerConstant(0, 0, allocator), CreateLayerConstant(1, 0, allocator)};
            SkeletonMask* mask = AllocateRecord<SkeletonMask>(allocator, 4);
            SkeletonMaskElement* elements = AllocateArray<SkeletonMaskElement>(allocator, 2, 4);
            if (machines[0] && machines[1] && layers[0] && layers[1] && mask && elements)
            {
                human::HumanPoseMaskSetAll(&layers[0]->m_BodyMask);
                // The mask names nodes by the hash of their full path, as the generic skeleton
                // does; the hand gets half the weight of the arm.
                elements[0] = SkeletonMaskElement{Hash("Body/Arm"), 1.0f};
                elements[1] = SkeletonMaskElement{Hash("Body/Arm/Hand"), 0.5f};
                mask->m_Count = 2;
                mask->m_Data = elements;
                layers[1]->m_SkeletonMask = mask;
                layers[1]->m_LayerBlendingMode = kLayerBlendingAdditive;
                layers[1]->m_DefaultWeight = 0.5f;
                layers[1]->m_Binding = 1;
                constant = CreateControllerConstant(2, layers, 2, machines, values, defaults, allocator);
            }
        }
        if (constant == nullptr || allocator.Failed())
        {
            controller.GetAllocator().Reset();
            return false;
        }
        // Must list each state name, full path, tag and parameter hashed above, or its hash cannot
        // be turned back into text. The node paths of the mask are not added.
        for (const char* name : {"Idle", "Move", "Strafe", "Wave", "Base.Idle", "Base.Move", "Base.Strafe", "Arms.Wave",
                 "Moving", "Speed", "DirectionX", "DirectionY", "Jump", "Stance"})
            controller.GetTOS().emplace(Hash(name), name);
        // Makes empty slots for the clip ids used by the trees; the count has to cover ids 0 to 5.
        controller.GetAnimationClips().assign(kControllerClipCount, PPtr<AnimationClip>());
        controller.SetControllerConstant(constant, allocator.Bytes());
        return true;
    }

    // Two layers share one state machine, unlike the sample controller where each has its own. The
    // bool Walking drives the switch between Idle and Walk.
    bool FillWalkController(AnimatorController& controller)
    {
        controller.SetControllerConstant(nullptr, 0);
        controller.GetAllocator().Reset();
        controller.GetTOS().clear();
        MeasuringAllocator allocator(controller.GetAllocator());

        const char* const valueNames[2] = {"Walking", "Lean"};
        const uint32_t valueTypes[2] = {kBoolType, kFloatType};
        ValueArrayConstant* values = CreateValueArrayConstantFromTypes(valueTypes, 2, allocator);
        ValueArray* defaults = values != nullptr ? CreateValueArray(values, allocator) : nullptr;
        if (defaults == nullptr)
        {
            controller.GetAllocator().Reset();
            return false;
        }
        for (uint32_t i = 0; i < 2; ++i)
            values->m_ValueArray[i].m_ID = Hash(valueNames[i]);

        const uint32_t walking = Hash("Walking");
        // Each state holds two trees, one per layer, both playing the same clip. The tree count of
        // 2 is repeated in the state and state machine calls and has to agree.
        BlendTreeConstant* idleTrees[2] = {CreateSingleClipBlendTree(0, allocator), CreateSingleClipBlendTree(0, allocator)};
        BlendTreeConstant* walkTrees[2] = {CreateSingleClipBlendTree(1, allocator), CreateSingleClipBlendTree(1, allocator)};
        // The two conditions are opposites on the same bool, so the machine follows Walking in
        // both directions.
        TransitionConstant* toWalk = Transition(allocator, 1, 0, ConditionConstant{kConditionModeIf, walking, 0.0f, 0.0f});
        TransitionConstant* toIdle =
            Transition(allocator, 0, 0, ConditionConstant{kConditionModeIfNot, walking, 0.0f, 0.0f});
        ControllerConstant* constant = nullptr;
        if (idleTrees[0] && idleTrees[1] && walkTrees[0] && walkTrees[1] && toWalk && toIdle)
        {
            StateConstant* states[2] = {
                CreateStateConstant(&toWalk, 1, 1.0f, true, false, 0.0f, idleTrees, 2, Hash("Idle"), Hash("Base.Idle"),
                    0, true, allocator),
                CreateStateConstant(&toIdle, 1, 1.0f, true, false, 0.0f, walkTrees, 2, Hash("Walk"), Hash("Base.Walk"),
                    Hash("Moving"), true, allocator),
            };
            StateMachineConstant* machine =
                states[0] && states[1] ? CreateStateMachineConstant(states, 2, 0, nullptr, 0, 2, allocator) : nullptr;
            // Both layers refer to machine 0; the second argument picks tree 0 for the first layer
            // and tree 1 for the second.
            LayerConstant* layers[2] = {CreateLayerConstant(0, 0, allocator), CreateLayerConstant(0, 1, allocator)};
            SkeletonMask* mask = AllocateRecord<SkeletonMask>(allocator, 4);
            SkeletonMaskElement* elements = AllocateArray<SkeletonMaskElement>(allocator, kGenericNodeCount, 4);
            if (machine && layers[0] && layers[1] && mask && elements)
            {
                human::HumanPoseMaskSetAll(&layers[0]->m_BodyMask);
                // Covers each generic node, the root's empty path included, at full weight, so the
                // mask on the base layer excludes none of them.
                for (int node = 0; node < kGenericNodeCount; ++node)
                    elements[node] = SkeletonMaskElement{Hash(kGenericPaths[node]), 1.0f};
                mask->m_Count = kGenericNodeCount;
                mask->m_Data = elements;
                layers[0]->m_SkeletonMask = mask;
                // The second layer has no influence by default, until its weight is raised.
                layers[1]->m_DefaultWeight = 0.0f;
                layers[1]->m_Binding = 1;
                constant = CreateControllerConstant(2, layers, 1, &machine, values, defaults, allocator);
            }
        }
        if (constant == nullptr || allocator.Failed())
        {
            controller.GetAllocator().Reset();
            return false;
        }
        for (const char* name : {"Idle", "Walk", "Base.Idle", "Base.Walk", "Moving", "Walking", "Lean"})
            controller.GetTOS().emplace(Hash(name), name);
        controller.GetAnimationClips().assign(kWalkClipCount, PPtr<AnimationClip>());
        controller.SetControllerConstant(constant, allocator.Bytes());
        return true;
    }

    // Fills the two clips for the walk controller, Idle for id 0 and Walk for id 1. If the idle
    // clip cannot be built the walk clip is not attempted; if the walk clip fails, the idle clip
    // stays built.
    bool FillWalkClips(AnimationClip& idle, AnimationClip& walk)
    {
        // Such a binding consumes three consecutive curves, x, y and z.
        auto positionBinding = [](const char* path) {
            GenericBinding binding;
            binding.path = Hash(path);
            binding.attribute = 1;
            binding.classID = ClassID::Transform;
            return binding;
        };
        SampleClips::ClipCurves idleCurves;
        idleCurves.dense.sampleRate = 1.0f;
        idleCurves.dense.curveCount = 3;
        // Samples are stored frame by frame, curveCount values each. At rate 1 the two frames are
        // one second apart and raise "Body/Arm" from y 1 to y 2.
        idleCurves.dense.samples = {0.0f, 1.0f, 0.2f, 2.0f, 1.0f, 0.2f};
        idleCurves.bindings = {positionBinding("Body/Arm")};

        // "Body" forward by one, and the motion its root-motion bone carries: the seven motion curves
        // (translation, then rotation) as an importer bakes them for a generic clip.
        const char* const motionNames[7] = {"MotionT.x", "MotionT.y", "MotionT.z", "MotionQ.x", "MotionQ.y",
            "MotionQ.z", "MotionQ.w"};
        SampleClips::ClipCurves walkCurves;
        walkCurves.dense.sampleRate = 1.0f;
        walkCurves.dense.curveCount = 10;
        // Two frames of ten curves: 0 to 2 move "Body" from z 0.1 to 1.1, 3 to 5 carry the motion
        // from z 0 to 1, and 6 to 9 hold the identity rotation.
        walkCurves.dense.samples = {0.0f, 0.5f, 0.1f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f,
            0.0f, 0.5f, 1.1f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 1.0f};
        // Bindings follow the curve order: the position takes curves 0 to 2, then the seven motion
        // bindings take one each, 3 + 7 = 10 in total.
        walkCurves.bindings = {positionBinding("Body")};
        for (const char* name : motionNames)
        {
            GenericBinding motion;
            motion.attribute = Hash(name);
            motion.classID = ClassID::Animator;
            motion.customType = kMuscleCurveCustomType;
            walkCurves.bindings.push_back(motion);
        }
        idle.SetName("Idle");
        walk.SetName("Walk");
        walk.SetWrapMode(2);
        if (!SampleClips::BuildClipBlob(idle, idleCurves) || !SampleClips::BuildClipBlob(walk, walkCurves))
            return false;
        // Fetched after the build has succeeded, since the values below are written into the blob
        // it made.
        ClipMuscleConstant* blob = walk.GetRuntimeClip();
        // Points the seven motion values at their curves, past the three position curves:
        // MotionT.x reads curve 3 and MotionQ.w reads curve 9.
        for (int32_t value = 0; value < 7; ++value)
            blob->m_IndexArray[value] = 3 + value;
        blob->m_MotionStartX = xformIdentity();
        blob->m_MotionStopX = xformIdentity();
        // Has to agree with the last frame of the motion curves, one unit along z with no
        // rotation.
        blob->m_MotionStopX.t = float4(0.0f, 0.0f, 1.0f, 0.0f);
        return true;
    }
}
