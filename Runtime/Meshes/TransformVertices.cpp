/*
 * Transforms vertices by a matrix and writes them tightly packed as position, normal, colour, two
 * UV sets and tangent, with absent channels taking no room. GetTransformVerticesSources turns a
 * vertex buffer into a pointer and stride per channel, where a null pointer means the channel is
 * left out. TransformVertices passes these to the interleaved path if UsesFastTransformVertices
 * accepts their layout, otherwise to the general one. The transforms answer the end of what they
 * wrote, so calls can follow one another into a buffer that the caller has sized.
 */
#include "Runtime/Meshes/TransformVertices.h"

#include <cmath>
#include <cstring>

namespace Nerra
{
    namespace
    {
        // Bytes per vertex, indexed by channel; the colour and UV copies, the word count and the
        // adjacency test depend on it.
        const int kChannelBytes[kVertexChannelCount] = {12, 12, 4, 8, 8, 16};

        // Copying the bytes lets p lie at an address that is not aligned for float.
        inline void Read3(const uint8_t* p, float v[3]) { std::memcpy(v, p, 3 * sizeof(float)); }

        // The matrix is stored column after column, with the translation in m[12] to m[14]. The
        // fourth row is not applied, so there is no divide by w.
        inline void TransformPoint(const float* m, const float v[3], float out[3])
        {
            for (int r = 0; r < 3; ++r)
                out[r] = m[r] * v[0] + m[4 + r] * v[1] + m[8 + r] * v[2] + m[12 + r];
        }

        // Leaves out the translation, since moving a mesh must not alter its normals and tangents.
        inline void TransformDirection(const float* m, const float v[3], float out[3])
        {
            for (int r = 0; r < 3; ++r)
                out[r] = m[r] * v[0] + m[4 + r] * v[1] + m[8 + r] * v[2];
        }

        uint8_t* TransformVerticesGeneral(const TransformVerticesSources& sources, uint8_t* destination,
                                          const Matrix4x4f& matrix, int count)
        {
            const float* m = matrix.m_Data;
            // Normals and tangents keep their length under a uniform scale.
            float directions[16];
            std::memcpy(directions, m, sizeof(directions));
            // The length of the first column stands for the scale of all three: with columns (2,
            // 0, 0), (0, 2, 0) and (0, 0, 2) each is halved and a unit normal stays a unit normal.
            // Near 0 the division is skipped and the plain copy of the matrix is used.
            const float scale = std::sqrt(m[0] * m[0] + m[1] * m[1] + m[2] * m[2]);
            if (scale > 1e-6f)
                for (int i = 0; i < 12; ++i)
                    directions[i] = m[i] / scale;

            // One cursor per channel, so channels may come from different streams with different
            // strides.
            const uint8_t* in[kVertexChannelCount];
            for (int c = 0; c < kVertexChannelCount; ++c)
                in[c] = sources.data[c];
            uint8_t* out = destination;
            for (int v = 0; v < count; ++v)
            {
                float value[3], result[3];
                if (in[kVertexChannelPosition])
                {
                    Read3(in[kVertexChannelPosition], value);
                    TransformPoint(m, value, result);
                    std::memcpy(out, result, 12);
                    out += 12;
                }
                if (in[kVertexChannelNormal])
                {
                    Read3(in[kVertexChannelNormal], value);
                    TransformDirection(directions, value, result);
                    std::memcpy(out, result, 12);
                    out += 12;
                }
                for (int c = kVertexChannelColor; c <= kVertexChannelTexCoord1; ++c)
                {
                    if (in[c])
                    {
                        std::memcpy(out, in[c], size_t(kChannelBytes[c]));
                        out += kChannelBytes[c];
                    }
                }
                if (in[kVertexChannelTangent])
                {
                    Read3(in[kVertexChannelTangent], value);
                    TransformDirection(directions, value, result);
                    std::memcpy(out, result, 12);
                    // The fourth float is not part of the direction and is passed on bit for bit.
                    std::memcpy(out + 12, in[kVertexChannelTangent] + 12, 4);
                    out += 16;
                }
                // A null cursor must stay null, as that is what marks a channel as absent for the
                // next vertex.
                for (int c = 0; c < kVertexChannelCount; ++c)
                    if (in[c])
                        in[c] += sources.stride[c];
            }
            return out;
        }

        // The number of 4-byte colour and UV words copied after the transformed part, and where they start.
        int ExtraWords(const TransformVerticesSources& sources, const uint8_t** first)
        {
            *first = nullptr;
            int words = 0;
            for (int c = kVertexChannelColor; c <= kVertexChannelTexCoord1; ++c)
            {
                if (sources.data[c] == nullptr)
                    continue;
                // Only the first address is kept, so the words can be copied as one block only
                // where the channels adjoin.
                if (*first == nullptr)
                    *first = sources.data[c];
                // Colour with the first UV set makes 1 + 2 = 3 words; all three channels make 5.
                words += kChannelBytes[c] / 4;
            }
            return words;
        }

        // The fast routines: the tables of vertex-baking kernels, by whether normals and tangents come
        // along and by the number of extra words.
        uint8_t* TransformVerticesWithKernels(const TransformVerticesSources& sources, uint8_t* destination,
                                              const Matrix4x4f& matrix, int count)
        {
            const uint8_t* extra = nullptr;
            const int words = ExtraWords(sources, &extra);
            const int stride = sources.stride[kVertexChannelPosition];
            const uint8_t* begin = sources.data[kVertexChannelPosition];
            const uint8_t* end = begin + size_t(count) * size_t(stride);
            const uint8_t* tangents = sources.data[kVertexChannelTangent];
            const float* m = matrix.m_Data;
            // The unscaled 3 x 3, as the kernels apply it.
            uint8_t* out = destination;
            // A single byte offset serves every channel because the strides are equal, and the
            // normal is read right behind the position. The sources must have passed
            // UsesFastTransformVertices.
            for (const uint8_t* vertex = begin; vertex != end; vertex += stride)
            {
                const size_t step = size_t(vertex - begin);
                float value[3], result[3];
                Read3(vertex, value);
                TransformPoint(m, value, result);
                std::memcpy(out, result, 12);
                out += 12;
                if (sources.data[kVertexChannelNormal])
                {
                    Read3(vertex + 12, value);
                    // The matrix acts here with its scale: under a uniform scale of 2 a unit
                    // normal comes out with length 2, where the general path gives 1.
                    TransformDirection(m, value, result);
                    std::memcpy(out, result, 12);
                    out += 12;
                }
                if (words != 0)
                {
                    std::memcpy(out, extra + step, size_t(words) * 4);
                    out += words * 4;
                }
                if (tangents)
                {
                    Read3(tangents + step, value);
                    TransformDirection(m, value, result);
                    std::memcpy(out, result, 12);
                    std::memcpy(out + 12, tangents + step + 12, 4);
                    out += 16;
                }
            }
            return out;
        }
    }

    // On false the sources may be partly filled and are not for use. An empty mask answers true
    // even without a buffer. firstVertex must not be negative, as it is widened to size_t.
    bool GetTransformVerticesSources(const VertexBufferData& vertices, uint32_t channelMask, int firstVertex,
                                     TransformVerticesSources& sources)
    {
        // The components that the transforms read per channel. Further ones are allowed but
        // ignored, and a dimension of 0 fails for every channel.
        static const uint8_t kLeastDimensions[kVertexChannelCount] = {3, 3, 1, 2, 2, 4};
        sources = TransformVerticesSources();
        for (int c = 0; c < kVertexChannelCount; ++c)
        {
            if ((channelMask & (1u << c)) == 0)
                continue;
            const ChannelInfo& info = vertices.channels[c];
            const int format = c == kVertexChannelColor ? kVertexChannelFormatColor : kVertexChannelFormatFloat;
            if (vertices.buffer == nullptr || info.dimension < kLeastDimensions[c] || info.format != format ||
                info.stream >= kMaxVertexStreams)
                return false;
            const StreamInfo& stream = vertices.streams[info.stream];
            sources.stride[c] = stream.stride;
            // With stream offset 0, channel offset 12 and stride 32, vertex 10 is read from byte
            // 332.
            sources.data[c] = vertices.buffer + stream.offset + info.offset + size_t(firstVertex) * stream.stride;
        }
        return true;
    }

    bool UsesFastTransformVertices(const TransformVerticesSources& sources, bool forceGeneral)
    {
        const uint8_t* const* data = sources.data;
        // The interleaved path takes its start, end and stride from the positions, so it cannot
        // run without them.
        if (forceGeneral || data[kVertexChannelPosition] == nullptr)
            return false;
        if (data[kVertexChannelTangent] && !data[kVertexChannelNormal])
            return false;
        if (data[kVertexChannelColor] && data[kVertexChannelTexCoord1] && !data[kVertexChannelTexCoord0])
            return false;
        const int stride = sources.stride[kVertexChannelPosition];
        for (int c = 0; c < kVertexChannelCount; ++c)
            if (data[c] && sources.stride[c] != stride)
                return false;
        if (data[kVertexChannelNormal] && data[kVertexChannelNormal] != data[kVertexChannelPosition] + 12)
            return false;
        // The colour and UV words follow one another.
        const uint8_t* next = nullptr;
        for (int c = kVertexChannelColor; c <= kVertexChannelTexCoord1; ++c)
        {
            if (data[c] == nullptr)
                continue;
            if (next != nullptr && data[c] != next)
                return false;
            // Colour at byte 24 requires the first UV set at 28 and the second at 36; a gap or
            // another order selects the general path.
            next = data[c] + kChannelBytes[c];
        }
        return true;
    }

    uint8_t* TransformVertices(const TransformVerticesSources& sources, uint8_t* destination, const Matrix4x4f& matrix,
                               int count, bool forceGeneral)
    {
        // The interleaved loop stops at an exact end address, which a negative count would put out
        // of its reach.
        if (count <= 0)
            return destination;
        if (UsesFastTransformVertices(sources, forceGeneral))
            return TransformVerticesWithKernels(sources, destination, matrix, count);
        return TransformVerticesGeneral(sources, destination, matrix, count);
    }

    // A sprite vertex comes in as 20 bytes, a position and 8 bytes that are copied unchanged, and
    // the one colour is given to all. It goes out as 24 bytes, 36 with a normal or 52 with a
    // tangent too.
    uint8_t* TransformSpriteVertices(uint8_t* destination, const Matrix4x4f& matrix, const uint8_t* begin,
                                     const uint8_t* end, ColorRGBA32 color, bool needsNormal, bool needsTangent)
    {
        const size_t kSpriteVertexBytes = 20;
        const float* m = matrix.m_Data;
        const bool withNormal = needsNormal;
        // A tangent is written only along with a normal; asking for the tangent alone still gives
        // 24 bytes per vertex.
        const bool withTangent = needsNormal && needsTangent;
        // The image of the direction (0, 0, -1), the same for every vertex and not normalised, so
        // it carries the matrix's scale.
        const float normal[3] = {-m[8], -m[9], -m[10]};
        const float tangent[4] = {m[0] - m[12], m[1] - m[13], m[2] - m[14], m[3] - m[15]};
        uint8_t* out = destination;
        // Bytes at the end that do not fill a whole vertex are ignored.
        for (const uint8_t* vertex = begin; vertex + kSpriteVertexBytes <= end; vertex += kSpriteVertexBytes)
        {
            float position[3], result[3];
            Read3(vertex, position);
            TransformPoint(m, position, result);
            std::memcpy(out, result, 12);
            out += 12;
            if (withNormal)
            {
                std::memcpy(out, normal, 12);
                out += 12;
            }
            std::memcpy(out, &color, 4);
            std::memcpy(out + 4, vertex + 12, 8);
            out += 12;
            if (withTangent)
            {
                std::memcpy(out, tangent, 16);
                out += 16;
            }
        }
        return out;
    }
}
