// The system's popup in the game, played as ./run.sh plays it (Tools/SampleData/run-game.sh --route native-popup):
// the settings page's version line opens it, the player draws it over the frame with the screen dimmed, and a
// tap on its second button or Return answers the game's callback. The view is 1136 x 640 pixels, y from the top.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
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
    using GameRunTest::Occurrences;

    // The popup's panel (270 x 121 points at the view's centre, two pixels a point) and its fill.
    constexpr Area kPanel = { 298, 198, 838, 440 };
    constexpr Colour kPanelFill = { 244 / 255.0f, 244 / 255.0f, 246 / 255.0f };
    // The band between the message and the buttons: the panel's fill alone, over the middle of the page.
    constexpr Area kPanelBand = { 310, 316, 826, 348 };
    // The settings page's back ("frame_panel"), under the popup, and its switches' thumbs ("button_main").
    constexpr Colour kSettingsBack = { 40 / 255.0f, 44 / 255.0f, 60 / 255.0f };
    constexpr Colour kThumb = { 230 / 255.0f, 150 / 255.0f, 44 / 255.0f };
    constexpr Area kMusicThumb = { 670, 165, 702, 195 };
}

// The version line's popup shows its panel over the page, with nothing of the page inside it and the screen
// dimmed around it. A tap on its second button (over the page's "Account" button, which hears nothing) closes it
// and the game's callback hears that button, "Visit our page", and opens the game's page; the popup opened again
// is answered by Return with the same button. On OpenGL ES 2 and 3.
TEST(NativePopupRoute, TheVersionPopupIsDrawnOverThePageAndAnsweredByItsSecondButtonAndByReturn)
{
    // On both devices.
    for (const std::string device : { "", "--gles3 " })
    {
        SCOPED_TRACE(device.empty() ? "OpenGL ES 2" : "OpenGL ES 3");
        NerraTest::TemporaryFolder folder;
        const RunResult run = RunGame(folder.Path(), device + "--route native-popup");
        ASSERT_EQ(0, run.status) << run.output;
        GameRunTest::ExpectCleanOutput(run);

        const std::string answered = "SettingsScreen: the version popup was answered with \"Visit our page\"";
        EXPECT_EQ(2, Occurrences(run.output, answered)) << run.output;
        EXPECT_EQ(0, Occurrences(run.output, "SettingsScreen: the version popup was answered with \"OK\""));
        EXPECT_EQ(2, Occurrences(run.output, "OpenURL: https://nerra.example/")) << run.output;
        const size_t first = run.output.find(answered);
        ASSERT_NE(std::string::npos, first);
        EXPECT_NE(std::string::npos, run.output.find("OpenURL: https://nerra.example/", first)) << "the page opened after the answer";

        // The popup and the page it opens send nothing to the game server: only the start's requests.
        std::vector<std::string> heard = GameRunTest::Heard(folder.Join("requests.log"));
        std::sort(heard.begin(), heard.end());
        EXPECT_EQ((std::vector<std::string>{ "GET /gamedata/0", "GET /shop/catalogue", "GET /users/u-1" }), heard);

        Shot popup, afterTap, afterReturn;
        ASSERT_TRUE(ReadShot(folder, "popup", popup));
        ASSERT_TRUE(ReadShot(folder, "answered", afterTap));
        ASSERT_TRUE(ReadShot(folder, "returned", afterReturn));

        const int panelArea = Size(kPanel);
        // The fill, less its title, message, buttons' captions and lines.
        EXPECT_GT(NearPixels(popup, kPanelFill, kPanel), panelArea * 8 / 10) << "the popup's panel";
        EXPECT_EQ(Size(kPanelBand), NearPixels(popup, kPanelFill, kPanelBand)) << "the page through the popup's panel";
        EXPECT_GT(NearPixels(afterTap, kSettingsBack, kPanelBand), Size(kPanelBand) / 2) << "the page under the panel";
        EXPECT_EQ(0, NearPixels(popup, kThumb, { 0, 0, 1136, 640 })) << "an undimmed thumb beside the popup";
        // Around it the screen is the page's, dimmed to 0.6.
        for (const Area& beside : { kMusicThumb, Area{ 1060, 200, 1100, 215 } })
            for (int y = beside.y0; y < beside.y1; y += 5)
                for (int x = beside.x0; x < beside.x1; x += 5)
                    for (int c = 0; c < 3; ++c)
                        EXPECT_NEAR(popup.At(x, y)[c], afterTap.At(x, y)[c] * 0.6, 2.0) << x << ", " << y;

        for (const Shot* closed : { &afterTap, &afterReturn })
        {
            EXPECT_EQ(0, NearPixels(*closed, kPanelFill, kPanelBand)) << "the popup after its answer";
            // Still the switches' page: the tap on the popup did not reach the "Account" button below it.
            EXPECT_GT(NearPixels(*closed, kThumb, kMusicThumb), 600) << "the music switch's thumb";
            EXPECT_GT(NearPixels(*closed, kSettingsBack, { 380, 300, 420, 340 }), 1500) << "the page's back";
        }
    }
}
