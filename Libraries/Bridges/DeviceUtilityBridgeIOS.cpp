// The native half of the scripts' device utility on iOS: debug logging, the device facts the script side
// reads (home folder, vendor identifier, bundle version, locale, system version), the keyboard's return key,
// native alert popups answered to "DeviceUtility Receiver", and whether other audio plays. Texts stay valid
// until the same entry point is called again on the same thread; the script side copies them at once.

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "Classes/UI/Keyboard.h"
#include "Kits/AVFoundation/AudioSession.h"
#include "Kits/Foundation/DeviceInfo.h"
#include "Kits/Foundation/Foundation.h"
#include "Kits/UIKit/UIAlertView.h"
#include "Libraries/Bridges/DeviceUtilityBridge.h"
#include "Libraries/Bridges/NativeEntryPoints.h"
#include "Runtime/Misc/SendMessageQueue.h"
#include "Runtime/Platform/Platform.h"

namespace
{
    std::atomic<bool> deviceUtilityDebugLogging{ false };

    void LogEntry(const char* name)
    {
        if (deviceUtilityDebugLogging.load())
            Kit::NSLog("%s", name);
    }

    // The delegate of every popup: the tag of the alert says whom the answer is for.
    class AlertViewForwarder : public Kit::UIAlertViewDelegate
    {
    public:
        void alertViewClickedButtonAtIndex(Kit::UIAlertView& alertView, int buttonIndex) override
        {
            LogEntry("alertView:clickedButtonAtIndex:");
            const std::string payload = std::to_string(alertView.tag) + ";" + std::to_string(buttonIndex);
            QueueSendMessage("DeviceUtility Receiver", "_callback_alertViewDidDismissWithButtonIndex", payload.c_str());
        }
    };

    // Made on the first popup and kept for the process.
    AlertViewForwarder* alertForwarder = nullptr;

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

// The application's own folder, which holds its Documents and Library data on this platform.
extern "C" const char* _deviceutility_getUserDataPath()
{
    LogEntry("_deviceutility_getUserDataPath");
    thread_local std::string text;
    return Keep(text, GetDocumentsPath());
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

// The number is recorded as given, for every keyboard shown from now on.
extern "C" void utilityChangeKeyboardReturnType(int type)
{
    if (Nerra::KeyboardDelegate* keyboard = Nerra::KeyboardDelegate::Instance())
        keyboard->setReturnKeyType(type);
}

// Null texts are absent: no title, no message, no cancel button; a null button1 ends the further buttons,
// so button2 then does not show.
extern "C" void _deviceutility_showNativePopup(int tag, const char* title, const char* message, const char* cancel,
    const char* button1, const char* button2)
{
    LogEntry("_deviceutility_showNativePopup");
    if (alertForwarder == nullptr)
        alertForwarder = new AlertViewForwarder();
    std::vector<std::string> others;
    if (button1 != nullptr)
    {
        others.emplace_back(button1);
        if (button2 != nullptr)
            others.emplace_back(button2);
    }
    std::shared_ptr<Kit::UIAlertView> alert = Kit::UIAlertView::make(title ? title : "", message ? message : "",
        alertForwarder, cancel ? cancel : "", std::move(others));
    alert->tag = tag;
    alert->show();
}

// 1 while another application plays audio, else 0 (also when the session cannot tell).
extern "C" int _deviceutility_getIOSOtherAudioPlaying()
{
    LogEntry("_deviceutility_getIOSOtherAudioPlaying");
    uint32_t playing = 0;
    uint32_t size = sizeof(playing);
    if (Kit::AudioSessionGetProperty(Kit::kAudioSessionProperty_OtherAudioIsPlaying, &size, &playing) !=
        Kit::kAudioSessionNoError)
        return 0;
    return playing != 0 ? 1 : 0;
}

namespace Bridges
{
    const NativeEntryPointTable& DeviceUtilityBridgeEntryPoints()
    {
        static const NativeEntryPoint entries[] = {
            { "_deviceutility_setDebugEnabled", reinterpret_cast<const void*>(&_deviceutility_setDebugEnabled) },
            { "_deviceutility_getUserDataPath", reinterpret_cast<const void*>(&_deviceutility_getUserDataPath) },
            { "_deviceutility_getDeviceIdentifier", reinterpret_cast<const void*>(&_deviceutility_getDeviceIdentifier) },
            { "_deviceutility_getBundleVersion", reinterpret_cast<const void*>(&_deviceutility_getBundleVersion) },
            { "_deviceutility_getLocale", reinterpret_cast<const void*>(&_deviceutility_getLocale) },
            { "_deviceutility_getOSVersion", reinterpret_cast<const void*>(&_deviceutility_getOSVersion) },
            { "utilityChangeKeyboardReturnType", reinterpret_cast<const void*>(&utilityChangeKeyboardReturnType) },
            { "_deviceutility_showNativePopup", reinterpret_cast<const void*>(&_deviceutility_showNativePopup) },
            { "_deviceutility_getIOSOtherAudioPlaying",
                reinterpret_cast<const void*>(&_deviceutility_getIOSOtherAudioPlaying) },
        };
        static const NativeEntryPointTable table = { "DeviceUtilityBridgeIOS", entries, sizeof(entries) / sizeof(entries[0]) };
        return table;
    }
}
