// Curve evaluation inside the cached segment and at random times, against a plain binary search
// with a Hermite evaluation on every call.
#include "Runtime/Math/AnimationCurve.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <random>
#include <vector>
#include "Benchmarks/Common/BenchTiming.h"

namespace
{
    using NerraBench::Seconds;
    const int kKeyCount = 64;
    const int kTimeCount = 4096;

    AnimationCurve MakeCurve()
    {
        AnimationCurve curve;
        std::mt19937 random(1);
        std::uniform_real_distribution<float> values(-10.0f, 10.0f);
        for (int i = 0; i < kKeyCount; ++i)
        {
            Keyframe key((float)i, values(random));
            key.inSlope = values(random);
            key.outSlope = values(random);
            curve.AddKey(key);
        }
        return curve;
    }

    float BinarySearchEvaluate(const dynamic_array<Keyframe>& keys, float t)
    {
        const Keyframe* rhs = std::upper_bound(keys.begin(), keys.end(), t,
            [](float time, const Keyframe& k) { return time < k.time; });
        if (rhs == keys.begin())
            return keys[0].value;
        if (rhs == keys.end())
            return keys[keys.size() - 1].value;
        const Keyframe* lhs = rhs - 1;
        float dx = rhs->time - lhs->time;
        float u = (t - lhs->time) / dx;
        float u2 = u * u, u3 = u2 * u;
        return (2 * u3 - 3 * u2 + 1) * lhs->value + (u3 - 2 * u2 + u) * lhs->outSlope * dx
            + (3 * u2 - 2 * u3) * rhs->value + (u3 - u2) * rhs->inSlope * dx;
    }


    void RunCurveBenchmark(benchmark::State& state, const std::vector<float>& times)
    {
        AnimationCurve curve = MakeCurve();
        float sum = 0.0f;
        auto start = std::chrono::steady_clock::now();
        for (auto _ : state)
        {
            for (float t : times)
                sum += curve.Evaluate(t);
            benchmark::DoNotOptimize(sum);
        }
        double ours = Seconds(start, std::chrono::steady_clock::now());

        const dynamic_array<Keyframe>& keys = curve.GetKeys();
        start = std::chrono::steady_clock::now();
        for (benchmark::IterationCount n = 0; n < state.iterations(); ++n)
        {
            for (float t : times)
                sum += BinarySearchEvaluate(keys, t);
            benchmark::DoNotOptimize(sum);
        }
        double baseline = Seconds(start, std::chrono::steady_clock::now());

        state.counters["ns_per_eval"] = ours * 1e9 / double(state.iterations() * times.size());
        state.counters["baseline_ns_per_eval"] = baseline * 1e9 / double(state.iterations() * times.size());
        state.counters["speedup_vs_binary_search"] = ours > 0 ? baseline / ours : 0;
        state.SetItemsProcessed(state.iterations() * (int64_t)times.size());
    }

    void BM_CurveEvaluateInCachedSegment(benchmark::State& state)
    {
        // Times moving forward inside one segment, as an animation sampled frame by frame.
        std::vector<float> times(kTimeCount);
        for (int i = 0; i < kTimeCount; ++i)
            times[i] = 31.0f + float(i) / float(kTimeCount);
        RunCurveBenchmark(state, times);
    }
    BENCHMARK(BM_CurveEvaluateInCachedSegment);

    void BM_CurveEvaluateRandomTimes(benchmark::State& state)
    {
        std::mt19937 random(2);
        std::uniform_real_distribution<float> distribution(0.0f, float(kKeyCount - 1));
        std::vector<float> times(kTimeCount);
        for (float& t : times)
            t = distribution(random);
        RunCurveBenchmark(state, times);
    }
    BENCHMARK(BM_CurveEvaluateRandomTimes);
}
