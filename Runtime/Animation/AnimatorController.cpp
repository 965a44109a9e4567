/*
 * Stores a controller's constant data and moves it between memory and serialized files. One family
 * of Visit templates walks the tree of layers, state machines, states, transitions and blend
 * trees, and the same walk serves the reader, the writer and the describer, so the order of the
 * calls is the file layout. Everything read is placed in the controller's own allocator. After
 * loading, AwakeAfterLoad links the clips and builds the binding set from the constant. Data that
 * fails to read or does not pass the final check is dropped as a whole, leaving a controller
 * without a constant.
 */
#include "Runtime/Animation/AnimatorController.h"

#include "Runtime/Animation/ControllerBindingSet.h"

#include "Runtime/Animation/ConstantTransfer.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/Messages.h"
#include "Runtime/BaseClasses/ObjectTransfers.h"
#include "Runtime/Utilities/Log.h"
#include "Runtime/Utilities/StringUtilities.h"

using namespace kintra;
using namespace kintra::animation;
using namespace kintra::statemachine;
using ConstantTransfer::ScalarArray;
using ConstantTransfer::VisitFloat4;

namespace
{
    constexpr uint32_t kVectorMember = 0x200000;

    // Handed to Pointer along with the visitor wherever a transition record is visited, to supply
    // the defaults of a record; DefaultCondition does the same for conditions.
    void DefaultTransition(TransitionConstant& transition) { transition.m_Atomic = true; }
    void DefaultCondition(ConditionConstant& condition) { condition.m_ConditionMode = kConditionModeIf; }

    template<class V>
    void VisitVector2Array(V& v, uint32_t& count, OffsetPtr<Vector2f>& pointer, const char* name)
    {
        v.Array(count, pointer, name, 8, [&](Vector2f& element) {
            v.Record("data", "Vector2f", [&] {
                v.Value(element.x, "x");
                v.Value(element.y, "y");
            }, kVectorMember);
        });
    }

    // Each array carries its own count, and the neighbour lists may differ in length, so nothing
    // here relies on the counts agreeing with each other.
    template<class V>
    void VisitBlend2d(V& v, Blend2dDataConstant& data)
    {
        VisitVector2Array(v, data.m_ChildCount, data.m_ChildPositionArray, "m_ChildPositionArray");
        ScalarArray(v, data.m_ChildMagnitudeCount, data.m_ChildMagnitudeArray, "m_ChildMagnitudeArray");
        VisitVector2Array(v, data.m_ChildPairVectorCount, data.m_ChildPairVectorArray, "m_ChildPairVectorArray");
        ScalarArray(v, data.m_ChildPairAvgMagInvCount, data.m_ChildPairAvgMagInvArray, "m_ChildPairAvgMagInvArray");
        v.Array(data.m_ChildNeighborListCount, data.m_ChildNeighborListArray, "m_ChildNeighborListArray", 4,
            [&](MotionNeighborList& list) {
                v.Record("data", "MotionNeighborList",
                    [&] { ScalarArray(v, list.m_Count, list.m_NeighborArray, "m_NeighborArray"); });
            });
    }

    // One node of a blend tree, either a blend of children or a clip. The calls must keep their
    // order and names, since all three visitors derive the layout from them; this also holds for
    // the other Visit functions.
    template<class V>
    void VisitBlendTreeNode(V& v, BlendTreeNodeConstant& node)
    {
        v.Version(2);
        v.Value(node.m_BlendType, "m_BlendType");
        v.Value(node.m_BlendEventID, "m_BlendEventID");
        v.Value(node.m_BlendEventYID, "m_BlendEventYID");
        ScalarArray(v, node.m_ChildCount, node.m_ChildIndices, "m_ChildIndices");
        // Both blend data records are typed as the two-dimensional one in files.
        v.Pointer(node.m_Blend1dData, "m_Blend1dData", "Blend2dDataConstant", [&](Blend1dDataConstant& data) {
            ScalarArray(v, data.m_ChildCount, data.m_ChildThresholdArray, "m_ChildThresholdArray");
        });
        v.Pointer(node.m_Blend2dData, "m_Blend2dData", "Blend2dDataConstant",
            [&](Blend2dDataConstant& data) { VisitBlend2d(v, data); });
        // The casts pass the clip's ID and index as the unsigned type of the file without changing
        // their bits. A stored -1, for instance, travels as 4294967295 and comes back as -1.
        v.Value(reinterpret_cast<uint32_t&>(node.m_ClipID), "m_ClipID");
        v.Value(reinterpret_cast<uint32_t&>(node.m_ClipIndex), "m_ClipIndex");
        v.Value(node.m_Duration, "m_Duration");
        v.Value(node.m_CycleOffset, "m_CycleOffset");
        v.Value(node.m_Mirror, "m_Mirror");
        // The flag above takes less than a full word; the padding puts whatever follows back on an
        // aligned position.
        v.Align();
    }

    // The nodes lie in one flat array and refer to each other by m_ChildIndices, so the visitor
    // never has to recurse through the tree.
    template<class V>
    void VisitBlendTree(V& v, BlendTreeConstant& tree)
    {
        v.Array(tree.m_NodeCount, tree.m_NodeArray, "m_NodeArray", 4, [&](OffsetPtr<BlendTreeNodeConstant>& node) {
            v.Pointer(node, "data", "BlendTreeNodeConstant",
                [&](BlendTreeNodeConstant& record) { VisitBlendTreeNode(v, record); });
        });
    }

    template<class V>
    void VisitTransition(V& v, TransitionConstant& transition)
    {
        v.Array(transition.m_ConditionConstantCount, transition.m_ConditionConstantArray, "m_ConditionConstantArray", 4,
            [&](OffsetPtr<ConditionConstant>& condition) {
                v.Pointer(condition, "data", "ConditionConstant", [&](ConditionConstant& record) {
                    v.Value(record.m_ConditionMode, "m_ConditionMode");
                    v.Value(record.m_EventID, "m_EventID");
                    v.Value(record.m_EventThreshold, "m_EventThreshold");
                    v.Value(record.m_ExitTime, "m_ExitTime");
                }, &DefaultCondition);
            });
        v.Value(transition.m_DestinationState, "m_DestinationState");
        v.Value(transition.m_ID, "m_ID");
        v.Value(transition.m_UserID, "m_UserID");
        v.Value(transition.m_TransitionDuration, "m_TransitionDuration");
        v.Value(transition.m_TransitionOffset, "m_TransitionOffset");
        v.Value(transition.m_Atomic, "m_Atomic");
        v.Value(transition.m_CanTransitionToSelf, "m_CanTransitionToSelf");
        v.Align();
    }

    // Shared by the transitions of a single state and the any-state transitions of a machine,
    // which therefore have the same layout.
    template<class V>
    void TransitionArray(V& v, uint32_t& count, OffsetPtr<OffsetPtr<TransitionConstant>>& pointer, const char* name)
    {
        v.Array(count, pointer, name, 4, [&](OffsetPtr<TransitionConstant>& transition) {
            v.Pointer(transition, "data", "TransitionConstant",
                [&](TransitionConstant& record) { VisitTransition(v, record); }, &DefaultTransition);
        });
    }

    // A shorter index array than leaf array is padded with -1, a longer one cut: the leaf count,
    // read last, is the count of both.
    void FitIndexArray(StateConstant& state, uint32_t indexCount, uint32_t leafCount, ConstantTransfer::Reader& reader)
    {
        // Equal counts are the normal case and keep the array that was read.
        if (indexCount == leafCount)
            return;
        int32_t* indices = AllocateArray<int32_t>(reader.GetAllocator(), leafCount, 4);
        // Null is a failure only when entries were asked for; a leaf count of 0 may well come back
        // as null.
        if (leafCount != 0 && indices == nullptr)
        {
            reader.Fail();
            return;
        }
        // With an index array of [5] and three leaves the result is [5, -1, -1]; with [5, 6, 7]
        // and one leaf it is [5]. The test on m comes first, so the source is never read past its
        // count.
        for (uint32_t m = 0; m < leafCount; ++m)
            indices[m] = m < indexCount ? state.m_BlendTreeConstantIndexArray[m] : -1;
        state.m_BlendTreeConstantIndexArray = indices;
    }

    template<class V>
    void VisitState(V& v, StateConstant& state)
    {
        TransitionArray(v, state.m_TransitionConstantCount, state.m_TransitionConstantArray, "m_TransitionConstantArray");
        // Index array and leaf array share one count in memory but store one each in the file.
        // Both locals start from the shared count, so a writer emits the same number twice, while
        // a reader replaces each with what the file says.
        uint32_t indexCount = state.m_MotionSetCount;
        ScalarArray(v, indexCount, state.m_BlendTreeConstantIndexArray, "m_BlendTreeConstantIndexArray");
        uint32_t leafCount = state.m_MotionSetCount;
        v.Array(leafCount, state.m_LeafInfoArray, "m_LeafInfoArray", 8, [&](LeafInfoConstant& leaves) {
            v.Record("data", "LeafInfoConstant", [&] {
                ScalarArray(v, leaves.m_Count, leaves.m_IDArray, "m_IDArray");
                v.Value(leaves.m_IndexOffset, "m_IndexOffset");
            });
        });
        // Only reading can bring two different counts, and FitIndexArray takes the reader itself,
        // so the other visitors must not compile this part.
        if constexpr (V::kReading)
        {
            // After a failed read the index array may not hold as many entries as its count
            // claims, so it is left alone.
            if (!v.Failed())
                FitIndexArray(state, indexCount, leafCount, v);
            state.m_MotionSetCount = leafCount;
        }
        // The blend trees come after the index array that points into them, so the indices cannot
        // be checked while they are read; the controller is checked as a whole at the end of
        // Transfer.
        v.Array(state.m_BlendTreeCount, state.m_BlendTreeConstantArray, "m_BlendTreeConstantArray", 4,
            [&](OffsetPtr<BlendTreeConstant>& tree) {
                v.Pointer(tree, "data", "BlendTreeConstant", [&](BlendTreeConstant& record) { VisitBlendTree(v, record); });
            });
        v.Value(state.m_NameID, "m_NameID");
        v.Value(state.m_PathID, "m_PathID");
        v.Value(state.m_TagID, "m_TagID");
        v.Value(state.m_Speed, "m_Speed");
        v.Value(state.m_CycleOffset, "m_CycleOffset");
        v.Value(state.m_IKOnFeet, "m_IKOnFeet");
        v.Value(state.m_Loop, "m_Loop");
        v.Value(state.m_Mirror, "m_Mirror");
        v.Align();
    }

    // States are visited before the any-state transitions and the default state, both of which
    // name states by index.
    template<class V>
    void VisitStateMachine(V& v, StateMachineConstant& machine)
    {
        v.Array(machine.m_StateConstantCount, machine.m_StateConstantArray, "m_StateConstantArray", 4,
            [&](OffsetPtr<StateConstant>& state) {
                v.Pointer(state, "data", "StateConstant", [&](StateConstant& record) { VisitState(v, record); });
            });
        TransitionArray(v, machine.m_AnyStateTransitionConstantCount, machine.m_AnyStateTransitionConstantArray,
            "m_AnyStateTransitionConstantArray");
        v.Value(machine.m_DefaultState, "m_DefaultState");
        v.Value(machine.m_MotionSetCount, "m_MotionSetCount");
    }

    // A layer refers to its state machine by index and not by pointer, so that several layers can
    // run the same machine with different motion sets.
    template<class V>
    void VisitLayer(V& v, LayerConstant& layer)
    {
        v.Value(layer.m_StateMachineIndex, "m_StateMachineIndex");
        v.Value(layer.m_StateMachineMotionSetIndex, "m_StateMachineMotionSetIndex");
        v.Record("m_BodyMask", "HumanPoseMask", [&] {
            v.Value(layer.m_BodyMask.word0, "word0");
            v.Value(layer.m_BodyMask.word1, "word1");
        });
        v.Pointer(layer.m_SkeletonMask, "m_SkeletonMask", "SkeletonMask", [&](SkeletonMask& mask) {
            v.Array(mask.m_Count, mask.m_Data, "m_Data", 8, [&](SkeletonMaskElement& element) {
                v.Record("data", "SkeletonMaskElement", [&] {
                    v.Value(element.m_PathHash, "m_PathHash");
                    v.Value(element.m_Weight, "m_Weight");
                });
            });
        });
        v.Value(layer.m_Binding, "m_Binding");
        // The member name really includes the cast. It is part of the described layout, so tidying
        // it would change that layout.
        v.Value(layer.m_LayerBlendingMode, "(int&)m_LayerBlendingMode");
        v.Value(layer.m_DefaultWeight, "m_DefaultWeight");
        v.Value(layer.m_IKPass, "m_IKPass");
        v.Value(layer.m_SyncedLayerAffectsTiming, "m_SyncedLayerAffectsTiming");
        v.Align();
    }

    // Declares the parameters. m_Index is the position within the array of the value's own type,
    // as SetBool uses it, so these entries and the arrays of VisitValueArray belong together.
    template<class V>
    void VisitValueConstants(V& v, ValueArrayConstant& values)
    {
        v.Array(values.m_Count, values.m_ValueArray, "m_ValueArray", 16, [&](ValueConstant& value) {
            v.Record("data", "ValueConstant", [&] {
                v.Value(value.m_ID, "m_ID");
                v.Value(value.m_TypeID, "m_TypeID");
                v.Value(value.m_Type, "m_Type");
                v.Value(value.m_Index, "m_Index");
            });
        });
    }

    template<class V>
    void Float4Array(V& v, uint32_t& count, OffsetPtr<float4>& pointer, const char* name)
    {
        v.Array(count, pointer, name, 16, [&](float4& value) {
            v.Record("data", "float4", [&] { VisitFloat4(v, value); });
        }, 16);
    }

    template<class V>
    void VisitValueArray(V& v, ValueArray& values)
    {
        v.Array(values.m_BoolCount, values.m_BoolValues, "m_BoolValues", 1, [&](uint8_t& value) {
            // The values are bytes in memory, but the layout calls them bool. The describer is
            // therefore shown a stand-alone bool, while reading and writing move the byte itself.
            if constexpr (V::kDescribing)
            {
                bool flag = false;
                v.Value(flag, "data");
            }
            else
                v.Value(value, "data");
        }, 1);
        // The bools take one byte each, so five of them would leave the integers behind them off
        // their boundary without this padding.
        v.Align();
        ScalarArray(v, values.m_IntCount, values.m_IntValues, "m_IntValues");
        ScalarArray(v, values.m_FloatCount, values.m_FloatValues, "m_FloatValues");
        Float4Array(v, values.m_PositionCount, values.m_PositionValues, "m_PositionValues");
        Float4Array(v, values.m_QuaternionCount, values.m_QuaternionValues, "m_QuaternionValues");
        Float4Array(v, values.m_ScaleCount, values.m_ScaleValues, "m_ScaleValues");
    }

    // The root of the walk. Layers come before the machines they index, and the default values
    // after the declarations that describe them.
    template<class V>
    void VisitControllerConstant(V& v, ControllerConstant& constant)
    {
        v.Array(constant.m_LayerCount, constant.m_LayerArray, "m_LayerArray", 4, [&](OffsetPtr<LayerConstant>& layer) {
            v.Pointer(layer, "data", "LayerConstant", [&](LayerConstant& record) { VisitLayer(v, record); });
        });
        v.Array(constant.m_StateMachineCount, constant.m_StateMachineArray, "m_StateMachineArray", 4,
            [&](OffsetPtr<StateMachineConstant>& machine) {
                v.Pointer(machine, "data", "StateMachineConstant",
                    [&](StateMachineConstant& record) { VisitStateMachine(v, record); });
            });
        v.Pointer(constant.m_Values, "m_Values", "ValueArrayConstant",
            [&](ValueArrayConstant& values) { VisitValueConstants(v, values); });
        v.Pointer(constant.m_DefaultValues, "m_DefaultValues", "ValueArray",
            [&](ValueArray& values) { VisitValueArray(v, values); });
    }
}

AnimatorController::AnimatorController(MemoryLabel label)
    : RuntimeAnimatorController(label), m_Allocator(kBlockSize)
{
}

// Users are told first, while the controller is still whole. The binding set is destroyed before
// the allocator is reset, because its memory lies in there.
AnimatorController::~AnimatorController()
{
    NotifyUsers(Messages::kOnDidModifyAnimatorController);
    TOSMap().swap(m_TOS);
    m_Controller = nullptr;
    DestroyControllerBindingSet(m_BindingSet, m_Allocator);
    m_BindingSet = nullptr;
    m_Allocator.Reset();
    Clips().swap(m_AnimationClips);
}

// Without a message registry there is nowhere to register, and the class then gets no motion
// messages.
void AnimatorController::InitializeClass()
{
    if (HasMessageRegistry())
        RegisterMessageHandler(kClassID, Messages::kOnDidModifyMotion,
            &MemberMessageHandler<AnimatorController, &AnimatorController::OnDidModifyMotion>, 0);
}

// A changed clip alters what the controller plays, so the message is passed on to the controller's
// users as a change of the controller.
void AnimatorController::OnDidModifyMotion(MessageData&)
{
    NotifyUsers(Messages::kOnDidModifyAnimatorController);
}

// Builds the binding set once: a set that already exists is kept, and a controller whose data was
// dropped has no constant and gets none. The clips are linked before the set is made from them.
void AnimatorController::AwakeAfterLoad(int awakeMode)
{
    RuntimeAnimatorController::AwakeAfterLoad(awakeMode);
    if (m_BindingSet == nullptr && m_Controller != nullptr)
    {
        LinkClipUsers();
        m_BindingSet = CreateControllerBindingSet(m_Controller, m_AnimationClips, m_Allocator);
    }
}

// An unknown hash gives an empty string, not an error.
std::string AnimatorController::GetNameForHash(uint32_t hash) const
{
    const auto found = m_TOS.find(hash);
    return found != m_TOS.end() ? found->second : std::string();
}

// Keeps the pointer without copying the tree. PrepareConstant then finds a constant in place and
// makes no new one.
void AnimatorController::SetControllerConstant(ControllerConstant* constant, uint32_t size)
{
    m_Controller = constant;
    m_ControllerSize = size;
}

// Makes the record the reader fills, with the stored size used to reserve memory ahead. Creating
// the record can fail, which leaves m_Controller null for the caller to handle.
void AnimatorController::PrepareConstant(size_t remainingBytes)
{
    if (m_Controller != nullptr)
        return;
    // The tree in memory is at most a few times the bytes it takes in the file; a larger stored size
    // is a damaged hint, not a request.
    const size_t plausible = 4 * remainingBytes + kBlockSize;
    // With 1000 bytes left to read, a size up to 4000 plus one block is accepted. Beyond that no
    // memory is reserved ahead, and reading goes on regardless.
    if (m_ControllerSize != 0 && m_ControllerSize <= plausible)
        m_Allocator.Reserve(m_ControllerSize);
    m_Controller = AllocateRecord<ControllerConstant>(m_Allocator, 4);
}

// Leaves the object alive but without a constant or a binding set. The pointers are cleared before
// the reset, which takes away the memory they refer to. The clip list is not touched here.
void AnimatorController::DropDamagedConstant()
{
    ErrorStringObject(FormatString("The animator controller '%s' holds damaged data; it is loaded without its state "
        "machines.", GetName()), GetInstanceID());
    m_Controller = nullptr;
    // The binding set lives in the same allocator.
    m_BindingSet = nullptr;
    m_Allocator.Reset();
}

// The order is the file's: size, constant, name table, clips. The size has to come before the
// constant, as PrepareConstant reserves memory by it.
template<class TransferFunction>
void AnimatorController::Transfer(TransferFunction& transfer)
{
    RuntimeAnimatorController::Transfer(transfer);
    transfer.SetVersion(2);
    // A remapping pass cares only for object references, and the clip list is the only part
    // handled here that has them.
    if constexpr (TransferFunction::IsRemapPPtrTransfer())
        transfer.Transfer(m_AnimationClips, "m_AnimationClips");
    else
    {
        transfer.Transfer(m_ControllerSize, "m_ControllerSize");
        bool damaged = false;
        if constexpr (TransferFunction::IsReading())
        {
            PrepareConstant(transfer.GetCachedReader().GetRemaining());
            ConstantTransfer::Reader reader(transfer, m_Allocator);
            // A record that could not be allocated is handled like damaged data, so both take the
            // same way out below.
            if (m_Controller == nullptr)
                reader.Fail();
            else
                VisitControllerConstant(reader, *m_Controller);
            damaged = reader.Failed();
        }
        else if constexpr (TransferFunction::IsWriting())
        {
            // A controller without a constant still has to write a complete one, or the table and
            // clips behind it would be misplaced. If even the allocation fails, the empty fallback
            // is written.
            if (m_Controller == nullptr)
                m_Controller = AllocateRecord<ControllerConstant>(m_Allocator, 4);
            ControllerConstant fallback;
            ConstantTransfer::Writer writer(transfer, m_Allocator);
            VisitControllerConstant(writer, m_Controller != nullptr ? *m_Controller : fallback);
        }
        else
        {
            // Describing needs only the shape of the data, so a default record stands in and the
            // controller's own is not touched.
            ControllerConstant defaults;
            ConstantTransfer::Describer describer(transfer);
            describer.Record("m_Controller", "ControllerConstant",
                [&] { VisitControllerConstant(describer, defaults); });
        }
        if constexpr (TransferFunction::IsReading())
        {
            // Must be left before the table and clips are transferred. Both are emptied, so
            // nothing from an earlier load stays beside the dropped constant.
            if (damaged)
            {
                // The rest of the data is not where the table and the clips would be read from.
                TOSMap().swap(m_TOS);
                m_AnimationClips.clear();
                DropDamagedConstant();
                return;
            }
        }
        transfer.Transfer(m_TOS, "m_TOS");
        transfer.Transfer(m_AnimationClips, "m_AnimationClips");
        transfer.Align();
        if constexpr (TransferFunction::IsReading())
        {
            // The second check waits for the clips because the constant is tested against their
            // number. The dereference holds, since a null constant has already returned as
            // damaged. Here the table and the clips stay and only the constant is dropped.
            if (transfer.GetCachedReader().IsOutOfBounds() ||
                !IsControllerConstantIntact(*m_Controller, uint32_t(m_AnimationClips.size())))
                DropDamagedConstant();
        }
    }
}

NERRA_IMPLEMENT_OBJECT_TRANSFERS(AnimatorController, "AnimatorController")
