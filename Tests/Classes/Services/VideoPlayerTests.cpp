#include "Classes/Services/VideoPlayer.h"

#include "Classes/Nerra/HeadlessGLContext.h"
#include "Classes/RunLoop.h"
#include "Kits/SoundKit/SoundKit.h"
#include "Tests/Common/LoopbackHttpServer.h"
#include "Tests/Common/TestSupport.h"
#include "Tools/BuildPaths/BuildPaths.h"
#include "Tools/IntroMovie/IntroMovie.h"

#include <GLES2/gl2.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <random>
#include <thread>

using namespace Nerra;

namespace
{
    struct CountingDelegate : VideoPlayerDelegate
    {
        int ready = 0, finished = 0;
        void onPlayerReady() override { ++ready; }
        void onPlayerDidFinishPlayingVideo() override { ++finished; }
    };

    std::string IntroMoviePath() { return NerraBuild::Path("build") + "/Movies/" + IntroMovie::kIntroMovieFile; }

    std::string ReadFile(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    void WriteFile(const std::string& path, const std::string& bytes)
    {
        std::ofstream out(path, std::ios::binary);
        out << bytes;
    }

    // The texture's first pixel, read through a framebuffer.
    std::vector<uint8_t> TexturePixel(uint32_t texture)
    {
        GLuint framebuffer = 0;
        glGenFramebuffers(1, &framebuffer);
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
        std::vector<uint8_t> pixel(4, 0);
        if (glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE)
            glReadPixels(IntroMovie::kWidth / 2, IntroMovie::kHeight / 2, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel.data());
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glDeleteFramebuffers(1, &framebuffer);
        return pixel;
    }

    void ExpectSecondsColour(uint32_t texture, int second)
    {
        ASSERT_NE(texture, 0u);
        const std::vector<uint8_t> pixel = TexturePixel(texture);
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(pixel[c], IntroMovie::kIntroMovieColours[second][c], 2) << "channel " << c << " of second " << second;
        EXPECT_EQ(pixel[3], 255);
    }

    // Turns of the main run loop until done or the time runs out.
    template<class Done>
    bool PumpUntil(Done done, double seconds)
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

    class VideoPlayerTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            NSRunLoop::currentRunLoop().reset();
            movie = "file://" + IntroMoviePath();
        }
        void TearDown() override
        {
            PumpUntil([] { return false; }, 0.0);
            NSRunLoop::currentRunLoop().reset();
        }
        void Load(VideoPlayer& player, const std::string& url)
        {
            ASSERT_TRUE(player.loadVideo(url));
            ASSERT_TRUE(PumpUntil([&] { return player.readyToPlay(); }, 10)) << url;
        }
        std::string movie;
    };

    class VideoPlayerOnDevice : public VideoPlayerTest, public ::testing::WithParamInterface<bool>
    {
    protected:
        void SetUp() override
        {
            VideoPlayerTest::SetUp();
            std::string error;
            ASSERT_TRUE(CreateHeadlessGLContext(gl, 16, 16, GetParam(), error)) << error;
            if (GetParam() && gl.majorVersion != 3)
                GTEST_SKIP() << "no ES 3 device";
        }
        void TearDown() override
        {
            if (gl.context)
                DestroyHeadlessGLContext(gl);
            VideoPlayerTest::TearDown();
        }
        HeadlessGLContext gl;
    };
}

TEST_F(VideoPlayerTest, LoadsTheMovieThenReportsReady)
{
    VideoPlayer player;
    CountingDelegate delegate;
    player.delegate = &delegate;
    ASSERT_TRUE(player.loadVideo(movie));
    // Before the ready notification nothing plays.
    EXPECT_FALSE(player.playToTexture());
    EXPECT_FALSE(player.setAudioVolume(0.5f));
    EXPECT_EQ(player.player(), nullptr);
    ASSERT_TRUE(PumpUntil([&] { return delegate.ready > 0; }, 10));
    EXPECT_EQ(delegate.ready, 1);
    EXPECT_TRUE(player.readyToPlay());
    EXPECT_NEAR(player.durationSeconds(), IntroMovie::kSeconds, 1.0 / IntroMovie::kFramesPerSecond);
    EXPECT_EQ(player.videoSize().width, IntroMovie::kWidth);
    EXPECT_EQ(player.videoSize().height, IntroMovie::kHeight);
    ASSERT_TRUE(player.setAudioVolume(0.5f));
    ASSERT_EQ(player.player()->currentItem()->audioMix.size(), 1u);
    EXPECT_EQ(player.player()->currentItem()->audioMix[0].second, 0.5f);
    // Whole seconds.
    player.seekTo(2.6f);
    EXPECT_EQ(player.player()->currentTime().seconds(), 3.0);
    player.seekTo(1.4f);
    EXPECT_EQ(player.player()->currentTime().seconds(), 1.0);
    VideoPlayerView view;
    ASSERT_TRUE(player.playToView(&view));
    EXPECT_EQ(view.player.get(), player.player());
    EXPECT_TRUE(player.isPlaying());
    player.pause();
    EXPECT_FALSE(player.isPlaying());
    const double paused = player.player()->currentTime().seconds();
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(player.player()->currentTime().seconds(), paused) << "the clock stands while paused";
    player.resume();
    EXPECT_TRUE(player.isPlaying());
    player.unloadPlayer();
    EXPECT_FALSE(player.readyToPlay());
    EXPECT_EQ(player.durationSeconds(), 0.f);
    EXPECT_EQ(delegate.finished, 0);
}

// The build-time movie into textures: each second's colour at its times, seeking both ways, the same texture
// while the clock stands, and one finish notification at the end.
TEST_P(VideoPlayerOnDevice, DecodesTheIntroMovieIntoTextures)
{
    NerraTest::LogCapture log;
    VideoPlayer player;
    CountingDelegate delegate;
    player.delegate = &delegate;
    Load(player, movie);
    ASSERT_TRUE(player.playToTexture());
    ASSERT_NE(player.reader(), nullptr);
    player.pause();

    player.seekToTimestamp(Kit::CMTimeMakeWithSeconds(0.5, 600));
    const uint32_t first = player.curFrameTexture();
    ExpectSecondsColour(first, 0);
    const int read = player.reader()->framesRead;
    EXPECT_EQ(player.curFrameTexture(), first);
    EXPECT_EQ(player.reader()->framesRead, read) << "the same time reads nothing";

    player.seekToTimestamp(Kit::CMTimeMakeWithSeconds(1.5, 600));
    const uint32_t second = player.curFrameTexture();
    EXPECT_NE(second, first) << "two textures alternate";
    ExpectSecondsColour(second, 1);
    player.seekTo(2);
    ExpectSecondsColour(player.curFrameTexture(), 2);
    player.seekTo(0);
    ExpectSecondsColour(player.curFrameTexture(), 0);

    // Played from near the end: the clock stops at the duration, the reader runs out and the textures go.
    player.seekToTimestamp(Kit::CMTimeMakeWithSeconds(IntroMovie::kSeconds - 0.2, 600));
    player.resume();
    ASSERT_TRUE(PumpUntil([&] { return delegate.finished > 0; }, 10));
    PumpUntil([] { return false; }, 0.2);
    EXPECT_EQ(delegate.finished, 1);
    uint32_t last = 1;
    for (int i = 0; i < 20 && last != 0; ++i)
        last = player.curFrameTexture();
    EXPECT_EQ(last, 0u);
    EXPECT_EQ(glIsTexture(first), GL_FALSE);
    EXPECT_EQ(log.ConsoleText().find("OpenGLES error"), std::string::npos) << log.ConsoleText();
    EXPECT_EQ(log.ConsoleText().find("Error"), std::string::npos) << log.ConsoleText();
}

INSTANTIATE_TEST_SUITE_P(Devices, VideoPlayerOnDevice, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "ES3" : "ES2"; });

// Files that are not movies, or lie about themselves, are refused with their error line or end early; nothing
// hangs or crashes.
TEST_F(VideoPlayerTest, HostileFilesAreRefusedOrEnd)
{
    NerraTest::TemporaryFolder folder;
    std::mt19937 random(346);
    std::string noise(20000, '\0');
    for (char& c : noise)
        c = char(random());
    WriteFile(folder.Join("noise.mp4"), noise);
    // A raw stream whose header claims a picture of 100000 x 100000.
    WriteFile(folder.Join("huge.y4m"), "YUV4MPEG2 W100000 H100000 F30:1 Ip A1:1 C420jpeg\nFRAME\n" + std::string(4096, '\x80'));
    WriteFile(folder.Join("empty.mp4"), "");
    // One that FFmpeg would take, but larger than a movie may be: refused before a frame is read.
    WriteFile(folder.Join("large.y4m"), "YUV4MPEG2 W9000 H9000 F30:1 Ip A1:1 C420jpeg\nFRAME\n" + std::string(4096, '\x80'));
    const struct
    {
        const char* file;
        const char* line;
    } refused[] = {
        {"noise.mp4", "[prepareAsset]Error: cannot open"},
        {"huge.y4m", "[prepareAsset]Error: cannot open"},
        {"large.y4m", "[prepareAsset]Error: the movie's picture of 9000 x 9000 is larger than 8192 x 8192"},
        {"empty.mp4", "[prepareAsset]Error: cannot open"},
        {"missing.mp4", "[prepareAsset]Error: cannot open"},
    };
    for (const auto& c : refused)
    {
        SCOPED_TRACE(c.file);
        NerraTest::LogCapture log;
        VideoPlayer player;
        EXPECT_FALSE(player.loadVideo("file://" + folder.Join(c.file)));
        EXPECT_NE(log.ConsoleText().find(c.line), std::string::npos) << log.ConsoleText();
    }

    // The first part of the movie: it opens, shows what it has and then ends.
    const std::string whole = ReadFile(IntroMoviePath());
    ASSERT_GT(whole.size(), 1000u);
    WriteFile(folder.Join("truncated.mp4"), whole.substr(0, whole.size() / 3));
    HeadlessGLContext gl;
    std::string error;
    ASSERT_TRUE(CreateHeadlessGLContext(gl, 16, 16, false, error)) << error;
    {
        NerraTest::LogCapture log;
        VideoPlayer player;
        Load(player, "file://" + folder.Join("truncated.mp4"));
        ASSERT_TRUE(player.playToTexture());
        player.pause();
        player.seekToTimestamp(Kit::CMTimeMakeWithSeconds(0.2, 600));
        EXPECT_NE(player.curFrameTexture(), 0u);
        // The clock moves on; the reader reads on until the file runs out.
        player.player()->seekToTime(Kit::CMTimeMakeWithSeconds(IntroMovie::kSeconds - 0.1, 600));
        EXPECT_EQ(player.curFrameTexture(), 0u) << "the frames ran out";
        EXPECT_NE(log.ConsoleText().find("[prepareReader]Error: the movie ends at "), std::string::npos)
            << log.ConsoleText();
    }
    DestroyHeadlessGLContext(gl);
}

// Unloading while the reader's thread decodes ahead stops it and frees what it holds (the sanitizer
// watches).
TEST_F(VideoPlayerTest, UnloadingWhileDecodingStopsTheReader)
{
    HeadlessGLContext gl;
    std::string error;
    ASSERT_TRUE(CreateHeadlessGLContext(gl, 16, 16, false, error)) << error;
    for (int round = 0; round < 3; ++round)
    {
        VideoPlayer player;
        Load(player, movie);
        ASSERT_TRUE(player.playToTexture());
        if (round > 0)
        {
            EXPECT_NE(player.curFrameTexture(), 0u);
        }
        player.unloadPlayer();
        EXPECT_EQ(player.reader(), nullptr);
        EXPECT_EQ(player.curFrameTexture(), 0u);
    }
    DestroyHeadlessGLContext(gl);
}

// A movie from a web server plays to a view, but not to a texture; a server that is not there fails the
// loading with its error line.
TEST_F(VideoPlayerTest, RemoteMoviesPlayToAViewOnly)
{
    const std::string bytes = ReadFile(IntroMoviePath());
    NerraTest::LoopbackHttpServer server([&](const NerraTest::HttpRequest&, NerraTest::HttpResponder& responder) {
        responder.Respond(200, "OK", bytes, {{"Content-Type", "video/mp4"}});
    });
    NerraTest::LogCapture log;
    {
        VideoPlayer player;
        Load(player, server.Url("/intro.mp4"));
        EXPECT_FALSE(VideoPlayer::CanPlayToTexture(server.Url("/intro.mp4")));
        EXPECT_NEAR(player.durationSeconds(), IntroMovie::kSeconds, 1.0 / IntroMovie::kFramesPerSecond);
        ASSERT_TRUE(player.playToTexture());
        EXPECT_NE(log.ConsoleText().find("[prepareReader]Error: non-file url. no video to texture.\n"), std::string::npos);
        EXPECT_EQ(player.curFrameTexture(), 0u);
        VideoPlayerView view;
        EXPECT_TRUE(player.playToView(&view));
    }
    const int port = server.Port();
    VideoPlayer player;
    ASSERT_TRUE(player.loadVideo("http://127.0.0.1:1/intro.mp4"));
    ASSERT_TRUE(PumpUntil([&] { return log.ConsoleText().find("[prepareAsset]Error: cannot open http://127.0.0.1:1/") !=
                                       std::string::npos; }, 10)) << log.ConsoleText() << port;
    EXPECT_FALSE(player.readyToPlay());
}

// The movie's sound is resampled to the output's rate and mixed at the set volume: the tone's frequency
// comes out within 1 %, twice as loud at full volume as at half.
TEST_F(VideoPlayerTest, TheSoundPlaysThroughTheOutput)
{
    using namespace FMOD;
    const CaptureDevice::Driver drivers[] = {{"Capture stereo", kSpeakerStereo}};
    CaptureDevice capture(drivers, 1);
    InstallCaptureDevice(&capture);
    System* system = nullptr;
    ASSERT_EQ(kOk, System_Create(&system));
    ASSERT_EQ(kOk, system->init(8, 0, nullptr));
    Kit::SetMovieAudioOutput(system);
    int rate = 0;
    system->getSoftwareFormat(&rate, nullptr, nullptr);
    {
        VideoPlayer player;
        Load(player, movie);
        ASSERT_TRUE(player.setAudioVolume(0.5f));
        VideoPlayerView view;
        ASSERT_TRUE(player.playToView(&view));
        // Let the decoder fill its queue first.
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        capture.Clear();
        unsigned int block = 0;
        int count = 0;
        system->getDSPBufferSize(&block, &count);
        // Mixed about as fast as time passes, as an output device asks.
        for (int part = 0; part < 8; ++part)
        {
            ASSERT_EQ(kOk, capture.Advance(std::max(1, int(rate * 0.05 / block))));
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        const float* samples = capture.Samples();
        const size_t frames = capture.Frames();
        ASSERT_GT(frames, size_t(rate / 4));
        // Zero crossings upwards over the part with sound.
        size_t from = 0;
        while (from < frames && std::fabs(samples[from * 2]) < 1e-3f)
            ++from;
        int crossings = 0;
        size_t firstCrossing = 0, lastCrossing = 0;
        float peak = 0;
        for (size_t i = from + 1; i < frames; ++i)
        {
            // The encoder's start-up lies in the first samples.
            if (i > from + 4096)
                peak = std::max(peak, std::fabs(samples[i * 2]));
            if (samples[(i - 1) * 2] < 0 && samples[i * 2] >= 0)
            {
                if (crossings == 0)
                    firstCrossing = i;
                lastCrossing = i;
                ++crossings;
            }
        }
        ASSERT_GT(crossings, 80);
        const double hz = double(crossings - 1) * rate / double(lastCrossing - firstCrossing);
        EXPECT_NEAR(hz, IntroMovie::kToneHz, IntroMovie::kToneHz * 0.01);
        // At full volume the tone is twice as loud as at half (the mixer's own gain is the same for both).
        ASSERT_TRUE(player.setAudioVolume(1.f));
        capture.Clear();
        ASSERT_EQ(kOk, capture.Advance(std::max(1, int(rate * 0.05 / block))));
        float fullPeak = 0;
        for (size_t i = 0; i < capture.Frames(); ++i)
            fullPeak = std::max(fullPeak, std::fabs(capture.Samples()[i * 2]));
        EXPECT_GT(peak, 0.05f);
        EXPECT_NEAR(fullPeak / peak, 2.f, 0.2f);
        player.unloadPlayer();
    }
    Kit::SetMovieAudioOutput(nullptr);
    EXPECT_EQ(kOk, system->release());
    InstallCaptureDevice(nullptr);
}
