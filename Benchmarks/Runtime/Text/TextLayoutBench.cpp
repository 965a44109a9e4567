// Laying out a 2,000-character text wrapped at 300 pixels against the bare loop of the glyph queries it
// makes (GetGlyphRects and GetAdvance over the same characters), in the same run, on the same dynamic font.
// The counter "loop_over_layout" is the bare loop's time over the layout's: the share of the layout spent
// outside the font's queries.
#include <benchmark/benchmark.h>

#include <vector>

#include "Benchmarks/Common/BenchObjectModel.h"
#include "Benchmarks/Common/BenchTiming.h"
#include "Benchmarks/Runtime/Text/TextBenchFont.h"
#include "Runtime/Text/Font.h"
#include "Runtime/Text/TextFormatter.h"
#include "Runtime/Textures/Texture2D.h"

namespace
{
    void BM_LayoutWrappedTextAgainstGlyphQueries(benchmark::State& state)
    {
        Font& font = NerraBench::SharedDynamicFont();
        // Words of 1 to 9 letters between single spaces.
        std::vector<uint16_t> text;
        for (int i = 0; text.size() < 2000; ++i)
        {
            for (int j = 0; j < 1 + i % 9 && text.size() < 1999; ++j)
                text.push_back(uint16_t('a' + (i * 5 + j * 3) % 26));
            text.push_back(' ');
        }
        TextLayoutSettings settings;
        settings.font = &font;
        settings.maxWidth = 300.0f;
        settings.maxHeight = 1e6f;
        dynamic_array<TextVertex> vertices(kMemFont);
        bool all = true;
        float sink = 0.0f;
        // Warm the glyph cache, as both sides then find every glyph.
        {
            TextFormatter warm(text.data(), int(text.size()), settings, vertices);
            all = warm.Run(true);
        }
        NerraBench::CompareInBlocks(state, 16, 1.0, "text", "loop_over_layout",
            [&] {
                TextFormatter formatter(text.data(), int(text.size()), settings, vertices);
                all = formatter.Run(true) && all;
                sink += formatter.GetBounds().height;
            },
            [&] {
                for (uint16_t code : text)
                {
                    Rectf vert, uv;
                    bool flipped = false;
                    font.GetGlyphRects(code, 16, 0, vert, uv, flipped);
                    sink += vert.width + font.GetAdvance(code, 16, 0);
                }
            });
        benchmark::DoNotOptimize(sink);
        if (!all)
            state.SkipWithError("the text was not laid out whole");
    }
}

BENCHMARK(BM_LayoutWrappedTextAgainstGlyphQueries);
