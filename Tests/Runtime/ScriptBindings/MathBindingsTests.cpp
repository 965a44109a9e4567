// The math internal calls, reached through the table the script runtime registers.

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Rotation.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/ScriptBindings/InternalCallTable.h"
#include "Runtime/Utilities/Log.h"
#include "Tests/Common/TestSupport.h"

#include <mono/utils/mono-publib.h>

namespace
{
    template<class Function>
    Function* InternalCall(const char* name)
    {
        // A linear search over the registered tables; the first entry with exactly this name wins.
        // The caller chooses Function, and the cast takes it on trust, so a signature alias that
        // differs from the registered function would make the call undefined.
        for (const InternalCallTable* table : GetInternalCallTables())
            for (const InternalCallEntry& entry : table->Entries())
                if (std::strcmp(entry.name, name) == 0)
                    return reinterpret_cast<Function*>(const_cast<void*>(entry.function));
        // Records a failure without stopping the test and names the missing call; the null that
        // follows is why each test asserts on the result before using it.
        ADD_FAILURE() << "no internal call " << name;
        return nullptr;
    }

    // A call that writes its record through the pointer it gets first, called as if it returned it.
    template<class Signature>
    class RecordCall;
    // Splits a signature such as Vector3f(const Quaternionf*) into its result and its arguments,
    // so that tests can write the call as a plain expression while the pointer to the result is
    // supplied inside.
    template<class Result, class... Args>
    class RecordCall<Result(Args...)>
    {
    public:
        explicit RecordCall(void (*function)(Result*, Args...)) : m_Function(function) {}
        // Lets a test check a lookup that failed, since the wrapper is built around a null
        // function in that case. Being explicit, it still works in && and in ASSERT_TRUE.
        explicit operator bool() const { return m_Function != nullptr; }
        Result operator()(Args... args) const
        {
            // Filled with a pattern first, so that a field the call leaves alone shows.
            Result result;
            std::memset(static_cast<void*>(&result), 0xA5, sizeof(result));
            m_Function(&result, args...);
            return result;
        }

    private:
        void (*m_Function)(Result*, Args...);
    };

    // Turns the readable signature into the one actually registered: Quaternionf(float, const
    // Vector3f*) becomes void(Quaternionf*, float, const Vector3f*).
    template<class Signature>
    struct OutForm;
    template<class Result, class... Args>
    struct OutForm<Result(Args...)>
    {
        using type = void(Result*, Args...);
    };

    template<class Signature>
    RecordCall<Signature> RecordInternalCall(const char* name)
    {
        return RecordCall<Signature>(InternalCall<typename OutForm<Signature>::type>(name));
    }

    using Vector3Slerp_t = Vector3f(const Vector3f*, const Vector3f*, float);
    using AngleAxis_t = Quaternionf(float, const Vector3f*);
    using FromTo_t = Quaternionf(const Vector3f*, const Vector3f*);
    using QuaternionBlend_t = Quaternionf(const Quaternionf*, const Quaternionf*, float);
    using Inverse_t = Quaternionf(const Quaternionf*);
    using ToEuler_t = Vector3f(const Quaternionf*);
    using FromEuler_t = Quaternionf(const Vector3f*);
    using MatrixInverse_t = Matrix4x4f(const Matrix4x4f*);
    using TRS_t = Matrix4x4f(const Vector3f*, const Quaternionf*, const Vector3f*);
    using IsPowerOfTwo_t = MonoBoolean(int);

    // Copies the bytes rather than casting the pointer, which would break the aliasing rules.
    uint32_t Bits(float f)
    {
        uint32_t bits;
        std::memcpy(&bits, &f, sizeof(bits));
        return bits;
    }

    // Bit for bit, so -0 differs from 0 and a NaN equals the same NaN.
    ::testing::AssertionResult SameBits(const float* expected, const float* actual, int count)
    {
        // Stops at the first component that differs and reports its index. The values are printed
        // as floats, so two that differ in the last bit may look alike in the message.
        for (int i = 0; i < count; ++i)
            if (Bits(expected[i]) != Bits(actual[i]))
                return ::testing::AssertionFailure() << "component " << i << ": expected " << expected[i] << " got "
                                                     << actual[i];
        return ::testing::AssertionSuccess();
    }
    ::testing::AssertionResult SameBits(const Quaternionf& expected, const Quaternionf& actual)
    {
        // Reads four floats in a row starting at x, so it relies on x, y, z and w being adjacent
        // and in that order.
        return SameBits(&expected.x, &actual.x, 4);
    }
    ::testing::AssertionResult SameBits(const Vector3f& expected, const Vector3f& actual)
    {
        return SameBits(&expected.x, &actual.x, 3);
    }

    // The neighbouring float in each direction, used to test a threshold one step either side.
    // Below(0) is the smallest negative subnormal and Above(1) is 1 + 2^-23.
    float Below(float f) { return std::nextafter(f, -std::numeric_limits<float>::infinity()); }
    float Above(float f) { return std::nextafter(f, std::numeric_limits<float>::infinity()); }

    const float kNaN = std::numeric_limits<float>::quiet_NaN();
    const float kInfinity = std::numeric_limits<float>::infinity();
    // The zeros are positive, which matters because results are compared with it by their bits: a
    // -0 component would fail.
    const Quaternionf kIdentity(0.0f, 0.0f, 0.0f, 1.0f);

    // The t that both spherical interpolations use: below 0 is 0, at most 1 stays, the rest (NaN) is 1.
    struct TimeCase { float t; float clamped; };
    // Each edge is tried on the value itself and on a neighbouring float, so a clamp that is off
    // by one step, or that lets NaN through, shows up.
    const TimeCase kTimeCases[] = {
        { -kInfinity, 0.0f }, { -1.0f, 0.0f }, { Below(0.0f), 0.0f }, { 0.0f, 0.0f }, { 0.25f, 0.25f },
        { Below(1.0f), Below(1.0f) }, { 1.0f, 1.0f }, { Above(1.0f), 1.0f }, { 2.0f, 1.0f }, { kInfinity, 1.0f },
        { kNaN, 1.0f },
    };
}

TEST(MathBindings, BothSlerpsClampTimeAndNaNBecomesOne)
{
    auto vectorSlerp = RecordInternalCall<Vector3Slerp_t>("NerraEngine.Vector3::INTERNAL_CALL_Slerp");
    auto rotationSlerp = RecordInternalCall<QuaternionBlend_t>("NerraEngine.Quaternion::INTERNAL_CALL_Slerp");
    ASSERT_TRUE(vectorSlerp && rotationSlerp);
    // The lengths differ on purpose, 1 and 2, so that the blend of lengths can be told apart from
    // the blend of directions.
    const Vector3f from(1.0f, 0.0f, 0.0f), to(0.0f, 2.0f, 0.0f);
    const Quaternionf a = AxisAngleToQuaternion(Vector3f(0, 1, 0), 0.2f);
    const Quaternionf b = AxisAngleToQuaternion(Vector3f(0, 1, 0), 1.8f);
    for (const TimeCase& c : kTimeCases)
    {
        // The expected value comes from the engine's own function with the time already clamped,
        // so this loop tests the clamping in the call and not the interpolation itself. Exact bits
        // can be asked for because both sides should run the same arithmetic.
        EXPECT_TRUE(SameBits(Vector3Slerp(from, to, c.clamped), vectorSlerp(&from, &to, c.t))) << c.t;
        EXPECT_TRUE(SameBits(QuaternionSlerp(a, b, c.clamped), rotationSlerp(&a, &b, c.t))) << c.t;
    }
    EXPECT_TRUE(SameBits(rotationSlerp(&a, &b, 1.0f), rotationSlerp(&a, &b, 2.0f)));

    // Half way from (1, 0, 0) to (0, 2, 0): length 1.5 at 45 degrees.
    const Vector3f half = vectorSlerp(&from, &to, 0.5f);
    EXPECT_FLOAT_EQ(1.5f, Magnitude(half));
    // atan2 answers in radians; the factor is 180 / π.
    EXPECT_FLOAT_EQ(45.0f, std::atan2(half.y, half.x) * 57.2957802f);
    EXPECT_FLOAT_EQ(0.0f, half.z);
}

TEST(MathBindings, AngleAxisFollowsItsFormulaAndItsThreshold)
{
    auto angleAxis = RecordInternalCall<AngleAxis_t>("NerraEngine.Quaternion::INTERNAL_CALL_AngleAxis");
    ASSERT_TRUE(angleAxis);
    // The formula in its order: sqrt((x² + y²) + z²), half angle ((angle / 360) × 2) × π × 0.5.
    auto formula = [](float angle, const Vector3f& axis) {
        // The grouping of the sums and products must stay as written: float addition and
        // multiplication round at each step, so another order can change the last bit and fail the
        // bitwise comparison.
        const float length = std::sqrt((axis.x * axis.x + axis.y * axis.y) + axis.z * axis.z);
        const float h = ((angle / 360.0f) * 2.0f) * 3.1415927f * 0.5f;
        const float s = std::sin(h) / length;
        return Quaternionf(axis.x * s, axis.y * s, axis.z * s, std::cos(h));
    };
    struct Case { float angle; Vector3f axis; bool identity; };
    // sqrt(l × l) is l again, so an axis (0, 0, l) has length l exactly.
    const Case cases[] = {
        { 37.0f, Vector3f(1, 2, 3), false },
        { -410.0f, Vector3f(-0.3f, 0.0f, 5.0f), false },
        { 90.0f, Vector3f(0, 0, 0), true },
        { 90.0f, Vector3f(0, 0, 1e-6f), true },
        { 90.0f, Vector3f(0, 0, Below(1e-6f)), true },
        { 90.0f, Vector3f(0, 0, Above(1e-6f)), false },
        { 90.0f, Vector3f(kNaN, 0, 1), true },
    };
    // A length of exactly 1e-6 still gives the identity, and the next float above it gives a
    // rotation. The NaN axis has a NaN length and must also give the identity, as a test of the
    // form length > 1e-6 does, while returning early on length <= 1e-6 would let it pass.
    for (const Case& c : cases)
    {
        const Quaternionf expected = c.identity ? kIdentity : formula(c.angle, c.axis);
        EXPECT_TRUE(SameBits(expected, angleAxis(c.angle, &c.axis))) << c.angle << " " << c.axis.z;
    }

    // An axis of length 2 shows the division by the length: the half angle is π / 2, its sine 1,
    // so s is 0.5 and y is 2 × 0.5 = 1.
    const Vector3f up(0, 2, 0);
    const Quaternionf halfTurn = angleAxis(180.0f, &up);
    EXPECT_EQ(0.0f, halfTurn.x);
    EXPECT_EQ(1.0f, halfTurn.y);
    EXPECT_EQ(0.0f, halfTurn.z);
    // Not exactly zero, because the float nearest to π / 2 lies slightly above it and its cosine
    // is about -4.37e-8.
    EXPECT_EQ(std::cos(1.5707964f), halfTurn.w);
    EXPECT_NEAR(-4.371139e-8f, halfTurn.w, 1e-13f);
}

TEST(MathBindings, FromToRotationNeedsBothLengthsAtLeastTheThreshold)
{
    auto fromTo = RecordInternalCall<FromTo_t>("NerraEngine.Quaternion::INTERNAL_CALL_FromToRotation");
    ASSERT_TRUE(fromTo);
    const Vector3f y(0, 1, 0);
    const Quaternionf quarterAboutZ = FromToQuaternion(Vector3f(1, 0, 0), y);
    // A quarter turn from x to y about z, so z is the sine of 45 degrees.
    EXPECT_NEAR(0.70710677f, quarterAboutZ.z, 1e-6f);
    struct Case { float length; bool identity; };
    // Here the threshold belongs to the accepted side: 1e-5 gives the rotation and the float just
    // below it the identity.
    for (const Case& c : { Case{ 1e-5f, false }, Case{ Above(1e-5f), false }, Case{ Below(1e-5f), true },
             Case{ 0.0f, true } })
    {
        const Vector3f shortX(c.length, 0, 0);
        const Quaternionf expected = c.identity ? kIdentity : quarterAboutZ;
        // The accepted short vectors must give the same bits as the unit vector, so their length
        // has no influence on the rotation.
        EXPECT_TRUE(SameBits(expected, fromTo(&shortX, &y))) << c.length;
        // The other argument alone short: the same rule.
        const Vector3f shortY(0, c.length, 0);
        const Vector3f x(1, 0, 0);
        EXPECT_TRUE(SameBits(c.identity ? kIdentity : quarterAboutZ, fromTo(&x, &shortY))) << c.length;
    }
}

TEST(MathBindings, LookRotationFallsBackToFromToAndLogsAZeroForward)
{
    auto look = RecordInternalCall<FromTo_t>("NerraEngine.Quaternion::INTERNAL_CALL_LookRotation");
    ASSERT_TRUE(look);
    const Vector3f up(0, 1, 0);

    NerraTest::LogCapture capture;
    const Vector3f right(1, 0, 0);
    Quaternionf expected;
    // A forward at right angles to up has a proper frame, so this conversion succeeds and the call
    // must return its result unchanged.
    ASSERT_TRUE(LookRotationToQuaternion(right, up, &expected));
    EXPECT_TRUE(SameBits(expected, look(&right, &up)));

    // A forward along up has no frame: the rotation from the z axis to it, when it is long enough.
    struct Case { float length; bool zero; };
    // Unlike in the from-to test above, a length of exactly 1e-5 counts as zero here; the first
    // accepted length is the next float up.
    for (const Case& c : { Case{ 5.0f, false }, Case{ Above(1e-5f), false }, Case{ 1e-5f, true },
             Case{ Below(1e-5f), true }, Case{ 0.0f, true } })
    {
        // The capture lives through the whole loop, so it is emptied to make each count belong to
        // a single case.
        capture.Clear();
        const Vector3f forward(0, c.length, 0);
        const Quaternionf result = look(&forward, &up);
        if (c.zero)
        {
            EXPECT_TRUE(SameBits(kIdentity, result)) << c.length;
            ASSERT_EQ(1u, capture.Count()) << c.length;
            // The message is a plain log entry and not an error, and the call still returns a
            // usable rotation.
            EXPECT_EQ(LogType_Log, capture.Messages()[0].type);
            EXPECT_EQ("Look rotation viewing vector is zero", capture.Messages()[0].text);
        }
        else
        {
            EXPECT_TRUE(SameBits(FromToQuaternion(Vector3f(0, 0, 1), forward), result)) << c.length;
            // Turning z onto y is a quarter turn about the negative x axis, hence minus the sine
            // of 45 degrees.
            EXPECT_NEAR(-0.70710677f, result.x, 1e-6f);
            EXPECT_EQ(0u, capture.Count()) << c.length;
        }
    }
}

TEST(MathBindings, LerpTakesTheShorterArcAndNormalisesWithoutAGuard)
{
    auto lerp = RecordInternalCall<QuaternionBlend_t>("NerraEngine.Quaternion::INTERNAL_CALL_Lerp");
    ASSERT_TRUE(lerp);
    auto formula = [](Quaternionf a, Quaternionf b, float t) {
        // A negative dot product means the two lie more than a quarter turn apart on the
        // four-dimensional sphere. Since b and -b are the same rotation, negating b blends along
        // the shorter way.
        if (((a.x * b.x + a.y * b.y) + a.z * b.z) + a.w * b.w < 0.0f)
            b = -b;
        const Quaternionf r(a.x + t * (b.x - a.x), a.y + t * (b.y - a.y), a.z + t * (b.z - a.z), a.w + t * (b.w - a.w));
        const float length = std::sqrt(((r.x * r.x + r.y * r.y) + r.z * r.z) + r.w * r.w);
        return Quaternionf(r.x / length, r.y / length, r.z / length, r.w / length);
    };
    // c is -b, so both branches are covered: a·b is 0.07 - 0.02 + 0.06 + 0.36 = 0.47, which keeps
    // b, and a·c is -0.47, which negates c.
    const Quaternionf a(0.1f, 0.2f, 0.3f, 0.9f), b(0.7f, -0.1f, 0.2f, 0.4f), c(-0.7f, 0.1f, -0.2f, -0.4f);
    struct Case { float t; float clamped; };
    for (const Case& k : { Case{ 0.3f, 0.3f }, Case{ -1.0f, 0.0f }, Case{ 2.0f, 1.0f }, Case{ kNaN, 1.0f },
             Case{ Below(1.0f), Below(1.0f) } })
    {
        EXPECT_TRUE(SameBits(formula(a, b, k.clamped), lerp(&a, &b, k.t))) << k.t;
        EXPECT_TRUE(SameBits(formula(a, c, k.clamped), lerp(&a, &c, k.t))) << k.t;
    }

    const Quaternionf one(0, 0, 0, 1), minusOne(0, 0, 0, -1);
    // The dot product is -1, so the second is negated and the blend stays at the identity. Without
    // that step, half way between 1 and -1 would be a zero quaternion.
    EXPECT_TRUE(SameBits(kIdentity, lerp(&one, &minusOne, 0.5f)));

    // A zero blend is divided by its zero length.
    const Quaternionf zero(0, 0, 0, 0);
    const Quaternionf undefined = lerp(&zero, &zero, 0.5f);
    // 0 / 0 is NaN, and the call is expected to hand it back rather than replace it with the
    // identity.
    EXPECT_TRUE(std::isnan(undefined.x) && std::isnan(undefined.w));
}

TEST(MathBindings, InverseIsTheConjugateNotDivided)
{
    auto inverse = RecordInternalCall<Inverse_t>("NerraEngine.Quaternion::INTERNAL_CALL_Inverse");
    ASSERT_TRUE(inverse);
    const Quaternionf q(1, 2, 3, 4);
    // The squared length of q is 30, so a full inverse would have w = 4 / 30; the expected 4 shows
    // that no division takes place. For unit quaternions the two agree.
    EXPECT_TRUE(SameBits(Quaternionf(-1, -2, -3, 4), inverse(&q)));
}

TEST(MathBindings, EulerConversionsNormaliseAboveTheThreshold)
{
    auto toEuler = RecordInternalCall<ToEuler_t>("NerraEngine.Quaternion::INTERNAL_CALL_Internal_ToEulerRad");
    auto fromEuler = RecordInternalCall<FromEuler_t>("NerraEngine.Quaternion::INTERNAL_CALL_Internal_FromEulerRad");
    ASSERT_TRUE(toEuler && fromEuler);

    // The length in its order: sqrt(w² + (z² + (x² + y²))).
    const Quaternionf q(0.2f, -0.4f, 0.1f, 1.7f);
    // The sum starts from x and y and adds w last. As in the other formulas, the grouping decides
    // the last bit, and the result below is compared by bits.
    const float length = std::sqrt(q.w * q.w + (q.z * q.z + (q.x * q.x + q.y * q.y)));
    EXPECT_TRUE(SameBits(QuaternionToEuler(Quaternionf(q.x / length, q.y / length, q.z / length, q.w / length)),
        toEuler(&q)));

    // (l, 0, 0, 0) is a half turn about x while l reaches the threshold, the identity below it.
    const Vector3f halfTurnX = QuaternionToEuler(Quaternionf(1, 0, 0, 0));
    // Makes sure that the half turn converts to something other than zero angles; otherwise the
    // two loops below could not tell a normalised input from the identity.
    EXPECT_NE(0.0f, halfTurnX.x + halfTurnX.y + halfTurnX.z);
    for (float l : { 1e-5f, Above(1e-5f) })
    {
        const Quaternionf shortQ(l, 0, 0, 0);
        EXPECT_TRUE(SameBits(halfTurnX, toEuler(&shortQ))) << l;
    }
    for (float l : { Below(1e-5f), 0.0f })
    {
        const Quaternionf shortQ(l, 0, 0, 0);
        EXPECT_TRUE(SameBits(QuaternionToEuler(kIdentity), toEuler(&shortQ))) << l;
    }

    const Vector3f euler(0.3f, 1.1f, -0.6f);
    const Quaternionf fromAngles = fromEuler(&euler);
    EXPECT_TRUE(SameBits(EulerToQuaternion(euler), fromAngles));
    const Vector3f back = toEuler(&fromAngles);
    EXPECT_NEAR(0.3f, back.x, 1e-5f);
    EXPECT_NEAR(1.1f, back.y, 1e-5f);
    // The negative angle comes back one full turn higher: -0.6 + 2π is about 5.683, which is the
    // same rotation.
    EXPECT_NEAR(-0.6f + 6.2831855f, back.z, 1e-5f);
}

TEST(MathBindings, MatrixInverseAndTRSWorkOnACopy)
{
    auto inverse = RecordInternalCall<MatrixInverse_t>("NerraEngine.Matrix4x4::INTERNAL_CALL_Inverse");
    auto trs = RecordInternalCall<TRS_t>("NerraEngine.Matrix4x4::INTERNAL_CALL_TRS");
    ASSERT_TRUE(inverse && trs);
    const Vector3f position(1, -2, 3), scale(2, 0.5f, 4);
    // The components as written have a squared length of 0.94, so they are normalised to make this
    // a pure rotation.
    const Quaternionf rotation = NormalizeSafe(Quaternionf(0.2f, 0.5f, -0.1f, 0.8f));
    const Matrix4x4f m = trs(&position, &rotation, &scale);
    Matrix4x4f expected;
    expected.SetTRS(position, rotation, scale);
    EXPECT_TRUE(SameBits(expected.m_Data, m.m_Data, 16));

    // Kept to show that the inverse call, which receives a pointer to m, leaves its argument
    // unchanged.
    const Matrix4x4f before = m;
    const Matrix4x4f product = m * inverse(&m);
    EXPECT_TRUE(SameBits(before.m_Data, m.m_Data, 16));
    // The product goes through rounding in both the inversion and the multiplication, so it is
    // compared with a tolerance and not by bits.
    EXPECT_TRUE(CompareApproximately(product, Matrix4x4f::Identity(), 1e-5f));

    // A singular matrix answers what the inversion left (zeros), with no message.
    NerraTest::LogCapture capture;
    Matrix4x4f singular;
    // A zero scale on y makes the determinant 0, so no inverse exists.
    singular.SetScale(Vector3f(1, 0, 1));
    const Matrix4x4f left = inverse(&singular);
    Matrix4x4f zeros;
    zeros.SetZero();
    EXPECT_TRUE(SameBits(zeros.m_Data, left.m_Data, 16));
    EXPECT_EQ(0u, capture.Count());
}

TEST(MathBindings, IsPowerOfTwoCountsZeroAndTheMostNegativeInt)
{
    // Returns its value directly, so it is looked up with its plain signature and without the
    // record wrapper.
    auto* isPowerOfTwo = InternalCall<IsPowerOfTwo_t>("NerraEngine.Mathf::IsPowerOfTwo");
    ASSERT_TRUE(isPowerOfTwo);
    struct Case { int value; bool power; };
    // The answers are those of (value & (value - 1)) == 0. Zero passes because it has no bit set,
    // INT_MIN because it has exactly one; 6 & 5 is 4, so 6 fails.
    for (const Case& c : { Case{ 0, true }, Case{ 1, true }, Case{ 2, true }, Case{ 64, true },
             Case{ 1 << 30, true }, Case{ INT_MIN, true }, Case{ 3, false }, Case{ 6, false },
             Case{ INT_MAX, false }, Case{ -1, false }, Case{ -2, false } })
        EXPECT_EQ(c.power ? 1 : 0, isPowerOfTwo(c.value)) << c.value;
}
