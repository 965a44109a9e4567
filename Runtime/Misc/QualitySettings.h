#pragma once
// The quality levels of the build and the current one, remembered in the player preferences under
// "NerraGraphicsQuality".

#include <string>
#include <vector>

#include "Runtime/BaseClasses/GameManager.h"

struct QualitySetting
{
    std::string name;
    int pixelLightCount = 0;
    int shadows = 0;
    int shadowResolution = 0;
    int shadowProjection = 1;
    int shadowCascades = 1;
    float shadowDistance = 15.0f;
    int blendWeights = 1;
    int textureQuality = 0;
    int anisotropicTextures = 0;
    int antiAliasing = 0;
    int vSyncCount = 0;
    bool softParticles = false;
    bool softVegetation = false;
    float lodBias = 1.0f;
    int maximumLODLevel = 0;
    int particleRaycastBudget = 4;

    static const char* GetTypeString() { return "QualitySetting"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

class QualitySettings : public GlobalGameManager
{
public:
    static constexpr int kClassID = ClassID::QualitySettings;

    explicit QualitySettings(MemoryLabel label);

    int GetClassID() const override { return kClassID; }
    // The six default levels, "Good" current.
    void Reset() override;
    void CheckConsistency() override;
    // Takes the current level from the preferences and applies it.
    void AwakeAfterLoad(int awakeMode) override;

    // Clamps the index, makes it current, stores it in the preferences and applies it.
    void SetCurrentIndex(int index, bool applyExpensiveChanges);
    // Pushes the current level into the texture, LOD and screen settings.
    void ApplySettings(int previousIndex, bool applyExpensiveChanges);

    int GetCurrentIndex() const { return m_CurrentQuality; }
    int GetQualitySettingsCount() const { return int(m_QualitySettings.size()); }
    const QualitySetting& GetCurrent() const { return m_QualitySettings[size_t(m_CurrentQuality)]; }
    float GetCurrentShadowDistance() const { return GetCurrent().shadowDistance; }
    std::vector<QualitySetting>& GetQualitySettings() { return m_QualitySettings; }
    void SetCurrentIndexField(int index) { m_CurrentQuality = index; }
    int GetStrippedMaximumLODLevel() const { return m_StrippedMaximumLODLevel; }
    void SetStrippedMaximumLODLevel(int level) { m_StrippedMaximumLODLevel = level; }
    // The maximum LOD level the last application chose.
    int GetAppliedMaximumLODLevel() const { return m_AppliedMaximumLODLevel; }

    // The default levels "Fastest" to "Fantastic".
    static const std::vector<QualitySetting>& GetDefaultLevels();

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

    NERRA_DECLARE_OBJECT_TRANSFERS

private:
    int ClampIndex(int index) const;

    std::vector<QualitySetting> m_QualitySettings;
    int m_StrippedMaximumLODLevel;
    int m_CurrentQuality;
    int m_AppliedMaximumLODLevel;
};

// The manager in ManagerContext slot 11; null before the player data is loaded.
QualitySettings* GetQualitySettings();
// The current quality level's soft vegetation setting; false without quality settings.
bool GetSoftVegetation();
