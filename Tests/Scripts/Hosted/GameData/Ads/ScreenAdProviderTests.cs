using System.Collections.Generic;
using System.Linq;
using Nerra.Tests.Host;
using NUnit.Framework;

namespace Nerra.Tests.GameScripts.Ads
{
    // The two networks' providers over their facades and the stand-in networks.
    [TestFixture]
    public class ScreenAdProviderTests
    {
        List<string> events = new List<string>();

        [SetUp]
        public void SetUp()
        {
            AdTestSupport.ResetNetworks();
            events.Clear();
        }

        [TearDown]
        public void TearDown()
        {
            AdTestSupport.ResetNetworks();
        }

        void Watch(ScreenAdProvider provider)
        {
            provider.Cached += p => events.Add("cached " + p.Name);
            provider.CacheFailed += p => events.Add("failed " + p.Name);
            provider.Closed += p => events.Add("closed " + p.Name);
            provider.Shown += p => events.Add("shown " + p.Name);
            provider.Clicked += p => events.Add("clicked " + p.Name);
        }

        string[] Frame()
        {
            events.Clear();
            AdTestSupport.Frame();
            return events.ToArray();
        }

        [Test]
        public void TwoInitializeCallsStartOneChartboostSessionAndRaiseEachEventOnce()
        {
            ChartboostScreenAdProvider provider = ChartboostScreenAdProvider.Instance;
            Assert.AreSame(provider, ChartboostScreenAdProvider.Instance);
            provider.Configure("app-1", "sig-1");
            Watch(provider);
            Assert.IsFalse(provider.HasCachedAd(), "no session yet");
            Assert.IsFalse(provider.IsInitialized);
            provider.Initialize();
            provider.Initialize();
            Assert.IsTrue(provider.IsInitialized);
            Assert.AreEqual(new[] { "start app-1" }, TestAds.ChartboostRecord());
            provider.Cache();
            Assert.AreEqual(new[] { "cached Chartboost" }, Frame());
            Assert.IsTrue(provider.HasCachedAd());
            provider.Show();
            Frame();
            Assert.IsTrue(TestAds.ChartboostRecord().Any(line => line.StartsWith("show ")));
            TestAds.ChartboostUserClicks();
            Assert.AreEqual(new[] { "clicked Chartboost", "closed Chartboost" }, Frame());
            TestAds.ScriptChartboost(false, true);
            provider.Cache();
            Assert.AreEqual(new[] { "failed Chartboost" }, Frame());
        }

        [Test]
        public void TwoInitializeCallsStartOneInmobiSessionAndItsLeavingIsAClick()
        {
            InmobiScreenAdProvider provider = InmobiScreenAdProvider.Instance;
            provider.Configure("im-1");
            Watch(provider);
            Assert.IsFalse(provider.HasCachedAd());
            provider.Initialize();
            provider.Initialize();
            Assert.AreEqual(new[] { "initialize im-1", "interstitial im-1" }, TestAds.InmobiRecord());
            TestAds.ScriptInmobiLoad(0);
            provider.Cache();
            Assert.AreEqual(new[] { "cached InMobi" }, Frame());
            Assert.IsTrue(provider.HasCachedAd());
            provider.Show();
            Frame();
            TestAds.InmobiUserLeaves();
            Assert.AreEqual(new[] { "clicked InMobi" }, Frame().Take(1).ToArray());
            TestAds.ScriptInmobiLoad(1);
            provider.Cache();
            Assert.AreEqual(new[] { "failed InMobi" }, Frame());
        }

        [TestCase(0, true)]
        [TestCase(7, true)]
        [TestCase(8, true)]
        [TestCase(11, true)]
        [TestCase(9, false)]
        [TestCase(10, false)]
        public void TheNetworksWorkInTheEditorsAndOnTheTwoDevicePlayers(int platform, bool supported)
        {
            TestAds.SetPlatform(platform);
            Assert.AreEqual(supported, ChartboostScreenAdProvider.Instance.IsSupported());
            Assert.AreEqual(supported, InmobiScreenAdProvider.Instance.IsSupported());
        }
    }
}
