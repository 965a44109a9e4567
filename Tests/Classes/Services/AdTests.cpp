/*
 * Tests banner and interstitial ads: where a banner sits, when it is hidden, how an ad action
 * pauses the player, and which events reach scripts. Ad events are not sent when they happen; they
 * wait until DeliverDeferredAdEvents passes them to the installed invoker, which here records
 * "Class.Method" in g_Calls. The fixture empties that list before each test and removes the
 * invoker afterwards.
 */
#include "Classes/Services/AdBanner.h"

#include "Classes/Nerra/ShellGlue.h"
#include "Classes/UI/NerraView.h"
#include "Tests/Classes/ShellTestController.h"
#include "Tests/Common/TestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Nerra;

namespace
{
    std::vector<std::string> g_Calls;
    void Record(const char* className, const char* method) { g_Calls.push_back(std::string(className) + "." + method); }

    class AdTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            g_Calls.clear();
            SetDeferredEventInvoker(Record);
            // Flushes events that an earlier test may have left waiting. They land in g_Calls,
            // which is why it is cleared a second time.
            DeliverDeferredAdEvents();
            g_Calls.clear();
            SetPlayerPause(0);
        }
        void TearDown() override { SetDeferredEventInvoker(nullptr); }
        Kit::UIView parent{480, 320};
    };
}

TEST_F(AdTest, LayoutCodes)
{
    // The parent is 480 x 320. A standard banner at the bottom has its centre at 320 - 25 = 295,
    // and at the top at 25. A medium rectangle on the right has its centre at 480 - 150 = 330. A
    // banner not shown keeps its x and has its centre one full height below the parent: 320 + 50 =
    // 370, or 320 + 250 = 570.
    struct Case
    {
        int type;
        int layout;
        bool shown;
        float x, y;
    } cases[] = {
        // Standard banners (480 wide, 50 high): only bit 0 counts, always centred across.
        {0, 9, true, 240, 295}, {0, 6, true, 240, 25}, {0, 0, true, 240, 25}, {0, -1, true, 240, 200},
        // Medium rectangles (300 x 250).
        {1, 9, true, 240, 195}, {1, 6, true, 330, 160}, {1, 0, true, 150, 125}, {1, 15, true, 100, 200},
        {1, -1, true, 100, 200},
        // Not shown: below the parent's bottom edge.
        {0, 9, false, 240, 370}, {1, 6, false, 330, 570},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << "type " << c.type << " layout " << c.layout);
        NerraADBanner banner(&parent, c.layout, c.type);
        // Each row gets a user position, but only layout -1, and 15 for a medium rectangle, use
        // it. A standard banner takes just the y of 200 and stays centred at x 240.
        banner.positionForUserLayout({100, 200});
        if (c.shown)
            banner.showBanner(true);
        EXPECT_FLOAT_EQ(banner.view()->center.x, c.x);
        EXPECT_FLOAT_EQ(banner.view()->center.y, c.y);
        EXPECT_EQ(banner.view()->superview(), &parent);
    }
    // The banners were destroyed at the end of each pass and took their views out of the parent.
    EXPECT_TRUE(parent.subviews().empty());
}

// The main view's rotation hides a banner and shows it again afterwards, only when it was being shown.
TEST_F(AdTest, BannersHideWhileTheMainViewRotates)
{
    NerraTest::ViewOnlyAppController controller;
    NerraView& view = *controller.nerraView();
    NerraADBanner shown(&parent, 1, 0);
    shown.showBanner(true);
    NerraADBanner hidden(&parent, 1, 0);
    view.willRotateTo(3);
    EXPECT_TRUE(shown.view()->hidden);
    // This banner was never shown, so it is hidden before, during and after the rotation.
    EXPECT_TRUE(hidden.view()->hidden);
    view.didRotate();
    EXPECT_FALSE(shown.view()->hidden);
    EXPECT_TRUE(hidden.view()->hidden);
}

TEST_F(AdTest, FailedBannerMovesOffScreen)
{
    NerraTest::LogCapture log;
    NerraADBanner banner(&parent, 1, 0);
    banner.showBanner(true);
    EXPECT_FLOAT_EQ(banner.view()->center.y, 295);
    banner.view()->failToLoad("no fill");
    EXPECT_FALSE(banner.adVisible());
    // The same place as a banner that was never shown: 320 + 50.
    EXPECT_FLOAT_EQ(banner.view()->center.y, 370);
    EXPECT_NE(log.ConsoleText().find("ADBannerView error: no fill\n"), std::string::npos);
}

// Events raised between frames reach scripts once each at the next delivery, clicked before loaded.
TEST_F(AdTest, BannerLoadedAndClickedInOneFrame)
{
    NerraADBanner banner(&parent, 0, 0);
    DeliverDeferredAdEvents();
    EXPECT_TRUE(g_Calls.empty()); // nothing loads by default
    banner.view()->loadAd();
    EXPECT_TRUE(banner.view()->beginAction(false));
    // The player is paused with state 2 for as long as the action covers the application.
    EXPECT_EQ(GetPlayerPause(), 2);
    banner.view()->finishAction();
    EXPECT_EQ(GetPlayerPause(), 0);
    // With the calls above, this makes two loads and two clicks before any delivery. Repeats
    // merge, so scripts get one call for each kind.
    banner.view()->loadAd();
    banner.view()->beginAction(false);
    banner.view()->finishAction();
    DeliverDeferredAdEvents();
    EXPECT_EQ(g_Calls, (std::vector<std::string>{"ADBannerView.FireBannerWasClicked", "ADBannerView.FireBannerWasLoaded"}));
    g_Calls.clear();
    DeliverDeferredAdEvents();
    EXPECT_TRUE(g_Calls.empty());
}

TEST_F(AdTest, ActionLeavingTheApplicationDoesNotPause)
{
    NerraADBanner banner(&parent, 0, 0);
    // True means that the action leaves the application, so the pause state of 2 seen with false
    // is not set.
    EXPECT_TRUE(banner.view()->beginAction(true));
    EXPECT_EQ(GetPlayerPause(), 0);
}

TEST_F(AdTest, InterstitialShowLoadFailAndReload)
{
    NerraTest::LogCapture log;
    Kit::UIViewController root;
    for (bool autoReload : {true, false})
    {
        SCOPED_TRACE(autoReload);
        NerraInterstitialAd ad(&root, autoReload);
        Kit::ADInterstitialAd* first = ad.view();
        ASSERT_NE(first, nullptr);
        first->loadAd();
        DeliverDeferredAdEvents();
        EXPECT_EQ(g_Calls, (std::vector<std::string>{"ADInterstitialAd.FireInterstitialWasLoaded"}));
        g_Calls.clear();
        // A failure replaces the ad with a new one.
        first->failToLoad("timed out");
        ASSERT_NE(ad.view(), nullptr);
        // From here on the old pointer is only compared, never followed.
        EXPECT_NE(ad.view(), first);
        EXPECT_NE(log.ConsoleText().find("ADInterstitialAd error: timed out\n"), std::string::npos);
        ad.show();
        EXPECT_EQ(GetPlayerPause(), 2);
        EXPECT_EQ(ad.view()->presentCount, 1);
        ad.view()->finishAction();
        EXPECT_EQ(GetPlayerPause(), 0);
        // Once a shown ad is finished, a new one takes its place only with automatic reload.
        // Without it there is no view until reloadAD is called.
        EXPECT_EQ(ad.view() != nullptr, autoReload);
        if (!autoReload)
        {
            ad.reloadAD();
            EXPECT_NE(ad.view(), nullptr);
        }
    }
}
