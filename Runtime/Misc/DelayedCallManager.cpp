#include "Runtime/Misc/DelayedCallManager.h"

#include <cmath>
#include <limits>
#include <utility>

#include "Runtime/Allocator/dynamic_array.h"
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/ObjectTransfers.h"
#include "Runtime/Misc/TimeManager.h"

NERRA_IMPLEMENT_OBJECT_TRANSFERS(DelayedCallManager, "DelayedCallManager")

namespace
{
    double CurrentTime()
    {
        TimeManager* time = GetTimeManagerPtr();
        return time ? time->GetCurTime() : 0.0;
    }

    void DestroyDelayedCallback(Object* object, void*)
    {
        DestroyObjectChecked(object);
    }

    int CurrentFrame()
    {
        TimeManager* time = GetTimeManagerPtr();
        return time ? time->GetFrameCount() : 0;
    }
}

DelayedCallManager::DelayedCallManager(MemoryLabel label)
    : GlobalGameManager(label), m_NextIterator(m_Calls.end()), m_PassCount(0)
{
}

DelayedCallManager::~DelayedCallManager()
{
    for (const Callback& call : m_Calls)
    {
        if (call.cleanup != nullptr && call.userData != nullptr)
            call.cleanup(call.userData);
    }
    m_Calls.clear();
}

void DelayedCallManager::CallDelayed(DelayedCall* callback, PPtr<Object> object, float delay, void* userData,
    float repeatRate, CleanupUserData* cleanup, int mode)
{
    Callback call;
    call.time = float(CurrentTime() + (delay == 0.0f ? -1.0 : double(delay)));
    call.frame = (mode & kWaitForNextFrame) ? CurrentFrame() + 1 : -1;
    call.repeatRate = repeatRate;
    call.repeat = repeatRate != 0.0f;
    call.userData = userData;
    call.callback = callback;
    call.cleanup = cleanup;
    call.objectID = object.GetInstanceID();
    call.mode = mode;
    call.pass = m_PassCount;
    // Placed after every entry with the same time.
    m_Calls.insert(call);
}

void DelayedCallManager::Remove(Container::iterator it)
{
    if (m_NextIterator == it)
        ++m_NextIterator;
    m_Calls.erase(it);
}

template<class Predicate>
void DelayedCallManager::RemoveMatching(int objectID, Predicate predicate)
{
    // Clean-ups run after the scan: they may cancel further calls.
    dynamic_array<std::pair<CleanupUserData*, void*>> cleanups(kMemTempAlloc);
    for (Container::iterator it = m_Calls.begin(); it != m_Calls.end();)
    {
        Container::iterator current = it++;
        if (current->objectID != objectID || !predicate(*current))
            continue;
        if (current->cleanup != nullptr && current->userData != nullptr)
            cleanups.push_back(std::make_pair(current->cleanup, current->userData));
        Remove(current);
    }
    for (const auto& cleanup : cleanups)
        cleanup.first(cleanup.second);
}

void DelayedCallManager::CancelCallDelayed(PPtr<Object> object, DelayedCall* callback, ShouldCancelCall* shouldCancel,
    void* cancelUserData)
{
    RemoveMatching(object.GetInstanceID(), [&](const Callback& call) {
        return call.callback == callback && (shouldCancel == nullptr || shouldCancel(call.userData, cancelUserData));
    });
}

void DelayedCallManager::CancelCallDelayedEither(PPtr<Object> object, DelayedCall* first, DelayedCall* second)
{
    RemoveMatching(object.GetInstanceID(),
        [&](const Callback& call) { return call.callback == first || call.callback == second; });
}

void DelayedCallManager::Update(int mask)
{
    const float now = float(CurrentTime());
    const int frame = CurrentFrame();
    ++m_PassCount;
    const Container::iterator outerNext = m_NextIterator;

    Container::iterator it = m_Calls.begin();
    while (it != m_Calls.end() && it->time <= now)
    {
        m_NextIterator = it;
        ++m_NextIterator;
        const Callback& call = *it;
        if ((call.mode & mask) == 0 || call.pass == m_PassCount || frame < call.frame)
        {
            it = m_NextIterator;
            continue;
        }

        Object* object = Object::FindLoadedObject(call.objectID);
        DelayedCall* callback = call.callback;
        CleanupUserData* cleanup = call.cleanup;
        void* userData = call.userData;
        if (object == nullptr)
        {
            Remove(it);
            if (cleanup != nullptr && userData != nullptr)
                cleanup(userData);
        }
        else if (call.repeat)
        {
            Callback next = call;
            next.time += next.repeatRate;
            if (next.mode & kWaitForNextFrame)
                next.frame = frame + 1;
            else if (!(next.time > call.time))
            {
                // The rate no longer moves the float time (or is not positive): due again only after now,
                // or the pass would revisit it for ever.
                next.time = std::nextafter(now, std::numeric_limits<float>::infinity());
            }
            m_Calls.insert(next);
            // The copy may sit before the following entry: visit it in this pass when it is due.
            m_NextIterator = it;
            ++m_NextIterator;
            Remove(it);
            callback(object, userData);
        }
        else
        {
            Remove(it);
            callback(object, userData);
            if (cleanup != nullptr && userData != nullptr)
                cleanup(userData);
        }
        it = m_NextIterator;
    }
    m_NextIterator = outerNext;
}

DelayedCallManager* GetDelayedCallManagerPtr()
{
    return static_cast<DelayedCallManager*>(GetManagerFromContext(ManagerContext::kDelayedCallManager));
}

DelayedCallManager& GetDelayedCallManager()
{
    return *GetDelayedCallManagerPtr();
}

void DestroyObjectDelayed(Object* object, float delay)
{
    GetDelayedCallManager().CallDelayed(&DestroyDelayedCallback, PPtr<Object>(object), delay, nullptr, 0.0f, nullptr,
        DelayedCallManager::kRunFixedFrameRate | DelayedCallManager::kRunDynamicFrameRate);
}
