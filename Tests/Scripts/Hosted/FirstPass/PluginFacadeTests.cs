using System;
using System.Collections.Generic;
using System.Linq;
using System.Reflection;
using System.Runtime.InteropServices;
using Nerra.Tests.Host;
using NerraEngine;
using NUnit.Framework;
using Vintar.Plugins.Chartboost;
using Vintar.Plugins.Flurry;
using Vintar.Plugins.Inmobi;

namespace Nerra.Tests.GameScripts.FirstPass
{
    // The plug-in facades of the first-pass module calling the real entry points into the stand-in services.
    [TestFixture]
    public class PluginFacadeTests
    {
        [DllImport("__Internal")] static extern void _chartboostplugin_startSession(string appId, string appSignature);
        [DllImport("__Internal")] static extern void _chartboostplugin_setDebugLogEnabled(bool value);
        [DllImport("__Internal")] static extern void _chartboostplugin_setShouldDisplayInterstitial(bool value);
        [DllImport("__Internal")] static extern void _inmobiplugin_setDebugLogEnabled(bool value);
        [DllImport("__Internal")] static extern void _flurryplugin_logEventWithParameters(string name, int count,
            string[] keys, string[] values);

        List<string> events = new List<string>();
        List<Action> unsubscribe = new List<Action>();

        static void ForgetImplementation(Type facade)
        {
            facade.GetField("implementation", BindingFlags.NonPublic | BindingFlags.Static).SetValue(null, null);
        }

        static object ImplementationOf(Type facade)
        {
            return facade.GetField("implementation", BindingFlags.NonPublic | BindingFlags.Static).GetValue(null);
        }

        static void DestroyReceivers()
        {
            foreach (string name in new[] { "ChartboostBridgeReceiver", "InmobiBridgeReceiver", "FlurryAndroid" })
            {
                GameObject receiver = GameObject.Find(name);
                if (receiver != null)
                    NerraEngine.Object.DestroyImmediate(receiver);
            }
        }

        [SetUp]
        public void SetUp()
        {
            TestAds.Reset();
            TestHost.DrivenFrameLoop(1, 0.02f);
            DestroyReceivers();
            foreach (Type facade in new[] { typeof(ChartboostPlugin), typeof(InmobiPlugin), typeof(FlurryPlugin) })
                ForgetImplementation(facade);
            FlurryPlugin.ClearTimedEvents();
            events.Clear();
        }

        [TearDown]
        public void TearDown()
        {
            foreach (Action action in unsubscribe)
                action();
            unsubscribe.Clear();
            SetUp();
        }

        void WatchChartboost()
        {
            ChartboostEventHandler cache = l => events.Add("cache " + l), fail = l => events.Add("fail " + l),
                dismiss = l => events.Add("dismiss " + l), close = l => events.Add("close " + l),
                click = l => events.Add("click " + l);
            ChartboostPlugin.DidCacheInterstitial += cache;
            ChartboostPlugin.DidFailToLoadInterstitial += fail;
            ChartboostPlugin.DidDismissInterstitial += dismiss;
            ChartboostPlugin.DidCloseInterstitial += close;
            ChartboostPlugin.DidClickInterstitial += click;
            unsubscribe.Add(() =>
            {
                ChartboostPlugin.DidCacheInterstitial -= cache;
                ChartboostPlugin.DidFailToLoadInterstitial -= fail;
                ChartboostPlugin.DidDismissInterstitial -= dismiss;
                ChartboostPlugin.DidCloseInterstitial -= close;
                ChartboostPlugin.DidClickInterstitial -= click;
            });
        }

        void WatchInmobi()
        {
            InmobiEventHandler cache = m => events.Add("cache [" + m + "]"), fail = m => events.Add("fail [" + m + "]"),
                dismiss = m => events.Add("dismiss [" + m + "]"), unsent = m => events.Add("unsent [" + m + "]"),
                leave = m => events.Add("leave [" + m + "]");
            InmobiPlugin.DidCacheInterstitial += cache;
            InmobiPlugin.DidFailToLoadInterstitial += fail;
            InmobiPlugin.DidDismissInterstitial += dismiss;
            InmobiPlugin.UnsentInterstitialEvent += unsent;
            InmobiPlugin.WillLeaveApplication += leave;
            unsubscribe.Add(() =>
            {
                InmobiPlugin.DidCacheInterstitial -= cache;
                InmobiPlugin.DidFailToLoadInterstitial -= fail;
                InmobiPlugin.DidDismissInterstitial -= dismiss;
                InmobiPlugin.UnsentInterstitialEvent -= unsent;
                InmobiPlugin.WillLeaveApplication -= leave;
            });
        }

        // The networks' threads done, then one frame to deliver what they queued.
        string[] Frame()
        {
            TestAds.Settle();
            events.Clear();
            TestHost.DrivenFrameLoop(1, 0.02f);
            return events.ToArray();
        }

        [TestCase(0, true)]
        [TestCase(7, true)]
        [TestCase(8, true)]
        [TestCase(11, true)]
        [TestCase(1, false)]
        [TestCase(2, false)]
        [TestCase(9, false)]
        [TestCase(10, false)]
        public void OnlyTheEditorsAndTheTwoDevicePlayersAreSupported(int platform, bool supported)
        {
            TestAds.SetPlatform(platform);
            Assert.AreEqual(supported, ChartboostPlugin.IsSupported);
            Assert.AreEqual(supported, FlurryPlugin.IsSupported);
            Assert.AreEqual(supported, InmobiPlugin.IsSupported);
        }

        [TestCase(9)]
        [TestCase(10)]
        public void OnAnUnsupportedPlatformInitLeavesEveryFacadeUninitialisedAndNoCallReachesTheNativeSide(int platform)
        {
            TestAds.SetPlatform(platform);
            _chartboostplugin_setDebugLogEnabled(true);
            _inmobiplugin_setDebugLogEnabled(true);
            TestSystemLog.Begin();
            ChartboostPlugin.Init("app", "signature");
            InmobiPlugin.Init("im");
            FlurryPlugin.Init("key", false, "1.0");
            Assert.IsFalse(ChartboostPlugin.IsInitialized);
            Assert.IsFalse(InmobiPlugin.IsInitialized);
            Assert.IsFalse(FlurryPlugin.IsInitialized);
            Assert.IsFalse(ChartboostPlugin.HasCachedInterstitial());
            Assert.IsFalse(InmobiPlugin.HasCachedInterstitial());
            ChartboostPlugin.CacheInterstitial();
            InmobiPlugin.ShowInterstitial();
            FlurryPlugin.LogEvent("ignored");
            FlurryPlugin.StartTimedEvent("ignored");
            Assert.AreEqual(new string[0], TestSystemLog.End().Where(l => l.Contains("BridgeIOS")).ToArray());
            Assert.AreEqual(new string[0], TestAds.ChartboostRecord());
            Assert.AreEqual(new string[0], TestAds.InmobiRecord());
            Assert.AreEqual(new string[0], TestAds.AnalyticsRecord());
            Assert.IsNull(GameObject.Find("ChartboostBridgeReceiver"));
            Assert.IsNull(GameObject.Find("InmobiBridgeReceiver"));
        }

        [TestCase(0)]
        [TestCase(7)]
        public void InAnEditorTheAdFacadesStayEmptyAndAnalyticsGetsTheEditorImplementation(int platform)
        {
            TestAds.SetPlatform(platform);
            ChartboostPlugin.Init("app", "signature");
            InmobiPlugin.Init("im");
            FlurryPlugin.Init("key", false, "1.0");
            Assert.IsFalse(ChartboostPlugin.IsInitialized);
            Assert.IsFalse(InmobiPlugin.IsInitialized);
            Assert.IsNull(GameObject.Find("ChartboostBridgeReceiver"));
            Assert.IsNull(GameObject.Find("InmobiBridgeReceiver"));
            Assert.IsTrue(FlurryPlugin.IsInitialized);
            Assert.AreEqual("FlurryEditor", ImplementationOf(typeof(FlurryPlugin)).GetType().Name);
            FlurryPlugin.LogEvent("sent nowhere");
            Assert.AreEqual(new string[0], TestAds.AnalyticsRecord());
        }

        [Test]
        public void OnAndroidThePlaceholdersLiveOnTheirReceiversAndAnswerFalse()
        {
            TestAds.SetPlatform(11);
            WatchChartboost();
            ChartboostPlugin.Init("app", "signature");
            FlurryPlugin.Init("key", true, "");
            Assert.AreEqual("ChartboostAndroid", ImplementationOf(typeof(ChartboostPlugin)).GetType().Name);
            Assert.IsNotNull(GameObject.Find("ChartboostBridgeReceiver"));
            Assert.IsFalse(ChartboostPlugin.HasCachedInterstitial());
            Assert.AreEqual(new string[0], TestAds.ChartboostRecord());
            Assert.AreEqual("key", ((Vintar.Plugins.Flurry.Internal.FlurryAndroid)ImplementationOf(typeof(FlurryPlugin))).ApiKey);
            GameObject.Find("ChartboostBridgeReceiver").SendMessage("callback_didClickInterstitial", "Home Screen");
            Assert.AreEqual(new[] { "click Home Screen" }, events.ToArray());
        }

        [Test]
        public void ACachedInterstitialReachesAHandlerAddedBeforeInitOneFrameLater()
        {
            WatchChartboost();
            ChartboostPlugin.Init("app-1", "sig-1");
            Assert.IsTrue(ChartboostPlugin.IsInitialized);
            Assert.IsNotNull(GameObject.Find("ChartboostBridgeReceiver"));
            Assert.AreEqual(new[] { "start app-1" }, TestAds.ChartboostRecord());
            ChartboostPlugin.CacheInterstitial();
            TestAds.Settle();
            Assert.AreEqual(new string[0], events.ToArray(), "nothing before the frame's delivery");
            Assert.AreEqual(new[] { "cache Home Screen" }, Frame());
            Assert.IsTrue(ChartboostPlugin.HasCachedInterstitial());
            Assert.AreEqual(new[] { "start app-1", "cache Home Screen", "shouldRequestInterstitialsInFirstSession YES",
                "shouldRequestInterstitial Home Screen YES" }, TestAds.ChartboostRecord());

            ChartboostPlugin.ShowInterstitial();
            Assert.AreEqual(new string[0], Frame());
            Assert.IsFalse(ChartboostPlugin.HasCachedInterstitial());
            TestAds.ChartboostUserCloses();
            Assert.AreEqual(new[] { "dismiss Home Screen", "close Home Screen" }, Frame());
            ChartboostPlugin.CacheInterstitial();
            Frame();
            ChartboostPlugin.ShowInterstitial();
            Frame();
            TestAds.ChartboostUserClicks();
            Assert.AreEqual(new[] { "click Home Screen", "dismiss Home Screen" }, Frame());
            TestAds.ScriptChartboost(false, false);
            ChartboostPlugin.CacheInterstitial();
            Assert.AreEqual(new[] { "fail " }, Frame(), "a callback without a location sends the empty text");
        }

        [Test]
        public void AMessageWithoutHandlersIsDroppedQuietly()
        {
            ChartboostPlugin.Init("app-1", "sig-1");
            InmobiPlugin.Init("im-1");
            TestAds.ScriptChartboost(false, true);
            ChartboostPlugin.CacheInterstitial();
            InmobiPlugin.CacheInterstitial();
            TestAds.Settle();
            TestHost.BeginLogCapture();
            TestHost.DrivenFrameLoop(1, 0.02f);
            string[] logged = TestHost.EndLogCapture();
            // The sample level's scripts log on frames of their own, whichever test runs them.
            Assert.AreEqual(new string[0],
                logged.Where(l => !l.StartsWith("SampleGreeter") && !l.StartsWith("SampleWalker")).ToArray());
        }

        [Test]
        public void TheDelegatesFlagsStartYesAndTheSettersChangeTheNextAnswer()
        {
            ChartboostPlugin.SetShouldDisplayInterstitial(false);
            ChartboostPlugin.Init("app-1", "sig-1");
            foreach (string question in new[] { "request", "display", "firstSession" })
                Assert.IsTrue(TestAds.ChartboostAsk(question), question);
            ChartboostPlugin.SetShouldDisplayInterstitial(false);
            Assert.IsFalse(TestAds.ChartboostAsk("display"));
            Assert.IsTrue(TestAds.ChartboostAsk("request"));
            ChartboostPlugin.SetShouldDisplayInterstitial(true);
            Assert.IsTrue(TestAds.ChartboostAsk("display"));
            ChartboostPlugin.SetShouldRequestInterstitial(false);
            ChartboostPlugin.SetShouldRequestInterstitialsInFirstSession(false);
            Assert.IsFalse(TestAds.ChartboostAsk("request"));
            Assert.IsFalse(TestAds.ChartboostAsk("firstSession"));

            // A refused display shows nothing: the interstitial stays cached.
            ChartboostPlugin.SetShouldRequestInterstitialsInFirstSession(true);
            ChartboostPlugin.SetShouldRequestInterstitial(true);
            ChartboostPlugin.CacheInterstitial();
            Frame();
            ChartboostPlugin.SetShouldDisplayInterstitial(false);
            ChartboostPlugin.ShowInterstitial();
            Frame();
            Assert.IsTrue(ChartboostPlugin.HasCachedInterstitial());
        }

        [Test]
        public void ASecondNativeStartKeepsTheFirstSessionAndDelegate()
        {
            ChartboostPlugin.Init("app-1", "sig-1");
            ChartboostPlugin.SetShouldDisplayInterstitial(false);
            _chartboostplugin_startSession("app-2", "sig-2");
            Assert.AreEqual("app-1", TestAds.ChartboostAppId());
            Assert.AreEqual(new[] { "start app-1" }, TestAds.ChartboostRecord());
            Assert.IsFalse(TestAds.ChartboostAsk("display"), "the first delegate's flag");
        }

        [Test]
        public void TheStartLineNamesTheAppIdAndNeverTheSignature()
        {
            _chartboostplugin_setDebugLogEnabled(true);
            TestSystemLog.Begin();
            _chartboostplugin_startSession("app-9", "very-secret-signature");
            _chartboostplugin_setShouldDisplayInterstitial(true);
            string[] lines = TestSystemLog.End().Where(l => l.StartsWith("ChartboostBridgeIOS: ")).ToArray();
            Assert.IsTrue(lines.Any(l => l.Contains("app-9")));
            Assert.IsTrue(lines.Contains("ChartboostBridgeIOS: setShouldDisplayInterstitial"));
            foreach (string line in TestSystemLog.End())
                StringAssert.DoesNotContain("very-secret-signature", line);
            Assert.IsFalse(lines.Any(l => l.Contains("very-secret-signature")));
        }

        [Test]
        public void TheSecondNetworkIsReadyOnlyInStateThreeAndEveryEventCarriesTheEmptyText()
        {
            WatchInmobi();
            InmobiPlugin.Init("im-1");
            Assert.AreEqual(new[] { "initialize im-1", "interstitial im-1" }, TestAds.InmobiRecord());
            Assert.IsFalse(InmobiPlugin.HasCachedInterstitial(), "before any load");

            TestAds.ScriptInmobiLoad(2);
            InmobiPlugin.CacheInterstitial();
            Assert.AreEqual(new string[0], Frame());
            Assert.AreEqual(1, TestAds.InmobiState());
            Assert.IsFalse(InmobiPlugin.HasCachedInterstitial(), "still loading");
            foreach (int state in new[] { 0, 2, 4 })
            {
                TestAds.InmobiSetState(state);
                Assert.IsFalse(InmobiPlugin.HasCachedInterstitial(), "state " + state);
            }
            TestAds.InmobiSetState(3);
            Assert.IsTrue(InmobiPlugin.HasCachedInterstitial());

            TestAds.ScriptInmobiLoad(1);
            InmobiPlugin.CacheInterstitial();
            Assert.AreEqual(new[] { "fail []" }, Frame());
            // A presentation failure raises nothing.
            InmobiPlugin.ShowInterstitial();
            Assert.AreEqual(new string[0], Frame());

            TestAds.ScriptInmobiLoad(0);
            InmobiPlugin.CacheInterstitial();
            Assert.AreEqual(new[] { "cache []" }, Frame());
            Assert.IsTrue(InmobiPlugin.HasCachedInterstitial());
            InmobiPlugin.ShowInterstitial();
            Assert.AreEqual(new string[0], Frame());
            Assert.AreEqual(4, TestAds.InmobiState());
            TestAds.InmobiUserLeaves();
            Assert.AreEqual(new[] { "leave []" }, Frame());
            TestAds.InmobiUserCloses();
            Assert.AreEqual(new[] { "dismiss []" }, Frame());
            CollectionAssert.IsSubsetOf(new[] { "load", "present animated" }, TestAds.InmobiRecord());
            Assert.IsFalse(events.Any(e => e.StartsWith("unsent")));
        }

        [Test]
        public void AnalyticsStartsOnceWithTheVersionOnlyWhenGivenAndTheClientsDebugLogOff()
        {
            FlurryPlugin.Init("key-1", true, "1.2");
            FlurryPlugin.Init("key-2", false, "9.9");
            Assert.AreEqual(new[] { "version 1.2", "session" }, TestAds.AnalyticsRecord());
            Assert.AreEqual("key-1", TestAds.AnalyticsApiKey());
            Assert.AreEqual(new[] { "0", "1", "1", "1" }, TestAds.AnalyticsSettings());

            TestAds.Reset();
            ForgetImplementation(typeof(FlurryPlugin));
            FlurryPlugin.Init("key-3", false, "");
            Assert.AreEqual(new[] { "session" }, TestAds.AnalyticsRecord());
            Assert.AreEqual(new[] { "0", "1", "0", "1" }, TestAds.AnalyticsSettings());
            TestAds.Reset();
            ForgetImplementation(typeof(FlurryPlugin));
            FlurryPlugin.Init("key-4", false, null);
            Assert.AreEqual(new[] { "session" }, TestAds.AnalyticsRecord());
        }

        [Test]
        public void ATimedEventStartsOnceAndEndsOnlyWhileOpen()
        {
            FlurryPlugin.Init("key", false, "");
            FlurryPlugin.StartTimedEvent("fight");
            FlurryPlugin.StartTimedEvent("fight");
            FlurryPlugin.EndTimedEvent("fight");
            FlurryPlugin.EndTimedEvent("fight");
            FlurryPlugin.EndTimedEvent("never started");
            FlurryPlugin.EndTimedEvent("FIGHT");
            FlurryPlugin.StartTimedEvent("shop", new Dictionary<string, string> { { "tab", "gems" } });
            FlurryPlugin.EndTimedEvent("shop", new Dictionary<string, string> { { "bought", "1" } });
            FlurryPlugin.StartTimedEvent("menu");
            FlurryPlugin.ClearTimedEvents();
            FlurryPlugin.EndTimedEvent("menu");
            FlurryPlugin.StartTimedEvent("menu");
            Assert.AreEqual(new[] { "session", "timed start fight", "timed end fight", "timed start shop {tab: gems}",
                "timed end shop {bought: 1}", "timed start menu", "timed start menu" }, TestAds.AnalyticsRecord());
        }

        [Test]
        public void EventsCarryTheirParametersAsOneDictionary()
        {
            FlurryPlugin.Init("key", false, "");
            FlurryPlugin.LogEvent("plain");
            FlurryPlugin.LogEvent("buy", "item;price", "sword;10");
            FlurryPlugin.LogEvent("one", "result", "ok;partly");
            FlurryPlugin.LogEvent("parts", "a;;b", "1;2;3;4");
            FlurryPlugin.LogEvent("none", (Dictionary<string, string>)null);
            FlurryPlugin.LogEvent("dict", new Dictionary<string, string> { { "level", "3" }, { "mode", "arcade" } });
            Assert.Throws<IndexOutOfRangeException>(() => FlurryPlugin.LogEvent("short", "a;b;c", "1;2"));
            FlurryPlugin.LogError("E1", "broken");
            FlurryPlugin.SetUserID("user-7");
            FlurryPlugin.SetAge(31);
            FlurryPlugin.SetGender("f");
            FlurryPlugin.SetLocation(48.5, -2.25, 10f, 20f);
            Assert.AreEqual(new[] { "session", "event plain", "event buy {item: sword, price: 10}", "event one {result: ok;partly}",
                "event parts {: 2, a: 1, b: 3}", "event none", "event dict {level: 3, mode: arcade}", "error E1: broken",
                "user user-7", "age 31", "gender f", "location 48.500000 -2.250000 10 20" }, TestAds.AnalyticsRecord());
        }

        [Test]
        public void TheNativeSideReadsNoMoreParametersThanItIsGiven()
        {
            _flurryplugin_logEventWithParameters("zero", 0, new[] { "a" }, new[] { "1" });
            _flurryplugin_logEventWithParameters("missing", 2, null, new[] { "1", "2" });
            _flurryplugin_logEventWithParameters("negative", -1, new[] { "a" }, new[] { "1" });
            _flurryplugin_logEventWithParameters("twice", 2, new[] { "a", "a" }, new[] { "1", "2" });
            _flurryplugin_logEventWithParameters("nulls", 2, new[] { null, "b" }, new[] { "1", null });
            Assert.AreEqual(new[] { "event zero", "event missing", "event negative {}", "event twice {a: 2}", "event nulls {b: }" },
                TestAds.AnalyticsRecord());
        }
    }
}
