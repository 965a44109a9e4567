/*
 * Exercises calls from native code into managed methods on a live Mono runtime: argument passing,
 * boxed results, signature checks, exception capture and logging, constructors, and objects
 * created for fields. Most tests look up a script method, fill a ScriptingInvocation with
 * arguments in parameter order, invoke it, and compare the boxed result, the stored exception and
 * the captured log. Expected numbers and texts depend on the C# test scripts, so the two have to
 * change together. Expectations about exception file paths also depend on the project folder held
 * on the managed side, which the last test changes and then resets.
 */
#include "Runtime/Mono/ScriptingExceptions.h"
#include "Runtime/Mono/ScriptingInvocation.h"
#include "Tests/Common/ScriptingTestSupport.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <limits>

#include <mono/metadata/exception.h>
#include <mono/metadata/loader.h>
#include <mono/metadata/mono-gc.h>
#include "Tools/BuildPaths/BuildPaths.h"

namespace
{
    // Starts the runtime before the lookup, so a test can begin with this call. The checks are
    // EXPECT because gtest's ASSERT macros cannot be used in a function that returns a value;
    // after a failed lookup the caller goes on with null.
    ScriptingMethod* Method(const char* className, const char* name, int flags = 0)
    {
        EXPECT_TRUE(NerraTest::StartScriptingRuntime().started);
        ScriptingMethod* method = NerraTest::TestScriptMethod(className, name, flags);
        EXPECT_NE(method, nullptr) << className << "." << name;
        return method;
    }

    // Null becomes -1, so a failed call shows up as a mismatch instead of a crash. Where -1 is
    // also a real result, check for null first. The class is not examined: the box must hold a
    // 32-bit int.
    int Unboxed(MonoObject* boxed) { return boxed ? *static_cast<int*>(mono_object_unbox(boxed)) : -1; }

    MonoObject* NewProbe(int value)
    {
        MonoClass* klass = NerraTest::TestScriptClass("ScriptProbe");
        MonoObject* probe = mono_object_new(mono_domain_get(), klass);
        // mono_object_new only allocates zeroed memory; the constructor has to be run separately.
        // The field is written afterwards so that the constructor cannot overwrite it. For a
        // class, the field offset counts from the start of the object, header included, so it is
        // added to the object pointer itself.
        mono_runtime_object_init(probe);
        *reinterpret_cast<int*>(
            reinterpret_cast<char*>(probe) + mono_field_get_offset(mono_class_get_field_from_name(klass, "value"))) = value;
        return probe;
    }

    // The line of the throw site in the test scripts.
    int ThrowSiteLine(std::string& path)
    {
        // Searching for the marker keeps the expected line number right when the script is edited
        // above it. The path is handed back because tests compare it with the file named in the
        // trace.
        path = NerraBuild::SourcePath("Tests/Runtime/Mono/Scripts/Thrower.cs");
        std::ifstream file(path);
        std::string text;
        // Counts from 1, as stack traces do.
        for (int line = 1; std::getline(file, text); ++line)
        {
            if (text.find("// THROW SITE") != std::string::npos)
                return line;
        }
        // Also reached when the file cannot be opened, since the first getline then fails.
        return -1;
    }

    // Counts the native frames' locals destroyed in the internal call that calls back into managed code.
    int s_LocalsDestroyed = 0;
    // Carries the exception out of the internal call, whose own return value is just an int.
    MonoObject* s_CallbackException = nullptr;
    // Owns heap memory, so its destructor has real work that would be lost if the frame were
    // skipped.
    struct Local
    {
        std::vector<int> data = std::vector<int>(32, 1);
        ~Local() { ++s_LocalsDestroyed; }
    };

    // Returns 7 when the managed callback ended with null and 0 otherwise, so the outer managed
    // method's result shows how the inner call went. The return must be reached normally for Local
    // to be destroyed and counted.
    int CallBackIntoManaged()
    {
        Local local;
        ScriptingInvocation invocation(NerraTest::TestScriptMethod("Thrower", "Throws"));
        invocation.AddString("from native");
        invocation.logException = false;
        MonoObject* result = invocation.Invoke();
        s_CallbackException = invocation.exception;
        return result == nullptr ? 7 : 0;
    }
}

TEST(ScriptingInvocation, TenMixedArgumentsArriveInOrder)
{
    ScriptingMethod* mixed = Method("ScriptProbe", "Mixed");
    ScriptingInvocation invocation(mixed);
    MonoArray* array = CreateScriptingArray(mono_get_int32_class(), 3);
    // The other two elements stay zero. The 43 in the expected text is this 40 plus the array
    // length 3.
    GetScriptingArrayElement<int32_t>(array, 0) = 40;
    invocation.AddBoolean(true);
    invocation.AddInt(-12);
    invocation.AddFloat(2.5f);
    // Three arguments were added before this one, so the returned 4 is the count including it, not
    // its index. The two-byte UTF-8 character checks the conversion to a managed string and back.
    EXPECT_EQ(invocation.AddString("caf\xc3\xa9"), 4);
    invocation.AddObject(NewProbe(0));
    invocation.AddArray(array);
    invocation.AddBoolean(false);
    invocation.AddInt(2147483647);
    invocation.AddFloat(-0.125f);
    invocation.AddString("last");
    // One type code per argument in the order added: boolean 0, int 1, float 2, string 3, object
    // 4, array 6.
    const int expectedTypes[] = { 0, 1, 2, 3, 4, 6, 0, 1, 2, 3 };
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(invocation.arguments.types[i], expectedTypes[i]);
    ASSERT_TRUE(invocation.Check());
    MonoObject* result = invocation.Invoke();
    ASSERT_NE(result, nullptr);
    // Both floats are exact in binary, so their text has no rounding noise.
    EXPECT_EQ(ScriptingStringToStdString(reinterpret_cast<MonoString*>(result)),
        "True|-12|2.5|caf\xc3\xa9|ScriptProbe|43|False|2147483647|-0.125|last");
    EXPECT_EQ(invocation.exception, nullptr);
}

TEST(ScriptingInvocation, InvokesStaticAndInstanceMethodsAndReadsBooleans)
{
    ScriptingInvocation zero(Method("ScriptProbe", "Zero"));
    EXPECT_EQ(Unboxed(zero.CheckAndInvoke()), 42);

    ScriptingInvocation add(Method("ScriptProbe", "Add3"));
    add.AddInt(1);
    add.AddInt(2);
    add.AddInt(3);
    // Each argument lands in its own decimal digit: 1 + 2*10 + 3*100 = 321. Swapping the first two
    // would give 312, so the order is checked as well as the sum.
    EXPECT_EQ(Unboxed(add.CheckAndInvoke()), 321);

    ScriptingInvocation instance(Method("ScriptProbe", "Instance"));
    instance.object = NewProbe(9);
    // The method gives the field plus one, 9 + 1, which proves that the call reached this object.
    EXPECT_EQ(Unboxed(instance.CheckAndInvoke()), 10);

    // Both answers are tried, since a reader that gave a constant would pass with just one.
    for (bool answer : { true, false })
    {
        ScriptingInvocation boolean(Method("ScriptProbe", "ReturnsBool"));
        boolean.AddBoolean(answer);
        MonoObject* exception = nullptr;
        EXPECT_EQ(boolean.InvokeBoolean(&exception), answer);
    }

    // By class and name: any overload, base classes included.
    ScriptingInvocation byName(NerraTest::TestScriptClass("DerivedProbe"), "OnlyInBase");
    EXPECT_EQ(Unboxed(byName.CheckAndInvoke()), 1);
}

// Int results of the argument thunks: small ones share boxes, others are boxed per call; every
// result keeps its value after later calls and a collection.
TEST(ScriptingInvocation, IntResultsKeepTheirValuesAcrossLaterCallsAndACollection)
{
    // With two zero arguments Add3 returns its first argument unchanged, even at the int limits.
    // The pairs -129/-128 and 1023/1024 are neighbours, so a difference in handling between them
    // would show.
    ScriptingMethod* add = Method("ScriptProbe", "Add3");
    const int values[] = { std::numeric_limits<int>::min(), -129, -128, -1, 0, 6, 1023, 1024, 70000,
        std::numeric_limits<int>::max() };
    // On the stack, where the collector sees them.
    MonoObject* results[2 * std::size(values)] = {};
    // Runs through the ten values twice: index 13 uses values[3], which is -1. Results of equal
    // value are thus alive together and must not disturb each other.
    for (size_t i = 0; i < std::size(results); ++i)
    {
        ScriptingInvocation invocation(add);
        invocation.AddInt(values[i % std::size(values)]);
        invocation.AddInt(0);
        invocation.AddInt(0);
        results[i] = invocation.Invoke();
        // Needed before Unboxed is used below, because its -1 for null equals one of the tested
        // values.
        ASSERT_NE(results[i], nullptr);
        EXPECT_EQ(mono_object_get_class(results[i]), mono_get_int32_class());
    }
    // Collects the youngest generation, where a freshly made box that was not kept alive would be
    // reclaimed.
    mono_gc_collect(0);
    for (size_t i = 0; i < std::size(results); ++i)
        EXPECT_EQ(Unboxed(results[i]), values[i % std::size(values)]) << i;
}

// Parameterless instance methods go through their compiled entries; callers see what the
// runtime's invoke gives: null for nothing, a boxed boolean, the reference, the exception.
TEST(ScriptingInvocation, DirectEntriesGiveWhatTheRuntimesInvokeGives)
{
    MonoObject* probe = NewProbe(3);
    MonoObject* negative = NewProbe(-1);
    // The whole test is about direct entries, so it stops here if they are switched off.
    ASSERT_TRUE(GetScriptingDirectCallsEnabled());

    ScriptingMethod* increment = Method("ScriptProbe", "Increment");
    ASSERT_NE(increment->directEntry, nullptr);
    ScriptingInvocation incrementing(increment);
    incrementing.object = probe;
    // A void method gives null on success too, so null alone does not mean that a call failed.
    EXPECT_EQ(incrementing.Invoke(), nullptr);
    ScriptingInvocation plusOne(Method("ScriptProbe", "Instance"));
    // An int result keeps the runtime's invoke, which boxes it.
    EXPECT_EQ(plusOne.method->directEntry, nullptr);
    plusOne.object = probe;
    // The probe started at 3, Increment made it 4, and Instance adds one to give 5 without storing
    // it. Describe below therefore still reads 4, so the order of these calls matters.
    EXPECT_EQ(Unboxed(plusOne.Invoke()), 5);

    ScriptingInvocation describe(Method("ScriptProbe", "Describe"));
    ASSERT_NE(describe.method->directEntry, nullptr);
    describe.object = probe;
    EXPECT_EQ(ScriptingStringToStdString(reinterpret_cast<MonoString*>(describe.Invoke())), "value 4");

    // The first probe now holds 4 and the second -1, so one answer is true and the other false
    // through the same entry.
    for (MonoObject* target : { probe, negative })
    {
        ScriptingInvocation positive(Method("ScriptProbe", "IsPositive"));
        ASSERT_NE(positive.method->directEntry, nullptr);
        positive.object = target;
        EXPECT_EQ(positive.InvokeBoolean(), target == probe);
        // Invoke, unlike InvokeBoolean, has to hand back an object, so the answer must arrive in a
        // box of the Boolean class.
        MonoObject* boxed = positive.Invoke();
        ASSERT_NE(boxed, nullptr);
        EXPECT_EQ(mono_object_get_class(boxed), mono_get_boolean_class());
        EXPECT_EQ(IsBoxedBooleanTrue(boxed), target == probe);
    }

    NerraTest::LogCapture capture;
    ScriptingInvocation throwing(Method("ScriptProbe", "ThrowsFlag"));
    ASSERT_NE(throwing.method->directEntry, nullptr);
    throwing.object = probe;
    throwing.logContextInstanceID = 77;
    MonoObject* exception = nullptr;
    // False is also a normal answer; the exception pointer is what tells a failed call apart.
    EXPECT_FALSE(throwing.InvokeBoolean(&exception));
    ASSERT_NE(exception, nullptr);
    EXPECT_EQ(throwing.exception, exception);
    EXPECT_TRUE(capture.Has(LogType_Exception, "InvalidOperationException: flag"));
}

TEST(ScriptingInvocation, ValuesOfEveryWidthAndSignArriveAsTheRuntimeWouldPassThem)
{
    // The int arguments are chosen around the limits of signed 8-bit, signed 16-bit and unsigned
    // 16-bit values, where a wrong width or sign would change the number.
    ScriptingMethod* widths = Method("ScriptProbe", "Widths");
    MonoArray* pair = CreateScriptingArray(mono_get_int32_class(), 2);
    // The expected text starts with the object's own value, 9, followed by the arguments. A null
    // string reads "null" while an empty one leaves nothing between the bars, and the array shows
    // its length, or -1 for null.
    const struct
    {
        int a, b, c;
        bool d;
        const char* e;
        MonoArray* f;
        const char* expected;
    } cases[] = {
        { -5, -300, 65535, true, "x", nullptr, "9|-5|-300|65535|True|x|-1" },
        { 127, 32767, 0, false, nullptr, pair, "9|127|32767|0|False|null|2" },
        { -128, -32768, 1, true, "", pair, "9|-128|-32768|1|True||2" },
    };
    for (const auto& c : cases)
    {
        ScriptingInvocation invocation(widths);
        invocation.object = NewProbe(9);
        invocation.AddInt(c.a);
        invocation.AddInt(c.b);
        invocation.AddInt(c.c);
        invocation.AddBoolean(c.d);
        // A null string is passed as a null object reference, which keeps it distinct from the
        // empty string in the last case.
        if (c.e != nullptr)
            invocation.AddString(c.e);
        else
            invocation.AddObject(nullptr);
        invocation.AddArray(c.f);
        // The runtime's own invoke of the same argument block is the reference.
        MonoObject* exception = nullptr;
        // Checked before Invoke, so that a wrong expectation or a badly built argument block fails
        // here and is not blamed on the engine's own call path.
        MonoObject* reference =
            mono_runtime_invoke(widths->method, invocation.object, invocation.arguments.InArgs(), &exception);
        ASSERT_EQ(exception, nullptr);
        EXPECT_EQ(ScriptingStringToStdString(reinterpret_cast<MonoString*>(reference)), c.expected);
        // The same invocation object called again answers the same.
        for (int round = 0; round < 2; ++round)
        {
            MonoObject* result = invocation.Invoke();
            ASSERT_NE(result, nullptr);
            EXPECT_EQ(ScriptingStringToStdString(reinterpret_cast<MonoString*>(result)), c.expected);
        }
    }
}

TEST(ScriptingInvocation, CheckComparesTheCallWithTheSignature)
{
    ScriptingMethod* one = Method("ScriptProbe", "OneParameter");
    ScriptingMethod* shape = Method("ScriptProbe", "TakesShape");
    ScriptingMethod* square = Method("ScriptProbe", "TakesSquare");
    ScriptingMethod* instance = Method("ScriptProbe", "Instance");
    MonoObject* squareObject = mono_object_new(mono_domain_get(), NerraTest::TestScriptClass("Square"));
    MonoObject* probe = NewProbe(1);

    NerraTest::LogCapture capture;
    // The number of entries in objects is also the argument count, so an empty list means a call
    // without arguments.
    struct Case
    {
        const char* name;
        ScriptingMethod* method;
        MonoObject* target;
        std::vector<MonoObject*> objects; // object arguments; nullptr entries are ints
        bool passes;
        const char* error; // logged text, or null for none
    };
    // Wrong argument counts and classes are refused silently, while a null method or a mismatch
    // between target object and static or instance method logs an error. A Square is accepted for
    // a parameter of its own class but refused for the interface parameter.
    const Case cases[] = {
        { "one argument", one, nullptr, { nullptr }, true, nullptr },
        { "no argument", one, nullptr, {}, false, nullptr },
        { "two arguments", one, nullptr, { nullptr, nullptr }, false, nullptr },
        { "interface parameter", shape, nullptr, { squareObject }, false, nullptr },
        { "class parameter", square, nullptr, { squareObject }, true, nullptr },
        { "wrong class", square, nullptr, { probe }, false, nullptr },
        { "no method", nullptr, nullptr, {}, false, "Failed to call function because it was null" },
        { "instance without object", instance, nullptr, {}, false,
            "Failed to call instance function Instance because the no object was provided" },
        { "static with object", one, probe, { nullptr }, false,
            "Failed to call static function OneParameter because an object was provided" },
    };
    for (const Case& c : cases)
    {
        // Each case starts with an empty log, so the zero count below speaks for that case alone.
        capture.Clear();
        ScriptingInvocation invocation(c.method);
        invocation.object = c.target;
        invocation.logContextInstanceID = 44;
        for (MonoObject* object : c.objects)
        {
            if (object)
                invocation.AddObject(object);
            else
                invocation.AddInt(5);
        }
        EXPECT_EQ(invocation.Check(), c.passes) << c.name;
        if (c.error)
            EXPECT_TRUE(capture.HasError(c.error)) << c.name;
        else
            EXPECT_EQ(capture.Count(), 0u) << c.name;
    }

    // A surplus optional argument is dropped.
    ScriptingInvocation surplus(one);
    surplus.AddInt(4);
    surplus.AddInt(99);
    EXPECT_FALSE(surplus.Check());
    // Cuts the count from 2 to 1 and keeps the first argument. The result 8 is twice the 4; twice
    // the 99 would be 198.
    surplus.AdjustArgumentCount();
    EXPECT_EQ(surplus.arguments.count, 1);
    EXPECT_EQ(Unboxed(surplus.CheckAndInvoke()), 8);

    // CheckAndInvoke does not call what Check refuses.
    capture.Clear();
    ScriptingInvocation refused(instance);
    // The null comes from the refusal, as no object was set for an instance method; the log entry
    // confirms the reason.
    EXPECT_EQ(refused.CheckAndInvoke(), nullptr);
    EXPECT_TRUE(capture.HasError("Failed to call instance function Instance because the no object was provided"));
}

TEST(ScriptingInvocation, AManagedExceptionIsLoggedWithItsFileAndLineAndTheCallerGetsAFailure)
{
    std::string path;
    const int throwLine = ThrowSiteLine(path);
    // Stops early if the marker was not found, since the line comparisons below would then mean
    // nothing.
    ASSERT_GT(throwLine, 0);

    ScriptingInvocation invocation(Method("Thrower", "Throws"));
    NerraTest::LogCapture capture;
    invocation.AddString("broken on purpose");
    invocation.logContextInstanceID = 1234;
    MonoObject* exception = nullptr;
    // A thrown exception gives a null result and is reported twice: through the pointer and in the
    // invocation's own member.
    EXPECT_EQ(invocation.Invoke(&exception), nullptr);
    ASSERT_NE(exception, nullptr);
    EXPECT_EQ(invocation.exception, exception);
    EXPECT_TRUE(capture.Has(LogType_Exception, "InvalidOperationException: broken on purpose"));
    // The console shows the runtime's own trace.
    EXPECT_NE(capture.ConsoleText().find("at Nerra.Tests.Thrower.Deeper (System.String message) [0x"), std::string::npos);
    EXPECT_NE(capture.ConsoleText().find(" in " + path + ":" + std::to_string(throwLine)), std::string::npos);

    ScriptingExceptionInfo info;
    ExtractExceptionMessageAndStackTrace(exception, info);
    EXPECT_EQ(info.message, "InvalidOperationException: broken on purpose");
    EXPECT_EQ(info.file, path);
    EXPECT_EQ(info.line, throwLine);
    EXPECT_EQ(info.errorNumber, 0);
    // Searching backwards from position 0 can match only at the very start, so this requires
    // Deeper, the innermost frame, to come first.
    EXPECT_EQ(info.strippedStackTrace.rfind("Nerra.Tests.Thrower.Deeper (System.String message)", 0), 0u);
    EXPECT_EQ(info.strippedStackTrace.find("wrapper"), std::string::npos) << "it stops at the engine's invocation";
    EXPECT_NE(info.stackTrace.find("Nerra.Tests.Thrower.Throws (System.String message)"), std::string::npos);

    // Without logging the exception is still kept.
    capture.Clear();
    ScriptingInvocation quiet(Method("Thrower", "InstanceThrows"));
    quiet.object = mono_object_new(mono_domain_get(), NerraTest::TestScriptClass("Thrower"));
    quiet.logException = false;
    EXPECT_EQ(quiet.Invoke(), nullptr);
    EXPECT_NE(quiet.exception, nullptr);
    EXPECT_EQ(capture.Count(), 0u);
    MonoObject* boolException = nullptr;
    // The same invocation object is used again with logging still off; InvokeBoolean turns the
    // exception into false and also passes it out.
    EXPECT_FALSE(quiet.InvokeBoolean(&boolException));
    EXPECT_NE(boolException, nullptr);
}

TEST(ScriptingInvocation, AnExceptionInACallbackNeverUnwindsThroughNativeFrames)
{
    // Called here just to have the runtime started before the internal call is registered; the
    // result is not needed.
    Method("ScriptProbe", "EnterNativeAndCallBack");
    // The name must match the namespace, class and method of the managed declaration, and has to
    // be registered before managed code first calls it.
    mono_add_internal_call("Nerra.Tests.ScriptProbe::CallBackIntoManaged",
        reinterpret_cast<const void*>(&CallBackIntoManaged));
    // Reset because the counter is a static that would keep its value when the test is repeated in
    // one process.
    s_LocalsDestroyed = 0;
    ScriptingInvocation outer(Method("ScriptProbe", "EnterNativeAndCallBack"));
    // The inner exception must stay with the inner invocation: the outer method finishes with a
    // normal result and has no exception of its own.
    EXPECT_EQ(Unboxed(outer.Invoke()), 1007);
    EXPECT_EQ(outer.exception, nullptr);
    EXPECT_NE(s_CallbackException, nullptr);
    // Exactly one destruction means that the native frame returned normally. Zero would mean that
    // the exception had jumped over it.
    EXPECT_EQ(s_LocalsDestroyed, 1);
}

TEST(ScriptingInvocation, AnExceptionWithoutATraceIsLoggedWithThePrefixAndDefaults)
{
    ASSERT_TRUE(NerraTest::StartScriptingRuntime().started);
    // Creates the exception without throwing it, so it has no stack trace. That is why the line
    // stays -1 and the file empty below.
    MonoException* made = mono_exception_from_name_msg(mono_get_corlib(), "System", "FormatException", "made here");
    NerraTest::LogCapture capture;
    LogScriptingException(reinterpret_cast<MonoObject*>(made), 0, "In callback: ");
    EXPECT_TRUE(capture.Has(LogType_Exception, "In callback: FormatException: made here"));
    ScriptingExceptionInfo info;
    ExtractExceptionMessageAndStackTrace(reinterpret_cast<MonoObject*>(made), info);
    EXPECT_EQ(info.line, -1);
    EXPECT_EQ(info.file, "");

    // The extraction itself failing leaves the defaults and says why.
    capture.Clear();
    ScriptingExceptionInfo untouched;
    untouched.message = "kept";
    // A string is passed where an exception belongs, so the managed extraction throws. The preset
    // message shows that the output is left alone on failure.
    ExtractExceptionMessageAndStackTrace(reinterpret_cast<MonoObject*>(ScriptingStringNew("not an exception")),
        untouched);
    EXPECT_EQ(untouched.message, "kept");
    EXPECT_TRUE(capture.HasError("Couldn't extract exception string from exception (another exception of class "
                                 "'ArgumentException' was thrown while processing the stack trace)"));
}

TEST(ScriptingInvocation, StaticCallsAndConstructors)
{
    MonoClass* probe = NerraTest::TestScriptClass("ScriptProbe");
    ASSERT_NE(probe, nullptr);
    int value = 21;
    // Mono takes a pointer to the value for a value-type argument, but the object pointer itself
    // for a reference, as with the string further down.
    void* arguments[] = { &value };
    EXPECT_EQ(Unboxed(CallStaticMethodByName(probe, "OneParameter", arguments)), 42);

    NerraTest::LogCapture capture;
    // A missing method is logged and gives null; it does not count as a managed exception.
    EXPECT_EQ(CallStaticMethodByName(probe, "Missing", nullptr), nullptr);
    EXPECT_TRUE(capture.HasError("Couldn't call method Missing in class ScriptProbe because it wasn't found."));

    capture.Clear();
    MonoObject* exception = nullptr;
    MonoString* message = ScriptingStringNew("static throw");
    void* throwArguments[] = { message };
    EXPECT_EQ(CallStaticMethodByName(NerraTest::TestScriptClass("Thrower"), "Throws", throwArguments, &exception),
        nullptr);
    EXPECT_NE(exception, nullptr);
    EXPECT_TRUE(capture.Has(LogType_Exception, "InvalidOperationException: static throw"));

    MonoClass* withConstructor = NerraTest::TestScriptClass("WithConstructor");
    MonoObject* made = mono_object_new(mono_domain_get(), withConstructor);
    CallDefaultConstructor(made, &exception);
    // The variable still held the exception from the static call above, so null here shows that
    // the constructor call also clears it on success.
    EXPECT_EQ(exception, nullptr);
    MonoClassField* field = mono_class_get_field_from_name(withConstructor, "value");
    int constructedValue = 0;
    mono_field_get_value(made, field, &constructedValue);
    // Allocation alone would leave the field at 0; the 7 proves that the constructor ran.
    EXPECT_EQ(constructedValue, 7);

    capture.Clear();
    CallDefaultConstructorLogged(mono_object_new(mono_domain_get(), NerraTest::TestScriptClass("ThrowingConstructor")));
    // Null is accepted and logs nothing, so the single entry counted below belongs to the throwing
    // constructor.
    CallDefaultConstructorLogged(nullptr);
    EXPECT_TRUE(capture.Has(LogType_Exception, "ArgumentException: no construction"));
    EXPECT_EQ(capture.Count(), 1u);
}

TEST(ScriptingInvocation, FieldObjectsAreMadeWhenNull)
{
    ASSERT_TRUE(NerraTest::StartScriptingRuntime().started);
    MonoClass* holderClass = NerraTest::TestScriptClass("Holder");
    MonoClassField* child = mono_class_get_field_from_name(holderClass, "child");
    ASSERT_NE(child, nullptr);
    MonoObject* holder = mono_object_new(mono_domain_get(), holderClass);
    // The flag in the target says whether the pointer is a full object or raw value data. A null
    // pointer gives null and creates nothing.
    EXPECT_EQ(GetOrCreateFieldObject(child, ScriptingObjectTarget{ true, nullptr }, 1), nullptr);

    // With 0 as the last argument the object is created and constructed but not stored, so the
    // field is still null afterwards. With 1 it is stored as well.
    MonoObject* made = GetOrCreateFieldObject(child, ScriptingObjectTarget{ true, holder }, 0);
    ASSERT_NE(made, nullptr);
    int value = 0;
    mono_field_get_value(made, mono_class_get_field_from_name(NerraTest::TestScriptClass("WithConstructor"), "value"),
        &value);
    EXPECT_EQ(value, 7);
    MonoObject* stored = nullptr;
    mono_field_get_value(holder, child, &stored);
    EXPECT_EQ(stored, nullptr);

    made = GetOrCreateFieldObject(child, ScriptingObjectTarget{ true, holder }, 1);
    mono_field_get_value(holder, child, &stored);
    EXPECT_EQ(stored, made);
    // Once the field is filled, the same object comes back and no second one is made.
    EXPECT_EQ(GetOrCreateFieldObject(child, ScriptingObjectTarget{ true, holder }, 1), made);

    // Unboxed value data has no object header before its fields.
    MonoClass* valueClass = NerraTest::TestScriptClass("HolderValue");
    MonoClassField* valueChild = mono_class_get_field_from_name(valueClass, "child");
    MonoObject* boxed = mono_object_new(mono_domain_get(), valueClass);
    // Points into the box just past its header, not to a copy, so a write through it can be read
    // back from the boxed object below.
    void* unboxed = mono_object_unbox(boxed);
    MonoObject* inValue = GetOrCreateFieldObject(valueChild, ScriptingObjectTarget{ false, unboxed }, 1);
    mono_field_get_value(boxed, valueChild, &stored);
    EXPECT_EQ(stored, inValue);
}

TEST(ScriptingInvocation, FramesInsideTheProjectFolderAreReportedRelativeToIt)
{
    ScriptingInvocation invocation(Method("Thrower", "Throws"));
    std::string path;
    const int throwLine = ThrowSiteLine(path);
    // The managed side learns the project folder when the assemblies load; point it at the sources.
    ScriptingMethod* setFolder = GetMonoManager().GetCommonClasses().stackTraceUtilitySetProjectFolder;
    ASSERT_NE(setFolder, nullptr);
    // An empty relative path yields the source root, which makes the script's path relative to it
    // in the trace.
    void* folder[] = { ScriptingStringNew(NerraBuild::SourcePath("").c_str()) };
    MonoObject* exception = nullptr;
    mono_runtime_invoke(setFolder->method, nullptr, folder, &exception);
    ASSERT_EQ(exception, nullptr);

    invocation.AddString("relative");
    invocation.logException = false;
    invocation.Invoke();
    ASSERT_NE(invocation.exception, nullptr);
    ScriptingExceptionInfo info;
    ExtractExceptionMessageAndStackTrace(invocation.exception, info);
    EXPECT_EQ(info.file, "Tests/Runtime/Mono/Scripts/Thrower.cs");
    EXPECT_EQ(info.line, throwLine);

    // Reloading the common classes sets the data folder again.
    GetMonoManager().RebuildCommonMonoClasses();
    // Throws a fresh exception through the method looked up before the rebuild; the extraction
    // then overwrites the relative path left in info.
    invocation.Invoke();
    ExtractExceptionMessageAndStackTrace(invocation.exception, info);
    EXPECT_EQ(info.file, path);
}
