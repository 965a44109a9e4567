/*
 * Wraps a process-private POSIX semaphore and reports each failed call with its errno.
 */
#include "Runtime/Threads/Semaphore.h"

#include "Runtime/Core/LogSink.h"

#include <cerrno>

namespace
{
    void ReportSemaphoreFailure(const char* verb)
    {
        ReportFormattedToLogSink(kError, __LINE__, "Failed to %s a semaphore (errno:%d)\n", verb, errno);
    }
}

void Semaphore::Create()
{
    if (sem_init(&m_Semaphore, 0, 0) != 0)
        ReportSemaphoreFailure("open");
}

void Semaphore::Destroy()
{
    if (sem_destroy(&m_Semaphore) != 0)
        ReportSemaphoreFailure("close");
}

void Semaphore::WaitForSignal()
{
    int result;
    // A signal handler can interrupt sem_wait before any post has arrived; without the retry the
    // caller would go on as if it had been signalled.
    do
        result = sem_wait(&m_Semaphore);
    while (result != 0 && errno == EINTR);
    if (result != 0)
        ReportSemaphoreFailure("wait on");
}

void Semaphore::Signal()
{
    if (sem_post(&m_Semaphore) != 0)
        ReportSemaphoreFailure("post to");
}
