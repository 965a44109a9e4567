/*
 * Drives the scene's render settings, skybox drawing, lightmap binding and light setup, and checks
 * what arrives in the shared shader state. The plain fixture covers stored values, clamping and
 * the fog formula, while the device fixture runs its tests once on ES 2 and once on ES 3 and
 * mostly looks at built-in shader parameters or one read-back pixel. Fog mode, shader keywords,
 * the camera window rectangle and graphics capabilities are global, so several tests clear or
 * restore them around their checks. Objects handed to the device fixture's two lists are destroyed
 * in its teardown, in an order that matters.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/BaseClasses/ModuleInterfaces.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraRegistry.h"
#include "Runtime/Camera/Lighting/Light.h"
#include "Runtime/Camera/Lighting/LightRegistry.h"
#include "Runtime/Camera/Lighting/LightmapSettings.h"
#include "Runtime/Camera/Lighting/RenderSettings.h"
#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/VBO.h"
#include "Runtime/Graphics/GraphicsCaps.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Misc/QualitySettings.h"
#include "Runtime/Serialize/SerializationRenames.h"
#include "Runtime/Shaders/Properties/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Prismal/PassState.h"
#include "Runtime/Shaders/Properties/ShaderKeywords.h"
#include "Runtime/Textures/BuiltinTextures.h"
#include "Runtime/Textures/Image/TextureFormat.h"
#include "Runtime/Textures/RenderTexture.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Transform/Transform.h"
#include "Tests/Common/GameObjectTestSupport.h"
#include "Tests/Common/SettingsTestSupport.h"
#include "Tests/Common/TestSupport.h"
#include "Tests/Runtime/Shaders/Prismal/ShaderTestSupport.h"

using Nerra::Material;

namespace
{
    using ScopedRenderSettings = NerraTest::ScopedSettingsManager<RenderSettings, ManagerContext::kRenderSettings>;

    // Looks the parameter up by name and reads its current value from the device. An unknown name
    // fails the test without stopping it, and the value returned is then that of index 0.
    Vector4f Builtin(const char* name)
    {
        int index = 0;
        EXPECT_TRUE(Nerra::GetBuiltinVectorParamIndex(name, index)) << name;
        return Nerra::GetGfxDevice().GetBuiltinParamValues().GetVectorParam(index);
    }

    // Compares red, green and blue with a tolerance of 3 steps out of 255, which absorbs rounding
    // in the render target; alpha is not compared. The size check leaves only this helper when it
    // fails, but it does so before the indexing below.
    void ExpectPixel(const std::vector<uint8_t>& pixel, int r, int g, int b, const char* what)
    {
        ASSERT_EQ(pixel.size(), 4u);
        EXPECT_NEAR(pixel[0], r, 3) << what;
        EXPECT_NEAR(pixel[1], g, 3) << what;
        EXPECT_NEAR(pixel[2], b, 3) << what;
    }

    // A one-pass shader drawing one colour through the model-view-projection matrix, for either device;
    // with fog it takes the scene's fog.
    std::string FlatTransformedShaderText(const char* color)
    {
        // The ES 2 stages use attribute and gl_FragColor, which GLSL ES 3.00 no longer has, so the
        // ES 3 text needs its own pair with in and out variables.
        const std::string stages = std::string("#ifdef VERTEX\nattribute vec4 _glesVertex;\n") +
            "uniform highp mat4 glstate_matrix_mvp;\n" +
            "void main() { gl_Position = glstate_matrix_mvp * _glesVertex; }\n#endif\n" +
            "#ifdef FRAGMENT\nvoid main() { gl_FragColor = vec4(" + color + "); }\n#endif\n";
        const std::string stages3 = std::string("#ifdef VERTEX\nin vec4 _glesVertex;\n") +
            "uniform highp mat4 glstate_matrix_mvp;\n" +
            "void main() { gl_Position = glstate_matrix_mvp * _glesVertex; }\n#endif\n" +
            "#ifdef FRAGMENT\nout lowp vec4 _glesFragColor;\n" +
            "void main() { _glesFragColor = vec4(" + color + "); }\n#endif\n";
        // Cull Off lets the shader draw whatever the winding, so it works for a quad and for a
        // cube seen from inside. The soft vegetation test searches for the exact text "Pass { Cull
        // Off", so a change to it here must be repeated there.
        return std::string("Shader \"Test/Flat\" {\nSubShader { Pass { Cull Off ZWrite Off Program \"vp\" {\n") +
            "SubProgram \"gles \" { \"!!GLES\n" + stages + "\" }\n" +
            "SubProgram \"gles3 \" { \"!!GLES3#version 300 es\n" + stages3 + "\" }\n} } }\nFallback Off\n}\n";
    }
}

class RenderSettingsTest : public ::testing::Test
{
protected:
    void SetUp() override { NerraTest::EnsureGameObjectModel(); }
};

TEST_F(RenderSettingsTest, DefaultsRenameAndTheLightRegistryComeWithTheClass)
{
    ScopedRenderSettings settings;
    EXPECT_EQ(settings->GetAmbientLight(), ColorRGBAf(0.2f, 0.2f, 0.2f, 1.0f));
    EXPECT_EQ(settings->GetHaloStrength(), 0.5f);
    EXPECT_EQ(settings->GetFlareStrength(), 1.0f);
    EXPECT_EQ(settings->GetFlareFadeSpeed(), 3.0f);
    EXPECT_FALSE(settings->GetFog());
    EXPECT_EQ(settings->GetFogMode(), 3);
    EXPECT_EQ(settings->GetFogColor(), ColorRGBAf(0.5f, 0.5f, 0.5f, 1.0f));
    EXPECT_EQ(settings->GetLinearFogStart(), 0.0f);
    EXPECT_EQ(settings->GetLinearFogEnd(), 300.0f);
    EXPECT_EQ(settings->GetFogDensity(), 0.01f);
    EXPECT_EQ(settings->GetSkyboxMaterial(), nullptr);

    // The rename table is keyed by class and current field name, and the entry holds the set of
    // older names that are still read for that field.
    const SerializationRenames& renames = GetSerializationRenames();
    auto found = renames.fieldNames.find({"RenderSettings", "m_AmbientLight"});
    ASSERT_NE(found, renames.fieldNames.end());
    EXPECT_EQ(found->second.count("m_Ambient"), 1u);
    EXPECT_NE(GetLightRegistryPtr(), nullptr);
}

TEST_F(RenderSettingsTest, ConsistencyAndFogFactor)
{
    ScopedRenderSettings settings;
    // Pairs of stored and expected density: values are clamped to 0 to 1, and NaN becomes 0. NaN
    // needs its own row because comparisons with it are false, so a clamp written with plain
    // comparisons can let it through.
    const float densities[][2] = {{1.5f, 1.0f}, {-0.2f, 0.0f}, {0.3f, 0.3f}, {std::nanf(""), 0.0f}};
    for (const auto& c : densities)
    {
        settings->SetFogDensity(c[0]);
        settings->CheckConsistency();
        EXPECT_EQ(settings->GetFogDensity(), c[1]) << c[0];
    }
    // Fog is still off here, so the factor is 0 whatever the density. Once fog is on, density 0.5
    // at distance 2 gives an exponent of 1 and a factor of 1 - 1/e, about 0.632; at distance 0
    // there is no fog.
    settings->SetFogDensity(0.5f);
    EXPECT_EQ(settings->CalcFogFactor(2.0f), 0.0f);
    settings->SetFog(true);
    EXPECT_FLOAT_EQ(settings->CalcFogFactor(2.0f), 1.0f - std::exp(-1.0f));
    EXPECT_FLOAT_EQ(settings->CalcFogFactor(0.0f), 0.0f);
    // The fog mode of passes without their own.
    EXPECT_EQ(Prismal::GetGlobalFogMode(), 3);
    settings->SetFog(false);
    EXPECT_EQ(Prismal::GetGlobalFogMode(), 0);
    // A mode without a fog of its own (read from a damaged level) draws without fog.
    for (int mode : {-1, 0, 4, 77})
    {
        settings->SetFogMode(mode);
        settings->SetFog(true);
        EXPECT_EQ(Prismal::GetGlobalFogMode(), 0) << mode;
    }
    // Switching fog off puts the global mode back to 0, so that it does not carry over into later
    // tests.
    settings->SetFog(false);
}

TEST_F(RenderSettingsTest, TheDefaultSpotCookieIsTheBuiltinSoftDiscLookedUpUntilFound)
{
    ScopedRenderSettings settings;
    BuiltinResources& table = GetBuiltinResources();
    // With the table emptied the lookup has nothing to find. The log capture starts only
    // afterwards, so the count below covers the lookup and not the clearing.
    table.Clear();
    NerraTest::LogCapture log;
    // Without the built-in row there is no cookie, silently.
    EXPECT_EQ(settings->GetSpotCookie(), nullptr);
    EXPECT_EQ(log.Count(), 0u);

    Texture2D* own = NerraTest::NewObject<Texture2D>();
    settings->SetSpotCookie(own);
    EXPECT_EQ(settings->GetSpotCookie(), own);
    // The settings let go of the texture before it is destroyed, so they are not left referring to
    // a dead object.
    settings->SetSpotCookie(nullptr);
    DestroyObjectChecked(own);
}

TEST_F(RenderSettingsTest, PassRequirementsNeedSoftVegetation)
{
    NerraTest::ScopedQualitySettings quality;
    quality->Reset();
    // The reference points into the settings' own list of levels, so flipping the flag takes
    // effect without a further call, and GetSoftVegetation has to read the current level afresh
    // rather than remember an answer.
    QualitySetting& level = quality->GetQualitySettings()[size_t(quality->GetCurrentIndex())];
    level.softVegetation = false;
    EXPECT_FALSE(GetSoftVegetation());
    level.softVegetation = true;
    EXPECT_TRUE(GetSoftVegetation());
}

// Fog, ambient, skyboxes and lightmaps on the ES 2 (false) and ES 3 (true) devices.
class RenderSettingsDeviceTest : public NerraTest::ShaderDeviceTest, public ::testing::WithParamInterface<bool>
{
protected:
    // The test parameter alone decides whether an ES 3 context may be created.
    bool AllowES3() const override { return GetParam(); }
    void SetUp() override
    {
        NerraTest::EnsureGameObjectModel();
        NerraTest::ShaderDeviceTest::SetUp();
        // Without this check a fallback to ES 2 would let the ES 3 run pass while testing the
        // wrong device.
        if (GetParam())
        {
            ASSERT_EQ(context.majorVersion, 3);
        }
        device->BeginFrame();
        ASSERT_NO_FATAL_FAILURE(NerraTest::InitializeMaterialResources(files));
        // The camera rectangle is made to match the 8 by 8 viewport that DrawSky uses.
        GetCameraRegistry().SetWindowRect(Rectf(0, 0, 8, 8));
    }
    // The active target is dropped first because it may be one of the objects destroyed below.
    // Game objects go before the other objects, since a camera can refer to a target texture.
    // Settings that a test body keeps in a scoped local are already gone when this runs, so the
    // fog mode set here is the final one.
    void TearDown() override
    {
        RenderTexture::SetActive(nullptr);
        for (Nerra::GameObject* gameObject : made)
            DestroyObjectChecked(gameObject);
        for (Object* object : objects)
            DestroyObjectChecked(object);
        Prismal::SetGlobalFogMode(Nerra::kFogDisabled);
        NerraTest::ReleaseMaterialResources(files);
        GetCameraRegistry().SetWindowRect(Rectf(0, 0, 128, 128));
        NerraTest::ShaderDeviceTest::TearDown();
    }

    // The shader goes to the back of the list and the material to the front, so teardown destroys
    // the material before the shader it uses. The returned reference survives later insertions
    // because the list holds pointers, not the objects themselves.
    Material& MakeMaterial(const std::string& text)
    {
        Shader* shader = NerraTest::NewObject<Shader>();
        shader->SetScriptText(text);
        objects.push_back(shader);
        Material* material = Material::CreateMaterial(shader, 0);
        objects.insert(objects.begin(), material);
        return *material;
    }
    // The camera stands away from the origin, so a skybox that did not follow it would be drawn
    // off centre. The fixture destroys its game object, and the camera with it.
    Camera& MakeCamera(const Quaternionf& rotation)
    {
        Nerra::GameObject* gameObject = NerraTest::NewGameObject("Sky camera", true);
        made.push_back(gameObject);
        Camera* camera = static_cast<Camera*>(AddComponentUnchecked(*gameObject, ClassID::Camera, nullptr, nullptr));
        NerraTest::TransformOf(*gameObject).SetPosition(Vector3f(5, -3, 2));
        NerraTest::TransformOf(*gameObject).SetRotation(rotation);
        camera->SetFar(50.0f);
        return *camera;
    }
    // Clears to grey, sets the camera's view and projection and draws its skybox; the centre pixel.
    std::vector<uint8_t> DrawSky(Material& material, Camera& camera)
    {
        // Grey reads back as about 128 per channel, which matches none of the colours the callers
        // expect, so a sky that was not drawn is noticed.
        const float grey[4] = {0.5f, 0.5f, 0.5f, 1};
        device->SetViewport(0, 0, 8, 8);
        device->Clear(Nerra::kGfxClearColor | Nerra::kGfxClearDepth, grey, 1.0f, 0);
        device->SetViewMatrix(camera.GetWorldToCameraMatrix().GetPtr());
        device->SetProjectionMatrix(camera.GetProjectionMatrix());
        // This translation is only a marker: drawing the sky needs a world matrix of its own, and
        // the caller's must be in place again afterwards. Element 12 of the column-major matrix is
        // the x translation, hence the 7 checked below.
        Matrix4x4f world;
        world.SetTranslate(Vector3f(7, 7, 7));
        device->SetWorldMatrix(world.GetPtr());
        EXPECT_TRUE(RenderSkybox(&material, camera));
        // The device matrices are back.
        EXPECT_EQ(device->GetWorldMatrix()[12], 7.0f);
        std::vector<uint8_t> rgba(4);
        // Reads one RGBA pixel at (4, 4), next to the middle of the 8 by 8 viewport, so the result
        // shows what lies along the view direction.
        device->CaptureScreenshot(4, 4, 1, 1, rgba.data());
        return rgba;
    }

    std::unique_ptr<NerraTest::PersistentManagerFixture> files;
    std::vector<Nerra::GameObject*> made;
    // Destroyed from front to back: users such as materials are inserted at the front, and shaders
    // are appended.
    std::vector<Object*> objects;
};

INSTANTIATE_TEST_SUITE_P(Devices, RenderSettingsDeviceTest, ::testing::Bool());

TEST_P(RenderSettingsDeviceTest, FogOffWritesTheFarDefaultsWhateverIsStored)
{
    NerraTest::ScopedPlayerSettings player;
    PlayerSettings::InitializeClass();
    ScopedRenderSettings settings;
    // The values are stored while fog is off. They must not reach the shader parameters yet, but
    // must be kept for the moment fog is switched on.
    settings->SetLinearFogStart(3.0f);
    settings->SetLinearFogEnd(4.0f);
    settings->SetFogDensity(0.25f);
    settings->SetFogColor(ColorRGBAf(0.04045f, 0.5f, 1.0f, 0.25f));
    settings->SetFog(false);
    EXPECT_EQ(Builtin("nerra_FogStart"), Vector4f(10000, 10000, 10000, 10000));
    EXPECT_EQ(Builtin("nerra_FogEnd"), Vector4f(20000, 20000, 20000, 20000));
    EXPECT_EQ(Builtin("nerra_FogDensity"), Vector4f(0, 0, 0, 0));
    EXPECT_EQ(Prismal::GetGlobalFogMode(), 0);

    // Switching fog on is enough to publish the stored values, with each scalar repeated in all
    // four components. The colour arrives unchanged because the colour space is not linear yet.
    settings->SetFog(true);
    EXPECT_EQ(Builtin("nerra_FogStart"), Vector4f(3, 3, 3, 3));
    EXPECT_EQ(Builtin("nerra_FogEnd"), Vector4f(4, 4, 4, 4));
    EXPECT_EQ(Builtin("nerra_FogDensity"), Vector4f(0.25f, 0.25f, 0.25f, 0.25f));
    EXPECT_EQ(Builtin("nerra_FogColor"), Vector4f(0.04045f, 0.5f, 1.0f, 0.25f));

    // In linear space the colour is converted, alpha kept; 0.04045 is still on the linear segment.
    player->m_ActiveColorSpace = 1;
    // The project setting alone does not do it: the device must also report linear colour, which
    // the assertion below confirms before any converted value is checked.
    Nerra::GetGraphicsCaps().hasLinearColor = true;
    ASSERT_EQ(GetActiveColorSpace(), 1);
    // The colour space changed without the settings being told, so the fog has to be applied again
    // by hand.
    settings->ApplyFog();
    const Vector4f linear = Builtin("nerra_FogColor");
    // The sRGB curve is a straight line up to 0.04045, so that value is divided by 12.92 and gives
    // about 0.00313. Above it the power curve applies: 0.5 becomes ((0.5 + 0.055) / 1.055) to the
    // power 2.4, about 0.214.
    EXPECT_FLOAT_EQ(linear.x, 0.04045f / 12.92f);
    EXPECT_NEAR(linear.y, 0.214f, 1e-3f);
    EXPECT_FLOAT_EQ(linear.z, 1.0f);
    EXPECT_FLOAT_EQ(linear.w, 0.25f);

    // Ambient: converted, then halved in all four components.
    settings->SetAmbientLight(ColorRGBAf(1.0f, 0.5f, 0.0f, 1.0f));
    settings->ApplyAmbient();
    // Green goes from 0.5 to 0.214 and is then halved to 0.107. Alpha skips the conversion but not
    // the halving, so 1 becomes 0.5.
    const Vector4f ambient = Builtin("glstate_lightmodel_ambient");
    EXPECT_FLOAT_EQ(ambient.x, 0.5f);
    EXPECT_NEAR(ambient.y, 0.107f, 1e-3f);
    EXPECT_FLOAT_EQ(ambient.z, 0.0f);
    EXPECT_FLOAT_EQ(ambient.w, 0.5f);
    // The capabilities are global, so the flag is cleared for the tests that follow.
    Nerra::GetGraphicsCaps().hasLinearColor = false;
}

TEST_P(RenderSettingsDeviceTest, AQuadAtKnownDepthTakesTheLinearFogMix)
{
    ScopedRenderSettings settings;
    settings->SetFogMode(1);
    settings->SetFogColor(ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f));
    settings->SetLinearFogStart(0.0f);
    settings->SetLinearFogEnd(1.0f);
    settings->SetFog(true);
    Material& material = MakeMaterial(FlatTransformedShaderText("0, 0, 1, 1"));

    // Identity view and projection: the quad's clip depth is its z, 0.25 of the way into the fog.
    NerraTest::PrepareTargetForQuad(*device);
    Matrix4x4f world;
    world.SetTranslate(Vector3f(0, 0, 0.25f));
    // The world matrix is set after the target is prepared, here and in the second draw, because
    // the preparation sets up the matrices the quad starts from.
    device->SetWorldMatrix(world.GetPtr());
    const std::vector<uint8_t> fogged = NerraTest::DrawTargetQuad(*device, material.SetPass(0));
    // f = (end - z) / (end - start) = 0.75 of the quad's colour, the rest fog.
    ExpectPixel(fogged, 64, 64, 255, "linear fog");

    // The same quad at the same depth without fog must give pure blue, which shows that the mix
    // above came from the fog alone. SetPass runs again so that the pass picks up the new mode.
    settings->SetFog(false);
    NerraTest::PrepareTargetForQuad(*device);
    device->SetWorldMatrix(world.GetPtr());
    ExpectPixel(NerraTest::DrawTargetQuad(*device, material.SetPass(0)), 0, 0, 255, "no fog");
}

TEST_P(RenderSettingsDeviceTest, ASixPassSkyboxShowsEachFaceAlongItsAxis)
{
    Material& sky = MakeMaterial(NerraTest::BuiltinShaderSource("Skybox-FlatFaces.shader"));
    // One pass for each face of the cube, so a wrong pass order would show as a wrong colour
    // below.
    ASSERT_EQ(sky.GetPassCount(), 6);
    // The screen's answer picks the projection of cameras that draw to it.
    Nerra::CreateScreenManager();
    ASSERT_TRUE(Nerra::GetScreenManager().UsesNormalSkyboxProjection());
    // The sine and cosine of 45 degrees, which make a quaternion for a 90 degree turn. About y it
    // carries the view direction from +z to +x, and about x from +z to -y.
    const float half = std::sqrt(0.5f);
    struct Case
    {
        const char* name;
        Quaternionf rotation;   // cameras look along their local +z
        int r, g, b;
    };
    const Case cases[] = {
        {"along +z", Quaternionf(0, 0, 0, 1), 255, 0, 0},
        {"along +x", Quaternionf(0, half, 0, half), 0, 0, 255},
        {"along -y", Quaternionf(half, 0, 0, half), 255, 0, 255},
    };
    RenderTexture* target = NerraTest::NewObject<RenderTexture>();
    // Placed at the front like the materials; the cameras that used it belong to game objects,
    // which teardown destroys earlier.
    objects.insert(objects.begin(), target);
    target->SetWidth(8);
    target->SetHeight(8);
    ASSERT_TRUE(target->Create());
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Camera& camera = MakeCamera(c.rotation);
        ExpectPixel(DrawSky(sky, camera), c.r, c.g, c.b, "screen");
        // Into the camera's target texture, with the projection that has no far plane.
        camera.SetTargetTexture(target);
        ASSERT_TRUE(RenderTexture::SetActive(target));
        ExpectPixel(DrawSky(sky, camera), c.r, c.g, c.b, "target texture");
        // Both the active target and the camera's texture are undone, so the next round's first
        // draw goes to the screen again.
        RenderTexture::SetActive(nullptr);
        camera.SetTargetTexture(nullptr);
    }
    // Without a material there is nothing to draw, and the call reports that by returning false.
    EXPECT_FALSE(RenderSkybox(nullptr, MakeCamera(Quaternionf(0, 0, 0, 1))));
    Nerra::ReleaseScreenManager();
}

TEST_P(RenderSettingsDeviceTest, AOnePassSkyboxDrawsTheWholeCube)
{
    Material& sky = MakeMaterial(FlatTransformedShaderText("0, 1, 0, 1"));
    ASSERT_EQ(sky.GetPassCount(), 1);
    const float half = std::sqrt(0.5f);
    // Half a turn about y looks along -z, the identity along +z and the last rotation along -y.
    // Green in all three directions shows that the single pass covers more than one face.
    const Quaternionf rotations[] = {Quaternionf(0, 1, 0, 0), Quaternionf(0, 0, 0, 1), Quaternionf(half, 0, 0, half)};
    for (const Quaternionf& rotation : rotations)
        ExpectPixel(DrawSky(sky, MakeCamera(rotation)), 0, 255, 0, "cube");
}

TEST_P(RenderSettingsDeviceTest, SetupLightmapsBindsTheEntryAndItsKeywords)
{
    LightmapSettings* settings = NerraTest::NewObject<LightmapSettings>();
    objects.push_back(settings);
    Texture2D* lightmap = NerraTest::NewObject<Texture2D>();
    Texture2D* indirect = NerraTest::NewObject<Texture2D>();
    objects.insert(objects.begin(), {lightmap, indirect});
    ASSERT_TRUE(lightmap->InitTexture(4, 4, kTexFormatRGBA32, 0, 1, 0));
    ASSERT_TRUE(indirect->InitTexture(4, 4, kTexFormatRGBA32, 0, 1, 0));
    // Entry 0 has both maps, entry 1 only the first and entry 2 neither, so the table has the
    // valid indices 0 to 2.
    LightmapData both, single, none;
    both.m_Lightmap = lightmap;
    both.m_IndirectLightmap = indirect;
    single.m_Lightmap = lightmap;
    settings->SetLightmaps({both, single, none});
    // The black texture's ID must not be 0, or a slot with nothing bound could pass for one
    // holding the black texture.
    const uint32_t black = GetBuiltinBlackTextureID().m_ID;
    ASSERT_NE(black, 0u);

    const int lightmapOn = GetShaderKeywordIndex("LIGHTMAP_ON"), lightmapOff = GetShaderKeywordIndex("LIGHTMAP_OFF");
    const int dirOn = GetShaderKeywordIndex("DIRLIGHTMAP_ON"), dirOff = GetShaderKeywordIndex("DIRLIGHTMAP_OFF");
    auto texEnv = [&](const char* name) {
        int index = 0;
        EXPECT_TRUE(Nerra::GetBuiltinTexEnvParamIndex(name, index));
        return device->GetBuiltinParamValues().GetTexEnvParam(index).m_TextureID.m_ID;
    };
    struct Case
    {
        const char* name;
        int index;
        int mode;
        bool bound;
        uint32_t indirectID;
    };
    // Binding depends on the index and the first map, not on the mode. The mode decides the
    // directional keyword, and a missing second map is replaced by black instead of failing the
    // entry.
    const Case cases[] = {
        {"dual, both maps", 0, 1, true, indirect->GetTextureID().m_ID},
        {"missing indirect map is black", 1, 1, true, black},
        {"directional", 0, 2, true, indirect->GetTextureID().m_ID},
        {"single", 1, 0, true, black},
        {"entry without a first map", 2, 1, false, 0},
        {"index past the table", 3, 1, false, 0},
        {"negative index", -1, 2, false, 0},
    };
    const float scaleOffset[4] = {0.5f, 0.25f, 0.125f, 0.75f};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        settings->SetLightmapsMode(c.mode);
        // Keywords are global and would otherwise keep the state of the previous row, so each row
        // starts from an empty set.
        g_ShaderKeywords.Clear();
        EXPECT_EQ(SetupLightmaps(*settings, c.index, scaleOffset, true), c.bound);
        EXPECT_EQ(g_ShaderKeywords.IsEnabled(lightmapOn), c.bound);
        EXPECT_EQ(g_ShaderKeywords.IsEnabled(lightmapOff), !c.bound);
        // Mode 2 is not enough by itself: in the row with index -1 nothing is bound, so the
        // directional keyword must stay off. The on and off keywords of each pair are checked as
        // opposites because shaders choose a variant by one of them.
        const bool directional = c.bound && c.mode == 2;
        EXPECT_EQ(g_ShaderKeywords.IsEnabled(dirOn), directional);
        EXPECT_EQ(g_ShaderKeywords.IsEnabled(dirOff), !directional);
        // The values below may still be those of an earlier row when nothing was bound, so they
        // say nothing about this one.
        if (!c.bound)
            continue;
        EXPECT_EQ(texEnv("nerra_Lightmap"), lightmap->GetTextureID().m_ID);
        EXPECT_EQ(texEnv("nerra_LightmapInd"), c.indirectID);
        EXPECT_EQ(texEnv("nerra_LightmapThird"), black);
        EXPECT_EQ(Builtin("nerra_LightmapST"), Vector4f(0.5f, 0.25f, 0.125f, 0.75f));
        int matrix = 0;
        ASSERT_TRUE(Nerra::GetBuiltinMatrixParamIndex("nerra_LightmapMatrix", matrix));
        // The scale sits on the diagonal and the offset in the fourth column. The coordinate (1,
        // 1) thus maps to (0.5 + 0.125, 0.25 + 0.75), which is (0.625, 1).
        const Matrix4x4f& m = device->GetBuiltinParamValues().GetMatrixParam(matrix);
        EXPECT_EQ(m.Get(0, 0), 0.5f);
        EXPECT_EQ(m.Get(1, 1), 0.25f);
        EXPECT_EQ(m.Get(0, 3), 0.125f);
        EXPECT_EQ(m.Get(1, 3), 0.75f);
        EXPECT_EQ(m.Get(2, 2), 1.0f);
    }
    g_ShaderKeywords.Clear();
    settings->SetLightmapsMode(1);
    // The flag counts only in mode 1. After the change to mode 2 the answer is false although the
    // flag was not cleared.
    settings->SetUseDualLightmapsInForward(true);
    EXPECT_TRUE(settings->UseDualLightmapsInForward());
    settings->SetLightmapsMode(2);
    EXPECT_FALSE(settings->UseDualLightmapsInForward());
}

TEST_P(RenderSettingsDeviceTest, WakingSetsTheLightTexturesFogAndSwitchesTheDeviceLightsOff)
{
    ScopedRenderSettings settings;
    const int lightTexture = InternPropertyName("_LightTextureB0"), halo = InternPropertyName("_HaloFalloff");
    // Slot 0 is filled first, so that waking the settings has a device light to switch off.
    Nerra::GfxVertexLight vertexLight;
    device->SetLight(0, vertexLight);
    // Fog is off by default, so this density must still read as 0 in the shader parameter after
    // waking.
    settings->SetFogDensity(0.5f);
    settings->AwakeAfterLoad(0);
    Prismal::PropertySheet* global = Prismal::GetGlobalProperties();
    // The lookup returns null for a property that was not set, so the test stops here before the
    // pointer is used.
    ASSERT_NE(global->FindTextureEnv(lightTexture), nullptr);
    EXPECT_EQ(global->FindTextureEnv(lightTexture)->m_TextureID, GetBuiltinAttenuationTexture()->GetTextureID());
    ASSERT_NE(global->FindTextureEnv(halo), nullptr);
    EXPECT_EQ(global->FindTextureEnv(halo)->m_TextureID, GetBuiltinSpotCookieTexture()->GetTextureID());
    EXPECT_EQ(Builtin("nerra_FogDensity"), Vector4f(0, 0, 0, 0));
    // Light 0's colour is cleared when the lights are off.
    EXPECT_EQ(Builtin("nerra_LightColor0"), Vector4f(0, 0, 0, 0));

    // A halo texture of the level's own replaces the built-in falloff.
    Texture2D* own = NerraTest::NewObject<Texture2D>();
    objects.insert(objects.begin(), own);
    ASSERT_TRUE(own->InitTexture(4, 4, kTexFormatRGBA32, 0, 1, 0));
    settings->SetHaloTexture(own);
    // Waking again publishes the new halo texture under the same property name, in place of the
    // built-in one.
    settings->AwakeAfterLoad(1);
    EXPECT_EQ(global->FindTextureEnv(halo)->m_TextureID, own->GetTextureID());
}

TEST_P(RenderSettingsDeviceTest, ALightHandsItsColourTextureAndKeywordToTheShaders)
{
    ScopedRenderSettings settings;
    Nerra::GameObject* gameObject = NerraTest::NewGameObject("Shader light", true);
    made.push_back(gameObject);
    Light* light = static_cast<Light*>(AddComponentUnchecked(*gameObject, ClassID::Light, nullptr, nullptr));
    // Intensity 0.5 times the factor 2 passed below is 1, so the shader receives the light's
    // colour unchanged.
    light->SetIntensity(0.5f);
    light->SetColor(ColorRGBAf(1.0f, 0.5f, 0.25f, 1.0f));
    light->SetShaderLightColorAndTexture(2.0f);
    EXPECT_EQ(Builtin("_LightColor0"), Vector4f(1.0f, 0.5f, 0.25f, 1.0f));
    // A point light without a cookie samples the built-in falloff.
    const int name = InternPropertyName("_LightTexture0");
    ASSERT_NE(Prismal::GetGlobalProperties()->FindTextureEnv(name), nullptr);
    EXPECT_EQ(Prismal::GetGlobalProperties()->FindTextureEnv(name)->m_TextureID,
        GetBuiltinAttenuationTexture()->GetTextureID());

    // The vertex light reaches the device's first light slot.
    light->SetupVertexLight(0, 1.0f);
    EXPECT_EQ(Builtin("nerra_LightColor0"), Vector4f(0.5f, 0.25f, 0.125f, 0.5f));
}

TEST_P(RenderSettingsDeviceTest, PassesThatNeedSoftVegetationFollowTheQualityLevel)
{
    NerraTest::ScopedQualitySettings quality;
    quality->Reset();
    QualitySetting& level = quality->GetQualitySettings()[size_t(quality->GetCurrentIndex())];
    std::string text = FlatTransformedShaderText("1, 1, 1, 1");
    const std::string tags = "Pass { Tags { \"RequireOptions\"=\"SoftVegetation\" } Cull Off";
    // The tag is put in by replacing text in the shared shader. If the searched text were missing,
    // find would return npos and replace would throw std::out_of_range.
    text.replace(text.find("Pass { Cull Off"), std::string("Pass { Cull Off").size(), tags);
    Material& material = MakeMaterial(text);
    // The same shader without the tag is the control: its pass is allowed even at a level without
    // soft vegetation.
    Material& plain = MakeMaterial(FlatTransformedShaderText("1, 1, 1, 1"));
    level.softVegetation = false;
    EXPECT_FALSE(material.PassRequirementsMet(0));
    EXPECT_TRUE(plain.PassRequirementsMet(0));
    // The material is not rebuilt in between, so the requirement has to be checked against the
    // quality level at the time of the call.
    level.softVegetation = true;
    EXPECT_TRUE(material.PassRequirementsMet(0));
}
