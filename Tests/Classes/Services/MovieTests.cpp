#include "Classes/Services/FullScreenMovie.h"

#include "Classes/Nerra/ShellGlue.h"
#include "Classes/RunLoop.h"
#include "Classes/UI/Keyboard.h"
#include "Runtime/Platform/Platform.h"
#include "Classes/Nerra/HeadlessGLContext.h"
#include "Tests/Classes/ShellTestController.h"
#include "Tests/Common/TestSupport.h"
#include "Tools/BuildPaths/BuildPaths.h"
#include "Tools/IntroMovie/IntroMovie.h"

#include <GLES2/gl2.h>
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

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
        // A bundle whose Data/Raw holds the build's intro movie and a file of noise.
        void UseBundleWithMovie()
        {
            std::filesystem::create_directories(bundle.Join("Data/Raw"));
            std::filesystem::copy_file(NerraBuild::Path("build") + "/Movies/" + IntroMovie::kIntroMovieFile,
                                       bundle.Join("Data/Raw/intro.mp4"));
            std::ofstream(bundle.Join("Data/Raw/noise.mp4"), std::ios::binary) << std::string(5000, '\x5a');
            // The movie with its video's codec named "zzzz", which no decoder takes.
            std::ifstream in(bundle.Join("Data/Raw/intro.mp4"), std::ios::binary);
            std::string bytes((std::istreambuf_iterator<char>(in)), {});
            const size_t codec = bytes.find("avc1", 40);
            if (codec != std::string::npos)
                bytes.replace(codec, 4, "zzzz");
            std::ofstream(bundle.Join("Data/Raw/unknown-codec.mp4"), std::ios::binary) << bytes;
            SetApplicationBundlePath(bundle.Path());
        }
        template<class Done>
        static bool PumpUntil(Done done, double seconds)
        {
            const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
            while (!done())
            {
                if (std::chrono::steady_clock::now() > until)
                    return false;
                NSRunLoop::currentRunLoop().runOnce();
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
            return true;
        }
        NerraTest::TemporaryFolder bundle;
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
    UseBundleWithMovie();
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
    EXPECT_EQ(player->contentURL(), "file://" + bundle.Join("Data/Raw/intro.mp4"));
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

    EXPECT_NEAR(player->duration(), IntroMovie::kSeconds, 1.0 / IntroMovie::kFramesPerSecond);
    // Played from near its end, the movie ends by itself.
    NerraTest::LogCapture log;
    player->setCurrentPlaybackTime(IntroMovie::kSeconds - 0.2);
    ASSERT_TRUE(PumpUntil([] { return !MoviePlayerContext::isPlaying(); }, 10));
    EXPECT_EQ(log.ConsoleText().find("Error"), std::string::npos) << log.ConsoleText();
    EXPECT_EQ(GetPlayerPause(), 0);
    EXPECT_FALSE(MoviePlayerContext::isPlaying());
    EXPECT_EQ(MoviePlayerContext::currentPlayingContext(), nullptr);
    EXPECT_EQ(app.rootViewController().dismissCount, 1);
    EXPECT_TRUE(app.statusBarHidden);
    KeyboardDelegate::Destroy();
}

// A movie that is missing, not a movie, or of a codec no decoder takes ends at once with its error line, once.
TEST_F(FullScreenMovieTest, AMovieThatCannotPlayEndsAtOnce)
{
    UseBundleWithMovie();
    Kit::UIApplication& app = Kit::UIApplication::sharedApplication();
    const struct
    {
        const char* file;
        std::string line;
    } cases[] = {
        {"missing.mp4", "cannot open " + bundle.Join("Data/Raw/missing.mp4")},
        {"noise.mp4", "cannot open " + bundle.Join("Data/Raw/noise.mp4")},
        {"unknown-codec.mp4", "no decoder for the none stream"},
    };
    for (const auto& c : cases)
    {
        const char* file = c.file;
        SCOPED_TRACE(file);
        NerraTest::LogCapture log;
        ASSERT_TRUE(PlayFullScreenMovie(file, kRed, 2, 1));
        EXPECT_EQ(GetPlayerPause(), 2);
        NSRunLoop::currentRunLoop().runOnce();
        EXPECT_EQ(GetPlayerPause(), 0);
        EXPECT_FALSE(MoviePlayerContext::isPlaying());
        EXPECT_TRUE(app.rootViewController().presented.empty());
        // The ended movie leaves no touch catcher behind.
        EXPECT_TRUE(app.keyWindow().subviews().empty());
        const std::string text = log.ConsoleText();
        const std::string line = "[moviePlayBackDidFinish]Error: " + c.line;
        EXPECT_NE(text.find(line), std::string::npos) << text;
        EXPECT_EQ(text.find(line), text.rfind(line)) << "reported once";
        NSRunLoop::currentRunLoop().runOnce();
    }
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
    UseBundleWithMovie();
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
        ASSERT_TRUE(PlayFullScreenMovie("intro.mp4", kRed, c.mode, 0));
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

TEST(FullScreenMovieRect, ScalingModes)
{
    // A 4:3 movie of 120 x 90 in a 16:9 view and in a 3:4 one.
    const struct
    {
        int mode;
        float viewW, viewH;
        float rect[4];
    } cases[] = {
        {0, 320, 180, {100, 45, 120, 90}},    // none: its own size, centred
        {1, 320, 180, {40, 0, 240, 180}},     // aspect fit: bars left and right
        {2, 320, 180, {0, -30, 320, 240}},    // aspect fill: cut at the top and bottom
        {3, 320, 180, {0, 0, 320, 180}},      // fill: stretched
        {1, 90, 120, {0, 26.25f, 90, 67.5f}}, // aspect fit in a tall view: bars above and below
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.mode);
        float rect[4];
        MovieRectForScalingMode(c.mode, c.viewW, c.viewH, 120, 90, rect);
        for (int i = 0; i < 4; ++i)
            EXPECT_FLOAT_EQ(rect[i], c.rect[i]) << i;
    }
}

namespace
{
    class FullScreenMovieOnDevice : public FullScreenMovieTest, public ::testing::WithParamInterface<bool>
    {
    };

    std::vector<uint8_t> PixelAt(int x, int y)
    {
        std::vector<uint8_t> pixel(4, 0);
        glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel.data());
        return pixel;
    }
}

// The playing movie fills the view in aspect fit over its background colour, a picture of the clock's time.
TEST_P(FullScreenMovieOnDevice, DrawsTheMovieOverTheWholeView)
{
    UseBundleWithMovie();
    HeadlessGLContext gl;
    std::string error;
    ASSERT_TRUE(CreateHeadlessGLContext(gl, 160, 90, GetParam(), error)) << error;
    if (GetParam() && gl.majorVersion != 3)
        GTEST_SKIP() << "no ES 3 device";
    NerraTest::LogCapture log;
    EXPECT_FALSE(DrawFullScreenMovie(0, 160, 90)) << "no movie, nothing drawn";
    const Nerra::ColorRGBA32 grey{0, 0, 255, 255};
    ASSERT_TRUE(PlayFullScreenMovie("intro.mp4", grey, 3, 1));
    NSRunLoop::currentRunLoop().runOnce();
    Kit::MPMoviePlayerController* player = Kit::GetMediaPlayerSettings().lastPlayer;
    ASSERT_NE(player, nullptr);
    player->pause();
    for (int second : {0, 1, 3})
    {
        SCOPED_TRACE(second);
        player->setCurrentPlaybackTime(second + 0.5);
        ASSERT_TRUE(DrawFullScreenMovie(0, 160, 90));
        // The 4:3 picture is 120 pixels wide in the middle; the bars show the background.
        for (int x : {30, 80, 129})
        {
            const std::vector<uint8_t> pixel = PixelAt(x, 45);
            for (int c = 0; c < 3; ++c)
                EXPECT_NEAR(pixel[c], IntroMovie::kIntroMovieColours[second][c], 2) << x << " channel " << c;
        }
        for (int x : {2, 17, 142, 157})
            EXPECT_EQ(PixelAt(x, 45), (std::vector<uint8_t>{0, 0, 255, 255})) << x;
    }
    StopCurrentMovie();
    EXPECT_FALSE(DrawFullScreenMovie(0, 160, 90));
    EXPECT_EQ(log.ConsoleText().find("OpenGLES error"), std::string::npos) << log.ConsoleText();
    DestroyHeadlessGLContext(gl);
}

INSTANTIATE_TEST_SUITE_P(Devices, FullScreenMovieOnDevice, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "ES3" : "ES2"; });
