// World collision of 2000 particles a frame bouncing on a floor of box colliders (Bullet kit): quality 1, where
// a budget of 256 rays walks over the particles and the others use the planes cached by cell, against quality 0,
// a ray for every particle every frame. Both run alternately on the same system, so both see the same particles.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "Benchmarks/Common/BenchObjectModel.h"
#include "Benchmarks/Common/BenchTiming.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Misc/QualitySettings.h"
#include "Runtime/Misc/TimeManager.h"
#include "Runtime/ParticleSystem/ParticleSystem.h"
#include "Runtime/ParticleSystem/ParticleSystemParticle.h"
#include "Runtime/Physics/BoxCollider.h"
#include "Runtime/Physics/PhysicsManager.h"
#include "Runtime/Threads/Jobs/JobScheduler.h"
#include "Runtime/Utilities/Log.h"

namespace
{
    // A print hook that drops the message. It is installed only while the particle system
    // component is added and removed straight after, so later messages still appear.
    int Silent(int, const char*, va_list) { return 0; }

    using NerraBench::Seconds;

    const int kParticles = 2000;
    const int kFramesPerBlock = 20;
    // The clock the time manager reads through BenchNow. It is global because the hook is a plain
    // function pointer and carries no context. Only Frame moves it, so the simulated time does not
    // depend on how fast the machine runs.
    double g_Now = 0.0;
    double BenchNow() { return g_Now; }

    struct Scene
    {
        // The managers are set up before the floor and the particles are created. If the particle
        // system cannot be added, the constructor returns early with system still null, and the
        // caller must check for that before running a frame.
        Scene()
        {
            EnsureBenchGameObjectModel();
            SetIsWorldPlaying(true);
            InitializePhysics();
            physics = static_cast<PhysicsManager*>(
                Object::Produce(ClassID::PhysicsManager, 0, kMemManager, kCreateObjectDefault));
            physics->Reset();
            SetManagerInContext(ManagerContext::kPhysicsManager, physics);
            quality = static_cast<QualitySettings*>(
                Object::Produce(ClassID::QualitySettings, 0, kMemManager, kCreateObjectDefault));
            quality->Reset();
            // With 256 rays a frame, going once over 2000 particles takes at least 8 frames, since
            // 2000 / 256 is about 7.8. The 10 warm-up frames at the end of the constructor are
            // enough for that; a smaller budget would need more.
            quality->GetQualitySettings()[size_t(quality->GetCurrentIndex())].particleRaycastBudget = 256;
            SetManagerInContext(ManagerContext::kQualitySettings, quality);
            // Installed before the time manager is created and reset, so that its first reading
            // already comes from the simulated clock.
            TimeManager::SetRealTimeFunction(&BenchNow);
            time = static_cast<TimeManager*>(Object::Produce(ClassID::TimeManager, 0, kMemBaseObject, kCreateObjectDefault));
            time->Reset();
            time->AwakeAfterLoad(0);
            SetManagerInContext(ManagerContext::kTimeManager, time);
            time->ResetTime();
            // Matches the 1/60 second that Frame adds to the clock; change the two together.
            time->SetCaptureFramerate(60);

            // A 10 x 10 floor of 1 m boxes whose tops are at y = 0.
            for (int i = 0; i < 100; ++i)
            {
                Nerra::GameObject* box = NewBenchGameObject("Floor", nullptr, false);
                // The centre lies half a metre down, which puts the top of a 1 m box at y = 0. The
                // centres run from 0 to 9, so the floor covers -0.5 to 9.5 on both axes.
                box->GetTransformPtr()->SetPosition(Vector3f(float(i % 10), -0.5f, float(i / 10)));
                ProduceAndAttachComponent(*box, ClassID::BoxCollider, nullptr, nullptr, nullptr);
                // Activated only once the position is set and the collider attached.
                box->Activate();
                roots.push_back(box);
            }
            SetConsolePrintHook(&Silent);
            Nerra::GameObject* gameObject = NewBenchGameObject("Particles", nullptr);
            system = static_cast<ParticleSystem*>(
                AddComponentUnchecked(*gameObject, ClassID::ParticleSystem, nullptr, nullptr));
            SetConsolePrintHook(nullptr);
            roots.push_back(gameObject);
            if (system == nullptr)
                return;
            system->AwakeAfterLoad(4);
            system->GetMainSettings().moveWithTransform = false;
            // No new particles are emitted, so the number stays at the 2000 set below, which the
            // benchmark checks.
            system->GetEmissionModule().SetEnabled(false);
            system->GetInitialModule().gravityModifier = 1.0f;
            // Particles that bounce for ever, spread over the floor at heights up to 2 m.
            std::vector<ParticleSystemParticle> particles(kParticles);
            uint32_t seed = 4321;
            auto next = [&seed] {
                seed = seed * 1664525u + 1013904223u;
                // Dropping the low 8 bits leaves 24, which a float holds exactly, and dividing by
                // 2^24 gives a value from 0 up to but not including 1. The unsigned product above
                // wraps round at 2^32 by definition.
                return float(seed >> 8) / float(1u << 24);
            };
            for (ParticleSystemParticle& p : particles)
            {
                p = {};
                // x and z lie between -0.25 and 9.25, inside the edges of the floor, and the
                // height lies between 0.1 and 2.
                p.position = Vector3f(next() * 9.5f - 0.25f, 0.1f + next() * 1.9f, next() * 9.5f - 0.25f);
                p.velocity = Vector3f(next() - 0.5f, -next(), next() - 0.5f) * 0.2f;
                p.size = 0.1f;
                // A million seconds is far beyond the simulated time of a run, so no particle ends
                // by age.
                p.lifetime = p.startLifetime = 1e6f;
                p.randomSeed = seed;
            }
            system->SetParticles(particles.data(), particles.size());
            CollisionModule& collision = system->GetCollisionModule();
            collision.SetEnabled(true);
            collision.type = 1;
            collision.bounce = 1.0f;
            collision.quality = 1;
            // The cache seen by every cell before anything is measured.
            for (int f = 0; f < 10; ++f)
                Frame();
        }
        // Takes things down in roughly the reverse order. The objects go first, while the managers
        // are still registered; each manager leaves the context before it is deleted; the physics
        // world is closed last, after its manager.
        ~Scene()
        {
            for (Nerra::GameObject* root : roots)
                DestroyObjectChecked(root);
            SetManagerInContext(ManagerContext::kTimeManager, nullptr);
            DeleteObject(time);
            TimeManager::SetRealTimeFunction(nullptr);
            SetManagerInContext(ManagerContext::kQualitySettings, nullptr);
            DeleteObject(quality);
            SetManagerInContext(ManagerContext::kPhysicsManager, nullptr);
            DeleteObject(physics);
            CleanupPhysics();
        }

        // The clock has to move before the time manager is updated, or the frame would have no
        // duration. The particle update is begun and ended within the same frame, so a timed block
        // includes its completion.
        void Frame()
        {
            g_Now += 1.0 / 60.0;
            time->Update();
            ParticleSystem::BeginUpdateAll();
            ParticleSystem::EndUpdateAll();
        }

        // Sets the quality before the clock starts, then times 20 frames, a third of a simulated
        // second. The particles carry on from where the previous block left them.
        double Block(int collisionQuality)
        {
            system->GetCollisionModule().quality = collisionQuality;
            const auto start = std::chrono::steady_clock::now();
            for (int f = 0; f < kFramesPerBlock; ++f)
                Frame();
            return Seconds(start, std::chrono::steady_clock::now());
        }

        PhysicsManager* physics = nullptr;
        QualitySettings* quality = nullptr;
        TimeManager* time = nullptr;
        ParticleSystem* system = nullptr;
        // The floor boxes and the particle object, destroyed by the destructor.
        std::vector<Nerra::GameObject*> roots;
    };

    void BM_WorldCollisionOf2000ParticlesBudgetedAgainstEveryRay(benchmark::State& state)
    {
        // Only a scheduler created here is destroyed at the end; one that was already running is
        // left alone.
        const bool hadScheduler = GetJobScheduler() != nullptr;
        if (!hadScheduler)
            CreateJobScheduler();
        {
            // The inner block makes the scene go out of scope, with its objects and managers,
            // before the scheduler is destroyed below.
            Scene scene;
            if (scene.system == nullptr || scene.system->GetParticleCount() != size_t(kParticles))
            {
                state.SkipWithError(("the particles did not stay: " + std::to_string(scene.system ? scene.system->GetParticleCount() : 0)).c_str());
                return;
            }
            double budgeted = 0, everyRay = 0;
            // Taken after the warm-up, so the rays cast in those frames are left out of the
            // average.
            const uint64_t raysBefore = scene.system->GetCollisionModule().GetCounters().raysCast;
            for (auto _ : state)
            {
                budgeted += scene.Block(1);
                // Keeps the full ray block out of the time the library reports, which is then that
                // of the budgeted block. Block measures itself with its own clock, so the pause
                // does not affect everyRay.
                state.PauseTiming();
                everyRay += scene.Block(0);
                state.ResumeTiming();
            }
            const CollisionModule::Counters& counters = scene.system->GetCollisionModule().GetCounters();
            state.counters["rays_per_frame"] =
                double(counters.raysCast - raysBefore) / double(2 * kFramesPerBlock * state.iterations());
            state.counters["particles"] = double(scene.system->GetParticleCount());
            state.counters["every_ray_over_budgeted_time"] = budgeted > 0 ? everyRay / budgeted : 0;
            // Counts only the budgeted frames, in keeping with the time that was not paused.
            state.SetItemsProcessed(state.iterations() * kFramesPerBlock);
        }
        if (!hadScheduler)
            DestroyJobScheduler();
    }
    BENCHMARK(BM_WorldCollisionOf2000ParticlesBudgetedAgainstEveryRay)->Unit(benchmark::kMillisecond);
}
