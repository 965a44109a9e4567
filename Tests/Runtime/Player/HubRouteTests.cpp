// The routes through home's menu hub, played as ./run.sh plays the game (Tools/SampleData/run-game.sh over this
// build). hub-shop: home's shop button opens the shop's offer over home, which lists the catalogue's packs with
// their icons; the first pack is bought from the store stand-in, its receipt checked by the game server once,
// and the offer's coin counter counts up to the new balance. With the receipt refused nothing is credited and
// the failure shows.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "Runtime/Textures/Image/ImageFiles.h"
#include "Tests/Common/TestSupport.h"
#include "Tests/Runtime/Player/GameRunTestSupport.h"
#include "Tools/BuildPaths/BuildPaths.h"

namespace
{
    using GameRunTest::DifferingPixels;
    using GameRunTest::Heard;
    using GameRunTest::PixelsNear;
    using GameRunTest::ReadShot;
    using GameRunTest::RunGame;
    using GameRunTest::RunResult;
    using GameRunTest::Shot;

    // Near-white pixels: printed labels.
    constexpr int kLabelWhite[3] = { 250, 250, 250 };
    int LabelPixels(const Shot& shot, int x0, int y0, int x1, int y1)
    {
        return PixelsNear(shot, kLabelWhite, x0, y0, x1, y1);
    }

    int Brightness(const uint8_t* p)
    {
        return p[0] + p[1] + p[2];
    }

    // The button face (the menus' orange) and the coin's gold.
    constexpr int kButton[3] = { 230, 150, 40 };
    constexpr int kCoin[3] = { 245, 200, 50 };

    // Home's hint pointer (the yellow arrow about 365, 195), bright and under the dimmer.
    constexpr int kHint[3] = { 250, 220, 60 };
    constexpr int kHintDimmed[3] = { 100, 88, 24 };

    // What of home lies beside the hub's open page or offer is dimmed with the rest of home: the hint pointer,
    // the icon list along the bottom (the selected fighter's portrait about 318, 535) and the coin counter at
    // the top right (its coin about 935, 44, its digits right of it).
    void ExpectHomeDimmed(const Shot& open, const Shot& undimmed, const char* when)
    {
        EXPECT_GT(PixelsNear(undimmed, kHint, 340, 172, 392, 222), 400) << "the pointer on home";
        EXPECT_EQ(0, PixelsNear(open, kHint, 340, 172, 392, 222)) << "the pointer bright " << when;
        EXPECT_GT(PixelsNear(open, kHintDimmed, 340, 172, 392, 222), 400) << "the pointer dimmed " << when;
        const struct
        {
            const char* what;
            int x, y;
        } dimmed[] = { { "the selected fighter's portrait", 318, 520 }, { "the counter's coin", 935, 44 } };
        for (const auto& place : dimmed)
            EXPECT_LT(Brightness(open.At(place.x, place.y)) * 10, Brightness(undimmed.At(place.x, place.y)) * 5)
                << place.what << " " << when;
        EXPECT_GT(LabelPixels(undimmed, 955, 30, 1005, 58), 20) << "the counter's digits on home";
        EXPECT_EQ(0, LabelPixels(open, 955, 30, 1005, 58)) << "the counter's digits bright " << when;
    }
}

TEST(HubRoute, TheShopBuysThePackWhoseReceiptTheServerAcceptsAndTheCounterRises)
{
    NerraTest::TemporaryFolder folder;
    const RunResult run = RunGame(folder.Path(), "--route hub-shop", "--frames 1200 --analytics-record '" + folder.Join("analytics.txt") + "'");
    ASSERT_EQ(0, run.status) << run.output;
    EXPECT_TRUE(GameRunTest::LogsNoError(run));
    // The analytics stand-in recorded the purchase, confirmed by the server.
    std::ifstream record(folder.Join("analytics.txt"));
    const std::string recorded((std::istreambuf_iterator<char>(record)), std::istreambuf_iterator<char>());
    EXPECT_NE(std::string::npos, recorded.find("timed start PackPurchase {label: $0.99, source: Shop}\n"
                                               "timed end PackPurchase {outcome: Confirmed}\n")) << recorded;
    EXPECT_EQ(std::string::npos, run.output.find("input script line")) << run.output;
    EXPECT_NE(std::string::npos, run.output.find("ShopOfferScreen: the offer lists 3 packs")) << run.output;
    EXPECT_NE(std::string::npos, run.output.find("ShopOfferScreen: the purchase of com.nerra.small ended Answered ResultSuccess"))
        << run.output;
    const std::vector<std::string> heard = Heard(folder.Join("requests.log"));
    EXPECT_EQ(1, std::count(heard.begin(), heard.end(), "POST /users/u-1/receipts")) << ::testing::PrintToString(heard);
    EXPECT_LE(2, std::count(heard.begin(), heard.end(), "GET /shop/catalogue")) << "asked again as the offer opens";

    Shot home, shop, bought;
    ASSERT_TRUE(ReadShot(folder, "hub-home", home));
    ASSERT_TRUE(ReadShot(folder, "hub-shop", shop));
    ASSERT_TRUE(ReadShot(folder, "hub-bought", bought));
    // Home's right column: the menu button (80 x 80 at 1082, 230) over the shop button (at 1082, 330).
    EXPECT_GT(PixelsNear(home, kButton, 1046, 194, 1118, 266), 2000) << "the menu button";
    EXPECT_GT(PixelsNear(home, kButton, 1046, 294, 1118, 366), 2000) << "the shop button";
    // The offer dims home behind it: the profile panel's frame is darker.
    EXPECT_LT(Brightness(shop.At(100, 300)) * 10, Brightness(home.At(100, 300)) * 7) << "the dimmer";
    ExpectHomeDimmed(shop, home, "beside the offer");
    // Each pack's row (56 high, 66 apart from 208 down) shows its icon (the coin, the coins, the gems) and its
    // buy button with the store's price printed in white.
    constexpr int kGems[3] = { 90, 200, 230 };
    EXPECT_GT(PixelsNear(shop, kCoin, 436, 191, 468, 223), 200) << "the first pack's icon";
    EXPECT_GT(PixelsNear(shop, kCoin, 436, 257, 468, 289), 200) << "the second pack's icon";
    EXPECT_GT(PixelsNear(shop, kGems, 436, 323, 468, 355), 200) << "the third pack's icon";
    for (int row = 0; row < 3; ++row)
    {
        const int y = 208 + row * 66;
        EXPECT_GT(PixelsNear(shop, kButton, 625, y - 20, 700, y + 20), 500) << "row " << row << "'s buy button";
        EXPECT_GT(LabelPixels(shop, 630, y - 12, 696, y + 12), 40) << "row " << row << "'s price";
    }
    // The coin counter's digits change from the old balance (100) to the new one (120).
    EXPECT_GT(PixelsNear(shop, kCoin, 496, 579, 528, 611), 200) << "the counter's coin";
    EXPECT_GT(DifferingPixels(shop, bought, { 540, 582, 600, 608 }), 20) << "the counter's digits did not change";
}

TEST(HubRoute, AReceiptTheServerRefusesCreditsNothingAndShowsTheFailure)
{
    NerraTest::TemporaryFolder folder;
    const std::string refused = NerraBuild::SourcePath("Tests/Runtime/Player/HubRoute/receipt-refused.txt");
    const RunResult run = RunGame(folder.Path(), "--route hub-shop --answers '" + refused + "'", "--frames 1200");
    ASSERT_EQ(0, run.status) << run.output;
    EXPECT_NE(std::string::npos, run.output.find("ShopOfferScreen: the purchase of com.nerra.small ended Answered ServerFailedMessage"))
        << run.output;
    EXPECT_NE(std::string::npos, run.output.find("GameFlow: state 11")) << "the failure's screen: " << run.output;
    const std::vector<std::string> heard = Heard(folder.Join("requests.log"));
    EXPECT_EQ(1, std::count(heard.begin(), heard.end(), "POST /users/u-1/receipts")) << ::testing::PrintToString(heard);
    Shot failed;
    ASSERT_TRUE(ReadShot(folder, "hub-bought", failed));
    // The failure's box (its OK button at 568, 519) stands over home.
    EXPECT_GT(PixelsNear(failed, kButton, 480, 490, 656, 548), 5000) << "the failure's button";
}

// hub-missions: home's menu button opens the hub's pages over home (dimmed behind them), its journey tab
// selected; the missions tab shows the player's three missions as rows, each telling how many are still missing
// (4, 2 and 1 left of 5); a tap on the dimmer closes the pages. Home's hint pointer, icon list and coin counter
// lie under the dimmer with the rest of home while the pages are open.
TEST(HubRoute, TheMenuButtonOpensTheHubsPagesAndTheMissionsTabShowsThePlayersMissions)
{
    NerraTest::TemporaryFolder folder;
    const RunResult run = RunGame(folder.Path(), "--route hub-missions", "--frames 1000");
    ASSERT_EQ(0, run.status) << run.output;
    EXPECT_TRUE(GameRunTest::LogsNoError(run));
    EXPECT_EQ(std::string::npos, run.output.find("input script line")) << run.output;
    const std::vector<std::string> heard = Heard(folder.Join("requests.log"));
    EXPECT_NE(heard.end(), std::find(heard.begin(), heard.end(), "GET /users/u-1")) << ::testing::PrintToString(heard);

    Shot pages, missions, closed;
    ASSERT_TRUE(ReadShot(folder, "hub-pages", pages));
    ASSERT_TRUE(ReadShot(folder, "hub-missions", missions));
    ASSERT_TRUE(ReadShot(folder, "hub-closed", closed));
    // The tabs (110 x 40 at 438, 568 and 698, 120 down): the selected one gold, the others blue.
    constexpr int kSelected[3] = { 240, 190, 60 };
    EXPECT_GT(PixelsNear(pages, kSelected, 390, 104, 486, 136), 1500) << "the journey tab selected";
    EXPECT_GT(PixelsNear(missions, kSelected, 520, 104, 616, 136), 1500) << "the missions tab selected";
    EXPECT_LT(PixelsNear(missions, kSelected, 390, 104, 486, 136), 100) << "the journey tab unselected";
    // Three rows of 380 x 80 stacked down from 210 pixels: each its framed back and its remaining count's
    // light blue text; the three counts differ.
    constexpr int kRowBack[3] = { 40, 44, 60 };
    constexpr int kLeft[3] = { 178, 229, 255 };
    for (int row = 0; row < 3; ++row)
    {
        const int top = 210 + row * 80;
        EXPECT_GT(PixelsNear(missions, kRowBack, 390, top + 10, 560, top + 70), 4000) << "row " << row;
        EXPECT_GT(PixelsNear(missions, kLeft, 440, top + 40, 550, top + 60), 20) << "row " << row << "'s count";
    }
    int differing = 0;
    for (int y = 0; y < 20; ++y)
        for (int x = 460; x < 530; ++x)
            differing += std::equal(missions.At(x, 250 + y), missions.At(x, 250 + y) + 3, missions.At(x, 330 + y)) ? 0 : 1;
    EXPECT_GT(differing, 10) << "the first two rows' counts print alike";
    // The dimmer tapped: the pages are gone and home is drawn undimmed again.
    EXPECT_LT(Brightness(pages.At(100, 300)) * 10, Brightness(closed.At(100, 300)) * 7) << "dimmed while open";
    EXPECT_LT(PixelsNear(closed, kSelected, 520, 104, 616, 136), 100) << "the tabs closed";

    // Home's hint pointer is part of the menu the pages dim: hidden under the journey's page (its back where the
    // pointer is), dimmed beside the missions' rows with the icon list and the coin counter, bright once closed.
    constexpr int kPageBack[3] = { 40, 44, 60 };
    EXPECT_EQ(0, PixelsNear(pages, kHint, 340, 172, 392, 222)) << "the pointer over the journey's page";
    EXPECT_EQ(0, PixelsNear(pages, kHintDimmed, 340, 172, 392, 222)) << "the pointer through the journey's page";
    EXPECT_GT(PixelsNear(pages, kPageBack, 340, 172, 392, 222), 2000) << "the page's back where the pointer is";
    ExpectHomeDimmed(missions, closed, "beside the missions' rows");
}

// hub-mission-item: the first mission row's button buys its item from the game server; the row is stamped, and
// the server's new mission slides in from the right in its place while the stamped row slides out. The list is
// clipped to its three rows: neither the sliding rows beside it nor the stamped row parked below it are drawn.
TEST(HubRoute, ABoughtMissionItemSlidesTheNewMissionIntoItsRow)
{
    NerraTest::TemporaryFolder folder;
    const RunResult run = RunGame(folder.Path(), "--route hub-mission-item", "--frames 1200");
    ASSERT_EQ(0, run.status) << run.output;
    EXPECT_TRUE(GameRunTest::LogsNoError(run));
    EXPECT_EQ(std::string::npos, run.output.find("input script line")) << run.output;
    EXPECT_NE(std::string::npos, run.output.find("MenuHubPanel: the mission item's purchase ended ResultSuccess")) << run.output;
    const std::vector<std::string> heard = Heard(folder.Join("requests.log"));
    EXPECT_EQ(1, std::count(heard.begin(), heard.end(), "DELETE /users/u-1/missions/2")) << ::testing::PrintToString(heard);

    Shot rows, stamped, sliding, replaced;
    ASSERT_TRUE(ReadShot(folder, "mission-rows", rows));
    ASSERT_TRUE(ReadShot(folder, "mission-stamped", stamped));
    ASSERT_TRUE(ReadShot(folder, "mission-sliding", sliding));
    ASSERT_TRUE(ReadShot(folder, "mission-replaced", replaced));
    // The first row (380 x 80, its top at 210, centred at 568): its back and its remaining count's light blue;
    // the stamp is the red badge (60 x 60) over the row's middle.
    constexpr int kRowBack[3] = { 40, 44, 60 };
    constexpr int kLeft[3] = { 178, 229, 255 };
    constexpr int kStamp[3] = { 220, 50, 50 };
    const GameRunTest::Area count = { 440, 250, 550, 270 };
    EXPECT_GT(PixelsNear(rows, kRowBack, 390, 220, 560, 280), 4000) << "the first row";
    EXPECT_EQ(0, PixelsNear(rows, kStamp, 378, 210, 758, 640)) << "no stamp before the purchase";
    EXPECT_GT(PixelsNear(stamped, kStamp, 538, 220, 598, 280), 1500) << "the bought row stamped";
    // Halfway: the stamp has moved left with its row; nothing of either row is drawn right of the list.
    EXPECT_LT(PixelsNear(sliding, kStamp, 538, 220, 598, 280), 500) << "the stamped row slides out";
    EXPECT_GT(PixelsNear(sliding, kStamp, 378, 220, 538, 280), 300) << "the stamp inside the list, left of the middle";
    EXPECT_LT(DifferingPixels(rows, sliding, { 762, 200, 1000, 300 }, 8), 20) << "a row drawn beside the list";
    // After the slide: the new mission's row in the first place, its own count printed, no stamp in the list;
    // below the list nothing changed (the stamped row is parked there, clipped).
    EXPECT_GT(PixelsNear(replaced, kRowBack, 390, 220, 560, 280), 4000) << "the new mission's row";
    EXPECT_GT(PixelsNear(replaced, kLeft, count.x0, count.y0, count.x1, count.y1), 20) << "its remaining count";
    EXPECT_GT(DifferingPixels(rows, replaced, count, 30), 10) << "the count is the new mission's";
    EXPECT_EQ(0, PixelsNear(replaced, kStamp, 378, 210, 758, 640)) << "a stamp left in or below the list";
    EXPECT_LT(DifferingPixels(rows, replaced, { 378, 452, 758, 640 }, 8), 20) << "a row drawn below the list";
    EXPECT_LT(DifferingPixels(rows, replaced, { 378, 290, 758, 450 }, 8), 20) << "the other rows kept";
}

// hub-settings: the hub's third tab shows the settings page; a tap on the music switch turns it off (its thumb
// moves 28 pixels to the left of its track, the effects switch stays on) and the link button opens the game's
// page through the system.
TEST(HubRoute, TheSettingsPageTurnsTheMusicOffAndItsLinkOpensTheGamesPage)
{
    NerraTest::TemporaryFolder folder;
    const RunResult run = RunGame(folder.Path(), "--route hub-settings", "--frames 500");
    ASSERT_EQ(0, run.status) << run.output;
    EXPECT_TRUE(GameRunTest::LogsNoError(run));
    EXPECT_EQ(std::string::npos, run.output.find("input script line")) << run.output;
    EXPECT_NE(std::string::npos, run.output.find("OpenURL: https://nerra.example/")) << run.output;

    Shot before, after;
    ASSERT_TRUE(ReadShot(folder, "hub-settings", before));
    ASSERT_TRUE(ReadShot(folder, "hub-music-off", after));
    // The thumbs (46 x 46, the menus' orange) of the music switch at 180 and the effects switch at 235: on at
    // 686, off at 658.
    const auto thumbAt = [](const Shot& shot, int x, int y) {
        return PixelsNear(shot, kButton, x - 10, y - 10, x + 10, y + 10);
    };
    EXPECT_GT(thumbAt(before, 686, 180), 300) << "music on at first";
    EXPECT_LT(thumbAt(before, 648, 180), 50);
    EXPECT_GT(thumbAt(after, 648, 180), 300) << "music off after the tap";
    EXPECT_LT(thumbAt(after, 696, 180), 50);
    EXPECT_GT(thumbAt(after, 686, 235), 300) << "the effects stay on";
    // The page's captions: "Music", "Sound effects", the version line.
    EXPECT_GT(LabelPixels(before, 440, 168, 540, 192), 60) << "the music caption";
    EXPECT_GT(LabelPixels(before, 400, 222, 580, 248), 100) << "the effects caption";
    EXPECT_GT(LabelPixels(before, 500, 466, 640, 488), 60) << "the version line";
}
