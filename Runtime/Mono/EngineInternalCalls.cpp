// The internal calls of the managed engine API that the script runtime itself implements.

#include <cstring>

#include <mono/metadata/loader.h>

#include "Classes/Platform/Platform.h"
#include "Runtime/Mono/Liveness/Liveness.h"
#include "Runtime/Mono/ManagedWrappers.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoRuntimeStart.h"
#include "Runtime/Mono/ScriptQueries.h"
#include "Runtime/Mono/ScriptValueClasses.h"
#include "Runtime/Mono/ScriptingUtility.h"
#include "Runtime/Mono/TextAsset.h"
#include "Runtime/Mono/ScriptingObjects.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Utilities/Log.h"

namespace
{
    // MonoBoolean is a plain integer type, so the C++ bool is turned into exactly 1 or 0 before it
    // crosses to managed code.
    MonoBoolean Object_CompareBaseObjects(MonoObject* left, MonoObject* right)
    {
        return CompareBaseObjects(left, right) ? 1 : 0;
    }

    // The unnamed second argument is accepted because the managed signature carries it, but it has
    // no effect here.
    void Object_DestroyImmediate(MonoObject* object, MonoBoolean)
    {
        DestroyImmediateFromScript(object);
    }

    void ScriptableObject_Internal_CreateScriptableObject(MonoObject* self)
    {
        CreateNativeForScriptableObject(self);
    }

    // The cached pointer is untyped and the cast is unchecked, so self must wrap a TextAsset. The
    // result can be null, and each caller tests it before use.
    TextAsset* NativeTextAsset(MonoObject* self)
    {
        return static_cast<TextAsset*>(ManagedWrapperGetCachedPtr(self));
    }

    MonoString* TextAsset_get_text(MonoObject* self)
    {
        TextAsset* asset = NativeTextAsset(self);
        // The return after the raise keeps a null asset from reaching the dereference below, even
        // if the raising call comes back.
        if (asset == nullptr)
        {
            RaiseNullExceptionForObject();
            return nullptr;
        }
        // Only a C string is passed, so the text ends at the first zero byte. Content of 'a', 'b',
        // 0, 'c' gives the text "ab", while get_bytes returns all four bytes.
        return CStringToScriptingString(asset->GetScript().c_str());
    }

    MonoArray* TextAsset_get_bytes(MonoObject* self)
    {
        TextAsset* asset = NativeTextAsset(self);
        if (asset == nullptr)
        {
            RaiseNullExceptionForObject();
            return nullptr;
        }
        const std::string& bytes = asset->GetScript();
        MonoArray* array = CreateScriptingArray(GetMonoManager().GetCommonClasses().systemByte, int(bytes.size()));
        // An empty asset gives an array of length zero, not null. It has no first element to point
        // at, so the copy is skipped.
        if (!bytes.empty())
            std::memcpy(ScriptingArrayElementPtr(array, 1, 0), bytes.data(), bytes.size());
        return array;
    }

    // An unhandled managed exception on the main thread ends the process with a crash report.
    void UnhandledExceptionHandler_NativeUnhandledExceptionHandler()
    {
        // On any other thread the call does nothing and returns to its caller.
        if (Thread::CurrentThreadIsMainThread())
            ShellForceCrash();
    }

    // What is marked is the class of the style, not the instance. A null style is ignored without
    // an exception.
    void GUIStyle_RegisterObjectForAssetGarbageCollection(MonoObject* style)
    {
        if (style != nullptr)
            MarkClassForAssetGarbageCollection(mono_object_get_class(style));
    }

    void MonoBehaviour_InvokeRepeating(MonoObject* self, MonoString* methodName, float time, float repeatRate)
    {
        MonoBehaviour* behaviour = static_cast<MonoBehaviour*>(ManagedWrapperGetCachedPtr(self));
        if (behaviour == nullptr)
        {
            RaiseNullExceptionForObject();
            return;
        }
        // The converted name is a temporary that lives only until this statement ends, so the
        // pointer is valid during the call and no longer.
        InvokeDelayedByName(*behaviour, ScriptingStringToStdString(methodName).c_str(), time, repeatRate);
    }

    // A single delayed call is a repeating one with rate 0, so both share the null check:
    // Invoke("Fire", 2) arrives as InvokeDelayedByName(behaviour, "Fire", 2, 0).
    void MonoBehaviour_Invoke(MonoObject* self, MonoString* methodName, float time)
    {
        MonoBehaviour_InvokeRepeating(self, methodName, time, 0.0f);
    }

    // Raises the exception itself when the native behaviour is gone. Callers only have to leave on
    // null and must not raise again.
    MonoBehaviour* SelfBehaviour(MonoObject* self)
    {
        MonoBehaviour* behaviour = static_cast<MonoBehaviour*>(ManagedWrapperGetCachedPtr(self));
        if (behaviour == nullptr)
            RaiseNullExceptionForObject();
        return behaviour;
    }

    MonoObject* MonoBehaviour_StartCoroutine(MonoObject* self, MonoString* methodName, MonoObject* value)
    {
        MonoBehaviour* behaviour = SelfBehaviour(self);
        if (behaviour == nullptr)
            return nullptr;
        return behaviour->StartCoroutineManaged(ScriptingStringToStdString(methodName).c_str(), value);
    }

    // Takes the routine object itself instead of a method name, so there is no string to convert.
    // The result is handed back to the script unchanged.
    MonoObject* MonoBehaviour_StartCoroutine_Auto(MonoObject* self, MonoObject* routine)
    {
        MonoBehaviour* behaviour = SelfBehaviour(self);
        if (behaviour == nullptr)
            return nullptr;
        return behaviour->StartCoroutineManagedAuto(routine);
    }

    void MonoBehaviour_StopCoroutine(MonoObject* self, MonoString* methodName)
    {
        // A null here means SelfBehaviour has already raised, so skipping the call is all that is
        // left to do.
        if (MonoBehaviour* behaviour = SelfBehaviour(self))
            behaviour->StopCoroutine(ScriptingStringToStdString(methodName).c_str());
    }

    void MonoBehaviour_StopAllCoroutines(MonoObject* self)
    {
        if (MonoBehaviour* behaviour = SelfBehaviour(self))
            behaviour->StopAllCoroutines();
    }

    void Coroutine_ReleaseCoroutine(MonoObject* self)
    {
        if (Coroutine* coroutine = GetCoroutineFromManaged(self))
        {
            // The link is cleared before the reference is dropped, because the record may not
            // outlive the release. A second call then finds no record and does nothing, so the
            // managed side's reference is given up only once.
            ClearCoroutineOfManaged(self);
            Coroutine::ReleaseFromManaged(coroutine);
        }
    }

    // Level 0 a script message, 1 a warning, anything else an error; the context's id is not resolved.
    void Debug_Internal_Log(int level, MonoString* message, MonoObject* context)
    {
        // Level 2 and a negative level such as -1 both end in the error branch. kFromScript is set
        // in every case.
        const int mode = level == 0 ? (kFromScript | kScriptingLog)
                                    : level == 1 ? (kFromScript | kWarning) : (kFromScript | kScriptingError);
        // A null message is reported as empty text, and a null context as instance id 0.
        const std::string text = message ? ScriptingStringToStdString(message) : std::string();
        const int instanceID = context ? ManagedWrapperGetInstanceID(context) : 0;
        ReportMessage(text.c_str(), 0, "Runtime/ExportGenerated/iPhonePlayer-armv7Generated/NerraEngineDebug", 49,
            mode, instanceID);
    }

    // The cast drops the function's type, so neither the compiler nor Mono compares it with the
    // managed declaration. Parameters and return type must be kept in step by hand; a mismatch
    // shows up only as corrupted arguments or results at run time.
    template<class Function>
    void Register(const char* name, Function function)
    {
        mono_add_internal_call(name, reinterpret_cast<const void*>(function));
    }
}

// Mono looks these functions up by name when managed code first needs them, so this must run
// before any script calls one. A misspelt name still compiles and fails only at that call.
void RegisterAllInternalCalls()
{
    Register("NerraEngine.Object::CompareBaseObjects", &Object_CompareBaseObjects);
    Register("NerraEngine.Object::DestroyImmediate", &Object_DestroyImmediate);
    Register("NerraEngine.ScriptableObject::Internal_CreateScriptableObject",
        &ScriptableObject_Internal_CreateScriptableObject);
    Register("NerraEngine.TextAsset::get_text", &TextAsset_get_text);
    Register("NerraEngine.TextAsset::get_bytes", &TextAsset_get_bytes);
    Register("NerraEngine.UnhandledExceptionHandler::NativeUnhandledExceptionHandler",
        &UnhandledExceptionHandler_NativeUnhandledExceptionHandler);
    Register("NerraEngine.GUIStyle::RegisterObjectForAssetGarbageCollection",
        &GUIStyle_RegisterObjectForAssetGarbageCollection);
    Register("NerraEngine.MonoBehaviour::Invoke", &MonoBehaviour_Invoke);
    Register("NerraEngine.MonoBehaviour::StartCoroutine", &MonoBehaviour_StartCoroutine);
    // The names carry no parameter list and so cannot tell overloads apart, which is why the
    // variant that takes an object needs a managed name of its own.
    Register("NerraEngine.MonoBehaviour::StartCoroutine_Auto", &MonoBehaviour_StartCoroutine_Auto);
    Register("NerraEngine.MonoBehaviour::StopCoroutine", &MonoBehaviour_StopCoroutine);
    Register("NerraEngine.MonoBehaviour::StopAllCoroutines", &MonoBehaviour_StopAllCoroutines);
    Register("NerraEngine.Coroutine::ReleaseCoroutine", &Coroutine_ReleaseCoroutine);
    Register("NerraEngine.MonoBehaviour::InvokeRepeating", &MonoBehaviour_InvokeRepeating);
    Register("NerraEngine.Debug::Internal_Log", &Debug_Internal_Log);
    // The two remaining groups are chained here, so one call to this function installs them as
    // well.
    RegisterInputInternalCalls();
    RegisterScriptValueClassInternalCalls();
}
