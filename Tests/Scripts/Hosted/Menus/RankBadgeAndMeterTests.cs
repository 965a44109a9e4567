using System.Collections.Generic;
using System.Reflection;
using Nerra.Tests.Host;
using Nerra.Tests.Scripts.Hosted.Harness;
using Nerra.Tests.Scripts.Hosted.UI;
using NerraEngine;
using NUnit.Framework;
using Vintar.Plugins.Flurry;

namespace Nerra.Tests.Scripts.Hosted.Menus
{
    // The rank badge over a rank list of five brackets 100 points apart (tiers 0 to 4) with five steps per rank,
    // the analytics stand-in recording; frames of 0.25 s at game speed 1.
    [TestFixture]
    public class RankBadgeTests : UISceneFixture
    {
        GameIsolation isolation;
        RankBadge badge;
        RankData record;

        [SetUp]
        public void ABadge()
        {
            GameSpeedManager.SetSpeed(1.0f);
            Time.timeScale = 1.0f;
            isolation = GameIsolation.Begin();
            CharacterDatabase.RankBrackets = new List<RankBracket>();
            for (int i = 0; i < 5; ++i)
                CharacterDatabase.RankBrackets.Add(new RankBracket(100 * i, i, 0));
            CharacterDatabase.StepsPerTier = 5;
            record = new RankData(0, 0);
            UserManager.CurrentUser.rank = record;
            TestAds.Reset();
            TestAnalytics.Forget();
            FlurryPlugin.Init("key", false, "");

            UIPanel panel = Add<UIPanel>("badge panel", null);
            GameObject root = Make("badge", panel.transform);
            badge = root.AddComponent<RankBadge>();
            badge.rankFrame = Add<UIWidget>("frame", root.transform);
            badge.glow = Add<UIWidget>("glow", root.transform);
            badge.glow.alpha = 0;
            badge.topRankMarker = Make("top marker", root.transform);
            badge.highlightMarker = Make("highlight marker", root.transform);
            badge.picture = Add<UITextureWidget>("picture", root.transform);
            TestHost.DrivenFrameLoop(2, 0.25f);
        }

        [TearDown]
        public void Restore()
        {
            TestAds.Reset();
            TestAnalytics.Forget();
            isolation.Dispose();
        }

        string[] RankEvents()
        {
            List<string> events = new List<string>();
            foreach (string line in TestAds.AnalyticsRecord())
                if (line.StartsWith("event " + AnalyticsEvents.RankShown))
                    events.Add(line);
            return events.ToArray();
        }

        [Test]
        public void ShowingAppliesTheRanksColourMarkersAndTheUsersPicture()
        {
            record.points = 250;
            badge.Show();
            Assert.AreEqual(2, badge.rank);
            Assert.AreEqual(RankTable.Entries[2].GetColor(), badge.rankFrame.color);
            Assert.AreEqual(192 / 255f, badge.rankFrame.color.r, 1e-5f, "0xC0C0C0FF");
            Assert.AreEqual(1, badge.rankFrame.color.a, 1e-5f);
            Assert.IsFalse(badge.isTopRank);
            Assert.IsFalse(badge.topRankMarker.activeSelf);
            Assert.IsFalse(badge.highlightMarker.activeSelf);
            Assert.AreSame(UserManager.CurrentUser.GetAvatar(), badge.picture.mainTexture);
            Assert.IsEmpty(RankEvents(), "showing reports nothing");
            Assert.AreEqual(0, badge.glow.alpha);
        }

        [Test]
        public void TheTopRankShowsBothMarkersAndTheHighlightFlagOnlyAddsToIt()
        {
            record.points = 420;
            badge.Show();
            Assert.AreEqual(4, badge.rank);
            Assert.IsTrue(badge.isTopRank, "4 + 1 is five steps per rank");
            Assert.IsTrue(badge.topRankMarker.activeSelf);
            Assert.IsTrue(badge.highlightMarker.activeSelf);
            badge.SetHighlight(false);
            Assert.IsTrue(badge.highlightMarker.activeSelf, "kept at the top rank");
            record.points = 150;
            badge.UpdateRank(record);
            Assert.IsFalse(badge.topRankMarker.activeSelf);
            Assert.IsFalse(badge.highlightMarker.activeSelf);
            badge.SetHighlight(true);
            Assert.IsTrue(badge.highlightMarker.activeSelf);
            Assert.IsFalse(badge.topRankMarker.activeSelf);
        }

        [Test]
        public void ANewRankGlowsQuadraticallyInGameTimeAndIsReportedOnce()
        {
            badge.Show();
            record.points = 120;
            badge.UpdateRank(record);
            float[] expected = { 1, 0.5625f, 0.25f, 0.0625f, 0 };
            for (int i = 0; i < expected.Length; ++i)
            {
                Assert.AreEqual(expected[i], badge.glow.alpha, 1e-5f, "alpha after " + i + " frames");
                TestHost.DrivenFrameLoop(1, 0.25f);
            }
            Assert.AreEqual(0, badge.glow.alpha);
            Assert.AreEqual(RankTable.GetColor(1), badge.rankFrame.color);
            string[] events = RankEvents();
            Assert.AreEqual(1, events.Length);
            Assert.AreEqual("event " + AnalyticsEvents.RankShown + " {" + RankBadge.RankParameter + ": " +
                RankTable.GetRankTitle(0) + RankTable.GetName(record.GetStepNumber()) + "}", events[0]);
            StringAssert.EndsWith(RankTable.GetName(record.GetStepNumber()) + "}", events[0], "title, then the milestone");

            // The same rank again: no colour change, no report, no glow.
            badge.rankFrame.color = new Color(1, 0, 1, 1);
            record.points = 130;
            badge.UpdateRank(record);
            TestHost.DrivenFrameLoop(1, 0.25f);
            Assert.AreEqual(new Color(1, 0, 1, 1), badge.rankFrame.color);
            Assert.AreEqual(0, badge.glow.alpha);
            Assert.AreEqual(1, RankEvents().Length);
        }

        [Test]
        public void TheGlowStopsWithTheGameSpeedAndHidingPutsItOut()
        {
            badge.Show();
            record.points = 320;
            badge.UpdateRank(record);
            GameSpeedManager.SetSpeed(0.0f);
            try
            {
                TestHost.DrivenFrameLoop(3, 0.25f);
                Assert.AreEqual(1, badge.glow.alpha, 1e-5f, "no game time passed");
            }
            finally
            {
                GameSpeedManager.SetSpeed(1.0f);
            }
            TestHost.DrivenFrameLoop(1, 0.25f);
            Assert.AreEqual(0.5625f, badge.glow.alpha, 1e-5f);
            badge.Hide();
            Assert.AreEqual(0, badge.glow.alpha);
            Assert.IsFalse(badge.gameObject.activeSelf);
        }

        [Test]
        public void AChangeWhileHiddenIsAppliedAtShowWithoutGlowOrReport()
        {
            badge.Show();
            badge.Hide();
            record.points = 220;
            badge.UpdateRank(record);
            Assert.AreEqual(0, badge.rank, "nothing while hidden");
            badge.Show();
            Assert.AreEqual(2, badge.rank);
            Assert.AreEqual(RankTable.GetColor(2), badge.rankFrame.color);
            TestHost.DrivenFrameLoop(1, 0.25f);
            Assert.AreEqual(0, badge.glow.alpha);
            Assert.IsEmpty(RankEvents());
        }

        [Test]
        public void RanksBeyondTheTableTakeItsLastColourAndTheFirstRefreshAlwaysApplies()
        {
            Assert.AreEqual(-1, badge.rank);
            Assert.IsTrue(badge.Refresh(record), "rank 0 differs from none");
            Assert.IsFalse(badge.Refresh(record));
            Assert.AreEqual(RankTable.Entries[RankTable.Entries.Length - 1].GetColor(), RankTable.GetColor(40));
            Assert.AreEqual(RankTable.Entries[0].GetColor(), RankTable.GetColor(-3));
        }
    }

    // The meter panel: its bars, its markers and its countdown in frames of 0.5 s at game speed 1.
    [TestFixture]
    public class MeterPanelTests : UISceneFixture
    {
        MeterPanel meter;
        GameObject barGroup;
        GameObject countdownGroup;

        [SetUp]
        public void APanel()
        {
            GameSpeedManager.SetSpeed(1.0f);
            Time.timeScale = 1.0f;
            UIPanel panel = Add<UIPanel>("meter panel", null);
            GameObject root = Make("meter", panel.transform);
            meter = root.AddComponent<MeterPanel>();
            barGroup = Make("bars", root.transform);
            countdownGroup = Make("countdown", root.transform);
            meter.barsAnchor = Add<UIWidget>("bars anchor", barGroup.transform);
            meter.firstBar = Add<UIWidget>("first bar", barGroup.transform);
            meter.secondBar = Add<UIWidget>("second bar", barGroup.transform);
            meter.countdownAnchor = Add<UIWidget>("countdown anchor", countdownGroup.transform);
            meter.countdownFill = Add<UISpriteWidget>("ring", countdownGroup.transform);
            TestHost.DrivenFrameLoop(2, 0.25f);
        }

        [TearDown]
        public void SpeedBack()
        {
            GameSpeedManager.SetSpeed(1.0f);
        }

        List<GameObject> Markers(int count, Transform parent)
        {
            List<GameObject> markers = new List<GameObject>();
            for (int i = 0; i < count; ++i)
            {
                UIWidget w = Add<UIWidget>("marker " + i, parent);
                w.color = Color.green;
                markers.Add(w.gameObject);
            }
            return markers;
        }

        [Test]
        public void BarsAreTheirShareOf286TruncatedAndClampedToTheUnitRangeAndEmptyForNoNumber()
        {
            float[] values = { 1.5f, 1, 0.5f, 0.333f, 0.001f, 0, -1, float.NaN, float.PositiveInfinity, float.NegativeInfinity };
            int[] heights = { 286, 286, 143, 95, 0, 0, 0, 0, 0, 0 };
            for (int i = 0; i < values.Length; ++i)
                Assert.AreEqual(heights[i], MeterPanel.BarHeight(values[i]), "value " + values[i]);
            meter.SetFirstBar(1.5f);
            Assert.AreEqual(286, meter.firstBar.height);
            meter.SetFirstBar(0.333f);
            Assert.AreEqual(95, meter.firstBar.height);
            meter.SetFirstBar(-1);
            Assert.AreEqual(meter.firstBar.minHeight, meter.firstBar.height, "0, then the widget's own minimum");
        }

        [Test]
        public void TheSecondBarAddsToTheFirstAndTheFirstAloneHidesTheSecond()
        {
            meter.SetFirstBar(0.5f);
            Assert.IsTrue(meter.firstBar.enabled);
            Assert.IsFalse(meter.secondBar.enabled);
            meter.SetSecondBar(0.25f);
            Assert.IsTrue(meter.firstBar.enabled, "kept");
            Assert.IsTrue(meter.secondBar.enabled);
            Assert.AreEqual(71, meter.secondBar.height);
            Assert.AreEqual(143, meter.firstBar.height);
            meter.SetFirstBar(0.75f);
            Assert.IsFalse(meter.secondBar.enabled);
            Assert.AreEqual(214, meter.firstBar.height);
        }

        [Test]
        public void OneMarkerShowsRedTheOthersBlackAndAnIndexOutsideBlacksThemAll()
        {
            meter.markers.AddRange(Markers(5, meter.transform));
            meter.HighlightMarker(2);
            for (int i = 0; i < 5; ++i)
                Assert.AreEqual(i == 2 ? new Color(1, 0, 0, 1) : new Color(0, 0, 0, 1),
                    meter.markers[i].GetComponent<UIWidget>().color, "marker " + i);
            foreach (int outside in new[] { 5, -1 })
            {
                meter.HighlightMarker(outside);
                foreach (GameObject marker in meter.markers)
                    Assert.AreEqual(new Color(0, 0, 0, 1), marker.GetComponent<UIWidget>().color, "index " + outside);
            }
        }

        [Test]
        public void ShowingResetsToTheBarsAndHidingDestroysTheMarkers()
        {
            meter.SetFirstBar(1);
            meter.SetSecondBar(1);
            countdownGroup.SetActive(true);
            barGroup.SetActive(false);
            meter.Show();
            Assert.IsTrue(barGroup.activeSelf);
            Assert.IsFalse(countdownGroup.activeSelf);
            Assert.AreEqual(meter.firstBar.minHeight, meter.firstBar.height);
            Assert.IsTrue(meter.secondBar.enabled, "the reset ends with the second bar");
            List<GameObject> markers = Markers(3, meter.transform);
            meter.markers.AddRange(markers);
            meter.Hide();
            Assert.IsEmpty(meter.markers);
            TestHost.DrivenFrameLoop(1, 0.25f);
            foreach (GameObject marker in markers)
                Assert.IsTrue(marker == null, "destroyed");
            meter.Show();
            Assert.IsEmpty(meter.markers);
        }

        // Game time of 0.5 s a frame: frames of 0.25 s at game speed 2.
        [Test]
        public void TheCountdownDecrementsBeforeEachFillAndLeavesItsGroupShown()
        {
            meter.Show();
            GameSpeedManager.SetSpeed(2.0f);
            TestHost.DrivenFrameLoop(1, 0.25f);
            meter.StartCoroutine(meter.RunCountdown(2));
            Assert.IsTrue(countdownGroup.activeSelf);
            float[] expected = { 0.75f, 0.5f, 0.25f, 0, 0 };
            for (int i = 0; i < expected.Length; ++i)
            {
                Assert.AreEqual(expected[i], meter.countdownFill.fillFraction, 1e-5f, "fill after " + i + " frames");
                TestHost.DrivenFrameLoop(1, 0.25f);
            }
            GameSpeedManager.SetSpeed(1.0f);
            Assert.IsTrue(countdownGroup.activeSelf, "left shown");
            Assert.IsTrue(barGroup.activeSelf, "the panel leaves the bars to the owner");
            meter.ResetBars();
            Assert.IsFalse(countdownGroup.activeSelf);
        }

        [Test]
        public void ACountdownOfNoTimeEndsEmptyAtOnce()
        {
            meter.Show();
            meter.countdownFill.fillFraction = 1;
            meter.StartCoroutine(meter.RunCountdown(0));
            Assert.AreEqual(0, meter.countdownFill.fillFraction);
        }
    }
}
