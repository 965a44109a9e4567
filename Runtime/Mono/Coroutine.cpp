#include "Runtime/Mono/Coroutine.h"

#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/ScriptingInvocation.h"
#include "Runtime/Utilities/Log.h"

Coroutine* MonoBehaviour::TryCreateAndRunCoroutine(ScriptingMethod* method, MonoObject* returned)
{
    if (method == nullptr || !IsScriptingCoroutineClass(GetScriptingMethodReturnClass(method)))
        return nullptr;
    return CreateCoroutine(returned, method);
}

Coroutine* MonoBehaviour::CreateCoroutine(MonoObject* enumerator, ScriptingMethod* startMethod)
{
    if (enumerator == nullptr || !IsMonoManagerAvailable())
        return nullptr;
    ScriptingMethodRegistry& registry = GetMonoManager().GetScriptingMethodRegistry();
    ScriptingMethod* moveNext = GetMonoManager().GetCommonClasses().iEnumeratorMoveNext;
    ScriptingMethod* implementation = moveNext ? GetVirtualScriptingMethod(enumerator, moveNext, registry) : nullptr;
    if (implementation == nullptr)
    {
        if (startMethod != nullptr)
            ReportMessage(FormatString("Coroutine '%s' couldn't be started!", GetScriptingMethodName(startMethod)).c_str(),
                0, "", 0, kLog, GetInstanceID());
        else
            ReportMessage("Coroutine couldn't be started!", 0, "", 0, kLog, GetInstanceID());
        return nullptr;
    }
    ScriptingInvocation invocation(implementation);
    invocation.object = enumerator;
    invocation.logContextInstanceID = GetInstanceID();
    invocation.InvokeBoolean();
    return nullptr;
}

void MonoBehaviour::StopAllCoroutines() {}
