// The input camera's ray cast of one pointer through two cameras over 200 box colliders stacked along the ray
// (the first camera sees none of them, the second all): its own cast, which reuses one hit list, scratch entry
// and comparison, against the same cast making a new list and comparison per call, in the same run.

#include <benchmark/benchmark.h>

#include "Benchmarks/Common/BenchTiming.h"
#include "Benchmarks/Scripts/ScriptsBenchRuntime.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Camera/CameraRegistry.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Physics/PhysicsManager.h"

namespace
{
    ScriptingMethod* ProbeMethod(const char* name) { return ScriptProbeMethod("UICameraRaycastProbe", name); }

    bool EnsureBenchPhysics()
    {
        if (GetManagerFromContext(ManagerContext::kPhysicsManager) != nullptr)
            return true;
        InitializePhysics();
        auto* manager = static_cast<PhysicsManager*>(
            Object::Produce(ClassID::PhysicsManager, 0, kMemManager, kCreateObjectDefault));
        if (manager == nullptr)
            return false;
        manager->Reset();
        SetManagerInContext(ManagerContext::kPhysicsManager, manager);
        return true;
    }

    // The input camera reads the mouse position when it wakes.
    bool EnsureBenchInput()
    {
        if (GetManagerFromContext(ManagerContext::kInputManager) != nullptr)
            return true;
        auto* input = static_cast<InputManager*>(
            Object::Produce(ClassID::InputManager, 0, kMemManager, kCreateObjectDefault));
        if (input == nullptr)
            return false;
        input->Reset();
        SetManagerInContext(ManagerContext::kInputManager, input);
        return true;
    }

    void PointerRaycastOverTwoCameras(benchmark::State& state)
    {
        ScriptingMethod* build = ProbeMethod("Build");
        ScriptingMethod* reused = ProbeMethod("ReusedCasts");
        ScriptingMethod* fresh = ProbeMethod("FreshListCasts");
        if (build == nullptr || reused == nullptr || fresh == nullptr || !EnsureBenchTimeManager() ||
            !EnsureBenchPhysics() || !EnsureBenchInput())
            return state.SkipWithError("runtime, physics or input camera probe not ready");
        // The window the cameras' viewports are fractions of.
        GetCameraRegistry().SetWindowRect(Rectf(0.0f, 0.0f, 128.0f, 128.0f));
        MonoObject* made = ScriptingInvocation(build).Invoke();
        if (!AnsweredTrue(made))
            return state.SkipWithError("the ray cast found nothing or the two casts disagree");
        InvokeWithCount(reused, 1);
        InvokeWithCount(fresh, 1);
        NerraBench::CompareInBlocks(state, 1, 1, "cast", "fresh_list_over_reused_list",
            [reused] { InvokeWithCount(reused, 1); }, [fresh] { InvokeWithCount(fresh, 1); });
    }
}

BENCHMARK(PointerRaycastOverTwoCameras);
