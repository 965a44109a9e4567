#pragma once
// The persistent manager: the owner of every open serialized file and the authority on which instance id
// stands for which object in which file. Files open lazily by index; objects load on the main thread or on
// the loading thread, whose objects reach the main thread through the activation queue.
//
// Lock order: the loading mutex, then the integration mutex, then the global object mutex.

#include <atomic>
#include <climits>
#include <cstdint>
#include <deque>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <google/dense_hash_map>

#include "Runtime/Allocator/STLAllocator.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/BaseClasses/ObjectPersistence.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Serialize/SerializedFile.h"
#include "Runtime/Threads/Mutex.h"
#include "Runtime/Utilities/MemoryPool.h"

class AwakeQueue;

// The global address of a stored object.
struct SerializedObjectIdentifier
{
    int32_t fileIndex = -1;
    int32_t localIdentifierInFile = 0;

    SerializedObjectIdentifier() = default;
    SerializedObjectIdentifier(int32_t file, int32_t local) : fileIndex(file), localIdentifierInFile(local) {}

    friend bool operator<(const SerializedObjectIdentifier& a, const SerializedObjectIdentifier& b)
    {
        return a.fileIndex != b.fileIndex ? a.fileIndex < b.fileIndex : a.localIdentifierInFile < b.localIdentifierInFile;
    }
    friend bool operator==(const SerializedObjectIdentifier& a, const SerializedObjectIdentifier& b)
    {
        return a.fileIndex == b.fileIndex && a.localIdentifierInFile == b.localIdentifierInFile;
    }
};

// Single nodes from a MemoryPool; anything larger than a block from the heap.
template<class T>
class PoolNodeAllocator
{
public:
    typedef T value_type;
    explicit PoolNodeAllocator(MemoryPool* pool) : m_Pool(pool) {}
    template<class U>
    PoolNodeAllocator(const PoolNodeAllocator<U>& other) : m_Pool(other.GetPool()) {}

    T* allocate(size_t n)
    {
        if (n == 1 && sizeof(T) <= size_t(m_Pool->GetBlockSize()))
            return static_cast<T*>(m_Pool->Allocate());
        return std::allocator<T>().allocate(n);
    }
    void deallocate(T* p, size_t n)
    {
        if (n == 1 && sizeof(T) <= size_t(m_Pool->GetBlockSize()))
            m_Pool->Deallocate(p);
        else
            std::allocator<T>().deallocate(p, n);
    }
    MemoryPool* GetPool() const { return m_Pool; }
    template<class U>
    bool operator==(const PoolNodeAllocator<U>& other) const { return m_Pool == other.GetPool(); }

private:
    MemoryPool* m_Pool;
};

// Node blocks of the pools: a map or list node on a 64-bit build.
enum { kPersistentPoolBlockSize = 64, kPersistentPoolBubbleSize = 16384 };

// Instance ids <-> {file, local identifier}; file ids are positive, even and handed out as highest + 2.
class Remapper
{
public:
    Remapper();

    // An identifier of the preallocated range (every object of a whole-file load) is answered inline.
    int GetOrCreateInstanceID(const SerializedObjectIdentifier& identifier)
    {
        if (InPreallocatedRange(identifier))
            return m_PreallocatedBase + 2 * identifier.localIdentifierInFile;
        return FindOrCreateInstanceID(identifier);
    }
    // The id mapped to the identifier; 0 when none is.
    int FindInstanceID(const SerializedObjectIdentifier& identifier) const;
    bool InstanceIDToSerializedObjectIdentifier(int instanceID, SerializedObjectIdentifier& identifier) const;
    void RemoveInstanceID(int instanceID);
    // Maps an object made at run time to the identifier; false when either is mapped already.
    bool AssignInstanceID(int instanceID, const SerializedObjectIdentifier& identifier);
    // Reserves the ids base + 2 * local of one file's locals 1 ... largest, base = highest + 2, and
    // answers base; 0 (no range) when largest is below 1 or the last id would not fit an int.
    int PreallocateIDs(int fileIndex, int largestLocalIdentifier);
    void ClearPreallocatedIDs();
    bool IsPreallocatedID(int instanceID) const
    {
        return m_PreallocatedFile != -1 && instanceID > m_PreallocatedBase && instanceID <= m_PreallocatedEnd &&
            (instanceID - m_PreallocatedBase) % 2 == 0;
    }
    int GetHighestInstanceID() const { return m_HighestInstanceID; }
    void RaiseHighestInstanceID(int atLeast)
    {
        if (m_HighestInstanceID < atLeast)
            m_HighestInstanceID = atLeast;
    }
    size_t GetMappedCount() const { return m_Forward.size(); }
    const MemoryPool& GetPool() const { return m_Pool; }

private:
    bool InPreallocatedRange(const SerializedObjectIdentifier& identifier) const
    {
        return m_PreallocatedFile != -1 && identifier.fileIndex == m_PreallocatedFile &&
            identifier.localIdentifierInFile >= 1 && identifier.localIdentifierInFile <= m_PreallocatedLargest;
    }
    int FindOrCreateInstanceID(const SerializedObjectIdentifier& identifier);

    typedef std::map<SerializedObjectIdentifier, int, std::less<SerializedObjectIdentifier>,
        PoolNodeAllocator<std::pair<const SerializedObjectIdentifier, int>>> ForwardMap;
    typedef std::map<int, SerializedObjectIdentifier, std::less<int>,
        PoolNodeAllocator<std::pair<const int, SerializedObjectIdentifier>>> ReverseMap;

    MemoryPool m_Pool;
    ForwardMap m_Forward;
    ReverseMap m_Reverse;
    int m_HighestInstanceID = 0;
    int m_PreallocatedBase = 0;
    int m_PreallocatedEnd = 0;
    int m_PreallocatedLargest = 0;
    int m_PreallocatedFile = -1;
};

// Progress of a batch load: each handled object adds 1 to done (capped at total) and stores
// done * weight / total in output (1 when total is 0).
struct LoadProgress
{
    // Written on the loading thread, read on the main thread.
    std::atomic<float>* output = nullptr;
    float weight = 1.0f;
    float total = 0.0f;
    float done = 0.0f;

    void ObjectHandled()
    {
        done = done + 1.0f > total ? total : done + 1.0f;
        if (output)
            output->store(total == 0.0f ? 1.0f : done * weight / total, std::memory_order_relaxed);
    }
};

class PersistentManager : public ObjectPersistence
{
public:
    struct StreamSlot
    {
        AssetFileReader* stream = nullptr;
    };

    // Creates the mutexes, pools and remapper, installs itself as the global manager (and the object
    // table's persistence) and registers the type-name renames of stored data.
    explicit PersistentManager(int cacheCount);
    virtual ~PersistentManager();
    PersistentManager(const PersistentManager&) = delete;
    PersistentManager& operator=(const PersistentManager&) = delete;

    virtual int InsertPathName(const std::string& path, bool create) = 0;
    int InsertPathName(const char* path, bool create) { return InsertPathName(std::string(path), create); }
    virtual std::string PathIndexToPathName(int index) = 0;

    // The lock over the file tables, shared with the loading thread.
    void Lock() override { m_LoadingMutex.Lock(); }
    void Unlock() override { m_LoadingMutex.Unlock(); }

    bool GetFileObjects(const std::string& path, std::vector<FileObject>& objects) override;
    void ReserveLoadedInstanceIDRange() override { ReserveInstanceIDs(); }

    // Paths and files.
    void SetPathRemap(const std::string& path, const std::string& replacement);
    std::string RemapToAbsolutePath(const std::string& path);
    static bool IsBuiltinResourcesFile(const std::string& path);
    // Callers hold the loading mutex.
    StreamSlot& GetSerializedFile(int fileIndex);
    StreamSlot* GetSerializedFileByPath(const std::string& path);
    bool IsStreamLoaded(const std::string& path);
    bool LoadExternalStream(const std::string& path, uint8_t** blockTable, uint32_t readOffset, size_t length);
    bool IsMemoryStream(const std::string& path);
    void UnloadStream(const std::string& path);
    void UnloadNonDirtyStreams();
    // Closes every file not opened from memory that holds no loaded object, and prints the counts.
    void UnloadUnusedSerializedFiles();
    size_t GetStreamCount() const { return m_Streams.size(); }

    // Instance ids.
    int GetInstanceIDFromPathAndFileID(const std::string& path, int localIdentifier);
    bool InstanceIDToSerializedObjectIdentifier(int instanceID, SerializedObjectIdentifier& identifier);
    int GetOrCreateInstanceID(const SerializedObjectIdentifier& identifier);
    void RemoveInstanceID(int instanceID);
    // Gives an object made at run time the local identifier in path's file, so that it is written there and
    // references to it are written as that file's; false when the object or the identifier has one already.
    bool AssignInstanceID(int instanceID, const std::string& path, int localIdentifier);
    void LocalSerializedObjectIdentifierToInstanceID(const SerializedObjectID& serializedID, int& instanceID) override;
    void InstanceIDToLocalSerializedObjectIdentifier(int instanceID, SerializedObjectID& serializedID) override;
    void MakeObjectUnpersistent(int instanceID, int mode) override;
    bool IsObjectAvailable(int instanceID) override;
    void ReserveInstanceIDs();
    Remapper& GetRemapper() { return *m_Remapper; }

    // The file whose references are being read or written; pushed and popped under the loading mutex.
    void PushActiveNameSpace(int fileIndex) { m_ActiveNameSpace.push_back(fileIndex); }
    void PopActiveNameSpace() { m_ActiveNameSpace.pop_back(); }
    int GetActiveNameSpace() const { return m_ActiveNameSpace.empty() ? -1 : m_ActiveNameSpace.back(); }

    // Writing a file: while it is active its references use name spaces of their own, built from
    // externals, and files not listed there are appended to externals (the writer's). Null ends the write.
    void SetFileBeingWritten(int fileIndex, std::vector<FileIdentifier>* externals);

    // Loading on the main thread and the loading thread.
    Object* ReadObject(int instanceID) override;
    Object* ReadObjectThreaded(int instanceID) override;
    void LoadObjectsThreaded(const int* instanceIDs, int count, LoadProgress* progress);
    // Count -1 loads every object of the file. True when the path has no file or it cannot be opened.
    bool LoadFileCompletelyThreaded(const std::string& path, int32_t* localIdentifiers, int* instanceIDs, int count,
        bool preallocate, LoadProgress* progress);
    bool ReloadFromDisk(Object* object);
    void IntegrateThreadedObjects(float timeLimit);
    void WaitForIntegration();
    bool HasObjectsToIntegrate();
    void ExtractAwakeQueue(AwakeQueue& queue);
    void AwakeThreadedObjects();
    // Runs AwakeAll (3) on a queue the caller extracted.
    void AwakeQueueObjects(AwakeQueue& queue);
    bool IsLoadingOrQueued(int instanceID);
    void FilterAlreadyLoaded(int* instanceIDs, int count);
    bool IsIntegrationAllowed();

protected:
    // Adds a path's stream slot and empty name spaces (called by InsertPathName).
    void AddStreamSlot();
    Mutex& GetLoadingMutex() { return m_LoadingMutex; }

private:
    typedef std::map<int, int> NameSpace;

    // Queued under the integration lock; the loading thread then fills in the object, its class
    // and completed without it (release stores), and readers under the lock see them in that order.
    struct ActivationItem
    {
        int instanceID = 0;
        // The object's class, noted while it is in reach.
        std::atomic<int> classID{ 0 };
        std::atomic<Object*> object{ nullptr };
        std::atomic<bool> completed{ false };
        // Taken out ahead of its turn: a gap until the front of the queue passes it.
        bool removed = false;

        ActivationItem() = default;
        ActivationItem(const ActivationItem& other)
            : instanceID(other.instanceID)
            , classID(other.classID.load(std::memory_order_relaxed))
            , object(other.object.load(std::memory_order_acquire))
            , completed(other.completed.load(std::memory_order_acquire))
            , removed(other.removed)
        {
        }
        ActivationItem& operator=(const ActivationItem&) = delete;
    };
    // Items in load order. Adding at the back and taking from the front leave the other items where
    // they are, so a loading thread's reference to its item stays good. An item is known by its
    // sequence number: its place counted from the first item ever queued.
    typedef std::deque<ActivationItem, STLAllocator<ActivationItem, kMemSerializationId>> ActivationQueue;
    // Items by id. The ids a whole-file load queues in ascending order form a run of the queue, found
    // by a binary search on its place; items outside runs are found through this hash, id to sequence.
    struct ActivationIDHash
    {
        size_t operator()(int id) const { return size_t(uint32_t(id) >> 1); }
    };
    // Instance ids are even: two odd keys mark the free and erased buckets.
    typedef google::dense_hash_map<int, size_t, ActivationIDHash, std::equal_to<int>,
        STLAllocator<std::pair<const int, size_t>, kMemSerializationId>> ActivationIndex;
    static constexpr int kActivationIndexEmptyKey = INT_MAX;
    static constexpr int kActivationIndexDeletedKey = INT_MAX - 2;
    // Queue items [first, end) with ascending ids from lowest to highest.
    struct ActivationRun
    {
        size_t first;
        size_t end;
        int lowest;
        int highest;
    };
    // Loads whose ids do not ascend would make many short runs: past this many, items are hashed.
    static constexpr size_t kMaxActivationRuns = 16;
    static constexpr size_t kNoActivationItem = SIZE_MAX;
    // Objects a whole-file load reads per taking of the integration lock.
    static constexpr int kObjectsPerIntegrationLock = 64;

    void AddExternalsToNameSpaces(int fileIndex);
    NameSpace& GlobalToLocal(int fileIndex);
    NameSpace& LocalToGlobal(int fileIndex);
    void CloseStream(int fileIndex);
    // Closes every loaded stream that is not a memory stream and not in use; prints the unload line.
    template<class InUse>
    void CloseStreamsNotInUse(InUse inUse);
    // The queue operations below run under the integration lock.
    ActivationItem& ActivationItemAt(size_t sequence) { return m_ActivationQueue[sequence - m_ActivationFront]; }
    // The newest queued item of the id, or kNoActivationItem.
    size_t FindActivationSequence(int instanceID);
    ActivationItem& AppendActivationItem(int instanceID);
    // Takes the item out; the gaps at the front and the runs the front has passed go.
    void RemoveActivationItem(size_t sequence);
    void ClearActivationQueue();
    // A whole-file load's items join one run while their ids ascend.
    void OpenActivationRun();
    void CloseActivationRun();
    ActivationItem& AddToActivationQueue(int instanceID);
    // Queues the id unless it is loading or queued already (null then), under one lock.
    ActivationItem* AddToActivationQueueIfNew(int instanceID);
    ActivationItem* FindInActivationQueue(int instanceID);
    // The item of a finished id is removed and integrated; an unfinished one logs and stays.
    Object* TakeFromActivationQueue(int instanceID);
    // Enters the item's object in the map; releases the integration mutex before AwakeAfterLoad (3).
    void IntegrateItemAndUnlock(const ActivationItem& item);
    // The open file holding the object of an instance id, with the object's identifier; null when the id is
    // from no file or its file cannot be opened.
    AssetFileReader* FindStreamOfInstanceID(int instanceID, SerializedObjectIdentifier& identifier);
    // Reads an object into its queue item, runs PostLoadPrepare and marks the item completed.
    Object* ReadIntoItem(AssetFileReader& reader, int32_t local, int instanceID, bool persistent, ActivationItem& item);

    std::vector<StreamSlot> m_Streams;
    std::vector<NameSpace> m_GlobalToLocalNameSpace;
    std::vector<NameSpace> m_LocalToGlobalNameSpace;
    Remapper* m_Remapper;
    std::vector<std::pair<std::string, std::string>> m_PathRemaps;
    int m_CacheCount;
    std::deque<int> m_ActiveNameSpace;
    std::set<std::string> m_MemoryStreams;
    Mutex m_LoadingMutex;
    Mutex m_IntegrationMutex;
    Mutex m_StreamMutex;
    bool m_IntegrationAllowed = false;
    ActivationQueue m_ActivationQueue;
    // The sequence number of the queue's first item, and the items not taken out.
    size_t m_ActivationFront = 0;
    size_t m_ActivationLive = 0;
    // The highest id queued since the queue was last cleared (ids above it are not queued).
    int m_ActivationHighestID = INT_MIN;
    ActivationIndex m_ActivationIndex;
    std::vector<ActivationRun> m_ActivationRuns;
    bool m_ActivationRunOpen = false;
    std::set<int> m_LoadingSet;
    // The name spaces of a file being written, apart from those of its reader.
    int m_WritingFile = -1;
    std::vector<FileIdentifier>* m_WritingExternals = nullptr;
    NameSpace m_WritingGlobalToLocal;
    NameSpace m_WritingLocalToGlobal;
};

// Identifies files by path name, matched without regard to ASCII case.
class PathNamePersistentManager : public PersistentManager
{
public:
    explicit PathNamePersistentManager(int cacheCount = 2) : PersistentManager(cacheCount) {}

    using PersistentManager::InsertPathName;
    int InsertPathName(const std::string& path, bool create) override;
    std::string PathIndexToPathName(int index) override;

private:
    std::map<std::string, int> m_PathToIndex;
    std::vector<std::string> m_IndexToPath;
};

namespace PersistentManagerDetail
{
    inline PersistentManager*& Installed()
    {
        static PersistentManager* manager = nullptr;
        return manager;
    }
}

// The process's persistent manager; null before InitPathNamePersistentManager.
inline PersistentManager* GetPersistentManagerPtr()
{
    return PersistentManagerDetail::Installed();
}

inline PersistentManager& GetPersistentManager()
{
    return *PersistentManagerDetail::Installed();
}

inline void SetPersistentManager(PersistentManager* manager)
{
    PersistentManagerDetail::Installed() = manager;
    SetObjectPersistence(manager);
}

void InitPathNamePersistentManager();
void CleanupPersistentManager();
