// The routes fight-win and fight-loss: the player's fight as a player sees it, played from the title to the
// result and home again. The spotlight shows its fighter zoomed in under its highlight, name and level; once
// the walk-in is over a dark shadow lies on the ground under each fighter where the game logs it; hits, special
// moves and super hits throw their effects' particles, and each blow that lands cracks with a strike sound; the
// result's continue button leads home.
#include <gtest/gtest.h>

#include <algorithm>
#include <regex>
#include <string>
#include <vector>

#include "Tests/Common/TestSupport.h"
#include "Tests/Runtime/Player/GameRunTestSupport.h"

namespace
{
    using namespace GameRunTest;

    const char* const PooledSoundEffectSilent = " has no sounds; it is disabled";

    // The spotlight's highlight "spotlight_glow" (Content/Sprites/Panels.txt) and the move card's fill
    // "move_card" (Content/Sprites/Fight.txt).
    constexpr Colour kSpotlightGlow = { 1.0f, 214 / 255.0f, 90 / 255.0f };
    constexpr Colour kMoveCard = { 196 / 255.0f, 170 / 255.0f, 240 / 255.0f };

    // The fight's effect particles (Content/Prefabs/Effects/PooledEffects.prefab), drawn opaque in their start
    // colours: a hit's yellow sparks, a special move's cyan flakes, a super hit's orange embers.
    constexpr Colour kHitSpark = { 1.0f, 0.85f, 0.25f };
    constexpr Colour kSpecialFlake = { 0.45f, 0.9f, 1.0f };
    constexpr Colour kBurstEmber = { 1.0f, 0.5f, 0.15f };

    int Brightness(const uint8_t* pixel)
    {
        return pixel[0] + pixel[1] + pixel[2];
    }

    // The darkest pixel of the box around a point, by the sum of its channels.
    int Darkest(const Shot& shot, Point at, int halfWidth, int halfHeight)
    {
        int darkest = 3 * 255;
        for (int y = std::max(0, at.y - halfHeight); y < std::min(shot.height, at.y + halfHeight); ++y)
            for (int x = std::max(0, at.x - halfWidth); x < std::min(shot.width, at.x + halfWidth); ++x)
                darkest = std::min(darkest, Brightness(shot.At(x, y)));
        return darkest;
    }

    // Pixels of the rectangle whose red leads and whose green is low: the opponent's magenta outfit and body,
    // lit or shaded, and neither the stage's brown ground nor its blue sky nor the glow.
    int MagentaPixels(const Shot& shot, const Area& area)
    {
        int count = 0;
        for (int y = area.y0; y < area.y1; ++y)
            for (int x = area.x0; x < area.x1; ++x)
            {
                const uint8_t* p = shot.At(x, y);
                count += p[0] > 60 && p[1] * 3 < p[0] && p[2] * 4 > p[0] ? 1 : 0;
            }
        return count;
    }

    bool Differs(const uint8_t* pixel, const uint8_t* from, int margin)
    {
        return std::abs(pixel[0] - from[0]) + std::abs(pixel[1] - from[1]) + std::abs(pixel[2] - from[2]) > margin;
    }

    // The pixels of the rectangle that differ from the given pixel by a margin.
    int PixelsOtherThan(const Shot& shot, const uint8_t* from, const Area& area)
    {
        int count = 0;
        for (int y = area.y0; y < area.y1; ++y)
            for (int x = area.x0; x < area.x1; ++x)
                count += Differs(shot.At(x, y), from, 40) ? 1 : 0;
        return count;
    }

    // The stage's horizon on a column: the first row from the top (below the fight's cards) that is no longer
    // the sky's colour, read at the row 100 pixels down; -1 without one.
    int HorizonRow(const Shot& shot, int x)
    {
        const uint8_t* sky = shot.At(x, 100);
        for (int y = 100; y < shot.height; ++y)
        {
            if (Differs(shot.At(x, y), sky, 60))
                return y;
        }
        return -1;
    }

    // The strike sounds the blows' sound effect plays between the fight's start and its result.
    std::vector<std::string> StrikesInTheFight(const std::string& output)
    {
        std::vector<std::string> strikes;
        const size_t start = output.find("GameFlow: state 7\n");
        const size_t end = output.find("GameFlow: state 8\n");
        if (start == std::string::npos || end == std::string::npos || end < start)
            return strikes;
        const std::string fight = output.substr(start, end - start);
        const std::regex played("PooledSoundEffect: plays (\\w+)\n");
        for (std::sregex_iterator it(fight.begin(), fight.end(), played), last; it != last; ++it)
            strikes.push_back((*it)[1]);
        return strikes;
    }

    void ExpectFightRoute(const char* route)
    {
        SCOPED_TRACE(route);
        NerraTest::TemporaryFolder folder;
        const RunResult run = RunGame(folder.Path(), std::string("--route ") + route, "--frames 2000");
        ASSERT_EQ(0, run.status) << run.output;
        EXPECT_EQ((std::vector<int>{ 1, 2, 4, 3, 7, 8, 9, 4 }), States(run.output)) << run.output;
        ExpectCleanOutput(run);
        EXPECT_TRUE(HeardInOrder(Heard(folder.Join("requests.log")), { "GET /gamedata/0", "GET /users/u-1",
            "GET /users/u-1/challenges/ch-4/fight", "GET /profile/u-1/full" }));

        // The blows that land crack, each with one of the three strike sounds; nothing else plays through it.
        const std::vector<std::string> strikes = StrikesInTheFight(run.output);
        EXPECT_GE(strikes.size(), 3u) << run.output;
        for (const std::string& strike : strikes)
            EXPECT_TRUE(strike == "StrikeA" || strike == "StrikeB" || strike == "StrikeC") << strike;
        EXPECT_EQ(std::string::npos, run.output.find(PooledSoundEffectSilent)) << run.output;

        // The right fighter zoomed in from the game camera's view, right of the middle; its highlight (300 x 80
        // UI units, 300 right of the middle and 200 below it), name and level (400 x 40 and 400 x 30, 200 and
        // 240 below the middle) drawn over it.
        Shot spotlight;
        ASSERT_TRUE(ReadShot(folder, "spotlight", spotlight));
        EXPECT_GT(MagentaPixels(spotlight, { 700, 100, 1136, 470 }), 60000) << "the fighter in the spotlight";
        EXPECT_LT(MagentaPixels(spotlight, { 0, 0, 568, 640 }), 100) << "the fighter's zoom reaches the left half";
        EXPECT_GT(NearPixels(spotlight, kSpotlightGlow, { 728, 490, 1008, 550 }), 15000) << "the highlight over the fighter";
        EXPECT_GT(WhitePixels(spotlight, 368, 500, 768, 540), 100) << "the fighter's name";
        EXPECT_GT(WhitePixels(spotlight, 368, 545, 768, 575), 60) << "the fighter's level";

        // The spotlights over, the name and level are gone.
        Shot fight;
        ASSERT_TRUE(ReadShot(folder, "fight", fight));
        EXPECT_EQ(0, WhitePixels(fight, 368, 500, 768, 575)) << "the spotlight's labels after it";

        // A dark shadow on the ground under each fighter, well below the ground's colour beside it (60 pixels
        // out from the pair of fighters, on the same row).
        const std::vector<Point> ground = LoggedPoints(run.output, "BattleReplay: the ground under the fighters is shown at");
        ASSERT_EQ(2u, ground.size()) << run.output;
        const int left = std::min(ground[0].x, ground[1].x) - 100, right = std::max(ground[0].x, ground[1].x) + 100;
        for (const Shot* shot : { &fight })
        {
            for (const Point& under : ground)
            {
                ASSERT_TRUE(under.x >= 0 && under.x < 1136 && under.y >= 0 && under.y < 640) << under.x << ", " << under.y;
                const int beside = std::min(Brightness(shot->At(left, under.y)), Brightness(shot->At(right, under.y)));
                EXPECT_LT(Darkest(*shot, under, 12, 8), beside - 60)
                    << "no shadow under the fighter at " << under.x << ", " << under.y;
            }
            // Nothing as dark on the open ground off to the side.
            EXPECT_GT(Darkest(*shot, { left - 100, ground[0].y }, 12, 8), Brightness(shot->At(left, ground[0].y)) - 20);
        }

        // The fight's effects: in the frames after a hit, a special and a super hit, that effect's particles below
        // the cards (the HUD's pictures hold yellow too), each colour only in its own frame; none in the walk-in.
        struct Effect
        {
            const char* frame;
            Colour colour;
        };
        const Effect effects[] = { { "hit-contact", kHitSpark }, { "hit-special", kSpecialFlake }, { "hit-burst", kBurstEmber } };
        const Area belowCards = { 0, 100, 1136, 640 };
        for (const Effect& effect : effects)
        {
            SCOPED_TRACE(effect.frame);
            Shot shot;
            ASSERT_TRUE(ReadShot(folder, effect.frame, shot));
            EXPECT_EQ(0, NearPixels(fight, effect.colour, belowCards)) << "before any hit";
            for (const Effect& other : effects)
            {
                const int shown = NearPixels(shot, other.colour, belowCards);
                if (&other == &effect)
                    EXPECT_GT(shown, 800) << "the effect's particles";
                else
                    EXPECT_LT(shown, 50) << "another effect's colour";
            }
        }

        // The frame after the showdown's first round event: both props at their homes (420 UI units either side
        // of the middle, 60 above it), where the fight's frame shows the sky alone.
        Shot showdown;
        ASSERT_TRUE(ReadShot(folder, "showdown", showdown));
        const Area homes[2] = { { 98, 200, 198, 280 }, { 938, 200, 1038, 280 } };
        for (const Area& home : homes)
        {
            EXPECT_EQ(0, PixelsOtherThan(fight, fight.At(home.x0, 100), home)) << "the fight's sky at a prop's home";
            EXPECT_GT(PixelsOtherThan(showdown, fight.At(home.x0, 100), home), 3000)
                << "no prop at its home " << home.x0 << ".." << home.x1;
        }

        // The clash shakes the camera: from one frame to the next the horizon moves by 2 pixels or more (on the
        // left column or the right one, as the camera also rolls).
        int moved = 0;
        Shot before;
        ASSERT_TRUE(ReadShot(folder, "shake-1", before));
        for (const char* name : { "shake-2", "shake-3", "shake-4", "shake-5" })
        {
            Shot after;
            ASSERT_TRUE(ReadShot(folder, name, after));
            for (int x : { 60, 1076 })
            {
                ASSERT_GT(HorizonRow(after, x), 0) << name;
                moved = std::max(moved, std::abs(HorizonRow(after, x) - HorizonRow(before, x)));
            }
            before = after;
        }
        EXPECT_GE(moved, 2) << "the horizon stood still over the clash";

        // A move card (180 x 150 UI units, 440 left or right of the middle and 130 above it, below its side's
        // player card) with its fill around the move's prop, its title and name printed on it.
        Shot moveCard;
        ASSERT_TRUE(ReadShot(folder, "move-card", moveCard));
        const Area cards[2] = { { 38, 115, 218, 265 }, { 918, 115, 1098, 265 } };
        int shown = 0;
        for (const Area& card : cards)
        {
            EXPECT_EQ(0, NearPixels(fight, kMoveCard, card)) << "a move card before any show-off";
            if (NearPixels(moveCard, kMoveCard, card) < 10000)
                continue;
            ++shown;
            EXPECT_GT(WhitePixels(moveCard, card.x0, card.y0, card.x1, card.y0 + 40), 60) << "the card's title";
            EXPECT_GT(WhitePixels(moveCard, card.x0, card.y1 - 40, card.x1, card.y1), 60) << "the move's name";
            EXPECT_GT(PixelsOtherThan(moveCard, moveCard.At(card.x0 + 20, card.y0 + 75), { card.x0 + 40, card.y0 + 40,
                card.x1 - 40, card.y1 - 40 }), 2000) << "the move's prop on the card";
        }
        EXPECT_EQ(1, shown) << "one move card";

        // The result poses the player's fighter alone under the view's middle, over its shadow (above the continue
        // button): the opponent has left the stage.
        Shot result;
        ASSERT_TRUE(ReadShot(folder, "result", result));
        EXPECT_LT(MagentaPixels(result, { 700, 150, 1136, 560 }), 100) << "the opponent in the result";
        EXPECT_LT(Darkest(result, { 568, 537 }, 40, 8), Brightness(result.At(900, 537)) - 60) << "the fighter's shadow";

        // Home again as before the fight, the result's coins counted once.
        Shot homeAgain;
        ASSERT_TRUE(ReadShot(folder, "home-again", homeAgain));
        ExpectHomesTopBar(homeAgain, "home-again");
    }
}

TEST(FightRoute, AFightThePlayerWinsPlaysFromTheSpotlightToHome)
{
    ExpectFightRoute("fight-win");
}

TEST(FightRoute, AFightThePlayerLosesPlaysFromTheSpotlightToHome)
{
    ExpectFightRoute("fight-loss");
}
