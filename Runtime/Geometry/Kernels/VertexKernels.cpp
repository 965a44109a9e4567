/*
 * Moves vertex streams through a matrix into tightly packed output, with a scalar and an SSE form
 * of the same loops. Bake kernels are templates over the table and the number of extra words, and
 * callers reach them as function pointers in kernel[table][words] arrays. Sprite kernels are
 * templates over Kind and are reached through named wrapper functions. Each kernel first turns the
 * byte range into a vertex count, then loads, transforms and appends one record at a time. No
 * state is kept between calls, so the caller must supply a destination large enough for count
 * times the record size.
 */
#include "Runtime/Geometry/Kernels/VertexKernels.h"
#include "Runtime/Geometry/Kernels/KernelsSSE.h"
#include "Runtime/Geometry/Kernels/KernelsScalar.h"

#include <cstring>

namespace
{
    // Vertices whose start lies in [begin, end) at the stride.
    inline size_t StridedCount(const void* begin, const void* end, int stride)
    {
        // The difference is signed, so an end before begin gives a negative value and a count of
        // zero instead of a huge unsigned one.
        const ptrdiff_t bytes = static_cast<const uint8_t*>(end) - static_cast<const uint8_t*>(begin);
        if (bytes <= 0 || stride <= 0)
            return 0;
        // Rounds up, so a last vertex cut short of a full stride still counts: 64 bytes at stride
        // 24 give (64 + 23) / 24 = 3, for the starts 0, 24 and 48. The kernels read that last
        // vertex's attributes in full, so they must be readable even where end falls before them.
        return (size_t(bytes) + size_t(stride) - 1) / size_t(stride);
    }

    // Whole sprite vertices in [begin, end).
    inline size_t SpriteCount(const void* begin, const void* end)
    {
        const ptrdiff_t bytes = static_cast<const uint8_t*>(end) - static_cast<const uint8_t*>(begin);
        // Rounds down, unlike StridedCount: 50 bytes hold two whole 20-byte vertices and the last
        // 10 bytes are ignored.
        return bytes > 0 ? size_t(bytes) / kSpriteSourceVertexSize : 0;
    }

    inline void Read(const uint8_t* p, float* out, size_t count)
    {
        // Copying through memcpy lets the source have any alignment, which a float load through a
        // cast pointer would not allow.
        std::memcpy(out, p, count * sizeof(float));
    }

    inline void Transform4Scalar(const float* m, float x, float y, float z, float w, float* out, int rows)
    {
        // The matrix is column-major, so row r takes elements r, r + 4, r + 8 and r + 12. With
        // rows = 3 the fourth result is neither computed nor written, so out may then be a
        // three-float array.
        for (int row = 0; row < rows; ++row)
            out[row] = m[row] * x + m[row + 4] * y + m[row + 8] * z + m[row + 12] * w;
    }

    using KernelsScalar::TransformPointScalar;
    using KernelsScalar::TransformVectorScalar;

    // Table and Words are compile-time values, so each instantiation has a fixed record layout.
    // With Table 2 and Words 3 a record is 24 + 12 + 16 = 52 bytes, which is what
    // BakeVertexSize(2, 3) returns. That function and the writes here must change together.
    template<int Table, int Words>
    void BakeScalar(const void* begin, const void* end, const void* extra, const float* matrix, void* destination,
                    int stride, const void* tangent)
    {
        const size_t count = StridedCount(begin, end, stride);
        const uint8_t* source = static_cast<const uint8_t*>(begin);
        const uint8_t* words = static_cast<const uint8_t*>(extra);
        const uint8_t* tangents = static_cast<const uint8_t*>(tangent);
        uint8_t* out = static_cast<uint8_t*>(destination);
        for (size_t i = 0; i < count; ++i)
        {
            // Offsets rather than stepped pointers: the extra and tangent pointers may be null when unused.
            const size_t offset = i * size_t(stride);
            // For table 0 only the first three floats of both arrays are filled, and head = 12
            // keeps the rest out of the output.
            float vertex[6], result[6];
            Read(source + offset, vertex, Table == kBakePositions ? 3 : 6);
            TransformPointScalar(matrix, vertex, result);
            if (Table != kBakePositions)
                TransformVectorScalar(matrix, vertex + 3, result + 3);
            const size_t head = Table == kBakePositions ? 12 : 24;
            std::memcpy(out, result, head);
            out += head;
            if constexpr (Words > 0)
            {
                // The words are copied as raw bytes, so packed colours keep their exact bit
                // pattern and never pass through a float.
                std::memcpy(out, words + offset, 4 * Words);
                out += 4 * Words;
            }
            if constexpr (Table == kBakePositionsNormalsTangents)
            {
                float t[4], r[4];
                Read(tangents + offset, t, 4);
                TransformVectorScalar(matrix, t, r);
                // Only x, y and z go through the matrix; w is put back from the source before all
                // four floats are copied.
                r[3] = t[3];
                std::memcpy(out, r, sizeof(r));
                out += sizeof(r);
            }
        }
    }

    // Output record size of a sprite kernel: 24 plain, 36 with a normal, 52 with normal and tangent.
    template<int Kind>
    constexpr size_t SpriteOutputSize()
    {
        // The sums are 12 + 4 + 8 for position, colour and uv, then 12 more for the normal and 16
        // more for the tangent. Both sprite forms step their output by this value, so it must
        // match what their loops write.
        return Kind == 0 ? 24 : Kind == 1 ? 36 : 52;
    }

    template<int Kind>
    void SpriteScalar(const void* begin, const void* end, const float* matrix, void* destination, uint32_t colour)
    {
        const size_t count = SpriteCount(begin, end);
        float normal[3], tangent[4];
        // The direction is the same for every vertex, so it is transformed once before the loop.
        // The result is the negated third column, (-m[8], -m[9], -m[10]), and is not normalised: a
        // matrix that scales z by 2 gives a normal of length 2.
        Transform4Scalar(matrix, 0.0f, 0.0f, -1.0f, 0.0f, normal, 3);
        Transform4Scalar(matrix, 1.0f, 0.0f, 0.0f, -1.0f, tangent, 4);
        const uint8_t* source = static_cast<const uint8_t*>(begin);
        uint8_t* out = static_cast<uint8_t*>(destination);
        for (size_t i = 0; i < count; ++i, source += kSpriteSourceVertexSize, out += SpriteOutputSize<Kind>())
        {
            float vertex[5], position[3];
            Read(source, vertex, 5);
            TransformPointScalar(matrix, vertex, position);
            // A separate cursor walks the fields while out stays at the record start. The tangent
            // comes last and need not advance the cursor, because the loop steps out by the full
            // record size.
            uint8_t* o = out;
            std::memcpy(o, position, sizeof(position));
            o += sizeof(position);
            if (Kind >= 1)
            {
                std::memcpy(o, normal, sizeof(normal));
                o += sizeof(normal);
            }
            std::memcpy(o, &colour, sizeof(colour));
            o += sizeof(colour);
            std::memcpy(o, vertex + 3, 2 * sizeof(float));
            o += 2 * sizeof(float);
            if (Kind == 2)
                std::memcpy(o, tangent, sizeof(tangent));
        }
    }

#if NERRA_KERNELS_SSE
    using namespace KernelsSSE;

    const ptrdiff_t kBakePrefetchAhead = 512;

    // Position and normal of a vertex, read without going beyond its first 12 (table 0) or 24 bytes:
    // (x, y, z, -) or (x, y, z, nx) and (z, nx, ny, nz); the tangent's four floats.
    struct BakeSource
    {
        __m128 head, normal, tangent;
    };

    template<int Table>
    inline BakeSource LoadBakeSource(const uint8_t* source, const uint8_t* tangents, size_t offset)
    {
        // The offset is in bytes and is added before the cast to float, so strides that are not a
        // multiple of 16 work with the unaligned loads below.
        const float* p = reinterpret_cast<const float*>(source + offset);
        BakeSource s;
        if constexpr (Table == kBakePositions)
            s.head = s.normal = s.tangent = Load3(p);
        else
        {
            s.head = _mm_loadu_ps(p);
            // Starting at float 2 covers bytes 8 to 23 and leaves the normal in lanes 1 to 3. A
            // load from float 3 would cover bytes 12 to 27 and pass the end of a 24-byte vertex.
            s.normal = _mm_loadu_ps(p + 2);
            // A filler so that the member is initialised; BakeSSE reads the tangent only for table
            // 2, where the next step replaces it.
            s.tangent = s.normal;
        }
        if constexpr (Table == kBakePositionsNormalsTangents)
            s.tangent = _mm_loadu_ps(reinterpret_cast<const float*>(tangents + offset));
        return s;
    }

    // Same record layout as BakeScalar, but each vertex is loaded one iteration ahead of its
    // transform. The matrix must be 16-byte aligned. The output need not be, since records of 12
    // or 28 bytes soon leave any 16-byte boundary and the stores here are unaligned.
    template<int Table, int Words>
    void BakeSSE(const void* begin, const void* end, const void* extra, const float* matrix, void* destination,
                 int stride, const void* tangent)
    {
        const size_t count = StridedCount(begin, end, stride);
        // The first vertex is loaded before the loop starts, so an empty range has to leave here
        // or it would read from a source with no vertices.
        if (count == 0)
            return;
        const Columns m = LoadColumns(matrix);
        const uint8_t* source = static_cast<const uint8_t*>(begin);
        const uint8_t* words = static_cast<const uint8_t*>(extra);
        const uint8_t* tangents = static_cast<const uint8_t*>(tangent);
        float* out = static_cast<float*>(destination);

        BakeSource current = LoadBakeSource<Table>(source, tangents, 0);
        for (size_t i = 0; i < count; ++i)
        {
            // Offsets rather than stepped pointers: the extra and tangent pointers may be null when unused.
            const size_t offset = i * size_t(stride);
            Prefetch(source + offset, kBakePrefetchAhead);
            BakeSource next = current;
            // On the last vertex next stays a copy of current, so nothing is loaded beyond the
            // final vertex.
            if (i + 1 < count)
                next = LoadBakeSource<Table>(source, tangents, offset + size_t(stride));

            const __m128 position =
                TransformPoint(m, Splat<0>(current.head), Splat<1>(current.head), Splat<2>(current.head));
            float* o = out;
            if constexpr (Table == kBakePositions)
            {
                // The four-float store is allowed only when an extra word follows in the same
                // record. Without one, the last vertex would write 4 bytes past the end of the
                // destination, so three floats are stored.
                if constexpr (Words > 0)
                    _mm_storeu_ps(o, position); // lane 3 is overwritten by the first extra word
                else
                    Store3(o, position);
                o += 3;
            }
            else
            {
                const __m128 normal = TransformVector(m, Splat<1>(current.normal), Splat<2>(current.normal),
                                                      Splat<3>(current.normal));
                // Two stores fill exactly 24 bytes: x and y go to floats 0 and 1, then z and the
                // normal to floats 2 to 5. Neither spills into the next record, which matters when
                // no words or tangent follow.
                _mm_storel_pi(reinterpret_cast<__m64*>(o), position);
                _mm_storeu_ps(o + 2, PositionTailAndNormal(position, normal));
                o += 6;
            }
            if constexpr (Words > 0)
            {
                std::memcpy(o, words + offset, 4 * Words);
                // The cursor is a float pointer, so one step per word equals the 4 bytes copied
                // for it.
                o += Words;
            }
            if constexpr (Table == kBakePositionsNormalsTangents)
            {
                const __m128 t = TransformVector(m, Splat<0>(current.tangent), Splat<1>(current.tangent),
                                                 Splat<2>(current.tangent));
                // Lane 3 is replaced by the source w, as the transform is meant for x, y and z
                // only.
                _mm_storeu_ps(o, WithLane3(t, Splat<3>(current.tangent)));
                o += 4;
            }
            out = o;
            current = next;
        }
    }

    // Produces the records of SpriteScalar, with the uv bits and the colour passed through
    // untouched. The normal and tangent are the same for the whole call and are computed once.
    template<int Kind>
    void SpriteSSE(const void* begin, const void* end, const float* matrix, void* destination, uint32_t colour)
    {
        const size_t count = SpriteCount(begin, end);
        if (count == 0)
            return;
        const Columns m = LoadColumns(matrix);
        const __m128 zero = _mm_setzero_ps();
        const __m128 one = _mm_set1_ps(1.0f);
        const __m128 minusOne = _mm_set1_ps(-1.0f);
        const __m128 normal = Transform4(m, zero, zero, minusOne, zero);
        const __m128 tangent = Transform4(m, one, zero, zero, minusOne);
        const __m128 normalTail = _mm_shuffle_ps(normal, normal, _MM_SHUFFLE(2, 1, 2, 1)); // (ny, nz, -, -)
        // Moves the 32 colour bits into lane 0 without converting them to a float value. The
        // register is then only shuffled and stored, never used in arithmetic.
        const __m128 colourLane = _mm_castsi128_ps(_mm_cvtsi32_si128(int(colour)));

        const float* source = static_cast<const float*>(begin);
        float* out = static_cast<float*>(destination);
        __m128 current = _mm_loadu_ps(source); // (x, y, z, u): within the 20-byte vertex
        for (size_t i = 0; i < count; ++i)
        {
            // Loads just 8 bytes, from byte 12 to byte 19, which is the end of the vertex. A
            // 16-byte load here would run past the last vertex.
            const __m128 uv = _mm_loadl_pi(zero, reinterpret_cast<const __m64*>(source + 3));
            __m128 next = current;
            if (i + 1 < count)
                next = _mm_loadu_ps(source + 5);
            const __m128 position = TransformPoint(m, Splat<0>(current), Splat<1>(current), Splat<2>(current));
            if constexpr (Kind == 0)
            {
                // Sixteen bytes of position and colour and then 8 of uv fill the 24-byte record
                // exactly.
                _mm_storeu_ps(out, WithLane3(position, colourLane));
                _mm_storel_pi(reinterpret_cast<__m64*>(out + 4), uv);
            }
            else
            {
                // The normal is split over two stores: its x goes in lane 3 behind the position
                // and its y and z follow at floats 4 and 5. Colour is then float 6, uv floats 7
                // and 8, and the tangent floats 9 to 12.
                _mm_storeu_ps(out, WithLane3(position, normal));
                _mm_storel_pi(reinterpret_cast<__m64*>(out + 4), normalTail);
                _mm_store_ss(out + 6, colourLane);
                _mm_storel_pi(reinterpret_cast<__m64*>(out + 7), uv);
                if constexpr (Kind == 2)
                    _mm_storeu_ps(out + 9, tangent);
            }
            current = next;
            source += 5;
            // The size is in bytes but out is a float pointer, so the step is 6, 9 or 13 floats.
            out += SpriteOutputSize<Kind>() / sizeof(float);
        }
    }
#endif
}

// Expands to the six instantiations of one table, with the column index equal to the word count.
// Raising kBakeVertexMaxExtraWords without adding entries here would leave the new columns as null
// function pointers.
#define NERRA_BAKE_ROW(form, table) \
    {&form<table, 0>, &form<table, 1>, &form<table, 2>, &form<table, 3>, &form<table, 4>, &form<table, 5>}

// The rows must follow the order of BakeVertexTable, because the enum value is the row index. The
// extern declarations in the header give these const arrays external linkage; without them they
// would be local to this source file.
const BakeVertexKernel kBakeVertexKernelsScalar[3][kBakeVertexMaxExtraWords + 1] = {
    NERRA_BAKE_ROW(BakeScalar, kBakePositions),
    NERRA_BAKE_ROW(BakeScalar, kBakePositionsNormals),
    NERRA_BAKE_ROW(BakeScalar, kBakePositionsNormalsTangents),
};

#if NERRA_KERNELS_SSE
const BakeVertexKernel kBakeVertexKernelsSSE[3][kBakeVertexMaxExtraWords + 1] = {
    NERRA_BAKE_ROW(BakeSSE, kBakePositions),
    NERRA_BAKE_ROW(BakeSSE, kBakePositionsNormals),
    NERRA_BAKE_ROW(BakeSSE, kBakePositionsNormalsTangents),
};
// Holds the same functions as the SSE table, so going through the default name costs no extra
// call.
const BakeVertexKernel kBakeVertexKernels[3][kBakeVertexMaxExtraWords + 1] = {
    NERRA_BAKE_ROW(BakeSSE, kBakePositions),
    NERRA_BAKE_ROW(BakeSSE, kBakePositionsNormals),
    NERRA_BAKE_ROW(BakeSSE, kBakePositionsNormalsTangents),
};
// Selected by the same condition as kBakeVertexKernels, so the default bake and sprite kernels are
// always of the same form.
#define NERRA_SPRITE_FORM SpriteSSE
#else
const BakeVertexKernel kBakeVertexKernels[3][kBakeVertexMaxExtraWords + 1] = {
    NERRA_BAKE_ROW(BakeScalar, kBakePositions),
    NERRA_BAKE_ROW(BakeScalar, kBakePositionsNormals),
    NERRA_BAKE_ROW(BakeScalar, kBakePositionsNormalsTangents),
};
#define NERRA_SPRITE_FORM SpriteScalar
#endif
#undef NERRA_BAKE_ROW

void BakeSpriteVerticesScalar(const void* sourceBegin, const void* sourceEnd, const float* matrix,
                              void* destination, uint32_t colour)
{
    SpriteScalar<0>(sourceBegin, sourceEnd, matrix, destination, colour);
}

void BakeSpriteVerticesNormalScalar(const void* sourceBegin, const void* sourceEnd, const float* matrix,
                                    void* destination, uint32_t colour)
{
    SpriteScalar<1>(sourceBegin, sourceEnd, matrix, destination, colour);
}

void BakeSpriteVerticesNormalTangentScalar(const void* sourceBegin, const void* sourceEnd, const float* matrix,
                                           void* destination, uint32_t colour)
{
    SpriteScalar<2>(sourceBegin, sourceEnd, matrix, destination, colour);
}

#if NERRA_KERNELS_SSE
void BakeSpriteVerticesSSE(const void* sourceBegin, const void* sourceEnd, const float* matrix, void* destination,
                           uint32_t colour)
{
    SpriteSSE<0>(sourceBegin, sourceEnd, matrix, destination, colour);
}

void BakeSpriteVerticesNormalSSE(const void* sourceBegin, const void* sourceEnd, const float* matrix,
                                 void* destination, uint32_t colour)
{
    SpriteSSE<1>(sourceBegin, sourceEnd, matrix, destination, colour);
}

void BakeSpriteVerticesNormalTangentSSE(const void* sourceBegin, const void* sourceEnd, const float* matrix,
                                        void* destination, uint32_t colour)
{
    SpriteSSE<2>(sourceBegin, sourceEnd, matrix, destination, colour);
}
#endif

// The template argument picks the record: 0 is plain, 1 adds the normal and 2 adds the tangent as
// well. Where the SSE form is chosen, callers of these default names must pass a 16-byte aligned
// matrix.
void BakeSpriteVertices(const void* sourceBegin, const void* sourceEnd, const float* matrix, void* destination,
                        uint32_t colour)
{
    NERRA_SPRITE_FORM<0>(sourceBegin, sourceEnd, matrix, destination, colour);
}

void BakeSpriteVerticesNormal(const void* sourceBegin, const void* sourceEnd, const float* matrix,
                              void* destination, uint32_t colour)
{
    NERRA_SPRITE_FORM<1>(sourceBegin, sourceEnd, matrix, destination, colour);
}

void BakeSpriteVerticesNormalTangent(const void* sourceBegin, const void* sourceEnd, const float* matrix,
                                     void* destination, uint32_t colour)
{
    NERRA_SPRITE_FORM<2>(sourceBegin, sourceEnd, matrix, destination, colour);
}
#undef NERRA_SPRITE_FORM
