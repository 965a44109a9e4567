#pragma once
// The build the player runs: its levels in build order, feature flags, the engine version of its data.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "Runtime/BaseClasses/GameManager.h"

// Class id -> hash pairs, kept in the order read and stored as a map.
struct RuntimeClassHashes
{
    std::vector<std::pair<int32_t, uint32_t>> entries;

    static const char* GetTypeString() { return "map"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer) { transfer.TransferSTLStyleArray(entries); }
};

class BuildSettings : public GlobalGameManager
{
public:
    static constexpr int kClassID = ClassID::BuildSettings;

    explicit BuildSettings(MemoryLabel label);

    int GetClassID() const override { return kClassID; }
    // Derives the level file names and the numeric version.
    void AwakeAfterLoad(int awakeMode) override;

    // The file of level index in the data folder ("mainData", "level0", ...); empty when out of range.
    std::string GetLevelPathName(int index) const;
    // The last path component of the level's source path without its extension; empty when out of range.
    std::string GetLevelName(int index) const;
    // The first level whose name matches without regard to ASCII case; -1 when none does.
    int GetLevelIndexByName(const std::string& name) const;
    int GetLevelCount() const { return int(m_LevelFileNames.size()); }

    int GetNumericVersion() const { return m_NumericVersion; }
    const std::string& GetVersion() const { return m_Version; }

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

    NERRA_DECLARE_OBJECT_TRANSFERS

    std::vector<std::string> levels;
    RuntimeClassHashes runtimeClassHashes;
    bool hasRenderTexture;
    bool enableDynamicBatching;
    bool hasShadows;
    bool hasSoftShadows;
    bool hasLocalLightShadows;
    bool isDebugBuild;
    bool usesOnMouseEvents;
    std::string m_Version;

private:
    std::vector<std::string> m_LevelFileNames;
    bool m_IgnoredFlags[7];
    std::string m_IgnoredString;
    int32_t m_NumericVersion;
};

// The manager in ManagerContext slot 10; null before the player data is loaded.
BuildSettings* GetBuildSettings();
