// Glyph lookups: GetGlyphRects through the direct table (codes 0..255 at the font's size) and through the sorted
// extra glyphs (2,000 glyphs at other sizes and styles), against std::map lookups of the same keys in the same
// run. The counter "map_over_ours" is the map's time over ours: above 1 is faster than the map.
#include <benchmark/benchmark.h>

#include <map>
#include <tuple>
#include <vector>

#include "Benchmarks/Common/BenchTiming.h"
#include "Benchmarks/Common/BenchObjectModel.h"
#include "Runtime/Text/Font.h"

namespace
{
    // Stores 2000 glyph requests in a font and in a std::map, then replays them in the same order
    // against both. Compare does the work for both benchmarks; its flag decides whether the
    // requests fall into the font's direct table or among its extra glyphs. The font is shared
    // between calls, so its glyphs are reset before new ones are stored.
    struct Request
    {
        int code;
        int size;
        unsigned style;
    };
    typedef std::tuple<uint32_t, int, unsigned> Key;

    // The font is made on the first call and kept for the rest of the process, so callers must not
    // delete it.
    Font& SharedFont()
    {
        static Font* font = [] {
            EnsureBenchGameObjectModel();
            Font* made = static_cast<Font*>(ProduceObjectOfClass<Font>(kMemFont, 0));
            made->Reset();
            made->SetConvertCase(Font::kDynamicFont);
            made->SetFontSize(16);
            return made;
        }();
        return *font;
    }

    void Compare(benchmark::State& state, bool direct)
    {
        Font& font = SharedFont();
        font.ResetGlyphTexture();
        std::map<Key, CharacterInfo> baseline;
        std::vector<Request> requests;
        for (int i = 0; i < 2000; ++i)
        {
            // Direct requests use codes 32..255 with size 0, which stands for the font's own size,
            // and repeat after 224. The others are all distinct: i = 1234 gives code 266, size 28
            // and style 0.
            const Request r = direct ? Request{ 32 + i % 224, 0, 0u } : Request{ 32 + i % 500, 20 + (i / 500) * 4, unsigned(i % 2) };
            font.StoreGlyph(Rectf(0, 0, 0.1f, -0.1f), Rectf(1, 2, 3, -4), float(i % 13), r.code, false, r.size, int(r.style));
            requests.push_back(r);
            CharacterInfo info;
            info.vert = Rectf(1, 2, 3, -4);
            // emplace keeps the entry already there when a key repeats, so the direct case ends
            // with 224 map entries. All hold the same rectangle, so it does not matter which one
            // stays.
            baseline.emplace(Key(uint32_t(r.code), r.size, r.style), info);
        }
        // Each side has its own cursor, so both walk the requests from the start in the same order
        // however the blocks alternate.
        size_t next = 0, nextBaseline = 0;
        float sink = 0;
        NerraBench::CompareInBlocks(state, 4096, 1.0, "lookup", "map_over_ours",
            [&] {
                const Request& r = requests[next];
                // Wraps with a comparison, which avoids adding the cost of a division to a very
                // short lookup.
                next = next + 1 == requests.size() ? 0 : next + 1;
                Rectf vert, uv;
                bool flipped;
                font.GetGlyphRects(r.code, r.size, r.style, vert, uv, flipped);
                sink += vert.width;
            },
            [&] {
                const Request& r = requests[nextBaseline];
                nextBaseline = nextBaseline + 1 == requests.size() ? 0 : nextBaseline + 1;
                auto found = baseline.find(Key(uint32_t(r.code), r.size, r.style));
                // Using the width that was found gives the lookup a visible result, as on the
                // font's side.
                sink += found != baseline.end() ? found->second.vert.width : 0.0f;
            });
        benchmark::DoNotOptimize(sink);
    }

    void BM_GlyphRectsDirectTable(benchmark::State& state) { Compare(state, true); }
    void BM_GlyphRectsExtraGlyphs(benchmark::State& state) { Compare(state, false); }
}

BENCHMARK(BM_GlyphRectsDirectTable);
BENCHMARK(BM_GlyphRectsExtraGlyphs);
