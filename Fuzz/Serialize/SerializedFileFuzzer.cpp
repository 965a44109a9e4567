// Opens arbitrary bytes as a serialized file held in memory and reads every object its table lists,
// once on the main thread and once as a level is read on the loading thread, with preallocated ids.
// Whatever the input, opening and reading must not crash, read out of bounds or allocate without bound,
// and every object must get an id of its own.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <vector>

#include "Runtime/BaseClasses/ClassList/RegisterAllClasses.h"
#include "Runtime/BaseClasses/ObjectModelRuntime.h"
#include "Runtime/BaseClasses/AwakeQueue.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Utilities/Log.h"

namespace
{
    int Silent(int, const char*, va_list) { return 0; }

    PersistentManager& Setup()
    {
        static PersistentManager* manager = nullptr;
        if (manager == nullptr)
        {
            SetConsolePrintHook(&Silent);
            InitializeObjectModelRuntime();
            RegisterAllClasses();
            manager = new PathNamePersistentManager(2);
        }
        return *manager;
    }
}

namespace
{
    // The loading thread's read of a level; the objects are dropped before they are awoken.
    void ReadAsLevel(PersistentManager& manager, const char* path, std::vector<int32_t>& locals)
    {
        std::vector<int> ids(locals.size(), 0);
        AwakeQueue queue(kMemDefault);
        manager.Lock();
        const int highest = manager.GetRemapper().GetHighestInstanceID();
        // A local that an earlier reference (of this input or an earlier one) gave an id keeps it.
        const int index = manager.InsertPathName(path, true);
        std::vector<int> known(locals.size(), 0);
        for (size_t i = 0; i < locals.size(); ++i)
            known[i] = manager.GetRemapper().FindInstanceID(SerializedObjectIdentifier(index, locals[i]));
        manager.LoadFileCompletelyThreaded(path, locals.data(), ids.data(), int(locals.size()), true, nullptr);
        manager.ExtractAwakeQueue(queue);
        manager.Unlock();
        // Fresh (or the one known before), positive and one per local (a damaged table may list a local
        // twice); 0 only once the ids have run out.
        std::map<int, int32_t> localOfID;
        for (size_t i = 0; i < ids.size(); ++i)
        {
            const int id = ids[i];
            if (id < 0 || (id != 0 && id <= highest && id != known[i]))
                std::abort();
            if (id != 0 && localOfID.emplace(id, locals[i]).first->second != locals[i])
                std::abort();
        }
        queue.RegisterInIDMap();
        for (int q = 0; q < AwakeQueue::kQueueCount; ++q)
            for (const AwakeQueue::Item& item : queue.GetQueue(q))
                DeleteObject(item.object);
        for (int id : ids)
            manager.RemoveInstanceID(id);
        if (manager.GetRemapper().GetHighestInstanceID() < 0)
            std::abort();
    }
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    PersistentManager& manager = Setup();
    // The stream as the 102400-byte blocks of a downloaded archive.
    const size_t kBlock = 102400;
    std::vector<uint8_t> bytes(data, data + size);
    std::vector<uint8_t*> blocks;
    for (size_t at = 0; at < bytes.size(); at += kBlock)
        blocks.push_back(bytes.data() + at);
    if (blocks.empty())
        blocks.push_back(bytes.data());

    const char* path = "fuzz.assets";
    if (manager.LoadExternalStream(path, blocks.data(), 0, bytes.size()))
    {
        std::vector<int32_t> locals;
        manager.Lock();
        for (const auto& entry : manager.GetSerializedFileByPath(path)->stream->GetObjectTable())
            locals.push_back(entry.first);
        manager.Unlock();
        for (int32_t local : locals)
        {
            const int id = manager.GetInstanceIDFromPathAndFileID(path, local);
            // An object read earlier may have loaded this one as its dependency.
            Object* object = Object::FindLoadedObject(id);
            if (object == nullptr)
                object = manager.ReadObject(id);
            if (object != nullptr)
                DeleteObject(object);
            manager.RemoveInstanceID(id);
        }
        ReadAsLevel(manager, path, locals);
    }
    manager.UnloadStream(path);
    return 0;
}
