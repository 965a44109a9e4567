/*
 * Runs a mark-and-sweep over the loaded objects. UnloadUnusedAssets lists them in a table, marks
 * the roots, indexes the table by instance id, follows references from a work stack until it is
 * empty, and deletes what stayed unmarked. The phases share m_Table and name its rows by position,
 * so their order is fixed: choosing roots moves rows and must end before the index is built.
 * References come from the remap transfer, the script host and direct calls, and all end in
 * MarkInstanceID. Scene game objects and transforms leave the table early, so they are neither
 * marked nor listed for deletion.
 */
#include "Runtime/Misc/GarbageCollectSharedAssets.h"

#include <vector>

#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/BaseClasses/Component.h"
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Serialize/LoadTiming.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/Log.h"

namespace
{
    // The transfer flags of the collector's reference walk.
    const uint32_t kCollectorTransferFlags = 0x2002000;
    const uint32_t kHideAndDontSave = 4;

    bool HasHideFlagValue4(const Object& object)
    {
        return (object.GetHideFlags() & kHideAndDontSave) != 0;
    }

    ScriptLivenessHooks s_ScriptHooks;

    // The seconds are worked out in double and then narrowed: 2,500,000 ns give 0.0025 s, which
    // becomes 2.5 ms.
    float TicksToMilliseconds(uint64_t ticks)
    {
        const float seconds = float(double(TicksToNanoseconds(ticks)) * 1e-9);
        return seconds * 1000.0f;
    }
}

void SetScriptLivenessHooks(const ScriptLivenessHooks& hooks)
{
    s_ScriptHooks = hooks;
}

const ScriptLivenessHooks& GetScriptLivenessHooks()
{
    return s_ScriptHooks;
}

GenericSlowGarbageCollector::GenericSlowGarbageCollector()
    : m_HashIndex(16)
    , m_DirectIndex(kMemTempAlloc)
    , m_Table(kMemTempAlloc)
    , m_WorkStack(kMemTempAlloc)
    , m_LivenessState(nullptr)
    , m_IncludeScripts(true)
    , m_RemapTransfer(kCollectorTransferFlags, false)
{
    // dense_hash_map needs its empty key before the first insert; -1 can then not be stored as an
    // id.
    m_HashIndex.set_empty_key(-1);
    m_RemapTransfer.SetGenerateIDFunctor(this);
}

// What is reachable only through a listed class stays unmarked and is deleted, so adding a class
// here changes what survives.
bool GenericSlowGarbageCollector::IsLeafClass(int classID)
{
    switch (classID)
    {
        case ClassID::Texture:
        case ClassID::Texture2D:
        case ClassID::Mesh:
        case ClassID::TagManager:
        case ClassID::RenderTexture:
        case ClassID::Cubemap:
        case ClassID::ScriptMapper:
        case ClassID::MonoScript:
        case ClassID::Texture3D:
        case ClassID::ResourceManager:
        case ClassID::PreloadData:
        case ClassID::WebCamTexture:
            return true;
        default:
            return false;
    }
}

// The remap transfer calls this for the references it visits; returning the id unchanged leaves
// the object as it was.
int32_t GenericSlowGarbageCollector::MapInstanceID(int32_t instanceID, uint32_t)
{
    MarkInstanceID(instanceID);
    return instanceID;
}

// While the direct index is in use it alone answers for positive ids; zero and negative ids go to
// the hash. The answer -1 means the object has no row, as with scene game objects.
int GenericSlowGarbageCollector::FindTableIndex(int instanceID) const
{
    if (!m_DirectIndex.empty() && instanceID > 0)
        return size_t(instanceID) < m_DirectIndex.size() ? m_DirectIndex[size_t(instanceID)] : -1;
    HashIndex::const_iterator found = m_HashIndex.find(instanceID);
    return found == m_HashIndex.end() ? -1 : found->second;
}

// The bit is set before the push, so an object enters the work stack at most once and reference
// cycles come to an end.
void GenericSlowGarbageCollector::MarkEntry(int tableIndex)
{
    Entry& entry = m_Table[size_t(tableIndex)];
    if (entry.word & kMarkedBit)
        return;
    entry.word |= kMarkedBit;
    if (!IsLeafClass(int(entry.word & kClassIDMask)))
        m_WorkStack.push_back(tableIndex);
}

void GenericSlowGarbageCollector::MarkInstanceID(int instanceID)
{
    if (instanceID == 0)
        return;
    const int index = FindTableIndex(instanceID);
    if (index >= 0)
        MarkEntry(index);
}

void GenericSlowGarbageCollector::MarkObject(Object* object)
{
    if (object != nullptr)
        MarkInstanceID(object->GetInstanceID());
}

void GenericSlowGarbageCollector::MarkScriptReport(void* const* values, int count, void* userData)
{
    GenericSlowGarbageCollector& collector = *static_cast<GenericSlowGarbageCollector*>(userData);
    const ScriptLivenessHooks& hooks = s_ScriptHooks;
    for (int i = 0; i < count; ++i)
    {
        const uintptr_t value = reinterpret_cast<uintptr_t>(values[i]);
        if (value & 1)
        {
            // Bit 0 is a tag on an even address: 0x1001 is the style at 0x1000.
            void* managedStyle = reinterpret_cast<void*>(value & ~uintptr_t(1));
            if (managedStyle != nullptr && hooks.remapStyleReferences != nullptr)
                hooks.remapStyleReferences(managedStyle, collector.m_RemapTransfer);
        }
        else if (value != 0 && hooks.wrapperInstanceID != nullptr)
        {
            collector.MarkInstanceID(hooks.wrapperInstanceID(values[i]));
        }
    }
}

// Takes a snapshot: an object created after it has no row and is neither marked nor deleted by
// this collection.
void GenericSlowGarbageCollector::FindLiveObjects()
{
    std::vector<Object*> objects;
    objects.reserve(GetInstanceIDToObjectMapSize());
    Object::FindAllDerivedObjectPointers(ClassID::Object, &objects, false);
    m_Table.reserve(objects.size());
    for (Object* object : objects)
    {
        uint32_t word = uint32_t(object->GetCachedClassID()) & kClassIDMask;
        if (object->IsPersistent())
            word |= kPersistentBit;
        m_Table.push_back({ object, word });
    }
}

// Persistent objects are roots by hide flag alone. Of the others, components are roots, but a
// MonoBehaviour only when it has a game object or the hide flag; without either it survives only
// if something refers to it. Managers are marked later, in MarkObjects.
void GenericSlowGarbageCollector::ChooseRoots()
{
    for (size_t i = 0; i < m_Table.size();)
    {
        const Entry entry = m_Table[i];
        const int classID = int(entry.word & kClassIDMask);
        bool root;
        if (entry.word & kPersistentBit)
            root = HasHideFlagValue4(*entry.object);
        else if (classID == ClassID::GameObject || classID == ClassID::Transform)
        {
            // Scene hierarchy: neither a root nor collectable.
            m_Table[i] = m_Table[m_Table.size() - 1];
            // The former last row now fills slot i, so i stays put and that row is judged next.
            // Rows below i never move, which keeps the positions already on the work stack valid.
            m_Table.resize_uninitialized(m_Table.size() - 1);
            continue;
        }
        else if (classID == ClassID::MonoBehaviour)
            root = static_cast<Nerra::Component*>(entry.object)->GetGameObjectPtr() != nullptr ||
                   HasHideFlagValue4(*entry.object);
        else
            root = IsDerivedFrom(classID, ClassID::Component) || HasHideFlagValue4(*entry.object);
        if (root)
            MarkEntry(int(i));
        ++i;
    }
}

void GenericSlowGarbageCollector::CreateObjectMapping()
{
    int largest = 0;
    for (const Entry& entry : m_Table)
        largest = std::max(largest, entry.object->GetInstanceID());
    // Ids -20, 5 and 9 give a direct array of 10 slots with rows at 5 and 9, and -20 goes to the
    // hash. A largest id of 64000 or more sends every id to the hash, which bounds the array.
    const bool direct = largest < int(kDirectIndexLimit);
    if (direct)
        m_DirectIndex.resize_initialized(size_t(largest) + 1, -1);
    for (size_t i = 0; i < m_Table.size(); ++i)
    {
        const int id = m_Table[i].object->GetInstanceID();
        if (direct && id > 0)
            m_DirectIndex[size_t(id)] = int32_t(i);
        else
            m_HashIndex[id] = int(i);
    }
}

void GenericSlowGarbageCollector::FollowReferences(Object& object, int classID)
{
    // Game objects and transforms that get here are persistent. The links up and down let one
    // marked transform keep its whole hierarchy.
    if (classID == ClassID::GameObject)
    {
        const Nerra::GameObject& gameObject = static_cast<Nerra::GameObject&>(object);
        for (const Nerra::GameObject::ComponentPair& pair : gameObject.GetComponentContainer())
            MarkInstanceID(pair.component.GetInstanceID());
    }
    else if (classID == ClassID::Transform)
    {
        Transform& transform = static_cast<Transform&>(object);
        MarkObject(transform.GetGameObjectPtr());
        for (const LazyPPtr<Transform>& child : transform.GetChildrenInternal())
            MarkInstanceID(child.GetInstanceID());
        MarkInstanceID(transform.GetParentPtrInternal().GetInstanceID());
    }
    else if (classID == ClassID::MonoBehaviour && m_LivenessState != nullptr)
    {
        // Its script fields are managed: what they reach comes from the walk.
        const ScriptLivenessHooks& hooks = s_ScriptHooks;
        // With a walk open the behaviour's transfer is not run, so its game object and script must
        // be marked here.
        MarkObject(static_cast<Nerra::Component&>(object).GetGameObjectPtr());
        if (hooks.behaviourScriptID != nullptr)
            MarkInstanceID(hooks.behaviourScriptID(object));
        hooks.fromBehaviour(object, m_LivenessState);
    }
    else
    {
        // Every other class, the renderer, filter and collider classes included, names its references
        // in its remap transfer.
        object.VirtualTransferRemap(m_RemapTransfer);
    }
}

void GenericSlowGarbageCollector::MarkObjects()
{
    // Managers are marked only now because MarkObject finds them by id and so needs the index.
    for (int slot = 0; slot < ManagerContext::kManagerCount; ++slot)
        MarkObject(GetManagerFromContext(slot));
    // References held by scripts: the static fields first, then each traced behaviour's managed side.
    const ScriptLivenessHooks& hooks = s_ScriptHooks;
    // The walk opens only if all four hooks are set, which is why FollowReferences calls
    // fromBehaviour unchecked. Without a walk, behaviours go through their transfer.
    if (m_IncludeScripts && hooks.begin && hooks.fromStatics && hooks.fromBehaviour && hooks.end)
        m_LivenessState = hooks.begin(uint32_t(m_Table.size()), &MarkScriptReport, this);
    if (m_LivenessState != nullptr)
        hooks.fromStatics(m_LivenessState);
    while (!m_WorkStack.empty())
    {
        const int index = m_WorkStack.back();
        m_WorkStack.pop_back();
        const Entry entry = m_Table[size_t(index)];
        FollowReferences(*entry.object, int(entry.word & kClassIDMask));
    }
    if (m_LivenessState != nullptr)
    {
        // The walk has to be closed before UnloadUnusedAssets runs the unload hooks, since it
        // holds back managed code on other threads.
        hooks.end(m_LivenessState);
        m_LivenessState = nullptr;
    }
}

// An unmarked behaviour goes into both lists: the second says who is told beforehand, the first
// what is deleted.
void GenericSlowGarbageCollector::CollectUnmarked(dynamic_array<int>& unmarked,
    dynamic_array<int>& unmarkedBehaviours) const
{
    for (const Entry& entry : m_Table)
    {
        if (entry.word & kMarkedBit)
            continue;
        const int id = entry.object->GetInstanceID();
        unmarked.push_back(id);
        if (int(entry.word & kClassIDMask) == ClassID::MonoBehaviour)
            unmarkedBehaviours.push_back(id);
    }
}

void UnloadUnusedAssets()
{
    const uint64_t t0 = GetAbsoluteTimeTicks();
    size_t liveCount = 0;
    uint64_t t1, t2, t3, t4, t5, t6, t7, t8;
    {
        GenericSlowGarbageCollector collector;
        t1 = GetAbsoluteTimeTicks();
        collector.FindLiveObjects();
        // Read before ChooseRoots, which shrinks the table.
        liveCount = collector.GetLiveCount();
        collector.ChooseRoots();
        t2 = GetAbsoluteTimeTicks();
        t3 = GetAbsoluteTimeTicks();
        collector.CreateObjectMapping();
        t4 = GetAbsoluteTimeTicks();
        t5 = GetAbsoluteTimeTicks();
        collector.MarkObjects();
        t6 = GetAbsoluteTimeTicks();

        // Deletion still goes ahead after the error; objects loaded since the snapshot have no row
        // and are not in the batch.
        if (GetInstanceIDToObjectMapSize() != liveCount)
            ErrorString("UnloadUnusedAssets incorrect caused some assets to load. This can easily cause deadlocks or crashes.");
        t7 = GetAbsoluteTimeTicks();

        dynamic_array<int> unmarked(kMemTempAlloc);
        dynamic_array<int> unmarkedBehaviours(kMemTempAlloc);
        collector.CollectUnmarked(unmarked, unmarkedBehaviours);
        if (const ScriptLivenessHooks& hooks = GetScriptLivenessHooks(); hooks.willUnloadBehaviour != nullptr)
        {
            // Each id is looked up again, so a behaviour no longer loaded when its turn comes is
            // passed over.
            for (int id : unmarkedBehaviours)
                if (Object* behaviour = Object::FindLoadedObject(id))
                    hooks.willUnloadBehaviour(*behaviour);
        }
        // One batch; stored objects keep their place in their files, so they can be loaded again.
        DeleteObjectsByInstanceIDs(unmarked.data(), int(unmarked.size()));
        t8 = GetAbsoluteTimeTicks();
    }
    const size_t afterDelete = GetInstanceIDToObjectMapSize();

    if (PersistentManager* persistent = GetPersistentManagerPtr())
        persistent->UnloadUnusedSerializedFiles();
    const uint64_t t9 = GetAbsoluteTimeTicks();

    PrintConsole("\nUnloading %d unused Assets to reduce memory usage. Loaded Objects now: %d.\n",
        int(liveCount) - int(afterDelete), int(GetInstanceIDToObjectMapSize()));
    // The phases do not add up to the total: choosing roots counts under FindLiveObjects and the
    // unload hooks under DeleteObjects, while the count check and the file unloading appear only
    // in the total.
    PrintConsole("Total: %f ms (FindLiveObjects: %f ms CreateObjectMapping: %f ms MarkObjects: %f ms  DeleteObjects: %f ms)\n\n",
        TicksToMilliseconds(t9 - t0), TicksToMilliseconds(t2 - t1), TicksToMilliseconds(t4 - t3),
        TicksToMilliseconds(t6 - t5), TicksToMilliseconds(t8 - t7));
}
