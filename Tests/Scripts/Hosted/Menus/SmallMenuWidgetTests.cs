using System.Collections.Generic;
using Nerra.Tests.Scripts.Hosted.Harness;
using NerraEngine;
using NUnit.Framework;
using Clock = Nerra.Tests.Scripts.Hosted.Harness.GameClock;

namespace Nerra.Tests.Scripts.Hosted.Menus
{
    // The caption button, the toast, the widget overlay and the burst under the icon list's rig; frames of
    // 0.05 s at game speed 1; taps by a finger on the shell's surface.
    [TestFixture]
    public class SmallMenuWidgetTests
    {
        TouchScene scene;
        GameObject rig;
        float savedScale;
        int savedHeight;
        readonly List<string> clicks = new List<string>();

        [SetUp]
        public void ARig()
        {
            scene = TouchScene.Begin();
            savedScale = UILayoutMetrics.Scale;
            savedHeight = UILayoutMetrics.activeHeight;
            rig = CharacterIconListTests.MakeRig(scene.Made);
            clicks.Clear();
        }

        [TearDown]
        public void DropRig()
        {
            UILayoutMetrics.Scale = savedScale;
            UILayoutMetrics.activeHeight = savedHeight;
            scene.Dispose();
        }

        static GameObject Child(GameObject parent, string name, Vector3 at)
        {
            GameObject go = new GameObject(name);
            go.layer = CharacterIconListTests.Layer;
            go.transform.parent = parent.transform;
            go.transform.localPosition = at;
            go.transform.localScale = Vector3.one;
            return go;
        }

        CaptionButton Caption()
        {
            GameObject root = Child(rig, "caption button", Vector3.zero);
            CaptionButton b = root.AddComponent<CaptionButton>();
            b.button = Child(root, "button", new Vector3(-200, 30, 4));
            b.button.AddComponent<BoxCollider>().size = new Vector3(80, 40, 1);
            b.captionLabel = Child(b.button, "caption", Vector3.zero).AddComponent<UITextWidget>();
            b.noCaptionMarker = Child(b.button, "no caption", Vector3.zero);
            return b;
        }

        static readonly object[] Widths =
        {
            new object[] { 979.0f, new Vector3(-215, 30, 0) },
            new object[] { 980.0f, new Vector3(-200, 30, 4) },
        };

        [TestCaseSource("Widths")]
        public void ANarrowScreenMovesTheCaptionButtonLeft(float width, Vector3 at)
        {
            CaptionButton b = Caption();
            ActionButtonBarTests.ScaledWidth(width);
            b.Initialize();
            Assert.AreEqual(at, b.button.transform.localPosition);
        }

        [Test]
        public void NumberZeroShowsTheMarkerAndAnyOtherTheLocalisedCaption()
        {
            CaptionButton b = Caption();
            scene.Ready();
            b.Show(go => clicks.Add("first"), 0);
            Assert.IsTrue(b.noCaptionMarker.activeSelf);
            Assert.IsFalse(b.captionLabel.gameObject.activeSelf);
            b.Show(go => clicks.Add("second " + go.name), (int)TextId.ChallengeStatusWon);
            Assert.IsFalse(b.noCaptionMarker.activeSelf);
            Assert.IsTrue(b.captionLabel.gameObject.activeSelf);
            Assert.AreEqual(LocalizedText.Get(TextId.ChallengeStatusWon), b.captionLabel.text);
            GameTouches.Tap(b.button);
            CollectionAssert.AreEqual(new[] { "second button" }, clicks, "the later callback replaced the first");
        }

        ToastPopup Toast()
        {
            GameObject root = Child(rig, "toast", Vector3.zero);
            ToastPopup t = root.AddComponent<ToastPopup>();
            t.icon = Child(root, "icon", new Vector3(0, 3, 1)).AddComponent<UIWidget>();
            t.icon.SetSize(40, 40);
            t.label = Child(root, "label", new Vector3(0, 5, 2)).AddComponent<UITextWidget>();
            t.label.SetSize(100, 30);
            t.background = Child(root, "background", Vector3.zero).AddComponent<UIWidget>();
            t.background.SetSize(10, 50);
            t.tapTarget = Child(root, "tap", Vector3.zero);
            t.tapTarget.AddComponent<BoxCollider>().size = new Vector3(160, 50, 1);
            t.gap = 10;
            t.padding = 8;
            t.Initialize();
            return t;
        }

        [Test]
        public void TheToastCentresIconAndTextAndFitsItsBackground()
        {
            ToastPopup t = Toast();
            Assert.IsFalse(t.gameObject.activeSelf, "hidden once initialised");
            scene.Ready();
            Vector3 at = rig.transform.TransformPoint(new Vector3(30, -20, 0));
            t.Show("Hello", at);
            Assert.IsTrue(t.gameObject.activeSelf);
            Assert.AreEqual("Hello", t.label.text);
            Assert.AreEqual(at, t.transform.position);
            Assert.AreEqual(100, t.label.width, "the fixture's text width");
            Assert.AreEqual(new Vector3(-75, 3, 1), t.icon.transform.localPosition);
            Assert.AreEqual(new Vector3(75, 5, 2), t.label.transform.localPosition);
            Assert.AreEqual(166, t.background.width);
            GameTouches.Tap(t.tapTarget);
            Assert.IsFalse(t.gameObject.activeSelf, "a tap hides it");
        }

        [Test]
        public void ALaterShowRestartsTheWaitBeforeTheToastHidesItself()
        {
            ToastPopup t = Toast();
            scene.Ready();
            t.Show("one", Vector3.zero);
            Clock.RunFor(0.5f);
            t.Show("two", Vector3.zero);
            Clock.RunFor(0.9f);
            Assert.IsTrue(t.gameObject.activeSelf, "1.4 s after the first, 0.9 s after the second");
            Clock.RunFor(0.2f);
            Assert.IsFalse(t.gameObject.activeSelf, "1.1 s after the second");
        }

        static readonly object[] Offsets =
        {
            new object[] { 10, new[] { 0, 2 }, new[] { 9, 11 } },
            new object[] { 1, new[] { 0, 5 }, new[] { 0, 5 } },
            new object[] { 0, new[] { 3, 4 }, new[] { 2, 3 } },
        };

        [TestCaseSource("Offsets")]
        public void OffsetDepthsKeepsTheOverlaysOrderOneBelowTheTarget(int target, int[] depths, int[] shifted)
        {
            WidgetOverlay o = Child(rig, "overlay", Vector3.zero).AddComponent<WidgetOverlay>();
            UIWidget a = Child(o.gameObject, "a", Vector3.zero).AddComponent<UIWidget>();
            UIWidget b = Child(a.gameObject, "b", Vector3.zero).AddComponent<UIWidget>();
            a.SetDepth(depths[0]);
            b.SetDepth(depths[1]);
            UIWidget t = Child(rig, "target", Vector3.zero).AddComponent<UIWidget>();
            t.SetDepth(target);
            o.OffsetDepths(t);
            Assert.AreEqual(shifted, new[] { a.depth, b.depth });
        }

        [Test]
        public void ShowOverTakesTheTargetsSizePivotAndLayerAtItsOwnOrigin()
        {
            GameObject other = Child(rig, "other parent", new Vector3(50, 50, 0));
            UIWidget target = Child(other, "target", new Vector3(7, 8, 0)).AddComponent<UIWidget>();
            target.SetSize(120, 34);
            target.SetPivot(UIPivot.TopLeft);
            target.gameObject.layer = 12;
            GameObject root = Child(target.gameObject, "overlay", new Vector3(3, 4, 5));
            root.SetActive(false);
            UIWidget own = root.AddComponent<UIWidget>();
            WidgetOverlay o = root.AddComponent<WidgetOverlay>();
            GameObject inner = Child(root, "inner", Vector3.zero);
            o.ShowOver(target);
            Assert.IsTrue(root.activeSelf);
            Assert.AreSame(own, o.ownWidget);
            Assert.AreEqual(120, own.width);
            Assert.AreEqual(34, own.height);
            Assert.AreEqual(UIPivot.TopLeft, own.pivot);
            Assert.AreEqual(12, root.layer);
            Assert.AreEqual(12, inner.layer);
            Assert.AreEqual(Vector3.zero, root.transform.localPosition);
        }

        BurstFlash Burst(out UIWidget w)
        {
            GameObject root = Child(rig, "burst", Vector3.zero);
            BurstFlash b = root.AddComponent<BurstFlash>();
            w = Child(root, "flash", Vector3.zero).AddComponent<UIWidget>();
            b.widgets = new[] { w };
            b.tint = new Color(0, 0, 1, 1);
            b.Initialize();
            return b;
        }

        [Test]
        public void ABurstShrinksInOneStepOfAFifthFadesInTwoAndHides()
        {
            UIWidget w;
            BurstFlash b = Burst(out w);
            scene.Ready();
            b.Show();
            Assert.AreEqual(new Color(0, 0, 1, 0.8f), w.color, "the scene's tint for the first burst");
            Assert.AreEqual((Color)BurstFlash.LaterTint, b.tint);
            Assert.AreEqual(Vector3.one * 200, b.transform.localScale);
            string[] expected = { "40 0.8", "40 0.8", "40 0.4", "40 0" };
            List<string> seen = new List<string>();
            for (int i = 0; i < expected.Length && b.gameObject.activeSelf; ++i)
            {
                Clock.Step();
                seen.Add(b.transform.localScale.x + " " + w.alpha);
            }
            CollectionAssert.AreEqual(expected, seen);
            Assert.IsFalse(b.gameObject.activeSelf, "hidden at the fade's end");
        }

        [Test]
        public void ASecondBurstRestartsFrom200InTheLaterTintAndRecolouringLeavesTheTint()
        {
            UIWidget w;
            BurstFlash b = Burst(out w);
            scene.Ready();
            b.Show();
            Clock.Step();
            Clock.Step();
            Assert.AreEqual(40, b.transform.localScale.x);
            b.Show();
            Assert.AreEqual(Vector3.one * 200, b.transform.localScale, "restarted");
            Assert.AreEqual((Color)BurstFlash.LaterTint, new Color(w.color.r, w.color.g, w.color.b, 1));
            Assert.AreEqual(0.8f, w.alpha, 1e-6f);
            b.SetWidgetsColor(new Color(0, 1, 0, 0.5f));
            Assert.AreEqual(new Color(0, 1, 0, 0.5f), w.color);
            Assert.AreEqual((Color)BurstFlash.LaterTint, b.tint, "the next burst's colour is kept");
            Clock.Step();
            Assert.AreEqual(40, b.transform.localScale.x, "one run only: the first was stopped");
        }
    }
}
