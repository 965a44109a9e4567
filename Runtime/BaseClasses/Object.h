#pragma once
// The root of every engine object: instance ids, class ids, the id -> object map and creation.

#include <cstddef>
#include <cstdint>
#include <vector>

#include <new>

#include "Runtime/Allocator/Memory.h"
#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/BaseClasses/ClassRecord.h"
#include "Runtime/BaseClasses/ObjectDefines.h"

class BinaryWriteTransfer;
class BinaryReadTransfer;
class PPtrRemapTransfer;
class TypeTreeTransfer;
struct EventEntry;
struct MessageIdentifier;
struct MessageData;
typedef struct _MonoObject MonoObject;

// Creation modes of class factories and Object::Produce.
enum ObjectCreationMode
{
    kCreateObjectDefault = 0,          // entered into the map under the object mutex
    kCreateObjectFromNonMainThread = 1,// left out of the map; the main thread enters it later
    kCreateObjectDefaultNoLock = 2,    // the caller holds the object mutex
};

// Event types of an object's event list.
enum ObjectEventType
{
    kBecameVisibleEvent = 0,
    kBecameInvisibleEvent = 1,
    kWillDestroyEvent = 2,
    kAnimatorClearEvent = 3,
};

typedef void (*ObjectEventCallback)(void* userData, class Object* sender, int eventType);

class Object
{
public:
    static constexpr int kClassID = ClassID::Object;
    // Flag word layout.
    static constexpr uint32_t kMemLabelMask = 0x1FFFu;       // bits 0-12
    static constexpr int kHideFlagsShift = 15;                // bits 15-18
    static constexpr uint32_t kHideFlagsMask = 0xFu << kHideFlagsShift;
    static constexpr uint32_t kPersistentBit = 1u << 19;
    static constexpr int kClassIDShift = 20;                  // bits 20-31
    static constexpr uint32_t kClassIDMask = 0xFFFu << kClassIDShift;

    explicit Object(MemoryLabel label);
    virtual ~Object();

    virtual bool ReleaseNativeResources();
    virtual void AwakeAfterLoad(int awakeMode);
    virtual void PostLoadPrepare();
    virtual void CheckConsistency();
    virtual void Reset();
    virtual void ResetToContextDefaults();
    virtual const char* GetName() const;
    virtual void SetName(const char* name);
    virtual bool UnusedBooleanQuery() const;
    virtual void SetHideFlags(uint32_t flags);
    virtual int GetRuntimeMemorySize() const;
    virtual int GetClassID() const;
    virtual bool HasVariableTypeTree() const;
    virtual void VirtualTransferWrite(BinaryWriteTransfer& transfer);
    virtual void VirtualTransferRead(BinaryReadTransfer& transfer);
    virtual void VirtualTransferRemap(PPtrRemapTransfer& transfer);
    virtual void VirtualTransferTypeTree(TypeTreeTransfer& transfer);

    // Field-level transfers; Object itself has no fields. Derived classes call their base's first
    // (see ObjectDefines.h).
    template<class TransferFunction>
    void Transfer(TransferFunction&) {}
    void TransferTypeTree(TypeTreeTransfer&) {}
    void TransferRead(BinaryReadTransfer&) {}
    void TransferWrite(BinaryWriteTransfer&) {}
    void TransferRemap(PPtrRemapTransfer&) {}

    int GetInstanceID() const { return m_InstanceID; }
    void SetInstanceID(int instanceID) { m_InstanceID = instanceID; }
    MemoryLabel GetMemoryLabel() const;
    uint32_t GetHideFlags() const { return (m_Flags & kHideFlagsMask) >> kHideFlagsShift; }
    bool IsPersistent() const { return (m_Flags & kPersistentBit) != 0; }
    void SetIsPersistent(bool persistent);
    // The class id recorded in the flags when the object got its id.
    int GetCachedClassID() const { return int(m_Flags >> kClassIDShift); }
    void SetCachedClassID(int classID);
    uint32_t GetFlagWord() const { return m_Flags; }
    bool IsDerivedFromClassID(int classID) const;

    // Instance ids and the map.
    void AssignNewInstanceID();
    void InsertIntoIDMap();
    void InsertIntoIDMapLocked();
    void RefreshClassIDAndInsert();
    static Object* FindLoadedObject(int instanceID);
    static Object* FindLoadedObjectLocked(int instanceID);
    static bool IsInstanceIDAlive(int instanceID);
    static void ClearLoadedInstanceIDs(int* instanceIDs, int count);
    static void ReserveInstanceIDRange();
    static Object* Produce(int classID, int instanceID, MemoryLabel label, int mode);

    // Deletion parts of DeleteObject.
    void PrepareForDelete();
    void DeleteWithoutPrepare();

    // Managed wrapper.
    void SetManagedWrapper(MonoObject* managedObject);
    MonoObject* GetManagedWrapper() const { return m_ManagedWrapper; }
    int GetManagedWrapperHandle() const { return m_ManagedWrapperHandle; }

    // Native message delivery to this object (see MessageIdentifier.h); true when delivered.
    bool HandleMessage(const MessageIdentifier& message, MessageData& data);

    // Object events (entries come from the EventManager pool).
    void AddEvent(ObjectEventCallback callback, void* userData);
    void RemoveEvent(ObjectEventCallback callback, void* userData);
    bool HasEvent(ObjectEventCallback callback, void* userData) const;
    void InvokeEvent(int eventType);
    EventEntry* GetEventList() const { return m_EventList; }

    // Class registry (see ClassRegistry.h for the callback table and the derivation matrix).
    typedef Object* (*FactoryFunction)(MemoryLabel label, int mode);
    static void RegisterClass(int classID, int baseClassID, const char* name, int objectSize,
        FactoryFunction factory, bool isAbstract);
    static const ClassRecord* FindClassRecord(int classID);
    static const char* ClassIDToName(int classID);
    static const char* GetClassName(const Object& object);
    static int FindClassIDByName(const char* name);
    static int GetSuperClassID(int classID);
    static void FindAllDerivedClasses(int baseClassID, std::vector<int>& classIDs, bool onlyNonAbstract);
    static int FindAllDerivedObjects(int classID, std::vector<int>* instanceIDs, bool sorted);
    static int FindAllDerivedObjectPointers(int classID, std::vector<Object*>* objects, bool sorted);

    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

private:
    int m_InstanceID;
    uint32_t m_Flags;
    EventEntry* m_EventList;
    int m_ManagedWrapperHandle;
    MonoObject* m_ManagedWrapper;
};

// Main-thread lookup behind every PPtr dereference: the map, else loading for ids above 0.
Object* InstanceIDToObject(int instanceID);
Object* LoadObjectByInstanceID(int instanceID);
// Usable from any thread.
Object* InstanceIDToObjectThreadSafe(int instanceID);

void DeleteObject(Object* object);

// The global recursive object mutex.
void LockObjectMutex();
void UnlockObjectMutex();

struct ObjectMutexLock
{
    ObjectMutexLock() { LockObjectMutex(); }
    ~ObjectMutexLock() { UnlockObjectMutex(); }
    ObjectMutexLock(const ObjectMutexLock&) = delete;
    ObjectMutexLock& operator=(const ObjectMutexLock&) = delete;
};

void SetDisallowImmediateDestroy(bool disallow);
bool GetDisallowImmediateDestroy();

// The object map's life: created and destroyed by the object model's runtime callbacks.
void CreateInstanceIDToObjectMap();
void DestroyInstanceIDToObjectMap();
// Number of live entries and bucket count; for diagnostics and tests.
size_t GetInstanceIDToObjectMapSize();
size_t GetInstanceIDToObjectMapBucketCount();
// The run-time id counter (the last id handed out).
int GetRuntimeInstanceIDCounter();

// The factory of a concrete class: an object of the class in memory of the given label; the
// creation mode is not used by the object itself.
template<class T>
Object* ProduceObjectOfClass(MemoryLabel label, int)
{
    void* memory = AllocateMemory(sizeof(T), label, 16, "", __LINE__);
    return memory ? new (memory) T(label) : nullptr;
}

// An object made from code: constructed in memory of the label, given a new instance id, reset, then
// woken with the awake mode.
template<class T>
T* CreateObjectFromCode(MemoryLabel label, int awakeMode)
{
    T* object = static_cast<T*>(ProduceObjectOfClass<T>(label, 0));
    if (object == nullptr)
        return nullptr;
    object->AssignNewInstanceID();
    object->Reset();
    object->AwakeAfterLoad(awakeMode);
    return object;
}

// The factory of an abstract class.
inline Object* AbstractClassFactory(MemoryLabel, int) { return nullptr; }
