// The native half of the scripts' device utility on iOS: debug logging and the device facts the script side
// reads (vendor identifier, bundle version, locale, system version). Texts stay valid until the same entry
// point is called again on the same thread; the script side copies them at once.

#include <atomic>
#include <filesystem>
#include <string>

#include "Kits/Foundation/DeviceInfo.h"
#include "Kits/Foundation/Foundation.h"
#include "Libraries/Bridges/DeviceUtilityBridge.h"
#include "Libraries/Bridges/NativeEntryPoints.h"
#include "Runtime/Platform/Platform.h"

namespace
{
    std::atomic<bool> deviceUtilityDebugLogging{ false };

    void LogEntry(const char* name)
    {
        if (deviceUtilityDebugLogging.load())
            Kit::NSLog("%s", name);
    }

    const char* Keep(std::string& slot, std::string text)
    {
        slot = std::move(text);
        return slot.c_str();
    }
}

namespace Bridges
{
    std::string DeviceLocaleText(const std::string& language, const std::string& country)
    {
        if (language.size() != 2)
            return std::string();
        std::string text;
        for (char c : language)
            text += (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
        if (country.size() == 2)
        {
            text += '-';
            for (char c : country)
                text += (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c;
        }
        return text;
    }
}

extern "C" void _deviceutility_setDebugEnabled(bool enabled)
{
    deviceUtilityDebugLogging.store(enabled);
    if (enabled)
        Kit::NSLog("%s", "setDebugEnabled");
}

// The identifier is kept in the application's Library folder, so that it lasts as long as the installation.
extern "C" const char* _deviceutility_getDeviceIdentifier()
{
    LogEntry("_deviceutility_getDeviceIdentifier");
    thread_local std::string text;
    std::string library;
    GetUserDirectoryPath(library, 5);
    std::error_code ignored;
    if (!library.empty())
        std::filesystem::create_directories(library, ignored);
    return Keep(text, Kit::IdentifierForVendor(library));
}

extern "C" const char* _deviceutility_getBundleVersion()
{
    LogEntry("_deviceutility_getBundleVersion");
    thread_local std::string text;
    return Keep(text, Kit::MainBundleInfoValue(GetApplicationBundlePath(), Kit::kBundleVersionKey));
}

extern "C" const char* _deviceutility_getLocale()
{
    LogEntry("_deviceutility_getLocale");
    thread_local std::string text;
    std::string language, country;
    Kit::CurrentLocale(language, country);
    return Keep(text, Bridges::DeviceLocaleText(language, country));
}

extern "C" const char* _deviceutility_getOSVersion()
{
    LogEntry("_deviceutility_getOSVersion");
    thread_local std::string text;
    const char* version = GetDeviceSystemVersion();
    return Keep(text, version != nullptr ? version : "");
}

namespace Bridges
{
    const NativeEntryPointTable& DeviceUtilityBridgeEntryPoints()
    {
        static const NativeEntryPoint entries[] = {
            { "_deviceutility_setDebugEnabled", reinterpret_cast<const void*>(&_deviceutility_setDebugEnabled) },
            { "_deviceutility_getDeviceIdentifier", reinterpret_cast<const void*>(&_deviceutility_getDeviceIdentifier) },
            { "_deviceutility_getBundleVersion", reinterpret_cast<const void*>(&_deviceutility_getBundleVersion) },
            { "_deviceutility_getLocale", reinterpret_cast<const void*>(&_deviceutility_getLocale) },
            { "_deviceutility_getOSVersion", reinterpret_cast<const void*>(&_deviceutility_getOSVersion) },
        };
        static const NativeEntryPointTable table = { "DeviceUtilityBridgeIOS", entries, sizeof(entries) / sizeof(entries[0]) };
        return table;
    }
}
