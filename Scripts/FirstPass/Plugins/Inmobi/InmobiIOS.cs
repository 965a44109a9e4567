using System.Runtime.InteropServices;
using NerraEngine;

namespace Vintar.Plugins.Inmobi.Internal
{
    // The iOS implementation: the receiver of "InmobiBridgeReceiver"'s messages, each call one native entry point.
    // No message raises UnsentInterstitialEvent on iOS.
    public class InmobiIOS : MonoBehaviour, IInmobiPlugin
    {
        public const string ReceiverName = "InmobiBridgeReceiver";

        [DllImport("__Internal")] private static extern void _inmobiplugin_startSession(string appId);
        [DllImport("__Internal")] private static extern void _inmobiplugin_cacheInterstitial();
        [DllImport("__Internal")] private static extern void _inmobiplugin_showInterstitial();
        [DllImport("__Internal")] private static extern bool _inmobiplugin_hasCachedInterstitial();
        [DllImport("__Internal")] private static extern void _inmobiplugin_setDebugLogEnabled(bool value);

        public event InmobiEventHandler DidCacheInterstitial;
        public event InmobiEventHandler DidFailToLoadInterstitial;
        public event InmobiEventHandler DidDismissInterstitial;
#pragma warning disable 0067 // declared for the interface; nothing raises it here
        public event InmobiEventHandler UnsentInterstitialEvent;
#pragma warning restore 0067
        public event InmobiEventHandler WillLeaveApplication;

        public static InmobiIOS Create()
        {
            _inmobiplugin_setDebugLogEnabled(false);
            return PluginPlatform.CreateReceiver<InmobiIOS>(ReceiverName);
        }

        public void StartSession(string appId) { _inmobiplugin_startSession(appId); }
        public void CacheInterstitial() { _inmobiplugin_cacheInterstitial(); }
        public void ShowInterstitial() { _inmobiplugin_showInterstitial(); }
        public bool HasCachedInterstitial() { return _inmobiplugin_hasCachedInterstitial(); }

        public void callback_didCacheInterstitial(string message) { Raise(DidCacheInterstitial, message); }
        public void callback_didFailToLoadInterstitial(string message) { Raise(DidFailToLoadInterstitial, message); }
        public void callback_didDismissInterstitial(string message) { Raise(DidDismissInterstitial, message); }
        public void callback_willLeaveApplication(string message) { Raise(WillLeaveApplication, message); }

        private static void Raise(InmobiEventHandler handlers, string message)
        {
            if (handlers != null)
                handlers(message);
        }
    }

    // The Android placeholder: no calls reach a network; messages still become events.
    public class InmobiAndroid : MonoBehaviour, IInmobiPlugin
    {
        public event InmobiEventHandler DidCacheInterstitial;
        public event InmobiEventHandler DidFailToLoadInterstitial;
        public event InmobiEventHandler DidDismissInterstitial;
        public event InmobiEventHandler UnsentInterstitialEvent;
        public event InmobiEventHandler WillLeaveApplication;

        public static InmobiAndroid Create()
        {
            return PluginPlatform.CreateReceiver<InmobiAndroid>(InmobiIOS.ReceiverName);
        }

        public void StartSession(string appId) { }
        public void CacheInterstitial() { }
        public void ShowInterstitial() { }
        public bool HasCachedInterstitial() { return false; }

        public void callback_didCacheInterstitial(string message) { Raise(DidCacheInterstitial, message); }
        public void callback_didFailToLoadInterstitial(string message) { Raise(DidFailToLoadInterstitial, message); }
        public void callback_didDismissInterstitial(string message) { Raise(DidDismissInterstitial, message); }
        public void callback_unsentInterstitialEvent(string message) { Raise(UnsentInterstitialEvent, message); }
        public void callback_willLeaveApplication(string message) { Raise(WillLeaveApplication, message); }

        private static void Raise(InmobiEventHandler handlers, string message)
        {
            if (handlers != null)
                handlers(message);
        }
    }
}
