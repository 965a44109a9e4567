#pragma once
// Conversions between rotation matrices, quaternions and Euler angles (radians), and the look and
// from-to rotations. Euler angles (x, y, z) rotate about z first, then x, then y.

#include "Runtime/Math/Matrix3x3.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"

// The rotation of m as a unit quaternion.
void MatrixToQuaternion(const Matrix3x3f& m, Quaternionf& q);

// Columns x, y, z of a frame looking along view; false (identity written) for a zero view or an up
// parallel to it, false with out untouched when the frame is not orthonormal.
bool LookRotationToMatrix(const Vector3f& view, const Vector3f& up, Matrix3x3f* out);
// On false out is untouched.
bool LookRotationToQuaternion(const Vector3f& view, const Vector3f& up, Quaternionf* out);
// Rotation turning from into to (any length); identity when either is shorter than 1e-5.
Quaternionf FromToQuaternion(const Vector3f& from, const Vector3f& to);
// The look rotation when forward and up make a frame; otherwise the turn of the z axis onto forward. False,
// out untouched, when forward is no longer than 1e-5.
bool LookRotationOrTurnToQuaternion(const Vector3f& forward, const Vector3f& up, Quaternionf* out);

Quaternionf EulerToQuaternion(const Vector3f& euler);
// Angles in [-0.0001, 6.2830853]; false in the two gimbal-lock cases.
bool MatrixToEuler(const Matrix3x3f& m, Vector3f& euler);
Vector3f QuaternionToEuler(const Quaternionf& q);
