// GLSL ES programs: made from the program binary cache against compiled from their text, and the value
// cache's unchanged vec4 set against glUniform4fv every time, each against its baseline in the same run.
#include <benchmark/benchmark.h>

#include "Benchmarks/Common/BenchGLESDevice.h"
#include "Benchmarks/Common/BenchTiming.h"
#include "Runtime/GfxDevice/GLESUniforms.h"
#include "Runtime/GfxDevice/GlslGpuProgramGLES.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/Graphics/GraphicsCaps.h"
#include "Runtime/Shaders/Properties/FastPropertyName.h"

#include <chrono>

namespace
{
    using namespace Nerra;
    using NerraBench::Seconds;

    // One text serves both stages: the lines before the first condition are shared, and the VERTEX
    // and FRAGMENT sections hold a main each. The light loop feeds gl_Position through a small
    // factor, so its result counts towards the output and the compiler can't remove it as unused.
    const char* const kProgram =
        "uniform lowp vec4 _Color;\n"
        "varying mediump vec2 uv;\n"
        "#ifdef VERTEX\n"
        "attribute vec4 _glesVertex;\nattribute vec4 _glesMultiTexCoord0;\nattribute vec3 _glesNormal;\n"
        "uniform mat4 glstate_matrix_mvp;\nuniform vec4 lights[4];\n"
        "void main() {\n"
        "  vec4 lit = vec4(0.0);\n"
        "  for (int i = 0; i < 4; ++i) lit += lights[i] * max(dot(_glesNormal, lights[i].xyz), 0.0);\n"
        "  gl_Position = glstate_matrix_mvp * _glesVertex + lit * 0.001;\n"
        "  uv = _glesMultiTexCoord0.xy;\n"
        "}\n"
        "#endif\n"
        "#ifdef FRAGMENT\n"
        "uniform sampler2D _MainTex;\n"
        "void main() { gl_FragColor = _Color * texture2D(_MainTex, uv); }\n"
        "#endif\n";

    // Each iteration makes one program, first with the cache on (after one run that fills it), then the
    // same number with the cache off.
    void BM_ProgramFromCacheAgainstCompiling(benchmark::State& state)
    {
        if (!NerraBench::GetES2Device().device)
        {
            state.SkipWithError("no OpenGL ES context");
            return;
        }
        // This is a reference to the shared capabilities, not a copy, so the flag changed further
        // down is seen by the program constructor.
        GraphicsCaps& caps = GetGraphicsCaps();
        // Without a binary format the two loops would both compile, and their ratio would say
        // nothing about the cache.
        if (!caps.hasProgramBinary)
        {
            state.SkipWithError("the driver has no program binary format");
            return;
        }
        {
            // The inner scope destroys this program before the clock starts. Only what the cache
            // kept from it carries over into the loop.
            GpuProgramCreateStatus status;
            GlslGpuProgramGLES fill(kProgram, status);
        }
        auto start = std::chrono::steady_clock::now();
        for (auto _ : state)
        {
            GpuProgramCreateStatus status;
            // The program is destroyed at the end of each pass, so both loops time creation and
            // destruction together.
            GlslGpuProgramGLES program(kProgram, status);
            benchmark::DoNotOptimize(program.IsSupported());
        }
        const double ours = Seconds(start, std::chrono::steady_clock::now());

        // Clearing the flag turns the same constructor call into a compile from text. Nothing
        // between here and the line that sets it again may return early, or later programs in this
        // process would run with the cache off.
        caps.hasProgramBinary = false;
        start = std::chrono::steady_clock::now();
        for (benchmark::IterationCount n = 0; n < state.iterations(); ++n)
        {
            GpuProgramCreateStatus status;
            GlslGpuProgramGLES program(kProgram, status);
            benchmark::DoNotOptimize(program.IsSupported());
        }
        const double baseline = Seconds(start, std::chrono::steady_clock::now());
        // Setting true restores the earlier value, because the benchmark has already returned if
        // the flag was false.
        caps.hasProgramBinary = true;
        state.counters["cache_over_compile_time"] = baseline > 0 ? ours / baseline : 0;
    }
    BENCHMARK(BM_ProgramFromCacheAgainstCompiling)->Unit(benchmark::kMillisecond);

    void BM_CachedUniform4Unchanged(benchmark::State& state)
    {
        if (!NerraBench::GetES2Device().device)
        {
            state.SkipWithError("no OpenGL ES context");
            return;
        }
        GpuProgramCreateStatus status;
        GlslGpuProgramGLES program(kProgram, status);
        // The parameters belong to status, and the color pointer found below points into them, so
        // status has to outlive both loops.
        GpuProgramParameters& params = status.GetParameters();
        params.MakeReady();
        const GpuProgramParameters::ValueParameter* color = params.FindParam(InternPropertyName("_Color"));
        // Both a failed link and a missing _Color end the run here, before color is dereferenced
        // for its location.
        if (!program.IsSupported() || color == nullptr)
        {
            state.SkipWithError("the program did not link");
            return;
        }
        // A uniform call acts on the program in use, so the program must be bound before the first
        // set. The cache taken next belongs to this same variant, which keeps the remembered
        // values and the bound program in step.
        gGL.UseProgram(program.GetVariant(0).program);
        UniformValueCache& cache = program.GetVariant(0).cache;
        const float value[4] = {0.25f, 0.5f, 0.75f, 1.0f};
        // This first set stores the value, so every set in the timed loop finds it unchanged.
        // Without it the first timed call would be a real change.
        SetCachedUniform4(cache, false, color->location, value);

        // A single set is very short, so 256 of them share the overhead of one benchmark
        // iteration.
        const int kRepeats = 256;
        auto start = std::chrono::steady_clock::now();
        for (auto _ : state)
            for (int i = 0; i < kRepeats; ++i)
                SetCachedUniform4(cache, false, color->location, value);
        const double ours = Seconds(start, std::chrono::steady_clock::now());

        start = std::chrono::steady_clock::now();
        for (benchmark::IterationCount n = 0; n < state.iterations(); ++n)
            for (int i = 0; i < kRepeats; ++i)
                glUniform4fv(color->location, 1, value);
        const double baseline = Seconds(start, std::chrono::steady_clock::now());
        state.counters["cached_over_gl_time"] = baseline > 0 ? ours / baseline : 0;
        state.SetItemsProcessed(state.iterations() * kRepeats);
    }
    BENCHMARK(BM_CachedUniform4Unchanged);
}
