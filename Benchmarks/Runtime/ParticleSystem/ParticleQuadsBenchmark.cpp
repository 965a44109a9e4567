// The particle renderer's hot paths against a baseline in the same run: the quads of 5333 particles (a
// full chunk) of each mode against a memcpy of the same 208 bytes a particle, and the depth sort of 5000
// particles against std::sort of the same key records, and the 52-byte vertices of 1000 particles of a
// 100-vertex mesh against a memcpy of the same bytes. Both sides are warmed alike and run alternately.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <random>
#include <vector>

#include "Benchmarks/Common/BenchTiming.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/ParticleSystem/ParticleBuffer.h"
#include "Runtime/ParticleSystem/ParticleMeshes.h"
#include "Runtime/ParticleSystem/ParticleQuads.h"
#include "Runtime/ParticleSystem/ParticleRenderData.h"

namespace
{
    using NerraBench::Seconds;

    // A filled particle buffer together with the colours, sizes and frames that the renderer would
    // otherwise get from the look modules.
    struct Particles
    {
        ParticleBuffer buffer;
        std::vector<ColorRGBA32> colors;
        std::vector<float> sizes;
        std::vector<float> frames;

        explicit Particles(size_t n)
        {
            // The fixed seed makes two objects of the same size hold the same particles, and
            // repeats them from run to run.
            std::mt19937 random(3);
            std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
            buffer.Resize(n);
            for (size_t i = 0; i < n; ++i)
            {
                // x and y lie within 5 of the axis and z between 5 and 15. The view matrices below
                // flip z, so in view space the particles are at -5 to -15, in front of a camera
                // that looks along negative z.
                buffer.position[i] = Vector3f(unit(random) * 5, unit(random) * 5, 10 + unit(random) * 5);
                buffer.velocity[i] = Vector3f(unit(random), unit(random), unit(random));
                buffer.animatedVelocity[i] = Vector3f(0, 0, 0);
                buffer.rotation[i] = unit(random) * 3;
                buffer.size[i] = 0.5f;
                buffer.color[i] = ColorRGBA32(200, 100, 50, 255);
                buffer.randomSeed[i] = uint32_t(i);
                buffer.startLifetime[i] = 5.0f;
                // Maps the random value from -1..1 to 0..5, so the remaining life never exceeds
                // the start lifetime. For example, -0.5 gives 5 * 0.25 = 1.25.
                buffer.lifetime[i] = 5.0f * (unit(random) * 0.5f + 0.5f);
            }
            colors.assign(n, ColorRGBA32(200, 100, 50, 255));
            sizes.assign(n, 0.5f);
            frames.assign(n, 0.3f);
        }
    };

    void BM_ParticleQuadsAgainstMemcpy(benchmark::State& state)
    {
        // The render mode comes from the Arg values at registration, so each mode is timed as a
        // benchmark of its own.
        const int mode = int(state.range(0));
        const size_t n = kMaxParticlesPerChunk;
        Particles particles(n);
        ParticleRenderData data;
        // The render data borrows the three vectors of particles, which must stay alive and
        // unresized while it is in use.
        data.colors = particles.colors.data();
        data.sizes = particles.sizes.data();
        data.frames = particles.frames.data();
        data.capacity = n;
        ParticleRendererSettings settings;
        settings.renderMode = mode;
        Matrix4x4f view;
        view.SetScale(Vector3f(1, 1, -1));
        Matrix4x4f cameraToWorld;
        // Writes the inverse of view into cameraToWorld. A pure z flip is its own inverse, so the
        // two matrices are equal here.
        view.InvertAffine(cameraToWorld);
        ParticleCameraInfo camera{ Vector3f(0, 0, 0), 20.0f, 100.0f, false };
        ParticleRenderContext context;
        SetupParticleRenderContext(context, view, camera, settings, 4, 2, true);
        // Four vertices a particle. At 208 bytes a particle that makes 52 bytes a vertex.
        std::vector<ParticleVertex> chunk(4 * n);
        std::vector<ParticleVertex> source(4 * n);
        const size_t bytes = chunk.size() * sizeof(ParticleVertex);
        // One untimed run of each side, so that the first timed round does not pay for touching
        // the memory for the first time.
        GenerateParticleQuads(context, settings, view, cameraToWorld, particles.buffer, data, chunk.data(), 0, n, mode);
        std::memcpy(chunk.data(), source.data(), bytes);

        double quads = 0.0, copies = 0.0;
        for (auto _ : state)
        {
            auto start = std::chrono::steady_clock::now();
            GenerateParticleQuads(context, settings, view, cameraToWorld, particles.buffer, data, chunk.data(), 0, n, mode);
            // Makes the compiler treat the written vertices as used, so it cannot drop the work or
            // move the writes past the clock reading.
            benchmark::ClobberMemory();
            quads += Seconds(start, std::chrono::steady_clock::now());

            start = std::chrono::steady_clock::now();
            // Copies into the same chunk that the quads were written to, so both sides write to
            // the same memory.
            std::memcpy(chunk.data(), source.data(), bytes);
            benchmark::ClobberMemory();
            copies += Seconds(start, std::chrono::steady_clock::now());
        }
        // The frames belong to the vector in particles. The pointer is cleared before data is
        // destroyed, so that data does not hold on to memory it does not own.
        data.frames = nullptr;
        const double particlesDone = double(state.iterations()) * double(n);
        // Seconds summed over all rounds, turned into nanoseconds for one particle: 0.01 s over
        // 100 rounds of 5,333 particles is about 18.8 ns.
        state.counters["quads_ns_per_particle"] = quads * 1e9 / particlesDone;
        state.counters["memcpy_ns_per_particle"] = copies * 1e9 / particlesDone;
        state.counters["ratio_to_memcpy"] = copies > 0 ? quads / copies : 0;
    }

    void BM_SortParticlesAgainstStdSort(benchmark::State& state)
    {
        const size_t n = 5000;
        Particles original(n);
        Matrix4x4f view;
        view.SetScale(Vector3f(1, 1, -1));
        std::vector<ParticleSortKey> keys(n);
        // Uses the same view and sort mode as SortParticles below. The keys are made once, outside
        // the timing, so std::sort is charged only for ordering ready records, while SortParticles
        // starts from the particle buffer.
        ComputeParticleSortKeys(keys.data(), view, original.buffer, kParticleSortByDistance);
        const std::vector<ParticleSortKey> unsorted = keys;
        // Compares the key alone, so records with equal keys may end up in any order.
        auto less = [](const ParticleSortKey& a, const ParticleSortKey& b) { return a.key < b.key; };

        double ours = 0.0, library = 0.0;
        // Each round sorts a fresh copy of the unsorted particles; the copy is outside both timings.
        Particles particles(n);
        for (auto _ : state)
        {
            state.PauseTiming();
            // The previous round left the buffer sorted. Without emptying and refilling it, later
            // rounds would time sorting data that is already in order.
            particles.buffer.Resize(0);
            particles.buffer.Resize(n);
            particles.buffer.Append(original.buffer, 0, false, false);
            // The same reset for the baseline, whose keys were sorted in place by the round
            // before.
            keys = unsorted;
            state.ResumeTiming();

            auto start = std::chrono::steady_clock::now();
            SortParticles(view, particles.buffer, kParticleSortByDistance, nullptr, false);
            benchmark::ClobberMemory();
            ours += Seconds(start, std::chrono::steady_clock::now());

            start = std::chrono::steady_clock::now();
            std::sort(keys.begin(), keys.end(), less);
            benchmark::ClobberMemory();
            library += Seconds(start, std::chrono::steady_clock::now());
        }
        const double rounds = double(state.iterations());
        state.counters["sort_us"] = ours * 1e6 / rounds;
        state.counters["std_sort_keys_us"] = library * 1e6 / rounds;
        // Above 1 means SortParticles took longer than the bare key sort.
        state.counters["ratio_to_std_sort"] = library > 0 ? ours / library : 0;
    }

    void BM_MeshParticleVerticesAgainstMemcpy(benchmark::State& state)
    {
        const int vertexCount = 100;
        const size_t particles = 1000;
        // The size of one written vertex: position 12, normal 12, tangent 16, colour 4 and uv 8
        // bytes add up to 52.
        const size_t stride = 52;
        std::vector<float> positions(3 * vertexCount), normals(3 * vertexCount), tangents(4 * vertexCount), uvs(2 * vertexCount);
        std::vector<uint8_t> colors(4 * vertexCount, 200);
        for (size_t i = 0; i < positions.size(); ++i)
            positions[i] = normals[i] = float(i % 7) * 0.1f;
        for (size_t i = 0; i < tangents.size(); ++i)
            tangents[i] = float(i % 5) * 0.2f;
        // Holds raw pointers into the vectors above, with strides in bytes, so those vectors must
        // not be resized or destroyed while the record is in use.
        ParticleMeshRecord record;
        record.vertexCount = vertexCount;
        record.position = reinterpret_cast<const uint8_t*>(positions.data());
        record.positionStride = 12;
        record.normal = reinterpret_cast<const uint8_t*>(normals.data());
        record.normalStride = 12;
        record.tangent = reinterpret_cast<const uint8_t*>(tangents.data());
        record.tangentStride = 16;
        record.color = colors.data();
        record.colorStride = 4;
        record.uv = reinterpret_cast<const uint8_t*>(uvs.data());
        record.uvStride = 8;
        Particles source(particles);
        // 1,000 particles * 100 vertices * 52 bytes = 5,200,000 bytes, the amount that both sides
        // write in a round.
        const size_t bytes = particles * size_t(vertexCount) * stride;
        std::vector<uint8_t> chunk(bytes), copy(bytes, 1);
        // Builds the matrices of each particle and writes its copy of the mesh. Every call starts
        // again at the front of chunk, so each round overwrites the same bytes.
        auto write = [&] {
            uint8_t* cursor = chunk.data();
            for (size_t i = 0; i < particles; ++i)
            {
                // A quaternion takes half the angle. A rotation of 2 radians about y gives (0, sin
                // 1, 0, cos 1), which has length 1 as a rotation must.
                const float half = 0.5f * source.buffer.rotation[i];
                Matrix4x4f rotation;
                rotation.SetTR(source.buffer.position[i], Quaternionf(0, std::sin(half), 0, std::cos(half)));
                // Starts as a copy and has only its upper 3 by 3 part scaled by the particle's
                // size, which leaves the position in the last column alone. The unscaled rotation
                // is kept because the writer takes both matrices.
                Matrix4x4f shape = rotation;
                for (int c = 0; c < 3; ++c)
                    for (int r = 0; r < 3; ++r)
                        shape.Get(r, c) *= source.sizes[i];
                WriteMeshParticleVertices(record, source.colors[i], shape, rotation, cursor, 0x22);
            }
        };
        // One untimed pass of each side, so both start with their memory already touched.
        write();
        std::memcpy(chunk.data(), copy.data(), bytes);

        double ours = 0.0, copies = 0.0;
        for (auto _ : state)
        {
            auto start = std::chrono::steady_clock::now();
            write();
            benchmark::ClobberMemory();
            ours += Seconds(start, std::chrono::steady_clock::now());

            start = std::chrono::steady_clock::now();
            std::memcpy(chunk.data(), copy.data(), bytes);
            benchmark::ClobberMemory();
            copies += Seconds(start, std::chrono::steady_clock::now());
        }
        const double rounds = double(state.iterations());
        state.counters["vertices_us"] = ours * 1e6 / rounds;
        state.counters["memcpy_us"] = copies * 1e6 / rounds;
        state.counters["ratio_to_memcpy"] = copies > 0 ? ours / copies : 0;
    }
}

BENCHMARK(BM_MeshParticleVerticesAgainstMemcpy)->Unit(benchmark::kMicrosecond);
// Four separate runs, one for each render mode; the value given to Arg arrives as state.range(0).
BENCHMARK(BM_ParticleQuadsAgainstMemcpy)->Arg(kParticleBillboard)->Arg(kParticleStretch)->Arg(kParticleHorizontalBillboard)
    ->Arg(kParticleVerticalBillboard)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SortParticlesAgainstStdSort)->Unit(benchmark::kMicrosecond);
