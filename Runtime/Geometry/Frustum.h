#pragma once
// Corners of view frusta and of their slices, the spheres around them, and the pyramid of a spot light.
//
// Frustum points: the near face then the far face, each in the order (-1, -1), (+1, -1), (+1, +1),
// (-1, +1) of normalised x and y; point i + 4 lies behind point i.

#include "Runtime/Geometry/Sphere.h"
#include "Runtime/Math/Vector3.h"

class Matrix4x4f;

// The 8 corners of the clip cube (z = -1 near, +1 far) taken through clipToWorld (the inverse of a
// view-projection) with the division by w; a corner whose |w| is not above 1e-7 becomes (0, 0, 0).
void GetFrustumPoints(const Matrix4x4f& clipToWorld, Vector3f outPoints[8]);

// The part of the frustum between the two fractions of the way from the near face to the far face.
void GetFrustumSlice(const Vector3f points[8], float nearFraction, float farFraction, Vector3f outSlice[8]);

// A sphere holding the frustum points: one of the two diagonal spheres when it holds the others,
// else the circumsphere of points 0, 3, 5 and 7.
Sphere CalculateFrustumSliceSphere(const Vector3f points[8]);

// The sphere through the four points. Coplanar points give non-finite values.
Sphere CalculateCircumsphere(const Vector3f points[4]);

// Apex (the pose's position) and the four base corners of a spot light's pyramid, at range along the
// pose's forward column, half-width range / cotangent along its right and up columns.
void CalculateSpotLightPyramid(float range, float cotangent, const Matrix4x4f& pose, Vector3f outPoints[5]);
