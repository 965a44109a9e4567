// 1,000 small meshes of one vertex buffer (a quad each) drawn as one static batch, and moved on the CPU
// into one dynamic batch, each against one draw per mesh from the same buffer, in the same run.
#include <benchmark/benchmark.h>

#include "Benchmarks/Common/BenchGLESDevice.h"
#include "Benchmarks/Common/BenchTiming.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/VBOGLES2.h"

#include <memory>
#include <vector>

namespace
{
    using namespace Nerra;
    using NerraBench::Seconds;

    const int kMeshes = 1000;

    // The meshes' positions and indices, a quad each, in one buffer with a position program bound.
    struct SmallMeshes
    {
        std::vector<float> positions;
        std::vector<uint16_t> indices;
        std::unique_ptr<VBO> vbo;
        VertexBufferData data;
        ChannelBindings bindings;
        GLuint program = 0;

        explicit SmallMeshes(GfxDevice& device);
        ~SmallMeshes()
        {
            // The program is unbound before it is deleted, since GL would otherwise keep it alive
            // while in use. The device is then told that its remembered state is out of date. The
            // vertex buffer is destroyed after this body, with the other members.
            gGL.UseProgram(0);
            gGL.DeleteProgram(program);
            GetGfxDevice().InvalidateState();
        }
    };

    SmallMeshes::SmallMeshes(GfxDevice& device)
    {
        for (int m = 0; m < kMeshes; ++m)
        {
            // The quads form a grid 40 wide and 25 high. Mesh 85 is in column 5 of row 2, so its
            // corner is at x = -0.75, y = -0.84. The last column ends at 0.99 and the last row at
            // 0.98, so every quad lies within -1 to 1.
            const float x = float(m % 40) * 0.05f - 1.0f, y = float(m / 40) * 0.08f - 1.0f;
            const float quad[12] = {x, y, 0, x + 0.04f, y, 0, x + 0.04f, y + 0.06f, 0, x, y + 0.06f, 0};
            positions.insert(positions.end(), quad, quad + 12);
            // Indices are absolute within the shared buffer: mesh 2 uses 8, 9, 10 and 8, 10, 11.
            // The highest is 999 * 4 + 3 = 3999, which fits in 16 bits. Adding meshes beyond 16384
            // would wrap.
            const uint16_t first = uint16_t(m * 4);
            const uint16_t tri[6] = {first, uint16_t(first + 1), uint16_t(first + 2), first, uint16_t(first + 2),
                                     uint16_t(first + 3)};
            indices.insert(indices.end(), tri, tri + 6);
        }
        vbo.reset(device.CreateVBO());
        data.channels[kVertexChannelPosition] = {0, 0, kVertexChannelFormatFloat, 3};
        data.streams[0].channelMask = 1u << kVertexChannelPosition;
        data.streams[0].stride = 12;
        data.vertexCount = kMeshes * 4;
        // Set only after the loop above has finished growing positions, as an insertion could move
        // the storage and leave this pointer stale.
        data.buffer = reinterpret_cast<const uint8_t*>(positions.data());
        vbo->UpdateVertexData(data);
        vbo->UpdateIndexData({indices.data(), int(indices.size())});
        bindings.Bind(kShaderChannelVertex, 1);
        program = NerraBench::MakePositionProgram();
        gGL.UseProgram(program);
    }

    // One draw per mesh from the buffer: the baseline of both batches.
    double TimePerMeshDraws(SmallMeshes& meshes, benchmark::IterationCount iterations)
    {
        const auto start = std::chrono::steady_clock::now();
        for (benchmark::IterationCount n = 0; n < iterations; ++n)
        {
            for (int m = 0; m < kMeshes; ++m)
                meshes.vbo->DrawVBO(meshes.bindings, m * 6, 6, kPrimitiveTriangles, m * 4, 4);
            // Each pass waits for the GPU, as the batch loops do, so drawing time is included on
            // both sides.
            gGL.Finish();
        }
        return Seconds(start, std::chrono::steady_clock::now());
    }

    // Times the baseline over as many iterations as the batch ran and prints the batch's time over it.
    void ReportAgainstPerMeshDraws(benchmark::State& state, SmallMeshes& meshes, double ours)
    {
        // Must be called after the benchmark loop, when the iteration count is final. The caller
        // computes its own time before this function starts, so the baseline is not counted in it.
        const double baseline = TimePerMeshDraws(meshes, state.iterations());
        state.counters["batch_over_per_mesh_draws_time"] = baseline > 0 ? ours / baseline : 0;
        state.SetItemsProcessed(state.iterations() * kMeshes);
    }

    // Returns null after marking the run as skipped. Marking does not leave the benchmark, so each
    // caller has to test the pointer and return.
    GfxDeviceGLES20* GetDeviceOrSkip(benchmark::State& state)
    {
        GfxDeviceGLES20* device = NerraBench::GetES2Device().device.get();
        if (!device)
            state.SkipWithError("no OpenGL ES context");
        return device;
    }

    void BM_StaticBatchOfSmallMeshes(benchmark::State& state)
    {
        GfxDeviceGLES20* device = GetDeviceOrSkip(state);
        if (!device)
            return;
        // Declared before the clock starts, so building and uploading the meshes is not timed.
        SmallMeshes meshes(*device);
        const Matrix4x4f identity = Matrix4x4f::Identity();

        const auto start = std::chrono::steady_clock::now();
        for (auto _ : state)
        {
            device->BeginStaticBatching(meshes.bindings, kPrimitiveTriangles);
            for (int m = 0; m < kMeshes; ++m)
                device->StaticBatchMesh(uint32_t(m * 4), 4, meshes.indices.data(), uint32_t(m * 12), 6);
            // One matrix serves the whole batch, which works because all the meshes already lie in
            // the same space.
            device->EndStaticBatching(*meshes.vbo, identity.GetPtr(), 0);
            gGL.Finish();
        }
        ReportAgainstPerMeshDraws(state, meshes, Seconds(start, std::chrono::steady_clock::now()));
    }
    BENCHMARK(BM_StaticBatchOfSmallMeshes)->Unit(benchmark::kMillisecond);

    void BM_DynamicBatchOfSmallMeshes(benchmark::State& state)
    {
        GfxDeviceGLES20* device = GetDeviceOrSkip(state);
        if (!device)
            return;
        SmallMeshes meshes(*device);
        const Matrix4x4f identity = Matrix4x4f::Identity();
        const uint32_t mask = 1u << kVertexChannelPosition;
        const auto start = std::chrono::steady_clock::now();
        for (auto _ : state)
        {
            // The limits are the exact totals, 4000 vertices and 6000 indices. A change to the
            // quads' vertex or index counts has to be made here too.
            device->BeginDynamicBatching(meshes.bindings, mask, kMeshes * 4, kMeshes * 6, kPrimitiveTriangles);
            // Unlike the static batch, each mesh brings its own matrix and the vertex data in CPU
            // memory. The matrix is the identity, so the positions come out unchanged and both
            // batches draw the same picture.
            for (int m = 0; m < kMeshes; ++m)
                device->DynamicBatchMesh(identity, meshes.data, m * 4, 4, meshes.indices.data(), uint32_t(m * 12), 6);
            device->EndDynamicBatching(0);
            gGL.Finish();
        }
        ReportAgainstPerMeshDraws(state, meshes, Seconds(start, std::chrono::steady_clock::now()));
    }
    BENCHMARK(BM_DynamicBatchOfSmallMeshes)->Unit(benchmark::kMillisecond);
}
