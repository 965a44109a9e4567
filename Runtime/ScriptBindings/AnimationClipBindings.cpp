// NerraEngine.AnimationClip and NerraEngine.AnimationEvent: clips made and edited by scripts, and the
// event records that script objects own.

#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/ScriptQueries.h"
#include "Runtime/Mono/ScriptingManager.h"
#include "Runtime/ScriptBindings/BindingSupport.h"
#include "Runtime/Utilities/Log.h"

namespace
{
    // Supplies ManagedWrapperToAnimationClipOrRaise, through which the clip bindings below turn
    // their script object into a native clip. A null answer ends the call: getters then return a
    // neutral value such as 0.0f, and setters change nothing.
    NERRA_BINDING_CONVERSIONS(AnimationClip, AnimationClip)

    void AnimationClip_Internal_CreateAnimationClip(MonoObject* self)
    {
        // The script object already exists when this runs; only its native half is produced here,
        // and the steps below join the two.
        AnimationClip* clip =
            static_cast<AnimationClip*>(ProduceObjectOfClass<AnimationClip>(kMemBaseObject, kCreateObjectDefault));
        // The order matters: the clip has its instance ID and has been reset before the wrapper is
        // bound to it, and AwakeAfterLoad comes last, so it runs on a clip that scripts can
        // already reach through its wrapper.
        clip->AssignNewInstanceID();
        clip->Reset();
        BindManagedWrapper(self, clip);
        clip->AwakeAfterLoad(4);
    }

    float AnimationClip_get_length(MonoObject* self)
    {
        AnimationClip* clip = ManagedWrapperToAnimationClipOrRaise(self);
        return clip ? clip->GetLength() : 0.0f;
    }

    float AnimationClip_get_startTime(MonoObject* self)
    {
        AnimationClip* clip = ManagedWrapperToAnimationClipOrRaise(self);
        // The range is a (start, stop) pair: this getter takes the first half and get_stopTime the
        // second.
        return clip ? clip->GetRange().first : 0.0f;
    }

    float AnimationClip_get_stopTime(MonoObject* self)
    {
        AnimationClip* clip = ManagedWrapperToAnimationClipOrRaise(self);
        return clip ? clip->GetRange().second : 0.0f;
    }

    float AnimationClip_get_frameRate(MonoObject* self)
    {
        AnimationClip* clip = ManagedWrapperToAnimationClipOrRaise(self);
        return clip ? clip->GetSampleRate() : 0.0f;
    }

    void AnimationClip_set_frameRate(MonoObject* self, float rate)
    {
        if (AnimationClip* clip = ManagedWrapperToAnimationClipOrRaise(self))
            clip->SetSampleRate(rate);
    }

    void AnimationClip_SetCurve(MonoObject* self, MonoString* relativePath, MonoObject* type, MonoString* propertyName,
        MonoObject* curveObject)
    {
        AnimationClip* clip = ManagedWrapperToAnimationClipOrRaise(self);
        // The clip is checked first and the || stops there, so a call with both a dead clip and a
        // null type goes no further than the clip.
        if (clip == nullptr || CheckNotNullOrRaise(type) == nullptr)
            return;
        // A null curve object is allowed and travels on to SetCurve as a null pointer. A curve
        // object that isn't null but has no native curve behind it ends the call instead, so the
        // two cases stay apart.
        const AnimationCurve* curve = nullptr;
        if (curveObject != nullptr && (curve = HandleObjectToNativeOrRaise<AnimationCurve>(curveObject)) == nullptr)
            return;
        MonoClass* klass = GetScriptingClassFromSystemType(type);
        const int classID = ScriptingClassToNativeClassID(klass);
        // Stays 0 for each class other than MonoBehaviour, since the class ID alone then names the
        // target.
        int script = 0;
        // Script classes are all reported under the one MonoBehaviour ID, so the instance ID of
        // the MonoScript is needed to tell them apart. A Transform type, for example, passes its
        // own class ID with script 0, while a script class passes the MonoBehaviour ID with its
        // MonoScript's ID.
        if (classID == ClassID::MonoBehaviour)
        {
            // An absent manager counts as a script that was not found, and so ends in the same
            // error.
            MonoScript* found = IsMonoManagerAvailable() ? GetMonoManager().FindMonoScriptForClass(klass) : nullptr;
            if (found == nullptr)
            {
                // This is reported as an error and not raised as an exception: the calling script
                // carries on and the clip keeps the curves it had.
                ErrorString("The script class couldn't be found");
                return;
            }
            script = found->GetInstanceID();
        }
        // Reached only once the type and any script are resolved, so a failed call leaves no
        // partial change in the clip.
        clip->SetCurve(ScriptingStringToCpp(relativePath), classID, script, ScriptingStringToCpp(propertyName), curve);
    }

    void AnimationClip_INTERNAL_CALL_EnsureQuaternionContinuity(MonoObject* self)
    {
        if (AnimationClip* clip = ManagedWrapperToAnimationClipOrRaise(self))
            clip->EnsureQuaternionContinuity();
    }

    void AnimationClip_INTERNAL_CALL_ClearCurves(MonoObject* self)
    {
        if (AnimationClip* clip = ManagedWrapperToAnimationClipOrRaise(self))
            clip->ClearCurves();
    }

    int AnimationClip_get_wrapMode(MonoObject* self)
    {
        AnimationClip* clip = ManagedWrapperToAnimationClipOrRaise(self);
        return clip ? clip->GetWrapMode() : 0;
    }

    void AnimationClip_set_wrapMode(MonoObject* self, int mode)
    {
        if (AnimationClip* clip = ManagedWrapperToAnimationClipOrRaise(self))
            clip->SetWrapMode(mode);
    }

    void AnimationClip_AddEvent(MonoObject* self, MonoObject* eventObject)
    {
        AnimationClip* clip = ManagedWrapperToAnimationClipOrRaise(self);
        if (clip == nullptr)
            return;
        // The event's record belongs to the script object, and the clip is handed a reference to
        // it. A null event or one without a record adds nothing.
        if (AnimationEvent* event = HandleObjectToNativeOrRaise<AnimationEvent>(eventObject, "(null)"))
            clip->AddEvent(*event);
    }

    void AnimationClip_INTERNAL_get_localBounds(MonoObject* self, AABB* bounds)
    {
        // The struct comes back through the pointer and is written on the failure path too, so the
        // caller never reads an unset value.
        AnimationClip* clip = ManagedWrapperToAnimationClipOrRaise(self);
        *bounds = clip ? clip->GetBounds() : AABB::zero;
    }

    void AnimationClip_INTERNAL_set_localBounds(MonoObject* self, const AABB* bounds)
    {
        if (AnimationClip* clip = ManagedWrapperToAnimationClipOrRaise(self))
            clip->SetBounds(*bounds);
    }

    void AnimationEvent_Destroy(MonoObject* self)
    {
        // Ends the record that AddEvent reads through the same script object; no clip is touched.
        ReleaseHandleObjectRecord<AnimationEvent>(self);
    }

    // Pairs a managed method's full name with its native function. Mono calls the function with
    // the managed signature, so a change of name, parameter order or parameter type has to be made
    // on both sides.
    const InternalCallEntry kEventCalls[] = {
        NERRA_INTERNAL_CALL("NerraEngine.AnimationEvent::Destroy", AnimationEvent_Destroy),
    };

    const InternalCallEntry kClipCalls[] = {
        NERRA_INTERNAL_CALL("NerraEngine.AnimationClip::Internal_CreateAnimationClip",
            AnimationClip_Internal_CreateAnimationClip),
        NERRA_INTERNAL_CALL("NerraEngine.AnimationClip::get_length", AnimationClip_get_length),
        NERRA_INTERNAL_CALL("NerraEngine.AnimationClip::get_startTime", AnimationClip_get_startTime),
        NERRA_INTERNAL_CALL("NerraEngine.AnimationClip::get_stopTime", AnimationClip_get_stopTime),
        NERRA_INTERNAL_CALL("NerraEngine.AnimationClip::get_frameRate", AnimationClip_get_frameRate),
        NERRA_INTERNAL_CALL("NerraEngine.AnimationClip::set_frameRate", AnimationClip_set_frameRate),
        NERRA_INTERNAL_CALL("NerraEngine.AnimationClip::SetCurve", AnimationClip_SetCurve),
        NERRA_INTERNAL_CALL("NerraEngine.AnimationClip::INTERNAL_CALL_EnsureQuaternionContinuity",
            AnimationClip_INTERNAL_CALL_EnsureQuaternionContinuity),
        NERRA_INTERNAL_CALL("NerraEngine.AnimationClip::INTERNAL_CALL_ClearCurves",
            AnimationClip_INTERNAL_CALL_ClearCurves),
        NERRA_INTERNAL_CALL("NerraEngine.AnimationClip::get_wrapMode", AnimationClip_get_wrapMode),
        NERRA_INTERNAL_CALL("NerraEngine.AnimationClip::set_wrapMode", AnimationClip_set_wrapMode),
        NERRA_INTERNAL_CALL("NerraEngine.AnimationClip::AddEvent", AnimationClip_AddEvent),
        NERRA_INTERNAL_CALL("NerraEngine.AnimationClip::INTERNAL_get_localBounds",
            AnimationClip_INTERNAL_get_localBounds),
        NERRA_INTERNAL_CALL("NerraEngine.AnimationClip::INTERNAL_set_localBounds",
            AnimationClip_INTERNAL_set_localBounds),
    };
}

// One table for each managed class, made from the arrays above; a new binding needs only its row
// in the array.
NERRA_INTERNAL_CALL_TABLE(kAnimationEventBindings, kEventCalls);
NERRA_INTERNAL_CALL_TABLE(kAnimationClipBindings, kClipCalls);
