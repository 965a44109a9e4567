/*
 * Runs batches of small jobs through a scheduler and checks their results, which threads ran them
 * and how group slots are handed out and returned. Each test follows the same path: create a
 * group, add jobs with a function and a data pointer, then wait for the group before reading what
 * the jobs wrote. Shared state is atomic where several threads write it, while plain state is left
 * to jobs on the calling thread or to values set before the first job is added. The first test
 * uses the global scheduler; the later tests that run jobs build their own, with a chosen worker
 * count and group limit.
 */
#include "Runtime/Threads/Jobs/JobScheduler.h"
#include "Runtime/Platform/Platform.h"
#include "Tests/Common/TestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <vector>

namespace
{
    struct SquareJob
    {
        // Also the job's index, so the expected result can be worked out again from its position.
        intptr_t input;
        std::atomic<int>* onMainThread;
        std::atomic<int>* onWorkers;
        std::atomic<int>* namedWorkers;
    };

    intptr_t Square(void* data)
    {
        SquareJob* job = static_cast<SquareJob*>(data);
        if (Thread::CurrentThreadIsMainThread())
            ++*job->onMainThread;
        else
        {
            ++*job->onWorkers;
            // Linux thread names take at most 16 bytes with the terminator, so this buffer holds
            // any of them.
            char name[16] = {};
            pthread_getname_np(pthread_self(), name, sizeof(name));
            if (strcmp(name, "NerraWorker") == 0)
                ++*job->namedWorkers;
        }
        // The added 1 keeps every result at 1 or more: input 0 gives 1, which differs from both
        // the -1 the slots start with and a zeroed slot.
        return job->input * job->input + 1;
    }

    TEST(JobSchedulerTest, SixteenGroupsOfTenThousandJobsComplete)
    {
        const int kGroups = 16;
        const int kJobs = 10000;
        CreateJobScheduler();
        JobScheduler* scheduler = GetJobScheduler();
        ASSERT_NE(nullptr, scheduler);
        EXPECT_EQ(JobScheduler::WorkerCountForProcessors(GetProcessorCount()), scheduler->GetWorkerCount());
        EXPECT_EQ(16, scheduler->GetGroupCount());

        std::atomic<int> onMainThread{0}, onWorkers{0}, namedWorkers{0};
        // Sized once and never grown, because the scheduler is given pointers into both vectors
        // that must stay valid until the groups have been waited for.
        std::vector<SquareJob> jobs((size_t)kGroups * kJobs);
        std::vector<intptr_t> results(jobs.size(), -1);
        JobGroupID groups[kGroups];
        for (int g = 0; g < kGroups; ++g)
        {
            groups[g] = scheduler->CreateGroup(kJobs);
            ASSERT_NE(-1, groups[g]);
        }
        for (int g = 0; g < kGroups; ++g)
        {
            for (int j = 0; j < kJobs; ++j)
            {
                // Each group owns a block of 10000 entries: group 2, job 5 uses index 20005, so no
                // two jobs share a result slot.
                size_t index = (size_t)g * kJobs + j;
                jobs[index] = SquareJob{(intptr_t)index, &onMainThread, &onWorkers, &namedWorkers};
                ASSERT_TRUE(scheduler->AddJob(groups[g], &Square, &jobs[index], &results[index]));
            }
        }
        // Waiting in the reverse order of creation shows that a group can be waited for while
        // older ones are still pending.
        for (int g = kGroups - 1; g >= 0; --g)
            scheduler->WaitGroup(groups[g]);

        for (size_t i = 0; i < results.size(); ++i)
            ASSERT_EQ((intptr_t)(i * i + 1), results[i]) << i;
        // Each job raises exactly one of the two counters, so a lost or repeated job changes the
        // total of 160000.
        EXPECT_EQ(kGroups * kJobs, onMainThread + onWorkers);
        // On a single processor there are no workers and every job runs on the main thread, so
        // these checks would not hold.
        if (scheduler->GetWorkerCount() > 0)
        {
            EXPECT_GT(onWorkers.load(), 0);
            EXPECT_EQ(onWorkers.load(), namedWorkers.load());
        }
        // Every slot is free again.
        std::vector<JobGroupID> again;
        // The table has 16 slots, so one slot kept by the waits above would make a creation here
        // return -1. The groups have room for one job but get none, and waiting for them must
        // still return.
        for (int g = 0; g < kGroups; ++g)
            again.push_back(scheduler->CreateGroup(1));
        for (JobGroupID id : again)
        {
            EXPECT_NE(-1, id);
            scheduler->WaitGroup(id);
        }
        DestroyJobScheduler();
        EXPECT_EQ(nullptr, GetJobScheduler());
    }

    struct HelpState
    {
        std::atomic<bool> mainRan{false};
        std::atomic<bool> gaveUp{false};
        std::atomic<int> done{0};
    };

    // A worker stays inside its job until the waiting thread has run one of the others.
    intptr_t NeedsTheWaiter(void* data)
    {
        HelpState* state = static_cast<HelpState*>(data);
        if (Thread::CurrentThreadIsMainThread())
            state->mainRan = true;
        else
        {
            // The limit of 20000 sleeps of 0.5 ms, about 10 seconds, turns a waiter that never
            // helps into a failed check instead of a hang.
            for (int i = 0; i < 20000 && !state->mainRan; ++i)
                Thread::Sleep(0.0005);
            if (!state->mainRan)
                state->gaveUp = true;
        }
        ++state->done;
        return 0;
    }

    TEST(JobSchedulerTest, WaitingThreadRunsTheGroupsJobs)
    {
        for (int round = 0; round < 20; ++round)
        {
            // With a single worker held inside its first job, the other jobs can only move forward
            // if WaitGroup runs them on this thread.
            JobScheduler scheduler(1, 4);
            HelpState state;
            JobGroupID group = scheduler.CreateGroup(8);
            for (int i = 0; i < 8; ++i)
                scheduler.AddJob(group, &NeedsTheWaiter, &state);
            scheduler.WaitGroup(group);
            EXPECT_EQ(8, state.done.load());
            EXPECT_TRUE(state.mainRan);
            EXPECT_FALSE(state.gaveUp);
        }
    }

    // Has no lock: its users either run jobs on the calling thread or expect them to be refused.
    // Each clears it first, since it outlives a test.
    std::vector<int> s_Order;
    intptr_t RecordOrder(void* data)
    {
        // The pointer itself carries the number and is never dereferenced.
        s_Order.push_back((int)(intptr_t)data);
        return (intptr_t)data * 10;
    }

    TEST(JobSchedulerTest, WithoutWorkersJobsRunInsideAddJob)
    {
        s_Order.clear();
        JobScheduler scheduler(0, 16);
        JobGroupID group = scheduler.CreateGroup(3);
        intptr_t results[3] = {};
        for (intptr_t i = 0; i < 3; ++i)
        {
            scheduler.AddJob(group, &RecordOrder, (void*)i, &results[i]);
            // Checked before WaitGroup, so the job must have finished by the time AddJob returns.
            // For i = 2 the order holds 3 entries and the result is 20.
            EXPECT_EQ((size_t)i + 1, s_Order.size());
            EXPECT_EQ(i * 10, results[i]);
        }
        scheduler.WaitGroup(group);
        EXPECT_EQ((std::vector<int>{0, 1, 2}), s_Order);
    }

    TEST(JobSchedulerTest, GroupTableLimitsAndInvalidIdsAreReported)
    {
        NerraTest::LogCapture capture;
        JobScheduler scheduler(2, 16);
        std::vector<JobGroupID> groups;
        // A group with room for no jobs still takes a slot, so these 16 fill the table and the
        // next creation fails.
        for (int i = 0; i < 16; ++i)
            groups.push_back(scheduler.CreateGroup(0));
        EXPECT_EQ(0u, capture.Count());
        EXPECT_EQ(-1, scheduler.CreateGroup(4));
        EXPECT_TRUE(capture.HasError("JobScheduler: too many job groups"));

        s_Order.clear();
        // The value a failed CreateGroup returns, and the first number past a table of 16.
        for (JobGroupID bad : {-1, 16})
        {
            capture.Clear();
            EXPECT_FALSE(scheduler.AddJob(bad, &RecordOrder, nullptr));
            scheduler.WaitGroup(bad);
            // One error from AddJob and one from WaitGroup; clearing the capture for each id keeps
            // the counts apart.
            EXPECT_EQ(2u, capture.Count(LogType_Error));
            EXPECT_TRUE(capture.HasError("Invalid job group ID"));
        }
        EXPECT_TRUE(s_Order.empty());
        // Empty groups are freed without waiting.
        for (JobGroupID id : groups)
            scheduler.WaitGroup(id);
        JobGroupID reused = scheduler.CreateGroup(1);
        EXPECT_NE(-1, reused);
        scheduler.WaitGroup(reused);
    }

    intptr_t AddOne(void* data)
    {
        static_cast<std::atomic<int>*>(data)->fetch_add(1);
        return 1;
    }

    TEST(JobSchedulerTest, SlotsAreReusedAcrossManyRounds)
    {
        JobScheduler scheduler(3, 16);
        std::atomic<int> counter{0};
        int expected = 0;
        for (int round = 0; round < 300; ++round)
        {
            // Varies the size from 0 to 699: round 0 has empty groups, round 18 has 666 jobs and
            // round 19 wraps from 703 to 3.
            int jobs = (round * 37) % 700;
            JobGroupID a = scheduler.CreateGroup(jobs);
            JobGroupID b = scheduler.CreateGroup(jobs);
            ASSERT_NE(-1, a);
            ASSERT_NE(-1, b);
            ASSERT_NE(a, b);
            for (int i = 0; i < jobs; ++i)
            {
                scheduler.AddJob(a, &AddOne, &counter);
                scheduler.AddJob(b, &AddOne, &counter);
            }
            expected += 2 * jobs;
            // Two groups are live at once and the newer is waited for first. The exact total is
            // only due after both waits.
            scheduler.WaitGroup(b);
            scheduler.WaitGroup(a);
            ASSERT_EQ(expected, counter.load()) << round;
        }
    }

    struct GatherState
    {
        // A plain int, which is fine because it is set before the first job is added and only read
        // afterwards.
        int threads = 0;
        // Counts arrivals and is never lowered, so jobs that start after the target is reached
        // pass straight through, and it ends at the full 32.
        std::atomic<int> inside{0};
        std::atomic<bool> gaveUp{false};
    };

    // Each job holds on until the waiting thread and every worker are inside one.
    intptr_t WaitsForEveryThread(void* data)
    {
        GatherState* state = static_cast<GatherState*>(data);
        ++state->inside;
        for (int i = 0; i < 20000 && state->inside.load() < state->threads; ++i)
            Thread::Sleep(0.0005);
        if (state->inside.load() < state->threads)
            state->gaveUp = true;
        return 0;
    }

    // Jobs added to a sleeping pool reach every worker: the adding thread wakes one and each woken
    // worker the next while jobs wait.
    TEST(JobSchedulerTest, JobsForASleepingPoolReachEveryWorker)
    {
        const int kWorkers = 4;
        for (int round = 0; round < 3; ++round)
        {
            JobScheduler scheduler(kWorkers, 4);
            // Long enough for the idle workers to stop polling and sleep.
            Thread::Sleep(0.05);
            GatherState state;
            // The extra one is the test thread, which enters a job from WaitGroup. All 5 must be
            // inside together, so a worker left asleep makes the others time out.
            state.threads = kWorkers + 1;
            JobGroupID group = scheduler.CreateGroup(32);
            for (int i = 0; i < 32; ++i)
                scheduler.AddJob(group, &WaitsForEveryThread, &state);
            scheduler.WaitGroup(group);
            EXPECT_FALSE(state.gaveUp) << round;
            EXPECT_EQ(32, state.inside.load()) << round;
        }
    }

    TEST(JobSchedulerTest, WorkerCountIsOneLessThanProcessorsUpTo128)
    {
        // One processor is left for the main thread, giving 0 workers on a single one. The cap
        // applies from 129 upwards.
        const int cases[][2] = {{200, 128}, {129, 128}, {128, 127}, {2, 1}, {1, 0}};
        for (const auto& c : cases)
            EXPECT_EQ(c[1], JobScheduler::WorkerCountForProcessors(c[0])) << c[0];
    }
}
