using System;
using System.Reflection;
using Nerra.Tests.Host;
using NerraEngine;
using Vintar.Common;
using Vintar.Plugins.Chartboost;
using Vintar.Plugins.Inmobi;

namespace Nerra.Tests.GameScripts.Ads
{
    // The process-wide state of the ad path put back as before its first use: remote settings, the two
    // facades with their receivers and the two providers.
    public static class AdTestSupport
    {
        static readonly MethodInfo install = typeof(RemoteSettings).GetMethod("Install",
            BindingFlags.NonPublic | BindingFlags.Static);

        // Installs the settings of the JSON object as a download does; null: no settings loaded.
        public static void UseRemoteSettings(string json)
        {
            install.Invoke(null, new object[] { json == null ? null : new TypedDictionary(JsonCodec.Deserialize(json)) });
        }

        static void SetStatic(Type type, string field, object value)
        {
            type.GetField(field, BindingFlags.NonPublic | BindingFlags.Static).SetValue(null, value);
        }

        public static void ResetNetworks()
        {
            TestAds.Reset();
            TestHost.DrivenFrameLoop(1, 0.02f);
            foreach (string name in new[] { "ChartboostBridgeReceiver", "InmobiBridgeReceiver" })
            {
                for (GameObject found = GameObject.Find(name); found != null; found = GameObject.Find(name))
                    NerraEngine.Object.DestroyImmediate(found);
            }
            SetStatic(typeof(ChartboostPlugin), "implementation", null);
            SetStatic(typeof(InmobiPlugin), "implementation", null);
            SetStatic(typeof(Vintar.Plugins.Flurry.FlurryPlugin), "implementation", null);
            SetStatic(typeof(ChartboostScreenAdProvider), "instance", null);
            SetStatic(typeof(InmobiScreenAdProvider), "instance", null);
        }

        // The networks' threads done, then one frame to deliver what they queued.
        public static void Frame()
        {
            TestAds.Settle();
            TestHost.DrivenFrameLoop(1, 0.02f);
        }
    }
}
