/*
 * Checks vertex buffer bookkeeping mostly on the CPU: channel layout, the aligned copy a
 * BufferedVBO keeps, stream mapping, dynamic chunk sizes and the list of live buffers. TwoStreams
 * supplies source data with predictable bytes, while CopyOnlyVBO and CPUChunks fill in the virtual
 * methods so that the base class logic runs without GL. Vertex data has to be copied before a
 * stream can be mapped, and a chunk is got before it is released. The list test is the one that
 * needs a GL context, because it links its buffers through a real device.
 */
#include "Classes/Nerra/HeadlessGLContext.h"
#include "Runtime/GfxDevice/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/VBO.h"
#include "Runtime/Graphics/GraphicsCaps.h"
#include "Tests/Common/TestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

using namespace Nerra;

namespace
{
    // The CPU-copy buffer with no GL side.
    class CopyOnlyVBO : public BufferedVBO
    {
    public:
        void UpdateVertexData(const VertexBufferData& data) override { CopyAllVertexData(data); }
        void UpdateIndexData(const IndexBufferData&) override {}
        void DrawVBO(const ChannelBindings&, int, int, int, int, int) override {}
        void DrawCustomIndexed(const ChannelBindings&, const uint16_t*, int, int, int, int, int) override {}
        bool IsVertexBufferLost() const override { return false; }
    };

    // Position in stream 0 (stride 12), normal and colour in stream 1 (stride 20), 5 vertices.
    struct TwoStreams
    {
        VertexBufferData data;
        std::vector<uint8_t> bytes;

        // With 5 vertices stream 0 takes 60 bytes and stream 1 takes 100. Neither is a multiple of
        // 16, so the rounding done by the copy becomes visible. The source itself packs the
        // streams without a gap.
        explicit TwoStreams(int vertices = 5)
        {
            data.channels[kVertexChannelPosition] = {0, 0, 0, 3};
            data.channels[kVertexChannelNormal] = {1, 0, 0, 3};
            // The values are stream, offset, format and dimension. The normal ends at byte 12 but
            // the colour starts at 16, which leaves 4 unused bytes per vertex and gives the stride
            // of 20.
            data.channels[kVertexChannelColor] = {1, 16, 2, 1};
            data.streams[0].channelMask = 1u << kVertexChannelPosition;
            data.streams[0].stride = 12;
            data.streams[1].channelMask = (1u << kVertexChannelNormal) | (1u << kVertexChannelColor);
            data.streams[1].stride = 20;
            data.streams[1].offset = uint32_t(12 * vertices);
            data.vertexCount = vertices;
            bytes.resize(size_t(32 * vertices));
            // The values repeat after 256 bytes, so a block copied from a place a few bytes off
            // still fails the comparison.
            for (size_t i = 0; i < bytes.size(); ++i)
                bytes[i] = uint8_t(i);
            // The pointer leads into bytes, so this object has to outlive every use of data, and a
            // copy of it would still point at the original's vector.
            data.buffer = bytes.data();
        }
    };
}

TEST(VertexChannels, DefaultLayout)
{
    // Both tables have six entries and the loop runs to kVertexChannelCount, so a new channel
    // needs a new entry here or the loop reads past the end.
    const int sizes[] = {12, 12, 4, 8, 8, 16};
    const int dimensions[] = {3, 3, 1, 2, 2, 4};
    for (int channel = 0; channel < kVertexChannelCount; ++channel)
    {
        EXPECT_EQ(GetDefaultChannelByteSize(channel), sizes[channel]);
        EXPECT_EQ(GetDefaultChannelDimension(channel), dimensions[channel]);
        EXPECT_EQ(GetDefaultChannelFormat(channel), channel == kVertexChannelColor ? 2 : 0);
    }
    // All six channels: 12 + 12 + 4 + 8 + 8 + 16 = 60.
    EXPECT_EQ(GetDefaultVertexStride(0x3F), 60);
    EXPECT_EQ(GetDefaultVertexStride((1u << kVertexChannelPosition) | (1u << kVertexChannelColor)), 16);
}

TEST(BufferedVBO, CopyPlacesStreamsAtMultiplesOf16)
{
    TwoStreams source;
    CopyOnlyVBO vbo;
    vbo.CopyAllVertexData(source.data);
    EXPECT_EQ(vbo.GetBufferedStream(0).offset, 0u);
    // Stream 0 ends at 60, which rounds up to 64. Stream 1 then ends at 64 + 100 = 164, and the
    // total rounds up to 176.
    EXPECT_EQ(vbo.GetBufferedStream(1).offset, 64u);
    EXPECT_EQ(vbo.GetVertexDataSize(), 176u);
    // 16 bytes more than the data size, as for the larger copy further down (320 against 304).
    EXPECT_EQ(vbo.GetRuntimeMemorySize(), 192u);
    EXPECT_EQ(vbo.GetVertexCount(), 5);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(vbo.GetVertexData()) % 32, 0u);
    // Bytes 60 to 63 of the copy are padding with no counterpart in the source, so the two streams
    // are compared separately.
    EXPECT_EQ(std::memcmp(vbo.GetVertexData(), source.bytes.data(), 60), 0);
    EXPECT_EQ(std::memcmp(vbo.GetVertexData() + 64, source.bytes.data() + 60, 100), 0);

    int stride = 0;
    EXPECT_EQ(vbo.GetChannelDataPointer(kVertexChannelColor, stride), vbo.GetVertexData() + 64 + 16);
    EXPECT_EQ(stride, 20);
    // A channel that is absent gives a null pointer and also resets the stride, which still held
    // 20 from the call before.
    EXPECT_EQ(vbo.GetChannelDataPointer(kVertexChannelTangent, stride), nullptr);
    EXPECT_EQ(stride, 0);
    int offsets[kVertexChannelCount], strides[kVertexChannelCount];
    vbo.GetChannelOffsets(offsets, strides);
    EXPECT_EQ(offsets[kVertexChannelNormal], 64);
    EXPECT_EQ(offsets[kVertexChannelColor], 80);
    EXPECT_EQ(strides[kVertexChannelPosition], 12);
    EXPECT_EQ(strides[kVertexChannelTexCoord0], 0);

    // The same size keeps the block; another size takes a new one.
    const uint8_t* block = vbo.GetVertexData();
    vbo.CopyAllVertexData(source.data);
    EXPECT_EQ(vbo.GetVertexData(), block);
    TwoStreams bigger(9);
    vbo.CopyAllVertexData(bigger.data);
    EXPECT_EQ(vbo.GetBufferedStream(1).offset, 112u);   // 108 rounded up
    EXPECT_EQ(vbo.GetVertexDataSize(), 304u);           // 112 + 180 rounded up
    EXPECT_EQ(vbo.GetRuntimeMemorySize(), 320u);
    EXPECT_EQ(std::memcmp(vbo.GetVertexData() + 112, bigger.bytes.data() + 108, 180), 0);
}

TEST(BufferedVBO, StreamsWithoutTheirFlagAreCleared)
{
    TwoStreams source;
    CopyOnlyVBO vbo;
    const bool onlySecond[kMaxVertexStreams] = {false, true, false, false};
    vbo.CopyVertexData(source.data, onlySecond);
    EXPECT_EQ(vbo.GetBufferedStream(0).channelMask, 0u);
    // With stream 0 left out nothing precedes stream 1, so it moves to offset 0 and its 100 bytes
    // round up to 112. In the source it still begins at byte 60.
    EXPECT_EQ(vbo.GetBufferedStream(1).offset, 0u);
    EXPECT_EQ(vbo.GetVertexDataSize(), 112u);
    EXPECT_EQ(std::memcmp(vbo.GetVertexData(), source.bytes.data() + 60, 100), 0);
}

TEST(BufferedVBO, MappingNeedsAModeAndACopy)
{
    TwoStreams source;
    CopyOnlyVBO vbo;
    VertexStreamData mapped;
    // The mode may be set before there is any data, and it still holds after the copy below.
    vbo.SetVertexStreamMode(1, 2);
    EXPECT_FALSE(vbo.MapVertexStream(mapped, 1));   // no copy yet
    vbo.CopyAllVertexData(source.data);
    EXPECT_FALSE(vbo.MapVertexStream(mapped, 0));   // mode 0
    EXPECT_FALSE(vbo.MapVertexStream(mapped, 7));
    ASSERT_TRUE(vbo.MapVertexStream(mapped, 1));
    EXPECT_EQ(mapped.buffer, vbo.GetVertexData() + 64);
    EXPECT_EQ(mapped.stride, 20);
    EXPECT_EQ(mapped.vertexCount, 5);
    EXPECT_EQ(mapped.channelMask, source.data.streams[1].channelMask);
    EXPECT_TRUE(vbo.IsVertexStreamMapped(1));
    EXPECT_TRUE(vbo.HasStreamWithMode(2));
    // Stream 0 was never given a mode, and mode 0 is what it reports.
    EXPECT_TRUE(vbo.HasStreamWithMode(0));
    EXPECT_FALSE(vbo.HasStreamWithMode(1));
    vbo.UnmapVertexStream(1);
    EXPECT_FALSE(vbo.IsVertexStreamMapped(1));

    // Unloading drops the copy, so the mapping that succeeded above is refused again.
    vbo.UnloadSourceVertices();
    EXPECT_EQ(vbo.GetRuntimeMemorySize(), 0u);
    EXPECT_FALSE(vbo.MapVertexStream(mapped, 1));
}

TEST(DynamicVBO, ChunkSizes)
{
    struct Case
    {
        uint32_t mask;
        int vertices;
        int indices;
        int kind;
        size_t vertexBytes;
        size_t indexBytes;
    };
    const uint32_t positionColour = (1u << kVertexChannelPosition) | (1u << kVertexChannelColor);
    // Sizes are rounded up to multiples of 1024. Position and colour take 16 bytes, so 100
    // vertices need 1600 and get 2048, while 64 need exactly 1024 and get no more. Indices take 2
    // bytes each: 600 need 1200 and get 2048. In the last row 100 * 60 = 6000 becomes 6144.
    const Case cases[] = {
        {positionColour, 100, 0, 0, 2048, 0},
        {positionColour, 0, 0, 0, 1024, 0},   // 8 vertices
        {positionColour, 64, 1, 0, 1024, 1024},
        {positionColour, 64, 600, 0, 1024, 2048},
        {positionColour, 64, 600, 1, 1024, 0},   // strips and quads draw without indices
        {positionColour, 64, 600, 2, 1024, 0},
        {0x3F, 100, 0, 3, 6144, 0},
    };
    for (const Case& c : cases)
    {
        size_t vertexBytes = 0, indexBytes = 0;
        GetDynamicChunkSizes(c.mask, c.vertices, c.indices, c.kind, vertexBytes, indexBytes);
        EXPECT_EQ(vertexBytes, c.vertexBytes) << c.vertices << " " << c.kind;
        EXPECT_EQ(indexBytes, c.indexBytes) << c.indices << " " << c.kind;
    }
}

namespace
{
    // A chunk lender over a CPU block, to run the shared bookkeeping.
    class CPUChunks : public DynamicVBO
    {
    public:
        bool GetChunk(uint32_t mask, int maxVertices, int maxIndices, int kind, void** vertices, void** indices) override
        {
            size_t vertexBytes = 0, indexBytes = 0;
            GetDynamicChunkSizes(mask, maxVertices, maxIndices, kind, vertexBytes, indexBytes);
            // One block holds both parts, with the indices right after the vertex bytes. Resizing
            // may move it, so pointers from an earlier chunk must not be used after this.
            m_Block.resize(vertexBytes + indexBytes);
            BeginChunk(mask, kind);
            *vertices = m_Block.data();
            *indices = indexBytes ? m_Block.data() + vertexBytes : nullptr;
            return true;
        }
        // EndChunk says whether there is anything to draw; the result is kept for the tests to
        // read.
        void ReleaseChunk(int vertices, int indices) override { m_Drawable = EndChunk(vertices, indices); }
        void DrawChunk(const ChannelBindings&) override {}
        bool m_Drawable = false;

    private:
        std::vector<uint8_t> m_Block;
    };
}

TEST(DynamicVBO, ReleaseLaysOutTheChannelsAndSaysWhatToDraw)
{
    CPUChunks chunks;
    void* vertices = nullptr;
    void* indices = nullptr;
    const uint32_t mask = (1u << kVertexChannelPosition) | (1u << kVertexChannelColor) | (1u << kVertexChannelTexCoord0);
    ASSERT_TRUE(chunks.GetChunk(mask, 4, 6, 0, &vertices, &indices));
    EXPECT_TRUE(chunks.IsChunkLocked());
    EXPECT_EQ(chunks.GetChunkVertexStride(), 24);
    // The first chunk's writer places its vertices by the layout already.
    EXPECT_EQ(chunks.GetChunkChannel(kVertexChannelColor).offset, 12);
    EXPECT_EQ(chunks.GetChunkChannel(kVertexChannelTexCoord0).offset, 16);
    chunks.ReleaseChunk(4, 6);
    EXPECT_FALSE(chunks.IsChunkLocked());
    EXPECT_TRUE(chunks.m_Drawable);
    EXPECT_EQ(chunks.GetChunkChannel(kVertexChannelColor).offset, 12);
    EXPECT_EQ(chunks.GetChunkChannel(kVertexChannelColor).format, 2);
    EXPECT_EQ(chunks.GetChunkChannel(kVertexChannelTexCoord0).offset, 16);
    // A channel outside the mask is marked by dimension 0.
    EXPECT_EQ(chunks.GetChunkChannel(kVertexChannelNormal).dimension, 0);

    // Kind 0 needs both vertices and indices to be drawable. Kinds 1 and 2 need no indices.
    const struct
    {
        int kind, vertices, indices;
        bool drawable;
    } cases[] = {{0, 0, 6, false}, {0, 4, 0, false}, {1, 4, 0, true}, {2, 4, 0, true}, {3, 2, 2, true}};
    for (const auto& c : cases)
    {
        chunks.GetChunk(mask, 4, 6, c.kind, &vertices, &indices);
        chunks.ReleaseChunk(c.vertices, c.indices);
        EXPECT_EQ(chunks.m_Drawable, c.drawable) << c.kind << " " << c.vertices << " " << c.indices;
    }
}

TEST(ConvertQuadsToTriangles, WritesAsManyQuadsAsFit)
{
    const uint16_t quads[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
    uint16_t output[18] = {};
    // The second argument is the room in bytes, not in indices. A quad becomes 6 indices of 2
    // bytes, so 24 bytes hold two quads and the third is dropped whole.
    uint16_t* end = ConvertQuadsToTriangles(output, 24, quads, 3);
    EXPECT_EQ(end - output, 12);
    const uint16_t expected[] = {0, 1, 2, 0, 2, 3, 4, 5, 6, 4, 6, 7};
    EXPECT_EQ(std::memcmp(output, expected, sizeof(expected)), 0);
    EXPECT_EQ(output[12], 0);
    EXPECT_EQ(ConvertQuadsToTriangles(output, sizeof(output), quads, 3) - output, 18);
    // 11 bytes are one short of a quad, so nothing is written and the start comes back.
    EXPECT_EQ(ConvertQuadsToTriangles(output, 11, quads, 3), output);
    EXPECT_EQ(ConvertQuadsToTriangles(output, sizeof(output), quads, 0), output);
}

TEST(LiveVBOList, TheDeviceLinksAndDeleteUnlinks)
{
    HeadlessGLContext context;
    std::string error;
    ASSERT_TRUE(CreateHeadlessGLContext(context, 8, 8, false, error)) << error;
    std::unique_ptr<GfxDeviceGLES> device;
    {
        // The capture lives just as long as the creation of the device; later messages are not
        // caught.
        NerraTest::LogCapture quiet;
        device.reset(CreateGfxDeviceGLES20());
    }
    VBO* first = device->RegisterVBO(new CopyOnlyVBO());
    VBO* second = device->RegisterVBO(new CopyOnlyVBO());
    // A new buffer is linked directly behind the head, so the order is head, second, first.
    EXPECT_EQ(device->GetLiveVBOList().GetNext(), second);
    EXPECT_EQ(second->GetNext(), first);
    device->DeleteVBO(second);
    EXPECT_EQ(device->GetLiveVBOList().GetNext(), first);
    device->DeleteVBO(first);
    EXPECT_FALSE(device->GetLiveVBOList().IsInList());
    device->DeleteVBO(nullptr);
    // The device is destroyed while its GL context still exists. The caps are global and outlive
    // both, so they go back to their defaults for the tests that run later in this process.
    device.reset();
    DestroyHeadlessGLContext(context);
    GetGraphicsCaps() = GraphicsCaps();
}
