// Video and camera textures over the capture kit's stand-in cameras, on a headless ES 2 device that
// records the uploads.

#include "Kits/AVFoundation/AVCapture.h"
#include "Runtime/Audio/AudioModule.h"
#include "Runtime/GfxDevice/GLCopyProgram.h"
#include "Runtime/GfxDevice/TextureIdMap.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/Player/PlayerLoop.h"
#include "Runtime/Textures/Image/ImageOperations.h"
#include "Runtime/Textures/Video/MyAVController.h"
#include "Runtime/Textures/Video/WebCamTexture.h"
#include "Tests/Common/TestSupport.h"
#include "Tests/Runtime/Textures/TextureTestSupport.h"

#include <gtest/gtest.h>

#include <pthread.h>

#include <atomic>
#include <climits>
#include <cstring>
#include <thread>

using Kit::AVCaptureDevice;
using NerraTest::TextureParams;
using NerraTest::TextureUpload;

namespace
{
    // The returned reference is the same object the library holds, so a test can go on changing
    // the camera after it is listed. Cameras are listed in the order they are added, which is what
    // a device index counts.
    Kit::AVCaptureDeviceRef AddCamera(const std::string& name, int position = Kit::AVCaptureDevicePositionBack)
    {
        auto device = std::make_shared<AVCaptureDevice>();
        device->localizedName = name;
        device->position = position;
        Kit::GetCaptureDeviceLibrary().devices.push_back(device);
        return device;
    }

    // The pixel of a frame buffer row (bottom row first), as the kit's B, G, R, A bytes.
    uint32_t BufferPixel(const WebCamTexture& texture, int x, int y)
    {
        // Rows are spaced by the padded width, not the texture width: with a padded width of 101,
        // pixel (0, 1) is element 101. The texture must have a frame buffer when this is called.
        return texture.GetImageBuffer()[size_t(y) * size_t(texture.GetPaddedWidth()) + size_t(x)];
    }

    // The camera library is shared by the whole process, so it is emptied before and after each
    // test; otherwise one test's cameras would shift the device indices of the next.
    class VideoTextureTest : public ::testing::Test, public NerraTest::TextureDeviceFixture
    {
    protected:
        VideoTextureTest() : TextureDeviceFixture(false) { Kit::GetCaptureDeviceLibrary().reset(); }
        ~VideoTextureTest() override
        {
            // Textures go first, while the device and the cameras they may still be using are in
            // place.
            for (Object* o : made)
                DeleteObject(o);
            Kit::GetCaptureDeviceLibrary().reset();
        }

        WebCamTexture* NewWebCam()
        {
            WebCamTexture* t = NerraTest::NewObject<WebCamTexture>();
            t->Reset();
            // Textures in this list are deleted by the destructor, so a test that deletes one
            // itself must also take it off the list.
            made.push_back(t);
            return t;
        }

        // Runs the per-frame update until the texture took a new frame; false when none came.
        bool UpdateUntilFrame(WebCamTexture& texture, size_t& uploads)
        {
            // Frames come from another thread at their own pace, so the loop polls: 4000 attempts
            // with 2 ms pauses allow at least 8 seconds before giving up.
            for (int attempt = 0; attempt < 4000; ++attempt)
            {
                // Counted anew before every update, so only an upload made by this update is taken
                // for a new frame. The uploads argument is written on success only.
                const size_t before = UploadsOf(texture.GetTextureID());
                UpdateVideoTextures();
                if (UploadsOf(texture.GetTextureID()) > before)
                {
                    uploads = UploadsOf(texture.GetTextureID());
                    return true;
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            }
            return false;
        }
        bool UpdateUntilFrame(WebCamTexture& texture)
        {
            size_t uploads = 0;
            return UpdateUntilFrame(texture, uploads);
        }

        // The texture and buffer sizes follow from this capability when video memory is set up, so
        // it must be set before Play or InitVideoMemory.
        void SetNonPowerOfTwo(int support) { Nerra::GetGraphicsCaps().npotSupport = support; }

        std::vector<Object*> made;
    };
}

// Sizes and padding

TEST_F(VideoTextureTest, A100x60CameraFrameIsPaddedToPowerOfTwoTexturesOrSentAsIs)
{
    // Without support each side grows to the next power of two, 100 to 128 and 60 to 64, and the
    // frame buffer gets one extra column and row, 101 x 61. The UV scale is the part the frame
    // covers: 100 / 128 = 0.78125 and 60 / 64 = 0.9375. With restricted or full support nothing is
    // added and the scale is 1.
    struct Case
    {
        int npot;
        int textureWidth, textureHeight, paddedWidth, paddedHeight;
        float uvX, uvY;
    } cases[] = {
        {Nerra::kNPOTNone, 128, 64, 101, 61, 0.78125f, 0.9375f},
        {Nerra::kNPOTRestricted, 100, 60, 100, 60, 1.0f, 1.0f},
        {Nerra::kNPOTFull, 100, 60, 100, 60, 1.0f, 1.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.npot);
        SetNonPowerOfTwo(c.npot);
        // Empties the list so that the camera added next is the first one, which a texture without
        // a chosen device opens.
        Kit::GetCaptureDeviceLibrary().reset();
        AddCamera("Back Camera")->setFrameSize(100, 60);
        WebCamTexture* texture = NewWebCam();
        // The checks on the first deletion and on the whole upload below must see only what this
        // Play causes.
        Clear();
        texture->Play();
        ASSERT_TRUE(texture->IsCaptureInitialized());
        // The first frame sizes the buffer; the second is the first copied into it.
        ASSERT_TRUE(UpdateUntilFrame(*texture));
        ASSERT_TRUE(UpdateUntilFrame(*texture));
        texture->Pause();

        EXPECT_EQ(texture->GetTextureWidth(), c.textureWidth);
        EXPECT_EQ(texture->GetTextureHeight(), c.textureHeight);
        EXPECT_EQ(texture->GetPaddedWidth(), c.paddedWidth);
        EXPECT_EQ(texture->GetPaddedHeight(), c.paddedHeight);
        EXPECT_FLOAT_EQ(texture->GetUVScaleX(), c.uvX);
        EXPECT_FLOAT_EQ(texture->GetUVScaleY(), c.uvY);
        // The size counts the whole texture, including the part the frame does not cover: 128 * 64
        // * 4 = 32768 bytes in the padded case, although the frame needs less.
        EXPECT_EQ(texture->GetRuntimeMemorySize(), c.textureWidth * c.textureHeight * 4);

        // A whole texture first (the frame buffer itself when it fills the texture), then the frame.
        const TextureUpload* whole = nullptr;
        // Keeps the last match. The pointer refers into the recorded uploads and stays valid
        // because nothing is uploaded while it is in use.
        for (const TextureUpload& u : Uploads())
            if (u.kind == TextureUpload::k2D && u.texture == texture->GetTextureID())
                whole = &u;
        ASSERT_NE(whole, nullptr);
        EXPECT_EQ(whole->width, c.textureWidth);
        EXPECT_EQ(whole->height, c.textureHeight);
        EXPECT_EQ(whole->format, 14);
        EXPECT_EQ(whole->mipCount, 1);
        EXPECT_EQ(whole->flags, 1u);
        // Creating the texture anew first deletes the device texture of the same ID.
        EXPECT_EQ(Deleted().front(), texture->GetTextureID());
        const TextureUpload* frame = LastUploadOf(texture->GetTextureID());
        ASSERT_EQ(frame->kind, TextureUpload::kSub2D);
        EXPECT_EQ(frame->width, c.paddedWidth);
        EXPECT_EQ(frame->height, c.paddedHeight);
        // Only the padded frame is sent, not the whole texture: 101 * 61 * 4 = 24644 bytes in the
        // first case.
        EXPECT_EQ(frame->dataSize, c.paddedWidth * c.paddedHeight * 4);
        EXPECT_EQ(frame->format, 14);
        const TextureParams& params = Params().back();
        EXPECT_EQ(params.filter, 1);
        EXPECT_EQ(params.wrap, 1);
        EXPECT_FALSE(params.hasMipMap);

        // The frame arrives bottom row first; the padding repeats the last column and the last row.
        const uint32_t* pixels = reinterpret_cast<const uint32_t*>(frame->data.data());
        const auto at = [&](int x, int y) { return pixels[size_t(y) * size_t(c.paddedWidth) + size_t(x)]; };
        uint8_t top[4];
        // With 60 rows stored bottom first, the top row of the picture is buffer row 59. Read as a
        // little-endian word, the B, G, R, A bytes put green in bits 8 to 15 and alpha in bits 24
        // to 31.
        const uint32_t frameTopLeft = at(0, 59);
        Kit::MovingTestPatternPixel(0, 0, 0, top);
        EXPECT_EQ(frameTopLeft >> 24, 255u);
        EXPECT_EQ((frameTopLeft >> 8) & 0xFF, top[1]);   // green: the row's own value, 0 on the top row
        // Buffer row 0 is source row 59, whose green is 59 * 5 = 295, which wraps to 39 in a byte.
        EXPECT_EQ((at(0, 0) >> 8) & 0xFF, uint32_t(uint8_t(59 * 5)));
        if (c.paddedWidth > 100)
        {
            // With these copies, a filter that reads one texel past the frame's edge finds the
            // edge's own colour instead of unfilled texture. The two loops overlap in the corner,
            // so (100, 60) is covered as well.
            for (int y = 0; y < c.paddedHeight; ++y)
                ASSERT_EQ(at(100, y), at(99, y)) << y;
            for (int x = 0; x < c.paddedWidth; ++x)
                ASSERT_EQ(at(x, 60), at(x, 59)) << x;
        }
        texture->Stop();
        EXPECT_EQ(texture->GetImageBuffer(), nullptr);
    }
}

TEST_F(VideoTextureTest, FrameBufferSizesThatOverflowAreRefusedBeforeAllocating)
{
    SetNonPowerOfTwo(Nerra::kNPOTFull);
    // The size includes one spare row. INT_MAX + 1 already fails in the addition. In the last case
    // 2^15 x 2^15 gives 2^30 pixels, which still fits an int, but at 4 bytes each that is 2^32
    // bytes, which does not.
    struct Case
    {
        int width, height;
        const char* message;
    } cases[] = {
        {4, INT_MAX, "integer overflow in addition"},
        {1 << 16, 1 << 15, "integer overflow in multiplication"},   // 2^31 pixels
        {1 << 15, (1 << 15) - 1, "integer overflow in multiplication"},   // 2^30 with the spare row
    };
    for (const Case& c : cases)
    {
        WebCamTexture* texture = NewWebCam();
        NerraTest::LogCapture log;
        Clear();
        // Called directly, since no camera is needed to test the size check.
        texture->InitVideoMemory(c.width, c.height);
        EXPECT_TRUE(log.HasError(c.message)) << c.width << " x " << c.height;
        // A refused size must leave no trace: no buffer, and no upload or parameter call on the
        // device.
        EXPECT_EQ(texture->GetImageBuffer(), nullptr);
        EXPECT_TRUE(Uploads().empty());
        EXPECT_TRUE(Params().empty());
    }
}

TEST_F(VideoTextureTest, ExtractImageViewsTheFrameAndAnUnreadableTextureHasNone)
{
    SetNonPowerOfTwo(Nerra::kNPOTNone);
    WebCamTexture* texture = NewWebCam();
    Image destination(2, 2, 4);
    EXPECT_FALSE(texture->ExtractImage(destination, 0));   // nothing captured yet

    texture->InitVideoMemory(3, 2);
    uint32_t* pixels = texture->GetImageBuffer();
    ASSERT_NE(pixels, nullptr);
    // The cleared word 0x000000FF has its blue byte at 255 and the other three, alpha included, at
    // 0. A pixel with alpha 255 has therefore been written since.
    EXPECT_EQ(pixels[0], 255u);   // cleared before the first frame
    pixels[0] = 0xFF112233;        // B 0x33, G 0x22, R 0x11, A 0xFF
    Image rgba(3, 2, 4);
    // Extraction reorders the bytes: red is in bits 16 to 23 of the buffer word, so 0xFF112233
    // comes out as 0x11, 0x22, 0x33, 0xFF.
    ASSERT_TRUE(texture->ExtractImage(rgba, 0));
    EXPECT_EQ(rgba.GetImageData()[0], 0x11);
    EXPECT_EQ(rgba.GetImageData()[1], 0x22);
    EXPECT_EQ(rgba.GetImageData()[2], 0x33);
    EXPECT_EQ(rgba.GetImageData()[3], 0xFF);

    // Without a frame buffer each upload reports the frame as updated only when not readable.
    texture->ReleaseVideoMemory();
    texture->UploadFrame();
    // A new texture is readable, so an upload without a buffer must not count as an update.
    EXPECT_FALSE(texture->IsUpdatedThisFrame());
    EXPECT_FALSE(texture->ExtractImage(rgba, 0));
}

// Capture set-up

TEST_F(VideoTextureTest, PresetIsTheAcceptedOneOfStrictlyClosestWidth)
{
    // The width is matched by distance. A request of 1000 is 280 from 1280 and 360 from 640, so it
    // takes 1280x720 unless the camera refuses it, and then 640x480. A preset the camera does not
    // accept is passed over however close it is, which is why a request of 0 can end up at
    // 1920x1080.
    struct Case
    {
        int requestedWidth;
        std::vector<std::string> accepted;
        std::string expected;
    } cases[] = {
        {0, {}, Kit::AVCaptureSessionPresetLow},
        {1000, {}, Kit::AVCaptureSessionPreset1280x720},
        {1000, {Kit::AVCaptureSessionPreset640x480, Kit::AVCaptureSessionPresetMedium}, Kit::AVCaptureSessionPreset640x480},
        {0, {Kit::AVCaptureSessionPreset1920x1080}, Kit::AVCaptureSessionPreset1920x1080},
        {480, {Kit::AVCaptureSessionPresetLow, Kit::AVCaptureSessionPreset640x480}, Kit::AVCaptureSessionPreset640x480},
        {2000, {Kit::AVCaptureSessionPresetHigh}, Kit::AVCaptureSessionPresetHigh},   // none in the table: unchanged
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.requestedWidth);
        Kit::GetCaptureDeviceLibrary().reset();
        Kit::AVCaptureDeviceRef camera = AddCamera("Camera");
        // An empty list means that the camera keeps its default presets, not that it accepts none.
        if (!c.accepted.empty())
            camera->acceptedPresets = c.accepted;
        // Declared inside the loop, so each controller is gone before the next pass empties the
        // camera library.
        MyAVController controller;
        ASSERT_TRUE(controller.initCapture(0, c.requestedWidth, 0, 30, true));
        EXPECT_EQ(controller.captureSession()->sessionPreset(), c.expected);
        EXPECT_TRUE(controller.captureOutput()->alwaysDiscardsLateVideoFrames());
        EXPECT_EQ(controller.captureOutput()->videoSettingsPixelFormat(), 1111970369u);
    }
}

TEST_F(VideoTextureTest, FrameRateTakesTheFirstRangeOfSmallestDistance)
{
    // A rate of 30 lies in both ranges and the first is kept, although the second reaches higher.
    // A rate of 60 is 30 above the first range, so the second is taken. Rates below every range go
    // to the nearest lower end: 1 is 4 away from 5 but only 2 away from 3, and 0 is 15 away from
    // 15 but 2 away from 2.
    struct Case
    {
        int fps;
        std::vector<std::pair<int, int>> ranges;
        int expectedMaxRate;   // the chosen range's maximum: its minimum frame duration is 1 / that
        int expectedMinRate;
    } cases[] = {
        {30, {{2, 30}, {2, 60}}, 30, 2},
        {60, {{2, 30}, {2, 60}}, 60, 2},
        {1, {{5, 30}, {3, 24}}, 24, 3},
        {0, {{15, 30}, {2, 60}}, 60, 2},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.fps);
        Kit::GetCaptureDeviceLibrary().reset();
        Kit::AVCaptureDeviceRef camera = AddCamera("Camera");
        camera->activeFormat.videoSupportedFrameRateRanges.clear();
        for (auto [low, high] : c.ranges)
            camera->activeFormat.videoSupportedFrameRateRanges.push_back(Kit::MakeFrameRateRange(low, high));
        MyAVController controller;
        ASSERT_TRUE(controller.initCapture(0, 0, 0, c.fps, true));
        EXPECT_EQ(camera->activeVideoMinFrameDuration(), Kit::CMTimeMake(1, c.expectedMaxRate));
        // Duration is the inverse of rate, so the longest duration comes from the lowest rate: a
        // range of 2 to 30 gives at most 1/2 second and at least 1/30.
        EXPECT_EQ(camera->activeVideoMaxFrameDuration(), Kit::CMTimeMake(1, c.expectedMinRate));
        // Setting the durations requires the camera's configuration lock, which must be released
        // again afterwards.
        EXPECT_FALSE(camera->isLockedForConfiguration());
    }

    // A camera without active frame durations gets the output's minimum instead.
    Kit::GetCaptureDeviceLibrary().reset();
    Kit::AVCaptureDeviceRef old = AddCamera("Old");
    old->respondsToSetActiveVideoMinFrameDuration = false;
    MyAVController controller;
    ASSERT_TRUE(controller.initCapture(0, 0, 0, 24, true));
    // Nothing may be set on the camera itself in this case. The output gets the requested rate
    // directly, 1/24, without any matching against ranges.
    EXPECT_EQ(old->minFrameDurationSets(), 0);
    EXPECT_EQ(controller.captureOutput()->minFrameDuration(), Kit::CMTimeMake(1, 24));
}

TEST_F(VideoTextureTest, CamerasAreListedUnderUniqueNamesWithTheirFacing)
{
    AddCamera("Cam");
    AddCamera("Cam", Kit::AVCaptureDevicePositionFront);
    AddCamera("Cam");
    AddCamera("Cam 1");
    std::vector<WebCamDeviceEntry> devices;
    EnumerateWebCamDevices(devices);
    ASSERT_EQ(devices.size(), 4u);
    // A number is appended to the name tried last, not to the original one. The third camera finds
    // Cam and then Cam 1 taken and becomes Cam 1 2. The fourth starts out as Cam 1, which the
    // second camera already holds, and becomes Cam 1 1.
    const char* names[] = {"Cam", "Cam 1", "Cam 1 2", "Cam 1 1"};
    for (size_t i = 0; i < 4; ++i)
        EXPECT_EQ(devices[i].name, names[i]);
    EXPECT_FALSE(devices[0].isFrontFacing);
    EXPECT_TRUE(devices[1].isFrontFacing);

    NerraTest::LogCapture log;
    // The lookup uses the unique names from the listing, so cameras that share a name can still be
    // told apart.
    EXPECT_EQ(FindWebCamDeviceIndex("Cam 1 2"), 2);
    EXPECT_EQ(FindWebCamDeviceIndex(""), 0);
    // Checked before the failing lookup below, whose error would be counted too.
    EXPECT_EQ(log.Count(), 0u);
    EXPECT_EQ(FindWebCamDeviceIndex("Nope"), -1);
    EXPECT_TRUE(log.HasError("Cannot find webcam device Nope."));
}

TEST_F(VideoTextureTest, WithoutCamerasPlayReportsAndStillPlays)
{
    struct Case
    {
        bool classAvailable;
        std::string device;
        const char* message;
    } cases[] = {
        {true, "", "No available webcams are found. Either there is no webcam connected, or they are all in use by "
                   "other applications (like Skype)."},
        {true, "Front", "Cannot find webcam device Front."},
        {false, "", "Video Capture is not available on this device. Make sure you are running iOS 4.0 or newer"},
    };
    for (const Case& c : cases)
    {
        Kit::GetCaptureDeviceLibrary().reset();
        Kit::GetCaptureDeviceLibrary().captureDeviceClassAvailable = c.classAvailable;
        // A camera is present here, so the message must come from the missing capture class and
        // not from an empty list.
        if (!c.classAvailable)
            AddCamera("Hidden");
        WebCamTexture* texture = NewWebCam();
        texture->SetDevice(c.device);
        NerraTest::LogCapture log;
        EXPECT_TRUE(texture->Play());
        EXPECT_TRUE(log.HasError(c.message)) << c.message;
        EXPECT_FALSE(texture->IsCaptureInitialized());
        EXPECT_EQ(texture->GetCaptureController(), nullptr);
        // IsPlaying tells only that playing was asked for. Whether frames can arrive is told by
        // IsCaptureInitialized, so code that needs the controller must check for null even while
        // the texture plays.
        EXPECT_TRUE(texture->IsPlaying());
        UpdateVideoTextures();   // nothing to update
        EXPECT_TRUE(Uploads().empty());
    }

    // A camera that cannot be opened: the capture is torn down again, playing is still set.
    Kit::GetCaptureDeviceLibrary().reset();
    AddCamera("Busy")->inputFails = true;
    WebCamTexture* busy = NewWebCam();
    EXPECT_TRUE(busy->Play());
    EXPECT_FALSE(busy->IsCaptureInitialized());
    EXPECT_EQ(busy->GetCaptureController(), nullptr);
    EXPECT_TRUE(busy->IsPlaying());
}

TEST_F(VideoTextureTest, RotationFollowsOrientationAndFacing)
{
    // The manager is shared by the process and may already have been created by an earlier test.
    if (Nerra::GetScreenManagerPtr() == nullptr)
        Nerra::CreateScreenManager();
    struct Case
    {
        int orientation;
        int back, front;
    } cases[] = {{1, 90, 90}, {2, 270, 270}, {3, 0, 180}, {4, 180, 0}, {0, 0, 0}, {5, 0, 0}};
    // Added first, so it is the camera that the texture without a chosen device opens; the other
    // texture asks for its camera by name.
    AddCamera("Back");
    AddCamera("Front", Kit::AVCaptureDevicePositionFront);
    WebCamTexture* back = NewWebCam();
    WebCamTexture* front = NewWebCam();
    front->SetDevice("Front");
    back->InitCapture();
    front->InitCapture();
    for (const Case& c : cases)
    {
        // In orientations 1 and 2 both cameras need the same angle. In 3 and 4, where the screen
        // size is also swapped to 200 x 100, the front camera's angle is 180 degrees from the back
        // one's. The values 0 and 5 give no rotation.
        const bool landscape = c.orientation == 3 || c.orientation == 4;
        Nerra::ScreenManagerIPhone::UpdateSystemResolution(landscape ? 200 : 100, landscape ? 100 : 200, c.orientation);
        EXPECT_EQ(back->GetVideoRotationAngle(), c.back) << c.orientation;
        EXPECT_EQ(front->GetVideoRotationAngle(), c.front) << c.orientation;
    }
    // The orientation is static state, so it is reset here to keep the last case from reaching
    // later tests.
    Nerra::ScreenManagerIPhone::ResetPlatformState();
    EXPECT_FALSE(front->IsVideoVerticallyMirrored());
    EXPECT_EQ(back->GetBufferTextureFormat(), 14);
}

TEST_F(VideoTextureTest, ReadableStateCanOnlyChangeWhenStoppedAndToReadableHere)
{
    AddCamera("Camera");
    WebCamTexture* texture = NewWebCam();
    {
        // The inner block ends this capture before the second one begins, so each sees only its
        // own messages.
        NerraTest::LogCapture log;
        texture->SetReadable(false);
        EXPECT_TRUE(log.Has(LogType_Warning, "Can't change readable state because CVOpenGLESTextureCache is not supported."));
        EXPECT_TRUE(texture->IsReadable());
        EXPECT_TRUE(texture->CanSetReadable(true));
    }
    texture->Play();
    NerraTest::LogCapture log;
    // While playing, even a request for the state the texture already has is refused.
    EXPECT_FALSE(texture->CanSetReadable(true));
    EXPECT_TRUE(log.HasError("Can't change readable state while already playing."));
    texture->Stop();
    EXPECT_TRUE(texture->CanSetReadable(true));
}

// Frames across threads

TEST_F(VideoTextureTest, ReadableFramesArriveOnTheCameraQueueThreadOtherwiseOnTheMainQueue)
{
    AddCamera("Camera")->setFrameSize(8, 4);
    for (bool readable : {true, false})
    {
        SCOPED_TRACE(readable);
        // The controller is driven directly, without a texture, so the test supplies the buffer
        // and does the waiting itself.
        MyAVController controller;
        ASSERT_TRUE(controller.initCapture(0, 0, 0, 60, readable));
        const Kit::DispatchQueueRef queue = controller.captureOutput()->sampleBufferCallbackQueue();
        ASSERT_NE(queue, nullptr);
        EXPECT_EQ(queue->isMain(), !readable);
        if (readable)
        {
            EXPECT_EQ(queue->label(), "cameraQueue");
            // -1 means the block has not run yet, 0 a wrong name and 1 the right one. It is atomic
            // because the queue's thread writes it while this thread polls.
            std::atomic<int> named{-1};
            queue->async([&] {
                // A thread name on Linux is at most 16 bytes with its terminator, so this buffer
                // holds any name in full.
                char name[16] = {};
                pthread_getname_np(pthread_self(), name, sizeof(name));
                named = std::string(name) == "cameraQueue" ? 1 : 0;
            });
            // The block writes to a local variable, so the test waits for it to run, for about 4
            // seconds at most.
            for (int i = 0; i < 4000 && named < 0; ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            EXPECT_EQ(named, 1);
        }
        // A 9 x 5 buffer after one spare row: the 8 x 4 frame lands bottom row first.
        std::vector<uint32_t> buffer(9 * 6, 0);
        // The pointer skips the spare row, so pixel (x, y) of the frame is element 9 + y * 9 + x
        // of the vector. The extra column and row are cleared and must stay so.
        controller.initTexture(buffer.data() + 9, 9, 5);
        controller.start();
        bool updated = false;
        for (int i = 0; i < 4000 && !updated; ++i)
        {
            // Blocks on the main queue run only when this thread pumps it. On the camera queue
            // they run without help.
            if (!readable)
                Kit::PumpMainDispatchQueue();
            {
                // The camera thread may be setting this flag, so it is read under the frame lock.
                // The lock is released before the sleep, or it would keep the next frame out.
                MutexAutoLock lock(controller.GetFrameLock());
                updated = controller.IsUpdated();
            }
            if (!updated)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        // The pixels below are read without the lock, so capture has to be stopped first.
        controller.stop();
        EXPECT_TRUE(updated);
        // The controller reports the size of the camera's frame, not that of the 9 x 5 buffer it
        // was given.
        EXPECT_EQ(controller.GetWidth(), 8u);
        EXPECT_EQ(controller.GetHeight(), 4u);
        // Green is the source row times 5: buffer row 0 holds source row 3.
        EXPECT_EQ((buffer[9] >> 8) & 0xFF, 15u);
        EXPECT_EQ((buffer[9 + 3 * 9] >> 8) & 0xFF, 0u);
        EXPECT_EQ(buffer[9 + 8], 0u);          // column 8 is not the frame's
        EXPECT_EQ(buffer[9 + 4 * 9], 0u);      // nor row 4
        EXPECT_EQ(buffer[0], 0u);              // the spare row stays untouched
    }
}

TEST_F(VideoTextureTest, FrameSizeChangesAndStopMidStreamStayInsideTheBufferAndNeverOverlapUploads)
{
    SetNonPowerOfTwo(Nerra::kNPOTNone);
    Kit::AVCaptureDeviceRef camera = AddCamera("Camera");
    // A high rate gives the camera thread and the uploads many chances to meet, which is what this
    // test is looking for.
    camera->activeFormat.videoSupportedFrameRateRanges = {Kit::MakeFrameRateRange(2, 240)};
    camera->setFrameSize(100, 60);
    WebCamTexture* texture = NewWebCam();
    texture->SetRequestedFPS(240);
    std::atomic<int> overlaps{0};
    // A pixel buffer is locked while a frame is being copied out of it, so a count other than 0
    // during an upload means that the copy and the upload overlapped.
    OnUpload() = [&] {
        if (Kit::CVPixelBuffersLockedNow() != 0)
            ++overlaps;
    };
    texture->Play();
    size_t uploads = 0;
    ASSERT_TRUE(UpdateUntilFrame(*texture, uploads));
    // The first frame, 100 x 60, has fixed the buffer at 101 x 61 for the rest of this capture.
    EXPECT_EQ(texture->GetPaddedWidth(), 101);

    // Larger, then smaller frames than the buffer was sized for: rows are cut, none is written past it.
    for (auto [width, height] : {std::pair{300, 200}, std::pair{40, 20}, std::pair{101, 61}})
    {
        // 300 x 200 has to be cut to the buffer, 40 x 20 covers only a part of it, and 101 x 61
        // fills it including the column and row used for padding.
        camera->setFrameSize(width, height);
        // Several frames are awaited because one captured before the size change may still be the
        // first to arrive.
        for (int frames = 0; frames < 3; ++frames)
            ASSERT_TRUE(UpdateUntilFrame(*texture));
        EXPECT_EQ(texture->GetPaddedWidth(), 101);
        EXPECT_EQ(texture->GetPaddedHeight(), 61);
    }
    // The buffer keeps the first size; a frame of exactly that size still lands in full.
    EXPECT_EQ(BufferPixel(*texture, 0, 0) >> 24, 255u);

    // Stop, play again and stop while frames keep coming.
    for (int round = 0; round < 10; ++round)
    {
        texture->Stop();
        EXPECT_EQ(texture->GetImageBuffer(), nullptr);
        texture->Play();
        // Even rounds stop after a frame has been taken, odd rounds immediately after Play, when
        // the capture has only just started.
        if (round % 2 == 0)
            UpdateUntilFrame(*texture);
    }
    texture->Stop();
    // The callback refers to the local counter, while the device that holds it lives until the
    // fixture is destroyed, so it is removed before the counter goes out of scope.
    OnUpload() = nullptr;
    EXPECT_EQ(overlaps, 0);
}

// The engine's own path: the audio module's video hooks

TEST_F(VideoTextureTest, PlayerLoopUpdatesThroughTheAudioModuleAndItsHooksPauseAndStop)
{
    InitializeAudioModule();
    IAudio* audio = GetIAudio();
    ASSERT_NE(audio, nullptr);
    AddCamera("Camera")->setFrameSize(16, 8);
    WebCamTexture* first = NewWebCam();
    WebCamTexture* second = NewWebCam();
    // Other video textures may exist already, so only the last two entries are checked, and the
    // list must hold at least two for end()[-2] to be valid. New textures are appended.
    ASSERT_GE(BaseVideoTexture::GetVideoTextures().size(), 2u);
    EXPECT_EQ(BaseVideoTexture::GetVideoTextures().end()[-2], first);
    EXPECT_EQ(BaseVideoTexture::GetVideoTextures().back(), second);
    first->Play();

    bool uploaded = false;
    for (int i = 0; i < 4000 && !uploaded; ++i)
    {
        // The update is not called directly here; the frame has to arrive through the player loop
        // and the audio module.
        PlayerLoop();
        uploaded = UploadsOf(first->GetTextureID()) > 0;
        if (!uploaded)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    EXPECT_TRUE(uploaded);
    // The second texture is registered too but was never played, so the same updates must leave it
    // alone.
    EXPECT_EQ(UploadsOf(second->GetTextureID()), 0u);

    // Pausing halts the session but keeps the controller, so that Play can go on with the same
    // capture.
    audio->PauseVideoTextures();
    EXPECT_FALSE(first->IsPlaying());
    EXPECT_TRUE(first->IsCaptureInitialized());
    EXPECT_FALSE(first->GetCaptureController()->captureSession()->isRunning());
    first->Play();
    // Stopping goes further than pausing: it ends the capture and frees the frame buffer.
    audio->StopVideoTextures();
    EXPECT_FALSE(first->IsPlaying());
    EXPECT_FALSE(first->IsCaptureInitialized());
    EXPECT_EQ(first->GetImageBuffer(), nullptr);

    DeleteObject(second);
    // The deleted texture was the last one made, so removing the last entry keeps the destructor
    // from deleting it twice.
    made.pop_back();
    // The pointer is only compared with the entries, never followed, since its object is gone.
    EXPECT_EQ(std::count(BaseVideoTexture::GetVideoTextures().begin(), BaseVideoTexture::GetVideoTextures().end(),
                         static_cast<BaseVideoTexture*>(second)), 0);
}

// Drawn on the real device and read back

TEST(VideoTextureOnTheDevice, PlayerFramesShowTheLatestCameraFrameInTheDrawnTexture)
{
    NerraTest::EnsureObjectModel();
    // This test has no fixture and runs on the plain device, so it saves the capabilities itself
    // and restores them as its last step.
    const Nerra::GraphicsCaps savedCaps = Nerra::GetGraphicsCaps();
    Nerra::HeadlessGLContext context;
    std::string error;
    // The surface is as large as the texture that a 100 x 60 frame is padded to, which lets one
    // texel fall on one pixel.
    ASSERT_TRUE(Nerra::CreateHeadlessGLContext(context, 128, 64, false, error)) << error;
    Nerra::InitGLES20Capabilities(Nerra::GetGraphicsCaps());
    // Set after the call that fills the capabilities, which would overwrite it; it selects the
    // padded layout that checkFrame expects.
    Nerra::GetGraphicsCaps().npotSupport = Nerra::kNPOTNone;
    auto device = std::make_unique<Nerra::GfxDeviceGLES20>();
    Nerra::SetGfxDevice(device.get());
    InitializeAudioModule();
    Kit::GetCaptureDeviceLibrary().reset();
    AddCamera("Camera")->setFrameSize(100, 60);

    WebCamTexture* texture = NerraTest::NewObject<WebCamTexture>();
    texture->Reset();
    texture->Play();
    const GLuint program = Nerra::CreateTextureCopyProgram();
    const GLuint quad = Nerra::CreateFullScreenQuadBuffer();
    ASSERT_NE(program, 0u);

    // Player frames until the texture took a copied frame; then the texture drawn over a 128 x 64
    // viewport, texel for pixel, and read back (row 0 the bottom row, as the texture's).
    const auto frameAndReadBack = [&](std::vector<uint8_t>& rgba) {
        // Two updates are needed on the first call because the first frame only sizes the buffer.
        // On the second call they move the texture on to a later frame.
        int copied = 0;
        for (int i = 0; i < 4000 && copied < 2; ++i)
        {
            PlayerLoop();
            if (texture->IsUpdatedThisFrame())
                ++copied;
            else
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        ASSERT_EQ(copied, 2);
        // The drawing below uses GL directly, so it needs the GL name behind the texture's ID.
        const GLuint name = Nerra::TextureIdMap::QueryNativeTexture(texture->GetTextureID());
        ASSERT_NE(name, 0u);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glViewport(0, 0, 128, 64);
        // Blending, depth and scissor tests, culling or a colour mask left on by the player's
        // frame could change or drop the copied pixels, so each is set explicitly.
        glDisable(GL_BLEND);
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_SCISSOR_TEST);
        glDisable(GL_CULL_FACE);
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        Nerra::DrawTextureCopy(program, glGetUniformLocation(program, "u_tex"), quad, name);
        rgba.assign(128 * 64 * 4, 0);
        glReadPixels(0, 0, 128, 64, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
        // The calls above changed GL state without the device's knowledge, so it must set its
        // state afresh in the next player frame.
        device->InvalidateState();
    };

    // The frame's index follows from its first blue value (7 is odd, so it has an inverse modulo 256).
    const auto checkFrame = [&](const std::vector<uint8_t>& rgba) -> int {
        const auto texel = [&](int x, int y) { return &rgba[(size_t(y) * 128 + size_t(x)) * 4]; };
        // Blue at the frame's top-left texel is 7 times the index, modulo 256. As 7 * 183 = 1281 =
        // 5 * 256 + 1, multiplying by 183 undoes it: frame 40 gives blue 280 - 256 = 24, and 24 *
        // 183 = 4392 leaves 40. The index is therefore known only modulo 256.
        const uint32_t index = (uint32_t(texel(0, 59)[2]) * 183u) & 255u;
        for (int y = 0; y < 60; ++y)
            for (int x = 0; x < 100; ++x)
            {
                uint8_t bgra[4];
                // The pattern counts rows from the top and the read-back from the bottom, hence 59
                // - y. The pattern is in B, G, R, A order and the read-back in R, G, B, A, so red
                // and blue are compared crosswise.
                Kit::MovingTestPatternPixel(index, x, 59 - y, bgra);
                const uint8_t* got = texel(x, y);
                if (got[0] != bgra[2] || got[1] != bgra[1] || got[2] != bgra[0] || got[3] != 255)
                {
                    // Stops at the first wrong texel, as one bad frame could otherwise report up
                    // to 6000 failures. The -1 then fails the check on firstIndex.
                    ADD_FAILURE() << "texel " << x << ", " << y << " is not frame " << index << "'s";
                    return -1;
                }
            }
        // The padding repeats the last column and row; the rest keeps the cleared value (blue 255 here).
        for (int y = 0; y < 61; ++y)
            EXPECT_EQ(std::memcmp(texel(100, y), texel(99, std::min(y, 59)), 4), 0) << y;
        for (int x = 0; x < 100; ++x)
            EXPECT_EQ(std::memcmp(texel(x, 60), texel(x, 59), 4), 0) << x;
        // These are the first texels beyond the 101 x 61 padded area, one to the right and one
        // above. Blue is byte 2 in the R, G, B, A read-back.
        EXPECT_EQ(texel(101, 0)[2], 255);
        EXPECT_EQ(texel(0, 61)[2], 255);
        return int(index);
    };

    std::vector<uint8_t> first, later;
    frameAndReadBack(first);
    const int firstIndex = checkFrame(first);
    frameAndReadBack(later);
    const int laterIndex = checkFrame(later);
    EXPECT_GE(firstIndex, 0);
    EXPECT_NE(laterIndex, firstIndex);   // the picture moved on with the camera

    // GL objects and the texture are released while the context and the device still exist. The
    // device is then uninstalled and destroyed, and the context follows last.
    glDeleteProgram(program);
    glDeleteBuffers(1, &quad);
    DeleteObject(texture);
    Kit::GetCaptureDeviceLibrary().reset();
    Nerra::SetGfxDevice(nullptr);
    device.reset();
    Nerra::DestroyHeadlessGLContext(context);
    Nerra::GetGraphicsCaps() = savedCaps;
}
