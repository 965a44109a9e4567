#pragma once
// Frees every object in memory that nothing references any more: roots are the scene's components,
// objects kept by their hide flags and the managers; everything reachable from them through engine
// references (and references held by scripts) survives.

#include <cstdint>

#include <google/dense_hash_map>

#include "Runtime/Allocator/STLAllocator.h"
#include "Runtime/Allocator/dynamic_array.h"
#include "Runtime/BaseClasses/InstanceIDHash.h"
#include "Runtime/Serialize/Transfer/PPtrRemapTransfer.h"

class Object;

// What the collector asks of the script host about the references scripts hold. The host sets them
// when its runtime starts; while they are unset scripts add no roots and behaviours are traced by
// their transfer alone.
struct ScriptLivenessHooks
{
    // Receives up to 64 reported values: a managed wrapper of an engine object, or with bit 0 set a
    // managed GUI style.
    typedef void (*ReportCallback)(void* const* values, int count, void* userData);

    // Opens a walk over the managed objects that reports the wrappers of engine objects; null when
    // there is nothing to walk. Until end no other thread runs managed code.
    void* (*begin)(uint32_t maximumObjectCount, ReportCallback callback, void* userData) = nullptr;
    // Walks from the static fields of the script classes.
    void (*fromStatics)(void* walk) = nullptr;
    // Walks from a script behaviour's script instance and the enumerators of its running coroutines.
    void (*fromBehaviour)(Object& behaviour, void* walk) = nullptr;
    void (*end)(void* walk) = nullptr;
    // The instance id a reported wrapper stores (0 for none).
    int (*wrapperInstanceID)(void* wrapper) = nullptr;
    // Passes the objects a reported style refers to (bit 0 cleared) to the transfer; nothing when the style
    // has no native record.
    void (*remapStyleReferences)(void* style, PPtrRemapTransfer& transfer) = nullptr;
    // The instance id of a script behaviour's script.
    int (*behaviourScriptID)(Object& behaviour) = nullptr;
    // The script host's step for a behaviour about to be unloaded (its disable handlers).
    void (*willUnloadBehaviour)(Object& behaviour) = nullptr;
};
void SetScriptLivenessHooks(const ScriptLivenessHooks& hooks);
const ScriptLivenessHooks& GetScriptLivenessHooks();

class GenericSlowGarbageCollector : public GenerateIDFunctor
{
public:
    enum
    {
        kClassIDMask = (1u << 29) - 1,
        kMarkedBit = 1u << 29,
        kPersistentBit = 1u << 30,
    };
    // Above this largest positive instance id the hash index replaces the direct index.
    enum { kDirectIndexLimit = 64000 };

    struct Entry
    {
        Object* object;
        uint32_t word;
    };

    GenericSlowGarbageCollector();

    // Marks the id and answers it unchanged.
    int32_t MapInstanceID(int32_t instanceID, uint32_t metaFlags) override;

    // The phases of a collection, in order.
    void FindLiveObjects();
    void ChooseRoots();
    void CreateObjectMapping();
    void MarkObjects();
    // The ids of the unmarked entries (and apart those of class MonoBehaviour).
    void CollectUnmarked(dynamic_array<int>& unmarked, dynamic_array<int>& unmarkedBehaviours) const;

    void MarkInstanceID(int instanceID);
    void MarkObject(Object* object);
    // The walk's report: styles mark their state backgrounds and font, wrappers their object.
    static void MarkScriptReport(void* const* values, int count, void* userData);
    bool UsesDirectIndex() const { return !m_DirectIndex.empty(); }
    size_t GetLiveCount() const { return m_Table.size(); }
    const dynamic_array<Entry>& GetTable() const { return m_Table; }

    // Leaf classes are marked but their references are not followed.
    static bool IsLeafClass(int classID);

private:
    void MarkEntry(int tableIndex);
    int FindTableIndex(int instanceID) const;
    void FollowReferences(Object& object, int classID);

    typedef google::dense_hash_map<int, int, InstanceIDHash, std::equal_to<int>,
        STLAllocator<std::pair<const int, int>, kMemTempAllocId>> HashIndex;

    HashIndex m_HashIndex;
    dynamic_array<int32_t> m_DirectIndex;
    dynamic_array<Entry> m_Table;
    dynamic_array<int32_t> m_WorkStack;
    void* m_LivenessState;
    bool m_IncludeScripts;
    PPtrRemapTransfer m_RemapTransfer;
};

// The whole collection: marks, destroys the unmarked objects, unloads unused serialized files and prints
// the report.
void UnloadUnusedAssets();
