#include "Runtime/Mono/ScriptingInvocation.h"

#include <cstring>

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

MonoObject* InvokeScriptingMethod(ScriptingMethod* method, MonoObject* object, ScriptingArguments& arguments,
    MonoObject** exceptionOut)
{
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
    MonoObject* result = InvokeWithArgumentArray(method, object, arguments, exceptionOut);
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
    return InvokeWith(arguments.InArgs(), exceptionOut);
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
