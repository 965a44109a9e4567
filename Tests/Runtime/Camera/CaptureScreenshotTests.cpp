/*
 * Runs the screenshot queue from request to stored PNG, with the frame read-back replaced by a
 * function that writes known pixel values. Each pixel holds its own coordinates and the number of
 * the read, so the decoded file shows which tile and which pixel landed where. A test queues a
 * request, captures it, then waits for the writer before opening the file, because the capture
 * call does not wait for storing. The replacement is a plain function, so its counter, failure
 * switch and camera pointer are shared variables that the fixture resets. The last test runs in a
 * child process with little address space left.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/Camera/CaptureScreenshot.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraRegistry.h"
#include "Runtime/Platform/Platform.h"
#include "Runtime/Textures/Image/ImageFiles.h"
#include "Tests/Common/GameObjectTestSupport.h"
#include "Tests/Common/TestSupport.h"

namespace
{
    int s_Reads = 0;
    bool s_FailReads = false;
    std::vector<float> s_Jitter;  // element 8 of the camera's projection at each read-back
    Camera* s_Camera = nullptr;

    // A test frame: pixel (u, v) = (u, v, number of the read-back).
    bool StandInReadFrame(int, int, int width, int height, uint8_t* rgba)
    {
        if (s_FailReads)
            return false;
        // Sampled inside the read because each tile's jitter is in force only then; the cameras
        // are restored afterwards.
        if (s_Camera != nullptr)
            s_Jitter.push_back(s_Camera->GetProjectionMatrix()[8]);
        for (int v = 0; v < height; ++v)
        {
            for (int u = 0; u < width; ++u)
            {
                // Rows are tightly packed, four bytes a pixel: at width 8, pixel (3, 2) starts at
                // (2 * 8 + 3) * 4 = 76.
                uint8_t* pixel = rgba + (size_t(v) * size_t(width) + size_t(u)) * 4;
                pixel[0] = uint8_t(u);
                pixel[1] = uint8_t(v);
                pixel[2] = uint8_t(s_Reads);
                pixel[3] = 255;
            }
        }
        ++s_Reads;
        return true;
    }

    class ScreenshotTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            NerraTest::EnsureGameObjectModel();
            s_Reads = 0;
            s_FailReads = false;
            s_Jitter.clear();
            // The whole set of calls is kept, so the copy differs in one entry and TearDown can
            // put everything back.
            before = GetScreenshotCalls();
            ScreenshotCalls calls = before;
            calls.readFrame = &StandInReadFrame;
            SetScreenshotCalls(calls);
            GetCameraRegistry().SetWindowRect(Rectf(0, 0, 8, 6));
            // mkdir makes one level at a time, so the data folder comes before a documents folder
            // beneath it.
            mkdir((folder.Path() + "/data").c_str(), 0755);
            mkdir(GetDocumentsPath().c_str(), 0755);
        }
        void TearDown() override
        {
            // The writer may still be storing a file, so it must finish before the calls are
            // restored and the temporary folder goes.
            WaitForScreenshotWriter();
            SetScreenshotCalls(before);
            s_Camera = nullptr;
        }

        ScreenshotCalls before;

        bool ReadBack(const char* name, std::vector<uint8_t>& rgba, int& width, int& height)
        {
            std::string error;
            return ReadPNGFile(GetDocumentsPath() + "/" + name, rgba, width, height, error);
        }

        // Declaration order matters: dataHome reads folder's path when it is built, and
        // destruction in reverse order restores the environment before the folder goes.
        NerraTest::TemporaryFolder folder;
        NerraTest::ScopedEnvironment dataHome{ "XDG_DATA_HOME", folder.Path() + "/data" };
        NerraTest::OwnedGameObjects owned;
    };
}

TEST_F(ScreenshotTest, APlainCaptureHasTheWindowSizeAndASecondRequestReplacesTheFirst)
{
    QueueScreenshot("first.png", -3);
    QueueScreenshot("second.png", 1);
    ASSERT_TRUE(IsScreenshotQueued());
    CaptureScreenshotIfQueued();
    EXPECT_FALSE(IsScreenshotQueued());
    WaitForScreenshotWriter();
    // One read for two requests: the first was replaced before any capture, and size 1 needs a
    // single tile.
    EXPECT_EQ(s_Reads, 1);

    std::vector<uint8_t> rgba;
    int width = 0;
    int height = 0;
    EXPECT_FALSE(ReadBack("first.png", rgba, width, height));
    ASSERT_TRUE(ReadBack("second.png", rgba, width, height));
    EXPECT_EQ(width, 8);
    EXPECT_EQ(height, 6);
    // Read-backs start at the bottom row; the file starts at the top.
    EXPECT_EQ(rgba[0], 0);
    EXPECT_EQ(rgba[1], 5);
}

TEST_F(ScreenshotTest, SuperSizeTwoInterleavesFourJitteredTilesAndRestoresTheCameras)
{
    Nerra::GameObject* go = owned.Add(NerraTest::NewGameObject("cam"));
    std::string error;
    Camera* camera = static_cast<Camera*>(AddComponentByName(*go, "Camera", &error));
    ASSERT_NE(camera, nullptr) << error;
    s_Camera = camera;
    const float implicit8 = camera->GetProjectionMatrix()[8];

    QueueScreenshot("big.png", 2);
    CaptureScreenshotIfQueued();
    WaitForScreenshotWriter();
    EXPECT_EQ(s_Reads, 4);

    std::vector<uint8_t> rgba;
    int width = 0;
    int height = 0;
    ASSERT_TRUE(ReadBack("big.png", rgba, width, height));
    EXPECT_EQ(width, 16);
    EXPECT_EQ(height, 12);
    // Tile k = i * 2 + j fills columns u * 2 + j of rows v * 2 + i (rows counted from the bottom).
    for (int row = 0; row < height; ++row)
    {
        for (int column = 0; column < width; ++column)
        {
            // The file's top row 0 of 12 is row 11 from the bottom, so v = 5 and i = 1: it comes
            // from tiles 2 and 3.
            const int v = (height - 1 - row) / 2;
            const int i = (height - 1 - row) % 2;
            const uint8_t* pixel = &rgba[(size_t(row) * size_t(width) + size_t(column)) * 4];
            ASSERT_EQ(pixel[0], column / 2);
            ASSERT_EQ(pixel[1], v);
            ASSERT_EQ(pixel[2], i * 2 + column % 2);
        }
    }
    // Perspective jitter in element 8: (j / n - 0.5) / (width / 2) for j = 0, 1.
    ASSERT_EQ(s_Jitter.size(), 4u);
    // A tile is 8 wide, so j = 0 gives (0 / 2 - 0.5) / 4 = -0.125 and j = 1 gives 0.
    EXPECT_FLOAT_EQ(s_Jitter[0] - implicit8, -0.5f / 4.0f);
    EXPECT_FLOAT_EQ(s_Jitter[1] - implicit8, 0.0f);
    EXPECT_TRUE(camera->IsImplicitProjectionMatrix());
    EXPECT_FLOAT_EQ(camera->GetNormalizedViewportRect().width, 1.0f);
}

// A first run's documents folder does not exist yet: the capture makes it, and the shot is stored there.
TEST_F(ScreenshotTest, ACaptureOnAFreshInstallMakesTheDocumentsFolder)
{
    // Undoes the fixture's mkdir; rmdir succeeds only on an empty folder.
    ASSERT_EQ(rmdir(GetDocumentsPath().c_str()), 0);
    NerraTest::LogCapture log;
    QueueScreenshot("fresh.png", 0);
    CaptureScreenshotIfQueued();
    WaitForScreenshotWriter();
    EXPECT_FALSE(log.HasError("Failed to store screen shot"));
    std::vector<uint8_t> rgba;
    int width = 0;
    int height = 0;
    ASSERT_TRUE(ReadBack("fresh.png", rgba, width, height));
    EXPECT_EQ(width, 8);
    EXPECT_EQ(height, 6);
}

TEST_F(ScreenshotTest, AFailedReadBackIsReported)
{
    s_FailReads = true;
    NerraTest::LogCapture log;
    QueueScreenshot("none.png", 0);
    CaptureScreenshotIfQueued();
    // No wait for the writer is needed: the failure is logged within the capture call, which also
    // empties the queue.
    EXPECT_TRUE(log.HasError("Failed to capture screen shot"));
    EXPECT_FALSE(IsScreenshotQueued());
}

#include <pthread.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>

namespace
{
    // In a child process whose address space has less room than a thread stack takes: the capture
    // succeeds, the writer cannot start, and the store failure is reported.
    void CaptureWithoutRoomForTheWriter()
    {
        pthread_attr_t defaults;
        size_t stackSize = 0;
        if (pthread_getattr_default_np(&defaults) != 0 || pthread_attr_getstacksize(&defaults, &stackSize) != 0)
            _exit(3);
        long pages = 0;
        FILE* statm = fopen("/proc/self/statm", "r");
        if (statm == nullptr || fscanf(statm, "%ld", &pages) != 1)
            _exit(3);
        fclose(statm);
        NerraTest::LogCapture log;
        QueueScreenshot("unwritten.png", 0);
        // Half a stack of headroom lets small allocations succeed while mapping a whole stack
        // fails: with 8 MiB stacks, 4 MiB remain.
        const rlim_t limit = rlim_t(pages) * rlim_t(sysconf(_SC_PAGESIZE)) + stackSize / 2;
        const rlimit bound = { limit, limit };
        setrlimit(RLIMIT_AS, &bound);
        CaptureScreenshotIfQueued();
        const bool reported = log.HasError("Failed to store screen shot");
        const bool captured = !log.HasError("Failed to capture screen shot");
        // EXPECT_EXIT needs the child to end here. Exit code 3 means the set-up failed, 1 that an
        // expectation did not hold.
        _exit(reported && captured && !IsScreenshotQueued() ? 0 : 1);
    }
}

TEST_F(ScreenshotTest, AWriterThatCannotStartIsReportedAsAFailedStore)
{
    // The threadsafe style starts the test program afresh for the child, so the fixture's set-up
    // runs there too.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(CaptureWithoutRoomForTheWriter(), ::testing::ExitedWithCode(0), "");
}
