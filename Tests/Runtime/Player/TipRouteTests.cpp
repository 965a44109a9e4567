// The route fight-tip: a saved player whose tip counter stands at 4 fights the shipped challenge with a
// fighter that has no super move; at the opponent's super move the fight waits under the tip's speech bubble on
// the fighters' kinds, its dark text inside the bubble, until a tap dismisses it and the fight goes on. The tip
// is reported to the game server as seen.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Tests/Common/TestSupport.h"
#include "Tests/Runtime/Player/GameRunTestSupport.h"

namespace
{
    using namespace GameRunTest;

    // The bubble's fill "tip_back" (Content/Sprites/Panels.txt), its text's colour and the hint line's (the
    // FightTipBubble prefab), and the bubble's rectangle in the view, inside its edge.
    constexpr Colour kBubbleFill = { 250 / 255.0f, 245 / 255.0f, 225 / 255.0f };
    constexpr Area kBubble = { 362, 364, 774, 516 };
    constexpr Area kBubbleText = { 370, 370, 766, 460 };

    // The text's dark brown, and the lighter browns of its glyphs' edges blended over the fill.
    bool IsTextInk(const uint8_t* p)
    {
        return p[0] < 150 && p[1] < 130 && p[2] < 100 && p[0] >= p[1] && p[1] >= p[2];
    }

    int TextInkPixels(const Shot& shot, const Area& area)
    {
        int count = 0;
        for (int y = area.y0; y < area.y1; ++y)
            for (int x = area.x0; x < area.x1; ++x)
                count += IsTextInk(shot.At(x, y)) ? 1 : 0;
        return count;
    }

    int AreaOf(const Area& area)
    {
        return (area.x1 - area.x0) * (area.y1 - area.y0);
    }

    // The route on the given device's data ("" or "--gles3"), checked by its log, requests and frames.
    void PlayTheTipRoute(const std::string& device)
    {
        NerraTest::TemporaryFolder folder;
        const RunResult run = RunGame(folder.Path(), "--route fight-tip " + device);
        ASSERT_EQ(run.status, 0) << run.output;
        ExpectCleanOutput(run);
        EXPECT_EQ(States(run.output), (std::vector<int>{ 1, 2, 4, 3, 7 }));
        // The tip is reported as seen (tip 3) once it shows, after the fight's answer.
        const std::string requests = folder.Join("requests.log");
        EXPECT_TRUE(HeardInOrder(Heard(requests), { "GET /users/u-1/challenges/ch-4/fight", "POST /users/u-1/value" }));
        EXPECT_EQ(BodiesOf(requests, "POST /users/u-1/value"), (std::vector<std::string>{ "  3" }));

        Shot fight, tip, held, after;
        ASSERT_TRUE(ReadShot(folder, "fight", fight));
        ASSERT_TRUE(ReadShot(folder, "tip", tip));
        ASSERT_TRUE(ReadShot(folder, "tip-held", held));
        ASSERT_TRUE(ReadShot(folder, "after-tip", after));
        // No bubble before the super move.
        EXPECT_LT(NearPixels(fight, kBubbleFill, kBubble), AreaOf(kBubble) / 100);
        for (const Shot* shot : { &tip, &held })
        {
            // The bubble's fill covers its rectangle but for the text, and the text is dark ink inside it: lines of
            // glyphs in the text's box, none printed white.
            EXPECT_GT(NearPixels(*shot, kBubbleFill, kBubble), AreaOf(kBubble) * 7 / 10);
            EXPECT_GT(TextInkPixels(*shot, kBubbleText), 1500);
            EXPECT_EQ(WhitePixels(*shot, kBubbleText.x0, kBubbleText.y0, kBubbleText.x1, kBubbleText.y1), 0);
        }
        // The fight waits under the bubble: the fighters stand as they stood, but for the hint pointer bobbing over
        // the player's fighter (a fighter that moves changes thousands of these pixels).
        constexpr Area kFighters = { 300, 60, 560, 360 };
        EXPECT_LT(DifferingPixels(tip, held, kFighters, 8), AreaOf(kFighters) / 100);
        // A tap dismisses it and the fight goes on.
        EXPECT_LT(NearPixels(after, kBubbleFill, kBubble), AreaOf(kBubble) / 100);
    }
}

TEST(TipRoute, TheTipOnTheFightersKindsHoldsTheFightUnderItsBubbleUntilATap)
{
    PlayTheTipRoute("");
}

TEST(TipRoute, TheTipsBubbleDrawsAlikeOnOpenGLES3)
{
    PlayTheTipRoute("--gles3");
}
