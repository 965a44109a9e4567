/*
 * Sorts a batch of objects into eight queues by class id and calls AwakeAfterLoad on them queue by
 * queue, lowest number first. Entries carry the pointer and the ids; the repair and awake passes
 * look the object up again by instance id and pass over an entry that no longer resolves, while
 * the id map pass uses the pointer. For a load, the managers in queue 0 can be awakened and
 * emptied ahead of the rest. Activation builds a temporary queue and runs it in script execution
 * order.
 */
#include "Runtime/BaseClasses/AwakeQueue.h"

#include <algorithm>

#include "Runtime/BaseClasses/ActivationAwake.h"
#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/BaseClasses/TransformHierarchy.h"

AwakeQueue::AwakeQueue(MemoryLabel label)
    : m_Queues{dynamic_array<Item>(label), dynamic_array<Item>(label), dynamic_array<Item>(label),
               dynamic_array<Item>(label), dynamic_array<Item>(label), dynamic_array<Item>(label),
               dynamic_array<Item>(label), dynamic_array<Item>(label)}
{
}

// The switch compares exact ids and comes before the two derivation tests, so a class that derives
// from a listed one is placed by those tests instead. What is neither a component nor a manager
// falls to queue 1.
int AwakeQueue::QueueOfClass(int classID)
{
    switch (classID)
    {
        case ClassID::Animator: return 5;
        case ClassID::MonoBehaviour: return 7;
        case ClassID::TerrainData: return 6;
        case ClassID::Rigidbody2D:
        case ClassID::Rigidbody: return 2;
        case ClassID::GameObject: return 4;
        case ClassID::Canvas: return 3;
        default: break;
    }
    if (IsDerivedFrom(classID, ClassID::Component))
        return 4;
    if (IsDerivedFrom(classID, ClassID::GameManager))
        return 0;
    return 1;
}

void AwakeQueue::Reserve(size_t n)
{
    for (int i = 1; i < kQueueCount; ++i)
        m_Queues[i].reserve(n);
}

void AwakeQueue::Add(Object& object)
{
    Add(object, object.GetInstanceID(), object.GetClassID());
}

void AwakeQueue::Add(Object& object, int instanceID, int classID)
{
    // Batches come in runs of one class: its queue is looked up once per run.
    if (classID != m_LastClassID)
    {
        // The result depends on the class id alone, so the kept pair stays valid after queues are
        // cleared. Fifty entries of one class followed by twenty of another cost two lookups.
        m_LastQueue = QueueOfClass(classID);
        m_LastClassID = classID;
    }
    m_Queues[m_LastQueue].push_back({&object, instanceID, classID});
}

void AwakeQueue::RegisterInIDMap()
{
    // This pass goes through the stored pointers, so all queued objects must still exist here.
    ObjectMutexLock lock;
    for (dynamic_array<Item>& queue : m_Queues)
        for (Item& item : queue)
            item.object->RefreshClassIDAndInsert();
}

// The id is resolved right before the call because an earlier call of the pass can have destroyed
// the object. The queue must not grow meanwhile, since the loop holds iterators into it.
void AwakeQueue::AwakeItems(const dynamic_array<Item>& items, int awakeMode)
{
    for (const Item& item : items)
        if (Object* object = InstanceIDToObject(item.instanceID))
            object->AwakeAfterLoad(awakeMode);
}

void AwakeQueue::AwakeQueueOnly(int queue, int awakeMode)
{
    dynamic_array<Item>& items = m_Queues[queue];
    std::sort(items.begin(), items.end(), [](const Item& a, const Item& b) { return a.instanceID < b.instanceID; });
    AwakeItems(items, awakeMode);
}

void AwakeQueue::CheckConsistencyAll()
{
    // Parent loops first, for the whole batch: the other repairs walk up the parents.
    for (const Item& item : m_Queues[QueueOfClass(ClassID::Transform)])
        if (item.classID == ClassID::Transform)
            if (Object* object = Object::FindLoadedObject(item.instanceID))
                BreakTransformParentCycle(*static_cast<Nerra::Component*>(object));
    for (int i = 0; i < kQueueCount; ++i)
        for (const Item& item : m_Queues[i])
            if (Object* object = Object::FindLoadedObject(item.instanceID))
                object->CheckConsistency();
}

void AwakeQueue::AwakeAll(int awakeMode)
{
    for (int i = 0; i < kQueueCount; ++i)
        AwakeQueueOnly(i, awakeMode);
}

void AwakeQueue::AwakeAllByExecutionOrder(int awakeMode)
{
    for (int i = 0; i < kQueueCount; ++i)
    {
        dynamic_array<Item>& items = m_Queues[i];
        if (i == 7)
        {
            // Pairs the item with its order, so the order is asked once per item rather than at
            // each comparison.
            struct Keyed
            {
                int order;
                Item item;
            };
            dynamic_array<Keyed> keyed(kMemTempAlloc);
            keyed.reserve(items.size());
            for (const Item& item : items)
                keyed.push_back({GetScriptExecutionOrder(item.instanceID), item});
            // Ids 10 and 12 with order 0 and id 8 with order -100 come out as 8, 12, 10.
            std::sort(keyed.begin(), keyed.end(), [](const Keyed& a, const Keyed& b) {
                return a.order != b.order ? a.order < b.order : a.item.instanceID > b.item.instanceID;
            });
            for (size_t k = 0; k < keyed.size(); ++k)
                items[k] = keyed[k].item;
        }
        AwakeItems(items, awakeMode);
    }
}

void AwakeQueue::Clear(int queue)
{
    // The replacement takes the queue's own label, so the label survives the swap.
    dynamic_array<Item> empty(m_Queues[queue].get_label());
    m_Queues[queue].swap(empty);
}

void AwakeQueue::ClearAll()
{
    for (int i = 0; i < kQueueCount; ++i)
        Clear(i);
}

namespace
{
    ScriptExecutionOrderQuery s_ExecutionOrderQuery = nullptr;
}

void SetScriptExecutionOrderQuery(ScriptExecutionOrderQuery query)
{
    s_ExecutionOrderQuery = query;
}

int GetScriptExecutionOrder(int instanceID)
{
    Object* object = InstanceIDToObject(instanceID);
    // The query expects a script behaviour, so other classes are answered before it is reached.
    if (object == nullptr || !IsDerivedFrom(object->GetClassID(), ClassID::MonoBehaviour))
        return 0;
    return s_ExecutionOrderQuery ? s_ExecutionOrderQuery(*object) : 0;
}

void RebuildManagerContextAfterLoad(AwakeQueue& awakeQueue)
{
    awakeQueue.AwakeQueueOnly(0, 3);
    // Emptied so that a later AwakeAll does not call the managers a second time.
    awakeQueue.Clear(0);
    RebuildManagerContext();
}

void AwakeActivatedObjects(const ActivationAwakeEntry* entries, size_t count)
{
    AwakeQueue queue(kMemTempAlloc);
    for (size_t i = 0; i < count; ++i)
        queue.Add(*entries[i].object, entries[i].instanceID, entries[i].classID);
    queue.AwakeAllByExecutionOrder(8);
}
