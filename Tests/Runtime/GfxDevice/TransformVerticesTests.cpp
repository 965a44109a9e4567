/*
 * Checks the batching transform by writing vertices into a byte buffer and reading values back
 * from it. Source holds two vertices split over two streams, plus a description that points at
 * them; the tests pass that description with a channel mask and a matrix, and compare the packed
 * result with values worked out by hand. The output buffers are prefilled with 0xEE, so a byte
 * that was left alone differs from one that was written as zero.
 */
#include "Runtime/GfxDevice/TransformVertices.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

using namespace Nerra;

namespace
{
    // Two vertices in two streams: position and normal in stream 0, colour, uv0 and a three-component
    // tangent in stream 1; uv1 is absent.
    struct Stream0
    {
        float position[3], normal[3];
    };
    struct Stream1
    {
        uint8_t color[4];
        float uv0[2];
        float tangent[3];
    };
    struct Source
    {
        Stream0 s0[2] = {{{9, 9, 9}, {9, 9, 9}}, {{1, 2, 3}, {0, 1, 0}}};
        // The first vertex is all nines, so a read that starts at the wrong vertex shows up in the
        // compared values.
        Stream1 s1[2] = {{{9, 9, 9, 9}, {9, 9}, {9, 9, 9}}, {{10, 20, 30, 40}, {0.25f, 0.75f}, {1, 0, 0}}};
        VertexBufferData data;
        Source()
        {
            data.channels[kVertexChannelPosition] = {0, 0, kVertexChannelFormatFloat, 3};
            data.channels[kVertexChannelNormal] = {0, 12, kVertexChannelFormatFloat, 3};
            data.channels[kVertexChannelColor] = {1, 0, kVertexChannelFormatColor, 1};
            data.channels[kVertexChannelTexCoord0] = {1, 4, kVertexChannelFormatFloat, 2};
            data.channels[kVertexChannelTangent] = {1, 12, kVertexChannelFormatFloat, 3};
            data.streams[0] = {0x3, 0, {}, uint8_t(sizeof(Stream0)), 0};
            // Stream offsets count from data.buffer, which is the start of s0, so stream 1 starts
            // at the distance between the two arrays. The mask 0x2C sets bits 2, 3 and 5; bit 4
            // stays clear for the absent uv1.
            data.streams[1] = {0x2C, uint32_t(offsetof(Source, s1) - offsetof(Source, s0)), {}, uint8_t(sizeof(Stream1)), 0};
            data.vertexCount = 2;
            // Points into this same object, so a copied Source would still describe the arrays of
            // the one it was copied from.
            data.buffer = reinterpret_cast<const uint8_t*>(s0);
        }
    };

    // Float i of the written vertex.
    float FloatAt(const std::vector<uint8_t>& out, int offset)
    {
        float f;
        // Copies the bytes because a cast pointer into a byte vector would break the aliasing
        // rules.
        std::memcpy(&f, out.data() + offset, sizeof(f));
        return f;
    }
}

TEST(TransformVerticesForBatch, TransformsPositionsNormalsAndTangentsAndCopiesTheRest)
{
    Source source;
    Matrix4x4f m;
    m.SetIdentity();
    m[0] = 2;      // x doubled
    m[12] = 1;     // moved by (1, 2, 3)
    m[13] = 2;
    m[14] = 3;
    const uint32_t all = 0x3F;
    const int stride = GetDefaultVertexStride(all);
    std::vector<uint8_t> out(size_t(stride) + 4, 0xEE);
    // Starts at vertex 1 and takes one vertex, so its x becomes 2 * 1 + 1 = 3.
    uint8_t* end = TransformVerticesForBatch(source.data, all, m, 1, 1, out.data());
    ASSERT_EQ(end, out.data() + stride);
    EXPECT_EQ(out[size_t(stride)], 0xEE) << "nothing written past the vertex";

    ChannelInfo layout[kVertexChannelCount];
    FillDefaultChannelLayout(all, layout);
    const int p = layout[kVertexChannelPosition].offset, n = layout[kVertexChannelNormal].offset;
    const int c = layout[kVertexChannelColor].offset, uv0 = layout[kVertexChannelTexCoord0].offset;
    const int uv1 = layout[kVertexChannelTexCoord1].offset, t = layout[kVertexChannelTangent].offset;
    const struct
    {
        int offset;
        float expected;
    } floats[] = {
        {p, 3}, {p + 4, 4}, {p + 8, 6},           // point: scaled and moved
        {n, 0}, {n + 4, 1}, {n + 8, 0},           // direction: not moved
        {uv0, 0.25f}, {uv0 + 4, 0.75f},           // copied
        {uv1, 0}, {uv1 + 4, 0},                   // absent: zeros
        {t, 2}, {t + 4, 0}, {t + 8, 0}, {t + 12, 1}, // three components read: w = 1
    };
    for (const auto& f : floats)
        EXPECT_FLOAT_EQ(FloatAt(out, f.offset), f.expected) << f.offset;
    EXPECT_EQ(std::vector<uint8_t>(out.begin() + c, out.begin() + c + 4), (std::vector<uint8_t>{10, 20, 30, 40}));
}

TEST(TransformVerticesForBatch, WritesOnlyTheMasksChannelsAndZeroesOtherFormats)
{
    Source source;
    // Only the declared format changes; the bytes are still floats. The channel keeps its 8 bytes
    // in the output but they come out as zeros.
    source.data.channels[kVertexChannelTexCoord0].format = kVertexChannelFormatFloat16;
    Matrix4x4f identity;
    identity.SetIdentity();
    const uint32_t mask = (1u << kVertexChannelPosition) | (1u << kVertexChannelTexCoord0);
    std::vector<uint8_t> out(size_t(GetDefaultVertexStride(mask)) * 2, 0xEE);
    ASSERT_EQ(TransformVerticesForBatch(source.data, mask, identity, 0, 2, out.data()), out.data() + out.size());
    EXPECT_FLOAT_EQ(FloatAt(out, 0), 9);
    EXPECT_FLOAT_EQ(FloatAt(out, 20), 1);   // second vertex, after 12 + 8 bytes
    EXPECT_FLOAT_EQ(FloatAt(out, 12), 0);
    EXPECT_FLOAT_EQ(FloatAt(out, 36), 0);
}
