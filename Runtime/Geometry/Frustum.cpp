/*
 * Builds frustum corners, slices, enclosing spheres and spot light pyramids from matrices and
 * corner arrays. The corner order set by kFaceCorners ties the functions together: slicing pairs
 * point i with i + 4, and the sphere fit picks its four points by index. The fit tries two cheap
 * diameter spheres before it solves for a circumsphere.
 */
#include "Runtime/Geometry/Frustum.h"

#include <cmath>

#include "Runtime/Math/Matrix4x4.h"

namespace
{
    // (x, y) of the frustum-point order on each face.
    const float kFaceCorners[4][2] = { { -1.0f, -1.0f }, { 1.0f, -1.0f }, { 1.0f, 1.0f }, { -1.0f, 1.0f } };
}

void GetFrustumPoints(const Matrix4x4f& clipToWorld, Vector3f outPoints[8])
{
    const float* m = clipToWorld.m_Data;
    for (int i = 0; i < 8; ++i)
    {
        // The low two bits choose the corner and i >= 4 the far face: i = 6 is (1, 1, 1).
        const float x = kFaceCorners[i & 3][0];
        const float y = kFaceCorners[i & 3][1];
        const float z = i < 4 ? -1.0f : 1.0f;
        const float px = m[0] * x + m[4] * y + m[8] * z + m[12];
        const float py = m[1] * x + m[5] * y + m[9] * z + m[13];
        const float pz = m[2] * x + m[6] * y + m[10] * z + m[14];
        const float w = m[3] * x + m[7] * y + m[11] * z + m[15];
        if (std::fabs(w) > 1e-7f)
        {
            const float inverse = 1.0f / w;
            outPoints[i] = Vector3f(px * inverse, py * inverse, pz * inverse);
        }
        else
            outPoints[i] = Vector3f(0.0f, 0.0f, 0.0f);
    }
}

void GetFrustumSlice(const Vector3f points[8], float nearFraction, float farFraction, Vector3f outSlice[8])
{
    for (int i = 0; i < 4; ++i)
    {
        // Blends along the edge from near to far, so 0 gives the near face and 1 the far one.
        // outSlice must not be the same array as points, since point i is written before the next
        // line reads it.
        outSlice[i] = points[i] * (1.0f - nearFraction) + points[i + 4] * nearFraction;
        outSlice[i + 4] = points[i] * (1.0f - farFraction) + points[i + 4] * farFraction;
    }
}

namespace
{
    // The sphere on the diameter from a to b, when it holds c and d (a NaN distance rejects).
    bool DiameterSphereHolds(const Vector3f& a, const Vector3f& b, const Vector3f& c, const Vector3f& d, Sphere& out)
    {
        const Vector3f center = (a + b) * 0.5f;
        const float r2 = SqrMagnitude(a - center);
        if (!(SqrMagnitude(c - center) <= r2 && SqrMagnitude(d - center) <= r2))
            return false;
        out.center = center;
        out.radius = std::sqrt(r2);
        return true;
    }
}

Sphere CalculateFrustumSliceSphere(const Vector3f points[8])
{
    // Points 0, 3 and 7 share the left face and 5 lies off it, so a frustum with volume gives four
    // points that are not coplanar, as the circumsphere needs. The far diagonal 5 to 7 is tried
    // first; when its sphere holds the others, no smaller sphere can hold that pair.
    const Vector3f p[4] = { points[0], points[3], points[5], points[7] };
    Sphere sphere;
    if (DiameterSphereHolds(p[2], p[3], p[0], p[1], sphere) || DiameterSphereHolds(p[0], p[1], p[2], p[3], sphere))
        return sphere;
    return CalculateCircumsphere(p);
}

Sphere CalculateCircumsphere(const Vector3f points[4])
{
    // Rows, one per point: s, x, y, z, 1 with s = x^2 + y^2 + z^2 in float.
    float rows[4][5];
    for (int i = 0; i < 4; ++i)
    {
        const Vector3f& p = points[i];
        rows[i][0] = p.x * p.x + p.y * p.y + p.z * p.z;
        rows[i][1] = p.x;
        rows[i][2] = p.y;
        rows[i][3] = p.z;
        rows[i][4] = 1.0f;
    }
    // The determinant (in double) of the 4x4 matrix whose columns are the given row entries.
    auto det = [&rows](int c0, int c1, int c2, int c3) {
        Matrix4x4f m;
        const int columns[4] = { c0, c1, c2, c3 };
        for (int row = 0; row < 4; ++row)
            for (int column = 0; column < 4; ++column)
                m.Get(row, column) = rows[row][columns[column]];
        return m.GetDeterminant();
    };
    // Cramer's rule on s = 2 * dot(center, p) + k, with one equation per point. For (0, 0, 0), (2,
    // 0, 0), (0, 2, 0) and (0, 0, 2), a is -8 and dx is -16, so center.x is 1; c is 0 and the
    // radius is sqrt(3).
    const double a = det(1, 2, 3, 4);
    const double dx = det(0, 2, 3, 4);
    const double dy = det(1, 0, 3, 4);
    const double dz = det(1, 2, 0, 4);
    const double c = det(0, 1, 2, 3);

    Sphere sphere;
    sphere.center = Vector3f(float(0.5 * dx / a), float(0.5 * dy / a), float(0.5 * dz / a));
    sphere.radius = std::sqrt(SqrMagnitude(sphere.center) - float(c) / float(a));
    return sphere;
}

void CalculateSpotLightPyramid(float range, float cotangent, const Matrix4x4f& pose, Vector3f outPoints[5])
{
    // Half the base width at full range: range 10 with cotangent 2 gives 5. The axes are used as
    // they come, so any scale in the pose also scales the pyramid.
    const float o = range / cotangent;
    const Vector3f right = pose.GetAxis(0);
    const Vector3f up = pose.GetAxis(1);
    const Vector3f forward = pose.GetAxis(2);
    const Vector3f position = pose.GetPosition();
    const Vector3f base = position + forward * range;
    outPoints[0] = position;
    for (int i = 0; i < 4; ++i)
        outPoints[i + 1] = base + right * (kFaceCorners[i][0] * o) + up * (kFaceCorners[i][1] * o);
}
