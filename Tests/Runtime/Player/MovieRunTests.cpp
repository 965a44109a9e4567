// The bundle's intro movie played full screen in the player, as the game's scripts play it: its pictures over
// the whole view in aspect fit, its tone in the mix, the game paused until it ends or a touch ends it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <regex>
#include <string>
#include <vector>

#include "Runtime/Textures/Image/ImageFiles.h"
#include "Tests/Common/TestSupport.h"
#include "Tests/Runtime/Player/PlayerTestEngine.h"
#include "Tools/BuildPaths/BuildPaths.h"
#include "Tools/IntroMovie/IntroMovie.h"
#include "Tools/SampleData/SampleDataWriter.h"

namespace
{
    using namespace PlayerTest;

    struct MovieRun
    {
        ProcessResult result;
        int resumedFrame = -1;
        double resumedAfter = -1;
    };

    // The player on a level whose probe plays the movie, tapping the screen at frame tapFrame and taking shots;
    // on its stepped clock, which the movie, the mix and the real-time clock follow.
    MovieRun RunMovie(const NerraTest::TemporaryFolder& bundle, const char* probe, int tapFrame,
                      const std::vector<int>& shotFrames, int frames)
    {
        SampleData::Options options;
        options.dataFolder = bundle.Join("Data");
        options.managedSource = NerraTest::ManagedDirectory();
        options.scriptClass = probe;
        options.scriptAssembly = NerraTest::ManagedDirectory() + "/PlayerTestScripts.dll";
        std::string error;
        MovieRun run;
        if (!SampleData::WriteSampleDataFolder(options, error))
        {
            run.result.output = error;
            return run;
        }
        {
            std::ofstream script(bundle.Join("input.txt"));
            for (int frame : shotFrames)
                script << frame << " shot movie-" << frame << "\n";
            script << tapFrame << " tap 0 320 568\n";
        }
        NerraTest::ScopedEnvironment data("XDG_DATA_HOME", bundle.Join("xdg").c_str());
        run.result = RunProcess(NerraBuild::Path("player") + " --data " + options.dataFolder + " --frames " +
                                    std::to_string(frames) + " --capture-framerate 30 --screenshot-dir " + bundle.Join("shots") +
                                    " --input-script " + bundle.Join("input.txt") + " --audio-wav " +
                                    bundle.Join("mix.wav"),
                                true);
        std::smatch m;
        if (std::regex_search(run.result.output, m, std::regex("MovieProbe: resumed at frame (\\d+) after ([\\d.]+)")))
        {
            run.resumedFrame = std::stoi(m[1].str());
            run.resumedAfter = std::stod(m[2].str());
        }
        return run;
    }

    // Which second of the movie a colour is (-1: none).
    int SecondOf(const uint8_t* p)
    {
        for (int second = 0; second < IntroMovie::kSeconds; ++second)
        {
            const uint8_t* c = IntroMovie::kIntroMovieColours[second];
            if (std::abs(p[0] - c[0]) <= 3 && std::abs(p[1] - c[1]) <= 3 && std::abs(p[2] - c[2]) <= 3)
                return second;
        }
        return -1;
    }
}

// With no controls the movie ignores the tap and plays to its end; its frames show the seconds' colours in
// order, 640 wide in the middle of the 640 x 1136 view with the background above and below; the mix holds
// the tone.
TEST(PlayerMovie, AMovieWithoutControlsPlaysToItsEndOverTheWholeView)
{
    NerraTest::TemporaryFolder bundle;
    const std::vector<int> shots = {12, 40, 70, 100, 130};
    const MovieRun run = RunMovie(bundle, "MovieProbeNoSkip", 20, shots, 320);
    ASSERT_EQ(run.result.status, 0) << run.result.output;
    ASSERT_GE(run.resumedFrame, 0) << run.result.output;
    EXPECT_GE(run.resumedAfter, IntroMovie::kSeconds - 0.1) << "the tap does not end it";
    EXPECT_EQ(run.result.output.find("Error"), std::string::npos) << run.result.output;

    int shown = 0, last = -1;
    std::vector<int> seconds;
    for (int frame : shots)
    {
        SCOPED_TRACE(frame);
        std::vector<uint8_t> rgba;
        int width = 0, height = 0;
        std::string error;
        ASSERT_TRUE(ReadPNGFile(bundle.Join("shots/movie-" + std::to_string(frame) + ".png"), rgba, width, height, error))
            << error;
        ASSERT_EQ(width, 640);
        ASSERT_EQ(height, 1136);
        auto at = [&](int x, int y) { return &rgba[(size_t(y) * width + x) * 4]; };
        const int second = SecondOf(at(320, 568));
        if (second < 0)
            continue;   // the movie had ended by then
        ++shown;
        seconds.push_back(second);
        EXPECT_GE(second, last) << "the seconds come in order";
        last = second;
        // 320 x 240 fits as 640 x 480: rows 328 to 807 are the picture, the rest the background.
        for (int x : {2, 320, 637})
            for (int y : {340, 568, 795})
                EXPECT_EQ(SecondOf(at(x, y)), second) << x << "," << y;
        for (int y : {5, 320, 815, 1130})
        {
            const uint8_t* p = at(320, y);
            EXPECT_NEAR(p[0], 0, 2) << y;
            EXPECT_NEAR(p[1], 0, 2) << y;
            EXPECT_NEAR(p[2], 128, 2) << y;
        }
    }
    EXPECT_GE(shown, 2) << run.result.output;
    ASSERT_FALSE(seconds.empty());
    EXPECT_GT(seconds.back(), seconds.front()) << "the colours change each second";

    // The mix: floats of the header's channels and rate; the tone's upward zero crossings where it sounds.
    std::ifstream in(bundle.Join("mix.wav"), std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), {});
    ASSERT_GT(bytes.size(), 44u);
    uint16_t channels = 0;
    uint32_t rate = 0;
    std::memcpy(&channels, bytes.data() + 22, 2);
    std::memcpy(&rate, bytes.data() + 24, 4);
    ASSERT_GT(channels, 0);
    ASSERT_GT(bytes.size(), 44u + size_t(rate) * 4 * channels) << "a second of sound at least";
    std::vector<float> left((bytes.size() - 44) / (4 * channels));
    for (size_t i = 0; i < left.size(); ++i)
        std::memcpy(&left[i], bytes.data() + 44 + i * 4 * channels, 4);
    // Half seconds of the mix by the frequency their upward zero crossings give: while the movie plays the
    // game's own tone (441 Hz) is paused and the movie's sounds alone, for two in a row at least.
    const size_t window = rate / 2;
    int inARow = 0, longest = 0;
    double worst = 0;
    for (size_t from = 0; from + window <= left.size(); from += window)
    {
        int crossings = 0;
        size_t firstCrossing = 0, lastCrossing = 0;
        for (size_t i = from + 1; i < from + window; ++i)
            if (left[i - 1] < 0 && left[i] >= 0)
            {
                if (crossings++ == 0)
                    firstCrossing = i;
                lastCrossing = i;
            }
        const double hz = crossings > 1 ? double(crossings - 1) * rate / double(lastCrossing - firstCrossing) : 0;
        if (std::fabs(hz - IntroMovie::kToneHz) <= IntroMovie::kToneHz * 0.01)
        {
            longest = std::max(longest, ++inARow);
            worst = std::max(worst, std::fabs(hz - IntroMovie::kToneHz));
        }
        else
            inARow = 0;
    }
    SCOPED_TRACE(std::to_string(channels) + " channels at " + std::to_string(rate));
    EXPECT_GE(longest, 2) << "a second of the movie's tone";
    EXPECT_LE(worst, IntroMovie::kToneHz * 0.01);
}

// With the mode that cancels on touch the tap ends the movie and the game runs again at once.
TEST(PlayerMovie, ATapEndsAMovieWhoseModeAllowsIt)
{
    NerraTest::TemporaryFolder bundle;
    const MovieRun run = RunMovie(bundle, "MovieProbe", 20, {15}, 60);
    ASSERT_EQ(run.result.status, 0) << run.result.output;
    ASSERT_GE(run.resumedFrame, 0) << run.result.output;
    EXPECT_LT(run.resumedAfter, IntroMovie::kSeconds - 0.5) << run.result.output;
    std::vector<uint8_t> rgba;
    int width = 0, height = 0;
    std::string error;
    ASSERT_TRUE(ReadPNGFile(bundle.Join("shots/movie-15.png"), rgba, width, height, error)) << error;
    EXPECT_EQ(SecondOf(&rgba[(size_t(568) * width + 320) * 4]), 0) << "the movie shows before the tap";
}
