// The journey's route through home's menu hub, played as ./run.sh plays the game (Tools/SampleData/run-game.sh
// over this build): a pending rank step fills the rank bar and opens the hub's journey page, whose road shows
// the player's pin and the step's chest to claim; the claim asks the game server once, the revealed coins are
// credited to the balance, and the missions tab then shows the player's missions.
// hub-rank-gain: the rank gain's item, the rank bar and the badge.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "Tests/Common/TestSupport.h"
#include "Tests/Runtime/Player/GameRunTestSupport.h"

namespace
{
    using GameRunTest::DifferingPixels;
    using GameRunTest::Heard;
    using GameRunTest::PixelsNear;
    using GameRunTest::ReadShot;
    using GameRunTest::RunGame;
    using GameRunTest::RunResult;
    using GameRunTest::Shot;

    constexpr int kGrass[3] = { 120, 170, 80 };
    constexpr int kPin[3] = { 40, 110, 230 };
    constexpr int kChest[3] = { 160, 90, 30 };
    constexpr int kMarker[3] = { 250, 220, 60 };
    constexpr int kCoins[3] = { 250, 210, 40 };
    constexpr int kWhite[3] = { 250, 250, 250 };
}

// The road (pieces 150 wide, the pin's piece in the middle at 568, the step to claim left of it at 418) before
// the claim; the chest gone from its piece and the coins on the stage (above the pin) once revealed; the balance's
// digits changed after the claim; one claim request; the missions' three rows printed.
TEST(HubJourneyRoute, ARankStepOpensTheJourneyWhoseChestIsClaimedFromTheServerForCoins)
{
    NerraTest::TemporaryFolder folder;
    const RunResult run = RunGame(folder.Path(), "--route hub-journey-missions", "--frames 900");
    ASSERT_EQ(0, run.status) << run.output;
    EXPECT_TRUE(GameRunTest::LogsNoError(run));
    EXPECT_EQ(std::string::npos, run.output.find("input script line")) << run.output;

    Shot road, coins, back, missions;
    ASSERT_TRUE(ReadShot(folder, "journey-road", road));
    ASSERT_TRUE(ReadShot(folder, "journey-coins", coins));
    ASSERT_TRUE(ReadShot(folder, "journey-back", back));
    ASSERT_TRUE(ReadShot(folder, "journey-missions", missions));

    // The road's grass across the page's clip, the pin on the middle piece, the chest and the current-step
    // marker on the piece to its left, and no marker under the pin.
    EXPECT_GT(PixelsNear(road, kGrass, 260, 300, 876, 380), 20000);
    EXPECT_GT(PixelsNear(road, kPin, 540, 300, 596, 360), 800);
    EXPECT_GT(PixelsNear(road, kChest, 390, 300, 446, 360), 600);
    EXPECT_GT(PixelsNear(road, kMarker, 370, 376, 466, 394), 800);
    EXPECT_LT(PixelsNear(road, kMarker, 520, 376, 616, 394), 50);

    // Revealed: the chest has left its piece, the coins stand on the stage above the pin, the prompt prints.
    EXPECT_LT(PixelsNear(coins, kChest, 390, 300, 446, 360), 50);
    EXPECT_GT(PixelsNear(coins, kCoins, 540, 250, 596, 290), 300);
    EXPECT_GT(PixelsNear(coins, kWhite, 420, 430, 720, 470), 100);

    // The balance (top right) counts up from its old digits once the player continued; the stage is gone.
    EXPECT_GT(DifferingPixels(road, missions, { 940, 28, 1012, 60 }), 50);
    EXPECT_LT(PixelsNear(missions, kCoins, 540, 250, 596, 290), 50);
    EXPECT_LT(PixelsNear(back, kCoins, 540, 250, 596, 290), 50);

    // The missions' rows (380 wide from 378, three of 80 from 210) print their descriptions.
    for (int row = 0; row < 3; ++row)
        EXPECT_GT(PixelsNear(missions, kWhite, 420, 225 + row * 80, 560, 250 + row * 80), 60) << "row " << row;

    const std::vector<std::string> heard = Heard(folder.Join("requests.log"));
    EXPECT_EQ(1, std::count(heard.begin(), heard.end(), std::string("GET /users/u-1/journey-reward")));
}

namespace
{
    constexpr int kCover[3] = { 34, 85, 136 };
    constexpr int kStar[3] = { 250, 200, 40 };
    constexpr int kRankFill[3] = { 90, 200, 110 };
    constexpr int kPicture[3] = { 51, 102, 255 };
    constexpr int kButton[3] = { 230, 150, 40 };

    // The rank bar's fill (from 90 across, 14 high at 66 down) measured along its middle row.
    int FillWidth(const Shot& shot)
    {
        return PixelsNear(shot, kRankFill, 80, 66, 320, 67);
    }
}

// hub-rank-gain: the hub's button bar slides into place as home shows; the gain item covers the whole view with its star
// and texts; once tapped the rank bar fills (wider than the new step's bar after the gain), the pages open on
// the journey with the button bar slid out, and the dimmer closes them. The rank badge shows the player's
// picture in its frame throughout.
TEST(HubJourneyRoute, ARankGainCoversTheViewThenFillsTheRankBarAndOpensTheJourney)
{
    NerraTest::TemporaryFolder folder;
    const RunResult run = RunGame(folder.Path(), "--route hub-rank-gain", "--frames 600");
    ASSERT_EQ(0, run.status) << run.output;
    EXPECT_TRUE(GameRunTest::LogsNoError(run));
    EXPECT_EQ(std::string::npos, run.output.find("input script line")) << run.output;

    Shot cover, filling, journey, closed;
    ASSERT_TRUE(ReadShot(folder, "gain-cover", cover));
    ASSERT_TRUE(ReadShot(folder, "gain-filling", filling));
    ASSERT_TRUE(ReadShot(folder, "gain-journey", journey));
    ASSERT_TRUE(ReadShot(folder, "gain-closed", closed));

    // The cover over all of the view, home hidden under it; its star in the middle and its message printed.
    EXPECT_GT(PixelsNear(cover, kCover, 0, 0, 1136, 640), 1136 * 640 * 9 / 10);
    EXPECT_GT(PixelsNear(cover, kStar, 520, 240, 616, 340), 2000);
    EXPECT_GT(PixelsNear(cover, kWhite, 430, 395, 706, 425), 300);

    // The bar filling towards the step's end is wider than the next step's bar the gain leaves.
    EXPECT_LT(PixelsNear(filling, kCover, 0, 0, 1136, 640), 1000) << "the cover is gone";
    EXPECT_GT(FillWidth(filling), FillWidth(closed) + 40);
    EXPECT_GT(FillWidth(closed), 60);

    // The journey's road opened by the gain, then closed by the dimmer.
    EXPECT_GT(PixelsNear(journey, kGrass, 260, 300, 876, 380), 20000);
    EXPECT_GT(PixelsNear(journey, kMarker, 370, 376, 466, 394), 800);
    EXPECT_LT(PixelsNear(closed, kGrass, 260, 300, 876, 380), 500);

    // The menu button (80 x 80 at 1082, 230; saved off the view) slid into its place, then out for the journey.
    EXPECT_GT(PixelsNear(filling, kButton, 1042, 190, 1122, 270), 3000);
    EXPECT_LT(PixelsNear(journey, kButton, 1042, 190, 1122, 270), 300);

    // The badge's picture inside its frame (top left).
    for (const Shot* shot : { &filling, &closed })
        EXPECT_GT(PixelsNear(*shot, kPicture, 20, 48, 70, 70), 300);
}
