// NerraEngine.Vector3, Quaternion, Matrix4x4 and Mathf: the math operations scripts cannot do alone.
// Every step is a float operation in the order written, so scripts see the same rounding everywhere.

#include <cmath>
#include <cstdint>

#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Rotation.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/ScriptBindings/BindingSupport.h"
#include "Runtime/Utilities/Log.h"

namespace
{
    // Implements vector, quaternion and matrix operations for scripts as stateless functions that
    // work on plain values behind pointers. Blend factors pass through ClampSlerpTime before they
    // are used, and lengths are compared with small thresholds where a direction may be missing.
    // Some functions do the arithmetic here, others hand it to the shared math library. Grouping
    // in the sums is deliberate, since float addition gives other rounding in another order.
    const float kPI = 3.1415927f;
    // Axes of this length or shorter have no usable direction, and AngleAxis answers identity for
    // them.
    const float kAxisLengthThreshold = 1e-6f;
    // Quaternions shorter than this are read as identity when converted to Euler angles.
    const float kLengthThreshold = 1e-5f;

    // Below 0 gives 0, at most 1 stays; anything else (above 1, NaN) gives 1.
    float ClampSlerpTime(float t)
    {
        if (t < 0.0f)
            return 0.0f;
        // NaN fails both comparisons and falls through to 1. Testing for t > 1 here and returning
        // t last would let NaN into the blend.
        if (t <= 1.0f)
            return t;
        return 1.0f;
    }

    // Each call writes its result through the pointer it gets first.

    void Vector3_INTERNAL_CALL_Slerp(Vector3f* result, const Vector3f* from, const Vector3f* to, float t)
    {
        *result = Vector3Slerp(*from, *to, ClampSlerpTime(t));
    }

    // Builds a rotation from an angle in degrees and an axis that need not have unit length.
    void Quaternion_INTERNAL_CALL_AngleAxis(Quaternionf* result, float angle, const Vector3f* axis)
    {
        const float length = std::sqrt((axis->x * axis->x + axis->y * axis->y) + axis->z * axis->z);
        // Written as a negated greater-than so that a NaN length also takes the identity branch.
        if (!(length > kAxisLengthThreshold))
        {
            *result = Quaternionf::identity();
            return;
        }
        // Degrees become half the angle in radians: 90 gives 0.25 * 2 * pi * 0.5, about 0.785. The
        // factors stay separate because merging them could change the rounding.
        const float halfAngle = ((angle / 360.0f) * 2.0f) * kPI * 0.5f;
        // Dividing the sine by the length normalises the axis in the same step: for axis (0, 2, 0)
        // and 180 degrees, s is about 0.5 and y becomes 1.
        const float s = std::sin(halfAngle) / length;
        *result = Quaternionf(axis->x * s, axis->y * s, axis->z * s, std::cos(halfAngle));
    }

    void Quaternion_INTERNAL_CALL_FromToRotation(Quaternionf* result, const Vector3f* from, const Vector3f* to)
    {
        *result = FromToQuaternion(*from, *to);
    }

    void Quaternion_INTERNAL_CALL_LookRotation(Quaternionf* result, const Vector3f* forward, const Vector3f* up)
    {
        Quaternionf rotation;
        // The result is taken over only when the helper reports success; on failure the caller
        // gets identity and a plain log message, not an exception.
        if (LookRotationOrTurnToQuaternion(*forward, *up, &rotation))
        {
            *result = rotation;
            return;
        }
        LogString("Look rotation viewing vector is zero");
        *result = Quaternionf::identity();
    }

    void Quaternion_INTERNAL_CALL_Slerp(Quaternionf* result, const Quaternionf* a, const Quaternionf* b, float t)
    {
        *result = QuaternionSlerp(*a, *b, ClampSlerpTime(t));
    }

    // Linear blend along the shorter arc, then normalised; a zero blend divides by zero as it is.
    void Quaternion_INTERNAL_CALL_Lerp(Quaternionf* result, const Quaternionf* a, const Quaternionf* b, float t)
    {
        const float clamped = ClampSlerpTime(t);
        Quaternionf target = *b;
        // The dot product of the two quaternions; its sign tells whether they lie on the same
        // side.
        const float d = ((a->x * b->x + a->y * b->y) + a->z * b->z) + a->w * b->w;
        // A quaternion and its negative are the same rotation, so the nearer one is chosen. For a
        // = (0, 0, 0, 1) and b = (0, 0, 0, -1), d is -1 and the target becomes a; without the
        // flip, a blend at 0.5 would have length 0.
        if (d < 0.0f)
            target = -target;
        const Quaternionf r(a->x + clamped * (target.x - a->x), a->y + clamped * (target.y - a->y),
            a->z + clamped * (target.z - a->z), a->w + clamped * (target.w - a->w));
        // A straight blend between unit quaternions cuts inside the unit sphere, so the result has
        // to be scaled back to length 1.
        const float length = std::sqrt(((r.x * r.x + r.y * r.y) + r.z * r.z) + r.w * r.w);
        *result = Quaternionf(r.x / length, r.y / length, r.z / length, r.w / length);
    }

    // The conjugate equals the inverse only for a quaternion of unit length; no division by the
    // squared length is made here.
    void Quaternion_INTERNAL_CALL_Inverse(Quaternionf* result, const Quaternionf* rotation)
    {
        *result = Conjugate(*rotation);
    }

    void Quaternion_INTERNAL_CALL_Internal_ToEulerRad(Vector3f* result, const Quaternionf* rotation)
    {
        const Quaternionf& q = *rotation;
        // The sum starts with x and y and adds w last, a grouping of its own that must be kept for
        // the same rounding.
        const float length = std::sqrt(q.w * q.w + (q.z * q.z + (q.x * q.x + q.y * q.y)));
        Quaternionf unit = Quaternionf::identity();
        // Here a NaN length does take the division, so NaN reaches the angles; only a truly short
        // quaternion keeps the identity set above.
        if (!(length < kLengthThreshold))
            unit = Quaternionf(q.x / length, q.y / length, q.z / length, q.w / length);
        *result = QuaternionToEuler(unit);
    }

    void Quaternion_INTERNAL_CALL_Internal_FromEulerRad(Quaternionf* result, const Vector3f* euler)
    {
        *result = EulerToQuaternion(*euler);
    }

    // A singular matrix answers what the inversion left in the copy; nothing is reported. The result may be
    // the argument itself.
    void Matrix4x4_INTERNAL_CALL_Inverse(Matrix4x4f* result, const Matrix4x4f* matrix)
    {
        Matrix4x4f inverse = *matrix;
        inverse.Invert(inverse);
        *result = inverse;
    }

    void Matrix4x4_INTERNAL_CALL_TRS(Matrix4x4f* result, const Vector3f* position, const Quaternionf* rotation,
        const Vector3f* scale)
    {
        // The matrix is built in a local and copied out at the end, so the inputs have been read
        // before the result is written.
        Matrix4x4f matrix;
        matrix.SetTRS(*position, *rotation, *scale);
        *result = matrix;
    }

    // 0 and the most negative int count too; value - 1 is taken unsigned, where it cannot overflow.
    MonoBoolean Mathf_IsPowerOfTwo(int value)
    {
        // A power of two has one bit set, and subtracting 1 clears it and sets those below: 8 & 7
        // is 0, so true; 6 & 5 is 4, so false. For 0 the subtraction wraps to all ones, and the
        // AND is still 0.
        const uint32_t bits = uint32_t(value);
        return (bits & (bits - 1u)) == 0u ? 1 : 0;
    }

    // The string must match the managed class and method exactly, since binding goes by name; a
    // new function is reachable only once it has an entry here.
    const InternalCallEntry kCalls[] = {
        NERRA_INTERNAL_CALL("NerraEngine.Vector3::INTERNAL_CALL_Slerp", Vector3_INTERNAL_CALL_Slerp),
        NERRA_INTERNAL_CALL("NerraEngine.Quaternion::INTERNAL_CALL_AngleAxis", Quaternion_INTERNAL_CALL_AngleAxis),
        NERRA_INTERNAL_CALL("NerraEngine.Quaternion::INTERNAL_CALL_FromToRotation",
            Quaternion_INTERNAL_CALL_FromToRotation),
        NERRA_INTERNAL_CALL("NerraEngine.Quaternion::INTERNAL_CALL_LookRotation", Quaternion_INTERNAL_CALL_LookRotation),
        NERRA_INTERNAL_CALL("NerraEngine.Quaternion::INTERNAL_CALL_Slerp", Quaternion_INTERNAL_CALL_Slerp),
        NERRA_INTERNAL_CALL("NerraEngine.Quaternion::INTERNAL_CALL_Lerp", Quaternion_INTERNAL_CALL_Lerp),
        NERRA_INTERNAL_CALL("NerraEngine.Quaternion::INTERNAL_CALL_Inverse", Quaternion_INTERNAL_CALL_Inverse),
        NERRA_INTERNAL_CALL("NerraEngine.Quaternion::INTERNAL_CALL_Internal_ToEulerRad",
            Quaternion_INTERNAL_CALL_Internal_ToEulerRad),
        NERRA_INTERNAL_CALL("NerraEngine.Quaternion::INTERNAL_CALL_Internal_FromEulerRad",
            Quaternion_INTERNAL_CALL_Internal_FromEulerRad),
        NERRA_INTERNAL_CALL("NerraEngine.Matrix4x4::INTERNAL_CALL_Inverse", Matrix4x4_INTERNAL_CALL_Inverse),
        NERRA_INTERNAL_CALL("NerraEngine.Matrix4x4::INTERNAL_CALL_TRS", Matrix4x4_INTERNAL_CALL_TRS),
        NERRA_INTERNAL_CALL("NerraEngine.Mathf::IsPowerOfTwo", Mathf_IsPowerOfTwo),
    };
}

NERRA_INTERNAL_CALL_TABLE(kMathBindings, kCalls);
