/*
 * Tests how a light derives what the renderer reads from it: clamped fields, cookie, keyword,
 * scaled colour, attenuation, device record and light matrix, along with the light registry, the
 * shadow resolution and the type trees of the lighting classes. Each test builds lights through
 * the fixture, changes them with setters and compares the results with worked values, often from a
 * table of cases. Render, player and quality settings, graphics caps, shader keywords and the
 * registry are shared by the whole process, so tests set them through scoped helpers or put them
 * back afterwards. The fixture destroys what it made after each test, which leaves the registry
 * empty for the next.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/BaseClasses/ModuleInterfaces.h"
#include "Runtime/Camera/Lighting/Light.h"
#include "Runtime/Graphics/LightAttenuation.h"
#include "Runtime/Camera/Lighting/LightRegistry.h"
#include "Runtime/Camera/Lighting/LightmapSettings.h"
#include "Runtime/Camera/Lighting/RenderSettings.h"
#include "Runtime/Graphics/GraphicsCaps.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Serialize/SerializeUtility.h"
#include "Runtime/Serialize/Transfer/TypeTree.h"
#include "Runtime/Shaders/Properties/ShaderKeywords.h"
#include "Runtime/Textures/Cubemap.h"
#include "Runtime/Textures/Image/TextureFormat.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Transform/Transform.h"
#include "Tests/Common/GameObjectTestSupport.h"
#include "Tests/Common/SettingsTestSupport.h"
#include "Tests/Common/TestSupport.h"

namespace
{
    using ScopedRenderSettings = NerraTest::ScopedSettingsManager<RenderSettings, ManagerContext::kRenderSettings>;

    // Fixture that owns whatever a test creates through it. A test that destroys one of these
    // objects itself must also take it out of the list, or TearDown would destroy it a second
    // time.
    class LightTest : public ::testing::Test
    {
    protected:
        void SetUp() override { NerraTest::EnsureGameObjectModel(); }
        void TearDown() override
        {
            // Game objects, and the lights on them, go before the loose objects, so the textures
            // outlive the lights that use them as cookies.
            for (Nerra::GameObject* gameObject : m_Made)
                DestroyObjectChecked(gameObject);
            for (Object* object : m_Objects)
                DestroyObjectChecked(object);
            // The caps are global and the colour test switches hasLinearColor on. Assigning a
            // default-constructed value keeps that from reaching later tests.
            Nerra::GetGraphicsCaps() = Nerra::GraphicsCaps();
        }

        // An active game object with a Transform and a Light (which joins the registry).
        Light& MakeLight(const char* name, int type = kLightTypePoint, bool active = true)
        {
            // Objects are recorded in creation order, so a test can find its nth light's owner at
            // index n of m_Made. The registry test relies on this.
            Nerra::GameObject* gameObject = NerraTest::NewGameObject(name, active);
            m_Made.push_back(gameObject);
            Light* light = static_cast<Light*>(AddComponentUnchecked(*gameObject, ClassID::Light, nullptr, nullptr));
            light->SetType(type);
            return *light;
        }
        // Makes a texture that stays alive until TearDown. A failed InitTexture is reported but
        // does not stop the test, because a function that returns a reference cannot use ASSERT.
        template<class T>
        T& MakeTexture(int width, int height)
        {
            T* texture = NerraTest::NewObject<T>();
            // A cubemap needs one image for each of its six faces; other textures get one.
            const int images = T::kClassID == ClassID::Cubemap ? 6 : 1;
            EXPECT_TRUE(texture->InitTexture(width, height, kTexFormatRGBA32, 0, images, 0));
            m_Objects.push_back(texture);
            return *texture;
        }

        std::vector<Nerra::GameObject*> m_Made;
        std::vector<Object*> m_Objects;
    };

    // Copies the registry's linked list into a vector, so that order and membership can be
    // compared in one expectation. FromLink turns each list link back into the light that holds
    // it.
    std::vector<Light*> Walk(const LightRegistry& registry)
    {
        std::vector<Light*> lights;
        for (const ListElement* at = registry.Begin(); at != registry.End(); at = at->GetNext())
            lights.push_back(&LightRegistry::FromLink(at));
        return lights;
    }
}

TEST_F(LightTest, ADefaultLightIsAWhitePointLightOfRangeTen)
{
    Light& light = MakeLight("Default");
    EXPECT_EQ(light.GetType(), kLightTypePoint);
    EXPECT_EQ(light.GetColor(), ColorRGBAf(1, 1, 1, 1));
    EXPECT_EQ(light.GetIntensity(), 1.0f);
    EXPECT_EQ(light.GetRange(), 10.0f);
    EXPECT_EQ(light.GetSpotAngle(), 30.0f);
    EXPECT_EQ(light.GetCullingMask(), ~0u);
    EXPECT_EQ(light.GetLightmappingMode(), kLightmappingAuto);
    EXPECT_EQ(light.GetShadowSettings().m_Resolution, -1);
    EXPECT_EQ(light.GetShadowSettings().m_Bias, 0.05f);
    EXPECT_EQ(light.GetLightKeyword(), kLightKeywordPoint);
    EXPECT_EQ(light.GetLightTextureKind(), kLightTexturePoint);
    // Both values come from half the spot angle: for 30 degrees, cot(15°) = 3.7320508 and 1 /
    // cos(15°) = 1.0352762.
    EXPECT_NEAR(light.GetSpotCotangent(), 3.7320508f, 1e-5f);
    EXPECT_NEAR(light.GetSpotInvCosine(), 1.0352762f, 1e-6f);
    EXPECT_EQ(light.GetHaloID(), 0);
    EXPECT_EQ(light.GetFlareID(), -1);
    EXPECT_TRUE(light.IsValidToRender());
}

// Sets one field at a time out of range, runs CheckConsistency and reads the field back. The cases
// pin spot angle to 1..179, softness to 1..8, softness fade to 0.1..5 and bias to 0..10, while
// range and cookie size are tested only for a floor of 0.
TEST_F(LightTest, ConsistencyClampsEveryRangedField)
{
    struct Case
    {
        const char* field;
        float given;
        float expected;
    };
    const Case cases[] = {
        {"spot angle", 0.0f, 1.0f}, {"spot angle", 180.0f, 179.0f}, {"spot angle", 45.0f, 45.0f},
        {"range", -3.0f, 0.0f}, {"cookie size", -1.0f, 0.0f},
        {"softness", 0.5f, 1.0f}, {"softness", 9.0f, 8.0f}, {"softness fade", 0.0f, 0.1f},
        {"softness fade", 6.0f, 5.0f}, {"bias", -1.0f, 0.0f}, {"bias", 11.0f, 10.0f},
    };
    Light& light = MakeLight("Clamped");
    for (const Case& c : cases)
    {
        // Held as a std::string so that the == tests below compare text and not pointers.
        const std::string field = c.field;
        SCOPED_TRACE(field + " " + std::to_string(c.given));
        // A reference into the light: values written through it are the ones CheckConsistency
        // clamps, and reading it afterwards shows the result.
        ShadowSettings& shadows = light.GetShadowSettings();
        if (field == "spot angle")
            light.SetSpotAngle(c.given);
        else if (field == "range")
            light.SetRange(c.given);
        else if (field == "cookie size")
            light.SetCookieSize(c.given);
        else if (field == "softness")
            shadows.m_Softness = c.given;
        else if (field == "softness fade")
            shadows.m_SoftnessFade = c.given;
        else
            shadows.m_Bias = c.given;
        light.CheckConsistency();
        const float actual = field == "spot angle"    ? light.GetSpotAngle()
                             : field == "range"       ? light.GetRange()
                             : field == "cookie size" ? light.GetCookieSize()
                             : field == "softness"    ? shadows.m_Softness
                             : field == "softness fade" ? shadows.m_SoftnessFade
                                                        : shadows.m_Bias;
        EXPECT_FLOAT_EQ(actual, c.expected);
    }
}

// CheckConsistency keeps a cookie only if its shape suits the light: a cubemap for point lights, a
// square 2D texture for spot lights. A directional light accepts a 2D texture that is not square.
TEST_F(LightTest, CookiesThatDoNotFitTheTypeAreDropped)
{
    Texture2D& flat = MakeTexture<Texture2D>(64, 64);
    Texture2D& wide = MakeTexture<Texture2D>(256, 128);
    Cubemap& cube = MakeTexture<Cubemap>(16, 16);
    struct Case
    {
        const char* name;
        int type;
        Texture* cookie;
        bool kept;
        bool logged;
    };
    // Only the non-square cookie on a spot light is reported. A texture of the wrong kind is
    // dropped silently.
    const Case cases[] = {
        {"2D cookie on a point light", kLightTypePoint, &flat, false, false},
        {"cube cookie on a point light", kLightTypePoint, &cube, true, false},
        {"cube cookie on a spot light", kLightTypeSpot, &cube, false, false},
        {"square cookie on a spot light", kLightTypeSpot, &flat, true, false},
        {"wide cookie on a spot light", kLightTypeSpot, &wide, false, true},
        {"wide cookie on a directional light", kLightTypeDirectional, &wide, true, false},
    };
    ScopedRenderSettings settings;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Light& light = MakeLight(c.name, c.type);
        light.SetCookie(c.cookie);
        // Capturing starts after the light is made and its cookie set, so the count below covers
        // only what CheckConsistency logs.
        NerraTest::LogCapture log;
        light.CheckConsistency();
        EXPECT_EQ(light.GetCookie() != nullptr, c.kept);
        EXPECT_EQ(log.HasError("Spotlight cookies must be square (width and height must be equal)"), c.logged);
        // The count catches any extra message, which HasError alone would let through.
        EXPECT_EQ(log.Count(), c.logged ? 1u : 0u);
    }
}

// Checks that type and cookie together choose the light texture, its kind and the shader keyword.
// Without a cookie, a spot light uses the one from the render settings, while a directional light
// has no texture and reports instance ID 0.
TEST_F(LightTest, TheLightTextureAndKeywordFollowTheTypeAndCookie)
{
    ScopedRenderSettings settings;
    Texture2D& levelCookie = MakeTexture<Texture2D>(32, 32);
    Texture2D& cookie = MakeTexture<Texture2D>(16, 16);
    Cubemap& cube = MakeTexture<Cubemap>(8, 8);
    struct Case
    {
        const char* name;
        int type;
        Texture* cookie;
        int textureID;
        int kind;
        int keyword;
    };
    const Case cases[] = {
        {"spot with cookie", kLightTypeSpot, &cookie, cookie.GetInstanceID(), kLightTextureSpot, kLightKeywordSpot},
        {"spot without cookie takes the level's", kLightTypeSpot, nullptr, levelCookie.GetInstanceID(),
         kLightTextureSpot, kLightKeywordSpot},
        {"directional with cookie", kLightTypeDirectional, &cookie, cookie.GetInstanceID(),
         kLightTextureDirectionalCookie, kLightKeywordDirectionalCookie},
        {"directional without cookie", kLightTypeDirectional, nullptr, 0, kLightTextureNone, kLightKeywordDirectional},
        {"point with cookie", kLightTypePoint, &cube, cube.GetInstanceID(), kLightTexturePoint,
         kLightKeywordPointCookie},
    };
    // Set before the lights are made, so the spot light without a cookie has the level's cookie to
    // fall back on.
    settings->SetSpotCookie(&levelCookie);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Light& light = MakeLight(c.name, c.type);
        light.SetCookie(c.cookie);
        EXPECT_EQ(light.GetLightTextureInstanceID(), c.textureID);
        EXPECT_EQ(light.GetLightTextureKind(), c.kind);
        EXPECT_EQ(light.GetLightKeyword(), c.keyword);
        // Turns on all five light keywords plus an unrelated one, number 7. SetLightKeyword must
        // then leave exactly one of the five on, which shows that it disables the others as well
        // as enabling its own, and must not touch 7.
        g_ShaderKeywords.Clear();
        for (int keyword = 0; keyword < 5; ++keyword)
            g_ShaderKeywords.Enable(keyword);
        g_ShaderKeywords.Enable(7);
        light.SetLightKeyword();
        for (int keyword = 0; keyword < 5; ++keyword)
            EXPECT_EQ(g_ShaderKeywords.IsEnabled(keyword), keyword == c.keyword) << keyword;
        EXPECT_TRUE(g_ShaderKeywords.IsEnabled(7));
    }
    // The keyword set is global, so it is emptied for the tests that follow.
    g_ShaderKeywords.Clear();

    // An area light keeps what it had.
    Light& area = MakeLight("area", kLightTypeDirectional);
    // Starting as a directional light gives a known keyword and texture kind, so the checks below
    // can tell that changing to an area light did not replace them.
    area.SetType(kLightTypeArea);
    EXPECT_EQ(area.GetLightKeyword(), kLightKeywordDirectional);
    EXPECT_EQ(area.GetLightTextureKind(), kLightTextureNone);
}

// The scaled colour is the colour times the intensity, alpha included: 0.5, 0.04, 1.0, 0.5 at
// intensity 2 gives 1.0, 0.08, 2.0, 1.0.
TEST_F(LightTest, ColoursAreScaledByIntensityAndConvertedInLinearSpace)
{
    NerraTest::ScopedPlayerSettings player;
    PlayerSettings::InitializeClass();
    Light& light = MakeLight("Coloured");
    light.SetIntensity(2.0f);
    light.SetColor(ColorRGBAf(0.5f, 0.04f, 1.0f, 0.5f));
    EXPECT_EQ(light.GetScaledColor(), ColorRGBAf(1.0f, 0.08f, 2.0f, 1.0f));

    player->m_ActiveColorSpace = 1;
    Nerra::GetGraphicsCaps().hasLinearColor = true;
    // The conversion checks mean nothing unless linear space is really active, so the test stops
    // here if it is not.
    ASSERT_EQ(GetActiveColorSpace(), 1);
    // At intensity 1 the results below show the gamma-to-linear conversion alone. 0.5 goes through
    // the sRGB power curve, ((0.5 + 0.055) / 1.055)^2.4 = 0.214; 0.04 lies under the 0.04045
    // threshold and is simply divided by 12.92; alpha is not converted.
    light.SetIntensity(1.0f);
    const ColorRGBAf& linear = light.GetScaledColor();
    EXPECT_NEAR(linear.r, 0.214f, 1e-3f);
    EXPECT_FLOAT_EQ(linear.g, 0.04f / 12.92f);
    EXPECT_FLOAT_EQ(linear.b, 1.0f);
    EXPECT_FLOAT_EQ(linear.a, 0.5f);
    // The stored colour stays in gamma space.
    EXPECT_EQ(light.GetColor(), ColorRGBAf(0.5f, 0.04f, 1.0f, 0.5f));
}

TEST_F(LightTest, IntensityIsKeptBetweenZeroAndEight)
{
    Light& light = MakeLight("Bright");
    const float cases[][2] = {{-2.0f, 0.0f}, {20.0f, 8.0f}, {3.5f, 3.5f}, {8.0f, 8.0f}, {0.0f, 0.0f}};
    for (const auto& c : cases)
    {
        // Intensity is clamped by the setter itself, with no call to CheckConsistency: 20 reads
        // back as 8 at once.
        light.SetIntensity(c[0]);
        EXPECT_EQ(light.GetIntensity(), c[1]) << c[0];
        // Setting the intensity must not mark the device record as valid; in this file that
        // follows a call to SetupVertexLight.
        EXPECT_FALSE(light.IsDeviceLightValid());
    }
}

TEST_F(LightTest, AttenuationValues)
{
    // The curve takes the squared distance divided by the squared range. The values fit 1 / (1 +
    // 25x): x = 0.64 gives 1 / 17. From x = 1 on it is cut to exactly 0, where the formula alone
    // would still give 1 / 26.
    EXPECT_EQ(LightAttenuationCurve(0.0f), 1.0f);
    EXPECT_FLOAT_EQ(LightAttenuationCurve(0.64f), 1.0f / 17.0f);
    EXPECT_EQ(LightAttenuationCurve(1.0f), 0.0f);
    EXPECT_EQ(LightAttenuationCurve(4.0f), 0.0f);
    // The quadratic factor is 25 / range², so range 10 gives 25 / 100 = 0.25.
    EXPECT_FLOAT_EQ(CalculateLightQuadAttenuation(10.0f), 0.25f);
    Light& light = MakeLight("Falloff");
    light.SetRange(5.0f);
    EXPECT_FLOAT_EQ(light.CalculateAttenuation(0.0f), 1.0f);
    // The argument is a squared distance, so 25 is a point right at range 5. The factor is 25 / 25
    // = 1, giving 1 / (1 + 25) = 1 / 26; unlike the curve above, this does not drop to 0 at the
    // range.
    EXPECT_FLOAT_EQ(light.CalculateAttenuation(25.0f), 1.0f / 26.0f);

    struct Case
    {
        int type;
        float range, angle;
        bool valid;
    };
    // A spot light needs both range and angle to be large enough: 0.001 passes and 0.0005 fails. A
    // point light looks only at its range, with a far smaller limit somewhere between 1e-9 and
    // 1e-7. A directional light is valid even with both at 0.
    const Case validity[] = {
        {kLightTypeSpot, 0.0005f, 30.0f, false}, {kLightTypeSpot, 1.0f, 0.0005f, false},
        {kLightTypeSpot, 0.001f, 0.001f, true}, {kLightTypePoint, 1e-9f, 30.0f, false},
        {kLightTypePoint, 1e-7f, 30.0f, true}, {kLightTypeDirectional, 0.0f, 0.0f, true},
    };
    for (const Case& c : validity)
    {
        light.SetType(c.type);
        light.SetRange(c.range);
        // The setter stores tiny angles as given; raising them to 1 is left to CheckConsistency.
        // Clamping here would make the 0.0005 case valid.
        light.SetSpotAngle(c.angle);
        EXPECT_EQ(light.IsValidToRender(), c.valid) << c.type << " " << c.range << " " << c.angle;
    }
}

// Builds the device record for each type from one placement. A directional light stores its
// direction in position with w = 0 and has no falloff; the others store the real position with w =
// 1 and 25 / 10² = 0.25. Only a spot light carries its angle, the others -1.
TEST_F(LightTest, TheDeviceRecordByType)
{
    ScopedRenderSettings settings;
    struct Case
    {
        int type;
        float position[4];
        float direction[4];
        float atten;
        float angle;
    };
    // Placed at (1, 2, 3), turned 90 degrees about y: its forward (+z) points along +x.
    const Case cases[] = {
        {kLightTypeSpot, {1, 2, 3, 1}, {1, 0, 0, 0}, 0.25f, 30.0f},
        {kLightTypeDirectional, {1, 0, 0, 0}, {1, 0, 0, 0}, 0.0f, -1.0f},
        {kLightTypePoint, {1, 2, 3, 1}, {1, 0, 0, 0}, 0.25f, -1.0f},
    };
    // A turn by 90 degrees about y is the quaternion (0, sin 45°, 0, cos 45°), and both of those
    // are sqrt(0.5).
    const float half = std::sqrt(0.5f);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.type);
        Light& light = MakeLight("Device", c.type);
        Transform& transform = NerraTest::TransformOf(light.GetGameObject());
        transform.SetPosition(Vector3f(1, 2, 3));
        transform.SetRotation(Quaternionf(0.0f, half, 0.0f, half));
        light.SetIntensity(0.5f);
        // The second argument is the colour multiplier. White at intensity 0.5 scales to 0.5 in
        // each channel; times 2 gives 1.0 for r, g and b, while alpha stays 0.5.
        light.SetupVertexLight(0, 2.0f);
        ASSERT_TRUE(light.IsDeviceLightValid());
        const DeviceLightRecord& record = light.GetDeviceLight();
        for (int i = 0; i < 4; ++i)
        {
            EXPECT_NEAR(record.position[i], c.position[i], 1e-5f) << i;
            EXPECT_NEAR(record.spotDirection[i], c.direction[i], 1e-5f) << i;
        }
        EXPECT_FLOAT_EQ(record.quadAtten, c.atten);
        EXPECT_EQ(record.spotAngle, c.angle);
        EXPECT_EQ(record.type, c.type);
        EXPECT_EQ(record.range, 10.0f);
        // r, g, b scaled by the multiplier, alpha left as the scaled colour's.
        EXPECT_EQ(record.color, ColorRGBAf(1.0f, 1.0f, 1.0f, 0.5f));
        // A transform change makes the record stale.
        transform.SetPosition(Vector3f(0, 0, 0));
        EXPECT_FALSE(light.IsDeviceLightValid());
    }

    DeviceLightRecord fresh;
    EXPECT_EQ(fresh.type, 1);
    EXPECT_EQ(fresh.spotDirection[3], 1.0f);
    Light& odd = MakeLight("Odd", kLightTypePoint);
    // A type outside the supported ones is reported through the log, yet the record still comes
    // out with position w = 1 and direction z = 1.
    odd.SetType(7);
    NerraTest::LogCapture log;
    DeviceLightRecord record;
    odd.BuildDeviceLight(record);
    EXPECT_TRUE(log.HasError("Unsupported light type"));
    EXPECT_EQ(record.position[3], 1.0f);
    EXPECT_EQ(record.spotDirection[2], 1.0f);
}

// The light matrix takes world space to the space of the light's texture, so its form depends on
// the texture kind. The matrix passed in moves x by 4, which makes the scale and offset of each
// kind easy to tell apart.
TEST_F(LightTest, LightMatricesByTextureKind)
{
    ScopedRenderSettings settings;
    Matrix4x4f world;
    world.SetTranslate(Vector3f(4, 0, 0));

    Light& point = MakeLight("Point", kLightTypePoint);
    point.SetRange(2.0f);
    Matrix4x4f out;
    // A point light scales by 1 / range: 1 / 2 = 0.5, which turns the offset of 4 into 2.
    point.ComputeLightMatrix(world, out);
    EXPECT_FLOAT_EQ(out.Get(0, 0), 0.5f);
    EXPECT_FLOAT_EQ(out.Get(0, 3), 2.0f);

    Texture2D& cookie = MakeTexture<Texture2D>(8, 8);
    Light& directional = MakeLight("Directional", kLightTypeDirectional);
    directional.SetCookie(&cookie);
    directional.SetCookieSize(4.0f);
    // A directional cookie scales by 1 / cookie size and adds 0.5 to centre the texture: 4 / 4 +
    // 0.5 = 1.5. Depth plays no part in the lookup, so the z scale is 0.
    directional.ComputeLightMatrix(world, out);
    EXPECT_FLOAT_EQ(out.Get(0, 0), 0.25f);
    EXPECT_FLOAT_EQ(out.Get(0, 3), 1.5f);
    EXPECT_FLOAT_EQ(out.Get(2, 2), 0.0f);

    Light& spot = MakeLight("Spot", kLightTypeSpot);
    spot.SetCookie(&cookie);
    spot.SetRange(2.0f);
    spot.SetSpotAngle(90.0f);
    // With a 90 degree angle and range 2 this gives 2 · 1 · 1 / 2 = 1 for the z term. The last
    // element is 0, so w' has no constant part and the cookie is projected from the light's
    // position.
    spot.ComputeLightMatrix(world, out);
    // w' = 2·tan(45°)·z / range.
    EXPECT_NEAR(out.Get(3, 2), 1.0f, 1e-5f);
    EXPECT_EQ(out.Get(3, 3), 0.0f);

    // Without a cookie a directional light has no texture, and ComputeLightMatrix must leave the
    // output alone. The 9 is a marker that an identity or computed matrix would overwrite.
    directional.SetCookie(nullptr);
    Matrix4x4f untouched = Matrix4x4f::Identity();
    untouched.Get(1, 3) = 9.0f;
    directional.ComputeLightMatrix(world, untouched);
    EXPECT_EQ(untouched.Get(1, 3), 9.0f);
}

TEST_F(LightTest, TheRegistryKeepsActiveEnabledLightsInJoiningOrder)
{
    LightRegistry& registry = GetLightRegistry();
    // The registry is global. A light left over from elsewhere would upset every order compared
    // below, so the test stops at once if there is one.
    ASSERT_TRUE(registry.IsEmpty());
    Light& a = MakeLight("A", kLightTypeDirectional);
    Light& b = MakeLight("B", kLightTypePoint);
    Light& c = MakeLight("C", kLightTypeDirectional);
    // An inactive game object's light must not join, so it is missing from the walk below.
    MakeLight("Inactive", kLightTypeDirectional, false);
    EXPECT_EQ(Walk(registry), (std::vector<Light*>{&a, &b, &c}));

    // Joining again moves a light to the end; disabling takes it out.
    registry.AddLight(a);
    EXPECT_EQ(Walk(registry), (std::vector<Light*>{&b, &c, &a}));
    b.SetEnabled(false);
    EXPECT_EQ(Walk(registry), (std::vector<Light*>{&c, &a}));
    // Enabling again counts as joining anew: B goes to the end and does not get its old place
    // back.
    b.SetEnabled(true);
    EXPECT_EQ(Walk(registry), (std::vector<Light*>{&c, &a, &b}));

    // By type and layer.
    c.SetCullingMask(1u << 3);
    EXPECT_EQ(registry.GetLights(kLightTypeDirectional, 0), std::vector<Light*>{&a});
    EXPECT_EQ(registry.GetLights(kLightTypeDirectional, 3), (std::vector<Light*>{&c, &a}));
    EXPECT_EQ(registry.GetLights(kLightTypePoint, 3), std::vector<Light*>{&b});

    // A destroyed light leaves the list.
    DestroyObjectChecked(c.GetGameObjectPtr());
    // C was made third, so its owner sits at index 2. Removing it stops TearDown from destroying
    // the object again.
    m_Made.erase(m_Made.begin() + 2);
    EXPECT_EQ(Walk(registry), (std::vector<Light*>{&a, &b}));
}

// A resolution of -1, the default, means the current quality level decides; another value set on
// the light wins over it.
TEST_F(LightTest, ShadowResolutionComesFromTheQualityLevelUnlessSet)
{
    NerraTest::ScopedQualitySettings quality;
    quality->Reset();
    quality->GetQualitySettings()[size_t(quality->GetCurrentIndex())].shadowResolution = 2;
    Light& light = MakeLight("Shadowed");
    EXPECT_EQ(light.GetShadowResolution(), 2);
    light.GetShadowSettings().m_Resolution = 3;
    EXPECT_EQ(light.GetShadowResolution(), 3);
}

namespace
{
    // One expected child of a type tree node, listed in serialized order.
    struct TreeField
    {
        const char* name;
        const char* type;
        uint32_t flags;   // meta flags the node must carry (besides alignment)
        bool aligned;
    };

    void ExpectFields(const TypeTree& tree, const std::vector<TreeField>& expected)
    {
        // The size check guards the indexing below. ASSERT returns only from this helper, so the
        // calling test carries on after a mismatch.
        ASSERT_EQ(tree.children.size(), expected.size());
        size_t i = 0;
        for (const TypeTree& child : tree.children)
        {
            const TreeField& field = expected[i++];
            EXPECT_EQ(child.fieldName, field.name);
            EXPECT_EQ(child.typeName, field.type) << field.name;
            // Only the requested bits are tested, so 0 accepts any flags and extra bits go
            // unnoticed.
            EXPECT_EQ(child.metaFlags & field.flags, field.flags) << field.name;
            // Bit 0x4000 marks alignment and is checked both ways: a field must carry it exactly
            // when the table says so.
            EXPECT_EQ((child.metaFlags & 0x4000) != 0, field.aligned) << field.name;
        }
    }
}

TEST_F(LightTest, TheTypeTreesOfTheLightingClasses)
{
    Light& light = MakeLight("Tree");
    TypeTree tree;
    GenerateTypeTree(light, tree);
    EXPECT_EQ(tree.typeName, "Light");
    EXPECT_EQ(tree.version, 3);
    // Order matters as well as names and types. Of the two neighbouring bools, m_DrawHalo and
    // m_ActuallyLightmapped, only the second is aligned.
    ExpectFields(tree, {{"m_GameObject", "PPtr<GameObject>", 0, false}, {"m_Enabled", "UInt8", 0, true},
        {"m_Type", "int", 0x800, false}, {"m_Color", "ColorRGBA", 0x800, false}, {"m_Intensity", "float", 0, false},
        {"m_Range", "float", 0x800, false}, {"m_SpotAngle", "float", 0x800, false},
        {"m_CookieSize", "float", 0, false}, {"m_Shadows", "ShadowSettings", 0, false},
        {"m_Cookie", "PPtr<Texture>", 0, false}, {"m_DrawHalo", "bool", 0x800, false},
        {"m_ActuallyLightmapped", "bool", 0x800000, true}, {"m_Flare", "PPtr<Flare>", 0, false},
        {"m_RenderMode", "int", 0, false}, {"m_CullingMask", "BitField", 0, false},
        {"m_Lightmapping", "int", 0, false}});
    const TypeTree* shadows = FindFieldByPath(tree, "m_Shadows");
    ASSERT_NE(shadows, nullptr);
    ExpectFields(*shadows, {{"m_Type", "int", 0, false}, {"m_Resolution", "int", 0, false},
        {"m_Strength", "float", 0, false}, {"m_Bias", "float", 0, false}, {"m_Softness", "float", 0, false},
        {"m_SoftnessFade", "float", 0, false}});

    ScopedRenderSettings settings;
    TypeTree render;
    GenerateTypeTree(*settings, render);
    EXPECT_EQ(render.typeName, "RenderSettings");
    ExpectFields(render, {{"m_Fog", "bool", 2048, true}, {"m_FogColor", "ColorRGBA", 2048, false},
        {"m_FogMode", "int", 2048, false}, {"m_FogDensity", "float", 2048, false},
        {"m_LinearFogStart", "float", 2048, false}, {"m_LinearFogEnd", "float", 2048, false},
        {"m_AmbientLight", "ColorRGBA", 2048, false}, {"m_SkyboxMaterial", "PPtr<Material>", 2048, false},
        {"m_HaloStrength", "float", 0, false}, {"m_FlareStrength", "float", 0, false},
        {"m_FlareFadeSpeed", "float", 0, false}, {"m_HaloTexture", "PPtr<Texture2D>", 0, false},
        {"m_SpotCookie", "PPtr<Texture2D>", 0, false}});
    // A 0 in the table cannot prove that a flag is missing, so the absence of 2048 is checked
    // directly here.
    EXPECT_EQ(FindFieldByPath(render, "m_HaloStrength")->metaFlags & 2048, 0u);

    LightmapSettings* lightmaps = NerraTest::NewObject<LightmapSettings>();
    // Handing the object to the fixture's list gets it destroyed in TearDown.
    m_Objects.push_back(lightmaps);
    TypeTree baked;
    GenerateTypeTree(*lightmaps, baked);
    ExpectFields(baked, {{"m_LightProbes", "PPtr<LightProbes>", 0, false}, {"m_Lightmaps", "vector", 0, false},
        {"m_LightmapsMode", "int", 0, false}, {"m_BakedColorSpace", "int", 0, false},
        {"m_UseDualLightmapsInForward", "bool", 0, true}});
    // Elements of a vector are described under its Array node as data. The test adds no lightmaps,
    // yet the element type must still be in the tree.
    const TypeTree* entry = FindFieldByPath(baked, "m_Lightmaps.Array.data");
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->typeName, "LightmapData");
    ExpectFields(*entry,
        {{"m_Lightmap", "PPtr<Texture2D>", 0, false}, {"m_IndirectLightmap", "PPtr<Texture2D>", 0, false}});

    LightProbeGroup* group = NerraTest::NewObject<LightProbeGroup>();
    m_Objects.push_back(group);
    TypeTree probes;
    GenerateTypeTree(*group, probes);
    EXPECT_EQ(probes.fieldName, "Base");
    EXPECT_EQ(probes.typeName, "LightProbeGroup");
    // The probe group adds no fields of its own here; its tree has only the two that also open the
    // light's tree.
    ExpectFields(probes, {{"m_GameObject", "PPtr<GameObject>", 0, false}, {"m_Enabled", "UInt8", 0, true}});
}
