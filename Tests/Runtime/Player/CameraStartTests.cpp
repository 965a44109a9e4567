/*
 * Checks what the engine's start sets up for cameras, how the target display decides whether a
 * camera stays enabled, and that a camera survives a trip through a level file unchanged. Each
 * test runs on the shared player engine with a temporary folder as base folder. Cameras are found
 * again by the name of their GameObject, both to reach the loaded one and to clean up after a
 * test.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraRegistry.h"
#include "Runtime/Files/File.h"
#include "Runtime/Misc/LevelLoading.h"
#include "Runtime/Serialize/SerializationRenames.h"
#include "Runtime/Serialize/SerializeUtility.h"
#include "Runtime/Textures/RenderTexture.h"
#include "Runtime/Transform/Transform.h"
#include "Tests/Runtime/Player/PlayerTestEngine.h"
#include "Tools/SampleData/SampleDataWriter.h"

namespace
{
    // Returns the first loaded camera whose GameObject has this name, or null. An ID may no longer
    // resolve and a camera may have no GameObject, so both are checked before the name is read.
    Camera* FindCameraOn(const std::string& name)
    {
        std::vector<int> ids;
        Object::FindAllDerivedObjects(ClassID::Camera, &ids, false);
        for (int id : ids)
        {
            Camera* camera = static_cast<Camera*>(Object::FindLoadedObject(id));
            if (camera != nullptr && camera->GetGameObjectPtr() != nullptr && name == camera->GetGameObject().GetName())
                return camera;
        }
        return nullptr;
    }

    class CameraStartTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            PlayerTest::EnsureEngine();
            SetBaseFolder(m_Folder.Path());
        }
        void TearDown() override
        {
            // Cleanup goes by name: a test that makes a camera under another name has to add it
            // here, or the camera stays for the next test.
            for (const char* name : { "CameraRoot", "Display0", "Display1" })
            {
                // Searches afresh after each destruction, since several cameras can share a name
                // and the list of IDs is then out of date.
                while (Camera* camera = FindCameraOn(name))
                    DestroyObjectChecked(camera->GetGameObjectPtr());
            }
            ResetLevelState(-1);
            ClearBaseFolder();
        }
        // Lives until the fixture is destroyed, after TearDown, so the base folder is cleared
        // before the folder itself goes.
        NerraTest::TemporaryFolder m_Folder;
    };
}

TEST_F(CameraStartTest, TheEngineStartMakesTheRegistryAndTheCameraClassTakesItsMessageAndOldFieldName)
{
    ASSERT_NE(GetCameraRegistryPtr(), nullptr);
    EXPECT_TRUE(GetMessageHandler().HasMessageCallback(ClassID::Camera, Messages::kOnTransformChanged.messageID));
    const SerializationRenames& renames = GetSerializationRenames();
    // The key is the class with the field's present name; the entry holds the older names accepted
    // for it.
    auto found = renames.fieldNames.find({ "Camera", "orthographic" });
    ASSERT_NE(found, renames.fieldNames.end());
    EXPECT_EQ(found->second.count("is ortho graphic"), 1u);
}

TEST_F(CameraStartTest, ACameraOnTheMainDisplayStaysEnabledAndOneBeyondItDisablesItself)
{
    struct Case
    {
        const char* name;
        uint32_t display;
        bool enabled;
    };
    for (const Case& c : { Case{ "Display0", 0, true }, Case{ "Display1", 1, false } })
    {
        Nerra::GameObject* gameObject = PlayerTest::NewRecordedGameObject(c.name);
        Camera* camera = static_cast<Camera*>(ProduceObjectOfClass<Camera>(kMemBaseObject, 0));
        camera->AssignNewInstanceID();
        camera->Reset();
        // The display is chosen before the camera is attached and awakened, so the awakening
        // already sees it.
        camera->SetTargetDisplay(c.display);
        gameObject->AttachComponent(*camera);
        camera->AwakeAfterLoad(4);
        EXPECT_EQ(camera->GetEnabled(), c.enabled) << c.name;
        std::vector<Camera*> all;
        GetCameraRegistry().GetAllCameras(all);
        // Counting, instead of merely finding, also catches a camera registered twice.
        EXPECT_EQ(std::count(all.begin(), all.end(), camera), c.enabled ? 1 : 0) << c.name;
    }
}

TEST_F(CameraStartTest, ACameraWithEveryFieldLoadsFromALevelAndWritesBackTheSameBytes)
{
    dynamic_array<uint8_t> written(kMemTempAlloc);
    // The bytes and the texture's ID are kept outside the block because the builder and its
    // pointers end with it.
    int textureID = 0;
    {
        SampleData::FileBuilder level(GetPersistentManager(), "level1");
        Nerra::GameObject* root = level.MakeGameObject("CameraRoot", nullptr);
        RenderTexture* texture = static_cast<RenderTexture*>(level.Make(ClassID::RenderTexture));
        texture->SetWidth(32);
        texture->SetHeight(16);
        textureID = texture->GetInstanceID();
        Camera* camera = static_cast<Camera*>(level.Make(ClassID::Camera));
        root->AttachComponentSilently(*camera);
        // The fields get values that differ from one another, so two of them swapped on loading
        // would show in the byte comparison.
        camera->SetClearFlags(3);
        camera->SetBackgroundColor(ColorRGBAf(0.25f, 0.5f, 0.75f, 1.0f));
        camera->SetNormalizedViewportRect(Rectf(0.1f, 0.2f, 0.3f, 0.4f));
        camera->SetNear(0.7f);
        camera->SetFar(70.0f);
        camera->SetFov(33.0f);
        camera->SetOrthographic(true);
        camera->SetOrthographicSize(4.5f);
        camera->SetDepth(-2.0f);
        camera->SetCullingMask(0x12345678u);
        camera->SetRenderingPath(0);
        // One colour slot is passed, holding null, and no depth surface; the target is given by
        // the texture alone, which the loaded camera must name again.
        Nerra::RenderSurfaceBase* none = nullptr;
        camera->SetTargetBuffers(texture, 1, &none, nullptr, texture);
        camera->SetHDR(false);
        camera->SetOcclusionCulling(false);
        camera->SetStereoConvergence(3.5f);
        camera->SetStereoSeparation(0.125f);
        // Taken after the last setter, so the bytes hold the same state as the level file written
        // next.
        WriteObjectToBuffer(*camera, written);
        std::string error;
        ASSERT_TRUE(level.Write(m_Folder.Join("level1"), error)) << error;
    }

    NerraTest::LogCapture capture;
    ASSERT_TRUE(LoadLevelFilesNow("level1", "", 1, kLevelLoadSingle));
    Camera* loaded = FindCameraOn("CameraRoot");
    ASSERT_NE(loaded, nullptr);
    EXPECT_TRUE(loaded->GetOrthographic());
    EXPECT_FLOAT_EQ(loaded->GetOrthographicSize(), 4.5f);
    EXPECT_EQ(loaded->GetCullingMask(), 0x12345678u);
    ASSERT_NE(loaded->GetTargetTexture(), nullptr);
    EXPECT_EQ(loaded->GetTargetTexture()->GetInstanceID(), textureID);
    dynamic_array<uint8_t> again(kMemTempAlloc);
    WriteObjectToBuffer(*loaded, again);
    // The sizes must agree first, as memcmp reads written.size() bytes from both buffers.
    ASSERT_EQ(again.size(), written.size());
    EXPECT_EQ(std::memcmp(again.data(), written.data(), written.size()), 0);

    // Loaded active and enabled, it joined the registry's off-screen list.
    EXPECT_TRUE(loaded->GetEnabled());
    const CameraRegistry::CameraList& offscreen = GetCameraRegistry().GetOffscreenCameras();
    EXPECT_EQ(std::count(offscreen.begin(), offscreen.end(), PPtr<Camera>(loaded)), 1);
    // The aspect is that of the viewport in the texture's pixels: 0.3 * 32 = 9.6 wide and 0.4 * 16
    // = 6.4 high give 1.5, not the texture's own 2.
    EXPECT_FLOAT_EQ(loaded->GetAspect(), 0.3f * 32.0f / (0.4f * 16.0f));
}
