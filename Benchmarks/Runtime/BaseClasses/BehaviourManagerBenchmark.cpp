// One update pass over 10,000 joined behaviours against a plain loop of virtual calls over the same
// behaviours, in the same run.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <vector>

#include "Runtime/BaseClasses/Behaviour.h"
#include "Runtime/BaseClasses/BehaviourManager.h"
#include "Benchmarks/Common/BenchTiming.h"

namespace
{
    using NerraBench::Seconds;
    // Update is a bare increment, so the timings show the cost of reaching it and not of the work
    // done. The two manager hooks are empty, which leaves joining and leaving the manager to the
    // benchmark.
    class CountingBehaviour : public Behaviour
    {
    public:
        explicit CountingBehaviour(MemoryLabel label) : Behaviour(label), node(this) {}
        void Update() override { ++count; }
        void AddToManager() override {}
        void RemoveFromManager() override {}

        BehaviourListNode node;
        int count = 0;
    };


    void BM_BehaviourPass(benchmark::State& state)
    {
        const int count = int(state.range(0));
        std::vector<std::unique_ptr<CountingBehaviour>> behaviours;
        BehaviourManager manager;
        for (int i = 0; i < count; ++i)
        {
            behaviours.emplace_back(new CountingBehaviour(kMemBaseObject));
            // The orders cycle through -1, 0, 1, so neighbours in creation order land in different
            // orders. Each behaviour is on the heap, so its node stays put while the vector grows.
            manager.AddBehaviour(behaviours.back()->node, (i % 3) - 1);
        }
        std::vector<Behaviour*> plain;
        for (auto& behaviour : behaviours)
            plain.push_back(behaviour.get());
        // An untimed pass first, so that any first-pass cost stays out of the figures.
        manager.Update();

        double ours = 0.0;
        double baseline = 0.0;
        for (auto _ : state)
        {
            const auto a = std::chrono::steady_clock::now();
            manager.Update();
            // The middle stamp ends one measurement and starts the other, so both loops run back
            // to back in every iteration.
            const auto b = std::chrono::steady_clock::now();
            for (Behaviour* behaviour : plain)
                behaviour->Update();
            const auto c = std::chrono::steady_clock::now();
            ours += Seconds(a, b);
            baseline += Seconds(b, c);
            benchmark::ClobberMemory();
        }
        state.counters["ns_per_behaviour"] = 1e9 * ours / double(state.iterations()) / double(count);
        state.counters["plain_ns_per_call"] = 1e9 * baseline / double(state.iterations()) / double(count);
        state.counters["ours_over_plain"] = baseline > 0 ? ours / baseline : 0;
        // The nodes leave the manager while both it and the behaviours still exist.
        for (auto& behaviour : behaviours)
            BaseBehaviourManager::RemoveBehaviour(behaviour->node);
    }
    BENCHMARK(BM_BehaviourPass)->Arg(10000);
}
