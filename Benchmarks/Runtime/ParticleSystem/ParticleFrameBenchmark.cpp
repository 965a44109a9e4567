// One particle frame (BeginUpdateAll, then EndUpdateAll) of 200 systems of 500 particles each, with one
// job per system on the scheduler's workers, against the same frames with every system updated one
// after another on the main thread (no scheduler). Both sides run alternately on the same systems.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <vector>

#include "Benchmarks/Common/BenchObjectModel.h"
#include "Benchmarks/Common/BenchTiming.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Misc/TimeManager.h"
#include "Runtime/ParticleSystem/ParticleSystem.h"
#include "Runtime/Threads/Jobs/JobScheduler.h"
#include "Runtime/Utilities/Log.h"

namespace
{
    // The console stays quiet while the systems are made.
    int Silent(int, const char*, va_list) { return 0; }

    using NerraBench::Seconds;

    const int kSystems = 200;
    const int kParticles = 500;
    const int kFramesPerBlock = 10;
    // The clock the time manager reads through BenchNow. It moves only when Frame adds 1/60 to it,
    // so the simulated step does not depend on how long a frame really takes.
    double g_Now = 0.0;
    double BenchNow() { return g_Now; }

    // Sets only the scalar and leaves the curve's mode as it finds it. The polynomials are rebuilt
    // last so that they follow the new value.
    void SetScalar(MinMaxCurve& curve, float value)
    {
        curve.scalar = value;
        curve.BuildPolynomials();
    }

    struct Systems
    {
        Systems()
        {
            EnsureBenchGameObjectModel();
            TimeManager::SetRealTimeFunction(&BenchNow);
            time = static_cast<TimeManager*>(Object::Produce(ClassID::TimeManager, 0, kMemBaseObject, kCreateObjectDefault));
            time->Reset();
            time->AwakeAfterLoad(0);
            SetManagerInContext(ManagerContext::kTimeManager, time);
            time->ResetTime();
            // Matches the 1/60 s that Frame adds to g_Now, so both sources of time agree on the
            // step.
            time->SetCaptureFramerate(60);
            SetIsWorldPlaying(true);
            SetConsolePrintHook(&Silent);
            for (int i = 0; i < kSystems; ++i)
            {
                Nerra::GameObject* gameObject = NewBenchGameObject("Particles", nullptr);
                ParticleSystem* system = static_cast<ParticleSystem*>(
                    AddComponentUnchecked(*gameObject, ClassID::ParticleSystem, nullptr, nullptr));
                // A system that could not be made is left out of the list, so the particle total
                // falls below 100,000 and the benchmark stops with an error before it times
                // anything.
                if (system == nullptr)
                {
                    std::fprintf(stderr, "ParticleFrameBenchmark: no particle system\n");
                    continue;
                }
                // Seeds run from 1 to 200: each system differs from the others, yet gets the same
                // seed in every run.
                system->GetMainSettings().randomSeed = uint32_t(1 + i);
                system->GetInitialModule().maxNumParticles = kParticles;
                SetScalar(system->GetInitialModule().startLifetime, 5.0f);
                // Far above what the cap lets through: 100,000 a second is about 1,666 in a frame
                // of 1/60 s, against 500 places. One frame is therefore enough to fill a system,
                // and places freed after the 5 s lifetime are soon taken again.
                SetScalar(system->GetEmissionModule().rate, 100000.0f);
                system->AwakeAfterLoad(4);
                system->Play();
                roots.push_back(gameObject);
                systems.push_back(system);
            }
            SetConsolePrintHook(nullptr);
            // Full buffers before anything is measured.
            Frame();
        }
        // The game objects go first, while the time manager is still in the context. The manager
        // is then taken out of the context before it is deleted, so the context does not keep a
        // dangling pointer.
        ~Systems()
        {
            for (Nerra::GameObject* root : roots)
                DestroyObjectChecked(root);
            SetManagerInContext(ManagerContext::kTimeManager, nullptr);
            DeleteObject(time);
            TimeManager::SetRealTimeFunction(nullptr);
        }

        // The clock and the time manager must move before BeginUpdateAll, or the systems would be
        // stepped with the previous frame's time. Both sides of the benchmark call this same
        // method; only the presence of a scheduler differs.
        void Frame()
        {
            g_Now += 1.0 / 60.0;
            time->Update();
            ParticleSystem::BeginUpdateAll();
            ParticleSystem::EndUpdateAll();
        }

        size_t Particles() const
        {
            size_t total = 0;
            for (const ParticleSystem* system : systems)
                total += system->GetParticleCount();
            return total;
        }

        TimeManager* time = nullptr;
        std::vector<Nerra::GameObject*> roots;
        std::vector<ParticleSystem*> systems;
    };

    void BM_ParticleFrameOnWorkers(benchmark::State& state)
    {
        const bool hadScheduler = GetJobScheduler() != nullptr;
        if (!hadScheduler)
            CreateJobScheduler();
        // Read now because the scheduler is destroyed and made again in the loop, and may be gone
        // by the time the counters are written.
        const int workers = GetJobScheduler()->GetWorkerCount();
        Systems systems;
        if (systems.Particles() != size_t(kSystems * kParticles))
        {
            state.SkipWithError("the systems did not fill");
            return;
        }
        double ours = 0, baseline = 0;
        for (auto _ : state)
        {
            auto start = std::chrono::steady_clock::now();
            for (int f = 0; f < kFramesPerBlock; ++f)
                systems.Frame();
            ours += Seconds(start, std::chrono::steady_clock::now());

            state.PauseTiming();
            // Without a scheduler the same Frame runs on the main thread alone. The benchmark's
            // own timer is paused, so it shows the worker side only, while the steady_clock
            // readings still time the baseline. Destroying and creating the scheduler stays
            // outside both sums.
            DestroyJobScheduler();
            start = std::chrono::steady_clock::now();
            for (int f = 0; f < kFramesPerBlock; ++f)
                systems.Frame();
            baseline += Seconds(start, std::chrono::steady_clock::now());
            CreateJobScheduler();
            state.ResumeTiming();
        }
        // Every round ends by creating a scheduler, so one is alive here. It is removed only if
        // there was none on entry.
        if (!hadScheduler)
            DestroyJobScheduler();
        state.counters["workers"] = workers;
        state.counters["particles"] = double(systems.Particles());
        // Above 1 means the workers are faster: 30 ms on the main thread against 10 ms on the
        // workers gives 3.
        state.counters["main_thread_over_workers_time"] = ours > 0 ? baseline / ours : 0;
        // An item is one system updated for one frame, so an iteration counts 200 * 10 = 2,000
        // items.
        state.SetItemsProcessed(state.iterations() * kSystems * kFramesPerBlock);
    }
    BENCHMARK(BM_ParticleFrameOnWorkers)->Unit(benchmark::kMillisecond);
}
