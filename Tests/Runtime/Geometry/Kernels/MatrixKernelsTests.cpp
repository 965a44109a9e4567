/*
 * Runs the 4x4 matrix kernels (copy, transpose, multiply and chain product) through a table of
 * function pointers, so that one test body covers the scalar form, the SSE form where it is built,
 * and the plain dispatching name. Small integer matrices are compared with products worked by
 * hand, and random ones are compared between the scalar and SSE forms within rounding. Aliased
 * outputs, an empty chain and unaligned matrices have tests of their own. Matrices are
 * column-major throughout: row r, column c is at index 4 * c + r.
 */
#include "Runtime/Geometry/Kernels/MatrixKernels.h"
#include "Tests/Runtime/Geometry/Kernels/KernelTestSupport.h"

#include <gtest/gtest.h>

#include <vector>

using namespace KernelTest;

namespace
{
    typedef void (*UnaryKernel)(const float*, float*);
    typedef void (*MultiplyKernel)(const float*, const float*, float*);
    // Arguments are base, a, b, out and count: out[i] = base * a[i] * b[i], with one base for the
    // whole run and 16 floats per matrix.
    typedef void (*ChainKernel)(const float*, const float*, const float*, float*, size_t);

    struct Forms
    {
        const char* name;
        UnaryKernel copy;
        UnaryKernel transpose;
        MultiplyKernel multiply;
        ChainKernel chain;
    };

    // The order matters: the SSE comparison below takes entry 0 as scalar and entry 1 as SSE.
    // Without SSE, entry 1 is the dispatch row, and that test is compiled out by the same macro.
    const Forms kForms[] = {
        {"scalar", CopyMatrixScalar, Matrix4x4TransposeScalar, Matrix4x4MultiplyScalar, Matrix4x4ChainProductsScalar},
#if NERRA_KERNELS_SSE
        {"SSE", CopyMatrixSSE, Matrix4x4TransposeSSE, Matrix4x4MultiplySSE, Matrix4x4ChainProductsSSE},
#endif
        {"dispatch", CopyMatrix, Matrix4x4Transpose, Matrix4x4Multiply, Matrix4x4ChainProducts},
    };

    // Rows as written, stored column-major.
    void FromRows(const float (&rows)[4][4], float* out)
    {
        // The 10, 20, 30 in the last column of kTranslate land at out[12], out[13] and out[14].
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c)
                out[4 * c + r] = rows[r][c];
    }

    const float kTranslate[4][4] = {{1, 0, 0, 10}, {0, 1, 0, 20}, {0, 0, 1, 30}, {0, 0, 0, 1}};
    const float kScale[4][4] = {{2, 0, 0, 0}, {0, 3, 0, 0}, {0, 0, 4, 0}, {0, 0, 0, 1}};
    // Turns x into y and y into -x.
    const float kTurn[4][4] = {{0, -1, 0, 0}, {1, 0, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
}

TEST(MatrixKernels, EveryFormGivesTheWorkedProducts)
{
    // The SSE forms are called directly on these arrays, hence the 16-byte alignment; only the
    // plain names are tested on unaligned data.
    alignas(16) float t[16], s[16], turn[16], out[16], expected[16];
    FromRows(kTranslate, t);
    FromRows(kScale, s);
    FromRows(kTurn, turn);
    // t * s scales first, then translates; column j of the product is t times column j of s.
    const float ts[4][4] = {{2, 0, 0, 10}, {0, 3, 0, 20}, {0, 0, 4, 30}, {0, 0, 0, 1}};
    FromRows(ts, expected);
    // t * turn * s: scale, turn, translate.
    const float chain[4][4] = {{0, -3, 0, 10}, {2, 0, 0, 20}, {0, 0, 4, 30}, {0, 0, 0, 1}};
    // Column 0 of the chain: s makes the x axis (2, 0, 0) and turn carries it to (0, 2, 0). Column
    // 1: (0, 3, 0) becomes (-3, 0, 0).
    float chainExpected[16];
    FromRows(chain, chainExpected);
    // The inputs are small integers, so products and sums are exact in float and every form can be
    // held to EXPECT_EQ.
    for (const Forms& f : kForms)
    {
        SCOPED_TRACE(f.name);
        f.multiply(t, s, out);
        for (int i = 0; i < 16; ++i)
            EXPECT_EQ(out[i], expected[i]) << i;
        f.chain(t, turn, s, out, 1);
        for (int i = 0; i < 16; ++i)
            EXPECT_EQ(out[i], chainExpected[i]) << i;
        // Transposing moves index 4 * c + r to 4 * r + c, so the translation at 12, 13 and 14 goes
        // to 3, 7 and 11.
        f.transpose(t, out);
        EXPECT_EQ(out[3], 10.0f);
        EXPECT_EQ(out[7], 20.0f);
        EXPECT_EQ(out[11], 30.0f);
        EXPECT_EQ(out[12], 0.0f);
        f.copy(turn, out);
        EXPECT_EQ(0, std::memcmp(out, turn, sizeof(out)));
    }
}

#if NERRA_KERNELS_SSE
TEST(MatrixKernels, SSEFormsEqualTheScalarFormsOnRandomAlignedData)
{
    std::mt19937 random(7);
    // An odd count leaves a remainder for a chain loop that takes matrices in pairs or fours.
    const size_t kCount = 23;
    GuardedBuffer base(64), a(64 * kCount), b(64 * kCount);
    FillRandom(base.Floats(), 16, random);
    FillRandom(a.Floats(), 16 * kCount, random);
    FillRandom(b.Floats(), 16 * kCount, random);

    const Forms& scalarForms = kForms[0];
    const Forms& sseForms = kForms[1];
    // Runs one call through both forms into fresh buffers. floats is how many the call should
    // write; the buffers have room for 23 matrices even when one is written, so a store beyond the
    // first also shows.
    auto compare = [&](const char* name, auto run, size_t floats) {
        SCOPED_TRACE(name);
        GuardedBuffer expected(64 * kCount), actual(64 * kCount);
        run(scalarForms, expected.Floats());
        run(sseForms, actual.Floats());
        EXPECT_TRUE(FloatsNearlyEqual(actual.Floats(), expected.Floats(), floats));
        EXPECT_TRUE(actual.UntouchedFrom(4 * floats));
    };
    compare("copy", [&](const Forms& f, float* out) { f.copy(a.Floats(), out); }, 16);
    compare("transpose", [&](const Forms& f, float* out) { f.transpose(a.Floats(), out); }, 16);
    compare("multiply", [&](const Forms& f, float* out) { f.multiply(a.Floats(), b.Floats(), out); }, 16);
    compare("chain", [&](const Forms& f, float* out) { f.chain(base.Floats(), a.Floats(), b.Floats(), out, kCount); },
            16 * kCount);
}
#endif

// Each form is compared with its own separate result, so bytes must match. A kernel that stored a
// column before loading all it still needs from the input would fail.
TEST(MatrixKernels, AliasedOutputsEqualSeparateOnes)
{
    std::mt19937 random(11);
    const size_t kCount = 9;
    alignas(16) float base[16], a[16 * kCount], b[16 * kCount];
    FillRandom(base, 16, random);
    FillRandom(a, 16 * kCount, random);
    FillRandom(b, 16 * kCount, random);
    for (const Forms& f : kForms)
    {
        SCOPED_TRACE(f.name);
        alignas(16) float separate[16 * kCount], aliased[16 * kCount];

        f.multiply(a, b, separate);
        std::memcpy(aliased, a, 64);
        f.multiply(aliased, b, aliased);
        EXPECT_EQ(0, std::memcmp(aliased, separate, 64)) << "out = a";
        std::memcpy(aliased, b, 64);
        f.multiply(a, aliased, aliased);
        EXPECT_EQ(0, std::memcmp(aliased, separate, 64)) << "out = b";
        std::memcpy(aliased, a, 64);
        f.multiply(aliased, aliased, aliased);
        // Recomputed as a * a, since separate still held a * b.
        f.multiply(a, a, separate);
        EXPECT_EQ(0, std::memcmp(aliased, separate, 64)) << "out = a = b";

        f.chain(base, a, b, separate, kCount);
        std::memcpy(aliased, a, sizeof(aliased));
        f.chain(base, aliased, b, aliased, kCount);
        EXPECT_EQ(0, std::memcmp(aliased, separate, sizeof(aliased))) << "chain out = a";

        f.transpose(a, separate);
        std::memcpy(aliased, a, 64);
        f.transpose(aliased, aliased);
        EXPECT_EQ(0, std::memcmp(aliased, separate, 64)) << "transpose in place";
    }
}

TEST(MatrixKernels, AnEmptyChainWritesNothing)
{
    alignas(16) float base[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    for (const Forms& f : kForms)
    {
        // The data bytes start as guard bytes too, so checking from offset 0 catches a write
        // anywhere.
        GuardedBuffer out(64);
        f.chain(base, base, base, out.Floats(), 0);
        EXPECT_TRUE(out.UntouchedFrom(0)) << f.name;
    }
}

// The plain names take matrices at any float alignment (script memory, packed records) and give the
// same products.
TEST(MatrixKernels, PlainNamesAcceptUnalignedMatrices)
{
    std::mt19937 random(3);
    // The extra float lets the matrices start 4 bytes into the block, off a 16-byte boundary when
    // the allocator returns 16-byte aligned memory. a, b and out have room for two matrices each
    // and base for one.
    std::vector<float> storage(16 * 8 + 1);
    FillRandom(storage.data(), storage.size(), random);
    float* a = storage.data() + 1;
    float* b = a + 32;
    float* base = b + 32;
    float* out = base + 16;
    alignas(16) float expected[32];
    Matrix4x4MultiplyScalar(a, b, expected);
    Matrix4x4Multiply(a, b, out);
    EXPECT_TRUE(FloatsNearlyEqual(out, expected, 16));
    Matrix4x4ChainProductsScalar(base, a, b, expected, 2);
    Matrix4x4ChainProducts(base, a, b, out, 2);
    EXPECT_TRUE(FloatsNearlyEqual(out, expected, 32));
    Matrix4x4TransposeScalar(a, expected);
    Matrix4x4Transpose(a, out);
    EXPECT_TRUE(FloatsNearlyEqual(out, expected, 16));
    CopyMatrix(a, out);
    EXPECT_EQ(0, std::memcmp(out, a, 64));
}
