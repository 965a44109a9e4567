#pragma once
// Screen-space and device-matrix helpers shared by cameras, render loops, blits and GUI drawing: float to
// integer pixel rectangles, flipping rectangles into the device's top-down space, pixel and full-screen
// orthographic matrices, the six planes of a view-projection matrix, the camera clip planes of the
// built-in shader parameters, and saving and restoring the device's matrices.

#include "Runtime/Geometry/Plane.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Vector2.h"

namespace Nerra
{
    class GfxDevice;
}

// Into the device's top-down space over the screen manager's height; nothing while a render texture is
// active, or on a device that uses GL texture coordinates and does not invert its projection.
void FlipRectForDevice(const Nerra::GfxDevice& device, RectInt& rect);
// Flips the rectangle over a screen of the given height (the arithmetic of FlipRectForDevice).
void FlipRectOverHeight(int screenHeight, RectInt& rect);
// x and y rounded as RectfToRectInt does, width and height as trunc(size + 0.5); flipped; set on the device.
void SetViewportFromRect(const Rectf& rect);

// (0.5, 0.5) while a render texture is active and (0.5, -0.5) for the back buffer on a device that needs
// half-texel offsets; (0, 0) otherwise.
Vector2f GetHalfTexelOffset();
// Moves the matrix by the half-texel offset (y negated when flip is set).
void ApplyHalfTexelOffset(bool flip, Matrix4x4f& matrix);
// Orthographic over the rectangle (near -1, far 100) with the half-texel offset, as the device projection;
// the view becomes identity when setViewIdentity is set.
void LoadPixelMatrix(const Rectf& rect, Nerra::GfxDevice& device, bool setViewIdentity, bool flip);
// Orthographic over (0, 0)-(1, 1) shifted by half a viewport pixel where the device needs it, as the
// device projection; the view becomes identity.
void LoadFullScreenOrthoMatrix(float zNear, float zFar, bool noOffset, Nerra::GfxDevice& device);
// The device viewport and pixel matrix over the camera registry's window rectangle.
void SetupPixelCorrectCoordinates();

// Left, right, bottom, top, near, far; each normalised by the length of its normal.
void ExtractProjectionPlanes(const Matrix4x4f& matrix, Plane planes[6]);
// The planes of the device's projection x view matrix into "nerra_CameraWorldClipPlanes0" to "5".
void SetCameraWorldClipPlanes(Nerra::GfxDevice& device);

// The device's world, view and projection matrices, put back by Restore in the order view, world,
// projection, then the camera clip planes.
class DeviceMatrixState
{
public:
    explicit DeviceMatrixState(Nerra::GfxDevice& device);
    void Restore();

private:
    Nerra::GfxDevice& m_Device;
    Matrix4x4f m_World;
    Matrix4x4f m_View;
    Matrix4x4f m_Projection;
};

// A DeviceMatrixState put back when the scope ends.
class DeviceMatrixScope
{
public:
    explicit DeviceMatrixScope(Nerra::GfxDevice& device) : m_State(device) {}
    ~DeviceMatrixScope() { m_State.Restore(); }
    DeviceMatrixScope(const DeviceMatrixScope&) = delete;
    DeviceMatrixScope& operator=(const DeviceMatrixScope&) = delete;

private:
    DeviceMatrixState m_State;
};

// The device's view and projection matrices, put back by Restore in the order view, projection, then the
// camera clip planes.
class DeviceViewProjState
{
public:
    explicit DeviceViewProjState(Nerra::GfxDevice& device);
    void Restore();

private:
    Nerra::GfxDevice& m_Device;
    Matrix4x4f m_View;
    Matrix4x4f m_Projection;
};
