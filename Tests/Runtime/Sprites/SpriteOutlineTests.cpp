/*
 * Exercises sprite outlining from its smallest stage to its public entry point, with pictures
 * small enough to work out by hand. The tests for the first stages build a mask of pixel corners,
 * trace closed outlines out of it, and prepare an outline by dropping points and pushing the rest
 * outwards. Later tests run the whole chain through GenerateSpriteOutlines on raw pixels, then
 * through GenerateSpriteShape on a texture, where paths come back in sprite units. The helpers
 * share one alpha tolerance, 200, so '#' pixels are solid and '.' pixels are not. The last fixture
 * runs on both device kinds, for a texture whose pixels cannot be read.
 */
#include "Runtime/Sprites/SpriteOutline.h"
#include "Runtime/Sprites/SpriteOutlineSimplification.h"
#include "Runtime/Textures/Image/TextureFormat.h"
#include "Runtime/Textures/Texture2D.h"
#include "Tests/Common/ObjectModelTestSupport.h"
#include "Tests/Common/TestSupport.h"
#include "Tests/Runtime/GfxDevice/ES2ProgramTestSupport.h"
#include "Tests/Runtime/Sprites/SpriteOutlineTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using NerraTest::LogCapture;
using NerraTest::MakeObject;
using NerraTest::MakePicture;
using NerraTest::ObjectPtr;
using NerraTest::Picture;

namespace
{
    // The log text is compared whole, so a change to the wording of the error has to be made here
    // as well.
    const char* const kUnreadable = "Sprite outline generation failed - could not read texture pixel data. Did you "
                                    "forget to make the texture readable?";

    // Turns a mask back into rows of text, so that a failed comparison prints the two shapes. A
    // row stands for a line of pixel corners, not pixels: a picture 3 wide gives rows of 4
    // characters.
    std::vector<std::string> MaskRows(const SpriteOutlineMask& mask)
    {
        std::vector<std::string> rows;
        for (int y = 0; y < mask.height; ++y)
        {
            std::string row;
            for (int x = 0; x < mask.width; ++x)
                row += mask.Get(x, y) ? '#' : '.';
            rows.push_back(row);
        }
        return rows;
    }

    // Looks at whole words rather than at corners through Get, so a stray bit outside the width
    // and height of the mask counts as well.
    bool MaskEmpty(const SpriteOutlineMask& mask)
    {
        for (uint32_t word : mask.bits)
            if (word != 0)
                return false;
        return true;
    }

    // Every outline traced from the picture's mask, small ones included.
    std::vector<SpriteOutline> TraceAll(const Picture& picture, int extrusion, SpriteOutlineMask* left = nullptr)
    {
        // Tracing takes two masks: the working copy loses corners as outlines are found, while the
        // reference keeps the full shape. They must start out equal, hence the copy after the
        // build.
        SpriteOutlineMask reference;
        BuildSpriteOutlineMask(picture.pixels.data(), picture.width, picture.height, 200, extrusion, reference);
        SpriteOutlineMask working = reference;
        std::vector<SpriteOutline> outlines;
        SpriteOutline outline;
        // The loop ends only when the tracer finds nothing more, so it relies on each successful
        // call taking corners out of the working mask. One outline object is reused for all calls,
        // and push_back stores a copy of it.
        while (TraceNextSpriteOutline(working, reference, outline))
            outlines.push_back(outline);
        // Callers use what remains in the working mask to check that tracing has used up all
        // corners.
        if (left != nullptr)
            *left = working;
        return outlines;
    }

    // Joins the kind characters in tracing order, '+' for an outer outline and '-' for a hole, so
    // a single string checks number, kind and order. Outlines below the minimum area are left out,
    // because TraceAll also returns tiny ones that the full generator would drop.
    std::string Kinds(const std::vector<SpriteOutline>& outlines, float minimumArea = 4.0f)
    {
        std::string kinds;
        for (const SpriteOutline& outline : outlines)
            if (outline.area >= minimumArea)
                kinds += outline.kind;
        return kinds;
    }

    // Runs the full chain with the tests' fixed alpha tolerance of 200. Unlike TraceAll, the
    // result has been filtered by area and hole rules, simplified and rounded.
    std::vector<SpriteOutline> Generate(const Picture& picture, float tolerance, bool holeDetection, int extrusion = 1)
    {
        std::vector<SpriteOutline> outlines;
        GenerateSpriteOutlines(picture.pixels.data(), picture.width, picture.height, tolerance, 200, holeDetection,
                               extrusion, 1.0f, 1, outlines);
        return outlines;
    }

    // A square frame: opaque from `from` to `to` (exclusive) with a hole from holeFrom to holeTo.
    Picture Frame(int size, int from, int to, int holeFrom, int holeTo)
    {
        return MakePicture(size, size, [=](int x, int y) {
            // Both ranges are half open: Frame(20, 2, 18, 6, 14) is solid from 2 to 17 and has a
            // hole from 6 to 13, so its walls are 4 pixels thick.
            const bool outer = x >= from && x < to && y >= from && y < to;
            const bool hole = x >= holeFrom && x < holeTo && y >= holeFrom && y < holeTo;
            return outer && !hole;
        });
    }

    // Makes a readable texture with the picture's rows in the same order, so row 0 of the text is
    // the first row of the raw data.
    ObjectPtr<Texture2D> MakeTexture(const Picture& picture)
    {
        ObjectPtr<Texture2D> texture = MakeObject<Texture2D>();
        EXPECT_TRUE(texture->InitTexture(picture.width, picture.height, kTexFormatRGBA32, 0, 1, 0));
        // RGBA32 takes four bytes a pixel, the same as a ColorRGBA32, so the pixels can be copied
        // in one block.
        std::memcpy(texture->GetRawImageData(), picture.pixels.data(), picture.pixels.size() * 4);
        return texture;
    }
}

TEST(SpriteOutlineMask, SolidPixelsGrowByTheirCityBlockDistanceAndSetTheirFourCorners)
{
    struct Case
    {
        const char* name;
        std::vector<std::string> picture;
        unsigned alphaTolerance;
        int extrusion;
        // The expected mask has one more row and column than the picture, since a solid pixel sets
        // the corners at x and x + 1, y and y + 1. In the first case the pixel at (1, 1) grows to
        // a plus; its top pixel (1, 0) sets corners 1 and 2 of row 0, which gives ".##.".
        std::vector<std::string> corners;
    };
    // The alpha cases sit on either side of the limit: '8' is 0x80, equal to the tolerance and so
    // clear, and '9' is 0x90, above it. At tolerance 255 no alpha can be greater, so only the
    // extrusion decides: a 2 x 2 picture has w + h = 4, which extrusion 4 reaches and 3 does not.
    const Case cases[] = {
        {"one pixel grows to a plus", {"...", ".#.", "..."}, 200, 1, {".##.", "####", "####", ".##."}},
        {"two pixels of distance reach the region's corners", {"...", ".#.", "..."}, 200, 2,
         {"####", "####", "####", "####"}},
        {"a diamond of radius two", {".....", ".....", "..#..", ".....", "....."}, 200, 2,
         {"..##..", ".####.", "######", "######", ".####.", "..##.."}},
        {"alpha equal to the tolerance is not solid", {"8.."}, 0x80, 1, {"....", "...."}},
        {"alpha above the tolerance is solid", {"9.."}, 0x80, 1, {"###.", "###."}},
        {"tolerance 255 with w + h within the extrusion fills the region", {"##", "##"}, 255, 4,
         {"###", "###", "###"}},
        {"tolerance 255 with w + h beyond the extrusion marks nothing", {"##", "##"}, 255, 3,
         {"...", "...", "..."}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const Picture picture = MakePicture(c.picture);
        SpriteOutlineMask mask;
        BuildSpriteOutlineMask(picture.pixels.data(), picture.width, picture.height, c.alphaTolerance, c.extrusion,
                               mask);
        EXPECT_EQ(mask.width, picture.width + 1);
        EXPECT_EQ(mask.height, picture.height + 1);
        EXPECT_EQ(MaskRows(mask), c.corners);
    }
}

TEST(SpriteOutlineTrace, AnOutlineWalksTheBoundaryWithAPositiveAreaAndLeavesTheMaskEmpty)
{
    // A 3 x 2 block grown by one pixel: the outline cuts the four notches diagonally, 5 x 4 corners less
    // half a square at each.
    const Picture picture = MakePicture({".......", ".......", "..###..", "..###..", ".......", "......."});
    // Passed to TraceAll to receive the working mask, so the end of the test can show that no
    // corner is left to start a second outline.
    SpriteOutlineMask left;
    const std::vector<SpriteOutline> outlines = TraceAll(picture, 1, &left);
    ASSERT_EQ(outlines.size(), 1u);
    const SpriteOutline& outline = outlines[0];
    EXPECT_EQ(outline.kind, SpriteOutline::kOuter);
    EXPECT_FLOAT_EQ(outline.area, 18.0f);
    EXPECT_DOUBLE_EQ(NerraTest::TwiceSignedArea(outline.points), 36.0);
    // Starts at the first set corner and steps between neighbouring corners only.
    EXPECT_EQ(outline.points[0].x, 2.0f);
    // The block's top row is y = 2 and grows up to y = 1, where pixels 2 to 4 set corners 2 to 5.
    // A scan by rows therefore meets (2, 1) first.
    EXPECT_EQ(outline.points[0].y, 1.0f);
    for (size_t i = 0; i < outline.points.size(); ++i)
    {
        const SpriteOutlinePoint& a = outline.points[i];
        // The modulo pairs the last point with the first, so the closing step is held to the same
        // limit. The larger of the two differences is used because a diagonal step, 1 in both
        // directions, is allowed.
        const SpriteOutlinePoint& b = outline.points[(i + 1) % outline.points.size()];
        EXPECT_LE(std::max(std::fabs(a.x - b.x), std::fabs(a.y - b.y)), 1.0f) << i;
    }
    EXPECT_TRUE(MaskEmpty(left));
}

TEST(SpriteOutlineTrace, EveryShapeIsTracedOnceWithItsHolesAndIslands)
{
    // Shapes chosen for where a tracer can go astray: parts that meet the outline again further
    // down, separate blobs, and outlines nested in one another.
    struct Case
    {
        const char* name;
        Picture picture;
        std::string kinds;   // outlines of area 4 or more, in tracing order
    };
    // The expected strings take the growth of one pixel into account. The spiral's arms are one
    // pixel apart, so growth closes its gaps and one outer outline is left. The island's hole runs
    // from 4 to 21 and shrinks to 5 to 20, while the island from 10 to 15 grows to 9 to 16, so 4
    // clear pixels still keep them apart.
    const Case cases[] = {
        {"a U whose arms come back up", MakePicture({"............", ".##......##.", ".##......##.", ".##......##.",
                                                      ".##########.", ".##########.", "............"}),
         "+"},
        {"a comb of teeth touching one row", MakePicture({"...............", ".#...#...#...#.", ".#...#...#...#.",
                                                           ".#############.", "..............."}),
         "+"},
        {"teeth hanging down", MakePicture({"...............", ".#############.", ".#...#...#...#.",
                                             ".#...#...#...#.", "..............."}),
         "+"},
        {"a staircase", MakePicture({"..........", ".##.......", ".####.....", "...####...", ".....####.",
                                      ".......##.", ".........."}),
         "+"},
        {"two blobs apart", MakePicture({"...........", ".##.....##.", ".##.....##.", "..........."}), "++"},
        {"a diagonal line of touching pixels", MakePicture({"#.....", ".#....", "..#...", "...#..", "....#.", ".....#"}),
         "+"},
        {"a frame with a hole", Frame(20, 2, 18, 6, 14), "+-"},
        {"an island in a hole", MakePicture(26, 26,
                                            [](int x, int y) {
                                                const bool outer = x >= 1 && x < 25 && y >= 1 && y < 25;
                                                const bool hole = x >= 4 && x < 22 && y >= 4 && y < 22;
                                                const bool island = x >= 10 && x < 16 && y >= 10 && y < 16;
                                                return (outer && !hole) || island;
                                            }),
         "+-+"},
        {"a spiral", MakePicture({"..............", ".############.", ".#..........#.", ".#.########.#.",
                                   ".#.#......#.#.", ".#.#.####.#.#.", ".#.#.#..#.#.#.", ".#.#.#....#.#.",
                                   ".#.#.######.#.", ".#.#........#.", ".#.##########.", ".#............",
                                   ".............."}),
         "+"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        SpriteOutlineMask left;
        const std::vector<SpriteOutline> outlines = TraceAll(c.picture, 1, &left);
        EXPECT_EQ(Kinds(outlines), c.kinds);
        EXPECT_TRUE(MaskEmpty(left));
        for (const SpriteOutline& outline : outlines)
        {
            // The direction of the walk carries the kind: outer outlines have a positive signed
            // area and holes a negative one, while the stored area is the size without the sign.
            const double signedArea = NerraTest::TwiceSignedArea(outline.points) / 2.0;
            EXPECT_DOUBLE_EQ(std::fabs(signedArea), outline.area);
            // An outline that encloses nothing has no sign to compare, so its kind is not checked.
            if (outline.area > 0.0f)
            {
                EXPECT_EQ(signedArea > 0.0, outline.kind == SpriteOutline::kOuter);
            }
        }
    }
}

TEST(SpriteOutlinePrepare, ASquareKeepsItsFourCornersPushedOutAlongTheDiagonals)
{
    const Picture picture = MakePicture({"####", "####", "####", "####"});
    std::vector<SpriteOutline> outlines = TraceAll(picture, 1);
    ASSERT_EQ(outlines.size(), 1u);
    SpriteOutline& outline = outlines[0];
    // The region is full, so all 5 x 5 corners are set and the boundary passes through 4 x 4 = 16
    // of them.
    ASSERT_EQ(outline.points.size(), 16u);
    PrepareSpriteOutline(outline, 4, 4, 1.0f);
    // A push of length 1 along a diagonal moves a point by sqrt(0.5), about 0.707, in both x and
    // y. The corner (4, 0) thus goes to about (4.707, -0.707).
    const float d = std::sqrt(0.5f);
    // The order is part of the expectation: the kept corners are (4, 0), (4, 4), (0, 4) and (0,
    // 0), which keeps the positive direction of an outer outline.
    const float expected[4][2] = {{4 + d, -d}, {4 + d, 4 + d}, {-d, 4 + d}, {-d, -d}};
    ASSERT_EQ(outline.points.size(), 4u);
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_NEAR(outline.points[i].x, expected[i][0], 1e-6f) << i;
        EXPECT_NEAR(outline.points[i].y, expected[i][1], 1e-6f) << i;
        EXPECT_NEAR(std::hypot(outline.points[i].nx, outline.points[i].ny), 1.0f, 1e-6f) << i;
    }
    // The box is clamped to the region; the prepared copy is kept.
    EXPECT_EQ(outline.minX, 0.0f);
    EXPECT_EQ(outline.minY, 0.0f);
    EXPECT_EQ(outline.maxX, 4.0f);
    EXPECT_EQ(outline.maxY, 4.0f);
    EXPECT_EQ(outline.width, 4);
    ASSERT_EQ(outline.prepared.size(), 4u);
    // The stored copy matches the points after the push-out: both have x = -0.707 for the third
    // point, not the traced 0.
    EXPECT_EQ(outline.prepared[2].x, outline.points[2].x);
}

TEST(SpriteOutlinePrepare, AStaircaseKeepsOnlyThePointsFarFromTheLineBetweenCorners)
{
    // A long shallow step: the run breaks where a third direction comes up, and splitting keeps the
    // points more than half a step off the chord.
    const Picture picture = MakePicture(16, 10, [](int x, int y) { return y >= 2 + x / 4 && y < 9 && x < 15; });
    // The upper edge starts at y = 2 and goes down one row every 4 columns, to y = 5 for x from 12
    // to 14, so the traced edge mixes long flat runs with single steps.
    std::vector<SpriteOutline> outlines = TraceAll(picture, 1);
    ASSERT_EQ(Kinds(outlines), "+");
    SpriteOutline& outline = outlines[0];
    const size_t traced = outline.points.size();
    // PrepareSpriteOutline changes the points in place, so the traced ones are copied first for
    // the comparisons below.
    std::vector<SpriteOutlinePoint> before(outline.points.begin(), outline.points.end());
    // A push-out of zero leaves the coordinates as traced, which is what allows the exact float
    // comparisons below.
    PrepareSpriteOutline(outline, 16, 10, 0.0f);
    EXPECT_LT(outline.points.size(), traced / 2);
    EXPECT_GE(outline.points.size(), 4u);
    // No push-out: every kept point is one of the traced corners, in the traced order.
    size_t cursor = 0;
    for (const SpriteOutlinePoint& point : outline.points)
    {
        size_t steps = 0;
        // The search goes on from where the previous point was found, wrapping at the end, and
        // gives up after one lap. A point that was never traced therefore fails the check instead
        // of looping forever.
        while (steps < before.size() &&
               !(before[cursor % before.size()].x == point.x && before[cursor % before.size()].y == point.y))
        {
            ++cursor;
            ++steps;
        }
        EXPECT_LT(steps, before.size()) << point.x << "," << point.y;
    }
    // The traced boundary stays within half a step of the kept polygon's edges.
    for (const SpriteOutlinePoint& p : before)
    {
        float nearest = 1e9f;
        for (size_t i = 0; i < outline.points.size(); ++i)
        {
            const SpriteOutlinePoint& a = outline.points[i];
            const SpriteOutlinePoint& b = outline.points[(i + 1) % outline.points.size()];
            const float dx = b.x - a.x, dy = b.y - a.y;
            // The parameter is clamped to 0..1 so that the distance is to the edge itself and not
            // to the endless line through it. Otherwise a far edge that merely lines up with the
            // point would count as near.
            const float t = std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / (dx * dx + dy * dy), 0.0f, 1.0f);
            nearest = std::min(nearest, std::hypot(a.x + t * dx - p.x, a.y + t * dy - p.y));
        }
        EXPECT_LE(nearest, 1.0f) << p.x << "," << p.y;
    }
}

TEST(SpriteOutlineGenerate, AFullyOpaqueRegionGivesOneOutlineOnItsBorderWhateverTheExtrusion)
{
    const Picture picture = MakePicture(9, 6, [](int, int) { return true; });
    // Growth has nowhere to go in a full region, so the smallest extrusion, the next one and 32
    // must all give the same border.
    for (int extrusion : {1, 2, 32})
    {
        SCOPED_TRACE(extrusion);
        const std::vector<SpriteOutline> outlines = Generate(picture, 0.5f, true, extrusion);
        ASSERT_EQ(outlines.size(), 1u);
        EXPECT_EQ(outlines[0].kind, SpriteOutline::kOuter);
        ASSERT_GE(outlines[0].points.size(), 4u);
        for (const SpriteOutlinePoint& point : outlines[0].points)
        {
            EXPECT_TRUE(point.x == 0.0f || point.x == 9.0f || point.y == 0.0f || point.y == 6.0f)
                << point.x << "," << point.y;
            EXPECT_TRUE(point.x >= 0.0f && point.x <= 9.0f && point.y >= 0.0f && point.y <= 6.0f);
        }
        // Twice 9 x 6. The area is needed besides the point checks, because a polygon with a
        // corner cut off still has all its points on the border but covers less than 54.
        EXPECT_DOUBLE_EQ(NerraTest::TwiceSignedArea(outlines[0].points), 2.0 * 54.0);
    }
}

TEST(SpriteOutlineGenerate, HolesAreKeptOnlyWithHoleDetectionAndInAutomaticModeOnlyWhenLarge)
{
    struct Case
    {
        const char* name;
        Picture picture;
        // A negative value selects the automatic mode, in which a hole must also be large enough
        // to be kept.
        float tolerance;
        bool holeDetection;
        std::string kinds;
    };
    // Holes shrink by the extrusion and the push-out: the frame's traced hole covers 16 of 400 corners,
    // the thin frame's 64 of 196.
    const Picture frame = Frame(20, 2, 18, 6, 14);
    const Picture thinFrame = Frame(14, 0, 14, 1, 13);
    const Case cases[] = {
        {"no hole detection", frame, 0.5f, false, "+"},
        {"hole detection", frame, 0.5f, true, "+-"},
        {"automatic mode drops a hole below a quarter of the region", frame, -1.0f, true, "+"},
        {"automatic mode keeps a hole of a quarter or more", thinFrame, -1.0f, true, "+-"},
        {"automatic mode without hole detection", thinFrame, -1.0f, false, "+"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::vector<SpriteOutline> outlines = Generate(c.picture, c.tolerance, c.holeDetection);
        // The kinds are joined without Kinds and its minimum area, so any extra outline the
        // generator lets through shows up.
        std::string kinds;
        for (const SpriteOutline& outline : outlines)
            kinds += outline.kind;
        EXPECT_EQ(kinds, c.kinds);
    }
}

TEST(SpriteOutlineGenerate, SpecksOfAreaBelowFourGiveNothing)
{
    // A lone pixel grows to an outline of area 7 inside the region, but only to 3.5 in a corner of it,
    // where the growth is cut off.
    const Picture corners = MakePicture({"#........#", "..........", "..........", "..........", "..........",
                                         "#........#"});
    // In a corner the plus keeps three pixels, whose corners span 2 x 2 less half a square: 3.5,
    // below the limit of 4. Away from the border it spans 3 x 3 less four halves: 7.
    EXPECT_TRUE(Generate(corners, 0.5f, true).empty());
    const Picture inside = MakePicture({"..........", "....#.....", ".........."});
    EXPECT_EQ(Generate(inside, 0.5f, true).size(), 1u);
    // Holes of a single corner, or of 2 x 2 corners (area 1), are dropped too.
    const Picture pinholes = MakePicture({"##########", "###.######", "##########", "######..##", "######..##",
                                          "##########"});
    std::string kinds;
    // Extrusion 0 keeps the solid pixels from growing over the pinholes before they are traced.
    for (const SpriteOutline& outline : Generate(pinholes, 0.5f, true, 0))
        kinds += outline.kind;
    EXPECT_EQ(kinds, "+");
}

TEST(SpriteOutlineGenerate, PointsAreRoundedToWholeCorners)
{
    // A disc has edges in many directions, so pushing its points out along their normals gives
    // fractional coordinates that need rounding.
    const Picture blob = MakePicture(20, 20, [](int x, int y) { return (x - 10) * (x - 10) + (y - 9) * (y - 9) < 40; });
    for (float tolerance : {0.0f, 0.5f, 1.0f, -1.0f})
        for (const SpriteOutline& outline : Generate(blob, tolerance, true))
            for (const SpriteOutlinePoint& point : outline.points)
            {
                EXPECT_EQ(point.x, std::floor(point.x));
                EXPECT_EQ(point.y, std::floor(point.y));
            }
}

TEST(SpriteOutlinePaths, NearCollinearPointsAreRemoved)
{
    struct Case
    {
        const char* name;
        std::vector<Vector2f> path;
        std::vector<Vector2f> kept;
    };
    // The path is treated as closed, so the first and last points are tested against neighbours
    // across the seam. In the second case (2, 0) lies between the last point (0, 0) and the next
    // (4, 0) and goes, and the result then starts at (4, 0). Being on the line is not enough: (3,
    // 0) lies on the line through (0, 0) and (1, 0) but beyond that segment, so it stays.
    const Case cases[] = {
        {"interior points on a straight edge", {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {3, 3}, {0, 3}},
         {{0, 0}, {3, 0}, {3, 3}, {0, 3}}},
        {"the first point between the last and the second", {{2, 0}, {4, 0}, {4, 4}, {0, 4}, {0, 0}},
         {{4, 0}, {4, 4}, {0, 4}, {0, 0}}},
        {"the last point between the one before it and the first", {{0, 0}, {4, 0}, {4, 4}, {0, 4}, {0, 2}},
         {{0, 0}, {4, 0}, {4, 4}, {0, 4}}},
        {"a point off the line by more than the limit stays", {{0, 0}, {1, 0.001f}, {2, 0}, {1, 2}},
         {{0, 0}, {1, 0.001f}, {2, 0}, {1, 2}}},
        {"a point on the line beyond the segment stays", {{0, 0}, {3, 0}, {1, 0}, {1, 2}},
         {{0, 0}, {3, 0}, {1, 0}, {1, 2}}},
        {"a triangle is kept", {{0, 0}, {1, 0}, {0, 1}}, {{0, 0}, {1, 0}, {0, 1}}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        dynamic_array<Vector2f> path;
        path.assign(c.path.begin(), c.path.end());
        RemoveNearCollinearPoints(path);
        // Exact equality works because points are dropped, never moved, and the rest keep their
        // order.
        EXPECT_EQ(std::vector<Vector2f>(path.begin(), path.end()), c.kept);
    }
}

TEST(SpriteShape, OutlinesAreInSpriteUnitsAroundThePivot)
{
    // Opaque everywhere: the outline is the border of the region read, in sprite units.
    ObjectPtr<Texture2D> texture = MakeTexture(MakePicture(16, 16, [](int, int) { return true; }));
    struct Case
    {
        const char* name;
        Rectf rect;
        Vector2f offset;
        // Pixels in one sprite unit: at 2, the 16 pixels of the texture span 8 units, from -4 to
        // 4.
        float ptu;
        float minX, minY, maxX, maxY;   // the outline's box in sprite units
    };
    // A coordinate is (pixel - centre of the rectangle - offset) / ptu. With offset (2, -1) the
    // left edge is 0 - 8 - 2 = -10 and the lower y is 0 - 8 + 1 = -7. For the rectangle from -4 to
    // 12 the centre is 4 and only pixels from 0 are read, so the box runs from -4 to 8.
    const Case cases[] = {
        {"the whole texture, pivot in the middle", Rectf(0, 0, 16, 16), Vector2f(0, 0), 1.0f, -8, -8, 8, 8},
        {"two pixels a unit", Rectf(0, 0, 16, 16), Vector2f(0, 0), 2.0f, -4, -4, 4, 4},
        {"an offset moves the pivot", Rectf(0, 0, 16, 16), Vector2f(2, -1), 1.0f, -10, -7, 6, 9},
        {"a part of the texture", Rectf(4, 2, 8, 6), Vector2f(0, 0), 1.0f, -4, -3, 4, 3},
        // Clamped rectangles read only the texture's pixels, placed where the whole rectangle puts them.
        {"a rectangle before the texture's origin", Rectf(-4, -4, 16, 16), Vector2f(0, 0), 1.0f, -4, -4, 8, 8},
        {"a rectangle past the texture's far edges", Rectf(8, 8, 16, 16), Vector2f(0, 0), 1.0f, -8, -8, 0, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        SpriteOutlinePaths paths;
        GenerateSpriteShape(PPtr<Texture2D>(texture.get()), c.ptu, c.rect, c.offset, 0.5f, 200, true, 0, 1, paths);
        ASSERT_EQ(paths.size(), 1u);
        // Only the box is compared, so the test does not depend on which point the path starts at.
        float minX = 1e9f, minY = 1e9f, maxX = -1e9f, maxY = -1e9f;
        for (const Vector2f& p : paths[0])
        {
            minX = std::min(minX, p.x);
            minY = std::min(minY, p.y);
            maxX = std::max(maxX, p.x);
            maxY = std::max(maxY, p.y);
        }
        EXPECT_FLOAT_EQ(minX, c.minX);
        EXPECT_FLOAT_EQ(minY, c.minY);
        EXPECT_FLOAT_EQ(maxX, c.maxX);
        EXPECT_FLOAT_EQ(maxY, c.maxY);
    }
}

TEST(SpriteShape, ExtrusionZeroCountsAsOneAndLargeValuesAsThirtyTwo)
{
    // The square leaves 38 pixels of room on all sides. Growth by 32 reaches from 6 to 73 and
    // stays inside the region, so extrusions 31 and 32 can still be told apart.
    const Picture picture = MakePicture(80, 80, [](int x, int y) { return x >= 38 && x < 42 && y >= 38 && y < 42; });
    ObjectPtr<Texture2D> texture = MakeTexture(picture);
    auto shape = [&](unsigned extrude) {
        SpriteOutlinePaths paths;
        GenerateSpriteShape(PPtr<Texture2D>(texture.get()), 1.0f, Rectf(0, 0, 80, 80), Vector2f(0, 0), 0.0f, 200,
                            true, extrude, 1, paths);
        // All paths are joined into one list, so two extrusions are equal only if their points
        // agree in value and order.
        std::vector<Vector2f> points;
        for (const dynamic_array<Vector2f>& path : paths)
            points.insert(points.end(), path.begin(), path.end());
        return points;
    };
    EXPECT_EQ(shape(0), shape(1));
    EXPECT_NE(shape(1), shape(2));
    EXPECT_EQ(shape(33), shape(32));
    EXPECT_EQ(shape(1000), shape(32));
    EXPECT_NE(shape(31), shape(32));
}

TEST(SpriteShape, AlphaTolerance255GivesNothingUnlessTheExtrusionReachesAcrossTheRegion)
{
    ObjectPtr<Texture2D> texture = MakeTexture(MakePicture(2, 3, [](int, int) { return true; }));
    struct Case
    {
        unsigned extrude;
        size_t paths;
    };
    // w + h = 5.
    for (const Case& c : {Case{4, 0}, Case{5, 1}, Case{40, 1}})
    {
        SCOPED_TRACE(c.extrude);
        SpriteOutlinePaths paths;
        GenerateSpriteShape(PPtr<Texture2D>(texture.get()), 1.0f, Rectf(0, 0, 2, 3), Vector2f(0, 0), 0.5f, 255, true,
                            c.extrude, 1, paths);
        EXPECT_EQ(paths.size(), c.paths);
    }
}

TEST(SpriteShape, ANullTextureOrAnEmptyRegionAddsNothing)
{
    // The list starts with one path, so clearing it would be noticed as well as adding to it.
    SpriteOutlinePaths paths(1);
    GenerateSpriteShape(PPtr<Texture2D>(), 1.0f, Rectf(0, 0, 4, 4), Vector2f(0, 0), 0.5f, 0, true, 0, 1, paths);
    EXPECT_EQ(paths.size(), 1u);
    ObjectPtr<Texture2D> texture = MakeTexture(MakePicture(4, 4, [](int, int) { return true; }));
    // In turn: no width, wholly past the right edge of the 4 x 4 texture, wholly before its
    // origin, and a negative width. None of them overlaps a pixel, and that is not treated as an
    // error, so the log must stay empty.
    for (const Rectf& rect : {Rectf(0, 0, 0, 4), Rectf(8, 0, 4, 4), Rectf(-10, -10, 5, 5), Rectf(0, 0, -3, 4)})
    {
        LogCapture log;
        GenerateSpriteShape(PPtr<Texture2D>(texture.get()), 1.0f, rect, Vector2f(0, 0), 0.5f, 0, true, 0, 1, paths);
        EXPECT_EQ(paths.size(), 1u);
        EXPECT_EQ(log.Count(), 0u);
    }
}

TEST(SpriteShape, OutlinesAppendToTheList)
{
    ObjectPtr<Texture2D> texture = MakeTexture(MakePicture(8, 8, [](int, int) { return true; }));
    SpriteOutlinePaths paths(2);
    GenerateSpriteShape(PPtr<Texture2D>(texture.get()), 1.0f, Rectf(0, 0, 8, 8), Vector2f(0, 0), 0.5f, 0, true, 0, 1,
                        paths);
    ASSERT_EQ(paths.size(), 3u);
    // The existing paths come first and stay untouched; the new one is at index 2, with just the
    // four corners of the full square.
    EXPECT_TRUE(paths[0].empty());
    EXPECT_EQ(paths[2].size(), 4u);
}

// The parameter picks the device, true for ES3 and false for ES2, so the same test body runs on
// both.
class SpriteShapeDeviceTest : public NerraTest::ES2ProgramTest, public ::testing::WithParamInterface<bool>
{
protected:
    bool UsesES3() const override { return GetParam(); }
};

TEST_P(SpriteShapeDeviceTest, AnUnreadableTextureIsReportedOnceAndChangesNothing)
{
    ObjectPtr<Texture2D> texture = MakeTexture(MakePicture(8, 8, [](int, int) { return true; }));
    // The flag is cleared before the upload, so the texture is already marked unreadable when it
    // goes to the device.
    texture->SetIsReadable(false);
    texture->UploadTexture(false);
    SpriteOutlinePaths paths(1);
    // A path with a known point shows whether a failed call clears, replaces or adds to the
    // caller's list.
    paths[0].push_back(Vector2f(1, 2));
    LogCapture log;
    GenerateSpriteShape(PPtr<Texture2D>(texture.get()), 1.0f, Rectf(0, 0, 8, 8), Vector2f(0, 0), 0.5f, 0, true, 0, 1,
                        paths);
    ASSERT_EQ(log.Count(), 1u);
    EXPECT_EQ(log.Messages()[0].type, LogType_Error);
    EXPECT_EQ(log.Messages()[0].text, kUnreadable);
    ASSERT_EQ(paths.size(), 1u);
    ASSERT_EQ(paths[0].size(), 1u);
    EXPECT_EQ(paths[0][0], Vector2f(1, 2));
}

// The generator names the runs after the device, so a failure reads ES2 or ES3 instead of a bare
// index.
INSTANTIATE_TEST_SUITE_P(Devices, SpriteShapeDeviceTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "ES3" : "ES2"; });
