// The popup kinds the hub's mission items open and the settings' slider switch, played as ./run.sh plays the
// game (Tools/SampleData/run-game.sh --route popups-more). The saved player has 150 coins: the first item (100)
// asks for the price, the second (200) offers the pack that covers the 50 missing coins, and no pack covers the
// third's (300), so the notice says so. Each popup shows its own panel over the hub with nothing of the hub
// inside it, darkens the hub around it and goes with its button. Then the account page's button sounds switch:
// its thumb held part way along its track, and let go it snaps to the nearer end, both ways. Last, the first
// item bought: its mission is done, and the reward popup pops its parts in group after group (the coin and the
// amount, the message, the button); its button counts the 100 coins down into the balance and closes it. The
// view is 1136 x 640 pixels, y from the top, one pixel a UI unit. And the pause box (--route fight-pause): the
// application losing the focus in a fight and getting it back.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Tests/Common/TestSupport.h"
#include "Tests/Runtime/Player/GameRunTestSupport.h"

namespace
{
    using GameRunTest::Area;
    using GameRunTest::Colour;
    using GameRunTest::NearPixels;
    using GameRunTest::ReadShot;
    using GameRunTest::RunGame;
    using GameRunTest::RunResult;
    using GameRunTest::Shot;
    using GameRunTest::Size;
    using GameRunTest::States;

    // The panels' fills (Content/Sprites/PopupKinds.txt), the hub's menu button (Buttons.txt) and the switch's
    // thumb.
    constexpr Colour kPricePanel = { 40 / 255.0f, 96 / 255.0f, 64 / 255.0f };
    constexpr Colour kOfferPanel = { 24 / 255.0f, 104 / 255.0f, 112 / 255.0f };
    constexpr Colour kNoticePanel = { 110 / 255.0f, 64 / 255.0f, 36 / 255.0f };
    constexpr Colour kRewardPanel = { 96 / 255.0f, 40 / 255.0f, 96 / 255.0f };
    constexpr Colour kPausePanel = { 44 / 255.0f, 60 / 255.0f, 84 / 255.0f };
    // The fight's health bars' fill.
    constexpr Colour kHealth = { 230 / 255.0f, 60 / 255.0f, 50 / 255.0f };
    constexpr Colour kButton = { 230 / 255.0f, 150 / 255.0f, 40 / 255.0f };
    constexpr Colour kThumb = { 70 / 255.0f, 150 / 255.0f, 90 / 255.0f };

    // Home's menu button in the right column, beside every popup.
    constexpr Area kMenuButton = { 1045, 190, 1120, 210 };
    // The first mission row's white name, under each popup's middle.
    constexpr Area kFirstRowName = { 431, 228, 556, 246 };
}

TEST(PopupKindsRoute, TheMissionItemsPopupsShowAboveTheHubAndTheSliderSwitchSnaps)
{
    NerraTest::TemporaryFolder folder;
    const RunResult run = RunGame(folder.Path(), "--route popups-more", "--frames 1000");
    ASSERT_EQ(0, run.status) << run.output;
    GameRunTest::ExpectCleanOutput(run);
    EXPECT_EQ((std::vector<int>{ 1, 2, 4 }), States(run.output)) << run.output;

    Shot missions;
    ASSERT_TRUE(ReadShot(folder, "missions", missions));
    const int menuShown = NearPixels(missions, kButton, kMenuButton);
    ASSERT_GT(menuShown, 1000);
    ASSERT_GT(GameRunTest::WhitePixels(missions, kFirstRowName.x0, kFirstRowName.y0, kFirstRowName.x1, kFirstRowName.y1), 100);

    struct Case
    {
        const char* name;
        const char* shot;
        Colour panel;
        Area inside;  // between the popup's own texts, over the hub's rows and their labels
    };
    const Case cases[] = {
        { "the price choice", "price", kPricePanel, { 330, 220, 810, 300 } },
        { "the pack offer", "offer", kOfferPanel, { 340, 280, 800, 370 } },
        { "the no-pack notice", "notice", kNoticePanel, { 350, 220, 790, 300 } },
    };
    for (const Case& c : cases)
    {
        Shot open, closed;
        ASSERT_TRUE(ReadShot(folder, c.shot, open)) << c.name;
        ASSERT_TRUE(ReadShot(folder, std::string(c.shot) + "-closed", closed)) << c.name;
        EXPECT_EQ(Size(c.inside), NearPixels(open, c.panel, c.inside)) << c.name << ": its panel, no hub pixel inside";
        EXPECT_EQ(0, NearPixels(open, kButton, kMenuButton)) << c.name << ": the hub dimmed around it";
        EXPECT_EQ(0, NearPixels(closed, c.panel, c.inside)) << c.name << ": still shown after its button";
        EXPECT_EQ(menuShown, NearPixels(closed, kButton, kMenuButton)) << c.name << ": the hub undimmed after it";
        EXPECT_GT(GameRunTest::WhitePixels(closed, kFirstRowName.x0, kFirstRowName.y0, kFirstRowName.x1, kFirstRowName.y1), 100)
            << c.name << ": the rows after it";
    }
    // Their buttons closed the offer and the notice: no pack was bought.
    EXPECT_EQ(std::string::npos, run.output.find("ShopOfferScreen: the purchase of")) << run.output;

    // The switch: on at first (the thumb at the track's right end); held part way left; let go nearer the left
    // end it snaps off, and dragged back past the middle it snaps on, each release logged once.
    const Area left = { 600, 308, 634, 342 }, middle = { 634, 308, 662, 342 }, right = { 678, 308, 714, 342 };
    struct Position
    {
        const char* shot;
        const Area& at;
    };
    const Position positions[] = { { "account-page", right }, { "slider-held", middle }, { "slider-off", left }, { "slider-on", right } };
    for (const Position& p : positions)
    {
        Shot shot;
        ASSERT_TRUE(ReadShot(folder, p.shot, shot)) << p.shot;
        for (const Area* area : { &left, &middle, &right })
        {
            const int thumb = NearPixels(shot, kThumb, *area);
            if (area == &p.at)
                EXPECT_GT(thumb, 500) << p.shot << ": the thumb";
            else
                EXPECT_LT(thumb, 60) << p.shot << ": the thumb elsewhere";
        }
    }
    const std::string snapped = "SettingsScreen: the button sounds switch snapped to ";
    const size_t off = run.output.find(snapped + "Off\n");
    const size_t on = run.output.find(snapped + "On\n");
    EXPECT_NE(std::string::npos, off) << run.output;
    EXPECT_NE(std::string::npos, on) << run.output;
    EXPECT_LT(off, on);
    size_t count = 0;
    for (size_t at = run.output.find(snapped); at != std::string::npos; at = run.output.find(snapped, at + 1))
        ++count;
    EXPECT_EQ(2u, count) << "one line a release";

    // The bought item: one request, and its mission's reward.
    const std::vector<std::string> heard = GameRunTest::Heard(folder.Join("requests.log"));
    EXPECT_EQ(1, int(std::count(heard.begin(), heard.end(), "DELETE /users/u-1/missions/2"))) << "the item bought once";
    EXPECT_NE(std::string::npos, run.output.find("MenuHubPanel: a finished mission rewards 100\n")) << run.output;
    Shot popping, reward, counting, rewardClosed;
    ASSERT_TRUE(ReadShot(folder, "reward-popping", popping));
    ASSERT_TRUE(ReadShot(folder, "reward", reward));
    ASSERT_TRUE(ReadShot(folder, "reward-counting", counting));
    ASSERT_TRUE(ReadShot(folder, "reward-closed", rewardClosed));
    // Its panel over the hub's rows, nothing of them inside, in every frame it shows.
    const Area inside = { 370, 320, 766, 400 };
    for (const Shot* shot : { &popping, &reward, &counting })
        EXPECT_EQ(Size(inside), NearPixels(*shot, kRewardPanel, inside)) << "the reward's panel";
    EXPECT_EQ(0, NearPixels(rewardClosed, kRewardPanel, inside)) << "the reward's panel after its button";
    // Popping in: the coin and the amount first, the message and the button not yet; then all of them.
    const Area message = { 380, 185, 756, 215 }, button = { 470, 420, 666, 480 }, amount = { 560, 255, 680, 305 };
    EXPECT_EQ(Size(message), NearPixels(popping, kRewardPanel, message)) << "the message before its turn";
    EXPECT_EQ(0, NearPixels(popping, kButton, button)) << "the button before its turn";
    EXPECT_LT(NearPixels(reward, kRewardPanel, message), Size(message) - 1000) << "the message";
    EXPECT_GT(NearPixels(reward, kButton, button), 8000) << "the button";
    // "100", then fewer digits' pixels as it counts down.
    const int amountShown = GameRunTest::PixelsNear(reward, { 255, 255, 255 }, amount.x0, amount.y0, amount.x1, amount.y1);
    EXPECT_GT(amountShown, 400) << "the amount";
    EXPECT_LT(GameRunTest::PixelsNear(counting, { 255, 255, 255 }, amount.x0, amount.y0, amount.x1, amount.y1), amountShown)
        << "the amount counting down";
}

// Back in focus during a fight, the pause box shows over the fight (its panel, the fight dimmed around it) and
// the fight stands still under it: its health bars do not change. Its button hides it and the fight goes on to
// its result.
TEST(PopupKindsRoute, ThePauseBoxHoldsTheFightUntilItsButtonResumesIt)
{
    NerraTest::TemporaryFolder folder;
    const RunResult run = RunGame(folder.Path(), "--route fight-pause", "--frames 1600");
    ASSERT_EQ(0, run.status) << run.output;
    GameRunTest::ExpectCleanOutput(run);
    EXPECT_EQ((std::vector<int>{ 1, 2, 4, 3, 7, 8 }), States(run.output)) << run.output;
    const size_t resigned = run.output.find("-> applicationWillResignActive()");
    ASSERT_NE(std::string::npos, resigned) << run.output;
    EXPECT_NE(std::string::npos, run.output.find("-> applicationDidBecomeActive()", resigned)) << run.output;

    Shot pause, held, resumed;
    ASSERT_TRUE(ReadShot(folder, "pause", pause));
    ASSERT_TRUE(ReadShot(folder, "pause-held", held));
    ASSERT_TRUE(ReadShot(folder, "resumed", resumed));
    const Area inside = { 390, 270, 746, 370 };
    const Area bars[] = { { 88, 40, 290, 60 }, { 848, 40, 1048, 60 } };
    EXPECT_EQ(Size(inside), NearPixels(pause, kPausePanel, inside)) << "the pause box's panel, nothing of the fight inside";
    EXPECT_EQ(Size(inside), NearPixels(held, kPausePanel, inside)) << "the pause box a second later";
    EXPECT_EQ(0, NearPixels(resumed, kPausePanel, inside)) << "the pause box after its button";
    for (const Area& bar : bars)
    {
        EXPECT_EQ(0, NearPixels(pause, kHealth, bar)) << "the fight dimmed around the box";
        EXPECT_EQ(0, GameRunTest::DifferingPixels(pause, held, bar)) << "a health bar changed while paused";
        EXPECT_GT(NearPixels(resumed, kHealth, bar), 1000) << "the fight undimmed after the box";
    }
}
