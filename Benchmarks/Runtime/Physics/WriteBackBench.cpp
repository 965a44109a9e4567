// The fixed step's write-back of 1000 awake bodies, each with a box collider on a child, on the Bullet kit:
// the pass as the fixed step runs it (the collider classes' transform handling switched off, so the child
// colliders do not pose their shapes again) against the same pass with that handling left on, in the same run.
#include <benchmark/benchmark.h>

#include "Benchmarks/Common/BenchObjectModel.h"
#include "Benchmarks/Common/BenchTiming.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/Messages.h"
#include "Runtime/Physics/BoxCollider.h"
#include "Runtime/Physics/PhysicsManager.h"
#include "Runtime/Physics/Rigidbody.h"

#include <vector>

namespace
{
    constexpr int kBodies = 1000;

    struct Bodies
    {
        PhysicsManager* manager = nullptr;
        std::vector<Rigidbody*> bodies;

        Bodies()
        {
            EnsureBenchGameObjectModel();
            if (GetPhysicsSDK() == nullptr)
                InitializePhysics();
            manager = GetPhysicsManagerPtr();
            if (manager == nullptr)
            {
                manager = static_cast<PhysicsManager*>(
                    Object::Produce(ClassID::PhysicsManager, 0, kMemManager, kCreateObjectDefault));
                manager->Reset();
                SetManagerInContext(ManagerContext::kPhysicsManager, manager);
            }
            // A 40 x 25 grid high above anything else, 4 m apart: no two touch.
            for (int i = 0; i < kBodies; ++i)
            {
                Nerra::GameObject* root = NewBenchGameObject("Body", nullptr);
                root->GetTransformPtr()->SetPosition(Vector3f(float(i % 40) * 4.0f, 1000.0f, float(i / 40) * 4.0f));
                auto* body = static_cast<Rigidbody*>(
                    ProduceAndAttachComponent(*root, ClassID::Rigidbody, nullptr, nullptr, nullptr));
                body->SetUseGravity(false);
                Nerra::GameObject* part = NewBenchGameObject("Part", root->GetTransformPtr());
                part->GetTransformPtr()->SetLocalPosition(Vector3f(0.0f, 0.5f, 0.0f));
                ProduceAndAttachComponent(*part, ClassID::BoxCollider, nullptr, nullptr, nullptr);
                bodies.push_back(body);
            }
        }

        bool Ready() const
        {
            int awake = 0;
            for (const Rigidbody* body : bodies)
                awake += body->GetActor() != nullptr && body->IsInMainScene() && !body->IsSleeping() &&
                         body->IsOnDepthList();
            return awake == kBodies;
        }

        // As the fixed step does it.
        void WriteBack()
        {
            manager->SetTransformMessagesEnabled(false);
            manager->WriteBackBodies();
            manager->SetTransformMessagesEnabled(true);
        }

        // The same pass with the colliders still handling the transform changes it causes.
        void WriteBackWithColliderHandlers()
        {
            manager->SetTransformMessagesEnabled(false);
            for (int classID : manager->GetColliderClasses())
                GetMessageHandler().SetMessageSupported(classID, Messages::kOnTransformChanged.messageID, true);
            manager->WriteBackBodies();
            manager->SetTransformMessagesEnabled(true);
        }
    };

    void BM_WriteBackOf1000BodiesWithChildColliders(benchmark::State& state)
    {
        static Bodies scene;
        if (!scene.Ready())
        {
            state.SkipWithError("not every body is awake in the main scene");
            return;
        }
        // Both sides warmed alike.
        for (int i = 0; i < 3; ++i)
        {
            scene.WriteBack();
            scene.WriteBackWithColliderHandlers();
        }
        NerraBench::CompareInBlocks(state, 4, kBodies, "body", "handlers_on_over_off",
            [] { scene.WriteBack(); }, [] { scene.WriteBackWithColliderHandlers(); });
    }
    BENCHMARK(BM_WriteBackOf1000BodiesWithChildColliders)->Unit(benchmark::kMillisecond);
}
