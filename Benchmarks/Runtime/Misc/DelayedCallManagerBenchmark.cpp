// A DelayedCallManager pass over 10,000 queued calls of which 10 are due, against a naive pass that
// tests every queued call, in the same run.
#include <benchmark/benchmark.h>

#include <vector>

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/ObjectModelRuntime.h"
#include "Runtime/Misc/DelayedCallManager.h"
#include "Runtime/Misc/TimeManager.h"
#include "Benchmarks/Common/BenchTiming.h"

namespace
{
    using NerraBench::Seconds;
    // Nothing here advances this value, so the clock stands still and the calls queued far ahead
    // do not come due during the run.
    double s_Now = 0.0;
    double Clock() { return s_Now; }
    int s_Calls = 0;

    // The callback does as little as possible, so that a pass measures the queue and not the work
    // of the calls.
    void Count(Object*, void*) { ++s_Calls; }


    // Only what the naive test reads: due time, mode bits and the target's ID.
    struct NaiveCall
    {
        float time;
        int mode;
        int objectID;
    };

    void BM_DelayedCallPass(benchmark::State& state)
    {
        // The library may call this function several times while it looks for an iteration count,
        // but the object model is to be initialized once per process.
        static bool initialized = false;
        if (!initialized)
        {
            initialized = true;
            InitializeObjectModelRuntime();
        }
        // Installed before the time manager is produced, and taken out again at the end once both
        // managers are deleted.
        TimeManager::SetRealTimeFunction(&Clock);
        TimeManager* time = static_cast<TimeManager*>(ProduceObjectOfClass<TimeManager>(kMemManager, 0));
        // The time manager also serves as the target of the queued calls. It needs an ID because
        // the naive pass stores that ID and looks the object up by it.
        time->AssignNewInstanceID();
        DelayedCallManager* manager =
            static_cast<DelayedCallManager*>(ProduceObjectOfClass<DelayedCallManager>(kMemManager, 0));
        manager->AssignNewInstanceID();
        SetManagerInContext(ManagerContext::kTimeManager, time);
        SetManagerInContext(ManagerContext::kDelayedCallManager, manager);

        const int pending = int(state.range(0));
        const int due = 10;
        std::vector<NaiveCall> naive;
        // Ten calls due on every pass (queued again after each pass, outside the timing), the rest far in
        // the future.
        auto queueDue = [&] {
            for (int i = 0; i < due; ++i)
                manager->CallDelayed(&Count, time, -1.0f, nullptr, 0.0f, nullptr, 2);
        };
        queueDue();
        for (int i = 0; i < pending; ++i)
        {
            // The manager already got its ten due calls from queueDue, so only the naive list
            // receives entries here for i below 10. With 10,000 pending, both sides start with 10
            // due and 9,990 later ones; i = 10 gets the time 1010.
            const bool isDue = i < due;
            if (!isDue)
                manager->CallDelayed(&Count, time, 1000.0f + float(i), nullptr, 0.0f, nullptr, 2);
            naive.push_back({ isDue ? -1.0f : 1000.0f + float(i), 2, time->GetInstanceID() });
        }

        double ours = 0.0;
        double baseline = 0.0;
        int naiveCalls = 0;
        for (auto _ : state)
        {
            const auto a = std::chrono::steady_clock::now();
            // The mode matches the 2 given when queueing. A pass uses up the due calls, hence the
            // refill below; the naive list keeps its entries and needs none.
            manager->Update(2);
            const auto b = std::chrono::steady_clock::now();
            const float now = float(time->GetCurTime());
            for (const NaiveCall& call : naive)
            {
                // The cheap time test comes first, so the object lookup runs just for the due
                // entries. A hit is counted, without calling anything.
                if (call.time <= now && (call.mode & 2) != 0 && Object::FindLoadedObject(call.objectID) != nullptr)
                    ++naiveCalls;
            }
            const auto c = std::chrono::steady_clock::now();
            ours += Seconds(a, b);
            baseline += Seconds(b, c);
            state.PauseTiming();
            queueDue();
            state.ResumeTiming();
        }
        // Keeps the count observable, so the compiler cannot drop the naive loop.
        benchmark::DoNotOptimize(naiveCalls);
        state.counters["calls_per_pass"] = double(s_Calls) / double(state.iterations());
        state.counters["ours_ns_per_pass"] = 1e9 * ours / double(state.iterations());
        state.counters["naive_ns_per_pass"] = 1e9 * baseline / double(state.iterations());
        state.counters["naive_over_ours"] = ours > 0 ? baseline / ours : 0;
        // The queue goes before its target: after the last refill it still holds calls aimed at
        // the time manager.
        DeleteObject(manager);
        DeleteObject(time);
        TimeManager::SetRealTimeFunction(nullptr);
    }
    BENCHMARK(BM_DelayedCallPass)->Arg(10000);
}
