/*
 * Checks how VertexData lays its channels out in streams, keeps or converts them when it is
 * resized, and survives being written to and read from a file. A layout comes from a vertex count,
 * a channel mask, a split into streams and a format per channel; Resize with a new combination is
 * also the way to convert data. The later tests write file contents by hand, including damaged
 * ones, and read them back, since a VertexData built by Resize could not hold such records.
 */
#include "Runtime/Meshes/VertexData.h"
#include "Runtime/Serialize/SerializeUtility.h"
#include "Runtime/Serialize/Transfer/TypeTree.h"
#include "Tests/Common/TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

using namespace Nerra;

namespace
{
    const uint32_t kPosition = 1u << kVertexChannelPosition, kNormal = 1u << kVertexChannelNormal,
                   kColor = 1u << kVertexChannelColor, kUV0 = 1u << kVertexChannelTexCoord0,
                   kTangent = 1u << kVertexChannelTangent;

    template<class T>
    void WriteAt(const VertexData& data, int channel, uint32_t vertex, const T& value)
    {
        // The channel must be present and the block allocated, as GetChannelBegin is null
        // otherwise. Writing through a const VertexData works because the constness does not reach
        // the vertex bytes.
        std::memcpy(data.GetChannelBegin(channel) + size_t(vertex) * size_t(data.GetChannelStride(channel)), &value,
                    sizeof(T));
    }

    template<class T>
    T ReadAt(const VertexData& data, int channel, uint32_t vertex)
    {
        T value;
        // Copying avoids reading through a pointer that the channel's offset may leave misaligned
        // for T.
        std::memcpy(&value, data.GetChannelBegin(channel) + size_t(vertex) * size_t(data.GetChannelStride(channel)),
                    sizeof(T));
        return value;
    }

    struct Float3
    {
        float v[3];
    };
    struct Float4
    {
        float v[4];
    };
}

TEST(VertexData, LayoutsInterleaveChannelsInStreamsThatStartOn16ByteBoundaries)
{
    struct StreamExpect
    {
        uint32_t mask, offset, stride;
    };
    struct Case
    {
        const char* name;
        uint32_t count, mask;
        StreamsLayout streams;
        const ChannelsLayout* channels;
        // Up to two streams are compared; an all-zero entry stands for a stream that has no
        // channels.
        StreamExpect expected[2];
        // The vertex size adds up the strides of all streams. The data size includes the padding
        // between streams but none at the end: 11 vertices of 4 bytes end at 44, the next stream
        // starts at 48, and 48 + 88 = 136 stays as it is.
        uint32_t vertexSize, dataSize;
    } cases[] = {
        {"0x2b skinned", 10, 0x2b, kStreamsSkinned, &kChannelsFloat, {{0x23, 0, 40}, {0x08, 400, 8}}, 48, 480},
        {"a stream ending at 44", 11, kColor | kUV0, {{kColor, kUV0, 0, 0}}, &kChannelsFloat,
         {{kColor, 0, 4}, {kUV0, 48, 8}}, 12, 48 + 88},
        {"single float", 2, 0x3f, kStreamsSingle, &kChannelsFloat, {{0x3f, 0, 60}, {0, 0, 0}}, 60, 120},
        {"half normals of four components", 1, kPosition | kNormal | kUV0, kStreamsSingle, &kChannelsHalf,
         {{0x0b, 0, 24}, {0, 0, 0}}, 24, 24},
        {"compact", 1, kPosition | kNormal | kTangent, kStreamsSingle, &kChannelsCompact, {{0x23, 0, 20}, {0, 0, 0}},
         20, 20},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        VertexData data;
        data.Resize(c.count, c.mask, c.streams, *c.channels);
        for (int s = 0; s < 2; ++s)
        {
            // The mask tells which stream went wrong when the trace names only the case.
            EXPECT_EQ(data.GetStream(s).channelMask, c.expected[s].mask) << s;
            EXPECT_EQ(data.GetStream(s).offset, c.expected[s].offset) << s;
            EXPECT_EQ(data.GetStream(s).stride, c.expected[s].stride) << s;
            EXPECT_EQ(data.GetStream(s).frequency, 0);
            EXPECT_EQ(data.GetStream(s).dividerOp, 0);
        }
        EXPECT_EQ(data.GetVertexSize(), c.vertexSize);
        EXPECT_EQ(data.GetDataSize(), c.dataSize);
        EXPECT_EQ(data.GetChannelMask(), c.mask);
        // The block itself is aligned to 32 bytes, more than the 16 used for the start of a
        // stream.
        EXPECT_EQ(reinterpret_cast<uintptr_t>(data.GetDataPtr()) % 32, 0u);
        // Absent channels have empty records and no range.
        for (int channel = 0; channel < kVertexChannelCount; ++channel)
            if ((c.mask & (1u << channel)) == 0)
            {
                EXPECT_EQ(data.GetChannel(channel).dimension, 0);
                EXPECT_EQ(data.GetChannelBegin(channel), nullptr);
            }
        // A layout made by Resize has to be recognised as the one it was made from.
        EXPECT_TRUE(data.ConformsToStreamsLayout(c.streams));
        EXPECT_TRUE(data.ConformsToChannelsLayout(*c.channels));
    }
    // In the 0x2b layout the tangent follows the normal, and TexCoord0 starts stream 1.
    VertexData skinned;
    skinned.Resize(10, 0x2b, kStreamsSkinned, kChannelsFloat);
    // Position and normal take 12 bytes each, so the tangent starts at 24.
    EXPECT_EQ(skinned.GetChannel(kVertexChannelTangent).offset, 24);
    // Ten vertices of 40 bytes fill stream 0 up to 400, already a multiple of 16. The end of the
    // channel's range is 80 bytes further on.
    EXPECT_EQ(skinned.GetChannelBegin(kVertexChannelTexCoord0), skinned.GetDataPtr() + 400);
    EXPECT_EQ(skinned.GetChannelEnd(kVertexChannelTexCoord0), skinned.GetDataPtr() + 480);
    EXPECT_FALSE(skinned.ConformsToStreamsLayout(kStreamsSingle));
    EXPECT_FALSE(skinned.ConformsToChannelsLayout(kChannelsHalf));
}

TEST(VertexData, ResizingKeepsEveryChannelStillAskedFor)
{
    // One stream: the block grows and shrinks in place.
    VertexData single;
    // A vertex is 12 + 8 = 20 bytes, and with a single stream its place does not depend on the
    // count.
    single.Resize(100, kPosition | kUV0, kStreamsSingle, kChannelsFloat);
    for (uint32_t v = 0; v < 100; ++v)
        WriteAt(single, kVertexChannelPosition, v, Float3{{float(v), 0, 0}});
    single.Resize(150, kPosition | kUV0, kStreamsSingle, kChannelsFloat);
    for (uint32_t v = 0; v < 100; ++v)
        ASSERT_EQ(ReadAt<Float3>(single, kVertexChannelPosition, v).v[0], float(v));
    // Shrinking drops the vertices at the end and leaves the first 50 untouched.
    single.Resize(50, kPosition | kUV0, kStreamsSingle, kChannelsFloat);
    EXPECT_EQ(single.GetDataSize(), 50u * 20);
    for (uint32_t v = 0; v < 50; ++v)
        ASSERT_EQ(ReadAt<Float3>(single, kVertexChannelPosition, v).v[0], float(v));

    // Two streams: the second moves with the count, so the channels are copied one by one.
    VertexData two;
    two.Resize(10, kPosition | kUV0, kStreamsSkinned, kChannelsFloat);
    for (uint32_t v = 0; v < 10; ++v)
        WriteAt(two, kVertexChannelTexCoord0, v, Float3{{float(v) + 0.5f, 1, 0}});
    // Ten positions take 120 bytes, so stream 1 starts at 128; twenty take 240 and move it there.
    // A plain copy of the block would leave the UVs at the old place.
    const uint32_t before = two.GetStream(1).offset;
    two.Resize(20, kPosition | kUV0, kStreamsSkinned, kChannelsFloat);
    EXPECT_NE(two.GetStream(1).offset, before);
    for (uint32_t v = 0; v < 10; ++v)
        ASSERT_EQ(ReadAt<float>(two, kVertexChannelTexCoord0, v), float(v) + 0.5f);

    // Dropping a channel keeps the others.
    two.Resize(20, kUV0, kStreamsSkinned, kChannelsFloat);
    // The position is gone from the mask, but each UV still belongs to the same vertex.
    EXPECT_EQ(two.GetChannelMask(), kUV0);
    EXPECT_EQ(ReadAt<float>(two, kVertexChannelTexCoord0, 9), 9.5f);
}

TEST(VertexData, HalfAndByteChannelsWidenToFloats)
{
    // The table covers the corners of the half format: ordinary values, the largest finite one,
    // the smallest and largest subnormals, negative zero and both infinities. Subnormals need
    // their own path because they have no implied leading 1.
    struct HalfCase
    {
        uint16_t half;
        float expected;
    } halves[] = {
        {0x3C00, 1.0f},          {0xC000, -2.0f},       {0x7BFF, 65504.0f},
        {0x0001, std::ldexp(1.0f, -24)},  {0x03FF, 1023 * std::ldexp(1.0f, -24)},
        {0x8000, -0.0f},         {0x7C00, std::numeric_limits<float>::infinity()},
        {0xFC00, -std::numeric_limits<float>::infinity()},
    };
    // Normals in halves of four components become three floats; the fourth half is dropped.
    VertexData data;
    const uint32_t count = sizeof(halves) / sizeof(halves[0]);
    data.Resize(count, kNormal | kUV0, kStreamsSingle, kChannelsHalf);
    for (uint32_t v = 0; v < count; ++v)
    {
        // The 0x4000 in the last place is 2.0 and must not show up in the three floats.
        const uint16_t normal[4] = {halves[v].half, 0x3C00, 0x3C00, 0x4000};
        WriteAt(data, kVertexChannelNormal, v, normal);
        const uint16_t uv[2] = {halves[v].half, 0x7E00};   // and a NaN
        WriteAt(data, kVertexChannelTexCoord0, v, uv);
    }
    // Count, mask and streams are unchanged; only the formats differ, and that makes Resize
    // convert each channel.
    data.Resize(count, kNormal | kUV0, kStreamsSingle, kChannelsFloat);
    EXPECT_EQ(data.GetChannel(kVertexChannelNormal).dimension, 3);
    for (uint32_t v = 0; v < count; ++v)
    {
        SCOPED_TRACE(v);
        const Float3 normal = ReadAt<Float3>(data, kVertexChannelNormal, v);
        EXPECT_EQ(normal.v[0], halves[v].expected);
        // Negative zero compares equal to zero, so the sign has to be checked on its own.
        EXPECT_EQ(std::signbit(normal.v[0]), std::signbit(halves[v].expected));
        EXPECT_EQ(normal.v[2], 1.0f);
        const float uv1 = ReadAt<Float3>(data, kVertexChannelTexCoord0, v).v[1];
        // A NaN is unequal even to itself, so only isnan can tell that it survived the widening.
        EXPECT_TRUE(std::isnan(uv1));
    }

    // Two half components into four floats: the last two are zeroed.
    ChannelsLayout wide = kChannelsFloat;
    // A layout is a plain value that can be copied and adjusted; the shared kChannelsFloat stays
    // as it was.
    wide.channels[kVertexChannelTexCoord0].dimension = 4;
    VertexData uvs;
    uvs.Resize(1, kUV0, kStreamsSingle, kChannelsHalf);
    // These are 1.0 and 0.5. The missing components become 0, with no 1 put in for the fourth.
    const uint16_t uv[2] = {0x3C00, 0x3800};
    WriteAt(uvs, kVertexChannelTexCoord0, 0, uv);
    // Garbage where the widened channel will be.
    uvs.Resize(1, kUV0, kStreamsSingle, wide);
    const Float4 widened = ReadAt<Float4>(uvs, kVertexChannelTexCoord0, 0);
    EXPECT_EQ(widened.v[0], 1.0f);
    EXPECT_EQ(widened.v[1], 0.5f);
    EXPECT_EQ(widened.v[2], 0.0f);
    EXPECT_EQ(widened.v[3], 0.0f);

    // Compact bytes: b / 255 x 2 - 1.
    VertexData bytes;
    bytes.Resize(1, kNormal, kStreamsSingle, kChannelsCompact);
    // 0 gives -1 and 255 gives 1, but 128 gives 128 / 255 x 2 - 1 = 0.0039: no byte maps exactly
    // to 0. The fourth byte is dropped.
    const uint8_t normal[4] = {0, 255, 128, 7};
    WriteAt(bytes, kVertexChannelNormal, 0, normal);
    bytes.Resize(1, kNormal, kStreamsSingle, kChannelsFloat);
    const Float3 read = ReadAt<Float3>(bytes, kVertexChannelNormal, 0);
    EXPECT_EQ(read.v[0], -1.0f);
    EXPECT_EQ(read.v[1], 1.0f);
    EXPECT_NEAR(read.v[2], 0.0039f, 0.0001f);
}

TEST(VertexData, AConversionTowardsANarrowerFormatIsReportedPerChannelAndZeroesIt)
{
    VertexData data;
    // Many vertices are used so that an error logged per vertex would show up as far more than one
    // per channel.
    data.Resize(64, kPosition | kNormal | kUV0 | kTangent, kStreamsSingle, kChannelsFloat);
    for (uint32_t v = 0; v < 64; ++v)
    {
        WriteAt(data, kVertexChannelPosition, v, Float3{{1, 2, 3}});
        WriteAt(data, kVertexChannelNormal, v, Float3{{0, 1, 0}});
        WriteAt(data, kVertexChannelTexCoord0, v, Float3{{0.5f, 0.5f, 0}});
    }
    // The capture has to exist before the resize that logs.
    NerraTest::LogCapture log;
    data.Resize(64, kPosition | kNormal | kUV0 | kTangent, kStreamsSingle, kChannelsHalf);
    // Normal, TexCoord0 and tangent cannot narrow; the position stays a float.
    EXPECT_EQ(log.Count(LogType_Error), 3u);
    EXPECT_TRUE(log.HasError("Unsupported conversion of vertex formats"));
    for (uint32_t v = 0; v < 64; ++v)
    {
        ASSERT_EQ(ReadAt<Float3>(data, kVertexChannelPosition, v).v[2], 3.0f);
        // Four halves are 8 bytes and two are 4, so each channel is read as one integer and
        // compared with 0 in a single step.
        ASSERT_EQ(ReadAt<uint64_t>(data, kVertexChannelNormal, v), 0u);
        ASSERT_EQ(ReadAt<uint32_t>(data, kVertexChannelTexCoord0, v), 0u);
        ASSERT_EQ(ReadAt<uint64_t>(data, kVertexChannelTangent, v), 0u);
    }
}

TEST(VertexData, SwapAndDeallocate)
{
    VertexData a, b;
    a.Resize(3, kPosition, kStreamsSingle, kChannelsFloat);
    uint8_t* block = a.GetDataPtr();
    // Swapping exchanges the blocks themselves: b now holds the very address that a had, and
    // nothing is copied.
    a.Swap(b);
    EXPECT_EQ(a.GetDataPtr(), nullptr);
    EXPECT_EQ(a.GetVertexCount(), 0u);
    EXPECT_EQ(b.GetDataPtr(), block);
    EXPECT_EQ(b.GetVertexCount(), 3u);
    b.Deallocate();
    // After this the count is still 3 while the data pointer is null, so a count above 0 does not
    // prove that there are bytes to read.
    EXPECT_EQ(b.GetDataPtr(), nullptr);
    EXPECT_EQ(b.GetChannelBegin(kVertexChannelPosition), nullptr);
    EXPECT_EQ(b.GetChannelMask(), kPosition);   // the layout stays
    EXPECT_EQ(b.GetVertexCount(), 3u);
}

namespace
{
    // A "VertexData" as a file holds it, written by hand: channel records, stream records, the bytes.
    struct FileVertexData
    {
        // The fields have the names and the order of the real type, but nothing ties them
        // together: the counts, records and bytes may contradict each other, which is what the
        // tests of damaged files need.
        uint32_t currentChannels = 0, vertexCount = 0;
        std::vector<ChannelInfo> channels = std::vector<ChannelInfo>(kVertexChannelCount);
        std::vector<StreamInfo> streams = std::vector<StreamInfo>(kMaxVertexStreams);
        std::vector<uint8_t> bytes;

        static const char* GetTypeString() { return "VertexData"; }
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer)
        {
            transfer.Transfer(currentChannels, "m_CurrentChannels");
            transfer.Transfer(vertexCount, "m_VertexCount");
            transfer.Transfer(channels, "m_Channels");
            transfer.Transfer(streams, "m_Streams");
            int32_t size = int32_t(bytes.size());
            // The size goes ahead of the bytes, so a reader knows how much to expect before it
            // takes them.
            transfer.TransferTypelessDataSize(size);
            transfer.TransferTypelessData(uint32_t(size), bytes.data());
        }
    };

    void Read(VertexData& data, FileVertexData file)
    {
        dynamic_array<uint8_t> buffer;
        // A failed ASSERT in this helper ends only the helper; the calling test carries on.
        ASSERT_TRUE(WriteDataToBuffer(file, buffer));
        ASSERT_TRUE(ReadDataFromBuffer(data, buffer));
    }
}

TEST(VertexData, WrittenReadAndWrittenAgainGivesTheSameBytes)
{
    VertexData data;
    // Stream 0 takes 5 x 40 = 200 bytes, stream 1 starts at 208 and the data ends at 248.
    data.Resize(5, 0x2b, kStreamsSkinned, kChannelsFloat);
    // The pattern wraps at 256 and also fills the 8 bytes of padding between the streams, so the
    // comparisons below show that the padding is kept too.
    for (uint32_t i = 0; i < data.GetDataSize(); ++i)
        data.GetDataPtr()[i] = uint8_t(i * 7);
    dynamic_array<uint8_t> first, second;
    ASSERT_TRUE(WriteDataToBuffer(data, first));
    // Two counts, 6 channel records of 4 bytes, 4 stream records of 12, the byte count and the bytes.
    EXPECT_EQ(first.size(), 8 + 4 + 24 + 4 + 48 + 4 + size_t(data.GetDataSize()));
    // The stream records: mask, offset, stride, divider, frequency.
    const size_t streamRecords = 8 + 4 + 24 + 4;
    uint32_t mask, offset;
    // Each stream record is 12 bytes, so the second one starts 12 after the first; its offset
    // follows 4 bytes later and its stride 8 bytes later.
    std::memcpy(&mask, first.data() + streamRecords + 12, 4);
    std::memcpy(&offset, first.data() + streamRecords + 16, 4);
    EXPECT_EQ(mask, 0x08u);
    EXPECT_EQ(offset, data.GetStream(1).offset);
    EXPECT_EQ(first[streamRecords + 20], 8);   // stride

    VertexData read;
    ASSERT_TRUE(ReadDataFromBuffer(read, first));
    EXPECT_EQ(read.GetChannelMask(), 0x2bu);
    EXPECT_EQ(read.GetDataSize(), data.GetDataSize());
    EXPECT_EQ(std::memcmp(read.GetDataPtr(), data.GetDataPtr(), data.GetDataSize()), 0);
    // Writing the copy again catches whatever the reader normalises differently from the writer.
    ASSERT_TRUE(WriteDataToBuffer(read, second));
    EXPECT_EQ(std::vector<uint8_t>(first.begin(), first.end()), std::vector<uint8_t>(second.begin(), second.end()));

    TypeTree tree;
    GenerateTypeTreeOfData(data, tree);
    EXPECT_EQ(tree.typeName, "VertexData");
    ASSERT_NE(FindFieldByPath(tree, "m_DataSize"), nullptr);
    EXPECT_EQ(FindFieldByPath(tree, "m_DataSize")->typeName, "TypelessData");
    const TypeTree* streams = FindFieldByPath(tree, "m_Streams");
    ASSERT_NE(streams, nullptr);
    // The first child of the field is the array node, and that node's last child describes one
    // element.
    const TypeTree& record = streams->children.front().children.back();
    EXPECT_EQ(record.typeName, "StreamInfo");
    const char* names[] = {"channelMask", "offset", "stride", "dividerOp", "frequency"};
    // The size is asserted first so that the loop cannot run past the five names.
    ASSERT_EQ(record.children.size(), 5u);
    int i = 0;
    // The order counts as much as the names, since the fields are stored one after another.
    for (const TypeTree& field : record.children)
        EXPECT_EQ(field.fieldName, names[i++]);
}

TEST(VertexData, ReadingLaysOutFromTheStreamMasksOrFromTheChannelsAlone)
{
    // No stream information: one interleaved float stream of the current channels.
    FileVertexData plain;
    // The stream masks are all 0, so the current channels decide: 12 + 8 = 20 bytes a vertex, 40
    // for two.
    plain.currentChannels = kPosition | kUV0;
    plain.vertexCount = 2;
    plain.bytes.assign(40, 1);
    VertexData data;
    Read(data, plain);
    EXPECT_EQ(data.GetStream(0).channelMask, kPosition | kUV0);
    EXPECT_EQ(data.GetStream(0).stride, 20);
    EXPECT_EQ(data.GetChannel(kVertexChannelTexCoord0).offset, 12);
    EXPECT_EQ(data.GetChannel(kVertexChannelTexCoord0).format, kVertexChannelFormatFloat);

    // Stream masks give the layout; stored frequency and divider are cleared; the byte count is kept.
    FileVertexData twoStreams;
    twoStreams.currentChannels = 0;   // ignored when streams are there
    twoStreams.vertexCount = 3;
    twoStreams.channels[kVertexChannelPosition] = {0, 0, kVertexChannelFormatFloat, 3};
    // This record puts TexCoord0 in stream 1 at offset 0, as two halves.
    twoStreams.channels[kVertexChannelTexCoord0] = {1, 0, kVertexChannelFormatFloat16, 2};
    twoStreams.streams[0] = {kPosition, 0, 7, 12, 3};
    twoStreams.streams[1] = {kUV0, 48, 0, 4, 0};
    // Three positions end at 36, stream 1 starts at 48 and its 3 x 4 bytes end at 60. The file
    // holds 64, and the reader keeps that size instead of trimming it to the layout.
    twoStreams.bytes.assign(64, 2);
    // The same object is read into again, so each read has to replace the previous layout
    // completely.
    Read(data, twoStreams);
    EXPECT_EQ(data.GetChannelMask(), kPosition | kUV0);
    EXPECT_EQ(data.GetStream(1).offset, 48u);
    EXPECT_EQ(data.GetStream(0).frequency, 0);
    EXPECT_EQ(data.GetStream(0).dividerOp, 0);
    EXPECT_EQ(data.GetChannel(kVertexChannelTexCoord0).format, kVertexChannelFormatFloat16);
    EXPECT_EQ(data.GetDataSize(), 64u);

    // Other than four stream records clears all four: the channels alone decide.
    FileVertexData threeStreams = twoStreams;
    // The mask of the current channels matters again here, because the stream masks are thrown
    // away. Three float positions need 36 bytes, just what the file gives.
    threeStreams.currentChannels = kPosition;
    threeStreams.streams.resize(3);
    threeStreams.bytes.assign(36, 3);
    Read(data, threeStreams);
    EXPECT_EQ(data.GetChannelMask(), kPosition);
    EXPECT_EQ(data.GetStream(1).channelMask, 0u);
}

TEST(VertexData, ADamagedFileIsReadWithoutReachingPastItsBytes)
{
    struct Case
    {
        const char* name;
        FileVertexData file;
        // The channels expected after reading; 0 stands for a file that is rejected as a whole and
        // leaves no vertices.
        uint32_t channels;
        bool error;
    };
    FileVertexData shortBytes;
    shortBytes.currentChannels = kPosition;
    // A thousand positions need 12000 bytes and only 12 are there.
    shortBytes.vertexCount = 1000;
    shortBytes.bytes.assign(12, 0);
    FileVertexData hugeCount = shortBytes;
    // Twelve bytes for each of these vertices do not fit in 32 bits, so the size check must not
    // rely on a 32-bit product.
    hugeCount.vertexCount = 0xFFFFFFFFu;
    FileVertexData badRecord;
    badRecord.vertexCount = 1;
    badRecord.channels[kVertexChannelPosition] = {0, 0, kVertexChannelFormatFloat, 3};
    // Nine is the format and 200 the number of components. This channel and TexCoord0, which has 0
    // components, are dropped one by one; the 12 bytes are enough for the position that remains.
    badRecord.channels[kVertexChannelNormal] = {0, 12, 9, 200};
    badRecord.channels[kVertexChannelTexCoord0] = {0, 12, kVertexChannelFormatFloat, 0};
    badRecord.streams[0] = {kPosition | kNormal | kUV0, 0, 0, 0, 0};
    badRecord.bytes.assign(12, 0);
    Case cases[] = {{"fewer bytes than the layout", shortBytes, 0, true},
                    {"a count no block holds", hugeCount, 0, true},
                    {"channel records of no format or no components", badRecord, kPosition, false}};
    for (Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        NerraTest::LogCapture log;
        VertexData data;
        // Read asserts that loading reports success even for these files, so a rejection shows
        // only in the log and in the empty result.
        Read(data, c.file);
        EXPECT_EQ(data.GetChannelMask(), c.channels);
        // Compared both ways: a rejected file must log an error, and one that only loses some
        // channels must stay quiet.
        EXPECT_EQ(log.Count(LogType_Error) > 0, c.error);
        if (c.channels == 0)
        {
            EXPECT_EQ(data.GetVertexCount(), 0u);
        }
    }
}
