/*
 * Transforms mesh and sprite vertices on the CPU and writes them interleaved into a
 * caller-provided buffer. GetTransformVerticesSources turns the requested channels into pointers
 * and strides, with null for an absent channel, and TransformVertices consumes them.
 * UsesFastTransformVertices decides there between the baking kernels, which need one regular
 * layout, and a general loop that takes each channel separately. Sprites have a fixed source
 * vertex size and kernels of their own. The transform functions return the end of the written
 * vertices, so successive calls can fill one buffer.
 */
#include "Runtime/GfxDevice/TransformVertices.h"

#include "Runtime/Geometry/Kernels/VertexKernels.h"

#include <cmath>
#include <cstring>

namespace Nerra
{
    namespace
    {
        // Output bytes per channel, indexed by channel number. A vertex with all six takes 12 + 12
        // + 4 + 8 + 8 + 16 = 60 bytes.
        const int kChannelBytes[kVertexChannelCount] = {12, 12, 4, 8, 8, 16};

        // Copying bytes avoids any demand on the alignment of the source pointer.
        inline void Read3(const uint8_t* p, float v[3]) { std::memcpy(v, p, 3 * sizeof(float)); }

        // The matrix is column-major, with the translation in m[12] to m[14]. The fourth row is
        // not used and there is no perspective divide.
        inline void TransformPoint(const float* m, const float v[3], float out[3])
        {
            for (int r = 0; r < 3; ++r)
                out[r] = m[r] * v[0] + m[4 + r] * v[1] + m[8 + r] * v[2] + m[12 + r];
        }

        // Leaves out the translation, since moving an object does not turn its normals.
        inline void TransformDirection(const float* m, const float v[3], float out[3])
        {
            for (int r = 0; r < 3; ++r)
                out[r] = m[r] * v[0] + m[4 + r] * v[1] + m[8 + r] * v[2];
        }

        // Accepts any mix of channels, each with its own stride. Present channels are written
        // without gaps as position, normal, colour, UVs and tangent, so the tangent comes last.
        uint8_t* TransformVerticesGeneral(const TransformVerticesSources& sources, uint8_t* destination,
                                          const Matrix4x4f& matrix, int count)
        {
            const float* m = matrix.m_Data;
            // Normals and tangents keep their length under a uniform scale.
            float directions[16];
            std::memcpy(directions, m, sizeof(directions));
            // The length of the first column stands for the scale of the whole matrix. A uniform
            // scale of 2 gives sqrt(4) = 2, and dividing by it restores unit axes; an uneven scale
            // is not evened out.
            const float scale = std::sqrt(m[0] * m[0] + m[1] * m[1] + m[2] * m[2]);
            // A scale near zero keeps the plain matrix and avoids dividing by zero. Only the first
            // twelve elements are divided, as TransformDirection does not read the last column.
            if (scale > 1e-6f)
                for (int i = 0; i < 12; ++i)
                    directions[i] = m[i] / scale;

            // Working copies of the pointers advance through the loop, so the caller's sources
            // stay unchanged.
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
                    // Only the first three floats are a direction. The fourth is copied as it is,
                    // because the matrix must not alter it.
                    Read3(in[kVertexChannelTangent], value);
                    TransformDirection(directions, value, result);
                    std::memcpy(out, result, 12);
                    std::memcpy(out + 12, in[kVertexChannelTangent] + 12, 4);
                    out += 16;
                }
                // Absent channels are skipped so that their pointers stay null, which is what the
                // tests above rely on for the next vertex.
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
            // Colour with the first UV gives 1 + 2 = 3 words, and all three channels give 5. The
            // single start pointer suffices only if the channels are adjacent, which
            // UsesFastTransformVertices has checked.
            int words = 0;
            for (int c = kVertexChannelColor; c <= kVertexChannelTexCoord1; ++c)
            {
                if (sources.data[c] == nullptr)
                    continue;
                if (*first == nullptr)
                    *first = sources.data[c];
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
            const uint8_t* tangents = sources.data[kVertexChannelTangent];
            // A tangent implies the table with normals, because UsesFastTransformVertices refuses
            // tangents without them.
            const int table = tangents                                ? kBakePositionsNormalsTangents
                              : sources.data[kVertexChannelNormal] ? kBakePositionsNormals
                                                                    : kBakePositions;
            // The kernels get a copy aligned to 16 bytes, whatever the alignment of the caller's
            // matrix.
            alignas(16) float m[16];
            std::memcpy(m, matrix.m_Data, sizeof(m));
            // The end pointer is exclusive, one stride past the start of the last vertex. The
            // normals get no pointer of their own, while tangents are passed separately.
            kBakeVertexKernels[table][words](begin, begin + size_t(count) * size_t(stride), extra, m, destination,
                                             stride, tangents);
            return destination + size_t(count) * size_t(BakeVertexSize(table, words));
        }
    }

    // Stops at the first channel that does not fit, with sources possibly half filled, so they are
    // to be used only when this returns true. Channels outside the mask stay null.
    bool GetTransformVerticesSources(const VertexBufferData& vertices, uint32_t channelMask, int firstVertex,
                                     TransformVerticesSources& sources)
    {
        // These are minimums: a position with four components is accepted, and its fourth is
        // ignored.
        static const uint8_t kLeastDimensions[kVertexChannelCount] = {3, 3, 1, 2, 2, 4};
        sources = TransformVerticesSources();
        for (int c = 0; c < kVertexChannelCount; ++c)
        {
            if ((channelMask & (1u << c)) == 0)
                continue;
            const ChannelInfo& info = vertices.channels[c];
            const int format = c == kVertexChannelColor ? kVertexChannelFormatColor : kVertexChannelFormatFloat;
            // The stream index is tested here because it selects an element of streams just below.
            if (vertices.buffer == nullptr || info.dimension < kLeastDimensions[c] || info.format != format ||
                info.stream >= kMaxVertexStreams)
                return false;
            const StreamInfo& stream = vertices.streams[info.stream];
            sources.stride[c] = stream.stride;
            // With a stream offset of 0, a stride of 32, a channel offset of 12 and first vertex
            // 10, the data starts at byte 0 + 12 + 320 = 332.
            sources.data[c] = vertices.buffer + stream.offset + info.offset + size_t(firstVertex) * stream.stride;
        }
        return true;
    }

    // Each test matches something the kernels take for granted, so the kernel routine must be
    // called only after this returned true.
    bool UsesFastTransformVertices(const TransformVerticesSources& sources, bool forceGeneral)
    {
        const uint8_t* const* data = sources.data;
        if (forceGeneral || data[kVertexChannelPosition] == nullptr)
            return false;
        if (data[kVertexChannelTangent] && !data[kVertexChannelNormal])
            return false;
        if (data[kVertexChannelColor] && data[kVertexChannelTexCoord1] && !data[kVertexChannelTexCoord0])
            return false;
        // The vector routines read a whole register at each position: a vertex must have room for it
        // (a bare 12-byte position stream may end right at its last vertex).
        const int stride = sources.stride[kVertexChannelPosition];
        if (stride < 16)
            return false;
        // The kernels advance by a single stride, so every present channel must share the
        // position's.
        for (int c = 0; c < kVertexChannelCount; ++c)
            if (data[c] && sources.stride[c] != stride)
                return false;
        // The kernels receive only the position pointer for both, so the normal has to follow
        // directly after its 12 bytes.
        if (data[kVertexChannelNormal] && data[kVertexChannelNormal] != data[kVertexChannelPosition] + 12)
            return false;
        // The colour and UV words follow one another.
        const uint8_t* next = nullptr;
        for (int c = kVertexChannelColor; c <= kVertexChannelTexCoord1; ++c)
        {
            if (data[c] == nullptr)
                continue;
            // A gap would make the kernel copy the wrong words. With the colour at byte 24, the
            // first UV must be at 28 and the second at 36.
            if (next != nullptr && data[c] != next)
                return false;
            next = data[c] + kChannelBytes[c];
        }
        return true;
    }

    // A count of zero or less writes nothing and returns the destination unchanged. The output
    // buffer must have room for count whole vertices, as no size is checked here.
    uint8_t* TransformVertices(const TransformVerticesSources& sources, uint8_t* destination, const Matrix4x4f& matrix,
                               int count, bool forceGeneral)
    {
        if (count <= 0)
            return destination;
        if (UsesFastTransformVertices(sources, forceGeneral))
            return TransformVerticesWithKernels(sources, destination, matrix, count);
        return TransformVerticesGeneral(sources, destination, matrix, count);
    }

    uint8_t* TransformSpriteVertices(uint8_t* destination, const Matrix4x4f& matrix, const uint8_t* begin,
                                     const uint8_t* end, ColorRGBA32 color, bool needsNormal, bool needsTangent)
    {
        // A reversed range counts as empty, and an incomplete vertex at the end is dropped by the
        // division.
        const size_t vertices = end > begin ? size_t(end - begin) / size_t(kSpriteSourceVertexSize) : 0;
        if (vertices == 0)
            return destination;
        const uint8_t* wholeEnd = begin + vertices * size_t(kSpriteSourceVertexSize);
        alignas(16) float m[16];
        std::memcpy(m, matrix.m_Data, sizeof(m));
        const uint32_t colour = color.GetUInt32();
        // The sizes written are 24 bytes for the plain vertex, 24 + 12 = 36 with a normal and 36 +
        // 16 = 52 with a tangent as well. A tangent requested without a normal is ignored, so the
        // plain size applies.
        if (needsNormal && needsTangent)
        {
            BakeSpriteVerticesNormalTangent(begin, wholeEnd, m, destination, colour);
            return destination + vertices * 52;
        }
        if (needsNormal)
        {
            BakeSpriteVerticesNormal(begin, wholeEnd, m, destination, colour);
            return destination + vertices * 36;
        }
        BakeSpriteVertices(begin, wholeEnd, m, destination, colour);
        return destination + vertices * 24;
    }

    // Returns the end of the vertices only; the caller advances the index pointer by indexCount
    // itself.
    uint8_t* TransformSpriteVerticesAndIndices(uint8_t* vertexOut, uint16_t* indexOut, uint32_t channelMask,
                                               const Matrix4x4f& matrix, const uint8_t* vertices, int vertexCount,
                                               const uint16_t* indices, int indexCount, ColorRGBA32 color,
                                               int baseVertex)
    {
        const bool normal = (channelMask & (1u << kVertexChannelNormal)) != 0;
        // The tangent counts only along with the normal, as in TransformSpriteVertices, so the bit
        // alone adds no bytes.
        const bool tangent = normal && (channelMask & (1u << kVertexChannelTangent)) != 0;
        uint8_t* end = vertexOut;
        if (vertexCount > 0)
            end = TransformSpriteVertices(vertexOut, matrix, vertices,
                                          vertices + size_t(vertexCount) * size_t(kSpriteSourceVertexSize), color,
                                          normal, tangent);
        // With no indices, neither index pointer is touched.
        if (indexCount <= 0)
            return end;
        // The indices are shifted to where the sprite's vertices sit in a shared buffer: index 2
        // with base vertex 100 becomes 102. The result is cut to 16 bits, so the base plus the
        // largest index must not exceed 65535.
        if (baseVertex == 0)
            std::memcpy(indexOut, indices, size_t(indexCount) * sizeof(uint16_t));
        else
            for (int i = 0; i < indexCount; ++i)
                indexOut[i] = uint16_t(indices[i] + baseVertex);
        return end;
    }
}
