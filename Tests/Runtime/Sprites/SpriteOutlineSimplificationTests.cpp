/*
 * Tests the reduction of sprite outlines to fewer points, from the cost of one point up to
 * complete outlines of random pictures. Small cases build an outline by hand with a clip box too
 * large to matter, while the picture cases trace and prepare one first. Simplification starts from
 * the prepared points and writes its result to a second list, so one outline can be simplified
 * repeatedly with different tolerances. Results are judged by geometry rather than exact points:
 * ray crossings for coverage, signed area for size and direction, and a pairwise edge test for
 * self-crossings.
 */
#include "Runtime/Sprites/SpriteOutline.h"
#include "Runtime/Sprites/SpriteOutlineSimplification.h"
#include "Tests/Runtime/Sprites/SpriteOutlineTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <vector>

using NerraTest::MakePicture;
using NerraTest::Picture;

namespace
{
    // Far beyond the coordinates used here, so a box of this size on both sides of 0 cuts nothing
    // off.
    constexpr float kFar = 1e6f;

    // An outline prepared from the points, with a box that clips nothing unless one is given.
    SpriteOutline MakeOutline(const std::vector<Vector2f>& points, char kind = SpriteOutline::kOuter)
    {
        SpriteOutline outline;
        outline.kind = kind;
        for (const Vector2f& p : points)
        {
            // The empty braces clear the fields not set here, so a test that fills in only some
            // normals doesn't read leftover values for the others.
            SpriteOutlinePoint point{};
            point.x = p.x;
            point.y = p.y;
            outline.prepared.push_back(point);
        }
        // SimplifySpriteOutline refills this list from prepared, but the tests that call the
        // clipping or cost functions directly need it filled already.
        outline.points = outline.prepared;
        outline.minX = outline.minY = -kFar;
        outline.maxX = outline.maxY = kFar;
        return outline;
    }

    // Drops normals and costs, so that results can be compared by position alone.
    std::vector<Vector2f> Positions(const SpriteOutline& outline)
    {
        std::vector<Vector2f> points;
        for (const SpriteOutlinePoint& p : outline.points)
            points.push_back(Vector2f(p.x, p.y));
        return points;
    }

    // Points on a circle, counter-clockwise from the angle `from` in steps, degrees.
    std::vector<Vector2f> Arc(float radius, float from, float step, int count, Vector2f centre = Vector2f(0, 0))
    {
        std::vector<Vector2f> points;
        for (int i = 0; i < count; ++i)
        {
            // Computed from the index rather than by adding up steps, so rounding doesn't build
            // up. The end is not repeated: 40 steps of 9 degrees stop at 351, and the outline
            // closes itself from there to 0.
            const double angle = (from + step * i) * M_PI / 180.0;
            points.push_back(Vector2f(centre.x + float(radius * std::cos(angle)), centre.y + float(radius * std::sin(angle))));
        }
        return points;
    }

    // The traced, prepared outlines of a picture, as the generator has them before simplification.
    std::vector<SpriteOutline> PreparedOutlines(const Picture& picture, bool holeDetection)
    {
        SpriteOutlineMask reference;
        BuildSpriteOutlineMask(picture.pixels.data(), picture.width, picture.height, 200, 1, reference);
        // The tracer takes the mask twice, as a working copy and as it was built, so both have to
        // start out equal.
        SpriteOutlineMask working = reference;
        std::vector<SpriteOutline> outlines;
        SpriteOutline outline;
        while (TraceNextSpriteOutline(working, reference, outline))
        {
            // The area is tested before the kind, so a hole smaller than 4 is dropped even with
            // hole detection on.
            if (outline.area < 4.0f || (outline.kind == SpriteOutline::kHole && !holeDetection))
                continue;
            PrepareSpriteOutline(outline, picture.width, picture.height, 1.0f);
            outlines.push_back(outline);
        }
        return outlines;
    }

    // Tells on which side of the line from a to b the point c lies: 1 for left, -1 for right, 0
    // for on the line. For (0,0), (1,0), (0,1) the cross product is 1 * 1 - 0 * 0 = 1, so left.
    // The products are taken in double to keep nearly straight corners from rounding to the wrong
    // sign.
    int Orientation(const Vector2f& a, const Vector2f& b, const Vector2f& c)
    {
        const double cross = (double(b.x) - a.x) * (double(c.y) - a.y) - (double(b.y) - a.y) * (double(c.x) - a.x);
        return cross > 0.0 ? 1 : (cross < 0.0 ? -1 : 0);
    }

    // Two edges that cross each other's interiors, not merely touching or overlapping.
    bool ProperlyCross(const Vector2f& a, const Vector2f& b, const Vector2f& c, const Vector2f& d)
    {
        const int o1 = Orientation(a, b, c), o2 = Orientation(a, b, d);
        const int o3 = Orientation(c, d, a), o4 = Orientation(c, d, b);
        // Both products must be negative: c and d on opposite sides of ab, and a and b on opposite
        // sides of cd. An end point lying on the other edge gives an orientation of 0 and so a
        // product of 0, which doesn't count.
        return o1 * o2 < 0 && o3 * o4 < 0;
    }

    // Compares the pairs of edges that share no point, edge i running from point i to the next one
    // and the last edge back to point 0. Gives the first crossing pair as text for the failure
    // message, or an empty string if there is none.
    std::string FirstSelfCrossing(const std::vector<Vector2f>& points)
    {
        const size_t n = points.size();
        for (size_t i = 0; i < n; ++i)
            for (size_t j = i + 2; j < n; ++j)
            {
                // The first and last edges meet at point 0, so they are neighbours although their
                // indices are far apart. Starting j at i + 2 leaves out the other neighbours.
                if (i == 0 && j == n - 1)
                    continue;
                if (ProperlyCross(points[i], points[(i + 1) % n], points[j], points[(j + 1) % n]))
                    return "edges " + std::to_string(i) + " and " + std::to_string(j);
            }
        return "";
    }

    // Random blobs with holes and islands in holes. Lone pixels, which give specks too small to keep,
    // are left out.
    Picture RandomShape(std::mt19937& random, int size)
    {
        std::uniform_real_distribution<float> position(0.0f, float(size));
        // The upper limit has to stay above 2, so size must be more than 6; the caller passes 20
        // to 43.
        std::uniform_real_distribution<float> radius(2.0f, float(size) / 3.0f);
        struct Disc
        {
            float x, y, r;
            bool Contains(int px, int py) const
            {
                // Measured from the pixel's centre, the same point the coverage checks use.
                const float dx = px + 0.5f - x, dy = py + 0.5f - y;
                return dx * dx + dy * dy < r * r;
            }
        };
        std::vector<Disc> solid, holes, islands;
        // One to four discs. Values in a braced list are evaluated left to right, so x, y and
        // radius are drawn in a fixed order and a seed keeps giving the same shape.
        for (int i = 0, n = 1 + int(random() % 4); i < n; ++i)
            solid.push_back({position(random), position(random), radius(random)});
        for (int i = 0, n = int(random() % 3); i < n; ++i)
        {
            const Disc& around = solid[random() % solid.size()];
            // A hole shares the centre of a solid disc at 0.7 of its radius, and an island sits in
            // it at 0.3. With the smallest radius allowed for an island, 8, the hole has radius
            // 5.6 and the island 2.4, which leaves a gap of 3.2 pixels.
            holes.push_back({around.x, around.y, around.r * 0.7f});
            // The random number is drawn before the radius is looked at, so the count of draws
            // doesn't depend on the radius.
            if (random() % 2 && around.r >= 8.0f)
                islands.push_back({around.x, around.y, around.r * 0.3f});
        }
        // The order of the three loops matters: a hole cuts through any solid disc it overlaps,
        // not just its own, and the islands come last so that no hole can remove them.
        auto inside = [&](int x, int y) {
            bool solidPixel = false;
            for (const Disc& d : solid)
                solidPixel = solidPixel || d.Contains(x, y);
            for (const Disc& d : holes)
                solidPixel = solidPixel && !d.Contains(x, y);
            for (const Disc& d : islands)
                solidPixel = solidPixel || d.Contains(x, y);
            return solidPixel;
        };
        return MakePicture(size, size, [&](int x, int y) {
            if (!inside(x, y))
                return false;
            // Looks at the eight neighbours in the unfiltered shape. One pass is enough: if a
            // pixel stays because of a neighbour, that neighbour stays because of the pixel, so
            // removing lone pixels makes no new ones.
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx)
                    if ((dx != 0 || dy != 0) && x + dx >= 0 && y + dy >= 0 && x + dx < size && y + dy < size &&
                        inside(x + dx, y + dy))
                        return true;
            return false;
        });
    }
}

TEST(SpriteOutlineSimplification, TheToleranceSetsThePointBudget)
{
    // A 40-point polygon around a circle, and a lens: a 17-point arc closed by its chord.
    const std::vector<Vector2f> circle = Arc(20.0f, 0.0f, 9.0f, 40);
    const std::vector<Vector2f> lens = Arc(20.0f, -40.0f, 5.0f, 17);
    struct Case
    {
        const char* name;
        const std::vector<Vector2f>& outline;
        float tolerance;
        size_t points;
    };
    // For the 40-point circle the expected count is 40 * (1 - tolerance), less one: 40 gives 39,
    // 20 gives 19, 10 gives 9. At tolerance 1 that product would be 0, so the minimum of 5 takes
    // over and, again less one, leaves 4.
    const Case cases[] = {
        {"tolerance 0 (detail 1) still removes one point", circle, 0.0f, 39},
        {"a negative tolerance counts as 0", circle, -3.0f, 39},
        {"tolerance 0.5 keeps one below half", circle, 0.5f, 19},
        {"tolerance 0.75 keeps one below a quarter", circle, 0.75f, 9},
        {"tolerance 1 (detail 0) goes one below the minimum of 5", lens, 1.0f, 4},
        {"tolerance above 1 counts as 1", lens, 7.0f, 4},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        SpriteOutline outline = MakeOutline(c.outline);
        SimplifySpriteOutline(outline, c.tolerance, 1);
        EXPECT_EQ(outline.points.size(), c.points);
        // A second run starts again from the prepared points.
        SimplifySpriteOutline(outline, c.tolerance, 1);
        EXPECT_EQ(outline.points.size(), c.points);
        // Simplifying must leave the prepared points alone, or the second run would have started
        // from an outline already reduced.
        EXPECT_EQ(outline.prepared.size(), c.outline.size());
    }
}

TEST(SpriteOutlineSimplification, ReflexPointsGoByMovingTheirNeighboursOut)
{
    // A 7-point arc closed by its chord: every arc point sticks out, and each removal moves the two
    // points beside it outwards, so the shrinking outline still holds every point it started with.
    const std::vector<Vector2f> lens = Arc(20.0f, -60.0f, 20.0f, 7);
    SpriteOutline outline = MakeOutline(lens);
    SimplifySpriteOutline(outline, 1.0f, 1);
    const std::vector<Vector2f> kept = Positions(outline);
    // The seven points end at the floor of four, which means that three arc points were removed.
    ASSERT_EQ(kept.size(), 4u);
    EXPECT_EQ(FirstSelfCrossing(kept), "");
    // A kept point is a corner of the result, where a crossing count could go either way, so the
    // test uses a spot slightly further in: (20, 0) becomes (19.99, 0). The 10 is the chord's x,
    // 20 * cos(60 degrees).
    for (const Vector2f& p : lens)
    {
        // Inside or on the boundary: nudged towards the centre of the chord.
        const Vector2f nudged(p.x - 0.001f * (p.x - 10.0f), p.y * 0.999f);
        EXPECT_EQ(NerraTest::RayCrossings(kept, nudged.x, nudged.y) % 2, 1) << p.x << "," << p.y;
    }
    // The chord's ends stay where they were.
    EXPECT_NE(std::find(kept.begin(), kept.end(), lens.front()), kept.end());
    EXPECT_NE(std::find(kept.begin(), kept.end(), lens.back()), kept.end());
}

TEST(SpriteOutlineSimplification, AConvexBlobAtDetailZeroEndsAtFourPointsStillCoveringIt)
{
    // The strict comparison leaves out pixels exactly 5 away, so the blob covers x from 11 to 19
    // and y from 10 to 18.
    const Picture blob = MakePicture(30, 30, [](int x, int y) { return (x - 15) * (x - 15) + (y - 14) * (y - 14) < 25; });
    std::vector<SpriteOutline> outlines = PreparedOutlines(blob, true);
    ASSERT_EQ(outlines.size(), 1u);
    SpriteOutline& outline = outlines[0];
    ASSERT_GT(outline.prepared.size(), 4u);
    // The box is widened so that clipping can't cut the four-sided result and change its number of
    // points.
    outline.minX = outline.minY = -kFar;
    outline.maxX = outline.maxY = kFar;
    SimplifySpriteOutline(outline, 1.0f, 1);
    ASSERT_EQ(outline.points.size(), 4u);
    const std::vector<Vector2f> quad = Positions(outline);
    for (int y = 0; y < blob.height; ++y)
        for (int x = 0; x < blob.width; ++x)
        {
            if (blob.Solid(x, y))
            {
                // The outline may only grow while points are removed, so even with four points
                // left the solid pixel centres have to be inside.
                EXPECT_EQ(NerraTest::RayCrossings(quad, x + 0.5f, y + 0.5f) % 2, 1) << x << "," << y;
            }
        }
}

TEST(SpriteOutlineSimplification, FourPointOutlinesComeBackUnchangedAndOuterOnesClipped)
{
    const std::vector<Vector2f> square = {{-0.5f, -0.5f}, {4.5f, -0.5f}, {4.5f, 4.5f}, {-0.5f, 4.5f}};
    SpriteOutline hole = MakeOutline(square, SpriteOutline::kHole);
    // The square reaches half a unit beyond this box on all sides, so getting it back unchanged
    // shows that a hole isn't clipped.
    hole.minX = hole.minY = 0.0f;
    hole.maxX = hole.maxY = 4.0f;
    SimplifySpriteOutline(hole, 1.0f, 1);
    EXPECT_EQ(Positions(hole), square);

    SpriteOutline outer = MakeOutline(square);
    outer.minX = outer.minY = 0.0f;
    outer.maxX = outer.maxY = 4.0f;
    SimplifySpriteOutline(outer, 1.0f, 1);
    const std::vector<Vector2f> clipped = Positions(outer);
    // Only a lower limit, so a corner may appear twice. The checks below settle the shape: points
    // at the box's corners only, and twice the area of a 4 x 4 square, 32.
    ASSERT_GE(clipped.size(), 4u);
    for (const Vector2f& p : clipped)
        EXPECT_TRUE((p.x == 0.0f || p.x == 4.0f) && (p.y == 0.0f || p.y == 4.0f)) << p.x << "," << p.y;
    EXPECT_DOUBLE_EQ(NerraTest::TwiceSignedArea(clipped), 32.0);
}

TEST(SpriteOutlineSimplification, OtherModesOnlyRestartFromThePreparedPoints)
{
    SpriteOutline outline = MakeOutline(Arc(10.0f, 0.0f, 30.0f, 12));
    // With the list emptied, the 12 points can only have come from the prepared ones.
    outline.points.clear();
    // This box would cut the circle down to a quarter, so getting all 12 points back also shows
    // that mode 0 doesn't clip.
    outline.minX = outline.minY = 0.0f;
    SimplifySpriteOutline(outline, 1.0f, 0);
    EXPECT_EQ(outline.points.size(), 12u);
}

TEST(SpriteOutlineSimplification, ClippingKeepsThePartInsideTheBox)
{
    struct Case
    {
        const char* name;
        std::vector<Vector2f> points;
        double twiceArea;
    };
    // The areas are those of the overlap with the box from 0 to 4. The diamond loses a triangle
    // with legs of 1 at each tip, but what remains also misses the box's corners: four triangles
    // of area 0.5 taken from 16 leave 14, doubled 28. In the last case both ends of an upright
    // edge are outside, so that edge has to be cut twice; 2 x 4 = 8 remains, doubled 16.
    const Case cases[] = {
        {"a larger square", {{-1, -1}, {5, -1}, {5, 5}, {-1, 5}}, 32.0},
        {"a diamond cutting the corners", {{2, -1}, {5, 2}, {2, 5}, {-1, 2}}, 28.0},
        {"a polygon inside", {{1, 1}, {3, 1}, {3, 3}, {1, 3}}, 8.0},
        {"a vertical edge across the top and bottom lines", {{1, -2}, {3, -2}, {3, 6}, {1, 6}}, 16.0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        SpriteOutline outline = MakeOutline(c.points);
        outline.minX = outline.minY = 0.0f;
        outline.maxX = outline.maxY = 4.0f;
        ClipSpriteOutlineToBox(outline);
        for (const SpriteOutlinePoint& p : outline.points)
            EXPECT_TRUE(p.x >= 0.0f && p.x <= 4.0f && p.y >= 0.0f && p.y <= 4.0f) << p.x << "," << p.y;
        EXPECT_NEAR(NerraTest::TwiceSignedArea(Positions(outline)), c.twiceArea, 1e-4);
    }
}

TEST(SpriteOutlineSimplification, PointCosts)
{
    // Five points of a counter-clockwise arc of radius 10; the middle one sticks out (reflex).
    const std::vector<Vector2f> arc = Arc(10.0f, -40.0f, 20.0f, 5);
    // Gives (h, -h) and (h, h) length 1 and a dot product of 0, so they are unit normals at an
    // exact right angle.
    const float h = std::sqrt(0.5f);
    struct Case
    {
        const char* name;
        Vector2f normalA, normalB;
        bool removable;
    };
    // The arc's points lie at -40, -20, 0, 20 and 40 degrees, so these are the outward directions
    // at points 1 and 3, mirrored about the x axis.
    const Vector2f radialA(float(std::cos(-20 * M_PI / 180)), float(std::sin(-20 * M_PI / 180)));
    const Vector2f radialB(radialA.x, -radialA.y);
    // The removable pair is 40 degrees apart, a dot product of about 0.77. The refused ones have
    // 1, 0 or -1, so neither parallel normals nor ones a right angle or more apart allow the point
    // to go.
    const Case cases[] = {
        {"the neighbours' own normals", radialA, radialB, true},
        {"parallel normals", Vector2f(1, 0), Vector2f(1, 0), false},
        {"perpendicular normals", Vector2f(h, -h), Vector2f(h, h), false},
        {"opposite normals", Vector2f(0, -1), Vector2f(0, 1), false},
        {"normals turned apart by more than a right angle", Vector2f(0.5f, -0.8660254f), Vector2f(-0.5f, 0.8660254f),
         false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        SpriteOutline outline = MakeOutline(arc);
        // The cost of point 2 is worked out from its neighbours' normals, so these have to be set
        // before the call.
        outline.points[1].nx = c.normalA.x;
        outline.points[1].ny = c.normalA.y;
        outline.points[3].nx = c.normalB.x;
        outline.points[3].ny = c.normalB.y;
        UpdateSpriteOutlinePointCost(outline.points, 2);
        const SpriteOutlinePoint& p = outline.points[2];
        // Here -1 marks a corner that sticks out of a counter-clockwise outline and 1 marks a
        // dent, which is easy to read the wrong way round.
        EXPECT_EQ(p.convex, -1);
        if (!c.removable)
        {
            // A cost of -1 marks a point that can't be removed; real costs are 0 or more.
            EXPECT_EQ(p.cost, -1.0f);
            continue;
        }
        ASSERT_GE(p.cost, 0.0f);
        ASSERT_GT(p.move, 0.0f);
        // The neighbours moved by the move put the point on the line between them.
        const SpriteOutlinePoint& a = outline.points[1];
        const SpriteOutlinePoint& b = outline.points[3];
        const Vector2f movedA(a.x + p.move * a.nx, a.y + p.move * a.ny);
        const Vector2f movedB(b.x + p.move * b.nx, b.y + p.move * b.ny);
        // Zero when the point lies on the line through the moved neighbours. With the radial
        // normals these start at x = 10 * cos(20 degrees) = 9.397 and have to reach x = 10, which
        // takes a move of about 10 / cos(20 degrees) - 10 = 0.64.
        const double cross = (double(movedB.x) - movedA.x) * (double(p.y) - movedA.y) -
            (double(movedB.y) - movedA.y) * (double(p.x) - movedA.x);
        EXPECT_NEAR(cross, 0.0, 1e-3);
    }

    // A dent in the top of a square costs twice the triangle it cuts off; collinear points follow the
    // tie-break by the chord's direction.
    struct Convexity
    {
        const char* name;
        std::vector<Vector2f> square;
        size_t index;
        int convex;
        float cost;
    };
    // The dent at (2, 3) cuts off a triangle of base 4 and height 1, area 2, so its cost is 4. A
    // collinear point cuts off nothing, and the direction from the point before it to the point
    // after it decides: left or up counts as a dent of cost 0, right or down as sticking out.
    const Convexity convexities[] = {
        {"a dent", {{0, 0}, {4, 0}, {4, 4}, {2, 3}, {0, 4}}, 3, 1, 4.0f},
        {"collinear on a chord going left", {{0, 0}, {4, 0}, {4, 4}, {2, 4}, {0, 4}}, 3, 1, 0.0f},
        {"collinear on a chord going up", {{0, 0}, {4, 0}, {4, 2}, {4, 4}, {0, 4}}, 2, 1, 0.0f},
        {"collinear on a chord going right", {{0, 0}, {2, 0}, {4, 0}, {4, 4}, {0, 4}}, 1, -1, -2.0f},
        {"collinear on a chord going down", {{0, 0}, {4, 0}, {4, 4}, {0, 4}, {0, 2}}, 4, -1, -2.0f},
    };
    for (const Convexity& c : convexities)
    {
        SCOPED_TRACE(c.name);
        SpriteOutline outline = MakeOutline(c.square);
        // The normals come first for the whole outline, because the cost of a point that sticks
        // out depends on those of its neighbours.
        for (size_t i = 0; i < outline.points.size(); ++i)
        {
            const Vector2f n = ComputeSpriteOutlineNormal(outline.points.data(), outline.points.size(), i);
            outline.points[i].nx = n.x;
            outline.points[i].ny = n.y;
        }
        UpdateSpriteOutlinePointCost(outline.points, c.index);
        EXPECT_EQ(outline.points[c.index].convex, c.convex);
        // The -2 in the table means that the cost isn't checked; it lies below -1, the value for a
        // point that can't be removed, so it can't be mistaken for an expected cost.
        if (c.cost >= -1.0f)
        {
            EXPECT_EQ(outline.points[c.index].cost, c.cost);
        }
    }
}

TEST(SpriteOutlineSimplification, ReflexPointsWithUnusableNeighbourNormalsStay)
{
    // An L: the outer corner of its foot has neighbours whose normals are perpendicular, and the
    // rectangle's corners opposite normals; whatever the budget, those corners stay.
    const std::vector<Vector2f> l = {{0, 0}, {4, 0}, {4, 4}, {2, 4}, {2, 6}, {0, 6}};
    // Runs both ends of the tolerance range, so the corners are shown to stay under the largest
    // budget as well as the smallest.
    for (float tolerance : {0.0f, 1.0f})
    {
        SpriteOutline outline = MakeOutline(l);
        SimplifySpriteOutline(outline, tolerance, 1);
        const std::vector<Vector2f> kept = Positions(outline);
        EXPECT_NE(std::find(kept.begin(), kept.end(), Vector2f(4, 4)), kept.end()) << tolerance;
        EXPECT_NE(std::find(kept.begin(), kept.end(), Vector2f(4, 0)), kept.end()) << tolerance;
    }
}

TEST(SpriteOutlineSimplification, SegmentCrossings)
{
    const SpriteOutline square = MakeOutline({{0, 0}, {4, 0}, {4, 4}, {0, 4}});
    struct Case
    {
        const char* name;
        Vector2f u, v;
        bool crosses;
    };
    // Touching counts in one case only: (4, 2) lies in the middle of the right edge and is a
    // crossing, while a segment between two corners or along an edge is not. A line joining two
    // points of an outline can therefore be tested against that same outline.
    const Case cases[] = {
        {"through an edge", {2, 2}, {6, 2}, true},
        {"across the whole square", {-1, 1}, {5, 3}, true},
        {"inside", {1, 1}, {3, 3}, false},
        {"outside", {5, 5}, {6, 7}, false},
        {"ending on an edge", {2, 2}, {4, 2}, true},
        {"a diagonal between corners shares their end points", {0, 0}, {4, 4}, false},
        {"along an edge (parallel)", {1, 0}, {3, 0}, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(SegmentCrossesSpriteOutline(square.points.data(), square.points.size(), c.u, c.v), c.crosses);
    }
}

TEST(SpriteOutlineSimplification, AutomaticTolerance)
{
    // The points are all zero, as the expected values depend on their number and the outline's
    // kind, not on where they are.
    auto outline = [](char kind, size_t points) {
        SpriteOutline o;
        o.kind = kind;
        o.points.resize_initialized(points, SpriteOutlinePoint{});
        return o;
    };
    struct Case
    {
        const char* name;
        std::vector<SpriteOutline> outlines;
        float area;
        float tolerance;
    };
    const float scale = 0.00040690103f;
    // The area is scaled and divided by a count in which an outer outline adds its points less two
    // and a hole adds two, whatever its size: 12 points give 10, and the 40-point hole raises that
    // to 12. With 6 points the divisor is 4, so an area of 1e6 gives about 1 - 102, clamped to 0,
    // and -50 gives slightly more than 1, clamped to 1. No outlines would mean dividing by 0, and
    // 1 is expected instead.
    const Case cases[] = {
        {"no outlines", {}, 0.0f, 1.0f},
        {"signed areas summing to 0", {outline('+', 10), outline('-', 6)}, 0.0f, 1.0f},
        {"one outer outline", {outline('+', 12)}, 1000.0f, 1.0f - scale * 1000.0f / 10.0f},
        {"holes count two points each", {outline('+', 12), outline('-', 40)}, 1000.0f, 1.0f - scale * 1000.0f / 12.0f},
        {"a large area clamps to 0", {outline('+', 6)}, 1e6f, 0.0f},
        {"a negative total clamps to 1", {outline('+', 6)}, -50.0f, 1.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_FLOAT_EQ(ComputeAutomaticOutlineTolerance(c.outlines, c.area), c.tolerance);
    }
}

TEST(SpriteOutlineProperties, OutlinesCoverEveryOpaquePixelAndNeverCrossThemselves)
{
    // A fixed seed repeats the same shapes from run to run, so a shape number in a failure can be
    // looked up again. The distributions may give other values under another standard library.
    std::mt19937 random(92);
    for (int shape = 0; shape < 200; ++shape)
    {
        SCOPED_TRACE("shape " + std::to_string(shape));
        // Sizes run from 20 to 43; only from about 24 up can a disc reach the radius an island
        // needs.
        const Picture picture = RandomShape(random, 20 + int(random() % 24));
        for (float tolerance : {0.0f, 0.5f, 0.9f, -1.0f})
        {
            SCOPED_TRACE("tolerance " + std::to_string(tolerance));
            // With holes: inside by the outlines' winding (outer outlines turn one way, holes the other),
            // so that an island inside a hole counts, and so do outer outlines of neighbouring shapes that
            // overlap each other.
            std::vector<SpriteOutline> outlines;
            GenerateSpriteOutlines(picture.pixels.data(), picture.width, picture.height, tolerance, 200, true, 1, 1.0f,
                                   1, outlines);
            // Without: inside some outer outline.
            std::vector<SpriteOutline> outers;
            GenerateSpriteOutlines(picture.pixels.data(), picture.width, picture.height, tolerance, 200, false, 1,
                                   1.0f, 1, outers);
            // (A small hole pulled in from all sides by the push-out can end up turned over, so only the
            // outer ones are checked.)
            for (const SpriteOutline& outline : outlines)
                if (outline.kind == SpriteOutline::kOuter)
                {
                    EXPECT_GT(NerraTest::TwiceSignedArea(outline.points), 0.0);
                }
            for (int y = 0; y < picture.height; ++y)
                for (int x = 0; x < picture.width; ++x)
                {
                    // Transparent pixels aren't checked, since an outline that grows outwards may
                    // well cover some of them.
                    if (!picture.Solid(x, y))
                        continue;
                    // A pixel in a ring is inside the outer outline only and gets 1; one on an
                    // island gets 1 - 1 + 1 = 1. A solid pixel wrongly taken in by a hole gets 1 -
                    // 1 = 0 and fails. Overlapping outer outlines can give 2, hence at least 1
                    // rather than exactly 1.
                    int winding = 0;
                    for (const SpriteOutline& outline : outlines)
                        if (NerraTest::RayCrossings(outline.points, x + 0.5f, y + 0.5f) % 2 == 1)
                            winding += outline.kind == SpriteOutline::kOuter ? 1 : -1;
                    EXPECT_GE(winding, 1) << "pixel " << x << "," << y;
                    bool covered = false;
                    for (const SpriteOutline& outer : outers)
                    {
                        // With hole detection off, no hole may come back, whatever the picture
                        // holds.
                        EXPECT_EQ(outer.kind, SpriteOutline::kOuter);
                        covered = covered || NerraTest::RayCrossings(outer.points, x + 0.5f, y + 0.5f) % 2 == 1;
                    }
                    EXPECT_TRUE(covered) << "pixel " << x << "," << y;
                }
            // Stops at the first tolerance that fails, as the remaining shapes could add a message
            // for nearly every pixel; the traces above already name the shape and tolerance.
            if (::testing::Test::HasFailure())
                return;
        }

        // Simplified outlines, before clipping and rounding.
        for (SpriteOutline& outline : PreparedOutlines(picture, true))
            for (float tolerance : {0.0f, 0.5f, 1.0f})
            {
                // One outline serves all three tolerances in turn, because simplifying restarts
                // from the prepared points. The wide box keeps clipping out of it, so a crossing
                // found here comes from the removal of points.
                outline.minX = outline.minY = -kFar;
                outline.maxX = outline.maxY = kFar;
                SimplifySpriteOutline(outline, tolerance, 1);
                // Only edges that pass right through each other are reported; an outline that
                // merely touches itself is accepted.
                const std::string crossing = FirstSelfCrossing(Positions(outline));
                EXPECT_EQ(crossing, "") << "tolerance " << tolerance << ", " << outline.points.size() << " points";
            }
        if (::testing::Test::HasFailure())
            return;
    }
}
