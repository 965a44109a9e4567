#include "Runtime/Threads/Thread.h"

namespace
{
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
}

ThreadID Thread::GetMainThreadID()
{
    return MainThreadIDStorage();
}

bool Thread::CurrentThreadIsMainThread()
{
    return pthread_equal(MainThreadIDStorage(), pthread_self()) != 0;
}
