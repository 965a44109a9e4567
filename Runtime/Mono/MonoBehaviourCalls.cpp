// Script calls by name with one argument, the GUI pass, the render and audio hooks and the animation
// binding of the enabled flag.

#include "Runtime/Mono/MonoBehaviour.h"

#include <cstring>

#include <mono/metadata/class.h>
#include <mono/metadata/metadata.h>
#include <mono/metadata/object.h>

#include "Runtime/Animation/GenericAnimationBindingCache.h"
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ModuleInterfaces.h"
#include "Runtime/IMGUI/GUIState.h"
#include "Runtime/Mono/ManagedWrappers.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoRuntimeStart.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/ScriptingInvocation.h"
#include "Runtime/Utilities/Log.h"

namespace
{
    // The runtime's type codes run without a gap from boolean through char and the 8- to 64-bit
    // integers to R4 and R8. Native-sized integers and strings lie outside this range.
    bool IsPrimitiveCode(int code)
    {
        return code >= MONO_TYPE_BOOLEAN && code <= MONO_TYPE_R8;
    }

    // A primitive argument for a primitive parameter: the unboxed value, converted where allowed.
    bool PrepareDirectPrimitive(int parameterCode, MonoObject* argument, uint64_t& storage, void*& out)
    {
        // A boxed enum reports the value-type code here, so it equals no primitive code and is
        // refused below; the caller then leaves the conversion to the managed side.
        const int argumentCode = mono_type_get_type(mono_class_get_type(mono_object_get_class(argument)));
        void* value = mono_object_unbox(argument);
        // With equal types the result points straight into the boxed argument, and storage stays
        // unused.
        if (argumentCode == parameterCode)
        {
            out = value;
            return true;
        }
        // A double holds each int32 and each float exactly, so it can carry all three convertible
        // types without loss. Other mismatched types, such as a boxed long for an int parameter,
        // are refused.
        double number;
        if (argumentCode == MONO_TYPE_R8)
            number = *static_cast<double*>(value);
        else if (argumentCode == MONO_TYPE_R4)
            number = *static_cast<float*>(value);
        else if (argumentCode == MONO_TYPE_I4)
            number = *static_cast<int32_t*>(value);
        else
            return false;
        // A four-byte result fills only part of the storage; the rest stays zero.
        storage = 0;
        switch (parameterCode)
        {
            case MONO_TYPE_R8:
            {
                if (argumentCode != MONO_TYPE_R4 && argumentCode != MONO_TYPE_I4)
                    return false;
                std::memcpy(&storage, &number, sizeof(number));
                break;
            }
            case MONO_TYPE_R4:
            {
                if (argumentCode != MONO_TYPE_R8 && argumentCode != MONO_TYPE_I4)
                    return false;
                // An int argument 3 for a float parameter passes through number as 3.0 and is
                // stored as the four bytes of 3.0f.
                const float single = float(number);
                std::memcpy(&storage, &single, sizeof(single));
                break;
            }
            case MONO_TYPE_I4:
            {
                if (argumentCode != MONO_TYPE_R8 && argumentCode != MONO_TYPE_R4)
                    return false;
                // The conversion drops the fraction towards zero: 2.7 becomes 2 and -2.7 becomes
                // -2.
                const int32_t integer = int32_t(number);
                std::memcpy(&storage, &integer, sizeof(integer));
                break;
            }
            default:
                return false;
        }
        // The pointer refers to the caller's variable, which therefore has to live until the
        // method has been invoked.
        out = &storage;
        return true;
    }

    // The method must have at least one parameter: a fresh iterator yields the first one, and null
    // when the list is empty.
    MonoType* FirstParameterType(ScriptingMethod* method)
    {
        void* iterator = nullptr;
        return mono_signature_get_params(mono_method_signature(method->method), &iterator);
    }
}

// Picks one of three ways by the parameter count and the argument: a plain call, a direct call
// with a fitting argument, or a managed helper that converts it. An exception comes back through
// exceptionOut; a wrong parameter count is only logged and leaves exceptionOut null.
MonoObject* MonoBehaviour::CallMethodWithOneArgument(ScriptingMethod* method, MonoObject* argument,
    MonoObject** exceptionOut)
{
    *exceptionOut = nullptr;
    if (!IsCurrentThreadAttachedToScripting())
    {
        LogThreadNotAttached();
        return nullptr;
    }
    MonoObject* instance = GetInstance();
    const int parameters = GetScriptingMethodParameterCount(method);
    const char* name = GetScriptingMethodName(method);
    if (parameters == 0)
    {
        // A method without parameters is still called when an argument was given; the argument is
        // dropped.
        ScriptingArguments none;
        return InvokeScriptingMethod(method, instance, none, exceptionOut);
    }
    if (parameters == 1 && argument != nullptr)
    {
        // Arrays, generic instances and native-sized integers match none of the branches below, so
        // passes stays false and the managed helper gets them.
        MonoType* type = FirstParameterType(method);
        const int code = mono_type_get_type(type);
        MonoClass* parameterClass = mono_class_from_mono_type(type);
        MonoClass* argumentClass = mono_object_get_class(argument);
        uint64_t storage = 0;
        void* direct = nullptr;
        bool passes = false;
        if (IsPrimitiveCode(code))
            passes = PrepareDirectPrimitive(code, argument, storage, direct);
        else if (code == MONO_TYPE_STRING)
        {
            // String is a sealed class, so comparing the class pointers is a complete test.
            passes = argumentClass == mono_get_string_class();
            direct = argument;
        }
        else if (code == MONO_TYPE_OBJECT)
        {
            passes = true;
            direct = argument;
        }
        else if (code == MONO_TYPE_VALUETYPE)
        {
            // A struct has to be of exactly the parameter's class. It is passed as a pointer to
            // its data inside the box, as the runtime expects for value types.
            passes = argumentClass == parameterClass;
            direct = passes ? mono_object_unbox(argument) : nullptr;
        }
        else if (code == MONO_TYPE_CLASS)
        {
            // The last argument leaves interfaces out of the test, so an argument for an interface
            // parameter takes the managed way even when its class implements the interface.
            passes = mono_class_is_subclass_of(argumentClass, parameterClass, 0) != 0;
            direct = argument;
        }
        if (passes)
        {
            // The slot holds either an object or a pointer to raw value bytes, and both travel
            // under the same tag. For a converted primitive it points to storage above, which is
            // still in scope during the call.
            ScriptingArguments arguments;
            arguments.arguments[0] = direct;
            arguments.types[0] = ScriptingArguments::kObject;
            arguments.count = 1;
            return InvokeScriptingMethod(method, instance, arguments, exceptionOut);
        }
        // The managed side converts.
        ScriptingMethod* invokeMember = GetMonoManager().GetCommonClasses().setupCoroutineInvokeMember;
        // Without the helper the method is not called, and the null result comes with no
        // exception.
        if (invokeMember == nullptr)
            return nullptr;
        ScriptingArguments arguments;
        arguments.AddObject(instance);
        arguments.AddString(name);
        arguments.AddObject(argument);
        return InvokeScriptingMethod(invokeMember, nullptr, arguments, exceptionOut);
    }
    // A null argument counts as no argument. A method with one parameter and a null argument
    // reports "no parameters but the function requires 1"; one with two parameters and an argument
    // reports "1 parameter but the function requires 2".
    std::string text = FormatString("Failed to call function %s of class %s\n", name, GetScriptClassName().c_str());
    if (parameters >= 2 && argument != nullptr)
        text += FormatString("Calling function %s with 1 parameter but the function requires %d.", name, parameters);
    else
        text += FormatString("Calling function %s with no parameters but the function requires %d.", name, parameters);
    ErrorStringObject(text, GetInstanceID());
    return nullptr;
}

Coroutine* MonoBehaviour::InvokeMethodOrCoroutineChecked(ScriptingMethod* method, MonoObject* argument)
{
    MonoObject* exception = nullptr;
    // The ID and the instance are read before the call, because the script may destroy this
    // behaviour and the code after the call must then work from locals.
    const int instanceID = GetInstanceID();
    MonoObject* instance = GetInstance();
    MonoObject* result = CallMethodWithOneArgument(method, argument, &exception);
    if (exception != nullptr)
    {
        LogScriptingException(exception, instanceID, "");
        return nullptr;
    }
    // The call may have destroyed this behaviour.
    if (!IsScriptInstanceAlive(instance))
        return nullptr;
    // The result is null for a void method and also after a call that was refused for its
    // parameter count.
    return TryCreateAndRunCoroutine(method, result);
}

MonoArray* GetRequiredComponentsOfClass(MonoClass* klass)
{
    ScriptingMethod* method =
        IsMonoManagerAvailable() ? GetMonoManager().GetCommonClasses().getRequiredComponents : nullptr;
    if (method == nullptr)
        return nullptr;
    ScriptingInvocation invocation(method);
    // A null class is handed to the helper as a null type; the helper is still called.
    invocation.AddObject(klass ? GetSystemTypeForClass(klass) : nullptr);
    return reinterpret_cast<MonoArray*>(invocation.Invoke());
}

MonoArray* MonoBehaviour::GetRequiredComponents()
{
    MonoScript* script = m_Script;
    return GetRequiredComponentsOfClass(script ? script->GetClass() : nullptr);
}

// The GUI pass.

ObjectGUIState& MonoBehaviour::GetGUIState()
{
    // Made on first use and then kept, so each later GUI pass of this behaviour gets the same
    // state.
    if (m_GUIState == nullptr)
        m_GUIState = NewObjectGUIState();
    return *m_GUIState;
}

// Runs one GUI event for the script and answers whether the event ended up used. The clip and the
// GUI state are opened before the script runs, and both ways out of the script call have to close
// them again.
bool MonoBehaviour::DoGUI(int layoutMode, int skinMode)
{
    MonoObject* instance = GetInstance();
    ScriptingMethod* onGUI = GetMethod(kGUI);
    if (instance == nullptr || onGUI == nullptr)
        return false;
    // The start messages can destroy the behaviour, so the check that follows uses the local
    // instance.
    CallStartMessages();
    if (!IsScriptInstanceAlive(instance))
        return false;
    const int instanceID = GetInstanceID();
    // The scope operator selects the global GUI state; the plain name would find the member
    // function, which returns this behaviour's own state.
    GUIState& state = ::GetGUIState();
    GUIClip::Begin(state.clip, *state.event);
    state.BeginOnGUI(GetGUIState());

    const CommonScriptingClasses& common = GetMonoManager().GetCommonClasses();
    if (common.beginGUI != nullptr)
    {
        ScriptingInvocation begin(common.beginGUI);
        begin.AddInt(skinMode);
        begin.AddInt(instanceID);
        begin.AddInt(layoutMode);
        begin.logContextInstanceID = instanceID;
        begin.Invoke();
    }

    ScriptingInvocationNoArgs invocation(onGUI);
    invocation.object = instance;
    // Logging is held back because the managed GUI code first decides whether the exception is a
    // real error.
    invocation.logException = false;
    invocation.logContextInstanceID = instanceID;
    MonoObject* exception = nullptr;
    invocation.Invoke(&exception);
    if (exception != nullptr)
    {
        void* arguments[] = { exception };
        MonoObject* handled = CallStaticMethodByClassName("GUIUtility", "EndGUIFromException", arguments);
        // An exception can leave the script between its own begin and end calls, so this path
        // resets the clip instead of pairing the Begin above.
        GUIClip::Reset(state.clip);
        state.EndOnGUI();
        // When the managed side answers true, the exception is not logged and the pass ends like a
        // normal one.
        if (!IsBoxedBooleanTrue(handled))
        {
            LogScriptingException(exception, instanceID, "");
            return false;
        }
    }
    else
    {
        if (common.endGUI != nullptr)
        {
            ScriptingInvocation end(common.endGUI);
            end.AddInt(layoutMode);
            end.logContextInstanceID = instanceID;
            end.Invoke();
        }
        // Closing runs in the reverse order of opening: the managed end call, the GUI state, then
        // the clip.
        state.EndOnGUI();
        GUIClip::End(state.clip, *state.event);
    }
    return state.event->type == kGUIUsed;
}

// Render and audio hooks.

void MonoBehaviour::CallOnRenderObject()
{
    MonoObject* instance = GetInstance();
    if (instance == nullptr)
        return;
    CallStartMessages();
    ScriptingMethod* method = GetMethod(kRenderObject);
    if (!IsScriptInstanceAlive(instance) || method == nullptr || !IsGameObjectActive())
        return;
    ScriptingInvocationNoArgs invocation(method);
    invocation.object = instance;
    invocation.logContextInstanceID = GetInstanceID();
    invocation.Invoke();
}

void MonoBehaviour::RenderImageFilter(RenderTexture* source, RenderTexture* destination)
{
    MonoObject* instance = GetInstance();
    if (instance == nullptr)
        return;
    CallStartMessages();
    ScriptingMethod* method = GetMethod(kRenderImageFilter);
    if (!IsScriptInstanceAlive(instance) || method == nullptr)
        return;
    ScriptingInvocation invocation(method);
    invocation.object = instance;
    invocation.logContextInstanceID = GetInstanceID();
    // The cast adjusts no address, so it holds only while the Object part lies at the very start
    // of a render texture. The wrappers are added in the order of the script's parameters, source
    // first.
    invocation.AddObject(GetOrCreateManagedWrapper(reinterpret_cast<Object*>(source)));
    invocation.AddObject(GetOrCreateManagedWrapper(reinterpret_cast<Object*>(destination)));
    invocation.Invoke();
}

void* MonoBehaviour::GetOrCreateAudioFilterDSP()
{
    IAudio* audio = GetIAudio();
    if (audio == nullptr)
        return nullptr;
    if (m_AudioFilter == nullptr)
    {
        // These conditions guard only the creation: a filter that already exists is still returned
        // after the game object became inactive.
        if (GetMethod(kAudioFilterRead) == nullptr || !IsGameObjectActive())
            return nullptr;
        // A failed creation leaves the member null, so the next call tries again.
        m_AudioFilter = audio->CreateAudioCustomFilter(this);
        if (m_AudioFilter == nullptr)
            return nullptr;
    }
    return audio->GetCustomFilterDSP(m_AudioFilter);
}

void* MonoBehaviour::GetAudioFilterDSPIfCreated()
{
    IAudio* audio = GetIAudio();
    if (audio == nullptr || m_AudioFilter == nullptr)
        return nullptr;
    return audio->GetCustomFilterDSPIfCreated(m_AudioFilter);
}

void MonoBehaviour::SetAudioFilterBypass(bool bypass)
{
    IAudio* audio = GetIAudio();
    // A non-null result also proves that the audio module is there, since the getter answers null
    // without it; audio needs no check of its own.
    if (void* dsp = GetAudioFilterDSPIfCreated())
        audio->SetDSPBypass(dsp, bypass);
}

void DestroyAudioCustomFilter(void* filter)
{
    if (IAudio* audio = GetIAudio())
        audio->DestroyAudioCustomFilter(filter);
}

// The enabled flag as an animated property.

namespace
{
    constexpr int kMonoBehaviourBindingType = 24;

    // Holds no state: the behaviour comes in with each bound property, so a single object serves
    // all of them. The casts rely on the binding being registered for the MonoBehaviour class ID
    // only.
    class MonoBehaviourPropertyBinding : public IAnimationBinding
    {
    public:
        float GetFloat(const BoundProperty& bound) const override
        {
            return static_cast<MonoBehaviour*>(bound.targetObject)->GetEnabled() ? 1.0f : 0.0f;
        }
        void SetFloat(const BoundProperty& bound, float value) const override
        {
            // A curve value within 0.001 of zero counts as off: 0.0005 disables, while 0.5 and -1
            // enable.
            static_cast<MonoBehaviour*>(bound.targetObject)->SetEnabled(value > 0.001f || value < -0.001f);
        }
        void SetReference(const BoundProperty&, int) const override {}
        int GetReference(const BoundProperty&) const override { return 0; }
        bool MatchAttribute(const std::string& attribute, bool isReferenceCurve, GenericBinding&) const override
        {
            // Reference curves are turned down here, which is why the two reference accessors are
            // empty.
            return !isReferenceCurve && attribute == "m_Enabled";
        }
        int Bind(Object&, const GenericBinding&, BoundProperty&) const override { return kBindBooleanValue; }
    };

    MonoBehaviourPropertyBinding* s_PropertyBinding = nullptr;

}

void RegisterMonoBehaviourPropertyBinding()
{
    // A repeated call registers the same object again instead of making a second one.
    if (s_PropertyBinding == nullptr)
        s_PropertyBinding = new MonoBehaviourPropertyBinding;
    if (GenericAnimationBindingCache* cache = GetGenericAnimationBindingCache())
        cache->RegisterIAnimationBinding(ClassID::MonoBehaviour, kMonoBehaviourBindingType, s_PropertyBinding);
}

void UnregisterMonoBehaviourPropertyBinding()
{
    // The cache has to let go of the binding before it is deleted, or it would keep a dangling
    // pointer.
    if (GenericAnimationBindingCache* cache = GetGenericAnimationBindingCache())
        cache->UnregisterIAnimationBinding(ClassID::MonoBehaviour, kMonoBehaviourBindingType);
    delete s_PropertyBinding;
    // With the pointer reset, a later registration makes a new binding and a repeated clean-up
    // deletes nothing.
    s_PropertyBinding = nullptr;
}
