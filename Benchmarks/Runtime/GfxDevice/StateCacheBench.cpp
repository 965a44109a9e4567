// The ES 2 device's cached setters with unchanged state (SetBlendState, SetDepthState, SetTexture) against
// the raw GL calls they stand for, sent every time, measured in the same run.
#include <benchmark/benchmark.h>

#include "Benchmarks/Common/BenchTiming.h"
#include "Benchmarks/Common/BenchGLESDevice.h"
#include "Runtime/GfxDevice/GfxDeviceGLES20.h"
#include "Runtime/GfxDevice/TextureIdMap.h"

#include <chrono>

namespace
{
    using namespace Nerra;
    using NerraBench::Seconds;

    void BM_UnchangedStateSetters(benchmark::State& state)
    {
        GfxDeviceGLES20* device = NerraBench::GetES2Device().device.get();
        if (device == nullptr)
        {
            state.SkipWithError("no OpenGL ES context");
            return;
        }
        // Only the two blend factors are set here. The other fields keep their defaults, and the
        // raw calls in the baseline spell out a complete state.
        GfxBlendState blendDesc;
        blendDesc.srcBlend = kBlendSrcAlpha;
        blendDesc.dstBlend = kBlendOneMinusSrcAlpha;
        const DeviceBlendState* blend = device->CreateBlendState(blendDesc);
        GfxDepthState depthDesc;
        depthDesc.depthFunc = kFuncLEqual;
        const DeviceDepthState* depth = device->CreateDepthState(depthDesc);
        const TextureID texture = device->CreateTextureID();
        device->SetTextureParams(texture, kTexDim2D, kTexFilterBilinear, 0, 1, false, 0);
        // The raw loop binds by GL name, so the name behind the device's texture identifier is
        // looked up once, outside the timed part.
        const GLuint name = TextureIdMap::QueryNativeTexture(texture);
        // Setting all three states once beforehand means that each setter in the timed loop asks
        // for what is already in place, including in its very first pass.
        device->SetBlendState(blend, 0.5f);
        device->SetDepthState(depth);
        device->SetTexture(kShaderFragment, 0, 0, texture, kTexDim2D, 0.0f);

        const int kRepeats = 256;
        auto start = std::chrono::steady_clock::now();
        for (auto _ : state)
            for (int i = 0; i < kRepeats; ++i)
            {
                device->SetBlendState(blend, 0.5f);
                device->SetDepthState(depth);
                device->SetTexture(kShaderFragment, 0, 0, texture, kTexDim2D, 0.0f);
            }
        const double ours = Seconds(start, std::chrono::steady_clock::now());

        // What the three calls would send without a cache.
        start = std::chrono::steady_clock::now();
        // Each repeat sends nine GL calls in place of three setters. They ask for the same state
        // every time too, but the driver has to receive each one. Nothing is drawn and no loop
        // waits for the GPU, so this compares CPU time only.
        for (benchmark::IterationCount n = 0; n < state.iterations(); ++n)
            for (int i = 0; i < kRepeats; ++i)
            {
                glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
                glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
                glBlendEquationSeparate(GL_FUNC_ADD, GL_FUNC_ADD);
                glEnable(GL_BLEND);
                glEnable(GL_DEPTH_TEST);
                glDepthFunc(GL_LEQUAL);
                glDepthMask(GL_TRUE);
                // The unit has to be selected before the bind, because a bind affects whichever
                // texture unit is active.
                glActiveTexture(GL_TEXTURE0);
                glBindTexture(GL_TEXTURE_2D, name);
            }
        const double baseline = Seconds(start, std::chrono::steady_clock::now());
        state.counters["ours_over_raw_gl_time"] = baseline > 0 ? ours / baseline : 0;
        // Items are setter calls: 256 repeats of three make 768 per iteration. The nine raw calls
        // of the baseline are not counted.
        state.SetItemsProcessed(state.iterations() * kRepeats * 3);
        // Deletion waits until the baseline is done, as that loop still binds the texture by name.
        device->DeleteTexture(texture);
    }
    BENCHMARK(BM_UnchangedStateSetters);
}
