/*
 * Checks how screen requests, device rotation and platform calls change the screen managers. The
 * iPhone manager keeps its requests and orientation in static platform state, so the fixture
 * resets that state and the installed device calls before it creates a manager. Requests are
 * stored first and show in the reported size only after UpdateSystemResolution delivers the view's
 * size. The base class is tested apart through CountingScreenManager, whose immediate change is
 * recorded instead of carried out.
 */
#include "Runtime/Platform/Platform.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/Platform/Platform.h"
#include "Tests/Common/SettingsTestSupport.h"

#include <gtest/gtest.h>

#include <string>

using namespace Nerra;

namespace
{
    class ScreenManagerTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            // The platform state, the device calls and the idle timer are not part of the manager
            // object, so releasing it would not clear what an earlier test left in them.
            ScreenManagerIPhone::ResetPlatformState();
            SetScreenDeviceCalls(ScreenDeviceCalls());
            ::SetIdleTimerEnabled(true);
            CreateScreenManager();
        }
        void TearDown() override { ReleaseScreenManager(); }

        // Returns a reference to the live state, so each call sees the latest changes.
        static const ScreenPlatformState& State() { return ScreenManagerIPhone::GetPlatformState(); }
    };

    // Counts the calls of slot 4.
    class CountingScreenManager : public ScreenManager
    {
    public:
        bool SetResolutionImmediate(int width, int height, bool fullScreen, int refreshRate) override
        {
            ++calls;
            lastWidth = width;
            lastHeight = height;
            lastFullScreen = fullScreen;
            lastRefreshRate = refreshRate;
            // The base class compares a later request with this member. If it were not updated
            // here, a request for the mode already in use would call this method again.
            m_FullScreen = fullScreen;
            return true;
        }
        int calls = 0;
        int lastWidth = 0, lastHeight = 0, lastRefreshRate = 0;
        bool lastFullScreen = false;
    };
}

TEST_F(ScreenManagerTest, RequestsAreStoredInTheShapeOfTheOrientation)
{
    struct Case
    {
        int requestedOrientation;
        int currentOrientation;   // what the view reported, used for automatic rotation
        int width, height;
        int storedWidth, storedHeight;
    };
    // The longer side is put along the requested orientation: 1024 x 768 asked in portrait is
    // stored as 768 x 1024, while 768 x 1024 stays as it is. With automatic rotation the
    // orientation the view last reported decides.
    const Case cases[] = {
        {kPortrait, kPortrait, 1024, 768, 768, 1024},
        {kPortraitUpsideDown, kPortrait, 1024, 768, 768, 1024},
        {kPortrait, kPortrait, 768, 1024, 768, 1024},
        {kLandscapeLeft, kLandscapeLeft, 768, 1024, 1024, 768},
        {kLandscapeRight, kLandscapeRight, 1024, 768, 1024, 768},
        {kAutoRotation, kLandscapeLeft, 768, 1024, 1024, 768},
        {kAutoRotation, kPortrait, 1024, 768, 768, 1024},
        {kPortrait, kPortrait, 0, 768, 0, 768},     // a side of 0 clears the request as given
        {kPortrait, kPortrait, -1, -1, -1, -1},
    };
    for (const Case& c : cases)
    {
        // Clears the previous case's request, which the next report of the view could otherwise
        // turn.
        ScreenManagerIPhone::ResetPlatformState();
        const bool landscape = c.currentOrientation >= kLandscapeLeft;
        // The reported size has the shape of the reported orientation, since a mismatch would make
        // the manager choose another orientation. It comes before the request because automatic
        // rotation depends on it.
        ScreenManagerIPhone::UpdateSystemResolution(landscape ? 200 : 100, landscape ? 100 : 200, c.currentOrientation);
        GetScreenManager().SetRequestedOrientation(c.requestedOrientation);
        GetScreenManager().RequestResolution(c.width, c.height, true, -1);
        EXPECT_EQ(State().requestedRenderingWidth, c.storedWidth) << c.requestedOrientation << " " << c.width;
        EXPECT_EQ(State().requestedRenderingHeight, c.storedHeight) << c.requestedOrientation << " " << c.width;
    }
}

TEST_F(ScreenManagerTest, TurningTheDeviceSwapsTheStoredRequestAndFixesTheOrientation)
{
    ScreenManagerIPhone& screen = GetScreenManager();
    screen.SetRequestedOrientation(kPortrait);
    ScreenManagerIPhone::UpdateSystemResolution(640, 1136, kPortrait);
    screen.RequestResolution(1024, 768, true, -1);
    EXPECT_EQ(State().requestedRenderingWidth, 768);
    EXPECT_EQ(screen.GetWidth(), 640);   // until the view reports again

    ScreenManagerIPhone::UpdateSystemResolution(1136, 640, kLandscapeLeft);
    EXPECT_EQ(screen.GetScreenOrientation(), kLandscapeLeft);
    // The view's report turns the stored 768 x 1024 into 1024 x 768, even though portrait was the
    // requested orientation, and the screen takes that size.
    EXPECT_EQ(State().requestedRenderingWidth, 1024);
    EXPECT_EQ(State().requestedRenderingHeight, 768);
    EXPECT_EQ(screen.GetWidth(), 1024);
    EXPECT_EQ(screen.GetHeight(), 768);

    // Asking for portrait again swaps the request back.
    screen.SetRequestedOrientation(kPortraitUpsideDown);
    // The stored request turns at once here, without waiting for the view.
    EXPECT_EQ(State().requestedRenderingWidth, 768);
    EXPECT_EQ(State().requestedOrientation, kPortraitUpsideDown);

    struct Case
    {
        int w, h, content, current;
    };
    // When the size and the reported orientation disagree, the size wins. On a wide screen 1
    // becomes 3 and 2 becomes 4; on a tall one 3 becomes 2 and 4 becomes 1. The last two cases
    // agree and stay unchanged.
    for (const Case& c : {Case{1136, 640, 1, 3}, Case{1136, 640, 2, 4}, Case{640, 1136, 3, 2}, Case{640, 1136, 4, 1},
                          Case{640, 1136, 1, 1}, Case{1136, 640, 4, 4}})
    {
        ScreenManagerIPhone::UpdateSystemResolution(c.w, c.h, c.content);
        EXPECT_EQ(screen.GetScreenOrientation(), c.current) << c.w << "x" << c.h << " " << c.content;
    }

    // Without a request the screen is the system size; the surface then sets it.
    screen.RequestResolution(-1, -1, true, -1);
    ScreenManagerIPhone::UpdateSystemResolution(640, 1136, kPortrait);
    EXPECT_EQ(screen.GetWidth(), 640);
    EXPECT_EQ(screen.GetHeight(), 1136);
    ScreenManagerIPhone::SetScreenSizeFromSurface(320, 568);
    EXPECT_EQ(screen.GetWidth(), 320);
    EXPECT_EQ(screen.GetCurrentResolution().refreshRate, 60);
    EXPECT_EQ(screen.GetCurrentResolution().height, 568);
}

TEST(ScreenManagerBase, ApplyingRequestsCallsTheImmediateChangeOnlyWhenNeeded)
{
    CountingScreenManager screen;
    // With nothing requested there is nothing to apply, and the result says so.
    EXPECT_FALSE(screen.ApplyRequestedResolution());

    screen.RequestResolution(800, 600, true, 50);
    EXPECT_TRUE(screen.ApplyRequestedResolution());
    EXPECT_EQ(screen.calls, 1);
    EXPECT_EQ(screen.lastWidth, 800);
    EXPECT_TRUE(screen.lastFullScreen);
    EXPECT_EQ(screen.lastRefreshRate, 50);
    // Applying uses the request up: its fields return to -1, which means no request, so the second
    // call below finds nothing. Full screen needs this third value besides on and off.
    EXPECT_EQ(screen.GetRequestedWidth(), -1);
    EXPECT_EQ(screen.GetRequestedFullScreen(), -1);
    EXPECT_FALSE(screen.ApplyRequestedResolution());

    // Full screen asked without a size: applied on its own, and only when it changes the state.
    screen.RequestResolution(-1, -1, true, -1);
    // True means that a request was handled, not that something changed; the call count below
    // stays at 1.
    EXPECT_TRUE(screen.ApplyRequestedResolution());
    EXPECT_EQ(screen.calls, 1);   // already full screen
    screen.RequestResolution(-1, -1, false, -1);
    EXPECT_TRUE(screen.ApplyRequestedResolution());
    EXPECT_EQ(screen.calls, 2);
    EXPECT_FALSE(screen.lastFullScreen);
    // The request gave no refresh rate, and the -1 reaches the immediate change as 0.
    EXPECT_EQ(screen.lastRefreshRate, 0);

    // Sizes are rounded to the nearest whole number: 99.6 becomes 100 and 10.4 becomes 10.
    screen.SetSize(99.6f, 10.4f);
    EXPECT_EQ(screen.GetWidth(), 100);
    EXPECT_EQ(screen.GetHeight(), 10);
    EXPECT_EQ(screen.GetCurrentResolution().refreshRate, 0);
    EXPECT_EQ(screen.GetSleepTimeout(), -1);
}

TEST_F(ScreenManagerTest, SleepTimeoutAndDensityComeFromThePlatform)
{
    ScreenManagerIPhone& screen = GetScreenManager();
    // Nothing installed: no idle timer to switch, no density.
    EXPECT_EQ(screen.GetSleepTimeout(), -1);
    screen.SetSleepTimeout(0);
    EXPECT_EQ(screen.GetSleepTimeout(), -1);
    EXPECT_EQ(screen.GetDPI(), 0.f);

    // The calls are plain function pointers. Installing them takes effect on the manager that
    // already exists.
    ScreenDeviceCalls calls;
    calls.isIdleTimerEnabled = &::IsIdleTimerEnabled;
    calls.setIdleTimerEnabled = &::SetIdleTimerEnabled;
    calls.deviceDPI = &::GetDeviceDPI;
    SetScreenDeviceCalls(calls);
    // The result depends on whether the idle timer runs: 15 when it does, -1 when it does not.
    // Setting 0 below therefore reads back as 15.
    EXPECT_EQ(screen.GetSleepTimeout(), 15);
    screen.SetSleepTimeout(-1);
    EXPECT_FALSE(::IsIdleTimerEnabled());
    EXPECT_EQ(screen.GetSleepTimeout(), -1);
    screen.SetSleepTimeout(0);
    EXPECT_TRUE(::IsIdleTimerEnabled());
    EXPECT_EQ(screen.GetSleepTimeout(), 15);
    ::SetIdleTimerEnabled(false);
    // The timer was switched behind the manager's back, and the answer follows, so the manager
    // asks the platform each time and keeps no copy.
    EXPECT_EQ(screen.GetSleepTimeout(), -1);
    ::SetIdleTimerEnabled(true);
    EXPECT_EQ(screen.GetDPI(), ::GetDeviceDPI());
    EXPECT_GT(screen.GetDPI(), 0.f);
}

TEST_F(ScreenManagerTest, SettingTheOrientationDirectlyOnlyWarns)
{
    ScreenManagerIPhone::UpdateSystemResolution(100, 200, kPortrait);
    // The whole output is compared, so anything else printed to stdout before the capture ends
    // fails the test.
    testing::internal::CaptureStdout();
    GetScreenManager().SetScreenOrientation(kLandscapeLeft);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "DO NOT CALL ScreenManagerIPhone::SetScreenOrientation\n");
    EXPECT_EQ(GetScreenManager().GetScreenOrientation(), kPortrait);
}

namespace
{
    // A plain function pointer cannot carry an object, so the count is a global and the test has
    // to reset it.
    int g_RotationAttempts = 0;
    void CountRotationAttempt() { ++g_RotationAttempts; }
}

TEST_F(ScreenManagerTest, OrientationsFromThePlayerSettings)
{
    ScreenDeviceCalls calls;
    calls.attemptRotationToDeviceOrientation = &CountRotationAttempt;
    SetScreenDeviceCalls(calls);
    g_RotationAttempts = 0;

    NerraTest::ScopedPlayerSettings scoped;
    // The reference leads into scoped, which has to stay alive as long as the settings are used.
    PlayerSettings& settings = *scoped;
    settings.allowedAutorotateToPortrait = true;
    settings.allowedAutorotateToPortraitUpsideDown = false;
    settings.allowedAutorotateToLandscapeRight = true;
    settings.allowedAutorotateToLandscapeLeft = false;
    ScreenManagerIPhone& screen = GetScreenManager();
    screen.EnableOrientationsFromPlayerSettings();
    EXPECT_EQ(screen.GetAllowedOrientations(), kAutorotateToPortrait | kAutorotateToLandscapeRight);
    // Four attempts, although just two of the four orientations are allowed.
    EXPECT_EQ(g_RotationAttempts, 4);
    EXPECT_TRUE(screen.IsOrientationEnabled(kAutorotateToLandscapeRight));
    EXPECT_FALSE(screen.IsOrientationEnabled(kAutorotateToLandscapeLeft));

    struct Case
    {
        int setting, orientation;
    };
    // Settings count from 0 and orientations from 1, and the two landscape values are crossed:
    // setting 2 gives 4, while 3 gives 3.
    for (const Case& c : {Case{0, 1}, Case{1, 2}, Case{2, 4}, Case{3, 3}})
    {
        screen.SetRequestedOrientationFromSetting(c.setting);
        EXPECT_EQ(screen.GetRequestedOrientation(), c.orientation) << c.setting;
    }
    // 7 is no valid setting, and the orientation is still the 3 left by the last case above.
    screen.SetRequestedOrientationFromSetting(7);
    EXPECT_EQ(screen.GetRequestedOrientation(), 3);
}

TEST_F(ScreenManagerTest, LowerResBlitTextureIsMadeOnceAndOwnsNoPixels)
{
    // The manager owns the texture and hands out the same object each time, so it has to be held
    // by reference.
    LowerResBlitTexture& texture = GetScreenManager().GetLowerResBlitTexture();
    EXPECT_EQ(&texture, &GetScreenManager().GetLowerResBlitTexture());
    texture.SetSize(320, 200);
    EXPECT_EQ(texture.GetDataWidth(), 320);
    EXPECT_EQ(texture.GetDataHeight(), 200);
    // The texel size is the inverse of the size just set: 1 / 320 across and 1 / 200 down.
    EXPECT_FLOAT_EQ(texture.GetTexelSizeX(), 1.f / 320.f);
    EXPECT_FLOAT_EQ(texture.GetTexelSizeY(), 1.f / 200.f);
    EXPECT_EQ(texture.GetDimension(), 2);
    EXPECT_EQ(texture.CountMipmaps(), 1);
    // The size was set, yet the upload reports 0.
    EXPECT_EQ(texture.UploadTexture(), 0);
}
