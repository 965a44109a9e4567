// The game as ./run.sh plays it: the run script over this build makes the data bundle, starts the game-server
// stand-in on its answers and the player headless (ES 2) on the route's input script at 30 frames a second of
// game time. The flow's states come in the route's order, each stored frame shows its screen by pixels, and the
// stand-in heard the route's requests in order.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "Runtime/Textures/Image/ImageFiles.h"
#include "Tests/Common/TestSupport.h"
#include "Tools/BuildPaths/BuildPaths.h"

namespace
{
    struct Colour
    {
        float red, green, blue;
    };

    // The materials' colours (the data tool's body and outfit materials).
    constexpr Colour kBodyStone = { 0.5f, 0.38f, 0.3f };
    constexpr Colour kOutfitMira = { 0.1f, 0.2f, 0.6f };

    struct PixelCheck
    {
        int x, y;
        Colour material;
        const char* what;
    };

    struct RouteStep
    {
        int state;
        const char* shot;
        std::vector<PixelCheck> pixels;
    };

    // A view is 640 x 1136 pixels, y from the top. With a saved player the title shows the menus' backdrop (a
    // plane of the stone body material); home shows it behind the selected fighter (the answers' second
    // character, Mira) standing left of the middle.
    const std::vector<RouteStep>& Route()
    {
        static const std::vector<RouteStep> route = {
            { 1, "title", { { 320, 100, kBodyStone, "the backdrop" }, { 600, 1100, kBodyStone, "the backdrop" } } },
            { 2, nullptr, {} },
            { 4, "home", { { 600, 100, kBodyStone, "the backdrop" }, { 130, 700, kOutfitMira, "the selected fighter" } } },
            // Home's challenge button (at 515, 140) leads on: home's fighter is gone; the game selection's own
            // content is not drawn yet.
            { 3, "selection", { { 320, 100, kBodyStone, "the backdrop" }, { 130, 700, kBodyStone, "the backdrop where home's fighter stood" } } },
        };
        return route;
    }

    // The stand-in's requests, in order among the others it heard.
    const std::vector<std::string> kRequests = { "GET /gamedata/0", "GET /users/u-1" };

    struct RunResult
    {
        int status = -1;
        std::string output;
    };

    RunResult RunGame(const std::string& folder)
    {
        RunResult result;
        const std::string command = NerraBuild::SourcePath("Tools/SampleData/run-game.sh") + " '" +
                                    NerraBuild::Path("build") + "' '" + folder + "' 2>&1";
        FILE* pipe = popen(command.c_str(), "r");
        if (pipe == nullptr)
            return result;
        char buffer[512];
        size_t count;
        while ((count = std::fread(buffer, 1, sizeof(buffer), pipe)) > 0)
            result.output.append(buffer, count);
        const int status = pclose(pipe);
        result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        return result;
    }

    // A lit flat material: every channel the material's times one light factor, to within the rounding.
    ::testing::AssertionResult ShowsMaterial(const uint8_t* pixel, const Colour& material)
    {
        const float channels[3] = { material.red, material.green, material.blue };
        const int brightest = int(std::max_element(channels, channels + 3) - channels);
        const float light = pixel[brightest] / (255.0f * channels[brightest]);
        bool matches = light > 0.2f && light < 1.05f;
        for (int c = 0; c < 3; ++c)
            matches = matches && std::abs(pixel[c] - 255.0f * channels[c] * light) <= 4.0f;
        if (matches)
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "pixel (" << int(pixel[0]) << ", " << int(pixel[1]) << ", "
                                             << int(pixel[2]) << ") is not (" << channels[0] << ", " << channels[1]
                                             << ", " << channels[2] << ") lit alike";
    }
}

TEST(GameRun, StartUpHomeFightAndBack)
{
    NerraTest::TemporaryFolder folder;
    const RunResult run = RunGame(folder.Path());
    ASSERT_EQ(0, run.status) << run.output;
    EXPECT_NE(std::string::npos, run.output.find("Screenshots: " + folder.Join("Screenshots"))) << run.output;
    EXPECT_NE(std::string::npos, run.output.find("Game-server requests: " + folder.Join("requests.log"))) << run.output;

    std::vector<int> states;
    const std::regex entry("GameFlow: state (\\d+)\n");
    for (std::sregex_iterator it(run.output.begin(), run.output.end(), entry), end; it != end; ++it)
        states.push_back(std::stoi((*it)[1]));
    std::vector<int> expected;
    for (const RouteStep& step : Route())
        expected.push_back(step.state);
    EXPECT_EQ(expected, states) << run.output;
    for (const char* bad : { "Exception", "GameFlow: there is no state", "input script line" })
        EXPECT_EQ(std::string::npos, run.output.find(bad)) << bad << "\n" << run.output;

    std::vector<std::string> heard;
    {
        std::ifstream log(folder.Join("requests.log"));
        for (std::string line; std::getline(log, line);)
        {
            if (!line.empty() && line[0] != ' ')
                heard.push_back(line);
        }
    }
    auto next = heard.begin();
    for (const std::string& request : kRequests)
    {
        next = std::find(next, heard.end(), request);
        ASSERT_NE(heard.end(), next) << request << " in its order among\n" << ::testing::PrintToString(heard);
        ++next;
    }

    for (const RouteStep& step : Route())
    {
        if (step.shot == nullptr)
            continue;
        std::vector<uint8_t> rgba;
        int width = 0, height = 0;
        std::string error;
        ASSERT_TRUE(ReadPNGFile(folder.Join(std::string("Screenshots/") + step.shot + ".png"), rgba, width, height, error))
            << step.shot << ": " << error;
        ASSERT_EQ(640, width);
        ASSERT_EQ(1136, height);
        for (const PixelCheck& check : step.pixels)
        {
            const uint8_t* pixel = &rgba[(size_t(check.y) * size_t(width) + size_t(check.x)) * 4];
            EXPECT_TRUE(ShowsMaterial(pixel, check.material))
                << step.shot << ": " << check.what << " at " << check.x << ", " << check.y;
        }
    }
}
