using System.Collections.Generic;
using Nerra.Tests.Host;
using NerraEngine;
using NUnit.Framework;
using Vintar.Plugins.Chartboost;
using Vintar.Plugins.Inmobi;

namespace Nerra.Tests.GameScripts.FirstPass
{
    // The receivers outlive a level load and keep delivering; in a host of its own, as it replaces the level.
    [TestFixture, Category("OwnHost")]
    public class ReceiverLevelLoadTests
    {
        [Test]
        public void TheReceiversSurviveALevelLoadAndStillRaiseTheFacadesEvents()
        {
            TestAds.Reset();
            List<string> events = new List<string>();
            ChartboostEventHandler cached = location => events.Add("chartboost " + location);
            InmobiEventHandler received = message => events.Add("inmobi [" + message + "]");
            ChartboostPlugin.DidCacheInterstitial += cached;
            InmobiPlugin.DidCacheInterstitial += received;
            try
            {
                ChartboostPlugin.Init("app", "signature");
                InmobiPlugin.Init("im");
                Application.LoadLevel(1);
                TestHost.DrivenFrameLoop(3, 0.02f);
                Assert.AreEqual(1, Application.loadedLevel);
                Assert.IsNull(GameObject.Find("Main"), "the sample level is gone");
                Assert.IsNotNull(GameObject.Find("ChartboostBridgeReceiver"));
                Assert.IsNotNull(GameObject.Find("InmobiBridgeReceiver"));
                ChartboostPlugin.CacheInterstitial();
                InmobiPlugin.CacheInterstitial();
                TestAds.Settle();
                TestHost.DrivenFrameLoop(1, 0.02f);
                CollectionAssert.AreEquivalent(new[] { "chartboost Home Screen", "inmobi []" }, events);
            }
            finally
            {
                ChartboostPlugin.DidCacheInterstitial -= cached;
                InmobiPlugin.DidCacheInterstitial -= received;
            }
        }
    }
}
