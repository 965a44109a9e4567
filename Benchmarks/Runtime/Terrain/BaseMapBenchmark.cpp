// The base map of a 1000 x 1000 terrain with 8 layers of 512 x 512 textures (full mip chains) and two 512 x 512
// alpha textures, rebuilt at 512 x 512, against a plain loop that reads every level-0 texel of every layer and
// every weight once from arrays already in memory and sums their products.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "Benchmarks/Common/BenchObjectModel.h"
#include "Benchmarks/Common/BenchTiming.h"
#include "Benchmarks/Runtime/Terrain/TerrainBenchData.h"
#include "Runtime/Terrain/TerrainData.h"
#include "Runtime/Textures/Texture2D.h"

namespace
{
    // Fills a terrain's splat database with generated layers and weights, then compares
    // RebuildBaseMap with a loop over plain copies of the same data. Scene keeps the level-0
    // texels and the unpacked weights in arrays of its own, so the loop never goes through a
    // texture object. The weights are read last, once the layers and the alpha textures are all in
    // the database. Both sides are charged per base map pixel, 262144 of them.
    constexpr int kSize = 512;
    constexpr int kLayers = 8;

    // Owns the terrain data and all textures made for it. The database only refers to the
    // textures, so they are also gathered in one list for the destructor.
    struct Scene
    {
        Scene()
        {
            EnsureBenchGameObjectModel();
            data = MakeBenchTerrainData(2, 0, Vector3f(1000, 1, 1000));
            SplatDatabase& splats = data->GetSplatDatabase();
            splats.m_BaseMapResolution = kSize;
            splats.m_AlphamapResolution = kSize;
            texels.resize(kLayers);
            for (int l = 0; l < kLayers; ++l)
            {
                Texture2D* texture = CreateTexture2DObject(kMemTexture, 0);
                texture->InitTexture(kSize, kSize, 4, Texture2D::kMipmapMask, 1, 0);
                uint8_t* bytes = texture->GetRawImageData();
                // The cast keeps the low 8 bits, and the layer number shifts the pattern so that
                // layers differ: byte 40 of layer 1 is 280 + 31 = 311, stored as 55.
                for (size_t i = 0; i < size_t(kSize) * kSize * 4; ++i)
                    bytes[i] = uint8_t(i * 7 + size_t(l) * 31);
                // Runs after level 0 is written, because the smaller levels are computed from it.
                texture->RebuildMipMap();
                // Copies only the first 512 x 512 texels of 4 bytes, which is level 0; the smaller
                // mip levels are left out of the plain loop's data.
                texels[size_t(l)].assign(reinterpret_cast<uint32_t*>(bytes),
                    reinterpret_cast<uint32_t*>(bytes) + size_t(kSize) * kSize);
                SplatPrototype layer;
                layer.texture = texture;
                splats.m_Splats.push_back(layer);
                textures.push_back(texture);
            }
            // One alpha texture carries the weights of four layers, so 8 layers take 2 textures. A
            // layer count that is not a multiple of 4 would leave the last layers without weights.
            for (int k = 0; k < kLayers / 4; ++k)
            {
                Texture2D* alpha = CreateTexture2DObject(kMemTexture, 0);
                alpha->InitTexture(kSize, kSize, 5, 0, 1, 0);
                uint8_t* bytes = alpha->GetRawImageData();
                // The mask keeps the bytes in 0..31: byte 3 is 39 & 31 = 7. Eight such weights add
                // up to 248 at most, which still fits in a byte.
                for (size_t i = 0; i < size_t(kSize) * kSize * 4; ++i)
                    bytes[i] = uint8_t((i * 13) & 31);
                splats.m_AlphaTextures.push_back(PPtr<Texture2D>(alpha));
                textures.push_back(alpha);
            }
            splats.ReadAlphaWeights(weights);
        }
        ~Scene()
        {
            // The data refers to the textures, so it goes first.
            DeleteObject(data);
            for (Texture2D* texture : textures)
                DeleteObject(texture);
        }

        TerrainData* data = nullptr;
        std::vector<Texture2D*> textures;
        std::vector<std::vector<uint32_t>> texels;
        dynamic_array<uint8_t> weights{ kMemTempAlloc };
    };

    void BM_BaseMap512EightLayers(benchmark::State& state)
    {
        // Made and gone in each call: a static scene would go after the device at exit.
        Scene scene;
        SplatDatabase& splats = scene.data->GetSplatDatabase();
        uint32_t sink = 0;
        NerraBench::CompareInBlocks(state, 1, double(kSize) * kSize, "pixel", "plain_loop_over_base_map",
            [&] {
                splats.RebuildBaseMap(false);
                benchmark::DoNotOptimize(splats.GetBaseMap()->GetRawImageData());
            },
            [&] {
                // The weights of a pixel lie side by side: layer 3 of pixel 10 is w[83]. The
                // unsigned sum may wrap, which is well defined and does not matter, since only the
                // time counts.
                uint32_t sum = 0;
                const uint8_t* w = scene.weights.data();
                for (size_t p = 0; p < size_t(kSize) * kSize; ++p)
                    for (size_t l = 0; l < kLayers; ++l)
                        sum += scene.texels[l][p] * w[p * kLayers + l];
                // Carrying the sum out to sink and showing it to DoNotOptimize stops the compiler
                // from dropping the loop.
                sink += sum;
                benchmark::DoNotOptimize(sink);
            });
    }
    BENCHMARK(BM_BaseMap512EightLayers)->Unit(benchmark::kMillisecond)->MinTime(2.0);
}
