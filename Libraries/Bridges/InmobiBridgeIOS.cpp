/*
 * Lets scripts load and show one full-screen ad through plain C functions, and reports what
 * happens to it by queued messages to one script object. The start function builds the delegate
 * and the interstitial; until it has run, load and show do nothing and the readiness test answers
 * 0. Afterwards the ad kit calls the delegate, which logs each notification and passes some of
 * them on as messages. The delegate, the interstitial and the log switch are file-level state,
 * which the reset clears so that a new start can take effect.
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
    const char kReceiver[] = "InmobiBridgeReceiver";

    std::atomic<bool> inmobiDebugLogEnabled{ false };

    void Log(const char* text)
    {
        if (inmobiDebugLogEnabled.load())
            Kit::NSLog("InmobiBridgeIOS: %s", text);
    }

    void Send(const char* method) { QueueSendMessage(kReceiver, method, ""); }

    // The one interstitial's delegate; its notifications are queued with the empty text.
    class InmobiBridgeIOS : public Kit::IMInterstitialDelegate
    {
    public:
        InmobiBridgeIOS() { Log("init"); }
        void interstitialDidReceiveAd(Kit::IMInterstitial&) override
        {
            Log("interstitialDidReceiveAd");
            Send("callback_didCacheInterstitial");
        }
        void interstitialDidFailToReceiveAdWithError(Kit::IMInterstitial&, const Kit::IMError&) override
        {
            Log("didFailToReceiveAdWithError");
            Send("callback_didFailToLoadInterstitial");
        }
        // Logged but not queued: scripts get no message when an ad fails to present.
        void interstitialDidFailToPresentScreenWithError(Kit::IMInterstitial&, const Kit::IMError&) override
        {
            Log("didFailToPresentScreenWithError");
        }
        void interstitialWillDismissScreen(Kit::IMInterstitial&) override { Log("interstitialWillDismissScreen"); }
        void interstitialDidDismissScreen(Kit::IMInterstitial&) override
        {
            Log("interstitialDidDismissScreen");
            Send("callback_didDismissInterstitial");
        }
        void interstitialWillLeaveApplication(Kit::IMInterstitial&) override
        {
            Log("interstitialWillLeaveApplication");
            Send("callback_willLeaveApplication");
        }
    };

    // Created by the first start, never released.
    InmobiBridgeIOS* inmobiBridge = nullptr;
    std::shared_ptr<Kit::IMInterstitial> inmobiInterstitial;
}

extern "C" void _inmobiplugin_startSession(const char* appId)
{
    // A second start is ignored, even with another id, so one delegate and one interstitial exist
    // until a reset.
    if (inmobiBridge != nullptr)
        return;
    const std::string id = appId ? appId : "";
    inmobiBridge = new InmobiBridgeIOS();
    Kit::InMobi::Get().initialize(id);
    inmobiInterstitial = Kit::IMInterstitial::initWithAppId(id);
    // Attached before a script can ask for a load, so the first answer already finds its delegate.
    inmobiInterstitial->delegate.store(inmobiBridge);
}

extern "C" void _inmobiplugin_cacheInterstitial()
{
    Log("cacheInterstitial");
    if (inmobiInterstitial)
        inmobiInterstitial->loadInterstitial();
}

extern "C" void _inmobiplugin_showInterstitial()
{
    Log("showInterstitial");
    if (inmobiInterstitial)
        inmobiInterstitial->presentInterstitialAnimated(true);
}

// The && binds tighter than the ?:, so 1 needs both an existing interstitial and the ready state.
extern "C" int _inmobiplugin_hasCachedInterstitial()
{
    Log("hasCachedInterstitial?");
    return inmobiInterstitial && inmobiInterstitial->state() == Kit::kIMInterstitialStateReady ? 1 : 0;
}

extern "C" void _inmobiplugin_setDebugLogEnabled(int value)
{
    // Stored first, since Log drops its text while the switch is off. Any nonzero value turns the
    // log on, but only 1 writes the line below.
    inmobiDebugLogEnabled.store(value != 0);
    if (value == 1)
        Log("setDebugLogEnabled");
}

namespace Bridges
{
    void ResetInmobiBridge()
    {
        // Old delegates are kept here until the process ends instead of being deleted, so a
        // notification already under way on one still finds a live object.
        static std::vector<std::unique_ptr<InmobiBridgeIOS>> retired;
        if (inmobiInterstitial)
            inmobiInterstitial->delegate.store(nullptr);
        if (inmobiBridge)
            retired.emplace_back(inmobiBridge);
        // Null again, so the next start passes its guard and builds a new pair.
        inmobiBridge = nullptr;
        inmobiInterstitial.reset();
        inmobiDebugLogEnabled.store(false);
    }

    const NativeEntryPointTable& InmobiBridgeEntryPoints()
    {
        static const NativeEntryPoint entries[] = {
            { "_inmobiplugin_startSession", reinterpret_cast<const void*>(&_inmobiplugin_startSession) },
            { "_inmobiplugin_cacheInterstitial", reinterpret_cast<const void*>(&_inmobiplugin_cacheInterstitial) },
            { "_inmobiplugin_showInterstitial", reinterpret_cast<const void*>(&_inmobiplugin_showInterstitial) },
            { "_inmobiplugin_hasCachedInterstitial", reinterpret_cast<const void*>(&_inmobiplugin_hasCachedInterstitial) },
            { "_inmobiplugin_setDebugLogEnabled", reinterpret_cast<const void*>(&_inmobiplugin_setDebugLogEnabled) },
        };
        static const NativeEntryPointTable table = { "InmobiBridgeIOS", entries, sizeof(entries) / sizeof(entries[0]) };
        return table;
    }
}
