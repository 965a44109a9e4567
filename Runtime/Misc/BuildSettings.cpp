#include "Runtime/Misc/BuildSettings.h"

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/ObjectTransfers.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Runtime/Utilities/StringUtilities.h"

namespace
{
    const char* const kDefaultVersion = "1.6.0";

    char FoldASCII(char c)
    {
        return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
    }

    bool EqualsIgnoringASCIICase(const std::string& a, const std::string& b)
    {
        if (a.size() != b.size())
            return false;
        for (size_t i = 0; i < a.size(); ++i)
            if (FoldASCII(a[i]) != FoldASCII(b[i]))
                return false;
        return true;
    }
}

BuildSettings::BuildSettings(MemoryLabel label)
    : GlobalGameManager(label)
    , hasRenderTexture(true)
    , enableDynamicBatching(true)
    , hasShadows(true)
    , hasSoftShadows(true)
    , hasLocalLightShadows(true)
    , isDebugBuild(true)
    , usesOnMouseEvents(true)
    , m_Version(kDefaultVersion)
    , m_IgnoredFlags()
    , m_NumericVersion(int32_t(ParseNumericVersion(kDefaultVersion)))
{
}

template<class TransferFunction>
void BuildSettings::Transfer(TransferFunction& transfer)
{
    GlobalGameManager::Transfer(transfer);
    transfer.SetVersion(2);
    transfer.Transfer(levels, "levels");
    transfer.Transfer(hasRenderTexture, "hasRenderTexture");
    transfer.Transfer(m_IgnoredFlags[0], "ignoredFlag0");
    transfer.Transfer(m_IgnoredFlags[2], "ignoredFlag2");
    transfer.Transfer(m_IgnoredFlags[3], "ignoredFlag3");
    transfer.Transfer(m_IgnoredFlags[4], "ignoredFlag4");
    transfer.Transfer(m_IgnoredFlags[5], "ignoredFlag5");
    transfer.Transfer(m_IgnoredFlags[6], "ignoredFlag6");
    transfer.Transfer(hasShadows, "hasShadows");
    transfer.Transfer(hasSoftShadows, "hasSoftShadows");
    transfer.Transfer(hasLocalLightShadows, "hasLocalLightShadows");
    transfer.Transfer(m_IgnoredFlags[1], "ignoredFlag1");
    transfer.Transfer(enableDynamicBatching, "enableDynamicBatching");
    transfer.Transfer(isDebugBuild, "isDebugBuild");
    transfer.Transfer(usesOnMouseEvents, "usesOnMouseEvents");
    transfer.Align();
    transfer.Transfer(m_Version, "m_Version");
    transfer.Transfer(m_IgnoredString, "ignoredString");
    transfer.Transfer(runtimeClassHashes, "runtimeClassHashes");
}

NERRA_IMPLEMENT_OBJECT_TRANSFERS(BuildSettings, "BuildSettings")

void BuildSettings::AwakeAfterLoad(int awakeMode)
{
    GlobalGameManager::AwakeAfterLoad(awakeMode);
    m_LevelFileNames = levels;
    if (m_LevelFileNames.empty())
    {
        m_LevelFileNames.push_back("mainData");
        levels.push_back(std::string());
    }
    else
    {
        m_LevelFileNames[0] = "mainData";
        for (size_t i = 1; i < m_LevelFileNames.size(); ++i)
            m_LevelFileNames[i] = FormatString("level%d", int(i) - 1);
    }
    m_NumericVersion = int32_t(ParseNumericVersion(m_Version));
}

std::string BuildSettings::GetLevelPathName(int index) const
{
    if (index < 0 || index >= int(m_LevelFileNames.size()))
        return std::string();
    return m_LevelFileNames[size_t(index)];
}

std::string BuildSettings::GetLevelName(int index) const
{
    if (index < 0 || index >= int(levels.size()))
        return std::string();
    return DeletePathNameExtension(GetLastPathNameComponent(levels[size_t(index)]));
}

int BuildSettings::GetLevelIndexByName(const std::string& name) const
{
    for (int i = 0; i < int(levels.size()); ++i)
        if (EqualsIgnoringASCIICase(GetLevelName(i), name))
            return i;
    return -1;
}

BuildSettings* GetBuildSettings()
{
    return static_cast<BuildSettings*>(GetManagerFromContext(ManagerContext::kBuildSettings));
}
