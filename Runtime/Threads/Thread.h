#pragma once
// Engine threads over POSIX threads.

#include "Runtime/Threads/Semaphore.h"

#include <pthread.h>
#include <time.h>

typedef pthread_t ThreadID;

enum ThreadPriority
{
    kLowPriority = 0,
    kBelowNormalPriority = 1,
    kNormalPriority = 2,
    kHighPriority = 4,
};

// Per-thread set-up and release run on every engine thread around its entry function. The memory
// manager installs its per-thread state here; null callbacks are skipped.
typedef void (*ThreadLifetimeCallback)();
void SetThreadLifetimeCallbacks(ThreadLifetimeCallback onThreadStart, ThreadLifetimeCallback onThreadExit);

class Thread
{
public:
    typedef void* (*EntryFunction)(void* userData);

    Thread();
    ~Thread();
    Thread(const Thread&) = delete;
    Thread& operator=(const Thread&) = delete;

    // Starts entry(userData) on a new thread. stackSize 0 takes the platform default. Answers false
    // (after reporting) when the platform could not create the thread; the thread is then not running.
    bool Run(EntryFunction entry, void* userData, unsigned stackSize = 0, int processor = -1);
    // Joins the thread; with signalQuit the quit request is set first.
    void WaitForExit(bool signalQuit = true);

    bool IsRunning() const { return __atomic_load_n(&m_Running, __ATOMIC_ACQUIRE); }
    bool IsQuitSignaled() const { return __atomic_load_n(&m_QuitRequested, __ATOMIC_ACQUIRE); }
    void SignalQuit() { __atomic_store_n(&m_QuitRequested, true, __ATOMIC_RELEASE); }

    void SetPriority(int priority);
    int GetPriority() const { return m_Priority; }
    // The priority the thread received from the platform at creation.
    int GetDefaultPriority() const { return m_DefaultPriority; }
    void SetName(const char* name) { m_Name = name; }
    const char* GetName() const { return m_Name; }
    // Stored when set before Run; applied when the thread starts.
    void SetStoredPriority(int priority) { m_Priority = priority; }

    static ThreadID GetCurrentThreadID() { return pthread_self(); }
    // The thread that ran static initialisation.
    static ThreadID GetMainThreadID();
    static bool CurrentThreadIsMainThread();
    // Makes the calling thread the main thread (engine start-up records it).
    static void RecordMainThread();
    static bool EqualsCurrentThreadID(ThreadID id) { return pthread_equal(id, pthread_self()) != 0; }

    static void Sleep(double seconds);
    // The interval Sleep asks the platform for: whole seconds rounded down, the rest at microsecond resolution.
    static timespec SleepInterval(double seconds);
    // The scheduling priority a priority value maps to for a policy range and the thread's default.
    static int SchedulingPriorityFor(int priority, int minimum, int maximum, int defaultPriority);

private:
    static void* ThreadStart(void* self);
    void ApplyPriority();

    pthread_t m_Thread;
    bool m_HasThread;
    int m_DefaultPriority;
    int m_Processor;
    void* m_UserData;
    EntryFunction m_Entry;
    bool m_Running;
    bool m_QuitRequested;
    int m_Priority;
    const char* m_Name;
    // Signalled once Run has stored the handle, so the new thread sees it.
    Semaphore m_Started;
};
