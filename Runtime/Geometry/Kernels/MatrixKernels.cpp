/*
 * Multiplies, transposes and copies 4x4 float matrices, in a scalar form and, where SSE is built
 * in, a register form. The plain names only choose: they test the pointers' alignment on each call
 * and hand the work to one of the two. Products and transposes are completed in local arrays or
 * registers before they are stored, which is what lets an output be one of its inputs.
 */
#include "Runtime/Geometry/Kernels/MatrixKernels.h"

#include <cstdint>
#include <cstring>

#include "Runtime/Geometry/Kernels/KernelsSSE.h"

void CopyMatrixScalar(const float* source, float* destination)
{
    // memmove, because source and destination may be the same storage, which memcpy does not
    // allow.
    std::memmove(destination, source, 16 * sizeof(float));
}

void Matrix4x4TransposeScalar(const float* source, float* destination)
{
    float result[16];
    // Element (row, column) lands at (column, row): source[4], row 0 of column 1, goes to
    // result[1]. Writing straight to destination would overwrite elements still to be read when
    // both are the same array.
    for (int column = 0; column < 4; ++column)
        for (int row = 0; row < 4; ++row)
            result[column + 4 * row] = source[row + 4 * column];
    std::memcpy(destination, result, sizeof(result));
}

void Matrix4x4MultiplyScalar(const float* a, const float* b, float* out)
{
    float result[16];
    for (int column = 0; column < 4; ++column)
    {
        const float* bc = b + 4 * column;
        for (int row = 0; row < 4; ++row)
            result[row + 4 * column] = a[row] * bc[0] + a[row + 4] * bc[1] + a[row + 8] * bc[2] + a[row + 12] * bc[3];
    }
    std::memcpy(out, result, sizeof(result));
}

void Matrix4x4ChainProductsScalar(const float* base, const float* a, const float* b, float* out, size_t count)
{
    for (size_t i = 0; i < count; ++i)
    {
        float product[16];
        // Float rounding depends on the grouping, so a[i] * b[i] comes first here and in the SSE
        // form alike.
        Matrix4x4MultiplyScalar(a + 16 * i, b + 16 * i, product);
        Matrix4x4MultiplyScalar(base, product, out + 16 * i);
    }
}

#if NERRA_KERNELS_SSE

using namespace KernelsSSE;

namespace
{
    // a times each column of b.
    inline Columns Multiply(const Columns& a, const Columns& b)
    {
        return {Transform4(a, Splat<0>(b.c0), Splat<1>(b.c0), Splat<2>(b.c0), Splat<3>(b.c0)),
                Transform4(a, Splat<0>(b.c1), Splat<1>(b.c1), Splat<2>(b.c1), Splat<3>(b.c1)),
                Transform4(a, Splat<0>(b.c2), Splat<1>(b.c2), Splat<2>(b.c2), Splat<3>(b.c2)),
                Transform4(a, Splat<0>(b.c3), Splat<1>(b.c3), Splat<2>(b.c3), Splat<3>(b.c3))};
    }

    inline bool Aligned(const float* p)
    {
        // The low four address bits are zero only at multiples of 16: 0x1040 passes, 0x1048 does
        // not.
        return (reinterpret_cast<uintptr_t>(p) & 15u) == 0;
    }
}

void CopyMatrixSSE(const float* source, float* destination)
{
    StoreColumns(LoadColumns(source), destination);
}

void Matrix4x4TransposeSSE(const float* source, float* destination)
{
    __m128 c0 = _mm_load_ps(source), c1 = _mm_load_ps(source + 4);
    __m128 c2 = _mm_load_ps(source + 8), c3 = _mm_load_ps(source + 12);
    _MM_TRANSPOSE4_PS(c0, c1, c2, c3);
    _mm_store_ps(destination, c0);
    _mm_store_ps(destination + 4, c1);
    _mm_store_ps(destination + 8, c2);
    _mm_store_ps(destination + 12, c3);
}

void Matrix4x4MultiplySSE(const float* a, const float* b, float* out)
{
    StoreColumns(Multiply(LoadColumns(a), LoadColumns(b)), out);
}

void Matrix4x4ChainProductsSSE(const float* base, const float* a, const float* b, float* out, size_t count)
{
    // Held in registers for the whole loop, so base is read once, before the first store to out.
    const Columns m = LoadColumns(base);
    for (size_t i = 0; i < count; ++i)
    {
        const Columns product = Multiply(LoadColumns(a + 16 * i), LoadColumns(b + 16 * i));
        StoreColumns(Multiply(m, product), out + 16 * i);
    }
}

void CopyMatrix(const float* source, float* destination)
{
    // Aligned loads and stores can fault on a misaligned address, so a single unaligned pointer
    // sends the whole call to the scalar form.
    if (Aligned(source) && Aligned(destination))
        CopyMatrixSSE(source, destination);
    else
        CopyMatrixScalar(source, destination);
}

void Matrix4x4Transpose(const float* source, float* destination)
{
    if (Aligned(source) && Aligned(destination))
        Matrix4x4TransposeSSE(source, destination);
    else
        Matrix4x4TransposeScalar(source, destination);
}

void Matrix4x4Multiply(const float* a, const float* b, float* out)
{
    if (Aligned(a) && Aligned(b) && Aligned(out))
        Matrix4x4MultiplySSE(a, b, out);
    else
        Matrix4x4MultiplyScalar(a, b, out);
}

void Matrix4x4ChainProducts(const float* base, const float* a, const float* b, float* out, size_t count)
{
    // Testing the array starts is enough: matrices lie 64 bytes apart, a multiple of 16, so later
    // ones share the first one's alignment.
    if (Aligned(base) && Aligned(a) && Aligned(b) && Aligned(out))
        Matrix4x4ChainProductsSSE(base, a, b, out, count);
    else
        Matrix4x4ChainProductsScalar(base, a, b, out, count);
}

#else

// Without SSE the plain names forward to the scalar forms and test no alignment.
void CopyMatrix(const float* source, float* destination) { CopyMatrixScalar(source, destination); }
void Matrix4x4Transpose(const float* source, float* destination) { Matrix4x4TransposeScalar(source, destination); }
void Matrix4x4Multiply(const float* a, const float* b, float* out) { Matrix4x4MultiplyScalar(a, b, out); }
void Matrix4x4ChainProducts(const float* base, const float* a, const float* b, float* out, size_t count)
{
    Matrix4x4ChainProductsScalar(base, a, b, out, count);
}

#endif
