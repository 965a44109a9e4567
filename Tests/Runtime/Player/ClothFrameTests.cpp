// Interactive cloth on the Bullet kit through the player loop: the fixed phase runs the cloth (order -1)
// before each step of the main scene, whose fetch fills the cloth's receive buffers. A cloth pinned along its
// top edge hangs, a free one falls onto a floor, one held by two boxes moved apart tears; the random
// acceleration repeats after a level load.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/Files/File.h"
#include "Runtime/Misc/LevelLoading.h"
#include "Runtime/Platform/Platform.h"
#include "Runtime/BaseClasses/GlobalCallbacks.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Misc/TimeManager.h"
#include "Runtime/Physics/BoxCollider.h"
#include "Runtime/Physics/InteractiveCloth.h"
#include "Runtime/Physics/PhysicsManager.h"
#include "Runtime/Player/PlayerLoop.h"
#include "Runtime/Transform/Transform.h"
#include "Tests/Common/ObjectModelTestSupport.h"
#include "Tests/Runtime/Physics/ClothTestSupport.h"
#include "Tests/Runtime/Player/LoadedLevelTestSupport.h"
#include "Tests/Runtime/Player/PlayerTestEngine.h"
#include "Tools/SampleData/SampleDataWriter.h"

namespace
{
    double g_Now = 0.0;
    double FakeNow() { return g_Now; }

    class ClothFrameTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            PlayerTest::EnsureEngine();
            ASSERT_NE(GetDynamicsScene(), nullptr);
            g_Now = 0.0;
            TimeManager::SetRealTimeFunction(&FakeNow);
            time = PlayerTest::ReplaceTimeManager();
            time->SetFixedDeltaTime(0.02f);
            PlayerLoop();
        }
        void TearDown() override
        {
            for (Nerra::GameObject* go : made)
                DestroyObjectChecked(go);
            made.clear();
            meshes.clear();
            SetManagerInContext(ManagerContext::kTimeManager, nullptr);
            DeleteObject(time);
            TimeManager::SetRealTimeFunction(nullptr);
        }

        Nerra::GameObject* Make(const char* name, const Vector3f& position)
        {
            auto* go = static_cast<Nerra::GameObject*>(
                Object::Produce(ClassID::GameObject, 0, kMemBaseObject, kCreateObjectDefault));
            go->Reset();
            go->SetName(name);
            AddComponentUnchecked(*go, ClassID::Transform, nullptr, nullptr);
            go->AwakeAfterLoad(4);
            go->Activate();
            go->GetTransformPtr()->SetPosition(position);
            made.push_back(go);
            return go;
        }
        BoxCollider* Box(const Vector3f& position, const Vector3f& size, Nerra::GameObject** outObject = nullptr)
        {
            Nerra::GameObject* go = Make("Box", position);
            auto* box = static_cast<BoxCollider*>(AddComponentUnchecked(*go, ClassID::BoxCollider, nullptr, nullptr));
            box->SetSize(size);
            if (outObject)
                *outObject = go;
            return box;
        }
        // A cloth over a new grid mesh, built as a loaded one is when it awakes.
        template<class Configure>
        Nerra::InteractiveCloth* Cloth(const Vector3f& position, const NerraTest::ClothGridOptions& grid,
            Configure configure)
        {
            meshes.push_back(NerraTest::MakeObject<Mesh>());
            // Kept across level loads as code keeps its own assets.
            meshes.back()->SetHideFlags(4);
            NerraTest::FillClothGrid(*meshes.back(), grid);
            Nerra::GameObject* go = Make("Cloth", position);
            auto* cloth = static_cast<Nerra::InteractiveCloth*>(
                AddComponentUnchecked(*go, ClassID::InteractiveCloth, nullptr, nullptr));
            cloth->SetMesh(PPtr<Mesh>(meshes.back().get()));
            configure(*cloth);
            cloth->AwakeAfterLoad(0);
            return cloth;
        }
        // One frame of the player after the clock moved on by the seconds.
        static void Frame(double seconds)
        {
            g_Now += seconds;
            PlayerLoop();
        }

        TimeManager* time = nullptr;
        std::vector<Nerra::GameObject*> made;
        std::vector<NerraTest::ObjectPtr<Mesh>> meshes;
    };
}

TEST_F(ClothFrameTest, AClothPinnedAlongItsTopEdgeHangsItsLengthBelowItWhileAFreeOneFalls)
{
    BoxCollider* holder = Box(Vector3f(0, 2, 0), Vector3f(1.2f, 0.05f, 0.2f));
    Nerra::InteractiveCloth* pinned = Cloth(Vector3f(0, 2, 0), { 10, 1 }, [&](Nerra::InteractiveCloth& c) {
        c.m_AttachedColliders.push_back({ PPtr<Collider>(holder), false, false });
    });
    Nerra::InteractiveCloth* free = Cloth(Vector3f(3, 2, 0), { 10, 1 }, [](Nerra::InteractiveCloth&) {});
    ASSERT_NE(pinned->GetKitCloth(), nullptr);
    ASSERT_NE(free->GetKitCloth(), nullptr);
    EXPECT_EQ(GetDynamicsScene()->getNbCloths(), 2u);
    for (int frame = 0; frame < 20; ++frame)
        Frame(0.05);
    ASSERT_EQ(pinned->m_NumVerticesFromPhysics, 100u);
    for (int c = 0; c < 10; ++c)
    {
        EXPECT_NEAR(pinned->m_Vertices[size_t(c)].y, 2, 1e-4f) << "pinned " << c;
        // The cloth's length (1) below its top, within 5 %.
        EXPECT_NEAR(pinned->m_Vertices[size_t(90 + c)].y, 1, 0.05f) << "bottom " << c;
    }
    // One second of free fall from rest: about g / 2 lower.
    EXPECT_LT(free->m_Vertices[0].y, 2 - 4.0f);
}

TEST_F(ClothFrameTest, AFreeClothFallsOntoAFloorBoxAndRestsWithoutPassingThrough)
{
    Box(Vector3f(0, -0.5f, 0), Vector3f(6, 1, 6));
    NerraTest::ClothGridOptions flat;
    flat.vertical = false;
    Nerra::InteractiveCloth* cloth = Cloth(Vector3f(0, 1, -0.5f), flat, [](Nerra::InteractiveCloth&) {});
    ASSERT_NE(cloth->GetKitCloth(), nullptr);
    float lowest = 10;
    for (int frame = 0; frame < 60; ++frame)
    {
        Frame(0.05);
        for (uint32_t i = 0; i < 100; ++i)
            lowest = std::min(lowest, cloth->m_Vertices[i].y);
    }
    EXPECT_GT(lowest, -0.05f) << "never through the floor";
    for (uint32_t i = 0; i < 100; ++i)
        EXPECT_LT(cloth->m_Vertices[i].y, 0.35f) << "resting on it: " << i;
}

TEST_F(ClothFrameTest, AClothHeldByTwoBoxesMovedApartTearsAndLosesItsPressure)
{
    BoxCollider* left = Box(Vector3f(-0.5f, 1.5f, 0), Vector3f(0.05f, 1.2f, 0.2f));
    Nerra::GameObject* mover = nullptr;
    BoxCollider* right = Box(Vector3f(0.5f, 1.5f, 0), Vector3f(0.05f, 1.2f, 0.2f), &mover);
    Nerra::InteractiveCloth* cloth = Cloth(Vector3f(0, 2, 0), { 10, 1 }, [&](Nerra::InteractiveCloth& c) {
        c.SetTearFactor(0.5f);
        c.SetPressure(1);
        c.m_AttachedColliders.push_back({ PPtr<Collider>(left), false, false });
        c.m_AttachedColliders.push_back({ PPtr<Collider>(right), false, false });
    });
    ASSERT_NE(cloth->GetKitCloth(), nullptr);
    ASSERT_EQ(cloth->GetKitCloth()->getFlags() & NX_CLF_PRESSURE, NX_CLF_PRESSURE);
    Frame(0.5);  // the cloth settles and may fall asleep: moving what holds it wakes it
    for (int frame = 0; frame < 30 && !cloth->IsTorn(); ++frame)
    {
        mover->GetTransformPtr()->SetPosition(Vector3f(0.5f + 0.05f * float(frame + 1), 1.5f, 0));
        Frame(0.02);
    }
    EXPECT_TRUE(cloth->IsTorn());
    EXPECT_GT(cloth->m_NumVerticesFromPhysics, 100u);
    EXPECT_LE(cloth->m_NumVerticesFromPhysics, 200u) << "within the receive buffers";
    EXPECT_EQ(cloth->GetKitCloth()->getFlags() & NX_CLF_PRESSURE, 0u);
    ASSERT_EQ(cloth->m_NumParentIndicesFromPhysics, cloth->m_NumVerticesFromPhysics);
    for (uint32_t i = 100; i < cloth->m_NumVerticesFromPhysics; ++i)
        EXPECT_LT(cloth->m_ParentIndices[i], 100u) << i;
    EXPECT_EQ(cloth->m_ParentIndices[5], 5u);
}

TEST_F(ClothFrameTest, RandomAccelerationStartsFromSeedOneAfterEveryLevelLoad)
{
    NerraTest::TemporaryFolder folder;
    SetBaseFolder(folder.Path());
    {
        SampleData::FileBuilder level(GetPersistentManager(), "clothlevel");
        level.MakeGameObject("ClothLevelRoot", nullptr);
        std::string error;
        ASSERT_TRUE(level.Write(folder.Join("clothlevel"), error)) << error;
    }
    // After a load: a fresh cloth, the kit's acceleration after each of its first four fixed steps.
    auto sequence = [&]() {
        EXPECT_TRUE(LoadLevelFilesNow("clothlevel", "", 1, kLevelLoadSingle));
        made.clear();  // the load destroyed them
        Nerra::InteractiveCloth* cloth = Cloth(Vector3f(0, 5, 0), { 3, 1 }, [](Nerra::InteractiveCloth& c) {
            c.SetExternalAcceleration(Vector3f(0.5f, 0, 0));
            c.SetRandomAcceleration(Vector3f(1, 0, 0));
        });
        std::vector<float> seen;
        for (int frame = 0; frame < 20 && seen.size() < 4; ++frame)
        {
            Frame(0.02);
            // The frame right after a load takes no fixed step; the others one each.
            const uint32_t steps = GetPlayerFrameTimings().fixedSteps;
            EXPECT_LE(steps, 1u);
            if (steps == 1)
                seen.push_back(cloth->GetKitCloth()->getExternalAcceleration().x);
        }
        return seen;
    };
    const std::vector<float> first = sequence();
    const std::vector<float> second = sequence();
    ASSERT_EQ(first.size(), 4u);
    // Seed 1's first word is 0xDBFFF5AA: u1 = 0x7FF5AA / 2^23.
    const float u1 = float(0x7FF5AA) * 1.192093e-7f;
    EXPECT_NEAR(first[0], 0.5f + 1 - 2 * u1, 1e-6f);
    EXPECT_EQ(first, second);
    while (Nerra::GameObject* root = PlayerTest::FindGameObject("ClothLevelRoot"))
        DestroyObjectChecked(root);
    for (Nerra::GameObject* go : made)
        DestroyObjectChecked(go);
    made.clear();
    ResetLevelState(-1);
    ClearBaseFolder();
}
