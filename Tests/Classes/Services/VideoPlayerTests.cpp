#include "Classes/Services/VideoPlayer.h"

#include "Classes/Nerra/HeadlessGLContext.h"
#include "Classes/RunLoop.h"
#include "Tests/Common/TestSupport.h"

#include <GLES2/gl2.h>
#include <gtest/gtest.h>

using namespace Nerra;

namespace
{
    struct CountingDelegate : VideoPlayerDelegate
    {
        int ready = 0, finished = 0;
        void onPlayerReady() override { ++ready; }
        void onPlayerDidFinishPlayingVideo() override { ++finished; }
    };

    class VideoPlayerTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            std::string error;
            haveGL = CreateHeadlessGLContext(gl, 16, 16, false, error);
            NSRunLoop::currentRunLoop().reset();
            Kit::GetMediaLibrary().assets.clear();
            asset = std::make_shared<Kit::AVURLAsset>();
            asset->url = "file:///media/clip.mp4";
            asset->naturalWidth = 2.9f;
            asset->naturalHeight = 1;
            asset->duration = {90, 30};
            asset->audioTrackIDs = {3, 4};
            // Frames at 0.0, 0.5, 1.0 and 1.5 s, each two pixels of BGRA.
            for (int i = 0; i < 4; ++i)
                asset->frames.push_back({{i, 2}, {uint8_t(10 * i), 0, 200, 255, 1, 2, 3, 255}});
            Kit::GetMediaLibrary().assets.push_back(asset);
        }
        void TearDown() override
        {
            if (haveGL)
                DestroyHeadlessGLContext(gl);
            Kit::GetMediaLibrary().assets.clear();
            NSRunLoop::currentRunLoop().reset();
        }
        void Load(VideoPlayer& player, const std::string& url)
        {
            ASSERT_TRUE(player.loadVideo(url));
            NSRunLoop::currentRunLoop().runOnce();
        }
        HeadlessGLContext gl;
        bool haveGL = false;
        Kit::AVURLAssetRef asset;
    };
}

TEST_F(VideoPlayerTest, LoadsThenReportsReady)
{
    VideoPlayer player;
    CountingDelegate delegate;
    player.delegate = &delegate;
    EXPECT_FALSE(player.loadVideo("file:///media/missing.mp4"));
    ASSERT_TRUE(player.loadVideo(asset->url));
    // Before the ready notification nothing plays.
    EXPECT_FALSE(player.playToTexture());
    EXPECT_FALSE(player.setAudioVolume(0.5f));
    EXPECT_EQ(player.player(), nullptr);
    NSRunLoop::currentRunLoop().runOnce();
    EXPECT_EQ(delegate.ready, 1);
    EXPECT_TRUE(player.readyToPlay());
    EXPECT_FLOAT_EQ(player.durationSeconds(), 3.f);
    EXPECT_FLOAT_EQ(player.videoSize().width, 2.9f);
    ASSERT_TRUE(player.setAudioVolume(0.5f));
    player.seekTo(2.6f);
    EXPECT_EQ(player.player()->currentTime.seconds(), 3.0);
    player.seekTo(1.4f);
    EXPECT_EQ(player.player()->currentTime.seconds(), 1.0);
    VideoPlayerView view;
    ASSERT_TRUE(player.playToView(&view));
    EXPECT_EQ(view.player.get(), player.player());
    EXPECT_TRUE(player.isPlaying());
    player.pause();
    EXPECT_FALSE(player.isPlaying());
    player.resume();
    EXPECT_TRUE(player.isPlaying());
    player.playerItemDidReachEnd();
    EXPECT_EQ(delegate.finished, 1);
    player.unloadPlayer();
    EXPECT_FALSE(player.readyToPlay());
    EXPECT_EQ(player.durationSeconds(), 0.f);
}

TEST_F(VideoPlayerTest, FailuresAreReported)
{
    NerraTest::LogCapture log;
    Kit::AVURLAssetRef remote = std::make_shared<Kit::AVURLAsset>(*asset);
    remote->url = "http://example.invalid/clip.mp4";
    Kit::AVURLAssetRef broken = std::make_shared<Kit::AVURLAsset>(*asset);
    broken->url = "file:///media/broken.mp4";
    broken->playable = false;
    Kit::GetMediaLibrary().assets.push_back(remote);
    Kit::GetMediaLibrary().assets.push_back(broken);
    {
        VideoPlayer player;
        Load(player, broken->url);
        EXPECT_FALSE(player.readyToPlay());
        EXPECT_NE(log.ConsoleText().find("[prepareAsset]Error: Item cannot be played\n"), std::string::npos);
    }
    // A URL that is not a file plays to a view, but not to a texture.
    VideoPlayer player;
    Load(player, remote->url);
    EXPECT_FALSE(VideoPlayer::CanPlayToTexture(remote->url));
    ASSERT_TRUE(player.playToTexture());
    EXPECT_NE(log.ConsoleText().find("[prepareReader]Error: non-file url. no video to texture.\n"), std::string::npos);
    EXPECT_EQ(player.curFrameTexture(), 0u);
}

// Frames become textures as the player's clock passes them; two textures alternate; the same time gives the
// same texture without reading; the end of the stream answers 0.
TEST_F(VideoPlayerTest, FramesToAlternatingTextures)
{
    if (!haveGL)
        GTEST_SKIP() << "no GL context";
    NerraTest::LogCapture log;
    VideoPlayer player;
    Load(player, asset->url);
    ASSERT_TRUE(player.playToTexture());
    ASSERT_NE(player.reader(), nullptr);
    Kit::AVPlayer* av = player.player();

    // The reader keeps one frame ahead: at each time the first frame after it is shown.
    av->currentTime = {1, 10};   // 0.1 s: the frame at 0.5
    const uint32_t first = player.curFrameTexture();
    EXPECT_NE(first, 0u);
    const int read = player.reader()->framesRead;
    EXPECT_EQ(player.curFrameTexture(), first);
    EXPECT_EQ(player.reader()->framesRead, read);

    av->currentTime = {6, 10};   // 0.6 s: the frame at 1.0
    const uint32_t second = player.curFrameTexture();
    EXPECT_NE(second, 0u);
    EXPECT_NE(second, first);
    av->currentTime = {11, 10};  // 1.1 s: the frame at 1.5, in the first texture again
    EXPECT_EQ(player.curFrameTexture(), first);

    av->currentTime = {20, 10};  // past the last frame
    EXPECT_EQ(player.curFrameTexture(), 0u);
    EXPECT_EQ(glIsTexture(first), GL_FALSE);
    EXPECT_EQ(log.ConsoleText().find("OpenGLES error"), std::string::npos) << log.ConsoleText();
}
