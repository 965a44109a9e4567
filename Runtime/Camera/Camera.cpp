/*
 * Turns a camera's settings and its object's transform into view, projection and clip matrices,
 * viewport rectangles, point conversions and render targets. Setters raise dirty flags and the
 * const getters rebuild a matrix when asked, so a change that misses its flag leaves the old
 * matrix in use. View, projection and aspect are each either implicit, derived from settings, or
 * explicit, kept as given until their reset call. An added camera sits in the registry, and a
 * change of depth or target takes it out and adds it again. The flare layer at the end ties itself
 * to the camera on the same object.
 */
#include "Runtime/Camera/Camera.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/Messages.h"
#include "Runtime/BaseClasses/ObjectTransfers.h"
#include "Runtime/Camera/CameraRegistry.h"
#include "Runtime/Camera/Lighting/CameraUtil.h"
#include "Runtime/Camera/Lighting/Flare.h"
#include "Runtime/Camera/RenderLoops/RenderLoop.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/GraphicsCaps.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/Misc/QualitySettings.h"
#include "Runtime/Serialize/SerializationRenames.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Textures/RenderTexture.h"
#include "Runtime/Textures/TempRenderTexturePool.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/Log.h"

NERRA_IMPLEMENT_OBJECT_TRANSFERS(Camera, "Camera")
NERRA_IMPLEMENT_OBJECT_TRANSFERS(FlareLayer, "FlareLayer")

namespace
{
    // A w this close to zero is not divided by; the conversions return their fallback instead.
    constexpr float kProjectionEpsilon = 1e-7f;
    constexpr float kDepthEpsilon = 1e-6f;

    Vector4f Multiply(const Matrix4x4f& m, const Vector4f& v)
    {
        // Keeps w in the result, which callers need for the perspective divide.
        return Vector4f(m.Get(0, 0) * v.x + m.Get(0, 1) * v.y + m.Get(0, 2) * v.z + m.Get(0, 3) * v.w,
            m.Get(1, 0) * v.x + m.Get(1, 1) * v.y + m.Get(1, 2) * v.z + m.Get(1, 3) * v.w,
            m.Get(2, 0) * v.x + m.Get(2, 1) * v.y + m.Get(2, 2) * v.z + m.Get(2, 3) * v.w,
            m.Get(3, 0) * v.x + m.Get(3, 1) * v.y + m.Get(3, 2) * v.z + m.Get(3, 3) * v.w);
    }

    int GetQualityAntiAliasing()
    {
        const QualitySettings* quality = GetQualitySettings();
        // Missing settings or an empty list of quality levels count as anti-aliasing off.
        return quality != nullptr && quality->GetQualitySettingsCount() > 0 ? quality->GetCurrent().antiAliasing : 0;
    }

    bool IsHDRFormatSupported()
    {
        if (!Nerra::IsGfxDevice())
            return false;
        // The range test must come before the lookup, since the device's default format is used as
        // an index into the caps table.
        const int format = Nerra::GetGfxDevice().GetDefaultHDRRTFormat();
        return format >= 0 && format < Nerra::kCapsRenderTextureFormatCount &&
               Nerra::GetGraphicsCaps().supportsRenderTextureFormat[format];
    }

    // The displays a camera may draw to: the shell's count; the main screen when no screen manager runs.
    int GetCameraDisplayCount()
    {
        const Nerra::ScreenManagerIPhone* screen = Nerra::GetScreenManagerPtr();
        return screen != nullptr ? screen->GetDisplayCount() : 1;
    }
}

Camera::Camera(MemoryLabel label) : Behaviour(label)
{
    m_WorldToCameraMatrix.SetIdentity();
    m_ProjectionMatrix.SetIdentity();
    m_WorldToClipMatrix.SetIdentity();
    m_BaseProjectionMatrix.SetIdentity();
    m_CullingMask.m_Bits = ~0u;
    // The camera owns its render loop until the destructor, and the image filter methods
    // dereference it without a test.
    m_RenderLoop = CreateRenderLoop(*this);
    Camera::Reset();
}

Camera::~Camera()
{
    DeleteRenderLoop(m_RenderLoop);
    // The depth textures are borrowed from the pool. When the pool has gone first, there is
    // nowhere to return them.
    if (TempRenderTexturePool* pool = GetTempRenderTexturePool())
    {
        for (RenderTexture* texture : { m_DepthTexture, m_DepthNormalsTexture })
        {
            if (texture != nullptr)
                pool->ReleaseTemporary(texture);
        }
    }
}

void Camera::InitializeClass()
{
    // A program that runs the class callbacks without the message registry has no messages to take.
    if (HasMessageRegistry())
    {
        // The cached view matrix learns of a moved transform through this message; the getter
        // itself compares no positions.
        RegisterMessageHandler(kClassID, Messages::kOnTransformChanged,
            &MemberMessageHandler<Camera, &Camera::OnTransformChanged>, MessageIdentifier::kIntParameter);
    }
    // Lets data stored under the first name load into the field now called orthographic.
    RegisterAllowNameConversion("Camera", "is ortho graphic", "orthographic");
}

void Camera::OnTransformChanged(MessageData&)
{
    // The projection does not depend on the transform, so its flag is left alone. An explicit view
    // matrix is unaffected too, because the getter rebuilds only an implicit one.
    m_DirtyWorldToCameraMatrix = true;
    m_DirtyWorldToClipMatrix = true;
}

void Camera::Reset()
{
    Behaviour::Reset();
    m_NormalizedViewPortRect = Rectf(0.0f, 0.0f, 1.0f, 1.0f);
    m_BackGroundColor = ColorRGBAf(49.0f / 255.0f, 77.0f / 255.0f, 121.0f / 255.0f, 5.0f / 255.0f);
    m_Depth = 0.0f;
    m_NearClip = 0.3f;
    m_FarClip = 1000.0f;
    m_RenderingPath = -1;
    m_Aspect = 1.0f;
    m_Orthographic = false;
    m_HDR = false;
    m_SortMode = 0;
    m_OrthographicSize = 5.0f;
    m_FieldOfView = 60.0f;
    m_ClearFlags = kSkybox;
    // The aspect of 1 set above is provisional: with this flag, loading or adding the camera
    // computes it from the viewport.
    m_ImplicitAspect = true;
    m_DirtyProjectionMatrix = true;
    m_DirtyWorldToClipMatrix = true;
    m_TargetDisplay = 0;
}

void Camera::CheckConsistency()
{
    Behaviour::CheckConsistency();
    // -1 stays allowed, as it means that the path comes from the player settings.
    m_RenderingPath = std::clamp(m_RenderingPath, -1, 2);
    // Only a perspective camera needs its near plane in front of the eye; an orthographic one may
    // have it at or behind. Near is settled first because the far limit builds on it: perspective
    // values of 0 and 0 become 0.01 and 0.02.
    if (!m_Orthographic && m_NearClip < 0.01f)
        m_NearClip = 0.01f;
    if (m_FarClip < m_NearClip + 0.01f)
        m_FarClip = m_NearClip + 0.01f;
}

void Camera::AwakeAfterLoad(int awakeMode)
{
    Behaviour::AwakeAfterLoad(awakeMode);
    if ((awakeMode & 1) == 0 && IsAddedToManager())
    {
        // The depth may have changed.
        CameraRegistry& registry = GetCameraRegistry();
        registry.RemoveCamera(this);
        registry.AddCamera(this);
    }
    // Loading writes the fields without going through the setters, so all three cached matrices
    // are marked stale here.
    m_DirtyWorldToCameraMatrix = true;
    m_DirtyProjectionMatrix = true;
    m_DirtyWorldToClipMatrix = true;
    if (m_ImplicitAspect)
        ResetAspect();
    if (m_HDR)
        CheckHDRSupport();
}

void Camera::AddToManager()
{
    GetCameraRegistry().AddCamera(this);
    if (m_ImplicitAspect)
        ResetAspect();
    // Velocity restarts at zero from the current position, also when SetDepth takes the camera out
    // and puts it back.
    m_LastPosition = GetPosition();
    m_Velocity = Vector3f(0.0f, 0.0f, 0.0f);
    // With one display, an index of 1 or more switches the camera off. The max keeps a negative
    // count from turning into a huge unsigned limit.
    if (m_TargetDisplay >= uint32_t(std::max(0, GetCameraDisplayCount())))
        SetEnabled(false);
}

void Camera::RemoveFromManager()
{
    // A camera destroyed after the registry went (the end of the process) has nothing to leave.
    if (CameraRegistry* registry = GetCameraRegistryPtr())
        registry->RemoveCamera(this);
}

// Matrices

const Matrix4x4f& Camera::GetWorldToCameraMatrix() const
{
    if (m_DirtyWorldToCameraMatrix && m_ImplicitWorldToCameraMatrix)
    {
        // View space looks along negative z while the transform faces positive z, hence the flip:
        // a point 5 units ahead gets a view z of -5. The object's scale is left out so that it
        // does not stretch the view.
        m_WorldToCameraMatrix.SetScale(Vector3f(1.0f, 1.0f, -1.0f));
        const Nerra::GameObject* owner = GetGameObjectPtr();
        if (const Transform* transform = owner ? owner->GetTransformPtr() : nullptr)
        {
            Matrix4x4f worldToLocal;
            transform->GetWorldToLocalMatrixNoScale(worldToLocal);
            m_WorldToCameraMatrix.MultiplyInPlace(worldToLocal);
        }
        m_DirtyWorldToCameraMatrix = false;
    }
    return m_WorldToCameraMatrix;
}

const Matrix4x4f& Camera::GetProjectionMatrix() const
{
    // An explicit projection is returned as it stands, even after a setter such as SetFov has
    // raised the flag.
    if (m_DirtyProjectionMatrix && m_ImplicitProjectionMatrix)
    {
        CalculateProjection(m_NearClip, m_FarClip, m_ProjectionMatrix);
        m_DirtyProjectionMatrix = false;
    }
    return m_ProjectionMatrix;
}

const Matrix4x4f& Camera::GetWorldToClipMatrix() const
{
    // This is the only flag tested here, so code that changes the view or the projection must
    // raise it along with the matrix's own flag.
    if (m_DirtyWorldToClipMatrix)
    {
        m_WorldToClipMatrix = GetProjectionMatrix() * GetWorldToCameraMatrix();
        m_DirtyWorldToClipMatrix = false;
    }
    return m_WorldToClipMatrix;
}

Matrix4x4f Camera::GetCameraToWorldMatrix() const
{
    Matrix4x4f inverse;
    // Derived from the view matrix rather than the transform, so an explicit view is respected.
    // The z axis of the result points backward, as the conversions below expect.
    GetWorldToCameraMatrix().Invert(inverse);
    return inverse;
}

void Camera::SetWorldToCameraMatrix(const Matrix4x4f& matrix)
{
    m_WorldToCameraMatrix = matrix;
    // From here on the transform no longer moves the view, until ResetWorldToCameraMatrix.
    m_ImplicitWorldToCameraMatrix = false;
    m_DirtyWorldToClipMatrix = true;
}

void Camera::SetProjectionMatrix(const Matrix4x4f& matrix)
{
    m_ProjectionMatrix = matrix;
    m_ImplicitProjectionMatrix = false;
    m_DirtyWorldToClipMatrix = true;
    // A matrix with either element non-zero still becomes the projection but leaves the previous
    // base in place, and CalculateProjectionForNear goes on working from that one.
    if (matrix[2] == 0.0f && matrix[6] == 0.0f)
    {
        m_BaseProjectionMatrix = matrix;
        m_ImplicitBaseProjectionMatrix = false;
    }
}

void Camera::ResetWorldToCameraMatrix()
{
    m_ImplicitWorldToCameraMatrix = true;
    // Needed besides the implicit flag: without it the getter would go on returning the explicit
    // matrix as its cached result.
    m_DirtyWorldToCameraMatrix = true;
    m_DirtyWorldToClipMatrix = true;
}

void Camera::ResetProjectionMatrix()
{
    // Without an explicit projection no base projection is left to derive other near planes from.
    m_ImplicitProjectionMatrix = true;
    m_ImplicitBaseProjectionMatrix = true;
    MarkProjectionDirty();
}

void Camera::CalculateProjection(float zNear, float zFar, Matrix4x4f& out) const
{
    if (m_Orthographic)
    {
        // The size is half the visible height: 5 with an aspect of 2 spans -10 to 10 across and -5
        // to 5 upwards.
        const float halfWidth = m_OrthographicSize * m_Aspect;
        out.SetOrtho(-halfWidth, halfWidth, -m_OrthographicSize, m_OrthographicSize, zNear, zFar);
    }
    else
        out.SetPerspective(m_FieldOfView, m_Aspect, zNear, zFar);
}

void Camera::CalculateProjectionForNear(float zNear, Matrix4x4f& out) const
{
    if (m_ImplicitBaseProjectionMatrix)
    {
        CalculateProjection(zNear, m_FarClip, out);
        return;
    }
    const Matrix4x4f& base = m_BaseProjectionMatrix;
    const float baseNear = m_NearClip;
    const float farPlane = m_FarClip;
    // m_NearClip is taken as the near plane of the base matrix and is not read out of it, so it
    // must not be zero and should match the matrix.
    const float scale = zNear / baseNear;
    out.SetZero();
    // One axis: the base's extent at its near plane, scaled to the new near plane.
    auto axis = [&](int index) {
        // Recovers the window edges from the matrix. With a base near of 1, a diagonal of 2 and an
        // offset term of 0.5, size is 1 and the edges are 0.75 and -0.25. For a new near of 2 they
        // double to 1.5 and -0.5, which gives 2 and 0.5 again: the viewing angle is kept.
        const float size = 2.0f * baseNear / base.Get(index, index);
        const float offset = (base.Get(index, 2) + 1.0f) * 0.5f;
        const float high = scale * size * offset;
        const float low = scale * size * (offset - 1.0f);
        out.Get(index, index) = 2.0f * zNear / (high - low);
        out.Get(index, 2) = (high + low) / (high - low);
    };
    axis(0);
    axis(1);
    // The depth terms carry the change of near plane. Near 1 and far 3 give -2 and -3, so a view z
    // of -1 maps to -1 and a view z of -3 to 3 / 3 = 1. The two distances must differ.
    out.Get(2, 2) = -(zNear + farPlane) / (farPlane - zNear);
    out.Get(2, 3) = -2.0f * farPlane * zNear / (farPlane - zNear);
    out.Get(3, 2) = -1.0f;
}

float Camera::GetProjectionNear() const
{
    if (m_ImplicitProjectionMatrix)
        return m_NearClip;
    const Matrix4x4f& m = m_ProjectionMatrix;
    // For an explicit matrix with any of these terms set, the distance is not extracted and the
    // near setting is returned.
    if (m.Get(0, 1) != 0.0f || m.Get(0, 2) != 0.0f || m.Get(1, 0) != 0.0f || m.Get(1, 2) != 0.0f ||
        m.Get(2, 0) != 0.0f || m.Get(2, 1) != 0.0f)
        return m_NearClip;
    // The near plane is the sum of the last two rows, and its constant divided by the length of
    // its normal is the distance. Rows (0, 0, -2, -3) and (0, 0, -1, 0) sum to (0, 0, -3, -3),
    // giving 3 / 3 = 1.
    const Vector3f sum(m.Get(2, 0) + m.Get(3, 0), m.Get(2, 1) + m.Get(3, 1), m.Get(2, 2) + m.Get(3, 2));
    return -(m.Get(2, 3) + m.Get(3, 3)) / Magnitude(sum);
}

float Camera::GetProjectionFar() const
{
    if (m_ImplicitProjectionMatrix)
        return m_FarClip;
    const Matrix4x4f& m = m_ProjectionMatrix;
    if (m.Get(0, 1) != 0.0f || m.Get(0, 2) != 0.0f || m.Get(1, 0) != 0.0f || m.Get(1, 2) != 0.0f ||
        m.Get(2, 0) != 0.0f || m.Get(2, 1) != 0.0f)
        return m_FarClip;
    // The far plane is the last row minus the third. The rows used for the near example differ by
    // (0, 0, 1, 3), giving 3 / 1 = 3.
    const Vector3f difference(m.Get(3, 0) - m.Get(2, 0), m.Get(3, 1) - m.Get(2, 1), m.Get(3, 2) - m.Get(2, 2));
    return (m.Get(3, 3) - m.Get(2, 3)) / Magnitude(difference);
}

Vector3f Camera::GetPosition() const
{
    // Comes from the transform even when the view matrix is explicit; the origin when there is no
    // object or transform.
    const Nerra::GameObject* owner = GetGameObjectPtr();
    const Transform* transform = owner ? owner->GetTransformPtr() : nullptr;
    return transform ? transform->GetPosition() : Vector3f(0.0f, 0.0f, 0.0f);
}

// Settings

void Camera::MarkProjectionDirty()
{
    // The clip matrix has the projection as a factor, so the two flags are raised together.
    m_DirtyProjectionMatrix = true;
    m_DirtyWorldToClipMatrix = true;
}

void Camera::SetFov(float degrees)
{
    m_FieldOfView = degrees;
    MarkProjectionDirty();
}

void Camera::SetNear(float distance)
{
    m_NearClip = distance;
    MarkProjectionDirty();
}

void Camera::SetFar(float distance)
{
    m_FarClip = distance;
    MarkProjectionDirty();
}

void Camera::SetOrthographicSize(float size)
{
    m_OrthographicSize = size;
    MarkProjectionDirty();
}

void Camera::SetOrthographic(bool orthographic)
{
    m_Orthographic = orthographic;
    MarkProjectionDirty();
}

void Camera::SetAspect(float aspect)
{
    m_Aspect = aspect;
    // Later viewport changes leave the aspect alone until ResetAspect makes it implicit again.
    m_ImplicitAspect = false;
    MarkProjectionDirty();
}

void Camera::ResetAspect()
{
    // Uses the part of the viewport that lies on the target: the left half of an 800 by 600 target
    // gives 400 / 600. A height of zero gives 1 instead of a division by zero.
    const Rectf rect = GetScreenViewportRect(false);
    m_Aspect = rect.height != 0.0f ? rect.width / rect.height : 1.0f;
    m_ImplicitAspect = true;
    MarkProjectionDirty();
}

void Camera::SetNormalizedViewportRect(const Rectf& rect)
{
    m_NormalizedViewPortRect = rect;
    if (m_ImplicitAspect)
        ResetAspect();
}

void Camera::SetDepth(float depth)
{
    m_Depth = depth;
    const Nerra::GameObject* owner = GetGameObjectPtr();
    // Adding again gives the registry the new depth. An inactive or disabled camera only stores
    // it, to be used when it is added.
    if (owner != nullptr && owner->IsActive() && GetEnabled())
    {
        RemoveFromManager();
        AddToManager();
    }
}

void Camera::SetLayerCullDistances(const float distances[kLayerCount])
{
    // The array parameter is really a pointer, so the caller must supply kLayerCount values;
    // nothing here can check the length.
    std::copy(distances, distances + kLayerCount, m_LayerCullDistances);
}

Shader* Camera::GetReplacementShader() const
{
    return m_ReplacementShader;
}

void Camera::SetReplacementShader(Shader* shader, const std::string& tag)
{
    m_ReplacementShader = shader;
    m_ReplacementTag = tag;
}

// Rendering path and HDR

int Camera::CalculateRenderingPath() const
{
    int path = m_RenderingPath;
    if (path == -1)
    {
        const PlayerSettings* settings = GetPlayerSettings();
        path = settings != nullptr ? settings->GetMobileRenderingPath() : kRenderPathForward;
    }
    // The fallbacks go from the more demanding path down, so their order matters: a pre-pass
    // camera that the device cannot serve becomes forward, and with shaderCaps under 20 it goes on
    // to vertex lit.
    if (path == kRenderPathPrePass &&
        !(Nerra::GetGraphicsCaps().hasFullFeatureSet && !m_Orthographic && RenderTexture::IsEnabled()))
        path = kRenderPathForward;
    if (path == kRenderPathForward && Nerra::GetGraphicsCaps().shaderCaps < 20)
        path = kRenderPathVertexLit;
    return path;
}

bool Camera::CalculateUsingHDR() const
{
    if (!m_HDR || !IsHDRFormatSupported())
        return false;
    // With anti-aliasing on, HDR remains possible only in the pre-pass path. The resolved path is
    // asked, not the stored setting, because a fallback may have changed it.
    return GetQualityAntiAliasing() == 0 || CalculateRenderingPath() == kRenderPathPrePass;
}

void Camera::CheckHDRSupport() const
{
    // This only warns and leaves m_HDR set; CalculateUsingHDR makes the decision each time it is
    // called. Both warnings can appear for one camera.
    if (GetQualityAntiAliasing() > 0 && CalculateRenderingPath() == kRenderPathForward)
        WarningStringObject("HDR and MultisampleAntiAliasing (in Forward Rendering Path) is not supported. This camera "
                            "will render without HDR buffers. Disable Antialiasing in the Quality settings if you want "
                            "to use HDR.",
            GetInstanceID());
    if (!IsHDRFormatSupported())
        WarningStringObject(
            "HDR RenderTexture format is not supported on this platform. This camera will render without HDR buffers.",
            GetInstanceID());
}

// Render target

RenderTexture* Camera::GetTargetTexture() const
{
    return m_TargetTexture;
}

void Camera::SetTargetTexture(RenderTexture* texture)
{
    Nerra::RenderSurfaceBase* color = nullptr;
    Nerra::RenderSurfaceBase* depth = nullptr;
    // When EnsureCreated gives nothing, the device's back buffer surfaces are used. Without a
    // device both pointers stay null, which SetTargetBuffers also takes to mean the back buffer.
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
    SetTargetBuffers(texture, 1, &color, depth, texture);
}

void Camera::SetTargetBuffers(RenderTexture* texture, int count, Nerra::RenderSurfaceBase* const* color,
    Nerra::RenderSurfaceBase* depth, RenderTexture* buffersTexture)
{
    // A count of 0 is raised to 1, so color must have at least one readable element.
    count = std::clamp(count, 1, kMaxTargetColorSurfaces);
    const int textureID = texture ? texture->GetInstanceID() : 0;
    // With the same texture there is nothing to change. Without one the id is 0 for every set of
    // plain surfaces, so these have to be compared one by one.
    if (textureID == m_TargetTexture.GetInstanceID())
    {
        bool sameSurfaces = count == m_TargetColorSurfaceCount && depth == GetTargetDepthSurface();
        for (int i = 0; i < count && sameSurfaces; ++i)
            sameSurfaces = color[i] == GetTargetColorSurface(i);
        if (texture != nullptr || sameSurfaces)
            return;
    }
    // A camera made outside the registry's life (never added to it) only keeps its targets.
    CameraRegistry* registry = GetCameraRegistryPtr();
    // Both facts describe the old target and are read before the members change. They decide at
    // the end whether a current camera that leaves the screen for a texture is made current again.
    const bool wasCurrent = registry != nullptr && registry->GetCurrentCamera() == this;
    const bool renderedToScreen = m_TargetTexture.GetInstanceID() == 0 && m_TargetBuffersTexture == nullptr;
    m_TargetTexture = PPtr<RenderTexture>(textureID);
    m_TargetColorSurfaceCount = count;
    // Clears all slots, so a smaller count leaves no surface of the old target behind.
    std::fill(std::begin(m_TargetColorSurfaces), std::end(m_TargetColorSurfaces), nullptr);
    m_TargetDepthSurface = nullptr;
    // The back buffer is kept as "the device's", never as its surface objects, which the shell replaces.
    const bool deviceBackBuffer = Nerra::IsGfxDevice() &&
                                  color[0] == Nerra::GetGfxDevice().GetBackBufferColorSurface() &&
                                  depth == Nerra::GetGfxDevice().GetBackBufferDepthSurface();
    // Null color and depth count as the back buffer too, which covers a target set before there is
    // a device.
    m_TargetsBackBuffer = count == 1 && (deviceBackBuffer || (color[0] == nullptr && depth == nullptr));
    if (!m_TargetsBackBuffer)
    {
        std::copy(color, color + count, m_TargetColorSurfaces);
        m_TargetDepthSurface = depth;
    }
    m_TargetBuffersTexture = buffersTexture;
    if (registry != nullptr && IsAddedToManager())
    {
        registry->RemoveCamera(this);
        registry->AddCamera(this);
    }
    if (wasCurrent && renderedToScreen && (texture != nullptr || buffersTexture != nullptr))
        registry->SetCurrentCamera(this);
}

Nerra::RenderSurfaceBase* Camera::GetTargetColorSurface(int index) const
{
    if (!m_TargetsBackBuffer)
        return m_TargetColorSurfaces[index];
    // The back buffer has a single color surface, so higher indices give null.
    return index == 0 && Nerra::IsGfxDevice() ? Nerra::GetGfxDevice().GetBackBufferColorSurface() : nullptr;
}

Nerra::RenderSurfaceBase* Camera::GetTargetDepthSurface() const
{
    if (!m_TargetsBackBuffer)
        return m_TargetDepthSurface;
    return Nerra::IsGfxDevice() ? Nerra::GetGfxDevice().GetBackBufferDepthSurface() : nullptr;
}

bool Camera::DrawsIntoSurfaces(const Nerra::RenderSurfaceBase* color, const Nerra::RenderSurfaceBase* depth) const
{
    // A null argument matches nothing, even though the camera's own surface can be null as well.
    if (depth != nullptr && GetTargetDepthSurface() == depth)
        return true;
    for (int i = 0; i < m_TargetColorSurfaceCount; ++i)
    {
        if (color != nullptr && GetTargetColorSurface(i) == color)
            return true;
    }
    return false;
}

// Rectangles

Rectf Camera::GetCameraTargetRect(bool zeroOrigin) const
{
    if (const RenderTexture* texture = GetTargetTexture())
        return Rectf(0.0f, 0.0f, float(texture->GetWidth()), float(texture->GetHeight()));
    // Plain surfaces supply their own size. One marked as a back buffer falls through to the
    // window rectangle, as does a camera that draws to the screen.
    const Nerra::RenderSurfaceBase* surface = m_TargetsBackBuffer ? nullptr : m_TargetColorSurfaces[0];
    if (surface != nullptr && !surface->backBuffer)
        return Rectf(0.0f, 0.0f, float(surface->width), float(surface->height));
    // No second display record on this platform: a display index other than 0 takes the window too.
    Rectf window = GetCameraRegistry().GetWindowRect();
    if (zeroOrigin)
    {
        window.x = 0.0f;
        window.y = 0.0f;
    }
    return window;
}

Rectf Camera::GetScreenViewportRect(bool zeroOrigin) const
{
    const Rectf target = GetCameraTargetRect(zeroOrigin);
    const Rectf& viewport = m_NormalizedViewPortRect;
    // Scaled to pixels, then clipped to the target. On a target 800 wide, a viewport x of -0.25
    // and width of 0.5 runs from -200 to 200 and is cut to x 0 and width 200. One wholly outside
    // ends with a width or height of 0.
    const float x = viewport.x * target.width + target.x;
    const float y = viewport.y * target.height + target.y;
    const float width = viewport.width * target.width;
    const float height = viewport.height * target.height;
    Rectf result;
    result.x = std::max(x, target.x);
    result.y = std::max(y, target.y);
    result.width = std::max(0.0f, std::min(x + width, target.x + target.width) - result.x);
    result.height = std::max(0.0f, std::min(y + height, target.y + target.height) - result.y);
    return result;
}

bool Camera::IsValidToRender() const
{
    const Rectf& viewport = m_NormalizedViewPortRect;
    if (viewport.width <= 1e-5f || viewport.height <= 1e-5f)
        return false;
    if (viewport.x >= 1.0f || viewport.x + viewport.width <= 0.0f)
        return false;
    if (viewport.y >= 1.0f || viewport.y + viewport.height <= 0.0f)
        return false;
    if (m_NearClip >= m_FarClip)
        return false;
    // Answered before the test for a positive near plane, which an orthographic camera need not
    // pass. Only sizes close to zero are refused; negative ones are accepted.
    if (m_Orthographic)
        return std::fabs(m_OrthographicSize) >= 1e-6f;
    if (m_NearClip <= 0.0f)
        return false;
    return std::fabs(m_FieldOfView) >= 1e-6f;
}

// Conversions

RectInt Camera::GetIntegerViewport() const
{
    // With a zero origin the conversions count pixels from the corner of the target, wherever the
    // window lies.
    return RectfToRectInt(GetScreenViewportRect(true));
}

Vector3f Camera::WorldToScreenPoint(const Vector3f& point, bool* projected) const
{
    const RectInt viewport = GetIntegerViewport();
    const Vector4f clip = Multiply(GetWorldToClipMatrix(), Vector4f(point.x, point.y, point.z, 1.0f));
    // For a perspective camera this is a point level with the eye, which has no place on the
    // screen.
    if (std::fabs(clip.w) <= kProjectionEpsilon)
    {
        if (projected)
            *projected = false;
        return Vector3f(0.0f, 0.0f, 0.0f);
    }
    const Matrix4x4f cameraToWorld = GetCameraToWorldMatrix();
    const Vector3f position = cameraToWorld.GetPosition();
    const Vector3f backward = cameraToWorld.GetAxis(2);
    if (projected)
        *projected = true;
    // Maps -1..1 onto the viewport: 0.5 in one that starts at 0 and is 800 wide gives 800 * 1.5 *
    // 0.5 = 600. The returned z is the distance along the view direction, not a clip depth. It is
    // negative behind the camera, where projected can still be true.
    return Vector3f(float(viewport.x) + float(viewport.width) * (clip.x / clip.w + 1.0f) * 0.5f,
        float(viewport.y) + float(viewport.height) * (clip.y / clip.w + 1.0f) * 0.5f, -Dot(point - position, backward));
}

bool Camera::ProjectToWorld(const Vector3f& screen, const RectInt& viewport, Vector3f& out) const
{
    out = Vector3f(0.0f, 0.0f, 0.0f);
    if (viewport.width <= 0 || viewport.height <= 0)
        return false;
    Matrix4x4f clipToWorld;
    GetWorldToClipMatrix().Invert(clipToWorld);
    // Reverses the mapping of WorldToScreenPoint: pixel 600 of 800 gives 600 * 2 / 800 - 1 = 0.5.
    const float x = (screen.x - float(viewport.x)) * 2.0f / float(viewport.width) - 1.0f;
    const float y = (screen.y - float(viewport.y)) * 2.0f / float(viewport.height) - 1.0f;
    // The clip depth 0.95 only picks some point on the pixel's line of sight; the steps below move
    // it to the depth asked for.
    const Vector4f unprojected = Multiply(clipToWorld, Vector4f(x, y, 0.95f, 1.0f));
    if (std::fabs(unprojected.w) <= kProjectionEpsilon)
        return false;
    const Vector3f q(unprojected.x / unprojected.w, unprojected.y / unprojected.w, unprojected.z / unprojected.w);
    const Matrix4x4f cameraToWorld = GetCameraToWorldMatrix();
    const Vector3f position = cameraToWorld.GetPosition();
    const Vector3f backward = cameraToWorld.GetAxis(2);
    const Vector3f offset = q - position;
    const float depth = -Dot(offset, backward);
    if (std::fabs(depth) < kDepthEpsilon)
        return false;
    // An affine matrix keeps the bottom row 0, 0, 0, 1 when inverted, so any other row means a
    // perspective projection.
    const bool perspective = clipToWorld.Get(3, 0) != 0.0f || clipToWorld.Get(3, 1) != 0.0f ||
                             clipToWorld.Get(3, 2) != 0.0f || clipToWorld.Get(3, 3) != 1.0f;
    // Perspective lines meet at the camera, so the offset is scaled: from depth 4 to a wanted 10
    // it grows by 2.5. Orthographic lines are parallel, so the point is shifted 6 units forward
    // instead.
    if (perspective)
        out = position + offset * (screen.z / depth);
    else
        out = q - backward * (screen.z - depth);
    return true;
}

Vector3f Camera::ScreenToWorldPoint(const Vector3f& point) const
{
    Vector3f world;
    // The result is not tested: on failure world holds the origin, which ProjectToWorld stores
    // before anything else.
    ProjectToWorld(point, GetIntegerViewport(), world);
    return world;
}

Vector3f Camera::WorldToViewportPoint(const Vector3f& point) const
{
    const Vector3f screen = WorldToScreenPoint(point);
    return ScreenToViewportPoint(screen);
}

Vector3f Camera::ScreenToViewportPoint(const Vector3f& point) const
{
    const RectInt viewport = GetIntegerViewport();
    const float width = float(viewport.width), height = float(viewport.height);
    // An empty viewport gives 0 instead of a division by zero, and z passes through as a distance.
    return Vector3f(width != 0.0f ? (point.x - float(viewport.x)) / width : 0.0f,
        height != 0.0f ? (point.y - float(viewport.y)) / height : 0.0f, point.z);
}

Vector3f Camera::ViewportToWorldPoint(const Vector3f& point) const
{
    const RectInt viewport = GetIntegerViewport();
    return ScreenToWorldPoint(Vector3f(point.x * float(viewport.width) + float(viewport.x),
        point.y * float(viewport.height) + float(viewport.y), point.z));
}

Ray Camera::ScreenPointToRay(const Vector2f& point) const
{
    const RectInt viewport = GetIntegerViewport();
    const float zNear = GetNear();
    Vector3f nearPoint, farPoint;
    Ray ray;
    // Two points on the same pixel, one unit apart in depth, give the direction. This serves
    // perspective and orthographic cameras alike, and the ray starts at depth zNear rather than at
    // the eye.
    if (ProjectToWorld(Vector3f(point.x, point.y, zNear), viewport, nearPoint) &&
        ProjectToWorld(Vector3f(point.x, point.y, zNear + 1.0f), viewport, farPoint))
    {
        ray.origin = nearPoint;
        ray.direction = Normalize(farPoint - nearPoint);
        return ray;
    }
    // Used when either point fails, for instance with an empty viewport: the camera's position and
    // the world z axis.
    ray.origin = GetPosition();
    ray.direction = Vector3f(0.0f, 0.0f, 1.0f);
    return ray;
}

Vector3f Camera::ViewportToCameraPoint(const Vector3f& point) const
{
    Matrix4x4f inverse;
    GetProjectionMatrix().Invert(inverse);
    // A z equal to the near distance maps to -1. Only x and y are taken from the unprojected
    // point; the caller's z is returned unchanged.
    const Vector4f clip(2.0f * point.x - 1.0f, 2.0f * point.y - 1.0f, 2.0f * (point.z - m_NearClip) / m_FarClip - 1.0f,
        1.0f);
    const Vector4f camera = Multiply(inverse, clip);
    if (std::fabs(camera.w) <= kProjectionEpsilon)
        return Vector3f(0.0f, 0.0f, point.z);
    return Vector3f(camera.x / camera.w, camera.y / camera.w, point.z);
}

float Camera::GetFarPlaneWorldWidth() const
{
    const Rectf rect = GetScreenViewportRect(true);
    // Measures between the two lower corners of the viewport at far distance. A full viewport with
    // a 90 degree view, aspect 1 and far 1000 gives 2000.
    const Vector3f left = ScreenToWorldPoint(Vector3f(rect.x, rect.y, m_FarClip));
    const Vector3f right = ScreenToWorldPoint(Vector3f(rect.x + rect.width, rect.y, m_FarClip));
    return Magnitude(right - left);
}

// Copying

void Camera::CopyFrom(const Camera& other)
{
    Nerra::GameObject* owner = GetGameObjectPtr();
    const Nerra::GameObject* otherOwner = other.GetGameObjectPtr();
    Transform* transform = owner ? owner->GetTransformPtr() : nullptr;
    const Transform* otherTransform = otherOwner ? otherOwner->GetTransformPtr() : nullptr;
    if (transform != nullptr && otherTransform != nullptr)
    {
        // Scale is copied as a local value but position and rotation as world values, so the
        // camera ends up in the same place even under a different parent.
        transform->SetLocalScale(otherTransform->GetLocalScale());
        transform->SetPosition(otherTransform->GetPosition());
        transform->SetRotationUnnormalized(NormalizeSafe(otherTransform->GetRotation()));
    }
    if (owner != nullptr && otherOwner != nullptr)
        owner->SetLayer(otherOwner->GetLayer());

    m_ClearFlags = other.m_ClearFlags;
    m_BackGroundColor = other.m_BackGroundColor;
    m_NormalizedViewPortRect = other.m_NormalizedViewPortRect;
    m_CullingMask = other.m_CullingMask;
    m_EventMask = other.m_EventMask;
    m_Depth = other.m_Depth;
    m_Velocity = other.m_Velocity;
    m_LastPosition = other.m_LastPosition;
    m_OrthographicSize = other.m_OrthographicSize;
    m_FieldOfView = other.m_FieldOfView;
    m_NearClip = other.m_NearClip;
    m_FarClip = other.m_FarClip;
    m_Aspect = other.m_Aspect;
    // Matrices and dirty flags are copied as a set, and after the transform: moving it can raise
    // this camera's own flags, which must end up describing the copied matrices.
    m_WorldToCameraMatrix = other.m_WorldToCameraMatrix;
    m_ProjectionMatrix = other.m_ProjectionMatrix;
    m_WorldToClipMatrix = other.m_WorldToClipMatrix;
    m_DirtyWorldToCameraMatrix = other.m_DirtyWorldToCameraMatrix;
    m_DirtyProjectionMatrix = other.m_DirtyProjectionMatrix;
    m_DirtyWorldToClipMatrix = other.m_DirtyWorldToClipMatrix;
    m_ImplicitWorldToCameraMatrix = other.m_ImplicitWorldToCameraMatrix;
    m_ImplicitAspect = other.m_ImplicitAspect;
    m_Orthographic = other.m_Orthographic;
    // The target goes straight into the members, without the registry steps of SetTargetBuffers.
    m_TargetTexture = other.m_TargetTexture;
    m_CurrentTargetTexture = other.m_CurrentTargetTexture;
    m_TargetColorSurfaceCount = other.m_TargetColorSurfaceCount;
    std::copy(std::begin(other.m_TargetColorSurfaces), std::end(other.m_TargetColorSurfaces), m_TargetColorSurfaces);
    m_TargetDepthSurface = other.m_TargetDepthSurface;
    m_TargetsBackBuffer = other.m_TargetsBackBuffer;
    m_TargetBuffersTexture = other.m_TargetBuffersTexture;
    m_ReplacementShader = other.m_ReplacementShader;
    m_ReplacementTag = other.m_ReplacementTag;
    m_DepthTextureMode = other.m_DepthTextureMode;
    m_ClearStencilAfterLightingPass = other.m_ClearStencilAfterLightingPass;
    m_StereoSeparation = other.m_StereoSeparation;
    m_StereoConvergence = other.m_StereoConvergence;
    m_TargetDisplay = other.m_TargetDisplay;
    m_RenderingPath = other.m_RenderingPath;
    std::copy(std::begin(other.m_LayerCullDistances), std::end(other.m_LayerCullDistances), m_LayerCullDistances);
    m_SortMode = other.m_SortMode;
    m_LayerCullSpherical = other.m_LayerCullSpherical;
    m_OcclusionCulling = other.m_OcclusionCulling;
    m_ImplicitProjectionMatrix = other.m_ImplicitProjectionMatrix;
}

// Image filters

void Camera::AddImageFilter(const ImageFilter& filter)
{
    ::AddImageFilter(GetRenderLoopImageFilters(*m_RenderLoop), filter);
}

const ImageFilters& Camera::GetImageFilters() const
{
    // The filters live in the render loop and not in the camera's fields, so CopyFrom does not
    // carry them over.
    return GetRenderLoopImageFilters(*m_RenderLoop);
}

void Camera::RemoveImageFilter(const ImageFilter& filter)
{
    ::RemoveImageFilter(GetRenderLoopImageFilters(*m_RenderLoop), filter.owner, filter.callback);
}

// FlareLayer

void FlareLayer::AddToManager()
{
    // A flare layer on an object without a camera registers nothing.
    if (const Nerra::Component* camera = GetGameObject().GetComponentExact(ClassID::Camera))
        GetFlareManager().AddCamera(*camera);
}

void FlareLayer::RemoveFromManager()
{
    // Removal may come when the object or the flare manager has already gone, so both are tested
    // here, while adding relies on them.
    const Nerra::GameObject* owner = GetGameObjectPtr();
    const Nerra::Component* camera = owner != nullptr ? owner->GetComponentExact(ClassID::Camera) : nullptr;
    FlareManager* manager = GetFlareManagerPtr();
    if (camera != nullptr && manager != nullptr)
        manager->RemoveCamera(*camera);
}
