/*
 * Checks how a PreloadManager orders, runs, integrates, cancels and releases operations. Each test
 * builds TestOperation objects that write their steps into a shared Journal, hands them to a
 * manager, drives it through WaitForAllOperations, UpdateMainThread, UpdatePreloading or Stop, and
 * then compares the journal. Perform runs on the manager's loading thread and IntegrateMainThread
 * on the main one, so the journal is locked and the flags both sides use are atomic. An operation
 * is reference counted: its creator holds one reference, AddOperation brings the count to two, and
 * the test must release its own.
 */
#include <gtest/gtest.h>

#include <pthread.h>

#include <atomic>
#include <mutex>
#include <string>
#include <vector>

#include "Runtime/Misc/PreloadManager.h"
#include "Tests/Common/ObjectModelTestSupport.h"

namespace
{
    // What the operations of a test did, in order, with the thread each step ran on.
    struct Journal
    {
        // Guards writes from the loading thread against Steps() on the test's thread. The tests
        // read threadName and stackSize without it, which relies on WaitForAllOperations having
        // returned first.
        std::mutex mutex;
        std::vector<std::string> steps;
        std::string threadName;
        size_t stackSize = 0;

        void Add(const std::string& step)
        {
            std::lock_guard<std::mutex> lock(mutex);
            steps.push_back(step);
        }
        // Returns a copy, so a test can compare or poll the steps while the loading thread is
        // still adding to them.
        std::vector<std::string> Steps()
        {
            std::lock_guard<std::mutex> lock(mutex);
            return steps;
        }
    };

    // Comes in two shapes. Without mainThreadStep, Perform alone finishes the operation; with it,
    // Perform leaves done false and IntegrateMainThread sets it, so IsDone stays false until the
    // main thread has taken its turn.
    class TestOperation : public PreloadManagerOperation
    {
    public:
        TestOperation(Journal& journal, std::string name, int priority = 0, bool mainThreadStep = false)
            : m_Journal(journal), m_Name(std::move(name)), m_Priority(priority), m_MainThreadStep(mainThreadStep) {}

        bool IsDone() override { return done.load(); }
        float GetProgress() override { return done.load() ? 1.0f : 0.0f; }
        int GetPriority() override { return m_Priority; }
        bool GetActivationAllowed() override { return allowActivation; }
        void SetActivationAllowed(bool allow) override { allowActivation = allow; }

        void Perform() override
        {
            // Linux limits a thread name to 15 characters and a terminator, so 16 bytes hold any
            // name; "NerraPreload" takes 13 of them.
            char name[16] = {};
            pthread_getname_np(pthread_self(), name, sizeof(name));
            pthread_attr_t attributes;
            size_t stackSize = 0;
            if (pthread_getattr_np(pthread_self(), &attributes) == 0)
            {
                // The stack size is asked of the running thread, so the test compares what the
                // thread really got. The attributes filled by pthread_getattr_np have to be
                // destroyed afterwards.
                pthread_attr_getstacksize(&attributes, &stackSize);
                pthread_attr_destroy(&attributes);
            }
            {
                // This lock has its own block because Add below takes the same mutex, which is not
                // recursive; holding it across that call would deadlock.
                std::lock_guard<std::mutex> lock(m_Journal.mutex);
                m_Journal.threadName = name;
                m_Journal.stackSize = stackSize;
            }
            // Written before the hold loop, so a test can see that the operation has begun while
            // it is still being held.
            m_Journal.Add("perform " + m_Name);
            while (hold.load())
                Thread::Sleep(0.001);
            if (!m_MainThreadStep)
                done = true;
        }
        bool IntegrateMainThread() override
        {
            // The prefix records the thread, so an expected "main a" checks both that the step ran
            // and where it ran.
            m_Journal.Add(std::string(Thread::CurrentThreadIsMainThread() ? "main " : "off-main ") + m_Name);
            done = true;
            return true;
        }
        bool HasIntegrateMainThread() override { return m_MainThreadStep; }
        bool MustCompleteNextFrame() override { return mustComplete; }

        std::atomic<bool> done{ false };
        std::atomic<bool> hold{ false };
        // Not atomic, unlike its neighbours: set it before AddOperation hands the operation to the
        // manager.
        bool mustComplete = false;
        std::atomic<bool> allowActivation{ true };
        bool* destroyed = nullptr;

    protected:
        // Protected, so a test cannot delete an operation or put it on the stack; Release has to
        // end it. The bool that destroyed points to must outlive the operation.
        ~TestOperation() override
        {
            if (destroyed)
                *destroyed = true;
        }

    private:
        Journal& m_Journal;
        std::string m_Name;
        int m_Priority;
        bool m_MainThreadStep;
    };

    // A manager whose thread cannot start, as when the platform refuses a new thread.
    class UnstartablePreloadManager : public PreloadManager
    {
    protected:
        bool StartLoadingThread() override { return false; }
    };

    struct CallbackLog
    {
        // Calls and cleanups are counted apart, because the cleanup also runs for operations whose
        // callback does not.
        int called = 0;
        int cleaned = 0;
        Object* object = nullptr;
    };

    void RecordCallback(Object* object, void* user)
    {
        CallbackLog& log = *static_cast<CallbackLog*>(user);
        ++log.called;
        log.object = object;
    }

    void RecordCleanup(void* user)
    {
        ++static_cast<CallbackLog*>(user)->cleaned;
    }
}

// The thread is not running until the wait, so the three operations are queued before the first is
// picked. That makes the order certain: 5 goes first, then the two of priority 0 in the order they
// were added.
TEST(PreloadManagerTest, LoadsByPriorityOnItsOwnThreadAndReleasesOnTheMainThread)
{
    Journal journal;
    PreloadManager manager;
    EXPECT_STREQ(manager.GetName(), "NerraPreload");
    EXPECT_EQ(manager.GetThreadPriority(), 2);

    TestOperation* low = new TestOperation(journal, "first 0", 0);
    TestOperation* high = new TestOperation(journal, "5", 5);
    TestOperation* equal = new TestOperation(journal, "second 0", 0);
    bool lowDestroyed = false;
    low->destroyed = &lowDestroyed;
    for (TestOperation* operation : { low, high, equal })
    {
        manager.AddOperation(operation);
        EXPECT_EQ(operation->GetRefCount(), 2);
    }
    // Released by its creator while queued: the manager's reference keeps it.
    low->Release();
    EXPECT_FALSE(lowDestroyed);
    EXPECT_FALSE(manager.IsRunning());
    EXPECT_TRUE(manager.HasPendingOperations());

    manager.WaitForAllOperations();
    EXPECT_FALSE(manager.HasPendingOperations());
    // After this update the manager's references are gone: low, already released by the test, is
    // destroyed, and the other two are back to a count of 1.
    manager.UpdateMainThread(false);
    EXPECT_EQ(journal.Steps(), (std::vector<std::string>{ "perform 5", "perform first 0", "perform second 0" }));
    EXPECT_EQ(journal.threadName, "NerraPreload");
    EXPECT_EQ(journal.stackSize, size_t(PreloadManager::kLoadingThreadStackSize));
    EXPECT_TRUE(lowDestroyed);
    EXPECT_EQ(high->GetRefCount(), 1);
    EXPECT_EQ(equal->GetRefCount(), 1);
    high->Release();
    equal->Release();
    manager.Stop();
    EXPECT_FALSE(manager.IsRunning());
}

TEST(PreloadManagerTest, EachPriorityHasItsIntegrationBudget)
{
    // Pairs of priority and milliseconds. Priorities outside 0 to 4, such as 7 and -1, get the
    // same 4 ms as priority 1.
    const int cases[][2] = { { 0, 2 }, { 1, 4 }, { 2, 10 }, { 3, 4 }, { 4, 50 }, { 7, 4 }, { -1, 4 } };
    for (const auto& c : cases)
        EXPECT_EQ(PreloadManager::IntegrationBudgetMilliseconds(c[0]), c[1]) << c[0];

    Journal journal;
    PreloadManager manager;
    // Before the thread runs the priority does not change: the budget stays that of priority 2.
    manager.SetThreadPriority(4);
    EXPECT_EQ(manager.GetThreadPriority(), 2);
    manager.UpdateMainThread(false);
    EXPECT_FLOAT_EQ(manager.GetLastIntegrationBudget(), 0.010f);

    // The held operation keeps the loading thread busy while the priority changes. Adding it does
    // not start the thread; the update that follows does.
    TestOperation* operation = new TestOperation(journal, "held");
    operation->hold = true;
    manager.AddOperation(operation);
    manager.UpdateMainThread(false);
    ASSERT_TRUE(manager.IsRunning());
    for (int priority : { 0, 1, 2, 4 })
    {
        manager.SetThreadPriority(priority);
        EXPECT_EQ(manager.GetThreadPriority(), priority);
        manager.UpdateMainThread(false);
        EXPECT_FLOAT_EQ(manager.GetLastIntegrationBudget(),
            float(PreloadManager::IntegrationBudgetMilliseconds(priority)) / 1000.0f);
    }
    // Must come before the wait, because Perform loops for as long as hold is true.
    operation->hold = false;
    manager.WaitForAllOperations();
    operation->Release();
}

TEST(PreloadManagerTest, CompletionCallbackRunsForALiveObjectAndCleanupAlways)
{
    NerraTest::EnsureObjectModel();
    Journal journal;
    PreloadManager manager;
    Object* target = Object::Produce(ClassID::EditorExtension, 0, kMemBaseObject, kCreateObjectDefault);
    ASSERT_NE(target, nullptr);

    CallbackLog withObject, withoutObject;
    TestOperation* first = new TestOperation(journal, "a", 0, true);
    TestOperation* second = new TestOperation(journal, "b");
    // The first callback names a live object and the second names instance ID 0, so the second
    // must be skipped while its cleanup still runs.
    first->SetCoroutineCallback(&RecordCallback, target->GetInstanceID(), &withObject, &RecordCleanup);
    second->SetCoroutineCallback(&RecordCallback, 0, &withoutObject, &RecordCleanup);
    manager.AddOperation(first);
    manager.AddOperation(second);
    manager.WaitForAllOperations();
    manager.UpdateMainThread(false);

    // The main-thread step of "a" comes before "b" is performed, so the queue does not move on
    // past an operation that still awaits integration.
    EXPECT_EQ(journal.Steps(), (std::vector<std::string>{ "perform a", "main a", "perform b" }));
    EXPECT_EQ(withObject.called, 1);
    EXPECT_EQ(withObject.object, target);
    EXPECT_EQ(withObject.cleaned, 1);
    EXPECT_EQ(withoutObject.called, 0);
    EXPECT_EQ(withoutObject.cleaned, 1);
    EXPECT_FALSE(first->HasCoroutineCallback());
    EXPECT_EQ(first->GetRefCount(), 1);
    first->Release();
    second->Release();
    DeleteObject(target);
}

TEST(PreloadManagerTest, AnOperationThatMustCompleteBlocksTheFrame)
{
    Journal journal;
    PreloadManager manager;
    TestOperation* operation = new TestOperation(journal, "blocking", 0, true);
    operation->mustComplete = true;
    manager.AddOperation(operation);
    // One frame step has to perform and integrate the operation; there is no wait or second update
    // to help it.
    manager.UpdatePreloading();
    EXPECT_TRUE(operation->IsDone());
    EXPECT_FALSE(manager.HasPendingOperations());
    operation->Release();
}

TEST(PreloadManagerTest, StopRunsAPendingMainThreadStepAndCancelsTheQueue)
{
    Journal journal;
    PreloadManager manager;
    // Priority 1 puts this one ahead of "queued", so it is the one that blocks the thread when
    // Stop is called.
    TestOperation* waiting = new TestOperation(journal, "waiting", 1, true);
    TestOperation* queued = new TestOperation(journal, "queued", 0);
    bool queuedDestroyed = false;
    queued->destroyed = &queuedDestroyed;
    CallbackLog log;
    queued->SetCoroutineCallback(&RecordCallback, 0, &log, &RecordCleanup);
    // Activation not allowed: the frame step leaves it waiting for integration.
    waiting->SetActivationAllowed(false);
    manager.AddOperation(waiting);
    manager.AddOperation(queued);
    queued->Release();
    manager.UpdateMainThread(false);
    for (int i = 0; i < 10000 && journal.Steps().empty(); ++i)
        Thread::Sleep(0.001);
    // Fifty more updates give a forbidden integration ample chance to happen; the journal must
    // still hold the single perform step.
    for (int i = 0; i < 50; ++i)
        manager.UpdateMainThread(false);
    EXPECT_EQ(journal.Steps(), std::vector<std::string>{ "perform waiting" });

    manager.Stop();
    EXPECT_FALSE(manager.IsRunning());
    std::vector<std::string> steps = journal.Steps();
    ASSERT_GE(steps.size(), 2u);
    // Stop runs the main-thread step although activation was never allowed, so a performed
    // operation is finished and not dropped.
    EXPECT_EQ(steps[1], "main waiting");
    EXPECT_TRUE(waiting->IsDone());
    EXPECT_EQ(waiting->GetRefCount(), 1);
    // The thread may have taken the second operation before it saw the stop; otherwise it was cancelled.
    if (steps.size() == 2)
    {
        EXPECT_EQ(log.called, 0);
        EXPECT_EQ(log.cleaned, 1);
    }
    // The test gave up its reference before Stop, so destruction shows that the manager let go of
    // its own, whichever way the race went.
    EXPECT_TRUE(queuedDestroyed);
    EXPECT_FALSE(manager.HasPendingOperations());
    waiting->Release();
}

TEST(PreloadManagerTest, AManagerWhoseThreadCannotStartStopsCleanly)
{
    Journal journal;
    bool destroyed = false;
    {
        UnstartablePreloadManager manager;
        TestOperation* operation = new TestOperation(journal, "never");
        operation->destroyed = &destroyed;
        CallbackLog log;
        operation->SetCoroutineCallback(&RecordCallback, 0, &log, &RecordCleanup);
        manager.AddOperation(operation);
        operation->Release();
        // Must return although no thread will ever perform the operation. By the end of Stop the
        // operation has to be cancelled: no callback, one cleanup, no reference left.
        manager.WaitForAllOperations();
        EXPECT_FALSE(manager.IsRunning());
        manager.Stop();
        EXPECT_EQ(log.called, 0);
        EXPECT_EQ(log.cleaned, 1);
        EXPECT_TRUE(destroyed);
        EXPECT_FALSE(manager.HasPendingOperations());
    }
    // Checked after the manager's destructor as well, so teardown may not perform the operation
    // either.
    EXPECT_TRUE(journal.Steps().empty());
}

TEST(PreloadManagerTest, TheThreadStartsAgainForWorkAfterAStop)
{
    Journal journal;
    PreloadManager manager;
    TestOperation* first = new TestOperation(journal, "1");
    manager.AddOperation(first);
    manager.WaitForAllOperations();
    manager.Stop();
    TestOperation* second = new TestOperation(journal, "2");
    // Adding and waiting is enough to bring the thread back after Stop. The journal shows that "1"
    // is not performed again.
    manager.AddOperation(second);
    manager.WaitForAllOperations();
    EXPECT_TRUE(second->IsDone());
    EXPECT_EQ(journal.Steps(), (std::vector<std::string>{ "perform 1", "perform 2" }));
    manager.Stop();
    first->Release();
    second->Release();
}
