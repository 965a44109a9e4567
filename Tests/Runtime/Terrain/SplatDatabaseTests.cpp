// The splat part: alpha textures made at wake-up, the weights read from them, and the base map against
// hand-computed fixed-point bytes, its mip choice, its load on the loading thread, and damaged settings.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "Runtime/Terrain/TerrainData.h"
#include "Runtime/Textures/Image/ImageOperations.h"
#include "Runtime/Textures/Texture2D.h"
#include "Tests/Common/GameObjectTestSupport.h"
#include "Tests/Common/ObjectModelTestSupport.h"
#include "Tests/Common/TestSupport.h"

using NerraTest::LogCapture;

namespace
{
    // Checks a terrain's SplatDatabase by filling small textures by hand and comparing the bytes
    // or weights that come out. The fixture makes the terrain and the textures; the tests put them
    // into m_Splats and m_AlphaTextures, then call RebuildBaseMap, ReadAlphaWeights or the load
    // steps. Expected colours follow one rule: weight times colour, shifted right by 8, summed
    // over the layers. Textures are kept as raw pointers in the fixture's list and deleted in
    // TearDown, after the terrain that refers to them.
    struct RGBA
    {
        uint8_t r, g, b, a;
    };

    class SplatTest : public ::testing::Test
    {
    protected:
        void SetUp() override { NerraTest::EnsureGameObjectModel(); }
        void TearDown() override
        {
            // The terrain goes first, so it does not outlive the textures its splats refer to.
            data.reset();
            for (Texture2D* texture : textures)
                DeleteObject(texture);
        }

        // A terrain of the given world size along x and z.
        TerrainData& Terrain(float sizeX, float sizeZ)
        {
            // A second call replaces the earlier terrain, so references taken from that one must
            // not be used afterwards.
            data = NerraTest::MakeObject<TerrainData>();
            Heightmap& map = data->GetHeightmap();
            map.SetResolution(2, 2, 0);
            // Two samples make one interval, so the scale is also the world size.
            map.SetScale(Vector3f(sizeX, 1, sizeZ));
            map.GetHeights().resize_initialized(4, 0);
            return *data;
        }
        Texture2D* Texture(int width, int height, int format, bool mips)
        {
            Texture2D* texture = CreateTexture2DObject(kMemTexture, 0);
            // An ASSERT would return without a value, which a function returning a pointer cannot
            // do, hence EXPECT.
            EXPECT_TRUE(texture->InitTexture(width, height, format, mips ? Texture2D::kMipmapMask : 0, 1, 0));
            textures.push_back(texture);
            return texture;
        }
        // An RGBA32 layer texture whose texel (x, y) is the function's.
        template<class F>
        Texture2D* Layer(int size, F texel)
        {
            // No mip levels, so the raw data is a single image stored row by row: in a 4 x 4
            // layer, texel (1, 2) starts at byte 4 x (2 x 4 + 1) = 36.
            Texture2D* texture = Texture(size, size, 4, false);
            uint8_t* bytes = texture->GetRawImageData();
            for (int y = 0; y < size; ++y)
                for (int x = 0; x < size; ++x)
                {
                    const RGBA c = texel(x, y);
                    std::memcpy(bytes + 4 * size_t(y * size + x), &c, 4);
                }
            return texture;
        }
        // An ARGB32 alpha texture whose pixel (x, y) holds the weights (r, g, b, a).
        template<class F>
        Texture2D* Alpha(int size, F weights)
        {
            Texture2D* texture = Texture(size, size, 5, false);
            uint8_t* bytes = texture->GetRawImageData();
            for (int y = 0; y < size; ++y)
                for (int x = 0; x < size; ++x)
                {
                    const RGBA w = weights(x, y);
                    // The format stores alpha first, so the weights are reordered here. Copying
                    // the struct as it stands would shift each weight to another layer.
                    const uint8_t argb[4] = { w.a, w.r, w.g, w.b };
                    std::memcpy(bytes + 4 * size_t(y * size + x), argb, 4);
                }
            return texture;
        }
        // Reads the top level straight from the raw bytes. It holds only for maps of four bytes
        // per pixel in r, g, b, a order, and x and y must lie inside the map.
        static RGBA BaseMapPixel(const Texture2D& baseMap, int x, int y)
        {
            RGBA c;
            std::memcpy(&c, baseMap.GetRawImageData() + 4 * size_t(y * baseMap.GetDataWidth() + x), 4);
            return c;
        }
        // The tile size and offset keep their defaults of 15 and 0, so on a 15 x 15 terrain the
        // layer's texture spans the terrain exactly once.
        static void AddLayer(SplatDatabase& splats, Texture2D* texture)
        {
            SplatPrototype layer;
            layer.texture = texture;
            splats.m_Splats.push_back(layer);
        }

        NerraTest::ObjectPtr<TerrainData> data;
        // Holds what Texture() makes, and tests also add the alpha textures that AwakeAfterLoad
        // creates, so that TearDown deletes them too.
        std::vector<Texture2D*> textures;
    };
}

TEST_F(SplatTest, TheDefaultsAreTileFifteenResolutions512AndDirty)
{
    SplatPrototype layer;
    EXPECT_EQ(layer.tileSize, Vector2f(15, 15));
    EXPECT_EQ(layer.tileOffset, Vector2f(0, 0));
    SplatDatabase& splats = Terrain(15, 15).GetSplatDatabase();
    EXPECT_EQ(splats.m_AlphamapResolution, 512);
    EXPECT_EQ(splats.m_BaseMapResolution, 512);
    EXPECT_TRUE(splats.IsBaseMapDirty());
    EXPECT_EQ(splats.GetBaseMap(), nullptr);
    // An index past the end of the list gives null, here with the list still empty.
    EXPECT_EQ(splats.GetAlphaTexture(0), nullptr);
}

TEST_F(SplatTest, AFourByFourBaseMapOfTwoLayersEqualsTheHandComputedFixedPointSums)
{
    // One tile across the terrain, texel (x, y) at base-map pixel (x, y).
    SplatDatabase& splats = Terrain(15, 15).GetSplatDatabase();
    // Base map, alpha map and layers are all 4 x 4, so one pixel reads the same coordinates in
    // each and no scaling enters the sums.
    splats.m_BaseMapResolution = 4;
    splats.m_AlphamapResolution = 4;
    // The layers' own alpha, 77 here and 99 below, must not reach the base map, whose alpha is
    // expected to be 0.
    AddLayer(splats, Layer(4, [](int x, int y) { return RGBA{ uint8_t(200 + x), uint8_t(100 + y), uint8_t(10 * x + y), 77 }; }));
    AddLayer(splats, Layer(4, [](int x, int y) { return RGBA{ uint8_t(40 * y), uint8_t(250), uint8_t(x + 1), 99 }; }));
    PPtr<Texture2D> alpha;
    // The weights are 10 + 60x and 245 - 60x - y, which gives 190 and 63 at (3, 2). The 7 and 9
    // sit in channels with no layer behind them and must add nothing.
    alpha = Alpha(4, [](int x, int y) { return RGBA{ uint8_t(60 * x + 10), uint8_t(255 - 60 * x - 10 - y), 7, 9 }; });
    splats.m_AlphaTextures.push_back(alpha);
    splats.RebuildBaseMap(false);
    const Texture2D* baseMap = splats.GetBaseMap();
    ASSERT_NE(baseMap, nullptr);
    // A rebuilt map has no instance ID yet; the loading thread test below sees one appear at
    // AwakeAfterLoad.
    EXPECT_EQ(baseMap->GetInstanceID(), 0);
    EXPECT_EQ(baseMap->GetTextureFormat(), 4);
    EXPECT_TRUE(baseMap->HasMipMap());
    EXPECT_FALSE(splats.IsBaseMapDirty());

    // Pixel (0, 0): weights 10 and 245; layer 0 (200, 100, 0), layer 1 (0, 250, 1).
    const RGBA p00 = BaseMapPixel(*baseMap, 0, 0);
    EXPECT_EQ(p00.r, (10 * 200) >> 8);                      // 7
    EXPECT_EQ(p00.g, ((10 * 100) >> 8) + ((245 * 250) >> 8));  // 3 + 239
    EXPECT_EQ(p00.b, (245 * 1) >> 8);                        // 0
    EXPECT_EQ(p00.a, 0);
    // Pixel (3, 2): weights 190 and 63; layer 0 (203, 102, 32), layer 1 (80, 250, 4).
    const RGBA p32 = BaseMapPixel(*baseMap, 3, 2);
    // Each product is shifted before the sum, so rounding happens per layer: 38570 >> 8 = 150 and
    // 5040 >> 8 = 19 make 169. Adding first would give 43610 >> 8 = 170.
    EXPECT_EQ(p32.r, ((190 * 203) >> 8) + ((63 * 80) >> 8));  // 150 + 19
    EXPECT_EQ(p32.g, ((190 * 102) >> 8) + ((63 * 250) >> 8)); // 75 + 61
    EXPECT_EQ(p32.b, ((190 * 32) >> 8) + ((63 * 4) >> 8));    // 23 + 0
    EXPECT_EQ(p32.a, 0);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(BaseMapPixel(*baseMap, x, y).a, 0) << x << ", " << y;
}

TEST_F(SplatTest, WithoutLayersTheBaseMapIsWhiteAlphaIncluded)
{
    SplatDatabase& splats = Terrain(100, 100).GetSplatDatabase();
    splats.m_BaseMapResolution = 8;
    LogCapture log;
    splats.RebuildBaseMap(false);
    ASSERT_NE(splats.GetBaseMap(), nullptr);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
        {
            const RGBA c = BaseMapPixel(*splats.GetBaseMap(), x, y);
            // The AND of the four bytes is 255 only if each of them is 255.
            ASSERT_EQ(c.r & c.g & c.b & c.a, 255) << x << ", " << y;
        }
    // Having no layers and no alpha textures is a valid state, so nothing is logged.
    EXPECT_EQ(log.Count(), 0u);
}

// 1000 / 15 is about 66.7 tiles, each 512 texels wide, spread over the default 512 base map
// pixels. That is about 66.7 texels per pixel, and log2 of it is about 6.06, hence level 6.
TEST_F(SplatTest, ATerrainOfAThousandWithTileFifteenSamplesMipSixOfA512Texture)
{
    SplatDatabase& splats = Terrain(1000, 1000).GetSplatDatabase();
    Texture2D* layer = Texture(512, 512, 4, true);
    ASSERT_EQ(layer->CountMipmaps(), 10);
    // Every level one grey of its own: 10 x level + 100.
    for (int level = 0; level < 10; ++level)
    {
        ImageReference image;
        ASSERT_TRUE(layer->GetImageReference(&image, 0, level));
        // Rows are stepped by GetRowBytes but only width x 4 bytes are filled, so any padding at
        // the end of a row stays untouched.
        for (int y = 0; y < image.GetHeight(); ++y)
            std::memset(image.GetImageData() + size_t(y) * size_t(image.GetRowBytes()), 100 + 10 * level,
                size_t(image.GetWidth()) * 4);
    }
    AddLayer(splats, layer);
    PPtr<Texture2D> alpha;
    alpha = Alpha(512, [](int, int) { return RGBA{ 255, 0, 0, 0 }; });
    splats.m_AlphaTextures.push_back(alpha);
    splats.RebuildBaseMap(false);
    ASSERT_NE(splats.GetBaseMap(), nullptr);
    // Each level is one flat grey, so any pixel would do: the value tells only which level was
    // read. Level 6 holds 160, giving 40800 >> 8 = 159, while level 5 would give 149.
    const RGBA c = BaseMapPixel(*splats.GetBaseMap(), 311, 17);
    EXPECT_EQ(c.r, (255 * 160) >> 8);
    EXPECT_EQ(c.g, (255 * 160) >> 8);
    EXPECT_EQ(c.a, 0);
}

TEST_F(SplatTest, AMissingLayerTextureIsWhiteAndANarrowAlphaTextureZeroResetsTheResolution)
{
    SplatDatabase& splats = Terrain(15, 15).GetSplatDatabase();
    splats.m_BaseMapResolution = 4;
    // The new entry has no texture, which is the missing layer under test.
    splats.m_Splats.resize(1);
    PPtr<Texture2D> alpha;
    alpha = Alpha(256, [](int x, int y) { return RGBA{ uint8_t(x ^ y), 0, 0, 0 }; });
    splats.m_AlphaTextures.push_back(alpha);
    LogCapture log;
    splats.RebuildBaseMap(false);
    EXPECT_TRUE(log.HasError("Terrain splat 0 is null."));
    EXPECT_TRUE(log.Has(LogType_Warning, "splatdatabase alphamap 0 texture size doesn't match alphamap resolution "
                                         "setting: please resave the terrain asset."));
    // Alpha texture 0 decides the resolution: its 256 replaces the default 512 with a warning, and
    // the rebuild goes on.
    EXPECT_EQ(splats.m_AlphamapResolution, 256);
    // Base pixel (1, 2) reads alpha pixel (64, 128): weight 192 of white.
    const RGBA c = BaseMapPixel(*splats.GetBaseMap(), 1, 2);
    // The step is 256 / 4 = 64 alpha pixels, and 64 ^ 128 = 192. Both channels come out as 48960
    // >> 8 = 191.
    EXPECT_EQ(c.r, (192 * 255) >> 8);
    EXPECT_EQ(c.b, (192 * 255) >> 8);
    EXPECT_EQ(c.a, 0);

    dynamic_array<uint8_t> weights;
    splats.ReadAlphaWeights(weights);
    ASSERT_EQ(weights.size(), 256u * 256u);
    // With one layer there is one byte per pixel, so pixel (200, 7) is at 7 x 256 + 200 and holds
    // 207.
    EXPECT_EQ(weights[size_t(7 * 256 + 200)], 200 ^ 7);
}

TEST_F(SplatTest, FiveLayersReadOnlyTheRedOfTheSecondAlphaTextureAndBrokenEntriesWeighNothing)
{
    SplatDatabase& splats = Terrain(15, 15).GetSplatDatabase();
    splats.m_AlphamapResolution = 2;
    splats.m_Splats.resize(5);
    PPtr<Texture2D> first, second;
    first = Alpha(2, [](int x, int y) { return RGBA{ uint8_t(1 + x + 2 * y), 20, 30, 40 }; });
    second = Alpha(2, [](int x, int y) { return RGBA{ uint8_t(11 + x + 2 * y), 22, 33, 44 }; });
    splats.m_AlphaTextures = { first, second };
    dynamic_array<uint8_t> weights;
    splats.ReadAlphaWeights(weights);
    // Weights are interleaved by pixel, five bytes each: layer l of pixel (x, y) is at (y x 2 + x)
    // x 5 + l. The first four come from the first texture and the fifth from the red of the
    // second, so 22, 33 and 44 never appear.
    EXPECT_EQ(std::vector<uint8_t>(weights.begin(), weights.end()),
        (std::vector<uint8_t>{ 1, 20, 30, 40, 11, 2, 20, 30, 40, 12, 3, 20, 30, 40, 13, 4, 20, 30, 40, 14 }));

    // A null entry and one of another size: errors, and their layers weigh 0.
    PPtr<Texture2D> none, wide;
    wide = Alpha(4, [](int, int) { return RGBA{ 9, 9, 9, 9 }; });
    splats.m_AlphaTextures = { first, none };
    LogCapture log;
    splats.ReadAlphaWeights(weights);
    EXPECT_TRUE(log.HasError("splatdatabase alphamap 1 is null"));
    EXPECT_TRUE(log.HasError("splatdatabase alphamap 1 is invalid"));
    // The array still held 11 here from the call before, so a 0 shows that the entry was rewritten
    // and not just skipped.
    EXPECT_EQ(weights[4], 0);
    splats.m_AlphaTextures = { first, wide };
    log.Clear();
    splats.ReadAlphaWeights(weights);
    EXPECT_TRUE(log.HasError("splatdatabase alphamap 1 texture size doesn't match to other alphamap textures."));
    EXPECT_TRUE(log.HasError("splatdatabase alphamap 1 is invalid"));
    // Unlike texture 0, a later texture of another size is rejected and leaves the resolution
    // alone.
    EXPECT_EQ(splats.m_AlphamapResolution, 2);
    // Index 9 is layer 4 of pixel (1, 0), lost with the rejected texture. Index 5 is layer 0 of
    // the same pixel, which still gets its 2 from the intact first one.
    EXPECT_EQ(weights[9], 0);
    EXPECT_EQ(weights[5], 2);
}

TEST_F(SplatTest, AWakeUpMakesTheMissingAlphaTexturesRedForTheFirstAndNothingWithFlagTwo)
{
    SplatDatabase& splats = Terrain(15, 15).GetSplatDatabase();
    splats.m_AlphamapResolution = 8;
    splats.m_Splats.resize(3);
    // The list has an entry but it is null, so the texture must be filled in place rather than
    // appended.
    splats.m_AlphaTextures.resize(1);
    // Clears the dirty flag first, so that its later return can only come from AwakeAfterLoad.
    splats.RebuildBaseMap(false);
    ASSERT_FALSE(splats.IsBaseMapDirty());
    splats.AwakeAfterLoad(2);
    EXPECT_EQ(splats.GetAlphaTexture(0), nullptr);
    EXPECT_FALSE(splats.IsBaseMapDirty());

    splats.AwakeAfterLoad(0);
    Texture2D* made = splats.GetAlphaTexture(0);
    ASSERT_NE(made, nullptr);
    // The fixture did not make this texture, so it is handed to the list that TearDown deletes.
    textures.push_back(made);
    EXPECT_EQ(std::string(made->GetName()), "SplatAlpha 1");
    EXPECT_EQ(made->GetDataWidth(), 8);
    EXPECT_EQ(made->GetTextureFormat(), 5);
    EXPECT_TRUE(made->HasMipMap());
    EXPECT_EQ(made->GetWrapMode(), 1);
    std::vector<ColorRGBA32> pixels(64);
    ASSERT_TRUE(made->GetPixels32(0, pixels.data()));
    // Full red means that the first layer covers the whole terrain with weight 255 and the others
    // have 0.
    for (const ColorRGBA32& p : pixels)
        ASSERT_EQ(p.GetUInt32(), ColorRGBA32(255, 0, 0, 0).GetUInt32());
    EXPECT_TRUE(splats.IsBaseMapDirty());

    // Six layers want two textures: the second, made where the list ends, is clear.
    splats.m_Splats.resize(6);
    splats.AwakeAfterLoad(0);
    ASSERT_EQ(splats.m_AlphaTextures.size(), 2u);
    // A texture that is already there is kept, not made again.
    EXPECT_EQ(splats.GetAlphaTexture(0), made);
    Texture2D* second = splats.GetAlphaTexture(1);
    ASSERT_NE(second, nullptr);
    textures.push_back(second);
    ASSERT_TRUE(second->GetPixels32(0, pixels.data()));
    // All four channels are 0, so the layers served by the second texture start out invisible.
    EXPECT_EQ(pixels[17].GetUInt32(), 0u);
    EXPECT_EQ(splats.GetAlphaTexture(2), nullptr);
}

TEST_F(SplatTest, ALoadingThreadLoadBuildsThePixelsThereAndTheMainThreadOnlyRegistersAndUploads)
{
    TerrainData& terrain = Terrain(15, 15);
    SplatDatabase& splats = terrain.GetSplatDatabase();
    splats.m_BaseMapResolution = 4;
    splats.m_AlphamapResolution = 4;
    AddLayer(splats, Layer(4, [](int x, int) { return RGBA{ uint8_t(64 * x), 0, 0, 0 }; }));
    PPtr<Texture2D> alpha;
    alpha = Alpha(4, [](int, int) { return RGBA{ 255, 0, 0, 0 }; });
    splats.m_AlphaTextures.push_back(alpha);

    std::thread loading([&] { terrain.PostLoadPrepare(); });
    // The join comes before the main thread reads the map, so the two threads never touch it at
    // the same time.
    loading.join();
    Texture2D* baseMap = splats.GetBaseMap();
    ASSERT_NE(baseMap, nullptr);
    EXPECT_EQ(baseMap->GetInstanceID(), 0);
    EXPECT_FALSE(splats.IsBaseMapDirty());
    // Layer texel x = 2 holds 64 x 2 = 128, and 32640 >> 8 = 127. The pixels are therefore
    // complete before AwakeAfterLoad runs.
    EXPECT_EQ(BaseMapPixel(*baseMap, 2, 1).r, (255 * 128) >> 8);

    terrain.AwakeAfterLoad(3);
    // The same pointer shows that the map built on the loading thread is adopted, not built a
    // second time.
    EXPECT_EQ(splats.GetBaseMap(), baseMap);
    EXPECT_NE(baseMap->GetInstanceID(), 0);
    EXPECT_EQ(baseMap->GetHideFlags(), 13u);
    EXPECT_EQ(baseMap->GetWrapMode(), 1);
    EXPECT_FALSE(splats.IsBaseMapDirty());
    EXPECT_EQ(splats.m_AlphaTextures.size(), 1u);

    // A main-thread load makes the texture dirty and rebuilds it at once.
    terrain.AwakeAfterLoad(0);
    EXPECT_FALSE(splats.IsBaseMapDirty());
    // False means there was nothing left to rebuild.
    EXPECT_FALSE(splats.RebuildBaseMapIfDirty());
}

TEST_F(SplatTest, SizesTheTextureRefusesLeaveNoBaseMapAndZeroSizesNoUndefinedSteps)
{
    SplatDatabase& splats = Terrain(15, 15).GetSplatDatabase();
    splats.m_BaseMapResolution = 20000;
    {
        LogCapture log;
        splats.RebuildBaseMap(true);
        EXPECT_TRUE(log.HasError("Texture has out of range width / height"));
    }
    EXPECT_EQ(splats.GetBaseMap(), nullptr);
    // A refused size still clears the dirty flag, so RebuildBaseMapIfDirty does not repeat the
    // failing attempt and its error.
    EXPECT_FALSE(splats.IsBaseMapDirty());

    // Resolutions of 0 are raised to 1; a tile size of 0 and a terrain of size 0 give steps of 0.
    splats.m_BaseMapResolution = 0;
    splats.m_AlphamapResolution = -3;
    Texture2D* grey = Layer(4, [](int, int) { return RGBA{ 100, 100, 100, 100 }; });
    AddLayer(splats, grey);
    // A zero tile size cannot be divided by. With a step of 0 the same texel is read throughout,
    // and since the layer is one flat grey the result does not depend on which: 25500 >> 8 = 99.
    splats.m_Splats[0].tileSize = Vector2f(0, 0);
    PPtr<Texture2D> alpha;
    alpha = Alpha(1, [](int, int) { return RGBA{ 255, 0, 0, 0 }; });
    splats.m_AlphaTextures.push_back(alpha);
    LogCapture log;
    splats.RebuildBaseMap(false);
    ASSERT_NE(splats.GetBaseMap(), nullptr);
    EXPECT_EQ(splats.GetBaseMap()->GetDataWidth(), 1);
    EXPECT_EQ(BaseMapPixel(*splats.GetBaseMap(), 0, 0).r, (255 * 100) >> 8);

    // This replaces the terrain, so splats no longer refers to a live object and the database is
    // fetched through data from here on. The grey layer belongs to the fixture's list and can be
    // used again.
    Terrain(0, 0);
    data->GetSplatDatabase().m_BaseMapResolution = 2;
    AddLayer(data->GetSplatDatabase(), grey);
    data->GetSplatDatabase().RebuildBaseMap(false);
    // No alpha texture was added to this terrain, so the test asks only that a map exists, not
    // what colour it has.
    EXPECT_NE(data->GetSplatDatabase().GetBaseMap(), nullptr);
}
