#pragma once
// Particle systems on game objects the test owns, in a playing world.

#include <gtest/gtest.h>

#include <string>

#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/ParticleSystem/ParticleSystem.h"
#include "Runtime/Transform/Transform.h"
#include "Tests/Common/GameObjectTestSupport.h"
#include "Tests/Common/TestSupport.h"

namespace ParticleTest
{
    // A particle system added to gameObject (with the renderer it adds for itself) with the given seed and
    // awoken, its buffer empty.
    inline ParticleSystem& AddSystem(Nerra::GameObject& gameObject, uint32_t seed)
    {
        NerraTest::LogCapture log;
        std::string error;
        ParticleSystem* system = static_cast<ParticleSystem*>(AddComponentByName(gameObject, "ParticleSystem", &error));
        EXPECT_NE(system, nullptr) << error;
        system->GetMainSettings().randomSeed = seed;
        system->AwakeAfterLoad(4);
        return *system;
    }

    class SystemTest : public ::testing::Test
    {
    protected:
        static void SetUpTestSuite() { NerraTest::EnsureGameObjectModel(); }
        void SetUp() override { SetIsWorldPlaying(true); }
        void TearDown() override { owned.DeleteAll(); }

        // A system of the given seed on a new object at position.
        ParticleSystem& NewSystem(uint32_t seed, const Vector3f& position = Vector3f(0, 0, 0))
        {
            Nerra::GameObject* gameObject = owned.Add(NerraTest::NewGameObject("particles"));
            gameObject->GetTransformPtr()->SetPosition(position);
            return AddSystem(*gameObject, seed);
        }

        NerraTest::OwnedGameObjects owned;
    };
}
