// The ES 3 device's hot paths against what they replace, measured in the same run: per-frame buffers
// from the data-buffer pool against a buffer generated, filled and deleted each time, and alternating two
// render targets through the framebuffer cache against a new framebuffer per switch.
#include <benchmark/benchmark.h>

#include "Benchmarks/Common/BenchGLESDevice.h"
#include "Benchmarks/Common/BenchTiming.h"
#include "Runtime/GfxDevice/DataBufferGLES30.h"

#include <chrono>
#include <vector>

namespace
{
    using namespace Nerra;
    using NerraBench::Seconds;

    // Each iteration is a frame that fills range(0) bytes of dynamic vertices in 8 buffers.
    void BM_FrameBuffersFromThePool(benchmark::State& state)
    {
        if (!NerraBench::GetES3Device().device)
        {
            state.SkipWithError("no OpenGL ES 3 context");
            return;
        }
        // This is the size of each buffer, not of the whole frame. With an argument of 4096 a
        // frame uploads 8 * 4096 = 32768 bytes.
        const size_t size = size_t(state.range(0));
        std::vector<uint8_t> data(size, 0x3C);
        DataBufferPoolGLES30& pool = GetDataBufferPoolGLES30();
        const int kBuffers = 8;
        auto start = std::chrono::steady_clock::now();
        for (auto _ : state)
        {
            // All eight buffers are held at once before the first is released, so the pool can't
            // satisfy the frame by handing one buffer round.
            DataBufferGLES30* buffers[kBuffers];
            for (DataBufferGLES30*& buffer : buffers)
            {
                buffer = pool.Acquire(size, kDataBufferDynamicVertices);
                buffer->Upload(0, size, data.data());
                // The use is marked while the buffer is still held, before it goes back to the
                // pool. No draw is issued, so this call stands in for one.
                buffer->MarkUsed();
            }
            for (DataBufferGLES30* buffer : buffers)
                buffer->Release();
            // Ending the frame is part of the pool's running cost and belongs inside the timed
            // loop, once per eight buffers.
            pool.OnEndFrame();
        }
        // Waits once after all frames, inside the measured time, so that pending uploads are
        // charged to this side before the baseline's clock starts. The baseline ends with the same
        // wait.
        glFinish();
        const double ours = Seconds(start, std::chrono::steady_clock::now());
        start = std::chrono::steady_clock::now();
        for (benchmark::IterationCount n = 0; n < state.iterations(); ++n)
        {
            GLuint names[kBuffers];
            glGenBuffers(kBuffers, names);
            for (GLuint name : names)
            {
                glBindBuffer(GL_ARRAY_BUFFER, name);
                // The new name has no storage yet, so this allocates and fills it in one step,
                // with the same bytes that the pool's buffers receive.
                glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(size), data.data(), GL_DYNAMIC_DRAW);
                glBindBuffer(GL_ARRAY_BUFFER, 0);
            }
            glDeleteBuffers(kBuffers, names);
        }
        glFinish();
        const double baseline = Seconds(start, std::chrono::steady_clock::now());
        state.counters["ours_over_gen_fill_delete_time"] = baseline > 0 ? ours / baseline : 0;
        state.SetItemsProcessed(state.iterations() * kBuffers);
    }
    BENCHMARK(BM_FrameBuffersFromThePool)->Arg(4096)->Arg(65536);

    // Each iteration switches between two colour and depth targets twice.
    void BM_AlternatingTargetsThroughTheCache(benchmark::State& state)
    {
        GfxDeviceGLES30* device = NerraBench::GetES3Device().device.get();
        if (device == nullptr)
        {
            state.SkipWithError("no OpenGL ES 3 context");
            return;
        }
        const int size = 32;
        // The two colour targets match in format and size and share one depth surface, so a switch
        // changes nothing but the colour attachment.
        RenderSurfaceBase* colors[2] = {
            new RenderTexture2DGLES30(device->CreateTextureID(), GL_RGBA8, size, size, false),
            new RenderTexture2DGLES30(device->CreateTextureID(), GL_RGBA8, size, size, false)};
        RenderSurfaceBase* depth = new RenderBufferGLES30(GL_DEPTH24_STENCIL8, size, size, 1, 0);
        // The baseline attaches the same surfaces through raw GL, which needs their GL names. They
        // are looked up here so that the lookups stay out of the timed loops.
        const GLuint colorNames[2] = {device->GetTextureGLName(colors[0]->textureID),
                                      device->GetTextureGLName(colors[1]->textureID)};
        const GLuint depthName = static_cast<RenderBufferGLES30*>(depth)->GetName();

        auto start = std::chrono::steady_clock::now();
        for (auto _ : state)
        {
            // The lowest bit of i picks targets 0, 1, 0, 1. The next iteration starts at 0 after
            // ending at 1, so no call asks for the target that is already set. Nothing is drawn,
            // so the time is that of the switches alone.
            for (int i = 0; i < 4; ++i)
                device->SetRenderTargets(1, &colors[i & 1], depth, 0, -1);
        }
        glFinish();
        const double ours = Seconds(start, std::chrono::steady_clock::now());
        start = std::chrono::steady_clock::now();
        for (benchmark::IterationCount n = 0; n < state.iterations(); ++n)
        {
            for (int i = 0; i < 4; ++i)
            {
                GLuint framebuffer = 0;
                glGenFramebuffers(1, &framebuffer);
                glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
                glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, colorNames[i & 1], 0);
                // The depth surface has a packed depth and stencil format, so this single
                // attachment point covers both.
                glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depthName);
                // The status query makes the driver judge the new framebuffer complete or not,
                // work that it could otherwise put off because no draw follows. Consuming the
                // result keeps the call's value in use.
                benchmark::DoNotOptimize(glCheckFramebufferStatus(GL_FRAMEBUFFER));
                glBindFramebuffer(GL_FRAMEBUFFER, 0);
                glDeleteFramebuffers(1, &framebuffer);
            }
        }
        glFinish();
        const double baseline = Seconds(start, std::chrono::steady_clock::now());
        state.counters["ours_over_new_framebuffer_time"] = baseline > 0 ? ours / baseline : 0;
        // An iteration makes four switches on either side, so the item rate is switches per
        // second.
        state.SetItemsProcessed(state.iterations() * 4);
        // The surfaces go only after both loops, since the baseline still attaches their GL names.
        for (RenderSurfaceBase*& surface : colors)
            device->DestroyRenderSurface(surface);
        device->DestroyRenderSurface(depth);
    }
    BENCHMARK(BM_AlternatingTargetsThroughTheCache);
}
