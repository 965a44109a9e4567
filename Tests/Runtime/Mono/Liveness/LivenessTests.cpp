/*
 * Checks the walk that finds managed objects reachable from static fields or from a given root. A
 * walk is opened with a filter class and a callback, fed by one or more FromStatics or FromRoot
 * calls on the same state, and closed with LivenessCalculationEnd. The callback gets the found
 * objects in batches, which Reports stores for comparison after the walk. The fixture starts the
 * runtime, builds engine objects with wrappers and passes them to static methods of the script
 * class LivenessStatics. The last tests cover class queries and runtime calls that need no walk.
 */
#include "Runtime/Mono/Liveness/Liveness.h"
#include "Runtime/Mono/ManagedWrappers.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoRuntimeStart.h"
#include "Runtime/Mono/ScriptingInvocation.h"
#include "Runtime/Misc/TextAsset.h"
#include "Tests/Common/ScriptingTestSupport.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <set>
#include <thread>

namespace
{
    // What one walk reported.
    struct Reports
    {
        // One entry per callback, in call order, so the tests can tell how the objects were split
        // as well as how many there were.
        std::vector<int> batchSizes;
        // Kept as integers because a reported pointer can carry a tag in its lowest bit, as the
        // GUI style test shows.
        std::vector<uintptr_t> values;

        static void Callback(void* const* objects, int count, void* userData)
        {
            // The callback is a plain function pointer, so the receiving Reports travels through
            // userData.
            Reports* self = static_cast<Reports*>(userData);
            self->batchSizes.push_back(count);
            for (int i = 0; i < count; ++i)
                self->values.push_back(reinterpret_cast<uintptr_t>(objects[i]));
        }

        std::multiset<int> InstanceIDs() const
        {
            // A multiset keeps duplicates, so an object reported twice makes a comparison fail.
            // The values are cast straight back to pointers, so this is meant for untagged ones
            // only.
            std::multiset<int> ids;
            for (uintptr_t value : values)
                ids.insert(ManagedWrapperGetInstanceID(reinterpret_cast<MonoObject*>(value)));
            return ids;
        }
    };

    class Liveness : public ::testing::Test
    {
    protected:
        void SetUp() override { ASSERT_TRUE(NerraTest::StartScriptingRuntime().started); }

        void TearDown() override
        {
            // gtest runs TearDown even when an ASSERT ended the test body early, so the assets are
            // deleted then too.
            CallStatics("Clear", {});
            for (TextAsset* asset : m_Assets)
                DeleteObject(asset);
        }

        MonoClass* EngineObjectClass() { return GetMonoManager().GetCommonClasses().engineObject; }

        // Engine objects with their wrappers, in a managed array.
        MonoArray* NewWrappers(int count, std::vector<int>& ids)
        {
            MonoArray* array = CreateScriptingArray(EngineObjectClass(), count);
            for (int i = 0; i < count; ++i)
            {
                TextAsset* asset = static_cast<TextAsset*>(
                    Object::Produce(ClassID::TextAsset, 0, kMemBaseObject, kCreateObjectDefault));
                m_Assets.push_back(asset);
                // With an empty vector passed in, ids[i] belongs to array element i; the tests
                // rely on this to name the objects they expect.
                ids.push_back(asset->GetInstanceID());
                SetScriptingArrayElementObject(array, i, GetOrCreateManagedWrapper(asset));
            }
            return array;
        }

        MonoObject* CallStatics(const char* method, std::initializer_list<MonoObject*> arguments)
        {
            ScriptingInvocation invocation(NerraTest::TestScriptMethod("LivenessStatics", method));
            for (MonoObject* argument : arguments)
                invocation.AddObject(argument);
            // Check runs before the call, so arguments that do not fit show up under the method's
            // name.
            EXPECT_TRUE(invocation.Check()) << method;
            return invocation.Invoke();
        }

        std::vector<TextAsset*> m_Assets;
    };
}

TEST_F(Liveness, StaticsReachSixtyFiveWrappersThroughArraysStructsAndFieldsReportedAs64And1)
{
    std::vector<int> ids;
    // One more than is expected back: ids[0] to ids[64] must be reported, and the wrapper at index
    // 65 is the one left out.
    MonoArray* wrappers = NewWrappers(66, ids);
    CallStatics("Fill", { reinterpret_cast<MonoObject*>(wrappers) });

    Reports reports;
    LivenessState* state = LivenessCalculationBegin(EngineObjectClass(), 10, &Reports::Callback, &reports);
    LivenessCalculationFromStatics(state);
    // A second walk of the same state reports nothing new.
    LivenessCalculationFromStatics(state);
    LivenessCalculationEnd(state);

    // 65 objects make one full batch of 64 and a rest of 1. The second walk adds no further entry,
    // not even an empty batch.
    EXPECT_THAT(reports.batchSizes, ::testing::ElementsAre(64, 1));
    // Each once; the thread-static one is not among them.
    const std::multiset<int> expected(ids.begin(), ids.begin() + 65);
    EXPECT_EQ(reports.InstanceIDs(), expected);
    // A clear lowest bit means the object was reported for matching the filter and not for a class
    // marked for asset collection.
    for (uintptr_t value : reports.values)
        EXPECT_EQ(value & 1, 0u);
}

TEST_F(Liveness, TwoRootsSharingAnObjectReportItWithTheFirstOnly)
{
    std::vector<int> ids;
    MonoArray* wrappers = NewWrappers(3, ids);
    ScriptingInvocation make(NerraTest::TestScriptMethod("LivenessStatics", "MakeRoots"));
    for (int i = 0; i < 3; ++i)
        make.AddObject(GetScriptingArrayElementObject(wrappers, i));
    MonoArray* roots = reinterpret_cast<MonoArray*>(make.Invoke());
    ASSERT_NE(roots, nullptr);
    // The pinned handle keeps the array alive, and at its address, while native code alone refers
    // to it; it is freed once the walk has ended.
    const uint32_t handle = mono_gchandle_new(reinterpret_cast<MonoObject*>(roots), 1);

    Reports first;
    LivenessState* state = LivenessCalculationBegin(EngineObjectClass(), 0, &Reports::Callback, &first);
    LivenessCalculationFromRoot(GetScriptingArrayElementObject(roots, 0), state);
    // Read between the two roots, so it counts what the first one visited.
    const uint32_t afterFirst = LivenessVisitedCount(state);
    // The second root's batch follows the first's.
    LivenessCalculationFromRoot(GetScriptingArrayElementObject(roots, 1), state);
    LivenessCalculationEnd(state);
    mono_gchandle_free(handle);

    ASSERT_EQ(first.batchSizes.size(), 2u);
    // The first root yields ids[0] and ids[1], the second only ids[2]: whatever the two share was
    // already marked in this state. Each root's objects arrive in a batch of their own, although 2
    // and 1 are far below 64.
    EXPECT_EQ(first.batchSizes[0], 2);
    EXPECT_EQ(first.batchSizes[1], 1);
    // Comparing the sum accepts the two objects in either order within the batch.
    EXPECT_EQ(ManagedWrapperGetInstanceID(reinterpret_cast<MonoObject*>(first.values[0])) +
                  ManagedWrapperGetInstanceID(reinterpret_cast<MonoObject*>(first.values[1])),
        ids[0] + ids[1]);
    EXPECT_EQ(ManagedWrapperGetInstanceID(reinterpret_cast<MonoObject*>(first.values[2])), ids[2]);
    EXPECT_GT(afterFirst, 0u);
}

TEST_F(Liveness, ClassesMarkedForAssetCollectionAreReportedTaggedWhateverTheFilter)
{
    MonoClass* styleClass = GetMonoManager().GetCommonClasses().guiStyle;
    ASSERT_NE(styleClass, nullptr);
    MonoObject* style = mono_object_new(mono_domain_get(), styleClass);
    MonoMethod* registerStyle = mono_class_get_method_from_name(styleClass, "RegisterObjectForAssetGarbageCollection", 0);
    ASSERT_NE(registerStyle, nullptr);
    MonoObject* exception = nullptr;
    // This call has to come before the walk, as it is what marks the class; the method takes no
    // parameters, so the argument array may be null.
    mono_runtime_invoke(registerStyle, style, nullptr, &exception);
    ASSERT_EQ(exception, nullptr);
    EXPECT_TRUE(IsClassMarkedForAssetGarbageCollection(styleClass));

    MonoClass* holderClass = NerraTest::TestScriptClass("Node");
    MonoObject* node = mono_object_new(mono_domain_get(), holderClass);
    // For a field of reference type Mono takes the object pointer itself as the value, not its
    // address.
    mono_field_set_value(node, mono_class_get_field_from_name(holderClass, "item"), style);
    const uint32_t handle = mono_gchandle_new(node, 1);

    Reports reports;
    LivenessState* state = LivenessCalculationBegin(EngineObjectClass(), 0, &Reports::Callback, &reports);
    LivenessCalculationFromRoot(node, state);
    LivenessCalculationEnd(state);
    mono_gchandle_free(handle);

    ASSERT_EQ(reports.values.size(), 1u);
    // Only the style is reported, with its address or-ed with 1. The node that holds it is walked
    // through but does not pass the engine object filter.
    EXPECT_EQ(reports.values[0], reinterpret_cast<uintptr_t>(style) | 1);
}

TEST_F(Liveness, GrowingThePastInitialCapacityKeepsEveryObjectOnce)
{
    // 5000 nodes against room for 4000 marks at first.
    MonoClass* nodeClass = NerraTest::TestScriptClass("Node");
    ScriptingInvocation fill(NerraTest::TestScriptMethod("LivenessStatics", "FillNodes"));
    fill.AddInt(5000);
    fill.Invoke();

    Reports reports;
    LivenessState* state = LivenessCalculationBegin(nodeClass, 0, &Reports::Callback, &reports);
    LivenessCalculationFromStatics(state);
    LivenessCalculationEnd(state);

    EXPECT_EQ(reports.values.size(), 5000u);
    // The total count alone would also fit some nodes reported twice and others lost; the set
    // shows that all 5000 addresses differ.
    EXPECT_EQ(std::set<uintptr_t>(reports.values.begin(), reports.values.end()).size(), 5000u);
    // 78 full batches hold 4992 nodes and the last one the remaining 8, which gives 79.
    EXPECT_EQ(reports.batchSizes.size(), 79u);
    EXPECT_EQ(reports.batchSizes.back(), 5000 % 64);
}

TEST_F(Liveness, AWalkWaitsForAnotherThreadsManagedCodeToEnd)
{
    std::atomic<bool> inside{ false }, left{ false };
    std::thread other([&] {
        // Attached before inside is set, so the main thread cannot reach the walk while this
        // thread is still unattached.
        ScopedThreadAttach attach;
        inside = true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        // Set while the thread is still attached, as attach is destroyed only afterwards. A Begin
        // that waits for the end of the attachment therefore finds left true.
        left = true;
    });
    while (!inside)
        std::this_thread::yield();
    Reports reports;
    LivenessState* state = LivenessCalculationBegin(nullptr, 0, &Reports::Callback, &reports);
    EXPECT_TRUE(left.load());
    LivenessCalculationEnd(state);
    other.join();
}

TEST_F(Liveness, ClassQueries)
{
    EXPECT_TRUE(ClassIsInterfaceOrGenericParameter(NerraTest::TestScriptClass("IShape")));
    EXPECT_FALSE(ClassIsInterfaceOrGenericParameter(NerraTest::TestScriptClass("Square")));
    EXPECT_FALSE(ClassIsAbstract(NerraTest::TestScriptClass("Square")));
    // A static class is abstract and sealed.
    EXPECT_TRUE(ClassIsAbstract(NerraTest::TestScriptClass("LivenessStatics")));
    EXPECT_EQ(GetRuntimeSecurityLevel(), 0);
}

TEST_F(Liveness, RuntimeCallsAnswerItsNameAndWriteToStandardOutput)
{
    MonoClass* runtime = GetMonoManager().GetEngineClass("ScriptingRuntime", false);
    ASSERT_NE(runtime, nullptr);
    MonoObject* exception = nullptr;
    MonoMethod* getName = mono_class_get_method_from_name(runtime, "GetRuntimeName", 0);
    MonoString* first = reinterpret_cast<MonoString*>(mono_runtime_invoke(getName, nullptr, nullptr, &exception));
    MonoString* second = reinterpret_cast<MonoString*>(mono_runtime_invoke(getName, nullptr, nullptr, &exception));
    EXPECT_EQ(ScriptingStringToStdString(first), "mono");
    // Compares the pointers: the second call has to return the same string object, not an equal
    // copy.
    EXPECT_EQ(first, second);

    MonoMethod* write = mono_class_get_method_from_name(runtime, "WriteToStandardOutput", 1);
    // The %s has to come out unchanged, which shows that the text is not used as a format string.
    void* arguments[] = { ScriptingStringNew("plain %s text\n") };
    ::testing::internal::CaptureStdout();
    mono_runtime_invoke(write, nullptr, arguments, &exception);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "plain %s text\n");
    EXPECT_EQ(exception, nullptr);
}
