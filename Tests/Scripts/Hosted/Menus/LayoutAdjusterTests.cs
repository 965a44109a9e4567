using System;
using System.Collections.Generic;
using Nerra.Tests.Host;
using Nerra.Tests.Scripts.Hosted.Harness;
using NerraEngine;
using NUnit.Framework;
using Clock = Nerra.Tests.Scripts.Hosted.Harness.GameClock;

namespace Nerra.Tests.Scripts.Hosted.Menus
{
    // The offset aligner, the tall-screen adjuster and the flying value label on objects of their own under a
    // panel, driven by the clock.
    [TestFixture]
    public class LayoutAdjusterTests
    {
        TouchScene scene;
        GameObject panel;

        [SetUp]
        public void APanel()
        {
            scene = TouchScene.BeginDrawing();
            panel = scene.Add(new GameObject("Panel"));
            panel.AddComponent<UIPanel>();
        }

        [TearDown]
        public void Drop()
        {
            scene.Dispose();
        }

        GameObject Child(string name, Vector3 at)
        {
            GameObject go = new GameObject(name);
            go.transform.parent = panel.transform;
            go.transform.localPosition = at;
            go.transform.localScale = Vector3.one;
            return go;
        }

        UIWidget Widget(string name, Vector3 at, int height)
        {
            UIWidget widget = Child(name, at).AddComponent<UISpriteWidget>();
            widget.SetSize(100, height);
            return widget;
        }

        [Test]
        public void TheAlignerPlacesBothTargetsOnceAndDisablesItself()
        {
            OffsetAligner aligner = Child("Aligner", Vector3.zero).AddComponent<OffsetAligner>();
            aligner.sourceA1 = Child("A1", new Vector3(50, 30, 2)).transform;
            aligner.sourceB1 = Child("B1", new Vector3(10, 40, 1)).transform;
            aligner.target1 = Child("T1", Vector3.zero).transform;
            aligner.sourceA2 = Child("A2", new Vector3(-5, 7, 0)).transform;
            aligner.sourceB2 = Child("B2", new Vector3(5, 3, 0)).transform;
            aligner.target2 = Child("T2", Vector3.zero).transform;
            Clock.RunFor(0.1f);
            Assert.AreEqual(new Vector3(40, -10, 1), aligner.target1.localPosition);
            Assert.AreEqual(new Vector3(-10, 4, 0), aligner.target2.localPosition);
            Assert.IsFalse(aligner.enabled);
            aligner.sourceA1.localPosition = new Vector3(500, 500, 0);
            Clock.RunFor(0.1f);
            Assert.AreEqual(new Vector3(40, -10, 1), aligner.target1.localPosition, "one update only");
        }

        // Surface height (width 1024), tall: 768 pixels are a layout height of 768; 640 of 640.
        static readonly object[] Screens = { new object[] { 768, true }, new object[] { 640, false } };

        [TestCaseSource("Screens")]
        public void TheAdjusterMovesAndGrowsItsSixElementsOnlyOnATallScreen(int height, bool tall)
        {
            int width = Screen.width, heightBefore = Screen.height;
            int cachedHeight = UILayoutMetrics.activeHeight, cachedWidth = UILayoutMetrics.activeWidth;
            bool cachedLarge = UILayoutMetrics.IsLarge;
            float cachedScale = UILayoutMetrics.Scale;
            TestGraphics.ResizeMainSurface(1024, height);
            UILayoutMetrics.activeHeight = 0;
            UILayoutMetrics.activeWidth = 0;
            try
            {
                Assert.AreEqual(tall, UILayoutMetrics.IsTallScreen);
                TallScreenAdjuster adjuster = Child("Adjuster", Vector3.zero).AddComponent<TallScreenAdjuster>();
                adjuster.shiftedDown1 = Child("Down1", new Vector3(1, 100, 0)).transform;
                adjuster.shiftedDown2 = Child("Down2", new Vector3(2, -50, 0)).transform;
                adjuster.grownWidget1 = Widget("Grow1", new Vector3(3, 10, 0), 200);
                adjuster.grownWidget2 = Widget("Grow2", new Vector3(4, 0, 0), 50);
                adjuster.lowered = Child("Lowered", new Vector3(5, 300, 0)).transform;
                adjuster.grownWidget3 = Widget("Grow3", new Vector3(6, 7, 0), 10);
                Clock.RunFor(0.1f);
                int shift = tall ? 20 : 0, extra = tall ? 84 : 0;
                Assert.AreEqual(new Vector3(1, 100 - shift, 0), adjuster.shiftedDown1.localPosition);
                Assert.AreEqual(new Vector3(2, -50 - shift, 0), adjuster.shiftedDown2.localPosition);
                Assert.AreEqual(200 + extra, adjuster.grownWidget1.height);
                Assert.AreEqual(new Vector3(3, 10 + extra, 0), adjuster.grownWidget1.transform.localPosition);
                Assert.AreEqual(50 + extra, adjuster.grownWidget2.height);
                Assert.AreEqual(new Vector3(4, extra, 0), adjuster.grownWidget2.transform.localPosition);
                Assert.AreEqual(new Vector3(5, 300 - extra, 0), adjuster.lowered.localPosition);
                Assert.AreEqual(10 + extra, adjuster.grownWidget3.height);
                Assert.AreEqual(new Vector3(6, 7, 0), adjuster.grownWidget3.transform.localPosition);
                Assert.IsFalse(adjuster.enabled);
            }
            finally
            {
                TestGraphics.ResizeMainSurface(width, heightBefore);
                UILayoutMetrics.activeHeight = cachedHeight;
                UILayoutMetrics.activeWidth = cachedWidth;
                UILayoutMetrics.IsLarge = cachedLarge;
                UILayoutMetrics.Scale = cachedScale;
            }
        }

        FlyingValueLabel flying;
        UITextWidget first;
        UITextWidget second;
        Transform start;
        readonly List<string> finished = new List<string>();

        // A value label of size 40 under the panel, a start point at (-300, 0), the first target (size 30, red)
        // at (0, 200) and the second (size 20, green, pivot left) at (300, -100); started once a frame ran.
        void MakeFlight()
        {
            finished.Clear();
            GameObject go = Child("Value", new Vector3(9, 9, 0));
            UITextWidget text = go.AddComponent<UITextWidget>();
            text.fontSize = 40;
            flying = go.AddComponent<FlyingValueLabel>();
            start = Child("Start", new Vector3(-300, 0, 0)).transform;
            first = Child("First", new Vector3(0, 200, 0)).AddComponent<UITextWidget>();
            first.fontSize = 30;
            first.color = new Color(1, 0, 0, 1);
            second = Child("Second", new Vector3(300, -100, 0)).AddComponent<UITextWidget>();
            second.fontSize = 20;
            second.color = new Color(0, 1, 0, 1);
            second.SetPivot(UIPivot.Left);
            Clock.RunFor(0.1f);
        }

        [Test]
        public void StartUpHidesAndDisablesTheLabelUntilPlay()
        {
            MakeFlight();
            Assert.IsFalse(flying.gameObject.activeSelf);
            Assert.IsFalse(flying.enabled);
            Assert.AreEqual(40, flying.baseFontSize);
            Assert.AreEqual(new object[] { 1.0f, 0, -1, 1.0f, 1.0f, 0, 1 }, new object[] { flying.firstDuration,
                flying.firstEaseKind, flying.firstEaseMode, flying.pauseDuration, flying.secondDuration,
                flying.secondEaseKind, flying.secondEaseMode });
        }

        [Test]
        public void AFirstFlightOfNoDurationJumpsToTheMiddleAtFullAlphaAndBaseSize()
        {
            MakeFlight();
            flying.firstDuration = 0;
            flying.Play(start, first, second, 25, 0, () => finished.Add("done"));
            Assert.IsTrue(flying.gameObject.activeSelf);
            Assert.AreEqual("+25", flying.label.text);
            Assert.AreEqual(new Vector3(0, 200, 0), flying.transform.localPosition);
            Assert.AreEqual(new Vector3(-300, 0, 0), flying.startPoint);
            Assert.AreEqual(second.transform.localPosition, flying.endPoint);
            Assert.AreEqual(1.0f, flying.label.alpha);
            Assert.AreEqual(0.0f, first.alpha);
            Assert.AreEqual(40, flying.label.fontSize);
            Assert.AreEqual(UIPivot.Center, flying.label.pivot);
            Assert.IsEmpty(finished);
        }

        [Test]
        public void TheFlightGrowsTheValueThenTakesTheSecondLabelsSizeAndPivotAndEndsOnce()
        {
            MakeFlight();
            flying.Play(start, first, second, 3, 0, () => finished.Add("done"));
            Clock.RunFor(0.5f);
            Vector3 p = flying.transform.localPosition;
            Assert.That(p.x, Is.GreaterThan(-300).And.LessThan(0), "between start and the first label");
            Assert.That(flying.label.fontSize, Is.GreaterThan(0).And.LessThan(40));
            Assert.That(first.alpha, Is.GreaterThan(0).And.LessThan(1));
            Assert.AreEqual(1.0f - first.alpha, flying.label.alpha, 1e-4f);
            Clock.RunFor(1.0f);
            Assert.AreEqual(new Vector3(0, 200, 0), flying.transform.localPosition, "resting on the first label");
            Assert.AreEqual(40, flying.label.fontSize);
            Clock.RunFor(1.0f);
            Assert.AreEqual(UIPivot.Left, flying.label.pivot, "the second label's pivot");
            Assert.That(flying.label.fontSize, Is.InRange(20, 40));
            Assert.That(second.alpha, Is.LessThan(1));
            Clock.RunFor(1.5f);
            Assert.AreEqual(new[] { "done" }, finished.ToArray());
            Assert.IsFalse(flying.gameObject.activeSelf);
            Assert.IsFalse(flying.enabled);
            Assert.AreEqual(new Color(1, 0, 0, 1), first.color);
            Assert.AreEqual(new Color(0, 1, 0, 1), second.color);
        }

        [Test]
        public void DisablingMidFlightCallsBackOnceAndGivesBothLabelsFullAlpha()
        {
            MakeFlight();
            flying.Play(start, first, second, 3, 0, () => finished.Add("done"));
            Clock.RunFor(2.3f);
            Assert.That(second.alpha, Is.LessThan(1), "in the second flight");
            flying.enabled = false;
            Assert.AreEqual(new[] { "done" }, finished.ToArray());
            Assert.IsFalse(flying.gameObject.activeSelf);
            Assert.AreEqual(new Color(1, 0, 0, 1), first.color);
            Assert.AreEqual(new Color(0, 1, 0, 1), second.color);
            Clock.RunFor(2.0f);
            Assert.AreEqual(new[] { "done" }, finished.ToArray(), "once");
        }
    }
}
