// What scripts do with an Animator: jump to a state, read the state a layer shows, set a bool
// parameter and evaluate at once. Requests are read by the state machine at its next evaluation.

#include "Runtime/Animation/Animator/Animator.h"

#include <cmath>

#include "Runtime/Animation/ControllerBindingSet.h"
#include "Runtime/Animation/kintra/AnimationSet.h"
#include "Runtime/Animation/kintra/AvatarRuntime.h"
#include "Runtime/Animation/kintra/ControllerConstant.h"
#include "Runtime/Animation/kintra/StateMachine.h"
#include "Runtime/Animation/kintra/ValueArray.h"
#include "Runtime/Utilities/Log.h"
#include "Runtime/Utilities/StringUtilities.h"

using namespace kintra;

namespace
{
    // The state machine a layer runs, or null when its index lies outside the controller's array;
    // callers have to test the result.
    const statemachine::StateMachineConstant* MachineOfLayer(const animation::ControllerConstant& controller,
        const animation::LayerConstant& layer)
    {
        if (layer.m_StateMachineIndex >= controller.m_StateMachineCount)
            return nullptr;
        return controller.m_StateMachineArray[layer.m_StateMachineIndex].Get();
    }
}

// Without a controller the layer count is taken as 0, so every index is refused. With two layers,
// 0 and 1 pass while -1 and 2 log an error and return false.
bool Animator::ValidateLayerIndex(int layerIndex) const
{
    const animation::ControllerConstant* controller = m_Runtime.m_ControllerConstant;
    const int count = controller != nullptr ? int(controller->m_LayerCount) : 0;
    if (layerIndex < 0 || layerIndex >= count)
    {
        ErrorString("Invalid Layer Index");
        return false;
    }
    return true;
}

// Checks the target and records a request; the state itself does not change here. There is one
// request slot per layer, so a second call for the same layer before the next evaluation replaces
// the first.
void Animator::GotoState(int layerIndex, uint32_t stateHash, float normalizedTime, float transitionDuration,
    float transitionTime)
{
    if (!HasControllerMemory() || m_Runtime.m_ControllerConstant == nullptr)
        return;
    const animation::ControllerConstant& controller = *m_Runtime.m_ControllerConstant;
    if (layerIndex == -1)
    {
        // With layer -1 the layer is searched for by state. A hash of 0 names no state to search
        // for and picks layer 0; otherwise the first layer whose machine knows the hash wins.
        if (stateHash == 0)
            layerIndex = 0;
        for (uint32_t l = 0; layerIndex == -1 && l < controller.m_LayerCount; ++l)
        {
            const animation::LayerConstant& layer = *controller.m_LayerArray[l];
            // A layer with a motion set other than 0 is synchronized and shares another layer's
            // state machine, so it cannot be told to jump by itself. The search skips it; naming
            // it explicitly gives the error further down.
            if (layer.m_StateMachineMotionSetIndex != 0)
                continue;
            const statemachine::StateMachineConstant* machine = MachineOfLayer(controller, layer);
            if (machine != nullptr && statemachine::GetStateIndex(machine, stateHash) != -1)
                layerIndex = int(l);
        }
        if (layerIndex == -1)
            ErrorString("Animator.GotoState: State could not be found");
    }
    // Also ends the call when the search found nothing, because the index is then still -1.
    if (!ValidateLayerIndex(layerIndex))
        return;
    const animation::LayerConstant& layer = *controller.m_LayerArray[layerIndex];
    // A layer marked as having no state machine ignores the request quietly. An index that is
    // merely out of range is reported as an error next.
    if (layer.m_StateMachineIndex == animation::kNoStateMachine)
        return;
    if (layer.m_StateMachineIndex >= controller.m_StateMachineCount)
    {
        ErrorString("Animator.GotoState: Cannot find statemachine");
        return;
    }
    if (layer.m_StateMachineMotionSetIndex != 0)
    {
        ErrorString("Calling Animator.GotoState on Synchronize layer");
        return;
    }
    // Negative infinity means "only if not already there". If the layer's current state matches by
    // path or name hash, it keeps playing untouched; any other target starts at time 0. A finite
    // time, even 0, restarts a state that is already playing.
    if (std::isinf(normalizedTime) && normalizedTime < 0.0f)
    {
        AnimatorStateInfo info = {};
        if (GetAnimatorStateInfo(layerIndex, true, info) &&
            (stateHash == uint32_t(info.pathHash) || stateHash == uint32_t(info.nameHash)))
            return;
        normalizedTime = 0.0f;
    }
    ControllerMemory& memory = *m_Runtime.m_AvatarMemory->m_ControllerMemory;
    // The request has two halves: the flag is raised on the state machine's memory, while the
    // parameters go to the avatar input. The first is indexed by state machine, the second by
    // layer.
    memory.m_StateMachineMemory[layer.m_StateMachineIndex]->m_ActiveGotoState = true;
    GotoStateRequest& request = m_Runtime.m_AvatarInput->m_GotoStateRequests[layerIndex];
    request.m_StateID = stateHash;
    request.m_NormalizedTime = normalizedTime;
    request.m_TransitionDuration = transitionDuration;
    request.m_TransitionTime = transitionTime;
}

// Describes the state a layer is in, or with current false the one it is moving to. It reads what
// the last evaluation recorded, so a jump requested by GotoState does not show yet. On false, info
// is left as the caller passed it.
bool Animator::GetAnimatorStateInfo(int layerIndex, bool current, AnimatorStateInfo& info) const
{
    if (!HasControllerMemory() || m_Runtime.m_ControllerConstant == nullptr)
        return false;
    if (!ValidateLayerIndex(layerIndex))
        return false;
    const animation::ControllerConstant& controller = *m_Runtime.m_ControllerConstant;
    const animation::LayerConstant& layer = *controller.m_LayerArray[layerIndex];
    const statemachine::StateMachineConstant* machine = MachineOfLayer(controller, layer);
    if (machine == nullptr)
        return false;
    const statemachine::StateMachineMemory& memory =
        *m_Runtime.m_AvatarMemory->m_ControllerMemory->m_StateMachineMemory[layer.m_StateMachineIndex];
    uint32_t state;
    // A next state exists only during a transition; outside one, asking for it gives false.
    if (current)
        state = memory.m_CurrentStateIndex;
    else if (memory.m_InTransition)
        state = memory.m_NextStateIndex;
    else
        return false;
    // Guards the array access below against an index that names no state, which includes every
    // index when the machine has no states.
    if (state >= machine->m_StateConstantCount)
        return false;
    const statemachine::StateConstant& constant = *machine->m_StateConstantArray[state];
    info.nameHash = int32_t(constant.m_NameID);
    info.pathHash = int32_t(constant.m_PathID);
    info.normalizedTime = current ? memory.m_CurrentStatePreviousTime : memory.m_NextStatePreviousTime;
    info.length = current ? memory.m_CurrentStateDuration : memory.m_NextStateDuration;
    info.tagHash = int32_t(constant.m_TagID);
    info.loop = constant.m_Loop ? 1 : 0;
    return true;
}

// Returns a status and logs nothing; ReportParameterError turns the status into a message. The
// parameter is looked up first, as the curve and type tests both need its index.
int Animator::SetBool(uint32_t id, bool value)
{
    if (!HasControllerMemory() || m_Runtime.m_ControllerConstant == nullptr)
        return kParameterNotBound;
    const ValueArrayConstant* values = m_Runtime.m_ControllerConstant->m_Values.Get();
    const int32_t index = FindValueIndex(values, id);
    if (index < 0)
        return kParameterMissing;
    const ControllerBindingSet* set = m_Runtime.m_ControllerBindingSet;
    const animation::AnimationSet* animationSet = set != nullptr ? set->m_AnimationSet : nullptr;
    // An entry other than -1 means an animation curve supplies this parameter, and a value set by
    // script would be overwritten by the curve's. Parameters beyond m_AdditionalCount have no
    // entry and count as free.
    if (animationSet != nullptr && animationSet->m_AdditionalIndexArray != nullptr &&
        uint32_t(index) < animationSet->m_AdditionalCount && animationSet->m_AdditionalIndexArray[index] != -1)
        return kParameterDrivenByCurve;
    const ValueConstant& entry = values->m_ValueArray[index];
    // Triggers are kept among the bools, so this also sets or clears a trigger.
    if (entry.m_Type != kBoolType && entry.m_Type != kTriggerType)
        return kParameterWrongType;
    ValueArray& parameters = *m_Runtime.m_AvatarMemory->m_ControllerMemory->m_Values;
    // m_Index is the place among the bools, not among all parameters. With a float followed by two
    // bools, the last parameter has index 2 in the list but m_Index 1 here.
    if (entry.m_Index < parameters.m_BoolCount)
        parameters.m_BoolValues[entry.m_Index] = value ? 1 : 0;
    return kParameterSet;
}

// Logs the three statuses a caller can correct. Success and an unbound controller pass silently,
// and a null name prints as empty text.
void Animator::ReportParameterError(int status, const char* name)
{
    const char* text = name != nullptr ? name : "";
    switch (status)
    {
    case kParameterMissing:
        ErrorString(FormatString("Parameter '%s' does not exist.", text));
        break;
    case kParameterDrivenByCurve:
        ErrorString(FormatString("Parameter '%s' is controlled by a curve.", text));
        break;
    case kParameterWrongType:
        ErrorString(FormatString("Parameter type '%s' does not match.", text));
        break;
    default:
        break;
    }
}

// Runs the batch evaluation on a list of one. The list is the address of a local, so it is valid
// only during this call.
void Animator::Update(float deltaTime)
{
    Animator* self = this;
    BatchUpdate(&self, 1, deltaTime, true, true, 0.0f);
}
