// Opens arbitrary bytes as a serialized file held in memory and reads every object its table lists.
// Whatever the input, opening and reading must not crash, read out of bounds or allocate without bound.

#include <cstdint>
#include <cstdio>
#include <vector>

#include "Runtime/BaseClasses/ClassList/RegisterAllClasses.h"
#include "Runtime/BaseClasses/ObjectModelRuntime.h"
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
            if (Object* object = manager.ReadObject(id))
                DeleteObject(object);
            manager.RemoveInstanceID(id);
        }
    }
    manager.UnloadStream(path);
    return 0;
}
