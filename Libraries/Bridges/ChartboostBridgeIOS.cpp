/*
 * Connects script calls to the interstitial ad client and carries the client's callbacks back to
 * scripts as queued messages. The first start creates one delegate and hands it to the client;
 * later starts return at once. The client asks that delegate whether it may request or display an
 * ad, and the answers come from flags that scripts set through the exported functions. Flags and
 * the log switch are atomic because client and scripts may use them on different threads.
 */
#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "Kits/AdNetworks/AdNetworks.h"
#include "Kits/Foundation/Foundation.h"
#include "Libraries/Bridges/AdBridges.h"
#include "Libraries/Bridges/NativeEntryPoints.h"
#include "Runtime/Misc/SendMessageQueue.h"

namespace
{
    // The name of the script object that every callback here is sent to.
    const char kReceiver[] = "ChartboostBridgeReceiver";

    // Read by the delegate on the ad client's thread.
    std::atomic<bool> chartboostDebugLogEnabled{ false };

    void Log(const char* text)
    {
        // The text goes in as an argument of a fixed format, so a percent sign in it would print
        // as it is.
        if (chartboostDebugLogEnabled.load())
            Kit::NSLog("ChartboostBridgeIOS: %s", text);
    }

    // The ad client's delegate: answers its questions from three flags and queues its notifications.
    class ChartboostBridgeIOSDelegate : public Kit::ChartboostDelegate
    {
    public:
        // Seen in the log only when debug logging was switched on before the session starts.
        ChartboostBridgeIOSDelegate() { Log("init"); }

        // All three start as true, so a script that sets nothing allows every request and display.
        std::atomic<bool> delegate_shouldRequestInterstitial{ true };
        std::atomic<bool> delegate_shouldDisplayInterstitial{ true };
        std::atomic<bool> delegate_shouldRequestInterstitialsInFirstSession{ true };

        bool shouldRequestInterstitial(const std::string&) override
        {
            Log("shouldRequestInterstitial");
            // The location is ignored: one flag answers for all locations.
            return delegate_shouldRequestInterstitial.load();
        }
        bool shouldDisplayInterstitial(const std::string&) override
        {
            Log("shouldDisplayInterstitial");
            return delegate_shouldDisplayInterstitial.load();
        }
        bool shouldRequestInterstitialsInFirstSession() override
        {
            Log("shouldRequestInterstitialsInFirstSession");
            return delegate_shouldRequestInterstitialsInFirstSession.load();
        }
        // A callback without a location sends the empty text.
        static void Send(const char* method, const char* location) { QueueSendMessage(kReceiver, method, location ? location : ""); }
        void didCacheInterstitial(const char* location) override
        {
            Log("didCacheInsterstitial");
            Send("callback_didCacheInterstitial", location);
        }
        void didFailToLoadInterstitial(const char* location) override
        {
            Log("didFailToLoadInterstitial");
            Send("callback_didFailToLoadInterstitial", location);
        }
        void didDismissInterstitial(const char* location) override
        {
            Log("didDismissInterstitial");
            Send("callback_didDismissInterstitial", location);
        }
        void didCloseInterstitial(const char* location) override
        {
            Log("didCloseInterstitial");
            Send("callback_didCloseInterstitial", location);
        }
        void didClickInterstitial(const char* location) override
        {
            Log("didClickInterstitial");
            Send("callback_didClickInterstitial", location);
        }
    };

    // Created by the first start, never released.
    ChartboostBridgeIOSDelegate* chartboostDelegate = nullptr;

    // Building a std::string from a null pointer is undefined, so a null argument from a script
    // becomes the empty text.
    std::string Text(const char* text) { return text ? std::string(text) : std::string(); }
}

extern "C" void _chartboostplugin_startSession(const char* appId, const char* appSignature)
{
    // Only the first start counts. A second call with another id changes nothing until the bridge
    // is reset.
    if (chartboostDelegate != nullptr)
        return;
    // Stored before the client starts, so the delegate is already in place if the client calls
    // back during the start.
    chartboostDelegate = new ChartboostBridgeIOSDelegate();
    Kit::Chartboost::Get().startWithAppId(Text(appId), Text(appSignature), chartboostDelegate);
    // The signature is the application's secret: only the id goes to the log.
    if (chartboostDebugLogEnabled.load())
        Kit::NSLog("ChartboostBridgeIOS: %s", ("startSession with app id " + Text(appId)).c_str());
}

extern "C" void _chartboostplugin_cacheInterstitial()
{
    Log("cacheInterstitial");
    // Caching, showing and the cached check below all name the same location; an ad cached here is
    // the one they ask about.
    Kit::Chartboost::Get().cacheInterstitial(Kit::CBLocationHomeScreen);
}

extern "C" void _chartboostplugin_showInterstitial()
{
    Log("showInterstitial");
    Kit::Chartboost::Get().showInterstitial(Kit::CBLocationHomeScreen);
}

extern "C" int _chartboostplugin_hasCachedInterstitial()
{
    Log("hasCachedInterstitial");
    // Scripts receive a plain int across the C interface, so the answer is made exactly 1 or 0.
    return Kit::Chartboost::Get().hasInterstitial(Kit::CBLocationHomeScreen) ? 1 : 0;
}

extern "C" void _chartboostplugin_setShouldRequestInterstitial(int value)
{
    Log("setShouldRequestInterstitial");
    // The flags live in the delegate, so a call before the session starts has no effect and is not
    // remembered. Scripts must start the session first, then set the flags. Any value other than 0
    // means true.
    if (chartboostDelegate)
        chartboostDelegate->delegate_shouldRequestInterstitial.store(value != 0);
}

extern "C" void _chartboostplugin_setShouldDisplayInterstitial(int value)
{
    Log("setShouldDisplayInterstitial");
    // Affects only the display question; requests for ads are still governed by their own flag.
    if (chartboostDelegate)
        chartboostDelegate->delegate_shouldDisplayInterstitial.store(value != 0);
}

extern "C" void _chartboostplugin_setShouldRequestInterstitialsInFirstSession(int value)
{
    Log("setShouldRequestInterstitialsInFirstSession");
    if (chartboostDelegate)
        chartboostDelegate->delegate_shouldRequestInterstitialsInFirstSession.store(value != 0);
}

extern "C" void _chartboostplugin_setDebugLogEnabled(int value)
{
    // This switch lies outside the delegate, so it can be set before the session starts and then
    // also covers the start itself. It is stored first so that the line below can already be
    // logged.
    chartboostDebugLogEnabled.store(value != 0);
    if (value == 1)
        Log("setDebugLogEnabled");
}

namespace Bridges
{
    void ResetChartboostBridge()
    {
        // The ad client may still hold the delegate: it stays allocated, as the bridge never releases it.
        static std::vector<std::unique_ptr<ChartboostBridgeIOSDelegate>> retired;
        // Ownership passes to the list, which keeps old delegates until static objects are
        // destroyed at exit. Any flags set on one go with it: the next start makes a new delegate
        // with all three true.
        if (chartboostDelegate)
            retired.emplace_back(chartboostDelegate);
        chartboostDelegate = nullptr;
        chartboostDebugLogEnabled.store(false);
    }

    const NativeEntryPointTable& ChartboostBridgeEntryPoints()
    {
        // Pairs each exported name with its function's address. A new exported function needs its
        // own row here to be found through the table. The array is static because the table keeps
        // a pointer to it after this call returns.
        static const NativeEntryPoint entries[] = {
            { "_chartboostplugin_startSession", reinterpret_cast<const void*>(&_chartboostplugin_startSession) },
            { "_chartboostplugin_cacheInterstitial", reinterpret_cast<const void*>(&_chartboostplugin_cacheInterstitial) },
            { "_chartboostplugin_showInterstitial", reinterpret_cast<const void*>(&_chartboostplugin_showInterstitial) },
            { "_chartboostplugin_hasCachedInterstitial", reinterpret_cast<const void*>(&_chartboostplugin_hasCachedInterstitial) },
            { "_chartboostplugin_setShouldRequestInterstitial",
                reinterpret_cast<const void*>(&_chartboostplugin_setShouldRequestInterstitial) },
            { "_chartboostplugin_setShouldDisplayInterstitial",
                reinterpret_cast<const void*>(&_chartboostplugin_setShouldDisplayInterstitial) },
            { "_chartboostplugin_setShouldRequestInterstitialsInFirstSession",
                reinterpret_cast<const void*>(&_chartboostplugin_setShouldRequestInterstitialsInFirstSession) },
            { "_chartboostplugin_setDebugLogEnabled", reinterpret_cast<const void*>(&_chartboostplugin_setDebugLogEnabled) },
        };
        // The count is worked out from the array's size, so it follows when rows are added or
        // removed.
        static const NativeEntryPointTable table = { "ChartboostBridgeIOS", entries, sizeof(entries) / sizeof(entries[0]) };
        return table;
    }
}
