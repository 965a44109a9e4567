/*
 * Calls the script method an animation event names. CallOnBehaviour picks the argument from the
 * class of the method's only parameter, invokes the method and starts a coroutine when it returned
 * one. The install function puts it in the slot the animation code calls through. The event is
 * lent to the script for the length of the call: its address and sending state are taken back
 * afterwards.
 */
#include "Runtime/Mono/AnimationEventCall.h"

#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/AnimationEventDelivery.h"
#include "Runtime/Mono/ManagedWrappers.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/ScriptingInvocation.h"
#include "Runtime/Mono/ScriptingObjects.h"
#include "Runtime/Mono/ScriptingUtility.h"
#include "Runtime/Utilities/Log.h"

namespace
{
    void LogUnsupportedSignature(const AnimationEvent& event, MonoBehaviour& behaviour)
    {
        ErrorStringObject(FormatString("Failed to call AnimationEvent %s of class %s.\nThe function must have either 0 "
            "or 1 parameters and the parameter can only be: string, float, int, enum, Object and AnimationEvent.",
            event.functionName.c_str(), behaviour.GetScriptClassName().c_str()), behaviour.GetInstanceID());
    }

    // Only names of the behaviour's own script methods are called, with no argument or one of the kinds
    // listed in the error above.
    void CallOnBehaviour(AnimationEvent& event, AnimationState* state, Nerra::Component& component)
    {
        // The cast is unchecked: the component must be a script behaviour.
        MonoBehaviour& behaviour = static_cast<MonoBehaviour&>(component);
        MonoObject* instance = behaviour.GetInstance();
        if (instance == nullptr || !IsMonoManagerAvailable())
            return;
        ScriptingMethod* method = behaviour.FindMethod(event.functionName.c_str());
        if (method == nullptr)
            return;

        ScriptingInvocation invocation(method);
        invocation.object = instance;
        invocation.logContextInstanceID = behaviour.GetInstanceID();
        invocation.logException = true;

        // Set only when the method takes the event itself; it then tells the end of the function
        // to detach it.
        MonoObject* eventObject = nullptr;
        const int parameterCount = GetScriptingMethodParameterCount(method);
        if (parameterCount > 1)
        {
            LogUnsupportedSignature(event, behaviour);
            return;
        }
        if (parameterCount == 1)
        {
            const CommonScriptingClasses& classes = GetMonoManager().GetCommonClasses();
            MonoClass* parameter = GetScriptingMethodFirstParameterClass(method);
            if (parameter == nullptr)
            {
                LogUnsupportedSignature(event, behaviour);
                return;
            }
            // Exact classes are compared first. An enum parameter has a class of its own, not
            // int32, so a later test gives it the event's integer.
            if (parameter == classes.floatSingle)
                invocation.AddFloat(event.floatParameter);
            else if (parameter == classes.int32)
                invocation.AddInt(event.intParameter);
            else if (parameter == classes.systemString)
                invocation.AddString(event.data.c_str());
            else if (classes.animationEvent != nullptr && parameter == classes.animationEvent)
            {
                eventObject = InstantiateScriptingObject(parameter);
                if (eventObject == nullptr)
                    return;
                // The managed object points at the event and holds no copy, so the address must
                // not outlive the call.
                SetHandleObjectAddress(eventObject, &event);
                invocation.AddObject(eventObject);
            }
            else if (classes.engineObject != nullptr && ScriptingClassIsSubclassOf(parameter, classes.engineObject))
            {
                Object* target = event.objectReferenceParameter;
                invocation.AddObject(GetOrCreateManagedWrapper(target));
            }
            else if (ScriptingClassIsEnum(parameter))
                invocation.AddInt(event.intParameter);
            else
            {
                LogUnsupportedSignature(event, behaviour);
                return;
            }
        }

        // Saved, not assumed false: a call made while immediate destruction is already disallowed
        // must leave it so.
        const bool disallowed = GetDisallowImmediateDestroy();
        SetDisallowImmediateDestroy(true);
        event.stateSender = state;
        MonoObject* result = invocation.Invoke();
        SetDisallowImmediateDestroy(disallowed);
        // The method may have destroyed its own behaviour, so the instance is checked before the
        // behaviour is touched again. A coroutine takes its first step here, while stateSender is
        // still set.
        if (result != nullptr && IsScriptInstanceAlive(instance))
            behaviour.TryCreateAndRunCoroutine(method, result);
        event.stateSender = nullptr;
        // A script that kept the object can no longer reach the event.
        if (eventObject != nullptr)
            SetHandleObjectAddress(eventObject, nullptr);
    }
}

void InstallAnimationEventCall()
{
    SetAnimationEventBehaviourCall(&CallOnBehaviour);
}

void RemoveAnimationEventCall()
{
    // Another call installed in the meantime stays.
    if (GetAnimationEventBehaviourCall() == &CallOnBehaviour)
        SetAnimationEventBehaviourCall(nullptr);
}
