// NerraEngine.MonoBehaviour: delayed calls and coroutines of a script behaviour.

#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/ScriptQueries.h"
#include "Runtime/ScriptBindings/BindingSupport.h"

namespace
{
    NERRA_BINDING_CONVERSIONS(MonoBehaviour, MonoBehaviour)

    void InvokeByName(MonoObject* self, MonoString* methodName, float time, float repeatRate)
    {
        if (MonoBehaviour* behaviour = ManagedWrapperToMonoBehaviourOrRaise(self))
            InvokeDelayedByName(*behaviour, ScriptingStringToCpp(methodName).c_str(), time, repeatRate);
    }

    void MonoBehaviour_Invoke(MonoObject* self, MonoString* methodName, float time)
    {
        InvokeByName(self, methodName, time, 0.0f);
    }

    void MonoBehaviour_InvokeRepeating(MonoObject* self, MonoString* methodName, float time, float repeatRate)
    {
        InvokeByName(self, methodName, time, repeatRate);
    }

    MonoObject* MonoBehaviour_StartCoroutine(MonoObject* self, MonoString* methodName, MonoObject* value)
    {
        MonoBehaviour* behaviour = ManagedWrapperToMonoBehaviourOrRaise(self);
        if (behaviour == nullptr)
            return nullptr;
        return behaviour->StartCoroutineManaged(ScriptingStringToCpp(methodName).c_str(), value);
    }

    MonoObject* MonoBehaviour_StartCoroutine_Auto(MonoObject* self, MonoObject* routine)
    {
        MonoBehaviour* behaviour = ManagedWrapperToMonoBehaviourOrRaise(self);
        if (behaviour == nullptr)
            return nullptr;
        return behaviour->StartCoroutineManagedAuto(routine);
    }

    void MonoBehaviour_StopCoroutine(MonoObject* self, MonoString* methodName)
    {
        if (MonoBehaviour* behaviour = ManagedWrapperToMonoBehaviourOrRaise(self))
            behaviour->StopCoroutine(ScriptingStringToCpp(methodName).c_str());
    }

    void MonoBehaviour_StopAllCoroutines(MonoObject* self)
    {
        if (MonoBehaviour* behaviour = ManagedWrapperToMonoBehaviourOrRaise(self))
            behaviour->StopAllCoroutines();
    }

    const InternalCallEntry kCalls[] = {
        NERRA_INTERNAL_CALL("NerraEngine.MonoBehaviour::Invoke", MonoBehaviour_Invoke),
        NERRA_INTERNAL_CALL("NerraEngine.MonoBehaviour::InvokeRepeating", MonoBehaviour_InvokeRepeating),
        NERRA_INTERNAL_CALL("NerraEngine.MonoBehaviour::StartCoroutine", MonoBehaviour_StartCoroutine),
        NERRA_INTERNAL_CALL("NerraEngine.MonoBehaviour::StartCoroutine_Auto", MonoBehaviour_StartCoroutine_Auto),
        NERRA_INTERNAL_CALL("NerraEngine.MonoBehaviour::StopCoroutine", MonoBehaviour_StopCoroutine),
        NERRA_INTERNAL_CALL("NerraEngine.MonoBehaviour::StopAllCoroutines", MonoBehaviour_StopAllCoroutines),
    };
}

NERRA_INTERNAL_CALL_TABLE(kMonoBehaviourBindings, kCalls);
