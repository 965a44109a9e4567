/*
 * Passes work between the main thread and a generator through locked queues and brings finished
 * images back to the textures. A material goes from linking to the requests, then through the
 * request in progress to the results, while input changes wait as parked requests until a
 * generation is asked for. Integrate is the main thread's repeated step: it wakes the generator,
 * drops parked requests, updates animations and uploads results. A queue owns the requests in it,
 * and whoever takes one out must pass it on or destroy it. Nested queue locks follow the order
 * animation, removal, linking, parked, request.
 */
#include "Runtime/Textures/Procedural/SubstanceSystem.h"

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Misc/TimeManager.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Threads/Thread.h"

#include <algorithm>

namespace
{
    SubstanceSystem* s_System = nullptr;

    void DestroyRequest(SubstanceRequest* request)
    {
        request->FreeImages();
        delete request;
    }

    // Takes no lock: the caller must hold the queue's mutex for as long as it uses the request,
    // which the queue still owns.
    template<class Queue>
    SubstanceRequest* FindRequest(Queue& queue, const ProceduralMaterial* material)
    {
        for (SubstanceRequest* request : queue)
            if (request->material == material)
                return request;
        return nullptr;
    }

    // Removes the material's request from the queue and hands it over; null when it has none.
    template<class Queue>
    SubstanceRequest* TakeRequest(Queue& queue, const ProceduralMaterial* material)
    {
        for (auto it = queue.begin(); it != queue.end(); ++it)
            if ((*it)->material == material)
            {
                SubstanceRequest* request = *it;
                queue.erase(it);
                return request;
            }
        return nullptr;
    }

    template<class Queue>
    bool HoldsBatch(Mutex& mutex, const Queue& queue, int batch)
    {
        MutexAutoLock lock(mutex);
        for (SubstanceRequest* request : queue)
            if (request->material->GetBatchNumber() == batch)
                return true;
        return false;
    }
}

void SubstanceRequest::FreeImages()
{
    for (auto& result : results)
    {
        Procedural::FreeData(result.second.pixels);
        result.second.pixels = nullptr;
    }
}

SubstanceSystem* GetSubstanceSystem() { return s_System; }
void SetSubstanceSystem(SubstanceSystem* system) { s_System = system; }

SubstanceSystem::SubstanceSystem(SubstanceContext* context) : m_Context(context) {}

// Takes no locks, so nothing else may be using the queues by now. The installed pointer is cleared
// only if it is this system, which leaves a replacement in place.
SubstanceSystem::~SubstanceSystem()
{
    for (auto* queue : {&m_Parked, &m_Requests, &m_Results})
    {
        for (SubstanceRequest* request : *queue)
            DestroyRequest(request);
        queue->clear();
    }
    if (s_System == this)
        s_System = nullptr;
}

void SubstanceSystem::WakeGenerator()
{
    // Only the call that moves the flag from 0 to 1 signals, so repeated calls cannot pile up
    // wake-ups before the flag is put back to 0.
    int expected = 0;
    if (!IsIdle() && m_WakeUpFlag.compare_exchange_strong(expected, 1))
        m_WakeUp.Signal();   // a failed post is reported by the semaphore and ignored
}

void SubstanceSystem::Integrate(bool force)
{
    WakeGenerator();
    {
        MutexAutoLock lock(m_ParkedMutex);
        // An input change that no QueueGeneration or QueueForLinking call has claimed by now is
        // dropped.
        while (!m_Parked.empty())
        {
            DestroyRequest(m_Parked.back());
            m_Parked.pop_back();
        }
    }
    // Animation stands still during WaitForBatch, which calls here again and again and could
    // otherwise keep adding work to the batch it waits for.
    if (!m_Waiting.load() && !force)
    {
        MutexAutoLock lock(m_AnimationMutex);
        if (TimeManager* time = GetTimeManagerPtr())
        {
            const float now = float(time->GetCurTime());
            // A material may leave the list while it updates (a request can relink it), so walk a copy.
            const std::vector<ProceduralMaterial*> animated = m_Animated;
            for (ProceduralMaterial* material : animated)
                material->UpdateAnimation(now);
        }
    }
    int integrated = 0;
    // The limit holds for forced calls too: with 50 results waiting, 41 are uploaded now and 9
    // stay for the next call. The lock covers just the removal from the queue, so uploads do not
    // hold up a thread that adds results.
    while (integrated < kMaxIntegratedPerCall)
    {
        SubstanceRequest* request;
        {
            MutexAutoLock lock(m_ResultMutex);
            if (m_Results.empty())
                break;
            request = m_Results.front();
            m_Results.pop_front();
        }
        for (auto& result : request->results)
            result.first->UploadGeneratedImage(result.second);
        DestroyRequest(request);
        ++integrated;
    }
    // A forced call also discards the requests not yet begun; the one in progress is left alone.
    if (force)
    {
        MutexAutoLock lock(m_RequestMutex);
        for (SubstanceRequest* request : m_Requests)
            DestroyRequest(request);
        m_Requests.clear();
    }
}

bool SubstanceSystem::IsIdle() const
{
    return m_ToLink.empty() && m_Parked.empty() && m_Requests.empty() && m_InProgress == nullptr &&
           m_Results.empty();
}

// The stages are checked one lock at a time in the direction in which work moves, so a request
// that advances between two checks can still be met at a later one.
bool SubstanceSystem::IsBatchDone()
{
    const int batch = GetBatchNumber();
    {
        MutexAutoLock lock(m_LinkingMutex);
        for (ProceduralMaterial* material : m_ToLink)
            if (material->GetBatchNumber() == batch)
                return false;
    }
    if (HoldsBatch(m_ParkedMutex, m_Parked, batch) || HoldsBatch(m_RequestMutex, m_Requests, batch))
        return false;
    {
        MutexAutoLock lock(m_ProgressMutex);
        if (m_InProgress != nullptr && m_InProgress->material->GetBatchNumber() == batch)
            return false;
    }
    return !HoldsBatch(m_ResultMutex, m_Results, batch);
}

void SubstanceSystem::WaitForBatch(LoadProgress* progress)
{
    m_Waiting.store(true);
    size_t count;
    {
        MutexAutoLock lock(m_LinkingMutex);
        count = m_ToLink.size();
    }
    if (progress != nullptr)
        progress->total += float(count);
    while (!IsBatchDone())
    {
        // Results keep the batch open until they are taken for upload, so the main thread must
        // integrate while it waits. Another thread just polls and relies on the main thread for
        // that.
        if (Thread::CurrentThreadIsMainThread())
            Integrate(false);
        if (progress != nullptr)
        {
            size_t now;
            {
                MutexAutoLock lock(m_LinkingMutex);
                now = m_ToLink.size();
            }
            // The shrinking of the list is reported as materials linked: from 5 to 3 gives two
            // ObjectHandled calls. If the list grew meanwhile, the difference is taken as 0
            // instead of wrapping around in size_t.
            for (size_t linked = now < count ? count - now : 0; linked > 0; --linked)
                progress->ObjectHandled();
            count = now;
        }
        Thread::Sleep(0.001);
    }
    m_Waiting.store(false);
}

void SubstanceSystem::QueueGeneration(ProceduralMaterial* material)
{
    if (material->HasFlag(ProceduralMaterial::kInvalid))
        return;
    if (material->GetLinkedData() == nullptr)
    {
        const int behavior = material->GetLoadingBehavior();
        if (IsWorldPlaying() && (behavior == 0 || behavior == 5))
            material->SetFlag(ProceduralMaterial::kGenerateAtLoad);
        QueueForLinking(material);
        return;
    }
    {
        MutexAutoLock lock(m_RequestMutex);
        if (FindRequest(m_Requests, material) != nullptr)
            return;
    }
    MutexAutoLock parkedLock(m_ParkedMutex);
    // A parked request is reused so that the input changes collected in it go along with the
    // generation. The parked lock is kept while it moves, so a thread checking the queues in turn
    // does not find it missing from both.
    if (SubstanceRequest* parked = TakeRequest(m_Parked, material))
    {
        MutexAutoLock requestLock(m_RequestMutex);
        m_Requests.push_back(parked);
        return;
    }
    auto* request = new SubstanceRequest();
    request->material = material;
    MutexAutoLock requestLock(m_RequestMutex);
    m_Requests.push_back(request);
}

// Puts the change where the material's next work will read it: in an existing request, or in the
// material itself while it is not linked. A later change of the same name replaces the earlier
// one. With no request to join, a new one is parked, which by itself starts no generation.
void SubstanceSystem::QueueInputChange(ProceduralMaterial* material, const std::string& name,
                                       const SubstanceValue& value)
{
    if (material->HasFlag(ProceduralMaterial::kInvalid))
        return;
    if (material->GetLinkedData() == nullptr)
    {
        material->ApplyInputValue(name, value);
        return;
    }
    {
        MutexAutoLock lock(m_RequestMutex);
        if (SubstanceRequest* request = FindRequest(m_Requests, material))
        {
            request->inputChanges[name] = value;
            return;
        }
    }
    {
        MutexAutoLock lock(m_ParkedMutex);
        if (SubstanceRequest* request = FindRequest(m_Parked, material))
        {
            request->inputChanges[name] = value;
            return;
        }
    }
    MutexAutoLock linkingLock(m_LinkingMutex);
    if (std::find(m_ToLink.begin(), m_ToLink.end(), material) != m_ToLink.end())
    {
        material->ApplyInputValue(name, value);
        return;
    }
    auto* request = new SubstanceRequest();
    request->material = material;
    request->inputChanges[name] = value;
    MutexAutoLock parkedLock(m_ParkedMutex);
    m_Parked.push_back(request);
}

void SubstanceSystem::QueueForLinking(ProceduralMaterial* material)
{
    if (material->HasFlag(ProceduralMaterial::kInvalid) || material->GetLinkedData() != nullptr)
        return;
    SubstanceRequest* parked = nullptr;
    {
        MutexAutoLock lock(m_ParkedMutex);
        parked = TakeRequest(m_Parked, material);
    }
    // An unlinked material takes its input values directly, so the parked changes are written to
    // it now, under the material mutex, and the request is no longer needed.
    if (parked != nullptr)
    {
        MutexAutoLock lock(GetProceduralMaterialMutex());
        for (const auto& change : parked->inputChanges)
            material->ApplyInputValue(change.first, change.second);
        DestroyRequest(parked);
    }
    MutexAutoLock lock(m_LinkingMutex);
    if (std::find(m_ToLink.begin(), m_ToLink.end(), material) == m_ToLink.end())
        m_ToLink.push_back(material);
}

void SubstanceSystem::AddAnimated(ProceduralMaterial* material)
{
    if (material->HasFlag(ProceduralMaterial::kAnimated) &&
        std::find(m_Animated.begin(), m_Animated.end(), material) == m_Animated.end())
        m_Animated.push_back(material);
}

// Has to finish before the material is destroyed, since the queues hold bare pointers to it.
// Waiting requests go first so that they cannot start, then the running one is waited for, and
// results go last because that one may have ended there. kRemoved makes a second call return at
// once.
void SubstanceSystem::RemoveMaterial(ProceduralMaterial* material)
{
    if (material->HasFlag(ProceduralMaterial::kRemoved))
        return;
    {
        MutexAutoLock animationLock(m_AnimationMutex);
        if (material->HasFlag(ProceduralMaterial::kAnimated))
            m_Animated.erase(std::remove(m_Animated.begin(), m_Animated.end(), material), m_Animated.end());
        MutexAutoLock removalLock(m_RemovalMutex);
        MutexAutoLock linkingLock(m_LinkingMutex);
        m_ToLink.erase(std::remove(m_ToLink.begin(), m_ToLink.end(), material), m_ToLink.end());
    }
    auto dropAll = [material](Mutex& mutex, std::list<SubstanceRequest*>& queue) {
        MutexAutoLock lock(mutex);
        for (auto it = queue.begin(); it != queue.end();)
            if ((*it)->material == material)
            {
                DestroyRequest(*it);
                it = queue.erase(it);
            }
            else
                ++it;
    };
    dropAll(m_RequestMutex, m_Requests);
    for (;;)
    {
        m_ProgressMutex.Lock();
        // Compares linked data and not materials, because several materials may share one record
        // that the running request is using. The mutex is released before each sleep so that
        // m_InProgress can change.
        const bool busy = m_InProgress != nullptr && material->GetLinkedData() != nullptr &&
                          m_InProgress->material->GetLinkedData() == material->GetLinkedData();
        m_ProgressMutex.Unlock();
        if (!busy)
            break;
        Thread::Sleep(0.001);
    }
    // Every finished record of the material goes: one left behind would reach it after destruction.
    dropAll(m_ResultMutex, m_Results);
    {
        MutexAutoLock lock(m_SecondMaterialMutex);
        if (m_SecondMaterial == material)
            m_SecondMaterial = nullptr;
    }
    material->SetFlag(ProceduralMaterial::kRemoved);
}

void SubstanceSystem::RemoveTextureMaterial(ProceduralTexture* texture)
{
    if (ProceduralMaterial* material = texture->GetMaterial())
        RemoveMaterial(material);
}
