/*
 * Exercises the started Mono runtime from native code: its folders and version, internal calls,
 * exceptions, and the rule that a thread must be attached before it enters managed code. The
 * runtime is shared by the tests, and attachments belong to a thread, so most thread checks run on
 * a short-lived worker that is joined before its results are read. Workers that attach also
 * detach, since the attach table has only four entries and a leaked one would disturb later tests.
 */
#include "Runtime/Mono/MonoRuntimeStart.h"
#include "Runtime/Mono/ScriptingInvocation.h"
#include "Runtime/Mono/ScriptingUtility.h"
#include "Tests/Common/ScriptingTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

#include <mono/jit/jit.h>
#include <mono/metadata/assembly.h>
#include <mono/metadata/class.h>
#include <mono/metadata/debug-helpers.h>
#include <mono/metadata/mono-gc.h>
#include <mono/metadata/object.h>

namespace
{
    // Bound below as an internal call, so its parameters and return type must match the managed
    // declaration; Mono does not check them at registration.
    int NativeAdd(int a, int b) { return a + b; }

    // The embedding probe assembly, loaded into the started runtime.
    MonoImage* EmbedProbeImage()
    {
        // The static is initialized once, on the first call, and later calls return the stored
        // image. A failure is stored as well, so null stays null for the rest of the process.
        static MonoImage* image = [] {
            if (!NerraTest::StartScriptingRuntime().started)
                return static_cast<MonoImage*>(nullptr);
            // Registered before the assembly is opened, so the name can be resolved by the time
            // managed code calls it. The key is namespace, class and method without a signature.
            mono_add_internal_call("Nerra.Tests.EmbedProbe::NativeAdd", reinterpret_cast<const void*>(&NativeAdd));
            std::string path = NerraTest::ManagedDirectory() + "/MonoEmbedTestAssembly.dll";
            MonoAssembly* assembly = mono_domain_assembly_open(mono_get_root_domain(), path.c_str());
            return assembly ? mono_assembly_get_image(assembly) : nullptr;
        }();
        return image;
    }

    // Looks the method up by name and argument count. Callers first assert that the probe image is
    // not null, because it is handed straight to Mono here.
    MonoMethod* FindProbeMethod(const char* name, int params)
    {
        MonoClass* klass = mono_class_from_name(EmbedProbeImage(), "Nerra.Tests", "EmbedProbe");
        return klass ? mono_class_get_method_from_name(klass, name, params) : nullptr;
    }

    // Runs work on a new thread and waits for it.
    template<class Work>
    void OnOtherThread(Work work)
    {
        // Joining before returning lets the work capture the caller's locals by reference, and
        // lets the caller read them afterwards without a lock.
        std::thread thread(work);
        thread.join();
    }
}

TEST(MonoRuntimeStart, CreatesTheRootDomainAndPrintsItsFolders)
{
    NerraTest::ScriptingRuntime& runtime = NerraTest::StartScriptingRuntime();
    ASSERT_TRUE(runtime.started);
    EXPECT_STREQ(mono_domain_get_friendly_name(mono_get_root_domain()), "Nerra Root Domain");
    // Only the 4.x profile is installed: the 2.0 request runs on mscorlib 4.0.
    EXPECT_EQ(GetMonoRuntimeVersion(), "4.0.0.0");
    const std::string managed = runtime.ManagedFolder();
    EXPECT_NE(runtime.loadConsole.size(), 0u);
    ASSERT_EQ(GetPlatformAssemblyFolders().size(), 1u);
    EXPECT_EQ(GetPlatformAssemblyFolders()[0], managed);
    EXPECT_TRUE(IsCurrentThreadAttachedToScripting());
}

TEST(MonoRuntimeStart, PlatformAssembliesAreThoseInAPlatformFolder)
{
    const std::string managed = NerraTest::StartScriptingRuntime().ManagedFolder();
    struct Case
    {
        std::string path;
        bool platform;
    };
    // Only the file's direct folder counts, with either kind of slash. The path with "2" after the
    // folder name begins with the same characters but names a different folder, so a plain prefix
    // comparison would wrongly accept it.
    const Case cases[] = {
        { managed + "/NerraEngine.dll", true },
        { managed + "\\NerraEngine.dll", true },
        { managed + "/Sub/NerraEngine.dll", false },
        { managed + "2/NerraEngine.dll", false },
        { "NerraEngine.dll", false },
        { "", false },
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsPlatformAssemblyPath(c.path.c_str()), c.platform) << c.path;
}

TEST(MonoRuntimeStart, ManagedCodeCallsARegisteredInternalCall)
{
    ASSERT_NE(EmbedProbeImage(), nullptr);
    MonoMethod* method = FindProbeMethod("AddThroughNative", 2);
    ASSERT_NE(method, nullptr);
    int a = 4, b = 5;
    // Value types are passed by address, so the array holds pointers to the two ints, which must
    // stay alive during the call.
    void* args[] = { &a, &b };
    MonoObject* exception = nullptr;
    MonoObject* result = mono_runtime_invoke(method, nullptr, args, &exception);
    ASSERT_EQ(exception, nullptr);
    ASSERT_NE(result, nullptr);
    // The int comes back boxed. NativeAdd gives 9 for 4 and 5, so the expected 90 is the managed
    // method's own result and not the bare native sum.
    EXPECT_EQ(*static_cast<int*>(mono_object_unbox(result)), 90);
}

TEST(MonoRuntimeStart, AManagedExceptionComesBackAsAValue)
{
    ASSERT_NE(EmbedProbeImage(), nullptr);
    MonoMethod* method = FindProbeMethod("Throw", 1);
    ASSERT_NE(method, nullptr);
    MonoString* message = mono_string_new(mono_get_root_domain(), "broken on purpose");
    void* args[] = { message };
    // Because the address of this variable is passed, Mono stores the thrown object in it and
    // returns null, instead of treating the exception as unhandled.
    MonoObject* exception = nullptr;
    MonoObject* result = mono_runtime_invoke(method, nullptr, args, &exception);
    EXPECT_EQ(result, nullptr);
    ASSERT_NE(exception, nullptr);
    EXPECT_STREQ(mono_class_get_name(mono_object_get_class(exception)), "InvalidOperationException");
}

// Every entry into managed code tests the thread first: the runtime would abort a thread it does not know.
TEST(MonoRuntimeStart, EveryEntryRefusesAThreadOutsideTheRuntime)
{
    ASSERT_TRUE(NerraTest::StartScriptingRuntime().started);
    // The method, class and instance are fetched on the main thread, which is attached, so the
    // worker below does nothing with the runtime except the entry under test.
    ScriptingMethod* zero = NerraTest::TestScriptMethod("ScriptProbe", "Zero");
    ASSERT_NE(zero, nullptr);
    MonoClass* probe = NerraTest::TestScriptClass("ScriptProbe");
    MonoObject* instance = mono_object_new(mono_get_root_domain(), probe);
    ASSERT_NE(instance, nullptr);

    struct Case
    {
        const char* entry;
        std::function<bool()> call; // true when the call gave nothing back
    };
    const Case cases[] = {
        { "Invoke", [&] { return ScriptingInvocation(zero).Invoke() == nullptr; } },
        { "InvokeBoolean", [&] { return !ScriptingInvocation(zero).InvokeBoolean(); } },
        { "CheckAndInvoke", [&] { return ScriptingInvocation(zero).CheckAndInvoke() == nullptr; } },
        { "CallStaticScriptingMethod",
            [&] {
                MonoObject* exception = nullptr;
                return CallStaticScriptingMethod(zero->method, nullptr, &exception) == nullptr;
            } },
        { "CallStaticMethodByName", [&] { return CallStaticMethodByName(probe, "Zero", nullptr) == nullptr; } },
        { "CallStaticMethodByClassName",
            [&] { return CallStaticMethodByClassName("UnhandledExceptionHandler", "RegisterUECatcher", nullptr) == nullptr; } },
        { "CallDefaultConstructor",
            [&] {
                // Starts as a non-null dummy, so the null seen afterwards proves that the refused
                // call cleared it. The pointer is only compared, never followed.
                MonoObject* exception = reinterpret_cast<MonoObject*>(1);
                CallDefaultConstructor(instance, &exception);
                return exception == nullptr;
            } },
        { "CallDefaultConstructorLogged",
            [&] {
                // This entry returns nothing and has no exception argument, so its refusal shows
                // only in the logged message checked below.
                CallDefaultConstructorLogged(instance);
                return true;
            } },
    };
    for (const Case& c : cases)
    {
        // A new capture for each case keeps the count at exactly one message per refused entry. It
        // also receives what the worker thread logs.
        NerraTest::LogCapture capture;
        // Both start at the opposite of what is expected, so a worker that did nothing would fail
        // the checks.
        bool attached = true, empty = false;
        OnOtherThread([&] {
            attached = IsCurrentThreadAttachedToScripting();
            empty = c.call();
        });
        EXPECT_FALSE(attached) << c.entry;
        EXPECT_TRUE(empty) << c.entry;
        // An ASSERT, because the next lines read element 0.
        ASSERT_EQ(capture.Messages().size(), 1u) << c.entry;
        EXPECT_EQ(capture.Messages()[0].text, "Thread is not attached to scripting runtime") << c.entry;
        EXPECT_EQ(capture.Messages()[0].type, LogType_Error) << c.entry;
    }
}

TEST(MonoRuntimeStart, AnAttachedThreadRunsManagedCodeUntilItsLastDetach)
{
    ASSERT_TRUE(NerraTest::StartScriptingRuntime().started);
    ScriptingMethod* zero = NerraTest::TestScriptMethod("ScriptProbe", "Zero");
    ASSERT_NE(zero, nullptr);
    int result = 0;
    bool detachedTwice = false, thirdDetach = true, attachedBetween = false;
    OnOtherThread([&] {
        // Attachments are counted per thread: the second call returns the same MonoThread and
        // needs its own detach. The count goes 1, 2, then 1 after the first detach, where the
        // thread is still attached, and 0 after the second. A third detach has nothing to undo and
        // returns false.
        MonoThread* first = AttachCurrentThreadToScripting(mono_get_root_domain());
        MonoThread* second = AttachCurrentThreadToScripting(mono_get_root_domain());
        EXPECT_NE(first, nullptr);
        EXPECT_EQ(first, second);
        ScriptingInvocation invocation(zero);
        MonoObject* boxed = invocation.Invoke();
        // The fallback of 0 differs from the expected 42, so a call that returned nothing cannot
        // pass.
        result = boxed ? *static_cast<int*>(mono_object_unbox(boxed)) : 0;
        detachedTwice = DetachCurrentThreadFromScripting();
        attachedBetween = IsCurrentThreadAttachedToScripting();
        detachedTwice = detachedTwice && DetachCurrentThreadFromScripting();
        thirdDetach = DetachCurrentThreadFromScripting();
    });
    EXPECT_EQ(result, 42);
    EXPECT_TRUE(attachedBetween);
    EXPECT_TRUE(detachedTwice);
    EXPECT_FALSE(thirdDetach);
}

TEST(MonoRuntimeStart, AFifthThreadFindsTheAttachTableFull)
{
    ASSERT_TRUE(NerraTest::StartScriptingRuntime().started);
    ScriptingMethod* zero = NerraTest::TestScriptMethod("ScriptProbe", "Zero");
    ASSERT_NE(zero, nullptr);
    std::mutex mutex;
    std::condition_variable changed;
    int attachedCount = 0;
    bool release = false;
    std::atomic<int> refused{ 0 };

    std::vector<std::thread> holders;
    // Four workers each take one entry and keep it until released. The main thread is attached too
    // but uses none of the four.
    for (int i = 0; i < 4; ++i)
    {
        holders.emplace_back([&] {
            MonoThread* thread = AttachCurrentThreadToScripting(mono_get_root_domain());
            std::unique_lock<std::mutex> lock(mutex);
            // Counts only successful attaches; the bool adds 0 or 1 and the mutex guards the sum.
            attachedCount += thread != nullptr;
            changed.notify_all();
            // Waiting gives up the mutex, so the other holders can count themselves while this one
            // keeps its entry. The condition is tested again on each wakeup, because the holders'
            // own notifications also wake this thread.
            changed.wait(lock, [&] { return release; });
            lock.unlock();
            if (thread != nullptr)
                DetachCurrentThreadFromScripting();
        });
    }
    {
        std::unique_lock<std::mutex> lock(mutex);
        // The table is certain to be full only once all four have reported, so the fifth attempt
        // must not start earlier.
        changed.wait(lock, [&] { return attachedCount == 4; });
    }
    NerraTest::LogCapture capture;
    bool refusedInScope = false;
    OnOtherThread([&] {
        if (AttachCurrentThreadToScripting(mono_get_root_domain()) == nullptr)
            ++refused;
        EXPECT_FALSE(IsCurrentThreadAttachedToScripting());
        // A failed attach leaves nothing to detach, so this returns false and does not take an
        // entry from one of the holders.
        EXPECT_FALSE(DetachCurrentThreadFromScripting());
        // A scoped attach that found no entry leaves the calls of its scope refused.
        ScopedThreadAttach attach;
        refusedInScope = ScriptingInvocation(zero).Invoke() == nullptr;
    });
    EXPECT_TRUE(refusedInScope);
    EXPECT_TRUE(capture.HasError("Thread is not attached to scripting runtime"));
    {
        // Set under the mutex, so that no holder can test the old value and then go to sleep after
        // the notification has passed.
        std::lock_guard<std::mutex> lock(mutex);
        release = true;
    }
    changed.notify_all();
    // The holders detach after they wake, so only when all are joined are the entries certain to
    // be free for the last check.
    for (std::thread& holder : holders)
        holder.join();
    EXPECT_EQ(refused.load(), 1);

    // The entries are free again.
    bool attachedAfter = false;
    OnOtherThread([&] {
        attachedAfter = AttachCurrentThreadToScripting(mono_get_root_domain()) != nullptr;
        DetachCurrentThreadFromScripting();
    });
    EXPECT_TRUE(attachedAfter);
}

TEST(MonoRuntimeStart, AScopedAttachLeavesTheMainThreadAsItIs)
{
    ASSERT_TRUE(NerraTest::StartScriptingRuntime().started);
    {
        ScopedThreadAttach attach;
        // The main thread was attached before the scope, so leaving the scope must not detach it;
        // the check after the block confirms that.
        EXPECT_TRUE(IsCurrentThreadAttachedToScripting());
    }
    EXPECT_TRUE(IsCurrentThreadAttachedToScripting());
    bool inside = false, after = true;
    OnOtherThread([&] {
        {
            ScopedThreadAttach attach;
            inside = IsCurrentThreadAttachedToScripting();
        }
        // Read after the inner block has closed, when the scoped attach has already been undone on
        // this worker.
        after = IsCurrentThreadAttachedToScripting();
    });
    EXPECT_TRUE(inside);
    EXPECT_FALSE(after);
}

// Native code makes managed objects between calls into scripts; a collection it starts that way
// must not abort the process, on the main thread nor on an attached one.
TEST(MonoRuntimeStart, NativeCodeOnAnAttachedThreadCanStartACollection)
{
    ASSERT_TRUE(NerraTest::StartScriptingRuntime().started);
    // Strings made until the collector has run twice (each is 8 KB, so that is a few hundred at most).
    auto allocateThroughTwoCollections = [] {
        const std::string text(4096, 'x');
        const int start = mono_gc_collection_count(0);
        int made = 0;
        // With a start count of 5 the loop ends at 7. The limit on strings ends it even if the
        // collector never runs, and the check below then fails instead of hanging.
        while (mono_gc_collection_count(0) < start + 2 && made < 1000000)
        {
            // The string is not kept, so each one is garbage at once and memory does not pile up.
            ASSERT_NE(ScriptingStringNew(text.c_str()), nullptr);
            ++made;
        }
        EXPECT_GE(mono_gc_collection_count(0), start + 2);
        const int before = mono_gc_collection_count(0);
        // The loop covers collections started by allocation; this covers one requested directly.
        mono_gc_collect(0);
        EXPECT_GT(mono_gc_collection_count(0), before);
    };
    allocateThroughTwoCollections();
    OnOtherThread([&] {
        ScopedThreadAttach attach;
        allocateThroughTwoCollections();
    });
    // Repeated on the main thread after the worker has attached, collected and detached, to show
    // that a thread that came and went does not upset later collections.
    allocateThroughTwoCollections();
}
