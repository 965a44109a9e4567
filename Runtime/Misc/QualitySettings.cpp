/*
 * Keeps a list of quality levels and an index into it, and pushes the chosen level into the
 * texture, LOD and screen code. Loaded values are first brought into range by the consistency
 * check; waking then lets the player's stored preference override the loaded index and applies the
 * result. A later change of index stores the preference and applies the level again, asking for a
 * new screen set-up only when the caller allows expensive changes. Reading the current level needs
 * a non-empty list and an index inside it, which is why the fallback level and the clamping recur.
 */
#include "Runtime/Misc/QualitySettings.h"

#include <algorithm>

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/ObjectTransfers.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/Misc/LODQuality.h"
#include "Runtime/Misc/PlayerPrefs.h"
#include "Runtime/Misc/TextureManagerCalls.h"

namespace
{
    const char* const kQualityPreference = "NerraGraphicsQuality";
    const uint32_t kPlainValue = 0x800;

    // The arguments are positional and do not follow the transfer order: vSync comes before the
    // two soft flags here but after them in Transfer. A swap of neighbouring integers would
    // compile unnoticed.
    QualitySetting Level(const char* name, int lights, int shadows, int resolution, int projection, int cascades,
        float distance, int weights, int texture, int aniso, int antiAliasing, int vSync, bool softParticles,
        bool softVegetation, float lodBias, int maxLOD, int budget)
    {
        QualitySetting level;
        level.name = name;
        level.pixelLightCount = lights;
        level.shadows = shadows;
        level.shadowResolution = resolution;
        level.shadowProjection = projection;
        level.shadowCascades = cascades;
        level.shadowDistance = distance;
        level.blendWeights = weights;
        level.textureQuality = texture;
        level.anisotropicTextures = aniso;
        level.antiAliasing = antiAliasing;
        level.vSyncCount = vSync;
        level.softParticles = softParticles;
        level.softVegetation = softVegetation;
        level.lodBias = lodBias;
        level.maximumLODLevel = maxLOD;
        level.particleRaycastBudget = budget;
        return level;
    }

    int Clamp(int value, int low, int high)
    {
        // The upper bound is applied last, so it wins when the bounds cross: Clamp(5, 0, -1) gives
        // -1.
        return std::min(std::max(value, low), high);
    }
}

template<class TransferFunction>
void QualitySetting::Transfer(TransferFunction& transfer)
{
    // The order of these calls is the order of the fields in the data, so moving one changes the
    // layout that is read and written.
    transfer.SetVersion(2);
    transfer.Transfer(name, "name", kPlainValue);
    transfer.Transfer(pixelLightCount, "pixelLightCount", kPlainValue);
    transfer.Transfer(shadows, "shadows", kPlainValue);
    transfer.Transfer(shadowResolution, "shadowResolution", kPlainValue);
    transfer.Transfer(shadowProjection, "shadowProjection", kPlainValue);
    transfer.Transfer(shadowCascades, "shadowCascades", kPlainValue);
    transfer.Transfer(shadowDistance, "shadowDistance", kPlainValue);
    transfer.Transfer(blendWeights, "blendWeights", kPlainValue);
    transfer.Transfer(textureQuality, "textureQuality", kPlainValue);
    transfer.Transfer(anisotropicTextures, "anisotropicTextures", kPlainValue);
    transfer.Transfer(antiAliasing, "antiAliasing", kPlainValue);
    transfer.Transfer(softParticles, "softParticles", kPlainValue);
    transfer.Transfer(softVegetation, "softVegetation", kPlainValue | 1);
    // The two flags before this are single bytes; the padding puts the next integer back on an
    // aligned position.
    transfer.Align();
    transfer.Transfer(vSyncCount, "vSyncCount", kPlainValue);
    transfer.Transfer(lodBias, "lodBias", kPlainValue);
    transfer.Transfer(maximumLODLevel, "maximumLODLevel", kPlainValue);
    transfer.Transfer(particleRaycastBudget, "particleRaycastBudget", kPlainValue);
    transfer.Align();
}

const std::vector<QualitySetting>& QualitySettings::GetDefaultLevels()
{
    // Built once, on the first call, and shared afterwards. Position matters: index 3, "Good", is
    // the start level in Reset and the fallback for an empty list, so inserting a level before it
    // changes both.
    static const std::vector<QualitySetting> levels = {
        Level("Fastest", 0, 0, 0, 1, 1, 15, 1, 1, 0, 0, 0, false, false, 0.3f, 0, 4),
        Level("Fast", 0, 0, 0, 1, 1, 20, 2, 0, 0, 0, 0, false, false, 0.4f, 0, 16),
        Level("Simple", 1, 1, 0, 1, 1, 20, 2, 0, 1, 0, 0, false, false, 0.7f, 0, 64),
        Level("Good", 2, 2, 1, 1, 2, 40, 2, 0, 1, 0, 1, false, true, 1.0f, 0, 256),
        Level("Beautiful", 3, 2, 2, 1, 2, 70, 4, 0, 2, 2, 1, true, true, 1.5f, 0, 1024),
        Level("Fantastic", 4, 2, 2, 1, 4, 150, 4, 0, 2, 2, 1, true, true, 2.0f, 0, 4096),
    };
    return levels;
}

// The list starts empty, so there is no current level to read until Reset or a load has filled it.
QualitySettings::QualitySettings(MemoryLabel label)
    : GlobalGameManager(label)
    , m_StrippedMaximumLODLevel(0)
    , m_CurrentQuality(0)
    , m_AppliedMaximumLODLevel(0)
{
}

template<class TransferFunction>
void QualitySettings::Transfer(TransferFunction& transfer)
{
    GlobalGameManager::Transfer(transfer);
    transfer.SetVersion(5);
    transfer.Transfer(m_CurrentQuality, "m_CurrentQuality", kPlainValue);
    transfer.Transfer(m_QualitySettings, "m_QualitySettings", kPlainValue);
    transfer.Transfer(m_StrippedMaximumLODLevel, "m_StrippedMaximumLODLevel");
}

NERRA_IMPLEMENT_OBJECT_TRANSFERS(QualitySettings, "QualitySettings")

void QualitySettings::Reset()
{
    GlobalGameManager::Reset();
    // This copies the shared defaults, so later edits to the levels of this object leave them
    // unchanged.
    m_QualitySettings = GetDefaultLevels();
    m_CurrentQuality = 3;
}

void QualitySettings::CheckConsistency()
{
    GlobalGameManager::CheckConsistency();
    if (m_QualitySettings.empty())
        m_QualitySettings.push_back(GetDefaultLevels()[3]);
    for (QualitySetting& level : m_QualitySettings)
    {
        level.pixelLightCount = std::max(level.pixelLightCount, 0);
        level.shadows = Clamp(level.shadows, 0, 2);
        level.shadowResolution = Clamp(level.shadowResolution, 0, 3);
        level.shadowProjection = Clamp(level.shadowProjection, 0, 1);
        level.shadowCascades = Clamp(level.shadowCascades, 1, 4);
        // Only 1, 2 and 4 cascades remain possible; 3 goes down to 2. Blend weights below follow
        // the same rule.
        if (level.shadowCascades == 3)
            level.shadowCascades = 2;
        // Rounds down to 0, 2, 4 or 8 samples: 1 becomes 0, 3 becomes 2, 6 becomes 4 and 16
        // becomes 8.
        if (level.antiAliasing <= 1)
            level.antiAliasing = 0;
        else if (level.antiAliasing <= 3)
            level.antiAliasing = 2;
        else if (level.antiAliasing <= 7)
            level.antiAliasing = 4;
        else
            level.antiAliasing = 8;
        level.shadowDistance = std::max(level.shadowDistance, 0.0f);
        level.blendWeights = Clamp(level.blendWeights, 1, 4);
        if (level.blendWeights == 3)
            level.blendWeights = 2;
        level.textureQuality = Clamp(level.textureQuality, 0, 10);
        level.anisotropicTextures = Clamp(level.anisotropicTextures, 0, 3);
        level.vSyncCount = Clamp(level.vSyncCount, 0, 2);
        // The negated comparison also catches NaN, which a plain test for less than zero would let
        // through.
        if (!(level.lodBias > 0.0f))
            level.lodBias = 0.0f;
        level.maximumLODLevel = Clamp(level.maximumLODLevel, 0, 7);
    }
    m_CurrentQuality = ClampIndex(m_CurrentQuality);
}

int QualitySettings::ClampIndex(int index) const
{
    // Needs a non-empty list, as the upper bound would otherwise be -1. With six levels, index 9
    // becomes 5 and -2 becomes 0.
    return Clamp(index, 0, int(m_QualitySettings.size()) - 1);
}

void QualitySettings::AwakeAfterLoad(int awakeMode)
{
    GlobalGameManager::AwakeAfterLoad(awakeMode);
    if (m_QualitySettings.empty())
        m_QualitySettings.push_back(GetDefaultLevels()[3]);
    // The loaded index serves only as the default when no preference is stored. The preference is
    // clamped too, because it may have been saved with a longer list.
    m_CurrentQuality = ClampIndex(PlayerPrefs::GetInt(kQualityPreference, m_CurrentQuality));
    // An index of -1 means there is no previous level to compare with, so no screen change is
    // requested.
    ApplySettings(-1, false);
}

void QualitySettings::SetCurrentIndex(int index, bool applyExpensiveChanges)
{
    index = ClampIndex(index);
    const int previous = m_CurrentQuality;
    // The index has to be set before applying, since ApplySettings reads the new level through it;
    // the old one is kept for the comparison there.
    m_CurrentQuality = index;
    PlayerPrefs::SetInt(kQualityPreference, index);
    ApplySettings(previous, applyExpensiveChanges);
}

void QualitySettings::ApplySettings(int previousIndex, bool applyExpensiveChanges)
{
    if (m_QualitySettings.empty())
        return;
    const QualitySetting& current = GetCurrent();
    if (const auto apply = GetTextureManagerCalls().applyQualityLevel)
        apply(current.anisotropicTextures, current.textureQuality);

    // The LOD groups take the bias and the maximum level while their manager exists.
    int maximumLOD = current.maximumLODLevel;
    // The higher of the two levels wins, but only while the world is playing: with 0 in the
    // quality level and 2 stripped, 2 is applied in play and 0 otherwise.
    if (IsWorldPlaying() && m_StrippedMaximumLODLevel > maximumLOD)
        maximumLOD = m_StrippedMaximumLODLevel;
    m_AppliedMaximumLODLevel = maximumLOD;
    ApplyLODQuality(current.lodBias, maximumLOD);

    if (applyExpensiveChanges && previousIndex >= 0 && previousIndex < int(m_QualitySettings.size()))
    {
        const QualitySetting& previous = m_QualitySettings[size_t(previousIndex)];
        // The request repeats the present size, mode and refresh rate. Going from "Good" to
        // "Beautiful" triggers it, as anti-aliasing goes from 0 to 2; "Fastest" to "Fast" does
        // not, as both values stay 0.
        if (previous.antiAliasing != current.antiAliasing || previous.vSyncCount != current.vSyncCount)
        {
            if (Nerra::ScreenManagerIPhone* screen = Nerra::GetScreenManagerPtr())
                screen->RequestResolution(screen->GetWidth(), screen->GetHeight(), screen->IsFullScreen(),
                    screen->GetCurrentResolution().refreshRate);
        }
    }
}

QualitySettings* GetQualitySettings()
{
    return static_cast<QualitySettings*>(GetManagerFromContext(ManagerContext::kQualitySettings));
}

bool GetSoftVegetation()
{
    const QualitySettings* quality = GetQualitySettings();
    // The count is tested before GetCurrent, which indexes the list without a check.
    return quality != nullptr && quality->GetQualitySettingsCount() > 0 && quality->GetCurrent().softVegetation;
}
