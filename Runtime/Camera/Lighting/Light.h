#pragma once
// A light source component: spot, directional, point or area, with its colour, intensity, range, cookie,
// shadow settings, halo and flare, and the derived values the render loops read every frame (world-to-light
// matrix, scaled colour, light texture and keyword, the fixed-function device record). While active and
// enabled it is linked into the light registry.

#include <cstdint>

#include "Runtime/BaseClasses/Behaviour.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Camera/Lighting/Flare.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Serialize/BitField.h"
#include "Runtime/Utilities/LinkedList.h"

class MessageData;
class Texture;

enum LightType
{
    kLightTypeSpot = 0,
    kLightTypeDirectional = 1,
    kLightTypePoint = 2,
    kLightTypeArea = 3,
};

enum LightRenderMode
{
    kLightRenderAuto = 0,
    kLightRenderImportant = 1,
    kLightRenderNotImportant = 2,
};

enum LightmappingMode
{
    kLightmappingRealtimeOnly = 0,
    kLightmappingAuto = 1,
    kLightmappingBakedOnly = 2,
};

struct ShadowSettings
{
    int32_t m_Type = 0;
    int32_t m_Resolution = -1;
    float m_Strength = 1.0f;
    float m_Bias = 0.05f;
    float m_Softness = 4.0f;
    float m_SoftnessFade = 1.0f;

    static const char* GetTypeString() { return "ShadowSettings"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_Type, "m_Type");
        transfer.Transfer(m_Resolution, "m_Resolution");
        transfer.Transfer(m_Strength, "m_Strength");
        transfer.Transfer(m_Bias, "m_Bias");
        transfer.Transfer(m_Softness, "m_Softness");
        transfer.Transfer(m_SoftnessFade, "m_SoftnessFade");
    }
};

// The fixed-function light a device slot takes; a fresh record is a white-less directional light.
struct DeviceLightRecord
{
    float position[4] = {0, 0, 0, 1};
    float spotDirection[4] = {0, 0, 1, 1};
    ColorRGBAf color = ColorRGBAf(0, 0, 0, 1);
    float range = 0.0f;
    float quadAtten = 0.0f;
    float spotAngle = 0.0f;
    int32_t type = 1;
};

// Indices of the built-in light keywords, in keyword order.
enum LightKeyword
{
    kLightKeywordSpot = 0,
    kLightKeywordDirectional = 1,
    kLightKeywordDirectionalCookie = 2,
    kLightKeywordPoint = 3,
    kLightKeywordPointCookie = 4,
};

enum LightTextureKind
{
    kLightTextureSpot = 0,
    kLightTexturePoint = 1,
    kLightTextureDirectionalCookie = 2,
    kLightTextureNone = 3,
};

// 25 / range², the quadratic attenuation of a light of that range.
float CalculateLightQuadAttenuation(float range);

class Light : public Behaviour, public ListElement
{
public:
    static constexpr int kClassID = ClassID::Light;
    static constexpr float kMaxIntensity = 8.0f;

    explicit Light(MemoryLabel label);
    ~Light() override;

    int GetClassID() const override { return kClassID; }
    void Reset() override;
    void CheckConsistency() override;
    void AwakeAfterLoad(int awakeMode) override;
    void AddToManager() override;
    void RemoveFromManager() override;

    // Class callbacks: the transform-changed handler.
    static void InitializeClass();
    static void CleanupClass() {}

    void RecalculateDerived();
    void TransformChanged();

    int GetType() const { return m_Type; }
    void SetType(int type) { m_Type = type; m_DeviceLightValid = false; RecalculateDerived(); }
    const ColorRGBAf& GetColor() const { return m_Color; }
    void SetColor(const ColorRGBAf& color);
    float GetIntensity() const { return m_Intensity; }
    // Kept in [0, 8].
    void SetIntensity(float intensity);
    float GetRange() const { return m_Range; }
    void SetRange(float range) { m_Range = range; m_DeviceLightValid = false; }
    float GetSpotAngle() const { return m_SpotAngle; }
    void SetSpotAngle(float angle) { m_SpotAngle = angle; RecalculateDerived(); }
    float GetCookieSize() const { return m_CookieSize; }
    void SetCookieSize(float size) { m_CookieSize = size; }
    Texture* GetCookie() const;
    void SetCookie(Texture* cookie);
    bool GetDrawHalo() const { return m_DrawHalo; }
    void SetDrawHalo(bool draw) { m_DrawHalo = draw; SetupHalo(); }
    bool GetActuallyLightmapped() const { return m_ActuallyLightmapped; }
    void SetActuallyLightmapped(bool lightmapped) { m_ActuallyLightmapped = lightmapped; }
    PPtr<Flare> GetFlare() const { return m_Flare; }
    void SetFlare(Flare* flare) { m_Flare = flare; SetupFlare(); }
    int GetRenderMode() const { return m_RenderMode; }
    void SetRenderMode(int mode) { m_RenderMode = mode; }
    uint32_t GetCullingMask() const { return m_CullingMask.m_Bits; }
    void SetCullingMask(uint32_t mask) { m_CullingMask.m_Bits = mask; }
    int GetLightmappingMode() const { return m_Lightmapping; }
    void SetLightmappingMode(int mode) { m_Lightmapping = mode; }
    ShadowSettings& GetShadowSettings() { return m_Shadows; }
    const ShadowSettings& GetShadowSettings() const { return m_Shadows; }
    int GetShadowType() const { return m_Shadows.m_Type; }

    // Derived values.
    const Matrix4x4f& GetWorldToLightMatrix() const { return m_WorldToLightNoScale; }
    const Vector3f& GetWorldPosition() const { return m_CachedPosition; }
    const ColorRGBAf& GetScaledColor() const { return m_ScaledColor; }
    float GetSpotCotangent() const { return m_SpotCotangent; }
    float GetSpotInvCosine() const { return m_SpotInvCosine; }
    // The texture the shaders sample for the light, or null.
    Texture* GetLightTexture() const;
    int GetLightTextureInstanceID() const { return m_LightTextureRef; }
    int GetLightTextureKind() const { return m_LightTextureKind; }
    int GetLightKeyword() const { return m_LightKeyword; }
    int GetHaloID() const { return m_HaloId; }
    int GetFlareID() const { return m_FlareId; }
    bool IsDeviceLightValid() const { return m_DeviceLightValid; }
    const DeviceLightRecord& GetDeviceLight() const { return m_DeviceLight; }

    // The quality level's shadow resolution unless the light sets its own.
    int GetShadowResolution() const;
    bool IsValidToRender() const;
    // 1 / (1 + d² × 25 / range²).
    float CalculateAttenuation(float squaredDistance) const;
    // The record by the light's type; unknown types log and leave position and direction as they were.
    void BuildDeviceLight(DeviceLightRecord& record) const;
    // Rebuilds the cached record when stale, scales its colour and hands it to the device's light slot.
    void SetupVertexLight(int slot, float intensityMultiplier);
    // "_LightColor0" and, when there is one, the light texture as "_LightTexture0".
    void SetShaderLightColorAndTexture(float multiplier) const;
    // Clears the five light keywords of the global set and sets the light's own.
    void SetLightKeyword() const;
    // "_LightMatrix0" from the world-to-light matrix by the light texture kind; kind 3 leaves out as it is.
    void ComputeLightMatrix(const Matrix4x4f& worldToLight, Matrix4x4f& out) const;

    // Keep the light's entries in the level's halo manager and in the flare manager in step with it: made
    // while it is active and enabled with its halo on (a flare asset), removed otherwise.
    void SetupHalo();
    void SetupFlare();

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(3);
        Behaviour::Transfer(transfer);
        if constexpr (!TransferFunction::IsRemapPPtrTransfer())
        {
            transfer.Transfer(m_Type, "m_Type", 0x800);
            transfer.Transfer(m_Color, "m_Color", 0x800);
            transfer.Transfer(m_Intensity, "m_Intensity");
            transfer.Transfer(m_Range, "m_Range", 0x800);
            transfer.Transfer(m_SpotAngle, "m_SpotAngle", 0x800);
            transfer.Transfer(m_CookieSize, "m_CookieSize");
            transfer.Transfer(m_Shadows, "m_Shadows");
        }
        transfer.Transfer(m_Cookie, "m_Cookie");
        if constexpr (!TransferFunction::IsRemapPPtrTransfer())
        {
            transfer.Transfer(m_DrawHalo, "m_DrawHalo", 0x800);
            transfer.Transfer(m_ActuallyLightmapped, "m_ActuallyLightmapped", 0x800000);
            transfer.Align();
        }
        transfer.Transfer(m_Flare, "m_Flare");
        if constexpr (!TransferFunction::IsRemapPPtrTransfer())
        {
            transfer.Transfer(m_RenderMode, "m_RenderMode");
            transfer.Transfer(m_CullingMask, "m_CullingMask");
            transfer.Transfer(m_Lightmapping, "m_Lightmapping");
        }
    }

    NERRA_DECLARE_OBJECT_TRANSFERS

private:
    void OnTransformChanged(MessageData& data);
    void RefreshTransformCache();
    bool IsActiveAndEnabled() const;

    int32_t m_Type = kLightTypePoint;
    ColorRGBAf m_Color = ColorRGBAf(1, 1, 1, 1);
    float m_Intensity = 1.0f;
    float m_Range = 10.0f;
    float m_SpotAngle = 30.0f;
    float m_CookieSize = 10.0f;
    ShadowSettings m_Shadows;
    PPtr<Texture> m_Cookie;
    bool m_DrawHalo = false;
    bool m_ActuallyLightmapped = false;
    PPtr<Flare> m_Flare;
    int32_t m_RenderMode = kLightRenderAuto;
    BitField m_CullingMask;
    int32_t m_Lightmapping = kLightmappingAuto;

    Matrix4x4f m_WorldToLightNoScale;
    Vector3f m_CachedPosition = Vector3f(0.0f, 0.0f, 0.0f);
    ColorRGBAf m_ScaledColor = ColorRGBAf(1, 1, 1, 1);
    float m_SpotCotangent = 0.0f;
    float m_SpotInvCosine = 0.0f;
    int32_t m_LightTextureRef = 0;
    int32_t m_LightTextureKind = kLightTexturePoint;
    int32_t m_LightKeyword = kLightKeywordPoint;
    int32_t m_HaloId = 0;
    int32_t m_FlareId = -1;
    DeviceLightRecord m_DeviceLight;
    bool m_DeviceLightValid = false;
};
