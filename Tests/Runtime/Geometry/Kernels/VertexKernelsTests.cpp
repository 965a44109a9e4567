/*
 * Runs the vertex and sprite baking kernels over random and hand-made vertices and compares what
 * they write. The scalar kernels give the expected output; the vector ones must match it within a
 * tolerance, and the unsuffixed ones must match the vector ones byte for byte. Source holds
 * interleaved vertices and hands a kernel the pointers into them, while tables of function
 * pointers let one loop cover the layouts. Guarded buffers show writes past the output, and
 * buffers that end where memory ends make a stray access fault. Without SSE the vector tables hold
 * the scalar kernels, so the same tests still run.
 */
#include "Runtime/Geometry/Kernels/VertexKernels.h"
#include "Tests/Runtime/Geometry/Kernels/KernelTestSupport.h"

#include <gtest/gtest.h>

using namespace KernelTest;

namespace
{
    // An interleaved source: position, normal, colour, two UV sets, tangent; 64 bytes a vertex.
    const int kStride = 64;
    // Byte offsets into one source vertex: the position fills 0 to 11, the normal 12 to 23, the
    // extra words start at 24 and the tangent takes 44 to 59, which leaves 4 bytes before the next
    // vertex.
    const int kNormalOffset = 12;
    const int kExtraOffset = 24;
    const int kTangentOffset = 44;

#if NERRA_KERNELS_SSE
    // References with the full array extents give both tables the same type, so the tests can loop
    // over the addresses of the scalar and the vector table. The first index picks the layout, the
    // second the number of extra words.
    const BakeVertexKernel (&kVectorBake)[3][kBakeVertexMaxExtraWords + 1] = kBakeVertexKernelsSSE;
    const BakeSpriteKernel kVectorSprite[3] = {BakeSpriteVerticesSSE, BakeSpriteVerticesNormalSSE,
                                               BakeSpriteVerticesNormalTangentSSE};
#else
    const BakeVertexKernel (&kVectorBake)[3][kBakeVertexMaxExtraWords + 1] = kBakeVertexKernelsScalar;
    const BakeSpriteKernel kVectorSprite[3] = {BakeSpriteVerticesScalar, BakeSpriteVerticesNormalScalar,
                                               BakeSpriteVerticesNormalTangentScalar};
#endif
    const BakeSpriteKernel kScalarSprite[3] = {BakeSpriteVerticesScalar, BakeSpriteVerticesNormalScalar,
                                               BakeSpriteVerticesNormalTangentScalar};
    // The names without a suffix; the tests hold them to the exact bytes of the vector kernels.
    const BakeSpriteKernel kPlainSprite[3] = {BakeSpriteVertices, BakeSpriteVerticesNormal,
                                              BakeSpriteVerticesNormalTangent};
    // Bytes a vertex for each kind: 12 of position, 4 of colour and 8 of texture coordinates make
    // 24, a normal adds 12 and a tangent 16 more.
    const size_t kSpriteOutputSize[3] = {24, 36, 52};

    struct Source
    {
        GuardedBuffer vertices;
        size_t count;

        Source(size_t n, uint32_t seed) : vertices(n * kStride), count(n)
        {
            // The seed comes from the caller and is fixed in each test, so a failure can be
            // repeated with the same vertices.
            std::mt19937 random(seed);
            FillRandom(vertices.Floats(), n * kStride / 4, random);
        }

        // Bakes the first n vertices; n must not exceed count. The extra and tangent pointers aim
        // at those fields of the first vertex, and they are passed even to kernels that use
        // neither.
        void Bake(BakeVertexKernel kernel, const float* matrix, void* out, size_t n)
        {
            const uint8_t* v = vertices.Bytes();
            kernel(v, v + n * kStride, v + kExtraOffset, matrix, out, kStride, v + kTangentOffset);
        }
    };

    // Writes a uniform scale and a translation as sixteen floats in column order, so the
    // translation sits in elements 12 to 14. m must have room for all 64 bytes.
    void SetMatrix(float* m, float scale, float tx, float ty, float tz)
    {
        std::memset(m, 0, 64);
        m[0] = m[5] = m[10] = scale;
        m[15] = 1.0f;
        m[12] = tx;
        m[13] = ty;
        m[14] = tz;
    }
}

TEST(VertexBakingKernels, EveryVectorKernelEqualsItsScalarFormAndCopiesTheExtraWords)
{
    // An odd count, so a kernel that takes vertices in groups of two or four has one left over at
    // the end.
    const size_t kCount = 29;
    std::mt19937 random(17);
    GuardedBuffer matrix(64);
    FillRandom(matrix.Floats(), 16, random);
    Source source(kCount, 19);
    for (int table = 0; table < 3; ++table)
    {
        for (int words = 0; words <= kBakeVertexMaxExtraWords; ++words)
        {
            SCOPED_TRACE(testing::Message() << "table " << table << ", " << words << " extra words");
            const size_t size = size_t(BakeVertexSize(table, words));
            // Fresh buffers for each pair of table and word count, as a result left by the
            // previous kernel could otherwise hide a missing write.
            GuardedBuffer expected(kCount * size), actual(kCount * size), plain(kCount * size);
            source.Bake(kBakeVertexKernelsScalar[table][words], matrix.Floats(), expected.Bytes(), kCount);
            source.Bake(kVectorBake[table][words], matrix.Floats(), actual.Bytes(), kCount);
            source.Bake(kBakeVertexKernels[table][words], matrix.Floats(), plain.Bytes(), kCount);
            // Vector arithmetic may round differently from scalar, hence the tolerance here; the
            // plain table has to give the very bytes of the vector one, hence memcmp below.
            EXPECT_TRUE(FloatsNearlyEqual(actual.Bytes(), expected.Bytes(), kCount * size / 4));
            EXPECT_EQ(0, std::memcmp(plain.Bytes(), actual.Bytes(), kCount * size));
            EXPECT_TRUE(actual.UntouchedFrom(kCount * size));
            EXPECT_TRUE(expected.UntouchedFrom(kCount * size));
            // Extra words follow the position, or the position and normal, so they start at byte
            // 12 or 24, and a tangent comes after them.
            const size_t head = table == kBakePositions ? 12 : 24;
            for (size_t v = 0; v < kCount; ++v)
            {
                const uint8_t* in = source.vertices.Bytes() + v * kStride + kExtraOffset;
                // Extra words are compared as bytes because they may hold a colour or other data
                // that is no float, and must come through unconverted. With no extra words the
                // length is 0 and the check passes.
                EXPECT_EQ(0, std::memcmp(actual.Bytes() + v * size + head, in, 4 * size_t(words))) << v;
                EXPECT_EQ(0, std::memcmp(expected.Bytes() + v * size + head, in, 4 * size_t(words))) << v;
            }
        }
    }
}

// Two ways to have nothing to do: begin equal to end, and a stride of 0 over a range that is not
// empty. The second matters because a loop that advances by 0 would never reach its end.
TEST(VertexBakingKernels, AnEmptyRangeOrNoStrideWritesNothing)
{
    alignas(16) float identity[16];
    SetMatrix(identity, 1, 0, 0, 0);
    Source source(2, 3);
    const uint8_t* v = source.vertices.Bytes();
    for (int table = 0; table < 3; ++table)
    {
        for (int words = 0; words <= kBakeVertexMaxExtraWords; ++words)
        {
            for (const auto* kernels : {&kBakeVertexKernelsScalar, &kVectorBake})
            {
                // Both calls share this buffer, so it must still be untouched from byte 0 after
                // the pair.
                GuardedBuffer out(2 * 64);
                (*kernels)[table][words](v, v, v + kExtraOffset, identity, out.Bytes(), kStride, v + kTangentOffset);
                (*kernels)[table][words](v, v + 2 * kStride, v + kExtraOffset, identity, out.Bytes(), 0,
                                         v + kTangentOffset);
                EXPECT_TRUE(out.UntouchedFrom(0)) << "table " << table << ", " << words << " words";
            }
        }
    }
}

// A kernel with no extra words and no tangent must not read through those two pointers; here a
// load from either would go to a null address.
TEST(VertexBakingKernels, UnusedExtraAndTangentPointersMayBeNull)
{
    alignas(16) float identity[16];
    SetMatrix(identity, 1, 0, 0, 0);
    Source source(3, 5);
    const uint8_t* v = source.vertices.Bytes();
    for (const auto* kernels : {&kBakeVertexKernelsScalar, &kVectorBake})
    {
        GuardedBuffer out(3 * 24);
        (*kernels)[kBakePositionsNormals][0](v, v + 3 * kStride, nullptr, identity, out.Bytes(), kStride, nullptr);
        // Under the identity matrix each 24-byte output vertex equals the first six floats of its
        // 64-byte source vertex, position and normal.
        for (int i = 0; i < 3; ++i)
            EXPECT_TRUE(FloatsNearlyEqual(out.Bytes() + 24 * i, v + kStride * i, 6));
        EXPECT_TRUE(out.UntouchedFrom(3 * 24));
    }
}

// Packed sources and outputs that end where memory ends: a kernel that loads or stores beyond the last
// vertex faults.
TEST(VertexBakingKernels, NothingBeyondTheLastVertexIsReadOrWritten)
{
    alignas(16) float matrix[16];
    std::mt19937 random(43);
    FillRandom(matrix, 16, random);
    const size_t kCount = 3;
    // With no extra words and no tangent, source and output vertices are equally long: 12 bytes
    // for a position, 24 with a normal. Three such vertices fill 36 or 72 bytes, right up to the
    // end of the buffer.
    for (int table : {kBakePositions, kBakePositionsNormals})
    {
        const int stride = table == kBakePositions ? 12 : 24;
        PageEndBuffer source(kCount * size_t(stride));
        FillRandom(source.Floats(), kCount * size_t(stride) / 4, random);
        const uint8_t* v = source.Bytes();
        // The expected output goes to an ordinary guarded buffer, yet the scalar kernel already
        // reads the page-end source here.
        GuardedBuffer expected(kCount * size_t(stride));
        kBakeVertexKernelsScalar[table][0](v, v + kCount * size_t(stride), nullptr, matrix, expected.Bytes(), stride,
                                           nullptr);
        for (const auto* kernels : {&kBakeVertexKernelsScalar, &kVectorBake})
        {
            PageEndBuffer out(kCount * size_t(stride));
            (*kernels)[table][0](v, v + kCount * size_t(stride), nullptr, matrix, out.Bytes(), stride, nullptr);
            EXPECT_TRUE(FloatsNearlyEqual(out.Bytes(), expected.Bytes(), kCount * size_t(stride) / 4));
        }
    }
    // No values are compared for the sprite kernels; the check is that each one returns without a
    // fault.
    PageEndBuffer sprites(kCount * kSpriteSourceVertexSize);
    FillRandom(sprites.Floats(), kCount * kSpriteSourceVertexSize / 4, random);
    for (int kind = 0; kind < 3; ++kind)
    {
        PageEndBuffer out(kCount * kSpriteOutputSize[kind]);
        kVectorSprite[kind](sprites.Bytes(), sprites.Bytes() + kCount * kSpriteSourceVertexSize, matrix, out.Bytes(), 0);
        kScalarSprite[kind](sprites.Bytes(), sprites.Bytes() + kCount * kSpriteSourceVertexSize, matrix, out.Bytes(), 0);
    }
}

// The matrix scales by 2 and moves by (1, 2, 3). A tangent w of -1 has to come out as -1, not -2,
// because it is a sign and not a length; normals are not renormalised, so they double.
TEST(VertexBakingKernels, ATangentSignSurvivesAndAScaleOfTwoDoublesTheNormals)
{
    alignas(16) float scaled[16];
    SetMatrix(scaled, 2, 1, 2, 3);
    Source source(4, 23);
    for (size_t v = 0; v < source.count; ++v)
    {
        const float w = -1.0f;
        // w is the fourth float of the tangent, 12 bytes in, at byte 56 of the vertex.
        std::memcpy(source.vertices.Bytes() + v * kStride + kTangentOffset + 12, &w, 4);
    }
    for (const auto* kernels : {&kBakeVertexKernelsScalar, &kVectorBake})
    {
        for (int words = 0; words <= kBakeVertexMaxExtraWords; ++words)
        {
            const size_t size = size_t(BakeVertexSize(kBakePositionsNormalsTangents, words));
            GuardedBuffer out(source.count * size);
            source.Bake((*kernels)[kBakePositionsNormalsTangents][words], scaled, out.Bytes(), source.count);
            // Six floats of position and normal come first, then the extra words, then the tangent
            // with w as its last float: with 2 extra words that is float 11.
            for (size_t v = 0; v < source.count; ++v)
                EXPECT_EQ(ReadFloat(out.Bytes() + v * size, 6 + words + 3), -1.0f) << words << " words, vertex " << v;
        }
        for (int words = 0; words <= kBakeVertexMaxExtraWords; ++words)
        {
            const size_t size = size_t(BakeVertexSize(kBakePositionsNormals, words));
            GuardedBuffer out(source.count * size);
            source.Bake((*kernels)[kBakePositionsNormals][words], scaled, out.Bytes(), source.count);
            for (size_t v = 0; v < source.count; ++v)
            {
                const uint8_t* in = source.vertices.Bytes() + v * kStride;
                // Equality needs no tolerance: doubling is exact in binary floating point, the
                // zero matrix elements add nothing, and the translation rounds once on both sides.
                for (int c = 0; c < 3; ++c)
                {
                    EXPECT_EQ(ReadFloat(out.Bytes() + v * size, 3 + c), 2.0f * ReadFloat(in + kNormalOffset, c));
                    // Positions are scaled and translated.
                    EXPECT_EQ(ReadFloat(out.Bytes() + v * size, c), 2.0f * ReadFloat(in, c) + float(c + 1));
                }
            }
        }
    }
}

TEST(SpriteKernels, EveryVectorKernelEqualsItsScalarForm)
{
    const size_t kCount = 13;
    std::mt19937 random(29);
    GuardedBuffer matrix(64), source(kCount * kSpriteSourceVertexSize);
    FillRandom(matrix.Floats(), 16, random);
    FillRandom(source.Floats(), kCount * kSpriteSourceVertexSize / 4, random);
    const uint8_t* begin = source.Bytes();
    const uint8_t* end = begin + kCount * kSpriteSourceVertexSize;
    for (int kind = 0; kind < 3; ++kind)
    {
        SCOPED_TRACE(kind);
        const size_t bytes = kCount * kSpriteOutputSize[kind];
        GuardedBuffer expected(bytes), actual(bytes), plain(bytes);
        kScalarSprite[kind](begin, end, matrix.Floats(), expected.Bytes(), 0x80402010u);
        kVectorSprite[kind](begin, end, matrix.Floats(), actual.Bytes(), 0x80402010u);
        kPlainSprite[kind](begin, end, matrix.Floats(), plain.Bytes(), 0x80402010u);
        EXPECT_TRUE(FloatsNearlyEqual(actual.Bytes(), expected.Bytes(), bytes / 4));
        EXPECT_EQ(0, std::memcmp(plain.Bytes(), actual.Bytes(), bytes));
        EXPECT_TRUE(actual.UntouchedFrom(bytes));
        EXPECT_TRUE(expected.UntouchedFrom(bytes));

        // A range that holds no whole vertex writes nothing: the vector kernel gets an empty one,
        // the scalar kernel one that is a single byte short of a vertex, which must not be rounded
        // up.
        GuardedBuffer empty(64);
        kVectorSprite[kind](begin, begin, matrix.Floats(), empty.Bytes(), 0);
        kScalarSprite[kind](begin, begin + kSpriteSourceVertexSize - 1, matrix.Floats(), empty.Bytes(), 0);
        EXPECT_TRUE(empty.UntouchedFrom(0));
    }
}

TEST(SpriteKernels, NormalAndTangentComeFromTheMatrix)
{
    // One source vertex of five floats, position then texture coordinates; the colour is not in
    // the source but an argument of the kernel.
    const float vertex[5] = {1, 2, 3, 0.25f, 0.75f};
    // Four different bytes, so a changed byte order would show.
    const uint32_t colour = 0x11223344u;
    struct Case
    {
        // The second case has a translation, which must move the position, leave the normal alone
        // and show in the tangent.
        float tx, ty, tz;
    } cases[] = {{0, 0, 0}, {5, -6, 7}};
    for (const Case& c : cases)
    {
        alignas(16) float m[16];
        SetMatrix(m, 1, c.tx, c.ty, c.tz);
        for (const BakeSpriteKernel* kernels : {kScalarSprite, kVectorSprite})
        {
            for (int kind = 0; kind < 3; ++kind)
            {
                SCOPED_TRACE(testing::Message() << "kind " << kind << ", t = " << c.tx);
                GuardedBuffer out(kSpriteOutputSize[kind]);
                kernels[kind](vertex, vertex + 5, m, out.Bytes(), colour);
                const uint8_t* o = out.Bytes();
                EXPECT_EQ(ReadFloat(o, 0), 1 + c.tx);
                EXPECT_EQ(ReadFloat(o, 1), 2 + c.ty);
                EXPECT_EQ(ReadFloat(o, 2), 3 + c.tz);
                // Index of the four-byte slot that holds the colour: 3 after a bare position, 6
                // when a normal comes between.
                size_t at = 3;
                if (kind >= 1)
                {
                    // M * (0, 0, -1, 0): translation does not move it.
                    EXPECT_EQ(ReadFloat(o, 3), 0.0f);
                    EXPECT_EQ(ReadFloat(o, 4), 0.0f);
                    EXPECT_EQ(ReadFloat(o, 5), -1.0f);
                    at = 6;
                }
                uint32_t written;
                // Taken out as raw bits because the slot holds an integer, not a float.
                std::memcpy(&written, o + 4 * at, 4);
                EXPECT_EQ(written, colour);
                EXPECT_EQ(ReadFloat(o, at + 1), 0.25f);
                EXPECT_EQ(ReadFloat(o, at + 2), 0.75f);
                // With t = (5, -6, 7) the tangent is (-4, 6, -7) with w -1, in floats 9 to 12
                // behind the colour and the texture coordinates.
                if (kind == 2)
                {
                    // M * (1, 0, 0, -1) = (1, 0, 0) - t, w -1.
                    EXPECT_EQ(ReadFloat(o, 9), 1 - c.tx);
                    EXPECT_EQ(ReadFloat(o, 10), -c.ty);
                    EXPECT_EQ(ReadFloat(o, 11), -c.tz);
                    EXPECT_EQ(ReadFloat(o, 12), -1.0f);
                }
                EXPECT_TRUE(out.UntouchedFrom(kSpriteOutputSize[kind]));
            }
        }
    }
}
