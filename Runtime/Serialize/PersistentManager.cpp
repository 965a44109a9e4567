/*
 * Maps objects stored in serialized files to instance ids and loads them, either directly or on a
 * loading thread. A path becomes a file index, the index a slot whose reader opens on demand, and
 * Remapper ties file index plus local identifier to an instance id. Threaded reads append items to
 * the activation queue; a later call removes them, enters their objects in the id map and awakes
 * them. m_LoadingMutex covers files, names and ids, m_IntegrationMutex covers the queue. Code
 * needing both takes m_LoadingMutex first, and nested calls lock them again, so both must be
 * recursive.
 */
#include "Runtime/Serialize/PersistentManager.h"

#include <algorithm>

#include "Runtime/Files/File.h"
#include "Runtime/Platform/Platform.h"
#include "Runtime/BaseClasses/AwakeQueue.h"
#include "Runtime/Serialize/FileCache.h"
#include "Runtime/Serialize/SerializationRenames.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Utilities/Log.h"
#include "Runtime/Utilities/StringUtilities.h"

namespace
{
    // The constructor registers these pairs in this order, first name first. A name may appear in
    // several pairs, as Vector3f does with Vector2f and Vector4f.
    const char* const kTypeNameRenames[][2] = {
        { "PPtr<TransformComponent>", "PPtr<Transform>" },
        { "PPtr<FileTexture>", "PPtr<Texture2D>" },
        { "PPtr<FileTexture>", "PPtr<Texture>" },
        { "PPtr<Animation>", "PPtr<AnimationClip>" },
        { "PPtr<GOComponent>", "PPtr<Component>" },
        { "PPtr<Script>", "PPtr<TextAsset>" },
        { "UniqueIdentifier", "GUID" },
        { "Vector3f", "Vector2f" },
        { "Vector3f", "Vector4f" },
        { "vector_set", "set" },
        { "vector_map", "map" },
        { "map", "vector" },
        { "set", "vector" },
        { "list", "vector" },
        { "deque", "vector" },
        { "dynamic_array", "vector" },
        { "TypelessData", "dynamic_array" },
        { "tricky_vector", "vector" },
        { "PPtr<DataTemplate>", "PPtr<Prefab>" },
        { "PPtr<EditorExtension>", "PPtr<Object>" },
        { "GUIStyle", "vector" },
        { "Generic Mono", "GUIStyle" },
        { "Generic Mono", "RectOffset" },
        { "Generic Mono", "GUIStyleState" },
        { "PPtr<$Texture2D>", "PPtr<Texture2D>" },
        { "PPtr<$Font>", "PPtr<Font>" },
        { "PPtr<AvatarBodyMask>", "PPtr<AvatarMask>" },
        { "PPtr<AnimationSet>", "PPtr<AnimatorOverrideController>" },
        { "AvatarSkeletonMaskElement", "TransformMaskElement" },
        { "HumanLayerConstant", "LayerConstant" },
        { "PPtr<AnimatorController>", "PPtr<RuntimeAnimatorController>" },
    };

    // Compares a whole remap entry with a bare path, as std::lower_bound needs. Insertion and
    // lookup must both use this ordering, or the binary search would miss entries.
    struct ICaseLess
    {
        bool operator()(const std::pair<std::string, std::string>& a, const std::string& b) const
        {
            return StrICmp(a.first.c_str(), b.c_str()) < 0;
        }
    };
}

// Remapper

Remapper::Remapper()
    : m_Pool(false, "Remapper pool", kPersistentPoolBlockSize, kPersistentPoolBubbleSize, kMemSerialization)
    , m_Forward(std::less<SerializedObjectIdentifier>(), ForwardMap::allocator_type(&m_Pool))
    , m_Reverse(std::less<int>(), ReverseMap::allocator_type(&m_Pool))
{
}

// Hands out ids in steps of two above the highest one so far and enters each in both maps, which
// must stay mirror images. With a highest id of 10000 the next object gets 10002. The result is 0
// for an identifier without a file or when the ids have run out.
int Remapper::FindOrCreateInstanceID(const SerializedObjectIdentifier& identifier)
{
    if (identifier.fileIndex == -1)
        return 0;
    ForwardMap::iterator found = m_Forward.find(identifier);
    if (found != m_Forward.end())
        return found->second;
    // Tested before the addition, because signed overflow is undefined. A highest id of INT_MAX -
    // 2 still passes and yields INT_MAX.
    if (m_HighestInstanceID > INT_MAX - 2)
    {
        ErrorString("No instance ids are left for objects loaded from files");
        return 0;
    }
    const int instanceID = m_HighestInstanceID + 2;
    m_HighestInstanceID = instanceID;
    m_Forward.emplace(identifier, instanceID);
    m_Reverse.emplace(instanceID, identifier);
    return instanceID;
}

int Remapper::FindInstanceID(const SerializedObjectIdentifier& identifier) const
{
    // Ids of the preallocated range are computed and stand in neither map, so the range has to be
    // asked before the maps.
    if (InPreallocatedRange(identifier))
        return m_PreallocatedBase + 2 * identifier.localIdentifierInFile;
    ForwardMap::const_iterator found = m_Forward.find(identifier);
    return found == m_Forward.end() ? 0 : found->second;
}

// The inverse of FindInstanceID. On failure the identifier is reset to file -1, local 0, so a
// caller never keeps a stale one.
bool Remapper::InstanceIDToSerializedObjectIdentifier(int instanceID, SerializedObjectIdentifier& identifier) const
{
    if (IsPreallocatedID(instanceID))
    {
        identifier = SerializedObjectIdentifier(m_PreallocatedFile, (instanceID - m_PreallocatedBase) / 2);
        return true;
    }
    ReverseMap::const_iterator found = m_Reverse.find(instanceID);
    if (found == m_Reverse.end())
    {
        identifier = SerializedObjectIdentifier(-1, 0);
        return false;
    }
    identifier = found->second;
    return true;
}

void Remapper::RemoveInstanceID(int instanceID)
{
    ReverseMap::iterator found = m_Reverse.find(instanceID);
    if (found == m_Reverse.end())
        return;
    // The forward entry goes first because its key is read from the reverse entry, which the next
    // line destroys.
    m_Forward.erase(found->second);
    m_Reverse.erase(found);
}

// Binds an id chosen by the caller. It refuses an id already in use and an identifier that already
// has an id, since either would break the one-to-one match of the two maps.
bool Remapper::AssignInstanceID(int instanceID, const SerializedObjectIdentifier& identifier)
{
    if (identifier.fileIndex == -1 || m_Reverse.count(instanceID) != 0 || FindInstanceID(identifier) != 0)
        return false;
    m_Forward.emplace(identifier, instanceID);
    m_Reverse.emplace(instanceID, identifier);
    return true;
}

// Reserves a block of ids for one file so that a full load needs no map entry per object. With a
// highest id of 100 and a largest local of 3, base is 102 and end is 108: local 1 gets 104, local
// 3 gets 108, and the next ordinary id is 110. When the range does not fit, 0 is returned and no
// range is active.
int Remapper::PreallocateIDs(int fileIndex, int largestLocalIdentifier)
{
    ClearPreallocatedIDs();
    // Worked out in 64 bits so that a range beyond INT_MAX shows up in the comparison instead of
    // wrapping around.
    const int64_t base = int64_t(m_HighestInstanceID) + 2;
    const int64_t end = base + 2 * int64_t(largestLocalIdentifier);
    if (largestLocalIdentifier < 1 || end > INT_MAX)
        return 0;
    m_PreallocatedBase = int(base);
    m_PreallocatedEnd = int(end);
    m_PreallocatedLargest = largestLocalIdentifier;
    m_HighestInstanceID = m_PreallocatedEnd;
    m_PreallocatedFile = fileIndex;
    return m_PreallocatedBase;
}

// Ends the range but leaves m_HighestInstanceID raised, so the ids given out are not issued a
// second time. From here on they no longer lead back to a file.
void Remapper::ClearPreallocatedIDs()
{
    m_PreallocatedBase = 0;
    m_PreallocatedEnd = 0;
    m_PreallocatedLargest = 0;
    m_PreallocatedFile = -1;
}

// Construction

PersistentManager::PersistentManager(int cacheCount)
    : m_Remapper(new Remapper())
    , m_CacheCount(cacheCount)
{
    // A dense hash map needs its empty key before the first insert and its deleted key before the
    // first erase. Neither value may occur as an instance id.
    m_ActivationIndex.set_empty_key(kActivationIndexEmptyKey);
    m_ActivationIndex.set_deleted_key(kActivationIndexDeletedKey);
    SetPersistentManager(this);
    for (const auto& rename : kTypeNameRenames)
        RegisterAllowTypeNameConversion(rename[0], rename[1]);
}

// Readers and the remapper go while m_LoadingMutex is held; the activation queue is emptied after
// that.
PersistentManager::~PersistentManager()
{
    {
        MutexAutoLock lock(m_LoadingMutex);
        for (size_t i = 0; i < m_Streams.size(); ++i)
            CloseStream(int(i));
        delete m_Remapper;
        m_Remapper = nullptr;
        ClearAllowNameConversions();
    }
    // Cleared first, because ClearActivationQueue starts a fresh run whenever one is open.
    m_ActivationRunOpen = false;
    ClearActivationQueue();
    // Another manager may have been registered since; its registration is left alone.
    if (GetPersistentManagerPtr() == this)
        SetPersistentManager(nullptr);
}

// The three vectors share the file index and must grow together. Growing can move the slots, so a
// StreamSlot reference does not survive a call that may add a path.
void PersistentManager::AddStreamSlot()
{
    m_Streams.emplace_back();
    m_GlobalToLocalNameSpace.emplace_back();
    m_LocalToGlobalNameSpace.emplace_back();
}

// Paths and files

void PersistentManager::SetPathRemap(const std::string& path, const std::string& replacement)
{
    MutexAutoLock lock(m_LoadingMutex);
    auto position = std::lower_bound(m_PathRemaps.begin(), m_PathRemaps.end(), path, ICaseLess());
    const bool present = position != m_PathRemaps.end() && StrICmp(position->first.c_str(), path.c_str()) == 0;
    if (replacement.empty())
    {
        if (present)
            m_PathRemaps.erase(position);
        return;
    }
    if (!present)
        m_PathRemaps.insert(position, std::make_pair(path, replacement));
}

// An explicit remap wins over the general path rule, and its replacement is returned as stored.
std::string PersistentManager::RemapToAbsolutePath(const std::string& path)
{
    auto position = std::lower_bound(m_PathRemaps.begin(), m_PathRemaps.end(), path, ICaseLess());
    if (position != m_PathRemaps.end() && StrICmp(position->first.c_str(), path.c_str()) == 0)
        return position->second;
    return PathToAbsolutePath(path);
}

bool PersistentManager::IsBuiltinResourcesFile(const std::string& path)
{
    return StrICmp(path.c_str(), "library/nerra default resources") == 0 ||
        StrICmp(path.c_str(), "library/nerra_web_old") == 0 || StrICmp(path.c_str(), "library/nerra editor resources") == 0;
}

// Opens the reader of a file on first use and keeps it in the slot. When the path is empty, the
// file is absent or the reader fails to initialize, the slot comes back with a null stream, so
// callers have to test it; the next call tries again.
PersistentManager::StreamSlot& PersistentManager::GetSerializedFile(int fileIndex)
{
    StreamSlot& slot = m_Streams[size_t(fileIndex)];
    if (slot.stream != nullptr)
        return slot;
    const std::string path = PathIndexToPathName(fileIndex);
    if (path.empty())
        return slot;
    const std::string realPath = RemapToAbsolutePath(path);
    if (!IsFileCreated(realPath))
        return slot;

    ResourceImageGroup images;
    for (int i = 0; i < kResourceImageCount; ++i)
    {
        // Each kind of resource image is a sibling file named after the serialized file plus an
        // extension. Kinds without such a file keep the entry the group started with.
        const std::string imagePath = realPath + "." + GetResourceImageExtension(i);
        if (IsFileCreated(imagePath))
            images.images[i] = new ResourceImage(imagePath, i == kStreamingResourceImage);
    }
    AssetFileReader* reader = new AssetFileReader();
    if (!reader->InitializeFromFile(realPath, images, kSerializedFileCacheSize, size_t(m_CacheCount),
            IsBuiltinResourcesFile(path) ? kSerializedFileIsBuiltinResources : 0, 0))
    {
        delete reader;
        return m_Streams[size_t(fileIndex)];
    }
    // The reader has to be in the slot before the next call, which fetches the externals through
    // it.
    m_Streams[size_t(fileIndex)].stream = reader;
    AddExternalsToNameSpaces(fileIndex);
    // Adding externals may have grown the slot vector.
    return m_Streams[size_t(fileIndex)];
}

// Builds both translations between the file numbers used inside this file and the global file
// indexes. Local numbers start at 1 in the order of the externals, so externals[0] is 1 and
// externals[2] is 3, while 0 means the file itself.
void PersistentManager::AddExternalsToNameSpaces(int fileIndex)
{
    // InsertPathName may move the slots during the loop, but the reader is a separate heap object
    // that the slot merely points to.
    const AssetFileReader::Externals& externals = m_Streams[size_t(fileIndex)].stream->GetExternals();
    for (size_t i = 0; i < externals.size(); ++i)
    {
        const int global = InsertPathName(externals[i].pathName, true);
        m_GlobalToLocalNameSpace[size_t(fileIndex)][global] = int(i) + 1;
        m_LocalToGlobalNameSpace[size_t(fileIndex)][int(i) + 1] = global;
    }
    // Written after the loop so that a file listing itself among its externals still translates to
    // 0.
    m_GlobalToLocalNameSpace[size_t(fileIndex)][fileIndex] = 0;
    m_LocalToGlobalNameSpace[size_t(fileIndex)][0] = fileIndex;
}

// A non-null result says only that the path has an index; the stream inside may still be null.
PersistentManager::StreamSlot* PersistentManager::GetSerializedFileByPath(const std::string& path)
{
    const int index = InsertPathName(path, true);
    return index == -1 ? nullptr : &GetSerializedFile(index);
}

// Looks the path up without creating an index, so asking about an unknown path leaves no trace,
// and opens no reader.
bool PersistentManager::IsStreamLoaded(const std::string& path)
{
    MutexAutoLock lock(m_LoadingMutex);
    const int index = InsertPathName(path, false);
    return index != -1 && m_Streams[size_t(index)].stream != nullptr;
}

// Puts a reader over memory into the slot of the path, so later lookups find it there instead of
// opening a file. On failure the previous reader is gone as well, and the path no longer counts as
// a memory stream.
bool PersistentManager::LoadExternalStream(const std::string& path, uint8_t** blockTable, uint32_t readOffset,
    size_t length)
{
    MutexAutoLock lock(m_LoadingMutex);
    const int index = InsertPathName(path, true);
    if (index == -1)
        return false;
    // The reader this one replaces is closed first.
    CloseStream(index);
    AssetFileReader* reader = new AssetFileReader();
    const uint32_t options =
        IsBuiltinResourcesFile(path) ? (kSerializedFileIsBuiltinResources | kSerializedFileAlwaysSet) : kSerializedFileAlwaysSet;
    if (!reader->InitializeFromMemory(RemapToAbsolutePath(path), blockTable, length, readOffset, options))
    {
        delete reader;
        MutexAutoLock streamLock(m_StreamMutex);
        m_MemoryStreams.erase(path);
        return false;
    }
    m_Streams[size_t(index)].stream = reader;
    AddExternalsToNameSpaces(index);
    // Taken while m_LoadingMutex is held, the same order as in UnloadStream and
    // CloseStreamsNotInUse.
    MutexAutoLock streamLock(m_StreamMutex);
    m_MemoryStreams.insert(path);
    return true;
}

bool PersistentManager::IsMemoryStream(const std::string& path)
{
    MutexAutoLock lock(m_StreamMutex);
    return m_MemoryStreams.count(path) != 0;
}

// The slot and its index stay, so instance ids of the file remain valid and GetSerializedFile can
// open it again. The name spaces are emptied because their numbers come from the externals of the
// closed reader; opening fills them anew.
void PersistentManager::CloseStream(int fileIndex)
{
    StreamSlot& slot = m_Streams[size_t(fileIndex)];
    delete slot.stream;
    slot.stream = nullptr;
    m_GlobalToLocalNameSpace[size_t(fileIndex)].clear();
    m_LocalToGlobalNameSpace[size_t(fileIndex)].clear();
}

void PersistentManager::UnloadStream(const std::string& path)
{
    MutexAutoLock lock(m_LoadingMutex);
    const int index = InsertPathName(path, false);
    if (index != -1)
        CloseStream(index);
    MutexAutoLock streamLock(m_StreamMutex);
    m_MemoryStreams.erase(path);
}

// The predicate calls no file in use, so every open reader except the memory streams is closed.
void PersistentManager::UnloadNonDirtyStreams()
{
    MutexAutoLock lock(m_LoadingMutex);
    CloseStreamsNotInUse([](AssetFileReader&, int) { return false; });
}

// Keeps a file as long as one of its objects is loaded.
void PersistentManager::UnloadUnusedSerializedFiles()
{
    MutexAutoLock lock(m_LoadingMutex);
    CloseStreamsNotInUse([this](AssetFileReader& reader, int index) {
        for (const auto& entry : reader.GetObjectTable())
        {
            // FindInstanceID is used rather than the creating variant: an object that never got an
            // id cannot be loaded, and a sweep over all tables should not use up ids.
            const int id = m_Remapper->FindInstanceID(SerializedObjectIdentifier(index, entry.first));
            if (id != 0 && Object::FindLoadedObject(id) != nullptr)
                return true;
        }
        return false;
    });
}

template<class InUse>
void PersistentManager::CloseStreamsNotInUse(InUse inUse)
{
    int closed = 0;
    int kept = 0;
    for (size_t i = 0; i < m_Streams.size(); ++i)
    {
        AssetFileReader* reader = m_Streams[i].stream;
        if (reader == nullptr)
            continue;
        // Memory streams are kept without asking the predicate, because GetSerializedFile can
        // reopen a reader from a file only.
        if (IsMemoryStream(PathIndexToPathName(int(i))) || inUse(*reader, int(i)))
        {
            ++kept;
            continue;
        }
        CloseStream(int(i));
        ++closed;
    }
    PrintConsole("Unloading %d Unused Serialized files (Serialized files now loaded: %d / Dirty serialized files: %d)\n",
        closed, kept, 0);
}

// Instance ids

bool PersistentManager::GetFileObjects(const std::string& path, std::vector<FileObject>& objects)
{
    objects.clear();
    MutexAutoLock lock(m_LoadingMutex);
    const int index = InsertPathName(path, true);
    if (index == -1)
        return false;
    AssetFileReader* reader = GetSerializedFile(index).stream;
    if (reader == nullptr)
        return false;
    for (const auto& entry : reader->GetObjectTable())
    {
        // Objects marked destroyed and objects of a class without a record are left out and get no
        // id.
        if (entry.second.isDestroyed || Object::FindClassRecord(entry.second.classID) == nullptr)
            continue;
        const int instanceID = m_Remapper->GetOrCreateInstanceID(SerializedObjectIdentifier(index, entry.first));
        objects.push_back({ int64_t(entry.first), int(entry.second.classID), instanceID });
    }
    return true;
}

// The file is neither opened nor checked here, so an id can be given to an object the file does
// not contain.
int PersistentManager::GetInstanceIDFromPathAndFileID(const std::string& path, int localIdentifier)
{
    MutexAutoLock lock(m_LoadingMutex);
    const int index = InsertPathName(path, true);
    return m_Remapper->GetOrCreateInstanceID(SerializedObjectIdentifier(index, localIdentifier));
}

bool PersistentManager::InstanceIDToSerializedObjectIdentifier(int instanceID, SerializedObjectIdentifier& identifier)
{
    MutexAutoLock lock(m_LoadingMutex);
    return m_Remapper->InstanceIDToSerializedObjectIdentifier(instanceID, identifier);
}

int PersistentManager::GetOrCreateInstanceID(const SerializedObjectIdentifier& identifier)
{
    MutexAutoLock lock(m_LoadingMutex);
    return m_Remapper->GetOrCreateInstanceID(identifier);
}

void PersistentManager::RemoveInstanceID(int instanceID)
{
    MutexAutoLock lock(m_LoadingMutex);
    m_Remapper->RemoveInstanceID(instanceID);
}

bool PersistentManager::AssignInstanceID(int instanceID, const std::string& path, int localIdentifier)
{
    MutexAutoLock lock(m_LoadingMutex);
    if (instanceID == 0 || localIdentifier == 0)
        return false;
    const int index = InsertPathName(path, true);
    return m_Remapper->AssignInstanceID(instanceID, SerializedObjectIdentifier(index, localIdentifier));
}

// Turns a reference as stored in a file into an instance id, seen from the file on top of the
// active name spaces. File number 0 means that file; number 2 is looked up as its second external.
// A null reference, no active file or an unknown number all give 0.
void PersistentManager::LocalSerializedObjectIdentifierToInstanceID(const SerializedObjectID& serializedID,
    int& instanceID)
{
    instanceID = 0;
    if (serializedID.pathID == 0)
        return;
    MutexAutoLock lock(m_LoadingMutex);
    const int active = GetActiveNameSpace();
    if (active < 0)
        return;
    int global = active;
    if (serializedID.fileID != 0)
    {
        const NameSpace& names = LocalToGlobal(active);
        NameSpace::const_iterator found = names.find(serializedID.fileID);
        if (found == names.end())
            return;
        global = found->second;
    }
    instanceID = m_Remapper->GetOrCreateInstanceID(SerializedObjectIdentifier(global, serializedID.pathID));
}

// The reverse direction, used when a reference is written. A target file the active file has not
// mentioned yet is appended to its externals: with two present, the new one gets number 3. If no
// translation is possible, the default SerializedObjectID remains.
void PersistentManager::InstanceIDToLocalSerializedObjectIdentifier(int instanceID, SerializedObjectID& serializedID)
{
    serializedID = SerializedObjectID();
    if (instanceID == 0)
        return;
    MutexAutoLock lock(m_LoadingMutex);
    SerializedObjectIdentifier identifier;
    if (!m_Remapper->InstanceIDToSerializedObjectIdentifier(instanceID, identifier))
        return;
    const int active = GetActiveNameSpace();
    if (active < 0)
        return;
    NameSpace& globalToLocal = GlobalToLocal(active);
    NameSpace::const_iterator found = globalToLocal.find(identifier.fileIndex);
    int fileID;
    if (found != globalToLocal.end())
        fileID = found->second;
    else
    {
        FileIdentifier external;
        external.pathName = PathIndexToPathName(identifier.fileIndex);
        external.type = 0;
        // A file being written collects its externals in the writer's own list, so the reader
        // still open on the same file keeps its numbering.
        if (active == m_WritingFile)
        {
            m_WritingExternals->push_back(external);
            fileID = int(m_WritingExternals->size());
        }
        else if (m_Streams[size_t(active)].stream != nullptr)
        {
            m_Streams[size_t(active)].stream->AddExternal(external);
            fileID = int(m_Streams[size_t(active)].stream->GetExternals().size());
        }
        else
            return;
        // Both directions are recorded, so the next reference to this file reuses the number
        // instead of adding a second external.
        globalToLocal[identifier.fileIndex] = fileID;
        LocalToGlobal(active)[fileID] = identifier.fileIndex;
    }
    serializedID.fileID = fileID;
    serializedID.pathID = identifier.localIdentifierInFile;
}

// Starts writing a file with the given externals, or ends it when externals is null. The pointer
// is kept and appended to by InstanceIDToLocalSerializedObjectIdentifier, so the list must live
// until the ending call.
void PersistentManager::SetFileBeingWritten(int fileIndex, std::vector<FileIdentifier>* externals)
{
    MutexAutoLock lock(m_LoadingMutex);
    m_WritingGlobalToLocal.clear();
    m_WritingLocalToGlobal.clear();
    m_WritingFile = externals ? fileIndex : -1;
    m_WritingExternals = externals;
    if (externals == nullptr || fileIndex < 0)
        return;
    // Same numbering as in AddExternalsToNameSpaces: externals from 1, the file itself 0 and
    // entered last.
    for (size_t i = 0; i < externals->size(); ++i)
    {
        const int global = InsertPathName((*externals)[i].pathName, true);
        m_WritingGlobalToLocal[global] = int(i) + 1;
        m_WritingLocalToGlobal[int(i) + 1] = global;
    }
    m_WritingGlobalToLocal[fileIndex] = 0;
    m_WritingLocalToGlobal[0] = fileIndex;
}

// Callers rule out negative indexes beforehand: -1 would match m_WritingFile while nothing is
// being written.
PersistentManager::NameSpace& PersistentManager::GlobalToLocal(int fileIndex)
{
    return fileIndex == m_WritingFile ? m_WritingGlobalToLocal : m_GlobalToLocalNameSpace[size_t(fileIndex)];
}

PersistentManager::NameSpace& PersistentManager::LocalToGlobal(int fileIndex)
{
    return fileIndex == m_WritingFile ? m_WritingLocalToGlobal : m_LocalToGlobalNameSpace[size_t(fileIndex)];
}

// Cuts the link between an object and its file; in kDestroyFromFile mode the stored object is
// marked destroyed as well. The object need not be loaded, but a loaded one that is not persistent
// is left as it is.
void PersistentManager::MakeObjectUnpersistent(int instanceID, int mode)
{
    Object* object = Object::FindLoadedObject(instanceID);
    if (object != nullptr && !object->IsPersistent())
        return;
    MutexAutoLock lock(m_LoadingMutex);
    if (mode == kDestroyFromFile)
    {
        SerializedObjectIdentifier identifier;
        // Has to come before RemoveInstanceID, since the file and local identifier are found
        // through the mapping that call deletes.
        if (AssetFileReader* reader = FindStreamOfInstanceID(instanceID, identifier))
            reader->MarkObjectDestroyed(identifier.localIdentifierInFile);
    }
    m_Remapper->RemoveInstanceID(instanceID);
    if (object != nullptr)
        object->SetIsPersistent(false);
}

// Tells whether a read could produce the object. One that is queued or being loaded counts at
// once; otherwise the file must hold it and its class must be concrete and have a factory.
bool PersistentManager::IsObjectAvailable(int instanceID)
{
    MutexAutoLock lock(m_LoadingMutex);
    if (IsLoadingOrQueued(instanceID))
        return true;
    SerializedObjectIdentifier identifier;
    AssetFileReader* reader = FindStreamOfInstanceID(instanceID, identifier);
    if (reader == nullptr || !reader->IsAvailable(identifier.localIdentifierInFile))
        return false;
    const ClassRecord* record = Object::FindClassRecord(reader->GetClassID(identifier.localIdentifierInFile));
    return record != nullptr && !record->isAbstract && record->factory != nullptr;
}

void PersistentManager::ReserveInstanceIDs()
{
    MutexAutoLock lock(m_LoadingMutex);
    m_Remapper->RaiseHighestInstanceID(10000);
    Object::ReserveInstanceIDRange();
}

// The activation queue

size_t PersistentManager::FindActivationSequence(int instanceID)
{
    size_t newest = kNoActivationItem;
    // A load's new ids lie above every queued one: nothing to look up.
    if (m_ActivationQueue.empty() || instanceID > m_ActivationHighestID)
        return newest;
    ActivationIndex::const_iterator found = m_ActivationIndex.find(instanceID);
    if (found != m_ActivationIndex.end())
        newest = found->second;
    for (const ActivationRun& run : m_ActivationRuns)
    {
        if (run.first == run.end || instanceID < run.lowest || instanceID > run.highest)
            continue;
        // Items of the run before the front have already left the queue, so the search must not
        // touch them.
        size_t low = std::max(run.first, m_ActivationFront);
        size_t high = run.end;
        // Looks for the first id not below the wanted one. With 104, 106 and 108 at 10 to 12 and
        // 106 wanted, middle 11 lowers high to 11, then middle 10 raises low to 11, the match.
        while (low < high)
        {
            const size_t middle = low + (high - low) / 2;
            if (ActivationItemAt(middle).instanceID < instanceID)
                low = middle + 1;
            else
                high = middle;
        }
        // Runs keep removed items as gaps, unlike the index, whose entry is erased, so the flag
        // has to be tested here.
        if (low < run.end && ActivationItemAt(low).instanceID == instanceID && !ActivationItemAt(low).removed &&
            (newest == kNoActivationItem || low > newest))
            newest = low;
    }
    return newest;
}

// Adds an item and records it in exactly one place, the open run or the hash index. The caller
// holds m_IntegrationMutex.
PersistentManager::ActivationItem& PersistentManager::AppendActivationItem(int instanceID)
{
    const size_t sequence = m_ActivationFront + m_ActivationQueue.size();
    ActivationItem& item = m_ActivationQueue.emplace_back();
    item.instanceID = instanceID;
    ++m_ActivationLive;
    m_ActivationHighestID = std::max(m_ActivationHighestID, instanceID);
    if (m_ActivationRunOpen)
    {
        ActivationRun& run = m_ActivationRuns.back();
        // A run may take an item only directly behind its last one and with a higher id, or the
        // binary search would fail. After 104, 106 and 108, an id of 20 closes the run and is
        // hashed, and so is a following 110.
        if (run.end == sequence && (run.first == run.end || instanceID > run.highest))
        {
            if (run.first == run.end)
                run.lowest = instanceID;
            run.highest = instanceID;
            run.end = sequence + 1;
            return item;
        }
        // An id out of order ends the run; the rest of the load is hashed.
        m_ActivationRunOpen = false;
    }
    // If the id is hashed already, the entry now points to the newer item.
    m_ActivationIndex[instanceID] = sequence;
    return item;
}

// Marks the item instead of erasing it from the middle, because erasing would shift the sequence
// numbers of those behind it. Removing 11 from 10 to 12 leaves a gap; removing 10 then pops both
// and moves the front to 12.
void PersistentManager::RemoveActivationItem(size_t sequence)
{
    ActivationItem& item = ActivationItemAt(sequence);
    item.removed = true;
    --m_ActivationLive;
    ActivationIndex::iterator found = m_ActivationIndex.find(item.instanceID);
    // A newer item with the same id may own the entry by now, and that one must stay findable.
    if (found != m_ActivationIndex.end() && found->second == sequence)
        m_ActivationIndex.erase(found);
    // Popping may destroy the item referred to above, so everything needed from it is read before
    // this loop.
    while (!m_ActivationQueue.empty() && m_ActivationQueue.front().removed)
    {
        m_ActivationQueue.pop_front();
        ++m_ActivationFront;
    }
    // The open run stays to take the load's next items.
    const size_t passed = m_ActivationRunOpen ? m_ActivationRuns.size() - 1 : m_ActivationRuns.size();
    // Runs lie in queue order, so the finished ones are at the start of the list and can be erased
    // in one go.
    size_t drop = 0;
    while (drop < passed && m_ActivationRuns[drop].end <= m_ActivationFront)
        ++drop;
    m_ActivationRuns.erase(m_ActivationRuns.begin(), m_ActivationRuns.begin() + ptrdiff_t(drop));
}

void PersistentManager::ClearActivationQueue()
{
    // The front moves past the dropped items instead of going back to 0, so an old sequence number
    // never names a new item.
    m_ActivationFront += m_ActivationQueue.size();
    m_ActivationQueue.clear();
    m_ActivationLive = 0;
    m_ActivationHighestID = INT_MIN;
    m_ActivationIndex.clear();
    m_ActivationRuns.clear();
    // AppendActivationItem uses the last run while the flag is set, so an empty run at the new
    // front replaces the one just cleared.
    if (m_ActivationRunOpen)
        m_ActivationRuns.push_back({ m_ActivationFront, m_ActivationFront, 0, 0 });
}

void PersistentManager::OpenActivationRun()
{
    CloseActivationRun();
    // Each lookup walks all runs, so their number is limited. Beyond the limit no run is opened
    // and the items of the load are hashed.
    if (m_ActivationRuns.size() >= kMaxActivationRuns)
        return;
    const size_t end = m_ActivationFront + m_ActivationQueue.size();
    m_ActivationRuns.push_back({ end, end, 0, 0 });
    m_ActivationRunOpen = true;
}

void PersistentManager::CloseActivationRun()
{
    // An empty run is dropped, as it would only use up one of the limited places.
    if (m_ActivationRunOpen && m_ActivationRuns.back().first == m_ActivationRuns.back().end)
        m_ActivationRuns.pop_back();
    m_ActivationRunOpen = false;
}

// Appends without looking for an earlier item of the same id; that check is up to the caller.
PersistentManager::ActivationItem& PersistentManager::AddToActivationQueue(int instanceID)
{
    MutexAutoLock lock(m_IntegrationMutex);
    return AppendActivationItem(instanceID);
}

PersistentManager::ActivationItem* PersistentManager::AddToActivationQueueIfNew(int instanceID)
{
    MutexAutoLock lock(m_IntegrationMutex);
    // The queue alone is not enough: an object read through a reference may have been integrated
    // and removed while the load goes on, yet its id is still in m_LoadingSet.
    if (!m_LoadingSet.empty() && m_LoadingSet.count(instanceID) != 0)
        return nullptr;
    if (FindActivationSequence(instanceID) != kNoActivationItem)
        return nullptr;
    return &AppendActivationItem(instanceID);
}

// The pointer is of use only while the item stays queued, so a caller that reads through it holds
// m_IntegrationMutex across both steps.
PersistentManager::ActivationItem* PersistentManager::FindInActivationQueue(int instanceID)
{
    MutexAutoLock lock(m_IntegrationMutex);
    const size_t sequence = FindActivationSequence(instanceID);
    return sequence == kNoActivationItem ? nullptr : &ActivationItemAt(sequence);
}

bool PersistentManager::IsLoadingOrQueued(int instanceID)
{
    MutexAutoLock lock(m_IntegrationMutex);
    return FindActivationSequence(instanceID) != kNoActivationItem || m_LoadingSet.count(instanceID) != 0;
}

bool PersistentManager::HasObjectsToIntegrate()
{
    MutexAutoLock lock(m_IntegrationMutex);
    return m_ActivationLive != 0;
}

bool PersistentManager::IsIntegrationAllowed()
{
    MutexAutoLock lock(m_IntegrationMutex);
    return m_IntegrationAllowed;
}

// Sets the ids of queued or loaded objects to 0 in place, which the load loops skip. Positions are
// kept, so the array still lines up with the local identifiers.
void PersistentManager::FilterAlreadyLoaded(int* instanceIDs, int count)
{
    {
        MutexAutoLock lock(m_IntegrationMutex);
        for (int i = 0; i < count; ++i)
            if (instanceIDs[i] != 0 && FindActivationSequence(instanceIDs[i]) != kNoActivationItem)
                instanceIDs[i] = 0;
    }
    Object::ClearLoadedInstanceIDs(instanceIDs, count);
}

// Expects m_IntegrationMutex held and gives it up. The object enters the id map before the unlock,
// so no other thread sees it in neither the queue nor the map.
void PersistentManager::IntegrateItemAndUnlock(const ActivationItem& item)
{
    Object* object = item.object;
    if (object != nullptr)
    {
        ObjectMutexLock lock;
        object->InsertIntoIDMap();
    }
    // Released before the awake call: that call may read other objects, which takes
    // m_LoadingMutex, and the loading thread takes the two mutexes in the opposite order.
    m_IntegrationMutex.Unlock();
    if (object != nullptr)
    {
        object->CheckConsistency();
        object->AwakeAfterLoad(3);
    }
}

// Integrates one queued object ahead of its turn. Null means it is not queued, is not completed or
// was read without a result.
Object* PersistentManager::TakeFromActivationQueue(int instanceID)
{
    m_IntegrationMutex.Lock();
    const size_t sequence = FindActivationSequence(instanceID);
    if (sequence == kNoActivationItem)
    {
        m_IntegrationMutex.Unlock();
        return nullptr;
    }
    if (!ActivationItemAt(sequence).completed)
    {
        m_IntegrationMutex.Unlock();
        ErrorString("Internal thread activation error. Activating object that has not been fully thread loaded.");
        return nullptr;
    }
    // Copied, because removing the item may pop it from the queue.
    const ActivationItem item = ActivationItemAt(sequence);
    RemoveActivationItem(sequence);
    IntegrateItemAndUnlock(item);
    return item.object;
}

// Reading

AssetFileReader* PersistentManager::FindStreamOfInstanceID(int instanceID, SerializedObjectIdentifier& identifier)
{
    if (!m_Remapper->InstanceIDToSerializedObjectIdentifier(instanceID, identifier))
        return nullptr;
    return GetSerializedFile(identifier.fileIndex).stream;
}

// Loads an object directly, skipping the queue: one waiting there is integrated, any other is
// read, checked and awoken before the call returns.
Object* PersistentManager::ReadObject(int instanceID)
{
    MutexAutoLock lock(m_LoadingMutex);
    if (Object* integrated = TakeFromActivationQueue(instanceID))
        return integrated;

    SerializedObjectIdentifier identifier;
    AssetFileReader* reader = FindStreamOfInstanceID(instanceID, identifier);
    if (reader == nullptr)
        return nullptr;
    Object* object = nullptr;
    // References inside the object carry file numbers of this file, so the file must be the active
    // name space while it is read.
    PushActiveNameSpace(identifier.fileIndex);
    reader->ReadObject(identifier.localIdentifierInFile, instanceID, false, true, object);
    PopActiveNameSpace();
    if (object != nullptr)
    {
        object->CheckConsistency();
        object->AwakeAfterLoad(1);
    }
    return object;
}

// Reads one object into an item that is already queued. Queuing before reading lets a circular
// reference find the item instead of starting the same read again.
Object* PersistentManager::ReadIntoItem(AssetFileReader& reader, int32_t local, int instanceID, bool persistent,
    ActivationItem& item)
{
    Object* object = nullptr;
    reader.ReadObject(local, instanceID, true, persistent, object);
    // Stored before the object pointer: whoever loads that pointer with acquire, as
    // ExtractAwakeQueue does, also sees this class id.
    if (object != nullptr)
        item.classID.store(object->GetClassID(), std::memory_order_relaxed);
    // Published before the post-load call: a read it makes of this id on this thread finds the object.
    item.object.store(object, std::memory_order_release);
    if (object != nullptr)
        object->PostLoadPrepare();
    // Once completed the main thread may integrate and remove the item: it is not touched again.
    item.completed.store(true, std::memory_order_release);
    return object;
}

// Reads one object on the loading thread, for instance when a reference is followed during a load.
// An object already in the queue is returned even if its item is not completed, which ends cycles
// between objects.
Object* PersistentManager::ReadObjectThreaded(int instanceID)
{
    MutexAutoLock lock(m_LoadingMutex);
    {
        // Held across the lookup and the use of the item, since the main thread could otherwise
        // remove it in between.
        MutexAutoLock integrationLock(m_IntegrationMutex);
        ActivationItem* queued = FindInActivationQueue(instanceID);
        if (queued != nullptr && queued->object != nullptr)
            return queued->object;
    }
    SerializedObjectIdentifier identifier;
    AssetFileReader* reader = FindStreamOfInstanceID(instanceID, identifier);
    if (reader == nullptr)
        return nullptr;
    PushActiveNameSpace(identifier.fileIndex);
    ActivationItem& item = AddToActivationQueue(instanceID);
    {
        MutexAutoLock integrationLock(m_IntegrationMutex);
        // Remembers the id until the surrounding batch ends, even if the main thread integrates
        // the object first, so the batch does not read it twice.
        m_LoadingSet.insert(instanceID);
    }
    // A preallocated id loses its link to the file when the range is cleared, so its object is
    // read as not persistent.
    const bool persistent = !m_Remapper->IsPreallocatedID(instanceID);
    Object* object = ReadIntoItem(*reader, identifier.localIdentifierInFile, instanceID, persistent, item);
    PopActiveNameSpace();
    return object;
}

void PersistentManager::LoadObjectsThreaded(const int* instanceIDs, int count, LoadProgress* progress)
{
    if (count <= 0)
        return;
    MutexAutoLock lock(m_LoadingMutex);
    // Works on a copy, because filtering overwrites entries with 0 and the caller's array is
    // const.
    std::vector<int> ids(instanceIDs, instanceIDs + count);
    FilterAlreadyLoaded(ids.data(), count);
    // IsLoadingOrQueued: an id the batch lists twice is read once.
    for (int instanceID : ids)
    {
        if (instanceID != 0 && !IsLoadingOrQueued(instanceID))
        {
            SerializedObjectIdentifier identifier;
            if (AssetFileReader* reader = FindStreamOfInstanceID(instanceID, identifier))
            {
                PushActiveNameSpace(identifier.fileIndex);
                ActivationItem& item = AddToActivationQueue(instanceID);
                ReadIntoItem(*reader, identifier.localIdentifierInFile, instanceID, true, item);
                PopActiveNameSpace();
            }
        }
        // Skipped entries count too, so the progress reaches the number of ids passed in.
        if (progress)
            progress->ObjectHandled();
    }
    MutexAutoLock integrationLock(m_IntegrationMutex);
    m_LoadingSet.clear();
}

// Loads the listed objects of one file, or all of them when count is -1. The result is true when
// the file has no reader and false when the load has run. instanceIDs is an output: entries of
// objects already queued or loaded come back as 0.
bool PersistentManager::LoadFileCompletelyThreaded(const std::string& path, int32_t* localIdentifiers, int* instanceIDs,
    int count, bool preallocate, LoadProgress* progress)
{
    MutexAutoLock lock(m_LoadingMutex);
    const int index = InsertPathName(path, true);
    if (index == -1)
        return true;
    StreamSlot& slot = GetSerializedFile(index);
    if (slot.stream == nullptr)
        return true;
    // Refers to the reader itself, because the slot may move when further paths are added during
    // the load.
    AssetFileReader& reader = *slot.stream;

    std::vector<int32_t> allLocals;
    std::vector<int> allIDs;
    // For a whole file the caller's arrays are replaced by local ones, and the object count is
    // added to the progress total.
    if (count == -1)
    {
        reader.GetAllObjectIDs(allLocals);
        count = int(allLocals.size());
        allIDs.resize(allLocals.size());
        localIdentifiers = allLocals.data();
        instanceIDs = allIDs.data();
        if (progress)
            progress->total += float(count);
    }

    // The range takes locals 1 ... largest when its ids fit; any other local gets its id from the maps
    // and may be loaded already.
    if (preallocate)
    {
        // Starting at 0 makes PreallocateIDs refuse when there is no positive local. For locals 1,
        // 4 and 9 the range is sized for 9, gaps included.
        int largest = 0;
        for (int i = 0; i < count; ++i)
            largest = std::max(largest, localIdentifiers[i]);
        m_Remapper->PreallocateIDs(index, largest);
    }
    for (int i = 0; i < count; ++i)
        instanceIDs[i] = m_Remapper->GetOrCreateInstanceID(SerializedObjectIdentifier(index, localIdentifiers[i]));
    // Comes after all ids are known and before the run opens, so the loop below meets either a 0
    // or an id that was not loaded at this point.
    FilterAlreadyLoaded(instanceIDs, count);
    {
        MutexAutoLock integrationLock(m_IntegrationMutex);
        OpenActivationRun();
    }

    PushActiveNameSpace(index);
    // The integration lock is taken once per run of objects rather than once per object; between
    // runs it is let go, so the main thread's try-lock integration gets its turns.
    for (int first = 0; first < count; first += kObjectsPerIntegrationLock)
    {
        MutexAutoLock integrationLock(m_IntegrationMutex);
        const int last = std::min(count, first + kObjectsPerIntegrationLock);
        for (int i = first; i < last; ++i)
        {
            const int instanceID = instanceIDs[i];
            // Reading an earlier object may have pulled this one in through a reference;
            // AddToActivationQueueIfNew then returns null and the read is skipped.
            if (instanceID != 0)
                if (ActivationItem* item = AddToActivationQueueIfNew(instanceID))
                    ReadIntoItem(reader, localIdentifiers[i], instanceID, !preallocate, *item);
            if (progress)
                progress->ObjectHandled();
        }
    }
    PopActiveNameSpace();

    {
        // The set of ids read through references is cleared only now, since the loop consults it
        // up to its last object.
        MutexAutoLock integrationLock(m_IntegrationMutex);
        CloseActivationRun();
        m_LoadingSet.clear();
    }
    // Must wait until all reads are done, because references within the file are resolved through
    // the range.
    if (preallocate)
        m_Remapper->ClearPreallocatedIDs();
    return false;
}

// Reads the stored state into an object that already exists: the pointer goes in set, where
// ReadObject passes null. The object must not be null and its id must still lead to a file.
bool PersistentManager::ReloadFromDisk(Object* object)
{
    MutexAutoLock lock(m_LoadingMutex);
    const int instanceID = object->GetInstanceID();
    SerializedObjectIdentifier identifier;
    if (!m_Remapper->InstanceIDToSerializedObjectIdentifier(instanceID, identifier))
    {
        ErrorString("Trying to reload asset from disk that is not stored on disk");
        return false;
    }
    StreamSlot& slot = GetSerializedFile(identifier.fileIndex);
    if (slot.stream == nullptr)
    {
        ErrorString("Trying to reload asset but can't find object on disk");
        return false;
    }
    PushActiveNameSpace(identifier.fileIndex);
    slot.stream->ReadObject(identifier.localIdentifierInFile, instanceID, false, true, object);
    PopActiveNameSpace();
    object->CheckConsistency();
    object->AwakeAfterLoad(1);
    return true;
}

// Takes over finished objects within a time limit. It only tries the lock, so the calling thread
// never waits for the loader; if the lock is busy, the work is left for the next call.
void PersistentManager::IntegrateThreadedObjects(float timeLimit)
{
    if (!m_IntegrationMutex.TryLock())
        return;
    if (!m_IntegrationAllowed)
    {
        m_IntegrationMutex.Unlock();
        return;
    }
    const double start = GetTimeSinceStartup();
    bool locked = true;
    // Taking an item out drops the gaps before the next one: the front item is always queued.
    while (m_ActivationLive != 0)
    {
        // Items go strictly in queue order: an unfinished one at the front stops the loop even if
        // later ones are completed.
        const ActivationItem& first = m_ActivationQueue.front();
        if (!first.completed)
        {
            ErrorString("Stalling Integration because ThreadAwake for object is not completed");
            break;
        }
        const ActivationItem item = first;
        RemoveActivationItem(m_ActivationFront);
        IntegrateItemAndUnlock(item);
        // Tracks who owns the mutex: IntegrateItemAndUnlock has released it, and it must not be
        // unlocked again at the end unless TryLock got it back.
        locked = false;
        if (!m_IntegrationMutex.TryLock())
            break;
        locked = true;
        if (!m_IntegrationAllowed)
            break;
        // Checked after an item has been handled, so even a limit of 0 lets one object through per
        // call.
        if (GetTimeSinceStartup() - start > double(timeLimit))
            break;
    }
    if (locked)
        m_IntegrationMutex.Unlock();
}

// Opens the gate for IntegrateThreadedObjects and polls until the queue is empty. Another thread
// has to do the integrating, or the loop does not end.
void PersistentManager::WaitForIntegration()
{
    {
        MutexAutoLock lock(m_IntegrationMutex);
        m_IntegrationAllowed = true;
    }
    while (HasObjectsToIntegrate())
        Thread::Sleep(0.1);
    MutexAutoLock lock(m_IntegrationMutex);
    m_IntegrationAllowed = false;
}

// Moves the queued objects into the awake queue in load order and empties the activation queue.
// The completed flag is not looked at, so the objects must be fully read by then.
void PersistentManager::ExtractAwakeQueue(AwakeQueue& queue)
{
    MutexAutoLock lock(m_IntegrationMutex);
    // Counts the items not yet removed; items without an object are skipped, so fewer may be
    // added.
    queue.Reserve(m_ActivationLive);
    for (const ActivationItem& item : m_ActivationQueue)
        if (!item.removed)
            if (Object* object = item.object.load(std::memory_order_acquire))
                queue.Add(*object, item.instanceID, item.classID.load(std::memory_order_relaxed));
    ClearActivationQueue();
}

void PersistentManager::AwakeThreadedObjects()
{
    AwakeQueue queue(kMemTempAlloc);
    ExtractAwakeQueue(queue);
    // All objects enter the id map before the first one is awoken, so each can find the others by
    // id whatever their order.
    queue.RegisterInIDMap();
    queue.CheckConsistencyAll();
    queue.AwakeAll(3);
}

// The last two steps of AwakeThreadedObjects on their own; entering the objects in the id map is
// left to the caller.
void PersistentManager::AwakeQueueObjects(AwakeQueue& queue)
{
    queue.CheckConsistencyAll();
    queue.AwakeAll(3);
}

// Paths by name

int PathNamePersistentManager::InsertPathName(const std::string& path, bool create)
{
    MutexAutoLock lock(GetLoadingMutex());
    const std::string key = ToLower(path);
    std::map<std::string, int>::const_iterator found = m_PathToIndex.find(key);
    if (found != m_PathToIndex.end())
        return found->second;
    if (!create)
        return -1;
    const int index = int(m_IndexToPath.size());
    m_IndexToPath.push_back(path);
    m_PathToIndex.emplace(key, index);
    // Adds the slot for the new index under the same lock, so an index that was handed out has a
    // stream entry and name spaces behind it.
    AddStreamSlot();
    return index;
}

// An index out of range, such as -1, gives an empty string, which GetSerializedFile treats as no
// file.
std::string PathNamePersistentManager::PathIndexToPathName(int index)
{
    MutexAutoLock lock(GetLoadingMutex());
    return index >= 0 && size_t(index) < m_IndexToPath.size() ? m_IndexToPath[size_t(index)] : std::string();
}

void InitPathNamePersistentManager()
{
    // The pointer is not stored here because the base constructor registers the object through
    // SetPersistentManager.
    new PathNamePersistentManager(kSerializedFileCacheCount);
}

void CleanupPersistentManager()
{
    delete GetPersistentManagerPtr();
    SetPersistentManager(nullptr);
}
