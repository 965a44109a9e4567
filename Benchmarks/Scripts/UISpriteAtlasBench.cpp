// Sprite lookups by name on an atlas of 500 sprites: through the atlas's name index against the linear
// search of the same list, managed loops of the probe alternated in the same run (500 lookups a call).

#include <benchmark/benchmark.h>

#include "Benchmarks/Common/BenchTiming.h"
#include "Benchmarks/Scripts/ScriptsBenchRuntime.h"

namespace
{
    ScriptingMethod* ProbeMethod(const char* name) { return ScriptProbeMethod("UISpriteAtlasProbe", name); }

    int Lookups(ScriptingMethod* loop)
    {
        return InvokeIntWithCount(loop, 1);
    }

    void SpriteLookupByName(benchmark::State& state)
    {
        ScriptingMethod* build = ProbeMethod("Build");
        ScriptingMethod* indexed = ProbeMethod("IndexedLookups");
        ScriptingMethod* linear = ProbeMethod("LinearLookups");
        if (build == nullptr || indexed == nullptr || linear == nullptr)
            return state.SkipWithError("runtime or sprite atlas probe not ready");
        MonoObject* built = ScriptingInvocation(build).Invoke();
        if (!AnsweredTrue(built))
            return state.SkipWithError("the atlas could not be made");
        // Both find every sprite: the sum of 0..499.
        if (Lookups(indexed) != 499 * 500 / 2 || Lookups(linear) != 499 * 500 / 2)
            return state.SkipWithError("a lookup missed a sprite");
        NerraBench::CompareInBlocks(state, 1, 500, "lookup", "linear_over_indexed_lookup",
            [indexed] { Lookups(indexed); }, [linear] { Lookups(linear); });
    }
}

BENCHMARK(SpriteLookupByName);
