/*
 * Runs engine threads over POSIX threads, with a start handshake, a quit request and a priority
 * mapping. Run fills in the object, creates the platform thread and records its handle; only then
 * does it release ThreadStart, which calls the entry function between the two lifetime callbacks.
 * WaitForExit can ask for a stop and then joins.
 */
#include "Runtime/Threads/Thread.h"

#include "Runtime/Core/LogSink.h"

#include <cerrno>
#include <cmath>
#include <cstring>
#include <sched.h>

namespace
{
    // A function-local static is built on first use, so another static initialiser may ask for the
    // id before s_MainThreadRecorder has run. The first caller's thread counts as main until
    // RecordMainThread overwrites it.
    ThreadID& MainThreadIDStorage()
    {
        static ThreadID id = pthread_self();
        return id;
    }

    // Records the main thread during static initialisation.
    struct MainThreadRecorder
    {
        MainThreadRecorder() { MainThreadIDStorage(); }
    } s_MainThreadRecorder;

    ThreadLifetimeCallback s_OnThreadStart = nullptr;
    ThreadLifetimeCallback s_OnThreadExit = nullptr;
}

void SetThreadLifetimeCallbacks(ThreadLifetimeCallback onThreadStart, ThreadLifetimeCallback onThreadExit)
{
    s_OnThreadStart = onThreadStart;
    s_OnThreadExit = onThreadExit;
}

ThreadID Thread::GetMainThreadID()
{
    return MainThreadIDStorage();
}

void Thread::RecordMainThread()
{
    MainThreadIDStorage() = pthread_self();
}

bool Thread::CurrentThreadIsMainThread()
{
    return pthread_equal(MainThreadIDStorage(), pthread_self()) != 0;
}

Thread::Thread()
    : m_Thread()
    , m_HasThread(false)
    , m_DefaultPriority(0)
    , m_Processor(-1)
    , m_UserData(nullptr)
    , m_Entry(nullptr)
    , m_Running(false)
    , m_QuitRequested(false)
    , m_Priority(kNormalPriority)
    , m_Name(nullptr)
{
}

// Does not join, so WaitForExit must have returned first: ThreadStart uses this object until after
// the entry function has ended.
Thread::~Thread()
{
}

void* Thread::ThreadStart(void* argument)
{
    Thread* self = static_cast<Thread*>(argument);
    self->m_Started.WaitForSignal();
    if (self->m_Name != nullptr)
    {
        // The platform takes at most 15 characters.
        char name[16] = {};
        strncpy(name, self->m_Name, sizeof(name) - 1);
        pthread_setname_np(pthread_self(), name);
    }
    if (s_OnThreadStart != nullptr)
        s_OnThreadStart();
    void* result = self->m_Entry(self->m_UserData);
    // Cleared before the exit callback, so IsRunning can answer false while the thread is still
    // winding down. WaitForExit therefore decides by m_HasThread whether to join.
    __atomic_store_n(&self->m_Running, false, __ATOMIC_SEQ_CST);
    __atomic_thread_fence(__ATOMIC_SEQ_CST);
    if (s_OnThreadExit != nullptr)
        s_OnThreadExit();
    return result;
}

bool Thread::Run(EntryFunction entry, void* userData, unsigned stackSize, int processor)
{
    __atomic_store_n(&m_QuitRequested, false, __ATOMIC_RELEASE);
    m_Entry = entry;
    m_UserData = userData;
    m_Processor = processor;
    // Set before the thread exists, so the false that ThreadStart stores at its end is never
    // overwritten by a late true from here.
    __atomic_store_n(&m_Running, true, __ATOMIC_RELEASE);

    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    if (stackSize != 0)
        pthread_attr_setstacksize(&attributes, stackSize);
    int error = pthread_create(&m_Thread, &attributes, &Thread::ThreadStart, this);
    pthread_attr_destroy(&attributes);
    if (error != 0)
    {
        // Nothing may wait on a thread that never ran.
        m_HasThread = false;
        __atomic_store_n(&m_Running, false, __ATOMIC_RELEASE);
        ReportFormattedToLogSink(kError, __LINE__, "Failed to create thread '%s' (error: %d)", m_Name ? m_Name : "",
            error);
        return false;
    }
    m_HasThread = true;

    int policy = 0;
    sched_param parameters = {};
    if (pthread_getschedparam(m_Thread, &policy, &parameters) == 0)
        m_DefaultPriority = parameters.sched_priority;
    if (m_Priority != kNormalPriority)
        ApplyPriority();
    m_Started.Signal();
    return true;
}

void Thread::WaitForExit(bool signalQuit)
{
    if (IsRunning() && signalQuit)
        SignalQuit();
    if (m_HasThread && pthread_equal(m_Thread, pthread_self()))
        ReportFormattedToLogSink(kError, __LINE__, "***Thread '%s' tried to join itself!***",
            m_Name ? m_Name : "");
    if (m_HasThread)
    {
        int error = pthread_join(m_Thread, nullptr);
        if (error != 0)
            ReportFormattedToLogSink(kError, __LINE__, "Error joining threads: %d", error);
        m_HasThread = false;
    }
    __atomic_store_n(&m_Running, false, __ATOMIC_RELEASE);
}

// Ignored, not stored, while the thread is not running; SetStoredPriority serves that case.
void Thread::SetPriority(int priority)
{
    if (!IsRunning() || priority == m_Priority)
        return;
    m_Priority = priority;
    ApplyPriority();
}

// Below normal lies halfway between the minimum and the default: with 1 and 51 it is 1 + 50 / 2 =
// 26. Values without a case of their own, such as 3, get the minimum.
int Thread::SchedulingPriorityFor(int priority, int minimum, int maximum, int defaultPriority)
{
    switch (priority)
    {
        case kLowPriority: return minimum;
        case kBelowNormalPriority: return minimum + (defaultPriority - minimum) / 2;
        case kNormalPriority: return defaultPriority;
        case kHighPriority: return maximum;
        default: return minimum;
    }
}

void Thread::ApplyPriority()
{
    if (!m_HasThread)
        return;
    int policy = 0;
    sched_param parameters = {};
    if (pthread_getschedparam(m_Thread, &policy, &parameters) != 0)
        ReportToLogSink("pthread_getschedparam(m_Thread, &policy, &param)", 0, "", __LINE__, kError);
    int target = SchedulingPriorityFor(m_Priority, sched_get_priority_min(policy), sched_get_priority_max(policy),
        m_DefaultPriority);
    if (target == parameters.sched_priority)
        return;
    parameters.sched_priority = target;
    if (pthread_setschedparam(m_Thread, policy, &parameters) != 0)
        ReportToLogSink("pthread_setschedparam(m_Thread, policy, &param)", 0, "", __LINE__, kError);
}

timespec Thread::SleepInterval(double seconds)
{
    double whole = std::floor(seconds);
    timespec interval;
    interval.tv_sec = (time_t)whole;
    // The fraction is cut to whole microseconds before it becomes nanoseconds: 1.25 seconds gives
    // 1 second and 250000 * 1000 nanoseconds.
    interval.tv_nsec = (long)((long long)((seconds - whole) * 1000000.0) * 1000);
    return interval;
}

void Thread::Sleep(double seconds)
{
    timespec interval = SleepInterval(seconds);
    // nanosleep writes the time left back into interval, so a sleep broken by a signal resumes for
    // the remainder only; other errors end it.
    while (nanosleep(&interval, &interval) != 0 && errno == EINTR)
    {
    }
}
