#include "Runtime/Camera/Camera.h"

#include "Runtime/BaseClasses/ObjectTransfers.h"
#include "Runtime/Camera/RenderManager.h"

NERRA_IMPLEMENT_OBJECT_TRANSFERS(Camera, "Camera")
NERRA_IMPLEMENT_OBJECT_TRANSFERS(FlareLayer, "FlareLayer")

namespace
{
    Camera::RenderHook s_RenderHook = nullptr;
}

Camera::Camera(MemoryLabel label) : Behaviour(label)
{
    Camera::Reset();
}

void Camera::Reset()
{
    Behaviour::Reset();
    m_NormalizedViewPortRect = Rectf(0.0f, 0.0f, 1.0f, 1.0f);
    m_NearClip = 0.3f;
    m_FarClip = 1000.0f;
    m_FieldOfView = 60.0f;
    m_OrthographicSize = 5.0f;
    m_Orthographic = false;
    m_ImplicitProjectionMatrix = true;
    m_ImplicitWorldToCameraMatrix = true;
    m_ProjectionMatrix.SetIdentity();
}

void Camera::AddToManager()
{
    GetRenderManager().AddCamera(*this);
}

void Camera::RemoveFromManager()
{
    GetRenderManager().RemoveCamera(*this);
}

Rectf Camera::GetScreenViewportRect() const
{
    const Rectf& window = GetRenderManager().GetWindowRect();
    const Rectf& n = m_NormalizedViewPortRect;
    return Rectf(window.x + n.x * window.width, window.y + n.y * window.height, n.width * window.width,
        n.height * window.height);
}

Matrix4x4f Camera::GetProjectionMatrix() const
{
    if (!m_ImplicitProjectionMatrix)
        return m_ProjectionMatrix;
    const Rectf viewport = GetScreenViewportRect();
    const float aspect = viewport.height > 0.0f ? viewport.width / viewport.height : 1.0f;
    Matrix4x4f matrix;
    if (m_Orthographic)
        matrix.SetOrtho(-m_OrthographicSize * aspect, m_OrthographicSize * aspect, -m_OrthographicSize,
            m_OrthographicSize, m_NearClip, m_FarClip);
    else
        matrix.SetPerspective(m_FieldOfView, aspect, m_NearClip, m_FarClip);
    return matrix;
}

void Camera::SetProjectionMatrix(const Matrix4x4f& matrix)
{
    m_ProjectionMatrix = matrix;
    m_ImplicitProjectionMatrix = false;
}

void Camera::AddImageFilter(const ImageFilter& filter)
{
    m_ImageFilters.push_back(filter);
}

void Camera::RemoveImageFilter(const ImageFilter& filter)
{
    std::erase_if(m_ImageFilters, [&](const ImageFilter& added) {
        return added.owner == filter.owner && added.callback == filter.callback;
    });
}

void Camera::Render()
{
    if (s_RenderHook != nullptr)
        s_RenderHook(*this);
}

void Camera::SetRenderHook(RenderHook hook)
{
    s_RenderHook = hook;
}
