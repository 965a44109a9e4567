// The ES 3 vertex buffers' per-frame paths against what they replace, measured in the same run: mesh
// streams rewritten every frame through a buffer's pooled stream buffers against a GL buffer generated,
// filled, drawn and deleted per update; and small dynamic chunks drawn from client memory against the
// same chunks taken through mapped pooled buffers, as the dynamic buffer takes large chunks.
#include <benchmark/benchmark.h>

#include "Benchmarks/Common/BenchGLESDevice.h"
#include "Benchmarks/Common/BenchTiming.h"
#include "Runtime/GfxDevice/DataBufferGLES30.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/VBOGLES30.h"

#include <cstring>
#include <memory>
#include <vector>

namespace
{
    using namespace Nerra;
    using NerraBench::Clock;
    using NerraBench::Seconds;

    const int kStride = 24;   // position and normal
    const uint32_t kChannels = (1u << kVertexChannelPosition) | (1u << kVertexChannelNormal);

    ChannelBindings PositionNormalBindings()
    {
        ChannelBindings bindings;
        bindings.Bind(kVertexChannelPosition, ChannelBindings::GetDefaultTarget(kVertexChannelPosition));
        bindings.Bind(kVertexChannelNormal, ChannelBindings::GetDefaultTarget(kVertexChannelNormal));
        return bindings;
    }

    // Positions of tiny triangles (little to rasterise) and unit normals, interleaved.
    std::vector<float> MakeVertices(int count)
    {
        std::vector<float> vertices(size_t(count) * kStride / sizeof(float));
        for (int v = 0; v < count; ++v)
        {
            float* vertex = &vertices[size_t(v) * 6];
            vertex[0] = float(v % 3) * 0.01f;
            vertex[1] = float(v % 5) * 0.01f;
            vertex[5] = 1.0f;
        }
        return vertices;
    }

    std::vector<uint16_t> MakeTriangleIndices(int vertices)
    {
        std::vector<uint16_t> indices(size_t(vertices / 3) * 3);
        for (size_t i = 0; i < indices.size(); ++i)
            indices[i] = uint16_t(i);
        return indices;
    }

    // Our figure, the baseline's and their ratio, per iteration.
    void Report(benchmark::State& state, double ours, double baseline, const char* ratioName)
    {
        const double iterations = double(state.iterations());
        state.counters["ours_us"] = ours * 1e6 / iterations;
        state.counters["baseline_us"] = baseline * 1e6 / iterations;
        state.counters[ratioName] = baseline > 0 ? ours / baseline : 0;
    }

    GfxDeviceGLES30* GetDeviceOrSkip(benchmark::State& state)
    {
        GfxDeviceGLES30* device = NerraBench::GetES3Device().device.get();
        if (device == nullptr)
            state.SkipWithError("no OpenGL ES 3 context");
        return device;
    }

    // The frame's end as the shell's swap makes it: the queued draws go to the GPU.
    void NextFrame(GfxDevice& device)
    {
        device.EndFrame();
        gGL.Flush();
        device.BeginFrame();
    }

    // One untimed frame first (it makes the draw's program), then frame() once per iteration, timed up to
    // the GPU's end. A frame answers false when it could not run; the time is then negative.
    template<class Frame>
    double TimeFrames(benchmark::State& state, GfxDevice& device, Frame frame)
    {
        device.BeginFrame();
        if (!frame())
            return -1;
        gGL.Finish();
        const auto start = Clock::now();
        for (auto _ : state)
            frame();
        gGL.Finish();
        return Seconds(start, Clock::now());
    }

    // The baseline's frames, as many as our run had.
    template<class Frame>
    double TimeBaselineFrames(benchmark::State& state, GfxDevice& device, Frame frame)
    {
        const auto start = Clock::now();
        for (benchmark::IterationCount n = 0; n < state.iterations(); ++n)
            frame();
        gGL.Finish();
        const double seconds = Seconds(start, Clock::now());
        device.EndFrame();
        ResetVertexAttributesGLES2();
        return seconds;
    }

    // Position and normal vertices of a GL buffer drawn as indexed triangles through the device's
    // per-draw set-up.
    void DrawFromBuffers(GfxDevice& device, GLuint vertices, GLuint indices, int indexCount, int vertexCount)
    {
        VertexAttributeSetupGLES setup;
        setup.Set(0, vertices, nullptr, kStride, GL_FLOAT, 3, false);
        setup.Set(2, vertices, reinterpret_cast<const void*>(uintptr_t(12)), kStride, GL_FLOAT, 3, false);
        device.BeforeDrawCall(false);
        ApplyVertexAttributeSetupGLES(setup);
        gGL.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, indices);
        TimedDrawElements(GL_TRIANGLES, indexCount, nullptr, indexCount, kPrimitiveTriangles, vertexCount);
        gGL.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    }

    const int kMeshes = 8;

    // Each iteration is a frame in which 8 meshes of range(0) vertices have their vertex stream rewritten
    // (as CPU skinning does: map, write, unmap) and are drawn.
    void BM_MeshStreamsRewrittenEachFrame(benchmark::State& state)
    {
        GfxDeviceGLES30* device = GetDeviceOrSkip(state);
        if (device == nullptr)
            return;
        const int vertexCount = int(state.range(0));
        const size_t bytes = size_t(vertexCount) * kStride;
        const std::vector<float> source = MakeVertices(vertexCount);
        const std::vector<uint16_t> indices = MakeTriangleIndices(vertexCount);
        const ChannelBindings bindings = PositionNormalBindings();

        std::unique_ptr<VBO> meshes[kMeshes];
        VertexBufferData data;
        data.vertexCount = vertexCount;
        FillDefaultChannelLayout(kChannels, data.channels);
        data.streams[0].channelMask = kChannels;
        data.streams[0].stride = kStride;
        data.buffer = reinterpret_cast<const uint8_t*>(source.data());
        for (std::unique_ptr<VBO>& mesh : meshes)
        {
            mesh.reset(device->CreateVBO());
            mesh->SetVertexStreamMode(0, 2);
            mesh->UpdateVertexData(data);
            mesh->UpdateIndexData({indices.data(), int(indices.size())});
        }
        const int indexCount = int(indices.size());

        auto frame = [&] {
            for (std::unique_ptr<VBO>& mesh : meshes)
            {
                VertexStreamData stream;
                if (!mesh->MapVertexStream(stream, 0))
                    return false;
                std::memcpy(stream.buffer, source.data(), bytes);
                mesh->UnmapVertexStream(0);
                mesh->DrawVBO(bindings, 0, indexCount, kPrimitiveTriangles, 0, vertexCount);
            }
            NextFrame(*device);
            return true;
        };
        const double ours = TimeFrames(state, *device, frame);
        if (ours < 0)
        {
            state.SkipWithError("stream not mapped");
            return;
        }

        // The same frames with a new GL buffer per update, drawn through the same per-draw set-up.
        GLuint indexBuffer = 0;
        gGL.GenBuffers(1, &indexBuffer);
        gGL.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer);
        gGL.BufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(indices.size() * 2), indices.data(), GL_STATIC_DRAW);
        gGL.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
        const double baseline = TimeBaselineFrames(state, *device, [&] {
            for (int m = 0; m < kMeshes; ++m)
            {
                GLuint name = 0;
                gGL.GenBuffers(1, &name);
                gGL.BindBuffer(GL_ARRAY_BUFFER, name);
                gGL.BufferData(GL_ARRAY_BUFFER, GLsizeiptr(bytes), source.data(), GL_DYNAMIC_DRAW);
                DrawFromBuffers(*device, name, indexBuffer, indexCount, vertexCount);
                gGL.DeleteBuffers(1, &name);
            }
            NextFrame(*device);
        });
        gGL.DeleteBuffers(1, &indexBuffer);
        for (std::unique_ptr<VBO>& mesh : meshes)
            device->DeleteVBO(mesh.release());
        Report(state, ours, baseline, "ours_over_new_buffer_time");
        state.SetItemsProcessed(state.iterations() * kMeshes);
    }
    BENCHMARK(BM_MeshStreamsRewrittenEachFrame)->Arg(300)->Arg(3000)->Unit(benchmark::kMicrosecond);

    const int kChunks = 64;

    // Each iteration is a frame of 64 dynamic chunks of range(0) vertices (stride 24) and as many
    // triangle indices: at most 960 vertex bytes, so the dynamic buffer draws them from client memory.
    // The baseline draws the same chunks asked with room for more than 960 bytes of vertices and of
    // indices: the dynamic buffer then maps pooled buffers for them, as it does for any large chunk.
    void BM_SmallDynamicChunks(benchmark::State& state)
    {
        GfxDeviceGLES30* device = GetDeviceOrSkip(state);
        if (device == nullptr)
            return;
        if (!IsBufferMappingAllowedGLES30())
        {
            state.SkipWithError("buffer mapping not allowed");
            return;
        }
        const int vertexCount = int(state.range(0));
        const std::vector<float> source = MakeVertices(vertexCount);
        const std::vector<uint16_t> indices = MakeTriangleIndices(vertexCount);
        const int indexCount = int(indices.size());
        const ChannelBindings bindings = PositionNormalBindings();
        DynamicGLES3VBO& dynamic = *static_cast<DynamicGLES3VBO*>(device->GetDynamicVBO());

        bool pooled = false;
        auto frame = [&](int maxVertices, int maxIndices) {
            for (int c = 0; c < kChunks; ++c)
            {
                void* vertices = nullptr;
                void* chunkIndices = nullptr;
                dynamic.GetChunk(kChannels, maxVertices, maxIndices, kPrimitiveTriangles, &vertices, &chunkIndices);
                std::memcpy(vertices, source.data(), size_t(vertexCount) * kStride);
                std::memcpy(chunkIndices, indices.data(), size_t(indexCount) * 2);
                dynamic.ReleaseChunk(vertexCount, indexCount);
                pooled = dynamic.GetVertexBuffer() != nullptr && dynamic.GetIndexBuffer() != nullptr;
                dynamic.DrawChunk(bindings);
            }
            NextFrame(*device);
            return true;
        };
        const double ours = TimeFrames(state, *device, [&] { return frame(vertexCount, indexCount); });
        const bool oursPooled = pooled;
        const int pooledVertices = int(kMaxClientMappedBytesGLES30) / kStride + 1;
        const int pooledIndices = int(kMaxClientMappedBytesGLES30) / 2 + 1;
        const double baseline = TimeBaselineFrames(state, *device, [&] { return frame(pooledVertices, pooledIndices); });
        if (oursPooled || !pooled)
        {
            state.SkipWithError("the chunks did not take the paths compared");
            return;
        }
        Report(state, ours, baseline, "ours_over_pooled_buffer_time");
        state.SetItemsProcessed(state.iterations() * kChunks);
    }
    BENCHMARK(BM_SmallDynamicChunks)->Arg(12)->Arg(40)->Unit(benchmark::kMicrosecond);
}
