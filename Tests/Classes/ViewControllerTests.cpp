#include "Classes/Nerra/DisplayManager.h"
#include "Classes/Nerra/ShellViews.h"
#include "Classes/UI/NerraView.h"
#include "Classes/UI/SplashScreen.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/Textures/Image/ImageFiles.h"
#include "Tests/Common/TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace Nerra;

TEST(LaunchImage, NamesFollowDeviceScaleAndOrientation)
{
    struct Case
    {
        float os;
        bool pad;
        float height, scale;
        int orientation;
        bool portrait, landscape;
        const char* name;
    };
    const Case cases[] = {
        {7.0f, false, 568.f, 2.f, 1, true, false, "LaunchImage-700-568h@2x"},
        {7.0f, true, 768.f, 1.f, 3, true, true, "LaunchImage-700-Landscape~ipad"},
        {7.0f, true, 1024.f, 2.f, 1, true, true, "LaunchImage-700-Portrait@2x~ipad"},
        {7.0f, true, 768.f, 1.f, 4, true, false, "LaunchImage-700-Portrait~ipad"},   // no landscape image wanted
        {7.0f, true, 1024.f, 1.f, 1, false, true, "LaunchImage-700-Landscape~ipad"},
        {6.1f, false, 480.f, 1.f, 1, true, false, "LaunchImage"},
        {8.0f, false, 480.f, 2.f, 1, true, false, "LaunchImage-700@2x"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LaunchImageName(c.os, c.pad, c.height, c.scale, c.orientation, c.portrait, c.landscape), c.name);
}

TEST(SplashScreen, LoadsTheLaunchImageFromTheBundle)
{
    NerraTest::TemporaryFolder bundle;
    const uint8_t rgba[] = {1, 2, 3, 255, 4, 5, 6, 255};
    std::string error;
    ASSERT_TRUE(WritePNGFile(ImageReference(2, 1, 8, kTexFormatRGBA32, const_cast<uint8_t*>(rgba)),
                             bundle.Join("LaunchImage-700-568h@2x.png")));
    UIScreen screen(320.f, 568.f, 2.f);
    UIScreen::resetScreens();
    UIScreen::setMainScreen(&screen);
    SetMainBundlePath(bundle.Path());
    SetSystemVersion(7.0f);
    GetInfoPlist() = NerraInfoPlist();
    GetInfoPlist().supportedInterfaceOrientations = {"UIInterfaceOrientationPortrait"};

    UIWindow window(screen.bounds(), &screen);
    CreateSplashScreen(&window);
    ASSERT_NE(SplashScreen::Instance(), nullptr);
    EXPECT_EQ(SplashScreen::Instance()->imageName, "LaunchImage-700-568h@2x");
    EXPECT_EQ(SplashScreen::Instance()->imageWidth, 2);
    EXPECT_EQ(window.rootViewController(), SplashScreenController::Instance());
    EXPECT_EQ(SplashScreenController::Instance()->supportedInterfaceOrientations(), 2u);
    EXPECT_TRUE(SplashScreenController::Instance()->prefersStatusBarHidden());   // no key: hidden

    ShowActivityIndicator(SplashScreen::Instance(), 2);
    ASSERT_NE(ActivityIndicator::Instance(), nullptr);
    EXPECT_TRUE(ActivityIndicator::Instance()->animating);
    EXPECT_FLOAT_EQ(ActivityIndicator::Instance()->centerX, 160.f);
    EXPECT_FLOAT_EQ(ActivityIndicator::Instance()->centerY, 284.f);
    HideActivityIndicator();
    EXPECT_EQ(ActivityIndicator::Instance(), nullptr);
    ShowActivityIndicator(SplashScreen::Instance(), -1);
    EXPECT_EQ(ActivityIndicator::Instance(), nullptr);

    // A missing image leaves the splash view empty.
    SetMainBundlePath(bundle.Join("missing"));
    SplashScreen::Instance()->updateOrientation(1);
    EXPECT_TRUE(SplashScreen::Instance()->imagePixels.empty());

    DestroySplashScreen();
    EXPECT_EQ(SplashScreen::Instance(), nullptr);
    EXPECT_EQ(window.rootViewController(), nullptr);
    EXPECT_TRUE(window.subviews().empty());
    SetSystemVersion(8.0f);
    SetMainBundlePath("");
    UIScreen::resetScreens();
}

TEST(StatusBar, PlistKeysDecideHiddenAndStyle)
{
    GetInfoPlist() = NerraInfoPlist();
    EXPECT_TRUE(PrefersStatusBarHiddenFromPlist());
    GetInfoPlist().statusBarHidden = false;
    EXPECT_FALSE(PrefersStatusBarHiddenFromPlist());
    struct Case
    {
        const char* style;
        int answer;
    };
    for (const Case& c : {Case{"UIStatusBarStyleBlackOpaque", 1}, Case{"UIStatusBarStyleBlackTranslucent", 1},
                          Case{"UIStatusBarStyleDefault", 0}, Case{"", 0}})
    {
        GetInfoPlist().statusBarStyle = c.style;
        EXPECT_EQ(PreferredStatusBarStyleFromPlist(), c.answer) << c.style;
    }
    GetInfoPlist() = NerraInfoPlist();
}

TEST(DefaultViewController, RotationFollowsTheRequestedAndAllowedOrientations)
{
    CreateScreenManager();
    ScreenManagerIPhone& screen = GetScreenManager();
    NerraDefaultViewController controller;
    screen.SetAllowedOrientation(kAutorotateToPortrait, true);
    screen.SetAllowedOrientation(kAutorotateToLandscapeLeft, true);

    screen.SetRequestedOrientation(kAutoRotation);
    EXPECT_TRUE(controller.shouldAutorotate());
    EXPECT_EQ(controller.supportedInterfaceOrientations(), 2u | 8u);
    struct Case
    {
        int requested;
        unsigned mask;
    };
    for (const Case& c : {Case{1, 2u}, Case{2, 4u}, Case{3, 8u}, Case{4, 16u}, Case{0, 2u}})
    {
        screen.SetRequestedOrientation(c.requested);
        EXPECT_FALSE(controller.shouldAutorotate());
        EXPECT_EQ(controller.supportedInterfaceOrientations(), c.mask) << c.requested;
    }
    ReleaseScreenManager();
}

TEST(ViewRotation, ATurnToLandscapeSwapsTheBounds)
{
    UIView view(CGRect{0, 0, 320, 568});
    UIViewController portrait;
    RotateViewToOrientation(&view, &portrait, 3);
    EXPECT_FLOAT_EQ(view.bounds().width, 568.f);
    EXPECT_FLOAT_EQ(view.bounds().height, 320.f);
    EXPECT_NEAR(view.transform().b, 1.f, 1e-6);
    // Landscape to the other landscape keeps the shape; back to portrait restores it.
    RotateViewToOrientation(&view, &portrait, 4);
    EXPECT_FLOAT_EQ(view.bounds().width, 568.f);
    RotateViewToOrientation(&view, &portrait, 1);
    EXPECT_FLOAT_EQ(view.bounds().width, 320.f);
    EXPECT_NEAR(view.transform().a, 1.f, 1e-6);
    // Relative to a controller already in landscape, landscape is no turn at all.
    UIViewController landscape;
    landscape.setInterfaceOrientation(3);
    RotateViewToOrientation(&view, &landscape, 3);
    EXPECT_FLOAT_EQ(view.bounds().width, 320.f);
}

TEST(NerraView, LayoutMarksARebuildOnlyWhenTheSizeChanged)
{
    ScreenManagerIPhone::ResetPlatformState();
    NerraView view(CGRect{0, 0, 100, 200}, 2.f);
    EXPECT_EQ(ScreenManagerIPhone::GetPlatformState().systemWidth, 200);
    EXPECT_EQ(ScreenManagerIPhone::GetPlatformState().systemHeight, 400);
    view.layoutSubviews();
    EXPECT_FALSE(view.needsRecreate());
    view.setBounds(CGRect{0, 0, 200, 100});
    view.layoutSubviews();
    EXPECT_TRUE(view.needsRecreate());
    EXPECT_EQ(ScreenManagerIPhone::GetPlatformState().systemWidth, 400);
    // Before graphics are ready a rebuild only clears the mark.
    view.recreateGLESSurface();
    EXPECT_FALSE(view.needsRecreate());
    DisplayManager::Destroy();
}
