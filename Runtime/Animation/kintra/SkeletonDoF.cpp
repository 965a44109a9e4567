/*
 * Converts a node's local rotation to three scaled angles and back. Reading strips the joint's pre
 * and post rotations from q, splits the rest into angles by the axes type, and divides them by the
 * limits; writing runs the same steps the other way. Types other than Euler work on tangents of
 * half angles, that is, on a quaternion's x, y and z divided by its w. Nodes without axes skip
 * frame and limits and use that tangent vector directly.
 */
#include "Runtime/Animation/kintra/SkeletonDoF.h"

#include <cmath>

namespace kintra
{
namespace skeleton
{
    namespace
    {
        constexpr float kHalfPi = 1.57079637f;
        // |sin y| of the Euler decomposition from which y is taken as +-pi/2 and z as 0.
        constexpr float kEulerPole = 0.499998987f;
        constexpr float kHalfAngleMin = -1.57079542f;
        constexpr float kHalfAngleMax = 1.57079732f;

        // Negative angles are scaled by the minimum and the others by the maximum, keeping their
        // sign: -0.4 with a minimum of -0.8 gives -0.5. A limit of 0 locks that side to 0. A limit
        // with the opposite sign, as in a default Limit (minimum 1, maximum -1), passes the angle
        // through unscaled.
        float ToDoF(float angle, float minimum, float maximum)
        {
            if (angle < 0.0f)
                return minimum < 0.0f ? -angle * recip(minimum) : (minimum > 0.0f ? angle : 0.0f);
            return maximum > 0.0f ? angle * recip(maximum) : (maximum < 0.0f ? angle : 0.0f);
        }

        float ToAngle(float value, float minimum, float maximum)
        {
            if (value < 0.0f)
                return minimum < 0.0f ? -value * minimum : (minimum > 0.0f ? value : 0.0f);
            return maximum > 0.0f ? value * maximum : (maximum < 0.0f ? value : 0.0f);
        }

        // The w a tangent vector divides by: 1e-6 in place of an exact 0.
        float TangentDivisor(float w) { return w == 0.0f ? 1e-6f : w; }

        // Half of the angle, quantised to a multiple of 2^-23 by adding and taking away pi/2 in
        // single precision, clamped below and above a quarter turn.
        float QuantisedHalfAngle(float angle)
        {
            const float half = sgn(angle) * ((0.5f * std::fabs(angle) + kHalfPi) - kHalfPi);
            return half < kHalfAngleMin ? kHalfAngleMin : (half > kHalfAngleMax ? kHalfAngleMax : half);
        }

        // The tangent of a half angle in [-pi/2, pi/2] by a rational approximation.
        float TanApprox(float h)
        {
            // For h = 0.5 the quotient is about 0.4880 / 0.8933 = 0.5463, which agrees with
            // tan(0.5) to four places.
            const float h2 = h * h;
            const float numerator = h - 0.0957823023f * (h2 * h);
            const float denominator = (1.0f - 0.429116189f * h2) + 0.00970993657f * (h2 * h2);
            return numerator * recip(denominator);
        }

        float4 EulerAngles(const float4& r)
        {
            // For a unit quaternion s is half of sin y, hence the asin of 2s below and a pole
            // threshold just under 0.5. The pole branches also keep an s rounded past 0.5 away
            // from asin, which would return NaN. At a pole x and z turn about the same axis, so x
            // takes the whole turn.
            const float s = r.w * r.y - r.x * r.z;
            if (s >= kEulerPole)
                return float4(std::atan2(r.w * r.x - r.y * r.z, r.x * r.z + r.w * r.y), kHalfPi, 0.0f, 0.0f);
            if (s <= -kEulerPole)
                return float4(std::atan2(r.w * r.x - r.y * r.z, -(r.x * r.z + r.w * r.y)), -kHalfPi, 0.0f, 0.0f);
            const float x = std::atan2(2.0f * (r.w * r.x + r.y * r.z), 1.0f - 2.0f * (r.x * r.x + r.y * r.y));
            const float y = float(std::asin(2.0 * double(s)));
            const float z = std::atan2(2.0f * (r.w * r.z + r.x * r.y), 1.0f - 2.0f * (r.y * r.y + r.z * r.z));
            return float4(x, y, z, 0.0f);
        }

        float4 TangentAngles(const float4& r, const Axes& axes)
        {
            // Dividing by w turns x, y and z into tangents, and gives q and -q the same result.
            const float divisor = TangentDivisor(r.w);
            const float a = r.x / divisor;
            const float b = r.y / divisor;
            const float c = r.z / divisor;
            float4 t(a, b, c, 0.0f);
            // Solves the products that TangentRotation mixes into y and z. Tangents (0.5, 0.2,
            // 0.4) are stored there as (0.5, 0.4, 0.3); here y = (0.4 - 0.5 * 0.3) / 1.25 = 0.2
            // and z = (0.3 + 0.5 * 0.4) / 1.25 = 0.4.
            if (axes.m_Type == kAxesSwingTwist)
                t = float4(a, (b - a * c) / (1.0f + a * a), (c + a * b) / (1.0f + a * a), 0.0f);
            else if (axes.m_Type == kAxesTwistSwing)
                t = float4(a, (b + a * c) / (1.0f + a * a), (c - a * b) / (1.0f + a * a), 0.0f);
            const float4 sign = sgn(axes.m_Sgn);
            return float4(2.0f * std::atan(sign.x * t.x), 2.0f * std::atan(sign.y * t.y),
                2.0f * std::atan(sign.z * t.z), 0.0f);
        }

        float4 EulerRotation(const float4& dof)
        {
            const float4 h = 0.5f * dof;
            const float4 rx(std::sin(h.x), 0.0f, 0.0f, std::cos(h.x));
            const float4 ry(0.0f, std::sin(h.y), 0.0f, std::cos(h.y));
            const float4 rz(0.0f, 0.0f, std::sin(h.z), std::cos(h.z));
            // The rotation about x acts first and the one about z last. EulerAngles assumes this
            // order, so the two must change together.
            return quatMul(quatMul(rz, ry), rx);
        }

        float4 TangentRotation(const float4& dof, const Axes& axes)
        {
            const float4 angle = LimitToAngle(axes.m_Limit, dof);
            const float4 sign = sgn(axes.m_Sgn);
            // The signs are applied after the limits, mirroring TangentAngles, where they are
            // applied before LimitToDoF sees the angles.
            const float4 t(sign.x * TanApprox(QuantisedHalfAngle(angle.x)),
                sign.y * TanApprox(QuantisedHalfAngle(angle.y)), sign.z * TanApprox(QuantisedHalfAngle(angle.z)), 0.0f);
            if (axes.m_Type == kAxesSwingTwist)
                return normalize(float4(t.x, t.y + t.z * t.x, t.z - t.y * t.x, 1.0f));
            if (axes.m_Type == kAxesTwistSwing)
                return normalize(float4(t.x, t.y - t.x * t.z, t.z + t.x * t.y, 1.0f));
            return normalize(float4(t.x, t.y, t.z, 1.0f));
        }
    }

    float4 LimitToDoF(const Limit& limit, const float4& angle)
    {
        return float4(ToDoF(angle.x, limit.m_Min.x, limit.m_Max.x), ToDoF(angle.y, limit.m_Min.y, limit.m_Max.y),
            ToDoF(angle.z, limit.m_Min.z, limit.m_Max.z), 0.0f);
    }

    float4 LimitToAngle(const Limit& limit, const float4& dof)
    {
        return float4(ToAngle(dof.x, limit.m_Min.x, limit.m_Max.x), ToAngle(dof.y, limit.m_Min.y, limit.m_Max.y),
            ToAngle(dof.z, limit.m_Min.z, limit.m_Max.z), 0.0f);
    }

    void SkeletonGetDoF(float4& dof, const Skeleton* skeleton, const SkeletonPose* pose, int32_t index)
    {
        const float4 q = pose->m_X[index].q;
        const int32_t axesId = skeleton->m_Node[index].m_AxesId;
        if (axesId == -1)
        {
            // Matches the branch without axes in SkeletonSetDoF: q = (0.6, 0, 0, 0.8) reads as
            // 0.75, and normalising (0.75, 0, 0, 1) restores it.
            const float divisor = TangentDivisor(q.w);
            dof = float4(q.x / divisor, q.y / divisor, q.z / divisor, 0.0f);
            return;
        }
        const Axes& axes = skeleton->m_AxesArray[axesId];
        // The exact reverse of the product in SkeletonSetDoF, so both must keep the same order of
        // factors.
        const float4 r = normalize(quatMul(quatMul(quatConj(axes.m_PreQ), q), axes.m_PostQ));
        const float4 angle = axes.m_Type == kAxesEuler ? EulerAngles(r) : TangentAngles(r, axes);
        dof = LimitToDoF(axes.m_Limit, angle);
    }

    void SkeletonSetDoF(const Skeleton* skeleton, SkeletonPose* pose, const float4& dof, int32_t index)
    {
        const int32_t axesId = skeleton->m_Node[index].m_AxesId;
        if (axesId == -1)
        {
            pose->m_X[index].q = normalize(float4(dof.x, dof.y, dof.z, 1.0f));
            return;
        }
        const Axes& axes = skeleton->m_AxesArray[axesId];
        const float4 r = axes.m_Type == kAxesEuler ? EulerRotation(dof) : TangentRotation(dof, axes);
        pose->m_X[index].q = normalize(quatMul(quatMul(axes.m_PreQ, r), quatConj(axes.m_PostQ)));
    }
}
}
