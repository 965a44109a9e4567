// Native-to-managed call overhead: a ScriptingInvocation per call against a managed loop that calls
// the same method, measured in the same run. Needs the build's Managed folder (NERRA_MANAGED_DIR).

#include <benchmark/benchmark.h>

#include <chrono>

#include "Benchmarks/Runtime/Mono/BenchRuntime.h"
#include "Runtime/Mono/ScriptingInvocation.h"

namespace
{
    MonoClass* s_Probe = nullptr;
    ScriptingMethod* s_Zero = nullptr;
    ScriptingMethod* s_Add3 = nullptr;
    ScriptingMethod* s_LoopZero = nullptr;
    ScriptingMethod* s_LoopAdd3 = nullptr;

    bool StartRuntime()
    {
        static bool started = [] {
            MonoManager* manager = StartBenchRuntime();
            s_Probe = BenchScriptClass("ScriptProbe");
            if (s_Probe == nullptr)
                return false;
            ScriptingMethodRegistry& methods = manager->GetScriptingMethodRegistry();
            s_Zero = methods.GetMethod(s_Probe, "Zero");
            s_Add3 = methods.GetMethod(s_Probe, "Add3");
            s_LoopZero = methods.GetMethod(s_Probe, "LoopZero");
            s_LoopAdd3 = methods.GetMethod(s_Probe, "LoopAdd3");
            return s_Zero && s_Add3 && s_LoopZero && s_LoopAdd3;
        }();
        return started;
    }

    // The managed baseline, timed in the same run: one invocation runs a managed loop of kBatch calls.
    constexpr int kBatch = 100000;

    double ManagedNanosecondsPerCall(ScriptingMethod* loop)
    {
        double best = 0;
        for (int round = 0; round < 5; ++round)
        {
            ScriptingInvocation invocation(loop);
            invocation.AddInt(kBatch);
            const auto start = std::chrono::steady_clock::now();
            benchmark::DoNotOptimize(invocation.Invoke());
            const double ns = std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
            if (round == 0 || ns < best)
                best = ns;
        }
        return best / kBatch;
    }

    // Our figure (ns per call through ScriptingInvocation) beside the managed loop's, as a ratio.
    template<class Call>
    void MeasureAgainstManagedLoop(benchmark::State& state, ScriptingMethod* loop, Call call)
    {
        const auto start = std::chrono::steady_clock::now();
        for (auto _ : state)
            call();
        const double ours =
            std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count() /
            double(state.iterations());
        const double managed = ManagedNanosecondsPerCall(loop);
        state.counters["ns_per_invocation"] = ours;
        state.counters["ns_per_managed_call"] = managed;
        state.counters["ratio"] = managed > 0 ? ours / managed : 0;
    }

    void InvokeNoArguments(benchmark::State& state)
    {
        if (!StartRuntime())
            return state.SkipWithError("runtime not started");
        MeasureAgainstManagedLoop(state, s_LoopZero, [] {
            ScriptingInvocation invocation(s_Zero);
            benchmark::DoNotOptimize(invocation.Invoke());
        });
    }

    void InvokeThreeArguments(benchmark::State& state)
    {
        if (!StartRuntime())
            return state.SkipWithError("runtime not started");
        MeasureAgainstManagedLoop(state, s_LoopAdd3, [] {
            ScriptingInvocation invocation(s_Add3);
            invocation.AddInt(1);
            invocation.AddInt(2);
            invocation.AddInt(3);
            benchmark::DoNotOptimize(invocation.Invoke());
        });
    }
}

BENCHMARK(InvokeNoArguments);
BENCHMARK(InvokeThreeArguments);
