/*
 * Keeps the global map from instance ID to live object and runs each object's life around it.
 * Produce builds an object through its class record, gives it an ID and, depending on the mode,
 * enters it in the map; DeleteObject detaches it from its file, events and map before freeing it.
 * Lookups try the map first and then ask the persistence manager to load positive IDs.
 * CreateInstanceIDToObjectMap must run before the first insertion. One mutex guards the map and
 * the ID counter, but several functions leave locking to their caller.
 */
#include "Runtime/BaseClasses/Object.h"

#include <algorithm>
#include <new>

#include <google/dense_hash_map>

#include "Runtime/Allocator/STLAllocator.h"

#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/BaseClasses/EventManager.h"
#include "Runtime/BaseClasses/InstanceIDHash.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/BaseClasses/ObjectPersistence.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Scripting/ScriptingHost.h"
#include "Runtime/Threads/Mutex.h"
#include "Runtime/Threads/Thread.h"

namespace
{
    typedef google::dense_hash_map<int, Object*, InstanceIDHash, std::equal_to<int>,
        STLAllocator<std::pair<const int, Object*>, kMemSTLId>> InstanceIDToObjectMap;

    // dense_hash_map marks free and erased buckets with these two keys, so no object can be stored
    // under them. Run-time IDs start below them.
    constexpr int kMapEmptyKey = -1;
    constexpr int kMapDeletedKey = -2;
    // The library grows at half load, so this many items fit in 131,072 buckets.
    constexpr size_t kMapInitialItems = 131072 / 2 - 1;

    InstanceIDToObjectMap* s_IDToObject = nullptr;
    ObjectMessageDispatch s_MessageDispatch = nullptr;
    // Steps down by 2 before each use, so the first run-time ID is -12. Negative IDs mark objects
    // that cannot be loaded from a file.
    int s_InstanceIDCounter = -10;
    bool s_DisallowImmediateDestroy = false;

    // The local static is built at the first call, so other static initialisers can lock it
    // whatever their order.
    Mutex& ObjectMutex()
    {
        static Mutex mutex;
        return mutex;
    }
    // Constructed by a static initialiser, before any object exists.
    struct ObjectMutexInitializer
    {
        ObjectMutexInitializer() { ObjectMutex(); }
    } s_ObjectMutexInitializer;

    // The caller holds the object mutex, and the map must exist.
    void InsertIntoMapNoLock(int instanceID, Object* object)
    {
        // Grow for one more element first; an id already present keeps its object.
        if (instanceID == kMapEmptyKey || instanceID == kMapDeletedKey)
        return;
    // resize takes an element count: with 100 entries it asks for room for 101. Growth moves the
    // entries, so iterators into the map do not survive an insertion.
    s_IDToObject->resize(s_IDToObject->size() + 1);
        s_IDToObject->insert(std::make_pair(instanceID, object));
    }

    // Takes no lock; a caller on another thread must hold the object mutex.
    Object* FindInMap(int instanceID)
    {
        // The map's reserved keys never name an object.
        if (s_IDToObject == nullptr || instanceID == kMapEmptyKey || instanceID == kMapDeletedKey)
            return nullptr;
        InstanceIDToObjectMap::const_iterator it = s_IDToObject->find(instanceID);
        return it == s_IDToObject->end() ? nullptr : it->second;
    }
}

void CreateInstanceIDToObjectMap()
{
    if (s_IDToObject != nullptr)
        return;
    void* memory = AllocateMemory(sizeof(InstanceIDToObjectMap), kMemBaseObject, 16, "", __LINE__);
    s_IDToObject = new (memory) InstanceIDToObjectMap(kMapInitialItems);
    // The empty key must be set before the first insertion and the deleted key before the first
    // erase; the library requires both.
    s_IDToObject->set_empty_key(kMapEmptyKey);
    s_IDToObject->set_deleted_key(kMapDeletedKey);
}

// Undoes the placement new by hand: destructor first, then the memory under the label it was
// allocated with. The objects in the map are not deleted.
void DestroyInstanceIDToObjectMap()
{
    if (s_IDToObject == nullptr)
        return;
    s_IDToObject->~InstanceIDToObjectMap();
    FreeMemory(s_IDToObject, kMemBaseObject);
    s_IDToObject = nullptr;
}

size_t GetInstanceIDToObjectMapSize()
{
    return s_IDToObject ? s_IDToObject->size() : 0;
}

size_t GetInstanceIDToObjectMapBucketCount()
{
    return s_IDToObject ? s_IDToObject->bucket_count() : 0;
}

int GetRuntimeInstanceIDCounter()
{
    return s_InstanceIDCounter;
}

void LockObjectMutex()
{
    ObjectMutex().Lock();
}

void UnlockObjectMutex()
{
    ObjectMutex().Unlock();
}

// ID 0 means not registered yet. The memory label is packed into the low bits of m_Flags, where
// GetMemoryLabel finds it again for the final free.
Object::Object(MemoryLabel label)
    : m_InstanceID(0)
    , m_Flags(static_cast<uint32_t>(label.identifier) & kMemLabelMask)
    , m_EventList(nullptr)
    , m_ManagedWrapperHandle(0)
    , m_ManagedWrapper(nullptr)
{
}

Object::~Object()
{
    // Clears the managed object's pointer to this one, which would otherwise dangle, and frees the
    // handle.
    if (m_ManagedWrapper != nullptr)
        SetManagedWrapper(nullptr);
}

bool Object::ReleaseNativeResources() { return false; }
void Object::AwakeAfterLoad(int) {}
void Object::PostLoadPrepare() {}
void Object::CheckConsistency() {}
void Object::Reset() {}
void Object::ResetToContextDefaults() {}
const char* Object::GetName() const { return ""; }
void Object::SetName(const char*) {}
bool Object::UnusedBooleanQuery() const { return false; }
int Object::GetRuntimeMemorySize() const { return 0; }
int Object::GetClassID() const { return 0; }
bool Object::HasVariableTypeTree() const { return false; }
void Object::VirtualTransferWrite(BinaryWriteTransfer&) {}
void Object::VirtualTransferRead(BinaryReadTransfer&) {}
void Object::VirtualTransferRemap(PPtrRemapTransfer&) {}
void Object::VirtualTransferTypeTree(TypeTreeTransfer&) {}

void Object::SetHideFlags(uint32_t flags)
{
    // Keeps the low four bits only, so that larger values cannot spill into neighbouring fields:
    // 0x13 is stored as 0x3.
    m_Flags = (m_Flags & ~kHideFlagsMask) | ((flags & 0xFu) << kHideFlagsShift);
}

MemoryLabel Object::GetMemoryLabel() const
{
    return MemoryLabel(static_cast<int>(m_Flags & kMemLabelMask));
}

void Object::SetIsPersistent(bool persistent)
{
    if (persistent)
        m_Flags |= kPersistentBit;
    else
        m_Flags &= ~kPersistentBit;
}

void Object::SetCachedClassID(int classID)
{
    // The class ID is masked to its field, so the other flags survive; a value too wide for the
    // field would lose its upper bits.
    m_Flags = (m_Flags & ~kClassIDMask) | ((static_cast<uint32_t>(classID) << kClassIDShift) & kClassIDMask);
}

bool Object::IsDerivedFromClassID(int classID) const
{
    // Uses the cached class ID, so SetCachedClassID must have run; the constructor leaves that
    // field at 0.
    return IsDerivedFrom(GetCachedClassID(), classID);
}

// Call this on a finished object: GetClassID is virtual and would give the base's answer during
// construction. Counter, ID and map entry change under one lock, so two threads cannot draw the
// same ID.
void Object::AssignNewInstanceID()
{
    ObjectMutexLock lock;
    s_InstanceIDCounter -= 2;
    m_InstanceID = s_InstanceIDCounter;
    SetCachedClassID(GetClassID());
    InsertIntoMapNoLock(m_InstanceID, this);
}

// For callers that already hold the object mutex; InsertIntoIDMapLocked is for the rest.
void Object::InsertIntoIDMap()
{
    InsertIntoMapNoLock(m_InstanceID, this);
}

void Object::InsertIntoIDMapLocked()
{
    ObjectMutexLock lock;
    InsertIntoMapNoLock(m_InstanceID, this);
}

void Object::RefreshClassIDAndInsert()
{
    SetCachedClassID(GetClassID());
    InsertIntoIDMapLocked();
}

Object* Object::FindLoadedObject(int instanceID)
{
    return FindInMap(instanceID);
}

Object* Object::FindLoadedObjectLocked(int instanceID)
{
    ObjectMutexLock lock;
    return FindInMap(instanceID);
}

// An ID also counts as alive when its object is not loaded but the persistence manager can supply
// it. That applies to positive IDs only. The map is read without a lock.
bool Object::IsInstanceIDAlive(int instanceID)
{
    if (FindInMap(instanceID) != nullptr)
        return true;
    if (instanceID <= 0)
        return false;
    ObjectPersistence* manager = GetObjectPersistence();
    return manager != nullptr && manager->IsObjectAvailable(instanceID);
}

// Leaves only the IDs that still need loading: with 12 loaded and 14 not, {12, 14} becomes {0,
// 14}.
void Object::ClearLoadedInstanceIDs(int* instanceIDs, int count)
{
    ObjectMutexLock lock;
    for (int i = 0; i < count; ++i)
    {
        if (FindInMap(instanceIDs[i]) != nullptr)
            instanceIDs[i] = 0;
    }
}

// Moves the counter down once, so the next run-time ID is -10002 and those between the last one
// used and -10000 stay free. A counter already at or below -10000 is left alone.
void Object::ReserveInstanceIDRange()
{
    ObjectMutexLock lock;
    if (s_InstanceIDCounter >= -9999)
        s_InstanceIDCounter = -10000;
}

// Returns null for an unknown class or one without a factory. With a given ID, only the two
// default modes enter the object in the map; in other modes the caller inserts it later. With ID 0
// a new one is drawn and the object is entered whatever the mode.
Object* Object::Produce(int classID, int instanceID, MemoryLabel label, int mode)
{
    const ClassRecord* record = FindClassRecord(classID);
    if (record == nullptr || record->factory == nullptr)
        return nullptr;
    Object* object = record->factory(label, mode);
    if (object == nullptr)
        return nullptr;

    if (instanceID != 0)
    {
        object->m_InstanceID = instanceID;
        object->SetCachedClassID(classID);
        if (mode == kCreateObjectDefault)
            object->InsertIntoIDMapLocked();
        else if (mode == kCreateObjectDefaultNoLock)
            object->InsertIntoIDMap();
    }
    else if (mode == kCreateObjectDefaultNoLock)
    {
        // Repeats AssignNewInstanceID without its lock, because in this mode the caller already
        // holds the mutex.
        s_InstanceIDCounter -= 2;
        object->m_InstanceID = s_InstanceIDCounter;
        object->SetCachedClassID(classID);
        object->InsertIntoIDMap();
    }
    else
    {
        object->AssignNewInstanceID();
    }
    return object;
}

void Object::PrepareForDelete()
{
    if (m_EventList != nullptr)
    {
        // The callbacks run while the object still has its ID and map entry, so they can look it
        // up. Under DeleteObject they also run with the object mutex held.
        InvokeEvent(kWillDestroyEvent);
        GetEventManager().RemoveAllEvents(m_EventList);
        m_EventList = nullptr;
    }
    if (s_IDToObject != nullptr && m_InstanceID != kMapEmptyKey && m_InstanceID != kMapDeletedKey)
        s_IDToObject->erase(m_InstanceID);
    m_InstanceID = 0;
}

void Object::DeleteWithoutPrepare()
{
    // The label lives in m_Flags, so it must be read before the destructor ends the object's life.
    MemoryLabel label = GetMemoryLabel();
    this->~Object();
    FreeMemory(this, label);
}

void DeleteObject(Object* object)
{
    if (object == nullptr)
        return;
    // Must come before PrepareForDelete, which sets the instance ID to 0; the manager needs the
    // real one. It also runs before the mutex is taken.
    if (object->IsPersistent())
    {
        if (ObjectPersistence* manager = GetObjectPersistence())
            manager->MakeObjectUnpersistent(object->GetInstanceID(), ObjectPersistence::kDestroyFromFile);
    }
    ObjectMutexLock lock;
    object->PrepareForDelete();
    object->DeleteWithoutPrepare();
}

// Passing an object pins it and stores the handle; passing null releases the current wrapper, and
// does nothing when there is none.
void Object::SetManagedWrapper(MonoObject* managedObject)
{
    if (managedObject != nullptr)
    {
        // Release the old wrapper first, or its handle would be overwritten and never freed.
        if (m_ManagedWrapper != nullptr)
            SetManagedWrapper(nullptr);
        // A managed object exists only under a script host.
        m_ManagedWrapperHandle = GetScriptingHost()->newPinnedHandle(managedObject);
        m_ManagedWrapper = managedObject;
        return;
    }
    if (m_ManagedWrapper != nullptr)
    {
        const ScriptingHost* host = GetScriptingHost();
        // The cached pointer is cleared while the handle still pins the managed object; once
        // freed, the object may move or be collected.
        host->setCachedPointer(m_ManagedWrapper, nullptr);
        host->freeHandle(m_ManagedWrapperHandle);
        m_ManagedWrapperHandle = 0;
        m_ManagedWrapper = nullptr;
    }
}

// The event manager returns the list to keep from now on, so the result must be stored;
// RemoveEvent works the same way.
void Object::AddEvent(ObjectEventCallback callback, void* userData)
{
    m_EventList = GetEventManager().AddEvent(m_EventList, callback, userData);
}

void Object::RemoveEvent(ObjectEventCallback callback, void* userData)
{
    m_EventList = GetEventManager().RemoveEvent(m_EventList, callback, userData);
}

bool Object::HasEvent(ObjectEventCallback callback, void* userData) const
{
    return EventManager::HasEvent(m_EventList, callback, userData);
}

void Object::InvokeEvent(int eventType)
{
    EventManager::InvokeEvent(m_EventList, this, eventType);
}

// Counts the loaded objects of a class and its subclasses, and appends their IDs when a vector is
// given. Null just counts. It scans the whole map without a lock, so nothing may insert meanwhile.
int Object::FindAllDerivedObjects(int classID, std::vector<int>* instanceIDs, bool sorted)
{
    if (s_IDToObject == nullptr)
        return 0;
    int count = 0;
    const size_t start = instanceIDs ? instanceIDs->size() : 0;
    for (InstanceIDToObjectMap::const_iterator it = s_IDToObject->begin(); it != s_IDToObject->end(); ++it)
    {
        if (it->second == nullptr || !IsDerivedFrom(it->second->GetCachedClassID(), classID))
            continue;
        ++count;
        if (instanceIDs)
            instanceIDs->push_back(it->first);
    }
    // Sorts only the appended part: {50} with 30 and 10 found becomes {50, 10, 30}.
    if (sorted && instanceIDs && count > 0)
        std::sort(instanceIDs->begin() + start, instanceIDs->end());
    return count;
}

int Object::FindAllDerivedObjectPointers(int classID, std::vector<Object*>* objects, bool sorted)
{
    if (s_IDToObject == nullptr)
        return 0;
    int count = 0;
    const size_t start = objects ? objects->size() : 0;
    for (InstanceIDToObjectMap::const_iterator it = s_IDToObject->begin(); it != s_IDToObject->end(); ++it)
    {
        if (it->second == nullptr || !IsDerivedFrom(it->second->GetCachedClassID(), classID))
            continue;
        ++count;
        if (objects)
            objects->push_back(it->second);
    }
    // Orders by address, not by instance ID, so the result can differ between runs.
    if (sorted && objects && count > 0)
        std::sort(objects->begin() + start, objects->end());
    return count;
}

Object* LoadObjectByInstanceID(int instanceID)
{
    // Run-time objects cannot be loaded.
    if (instanceID <= 0)
        return nullptr;
    ObjectPersistence* manager = GetObjectPersistence();
    return manager ? manager->ReadObject(instanceID) : nullptr;
}

// May load the object as a side effect; FindLoadedObject is the lookup that never does.
Object* InstanceIDToObject(int instanceID)
{
    if (instanceID == 0)
        return nullptr;
    if (Object* object = FindInMap(instanceID))
        return object;
    return LoadObjectByInstanceID(instanceID);
}

// The main thread takes the plain path without a lock. Other threads lock for the map lookup and
// load through ReadObjectThreaded.
Object* InstanceIDToObjectThreadSafe(int instanceID)
{
    if (Thread::CurrentThreadIsMainThread())
        return InstanceIDToObject(instanceID);
    if (instanceID == 0)
        return nullptr;
    {
        // The inner scope releases the mutex before the load below, so a slow read does not hold
        // up other users of the map.
        ObjectMutexLock lock;
        if (Object* object = FindInMap(instanceID))
            return object;
    }
    if (instanceID <= 0)
        return nullptr;
    ObjectPersistence* manager = GetObjectPersistence();
    return manager ? manager->ReadObjectThreaded(instanceID) : nullptr;
}

namespace
{
    ObjectPersistence* s_Persistence = nullptr;
}

ObjectPersistence* GetObjectPersistence()
{
    return s_Persistence;
}

void SetObjectPersistence(ObjectPersistence* persistence)
{
    s_Persistence = persistence;
    // Serialised references must resolve through the same manager, so both are switched together.
    SetSerializedReferenceMapping(persistence);
}

void SetDisallowImmediateDestroy(bool disallow)
{
    // Only stores the flag; DeleteObject does not consult it.
    s_DisallowImmediateDestroy = disallow;
}

bool GetDisallowImmediateDestroy()
{
    return s_DisallowImmediateDestroy;
}

void SetObjectMessageDispatch(ObjectMessageDispatch dispatch)
{
    s_MessageDispatch = dispatch;
}

ObjectMessageDispatch GetObjectMessageDispatch()
{
    return s_MessageDispatch;
}

bool Object::HandleMessage(const MessageIdentifier& message, MessageData& data)
{
    // With no dispatch installed the message is dropped and the answer is false, the same as for a
    // class that does not handle it.
    return s_MessageDispatch != nullptr && s_MessageDispatch(*this, message, data);
}
