#pragma once
// Engine threads over POSIX threads.

#include <pthread.h>

typedef pthread_t ThreadID;

class Thread
{
public:
    static ThreadID GetCurrentThreadID() { return pthread_self(); }
    // The thread that ran static initialisation.
    static ThreadID GetMainThreadID();
    static bool CurrentThreadIsMainThread();
    static bool EqualsCurrentThreadID(ThreadID id) { return pthread_equal(id, pthread_self()) != 0; }
};
