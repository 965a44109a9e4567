// The settings page of home's menu hub as a player meets it (Tools/SampleData/run-game.sh over this build), with
// the mix the sound kit writes (--audio-wav). hub-settings turns the music off, then the sound effects: from
// then on the mix is silent, also through the tab taps that sound with the effects on. Played again on the
// settings that run left (a restart, run-game.sh --keep-settings), the page shows both switches off, home
// starts in silence, and the page's taps turn the music on again. Between the runs the page's language list
// chooses French: home's tab captions and the hub's buttons change at once and stay French after the restart.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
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

    // The mix: 32-bit float samples, interleaved, at its rate.
    struct Mix
    {
        std::vector<float> samples;
        int channels = 0;
        int rate = 0;

        double Seconds(size_t sample) const { return double(sample) / double(channels) / double(rate); }
    };

    ::testing::AssertionResult ReadMix(const std::string& path, Mix& mix)
    {
        std::ifstream in(path, std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (bytes.size() < 12 || bytes.compare(0, 4, "RIFF") != 0 || bytes.compare(8, 4, "WAVE") != 0)
            return ::testing::AssertionFailure() << path << " is no WAV file";
        const auto word = [&](size_t at, int size) {
            uint32_t value = 0;
            std::memcpy(&value, bytes.data() + at, size_t(size));
            return value;
        };
        int format = 0, bits = 0;
        for (size_t at = 12; at + 8 <= bytes.size();)
        {
            const size_t size = word(at + 4, 4);
            if (bytes.compare(at, 4, "fmt ") == 0 && size >= 16)
            {
                format = int(word(at + 8, 2));
                mix.channels = int(word(at + 10, 2));
                mix.rate = int(word(at + 12, 4));
                bits = int(word(at + 22, 2));
            }
            else if (bytes.compare(at, 4, "data") == 0)
            {
                const size_t count = std::min(size, bytes.size() - at - 8) / sizeof(float);
                mix.samples.resize(count);
                std::memcpy(mix.samples.data(), bytes.data() + at + 8, count * sizeof(float));
            }
            at += 8 + size + (size & 1);
        }
        if (format != 3 || bits != 32 || mix.channels < 1 || mix.rate <= 0)
            return ::testing::AssertionFailure() << path << ": format " << format << ", " << bits << " bits";
        return ::testing::AssertionSuccess();
    }

    // The first and the last sample above the level (the sample count when none is).
    size_t FirstAbove(const Mix& mix, float level)
    {
        for (size_t i = 0; i < mix.samples.size(); ++i)
            if (std::fabs(mix.samples[i]) > level)
                return i;
        return mix.samples.size();
    }

    size_t LastAbove(const Mix& mix, float level)
    {
        for (size_t i = mix.samples.size(); i > 0; --i)
            if (std::fabs(mix.samples[i - 1]) > level)
                return i - 1;
        return mix.samples.size();
    }

    // Silence: no sample above a thousandth of full scale.
    constexpr float kSilence = 0.001f;

    // A switch's thumb (the menus' orange) near its place: the music switch's row at 180, the effects' at 235;
    // a thumb is on at 686 and off at 658.
    int ThumbPixels(const Shot& shot, int x, int y)
    {
        return NearPixels(shot, Colour{ 230 / 255.0f, 150 / 255.0f, 40 / 255.0f }, Area{ x - 10, y - 10, x + 10, y + 10 });
    }
    constexpr int kOn = 686, kOff = 658, kMusicRow = 180, kEffectsRow = 235;

    // Home's profile and gear tab captions (toolkit-localised labels on the top bar) and the hub's shop button.
    constexpr Area kProfileCaption{ 390, 30, 466, 60 }, kGearCaption{ 500, 30, 586, 60 }, kShopCaption{ 1044, 338, 1120, 364 };
}

TEST(HubSettingsRoute, TheSwitchesSilenceTheMixAndARestartKeepsThemOff)
{
    NerraTest::TemporaryFolder folder;
    const RunResult first = RunGame(folder.Path(), "--route hub-settings", "--frames 500 --audio-wav '" + folder.Join("first.wav") + "'");
    ASSERT_EQ(0, first.status) << first.output;
    GameRunTest::ExpectCleanOutput(first);
    Shot musicOff, soundOff;
    ASSERT_TRUE(ReadShot(folder, "hub-music-off", musicOff));
    ASSERT_TRUE(ReadShot(folder, "hub-sound-off", soundOff));
    EXPECT_GT(ThumbPixels(musicOff, kOn, kEffectsRow), 100) << "the effects still on";
    EXPECT_GT(ThumbPixels(soundOff, kOff, kMusicRow), 100) << "the music off";
    EXPECT_GT(ThumbPixels(soundOff, kOff, kEffectsRow), 100) << "the effects off";
    EXPECT_LT(ThumbPixels(soundOff, kOn + 10, kEffectsRow), 20);

    Mix played;
    ASSERT_TRUE(ReadMix(folder.Join("first.wav"), played));
    // The title's and home's loops are heard until the switches; from the last sound on, the mix stays silent
    // for the rest of the run: the 170 frames (over 5 seconds of game time, mixed in real time at least as long
    // on this build) of the effects switch and three tab taps.
    const size_t start = FirstAbove(played, 0.1f);
    const size_t last = LastAbove(played, kSilence);
    ASSERT_LT(start, played.samples.size()) << "nothing was heard before the switches";
    ASSERT_LT(last, played.samples.size());
    EXPECT_GT(played.Seconds(played.samples.size() - last), 3.0)
        << "sound until " << played.Seconds(last) << " s of " << played.Seconds(played.samples.size()) << " s";

    // The language list opens with the three languages over the page; French chosen, the captions change.
    Shot english, languages, french;
    ASSERT_TRUE(ReadShot(folder, "hub-settings-again", english));
    ASSERT_TRUE(ReadShot(folder, "hub-languages", languages));
    ASSERT_TRUE(ReadShot(folder, "hub-french", french));
    // The dimmer lies over all of home (its top bar's challenges button too), under the page (its first page button).
    const Colour button{ 230 / 255.0f, 150 / 255.0f, 40 / 255.0f };
    EXPECT_LT(NearPixels(english, button, Area{ 630, 30, 770, 70 }), 50) << "home's challenges button undimmed";
    EXPECT_GT(NearPixels(english, button, Area{ 410, 356, 546, 384 }), 1500) << "the page's first page button dimmed";

    // The list opens upwards: its framed back covers the account page's button (its orange below its caption)
    // while it is open.
    const auto accountFace = [](const Shot& shot) {
        return NearPixels(shot, Colour{ 230 / 255.0f, 150 / 255.0f, 40 / 255.0f }, Area{ 600, 380, 720, 386 });
    };
    EXPECT_GT(accountFace(english), 400) << "the account page's button before the tap";
    EXPECT_LT(accountFace(languages), 40) << "the open list over it";
    EXPECT_GT(GameRunTest::WhitePixels(languages, 600, 380, 700, 398), 60) << "the list's last name";
    EXPECT_GT(accountFace(french), 400) << "the list closed";
    for (const Area& caption : { kProfileCaption, kGearCaption, kShopCaption })
        EXPECT_GT(GameRunTest::DifferingPixels(english, french, caption), 40) << "a caption at " << caption.x0 << ", " << caption.y0;

    // The restart: the switches read back off, home starts silent (its loop and its coin counter's source
    // mute), and the page's taps turn the music on again.
    const RunResult second = RunGame(folder.Path(), "--route hub-settings --keep-settings",
        "--frames 500 --audio-wav '" + folder.Join("second.wav") + "'");
    ASSERT_EQ(0, second.status) << second.output;
    GameRunTest::ExpectCleanOutput(second);
    Shot restored, musicOn;
    ASSERT_TRUE(ReadShot(folder, "hub-settings", restored));
    ASSERT_TRUE(ReadShot(folder, "hub-music-off", musicOn));
    EXPECT_GT(ThumbPixels(restored, kOff, kMusicRow), 100) << "the music off after the restart";
    EXPECT_GT(ThumbPixels(restored, kOff, kEffectsRow), 100) << "the effects off after the restart";
    EXPECT_GT(ThumbPixels(musicOn, kOn, kMusicRow), 100) << "the music on again";
    for (const Area& caption : { kProfileCaption, kGearCaption, kShopCaption })
        EXPECT_EQ(0, GameRunTest::DifferingPixels(restored, french, caption)) << "French kept, at " << caption.x0 << ", " << caption.y0;

    Mix replayed;
    ASSERT_TRUE(ReadMix(folder.Join("second.wav"), replayed));
    const size_t heard = FirstAbove(replayed, kSilence);
    ASSERT_LT(heard, replayed.samples.size()) << "the music switched on again is not heard";
    EXPECT_GT(replayed.Seconds(heard), played.Seconds(FirstAbove(played, kSilence)) + 3.0)
        << "the restarted run sounds from " << replayed.Seconds(heard) << " s";
    EXPECT_LT(LastAbove(replayed, 0.1f), replayed.samples.size()) << "the music is heard at its level";
}

// hub-shop-refused: the game server refuses the first pack's receipt. The server error's box stands over the
// screens, its OK leads back through the title to home, whose coin counter still shows the old balance; the
// analytics stand-in recorded the purchase, timed from the tap to the refusal, and the first purchase.
TEST(HubSettingsRoute, ARefusedReceiptShowsTheServerErrorAndHomeKeepsTheOldBalance)
{
    NerraTest::TemporaryFolder folder;
    const std::string record = folder.Join("analytics.txt");
    const RunResult run = RunGame(folder.Path(), "--route hub-shop-refused", "--frames 700 --analytics-record '" + record + "'");
    ASSERT_EQ(0, run.status) << run.output;
    GameRunTest::ExpectCleanOutput(run);
    EXPECT_NE(std::string::npos, run.output.find("ShopOfferScreen: the purchase of com.nerra.small ended Answered ServerFailedMessage"))
        << run.output;
    const std::vector<std::string> heard = GameRunTest::Heard(folder.Join("requests.log"));
    EXPECT_EQ(1, std::count(heard.begin(), heard.end(), "POST /users/u-1/receipts")) << ::testing::PrintToString(heard);

    Shot before, error, back;
    ASSERT_TRUE(ReadShot(folder, "refused-home", before));
    ASSERT_TRUE(ReadShot(folder, "refused-error", error));
    ASSERT_TRUE(ReadShot(folder, "refused-back", back));
    // The box's OK button (176 x 58 at 568, 519), the menus' orange.
    EXPECT_GT(NearPixels(error, Colour{ 230 / 255.0f, 150 / 255.0f, 40 / 255.0f }, Area{ 480, 495, 656, 543 }), 5000);
    // Home's coin counter (its coin and digits on the top bar) prints the balance it printed before.
    const Area counter{ 916, 26, 1016, 62 };
    EXPECT_GT(NearPixels(back, Colour{ 245 / 255.0f, 200 / 255.0f, 50 / 255.0f }, counter), 0) << "the counter's coin";
    EXPECT_EQ(0, GameRunTest::DifferingPixels(before, back, counter)) << "the balance changed";

    std::ifstream in(record);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    const auto at = [&](const std::string& line) { return std::find(lines.begin(), lines.end(), line) - lines.begin(); };
    const long start = at("timed start PackPurchase {label: $0.99, source: Shop}");
    const long end = at("timed end PackPurchase {outcome: Rejected}");
    const long first = at("event FirstPackPurchase {journey: 0Yellow belt, label: $0.99, source: Shop}");
    EXPECT_LT(start, end) << ::testing::PrintToString(lines);
    EXPECT_LT(end, first) << ::testing::PrintToString(lines);
    EXPECT_LT(first, long(lines.size())) << ::testing::PrintToString(lines);
}
