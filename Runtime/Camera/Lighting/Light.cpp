/*
 * Turns a light's settings and transform into what rendering reads: a scaled colour, a light
 * texture, a shader keyword, a light matrix and a cached device record. Loading, the setters here
 * and transform changes on a registered light all lead to RecalculateDerived, which refreshes the
 * derived values and then the halo and flare entries. The device record is built lazily: changes
 * clear m_DeviceLightValid, and SetupVertexLight rebuilds it on its next call. Entries in the halo
 * and flare managers are held by id, and those ids must be dropped as soon as the entries are
 * removed.
 */
#include "Runtime/Camera/Lighting/Light.h"

#include <algorithm>
#include <cmath>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/Messages.h"
#include "Runtime/BaseClasses/ModuleInterfaces.h"
#include "Runtime/BaseClasses/ObjectTransfers.h"
#include "Runtime/Camera/Lighting/LightHalos.h"
#include "Runtime/Camera/Lighting/LightRegistry.h"
#include "Runtime/Camera/Lighting/RenderSettings.h"
#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Misc/QualitySettings.h"
#include "Runtime/Shaders/Properties/FastPropertyName.h"
#include "Runtime/Shaders/Properties/PropertySheet.h"
#include "Runtime/Shaders/Properties/ShaderKeywords.h"
#include "Runtime/Textures/BuiltinTextures.h"
#include "Runtime/Textures/Cubemap.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/Log.h"

NERRA_IMPLEMENT_OBJECT_TRANSFERS(Light, "Light")

namespace
{
    // Cotangent and inverse cosine of 15 degrees, half of the 30 degree spot angle that Reset
    // sets. Change them together with that angle.
    constexpr float kDefaultSpotCotangent = 3.7320508f;
    constexpr float kDefaultSpotInvCosine = 1.0352762f;
    // SetLightKeyword clears ids 0 to 4, so the five light keywords must occupy exactly those ids.
    constexpr int kLightKeywordCount = 5;

    Matrix4x4f Scale(float x, float y, float z)
    {
        Matrix4x4f m;
        m.SetScale(Vector3f(x, y, z));
        return m;
    }
}

// The factor k in 1 / (1 + k * d * d). A range of 10 gives 0.25, so at distance 10 the light is
// down to 1/26 of its strength.
float CalculateLightQuadAttenuation(float range)
{
    return 25.0f / (range * range);
}

Light::Light(MemoryLabel label) : Behaviour(label)
{
    m_WorldToLightNoScale.SetIdentity();
    m_Cookie = nullptr;
    m_Flare = nullptr;
    m_ActuallyLightmapped = false;
    Light::Reset();
}

Light::~Light()
{
    // The registry may already be gone at shutdown. The light then unlinks itself, so that no list
    // is left pointing at a destroyed node.
    if (LightRegistry* registry = GetLightRegistryPtr())
        registry->RemoveLight(*this);
    else
        ListElement::RemoveFromList();
}

void Light::InitializeClass()
{
    // A program that runs the class callbacks without the message registry has no messages to take.
    if (HasMessageRegistry())
    {
        RegisterMessageHandler(kClassID, Messages::kOnTransformChanged,
            &MemberMessageHandler<Light, &Light::OnTransformChanged>, MessageIdentifier::kIntParameter);
    }
}

void Light::OnTransformChanged(MessageData&) { TransformChanged(); }

void Light::Reset()
{
    Behaviour::Reset();
    m_Type = kLightTypePoint;
    m_Color = ColorRGBAf(1, 1, 1, 1);
    m_Intensity = 1.0f;
    m_Range = 10.0f;
    m_SpotAngle = 30.0f;
    m_CookieSize = 10.0f;
    m_Shadows = ShadowSettings();
    m_DrawHalo = false;
    m_RenderMode = kLightRenderAuto;
    m_CullingMask.m_Bits = ~0u;
    m_Lightmapping = kLightmappingAuto;
    m_SpotCotangent = kDefaultSpotCotangent;
    m_SpotInvCosine = kDefaultSpotInvCosine;
    m_DeviceLightValid = false;
}

Texture* Light::GetCookie() const { return m_Cookie; }

void Light::SetCookie(Texture* cookie)
{
    // The device record holds nothing taken from the cookie, so it stays valid here; the light
    // texture and keyword do depend on it.
    m_Cookie = cookie;
    RecalculateDerived();
}

Texture* Light::GetLightTexture() const { return ResolveReference<Texture>(m_LightTextureRef); }

void Light::CheckConsistency()
{
    Behaviour::CheckConsistency();
    if (Texture* cookie = m_Cookie)
    {
        // Point lights need a cubemap and the other types must not have one, so a mismatch in
        // either direction drops the cookie.
        const bool cube = cookie->IsDerivedFromClassID(ClassID::Cubemap);
        if ((m_Type == kLightTypePoint) != cube)
            m_Cookie = nullptr;
        else if (m_Type == kLightTypeSpot && cookie->GetDataWidth() != cookie->GetDataHeight())
        {
            ErrorStringObject("Spotlight cookies must be square (width and height must be equal)", GetInstanceID());
            m_Cookie = nullptr;
        }
    }
    // With the constant as first argument, std::max and std::min return the constant for a NaN, so
    // a NaN range becomes 0 and a NaN spot angle 179.
    m_Range = std::max(0.0f, m_Range);
    // Keeps the half angle between 0.5 and 89.5 degrees, where neither the sine nor the cosine
    // that RecalculateDerived divides by reaches zero.
    m_SpotAngle = std::max(1.0f, std::min(179.0f, m_SpotAngle));
    m_CookieSize = std::max(0.0f, m_CookieSize);
    m_Shadows.m_Bias = m_Shadows.m_Bias < 0.0f ? 0.0f : std::min(10.0f, m_Shadows.m_Bias);
    m_Shadows.m_Softness = m_Shadows.m_Softness < 1.0f ? 1.0f : std::min(8.0f, m_Shadows.m_Softness);
    m_Shadows.m_SoftnessFade = m_Shadows.m_SoftnessFade < 0.1f ? 0.1f : std::min(5.0f, m_Shadows.m_SoftnessFade);
}

bool Light::IsActiveAndEnabled() const
{
    return GetEnabled() && GetGameObjectPtr() != nullptr && GetGameObject().IsActive();
}

// Leaves the previous matrix and position in place when there is no game object or transform. The
// matrix leaves out scale, so scaling the object does not change the light's reach.
void Light::RefreshTransformCache()
{
    Transform* transform = GetGameObjectPtr() != nullptr ? GetGameObject().GetTransformPtr() : nullptr;
    if (transform == nullptr)
        return;
    transform->GetWorldToLocalMatrixNoScale(m_WorldToLightNoScale);
    m_CachedPosition = transform->GetPosition();
}

void Light::AwakeAfterLoad(int awakeMode)
{
    Behaviour::AwakeAfterLoad(awakeMode);
    if ((awakeMode & 1) == 0 && IsActiveAndEnabled())
    {
        RefreshTransformCache();
        SetupHalo();
        SetupFlare();
    }
    // Must be cleared on every load, since any field copied into the device record may have
    // changed. RecalculateDerived then updates the halo and flare again, this time with the new
    // scaled colour.
    m_DeviceLightValid = false;
    RecalculateDerived();
}

void Light::AddToManager()
{
    // Comes first because TransformChanged skips the cache while the light is not added, so the
    // cached position may be stale by now.
    RefreshTransformCache();
    GetLightRegistry().AddLight(*this);
    SetupHalo();
    SetupFlare();
}

void Light::RemoveFromManager()
{
    if (ListElement::IsInList())
        GetLightRegistry().RemoveLight(*this);
    if (m_HaloId != 0)
    {
        if (HaloManager* halos = GetHaloManager())
            RemoveHaloEntry(*halos, m_HaloId);
        // Forgotten even when the halo manager no longer exists; 0 means no entry, so a later
        // SetupHalo asks for a new one.
        m_HaloId = 0;
    }
    if (m_FlareId != -1)
    {
        GetFlareManager().RemoveFlare(m_FlareId);
        // The manager reuses freed slots, so a kept handle could later change or remove another
        // owner's flare. Handle 0 is valid, which is why -1 marks none.
        m_FlareId = -1;
    }
}

void Light::TransformChanged()
{
    if (IsAddedToManager())
    {
        RefreshTransformCache();
        RecalculateDerived();
    }
    // Cleared even for a light that is not added, because the record contains the position and
    // forward direction.
    m_DeviceLightValid = false;
}

void Light::RecalculateDerived()
{
    Texture* cookie = m_Cookie;
    switch (m_Type)
    {
        case kLightTypeSpot:
        {
            Texture* texture = cookie;
            // A spot light without its own cookie uses the one from the render settings. With
            // neither, the reference is 0 but the kind and keyword remain those of a spot.
            if (texture == nullptr)
            {
                RenderSettings* settings = GetRenderSettingsPtr();
                texture = settings != nullptr ? settings->GetSpotCookie() : nullptr;
            }
            m_LightTextureRef = texture != nullptr ? texture->GetInstanceID() : 0;
            m_LightTextureKind = kLightTextureSpot;
            m_LightKeyword = kLightKeywordSpot;
            break;
        }
        case kLightTypeDirectional:
            m_LightTextureRef = cookie != nullptr ? cookie->GetInstanceID() : 0;
            m_LightTextureKind = cookie != nullptr ? kLightTextureDirectionalCookie : kLightTextureNone;
            m_LightKeyword = cookie != nullptr ? kLightKeywordDirectionalCookie : kLightKeywordDirectional;
            break;
        case kLightTypePoint:
        {
            Texture* texture = cookie != nullptr ? cookie : GetBuiltinAttenuationTexture();
            m_LightTextureRef = texture != nullptr ? texture->GetInstanceID() : 0;
            m_LightTextureKind = kLightTexturePoint;
            m_LightKeyword = cookie != nullptr ? kLightKeywordPointCookie : kLightKeywordPoint;
            break;
        }
        // Other types, such as area lights, keep the texture, kind and keyword they had before.
        default:
            break;
    }

    ColorRGBAf color = m_Color;
    // Conversion has to precede the intensity multiplication: the gamma curve is not linear, so
    // converting the product would give a different brightness.
    if (IsLinear())
        color = GammaToLinearSpace(color);
    m_ScaledColor = ColorRGBAf(color.r * m_Intensity, color.g * m_Intensity, color.b * m_Intensity,
        color.a * m_Intensity);

    // Half the cone angle in radians: 30 degrees gives about 0.2618, with cotangent 3.732 and
    // inverse cosine 1.035.
    const float half = m_SpotAngle * 0.5f / 360.0f * 2.0f * 3.1415927f;
    m_SpotCotangent = std::cos(half) / std::sin(half);
    m_SpotInvCosine = 1.0f / std::cos(half);

    // Runs last because the flare is sent m_ScaledColor, which has just been computed.
    SetupHalo();
    SetupFlare();
}

void Light::SetColor(const ColorRGBAf& color)
{
    m_Color = color;
    // SetupVertexLight refreshes red, green and blue on each call, but alpha reaches the record
    // only through a rebuild.
    m_DeviceLightValid = false;
    RecalculateDerived();
}

void Light::SetIntensity(float intensity)
{
    m_Intensity = intensity < 0.0f ? 0.0f : std::min(kMaxIntensity, intensity);
    m_DeviceLightValid = false;
    RecalculateDerived();
}

int Light::GetShadowResolution() const
{
    // A stored value outside 0..3 would make the map's size shift negative or past the word.
    if (m_Shadows.m_Resolution != -1)
        return std::clamp(int(m_Shadows.m_Resolution), 0, 3);
    const QualitySettings* quality = GetQualitySettings();
    return quality != nullptr && quality->GetQualitySettingsCount() > 0 ? quality->GetCurrent().shadowResolution : 0;
}

// Rejects ranges too small to divide by in the attenuation and light matrix. Directional and area
// lights pass whatever their range.
bool Light::IsValidToRender() const
{
    switch (m_Type)
    {
        case kLightTypeSpot:
            return m_Range >= 0.001f && m_SpotAngle >= 0.001f;
        case kLightTypePoint:
            return m_Range >= 1e-8f;
        default:
            return true;
    }
}

float Light::CalculateAttenuation(float squaredDistance) const
{
    // Same curve as CalculateLightQuadAttenuation, taking the squared distance to spare a square
    // root. With range 10 and distance 5 it is 1 / (1 + 6.25), about 0.138. It does not reach zero
    // at the range, so any cut-off is up to the caller.
    return 1.0f / (1.0f + squaredDistance * 25.0f / (m_Range * m_Range));
}

// Positions come from the cache while the forward axis is read live, so the cache must be current.
// The fourth position component tells the cases apart: 1 for a point in space, 0 for a direction.
void Light::BuildDeviceLight(DeviceLightRecord& record) const
{
    Transform* transform = GetGameObjectPtr() != nullptr ? GetGameObject().GetTransformPtr() : nullptr;
    const Vector3f forward =
        transform != nullptr ? transform->TransformDirection(Vector3f(0, 0, 1)) : Vector3f(0, 0, 1);
    switch (m_Type)
    {
        case kLightTypeSpot:
            record.position[0] = m_CachedPosition.x;
            record.position[1] = m_CachedPosition.y;
            record.position[2] = m_CachedPosition.z;
            record.position[3] = 1.0f;
            record.spotDirection[0] = forward.x;
            record.spotDirection[1] = forward.y;
            record.spotDirection[2] = forward.z;
            record.spotDirection[3] = 0.0f;
            break;
        case kLightTypeDirectional:
            record.position[0] = forward.x;
            record.position[1] = forward.y;
            record.position[2] = forward.z;
            record.position[3] = 0.0f;
            record.spotDirection[0] = 1.0f;
            record.spotDirection[1] = record.spotDirection[2] = record.spotDirection[3] = 0.0f;
            break;
        case kLightTypePoint:
            record.position[0] = m_CachedPosition.x;
            record.position[1] = m_CachedPosition.y;
            record.position[2] = m_CachedPosition.z;
            record.position[3] = 1.0f;
            record.spotDirection[0] = 1.0f;
            record.spotDirection[1] = record.spotDirection[2] = record.spotDirection[3] = 0.0f;
            break;
        // Position and direction keep whatever the record already held; the common fields below
        // are still filled in.
        case kLightTypeArea:
            break;
        default:
            ErrorStringObject("Unsupported light type", GetInstanceID());
            break;
    }
    record.color = m_ScaledColor;
    record.range = m_Range;
    const bool directional = m_Type == kLightTypeDirectional;
    record.quadAtten = directional ? 0.0f : CalculateLightQuadAttenuation(m_Range);
    // -1 marks a light without a cone.
    record.spotAngle = m_Type == kLightTypeSpot ? m_SpotAngle : -1.0f;
    record.type = m_Type;
}

void Light::SetupVertexLight(int slot, float intensityMultiplier)
{
    if (!m_DeviceLightValid)
    {
        BuildDeviceLight(m_DeviceLight);
        m_DeviceLightValid = true;
    }
    // Starts from m_ScaledColor rather than the record's own colour, so multipliers from
    // successive calls do not accumulate in the cached record.
    m_DeviceLight.color.r = m_ScaledColor.r * intensityMultiplier;
    m_DeviceLight.color.g = m_ScaledColor.g * intensityMultiplier;
    m_DeviceLight.color.b = m_ScaledColor.b * intensityMultiplier;
    if (!Nerra::IsGfxDevice())
        return;
    Nerra::GfxVertexLight light;
    std::copy(m_DeviceLight.position, m_DeviceLight.position + 4, light.position);
    std::copy(m_DeviceLight.spotDirection, m_DeviceLight.spotDirection + 4, light.spotDirection);
    light.color = m_DeviceLight.color;
    light.range = m_DeviceLight.range;
    light.quadAtten = m_DeviceLight.quadAtten;
    light.spotAngle = m_DeviceLight.spotAngle;
    light.type = m_DeviceLight.type;
    Nerra::GetGfxDevice().SetLight(slot, light);
}

void Light::SetShaderLightColorAndTexture(float multiplier) const
{
    if (!Nerra::IsGfxDevice())
        return;
    int lightColor0 = 0;
    const ColorRGBAf& c = m_ScaledColor;
    if (Nerra::GetBuiltinVectorParamIndex("_LightColor0", lightColor0))
        Nerra::GetGfxDevice().GetBuiltinParamValues().SetVectorParam(lightColor0,
            Vector4f(c.r * multiplier, c.g * multiplier, c.b * multiplier, c.a * multiplier));
    // When the reference resolves to nothing, the global texture property is left as it was.
    if (Texture* texture = GetLightTexture())
        Prismal::GetGlobalProperties()->SetTexture(InternPropertyName("_LightTexture0"), texture);
}

void Light::SetLightKeyword() const
{
    // Light keywords exclude one another, so the previous light's keyword has to be off before
    // this one goes on.
    for (int keyword = 0; keyword < kLightKeywordCount; ++keyword)
        g_ShaderKeywords.Disable(keyword);
    g_ShaderKeywords.Enable(m_LightKeyword);
}

// Products apply right to left: world to light space first, then scaling, then the offset or
// projection. For a kind without a texture, out is not written, so the caller must supply its
// initial value.
void Light::ComputeLightMatrix(const Matrix4x4f& worldToLight, Matrix4x4f& out) const
{
    switch (m_LightTextureKind)
    {
        case kLightTexturePoint:
        {
            // Maps the range to length 1: with range 10, a point 5 units away ends up 0.5 from the
            // origin.
            const float inv = 1.0f / m_Range;
            out = Scale(inv, inv, inv) * worldToLight;
            break;
        }
        case kLightTextureDirectionalCookie:
        {
            Matrix4x4f translate;
            // Centres the cookie on the light's axis. With size 10, x from -5 to 5 becomes 0 to 1,
            // and the zero scale flattens depth.
            translate.SetTranslate(Vector3f(0.5f, 0.5f, 0.0f));
            const float inv = 1.0f / m_CookieSize;
            out = translate * Scale(inv, inv, 0.0f) * worldToLight;
            break;
        }
        case kLightTextureSpot:
        {
            Matrix4x4f projection;
            projection.SetIdentity();
            projection.Get(3, 0) = 0.0f;
            projection.Get(3, 1) = 0.0f;
            // Makes w equal to 2 * z * tan(half angle), so x / w is 0.5 at the cone's edge. At 30
            // degrees, x = 2.679 and z = 10 with range 10 scale to 0.2679 and 1, w is 0.536, and
            // the quotient is 0.5. The result spans -0.5 to 0.5, without the half offset of the
            // directional case.
            projection.Get(3, 2) = 2.0f / m_SpotCotangent;
            projection.Get(3, 3) = 0.0f;
            const float inv = 1.0f / m_Range;
            out = projection * Scale(inv, inv, inv) * worldToLight;
            break;
        }
        default:
            break;
    }
}

void Light::SetupHalo()
{
    HaloManager* halos = GetHaloManager();
    if (m_DrawHalo && IsActiveAndEnabled())
    {
        if (halos == nullptr)
            return;
        if (m_HaloId == 0)
        {
            m_HaloId = AddHaloEntry(*halos);
            // No entry could be had; the id stays 0, so the next call tries again.
            if (m_HaloId == 0)
                return;
        }
        const RenderSettings* settings = GetRenderSettingsPtr();
        const float strength = settings != nullptr ? settings->GetHaloStrength() : 0.0f;
        // Built from m_Color, not m_ScaledColor, so the halo colour skips the linear conversion.
        // Without render settings the strength is 0, which leaves a black halo of size 0.
        const float s = strength * m_Intensity * m_Color.a;
        const ColorRGBA32 color = ToColorRGBA32(ColorRGBAf(m_Color.r * s, m_Color.g * s, m_Color.b * s, m_Color.a * s));
        const Transform* transform = GetGameObject().GetTransformPtr();
        const Vector3f position = transform != nullptr ? transform->GetPosition() : m_CachedPosition;
        UpdateHaloEntry(*halos, m_HaloId, position, color, strength * m_Range, GetGameObject().GetLayerMask());
    }
    else if (m_HaloId != 0)
    {
        if (halos != nullptr)
            RemoveHaloEntry(*halos, m_HaloId);
        m_HaloId = 0;
    }
}

void Light::SetupFlare()
{
    Flare* flare = m_Flare;
    // A missing flare asset and an inactive or disabled light both lead to the branch that
    // releases the entry.
    if (flare != nullptr && IsActiveAndEnabled())
    {
        const Transform* transform = GetGameObject().GetTransformPtr();
        const bool directional = m_Type == kLightTypeDirectional;
        // A directional entry stores a direction in place of a position; these values serve when
        // there is no transform.
        Vector3f position = directional ? Vector3f(0, 0, 1) : m_CachedPosition;
        if (transform != nullptr)
            position = directional ? transform->TransformDirection(Vector3f(0, 0, 1)) : transform->GetPosition();
        FlareManager& flares = GetFlareManager();
        if (m_FlareId == -1)
            m_FlareId = flares.AddFlare();
        const RenderSettings* settings = GetRenderSettingsPtr();
        const float brightness = settings != nullptr ? settings->GetFlareStrength() : 0.0f;
        const float fadeSpeed = settings != nullptr ? settings->GetFlareFadeSpeed() : 0.0f;
        // Layers 1 and 2 neither hide a light's flare nor show one.
        flares.UpdateFlare(m_FlareId, flare, position, directional, brightness, m_ScaledColor, fadeSpeed,
            GetGameObject().GetLayerMask(), 6u);
    }
    else if (m_FlareId != -1)
    {
        GetFlareManager().RemoveFlare(m_FlareId);
        m_FlareId = -1;
    }
}
