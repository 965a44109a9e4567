using System.Runtime.InteropServices;
using NerraEngine;

namespace Vintar.Plugins.Chartboost.Internal
{
    // What both implementations' receivers share: the five events, raised by the message methods named as the
    // native messages, only when they have handlers.
    public abstract class ChartboostReceiver : MonoBehaviour
    {
        public const string ReceiverName = "ChartboostBridgeReceiver";

        public event ChartboostEventHandler DidCacheInterstitial;
        public event ChartboostEventHandler DidFailToLoadInterstitial;
        public event ChartboostEventHandler DidDismissInterstitial;
        public event ChartboostEventHandler DidCloseInterstitial;
        public event ChartboostEventHandler DidClickInterstitial;

        public void callback_didCacheInterstitial(string location) { Raise(DidCacheInterstitial, location); }
        public void callback_didFailToLoadInterstitial(string location) { Raise(DidFailToLoadInterstitial, location); }
        public void callback_didDismissInterstitial(string location) { Raise(DidDismissInterstitial, location); }
        public void callback_didCloseInterstitial(string location) { Raise(DidCloseInterstitial, location); }
        public void callback_didClickInterstitial(string location) { Raise(DidClickInterstitial, location); }

        private static void Raise(ChartboostEventHandler handlers, string location)
        {
            if (handlers != null)
                handlers(location);
        }
    }

    // The iOS implementation: the receiver of "ChartboostBridgeReceiver"'s messages, each call one native entry point.
    public class ChartboostIOS : ChartboostReceiver, IChartboostPlugin
    {
        [DllImport("__Internal")] private static extern void _chartboostplugin_startSession(string appId, string appSignature);
        [DllImport("__Internal")] private static extern void _chartboostplugin_cacheInterstitial();
        [DllImport("__Internal")] private static extern void _chartboostplugin_showInterstitial();
        [DllImport("__Internal")] private static extern bool _chartboostplugin_hasCachedInterstitial();
        [DllImport("__Internal")] private static extern void _chartboostplugin_setShouldRequestInterstitial(bool value);
        [DllImport("__Internal")] private static extern void _chartboostplugin_setShouldDisplayInterstitial(bool value);
        [DllImport("__Internal")] private static extern void _chartboostplugin_setShouldRequestInterstitialsInFirstSession(bool value);
        [DllImport("__Internal")] private static extern void _chartboostplugin_setDebugLogEnabled(bool value);

        public static ChartboostIOS Create()
        {
            _chartboostplugin_setDebugLogEnabled(false);
            return PluginPlatform.CreateReceiver<ChartboostIOS>(ReceiverName);
        }

        public void StartSession(string appId, string appSignature) { _chartboostplugin_startSession(appId, appSignature); }
        public void CacheInterstitial() { _chartboostplugin_cacheInterstitial(); }
        public void ShowInterstitial() { _chartboostplugin_showInterstitial(); }
        public bool HasCachedInterstitial() { return _chartboostplugin_hasCachedInterstitial(); }
        public void SetShouldRequestInterstitial(bool value) { _chartboostplugin_setShouldRequestInterstitial(value); }
        public void SetShouldDisplayInterstitial(bool value) { _chartboostplugin_setShouldDisplayInterstitial(value); }
        public void SetShouldRequestInterstitialsInFirstSession(bool value)
        {
            _chartboostplugin_setShouldRequestInterstitialsInFirstSession(value);
        }
    }

    // The Android placeholder: no calls reach a network; messages still become events.
    public class ChartboostAndroid : ChartboostReceiver, IChartboostPlugin
    {
        public static ChartboostAndroid Create()
        {
            return PluginPlatform.CreateReceiver<ChartboostAndroid>(ReceiverName);
        }

        public void StartSession(string appId, string appSignature) { }
        public void CacheInterstitial() { }
        public void ShowInterstitial() { }
        public bool HasCachedInterstitial() { return false; }
        public void SetShouldRequestInterstitial(bool value) { }
        public void SetShouldDisplayInterstitial(bool value) { }
        public void SetShouldRequestInterstitialsInFirstSession(bool value) { }
    }
}
