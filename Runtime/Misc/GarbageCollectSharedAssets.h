#pragma once
// Frees every object in memory that nothing references any more: roots are the scene's components,
// objects kept by their hide flags and the managers; everything reachable from them through engine
// references (and references held by scripts) survives.

#include <cstdint>

#include <google/dense_hash_map>

#include "Runtime/Allocator/STLAllocator.h"
#include "Runtime/Allocator/dynamic_array.h"
#include "Runtime/BaseClasses/InstanceIDHash.h"
#include "Runtime/Serialize/PPtrRemapTransfer.h"

class Object;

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
    bool m_IncludeScripts;
    PPtrRemapTransfer m_RemapTransfer;
};

// The whole collection: marks, destroys the unmarked objects, unloads unused serialized files and prints
// the report.
void UnloadUnusedAssets();
