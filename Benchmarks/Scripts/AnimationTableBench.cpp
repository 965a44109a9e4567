// The fighters' animation table: its build (compiling and running, the first use in this process) against
// allocating as many plain objects with property tables the first time, and a private copy of a strike
// against constructing an empty animation. Needs the build's Managed folder (the build paths file's "managed").

#include <benchmark/benchmark.h>

#include <mono/metadata/object.h>

#include "Benchmarks/Common/BenchTiming.h"
#include "Benchmarks/Scripts/ScriptsBenchRuntime.h"

namespace
{
    struct Probe
    {
        ScriptingMethod* build = nullptr;
        ScriptingMethod* allocate = nullptr;
        ScriptingMethod* copy = nullptr;
        ScriptingMethod* make = nullptr;
    };

    const Probe* GetProbe()
    {
        static const Probe* probe = []() -> const Probe* {
            MonoClass* klass = ScriptProbeClass("AnimationProbe");
            if (klass == nullptr)
                return nullptr;
            ScriptingMethodRegistry& methods = StartScriptsBenchRuntime()->GetScriptingMethodRegistry();
            Probe* p = new Probe();
            p->build = methods.GetMethod(klass, "BuildTable");
            p->allocate = methods.GetMethod(klass, "AllocatePlain");
            p->copy = methods.GetMethod(klass, "CopyStrike");
            p->make = methods.GetMethod(klass, "NewAnim");
            return p->build && p->allocate && p->copy && p->make ? p : nullptr;
        }();
        return probe;
    }

    MonoObject* Call(ScriptingMethod* method, int argument = -1)
    {
        ScriptingInvocation invocation(method);
        if (argument >= 0)
            invocation.AddInt(argument);
        MonoObject* exception = nullptr;
        MonoObject* result = invocation.Invoke(&exception);
        return exception ? nullptr : result;
    }

    // Once per process: the build runs on the first use only.
    void AnimationTableBuild(benchmark::State& state)
    {
        const Probe* p = GetProbe();
        if (p == nullptr)
            return state.SkipWithError("runtime or probe not ready");
        double buildNs = 0.0, plainNs = 0.0;
        int objects = 0;
        for (auto _ : state)
        {
            NerraBench::Stopwatch build;
            MonoObject* count = Call(p->build);
            buildNs = build.CpuNanoseconds();
            if (count == nullptr)
                return state.SkipWithError("the table build raised");
            objects = *static_cast<int*>(mono_object_unbox(count));
            NerraBench::Stopwatch plain;
            benchmark::DoNotOptimize(Call(p->allocate, objects));
            plainNs = plain.CpuNanoseconds();
        }
        state.counters["objects"] = objects;
        state.counters["build_ns"] = buildNs;
        state.counters["plain_ns"] = plainNs;
        state.counters["build_over_plain"] = plainNs > 0.0 ? buildNs / plainNs : 0.0;
    }

    void CopyOfAStrike(benchmark::State& state)
    {
        const Probe* p = GetProbe();
        if (p == nullptr)
            return state.SkipWithError("runtime or probe not ready");
        // Both once before timing, so that neither pays for compiling its methods or for the build.
        Call(p->copy);
        Call(p->make);
        NerraBench::CompareInBlocks(state, 64, 1.0, "call", "empty_over_copy",
            [p] { benchmark::DoNotOptimize(Call(p->copy)); }, [p] { benchmark::DoNotOptimize(Call(p->make)); });
    }
}

BENCHMARK(AnimationTableBuild)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(CopyOfAStrike);
