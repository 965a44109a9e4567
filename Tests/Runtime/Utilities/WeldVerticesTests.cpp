#include "Runtime/Utilities/WeldVertices.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace
{
    std::vector<uint16_t> ToVector(const dynamic_array<uint16_t>& a) { return std::vector<uint16_t>(a.begin(), a.end()); }
}

TEST(WeldVertices, RemovesDuplicatesAndRewritesIndices)
{
    dynamic_array<Vector3f> vertices = { Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(0, 0, 0), Vector3f(0, 1, 0) };
    dynamic_array<uint16_t> indices = { 0, 1, 2, 2, 3, 1, 3 };
    dynamic_array<uint16_t> remap;
    ASSERT_TRUE(WeldVertices(vertices, indices, remap));
    ASSERT_EQ(vertices.size(), 3u);
    EXPECT_EQ(vertices[0], Vector3f(0, 0, 0));
    EXPECT_EQ(vertices[1], Vector3f(1, 0, 0));
    EXPECT_EQ(vertices[2], Vector3f(0, 1, 0));
    EXPECT_EQ(ToVector(remap), (std::vector<uint16_t>{ 0, 1, 0, 2 }));
    EXPECT_EQ(ToVector(indices), (std::vector<uint16_t>{ 0, 1, 0, 0, 2, 1, 2 }));
}

TEST(WeldVertices, NothingToWeld)
{
    const float kNaN = std::numeric_limits<float>::quiet_NaN();
    // NaN equals nothing, not even itself.
    dynamic_array<Vector3f> vertices = { Vector3f(1, 2, 3), Vector3f(3, 2, 1), Vector3f(kNaN, 0, 0), Vector3f(kNaN, 0, 0) };
    dynamic_array<uint16_t> indices = { 3, 2, 1, 0 };
    dynamic_array<uint16_t> remap;
    EXPECT_FALSE(WeldVertices(vertices, indices, remap));
    EXPECT_EQ(vertices.size(), 4u);
    EXPECT_EQ(vertices[1], Vector3f(3, 2, 1));
    EXPECT_EQ(ToVector(indices), (std::vector<uint16_t>{ 3, 2, 1, 0 }));
    EXPECT_EQ(ToVector(remap), (std::vector<uint16_t>{ 0, 1, 2, 3 }));

    dynamic_array<Vector3f> none;
    dynamic_array<uint16_t> noIndices;
    EXPECT_FALSE(WeldVertices(none, noIndices, remap));
    EXPECT_EQ(remap.size(), 0u);
}

TEST(WeldVertices, NegativeZeroEqualsPositiveZero)
{
    dynamic_array<Vector3f> vertices = { Vector3f(0.0f, -0.0f, 1.0f), Vector3f(-0.0f, 0.0f, 1.0f) };
    dynamic_array<uint16_t> indices = { 1, 0 };
    dynamic_array<uint16_t> remap;
    ASSERT_TRUE(WeldVertices(vertices, indices, remap));
    EXPECT_EQ(vertices.size(), 1u);
    EXPECT_EQ(ToVector(indices), (std::vector<uint16_t>{ 0, 0 }));
}

TEST(WeldVertices, FullSixteenBitRange)
{
    // 65536 vertices on a grid, every one present twice (second half repeats the first in reverse).
    dynamic_array<Vector3f> vertices;
    for (int i = 0; i < 32768; ++i)
        vertices.push_back(Vector3f(float(i % 181), float(i / 181), 0.5f));
    for (int i = 32767; i >= 0; --i)
        vertices.push_back(vertices[i]);
    dynamic_array<uint16_t> indices = { 0, 32767, 32768, 65535 };
    dynamic_array<uint16_t> remap;
    ASSERT_TRUE(WeldVertices(vertices, indices, remap));
    EXPECT_EQ(vertices.size(), 32768u);
    EXPECT_EQ(remap[65535], 0);
    EXPECT_EQ(remap[32768], 32767);
    EXPECT_EQ(ToVector(indices), (std::vector<uint16_t>{ 0, 32767, 32767, 0 }));
    for (int i = 0; i < 65536; ++i)
        ASSERT_LT(remap[i], 32768) << i;

    // More vertices than 16-bit indices can address are not welded.
    dynamic_array<Vector3f> tooMany(65537, Vector3f(1, 1, 1));
    EXPECT_FALSE(WeldVertices(tooMany, indices, remap));
    EXPECT_EQ(tooMany.size(), 65537u);
}

TEST(WeldVertices, IndicesBeyondTheVerticesAreLeftAlone)
{
    dynamic_array<Vector3f> vertices = { Vector3f(5, 5, 5), Vector3f(5, 5, 5) };
    dynamic_array<uint16_t> indices = { 1, 2, 60000 };
    dynamic_array<uint16_t> remap;
    ASSERT_TRUE(WeldVertices(vertices, indices, remap));
    EXPECT_EQ(ToVector(indices), (std::vector<uint16_t>{ 0, 2, 60000 }));
}
