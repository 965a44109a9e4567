// The physics manager and physic materials against the recording kit: start-up and shut-down, scene set-up,
// settings transfers and their kit parameters, scene replacement after a level, materials.
#include <gtest/gtest.h>

#include <cstdio>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/GlobalCallbacks.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/ModuleInterfaces.h"
#include "Runtime/Misc/LevelLoading.h"
#include "Runtime/Misc/TimeManager.h"
#include "Runtime/Physics/PhysicMaterial.h"
#include "Runtime/Physics/PhysicsManager.h"
#include "Runtime/Platform/Platform.h"
#include "Runtime/Player/Hooks/PlayerLoopHooks.h"
#include "Runtime/Serialize/SerializationRenames.h"
#include "Runtime/Serialize/SerializeUtility.h"
#include "Runtime/Serialize/Transfer/TypeTree.h"
#include "Tests/Common/ObjectModelTestSupport.h"
#include "Tests/Common/SerializedFileTestSupport.h"
#include "Tests/Common/SettingsTestSupport.h"
#include "Tests/Common/TestSupport.h"
#include "Tests/Kits/PhysicsKit/Fake/RecordingPhysicsKit.h"

using NerraTest::FakeScene;
using NerraTest::LogCapture;
using NerraTest::RecordingPhysicsKit;

namespace
{
    using ScopedPhysicsManager = NerraTest::ScopedSettingsManager<PhysicsManager, ManagerContext::kPhysicsManager>;

    // Byte offsets of the manager's binary form.
    constexpr size_t kGravityY = 4;
    // Gravity fills bytes 0 to 11 and the reference to the default material the next 8, so the
    // threshold starts at 20.
    constexpr size_t kBounceThreshold = 20;
    // The first of three floats in a row: sleep velocity here, sleep angular velocity at +4 and
    // maximum angular velocity at +8.
    constexpr size_t kSleepVelocity = 24;
    constexpr size_t kMinPenetration = 36;
    // The count is followed at 44 by the one-byte flag for raycasts hitting triggers, which is
    // padded to four bytes. That is why the matrix count starts at 48.
    constexpr size_t kSolverIterations = 40;
    constexpr size_t kMatrixCount = 48;
    constexpr size_t kMatrixWords = 52;
    // 180 bytes with all 32 rows of the matrix. A file with fewer rows is shorter by 4 bytes for
    // each one.
    constexpr size_t kManagerBytes = 52 + 32 * 4;

    using NerraTest::Peek;
    using NerraTest::Poke;

    // The fixture makes the recording kit but does not start physics. Tests call Start themselves,
    // which lets them set the kit's failure switches first or work with no scene at all.
    class PhysicsManagerTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            NerraTest::EnsureObjectModel();
            kit = std::make_unique<RecordingPhysicsKit>();
        }
        // Materials and manager go first because they may still call the kit, then the module,
        // which releases its scenes and the SDK through the kit. The kit itself has to last until
        // then.
        void TearDown() override
        {
            materials.clear();
            manager.reset();
            CleanupPhysics();
            kit.reset();
        }

        void Start() { InitializePhysics(); }
        // The scenes in creation order: 1 the inactive scene, 2 the first main scene.
        FakeScene* Scene(int id) const { return kit->Scene(id); }
        // Finds the recording side of the current main scene by pointer, newest id first, because
        // the id changes when the scene is replaced. Returns null if no recorded scene is the
        // current one.
        FakeScene* Main() const
        {
            for (int id = kit->SceneCount(); id >= 1; --id)
                if (Scene(id) == GetDynamicsScene())
                    return Scene(id);
            return nullptr;
        }
        // Gives the calls made since an earlier reading of calls.size(). The position must not lie
        // beyond the present end of the list.
        std::vector<std::string> CallsAfter(size_t from) const
        {
            return std::vector<std::string>(kit->calls.begin() + long(from), kit->calls.end());
        }
        // The order counts: Reset first so that it does not wipe the values, then name and
        // friction, and AwakeAfterLoad last, because that step creates the kit material from the
        // fields. The fixture keeps the ownership, and the returned pointer is borrowed.
        PhysicMaterial* NewMaterial(const char* name, float friction)
        {
            materials.push_back(NerraTest::MakeObject<PhysicMaterial>());
            PhysicMaterial* material = materials.back().get();
            material->Reset();
            material->SetName(name);
            material->dynamicFriction = material->staticFriction = friction;
            material->AwakeAfterLoad(0);
            return material;
        }

        std::unique_ptr<RecordingPhysicsKit> kit;
        std::unique_ptr<ScopedPhysicsManager> manager;
        std::vector<NerraTest::ObjectPtr<PhysicMaterial>> materials;
    };

    // The values of a material descriptor nobody has filled in, as the kit prints them. The main
    // scene's own two materials are made from it and differ only in their flags.
    const char* const kMaterialDefaults = "dynamicFriction=0 staticFriction=0 restitution=0 dynamicFrictionV=0 "
                                          "staticFrictionV=0 dir=(1,0,0)";
}

TEST_F(PhysicsManagerTest, StartUpMakesTheKitItsScenesAndTheModulesInOrder)
{
    Start();
    // The whole call list is compared, so an extra, missing or moved call fails. The scenes are
    // both created without gravity, and only the main one gets gravity, timing and pair flags
    // afterwards. In the pair table a pair with group 2 gives 14, the pair 0 0 gives 0 and the
    // rest give 6.
    const std::vector<std::string> expected = {
        "NxCreatePhysicsSDK version=0x2080300 allocator=set stream=set errorCode=null hwPageSize=65536 hwPageMax=256 "
        "hwConvexMax=2048 cookerThreadMask=0 flags=0x80000000 gpuHeapSize=128 meshCacheSize=0xFFFFFFFF",
        "NxInitCooking allocator=set stream=set",
        "setParameter 98 0",
        "createScene id=1 flags=64 maxTimestep=0.0166667 maxIter=8 method=0 gravity=(0,0,0) reports=none",
        "createScene id=2 flags=64 maxTimestep=0.0166667 maxIter=8 method=0 gravity=(0,0,0) reports=none",
        "scene2.setGravity (0,-9.81,0)",
        "scene2.setTiming 1 8 1",
        "scene2.setActorGroupPairFlags 0 0 0",
        "scene2.setActorGroupPairFlags 0 1 6",
        "scene2.setActorGroupPairFlags 0 2 14",
        "scene2.setActorGroupPairFlags 1 0 6",
        "scene2.setActorGroupPairFlags 1 1 6",
        "scene2.setActorGroupPairFlags 1 2 14",
        "scene2.setActorGroupPairFlags 2 0 14",
        "scene2.setActorGroupPairFlags 2 1 14",
        "scene2.setActorGroupPairFlags 2 2 14",
        "scene2.setGroupCollisionFlag 3 3 0",
        std::string("scene2.createMaterial ") + kMaterialDefaults +
            " flags=0 frictionCombine=0 restitutionCombine=0 -> 1",
        std::string("scene2.createMaterial ") + kMaterialDefaults +
            " flags=16 frictionCombine=0 restitutionCombine=0 -> 2",
    };
    EXPECT_EQ(kit->calls, expected);
    EXPECT_EQ(GetPhysicsSDK(), kit->sdk());
    EXPECT_EQ(GetInactiveScene(), Scene(1));
    EXPECT_EQ(GetDynamicsScene(), Scene(2));
    EXPECT_NE(GetIPhysics(), nullptr);
    EXPECT_NE(GetIRaycast(), nullptr);
    const PlayerLoopHooks& hooks = GetPlayerLoopHooks();
    EXPECT_EQ(hooks.physicsPreStep, &PhysicsManager::ResetInterpolatedPoses);
    EXPECT_EQ(hooks.physicsSimulate, &PhysicsManager::FixedUpdate);
    EXPECT_EQ(hooks.physicsZeroStep, &PhysicsManager::SimulateZeroTime);
    EXPECT_EQ(hooks.physicsInterpolate, &PhysicsManager::Interpolate);
    EXPECT_EQ(hooks.clothUpdate, &PhysicsManager::UpdateCloth);
    int registered = 0;
    // Counts the entries instead of stopping at the first, so a callback registered twice would
    // show as 2 and not pass unseen.
    for (int i = 0; i < CallbackArray::kMaxCallbacks; ++i)
        registered += GetGlobalCallbacks().didUnloadLevel.GetCallback(i) == &PhysicsManager::RecreateSceneIfEmpty;
    EXPECT_EQ(registered, 1);
    const auto& renames = GetSerializationRenames().fieldNames;
    // Renames are looked up by class name and present field name, and the value is the set of
    // older names still accepted. The older spelling has to stay there, or files that use it lose
    // the setting.
    auto found = renames.find({ "PhysicsManager", "m_BounceThreshold" });
    ASSERT_NE(found, renames.end());
    EXPECT_EQ(found->second.count("m_BounceTreshold"), 1u);
    // The number of slots depends on the machine that runs the test, so it is worked out from the
    // processor count and not written down. All slots start empty, since cloth scenes are made on
    // demand.
    EXPECT_EQ(GetClothSceneSlots().size(), size_t(ClothSceneSlotCount(GetProcessorCount())));
    for (NxScene* slot : GetClothSceneSlots())
        EXPECT_EQ(slot, nullptr);
}

TEST_F(PhysicsManagerTest, ConstructionSetsTheKitParametersTheDefaultMaterialAndTheReports)
{
    Start();
    const size_t before = kit->calls.size();
    manager = std::make_unique<ScopedPhysicsManager>();
    // Making the manager sends three kit parameters, gives material 0 the friction 0.6 and
    // connects the three reports. Gravity and the layer matrix are not among these calls: they go
    // to the scene in AwakeAfterLoad.
    const std::vector<std::string> expected = {
        "setParameter 1 0.01",
        "setParameter 8 1",
        "setParameter 73 0.01",
        "scene2.getMaterialFromIndex 0",
        "scene2.material0.loadFromDesc dynamicFriction=0.6 staticFriction=0.6 restitution=0 dynamicFrictionV=0 "
        "staticFrictionV=0 dir=(1,0,0) flags=0 frictionCombine=0 restitutionCombine=0",
        "scene2.setUserTriggerReport set",
        "scene2.setUserContactReport set",
        "scene2.setUserNotify set",
    };
    EXPECT_EQ(CallsAfter(before), expected);
    // Every concrete collider class of the list.
    const std::vector<int>& colliders = (*manager)->GetColliderClasses();
    for (int id : { ClassID::BoxCollider, ClassID::SphereCollider, ClassID::CapsuleCollider, ClassID::MeshCollider,
             ClassID::WheelCollider, ClassID::RaycastCollider })
        EXPECT_NE(std::find(colliders.begin(), colliders.end(), id), colliders.end()) << id;
    // The base class is left out of the list, which holds only classes a component can really be
    // made of.
    EXPECT_EQ(std::find(colliders.begin(), colliders.end(), ClassID::Collider), colliders.end());
    EXPECT_EQ((*manager)->GetSolverIterationCount(), 6);
    EXPECT_EQ((*manager)->GetGravity(), Vector3f(0, -9.81f, 0));
    EXPECT_TRUE((*manager)->GetRaycastsHitTriggers());
    // One word for each of the 32 layers with every bit set, so at the start each layer collides
    // with each layer.
    EXPECT_EQ((*manager)->GetLayerCollisionMatrix(), std::vector<uint32_t>(32, 0xFFFFFFFFu));
    EXPECT_EQ(GetIPhysics()->GetGravity(), Vector3f(0, -9.81f, 0));
}

TEST_F(PhysicsManagerTest, ASecondStartKeepsTheRunningKitScenesAndModules)
{
    Start();
    NxPhysicsSDK* sdk = GetPhysicsSDK();
    NxScene* main = GetDynamicsScene();
    IPhysics* module = GetIPhysics();
    const size_t before = kit->calls.size();
    // Starting while a kit runs must do nothing at all. A second set of scenes would leave the
    // objects of the first behind, so the test checks both that no call is made and that the
    // pointers stay the same.
    Start();
    EXPECT_EQ(CallsAfter(before), std::vector<std::string>());
    EXPECT_EQ(GetPhysicsSDK(), sdk);
    EXPECT_EQ(GetDynamicsScene(), main);
    EXPECT_EQ(GetIPhysics(), module);
    EXPECT_EQ(kit->SceneCount(), 2);
    // After a stop the next start starts a kit again.
    CleanupPhysics();
    // The old kit goes before the new one is made. A recording kit holds the factory for its
    // lifetime, so the two must not overlap.
    kit.reset();
    kit = std::make_unique<RecordingPhysicsKit>();
    Start();
    EXPECT_NE(GetPhysicsSDK(), nullptr);
    EXPECT_NE(GetIPhysics(), nullptr);
    EXPECT_EQ(kit->SceneCount(), 2);
}

TEST_F(PhysicsManagerTest, ShutDownReleasesTheModulesMaterialsReportsScenesAndTheKitInOrder)
{
    Start();
    manager = std::make_unique<ScopedPhysicsManager>();
    // Takes index 3, because material 0 is the default and the scene made 1 and 2 for itself at
    // start-up.
    NewMaterial("Ice", 0.1f);
    // The picked cloth scene is the third scene of the kit, after the inactive and the main one,
    // so it appears as id 3 in the list below.
    NxScene* cloth = PickClothScene();
    ASSERT_NE(cloth, nullptr);
    const size_t before = kit->calls.size();
    CleanupPhysics();
    // Materials are released while their scene still exists, and the reports are disconnected
    // before the scene goes. The scenes follow as main, inactive, cloth. The SDK comes after all
    // of them and the foundation last.
    const std::vector<std::string> expected = {
        "scene2.releaseMaterial 3",
        "scene2.setUserTriggerReport null",
        "scene2.setUserContactReport null",
        "scene2.setUserNotify null",
        "releaseScene id=2",
        "releaseScene id=1",
        "releaseScene id=3",
        "sdk.release",
        "foundation.release",
    };
    EXPECT_EQ(CallsAfter(before), expected);
    EXPECT_EQ(GetIPhysics(), nullptr);
    EXPECT_EQ(GetIRaycast(), nullptr);
    EXPECT_EQ(GetPhysicsSDK(), nullptr);
    EXPECT_EQ(GetDynamicsScene(), nullptr);
    EXPECT_EQ(GetInactiveScene(), nullptr);
    EXPECT_TRUE(GetClothSceneSlots().empty());
    // The engine material outlives the clean-up, so its pointer to the kit material has to be
    // cleared. Otherwise its destructor would release something that no longer exists.
    EXPECT_EQ(materials[0]->GetKitMaterial(), nullptr);
    for (int i = 0; i < CallbackArray::kMaxCallbacks; ++i)
        EXPECT_NE(GetGlobalCallbacks().didUnloadLevel.GetCallback(i), &PhysicsManager::RecreateSceneIfEmpty);
    // Gone with the kit: the manager and the material make no call on the way out.
    const size_t after = kit->calls.size();
    materials.clear();
    manager.reset();
    EXPECT_EQ(kit->calls.size(), after);
}

TEST_F(PhysicsManagerTest, AFailingFactoryIsLoggedOnceAndLeavesEverySettingsOperationSilent)
{
    // Must be set before Start, because the SDK is asked for there.
    kit->failCreateSDK = true;
    {
        LogCapture log;
        Start();
        ASSERT_EQ(log.Count(), 1u);
        EXPECT_TRUE(log.HasError("Couldn't load physics"));
    }
    EXPECT_EQ(kit->calls.size(), 1u);
    EXPECT_EQ(GetPhysicsSDK(), nullptr);
    EXPECT_NE(GetIPhysics(), nullptr) << "the modules come before the kit";

    // A fresh capture, so the start-up error already checked is not in its count. Everything from
    // here on has to run without a kit and without a message.
    LogCapture log;
    manager = std::make_unique<ScopedPhysicsManager>();
    PhysicsManager& settings = **manager;
    dynamic_array<uint8_t> bytes;
    WriteObjectToBuffer(settings, bytes);
    ASSERT_EQ(bytes.size(), kManagerBytes);
    // Written without a kit: the kit's starting values, and 1.0 for the minimum penetration.
    EXPECT_EQ(Peek<float>(bytes, kBounceThreshold), 2);
    EXPECT_EQ(Peek<float>(bytes, kSleepVelocity), 0.15f);
    EXPECT_EQ(Peek<float>(bytes, kSleepVelocity + 4), 0.14f);
    EXPECT_EQ(Peek<float>(bytes, kSleepVelocity + 8), 7);
    EXPECT_EQ(Peek<float>(bytes, kMinPenetration), 1);
    // Read without a kit: fields 3 to 8 are consumed and dropped.
    Poke<int32_t>(bytes, kSolverIterations, 50);
    Poke<float>(bytes, kGravityY, -20);
    ReadObjectFromBuffer(settings, bytes);
    EXPECT_EQ(settings.GetSolverIterationCount(), 6);
    EXPECT_EQ(settings.GetGravity().y, -20);
    settings.Reset();
    settings.AwakeAfterLoad(0);
    PhysicMaterial* material = NewMaterial("Ice", 0.1f);
    // Without a scene a material gets no kit counterpart and keeps the index -1.
    EXPECT_EQ(material->GetMaterialIndex(), -1);
    EXPECT_EQ(material->GetKitMaterial(), nullptr);
    PhysicsManager::RecreateSceneIfEmpty();
    PhysicsManager::FixedUpdate();
    PhysicsManager::SimulateZeroTime();
    EXPECT_EQ(PickClothScene(), nullptr);
    EXPECT_EQ(log.Count(), 0u);
    // The one call is the refused creation of the SDK, so none of the operations above reached the
    // kit.
    EXPECT_EQ(kit->calls.size(), 1u) << kit->calls.back();
}

TEST_F(PhysicsManagerTest, AFailingCookingStartIsLoggedWithItsBlankAndTheScenesAreStillMade)
{
    kit->failInitCooking = true;
    LogCapture log;
    Start();
    ASSERT_EQ(log.Count(), 1u);
    // The trailing blank belongs to the message and sets it apart from the one for a failed SDK.
    // Unlike that failure this one is not fatal: the SDK stays and both scenes are made.
    EXPECT_TRUE(log.HasError("Couldn't load physics "));
    EXPECT_NE(GetDynamicsScene(), nullptr);
    EXPECT_NE(GetInactiveScene(), nullptr);
}

TEST_F(PhysicsManagerTest, SettingsGoToTheKitOnReadingAndComeBackOnWriting)
{
    Start();
    manager = std::make_unique<ScopedPhysicsManager>();
    PhysicsManager& settings = **manager;
    // The kit's values as a file would hold them.
    kit->sdk()->parameters[NX_BOUNCE_THRESHOLD] = -2;
    // The kit keeps squared velocities and the file plain ones, so 0.25 is written as 0.5 and
    // 0.0196 as about 0.14. The bounce threshold is negative in the kit and positive in the file.
    kit->sdk()->parameters[NX_DEFAULT_SLEEP_LIN_VEL_SQUARED] = 0.25f;
    kit->sdk()->parameters[NX_DEFAULT_SLEEP_ANG_VEL_SQUARED] = 0.0196f;
    kit->sdk()->parameters[NX_MAX_ANGULAR_VELOCITY] = 9;
    kit->sdk()->parameters[NX_SKIN_WIDTH] = 0.02f;
    dynamic_array<uint8_t> bytes;
    WriteObjectToBuffer(settings, bytes);
    ASSERT_EQ(bytes.size(), kManagerBytes);
    EXPECT_EQ(Peek<float>(bytes, kBounceThreshold), 2);
    EXPECT_EQ(Peek<float>(bytes, kSleepVelocity), 0.5f);
    EXPECT_NEAR(Peek<float>(bytes, kSleepVelocity + 4), 0.14f, 1e-7f);
    EXPECT_EQ(Peek<float>(bytes, kSleepVelocity + 8), 9);
    EXPECT_EQ(Peek<float>(bytes, kMinPenetration), 0.02f);

    struct Case
    {
        int32_t iterations;
        int expected;
    };
    // The iteration count is held between 1 and 100 on reading: 0 and -3 become 1, 500 becomes 100
    // and 12 stays.
    for (const Case& c : { Case{ 0, 1 }, Case{ 500, 100 }, Case{ 12, 12 }, Case{ -3, 1 } })
    {
        Poke<int32_t>(bytes, kSolverIterations, c.iterations);
        const size_t before = kit->calls.size();
        ReadObjectFromBuffer(settings, bytes);
        EXPECT_EQ(settings.GetSolverIterationCount(), c.expected) << c.iterations;
        // Reading turns the values back, 2 into -2 and 0.5 into 0.25, and sends them in field
        // order. The iteration count is missing because it is kept in the manager and is no kit
        // parameter.
        const std::vector<std::string> expected = { "setParameter 4 -2", "setParameter 2 0.25", "setParameter 3 0.0196",
            "setParameter 7 9", "setParameter 1 0.02" };
        EXPECT_EQ(CallsAfter(before), expected);
    }
    // Write, read, write: the same bytes.
    Poke<int32_t>(bytes, kSolverIterations, 12);
    ReadObjectFromBuffer(settings, bytes);
    dynamic_array<uint8_t> again;
    WriteObjectToBuffer(settings, again);
    ASSERT_EQ(again.size(), bytes.size());
    EXPECT_EQ(0, std::memcmp(again.data(), bytes.data(), bytes.size()));
}

TEST_F(PhysicsManagerTest, OnlyTheUpperTriangleOfTheLayerMatrixIsReadAndMissingRowsCollide)
{
    Start();
    manager = std::make_unique<ScopedPhysicsManager>();
    PhysicsManager& settings = **manager;
    dynamic_array<uint8_t> bytes;
    WriteObjectToBuffer(settings, bytes);
    // Row 5 says layers 5 and 3 do not collide, row 3 says they do: row 3 holds.
    Poke<uint32_t>(bytes, kMatrixWords + 5 * 4, 0xFFFFFFFFu & ~(1u << 3));
    // Row 3 loses only bit 7, so its bit 5 still says that layers 3 and 5 collide, against what
    // row 5 says.
    Poke<uint32_t>(bytes, kMatrixWords + 3 * 4, 0xFFFFFFFFu & ~(1u << 7));
    ReadObjectFromBuffer(settings, bytes);
    size_t before = kit->calls.size();
    settings.SetupLayerCollisionMatrix();
    std::vector<std::string> calls = CallsAfter(before);
    // Each pair is sent once with the lower layer first and the diagonal included: 32 + 31 + ... +
    // 1 = 528 calls.
    EXPECT_EQ(calls.size(), 32u * 33u / 2u);
    // Captures the list by reference, so after calls is filled again further down the same lambda
    // searches the new list.
    auto has = [&](const std::string& call) { return std::find(calls.begin(), calls.end(), call) != calls.end(); };
    EXPECT_TRUE(has("scene2.setGroupCollisionFlag 3 5 1"));
    EXPECT_TRUE(has("scene2.setGroupCollisionFlag 3 7 0"));
    EXPECT_FALSE(has("scene2.setGroupCollisionFlag 5 3 0"));
    EXPECT_FALSE(has("scene2.setGroupCollisionFlag 5 3 1"));

    // A file whose matrix has 3 words: rows 3 to 31 count as all set.
    dynamic_array<uint8_t> shortFile;
    // The header up to the matrix words and three words, 52 + 12 = 64 bytes. The count has to be
    // set to 3 as well, or the reader would go on past the end of the buffer.
    shortFile.resize_uninitialized(kMatrixWords + 3 * 4);
    std::memcpy(shortFile.data(), bytes.data(), kMatrixWords);
    Poke<int32_t>(shortFile, kMatrixCount, 3);
    Poke<uint32_t>(shortFile, kMatrixWords + 0, 0xFFFFFFFFu);
    // A cleared bit in a row switches off one pair: here layer 1 with layer 2, and in the next
    // word layer 2 with layer 30.
    Poke<uint32_t>(shortFile, kMatrixWords + 4, ~(1u << 2));
    Poke<uint32_t>(shortFile, kMatrixWords + 8, ~(1u << 30));
    ReadObjectFromBuffer(settings, shortFile);
    // The stored matrix keeps its short length. The missing rows are not filled in but are taken
    // as all set when the flags are sent, so code that indexes this vector has to check its size
    // first.
    ASSERT_EQ(settings.GetLayerCollisionMatrix().size(), 3u);
    before = kit->calls.size();
    settings.AwakeAfterLoad(0);
    calls = CallsAfter(before);
    EXPECT_EQ(calls.front(), "scene2.setGravity (0,-9.81,0)");
    EXPECT_TRUE(has("scene2.setGroupCollisionFlag 1 2 0"));
    EXPECT_TRUE(has("scene2.setGroupCollisionFlag 2 30 0"));
    EXPECT_TRUE(has("scene2.setGroupCollisionFlag 3 4 1"));
    EXPECT_TRUE(has("scene2.setGroupCollisionFlag 31 31 1"));
    // Counts over the whole run. Start-up switched group 3 off against itself once, and the short
    // matrix must not do so again, since its missing row 3 counts as all set.
    EXPECT_EQ(kit->Count("scene2.setGroupCollisionFlag 3 3 0"), 1u) << "only the scene's own set-up";
}

TEST_F(PhysicsManagerTest, ResetRestoresGravityMatrixIterationsAndTheMinimumPenetration)
{
    Start();
    manager = std::make_unique<ScopedPhysicsManager>();
    PhysicsManager& settings = **manager;
    dynamic_array<uint8_t> bytes;
    WriteObjectToBuffer(settings, bytes);
    // Moves gravity, iterations, the first matrix row and the raycast flag away from their
    // defaults, so that Reset has something to restore. The flag's byte lies right after the
    // iteration count.
    Poke<float>(bytes, kGravityY, -3);
    Poke<int32_t>(bytes, kSolverIterations, 40);
    Poke<uint32_t>(bytes, kMatrixWords, 0);
    Poke<uint8_t>(bytes, kSolverIterations + 4, 0);
    ReadObjectFromBuffer(settings, bytes);
    ASSERT_FALSE(settings.GetRaycastsHitTriggers());
    const size_t before = kit->calls.size();
    settings.Reset();
    // Only the minimum penetration goes to the kit at once. Gravity and the matrix change in the
    // manager alone and reach the scene with the next AwakeAfterLoad.
    EXPECT_EQ(CallsAfter(before), std::vector<std::string>{ "setParameter 1 0.01" });
    EXPECT_EQ(settings.GetGravity(), Vector3f(0, -9.81f, 0));
    EXPECT_EQ(settings.GetSolverIterationCount(), 6);
    EXPECT_EQ(settings.GetLayerCollisionMatrix(), std::vector<uint32_t>(32, 0xFFFFFFFFu));
    EXPECT_FALSE(settings.GetRaycastsHitTriggers()) << "row 9 is not reset";
}

TEST_F(PhysicsManagerTest, TheTypeTreeNamesEveryFieldWithItsFlags)
{
    Start();
    manager = std::make_unique<ScopedPhysicsManager>();
    TypeTree tree;
    GenerateTypeTree(**manager, tree);
    // Child nodes carry their field's flags, as every type tree of the engine does.
    const std::string golden =
        "PhysicsManager Base // ByteSize{-1}, Index{0}, IsArray{0}, Version{1}, MetaFlag{8000}\n"
        "  Vector3f m_Gravity // ByteSize{12}, Index{1}, IsArray{0}, Version{1}, MetaFlag{200800}\n"
        "    float x // ByteSize{4}, Index{2}, IsArray{0}, Version{1}, MetaFlag{200800}\n"
        "    float y // ByteSize{4}, Index{3}, IsArray{0}, Version{1}, MetaFlag{200800}\n"
        "    float z // ByteSize{4}, Index{4}, IsArray{0}, Version{1}, MetaFlag{200800}\n"
        "  PPtr<PhysicMaterial> m_DefaultMaterial // ByteSize{8}, Index{5}, IsArray{0}, Version{1}, MetaFlag{800}\n"
        "    int m_FileID // ByteSize{4}, Index{6}, IsArray{0}, Version{1}, MetaFlag{800}\n"
        "    int m_PathID // ByteSize{4}, Index{7}, IsArray{0}, Version{1}, MetaFlag{800}\n"
        "  float m_BounceThreshold // ByteSize{4}, Index{8}, IsArray{0}, Version{1}, MetaFlag{0}\n"
        "  float m_SleepVelocity // ByteSize{4}, Index{9}, IsArray{0}, Version{1}, MetaFlag{0}\n"
        "  float m_SleepAngularVelocity // ByteSize{4}, Index{10}, IsArray{0}, Version{1}, MetaFlag{0}\n"
        "  float m_MaxAngularVelocity // ByteSize{4}, Index{11}, IsArray{0}, Version{1}, MetaFlag{0}\n"
        "  float m_MinPenetrationForPenalty // ByteSize{4}, Index{12}, IsArray{0}, Version{1}, MetaFlag{0}\n"
        "  int m_SolverIterationCount // ByteSize{4}, Index{13}, IsArray{0}, Version{1}, MetaFlag{0}\n"
        "  bool m_RaycastsHitTriggers // ByteSize{1}, Index{14}, IsArray{0}, Version{1}, MetaFlag{4000}\n"
        "  vector m_LayerCollisionMatrix // ByteSize{-1}, Index{15}, IsArray{0}, Version{1}, MetaFlag{1}\n"
        "    Array Array // ByteSize{-1}, Index{16}, IsArray{1}, Version{1}, MetaFlag{1}\n"
        "      int size // ByteSize{4}, Index{17}, IsArray{0}, Version{1}, MetaFlag{1}\n"
        "      unsigned int data // ByteSize{4}, Index{18}, IsArray{0}, Version{1}, MetaFlag{1}\n";
    // The byte sizes here are what the offsets at the top of the file rest on: 12 + 8 puts the
    // threshold at 20. Indices count the nodes depth first, and a size of -1 marks a node whose
    // length depends on its data. A new or moved field changes both this text and the offsets.
    EXPECT_EQ(TypeTreeToString(tree), golden);
}

TEST_F(PhysicsManagerTest, ASettingsFileFromTheWriterGivesTheMainSceneItsGravity)
{
    Start();
    NerraTest::PersistentManagerFixture files;
    const std::string path = files.folder.Join("mainData");
    {
        PhysicsManager* stored = files.MakeStored<PhysicsManager>(path, 1);
        stored->Reset();
        dynamic_array<uint8_t> bytes;
        WriteObjectToBuffer(*stored, bytes);
        // Gravity is changed in the binary form and read back in, so the stored object differs
        // from the default before it goes to the file.
        Poke<float>(bytes, kGravityY, -20);
        ReadObjectFromBuffer(*stored, bytes);
        files.WriteFile(path, { { 1, stored } });
        NerraTest::PersistentManagerFixture::Forget({ stored });
    }
    ManagerContext& context = GetManagerContext();
    // The manager context is shared by the whole process. Its pointers and class IDs are kept here
    // and put back at the end, so that later tests find what they expect.
    GameManager* previous[ManagerContext::kManagerCount];
    int classIDs[ManagerContext::kManagerCount];
    InitializeManagerContextClassIDs();
    for (int slot = 0; slot < ManagerContext::kManagerCount; ++slot)
    {
        previous[slot] = context.managers[slot];
        classIDs[slot] = context.classIDs[slot];
        // Takes the other managers out of the load, so that the file needs to hold the physics
        // manager only.
        if (slot != ManagerContext::kPhysicsManager)
            context.classIDs[slot] = -1;
    }
    ASSERT_EQ(context.classIDs[ManagerContext::kPhysicsManager], ClassID::PhysicsManager);
    const size_t before = kit->calls.size();
    // The function returns an error text, and an empty one means success.
    ASSERT_EQ(PlayerLoadGlobalManagers(path.c_str()), "");
    PhysicsManager* loaded = GetPhysicsManagerPtr();
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->GetGravity(), Vector3f(0, -20, 0));
    // The search starts at the calls made since the load began, so gravity set earlier can't
    // satisfy it. Together with the scene's own answer below this shows that loading runs the step
    // after load and does not just fill the fields.
    EXPECT_NE(kit->Find("scene2.setGravity (0,-20,0)", int(before)), -1);
    NxVec3 gravity;
    GetDynamicsScene()->getGravity(gravity);
    EXPECT_EQ(gravity, NxVec3(0, -20, 0));
    files.Track(loaded);
    DeleteObject(loaded);

    // A main data file without the manager: it is made from code, with the default gravity.
    const std::string empty = files.folder.Join("emptyData");
    files.WriteFile(empty, {});
    // Empties the slot, whose manager was deleted above, so that the pointer found after the
    // second load belongs to a newly made object.
    SetManagerInContext(ManagerContext::kPhysicsManager, nullptr);
    ASSERT_EQ(PlayerLoadGlobalManagers(empty.c_str()), "");
    PhysicsManager* made = GetPhysicsManagerPtr();
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->GetGravity(), Vector3f(0, -9.81f, 0));
    GetDynamicsScene()->getGravity(gravity);
    EXPECT_EQ(gravity, NxVec3(0, -9.81f, 0));
    DeleteObject(made);
    // Puts back pointers and class IDs for all slots, the physics slot included, since both
    // managers this test put there have been deleted.
    for (int slot = 0; slot < ManagerContext::kManagerCount; ++slot)
    {
        context.managers[slot] = previous[slot];
        context.classIDs[slot] = classIDs[slot];
    }
}

TEST_F(PhysicsManagerTest, ALevelThatLeavesTheSceneEmptyReplacesItAndRemakesTheMaterialsInOrder)
{
    Start();
    manager = std::make_unique<ScopedPhysicsManager>();
    // The friction values double as names: the kit's records show no material names, so 0.05, 0.9
    // and 0.7 tell the three apart in the list of calls.
    PhysicMaterial* ice = NewMaterial("Ice", 0.05f);
    PhysicMaterial* rock = NewMaterial("Rock", 0.9f);
    PhysicMaterial* mud = NewMaterial("Mud", 0.7f);
    ASSERT_EQ(ice->GetMaterialIndex(), 3);
    ASSERT_EQ(rock->GetMaterialIndex(), 4);
    ASSERT_EQ(mud->GetMaterialIndex(), 5);
    NxScene* cloth = PickClothScene();
    ASSERT_NE(cloth, nullptr);
    FakeScene* oldMain = Main();
    // Index 4 is Rock. The change is made in the kit only and not in the engine material, so the
    // 0.25 can reach the new scene only if the old kit values are read before the release.
    oldMain->materials[4]->desc.restitution = 0.25f;  // the kit's current values are the ones kept
    // Makes the kit refuse Rock when it is created again. It is set after the first creation, so
    // the old scene still holds all three.
    kit->refuseMaterialFriction = 0.9f;

    LogCapture log;
    const size_t before = kit->calls.size();
    // Unloading runs the registered callback, which replaces the scene if nothing is left in it.
    // The test goes this way to cover the registration as well as the function.
    UnloadPreviousLevel();
    ASSERT_NE(GetDynamicsScene(), oldMain);
    EXPECT_EQ(GetInactiveScene(), Scene(1)) << "the inactive scene is kept";
    FakeScene* newMain = Main();
    ASSERT_NE(newMain, nullptr);
    EXPECT_EQ(log.Count(LogType_Error), 1u);
    EXPECT_TRUE(log.HasError("Invalid physics material Rock"));

    const std::vector<std::string> calls = CallsAfter(before);
    // Gives the place of the first call that starts with the prefix, searching from the given
    // position, or -1 if there is none.
    auto at = [&](const std::string& prefix, int from = 0) {
        for (size_t i = size_t(from); i < calls.size(); ++i)
            if (calls[i].rfind(prefix, 0) == 0)
                return int(i);
        return -1;
    };
    // The closing dot is part of the name, so that a search for scene 4 can't match a scene 41.
    const std::string oldName = "scene" + std::to_string(oldMain->id) + ".";
    const std::string newName = "scene" + std::to_string(newMain->id) + ".";
    // The emptiness tests in their order, then the materials' kit materials go, the reports, the cloth scene,
    // and the scene; the new scene comes with new reports and the materials again, refused one included.
    std::vector<int> order = { at(oldName + "getNbActors"), at(oldName + "getNbStaticShapes"),
        at(oldName + "getNbJoints"), at(oldName + "releaseMaterial 3"), at(oldName + "releaseMaterial 4"),
        at(oldName + "releaseMaterial 5"), at(oldName + "setUserTriggerReport null"),
        at("releaseScene id=3"),
        at("releaseScene id=" + std::to_string(oldMain->id)), at("createScene id="),
        at(newName + "setUserTriggerReport set"), at(newName + "createMaterial dynamicFriction=0.05"),
        at(newName + "createMaterial dynamicFriction=0.9"), at(newName + "createMaterial dynamicFriction=0.7") };
    for (size_t i = 0; i < order.size(); ++i)
    {
        // A missing call has to stop the test here. Its -1 is smaller than any position and would
        // pass the order check of the next pair.
        ASSERT_NE(order[i], -1) << i;
        if (i > 0)
        {
            EXPECT_LT(order[i - 1], order[i]) << i;
        }
    }
    // Searches on from just after the first creation. Only the main scene is replaced, so there
    // must be no other.
    EXPECT_EQ(at("createScene id=", at("createScene id=") + 1), -1) << "no second inactive scene";
    // Rock's descriptor carries the value set in the kit, although the kit then refuses the
    // material.
    EXPECT_NE(calls[size_t(at(newName + "createMaterial dynamicFriction=0.9"))].find("restitution=0.25"),
        std::string::npos);
    EXPECT_EQ(ice->GetMaterialIndex(), 3);
    EXPECT_EQ(ice->GetKitMaterial(), newMain->getMaterialFromIndex(3));
    EXPECT_EQ(rock->GetKitMaterial(), nullptr);
    EXPECT_EQ(rock->GetMaterialIndex(), 0) << "a refused material falls back to the default";
    // Mud moves from 5 to 4 because the refused Rock took no index. Shapes that stored an old
    // index would now point at another material, which is why the index has to be asked for again
    // after a replacement.
    EXPECT_EQ(mud->GetMaterialIndex(), 4);
    // The manager's own post-load step comes last.
    EXPECT_GT(at(newName + "setGravity (0,-9.81,0)", at(newName + "createMaterial dynamicFriction=0.7")), 0);
    // Applying the default material ends the manager's post-load step, so nothing may be sent to
    // the new scene after it.
    EXPECT_EQ(calls.back(),
        newName + "material0.loadFromDesc dynamicFriction=0.6 staticFriction=0.6 restitution=0 dynamicFrictionV=0 "
                  "staticFrictionV=0 dir=(1,0,0) flags=0 frictionCombine=0 restitutionCombine=0");
    for (NxScene* slot : GetClothSceneSlots())
        EXPECT_EQ(slot, nullptr);
}

TEST_F(PhysicsManagerTest, ManyMaterialsAreMadeAgainInTheOrderOfTheirOldIndices)
{
    // Later materials take the indices earlier ones left, so the old index order is not the order the
    // materials were made in (nor, likely, the order of their objects in memory).
    Start();
    manager = std::make_unique<ScopedPhysicsManager>();
    // Steps of 0.03125, from 0.03125 for i = 0 to 0.75 for i = 23. Each material gets its own
    // exact value and can be found again by it.
    auto friction = [](int i) { return 0.125f * float(i + 1) / 4; };
    for (int i = 0; i < 12; ++i)
        NewMaterial("Gone", 0.01f);
    std::vector<PhysicMaterial*> late;
    for (int i = 12; i < 24; ++i)
        late.push_back(NewMaterial("Late", friction(i)));
    // Destroying the first twelve frees the indices 3 to 14. The late ones keep 15 to 26, and the
    // materials made next fill the gap, so the newest objects end up with the lowest indices.
    materials.erase(materials.begin(), materials.begin() + 12);
    std::vector<PhysicMaterial*> reusing;
    for (int i = 0; i < 12; ++i)
        reusing.push_back(NewMaterial("Reusing", friction(i)));
    // The expected order puts the reusing materials before the late ones, the reverse of the order
    // in which they were made.
    std::vector<PhysicMaterial*> byIndex = reusing;
    byIndex.insert(byIndex.end(), late.begin(), late.end());
    for (int i = 0; i < 24; ++i)
        ASSERT_EQ(byIndex[size_t(i)]->GetMaterialIndex(), 3 + i);

    const size_t before = kit->calls.size();
    UnloadPreviousLevel();
    const std::string newName = "scene" + std::to_string(Main()->id) + ".createMaterial ";
    std::vector<std::string> created;
    // Keeps the first word after the call's name, which is the dynamic friction. The search for
    // the blank starts behind the prefix because the prefix itself ends in one.
    for (const std::string& call : CallsAfter(before))
        if (call.rfind(newName, 0) == 0)
            created.push_back(call.substr(newName.size(), call.find(' ', newName.size()) - newName.size()));
    // The new scene's own two first, then the materials.
    ASSERT_EQ(created.size(), 26u);
    for (int i = 0; i < 24; ++i)
    {
        EXPECT_EQ(created[size_t(i) + 2], "dynamicFriction=" + NerraTest::FormatReal(friction(i))) << i;
        EXPECT_EQ(byIndex[size_t(i)]->GetMaterialIndex(), 3 + i);
    }
}

TEST_F(PhysicsManagerTest, TheSceneIsKeptWhileItHoldsActorsStaticShapesOrJoints)
{
    Start();
    manager = std::make_unique<ScopedPhysicsManager>();
    struct Case
    {
        int actors, statics, joints;
        // The kit is asked for actors, static shapes and joints in this order, and the first count
        // above zero ends the questions. A joint alone is therefore found only after all three.
        std::vector<std::string> asked;
    };
    const std::vector<Case> cases = {
        { 1, 0, 0, { "scene2.getNbActors" } },
        { 0, 2, 0, { "scene2.getNbActors", "scene2.getNbStaticShapes" } },
        { 0, 0, 1, { "scene2.getNbActors", "scene2.getNbStaticShapes", "scene2.getNbJoints" } },
    };
    for (const Case& c : cases)
    {
        Scene(2)->scriptedActorCount = c.actors;
        Scene(2)->scriptedStaticShapeCount = c.statics;
        Scene(2)->scriptedJointCount = c.joints;
        const size_t before = kit->calls.size();
        PhysicsManager::RecreateSceneIfEmpty();
        // The list holds nothing but questions, so no report was disconnected and no material
        // released before it was clear that the scene stays.
        EXPECT_EQ(CallsAfter(before), c.asked);
        EXPECT_EQ(GetDynamicsScene(), Scene(2));
    }
}

TEST_F(PhysicsManagerTest, ClothScenesFillEmptySlotsFirstWithTheMainScenesSetUp)
{
    Start();
    const size_t before = kit->calls.size();
    NxScene* first = PickClothScene();
    ASSERT_NE(first, nullptr);
    // A cloth scene gets the main scene's gravity and timing but no pair flags, materials or
    // reports.
    const std::vector<std::string> expected = {
        "createScene id=3 flags=64 maxTimestep=0.0166667 maxIter=8 method=0 gravity=(0,0,0) reports=none",
        "scene3.setGravity (0,-9.81,0)", "scene3.setTiming 1 8 1" };
    EXPECT_EQ(CallsAfter(before), expected);
    EXPECT_EQ(GetClothSceneSlots()[0], first);
    // A scene without cloth is answered at once.
    EXPECT_EQ(PickClothScene(), first);
    EXPECT_EQ(kit->SceneCount(), 3);
}

TEST_F(PhysicsManagerTest, TheClothStageStepsScenesWithClothByTheSmoothedFrameTimeAndReleasesTheRest)
{
    Start();
    manager = std::make_unique<ScopedPhysicsManager>();
    (*manager)->Reset();
    NerraTest::ScopedSettingsManager<TimeManager, ManagerContext::kTimeManager> time;
    // The fixed step is the reference for the cloth gravity. With a frame of twice that length the
    // scale is 0.02 / 0.04 = 0.5.
    time->SetFixedDeltaTime(0.02f);
    time->ResetTime();
    time->SetTime(time->GetDynamicTime().currentTime + 0.04);
    ASSERT_NEAR(time->GetDeltaTime(), 0.04f, 1e-6f);
    ASSERT_NE(PickClothScene(), nullptr);
    // Without cloth in it the scene would be released by the stage instead of stepped.
    Scene(3)->clothCount = 1;

    // The first frame's delta as it stands: k = 0.02 / 0.04.
    size_t before = kit->calls.size();
    GetPlayerLoopHooks().clothUpdate();
    EXPECT_FLOAT_EQ((*manager)->GetSmoothedFrameTime(), 0.04f);
    // The scene is stepped by the whole smoothed frame time, and gravity is scaled by the fixed
    // step over that time: -9.81 * 0.5 = -4.905.
    EXPECT_EQ(CallsAfter(before), (std::vector<std::string>{ "scene3.setGravity (0,-4.905,0)", "scene3.simulate 0.04",
                                      "scene3.flushStream", "scene3.fetchResults 1 1" }));

    // Then a hundredth of each new delta: 0.01 * 0.02 + 0.99 * 0.04 = 0.0398.
    time->SetTime(time->GetDynamicTime().currentTime + 0.02);
    ASSERT_NEAR(time->GetDeltaTime(), 0.02f, 1e-6f);
    before = kit->calls.size();
    GetPlayerLoopHooks().clothUpdate();
    // 0.0002 + 0.0396 = 0.0398. A single short frame moves the smoothed time by very little, so
    // cloth does not jump when the frame rate changes for a moment.
    const float s = 0.01f * 0.02f + 0.99f * 0.04f;
    EXPECT_FLOAT_EQ((*manager)->GetSmoothedFrameTime(), s);
    const std::vector<std::string> calls = CallsAfter(before);
    ASSERT_EQ(calls.size(), 4u);
    float gravity = 0, stepped = 0;
    // The numbers are read out of the recorded text and compared with a tolerance, since they are
    // not round and the kit prints them shortened.
    ASSERT_EQ(std::sscanf(calls[0].c_str(), "scene3.setGravity (0,%f,0)", &gravity), 1) << calls[0];
    ASSERT_EQ(std::sscanf(calls[1].c_str(), "scene3.simulate %f", &stepped), 1) << calls[1];
    // Gravity follows the smoothed time and not the new frame's own: 0.02 / 0.0398 is about
    // 0.5025, which gives about -4.93.
    EXPECT_NEAR(gravity, -9.81f * 0.02f / s, 1e-3f);
    EXPECT_NEAR(stepped, s, 1e-5f);

    // A scene whose last cloth went is released at the next stage, and its slot is taken again.
    Scene(3)->clothCount = 0;
    before = kit->calls.size();
    GetPlayerLoopHooks().clothUpdate();
    // The release is the only call, so an empty scene is not stepped one last time. Its slot is
    // cleared in the same stage, and a stale pointer can't be picked later.
    EXPECT_EQ(CallsAfter(before), std::vector<std::string>{ "releaseScene id=3" });
    EXPECT_EQ(GetClothSceneSlots()[0], nullptr);
    NxScene* again = PickClothScene();
    // The slot is used again but the scene is a new one. Ids go on counting, so it is scene 4
    // although scene 3 is gone.
    EXPECT_EQ(again, Scene(4));
    EXPECT_EQ(GetClothSceneSlots()[0], again);
}

TEST(PhysicsClothSlots, OneBelowTwoProcessorsElseFourPerProcessorUpToThirtyTwo)
{
    struct Case
    {
        int processors, slots;
    };
    // From two processors on it is four for each: 7 give 28 and 8 give 32, where the limit holds,
    // so 16 stay at 32 as well. 0 and 1 still get one slot, so there is always a place for a cloth
    // scene.
    for (const Case& c : { Case{ 0, 1 }, Case{ 1, 1 }, Case{ 2, 8 }, Case{ 7, 28 }, Case{ 8, 32 }, Case{ 16, 32 } })
        EXPECT_EQ(ClothSceneSlotCount(c.processors), c.slots) << c.processors;
}

TEST_F(PhysicsManagerTest, TheHooksStepTheMainSceneAndFlushTheInactiveOne)
{
    Start();
    NerraTest::ScopedSettingsManager<TimeManager, ManagerContext::kTimeManager> time;
    time->SetFixedDeltaTime(0.02f);
    size_t before = kit->calls.size();
    // The inactive scene only has its caches flushed and is never simulated. The main scene goes
    // through simulate, flushStream and fetchResults in this order, since results can be fetched
    // only for a step that was started.
    GetPlayerLoopHooks().physicsSimulate();
    EXPECT_EQ(CallsAfter(before), (std::vector<std::string>{ "scene1.flushCaches", "scene2.simulate 0.02",
                                      "scene2.flushStream", "scene2.fetchResults 1 1" }));
    before = kit->calls.size();
    GetPlayerLoopHooks().physicsZeroStep();
    // The step of zero length flushes the main scene's own caches between simulate and flushStream
    // and leaves the inactive scene alone.
    EXPECT_EQ(CallsAfter(before), (std::vector<std::string>{ "scene2.simulate 0", "scene2.flushCaches",
                                      "scene2.flushStream", "scene2.fetchResults 1 1" }));
    before = kit->calls.size();
    GetPlayerLoopHooks().physicsPreStep();
    GetPlayerLoopHooks().physicsInterpolate();
    GetPlayerLoopHooks().clothUpdate();
    // With no bodies to interpolate and no cloth scene picked, these three hooks have no work and
    // must not reach the kit.
    EXPECT_EQ(kit->calls.size(), before);
}

// ---- PhysicMaterial ------------------------------------------------------------------------------------

TEST_F(PhysicsManagerTest, AMaterialsKitValuesFollowItsFields)
{
    Start();
    manager = std::make_unique<ScopedPhysicsManager>();
    struct Case
    {
        const char* what;
        // Held between 0 and 1 on the way to the kit: 1.5 gives the restitution 1 and -1 gives 0.
        // The field itself is not changed, so saving the material keeps what was entered.
        float bounciness;
        // A direction that is too short counts as none: (0,0,0.05) is sent as zero without the
        // flag. (0,0,2) is scaled to length 1 and switches anisotropy on.
        Vector3f direction;
        int frictionCombine, bounceCombine;
        const char* created;  // the descriptor given to the kit
        // The direction is sent in a call of its own after the creation. That is why the
        // descriptor shows (1,0,0) in every row, whatever the field holds.
        const char* direction2;
        NxU32 flags;
    };
    const Case cases[] = {
        { "reset", 0, Vector3f(0, 0, 0), 0, 0,
            "dynamicFriction=0.4 staticFriction=0.4 restitution=0 dynamicFrictionV=0 staticFrictionV=0 dir=(1,0,0) "
            "flags=0 frictionCombine=0 restitutionCombine=0",
            "(0,0,0)", 0 },
        { "bounce above 1", 1.5f, Vector3f(0, 0, 0), 1, 3,
            "dynamicFriction=0.4 staticFriction=0.4 restitution=1 dynamicFrictionV=0 staticFrictionV=0 dir=(1,0,0) "
            "flags=0 frictionCombine=1 restitutionCombine=3",
            "(0,0,0)", 0 },
        { "bounce below 0", -1, Vector3f(0, 0, 0.05f), 2, 2,
            "dynamicFriction=0.4 staticFriction=0.4 restitution=0 dynamicFrictionV=0 staticFrictionV=0 dir=(1,0,0) "
            "flags=0 frictionCombine=2 restitutionCombine=2",
            "(0,0,0)", 0 },
        { "long direction", 0.5f, Vector3f(0, 0, 2), 0, 0,
            "dynamicFriction=0.4 staticFriction=0.4 restitution=0.5 dynamicFrictionV=0 staticFrictionV=0 dir=(1,0,0) "
            "flags=0 frictionCombine=0 restitutionCombine=0",
            "(0,0,1)", 1 },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        materials.push_back(NerraTest::MakeObject<PhysicMaterial>());
        PhysicMaterial& material = *materials.back();
        material.Reset();
        // A material has no index before AwakeAfterLoad, so the fields can be set without any call
        // to the kit.
        EXPECT_EQ(material.GetMaterialIndex(), -1);
        material.bounciness = c.bounciness;
        material.frictionDirection2 = c.direction;
        material.frictionCombine = c.frictionCombine;
        material.bounceCombine = c.bounceCombine;
        const size_t before = kit->calls.size();
        material.AwakeAfterLoad(0);
        ASSERT_NE(material.GetKitMaterial(), nullptr);
        // The earlier rows' materials stay alive in the fixture, so the index goes up from row to
        // row. It is asked for and not written into the table.
        const std::string index = std::to_string(material.GetMaterialIndex());
        const std::vector<std::string> expected = {
            std::string("scene2.createMaterial ") + c.created + " -> " + index,
            "scene2.material" + index + ".setDirOfAnisotropy " + c.direction2,
            "scene2.material" + index + ".setFlags " + std::to_string(c.flags) };
        EXPECT_EQ(CallsAfter(before), expected);
        EXPECT_EQ(material.bounciness, c.bounciness) << "the field keeps its value";
    }
}

TEST_F(PhysicsManagerTest, AMaterialIsReloadedInPlaceAndItsAnisotropyFlagFollowsTheDirection)
{
    Start();
    manager = std::make_unique<ScopedPhysicsManager>();
    PhysicMaterial* material = NewMaterial("Ice", 0.1f);
    const int index = material->GetMaterialIndex();
    NxMaterial* kitMaterial = material->GetKitMaterial();
    // Sets flags behind the engine material's back. They have to be gone after the reload, which
    // shows that the descriptor replaces the kit's flags and does not add to them.
    kitMaterial->setFlags(NX_MF_DISABLE_FRICTION | NX_MF_ANISOTROPIC);
    material->frictionDirection2 = Vector3f(0, 0, 0.05f);
    material->dynamicFriction = 0.3f;
    const size_t before = kit->calls.size();
    material->AwakeAfterLoad(0);
    // The reload must keep the same kit material and index, because shapes refer to their material
    // by index.
    EXPECT_EQ(material->GetKitMaterial(), kitMaterial);
    EXPECT_EQ(material->GetMaterialIndex(), index);
    const std::string prefix = "scene2.material" + std::to_string(index);
    const std::vector<std::string> calls = CallsAfter(before);
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[0].rfind(prefix + ".loadFromDesc dynamicFriction=0.3", 0), 0u) << calls[0];
    EXPECT_EQ(calls[1], prefix + ".setDirOfAnisotropy (0,0,0)");
    // The flags are read after the descriptor (flags 0) was loaded.
    EXPECT_EQ(calls[2], prefix + ".setFlags 0");
    kitMaterial->setFlags(NX_MF_DISABLE_FRICTION);
    // Length 5, so the direction sent is (0.6, 0, 0.8). The reload has also wiped the flag set
    // just above, so the final value is the anisotropy flag alone.
    material->frictionDirection2 = Vector3f(3, 0, 4);
    const size_t next = kit->calls.size();
    material->AwakeAfterLoad(0);
    const std::vector<std::string> again = CallsAfter(next);
    ASSERT_EQ(again.size(), 3u);
    EXPECT_EQ(again[1], prefix + ".setDirOfAnisotropy (0.6,0,0.8)");
    EXPECT_EQ(again[2], prefix + ".setFlags 1");
}

TEST_F(PhysicsManagerTest, TheDefaultMaterialCopiesItsKitValuesIntoMaterialZero)
{
    Start();
    manager = std::make_unique<ScopedPhysicsManager>();
    PhysicMaterial* material = NewMaterial("Rubber", 0.8f);
    material->bounciness = 0.5f;
    material->bounceCombine = 3;
    (*manager)->SetDefaultMaterialReference(PPtr<PhysicMaterial>(material));
    // Making the material the default comes before this reading, so the calls below are those of
    // the reload alone.
    const size_t before = kit->calls.size();
    material->AwakeAfterLoad(0);
    const std::vector<std::string> calls = CallsAfter(before);
    ASSERT_GE(calls.size(), 2u);
    EXPECT_EQ(calls[calls.size() - 2], "scene2.getMaterialFromIndex 0");
    // The direction is (0,0,0) here and not the descriptor's usual (1,0,0), because the values are
    // read back from the kit material after its own direction was set. Material 0 is thus a copy
    // of the finished material.
    EXPECT_EQ(calls.back(), "scene2.material0.loadFromDesc dynamicFriction=0.8 staticFriction=0.8 restitution=0.5 "
                            "dynamicFrictionV=0 staticFrictionV=0 dir=(0,0,0) flags=0 frictionCombine=0 "
                            "restitutionCombine=3");
    (*manager)->SetupDefaultMaterial();
    EXPECT_EQ((*manager)->GetCachedDefaultMaterial(), material);
    // Shapes without a material of their own use material 0, so the copy has to be in the kit's
    // data and not only in the manager's reference.
    EXPECT_EQ(Scene(2)->materials[0]->desc.dynamicFriction, 0.8f);
}

TEST_F(PhysicsManagerTest, AMaterialWithoutASceneCallsNoKit)
{
    // Start is left out on purpose, so there is neither an SDK nor a scene. Loading the material
    // and applying it as the default must both return without a call.
    manager = std::make_unique<ScopedPhysicsManager>();
    PhysicMaterial* material = NewMaterial("Ice", 0.1f);
    material->ApplyToDefaultMaterial();
    EXPECT_EQ(material->GetMaterialIndex(), -1);
    EXPECT_TRUE(kit->calls.empty());
}

TEST_F(PhysicsManagerTest, AMaterialsFieldsAreStoredInTheirOwnOrder)
{
    auto material = NerraTest::MakeObject<PhysicMaterial>();
    material->Reset();
    material->SetName("Ice");
    TypeTree tree;
    GenerateTypeTree(*material, tree);
    const char* names[] = { "m_Name", "dynamicFriction", "staticFriction", "bounciness", "frictionCombine",
        "bounceCombine", "frictionDirection2", "dynamicFriction2", "staticFriction2" };
    // Holds pointers into tree.children, so the tree must stay alive and unchanged while the list
    // is in use.
    const std::vector<const TypeTree*> fields = [&] {
        std::vector<const TypeTree*> list;
        for (const TypeTree& child : tree.children)
            list.push_back(&child);
        return list;
    }();
    // Has to hold before the loops below, which index both lists by the same position.
    ASSERT_EQ(fields.size(), std::size(names));
    for (size_t i = 0; i < std::size(names); ++i)
        EXPECT_EQ(std::string(fields[i]->fieldName.c_str()), names[i]);
    for (size_t i : { 1, 2, 3 })
        EXPECT_EQ(fields[i]->metaFlags, 0x800u) << names[i];
    EXPECT_EQ(std::string(fields[6]->typeName.c_str()), "Vector3f");
    // Each field gets its own value, so two fields stored in swapped places can't pass for one
    // another.
    material->dynamicFriction = 0.1f;
    material->staticFriction = 0.2f;
    material->bounciness = 0.3f;
    material->frictionCombine = 1;
    material->bounceCombine = 2;
    material->frictionDirection2 = Vector3f(4, 5, 6);
    material->dynamicFriction2 = 0.7f;
    material->staticFriction2 = 0.8f;
    dynamic_array<uint8_t> bytes;
    WriteObjectToBuffer(*material, bytes);
    // "Ice" padded to 8, then the fields in their stored order.
    ASSERT_EQ(bytes.size(), 8u + 5 * 4 + 12 + 8);
    // Past the 8 bytes of the name each number takes four: dynamicFriction at 8, bounciness at 16,
    // bounceCombine at 24. The direction starts at 28 and takes 12, and staticFriction2 fills the
    // last four bytes at 44.
    EXPECT_EQ(Peek<float>(bytes, 8), 0.1f);
    EXPECT_EQ(Peek<float>(bytes, 16), 0.3f);
    EXPECT_EQ(Peek<int32_t>(bytes, 24), 2);
    EXPECT_EQ(Peek<float>(bytes, 28), 4);
    EXPECT_EQ(Peek<float>(bytes, 44), 0.8f);
    auto loaded = NerraTest::MakeObject<PhysicMaterial>();
    ReadObjectFromBuffer(*loaded, bytes);
    EXPECT_EQ(loaded->frictionDirection2, Vector3f(4, 5, 6));
    EXPECT_EQ(loaded->staticFriction2, 0.8f);
    EXPECT_EQ(std::string(loaded->GetName()), "Ice");
    // Registers the older field name, which is looked up below by class and present name. Called
    // here directly so that the test does not depend on an earlier start of the module.
    PhysicMaterial::InitializeClass();
    const auto& renames = GetSerializationRenames().fieldNames;
    auto found = renames.find({ "PhysicMaterial", "bounciness" });
    ASSERT_NE(found, renames.end());
    EXPECT_EQ(found->second.count("bouncyness"), 1u);
}
