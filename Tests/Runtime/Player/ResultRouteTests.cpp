// The match result as a player reaches it through the game (Tools/SampleData/run-game.sh --route <name>): a won
// fight's result plays the fight's award on its reward panel (the coins counted into the balance, the
// experience filling the profile's bar across a level, the level-up's callout and celebration burst, the rank
// gain), a lost fight's result its smaller award; continue leads through the wait screen home. The frames are
// read by pixels; the checks of the result's frames take a frame, so that other routes' tests can use them.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "Tests/Common/TestSupport.h"
#include "Tests/Runtime/Player/GameRunTestSupport.h"

namespace ResultFrames
{
    using GameRunTest::Area;
    using GameRunTest::Colour;
    using GameRunTest::Shot;

    // The reward panel (Content/Prefabs/Popups/ResultRewardPanel.prefab) in pixels of the 1136 x 640 view: its
    // body of 400 x 360 (the sprite "frame_panel"), the coin counter's number (white, printed from x 152 on the
    // counter's blue background) and its floating gain (light green) at the top, the profile's experience bar
    // (280 long from x 118 on row 320) and the rank progress's bar (row 445).
    constexpr Area kBody = { 58, 145, 458, 505 };
    constexpr Area kCoinNumber = { 150, 167, 335, 203 };
    constexpr Area kCoinGain = { 336, 140, 440, 204 };
    constexpr int kExperienceRow = 320, kExperienceLeft = 110, kExperienceRight = 405;
    // Over the profile, clear of the coin and of the rank bar's gold: where the celebration bursts.
    constexpr Area kBurstArea = { 140, 210, 458, 430 };
    // The level-up callout's pale blue ring around the profile's bar (its top edge, rows 306 to 308), and the
    // profile's level and rating, where the callout prints the new ones.
    constexpr Area kRingTop = { 110, 305, 410, 309 };
    constexpr Area kLevel = { 330, 268, 410, 292 };
    constexpr Area kRating = { 395, 226, 440, 254 };
    constexpr Colour kPanelFill = { 40 / 255.0f, 44 / 255.0f, 60 / 255.0f };
    constexpr Colour kGain = { 0.6f, 1.0f, 0.6f };

    // The panel's dark fill shows around its parts.
    inline ::testing::AssertionResult ShowsRewardPanel(const Shot& shot)
    {
        const int fill = GameRunTest::NearPixels(shot, kPanelFill, kBody);
        if (fill > 30000)
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "the reward panel's fill covers " << fill << " pixels of its body";
    }

    // The floating gain's light green printed in its box.
    inline int GainPixels(const Shot& shot)
    {
        return GameRunTest::NearPixels(shot, kGain, kCoinGain);
    }

    // The experience fill's green (and its darker rim) along the bar's row.
    inline int RewardBarFillWidth(const Shot& shot)
    {
        int count = 0;
        for (int x = kExperienceLeft; x < kExperienceRight; ++x)
        {
            const uint8_t* p = shot.At(x, kExperienceRow);
            count += p[1] > 90 && p[1] > p[0] + 50 && p[1] > p[2] + 30 ? 1 : 0;
        }
        return count;
    }

    // The celebration's gold (its tint (1, 0.8, 0.2) as its fade leaves it over the panel's dark fill).
    inline int BurstPixels(const Shot& shot)
    {
        int count = 0;
        for (int y = kBurstArea.y0; y < kBurstArea.y1; ++y)
            for (int x = kBurstArea.x0; x < kBurstArea.x1; ++x)
            {
                const uint8_t* p = shot.At(x, y);
                const int warm = p[0] - p[1];
                count += p[0] > 170 && p[1] > 120 && p[2] < 90 && warm > 20 && warm < 90 ? 1 : 0;
            }
        return count;
    }

    // Gold of the coin sprites and the score widget's filled pips.
    inline int GoldPixels(const Shot& shot, const Area& area)
    {
        int count = 0;
        for (int y = area.y0; y < area.y1; ++y)
            for (int x = area.x0; x < area.x1; ++x)
            {
                const uint8_t* p = shot.At(x, y);
                count += p[0] > 200 && p[1] > 150 && p[1] < 215 && p[2] < 90 ? 1 : 0;
            }
        return count;
    }

    inline int RingPixels(const Shot& shot)
    {
        return GameRunTest::PixelsNear(shot, { 130, 220, 255 }, kRingTop.x0, kRingTop.y0, kRingTop.x1, kRingTop.y1);
    }

    // One printed glyph of the counter's number: its ink (white) inside its own bounding box.
    struct Glyph
    {
        int width = 0, height = 0;
        std::vector<bool> ink;
    };

    // A label's glyphs in the area from left to right: columns holding white ink, split where a column holds none.
    inline std::vector<Glyph> Glyphs(const Shot& shot, const Area& area)
    {
        auto inked = [&](int x, int y) {
            const uint8_t* p = shot.At(x, y);
            return p[0] >= 240 && p[1] >= 240 && p[2] >= 240;
        };
        std::vector<Glyph> glyphs;
        int x = area.x0;
        while (x < area.x1)
        {
            bool column = false;
            for (int y = area.y0; y < area.y1 && !column; ++y)
                column = inked(x, y);
            if (!column)
            {
                ++x;
                continue;
            }
            const int left = x;
            while (x < area.x1)
            {
                bool any = false;
                for (int y = area.y0; y < area.y1 && !any; ++y)
                    any = inked(x, y);
                if (!any)
                    break;
                ++x;
            }
            int top = area.y1, bottom = area.y0;
            for (int y = area.y0; y < area.y1; ++y)
                for (int c = left; c < x; ++c)
                    if (inked(c, y))
                    {
                        top = std::min(top, y);
                        bottom = std::max(bottom, y + 1);
                    }
            Glyph glyph;
            glyph.width = x - left;
            glyph.height = bottom - top;
            for (int y = top; y < bottom; ++y)
                for (int c = left; c < x; ++c)
                    glyph.ink.push_back(inked(c, y));
            glyphs.push_back(glyph);
        }
        return glyphs;
    }

    // Alike: the same box to a pixel, and at most a tenth of the pixels differ.
    inline bool Alike(const Glyph& a, const Glyph& b)
    {
        if (std::abs(a.width - b.width) > 1 || std::abs(a.height - b.height) > 1)
            return false;
        const int w = std::min(a.width, b.width), h = std::min(a.height, b.height);
        int differ = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                differ += a.ink[size_t(y * a.width + x)] != b.ink[size_t(y * b.width + x)] ? 1 : 0;
        return differ * 10 <= w * h;
    }

    // The digits' pictures, learnt from a frame whose counter shows a known number.
    struct Digits
    {
        std::vector<std::pair<char, Glyph>> known;
    };

    inline std::vector<Glyph> CoinGlyphs(const Shot& shot)
    {
        return Glyphs(shot, kCoinNumber);
    }

    inline ::testing::AssertionResult LearnDigits(const Shot& shot, const std::string& shown, Digits& digits)
    {
        const std::vector<Glyph> glyphs = CoinGlyphs(shot);
        if (glyphs.size() != shown.size())
            return ::testing::AssertionFailure() << "the counter prints " << glyphs.size() << " glyphs, not \"" << shown << "\"";
        for (size_t i = 0; i < shown.size(); ++i)
        {
            const bool seen = std::any_of(digits.known.begin(), digits.known.end(),
                [&](const std::pair<char, Glyph>& d) { return d.first == shown[i]; });
            if (!seen)
                digits.known.emplace_back(shown[i], glyphs[i]);
        }
        return ::testing::AssertionSuccess();
    }

    // The counter's number as the learnt digits read it; '?' for a glyph like none of them.
    inline std::string ReadCoins(const Shot& shot, const Digits& digits)
    {
        std::string read;
        for (const Glyph& glyph : CoinGlyphs(shot))
        {
            char found = '?';
            for (const auto& digit : digits.known)
                if (Alike(glyph, digit.second))
                    found = digit.first;
            read += found;
        }
        return read;
    }
}

namespace
{
    using namespace ResultFrames;
    using GameRunTest::Heard;
    using GameRunTest::HeardInOrder;
    using GameRunTest::ReadShot;
    using GameRunTest::RunGame;
    using GameRunTest::RunResult;
    using GameRunTest::States;

    const std::vector<int> kRoute = { 1, 2, 4, 3, 7, 8, 9, 4 };
    // The fight, its report and the reward panel's new read of the player.
    const std::vector<std::string> kRequests = { "GET /users/u-1/challenges/ch-4/fight",
        "GET /users/u-1/challenges/ch-4/missions", "GET /profile/u-1/full" };
}

// result-win: the answer's 10 coins float up beside the counter, which then reads 110 (it read 100); the answer's
// 100 points grow Mira's bar from 250 of 300 to full, the level-up's callout dims the view over the faded profile
// and prints level 2 and the new rating in their places, and the celebration's gold bursts over the panel; the
// bar starts again at 50 of 600; continue leads home.
TEST(ResultRoute, AWonFightsResultPlaysItsAwardAcrossALevel)
{
    NerraTest::TemporaryFolder folder;
    const RunResult run = RunGame(folder.Path(), "--route result-win", "--frames 2400");
    ASSERT_EQ(0, run.status) << run.output;
    EXPECT_EQ(kRoute, States(run.output)) << run.output;
    EXPECT_TRUE(GameRunTest::LogsNoError(run));
    // The pending rank step is home's: its menu hub presents and clears it when home first shows, before the fight.
    EXPECT_EQ(std::string::npos, run.output.find("RewardPanel: the rank gain ")) << run.output;
    for (const char* line : { "RewardPanel: the coins 10 to 110\n", "RewardPanel: the experience 100\n",
                              "RewardPanel: a level-up to Level 2\n", "RewardPanel: done\n" })
        EXPECT_NE(std::string::npos, run.output.find(line)) << line;
    EXPECT_TRUE(HeardInOrder(Heard(folder.Join("requests.log")), kRequests));

    Shot before, gain, balance, fillA, fillB, full, levelUp, burst, done;
    ASSERT_TRUE(ReadShot(folder, "result-coins-before", before));
    ASSERT_TRUE(ReadShot(folder, "result-coins", gain));
    ASSERT_TRUE(ReadShot(folder, "result-balance", balance));
    ASSERT_TRUE(ReadShot(folder, "result-fill-a", fillA));
    ASSERT_TRUE(ReadShot(folder, "result-fill-b", fillB));
    ASSERT_TRUE(ReadShot(folder, "result-full", full));
    ASSERT_TRUE(ReadShot(folder, "result-levelup", levelUp));
    ASSERT_TRUE(ReadShot(folder, "result-burst", burst));
    ASSERT_TRUE(ReadShot(folder, "result-done", done));
    for (const Shot* shot : { &before, &gain, &balance, &full, &done })
        EXPECT_TRUE(ShowsRewardPanel(*shot));
    // Under the callout's dimmer the panel's fill is darker.
    EXPECT_FALSE(ShowsRewardPanel(levelUp)) << "the callout's dimmer";

    Digits digits;
    ASSERT_TRUE(LearnDigits(before, "100", digits));
    EXPECT_EQ("100", ReadCoins(gain, digits)) << "the count waits for the gain to float";
    EXPECT_GT(GainPixels(gain), 40) << "the answer's coins floating beside the counter";
    EXPECT_EQ("110", ReadCoins(balance, digits)) << "the new balance";
    EXPECT_EQ("110", ReadCoins(done, digits));
    EXPECT_EQ(0, GainPixels(balance)) << "the gain is gone once counted";

    // 280 pixels a full bar: 250 of 300 is 233.
    EXPECT_NEAR(233, RewardBarFillWidth(balance), 3) << "before the fill";
    EXPECT_GT(RewardBarFillWidth(fillA), RewardBarFillWidth(balance)) << "the bar grows";
    EXPECT_GT(RewardBarFillWidth(fillB), RewardBarFillWidth(fillA)) << "the bar grows";
    EXPECT_NEAR(280, RewardBarFillWidth(full), 3) << "the level completed";
    EXPECT_EQ(0, RewardBarFillWidth(levelUp)) << "the bar faded under the callout";
    EXPECT_NEAR(23, RewardBarFillWidth(done), 3) << "50 of the next level's 600";

    EXPECT_EQ(0, RingPixels(balance)) << "no level-up callout before the level-up";
    EXPECT_GT(RingPixels(levelUp), 600) << "the callout's ring around the bar";
    EXPECT_GT(GameRunTest::WhitePixels(levelUp, kLevel.x0, kLevel.y0, kLevel.x1, kLevel.y1), 60) << "the new level";
    EXPECT_GT(GameRunTest::WhitePixels(levelUp, kRating.x0, kRating.y0, kRating.x1, kRating.y1), 15) << "the rating";
    EXPECT_GT(GameRunTest::DifferingPixels(balance, levelUp, kRating, 60), 10) << "the new rating (7, not 5)";
    EXPECT_EQ(0, RingPixels(done)) << "the callout goes after the celebration";
    EXPECT_EQ(0, BurstPixels(levelUp)) << "gold before the burst";
    EXPECT_GT(BurstPixels(burst), 300) << "the burst's particles over the panel";
    EXPECT_EQ(0, BurstPixels(done)) << "the burst is over";
}

// result-loss: the lost fight's result plays the loser's award: 2 coins (the counter's number turns from 100 to
// 10 and a digit that is neither), 20 points on Mira's bar (100 of 300 to 120), no level-up.
TEST(ResultRoute, ALostFightsResultPlaysTheLosersAward)
{
    NerraTest::TemporaryFolder folder;
    const RunResult run = RunGame(folder.Path(), "--route result-loss", "--frames 2400");
    ASSERT_EQ(0, run.status) << run.output;
    EXPECT_EQ(kRoute, States(run.output)) << run.output;
    EXPECT_TRUE(GameRunTest::LogsNoError(run));
    EXPECT_NE(std::string::npos, run.output.find("RewardPanel: the coins 2 to 102\n")) << run.output;
    EXPECT_EQ(std::string::npos, run.output.find("RewardPanel: a level-up")) << run.output;
    EXPECT_TRUE(HeardInOrder(Heard(folder.Join("requests.log")), kRequests));

    Shot before, done;
    ASSERT_TRUE(ReadShot(folder, "result-loss", before));
    ASSERT_TRUE(ReadShot(folder, "result-loss-done", done));
    EXPECT_TRUE(ShowsRewardPanel(before));
    EXPECT_TRUE(ShowsRewardPanel(done));
    Digits digits;
    ASSERT_TRUE(LearnDigits(before, "100", digits));
    EXPECT_EQ("10?", ReadCoins(done, digits)) << "102";
    EXPECT_NEAR(93, RewardBarFillWidth(before), 3) << "100 of 300";
    EXPECT_NEAR(112, RewardBarFillWidth(done), 3) << "120 of 300";
    EXPECT_EQ(0, RingPixels(done));
    EXPECT_EQ(0, BurstPixels(done));
}

namespace ResultFrames
{
    // The challenge result screen over the view (Content/Prefabs/Popups/ChallengeResult.prefab), in pixels: its
    // flat backdrop, the short row's two scores (the player's right of the middle, the opponent's left), the
    // score widget's two rows of pips (mirrored: the player's on the right) and the bonus badge's coin below it.
    constexpr Colour kSummaryBackdrop = { 34 / 255.0f, 85 / 255.0f, 136 / 255.0f };
    constexpr Area kPlayerScore = { 668, 525, 768, 555 };
    constexpr Area kOpponentScore = { 368, 525, 468, 555 };
    constexpr Area kPlayerPips = { 590, 235, 690, 265 };
    constexpr Area kOpponentPips = { 446, 235, 546, 265 };
    constexpr Area kBonusBadge = { 548, 280, 588, 320 };
    // The badge's cover view: its quads (the stone body material, lit) over the middle of the view.
    constexpr Colour kCoverQuad = { 74 / 255.0f, 57 / 255.0f, 45 / 255.0f };
    constexpr Area kCoverMiddle = { 368, 100, 768, 500 };

    inline ::testing::AssertionResult ShowsChallengeSummary(const Shot& shot)
    {
        const int backdrop = GameRunTest::NearPixels(shot, kSummaryBackdrop, { 0, 0, 1136, 640 });
        if (backdrop > 600000)
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "the summary's backdrop covers " << backdrop << " pixels of the view";
    }
}

// challenge-result: after the reward panel the challenge's summary covers the view: the two sides' scores of the
// fight's answer (250 for the player, 75 for Rin: the glyphs of "250" and "75", their 5s alike), the player's
// two won rounds as filled pips on the mirrored widget's right row, the pending bonus's coin badge once the
// score is revealed; then the badge grows into its cover view, the summary leaves, the result shows its
// continue button and leads home.
TEST(ResultRoute, AChallengeFightsResultShowsTheChallengesSummary)
{
    NerraTest::TemporaryFolder folder;
    const RunResult run = RunGame(folder.Path(), "--route challenge-result", "--frames 2400");
    ASSERT_EQ(0, run.status) << run.output;
    EXPECT_EQ(kRoute, States(run.output)) << run.output;
    EXPECT_TRUE(GameRunTest::LogsNoError(run));
    const size_t summary = run.output.find("RewardPanel: the challenge's summary\n");
    ASSERT_NE(std::string::npos, summary) << run.output;
    EXPECT_NE(std::string::npos, run.output.find("RewardPanel: done\n", summary)) << run.output;
    EXPECT_TRUE(HeardInOrder(Heard(folder.Join("requests.log")), kRequests));

    Shot shown, bonus, cover, done;
    ASSERT_TRUE(ReadShot(folder, "challenge-result", shown));
    ASSERT_TRUE(ReadShot(folder, "challenge-result-bonus", bonus));
    ASSERT_TRUE(ReadShot(folder, "challenge-result-cover", cover));
    ASSERT_TRUE(ReadShot(folder, "challenge-result-done", done));
    EXPECT_TRUE(ShowsChallengeSummary(shown));
    EXPECT_TRUE(ShowsChallengeSummary(bonus));
    EXPECT_FALSE(ShowsChallengeSummary(done)) << "the summary left";
    EXPECT_TRUE(ShowsRewardPanel(done));

    const std::vector<Glyph> player = Glyphs(bonus, kPlayerScore), opponent = Glyphs(bonus, kOpponentScore);
    ASSERT_EQ(3u, player.size()) << "the player's score, 250";
    ASSERT_EQ(2u, opponent.size()) << "the opponent's score, 75";
    EXPECT_TRUE(Alike(player[1], opponent[1])) << "the 5 of both";
    EXPECT_FALSE(Alike(player[0], opponent[0])) << "2 and 7";
    EXPECT_FALSE(Alike(player[2], player[1])) << "0 and 5";
    EXPECT_FALSE(Alike(player[0], player[2])) << "2 and 0";

    EXPECT_GT(GoldPixels(bonus, kPlayerPips), 600) << "the player's two won rounds";
    EXPECT_EQ(0, GoldPixels(bonus, kOpponentPips)) << "the opponent won none";
    EXPECT_EQ(0, GoldPixels(shown, kBonusBadge)) << "no badge before the score is revealed";
    EXPECT_GT(GoldPixels(bonus, kBonusBadge), 600) << "the pending bonus's badge";

    // As the summary leaves, the badge grows into its cover view over the summary's backdrop.
    EXPECT_EQ(0, GameRunTest::NearPixels(bonus, kCoverQuad, kCoverMiddle)) << "no cover view before the leave";
    EXPECT_GT(GameRunTest::NearPixels(cover, kCoverQuad, kCoverMiddle), 150000) << "the cover view over the summary";
}
