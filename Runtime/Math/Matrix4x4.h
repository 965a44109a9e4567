#pragma once
// 4x4 float matrix, column-major: element (row, column) at index row + 4 * column, so the translation
// is at indices 12, 13 and 14. Matrices act on column vectors.

#include "Runtime/Geometry/Kernels/MatrixKernels.h"
#include "Runtime/Math/Vector3.h"

#include <cstddef>

class Matrix3x3f;
struct Quaternionf;

// Scale classification of a transform; a small bit set.
enum TransformType
{
    NoScale = 0,
    UniformScale = 1,
    NonUniformScale = 2,
    NegativeScale = 4
};

class Matrix4x4f
{
public:
    float m_Data[16];

    Matrix4x4f() = default;

    float& Get(int row, int column) { return m_Data[row + 4 * column]; }
    float Get(int row, int column) const { return m_Data[row + 4 * column]; }
    float& operator[](int i) { return m_Data[i]; }
    float operator[](int i) const { return m_Data[i]; }
    const float* GetPtr() const { return m_Data; }
    float* GetPtr() { return m_Data; }

    Matrix4x4f& SetIdentity();
    Matrix4x4f& SetZero();
    Matrix4x4f& SetScale(const Vector3f& s);
    Matrix4x4f& SetTranslate(const Vector3f& t);
    Matrix4x4f& SetTR(const Vector3f& position, const Quaternionf& rotation);
    Matrix4x4f& SetTRS(const Vector3f& position, const Quaternionf& rotation, const Vector3f& scale);
    Matrix4x4f& SetTRInverse(const Vector3f& position, const Quaternionf& rotation);
    // a, b and c become the rows of the 3x3 part.
    Matrix4x4f& SetBasisTransposed(const Vector3f& a, const Vector3f& b, const Vector3f& c);
    // x, y and z become the columns of the 3x3 part, t the translation.
    Matrix4x4f& SetPositionAndBasis(const Vector3f& t, const Vector3f& x, const Vector3f& y, const Vector3f& z);
    Matrix4x4f& SetOrtho(float left, float right, float bottom, float top, float zNear, float zFar);
    // Note the order: top before bottom.
    Matrix4x4f& SetFrustum(float left, float right, float top, float bottom, float zNear, float zFar);
    // Vertical field of view in degrees.
    Matrix4x4f& SetPerspective(float fovy, float aspect, float zNear, float zFar);
    // cotangent of the half field of view.
    Matrix4x4f& SetPerspectiveCotan(float cotangent, float zNear, float zFar);

    static Matrix4x4f FromMatrix3x3(const Matrix3x3f& m);
    static Matrix4x4f Identity() { Matrix4x4f m; m.SetIdentity(); return m; }

    // this = this * other
    Matrix4x4f& MultiplyInPlace(const Matrix4x4f& other);
    // this = this * scale(s)
    Matrix4x4f& Scale(const Vector3f& s);
    // this = this * translation(t)
    Matrix4x4f& Translate(const Vector3f& t);
    Matrix4x4f& Transpose();

    double GetDeterminant() const;
    // General inverse; on a singular matrix out becomes all zeros and the result is false.
    // out may be this matrix.
    bool Invert(Matrix4x4f& out) const;
    // Inverse of an affine matrix; fails (zeros, false) when the squared determinant of the 3x3 part is below 1e-25.
    bool InvertAffine(Matrix4x4f& out) const;

    static const char* GetTypeString() { return "Matrix4x4f"; }
    // Nodes "e00" ... "e33" row by row; eRC is row R, column C.
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        static const char* const kNames[16] = { "e00", "e01", "e02", "e03", "e10", "e11", "e12", "e13",
            "e20", "e21", "e22", "e23", "e30", "e31", "e32", "e33" };
        for (int row = 0; row < 4; ++row)
            for (int column = 0; column < 4; ++column)
                transfer.Transfer(Get(row, column), kNames[row * 4 + column]);
    }

    Vector3f GetPosition() const { return Vector3f(m_Data[12], m_Data[13], m_Data[14]); }
    Vector3f GetAxis(int column) const
    {
        return Vector3f(m_Data[4 * column], m_Data[4 * column + 1], m_Data[4 * column + 2]);
    }

    Vector3f MultiplyPoint3(const Vector3f& v) const
    {
        return Vector3f(
            m_Data[0] * v.x + m_Data[4] * v.y + m_Data[8] * v.z + m_Data[12],
            m_Data[1] * v.x + m_Data[5] * v.y + m_Data[9] * v.z + m_Data[13],
            m_Data[2] * v.x + m_Data[6] * v.y + m_Data[10] * v.z + m_Data[14]);
    }
    Vector3f MultiplyVector3(const Vector3f& v) const
    {
        return Vector3f(
            m_Data[0] * v.x + m_Data[4] * v.y + m_Data[8] * v.z,
            m_Data[1] * v.x + m_Data[5] * v.y + m_Data[9] * v.z,
            m_Data[2] * v.x + m_Data[6] * v.y + m_Data[10] * v.z);
    }
};

// out = a * b for affine a and b; the bottom row of out becomes (0, 0, 0, 1). out may be one of them.
void MultiplyAffineMatrices(const Matrix4x4f& a, const Matrix4x4f& b, Matrix4x4f& out);

inline Matrix4x4f operator*(const Matrix4x4f& a, const Matrix4x4f& b)
{
    Matrix4x4f r;
    Matrix4x4Multiply(a.m_Data, b.m_Data, r.m_Data);
    return r;
}

// True when every element differs by less than epsilon.
bool CompareApproximately(const Matrix4x4f& a, const Matrix4x4f& b, float epsilon);

// Scale classification of the matrix's axes; uniformScale receives the scale of a uniform result, else 1.
TransformType ComputeTransformScaleType(const Matrix4x4f& m, float& uniformScale, float epsilon);

// Rotation matrix of q in the 3x3 part, no translation, bottom row (0, 0, 0, 1).
void QuaternionToMatrix4x4(const Quaternionf& q, Matrix4x4f& out);

// Point arrays; strides are in bytes. A count of 0 writes nothing.
void TransformPoints3x3Packed(const Matrix4x4f& m, const Vector3f* in, Vector3f* out, size_t count);
void TransformPoints3x4Packed(const Matrix4x4f& m, const Vector3f* in, Vector3f* out, size_t count);
void TransformPoints3x3(const Matrix4x4f& m, const Vector3f* in, size_t inStride, Vector3f* out, size_t outStride, size_t count);
void TransformPoints3x4(const Matrix4x4f& m, const Vector3f* in, size_t inStride, Vector3f* out, size_t outStride, size_t count);
