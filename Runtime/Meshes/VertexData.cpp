/*
 * Keeps vertex channels in one block whose addresses follow from two tables, one of channels and
 * one of streams. BuildLayout computes those tables, and both ways of getting a block, Resize and
 * the reading path, go through it first. Resize then keeps old values by reallocating or by
 * CopyChannels, which converts between two described blocks. Reading calls AdoptReadLayout and
 * then AllocateReadBlock, which compares the bytes present with what the layout needs. The tables
 * describe the block only while m_Data is set, since Deallocate leaves them in place.
 */
#include "Runtime/Meshes/VertexData.h"

#include "Runtime/Allocator/Memory.h"
#include "Runtime/Utilities/Log.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace Nerra
{
    const StreamsLayout kStreamsSingle = {{kAllVertexChannelsMask, 0, 0, 0}};
    const StreamsLayout kStreamsSkinned = {{(1u << kVertexChannelPosition) | (1u << kVertexChannelNormal) |
                                                (1u << kVertexChannelTangent),
                                            (1u << kVertexChannelColor) | (1u << kVertexChannelTexCoord0) |
                                                (1u << kVertexChannelTexCoord1),
                                            0, 0}};
    // Entries are indexed by channel number. With all channels present a vertex takes 12 + 12 + 4
    // + 8 + 8 + 16 = 60 bytes.
    const ChannelsLayout kChannelsFloat = {{{kVertexChannelFormatFloat, 3},
                                            {kVertexChannelFormatFloat, 3},
                                            {kVertexChannelFormatColor, 1},
                                            {kVertexChannelFormatFloat, 2},
                                            {kVertexChannelFormatFloat, 2},
                                            {kVertexChannelFormatFloat, 4}}};
    // A full vertex takes 12 + 8 + 4 + 4 + 4 + 8 = 40 bytes. Each entry is a multiple of 4 bytes,
    // so the packed offsets stay multiples of 4; three halves would take 6 and break that.
    const ChannelsLayout kChannelsHalf = {{{kVertexChannelFormatFloat, 3},
                                           {kVertexChannelFormatFloat16, 4},
                                           {kVertexChannelFormatColor, 1},
                                           {kVertexChannelFormatFloat16, 2},
                                           {kVertexChannelFormatFloat16, 2},
                                           {kVertexChannelFormatFloat16, 4}}};
    // A full vertex takes 12 + 4 + 4 + 4 + 4 + 4 = 32 bytes.
    const ChannelsLayout kChannelsCompact = {{{kVertexChannelFormatFloat, 3},
                                              {kVertexChannelFormatByte, 4},
                                              {kVertexChannelFormatColor, 1},
                                              {kVertexChannelFormatFloat16, 2},
                                              {kVertexChannelFormatFloat16, 2},
                                              {kVertexChannelFormatByte, 4}}};

    int GetChannelFormatSize(int format)
    {
        switch (format)
        {
        case kVertexChannelFormatFloat: return 4;
        case kVertexChannelFormatFloat16: return 2;
        case kVertexChannelFormatColor: return 4;
        case kVertexChannelFormatByte: return 1;
        default: return 0;
        }
    }

    namespace
    {
        const size_t kBlockTail = 16;
        const int kBlockAlignment = 32;

        // 120 gives 128, and 128 stays 128. The sum is 64-bit, so sizes near the 32-bit limit do
        // not wrap here.
        uint64_t RoundUp16(uint64_t value) { return (value + 15u) & ~uint64_t(15); }

        // A channel record a layout can hold: a known format, one to four components.
        bool IsValidChannelRecord(const ChannelInfo& info)
        {
            return info.format <= kVertexChannelFormatByte && info.dimension >= 1 && info.dimension <= 4;
        }

        // Widens by moving the bit fields. The exponent bias goes from 15 to 127, hence the 112,
        // and the 10 mantissa bits move up by 13 to fill the top of 23. For example 0x3C00 has
        // exponent 15, which becomes 127, giving 1.0.
        float HalfToFloat(uint16_t half)
        {
            const uint32_t sign = uint32_t(half & 0x8000u) << 16;
            const uint32_t exponent = (half >> 10) & 0x1Fu;
            const uint32_t mantissa = half & 0x3FFu;
            uint32_t bits;
            if (exponent == 0)
            {
                // Zero or a subnormal: mantissa * 2^-24, exact in single precision.
                float value = float(mantissa) * (1.0f / 16777216.0f);
                std::memcpy(&bits, &value, sizeof(bits));
                // The value built from the mantissa is never negative, so the sign is added as a
                // bit; this also keeps negative zero.
                bits |= sign;
            }
            else if (exponent == 31)
                bits = sign | 0x7F800000u | (mantissa << 13);   // infinities and NaNs
            else
                bits = sign | ((exponent + 112u) << 23) | (mantissa << 13);
            float result;
            std::memcpy(&result, &bits, sizeof(result));
            return result;
        }

        // Maps 0 to -1 and 255 to 1. No byte gives exactly 0: 127 and 128 land about 0.004 below
        // and above it.
        inline float ByteToFloat(uint8_t b) { return float(b) / 255.0f * 2.0f - 1.0f; }

        // Copies bytes of one vertex's channel, as whole words where the size allows.
        inline void CopyChannelBytes(uint8_t* out, const uint8_t* in, size_t bytes)
        {
            uint32_t words[3];
            switch (bytes)
            {
            case 4: std::memcpy(words, in, 4); std::memcpy(out, words, 4); break;
            case 8: std::memcpy(words, in, 8); std::memcpy(out, words, 8); break;
            case 12: std::memcpy(words, in, 12); std::memcpy(out, words, 12); break;
            default: std::memcpy(out, in, bytes); break;
            }
        }
    }

    VertexData::VertexData() = default;

    VertexData::~VertexData() { Deallocate(); }

    // The tail is not part of m_DataSize, so a caller passes the bare data size, and the
    // reallocation in Resize has to add the tail itself.
    uint8_t* VertexData::AllocateBlock(size_t size)
    {
        return static_cast<uint8_t*>(AllocateMemory(size + kBlockTail, kMemVertexData, kBlockAlignment));
    }

    void VertexData::FreeBlock(uint8_t* block) { FreeMemory(block, kMemVertexData); }

    void VertexData::Deallocate()
    {
        FreeBlock(m_Data);
        // Cleared so that a later Deallocate, such as the destructor's, does not free the same
        // block again.
        m_Data = nullptr;
    }

    // Overwrites the tables, mask, count and sizes but leaves m_Data alone. A caller that still
    // needs the old layout must copy it beforehand, and must bring the block into line afterwards.
    uint64_t VertexData::BuildLayout(uint32_t vertexCount, uint32_t channelMask, const StreamsLayout& streams,
                                     const ChannelsLayout& channels)
    {
        m_CurrentChannels = 0;
        m_VertexCount = vertexCount;
        m_VertexSize = 0;
        uint64_t total = 0;
        for (int s = 0; s < kMaxVertexStreams; ++s)
        {
            StreamInfo& stream = m_Streams[s];
            stream = StreamInfo();
            // A channel goes to the first stream that takes it.
            stream.channelMask = channelMask & streams.channelMasks[s] & ~m_CurrentChannels & kAllVertexChannelsMask;
            if (stream.channelMask == 0)
                continue;
            m_CurrentChannels |= stream.channelMask;
            uint32_t stride = 0;
            for (int c = 0; c < kVertexChannelCount; ++c)
            {
                if ((stream.channelMask & (1u << c)) == 0)
                    continue;
                ChannelInfo& info = m_Channels[c];
                info.stream = uint8_t(s);
                // Channels are packed in channel order without gaps. Six channels of up to four
                // 4-byte components make a stride of at most 96, which fits the byte-sized fields.
                info.offset = uint8_t(stride);
                info.format = channels.channels[c].format;
                info.dimension = channels.channels[c].dimension;
                stride += uint32_t(GetChannelFormatSize(info.format)) * info.dimension;
            }
            // Each stream starts on a 16-byte boundary, while the end of the last one is not
            // rounded. With 3 vertices, a first stream of stride 40 ends at 120, a second starts
            // at 128, and with stride 20 the total is 188.
            stream.offset = uint32_t(RoundUp16(total));
            stream.stride = uint8_t(stride);
            m_VertexSize += stride;
            total = uint64_t(stream.offset) + uint64_t(stride) * vertexCount;
        }
        // Records left from an earlier layout are cleared, or the table comparison in Resize would
        // see differences in channels that are absent.
        for (int c = 0; c < kVertexChannelCount; ++c)
            if ((m_CurrentChannels & (1u << c)) == 0)
                m_Channels[c] = ChannelInfo();
        m_DataSize = uint32_t(total);
        // The full 64-bit total is returned so that AllocateReadBlock can compare a very large
        // vertex count with the bytes at hand.
        return total;
    }

    void VertexData::Resize(uint32_t vertexCount, uint32_t channelMask, const StreamsLayout& streams,
                            const ChannelsLayout& channels)
    {
        // The old tables are saved because BuildLayout overwrites them and CopyChannels needs them
        // to find the old values.
        ChannelInfo oldChannels[kVertexChannelCount];
        StreamInfo oldStreams[kMaxVertexStreams];
        std::copy(m_Channels, m_Channels + kVertexChannelCount, oldChannels);
        std::copy(m_Streams, m_Streams + kMaxVertexStreams, oldStreams);
        const uint32_t oldCount = m_VertexCount;
        const uint32_t oldMask = m_CurrentChannels;
        uint8_t* oldData = m_Data;

        BuildLayout(vertexCount, channelMask, streams, channels);

        // Stream offsets take part in the comparison. A single stream keeps offset 0 at any vertex
        // count, but a second one behind a stride of 40 moves from 128 to 160 when 3 vertices
        // become 4, and then the values must be copied.
        const bool sameLayout = std::equal(oldChannels, oldChannels + kVertexChannelCount, m_Channels) &&
                                std::equal(oldStreams, oldStreams + kMaxVertexStreams, m_Streams);
        if (oldData != nullptr && sameLayout)
        {
            m_Data = static_cast<uint8_t*>(
                ReallocateMemory(oldData, size_t(m_DataSize) + kBlockTail, kBlockAlignment, kMemVertexData));
            return;
        }
        m_Data = AllocateBlock(m_DataSize);
        if (oldData != nullptr)
        {
            // Only vertices and channels that both layouts have are copied. Nothing here writes
            // values to added vertices or newly added channels; the caller fills them.
            CopyChannels(std::min(oldCount, vertexCount), oldMask & m_CurrentChannels, oldChannels, oldStreams,
                         oldData, m_Channels, m_Streams, m_Data);
            FreeBlock(oldData);
        }
    }

    // The block pointer moves together with the tables that describe it. No vertex is copied, so a
    // channel pointer taken earlier still points to the same bytes, now owned by the other object.
    void VertexData::Swap(VertexData& other)
    {
        std::swap(m_Channels, other.m_Channels);
        std::swap(m_Streams, other.m_Streams);
        std::swap(m_VertexSize, other.m_VertexSize);
        std::swap(m_Data, other.m_Data);
        std::swap(m_CurrentChannels, other.m_CurrentChannels);
        std::swap(m_VertexCount, other.m_VertexCount);
        std::swap(m_DataSize, other.m_DataSize);
    }

    // Works channel by channel, stepping source and destination by their own strides, so the two
    // may differ in interleaving, dimension and format. The blocks must not overlap, and both must
    // hold vertexCount vertices.
    void VertexData::CopyChannels(uint32_t vertexCount, uint32_t channelMask, const ChannelInfo* sourceChannels,
                                  const StreamInfo* sourceStreams, const uint8_t* source,
                                  const ChannelInfo* destinationChannels, const StreamInfo* destinationStreams,
                                  uint8_t* destination)
    {
        for (int c = 0; c < kVertexChannelCount; ++c)
        {
            if ((channelMask & (1u << c)) == 0)
                continue;
            const ChannelInfo& in = sourceChannels[c];
            const ChannelInfo& out = destinationChannels[c];
            // A channel without a usable record on either side is skipped, and its destination
            // bytes stay as they were.
            if (in.dimension == 0 || out.dimension == 0 || in.stream >= kMaxVertexStreams ||
                out.stream >= kMaxVertexStreams)
                continue;
            const StreamInfo& inStream = sourceStreams[in.stream];
            const StreamInfo& outStream = destinationStreams[out.stream];
            const uint8_t* src = source + inStream.offset + in.offset;
            uint8_t* dst = destination + outStream.offset + out.offset;
            const size_t inStride = inStream.stride, outStride = outStream.stride;
            const int components = std::min<int>(in.dimension, out.dimension);
            const size_t outSize = size_t(GetChannelFormatSize(out.format));
            const size_t outBytes = outSize * out.dimension;

            if (in.format == out.format)
            {
                const size_t copied = outSize * size_t(components);
                for (uint32_t v = 0; v < vertexCount; ++v, src += inStride, dst += outStride)
                {
                    CopyChannelBytes(dst, src, copied);
                    // Components the source lacks become 0: from 2 to 4 floats, 8 bytes are copied
                    // and 8 cleared.
                    std::memset(dst + copied, 0, outBytes - copied);
                }
            }
            else if (out.format == kVertexChannelFormatFloat && in.format == kVertexChannelFormatFloat16)
            {
                for (uint32_t v = 0; v < vertexCount; ++v, src += inStride, dst += outStride)
                {
                    // Starting from zeros gives missing components the value 0. The array covers
                    // the largest dimension a layout holds, four floats or 16 bytes.
                    float values[4] = {};
                    for (int k = 0; k < components; ++k)
                    {
                        uint16_t half;
                        std::memcpy(&half, src + 2 * k, sizeof(half));
                        values[k] = HalfToFloat(half);
                    }
                    std::memcpy(dst, values, outBytes);
                }
            }
            else if (out.format == kVertexChannelFormatFloat && in.format == kVertexChannelFormatByte)
            {
                for (uint32_t v = 0; v < vertexCount; ++v, src += inStride, dst += outStride)
                {
                    float values[4] = {};
                    for (int k = 0; k < components; ++k)
                        values[k] = ByteToFloat(src[k]);
                    std::memcpy(dst, values, outBytes);
                }
            }
            else
            {
                ErrorString("Unsupported conversion of vertex formats");
                // Nothing of the new block's contents is left in the channel.
                for (uint32_t v = 0; v < vertexCount; ++v, dst += outStride)
                    std::memset(dst, 0, outBytes);
            }
        }
    }

    // The result is a copy, so it can be handed to BuildLayout, which rewrites m_Streams while
    // reading it.
    StreamsLayout VertexData::GetStreamsLayout() const
    {
        StreamsLayout layout;
        for (int s = 0; s < kMaxVertexStreams; ++s)
            layout.channelMasks[s] = m_Streams[s].channelMask;
        return layout;
    }

    ChannelsLayout VertexData::GetChannelsLayout() const
    {
        ChannelsLayout layout;
        for (int c = 0; c < kVertexChannelCount; ++c)
            layout.channels[c] = {m_Channels[c].format, m_Channels[c].dimension};
        return layout;
    }

    // Each stream may hold fewer channels than the layout allows, but none outside its mask. Data
    // with a colour in stream 0 therefore fails against kStreamsSkinned.
    bool VertexData::ConformsToStreamsLayout(const StreamsLayout& layout) const
    {
        for (int s = 0; s < kMaxVertexStreams; ++s)
            if ((m_Streams[s].channelMask & ~layout.channelMasks[s]) != 0)
                return false;
        return true;
    }

    // Absent channels are ignored, so a block with positions alone conforms to any layout whose
    // position entry matches.
    bool VertexData::ConformsToChannelsLayout(const ChannelsLayout& layout) const
    {
        for (int c = 0; c < kVertexChannelCount; ++c)
        {
            if (!HasChannel(c))
                continue;
            if (m_Channels[c].format != layout.channels[c].format ||
                m_Channels[c].dimension != layout.channels[c].dimension)
                return false;
        }
        return true;
    }

    uint8_t* VertexData::GetChannelBegin(int channel) const
    {
        // The range is tested before HasChannel, which shifts by the channel number and must not
        // get one out of range.
        if (channel < 0 || channel >= kVertexChannelCount || !HasChannel(channel) || m_Data == nullptr)
            return nullptr;
        const ChannelInfo& info = m_Channels[channel];
        return m_Data + m_Streams[info.stream].offset + info.offset;
    }

    // Comes from the tables alone, so it still answers after the block was freed, when
    // GetChannelBegin gives null.
    int VertexData::GetChannelStride(int channel) const
    {
        if (channel < 0 || channel >= kVertexChannelCount || !HasChannel(channel))
            return 0;
        return m_Streams[m_Channels[channel].stream].stride;
    }

    // Meant as a bound for stepping by the stride. At offset 12 with stride 40 and 3 vertices it
    // lies at stream byte 132, past the stream's 120 bytes, so it must not be read through.
    uint8_t* VertexData::GetChannelEnd(int channel) const
    {
        uint8_t* begin = GetChannelBegin(channel);
        return begin ? begin + size_t(m_VertexCount) * size_t(GetChannelStride(channel)) : nullptr;
    }

    void VertexData::AdoptReadLayout(uint32_t currentChannels, uint32_t vertexCount,
                                     const std::vector<ChannelInfo>& channels, const std::vector<StreamInfo>& streams)
    {
        if (channels.size() == kVertexChannelCount)
            std::copy(channels.begin(), channels.end(), m_Channels);
        if (streams.size() == kMaxVertexStreams)
            std::copy(streams.begin(), streams.end(), m_Streams);
        else
            std::fill(m_Streams, m_Streams + kMaxVertexStreams, StreamInfo());

        // Channels whose records no layout can hold are left out.
        uint32_t invalid = 0;
        for (int c = 0; c < kVertexChannelCount; ++c)
            if (!IsValidChannelRecord(m_Channels[c]))
                invalid |= 1u << c;
        // Only masks, formats and dimensions are taken from the records read. BuildLayout computes
        // offsets and strides afresh, so these cannot point outside the layout it measures.
        StreamsLayout streamsLayout = GetStreamsLayout();
        uint32_t streamChannels = 0;
        for (uint32_t& mask : streamsLayout.channelMasks)
        {
            mask &= ~invalid;
            streamChannels |= mask;
        }
        // The stream masks decide which channels exist. The separate channel mask counts only when
        // no stream has a valid channel left, and then all its channels go into stream 0 in the
        // float formats.
        if (streamChannels != 0)
            m_ReadLayoutBytes = BuildLayout(vertexCount, streamChannels, streamsLayout, GetChannelsLayout());
        else
            m_ReadLayoutBytes = BuildLayout(vertexCount, currentChannels, kStreamsSingle, kChannelsFloat);
    }

    // Must follow AdoptReadLayout, which sets m_ReadLayoutBytes. A negative byte count is taken as
    // 0.
    uint8_t* VertexData::AllocateReadBlock(int32_t byteCount)
    {
        const uint32_t size = byteCount > 0 ? uint32_t(byteCount) : 0;
        Deallocate();
        // For 3 vertices of 60 bytes the layout needs 180: 176 bytes drop the vertices, while 192
        // are accepted and m_DataSize becomes 192.
        m_DroppedOnRead = m_ReadLayoutBytes > size;
        if (m_DroppedOnRead)
        {
            // The channel ranges would reach past the bytes: a damaged file. Its bytes are skipped and
            // the vertex data read as empty.
            ErrorString("Vertex data is smaller than its layout; the vertices are dropped");
            // An empty mask and a count of 0 leave every channel absent, so the tables agree with
            // the missing block.
            BuildLayout(0, 0, kStreamsSingle, kChannelsFloat);
            m_DataSize = 0;
            return nullptr;
        }
        m_DataSize = size;
        m_Data = AllocateBlock(size);
        // The bytes read fill only the first size bytes, so the tail is given a defined value
        // here.
        std::memset(m_Data + size, 0, kBlockTail);
        return m_Data;
    }
}
