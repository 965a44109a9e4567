// Draw-time attribute set-up with an unchanged set (SetupVertexAttributesGLES2, which enables arrays only
// when the set changes) against enabling and pointing every attribute each draw, measured in the same run.
#include <benchmark/benchmark.h>

#include "Benchmarks/Common/BenchGLESDevice.h"
#include "Benchmarks/Common/BenchTiming.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/VBOGLES2.h"

#include <chrono>
#include <vector>

namespace
{
    using namespace Nerra;
    using NerraBench::Seconds;

    void BM_UnchangedVertexAttributeSet(benchmark::State& state)
    {
        if (NerraBench::GetES2Device().device == nullptr)
        {
            state.SkipWithError("no OpenGL ES context");
            return;
        }
        // Position, normal, colour and two texture coordinates, interleaved (stride 48) in client memory.
        std::vector<uint8_t> vertices(48 * 64);
        VertexAttributeSourcesGLES2 sources;
        const int offsets[] = {0, 12, 24, 28, 36};
        const int channels[] = {kVertexChannelPosition, kVertexChannelNormal, kVertexChannelColor,
                                kVertexChannelTexCoord0, kVertexChannelTexCoord1};
        const int components[] = {3, 3, 4, 2, 2};
        const GLenum types[] = {GL_FLOAT, GL_FLOAT, GL_UNSIGNED_BYTE, GL_FLOAT, GL_FLOAT};
        for (int i = 0; i < 5; ++i)
        {
            sources.pointers[channels[i]] = vertices.data() + offsets[i];
            sources.strides[channels[i]] = 48;
            sources.components[channels[i]] = components[i];
            sources.types[channels[i]] = types[i];
        }
        ChannelBindings bindings;
        bindings.Bind(kShaderChannelVertex, 1);
        bindings.Bind(kShaderChannelColor, 2);
        bindings.Bind(kShaderChannelNormal, 3);
        bindings.Bind(kShaderChannelTexCoord0, 5);
        bindings.Bind(kShaderChannelTexCoord1, 6);
        // Locations 0, 1, 2, 3, 4 and the channel each reads.
        const int locationChannels[] = {kVertexChannelPosition, kVertexChannelColor, kVertexChannelNormal,
                                        kVertexChannelTexCoord0, kVertexChannelTexCoord1};
        SetupVertexAttributesGLES2(bindings, sources, 0);

        const int kDraws = 256;
        auto start = std::chrono::steady_clock::now();
        for (auto _ : state)
            for (int i = 0; i < kDraws; ++i)
                SetupVertexAttributesGLES2(bindings, sources, 0);
        const double ours = Seconds(start, std::chrono::steady_clock::now());

        start = std::chrono::steady_clock::now();
        for (benchmark::IterationCount n = 0; n < state.iterations(); ++n)
            for (int i = 0; i < kDraws; ++i)
                for (int location = 0; location < 5; ++location)
                {
                    const int channel = locationChannels[location];
                    glEnableVertexAttribArray(GLuint(location));
                    glVertexAttribPointer(GLuint(location), sources.components[channel], sources.types[channel],
                                          location == 1 ? GL_TRUE : GL_FALSE, 48, sources.pointers[channel]);
                }
        const double baseline = Seconds(start, std::chrono::steady_clock::now());
        state.counters["ours_over_every_attribute_time"] = baseline > 0 ? ours / baseline : 0;
        state.SetItemsProcessed(state.iterations() * kDraws);
        ResetVertexAttributesGLES2();
    }
    BENCHMARK(BM_UnchangedVertexAttributeSet);
}
