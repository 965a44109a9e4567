#pragma once
// Calls from native code into managed methods.

#include <atomic>
#include <cstdint>

#include "Runtime/Mono/ScriptingUtility.h"

// The engine's handle of one managed method; made and owned by the method registry.
struct ScriptingMethod
{
    MonoMethod* method = nullptr;
    // Compiled entry of a parameterless instance method, called without the runtime's invoke.
    void* directEntry = nullptr;
    bool isInstance = false;
    // A method with parameters whose parameters and result all pass in integer registers is called
    // through the runtime's thunk of its signature, prepared on its first call; the others, and
    // every method before that, go through the runtime's invoke.
    struct ArgumentEntry
    {
        enum Result : uint8_t { kVoid, kReference, kBoolean, kInt };
        void* thunk = nullptr;
        uint8_t parameterCount = 0;
        Result result = kVoid;
        // How each parameter is read from the argument block: 0 a reference, else the bytes of a
        // value (1, 2 or 4), with bit 4 set when it is signed.
        uint8_t widths[10] = {};
    };
    enum : uint8_t { kArgumentEntryUnknown, kArgumentEntryPreparing, kArgumentEntryNone, kArgumentEntryReady };
    std::atomic<uint8_t> argumentEntryState{ kArgumentEntryUnknown };
    ArgumentEntry argumentEntry;
};

// Whether method handles may carry a direct entry; switched on at start-up.
void SetScriptingDirectCallsEnabled(bool enabled);
bool GetScriptingDirectCallsEnabled();

// Up to ten arguments of a call.
struct ScriptingArguments
{
    enum ArgumentType
    {
        kBoolean = 0,
        kInt = 1,
        kFloat = 2,
        kString = 3,
        kObject = 4,
        kArray = 6,
    };
    static constexpr int kMaxArguments = 10;

    ScriptingArguments();

    void AddBoolean(bool value);
    void AddInt(int value);
    void AddFloat(float value);
    int AddString(const char* utf8);
    void AddObject(MonoObject* object);
    void AddArray(MonoArray* array);

    void** InArgs() { return arguments; }

    uint32_t values[kMaxArguments];
    void* arguments[kMaxArguments];
    int types[kMaxArguments];
    int count;

    ScriptingArguments(const ScriptingArguments&) = delete;
    ScriptingArguments& operator=(const ScriptingArguments&) = delete;
};

class ScriptingInvocationNoArgs
{
public:
    ScriptingInvocationNoArgs();
    explicit ScriptingInvocationNoArgs(ScriptingMethod* method);
    virtual ~ScriptingInvocationNoArgs() = default;

    // Calls the method; a managed exception is kept in `exception`, logged when logException is
    // set, and gives a null result. Neither form checks the call.
    virtual MonoObject* Invoke(MonoObject** exceptionOut);
    MonoObject* Invoke();
    virtual bool Check();

    ScriptingMethod* method;
    MonoObject* object;
    int logContextInstanceID;
    bool logException;
    MonoObject* exception;

protected:
    MonoObject* InvokeWith(void** arguments, MonoObject** exceptionOut);
    // Keeps and logs the exception of a finished call; null result when there was one.
    MonoObject* Finish(MonoObject* result, MonoObject** exceptionOut);
};

class ScriptingInvocation : public ScriptingInvocationNoArgs
{
public:
    ScriptingInvocation();
    explicit ScriptingInvocation(ScriptingMethod* method);
    // Any static or instance overload of the name, base classes included.
    ScriptingInvocation(MonoClass* klass, const char* methodName);

    using ScriptingInvocationNoArgs::Invoke;
    MonoObject* Invoke(MonoObject** exceptionOut) override;
    bool Check() override;

    bool InvokeBoolean(MonoObject** exceptionOut);
    bool InvokeBoolean();
    MonoObject* CheckAndInvoke();
    // Drops the arguments the method does not take.
    void AdjustArgumentCount();

    ScriptingArguments& Arguments() { return arguments; }
    void AddBoolean(bool value) { arguments.AddBoolean(value); }
    void AddInt(int value) { arguments.AddInt(value); }
    void AddFloat(float value) { arguments.AddFloat(value); }
    int AddString(const char* utf8) { return arguments.AddString(utf8); }
    void AddObject(MonoObject* value) { arguments.AddObject(value); }
    void AddArray(MonoArray* value) { arguments.AddArray(value); }

    ScriptingArguments arguments;
};

// Calls a method handle. Managed exceptions end up in the slot; they never unwind through native frames.
MonoObject* InvokeScriptingMethod(ScriptingMethod* method, MonoObject* object, ScriptingArguments& arguments,
    MonoObject** exceptionOut);

// Static calls; refused on a thread that is not attached to the runtime. Exceptions are logged.
MonoObject* CallStaticScriptingMethod(MonoMethod* method, void** arguments, MonoObject** exceptionOut);
MonoObject* CallStaticMethodByName(MonoClass* klass, const char* methodName, void** arguments,
    MonoObject** exceptionOut);
MonoObject* CallStaticMethodByName(MonoClass* klass, const char* methodName, void** arguments);
MonoObject* CallStaticMethodByClassName(const char* className, const char* methodName, void** arguments,
    MonoObject** exceptionOut);
MonoObject* CallStaticMethodByClassName(const char* className, const char* methodName, void** arguments);

// Runs the parameterless constructor declared by the object's own class, when it has one.
void CallDefaultConstructor(MonoObject* object, MonoObject** exceptionOut);
void CallDefaultConstructorLogged(MonoObject* object);

// Logs a managed exception (mode kScriptingException | kScriptingError | kLog) naming the engine object.
void LogScriptingException(MonoObject* exception, int contextInstanceID, const char* prefix);

// The message every refused entry into managed code logs.
void LogThreadNotAttached();

// Method queries.
bool ScriptingMethodIsInstance(ScriptingMethod* method);
const char* GetScriptingMethodName(ScriptingMethod* method);
int GetScriptingMethodParameterCount(ScriptingMethod* method);
MonoClass* GetScriptingMethodReturnClass(ScriptingMethod* method);
MonoClass* GetScriptingMethodFirstParameterClass(ScriptingMethod* method);
