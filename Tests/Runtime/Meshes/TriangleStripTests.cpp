/*
 * Checks both directions between triangle lists and triangle strips: expanding a strip into
 * triangles, and building one strip from a list. Where the exact strip matters the tests spell it
 * out; elsewhere they expand the result again and compare it with the input as a sorted set of
 * triangles, so any strip with the same faces and windings passes. The last tests look at the
 * stages inside Stripify: adjacency first, then the separate strips, then joining them into one.
 */
#include "Runtime/Meshes/Stripifier.h"
#include "Runtime/Meshes/TriangleStrips.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <vector>

namespace
{
    typedef std::array<uint32_t, 3> Triangle;

    std::vector<uint32_t> ToVector(const dynamic_array<uint32_t>& array) { return {array.begin(), array.end()}; }

    // The triangle turned so that its smallest index comes first; the winding stays.
    Triangle Canonical(uint32_t a, uint32_t b, uint32_t c)
    {
        // Only rotations are used, as swapping two indices would flip the winding: (2, 0, 1)
        // becomes (0, 1, 2), but (0, 2, 1) stays different. The strict comparisons need three
        // distinct indices.
        if (b < a && b < c)
            return {b, c, a};
        if (c < a && c < b)
            return {c, a, b};
        return {a, b, c};
    }

    std::vector<Triangle> SortedTriangles(const std::vector<uint32_t>& list)
    {
        // Sorting removes the order of the faces but keeps repeats, so a face that is lost or
        // emitted twice still makes the comparison fail.
        std::vector<Triangle> out;
        for (size_t i = 0; i + 2 < list.size(); i += 3)
            out.push_back(Canonical(list[i], list[i + 1], list[i + 2]));
        std::sort(out.begin(), out.end());
        return out;
    }

    std::vector<uint32_t> StripTriangles(const std::vector<uint32_t>& strip)
    {
        // The buffer is sized by the counting function, so that function and the converter must
        // skip exactly the same degenerate triangles.
        std::vector<uint32_t> out(3 * CountTrianglesInStrip(strip.data(), strip.size()));
        EXPECT_EQ(StripToTriangles(strip.data(), strip.size(), out.data()), out.size());
        return out;
    }

    // An n x n grid of quads over (n + 1)^2 vertices, two counter-clockwise triangles each.
    std::vector<uint32_t> Grid(uint32_t n)
    {
        std::vector<uint32_t> triangles;
        for (uint32_t y = 0; y < n; ++y)
            for (uint32_t x = 0; x < n; ++x)
            {
                // For n = 10 the first quad has a = 0, b = 1, c = 11, d = 12 and gives (0, 1, 12)
                // and (0, 12, 11), which share the diagonal a-d.
                const uint32_t a = y * (n + 1) + x, b = a + 1, c = a + n + 1, d = c + 1;
                triangles.insert(triangles.end(), {a, b, d, a, d, c});
            }
        return triangles;
    }
}

TEST(TriangleStripTest, CountingAndConvertingSkipTheDegenerateTriangles)
{
    struct Case
    {
        // Strips are held in 16 bits and widened below, so that one table serves both index
        // widths.
        std::vector<uint16_t> strip;
        size_t count;
        std::vector<uint32_t> triangles;
    };
    // Triangle k uses indices k to k + 2, and an odd k swaps its first two. In the last case k = 1
    // to 4 repeat an index and are skipped, yet they still count: (5, 6, 7) is k = 5 and comes out
    // as (6, 5, 7).
    const Case cases[] = {
        {{}, 0, {}},
        {{0, 1}, 0, {}},
        {{0, 1, 2}, 1, {0, 1, 2}},
        {{0, 1, 2, 3}, 2, {0, 1, 2, 2, 1, 3}},
        // (2, 3, 4) is the odd triangle k = 3.
        {{0, 1, 2, 2, 3, 4}, 2, {0, 1, 2, 3, 2, 4}},
        // The joint of two strips: the odd triangle keeps its reversed winding after the skipped ones.
        {{0, 1, 2, 2, 5, 5, 6, 7, 8}, 3, {0, 1, 2, 6, 5, 7, 6, 7, 8}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::PrintToString(c.strip));
        EXPECT_EQ(CountTrianglesInStrip(c.strip.data(), c.strip.size()), c.count);
        const std::vector<uint32_t> wide(c.strip.begin(), c.strip.end());
        EXPECT_EQ(CountTrianglesInStrip(wide.data(), wide.size()), c.count);

        // Three conversions follow: 16 to 16 bits, 16 to 32 and 32 to 32.
        std::vector<uint16_t> narrowOut(3 * c.count);
        EXPECT_EQ(StripToTriangles(c.strip.data(), c.strip.size(), narrowOut.data()), 3 * c.count);
        EXPECT_EQ(std::vector<uint32_t>(narrowOut.begin(), narrowOut.end()), c.triangles);
        std::vector<uint32_t> out(3 * c.count);
        EXPECT_EQ(StripToTriangles(c.strip.data(), c.strip.size(), out.data()), 3 * c.count);
        EXPECT_EQ(out, c.triangles);
        EXPECT_EQ(StripToTriangles(wide.data(), wide.size(), out.data()), 3 * c.count);
        EXPECT_EQ(out, c.triangles);

        // Appending keeps what the array held.
        for (int variant = 0; variant < 2; ++variant)
        {
            dynamic_array<uint32_t> appended{7, 8, 9};
            if (variant == 0)
                AppendStripAsTriangles(c.strip.data(), c.strip.size(), appended);
            else
                AppendStripAsTriangles(wide.data(), wide.size(), appended);
            std::vector<uint32_t> expected{7, 8, 9};
            expected.insert(expected.end(), c.triangles.begin(), c.triangles.end());
            EXPECT_EQ(ToVector(appended), expected);
        }
    }
}

TEST(TriangleStripTest, StripifyGivesTheExpectedStrips)
{
    struct Case
    {
        const char* name;
        std::vector<uint32_t> triangles;
        std::vector<uint32_t> strip;
    };
    // An odd triangle is read with its first two indices swapped, so {3, 2, 1, 0} gives (3, 2, 1)
    // and (1, 2, 0), both with their input windings. In the last case the first strip and the
    // joint take 3 + 2 = 5 places; the second 5 moves (5, 3, 4) to the even place 6.
    const Case cases[] = {
        // All three starts are 3 long, the first wins, and its odd forward length swaps vertices 1 and 2.
        {"one triangle", {0, 1, 2}, {2, 0, 1}},
        {"two triangles on an edge", {0, 1, 2, 2, 1, 3}, {3, 2, 1, 0}},
        // The joint adds 1 and 5, the odd running length a second 5.
        {"two separate triangles", {0, 1, 2, 3, 4, 5}, {2, 0, 1, 1, 5, 5, 5, 3, 4}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The 42 must vanish: Stripify replaces the contents, unlike AppendStripAsTriangles.
        dynamic_array<uint32_t> strip{42};
        ASSERT_TRUE(Stripify(c.triangles.data(), c.triangles.size(), strip));
        EXPECT_EQ(ToVector(strip), c.strip);
        // The result is allocated to fit exactly, with no room left over.
        EXPECT_EQ(strip.capacity(), strip.size());
        EXPECT_EQ(SortedTriangles(StripTriangles(ToVector(strip))), SortedTriangles(c.triangles));
    }
}

TEST(TriangleStripTest, StripifyRefusesAnEdgeOfThreeFacesAndAnEmptyList)
{
    // All three faces contain the edge {0, 1}, but a face can name only one neighbour per edge.
    const std::vector<uint32_t> fan = {0, 1, 2, 1, 0, 3, 0, 1, 4};
    dynamic_array<uint32_t> strip{1, 2, 3};
    EXPECT_FALSE(Stripify(fan.data(), fan.size(), strip));
    EXPECT_TRUE(strip.empty());

    // The array is filled again so that the empty list is seen to clear it as well.
    strip.push_back(5);
    EXPECT_FALSE(Stripify(fan.data(), 0, strip));
    EXPECT_TRUE(strip.empty());

    Stripifier stripifier;
    // This call counts triangles, 3, where Stripify counts indices, 9.
    EXPECT_FALSE(StripifierBuildAdjacency(stripifier, fan.data(), 3));
    const std::vector<uint16_t> narrow(fan.begin(), fan.end());
    EXPECT_FALSE(StripifierBuildAdjacency(stripifier, narrow.data(), 3));
}

TEST(TriangleStripTest, EveryStripHoldsTheInputTrianglesWithTheirWindings)
{
    struct Case
    {
        const char* name;
        std::vector<uint32_t> triangles;
    };
    // The loop below runs from the last quad to the first, so an erase never moves a quad still to
    // be visited. It takes columns 1 and 4 out of each row and leaves 24 of the 36 quads.
    std::vector<uint32_t> holes = Grid(6);
    // Every third quad taken out leaves strips of odd and even lengths to join.
    for (size_t quad = holes.size() / 6; quad-- > 0;)
        if (quad % 3 == 1)
            holes.erase(holes.begin() + std::ptrdiff_t(6 * quad), holes.begin() + std::ptrdiff_t(6 * quad + 6));
    // Eight triangles around vertex 0, each sharing an edge with the next.
    std::vector<uint32_t> fan;
    for (uint32_t i = 1; i < 9; ++i)
        fan.insert(fan.end(), {0, i, i + 1});
    const Case cases[] = {
        {"10 x 10 grid", Grid(10)},
        {"grid with holes", holes},
        {"fan", fan},
        {"a strip of one quad", {0, 1, 2, 2, 1, 3}},
        {"three separate triangles", {0, 1, 2, 3, 4, 5, 6, 7, 8}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        dynamic_array<uint32_t> strip;
        ASSERT_TRUE(Stripify(c.triangles.data(), c.triangles.size(), strip));
        EXPECT_EQ(SortedTriangles(StripTriangles(ToVector(strip))), SortedTriangles(c.triangles));
    }
}

TEST(TriangleStripTest, NeighboursNameTheFaceAndItsSlotOfTheSharedEdge)
{
    // Face 0 has {1, 2} in slot 2 ({B, C}); face 1 has it in slot 0 ({A, B}).
    const uint16_t triangles[6] = {0, 1, 2, 2, 1, 3};
    Stripifier stripifier;
    ASSERT_TRUE(StripifierBuildAdjacency(stripifier, triangles, 2));
    ASSERT_EQ(stripifier.faces.size(), 2u);
    EXPECT_EQ(stripifier.faces[0].neighbour[0], StripifierFace::kNoNeighbour);
    EXPECT_EQ(stripifier.faces[0].neighbour[1], StripifierFace::kNoNeighbour);
    // The low 30 bits hold the face and the top two the slot of the edge in that face.
    EXPECT_EQ(stripifier.faces[0].neighbour[2], 1u | (0u << 30));
    EXPECT_EQ(stripifier.faces[1].neighbour[0], 0u | (2u << 30));
    EXPECT_EQ(stripifier.faces[1].neighbour[1], StripifierFace::kNoNeighbour);
    // The edge list is working storage and is empty again once the neighbours are set.
    EXPECT_TRUE(stripifier.edges.empty());

    StripifierResult result;
    // Compute works on the neighbours just built, so the build has to succeed first.
    ASSERT_TRUE(StripifierCompute(stripifier, result));
    EXPECT_EQ(result.lengths, std::vector<uint32_t>{4});
    EXPECT_EQ(result.indices, (std::vector<uint32_t>{3, 2, 1, 0}));
}

TEST(TriangleStripTest, ConnectingDropsTheWindingCopyInsteadOfAddingOne)
{
    // The second strip starts with the copy put in front of it to keep its winding: after an odd length
    // that copy does the work of the extra vertex.
    StripifierResult result;
    // The second strip is 7, 7, 4, 5, 6, with (7, 4, 5) at the odd place 1. Joined, it has to
    // start at an odd place again: dropping one 7 puts it at 5, whereas keeping both would put it
    // at 6 and flip every face after it.
    result.lengths = {3, 5};
    result.indices = {0, 1, 2, 7, 7, 4, 5, 6};
    StripifierConnectAllStrips(result);
    EXPECT_EQ(result.indices, (std::vector<uint32_t>{0, 1, 2, 2, 7, 7, 4, 5, 6}));
    // The lengths collapse to a single strip: 3 + 2 + 5 - 1 = 9.
    EXPECT_EQ(result.lengths, std::vector<uint32_t>{9});

    // After an even length nothing is dropped or added.
    result.lengths = {4, 3};
    // Here the joint 3, 7 puts (7, 8, 9) at the even place 6, as it needs.
    result.indices = {0, 1, 2, 3, 7, 8, 9};
    StripifierConnectAllStrips(result);
    EXPECT_EQ(result.indices, (std::vector<uint32_t>{0, 1, 2, 3, 3, 7, 7, 8, 9}));
}
