// The shop's purchases the store does not complete, played as ./run.sh plays the game (Tools/SampleData/run-game.sh
// over this build). hub-shop-cancel: the store stand-in (the route's store.txt) answers the first pack's payment
// as cancelled by the player and the second pack's as failed; a cancel shows nothing, a failure the store's
// failure message; neither sends a receipt to the game server nor changes the balance.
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
    using GameRunTest::Area;
    using GameRunTest::DifferingPixels;
    using GameRunTest::Heard;
    using GameRunTest::PixelsNear;
    using GameRunTest::ReadShot;
    using GameRunTest::RunGame;
    using GameRunTest::RunResult;
    using GameRunTest::Shot;

    // The message box's blue panel (400 x 440 about 568, 360) and its OK button (the menus' orange about 568,
    // 519); printed labels (near white).
    constexpr int kBox[3] = { 34, 85, 136 };
    constexpr int kButton[3] = { 230, 150, 40 };
    constexpr int kLabelWhite[3] = { 250, 250, 250 };
    constexpr Area kBoxArea = { 368, 140, 768, 580 };
    // The offer's three rows (280 x 56, 66 apart from 208 down) with their buy buttons, the offer's coin counter's
    // digits at the bottom and home's balance at the top right.
    constexpr Area kRows = { 430, 182, 706, 366 };
    constexpr Area kOfferDigits = { 540, 582, 600, 608 };
    constexpr Area kBalance = { 950, 28, 1020, 60 };

    int Count(const std::string& text, const std::string& part)
    {
        int count = 0;
        for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size()))
            ++count;
        return count;
    }
}

// hub-shop-cancel: the offer lists the three packs; the small pack's cancelled payment ends the purchase with
// nothing shown (the offer as it was); the medium pack's failed payment shows the store's failure message, whose
// OK closes it over the same offer. Both purchases end unvalidated in the analytics record, the game server sees
// no receipt, and neither balance changes.
TEST(ShopRoute, ACancelledPaymentShowsNothingAndAFailedOneTheStoresFailureAndNeitherCreditsCoins)
{
    NerraTest::TemporaryFolder folder;
    const RunResult run = RunGame(folder.Path(), "--route hub-shop-cancel",
        "--frames 1200 --analytics-record '" + folder.Join("analytics.txt") + "'");
    ASSERT_EQ(0, run.status) << run.output;
    GameRunTest::ExpectCleanOutput(run);
    EXPECT_NE(std::string::npos, run.output.find("ShopOfferScreen: the offer lists 3 packs")) << run.output;
    EXPECT_NE(std::string::npos, run.output.find("ShopOfferScreen: the purchase of com.nerra.small ended Cancelled "))
        << run.output;
    EXPECT_NE(std::string::npos, run.output.find("ShopOfferScreen: the purchase of com.nerra.medium ended Failed "))
        << run.output;
    EXPECT_EQ(2, Count(run.output, "ShopOfferScreen: the purchase of ")) << run.output;
    const std::vector<std::string> heard = Heard(folder.Join("requests.log"));
    EXPECT_EQ(0, std::count(heard.begin(), heard.end(), "POST /users/u-1/receipts")) << ::testing::PrintToString(heard);
    EXPECT_NE(heard.end(), std::find(heard.begin(), heard.end(), "GET /shop/catalogue")) << ::testing::PrintToString(heard);
    std::ifstream record(folder.Join("analytics.txt"));
    const std::string recorded((std::istreambuf_iterator<char>(record)), std::istreambuf_iterator<char>());
    EXPECT_NE(std::string::npos, recorded.find("timed start PackPurchase {label: $0.99, source: Shop}\n"
                                               "timed end PackPurchase {outcome: NotValidated}\n"
                                               "timed start PackPurchase {label: $2.99, source: Shop}\n"
                                               "timed end PackPurchase {outcome: NotValidated}\n"))
        << recorded;

    Shot listed, cancelled, failed, closed;
    ASSERT_TRUE(ReadShot(folder, "shop-listed", listed));
    ASSERT_TRUE(ReadShot(folder, "shop-cancelled", cancelled));
    ASSERT_TRUE(ReadShot(folder, "shop-failed", failed));
    ASSERT_TRUE(ReadShot(folder, "shop-failed-closed", closed));
    EXPECT_GT(PixelsNear(listed, kButton, kRows.x0, kRows.y0, kRows.x1, kRows.y1), 1500) << "the packs' buy buttons";

    // Shown while the message box is open: its panel, its printed title and message, its OK button.
    EXPECT_GT(PixelsNear(failed, kBox, kBoxArea.x0, kBoxArea.y0, kBoxArea.x1, kBoxArea.y1), 100000) << "the box";
    EXPECT_GT(PixelsNear(failed, kLabelWhite, 440, 150, 700, 190), 200) << "the box's title";
    EXPECT_GT(PixelsNear(failed, kLabelWhite, 372, 300, 764, 340), 300) << "the box's message";
    EXPECT_GT(PixelsNear(failed, kButton, 480, 490, 656, 548), 5000) << "the box's OK button";

    // After the cancel, and once the failure's box is closed: no box, the offer as it was listed, both balances
    // as they were.
    const struct
    {
        const char* when;
        const Shot* shot;
    } unchanged[] = { { "after the cancel", &cancelled }, { "after the failure's box", &closed } };
    for (const auto& c : unchanged)
    {
        EXPECT_LT(PixelsNear(*c.shot, kBox, kBoxArea.x0, kBoxArea.y0, kBoxArea.x1, kBoxArea.y1), 5000)
            << "a box " << c.when;
        EXPECT_EQ(0, DifferingPixels(listed, *c.shot, kRows, 8)) << "the offer's rows " << c.when;
        EXPECT_EQ(0, DifferingPixels(listed, *c.shot, kOfferDigits, 8)) << "the offer's counter " << c.when;
        EXPECT_EQ(0, DifferingPixels(listed, *c.shot, kBalance, 8)) << "home's balance " << c.when;
    }
}
