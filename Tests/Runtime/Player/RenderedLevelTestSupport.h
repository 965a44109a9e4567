#pragma once
// Levels drawn by real player-loop frames on the ES 2 device and checked by pixels: a 32 x 32 headless
// context, levels written by the serialized-file writer with flat-coloured quads, a camera drawing into
// a render texture of the level, and the pixels read back from it after the frame.

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Classes/Nerra/HeadlessGLContext.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraRegistry.h"
#include "Runtime/Files/File.h"
#include "Runtime/Filters/MeshFilter.h"
#include "Runtime/Filters/MeshRenderer.h"
#include "Runtime/GfxDevice/GfxDeviceGLES20.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Misc/GarbageCollectSharedAssets.h"
#include "Runtime/Misc/LevelLoading.h"
#include "Runtime/Player/PlayerLoop.h"
#include "Runtime/Renderers/CullingScene.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Textures/RenderTexture.h"
#include "Runtime/Textures/TempRenderTexturePool.h"
#include "Runtime/Transform/Transform.h"
#include "Tests/Common/TestSupport.h"
#include "Tests/Runtime/Camera/LitSceneTestSupport.h"
#include "Tests/Runtime/Player/LoadedLevelTestSupport.h"
#include "Tests/Runtime/Player/PlayerTestEngine.h"
#include "Tools/SampleData/SampleDataWriter.h"

namespace PlayerTest
{
    inline constexpr int kRenderedSize = 32;

    struct RGB
    {
        int r, g, b;
    };

    class RenderedLevelTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            EnsureEngine();
            // A context and device of the test's own: the ES 2 device's render-target and state records
            // are process-wide and belong to the device made last, so a device kept from an earlier test
            // loses them to any device another test makes and destroys in between.
            std::string error;
            ASSERT_TRUE(Nerra::CreateHeadlessGLContext(m_Context, kRenderedSize, kRenderedSize, false, error)) << error;
            {
                NerraTest::LogCapture quiet;
                m_Owned.reset(static_cast<Nerra::GfxDeviceGLES20*>(Nerra::CreateGfxDeviceGLES20()));
            }
            ASSERT_NE(m_Owned, nullptr);
            m_Device = m_Owned.get();
            Nerra::SetGfxDevice(m_Device);
            SetBaseFolder(m_Folder.Path());
            GetCameraRegistry().SetWindowRect(Rectf(0, 0, kRenderedSize, kRenderedSize));
        }
        void TearDown() override
        {
            UnloadLevels();
            // Whatever the levels made on the device (shader copies among them) goes while it is there.
            {
                NerraTest::LogCapture quiet;
                UnloadUnusedAssets();
            }
            RenderTexture::SetActive(nullptr);
            UpdateTempRenderTextures(0);
            GetCameraRegistry().SetWindowRect(Rectf(0, 0, 128, 128));
            GetCameraRegistry().SetCurrentCamera(nullptr);
            ClearBaseFolder();
            Nerra::SetGfxDevice(nullptr);
            m_Device = nullptr;
            m_Owned.reset();
            if (m_Context.context != nullptr)
                Nerra::DestroyHeadlessGLContext(m_Context);
        }

        // Destroys the game objects and assets of every level this test loaded.
        void UnloadLevels()
        {
            for (const std::string& name : m_Names)
            {
                while (Nerra::GameObject* object = FindGameObject(name))
                    DestroyObjectChecked(object);
            }
            m_Names.clear();
            UpdateRenderersInUpdateList();
            CullingSceneFrameEnd();
            for (LoadedLevel& level : m_Loaded)
                level.Unload();
            m_Loaded.clear();
            ResetLevelState(-1);
            if (CullingScene* scene = GetCullingScene())
            {
                scene->ProcessPendingRemovals();
                scene->BeginCulling();
            }
        }

        // A game object of the level, remembered so that it is destroyed afterwards.
        Nerra::GameObject* MakeObject(SampleData::FileBuilder& level, const char* name, const Vector3f& position,
            const Vector3f& scale, Transform* parent = nullptr)
        {
            m_Names.push_back(name);
            Nerra::GameObject* gameObject = level.MakeGameObject(name, parent);
            gameObject->GetTransformPtr()->SetPosition(position);
            gameObject->GetTransformPtr()->SetLocalScale(scale);
            return gameObject;
        }

        // A material of a shader that draws one colour without lighting.
        Nerra::Material* MakeFlatMaterial(SampleData::FileBuilder& level, const char* name, const RGB& colour)
        {
            Shader* shader = static_cast<Shader*>(level.Make(ClassID::Shader));
            shader->SetName(name);
            shader->SetScript(std::string("Shader \"Test/") + name + "\" { SubShader { Pass { Cull Off Color (" +
                              std::to_string(colour.r / 255.0f) + "," + std::to_string(colour.g / 255.0f) + "," +
                              std::to_string(colour.b / 255.0f) + ",1) } } Fallback Off }");
            Nerra::Material* material = static_cast<Nerra::Material*>(level.Make(ClassID::Material));
            material->SetName(name);
            material->SetShader(shader);
            return material;
        }

        Mesh* MakeQuad(SampleData::FileBuilder& level)
        {
            Mesh* mesh = static_cast<Mesh*>(level.Make(ClassID::Mesh));
            NerraTest::FillQuadMesh(*mesh);
            return mesh;
        }

        MeshRenderer* AddQuadRenderer(SampleData::FileBuilder& level, Nerra::GameObject& gameObject, Mesh& quad,
            Nerra::Material& material)
        {
            MeshFilter* filter = static_cast<MeshFilter*>(level.Make(ClassID::MeshFilter));
            filter->SetSharedMesh(&quad);
            gameObject.AttachComponentSilently(*filter);
            MeshRenderer* renderer = static_cast<MeshRenderer*>(level.Make(ClassID::MeshRenderer));
            renderer->SetMaterialCount(1);
            renderer->SetMaterial(PPtr<Nerra::Material>(&material), 0);
            gameObject.AttachComponentSilently(*renderer);
            return renderer;
        }

        // A camera looking along +z with a black background, drawing into a render texture of the level
        // (or, on screen, seeing no layer).
        Camera* AddCamera(SampleData::FileBuilder& level, const char* name, const Vector3f& position,
            bool onScreen = false)
        {
            Nerra::GameObject* gameObject = MakeObject(level, name, position, Vector3f(1, 1, 1));
            Camera* camera = static_cast<Camera*>(level.Make(ClassID::Camera));
            camera->SetFov(60.0f);
            camera->SetNear(0.05f);
            camera->SetFar(100.0f);
            camera->SetClearFlags(Camera::kSolidColor);
            camera->SetBackgroundColor(ColorRGBAf(0, 0, 0, 1));
            if (onScreen)
                camera->SetCullingMask(0);
            else
            {
                RenderTexture* target = static_cast<RenderTexture*>(level.Make(ClassID::RenderTexture));
                target->SetWidth(kRenderedSize);
                target->SetHeight(kRenderedSize);
                camera->SetTargetTexture(target);
            }
            gameObject->AttachComponentSilently(*camera);
            return camera;
        }

        // Writes the level and lets edit change the file. The level loads once its builder is gone (the
        // builder's objects hold the ids the loaded ones take).
        void Write(SampleData::FileBuilder& level, const std::string& name,
            const std::function<void(const std::string& path)>& edit = nullptr)
        {
            NerraTest::LogCapture quiet;
            std::string error;
            ASSERT_TRUE(level.Write(m_Folder.Join(name), error)) << error;
            if (edit)
                edit(m_Folder.Join(name));
        }

        using Messages = LoadedLevel::Messages;

        // Loads a written level alone; what loading logs goes to messages when given.
        void Load(const std::string& name, Messages* messages = nullptr)
        {
            m_Loaded.emplace_back();
            ASSERT_TRUE(m_Loaded.back().Load(name, messages));
        }

        static bool Has(const Messages& messages, LogType type, const std::string& text)
        {
            for (const NerraTest::LogCapture::Message& message : messages)
            {
                if (message.type == type && message.text == text)
                    return true;
            }
            return false;
        }

        Camera& CameraNamed(const char* name)
        {
            Nerra::GameObject* gameObject = FindGameObject(name);
            EXPECT_NE(gameObject, nullptr) << name;
            return *static_cast<Camera*>(gameObject->GetComponentExact(ClassID::Camera));
        }

        // One player-loop frame; the errors it logs fail the test.
        void Frame()
        {
            NerraTest::LogCapture log;
            PlayerLoop();
            for (const NerraTest::LogCapture::Message& message : log.Messages())
            {
                if (message.type == LogType_Error || message.type == LogType_Exception)
                    ADD_FAILURE() << message.text;
            }
        }

        // The pixel of the camera's target after the last frame.
        RGB Pixel(Camera& camera, int x, int y)
        {
            RenderTexture* previous = RenderTexture::GetActive();
            RenderTexture::SetActive(camera.GetTargetTexture());
            std::vector<uint8_t> rgba(4);
            m_Device->CaptureScreenshot(x, y, 1, 1, rgba.data());
            RenderTexture::SetActive(previous);
            return { rgba[0], rgba[1], rgba[2] };
        }

        static bool Near(const RGB& a, const RGB& b, int tolerance = 4)
        {
            return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance;
        }

        NerraTest::TemporaryFolder m_Folder;
        Nerra::HeadlessGLContext m_Context;
        std::unique_ptr<Nerra::GfxDeviceGLES20> m_Owned;
        Nerra::GfxDeviceGLES20* m_Device = nullptr;
        std::vector<std::string> m_Names;
        std::vector<LoadedLevel> m_Loaded;
    };

    inline std::ostream& operator<<(std::ostream& out, const RGB& c)
    {
        return out << "(" << c.r << ", " << c.g << ", " << c.b << ")";
    }
}
