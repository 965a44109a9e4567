// Culling in the player's frames: a level written by the serialized-file writer with cameras, mesh
// renderers on several layers and C# scripts that hear the visibility and camera messages, queue meshes
// and destroy a renderer while it is being culled.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraRegistry.h"
#include "Runtime/Camera/IntermediateRenderer.h"
#include "Runtime/Files/File.h"
#include "Runtime/Filters/MeshFilter.h"
#include "Runtime/Filters/MeshRenderer.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Misc/LevelLoading.h"
#include "Runtime/Misc/TimeManager.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Player/PlayerLoop.h"
#include "Runtime/Renderers/CullingScene.h"
#include "Runtime/Textures/RenderTexture.h"
#include "Runtime/Transform/Transform.h"
#include "Tests/Common/TestSupport.h"
#include "Tests/Runtime/Player/LoadedLevelTestSupport.h"
#include "Tests/Runtime/Player/PlayerScriptsTestSupport.h"
#include "Tests/Runtime/Player/PlayerTestEngine.h"
#include "Tools/SampleData/SampleDataWriter.h"

namespace
{
    // What one camera's render saw of the queued meshes.
    struct RenderSeen
    {
        std::string camera;
        size_t sceneQueued;
        size_t cameraQueued;
        size_t withoutMesh;
    };
    std::vector<RenderSeen>& Renders()
    {
        static std::vector<RenderSeen> renders;
        return renders;
    }

    void RecordRender(PlayerTest::Recorder& recorder)
    {
        Camera& camera = *static_cast<Camera*>(recorder.GetGameObject().GetComponentExact(ClassID::Camera));
        IntermediateRenderers& scene = GetCullingScene()->GetIntermediateRenderers();
        size_t withoutMesh = 0;
        for (size_t i = 0; i < scene.GetCount(); ++i)
        {
            if (static_cast<MeshIntermediateRenderer*>(scene.GetNodes()[i].renderer)->GetMesh() == nullptr)
                ++withoutMesh;
        }
        Renders().push_back({ camera.GetGameObject().GetName(), scene.GetCount(),
            camera.GetIntermediateRenderers().GetCount(), withoutMesh });
    }

    class CullingFrameTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            PlayerTest::EnsureEngine();
            SetBaseFolder(m_Folder.Path());
            m_Scripts = std::make_unique<PlayerTest::ScopedTestScripts>(m_Folder.Path());
            Renders().clear();
        }
        void TearDown() override
        {
            PlayerTest::PostRenderWatch() = nullptr;
            for (const char* name : { "Main", "Late", "Disabler", "Offscreen", "Front", "Behind", "Masked", "Near4",
                     "Far4", "Wide4", "Mover", "Destroyer", "Victim", "Drawer" })
            {
                while (Nerra::GameObject* object = PlayerTest::FindGameObject(name))
                    DestroyObjectChecked(object);
            }
            CullingSceneFrameEnd();
            // The level's assets (mesh, texture, scripts) go with it.
            m_Level.Unload();
            m_Scripts.reset();
            ClearBaseFolder();
        }

        static void AddScript(SampleData::FileBuilder& level, Nerra::GameObject& gameObject, const char* className)
        {
            PlayerTest::ScopedTestScripts::AddScript(level, gameObject, className);
        }

        Camera* AddCamera(SampleData::FileBuilder& level, const char* name, float depth, uint32_t mask)
        {
            Nerra::GameObject* gameObject = level.MakeGameObject(name, nullptr);
            Camera* camera = static_cast<Camera*>(level.Make(ClassID::Camera));
            camera->SetDepth(depth);
            camera->SetCullingMask(mask);
            gameObject->AttachComponentSilently(*camera);
            AddScript(level, *gameObject, "CameraProbe");
            return camera;
        }

        void AddRenderer(SampleData::FileBuilder& level, Mesh& mesh, const char* name, const Vector3f& position,
            int layer)
        {
            Nerra::GameObject* gameObject = level.MakeGameObject(name, nullptr);
            gameObject->SetLayer(uint32_t(layer));
            gameObject->GetTransformPtr()->SetPosition(position);
            MeshFilter* filter = static_cast<MeshFilter*>(level.Make(ClassID::MeshFilter));
            filter->SetSharedMesh(&mesh);
            gameObject->AttachComponentSilently(*filter);
            gameObject->AttachComponentSilently(*static_cast<MeshRenderer*>(level.Make(ClassID::MeshRenderer)));
            AddScript(level, *gameObject, "VisibilityProbe");
        }

        void WriteLevel()
        {
            SampleData::FileBuilder level(GetPersistentManager(), "culling");
            Mesh* mesh = static_cast<Mesh*>(level.Make(ClassID::Mesh));
            const Vector3f corners[4] = { { -0.5f, -0.5f, -0.5f }, { 0.5f, 0.5f, 0.5f }, { 0.5f, -0.5f, 0.5f },
                { -0.5f, 0.5f, -0.5f } };
            mesh->SetVertices(corners, 4);
            const uint32_t indices[6] = { 0, 1, 2, 0, 3, 1 };
            mesh->SetIndices(indices, 6, 0, 0, 0);
            mesh->RecalculateBounds();

            // Main sees every layer but 3, Offscreen only layer 0; the others have Main's view.
            Camera* main = AddCamera(level, "Main", 0.0f, ~(1u << 3));
            main->SetFov(120.0f);
            Camera* late = AddCamera(level, "Late", 1.0f, ~(1u << 3));
            late->SetEnabled(false);
            AddCamera(level, "Disabler", 2.0f, ~(1u << 3));
            Camera* offscreen = AddCamera(level, "Offscreen", 5.0f, 1u);
            RenderTexture* texture = static_cast<RenderTexture*>(level.Make(ClassID::RenderTexture));
            texture->SetWidth(32);
            texture->SetHeight(32);
            offscreen->SetTargetTexture(texture);

            AddRenderer(level, *mesh, "Front", Vector3f(0, 0, 10), 0);
            AddRenderer(level, *mesh, "Behind", Vector3f(0, 0, -10), 0);
            AddRenderer(level, *mesh, "Masked", Vector3f(0, 0, 10), 3);
            AddRenderer(level, *mesh, "Near4", Vector3f(0, 0, 15), 4);
            AddRenderer(level, *mesh, "Far4", Vector3f(0, 0, 50), 4);
            // Planar depth 15, radial distance 21.2.
            AddRenderer(level, *mesh, "Wide4", Vector3f(15, 0, 15), 4);
            AddRenderer(level, *mesh, "Mover", Vector3f(-1, 0, 10), 0);
            AddRenderer(level, *mesh, "Destroyer", Vector3f(1, 0, 10), 0);
            AddRenderer(level, *mesh, "Victim", Vector3f(2, 0, 10), 0);
            AddRenderer(level, *mesh, "Vanisher", Vector3f(3, 0, 10), 0);
            AddScript(level, *level.MakeGameObject("Drawer", nullptr), "MeshDrawProbe");
            std::string error;
            ASSERT_TRUE(level.Write(m_Folder.Join("culling"), error)) << error;
        }

        // The script lines of one frame, "cull " taken off.
        std::vector<std::string> Frame()
        {
            NerraTest::LogCapture log;
            PlayerLoop();
            std::vector<std::string> lines;
            for (const NerraTest::LogCapture::Message& message : log.Messages())
            {
                if (message.text.rfind("cull ", 0) == 0)
                    lines.push_back(message.text.substr(5));
                // The renderers have no material: the real loop draws them with the error shader, which this
                // test's process has no built-in resource file to load.
                const bool noErrorShader = message.text.find("Internal-ErrorShader") != std::string::npos;
                if ((message.type == LogType_Error || message.type == LogType_Exception) && !noErrorShader)
                    ADD_FAILURE() << message.text;
            }
            return lines;
        }

        static int Count(const std::vector<std::string>& lines, const std::string& line)
        {
            return int(std::count(lines.begin(), lines.end(), line));
        }
        static std::vector<std::string> Notified(const std::vector<std::string>& lines, const std::string& message)
        {
            std::vector<std::string> names;
            for (const std::string& line : lines)
            {
                const size_t space = line.find(' ');
                if (line.substr(space + 1) == message)
                    names.push_back(line.substr(0, space));
            }
            std::sort(names.begin(), names.end());
            return names;
        }

        NerraTest::TemporaryFolder m_Folder;
        std::unique_ptr<PlayerTest::ScopedTestScripts> m_Scripts;
        PlayerTest::LoadedLevel m_Level;
    };
}

TEST_F(CullingFrameTest, ScriptsHearVisibilityAndCameraMessagesFrameByFrame)
{
    {
        // The scripts resolve once the level loads.
        NerraTest::LogCapture quiet;
        WriteLevel();
    }
    ASSERT_TRUE(m_Level.Load("culling"));
    Camera* main = static_cast<Camera*>(PlayerTest::FindGameObject("Main")->GetComponentExact(ClassID::Camera));
    ASSERT_NE(main, nullptr);
    // The layer cull distances have no script call.
    float distances[Camera::kLayerCount] = {};
    distances[4] = 20.0f;
    main->SetLayerCullDistances(distances);
    for (const char* name : { "Main", "Late", "Disabler", "Offscreen" })
        PlayerTest::AddRecorder(*PlayerTest::FindGameObject(name));
    PlayerTest::PostRenderWatch() = &RecordRender;

    // Frame 1: the off-screen camera first; Disabler turns itself off in "OnPreCull" and is neither
    // culled nor rendered; Main turns Late on, which waits for the next frame.
    const std::vector<std::string> first = Frame();
    ASSERT_FALSE(first.empty());
    std::vector<std::string> cameraLines;
    for (const std::string& line : first)
    {
        for (const char* camera : { "Main ", "Late ", "Disabler ", "Offscreen " })
            if (line.rfind(camera, 0) == 0)
                cameraLines.push_back(line);
    }
    EXPECT_EQ(cameraLines, (std::vector<std::string>{ "Offscreen OnPreCull", "Offscreen OnPreRender",
                               "Offscreen OnPostRender", "Main OnPreCull", "Main OnPreRender", "Main OnPostRender",
                               "Disabler OnPreCull" }));
    // Seen by Main and Offscreen: told once. Behind, Masked and Far4 (beyond layer 4's 20) are not seen;
    // Victim went while Destroyer was told.
    std::vector<std::string> visible = Notified(first, "OnBecameVisible");
    visible.erase(std::remove(visible.begin(), visible.end(), "Victim"), visible.end());
    EXPECT_EQ(visible, (std::vector<std::string>{ "Destroyer", "Front", "Mover", "Near4", "Vanisher", "Wide4" }));
    EXPECT_EQ(Count(first, "Front OnWillRenderObject"), 2);
    EXPECT_EQ(Count(first, "Near4 OnWillRenderObject"), 1);
    EXPECT_EQ(PlayerTest::FindGameObject("Victim"), nullptr);
    // Meshes queued by the script: one for every camera, one for Main only.
    ASSERT_EQ(Renders().size(), 2u);
    EXPECT_EQ(Renders()[0].camera, "Offscreen");
    EXPECT_EQ(Renders()[0].sceneQueued, 1u);
    EXPECT_EQ(Renders()[0].cameraQueued, 0u);
    EXPECT_EQ(Renders()[1].camera, "Main");
    EXPECT_EQ(Renders()[1].sceneQueued, 1u);
    EXPECT_EQ(Renders()[1].cameraQueued, 1u);
    EXPECT_EQ(GetCullingScene()->GetIntermediateRenderers().GetCount(), 0u);
    EXPECT_EQ(main->GetIntermediateRenderers().GetCount(), 0u);

    // Frame 2: Late renders and, without layer distances, sees Far4 first; Mover moved behind the
    // cameras is not told anything yet.
    PlayerTest::FindGameObject("Mover")->GetTransformPtr()->SetPosition(Vector3f(-1, 0, -10));
    PlayerTest::FindGameObject("Vanisher")->GetTransformPtr()->SetPosition(Vector3f(3, 0, -10));
    Renders().clear();
    const std::vector<std::string> second = Frame();
    EXPECT_EQ(Count(second, "Late OnPreCull"), 1);
    EXPECT_EQ(Count(second, "Late OnPreRender"), 1);
    EXPECT_EQ(Count(second, "Disabler OnPreCull"), 0);
    EXPECT_EQ(Notified(second, "OnBecameVisible"), (std::vector<std::string>{ "Far4" }));
    EXPECT_TRUE(Notified(second, "OnBecameInvisible").empty());
    ASSERT_EQ(Renders().size(), 3u);
    for (const RenderSeen& seen : Renders())
    {
        EXPECT_EQ(seen.sceneQueued, 0u) << seen.camera;
        EXPECT_EQ(seen.cameraQueued, 0u) << seen.camera;
    }

    // Frame 3: Mover hears "OnBecameInvisible" before any camera culls, and Vanisher destroys itself on
    // hearing it; the mesh queued and then destroyed by the script leaves a queued renderer without a mesh.
    Renders().clear();
    const std::vector<std::string> third = Frame();
    EXPECT_EQ(Notified(third, "OnBecameInvisible"), (std::vector<std::string>{ "Mover", "Vanisher" }));
    EXPECT_EQ(PlayerTest::FindGameObject("Vanisher"), nullptr);
    const auto invisible = std::find(third.begin(), third.end(), "Mover OnBecameInvisible");
    const auto culled = std::find(third.begin(), third.end(), "Offscreen OnPreCull");
    EXPECT_LT(invisible - third.begin(), culled - third.begin());
    ASSERT_FALSE(Renders().empty());
    EXPECT_EQ(Renders()[0].sceneQueued, 1u);
    EXPECT_EQ(Renders()[0].withoutMesh, 1u);

    // Frame 4 spherical: Wide4 is 21.2 away and leaves; it hears so at the start of frame 5.
    main->SetLayerCullSpherical(true);
    const std::vector<std::string> fourth = Frame();
    EXPECT_TRUE(Notified(fourth, "OnBecameInvisible").empty());
    const std::vector<std::string> fifth = Frame();
    EXPECT_EQ(Notified(fifth, "OnBecameInvisible"), (std::vector<std::string>{ "Wide4" }));
}
