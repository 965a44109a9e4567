// "Update" of script behaviours through the behaviour manager and the message cache (direct entries, as
// the player calls them), against the same passes through mono_runtime_invoke and a managed loop calling
// the same methods; component search by type from a script and natively against the plain native search.
// Needs the build's Managed folder (the build paths file's "managed").

#include <benchmark/benchmark.h>

#include <mono/metadata/object.h>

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
    // These three are filled in by StartRuntime and may be used only after it has returned true.
    MonoClass* s_Updater = nullptr;
    ScriptingMethod* s_Loop = nullptr;
    MonoScript* s_Script = nullptr;

    // The work is done in the initializer of a static, so it happens on the first call only. A
    // failure is remembered as well: later calls return false without another attempt.
    bool StartRuntime()
    {
        static bool started = [] {
            MonoManager* manager = StartBenchRuntime();
            // Index 2 is the first game assembly, after the engine's two entries in the name list.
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

    // The transform is attached first and so takes index 0. A behaviour added next gets index 1,
    // which BM_BehaviourManagerUpdate relies on.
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

    // The script is set before the component is attached, because the game object is already
    // active by then and the behaviour should join it with its class known.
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
            // The array is held from native memory through a raw pointer, which the collector does
            // not track. The pinned handle keeps the array alive and in place until the destructor
            // frees it.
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
        // Deactivates each object before taking it apart, then removes components from the end, so
        // that no index shifts and the transform at index 0 goes last.
        ~Scene()
        {
            for (Nerra::GameObject* gameObject : objects)
            {
                gameObject->Deactivate();
                while (gameObject->GetComponentCount() > 0)
                {
                    // The pointer has to be fetched before the detach, as the component can no
                    // longer be found through the game object afterwards.
                    Nerra::Component* component = gameObject->GetComponentPtrAtIndex(gameObject->GetComponentCount() - 1);
                    gameObject->DetachComponentAt(gameObject->GetComponentCount() - 1);
                    DeleteObject(component);
                }
                DeleteObject(gameObject);
            }
            // Freed last; the instances pointer must not be used from here on.
            ScriptingGCHandleFree(handle);
        }
    };

    // Times one call of the managed loop over the whole array and keeps the fastest of 20. The
    // invocation and its argument are prepared before the clock starts, so only the call itself
    // counts.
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
            // The first round is taken unconditionally, because best starts at 0 and no measured
            // time would be below that.
            if (round == 0 || ns < best)
                best = ns;
        }
        return best;
    }

    // Takes no scene: it times whatever behaviours are registered with the manager at that moment,
    // so the scene to be measured must be alive.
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
        // Built after the runtime check, since it needs the script class. Its constructor has
        // already run one update, so the start messages stay out of the figures below.
        Scene scene(int(state.range(0)));
        const double managed = ManagedNanosecondsPerPass(scene.instances);
        // The same passes with Update called through mono_runtime_invoke: the method handle without
        // its direct entry.
        ScriptingMethod* update = static_cast<MonoBehaviour*>(
            scene.objects[0]->GetComponentPtrAtIndex(1))->GetMethod(kUpdate);
        // The entry is saved, cleared for one set of passes and put back before the main loop.
        // Without the restore, the loop and the final figure would also go through
        // mono_runtime_invoke.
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
        // Above 1 means that the manager is slower than the managed loop: 30,000 ns against 10,000
        // ns gives 3.
        state.counters["ratio"] = ours / managed;
        state.counters["ratio_to_runtime_invoke"] = ours / invoked;
        std::printf("Update of %lld behaviours (%s): %.0f ns per pass, through mono_runtime_invoke %.0f ns, managed "
                    "loop %.0f ns; ratio to managed %.2f (runtime invoke %.2f), ratio to runtime invoke %.2f\n",
            static_cast<long long>(state.range(0)), directEntry ? "direct entry" : "no direct entry", ours, invoked,
            managed, ours / managed, invoked / managed, ours / invoked);
    }
    BENCHMARK(BM_BehaviourManagerUpdate)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

    // Best of a few timed runs of fn(rounds), in nanoseconds per round; the machine is shared.
    template<class Fn>
    double BestNanosecondsPerRound(int rounds, Fn&& fn)
    {
        // The function gets the round count and must do all the rounds itself, so the clock is
        // read only twice per run. A run of 2,000,000 ns over 200,000 rounds gives 10 ns per
        // round.
        double best = 0;
        for (int run = 0; run < 7; ++run)
        {
            const NerraBench::Stopwatch watch;
            fn(rounds);
            const double ns = watch.WallNanoseconds() / rounds;
            if (run == 0 || ns < best)
                best = ns;
        }
        return best;
    }

    // A pair of searches by type (a script class and Transform) on a game object whose wanted behaviour
    // comes first (arg 0) or behind 8 script components of another class (arg 1): from a script
    // through GameObject.GetComponent(Type), and the engine's search called natively, against the
    // native search by class id over as many components.
    void BM_GetComponentByType(benchmark::State& state)
    {
        if (!StartRuntime())
        {
            state.SkipWithError("script runtime did not start");
            return;
        }
        // A script class other than the wanted one, so that a search by type has to pass over its
        // components.
        MonoClass* bystander = BenchScriptClass("BenchBystander");
        MonoScript* bystanderScript = bystander ? CreateMonoScriptForClass(bystander) : nullptr;
        ScriptingMethod* findPairs = GetMonoManager().GetScriptingMethodRegistry().GetMethod(s_Updater, "FindPairs");
        if (bystanderScript == nullptr || findPairs == nullptr)
        {
            state.SkipWithError("the search scripts are missing");
            return;
        }
        // Order of components with arg 1: transform at 0, bystanders at 1 to 8, the wanted
        // behaviour at 9 and the native target at 10. With arg 0 the wanted behaviour is at 1 and
        // the native target at 2.
        const bool behind = state.range(0) != 0;
        Nerra::GameObject* gameObject = NewGameObject();
        if (behind)
            for (int i = 0; i < 8; ++i)
            {
                MonoBehaviour* other = static_cast<MonoBehaviour*>(
                    Object::Produce(ClassID::MonoBehaviour, 0, kMemBaseObject, kCreateObjectDefault));
                other->Reset();
                other->SetScript(PPtr<MonoScript>(bystanderScript));
                gameObject->AttachComponent(*other);
            }
        AddBehaviour(*gameObject);
        // The native baseline's target sits behind every behaviour; first, it is the first behaviour.
        Nerra::Component* last = static_cast<Nerra::Component*>(
            Object::Produce(ClassID::FlareLayer, 0, kMemBaseObject, kCreateObjectDefault));
        if (last == nullptr)
        {
            state.SkipWithError("the native component could not be made");
            return;
        }
        last->Reset();
        gameObject->AttachComponent(*last);
        // By class id, all script components are MonoBehaviour, so with bystanders present that
        // search would stop at the first of them. Looking for FlareLayer makes it pass all nine
        // behaviours instead.
        const int nativeTarget = behind ? ClassID::FlareLayer : ClassID::MonoBehaviour;
        MonoObject* type = GetSystemTypeForClass(s_Updater);
        MonoObject* transformType = GetSystemTypeForClass(GetMonoManager().GetEngineClass("Transform", false));
        // The script can only take a managed object, so the game object is handed over through its
        // wrapper.
        MonoObject* wrapper = GetOrCreateManagedWrapper(gameObject);

        constexpr int kRounds = 200000;
        const double native = BestNanosecondsPerRound(kRounds, [&](int rounds) {
            for (int i = 0; i < rounds; ++i)
            {
                // One round is a pair of searches, the wanted component and then the transform,
                // and the other two sides do the same pair. The results are kept observable so the
                // searches are not optimized away.
                benchmark::DoNotOptimize(gameObject->GetComponentDerived(nativeTarget));
                benchmark::DoNotOptimize(gameObject->GetComponentExact(ClassID::Transform));
            }
        });
        const double engine = BestNanosecondsPerRound(kRounds, [&](int rounds) {
            for (int i = 0; i < rounds; ++i)
            {
                benchmark::DoNotOptimize(GetComponentOfType(*gameObject, type));
                benchmark::DoNotOptimize(GetComponentOfType(*gameObject, transformType));
            }
        });
        // Written by each call of the script lambda below, so it holds the count of the latest
        // call only.
        int found = 0;
        const auto script = [&](int rounds) {
            // One invocation runs all the rounds inside the script, which spreads the cost of
            // entering managed code: over 200,000 rounds it hardly shows in the time per pair.
            ScriptingInvocation invocation(findPairs);
            invocation.AddObject(wrapper);
            invocation.AddObject(type);
            invocation.AddObject(transformType);
            invocation.AddInt(rounds);
            MonoObject* result = invocation.Invoke();
            // The integer comes back boxed. A null result becomes -1, which cannot match the
            // expected count.
            found = result ? *static_cast<int*>(mono_object_unbox(result)) : -1;
        };
        for (auto _ : state)
            script(1000);
        // Two hits per round over 1,000 rounds make 2,000; finding just one of the pair would give
        // 1,000 and end in the error. The check has to come before the timing below, which runs
        // 200,000 rounds and overwrites the count.
        if (found != 2000)
        {
            state.SkipWithError("the script did not find both components");
            return;
        }
        // Timed apart from the main loop with the same round count as the two native sides, so the
        // three figures can be divided by one another.
        const double ours = BestNanosecondsPerRound(kRounds, script);
        state.counters["script_ns_per_pair"] = ours;
        state.counters["engine_call_ns_per_pair"] = engine;
        state.counters["native_ns_per_pair"] = native;
        state.counters["ratio"] = ours / native;
        std::printf("GetComponent(Type) pair (script class %s, and Transform): from a script %.1f ns, the engine's "
                    "search called natively %.1f ns, native by class id %.1f ns; ratio to native %.2f (goal <= 10), "
                    "engine call to native %.2f\n",
            behind ? "behind 8 other script components" : "first", ours, engine, native, ours / native,
            engine / native);
    }
    // The iteration count is fixed, so the library does not call the body again and again to find
    // one; each call would repeat the three long timings.
    BENCHMARK(BM_GetComponentByType)->Arg(0)->Arg(1)->Iterations(20);
}

