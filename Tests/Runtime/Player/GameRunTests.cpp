// The game as ./run.sh plays it: the run script over this build makes the data bundle, starts the game-server
// stand-in on its answers and the player headless (ES 2) on the route's input script at 30 frames a second of
// game time. The flow's states come in the route's order, each stored frame shows its screen by pixels, and the
// stand-in heard the route's requests in order. A second run fails the fight request and goes back to the
// title through the error screen.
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

    // The materials' colours (the data tool's body and outfit materials) and the menus' flat sprites' colour,
    // drawn unlit.
    constexpr Colour kBodyStone = { 0.5f, 0.38f, 0.3f };
    constexpr Colour kOutfitMira = { 0.1f, 0.2f, 0.6f };
    constexpr Colour kOutfitAiko = { 0.8f, 0.1f, 0.4f };
    constexpr Colour kFlatSprite = { 34 / 255.0f, 85 / 255.0f, 136 / 255.0f };
    // The fill of the menus' atlas sprite "button_main" (Content/Sprites/Buttons.txt), drawn unlit.
    constexpr Colour kMainButton = { 230 / 255.0f, 150 / 255.0f, 40 / 255.0f };
    // The challenge row's background "RowEven" and its action button for a challenge of status 4, "ChallengeGreen".
    constexpr Colour kRowEven = { 225 / 255.0f, 228 / 255.0f, 236 / 255.0f };
    constexpr Colour kChallengeGreen = { 60 / 255.0f, 170 / 255.0f, 80 / 255.0f };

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
    // character, Mira) standing left of the middle. The fight's frame is checked at the points the game logs
    // (FightPoints), lit by the stage's sun. The menus' backdrop brings its own sun: home is lit alike before and
    // after the fight. The result's continue button (200 x 80 near the bottom) shows its atlas sprite's fill.
    const std::vector<RouteStep>& Route()
    {
        static const std::vector<RouteStep> route = {
            { 1, "title", { { 320, 100, kBodyStone, "the backdrop" }, { 600, 1100, kBodyStone, "the backdrop" } } },
            { 2, nullptr, {} },
            { 4, "home", { { 200, 100, kBodyStone, "the backdrop" }, { 130, 700, kOutfitMira, "the selected fighter" } } },
            // Home's challenge button (at 515, 140) leads on: the game selection's flat backdrop covers the view,
            // where home's fighter stood too.
            { 3, "selection", { { 320, 100, kFlatSprite, "the backdrop" }, { 130, 700, kFlatSprite, "the backdrop where home's fighter stood" },
                                { 545, 433, kRowEven, "the row's background above its action button" },
                                { 575, 508, kChallengeGreen, "the row's action button, where the route taps it" } } },
            // The challenge row's action button starts the fight.
            { 7, "fight", {} },
            // The caption's flat band at the top, the player's fighter posed in the middle below it.
            // The bundle is a release build: no developer button ("Force result", 200 x 40 at the top right).
            { 8, "result", { { 100, 150, kFlatSprite, "the caption's band" }, { 540, 200, kFlatSprite, "the caption's band" },
                             { 540, 20, kFlatSprite, "the caption's band where a debug build shows its developer button" },
                             { 320, 700, kOutfitMira, "the posed fighter" }, { 215, 985, kMainButton, "the continue button below its caption" } } },
            { 9, "wait", {} },
            { 4, "home-again", { { 200, 100, kBodyStone, "the backdrop" }, { 130, 700, kOutfitMira, "the selected fighter" } } },
        };
        return route;
    }

    // The stand-in's requests, in order among the others it heard: the game data, the saved player, the game
    // selection's list, the challenge's fight, the result's report (the challenge's missions), the reward
    // panel's new read of the player, the wait screen's server check (the stored version's game data).
    const std::vector<std::string> kRequests = { "GET /gamedata/0", "GET /users/u-1", "GET /users/u-1/challenges/",
        "GET /users/u-1/challenges/ch-4/fight", "GET /users/u-1/challenges/ch-4/missions", "GET /profile/u-1/full",
        "GET /gamedata/7" };

    // The route changes neither a fighter's gear nor the selected fighter, so neither is saved.
    const std::vector<std::string> kUnsentRequests = { "/equipped-gear", "/gear", "/selected-character" };

    // The second run: the stand-in fails the fight request; the error screen's popup leads back to the title.
    const std::vector<int> kErrorRoute = { 1, 2, 4, 3, 11, 1 };

    struct RunResult
    {
        int status = -1;
        std::string output;
    };

    RunResult RunGame(const std::string& folder, const std::string& options = std::string())
    {
        RunResult result;
        const std::string command = NerraBuild::SourcePath("Tools/SampleData/run-game.sh") + " " + options + " '" +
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

    std::vector<int> States(const std::string& output)
    {
        std::vector<int> states;
        const std::regex entry("GameFlow: state (\\d+)\n");
        for (std::sregex_iterator it(output.begin(), output.end(), entry), end; it != end; ++it)
            states.push_back(std::stoi((*it)[1]));
        return states;
    }

    // The request lines of the stand-in's log ("METHOD target"; headers and bodies are indented).
    std::vector<std::string> Heard(const std::string& path)
    {
        std::vector<std::string> heard;
        std::ifstream log(path);
        for (std::string line; std::getline(log, line);)
        {
            if (!line.empty() && line[0] != ' ')
                heard.push_back(line);
        }
        return heard;
    }

    ::testing::AssertionResult HeardInOrder(const std::vector<std::string>& heard, const std::vector<std::string>& requests)
    {
        auto next = heard.begin();
        for (const std::string& request : requests)
        {
            next = std::find(next, heard.end(), request);
            if (next == heard.end())
                return ::testing::AssertionFailure() << request << " in its order among\n" << ::testing::PrintToString(heard);
            ++next;
        }
        return ::testing::AssertionSuccess();
    }

    void ExpectCleanOutput(const RunResult& run)
    {
        for (const char* bad : { "Exception", "GameFlow: there is no state", "input script line", "Invalid handle" })
            EXPECT_EQ(std::string::npos, run.output.find(bad)) << bad << "\n" << run.output;
    }

    struct Shot
    {
        std::vector<uint8_t> rgba;
        int width = 0, height = 0;

        const uint8_t* At(int x, int y) const { return &rgba[(size_t(y) * size_t(width) + size_t(x)) * 4]; }
    };

    ::testing::AssertionResult ReadShot(const NerraTest::TemporaryFolder& folder, const std::string& name, Shot& shot)
    {
        std::string error;
        if (!ReadPNGFile(folder.Join("Screenshots/" + name + ".png"), shot.rgba, shot.width, shot.height, error))
            return ::testing::AssertionFailure() << name << ": " << error;
        if (shot.width != 640 || shot.height != 1136)
            return ::testing::AssertionFailure() << name << " is " << shot.width << " x " << shot.height;
        return ::testing::AssertionSuccess();
    }

    // A lit flat material: every channel the material's times one light factor, to within the rounding. The
    // factor runs from the ambient light alone (0.2) to full light.
    ::testing::AssertionResult ShowsMaterial(const uint8_t* pixel, const Colour& material)
    {
        const float channels[3] = { material.red, material.green, material.blue };
        const int brightest = int(std::max_element(channels, channels + 3) - channels);
        const float light = pixel[brightest] / (255.0f * channels[brightest]);
        bool matches = light > 0.15f && light < 1.05f;
        for (int c = 0; c < 3; ++c)
            matches = matches && std::abs(pixel[c] - 255.0f * channels[c] * light) <= 4.0f;
        if (matches)
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "pixel (" << int(pixel[0]) << ", " << int(pixel[1]) << ", "
                                             << int(pixel[2]) << ") is not (" << channels[0] << ", " << channels[1]
                                             << ", " << channels[2] << ") lit alike";
    }

    void ExpectPixels(const Shot& shot, const char* name, const std::vector<PixelCheck>& checks)
    {
        for (const PixelCheck& check : checks)
        {
            EXPECT_TRUE(ShowsMaterial(shot.At(check.x, check.y), check.material))
                << name << ": " << check.what << " at " << check.x << ", " << check.y;
        }
    }

    // The pixels of the rectangle [x0, x1) x [y0, y1) that are white to within the blending of glyph edges (a
    // label's printed colour; the backdrops and the materials are all darker).
    int WhitePixels(const Shot& shot, int x0, int y0, int x1, int y1)
    {
        int count = 0;
        for (int y = y0; y < y1; ++y)
        {
            for (int x = x0; x < x1; ++x)
            {
                const uint8_t* p = shot.At(x, y);
                count += p[0] >= 240 && p[1] >= 240 && p[2] >= 240 ? 1 : 0;
            }
        }
        return count;
    }

    // The two fighters' body points the game logs once the walk-in has ended, through the fight's camera.
    std::vector<PixelCheck> FightPoints(const std::string& output)
    {
        std::smatch match;
        const std::regex line("BattleReplay: the fighters' bodies are shown at (-?\\d+) (-?\\d+) and (-?\\d+) (-?\\d+)\n");
        if (!std::regex_search(output, match, line))
            return {};
        return { { std::stoi(match[1]), std::stoi(match[2]), kOutfitMira, "the left fighter, the player's Mira" },
                 { std::stoi(match[3]), std::stoi(match[4]), kOutfitAiko, "the right fighter, the opponent's Aiko" } };
    }
}

TEST(GameRun, StartUpHomeFightAndBack)
{
    NerraTest::TemporaryFolder folder;
    const RunResult run = RunGame(folder.Path());
    ASSERT_EQ(0, run.status) << run.output;
    EXPECT_NE(std::string::npos, run.output.find("Screenshots: " + folder.Join("Screenshots"))) << run.output;
    EXPECT_NE(std::string::npos, run.output.find("Game-server requests: " + folder.Join("requests.log"))) << run.output;

    std::vector<int> expected;
    for (const RouteStep& step : Route())
        expected.push_back(step.state);
    EXPECT_EQ(expected, States(run.output)) << run.output;
    ExpectCleanOutput(run);

    const std::vector<std::string> heard = Heard(folder.Join("requests.log"));
    EXPECT_TRUE(HeardInOrder(heard, kRequests));
    for (const std::string& request : heard)
    {
        for (const std::string& unsent : kUnsentRequests)
            EXPECT_EQ(std::string::npos, request.find(unsent)) << request;
    }

    const std::vector<PixelCheck> fighters = FightPoints(run.output);
    ASSERT_EQ(2u, fighters.size()) << run.output;
    for (const PixelCheck& fighter : fighters)
    {
        ASSERT_TRUE(fighter.x >= 0 && fighter.x < 640 && fighter.y >= 0 && fighter.y < 1136)
            << fighter.what << " at " << fighter.x << ", " << fighter.y << " is outside the view";
    }
    for (const RouteStep& step : Route())
    {
        if (step.shot == nullptr)
            continue;
        Shot shot;
        ASSERT_TRUE(ReadShot(folder, step.shot, shot));
        ExpectPixels(shot, step.shot, step.state == 7 ? fighters : step.pixels);
    }
    Shot home, homeAgain;
    ASSERT_TRUE(ReadShot(folder, "home", home));
    ASSERT_TRUE(ReadShot(folder, "home-again", homeAgain));
    for (const PixelCheck& check : Route()[2].pixels)
    {
        for (int c = 0; c < 3; ++c)
        {
            EXPECT_NEAR(home.At(check.x, check.y)[c], homeAgain.At(check.x, check.y)[c], 3)
                << check.what << " at " << check.x << ", " << check.y << ", channel " << c << ": lit alike after the fight";
        }
    }
    // Home's challenge button below its caption; at home again's shot it is not in place yet.
    ExpectPixels(home, "home", { { 420, 172, kMainButton, "the challenge button below its caption" } });

    // The result's caption (white, in a box of 400 x 60 UI units at y 250: pixels 24 to 616 by 154 to 243)
    // prints its text inside its box; the band above the box holds no white.
    Shot result;
    ASSERT_TRUE(ReadShot(folder, "result", result));
    EXPECT_GT(WhitePixels(result, 24, 154, 616, 243), 150) << "the caption's text";
    EXPECT_EQ(0, WhitePixels(result, 0, 0, 640, 150)) << "white above the caption's box";

    // The game selection prints its list's captions and its row; the opponent overlay's search (its status line
    // under the captions) stays hidden until the new-challenge button shows it.
    Shot selection;
    ASSERT_TRUE(ReadShot(folder, "selection", selection));
    EXPECT_GT(WhitePixels(selection, 0, 320, 640, 360), 150) << "the list's captions";
    EXPECT_EQ(0, WhitePixels(selection, 0, 362, 640, 440)) << "white between the captions and the row";
}

TEST(GameRun, FightRequestServerErrorLeadsBackToTheTitle)
{
    NerraTest::TemporaryFolder folder;
    const RunResult run = RunGame(folder.Path(), "--answers '" +
        NerraBuild::SourcePath("Content/Server/run-answers-fight-error.txt") + "' --input '" +
        NerraBuild::SourcePath("Content/run-input-fight-error.txt") + "'");
    ASSERT_EQ(0, run.status) << run.output;
    EXPECT_EQ(kErrorRoute, States(run.output)) << run.output;
    ExpectCleanOutput(run);
    const std::vector<std::string> heard = Heard(folder.Join("requests.log"));
    EXPECT_TRUE(HeardInOrder(heard, { "GET /gamedata/0", "GET /users/u-1", "GET /users/u-1/challenges/",
        "GET /users/u-1/challenges/ch-4/fight" }));
    EXPECT_EQ(heard.end(), std::find(heard.begin(), heard.end(), "GET /users/u-1/challenges/ch-4/missions"));

    // The error screen's last frame before its button's tap: the popup's flat panel in the middle, the title
    // stage's sky above it.
    Shot error;
    ASSERT_TRUE(ReadShot(folder, "error", error));
    ExpectPixels(error, "error", { { 320, 400, kFlatSprite, "the popup's panel" }, { 60, 900, kFlatSprite, "the popup's panel" },
        { 190, 915, kMainButton, "the popup's button below its caption" } });
    EXPECT_FALSE(ShowsMaterial(error.At(320, 200), kFlatSprite)) << "the popup's panel reaches above its top edge";
    Shot title;
    ASSERT_TRUE(ReadShot(folder, "title-again", title));
    ExpectPixels(title, "title-again", { { 320, 100, kBodyStone, "the backdrop" }, { 600, 1100, kBodyStone, "the backdrop" } });
}
