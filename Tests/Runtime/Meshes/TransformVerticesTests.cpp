/*
 * Checks the routines that move vertices through a matrix and pack the present channels into one
 * tight output record. The tests cut their inputs out of a shared array of two interleaved
 * vertices by channel mask, then compare the general path with the fast one, which the layout of
 * the sources selects unless the caller forces the general path. Plain numbers used as offsets are
 * sums of packed channel sizes, so they change with the mask. Sources taken from real vertex
 * buffers and the separate sprite routine come last.
 */
#include "Runtime/GfxDevice/TransformVertices.h"
#include "Runtime/Meshes/VertexData.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

using namespace Nerra;

namespace
{
    // One interleaved vertex of every channel, in channel order.
    struct FullVertex
    {
        // Sizes 12, 12, 4, 8, 8 and 16 give offsets 0, 12, 24, 28, 36 and 44, and 60 bytes in all
        // with no padding. The tests rely on that when they read a packed output of all channels
        // back as this struct.
        float position[3];
        float normal[3];
        uint8_t color[4];
        float uv0[2];
        float uv1[2];
        float tangent[4];
    };

    // Normals and tangent directions have length 1, so the length measured in an output is the
    // scale the routine applied.
    const FullVertex kVertices[2] = {
        {{1, 2, 3}, {0, 1, 0}, {10, 20, 30, 40}, {0.25f, 0.75f}, {0.5f, 0.125f}, {1, 0, 0, -1}},
        {{-1, 0, 4}, {0, 0, 1}, {50, 60, 70, 80}, {1, 0}, {0, 1}, {0, 1, 0, 1}},
    };

    // The sources of the mask's channels of kVertices.
    TransformVerticesSources Sources(uint32_t mask)
    {
        const uint8_t* base = reinterpret_cast<const uint8_t*>(kVertices);
        const size_t offsets[kVertexChannelCount] = {offsetof(FullVertex, position), offsetof(FullVertex, normal),
                                                     offsetof(FullVertex, color),    offsetof(FullVertex, uv0),
                                                     offsetof(FullVertex, uv1),      offsetof(FullVertex, tangent)};
        // A channel outside the mask keeps the default data and stride, which is all that tells
        // the routines it is absent.
        TransformVerticesSources sources;
        for (int c = 0; c < kVertexChannelCount; ++c)
            if (mask & (1u << c))
            {
                sources.data[c] = base + offsets[c];
                // Every channel steps by the whole 60-byte vertex, not by its own size.
                sources.stride[c] = int(sizeof(FullVertex));
            }
        return sources;
    }

    float FloatAt(const std::vector<uint8_t>& out, size_t offset)
    {
        // The bytes are copied out because a packed offset in a byte vector need not be a valid
        // address for a float.
        float f;
        std::memcpy(&f, out.data() + offset, sizeof(f));
        return f;
    }

    float Length3(const std::vector<uint8_t>& out, size_t offset)
    {
        const float x = FloatAt(out, offset), y = FloatAt(out, offset + 4), z = FloatAt(out, offset + 8);
        return std::sqrt(x * x + y * y + z * z);
    }

    Matrix4x4f ScaleTwoAndMove()
    {
        Matrix4x4f m;
        m.SetScale(Vector3f(2, 2, 2));
        // Elements 12 and 13 hold the x and y of the translation: x = 1 ends up at 2 x 1 + 5 = 7.
        m.m_Data[12] = 5;
        m.m_Data[13] = -1;
        return m;
    }

    const uint32_t kPosition = 1u << kVertexChannelPosition, kNormal = 1u << kVertexChannelNormal,
                   kColor = 1u << kVertexChannelColor, kUV0 = 1u << kVertexChannelTexCoord0,
                   kUV1 = 1u << kVertexChannelTexCoord1, kTangent = 1u << kVertexChannelTangent;
}

TEST(TransformVertices, PacksThePresentChannelsInOrderAndMovesPointsDirectionsAndTangents)
{
    const uint32_t all = kAllVertexChannelsMask;
    Matrix4x4f m;
    m.SetTranslate(Vector3f(10, 20, 30));
    // The 16 spare bytes are a guard: 0xEE must still stand right behind the second vertex after
    // each run.
    std::vector<uint8_t> out(2 * sizeof(FullVertex) + 16, 0xEE);
    for (bool forceGeneral : {true, false})
    {
        SCOPED_TRACE(forceGeneral);
        // This layout qualifies for the fast path, so only the flag can turn it away.
        EXPECT_EQ(UsesFastTransformVertices(Sources(all), forceGeneral), !forceGeneral);
        uint8_t* end = TransformVertices(Sources(all), out.data(), m, 2, forceGeneral);
        ASSERT_EQ(end, out.data() + 2 * sizeof(FullVertex));
        FullVertex v;
        // Reading the second vertex also checks the 60-byte output step. Its position (-1, 0, 4)
        // plus (10, 20, 30) gives (9, 20, 34).
        std::memcpy(&v, out.data() + sizeof(FullVertex), sizeof(v));
        EXPECT_EQ(v.position[0], 9.0f);
        EXPECT_EQ(v.position[1], 20.0f);
        EXPECT_EQ(v.position[2], 34.0f);
        EXPECT_EQ(v.normal[2], 1.0f);   // directions ignore the translation
        EXPECT_EQ(std::memcmp(v.color, kVertices[1].color, 4), 0);
        EXPECT_EQ(v.uv0[0], 1.0f);
        EXPECT_EQ(v.uv1[1], 1.0f);
        EXPECT_EQ(v.tangent[1], 1.0f);
        EXPECT_EQ(v.tangent[3], 1.0f);
        EXPECT_EQ(out[2 * sizeof(FullVertex)], 0xEE);   // nothing past the vertices
    }
    // Absent inputs leave no room; a count of 0 writes nothing.
    EXPECT_EQ(TransformVertices(Sources(kPosition | kUV0), out.data(), m, 2, false), out.data() + 40);
    // Position and TexCoord0 take 12 + 8 = 20 bytes a vertex, hence the 40 just above.
    EXPECT_EQ(TransformVertices(Sources(all), out.data(), m, 0, false), out.data());
}

TEST(TransformVertices, UnderScaleTwoNormalsKeepTheirLengthOnTheGeneralPathAndDoubleOnTheFastOne)
{
    const Matrix4x4f m = ScaleTwoAndMove();
    // The packed record is 12 + 12 + 8 + 16 = 48 bytes: normal at 12, TexCoord0 at 24, tangent at
    // 32 and its w at 44.
    const uint32_t mask = kPosition | kNormal | kUV0 | kTangent;
    std::vector<uint8_t> general(2 * 48), fast(2 * 48);
    // The last argument can forbid the fast path but not demand it, so the layout has to be shown
    // to qualify first.
    ASSERT_TRUE(UsesFastTransformVertices(Sources(mask), false));
    TransformVertices(Sources(mask), general.data(), m, 2, true);
    TransformVertices(Sources(mask), fast.data(), m, 2, false);
    for (int v = 0; v < 2; ++v)
    {
        SCOPED_TRACE(v);
        const size_t base = size_t(v) * 48;
        // Positions agree: 2 x p + t.
        EXPECT_EQ(FloatAt(general, base), 2 * kVertices[v].position[0] + 5);
        EXPECT_EQ(FloatAt(fast, base), FloatAt(general, base));
        // The general routine takes the matrix's scale out of directions, while the fast one
        // multiplies by the 3 x 3 as it stands. Code behind the fast path must not count on unit
        // length.
        EXPECT_FLOAT_EQ(Length3(general, base + 12), 1.0f);
        EXPECT_FLOAT_EQ(Length3(fast, base + 12), 2.0f);
        EXPECT_FLOAT_EQ(Length3(general, base + 32), 1.0f);   // tangent xyz
        EXPECT_FLOAT_EQ(Length3(fast, base + 32), 2.0f);
        // The tangent's w is copied bit for bit on both.
        EXPECT_EQ(FloatAt(general, base + 44), kVertices[v].tangent[3]);
        EXPECT_EQ(FloatAt(fast, base + 44), kVertices[v].tangent[3]);
    }
}

TEST(TransformVertices, TheGeneralRoutineLeavesDirectionsUnscaledWhenTheFirstAxisVanishes)
{
    Matrix4x4f m;
    // The first axis has length 0, so a correction that divided by it would turn the normal into
    // infinities or NaNs.
    m.SetScale(Vector3f(0, 3, 3));
    std::vector<uint8_t> out(2 * 24);
    TransformVertices(Sources(kPosition | kNormal), out.data(), m, 2, true);
    EXPECT_EQ(FloatAt(out, 12 + 4), 3.0f);   // (0, 1, 0) through the 3 x 3 as it stands
}

TEST(TransformVertices, LayoutsTheFastRoutinesDoNotAssumeGoGeneral)
{
    // A channel left out of the mask still occupies its bytes in the 60-byte source, so the mask
    // also decides the gaps. Without TexCoord0 the colour ends at 28 and TexCoord1 starts at 36,
    // which is a hole of 8 bytes.
    struct Case
    {
        const char* name;
        uint32_t mask;
        bool fast;
    } cases[] = {
        {"position only, in a vertex with room to spare", kPosition, true},
        {"position, normal, colour, both UVs, tangent", kAllVertexChannelsMask, true},
        {"colour and TexCoord1 without TexCoord0", kPosition | kNormal | kColor | kUV1, false},
        {"TexCoord1 alone", kPosition | kUV1, true},
        {"tangents without normals", kPosition | kTangent, false},
        {"no positions", kNormal, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(UsesFastTransformVertices(Sources(c.mask), false), c.fast);
    }
    // Normals not right after the position, or words that do not follow one another.
    TransformVerticesSources apart = Sources(kPosition | kNormal | kUV0);
    // The normal now starts at 16 instead of 12, where the position ends.
    apart.data[kVertexChannelNormal] += 4;
    EXPECT_FALSE(UsesFastTransformVertices(apart, false));
    // The same hole between colour and TexCoord1 counts without normals too.
    TransformVerticesSources gap = Sources(kPosition | kColor | kUV1);
    EXPECT_FALSE(UsesFastTransformVertices(gap, false));
    TransformVerticesSources bare = Sources(kPosition);
    // With a step of 12 nothing follows the position; the same channel passed in the table with a
    // step of 60.
    bare.stride[kVertexChannelPosition] = 12;
    EXPECT_FALSE(UsesFastTransformVertices(bare, false));
    TransformVerticesSources otherStride = Sources(kPosition | kUV0);
    // The pointers are still good, but the fast routines need one step shared by all channels.
    otherStride.stride[kVertexChannelTexCoord0] = 8;
    EXPECT_FALSE(UsesFastTransformVertices(otherStride, false));
}

TEST(TransformVertices, ASkinnedLayoutWithColoursAndUVsInTheSecondStreamGoesGeneral)
{
    VertexData data;
    const uint32_t mask = kPosition | kNormal | kColor | kUV0;
    // Position and normal fill stream 0 with a stride of 24; colour and TexCoord0 fill stream 1
    // with a stride of 12.
    data.Resize(3, mask, kStreamsSkinned, kChannelsFloat);
    VertexBufferData description;
    // Records and buffer must come from the same VertexData, because the offsets in the records
    // count from that buffer.
    std::copy(data.GetChannels(), data.GetChannels() + kVertexChannelCount, description.channels);
    std::copy(data.GetStreams(), data.GetStreams() + kMaxVertexStreams, description.streams);
    description.buffer = data.GetDataPtr();
    description.vertexCount = 3;
    TransformVerticesSources sources;
    // Success means only that every asked channel can be read as it is stored; the two strides
    // still rule out the fast path.
    ASSERT_TRUE(GetTransformVerticesSources(description, mask, 0, sources));
    EXPECT_FALSE(UsesFastTransformVertices(sources, false));

    // The same channels in one stream take the fast routines.
    VertexData single;
    single.Resize(3, mask, kStreamsSingle, kChannelsFloat);
    std::copy(single.GetChannels(), single.GetChannels() + kVertexChannelCount, description.channels);
    std::copy(single.GetStreams(), single.GetStreams() + kMaxVertexStreams, description.streams);
    description.buffer = single.GetDataPtr();
    ASSERT_TRUE(GetTransformVerticesSources(description, mask, 0, sources));
    EXPECT_TRUE(UsesFastTransformVertices(sources, false));

    // Half-precision channels are not what the routine reads.
    VertexData half;
    half.Resize(3, mask, kStreamsSingle, kChannelsHalf);
    std::copy(half.GetChannels(), half.GetChannels() + kVertexChannelCount, description.channels);
    std::copy(half.GetStreams(), half.GetStreams() + kMaxVertexStreams, description.streams);
    description.buffer = half.GetDataPtr();
    EXPECT_FALSE(GetTransformVerticesSources(description, mask, 0, sources));
    // Position and colour keep their format in the half layout, so asking for these two alone
    // succeeds.
    EXPECT_TRUE(GetTransformVerticesSources(description, kPosition | kColor, 0, sources));
}

TEST(TransformSpriteVertices, TheMasksNormalAndTangentBitsPickTheRecord)
{
    // The input has no normal, tangent or colour: the routine supplies the first two itself and
    // takes the colour as an argument.
    struct SpriteVertex
    {
        float position[3];
        float uv[2];
    };
    const SpriteVertex sprite[2] = {{{1, 2, 0}, {0.5f, 0.25f}}, {{0, 0, 0}, {1, 1}}};
    const uint8_t* begin = reinterpret_cast<const uint8_t*>(sprite);
    const uint8_t* end = begin + sizeof(sprite);
    Matrix4x4f m;
    m.SetTranslate(Vector3f(3, 4, 5));
    const ColorRGBA32 color(1, 2, 3, 4);
    struct Case
    {
        // Position, colour and UV take 12 + 4 + 8 = 24 bytes, a normal adds 12 and a tangent 16. A
        // tangent without a normal is ignored, so the last case is 24 again.
        bool normal, tangent;
        size_t bytes;
    } cases[] = {{false, false, 24}, {true, false, 36}, {true, true, 52}, {false, true, 24}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.bytes);
        std::vector<uint8_t> out(2 * 52, 0);
        uint8_t* written = TransformSpriteVertices(out.data(), m, begin, end, color, c.normal, c.tangent);
        ASSERT_EQ(size_t(written - out.data()), 2 * c.bytes);
        EXPECT_EQ(FloatAt(out, 0), 4.0f);
        EXPECT_EQ(FloatAt(out, 8), 5.0f);
        // The normal goes between position and colour and pushes the colour from 12 to 24.
        const size_t colorAt = c.normal ? 24 : 12;
        EXPECT_EQ(out[colorAt + 3], 4);
        EXPECT_EQ(FloatAt(out, colorAt + 4), 0.5f);
        if (c.normal)
        {
            EXPECT_EQ(FloatAt(out, 20), -1.0f);
        }
        if (c.normal && c.tangent)
        {
            // (1, 0, 0, -1) through the matrix: the translation is subtracted.
            EXPECT_EQ(FloatAt(out, 36), 1.0f - 3.0f);
            // The tangent's w of -1 multiplies the translation: y is 0 - 4 = -4, while w itself
            // comes out unchanged.
            EXPECT_EQ(FloatAt(out, 40), -4.0f);
            EXPECT_EQ(FloatAt(out, 48), -1.0f);
        }
    }
}
