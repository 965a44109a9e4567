// The journey's strip of decoration pieces behind its road, played as ./run.sh plays the game
// (Tools/SampleData/run-game.sh over this build): a drag on the road moves the road's pieces with the finger and
// the strip's hills at half that rate.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Tests/Common/TestSupport.h"
#include "Tests/Runtime/Player/GameRunTestSupport.h"

namespace
{
    using GameRunTest::PixelsNear;
    using GameRunTest::ReadShot;
    using GameRunTest::RunGame;
    using GameRunTest::RunResult;
    using GameRunTest::Shot;

    constexpr int kPin[3] = { 40, 110, 230 };
    constexpr int kHill[3] = { 90, 100, 150 };

    bool Near(const uint8_t* p, const int (&rgb)[3])
    {
        return std::abs(p[0] - rgb[0]) <= 30 && std::abs(p[1] - rgb[1]) <= 30 && std::abs(p[2] - rgb[2]) <= 30;
    }

    // The shift in x, from `from` to `to` within [lowest, highest], that lays most pixels of the colour in the
    // band [x0, x1) x [y0, y1) of one shot onto the same colour in the other; the count it matched.
    std::pair<int, int> BestShift(const Shot& from, const Shot& to, const int (&rgb)[3], int x0, int y0, int x1,
                                  int y1, int lowest, int highest)
    {
        std::pair<int, int> best = { 0, -1 };
        for (int shift = lowest; shift <= highest; ++shift)
        {
            int matched = 0;
            for (int y = y0; y < y1; ++y)
                for (int x = x0; x < x1; ++x)
                {
                    const int moved = x + shift;
                    if (moved >= x0 && moved < x1 && Near(from.At(x, y), rgb) && Near(to.At(moved, y), rgb))
                        ++matched;
                }
            if (matched > best.second)
                best = { shift, matched };
        }
        return best;
    }
}

// journey-strip: the hub's journey page shows the road's pieces over the strip's slate hills (above the road's
// tiles, inside the road's clip from x 258 to 878); the finger drags the road 160 pixels to the left and holds:
// the pin moves left with it (by 100 here: the drag starts past the touch's threshold, in the UI's units) and
// the hills by half as much; the strip's clip stays put (no hill pixel outside it).
TEST(JourneyStripRoute, DraggingTheRoadMovesTheDecorationStripAtHalfItsRate)
{
    NerraTest::TemporaryFolder folder;
    const RunResult run = RunGame(folder.Path(), "--route journey-strip", "--frames 500");
    ASSERT_EQ(0, run.status) << run.output;
    EXPECT_TRUE(GameRunTest::LogsNoError(run));
    EXPECT_EQ(std::string::npos, run.output.find("input script line")) << run.output;

    Shot before, held;
    ASSERT_TRUE(ReadShot(folder, "strip-before", before));
    ASSERT_TRUE(ReadShot(folder, "strip-held", held));

    EXPECT_GT(PixelsNear(before, kHill, 258, 200, 878, 285), 3000) << "the strip's hills above the road";
    EXPECT_GT(PixelsNear(before, kPin, 540, 300, 596, 360), 800) << "the pin on the middle piece";
    for (const Shot* shot : { &before, &held })
    {
        EXPECT_EQ(0, PixelsNear(*shot, kHill, 0, 190, 250, 290)) << "no hill left of the clip";
        EXPECT_EQ(0, PixelsNear(*shot, kHill, 886, 190, 1136, 290)) << "no hill right of the clip";
    }

    const std::pair<int, int> road = BestShift(before, held, kPin, 258, 300, 878, 360, -200, 0);
    const std::pair<int, int> strip = BestShift(before, held, kHill, 258, 200, 878, 285, -130, 0);
    EXPECT_GT(road.second, 800) << "the pin found again";
    EXPECT_GT(strip.second, 2000) << "the hills found again";
    EXPECT_LE(road.first, -60) << "the road follows the finger";
    EXPECT_GE(road.first, -165) << "no further than the finger";
    EXPECT_NEAR(road.first / 2.0, strip.first, 3.0) << "the strip at half the road's rate (road " << road.first
                                                     << ", strip " << strip.first << ")";
}
