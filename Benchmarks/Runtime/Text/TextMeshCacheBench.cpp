// The text mesh cache over a 200-character text: a lookup that finds the cached entry against generating
// the entry anew (flush, then the lookup that lays it out and builds its mesh); and drawing the cached mesh
// through the ES 2 device's dynamic vertex buffer against a memcpy of its vertex and index bytes. The
// counters "generate_over_lookup" and "memcpy_over_render" are the baselines' times over ours.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "Benchmarks/Common/BenchGLESDevice.h"
#include "Benchmarks/Common/BenchObjectModel.h"
#include "Benchmarks/Common/BenchTiming.h"
#include "Benchmarks/Runtime/Text/TextBenchFont.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Text/Font.h"
#include "Runtime/Text/TextMeshGenerator.h"
#include "Runtime/Textures/Texture2D.h"

namespace
{
    // A fixed text of six-character words: positions 6, 13, 20 and so on are spaces, the others
    // run through codes 33 to 126. Position 1 gives 33 + 7 = 40, and position 14 wraps round to 33
    // + 98 % 94 = 37.
    std::vector<uint16_t> Text()
    {
        std::vector<uint16_t> text;
        for (int i = 0; i < 200; ++i)
            text.push_back(i % 7 == 6 ? uint16_t(' ') : uint16_t(33 + (i * 7) % 94));
        return text;
    }

    // Both benchmarks go through this one call so that their arguments stay identical. A lookup
    // with other arguments would ask for a different text mesh and no longer measure a hit.
    TextMeshGenerator* Lookup(Font& font, const std::vector<uint16_t>& text)
    {
        return TextMeshGenerator::Get(text.data(), int(text.size()), &font, 0, 3, 300.0f, 16.0f, 1.0f, false, true,
            ColorRGBA32(255, 255, 255, 255), 0, 0);
    }

    void BM_CachedTextLookupAgainstGenerating(benchmark::State& state)
    {
        NerraBench::GetES2Device();
        Font& font = NerraBench::SharedDynamicFont();
        const std::vector<uint16_t> text = Text();
        // Starts from an empty cache and puts the entry in, so that the first timed lookup already
        // finds it.
        TextMeshGenerator::Flush();
        Lookup(font, text);
        size_t sink = 0;
        // The generating side ends with a lookup, which leaves the entry cached for the next block
        // of plain lookups.
        NerraBench::CompareInBlocks(state, 64, 1.0, "text", "generate_over_lookup",
            [&] { sink += size_t(Lookup(font, text)->GetTextRect().width); },
            [&] {
                // The flush is timed along with the generation, as part of the baseline.
                TextMeshGenerator::Flush();
                sink += size_t(Lookup(font, text)->GetTextRect().width);
            });
        benchmark::DoNotOptimize(sink);
        TextMeshGenerator::Flush();
    }

    // Lays the text out once and then draws that same mesh repeatedly, so layout is outside both
    // timings.
    void BM_CachedTextRenderAgainstCopyingItsBytes(benchmark::State& state)
    {
        Nerra::GfxDeviceGLES20* device = NerraBench::GetES2Device().device.get();
        if (!device)
        {
            state.SkipWithError("no OpenGL ES context");
            return;
        }
        Font& font = NerraBench::SharedDynamicFont();
        const std::vector<uint16_t> text = Text();
        TextMeshGenerator::Flush();
        // The generator and its mesh belong to the cache. Neither timed side flushes, and the
        // flush at the end comes after their last use.
        TextMeshGenerator* generator = Lookup(font, text);
        Mesh& mesh = *generator->GetMesh();
        // The copy takes 24 bytes a vertex and 2 an index, so 100 vertices would make 2400 bytes.
        const size_t vertexBytes = size_t(mesh.GetVertexCount()) * 24;
        const size_t indexBytes = mesh.GetTotalIndexCount() * 2;
        std::vector<uint8_t> vertexCopy(vertexBytes), indexCopy(indexBytes);
        Nerra::ChannelBindings bindings;
        bindings.Bind(Nerra::kShaderChannelVertex, 1);
        const GLuint program = NerraBench::MakePositionProgram();
        // The program has to be current before the first draw, and stays so through all blocks.
        Nerra::gGL.UseProgram(program);
        size_t sink = 0;
        NerraBench::CompareInBlocks(state, 64, 1.0, "text", "memcpy_over_render",
            [&] { generator->Render(bindings); },
            [&] {
                std::memcpy(vertexCopy.data(), mesh.GetVertexData().GetDataPtr(), vertexBytes);
                std::memcpy(indexCopy.data(), mesh.GetIndexData(), indexBytes);
                // Reading a byte from the middle of both copies gives the memcpy calls a result
                // that is used.
                sink += vertexCopy[vertexBytes / 2] + indexCopy[indexBytes / 2];
            });
        benchmark::DoNotOptimize(sink);
        Nerra::gGL.UseProgram(0);
        Nerra::gGL.DeleteProgram(program);
        // The program was set and removed through gGL directly, behind the device's back, so the
        // device is told not to rely on its record of the state.
        device->InvalidateState();
        TextMeshGenerator::Flush();
    }
}

BENCHMARK(BM_CachedTextLookupAgainstGenerating);
BENCHMARK(BM_CachedTextRenderAgainstCopyingItsBytes);
