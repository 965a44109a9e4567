using System.Runtime.InteropServices;
using NerraEngine;

namespace Vintar.Plugins.Inmobi.Internal
{
    // What both implementations' receivers share: the five events, raised by the message methods named as the
    // native messages, only when they have handlers. No message of the iOS bridge raises UnsentInterstitialEvent;
    // the Android placeholder's "callback_unsentInterstitialEvent" does.
    public abstract class InmobiReceiver : MonoBehaviour
    {
        public const string ReceiverName = "InmobiBridgeReceiver";

        public event InmobiEventHandler DidCacheInterstitial;
        public event InmobiEventHandler DidFailToLoadInterstitial;
        public event InmobiEventHandler DidDismissInterstitial;
        public event InmobiEventHandler UnsentInterstitialEvent;
        public event InmobiEventHandler WillLeaveApplication;

        public void callback_didCacheInterstitial(string message) { Raise(DidCacheInterstitial, message); }
        public void callback_didFailToLoadInterstitial(string message) { Raise(DidFailToLoadInterstitial, message); }
        public void callback_didDismissInterstitial(string message) { Raise(DidDismissInterstitial, message); }
        public void callback_willLeaveApplication(string message) { Raise(WillLeaveApplication, message); }

        protected void RaiseUnsentInterstitialEvent(string message) { Raise(UnsentInterstitialEvent, message); }

        private static void Raise(InmobiEventHandler handlers, string message)
        {
            if (handlers != null)
                handlers(message);
        }
    }

    // The iOS implementation: the receiver of "InmobiBridgeReceiver"'s messages, each call one native entry point.
    public class InmobiIOS : InmobiReceiver, IInmobiPlugin
    {
        [DllImport("__Internal")] private static extern void _inmobiplugin_startSession(string appId);
        [DllImport("__Internal")] private static extern void _inmobiplugin_cacheInterstitial();
        [DllImport("__Internal")] private static extern void _inmobiplugin_showInterstitial();
        [DllImport("__Internal")] private static extern bool _inmobiplugin_hasCachedInterstitial();
        [DllImport("__Internal")] private static extern void _inmobiplugin_setDebugLogEnabled(bool value);

        public static InmobiIOS Create()
        {
            _inmobiplugin_setDebugLogEnabled(false);
            return PluginPlatform.CreateReceiver<InmobiIOS>(ReceiverName);
        }

        public void StartSession(string appId) { _inmobiplugin_startSession(appId); }
        public void CacheInterstitial() { _inmobiplugin_cacheInterstitial(); }
        public void ShowInterstitial() { _inmobiplugin_showInterstitial(); }
        public bool HasCachedInterstitial() { return _inmobiplugin_hasCachedInterstitial(); }
    }

    // The Android placeholder: no calls reach a network; messages still become events.
    public class InmobiAndroid : InmobiReceiver, IInmobiPlugin
    {
        public static InmobiAndroid Create()
        {
            return PluginPlatform.CreateReceiver<InmobiAndroid>(ReceiverName);
        }

        public void StartSession(string appId) { }
        public void CacheInterstitial() { }
        public void ShowInterstitial() { }
        public bool HasCachedInterstitial() { return false; }

        public void callback_unsentInterstitialEvent(string message) { RaiseUnsentInterstitialEvent(message); }
    }
}
