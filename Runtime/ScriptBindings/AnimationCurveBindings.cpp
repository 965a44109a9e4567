// NerraEngine.AnimationCurve: a handle object that owns its curve.

#include "Runtime/Math/AnimationCurve.h"
#include "Runtime/ScriptBindings/BindingSupport.h"

namespace
{
    // Keys may be null: an empty curve.
    void AnimationCurve_Init(MonoObject* self, MonoArray* keys)
    {
        if (self == nullptr)
            return;
        auto* curve = new AnimationCurveTpl<float>();
        const int count = GetScriptingArrayLengthChecked(keys);
        if (count > 0)
        {
            const Keyframe* first = static_cast<const Keyframe*>(ScriptingArrayElementPtr(keys, sizeof(Keyframe), 0));
            curve->Assign(first, first + count);
        }
        SetHandleObjectAddress(self, curve);
    }

    void AnimationCurve_Cleanup(MonoObject* self)
    {
        ReleaseHandleObjectRecord<AnimationCurveTpl<float>>(self);
    }

    const InternalCallEntry kCalls[] = {
        NERRA_INTERNAL_CALL("NerraEngine.AnimationCurve::Init", AnimationCurve_Init),
        NERRA_INTERNAL_CALL("NerraEngine.AnimationCurve::Cleanup", AnimationCurve_Cleanup),
    };
}

NERRA_INTERNAL_CALL_TABLE(kAnimationCurveBindings, kCalls);
