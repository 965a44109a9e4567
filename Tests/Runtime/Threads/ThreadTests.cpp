/*
 * Starts real threads and checks how they run, stop, take priorities and call lifetime callbacks,
 * then how the locks and the semaphore behave between them. Entry functions get a pointer to a
 * record on the test's stack, write what they saw into it, and the test reads it after
 * WaitForExit. That join must therefore come before the record goes out of scope. Its argument
 * decides whether the thread is also told to quit, so an entry that polls for the quit signal has
 * to be joined with true. Expected errors are read from a log capture.
 */
#include "Runtime/Threads/Mutex.h"
#include "Runtime/Threads/Thread.h"
#include "Tests/Common/TestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <vector>

namespace
{
    TEST(ThreadTest, SleepIntervalSplitsSecondsAtMicrosecondResolution)
    {
        struct Case
        {
            double seconds;
            long long wholeSeconds;
            long nanoseconds;
        };
        // Anything below a microsecond is cut off, not rounded: 1.5 microseconds becomes 1000 ns
        // and 0.9 becomes 0.
        const Case cases[] = {
            {0.2, 0, 200000000},
            {1.5, 1, 500000000},
            {0.0000015, 0, 1000},
            {0.0000009, 0, 0},
            {3.0, 3, 0},
        };
        for (const Case& c : cases)
        {
            timespec interval = Thread::SleepInterval(c.seconds);
            EXPECT_EQ(c.wholeSeconds, (long long)interval.tv_sec) << c.seconds;
            EXPECT_EQ(c.nanoseconds, interval.tv_nsec) << c.seconds;
        }
    }

    TEST(ThreadTest, PriorityTableMapsToTheSchedulingRange)
    {
        // With a range of 1 to 99 and 50 as the last argument, level 2 gives that 50 and level 4
        // the top. Levels 3, -1 and 9 give the low end instead of an error.
        const int cases[][2] = {{0, 1}, {1, 25}, {2, 50}, {4, 99}, {3, 1}, {-1, 1}, {9, 1}};
        for (const auto& c : cases)
            EXPECT_EQ(c[1], Thread::SchedulingPriorityFor(c[0], 1, 99, 50)) << c[0];
    }

    // Both result flags start at the opposite of what the test expects, so an entry that never ran
    // cannot pass.
    struct RunRecord
    {
        std::atomic<bool> ranOnOtherThread{false};
        std::atomic<bool> ranOnMainThread{true};
        std::atomic<bool> release{false};
        Thread* thread = nullptr;
    };

    void* RecordingEntry(void* data)
    {
        RunRecord* record = static_cast<RunRecord*>(data);
        record->ranOnOtherThread = !Thread::EqualsCurrentThreadID(Thread::GetMainThreadID());
        record->ranOnMainThread = Thread::CurrentThreadIsMainThread();
        // Keeps the thread alive until the test has seen IsRunning return true; a shorter entry
        // could end first.
        while (!record->release)
            Thread::Sleep(0.001);
        return nullptr;
    }

    // Takes its own Thread as data and returns only once quit is signaled, so WaitForExit(false)
    // on it would block forever.
    void* UntilQuit(void* data)
    {
        Thread* thread = static_cast<Thread*>(data);
        while (!thread->IsQuitSignaled())
            Thread::Sleep(0.001);
        return nullptr;
    }

    TEST(ThreadTest, RunsEntryOnItsOwnThreadAndJoins)
    {
        EXPECT_TRUE(Thread::CurrentThreadIsMainThread());
        RunRecord record;
        Thread thread;
        EXPECT_EQ(kNormalPriority, thread.GetPriority());
        EXPECT_FALSE(thread.IsRunning());
        ASSERT_TRUE(thread.Run(&RecordingEntry, &record));
        EXPECT_TRUE(thread.IsRunning());
        // Must come before the join: passing false sends no quit signal, and the entry would wait
        // for the release without end.
        record.release = true;
        thread.WaitForExit(false);
        EXPECT_FALSE(thread.IsRunning());
        EXPECT_FALSE(thread.IsQuitSignaled());
        EXPECT_TRUE(record.ranOnOtherThread);
        EXPECT_FALSE(record.ranOnMainThread);
    }

    TEST(ThreadTest, WaitForExitWithQuitStopsAPollingThreadAndItCanRunAgain)
    {
        Thread thread;
        for (int round = 0; round < 2; ++round)
        {
            // The last argument is the stack size, here 256 KB.
            ASSERT_TRUE(thread.Run(&UntilQuit, &thread, 256 * 1024));
            // In the second round the flag is still set from the first, so Run has to clear it or
            // the entry would return at once.
            EXPECT_FALSE(thread.IsQuitSignaled());
            thread.WaitForExit(true);
            EXPECT_TRUE(thread.IsQuitSignaled());
            EXPECT_FALSE(thread.IsRunning());
        }
    }

    TEST(ThreadTest, SetPriorityOnAThreadNotRunningChangesNothing)
    {
        Thread thread;
        // The thread has not been started, so this call must leave the priority at normal, unlike
        // SetStoredPriority below.
        thread.SetPriority(kHighPriority);
        EXPECT_EQ(kNormalPriority, thread.GetPriority());
        // A priority stored before Run is kept and applied at start.
        thread.SetStoredPriority(kLowPriority);
        // Begins before Run so that errors logged while applying the stored priority or changing
        // it on the live thread are counted too.
        NerraTest::LogCapture capture;
        ASSERT_TRUE(thread.Run(&UntilQuit, &thread));
        EXPECT_EQ(kLowPriority, thread.GetPriority());
        thread.SetPriority(kBelowNormalPriority);
        EXPECT_EQ(kBelowNormalPriority, thread.GetPriority());
        thread.WaitForExit(true);
        EXPECT_EQ(0u, capture.Count(LogType_Error));
    }

    std::atomic<int> s_StartCalls{0};
    std::atomic<int> s_ExitCalls{0};
    std::atomic<int> s_StartsSeenByEntry{0};
    void OnStart() { ++s_StartCalls; }
    void OnExit() { ++s_ExitCalls; }
    void* SeeStart(void*)
    {
        // Copies the count as it stands on entry; 1 proves the start callback ran before the entry
        // and not just at some point.
        s_StartsSeenByEntry = s_StartCalls.load();
        return nullptr;
    }

    TEST(ThreadTest, LifetimeCallbacksRunAroundTheEntry)
    {
        s_StartCalls = 0;
        s_ExitCalls = 0;
        SetThreadLifetimeCallbacks(&OnStart, &OnExit);
        Thread thread;
        thread.Run(&SeeStart, nullptr);
        thread.WaitForExit(false);
        // The callbacks apply to the whole process, so they are removed before other tests start
        // threads.
        SetThreadLifetimeCallbacks(nullptr, nullptr);
        EXPECT_EQ(1, s_StartsSeenByEntry.load());
        EXPECT_EQ(1, s_StartCalls.load());
        // Read right after the join, so the exit callback must have run before WaitForExit
        // returned.
        EXPECT_EQ(1, s_ExitCalls.load());
    }

    // The value -1 means the probe has not run, which tells a missing answer from a 0.
    struct MutexProbe
    {
        Mutex* mutex;
        std::atomic<int> lockedElsewhere{-1};
        std::atomic<int> tryLock{-1};
    };

    void* ProbeMutex(void* data)
    {
        MutexProbe* probe = static_cast<MutexProbe*>(data);
        // Asked before TryLock, since a successful TryLock would make this thread the holder and
        // change the answer.
        probe->lockedElsewhere = probe->mutex->IsLockedElsewhere() ? 1 : 0;
        probe->tryLock = probe->mutex->TryLock() ? 1 : 0;
        if (probe->tryLock == 1)
            probe->mutex->Unlock();
        return nullptr;
    }

    TEST(MutexTest, RecursiveAndSeenLockedOnlyByOtherThreads)
    {
        Mutex mutex;
        mutex.Lock();
        mutex.Lock();
        // This succeeds for the owner and adds a third level of locking, which is why three
        // unlocks follow.
        EXPECT_TRUE(mutex.TryLock());
        EXPECT_FALSE(mutex.IsLockedElsewhere());

        MutexProbe probe;
        probe.mutex = &mutex;
        Thread thread;
        thread.Run(&ProbeMutex, &probe);
        thread.WaitForExit(false);
        EXPECT_EQ(1, probe.lockedElsewhere.load());
        EXPECT_EQ(0, probe.tryLock.load());

        mutex.Unlock();
        mutex.Unlock();
        mutex.Unlock();
        // The same probe runs again after the last unlock and overwrites both answers, which now
        // must be reversed.
        thread.Run(&ProbeMutex, &probe);
        thread.WaitForExit(false);
        EXPECT_EQ(0, probe.lockedElsewhere.load());
        EXPECT_EQ(1, probe.tryLock.load());
    }

    struct SharedCounter
    {
        Mutex mutex;
        // Deliberately not atomic: only the mutex protects it, so two threads inside at once could
        // lose an increment.
        int counter = 0;
        std::atomic<int> holders{ 0 };
        std::atomic<int> overlaps{ 0 };
    };

    void* CountUnderMutex(void* data)
    {
        SharedCounter* shared = static_cast<SharedCounter*>(data);
        for (int i = 0; i < 20000; ++i)
        {
            MutexAutoLock outer(shared->mutex);
            // fetch_add returns the count before the addition, so anything but 0 means another
            // thread is inside the lock.
            if (shared->holders.fetch_add(1) != 0)
                ++shared->overlaps;
            {
                // Taken again by its holder (recursive), and given back only by the outer unlock.
                MutexAutoLock inner(shared->mutex);
                ++shared->counter;
            }
            // Every few rounds the holder stays long enough for the others to go to sleep.
            if (i % 1000 == 0)
                Thread::Sleep(0.001);
            // Lowered while the outer lock is still held; after the unlock, the next holder could
            // see the old count and report a false overlap.
            shared->holders.fetch_sub(1);
        }
        return nullptr;
    }

    TEST(MutexTest, ExcludesContendingThreadsThatSpinAndSleep)
    {
        SharedCounter shared;
        std::vector<Thread> threads(6);
        for (Thread& thread : threads)
            thread.Run(&CountUnderMutex, &shared);
        for (Thread& thread : threads)
            thread.WaitForExit(false);
        // 6 threads times 20000 rounds.
        EXPECT_EQ(120000, shared.counter);
        EXPECT_EQ(0, shared.overlaps.load());
        EXPECT_FALSE(shared.mutex.IsLockedElsewhere());
    }

    struct FastMutexProbe
    {
        FastMutex mutex;
        std::atomic<bool> acquired{false};
        int counter = 0;
    };

    void* TakeFastMutex(void* data)
    {
        FastMutexProbe* probe = static_cast<FastMutexProbe*>(data);
        probe->mutex.Lock();
        probe->acquired = true;
        probe->mutex.Unlock();
        return nullptr;
    }

    void* CountUnderFastMutex(void* data)
    {
        FastMutexProbe* probe = static_cast<FastMutexProbe*>(data);
        for (int i = 0; i < 20000; ++i)
        {
            FastMutexAutoLock lock(probe->mutex);
            ++probe->counter;
        }
        return nullptr;
    }

    TEST(FastMutexTest, SecondLockerWaitsUntilUnlock)
    {
        FastMutexProbe probe;
        probe.mutex.Lock();
        Thread thread;
        thread.Run(&TakeFastMutex, &probe);
        // Gives the thread time to reach Lock. If it is slower than that, the check below still
        // passes, so a busy machine cannot cause a false failure.
        Thread::Sleep(0.05);
        EXPECT_FALSE(probe.acquired);
        // Has to precede the join, because the thread cannot finish while this lock is held.
        probe.mutex.Unlock();
        thread.WaitForExit(false);
        EXPECT_TRUE(probe.acquired);
    }

    TEST(FastMutexTest, ExcludesConcurrentCounters)
    {
        FastMutexProbe probe;
        std::vector<Thread> threads(4);
        for (Thread& thread : threads)
            thread.Run(&CountUnderFastMutex, &probe);
        for (Thread& thread : threads)
            thread.WaitForExit(false);
        // 4 threads times 20000 increments of a plain int, so a lost update shows as a lower
        // total.
        EXPECT_EQ(80000, probe.counter);
    }

    TEST(SemaphoreTest, StoresSignalsForLaterWaits)
    {
        NerraTest::LogCapture capture;
        Semaphore semaphore;
        // Both signals come before any wait and no other thread exists to send more, so the second
        // wait would hang if they were merged into one.
        semaphore.Signal();
        semaphore.Signal();
        semaphore.WaitForSignal();
        semaphore.WaitForSignal();
        EXPECT_EQ(0u, capture.Count());
    }
}

#include <cstdio>
#include <sys/resource.h>
#include <unistd.h>

namespace
{
    void* ReturnAtOnce(void*) { return nullptr; }

    // In a child process whose address space cannot take a 1 GB stack: the creation fails, is reported,
    // and joining returns at once.
    void RunWithoutRoomForTheStack()
    {
        long pages = 0;
        FILE* statm = fopen("/proc/self/statm", "r");
        // Exit code 3 sets a failed setup apart from 1, which means a check on the thread failed.
        if (statm == nullptr || fscanf(statm, "%ld", &pages) != 1)
            _exit(3);
        fclose(statm);
        // The first statm field is the current address space in pages. The limit leaves 64 MB
        // above it: 50000 pages of 4096 bytes give 204800000 + 67108864 = 271908864 bytes, far too
        // little for a 1 GB stack.
        rlim_t limit = (rlim_t)pages * (rlim_t)sysconf(_SC_PAGESIZE) + (64u << 20);
        rlimit bound = {limit, limit};
        setrlimit(RLIMIT_AS, &bound);
        NerraTest::LogCapture capture;
        Thread thread;
        thread.SetName("Big");
        bool started = thread.Run(&ReturnAtOnce, nullptr, 1u << 30);
        bool running = thread.IsRunning();
        // No thread exists to answer the quit signal or be joined, so this must return for the
        // child to reach its exit.
        thread.WaitForExit(true);
        bool reported = capture.HasError("Failed to create thread 'Big'");
        // Ends the child at once with the outcome as its code, without running exit handlers or
        // destructors under the lowered limit.
        _exit(!started && !running && reported ? 0 : 1);
    }

    TEST(ThreadDeathTest, FailedCreationIsReportedAndNotWaitedFor)
    {
        // This style starts the test program afresh for the child instead of continuing from a
        // bare fork, which matters when threads may already exist. The limit binds only that
        // child.
        GTEST_FLAG_SET(death_test_style, "threadsafe");
        EXPECT_EXIT(RunWithoutRoomForTheStack(), ::testing::ExitedWithCode(0), "");
    }
}

namespace
{
    void* JoinSelf(void* data)
    {
        static_cast<Thread*>(data)->WaitForExit(false);
        return nullptr;
    }

    TEST(ThreadTest, JoiningItselfIsReported)
    {
        NerraTest::LogCapture capture;
        Thread thread;
        thread.SetName("Selfish");
        ASSERT_TRUE(thread.Run(&JoinSelf, &thread));
        // Polls instead of joining, which keeps this thread out of WaitForExit while the entry
        // makes its own call.
        while (thread.IsRunning())
            Thread::Sleep(0.001);
        EXPECT_TRUE(capture.HasError("***Thread 'Selfish' tried to join itself!***"));
        EXPECT_TRUE(capture.HasError("Error joining threads: "));
        // The handle was given up: joining from here returns at once.
        thread.WaitForExit(false);
        // Both errors come from the self-join, so the second WaitForExit must add none.
        EXPECT_EQ(2u, capture.Count(LogType_Error));
    }
}
