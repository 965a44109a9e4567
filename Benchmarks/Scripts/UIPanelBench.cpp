// Panel updates, managed loops of the probe alternated in the same run: 1,000 widgets that did not move
// against the same update with every widget's transform reporting a change (the movement check the change
// flag lets a still widget skip); 500 widgets in 10 batches with one widget changing per frame against
// the same frames rebuilding every batch.

#include <benchmark/benchmark.h>

#include "Benchmarks/Common/BenchTiming.h"
#include "Benchmarks/Scripts/ScriptsBenchRuntime.h"
#include "Runtime/Misc/DelayedCallManager.h"
#include "Runtime/Mono/ManagedWrappers.h"
#include "Runtime/Shaders/Shader.h"

namespace
{
    ScriptingMethod* ProbeMethod(const char* name) { return ScriptProbeMethod("UIPanelProbe", name); }

    bool AnswersTrue(ScriptingMethod* method)
    {
        return AnsweredTrue(ScriptingInvocation(method).Invoke());
    }

    void PanelFrameOfStillWidgets(benchmark::State& state)
    {
        ScriptingMethod* build = ProbeMethod("BuildStill");
        ScriptingMethod* still = ProbeMethod("StillFrames");
        ScriptingMethod* flagged = ProbeMethod("FlaggedFrames");
        ScriptingMethod* noneMoved = ProbeMethod("NoneMoved");
        if (build == nullptr || still == nullptr || flagged == nullptr || noneMoved == nullptr ||
            !EnsureBenchTimeManager())
            return state.SkipWithError("runtime or UI panel probe not ready");
        if (!AnswersTrue(build))
            return state.SkipWithError("the panel could not be made");
        InvokeWithCount(still, 1);
        InvokeWithCount(flagged, 1);
        if (!AnswersTrue(noneMoved))
            return state.SkipWithError("the flagged frame did not check the widgets");
        NerraBench::CompareInBlocks(state, 1, 1, "frame", "flagged_over_still_frame",
            [still] { InvokeWithCount(still, 1); }, [flagged] { InvokeWithCount(flagged, 1); });
    }

    void PanelFrameWithOneChangedWidget(benchmark::State& state)
    {
        ScriptingMethod* build = ProbeMethod("BuildDrawn");
        ScriptingMethod* one = ProbeMethod("OneChangedFrames");
        ScriptingMethod* all = ProbeMethod("RebuildAllFrames");
        if (build == nullptr || one == nullptr || all == nullptr || !EnsureBenchTimeManager())
            return state.SkipWithError("runtime or UI panel probe not ready");
        // Batches are pooled while the world plays, as in the player; a released batch's material copy goes
        // through the delayed destruction.
        SetIsWorldPlaying(true);
        if (GetDelayedCallManagerPtr() == nullptr)
        {
            auto* calls = static_cast<DelayedCallManager*>(ProduceObjectOfClass<DelayedCallManager>(kMemManager, 0));
            calls->AssignNewInstanceID();
            SetManagerInContext(ManagerContext::kDelayedCallManager, calls);
        }
        // The bench runtime loads no shader asset: an empty one made here stands for the atlas's (nothing
        // draws).
        Shader* shader = CreateObjectFromCode<Shader>(kMemShader, 0);
        if (shader == nullptr)
            return state.SkipWithError("no shader object");
        ScriptingInvocation making(build);
        making.AddObject(GetOrCreateManagedWrapper(shader));
        MonoObject* made = making.Invoke();
        if (!AnsweredTrue(made))
            return state.SkipWithError("the drawn panel could not be made in 10 batches");
        InvokeWithCount(one, 1);
        InvokeWithCount(all, 1);
        NerraBench::CompareInBlocks(state, 1, 1, "frame", "rebuild_all_over_one_changed_frame",
            [one] { InvokeWithCount(one, 1); }, [all] { InvokeWithCount(all, 1); });
    }
}

BENCHMARK(PanelFrameOfStillWidgets);
BENCHMARK(PanelFrameWithOneChangedWidget);
