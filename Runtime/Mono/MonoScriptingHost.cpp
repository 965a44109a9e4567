// The engine's script host over the embedded runtime, installed when an executable links this library
// (the link options of nerra_runtime_mono keep this file in), with the code of the host's own classes.

#include <cstdint>

#include <mono/metadata/appdomain.h>
#include <mono/metadata/class.h>
#include <mono/metadata/object.h>

#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/BaseClasses/ClassCode.h"
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Mono/ManagedWrappers.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoRuntimeStart.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/ScriptQueries.h"
#include "Runtime/Mono/ScriptingInvocation.h"
#include "Runtime/Mono/ScriptingManager.h"
#include "Runtime/Mono/ScriptingObjects.h"
#include "Runtime/Mono/ScriptingUtility.h"
#include "Runtime/Scripting/ScriptingHost.h"
#include "Runtime/Threads/Thread.h"

namespace
{
    // The size includes the object header, not just the fields; a null class gives 0.
    size_t InstanceSize(MonoClass* klass)
    {
        return klass != nullptr ? size_t(mono_class_instance_size(klass)) : 0;
    }

    // Valid IDs run from 0 to the manager's count minus 1; others give null, as does a call before
    // the manager exists.
    MonoClass* ClassOfEngineClass(int classID)
    {
        ScriptingManager* manager = GetScriptingManagerIfAvailable();
        if (manager == nullptr || classID < 0 || classID >= manager->ClassIDToScriptingClassCount())
            return nullptr;
        return manager->ClassIDToScriptingClass(classID);
    }

    // The length is in bytes of UTF-8, and the text needs no terminator. The runtime gives null
    // for text that is not valid UTF-8, and the caller then gets an empty string; without a domain
    // the result is null.
    MonoString* NewString(const char* text, size_t length)
    {
        MonoDomain* domain = mono_domain_get();
        if (domain == nullptr)
            return nullptr;
        MonoString* string = mono_string_new_len(domain, text, unsigned(length));
        return string != nullptr ? string : mono_string_new(domain, "");
    }

    // Null tells the caller that this thread has to be attached before it touches managed objects.
    MonoDomain* AttachedDomain()
    {
        return IsCurrentThreadAttachedToScripting() ? mono_domain_get() : nullptr;
    }

    bool AttachThread(MonoDomain* domain)
    {
        return AttachCurrentThreadToScripting(domain) != nullptr;
    }

    void DetachThread()
    {
        DetachCurrentThreadFromScripting();
    }

    // Like the other functions here that take an Object, this casts without a check: the caller
    // has to pass an object of the right class.
    bool SendMessage(Object& gameObject, const char* methodName, MonoObject* argument)
    {
        return SendMessageToGameObject(static_cast<Nerra::GameObject&>(gameObject), methodName, argument);
    }

    MonoObject* BehaviourInstance(Object& behaviour)
    {
        return static_cast<MonoBehaviour&>(behaviour).GetInstance();
    }

    MonoClass* BehaviourClass(Object& behaviour)
    {
        return static_cast<MonoBehaviour&>(behaviour).GetClass();
    }

    MonoClass* ScriptClass(Object& script)
    {
        return static_cast<MonoScript&>(script).GetClass();
    }

    // Returns the first match in component order, judged by the class of the live instance and not
    // by the behaviour's own script. A script for a base class thus finds a derived behaviour,
    // while behaviours without an instance are passed over. The final 0 leaves interfaces out of
    // the test.
    Object* FindBehaviourByScript(Nerra::GameObject& gameObject, Object& script)
    {
        MonoClass* scriptClass = static_cast<MonoScript&>(script).GetClass();
        if (scriptClass == nullptr)
            return nullptr;
        for (int i = 0; i < gameObject.GetComponentCount(); ++i)
        {
            // The class ID is tested before the cast below, as other components are not
            // MonoBehaviours.
            if (!IsDerivedFrom(gameObject.GetComponentClassIDAtIndex(i), ClassID::MonoBehaviour))
                continue;
            MonoBehaviour& behaviour = static_cast<MonoBehaviour&>(gameObject.GetComponentAtIndex(i));
            MonoObject* instance = behaviour.GetInstance();
            if (instance != nullptr && mono_class_is_subclass_of(mono_object_get_class(instance), scriptClass, 0))
                return &behaviour;
        }
        return nullptr;
    }

    void CallOnRenderObject(Object& behaviour)
    {
        static_cast<MonoBehaviour&>(behaviour).CallOnRenderObject();
    }

    bool CallOnGUI(Object& behaviour, int layoutMode, int skinMode)
    {
        return static_cast<MonoBehaviour&>(behaviour).DoGUI(layoutMode, skinMode);
    }

    bool BehaviourUsesGUILayout(Object& behaviour)
    {
        return static_cast<MonoBehaviour&>(behaviour).GetUseGUILayout();
    }

    ObjectGUIState* BehaviourGUIState(Object& behaviour)
    {
        return &static_cast<MonoBehaviour&>(behaviour).GetGUIState();
    }

    void MakeMasterEventCurrent()
    {
        ScriptingMethod* method = IsMonoManagerAvailable()
                                      ? GetMonoManager().GetCommonClasses().makeMasterEventCurrent
                                      : nullptr;
        if (method != nullptr)
            ScriptingInvocation(method).Invoke();
    }

    // Runs a GUI window function through the managed helper. True means that no exception came
    // out, which includes the case where the helper is not there; false means that the function
    // threw, whether or not the exception was logged.
    bool CallWindowDelegate(MonoObject* function, int id, MonoObject* skin, int forceRect, float width, float height,
        MonoObject* style)
    {
        ScriptingMethod* method =
            IsMonoManagerAvailable() ? GetMonoManager().GetCommonClasses().callGUIWindowDelegate : nullptr;
        if (method == nullptr)
            return true;
        ScriptingInvocation invocation(method);
        // Arguments are added by position, so this order has to match the parameters of the
        // managed method.
        invocation.AddObject(function);
        invocation.AddInt(id);
        invocation.AddObject(skin);
        invocation.AddInt(forceRect);
        invocation.AddFloat(width);
        invocation.AddFloat(height);
        invocation.AddObject(style);
        // Logging is off because the exception is first offered to managed code below; logging it
        // here would also report the ones that code handles.
        invocation.logException = false;
        MonoObject* exception = nullptr;
        invocation.Invoke(&exception);
        if (exception == nullptr)
            return true;
        void* arguments[] = { exception };
        MonoObject* handled = CallStaticMethodByClassName("GUIUtility", "EndGUIFromException", arguments);
        // A boxed true means that managed code has dealt with the exception. A null result or
        // false gets it logged.
        if (!IsBoxedBooleanTrue(handled))
            LogScriptingException(exception, 0, "");
        return false;
    }

    void FontTextureRebuilt(Object& font)
    {
        ScriptingMethod* method = IsMonoManagerAvailable()
                                      ? GetMonoManager().GetCommonClasses().fontInvokeFontTextureRebuildCallback
                                      : nullptr;
        // The wrapper is made only once the callback is known to exist, so a font gets no managed
        // object for nothing.
        MonoObject* wrapper = method != nullptr ? GetOrCreateManagedWrapper(&font) : nullptr;
        if (wrapper == nullptr)
            return;
        ScriptingInvocation invocation(method);
        invocation.object = wrapper;
        invocation.logException = true;
        invocation.Invoke();
    }

    void* BehaviourAudioFilterDSP(Object& behaviour, bool create)
    {
        MonoBehaviour& script = static_cast<MonoBehaviour&>(behaviour);
        return create ? script.GetOrCreateAudioFilterDSP() : script.GetAudioFilterDSPIfCreated();
    }

    // False covers a missing instance, a missing method and a method that threw. The slot is
    // filled only by a method that passed the check for Single[] and Int32, which is the order of
    // the arguments added here.
    bool CallOnAudioFilterRead(Object& behaviour, MonoArray* samples, int channels)
    {
        MonoBehaviour& script = static_cast<MonoBehaviour&>(behaviour);
        MonoObject* instance = script.GetInstance();
        ScriptingMethod* method = script.GetMethod(kAudioFilterRead);
        if (instance == nullptr || method == nullptr)
            return false;
        ScriptingInvocation invocation(method);
        invocation.object = instance;
        invocation.logContextInstanceID = script.GetInstanceID();
        invocation.logException = true;
        invocation.AddArray(samples);
        invocation.AddInt(channels);
        {
            // The refusal is active only off the main thread, and the braces end it as soon as the
            // call returns.
            ScopedEngineObjectsRefused refused(!Thread::CurrentThreadIsMainThread());
            invocation.Invoke();
        }
        return invocation.exception == nullptr;
    }

    // The main thread runs the body directly and ignores the domain. Another thread is attached
    // for the length of the call and detached afterwards; false means that the body did not run,
    // because the domain was null or the attach failed.
    bool RunManagedCode(MonoDomain* domain, void (*body)(void* context), void* context)
    {
        if (Thread::CurrentThreadIsMainThread())
        {
            body(context);
            return true;
        }
        if (domain == nullptr || AttachCurrentThreadToScripting(domain) == nullptr)
            return false;
        {
            // The braces end this scope before the thread is detached, so the mark for managed
            // code is gone by then.
            ScopedManagedCodeOffMainThread managedCode;
            body(context);
        }
        DetachCurrentThreadFromScripting();
        return true;
    }

    MonoArray* NewFloatArray(size_t length)
    {
        MonoDomain* domain = mono_domain_get();
        return domain != nullptr ? mono_array_new(domain, mono_get_single_class(), uintptr_t(length)) : nullptr;
    }

    // Points into the managed array itself, so it holds only while the array is alive and the
    // collector leaves it in place.
    float* FloatArrayData(MonoArray* array)
    {
        return reinterpret_cast<float*>(mono_array_addr_with_size(array, int(sizeof(float)), 0));
    }

    // The runtime keeps an array's length in the word just before its first element and offers no setter:
    // the word is changed in place, only while it holds the length the runtime reports. The caller keeps the
    // length within what the array was made with, and makes arrays too large for the nursery, whose walk
    // would read the changed length as the object's size.
    void SetArrayLength(MonoArray* array, size_t length)
    {
        uintptr_t* word = reinterpret_cast<uintptr_t*>(FloatArrayData(array)) - 1;
        // If the word does not hold the reported length, the layout is not the expected one and
        // the array is left as it was. The caller is not told.
        if (*word == uintptr_t(mono_array_length(array)))
            *word = uintptr_t(length);
    }

    // Calls a method of the clip's managed object with one argument; false when it threw.
    template<class AddArgument>
    bool CallClip(Object& clip, ScriptingMethod* CommonScriptingClasses::*slot, AddArgument add)
    {
        // The member pointer picks which callback of the common classes to call, so both clip
        // callbacks share this code.
        ScriptingMethod* method = IsMonoManagerAvailable() ? GetMonoManager().GetCommonClasses().*slot : nullptr;
        MonoObject* wrapper = method != nullptr ? GetOrCreateManagedWrapper(&clip) : nullptr;
        // Nothing to call counts as success, unlike in CallOnAudioFilterRead, where it gives
        // false.
        if (wrapper == nullptr)
            return true;
        ScriptingInvocation invocation(method);
        invocation.object = wrapper;
        invocation.logContextInstanceID = clip.GetInstanceID();
        invocation.logException = true;
        add(invocation);
        {
            ScopedEngineObjectsRefused refused(!Thread::CurrentThreadIsMainThread());
            invocation.Invoke();
        }
        return invocation.exception == nullptr;
    }

    // The managed reader gets the array itself, so what it writes can be read afterwards through
    // FloatArrayData.
    bool CallClipReader(Object& clip, MonoArray* samples)
    {
        return CallClip(clip, &CommonScriptingClasses::audioClipInvokePCMReaderCallback,
            [samples](ScriptingInvocation& invocation) { invocation.AddArray(samples); });
    }

    bool CallClipSetPosition(Object& clip, int position)
    {
        return CallClip(clip, &CommonScriptingClasses::audioClipInvokePCMSetPositionCallback,
            [position](ScriptingInvocation& invocation) { invocation.AddInt(position); });
    }

    // Filled by position, so the order has to follow the fields of ScriptingHost. Swapping entries
    // of the same signature, such as BehaviourClass and ScriptClass, would compile and call the
    // wrong function.
    constexpr ScriptingHost kMonoScriptingHost = {
        &ScriptingGCHandleNewPinned,
        &ScriptingGCHandleFree,
        &ScriptingGCHandleGetTarget,
        &ManagedWrapperSetCachedPtr,
        &SetHandleObjectAddress,
        &mono_object_get_class,
        &GetScriptingClassName,
        &GetScriptingClassNamespace,
        &ScriptingClassIsSubclassOf,
        &InstanceSize,
        &ClassOfEngineClass,
        &NewString,
        &AttachedDomain,
        &AttachThread,
        &DetachThread,
        &CollectScriptingGarbage,
        &SendMessage,
        &BehaviourInstance,
        &BehaviourClass,
        &ScriptClass,
        &FindBehaviourByScript,
        &CallOnRenderObject,
        &CallOnGUI,
        &BehaviourUsesGUILayout,
        &BehaviourGUIState,
        &MakeMasterEventCurrent,
        &CallWindowDelegate,
        &FontTextureRebuilt,
        &BehaviourAudioFilterDSP,
        &CallOnAudioFilterRead,
        &RunManagedCode,
        &NewFloatArray,
        &FloatArrayData,
        &SetArrayLength,
        &CallClipReader,
        &CallClipSetPosition,
    };

    // Each row pairs a class ID with the factory and size of that same class. Only MonoBehaviour
    // has functions to run when the class is set up and cleaned up.
    const ClassCode kHostClassCode[] = {
        { ClassID::MonoManager, &ProduceObjectOfClass<MonoManager>, int(sizeof(MonoManager)), nullptr, nullptr,
            nullptr },
        { ClassID::MonoScript, &ProduceObjectOfClass<MonoScript>, int(sizeof(MonoScript)), nullptr, nullptr, nullptr },
        { ClassID::MonoBehaviour, &ProduceObjectOfClass<MonoBehaviour>, int(sizeof(MonoBehaviour)),
            &MonoBehaviour::InitializeClass, nullptr, &MonoBehaviour::CleanupClass },
    };

    // Returns a value only so that it can initialise the global below, which makes it run during
    // static initialisation, normally before main. It should do no more than hand over tables, as
    // the runtime need not be started yet. Both tables have static storage, so their addresses
    // stay valid after it returns.
    bool InstallMonoScriptingHost()
    {
        SetScriptingHost(&kMonoScriptingHost);
        SetScriptHostClassCode(kHostClassCode, int(sizeof(kHostClassCode) / sizeof(kHostClassCode[0])));
        return true;
    }
}

// Named in the library's link options, so every executable that links the library keeps this file.
extern "C" const bool g_NerraMonoScriptingHostInstalled = InstallMonoScriptingHost();
