// One frame of input processing with the fifteen default axes, against the same frame with no axes
// (only the any-joystick merge).
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Misc/TimeManager.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include "Benchmarks/Common/BenchTiming.h"

namespace
{
    using NerraBench::Seconds;

    void BM_ProcessInputDefaultAxes(benchmark::State& state)
    {
        InputManager* axes = static_cast<InputManager*>(ProduceObjectOfClass<InputManager>(kMemManager, 0));
        InputManager* empty = static_cast<InputManager*>(ProduceObjectOfClass<InputManager>(kMemManager, 0));
        TimeManager* time = static_cast<TimeManager*>(ProduceObjectOfClass<TimeManager>(kMemManager, 0));
        empty->GetAxes().clear();
        SetManagerInContext(ManagerContext::kTimeManager, time);
        time->SetTime(0.016);
        axes->SetKeyState(KeyNameToKeyCode("right"), true);
        axes->SetJoystickPosition(1, 1, 0.5f);
        empty->SetJoystickPosition(1, 1, 0.5f);

        SetManagerInContext(ManagerContext::kInputManager, axes);
        auto start = std::chrono::steady_clock::now();
        for (auto _ : state)
        {
            axes->ProcessInput();
            benchmark::DoNotOptimize(axes->GetAxes()[0].value);
        }
        const double ours = Seconds(start, std::chrono::steady_clock::now());

        SetManagerInContext(ManagerContext::kInputManager, empty);
        start = std::chrono::steady_clock::now();
        for (benchmark::IterationCount n = 0; n < state.iterations(); ++n)
        {
            empty->ProcessInput();
            benchmark::DoNotOptimize(empty->GetJoystickPosition(0, 1));
        }
        const double baseline = Seconds(start, std::chrono::steady_clock::now());

        state.counters["ns_per_frame"] = ours * 1e9 / double(state.iterations());
        state.counters["empty_frame_ns"] = baseline * 1e9 / double(state.iterations());
        state.counters["ratio_vs_empty_frame"] = baseline > 0 ? ours / baseline : 0;
        SetManagerInContext(ManagerContext::kInputManager, nullptr);
        SetManagerInContext(ManagerContext::kTimeManager, nullptr);
        delete axes;
        delete empty;
        delete time;
    }
    BENCHMARK(BM_ProcessInputDefaultAxes);
}
