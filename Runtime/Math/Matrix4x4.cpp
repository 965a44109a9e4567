/*
 * Builds, combines, inverts and applies column-major 4x4 float matrices: rigid and scaled
 * transforms, projections and bulk point transforms. Rotations come from a quaternion through the
 * 3x3 conversion, which overwrites the whole matrix, so scale and translation are put in
 * afterwards. Scale and Translate multiply on the right and so act on a vector before what the
 * matrix already held. The affine routines ignore the bottom row of their inputs and take it as
 * (0, 0, 0, 1); projection matrices need the general product and inverse.
 */
#include "Runtime/Math/Matrix4x4.h"

#include "Runtime/Math/Matrix3x3.h"
#include "Runtime/Math/Quaternion.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

namespace
{
    const float kPI = 3.14159265358979323846f;
}

Matrix4x4f& Matrix4x4f::SetIdentity()
{
    SetZero();
    m_Data[0] = m_Data[5] = m_Data[10] = m_Data[15] = 1.0f;
    return *this;
}

Matrix4x4f& Matrix4x4f::SetZero()
{
    for (float& f : m_Data)
        f = 0.0f;
    return *this;
}

Matrix4x4f& Matrix4x4f::SetScale(const Vector3f& s)
{
    SetZero();
    m_Data[0] = s.x;
    m_Data[5] = s.y;
    m_Data[10] = s.z;
    m_Data[15] = 1.0f;
    return *this;
}

Matrix4x4f& Matrix4x4f::SetTranslate(const Vector3f& t)
{
    SetIdentity();
    m_Data[12] = t.x;
    m_Data[13] = t.y;
    m_Data[14] = t.z;
    return *this;
}

Matrix4x4f& Matrix4x4f::SetTR(const Vector3f& position, const Quaternionf& rotation)
{
    // This assigns all sixteen elements, so the translation has to be written after it.
    QuaternionToMatrix4x4(rotation, *this);
    m_Data[12] = position.x;
    m_Data[13] = position.y;
    m_Data[14] = position.z;
    return *this;
}

Matrix4x4f& Matrix4x4f::SetTRS(const Vector3f& position, const Quaternionf& rotation, const Vector3f& scale)
{
    // The result is translation * rotation * scale: a vector is scaled first, then rotated, then
    // moved.
    QuaternionToMatrix4x4(rotation, *this);
    for (int row = 0; row < 3; ++row)
    {
        // Each scale factor multiplies a whole column, that is, one rotated axis. Multiplying rows
        // instead would scale after the rotation.
        m_Data[row] *= scale.x;
        m_Data[row + 4] *= scale.y;
        m_Data[row + 8] *= scale.z;
    }
    m_Data[12] = position.x;
    m_Data[13] = position.y;
    m_Data[14] = position.z;
    return *this;
}

Matrix4x4f& Matrix4x4f::SetTRInverse(const Vector3f& position, const Quaternionf& rotation)
{
    // The inverse of translation * rotation is the inverse rotation times the opposite
    // translation, hence the right-hand Translate. The conjugate is the inverse rotation for a
    // unit quaternion only. With position (5, 0, 0) and a quarter turn about z, the translation
    // becomes (0, 5, 0), which is the world origin seen from the local frame.
    QuaternionToMatrix4x4(Conjugate(rotation), *this);
    Translate(-position);
    return *this;
}

Matrix4x4f& Matrix4x4f::SetBasisTransposed(const Vector3f& a, const Vector3f& b, const Vector3f& c)
{
    SetZero();
    // With orthonormal a, b and c this is the inverse of the matrix that has them as columns: it
    // turns a vector into its coordinates along the three.
    for (int column = 0; column < 3; ++column)
    {
        Get(0, column) = a[column];
        Get(1, column) = b[column];
        Get(2, column) = c[column];
    }
    m_Data[15] = 1.0f;
    return *this;
}

Matrix4x4f& Matrix4x4f::SetPositionAndBasis(const Vector3f& t, const Vector3f& x, const Vector3f& y, const Vector3f& z)
{
    // The translation takes the last slot, so one loop fills all four columns and column 3 alone
    // gets a 1 in the bottom row.
    const Vector3f* columns[4] = { &x, &y, &z, &t };
    for (int column = 0; column < 4; ++column)
    {
        for (int row = 0; row < 3; ++row)
            Get(row, column) = (*columns[column])[row];
        Get(3, column) = column == 3 ? 1.0f : 0.0f;
    }
    return *this;
}

Matrix4x4f& Matrix4x4f::SetOrtho(float left, float right, float bottom, float top, float zNear, float zFar)
{
    // Maps the box to -1..1 on each axis, with the view along negative z: z = -zNear goes to -1
    // and z = -zFar to 1. For left = 0 and right = 800 the x factor is 0.0025 and the offset -1.
    // Opposite bounds must differ, as their differences are divisors.
    SetZero();
    Get(0, 0) = 2.0f / (right - left);
    Get(1, 1) = 2.0f / (top - bottom);
    Get(2, 2) = -2.0f / (zFar - zNear);
    Get(0, 3) = -(right + left) / (right - left);
    Get(1, 3) = -(top + bottom) / (top - bottom);
    Get(2, 3) = -(zFar + zNear) / (zFar - zNear);
    Get(3, 3) = 1.0f;
    return *this;
}

Matrix4x4f& Matrix4x4f::SetFrustum(float left, float right, float top, float bottom, float zNear, float zFar)
{
    SetZero();
    Get(0, 0) = 2.0f * zNear / (right - left);
    Get(0, 2) = (right + left) / (right - left);
    Get(1, 1) = 2.0f * zNear / (top - bottom);
    Get(1, 2) = (top + bottom) / (top - bottom);
    Get(2, 2) = -(zFar + zNear) / (zFar - zNear);
    Get(2, 3) = -2.0f * zFar * zNear / (zFar - zNear);
    // Makes the resulting w equal to -z, so the later division by w shrinks distant points.
    // Element (3, 3) has to stay 0 for this.
    Get(3, 2) = -1.0f;
    return *this;
}

Matrix4x4f& Matrix4x4f::SetPerspective(float fovy, float aspect, float zNear, float zFar)
{
    // Halves the angle and converts degrees to radians: 90 becomes 45 degrees, about 0.785, with a
    // cotangent of 1. An aspect of 2 then gives 0.5 at (0, 0).
    float halfAngle = fovy * 0.5f / 360.0f * 2.0f * kPI;
    float cotangent = std::cos(halfAngle) / std::sin(halfAngle);
    SetPerspectiveCotan(cotangent, zNear, zFar);
    // Has to follow SetPerspectiveCotan, which clears the matrix and puts the plain cotangent
    // here.
    Get(0, 0) = cotangent / aspect;
    return *this;
}

Matrix4x4f& Matrix4x4f::SetPerspectiveCotan(float cotangent, float zNear, float zFar)
{
    SetZero();
    // The difference is negative when zFar is the larger, which supplies the minus signs written
    // out in SetFrustum. For zNear = 1 and zFar = 3 the two depth elements are -2 and -3, so z =
    // -1 ends at -1 and z = -3 at 1 after the division by w.
    float depth = zNear - zFar;
    Get(0, 0) = cotangent;
    Get(1, 1) = cotangent;
    Get(2, 2) = (zFar + zNear) / depth;
    Get(2, 3) = 2.0f * zFar * zNear / depth;
    Get(3, 2) = -1.0f;
    return *this;
}

Matrix4x4f Matrix4x4f::FromMatrix3x3(const Matrix3x3f& m)
{
    // r starts uninitialised; the loop and the final 1 together write all sixteen elements.
    Matrix4x4f r;
    for (int column = 0; column < 3; ++column)
    {
        for (int row = 0; row < 3; ++row)
            r.Get(row, column) = m.Get(row, column);
        r.Get(3, column) = 0.0f;
        r.Get(column, 3) = 0.0f;
    }
    r.m_Data[15] = 1.0f;
    return r;
}

Matrix4x4f& Matrix4x4f::MultiplyInPlace(const Matrix4x4f& other)
{
    // m_Data is left operand and output at once, so this relies on Matrix4x4Multiply accepting
    // that overlap.
    Matrix4x4Multiply(m_Data, other.m_Data, m_Data);
    return *this;
}

Matrix4x4f& Matrix4x4f::Scale(const Vector3f& s)
{
    // All four rows are scaled, so the product also holds for a matrix with a projective bottom
    // row. The translation column stays as it is.
    for (int row = 0; row < 4; ++row)
    {
        m_Data[row] *= s.x;
        m_Data[row + 4] *= s.y;
        m_Data[row + 8] *= s.z;
    }
    return *this;
}

Matrix4x4f& Matrix4x4f::Translate(const Vector3f& t)
{
    for (int row = 0; row < 4; ++row)
        m_Data[row + 12] += m_Data[row] * t.x + m_Data[row + 4] * t.y + m_Data[row + 8] * t.z;
    return *this;
}

Matrix4x4f& Matrix4x4f::Transpose()
{
    Matrix4x4Transpose(m_Data, m_Data);
    return *this;
}

double Matrix4x4f::GetDeterminant() const
{
    // Every permutation of the columns with its sign.
    static const int kPermutations[24][5] = {
        { 0, 1, 2, 3, 1 }, { 0, 1, 3, 2, -1 }, { 0, 2, 1, 3, -1 }, { 0, 2, 3, 1, 1 },
        { 0, 3, 1, 2, 1 }, { 0, 3, 2, 1, -1 }, { 1, 0, 2, 3, -1 }, { 1, 0, 3, 2, 1 },
        { 1, 2, 0, 3, 1 }, { 1, 2, 3, 0, -1 }, { 1, 3, 0, 2, -1 }, { 1, 3, 2, 0, 1 },
        { 2, 0, 1, 3, 1 }, { 2, 0, 3, 1, -1 }, { 2, 1, 0, 3, -1 }, { 2, 1, 3, 0, 1 },
        { 2, 3, 0, 1, 1 }, { 2, 3, 1, 0, -1 }, { 3, 0, 1, 2, -1 }, { 3, 0, 2, 1, 1 },
        { 3, 1, 0, 2, 1 }, { 3, 1, 2, 0, -1 }, { 3, 2, 0, 1, -1 }, { 3, 2, 1, 0, 1 },
    };
    // Sums the 24 signed products in double to limit rounding loss. The entry { 1, 0, 2, 3, -1 }
    // contributes minus the product of elements (0, 1), (1, 0), (2, 2) and (3, 3).
    double det = 0.0;
    for (const int* p : kPermutations)
    {
        double product = p[4];
        for (int row = 0; row < 4; ++row)
            product *= (double)Get(row, p[row]);
        det += product;
    }
    return det;
}

bool Matrix4x4f::Invert(Matrix4x4f& out) const
{
    // Gauss-Jordan elimination with row pivoting on the matrix, left half, joined with the
    // identity, right half. Once the left half is reduced to the identity, the right half is the
    // inverse. Working on this copy is what lets out be the matrix itself.
    float rows[4][8];
    for (int i = 0; i < 4; ++i)
    {
        for (int j = 0; j < 4; ++j)
        {
            rows[i][j] = Get(i, j);
            rows[i][j + 4] = i == j ? 1.0f : 0.0f;
        }
    }
    // Rows are exchanged by swapping these pointers. The right half travels with its row, so no
    // record of the exchanges is needed.
    float* r0 = rows[0];
    float* r1 = rows[1];
    float* r2 = rows[2];
    float* r3 = rows[3];

    auto fail = [&out]() {
        out.SetZero();
        return false;
    };
    // Subtracts multiple m of pivot row p from row r in columns first..7; right-half columns where p is 0 are skipped.
    auto eliminate = [](float* r, const float* p, float m, int first) {
        // Starting at first leaves the old value in the pivot column instead of a zero; later
        // steps do not read it again.
        for (int c = first; c < 4; ++c)
            r[c] -= m * p[c];
        for (int c = 4; c < 8; ++c)
        {
            float s = p[c];
            if (s != 0.0f)
                r[c] -= m * s;
        }
    };

    // Column 0.
    if (std::fabs(r3[0]) > std::fabs(r2[0])) std::swap(r3, r2);
    // The three comparisons carry the largest absolute value up to r0. Column values 1, 4, 2, -8
    // end as -8, 1, 4, 2. A large pivot keeps the multipliers at 1 or below in size, which limits
    // error growth.
    if (std::fabs(r2[0]) > std::fabs(r1[0])) std::swap(r2, r1);
    if (std::fabs(r1[0]) > std::fabs(r0[0])) std::swap(r1, r0);
    // The pivot is the largest candidate, so zero means the whole column is zero and no inverse
    // exists. The test is exact: a nearly singular matrix goes on and can yield huge elements.
    if (r0[0] == 0.0f)
        return fail();
    {
        float m1 = r1[0] / r0[0], m2 = r2[0] / r0[0], m3 = r3[0] / r0[0];
        eliminate(r1, r0, m1, 1);
        eliminate(r2, r0, m2, 1);
        eliminate(r3, r0, m3, 1);
    }

    // Column 1.
    if (std::fabs(r3[1]) > std::fabs(r2[1])) std::swap(r3, r2);
    if (std::fabs(r2[1]) > std::fabs(r1[1])) std::swap(r2, r1);
    // r0 is finished, so the pivot is sought among the remaining three rows.
    if (r1[1] == 0.0f)
        return fail();
    {
        float m2 = r2[1] / r1[1], m3 = r3[1] / r1[1];
        eliminate(r2, r1, m2, 2);
        eliminate(r3, r1, m3, 2);
    }

    // Column 2.
    if (std::fabs(r3[2]) > std::fabs(r2[2])) std::swap(r3, r2);
    if (r2[2] == 0.0f)
        return fail();
    eliminate(r3, r2, r3[2] / r2[2], 3);
    // The last pivot has no other row to swap with, so a zero here also means a singular matrix.
    if (r3[3] == 0.0f)
        return fail();

    // Back substitution.
    float s = 1.0f / r3[3];
    // From here only the right half is updated. The left elements above the diagonal are read as
    // multipliers and keep their values from the elimination.
    for (int c = 4; c < 8; ++c)
        r3[c] *= s;

    // Works upwards from r3, because each row needs the finished rows below it. Column 3 is
    // cleared from r2, r1 and r0 first, then column 2 from r1 and r0, then column 1 from r0, and
    // each row is divided by its pivot on the way.
    float m2 = r2[3];
    s = 1.0f / r2[2];
    for (int c = 4; c < 8; ++c)
        r2[c] = s * (r2[c] - r3[c] * m2);
    float m1 = r1[3];
    for (int c = 4; c < 8; ++c)
        r1[c] -= r3[c] * m1;
    float m0 = r0[3];
    for (int c = 4; c < 8; ++c)
        r0[c] -= r3[c] * m0;

    m1 = r1[2];
    s = 1.0f / r1[1];
    for (int c = 4; c < 8; ++c)
        r1[c] = s * (r1[c] - r2[c] * m1);
    m0 = r0[2];
    for (int c = 4; c < 8; ++c)
        r0[c] -= r2[c] * m0;

    m0 = r0[1];
    s = 1.0f / r0[0];
    for (int c = 4; c < 8; ++c)
        r0[c] = s * (r0[c] - r1[c] * m0);

    // The pointers now stand in pivot order, so r0 is row 0 of the inverse whichever storage row
    // it points to.
    const float* result[4] = { r0, r1, r2, r3 };
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            out.Get(i, j) = result[i][j + 4];
    return true;
}

bool Matrix4x4f::InvertAffine(Matrix4x4f& out) const
{
    const Matrix4x4f& m = *this;
    // Positive and negative products of the determinant are summed apart, so cancellation happens
    // in one final addition.
    float positive = 0.0f;
    float negative = 0.0f;
    float t;
    t = m.Get(0, 0) * m.Get(1, 1) * m.Get(2, 2);
    if (t >= 0.0f) positive += t; else negative += t;
    t = m.Get(1, 0) * m.Get(2, 1) * m.Get(0, 2);
    if (t >= 0.0f) positive += t; else negative += t;
    t = m.Get(2, 0) * m.Get(0, 1) * m.Get(1, 2);
    if (t >= 0.0f) positive += t; else negative += t;
    t = -m.Get(2, 0) * m.Get(1, 1) * m.Get(0, 2);
    if (t >= 0.0f) positive += t; else negative += t;
    t = -m.Get(1, 0) * m.Get(0, 1) * m.Get(2, 2);
    if (t >= 0.0f) positive += t; else negative += t;
    t = -m.Get(0, 0) * m.Get(2, 1) * m.Get(1, 2);
    if (t >= 0.0f) positive += t; else negative += t;
    float det = positive + negative;

    // The limit corresponds to a determinant of about 3.2e-13 in size. A uniform scale of 1e-4
    // gives 1e-12 and passes, while 1e-5 gives 1e-15 and fails, although such a matrix is
    // invertible in theory. Squaring in double avoids underflow to zero.
    if ((double)det * (double)det < 1e-25)
    {
        out.SetZero();
        return false;
    }

    float inv = 1.0f / det;
    // The transposed cofactors divided by the determinant.
    float r[9];
    r[0] = (m.Get(1, 1) * m.Get(2, 2) - m.Get(2, 1) * m.Get(1, 2)) * inv;
    r[1] = -(m.Get(1, 0) * m.Get(2, 2) - m.Get(2, 0) * m.Get(1, 2)) * inv;
    r[2] = (m.Get(1, 0) * m.Get(2, 1) - m.Get(2, 0) * m.Get(1, 1)) * inv;
    r[3] = -(m.Get(0, 1) * m.Get(2, 2) - m.Get(2, 1) * m.Get(0, 2)) * inv;
    r[4] = (m.Get(0, 0) * m.Get(2, 2) - m.Get(2, 0) * m.Get(0, 2)) * inv;
    r[5] = -(m.Get(0, 0) * m.Get(2, 1) - m.Get(2, 0) * m.Get(0, 1)) * inv;
    r[6] = (m.Get(0, 1) * m.Get(1, 2) - m.Get(1, 1) * m.Get(0, 2)) * inv;
    r[7] = -(m.Get(0, 0) * m.Get(1, 2) - m.Get(1, 0) * m.Get(0, 2)) * inv;
    r[8] = (m.Get(0, 0) * m.Get(1, 1) - m.Get(1, 0) * m.Get(0, 1)) * inv;
    // Copied before the first write to out, since out may be this matrix and m refers to it.
    Vector3f translation = m.GetPosition();

    // r holds the inverse's 3x3 part column-major in 3x3 layout.
    for (int column = 0; column < 3; ++column)
    {
        for (int row = 0; row < 3; ++row)
            out.Get(row, column) = r[row + 3 * column];
        out.Get(3, column) = 0.0f;
    }
    for (int row = 0; row < 3; ++row)
        out.Get(row, 3) = -(r[row] * translation.x + r[row + 3] * translation.y + r[row + 6] * translation.z);
    out.Get(3, 3) = 1.0f;
    return true;
}

void MultiplyAffineMatrices(const Matrix4x4f& a, const Matrix4x4f& b, Matrix4x4f& out)
{
    // Collected in a local array because out may share storage with a or b.
    float result[16];
    const float* l = a.m_Data;
    const float* r = b.m_Data;
    for (int column = 0; column < 4; ++column)
    {
        for (int row = 0; row < 3; ++row)
        {
            float sum = l[row] * r[4 * column] + l[row + 4] * r[4 * column + 1] + l[row + 8] * r[4 * column + 2];
            // Columns 0 to 2 of b are directions and b's last column is a point, so only that one
            // picks up the translation of a.
            if (column == 3)
                sum += l[row + 12];
            result[row + 4 * column] = sum;
        }
        result[3 + 4 * column] = column == 3 ? 1.0f : 0.0f;
    }
    CopyMatrix(result, out.m_Data);
}

bool CompareApproximately(const Matrix4x4f& a, const Matrix4x4f& b, float epsilon)
{
    for (int i = 0; i < 16; ++i)
    {
        if (!(std::fabs(a.m_Data[i] - b.m_Data[i]) < epsilon))
            return false;
    }
    return true;
}

TransformType ComputeTransformScaleType(const Matrix4x4f& m, float& uniformScale, float epsilon)
{
    // Axis lengths carry no sign, so a mirrored matrix is classed by size alone and NegativeScale
    // is not among the results. Lengths of 1, 1, 1 give NoScale, 2, 2, 2 give UniformScale with 2,
    // and 1, 1, 2 give NonUniformScale.
    float lengths[3] = { Magnitude(m.GetAxis(0)), Magnitude(m.GetAxis(1)), Magnitude(m.GetAxis(2)) };
    uniformScale = 1.0f;
    float minimum = std::min(lengths[0], std::min(lengths[1], lengths[2]));
    float maximum = std::max(lengths[0], std::max(lengths[1], lengths[2]));
    double e = epsilon;
    if ((double)minimum >= 1.0 - e && (double)maximum <= 1.0 + e)
        return NoScale;
    // The zero test guards the division; a matrix with a collapsed axis ends as NonUniformScale,
    // even if all three are zero.
    if (minimum != 0.0f && maximum / minimum < 1.0f + epsilon)
    {
        uniformScale = minimum;
        return UniformScale;
    }
    return NonUniformScale;
}

void QuaternionToMatrix4x4(const Quaternionf& q, Matrix4x4f& out)
{
    Matrix3x3f rotation;
    QuaternionToMatrix3x3(q, rotation);
    out = Matrix4x4f::FromMatrix3x3(rotation);
}

namespace
{
    // Shared loop behind the four public functions; kTranslate chooses between points, which are
    // moved by the translation, and directions, which are not. There is no division by w, so a
    // projection matrix is not fully applied.
    template<bool kTranslate>
    void TransformPointsStrided(const Matrix4x4f& m, const Vector3f* in, size_t inStride, Vector3f* out, size_t outStride, size_t count)
    {
        const unsigned char* source = reinterpret_cast<const unsigned char*>(in);
        unsigned char* destination = reinterpret_cast<unsigned char*>(out);
        for (size_t i = 0; i < count; ++i)
        {
            Vector3f p;
            // memcpy on byte pointers allows strides that leave a Vector3f unaligned, as inside
            // interleaved vertex data. Each point is read completely before its result is written,
            // so in and out may be the same array with equal strides.
            std::memcpy(&p, source, sizeof(p));
            Vector3f r = kTranslate ? m.MultiplyPoint3(p) : m.MultiplyVector3(p);
            std::memcpy(destination, &r, sizeof(r));
            source += inStride;
            destination += outStride;
        }
    }
}

void TransformPoints3x3Packed(const Matrix4x4f& m, const Vector3f* in, Vector3f* out, size_t count)
{
    TransformPointsStrided<false>(m, in, sizeof(Vector3f), out, sizeof(Vector3f), count);
}

void TransformPoints3x4Packed(const Matrix4x4f& m, const Vector3f* in, Vector3f* out, size_t count)
{
    TransformPointsStrided<true>(m, in, sizeof(Vector3f), out, sizeof(Vector3f), count);
}

void TransformPoints3x3(const Matrix4x4f& m, const Vector3f* in, size_t inStride, Vector3f* out, size_t outStride, size_t count)
{
    TransformPointsStrided<false>(m, in, inStride, out, outStride, count);
}

void TransformPoints3x4(const Matrix4x4f& m, const Vector3f* in, size_t inStride, Vector3f* out, size_t outStride, size_t count)
{
    TransformPointsStrided<true>(m, in, inStride, out, outStride, count);
}
