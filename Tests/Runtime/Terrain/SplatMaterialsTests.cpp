// Splat materials over the built-in splat shaders on the device: which shader each pass takes, its queue, its
// control texture and layers, templates with and without "SplatCount", the base-map material, the layers'
// tiling, and the missing-shader fallback.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Shaders/Properties/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Terrain/SplatMaterials.h"
#include "Runtime/Terrain/TerrainData.h"
#include "Runtime/Textures/Texture2D.h"
#include "Tests/Common/GameObjectTestSupport.h"
#include "Tests/Runtime/GfxDevice/HeadlessDeviceTestSupport.h"
#include "Tests/Runtime/Shaders/Prismal/ShaderTestSupport.h"

using Nerra::Material;
using NerraTest::LogCapture;

namespace
{
    // Text that the missing-shader test expects in the log, compared with what the material set
    // reports.
    const char* const kMissingShaders = "Unable to find shaders used for the terrain engine. Please include "
                                        "Nature/Terrain/Diffuse shader in Graphics settings.";
    // Properties are looked up by interned integer, so the tests turn shader names into ids here.
    int Name(const char* text) { return InternPropertyName(text); }

    // Swaps in a ScriptMapper of its own that knows just three shaders, and gives the tests an
    // empty terrain of 100 by 200 units. A test adds layers first and then calls Set() to get the
    // material set over that terrain.
    class SplatMaterialsTest : public NerraTest::ShaderDeviceTest
    {
    protected:
        void SetUp() override
        {
            NerraTest::EnsureGameObjectModel();
            NerraTest::ShaderDeviceTest::SetUp();
            device->BeginFrame();
            // A fatal failure inside a called helper ends that helper alone; this macro makes
            // SetUp stop as well.
            ASSERT_NO_FATAL_FAILURE(NerraTest::InitializeMaterialResources(files));
            // The mapper in use is remembered by instance id instead of by pointer, so TearDown
            // can look it up again and gets null if it has gone meanwhile.
            if (GameManager* previous = GetManagerFromContext(ManagerContext::kScriptMapper))
                previousMapper = previous->GetInstanceID();
            mapper = static_cast<ScriptMapper*>(Object::Produce(ClassID::ScriptMapper, 0, kMemBaseObject, 0));
            SetManagerInContext(ManagerContext::kScriptMapper, mapper);
            diffuse = AddShader("Diffuse.shader", "Diffuse");
            firstPass = AddShader("TerrainSplatmap-FirstPass.shader", "Hidden/TerrainEngine/Splatmap/Lightmap-FirstPass");
            addPass = AddShader("TerrainSplatmap-AddPass.shader", "Hidden/TerrainEngine/Splatmap/Lightmap-AddPass");
            // AddShader writes to m_ObjectToName alone, so the index by name is rebuilt once after
            // the last shader.
            mapper->GetShaders().RebuildNameIndex();

            data = NerraTest::MakeObject<TerrainData>();
            Heightmap& map = data->GetHeightmap();
            // Two samples per side make one cell, so the scale's x and z are the terrain's size,
            // 100 by 200. The tiling test counts on these numbers.
            map.SetResolution(2, 2, 0);
            map.SetScale(Vector3f(100, 1, 200));
            map.GetHeights().resize_initialized(4, 0);
        }
        void TearDown() override
        {
            // Order matters: the set refers to the terrain data, and its materials use shaders and
            // textures held in objects, so it goes first, then the data, then the objects.
            set.reset();
            data.reset();
            // The former mapper, or null if there was none, is put back before the fixture's own
            // mapper is deleted, so the context does not keep a dangling pointer.
            SetManagerInContext(ManagerContext::kScriptMapper,
                previousMapper != 0 ? dynamic_cast<GameManager*>(Object::FindLoadedObject(previousMapper)) : nullptr);
            // Deleted newest first, so that a material goes before the shader it was made from.
            for (auto it = objects.rbegin(); it != objects.rend(); ++it)
                DeleteObject(*it);
            DeleteObject(mapper);
            NerraTest::ReleaseMaterialResources(files);
            NerraTest::ShaderDeviceTest::TearDown();
        }

        // Builds a shader from built-in source, checks that the name parsed from it is the
        // expected one and registers it with the mapper. The caller must rebuild the name index
        // afterwards. The checks are EXPECT, since ASSERT cannot be used in a function that
        // returns a value.
        Shader* AddShader(const char* source, const char* name)
        {
            Shader* shader = NerraTest::NewObject<Shader>();
            objects.push_back(shader);
            EXPECT_TRUE(shader->SetScriptText(NerraTest::BuiltinShaderSource(source))) << source;
            EXPECT_EQ(shader->GetShaderName(), name);
            mapper->GetShaders().m_ObjectToName.emplace(PPtr<Shader>(shader), name);
            return shader;
        }
        // The texture belongs to objects and lives until TearDown.
        Texture2D* NewTexture()
        {
            Texture2D* texture = CreateTexture2DObject(kMemTexture, 0);
            texture->InitTexture(4, 4, 4, 0, 1, 0);
            objects.push_back(texture);
            return texture;
        }
        // Gives each layer a texture and a normal map of its own, so that comparing pointers tells
        // which layer landed in a slot.
        void AddLayers(int count)
        {
            SplatDatabase& splats = data->GetSplatDatabase();
            for (int i = 0; i < count; ++i)
            {
                SplatPrototype layer;
                layer.texture = NewTexture();
                layer.normalMap = NewTexture();
                splats.m_Splats.push_back(layer);
            }
            // One control texture serves four layers, rounded up: 6 layers give (6 + 3) / 4 = 2,
            // and 0 layers give none.
            for (int k = 0; k < (count + 3) / 4; ++k)
                splats.m_AlphaTextures.push_back(PPtr<Texture2D>(NewTexture()));
        }
        // Builds a new set on each call and destroys the one before, so a reference from an
        // earlier call must not be used again.
        SplatMaterialSet& Set()
        {
            set = std::make_unique<SplatMaterialSet>(PPtr<TerrainData>(data.get()));
            return *set;
        }
        static Texture* Tex(Material& material, const char* name) { return material.GetTexture(Name(name)); }

        std::unique_ptr<NerraTest::PersistentManagerFixture> files;
        ScriptMapper* mapper = nullptr;
        // 0 stands for no mapper registered before the test.
        int previousMapper = 0;
        Shader* diffuse = nullptr;
        Shader* firstPass = nullptr;
        Shader* addPass = nullptr;
        // Objects the fixture must delete itself. Materials made by the set are not among them;
        // the set deletes those.
        std::vector<Object*> objects;
        NerraTest::ObjectPtr<TerrainData> data;
        std::unique_ptr<SplatMaterialSet> set;
    };
}

namespace
{
    // The same fixture on the ES 2 (false) and ES 3 (true) devices.
    class SplatShaderDeviceTest : public SplatMaterialsTest, public ::testing::WithParamInterface<bool>
    {
    protected:
        // The test parameter decides whether ES 3 may be used; SetUp then checks which version the
        // context really has.
        bool AllowES3() const override { return GetParam(); }
        void SetUp() override
        {
            SplatMaterialsTest::SetUp();
            if (GetParam())
            {
                // Without this check a context of the wrong version could run the tests twice on
                // the same kind of device.
                ASSERT_EQ(context.majorVersion, 3);
            }
            else
            {
                ASSERT_EQ(context.majorVersion, 2);
            }
        }
        // A 1 x 1 texture of one colour, uploaded.
        Texture2D* Solid(uint8_t r, uint8_t g, uint8_t b, uint8_t a)
        {
            Texture2D* texture = NewTexture();
            for (int y = 0; y < 4; ++y)
                for (int x = 0; x < 4; ++x)
                    texture->SetPixel(0, x, y, ColorRGBAf(r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f));
            texture->Apply(false, false);
            return texture;
        }
    };
}

// Bool() yields false and true, so each TEST_P of the suite runs once per device.
INSTANTIATE_TEST_SUITE_P(Devices, SplatShaderDeviceTest, ::testing::Bool(), NerraTest::DeviceName);

TEST_P(SplatShaderDeviceTest, TheSplatShadersBlendFourLayersThroughTheControlTextureTheAddPassOnTop)
{
    for (Shader* shader : { firstPass, addPass })
    {
        Material* material = Material::CreateMaterial(shader, 13);
        objects.push_back(material);
        EXPECT_EQ(material->GetTag("SplatCount", false, ""), "4");
        for (const char* name : { "_Control", "_Splat0", "_Splat1", "_Splat2", "_Splat3", "_Normal0", "_Normal3", "_MainTex" })
            EXPECT_TRUE(material->HasProperty(Name(name))) << name;
        // With a single pass, drawing pass 0 below covers the whole shader.
        EXPECT_EQ(material->GetPassCount(), 1);
        // Weights 0.5, 0.25, 0.25, 0 of four solid layers; the last one would show in red.
        material->SetTexture(Name("_Control"), Solid(128, 64, 64, 0));
        material->SetTexture(Name("_Splat0"), Solid(200, 100, 0, 255));
        material->SetTexture(Name("_Splat1"), Solid(0, 200, 0, 255));
        material->SetTexture(Name("_Splat2"), Solid(0, 0, 200, 255));
        material->SetTexture(Name("_Splat3"), Solid(255, 0, 0, 255));
        // The lambda binds the pass when the helper draws. The size is asserted before the four
        // bytes are indexed.
        const std::vector<uint8_t> centre = NerraTest::DrawPassQuad(*device, [&] { return material->SetPass(0); });
        ASSERT_EQ(centre.size(), 4u);
        // Cleared to red first: the first pass replaces it, the add pass adds to it.
        const int red = shader == firstPass ? 100 : 255;
        // Layer 0 alone brings red: 200 * 128 / 255 is about 100. In the add pass this comes on
        // top of the 255 already there and saturates. The tolerance of 2 takes up the rounding of
        // weights and colours to bytes.
        EXPECT_NEAR(centre[0], red, 2) << shader->GetShaderName();
        // Layer 0 gives half of 100 and layer 1 a quarter of 200. Green and blue start at 0 in the
        // cleared target, so both shaders give the same values.
        EXPECT_NEAR(centre[1], 50 + 50, 2) << shader->GetShaderName();
        EXPECT_NEAR(centre[2], 50, 2) << shader->GetShaderName();
    }
}

TEST_F(SplatMaterialsTest, WithoutLayersOnePassOfTheFirstPassShaderDrawsNothingBound)
{
    SplatMaterialSet& splats = Set();
    int count = 0;
    Material** passes = splats.GetPassMaterials(nullptr, count);
    ASSERT_EQ(count, 1);
    ASSERT_NE(passes[0], nullptr);
    EXPECT_EQ(passes[0]->GetShader(), firstPass);
    // The array holds null after the last pass, so index 1 may be read although count is 1.
    EXPECT_EQ(passes[1], nullptr);
    EXPECT_EQ(passes[0]->GetHideFlags(), 13u);
    EXPECT_EQ(Tex(*passes[0], "_Control"), nullptr);
    EXPECT_EQ(Tex(*passes[0], "_Splat0"), nullptr);
    EXPECT_EQ(Tex(*passes[0], "_Normal0"), nullptr);
    // Slots 1 to 3 are not touched.
    Texture2D* marker = NewTexture();
    passes[0]->SetTexture(Name("_Splat1"), marker);
    // The second call sets the pass up again, and the marker in slot 1 shows which slots that
    // leaves alone.
    splats.GetPassMaterials(nullptr, count);
    EXPECT_EQ(Tex(*passes[0], "_Splat1"), marker);
    EXPECT_EQ(splats.GetBaseMapShader(), diffuse);
}

TEST_F(SplatMaterialsTest, SixLayersTakeTwoPassesTheSecondAddedOneQueueLaterWithLayersFourAndFive)
{
    AddLayers(6);
    SplatDatabase& db = data->GetSplatDatabase();
    SplatMaterialSet& splats = Set();
    int count = 0;
    Material** passes = splats.GetPassMaterials(nullptr, count);
    ASSERT_EQ(count, 2);
    ASSERT_NE(passes[1], nullptr);
    EXPECT_EQ(passes[0]->GetShader(), firstPass);
    EXPECT_EQ(passes[1]->GetShader(), addPass);
    // These come to 1900 and 1902. The add pass blends onto what the first pass has drawn, so its
    // queue has to be the higher one.
    EXPECT_EQ(passes[0]->GetCustomRenderQueue(), 2000 - 100);
    EXPECT_EQ(passes[1]->GetCustomRenderQueue(), 2000 - 99 + 1);
    EXPECT_EQ(Tex(*passes[0], "_Control"), db.GetAlphaTexture(0));
    EXPECT_EQ(Tex(*passes[1], "_Control"), db.GetAlphaTexture(1));
    const char* const slots[] = { "_Splat0", "_Splat1", "_Splat2", "_Splat3" };
    const char* const normals[] = { "_Normal0", "_Normal1", "_Normal2", "_Normal3" };
    for (int i = 0; i < 4; ++i)
    {
        // The conversion operator is called by name so that EXPECT_EQ compares two raw pointers.
        EXPECT_EQ(Tex(*passes[0], slots[i]), db.m_Splats[size_t(i)].texture.operator Texture2D*()) << i;
        EXPECT_EQ(Tex(*passes[0], normals[i]), db.m_Splats[size_t(i)].normalMap.operator Texture2D*()) << i;
    }
    // Slot s of pass p takes layer 4 * p + s, so the second pass starts with layers 4 and 5;
    // layers 6 and 7 do not exist.
    EXPECT_EQ(Tex(*passes[1], "_Splat0"), db.m_Splats[4].texture.operator Texture2D*());
    EXPECT_EQ(Tex(*passes[1], "_Splat1"), db.m_Splats[5].texture.operator Texture2D*());
    EXPECT_EQ(Tex(*passes[1], "_Splat2"), nullptr);
    // Slots 2 and 3 of the second pass keep what they were given.
    Texture2D* marker = NewTexture();
    passes[1]->SetTexture(Name("_Splat2"), marker);
    // Kept to show that a repeated call sets up the same material again instead of making a new
    // one.
    Material* first = passes[0];
    splats.GetPassMaterials(nullptr, count);
    EXPECT_EQ(passes[0], first);
    EXPECT_EQ(Tex(*passes[1], "_Splat2"), marker);
}

TEST_F(SplatMaterialsTest, ATemplateWithoutSplatCountGivesOnePassOfItsShaderWithTheBaseMapOnly)
{
    // Six layers would need two passes with a splat shader, so the count of 1 below shows that the
    // layers play no part here.
    AddLayers(6);
    data->GetSplatDatabase().m_BaseMapResolution = 4;
    data->GetSplatDatabase().RebuildBaseMap(true);
    Material* plain = Material::CreateMaterial(diffuse, 0);
    objects.push_back(plain);
    // A colour and a keyword set on the template show that the pass material takes over its
    // properties and keywords, not just its shader.
    plain->SetColor(Name("_Color"), ColorRGBAf(0.25f, 0.5f, 0.75f, 1));
    plain->SetShaderKeywords({ "TERRAIN_KEYWORD" });
    SplatMaterialSet& splats = Set();
    int count = 0;
    Material** passes = splats.GetPassMaterials(plain, count);
    ASSERT_EQ(count, 1);
    EXPECT_EQ(passes[0]->GetShader(), diffuse);
    EXPECT_EQ(passes[0]->GetColor(Name("_Color")), ColorRGBAf(0.25f, 0.5f, 0.75f, 1));
    EXPECT_EQ(passes[0]->GetShaderKeywords(), std::vector<std::string>{ "TERRAIN_KEYWORD" });
    EXPECT_EQ(Tex(*passes[0], "_MainTex"), data->GetSplatDatabase().GetBaseMap());
    EXPECT_FALSE(passes[0]->HasProperty(Name("_Control")));
    EXPECT_EQ(passes[1], nullptr);
    // Without dependencies the template's shader leaves the base map and add pass to the built-in names.
    EXPECT_EQ(splats.GetAddPassShader(), addPass);
    EXPECT_EQ(splats.GetBaseMapShader(), diffuse);
}

TEST_F(SplatMaterialsTest, TheSameTemplateKeepsTheMaterialsAnotherDeletesThemFirst)
{
    AddLayers(2);
    // Both templates use the same shader, so what triggers the replacement is the template itself.
    Material* one = Material::CreateMaterial(firstPass, 0);
    Material* other = Material::CreateMaterial(firstPass, 0);
    objects.push_back(one);
    objects.push_back(other);
    SplatMaterialSet& splats = Set();
    int count = 0;
    Material* pass = splats.GetPassMaterials(one, count)[0];
    Material* baseMap = splats.GetBaseMapMaterial(one);
    // The ids are read while the materials are alive. After the deletion the pointers must not be
    // followed, but an id can still be looked up.
    const int passID = pass->GetInstanceID(), baseMapID = baseMap->GetInstanceID();
    EXPECT_EQ(splats.GetPassMaterials(one, count)[0], pass);
    // Asking for passes alone also deletes the base-map material made for the old template.
    splats.GetPassMaterials(other, count);
    EXPECT_EQ(Object::FindLoadedObject(passID), nullptr);
    EXPECT_EQ(Object::FindLoadedObject(baseMapID), nullptr);
    // Release drops the loaded shaders along with the materials.
    splats.Release();
    EXPECT_EQ(splats.GetFirstPassShader(), nullptr);
}

TEST_F(SplatMaterialsTest, ABaseMapMaterialMadeBeforeTheBaseMapIsReplacedOnceThereIsOne)
{
    SplatMaterialSet& splats = Set();
    Material* early = splats.GetBaseMapMaterial(nullptr);
    ASSERT_NE(early, nullptr);
    EXPECT_EQ(early->GetShader(), diffuse);
    EXPECT_EQ(Tex(*early, "_MainTex"), nullptr);
    const int earlyID = early->GetInstanceID();
    data->GetSplatDatabase().m_BaseMapResolution = 4;
    data->GetSplatDatabase().RebuildBaseMap(true);
    Material* later = splats.GetBaseMapMaterial(nullptr);
    // Checked by id, because the new material may be placed at the address of the deleted one.
    EXPECT_EQ(Object::FindLoadedObject(earlyID), nullptr);
    EXPECT_EQ(Tex(*later, "_MainTex"), data->GetSplatDatabase().GetBaseMap());
    EXPECT_EQ(later->GetHideFlags(), 13u);
    // With the base map now bound, a further call has no reason to replace the material.
    EXPECT_EQ(splats.GetBaseMapMaterial(nullptr), later);
}

TEST_F(SplatMaterialsTest, ALayersTilingIsTheTerrainSizeOverTheTileSizeAndItsOffsetScaled)
{
    AddLayers(1);
    // The terrain is 100 by 200, so tiles of 10 by 20 repeat 10 times each way, and an offset of 5
    // is 5 / 10 = 0.5 of a tile.
    data->GetSplatDatabase().m_Splats[0].tileSize = Vector2f(10, 20);
    data->GetSplatDatabase().m_Splats[0].tileOffset = Vector2f(5, 0);
    SplatMaterialSet& splats = Set();
    Material* material = Material::CreateMaterial(firstPass, 13);
    objects.push_back(material);
    // Layer 0 goes into slot 2, so that mixing up the two indices would show.
    splats.SetupSplatLayer(*material, 2, 0, false);
    const Nerra::NerraTexEnv& env = material->GetSavedProperties().m_TexEnvs.at(Prismal::SavedPropertyName(Name("_Splat2")));
    EXPECT_EQ(env.m_Scale, Vector2f(10, 10));
    EXPECT_EQ(env.m_Offset, Vector2f(0.5f, 0));
    EXPECT_EQ(Tex(*material, "_Splat2"), data->GetSplatDatabase().m_Splats[0].texture.operator Texture2D*());
    // Without normals the normal slot stays; past the layers both are cleared, the tiling kept.
    EXPECT_EQ(Tex(*material, "_Normal2"), nullptr);
    // Layer 3 is past the single layer there is, which clears the slot's textures.
    splats.SetupSplatLayer(*material, 2, 3, true);
    EXPECT_EQ(Tex(*material, "_Splat2"), nullptr);
    EXPECT_EQ(material->GetSavedProperties().m_TexEnvs.at(Prismal::SavedPropertyName(Name("_Splat2"))).m_Scale,
        Vector2f(10, 10));
}

TEST_F(SplatMaterialsTest, MissingSplatShadersFallBackToDiffuseWithOneError)
{
    auto& names = mapper->GetShaders().m_ObjectToName;
    // erase returns the entry after the removed one, so the loop itself advances only past the
    // kept "Diffuse".
    for (auto it = names.begin(); it != names.end();)
        it = it->second == "Diffuse" ? std::next(it) : names.erase(it);
    // Until the rebuild the index still reflects the erased names.
    mapper->GetShaders().RebuildNameIndex();
    LogCapture log;
    SplatMaterialSet& splats = Set();
    splats.LoadShaders(nullptr);
    EXPECT_EQ(splats.GetFirstPassShader(), diffuse);
    EXPECT_EQ(splats.GetAddPassShader(), diffuse);
    // Two shaders are missing, yet the problem is reported once for both.
    EXPECT_EQ(log.Count(), 1u);
    EXPECT_TRUE(log.HasError(kMissingShaders));
    // Loaded once: asking again reports nothing.
    int count = 0;
    splats.GetPassMaterials(nullptr, count);
    EXPECT_EQ(log.Count(), 1u);
}
