/*
 * Writes small serialized files, loads them through a PreloadLevelOperation and checks what was
 * read, on which thread, and what was unloaded afterwards. The fixture's files refer to one
 * another, from the level to the shared assets and from there to the resources, and their objects
 * are dropped from memory so that a load has to read the disk. Tests then call UpdatePreloading as
 * a frame loop would, while the loading thread works beside them. The creator of an operation
 * holds a reference to it, so each loading test ends with Release. The last test uses no files of
 * this kind and covers how level names and indices become file names.
 */
#include <gtest/gtest.h>

#include <pthread.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Files/File.h"
#include "Runtime/Misc/BuildSettings.h"
#include "Runtime/Misc/LevelLoading.h"
#include "Runtime/Misc/PreloadData.h"
#include "Runtime/Misc/PreloadLevelOperation.h"
#include "Tests/Common/GameObjectTestSupport.h"
#include "Tests/Common/SerializedFileTestSupport.h"

namespace
{
    using NerraTest::StoredAsset;

    enum { kLevelReceiverClassID = 210 };

    // A component of a level: records the thread it was read on and the "OnLevelWasLoaded" it received.
    class LevelReceiver : public Nerra::Component
    {
    public:
        NERRA_TEST_INLINE_TRANSFERS("LevelReceiver")
        static constexpr int kClassID = kLevelReceiverClassID;
        explicit LevelReceiver(MemoryLabel label) : Nerra::Component(label) {}
        int GetClassID() const override { return kClassID; }

        template<class TransferFunction>
        void Transfer(TransferFunction& transfer)
        {
            Nerra::Component::Transfer(transfer);
            transfer.Transfer(m_Asset, "m_Asset");
        }

        // Notes the name of the thread that calls it, which a test compares with the loading
        // thread's name. On Linux a thread name takes at most 16 bytes including its terminator,
        // so the buffer suffices.
        void PostLoadPrepare() override
        {
            char name[16] = {};
            pthread_getname_np(pthread_self(), name, sizeof(name));
            preparedOn = name;
        }

        // The cast holds because EnsureLevelClasses registers this handler under the receiver's
        // own class ID. The level index arrives as the message's integer data.
        static void OnLevelWasLoaded(Object* receiver, int, MessageData& data)
        {
            static_cast<LevelReceiver*>(receiver)->levelsLoaded.push_back(int(data.data));
        }

        PPtr<Object> m_Asset;
        std::string preparedOn;
        std::vector<int> levelsLoaded;
    };

    // Stand-ins for level managers whose code lives elsewhere.
    template<int ID>
    class StandInLevelManager : public LevelGameManager
    {
    public:
        NERRA_TEST_INLINE_TRANSFERS("StandInLevelManager")
        static constexpr int kClassID = ID;
        explicit StandInLevelManager(MemoryLabel label) : LevelGameManager(label) {}
        int GetClassID() const override { return ID; }
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer) { LevelGameManager::Transfer(transfer); }
    };
    // The class ID is the template argument, so these are two distinct types, and ObjectsOfClass
    // can tell their objects apart.
    typedef StandInLevelManager<ClassID::RenderSettings> RenderSettingsStandIn;
    typedef StandInLevelManager<ClassID::LightmapSettings> LightmapSettingsStandIn;

    void GiveFactory(int classID, Object::FactoryFunction factory, int size)
    {
        ClassRecord* record = const_cast<ClassRecord*>(Object::FindClassRecord(classID));
        ASSERT_NE(record, nullptr);
        record->factory = factory;
        record->size = size;
    }

    void EnsureLevelClasses()
    {
        NerraTest::EnsureGameObjectModel();
        NerraTest::EnsureStoredClasses();
        // The receiver's record doubles as the mark that everything below has already run in this
        // process.
        if (Object::FindClassRecord(kLevelReceiverClassID) != nullptr)
            return;
        Object::RegisterClass(kLevelReceiverClassID, ClassID::Component, "LevelReceiver", int(sizeof(LevelReceiver)),
            &ProduceObjectOfClass<LevelReceiver>, false);
        CallRegisterClassCallbacks();
        GiveFactory(ClassID::RenderSettings, &ProduceObjectOfClass<RenderSettingsStandIn>,
            int(sizeof(RenderSettingsStandIn)));
        GiveFactory(ClassID::LightmapSettings, &ProduceObjectOfClass<LightmapSettingsStandIn>,
            int(sizeof(LightmapSettingsStandIn)));
        RegisterMessageHandler(kLevelReceiverClassID, Messages::kOnLevelWasLoaded, &LevelReceiver::OnLevelWasLoaded,
            MessageIdentifier::kIntParameter);
        // Comes after the handler's registration, so that the tables are built with the handler in
        // place.
        BuildMessageTables();
    }

    // The search also returns objects of derived classes. Keeping only exact matches of the class
    // ID makes the counts in the tests precise and the cast valid.
    template<class T>
    std::vector<T*> ObjectsOfClass()
    {
        std::vector<Object*> objects;
        Object::FindAllDerivedObjectPointers(T::kClassID, &objects, true);
        std::vector<T*> result;
        for (Object* object : objects)
            if (object->GetCachedClassID() == T::kClassID)
                result.push_back(static_cast<T*>(object));
        return result;
    }

    class PreloadLevelOperationTest : public ::testing::Test
    {
    protected:
        static void SetUpTestSuite() { EnsureLevelClasses(); }

        void SetUp() override
        {
            fixture = new NerraTest::PersistentManagerFixture();
            ManagerContext& context = GetManagerContext();
            for (int slot = 0; slot < ManagerContext::kManagerCount; ++slot)
            {
                managersBefore[slot] = GetManagerFromContext(slot);
                // Has to be read before InitializeManagerContextClassIDs rewrites the table, or
                // TearDown would put back the test's own IDs.
                classIDsBefore[slot] = context.classIDs[slot];
            }
            // The slots of the managers these levels hold, and the clock the loader tells.
            InitializeManagerContextClassIDs();
            // The remaining slots get -1, which matches no class, so a manager of another class
            // read from a file finds no slot of its own.
            for (int slot = 0; slot < ManagerContext::kManagerCount; ++slot)
                if (slot != ManagerContext::kTimeManager && slot != ManagerContext::kRenderSettings &&
                    slot != ManagerContext::kLightmapSettings)
                    context.classIDs[slot] = -1;
        }

        void TearDown() override
        {
            // Comes before the deletions below, which must not run beside a load still in
            // progress.
            ReleasePreloadManager();
            // Scene objects and managers that loads created.
            std::vector<Object*> objects;
            Object::FindAllDerivedObjectPointers(ClassID::GameObject, &objects, false);
            // Only an object that its own ID still leads to is handed over for deletion.
            for (Object* object : objects)
                if (Object::FindLoadedObject(object->GetInstanceID()) == object)
                    owned.Add(static_cast<Nerra::GameObject*>(object));
            owned.DeleteAll();
            for (int slot = 0; slot < ManagerContext::kManagerCount; ++slot)
            {
                GameManager* manager = GetManagerFromContext(slot);
                // A manager that was in the slot before the test is not the test's to delete; one
                // that a load put there is.
                if (manager != nullptr && manager != managersBefore[slot])
                    DeleteObject(manager);
                SetManagerInContext(slot, managersBefore[slot]);
                GetManagerContext().classIDs[slot] = classIDsBefore[slot];
            }
            // Finds managers that sit in no slot, such as the second lightmap settings that an
            // additive load leaves. Those deleted through their slots above are no longer found
            // here.
            for (Object* object : ObjectsOfClass<RenderSettingsStandIn>())
                DeleteObject(object);
            for (Object* object : ObjectsOfClass<LightmapSettingsStandIn>())
                DeleteObject(object);
            // Goes last because it holds the persistent manager and the folder that the loads
            // worked with.
            delete fixture;
        }

        // resources.assets holds three assets listed by the shared assets' preload data (local 1); the shared
        // assets hold two more; the level holds a game object with a transform and a receiver, a global
        // manager, and two level managers.
        void WriteLevel()
        {
            // The files are written in the order resources, shared assets, level, so the IDs that
            // each one refers to already exist when it is built.
            NerraTest::PersistentManagerFixture& f = *fixture;
            resources = f.folder.Join("resources.assets");
            shared = f.folder.Join("sharedassets1.assets");
            level = f.folder.Join("level0");

            std::vector<std::pair<int, Object*>> entries;
            std::vector<Object*> made;
            // Stores assets at local ids first..last of path and keeps their instance ids in ids.
            auto addAssets = [&](const std::string& path, int first, int last, std::vector<int>& ids)
            {
                for (int i = first; i <= last; ++i)
                {
                    StoredAsset* asset = f.MakeStored<StoredAsset>(path, i);
                    // The ID outlives the object: later files and the tests refer to the asset by
                    // it after Forget.
                    ids.push_back(asset->GetInstanceID());
                    entries.emplace_back(i, asset);
                    made.push_back(asset);
                }
            };
            addAssets(resources, 1, 3, resourceIDs);
            f.WriteFile(resources, entries);
            // Once written, the objects are dropped from memory, so finding one later proves that
            // a load read it from disk.
            f.Forget(made);

            entries.clear();
            made.clear();
            PreloadData* preload = f.MakeStored<PreloadData>(shared, 1);
            // The assets are already gone from memory here; a reference needs only the ID.
            for (int id : resourceIDs)
                preload->m_Assets.push_back(PPtr<Object>(id));
            entries.emplace_back(1, preload);
            made.push_back(preload);
            // Local ID 1 belongs to the preload data, so the two assets take 2 and 3 and become
            // sharedIDs[0] and sharedIDs[1].
            addAssets(shared, 2, 3, sharedIDs);
            f.WriteFile(shared, entries);
            f.Forget(made);

            Nerra::GameObject* gameObject = f.MakeStored<Nerra::GameObject>(level, 1);
            gameObject->Reset();
            gameObject->SetName("Receiver");
            Transform* transform = f.MakeStored<Transform>(level, 2);
            LevelReceiver* receiver = f.MakeStored<LevelReceiver>(level, 3);
            gameObject->AttachComponent(*transform);
            gameObject->AttachComponent(*receiver);
            gameObject->Activate();
            // This is the only asset the scene refers to, which decides what a replacing load
            // keeps.
            receiver->m_Asset = PPtr<Object>(sharedIDs[0]);
            BuildSettings* global = f.MakeStored<BuildSettings>(level, 4);
            RenderSettingsStandIn* render = f.MakeStored<RenderSettingsStandIn>(level, 5);
            LightmapSettingsStandIn* lightmaps = f.MakeStored<LightmapSettingsStandIn>(level, 6);
            f.WriteFile(level, { { 1, gameObject }, { 2, transform }, { 3, receiver }, { 4, global }, { 5, render },
                { 6, lightmaps } });
            // Detaching shortens the list, so index 0 is taken until none are left. Forget then
            // gets the game object and its former components as separate objects.
            while (gameObject->GetComponentCount() > 0)
                gameObject->DetachComponentAt(0);
            f.Forget({ receiver, transform, gameObject, global, render, lightmaps });
        }

        // Runs frames until the operation is done; the progress read each frame goes to progress.
        int RunFrames(PreloadLevelOperation& operation)
        {
            int frames = 0;
            // One value is noted before the first frame and one after each, so a call adds frames
            // + 1 entries behind those already there.
            progress.push_back(operation.GetProgress());
            // The limit ends the loop if a load never finishes; the caller then sees it through
            // IsDone.
            while (!operation.IsDone() && frames < 20000)
            {
                GetPreloadManager().UpdatePreloading();
                progress.push_back(operation.GetProgress());
                ++frames;
            }
            // The thread hands the operation back after its main-thread step; the next step releases it.
            GetPreloadManager().WaitForAllOperations();
            GetPreloadManager().UpdateMainThread(false);
            return frames;
        }

        // Tells the fixture about the assets a load can bring in. The preload data is looked up by
        // path and local ID because WriteLevel keeps no ID for it.
        void TrackLoaded()
        {
            for (int id : resourceIDs)
                fixture->Track(id);
            for (int id : sharedIDs)
                fixture->Track(id);
            fixture->Track(fixture->manager->GetInstanceIDFromPathAndFileID(shared, 1));
        }

        NerraTest::PersistentManagerFixture* fixture = nullptr;
        GameManager* managersBefore[ManagerContext::kManagerCount] = {};
        int classIDsBefore[ManagerContext::kManagerCount] = {};
        NerraTest::OwnedGameObjects owned;
        std::string resources, shared, level;
        std::vector<int> resourceIDs, sharedIDs;
        std::vector<float> progress;
    };
}

// Follows a replacing load in two parts: up to the point where it is held at 0.9, then through the
// activation that removes the old scene and unloads its unused assets.
TEST_F(PreloadLevelOperationTest, ReplacingLoadRunsOnTheLoadingThreadWhileFramesAdvance)
{
    WriteLevel();
    Nerra::GameObject* previous = owned.Add(NerraTest::NewGameObject("Previous scene"));
    // Noted now because the load destroys this game object, after which the pointer must not be
    // used.
    const int previousID = previous->GetInstanceID();

    // Here and below, the third argument is the level index to report, the fourth is 0 to replace
    // the scene or 1 to add to it, and the last says whether the load must complete in the next
    // frame. The index 1 does not depend on the file being called level0.
    PreloadLevelOperation* operation = CreatePreloadLevelOperation(level, shared, 1, 0, false);
    // One reference is the caller's and the other lasts while the load is under way; the count is
    // back to 1 at the end of the test.
    EXPECT_EQ(operation->GetRefCount(), 2);
    EXPECT_TRUE(operation->HasIntegrateMainThread());
    EXPECT_FLOAT_EQ(operation->GetProgress(), 0.0f);
    NerraTest::LogCapture log;
    // Held before activation, the loading step's end is visible: 0.9 until the main-thread step runs.
    operation->SetActivationAllowed(false);
    int frames = 0;
    for (; frames < 20000 && operation->GetProgress() < 0.9f; ++frames)
    {
        GetPreloadManager().UpdatePreloading();
        progress.push_back(operation->GetProgress());
    }
    // Further frames while activation is held must neither move the progress nor finish the
    // operation.
    for (int i = 0; i < 5; ++i)
        GetPreloadManager().UpdatePreloading();
    EXPECT_FLOAT_EQ(operation->GetProgress(), 0.9f);
    EXPECT_FALSE(operation->IsDone());
    operation->SetActivationAllowed(true);
    frames += RunFrames(*operation);
    TrackLoaded();

    EXPECT_TRUE(operation->IsDone());
    EXPECT_GT(frames, 1);
    EXPECT_TRUE(GetPreloadManager().IsRunning());
    // From 0 toward 0.9 on the thread, then 1 at the end of the main-thread step.
    EXPECT_FLOAT_EQ(progress.front(), 0.0f);
    EXPECT_FLOAT_EQ(progress.back(), 1.0f);
    // The shared assets' object count joins the total when that file is read, so the value may step back.
    for (size_t i = 0; i + 1 < progress.size(); ++i)
        EXPECT_LE(progress[i], 0.9f) << i;
    // At least one frame has to see a value strictly between the ends, which shows that frames
    // went on while the thread was reading.
    EXPECT_NE(std::find_if(progress.begin(), progress.end(), [](float p) { return p > 0.0f && p < 0.9f; }),
        progress.end());
    // The list is empty after a load that brought in a level, while the load without one below
    // still has its three entries.
    EXPECT_EQ(operation->GetPreloadList().size(), 0u);

    // The previous scene is gone; the level's receiver is read on the loading thread and told its index.
    EXPECT_EQ(Object::FindLoadedObject(previousID), nullptr);
    const std::vector<LevelReceiver*> receivers = ObjectsOfClass<LevelReceiver>();
    ASSERT_EQ(receivers.size(), 1u);
    EXPECT_EQ(receivers[0]->preparedOn, "NerraPreload");
    EXPECT_EQ(receivers[0]->levelsLoaded, std::vector<int>{ 1 });
    EXPECT_FALSE(receivers[0]->IsPersistent());
    ASSERT_NE(receivers[0]->GetGameObjectPtr(), nullptr);
    EXPECT_STREQ(receivers[0]->GetGameObjectPtr()->GetName(), "Receiver");
    // The index is the one passed at creation, the same that the receiver was told.
    EXPECT_EQ(GetLoadedLevelIndex(), 1);

    // Both level managers are read, the global manager of the level file is not.
    EXPECT_EQ(ObjectsOfClass<RenderSettingsStandIn>().size(), 1u);
    EXPECT_EQ(ObjectsOfClass<LightmapSettingsStandIn>().size(), 1u);
    EXPECT_EQ(GetManagerFromContext(ManagerContext::kRenderSettings), ObjectsOfClass<RenderSettingsStandIn>()[0]);
    for (BuildSettings* settings : ObjectsOfClass<BuildSettings>())
        EXPECT_TRUE(settings->IsPersistent() || settings == managersBefore[ManagerContext::kBuildSettings] ||
            settings == GetManagerFromContext(ManagerContext::kBuildSettings));

    // The preload list and the shared assets were read on the thread; the replacing load then unloaded
    // every asset the new scene does not reference.
    EXPECT_EQ(receivers[0]->m_Asset.GetInstanceID(), sharedIDs[0]);
    StoredAsset* kept = static_cast<StoredAsset*>(Object::FindLoadedObject(sharedIDs[0]));
    ASSERT_NE(kept, nullptr);
    EXPECT_FALSE(kept->preparedOnMainThread);
    EXPECT_EQ(kept->awakeModes, (std::vector<int>{ StoredAsset::kChecked, 3 }));
    EXPECT_EQ(Object::FindLoadedObject(sharedIDs[1]), nullptr);
    for (int id : resourceIDs)
        EXPECT_EQ(Object::FindLoadedObject(id), nullptr);
    // The five are the preload data object, the three resources and sharedIDs[1]. Only
    // sharedIDs[0] is kept, through the receiver's reference.
    const std::string console = log.ConsoleText();
    EXPECT_NE(console.find("\nUnloading 5 unused Assets to reduce memory usage. Loaded Objects now: "), std::string::npos)
        << console;
    EXPECT_NE(console.find("Total: "), std::string::npos);
    EXPECT_NE(console.find(" Unused Serialized files (Serialized files now loaded: "), std::string::npos);
    EXPECT_EQ(log.Count(LogType_Error), 0u);

    // The other reference has been given up by now, so the Release below drops the last one.
    EXPECT_EQ(operation->GetRefCount(), 1);
    operation->Release();
}

// Loads the same level twice, first replacing and then adding, so that whatever exists twice
// afterwards was kept from the added copy.
TEST_F(PreloadLevelOperationTest, AdditiveLoadKeepsOnlyTheLightmapSettingsAndGivesFreshIDs)
{
    WriteLevel();
    PreloadLevelOperation* first = CreatePreloadLevelOperation(level, shared, 1, 0, false);
    RunFrames(*first);
    PreloadLevelOperation* second = CreatePreloadLevelOperation(level, shared, 1, 1, false);
    RunFrames(*second);
    TrackLoaded();
    ASSERT_TRUE(second->IsDone());

    // One render settings object but two lightmap settings: the second load adds only the latter.
    EXPECT_EQ(ObjectsOfClass<RenderSettingsStandIn>().size(), 1u);
    EXPECT_EQ(ObjectsOfClass<LightmapSettingsStandIn>().size(), 2u);
    const std::vector<LevelReceiver*> receivers = ObjectsOfClass<LevelReceiver>();
    ASSERT_EQ(receivers.size(), 2u);
    // Both receivers come from the same local ID in the same file, so different instance IDs show
    // that each load makes new scene objects.
    EXPECT_NE(receivers[0]->GetInstanceID(), receivers[1]->GetInstanceID());
    EXPECT_NE(receivers[0]->GetGameObjectPtr(), receivers[1]->GetGameObjectPtr());
    // The added level is not announced.
    size_t told = 0;
    // The sum over both receivers is checked because the order in which they are found says
    // nothing about which load made them.
    for (LevelReceiver* receiver : receivers)
        told += receiver->levelsLoaded.size();
    EXPECT_EQ(told, 1u);
    first->Release();
    second->Release();
}

// Covers an operation that has no main-thread step: it is done once the listed assets are read,
// and no scene object appears.
TEST_F(PreloadLevelOperationTest, WithoutALevelPathOnlyThePreloadListIsRead)
{
    WriteLevel();
    PreloadLevelOperation* operation = CreatePreloadLevelOperation("", shared, -1, 0, true);
    EXPECT_FALSE(operation->HasIntegrateMainThread());
    EXPECT_TRUE(operation->MustCompleteNextFrame());
    // Must complete next frame: one frame blocks until it is done.
    GetPreloadManager().UpdatePreloading();
    TrackLoaded();
    EXPECT_TRUE(operation->IsDone());
    EXPECT_FLOAT_EQ(operation->GetProgress(), 1.0f);
    // The list is still filled when the operation is done, with one entry for each of the three
    // resources.
    EXPECT_EQ(operation->GetPreloadList().size(), resourceIDs.size());
    // The resources stay loaded although no scene object refers to them, so this kind of load is
    // not followed by a sweep of unused assets.
    for (int id : resourceIDs)
        EXPECT_NE(Object::FindLoadedObject(id), nullptr);
    EXPECT_TRUE(ObjectsOfClass<LevelReceiver>().empty());
    operation->Release();
}

TEST_F(PreloadLevelOperationTest, AFileWithoutPreloadDataOrObjectsLoadsNothing)
{
    // Neither this path nor the shared assets path is ever written. The load must finish all the
    // same and still set the level index to 9.
    const std::string missing = fixture->folder.Join("missing");
    PreloadLevelOperation* operation =
        CreatePreloadLevelOperation(missing, fixture->folder.Join("sharedassets9.assets"), 9, 0, false);
    RunFrames(*operation);
    EXPECT_TRUE(operation->IsDone());
    EXPECT_EQ(operation->GetPreloadList().size(), 0u);
    EXPECT_EQ(GetLoadedLevelIndex(), 9);
    operation->Release();
}

// Uses no fixture, so it saves the build settings slot and the base folder itself and puts both
// back at the end.
TEST(LevelPathNameTest, ResolvesNamesAndIndicesThroughTheBuildSettings)
{
    NerraTest::EnsureObjectModel();
    NerraTest::LogCapture log;
    GameManager* before = GetManagerFromContext(ManagerContext::kBuildSettings);
    BuildSettings* settings = NerraTest::NewObject<BuildSettings>();
    settings->levels = { "Assets/Title.unity", "Assets/Arena.unity" };
    // Called after each change to the level list, here and again once the third level is added.
    settings->AwakeAfterLoad(0);
    SetManagerInContext(ManagerContext::kBuildSettings, settings);

    // The level files sit in the data folder; the build's third level was never written.
    NerraTest::TemporaryFolder data;
    const std::string previousBase = GetBaseFolder();
    SetBaseFolder(data.Path());
    ASSERT_TRUE(WriteBytesToFile("x", 1, data.Join("mainData")));
    ASSERT_TRUE(WriteBytesToFile("x", 1, data.Join("level0")));
    // A directory takes the place of the third level's file, so the path exists but is not a
    // regular file.
    ASSERT_TRUE(CreateDirectoryRecursive(data.Join("level1")));
    settings->levels.push_back("Assets/Credits.unity");
    settings->AwakeAfterLoad(0);

    std::string path, assets;
    // Starts at a value that no call below should produce, so an index left untouched would show.
    int index = 5;
    // The name matches "Assets/Arena.unity" without its folder, extension or capital letter. It is
    // the second level, index 1: the level file's number is one less than the index, giving
    // level0, while the shared assets file uses the index itself.
    EXPECT_TRUE(GetLevelPathName("arena", -1, path, assets, index));
    EXPECT_EQ(path, "level0");
    EXPECT_EQ(assets, "sharedassets1.assets");
    EXPECT_EQ(index, 1);
    // Chosen by index this time. Index 0 has a file name of its own, mainData, instead of a
    // numbered one.
    EXPECT_TRUE(GetLevelPathName("", 0, path, assets, index));
    EXPECT_EQ(path, "mainData");
    EXPECT_EQ(assets, "sharedassets0.assets");
    // Successful lookups print nothing.
    EXPECT_EQ(log.Count(), 0u);

    // A refused lookup also resets its outputs: the path loses the value of the call before, and
    // the index becomes -1.
    EXPECT_FALSE(GetLevelPathName("Nowhere", -1, path, assets, index));
    EXPECT_TRUE(path.empty());
    EXPECT_EQ(index, -1);
    EXPECT_TRUE(log.HasError("Level 'Nowhere' (-1) couldn't be loaded because it has not been added to the build "
                             "settings.\nTo add a level to the build settings use the menu File->Build Settings..."));
    // The three levels have indices 0 to 2, so 3 is the first one past the end.
    EXPECT_FALSE(GetLevelPathName("", 3, path, assets, index));

    // In the build but without a regular file: refused with the same error, by name and by index.
    log.Clear();
    EXPECT_FALSE(GetLevelPathName("Credits", -1, path, assets, index));
    EXPECT_TRUE(path.empty());
    EXPECT_TRUE(assets.empty());
    EXPECT_EQ(index, -1);
    EXPECT_TRUE(log.HasError("Level 'Credits' (-1) couldn't be loaded because it has not been added to the build "
                             "settings.\nTo add a level to the build settings use the menu File->Build Settings..."));
    // Index 2 is the same third level, whose file name level1 leads to the directory made above.
    EXPECT_FALSE(GetLevelPathName("", 2, path, assets, index));

    SetBaseFolder(previousBase);
    DeleteObject(settings);
    SetManagerInContext(ManagerContext::kBuildSettings, before);
}
