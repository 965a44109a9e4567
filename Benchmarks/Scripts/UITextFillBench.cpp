// A label's fill with a ring outline (200 characters printed once, their vertices copied 16 times) against
// printing the same text 17 times into the same lists; the shrink loop of a long text from size 40, which
// tries every second size, against the same loop stepping by 1. Managed loops of the probe, alternated in
// the same run.

#include <benchmark/benchmark.h>

#include "Benchmarks/Common/BenchTiming.h"
#include "Benchmarks/Scripts/ScriptsBenchRuntime.h"

namespace
{
    ScriptingMethod* ProbeMethod(const char* name) { return ScriptProbeMethod("UITextFillProbe", name); }

    int Run(ScriptingMethod* loop)
    {
        return InvokeIntWithCount(loop, 1);
    }

    bool Built(benchmark::State& state)
    {
        ScriptingMethod* build = ProbeMethod("Build");
        if (build == nullptr || !EnsureBenchTimeManager())
        {
            state.SkipWithError("runtime or text fill probe not ready");
            return false;
        }
        MonoObject* built = ScriptingInvocation(build).Invoke();
        if (!AnsweredTrue(built))
        {
            state.SkipWithError("the ring label did not fill 17 copies of its text");
            return false;
        }
        return true;
    }

    void RingOutlineFill(benchmark::State& state)
    {
        ScriptingMethod* ring = ProbeMethod("RingFill");
        ScriptingMethod* printed = ProbeMethod("PrintSeventeenTimes");
        if (ring == nullptr || printed == nullptr || !Built(state))
            return;
        if (Run(ring) != Run(printed))
            return state.SkipWithError("the two fills made different vertex counts");
        NerraBench::CompareInBlocks(state, 1, 1, "fill", "print17_over_ring_fill",
            [ring] { Run(ring); }, [printed] { Run(printed); });
    }

    void ShrinkLoop(benchmark::State& state)
    {
        ScriptingMethod* two = ProbeMethod("ShrinkByTwo");
        ScriptingMethod* one = ProbeMethod("ShrinkByOne");
        if (two == nullptr || one == nullptr || !Built(state))
            return;
        Run(two);
        Run(one);
        NerraBench::CompareInBlocks(state, 1, 1, "process", "step1_over_step2_shrink",
            [two] { Run(two); }, [one] { Run(one); });
    }
}

BENCHMARK(RingOutlineFill);
BENCHMARK(ShrinkLoop);
