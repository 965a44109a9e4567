#pragma once
// Per-object lists of event callbacks, with entries from one fixed-block pool.

#include "Runtime/BaseClasses/Object.h"

class MemoryPool;

struct EventEntry
{
    void* userData;
    EventEntry* next;
    ObjectEventCallback callback;
};

class EventManager
{
public:
    EventManager();
    ~EventManager();

    // Each returns the list's new head.
    EventEntry* AddEvent(EventEntry* head, ObjectEventCallback callback, void* userData);
    EventEntry* RemoveEvent(EventEntry* head, ObjectEventCallback callback, void* userData);
    void RemoveAllEvents(EventEntry* head);

    static bool HasEvent(const EventEntry* head, ObjectEventCallback callback, void* userData);
    static void InvokeEvent(EventEntry* head, Object* sender, int eventType);

    // Blocks currently handed out by the pool.
    int GetAllocatedEntryCount() const { return m_AllocatedEntries; }

    EventManager(const EventManager&) = delete;
    EventManager& operator=(const EventManager&) = delete;

private:
    MemoryPool* m_Pool;
    int m_AllocatedEntries;
};

// Created by a runtime initialise callback; created on first use when called earlier.
EventManager& GetEventManager();
void CreateEventManager();
void DestroyEventManager();
