// The game selection's routes, played as ./run.sh plays the game (Tools/SampleData/run-game.sh --route): the
// challenge list refreshed by a pull, a challenge row opened and a user found by the search and challenged, each
// checked by its frames' pixels, its log and the stand-in's request log. The view is 1136 x 640 pixels, y from the top, one pixel a UI unit. The list is
// clipped to 420 x 300 pixels from (358, 190) to (778, 490), below the tabs (rivals selected) and the captions.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include "Tests/Common/TestSupport.h"
#include "Tests/Runtime/Player/GameRunTestSupport.h"

namespace
{
    using GameRunTest::Area;
    using GameRunTest::BodiesOf;
    using GameRunTest::Colour;
    using GameRunTest::Heard;
    using GameRunTest::HeardInOrder;
    using GameRunTest::Near;
    using GameRunTest::NearPixels;
    using GameRunTest::ReadShot;
    using GameRunTest::RunGame;
    using GameRunTest::RunResult;
    using GameRunTest::Shot;
    using GameRunTest::States;
    using GameRunTest::WhitePixels;

    // The sprites' fills (Content/Sprites), drawn unlit: the pull header's band, the even row's background, the
    // selected tab (rivals) and the other one, and the selection's flat backdrop.
    constexpr Colour kHeaderBand = { 150 / 255.0f, 90 / 255.0f, 200 / 255.0f };
    constexpr Colour kRowEven = { 225 / 255.0f, 228 / 255.0f, 236 / 255.0f };
    constexpr Colour kRowOdd = { 205 / 255.0f, 212 / 255.0f, 226 / 255.0f };
    constexpr Colour kRowRim = { 150 / 255.0f, 160 / 255.0f, 180 / 255.0f };
    // The row's own texts' dark ink.
    constexpr Colour kRowInk = { 40 / 255.0f, 48 / 255.0f, 68 / 255.0f };
    constexpr Colour kTabSelected = { 240 / 255.0f, 190 / 255.0f, 60 / 255.0f };
    constexpr Colour kTabNormal = { 70 / 255.0f, 110 / 255.0f, 170 / 255.0f };
    constexpr Colour kBackdrop = { 34 / 255.0f, 85 / 255.0f, 136 / 255.0f };

    constexpr Area kList = { 358, 190, 778, 490 };
    constexpr Area kTabs = { 378, 105, 758, 155 };
    // The second row's name (the first row holds 120 pixels from the clip's top, the name 25 above a row's middle).
    constexpr Area kSecondRowName = { 445, 333, 545, 357 };

    // The opponent overlay's panel, its name field's typed text and its result row; the choice popup's panel.
    constexpr Colour kOverlayPanel = { 28 / 255.0f, 60 / 255.0f, 100 / 255.0f };
    constexpr Colour kTypedText = { 32 / 255.0f, 40 / 255.0f, 56 / 255.0f };
    constexpr Colour kResultRow = { 70 / 255.0f, 120 / 255.0f, 180 / 255.0f };
    constexpr Colour kPopupPanel = { 52 / 255.0f, 44 / 255.0f, 84 / 255.0f };

    int Count(const std::vector<std::string>& heard, const std::string& request)
    {
        return int(std::count(heard.begin(), heard.end(), request));
    }

    int RowPixels(const Shot& shot, const Area& area)
    {
        return NearPixels(shot, kRowEven, area) + NearPixels(shot, kRowOdd, area);
    }

    void ExpectCleanRun(const RunResult& run, const std::vector<int>& states = { 1, 2, 4, 3 })
    {
        ASSERT_EQ(0, run.status) << run.output;
        EXPECT_TRUE(GameRunTest::LogsNoError(run));
        EXPECT_EQ(states, States(run.output)) << run.output;
        EXPECT_EQ(std::string::npos, run.output.find("input script line")) << run.output;
    }
}

// A 300-pixel pull on the list: while the finger is down the header's band shows above the row, inside the clip;
// lifted beyond the header, the list is asked of the server once more (not answered from the kept list), and
// the new answer's row (Nova's) shows below Rin's.
TEST(SelectionRoute, APullShowsTheHeaderAndRefreshesTheListWithOneRequest)
{
    NerraTest::TemporaryFolder folder;
    const RunResult run = RunGame(folder.Path(), "--route challenges-refresh", "--frames 700");
    ExpectCleanRun(run);
    const std::vector<std::string> heard = Heard(folder.Join("requests.log"));
    EXPECT_EQ(2, Count(heard, "GET /users/u-1/challenges/")) << "the first load and the pull's refresh";
    EXPECT_TRUE(HeardInOrder(heard, { "GET /users/u-1", "GET /users/u-1/challenges/", "GET /users/u-1/challenges/" }));

    Shot list, pulled, refreshed;
    ASSERT_TRUE(ReadShot(folder, "list", list));
    ASSERT_TRUE(ReadShot(folder, "pulled", pulled));
    ASSERT_TRUE(ReadShot(folder, "refreshed", refreshed));
    EXPECT_EQ(0, NearPixels(list, kHeaderBand, { 0, 0, 1136, 640 })) << "the header before the pull";
    EXPECT_GT(NearPixels(pulled, kHeaderBand, kList), 15000) << "the header's band while pulled";
    EXPECT_EQ(0, NearPixels(pulled, kHeaderBand, { 0, 0, 1136, kList.y0 })) << "the header above the list's clip";
    EXPECT_EQ(0, NearPixels(refreshed, kHeaderBand, { 0, 0, 1136, 640 })) << "the header once the list settled";
    // The header's anchor, applied once on the first pull, holds its edges on the clip's left and right sides.
    const size_t anchored = run.output.find("AnchorToParent: ");
    ASSERT_NE(std::string::npos, anchored) << run.output;
    EXPECT_EQ(anchored, run.output.rfind("AnchorToParent: ")) << "anchored more than once";
    const std::string line = run.output.substr(anchored, run.output.find('\n', anchored) - anchored);
    EXPECT_NE(std::string::npos, line.find(" anchored to List")) << line;
    EXPECT_GT(NearPixels(pulled, kHeaderBand, { kList.x0, kList.y0, kList.x0 + 12, kList.y1 }), 40) << "its left edge";
    EXPECT_GT(NearPixels(pulled, kHeaderBand, { kList.x1 - 12, kList.y0, kList.x1, kList.y1 }), 40) << "its right edge";

    // One row before the refresh, two after: the new row's name printed where the list had its backdrop.
    EXPECT_EQ(0, RowPixels(list, kSecondRowName)) << "a second row before the refresh";
    EXPECT_GT(RowPixels(refreshed, { 600, 320, 680, 420 }), 6000) << "the second row's background";
    EXPECT_GT(NearPixels(refreshed, kRowInk, kSecondRowName), 40) << "the new row's name";
    EXPECT_EQ(0, NearPixels(list, kRowInk, kSecondRowName)) << "a second row's name before the refresh";
}

// The opened row (320 pixels) is taller than the list's clip (300): it starts at the clip's top and is cut at its
// bottom; nothing of it is drawn over the captions or the tabs, whose colours are those of the closed list. The
// details show the opponent's statistics, asked of the server once; a second tap closes the row.
TEST(SelectionRoute, AnOpenedRowStaysInsideTheListsClip)
{
    NerraTest::TemporaryFolder folder;
    const RunResult run = RunGame(folder.Path(), "--route open-row", "--frames 700");
    ExpectCleanRun(run);
    EXPECT_EQ(1, Count(Heard(folder.Join("requests.log")), "GET /stats/ref-4"));

    Shot closed, opened, again;
    ASSERT_TRUE(ReadShot(folder, "closed", closed));
    ASSERT_TRUE(ReadShot(folder, "opened", opened));
    ASSERT_TRUE(ReadShot(folder, "closed-again", again));
    const Area aboveClip = { kList.x0, 186, kList.x1, kList.y0 };
    const Area belowClip = { kList.x0, kList.y1, kList.x1, kList.y1 + 30 };
    for (const Shot* shot : { &closed, &opened, &again })
    {
        EXPECT_EQ(0, RowPixels(*shot, aboveClip)) << "a row above the list's clip";
        EXPECT_EQ(0, RowPixels(*shot, belowClip)) << "a row below the list's clip";
        EXPECT_EQ(NearPixels(closed, kTabSelected, kTabs), NearPixels(*shot, kTabSelected, kTabs)) << "the rivals tab";
        EXPECT_EQ(NearPixels(closed, kTabNormal, kTabs), NearPixels(*shot, kTabNormal, kTabs)) << "the friends tab";
    }
    EXPECT_GT(NearPixels(closed, kTabSelected, kTabs), 6000);
    // Opened, the row fills the clip from its top edge (its rim 2 pixels) to its bottom edge; closed it ends 120
    // pixels down.
    EXPECT_GT(RowPixels(opened, { 600, kList.y0 + 2, 680, kList.y0 + 6 }), 200) << "the row at the clip's top";
    // Its top rim on the clip's first rows: the row is not laid out from above the clip and cut there.
    EXPECT_GT(NearPixels(opened, kRowRim, { 600, kList.y0, 680, kList.y0 + 2 }), 100) << "the opened row's top rim";
    EXPECT_GT(RowPixels(opened, { 600, kList.y1 - 6, 680, kList.y1 }), 300) << "the row at the clip's bottom";
    EXPECT_GT(NearPixels(opened, kRowInk, { 380, 335, 520, 365 }), 40) << "the details' first caption";
    // Closing lays the row out again at its open height and its height tween shrinks it back to the closed one:
    // a row whose tween did not run still reaches the clip's bottom in the second closed shot.
    for (const Shot* shot : { &closed, &again })
    {
        EXPECT_GT(RowPixels(*shot, { 600, kList.y0 + 2, 680, kList.y0 + 6 }), 200) << "the closed row at the clip's top";
        EXPECT_EQ(0, RowPixels(*shot, { 600, 340, 680, 490 })) << "the closed row's details";
        EXPECT_GT(NearPixels(*shot, kBackdrop, { 600, 340, 680, 490 }), 11000) << "the backdrop below the closed row";
    }
}

// The search typed with the keyboard: a failed search for "zed" says in the status line that nobody was found;
// then "mir", Backspace, "ra" and Return send one search for "mira"; its one user shows in a row of the
// overlay's list. A tap on the row asks first: the choice popup's panel covers the overlay
// (none of the overlay's row or labels inside it) over the dimmed view; "No" closes it and sends nothing, "Yes"
// sends the one challenge request for that user and the flow goes on to the fighter pick.
TEST(SelectionRoute, ASearchedUserIsChallengedAfterAYes)
{
    NerraTest::TemporaryFolder folder;
    const RunResult run = RunGame(folder.Path(), "--route user-search", "--frames 900");
    ExpectCleanRun(run, { 1, 2, 4, 3, 5 });
    const std::vector<std::string> heard = Heard(folder.Join("requests.log"));
    int searches = 0;
    for (const std::string& request : heard)
        searches += request.rfind("GET /user-search/", 0) == 0 ? 1 : 0;
    EXPECT_EQ(2, searches) << ::testing::PrintToString(heard);
    EXPECT_TRUE(HeardInOrder(heard, { "GET /user-search/zed", "GET /user-search/mira" }));
    const std::vector<std::string> sent = BodiesOf(folder.Join("requests.log"), "POST /users/u-1/created-challenges");
    ASSERT_EQ(1u, sent.size()) << "one challenge, after the yes";
    EXPECT_NE(std::string::npos, sent[0].find("\"ref-7\"")) << sent[0];
    EXPECT_TRUE(HeardInOrder(heard, { "GET /user-search/mira", "POST /users/u-1/created-challenges" }));

    Shot failed, typed, results, question, answeredNo, again;
    ASSERT_TRUE(ReadShot(folder, "search-failed", failed));
    EXPECT_GT(WhitePixels(failed, 400, 165, 736, 195), 200) << "the status line after the failed search";
    EXPECT_EQ(0, NearPixels(failed, kResultRow, { 370, 222, 766, 278 })) << "a result of the failed search";
    ASSERT_TRUE(ReadShot(folder, "typed", typed));
    ASSERT_TRUE(ReadShot(folder, "results", results));
    ASSERT_TRUE(ReadShot(folder, "question", question));
    ASSERT_TRUE(ReadShot(folder, "answered-no", answeredNo));
    ASSERT_TRUE(ReadShot(folder, "question-again", again));
    // The name field (300 x 50 at the top of the overlay) prints the typed name in its dark ink.
    EXPECT_GT(NearPixels(typed, kTypedText, { 420, 97, 716, 143 }), 150) << "the typed name";
    EXPECT_GT(NearPixels(typed, kOverlayPanel, { 360, 300, 776, 540 }), 90000) << "the overlay's panel";
    // The result row (400 x 60 from the top of the overlay's list, at 220) with the user's name.
    EXPECT_GT(NearPixels(results, kResultRow, { 370, 222, 766, 278 }), 18000) << "the result row";
    EXPECT_GT(WhitePixels(results, 520, 235, 620, 265), 40) << "the result's name";

    for (const Shot* shot : { &question, &again })
    {
        EXPECT_TRUE(Near(shot->At(568, 320), kPopupPanel) || WhitePixels(*shot, 420, 300, 716, 340) > 0)
            << "the popup's panel at its centre";
        // Between the title and the message, where the overlay's row and labels would show through: the panel alone.
        EXPECT_EQ(60 * 480, NearPixels(*shot, kPopupPanel, { 330, 210, 810, 270 })) << "the popup's panel over the overlay";
        EXPECT_GT(WhitePixels(*shot, 440, 300, 700, 340), 100) << "the question";
        // The dimmer darkens the view outside the panel: the overlay's panel is drawn darker than its fill.
        EXPECT_EQ(0, NearPixels(*shot, kOverlayPanel, { 350, 75, 785, 95 })) << "the overlay undimmed";
    }
    EXPECT_EQ(0, NearPixels(answeredNo, kPopupPanel, { 310, 100, 826, 578 })) << "the popup after the no";
    EXPECT_GT(NearPixels(answeredNo, kResultRow, { 370, 222, 766, 278 }), 18000) << "the overlay after the no";
}

// The popups the game selection reaches: the tip's message popup (its flat panel, 400 x 440 from 140 to 580) and
// the choice popup before a challenge (its own panel, 520 x 480 from 100 to 580). Each shows its panel over the
// list with nothing of the screen inside it, darkens the view around it, and goes with its button, the view
// undimmed again.
TEST(SelectionRoute, ThePopupsShowAboveTheScreenAndCloseWithTheirButtons)
{
    NerraTest::TemporaryFolder folder;
    const RunResult run = RunGame(folder.Path(), "--route popups", "--frames 700");
    ExpectCleanRun(run);
    EXPECT_EQ(0, Count(Heard(folder.Join("requests.log")), "POST /users/u-1/created-challenges")) << "a challenge after a no";

    Shot selection, tip, tipClosed, choice, choiceClosed;
    ASSERT_TRUE(ReadShot(folder, "selection", selection));
    ASSERT_TRUE(ReadShot(folder, "tip", tip));
    ASSERT_TRUE(ReadShot(folder, "tip-closed", tipClosed));
    ASSERT_TRUE(ReadShot(folder, "choice", choice));
    ASSERT_TRUE(ReadShot(folder, "choice-closed", choiceClosed));
    const int tabsShown = NearPixels(selection, kTabSelected, kTabs);
    ASSERT_GT(tabsShown, 6000);

    struct Case
    {
        const char* name;
        const Shot& open;
        const Shot& closed;
        Colour panel;
        Area inside;  // the panel between its title and its message, where the list's row lies
    };
    const Case cases[] = {
        { "the tip's message popup", tip, tipClosed, kBackdrop, { 380, 200, 756, 300 } },
        { "the choice popup", choice, choiceClosed, kPopupPanel, { 330, 210, 810, 290 } },
    };
    for (const Case& c : cases)
    {
        const int area = (c.inside.x1 - c.inside.x0) * (c.inside.y1 - c.inside.y0);
        EXPECT_EQ(area, NearPixels(c.open, c.panel, c.inside)) << c.name << ": the panel with no screen pixel inside";
        EXPECT_GT(WhitePixels(c.open, 380, 300, 756, 340), 100) << c.name << ": its message";
        EXPECT_EQ(0, NearPixels(c.open, kTabSelected, kTabs)) << c.name << ": the tabs undimmed around it";
        EXPECT_LT(NearPixels(c.closed, c.panel, c.inside), area / 2) << c.name << ": still shown";
    }
    EXPECT_EQ(tabsShown, NearPixels(tipClosed, kTabSelected, kTabs)) << "the tabs once the tip's popup closed";
    EXPECT_GT(RowPixels(tipClosed, { 600, 192, 680, 300 }), 6000) << "the list once the tip's popup closed";
    EXPECT_GT(NearPixels(choiceClosed, kResultRow, { 370, 222, 766, 278 }), 18000) << "the overlay after the no";
}
