// 3D physics in the started engine, on the Bullet kit: the start-up's modules and hooks, scene replacement by
// the player's level loading, the sample data's manager, and materials deciding a slide.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/ModuleInterfaces.h"
#include "Runtime/Files/File.h"
#include "Runtime/Misc/LevelLoading.h"
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/BaseClasses/RaycastHit.h"
#include "Runtime/Geometry/Ray.h"
#include "Runtime/Physics/BoxCollider.h"
#include "Runtime/Physics/PhysicMaterial.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Physics/PhysicsManager.h"
#include "Runtime/Platform/Platform.h"
#include "Runtime/Player/Hooks/PlayerLoopHooks.h"
#include "Tests/Common/ObjectModelTestSupport.h"
#include "Tests/Runtime/Player/LoadedLevelTestSupport.h"
#include "Tests/Runtime/Player/PlayerTestEngine.h"
#include "Runtime/Physics/Rigidbody.h"
#include "Tools/SampleData/SampleDataWriter.h"

namespace
{
    // The engine and its physics scenes are shared by all tests of the program, so the fixture
    // undoes what a test leaves in them. Levels are written to a temporary folder that serves as
    // the base folder, then loaded by name. Whether a load replaces the main scene depends on the
    // actors still in it, so each test has to take its own actors out again.
    class PhysicsStartTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            PlayerTest::EnsureEngine();
            SetBaseFolder(m_Folder.Path());
        }
        void TearDown() override
        {
            materials.clear();
            // Searches again after each destruction, so several roots of that name all go; the
            // loop ends when none is found.
            while (Nerra::GameObject* object = PlayerTest::FindGameObject("PhysicsLevelRoot"))
                DestroyObjectChecked(object);
            ResetLevelState(-1);
            ClearBaseFolder();
        }

        // The level holds one bare game object without a collider or body, so loading it adds no
        // actor, and what becomes of the main scene depends only on what the test put there.
        void WriteLevel(const std::string& name)
        {
            SampleData::FileBuilder level(GetPersistentManager(), name);
            level.MakeGameObject("PhysicsLevelRoot", nullptr);
            std::string error;
            ASSERT_TRUE(level.Write(m_Folder.Join(name), error)) << error;
        }

        // The fixture's list owns the material; the returned pointer is good until the list is
        // cleared, in a test or in TearDown.
        PhysicMaterial* NewMaterial(float friction, int frictionCombine)
        {
            // Made as code makes one: the engine's object model is already up.
            materials.emplace_back(static_cast<PhysicMaterial*>(
                Object::Produce(ClassID::PhysicMaterial, 0, kMemBaseObject, kCreateObjectDefault)));
            PhysicMaterial* material = materials.back().get();
            // Kept across level loads as code keeps its own assets: not saved, not unloaded.
            material->SetHideFlags(4);
            // The defaults come first, or they would overwrite the values set below; the awake
            // call comes last, so that it finds the final friction and combine mode.
            material->Reset();
            material->dynamicFriction = material->staticFriction = friction;
            material->frictionCombine = frictionCombine;
            material->AwakeAfterLoad(0);
            return material;
        }

        // An actor described without a body is static. The half extents are measured from the
        // centre, and the shape names its material by index in the scene. The caller releases the
        // actor.
        static NxActor* StaticBox(NxScene& scene, const NxMat34& pose, const NxVec3& half, int material)
        {
            NxBoxShapeDesc box;
            box.dimensions = half;
            box.materialIndex = NxMaterialIndex(material);
            NxActorDesc desc;
            desc.globalPose = pose;
            desc.shapes.push_back(&box);
            return scene.createActor(desc);
        }

        NerraTest::TemporaryFolder m_Folder;
        std::vector<NerraTest::ObjectPtr<PhysicMaterial>> materials;
    };

    NxMat34 Tilted(float degrees, const NxVec3& position)
    {
        const float a = degrees * 3.14159265f / 180;
        NxMat34 pose;
        // A turn about the z axis, written as a quaternion from half the angle: 30 degrees gives z
        // = sin 15 = 0.259 and w = cos 15 = 0.966. The box's up direction then leans towards
        // negative x.
        pose.M.fromQuat(NxQuat(0, 0, std::sin(a / 2), std::cos(a / 2)));
        pose.t = position;
        return pose;
    }
}

TEST_F(PhysicsStartTest, EngineStartUpStartsTheKitAndFillsTheModulesAndTheFiveHooks)
{
    ASSERT_NE(GetPhysicsSDK(), nullptr);
    ASSERT_NE(GetDynamicsScene(), nullptr);
    ASSERT_NE(GetInactiveScene(), nullptr);
    EXPECT_NE(GetIPhysics(), nullptr);
    EXPECT_NE(GetIRaycast(), nullptr);
    const PlayerLoopHooks& hooks = GetPlayerLoopHooks();
    EXPECT_EQ(hooks.physicsPreStep, &PhysicsManager::ResetInterpolatedPoses);
    EXPECT_EQ(hooks.physicsSimulate, &PhysicsManager::FixedUpdate);
    EXPECT_EQ(hooks.physicsZeroStep, &PhysicsManager::SimulateZeroTime);
    EXPECT_EQ(hooks.physicsInterpolate, &PhysicsManager::Interpolate);
    EXPECT_EQ(hooks.clothUpdate, &PhysicsManager::UpdateCloth);
    EXPECT_EQ(GetPhysicsSDK()->getParameter(NX_IMPROVED_SPRING_SOLVER), 0);
    // The number of cloth slots follows the processor count, so the expected value is computed on
    // the running machine instead of being written down.
    EXPECT_EQ(GetClothSceneSlots().size(), size_t(ClothSceneSlotCount(GetProcessorCount())));
    NxVec3 gravity;
    GetDynamicsScene()->getGravity(gravity);
    EXPECT_EQ(gravity, NxVec3(0, -9.81f, 0));
    // The inactive scene has no gravity, unlike the main one.
    GetInactiveScene()->getGravity(gravity);
    EXPECT_EQ(gravity, NxVec3(0, 0, 0));
    // Material 0, then the two the scene makes: the second without friction.
    NxMaterialDesc second;
    ASSERT_NE(GetDynamicsScene()->getMaterialFromIndex(2), nullptr);
    GetDynamicsScene()->getMaterialFromIndex(2)->saveToDesc(second);
    EXPECT_EQ(second.flags, NxU32(NX_MF_DISABLE_FRICTION));
}

TEST_F(PhysicsStartTest, ALevelThatLeavesNoActorGetsANewMainSceneWithTheMaterialsAgain)
{
    WriteLevel("physics1");
    PhysicMaterial* ice = NewMaterial(0.05f, 1);
    PhysicMaterial* rock = NewMaterial(0.9f, 3);
    ASSERT_NE(ice->GetKitMaterial(), nullptr);
    ASSERT_LT(ice->GetMaterialIndex(), rock->GetMaterialIndex());
    int marker = 0;
    // The address of a local serves as a mark on the old scene. Comparing scene pointers would not
    // do, since a new scene may be given the address of the released one; a new scene has no user
    // data.
    GetDynamicsScene()->userData = &marker;

    ASSERT_TRUE(LoadLevelFilesNow("physics1", "", 1, kLevelLoadSingle));
    NxScene* scene = GetDynamicsScene();
    ASSERT_NE(scene, nullptr);
    EXPECT_EQ(scene->userData, nullptr) << "a new main scene";
    for (PhysicMaterial* material : { ice, rock })
    {
        ASSERT_NE(material->GetKitMaterial(), nullptr);
        // Shapes refer to materials by index, so each material's index has to lead to its own kit
        // material in the new scene as well.
        EXPECT_EQ(scene->getMaterialFromIndex(NxMaterialIndex(material->GetMaterialIndex())), material->GetKitMaterial());
    }
    EXPECT_LT(ice->GetMaterialIndex(), rock->GetMaterialIndex()) << "made again in their order";
    NxMaterialDesc desc;
    rock->GetKitMaterial()->saveToDesc(desc);
    EXPECT_EQ(desc.dynamicFriction, 0.9f);
    // Combine mode 3 of the engine's material is the kit's maximum, which the slope test below
    // relies on.
    EXPECT_EQ(desc.frictionCombineMode, NX_CM_MAX);
}

TEST_F(PhysicsStartTest, ALevelThatLeavesAnActorKeepsTheMainScene)
{
    WriteLevel("physics2");
    NxScene* scene = GetDynamicsScene();
    // One static actor is enough to keep the scene; it needs no game object.
    NxActor* kept = StaticBox(*scene, NxMat34(), NxVec3(1, 1, 1), 0);
    ASSERT_NE(kept, nullptr);
    int marker = 0;
    scene->userData = &marker;
    ASSERT_TRUE(LoadLevelFilesNow("physics2", "", 1, kLevelLoadSingle));
    EXPECT_EQ(GetDynamicsScene(), scene);
    EXPECT_EQ(scene->userData, &marker);
    // Holds only if the tests before this one left no actor behind.
    EXPECT_EQ(scene->getNbActors(), 1u);
    scene->releaseActor(*kept);
    // The scene lives on after this test while the marker does not, so the pointer to it is
    // cleared.
    scene->userData = nullptr;
}

TEST_F(PhysicsStartTest, TheLargerCombineModeDecidesWhetherAFrictionlessBoxSlidesOffARoughSlope)
{
    struct Case
    {
        int mode;
        bool slides;
    };
    TimeManager* time = PlayerTest::ReplaceTimeManager();
    time->SetFixedDeltaTime(0.02f);
    // The rough material has friction 1 and mode 0 in both cases; only the mode of the
    // frictionless block changes. With 1 the pair has no friction and the block slides. With 3 the
    // maximum of 1 and 0 is 1, more than tan 30 = 0.577, so it holds. Averaging would give 0.5 and
    // let it slide, so holding shows that mode 3 won over mode 0.
    for (const Case& c : { Case{ 1, true }, Case{ 3, false } })
    {
        NxScene& scene = *GetDynamicsScene();
        PhysicMaterial* rough = NewMaterial(1, 0);
        PhysicMaterial* ice = NewMaterial(0, c.mode);
        NxActor* slope = StaticBox(scene, Tilted(30, NxVec3(0, 0, 0)), NxVec3(20, 0.5f, 5), rough->GetMaterialIndex());
        const float a = 30 * 3.14159265f / 180;
        // The block's centre when it just touches the slab: half the slab's thickness plus half
        // the block, 0.5 + 0.5 = 1, along the slope's normal (-0.5, 0.866, 0).
        const NxVec3 rest = NxVec3(-std::sin(a), std::cos(a), 0) * 1.0f;
        NxBoxShapeDesc box;
        box.dimensions = NxVec3(0.5f, 0.5f, 0.5f);
        box.materialIndex = NxMaterialIndex(ice->GetMaterialIndex());
        NxBodyDesc body;
        NxActorDesc desc;
        desc.globalPose = Tilted(30, rest);
        // The body makes this actor dynamic. Both descriptors are linked by pointer, so they have
        // to live until the actor is created.
        desc.body = &body;
        desc.shapes.push_back(&box);
        NxActor* block = scene.createActor(desc);
        ASSERT_NE(block, nullptr);
        // A density of 0 leaves the total mass of 1 to decide; the inertia follows from the box.
        block->updateMassFromShapes(0, 1);
        // The simulation hook is called directly, so exactly 50 steps of 0.02 s, one second, are
        // run whatever the clock says.
        for (int i = 0; i < 50; ++i)
            GetPlayerLoopHooks().physicsSimulate();
        // Without friction the block would travel about 0.5 x 9.81 x sin 30 x 1 = 2.45 in that
        // second, far over the 0.3 asked for and well within the slab's half length of 20. The
        // 0.02 allowed when it holds leaves room for settling.
        const float moved = (block->getGlobalPosition() - rest).magnitude();
        if (c.slides)
            EXPECT_GT(moved, 0.3f) << c.mode;
        else
            EXPECT_LT(moved, 0.02f) << c.mode;
        // Both actors go before their materials, and the next case starts without them in the
        // scene.
        scene.releaseActor(*block);
        scene.releaseActor(*slope);
        materials.clear();
    }
    SetManagerInContext(ManagerContext::kTimeManager, nullptr);
    DeleteObject(time);
}

TEST_F(PhysicsStartTest, TheSampleDataHoldsThePhysicsManagerInItsMainData)
{
    const std::string data = m_Folder.Join("Data");
    std::string output;
    ASSERT_TRUE(PlayerTest::WriteSampleDataWithTool(data, output, true)) << output;
    std::vector<PersistentManager::FileObject> objects;
    ASSERT_TRUE(GetPersistentManager().GetFileObjects(data + "/mainData", objects));
    int managers = 0, boxes = 0, spheres = 0, capsules = 0, bodies = 0, forces = 0;
    for (const PersistentManager::FileObject& object : objects)
    {
        managers += object.classID == ClassID::PhysicsManager;
        boxes += object.classID == ClassID::BoxCollider;
        spheres += object.classID == ClassID::SphereCollider;
        capsules += object.classID == ClassID::CapsuleCollider;
        bodies += object.classID == ClassID::Rigidbody;
        forces += object.classID == ClassID::ConstantForce;
    }
    // The spinner and the dropped ball have bodies; the drop's floor is the fourth box and its ball the second
    // sphere.
    EXPECT_EQ(bodies, 2);
    EXPECT_EQ(forces, 1);
    // The totals are exact, so adding a collider, body or force to the sample's main data means
    // changing them here too.
    EXPECT_EQ(managers, 1);
    EXPECT_EQ(boxes, 4);
    EXPECT_EQ(spheres, 2);
    EXPECT_EQ(capsules, 1);
}

namespace
{
    // The collider keeps its default size of 1, so the scale is the box's edge length in the
    // world. The null pointer ends the list of component names. The caller destroys the object.
    Nerra::GameObject* BoxAt(const char* name, const Vector3f& position, const Vector3f& scale)
    {
        Nerra::GameObject* gameObject = CreateGameObjectWithComponents(name, "Transform", "BoxCollider", nullptr);
        gameObject->GetTransformPtr()->SetPosition(position);
        gameObject->GetTransformPtr()->SetLocalScale(scale);
        return gameObject;
    }
}

TEST_F(PhysicsStartTest, AColliderRayTestHitsItsOwnBoxThoughAnotherStandsInFront)
{
    Nerra::GameObject* front = BoxAt("Front", Vector3f(0, 0, 5), Vector3f(1, 1, 1));
    // Edges of 2 around y = 0.5 span -0.5 to 1.5, so the ray at y = 0 meets this box, but only
    // after passing through the front one.
    Nerra::GameObject* back = BoxAt("Back", Vector3f(0, 0.5f, 10), Vector3f(2, 2, 2));
    auto* backBox = static_cast<BoxCollider*>(back->GetComponentExact(ClassID::BoxCollider));
    auto* frontBox = static_cast<BoxCollider*>(front->GetComponentExact(ClassID::BoxCollider));
    PhysicsManager::RaycastHit hit;
    // From the origin along +z: the back box's near face is at z = 10 - 1.
    ASSERT_TRUE(backBox->Raycast(Ray{ Vector3f(0, 0, 0), Vector3f(0, 0, 1) }, INFINITY, hit));
    EXPECT_NEAR(hit.distance, 9, 1e-4f);
    EXPECT_NEAR(hit.point.z, 9, 1e-4f);
    EXPECT_NEAR(hit.normal.z, -1, 1e-4f);
    // The test asks this collider's own shape alone: a cast through the whole scene would have
    // reported the front box at 4.5.
    EXPECT_EQ(hit.collider, backBox);
    ASSERT_TRUE(frontBox->Raycast(Ray{ Vector3f(0, 0, 0), Vector3f(0, 0, 1) }, 100, hit));
    EXPECT_NEAR(hit.distance, 4.5f, 1e-4f);
    // The near face at 9 lies beyond the length of 8.5.
    EXPECT_FALSE(backBox->Raycast(Ray{ Vector3f(0, 0, 0), Vector3f(0, 0, 1) }, 8.5f, hit)) << "short of it";
    // The center moves the static shape: a box lifted out of the ray's way is missed.
    backBox->SetCenter(Vector3f(0, 2, 0));
    // An offset of 2 lifts the bottom face from y = -0.5 to at least 1.5, above the ray.
    EXPECT_FALSE(backBox->Raycast(Ray{ Vector3f(0, 0, 0), Vector3f(0, 0, 1) }, INFINITY, hit));
    DestroyObjectChecked(front);
    DestroyObjectChecked(back);
}

TEST_F(PhysicsStartTest, AStaticColliderOnAKeptGameObjectSurvivesALevelLoad)
{
    WriteLevel("physics3");
    Nerra::GameObject* kept = BoxAt("KeptBox", Vector3f(0, 0, 3), Vector3f(1, 1, 1));
    // The load passes this object over, so its static actor stays in the main scene and the scene
    // is not replaced.
    DontDestroyOnLoad(kept);
    NxScene* scene = GetDynamicsScene();
    auto* box = static_cast<BoxCollider*>(kept->GetComponentExact(ClassID::BoxCollider));
    NxShape* shape = box->GetShape();
    ASSERT_NE(shape, nullptr);
    ASSERT_TRUE(LoadLevelFilesNow("physics3", "", 1, kLevelLoadSingle));
    EXPECT_EQ(GetDynamicsScene(), scene) << "the kept actor keeps the main scene";
    // The same shape, not one built again: a pointer to it taken before the load stays good.
    EXPECT_EQ(box->GetShape(), shape);
    PhysicsManager::RaycastHit hit;
    EXPECT_TRUE(box->Raycast(Ray{ Vector3f(0, 0, 0), Vector3f(0, 0, 1) }, INFINITY, hit));
    // The near face of a unit box centred at z = 3 is at 2.5.
    EXPECT_NEAR(hit.distance, 2.5f, 1e-4f);
    // Neither the load nor TearDown removes this object, and its actor would keep the main scene
    // in later tests.
    DestroyObjectChecked(kept);
}

TEST_F(PhysicsStartTest, ALoadedBodyBuildsItsActorFromItsStoredSettingsWithItsChildsShape)
{
    {
        SampleData::FileBuilder level(GetPersistentManager(), "physics5");
        Nerra::GameObject* root = level.MakeGameObject("PhysicsLevelBody", nullptr);
        root->GetTransformPtr()->SetPosition(Vector3f(0, 40, 0));
        auto* body = static_cast<Rigidbody*>(level.Make(ClassID::Rigidbody));
        // Mass 2.5, gravity off and kinematic, as the flags read from the actor show after the
        // load.
        body->SetStoredSettings(2.5f, false, true);
        root->AttachComponentSilently(*body);
        Nerra::GameObject* part = level.MakeGameObject("PhysicsLevelPart", root->GetTransformPtr());
        part->GetTransformPtr()->SetLocalPosition(Vector3f(0, 1, 0));
        // The collider sits on the child and the body on the root, so the shape has to find its
        // body up the hierarchy.
        part->AttachComponentSilently(*static_cast<Nerra::Component*>(level.Make(ClassID::BoxCollider)));
        std::string error;
        ASSERT_TRUE(level.Write(m_Folder.Join("physics5"), error)) << error;
    }
    ASSERT_TRUE(LoadLevelFilesNow("physics5", "", 1, kLevelLoadSingle));
    Nerra::GameObject* root = PlayerTest::FindGameObject("PhysicsLevelBody");
    ASSERT_NE(root, nullptr);
    auto* body = static_cast<Rigidbody*>(root->GetComponentExact(ClassID::Rigidbody));
    ASSERT_NE(body, nullptr);
    ASSERT_NE(body->GetActor(), nullptr);
    // The scene is asked for after the load, which may have replaced it.
    EXPECT_EQ(&body->GetActor()->getScene(), GetDynamicsScene());
    EXPECT_TRUE(body->GetActor()->readBodyFlag(NX_BF_KINEMATIC));
    EXPECT_TRUE(body->GetActor()->readBodyFlag(NX_BF_DISABLE_GRAVITY));
    EXPECT_FLOAT_EQ(body->GetMass(), 2.5f);
    // The root has no collider, so the one shape is the child's, and it did not become a static
    // actor of its own.
    EXPECT_EQ(body->GetActor()->getNbShapes(), 1u);
    const NxVec3 at = body->GetActor()->getGlobalPosition();
    // The actor stands at the root's position; the child's offset of 1 belongs to the shape and
    // does not raise it to 41.
    EXPECT_EQ(at, NxVec3(0, 40, 0));
    auto* box = static_cast<BoxCollider*>(
        PlayerTest::FindGameObject("PhysicsLevelPart")->GetComponentExact(ClassID::BoxCollider));
    EXPECT_EQ(box->GetAttachedRigidbody(), body);
    // The next tests count the main scene's actors.
    DestroyGameObjectHierarchy(*root);
}

TEST_F(PhysicsStartTest, ALoadedLevelMakesItsCollidersShapes)
{
    {
        SampleData::FileBuilder level(GetPersistentManager(), "physics4");
        Nerra::GameObject* root = level.MakeGameObject("PhysicsLevelRoot", nullptr);
        // The negative x scale checks that a mirrored box still gets positive extents: half of 2,
        // 1 and 3 gives 1, 0.5 and 1.5.
        root->GetTransformPtr()->SetLocalScale(Vector3f(-2, 1, 3));
        root->GetTransformPtr()->SetPosition(Vector3f(0, 0, 7));
        root->AttachComponentSilently(*static_cast<Nerra::Component*>(level.Make(ClassID::BoxCollider)));
        Nerra::GameObject* off = level.MakeGameObject("PhysicsLevelOff", root->GetTransformPtr());
        auto* disabled = static_cast<BoxCollider*>(level.Make(ClassID::BoxCollider));
        // Switched off before the level is written, so the collider is loaded disabled.
        disabled->SetEnabled(false);
        off->AttachComponentSilently(*disabled);
        std::string error;
        ASSERT_TRUE(level.Write(m_Folder.Join("physics4"), error)) << error;
    }
    NxScene& scene = *GetDynamicsScene();
    // Kept as a number, because a load that finds no actor replaces the main scene; the count
    // after it is taken from the scene then current.
    const NxU32 before = scene.getNbActors();
    ASSERT_TRUE(LoadLevelFilesNow("physics4", "", 1, kLevelLoadSingle));
    Nerra::GameObject* root = PlayerTest::FindGameObject("PhysicsLevelRoot");
    ASSERT_NE(root, nullptr);
    auto* box = static_cast<BoxCollider*>(root->GetComponentExact(ClassID::BoxCollider));
    ASSERT_NE(box, nullptr);
    ASSERT_NE(box->GetShape(), nullptr);
    EXPECT_EQ(box->GetShape()->isBox()->getDimensions(), NxVec3(1, 0.5f, 1.5f));
    EXPECT_EQ(GetDynamicsScene()->getNbActors(), before + 1) << "the disabled collider makes none";
    PhysicsManager::RaycastHit hit;
    ASSERT_TRUE(box->Raycast(Ray{ Vector3f(0, 0, 0), Vector3f(0, 0, 1) }, INFINITY, hit));
    // The centre at 7 less the half depth of 1.5.
    EXPECT_NEAR(hit.distance, 5.5f, 1e-4f);
}
