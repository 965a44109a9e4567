// The main-thread queue with 1 000 pending items: a drain (every item ticked) against a loop adding the
// frame time to 1 000 floats, and a queuing whose duplicate scan runs through all of them against an add to
// a list under a monitor lock; managed loops alternated in the same run.

#include <benchmark/benchmark.h>

#include "Benchmarks/Common/BenchTiming.h"
#include "Benchmarks/Scripts/ScriptsBenchRuntime.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Misc/TimeManager.h"

namespace
{
    ScriptingMethod* ProbeMethod(const char* name)
    {
        MonoClass* probe = ScriptProbeClass("ThreadPoolingProbe");
        return probe ? StartScriptsBenchRuntime()->GetScriptingMethodRegistry().GetMethod(probe, name) : nullptr;
    }

    void RunLoop(ScriptingMethod* loop, int count)
    {
        ScriptingInvocation invocation(loop);
        invocation.AddInt(count);
        benchmark::DoNotOptimize(invocation.Invoke());
    }

    // The frame clock the drain and its baseline read.
    bool EnsureTimeManager()
    {
        if (GetManagerFromContext(ManagerContext::kTimeManager) != nullptr)
            return true;
        TimeManager* time = static_cast<TimeManager*>(ProduceObjectOfClass<TimeManager>(kMemManager, 0));
        if (time == nullptr)
            return false;
        time->AssignNewInstanceID();
        SetManagerInContext(ManagerContext::kTimeManager, time);
        return true;
    }

    void Compare(benchmark::State& state, const char* ours, const char* baseline, int count, const char* unit,
        const char* ratio)
    {
        ScriptingMethod* fill = ProbeMethod("Fill");
        ScriptingMethod* measured = ProbeMethod(ours);
        ScriptingMethod* against = ProbeMethod(baseline);
        if (fill == nullptr || measured == nullptr || against == nullptr || !EnsureTimeManager())
            return state.SkipWithError("runtime or thread pooling probe not ready");
        benchmark::DoNotOptimize(ScriptingInvocation(fill).Invoke());
        // Both loops once before timing, so that neither pays for compiling its methods.
        RunLoop(measured, count);
        RunLoop(against, count);
        NerraBench::CompareInBlocks(state, 1, count, unit, ratio, [measured, count] { RunLoop(measured, count); },
            [against, count] { RunLoop(against, count); });
    }

    void DrainOfThousandPending(benchmark::State& state)
    {
        Compare(state, "Drain", "AddFrameTime", 100, "drain", "float_loop_over_drain");
    }

    void QueueWithThousandPending(benchmark::State& state)
    {
        Compare(state, "QueueDuplicate", "AddUnderLock", 1000, "queue", "locked_add_over_queue");
    }
}

BENCHMARK(DrainOfThousandPending);
BENCHMARK(QueueWithThousandPending);
