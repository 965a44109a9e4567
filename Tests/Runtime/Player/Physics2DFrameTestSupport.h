#pragma once
// 2D physics on real game objects with the world stepped by the player loop on a scripted clock (a capture
// frame rate of 50: one fixed step of 0.02 s per frame), the module's hooks as its start-up installs them and
// the steps counted; game objects destroyed through the engine.

#include <gtest/gtest.h>

#include <vector>

#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/ModuleInterfaces.h"
#include "Runtime/Misc/TimeManager.h"
#include "Runtime/Physics2D/BoxCollider2D.h"
#include "Runtime/Physics2D/CollisionListener2D.h"
#include "Runtime/Physics2D/Physics2DManager.h"
#include "Runtime/Physics2D/Rigidbody2D.h"
#include "Runtime/Player/Hooks/PlayerLoopHooks.h"
#include "Runtime/Player/PlayerLoop.h"
#include "Runtime/Transform/Transform.h"
#include "Tests/Common/GameObjectTestSupport.h"
#include "Tests/Runtime/Player/PlayerTestEngine.h"
#include "box2d/b2_world.h"

namespace Physics2DFrame
{
    inline constexpr float kStep = 0.02f;
    inline constexpr float kGravity = 9.81f;
    inline constexpr float kDegrees = 0.017453292f;

    // The module's hooks as its start-up installs them (other tests of this program replace them), the step
    // counted.
    inline int g_Steps = 0;
    inline void g_EngineStep() { GetIPhysics2D()->FixedUpdate(); }
    inline void CountedStep()
    {
        ++g_Steps;
        g_EngineStep();
    }
    inline void EngineInterpolate() { GetIPhysics2D()->Interpolate(); }

    class Physics2DFrameTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            PlayerTest::EnsureEngine();
            InitializePhysics2D();
            saved = GetPlayerLoopHooks();
            GetPlayerLoopHooks().physics2DStep = &CountedStep;
            GetPlayerLoopHooks().physics2DInterpolate = &EngineInterpolate;
            g_Steps = 0;
            time = PlayerTest::ReplaceTimeManager();
            time->SetCaptureFramerate(50);
            GetPhysics2DWorld()->SetGravity(b2Vec2(0, -kGravity));
        }
        void TearDown() override
        {
            // Through the engine's destruction, which takes the bodies and fixtures out of the world.
            for (int id : roots)
                if (auto* gameObject = static_cast<Nerra::GameObject*>(Object::FindLoadedObject(id)))
                    DestroyGameObjectHierarchy(*gameObject);
            GetCollisionListener2D().Clear();
            GetPlayerLoopHooks() = saved;
            SetManagerInContext(ManagerContext::kTimeManager, nullptr);
            DeleteObject(time);
        }

        Nerra::GameObject& Object(const char* name, const Vector3f& position, Nerra::GameObject* parent = nullptr)
        {
            Nerra::GameObject* gameObject = NerraTest::NewGameObject(name);
            if (parent != nullptr)
                NerraTest::TransformOf(*gameObject).SetParent(parent->GetTransformPtr());
            else
                roots.push_back(gameObject->GetInstanceID());
            NerraTest::TransformOf(*gameObject).SetPosition(position);
            return *gameObject;
        }
        template<class T>
        T& Add(Nerra::GameObject& gameObject)
        {
            return *static_cast<T*>(ProduceAndAttachComponent(gameObject, T::kClassID, nullptr, nullptr, nullptr));
        }
        // A box collider of the size, then a rigidbody: the rigidbody's creation moves the fixture onto its body.
        Rigidbody2D& Crate(const char* name, const Vector3f& position, const Vector2f& size = Vector2f(1, 1))
        {
            Nerra::GameObject& gameObject = Object(name, position);
            Add<BoxCollider2D>(gameObject).SetSize(size);
            return Add<Rigidbody2D>(gameObject);
        }
        void Floor(float top, float width = 40)
        {
            Nerra::GameObject& floor = Object("Floor", Vector3f(0, top - 0.5f, 0));
            Add<BoxCollider2D>(floor).SetSize(Vector2f(width, 1));
        }
        void Frames(int count)
        {
            for (int i = 0; i < count; ++i)
                PlayerLoop();
        }
        static Transform& TransformOf(Nerra::Component& component)
        {
            return *component.GetGameObject().GetTransformPtr();
        }

        TimeManager* time = nullptr;
        PlayerLoopHooks saved;
        std::vector<int> roots;
    };
}

