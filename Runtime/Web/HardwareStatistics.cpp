#include "Runtime/Web/HardwareStatistics.h"

#include "Runtime/Graphics/GraphicsCaps.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/Misc/BuildSettings.h"
#include "Runtime/Misc/PlayerPrefs.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/Platform/Platform.h"
#include "Runtime/Utilities/CommandLine.h"
#include "Runtime/Utilities/Digest.h"
#include "Runtime/Utilities/StringUtilities.h"
#include "Runtime/Web/WWW.h"

#include <cstring>

namespace Nerra
{
    namespace
    {
        const char* const kStatsDoneKey = "StatsDone";
        const int kIPhonePlatform = 8;
        const int kBaseFlags = 2242;
        const int kDepthTextureFlag = 16777216;
        const int kNativeShadowMapFlag = 33554432;
    }

    HardwareStatisticsSettings& GetHardwareStatisticsSettings()
    {
        static HardwareStatisticsSettings settings;
        return settings;
    }

    HardwareStatisticsValues GatherHardwareStatisticsValues()
    {
        HardwareStatisticsValues values;
        values.os = GetOperatingSystemDescription();
        values.cpu = GetProcessorArchitectureName();
        const GraphicsCaps& caps = GetGraphicsCaps();
        values.gfxName = caps.rendererString;
        values.gfxVendor = caps.vendorString;
        values.gfxVersion = caps.fixedVersionString;
        values.gfxDriver = caps.driverVersionString;
        values.cpuCount = GetProcessorCount();
        values.ramMB = GetPhysicalMemoryMB();
        values.vramMB = caps.videoMemoryMB;
        if (ScreenManagerIPhone* screen = GetScreenManagerPtr())
        {
            values.screenWidth = static_cast<unsigned>(screen->GetWidth());
            values.screenHeight = static_cast<unsigned>(screen->GetHeight());
        }
        values.depthTextures = caps.hasNativeDepthTexture;
        values.nativeShadowMaps = caps.hasNativeShadowMap;
        if (const ::PlayerSettings* player = ::GetPlayerSettings())
            values.appId = player->iPhoneBundleIdentifier;
        values.uuid = GetDeviceUniqueIdentifier();
        values.model = GetDeviceModel();
        if (BuildSettings* build = GetBuildSettings())
            values.buildVersion = build->GetVersion();
        return values;
    }

    std::string RemoveDriverFromVersion(const std::string& version, const std::string& driver)
    {
        if (driver.empty())
            return version;
        const size_t at = version.find(driver);
        if (at == std::string::npos || at < 2)
            return version;
        std::string result = version;
        result.erase(at - 1, driver.size() + 1);
        return result;
    }

    std::string EscapeFormValue(const std::string& text)
    {
        static const char kReserved[] = "@&;:<>=?\"'/\\!#%+";
        static const char kHex[] = "0123456789abcdef";
        std::string out;
        out.reserve(text.size());
        for (unsigned char c : text)
        {
            if (c == ' ')
                out += '+';
            else if (c < 0x20 || c > 0x7E || strchr(kReserved, c))
            {
                out += '%';
                out += kHex[c >> 4];
                out += kHex[c & 15];
            }
            else
                out += static_cast<char>(c);
        }
        return out;
    }

    std::string BuildHardwareStatisticsForm(const HardwareStatisticsValues& values, const std::string& hashText)
    {
        const std::string version = RemoveDriverFromVersion(values.gfxVersion, values.gfxDriver);
        int flags = kBaseFlags;
        if (values.depthTextures)
            flags += kDepthTextureFlag;
        if (values.nativeShadowMaps)
            flags += kNativeShadowMapFlag;
        const std::string hashed = hashText + values.uuid + values.os + values.cpu + values.gfxName +
                                   values.gfxVendor + version;
        unsigned char digest[16];
        ComputeMD5(hashed.data(), hashed.size(), digest);
        char screen[64];
        snprintf(screen, sizeof(screen), "%u x %u", values.screenWidth, values.screenHeight);

        std::string body;
        body += "os=" + EscapeFormValue(values.os);
        body += "&cpu=" + EscapeFormValue(values.cpu);
        body += "&gfxname=" + EscapeFormValue(values.gfxName);
        body += "&gfxvendor=" + EscapeFormValue(values.gfxVendor);
        body += "&gfxversion=" + EscapeFormValue(version);
        body += "&gfxdriver=" + EscapeFormValue(values.gfxDriver);
        body += "&cpucount=" + IntToString(values.cpuCount);
        body += "&ram=" + IntToString(values.ramMB);
        body += "&vram=" + IntToString(static_cast<int>(values.vramMB));
        body += "&screen=" + EscapeFormValue(screen);
        body += "&platform=" + IntToString(kIPhonePlatform);
        body += "&flags=" + IntToString(flags);
        body += "&hash=" + BytesToHexString(digest, sizeof(digest));
        body += "&appId=" + EscapeFormValue(values.appId);
        body += "&uuid=" + values.uuid;
        body += "&model=" + values.model;
        body += "&nerra=" + std::string(kNerraVersion);
        body += "&build=" + values.buildVersion;
        return body;
    }

    void ReportHardwareStatistics(WWW*& request)
    {
        const HardwareStatisticsSettings& settings = GetHardwareStatisticsSettings();
        if (settings.url.empty())
            return;
        const ::PlayerSettings* player = ::GetPlayerSettings();
        if (IsBatchmode() || IsAutomated() || (player != nullptr && !player->enableHWStatistics))
            return;
        if (GetBoolPreference(kStatsDoneKey, false))
            return;
        SetBoolPreference(kStatsDoneKey, true);

        const std::string body = BuildHardwareStatisticsForm(GatherHardwareStatisticsValues(), settings.hashText);
        WWWHeaders headers;
        headers["Content-Type"] = "application/x-www-form-urlencoded";
        request = WWW::Create(settings.url.c_str(), body.data(), static_cast<int>(body.size()), headers, false, 0, 0);
    }

    void ReleaseHardwareStatisticsRequest(WWW*& request)
    {
        if (request)
        {
            request->Release();
            request = nullptr;
        }
    }
}
