#pragma once
// Short independent jobs on a pool of worker threads. A caller creates a group, adds jobs and waits for
// the group exactly once; while waiting it runs the group's remaining jobs itself.

#include "Runtime/Allocator/dynamic_array.h"
#include "Runtime/Threads/Mutex.h"
#include "Runtime/Threads/Semaphore.h"
#include "Runtime/Threads/Thread.h"

#include <cstdint>

typedef int JobGroupID;
typedef intptr_t (*JobFunction)(void* userData);

class JobScheduler
{
public:
    enum
    {
        kMaxWorkers = 128,
        kJobArrayGranularity = 256,
        // Checks of the group table an idle worker makes before it sleeps (about 20 microseconds).
        kIdlePollCount = 100,
    };

    JobScheduler(int workerCount, int groupCount, int firstProcessor = -1);
    ~JobScheduler();
    JobScheduler(const JobScheduler&) = delete;
    JobScheduler& operator=(const JobScheduler&) = delete;

    // A group for at most maxJobs jobs, or -1 (reported) when every slot is taken.
    JobGroupID CreateGroup(int maxJobs);
    // False (reported) for an invalid group id. Without workers the job runs here and now.
    bool AddJob(JobGroupID group, JobFunction function, void* userData, intptr_t* result = nullptr);
    // Returns when every job of the group has finished; the group is free afterwards.
    void WaitGroup(JobGroupID group);

    int GetWorkerCount() const { return m_WorkerCount; }
    int GetGroupCount() const { return m_GroupCount; }

    // Workers of the process-wide scheduler for a processor count: one less, at most 128.
    static int WorkerCountForProcessors(int processors);

private:
    struct JobInfo
    {
        JobFunction function;
        void* userData;
        intptr_t* result;
    };

    // The counters that different threads write sit on cache lines of their own.
    struct JobGroup
    {
        alignas(64) int state; // -1 free, else 1 + jobs added and not finished
        int activeWorkers;
        alignas(64) int nextJob;
        alignas(64) int jobCount;
        dynamic_array<JobInfo> jobs;
        Semaphore doneSemaphore;
    };

    static void* WorkerLoop(void* data);
    bool FetchNextJob(int& currentGroup, JobInfo*& job);
    bool ClaimJob(JobGroup& group, JobInfo*& job);
    void ExecuteJob(JobGroup& group, const JobInfo& job);
    bool AnyJobPending() const;
    bool PollForJobs() const;
    // Takes one from the idle count when it is above 0: the taker then wakes one sleeper, or itself.
    bool TakeIdleCount();

    JobGroup* m_Groups;
    int m_GroupCount;
    int m_WorkerCount;
    Thread* m_Workers;
    bool m_Quit;
    FastMutex m_Lock;
    Semaphore m_WakeSemaphore;
    int m_IdleWorkers;
    int m_LastGroup;
};

// The process-wide scheduler, created when the graphics device starts; a negative worker count takes
// the processor count's.
void CreateJobScheduler(int workerCount = -1);
void DestroyJobScheduler();
JobScheduler* GetJobScheduler();
