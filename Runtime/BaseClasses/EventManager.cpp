/*
 * Keeps linked lists of callbacks whose heads are held by the callers, while one shared manager
 * hands out the entries from a block pool. Adding and removing can both change the first entry, so
 * the caller must store the returned head. Invoking and searching only walk a list and need no
 * manager.
 */
#include "Runtime/BaseClasses/EventManager.h"

#include <new>

#include "Runtime/Utilities/MemoryPool.h"

namespace
{
    EventManager* s_EventManager = nullptr;
}

EventManager::EventManager()
    : m_Pool(nullptr)
    , m_AllocatedEntries(0)
{
    void* memory = AllocateMemory(sizeof(MemoryPool), kMemManager, 16, "", __LINE__);
    m_Pool = new (memory) MemoryPool(true, "EventManager", sizeof(EventEntry), 4096, kMemPoolAlloc);
}

EventManager::~EventManager()
{
    m_Pool->~MemoryPool();
    FreeMemory(m_Pool, kMemManager);
}

EventEntry* EventManager::AddEvent(EventEntry* head, ObjectEventCallback callback, void* userData)
{
    EventEntry* entry = static_cast<EventEntry*>(m_Pool->Allocate());
    // Without a block the old head is returned: the list stays intact, but the callback is not
    // registered.
    if (entry == nullptr)
        return head;
    ++m_AllocatedEntries;
    entry->userData = userData;
    entry->callback = callback;
    // New entries go in front, so after adding A and then B, B is called first.
    entry->next = head;
    return entry;
}

EventEntry* EventManager::RemoveEvent(EventEntry* head, ObjectEventCallback callback, void* userData)
{
    // link is the address of the pointer leading to the current entry, at first head itself, so
    // removing the first entry needs no special case. A pair that was added twice needs two
    // removals.
    EventEntry** link = &head;
    while (*link != nullptr)
    {
        EventEntry* entry = *link;
        if (entry->callback == callback && entry->userData == userData)
        {
            *link = entry->next;
            m_Pool->Deallocate(entry);
            --m_AllocatedEntries;
            break;
        }
        link = &entry->next;
    }
    return head;
}

void EventManager::RemoveAllEvents(EventEntry* head)
{
    while (head != nullptr)
    {
        // Read before the block goes back to the pool, whose contents must not be used afterwards.
        EventEntry* next = head->next;
        m_Pool->Deallocate(head);
        --m_AllocatedEntries;
        head = next;
    }
}

bool EventManager::HasEvent(const EventEntry* head, ObjectEventCallback callback, void* userData)
{
    for (; head != nullptr; head = head->next)
    {
        if (head->callback == callback && head->userData == userData)
            return true;
    }
    return false;
}

void EventManager::InvokeEvent(EventEntry* head, Object* sender, int eventType)
{
    // The next entry is read first, so a callback may remove its own entry.
    while (head != nullptr)
    {
        EventEntry* next = head->next;
        head->callback(head->userData, sender, eventType);
        head = next;
    }
}

void CreateEventManager()
{
    if (s_EventManager != nullptr)
        return;
    void* memory = AllocateMemory(sizeof(EventManager), kMemManager, 16, "", __LINE__);
    s_EventManager = new (memory) EventManager();
}

void DestroyEventManager()
{
    if (s_EventManager == nullptr)
        return;
    s_EventManager->~EventManager();
    FreeMemory(s_EventManager, kMemManager);
    s_EventManager = nullptr;
}

EventManager& GetEventManager()
{
    if (s_EventManager == nullptr)
        CreateEventManager();
    return *s_EventManager;
}
