#pragma once
// Lane arithmetic of the animation runtime: float4, xform and quaternions. Every operation is written
// out in a fixed order of single-precision steps, and the kintra target compiles its users with
// -ffp-contract=off and without fast-math, so the results have the same bits on every machine and
// compiler. Only the power function (libm) may differ in its last bits.
//
// The reciprocal and reciprocal square root start from an estimate of our own (a 128-entry segment
// table over the exponent's parity and the leading mantissa bits, at least 14 correct bits) and
// refine it by exactly two Newton-Raphson steps: the hardware estimate instructions differ between
// processor vendors, so they cannot give the same bits everywhere.

#include <bit>
#include <cmath>
#include <cstdint>

#include "Runtime/Animation/kintra/VectorMathTables.h"

namespace kintra
{
    // The largest finite float: the reciprocal clamps to it, so the reciprocal of zero is finite.
    inline constexpr float kFloatMax = 3.40282347e38f;

    struct alignas(16) float4
    {
        float x, y, z, w;

        float4() = default;
        constexpr float4(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}
        explicit constexpr float4(float s) : x(s), y(s), z(s), w(s) {}
    };

    inline float4 operator+(const float4& a, const float4& b) { return float4(a.x + b.x, a.y + b.y, a.z + b.z, a.w + b.w); }
    inline float4 operator-(const float4& a, const float4& b) { return float4(a.x - b.x, a.y - b.y, a.z - b.z, a.w - b.w); }
    inline float4 operator*(const float4& a, const float4& b) { return float4(a.x * b.x, a.y * b.y, a.z * b.z, a.w * b.w); }
    inline float4 operator*(float s, const float4& a) { return float4(s * a.x, s * a.y, s * a.z, s * a.w); }
    inline float4 operator*(const float4& a, float s) { return float4(a.x * s, a.y * s, a.z * s, a.w * s); }
    inline float4 operator-(const float4& a) { return float4(-a.x, -a.y, -a.z, -a.w); }
    inline float4& operator+=(float4& a, const float4& b) { return a = a + b; }

    // The horizontal sums add the lanes in order x, y, z, w.
    inline float dot(const float4& a, const float4& b) { return ((a.x * b.x + a.y * b.y) + a.z * b.z) + a.w * b.w; }
    inline float dot3(const float4& a, const float4& b) { return (a.x * b.x + a.y * b.y) + a.z * b.z; }
    // Fourth lane 0.
    inline float4 cross(const float4& a, const float4& b)
    {
        return float4(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x, 0.0f);
    }

    inline float4 abs(const float4& a) { return float4(std::fabs(a.x), std::fabs(a.y), std::fabs(a.z), std::fabs(a.w)); }
    // +1 or -1 per lane from the sign bit: -0 gives -1.
    inline float sgn(float a) { return std::signbit(a) ? -1.0f : 1.0f; }
    inline float4 sgn(const float4& a) { return float4(sgn(a.x), sgn(a.y), sgn(a.z), sgn(a.w)); }
    // Single-precision power per lane (libm).
    inline float4 pow(const float4& a, float e)
    {
        return float4(std::pow(a.x, e), std::pow(a.y, e), std::pow(a.z, e), std::pow(a.w, e));
    }

    namespace detail
    {
        inline float FloatFromBits(uint32_t bits) { return std::bit_cast<float>(bits); }
        // 2^n for n in [-126, 127].
        inline float PowerOfTwo(int n) { return FloatFromBits(uint32_t(127 + n) << 23); }
        // The mantissa of a normal float as a value in [1, 2).
        inline float Mantissa(uint32_t bits) { return FloatFromBits((bits & 0x007FFFFFu) | 0x3F800000u); }
        inline float QuietNaN() { return FloatFromBits(0x7FC00000u); }
        inline float ClampToFinite(float v) { return v > kFloatMax ? kFloatMax : (v < -kFloatMax ? -kFloatMax : v); }

        // bits: a positive normal float. x = M * 4^k with M in [1, 4).
        inline float RsqrtEstimateNormal(uint32_t bits)
        {
            const int e = int(bits >> 23) - 127;
            const int k = e >> 1;
            const float* segment = kRsqrtSegments[((e & 1) << 6) | int((bits >> 17) & 63u)];
            return (segment[0] + segment[1] * Mantissa(bits)) * PowerOfTwo(-k);
        }

        // y (3 - x y y) / 2; x y first, so that nothing passes through the subnormal range.
        inline float RsqrtSteps(float x, float y)
        {
            y = y * (1.5f - 0.5f * ((x * y) * y));
            y = y * (1.5f - 0.5f * ((x * y) * y));
            return y;
        }

        // bits: a normal float of either sign. |x| = m * 2^e with m in [1, 2).
        inline float RecipEstimateNormal(uint32_t bits)
        {
            const int e = int((bits >> 23) & 0xFFu) - 127;
            const int half = e >> 1;
            const float* segment = kRecipSegments[(bits >> 16) & 127u];
            // Two scalings, so that 2^-e may lie below the normal range.
            const float estimate = (segment[0] + segment[1] * Mantissa(bits)) * PowerOfTwo(-half) * PowerOfTwo(half - e);
            return (bits & 0x80000000u) != 0 ? -estimate : estimate;
        }

        inline float RecipSteps(float x, float y)
        {
            y = ClampToFinite(y);
            y = ClampToFinite(y * (2.0f - x * y));
            y = ClampToFinite(y * (2.0f - x * y));
            return y;
        }

        // Zeros, subnormals, infinities and NaN.
        inline float RsqrtEstimateOutsideNormals(float x)
        {
            if (std::isnan(x) || (x < 0.0f))
                return QuietNaN();
            if (x == 0.0f)
                return std::signbit(x) ? -INFINITY : INFINITY;
            if (std::isinf(x))
                return 0.0f;
            // Subnormal: scaled into the normal range exactly.
            return RsqrtEstimateNormal(std::bit_cast<uint32_t>(x * 0x1p24f)) * 0x1p12f;
        }

        [[gnu::noinline]] inline float RsqrtOutsideNormals(float x)
        {
            if (std::isnan(x) || x < 0.0f || x == 0.0f || std::isinf(x))
                return RsqrtEstimateOutsideNormals(x);
            const float scaled = x * 0x1p24f;
            return RsqrtSteps(scaled, RsqrtEstimateNormal(std::bit_cast<uint32_t>(scaled))) * 0x1p12f;
        }

        inline float RecipEstimateOutsideNormals(float x)
        {
            if (std::isnan(x))
                return QuietNaN();
            if (x == 0.0f)
                return std::signbit(x) ? -INFINITY : INFINITY;
            if (std::isinf(x))
                return std::signbit(x) ? -0.0f : 0.0f;
            // Subnormal: the reciprocal may lie beyond the finite range.
            return RecipEstimateNormal(std::bit_cast<uint32_t>(x * 0x1p24f)) * 0x1p24f;
        }

        [[gnu::noinline]] inline float RecipOutsideNormals(float x)
        {
            if (std::isnan(x) || std::isinf(x))
                return RecipEstimateOutsideNormals(x);
            return RecipSteps(x, RecipEstimateOutsideNormals(x));
        }

        inline bool IsPositiveNormal(uint32_t bits) { return bits - 0x00800000u < 0x7F000000u; }
    }

    // The table estimate alone.
    inline float rsqrt_estimate(float x)
    {
        const uint32_t bits = std::bit_cast<uint32_t>(x);
        return detail::IsPositiveNormal(bits) ? detail::RsqrtEstimateNormal(bits) : detail::RsqrtEstimateOutsideNormals(x);
    }

    inline float recip_estimate(float x)
    {
        const uint32_t bits = std::bit_cast<uint32_t>(x);
        return detail::IsPositiveNormal(bits & 0x7FFFFFFFu) ? detail::RecipEstimateNormal(bits)
                                                            : detail::RecipEstimateOutsideNormals(x);
    }

    // 1 / sqrt(x): NaN for a negative x, infinite for a zero.
    inline float rsqrt(float x)
    {
        const uint32_t bits = std::bit_cast<uint32_t>(x);
        if (detail::IsPositiveNormal(bits))
            return detail::RsqrtSteps(x, detail::RsqrtEstimateNormal(bits));
        return detail::RsqrtOutsideNormals(x);
    }

    // 1 / x with the estimate and each step clamped to the finite range: recip(+-0) = +-kFloatMax.
    inline float recip(float x)
    {
        const uint32_t bits = std::bit_cast<uint32_t>(x);
        if (detail::IsPositiveNormal(bits & 0x7FFFFFFFu))
            return detail::RecipSteps(x, detail::RecipEstimateNormal(bits));
        return detail::RecipOutsideNormals(x);
    }

    inline float4 recip(const float4& a) { return float4(recip(a.x), recip(a.y), recip(a.z), recip(a.w)); }

    // No guard for a zero length: the result is then not finite.
    inline float4 normalize(const float4& v) { return v * rsqrt(dot(v, v)); }

    // Quaternions (x, y, z, w). The Hamilton product; the parent's rotation stands on the left.
    inline float4 quatMul(const float4& a, const float4& b)
    {
        return float4(a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y,
            a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x,
            a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w,
            a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z);
    }

    inline float4 quatConj(const float4& q) { return float4(-q.x, -q.y, -q.z, q.w); }
    inline float4 quatIdentity() { return float4(0.0f, 0.0f, 0.0f, 1.0f); }

    // (2w^2 - 1) v + 2 (u.v) u + 2w (u x v) with u the vector part, used as is for a non-unit q.
    // The fourth lane of v is kept.
    inline float4 quatRotate(const float4& q, const float4& v)
    {
        const float a = 2.0f * q.w * q.w - 1.0f;
        const float d = 2.0f * dot3(q, v);
        const float b = 2.0f * q.w;
        const float4 c = cross(q, v);
        return float4(a * v.x + d * q.x + b * c.x, a * v.y + d * q.y + b * c.y, a * v.z + d * q.z + b * c.z, v.w);
    }

    // The vector part scaled by the weight, the scalar part kept, normalised.
    inline float4 quatWeight(const float4& q, float weight)
    {
        return normalize(float4(q.x * weight, q.y * weight, q.z * weight, q.w));
    }

    // The rotation about y alone.
    inline float4 quatHeading(const float4& q) { return normalize(float4(0.0f, q.y, 0.0f, q.w)); }

    struct alignas(16) xform
    {
        float4 t;
        float4 q;
        float4 s;
    };

    inline xform xformIdentity()
    {
        return xform{float4(0.0f), quatIdentity(), float4(1.0f)};
    }

    // The child's global transform from its parent's global P and its own local L; all four lanes
    // of t and s take part.
    inline xform xformMul(const xform& p, const xform& l)
    {
        return xform{p.t + quatRotate(p.q, p.s * l.t), normalize(quatMul(p.q, l.q)), p.s * l.s};
    }

    // The child's local transform from its parent's global P and its own global G.
    inline xform xformInvMul(const xform& p, const xform& g)
    {
        const float4 inverseScale = recip(p.s);
        const float4 inverseRotation = quatConj(p.q);
        return xform{quatRotate(inverseRotation, g.t - p.t) * inverseScale, normalize(quatMul(inverseRotation, g.q)),
            g.s * inverseScale};
    }

    inline xform xformInverse(const xform& a)
    {
        const float4 inverseScale = recip(a.s);
        const float4 inverseRotation = quatConj(a.q);
        return xform{-quatRotate(inverseRotation, a.t) * inverseScale, inverseRotation, inverseScale};
    }

    // The transform taken to the power a: t scaled, the rotation weighted, |s|^a keeping s's signs.
    inline xform xformWeight(const xform& x, float a)
    {
        return xform{a * x.t, quatWeight(x.q, a), sgn(x.s) * pow(abs(x.s), a)};
    }

    // The mirror image across the x = 0 plane.
    inline xform xformMirror(const xform& x)
    {
        return xform{float4(-x.t.x, x.t.y, x.t.z, x.t.w), float4(x.q.x, -x.q.y, -x.q.z, x.q.w), x.s};
    }
}
