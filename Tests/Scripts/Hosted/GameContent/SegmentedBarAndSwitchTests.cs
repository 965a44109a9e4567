using System.Collections.Generic;
using Nerra.Tests.Host;
using Nerra.Tests.Scripts.Hosted.UI;
using NerraEngine;
using NUnit.Framework;

namespace Nerra.Tests.Scripts.Hosted.GameContent
{
    // The three-part bar laid out from where its parts were placed.
    [TestFixture]
    public class SegmentedProgressBarTests : UISceneFixture
    {
        UIWidget Part(string name, Transform parent, float x, int width)
        {
            UIWidget w = Add<UIWidget>(name, parent);
            w.pivot = UIPivot.BottomLeft;
            w.transform.localPosition = new Vector3(x, 0, 0);
            w.SetSize(width, 10);
            return w;
        }

        SegmentedProgressBar Bar()
        {
            Transform root = Add<UIPanel>("bar root", null).transform;
            SegmentedProgressBar bar = Add<SegmentedProgressBar>("bar", root);
            bar.startPart = Part("start", bar.transform, 0, 20);
            bar.middlePart = Part("middle", bar.transform, 20, 100);
            bar.endPart = Part("end", bar.transform, 120, 20);
            return bar;
        }

        // Shown parts with their widths; a hidden part as "-".
        static string Shown(SegmentedProgressBar bar)
        {
            var parts = new List<string>();
            foreach (UIWidget w in new[] { bar.startPart, bar.middlePart, bar.endPart })
                parts.Add(w.enabled ? w.width.ToString() : "-");
            return string.Join(" ", parts.ToArray());
        }

        [TestCase(0.5f, "20 50 -")]
        [TestCase(0.0f, "- - -")]
        [TestCase(1.0f, "20 100 20")]
        [TestCase(1.7f, "20 100 20")]
        [TestCase(-0.3f, "- - -")]
        [TestCase(0.1f, "14 - -")]
        [TestCase(0.9f, "20 100 6")]
        public void TheFillShowsAndCutsThePartsItReaches(float progress, string expected)
        {
            SegmentedProgressBar bar = Bar();
            bar.Setup();
            Assert.AreEqual(140, bar.totalLength);
            bar.SetProgress(progress);
            Assert.AreEqual(expected, Shown(bar));
            Assert.AreEqual(Mathf.Clamp01(progress), bar.GetProgress());
            Assert.AreEqual(new Vector3(20, 0, 0), bar.middlePart.transform.localPosition, "parts never move");
            Assert.AreEqual(new Vector3(120, 0, 0), bar.endPart.transform.localPosition);
        }

        [Test]
        public void AValueSetBeforeStartIsLaidOutAtStartWithTheFirstGeometryKept()
        {
            SegmentedProgressBar bar = Bar();
            bar.SetProgress(0.5f);
            Assert.AreEqual("20 100 20", Shown(bar), "nothing laid out before start");
            TestHost.DrivenFrameLoop(1, 0.02f);
            Assert.IsTrue(bar.ready);
            Assert.AreEqual("20 50 -", Shown(bar));
            // Captured once: the middle's cut width is not taken as its full width again.
            bar.Setup();
            bar.SetProgress(1.0f);
            Assert.AreEqual("20 100 20", Shown(bar));
        }
    }

    // The two-position switch over the input hooks of its body and its thumb.
    [TestFixture]
    public class UISwitchTests : UISceneFixture
    {
        readonly List<UISwitch.ThumbPosition> notified = new List<UISwitch.ThumbPosition>();

        UISwitch Switch(Vector3 thumbAt, UISwitch.Direction direction)
        {
            notified.Clear();
            UISwitch s = Add<UISwitch>("switch", null);
            s.direction = direction;
            s.thumb = Make("thumb", s.transform);
            s.thumb.transform.localPosition = thumbAt;
            s.SetCallback(notified.Add);
            return s;
        }

        static UIInputHooks Hooks(GameObject go)
        {
            return go.GetComponent<UIInputHooks>();
        }

        static float ThumbX(UISwitch s)
        {
            return s.thumb.transform.localPosition.x;
        }

        [Test]
        public void StartDerivesTheEndsFromTheThumbAndPlacesItAtTheSecond()
        {
            UISwitch s = Switch(new Vector3(-40, 5, 0), UISwitch.Direction.Horizontal);
            TestHost.DrivenFrameLoop(1, 0.02f);
            Assert.AreEqual(new Vector3(-40, 5, 0), s.firstPosition);
            Assert.AreEqual(new Vector3(0, 5, 0), s.secondPosition);
            Assert.AreEqual(new Vector2(-20, 5), s.threshold);
            Assert.AreEqual(new Vector3(0, 5, 0), s.thumb.transform.localPosition);
            Assert.AreEqual(UISwitch.ThumbPosition.Second, s.position);
            Assert.IsTrue(s.initialized);
            Assert.IsFalse(s.enabled, "no per-frame work after set-up");
            CollectionAssert.IsEmpty(notified);
        }

        [Test]
        public void AVerticalSwitchHasItsFirstEndAtTheTop()
        {
            UISwitch s = Switch(new Vector3(3, -30, 0), UISwitch.Direction.Vertical);
            s.SetPosition(UISwitch.ThumbPosition.First);
            Assert.AreEqual(new Vector3(3, -30, 0), s.thumb.transform.localPosition, "not moved before start");
            s.Setup();
            Assert.AreEqual(new Vector3(3, 0, 0), s.firstPosition);
            Assert.AreEqual(new Vector3(3, -30, 0), s.secondPosition);
            Assert.AreEqual(new Vector2(3, -15), s.threshold);
            Assert.AreEqual(new Vector3(3, 0, 0), s.thumb.transform.localPosition, "the stored first end");
        }

        [Test]
        public void ATapOnTheBodyOrTheThumbTogglesWithOneNotification()
        {
            UISwitch s = Switch(new Vector3(-40, 0, 0), UISwitch.Direction.Horizontal);
            s.Setup();
            Hooks(s.gameObject).NotifyClick();
            Assert.AreEqual(-40, ThumbX(s));
            CollectionAssert.AreEqual(new[] { UISwitch.ThumbPosition.First }, notified);
            Hooks(s.thumb).NotifyPress(true);
            Hooks(s.thumb).NotifyPress(false);
            Assert.AreEqual(0, ThumbX(s));
            CollectionAssert.AreEqual(new[] { UISwitch.ThumbPosition.First, UISwitch.ThumbPosition.Second }, notified);
            s.Toggle();
            s.SetPosition(UISwitch.ThumbPosition.Second);
            Assert.AreEqual(2, notified.Count, "toggles and sets from code do not notify");
        }

        [Test]
        public void ADragIsClampedToTheEndsAndTheReleaseSnapsAndNotifiesTwice()
        {
            UISwitch s = Switch(new Vector3(-40, 0, 0), UISwitch.Direction.Horizontal);
            s.Setup();
            UIInputHooks thumb = Hooks(s.thumb);
            thumb.NotifyPress(true);
            thumb.NotifyDrag(new Vector2(30, 7));
            Assert.AreEqual(new Vector3(0, 0, 0), s.thumb.transform.localPosition);
            thumb.NotifyDrag(new Vector2(-10, 0));
            Assert.AreEqual(0, ThumbX(s), "still past the second end");
            Assert.AreEqual(new Vector3(20, 0, 0), s.dragPosition, "the drag itself is not clamped, and only along x");
            thumb.NotifyPress(false);
            Assert.AreEqual(0, ThumbX(s));
            CollectionAssert.AreEqual(new[] { UISwitch.ThumbPosition.Second, UISwitch.ThumbPosition.Second }, notified);

            // Dragged to between the ends, then released on either side of the threshold or on it.
            object[][] cases =
            {
                new object[] { -25.0f, UISwitch.ThumbPosition.First, -40.0f },
                new object[] { -20.0f, UISwitch.ThumbPosition.Second, 0.0f },
                new object[] { -80.0f, UISwitch.ThumbPosition.First, -40.0f },
            };
            foreach (object[] c in cases)
            {
                notified.Clear();
                thumb.NotifyPress(true);
                thumb.NotifyDrag(new Vector2((float)c[0] - ThumbX(s), 0));
                Assert.AreEqual(Mathf.Max((float)c[0], -40), ThumbX(s), "during the drag to " + c[0]);
                thumb.NotifyPress(false);
                Assert.AreEqual((float)c[2], ThumbX(s), "released at " + c[0]);
                CollectionAssert.AreEqual(new[] { c[1], c[1] }, notified, "released at " + c[0]);
                Assert.IsFalse(s.dragging);
            }
        }

        [Test]
        public void AThumbOnTheAxisHasBothEndsThere()
        {
            UISwitch s = Switch(Vector3.zero, UISwitch.Direction.Horizontal);
            s.Setup();
            s.Toggle();
            Assert.AreEqual(Vector3.zero, s.thumb.transform.localPosition);
            s.Toggle();
            Assert.AreEqual(Vector3.zero, s.thumb.transform.localPosition);
        }
    }
}
