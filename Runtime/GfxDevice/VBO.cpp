/*
 * Lays out vertex channels, keeps a CPU copy of vertex data and does the sizing and bookkeeping of
 * per-frame chunks. The default layout functions turn a channel mask into offsets and a stride.
 * CopyVertexData packs the chosen streams into one block and records where each went; mapping and
 * the channel lookups read that record. Unloading frees the bytes but keeps the layout and vertex
 * count, so offsets stay usable while pointers become null. A dynamic chunk passes through
 * BeginChunk and then EndChunk, which judges whether it can be drawn.
 */
#include "Runtime/GfxDevice/VBO.h"

#include "Runtime/Allocator/Memory.h"

#include <algorithm>
#include <cstring>

namespace Nerra
{
    namespace
    {
        // Bytes per channel in channel order; the colour is one packed 4-byte value, which is why
        // its dimension below is 1 and not 4.
        const int kChannelSizes[kVertexChannelCount] = {12, 12, 4, 8, 8, 16};
        const int kChannelDimensions[kVertexChannelCount] = {3, 3, 1, 2, 2, 4};

        bool IsChannel(int channel) { return channel >= 0 && channel < kVertexChannelCount; }

        size_t RoundUp(size_t value, size_t multiple) { return (value + multiple - 1) / multiple * multiple; }
    }

    int GetDefaultChannelByteSize(int channel) { return IsChannel(channel) ? kChannelSizes[channel] : 0; }

    int GetDefaultChannelFormat(int channel)
    {
        return channel == kVertexChannelColor ? kVertexChannelFormatColor : kVertexChannelFormatFloat;
    }

    int GetDefaultChannelDimension(int channel) { return IsChannel(channel) ? kChannelDimensions[channel] : 0; }

    int GetDefaultVertexStride(uint32_t channelMask)
    {
        ChannelInfo channels[kVertexChannelCount];
        return FillDefaultChannelLayout(channelMask, channels);
    }

    // Offsets are running sums, so bits 0, 2 and 3 (0xD) give offsets 0, 12 and 16 and a stride of
    // 24. All six channels take 60 bytes, which fits the 8-bit offset.
    int FillDefaultChannelLayout(uint32_t channelMask, ChannelInfo channels[kVertexChannelCount])
    {
        int offset = 0;
        for (int channel = 0; channel < kVertexChannelCount; ++channel)
        {
            ChannelInfo& info = channels[channel];
            // Absent channels must end with dimension 0, the mark that the lookups test.
            info = ChannelInfo();
            if ((channelMask & (1u << channel)) == 0)
                continue;
            info.offset = uint8_t(offset);
            info.format = uint8_t(GetDefaultChannelFormat(channel));
            info.dimension = uint8_t(GetDefaultChannelDimension(channel));
            offset += kChannelSizes[channel];
        }
        return offset;
    }

    BufferedVBO::~BufferedVBO() { UnloadSourceVertices(); }

    void BufferedVBO::UnloadSourceVertices()
    {
        FreeMemory(m_Data, kMemVertexData);
        m_Data = nullptr;
        m_DataSize = 0;
        m_AllocatedSize = 0;
    }

    // Streams are repacked, so their offsets can differ from the source's. With 5 vertices and
    // strides 24 and 8, stream 0 takes 120 bytes, stream 1 starts at 128 and ends at 168, the data
    // size is 176 and the allocation 192.
    void BufferedVBO::CopyVertexData(const VertexBufferData& data, const bool copyStreams[kMaxVertexStreams])
    {
        std::copy(data.channels, data.channels + kVertexChannelCount, m_Channels);
        const int vertexCount = std::max(data.vertexCount, 0);
        size_t length = 0;
        for (int s = 0; s < kMaxVertexStreams; ++s)
        {
            StreamInfo& stream = m_BufferedStreams[s];
            if (copyStreams[s] && data.streams[s].channelMask != 0)
            {
                stream = data.streams[s];
                stream.offset = uint32_t(length);
                length = RoundUp(length + size_t(stream.stride) * size_t(vertexCount), 16);
            }
            else
                stream = StreamInfo();
            // Both tables hold the packed offsets; a stream left out is empty in both, whatever
            // the source says.
            m_Streams[s] = stream;
        }
        // The block is reused only when the size matches exactly; after an unload m_AllocatedSize
        // is 0, so the next copy allocates.
        if (length + 16 != m_AllocatedSize)
        {
            FreeMemory(m_Data, kMemVertexData);
            m_Data = static_cast<uint8_t*>(AllocateMemory(length + 16, kMemVertexData, 32));
            m_AllocatedSize = length + 16;
        }
        m_DataSize = length;
        m_VertexCount = vertexCount;
        // Without source bytes the layout and the block are still set up, but the block's contents
        // are not written.
        if (data.buffer == nullptr)
            return;
        for (int s = 0; s < kMaxVertexStreams; ++s)
        {
            const StreamInfo& stream = m_BufferedStreams[s];
            if (stream.channelMask != 0)
                std::memcpy(m_Data + stream.offset, data.buffer + data.streams[s].offset,
                            size_t(stream.stride) * size_t(vertexCount));
        }
    }

    void BufferedVBO::CopyAllVertexData(const VertexBufferData& data)
    {
        const bool all[kMaxVertexStreams] = {true, true, true, true};
        CopyVertexData(data, all);
    }

    bool BufferedVBO::MapVertexStream(VertexStreamData& out, unsigned stream)
    {
        // Streams in mode 0 cannot be mapped here, nor can any stream once the CPU copy is
        // unloaded.
        if (stream >= kMaxVertexStreams || m_StreamModes[stream] == 0 || m_Data == nullptr)
            return false;
        const StreamInfo& info = m_BufferedStreams[stream];
        out.buffer = m_Data + info.offset;
        out.channelMask = info.channelMask;
        out.stride = info.stride;
        out.vertexCount = m_VertexCount;
        m_StreamMapped[stream] = 1;
        return true;
    }

    void BufferedVBO::UnmapVertexStream(unsigned stream)
    {
        if (stream < kMaxVertexStreams)
            m_StreamMapped[stream] = 0;
    }

    uint8_t* BufferedVBO::GetChannelDataPointer(int channel, int& stride) const
    {
        stride = 0;
        if (!IsChannel(channel) || m_Channels[channel].dimension == 0 || m_Data == nullptr)
            return nullptr;
        const ChannelInfo& info = m_Channels[channel];
        const StreamInfo& stream = m_BufferedStreams[info.stream % kMaxVertexStreams];
        stride = stream.stride;
        return m_Data + stream.offset + info.offset;
    }

    void BufferedVBO::GetChannelDataPointers(uint8_t* pointers[kVertexChannelCount],
                                             int strides[kVertexChannelCount]) const
    {
        for (int channel = 0; channel < kVertexChannelCount; ++channel)
            pointers[channel] = GetChannelDataPointer(channel, strides[channel]);
    }

    // Needs only the layout, not the bytes, so it still answers after UnloadSourceVertices; draws
    // from a GL buffer use these as offsets into it.
    void BufferedVBO::GetChannelOffsets(int offsets[kVertexChannelCount], int strides[kVertexChannelCount]) const
    {
        for (int channel = 0; channel < kVertexChannelCount; ++channel)
        {
            const ChannelInfo& info = m_Channels[channel];
            if (info.dimension == 0)
            {
                offsets[channel] = 0;
                strides[channel] = 0;
                continue;
            }
            const StreamInfo& stream = m_BufferedStreams[info.stream % kMaxVertexStreams];
            offsets[channel] = int(stream.offset + info.offset);
            strides[channel] = stream.stride;
        }
    }

    // A mode set on a stream without channels does not count.
    bool BufferedVBO::HasStreamWithMode(int mode) const
    {
        for (int s = 0; s < kMaxVertexStreams; ++s)
            if (m_StreamModes[s] == mode && m_BufferedStreams[s].channelMask != 0)
                return true;
        return false;
    }

    void GetDynamicChunkSizes(uint32_t channelMask, int maxVertices, int maxIndices, int primitiveKind,
                              size_t& vertexBytes, size_t& indexBytes)
    {
        const size_t vertices = maxVertices > 0 ? size_t(maxVertices) : 8;
        // With a stride of 24, 100 vertices need 2400 bytes and get 3072; 600 indices need 1200
        // bytes and get 2048.
        vertexBytes = RoundUp(size_t(GetDefaultVertexStride(channelMask)) * vertices, 1024);
        const bool indexed = maxIndices > 0 && primitiveKind != 1 && primitiveKind != 2;
        indexBytes = indexed ? RoundUp(size_t(maxIndices) * 2, 1024) : 0;
    }

    void DynamicVBO::BeginChunk(uint32_t channelMask, int primitiveKind)
    {
        m_Locked = true;
        m_ChannelMask = channelMask;
        m_PrimitiveKind = primitiveKind;
        m_VertexStride = GetDefaultVertexStride(channelMask);
        // The writer places its vertices by this layout before the chunk comes back.
        FillDefaultChannelLayout(channelMask, m_ChunkChannels);
    }

    bool DynamicVBO::EndChunk(int actualVertices, int actualIndices)
    {
        m_Locked = false;
        m_VertexCount = actualVertices;
        m_IndexCount = actualIndices;
        FillDefaultChannelLayout(m_ChannelMask, m_ChunkChannels);
        // A chunk without vertices is not drawable; kinds 1 and 2 are drawable without indices of
        // their own, the other kinds need some.
        if (actualVertices <= 0)
            return false;
        return actualIndices > 0 || m_PrimitiveKind == 1 || m_PrimitiveKind == 2;
    }

    uint16_t* ConvertQuadsToTriangles(uint16_t* output, size_t outputBytes, const uint16_t* quads, int quadCount)
    {
        // Six 16-bit indices make 12 bytes a quad; a quad that would not fit whole is not written,
        // and a negative count writes nothing.
        const size_t count = std::min(outputBytes / 12, size_t(std::max(quadCount, 0)));
        for (size_t q = 0; q < count; ++q)
        {
            const uint16_t* quad = quads + q * 4;
            *output++ = quad[0];
            *output++ = quad[1];
            *output++ = quad[2];
            *output++ = quad[0];
            *output++ = quad[2];
            *output++ = quad[3];
        }
        return output;
    }
}
