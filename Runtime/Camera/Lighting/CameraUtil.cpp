/*
 * Turns float rectangles into integer device viewports, builds pixel and full-screen projections,
 * and derives the shader clip planes from the device matrices. Rectangles are rounded first and
 * flipped second, so the flip works on whole pixels. The matrix loaders write straight to the
 * device and do not touch the clip planes, which follow a matrix change only once
 * SetCameraWorldClipPlanes runs. The two state classes copy matrices when constructed, and their
 * Restore ends with that refresh.
 */
#include "Runtime/Camera/Lighting/CameraUtil.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "Runtime/Camera/Lighting/RenderLoopCamera.h"
#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/GraphicsCaps.h"
#include "Runtime/Graphics/ScreenManager.h"

namespace
{
    Matrix4x4f FromPointer(const float* values)
    {
        Matrix4x4f matrix;
        std::memcpy(matrix.m_Data, values, sizeof(matrix.m_Data));
        return matrix;
    }

    // Rounds to the nearest integer with halves going up: 2.5 gives 3 and -2.5 gives -2.
    int RoundDown(float value) { return int(std::floor(value + 0.5f)); }
    int Truncate(float value) { return int(std::trunc(value)); }
}

void FlipRectOverHeight(int screenHeight, RectInt& rect)
{
    // a and b are the distances of the two horizontal edges from the opposite side of the screen.
    // With height 600, y 100 and height 50 they are 500 and 450, so the result is y 450, height
    // 50. Taking min and max also turns a negative height into a positive one.
    const int a = screenHeight - rect.y;
    const int b = a - rect.height;
    rect.y = std::max(0, std::min(a, b));
    // Measured from the clamped y, so a part beyond the edge is cut off and not shifted: y 580,
    // height 50 on a 600 screen gives a 20 and b -30, hence y 0, height 20.
    rect.height = std::max(a, b) - rect.y;
}

void FlipRectForDevice(const Nerra::GfxDevice& device, RectInt& rect)
{
    if (device.GetActiveRenderTexture() != nullptr)
        return;
    if (device.UsesOpenGLTextureCoords() && !device.GetInvertProjectionMatrix())
        return;
    const Nerra::ScreenManagerIPhone* screen = Nerra::GetScreenManagerPtr();
    FlipRectOverHeight(screen ? screen->GetHeight() : 0, rect);
}

void SetViewportFromRect(const Rectf& rect)
{
    Nerra::GfxDevice& device = Nerra::GetGfxDevice();
    RectInt viewport;
    viewport.x = RoundDown(rect.x);
    viewport.y = RoundDown(rect.y);
    // Position and size are rounded apart, so the far edge can move by a pixel: x 0.5 with width
    // 1.5 becomes x 1, width 2, ending at 3 instead of 2.
    viewport.width = Truncate(rect.width + 0.5f);
    viewport.height = Truncate(rect.height + 0.5f);
    FlipRectForDevice(device, viewport);
    device.SetViewport(viewport.x, viewport.y, viewport.width, viewport.height);
}

Vector2f GetHalfTexelOffset()
{
    if (!Nerra::GetGraphicsCaps().usesHalfTexelOffset || !Nerra::IsGfxDevice())
        return Vector2f(0.0f, 0.0f);
    const bool textureActive = Nerra::GetGfxDevice().GetActiveRenderTexture() != nullptr;
    return Vector2f(0.5f, textureActive ? 0.5f : -0.5f);
}

void ApplyHalfTexelOffset(bool flip, Matrix4x4f& matrix)
{
    Vector2f offset = GetHalfTexelOffset();
    if (flip)
        offset.y = -offset.y;
    // Elements 12 and 13 hold the x and y translation, 0 and 5 the scales. Subtracting scale times
    // offset equals moving the input by -offset, which holds for matrices without rotation or
    // shear in x and y, such as the orthographic one from LoadPixelMatrix.
    matrix[12] -= matrix[0] * offset.x;
    matrix[13] -= matrix[5] * offset.y;
}

void LoadPixelMatrix(const Rectf& rect, Nerra::GfxDevice& device, bool setViewIdentity, bool flip)
{
    Matrix4x4f projection;
    projection.SetOrtho(rect.x, rect.x + rect.width, rect.y, rect.y + rect.height, -1.0f, 100.0f);
    ApplyHalfTexelOffset(flip, projection);
    device.SetProjectionMatrix(projection);
    if (setViewIdentity)
        device.SetViewMatrix(Matrix4x4f::Identity().GetPtr());
}

void LoadFullScreenOrthoMatrix(float zNear, float zFar, bool noOffset, Nerra::GfxDevice& device)
{
    float c = 0.0f, d = 0.0f;
    if (Nerra::GetGraphicsCaps().usesHalfTexelOffset && !noOffset)
    {
        // Reads the current viewport, so that must be set before this call. A width of 800 gives c
        // = 0.000625, half a pixel in the 0 to 1 range; a zero size gives no shift instead of a
        // division by zero.
        int viewport[4];
        device.GetViewport(viewport);
        c = viewport[2] != 0 ? 0.5f / float(viewport[2]) : 0.0f;
        d = viewport[3] != 0 ? 0.5f / float(viewport[3]) : 0.0f;
        if (device.GetActiveRenderTexture() == nullptr)
            d = -d;
    }
    Matrix4x4f projection;
    projection.SetOrtho(c, c + 1.0f, d, d + 1.0f, zNear, zFar);
    device.SetProjectionMatrix(projection);
    device.SetViewMatrix(Matrix4x4f::Identity().GetPtr());
}

void SetupPixelCorrectCoordinates()
{
    Nerra::GfxDevice& device = Nerra::GetGfxDevice();
    const Rectf window = GetCurrentRenderWindowRect();
    RectInt viewport = RectfToRectInt(window);
    FlipRectForDevice(device, viewport);
    device.SetViewport(viewport.x, viewport.y, viewport.width, viewport.height);
    // The projection takes the unflipped window; only the viewport goes into the device's space.
    LoadPixelMatrix(window, device, true, false);
}

void ExtractProjectionPlanes(const Matrix4x4f& m, Plane planes[6])
{
    auto row = [&](int r) { return Vector4f(m.Get(r, 0), m.Get(r, 1), m.Get(r, 2), m.Get(r, 3)); };
    const Vector4f r0 = row(0), r1 = row(1), r2 = row(2), r3 = row(3);
    // A point is inside when -w <= x <= w in clip space, and likewise for y and z, so each plane
    // is the last row plus or minus another row. The normals therefore point inwards, and the near
    // plane assumes depth from -w to w.
    const Vector4f raw[6] = {
        Vector4f(r3.x + r0.x, r3.y + r0.y, r3.z + r0.z, r3.w + r0.w),
        Vector4f(r3.x - r0.x, r3.y - r0.y, r3.z - r0.z, r3.w - r0.w),
        Vector4f(r3.x + r1.x, r3.y + r1.y, r3.z + r1.z, r3.w + r1.w),
        Vector4f(r3.x - r1.x, r3.y - r1.y, r3.z - r1.z, r3.w - r1.w),
        Vector4f(r3.x + r2.x, r3.y + r2.y, r3.z + r2.z, r3.w + r2.w),
        Vector4f(r3.x - r2.x, r3.y - r2.y, r3.z - r2.z, r3.w - r2.w),
    };
    for (int i = 0; i < 6; ++i)
    {
        const float length = std::sqrt(raw[i].x * raw[i].x + raw[i].y * raw[i].y + raw[i].z * raw[i].z);
        // A plane without a normal becomes all zeros instead of dividing by zero.
        const float inverse = length > 0.0f ? 1.0f / length : 0.0f;
        planes[i].normal = Vector3f(raw[i].x * inverse, raw[i].y * inverse, raw[i].z * inverse);
        planes[i].distance = raw[i].w * inverse;
    }
}

void SetCameraWorldClipPlanes(Nerra::GfxDevice& device)
{
    struct Indices
    {
        int value[6];
    };
    // The names are looked up once, on the first call. An index still at -1 after the lookup makes
    // the loop below skip that plane.
    static const Indices s_Indices = [] {
        Indices indices;
        for (int i = 0; i < 6; ++i)
        {
            const std::string name = "nerra_CameraWorldClipPlanes" + std::to_string(i);
            indices.value[i] = -1;
            Nerra::GetBuiltinVectorParamIndex(name.c_str(), indices.value[i]);
        }
        return indices;
    }();
    // Projection times view maps world to clip space, which is what puts the planes in world
    // space.
    const Matrix4x4f viewProjection =
        FromPointer(device.GetProjectionMatrix()) * FromPointer(device.GetViewMatrix());
    Plane planes[6];
    ExtractProjectionPlanes(viewProjection, planes);
    Nerra::BuiltinShaderParamValues& values = device.GetBuiltinParamValues();
    for (int i = 0; i < 6; ++i)
    {
        if (s_Indices.value[i] < 0)
            continue;
        values.SetVectorParam(s_Indices.value[i],
            Vector4f(planes[i].normal.x, planes[i].normal.y, planes[i].normal.z, planes[i].distance));
    }
}

DeviceMatrixState::DeviceMatrixState(Nerra::GfxDevice& device)
    : m_Device(device), m_World(FromPointer(device.GetWorldMatrix())), m_View(FromPointer(device.GetViewMatrix())),
      m_Projection(FromPointer(device.GetProjectionMatrix()))
{
}

void DeviceMatrixState::Restore()
{
    m_Device.SetViewMatrix(m_View.GetPtr());
    m_Device.SetWorldMatrix(m_World.GetPtr());
    m_Device.SetProjectionMatrix(m_Projection);
    // Must come last: it reads the view and projection back from the device.
    SetCameraWorldClipPlanes(m_Device);
}

DeviceViewProjState::DeviceViewProjState(Nerra::GfxDevice& device)
    : m_Device(device), m_View(FromPointer(device.GetViewMatrix())),
      m_Projection(FromPointer(device.GetProjectionMatrix()))
{
}

// The world matrix is neither saved nor restored here, so a change to it outlives this state.
void DeviceViewProjState::Restore()
{
    m_Device.SetViewMatrix(m_View.GetPtr());
    m_Device.SetProjectionMatrix(m_Projection);
    SetCameraWorldClipPlanes(m_Device);
}
