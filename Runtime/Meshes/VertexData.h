#pragma once
// The CPU-side vertex store of a mesh: up to six channels spread over up to four streams in one block,
// described by the channel and stream tables the device's buffers take (VBO.h).

#include "Runtime/GfxDevice/VBO.h"
#include "Runtime/Serialize/Transfer/SerializeTraits.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace Nerra
{
    enum
    {
        kAllVertexChannelsMask = (1u << kVertexChannelCount) - 1,
    };

    // Bytes of one component of a channel format (a colour is one component of four bytes); 0 for
    // a format that does not exist.
    int GetChannelFormatSize(int format);

    // Which channels each stream takes: a channel goes to the first stream whose mask has it.
    struct StreamsLayout
    {
        uint32_t channelMasks[kMaxVertexStreams];
    };

    // The format and dimension of each channel, in channel order.
    struct ChannelsLayout
    {
        struct Channel
        {
            uint8_t format;
            uint8_t dimension;
        };
        Channel channels[kVertexChannelCount];
    };

    extern const StreamsLayout kStreamsSingle;     // every channel in stream 0
    extern const StreamsLayout kStreamsSkinned;    // position, normal, tangent in 0; colour, UVs in 1
    extern const ChannelsLayout kChannelsFloat;
    extern const ChannelsLayout kChannelsHalf;     // half normals and tangents have four components
    extern const ChannelsLayout kChannelsCompact;  // byte normals and tangents, half UVs

    class VertexData
    {
    public:
        VertexData();
        ~VertexData();
        VertexData(const VertexData&) = delete;
        VertexData& operator=(const VertexData&) = delete;

        // Frees the block; the tables and counts stay.
        void Deallocate();
        // Lays out vertexCount vertices of the mask's channels by the two layouts and keeps the values of
        // every channel present before and still asked for (the first min(old, new) vertices). The block
        // is reallocated in place when the tables come out the same, else copied channel by channel.
        void Resize(uint32_t vertexCount, uint32_t channelMask, const StreamsLayout& streams,
                    const ChannelsLayout& channels);
        void Swap(VertexData& other);

        // Copies (and widens to floats) the mask's channels of vertexCount vertices from one block to
        // another. An unsupported format pair is reported once per channel and call, and that channel is
        // zeroed.
        static void CopyChannels(uint32_t vertexCount, uint32_t channelMask, const ChannelInfo* sourceChannels,
                                 const StreamInfo* sourceStreams, const uint8_t* source,
                                 const ChannelInfo* destinationChannels, const StreamInfo* destinationStreams,
                                 uint8_t* destination);

        StreamsLayout GetStreamsLayout() const;
        ChannelsLayout GetChannelsLayout() const;
        bool ConformsToStreamsLayout(const StreamsLayout& layout) const;
        bool ConformsToChannelsLayout(const ChannelsLayout& layout) const;

        // A channel's range: its first byte (null when the channel is absent or there is no block), the
        // bytes from one vertex to the next, and the end of its range.
        uint8_t* GetChannelBegin(int channel) const;
        int GetChannelStride(int channel) const;
        uint8_t* GetChannelEnd(int channel) const;
        bool HasChannel(int channel) const { return (m_CurrentChannels & (1u << channel)) != 0; }

        const ChannelInfo* GetChannels() const { return m_Channels; }
        const ChannelInfo& GetChannel(int channel) const { return m_Channels[channel]; }
        const StreamInfo* GetStreams() const { return m_Streams; }
        const StreamInfo& GetStream(int stream) const { return m_Streams[stream]; }
        uint32_t GetVertexSize() const { return m_VertexSize; }
        uint8_t* GetDataPtr() const { return m_Data; }
        uint32_t GetChannelMask() const { return m_CurrentChannels; }
        uint32_t GetVertexCount() const { return m_VertexCount; }
        uint32_t GetDataSize() const { return m_DataSize; }
        // Whether the last read found fewer bytes than its layout needs and left the vertices out.
        bool WasDroppedOnRead() const { return m_DroppedOnRead; }

        static const char* GetTypeString() { return "VertexData"; }
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer);

    private:
        // Builds the tables of vertexCount vertices of the mask's channels and sets the data size; answers
        // the bytes the layout takes.
        uint64_t BuildLayout(uint32_t vertexCount, uint32_t channelMask, const StreamsLayout& streams,
                         const ChannelsLayout& channels);
        // A block of size bytes plus the 16-byte tail vector routines may touch, 32-byte aligned.
        static uint8_t* AllocateBlock(size_t size);
        static void FreeBlock(uint8_t* block);
        // Reading: the tables from the records read, then the block of byteCount bytes.
        void AdoptReadLayout(uint32_t currentChannels, uint32_t vertexCount, const std::vector<ChannelInfo>& channels,
                             const std::vector<StreamInfo>& streams);
        uint8_t* AllocateReadBlock(int32_t byteCount);

        ChannelInfo m_Channels[kVertexChannelCount];
        StreamInfo m_Streams[kMaxVertexStreams];
        uint32_t m_VertexSize = 0;
        uint8_t* m_Data = nullptr;
        uint32_t m_CurrentChannels = 0;
        uint32_t m_VertexCount = 0;
        uint32_t m_DataSize = 0;
        uint64_t m_ReadLayoutBytes = 0;   // while reading: what the layout read needs
        bool m_DroppedOnRead = false;
    };

    template<class TransferFunction>
    void VertexData::Transfer(TransferFunction& transfer)
    {
        if constexpr (TransferFunction::IsRemapPPtrTransfer())
            return;
        else
        {
            uint32_t currentChannels = m_CurrentChannels;
            uint32_t vertexCount = m_VertexCount;
            std::vector<ChannelInfo> channels(m_Channels, m_Channels + kVertexChannelCount);
            std::vector<StreamInfo> streams(m_Streams, m_Streams + kMaxVertexStreams);
            transfer.Transfer(currentChannels, "m_CurrentChannels");
            transfer.Transfer(vertexCount, "m_VertexCount");
            transfer.Transfer(channels, "m_Channels");
            transfer.Transfer(streams, "m_Streams");
            if constexpr (TransferFunction::IsTypeTreeTransfer())
                transfer.TransferTypelessData("m_DataSize", 0);
            else if constexpr (TransferFunction::IsReading())
            {
                AdoptReadLayout(currentChannels, vertexCount, channels, streams);
                int32_t byteCount = 0;
                transfer.TransferTypelessDataSize(byteCount);
                uint8_t* block = AllocateReadBlock(byteCount);
                transfer.TransferTypelessData(uint32_t(byteCount), block);
            }
            else
            {
                int32_t byteCount = m_Data != nullptr ? int32_t(m_DataSize) : 0;
                transfer.TransferTypelessDataSize(byteCount);
                transfer.TransferTypelessData(uint32_t(byteCount), m_Data);
            }
        }
    }
}

template<>
struct SerializeTraits<Nerra::ChannelInfo>
{
    static const char* GetTypeString() { return "ChannelInfo"; }
    static constexpr bool IsBasicType() { return false; }
    template<class TransferFunction>
    static void Transfer(Nerra::ChannelInfo& data, TransferFunction& transfer)
    {
        transfer.Transfer(data.stream, "stream");
        transfer.Transfer(data.offset, "offset");
        transfer.Transfer(data.format, "format");
        transfer.Transfer(data.dimension, "dimension");
    }
};

// Twelve bytes in file order: mask, offset, stride, divider, frequency.
template<>
struct SerializeTraits<Nerra::StreamInfo>
{
    static const char* GetTypeString() { return "StreamInfo"; }
    static constexpr bool IsBasicType() { return false; }
    template<class TransferFunction>
    static void Transfer(Nerra::StreamInfo& data, TransferFunction& transfer)
    {
        transfer.Transfer(data.channelMask, "channelMask");
        transfer.Transfer(data.offset, "offset");
        transfer.Transfer(data.stride, "stride");
        transfer.Transfer(data.dividerOp, "dividerOp");
        transfer.Transfer(data.frequency, "frequency");
    }
};
