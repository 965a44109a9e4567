// NerraEngine.Animation and NerraEngine.AnimationState: the legacy animation component played by name,
// and the states it owns as scripts see them.

#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/Legacy/Animation.h"
#include "Runtime/Animation/Legacy/AnimationState.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/ScriptBindings/BindingSupport.h"

namespace
{
    // Each binding below first converts the managed object to its native counterpart. A null
    // result means that the conversion has raised, so the binding does nothing more and returns
    // zero, false or null, which the script does not get to use.
    NERRA_BINDING_CONVERSIONS(Animation, Animation)
    NERRA_BINDING_CONVERSIONS(AnimationClip, AnimationClip)

    // One managed state per state while that object lives: the state holds it by a weak handle.
    MonoObject* GetOrCreateStateWrapper(AnimationState* state)
    {
        // A lookup that found no state comes back to the script as null, without an exception.
        if (state == nullptr)
            return nullptr;
        // Handing out the living object keeps reference comparisons in scripts true: two lookups
        // of one state give the same managed object.
        if (MonoObject* existing = ScriptingGCHandleGetTarget(state->GetScriptingObjectHandle()))
            return existing;
        // The target is gone, either collected or never made. The old handle is freed first, or
        // each new wrapper would leave one behind.
        ScriptingGCHandleFree(state->GetScriptingObjectHandle());
        // Reset at once, so that a failed creation below does not leave the state holding a freed
        // handle.
        state->SetScriptingObjectHandle(0);
        MonoClass* klass = GetMonoManager().GetCommonClasses().animationState;
        MonoObject* wrapper = klass != nullptr ? InstantiateScriptingObject(klass) : nullptr;
        if (wrapper == nullptr)
            return nullptr;
        // A weak handle does not keep the managed object alive; once scripts drop it, it can be
        // collected and a later lookup makes another.
        state->SetScriptingObjectHandle(ScriptingGCHandleNewWeak(wrapper));
        // Gives the wrapper the native address that State() reads back in the AnimationState
        // bindings. Until this is done the wrapper refers to no state.
        SetHandleObjectAddress(wrapper, state);
        return wrapper;
    }

    // Returns a copy as a std::string, so the native call does not depend on the managed string's
    // memory.
    std::string Name(MonoString* name) { return ScriptingStringToCpp(name); }

    MonoObject* Animation_get_clip(MonoObject* self)
    {
        Animation* animation = ManagedWrapperToAnimationOrRaise(self);
        return animation ? GetOrCreateManagedWrapper(animation->GetClip()) : nullptr;
    }

    void Animation_set_clip(MonoObject* self, MonoObject* clip)
    {
        // Uses the conversion that does not raise, unlike AddClip and RemoveClip, so a script may
        // assign null to leave the component without a default clip.
        if (Animation* animation = ManagedWrapperToAnimationOrRaise(self))
            animation->SetClip(ManagedWrapperToPPtr<AnimationClip>(clip));
    }

    MonoBoolean Animation_get_playAutomatically(MonoObject* self)
    {
        Animation* animation = ManagedWrapperToAnimationOrRaise(self);
        // The short circuit turns a failed conversion into false without touching the component.
        return animation && animation->GetPlayAutomatically();
    }

    void Animation_set_playAutomatically(MonoObject* self, MonoBoolean value)
    {
        // MonoBoolean is a byte-sized integer, so it is compared with zero to get a proper bool.
        if (Animation* animation = ManagedWrapperToAnimationOrRaise(self))
            animation->SetPlayAutomatically(value != 0);
    }

    int Animation_get_wrapMode(MonoObject* self)
    {
        Animation* animation = ManagedWrapperToAnimationOrRaise(self);
        return animation ? animation->GetWrapMode() : 0;
    }

    void Animation_set_wrapMode(MonoObject* self, int mode)
    {
        // The mode travels as a plain integer in both directions; the managed enum and the native
        // values have to agree.
        if (Animation* animation = ManagedWrapperToAnimationOrRaise(self))
            animation->SetWrapMode(mode);
    }

    void Animation_Stop(MonoObject* self)
    {
        if (Animation* animation = ManagedWrapperToAnimationOrRaise(self))
            animation->Stop();
    }

    // Has its own entry point instead of overloading Animation_Stop, since the call table pairs
    // one name with one function. Rewind is split in the same way.
    void Animation_StopByName(MonoObject* self, MonoString* name)
    {
        if (Animation* animation = ManagedWrapperToAnimationOrRaise(self))
            animation->Stop(Name(name));
    }

    void Animation_Rewind(MonoObject* self)
    {
        if (Animation* animation = ManagedWrapperToAnimationOrRaise(self))
            animation->Rewind();
    }

    void Animation_RewindByName(MonoObject* self, MonoString* name)
    {
        if (Animation* animation = ManagedWrapperToAnimationOrRaise(self))
            animation->Rewind(Name(name));
    }

    void Animation_Sample(MonoObject* self)
    {
        if (Animation* animation = ManagedWrapperToAnimationOrRaise(self))
            animation->Sample();
    }

    // Asks about the component as a whole, while Animation_IsPlaying asks about a single name.
    MonoBoolean Animation_get_isPlaying(MonoObject* self)
    {
        Animation* animation = ManagedWrapperToAnimationOrRaise(self);
        return animation && animation->IsPlaying();
    }

    MonoBoolean Animation_IsPlaying(MonoObject* self, MonoString* name)
    {
        Animation* animation = ManagedWrapperToAnimationOrRaise(self);
        return animation && animation->IsPlaying(Name(name));
    }

    MonoBoolean Animation_Play(MonoObject* self, MonoString* name, int mode)
    {
        Animation* animation = ManagedWrapperToAnimationOrRaise(self);
        // False has two sources: a failed conversion, which also raises, and Play itself answering
        // false.
        return animation && animation->Play(Name(name), mode);
    }

    void Animation_CrossFade(MonoObject* self, MonoString* name, float fadeLength, int mode)
    {
        if (Animation* animation = ManagedWrapperToAnimationOrRaise(self))
            animation->CrossFade(Name(name), fadeLength, mode);
    }

    void Animation_Blend(MonoObject* self, MonoString* name, float targetWeight, float fadeLength)
    {
        if (Animation* animation = ManagedWrapperToAnimationOrRaise(self))
            animation->Blend(Name(name), targetWeight, fadeLength);
    }

    // Returns the state that the queue call made for this request, so the script can adjust that
    // one; when the call gives no state, the script gets null.
    MonoObject* Animation_CrossFadeQueued(MonoObject* self, MonoString* name, float fadeLength, int queue, int mode)
    {
        Animation* animation = ManagedWrapperToAnimationOrRaise(self);
        return animation ? GetOrCreateStateWrapper(animation->QueueCrossFade(Name(name), fadeLength, queue, mode))
                         : nullptr;
    }

    MonoObject* Animation_PlayQueued(MonoObject* self, MonoString* name, int queue, int mode)
    {
        Animation* animation = ManagedWrapperToAnimationOrRaise(self);
        // Playing from the queue is a queued cross-fade with a fade length of zero, so both
        // bindings share one native path.
        return animation ? GetOrCreateStateWrapper(animation->QueueCrossFade(Name(name), 0.0f, queue, mode)) : nullptr;
    }

    void Animation_AddClip(MonoObject* self, MonoObject* clipObject, MonoString* name, int firstFrame, int lastFrame,
        MonoBoolean addLoopFrame)
    {
        // The component is converted before the clip, and a failure returns at once, so at most
        // one exception is raised per call.
        Animation* animation = ManagedWrapperToAnimationOrRaise(self);
        if (animation == nullptr)
            return;
        // A null clip raises here, because the native method takes a reference and could not be
        // given one.
        if (AnimationClip* clip = ManagedWrapperToAnimationClipOrRaise(clipObject))
            animation->AddClip(*clip, Name(name), firstFrame, lastFrame, addLoopFrame != 0);
    }

    void Animation_RemoveClip(MonoObject* self, MonoObject* clipObject)
    {
        Animation* animation = ManagedWrapperToAnimationOrRaise(self);
        if (animation == nullptr)
            return;
        // Same order of checks as in AddClip: component first, then the clip.
        if (AnimationClip* clip = ManagedWrapperToAnimationClipOrRaise(clipObject))
            animation->RemoveClip(*clip);
    }

    // The variant by name needs no clip object, so only the component is checked.
    void Animation_RemoveClip2(MonoObject* self, MonoString* name)
    {
        if (Animation* animation = ManagedWrapperToAnimationOrRaise(self))
            animation->RemoveClip(Name(name));
    }

    int Animation_GetClipCount(MonoObject* self)
    {
        Animation* animation = ManagedWrapperToAnimationOrRaise(self);
        return animation ? animation->GetClipCount() : 0;
    }

    MonoBoolean Animation_PlayDefaultAnimation(MonoObject* self, int mode)
    {
        Animation* animation = ManagedWrapperToAnimationOrRaise(self);
        // The mode is the only choice the caller has; which clip is played is left to the
        // component.
        return animation && animation->PlayDefaultAnimation(mode);
    }

    void Animation_SyncLayer(MonoObject* self, int layer)
    {
        if (Animation* animation = ManagedWrapperToAnimationOrRaise(self))
            animation->SyncLayer(layer);
    }

    MonoObject* Animation_GetState(MonoObject* self, MonoString* name)
    {
        Animation* animation = ManagedWrapperToAnimationOrRaise(self);
        // An unknown name is an ordinary answer and yields null, in contrast to the lookup by
        // index below.
        return animation ? GetOrCreateStateWrapper(animation->GetState(Name(name))) : nullptr;
    }

    MonoObject* Animation_GetStateAtIndex(MonoObject* self, int index)
    {
        Animation* animation = ManagedWrapperToAnimationOrRaise(self);
        if (animation == nullptr)
            return nullptr;
        // The range check is left to the native lookup, which answers null for an index it cannot
        // serve.
        AnimationState* state = animation->GetStateAtIndex(index);
        if (state == nullptr)
        {
            // Raised for an index only, since scripts that walk the states take their limit from
            // GetStateCount. The return that follows is still needed to keep the null state out of
            // the code below.
            RaiseNerraException("Animation State out of bounds!");
            return nullptr;
        }
        return GetOrCreateStateWrapper(state);
    }

    int Animation_GetStateCount(MonoObject* self)
    {
        Animation* animation = ManagedWrapperToAnimationOrRaise(self);
        return animation ? animation->GetStateCount() : 0;
    }

    MonoBoolean Animation_get_animatePhysics(MonoObject* self)
    {
        Animation* animation = ManagedWrapperToAnimationOrRaise(self);
        return animation && animation->GetAnimatePhysics();
    }

    void Animation_set_animatePhysics(MonoObject* self, MonoBoolean value)
    {
        if (Animation* animation = ManagedWrapperToAnimationOrRaise(self))
            animation->SetAnimatePhysics(value != 0);
    }

    MonoBoolean Animation_get_animateOnlyIfVisible(MonoObject* self)
    {
        Animation* animation = ManagedWrapperToAnimationOrRaise(self);
        // A yes-or-no view of the culling type: only kCullingBasedOnRenderers reads as true, and
        // every other value reads as false.
        return animation && animation->GetCullingType() == Animation::kCullingBasedOnRenderers;
    }

    void Animation_set_animateOnlyIfVisible(MonoObject* self, MonoBoolean value)
    {
        // Writing false stores kCullingAlwaysAnimate whatever was there before, so a different
        // culling type does not survive reading this property and writing it back.
        if (Animation* animation = ManagedWrapperToAnimationOrRaise(self))
            animation->SetCullingType(value ? Animation::kCullingBasedOnRenderers : Animation::kCullingAlwaysAnimate);
    }

    int Animation_get_cullingType(MonoObject* self)
    {
        Animation* animation = ManagedWrapperToAnimationOrRaise(self);
        // The full value behind animateOnlyIfVisible; both properties work on the same field of
        // the component.
        return animation ? animation->GetCullingType() : 0;
    }

    void Animation_set_cullingType(MonoObject* self, int type)
    {
        if (Animation* animation = ManagedWrapperToAnimationOrRaise(self))
            animation->SetCullingType(type);
    }

    void Animation_INTERNAL_get_localBounds(MonoObject* self, AABB* bounds)
    {
        // Structures are returned through a pointer. After a failed conversion the caller's box is
        // left as it was.
        if (ManagedWrapperToAnimationOrRaise(self) != nullptr)
            *bounds = AABB::zero;
    }

    void Animation_INTERNAL_set_localBounds(MonoObject* self, const AABB*)
    {
        // Called only so that a dead or null component raises as it does in the other bindings;
        // the box passed in is not used.
        ManagedWrapperToAnimationOrRaise(self);
    }

    // Pairs the full managed name of each method with its native function. The runtime calls
    // through a bare pointer, so the compiler cannot check the pairing: a change to a parameter
    // list here must be matched in the managed declaration. Names must be matched exactly too,
    // including the INTERNAL_CALL_ and Internal_ prefixes, which differ from one entry to the
    // next.
    const InternalCallEntry kAnimationCalls[] = {
        NERRA_INTERNAL_CALL("NerraEngine.Animation::get_clip", Animation_get_clip),
        NERRA_INTERNAL_CALL("NerraEngine.Animation::set_clip", Animation_set_clip),
        NERRA_INTERNAL_CALL("NerraEngine.Animation::get_playAutomatically", Animation_get_playAutomatically),
        NERRA_INTERNAL_CALL("NerraEngine.Animation::set_playAutomatically", Animation_set_playAutomatically),
        NERRA_INTERNAL_CALL("NerraEngine.Animation::get_wrapMode", Animation_get_wrapMode),
        NERRA_INTERNAL_CALL("NerraEngine.Animation::set_wrapMode", Animation_set_wrapMode),
        NERRA_INTERNAL_CALL("NerraEngine.Animation::INTERNAL_CALL_Stop", Animation_Stop),
        NERRA_INTERNAL_CALL("NerraEngine.Animation::Internal_StopByName", Animation_StopByName),
        NERRA_INTERNAL_CALL("NerraEngine.Animation::INTERNAL_CALL_Rewind", Animation_Rewind),
        NERRA_INTERNAL_CALL("NerraEngine.Animation::Internal_RewindByName", Animation_RewindByName),
        NERRA_INTERNAL_CALL("NerraEngine.Animation::INTERNAL_CALL_Sample", Animation_Sample),
        NERRA_INTERNAL_CALL("NerraEngine.Animation::get_isPlaying", Animation_get_isPlaying),
        NERRA_INTERNAL_CALL("NerraEngine.Animation::IsPlaying", Animation_IsPlaying),
        NERRA_INTERNAL_CALL("NerraEngine.Animation::Play", Animation_Play),
        NERRA_INTERNAL_CALL("NerraEngine.Animation::CrossFade", Animation_CrossFade),
        NERRA_INTERNAL_CALL("NerraEngine.Animation::Blend", Animation_Blend),
        NERRA_INTERNAL_CALL("NerraEngine.Animation::CrossFadeQueued", Animation_CrossFadeQueued),
        NERRA_INTERNAL_CALL("NerraEngine.Animation::PlayQueued", Animation_PlayQueued),
        NERRA_INTERNAL_CALL("NerraEngine.Animation::AddClip", Animation_AddClip),
        NERRA_INTERNAL_CALL("NerraEngine.Animation::RemoveClip", Animation_RemoveClip),
        NERRA_INTERNAL_CALL("NerraEngine.Animation::RemoveClip2", Animation_RemoveClip2),
        NERRA_INTERNAL_CALL("NerraEngine.Animation::GetClipCount", Animation_GetClipCount),
        NERRA_INTERNAL_CALL("NerraEngine.Animation::PlayDefaultAnimation", Animation_PlayDefaultAnimation),
        NERRA_INTERNAL_CALL("NerraEngine.Animation::INTERNAL_CALL_SyncLayer", Animation_SyncLayer),
        NERRA_INTERNAL_CALL("NerraEngine.Animation::GetState", Animation_GetState),
        NERRA_INTERNAL_CALL("NerraEngine.Animation::GetStateAtIndex", Animation_GetStateAtIndex),
        NERRA_INTERNAL_CALL("NerraEngine.Animation::GetStateCount", Animation_GetStateCount),
        NERRA_INTERNAL_CALL("NerraEngine.Animation::get_animatePhysics", Animation_get_animatePhysics),
        NERRA_INTERNAL_CALL("NerraEngine.Animation::set_animatePhysics", Animation_set_animatePhysics),
        NERRA_INTERNAL_CALL("NerraEngine.Animation::get_animateOnlyIfVisible", Animation_get_animateOnlyIfVisible),
        NERRA_INTERNAL_CALL("NerraEngine.Animation::set_animateOnlyIfVisible", Animation_set_animateOnlyIfVisible),
        NERRA_INTERNAL_CALL("NerraEngine.Animation::get_cullingType", Animation_get_cullingType),
        NERRA_INTERNAL_CALL("NerraEngine.Animation::set_cullingType", Animation_set_cullingType),
        NERRA_INTERNAL_CALL("NerraEngine.Animation::INTERNAL_get_localBounds", Animation_INTERNAL_get_localBounds),
        NERRA_INTERNAL_CALL("NerraEngine.Animation::INTERNAL_set_localBounds", Animation_INTERNAL_set_localBounds),
    };

    // Reads the address stored by GetOrCreateStateWrapper. States go through this handle
    // conversion, not through the wrapper conversion used for Animation and AnimationClip.
    AnimationState* State(MonoObject* self) { return HandleObjectToNativeOrRaise<AnimationState>(self); }

    float AnimationState_get_weight(MonoObject* self)
    {
        AnimationState* state = State(self);
        // Zero is also a valid weight, so the value alone does not tell a failure; the raised
        // exception does.
        return state ? state->GetWeight() : 0.0f;
    }

    int AnimationState_get_wrapMode(MonoObject* self)
    {
        AnimationState* state = State(self);
        return state ? state->GetWrapMode() : 0;
    }

    void AnimationState_set_wrapMode(MonoObject* self, int mode)
    {
        if (AnimationState* state = State(self))
            state->SetWrapMode(mode);
    }

    float AnimationState_get_time(MonoObject* self)
    {
        AnimationState* state = State(self);
        // Scripts get single precision whatever GetTime returns, so reading the time and writing
        // it back may round it.
        return state ? float(state->GetTime()) : 0.0f;
    }

    void AnimationState_set_time(MonoObject* self, float time)
    {
        // Takes the float as it comes; wrapping or limiting it is not done at this level.
        if (AnimationState* state = State(self))
            state->SetTime(time);
    }

    float AnimationState_get_speed(MonoObject* self)
    {
        AnimationState* state = State(self);
        return state ? state->GetSpeed() : 0.0f;
    }

    void AnimationState_set_speed(MonoObject* self, float speed)
    {
        if (AnimationState* state = State(self))
            state->SetSpeed(speed);
    }

    float AnimationState_get_length(MonoObject* self)
    {
        AnimationState* state = State(self);
        return state ? state->GetLength() : 0.0f;
    }

    MonoObject* AnimationState_get_clip(MonoObject* self)
    {
        AnimationState* state = State(self);
        // The clip is wrapped by the general object route, as in Animation_get_clip, and a state
        // wrapper is not involved.
        return state ? GetOrCreateManagedWrapper(state->GetClip()) : nullptr;
    }

    MonoString* AnimationState_get_name(MonoObject* self)
    {
        AnimationState* state = State(self);
        // Builds a managed string from the native name; a failed conversion gives null and not an
        // empty string.
        return state ? StdStringToScriptingString(state->GetName()) : nullptr;
    }

    // Separate from the table above because these methods belong to another managed class and take
    // a state wrapper as self. The rules for names and parameter lists are the same.
    const InternalCallEntry kStateCalls[] = {
        NERRA_INTERNAL_CALL("NerraEngine.AnimationState::get_weight", AnimationState_get_weight),
        NERRA_INTERNAL_CALL("NerraEngine.AnimationState::get_wrapMode", AnimationState_get_wrapMode),
        NERRA_INTERNAL_CALL("NerraEngine.AnimationState::set_wrapMode", AnimationState_set_wrapMode),
        NERRA_INTERNAL_CALL("NerraEngine.AnimationState::get_time", AnimationState_get_time),
        NERRA_INTERNAL_CALL("NerraEngine.AnimationState::set_time", AnimationState_set_time),
        NERRA_INTERNAL_CALL("NerraEngine.AnimationState::get_speed", AnimationState_get_speed),
        NERRA_INTERNAL_CALL("NerraEngine.AnimationState::set_speed", AnimationState_set_speed),
        NERRA_INTERNAL_CALL("NerraEngine.AnimationState::get_length", AnimationState_get_length),
        NERRA_INTERNAL_CALL("NerraEngine.AnimationState::get_clip", AnimationState_get_clip),
        NERRA_INTERNAL_CALL("NerraEngine.AnimationState::get_name", AnimationState_get_name),
    };
}

// Stands outside the anonymous namespace, while the arrays and functions it refers to stay
// private. A new binding only needs an entry in its array.
NERRA_INTERNAL_CALL_TABLE(kAnimationBindings, kAnimationCalls);
NERRA_INTERNAL_CALL_TABLE(kAnimationStateBindings, kStateCalls);
