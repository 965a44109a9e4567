// Requesting the glyphs of a 200-character text that is already cached (each glyph found, none rendered)
// against rendering those glyphs with RenderGlyph, in the same run, on the same dynamic font. The counter
// "render_over_ours" is the rendering time over ours: the cache's gain.
#include <benchmark/benchmark.h>

#include <vector>

#include "Benchmarks/Common/BenchObjectModel.h"
#include "Benchmarks/Common/BenchTiming.h"
#include "Benchmarks/Runtime/Text/TextBenchFont.h"
#include "Runtime/Text/Font.h"
#include "Runtime/Text/FontFaces.h"
#include "Runtime/Textures/Texture2D.h"

namespace
{
    void BM_RequestCachedGlyphsAgainstRendering(benchmark::State& state)
    {
        Font& font = NerraBench::SharedDynamicFont();
        std::vector<uint16_t> text;
        for (int i = 0; i < 200; ++i)
            text.push_back(uint16_t(33 + (i * 7) % 94));
        if (!font.RequestGlyphs(text.data(), int(text.size()), 0, 0))
        {
            state.SkipWithError("the text does not fit");
            return;
        }
        bool all = true;
        float sink = 0.0f;
        NerraBench::CompareInBlocks(state, 64, 1.0, "text", "render_over_ours",
            [&] { all = font.RequestGlyphs(text.data(), int(text.size()), 0, 0) && all; },
            [&] {
                for (uint16_t code : text)
                {
                    unsigned width = 0, height = 0, pitch = 0;
                    Rectf rect(0, 0, 0, 0);
                    float advance = 0.0f;
                    const uint8_t* bytes = RenderGlyph(font, width, height, pitch, rect, advance, code, 16, 0);
                    sink += advance + (bytes != nullptr ? float(bytes[0]) : 0.0f);
                }
            });
        benchmark::DoNotOptimize(sink);
        if (!all || font.GetCharacterRects().size() != 94)
            state.SkipWithError("a cached request rendered glyphs");
    }
}

BENCHMARK(BM_RequestCachedGlyphsAgainstRendering);
