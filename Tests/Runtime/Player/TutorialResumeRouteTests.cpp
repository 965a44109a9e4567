// A new player's tutorial resumed after a restart, as ./run.sh plays it (Tools/SampleData/run-game.sh --route
// new-player-restart over this build, headless ES 2): the new-player route from a fresh install to the first ball
// game's result, then the player started again on the settings that run left. The saved player signs in from
// its stored id and the tutorial goes on at the step the server keeps, with no welcome and no new account.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "Tests/Common/TestSupport.h"
#include "Tests/Runtime/Player/GameRunTestSupport.h"

namespace
{
    using namespace GameRunTest;

    std::string ReadText(const std::string& path)
    {
        std::ifstream file(path);
        return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    }

    // The game selection's challenge row (its light face right of the avatar), the tutorial's hint pointer
    // (yellow, at the row's top left corner) and the row's action button (blue).
    constexpr Colour kRowFace = { 225 / 255.f, 228 / 255.f, 236 / 255.f };
    constexpr Area kRowFaceArea = { 440, 240, 540, 255 };
    constexpr Colour kHintPointer = { 250 / 255.f, 220 / 255.f, 60 / 255.f };
    constexpr Area kHintPointerArea = { 340, 172, 392, 205 };
    constexpr Colour kRowButton = { 60 / 255.f, 120 / 255.f, 210 / 255.f };
    constexpr Area kRowButtonArea = { 704, 216, 720, 284 };
    // The sign-in screen's account key (the menus' orange) in the middle of the view.
    constexpr Colour kOrange = { 230 / 255.0f, 150 / 255.0f, 40 / 255.0f };
    constexpr Area kAccountKey = { 470, 380, 666, 420 };
}

// The first run reaches the ball game's result and makes the account; the restart signs the saved id in (one
// GET of the user, no account request), skips the welcome, the movie and the sign-in screen, and opens the game
// selection at the tutorial's first step (its challenge row and the hint pointer over it).
TEST(TutorialResumeRoute, ARestartAfterTheFirstBallGameResumesTheTutorialAtItsStep)
{
    NerraTest::TemporaryFolder folder;
    const RunResult run = RunGame(folder.Path(), "--route new-player-restart");
    ASSERT_EQ(0, run.status) << run.output;
    ExpectCleanOutput(run);

    // The first run, kept in first/: the whole new-player route to the round's result and its panel.
    const std::string first = ReadText(folder.Join("first/player.log"));
    EXPECT_EQ((std::vector<int>{ 1, 2, 10, 4, 3, 6 }), States(first));
    EXPECT_NE(std::string::npos, first.find("BallMinigameUI: result ")) << "the first run's round ended";
    EXPECT_TRUE(HeardInOrder(Heard(folder.Join("first/requests.log")), { "POST /account" }));
    Shot signIn;
    ASSERT_TRUE(ReadShot(folder, "../first/Screenshots/signin", signIn));
    EXPECT_GT(NearPixels(signIn, kOrange, kAccountKey), 2000) << "the first run's sign-in with its account key";

    // The restart: the saved player's states only, from the title to the game selection.
    const size_t restart = run.output.find("run-game.sh: the run of route new-player moved to");
    ASSERT_NE(std::string::npos, restart) << run.output;
    const std::string second = run.output.substr(restart);
    EXPECT_EQ((std::vector<int>{ 1, 2, 3 }), States(second));
    for (const char* screen : { "opened IntroScreen", "opened SignInScreen", "opened HomeScreen" })
        EXPECT_EQ(std::string::npos, second.find(screen)) << screen;
    const std::vector<std::string> heard = Heard(folder.Join("requests.log"));
    EXPECT_EQ(1, std::count(heard.begin(), heard.end(), "GET /users/u-2")) << ::testing::PrintToString(heard);
    EXPECT_EQ(0, std::count(heard.begin(), heard.end(), "POST /account")) << ::testing::PrintToString(heard);

    Shot title, selection;
    ASSERT_TRUE(ReadShot(folder, "restart-title", title));
    ASSERT_TRUE(ReadShot(folder, "restart-selection", selection));
    // No welcome card in either shot, and no sign-in key.
    for (const Shot* shot : { &title, &selection })
    {
        for (const WelcomeBadge& badge : kWelcomeBadges)
            EXPECT_EQ(0, NearPixels(*shot, kWelcomeCard, { 312, badge.y - 30, 326, badge.y + 30 })) << badge.what;
        EXPECT_LT(NearPixels(*shot, kOrange, kAccountKey), 100) << "the sign-in's account key";
    }
    EXPECT_GT(WhitePixels(title, 330, 190, 810, 270), 2000) << "the title's name";
    // The tutorial's first step: its challenge row with the action button, the hint pointer at the row.
    EXPECT_GT(NearPixels(selection, kRowFace, kRowFaceArea), 100 * 15 * 8 / 10) << "the challenge row";
    EXPECT_GT(NearPixels(selection, kRowButton, kRowButtonArea), 16 * 68 * 8 / 10) << "the row's action button";
    EXPECT_GT(NearPixels(selection, kHintPointer, kHintPointerArea), 200) << "the tutorial's hint pointer";
}
