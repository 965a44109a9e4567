#include "Classes/Services/FullScreenMovie.h"

#include "Classes/Nerra/ShellGlue.h"
#include "Classes/RunLoop.h"
#include "Classes/UI/Keyboard.h"
#include "Runtime/Platform/Platform.h"
#include "Tests/Classes/ShellTestController.h"

#include <gtest/gtest.h>

using namespace Nerra;

namespace
{
    class FullScreenMovieTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            Kit::UIApplication::sharedApplication().reset();
            Kit::GetMediaPlayerSettings() = Kit::MediaPlayerSettings();
            NSRunLoop::currentRunLoop().reset();
            SetPlayerPause(0);
            SetApplicationBundlePath("/opt/game.app");
        }
        void TearDown() override
        {
            StopCurrentMovie();
            NSRunLoop::currentRunLoop().runOnce();
            NSRunLoop::currentRunLoop().reset();
        }
        const Nerra::ColorRGBA32 kRed{255, 0, 0, 51};
    };
}

TEST_F(FullScreenMovieTest, AddressesOfPathsAndURLs)
{
    struct Case
    {
        const char* path;
        const char* address;
        bool isURL;
    } cases[] = {
        {"intro.mp4", "file:///opt/game.app/Data/Raw/intro.mp4", false},
        {"/intro.mp4", "file:///opt/game.app/intro.mp4", false},
        {"clips/a b.mov", "file:///opt/game.app/Data/Raw/clips/a b.mov", false},
        {"http://example.invalid/m.mp4", "http://example.invalid/m.mp4", true},
        {"file:///tmp/x.mp4", "file:///tmp/x.mp4", true},
    };
    for (const Case& c : cases)
    {
        bool isURL = !c.isURL;
        EXPECT_EQ(MovieAddressForPath(c.path, isURL), c.address);
        EXPECT_EQ(isURL, c.isURL) << c.path;
    }
}

// With a decoder the movie plays until it ends: the player is paused meanwhile and resumes when the
// controller's view disappears; the status bar returns to the Info.plist state.
TEST_F(FullScreenMovieTest, MoviePausesPlayerUntilItEnds)
{
    Kit::GetMediaPlayerSettings().decoderAvailable = true;
    Kit::UIApplication& app = Kit::UIApplication::sharedApplication();
    app.infoStatusBarHidden = true;
    // The game's keyboard is up when the movie starts: the movie hides it.
    NerraTest::ViewOnlyAppController controller;
    KeyboardShow(0, true, false, false, false, "name", "");
    NSRunLoop::currentRunLoop().runOnce();
    ASSERT_TRUE(KeyboardIsActive());
    ASSERT_TRUE(PlayFullScreenMovie("intro.mp4", kRed, 1, 2));
    EXPECT_EQ(GetPlayerPause(), 2);
    EXPECT_TRUE(MoviePlayerContext::isPlaying());
    EXPECT_FALSE(KeyboardIsActive());
    // Presented on the next turn, not inside the call.
    EXPECT_EQ(app.rootViewController().presentCount, 0);
    NSRunLoop::currentRunLoop().runOnce();
    ASSERT_EQ(app.rootViewController().presentCount, 1);
    Kit::MPMoviePlayerController* player = Kit::GetMediaPlayerSettings().lastPlayer;
    ASSERT_NE(player, nullptr);
    EXPECT_EQ(player->contentURL(), "file:///opt/game.app/Data/Raw/intro.mp4");
    EXPECT_EQ(player->controlStyle, 1);
    EXPECT_EQ(player->scalingMode, 2);
    EXPECT_FLOAT_EQ(player->backgroundColor[0], 1.f);
    EXPECT_FLOAT_EQ(player->backgroundColor[3], 0.2f);
    EXPECT_TRUE(player->isPlaying());
    // A second request while playing changes nothing.
    EXPECT_TRUE(PlayFullScreenMovie("other.mp4", kRed, 0, 0));
    NSRunLoop::currentRunLoop().runOnce();
    EXPECT_EQ(app.rootViewController().presentCount, 1);
    // A route change pauses the movie; the context plays it again.
    player->changeAudioRoute();
    EXPECT_TRUE(player->isPlaying());
    EXPECT_EQ(GetPlayerPause(), 2);

    player->reachEnd();
    EXPECT_EQ(GetPlayerPause(), 0);
    EXPECT_FALSE(MoviePlayerContext::isPlaying());
    EXPECT_EQ(MoviePlayerContext::currentPlayingContext(), nullptr);
    EXPECT_EQ(app.rootViewController().dismissCount, 1);
    EXPECT_TRUE(app.statusBarHidden);
    KeyboardDelegate::Destroy();
}

TEST_F(FullScreenMovieTest, WithoutDecoderTheMovieEndsAtOnce)
{
    Kit::UIApplication& app = Kit::UIApplication::sharedApplication();
    ASSERT_TRUE(PlayFullScreenMovie("intro.mp4", kRed, 2, 1));
    EXPECT_EQ(GetPlayerPause(), 2);
    NSRunLoop::currentRunLoop().runOnce();
    EXPECT_EQ(GetPlayerPause(), 0);
    EXPECT_FALSE(MoviePlayerContext::isPlaying());
    EXPECT_TRUE(app.rootViewController().presented.empty());
    // The ended movie leaves no touch catcher behind.
    EXPECT_TRUE(app.keyWindow().subviews().empty());
}

TEST_F(FullScreenMovieTest, FailedControllerLeavesPlayerRunning)
{
    Kit::GetMediaPlayerSettings().controllersCanBeCreated = false;
    ASSERT_TRUE(PlayFullScreenMovie("intro.mp4", kRed, 0, 1));
    EXPECT_EQ(GetPlayerPause(), 2);
    NSRunLoop::currentRunLoop().runOnce();
    EXPECT_EQ(GetPlayerPause(), 0);
    EXPECT_FALSE(MoviePlayerContext::isPlaying());
    EXPECT_EQ(Kit::UIApplication::sharedApplication().rootViewController().presentCount, 0);
}

TEST_F(FullScreenMovieTest, ControlModesAndTouches)
{
    Kit::GetMediaPlayerSettings().decoderAvailable = true;
    Kit::UIApplication& app = Kit::UIApplication::sharedApplication();
    struct Case
    {
        int mode;
        int style;
        bool cancelOnTouch;
    } cases[] = {{0, 2, false}, {1, 1, false}, {2, 0, true}, {3, 0, false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mode);
        ASSERT_TRUE(PlayFullScreenMovie("m.mp4", kRed, c.mode, 0));
        NSRunLoop::currentRunLoop().runOnce();
        ASSERT_TRUE(MoviePlayerContext::isPlaying());
        EXPECT_EQ(Kit::GetMediaPlayerSettings().lastPlayer->controlStyle, c.style);
        ASSERT_EQ(app.keyWindow().subviews().size(), c.cancelOnTouch ? 1u : 0u);
        if (c.cancelOnTouch)
        {
            static_cast<CancelMovieView*>(app.keyWindow().subviews()[0])->touchesEnded();
            EXPECT_FALSE(MoviePlayerContext::isPlaying());
            EXPECT_EQ(GetPlayerPause(), 0);
        }
        else
        {
            // Resigning the active state ends it.
            StopCurrentMovie();
            EXPECT_FALSE(MoviePlayerContext::isPlaying());
        }
        EXPECT_TRUE(app.keyWindow().subviews().empty());
    }
    // Modes out of range are refused.
    EXPECT_FALSE(PlayFullScreenMovie("m.mp4", kRed, 4, 0));
    EXPECT_FALSE(PlayFullScreenMovie("m.mp4", kRed, 0, -1));
    EXPECT_FALSE(MoviePlayerContext::isPlaying());
    // An empty path does nothing.
    EXPECT_TRUE(PlayFullScreenMovie("", kRed, 0, 0));
    EXPECT_FALSE(MoviePlayerContext::isPlaying());
}
