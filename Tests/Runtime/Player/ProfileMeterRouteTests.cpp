// Home's profile panel and its stat meter as a player sees them (Tools/SampleData/run-game.sh over this build,
// headless, ES 2, 30 frames a second of game time): two bars beside the stats, each standing at its stat's share
// of 10 over a dark track of the full height, following the selected fighter.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Tests/Common/TestSupport.h"
#include "Tests/Runtime/Player/GameRunTestSupport.h"

namespace
{
    using GameRunTest::Colour;
    using GameRunTest::ExpectCleanOutput;
    using GameRunTest::Heard;
    using GameRunTest::Near;
    using GameRunTest::ReadShot;
    using GameRunTest::RunGame;
    using GameRunTest::RunResult;
    using GameRunTest::Shot;
    using GameRunTest::States;

    // The bars' sprites (Content/Sprites/Meter.txt): fill and edge of each; the track under them.
    constexpr Colour kStrengthFill = { 200 / 255.0f, 60 / 255.0f, 50 / 255.0f };
    constexpr Colour kStrengthEdge = { 255 / 255.0f, 220 / 255.0f, 200 / 255.0f };
    constexpr Colour kSpeedFill = { 50 / 255.0f, 110 / 255.0f, 210 / 255.0f };
    constexpr Colour kSpeedEdge = { 210 / 255.0f, 230 / 255.0f, 255 / 255.0f };
    constexpr Colour kTrack = { 20 / 255.0f, 22 / 255.0f, 30 / 255.0f };

    // The meter stands on the profile panel's lower right: a full bar is 100 pixels, from 305 to 405 down; the
    // strength bar's middle column is 378 pixels across, the speed bar's 405.
    constexpr int kBarTop = 305, kBarBottom = 405, kFullBar = kBarBottom - kBarTop;
    struct Bar
    {
        const char* what;
        int x;
        Colour fill, edge;
    };
    constexpr Bar kBars[2] = {
        { "strength", 378, kStrengthFill, kStrengthEdge },
        { "speed", 405, kSpeedFill, kSpeedEdge },
    };

    // The bar's drawn height in its column: its fill and its edge.
    int BarHeight(const Shot& shot, const Bar& bar)
    {
        int height = 0;
        for (int y = kBarTop - 5; y < kBarBottom + 5; ++y)
            height += Near(shot.At(bar.x, y), bar.fill) || Near(shot.At(bar.x, y), bar.edge) ? 1 : 0;
        return height;
    }
}

// The route home-stats: Mira's bars stand at her strength 5 and speed 9 out of 10; a tap on Tomas's portrait
// selects him and the same bars stand at his 9 and 4, over the track that keeps the full height. Nothing is
// asked of the game server for it.
TEST(ProfileMeterRoute, TheStatBarsStandAtTheSelectedFightersStatsAndFollowAnotherPick)
{
    NerraTest::TemporaryFolder folder;
    const RunResult run = RunGame(folder.Path(), "--route home-stats", "--frames 500");
    ASSERT_EQ(0, run.status) << run.output;
    EXPECT_EQ((std::vector<int>{ 1, 2, 4 }), States(run.output)) << run.output;
    ExpectCleanOutput(run);
    EXPECT_EQ((std::vector<std::string>{ "GET /gamedata/0", "GET /users/u-1", "GET /shop/catalogue" }),
        Heard(folder.Join("requests.log")));

    Shot mira, tomas;
    ASSERT_TRUE(ReadShot(folder, "stats-mira", mira));
    ASSERT_TRUE(ReadShot(folder, "stats-tomas", tomas));
    const struct
    {
        const char* who;
        const Shot* shot;
        int stats[2];
    } cases[] = { { "Mira", &mira, { 5, 9 } }, { "Tomas", &tomas, { 9, 4 } } };
    for (const auto& c : cases)
        for (int b = 0; b < 2; ++b)
        {
            const Bar& bar = kBars[b];
            const int expected = kFullBar * c.stats[b] / 10;
            EXPECT_NEAR(expected, BarHeight(*c.shot, bar), 2) << c.who << "'s " << bar.what << " bar";
            // The track shows above the bar, up to the full height.
            EXPECT_TRUE(Near(c.shot->At(bar.x, kBarTop + 3), kTrack)) << c.who << "'s " << bar.what << " track";
            EXPECT_TRUE(Near(c.shot->At(bar.x, kBarBottom - expected + 4), bar.fill))
                << c.who << "'s " << bar.what << " bar's top";
        }
}
