#pragma once
// Register helpers shared by the SSE forms of the kernels; included by their source files only.

#include "Runtime/Geometry/Kernels/MatrixKernels.h"

#if NERRA_KERNELS_SSE
#include <emmintrin.h>

#include <cstdint>

namespace KernelsSSE
{
    template<int Lane>
    inline __m128 Splat(__m128 v)
    {
        return _mm_shuffle_ps(v, v, _MM_SHUFFLE(Lane, Lane, Lane, Lane));
    }

    // The four columns of a 16-byte aligned matrix.
    struct Columns
    {
        __m128 c0, c1, c2, c3;
    };

    inline Columns LoadColumns(const float* m)
    {
        return {_mm_load_ps(m), _mm_load_ps(m + 4), _mm_load_ps(m + 8), _mm_load_ps(m + 12)};
    }

    inline void StoreColumns(const Columns& m, float* out)
    {
        _mm_store_ps(out, m.c0);
        _mm_store_ps(out + 4, m.c1);
        _mm_store_ps(out + 8, m.c2);
        _mm_store_ps(out + 12, m.c3);
    }

    // m * (x, y, z, w) with x, y, z and w splatted, summed in the scalar forms' order.
    inline __m128 Transform4(const Columns& m, __m128 x, __m128 y, __m128 z, __m128 w)
    {
        __m128 r = _mm_add_ps(_mm_mul_ps(m.c0, x), _mm_mul_ps(m.c1, y));
        r = _mm_add_ps(r, _mm_mul_ps(m.c2, z));
        return _mm_add_ps(r, _mm_mul_ps(m.c3, w));
    }

    // m * (x, y, z, 1); lane 3 is not meaningful.
    inline __m128 TransformPoint(const Columns& m, __m128 x, __m128 y, __m128 z)
    {
        __m128 r = _mm_add_ps(_mm_mul_ps(m.c0, x), _mm_mul_ps(m.c1, y));
        r = _mm_add_ps(r, _mm_mul_ps(m.c2, z));
        return _mm_add_ps(r, m.c3);
    }

    // m's 3x3 times (x, y, z); lane 3 is not meaningful.
    inline __m128 TransformVector(const Columns& m, __m128 x, __m128 y, __m128 z)
    {
        __m128 r = _mm_add_ps(_mm_mul_ps(m.c0, x), _mm_mul_ps(m.c1, y));
        return _mm_add_ps(r, _mm_mul_ps(m.c2, z));
    }

    // (v0, v1, v2, lane 0 of w), bit for bit.
    inline __m128 WithLane3(__m128 v, __m128 w)
    {
        const __m128 high = _mm_shuffle_ps(v, w, _MM_SHUFFLE(0, 0, 2, 2));
        return _mm_shuffle_ps(v, high, _MM_SHUFFLE(2, 0, 1, 0));
    }

    // (v2, n0, n1, n2): the tail of a position followed by a normal.
    inline __m128 PositionTailAndNormal(__m128 v, __m128 n)
    {
        const __m128 zn = _mm_unpacklo_ps(_mm_movehl_ps(v, v), n);
        return _mm_shuffle_ps(zn, n, _MM_SHUFFLE(2, 1, 1, 0));
    }

    // Three floats; reads nothing beyond them.
    inline __m128 Load3(const float* p)
    {
        return _mm_movelh_ps(_mm_loadl_pi(_mm_setzero_ps(), reinterpret_cast<const __m64*>(p)), _mm_load_ss(p + 2));
    }

    // Lanes 0 to 2; writes nothing beyond them.
    inline void Store3(float* p, __m128 v)
    {
        _mm_storel_pi(reinterpret_cast<__m64*>(p), v);
        _mm_store_ss(p + 2, _mm_movehl_ps(v, v));
    }

    inline void Prefetch(const void* p, ptrdiff_t ahead)
    {
        _mm_prefetch(static_cast<const char*>(p) + ahead, _MM_HINT_T0);
    }
}
#endif
