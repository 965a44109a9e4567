#pragma once
// 4x4 matrix kernels over plain float arrays: 16 floats, column-major (element (row r, column c) at
// index 4c + r), translation in the fourth column, vectors as columns.
//
// Each kernel has a scalar form, which defines the arithmetic, and on x86-64 an SSE form that loads and
// stores with aligned accesses (every matrix 16-byte aligned). The plain names pick the SSE form when
// every matrix they are given is 16-byte aligned and the scalar form otherwise; both give the same
// results. None of them checks its arguments.

#include <cstddef>

#if defined(__SSE2__)
#define NERRA_KERNELS_SSE 1
#endif

// destination = source; source may be destination.
void CopyMatrix(const float* source, float* destination);
// destination = transpose of source; source may be destination.
void Matrix4x4Transpose(const float* source, float* destination);
// out = a * b (column j of out = a * column j of b). Both inputs are read whole before out is written,
// so out may be a or b.
void Matrix4x4Multiply(const float* a, const float* b, float* out);
// out[i] = base * a[i] * b[i] for i < count, 16 floats apart; a[i] * b[i] is formed first. a[i] and
// b[i] are read whole before out[i] is written, so out may be the same array as a (or b).
void Matrix4x4ChainProducts(const float* base, const float* a, const float* b, float* out, size_t count);

void CopyMatrixScalar(const float* source, float* destination);
void Matrix4x4TransposeScalar(const float* source, float* destination);
void Matrix4x4MultiplyScalar(const float* a, const float* b, float* out);
void Matrix4x4ChainProductsScalar(const float* base, const float* a, const float* b, float* out, size_t count);

#if NERRA_KERNELS_SSE
// Every matrix 16-byte aligned.
void CopyMatrixSSE(const float* source, float* destination);
void Matrix4x4TransposeSSE(const float* source, float* destination);
void Matrix4x4MultiplySSE(const float* a, const float* b, float* out);
void Matrix4x4ChainProductsSSE(const float* base, const float* a, const float* b, float* out, size_t count);
#endif
