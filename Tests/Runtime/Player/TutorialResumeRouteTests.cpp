// A new player's tutorial resumed after a restart, as ./run.sh plays it (Tools/SampleData/run-game.sh --route
// new-player-restart over this build, headless ES 2): the new-player route from a fresh install to the first ball
// game's result, then the player started again on the settings that run left. The saved player signs in from
// its stored id and the tutorial goes on at the step the server keeps, with no welcome and no new account. And
// the tutorial's first step from the saved player (tutorial-first-fight): the ball game, the first fight, its
// result and home.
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

namespace
{
    // The fighters' outfits, lit: the player's Kenji and the opponent the tutorial gives him (the kind he beats,
    // Tomas).
    constexpr Colour kKenji = { 0.78f, 0.12f, 0.1f };
    constexpr Colour kTomas = { 0.9f, 0.5f, 0.1f };
}

// The tutorial's first step from the saved player: the ball game's result answers the tutorial's challenge
// (nothing asked of the server for it), its fight follows with Kenji against the fighter he beats, the result
// says he won, the step is raised on the server and home shows Kenji again.
TEST(TutorialResumeRoute, TheFirstBallGamesResultLeadsToTheTutorialsFirstFightItsResultAndHome)
{
    NerraTest::TemporaryFolder folder;
    const RunResult run = RunGame(folder.Path(), "--route tutorial-first-fight");
    ASSERT_EQ(0, run.status) << run.output;
    ExpectCleanOutput(run);
    EXPECT_EQ((std::vector<int>{ 1, 2, 3, 6, 7, 8, 9, 4 }), States(run.output));
    EXPECT_NE(std::string::npos, run.output.find("BallMinigameUI: result ")) << "the round ended";
    const std::vector<std::string> heard = Heard(folder.Join("requests.log"));
    EXPECT_TRUE(HeardInOrder(heard, { "GET /users/u-1", "POST /users/u-1/value", "POST /users/u-1/progress",
                                        "GET /profile/u-1/full" }));
    for (const std::string& request : heard)
        EXPECT_EQ(std::string::npos, request.find("/challenges/")) << "the tutorial's challenge is local: " << request;

    Shot fight, result, home;
    ASSERT_TRUE(ReadShot(folder, "fight", fight));
    ASSERT_TRUE(ReadShot(folder, "result", result));
    ASSERT_TRUE(ReadShot(folder, "home", home));
    EXPECT_GT(LitPixels(fight, kKenji, { 505, 225, 565, 420 }), 60 * 195 * 8 / 10) << "Kenji in the fight";
    EXPECT_GT(LitPixels(fight, kTomas, { 575, 225, 635, 420 }), 60 * 195 * 8 / 10) << "his opponent";
    EXPECT_GT(WhitePixels(fight, 890, 15, 1005, 36), 150) << "the opponent's name";
    EXPECT_GT(WhitePixels(result, 500, 55, 640, 85), 150) << "the result's heading";
    EXPECT_GT(LitPixels(result, kKenji, { 520, 290, 615, 490 }), 95 * 200 * 8 / 10) << "the winner posed";
    EXPECT_GT(LitPixels(home, kKenji, { 740, 305, 805, 445 }), 65 * 140 * 8 / 10) << "Kenji home again";
}
