#pragma once
// The native halves of the two interstitial ad bridges and the analytics bridge. Scripts call the
// _chartboostplugin_, _inmobiplugin_ and _flurryplugin_ functions; the ad bridges answer by queued
// messages to "ChartboostBridgeReceiver" and "InmobiBridgeReceiver", the analytics bridge not at all.

#include <string>

extern "C"
{
    void _chartboostplugin_startSession(const char* appId, const char* appSignature);
    void _chartboostplugin_cacheInterstitial();
    void _chartboostplugin_showInterstitial();
    int _chartboostplugin_hasCachedInterstitial();
    void _chartboostplugin_setShouldRequestInterstitial(int value);
    void _chartboostplugin_setShouldDisplayInterstitial(int value);
    void _chartboostplugin_setShouldRequestInterstitialsInFirstSession(int value);
    void _chartboostplugin_setDebugLogEnabled(int value);

    void _flurryplugin_setAppVersion(const char* version);
    void _flurryplugin_startSession(const char* apiKey, int crashReportingEnabled, int debugLogEnabled);
    void _flurryplugin_logEvent(const char* name);
    void _flurryplugin_logEventTimed(const char* name, int timed);
    void _flurryplugin_logEventWithParameters(const char* name, int count, const char** keys, const char** values);
    void _flurryplugin_logEventTimedWithParameters(const char* name, int count, const char** keys, const char** values,
        int timed);
    void _flurryplugin_endTimedEventWithParameters(const char* name, int count, const char** keys, const char** values);
    void _flurryplugin_logError(const char* errorId, const char* message);
    void _flurryplugin_setUserID(const char* id);
    void _flurryplugin_setAge(int age);
    void _flurryplugin_setGender(const char* gender);
    void _flurryplugin_setLocation(double latitude, double longitude, float horizontalAccuracy, float verticalAccuracy);

    void _inmobiplugin_startSession(const char* appId);
    void _inmobiplugin_cacheInterstitial();
    void _inmobiplugin_showInterstitial();
    int _inmobiplugin_hasCachedInterstitial();
    void _inmobiplugin_setDebugLogEnabled(int value);
}

namespace Bridges
{
    // As before the first start of a process: no delegate or bridge object, no interstitial, debug log off.
    void ResetChartboostBridge();
    void ResetInmobiBridge();
    void ResetFlurryBridge();
}
