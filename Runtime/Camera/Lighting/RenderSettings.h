#pragma once
// The per-level manager of the scene-wide look: fog, ambient light, the skybox material, halo and flare
// strengths, the halo falloff texture and the default spot cookie. It pushes fog and ambient light into the
// device; the skybox drawing and two small render-state helpers live beside it.

#include <cstdint>

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Math/Color.h"

class RenderLoopCamera;
class Texture2D;
namespace Nerra
{
    class Material;
}

class RenderSettings : public LevelGameManager
{
public:
    static constexpr int kClassID = ClassID::RenderSettings;
    // The built-in texture spot lights fall back on.
    static constexpr const char* kDefaultSpotCookieName = "Soft.psd";

    explicit RenderSettings(MemoryLabel label);
    int GetClassID() const override { return kClassID; }
    void Reset() override;
    void CheckConsistency() override;
    void AwakeAfterLoad(int awakeMode) override;

    // Class callbacks: the old ambient field name and the light registry; the built-in light textures.
    static void InitializeClass();
    static void PostInitializeClass();
    static void CleanupClass();

    void ApplyFog() const;
    void ApplyAmbient() const;
    // Stores the flag and applies the fog again.
    void SetFog(bool fog);
    bool GetFog() const { return m_Fog; }
    // 0 without fog, else 1 - exp(-(distance² × density²)).
    float CalcFogFactor(float distance) const;
    // m_SpotCookie, else the built-in "Soft.psd" (looked up again while it does not resolve).
    Texture2D* GetSpotCookie();

    const ColorRGBAf& GetAmbientLight() const { return m_AmbientLight; }
    void SetAmbientLight(const ColorRGBAf& color) { m_AmbientLight = color; }
    float GetHaloStrength() const { return m_HaloStrength; }
    float GetFlareStrength() const { return m_FlareStrength; }
    float GetFlareFadeSpeed() const { return m_FlareFadeSpeed; }
    int GetFogMode() const { return m_FogMode; }
    void SetFogMode(int mode) { m_FogMode = mode; }
    const ColorRGBAf& GetFogColor() const { return m_FogColor; }
    void SetFogColor(const ColorRGBAf& color) { m_FogColor = color; }
    float GetLinearFogStart() const { return m_LinearFogStart; }
    void SetLinearFogStart(float start) { m_LinearFogStart = start; }
    float GetLinearFogEnd() const { return m_LinearFogEnd; }
    void SetLinearFogEnd(float end) { m_LinearFogEnd = end; }
    float GetFogDensity() const { return m_FogDensity; }
    void SetFogDensity(float density) { m_FogDensity = density; }
    Nerra::Material* GetSkyboxMaterial() const;
    void SetSkyboxMaterial(Nerra::Material* material);
    PPtr<Texture2D> GetHaloTexture() const { return m_HaloTexture; }
    void SetHaloTexture(Texture2D* texture);
    void SetSpotCookie(Texture2D* texture);

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        if constexpr (!TransferFunction::IsRemapPPtrTransfer())
        {
            transfer.Transfer(m_Fog, "m_Fog", 2048);
            transfer.Align();
            transfer.Transfer(m_FogColor, "m_FogColor", 2048);
            transfer.Transfer(m_FogMode, "m_FogMode", 2048);
            transfer.Transfer(m_FogDensity, "m_FogDensity", 2048);
            transfer.Transfer(m_LinearFogStart, "m_LinearFogStart", 2048);
            transfer.Transfer(m_LinearFogEnd, "m_LinearFogEnd", 2048);
            transfer.Transfer(m_AmbientLight, "m_AmbientLight", 2048);
        }
        transfer.Transfer(m_SkyboxMaterial, "m_SkyboxMaterial", 2048);
        if constexpr (!TransferFunction::IsRemapPPtrTransfer())
        {
            transfer.Transfer(m_HaloStrength, "m_HaloStrength");
            transfer.Transfer(m_FlareStrength, "m_FlareStrength");
            transfer.Transfer(m_FlareFadeSpeed, "m_FlareFadeSpeed");
        }
        transfer.Transfer(m_HaloTexture, "m_HaloTexture");
        transfer.Transfer(m_SpotCookie, "m_SpotCookie");
        LevelGameManager::Transfer(transfer);
    }

    NERRA_DECLARE_OBJECT_TRANSFERS

private:
    ColorRGBAf m_AmbientLight;
    float m_HaloStrength = 0.0f;
    float m_FlareStrength = 0.0f;
    float m_FlareFadeSpeed = 0.0f;
    bool m_Fog = false;
    int32_t m_FogMode = 0;
    ColorRGBAf m_FogColor;
    float m_LinearFogStart = 0.0f;
    float m_LinearFogEnd = 0.0f;
    float m_FogDensity = 0.0f;
    PPtr<Texture2D> m_SpotCookie;
    PPtr<Texture2D> m_HaloTexture;
    int32_t m_Reserved = 0;
    PPtr<Nerra::Material> m_SkyboxMaterial;
    // The built-in cookie, remembered by instance id once found.
    int32_t m_DefaultSpotCookie = 0;
};

// The level's render settings (manager slot 18); null when none is loaded.
RenderSettings* GetRenderSettingsPtr();
RenderSettings& GetRenderSettings();

// Draws the skybox of the material around the camera; false without a material.
bool RenderSkybox(Nerra::Material* material, const RenderLoopCamera& camera);
// The device's world matrix with its transform type.
void SetWorldMatrixAndType(const float matrix[16], int transformType);
