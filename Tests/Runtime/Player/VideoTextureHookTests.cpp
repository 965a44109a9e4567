// The player's own calls of the video hooks: a level load pauses every video texture, a quit stops them.

#include <gtest/gtest.h>

#include "Kits/AVFoundation/AVCapture.h"
#include "Runtime/Files/File.h"
#include "Runtime/Misc/LevelLoading.h"
#include "Runtime/Misc/PreloadManager.h"
#include "Runtime/Textures/Video/MyAVController.h"
#include "Runtime/Textures/Video/WebCamTexture.h"
#include "Tests/Common/SettingsTestSupport.h"
#include "Tests/Runtime/Player/PlayerTestEngine.h"
#include "Tools/SampleData/SampleDataWriter.h"

namespace
{
    // A pause and a quit leave different states behind: after the load the capture is still set up
    // with its session halted, after the quit the capture and the image buffer are gone too.
    TEST(VideoTexturesInThePlayer, ALevelLoadPausesThemAndAQuitStopsThem)
    {
        PlayerTest::EnsureEngine();
        NerraTest::TemporaryFolder folder;
        // The base folder is global and the load further down names its file only as "level1", so
        // the folder is set before the load and cleared at the end.
        SetBaseFolder(folder.Path());
        auto camera = std::make_shared<Kit::AVCaptureDevice>();
        camera->localizedName = "Camera";
        camera->setFrameSize(8, 8);
        // The device library is shared, so emptying it first leaves this 8x8 camera as the one
        // device in it.
        Kit::GetCaptureDeviceLibrary().reset();
        Kit::GetCaptureDeviceLibrary().devices.push_back(camera);

        WebCamTexture* texture = static_cast<WebCamTexture*>(
            Object::Produce(ClassID::WebCamTexture, 0, kMemBaseObject, kCreateObjectDefault));
        ASSERT_NE(texture, nullptr);
        texture->Reset();
        // The id is kept because a load can destroy objects; finding it again afterwards proves
        // the pointer is still good before it is used.
        const int id = texture->GetInstanceID();
        // Kept through the load's clean-up of unused assets, as a script's texture marked not to be saved.
        texture->SetHideFlags(4);
        texture->Play();
        ASSERT_TRUE(texture->IsCaptureInitialized());
        EXPECT_TRUE(texture->GetCaptureController()->captureSession()->isRunning());

        {
            SampleData::FileBuilder level(GetPersistentManager(), "level1");
            level.MakeGameObject("Level1Root", nullptr);
            std::string error;
            ASSERT_TRUE(level.Write(folder.Join("level1"), error)) << error;
        }
        NerraTest::LogCapture capture;
        ASSERT_TRUE(LoadLevelFilesNow("level1", "", 1, kLevelLoadSingle));
        ASSERT_EQ(Object::FindLoadedObject(id), texture);
        EXPECT_FALSE(texture->IsPlaying());
        EXPECT_TRUE(texture->IsCaptureInitialized());
        EXPECT_FALSE(texture->GetCaptureController()->captureSession()->isRunning());

        // Playing again matters: the load left the texture paused, so without this the check after
        // the quit that it is not playing would pass by itself.
        texture->Play();
        {
            NerraTest::ScopedPlayerSettings settings;   // the engine counts as started
            EXPECT_TRUE(NotifyPlayerQuit(true));
        }
        EXPECT_FALSE(texture->IsPlaying());
        EXPECT_FALSE(texture->IsCaptureInitialized());
        EXPECT_EQ(texture->GetImageBuffer(), nullptr);

        ReleasePreloadManager();
        DeleteObject(texture);
        Kit::GetCaptureDeviceLibrary().reset();
        ResetLevelState(-1);
        ClearBaseFolder();
    }
}
