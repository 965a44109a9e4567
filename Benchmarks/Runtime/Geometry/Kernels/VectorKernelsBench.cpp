// The matrix product, the skin-matrix chain and the tangent-baking kernel, each against a plain loop of
// the same contract measured in the same run.
#include "Runtime/Geometry/Kernels/MatrixKernels.h"
#include "Runtime/Geometry/Kernels/VertexKernels.h"
#include "Benchmarks/Common/BenchTiming.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <random>
#include <vector>

namespace
{
    // Elements are stored by column, so row r of column c is m[r + 4 * c]. The struct is 64 bytes,
    // a multiple of its alignment, so each matrix in an array starts on a 16-byte boundary.
    struct alignas(16) Matrix
    {
        float m[16];
    };

    // Fills the matrices from a generator with a fixed seed, so repeated runs of one build
    // multiply the same numbers. Callers pass different seeds to get operands that differ from
    // each other.
    std::vector<Matrix> RandomMatrices(size_t count, uint32_t seed)
    {
        std::mt19937 random(seed);
        std::uniform_real_distribution<float> values(-1.0f, 1.0f);
        std::vector<Matrix> out(count);
        for (Matrix& m : out)
            for (float& f : m.m)
                f = values(random);
        return out;
    }

    // Plain column-major product a * b. It is kept out of line so that the baseline stays a real
    // call and is not merged into the timed loop or specialised for its arguments.
    __attribute__((noinline)) void NaiveMultiply(const float* a, const float* b, float* out)
    {
        float r[16];
        for (int row = 0; row < 4; ++row)
            for (int column = 0; column < 4; ++column)
            {
                // Row 1 of column 2, for example, is a[1] * b[8] + a[5] * b[9] + a[9] * b[10] +
                // a[13] * b[11], stored in r[9].
                float sum = 0.0f;
                for (int k = 0; k < 4; ++k)
                    sum += a[row + 4 * k] * b[k + 4 * column];
                r[row + 4 * column] = sum;
            }
        // The result is built in a local array and copied last, so out may be the same memory as a
        // or b without spoiling inputs that are still to be read.
        std::memcpy(out, r, sizeof(r));
    }

    // Ours and the baseline in alternate blocks of 32 calls, timed per item.
    template<class Ours, class Baseline>
    void Compare(benchmark::State& state, size_t itemsPerCall, const char* ratio, Ours ours, Baseline baseline)
    {
        NerraBench::CompareInBlocks(state, 32, double(itemsPerCall), "item", ratio, ours, baseline);
    }

    void BM_Matrix4x4Multiply(benchmark::State& state)
    {
        const size_t kPairs = 256;
        std::vector<Matrix> a = RandomMatrices(kPairs, 1), b = RandomMatrices(kPairs, 2), out(kPairs);
        Compare(state, kPairs, "speedup_vs_triple_loop",
            [&] {
                for (size_t i = 0; i < kPairs; ++i)
                    Matrix4x4Multiply(a[i].m, b[i].m, out[i].m);
                // Passing the pointer out and then clobbering memory makes the compiler treat the
                // products as read, so it can't drop the stores. The baseline ends the same way,
                // which keeps the two sides comparable.
                benchmark::DoNotOptimize(out.data());
                benchmark::ClobberMemory();
            },
            [&] {
                for (size_t i = 0; i < kPairs; ++i)
                    NaiveMultiply(a[i].m, b[i].m, out[i].m);
                benchmark::DoNotOptimize(out.data());
                benchmark::ClobberMemory();
            });
    }

    void BM_Matrix4x4ChainProducts64Bones(benchmark::State& state)
    {
        const size_t kBones = 64;
        std::vector<Matrix> base = RandomMatrices(1, 3), world = RandomMatrices(kBones, 4),
                            bind = RandomMatrices(kBones, 5), out(kBones);
        Compare(state, kBones, "speedup_vs_two_naive_products",
            [&] {
                // One call covers all 64 bones. The base matrix is shared, while world, bind and
                // out advance by one matrix per bone.
                Matrix4x4ChainProducts(base[0].m, world[0].m, bind[0].m, out[0].m, kBones);
                benchmark::DoNotOptimize(out.data());
                benchmark::ClobberMemory();
            },
            [&] {
                for (size_t i = 0; i < kBones; ++i)
                {
                    float product[16];
                    // The world and bind product comes first and the base is applied on its left,
                    // giving base * (world * bind) with two full products per bone.
                    NaiveMultiply(world[i].m, bind[i].m, product);
                    NaiveMultiply(base[0].m, product, out[i].m);
                }
                benchmark::DoNotOptimize(out.data());
                benchmark::ClobberMemory();
            });
    }

    // Position, normal, colour, one UV set and a tangent: the common batching layout, the tangent table
    // with three extra words.
    void BM_BakeVerticesWithTangents(benchmark::State& state)
    {
        // Byte offsets within a vertex are position 0, normal 12, colour 24, UV 28 and tangent 36.
        // The four-float tangent ends at 52, which is the stride.
        const int kStride = 52;
        const size_t kVertices = 4096;
        // Colour takes one 4-byte word and the UV pair two. These 12 bytes run from offset 24 up
        // to the tangent at 36.
        const int kWords = 3;
        std::vector<float> source(kVertices * kStride / 4);
        std::mt19937 random(6);
        std::uniform_real_distribution<float> values(-1.0f, 1.0f);
        for (float& f : source)
            f = values(random);
        const std::vector<Matrix> matrix = RandomMatrices(1, 7);
        // The output is sized from the kernel's own vertex size for this mode and word count, so
        // the mode and kWords used here must match the table lookups below.
        std::vector<uint8_t> out(kVertices * size_t(BakeVertexSize(kBakePositionsNormalsTangents, kWords)));
        const uint8_t* begin = reinterpret_cast<const uint8_t*>(source.data());
        const uint8_t* end = begin + kVertices * kStride;
        // Both kernels go through this one lambda and so get identical input, matrix and output
        // memory. The end pointer is one past the last vertex, and the pointers at 24 and 36
        // address the first vertex's extra words and tangent.
        auto run = [&](BakeVertexKernel kernel) {
            kernel(begin, end, begin + 24, matrix[0].m, out.data(), kStride, begin + 36);
            benchmark::DoNotOptimize(out.data());
            benchmark::ClobberMemory();
        };
        // The two tables are indexed alike, so the pair differs only in implementation. Changing
        // one index without the other would compare kernels that do different work.
        const BakeVertexKernel vector = kBakeVertexKernels[kBakePositionsNormalsTangents][kWords];
        const BakeVertexKernel scalar = kBakeVertexKernelsScalar[kBakePositionsNormalsTangents][kWords];
        Compare(state, kVertices, "speedup_vs_scalar_loop", [&] { run(vector); }, [&] { run(scalar); });
    }
}

BENCHMARK(BM_Matrix4x4Multiply);
BENCHMARK(BM_Matrix4x4ChainProducts64Bones);
BENCHMARK(BM_BakeVerticesWithTangents);
