// Native-to-managed call overhead: a ScriptingInvocation per call against a managed loop that calls
// the same method, measured in the same run. Needs the build's Managed folder (the build paths file's "managed").

#include <benchmark/benchmark.h>

#include "Benchmarks/Common/BenchTiming.h"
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

    struct PerCall
    {
        double wall;
        double cpu;
    };

    PerCall ManagedNanosecondsPerCall(ScriptingMethod* loop)
    {
        PerCall best{ 0, 0 };
        for (int round = 0; round < 5; ++round)
        {
            ScriptingInvocation invocation(loop);
            invocation.AddInt(kBatch);
            const NerraBench::Stopwatch start;
            benchmark::DoNotOptimize(invocation.Invoke());
            const double wall = start.WallNanoseconds(), cpu = start.CpuNanoseconds();
            if (round == 0 || wall < best.wall)
                best.wall = wall;
            if (round == 0 || cpu < best.cpu)
                best.cpu = cpu;
        }
        return PerCall{ best.wall / kBatch, best.cpu / kBatch };
    }

    // Our figure (ns per call through ScriptingInvocation) beside the managed loop's, as a ratio of
    // wall-clock times and one of CPU times.
    template<class Call>
    void MeasureAgainstManagedLoop(benchmark::State& state, ScriptingMethod* loop, Call call)
    {
        const NerraBench::Stopwatch start;
        for (auto _ : state)
            call();
        const double iterations = double(state.iterations());
        const PerCall ours{ start.WallNanoseconds() / iterations, start.CpuNanoseconds() / iterations };
        const PerCall managed = ManagedNanosecondsPerCall(loop);
        state.counters["ns_per_invocation"] = ours.wall;
        state.counters["ns_per_managed_call"] = managed.wall;
        state.counters["ratio"] = managed.wall > 0 ? ours.wall / managed.wall : 0;
        state.counters["cpu_ratio"] = managed.cpu > 0 ? ours.cpu / managed.cpu : 0;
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
