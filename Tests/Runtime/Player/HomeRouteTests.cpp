// Home's routes as a player takes them (Tools/SampleData/run-game.sh over this build, headless, ES 2, 30 frames
// a second of game time): the gear tab's panel, whose equip button puts the gear on the fighter with a sparkle
// and whose leaving saves it through the game server; a fight's award that crosses a level's end, celebrated on
// the profile panel, and its coins counted by home's coin counter; a title tapped before the start-up's game data
// is answered, whose sign-in waits for that answer.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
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
    using GameRunTest::ExpectCleanOutput;
    using GameRunTest::ExperienceFillWidth;
    using GameRunTest::Heard;
    using GameRunTest::HeardInOrder;
    using GameRunTest::Near;
    using GameRunTest::ReadShot;
    using GameRunTest::RunGame;
    using GameRunTest::RunResult;
    using GameRunTest::Shot;
    using GameRunTest::IsLitMaterial;
    using GameRunTest::States;
    using GameRunTest::WhitePixels;

    // Mira's outfit material, drawn lit by the menus' sun; the gear panel's sprites (Content/Sprites/Gear.txt),
    // drawn unlit.
    constexpr Colour kOutfitMira = { 0.1f, 0.2f, 0.6f };
    constexpr Colour kEquipButton = { 230 / 255.0f, 150 / 255.0f, 40 / 255.0f };
    constexpr Colour kEquippedButton = { 60 / 255.0f, 170 / 255.0f, 80 / 255.0f };
    constexpr Colour kRow = { 52 / 255.0f, 60 / 255.0f, 82 / 255.0f };
    constexpr Colour kRowWorn = { 40 / 255.0f, 96 / 255.0f, 70 / 255.0f };

    int Count(const Shot& shot, const Area& area, bool (*test)(const uint8_t*))
    {
        int count = 0;
        for (int y = area.y0; y < area.y1; ++y)
            for (int x = area.x0; x < area.x1; ++x)
                count += test(shot.At(x, y)) ? 1 : 0;
        return count;
    }

    bool IsOutfit(const uint8_t* p) { return IsLitMaterial(p, kOutfitMira); }
    bool IsWhite(const uint8_t* p) { return p[0] >= 235 && p[1] >= 235 && p[2] >= 235; }
    bool IsLight(const uint8_t* p) { return p[0] >= 190 && p[1] >= 190 && p[2] >= 190; }

    // The stand-in's log: request lines and, indented, their headers and bodies.
    std::string Log(const NerraTest::TemporaryFolder& folder)
    {
        std::ifstream in(folder.Join("requests.log"));
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    // Home's fighter stands right of the middle (its body 700 to 782 pixels across, 300 to 450 down, its head
    // 247 to 290 down). Where each gear slot's first item shows on her, in outfit colour on the backdrop: the hat
    // above the head (slot 0), the gloves' ends past the body's sides (slot 1), the boots under the body (slot 2).
    struct GearSlotPlace
    {
        const char* what;
        Area areas[2];
        int areaCount;
        int tabX; // the slot's tab above the gear rows, 179 pixels down
    };
    constexpr GearSlotPlace kSlotPlaces[3] = {
        { "the hat (head, slot 0)", { { 724, 226, 758, 245 } }, 1, 138 },
        { "the gloves (hands, slot 1)", { { 684, 344, 698, 355 }, { 786, 344, 800, 355 } }, 2, 268 },
        { "the boots (feet, slot 2)", { { 700, 469, 785, 485 } }, 1, 430 },
    };
    constexpr Colour kTabSelected = { 240 / 255.0f, 190 / 255.0f, 60 / 255.0f };
    constexpr Colour kTabNormal = { 70 / 255.0f, 110 / 255.0f, 170 / 255.0f };
    constexpr Area kAroundFighter = { 620, 200, 860, 470 };
    // Home's hint pointer, over the profile panel's top edge; the gear panel's Feet tab lies there, and the
    // route taps that tab left of its middle (362, 186).
    constexpr Colour kHintPointer = { 250 / 255.0f, 220 / 255.0f, 60 / 255.0f };
    constexpr Area kHintPointerArea = { 345, 172, 390, 212 };
    // The gear panel's first row (380 x 68 about 268, 244) and its action button (80 x 44 about 413, 244); the
    // fighter's rating below the list.
    constexpr int kButtonX = 413, kRowY = 244;
    constexpr Area kRating = { 395, 412, 450, 442 };

    int OutfitAt(const Shot& shot, const GearSlotPlace& place)
    {
        int count = 0;
        for (int a = 0; a < place.areaCount; ++a)
            count += Count(shot, place.areas[a], IsOutfit);
        return count;
    }
}

// The route home-gear: the gear tab shows the panel on its Head tab, whose first row is Mira's owned hat, not
// worn; its equip button puts it on her head (the row and the button take the worn look) while white specks
// sparkle about her and fade and the hat's bonus flies to her rating, which rises. The Hands tab, then the Feet
// tab, each selected in its turn, equip their first rows: the gloves show at her hands, then the boots under
// her, each item only once its own tab has put it on. The Feet tab takes its tap where home's hint pointer lies
// on the profile tab: the pointer is gone while the gear panel shows and back on the profile tab. Back on the
// profile tab the gear stays and the release has saved it: one gear save, holding the three items in their slots.
TEST(HomeRoute, EachGearTabEquipsItsOwnSlotsItemAndLeavingTheTabSavesThem)
{
    NerraTest::TemporaryFolder folder;
    const RunResult run = RunGame(folder.Path(), "--route home-gear", "--frames 800");
    ASSERT_EQ(0, run.status) << run.output;
    EXPECT_EQ((std::vector<int>{ 1, 2, 4 }), States(run.output)) << run.output;
    ExpectCleanOutput(run);
    const std::vector<std::string> heard = Heard(folder.Join("requests.log"));
    EXPECT_TRUE(HeardInOrder(heard, { "GET /gamedata/0", "GET /users/u-1", "PUT /users/u-1/equipped-gear" }));
    EXPECT_EQ(1, std::count(heard.begin(), heard.end(), "PUT /users/u-1/equipped-gear"));
    EXPECT_NE(std::string::npos, Log(folder).find("\n  {\"c-2\":{\"slot0\":1,\"slot1\":2,\"slot2\":3}}\n"))
        << Log(folder);

    Shot home, panel, sparkle, bonus, worn, hands, handsWorn, feet, feetWorn, back;
    ASSERT_TRUE(ReadShot(folder, "gear-home", home));
    ASSERT_TRUE(ReadShot(folder, "gear-panel", panel));
    ASSERT_TRUE(ReadShot(folder, "gear-sparkle", sparkle));
    ASSERT_TRUE(ReadShot(folder, "gear-bonus", bonus));
    ASSERT_TRUE(ReadShot(folder, "gear-worn", worn));
    ASSERT_TRUE(ReadShot(folder, "gear-hands", hands));
    ASSERT_TRUE(ReadShot(folder, "gear-hands-worn", handsWorn));
    ASSERT_TRUE(ReadShot(folder, "gear-feet", feet));
    ASSERT_TRUE(ReadShot(folder, "gear-feet-worn", feetWorn));
    ASSERT_TRUE(ReadShot(folder, "gear-back", back));

    // The panel: the row of the owned hat, its name printed, its button offering to equip it.
    EXPECT_TRUE(Near(panel.At(kButtonX - 30, kRowY + 15), kEquipButton)) << "the equip button";
    EXPECT_TRUE(Near(panel.At(300, kRowY + 25), kRow)) << "the row's background";
    EXPECT_GT(WhitePixels(panel, 150, kRowY - 25, 280, kRowY - 5), 40) << "the gear's name";
    EXPECT_GT(WhitePixels(panel, kButtonX - 36, kRowY - 12, kButtonX + 36, kRowY + 12), 20) << "the button's caption";
    EXPECT_EQ(0, Count(panel, kAroundFighter, IsWhite)) << "specks before the equip";

    // Each slot's tab: selected alone when shown (the others in the normal look), its first row offering to
    // equip; the item shows on the fighter from its tab's equip on, and not before.
    const Shot* tabShots[3] = { &panel, &hands, &feet };
    const Shot* wornShots[3] = { &worn, &handsWorn, &feetWorn };
    for (int slot = 0; slot < 3; ++slot)
    {
        const GearSlotPlace& place = kSlotPlaces[slot];
        const Shot& tab = *tabShots[slot];
        for (int other = 0; other < 3; ++other)
            EXPECT_TRUE(Near(tab.At(kSlotPlaces[other].tabX, 170), other == slot ? kTabSelected : kTabNormal))
                << "tab " << other << " while " << place.what << "'s tab shows";
        EXPECT_TRUE(Near(tab.At(kButtonX - 30, kRowY + 15), kEquipButton)) << place.what << "'s equip button";
        EXPECT_EQ(0, OutfitAt(home, place)) << place.what << " on home before the gear tab";
        EXPECT_EQ(0, OutfitAt(tab, place)) << place.what << " before its tab's equip";
        EXPECT_TRUE(Near(wornShots[slot]->At(kButtonX - 30, kRowY + 15), kEquippedButton))
            << place.what << "'s worn button";
        EXPECT_TRUE(Near(wornShots[slot]->At(300, kRowY + 25), kRowWorn)) << place.what << "'s worn row";
        for (int later = slot; later < 3; ++later)
            EXPECT_GT(OutfitAt(*wornShots[later], place), 100 * place.areaCount)
                << place.what << " after its tab's equip, in shot " << later;
        EXPECT_GT(OutfitAt(back, place), 100 * place.areaCount) << place.what << " on the profile tab";
    }

    // The hint pointer: on the profile tab only.
    EXPECT_GT(GameRunTest::NearPixels(home, kHintPointer, kHintPointerArea), 400) << "the pointer on home";
    EXPECT_GT(GameRunTest::NearPixels(back, kHintPointer, kHintPointerArea), 400) << "the pointer back on the profile";
    for (const Shot* gear : { &panel, &hands, &feet, &feetWorn })
        EXPECT_EQ(0, GameRunTest::NearPixels(*gear, kHintPointer, kHintPointerArea)) << "the pointer on the gear panel";

    // The hat's sparkle: specks around the fighter that are gone 1.5 s on.
    EXPECT_GT(Count(sparkle, kAroundFighter, IsWhite), 30) << "the sparkle's specks";
    EXPECT_EQ(0, Count(worn, kAroundFighter, IsWhite)) << "specks after the sparkle";
    // The hat's bonus has flown to the rating, which then reads the higher rating.
    EXPECT_GT(WhitePixels(panel, kRating.x0, kRating.y0, kRating.x1, kRating.y1), 20) << "the rating";
    EXPECT_GT(Count(bonus, { kRating.x0 - 30, kRating.y0 - 10, kRating.x1, kRating.y1 }, IsLight), 30)
        << "the flown \"+5\", nearly opaque";
    EXPECT_GT(GameRunTest::DifferingPixels(panel, worn, kRating, 40), 10) << "the rating after the hat's bonus";

    // Back on the profile tab: its panel (the fighter's name at its top left) instead of the gear rows.
    EXPECT_GT(WhitePixels(back, 88, 198, 140, 222), 40) << "the profile's name";
    EXPECT_FALSE(Near(back.At(kButtonX - 30, kRowY + 15), kEquippedButton)) << "the gear row on the profile tab";
}

namespace
{
    // The profile panel's bar (290 x 20, its middle row 285 pixels down, 123 to 413 across) while the level-up's
    // flash (a pale sprite over it) shows: nearly the whole row pale.
    int FlashedBarPixels(const Shot& shot)
    {
        int count = 0;
        for (int x = 123; x < 413; ++x)
        {
            const uint8_t* p = shot.At(x, 285);
            count += p[0] > 200 && p[1] > 200 && p[2] > 150 ? 1 : 0;
        }
        return count;
    }

    // The coin counter's balance (top right) and the strip below it where a gain's amount floats.
    constexpr Area kBalance = { 950, 28, 1020, 60 };
    constexpr Area kBelowCounter = { 920, 60, 1060, 130 };
}

// The route home-level-up: Mira at 250 of 300 points wins 100 in a fight. Back home the bar fills to its end and
// flashes, the panel fades under the level-up's callout ("Level 2" and the new rating over the panel's places,
// on a dimmed view) while the model celebrates; then the panel shows the last level (no bar, the "Max level"
// text before the level, the new rating). The award's 10 coins were counted on the result (100 to 110, the
// balance the player's new read holds): home neither floats them under the counter again nor counts them twice.
TEST(HomeRoute, AFightsAwardAcrossTheLevelsEndFlashesTheBarCelebratesTheLevelAndCountsTheCoins)
{
    NerraTest::TemporaryFolder folder;
    const RunResult run = RunGame(folder.Path(), "--route home-level-up");
    ASSERT_EQ(0, run.status) << run.output;
    EXPECT_EQ((std::vector<int>{ 1, 2, 4, 3, 7, 8, 9, 4 }), States(run.output)) << run.output;
    ExpectCleanOutput(run);
    EXPECT_TRUE(HeardInOrder(Heard(folder.Join("requests.log")), { "GET /gamedata/0", "GET /users/u-1",
        "GET /users/u-1/challenges/ch-4/fight", "GET /profile/u-1/full" }));

    Shot before, flash, celebration, coins, after;
    ASSERT_TRUE(ReadShot(folder, "level-before", before));
    ASSERT_TRUE(ReadShot(folder, "level-flash", flash));
    ASSERT_TRUE(ReadShot(folder, "level-celebration", celebration));
    ASSERT_TRUE(ReadShot(folder, "level-coins", coins));
    ASSERT_TRUE(ReadShot(folder, "level-after", after));

    EXPECT_NEAR(241, ExperienceFillWidth(before), 2) << "250 of 300 points before the fight";
    EXPECT_EQ(0, FlashedBarPixels(before)) << "a flash before the level-up";
    EXPECT_GT(FlashedBarPixels(flash), 250) << "the level-up's flash over the bar";

    // The level-up's callout: the view dimmed to about half, the panel faded out under it (its name gone), the
    // new level printed where the panel's level stood, the new rating where the old one was, and the pale blue
    // ring around the bar (its top edge, rows 271 to 273).
    const uint8_t* ground = before.At(560, 140);
    const uint8_t* dimmed = celebration.At(560, 140);
    EXPECT_LT(dimmed[0], ground[0] * 0.65) << "the callout's dimmer";
    EXPECT_GT(dimmed[0], ground[0] * 0.4) << "the callout's dimmer, not black";
    EXPECT_GT(WhitePixels(before, 88, 198, 140, 222), 40) << "the profile's name before";
    EXPECT_EQ(0, WhitePixels(celebration, 88, 198, 140, 222)) << "the profile's name under the celebration";
    EXPECT_GT(WhitePixels(celebration, 340, 238, 420, 262), 60) << "the callout's \"Level 2\"";
    EXPECT_GT(WhitePixels(celebration, 400, 198, 450, 222), 20) << "the callout's rating";
    EXPECT_GT(GameRunTest::DifferingPixels(before, celebration, { 400, 198, 450, 222 }, 40), 10) << "the new rating";
    EXPECT_EQ(0, GameRunTest::PixelsNear(before, { 130, 220, 255 }, 120, 270, 425, 274)) << "a ring before";
    EXPECT_GT(GameRunTest::PixelsNear(celebration, { 130, 220, 255 }, 120, 270, 425, 274), 600) << "the bar's ring";

    // The last level: no bar; "Max level: " printed where the level stood, the level after it.
    EXPECT_EQ(0, ExperienceFillWidth(after)) << "the bar at the last level";
    EXPECT_EQ(0, WhitePixels(flash, 248, 238, 330, 262)) << "text left of the level before the refresh";
    EXPECT_GT(WhitePixels(after, 248, 238, 330, 262), 60) << "the last level's text";
    EXPECT_GT(WhitePixels(after, 340, 238, 420, 262), 60) << "the level after the last level's text";
    EXPECT_GT(GameRunTest::DifferingPixels(flash, after, { 400, 198, 450, 222 }, 40), 10) << "the new rating";

    // The coins: counted once, on the result; no amount floats below the counter at home, and the balance's
    // digits stay 110.
    for (const auto& [shot, name] : { std::pair<const Shot*, const char*>{ &flash, "level-flash" }, { &coins, "level-coins" },
                                      { &after, "level-after" } })
        EXPECT_EQ(0, WhitePixels(*shot, kBelowCounter.x0, kBelowCounter.y0, kBelowCounter.x1, kBelowCounter.y1))
            << name << ": a floating amount of the award's coins, counted on the result already";
    EXPECT_GT(WhitePixels(flash, kBalance.x0, kBalance.y0, kBalance.x1, kBalance.y1), 100) << "the balance";
    EXPECT_EQ(0, GameRunTest::DifferingPixels(flash, after, kBalance, 40)) << "110 counted up again at home";
}

// The route slow-game-data: the saved player's title tapped while the start-up's game data is on its way (its
// answer comes 4 seconds after the request). The player's answer is read against the game data's tables, so the
// sign-in waits for that answer (logged before home opens) and then leads home whole: no exception in the log,
// the top bar's badge showing the player's picture and the profile panel's speed bar filled.
TEST(HomeRoute, ATitleTappedBeforeTheGameDataIsAnsweredSignsInOnceItIsAndHomeShowsThePlayersValues)
{
    NerraTest::TemporaryFolder folder;
    const RunResult run = RunGame(folder.Path(), "--route slow-game-data");
    ASSERT_EQ(0, run.status) << run.output;
    ExpectCleanOutput(run);
    EXPECT_EQ((std::vector<int>{ 1, 2, 4 }), States(run.output));
    const size_t answered = run.output.find("OutsideServices: game data ResultSuccess");
    ASSERT_NE(std::string::npos, answered) << run.output;
    EXPECT_LT(answered, run.output.find("GameFlow: state 4")) << "home before the game data's answer";
    EXPECT_TRUE(HeardInOrder(Heard(folder.Join("requests.log")), { "GET /gamedata/0", "GET /users/u-1" }));
    Shot home;
    ASSERT_TRUE(ReadShot(folder, "home", home));
    GameRunTest::ExpectHomesTopBar(home, "home");
    EXPECT_GT(GameRunTest::PixelsNear(home, { 50, 110, 210 }, 400, 330, 411, 400), 300) << "the speed bar's fill";
}
