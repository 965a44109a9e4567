using System;
using System.Collections.Generic;
using Nerra.Tests.Scripts.Hosted.Harness;
using NerraEngine;
using NUnit.Framework;

namespace Nerra.Tests.Scripts.Hosted.Menus
{
    // The rank progress panel over a user of 10 points in brackets at 0 and 100 with four steps a rank, so a
    // step is 25 points; a 200 wide fill with a glow 10 wider; fills, glows and pops of 0.5 s at frames of 0.05 s.
    [TestFixture]
    public class RankProgressPanelTests
    {
        TouchScene scene;
        RankProgressPanel panel;
        UserInformation savedUser;
        List<RankBracket> savedBrackets;
        int savedPerStep;

        [SetUp]
        public void APanel()
        {
            scene = TouchScene.BeginDrawing();
            savedUser = UserManager.CurrentUser;
            savedBrackets = CharacterDatabase.RankBrackets;
            savedPerStep = CharacterDatabase.PointsPerStep;
            CharacterDatabase.RankBrackets = new List<RankBracket> { new RankBracket(0, 0, 4), new RankBracket(100, 0, 5) };
            CharacterDatabase.PointsPerStep = 4;
            UserManager.CurrentUser = new UserInformation("u-1", null, "u", 0, new List<CharacterInformation>(), null,
                new RankData(10, 0), 0, new List<ExtendedTutorialManager.Tips>(), false);
            GameObject root = scene.Add(new GameObject("rank panel"));
            root.AddComponent<UIPanel>();
            GameObject go = new GameObject("panel");
            go.transform.parent = root.transform;
            go.SetActive(false);
            panel = go.AddComponent<RankProgressPanel>();
            panel.bar.fill = Widget("fill", go.transform, 200);
            panel.bar.glow = Widget("glow", go.transform, 210);
            panel.progressLabel = Label("progress", go.transform);
            panel.rankTitleLabel = Label("title", go.transform);
            panel.titlePopCurve = AnimationCurve.Linear(0, 2, 1, 1);
            panel.fillDuration = 0.5f;
            panel.glowDuration = 0.5f;
            panel.titlePopDuration = 0.5f;
            go.SetActive(true);
            panel.Show();
            scene.Ready();
        }

        [TearDown]
        public void End()
        {
            UserManager.CurrentUser = savedUser;
            CharacterDatabase.RankBrackets = savedBrackets;
            CharacterDatabase.PointsPerStep = savedPerStep;
            scene.Dispose();
        }

        static UIWidget Widget(string name, Transform parent, int width)
        {
            GameObject go = new GameObject(name);
            go.transform.parent = parent;
            UIWidget widget = go.AddComponent<UIWidget>();
            widget.SetSize(width, 10);
            return widget;
        }

        static UITextWidget Label(string name, Transform parent)
        {
            GameObject go = new GameObject(name);
            go.transform.parent = parent;
            return go.AddComponent<UITextWidget>();
        }

        [Test]
        public void TheBarMeasuresOnceAndClamps()
        {
            Assert.AreEqual(80, panel.bar.fill.width, "10 of 25");
            Assert.AreEqual(90, panel.bar.glow.width);
            Assert.AreEqual("10" + RankProgressPanel.Separator + "25", panel.progressLabel.text);
            panel.bar.fill.SetWidth(50);
            panel.bar.SetValue(2);
            Assert.AreEqual(1, panel.bar.Value);
            Assert.AreEqual(200, panel.bar.fill.width, "the first measurement stays");
            Assert.AreEqual(210, panel.bar.glow.width);
            panel.bar.SetValue(-1);
            Assert.AreEqual(0, panel.bar.Value);
            Assert.LessOrEqual(panel.bar.fill.width, 2, "as narrow as a widget gets");
            Assert.AreEqual(10, panel.bar.glow.width);
        }

        static readonly object[] Gains =
        {
            // gain, value after, consumed, completed
            new object[] { -5, 0.4f, 0, false },
            new object[] { 5, 0.6f, 5, false },
            new object[] { 15, 1.0f, 15, true },
            new object[] { 40, 1.0f, 15, true },
        };

        [TestCaseSource("Gains")]
        public void AGainFillsGlowsAndReports(int gain, float after, int consumed, bool completed)
        {
            List<string> done = new List<string>();
            panel.AnimateGain(gain, (n, full) => done.Add(n + " " + full));
            Harness.GameClock.RunFor(0.55f);
            Assert.AreEqual(after, panel.bar.Value, 1e-5f, "filled");
            CollectionAssert.IsEmpty(done, "the glow still runs");
            Assert.That(panel.bar.Alpha, Is.GreaterThan(0.1f), "the glow starts bright");
            Harness.GameClock.RunFor(0.25f);
            Assert.That(panel.bar.Alpha, Is.GreaterThan(0.8f), "bright at mid-time");
            Harness.GameClock.RunFor(0.35f);
            CollectionAssert.AreEqual(new[] { consumed + " " + completed }, done);
            Assert.AreEqual(0, panel.bar.Alpha);
            Assert.AreEqual((completed ? 25 : 10 + Math.Max(0, gain)) + RankProgressPanel.Separator + "25",
                panel.progressLabel.text);
        }

        [Test]
        public void OnlyAnAnimatedChangeOfTitlePopsIt()
        {
            RankData record = UserManager.CurrentUser.rank;
            string title = RankTable.GetRankTitle(record.GetCurrentRank().Cycle);
            Assert.AreEqual(title, panel.rankTitleLabel.text);
            panel.rankTitleLabel.SetText("old");
            panel.Refresh(record);
            Harness.GameClock.Step();
            Assert.AreEqual(Vector3.one, panel.rankTitleLabel.transform.localScale, "a refresh never pops");
            panel.RefreshAnimated(record);
            Harness.GameClock.Step();
            Assert.AreEqual(Vector3.one, panel.rankTitleLabel.transform.localScale, "the same title does not pop");
            panel.rankTitleLabel.SetText("old");
            panel.RefreshAnimated(record);
            Harness.GameClock.Step();
            Assert.That(panel.rankTitleLabel.transform.localScale.x, Is.GreaterThan(1.5f), "popping");
            Assert.That(panel.rankTitleLabel.alpha, Is.LessThan(0.5f));
            Harness.GameClock.RunFor(0.6f);
            Assert.AreEqual(Vector3.one, panel.rankTitleLabel.transform.localScale);
            Assert.AreEqual(1, panel.rankTitleLabel.alpha);
            Assert.AreEqual(title, panel.rankTitleLabel.text);
        }
    }
}
