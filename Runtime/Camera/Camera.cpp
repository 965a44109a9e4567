#include "Runtime/Camera/Camera.h"

#include "Runtime/BaseClasses/ObjectTransfers.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/CameraRegistry.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Textures/RenderTexture.h"

#include <algorithm>

NERRA_IMPLEMENT_OBJECT_TRANSFERS(Camera, "Camera")
NERRA_IMPLEMENT_OBJECT_TRANSFERS(FlareLayer, "FlareLayer")

namespace
{
    Camera::RenderHook s_RenderHook = nullptr;
}

Camera::Camera(MemoryLabel label) : Behaviour(label)
{
    Camera::Reset();
    if (Nerra::IsGfxDevice())
    {
        m_TargetColorSurfaces[0] = Nerra::GetGfxDevice().GetBackBufferColorSurface();
        m_TargetDepthSurface = Nerra::GetGfxDevice().GetBackBufferDepthSurface();
    }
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
    m_WorldToCameraMatrix.SetIdentity();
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

void Camera::SetTargetTexture(RenderTexture* texture)
{
    m_TargetTexture = texture ? texture->GetInstanceID() : 0;
    Nerra::RenderSurfaceBase* color = nullptr;
    Nerra::RenderSurfaceBase* depth = nullptr;
    if (RenderTexture* created = RenderTexture::EnsureCreated(texture))
    {
        color = created->GetColorSurfaceHandle();
        depth = created->GetDepthSurfaceHandle();
    }
    else if (Nerra::IsGfxDevice())
    {
        color = Nerra::GetGfxDevice().GetBackBufferColorSurface();
        depth = Nerra::GetGfxDevice().GetBackBufferDepthSurface();
    }
    SetTargetBuffers(1, &color, depth);
}

RenderTexture* Camera::GetTargetTexture() const
{
    return PPtr<RenderTexture>(m_TargetTexture);
}

Rectf Camera::GetRenderRectangle() const
{
    if (RenderTexture* texture = GetTargetTexture())
        return Rectf(0.0f, 0.0f, float(texture->GetWidth()), float(texture->GetHeight()));
    return GetScreenViewportRect();
}

void Camera::SetTargetBuffers(int count, Nerra::RenderSurfaceBase* const* color, Nerra::RenderSurfaceBase* depth)
{
    count = std::clamp(count, 1, kMaxTargetColorSurfaces);
    const bool unchanged = count == m_TargetColorSurfaceCount && depth == m_TargetDepthSurface &&
        std::equal(color, color + count, m_TargetColorSurfaces);
    if (unchanged)
        return;
    std::fill(std::begin(m_TargetColorSurfaces), std::end(m_TargetColorSurfaces), nullptr);
    std::copy(color, color + count, m_TargetColorSurfaces);
    m_TargetColorSurfaceCount = count;
    m_TargetDepthSurface = depth;
    // The registry files cameras by their target.
    if (IsAddedToManager())
    {
        RemoveFromManager();
        AddToManager();
    }
}

bool Camera::DrawsIntoSurfaces(const Nerra::RenderSurfaceBase* color, const Nerra::RenderSurfaceBase* depth) const
{
    if (depth != nullptr && m_TargetDepthSurface == depth)
        return true;
    return color != nullptr &&
        std::find(m_TargetColorSurfaces, m_TargetColorSurfaces + m_TargetColorSurfaceCount, color) !=
            m_TargetColorSurfaces + m_TargetColorSurfaceCount;
}

void Camera::Render()
{
    CameraRegistry& registry = GetCameraRegistry();
    Camera* previous = registry.GetCurrentCamera();
    registry.SetCurrentCamera(this);
    if (s_RenderHook != nullptr)
        s_RenderHook(*this);
    registry.SetCurrentCamera(previous);
}

Matrix4x4f Camera::GetWorldToCameraMatrix() const
{
    if (!m_ImplicitWorldToCameraMatrix)
        return m_WorldToCameraMatrix;
    Matrix4x4f flip;
    flip.SetScale(Vector3f(1.0f, 1.0f, -1.0f));
    const Nerra::GameObject* owner = GetGameObjectPtr();
    const Transform* transform = owner ? owner->GetTransformPtr() : nullptr;
    if (transform == nullptr)
        return flip;
    Matrix4x4f worldToLocal;
    transform->GetWorldToLocalMatrix(worldToLocal);
    return flip.MultiplyInPlace(worldToLocal);
}

void Camera::SetWorldToCameraMatrix(const Matrix4x4f& matrix)
{
    m_ImplicitWorldToCameraMatrix = false;
    m_WorldToCameraMatrix = matrix;
}

void Camera::SetRenderHook(RenderHook hook)
{
    s_RenderHook = hook;
}
