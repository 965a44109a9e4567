/*
 * Runs small jobs on a pool of worker threads, gathered in groups that a caller can wait for.
 * CreateGroup reserves a slot, AddJob publishes jobs in it and wakes sleeping workers, and
 * WaitGroup helps with the remaining jobs, waits for those still running and frees the slot. Jobs
 * are claimed by advancing a counter without a lock; the scheduler's lock covers only the choice
 * of slots and a worker's move between groups. A slot's state is -1 when free, otherwise the
 * number of unfinished jobs plus one for the owner until WaitGroup. Without workers, AddJob runs
 * the job itself.
 */
#include "Runtime/Threads/Jobs/JobScheduler.h"

#include "Runtime/Platform/Platform.h"
#include "Runtime/Utilities/Log.h"

#include <cstdlib>
#include <new>

namespace
{
    const int kProcessGroupCount = 16;
    JobScheduler* s_JobScheduler = nullptr;

    int AtomicAdd(int* value, int amount)
    {
        return __atomic_add_fetch(value, amount, __ATOMIC_SEQ_CST);
    }

    int AtomicLoad(const int* value)
    {
        return __atomic_load_n(value, __ATOMIC_SEQ_CST);
    }
}

// Leaves one processor for the thread that hands out the work: 4 give 3 workers, while 1 gives 0,
// which makes AddJob run jobs in place.
int JobScheduler::WorkerCountForProcessors(int processors)
{
    int workers = processors - 1;
    if (workers < 0)
        return 0;
    return workers > kMaxWorkers ? kMaxWorkers : workers;
}

JobScheduler::JobScheduler(int workerCount, int groupCount, int firstProcessor)
    : m_Groups(nullptr)
    , m_GroupCount(groupCount)
    , m_WorkerCount(workerCount < 0 ? 0 : workerCount)
    , m_Workers(nullptr)
    , m_Quit(false)
    , m_IdleWorkers(0)
    , m_LastGroup(0)
{
    // The groups must be complete before the first worker starts, since a worker scans them all at
    // once.
    void* groupMemory = AllocateMemory(sizeof(JobGroup) * (size_t)groupCount, kMemThread, alignof(JobGroup));
    m_Groups = static_cast<JobGroup*>(groupMemory);
    for (int i = 0; i < groupCount; ++i)
    {
        JobGroup* group = new (&m_Groups[i]) JobGroup();
        group->state = -1;
        group->activeWorkers = 0;
        group->nextJob = 0;
        group->jobCount = 0;
    }

    if (m_WorkerCount >= 1)
    {
        void* workerMemory = AllocateMemory(sizeof(Thread) * (size_t)m_WorkerCount, kMemThread, alignof(Thread));
        m_Workers = static_cast<Thread*>(workerMemory);
        for (int i = 0; i < m_WorkerCount; ++i)
        {
            Thread* worker = new (&m_Workers[i]) Thread();
            worker->SetName("NerraWorker");
            // With firstProcessor 2 and three workers the last argument is 2, 3 and 4; a negative
            // firstProcessor passes -1 for each worker.
            worker->Run(&JobScheduler::WorkerLoop, this, 0, firstProcessor < 0 ? -1 : firstProcessor + i);
        }
    }
}

JobScheduler::~JobScheduler()
{
    if (m_WorkerCount >= 1)
    {
        // Set before the signals, so that a woken worker sees it and leaves its loop. One signal
        // per worker covers the case that all are asleep. Jobs not yet claimed by then are not run
        // by the workers.
        __atomic_store_n(&m_Quit, true, __ATOMIC_SEQ_CST);
        __atomic_thread_fence(__ATOMIC_SEQ_CST);
        for (int i = 0; i < m_WorkerCount; ++i)
            m_WakeSemaphore.Signal();
        // The groups below may be destroyed only after the last worker has left them.
        for (int i = 0; i < m_WorkerCount; ++i)
            m_Workers[i].WaitForExit(true);
        for (int i = m_WorkerCount - 1; i >= 0; --i)
            m_Workers[i].~Thread();
        FreeMemory(m_Workers, kMemThread);
        m_Workers = nullptr;
    }
    for (int i = m_GroupCount - 1; i >= 0; --i)
        m_Groups[i].~JobGroup();
    FreeMemory(m_Groups, kMemThread);
    m_Groups = nullptr;
}

JobGroupID JobScheduler::CreateGroup(int maxJobs)
{
    m_Lock.Lock();
    // Prefers a free slot that no worker is still attached to, as it needs no waiting; the second
    // pass takes any free slot. Returns -1 if there is none.
    int chosen = -1;
    for (int i = 0; i < m_GroupCount && chosen < 0; ++i)
        if (AtomicLoad(&m_Groups[i].state) == -1 && AtomicLoad(&m_Groups[i].activeWorkers) == 0)
            chosen = i;
    for (int i = 0; i < m_GroupCount && chosen < 0; ++i)
        if (AtomicLoad(&m_Groups[i].state) == -1)
            chosen = i;
    if (chosen < 0)
    {
        m_Lock.Unlock();
        ErrorString("JobScheduler: too many job groups");
        return -1;
    }

    JobGroup& group = m_Groups[chosen];
    // The 1 is the owner's share. It keeps jobs that finish before WaitGroup from bringing the
    // state to 0 and signalling too early.
    __atomic_store_n(&group.state, 1, __ATOMIC_SEQ_CST);
    // Workers that took this slot's last jobs have not looked elsewhere yet.
    while (AtomicLoad(&group.activeWorkers) != 0)
    {
        // A worker detaches inside FetchNextJob under this lock, so the lock must be let go for
        // the count to fall. An attached worker could otherwise claim from the slot without the
        // lock while its counters and array are reset.
        m_Lock.Unlock();
        m_Lock.Lock();
    }
    __atomic_store_n(&group.nextJob, 0, __ATOMIC_SEQ_CST);
    __atomic_store_n(&group.jobCount, 0, __ATOMIC_SEQ_CST);
    size_t wanted = maxJobs < 0 ? 0 : (size_t)maxJobs;
    // Capacity is rounded up to a whole multiple of the granularity, while the size is exactly
    // maxJobs. AddJob does not grow the array, so a group takes no more than maxJobs jobs.
    size_t rounded = (wanted + kJobArrayGranularity - 1) / kJobArrayGranularity * kJobArrayGranularity;
    group.jobs.reserve(rounded);
    group.jobs.resize_uninitialized(wanted);
    m_Lock.Unlock();
    return chosen;
}

bool JobScheduler::AddJob(JobGroupID groupID, JobFunction function, void* userData, intptr_t* result)
{
    // Checked before the group ID: without workers the job runs here and the group's counters are
    // not touched.
    if (m_WorkerCount < 1)
    {
        intptr_t value = function(userData);
        if (result != nullptr)
            *result = value;
        return true;
    }
    if (groupID < 0 || groupID >= m_GroupCount)
    {
        ErrorString("Invalid job group ID");
        return false;
    }
    JobGroup& group = m_Groups[groupID];
    // The state rises before the job becomes visible. Otherwise a fast worker could finish it and
    // take the state from 1 to 0 while the owner is still adding.
    AtomicAdd(&group.state, 1);
    // A plain read followed by a separate increment, so only one thread at a time may add to a
    // group. The entry is written before the count goes up, because a claimer reads it as soon as
    // the count covers it.
    int index = group.jobCount;
    group.jobs[index] = JobInfo{function, userData, result};
    int count = AtomicAdd(&group.jobCount, 1);

    // A busy pool has no idle worker: then the claim counter is not even read.
    if (AtomicLoad(&m_IdleWorkers) <= 0)
        return true;
    // No more wake-ups than unclaimed jobs: with 5 added and 3 claimed, at most 2 workers are
    // signalled.
    int wakes = count - AtomicLoad(&group.nextJob);
    while (wakes > 0 && TakeIdleCount())
    {
        m_WakeSemaphore.Signal();
        --wakes;
    }
    return true;
}

bool JobScheduler::TakeIdleCount()
{
    if (AtomicLoad(&m_IdleWorkers) <= 0)
        return false;
    // Two callers may both read 1 here; one gets 0 and wins, the other gets -1 and gives its
    // decrement back. A win is used either for one signal or by a worker to skip its own sleep.
    if (AtomicAdd(&m_IdleWorkers, -1) < 0)
    {
        AtomicAdd(&m_IdleWorkers, 1);
        return false;
    }
    return true;
}

bool JobScheduler::ClaimJob(JobGroup& group, JobInfo*& job)
{
    int next = AtomicLoad(&group.nextJob);
    for (;;)
    {
        if (next >= AtomicLoad(&group.jobCount))
            return false;
        // On failure the exchange loads the current counter into next, and the loop checks it
        // against the count again. The counter therefore never passes jobCount, and no two threads
        // get the same job.
        if (__atomic_compare_exchange_n(&group.nextJob, &next, next + 1, false, __ATOMIC_SEQ_CST, __ATOMIC_SEQ_CST))
        {
            job = &group.jobs[next];
            return true;
        }
    }
}

bool JobScheduler::FetchNextJob(int& currentGroup, JobInfo*& job)
{
    // Short path without the lock: the worker stays attached to its group as long as that is still
    // the last one used.
    if (currentGroup != -1 && currentGroup == AtomicLoad(&m_LastGroup) && ClaimJob(m_Groups[currentGroup], job))
        return true;

    // Detaching, claiming and attaching happen under one lock, so CreateGroup cannot see a slot
    // between these steps.
    FastMutexAutoLock lock(m_Lock);
    if (currentGroup != -1)
        AtomicAdd(&m_Groups[currentGroup].activeWorkers, -1);
    // Starts at the last group used and wraps round: with 16 groups and a start at 14 the order is
    // 14, 15, 0 and on to 13.
    int index = AtomicLoad(&m_LastGroup);
    for (int tried = 0; tried < m_GroupCount; ++tried)
    {
        if (ClaimJob(m_Groups[index], job))
        {
            AtomicAdd(&m_Groups[index].activeWorkers, 1);
            __atomic_store_n(&m_LastGroup, index, __ATOMIC_SEQ_CST);
            currentGroup = index;
            return true;
        }
        index = index + 1 == m_GroupCount ? 0 : index + 1;
    }
    currentGroup = -1;
    return false;
}

void JobScheduler::ExecuteJob(JobGroup& group, const JobInfo& job)
{
    intptr_t value = job.function(job.userData);
    if (job.result != nullptr)
    {
        // The result must be stored before the state drops, because the waiter may read it as soon
        // as the group is done.
        __atomic_thread_fence(__ATOMIC_SEQ_CST);
        *job.result = value;
    }
    // Zero is reached here only after WaitGroup has given up the owner's share, so a signal is
    // sent only when somebody waits for it.
    if (AtomicAdd(&group.state, -1) == 0)
        group.doneSemaphore.Signal();
}

void* JobScheduler::WorkerLoop(void* data)
{
    JobScheduler* scheduler = static_cast<JobScheduler*>(data);
    int currentGroup = -1;
    while (!__atomic_load_n(&scheduler->m_Quit, __ATOMIC_SEQ_CST))
    {
        JobInfo* job = nullptr;
        if (scheduler->FetchNextJob(currentGroup, job))
        {
            scheduler->ExecuteJob(scheduler->m_Groups[currentGroup], *job);
            continue;
        }
        // Jobs added one by one come a few microseconds apart: look that long before sleeping, so that a
        // pool that runs dry between two of them makes no system call.
        if (scheduler->PollForJobs())
            continue;
        // Counts itself idle first and looks for jobs second, while AddJob publishes first and
        // reads the idle count second. Whichever order the two threads run in, at least one
        // notices the other.
        AtomicAdd(&scheduler->m_IdleWorkers, 1);
        // A job added between the fetch and the count above woke nobody: take back the count and go
        // for it, unless a waker has already spent it (its signal is then on the way).
        if (scheduler->AnyJobPending() && scheduler->TakeIdleCount())
            continue;
        scheduler->m_WakeSemaphore.WaitForSignal();
    }
    return nullptr;
}

// Reads the counters without the lock, so the answer is a hint; ClaimJob decides whether a job is
// really there.
bool JobScheduler::AnyJobPending() const
{
    for (int i = 0; i < m_GroupCount; ++i)
        if (AtomicLoad(&m_Groups[i].nextJob) < AtomicLoad(&m_Groups[i].jobCount))
            return true;
    return false;
}

bool JobScheduler::PollForJobs() const
{
    for (int spin = 0; spin < kIdlePollCount; ++spin)
    {
        if (__atomic_load_n(&m_Quit, __ATOMIC_SEQ_CST))
            return false;
        if (AnyJobPending())
            return true;
        // Spaces out the scans, so that polling puts less load on the processor and on the shared
        // counters.
        for (int i = 0; i < 8; ++i)
            __builtin_ia32_pause();
    }
    return false;
}

// Call it once per group; afterwards the slot is free and CreateGroup may hand out the same ID
// again.
void JobScheduler::WaitGroup(JobGroupID groupID)
{
    if (groupID < 0 || groupID >= m_GroupCount)
    {
        ErrorString("Invalid job group ID");
        return;
    }
    JobGroup& group = m_Groups[groupID];
    // Gives up the owner's share. With 3 unfinished jobs the state goes from 4 to 3, and the last
    // job brings it to 0 and signals. If all were done it goes from 1 to 0, no signal was sent,
    // and waiting would never end.
    if (AtomicAdd(&group.state, -1) != 0)
    {
        // Points workers that look for work at this group first, while the caller runs its jobs as
        // well.
        __atomic_store_n(&m_LastGroup, groupID, __ATOMIC_SEQ_CST);
        JobInfo* job = nullptr;
        while (ClaimJob(group, job))
            ExecuteJob(group, *job);
        group.doneSemaphore.WaitForSignal();
    }
    // Goes from 0 to -1, which marks the slot free.
    AtomicAdd(&group.state, -1);
}

void CreateJobScheduler(int workerCount)
{
    if (s_JobScheduler != nullptr)
        return;
    // Workers must not start or run while the process's statics are destroyed: a scheduler still made
    // at exit (one made just before it, say) is joined first.
    static const bool joinedAtExit = (std::atexit(&DestroyJobScheduler), true);
    (void)joinedAtExit;
    // Only a negative count is replaced; 0 is kept and means that jobs run inside AddJob.
    if (workerCount < 0)
        workerCount = JobScheduler::WorkerCountForProcessors(GetProcessorCount());
    void* memory = AllocateMemory(sizeof(JobScheduler), kMemThread, alignof(JobScheduler));
    s_JobScheduler = new (memory) JobScheduler(workerCount, kProcessGroupCount, -1);
}

void DestroyJobScheduler()
{
    if (s_JobScheduler == nullptr)
        return;
    // Joins the workers before the memory is given back. Clearing the pointer afterwards lets
    // CreateJobScheduler build a new scheduler.
    s_JobScheduler->~JobScheduler();
    FreeMemory(s_JobScheduler, kMemThread);
    s_JobScheduler = nullptr;
}

// Null before CreateJobScheduler and again after DestroyJobScheduler.
JobScheduler* GetJobScheduler()
{
    return s_JobScheduler;
}
