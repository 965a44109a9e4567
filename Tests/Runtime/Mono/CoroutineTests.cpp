/*
 * Drives script coroutines through a hand-stepped frame loop and compares a text journal of what
 * ran, and in which frame, with the expected trace. Scripts append lines to the journal and the
 * fixture adds a marker before each frame, so the trace shows both order and timing. A count of
 * live coroutine records, taken against a baseline from setup, shows whether finished, stopped or
 * failed coroutines were released. Hand-completed operations and requests let a test choose when a
 * wait ends. The later tests reach into managed objects through Mono to check reference counts,
 * held records and what the liveness walk finds.
 */
#include "Runtime/Misc/AsyncOperation.h"
#include "Runtime/Mono/Coroutine.h"
#include "Runtime/Mono/Liveness/Liveness.h"
#include "Runtime/Mono/ManagedWrappers.h"
#include "Runtime/Misc/TextAsset.h"
#include "Runtime/Web/WWW.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/ScriptingObjects.h"
#include "Tests/Common/BehaviourTestSupport.h"
#include "Tests/Common/ScriptBehaviourTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>

namespace
{
    // An operation the test completes by hand.
    class ManualOperation : public AsyncOperation
    {
    public:
        bool done = false;
        bool IsDone() override { return done; }
        float GetProgress() override { return done ? 1.0f : 0.0f; }
        // The flag is set before the callback, because the coroutine resumes inside that call and
        // may ask IsDone straight away.
        void Complete()
        {
            done = true;
            InvokeCoroutineCallback();
        }
    };

    class Coroutines : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            ASSERT_TRUE(NerraTest::StartScriptBehaviours().started);
            m_Loop = std::make_unique<NerraTest::DrivenFrameLoop>();
            NerraTest::Journal().Clear();
            // Taken before the test starts a coroutine, so records left over from elsewhere don't
            // count against it.
            m_Baseline = Coroutine::GetLiveCount();
            m_GameObject = NerraTest::NewGameObject("go");
        }

        // The order matters: destroying the object ends its coroutines, the collection then lets
        // finalisers give up the records they hold, and the loop goes last. The null check covers
        // a setup that stopped early.
        void TearDown() override
        {
            if (m_GameObject != nullptr)
                NerraTest::DestroyGameObjectNow(*m_GameObject);
            // Records kept for managed Coroutine objects go with their finalisers.
            CollectScriptingGarbage();
            m_Loop.reset();
        }

        // The script goes on the shared object, whose name "go" prefixes its journal lines.
        MonoBehaviour* Add(const char* className) { return NerraTest::AddScript(*m_GameObject, className); }

        // Runs frames of the given length, each announced in the journal.
        void Frames(int count, double seconds = 0.1)
        {
            for (int i = 0; i < count; ++i)
            {
                // The number runs on over several calls within a test: Frames(2) followed by
                // Frames(1) announces frames 1, 2 and 3.
                NerraTest::Journal().entries.push_back(FormatString("-- frame %d", ++m_Frame));
                m_Loop->Frame(seconds);
            }
        }

        std::string Trace() const { return NerraTest::Journal().Joined(); }
        // Relative to the baseline, so 0 means that this test has left no live records.
        int LiveRecords() const { return Coroutine::GetLiveCount() - m_Baseline; }

        std::unique_ptr<NerraTest::DrivenFrameLoop> m_Loop;
        Nerra::GameObject* m_GameObject = nullptr;
        int m_Baseline = 0;
        int m_Frame = 0;
    };
}

TEST_F(Coroutines, EveryYieldKindResumesInItsPass)
{
    Add("YieldKinds");
    Frames(9);
    // From frame 3 on, a frame of 0.1 seconds holds five fixed updates, which is one per 0.02
    // seconds. The null, timed and other-value waits resume after Update. The fixed-update wait
    // resumes after the first FixedUpdate of frame 7, ahead of the other four, and the
    // end-of-frame wait ends later in that same frame.
    EXPECT_EQ(Trace(),
                      "-- frame 1\n"
                      "go:start\n"
                      "go:FixedUpdate\n"
                      "go:Update\n"
                      "-- frame 2\n"
                      "go:FixedUpdate\n"
                      "go:Update\n"
                      "go:after null\n"
                      "-- frame 3\n"
                      "go:FixedUpdate\n"
                      "go:FixedUpdate\n"
                      "go:FixedUpdate\n"
                      "go:FixedUpdate\n"
                      "go:FixedUpdate\n"
                      "go:Update\n"
                      "-- frame 4\n"
                      "go:FixedUpdate\n"
                      "go:FixedUpdate\n"
                      "go:FixedUpdate\n"
                      "go:FixedUpdate\n"
                      "go:FixedUpdate\n"
                      "go:Update\n"
                      "-- frame 5\n"
                      "go:FixedUpdate\n"
                      "go:FixedUpdate\n"
                      "go:FixedUpdate\n"
                      "go:FixedUpdate\n"
                      "go:FixedUpdate\n"
                      "go:Update\n"
                      "go:after seconds\n"
                      "-- frame 6\n"
                      "go:FixedUpdate\n"
                      "go:FixedUpdate\n"
                      "go:FixedUpdate\n"
                      "go:FixedUpdate\n"
                      "go:FixedUpdate\n"
                      "go:Update\n"
                      "go:after zero seconds\n"
                      "-- frame 7\n"
                      "go:FixedUpdate\n"
                      "go:after fixed update\n"
                      "go:FixedUpdate\n"
                      "go:FixedUpdate\n"
                      "go:FixedUpdate\n"
                      "go:FixedUpdate\n"
                      "go:Update\n"
                      "go:after end of frame\n"
                      "-- frame 8\n"
                      "go:FixedUpdate\n"
                      "go:FixedUpdate\n"
                      "go:FixedUpdate\n"
                      "go:FixedUpdate\n"
                      "go:FixedUpdate\n"
                      "go:Update\n"
                      "go:after other value\n"
                      "-- frame 9\n"
                      "go:FixedUpdate\n"
                      "go:FixedUpdate\n"
                      "go:FixedUpdate\n"
                      "go:FixedUpdate\n"
                      "go:FixedUpdate\n"
                      "go:Update\n");
    EXPECT_EQ(LiveRecords(), 0);
}

TEST_F(Coroutines, ACoroutineWaitsForAnotherAndPassesAFinishedOneAtOnce)
{
    Add("Nesting");
    Frames(6);
    // The outer coroutine resumes in frame 2, the very frame in which the inner one ends, and does
    // not wait for the next. In frame 4 it yields a coroutine that ended in frame 3, and carries
    // on without losing a frame.
    EXPECT_EQ(Trace(),
                      "-- frame 1\n"
                      "go:outer start\n"
                      "go:inner 1\n"
                      "-- frame 2\n"
                      "go:inner 2\n"
                      "go:outer resumed\n"
                      "go:two steps 1\n"
                      "-- frame 3\n"
                      "go:two steps 2\n"
                      "-- frame 4\n"
                      "go:outer yields finished\n"
                      "go:outer continued at once\n"
                      "-- frame 5\n"
                      "-- frame 6\n");
    EXPECT_EQ(LiveRecords(), 0);
}

TEST_F(Coroutines, ASecondWaiterLogsAndEndsWhileTheFirstResumes)
{
    NerraTest::LogCapture log;
    MonoBehaviour* behaviour = Add("SecondWaiter");
    Frames(4);
    // B's wait is refused in frame 1, so B has no later line. A is unaffected and resumes in frame
    // 3, directly after the slow coroutine it waits for.
    EXPECT_EQ(Trace(),
                      "-- frame 1\n"
                      "go:A waits\n"
                      "go:B waits\n"
                      "-- frame 2\n"
                      "-- frame 3\n"
                      "go:slow done\n"
                      "go:A resumed\n"
                      "-- frame 4\n");
    EXPECT_TRUE(log.Has("Another coroutine is already waiting for this coroutine!\nCurrently only one coroutine "
                        "can wait for another coroutine!"));
    // Both the refused waiter and the finished coroutines must have left the behaviour's list.
    EXPECT_TRUE(behaviour->GetActiveCoroutines().empty());
    EXPECT_EQ(LiveRecords(), 0);
}

TEST_F(Coroutines, TheWaiterOfAThrowingCoroutineIsFreedNotResumed)
{
    NerraTest::LogCapture log;
    Add("ThrowingChild");
    Frames(3);
    // The child throws in frame 1. Its waiter has no line in the two frames that follow, and the
    // live count shows that the waiter's record went too instead of waiting forever.
    EXPECT_EQ(Trace(),
                      "-- frame 1\n"
                      "go:waiting\n"
                      "go:child\n"
                      "-- frame 2\n"
                      "-- frame 3\n");
    EXPECT_TRUE(log.Has("child fails"));
    EXPECT_EQ(LiveRecords(), 0);
}

TEST_F(Coroutines, StoppingByNameStopsEveryCoroutineOfThatNameAndStoppingAllTheRest)
{
    MonoBehaviour* behaviour = Add("Stoppable");
    Frames(2);
    // Called between frames, so the effect is seen from frame 3 on: loops a and b share one name
    // and both stop, while the coroutine with another name runs until everything is stopped.
    behaviour->CallMethodByName("StopLoops");
    Frames(1);
    behaviour->CallMethodByName("StopEverything");
    Frames(1);
    EXPECT_EQ(Trace(),
                      "-- frame 1\n"
                      "go:loop a\n"
                      "go:loop b\n"
                      "go:auto\n"
                      "-- frame 2\n"
                      "go:loop a\n"
                      "go:loop b\n"
                      "go:auto\n"
                      "-- frame 3\n"
                      "go:auto\n"
                      "-- frame 4\n");
    EXPECT_EQ(LiveRecords(), 0);
}

TEST_F(Coroutines, StoppingAllInsideAStepLetsTheStepFinishAndNothingMore)
{
    Add("SelfStopper");
    Frames(3);
    // The stop happens in the middle of step 2. The code up to the next yield still runs, which
    // gives the "goes on" line, and frame 3 shows that there is no further step.
    EXPECT_EQ(Trace(),
                      "-- frame 1\n"
                      "go:step 1\n"
                      "-- frame 2\n"
                      "go:step 2\n"
                      "go:step 2 goes on\n"
                      "-- frame 3\n");
    EXPECT_EQ(LiveRecords(), 0);
}

TEST_F(Coroutines, DestroyingOrDeactivatingTheOwnerReleasesAWaitingRecord)
{
    MonoBehaviour* destroyed = Add("LongWaiter");
    Nerra::GameObject* other = NerraTest::NewGameObject("other");
    NerraTest::AddScript(*other, "LongWaiter");
    Frames(1);
    // One waiting record per behaviour. Destroying the first component brings the count to 1, and
    // deactivating the second object brings it to 0 while its component still exists.
    EXPECT_EQ(LiveRecords(), 2);
    NerraTest::DestroyComponentNow(*destroyed);
    EXPECT_EQ(LiveRecords(), 1);
    other->Deactivate(Nerra::kNormalDeactivate);
    EXPECT_EQ(LiveRecords(), 0);
    Frames(1);
    EXPECT_EQ(Trace(),
                      "-- frame 1\n"
                      "go:waiting\n"
                      "other:waiting\n"
                      "-- frame 2\n");
    NerraTest::DestroyGameObjectNow(*other);
}

namespace
{
    // The pointer is stored as a raw value, so no reference is added here. A caller that lets the
    // managed object own the native one has to retain it first.
    MonoObject* NewManagedWithPointer(MonoClass* klass, void* pointer)
    {
        MonoObject* managed = InstantiateScriptingObject(klass);
        MonoClassField* field = mono_class_get_field_from_name(klass, "m_Ptr");
        // The field holds a value type, so Mono expects the address of the value, hence &pointer.
        mono_field_set_value(managed, field, &pointer);
        return managed;
    }

    void SetScriptField(MonoBehaviour& behaviour, const char* name, MonoObject* value)
    {
        MonoObject* instance = behaviour.GetInstance();
        // For a field of reference type Mono takes the object itself and not its address, unlike
        // the pointer field above. The field must exist on the script's class.
        mono_field_set_value(instance, mono_class_get_field_from_name(mono_object_get_class(instance), name), value);
    }

    // A request the test finishes by hand.
    class ManualRequest : public Nerra::WWW
    {
    public:
        ManualRequest() : Nerra::WWW(false, 0, 0) {}
        // This one flag drives progress, IsDone and the download check together, so a test
        // finishes the request by setting it. No callback is raised, so a waiting coroutine has to
        // find out by asking.
        bool done = false;
        const uint8_t* GetData() override { return nullptr; }
        const uint8_t* GetPartialData() override { return nullptr; }
        size_t GetSize() override { return 0; }
        size_t GetPartialSize() override { return 0; }
        double GetETA() override { return 0.0; }
        void LockPartialData() override {}
        void UnlockPartialData() override {}
        void Cancel() override {}
        float GetProgress() override { return done ? 1.0f : 0.0f; }
        float GetUploadProgress() override { return 1.0f; }
        const char* GetUrl() override { return "http://127.0.0.1/"; }
        bool IsDone() override { return done; }
        void BlockUntilWebArchiveLoaded() override {}
        int GetType() override { return 0; }
        bool IsDownloadFinished() override { return done; }
    };
}

TEST_F(Coroutines, AnAsyncOperationContinuesItsCoroutineWhenDoneAndRefusesASecondYielder)
{
    NerraTest::LogCapture log;
    ManualOperation* operation = new ManualOperation();
    MonoBehaviour* behaviour = Add("OperationWaiter");
    // The managed object owns a reference of its own.
    operation->Retain();
    MonoObject* managed = NewManagedWithPointer(GetMonoManager().GetCommonClasses().asyncOperation, operation);
    // The field is set before the first frame, because that is when the script yields the
    // operation.
    SetScriptField(*behaviour, "operation", managed);
    Frames(2);
    // The first coroutine is still waiting on the operation, so this second yield is refused and
    // logged. The refused coroutine is not ended: it continues in frame 3.
    behaviour->CallMethodByName("StartSecond");
    EXPECT_TRUE(log.Has("This asynchronous operation is already being yielded from another coroutine. An "
                        "asynchronous operation can only be yielded once."));
    Frames(1);
    NerraTest::Journal().entries.push_back("-- operation done");
    // The waiter resumes inside this call, so its line stands in the trace before the marker of
    // frame 4. It then yields the finished operation again and continues in frame 4.
    operation->Complete();
    Frames(2);
    EXPECT_EQ(Trace(),
                      "-- frame 1\n"
                      "go:yield operation\n"
                      "-- frame 2\n"
                      "-- frame 3\n"
                      "go:second yielder continues\n"
                      "-- operation done\n"
                      "go:after operation\n"
                      "-- frame 4\n"
                      "go:after done operation\n"
                      "-- frame 5\n");
    EXPECT_EQ(LiveRecords(), 0);
    // The test's reference and the managed object's, which it gives back as its release call does.
    EXPECT_EQ(operation->GetRefCount(), 2);
    static_cast<AsyncOperation*>(TakeHandleObjectAddress(managed))->Release();
    operation->Release();
}

TEST_F(Coroutines, AWebRequestContinuesItsCoroutineAtTheFirstCheckThatFindsItDone)
{
    ManualRequest* request = new ManualRequest();
    MonoBehaviour* behaviour = Add("RequestWaiter");
    // The managed object owns a reference of its own, which its Dispose releases.
    request->Retain();
    MonoObject* managed = NewManagedWithPointer(GetMonoManager().GetCommonClasses().www, request);
    SetScriptField(*behaviour, "request", managed);
    Frames(2);
    // Set between frames and without a callback, so nothing happens until frame 3 polls the
    // request. An operation, by contrast, resumes its waiter from within Complete.
    request->done = true;
    NerraTest::Journal().entries.push_back("-- request done");
    Frames(2);
    EXPECT_EQ(Trace(),
                      "-- frame 1\n"
                      "go:yield request\n"
                      "-- frame 2\n"
                      "-- request done\n"
                      "-- frame 3\n"
                      "go:after request\n"
                      "-- frame 4\n");
    EXPECT_EQ(LiveRecords(), 0);
    // The test's reference and the managed object's; the finished wait has kept none.
    EXPECT_EQ(request->GetReferenceCount(), 2);
    MonoObject* exception = nullptr;
    mono_runtime_invoke(mono_class_get_method_from_name(mono_object_get_class(managed), "Dispose", 0), managed, nullptr,
        &exception);
    ASSERT_EQ(exception, nullptr);
    // Dispose gave back the managed object's reference, which leaves the test's own to be released
    // last.
    EXPECT_EQ(request->GetReferenceCount(), 1);

    // A request object without its native request ends the coroutine.
    Nerra::GameObject* other = NerraTest::NewGameObject("other");
    MonoBehaviour* empty = NerraTest::AddScript(*other, "RequestWaiter");
    // The managed object exists but its pointer is null. The live count must fall back to 0, so
    // the coroutine doesn't stay waiting on a request that can't finish.
    SetScriptField(*empty, "request", NewManagedWithPointer(GetMonoManager().GetCommonClasses().www, nullptr));
    Frames(2);
    EXPECT_EQ(LiveRecords(), 0);
    NerraTest::DestroyGameObjectNow(*other);
    request->Release();
}

TEST_F(Coroutines, StartsThatCannotStartLogAndAnswerNull)
{
    NerraTest::LogCapture log;
    MonoBehaviour* behaviour = Add("BadStarts");
    // Called directly and without running a frame, so the failures are reported by the start calls
    // themselves.
    behaviour->CallMethodByName("TryStarts");
    EXPECT_TRUE(log.Has("Coroutine 'Missing' couldn't be started!"));
    MonoObject* instance = behaviour->GetInstance();
    // Starts as false so that the check passes only if the script has stored true. A C++ bool has
    // the one-byte size of the managed field here.
    bool finishedIsNull = false;
    mono_field_get_value(instance, mono_class_get_field_from_name(mono_object_get_class(instance), "finishedIsNull"),
        &finishedIsNull);
    EXPECT_TRUE(finishedIsNull);
    EXPECT_EQ(LiveRecords(), 0);

    m_GameObject->Deactivate(Nerra::kNormalDeactivate);
    // The method name is a valid one on this script, so the null answer comes from the inactive
    // object. The logged text names both the method and the object.
    EXPECT_EQ(behaviour->StartCoroutineManaged("TryStarts", nullptr), nullptr);
    EXPECT_TRUE(log.Has("Coroutine 'TryStarts' couldn't be started because the the game object 'go' is inactive!"));
}

TEST_F(Coroutines, AStoppedRecordThatAManagedObjectHoldsLivesUntilItIsFinalised)
{
    MonoBehaviour* behaviour = Add("Stoppable");
    MonoObject* managed = behaviour->StartCoroutineManaged("Loop", reinterpret_cast<MonoObject*>(ScriptingStringNew("held")));
    ASSERT_NE(managed, nullptr);
    // The second argument pins the object, so it is neither moved nor collected while the test
    // holds a plain pointer to it.
    const uint32_t handle = mono_gchandle_new(managed, 1);
    Coroutine* record = GetCoroutineFromManaged(managed);
    ASSERT_NE(record, nullptr);
    behaviour->StopAllCoroutines();
    // The live count drops when the coroutine is stopped, although its record still exists for the
    // managed object. A count of 0 therefore doesn't mean that the record's memory is gone.
    EXPECT_EQ(LiveRecords(), 0);
    // Still readable: a yield of it continues at once.
    EXPECT_TRUE(record->m_DoneRunning);
    MonoMethod* release = mono_class_get_method_from_name(mono_object_get_class(managed), "ReleaseCoroutine", 0);
    MonoObject* exception = nullptr;
    // Runs the managed release by hand instead of waiting for the collector. It clears the managed
    // object's link to the record, so the native pointer must not be read afterwards.
    mono_runtime_invoke(release, managed, nullptr, &exception);
    EXPECT_EQ(exception, nullptr);
    EXPECT_EQ(GetCoroutineFromManaged(managed), nullptr);
    mono_gchandle_free(handle);
}

TEST_F(Coroutines, AnObjectHeldOnlyByACoroutineLocalIsFoundByTheLivenessWalk)
{
    TextAsset* asset = static_cast<TextAsset*>(Object::Produce(ClassID::TextAsset, 0, kMemBaseObject, kCreateObjectDefault));
    MonoClass* holder = NerraTest::TestScriptClass("LocalHolder");
    MonoVTable* vtable = mono_class_vtable(mono_domain_get(), holder);
    MonoClassField* handoff = mono_class_get_field_from_name(holder, "handoff");
    // The static field passes the asset to the script. Once the coroutine has moved it into a
    // local and cleared the field, that local is what still holds it.
    mono_field_static_set_value(vtable, handoff, GetOrCreateManagedWrapper(asset));
    MonoBehaviour* behaviour = Add("LocalHolder");
    Frames(2);
    // Starts as a non-null dummy, so finding null afterwards proves that the field was read and
    // was empty.
    MonoObject* left = reinterpret_cast<MonoObject*>(1);
    mono_field_static_get_value(vtable, handoff, &left);
    ASSERT_EQ(left, nullptr);

    std::vector<int> found;
    // The lambda captures nothing, so that it can be passed as a plain function pointer. The
    // result vector travels through userData instead.
    auto collect = [](void* const* objects, int count, void* userData) {
        for (int i = 0; i < count; ++i)
            static_cast<std::vector<int>*>(userData)->push_back(
                ManagedWrapperGetInstanceID(reinterpret_cast<MonoObject*>(objects[i])));
    };
    LivenessState* state = LivenessCalculationBegin(GetMonoManager().GetCommonClasses().engineObject, 0, collect, &found);
    LivenessCalculationFromStatics(state);
    // Worked out before the second walk, because both walks append to the same vector. Looking
    // later could not tell which of them had found the asset.
    const bool fromStatics = std::find(found.begin(), found.end(), asset->GetInstanceID()) != found.end();
    LivenessFromBehaviour(*behaviour, state);
    LivenessCalculationEnd(state);
    EXPECT_FALSE(fromStatics);
    // The walk from the behaviour finds the asset where the one from the statics did not, so the
    // coroutine's locals must be reached through the behaviour.
    EXPECT_NE(std::find(found.begin(), found.end(), asset->GetInstanceID()), found.end());
    DeleteObject(asset);
}
