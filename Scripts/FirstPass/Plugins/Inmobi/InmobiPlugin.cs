using Vintar.Plugins.Inmobi.Internal;

namespace Vintar.Plugins.Inmobi
{
    // The argument is always the empty text on iOS.
    public delegate void InmobiEventHandler(string message);

    public interface IInmobiPlugin
    {
        event InmobiEventHandler DidCacheInterstitial;
        event InmobiEventHandler DidFailToLoadInterstitial;
        event InmobiEventHandler DidDismissInterstitial;
        event InmobiEventHandler UnsentInterstitialEvent;
        event InmobiEventHandler WillLeaveApplication;

        void StartSession(string appId);
        void CacheInterstitial();
        void ShowInterstitial();
        bool HasCachedInterstitial();
    }

    // The game's interstitials of ad network 2. Calls before Init, or on a platform without an
    // implementation, are ignored; handlers can be added at any time.
    public static class InmobiPlugin
    {
        private static IInmobiPlugin implementation;

        private static InmobiEventHandler didCacheInterstitial;
        private static InmobiEventHandler didFailToLoadInterstitial;
        private static InmobiEventHandler didDismissInterstitial;
        private static InmobiEventHandler unsentInterstitialEvent;
        private static InmobiEventHandler willLeaveApplication;

        private static InmobiEventHandler didCacheInterstitialRelay;
        private static InmobiEventHandler didFailToLoadInterstitialRelay;
        private static InmobiEventHandler didDismissInterstitialRelay;
        private static InmobiEventHandler unsentInterstitialEventRelay;
        private static InmobiEventHandler willLeaveApplicationRelay;

        public static event InmobiEventHandler DidCacheInterstitial
        {
            add { lock (typeof(InmobiPlugin)) { didCacheInterstitial += value; } }
            remove { lock (typeof(InmobiPlugin)) { didCacheInterstitial -= value; } }
        }

        public static event InmobiEventHandler DidFailToLoadInterstitial
        {
            add { lock (typeof(InmobiPlugin)) { didFailToLoadInterstitial += value; } }
            remove { lock (typeof(InmobiPlugin)) { didFailToLoadInterstitial -= value; } }
        }

        public static event InmobiEventHandler DidDismissInterstitial
        {
            add { lock (typeof(InmobiPlugin)) { didDismissInterstitial += value; } }
            remove { lock (typeof(InmobiPlugin)) { didDismissInterstitial -= value; } }
        }

        public static event InmobiEventHandler UnsentInterstitialEvent
        {
            add { lock (typeof(InmobiPlugin)) { unsentInterstitialEvent += value; } }
            remove { lock (typeof(InmobiPlugin)) { unsentInterstitialEvent -= value; } }
        }

        public static event InmobiEventHandler WillLeaveApplication
        {
            add { lock (typeof(InmobiPlugin)) { willLeaveApplication += value; } }
            remove { lock (typeof(InmobiPlugin)) { willLeaveApplication -= value; } }
        }

        public static bool IsSupported { get { return PluginPlatform.IsSupported; } }

        public static bool IsInitialized { get { return implementation != null; } }

        public static void Init(string appId)
        {
            switch (NerraEngine.Application.platform)
            {
                case PluginPlatform.IPhonePlayer:
                    implementation = InmobiIOS.Create();
                    break;
                case PluginPlatform.AndroidPlayer:
                    implementation = InmobiAndroid.Create();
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
            implementation.UnsentInterstitialEvent += UnsentInterstitialEventRelay;
            implementation.WillLeaveApplication += WillLeaveApplicationRelay;
            implementation.StartSession(appId);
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

        private static InmobiEventHandler DidCacheInterstitialRelay
        {
            get { return didCacheInterstitialRelay ?? (didCacheInterstitialRelay = message => Raise(didCacheInterstitial, message)); }
        }

        private static InmobiEventHandler DidFailToLoadInterstitialRelay
        {
            get { return didFailToLoadInterstitialRelay ?? (didFailToLoadInterstitialRelay = message => Raise(didFailToLoadInterstitial, message)); }
        }

        private static InmobiEventHandler DidDismissInterstitialRelay
        {
            get { return didDismissInterstitialRelay ?? (didDismissInterstitialRelay = message => Raise(didDismissInterstitial, message)); }
        }

        private static InmobiEventHandler UnsentInterstitialEventRelay
        {
            get { return unsentInterstitialEventRelay ?? (unsentInterstitialEventRelay = message => Raise(unsentInterstitialEvent, message)); }
        }

        private static InmobiEventHandler WillLeaveApplicationRelay
        {
            get { return willLeaveApplicationRelay ?? (willLeaveApplicationRelay = message => Raise(willLeaveApplication, message)); }
        }

        private static void Raise(InmobiEventHandler handlers, string message)
        {
            if (handlers != null)
                handlers(message);
        }
    }
}
