// The value blend of four clips (200 values of every blended class) and 10,000 normalisations,
// each against the same arithmetic with 1.0f / std::sqrt in place of the refined estimate.
#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

#include "Benchmarks/Common/BenchTiming.h"
#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/Animation/kintra/ValueArrayBlend.h"

using namespace kintra;

namespace
{
    using NerraBench::Seconds;

    // One blend covers six classes of 200 values each, 1,200 in all; the fill loops and the type
    // list both rely on this one number.
    constexpr uint32_t kValuesPerClass = 200;
    constexpr uint32_t kSources = 4;
    constexpr int kNormalisations = 10000;

    // The vector must not be zero, because 1 / sqrt(0) is infinite and infinity times 0 gives NaN.
    // For (0, 3, 0, 4) the dot product is 25, the factor 0.2 and the result (0, 0.6, 0, 0.8).
    float4 NormalizeWithSqrt(const float4& v) { return v * (1.0f / std::sqrt(dot(v, v))); }

    // The blend written plainly, normalising with a division and square root.
    void BaselineBlend(const ValueArray* defaults, ValueArray* output, const ValueArray* const* sources,
        const float* weights, uint32_t n)
    {
        // One pass finds both the weight total and the heaviest source. The strict comparison
        // keeps the first of equal weights; 0.1, 0.2, 0.3, 0.4 picks source 3.
        float sum = 0.0f;
        uint32_t heaviest = 0;
        for (uint32_t k = 0; k < n; ++k)
        {
            sum += weights[k];
            if (weights[k] > weights[heaviest])
                heaviest = k;
        }
        // The defaults fill up whatever the weights leave short of one: a sum of 0.7 gives them a
        // weight of 0.3. A null pointer, as the benchmark passes, turns this off whatever the sum
        // is.
        const bool withDefaults = defaults != nullptr && sum < 1.0f;
        const float rest = 1.0f - sum;
        for (uint32_t i = 0; i < output->m_PositionCount; ++i)
        {
            float4 p(0.0f);
            for (uint32_t k = 0; k < n; ++k)
                p = p + weights[k] * sources[k]->m_PositionValues[i];
            if (withDefaults)
                p = p + rest * defaults->m_PositionValues[i];
            output->m_PositionValues[i] = p;
        }
        for (uint32_t i = 0; i < output->m_QuaternionCount; ++i)
        {
            float4 q(0.0f);
            for (uint32_t k = 0; k < n; ++k)
            {
                const float4 s = sources[k]->m_QuaternionValues[i];
                // A quaternion and its negation are the same rotation, so a source pointing away
                // from the sum so far is subtracted to keep the two from cancelling. With q.w =
                // 0.1, s.w = -1 and weight 0.2, the dot product is -0.1 and q.w becomes 0.3
                // instead of -0.1. The first source meets a zero sum, so it is simply added.
                q = dot(q, s) < 0.0f ? q - weights[k] * s : q + weights[k] * s;
            }
            // A weighted sum of differing unit quaternions is shorter than one, so it has to be
            // brought back to unit length.
            output->m_QuaternionValues[i] = NormalizeWithSqrt(q);
        }
        for (uint32_t i = 0; i < output->m_ScaleCount; ++i)
        {
            // Scales are combined as a product of powers, which is why the start value is one and
            // not zero. Scales of 4 and 1 at weight 0.5 each give 2 * 1 = 2.
            float4 s(1.0f);
            for (uint32_t k = 0; k < n; ++k)
            {
                const float4 v = sources[k]->m_ScaleValues[i];
                // The power takes the absolute value because a negative base with a fractional
                // exponent gives NaN. The sign is put back separately, and since abs(s) drops the
                // earlier one, the last source decides it.
                s = sgn(v) * abs(s) * pow(abs(v), weights[k]);
            }
            output->m_ScaleValues[i] = s;
        }
        for (uint32_t i = 0; i < output->m_FloatCount; ++i)
        {
            float f = 0.0f;
            for (uint32_t k = 0; k < n; ++k)
                f += weights[k] * sources[k]->m_FloatValues[i];
            output->m_FloatValues[i] = f;
        }
        // Integers are not averaged: each is copied whole from the heaviest source, so there must
        // be at least one source when there are integers.
        for (uint32_t i = 0; i < output->m_IntCount; ++i)
            output->m_IntValues[i] = sources[heaviest]->m_IntValues[i];
    }

    // Owns everything one blend needs. All arrays, the mask and the constant come from the one
    // allocator member and must go back through it, which the destructor does before that member
    // is destroyed.
    struct BlendSetup
    {
        memory::KintraAllocator allocator{kMemAnimation};
        ValueArrayConstant* constant = nullptr;
        ValueArrayMask* mask = nullptr;
        std::vector<ValueArray*> sources;
        ValueArray* output = nullptr;

        BlendSetup()
        {
            std::vector<uint32_t> types;
            // The list holds one type per value, class after class, so its length is the total
            // number of values.
            for (uint32_t type : {kBoolType, kIntType, kFloatType, kPositionType, kQuaternionType, kScaleType})
                types.insert(types.end(), kValuesPerClass, type);
            constant = CreateValueArrayConstantFromTypes(types.data(), uint32_t(types.size()), allocator);
            mask = CreateValueArrayMask(constant, allocator);
            ValueArrayMaskFill(mask, 1);
            // The fixed seed gives the same inputs on every run, which keeps results comparable
            // between runs.
            std::mt19937 random(5);
            std::uniform_real_distribution<float> lane(-1.0f, 1.0f);
            // Scales stay positive and away from zero, so the powers taken in the blend stay
            // finite.
            std::uniform_real_distribution<float> scale(0.5f, 2.0f);
            for (uint32_t k = 0; k < kSources; ++k)
            {
                ValueArray* values = CreateValueArray(constant, allocator);
                for (uint32_t i = 0; i < kValuesPerClass; ++i)
                {
                    // The sources differ in their integers, so the chosen source shows in the
                    // output: value 5 is 5 in source 0 and 8 in source 3.
                    values->m_IntValues[i] = int32_t(i + k);
                    values->m_FloatValues[i] = lane(random);
                    values->m_PositionValues[i] = float4(lane(random), lane(random), lane(random), 0.0f);
                    // Four random lanes are not of unit length, and the blend expects rotations.
                    values->m_QuaternionValues[i] =
                        normalize(float4(lane(random), lane(random), lane(random), lane(random)));
                    values->m_ScaleValues[i] = float4(scale(random), scale(random), scale(random), 1.0f);
                }
                sources.push_back(values);
            }
            output = CreateValueArray(constant, allocator);
        }

        ~BlendSetup()
        {
            for (ValueArray* values : sources)
                DestroyValueArray(values, allocator);
            DestroyValueArray(output, allocator);
            // The mask and the arrays were made from the constant, so the constant is destroyed
            // last.
            DestroyValueArrayMask(mask, allocator);
            DestroyValueArrayConstant(constant, allocator);
        }
    };

    void BM_ValueArrayBlendFourSources(benchmark::State& state)
    {
        BlendSetup setup;
        // The weights add up to about one and all differ, so the heaviest source is unambiguous.
        const float weights[kSources] = {0.1f, 0.2f, 0.3f, 0.4f};
        auto start = NerraBench::Clock::now();
        for (auto _ : state)
        {
            ValueArrayBlend(nullptr, setup.output, setup.sources.data(), weights, kSources, setup.mask);
            // Makes the compiler treat the output as read, so it can't drop or merge blends that
            // write the same values again.
            benchmark::ClobberMemory();
        }
        const double ours = Seconds(start);

        // The baseline runs after the library's own loop has ended, so it doesn't count towards
        // the reported benchmark time. It repeats the same number of blends on the same inputs and
        // output.
        start = NerraBench::Clock::now();
        for (benchmark::IterationCount n = 0; n < state.iterations(); ++n)
        {
            BaselineBlend(nullptr, setup.output, setup.sources.data(), weights, kSources);
            benchmark::ClobberMemory();
        }
        const double baseline = Seconds(start);

        const double iterations = double(state.iterations());
        state.counters["us_per_blend"] = ours * 1e6 / iterations;
        state.counters["baseline_us_per_blend"] = baseline * 1e6 / iterations;
        // Above 1 the library's blend is the faster one; the test avoids dividing by a zero time.
        state.counters["speedup_vs_sqrt_division"] = ours > 0 ? baseline / ours : 0;
    }
    BENCHMARK(BM_ValueArrayBlendFourSources);

    void BM_Normalize10000(benchmark::State& state)
    {
        std::vector<float4> input(kNormalisations);
        std::vector<float4> output(kNormalisations);
        std::mt19937 random(9);
        // Lanes of up to ten in size give lengths far from one, so every normalisation has real
        // scaling to do.
        std::uniform_real_distribution<float> lane(-10.0f, 10.0f);
        for (float4& v : input)
            v = float4(lane(random), lane(random), lane(random), lane(random));

        auto start = NerraBench::Clock::now();
        for (auto _ : state)
        {
            for (int i = 0; i < kNormalisations; ++i)
                output[i] = normalize(input[i]);
            // The pointer has to escape first; only then does the memory clobber that follows
            // force the results to be written out.
            benchmark::DoNotOptimize(output.data());
            benchmark::ClobberMemory();
        }
        const double ours = Seconds(start);

        start = NerraBench::Clock::now();
        for (benchmark::IterationCount n = 0; n < state.iterations(); ++n)
        {
            for (int i = 0; i < kNormalisations; ++i)
                output[i] = NormalizeWithSqrt(input[i]);
            benchmark::DoNotOptimize(output.data());
            benchmark::ClobberMemory();
        }
        const double baseline = Seconds(start);

        // Each iteration normalises the whole array, so times are divided by iterations times
        // 10,000: 0.01 s over 100 iterations is 10 ns each.
        const double count = double(state.iterations()) * kNormalisations;
        state.counters["ns_per_normalize"] = ours * 1e9 / count;
        state.counters["baseline_ns_per_normalize"] = baseline * 1e9 / count;
        state.counters["speedup_vs_sqrt_division"] = ours > 0 ? baseline / ours : 0;
        state.SetItemsProcessed(state.iterations() * kNormalisations);
    }
    BENCHMARK(BM_Normalize10000);
}
