#include "Runtime/GfxDevice/TransformVertices.h"
#include "Runtime/Math/Vector3.h"

#include <cstring>

namespace Nerra
{
    namespace
    {
        struct SourceChannel
        {
            const uint8_t* data = nullptr;   // null: written as zeros
            int stride = 0;
            int dimension = 0;
        };

        SourceChannel FindChannel(const VertexBufferData& source, int channel, int firstVertex)
        {
            SourceChannel out;
            const ChannelInfo& info = source.channels[channel];
            if (source.buffer == nullptr || info.dimension == 0 || info.stream >= kMaxVertexStreams ||
                info.format != GetDefaultChannelFormat(channel))
                return out;
            // Colours are four bytes whatever the stored dimension; floats must have what the default has,
            // except a three-component tangent.
            const int wanted = GetDefaultChannelDimension(channel);
            if (info.format != kVertexChannelFormatColor &&
                !(info.dimension >= wanted || (channel == kVertexChannelTangent && info.dimension == 3)))
                return out;
            const StreamInfo& stream = source.streams[info.stream];
            out.stride = stream.stride;
            out.dimension = info.format == kVertexChannelFormatColor ? wanted : info.dimension;
            out.data = source.buffer + stream.offset + info.offset + size_t(firstVertex) * stream.stride;
            return out;
        }

        inline Vector3f Read3(const uint8_t* p)
        {
            float v[3];
            std::memcpy(v, p, sizeof(v));
            return Vector3f(v[0], v[1], v[2]);
        }

        inline void Write3(uint8_t* p, const Vector3f& v)
        {
            const float f[3] = {v.x, v.y, v.z};
            std::memcpy(p, f, sizeof(f));
        }
    }

    uint8_t* TransformVerticesForBatch(const VertexBufferData& source, uint32_t channelMask, const Matrix4x4f& matrix,
                                       int firstVertex, int vertexCount, uint8_t* destination)
    {
        SourceChannel channels[kVertexChannelCount];
        int sizes[kVertexChannelCount];
        for (int c = 0; c < kVertexChannelCount; ++c)
        {
            sizes[c] = (channelMask & (1u << c)) ? GetDefaultChannelByteSize(c) : 0;
            if (sizes[c] != 0)
                channels[c] = FindChannel(source, c, firstVertex);
        }
        uint8_t* out = destination;
        for (int v = 0; v < vertexCount; ++v)
        {
            for (int c = 0; c < kVertexChannelCount; ++c)
            {
                if (sizes[c] == 0)
                    continue;
                const SourceChannel& channel = channels[c];
                if (channel.data == nullptr)
                {
                    std::memset(out, 0, size_t(sizes[c]));
                    out += sizes[c];
                    continue;
                }
                const uint8_t* in = channel.data + size_t(v) * channel.stride;
                if (c == kVertexChannelPosition)
                    Write3(out, matrix.MultiplyPoint3(Read3(in)));
                else if (c == kVertexChannelNormal)
                    Write3(out, matrix.MultiplyVector3(Read3(in)));
                else if (c == kVertexChannelTangent)
                {
                    Write3(out, matrix.MultiplyVector3(Read3(in)));
                    float w = 1.0f;
                    if (channel.dimension >= 4)
                        std::memcpy(&w, in + 12, sizeof(float));
                    std::memcpy(out + 12, &w, sizeof(float));
                }
                else
                    std::memcpy(out, in, size_t(sizes[c]));
                out += sizes[c];
            }
        }
        return out;
    }
}
