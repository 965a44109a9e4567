#pragma once
// The loading thread "NerraPreload": queued operations are loaded there one at a time, highest priority
// first, and handed to the main thread, which integrates loaded objects within a time budget per frame.
//
// Lock order on the loading thread: the integration mutex before the queue mutex. The main thread takes
// only the queue mutex.

#include <atomic>
#include <vector>

#include "Runtime/Misc/AsyncOperation.h"
#include "Runtime/Scripting/ScriptingTypes.h"
#include "Runtime/Threads/Mutex.h"
#include "Runtime/Threads/Semaphore.h"
#include "Runtime/Threads/Thread.h"

// An operation run by the preload manager.
class PreloadManagerOperation : public AsyncOperation
{
public:
    // The loading step, on the loading thread.
    virtual void Perform() = 0;
    // The finishing step, on the main thread.
    virtual bool IntegrateMainThread() { return true; }
    virtual bool HasIntegrateMainThread() { return false; }
    // Whether the main thread must block until the operation is done.
    virtual bool MustCompleteNextFrame() { return false; }
};

class PreloadManager : public Thread
{
public:
    enum { kLoadingThreadStackSize = 0x80000 };

    PreloadManager();
    virtual ~PreloadManager();

    // Takes a reference to the operation and queues it.
    void AddOperation(PreloadManagerOperation* operation);
    // The player loop's call, once per frame.
    void UpdatePreloading();
    void UpdateMainThread(bool force);
    bool HasPendingOperations();
    void WaitForAllOperations();
    void ReleaseFinishedOperations();
    // Ends the loading thread and drops every operation.
    void Stop();

    // The background-loading priority; it only changes while the thread runs.
    void SetThreadPriority(int priority) { SetPriority(priority); }
    int GetThreadPriority() const { return GetPriority(); }
    // The integration budget of a priority in milliseconds: 0 -> 2, 1 -> 4, 2 -> 10, 4 -> 50, else 4.
    static int IntegrationBudgetMilliseconds(int priority);

    // The budget the last main-thread step gave the persistent manager, in seconds.
    float GetLastIntegrationBudget() const { return m_LastIntegrationBudget; }

protected:
    // Starts the loading thread; false when the platform could not.
    virtual bool StartLoadingThread();

private:
    static void* LoadingThreadMain(void* self);
    void LoadingThreadLoop();

    Semaphore m_IntegrationDone;
    Semaphore m_Work;
    Mutex m_QueueMutex;
    Mutex m_IntegrationMutex;
    std::vector<PreloadManagerOperation*> m_Queue;
    std::vector<PreloadManagerOperation*> m_Finished;
    PreloadManagerOperation* m_Current;
    std::atomic<PreloadManagerOperation*> m_IntegrationRequest;
    MonoDomain* m_Domain;
    float m_LastIntegrationBudget;
    // Set when the last attempt to start the thread failed; a blocking wait then gives up.
    bool m_StartFailed;
    // While stopping, the main-thread step does not start the thread again.
    bool m_Stopping;
};

// The global manager, created on first use.
PreloadManager& GetPreloadManager();
// Stops and destroys the global manager (shutdown).
void ReleasePreloadManager();
// Stops the global manager when it exists.
void StopPreloadManager();
// Lets every queued operation of the global manager finish, then stops it (when it exists).
void CompleteAndStopPreloadManager();
