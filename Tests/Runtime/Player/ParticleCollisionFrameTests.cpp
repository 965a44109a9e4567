// Particle collisions in the player's frames against the physics module's colliders: particles falling under
// the physics gravity bounce off a box, C# behaviours on both sides hear "OnParticleCollision", layers outside
// the mask are passed through, and the shared ray budget walks over the particles with the plane cache.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/BaseClasses/ModuleInterfaces.h"
#include "Runtime/Files/File.h"
#include "Runtime/Misc/CollisionPlaneCache.h"
#include "Runtime/Physics/BoxCollider.h"
#include "Runtime/Physics/PhysicsManager.h"
#include "Runtime/Physics/Rigidbody.h"
#include "Runtime/ParticleSystem/ParticleSystem.h"
#include "Runtime/ParticleSystem/ParticleSystemParticle.h"
#include "Runtime/Transform/Transform.h"
#include "Tests/Common/GameObjectTestSupport.h"
#include "Tests/Common/SettingsTestSupport.h"
#include "Tests/Common/TestSupport.h"
#include "Tests/Runtime/Player/ParticleFrameTestSupport.h"
#include "Tests/Runtime/Player/PlayerScriptsTestSupport.h"

namespace
{
    using namespace ParticleFrame;
    using ScopedPhysicsManager = NerraTest::ScopedSettingsManager<PhysicsManager, ManagerContext::kPhysicsManager>;

    ParticleSystemParticle Falling(const Vector3f& position, const Vector3f& velocity = Vector3f(0, 0, 0))
    {
        ParticleSystemParticle p = Record(position, 100.0f);
        p.velocity = velocity;
        return p;
    }

    class ParticleCollisionFrameTest : public ParticleFrameTest
    {
    protected:
        void SetUp() override
        {
            ParticleFrameTest::SetUp();
            ASSERT_NE(GetIRaycast(), nullptr);
            if (GetManagerFromContext(ManagerContext::kPhysicsManager) == nullptr)
            {
                physics = std::make_unique<ScopedPhysicsManager>();
                (*physics)->Reset();
            }
            UseScheduler(4);
        }
        void TearDown() override
        {
            ParticleFrameTest::TearDown();
            physics.reset();
        }

        // An active object at position; a box collider of the given size when size > 0.
        Nerra::GameObject* NewObject(const char* name, const Vector3f& position, float size = 0.0f,
            Nerra::GameObject* parent = nullptr, int layer = 0)
        {
            Nerra::GameObject* gameObject = NerraTest::NewGameObject(name, false);
            if (parent == nullptr)
                objects.push_back(gameObject);
            else
                gameObject->GetTransformPtr()->SetParent(parent->GetTransformPtr());
            gameObject->SetLayer(uint32_t(layer));
            gameObject->GetTransformPtr()->SetPosition(position);
            gameObject->GetTransformPtr()->SetLocalScale(Vector3f(size, size, size));
            if (size > 0.0f)
                ProduceAndAttachComponent(*gameObject, ClassID::BoxCollider, nullptr, nullptr, nullptr);
            gameObject->Activate();
            return gameObject;
        }

        // A system holding the given particles under the physics gravity, colliding with the world.
        ParticleSystem& NewColliding(const std::vector<ParticleSystemParticle>& particles, int quality,
            bool worldSpace = true, const Vector3f& position = Vector3f(0, 0, 0))
        {
            ParticleSystem& system = NewSystem(5, position);
            system.GetMainSettings().moveWithTransform = !worldSpace;
            system.GetEmissionModule().SetEnabled(false);
            system.GetInitialModule().gravityModifier = 1.0f;
            system.SetParticles(particles.data(), particles.size());
            CollisionModule& collision = system.GetCollisionModule();
            collision.SetEnabled(true);
            collision.type = 1;
            collision.quality = quality;
            collision.bounce = 0.5f;
            return system;
        }

        std::unique_ptr<ScopedPhysicsManager> physics;
    };

    Vector3f InWorld(const ParticleSystem& system, size_t i)
    {
        const Vector3f p = system.GetParticles().position[i];
        return system.GetMainSettings().moveWithTransform ? system.GetState().localToWorld.MultiplyPoint3(p) : p;
    }
}

TEST_F(ParticleCollisionFrameTest, ParticlesFallingUnderThePhysicsGravityBounceOffABoxAtTheHeightsWorkedByHand)
{
    ASSERT_FLOAT_EQ(GetIPhysics()->GetGravity().y, -9.81f);
    // The box's top face at y = 0; a second box on layer 8, outside the mask, in the other particle's way.
    NewObject("Ground", Vector3f(0, -0.5f, 0), 1.0f);
    NewObject("Ghost", Vector3f(3, 0.25f, 0), 0.5f, nullptr, 8);
    ParticleSystem& system = NewColliding({ Falling({ 0, 0.5f, 0 }), Falling({ 3, 0.5f, 0 }) }, 0);
    system.GetCollisionModule().collidesWith.m_Bits = ~(1u << 8);

    // From rest at 0.5 in steps of 0.02 s: y(n) = 0.5 - 9.81 * 0.02^2 * n(n + 1) / 2, v(n) = -9.81 * 0.02 * n.
    Frames(15);
    ASSERT_EQ(system.GetParticleCount(), 2u);
    EXPECT_NEAR(system.GetParticles().position[0].y, 0.02912f, 1e-4f);
    // Frame 16 ends at -0.033664 at -3.1392: contact 0.00001 above the face, half the depth beyond it back up.
    Frames(1);
    const ParticleBuffer& buffer = system.GetParticles();
    ASSERT_EQ(buffer.GetParticleCount(), 2u);
    EXPECT_NEAR(buffer.position[0].y, 0.016847f, 1e-4f);
    EXPECT_NEAR(buffer.velocity[0].y, 1.5696f, 1e-4f);
    EXPECT_NEAR(buffer.position[0].x, 0.0f, 1e-6f);
    // Then on up under gravity.
    Frames(1);
    EXPECT_NEAR(buffer.position[0].y, 0.044315f, 1e-4f);
    EXPECT_NEAR(buffer.velocity[0].y, 1.3734f, 1e-4f);
    // The box outside the mask was passed through: the other particle falls on.
    EXPECT_NEAR(buffer.position[1].y, 0.5f - 0.003924f * 153.0f, 1e-4f);
    EXPECT_NEAR(buffer.velocity[1].y, -9.81f * 0.02f * 17.0f, 1e-4f);
}

TEST_F(ParticleCollisionFrameTest, ALocalSystemsHitsAndEventsComeOutInWorldSpace)
{
    Nerra::GameObject* ground = NewObject("Ground", Vector3f(0, -0.5f, 0), 1.0f);
    // The emitter at (0, 2, 0): the particle starts at world height 0.5 as in the world-space case.
    ParticleSystem& system = NewColliding({ Falling({ 0, -1.5f, 0 }) }, 0, false, Vector3f(0, 2, 0));
    system.GetCollisionModule().collisionMessages = true;
    system.GetGameObjectPtr()->GetTransformPtr()->SetRotation(
        AxisAngleToQuaternion(Vector3f(0, 1, 0), 3.14159265f / 2));
    Frames(15);
    EXPECT_NEAR(InWorld(system, 0).y, 0.02912f, 1e-4f);
    EXPECT_TRUE(system.GetParticles().collisionEvents[0].empty() && system.GetParticles().collisionEvents[1].empty());
    // The frame of the hit: its events are taken out and delivered at the frame's end, so it is stopped there.
    Now() += 0.02;
    time->Update();
    ParticleSystem::BeginUpdateAll();
    ParticleSystem::SyncJobs();
    const ParticleBuffer& buffer = system.GetParticles();
    EXPECT_NEAR(InWorld(system, 0).y, 0.016847f, 1e-4f);
    EXPECT_NEAR(system.GetState().localToWorld.MultiplyVector3(buffer.velocity[0]).y, 1.5696f, 1e-4f);
    const dynamic_array<ParticleCollisionEvent>& events = buffer.collisionEvents[buffer.currentCollisionEventList];
    ASSERT_EQ(events.size(), 1u);
    EXPECT_NEAR(events[0].intersection.y, 0.00001f, 1e-4f);
    EXPECT_NEAR(events[0].intersection.x, 0.0f, 1e-4f);
    EXPECT_NEAR(events[0].normal.y, 1.0f, 1e-4f);
    EXPECT_NEAR(events[0].velocity.y, -3.1392f, 1e-4f);
    EXPECT_NEAR(events[0].velocity.x, 0.0f, 1e-5f);
    const int groundCollider = ground->GetComponentExact(ClassID::BoxCollider)->GetInstanceID();
    EXPECT_EQ(events[0].collider, groundCollider);
    EXPECT_EQ(events[0].colliderInstanceID, groundCollider) << "a collider without a body names itself";
    ParticleSystem::EndUpdateAll();
    EXPECT_TRUE(buffer.collisionEvents[buffer.currentCollisionEventList].empty());
}

TEST_F(ParticleCollisionFrameTest, TheRayBudgetWalksRoundRobinWhileTheOthersUseCachedPlanes)
{
    quality->GetQualitySettings()[size_t(quality->GetCurrentIndex())].particleRaycastBudget = 256;
    NewObject("Ground", Vector3f(0.5f, -0.5f, 0.5f), 1.0f);
    // 1000 particles in four cells of 0.5 by 2 by 0.5, falling slowly; the 2 m probes down reach the box.
    std::vector<ParticleSystemParticle> particles;
    for (int i = 0; i < 1000; ++i)
        particles.push_back(Falling({ float(i % 10) * 0.1f + 0.05f, 1.0f + float(i % 9) * 0.1f,
            float(i / 10 % 10) * 0.1f + 0.05f }, { 0, -0.5f, 0 }));
    ParticleSystem& system = NewColliding(particles, 1);
    system.GetInitialModule().gravityModifier = 0.0f;
    const CollisionModule& collision = system.GetCollisionModule();
    const int expectedCursor[] = { 256, 512, 768, 1024, 256 };
    for (int frame = 0; frame < 5; ++frame)
    {
        SCOPED_TRACE(frame);
        const CollisionModule::Counters before = collision.GetCounters();
        Frames(1);
        const CollisionModule::Counters& after = collision.GetCounters();
        // The fourth frame's range is cut at the count.
        const uint64_t rays = frame == 3 ? 232 : 256;
        EXPECT_EQ(after.raysCast - before.raysCast, rays);
        EXPECT_EQ(system.GetState().collisionCursor, expectedCursor[frame]);
        const uint64_t looked = 1000 - rays;
        EXPECT_EQ(after.cacheLookups - before.cacheLookups, looked);
        EXPECT_EQ(after.cacheHits - before.cacheHits, looked) << "every cell was probed in the first frame";
    }
    EXPECT_EQ(system.GetParticleCount(), 1000u);
    EXPECT_EQ(const_cast<CollisionModule&>(collision).GetPlaneCache().Size(), 4u) << "four cells, one direction";
}

TEST_F(ParticleCollisionFrameTest, QualityTwoCastsInOneFrameOutOfFiveAndLooksUpInTheOthers)
{
    quality->GetQualitySettings()[size_t(quality->GetCurrentIndex())].particleRaycastBudget = 256;
    NewObject("Ground", Vector3f(0, -0.5f, 0), 1.0f);
    ParticleSystem& system = NewColliding({ Falling({ 0.1f, 1, 0.1f }, { 0, -0.5f, 0 }) }, 2);
    system.GetInitialModule().gravityModifier = 0.0f;
    std::vector<int> casting;
    uint64_t lookups = 0;
    for (int frame = 1; frame <= 10; ++frame)
    {
        const uint64_t rays = system.GetCollisionModule().GetCounters().raysCast;
        Frames(1);
        if (system.GetCollisionModule().GetCounters().raysCast != rays)
            casting.push_back(frame);
        lookups = system.GetCollisionModule().GetCounters().cacheLookups;
    }
    EXPECT_EQ(casting, (std::vector<int>{ 5, 10 }));
    EXPECT_EQ(lookups, 8u);
    EXPECT_EQ(system.GetCollisionModule().GetCounters().cacheHits, 4u) << "found after the first cast only";
}

namespace
{
    class ParticleCollisionScriptTest : public ParticleCollisionFrameTest
    {
    protected:
        void SetUp() override
        {
            ParticleCollisionFrameTest::SetUp();
            SetBaseFolder(folder.Path());
            scripts = std::make_unique<PlayerTest::ScopedTestScripts>(folder.Path());
        }
        void TearDown() override
        {
            ParticleCollisionFrameTest::TearDown();
            scripts.reset();
            ClearBaseFolder();
        }

        // A behaviour of the test scripts' class, added as a script's AddComponent adds it.
        static void AddScript(Nerra::GameObject& gameObject, const char* className = "ParticleCollisionProbe")
        {
            MonoClass* klass = GetMonoManager().FindClassInAssembly(PlayerTest::kScriptAssembly, "", className);
            ASSERT_NE(klass, nullptr) << className;
            std::string error;
            EXPECT_NE(ProduceAndAttachComponent(gameObject, ClassID::MonoBehaviour, klass, nullptr, &error), nullptr)
                << error;
        }

        static std::vector<std::string> Heard(const NerraTest::LogCapture& log)
        {
            std::vector<std::string> heard;
            for (const NerraTest::LogCapture::Message& message : log.Messages())
            {
                if (message.text.rfind("particle collision ", 0) == 0)
                    heard.push_back(message.text.substr(19));
            }
            return heard;
        }

        NerraTest::TemporaryFolder folder;
        std::unique_ptr<PlayerTest::ScopedTestScripts> scripts;
    };
}

TEST_F(ParticleCollisionScriptTest, BehavioursOnBothSidesHearEachOtherOncePerFrameAndCollider)
{
    // Two particles onto the ground, two onto a crate whose kinematic body sits on its parent object.
    Nerra::GameObject* ground = NewObject("Ground", Vector3f(0, -0.5f, 0), 1.0f);
    Nerra::GameObject* body = NewObject("Body", Vector3f(3, 0, 0));
    Rigidbody* rigidbody =
        static_cast<Rigidbody*>(ProduceAndAttachComponent(*body, ClassID::Rigidbody, nullptr, nullptr, nullptr));
    ASSERT_NE(rigidbody, nullptr);
    rigidbody->SetIsKinematic(true);
    Nerra::GameObject* crate = NewObject("Crate", Vector3f(3, -0.5f, 0), 1.0f, body);
    ParticleSystem& system = NewColliding({ Falling({ 0, 0.5f, 0 }), Falling({ 0.2f, 0.5f, 0 }),
        Falling({ 3, 0.5f, 0 }), Falling({ 3.2f, 0.5f, 0 }) }, 0);
    system.GetGameObjectPtr()->SetName("Sparks");
    system.GetCollisionModule().collisionMessages = true;
    for (Nerra::GameObject* gameObject : { ground, body, crate, system.GetGameObjectPtr() })
        AddScript(*gameObject);

    NerraTest::LogCapture log;
    Frames(15);
    EXPECT_TRUE(Heard(log).empty());
    Frames(1);
    std::vector<std::string> heard = Heard(log);
    // The frame number is the one the scripts see; every line of one frame carries the same.
    ASSERT_EQ(heard.size(), 4u);
    const std::string frame = heard[0].substr(heard[0].rfind(' '));
    std::vector<std::string> expected = { "Sparks Ground", "Ground Sparks", "Sparks Body", "Body Sparks" };
    // The colliders come in the order of their ids.
    if (ground->GetComponentExact(ClassID::BoxCollider)->GetInstanceID() > rigidbody->GetInstanceID())
        expected = { "Sparks Body", "Body Sparks", "Sparks Ground", "Ground Sparks" };
    for (std::string& line : expected)
        line += frame;
    EXPECT_EQ(heard, expected);
    Frames(2);
    EXPECT_EQ(Heard(log).size(), 4u) << "the particles went back up";
}

TEST_F(ParticleCollisionScriptTest, AScriptThatDestroysTheSystemOnTheMessageEndsTheDeliveryCleanly)
{
    Nerra::GameObject* ground = NewObject("Ground", Vector3f(0, -0.5f, 0), 1.0f);
    Nerra::GameObject* wall = NewObject("Wall", Vector3f(3, -0.5f, 0), 1.0f);
    ParticleSystem& system = NewColliding({ Falling({ 0, 0.5f, 0 }), Falling({ 3, 0.5f, 0 }) }, 0);
    system.GetCollisionModule().collisionMessages = true;
    Nerra::GameObject* sparks = system.GetGameObjectPtr();
    sparks->SetName("Sparks");
    AddScript(*ground);
    AddScript(*wall);
    AddScript(*sparks, "ParticleCollisionDestroyer");
    const int sparksID = sparks->GetInstanceID();
    // The script destroys it; the fixture must not.
    objects.erase(std::find(objects.begin(), objects.end(), sparks));
    NerraTest::LogCapture log;
    Frames(16);
    EXPECT_EQ(Object::FindLoadedObject(sparksID), nullptr);
    EXPECT_TRUE(Heard(log).empty()) << "nothing is sent for a system that is gone";
    Frames(2);
}

TEST_F(ParticleCollisionFrameTest, BudgetedRaysHitOnlyStaticCollidersAndAQualityBelowZeroCountsAsZero)
{
    quality->GetQualitySettings()[size_t(quality->GetCurrentIndex())].particleRaycastBudget = 1;
    // A kinematic body's box under one particle, a static box under the other.
    Nerra::GameObject* body = NewObject("Body", Vector3f(0, -0.5f, 0), 1.0f);
    Rigidbody* rigidbody =
        static_cast<Rigidbody*>(ProduceAndAttachComponent(*body, ClassID::Rigidbody, nullptr, nullptr, nullptr));
    ASSERT_NE(rigidbody, nullptr);
    rigidbody->SetIsKinematic(true);
    NewObject("Ground", Vector3f(3, -0.5f, 0), 1.0f);
    for (int collisionQuality : { 1, -1 })
    {
        SCOPED_TRACE(collisionQuality);
        ParticleSystem& system = NewColliding({ Falling({ 0, 0.5f, 0 }), Falling({ 3, 0.5f, 0 }) }, collisionQuality);
        system.GetCollisionModule().voxelSize = 0.1f;
        Frames(20);
        const ParticleBuffer& buffer = system.GetParticles();
        ASSERT_EQ(buffer.GetParticleCount(), 2u);
        // Quality 1: one ray a frame, each particle's probe every other frame, against static shapes only.
        // Quality -1 is quality 0: a ray for every particle every frame, against every shape.
        const bool everyShape = collisionQuality < 0;
        EXPECT_EQ(system.GetJobRaycastBudget(), everyShape ? 2 : 1);
        EXPECT_EQ(buffer.position[0].y > -0.1f, everyShape) << buffer.position[0].y;
        EXPECT_GT(buffer.position[1].y, -0.1f) << "the static box holds it";
        Nerra::GameObject* gameObject = system.GetGameObjectPtr();
        objects.erase(std::find(objects.begin(), objects.end(), gameObject));
        DestroyObjectChecked(gameObject);
    }
}
