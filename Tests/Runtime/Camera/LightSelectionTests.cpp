// Per-object light selection: importance, the vertex-lit set, the forward set (main light, pixel,
// vertex and SH lights, the blend weights) and the SH of one light.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/Camera/Lighting/Light.h"
#include "Runtime/Camera/Lighting/LightCulling.h"
#include "Runtime/Camera/Lighting/LightSelection.h"
#include "Runtime/Graphics/GraphicsCaps.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Renderers/BaseRenderer.h"
#include "Runtime/Transform/Transform.h"
#include "Tests/Common/GameObjectTestSupport.h"
#include "Tests/Common/TestSupport.h"

namespace
{
    const float kTwoSqrtPi = 3.5449078f;

    // What a light of the list is made of.
    struct LightDesc
    {
        const char* name;
        int type;
        float intensity;
        int renderMode = kLightRenderAuto;
        bool offScreen = false;
        int lightmapping = 0;   // the visible light's value
        Vector3f position = Vector3f(0, 0, 0);
        float range = 10.0f;
    };

    class LightSelectionTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            NerraTest::EnsureGameObjectModel();
            object.worldMatrix.SetIdentity();
            object.worldAABB = AABB(Vector3f(0, 0, 0), Vector3f(0.5f, 0.5f, 0.5f));
            object.localAABB = object.worldAABB;
            object.invScale = 1.0f;
        }
        void TearDown() override
        {
            for (Nerra::GameObject* gameObject : made)
                DestroyObjectChecked(gameObject);
            Nerra::GetGraphicsCaps() = Nerra::GraphicsCaps();
        }

        Light& MakeLight(const LightDesc& desc)
        {
            Nerra::GameObject* gameObject = NerraTest::NewGameObject(desc.name, true);
            made.push_back(gameObject);
            NerraTest::TransformOf(*gameObject).SetPosition(desc.position);
            Light* light = static_cast<Light*>(AddComponentUnchecked(*gameObject, ClassID::Light, nullptr, nullptr));
            light->SetType(desc.type);
            light->SetIntensity(desc.intensity);
            light->SetRenderMode(desc.renderMode);
            light->SetRange(desc.range);
            return *light;
        }

        // The list as culling leaves it: directional lights first (entry 0 the main one when asked), then
        // the local lights, on-screen before off-screen.
        void MakeList(const std::vector<LightDesc>& descs, bool firstIsMain)
        {
            list.Clear();
            for (const LightDesc& desc : descs)
            {
                Light& light = MakeLight(desc);
                VisibleLight& visible = list.lights.emplace_back();
                if (desc.type == kLightTypeDirectional)
                {
                    FillVisibleDirectionalLight(light, visible);
                    ++list.directionalCount;
                }
                else
                {
                    visible.light = &light;
                    visible.type = desc.type;
                    visible.renderMode = desc.renderMode;
                    visible.cullingMask = ~0u;
                    visible.onScreen = !desc.offScreen;
                    visible.offScreen = desc.offScreen;
                }
                visible.lightmapping = desc.lightmapping;
            }
            list.hasMainLight = firstIsMain;
            indices.clear();
            for (size_t i = 0; i < list.size(); ++i)
                indices.push_back(int(i));
        }

        struct Forward
        {
            float sh[27];
            std::string main;
            std::vector<std::string> pixel;
            std::vector<std::string> vertex;
            float pixelWeight;
            float vertexWeight;
        };
        Forward Select(int maxPixelLights, bool lightmapped = false, bool vertexOnly = false, bool noAdditive = false,
            const ColorRGBAf& ambient = ColorRGBAf(0, 0, 0, 1))
        {
            buffer.clear();
            const size_t offset = SelectForwardObjectLights(buffer, indices.data(), int(indices.size()), list, object,
                nullptr, lightmapped, false, vertexOnly, maxPixelLights, noAdditive, ambient);
            const ForwardLightSet& set = GetForwardLightSet(buffer, offset);
            EXPECT_EQ(buffer.size(), offset + sizeof(ForwardLightSet) + sizeof(void*) * size_t(set.GetTotalLightCount()));
            Forward result;
            std::copy(set.sh, set.sh + 27, result.sh);
            result.main = set.mainLight != nullptr ? set.mainLight->light->GetGameObject().GetName() : "";
            for (int i = 0; i < set.GetTotalLightCount(); ++i)
            {
                const std::string name = set.GetLights()[i]->light->GetGameObject().GetName();
                (i < set.pixelLightCount ? result.pixel : result.vertex).push_back(name);
            }
            result.pixelWeight = set.lastPixelLightWeight;
            result.vertexWeight = set.lastVertexLightWeight;
            return result;
        }

        static bool OnlyAmbient(const Forward& set, const ColorRGBAf& ambient)
        {
            for (int i = 0; i < 27; ++i)
            {
                const float expected = i == 0 ? ambient.r * kTwoSqrtPi : i == 1 ? ambient.g * kTwoSqrtPi
                                                                  : i == 2 ? ambient.b * kTwoSqrtPi : 0.0f;
                if (std::fabs(set.sh[i] - expected) > 1e-5f)
                    return false;
            }
            return true;
        }

        TransformInfo object;
        VisibleLightList list;
        std::vector<int> indices;
        dynamic_array<uint8_t> buffer{kMemTempAlloc};
        std::vector<Nerra::GameObject*> made;
    };

    using Names = std::vector<std::string>;
}

TEST_F(LightSelectionTest, ImportanceWeighsColourShadowsDistanceAndRenderMode)
{
    Light& shadowed = MakeLight({ "Shadowed", kLightTypeDirectional, 0.5f });
    shadowed.GetShadowSettings().m_Type = 1;
    MakeList({ { "Sun", kLightTypeDirectional, 1.0f }, { "Red", kLightTypeDirectional, 2.0f },
                 { "Near", kLightTypePoint, 1.0f, kLightRenderAuto, false, 0, Vector3f(0, 0, 2), 4.0f },
                 { "Key", kLightTypePoint, 0.5f, kLightRenderImportant, false, 0, Vector3f(0, 0, 0) },
                 { "Fill", kLightTypePoint, 8.0f, kLightRenderNotImportant, false, 0, Vector3f(0, 0, 0) } },
        false);
    list[1].light->SetColor(ColorRGBAf(1, 0, 0, 1));
    VisibleLight& extra = list.lights.emplace_back();
    FillVisibleDirectionalLight(shadowed, extra);
    indices.push_back(5);

    dynamic_array<LightImportance> sorted(kMemTempAlloc);
    SortLightsByImportance(sorted, indices.data(), int(indices.size()), list, Vector3f(0, 0, 0));
    ASSERT_EQ(sorted.size(), 6u);
    const float expected[6][2] = {
        { 3, 1000.5f },                              // Important: +1000
        { 5, 8.0f },                                 // 0.5 × 16 with shadows
        { 0, 1.0f },                                 // white: 0.3 + 0.59 + 0.11
        { 1, 0.6f },                                 // red at intensity 2: 0.3 × 2
        { 2, 1.0f / (1.0f + 4.0f * 25.0f / 16.0f) }, // attenuated at distance 2 of range 4
        { 4, 8.0f - 1000.0f },                       // not important: −1000
    };
    for (int i = 0; i < 6; ++i)
    {
        EXPECT_EQ(sorted[size_t(i)].index, int(expected[i][0])) << i;
        EXPECT_NEAR(sorted[size_t(i)].importance, expected[i][1], 1e-4f) << i;
    }
}

TEST_F(LightSelectionTest, ForwardSetsByCase)
{
    const ColorRGBAf ambient(0.2f, 0.4f, 0.6f, 1.0f);

    // No light: ambient only.
    MakeList({}, false);
    Forward none = Select(4, false, false, false, ambient);
    EXPECT_TRUE(OnlyAmbient(none, ambient));
    EXPECT_EQ(none.main, "");
    EXPECT_TRUE(none.pixel.empty());
    EXPECT_TRUE(none.vertex.empty());
    EXPECT_EQ(none.pixelWeight, 1.0f);
    EXPECT_EQ(none.vertexWeight, 1.0f);

    // The worked example: two pixel lights, the second blended and repeated as the first vertex light.
    MakeList({ { "A", kLightTypePoint, 6.0f }, { "B", kLightTypePoint, 5.0f }, { "C", kLightTypePoint, 4.9f },
                 { "D", kLightTypePoint, 4.8f } },
        false);
    Forward example = Select(2, false, false, false, ambient);
    EXPECT_EQ(example.pixel, (Names{ "A", "B" }));
    EXPECT_EQ(example.vertex, (Names{ "B", "C", "D" }));
    EXPECT_NEAR(example.pixelWeight, 0.1f / 1.101f, 1e-5f);
    EXPECT_EQ(example.vertexWeight, 1.0f);
    EXPECT_TRUE(OnlyAmbient(example, ambient));

    // No pixel lights: auto lights become vertex lights (four at most), the rest SH; important ones still
    // get their passes. The last vertex light blends with the one after it.
    MakeList({ { "Key", kLightTypePoint, 0.5f, kLightRenderImportant }, { "P5", kLightTypePoint, 5.0f },
                 { "P4", kLightTypePoint, 4.0f }, { "P3", kLightTypePoint, 3.0f }, { "P2", kLightTypePoint, 2.0f },
                 { "P1", kLightTypePoint, 1.0f } },
        false);
    Forward noPixels = Select(0, false, false, false, ambient);
    EXPECT_EQ(noPixels.pixel, (Names{ "Key" }));
    EXPECT_EQ(noPixels.vertex, (Names{ "P5", "P4", "P3", "P2" }));
    EXPECT_EQ(noPixels.pixelWeight, 1.0f);
    EXPECT_NEAR(noPixels.vertexWeight, (2.0f - 1.0f) / (3.0f - 1.0f + 0.001f), 1e-5f);
    EXPECT_FALSE(OnlyAmbient(noPixels, ambient));
    // The fifth went to SH: all its light falls on coefficient 0 (it sits at the object's centre).
    EXPECT_GT(noPixels.sh[0], ambient.r * kTwoSqrtPi);
    EXPECT_NEAR(noPixels.sh[3], 0.0f, 1e-6f);

    // Without an additive pass nothing is a pixel light.
    Forward noAdditive = Select(4, false, false, true, ambient);
    EXPECT_TRUE(noAdditive.pixel.empty());
    EXPECT_EQ(noAdditive.vertex, (Names{ "Key", "P5", "P4", "P3" }));

    // An over-bright auto light sorts ahead of an important one: the set still lists the pixel light first.
    MakeList({ { "Glare", kLightTypePoint, 8.0f }, { "Key", kLightTypePoint, 1.0f, kLightRenderImportant } }, false);
    list[0].light->SetColor(ColorRGBAf(200.0f, 200.0f, 200.0f, 1.0f));
    Forward glare = Select(0, false, false, false, ambient);
    EXPECT_EQ(glare.pixel, (Names{ "Key" }));
    EXPECT_EQ(glare.vertex, (Names{ "Glare" }));

    // Not important: never the main light nor a pixel light, even alone.
    MakeList({ { "Dim", kLightTypeDirectional, 1.0f, kLightRenderNotImportant } }, false);
    Forward dimSun = Select(4, false, false, false, ambient);
    EXPECT_EQ(dimSun.main, "");
    EXPECT_TRUE(dimSun.pixel.empty());
    EXPECT_TRUE(dimSun.vertex.empty());
    EXPECT_FALSE(OnlyAmbient(dimSun, ambient));
    MakeList({ { "DimPoint", kLightTypePoint, 1.0f, kLightRenderNotImportant } }, false);
    Forward dimPoint = Select(4, false, false, false, ambient);
    EXPECT_TRUE(dimPoint.pixel.empty());
    EXPECT_EQ(dimPoint.vertex, (Names{ "DimPoint" }));

    // The list's main light is the main light; a second sun waits for the main slot in vain and takes
    // a pixel pass; off-screen lights are left out.
    MakeList({ { "Sun", kLightTypeDirectional, 1.0f }, { "Moon", kLightTypeDirectional, 0.5f },
                 { "Lamp", kLightTypePoint, 2.0f }, { "Away", kLightTypePoint, 8.0f, kLightRenderAuto, true } },
        true);
    Forward lit = Select(1, false, false, false, ambient);
    EXPECT_EQ(lit.main, "Sun");
    EXPECT_EQ(lit.pixel, (Names{ "Lamp" }));
    EXPECT_TRUE(lit.vertex.empty());
    // The moon is directional: SH.
    EXPECT_FALSE(OnlyAmbient(lit, ambient));

    // The same on a lightmapped renderer with realtime-only lights: the main light is also a pixel light,
    // the moon finds no pixel slot left, and nothing reaches the vertex lights or SH.
    Forward lightmapped = Select(2, true, false, false, ambient);
    EXPECT_EQ(lightmapped.main, "Sun");
    EXPECT_EQ(lightmapped.pixel, (Names{ "Lamp", "Sun" }));
    EXPECT_NEAR(lightmapped.pixelWeight, (1.0f - 0.5f) / (2.0f - 0.5f + 0.001f), 1e-5f);
    EXPECT_TRUE(lightmapped.vertex.empty());
    EXPECT_TRUE(OnlyAmbient(lightmapped, ambient));
    // Auto-lightmapped lights are baked for it: the main light is not repeated, the rest is dropped.
    for (size_t i = 0; i < list.size(); ++i)
        list[i].lightmapping = kLightmappingAuto;
    Forward baked = Select(0, true, false, false, ambient);
    EXPECT_EQ(baked.main, "Sun");
    EXPECT_TRUE(baked.pixel.empty());
    EXPECT_TRUE(baked.vertex.empty());
    EXPECT_TRUE(OnlyAmbient(baked, ambient));

    // A main light with a cookie cannot lead the base pass: it takes a pixel pass.
    MakeList({ { "Cookie", kLightTypeDirectional, 1.0f } }, true);
    list[0].hasCookie = true;
    Forward cookie = Select(1, false, false, false, ambient);
    EXPECT_EQ(cookie.main, "");
    EXPECT_EQ(cookie.pixel, (Names{ "Cookie" }));

    // Vertex lights only: every light, off-screen ones too, up to the device limit; no SH at all.
    MakeList({ { "V1", kLightTypePoint, 1.0f }, { "V3", kLightTypePoint, 3.0f },
                 { "V2", kLightTypePoint, 2.0f, kLightRenderAuto, true } },
        false);
    Forward vertexOnly = Select(4, false, true, false, ambient);
    EXPECT_EQ(vertexOnly.vertex, (Names{ "V3", "V2", "V1" }));
    EXPECT_TRUE(vertexOnly.pixel.empty());
    for (float value : vertexOnly.sh)
        EXPECT_EQ(value, 0.0f);
    Nerra::GetGraphicsCaps().maxLights = 2;
    EXPECT_EQ(Select(4, false, true).vertex, (Names{ "V3", "V2" }));
}

TEST_F(LightSelectionTest, AFullVertexListDropsItsLastLightForTheBlendedPixelLight)
{
    MakeList({ { "A", kLightTypePoint, 6.0f }, { "B", kLightTypePoint, 5.0f }, { "C", kLightTypePoint, 4.9f },
                 { "D", kLightTypePoint, 4.8f }, { "E", kLightTypePoint, 4.7f }, { "F", kLightTypePoint, 4.6f },
                 { "G", kLightTypePoint, 4.5f } },
        false);
    const Forward set = Select(2);
    EXPECT_EQ(set.pixel, (Names{ "A", "B" }));
    EXPECT_EQ(set.vertex, (Names{ "B", "C", "D", "E" }));
    // q = 2 + 4 - 1 - 1 = 4 (light E): between 4.8 and 4.6.
    EXPECT_NEAR(set.vertexWeight, (4.7f - 4.6f) / (4.8f - 4.6f + 0.001f), 1e-4f);
    // G went to SH.
    EXPECT_GT(set.sh[0], 0.0f);

    // A directional last pixel light gives the rest of its weight to SH instead.
    MakeList({ { "Key", kLightTypePoint, 6.0f, kLightRenderImportant }, { "S1", kLightTypeDirectional, 2.0f },
                 { "S2", kLightTypeDirectional, 1.9f }, { "S3", kLightTypeDirectional, 1.0f } },
        false);
    // S1 becomes the main light; S2 is the second pixel light and blends.
    const Forward suns = Select(2);
    EXPECT_EQ(suns.main, "S1");
    EXPECT_EQ(suns.pixel, (Names{ "Key", "S2" }));
    EXPECT_TRUE(suns.vertex.empty());
    // Between S1 (2) and S3 (1).
    EXPECT_NEAR(suns.pixelWeight, (1.9f - 1.0f) / (2.0f - 1.0f + 0.001f), 1e-5f);
}

TEST_F(LightSelectionTest, VertexLitSetsTakeTheMostImportantUpToTheDeviceLimit)
{
    std::vector<LightDesc> descs;
    const char* names[10] = { "L0", "L1", "L2", "L3", "L4", "L5", "L6", "L7", "L8", "L9" };
    for (int i = 0; i < 10; ++i)
        descs.push_back({ names[i], kLightTypePoint, 0.5f + 0.5f * float(i) });
    MakeList(descs, false);
    struct Case
    {
        int deviceLimit;
        int count;
        int expected;
    };
    for (const Case& c : { Case{ 8, 10, 8 }, Case{ 12, 10, 8 }, Case{ 4, 10, 4 }, Case{ 4, 3, 3 }, Case{ 4, 0, 0 } })
    {
        Nerra::GetGraphicsCaps().maxLights = c.deviceLimit;
        buffer.clear();
        buffer.push_back(7);   // an odd start: the set is placed aligned
        const size_t offset = SelectVertexLitObjectLights(buffer, indices.data(), c.count, list, object);
        EXPECT_EQ(offset % alignof(void*), 0u);
        const VertexLitLightSet& set = GetVertexLitLightSet(buffer, offset);
        ASSERT_EQ(set.lightCount, c.expected) << c.deviceLimit << " " << c.count;
        for (int i = 0; i < set.lightCount; ++i)
            EXPECT_EQ(set.GetLights()[i], &list[size_t(c.count - 1 - i)]) << i;
    }
}

TEST_F(LightSelectionTest, SetsFollowEachOtherInOneBuffer)
{
    MakeList({ { "A", kLightTypePoint, 2.0f }, { "B", kLightTypePoint, 1.0f } }, false);
    buffer.clear();
    const size_t first = SelectForwardObjectLights(buffer, indices.data(), 2, list, object, nullptr, false, false,
        false, 4, false, ColorRGBAf(0, 0, 0, 1));
    const size_t second = SelectForwardObjectLights(buffer, indices.data(), 1, list, object, nullptr, false, false,
        false, 4, false, ColorRGBAf(0, 0, 0, 1));
    EXPECT_EQ(first, 0u);
    EXPECT_EQ(second, sizeof(ForwardLightSet) + 2 * sizeof(void*));
    EXPECT_EQ(GetForwardLightSet(buffer, first).pixelLightCount, 2);
    EXPECT_EQ(GetForwardLightSet(buffer, first).GetLights()[1], &list[1]);
    EXPECT_EQ(GetForwardLightSet(buffer, second).pixelLightCount, 1);
    EXPECT_EQ(GetForwardLightSet(buffer, second).GetLights()[0], &list[0]);
}

TEST_F(LightSelectionTest, OneLightInSphericalHarmonics)
{
    // A light above the object shining down: its direction towards the light is +y.
    Light& sun = MakeLight({ "Sun", kLightTypeDirectional, 1.0f });
    sun.SetColor(ColorRGBAf(1.0f, 0.5f, 0.25f, 1.0f));
    sun.GetGameObject().GetTransformPtr()->SetRotation(AxisAngleToQuaternion(Vector3f(1, 0, 0), 3.1415927f / 2.0f));
    const Vector3f towards = GetLightDirectionTowards(sun);
    ASSERT_NEAR(towards.y, 1.0f, 1e-5f);
    float sh[27] = {};
    AddLightToSH(object, sun, sh, 0.5f);
    const float k = 2.0f * 0.5f * 2.9567930f;
    const float basis[9] = { 0.2820948f, -0.4886025f, 0, 0, 0, 0, 0.9461747f * (0.0f - 1.0f / 3.0f), 0,
        0.5462742f * -1.0f };
    const float color[3] = { 1.0f, 0.5f, 0.25f };
    for (int j = 0; j < 9; ++j)
        for (int ch = 0; ch < 3; ++ch)
            EXPECT_NEAR(sh[3 * j + ch], color[ch] * k * basis[j], 1e-4f) << j << " " << ch;

    // A point light two units along +z, range 4: attenuated by the larger of its distance² and the
    // object's radius², and by range² / radius² when the object is larger than the range.
    struct Case
    {
        float extent;
        float expected;
    };
    const Case cases[] = {
        { 0.5f, 1.0f / (1.0f + 4.0f * 25.0f / 16.0f) },
        { 4.0f, (16.0f / 48.0f) / (1.0f + 48.0f * 25.0f / 16.0f) },
    };
    Light& point = MakeLight({ "Point", kLightTypePoint, 1.0f, kLightRenderAuto, false, 0, Vector3f(0, 0, 2), 4.0f });
    for (const Case& c : cases)
    {
        TransformInfo info = object;
        info.localAABB.m_Extent = Vector3f(c.extent, c.extent, c.extent);
        float values[27] = {};
        AddLightToSH(info, point, values, 1.0f);
        const float scale = 2.0f * 2.9567930f * c.expected;
        EXPECT_NEAR(values[0], scale * 0.2820948f, 1e-5f) << c.extent;
        // Along z: coefficient 2 carries it, 1 and 3 do not.
        EXPECT_NEAR(values[6], scale * 0.4886025f, 1e-5f) << c.extent;
        EXPECT_NEAR(values[3], 0.0f, 1e-6f);
        EXPECT_NEAR(values[9], 0.0f, 1e-6f);
    }
}
