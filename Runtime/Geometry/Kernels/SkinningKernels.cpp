/*
 * Deforms packed vertex streams by bone matrices through two templates, SkinScalar and SkinSSE,
 * each instantiated by bone count and channel set. For each vertex an influence record is decoded
 * into matrix addresses and weights, the matrices are blended into one, and the vertex's channels
 * are multiplied by it. Macros near the end stamp out the named functions from these templates,
 * and GetSkinKernel maps a bone count and channel choice to a plain one. The plain names do not
 * test alignment before entering the SSE code, so callers must meet its requirements.
 */
#include "Runtime/Geometry/Kernels/SkinningKernels.h"
#include "Runtime/Geometry/Kernels/KernelsSSE.h"
#include "Runtime/Geometry/Kernels/KernelsScalar.h"

#include <cstdint>
#include <cstring>

namespace
{
    // The values are ordered so that a larger one includes the channels of the smaller ones;
    // SkinScalar relies on this when it compares with >=.
    enum ChannelSet
    {
        kPositions = 1,
        kPositionsNormals = 2,
        kPositionsNormalsTangents = 3
    };

    constexpr size_t VertexFloats(int channels)
    {
        // 3 floats for a position, 3 more for a normal and 4 more for a tangent with its w, hence
        // 10 in a full vertex.
        return channels == kPositions ? 3 : channels == kPositionsNormals ? 6 : 10;
    }

    constexpr size_t RecordBytes(int bones)
    {
        // One bone stores only a 4-byte index. Otherwise each bone takes a 4-byte weight and a
        // 4-byte index: 2 * 8 = 16, 4 * 8 = 32.
        return bones == 1 ? 4 : bones == 2 ? 16 : 32;
    }

    // Whole vertices in [begin, end) of size bytes each.
    inline size_t VertexCount(const void* begin, const void* end, size_t size)
    {
        const ptrdiff_t bytes = static_cast<const uint8_t*>(end) - static_cast<const uint8_t*>(begin);
        // A reversed range counts as empty instead of wrapping to a huge unsigned count, and a
        // partial vertex at the tail is dropped: 100 bytes at 24 each give 4.
        return bytes > 0 ? size_t(bytes) / size : 0;
    }

    // Blended matrix of one record over the upper three rows, element index 4 * column + row; row 3 is
    // never read.
    template<int Bones>
    const float* BlendScalar(const float* matrices, const uint8_t* record, float (&blended)[16])
    {
        // One bone has no weight to apply, so the result points straight into matrices and blended
        // stays unwritten. Callers must use the returned pointer, not the buffer.
        if constexpr (Bones == 1)
        {
            uint32_t index;
            std::memcpy(&index, record, sizeof(index));
            return matrices + 16 * size_t(index);
        }
        else
        {
            float weights[Bones];
            uint32_t indices[Bones];
            // Byte copies let the scalar form take records at any alignment.
            std::memcpy(weights, record, sizeof(weights));
            std::memcpy(indices, record + sizeof(weights), sizeof(indices));
            const float* bones[Bones];
            for (int k = 0; k < Bones; ++k)
                bones[k] = matrices + 16 * size_t(indices[k]);
            for (int column = 0; column < 4; ++column)
            {
                for (int row = 0; row < 3; ++row)
                {
                    const int e = 4 * column + row;
                    // Summed from bone 0 upwards, as in BlendColumn, because another order could
                    // round differently. Weights 0.75 and 0.25 on elements 10 and 20 give 7.5 + 5
                    // = 12.5.
                    float sum = weights[0] * bones[0][e] + weights[1] * bones[1][e];
                    for (int k = 2; k < Bones; ++k)
                        sum = sum + weights[k] * bones[k][e];
                    blended[e] = sum;
                }
            }
            return blended;
        }
    }

    using KernelsScalar::TransformPointScalar;
    using KernelsScalar::TransformVectorScalar;

    template<int Bones, int Channels>
    void SkinScalar(const float* matrices, const void* begin, const void* end, const void* influences,
                    void* destination)
    {
        constexpr size_t kFloats = VertexFloats(Channels);
        const size_t count = VertexCount(begin, end, kFloats * sizeof(float));
        const uint8_t* source = static_cast<const uint8_t*>(begin);
        const uint8_t* record = static_cast<const uint8_t*>(influences);
        uint8_t* out = static_cast<uint8_t*>(destination);
        for (size_t i = 0; i < count; ++i)
        {
            float in[kFloats], result[kFloats];
            // The whole vertex is copied out before its result is written, so skinning in place
            // never reads a value it has already replaced.
            std::memcpy(in, source + i * sizeof(in), sizeof(in));
            float blended[16];
            const float* m = BlendScalar<Bones>(matrices, record + i * RecordBytes(Bones), blended);
            TransformPointScalar(m, in, result);
            if (Channels >= kPositionsNormals)
                TransformVectorScalar(m, in + 3, result + 3);
            if (Channels == kPositionsNormalsTangents)
            {
                TransformVectorScalar(m, in + 6, result + 6);
                result[9] = in[9];
            }
            std::memcpy(out + i * sizeof(result), result, sizeof(result));
        }
    }

#if NERRA_KERNELS_SSE
    using namespace KernelsSSE;

    // In bytes, not vertices: about 21 vertices ahead for positions alone, about 6 for full
    // 40-byte ones.
    const ptrdiff_t kPrefetchAhead = 256;

    // One influence record in registers: the bone matrices' addresses and the weights.
    template<int Bones>
    struct Influence
    {
        const float* bone[Bones];
        // Lane k weighs bone[k]. Lanes without a bone hold zero, as do all four for a single bone,
        // whose matrix is used unweighted.
        __m128 weights;
    };

    template<int Bones>
    inline Influence<Bones> LoadInfluence(const float* matrices, const uint8_t* record)
    {
        Influence<Bones> r;
        if constexpr (Bones == 1)
        {
            uint32_t index;
            std::memcpy(&index, record, sizeof(index));
            r.bone[0] = matrices + 16 * size_t(index);
            r.weights = _mm_setzero_ps();
        }
        else if constexpr (Bones == 2)
        {
            // Two 8-byte loads: the weights, then the indices.
            r.weights = _mm_castpd_ps(_mm_load_sd(reinterpret_cast<const double*>(record)));
            const __m128i indices = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(record + 8));
            // The cast to uint32_t keeps an index with its top bit set from being sign-extended
            // when it is widened to size_t.
            r.bone[0] = matrices + 16 * size_t(uint32_t(_mm_cvtsi128_si32(indices)));
            // Shifting by 4 bytes brings the second index down to lane 0, the only lane
            // _mm_cvtsi128_si32 reads.
            r.bone[1] = matrices + 16 * size_t(uint32_t(_mm_cvtsi128_si32(_mm_srli_si128(indices, 4))));
        }
        else
        {
            // Weights and indices each fill one 16-byte half of the record, so an aligned first
            // record keeps both loads aligned for all that follow.
            r.weights = _mm_load_ps(reinterpret_cast<const float*>(record));
            const __m128i indices = _mm_load_si128(reinterpret_cast<const __m128i*>(record + 16));
            r.bone[0] = matrices + 16 * size_t(uint32_t(_mm_cvtsi128_si32(indices)));
            r.bone[1] = matrices + 16 * size_t(uint32_t(_mm_cvtsi128_si32(_mm_srli_si128(indices, 4))));
            r.bone[2] = matrices + 16 * size_t(uint32_t(_mm_cvtsi128_si32(_mm_srli_si128(indices, 8))));
            r.bone[3] = matrices + 16 * size_t(uint32_t(_mm_cvtsi128_si32(_mm_srli_si128(indices, 12))));
        }
        return r;
    }

    // One multiply-accumulate per column and weight, in the scalar form's order.
    template<int Bones>
    inline __m128 BlendColumn(const Influence<Bones>& in, int offset)
    {
        // offset is the start of a column (0, 4, 8 or 12), so these loads stay aligned whenever
        // the matrix is.
        __m128 sum = _mm_add_ps(_mm_mul_ps(Splat<0>(in.weights), _mm_load_ps(in.bone[0] + offset)),
                                _mm_mul_ps(Splat<1>(in.weights), _mm_load_ps(in.bone[1] + offset)));
        if constexpr (Bones == 4)
        {
            sum = _mm_add_ps(sum, _mm_mul_ps(Splat<2>(in.weights), _mm_load_ps(in.bone[2] + offset)));
            sum = _mm_add_ps(sum, _mm_mul_ps(Splat<3>(in.weights), _mm_load_ps(in.bone[3] + offset)));
        }
        return sum;
    }

    template<int Bones>
    inline Columns Blend(const Influence<Bones>& in)
    {
        // The test must be made at compile time: BlendColumn reads bone[1], which an Influence<1>
        // does not have.
        if constexpr (Bones == 1)
            return LoadColumns(in.bone[0]);
        else
            return {BlendColumn(in, 0), BlendColumn(in, 4), BlendColumn(in, 8), BlendColumn(in, 12)};
    }

    // One packed vertex in registers, loaded without reading beyond it: 12 bytes (x, y, z, -);
    // 24 bytes (x, y, z, nx) (z, nx, ny, nz); 40 bytes (x, y, z, nx) (ny, nz, tx, ty) (tx, ty, tz, tw).
    struct Vertex
    {
        // Layouts that need fewer registers repeat the last one loaded, so no member is left
        // unset.
        __m128 v0, v1, v2;
    };

    template<int Channels>
    inline Vertex LoadVertex(const float* p)
    {
        Vertex v;
        // A four-float load would run 4 bytes past the final vertex.
        if constexpr (Channels == kPositions)
            v.v0 = v.v1 = v.v2 = Load3(p);
        else if constexpr (Channels == kPositionsNormals)
        {
            // The two loads overlap, floats 0 to 3 and 2 to 5, to cover exactly 24 bytes.
            v.v0 = _mm_loadu_ps(p);
            v.v1 = v.v2 = _mm_loadu_ps(p + 2);
        }
        else
        {
            v.v0 = _mm_loadu_ps(p);
            v.v1 = _mm_loadu_ps(p + 4);
            // Starts at float 6 rather than 8 so that it ends on float 9, the vertex's last; tx
            // and ty are loaded twice as a result.
            v.v2 = _mm_loadu_ps(p + 6);
        }
        return v;
    }

    template<int Channels>
    inline void SkinVertex(const Columns& m, const Vertex& v, float* out)
    {
        const __m128 position = TransformPoint(m, Splat<0>(v.v0), Splat<1>(v.v0), Splat<2>(v.v0));
        if constexpr (Channels == kPositions)
            Store3(out, position);
        else if constexpr (Channels == kPositionsNormals)
        {
            // v1 begins at z, so the normal sits in lanes 1 to 3.
            const __m128 normal = TransformVector(m, Splat<1>(v.v1), Splat<2>(v.v1), Splat<3>(v.v1));
            // x and y go out here, then z and the normal as floats 2 to 5. Together the stores
            // fill the 24 bytes and touch nothing after them.
            _mm_storel_pi(reinterpret_cast<__m64*>(out), position);
            _mm_storeu_ps(out + 2, PositionTailAndNormal(position, normal));
        }
        else
        {
            // The normal straddles two registers: nx is lane 3 of v0, ny and nz are lanes 0 and 1
            // of v1.
            const __m128 normal = TransformVector(m, Splat<3>(v.v0), Splat<0>(v.v1), Splat<1>(v.v1));
            const __m128 tangent = TransformVector(m, Splat<0>(v.v2), Splat<1>(v.v2), Splat<2>(v.v2));
            _mm_storel_pi(reinterpret_cast<__m64*>(out), position);
            _mm_storeu_ps(out + 2, PositionTailAndNormal(position, normal));
            // Fills floats 6 to 9; the source's w replaces the transform's meaningless lane 3.
            _mm_storeu_ps(out + 6, WithLane3(tangent, Splat<3>(v.v2)));
        }
    }

    // Software-pipelined: the next vertex, its record and its bone addresses are loaded while the
    // current one is blended and transformed.
    template<int Bones, int Channels>
    void SkinSSE(const float* matrices, const void* begin, const void* end, const void* influences,
                 void* destination)
    {
        constexpr size_t kFloats = VertexFloats(Channels);
        constexpr size_t kRecord = RecordBytes(Bones);
        const size_t count = VertexCount(begin, end, kFloats * sizeof(float));
        // The first vertex and record are loaded before the loop, so an empty range has to leave
        // here.
        if (count == 0)
            return;
        const float* source = static_cast<const float*>(begin);
        const uint8_t* record = static_cast<const uint8_t*>(influences);
        float* out = static_cast<float*>(destination);

        Vertex vertex = LoadVertex<Channels>(source);
        Influence<Bones> influence = LoadInfluence<Bones>(matrices, record);
        for (size_t i = 0; i < count; ++i)
        {
            // Near the end these addresses lie beyond the streams, which is harmless because a
            // prefetch is only a hint and does not fault.
            Prefetch(source, kPrefetchAhead);
            Prefetch(record, kPrefetchAhead);
            const Columns m = Blend(influence);
            Vertex nextVertex = vertex;
            Influence<Bones> nextInfluence = influence;
            // Without this test the last pass would read past both streams. The copies made above
            // then stand in and are never used.
            if (i + 1 < count)
            {
                nextVertex = LoadVertex<Channels>(source + kFloats);
                nextInfluence = LoadInfluence<Bones>(matrices, record + kRecord);
                // Hints only the start of the next vertex's first matrix; Blend does the actual
                // reading in the next pass.
                Prefetch(nextInfluence.bone[0], 0);
            }
            SkinVertex<Channels>(m, vertex, out);
            vertex = nextVertex;
            influence = nextInfluence;
            source += kFloats;
            record += kRecord;
            out += kFloats;
        }
    }
#endif
}

// An empty suffix leaves the name as it is, which is how the plain functions are defined.
#define NERRA_DEFINE_SKIN_KERNEL(name, suffix, form, bones, channels)                                        \
    void name##suffix(const float* matrices, const void* sourceBegin, const void* sourceEnd,                  \
                      const void* influences, void* destination)                                              \
    {                                                                                                         \
        form<bones, channels>(matrices, sourceBegin, sourceEnd, influences, destination);                     \
    }

#if NERRA_KERNELS_SSE
// The plain and SSE names are separate functions over the same SkinSSE instantiation.
#define NERRA_DEFINE_SKIN_KERNEL_FORMS(name, bones, channels)                                                 \
    NERRA_DEFINE_SKIN_KERNEL(name, Scalar, SkinScalar, bones, channels)                                       \
    NERRA_DEFINE_SKIN_KERNEL(name, SSE, SkinSSE, bones, channels)                                             \
    NERRA_DEFINE_SKIN_KERNEL(name, , SkinSSE, bones, channels)
#else
#define NERRA_DEFINE_SKIN_KERNEL_FORMS(name, bones, channels)                                                 \
    NERRA_DEFINE_SKIN_KERNEL(name, Scalar, SkinScalar, bones, channels)                                       \
    NERRA_DEFINE_SKIN_KERNEL(name, , SkinScalar, bones, channels)
#endif

// Each use yields three functions in an SSE build and two otherwise. The plain names also fill the
// table in GetSkinKernel.
NERRA_DEFINE_SKIN_KERNEL_FORMS(SkinPositions1, 1, kPositions)
NERRA_DEFINE_SKIN_KERNEL_FORMS(SkinPositionsNormals1, 1, kPositionsNormals)
NERRA_DEFINE_SKIN_KERNEL_FORMS(SkinPositionsNormalsTangents1, 1, kPositionsNormalsTangents)
NERRA_DEFINE_SKIN_KERNEL_FORMS(SkinPositions2, 2, kPositions)
NERRA_DEFINE_SKIN_KERNEL_FORMS(SkinPositionsNormals2, 2, kPositionsNormals)
NERRA_DEFINE_SKIN_KERNEL_FORMS(SkinPositionsNormalsTangents2, 2, kPositionsNormalsTangents)
NERRA_DEFINE_SKIN_KERNEL_FORMS(SkinPositions4, 4, kPositions)
NERRA_DEFINE_SKIN_KERNEL_FORMS(SkinPositionsNormals4, 4, kPositionsNormals)
NERRA_DEFINE_SKIN_KERNEL_FORMS(SkinPositionsNormalsTangents4, 4, kPositionsNormalsTangents)

SkinKernel GetSkinKernel(int bonesPerVertex, bool normals, bool tangents)
{
    // Rows stand for 1, 2 and 4 bones; columns add normals, then tangents.
    static const SkinKernel kKernels[3][3] = {
        {SkinPositions1, SkinPositionsNormals1, SkinPositionsNormalsTangents1},
        {SkinPositions2, SkinPositionsNormals2, SkinPositionsNormalsTangents2},
        {SkinPositions4, SkinPositionsNormals4, SkinPositionsNormalsTangents4},
    };
    // Must come before the lookup, which tests tangents first and would pick the column that also
    // expects a normal.
    if (tangents && !normals)
        return nullptr;
    // Unsupported counts such as 3 become -1 and yield null instead of indexing the table.
    const int row = bonesPerVertex == 1 ? 0 : bonesPerVertex == 2 ? 1 : bonesPerVertex == 4 ? 2 : -1;
    if (row < 0)
        return nullptr;
    // 4 bones with normals only selects row 2, column 1: SkinPositionsNormals4.
    return kKernels[row][tangents ? 2 : normals ? 1 : 0];
}
