#include <gtest/gtest.h>

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Serialize/ResourceManager.h"
#include "Tests/Common/SerializedFileTestSupport.h"

namespace
{
    using NerraTest::LogCapture;
    using NerraTest::StoredAsset;

    class ResourceManagerTest : public ::testing::Test, public NerraTest::PersistentManagerFixture
    {
    };

    std::vector<int> RangeIDs(ResourceManager::Range range)
    {
        std::vector<int> ids;
        for (auto it = range.first; it != range.second; ++it)
            ids.push_back(it->second.GetInstanceID());
        return ids;
    }

    // An object of a listed class whose code is not here.
    template<int ID>
    struct StandIn : public EditorExtension
    {
        explicit StandIn(MemoryLabel label) : EditorExtension(label) {}
        int GetClassID() const override { return ID; }
    };

    ResourceManager_Dependency Dependency(int object, std::vector<int> dependencies)
    {
        ResourceManager_Dependency entry;
        entry.m_Object = PPtr<Object>(object);
        for (int id : dependencies)
            entry.m_Dependencies.push_back(PPtr<Object>(id));
        return entry;
    }
}

TEST_F(ResourceManagerTest, PathLookupsAndDependencyPreloadOverAStoredManager)
{
    const std::string mainData = folder.Join("mainData");
    const std::string assets = folder.Join("resources.assets");
    std::vector<StoredAsset*> stored;
    for (int i = 1; i <= 6; ++i)
        stored.push_back(MakeStored<StoredAsset>(assets, i));
    std::vector<int> ids;
    std::vector<std::pair<int, Object*>> entries;
    for (int i = 0; i < 6; ++i)
    {
        ids.push_back(stored[size_t(i)]->GetInstanceID());
        entries.emplace_back(i + 1, stored[size_t(i)]);
    }
    WriteFile(assets, entries);
    Forget(std::vector<Object*>(stored.begin(), stored.end()));

    ResourceManager* source = MakeStored<ResourceManager>(mainData, 1);
    const int managerID = source->GetInstanceID();
    source->GetContainer().emplace("textures/hero.png", PPtr<Object>(ids[0]));
    source->GetContainer().emplace("prefabs/enemy", PPtr<Object>(ids[1]));
    source->GetContainer().emplace("prefabs/enemy", PPtr<Object>(ids[2]));
    source->GetContainer().emplace("Capital/Name", PPtr<Object>(ids[3]));
    // ids[1] needs 4 and 0; 4 needs 5 and back 1 (a cycle); unsorted on purpose.
    source->GetDependentAssets().push_back(Dependency(ids[4], { ids[5], ids[1] }));
    source->GetDependentAssets().push_back(Dependency(ids[1], { ids[4], ids[0] }));
    WriteFile(mainData, { { 1, source } });
    Forget({ source });

    ResourceManager* resources = static_cast<ResourceManager*>(InstanceIDToObject(managerID));
    ASSERT_NE(resources, nullptr);
    Track(resources);
    ASSERT_EQ(resources->GetContainer().size(), 4u);
    ASSERT_EQ(resources->GetDependentAssets().size(), 2u);
    EXPECT_EQ(resources->GetDependentAssets()[0].m_Object.GetInstanceID(), ids[1]);

    EXPECT_EQ(RangeIDs(resources->GetPathRange("Textures/HERO.png")), std::vector<int>{ ids[0] });
    EXPECT_EQ(RangeIDs(resources->GetPathRange("prefabs/enemy")), (std::vector<int>{ ids[1], ids[2] }));
    EXPECT_TRUE(RangeIDs(resources->GetPathRange("Capital/Name")).empty());
    EXPECT_TRUE(RangeIDs(resources->GetPathRange("textures/hero")).empty());
    EXPECT_EQ(RangeIDs(resources->GetAll()).size(), 4u);

    SetManagerInContext(ManagerContext::kResourceManager, resources);
    EXPECT_EQ(GetResourceManager(), resources);
    resources->PreloadDependencies(ids[1]);
    for (int i : { 0, 4, 5 })
    {
        Track(ids[size_t(i)]);
        EXPECT_NE(Object::FindLoadedObject(ids[size_t(i)]), nullptr) << i;
    }
    EXPECT_EQ(Object::FindLoadedObject(ids[2]), nullptr);
    EXPECT_EQ(Object::FindLoadedObject(ids[3]), nullptr);
    SetManagerInContext(ManagerContext::kResourceManager, nullptr);
}

TEST_F(ResourceManagerTest, BuiltinResourcesFindRowsByNameAndClass)
{
    const std::string builtin = folder.Join("nerra default resources");
    manager->SetPathRemap("Library/nerra default resources", builtin);
    BuiltinResources table;
    LogCapture log;
    EXPECT_EQ(table.GetResource(Object::FindClassIDByName("Font"), "Arial.ttf"), nullptr);
    RegisterBuiltinResources(table);
    EXPECT_EQ(table.GetResourceFile(), "Library/nerra default resources");
    EXPECT_EQ(table.GetRecords().size(), 70u);

    // Rows resolve to objects of the built-in file by local id; stand-ins of the three Arial.ttf classes.
    const char* classes[] = { "Font", "Material", "Texture2D" };
    const int localIDs[] = { 10102, 10100, 10103 };
    Object* objects[] = { ProduceObjectOfClass<StandIn<ClassID::Font>>(kMemBaseObject, 0),
        ProduceObjectOfClass<StandIn<ClassID::Material>>(kMemBaseObject, 0),
        ProduceObjectOfClass<StandIn<ClassID::Texture2D>>(kMemBaseObject, 0) };
    for (int i = 0; i < 3; ++i)
    {
        objects[i]->SetInstanceID(manager->GetInstanceIDFromPathAndFileID("library/nerra default resources", localIDs[i]));
        objects[i]->SetCachedClassID(objects[i]->GetClassID());
        objects[i]->InsertIntoIDMapLocked();
        Track(objects[i]);
    }
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(table.GetResource(Object::FindClassIDByName(classes[i]), "Arial.ttf"), objects[i]);
    EXPECT_EQ(log.Count(), 0u);

    // A base class finds no row; a missing name is silent; a row whose object is missing says so.
    EXPECT_EQ(table.GetResource(ClassID::NamedObject, "Arial.ttf"), nullptr);
    EXPECT_EQ(table.GetResource(ClassID::Object, "Arial.ttf"), nullptr);
    EXPECT_EQ(table.GetResource(Object::FindClassIDByName("Shader"), "Missing.shader"), nullptr);
    EXPECT_EQ(log.Count(), 0u);
    EXPECT_EQ(table.GetResource(Object::FindClassIDByName("Shader"), "Internal-ErrorShader.shader"), nullptr);
    EXPECT_TRUE(log.HasError("The resource Internal-ErrorShader.shader could not be loaded from the resource file!"));

    // The odd spellings are kept, and ids within a range follow the listed order.
    bool odd = false;
    for (const BuiltinResources::Record& record : table.GetRecords())
    {
        if (std::string(record.name) == "GameSkin/slidert humb hover.png")
            odd = record.fileID == 11012;
        if (std::string(record.name) == "Terrain")
        {
            EXPECT_EQ(record.fileID, 12000);
        }
    }
    EXPECT_TRUE(odd);
}
