using Vintar.Plugins.Chartboost.Internal;

namespace Vintar.Plugins.Chartboost
{
    // The argument is the ad location the network reported.
    public delegate void ChartboostEventHandler(string location);

    public interface IChartboostPlugin
    {
        event ChartboostEventHandler DidCacheInterstitial;
        event ChartboostEventHandler DidFailToLoadInterstitial;
        event ChartboostEventHandler DidDismissInterstitial;
        event ChartboostEventHandler DidCloseInterstitial;
        event ChartboostEventHandler DidClickInterstitial;

        void StartSession(string appId, string appSignature);
        void CacheInterstitial();
        void ShowInterstitial();
        bool HasCachedInterstitial();
        void SetShouldRequestInterstitial(bool value);
        void SetShouldDisplayInterstitial(bool value);
        void SetShouldRequestInterstitialsInFirstSession(bool value);
    }

    // The game's interstitials of ad network 1. Calls before Init, or on a platform without an
    // implementation, are ignored; handlers can be added at any time.
    public static class ChartboostPlugin
    {
        private static IChartboostPlugin implementation;

        private static ChartboostEventHandler didCacheInterstitial;
        private static ChartboostEventHandler didFailToLoadInterstitial;
        private static ChartboostEventHandler didDismissInterstitial;
        private static ChartboostEventHandler didCloseInterstitial;
        private static ChartboostEventHandler didClickInterstitial;

        private static ChartboostEventHandler didCacheInterstitialRelay;
        private static ChartboostEventHandler didFailToLoadInterstitialRelay;
        private static ChartboostEventHandler didDismissInterstitialRelay;
        private static ChartboostEventHandler didCloseInterstitialRelay;
        private static ChartboostEventHandler didClickInterstitialRelay;

        public static event ChartboostEventHandler DidCacheInterstitial
        {
            add { lock (typeof(ChartboostPlugin)) { didCacheInterstitial += value; } }
            remove { lock (typeof(ChartboostPlugin)) { didCacheInterstitial -= value; } }
        }

        public static event ChartboostEventHandler DidFailToLoadInterstitial
        {
            add { lock (typeof(ChartboostPlugin)) { didFailToLoadInterstitial += value; } }
            remove { lock (typeof(ChartboostPlugin)) { didFailToLoadInterstitial -= value; } }
        }

        public static event ChartboostEventHandler DidDismissInterstitial
        {
            add { lock (typeof(ChartboostPlugin)) { didDismissInterstitial += value; } }
            remove { lock (typeof(ChartboostPlugin)) { didDismissInterstitial -= value; } }
        }

        public static event ChartboostEventHandler DidCloseInterstitial
        {
            add { lock (typeof(ChartboostPlugin)) { didCloseInterstitial += value; } }
            remove { lock (typeof(ChartboostPlugin)) { didCloseInterstitial -= value; } }
        }

        public static event ChartboostEventHandler DidClickInterstitial
        {
            add { lock (typeof(ChartboostPlugin)) { didClickInterstitial += value; } }
            remove { lock (typeof(ChartboostPlugin)) { didClickInterstitial -= value; } }
        }

        public static bool IsSupported { get { return PluginPlatform.IsSupported; } }

        public static bool IsInitialized { get { return implementation != null; } }

        public static void Init(string appId, string appSignature)
        {
            switch (NerraEngine.Application.platform)
            {
                case PluginPlatform.IPhonePlayer:
                    implementation = ChartboostIOS.Create();
                    break;
                case PluginPlatform.AndroidPlayer:
                    implementation = ChartboostAndroid.Create();
                    break;
                case PluginPlatform.MacEditor:
                case PluginPlatform.WindowsEditor:
                    break;
                default:
                    return;
            }
            if (implementation == null)
                return;
            implementation.DidCacheInterstitial += DidCacheInterstitialRelay;
            implementation.DidFailToLoadInterstitial += DidFailToLoadInterstitialRelay;
            implementation.DidDismissInterstitial += DidDismissInterstitialRelay;
            implementation.DidCloseInterstitial += DidCloseInterstitialRelay;
            implementation.DidClickInterstitial += DidClickInterstitialRelay;
            implementation.StartSession(appId, appSignature);
        }

        public static void CacheInterstitial()
        {
            if (implementation != null)
                implementation.CacheInterstitial();
        }

        public static void ShowInterstitial()
        {
            if (implementation != null)
                implementation.ShowInterstitial();
        }

        public static bool HasCachedInterstitial()
        {
            return implementation != null && implementation.HasCachedInterstitial();
        }

        public static void SetShouldRequestInterstitial(bool value)
        {
            if (implementation != null)
                implementation.SetShouldRequestInterstitial(value);
        }

        public static void SetShouldDisplayInterstitial(bool value)
        {
            if (implementation != null)
                implementation.SetShouldDisplayInterstitial(value);
        }

        public static void SetShouldRequestInterstitialsInFirstSession(bool value)
        {
            if (implementation != null)
                implementation.SetShouldRequestInterstitialsInFirstSession(value);
        }

        private static ChartboostEventHandler DidCacheInterstitialRelay
        {
            get { return didCacheInterstitialRelay ?? (didCacheInterstitialRelay = location => Raise(didCacheInterstitial, location)); }
        }

        private static ChartboostEventHandler DidFailToLoadInterstitialRelay
        {
            get { return didFailToLoadInterstitialRelay ?? (didFailToLoadInterstitialRelay = location => Raise(didFailToLoadInterstitial, location)); }
        }

        private static ChartboostEventHandler DidDismissInterstitialRelay
        {
            get { return didDismissInterstitialRelay ?? (didDismissInterstitialRelay = location => Raise(didDismissInterstitial, location)); }
        }

        private static ChartboostEventHandler DidCloseInterstitialRelay
        {
            get { return didCloseInterstitialRelay ?? (didCloseInterstitialRelay = location => Raise(didCloseInterstitial, location)); }
        }

        private static ChartboostEventHandler DidClickInterstitialRelay
        {
            get { return didClickInterstitialRelay ?? (didClickInterstitialRelay = location => Raise(didClickInterstitial, location)); }
        }

        private static void Raise(ChartboostEventHandler handlers, string location)
        {
            if (handlers != null)
                handlers(location);
        }
    }
}
