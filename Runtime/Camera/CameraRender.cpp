// A camera's render of its culling results: the target and viewport set up, the clear, the depth textures,
// the render loop, the scripts' render messages; the standalone render scripts ask for; the built-in
// shader values that describe the camera.

#include <cmath>
#include <cstring>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/Messages.h"
#include "Runtime/BaseClasses/ModuleInterfaces.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraRegistry.h"
#include "Runtime/Camera/Lighting/CameraUtil.h"
#include "Runtime/Camera/Lighting/CullingResults.h"
#include "Runtime/Camera/Lighting/Flare.h"
#include "Runtime/Camera/GUILayer.h"
#include "Runtime/Camera/RenderLoops/ImageFilters.h"
#include "Runtime/Camera/RenderLoops/RenderLoop.h"
#include "Runtime/Camera/Lighting/RenderSettings.h"
#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/DirectDrawing.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/GraphicsCaps.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Misc/QualitySettings.h"
#include "Runtime/Misc/TimeManager.h"
#include "Runtime/Platform/Platform.h"
#include "Runtime/Renderers/Renderer.h"
#include "Runtime/Shaders/Properties/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Properties/PropertySheet.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/Properties/ShaderKeywords.h"
#include "Runtime/Textures/RenderTexture.h"
#include "Runtime/Textures/TempRenderTexturePool.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/Log.h"

namespace
{
    // Looked up at each use: a restart of the shader system (CleanupGlobals) gives property names new ids.
    struct CameraNames
    {
        CachedPropertyName depthTexture{ "_CameraDepthTexture" };
        CachedPropertyName depthNormalsTexture{ "_CameraDepthNormalsTexture" };
        CachedPropertyName reflection{ "_Reflection" };
        // A built-in keyword: its index is the same in every keyword table.
        int softParticles = GetShaderKeywordIndex("SOFTPARTICLES_ON");
    };
    const CameraNames& Names()
    {
        static const CameraNames names;
        return names;
    }
    // Interned at start-up, in their order.
    const bool s_StartupNames =
        (Names().depthTexture.Get(), Names().depthNormalsTexture.Get(), Names().reflection.Get(), true);

    // The device's built-in parameters a camera sets each frame. Their tables never change, so the indices
    // are looked up once; -1 for a name the tables lack.
    int BuiltinVectorIndex(const char* name)
    {
        int index = -1;
        return Nerra::GetBuiltinVectorParamIndex(name, index) ? index : -1;
    }
    int BuiltinMatrixIndex(const char* name)
    {
        int index = -1;
        return Nerra::GetBuiltinMatrixParamIndex(name, index) ? index : -1;
    }
    // Member initialisers take the indices when Params() first runs. A name that stays at -1 is
    // skipped by SetBuiltinVector and SetBuiltinMatrix.
    struct CameraParams
    {
        int worldSpaceCameraPos = BuiltinVectorIndex("_WorldSpaceCameraPos");
        int worldToCamera = BuiltinMatrixIndex("_WorldToCamera");
        int cameraToWorld = BuiltinMatrixIndex("_CameraToWorld");
        int time = BuiltinVectorIndex("_Time");
        int sinTime = BuiltinVectorIndex("_SinTime");
        int cosTime = BuiltinVectorIndex("_CosTime");
        int piTime = BuiltinVectorIndex("_PiTime");
        int deltaTime = BuiltinVectorIndex("nerra_DeltaTime");
        int projectionParams = BuiltinVectorIndex("_ProjectionParams");
        int screenParams = BuiltinVectorIndex("_ScreenParams");
        int zBufferParams = BuiltinVectorIndex("_ZBufferParams");
        int colorSpaceGrey = BuiltinVectorIndex("nerra_ColorSpaceGrey");
    };
    const CameraParams& Params()
    {
        static const CameraParams params;
        return params;
    }

    void SendToCameraObject(Camera& camera, const MessageIdentifier& message)
    {
        MessageData data;
        camera.SendMessage(message, data);
    }

    void SetBuiltinVector(Nerra::GfxDevice& device, int index, const Vector4f& value)
    {
        if (index >= 0)
            device.GetBuiltinParamValues().SetVectorParam(index, value);
    }

    void SetBuiltinMatrix(Nerra::GfxDevice& device, int index, const Matrix4x4f& value)
    {
        if (index >= 0)
            device.GetBuiltinParamValues().GetWritableMatrixParam(index) = value;
    }

    // Null without quality settings or with no levels in them; callers read that as no
    // anti-aliasing and no soft particles.
    const QualitySetting* CurrentQuality()
    {
        const QualitySettings* quality = GetQualitySettings();
        return quality != nullptr && quality->GetQualitySettingsCount() > 0 ? &quality->GetCurrent() : nullptr;
    }

    // Holds a frame time within 0.005 to 0.2 seconds, so the reciprocals given to shaders stay
    // between 5 and 200: a delta of 0 counts as 0.005 and gives 200, not a division by zero.
    float ClampDelta(float dt)
    {
        return dt < 0.005f ? 0.005f : (dt > 0.2f ? 0.2f : dt);
    }

    // The sRGB decoding curve: 0.5 becomes (0.555 / 1.055)^2.4, about 0.214. Values from 1 up take
    // a plain power, which also gives 1 at 1, so the curve has no jump there.
    float GammaToLinearChannel(float c)
    {
        if (c <= 0.04045f)
            return c / 12.92f;
        if (c < 1.0f)
            return std::pow((c + 0.055f) / 1.055f, 2.4f);
        return std::pow(c, 2.4f);
    }

    Shader* FindSupportedShader(const char* name)
    {
        const ScriptMapper* mapper = GetScriptMapper();
        Shader* shader = mapper != nullptr ? mapper->FindShader(name) : nullptr;
        return shader != nullptr && shader->IsSupported() ? shader : nullptr;
    }

    void ResetWorldTransform(Nerra::GfxDevice& device)
    {
        device.SetWorldMatrix(Matrix4x4f::Identity().GetPtr());
    }
}

Nerra::Material* Camera::GetSkyboxMaterial() const
{
    // The player has no Skybox component: the render settings' skybox is every camera's.
    const RenderSettings* settings = GetRenderSettingsPtr();
    return settings != nullptr ? settings->GetSkyboxMaterial() : nullptr;
}

void Camera::RenderSkyboxIfNeeded()
{
    if (m_ClearFlags != kSkybox)
        return;
    if (Nerra::Material* material = GetSkyboxMaterial())
        RenderSkybox(material, *this);
}

// Draws objects with queues above afterQueue and up to lastQueue inclusive. With 2000 and 2500 an
// object at 2000 is left out and one at 2500 is drawn, so a caller that passes one last bound on
// as the next first bound draws no object twice. RenderForCamera must not remove its own object
// from the registry, because the loop still steps on from that map entry.
void Camera::RenderQueueObjects(int afterQueue, int lastQueue)
{
    const CameraRegistry::RenderObjects& objects = GetCameraRegistry().GetRenderObjects();
    for (auto it = objects.upper_bound(afterQueue); it != objects.end() && it->first <= lastQueue; ++it)
        it->second->RenderForCamera(*this);
}

// Draws the camera's skybox into the bound target and leaves the camera's matrices on the device.
// Without a skybox material it returns before the depth clear, so clearDepth has no effect then.
void Camera::ClearWithSkybox(bool clearDepth, Camera* camera)
{
    if (camera == nullptr || !Nerra::IsGfxDevice())
        return;
    Nerra::Material* material = camera->GetSkyboxMaterial();
    if (material == nullptr)
        return;
    Nerra::GfxDevice& device = Nerra::GetGfxDevice();
    Matrix4x4f projection;
    camera->CalculateProjectionForNear(camera->GetNear(), projection);
    device.SetProjectionMatrix(projection);
    device.SetViewMatrix(camera->GetWorldToCameraMatrix().GetPtr());
    SetCameraWorldClipPlanes(device);
    if (clearDepth)
    {
        const float black[4] = { 0, 0, 0, 0 };
        Nerra::ClearRenderTarget(Nerra::kGfxClearDepthStencil, black, 1.0f, 0);
    }
    RenderSkybox(material, *camera);
}

// Decides whether the camera draws into an intermediate texture. The pre-pass path does so in any
// case. Otherwise a multisampled quality level rules it out even with image filters present, and
// without one the filters decide.
bool Camera::CalculateNeedsIntermediate() const
{
    if (CalculateRenderingPath() == kRenderPathPrePass)
        return true;
    const QualitySetting* quality = CurrentQuality();
    if (Nerra::GetGraphicsCaps().hasMultisampleRenderbuffers && quality != nullptr && quality->antiAliasing > 1)
        return false;
    return !GetRenderLoopImageFilters(*m_RenderLoop).Empty();
}

// Works out where the camera draws, then gives the device its matrices and shader values. Render
// passes the flag that prepares the filter textures. RenderDepthTexture and the restore in
// StandaloneRender pass 0, which binds no target but still updates m_CurrentTargetTexture, the
// registry's pixel rectangle and the matrices.
void Camera::SetupRender(uint32_t flags)
{
    m_UsingHDR = CalculateUsingHDR();
    const Nerra::GraphicsCaps& caps = Nerra::GetGraphicsCaps();
    const bool needsIntermediate = CalculateNeedsIntermediate();
    RenderTexture* targetTexture = GetTargetTexture();
    const bool multisample = caps.hasMultisampleRenderbuffers;
    const int samples = targetTexture != nullptr && multisample && CalculateRenderingPath() != kRenderPathPrePass
                            ? targetTexture->GetAntiAliasing()
                            : 1;
    ImageFilters& filters = GetRenderLoopImageFilters(*m_RenderLoop);
    if ((flags & kRenderFlagPrepareImageFilters) != 0)
        PrepareImageFilters(filters, needsIntermediate, m_UsingHDR, samples);

    const QualitySetting* quality = CurrentQuality();
    const int antiAliasing = quality != nullptr ? quality->antiAliasing : 0;
    const Nerra::RenderSurfaceBase* firstColor = GetTargetColorSurface(0);
    // Direct drawing needs the back buffer and no intermediate, and then either multisampling or a
    // camera that keeps the existing colour. With multisampling hardware a skybox camera at
    // anti-aliasing 4 draws directly and at 0 does not, while a depth-only camera does so at 0 as
    // well.
    m_RendersDirectly = !needsIntermediate && targetTexture == nullptr &&
                        (firstColor == nullptr || firstColor->backBuffer) &&
                        ((antiAliasing >= 2 && multisample) || (m_ClearFlags != kSkybox && m_ClearFlags != kSolidColor));
    m_CurrentTargetTexture = nullptr;
    if (!m_RendersDirectly)
    {
        // A null here falls back to the camera's own target further down. The copy below also
        // needs the prepare flag, so that a later call with 0 does not draw over the intermediate.
        m_CurrentTargetTexture = (flags & kRenderFlagSetRenderTargetFinal) != 0 ? filters.second : filters.first;
        // Without clearing, the intermediate starts from the target's picture.
        if (filters.first != nullptr && targetTexture != nullptr &&
            (m_ClearFlags == kDepthOnly || m_ClearFlags == kDontClear) && (flags & kRenderFlagPrepareImageFilters) != 0)
            BlitTexture(targetTexture, filters.first);
    }
    if (m_CurrentTargetTexture == nullptr)
        m_CurrentTargetTexture = targetTexture;
    CameraRegistry& registry = GetCameraRegistry();
    // Stored before the device check, so the registry is up to date even without a device; the
    // back buffer's viewport below is read from it.
    registry.SetCurrentPixelRect(RectfToRectInt(GetScreenViewportRect(false)));
    if (!Nerra::IsGfxDevice())
        return;
    Nerra::GfxDevice& device = Nerra::GetGfxDevice();

    if ((flags & kRenderFlagSetRenderTarget) != 0)
    {
        RenderTexture* target = m_CurrentTargetTexture;
        // If render textures are off or creation gives null, the camera falls back to the back
        // buffer or its explicit surfaces.
        if (target != nullptr)
            target = RenderTexture::IsEnabled() ? RenderTexture::EnsureCreated(target) : nullptr;
        if (target != nullptr)
            RenderTexture::SetActive(target, 0, target->GetDimension() == 4 ? m_CubemapFace : -1);
        else if (m_TargetsBackBuffer)
            RenderTexture::SetActive(nullptr);
        else
            RenderTexture::SetActiveTargets(m_TargetColorSurfaceCount, m_TargetColorSurfaces, m_TargetDepthSurface,
                m_TargetBuffersTexture, 0, -1, 0);
        // Only display 0 gets its viewport here. The back buffer takes the whole-pixel rectangle
        // stored above, the camera's own texture or surfaces take its viewport within them, and an
        // intermediate is covered from 0, 0 to its full size.
        if (m_TargetDisplay == 0)
        {
            Rectf viewport;
            const Nerra::RenderSurfaceBase* color = GetTargetColorSurface(0);
            if (target == nullptr && (color == nullptr || color->backBuffer))
            {
                const RectInt& pixels = registry.GetCurrentPixelRect();
                viewport = Rectf(float(pixels.x), float(pixels.y), float(pixels.width), float(pixels.height));
            }
            else if (target == nullptr || target == GetTargetTexture())
                viewport = GetScreenViewportRect(false);
            else
                viewport = Rectf(0.0f, 0.0f, float(target->GetWidth()), float(target->GetHeight()));
            SetViewportFromRect(viewport);
        }
    }
    device.SetProjectionMatrix(GetProjectionMatrix());
    device.SetViewMatrix(GetWorldToCameraMatrix().GetPtr());
    SetCameraShaderProps();
}

// Clears the camera's area of the bound target. With colorOnly a camera that clears just depth has
// no bits left and returns early.
void Camera::Clear(bool colorOnly)
{
    if (!Nerra::IsGfxDevice())
        return;
    uint32_t mask;
    // The skybox mode falls under the default, so colour is cleared too and the background colour
    // remains where no skybox gets drawn.
    switch (m_ClearFlags)
    {
        case kDepthOnly: mask = Nerra::kGfxClearDepthStencil; break;
        case kDontClear: mask = 0; break;
        default: mask = Nerra::kGfxClearAll; break;
    }
    if (colorOnly)
        mask &= Nerra::kGfxClearColor;
    if (mask == 0)
        return;
    ColorRGBAf color = m_BackGroundColor;
    // In linear space the colour is decoded first, so 0.5 is cleared as about 0.214; alpha keeps
    // its value.
    if (IsLinear())
    {
        color.r = GammaToLinearChannel(color.r);
        color.g = GammaToLinearChannel(color.g);
        color.b = GammaToLinearChannel(color.b);
    }
    Rectf rect;
    if (m_CurrentTargetTexture == nullptr || m_CurrentTargetTexture == GetTargetTexture())
        rect = GetScreenViewportRect(false);
    else
        rect = Rectf(0.0f, 0.0f, float(m_CurrentTargetTexture->GetWidth()), float(m_CurrentTargetTexture->GetHeight()));
    Nerra::GfxDevice& device = Nerra::GetGfxDevice();
    // The scissor confines the clear to the camera's rectangle, which keeps what other cameras
    // drew beside it. It is switched off afterwards so that later drawing is not cut.
    RectInt scissor = RectfToRectInt(rect);
    FlipRectForDevice(device, scissor);
    const double start = GetTimeSinceStartup();
    device.SetScissorRect(scissor.x, scissor.y, scissor.width, scissor.height);
    const float rgba[4] = { color.r, color.g, color.b, color.a };
    Nerra::ClearRenderTarget(mask, rgba, 1.0f, 0);
    device.DisableScissor();
    device.GetFrameStats().AddClearTime(uint64_t((GetTimeSinceStartup() - start) * 1e9));
}

// Describes the camera, the clock and the projection to shaders. SetupRender calls it after the
// target and matrices are set, since the clip planes and the projection sign are taken from the
// device.
void Camera::SetCameraShaderProps()
{
    if (!Nerra::IsGfxDevice())
        return;
    Nerra::GfxDevice& device = Nerra::GetGfxDevice();
    const CameraParams& params = Params();
    const Vector3f position = GetPosition();
    SetBuiltinVector(device, params.worldSpaceCameraPos, Vector4f(position.x, position.y, position.z, 0.0f));

    // Both stay identity for a camera without a game object or transform. Scale is left out, so a
    // scaled camera object does not stretch camera space.
    Matrix4x4f worldToCamera, cameraToWorld;
    worldToCamera.SetIdentity();
    cameraToWorld.SetIdentity();
    const Nerra::GameObject* owner = GetGameObjectPtr();
    if (const Transform* transform = owner ? owner->GetTransformPtr() : nullptr)
    {
        transform->GetWorldToLocalMatrixNoScale(worldToCamera);
        transform->GetLocalToWorldMatrixNoScale(cameraToWorld);
    }
    SetBuiltinMatrix(device, params.worldToCamera, worldToCamera);
    SetBuiltinMatrix(device, params.cameraToWorld, cameraToWorld);
    // Multiplied on the right, the flip acts first: it negates the camera's vertical axis, not the
    // world's.
    Matrix4x4f flipY;
    flipY.SetScale(Vector3f(1.0f, -1.0f, 1.0f));
    const Matrix4x4f reflection = cameraToWorld * flipY;
    Prismal::GetGlobalProperties()->SetFloatArray(Names().reflection.Get(), 16, reflection.GetPtr());

    SetCameraWorldClipPlanes(device);

    const TimeManager* time = GetTimeManagerPtr();
    const float t = time != nullptr ? float(time->GetTimeSinceLevelLoad()) : 0.0f;
    const float dt = ClampDelta(time != nullptr ? time->GetDeltaTime() : 0.0f);
    const float sdt = ClampDelta(time != nullptr ? time->GetSmoothDeltaTime() : 0.0f);
    const float pi = 3.14159265358979f;
    SetBuiltinVector(device, params.time, Vector4f(t * 0.05f, t, 2.0f * t, 3.0f * t));
    SetBuiltinVector(device, params.sinTime,
        Vector4f(std::sin(t / 8.0f), std::sin(t / 4.0f), std::sin(t / 2.0f), std::sin(t)));
    SetBuiltinVector(device, params.cosTime,
        Vector4f(std::cos(t / 8.0f), std::cos(t / 4.0f), std::cos(t / 2.0f), std::cos(t)));
    // Each phase is wrapped to stay below pi: at 10 seconds the first is 10 - 3 * pi, about 0.575.
    SetBuiltinVector(device, params.piTime,
        Vector4f(std::fmod(t, pi), std::fmod(2.0f * t, pi), std::fmod(3.0f * t, pi), std::fmod(4.0f * t, pi)));
    SetBuiltinVector(device, params.deltaTime, Vector4f(dt, 1.0f / dt, sdt, 1.0f / sdt));

    const float n = GetProjectionNear();
    const float f = GetProjectionFar();
    SetBuiltinVector(device, params.projectionParams,
        Vector4f(device.GetInvertProjectionMatrix() ? -1.0f : 1.0f, n, f, 1.0f / f));
    const Rectf pixels = GetScreenViewportRect(true);
    SetBuiltinVector(device, params.screenParams,
        Vector4f(pixels.width, pixels.height, 1.0f + 1.0f / pixels.width, 1.0f + 1.0f / pixels.height));
    // The factors turn a depth value d, 0 at near and 1 at far, into distance. Near 0.5 and far
    // 100 give -199, 200, -1.99 and 2: 1 / (x * d + y) runs from 0.005 to 1, the share of the far
    // distance, and 1 / (z * d + w) runs from 0.5 to 100.
    const double ratio = double(f) / double(n);
    SetBuiltinVector(device, params.zBufferParams,
        Vector4f(float(1.0 - ratio), float(ratio), float((1.0 - ratio) / double(f)), 1.0f / n));
    // Mid grey in the working colour space: 0.5 in gamma, about 0.214 in linear.
    const float grey = IsLinear() ? std::pow((0.5f + 0.055f) / 1.055f, 2.4f) : 0.5f;
    SetBuiltinVector(device, params.colorSpaceGrey, Vector4f(grey, grey, grey, 0.5f));
}

// Draws the culled objects with the named replacement shader into a temporary texture and
// publishes it as a global property. slot is one of the camera's members and holds the texture
// until the next draw into it or the end of Render returns it to the pool. A missing shader or
// pool leaves slot untouched.
void Camera::RenderDepthTexture(RenderTexture*& slot, int format, const char* shaderName, const ColorRGBAf& color,
    int name)
{
    Shader* shader = FindSupportedShader(shaderName);
    if (shader == nullptr)
        return;
    TempRenderTexturePool* pool = GetTempRenderTexturePool();
    if (pool == nullptr)
        return;
    // The old texture goes back before a new one is taken, so a slot does not hold on to two. It
    // is nulled at once because GetTemporary may give null.
    if (slot != nullptr)
    {
        pool->ReleaseTemporary(slot);
        slot = nullptr;
    }
    RenderTexture* texture = pool->GetTemporary(-1, -1, 2, format, 0, 0, 1);
    if (texture == nullptr)
        return;
    slot = texture;
    texture->SetFilterMode(0);
    // Bound and cleared here because SetupRender(0) binds no target; the clear colour is what
    // remains where nothing is drawn.
    RenderTexture::SetActive(texture);
    const float rgba[4] = { color.r, color.g, color.b, color.a };
    Nerra::ClearRenderTarget(Nerra::kGfxClearAll, rgba, 1.0f, 0);
    SetupRender(0);
    if (m_CullingResults != nullptr)
        RenderVisibleWithReplacementShader(*m_CullingResults, *shader, "RenderType");
    ResetWorldTransform(Nerra::GetGfxDevice());
    Prismal::GetGlobalProperties()->SetTexture(name, texture);
}

// Chooses and draws the depth textures this render needs and sets the soft particle keyword to
// match. The keyword goes off first, so an early return does not leave the previous camera's state
// behind.
void Camera::UpdateDepthTextures(CameraCullingResults& results)
{
    g_ShaderKeywords.Disable(Names().softParticles);
    const QualitySetting* quality = CurrentQuality();
    const bool softParticles = quality != nullptr && quality->softParticles;
    const int path = CalculateRenderingPath();
    // On the pre-pass path the keyword does not wait for the tests below, which may return before
    // any depth texture is drawn.
    if (softParticles && path == kRenderPathPrePass)
        g_ShaderKeywords.Enable(Names().softParticles);
    uint32_t mode = m_DepthTextureMode;
    const Nerra::GraphicsCaps& caps = Nerra::GetGraphicsCaps();
    // With native depth textures the pre-pass path draws no separate one, so a camera asking for
    // just these two bits ends with mode 0. Without them the depth bit is forced on even if it was
    // not asked for.
    if (path == kRenderPathPrePass)
    {
        if (!caps.hasNativeDepthTexture)
            mode |= kDepthTexDepthBit;
        else
            mode &= ~uint32_t(kDepthTexDepthBit);
        mode &= ~uint32_t(kDepthTexDepthNormalsBit);
    }
    // Index 1 is the format the depth draw below requests; it is required even if only
    // depth-normals are wanted.
    if (mode == 0 || !RenderTexture::IsEnabled() || caps.shaderCaps < 20 || !caps.supportsRenderTextureFormat[1])
        return;
    if (softParticles && (mode & kDepthTexDepthBit) != 0)
        g_ShaderKeywords.Enable(Names().softParticles);
    if (!IsValidToRender())
        return;
    // RenderDepthTexture reads the results through this member. They belong to the caller, so the
    // pointer is nulled at the end and cannot dangle.
    m_CullingResults = &results;
    const bool es = Nerra::IsGfxDevice();
    if ((mode & kDepthTexDepthBit) != 0)
    {
        RenderDepthTexture(m_DepthTexture, 1, "Hidden/Camera-DepthTexture", ColorRGBAf(1, 1, 1, 1),
            Names().depthTexture.Get());
        if (es)
            RenderTexture::SetActive(m_CurrentTargetTexture);
    }
    if ((mode & kDepthTexDepthNormalsBit) != 0)
    {
        RenderDepthTexture(m_DepthNormalsTexture, 0, "Hidden/Camera-DepthNormalTexture",
            ColorRGBAf(0.5f, 0.5f, 1, 1), Names().depthNormalsTexture.Get());
        if (es)
            RenderTexture::SetActive(m_CurrentTargetTexture);
    }
    m_CullingResults = nullptr;
}

// A render with an explicit replacement shader sends scripts neither message and skips the light
// check. Otherwise OnPreRender goes out first, because its handlers can still change the scene
// after culling.
void Camera::DoRender(CameraCullingResults& results, uint32_t flags)
{
    const bool replaced = (flags & kRenderFlagExplicitShaderReplace) != 0;
    if (!replaced)
    {
        SendToCameraObject(*this, Messages::kOnPreRender);
        // A light that script took away is not drawn.
        RecullLightsIfRemoved(results);
    }
    DoRenderLoop(*m_RenderLoop, CalculateRenderingPath(), results);
    if (!replaced)
        SendToCameraObject(*this, Messages::kOnPostRender);
    if (Nerra::IsGfxDevice())
        ResetWorldTransform(Nerra::GetGfxDevice());
    // Left until the loop is done, so that no waiting shader is unloaded in the middle of it.
    Shader::ProcessPendingUnloads();
}

// Renders results that are already culled, in a fixed order: depth textures, set-up and drawing,
// then flares, OnRenderObject and image filters, then the GUI layer on the finished picture, and
// last the release of temporaries. The camera stays the registry's current one; StandaloneRender
// is what puts the previous one back.
void Camera::Render(CameraCullingResults& results, uint32_t flags)
{
    if (!IsValidToRender() || !results.isValid)
        return;
    // Script handlers run during the drawing and may ask for this same camera; a nested run would
    // overwrite the targets and textures held in its members.
    if (m_IsRendering)
    {
        WarningStringObject("Attempting to render from a camera that is currently rendering. Create a copy of the "
                            "camera (Camear.CopyFrom) if you wish to do this.",
            GetInstanceID());
        return;
    }
    m_IsRendering = true;
    const Vector3f position = GetPosition();
    const TimeManager* time = GetTimeManagerPtr();
    const float inverseDelta = time != nullptr ? CalcInvDeltaTime(time->GetDeltaTime()) : 1.0f;
    m_Velocity = (position - m_LastPosition) * inverseDelta;
    m_LastPosition = position;
    CameraRegistry& registry = GetCameraRegistry();
    registry.SetCurrentCamera(this);
    if (Nerra::IsGfxDevice())
        Nerra::GetGfxDevice().SetDrawCamera(GetInstanceID(), m_TargetTexture.GetInstanceID());

    UpdateDepthTextures(results);
    // Comes after the depth textures, because their draws bind other targets.
    SetupRender(flags | kRenderFlagPrepareImageFilters);
    DoRender(results, flags);
    // The enabled state is read after the drawing, so a camera that a handler has just switched
    // off skips this part unless the render is standalone.
    if ((flags & kRenderFlagStandalone) != 0 || GetEnabled())
    {
        // Flares, then the image filters once everything is drawn.
        if (results.replacementShader == nullptr)
        {
            RenderCameraFlares(*this);
            registry.InvokeOnRenderObject();
        }
        DoRenderImageFilters(*m_RenderLoop, GetTargetTexture(), false);
    }
    ReleaseImageFilterTextures(GetRenderLoopImageFilters(*m_RenderLoop));
    // The member may still point at a filter texture that was just released, so it goes back to
    // the camera's own target, which is then bound for the GUI layer.
    m_CurrentTargetTexture = GetTargetTexture();
    if (Nerra::IsGfxDevice())
        RenderTexture::SetActive(m_CurrentTargetTexture);
    m_IsRendering = false;
    // The GUI layer: not with a replacement shader, nor for a disabled camera outside a standalone render.
    const bool standalone = (flags & kRenderFlagStandalone) != 0;
    if ((flags & kRenderFlagExplicitShaderReplace) == 0 && (standalone || GetEnabled()))
    {
        GUILayer* layer = static_cast<GUILayer*>(GetGameObject().GetComponentDerived(ClassID::GUILayer));
        if (layer != nullptr && layer->GetEnabled())
            layer->RenderGUILayer();
    }

    if (Nerra::IsGfxDevice())
        Nerra::GetGfxDevice().SetDrawCamera(0, 0);
    m_IntermediateRenderers.Clear(0);
    ReleaseRenderLoopTempBuffers(*m_RenderLoop);
    if (TempRenderTexturePool* pool = GetTempRenderTexturePool())
    {
        // Held until now because the loop and the filters may sample them through the global
        // properties. Nulling the slots keeps the next RenderDepthTexture from releasing them
        // twice.
        for (RenderTexture** texture : { &m_DepthTexture, &m_DepthNormalsTexture })
        {
            if (*texture != nullptr)
                pool->ReleaseTemporary(*texture);
            *texture = nullptr;
        }
    }
}

// Culls and renders the camera at once, then puts back the device state and current camera it
// found, unless kRenderFlagDontRestoreRenderState is set. A non-null shader also adds the flag
// that keeps the script messages and the GUI layer out.
void Camera::StandaloneRender(uint32_t flags, Shader* shader, const std::string& tag)
{
    PrepareRenderersForRender();
    const bool restore = (flags & kRenderFlagDontRestoreRenderState) == 0;
    CameraRegistry& registry = GetCameraRegistry();
    const bool device = Nerra::IsGfxDevice();
    int savedViewport[4] = {};
    // Instance ids are kept, not pointers, because scripts run during the render and may destroy
    // the texture or the camera; an id that is gone resolves to null in the restore.
    int savedTexture = 0;
    const int savedCamera = registry.GetCurrentCamera() ? registry.GetCurrentCamera()->GetInstanceID() : 0;
    Matrix4x4f savedWorld, savedView, savedProjection;
    if (restore && device)
    {
        Nerra::GfxDevice& gfx = Nerra::GetGfxDevice();
        gfx.GetViewport(savedViewport);
        RenderTexture* active = RenderTexture::GetActive();
        savedTexture = active != nullptr ? active->GetInstanceID() : 0;
        std::memcpy(savedWorld.GetPtr(), gfx.GetWorldMatrix(), sizeof(float) * 16);
        std::memcpy(savedView.GetPtr(), gfx.GetViewMatrix(), sizeof(float) * 16);
        std::memcpy(savedProjection.GetPtr(), gfx.GetProjectionMatrix(), sizeof(float) * 16);
    }
    registry.SetCurrentCamera(this);
    if (m_ImplicitAspect)
        ResetAspect();
    CameraCullingResults results;
    CullWithReplacement(shader, tag, results);

    bool begunFrame = false;
    bool abandoned = false;
    if (device)
    {
        Nerra::GfxDevice& gfx = Nerra::GetGfxDevice();
        // Outside a frame it opens one of its own and closes it at the end; inside one, that stays
        // the caller's duty.
        if (!gfx.IsInsideFrame())
        {
            gfx.BeginFrame();
            begunFrame = true;
        }
        // Only the drawing is dropped: the restore and EndFrame still run, so begin and end stay
        // paired.
        if (!gfx.IsValidState())
            abandoned = true;
    }
    if (!abandoned)
        Render(results, flags | kRenderFlagStandalone | (shader != nullptr ? uint32_t(kRenderFlagExplicitShaderReplace) : 0u));

    if (restore)
    {
        Camera* previous = PPtr<Camera>(savedCamera);
        registry.SetCurrentCamera(previous);
        // Brings back the previous camera's pixel rectangle and shader values without binding its
        // target. It also sets that camera's view and projection, so the saved matrices must be
        // applied after it.
        if (previous != nullptr)
            previous->SetupRender(0);
        if (device)
        {
            Nerra::GfxDevice& gfx = Nerra::GetGfxDevice();
            RenderTexture::SetActive(PPtr<RenderTexture>(savedTexture));
            gfx.SetViewport(savedViewport[0], savedViewport[1], savedViewport[2], savedViewport[3]);
            // Setting the view resets the world matrix: view first.
            gfx.SetViewMatrix(savedView.GetPtr());
            gfx.SetWorldMatrix(savedWorld.GetPtr());
            gfx.SetProjectionMatrix(savedProjection);
            SetCameraWorldClipPlanes(gfx);
        }
    }
    if (begunFrame)
        Nerra::GetGfxDevice().EndFrame();
}
