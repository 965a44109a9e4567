using System;
using System.Collections.Generic;
using System.Globalization;
using System.Linq;
using System.Reflection;
using Nerra.Tests.Host;
using Nerra.Tests.Scripts.Hosted.GameContent;
using NerraEngine;
using NUnit.Framework;
using Vintar.Plugins.Flurry;

namespace Nerra.Tests.GameScripts.Ads
{
    // The screen ad manager over the two providers and the stand-in networks, answers through the message
    // queue. The manager reads the system clock: times are placed by writing the saved keys and preferences.
    [TestFixture]
    public class ScreenAdManagerTests
    {
        static readonly Data[] Keys = { Data.FirstTime, Data.DailyTime, Data.HourlyTime, Data.FirstCount, Data.SecondCount,
            Data.ThirdCount, Data.SecondTime };
        readonly Dictionary<Data, object> saved = new Dictionary<Data, object>();
        ScreenAdManager manager;
        int opened, closed;

        static ScreenAdPlacement Interstitial
        {
            get { return ScreenAdPlacements.Get(ScreenAdPlacementKind.Interstitial); }
        }

        [SetUp]
        public void SetUp()
        {
            AdTestSupport.ResetNetworks();
            AdTestSupport.UseRemoteSettings(null);
            ScreenAdGroups.GetEntries("", true);
            foreach (Data key in Keys)
                saved[key] = GameContentChild.Boxed(key);
            DateTime utc = DateTime.UtcNow;
            GameSettings.Instance.Set(Data.FirstTime, DateTime.MinValue);
            GameSettings.Instance.Set(Data.DailyTime, utc.AddHours(24.0));
            GameSettings.Instance.Set(Data.HourlyTime, utc.AddHours(1.0));
            GameSettings.Instance.Set(Data.FirstCount, 0);
            GameSettings.Instance.Set(Data.SecondCount, 0);
            GameSettings.Instance.Set(Data.ThirdCount, 0);
            GameSettings.Instance.Set(Data.SecondTime, DateTime.MinValue);
            PlayerPrefs.DeleteKey(ScreenAdManager.ShownBeforeKey);
            PlayerPrefs.DeleteKey(ScreenAdManager.FirstAllowedTimeKey);
            ScreenAdPlacements.SetLastShown(Interstitial, DateTime.MinValue);
            FlurryPlugin.Init("analytics-key", false, "1.0");
            ChartboostScreenAdProvider.Instance.Configure("app-1", "sig-1");
            InmobiScreenAdProvider.Instance.Configure("im-1");
            manager = new ScreenAdManager();
            opened = closed = 0;
            manager.AdOpened += () => ++opened;
            manager.AdClosed += () => ++closed;
        }

        [TearDown]
        public void TearDown()
        {
            manager.SetProvider(null);
            AdTestSupport.ResetNetworks();
            AdTestSupport.UseRemoteSettings(null);
            ScreenAdGroups.GetEntries("", true);
            foreach (KeyValuePair<Data, object> entry in saved)
            {
                if (entry.Value is DateTime)
                    GameSettings.Instance.Set(entry.Key, (DateTime)entry.Value);
                else
                    GameSettings.Instance.Set(entry.Key, (int)entry.Value);
            }
            GameSettings.SaveIfChanged();
            PlayerPrefs.DeleteKey(ScreenAdManager.ShownBeforeKey);
            PlayerPrefs.DeleteKey(ScreenAdManager.FirstAllowedTimeKey);
            ScreenAdPlacements.SetLastShown(Interstitial, DateTime.MinValue);
        }

        static int Shows()
        {
            return TestAds.ChartboostRecord().Count(line => line.StartsWith("show "));
        }

        static string[] AdEvents()
        {
            return TestAds.AnalyticsRecord().Where(line => line.StartsWith("event ad_")).ToArray();
        }

        // The clock read just before and just after the call that took the time.
        static void AssertBetween(DateTime earliest, DateTime latest, DateTime actual, string what)
        {
            Assert.That(actual, Is.InRange(earliest, latest), what + ": " + actual.ToString("o"));
        }

        // UTC before and after entering the placement in ShowsOnceCached.
        DateTime enteredFrom, enteredTo;

        // An advertisement had been shown before: the first-show delay is over.
        static void ShownBefore()
        {
            PlayerPrefs.SetInt(ScreenAdManager.ShownBeforeKey, 1);
        }

        // The remote settings, and the groups loaded from them.
        static void UseGroups(string json)
        {
            AdTestSupport.UseRemoteSettings(json);
            ScreenAdGroups.GetEntries("", true);
        }

        // Enabled and an advertisement cached while no placement is active; whether entering placement 1
        // shows it.
        bool ShowsOnceCached()
        {
            manager.Enable();
            AdTestSupport.Frame();
            Assert.IsTrue(manager.IsAdReady());
            Assert.AreEqual(0, Shows(), "nothing without a placement");
            enteredFrom = DateTime.UtcNow;
            manager.SetPlacement(Interstitial, true);
            enteredTo = DateTime.UtcNow;
            return Shows() == 1;
        }

        [Test]
        public void TheFirstAdvertisementWaitsTwentyHoursAndThenShowsAndIsCountedInTheSavedData()
        {
            DateTime from = DateTime.Now;
            manager.Enable();
            AssertBetween(from, DateTime.Now, GameSettings.Instance.Get<DateTime>(Data.SecondTime), "the time of the choice");
            Assert.AreEqual(ScreenAdProviderNames.Chartboost, manager.Provider.Name, "the lower priority value");
            AdTestSupport.Frame();
            Assert.IsTrue(manager.IsAdReady());
            Assert.AreEqual(new[] { "event ad_status {cached: Chartboost}" }, AdEvents());
            from = DateTime.Now;
            manager.SetPlacement(Interstitial, true);
            DateTime to = DateTime.Now;
            Assert.AreEqual(ScreenAdPlacementKind.Interstitial, manager.Placement.Kind);
            Assert.AreEqual(0, Shows());
            long ticks = long.Parse(PlayerPrefs.GetString(ScreenAdManager.FirstAllowedTimeKey), CultureInfo.InvariantCulture);
            AssertBetween(from.AddHours(20.0), to.AddHours(20.0), new DateTime(ticks), "the first allowed time");

            PlayerPrefs.SetString(ScreenAdManager.FirstAllowedTimeKey, DateTime.Now.AddMinutes(-1.0).Ticks.ToString());
            from = DateTime.Now;
            manager.TryShow();
            to = DateTime.Now;
            Assert.AreEqual(1, Shows());
            Assert.AreEqual(1, PlayerPrefs.GetInt(ScreenAdManager.ShownBeforeKey, 0));
            DateTime shown = GameSettings.Instance.Get<DateTime>(Data.FirstTime);
            AssertBetween(from, to, shown, "key 12");
            Assert.AreEqual(shown, manager.Placement.LastShown, "the placement's last showing");
            Assert.AreEqual(1, GameSettings.Instance.Get<int>(Data.FirstCount));
            Assert.AreEqual(1, GameSettings.Instance.Get<int>(Data.SecondCount));
            // The network reports no shown interstitial on iOS: only the close reaches the screens.
            AdTestSupport.Frame();
            TestAds.ChartboostUserCloses();
            AdTestSupport.Frame();
            Assert.AreEqual(0, opened);
            Assert.AreEqual(1, closed);

            string dataHome = Environment.GetEnvironmentVariable("XDG_DATA_HOME");
            StringAssert.StartsWith(Application.persistentDataPath, GameSettings.FilePath);
            ChildRun run = ChildRun.Start("load", dataHome);
            Assert.AreEqual("1", run.Values["FirstCount"], run.Output);
            Assert.AreEqual("1", run.Values["SecondCount"]);
            Assert.AreEqual(shown.Ticks.ToString(CultureInfo.InvariantCulture), run.Values["FirstTime"]);
        }

        [Test]
        public void AFirstAllowedTimeThatIsNoNumberLetsTheFirstAdvertisementShowAtOnce()
        {
            PlayerPrefs.SetString(ScreenAdManager.FirstAllowedTimeKey, "soon");
            Assert.IsTrue(ShowsOnceCached());
        }

        [Test]
        public void TheDailyCapHoldsUntilTheDailyWindowEnds()
        {
            ShownBefore();
            GameSettings.Instance.Set(Data.SecondCount, 20);
            Assert.IsFalse(ShowsOnceCached());
        }

        [Test]
        public void AnEndedDailyWindowStartsBothWindowsAndCountersAgain()
        {
            ShownBefore();
            GameSettings.Instance.Set(Data.SecondCount, 20);
            GameSettings.Instance.Set(Data.FirstCount, 5);
            GameSettings.Instance.Set(Data.DailyTime, DateTime.UtcNow.AddSeconds(-1.0));
            GameSettings.Instance.Set(Data.HourlyTime, DateTime.UtcNow.AddMinutes(30.0));
            Assert.IsTrue(ShowsOnceCached());
            AssertBetween(enteredFrom.AddHours(24.0), enteredTo.AddHours(24.0), GameSettings.Instance.Get<DateTime>(Data.DailyTime),
                "key 13");
            AssertBetween(enteredFrom.AddHours(1.0), enteredTo.AddHours(1.0), GameSettings.Instance.Get<DateTime>(Data.HourlyTime),
                "key 14");
            Assert.AreEqual(1, GameSettings.Instance.Get<int>(Data.FirstCount));
            Assert.AreEqual(1, GameSettings.Instance.Get<int>(Data.SecondCount));
        }

        [Test]
        public void TheHourlyCapHoldsUntilTheHourlyWindowEnds()
        {
            ShownBefore();
            GameSettings.Instance.Set(Data.FirstCount, 5);
            Assert.IsFalse(ShowsOnceCached());
        }

        [Test]
        public void AnEndedHourlyWindowStartsAgainWithTheDailyCountKept()
        {
            ShownBefore();
            GameSettings.Instance.Set(Data.FirstCount, 5);
            GameSettings.Instance.Set(Data.SecondCount, 7);
            GameSettings.Instance.Set(Data.HourlyTime, DateTime.UtcNow.AddSeconds(-1.0));
            Assert.IsTrue(ShowsOnceCached());
            AssertBetween(enteredFrom.AddHours(1.0), enteredTo.AddHours(1.0), GameSettings.Instance.Get<DateTime>(Data.HourlyTime),
                "key 14");
            Assert.AreEqual(1, GameSettings.Instance.Get<int>(Data.FirstCount));
            Assert.AreEqual(8, GameSettings.Instance.Get<int>(Data.SecondCount));
        }

        [TestCase(-5.0, false, TestName = "5 s after the last advertisement nothing shows")]
        [TestCase(-11.0, true, TestName = "11 s after the last advertisement one shows")]
        public void TheGlobalIntervalHolds(double sinceLast, bool shows)
        {
            ShownBefore();
            GameSettings.Instance.Set(Data.FirstTime, DateTime.Now.AddSeconds(sinceLast));
            Assert.AreEqual(shows, ShowsOnceCached());
        }

        [TestCase(-30.0, false, TestName = "30 s after the placement's last advertisement nothing shows")]
        [TestCase(-61.0, true, TestName = "61 s after the placement's last advertisement one shows")]
        public void ThePlacementsRemoteIntervalHolds(double sinceLast, bool shows)
        {
            AdTestSupport.UseRemoteSettings("{\"ad_placement.Interstitial.interval\":60}");
            ShownBefore();
            ScreenAdPlacements.SetLastShown(Interstitial, DateTime.Now.AddSeconds(sinceLast));
            Assert.AreEqual(shows, ShowsOnceCached());
        }

        [Test]
        public void ARemotelyDisabledPlacementIsNotEntered()
        {
            AdTestSupport.UseRemoteSettings("{\"ad_placement.Interstitial.enabled\":false}");
            ShownBefore();
            Assert.IsFalse(ShowsOnceCached());
            Assert.AreEqual(ScreenAdPlacementKind.None, manager.Placement.Kind);
        }

        [Test]
        public void LeavingAnotherPlacementChangesNothingAndLeavingTheActiveOneStopsShowing()
        {
            manager.Enable();
            manager.SetPlacement(Interstitial, true);
            manager.SetPlacement(ScreenAdPlacements.Get(ScreenAdPlacementKind.None), false);
            Assert.AreEqual(ScreenAdPlacementKind.Interstitial, manager.Placement.Kind);
            manager.SetPlacement(Interstitial, false);
            Assert.AreEqual(ScreenAdPlacementKind.None, manager.Placement.Kind);
            AdTestSupport.Frame();
            Assert.IsTrue(manager.IsAdReady());
            Assert.AreEqual(0, Shows());
            Assert.AreEqual(DateTime.MaxValue, manager.NextAllowedTime());
        }

        // Two candidates of priority 1 weighing 100 (Chartboost) and 300 (InMobi).
        const string EvenPriorities = "{\"ad_groups\":\"default\",\"ad_groups.default.Chartboost.priority\":1," +
            "\"ad_groups.default.Chartboost.weight\":100,\"ad_groups.default.InMobi.priority\":1," +
            "\"ad_groups.default.InMobi.weight\":300}";

        string ChosenWithSeed(int seed)
        {
            manager.SetProvider(null);
            manager = new ScreenAdManager();
            NerraEngine.Random.seed = seed;
            manager.Enable();
            return manager.Provider == null ? "none" : manager.Provider.Name;
        }

        [Test]
        public void TiesAreSettledByOneDrawWalkedOverTheWeights()
        {
            UseGroups(EvenPriorities);
            HashSet<string> seen = new HashSet<string>();
            for (int seed = 1; seed <= 12; ++seed)
            {
                NerraEngine.Random.seed = seed;
                int r = NerraEngine.Random.Range(0, 400);
                // The list's order: InMobi (0..299), then Chartboost (300..399).
                string expected = r < 300 ? ScreenAdProviderNames.Inmobi : ScreenAdProviderNames.Chartboost;
                Assert.AreEqual(expected, ChosenWithSeed(seed), "seed " + seed + ", draw " + r);
                seen.Add(expected);
            }
            Assert.AreEqual(2, seen.Count, "the seeds reach both sides of the walk");
        }

        [Test]
        public void ALowerPriorityValueAlwaysWinsAndAWeightOfZeroIsNeverACandidate()
        {
            UseGroups("{\"ad_groups\":\"default\",\"ad_groups.default.Chartboost.priority\":2," +
                "\"ad_groups.default.InMobi.priority\":1,\"ad_groups.default.InMobi.weight\":1}");
            for (int seed = 1; seed <= 6; ++seed)
                Assert.AreEqual(ScreenAdProviderNames.Inmobi, ChosenWithSeed(seed));
            AdTestSupport.UseRemoteSettings("{\"ad_groups\":\"default\",\"ad_groups.default.Chartboost.weight\":0}");
            manager.Reselect(ScreenAdManager.ReasonResetMarker);
            Assert.AreEqual(ScreenAdProviderNames.Inmobi, manager.Provider.Name);
            Assert.AreEqual(new[] { ScreenAdProviderNames.Inmobi }, manager.Candidates.Select(e => e.Name).ToArray());
        }

        [Test]
        public void ACacheFailureReplacesTheProviderWhichIsNotChosenAgainUntilARebuild()
        {
            TestAds.ScriptChartboost(false, true);
            TestAds.ScriptInmobiLoad(1);
            manager.Enable();
            Assert.AreEqual(ScreenAdProviderNames.Chartboost, manager.Provider.Name);
            AdTestSupport.Frame();
            Assert.AreEqual(ScreenAdProviderNames.Inmobi, manager.Provider.Name);
            Assert.AreEqual(0, manager.LoadFailures);
            Assert.AreEqual(new[] { ScreenAdProviderNames.Inmobi }, manager.Candidates.Select(e => e.Name).ToArray());
            Assert.IsTrue(manager.CachePending, "the new provider caches at once");
            AdTestSupport.Frame();
            Assert.IsNull(manager.Provider, "no candidate is left");
            Assert.AreEqual(new[] { "event ad_status {cache_failed: Chartboost}", "event ad_status {cache_failed: InMobi}" },
                AdEvents());
            // A later refresh rebuilds the list and starts over from the best candidate.
            TestAds.ScriptChartboost(true, true);
            manager.Refresh(false, ScreenAdManager.ReasonNormal);
            Assert.AreEqual(ScreenAdProviderNames.Chartboost, manager.Provider.Name);
            AdTestSupport.Frame();
            Assert.IsTrue(manager.IsAdReady());
        }

        [Test]
        public void AnUnansweredCacheRequestIsAbandonedAtTheFirstRefreshAfterItsDeadline()
        {
            UseGroups("{\"ad_groups\":\"default\",\"ad_groups.default.Chartboost.weight\":0}");
            TestAds.ScriptInmobiLoad(2);
            manager.Enable();
            Assert.AreEqual(ScreenAdProviderNames.Inmobi, manager.Provider.Name);
            AdTestSupport.Frame();
            Assert.IsTrue(manager.CachePending);
            manager.Refresh(false, ScreenAdManager.ReasonNormal);
            Assert.IsTrue(manager.CachePending, "before the deadline the request stands");
            Assert.AreEqual(1, TestAds.InmobiRecord().Count(line => line == "load"));
            Assert.AreEqual(new string[0], AdEvents());

            // The request's 30 s have passed.
            typeof(ScreenAdManager).GetField("cacheDeadline", BindingFlags.NonPublic | BindingFlags.Instance)
                .SetValue(manager, DateTime.UtcNow.AddSeconds(-1.0));
            Assert.IsTrue(manager.CacheTimedOut());
            manager.Refresh(false, ScreenAdManager.ReasonNormal);
            Assert.AreEqual(new[] { "event ad_status {cache_timeout: InMobi}" }, AdEvents());
            Assert.AreEqual(ScreenAdProviderNames.Inmobi, manager.Provider.Name, "chosen again from the rebuilt list");
            Assert.IsTrue(manager.CachePending);
            Assert.AreEqual(2, TestAds.InmobiRecord().Count(line => line == "load"));
        }

        [Test]
        public void AChangedRemoteResetMarkerReloadsTheGroupsAtTheNextRefresh()
        {
            // Loads that fail keep the advertisement from being ready (a ready one stops every refresh).
            TestAds.ScriptChartboost(false, true);
            TestAds.ScriptInmobiLoad(2);
            manager.Enable();
            Assert.AreEqual(ScreenAdProviderNames.Chartboost, manager.Provider.Name);
            // New groups without the marker: the pending request stands and the old groups stay.
            AdTestSupport.UseRemoteSettings("{\"ad_groups\":\"default\",\"ad_groups.default.Chartboost.weight\":0}");
            manager.Refresh(false, ScreenAdManager.ReasonNormal);
            Assert.AreEqual(ScreenAdProviderNames.Chartboost, manager.Provider.Name);
            AdTestSupport.UseRemoteSettings("{\"ad_reset_marker\":5,\"ad_groups\":\"default\"," +
                "\"ad_groups.default.Chartboost.weight\":0}");
            manager.Refresh(false, ScreenAdManager.ReasonNormal);
            Assert.AreEqual(ScreenAdProviderNames.Inmobi, manager.Provider.Name);
            Assert.AreEqual(5, GameSettings.Instance.Get<int>(Data.ThirdCount));
            Assert.AreEqual(new[] { ScreenAdProviderNames.Inmobi }, manager.Candidates.Select(e => e.Name).ToArray());
            Assert.IsFalse(manager.ResetMarkerChanged());
        }

        [Test]
        public void EnableWithAnAdvertisementReadyOnlySetsTheFlag()
        {
            manager.Enable();
            AdTestSupport.Frame();
            Assert.IsTrue(manager.IsAdReady());
            manager.SetEnabled(false);
            Assert.IsFalse(manager.Enabled);
            manager.Enable();
            Assert.IsTrue(manager.Enabled);
            Assert.AreEqual(ScreenAdProviderNames.Chartboost, manager.Provider.Name);
            Assert.AreEqual(2, manager.Candidates.Count);
        }

        [Test]
        public void AClickIsReportedToAnalytics()
        {
            ShownBefore();
            Assert.IsTrue(ShowsOnceCached());
            AdTestSupport.Frame();
            TestAds.ChartboostUserClicks();
            AdTestSupport.Frame();
            Assert.AreEqual(new[] { "event ad_status {cached: Chartboost}", "event ad_clicked {placement: interstitial}" },
                AdEvents());
            Assert.AreEqual(1, closed);
        }

        [Test]
        public void ANetworkThatReportsAShownAdvertisementOpensItForTheScreens()
        {
            // The Android placeholder of network 2 turns its shown message into the event.
            TestAds.SetPlatform(11);
            UseGroups("{\"ad_groups\":\"default\",\"ad_groups.default.Chartboost.weight\":0}");
            manager.Enable();
            Assert.AreEqual(ScreenAdProviderNames.Inmobi, manager.Provider.Name);
            TestHost.QueueSendMessage("InmobiBridgeReceiver", "callback_unsentInterstitialEvent", "");
            TestHost.DrivenFrameLoop(1, 0.02f);
            Assert.AreEqual(1, opened);
            Assert.AreEqual(0, closed);
        }

        [Test]
        public void DisabledTheManagerCachesNothing()
        {
            manager.SetEnabled(false);
            manager.Refresh(true, ScreenAdManager.ReasonNormal);
            Assert.IsNotNull(manager.Provider);
            Assert.IsFalse(manager.CachePending);
            Assert.AreEqual(0, TestAds.ChartboostRecord().Count(line => line.StartsWith("cache ")));
        }
    }
}
