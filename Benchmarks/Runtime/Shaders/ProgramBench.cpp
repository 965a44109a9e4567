// Variant lookup by keyword set: the warm cache against scoring every variant on each call.

#include <benchmark/benchmark.h>

#include "Benchmarks/Common/BenchGLESDevice.h"
#include "Benchmarks/Common/BenchTiming.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/Shaders/Prismal/Program.h"

namespace
{
    using namespace Nerra;

    // Links 16 variants into one program, then times 256 lookups of a single fixed request per
    // iteration through FindSubProgram and the same number of scorings through ScoreSubPrograms.
    // The scoring loop runs after the benchmark's own loop and borrows its iteration count, so the
    // two CPU times can be divided directly. Variants are compiled through the GL device, so the
    // device check comes before anything is built.
    const char* const kProgram = "!!GLES\n"
                                 "#ifdef VERTEX\nattribute vec4 _glesVertex;\n"
                                 "void main() { gl_Position = _glesVertex; }\n#endif\n"
                                 "#ifdef FRAGMENT\nvoid main() { gl_FragColor = vec4(1.0); }\n#endif\n";

    void BM_FindSubProgramCachedAgainstScoring(benchmark::State& state)
    {
        if (!NerraBench::GetES2Device().device)
        {
            state.SkipWithError("no OpenGL ES context");
            return;
        }
        // 16 variants over keywords 20..35, two each.
        auto* program = new Prismal::Program(2, -1, 16);
        for (int i = 0; i < 16; ++i)
        {
            GpuProgramCreateStatus status;
            auto* subProgram = new Prismal::SubProgram(false);
            subProgram->SetGpuProgram(GetGfxDevice().CreateGpuProgram(kProgram, status));
            ShaderKeywordSet set;
            set.Enable(20 + i);
            // The second keyword wraps around within the same 16: i = 3 enables 23 and 28, i = 12
            // enables 32 and 21. No two variants end up with the same pair, and each keyword
            // occurs in exactly two variants.
            set.Enable(20 + (i + 5) % 16);
            program->AddSubProgram(subProgram, set);
        }
        // With fewer variants the scoring side would have less to do and the ratio would mean
        // something else, so the run stops.
        if (program->GetSubProgramCount() != 16)
        {
            state.SkipWithError("the variants did not link");
            program->Release();
            return;
        }
        // Keywords 27 and 32 are exactly the pair of variant i = 7. Keyword 40 lies outside
        // 20..35, so no variant has it and the request equals no variant's set.
        ShaderKeywordSet request;
        request.Enable(27);
        request.Enable(32);
        request.Enable(40);
        const uint64_t mask = request.GetMask();
        // One untimed lookup, so that the timed ones repeat a request the program has already met.
        program->FindSubProgram(request);

        const int kRepeats = 256;
        NerraBench::Stopwatch ours;
        for (auto _ : state)
            for (int i = 0; i < kRepeats; ++i)
                benchmark::DoNotOptimize(program->FindSubProgram(request));
        const double oursNs = ours.CpuNanoseconds();

        NerraBench::Stopwatch baseline;
        for (benchmark::IterationCount n = 0; n < state.iterations(); ++n)
            for (int i = 0; i < kRepeats; ++i)
            {
                benchmark::DoNotOptimize(mask);
                benchmark::DoNotOptimize(program->ScoreSubPrograms(mask));
            }
        const double baselineNs = baseline.CpuNanoseconds();
        // Below 1 the cached lookup is the cheaper one. A baseline too short to measure gives 0
        // instead of a division by zero.
        state.counters["cached_over_scoring_time"] = baselineNs > 0 ? oursNs / baselineNs : 0;
        state.SetItemsProcessed(state.iterations() * kRepeats);
        program->Release();
    }
    BENCHMARK(BM_FindSubProgramCachedAgainstScoring);
}
