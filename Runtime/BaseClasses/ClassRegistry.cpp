/*
 * Keeps the registry of engine classes and answers lookups by ID, by name and by ancestry.
 * Callbacks are first collected in a table indexed by class ID; CallRegisterClassCallbacks runs
 * them, they are expected to reach Object::RegisterClass, and the finished records are then
 * condensed into bit arrays. The init, post-init and cleanup passes walk the same table, and
 * cleanup frees it. Records live in one map, while the ID array, the name map and the base links
 * all point into it, so they are valid only until DestroyClassMaps.
 */
#include "Runtime/BaseClasses/ClassRegistry.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <map>
#include <new>
#include <vector>

#include "Runtime/Allocator/STLAllocator.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Utilities/Log.h"

namespace ClassDerivationMatrix
{
    // A square bit matrix with one row per derived class and one column per base class, both by
    // ID.
    uint32_t g_DerivedBits[(kBitCount + 31) / 32];
    uint32_t g_RegisteredBits[(kLargestClassIDCount + 31) / 32];
}

namespace
{
    struct CStringLess
    {
        // Compares the text; the default order for const char* keys would compare addresses.
        bool operator()(const char* a, const char* b) const { return std::strcmp(a, b) < 0; }
    };

    typedef std::map<int, ClassRecord, std::less<int>,
        STLAllocator<std::pair<const int, ClassRecord>, kMemPermanentId>> ClassMap;
    // The keys are not copies: they point into the name strings of the records in the class map.
    typedef std::map<const char*, int, CStringLess,
        STLAllocator<std::pair<const char* const, int>, kMemBaseObjectId>> NameMap;

    struct ClassCallbacks
    {
        ClassCallback registerClass = nullptr;
        ClassCallback initialize = nullptr;
        ClassCallback postInitialize = nullptr;
        ClassCallback cleanup = nullptr;
    };
    typedef std::vector<ClassCallbacks, STLAllocator<ClassCallbacks, kMemBaseObjectId>> CallbackTable;

    ClassMap* s_ClassMap = nullptr;
    // The records of ids below kLargestClassIDCount, by id: every object read from a file looks its
    // class up. Map nodes stay put, so the pointers hold until the map goes.
    const ClassRecord* s_RecordByID[kLargestClassIDCount] = {};
    NameMap* s_NameMap = nullptr;
    CallbackTable* s_Callbacks = nullptr;

    template<class T>
    T* NewWithLabel(MemoryLabel label)
    {
        return new (AllocateMemory(sizeof(T), label, 16, "", __LINE__)) T();
    }

    template<class T>
    void DeleteWithLabel(T*& object, MemoryLabel label)
    {
        if (object == nullptr)
            return;
        object->~T();
        FreeMemory(object, label);
        object = nullptr;
    }

    const std::string& EmptyName()
    {
        static const std::string empty;
        return empty;
    }
}

void CreateClassMaps()
{
    if (s_ClassMap == nullptr)
        s_ClassMap = NewWithLabel<ClassMap>(kMemBaseObject);
    if (s_NameMap == nullptr)
        s_NameMap = NewWithLabel<NameMap>(kMemBaseObject);
}

void DestroyClassMaps()
{
    // The name map goes first, so its keys never outlive the strings they point to.
    DeleteWithLabel(s_NameMap, kMemBaseObject);
    DeleteWithLabel(s_ClassMap, kMemBaseObject);
    // FindClassRecord reads this array without checking the map, so stale entries would hand out
    // freed records.
    std::fill(std::begin(s_RecordByID), std::end(s_RecordByID), nullptr);
}

void Object::RegisterClass(int classID, int baseClassID, const char* name, int objectSize,
    FactoryFunction factory, bool isAbstract)
{
    CreateClassMaps();
    // The first registration of an ID wins; later ones are ignored.
    if (s_ClassMap->find(classID) != s_ClassMap->end())
        return;
    ClassRecord record;
    ClassMap::const_iterator base = s_ClassMap->find(baseClassID);
    // The base is looked up only here, so it must already be registered, or the link stays null
    // for good.
    record.base = base == s_ClassMap->end() ? nullptr : &base->second;
    record.factory = factory;
    record.classID = classID;
    record.name = name;
    record.size = objectSize;
    record.isAbstract = isAbstract;
    ClassRecord& stored = s_ClassMap->emplace(classID, std::move(record)).first->second;
    // The unsigned cast rejects negative IDs with the same test: -1 becomes 4294967295.
    if (unsigned(classID) < unsigned(kLargestClassIDCount))
        s_RecordByID[classID] = &stored;
    // The key comes from the stored record, since the local one dies on return. If two classes
    // share a name, the first keeps it.
    s_NameMap->emplace(stored.name.c_str(), classID);
}

const ClassRecord* Object::FindClassRecord(int classID)
{
    if (unsigned(classID) < unsigned(kLargestClassIDCount))
        return s_RecordByID[classID];
    if (s_ClassMap == nullptr)
        return nullptr;
    ClassMap::const_iterator it = s_ClassMap->find(classID);
    return it == s_ClassMap->end() ? nullptr : &it->second;
}

const char* Object::ClassIDToName(int classID)
{
    const ClassRecord* record = FindClassRecord(classID);
    return record ? record->name.c_str() : EmptyName().c_str();
}

const char* Object::GetClassName(const Object& object)
{
    return ClassIDToName(object.GetCachedClassID());
}

int Object::FindClassIDByName(const char* name)
{
    if (s_NameMap == nullptr || name == nullptr)
        return -1;
    NameMap::const_iterator it = s_NameMap->find(name);
    return it == s_NameMap->end() ? -1 : it->second;
}

int Object::GetSuperClassID(int classID)
{
    const ClassRecord* record = FindClassRecord(classID);
    // Returns 0 both for an unknown class and for one without a base.
    return record && record->base ? record->base->classID : 0;
}

// Appends in ascending ID order and does not clear the vector first.
void Object::FindAllDerivedClasses(int baseClassID, std::vector<int>& classIDs, bool onlyNonAbstract)
{
    if (s_ClassMap == nullptr)
        return;
    for (ClassMap::const_iterator it = s_ClassMap->begin(); it != s_ClassMap->end(); ++it)
    {
        if (onlyNonAbstract && it->second.isAbstract)
            continue;
        if (IsDerivedFrom(it->first, baseClassID))
            classIDs.push_back(it->first);
    }
}

void RegisterClassCallbacks(int classID, ClassCallback registerClass, ClassCallback initialize,
    ClassCallback postInitialize, ClassCallback cleanup)
{
    if (s_Callbacks == nullptr)
        s_Callbacks = NewWithLabel<CallbackTable>(kMemBaseObject);
    // Makes the ID a valid index: ID 114 needs 115 entries. Gaps hold null callbacks, which the
    // passes skip.
    if (s_Callbacks->size() < size_t(classID) + 1)
        s_Callbacks->resize(size_t(classID) + 1);
    ClassCallbacks& entry = (*s_Callbacks)[classID];
    if (entry.registerClass || entry.initialize || entry.postInitialize || entry.cleanup)
    {
        char buffer[512];
        std::snprintf(buffer, sizeof(buffer), "ClassID: %d is already registered. ClassID's have to be unique",
            classID);
        ReportMessage(buffer, 0, "", 1255, 0x8011);
    }
    // Unlike RegisterClass, a repeated ID replaces the earlier callbacks after the report.
    entry.registerClass = registerClass;
    entry.initialize = initialize;
    entry.postInitialize = postInitialize;
    entry.cleanup = cleanup;
}

void CallRegisterClassCallbacks()
{
    // The table is read again after each call: a register callback may register further classes.
    for (size_t i = 0; s_Callbacks != nullptr && i < s_Callbacks->size(); ++i)
    {
        // Copied out before the call, because a callback that adds classes can reallocate the
        // table. The walk follows IDs, not ancestry, and does not return to entries added below
        // the current index.
        ClassCallback callback = (*s_Callbacks)[i].registerClass;
        if (callback)
            callback();
    }

    using namespace ClassDerivationMatrix;
    // Both arrays are rebuilt from scratch; a class registered later is absent until this function
    // runs again.
    std::memset(g_DerivedBits, 0, sizeof(g_DerivedBits));
    std::memset(g_RegisteredBits, 0, sizeof(g_RegisteredBits));
    for (int i = 0; i < kLargestClassIDCount; ++i)
    {
        const ClassRecord* derived = Object::FindClassRecord(i);
        if (derived == nullptr)
            continue;
        g_RegisteredBits[i >> 5] |= 1u << (i & 31);
        // Starts at the class itself, so each class also counts as derived from itself.
        for (const ClassRecord* base = derived; base != nullptr; base = base->base)
        {
            // An ancestor outside the matrix has no column, but the walk goes on to those above
            // it.
            if (base->classID < 0 || base->classID >= kLargestClassIDCount)
                continue;
            // With a count of 1000, base 3 of class 2 would be bit 2003: word 62, bit 19.
            const unsigned bit = unsigned(base->classID) + unsigned(kLargestClassIDCount) * unsigned(i);
            g_DerivedBits[bit >> 5] |= 1u << (bit & 31);
        }
    }
}

namespace
{
    template<ClassCallback ClassCallbacks::*Member>
    void CallEach()
    {
        for (size_t i = 0; s_Callbacks != nullptr && i < s_Callbacks->size(); ++i)
        {
            ClassCallback callback = (*s_Callbacks)[i].*Member;
            if (callback)
                callback();
        }
    }
}

void CallInitClassCallbacks()
{
    CallEach<&ClassCallbacks::initialize>();
}

void CallPostInitClassCallbacks()
{
    CallEach<&ClassCallbacks::postInitialize>();
}

void CallClassCleanupCallbacks()
{
    // Cleanup runs in ascending ID order, like initialization. The class records stay available
    // until DestroyClassMaps.
    CallEach<&ClassCallbacks::cleanup>();
    DeleteWithLabel(s_Callbacks, kMemBaseObject);
}
