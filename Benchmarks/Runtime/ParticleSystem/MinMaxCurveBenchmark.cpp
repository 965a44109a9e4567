// A fitted three-key particle curve against the keyed evaluation of the same curve, at one million
// random times; both sides run over the same times after the same warm-up.
#include "Runtime/ParticleSystem/MinMaxCurve.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <random>
#include <vector>
#include "Benchmarks/Common/BenchTiming.h"

namespace
{
    using NerraBench::Seconds;
    const size_t kTimeCount = 1000000;

    MinMaxCurve MakeCurve()
    {
        MinMaxCurve c;
        // The keys cut the range into two unequal pieces, 0 to 0.4 and 0.4 to 1. The middle key
        // has the same slope on both sides, so the curve has no kink there.
        Keyframe a(0.0f, 0.0f), b(0.4f, 2.0f), d(1.0f, 0.5f);
        a.outSlope = 3.0f;
        b.inSlope = b.outSlope = -1.0f;
        AnimationCurve keyed;
        keyed.AddKey(a);
        keyed.AddKey(b);
        keyed.AddKey(d);
        c.maxCurve = keyed;
        c.scalar = 1.0f;
        c.minMaxState = kMMCCurve;
        // Comes last, after the curve, the scalar and the state are set. Whether the fit worked
        // shows in isOptimized, which the benchmark checks before timing.
        c.BuildPolynomials();
        return c;
    }

    std::vector<float> RandomTimes()
    {
        // The fixed seed gives the same times in every run of the same build. Being unsorted, they
        // jump between the two pieces of the curve, with about 40 in 100 falling before the middle
        // key.
        std::mt19937 random(7);
        std::uniform_real_distribution<float> times(0.0f, 1.0f);
        std::vector<float> out(kTimeCount);
        for (float& t : out)
            t = times(random);
        return out;
    }

    void BM_FittedCurveAgainstKeyedCurve(benchmark::State& state)
    {
        const MinMaxCurve curve = MakeCurve();
        // Without a fit there would be no polynomial side to time, so the run stops here.
        if (!curve.isOptimized)
        {
            state.SkipWithError("the curve did not fit");
            return;
        }
        const std::vector<float> times = RandomTimes();
        float sum = 0.0f;
        for (float t : times)
            sum += curve.Evaluate(t, 1.0f) + curve.maxCurve.Evaluate(t);
        benchmark::DoNotOptimize(sum);

        double fitted = 0.0, keyed = 0.0;
        for (auto _ : state)
        {
            auto start = std::chrono::steady_clock::now();
            for (float t : times)
                sum += curve.Evaluate(t, 1.0f);
            // The sum is handed to the library after each loop, so the compiler cannot drop the
            // evaluations as unused. It is never reset, as only the work of computing it matters.
            benchmark::DoNotOptimize(sum);
            fitted += Seconds(start, std::chrono::steady_clock::now());

            start = std::chrono::steady_clock::now();
            for (float t : times)
                sum += curve.maxCurve.Evaluate(t);
            benchmark::DoNotOptimize(sum);
            keyed += Seconds(start, std::chrono::steady_clock::now());
        }
        // One iteration makes a million evaluations on each side. If the fitted loop takes 0.004
        // seconds in a single iteration, the figure is 4 ns per evaluation. A speedup above 1
        // means the fitted curve is the faster.
        const double evaluations = double(state.iterations()) * double(times.size());
        state.counters["fitted_ns_per_eval"] = fitted * 1e9 / evaluations;
        state.counters["keyed_ns_per_eval"] = keyed * 1e9 / evaluations;
        state.counters["speedup_vs_keyed"] = fitted > 0 ? keyed / fitted : 0;
    }
}

BENCHMARK(BM_FittedCurveAgainstKeyedCurve)->Unit(benchmark::kMillisecond);
