// The game as ./run.sh plays it: the run script over this build makes the data bundle, starts the game-server
// stand-in on its answers and the player headless (ES 2) on the route's input script at 30 frames a second of
// game time. The flow's states come in the route's order, each stored frame shows its screen by pixels, and the
// stand-in heard the route's requests in order. A second run fails the fight request and goes back to the
// title through the error screen. A new player's run shows the first screens without home's captions.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "Runtime/Textures/Image/ImageFiles.h"
#include "Tests/Common/TestSupport.h"
#include "Tests/Runtime/Player/GameRunTestSupport.h"
#include "Tools/BuildPaths/BuildPaths.h"

namespace
{
    using GameRunTest::Area;
    using GameRunTest::Colour;
    using GameRunTest::ExpectCleanOutput;
    using GameRunTest::ExperienceFillWidth;
    using GameRunTest::Heard;
    using GameRunTest::HeardInOrder;
    using GameRunTest::Near;
    using GameRunTest::NearPixels;
    using GameRunTest::ReadShot;
    using GameRunTest::RunGame;
    using GameRunTest::RunResult;
    using GameRunTest::Shot;
    using GameRunTest::ShowsMaterial;
    using GameRunTest::IsLitMaterial;
    using GameRunTest::States;
    using GameRunTest::WhitePixels;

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

    // A view is 1136 x 640 pixels (landscape), y from the top, one pixel a UI unit. With a saved player the title
    // shows the menus' backdrop (a plane of the stone body material); home shows it around the selected fighter
    // (the answers' second character, Mira) standing right of the middle, above the slot row. The fight's frame
    // is checked at the points the game logs (FightPoints), lit by the stage's sun. The menus' backdrop brings
    // its own sun: home is lit alike before and after the fight. The result's continue button (200 x 80 near the
    // bottom) shows its atlas sprite's fill.
    const std::vector<RouteStep>& Route()
    {
        static const std::vector<RouteStep> route = {
            { 1, "title", { { 100, 100, kBodyStone, "the backdrop" }, { 1036, 600, kBodyStone, "the backdrop" } } },
            { 2, nullptr, {} },
            { 4, "home", { { 1000, 400, kBodyStone, "the backdrop" }, { 741, 380, kOutfitMira, "the selected fighter" } } },
            // Home's challenge button (at 698, 50) leads on: the game selection's flat backdrop covers the view,
            // where home's fighter stood too.
            { 3, "selection", { { 100, 100, kFlatSprite, "the backdrop" }, { 741, 420, kFlatSprite, "the backdrop where home's fighter stood" },
                                { 680, 232, kRowEven, "the row's background beside its action button" },
                                { 737, 280, kChallengeGreen, "the row's action button, where the route taps it" } } },
            // The challenge row's action button starts the fight.
            { 7, "fight", {} },
            // The caption's flat band at the top, the player's fighter posed in the middle below it.
            // The bundle is a release build: no developer button ("Force result", 200 x 40 at the top right).
            { 8, "result", { { 100, 60, kFlatSprite, "the caption's band" }, { 900, 100, kFlatSprite, "the caption's band" },
                             { 1036, 20, kFlatSprite, "the caption's band where a debug build shows its developer button" },
                             { 568, 400, kOutfitMira, "the posed fighter" }, { 490, 598, kMainButton, "the continue button below its caption" } } },
            { 9, "wait", {} },
            { 4, "home-again", { { 1000, 400, kBodyStone, "the backdrop" }, { 741, 380, kOutfitMira, "the selected fighter" } } },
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

    // No line of the errors the route's services log: the flow's, the shop's start-up, the user's and the
    // requests' (but for a failure the route asks for, whose lines name the failing address).
    void ExpectNoErrorLines(const RunResult& run, const std::string& expectedFailure = "")
    {
        static const char* const kErrorStarts[] = { "GameFlow: there is no", "GameFlow: the current challenge cannot",
            "ShopCatalogFeed: ", "UserManager: the server did not", "UserManager: the notification registration",
            "CoroutineJobs: Request failed", "DownloadResultHandler: ", "FacebookFriendManager: " };
        std::istringstream lines(run.output);
        for (std::string line; std::getline(lines, line);)
        {
            for (const char* start : kErrorStarts)
            {
                if (line.rfind(start, 0) != 0)
                    continue;
                EXPECT_TRUE(!expectedFailure.empty() && line.find(expectedFailure) != std::string::npos) << line;
            }
        }
    }

    void ExpectPixels(const Shot& shot, const char* name, const std::vector<PixelCheck>& checks)
    {
        for (const PixelCheck& check : checks)
        {
            EXPECT_TRUE(ShowsMaterial(shot.At(check.x, check.y), check.material))
                << name << ": " << check.what << " at " << check.x << ", " << check.y;
        }
    }

    // The outer strips of the view, each width pixels deep.
    std::vector<Area> EdgeStrips(int width)
    {
        return { { 0, 0, 1136, width }, { 0, 640 - width, 1136, 640 }, { 0, width, width, 640 - width },
                 { 1136 - width, width, 1136, 640 - width } };
    }

    int PixelsOf(const Shot& shot, const Colour& material, const std::vector<Area>& areas)
    {
        int count = 0;
        for (const Area& area : areas)
            for (int y = area.y0; y < area.y1; ++y)
                for (int x = area.x0; x < area.x1; ++x)
                    count += IsLitMaterial(shot.At(x, y), material) ? 1 : 0;
        return count;
    }

    int PixelsOtherThan(const Shot& shot, const Colour& material, const std::vector<Area>& areas)
    {
        int total = 0;
        for (const Area& area : areas)
            total += (area.x1 - area.x0) * (area.y1 - area.y0);
        return total - PixelsOf(shot, material, areas);
    }

    // Pixels of the strength caption's green (a yellow green: red about 0.6 of green, blue low).
    int GreenCaptionPixels(const Shot& shot)
    {
        int count = 0;
        for (int y = 0; y < shot.height; ++y)
            for (int x = 0; x < shot.width; ++x)
            {
                const uint8_t* p = shot.At(x, y);
                count += p[1] > 150 && p[0] > 0.45f * p[1] && p[0] < 0.8f * p[1] && p[2] < 60 ? 1 : 0;
            }
        return count;
    }

    int FilesNamed(const std::string& folder, const std::string& name)
    {
        int count = 0;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
            count += entry.path().filename() == name ? 1 : 0;
        return count;
    }

    // The fight's two cards at the top corners: each a 200 x 20 bar (its front "bar_front", its trail "bar_trail"
    // behind it) hanging from the end beside the fighter's 48 x 48 picture (the stock picture: yellow left, blue
    // right) and a name box of 200 x 24 above the bar. The opponent's card is mirrored: its bar drains right.
    struct Card
    {
        const char* what;
        int barLeft, barRight;  // the bar's full extent, pixels, on the row kBarRow
        Area picture, name;
        bool drainsLeft;        // its front shrinks towards barLeft
    };
    constexpr int kBarRow = 50;
    const Card kCards[2] = {
        { "the player's card", 88, 288, { 34, 26, 82, 74 }, { 88, 14, 288, 38 }, true },
        { "the opponent's card", 848, 1048, { 1054, 26, 1102, 74 }, { 848, 14, 1048, 38 }, false },
    };
    constexpr Colour kBarFront = { 230 / 255.0f, 60 / 255.0f, 50 / 255.0f };
    constexpr Colour kBarTrail = { 250 / 255.0f, 200 / 255.0f, 80 / 255.0f };
    constexpr Colour kPictureYellow = { 1.0f, 204 / 255.0f, 51 / 255.0f };
    constexpr Colour kPictureBlue = { 51 / 255.0f, 102 / 255.0f, 1.0f };
    // The spotlight's highlight "spotlight_glow" (Content/Sprites/Panels.txt).
    constexpr Colour kSpotlightGlow = { 1.0f, 214 / 255.0f, 90 / 255.0f };

    // How much of a card's bar its front and its trail cover on the bar's row: the front's pixels from the bar's
    // anchored end, the trail's pixels past the front's end.
    struct BarReading
    {
        int front = 0, trail = 0, frontGaps = 0;
    };

    BarReading ReadBar(const Shot& shot, const Card& card)
    {
        BarReading reading;
        bool inFront = true;
        for (int i = 0; i < card.barRight - card.barLeft; ++i)
        {
            const int x = card.drainsLeft ? card.barLeft + i : card.barRight - 1 - i;
            const uint8_t* pixel = shot.At(x, kBarRow);
            if (Near(pixel, kBarFront))
            {
                reading.front += 1;
                reading.frontGaps += inFront ? 0 : 1;
            }
            else if (Near(pixel, kBarTrail))
            {
                reading.trail += 1;
            }
            // The sprites' dark edges and their rounded corners end a run of the front.
            inFront = inFront && (reading.front < 8 || Near(pixel, kBarFront));
        }
        return reading;
    }

    // A card's name printed inside its box, its picture in its square, its front bar covering at least
    // (and, cut, at most) the given pixels and a trail of at least the given pixels past it.
    void ExpectCard(const Shot& shot, const char* name, const Card& card, int frontAtLeast, int frontAtMost, int trailAtLeast)
    {
        EXPECT_GT(WhitePixels(shot, card.name.x0, card.name.y0, card.name.x1, card.name.y1), 30) << name << ": " << card.what << "'s name";
        EXPECT_GT(NearPixels(shot, kPictureYellow, card.picture), 800) << name << ": " << card.what << "'s picture";
        EXPECT_GT(NearPixels(shot, kPictureBlue, card.picture), 800) << name << ": " << card.what << "'s picture";
        const BarReading bar = ReadBar(shot, card);
        EXPECT_GE(bar.front, frontAtLeast) << name << ": " << card.what << "'s front bar";
        EXPECT_LE(bar.front, frontAtMost) << name << ": " << card.what << "'s front bar";
        EXPECT_EQ(0, bar.frontGaps) << name << ": " << card.what << "'s front bar hangs from its picture's end";
        EXPECT_GE(bar.trail, trailAtLeast) << name << ": " << card.what << "'s trail";
        if (trailAtLeast == 0)
        {
            EXPECT_EQ(0, bar.trail) << name << ": " << card.what << "'s trail, behind a full front";
        }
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

namespace
{
    // The contact sheet of the run (as ./run.sh writes it): the route's shots in the order of the route, each
    // with the frame its log gives and the fight's and the result's states and screens.
    void ExpectContactSheetOfRoute(const NerraTest::TemporaryFolder& folder, const RunResult& run)
    {
        std::ifstream statusFile(folder.Join("status"));
        int status = -1;
        statusFile >> status;
        EXPECT_EQ(0, status) << "the run's status file";
        std::ifstream logFile(folder.Join("player.log"));
        std::ostringstream log;
        log << logFile.rdbuf();
        EXPECT_NE(std::string::npos, log.str().find("GameFlow: state 8")) << "the run's player.log";

        NerraTest::TemporaryFolder sheet;
        std::filesystem::create_directory_symlink(folder.Path(), sheet.Join("home-fight"));
        const std::string command = "'" + NerraBuild::Path("build") + "/Tools/SampleData/ContactSheet/nerra-contactsheet' '" +
                                    sheet.Path() + "' '" + NerraBuild::SourcePath("Content/Routes/routes.txt") + "' home-fight";
        ASSERT_EQ(0, std::system(command.c_str())) << command;
        std::ifstream pageFile(sheet.Join("index.html"));
        std::ostringstream page;
        page << pageFile.rdbuf();
        const std::string html = page.str();
        size_t at = 0;
        for (const RouteStep& step : Route())
        {
            if (step.shot == nullptr)
                continue;
            std::smatch frame;
            const std::regex said(std::string("Input script: shot ") + step.shot + " in frame (\\d+)\n");
            ASSERT_TRUE(std::regex_search(run.output, frame, said)) << step.shot << " is not said in the log";
            const std::string caption = std::string("<b>") + step.shot + "</b><br>frame " + frame[1].str() + " &middot; ";
            const size_t found = html.find(caption, at);
            ASSERT_NE(std::string::npos, found) << caption << " not in order in\n" << html;
            at = found;
        }
        EXPECT_NE(std::string::npos, html.find("<b>fight</b><br>frame ")) << html;
        EXPECT_NE(std::string::npos, html.find("state 7 &middot; FightHudScreen")) << html;
        EXPECT_NE(std::string::npos, html.find("state 8 &middot; MatchResultScreen")) << html;
        EXPECT_NE(std::string::npos, html.find("GET /users/u-1/challenges/ch-4/fight")) << html;
        EXPECT_NE(std::string::npos, html.find("The log tells of no error.")) << html;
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
    ExpectNoErrorLines(run);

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
        ASSERT_TRUE(fighter.x >= 0 && fighter.x < 1136 && fighter.y >= 0 && fighter.y < 640)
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
    ExpectContactSheetOfRoute(folder, run);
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
    // Home before and after the fight alike (the result counted the fight's coins, so home neither counts them again
    // nor holds its challenge button back for them).
    ExpectPixels(home, "home", { { 650, 74, kMainButton, "the challenge button below its caption" } });
    ExpectPixels(homeAgain, "home-again", { { 650, 74, kMainButton, "the challenge button below its caption" } });
    GameRunTest::ExpectHomesTopBar(home, "home");
    GameRunTest::ExpectHomesTopBar(homeAgain, "home-again");
    // Nothing of home reaches the view's edges: its outer 6 columns and rows show the backdrop alone.
    EXPECT_EQ(0, PixelsOtherThan(home, kBodyStone, EdgeStrips(6))) << "home's edges";
    // The fighter stands inside the stage between the side panel, the bars and the slot row (UI units 440 from
    // the left, 94 from the right, 80 from the top; the slot row from 150 above the bottom), and not over it.
    EXPECT_GT(PixelsOf(home, kOutfitMira, { { 440, 80, 1042, 490 } }), 2000) << "the fighter inside the stage";
    EXPECT_EQ(0, PixelsOf(home, kOutfitMira, { { 440, 490, 1042, 640 } })) << "the fighter over the slot row";

    // The right fighter's spotlight: its highlight's glow (300 x 80 UI units, 300 right of the middle and 200
    // below it, pulsing up to 1.3 times) behind the right side, none on the left, the fighter's name and level
    // printed in their boxes (400 x 40 and 400 x 30, 200 and 240 below the middle).
    Shot spotlight;
    ASSERT_TRUE(ReadShot(folder, "spotlight", spotlight));
    EXPECT_GT(NearPixels(spotlight, kSpotlightGlow, { 728, 490, 1008, 550 }), 15000) << "the right highlight";
    EXPECT_EQ(0, NearPixels(spotlight, kSpotlightGlow, { 0, 0, 568, 640 })) << "a highlight on the left";
    EXPECT_GT(WhitePixels(spotlight, 368, 500, 768, 540), 100) << "the fighter's name";
    EXPECT_GT(WhitePixels(spotlight, 368, 545, 768, 575), 60) << "the fighter's level";

    // The fight's cards: at the walk-in's end both bars full; the first hit cuts the player's front at once and
    // its trail follows; by the later shot the opponent's bar is cut too, the player's trail caught up.
    Shot fight, fightHit, fightLater;
    ASSERT_TRUE(ReadShot(folder, "fight", fight));
    ASSERT_TRUE(ReadShot(folder, "fight-hit", fightHit));
    ASSERT_TRUE(ReadShot(folder, "fight-later", fightLater));
    ExpectCard(fight, "fight", kCards[0], 190, 200, 0);
    ExpectCard(fight, "fight", kCards[1], 190, 200, 0);
    ExpectCard(fightHit, "fight-hit", kCards[0], 100, 170, 10);
    ExpectCard(fightHit, "fight-hit", kCards[1], 190, 200, 0);
    ExpectCard(fightLater, "fight-later", kCards[0], 100, 170, 0);
    ExpectCard(fightLater, "fight-later", kCards[1], 100, 170, 10);

    // The title prints the game's name (72 units high, in a box of 900 x 110 at 90 above the middle) and the
    // prompt (900 x 50 at 200 below it) inside their boxes, and no white anywhere else.
    Shot title;
    ASSERT_TRUE(ReadShot(folder, "title", title));
    const int name = WhitePixels(title, 118, 175, 1018, 285), prompt = WhitePixels(title, 118, 495, 1018, 545);
    EXPECT_GT(name, 2000) << "the game's name";
    EXPECT_GT(prompt, 300) << "the prompt";
    EXPECT_EQ(name + prompt, WhitePixels(title, 0, 0, 1136, 640)) << "white outside the title's two boxes";

    // The result's caption (white, in a box of 400 x 60 UI units 250 above the middle: pixels 368 to 768 by 40 to
    // 100) prints its text inside its box; the band above the box holds no white.
    Shot result;
    ASSERT_TRUE(ReadShot(folder, "result", result));
    EXPECT_GT(WhitePixels(result, 368, 40, 768, 100), 150) << "the caption's text";
    EXPECT_EQ(0, WhitePixels(result, 0, 0, 1136, 38)) << "white above the caption's box";

    // The game selection prints its list's captions and its row from the list's clip (at 190) down; the opponent
    // overlay's search (its status line under the captions) stays hidden until the panel's root strip shows it.
    Shot selection;
    ASSERT_TRUE(ReadShot(folder, "selection", selection));
    EXPECT_GT(WhitePixels(selection, 0, 158, 1136, 182), 150) << "the list's captions";
    EXPECT_EQ(0, WhitePixels(selection, 440, 186, 1136, 190)) << "white between the captions and the row";
    EXPECT_EQ(0, WhitePixels(selection, 778, 186, 1136, 218)) << "white right of the row";

    // Level 0 is the start-up alone: no sample script logs, and none writes its picture into the player's data.
    std::smatch sampleLine;
    EXPECT_FALSE(std::regex_search(run.output, sampleLine, std::regex("(^|\n)Sample[A-Z][A-Za-z]*: [^\n]*")))
        << "a sample script's line: " << sampleLine.str();
    EXPECT_FALSE(std::filesystem::exists(folder.Join("xdg/data")) &&
        FilesNamed(folder.Join("xdg/data"), "particles.png") > 0) << "the sample's picture was written";
}

// Every screen and popup the game ships fits the landscape view and the 1024 x 768 one: the data tool's layout
// check finds no widget outside a view, no overlapping labels and no text too long for its box in Content/ as
// it stands, and no screen the flow opens is saved active.
TEST(GameRun, TheShippedScreensAndPopupsPassTheLayoutCheck)
{
    const std::string command = NerraBuild::Path("sampledata") + " --managed '" + NerraTest::ManagedDirectory() +
                                "' --check-layout 2>&1";
    std::string output;
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(nullptr, pipe);
    char buffer[512];
    size_t count;
    while ((count = std::fread(buffer, 1, sizeof(buffer), pipe)) > 0)
        output.append(buffer, count);
    const int status = pclose(pipe);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << output;
    const std::regex fault(R"(^Prefabs/[^\n]*\.prefab:\d+: [^\n]*$)");
    std::istringstream lines(output);
    for (std::string line; std::getline(lines, line);)
        EXPECT_FALSE(std::regex_match(line, fault)) << line;
    EXPECT_NE(std::string::npos, output.find("Every screen and popup fits the views")) << output;
    EXPECT_EQ(std::string::npos, output.find("outside the")) << output;
    EXPECT_EQ(std::string::npos, output.find("overlaps the label")) << output;
    // It names what it laid out: the screens and popups (each name of a prefab with several), not the rigs; the
    // route tests ask it whether each screen a run opens is among them.
    const std::set<std::string>& laidOut = GameRunTest::LaidOutScreens();
    for (const char* name : { "TitleMenu", "HomeScreen", "FightHudScreen", "MatchResultScreen", "OptionsScreen", "MessagePopup",
             "RewardPopup" })
        EXPECT_EQ(1u, laidOut.count(name)) << name << "\n" << output;
    for (const char* name : { "UIRig", "MainCameraRig", "ServiceObject" })
        EXPECT_EQ(0u, laidOut.count(name)) << name;
}

// A new player's run: the title, the welcome screen and the sign-in screen (after the intro movie) show their own
// labels and none of home's (home is made, not shown, when the flow leaves the title).
TEST(GameRun, ANewPlayersFirstScreensShowNoneOfHomesCaptions)
{
    NerraTest::TemporaryFolder folder;
    const RunResult run = RunGame(folder.Path(), "--route new-player");
    ASSERT_EQ(0, run.status) << run.output;
    const std::vector<int> states = States(run.output);
    ASSERT_GE(states.size(), 3u) << run.output;
    EXPECT_EQ((std::vector<int>{ 1, 2, 10 }), std::vector<int>(states.begin(), states.begin() + 3)) << run.output;
    ExpectCleanOutput(run);
    // Home's profile panel stands in the side panel at the left (its captions' text starts 40 pixels in); the
    // welcome and sign-in screens print their labels in a column 600 pixels wide about the middle.
    for (const char* name : { "welcome", "signin" })
    {
        Shot shot;
        ASSERT_TRUE(ReadShot(folder, name, shot));
        EXPECT_EQ(0, WhitePixels(shot, 0, 0, 268, 640)) << name << ": home's captions at the left";
        EXPECT_EQ(0, GreenCaptionPixels(shot)) << name << ": home's stat captions";
        EXPECT_GT(WhitePixels(shot, 268, 0, 868, 640), 100) << name << ": the screen's own labels";
    }
}

TEST(GameRun, FightRequestServerErrorLeadsBackToTheTitle)
{
    NerraTest::TemporaryFolder folder;
    const RunResult run = RunGame(folder.Path(), "--route fight-gone");
    ASSERT_EQ(0, run.status) << run.output;
    EXPECT_EQ(kErrorRoute, States(run.output)) << run.output;
    ExpectCleanOutput(run);
    ExpectNoErrorLines(run, "/users/u-1/challenges/ch-4/fight ");
    const std::vector<std::string> heard = Heard(folder.Join("requests.log"));
    EXPECT_TRUE(HeardInOrder(heard, { "GET /gamedata/0", "GET /users/u-1", "GET /users/u-1/challenges/",
        "GET /users/u-1/challenges/ch-4/fight" }));
    EXPECT_EQ(heard.end(), std::find(heard.begin(), heard.end(), "GET /users/u-1/challenges/ch-4/missions"));

    // The error screen's last frame before its button's tap: the popup's flat panel in the middle, the title
    // stage's sky above it.
    Shot error;
    ASSERT_TRUE(ReadShot(folder, "error", error));
    ExpectPixels(error, "error", { { 568, 250, kFlatSprite, "the popup's panel" }, { 400, 450, kFlatSprite, "the popup's panel" },
        { 490, 545, kMainButton, "the popup's button below its caption" } });
    EXPECT_FALSE(ShowsMaterial(error.At(568, 100), kFlatSprite)) << "the popup's panel reaches above its top edge";
    Shot title;
    ASSERT_TRUE(ReadShot(folder, "title-again", title));
    ExpectPixels(title, "title-again", { { 100, 100, kBodyStone, "the backdrop" }, { 1036, 600, kBodyStone, "the backdrop" } });
}

// The log check over the route's start (the title's tap, then home: the saved player signs in and the shop reads
// its catalogue): with a catalogue the game reads the log tells of no error; with one it cannot read, the check
// names the catalogue's line.
TEST(GameRun, TheLogCheckNamesAnUnreadableCatalogue)
{
    const std::string fixtures = NerraBuild::SourcePath("Tests/Runtime/Player/GameRun/");
    const std::string input = " --input '" + fixtures + "title-input.txt'";
    NerraTest::TemporaryFolder readable;
    const RunResult clean = RunGame(readable.Path(), "--answers '" + fixtures + "catalogue-readable.txt'" + input, "--frames 900");
    ASSERT_EQ(0, clean.status) << clean.output;
    EXPECT_TRUE(GameRunTest::LogsNoError(clean)) << clean.output;
    const std::vector<std::string> heard = Heard(readable.Join("requests.log"));
    EXPECT_NE(heard.end(), std::find(heard.begin(), heard.end(), "GET /shop/catalogue")) << ::testing::PrintToString(heard);

    NerraTest::TemporaryFolder unreadable;
    const RunResult planted = RunGame(unreadable.Path(), "--answers '" + fixtures + "catalogue-unreadable.txt'" + input, "--frames 900");
    ASSERT_EQ(0, planted.status) << planted.output;
    const std::string found = GameRunTest::ErrorLines(planted.output);
    EXPECT_NE(std::string::npos, found.find(": ShopCatalogFeed: error: the catalogue cannot be read: the body is not a list\n")) << found;
    EXPECT_EQ(1, std::count(found.begin(), found.end(), '\n')) << found;
    EXPECT_FALSE(GameRunTest::LogsNoError(planted));
}

namespace
{
    // The mean column of the fighter's brightest lit face in the stage's middle (Mira's outfit, each face lit by
    // the backdrop's sun at its own factor): the face turned most toward the light. -1 without the outfit there.
    double BrightestFaceColumn(const Shot& shot)
    {
        const Area stage = { 600, 300, 900, 440 };
        int brightest = 0;
        for (int y = stage.y0; y < stage.y1; ++y)
            for (int x = stage.x0; x < stage.x1; ++x)
                if (IsLitMaterial(shot.At(x, y), kOutfitMira))
                    brightest = std::max(brightest, int(shot.At(x, y)[2]));
        double sum = 0.0;
        int count = 0;
        for (int y = stage.y0; y < stage.y1; ++y)
            for (int x = stage.x0; x < stage.x1; ++x)
                if (IsLitMaterial(shot.At(x, y), kOutfitMira) && shot.At(x, y)[2] + 6 >= brightest)
                {
                    sum += x;
                    ++count;
                }
        return count < 200 ? -1.0 : sum / count;
    }
}

// The route home-drag: a finger down on home's fighter moves 200 pixels to the left and stays down; the stage
// turns with it (its lit face moves across the fighter), and once the finger lifts it eases back to rest. Then a
// fight: its award of 100 points fills Mira's experience bar on home again from 150 to 250 of 300 (the bar is
// 290 units long).
TEST(GameRun, ADragOnHomesStageTurnsTheFighterAndAFightsAwardFillsTheExperienceBar)
{
    NerraTest::TemporaryFolder folder;
    const RunResult run = RunGame(folder.Path(), "--route home-drag", "--frames 1600");
    ASSERT_EQ(0, run.status) << run.output;
    EXPECT_EQ((std::vector<int>{ 1, 2, 4, 3, 7, 8, 9, 4 }), States(run.output)) << run.output;
    ExpectCleanOutput(run);
    EXPECT_TRUE(HeardInOrder(Heard(folder.Join("requests.log")), { "GET /gamedata/0", "GET /users/u-1",
        "GET /users/u-1/challenges/ch-4/fight", "GET /profile/u-1/full" }));

    Shot rest, turned, back;
    ASSERT_TRUE(ReadShot(folder, "home-rest", rest));
    ASSERT_TRUE(ReadShot(folder, "home-turned", turned));
    ASSERT_TRUE(ReadShot(folder, "home-back", back));
    const double atRest = BrightestFaceColumn(rest), whileTurned = BrightestFaceColumn(turned),
                 afterwards = BrightestFaceColumn(back);
    ASSERT_GT(atRest, 0.0) << "no fighter on the stage at rest";
    ASSERT_GT(whileTurned, 0.0) << "no fighter on the turned stage";
    EXPECT_LT(whileTurned, atRest - 10.0) << "the drag did not turn the stage";
    EXPECT_NEAR(atRest, afterwards, 2.0) << "the stage did not come back to rest";
    // The rest of home stands still: the side panel is drawn alike in all three shots.
    for (int y = 190; y < 410; y += 20)
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(rest.At(200, y)[c], turned.At(200, y)[c], 3) << "the side panel at 200, " << y;

    // The tabs (120 x 44 at 160 and 40 left of the middle, 275 above it) print their captions in English
    // right of their pictures: "Profile" and "Gear".
    EXPECT_GT(WhitePixels(rest, 388, 30, 464, 60), 40) << "the profile tab's caption";
    EXPECT_GT(WhitePixels(rest, 508, 30, 584, 60), 30) << "the gear tab's caption";

    Shot award;
    ASSERT_TRUE(ReadShot(folder, "home-award", award));
    EXPECT_NEAR(145, ExperienceFillWidth(rest), 2) << "150 of 300 points before the fight";
    EXPECT_NEAR(241, ExperienceFillWidth(award), 2) << "250 of 300 points after the fight's award";
}

// A route that is not there stops the run script before it starts anything.
TEST(GameRun, AnUnknownRouteStopsTheRunScript)
{
    NerraTest::TemporaryFolder folder;
    for (const char* name : { "no-such-route", "../Server" })
    {
        const RunResult run = RunGame(folder.Path(), std::string("--route '") + name + "'");
        EXPECT_EQ(2, run.status) << run.output;
        EXPECT_NE(std::string::npos, run.output.find(std::string("no route named \"") + name + "\"")) << run.output;
    }
}

// Two runs of the same inputs in one test run: the second is the first's, copied into its own folder, its shot,
// request log and output the first's with its own folder's path in them; a run whose answers differ is played.
TEST(GameRun, ASecondRunOfTheSameInputsIsTheFirstsInItsOwnFolder)
{
    NerraTest::TemporaryFolder inputs, first, second, other;
    {
        std::ofstream script(inputs.Join("input.txt"));
        script << "5 shot start\n6 end\n";
        std::ofstream answers(inputs.Join("answers.txt"));
        answers << "GET /shop/catalogue 200 []\n";
    }
    const std::string options = "--input '" + inputs.Join("input.txt") + "'";
    const RunResult a = RunGame(first.Path(), options, "--frames 40");
    const RunResult b = RunGame(second.Path(), options, "--frames 40");
    ASSERT_EQ(0, a.status) << a.output;
    ASSERT_EQ(0, b.status) << b.output;
    std::string expected = a.output;
    for (size_t at = expected.find(first.Path()); at != std::string::npos; at = expected.find(first.Path(), at + 1))
        expected.replace(at, first.Path().size(), second.Path());
    EXPECT_EQ(expected, b.output);
    EXPECT_NE(std::string::npos, b.output.find("Screenshots: " + second.Join("Screenshots"))) << b.output;
    std::ifstream log(second.Join("player.log"));
    const std::string logged((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
    EXPECT_NE(std::string::npos, logged.find(second.Path())) << "the copied log names its own folder";
    EXPECT_EQ(std::string::npos, logged.find(first.Path())) << "the copied log names the first run's folder";
    EXPECT_EQ(Heard(first.Join("requests.log")), Heard(second.Join("requests.log")));
    Shot shotA, shotB;
    ASSERT_TRUE(ReadShot(first, "start", shotA));
    ASSERT_TRUE(ReadShot(second, "start", shotB));
    EXPECT_TRUE(shotA.rgba == shotB.rgba);

    const RunResult c = RunGame(other.Path(), options + " --answers '" + inputs.Join("answers.txt") + "'", "--frames 40");
    ASSERT_EQ(0, c.status) << c.output;
    EXPECT_NE(std::string::npos, c.output.find("Screenshots: " + other.Join("Screenshots"))) << c.output;
    EXPECT_TRUE(std::filesystem::exists(other.Join("Bundle/Data"))) << "a run played writes its bundle";
    EXPECT_FALSE(std::filesystem::exists(second.Join("Bundle"))) << "a copied run has no bundle of its own";
}
