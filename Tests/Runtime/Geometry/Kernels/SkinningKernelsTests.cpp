/*
 * Runs the skinning kernels for one, two and four bones, each with positions alone, with normals,
 * and with normals and tangents. One table lists every kernel in its scalar, SSE and plain forms,
 * and several tests pick rows from it by index. SkinData supplies random bones, vertices and
 * influence records, and Skin passes them on as bones, vertex begin, vertex end, influences and
 * output. The tests compare the forms with each other and with a blend worked by hand, then check
 * the range written, skinning in place, buffers that end at an inaccessible page, and the lookup
 * of a kernel.
 */
#include "Runtime/Geometry/Kernels/SkinningKernels.h"
#include "Tests/Runtime/Geometry/Kernels/KernelTestSupport.h"

#include <gtest/gtest.h>

using namespace KernelTest;

namespace
{
    // One row of the table: the bones per vertex and channels that fix the record and vertex
    // sizes, then the three forms of the kernel. plain is the unsuffixed name, the one
    // GetSkinKernel returns.
    struct Kernel
    {
        const char* name;
        int bones;
        bool normals, tangents;
        SkinKernel scalar;
        SkinKernel sse;
        SkinKernel plain;
    };

#if NERRA_KERNELS_SSE
// Fills the last three members of Kernel in their order: SkinPositions1 gives
// SkinPositions1Scalar, SkinPositions1SSE, SkinPositions1.
#define NERRA_SKIN_FORMS(name) name##Scalar, name##SSE, name
#else
// Without SSE the scalar form also takes the sse slot, so the tests build and run unchanged.
#define NERRA_SKIN_FORMS(name) name##Scalar, name##Scalar, name
#endif

    // Rows go by bone count, then by channels, and tests below rely on it: 0 to 2 are the one-bone
    // kernels, 6 to 8 the four-bone ones, and 2, 5 and 8 those with tangents. A row inserted in
    // between would shift these indices.
    const Kernel kKernels[] = {
        {"SkinPositions1", 1, false, false, NERRA_SKIN_FORMS(SkinPositions1)},
        {"SkinPositionsNormals1", 1, true, false, NERRA_SKIN_FORMS(SkinPositionsNormals1)},
        {"SkinPositionsNormalsTangents1", 1, true, true, NERRA_SKIN_FORMS(SkinPositionsNormalsTangents1)},
        {"SkinPositions2", 2, false, false, NERRA_SKIN_FORMS(SkinPositions2)},
        {"SkinPositionsNormals2", 2, true, false, NERRA_SKIN_FORMS(SkinPositionsNormals2)},
        {"SkinPositionsNormalsTangents2", 2, true, true, NERRA_SKIN_FORMS(SkinPositionsNormalsTangents2)},
        {"SkinPositions4", 4, false, false, NERRA_SKIN_FORMS(SkinPositions4)},
        {"SkinPositionsNormals4", 4, true, false, NERRA_SKIN_FORMS(SkinPositionsNormals4)},
        {"SkinPositionsNormalsTangents4", 4, true, true, NERRA_SKIN_FORMS(SkinPositionsNormalsTangents4)},
    };
#undef NERRA_SKIN_FORMS

    const int kBoneCount = 7;

    // Random bones, vertices and influence records (weights in 0..1, indices below kBoneCount).
    struct SkinData
    {
        GuardedBuffer bones{64 * kBoneCount};
        GuardedBuffer vertices;
        GuardedBuffer influences;

        SkinData(const Kernel& k, size_t count, uint32_t seed)
            : vertices(count * size_t(SkinVertexSize(k.normals, k.tangents))),
              influences(count * size_t(SkinInfluenceSize(k.bones)))
        {
            std::mt19937 random(seed);
            FillRandom(bones.Floats(), 16 * kBoneCount, random);
            FillRandom(vertices.Floats(), vertices.Size() / 4, random);
            std::uniform_int_distribution<uint32_t> index(0, kBoneCount - 1);
            std::uniform_real_distribution<float> weight(0.0f, 1.0f);
            uint8_t* record = influences.Bytes();
            for (size_t v = 0; v < count; ++v, record += SkinInfluenceSize(k.bones))
            {
                // A one-bone record is a bare 4-byte index with no weight.
                if (k.bones == 1)
                {
                    const uint32_t i = index(random);
                    std::memcpy(record, &i, 4);
                    continue;
                }
                for (int b = 0; b < k.bones; ++b)
                {
                    // The weights are not scaled to sum to 1; the tests using them compare kernels
                    // on the same input, so the sum does not matter.
                    const float w = weight(random);
                    const uint32_t i = index(random);
                    std::memcpy(record + 4 * b, &w, 4);
                    // All weights come before all indices: with two bones the weights are at bytes
                    // 0 and 4 and the indices at 8 and 12; with four, the indices start at 16.
                    std::memcpy(record + 4 * (k.bones + b), &i, 4);
                }
            }
        }

        const uint8_t* End() { return vertices.Bytes() + vertices.Size(); }
    };

    // Skins every vertex of d. out may be d.vertices.Bytes() itself, which the in-place test uses.
    void Skin(SkinKernel kernel, SkinData& d, void* out)
    {
        kernel(d.bones.Floats(), d.vertices.Bytes(), d.End(), d.influences.Bytes(), out);
    }

    // Writes a column-major identity with the translation in its fourth column, elements 12 to 14.
    void SetTranslation(float* m, float x, float y, float z)
    {
        std::memset(m, 0, 64);
        m[0] = m[5] = m[10] = m[15] = 1.0f;
        m[12] = x;
        m[13] = y;
        m[14] = z;
    }
}

TEST(SkinningKernels, EverySSEKernelEqualsItsScalarFormOnRandomAlignedData)
{
    // 41 leaves one vertex over for a loop that takes two, four or eight at a time.
    const size_t kCount = 41;
    for (const Kernel& k : kKernels)
    {
        SCOPED_TRACE(k.name);
        SkinData d(k, kCount, 5);
        GuardedBuffer expected(d.vertices.Size()), actual(d.vertices.Size()), plain(d.vertices.Size());
        Skin(k.scalar, d, expected.Bytes());
        Skin(k.sse, d, actual.Bytes());
        Skin(k.plain, d, plain.Bytes());
        EXPECT_TRUE(FloatsNearlyEqual(actual.Bytes(), expected.Bytes(), d.vertices.Size() / 4));
        // Scalar and SSE may differ by rounding, but the plain name has to reproduce the SSE slot
        // byte for byte.
        EXPECT_EQ(0, std::memcmp(plain.Bytes(), actual.Bytes(), d.vertices.Size()));
        EXPECT_TRUE(actual.UntouchedFrom(d.vertices.Size()));
        EXPECT_TRUE(expected.UntouchedFrom(d.vertices.Size()));
    }
}

// Only whole vertices are read and written: an empty range writes nothing, a range ending inside a
// vertex stops before it.
TEST(SkinningKernels, ExactlyTheWholeVerticesOfTheRangeAreWritten)
{
    for (const Kernel& k : kKernels)
    {
        SCOPED_TRACE(k.name);
        SkinData d(k, 3, 9);
        const size_t size = size_t(SkinVertexSize(k.normals, k.tangents));
        for (SkinKernel kernel : {k.scalar, k.sse})
        {
            GuardedBuffer out(d.vertices.Size());
            kernel(d.bones.Floats(), d.vertices.Bytes(), d.vertices.Bytes(), d.influences.Bytes(), out.Bytes());
            EXPECT_TRUE(out.UntouchedFrom(0)) << "empty range";
            // With 40-byte vertices the range ends at byte 100. The third vertex starts at 80 and
            // is not whole, so everything from 80 on must still be guard bytes.
            kernel(d.bones.Floats(), d.vertices.Bytes(), d.vertices.Bytes() + 2 * size + size / 2,
                   d.influences.Bytes(), out.Bytes());
            EXPECT_TRUE(out.UntouchedFrom(2 * size)) << "two and a half vertices";
            // Shows that the second vertex was written. On a little-endian machine this is the top
            // byte of a float, and 0xCD there would mean a magnitude above 1e8, far beyond what
            // these inputs give.
            EXPECT_NE(out.Bytes()[2 * size - 1], kGuard);
        }
    }
}

TEST(SkinningKernels, AFourBoneRecordWithWeightOneEqualsTheOneBoneResult)
{
    // Rows 0 to 2 and 6 to 8 have the same channels pair by pair, so one set of vertices serves
    // both kernels.
    const Kernel* one[] = {&kKernels[0], &kKernels[1], &kKernels[2]};
    const Kernel* four[] = {&kKernels[6], &kKernels[7], &kKernels[8]};
    for (int c = 0; c < 3; ++c)
    {
        SCOPED_TRACE(four[c]->name);
        SkinData d(*one[c], 5, 13);
        // A four-bone record is 32 bytes: four float weights, then four indices.
        GuardedBuffer records(5 * 32);
        for (int v = 0; v < 5; ++v)
        {
            const float weights[4] = {1, 0, 0, 0};
            uint32_t indices[4] = {0, 2, 4, 6};
            // The first bone is the one the one-bone record names. The others are valid indices
            // with weight 0, so they add only zeros and the blend can be compared exactly.
            std::memcpy(&indices[0], d.influences.Bytes() + 4 * v, 4);
            std::memcpy(records.Bytes() + 32 * v, weights, 16);
            std::memcpy(records.Bytes() + 32 * v + 16, indices, 16);
        }
        for (bool sse : {false, true})
        {
            GuardedBuffer single(d.vertices.Size()), blended(d.vertices.Size());
            Skin(sse ? one[c]->sse : one[c]->scalar, d, single.Bytes());
            (sse ? four[c]->sse : four[c]->scalar)(d.bones.Floats(), d.vertices.Bytes(), d.End(), records.Bytes(),
                                                   blended.Bytes());
            for (size_t i = 0; i < d.vertices.Size() / 4; ++i)
                EXPECT_EQ(ReadFloat(blended.Bytes(), i), ReadFloat(single.Bytes(), i)) << (sse ? "SSE " : "scalar ") << i;
        }
    }
}

TEST(SkinningKernels, TwoWeightedTranslationsBlendAndTheTangentSignSurvives)
{
    // Weights 0.25 and 0.75 of translations by (4, 0, 0) and (0, 4, 0) move the origin to (1, 3, 0);
    // directions are not translated and the tangent's w stays -1.
    GuardedBuffer bones(128), vertex(40), records(16), out(40);
    SetTranslation(bones.Floats(), 4, 0, 0);
    SetTranslation(bones.Floats() + 16, 0, 4, 0);
    // Ten floats, 40 bytes: position (0, 0, 0), normal (0, 1, 0), tangent (1, 0, 0) and its w of
    // -1.
    const float source[10] = {0, 0, 0, 0, 1, 0, 1, 0, 0, -1};
    std::memcpy(vertex.Bytes(), source, sizeof(source));
    // Both weights are exact in binary, so 0.25 * 4 = 1 and 0.75 * 4 = 3 hold without rounding.
    const float weights[2] = {0.25f, 0.75f};
    const uint32_t indices[2] = {0, 1};
    std::memcpy(records.Bytes(), weights, 8);
    std::memcpy(records.Bytes() + 8, indices, 8);
    const float expected[10] = {1, 3, 0, 0, 1, 0, 1, 0, 0, -1};
    for (SkinKernel kernel : {kKernels[5].scalar, kKernels[5].sse})
    {
        kernel(bones.Floats(), vertex.Bytes(), vertex.Bytes() + 40, records.Bytes(), out.Bytes());
        for (int i = 0; i < 10; ++i)
            EXPECT_EQ(ReadFloat(out.Bytes(), i), expected[i]) << i;
    }
    // Random bones with the tangent kernels of every bone count: w is copied, not transformed.
    for (const Kernel* k : {&kKernels[2], &kKernels[5], &kKernels[8]})
    {
        SkinData d(*k, 6, 21);
        for (int v = 0; v < 6; ++v)
        {
            const float w = -1.0f;
            // The tangent's w is float 9 of the vertex, at byte 36; this replaces the random value
            // there.
            std::memcpy(d.vertices.Bytes() + 40 * v + 36, &w, 4);
        }
        for (SkinKernel kernel : {k->scalar, k->sse})
        {
            GuardedBuffer skinned(d.vertices.Size());
            Skin(kernel, d, skinned.Bytes());
            for (int v = 0; v < 6; ++v)
                EXPECT_EQ(ReadFloat(skinned.Bytes(), 10 * v + 9), -1.0f) << k->name << " vertex " << v;
        }
    }
}

TEST(SkinningKernels, SkinningInPlaceEqualsSkinningIntoAnotherBuffer)
{
    for (const Kernel& k : kKernels)
    {
        SCOPED_TRACE(k.name);
        for (SkinKernel kernel : {k.scalar, k.sse})
        {
            // Built anew for each kernel, because skinning in place overwrites the vertices.
            SkinData d(k, 17, 31);
            GuardedBuffer separate(d.vertices.Size());
            // Has to run before the in-place call, while the source vertices are still intact.
            Skin(kernel, d, separate.Bytes());
            Skin(kernel, d, d.vertices.Bytes());
            EXPECT_EQ(0, std::memcmp(d.vertices.Bytes(), separate.Bytes(), d.vertices.Size()));
        }
    }
}

// Vertices, records and output end where memory ends: a kernel that loads or stores beyond the last
// vertex faults.
TEST(SkinningKernels, NothingBeyondTheLastVertexIsReadOrWritten)
{
    // Four vertices of whole floats take a multiple of 16 bytes, and so do four records, so the
    // page-end buffers also start 16-byte aligned, as the SSE forms are given elsewhere.
    const size_t kCount = 4;
    for (const Kernel& k : kKernels)
    {
        SCOPED_TRACE(k.name);
        SkinData d(k, kCount, 37);
        const size_t bytes = d.vertices.Size(), records = d.influences.Size();
        PageEndBuffer vertices(bytes), influences(records), out(bytes);
        std::memcpy(vertices.Bytes(), d.vertices.Bytes(), bytes);
        std::memcpy(influences.Bytes(), d.influences.Bytes(), records);
        GuardedBuffer expected(bytes);
        // The reference comes from the ordinary buffers in d; the copies at the page ends hold the
        // same bytes.
        Skin(k.scalar, d, expected.Bytes());
        for (SkinKernel kernel : {k.scalar, k.sse})
        {
            kernel(d.bones.Floats(), vertices.Bytes(), vertices.Bytes() + bytes, influences.Bytes(), out.Bytes());
            EXPECT_TRUE(FloatsNearlyEqual(out.Bytes(), expected.Bytes(), bytes / 4));
        }
    }
}

TEST(SkinningKernels, KernelsAreFoundByBoneCountAndChannels)
{
    for (const Kernel& k : kKernels)
        EXPECT_EQ(GetSkinKernel(k.bones, k.normals, k.tangents), k.plain) << k.name;
    // Three bones, or tangents without normals, have no kernel: the lookup returns null, which a
    // caller has to check before calling.
    EXPECT_EQ(GetSkinKernel(3, true, false), nullptr);
    EXPECT_EQ(GetSkinKernel(4, false, true), nullptr);
}
