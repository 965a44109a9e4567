/*
 * Passes queued operations between two threads: the loading thread picks one, runs its loading
 * step and, when there is a finishing step, hands it over through a single request slot and sleeps
 * until the main thread signals it done. Completed operations go to a list from which the main
 * thread runs their callbacks and drops the queue's reference. The loading thread is started only
 * when the main-thread step finds queued work, so nothing loads before that step is called. The
 * queue mutex guards the queue, the finished list and the current operation.
 */
#include "Runtime/Misc/PreloadManager.h"

#include "Runtime/Misc/TextureManagerCalls.h"
#include "Runtime/Scripting/ScriptingHost.h"
#include "Runtime/Serialize/PersistentManager.h"

namespace
{
    PreloadManager* s_PreloadManager = nullptr;
}

PreloadManager::PreloadManager()
    : m_Current(nullptr)
    , m_IntegrationRequest(nullptr)
    , m_Domain(nullptr)
    , m_LastIntegrationBudget(0.0f)
    , m_StartFailed(false)
    , m_Stopping(false)
{
    SetName("NerraPreload");
}

PreloadManager::~PreloadManager()
{
    // The loading thread uses this object's members, so it has to end before they are destroyed.
    Stop();
}

void PreloadManager::AddOperation(PreloadManagerOperation* operation)
{
    MutexAutoLock lock(m_QueueMutex);
    // This reference keeps the operation alive while it is queued and running;
    // ReleaseFinishedOperations or Stop gives it back. Signalling under the mutex keeps the signal
    // from falling between the loading thread's empty check and its re-creation of the semaphore,
    // where it would be lost.
    operation->Retain();
    m_Queue.push_back(operation);
    m_Work.Signal();
}

int PreloadManager::IntegrationBudgetMilliseconds(int priority)
{
    switch (priority)
    {
        case kLowPriority: return 2;
        case kBelowNormalPriority: return 4;
        case kNormalPriority: return 10;
        case kHighPriority: return 50;
        default: return 4;
    }
}

void PreloadManager::UpdatePreloading()
{
    bool mustComplete = false;
    {
        MutexAutoLock lock(m_QueueMutex);
        for (PreloadManagerOperation* operation : m_Queue)
            mustComplete = operation->MustCompleteNextFrame() || mustComplete;
        if (m_Current != nullptr)
            mustComplete = m_Current->MustCompleteNextFrame() || mustComplete;
    }
    // One operation that must complete makes the frame wait for all of them. The queue mutex is
    // free again here, as the loading thread needs it to make progress.
    if (mustComplete)
        WaitForAllOperations();
    else
        UpdateMainThread(false);
}

bool PreloadManager::StartLoadingThread()
{
    return Run(&PreloadManager::LoadingThreadMain, this, kLoadingThreadStackSize, 1);
}

void PreloadManager::UpdateMainThread(bool force)
{
    Thread::Sleep(0.001);

    // Without the stopping check, the last round of Stop could start a new thread for work still
    // queued.
    if (!IsRunning() && !m_Stopping)
    {
        bool hasWork;
        {
            MutexAutoLock lock(m_QueueMutex);
            hasWork = !m_Queue.empty();
        }
        if (hasWork)
        {
            const ScriptingHost* host = GetScriptingHost();
            m_Domain = host != nullptr ? host->attachedDomain() : nullptr;
            m_StartFailed = !StartLoadingThread();
            if (m_StartFailed)
                m_Domain = nullptr;
        }
    }

    const float budget = float(IntegrationBudgetMilliseconds(GetThreadPriority())) / 1000.0f;
    m_LastIntegrationBudget = budget;
    // Textures the loading thread read reach the device before their objects are woken.
    const TextureManagerCalls& textures = GetTextureManagerCalls();
    if (textures.uploadPendingTextures != nullptr)
        textures.uploadPendingTextures();
    if (textures.integrateProceduralTextures != nullptr)
        textures.integrateProceduralTextures(force);
    if (PersistentManager* persistent = GetPersistentManagerPtr())
        persistent->IntegrateThreadedObjects(budget);

    PreloadManagerOperation* request = m_IntegrationRequest.load(std::memory_order_seq_cst);
    if (request != nullptr && (request->GetActivationAllowed() || force))
    {
        // The slot is emptied before the signal: once woken, the loading thread may store its next
        // request, which a later reset would wipe out.
        m_IntegrationRequest.store(nullptr, std::memory_order_seq_cst);
        request->IntegrateMainThread();
        std::atomic_thread_fence(std::memory_order_seq_cst);
        m_IntegrationDone.Signal();
    }

    ReleaseFinishedOperations();
}

void PreloadManager::ReleaseFinishedOperations()
{
    std::vector<PreloadManagerOperation*> finished;
    {
        MutexAutoLock lock(m_QueueMutex);
        finished.swap(m_Finished);
    }
    for (PreloadManagerOperation* operation : finished)
    {
        operation->InvokeCoroutineCallback();
        operation->Release();
    }
}

bool PreloadManager::HasPendingOperations()
{
    // While the loading thread waits for an integration it has released this mutex, but m_Current
    // is still set, so the operation counts as pending throughout.
    if (m_IntegrationMutex.IsLockedElsewhere())
        return true;
    MutexAutoLock lock(m_QueueMutex);
    return m_Current != nullptr || !m_Queue.empty();
}

void PreloadManager::WaitForAllOperations()
{
    if (!HasPendingOperations())
        return;
    do
    {
        UpdateMainThread(false);
        // Queued work that no thread will ever take: waiting would not end.
        if (m_StartFailed && !IsRunning())
            break;
        PersistentManager* persistent = GetPersistentManagerPtr();
        if (persistent == nullptr || !persistent->HasObjectsToIntegrate())
            Thread::Sleep(0.02);
    } while (HasPendingOperations());
}

void PreloadManager::Stop()
{
    m_Stopping = true;
    SignalQuit();
    // Joining at once could deadlock, since the loading thread may be waiting for an integration
    // or for work. Each round therefore forces the main-thread step, which overrides a withheld
    // activation, and signals work again.
    while (IsRunning())
    {
        UpdateMainThread(true);
        {
            // The loading thread re-creates the semaphore under this mutex.
            MutexAutoLock lock(m_QueueMutex);
            m_Work.Signal();
        }
        Thread::Sleep(0.01);
    }
    WaitForExit(true);
    ReleaseFinishedOperations();
    {
        MutexAutoLock lock(m_QueueMutex);
        // These operations never ran, so their callbacks are cancelled rather than invoked before
        // the queue's reference is dropped.
        for (PreloadManagerOperation* operation : m_Queue)
        {
            operation->CancelCoroutineCallback();
            operation->Release();
        }
        m_Queue.clear();
        m_Finished.clear();
    }
    m_Domain = nullptr;
    m_Stopping = false;
}

void* PreloadManager::LoadingThreadMain(void* self)
{
    static_cast<PreloadManager*>(self)->LoadingThreadLoop();
    return nullptr;
}

void PreloadManager::LoadingThreadLoop()
{
    // A domain is kept only under a script host.
    const ScriptingHost* host = GetScriptingHost();
    const bool attached = m_Domain != nullptr && host->attachThread(m_Domain);
    m_Domain = nullptr;

    while (!IsQuitSignaled())
    {
        m_QueueMutex.Lock();
        if (m_Queue.empty())
        {
            m_Work.Recreate();
            m_QueueMutex.Unlock();
            m_Work.WaitForSignal();
            continue;
        }
        // Highest priority first; the first of equals wins.
        size_t best = 0;
        // With priorities 1, 4, 4 the index moves from 0 to 1 and stays there, because 4 > 4 is
        // false.
        for (size_t i = 1; i < m_Queue.size(); ++i)
            if (m_Queue[i]->GetPriority() > m_Queue[best]->GetPriority())
                best = i;
        PreloadManagerOperation* operation = m_Queue[best];
        m_Current = operation;
        m_Queue.erase(m_Queue.begin() + std::ptrdiff_t(best));
        m_QueueMutex.Unlock();

        m_IntegrationMutex.Lock();
        operation->Perform();
        if (operation->HasIntegrateMainThread())
        {
            m_IntegrationRequest.store(operation, std::memory_order_seq_cst);
            m_IntegrationMutex.Unlock();
            m_IntegrationDone.WaitForSignal();
            m_IntegrationMutex.Lock();
        }
        m_QueueMutex.Lock();
        m_Finished.push_back(operation);
        m_Current = nullptr;
        m_QueueMutex.Unlock();
        m_IntegrationMutex.Unlock();
    }

    if (attached)
        host->detachThread();
}

PreloadManager& GetPreloadManager()
{
    if (s_PreloadManager == nullptr)
        s_PreloadManager = new PreloadManager();
    return *s_PreloadManager;
}

void ReleasePreloadManager()
{
    delete s_PreloadManager;
    s_PreloadManager = nullptr;
}

void StopPreloadManager()
{
    if (s_PreloadManager != nullptr)
        s_PreloadManager->Stop();
}

void CompleteAndStopPreloadManager()
{
    if (s_PreloadManager == nullptr)
        return;
    // Stop drops whatever is still queued, so the wait has to come first.
    s_PreloadManager->WaitForAllOperations();
    s_PreloadManager->Stop();
}
