#include "Runtime/Mono/ScriptingInvocation.h"

#include <cstring>
#include <utility>

#include <mono/metadata/appdomain.h>

#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoRuntimeStart.h"
#include "Runtime/Mono/ScriptingExceptions.h"
#include "Runtime/Mono/ScriptingManager.h"
#include "Runtime/Mono/ScriptingObjects.h"
#include "Runtime/Utilities/Log.h"

namespace
{
    bool s_DirectCallsEnabled = false;

    // Error plus the flag that marks a refused entry into managed code.
    constexpr int kThreadNotAttachedMode = kError | 0x40000;
    constexpr int kManagedExceptionMode = kScriptingException | kScriptingError | kLog;

    typedef MonoObject* (*DirectEntry)(MonoObject* self, MonoObject** exception);
}

void SetScriptingDirectCallsEnabled(bool enabled) { s_DirectCallsEnabled = enabled; }
bool GetScriptingDirectCallsEnabled() { return s_DirectCallsEnabled; }

void LogThreadNotAttached()
{
    ReportMessage("Thread is not attached to scripting runtime", 0, "", __LINE__, kThreadNotAttachedMode, 0, 0);
}

namespace
{
    MonoObject* NewPinnedBoolean(MonoBoolean value)
    {
        MonoObject* object = mono_value_box(mono_get_root_domain(), mono_get_boolean_class(), &value);
        ScriptingGCHandleNewPinned(object);
        return object;
    }

    // Shared boxed booleans for the results of direct calls: no allocation per call.
    MonoObject* BoxedBoolean(bool value)
    {
        static MonoObject* const boxed[2] = { NewPinnedBoolean(0), NewPinnedBoolean(1) };
        return boxed[value ? 1 : 0];
    }

    // Shared boxes for the small int results of thunk calls (counts, indices, enum values): a box per
    // call and the collections it brings cost more than the call. Callers only read result boxes.
    constexpr int32_t kFirstSharedInt = -128;
    constexpr int32_t kLastSharedInt = 1023;

    MonoObject* BoxedInt(int32_t value)
    {
        if (value < kFirstSharedInt || value > kLastSharedInt)
            return mono_value_box(mono_domain_get(), mono_get_int32_class(), &value);
        constexpr int kCount = kLastSharedInt - kFirstSharedInt + 1;
        struct SharedInts
        {
            MonoObject* boxes[kCount];
        };
        // The root domain outlives script reloads; one pinned array keeps every box.
        static const SharedInts shared = [] {
            SharedInts made;
            MonoDomain* root = mono_get_root_domain();
            MonoArray* keep = mono_array_new(root, mono_get_object_class(), kCount);
            ScriptingGCHandleNewPinned(reinterpret_cast<MonoObject*>(keep));
            for (int i = 0; i < kCount; ++i)
            {
                int32_t boxedValue = kFirstSharedInt + i;
                made.boxes[i] = mono_value_box(root, mono_get_int32_class(), &boxedValue);
                mono_array_setref(keep, i, made.boxes[i]);
            }
            return made;
        }();
        return shared.boxes[value - kFirstSharedInt];
    }

    // The test in front of every entry into managed code: the runtime aborts a thread it does not know
    // at its first call, so nothing of it may run before this.
    bool RefuseUnattachedThread()
    {
        if (IsCurrentThreadAttachedToScripting())
            return false;
        LogThreadNotAttached();
        return true;
    }
}

ScriptingArguments::ScriptingArguments()
{
    std::memset(static_cast<void*>(this), 0, sizeof(*this));
}

void ScriptingArguments::AddBoolean(bool value)
{
    values[count] = value ? 1u : 0u;
    arguments[count] = &values[count];
    types[count++] = kBoolean;
}

void ScriptingArguments::AddInt(int value)
{
    std::memcpy(&values[count], &value, sizeof(value));
    arguments[count] = &values[count];
    types[count++] = kInt;
}

void ScriptingArguments::AddFloat(float value)
{
    std::memcpy(&values[count], &value, sizeof(value));
    arguments[count] = &values[count];
    types[count++] = kFloat;
}

int ScriptingArguments::AddString(const char* utf8)
{
    arguments[count] = ScriptingStringNew(utf8);
    types[count++] = kString;
    return count;
}

void ScriptingArguments::AddObject(MonoObject* object)
{
    arguments[count] = object;
    types[count++] = kObject;
}

void ScriptingArguments::AddArray(MonoArray* array)
{
    arguments[count] = array;
    types[count++] = kArray;
}

namespace
{
    MonoObject* InvokeWithArgumentArray(ScriptingMethod* method, MonoObject* object, void** arguments,
        MonoObject** exceptionOut)
    {
        if (RefuseUnattachedThread())
            return nullptr;
        if (method->directEntry == nullptr)
            return mono_runtime_invoke(method->method, object, arguments, exceptionOut);
        MonoObject* result = reinterpret_cast<DirectEntry>(method->directEntry)(object, exceptionOut);
        switch (method->directResult)
        {
            case ScriptingMethod::kDirectResultObject:
                return result;
            case ScriptingMethod::kDirectResultBoolean:
                // The boolean itself, in the low byte of the result register.
                return BoxedBoolean((reinterpret_cast<uintptr_t>(result) & 0xff) != 0);
            default:
                return nullptr;
        }
    }
}

namespace
{
    typedef ScriptingMethod::ArgumentEntry ArgumentEntry;
    constexpr uint8_t kSigned = 0x10;

    // How a parameter passes to the thunk: a reference (0), a small value read from the block
    // (its width, kSigned when signed), or not in an integer register (-1).
    int ParameterWidth(MonoType* type)
    {
        if (mono_type_is_byref(type))
            return -1;
        switch (mono_type_get_type(type))
        {
            case MONO_TYPE_BOOLEAN:
            case MONO_TYPE_U1: return 1;
            case MONO_TYPE_I1: return 1 | kSigned;
            case MONO_TYPE_CHAR:
            case MONO_TYPE_U2: return 2;
            case MONO_TYPE_I2: return 2 | kSigned;
            case MONO_TYPE_U4: return 4;
            case MONO_TYPE_I4: return 4 | kSigned;
            case MONO_TYPE_STRING:
            case MONO_TYPE_CLASS:
            case MONO_TYPE_OBJECT:
            case MONO_TYPE_SZARRAY:
            case MONO_TYPE_ARRAY: return 0;
            default: return -1;
        }
    }

    bool ResultKind(MonoType* type, ArgumentEntry::Result& result)
    {
        if (mono_type_is_byref(type))
            return false;
        switch (mono_type_get_type(type))
        {
            case MONO_TYPE_VOID: result = ArgumentEntry::kVoid; return true;
            case MONO_TYPE_BOOLEAN: result = ArgumentEntry::kBoolean; return true;
            case MONO_TYPE_I4: result = ArgumentEntry::kInt; return true;
            case MONO_TYPE_STRING:
            case MONO_TYPE_CLASS:
            case MONO_TYPE_OBJECT:
            case MONO_TYPE_SZARRAY:
            case MONO_TYPE_ARRAY: result = ArgumentEntry::kReference; return true;
            default: return false;
        }
    }

    // Prepared once per method; a method that does not fit stays with the runtime's invoke.
    bool PrepareArgumentEntry(ScriptingMethod* method, ArgumentEntry& entry)
    {
        MonoMethodSignature* signature = mono_method_signature(method->method);
        if (signature == nullptr)
            return false;
        const uint32_t count = mono_signature_get_param_count(signature);
        // A parameterless instance method has its direct entry (or the runtime's invoke).
        if ((count == 0 && method->isInstance) || count > ScriptingArguments::kMaxArguments)
            return false;
        if (method->isInstance && mono_class_is_valuetype(mono_method_get_class(method->method)))
            return false;
        // An abstract method has no body to call; the runtime's invoke reports it.
        constexpr uint32_t kAbstractMethod = 0x0400;
        if ((mono_method_get_flags(method->method, nullptr) & kAbstractMethod) != 0)
            return false;
        if (!ResultKind(mono_signature_get_return_type(signature), entry.result))
            return false;
        void* iterator = nullptr;
        for (uint32_t i = 0; i < count; ++i)
        {
            const int width = ParameterWidth(mono_signature_get_params(signature, &iterator));
            if (width < 0)
                return false;
            entry.widths[i] = uint8_t(width);
        }
        entry.parameterCount = uint8_t(count);
        entry.thunk = mono_method_get_unmanaged_thunk(method->method);
        return entry.thunk != nullptr;
    }

    const ArgumentEntry* GetArgumentEntry(ScriptingMethod* method)
    {
        uint8_t state = method->argumentEntryState.load(std::memory_order_acquire);
        // One thread prepares it; calls on other threads meanwhile take the runtime's invoke.
        if (state == ScriptingMethod::kArgumentEntryUnknown &&
            method->argumentEntryState.compare_exchange_strong(state, ScriptingMethod::kArgumentEntryPreparing,
                std::memory_order_acquire))
        {
            const bool ready = PrepareArgumentEntry(method, method->argumentEntry);
            state = ready ? ScriptingMethod::kArgumentEntryReady : ScriptingMethod::kArgumentEntryNone;
            method->argumentEntryState.store(state, std::memory_order_release);
        }
        return state == ScriptingMethod::kArgumentEntryReady ? &method->argumentEntry : nullptr;
    }

    intptr_t ReadArgument(const void* argument, uint8_t width)
    {
        switch (width)
        {
            case 0: return reinterpret_cast<intptr_t>(argument);
            case 1: return *static_cast<const uint8_t*>(argument);
            case 1 | kSigned: return *static_cast<const int8_t*>(argument);
            case 2: return *static_cast<const uint16_t*>(argument);
            case 2 | kSigned: return *static_cast<const int16_t*>(argument);
            case 4: return *static_cast<const uint32_t*>(argument);
            default: return *static_cast<const int32_t*>(argument);
        }
    }

    // The thunk takes the receiver of an instance method first, then the parameters, then where
    // an exception goes; every one of them is an integer-register word.
    template<size_t>
    using Word = intptr_t;

    template<size_t... I>
    intptr_t CallThunk(void* thunk, const intptr_t* words, MonoObject** exception, std::index_sequence<I...>)
    {
        typedef intptr_t (*Thunk)(Word<I>..., MonoObject**);
        return reinterpret_cast<Thunk>(thunk)(words[I]..., exception);
    }

    template<size_t... N>
    intptr_t CallThunkWith(size_t count, void* thunk, const intptr_t* words, MonoObject** exception,
        std::index_sequence<N...>)
    {
        intptr_t result = 0;
        ((count == N ? (result = CallThunk(thunk, words, exception, std::make_index_sequence<N>()), true) : false) ||
            ...);
        return result;
    }

    MonoObject* BoxResult(ArgumentEntry::Result kind, intptr_t raw)
    {
        switch (kind)
        {
            case ArgumentEntry::kVoid: return nullptr;
            case ArgumentEntry::kReference: return reinterpret_cast<MonoObject*>(raw);
            case ArgumentEntry::kBoolean: return BoxedBoolean(uint8_t(raw) != 0);
            default: return BoxedInt(int32_t(raw));
        }
    }

    // Through the prepared thunk when the method has one and the block holds every parameter it
    // takes; answers false (nothing called) otherwise.
    bool InvokeThroughArgumentEntry(ScriptingMethod* method, MonoObject* object, ScriptingArguments& arguments,
        MonoObject** exceptionOut, MonoObject*& result)
    {
        if (method->isInstance && (arguments.count == 0 || object == nullptr))
            return false;
        if (!IsCurrentThreadAttachedToScripting())
            return false;
        const ArgumentEntry* entry = GetArgumentEntry(method);
        if (entry == nullptr || arguments.count != entry->parameterCount)
            return false;
        intptr_t words[ScriptingArguments::kMaxArguments + 1];
        size_t count = 0;
        if (method->isInstance)
            words[count++] = reinterpret_cast<intptr_t>(object);
        for (int i = 0; i < entry->parameterCount; ++i)
        {
            const void* argument = arguments.arguments[i];
            if (argument == nullptr && entry->widths[i] != 0)
                return false;
            words[count++] = ReadArgument(argument, entry->widths[i]);
        }
        MonoObject* exception = nullptr;
        const intptr_t raw = CallThunkWith(count, entry->thunk, words, &exception,
            std::make_index_sequence<ScriptingArguments::kMaxArguments + 2>());
        *exceptionOut = exception;
        result = exception == nullptr ? BoxResult(entry->result, raw) : nullptr;
        return true;
    }
}

MonoObject* InvokeScriptingMethod(ScriptingMethod* method, MonoObject* object, ScriptingArguments& arguments,
    MonoObject** exceptionOut)
{
    MonoObject* result = nullptr;
    if (InvokeThroughArgumentEntry(method, object, arguments, exceptionOut, result))
        return result;
    return InvokeWithArgumentArray(method, object, arguments.InArgs(), exceptionOut);
}

ScriptingInvocationNoArgs::ScriptingInvocationNoArgs()
    : method(nullptr), object(nullptr), logContextInstanceID(0), logException(true), exception(nullptr)
{
}

ScriptingInvocationNoArgs::ScriptingInvocationNoArgs(ScriptingMethod* method_) : ScriptingInvocationNoArgs()
{
    method = method_;
}

MonoObject* ScriptingInvocationNoArgs::InvokeWith(void** arguments, MonoObject** exceptionOut)
{
    *exceptionOut = nullptr;
    return Finish(InvokeWithArgumentArray(method, object, arguments, exceptionOut), exceptionOut);
}

MonoObject* ScriptingInvocationNoArgs::Finish(MonoObject* result, MonoObject** exceptionOut)
{
    if (*exceptionOut == nullptr)
        return result;
    exception = *exceptionOut;
    if (logException)
        LogScriptingException(exception, logContextInstanceID, "");
    return nullptr;
}

MonoObject* ScriptingInvocationNoArgs::Invoke(MonoObject** exceptionOut)
{
    return InvokeWith(nullptr, exceptionOut);
}

MonoObject* ScriptingInvocationNoArgs::Invoke()
{
    MonoObject* slot = nullptr;
    return Invoke(&slot);
}

bool ScriptingInvocationNoArgs::Check()
{
    if (method == nullptr)
    {
        ErrorString("Failed to call function because it was null");
        return false;
    }
    if (method->isInstance && object == nullptr)
    {
        ErrorStringObject(FormatString("Failed to call instance function %s because the no object was provided",
                              mono_method_get_name(method->method)),
            logContextInstanceID);
        return false;
    }
    if (!method->isInstance && object != nullptr)
    {
        ErrorStringObject(FormatString("Failed to call static function %s because an object was provided",
                              mono_method_get_name(method->method)),
            logContextInstanceID);
        return false;
    }
    return true;
}

ScriptingInvocation::ScriptingInvocation() = default;

ScriptingInvocation::ScriptingInvocation(ScriptingMethod* method_) : ScriptingInvocationNoArgs(method_) {}

ScriptingInvocation::ScriptingInvocation(MonoClass* klass, const char* methodName)
{
    if (ScriptingManager* manager = GetScriptingManagerIfAvailable())
        method = manager->GetScriptingMethodRegistry().GetMethod(klass, methodName, 0);
}

MonoObject* ScriptingInvocation::Invoke(MonoObject** exceptionOut)
{
    *exceptionOut = nullptr;
    return Finish(InvokeScriptingMethod(method, object, arguments, exceptionOut), exceptionOut);
}

bool ScriptingInvocation::Check()
{
    if (!ScriptingInvocationNoArgs::Check())
        return false;
    MonoMethodSignature* signature = mono_method_signature(method->method);
    if (signature == nullptr || int(mono_signature_get_param_count(signature)) != arguments.count)
        return false;
    void* iterator = nullptr;
    for (int i = 0; i < arguments.count; ++i)
    {
        MonoType* parameter = mono_signature_get_params(signature, &iterator);
        if (arguments.types[i] != ScriptingArguments::kObject)
            continue;
        // A null object argument passes: there is no class to compare.
        MonoObject* argument = static_cast<MonoObject*>(arguments.arguments[i]);
        if (argument == nullptr)
            continue;
        if (!mono_class_is_subclass_of(mono_object_get_class(argument), mono_class_from_mono_type(parameter), 0))
            return false;
    }
    return true;
}

bool ScriptingInvocation::InvokeBoolean(MonoObject** exceptionOut)
{
    MonoObject* result = Invoke(exceptionOut);
    if (*exceptionOut != nullptr)
        return false;
    return result != nullptr && *static_cast<const uint8_t*>(mono_object_unbox(result)) != 0;
}

bool ScriptingInvocation::InvokeBoolean()
{
    MonoObject* slot = nullptr;
    return InvokeBoolean(&slot);
}

MonoObject* ScriptingInvocation::CheckAndInvoke()
{
    // The check reads the method's signature.
    if (RefuseUnattachedThread())
        return nullptr;
    return Check() ? ScriptingInvocationNoArgs::Invoke() : nullptr;
}

void ScriptingInvocation::AdjustArgumentCount()
{
    if (method == nullptr)
        return;
    MonoMethodSignature* signature = mono_method_signature(method->method);
    const int parameters = signature ? int(mono_signature_get_param_count(signature)) : 0;
    if (arguments.count > parameters)
        arguments.count = parameters;
}

MonoObject* CallStaticScriptingMethod(MonoMethod* method, void** arguments, MonoObject** exceptionOut)
{
    *exceptionOut = nullptr;
    if (RefuseUnattachedThread())
        return nullptr;
    MonoObject* result = mono_runtime_invoke(method, nullptr, arguments, exceptionOut);
    if (*exceptionOut != nullptr)
    {
        LogScriptingException(*exceptionOut, 0, "");
        return nullptr;
    }
    return result;
}

MonoObject* CallStaticMethodByName(MonoClass* klass, const char* methodName, void** arguments,
    MonoObject** exceptionOut)
{
    *exceptionOut = nullptr;
    if (RefuseUnattachedThread())
        return nullptr;
    MonoMethod* method = klass ? mono_class_get_method_from_name(klass, methodName, -1) : nullptr;
    if (method == nullptr)
    {
        ErrorStringMsg("Couldn't call method %s in class %s because it wasn't found.", methodName,
            klass ? mono_class_get_name(klass) : "");
        return nullptr;
    }
    return CallStaticScriptingMethod(method, arguments, exceptionOut);
}

MonoObject* CallStaticMethodByName(MonoClass* klass, const char* methodName, void** arguments)
{
    MonoObject* slot = nullptr;
    return CallStaticMethodByName(klass, methodName, arguments, &slot);
}

MonoObject* CallStaticMethodByClassName(const char* className, const char* methodName, void** arguments,
    MonoObject** exceptionOut)
{
    *exceptionOut = nullptr;
    if (RefuseUnattachedThread())
        return nullptr;
    MonoMethod* method = FindEngineStaticMethod(className, methodName);
    if (method == nullptr)
    {
        ErrorStringMsg("Couldn't call method %s because the class %s or method couldn't be found.", methodName,
            className);
        return nullptr;
    }
    return CallStaticScriptingMethod(method, arguments, exceptionOut);
}

MonoObject* CallStaticMethodByClassName(const char* className, const char* methodName, void** arguments)
{
    MonoObject* slot = nullptr;
    return CallStaticMethodByClassName(className, methodName, arguments, &slot);
}

void CallDefaultConstructor(MonoObject* object, MonoObject** exceptionOut)
{
    *exceptionOut = nullptr;
    if (RefuseUnattachedThread())
        return;
    MonoClass* klass = mono_object_get_class(object);
    void* iterator = nullptr;
    MonoMethod* constructor = nullptr;
    while (MonoMethod* method = mono_class_get_methods(klass, &iterator))
    {
        MonoMethodSignature* signature = mono_method_signature(method);
        if (signature == nullptr)
        {
            ErrorStringMsg("Error looking up signature for method %s.%s", mono_class_get_name(klass),
                mono_method_get_name(method));
            continue;
        }
        if (std::strcmp(mono_method_get_name(method), ".ctor") == 0 && mono_signature_get_param_count(signature) == 0)
        {
            constructor = method;
            break;
        }
    }
    if (constructor != nullptr)
        mono_runtime_invoke(constructor, object, nullptr, exceptionOut);
}

void CallDefaultConstructorLogged(MonoObject* object)
{
    if (object == nullptr)
        return;
    MonoObject* exception = nullptr;
    CallDefaultConstructor(object, &exception);
    if (exception != nullptr)
        LogScriptingException(exception, 0, "");
}

void LogScriptingException(MonoObject* exception, int contextInstanceID, const char* prefix)
{
    ScriptingExceptionInfo info;
    ExtractExceptionMessageAndStackTrace(exception, info);
    if (prefix != nullptr && prefix[0] != '\0')
        info.message = prefix + info.message;
    ReportMessageToOutputs(info.message.c_str(), info.strippedStackTrace.c_str(), info.stackTrace.c_str(),
        info.errorNumber, info.file.c_str(), info.line, kManagedExceptionMode, contextInstanceID, 0);
}

bool ScriptingMethodIsInstance(ScriptingMethod* method) { return method->isInstance; }

const char* GetScriptingMethodName(ScriptingMethod* method) { return mono_method_get_name(method->method); }

int GetScriptingMethodParameterCount(ScriptingMethod* method)
{
    MonoMethodSignature* signature = mono_method_signature(method->method);
    return signature ? int(mono_signature_get_param_count(signature)) : 0;
}

MonoClass* GetScriptingMethodReturnClass(ScriptingMethod* method)
{
    MonoMethodSignature* signature = mono_method_signature(method->method);
    MonoType* type = signature ? mono_signature_get_return_type(signature) : nullptr;
    return type ? mono_class_from_mono_type(type) : nullptr;
}

MonoClass* GetScriptingMethodFirstParameterClass(ScriptingMethod* method)
{
    MonoMethodSignature* signature = mono_method_signature(method->method);
    if (signature == nullptr || mono_signature_get_param_count(signature) == 0)
        return nullptr;
    void* iterator = nullptr;
    MonoType* type = mono_signature_get_params(signature, &iterator);
    return GetScriptingManager().GetScriptingTypeRegistry().GetType(mono_class_from_mono_type(type));
}
