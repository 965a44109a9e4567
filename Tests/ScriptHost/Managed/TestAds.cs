using System.Runtime.CompilerServices;

namespace Nerra.Tests.Host
{
    // The stand-in ad networks and analytics client, and the platform code scripts see.
    public static class TestAds
    {
        // The code Application.platform answers from now on (8 again after Reset).
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void SetPlatform(int platform);

        // The bridges as before their first start, the clients empty, the platform the iPhone player's.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void Reset();

        // Both networks' delegate calls so far have run; their messages arrive with the next frame.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void Settle();

        // Network 1: whether a load caches, and whether callbacks carry the location.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void ScriptChartboost(bool loadSucceeds, bool reportLocation);

        // "start <appId>", "cache <location>", "shouldRequestInterstitial <location> YES", "shown <location>"...
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern string[] ChartboostRecord();

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern string ChartboostAppId();

        // The delegate's answer to "request", "display" or "firstSession", asked on the network's thread.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern bool ChartboostAsk(string question);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void ChartboostUserCloses();

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void ChartboostUserClicks();

        // Network 2's loads: 0 received, 1 failed, 2 never answered.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void ScriptInmobiLoad(int outcome);

        // "initialize <id>", "interstitial <id>", "load", "present animated".
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern string[] InmobiRecord();

        // The interstitial's state (3 ready), -1 without one.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern int InmobiState();

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void InmobiSetState(int state);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void InmobiUserCloses();

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void InmobiUserLeaves();

        // "session", "event <name> {k: v}", "timed start <name>", "timed end <name>", "version <v>"...
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern string[] AnalyticsRecord();

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern string AnalyticsApiKey();

        // Debug logging, error display, crash reporting ("0" or "1"), and the count of sessions.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern string[] AnalyticsSettings();
    }

    // The system log lines written between Begin and End.
    public static class TestSystemLog
    {
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void Begin();

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern string[] End();
    }
}
