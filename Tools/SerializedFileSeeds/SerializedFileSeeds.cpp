// Writes small serialized files of every layout the reader accepts, as seeds for fuzzing.

#include <cstdio>
#include <string>

#include "Runtime/BaseClasses/ClassList/RegisterAllClasses.h"
#include "Runtime/BaseClasses/ObjectModelRuntime.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Serialize/ResourceManager.h"
#include "Runtime/Serialize/Writer/SerializedFileWriter.h"

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: %s <folder>\n", argv[0]);
        return 2;
    }
    const std::string folder = argv[1];
    InitializeObjectModelRuntime();
    RegisterAllClasses();
    PathNamePersistentManager manager(2);

    ResourceManager* resources = static_cast<ResourceManager*>(
        ProduceObjectOfClass<ResourceManager>(kMemBaseObject, kCreateObjectDefault));
    resources->SetInstanceID(manager.GetInstanceIDFromPathAndFileID("mainData", 1));
    resources->InsertIntoIDMapLocked();
    const int asset = manager.GetInstanceIDFromPathAndFileID("sharedassets1.assets", 4);
    const int other = manager.GetInstanceIDFromPathAndFileID("mainData", 2);
    resources->GetContainer().emplace("textures/hero", PPtr<Object>(asset));
    resources->GetContainer().emplace("textures/hero", PPtr<Object>(other));
    ResourceManager_Dependency dependency;
    dependency.m_Object = PPtr<Object>(asset);
    dependency.m_Dependencies.push_back(PPtr<Object>(other));
    resources->GetDependentAssets().push_back(dependency);

    struct Layout
    {
        const char* name;
        uint32_t version;
        bool bigEndian;
        bool longIDs;
    };
    const Layout layouts[] = {
        { "v9-little", 9, false, false },
        { "v9-big", 9, true, false },
        { "v9-long", 9, false, true },
        { "v8-little", 8, false, false },
        { "v7-big-long", 7, true, true },
        { "v6-little", 6, false, false },
        { "v5-big", 5, true, false },
        { "v2-little", 2, false, false },
    };
    int failures = 0;
    for (const Layout& layout : layouts)
    {
        SerializedFileWriter::Settings settings;
        settings.version = layout.version;
        settings.bigEndianMetadata = layout.bigEndian;
        settings.longIdentifiers = layout.longIDs;
        SerializedFileWriter writer(settings);
        writer.BeginReferences(manager, "mainData");
        writer.AddObject(1, *resources);
        writer.EndReferences();
        const uint8_t raw[8] = { 3, 0, 0, 0, 'a', 'b', 'c', 0 };
        writer.AddObjectData(2, ClassID::ResourceManager, raw, sizeof(raw));
        writer.AddObjectData(3, ClassID::ResourceManager, raw, 4, -1, true);
        if (!writer.WriteToFile(folder + "/" + layout.name))
            ++failures;
    }
    // A level whose local ids a preallocated load must not take at face value.
    {
        SerializedFileWriter writer;
        writer.BeginReferences(manager, "mainData");
        writer.EndReferences();
        const uint8_t raw[8] = { 3, 0, 0, 0, 'a', 'b', 'c', 0 };
        for (int32_t local : { -3, 1, 0x40000001 })
            writer.AddObjectData(local, ClassID::ResourceManager, raw, sizeof(raw));
        if (!writer.WriteToFile(folder + "/odd-local-ids"))
            ++failures;
    }
    DeleteObject(resources);
    return failures == 0 ? 0 : 1;
}
