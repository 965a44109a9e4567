#include <atomic>
#include <optional>
#include <string>

#include "Kits/Analytics/Analytics.h"
#include "Kits/Foundation/Foundation.h"
#include "Libraries/Bridges/AdBridges.h"
#include "Libraries/Bridges/NativeEntryPoints.h"

namespace
{
    std::atomic<bool> flurryDebugLogEnabled{ false };

    void Log(const char* text)
    {
        if (flurryDebugLogEnabled.load())
            Kit::NSLog("FlurryBridgeIOS: %s", text);
    }

    std::string Text(const char* text) { return text ? std::string(text) : std::string(); }
    Kit::Flurry& Client() { return Kit::Flurry::Get(); }
}

namespace Bridges
{
    // count 0: no dictionary. Otherwise keys[i] maps to values[i] for i below count (a negative count adds
    // nothing); missing arrays give no dictionary, a missing key is left out and a missing value is empty. A
    // key given twice keeps its last value.
    std::optional<Kit::FlurryParameters> FlurryParametersToDictionary(int count, const char** keys, const char** values)
    {
        if (count == 0 || keys == nullptr || values == nullptr)
            return std::nullopt;
        Kit::FlurryParameters parameters;
        for (int i = 0; i < count; ++i)
            if (keys[i] != nullptr)
                parameters[keys[i]] = Text(values[i]);
        return parameters;
    }
}

using Bridges::FlurryParametersToDictionary;

extern "C" void _flurryplugin_setAppVersion(const char* version)
{
    Log("setAppVersion");
    Client().setAppVersion(Text(version));
}

extern "C" void _flurryplugin_startSession(const char* apiKey, int crashReportingEnabled, int debugLogEnabled)
{
    flurryDebugLogEnabled.store(debugLogEnabled != 0);
    if (debugLogEnabled == 1)
        Log("startSession");
    Client().setDebugLogEnabled(debugLogEnabled != 0);
    Client().setShowErrorInLogEnabled(true);
    Client().setCrashReportingEnabled(crashReportingEnabled != 0);
    Client().startSession(Text(apiKey));
}

extern "C" void _flurryplugin_logEvent(const char* name)
{
    Log("logEvent");
    Client().logEvent(Text(name), std::nullopt, false);
}

extern "C" void _flurryplugin_logEventTimed(const char* name, int timed)
{
    Log("logEventTimed");
    Client().logEvent(Text(name), std::nullopt, timed != 0);
}

extern "C" void _flurryplugin_logEventWithParameters(const char* name, int count, const char** keys, const char** values)
{
    Log("logEventWithParameters");
    Client().logEvent(Text(name), FlurryParametersToDictionary(count, keys, values), false);
}

extern "C" void _flurryplugin_logEventTimedWithParameters(const char* name, int count, const char** keys,
    const char** values, int timed)
{
    Log("logEventTimedWithParameters");
    Client().logEvent(Text(name), FlurryParametersToDictionary(count, keys, values), timed != 0);
}

extern "C" void _flurryplugin_endTimedEventWithParameters(const char* name, int count, const char** keys,
    const char** values)
{
    Log("endTimedEventWithParameters");
    Client().endTimedEvent(Text(name), FlurryParametersToDictionary(count, keys, values));
}

extern "C" void _flurryplugin_logError(const char* errorId, const char* message)
{
    Log("logError");
    Client().logError(Text(errorId), Text(message));
}

extern "C" void _flurryplugin_setUserID(const char* id)
{
    Log("setUserID");
    Client().setUserID(Text(id));
}

extern "C" void _flurryplugin_setAge(int age)
{
    Log("setAge");
    Client().setAge(age);
}

extern "C" void _flurryplugin_setGender(const char* gender)
{
    Log("setGender");
    Client().setGender(Text(gender));
}

extern "C" void _flurryplugin_setLocation(double latitude, double longitude, float horizontalAccuracy, float verticalAccuracy)
{
    Log("setLocation");
    Client().setLocation(latitude, longitude, horizontalAccuracy, verticalAccuracy);
}

namespace Bridges
{
    void ResetFlurryBridge() { flurryDebugLogEnabled.store(false); }

    const NativeEntryPointTable& FlurryBridgeEntryPoints()
    {
        static const NativeEntryPoint entries[] = {
            { "_flurryplugin_setAppVersion", reinterpret_cast<const void*>(&_flurryplugin_setAppVersion) },
            { "_flurryplugin_startSession", reinterpret_cast<const void*>(&_flurryplugin_startSession) },
            { "_flurryplugin_logEvent", reinterpret_cast<const void*>(&_flurryplugin_logEvent) },
            { "_flurryplugin_logEventTimed", reinterpret_cast<const void*>(&_flurryplugin_logEventTimed) },
            { "_flurryplugin_logEventWithParameters", reinterpret_cast<const void*>(&_flurryplugin_logEventWithParameters) },
            { "_flurryplugin_logEventTimedWithParameters",
                reinterpret_cast<const void*>(&_flurryplugin_logEventTimedWithParameters) },
            { "_flurryplugin_endTimedEventWithParameters",
                reinterpret_cast<const void*>(&_flurryplugin_endTimedEventWithParameters) },
            { "_flurryplugin_logError", reinterpret_cast<const void*>(&_flurryplugin_logError) },
            { "_flurryplugin_setUserID", reinterpret_cast<const void*>(&_flurryplugin_setUserID) },
            { "_flurryplugin_setAge", reinterpret_cast<const void*>(&_flurryplugin_setAge) },
            { "_flurryplugin_setGender", reinterpret_cast<const void*>(&_flurryplugin_setGender) },
            { "_flurryplugin_setLocation", reinterpret_cast<const void*>(&_flurryplugin_setLocation) },
        };
        static const NativeEntryPointTable table = { "FlurryBridgeIOS", entries, sizeof(entries) / sizeof(entries[0]) };
        return table;
    }
}
