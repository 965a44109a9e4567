// NerraEngine.MonoBehaviour: delayed calls and coroutines of a script behaviour.

#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/ScriptQueries.h"
#include "Runtime/ScriptBindings/BindingSupport.h"

namespace
{
    NERRA_BINDING_CONVERSIONS(MonoBehaviour, MonoBehaviour)

    // Script components are made and bound by the engine, never by a managed constructor.
    void MonoBehaviour_ctor(MonoObject*) {}

    void MonoBehaviour_Invoke(MonoObject* self, MonoString* methodName, float time)
    {
        if (MonoBehaviour* behaviour = ManagedWrapperToMonoBehaviourOrRaise(self))
            InvokeDelayedByName(*behaviour, ScriptingStringToCpp(methodName).c_str(), time, 0.0f);
    }

    // The receiver of a coroutine start, after its argument was found not null. A set cached pointer
    // is answered untested by the conversion, so the class is tested here.
    MonoBehaviour* CoroutineReceiverOrRaise(MonoObject* self)
    {
        Object* object = ManagedWrapperToObjectOfClass(self, MonoBehaviour::kClassID);
        if (object == nullptr)
        {
            RaiseNullExceptionForObject();
            return nullptr;
        }
        if (object->GetInstanceID() == 0 || !object->IsDerivedFromClassID(MonoBehaviour::kClassID))
        {
            RaiseArgumentException("Coroutines can only be started from a MonoBehaviour");
            return nullptr;
        }
        return static_cast<MonoBehaviour*>(object);
    }

    MonoObject* MonoBehaviour_StartCoroutine(MonoObject* self, MonoString* methodName, MonoObject* value)
    {
        if (methodName == nullptr)
        {
            RaiseNullException("(null)");
            return nullptr;
        }
        MonoBehaviour* behaviour = CoroutineReceiverOrRaise(self);
        if (behaviour == nullptr)
            return nullptr;
        return behaviour->StartCoroutineManaged(ScriptingStringToCpp(methodName).c_str(), value);
    }

    MonoObject* MonoBehaviour_StartCoroutine_Auto(MonoObject* self, MonoObject* routine)
    {
        if (routine == nullptr)
        {
            RaiseNullException("(null)");
            return nullptr;
        }
        MonoBehaviour* behaviour = CoroutineReceiverOrRaise(self);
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
        NERRA_INTERNAL_CALL("NerraEngine.MonoBehaviour::.ctor", MonoBehaviour_ctor),
        NERRA_INTERNAL_CALL("NerraEngine.MonoBehaviour::Invoke", MonoBehaviour_Invoke),
        NERRA_INTERNAL_CALL("NerraEngine.MonoBehaviour::StartCoroutine", MonoBehaviour_StartCoroutine),
        NERRA_INTERNAL_CALL("NerraEngine.MonoBehaviour::StartCoroutine_Auto", MonoBehaviour_StartCoroutine_Auto),
        NERRA_INTERNAL_CALL("NerraEngine.MonoBehaviour::StopCoroutine", MonoBehaviour_StopCoroutine),
        NERRA_INTERNAL_CALL("NerraEngine.MonoBehaviour::StopAllCoroutines", MonoBehaviour_StopAllCoroutines),
    };
}

NERRA_INTERNAL_CALL_TABLE(kMonoBehaviourBindings, kCalls);
