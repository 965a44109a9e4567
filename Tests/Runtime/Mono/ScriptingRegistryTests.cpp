/*
 * Drives the registries that cache Mono classes and methods, and checks that each runtime method
 * ends up as one shared record. Look-ups go from the method registry to a factory that counts its
 * calls, so a test can tell a cached answer from a new search and can count releases. Later tests
 * fill one pair of registries from two threads and compare the result with a fill on one thread,
 * then look up a method whose signature cannot load. The runtime has to be started before a class
 * is fetched.
 */
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/ScriptingManager.h"
#include "Tests/Common/ScriptingTestSupport.h"

#include <gtest/gtest.h>

#include <mono/metadata/threads.h>

#include <atomic>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace
{
    // Counts the factory's look-ups and releases around the runtime's own factory.
    class CountingFactory : public IScriptingMethodFactory
    {
    public:
        ScriptingMethod* FindMethod(MonoClass* klass, const char* name, int flags) override
        {
            ++finds;
            return real.FindMethod(klass, name, flags);
        }
        // Not counted, so finds measures searches by name only.
        ScriptingMethod* GetMethod(MonoMethod* method) override { return real.GetMethod(method); }
        void Release(ScriptingMethod* method) override
        {
            ++releases;
            real.Release(method);
        }

        ScriptingMethodFactory_Mono real;
        int finds = 0;
        int releases = 0;
    };

    struct Registries
    {
        Registries() : types(&GetMonoManager()), methods(&factory, &types) {}
        // Members are built in this order and destroyed in reverse: the method registry holds
        // pointers to the factory and the type registry, so it has to come last and go first.
        CountingFactory factory;
        ScriptingTypeRegistry types;
        ScriptingMethodRegistry methods;
    };

    MonoClass* Class(const char* name)
    {
        // A fatal ASSERT cannot be used in a function that returns a value, so a failed start is
        // only recorded here.
        EXPECT_TRUE(NerraTest::StartScriptingRuntime().started);
        return NerraTest::TestScriptClass(name);
    }
}

TEST(ScriptingRegistries, MethodLookUpsHonourTheFlagsAndRememberThem)
{
    MonoClass* overloads = Class("Overloads");
    Registries r;

    // The order of the first two look-ups matters: the static overload is cached before the
    // instance one is asked for.
    ScriptingMethod* staticBoth = r.methods.GetMethod(overloads, "Both", kScriptingMethodStaticOnly);
    ASSERT_NE(staticBoth, nullptr);
    EXPECT_FALSE(staticBoth->isInstance);
    // The instance overload is not the cached static one: the factory is asked again.
    ScriptingMethod* instanceBoth = r.methods.GetMethod(overloads, "Both", kScriptingMethodInstanceOnly);
    ASSERT_NE(instanceBoth, nullptr);
    EXPECT_TRUE(instanceBoth->isInstance);
    EXPECT_EQ(r.factory.finds, 2);
    // Both now answer from the cache.
    EXPECT_EQ(r.methods.GetMethod(overloads, "Both", kScriptingMethodStaticOnly), staticBoth);
    EXPECT_EQ(r.methods.GetMethod(overloads, "Both", kScriptingMethodInstanceOnly), instanceBoth);
    // These flags were not used before, yet the cached instance overload satisfies them, so the
    // factory is not asked.
    EXPECT_EQ(r.methods.GetMethod(overloads, "Both", kScriptingMethodWithoutParameters), instanceBoth);
    // With no filter both cached overloads fit, and the static one, looked up first, is the
    // answer.
    EXPECT_EQ(r.methods.GetMethod(overloads, "Both", 0), staticBoth);
    EXPECT_EQ(r.factory.finds, 2);

    // A failed look-up is remembered for its own flags only.
    EXPECT_EQ(r.methods.GetMethod(overloads, "OnlyStatic", kScriptingMethodInstanceOnly), nullptr);
    // The count after the first miss is the baseline, so the check does not depend on how many
    // factory calls one miss takes.
    const int findsAfterMiss = r.factory.finds;
    EXPECT_EQ(r.methods.GetMethod(overloads, "OnlyStatic", kScriptingMethodInstanceOnly), nullptr);
    EXPECT_EQ(r.factory.finds, findsAfterMiss);
    ScriptingMethod* onlyStatic = r.methods.GetMethod(overloads, "OnlyStatic", kScriptingMethodStaticOnly);
    EXPECT_NE(onlyStatic, nullptr);
    // The earlier miss under the instance filter must not hide the static method from an
    // unfiltered look-up.
    EXPECT_EQ(r.methods.GetMethod(overloads, "OnlyStatic", 0), onlyStatic);

    // One record per runtime method, whatever the path.
    EXPECT_EQ(r.methods.GetMethod(staticBoth->method), staticBoth);
}

TEST(ScriptingRegistries, BaseClassesAreSearchedUnlessAskedNotTo)
{
    MonoClass* derived = Class("DerivedProbe");
    MonoClass* base = Class("BaseProbe");
    Registries r;
    // The restricted look-up runs first, so its remembered miss would show up if it wrongly
    // answered the unrestricted one below.
    EXPECT_EQ(r.methods.GetMethod(derived, "OnlyInBase", kScriptingMethodDontSearchBaseClasses), nullptr);
    ScriptingMethod* inherited = r.methods.GetMethod(derived, "OnlyInBase", 0);
    ASSERT_NE(inherited, nullptr);
    // Asking the declaring class gives the record already found through the derived class, not a
    // second one.
    EXPECT_EQ(r.methods.GetMethod(base, "OnlyInBase", 0), inherited);
    EXPECT_EQ(r.methods.GetMethod(nullptr, "OnlyInBase", 0), nullptr);
    // The look-up by assembly, namespace and class name has to end at the same record as the one
    // by MonoClass.
    EXPECT_EQ(r.methods.GetMethod("MonoTestScripts.dll", "Nerra.Tests", "DerivedProbe", "OnlyInBase", 0), inherited);

    std::vector<ScriptingMethod*> all;
    // The inherited method is static, so this filter keeps it; only the flag against base classes
    // removes it from the second list.
    r.methods.GetMethods(derived, all, kScriptingMethodStaticOnly);
    EXPECT_NE(std::find(all.begin(), all.end(), inherited), all.end());
    std::vector<ScriptingMethod*> own;
    r.methods.GetMethods(derived, own, kScriptingMethodStaticOnly | kScriptingMethodDontSearchBaseClasses);
    EXPECT_EQ(std::find(own.begin(), own.end(), inherited), own.end());

    std::vector<ScriptingMethod*> declared;
    GetScriptingClassMethods(base, r.methods, declared);
    EXPECT_NE(std::find(declared.begin(), declared.end(), inherited), declared.end());
}

TEST(ScriptingRegistries, ClearReleasesEveryMethodOnce)
{
    MonoClass* overloads = Class("Overloads");
    MonoClass* derived = Class("DerivedProbe");
    Registries r;
    std::set<ScriptingMethod*> distinct;
    distinct.insert(r.methods.GetMethod(overloads, "Both", kScriptingMethodStaticOnly));
    distinct.insert(r.methods.GetMethod(overloads, "Both", 0));
    distinct.insert(r.methods.GetMethod(derived, "OnlyInBase", 0));
    distinct.insert(r.methods.GetMethod(Class("BaseProbe"), "OnlyInBase", 0));
    // A remembered miss has no record, so it must add nothing to the release count.
    r.methods.GetMethod(overloads, "Missing", 0);
    // Four successful look-ups give two records: "Both" twice as the static overload, and
    // "OnlyInBase" once through each class.
    ASSERT_EQ(distinct.size(), 2u);
    r.methods.Clear();
    // Releases are counted per record and not per cache key: a release for each of the four
    // look-ups would give 4 here.
    EXPECT_EQ(r.factory.releases, 2);
    // Cleared: asked again.
    const int finds = r.factory.finds;
    // Only non-null is checked, because the records from before Clear have been released and their
    // pointers say nothing now.
    EXPECT_NE(r.methods.GetMethod(overloads, "Both", 0), nullptr);
    EXPECT_GT(r.factory.finds, finds);
}

TEST(ScriptingRegistries, TypesAreKeyedByAssemblyAndFullName)
{
    ASSERT_TRUE(NerraTest::StartScriptingRuntime().started);
    // An empty or null namespace must not leave a leading dot in the key.
    EXPECT_EQ(ScriptingTypeRegistry::FullName("", "Bare"), "Bare");
    EXPECT_EQ(ScriptingTypeRegistry::FullName(nullptr, "Bare"), "Bare");
    EXPECT_EQ(ScriptingTypeRegistry::FullName("NerraEngine", "Object"), "NerraEngine.Object");

    ScriptingTypeRegistry types(&GetMonoManager());
    MonoClass* object = types.GetType("NerraEngine.dll", "NerraEngine", "Object");
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(object, GetMonoManager().GetEngineClass("Object", false));
    EXPECT_EQ(types.GetType(object), object);
    EXPECT_EQ(types.GetType("NerraEngine.dll", "NerraEngine", "Missing"), nullptr);
    // Round trip: the class gives its System.Type object, and that object leads back to the same
    // class.
    EXPECT_EQ(types.GetTypeFromSystemType(GetSystemTypeForClass(object)), object);
    EXPECT_EQ(types.GetTypeFromSystemType(nullptr), nullptr);
    types.Clear();
    // The same pointer comes back after Clear because the class belongs to the Mono runtime; the
    // registry only remembers it.
    EXPECT_EQ(types.GetType("NerraEngine.dll", "NerraEngine", "Object"), object);

    // The method queries of a handle.
    ScriptingMethod* one = NerraTest::TestScriptMethod("ScriptProbe", "OneParameter");
    ScriptingMethod* instance = NerraTest::TestScriptMethod("ScriptProbe", "Instance");
    ScriptingMethod* square = NerraTest::TestScriptMethod("ScriptProbe", "TakesSquare");
    ASSERT_TRUE(one && instance && square);
    EXPECT_FALSE(ScriptingMethodIsInstance(one));
    EXPECT_TRUE(ScriptingMethodIsInstance(instance));
    EXPECT_STREQ(GetScriptingMethodName(one), "OneParameter");
    EXPECT_EQ(GetScriptingMethodParameterCount(one), 1);
    EXPECT_EQ(GetScriptingMethodReturnClass(one), mono_get_int32_class());
    EXPECT_EQ(GetScriptingMethodFirstParameterClass(square), NerraTest::TestScriptClass("Square"));
    EXPECT_EQ(GetScriptingMethodFirstParameterClass(instance), nullptr);
}

namespace
{
    // Every look-up of a fill, in order: methods by name under three filters, the class listings, the types.
    struct RegistryAnswers
    {
        // Misses are stored as null, so an index stands for the same query in every fill and two
        // fills can be compared element by element.
        std::vector<ScriptingMethod*> methods;
        std::vector<MonoClass*> types;
    };

    const char* const kFilledClasses[] = { "Overloads", "DerivedProbe", "BaseProbe", "EveryFamily", "Lifecycle",
        "Receiver" };

    // The names of the methods of a class and its bases, and one that none has.
    std::vector<std::string> MethodNames(MonoClass* klass)
    {
        // Overloads and overrides put a name in the list more than once, so one fill also repeats
        // look-ups it has already made.
        std::vector<std::string> names;
        for (; klass != nullptr; klass = mono_class_get_parent(klass))
        {
            // Mono keeps its position in this pointer; it has to start as null for each class, and
            // the loop ends when no method is left.
            void* iterator = nullptr;
            while (MonoMethod* method = mono_class_get_methods(klass, &iterator))
                names.push_back(mono_method_get_name(method));
        }
        names.push_back("Missing");
        return names;
    }

    // names[c] has to hold the names for kFilledClasses[c]. They are gathered beforehand, so a
    // fill spends its time in the registries, where the threads can collide. The fixed order of
    // the queries is what makes the answers of different fills comparable.
    RegistryAnswers Fill(ScriptingTypeRegistry& types, ScriptingMethodRegistry& methods,
        const std::vector<std::vector<std::string>>& names)
    {
        RegistryAnswers answers;
        for (size_t c = 0; c < std::size(kFilledClasses); ++c)
        {
            MonoClass* klass = types.GetType("MonoTestScripts.dll", "Nerra.Tests", kFilledClasses[c]);
            answers.types.push_back(klass);
            for (const std::string& name : names[c])
                for (int flags : { 0, int(kScriptingMethodInstanceOnly), int(kScriptingMethodStaticOnly) })
                    answers.methods.push_back(methods.GetMethod(klass, name.c_str(), flags));
            methods.GetMethods(klass, answers.methods, 0);
        }
        return answers;
    }
}

// The loading thread fills the registries while the main thread reads them: both threads fill one pair
// of empty registries at once and get the answers of a fill on one thread.
TEST(ScriptingRegistries, TwoThreadsFillingAtOnceGetTheSameAnswers)
{
    ASSERT_TRUE(NerraTest::StartScriptingRuntime().started);
    std::vector<std::vector<std::string>> names;
    for (const char* name : kFilledClasses)
    {
        // A null class would leave only "Missing" in its list, and the fills would then agree on
        // nulls without testing anything.
        ASSERT_NE(NerraTest::TestScriptClass(name), nullptr) << name;
        names.push_back(MethodNames(NerraTest::TestScriptClass(name)));
    }
    ScriptingMethodFactory_Mono referenceFactory;
    ScriptingTypeRegistry referenceTypes(&GetMonoManager());
    ScriptingMethodRegistry referenceMethods(&referenceFactory, &referenceTypes);
    // The reference has its own factory and registries, so its record pointers differ from those
    // of the rounds. That is why the comparison below goes through the runtime method inside each
    // record.
    const RegistryAnswers reference = Fill(referenceTypes, referenceMethods, names);

    for (int round = 0; round < 4; ++round)
    {
        // Each round starts with empty registries; filled ones would answer from the cache and
        // give the threads nothing to race for.
        ScriptingMethodFactory_Mono factory;
        ScriptingTypeRegistry types(&GetMonoManager());
        ScriptingMethodRegistry methods(&factory, &types);
        RegistryAnswers answers[2];
        // Start gate: neither thread begins its fill before both have counted themselves in.
        std::atomic<int> ready{ 0 };
        auto fill = [&](int index) {
            // A thread has to be attached before it uses Mono objects. Doing it ahead of the gate
            // keeps its cost from giving one thread a head start.
            MonoThread* thread = mono_thread_attach(mono_get_root_domain());
            ready.fetch_add(1);
            while (ready.load() < 2)
                std::this_thread::yield();
            // Each thread writes only its own element, and the main thread reads them after both
            // joins, so the answers need no lock.
            answers[index] = Fill(types, methods, names);
            mono_thread_detach(thread);
        };
        std::thread first(fill, 0);
        std::thread second(fill, 1);
        first.join();
        second.join();

        // One record per runtime method: the same pointers on both threads and afterwards.
        EXPECT_EQ(answers[0].methods, answers[1].methods);
        EXPECT_EQ(answers[0].types, answers[1].types);
        // A third fill, now on the main thread, must find the records the two threads left behind.
        EXPECT_EQ(Fill(types, methods, names).methods, answers[0].methods);
        // The runtime methods of the one-thread fill.
        ASSERT_EQ(answers[0].methods.size(), reference.methods.size());
        for (size_t i = 0; i < reference.methods.size(); ++i)
        {
            const ScriptingMethod* got = answers[0].methods[i];
            const ScriptingMethod* expected = reference.methods[i];
            // A miss must be a miss in both fills; after this check one null test is enough to
            // guard both pointers.
            ASSERT_EQ(got == nullptr, expected == nullptr) << i;
            if (got != nullptr)
            {
                EXPECT_EQ(got->method, expected->method) << i;
                EXPECT_EQ(got->isInstance, expected->isInstance) << i;
            }
        }
        EXPECT_EQ(answers[0].types, reference.types);
    }
}

// The assembly of a parameter type is missing: the method cannot be used, and the load error is
// logged as an exception instead of leaving a method handle without a signature.
TEST(ScriptingRegistries, AMethodWhoseSignatureCannotLoadIsLoggedAndRefused)
{
    MonoClass* klass = Class("AbsentSignature");
    ASSERT_NE(klass, nullptr);
    // -1 accepts any parameter count. A real count would have to be compared with the signature,
    // which is the very thing that cannot load.
    MonoMethod* takes = mono_class_get_method_from_name(klass, "Takes", -1);
    ASSERT_NE(takes, nullptr);
    // The capture has to exist before the look-up, which is when the error is logged.
    NerraTest::LogCapture capture;
    EXPECT_EQ(GetScriptingManager().GetScriptingMethodRegistry().GetMethod(takes), nullptr);
    EXPECT_TRUE(capture.Has(LogType_Exception, "TypeLoadException"));
    EXPECT_TRUE(capture.Has(LogType_Exception, "Nerra.Tests.AbsentSignature:Takes"));
}
