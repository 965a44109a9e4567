/*
 * Writes textures to a serialized file, drops the originals and loads them again, to check the way
 * from file to device. In the first test a loading thread reads the objects and queues uploads,
 * the preload manager carries them out on the main thread, and the awake queue then finishes the
 * objects. That order matters, as waking skips what is already uploaded. The second test covers a
 * texture that has lost its CPU copy and must get its pixels from the file again.
 */
#include "Runtime/Misc/PreloadManager.h"
#include "Runtime/BaseClasses/AwakeQueue.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Textures/Cubemap.h"
#include "Runtime/Textures/Image/TextureFormat.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Textures/Texture3D.h"
#include "Tests/Common/SerializedFileTestSupport.h"
#include "Tests/Runtime/Textures/TextureTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <thread>

using namespace Nerra;
using NerraTest::LogCapture;

namespace
{
    // Combines the device fixture with the one that supplies the persistent manager and the
    // temporary folder.
    class TextureLoadingTest : public ::testing::TestWithParam<bool>,
                               public NerraTest::TextureDeviceFixture,
                               public NerraTest::PersistentManagerFixture
    {
    protected:
        TextureLoadingTest() : TextureDeviceFixture(GetParam()) {}
        ~TextureLoadingTest() override { Texture::SetMasterTextureLimit(0, false); }

        template<class T>
        T* Loaded(int id) { return dynamic_cast<T*>(Object::FindLoadedObject(id)); }
    };
}

// Textures written by the file writer are read on a loading thread, queued, uploaded by the preload
// manager's main-thread step and then woken without a second upload.
TEST_P(TextureLoadingTest, AFileOfTexturesLoadsThroughThePendingList)
{
    const std::string path = folder.Join("sharedassets0.assets");
    // Neither setting is kNPOTNone, so the 100 x 60 texture keeps its size on both devices.
    GetGraphicsCaps().npotSupport = GetParam() ? kNPOTFull : kNPOTRestricted;

    Texture2D* mipped = MakeStored<Texture2D>(path, 1);
    ASSERT_TRUE(mipped->InitTexture(8, 8, kTexFormatRGBA32, Texture2D::kMipmapMask, 1, 0));
    memset(mipped->GetRawImageData(), 0x40, size_t(mipped->GetCompleteImageSize()));
    Texture2D* rgb = MakeStored<Texture2D>(path, 2);
    ASSERT_TRUE(rgb->InitTexture(100, 60, kTexFormatRGB24, 0, 1, 0));
    Texture2D* pvrtc = MakeStored<Texture2D>(path, 3);
    ASSERT_TRUE(pvrtc->InitTexture(16, 16, kTexFormatPVRTC_RGB4, 0, 1, 0));
    Texture2D* etc = MakeStored<Texture2D>(path, 4);
    ASSERT_TRUE(etc->InitTexture(6, 6, kTexFormatETC2_RGB, 0, 1, 0));
    // Takes effect in the loaded object: its copy is dropped after the upload, not here, where
    // nothing is uploaded.
    etc->SetIsReadable(false);
    Cubemap* cube = MakeStored<Cubemap>(path, 5);
    ASSERT_TRUE(cube->InitTexture(4, 4, kTexFormatRGBA32, 0, 6, 0));
    Texture3D* volume = MakeStored<Texture3D>(path, 6);
    ASSERT_TRUE(volume->InitTexture(4, 4, 4, kTexFormatAlpha8, false));
    const std::vector<std::pair<int, Object*>> objects = { { 1, mipped }, { 2, rgb }, { 3, pvrtc }, { 4, etc },
                                                           { 5, cube },   { 6, volume } };
    WriteFile(path, objects);
    std::vector<Object*> written;
    for (const auto& entry : objects)
        written.push_back(entry.second);
    // The originals are given up, so what is examined from here on comes out of the file.
    Forget(written);

    std::vector<int32_t> locals = { 1, 2, 3, 4, 5, 6 };
    std::vector<int> ids(locals.size(), 0);
    // The load runs off the main thread, as in real loading. The join comes before ids is read,
    // since the thread fills it through a plain pointer.
    std::thread([&] {
        manager->LoadFileCompletelyThreaded(path, locals.data(), ids.data(), int(locals.size()), true, nullptr);
    }).join();
    for (int id : ids)
        Track(id);
    // Six objects were read but only five are queued: the volume texture is uploaded when it
    // wakes.
    EXPECT_EQ(Texture2D::GetPendingUploadCount(), 5u);   // the 2D textures and the cube map
    Clear();

    PreloadManager preload;
    preload.UpdateMainThread(false);
    EXPECT_EQ(Texture2D::GetPendingUploadCount(), 0u);
    // Taken before the wake-up, to tell apart the uploads of the two steps.
    const size_t uploadedByPreload = Uploads().size();
    AwakeQueue queue(kMemTempAlloc);
    manager->ExtractAwakeQueue(queue);
    // Registration comes before waking, and the lookups by id below depend on it.
    queue.RegisterInIDMap();
    LogCapture log;
    queue.AwakeAll(3);
    EXPECT_EQ(log.Count(LogType_Error), 0u);

    Texture2D* mippedLoaded = Loaded<Texture2D>(ids[0]);
    ASSERT_NE(mippedLoaded, nullptr);
    EXPECT_TRUE(mippedLoaded->IsUploaded());
    const NerraTest::TextureUpload* upload = LastUploadOf(mippedLoaded->GetTextureID());
    ASSERT_NE(upload, nullptr);
    // 8, 4, 2 and 1 make four levels.
    EXPECT_EQ(upload->mipCount, 4);
    EXPECT_EQ(upload->data[0], 0x40);
    EXPECT_EQ(Loaded<Texture2D>(ids[1])->GetGLWidth(), 100);
    EXPECT_TRUE(Loaded<Texture2D>(ids[2])->IsUploaded());
    Texture2D* etcLoaded = Loaded<Texture2D>(ids[3]);
    EXPECT_TRUE(etcLoaded->IsUploaded());
    EXPECT_EQ(etcLoaded->GetRawImageData(), nullptr);   // not readable: the copy went after the upload
    // 6 x 6 is off the 4-pixel block grid, so the scaled texture is decoded to RGBA32.
    EXPECT_EQ(LastUploadOf(etcLoaded->GetScaledTextureID())->format, kTexFormatRGBA32);
    Cubemap* cubeLoaded = Loaded<Cubemap>(ids[4]);
    ASSERT_NE(cubeLoaded, nullptr);
    EXPECT_EQ(LastUploadOf(cubeLoaded->GetTextureID())->kind, NerraTest::TextureUpload::kCube);
    // The 2D textures (one with a padded copy) and the cube map went up before the wake-up, which only
    // added the volume texture on the device that has them.
    EXPECT_EQ(Uploads().size(), uploadedByPreload + (GetParam() ? 1u : 0u));
    Texture3D* volumeLoaded = Loaded<Texture3D>(ids[5]);
    ASSERT_NE(volumeLoaded, nullptr);
    EXPECT_EQ(volumeLoaded->IsUploaded(), GetParam());
    // 4 * 4 * 4 pixels of one byte. The data is there even on the device that does not upload it.
    EXPECT_EQ(volumeLoaded->GetDataSize(), 64u);
}

// A texture whose CPU copy went is read again from its file when it must go back to the device.
TEST_P(TextureLoadingTest, ANonReadableTextureReloadsFromItsFile)
{
    const std::string path = folder.Join("sharedassets1.assets");
    Texture2D* stored = MakeStored<Texture2D>(path, 1);
    ASSERT_TRUE(stored->InitTexture(4, 4, kTexFormatRGBA32, 0, 1, 0));
    // 4 * 4 pixels of 4 bytes are the 64 bytes filled here.
    memset(stored->GetRawImageData(), 0x22, 64);
    stored->SetIsReadable(false);
    WriteFile(path, { { 1, stored } });
    // Read before Forget, as the pointer is not used after it.
    const int id = stored->GetInstanceID();
    Forget({ stored });

    Texture2D* texture = dynamic_cast<Texture2D*>(manager->ReadObject(id));
    ASSERT_NE(texture, nullptr);
    Track(id);
    // Reading uploaded the texture and then dropped the copy, so the reload has no pixels in
    // memory to work from.
    EXPECT_EQ(texture->GetRawImageData(), nullptr);
    // Changed after the read and thus only in memory; reading the file again must not put the
    // stored value back.
    texture->SetFilterMode(0);
    Clear();
    Texture::ReloadAllTextures(true, true, false);
    const NerraTest::TextureUpload* upload = LastUploadOf(texture->GetTextureID());
    ASSERT_NE(upload, nullptr);
    // With no CPU copy left, this value can only have come from the file.
    EXPECT_EQ(upload->data[0], 0x22);
    EXPECT_EQ(texture->GetFilterMode(), 0);   // the settings survive the read
    // The copy read for the reload is temporary and is gone again after the upload.
    EXPECT_EQ(texture->GetRawImageData(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Devices, TextureLoadingTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "ES3" : "ES2"; });
