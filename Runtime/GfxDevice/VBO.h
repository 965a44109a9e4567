#pragma once
// Vertex buffers as the device makes them: the abstract buffer that meshes, batching and skinning call,
// the CPU-copy base of the OpenGL ES 2 buffer, the per-frame dynamic buffer and the default layout of
// the six vertex channels.

#include "Runtime/Utilities/LinkedList.h"

#include <cstddef>
#include <cstdint>

namespace Nerra
{
    class ChannelBindings;

    enum VertexChannel
    {
        kVertexChannelPosition = 0,
        kVertexChannelNormal,
        kVertexChannelColor,
        kVertexChannelTexCoord0,
        kVertexChannelTexCoord1,
        kVertexChannelTangent,
        kVertexChannelCount
    };
    enum
    {
        kMaxVertexStreams = 4,
        kVertexChannelFormatFloat = 0,
        kVertexChannelFormatFloat16 = 1,
        kVertexChannelFormatColor = 2,   // four unsigned bytes whatever the stored dimension
        kVertexChannelFormatByte = 3,    // unsigned bytes b read as b / 255 * 2 - 1
    };

    int GetDefaultChannelByteSize(int channel);
    int GetDefaultChannelFormat(int channel);
    int GetDefaultChannelDimension(int channel);
    // The sum of the default sizes of the mask's channels (interleaved in index order).
    int GetDefaultVertexStride(uint32_t channelMask);

    struct ChannelInfo
    {
        uint8_t stream = 0;
        uint8_t offset = 0;      // byte offset inside a vertex of the stream
        uint8_t format = 0;
        uint8_t dimension = 0;   // 0: the channel is absent
    };

    // Resets every entry and lays the mask's channels out in stream 0 with their default formats, sizes
    // and dimensions (interleaved in index order); returns the stride, GetDefaultVertexStride(mask).
    int FillDefaultChannelLayout(uint32_t channelMask, ChannelInfo channels[kVertexChannelCount]);

    struct StreamInfo
    {
        uint32_t channelMask = 0;
        uint32_t offset = 0;     // byte offset of the stream in the vertex data
        uint16_t frequency = 0;  // always 0 in memory
        uint8_t stride = 0;
        uint8_t dividerOp = 0;   // always 0 in memory
    };

    inline bool operator==(const ChannelInfo& a, const ChannelInfo& b)
    {
        return a.stream == b.stream && a.offset == b.offset && a.format == b.format && a.dimension == b.dimension;
    }
    inline bool operator==(const StreamInfo& a, const StreamInfo& b)
    {
        return a.channelMask == b.channelMask && a.offset == b.offset && a.frequency == b.frequency &&
               a.stride == b.stride && a.dividerOp == b.dividerOp;
    }

    // Vertex data handed to a buffer: layout, vertex count and the bytes (streams at their offsets).
    struct VertexBufferData
    {
        ChannelInfo channels[kVertexChannelCount];
        StreamInfo streams[kMaxVertexStreams];
        int vertexCount = 0;
        const uint8_t* buffer = nullptr;
        size_t bufferSize = 0;   // bytes of vertex data at buffer
    };

    struct IndexBufferData
    {
        const uint16_t* indices = nullptr;
        int count = 0;
        uint32_t topologyMask = 0;   // bit t: topology t is drawn from these indices
    };

    // One mapped stream.
    struct VertexStreamData
    {
        uint8_t* buffer = nullptr;
        uint32_t channelMask = 0;
        int stride = 0;
        int vertexCount = 0;
    };

    // The device keeps every live buffer in its list (GfxDevice::RegisterVBO); destruction unlinks it.
    class VBO : public ListElement
    {
    public:
        VBO() = default;
        virtual ~VBO() = default;

        virtual void UpdateVertexData(const VertexBufferData& data) = 0;
        virtual void UpdateIndexData(const IndexBufferData& data) = 0;
        virtual void DrawVBO(const ChannelBindings& channels, int firstIndex, int indexCount, int topology,
                             int firstVertex, int vertexCount) = 0;
        virtual void DrawCustomIndexed(const ChannelBindings& channels, const uint16_t* indices, int indexCount,
                                       int topology, int vertexRangeBegin, int vertexRangeEnd, int vertexCount) = 0;
        virtual void Recreate() {}
        virtual bool MapVertexStream(VertexStreamData& out, unsigned stream) = 0;
        virtual void UnmapVertexStream(unsigned stream) = 0;
        virtual bool IsVertexStreamMapped(unsigned stream) const
        {
            return stream < kMaxVertexStreams && m_StreamMapped[stream] != 0;
        }
        virtual bool IsVertexBufferLost() const = 0;
        virtual bool IsIndexBufferLost() const { return false; }
        virtual bool HasNoVertexBuffer() const { return false; }
        virtual bool HasNoIndexBuffer() const { return false; }
        virtual void UnloadSourceVertices() {}
        virtual void StreamHook(unsigned stream) { (void)stream; }
        virtual void SetVertexStreamMode(unsigned stream, int mode)
        {
            if (stream < kMaxVertexStreams)
                m_StreamModes[stream] = uint8_t(mode);
        }
        virtual void SetIndicesDynamic(bool dynamic) { m_IndicesDynamic = dynamic; }
        virtual size_t GetRuntimeMemorySize() const = 0;
        virtual void MarkBuffersLost() {}
        virtual void AfterDrawHook() {}

        int GetVertexStreamMode(unsigned stream) const { return stream < kMaxVertexStreams ? m_StreamModes[stream] : 0; }
        const StreamInfo& GetStream(unsigned stream) const { return m_Streams[stream]; }
        bool AreIndicesDynamic() const { return m_IndicesDynamic; }
        uint8_t GetCreationFlag() const { return m_CreationFlag; }
        void SetCreationFlag(uint8_t flag) { m_CreationFlag = flag; }

    protected:
        StreamInfo m_Streams[kMaxVertexStreams];
        uint8_t m_StreamModes[kMaxVertexStreams] = {};
        uint8_t m_StreamMapped[kMaxVertexStreams] = {};
        uint8_t m_CreationFlag = 0;   // the flag byte the buffer was created with
        bool m_IndicesDynamic = false;
    };

    // A buffer that keeps a CPU copy of its vertex data, so that streams can be mapped, skinned into and
    // uploaded again.
    class BufferedVBO : public VBO
    {
    public:
        BufferedVBO() = default;
        ~BufferedVBO() override;

        bool MapVertexStream(VertexStreamData& out, unsigned stream) override;
        void UnmapVertexStream(unsigned stream) override;
        void UnloadSourceVertices() override;
        size_t GetRuntimeMemorySize() const override { return m_AllocatedSize; }

        // Copies the layout and, for each stream whose flag is set, its bytes; streams start at multiples
        // of 16 and the copy has a 16-byte tail.
        void CopyVertexData(const VertexBufferData& data, const bool copyStreams[kMaxVertexStreams]);
        void CopyAllVertexData(const VertexBufferData& data);

        uint8_t* GetChannelDataPointer(int channel, int& stride) const;
        void GetChannelDataPointers(uint8_t* pointers[kVertexChannelCount], int strides[kVertexChannelCount]) const;
        void GetChannelOffsets(int offsets[kVertexChannelCount], int strides[kVertexChannelCount]) const;
        bool HasStreamWithMode(int mode) const;

        const uint8_t* GetVertexData() const { return m_Data; }
        size_t GetVertexDataSize() const { return m_DataSize; }
        int GetVertexCount() const { return m_VertexCount; }
        const StreamInfo& GetBufferedStream(unsigned stream) const { return m_BufferedStreams[stream]; }

    protected:
        ChannelInfo m_Channels[kVertexChannelCount];
        StreamInfo m_BufferedStreams[kMaxVertexStreams];
        uint8_t* m_Data = nullptr;
        size_t m_DataSize = 0;
        int m_VertexCount = 0;
        size_t m_AllocatedSize = 0;
    };

    // Block sizes of a dynamic chunk: the vertex block (stride times the maximum vertices, 8 when 0,
    // rounded up to 1024) and the index block (2 bytes an index rounded up to 1024, only when indices are
    // asked for and the kind is neither 1 nor 2, else 0).
    void GetDynamicChunkSizes(uint32_t channelMask, int maxVertices, int maxIndices, int primitiveKind,
                              size_t& vertexBytes, size_t& indexBytes);

    // The device's buffer for geometry made each frame, handed out one chunk at a time.
    class DynamicVBO
    {
    public:
        virtual ~DynamicVBO() = default;
        virtual bool GetChunk(uint32_t channelMask, int maxVertices, int maxIndices, int primitiveKind,
                              void** outVertices, void** outIndices) = 0;
        virtual void ReleaseChunk(int actualVertices, int actualIndices) = 0;
        virtual void DrawChunk(const ChannelBindings& channels) = 0;
        virtual void Recreate() {}

        bool IsChunkLocked() const { return m_Locked; }
        int GetChunkVertexCount() const { return m_VertexCount; }
        int GetChunkIndexCount() const { return m_IndexCount; }
        int GetChunkVertexStride() const { return m_VertexStride; }
        const ChannelInfo& GetChunkChannel(int channel) const { return m_ChunkChannels[channel]; }

    protected:
        // The bookkeeping both concrete buffers share: BeginChunk when a chunk is handed out, EndChunk
        // when it comes back (answers whether there is something to draw).
        void BeginChunk(uint32_t channelMask, int primitiveKind);
        bool EndChunk(int actualVertices, int actualIndices);

        bool m_Locked = false;
        int m_PrimitiveKind = 0;
        uint32_t m_ChannelMask = 0;
        int m_VertexStride = 0;
        int m_VertexCount = 0;
        int m_IndexCount = 0;
        ChannelInfo m_ChunkChannels[kVertexChannelCount];
    };

    // Writes each quad (a, b, c, d) as the triangles a, b, c, a, c, d, as many quads as fit in the output;
    // answers the end of what was written.
    uint16_t* ConvertQuadsToTriangles(uint16_t* output, size_t outputBytes, const uint16_t* quads, int quadCount);
}
