// Shadow casters in player-loop frames on the ES 2 device: a C# script whose caster is found for the sun,
// out of the camera's view, hears "OnBecameVisible" while the casters are culled and destroys another
// caster there; the frame draws the first one's shadow and skips the destroyed one.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "Runtime/Camera/Lighting/Light.h"
#include "Runtime/Camera/Lighting/RenderSettings.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Shaders/Prismal/GrabPasses.h"
#include "Runtime/Shaders/Properties/PropertySheet.h"
#include "Runtime/Textures/BuiltinTextures.h"
#include "Tests/Common/SettingsTestSupport.h"
#include "Tests/Runtime/Player/PlayerScriptsTestSupport.h"
#include "Tests/Runtime/Player/RenderedLevelTestSupport.h"
#include "Tests/Runtime/Shaders/Prismal/ShaderTestSupport.h"

namespace
{
    using PlayerTest::RGB;

    constexpr float kAmbient = 0.25f;
    constexpr float kSunIntensity = 0.5f;

    // Shining along (1, -2, 0): a cube of side 2 at (-6, 10, z) throws its shadow onto x in [-2.5, 0.5] and
    // z +- 1.
    const Vector3f kSunDirection = Normalize(Vector3f(1, -2, 0));
    const Vector3f kDestroyerPosition(-6, 10, -3);
    const Vector3f kVictimPosition(-6, 10, 1);

    Quaternionf RotationTowards(const Vector3f& direction)
    {
        const Vector3f forward(0, 0, 1);
        const Vector3f to = Normalize(direction);
        const Vector3f axis = Cross(forward, to);
        const float length = Magnitude(axis);
        if (length < 1e-6f)
            return Quaternionf(0, 0, 0, 1);
        return AxisAngleToQuaternion(axis / length, std::acos(std::clamp(Dot(forward, to), -1.0f, 1.0f)));
    }

    int ToByte(float value) { return int(std::clamp(value, 0.0f, 1.0f) * 255.0f + 0.5f); }
    RGB Grey(float value) { return { ToByte(value), ToByte(value), ToByte(value) }; }

    class ShadowCasterFrameTest : public PlayerTest::RenderedLevelTest
    {
    protected:
        void SetUp() override
        {
            RenderedLevelTest::SetUp();
            if (HasFatalFailure())
                return;
            // The shader system's globals and the built-in textures belong to the device, as in the player.
            Prismal::CleanupGlobals();
            Prismal::InitializeGlobals();
            InitializeBuiltinTextures();
            m_Quality = std::make_unique<NerraTest::ScopedQualitySettings>();
            (*m_Quality)->Reset();
            QualitySetting& level = (*m_Quality)->GetQualitySettings()[size_t((*m_Quality)->GetCurrentIndex())];
            level.shadows = 1;
            level.shadowDistance = 15.0f;
            level.shadowResolution = 3;
            level.pixelLightCount = 2;
            m_Scripts = std::make_unique<PlayerTest::ScopedTestScripts>(m_Folder.Path());
        }
        void TearDown() override
        {
            // The scripts' objects go before their manager, the device's own textures before the device.
            UnloadLevels();
            m_Scripts.reset();
            Prismal::ReleaseGrabTextures();
            CleanupBuiltinTextures();
            m_Quality.reset();
            Prismal::CleanupGlobals();
            RenderedLevelTest::TearDown();
            // Device-less again, as the test engine left them.
            Prismal::InitializeGlobals();
        }

        // One player-loop frame; the script lines it logged, "cull " taken off. Errors fail the test.
        std::vector<std::string> ScriptFrame()
        {
            NerraTest::LogCapture log;
            PlayerLoop();
            std::vector<std::string> lines;
            for (const NerraTest::LogCapture::Message& message : log.Messages())
            {
                if (message.text.rfind("cull ", 0) == 0)
                    lines.push_back(message.text.substr(5));
                if (message.type == LogType_Error || message.type == LogType_Exception)
                    ADD_FAILURE() << message.text;
            }
            return lines;
        }

        std::unique_ptr<NerraTest::ScopedQualitySettings> m_Quality;
        std::unique_ptr<PlayerTest::ScopedTestScripts> m_Scripts;
    };
}

TEST_F(ShadowCasterFrameTest, ACasterDestroyedByAScriptWhileTheCastersAreCulledIsSkipped)
{
    {
        SampleData::FileBuilder level(GetPersistentManager(), "casters");
        RenderSettings* settings = static_cast<RenderSettings*>(level.Make(ClassID::RenderSettings));
        settings->SetAmbientLight(ColorRGBAf(kAmbient, kAmbient, kAmbient, 1.0f));
        // Above the ground, looking down towards (0, 0, 4).
        AddCamera(level, "Eye", Vector3f(0, 6, -10));
        PlayerTest::FindGameObject("Eye")->GetTransformPtr()->SetRotation(RotationTowards(Vector3f(0, -6, 14)));
        Shader* shader = static_cast<Shader*>(level.Make(ClassID::Shader));
        shader->SetScript(NerraTest::BuiltinShaderSource("Lit.shader"));
        Nerra::Material* lit = static_cast<Nerra::Material*>(level.Make(ClassID::Material));
        lit->SetShader(shader);
        Mesh* cube = static_cast<Mesh*>(level.Make(ClassID::Mesh));
        NerraTest::FillCubeMesh(*cube);
        // The ground slab (top face at y 0), and two cubes high up to the side, out of the view, that the
        // sun throws onto the ground around (-1, 0, -3) and (-1, 0, 1). The ground only receives: a map
        // this small would have it shadow itself.
        AddQuadRenderer(level, *MakeObject(level, "Ground", Vector3f(0, -0.05f, 10), Vector3f(30, 0.1f, 50)), *cube,
            *lit)->SetCastShadows(false);
        Nerra::GameObject* destroyer = MakeObject(level, "Destroyer", kDestroyerPosition, Vector3f(2, 2, 2));
        AddQuadRenderer(level, *destroyer, *cube, *lit);
        PlayerTest::ScopedTestScripts::AddScript(level, *destroyer, "VisibilityProbe");
        AddQuadRenderer(level, *MakeObject(level, "Victim", kVictimPosition, Vector3f(2, 2, 2)), *cube, *lit);
        Nerra::GameObject* sunObject = MakeObject(level, "Sun", Vector3f(0, 10, 0), Vector3f(1, 1, 1));
        sunObject->GetTransformPtr()->SetRotation(RotationTowards(kSunDirection));
        Light* sun = static_cast<Light*>(level.Make(ClassID::Light));
        sun->SetType(kLightTypeDirectional);
        sun->SetColor(ColorRGBAf(1, 1, 1, 1));
        sun->SetIntensity(kSunIntensity);
        sun->SetRenderMode(kLightRenderImportant);
        sun->GetShadowSettings().m_Type = 1;
        sunObject->AttachComponentSilently(*sun);
        Write(level, "casters");
    }
    Load("casters");
    // The frames read the shadow settings above, not the loaded level's.
    m_Quality->Install();
    ASSERT_EQ(GetQualitySettings(), &**m_Quality);
    Camera& eye = CameraNamed("Eye");
    ASSERT_NE(PlayerTest::FindGameObject("Victim"), nullptr);
    const float diffuse = kSunIntensity * -kSunDirection.y;
    const RGB shadowed = Grey(kAmbient);
    const RGB lit = Grey(kAmbient + diffuse);
    // The runs of shadowed pixels up the column where both shadows would cross x = -1.
    auto shadowRuns = [&eye, &shadowed, this]() {
        const int column = int(eye.WorldToScreenPoint(Vector3f(-1, 0, -1)).x);
        int runs = 0;
        bool inside = false;
        for (int y = 0; y < PlayerTest::kRenderedSize; ++y)
        {
            const bool dark = Near(Pixel(eye, column, y), shadowed);
            runs += dark && !inside ? 1 : 0;
            inside = dark;
        }
        return runs;
    };

    const std::vector<std::string> lines = ScriptFrame();
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "Destroyer OnBecameVisible"), 1);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "Destroyer OnWillRenderObject"), 0)
        << "the camera does not see the destroyer";
    EXPECT_EQ(PlayerTest::FindGameObject("Victim"), nullptr);
    EXPECT_EQ(shadowRuns(), 1) << "the destroyer's shadow alone";
    EXPECT_TRUE(Near(Pixel(eye, 16, 20), lit)) << "the lit ground";

    // The next frame draws the same without the victim.
    ScriptFrame();
    EXPECT_EQ(shadowRuns(), 1);
}
