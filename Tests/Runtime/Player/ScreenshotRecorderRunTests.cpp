// The screenshot sequence recorder as a developer uses it: put on the sample scene by the data tool, run by
// the player under key presses of an input script, its takes written under the documents folder.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "Runtime/Textures/Image/ImageFiles.h"
#include "Tests/Common/TestSupport.h"
#include "Tests/Runtime/Player/PlayerTestEngine.h"
#include "Tools/BuildPaths/BuildPaths.h"

namespace
{
    struct Take
    {
        std::vector<int> frames;
        std::map<int, std::vector<uint8_t>> pixels;
        int width = 0;
        int height = 0;
        bool readable = true;
    };

    // The take folders found anywhere under the folder, by take number.
    std::map<int, Take> ReadTakes(const std::string& folder)
    {
        std::map<int, Take> takes;
        if (!std::filesystem::exists(folder))
            return takes;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
        {
            const std::string name = entry.path().parent_path().filename().string();
            if (entry.path().extension() != ".png" || name.rfind("take", 0) != 0 ||
                entry.path().parent_path().parent_path().filename() != "Takes")
                continue;
            Take& take = takes[std::atoi(name.c_str() + 4)];
            const int frame = std::atoi(entry.path().stem().string().c_str());
            take.frames.push_back(frame);
            std::vector<uint8_t> rgba;
            std::string error;
            int width = 0, height = 0;
            if (!ReadPNGFile(entry.path().string(), rgba, width, height, error))
            {
                take.readable = false;
                continue;
            }
            take.width = width;
            take.height = height;
            take.pixels[frame] = std::move(rgba);
        }
        for (auto& [number, take] : takes)
            std::sort(take.frames.begin(), take.frames.end());
        return takes;
    }
}

// Presses of R three frames apart at a capture frame rate of 30: the first press alone starts nothing, the
// second starts take 1, the stopping press ends it, the next press starts take 2 (the capture rate is back at 0
// then, real frames, still well within a second) and the last ends it. Each take holds one readable PNG of the
// screen's size a recorded frame, named by frame, showing the sample scene's sky and HUD, on each device.
TEST(ScreenshotRecorderRun, TwoTakesOfTheSampleSceneAreWrittenUnderTheDocumentsFolder)
{
    for (bool es3 : { false, true })
    {
        SCOPED_TRACE(es3 ? "ES 3" : "ES 2");
        NerraTest::TemporaryFolder bundle;
        const PlayerTest::ProcessResult written = PlayerTest::RunProcess(NerraBuild::Path("sampledata") + " --managed " +
                NerraTest::ManagedDirectory() + " --out " + bundle.Join("Data") +
                " --script-class ScreenshotSequenceRecorder" + (es3 ? " --gles3" : ""), true);
        ASSERT_EQ(0, written.status) << written.output;
        std::ofstream(bundle.Join("input.txt")) << "5 key 114 down\n6 key 114 up\n"
                                                   "8 key 114 down\n9 key 114 up\n"
                                                   "14 key 114 down\n15 key 114 up\n"
                                                   "17 key 114 down\n18 key 114 up\n"
                                                   "23 key 114 down\n24 key 114 up\n";
        NerraTest::ScopedEnvironment data("XDG_DATA_HOME", bundle.Join("xdg").c_str());
        const PlayerTest::ProcessResult run = PlayerTest::RunProcess(NerraBuild::Path("player") + " --data " +
                bundle.Join("Data") + " --frames 30 --capture-framerate 30 --input-script " + bundle.Join("input.txt"), true);
        ASSERT_EQ(0, run.status) << run.output;
        for (const char* bad : { "Error", "Exception", "Failed to" })
            EXPECT_EQ(std::string::npos, run.output.find(bad)) << bad << "\n" << run.output;

        const std::map<int, Take> takes = ReadTakes(bundle.Join("xdg"));
        ASSERT_EQ(2u, takes.size()) << run.output;
        ASSERT_EQ(1, takes.begin()->first);
        ASSERT_EQ(2, takes.rbegin()->first);
        const Take& first = takes.at(1);
        const Take& second = takes.at(2);
        // Take 1 from the frame after the second press (script frame 8) to the frame before the stopping press
        // (14); take 2 likewise from 18 to 22, five frames after take 1's last. The names are the engine's frame
        // counts, which start before the script's first frame.
        ASSERT_EQ(5u, first.frames.size()) << run.output;
        ASSERT_EQ(5u, second.frames.size()) << run.output;
        for (size_t i = 0; i < 5; ++i)
        {
            EXPECT_EQ(first.frames[0] + int(i), first.frames[i]);
            EXPECT_EQ(first.frames[0] + 9 + int(i), second.frames[i]);
        }
        EXPECT_GE(first.frames[0], 9);
        for (const Take* take : { &first, &second })
        {
            EXPECT_TRUE(take->readable);
            EXPECT_EQ(640, take->width);
            EXPECT_EQ(1136, take->height);
            for (const auto& [frame, rgba] : take->pixels)
            {
                const struct
                {
                    int x, y, r, g, b;
                    const char* what;
                } points[] = {
                    { 500, 300, 255, 0, 51, "sky" },
                    { 140, 100, 242, 240, 89, "HUD middle" },
                };
                for (const auto& p : points)
                {
                    const uint8_t* pixel = &rgba[(size_t(p.y) * 640 + size_t(p.x)) * 4];
                    EXPECT_TRUE(std::abs(pixel[0] - p.r) <= 3 && std::abs(pixel[1] - p.g) <= 3 && std::abs(pixel[2] - p.b) <= 3)
                        << "frame " << frame << ": " << p.what << " " << int(pixel[0]) << " " << int(pixel[1]) << " "
                        << int(pixel[2]);
                }
            }
        }
    }
}
