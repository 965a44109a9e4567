// NerraEngine.AnimationCurve: a handle object that owns its curve.

#include <algorithm>

#include "Runtime/Math/AnimationCurve.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/ScriptBindings/BindingSupport.h"

namespace
{
    // The keys in array order, then sorted by time; a null array removes every key.
    void SetKeysFromArray(AnimationCurve& curve, MonoArray* keys)
    {
        // An empty array and a null one both end in the branch that removes the keys.
        const int count = GetScriptingArrayLengthChecked(keys);
        if (count > 0)
        {
            // The elements are read in place as native Keyframes, so the managed struct must have
            // the same size and field order as Keyframe.
            const Keyframe* first = static_cast<const Keyframe*>(ScriptingArrayElementPtr(keys, sizeof(Keyframe), 0));
            curve.Assign(first, first + count);
        }
        else
            curve.RemoveKeys(0, curve.GetKeyCount());
        // Scripts may pass keys in any order: times 2, 0, 1 become 0, 1, 2. std::sort is not
        // stable, so keys with equal times may end up in either order.
        std::sort(curve.GetKeys().begin(), curve.GetKeys().end(),
            [](const Keyframe& a, const Keyframe& b) { return a.time < b.time; });
        // The sort moves the keys through GetKeys, without a call on the curve that could notice
        // it, so what the curve has cached must be dropped afterwards.
        curve.InvalidateCache();
    }

    // The index checks: a negative index before the handle, the key count after it. Null when raised.
    AnimationCurve* CurveWithKeyOrRaise(MonoObject* self, int index, const char* operation)
    {
        // This test needs no curve, so a negative index raises the index exception even when the
        // handle is dead.
        if (index < 0)
        {
            // The operation name is the exception's whole text; it goes through "%s" so that it is
            // never read as a format itself.
            RaiseIndexOutOfRangeException("%s", operation);
            return nullptr;
        }
        AnimationCurve* curve = HandleObjectToNativeOrRaise<AnimationCurve>(self);
        if (curve == nullptr)
            return nullptr;
        // With 3 keys the indices 0 to 2 pass and 3 raises; an empty curve refuses every index.
        if (index >= curve->GetKeyCount())
        {
            RaiseIndexOutOfRangeException("%s", operation);
            return nullptr;
        }
        // From here on callers may rely on 0 <= index < key count, and they use the index without
        // another check.
        return curve;
    }

    void AnimationCurve_Init(MonoObject* self, MonoArray* keys)
    {
        // Without a script object there is nothing to hold the record, so none is made.
        if (self == nullptr)
            return;
        // Registered live, so that a curve whose wrapper is still held when the runtime stops is freed too.
        CreateHandleObjectRecord<AnimationCurve>(self);
        // The address is read back from the script object, and a null one skips the keys. Null
        // keys leave the new curve as it was made, whereas SetKeys with a null array clears the
        // curve.
        auto* curve = static_cast<AnimationCurve*>(GetHandleObjectAddress(self));
        if (curve != nullptr && keys != nullptr)
            SetKeysFromArray(*curve, keys);
    }

    void AnimationCurve_Cleanup(MonoObject* self)
    {
        // The counterpart of Init: it gives up the record that Init created for this script
        // object.
        ReleaseHandleObjectRecord<AnimationCurve>(self);
    }

    float AnimationCurve_Evaluate(MonoObject* self, float time)
    {
        AnimationCurve* curve = HandleObjectToNativeOrRaise<AnimationCurve>(self);
        return curve ? curve->Evaluate(time) : 0.0f;
    }

    int AnimationCurve_AddKey(MonoObject* self, float time, float value)
    {
        AnimationCurve* curve = HandleObjectToNativeOrRaise<AnimationCurve>(self);
        // Takes only a time and a value and leaves the tangents to AddKeySmoothed; the form below
        // hands over a complete Keyframe. In both, -1 stands for a curve that could not be
        // reached.
        return curve ? curve->AddKeySmoothed(time, value) : -1;
    }

    int AnimationCurve_INTERNAL_CALL_AddKey_Internal(MonoObject* self, const Keyframe* key)
    {
        AnimationCurve* curve = HandleObjectToNativeOrRaise<AnimationCurve>(self);
        return curve ? curve->AddKey(*key) : -1;
    }

    int AnimationCurve_INTERNAL_CALL_MoveKey(MonoObject* self, int index, const Keyframe* key)
    {
        AnimationCurve* curve = CurveWithKeyOrRaise(self, index, "MoveKey");
        // The answer is MoveKey's own, not the index passed in: a key given a new time may have to
        // take another place in the time order.
        return curve ? curve->MoveKey(index, *key) : -1;
    }

    void AnimationCurve_RemoveKey(MonoObject* self, int index)
    {
        // RemoveKeys takes a half-open range, so index 2 becomes [2, 3) and removes exactly one
        // key.
        if (AnimationCurve* curve = CurveWithKeyOrRaise(self, index, "RemoveKey"))
            curve->RemoveKeys(index, index + 1);
    }

    int AnimationCurve_get_length(MonoObject* self)
    {
        AnimationCurve* curve = HandleObjectToNativeOrRaise<AnimationCurve>(self);
        return curve ? curve->GetKeyCount() : 0;
    }

    void AnimationCurve_SetKeys(MonoObject* self, MonoArray* keys)
    {
        if (AnimationCurve* curve = HandleObjectToNativeOrRaise<AnimationCurve>(self))
            SetKeysFromArray(*curve, keys);
    }

    Keyframe AnimationCurve_GetKey_Internal(MonoObject* self, int index)
    {
        AnimationCurve* curve = CurveWithKeyOrRaise(self, index, "GetKey");
        // The struct is returned by value, so a raised call still needs something to return: a key
        // at time 0 with value 0.
        return curve ? curve->GetKey(index) : Keyframe(0.0f, 0.0f);
    }

    MonoArray* AnimationCurve_GetKeys(MonoObject* self)
    {
        AnimationCurve* curve = HandleObjectToNativeOrRaise<AnimationCurve>(self);
        // Null is returned only when the curve can't be reached; a curve without keys gives an
        // array of length 0.
        if (curve == nullptr)
            return nullptr;
        const int count = curve->GetKeyCount();
        // The element type is the managed Keyframe class, whose layout must match the native one
        // for the writes below.
        MonoArray* array = CreateScriptingArray(GetMonoManager().GetCommonClasses().keyframe, count);
        // Each key is copied into the array, so a script that edits the array changes nothing in
        // the curve until it passes the array to SetKeys.
        for (int i = 0; i < count; ++i)
            GetScriptingArrayElement<Keyframe>(array, i) = curve->GetKey(i);
        return array;
    }

    void AnimationCurve_SmoothTangents(MonoObject* self, int index, float weight)
    {
        // CurveWithKeyOrRaise has checked the index, but the weight is passed on as the script
        // gave it.
        if (AnimationCurve* curve = CurveWithKeyOrRaise(self, index, "SmoothTangents"))
            curve->SmoothTangents(index, weight);
    }

    int AnimationCurve_get_preWrapMode(MonoObject* self)
    {
        AnimationCurve* curve = HandleObjectToNativeOrRaise<AnimationCurve>(self);
        // The wrap modes cross as plain integers, with no translation or range check here, in the
        // getters and the setters alike.
        return curve ? curve->GetPreInfinity() : 0;
    }

    void AnimationCurve_set_preWrapMode(MonoObject* self, int mode)
    {
        if (AnimationCurve* curve = HandleObjectToNativeOrRaise<AnimationCurve>(self))
            curve->SetPreInfinity(mode);
    }

    int AnimationCurve_get_postWrapMode(MonoObject* self)
    {
        AnimationCurve* curve = HandleObjectToNativeOrRaise<AnimationCurve>(self);
        return curve ? curve->GetPostInfinity() : 0;
    }

    void AnimationCurve_set_postWrapMode(MonoObject* self, int mode)
    {
        if (AnimationCurve* curve = HandleObjectToNativeOrRaise<AnimationCurve>(self))
            curve->SetPostInfinity(mode);
    }

    // Each row ties a managed method name to the function above that serves it. The INTERNAL_CALL
    // names are those whose Keyframe argument arrives by pointer.
    const InternalCallEntry kCalls[] = {
        NERRA_INTERNAL_CALL("NerraEngine.AnimationCurve::Init", AnimationCurve_Init),
        NERRA_INTERNAL_CALL("NerraEngine.AnimationCurve::Cleanup", AnimationCurve_Cleanup),
        NERRA_INTERNAL_CALL("NerraEngine.AnimationCurve::Evaluate", AnimationCurve_Evaluate),
        NERRA_INTERNAL_CALL("NerraEngine.AnimationCurve::AddKey", AnimationCurve_AddKey),
        NERRA_INTERNAL_CALL("NerraEngine.AnimationCurve::INTERNAL_CALL_AddKey_Internal",
            AnimationCurve_INTERNAL_CALL_AddKey_Internal),
        NERRA_INTERNAL_CALL("NerraEngine.AnimationCurve::INTERNAL_CALL_MoveKey", AnimationCurve_INTERNAL_CALL_MoveKey),
        NERRA_INTERNAL_CALL("NerraEngine.AnimationCurve::RemoveKey", AnimationCurve_RemoveKey),
        NERRA_INTERNAL_CALL("NerraEngine.AnimationCurve::get_length", AnimationCurve_get_length),
        NERRA_INTERNAL_CALL("NerraEngine.AnimationCurve::SetKeys", AnimationCurve_SetKeys),
        NERRA_INTERNAL_CALL("NerraEngine.AnimationCurve::GetKey_Internal", AnimationCurve_GetKey_Internal),
        NERRA_INTERNAL_CALL("NerraEngine.AnimationCurve::GetKeys", AnimationCurve_GetKeys),
        NERRA_INTERNAL_CALL("NerraEngine.AnimationCurve::SmoothTangents", AnimationCurve_SmoothTangents),
        NERRA_INTERNAL_CALL("NerraEngine.AnimationCurve::get_preWrapMode", AnimationCurve_get_preWrapMode),
        NERRA_INTERNAL_CALL("NerraEngine.AnimationCurve::set_preWrapMode", AnimationCurve_set_preWrapMode),
        NERRA_INTERNAL_CALL("NerraEngine.AnimationCurve::get_postWrapMode", AnimationCurve_get_postWrapMode),
        NERRA_INTERNAL_CALL("NerraEngine.AnimationCurve::set_postWrapMode", AnimationCurve_set_postWrapMode),
    };
}

// Makes the rows above available under this table name.
NERRA_INTERNAL_CALL_TABLE(kAnimationCurveBindings, kCalls);
