#pragma once
// Collects a batch of loaded, cloned or activated objects into eight queues by class and runs their
// post-load calls queue by queue: managers, assets, rigid bodies, canvases, game objects and components,
// animators, terrain data, script behaviours.

#include <climits>
#include <cstdint>

#include "Runtime/Allocator/dynamic_array.h"

class Object;

class AwakeQueue
{
public:
    enum { kQueueCount = 8 };

    struct Item
    {
        Object* object;
        int32_t instanceID;
        int32_t classID;
    };

    explicit AwakeQueue(MemoryLabel label);

    // Room for n entries in queues 1 to 7; queue 0 grows on demand.
    void Reserve(size_t n);
    void Add(Object& object);
    // The same with the object's instance and class ids known: the object itself is not read.
    void Add(Object& object, int instanceID, int classID);
    // With the object mutex held for the whole pass, refreshes each object's class id and enters it in the id map.
    void RegisterInIDMap();
    // Queue by queue, sorted by instance id, awakens every entry that still resolves.
    // Objects read from a file are repaired before any of them gets its post-load call.
    void CheckConsistencyAll();
    void AwakeAll(int awakeMode);
    void AwakeQueueOnly(int queue, int awakeMode);
    // Queue 7 sorted by script execution order (ties: larger instance id first); others in the order added.
    void AwakeAllByExecutionOrder(int awakeMode);
    void Clear(int queue);
    void ClearAll();

    const dynamic_array<Item>& GetQueue(int queue) const { return m_Queues[queue]; }

    // The queue of a class id.
    static int QueueOfClass(int classID);

private:
    void AwakeItems(const dynamic_array<Item>& items, int awakeMode);

    dynamic_array<Item> m_Queues[kQueueCount];
    // The class of the last added object and its queue.
    int m_LastClassID = INT_MIN;
    int m_LastQueue = 0;
};

// The script execution order of an object: 0 for a missing object or one that is not a script behaviour.
int GetScriptExecutionOrder(int instanceID);
// Installed by the script behaviours: the order of a behaviour's script.
typedef int (*ScriptExecutionOrderQuery)(Object& behaviour);
void SetScriptExecutionOrderQuery(ScriptExecutionOrderQuery query);

// Awakes the loaded managers of a load's queue (queue 0, mode 3, then emptied) and refills the manager
// context's slots from the managers in memory, creating missing ones.
void RebuildManagerContextAfterLoad(AwakeQueue& awakeQueue);
