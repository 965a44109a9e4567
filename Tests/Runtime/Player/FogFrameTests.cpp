// Fog in player-loop frames of a loaded level on the ES 2 and ES 3 devices: the built-in "Lit" and
// "Diffuse" programs under linear and exp2 fog, with and without a second (point) light, read back against
// pixels worked out by hand from the fog's formulas.
#include "Tests/Runtime/Player/LitSceneFrameTestSupport.h"

#include <cmath>

using namespace PlayerTest;

namespace
{
    // A perspective camera at z = -10 looking along +z (60 degrees, planes 0.3 and 100); a "Lit" quad over
    // the left half of the view at depth 10, a "Diffuse" quad over the right half at depth 20.
    constexpr float kNear = 0.3f;
    constexpr float kFar = 100.0f;
    constexpr float kLitDepth = 10.0f;
    constexpr float kDiffuseDepth = 20.0f;
    const ColorRGBAf kFogColor(0.4f, 0.7f, 0.2f, 1.0f);
    const ColorRGBAf kDiffuseColor(0.2f, 0.4f, 0.8f, 1.0f);
    // A blue lamp 2 units before the lit quad, left of the pixel read.
    const Vector3f kLampPosition(-3.0f, 0.0f, -2.0f);
    constexpr float kLampRange = 6.0f;
    constexpr float kLinearStart = 5.0f;
    constexpr float kLinearEnd = 25.0f;
    constexpr float kDensity = 0.05f;

    // What the patched vertex program calls the distance: the clip-space z of a point at that view depth.
    float ClipZ(float depth) { return ((kFar + kNear) * depth - 2.0f * kFar * kNear) / (kFar - kNear); }

    // The share of the object's own colour that fog leaves.
    float FogFactor(int mode, float depth)
    {
        const float z = ClipZ(depth);
        if (mode == Nerra::kFogLinear)
            return std::clamp((kLinearEnd - z) / (kLinearEnd - kLinearStart), 0.0f, 1.0f);
        const float scaled = kDensity * z;
        return std::clamp(std::exp(-scaled * scaled), 0.0f, 1.0f);
    }

    void FillTexturedQuad(Mesh& mesh)
    {
        NerraTest::FillQuadMesh(mesh);
        const Vector2f uvs[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
        mesh.SetUv(0, uvs, 4);
    }

    // The world point a pixel centre shows on the plane at that view depth.
    Vector3f PointAt(int x, int y, float depth)
    {
        const float reach = depth * std::tan(30.0f * 3.14159265f / 180.0f);
        const float ndcX = (float(x) + 0.5f) / float(kSize) * 2.0f - 1.0f;
        const float ndcY = (float(y) + 0.5f) / float(kSize) * 2.0f - 1.0f;
        return Vector3f(ndcX * reach, ndcY * reach, depth - 10.0f);
    }
}

LIT_SCENE_FRAME_TEST(LitAndDiffuseFogTowardsTheFogColourAndTheAdditivePassTowardsBlack)
{
    {
        NerraTest::LogCapture quiet;
        SampleData::FileBuilder level(GetPersistentManager(), kLevel);
        RenderSettings* settings = static_cast<RenderSettings*>(level.Make(ClassID::RenderSettings));
        settings->SetAmbientLight(ColorRGBAf(Scene::kAmbient, Scene::kAmbient, Scene::kAmbient, 1.0f));
        settings->SetFogColor(kFogColor);
        settings->SetLinearFogStart(kLinearStart);
        settings->SetLinearFogEnd(kLinearEnd);
        settings->SetFogDensity(kDensity);
        Camera* camera = AddCamera(level, "Main", Camera::kSolidColor, ColorRGBAf(0, 0, 0, 1), 0.0f);
        camera->SetOrthographic(false);
        camera->SetFov(60.0f);
        camera->SetNear(kNear);
        camera->SetFar(kFar);
        Texture2D* albedo = AddTexture(level, 204, 153, 102);
        Nerra::Material* lit = AddMaterial(level, AddShader(level, NerraTest::BuiltinShaderSource("Lit.shader")),
            ColorRGBAf(1, 1, 1, 1), albedo);
        Nerra::Material* diffuse = AddMaterial(level,
            AddShader(level, NerraTest::BuiltinShaderSource("Diffuse.shader")), kDiffuseColor);
        Mesh* quad = AddMesh(level, &FillTexturedQuad);
        AddRenderer(level, "Lit", quad, lit, Vector3f(-4, 0, kLitDepth - 10.0f), Quaternionf(0, 0, 0, 1),
            Vector3f(8, 16, 1));
        AddRenderer(level, "Diffuse", quad, diffuse, Vector3f(6, 0, kDiffuseDepth - 10.0f), Quaternionf(0, 0, 0, 1),
            Vector3f(12, 24, 1));
        // The sun shines along +z, straight onto the quads.
        AddLight(level, "Sun", kLightTypeDirectional, Vector3f(0, 0, -20), Quaternionf(0, 0, 0, 1),
            ColorRGBAf(1, 1, 1, 1), Scene::kSunIntensity, 10.0f);
        AddLight(level, "Lamp", kLightTypePoint, kLampPosition, Quaternionf(0, 0, 0, 1), ColorRGBAf(0, 0, 1, 1), 1.0f,
            kLampRange);
        ASSERT_NO_FATAL_FAILURE(Write(level));
    }
    ASSERT_NO_FATAL_FAILURE(Load());
    Light* lamp = Loaded<Light>("Lamp");
    ASSERT_NE(lamp, nullptr);
    RenderSettings& settings = GetRenderSettings();

    const int litX = 8, diffuseX = 24, row = 16;
    const ColorRGBAf albedo = Scene::kAlbedo;
    const float lighting = Scene::kAmbient + Scene::kSunIntensity;
    // The lamp's share on the lit quad's pixel, before fog: its per-pixel additive pass.
    const Vector3f p = PointAt(litX, row, kLitDepth);
    const Vector3f towards = kLampPosition - p;
    const float lampDiffuse = std::max(0.0f, Dot(Vector3f(0, 0, -1), Normalize(towards)));
    const float lampAdded =
        albedo.b * lampDiffuse * LightAttenuationCurve(SqrMagnitude(towards) / (kLampRange * kLampRange));
    ASSERT_GT(lampAdded, 0.1f);

    const struct
    {
        int mode;
        bool lampOn;
    } cases[] = {{Nerra::kFogLinear, false}, {Nerra::kFogExp2, false}, {Nerra::kFogLinear, true}, {Nerra::kFogExp2, true}};
    for (const auto& entry : cases)
    {
        SCOPED_TRACE(testing::Message() << "mode " << entry.mode << (entry.lampOn ? " with the lamp" : ""));
        settings.SetFogMode(entry.mode);
        settings.SetFog(true);
        lamp->SetEnabled(entry.lampOn);
        NerraTest::LogCapture log;
        ASSERT_NO_FATAL_FAILURE(Frame());
        EXPECT_EQ(log.ConsoleText().find("failed to patch fog"), std::string::npos) << log.ConsoleText();

        const float litFog = FogFactor(entry.mode, kLitDepth);
        const float diffuseFog = FogFactor(entry.mode, kDiffuseDepth);
        // Both factors leave a visible share of both the object and the fog.
        ASSERT_GT(litFog, 0.2f);
        ASSERT_LT(litFog, 0.9f);
        ASSERT_LT(diffuseFog, litFog);
        auto fogged = [](float colour, float fog, float factor) { return fog + (colour - fog) * factor; };
        const float added = entry.lampOn ? lampAdded * litFog : 0.0f;
        ExpectPixel(litX, row, Scene::ToByte(fogged(albedo.r * lighting, kFogColor.r, litFog)),
            Scene::ToByte(fogged(albedo.g * lighting, kFogColor.g, litFog)),
            Scene::ToByte(fogged(albedo.b * lighting, kFogColor.b, litFog) + added), "fogged Lit quad");
        ExpectPixel(diffuseX, row, Scene::ToByte(fogged(kDiffuseColor.r, kFogColor.r, diffuseFog)),
            Scene::ToByte(fogged(kDiffuseColor.g, kFogColor.g, diffuseFog)),
            Scene::ToByte(fogged(kDiffuseColor.b, kFogColor.b, diffuseFog)), "fogged Diffuse quad");
    }

    // Without fog the quads show their own colours.
    settings.SetFog(false);
    lamp->SetEnabled(false);
    ASSERT_NO_FATAL_FAILURE(Frame());
    ExpectPixel(litX, row, Scene::ToByte(albedo.r * lighting), Scene::ToByte(albedo.g * lighting),
        Scene::ToByte(albedo.b * lighting), "Lit quad without fog");
    ExpectPixel(diffuseX, row, Scene::ToByte(kDiffuseColor.r), Scene::ToByte(kDiffuseColor.g),
        Scene::ToByte(kDiffuseColor.b), "Diffuse quad without fog");
}
