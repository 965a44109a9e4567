// "Update" of script behaviours through the behaviour manager and the message cache (direct entries, as
// the player calls them), against the same passes through mono_runtime_invoke and a managed loop calling
// the same methods; component search by type against the plain native search.
// Needs the build's Managed folder (NERRA_MANAGED_DIR).

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <vector>

#include "Benchmarks/Common/BenchTiming.h"
#include "Benchmarks/Runtime/Mono/BenchRuntime.h"
#include "Runtime/BaseClasses/BehaviourManager.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Mono/ManagedWrappers.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/ScriptQueries.h"
#include "Runtime/Mono/ScriptingInvocation.h"
#include "Runtime/Transform/Transform.h"

namespace
{
    MonoClass* s_Updater = nullptr;
    ScriptingMethod* s_Loop = nullptr;
    MonoScript* s_Script = nullptr;

    bool StartRuntime()
    {
        static bool started = [] {
            MonoManager* manager = StartBenchRuntime();
            MonoImage* image = manager ? manager->GetAssemblyImage(2) : nullptr;
            s_Updater = image ? mono_class_from_name(image, "Nerra.Tests", "BenchUpdater") : nullptr;
            if (s_Updater == nullptr)
                return false;
            s_Loop = manager->GetScriptingMethodRegistry().GetMethod(s_Updater, "UpdateAll");
            s_Script = CreateMonoScriptForClass(s_Updater);
            return s_Loop != nullptr && s_Script != nullptr;
        }();
        return started;
    }

    Nerra::GameObject* NewGameObject()
    {
        Nerra::GameObject* gameObject =
            static_cast<Nerra::GameObject*>(Object::Produce(ClassID::GameObject, 0, kMemBaseObject, kCreateObjectDefault));
        gameObject->Reset();
        Transform* transform =
            static_cast<Transform*>(Object::Produce(ClassID::Transform, 0, kMemBaseObject, kCreateObjectDefault));
        transform->Reset();
        gameObject->AttachComponent(*transform);
        gameObject->SetActive(true);
        return gameObject;
    }

    MonoBehaviour* AddBehaviour(Nerra::GameObject& gameObject)
    {
        MonoBehaviour* behaviour = static_cast<MonoBehaviour*>(
            Object::Produce(ClassID::MonoBehaviour, 0, kMemBaseObject, kCreateObjectDefault));
        behaviour->Reset();
        behaviour->SetScript(PPtr<MonoScript>(s_Script));
        gameObject.AttachComponent(*behaviour);
        return behaviour;
    }

    // N behaviours on N game objects, and the array of their instances for the managed loop.
    struct Scene
    {
        std::vector<Nerra::GameObject*> objects;
        MonoArray* instances = nullptr;
        int handle = 0;

        explicit Scene(int count)
        {
            instances = CreateScriptingArray(s_Updater, count);
            handle = ScriptingGCHandleNewPinned(reinterpret_cast<MonoObject*>(instances));
            for (int i = 0; i < count; ++i)
            {
                Nerra::GameObject* gameObject = NewGameObject();
                MonoBehaviour* behaviour = AddBehaviour(*gameObject);
                SetScriptingArrayElementObject(instances, i, behaviour->GetInstance());
                objects.push_back(gameObject);
            }
            // The first pass runs the start messages.
            GetBehaviourManager().Update();
        }
        ~Scene()
        {
            for (Nerra::GameObject* gameObject : objects)
            {
                gameObject->Deactivate();
                while (gameObject->GetComponentCount() > 0)
                {
                    Nerra::Component* component = gameObject->GetComponentPtrAtIndex(gameObject->GetComponentCount() - 1);
                    gameObject->DetachComponentAt(gameObject->GetComponentCount() - 1);
                    DeleteObject(component);
                }
                DeleteObject(gameObject);
            }
            ScriptingGCHandleFree(handle);
        }
    };

    double ManagedNanosecondsPerPass(MonoArray* instances)
    {
        double best = 0;
        for (int round = 0; round < 20; ++round)
        {
            ScriptingInvocation invocation(s_Loop);
            invocation.AddArray(instances);
            const auto start = std::chrono::steady_clock::now();
            benchmark::DoNotOptimize(invocation.Invoke());
            const double ns = std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
            if (round == 0 || ns < best)
                best = ns;
        }
        return best;
    }

    double ManagerNanosecondsPerPass()
    {
        double best = 0;
        for (int round = 0; round < 20; ++round)
        {
            const auto start = std::chrono::steady_clock::now();
            GetBehaviourManager().Update();
            const double ns = std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
            if (round == 0 || ns < best)
                best = ns;
        }
        return best;
    }

    void BM_BehaviourManagerUpdate(benchmark::State& state)
    {
        if (!StartRuntime())
        {
            state.SkipWithError("script runtime did not start");
            return;
        }
        Scene scene(int(state.range(0)));
        const double managed = ManagedNanosecondsPerPass(scene.instances);
        // The same passes with Update called through mono_runtime_invoke: the method handle without
        // its direct entry.
        ScriptingMethod* update = static_cast<MonoBehaviour*>(
            scene.objects[0]->GetComponentPtrAtIndex(1))->GetMethod(kUpdate);
        void* const directEntry = update->directEntry;
        update->directEntry = nullptr;
        const double invoked = ManagerNanosecondsPerPass();
        update->directEntry = directEntry;

        for (auto _ : state)
            GetBehaviourManager().Update();
        // Best passes on all three sides: the machine is shared, and a mean of wall times would count
        // the time this thread did not run.
        const double ours = ManagerNanosecondsPerPass();
        state.counters["ours_ns_per_pass"] = ours;
        state.counters["runtime_invoke_ns_per_pass"] = invoked;
        state.counters["managed_loop_ns_per_pass"] = managed;
        state.counters["ratio"] = ours / managed;
        state.counters["ratio_to_runtime_invoke"] = ours / invoked;
        std::printf("Update of %lld behaviours (%s): %.0f ns per pass, through mono_runtime_invoke %.0f ns, managed "
                    "loop %.0f ns; ratio to managed %.2f (runtime invoke %.2f), ratio to runtime invoke %.2f\n",
            static_cast<long long>(state.range(0)), directEntry ? "direct entry" : "no direct entry", ours, invoked,
            managed, ours / managed, invoked / managed, ours / invoked);
    }
    BENCHMARK(BM_BehaviourManagerUpdate)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

    void BM_GetComponentByType(benchmark::State& state)
    {
        if (!StartRuntime())
        {
            state.SkipWithError("script runtime did not start");
            return;
        }
        Nerra::GameObject* gameObject = NewGameObject();
        for (int i = 0; i < 8; ++i)
            AddBehaviour(*gameObject);
        MonoObject* type = GetSystemTypeForClass(s_Updater);
        MonoObject* transformType = GetSystemTypeForClass(GetMonoManager().GetEngineClass("Transform", false));

        // The baseline: the native search for the same components by class id.
        constexpr int kRounds = 100000;
        const NerraBench::Stopwatch nativeStart;
        for (int i = 0; i < kRounds; ++i)
        {
            benchmark::DoNotOptimize(gameObject->GetComponentDerived(ClassID::MonoBehaviour));
            benchmark::DoNotOptimize(gameObject->GetComponentExact(ClassID::Transform));
        }
        const double native = nativeStart.WallNanoseconds() / kRounds;
        const double nativeCpu = nativeStart.CpuNanoseconds() / kRounds;

        const NerraBench::Stopwatch start;
        for (auto _ : state)
        {
            benchmark::DoNotOptimize(GetComponentOfType(*gameObject, type));
            benchmark::DoNotOptimize(GetComponentOfType(*gameObject, transformType));
        }
        const double ours = start.WallNanoseconds() / double(state.iterations());
        const double oursCpu = start.CpuNanoseconds() / double(state.iterations());
        state.counters["ours_ns"] = ours;
        state.counters["native_ns"] = native;
        state.counters["ratio"] = ours / native;
        state.counters["cpu_ratio"] = oursCpu / nativeCpu;
        std::printf("GetComponent by type (script and Transform): %.0f ns, native by class id %.0f ns, ratio %.2f "
                    "(CPU time: %.1f ns, %.1f ns, ratio %.2f)\n",
            ours, native, ours / native, oursCpu, nativeCpu, oursCpu / nativeCpu);
    }
    BENCHMARK(BM_GetComponentByType);
}

