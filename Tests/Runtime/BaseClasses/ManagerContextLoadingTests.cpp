/*
 * Fills the manager context slots in several ways and checks what ends up in each: from a file's
 * object table, from code when the file lacks a manager, and from the managers already in memory.
 * A fake persistent manager supplies the object tables and registers itself for as long as it
 * lives. Tests narrow the slots by writing -1 over class ids in the global context, which must
 * happen before the load or validation call. The fixture empties the slots before each test, and
 * afterwards deletes the remaining managers and restores the class ids.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Misc/TimeManager.h"
#include "Runtime/Navigation/NavMeshLayers.h"
#include "Runtime/BaseClasses/AwakeQueue.h"
#include "Tests/Common/ObjectModelTestSupport.h"
#include "Tests/Common/TestSupport.h"

namespace
{
    // Gives any manager base a chosen class id, so that lookups by id accept it in place of the
    // real class. Each AwakeAfterLoad call is logged with its mode and is not passed on to Base.
    template<int ID, class Base>
    class ManagerStandIn : public Base
    {
    public:
        explicit ManagerStandIn(MemoryLabel label) : Base(label) {}
        int GetClassID() const override { return ID; }
        void AwakeAfterLoad(int mode) override { awakeModes.push_back(mode); }
        std::vector<int> awakeModes;
    };
    typedef ManagerStandIn<ClassID::PlayerSettings, GlobalGameManager> PlayerSettingsStandIn;
    typedef ManagerStandIn<ClassID::BuildSettings, GlobalGameManager> BuildSettingsStandIn;
    typedef ManagerStandIn<ClassID::GraphicsSettings, GlobalGameManager> GraphicsSettingsStandIn;
    typedef ManagerStandIn<ClassID::QualitySettings, GlobalGameManager> QualitySettingsStandIn;
    typedef ManagerStandIn<ClassID::RenderSettings, LevelGameManager> RenderSettingsStandIn;

    // Knows the object tables of files given by the test.
    class FileTablePersistentManager : public PathNamePersistentManager
    {
    public:
        // Construction is enough to make this the current persistent manager. The destructor
        // registers null instead of the previous one, so two of these should not overlap. As a
        // local in a test body it is gone before TearDown deletes the managers.
        FileTablePersistentManager() { SetPersistentManager(this); }
        ~FileTablePersistentManager() override { SetPersistentManager(nullptr); }

        // An unknown path yields false and an empty list. The lookup uses find, because operator[]
        // would add an empty table for the path and later calls would then succeed.
        bool GetFileObjects(const std::string& path, std::vector<FileObject>& objects) override
        {
            EXPECT_TRUE(locked) << "file tables read without the lock";
            objects.clear();
            std::map<std::string, std::vector<FileObject>>::const_iterator it = files.find(path);
            if (it == files.end())
                return false;
            objects = it->second;
            return true;
        }
        // A plain flag and not a counter: after two Lock calls a single Unlock already reads as
        // unlocked.
        void Lock() override { locked = true; }
        void Unlock() override { locked = false; }
        void ReserveLoadedInstanceIDRange() override { ++reserveCalls; }

        void AddToFile(const std::string& path, Object& object)
        {
            // Local ids start at 1 and follow the order of adding: the first object in a path gets
            // 1, the second 2. The size is read before the push, and operator[] creates the table
            // on first use.
            const int64_t localID = int64_t(files[path].size() + 1);
            // Stores ids and not the pointer, so the object stays owned by the object system and
            // must be alive when the table is used.
            files[path].push_back({ localID, object.GetClassID(), object.GetInstanceID() });
        }

        std::map<std::string, std::vector<FileObject>> files;
        bool locked = false;
        int reserveCalls = 0;
    };

    class ManagerContextLoadingTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            NerraTest::EnsureObjectModel();
            InitializeManagerContextClassIDs();
            // Drops pointers that earlier tests may have left in the slots.
            for (int slot = 0; slot < ManagerContext::kManagerCount; ++slot)
                SetManagerInContext(slot, nullptr);
        }
        void TearDown() override
        {
            // Gathers the pointers first and deletes afterwards, so the search is finished before
            // any object goes away. It also catches managers that the loading code created and the
            // test holds no pointer to.
            std::vector<Object*> managers;
            Object::FindAllDerivedObjectPointers(ClassID::GameManager, &managers, false);
            for (Object* manager : managers)
                DeleteObject(manager);
            // Undoes the class ids that a test overwrote, as the context is global and would pass
            // them on.
            InitializeManagerContextClassIDs();
        }

        // Keeps only the given slots' classes.
        static void KeepOnlySlots(std::initializer_list<int> slots)
        {
            ManagerContext& context = GetManagerContext();
            // Built in a separate array because the wanted ids must be read before the context is
            // overwritten. With the input and time slots given, those two keep their ids and the
            // others become -1, which takes them out of loading and validation.
            int kept[ManagerContext::kManagerCount];
            for (int slot = 0; slot < ManagerContext::kManagerCount; ++slot)
                kept[slot] = -1;
            for (int slot : slots)
                kept[slot] = context.classIDs[slot];
            for (int slot = 0; slot < ManagerContext::kManagerCount; ++slot)
                context.classIDs[slot] = kept[slot];
        }
    };
}

TEST_F(ManagerContextLoadingTest, SlotClassIDsResolveByNameAndUnbuiltClassesAreMinusOne)
{
    const ManagerContext& context = GetManagerContext();
    EXPECT_EQ(context.classIDs[ManagerContext::kTimeManager], ClassID::TimeManager);
    EXPECT_EQ(context.classIDs[ManagerContext::kInputManager], ClassID::InputManager);
    EXPECT_EQ(context.classIDs[ManagerContext::kRenderSettings], ClassID::RenderSettings);
    // NetworkManager is not a class of this build.
    EXPECT_EQ(context.classIDs[ManagerContext::kNetworkManager], -1);
}

TEST_F(ManagerContextLoadingTest, PreloadFillsTheFiveSettingsSlotsFromTheFile)
{
    FileTablePersistentManager persistent;
    PlayerSettingsStandIn* player = NerraTest::NewObject<PlayerSettingsStandIn>(kMemManager);
    InputManager* input = NerraTest::NewObject<InputManager>(kMemManager);
    BuildSettingsStandIn* build = NerraTest::NewObject<BuildSettingsStandIn>(kMemManager);
    GraphicsSettingsStandIn* graphics = NerraTest::NewObject<GraphicsSettingsStandIn>(kMemManager);
    QualitySettingsStandIn* quality = NerraTest::NewObject<QualitySettingsStandIn>(kMemManager);
    // The table order is the reverse of the order in which the preload looks for these managers,
    // so they must be matched by class and not by position.
    for (Object* object : std::vector<Object*>{ quality, graphics, build, input, player })
        persistent.AddToFile("mainData", *object);

    // The return value is a problem text, so an empty one means that all five were found.
    EXPECT_EQ(PreloadSettingsManagers("mainData"), "");
    EXPECT_EQ(GetManagerFromContext(ManagerContext::kPlayerSettings), player);
    EXPECT_EQ(GetManagerFromContext(ManagerContext::kInputManager), input);
    EXPECT_EQ(GetManagerFromContext(ManagerContext::kBuildSettings), build);
    EXPECT_EQ(GetManagerFromContext(ManagerContext::kGraphicsSettings), graphics);
    EXPECT_EQ(GetManagerFromContext(ManagerContext::kQualitySettings), quality);
    // The lock taken for reading the table must have been released by the time the preload
    // returns.
    EXPECT_FALSE(persistent.locked);
}

TEST_F(ManagerContextLoadingTest, PreloadStopsAtTheFirstMissingManager)
{
    // All settings managers but the build settings go into the table.
    FileTablePersistentManager persistent;
    PlayerSettingsStandIn* player = NerraTest::NewObject<PlayerSettingsStandIn>(kMemManager);
    InputManager* input = NerraTest::NewObject<InputManager>(kMemManager);
    GraphicsSettingsStandIn* graphics = NerraTest::NewObject<GraphicsSettingsStandIn>(kMemManager);
    QualitySettingsStandIn* quality = NerraTest::NewObject<QualitySettingsStandIn>(kMemManager);
    for (Object* object : std::vector<Object*>{ player, input, graphics, quality })
        persistent.AddToFile("mainData", *object);

    // The value of i counts the preload steps from 0: player settings are 0, input 1 and build
    // settings 2, so the gap is reported as i=2.
    EXPECT_EQ(PreloadSettingsManagers("mainData"), "Could..... not preload global game manager #10   i=2");
    // The two slots filled before the failure are not rolled back. Graphics and quality are in the
    // table too, but stay empty because the loop never gets to them.
    EXPECT_EQ(GetManagerFromContext(ManagerContext::kPlayerSettings), player);
    EXPECT_EQ(GetManagerFromContext(ManagerContext::kInputManager), input);
    EXPECT_EQ(GetManagerFromContext(ManagerContext::kGraphicsSettings), nullptr);
    EXPECT_EQ(GetManagerFromContext(ManagerContext::kQualitySettings), nullptr);
}

TEST_F(ManagerContextLoadingTest, WithoutPlayerDataThePreloadFailsAtTheFirstSlot)
{
    // Until the persistent manager reads files no "mainData" is found, so start-up stops here.
    EXPECT_EQ(PreloadSettingsManagers("mainData"), "Could..... not preload global game manager #0   i=0");
    FileTablePersistentManager persistent;
    // A registered manager that does not know the path gives the same message as the call above.
    EXPECT_EQ(PreloadSettingsManagers("mainData"), "Could..... not preload global game manager #0   i=0");
}

TEST_F(ManagerContextLoadingTest, GlobalManagersMissingFromTheFileAreCreatedFromCode)
{
    FileTablePersistentManager persistent;
    NerraTest::LogCapture log;
    // With two slots left, the expected log and return text can be compared in full.
    KeepOnlySlots({ ManagerContext::kInputManager, ManagerContext::kTimeManager });
    InputManager* loaded = NerraTest::NewObject<InputManager>(kMemManager);
    persistent.AddToFile("mainData", *loaded);

    EXPECT_EQ(PlayerLoadGlobalManagers("mainData"), "");
    // The slot holds the very object listed in the file and not a second one made from code.
    EXPECT_EQ(GetManagerFromContext(ManagerContext::kInputManager), loaded);
    GameManager* time = GetManagerFromContext(ManagerContext::kTimeManager);
    ASSERT_NE(time, nullptr);
    EXPECT_EQ(time->GetClassID(), ClassID::TimeManager);
    EXPECT_STREQ(time->GetName(), "TimeManager");
    // The one line belongs to the time manager; the input manager came from the file and logs
    // nothing.
    EXPECT_EQ(log.ConsoleText(), "Loading manager failed, creating from code 5\n");
    // The id range is reserved once per load, not once per manager.
    EXPECT_EQ(persistent.reserveCalls, 1);
    EXPECT_LE(GetRuntimeInstanceIDCounter(), -10000);
}

TEST_F(ManagerContextLoadingTest, LoadingWithoutPlayerDataCreatesWhatIsBuiltAndNamesWhatIsMissing)
{
    // Creating the MonoManager loads the script assemblies; this program does not start the script runtime.
    GetManagerContext().classIDs[ManagerContext::kMonoManager] = -1;
    // The audio manager made from code starts the sound kit: with no audio device it takes the no-sound output.
    NerraTest::ScopedEnvironment noAudioDevice("SDL_AUDIODRIVER", "no-such-driver");
    // Must exist before the load, since the messages checked below are written during it.
    NerraTest::LogCapture log;
    const std::string problems = PlayerLoadGlobalManagers("mainData");
    // The managers that exist in code are created...
    ASSERT_NE(GetManagerFromContext(ManagerContext::kTimeManager), nullptr);
    ASSERT_NE(GetManagerFromContext(ManagerContext::kInputManager), nullptr);
    EXPECT_NE(log.ConsoleText().find("Loading manager failed, creating from code 13\n"), std::string::npos);
    // ...and the slots of classes whose code this player lacks stay empty without failing start-up.
    EXPECT_TRUE(problems.empty()) << problems;
    ASSERT_NE(GetManagerFromContext(ManagerContext::kAudioManager), nullptr);
    EXPECT_NE(log.ConsoleText().find("Loading manager failed, creating from code 11\n"), std::string::npos);
    EXPECT_EQ(problems.find(" Missing TimeManager"), std::string::npos);
    EXPECT_EQ(problems.find(" Missing InputManager"), std::string::npos);
    // This slot has the class id -1, so it is passed over: nothing is created for it and it is not
    // reported as missing.
    EXPECT_EQ(problems.find("NetworkManager"), std::string::npos);
    EXPECT_EQ(GetManagerFromContext(ManagerContext::kNetworkManager), nullptr);
}

TEST_F(ManagerContextLoadingTest, ValidationCountsSubclassesAndReportsDuplicatesOfGlobalSlotsOnly)
{
    // Sets up three cases at once: two time managers, no input manager and two render settings.
    KeepOnlySlots({ ManagerContext::kTimeManager, ManagerContext::kInputManager, ManagerContext::kRenderSettings });
    TimeManager* first = NerraTest::NewObject<TimeManager>(kMemManager);
    TimeManager* second = NerraTest::NewObject<TimeManager>(kMemManager);
    NerraTest::NewObject<RenderSettingsStandIn>(kMemManager);
    NerraTest::NewObject<RenderSettingsStandIn>(kMemManager);

    // The pair of render settings is not mentioned, because duplicates are reported for global
    // slots alone.
    EXPECT_EQ(ValidateManagerContext(), " Missing InputManager Too many instances of TimeManager");
    // With two candidates the slot is left empty instead of taking one of them, and this holds for
    // the level slot as well.
    EXPECT_EQ(GetManagerFromContext(ManagerContext::kTimeManager), nullptr);
    EXPECT_EQ(GetManagerFromContext(ManagerContext::kRenderSettings), nullptr);

    DeleteObject(second);
    InputManager* input = NerraTest::NewObject<InputManager>(kMemManager);
    // Each global slot now has exactly one candidate. Two render settings still exist and still
    // cause no message.
    EXPECT_EQ(ValidateManagerContext(), "");
    EXPECT_EQ(GetManagerFromContext(ManagerContext::kTimeManager), first);
    EXPECT_EQ(GetManagerFromContext(ManagerContext::kInputManager), input);

    // A slot expecting a base class takes any one manager derived from it.
    GetManagerContext().classIDs[ManagerContext::kTimeManager] = ClassID::GlobalGameManager;
    // The time manager and the input manager both derive from GlobalGameManager, so the slot now
    // counts two. The text still says TimeManager, so the name belongs to the slot and not to the
    // class id written into it.
    EXPECT_EQ(ValidateManagerContext(), " Too many instances of TimeManager");
}

TEST_F(ManagerContextLoadingTest, RebuildAwakesLoadedManagersAndMatchesExactClasses)
{
    KeepOnlySlots({ ManagerContext::kTimeManager, ManagerContext::kInputManager, ManagerContext::kRenderSettings });
    NerraTest::LogCapture log;
    RenderSettingsStandIn* render = NerraTest::NewObject<RenderSettingsStandIn>(kMemManager);
    InputManager* input = NerraTest::NewObject<InputManager>(kMemManager);
    InputManager* duplicate = NerraTest::NewObject<InputManager>(kMemManager);
    AwakeQueue queue(kMemTempAlloc);
    // Just the render settings are queued; the input managers are found without having been in the
    // queue.
    queue.Add(*render);

    RebuildManagerContextAfterLoad(queue);
    // Exactly one awake call, with mode 3. A second call would add another element and fail the
    // comparison.
    EXPECT_EQ(render->awakeModes, std::vector<int>{ 3 });
    EXPECT_TRUE(queue.GetQueue(0).empty());
    EXPECT_EQ(GetManagerFromContext(ManagerContext::kRenderSettings), render);
    GameManager* chosen = GetManagerFromContext(ManagerContext::kInputManager);
    // Either duplicate may win, so callers must not rely on which one. Validation differs here: it
    // leaves such a slot empty.
    EXPECT_TRUE(chosen == input || chosen == duplicate);
    EXPECT_TRUE(log.HasError("Multiple managers are loaded of type: InputManager"));
    // A missing manager is created silently.
    GameManager* time = GetManagerFromContext(ManagerContext::kTimeManager);
    ASSERT_NE(time, nullptr);
    EXPECT_EQ(time->GetClassID(), ClassID::TimeManager);
    EXPECT_EQ(log.ConsoleText().find("Loading manager failed"), std::string::npos);
    // The duplicate input manager is the sole error; creating the time manager adds none.
    EXPECT_EQ(log.Count(LogType_Error), 1u);

    // Exact ids only: a slot of the base class finds no object of exactly that class, and its factory makes none.
    GetManagerContext().classIDs[ManagerContext::kTimeManager] = ClassID::GlobalGameManager;
    AwakeQueue empty(kMemTempAlloc);
    RebuildManagerContextAfterLoad(empty);
    // The slot held a time manager until now, so the rebuild also clears a slot it cannot fill.
    // Validation would have accepted derived managers for the same class id.
    EXPECT_EQ(GetManagerFromContext(ManagerContext::kTimeManager), nullptr);
}

TEST_F(ManagerContextLoadingTest, DestroyingLevelManagersKeepsTheGlobalOnes)
{
    RenderSettingsStandIn* render = NerraTest::NewObject<RenderSettingsStandIn>(kMemManager);
    TimeManager* time = NerraTest::NewObject<TimeManager>(kMemManager);
    // Taken now because the pointer is dangling once the level managers are destroyed; the later
    // lookup goes by id.
    const int renderID = render->GetInstanceID();
    SetManagerInContext(ManagerContext::kRenderSettings, render);
    SetManagerInContext(ManagerContext::kTimeManager, time);

    dynamic_array<int> ids(kMemDynamicArray);
    CollectLevelManagerIDs(ids);
    // Two managers exist, but the time manager is global and must not be collected.
    ASSERT_EQ(ids.size(), 1u);
    EXPECT_EQ(ids[0], renderID);

    DestroyLevelManagers();
    EXPECT_EQ(Object::FindLoadedObject(renderID), nullptr);
    // Destroying the object also empties its slot, while the global manager keeps its own.
    EXPECT_EQ(GetManagerFromContext(ManagerContext::kRenderSettings), nullptr);
    EXPECT_EQ(GetManagerFromContext(ManagerContext::kTimeManager), time);
    EXPECT_TRUE(IsWorldPlaying());
}

TEST_F(ManagerContextLoadingTest, NavigationLayersMissingFromTheFileAreCreatedReset)
{
    FileTablePersistentManager persistent;
    NerraTest::LogCapture log;
    // The file table is left empty, so the one remaining slot can be filled from code alone.
    KeepOnlySlots({ ManagerContext::kNavMeshLayers });
    EXPECT_EQ(PlayerLoadGlobalManagers("mainData"), "");
    NavMeshLayers* layers = GetNavMeshLayers();
    ASSERT_NE(layers, nullptr);
    EXPECT_EQ(layers->GetClassID(), ClassID::NavMeshLayers);
    // No file supplied these values, so the layer name and the cost of 2.0 have to be defaults set
    // while the manager was created. Without that reset the new object would lack its built-in
    // layers.
    EXPECT_EQ(layers->GetLayer(1).name, "Not Walkable");
    EXPECT_EQ(layers->GetLayerCost(2), 2.0f);
    EXPECT_EQ(log.ConsoleText(), "Loading manager failed, creating from code 126\n");
}
