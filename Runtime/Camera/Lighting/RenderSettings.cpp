/*
 * Keeps the level's fog, ambient light, halo and skybox settings and turns them into device state
 * and global shader properties. Loading ends in AwakeAfterLoad, which publishes the light textures
 * and the fog; after that, setters other than SetFog only store a value, and ApplyFog or
 * ApplyAmbient has to run before drawing sees it. RenderSkybox stands apart from the manager's
 * fields: it takes a material and a camera, places a cube around the camera, draws it and puts the
 * device's matrices back.
 */
#include "Runtime/Camera/Lighting/RenderSettings.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/ModuleInterfaces.h"
#include "Runtime/BaseClasses/ObjectTransfers.h"
#include "Runtime/Camera/Lighting/Light.h"
#include "Runtime/Camera/Lighting/LightRegistry.h"
#include "Runtime/Camera/Lighting/RenderLoopCamera.h"
#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/VBO.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Misc/QualitySettings.h"
#include "Runtime/Serialize/ResourceManager.h"
#include "Runtime/Serialize/SerializationRenames.h"
#include "Runtime/Shaders/Properties/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Prismal/PassState.h"
#include "Runtime/Shaders/Properties/PropertySheet.h"
#include "Runtime/Textures/BuiltinTextures.h"
#include "Runtime/Textures/RenderTexture.h"
#include "Runtime/Textures/Texture2D.h"

NERRA_IMPLEMENT_OBJECT_TRANSFERS(RenderSettings, "RenderSettings")

namespace
{
    const char* const kLightTextureB0Name = "_LightTextureB0";
    const char* const kHaloFalloffName = "_HaloFalloff";

    // Names are looked up at each use: the name table can be emptied and built again (ids change).
    void InternNames()
    {
        InternPropertyName(kLightTextureB0Name);
        InternPropertyName(kHaloFalloffName);
    }

    // A null texture leaves the global property as it was instead of clearing it.
    void SetGlobalTexture(const char* name, Texture* texture)
    {
        if (texture != nullptr)
            Prismal::GetGlobalProperties()->SetTexture(InternPropertyName(name), texture);
    }

    using Nerra::SetBuiltinVector;

    // Colours are stored in gamma space, so they are converted only when rendering is linear.
    ColorRGBAf ToActiveColorSpace(const ColorRGBAf& color)
    {
        return IsLinear() ? GammaToLinearSpace(color) : color;
    }

    // The skybox cube: per face four corners as x, y, z, u, v.
    const float kSkyboxCube[6][4][5] = {
        {{-1, 1, 1, 0, 1}, {1, 1, 1, 1, 1}, {1, -1, 1, 1, 0}, {-1, -1, 1, 0, 0}},
        {{1, 1, -1, 0, 1}, {-1, 1, -1, 1, 1}, {-1, -1, -1, 1, 0}, {1, -1, -1, 0, 0}},
        {{1, 1, 1, 0, 1}, {1, 1, -1, 1, 1}, {1, -1, -1, 1, 0}, {1, -1, 1, 0, 0}},
        {{-1, 1, -1, 0, 1}, {-1, 1, 1, 1, 1}, {-1, -1, 1, 1, 0}, {-1, -1, -1, 0, 0}},
        {{-1, 1, -1, 0, 1}, {1, 1, -1, 1, 1}, {1, 1, 1, 1, 0}, {-1, 1, 1, 0, 0}},
        {{-1, -1, 1, 0, 1}, {1, -1, 1, 1, 1}, {1, -1, -1, 1, 0}, {-1, -1, -1, 0, 0}},
    };

    // One face as a quad of the dynamic buffer, drawn with the bindings of the pass set.
    void DrawSkyboxFace(Nerra::Material& material, int face)
    {
        using namespace Nerra;
        DynamicVBO* vbo = GetGfxDevice().GetDynamicVBO();
        const uint32_t mask = (1u << kVertexChannelPosition) | (1u << kVertexChannelTexCoord0);
        void* vertices = nullptr;
        // Without a chunk the face is skipped, and there is nothing to release.
        if (vbo == nullptr || !vbo->GetChunk(mask, 4, 0, kPrimitiveQuads, &vertices, nullptr))
            return;
        // Stride and offsets are asked of the chunk, so the copy below does not depend on how the
        // buffer lays out its channels.
        const int stride = vbo->GetChunkVertexStride();
        const int positionOffset = vbo->GetChunkChannel(kVertexChannelPosition).offset;
        const int uvOffset = vbo->GetChunkChannel(kVertexChannelTexCoord0).offset;
        uint8_t* out = static_cast<uint8_t*>(vertices);
        for (int corner = 0; corner < 4; ++corner)
        {
            const float* v = kSkyboxCube[face][corner];
            std::memcpy(out + corner * stride + positionOffset, v, 3 * sizeof(float));
            std::memcpy(out + corner * stride + uvOffset, v + 3, 2 * sizeof(float));
        }
        vbo->ReleaseChunk(4, 0);
        // The face number doubles as the pass number, so the material needs a pass for each face.
        // If the pass cannot be set, the vertices already written are simply not drawn.
        if (const ChannelBindings* bindings = material.SetPass(face))
            vbo->DrawChunk(*bindings);
    }

    // The whole cube in immediate mode, each corner's texture coordinate its position.
    void DrawSkyboxCube(Nerra::GfxDevice& device)
    {
        device.ImmediateBegin(Nerra::kPrimitiveQuads);
        for (const auto& face : kSkyboxCube)
        {
            for (const float* v : face)
            {
                // A corner's position is also its direction from the cube's centre, which is what
                // a cube map lookup needs. The u and v columns of the table are not used here.
                device.ImmediateTexCoordAll(v[0], v[1], v[2]);
                device.ImmediateVertex(v[0], v[1], v[2]);
            }
        }
        device.ImmediateEnd();
    }
}

RenderSettings::RenderSettings(MemoryLabel label) : LevelGameManager(label)
{
    m_Fog = false;
    m_FogMode = 3;
    m_LinearFogStart = 0.0f;
    m_LinearFogEnd = 300.0f;
    m_FogDensity = 0.01f;
    m_FlareFadeSpeed = 3.0f;
    m_Reserved = 0;
    // Also fills the colours, strengths and references not set above. The qualified call makes
    // plain that no derived override runs from a constructor.
    RenderSettings::Reset();
}

// m_DefaultSpotCookie is left alone: it remembers a lookup of a built-in texture and is not a
// setting of the level.
void RenderSettings::Reset()
{
    LevelGameManager::Reset();
    m_AmbientLight = ColorRGBAf(0.2f, 0.2f, 0.2f, 1.0f);
    m_HaloStrength = 0.5f;
    m_FlareStrength = 1.0f;
    m_FlareFadeSpeed = 3.0f;
    m_Fog = false;
    m_FogMode = 3;
    m_FogColor = ColorRGBAf(0.5f, 0.5f, 0.5f, 1.0f);
    m_LinearFogStart = 0.0f;
    m_LinearFogEnd = 300.0f;
    m_FogDensity = 0.01f;
    m_SpotCookie = nullptr;
    m_HaloTexture = nullptr;
    m_SkyboxMaterial = nullptr;
}

void RenderSettings::InitializeClass()
{
    RegisterAllowNameConversion("RenderSettings", "m_Ambient", "m_AmbientLight");
    InternNames();
    CreateLightRegistry();
}

void RenderSettings::PostInitializeClass()
{
    // The built-in light textures need the device; a start without one makes them later.
    if (Nerra::IsGfxDevice())
        InitializeBuiltinTextures();
}

void RenderSettings::CleanupClass()
{
    DestroyLightRegistry();
}

void RenderSettings::CheckConsistency()
{
    LevelGameManager::CheckConsistency();
    // A value that is not a number (a damaged level) becomes 0.
    m_FogDensity = std::isnan(m_FogDensity) ? 0.0f : std::clamp(m_FogDensity, 0.0f, 1.0f);
    // The test for NaN has to come first: comparisons with NaN are false, so std::clamp would hand
    // it through. Otherwise 1.7 becomes 1 and -0.2 becomes 0.
    m_HaloStrength = std::isnan(m_HaloStrength) ? 0.0f : std::clamp(m_HaloStrength, 0.0f, 1.0f);
}

void RenderSettings::AwakeAfterLoad(int awakeMode)
{
    LevelGameManager::AwakeAfterLoad(awakeMode);
    SetGlobalTexture(kLightTextureB0Name, GetBuiltinAttenuationTexture());
    ApplyFog();
    Texture2D* halo = m_HaloTexture;
    // Without a halo texture of its own the level uses the built-in spot cookie as falloff.
    SetGlobalTexture(kHaloFalloffName, halo != nullptr ? halo : GetBuiltinSpotCookieTexture());
    if (Nerra::IsGfxDevice())
        Nerra::GetGfxDevice().DisableLights(0);
    // Lights that are already loaded set up their halos and flares again when the lowest bit of
    // the mode is clear, so for modes 0 and 2 but not for 1 and 3.
    if ((awakeMode & 1) == 0)
    {
        std::vector<int> lights;
        Object::FindAllDerivedObjects(ClassID::Light, &lights, false);
        for (int id : lights)
        {
            // Ids are collected first and resolved one by one, so an id that no longer resolves is
            // passed over.
            if (Light* light = ResolveReference<Light>(id))
            {
                light->SetupHalo();
                light->SetupFlare();
            }
        }
    }
}

// The parameters are sent even when fog is off, with values that give no fog in either formula:
// for linear fog at distance 100, (20000 - 100) / (20000 - 10000) = 1.99, which clamps to fully
// clear, and a density of 0 gives exp(0) = 1. A shader that still computes fog therefore shows
// none.
void RenderSettings::ApplyFog() const
{
    const bool on = m_Fog;
    // A mode no fog exists for (a damaged level) draws without fog.
    const bool known = m_FogMode >= Nerra::kFogLinear && m_FogMode <= Nerra::kFogExp2;
    Prismal::SetGlobalFogMode(on && known ? m_FogMode : Nerra::kFogDisabled);
    const float start = on ? m_LinearFogStart : 10000.0f;
    const float end = on ? m_LinearFogEnd : 20000.0f;
    const float density = on ? m_FogDensity : 0.0f;
    // The scalar is repeated in all four components, so a shader may read it from whichever one it
    // likes.
    SetBuiltinVector("nerra_FogStart", Vector4f(start, start, start, start));
    SetBuiltinVector("nerra_FogEnd", Vector4f(end, end, end, end));
    SetBuiltinVector("nerra_FogDensity", Vector4f(density, density, density, density));
    const ColorRGBAf color = ToActiveColorSpace(m_FogColor);
    SetBuiltinVector("nerra_FogColor", Vector4f(color.r, color.g, color.b, color.a));
}

void RenderSettings::ApplyAmbient() const
{
    if (!Nerra::IsGfxDevice())
        return;
    const ColorRGBAf color = ToActiveColorSpace(m_AmbientLight);
    // The device gets half of the stored colour, alpha included: in gamma space the default 0.2 is
    // sent as 0.1. m_AmbientLight itself keeps the full value.
    const float ambient[4] = {color.r * 0.5f, color.g * 0.5f, color.b * 0.5f, color.a * 0.5f};
    Nerra::GetGfxDevice().SetAmbient(ambient);
}

void RenderSettings::SetFog(bool fog)
{
    m_Fog = fog;
    ApplyFog();
}

// Uses the squared exponential curve without looking at m_FogMode. With density 0.01, distance 100
// gives 1 - exp(-1), about 0.63, and distance 0 gives 0.
float RenderSettings::CalcFogFactor(float distance) const
{
    if (!m_Fog)
        return 0.0f;
    return 1.0f - std::exp(-(distance * distance * m_FogDensity * m_FogDensity));
}

Texture2D* RenderSettings::GetSpotCookie()
{
    if (Texture2D* cookie = m_SpotCookie)
        return cookie;
    if (Texture2D* known = ResolveReference<Texture2D>(m_DefaultSpotCookie))
        return known;
    // A failed lookup stores id 0, so the next call searches again; a found texture is reached
    // through its id from then on.
    Object* found = GetBuiltinResources().GetResource(ClassID::Texture2D, kDefaultSpotCookieName);
    m_DefaultSpotCookie = found != nullptr ? found->GetInstanceID() : 0;
    return static_cast<Texture2D*>(found);
}

Nerra::Material* RenderSettings::GetSkyboxMaterial() const { return m_SkyboxMaterial; }

void RenderSettings::SetSkyboxMaterial(Nerra::Material* material) { m_SkyboxMaterial = material; }

void RenderSettings::SetHaloTexture(Texture2D* texture) { m_HaloTexture = texture; }

void RenderSettings::SetSpotCookie(Texture2D* texture) { m_SpotCookie = texture; }

RenderSettings* GetRenderSettingsPtr()
{
    return static_cast<RenderSettings*>(GetManagerFromContext(ManagerContext::kRenderSettings));
}

// Needs loaded settings, since the pointer is dereferenced unchecked; callers that may run without
// a level use GetRenderSettingsPtr.
RenderSettings& GetRenderSettings() { return *GetRenderSettingsPtr(); }

bool RenderSkybox(Nerra::Material* material, const RenderLoopCamera& camera)
{
    if (material == nullptr || !Nerra::IsGfxDevice())
        return false;
    Nerra::GfxDevice& device = Nerra::GetGfxDevice();
    device.SetDrawSource(0, material->GetInstanceID(), 0);
    // The matrices are copied by value, because the calls below overwrite the device's own.
    Matrix4x4f savedWorld, savedView, savedProjection;
    std::memcpy(savedWorld.GetPtr(), device.GetWorldMatrix(), sizeof(float) * 16);
    std::memcpy(savedView.GetPtr(), device.GetViewMatrix(), sizeof(float) * 16);
    std::memcpy(savedProjection.GetPtr(), device.GetProjectionMatrix(), sizeof(float) * 16);

    const Vector3f position = camera.GetPosition();
    Matrix4x4f translation, scale;
    translation.SetTranslate(position);
    const Nerra::ScreenManagerIPhone* screen = Nerra::GetScreenManagerPtr();
    const bool normalProjection = screen == nullptr || screen->UsesNormalSkyboxProjection();
    if (camera.GetTargetTexture() == nullptr && normalProjection)
    {
        // A cube whose corners stay inside the far plane.
        const float size = camera.GetFar() * 0.99f * 0.57735026f;
        // The factor 0.57735 is 1 / sqrt(3), the ratio of a cube's half side to its corner
        // distance. With a far plane of 1000 the half side is about 571.6 and the corners lie 990
        // away, just inside the far plane.
        scale.SetScale(Vector3f(size, size, size));
    }
    else
    {
        // Nothing is clipped far away: the depth row of an infinite projection.
        const float nearPlane = camera.GetNear() * 0.01f;
        Matrix4x4f projection;
        if (camera.GetOrthographic())
            projection.SetIdentity();
        else
            camera.CalculateProjectionForNear(nearPlane, projection);
        // Depth now approaches 0.999999 but never reaches the far limit of 1. With a camera near
        // of 0.3, nearPlane is 0.003, and a point 1000 away gets (999.999 - 0.006) / 1000, about
        // 0.99999. The -1 in the last row puts view depth into w, which also gives an orthographic
        // camera a perspective sky.
        projection.Get(2, 2) = -0.999999f;
        projection.Get(2, 3) = -1.999999f * nearPlane;
        projection.Get(3, 2) = -1.0f;
        device.SetProjectionMatrix(projection);
        const float size = camera.GetFar() * 10.0f;
        scale.SetScale(Vector3f(size, size, size));
    }
    // Scale first, then translation: the cube stays centred on the camera, so moving the camera
    // does not shift the sky.
    const Matrix4x4f world = translation * scale;
    device.SetWorldMatrix(world.GetPtr());

    const int passes = material->GetPassCount();
    // Six passes mean one texture per face, drawn as separate quads. With another count each pass
    // draws the whole cube.
    if (passes == 6)
    {
        for (int face = 0; face < 6; ++face)
            DrawSkyboxFace(*material, face);
    }
    else
    {
        for (int pass = 0; pass < passes; ++pass)
        {
            if (material->SetPass(pass) != nullptr)
                DrawSkyboxCube(device);
        }
    }

    // Whatever is drawn next relies on the matrices it had set before the skybox.
    device.SetProjectionMatrix(savedProjection);
    device.SetViewMatrix(savedView.GetPtr());
    device.SetWorldMatrix(savedWorld.GetPtr());
    return true;
}

void SetWorldMatrixAndType(const float matrix[16], int transformType)
{
    Nerra::GetGfxDevice().SetWorldMatrixAndType(matrix, transformType);
}

