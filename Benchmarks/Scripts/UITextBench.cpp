// A label's 2,000-character text with colour tags, bold runs and wrapping laid out into quads by the text
// engine, against appending as many constant quads to the same pre-grown lists: the cost of the layout
// over the bare writes of its output. Managed loops of the probe, alternated in the same run.

#include <benchmark/benchmark.h>

#include "Benchmarks/Common/BenchTiming.h"
#include "Benchmarks/Scripts/ScriptsBenchRuntime.h"

namespace
{
    ScriptingMethod* ProbeMethod(const char* name) { return ScriptProbeMethod("UITextProbe", name); }

    int Call(ScriptingMethod* method)
    {
        return AnsweredInt(ScriptingInvocation(method).Invoke());
    }

    void LabelGeometryOfALongText(benchmark::State& state)
    {
        ScriptingMethod* build = ProbeMethod("Build");
        ScriptingMethod* layOut = ProbeMethod("LayOut");
        ScriptingMethod* constant = ProbeMethod("Constant");
        if (build == nullptr || layOut == nullptr || constant == nullptr)
            return state.SkipWithError("runtime or UI text probe not ready");
        MonoObject* built = ScriptingInvocation(build).Invoke();
        if (!AnsweredTrue(built))
            return state.SkipWithError("the font could not be made");
        const int vertices = Call(layOut);
        if (vertices <= 0 || Call(constant) != vertices)
            return state.SkipWithError("the text laid out no quads");
        NerraBench::CompareInBlocks(state, 1, 1, "text", "constant_over_layout",
            [layOut] { Call(layOut); }, [constant] { Call(constant); });
        state.counters["vertices"] = vertices;
    }
}

BENCHMARK(LabelGeometryOfALongText);
