/*
 * Moves one channel between a vertex block and a tightly packed float array. Float channels are
 * copied directly with the block's stride. In the other cases the packed array is described by
 * channel and stream tables of its own, so that VertexData::CopyChannels can treat it as a second
 * vertex block. The caller supplies an array of vertexCount x components floats.
 */
#include "Runtime/Meshes/VertexChannelAccess.h"

#include <cstring>

namespace Nerra
{
    namespace
    {
        // A block of packed floats of one channel, described as a vertex block.
        void DescribePacked(int channel, int components, ChannelInfo* channels, StreamInfo* streams)
        {
            // Both tables are reset first, so the one channel filled in below is the only one
            // described.
            for (int c = 0; c < kVertexChannelCount; ++c)
                channels[c] = ChannelInfo();
            for (int s = 0; s < kMaxVertexStreams; ++s)
                streams[s] = StreamInfo();
            channels[channel].stream = 0;
            channels[channel].offset = 0;
            channels[channel].format = kVertexChannelFormatFloat;
            channels[channel].dimension = uint8_t(components);
            streams[0].channelMask = 1u << channel;
            streams[0].stride = uint8_t(components * 4);
        }
    }

    bool ReadChannelFloats(const VertexData& data, int channel, float* out, int components)
    {
        if (!data.HasChannel(channel) || data.GetDataPtr() == nullptr)
            return false;
        const ChannelInfo& info = data.GetChannel(channel);
        // The direct copy needs equal dimensions. A float channel of 3 read as 4 components takes
        // the path below, where CopyChannels copies 12 bytes per vertex and zeroes the last 4.
        if (info.format == kVertexChannelFormatFloat && info.dimension == components)
        {
            const uint8_t* in = data.GetChannelBegin(channel);
            const size_t stride = size_t(data.GetChannelStride(channel));
            for (uint32_t v = 0; v < data.GetVertexCount(); ++v)
                std::memcpy(out + size_t(v) * size_t(components), in + stride * v, size_t(components) * 4);
            return true;
        }
        ChannelInfo channels[kVertexChannelCount];
        StreamInfo streams[kMaxVertexStreams];
        DescribePacked(channel, components, channels, streams);
        VertexData::CopyChannels(data.GetVertexCount(), 1u << channel, data.GetChannels(), data.GetStreams(),
                                 data.GetDataPtr(), channels, streams, reinterpret_cast<uint8_t*>(out));
        return true;
    }

    bool WriteChannelFloats(VertexData& data, int channel, const float* in, int components)
    {
        if (!data.HasChannel(channel) || data.GetDataPtr() == nullptr)
            return false;
        const ChannelInfo& info = data.GetChannel(channel);
        if (info.format == kVertexChannelFormatFloat)
        {
            uint8_t* out = data.GetChannelBegin(channel);
            const size_t stride = size_t(data.GetChannelStride(channel));
            // The smaller count limits the copy: 3 components into a dimension of 4 leave the
            // fourth float 0, and 3 into a dimension of 2 drop the third. The input still advances
            // by components.
            const int kept = info.dimension < components ? info.dimension : components;
            for (uint32_t v = 0; v < data.GetVertexCount(); ++v)
            {
                std::memset(out + stride * v, 0, size_t(info.dimension) * 4);
                std::memcpy(out + stride * v, in + size_t(v) * size_t(components), size_t(kept) * 4);
            }
            return true;
        }
        // Narrower formats go through the block conversion, which reports what it cannot convert.
        ChannelInfo channels[kVertexChannelCount];
        StreamInfo streams[kMaxVertexStreams];
        DescribePacked(channel, components, channels, streams);
        VertexData::CopyChannels(data.GetVertexCount(), 1u << channel, channels, streams,
                                 reinterpret_cast<const uint8_t*>(in), data.GetChannels(), data.GetStreams(),
                                 data.GetDataPtr());
        return true;
    }
}
