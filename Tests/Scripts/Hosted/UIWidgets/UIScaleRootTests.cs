using System.Collections.Generic;
using NerraEngine;
using Nerra.Tests.Host;
using Nerra.Tests.Scripts.Hosted.UI;
using NUnit.Framework;

namespace Nerra.Tests.Scripts.Hosted.UIWidgets
{
    // Notes the broadcasts it receives, with its object's name.
    public class RootMessageReceiver : MonoBehaviour
    {
        public static readonly List<string> received = new List<string>();

        void RootMessage(object value)
        {
            received.Add(name + " " + value);
        }
    }

    [TestFixture]
    public class UIScaleRootPolicyTests : UISceneFixture
    {
        struct Case
        {
            public int width, height;
            public UIScaleRoot.ScalingStyle style;
            public bool fitWidth, fitHeight, shrinkPortrait;
            public int active;
            public float adjustment;
        }

        static Case Flexible(int w, int h, int active, float adjustment)
        {
            return new Case { width = w, height = h, style = UIScaleRoot.ScalingStyle.Flexible, fitHeight = true,
                active = active, adjustment = adjustment };
        }

        static Case Constrained(UIScaleRoot.ScalingStyle style, int w, int h, bool fitWidth, bool fitHeight, int active)
        {
            return new Case { width = w, height = h, style = style, fitWidth = fitWidth, fitHeight = fitHeight,
                active = active, adjustment = (float)active / h };
        }

        [Test]
        public void TheActiveHeightAndAdjustmentFollowTheStyleAndTheScreen()
        {
            UIScaleRoot.ScalingStyle c = UIScaleRoot.ScalingStyle.Constrained;
            Case portrait = Flexible(768, 1024, 1365, 1);
            portrait.shrinkPortrait = true;
            Case[] cases =
            {
                Flexible(1024, 768, 768, 1),
                Flexible(480, 240, 320, 320 / 240.0f),
                Flexible(2048, 1536, 1536, 1),
                Flexible(2732, 2048, 1536, 0.75f),
                portrait,
                Constrained(c, 1024, 768, false, true, 720),
                Constrained(c, 480, 240, false, true, 720),
                Constrained(c, 1024, 768, true, true, 960),
                Constrained(c, 2520, 1080, true, true, 720),
                Constrained(c, 1024, 768, false, false, 720),
                Constrained(c, 1440, 720, false, false, 640),
                Constrained(c, 1440, 720, true, false, 640),
                Constrained(UIScaleRoot.ScalingStyle.ConstrainedOnMobiles, 1024, 768, true, true, 960),
            };
            UIScaleRoot root = Add<UIScaleRoot>("root", null);
            foreach (Case each in cases)
            {
                TestGraphics.ResizeMainSurface(each.width, each.height);
                root.scalingStyle = each.style;
                root.fitWidth = each.fitWidth;
                root.fitHeight = each.fitHeight;
                root.shrinkPortraitUI = each.shrinkPortrait;
                string what = each.style + " " + each.width + " x " + each.height + " " + root.constraint;
                Assert.AreEqual(each.active, root.activeHeight, what);
                Assert.AreEqual(each.adjustment, root.pixelSizeAdjustment, 1e-6f, what);
                root.UpdateScale();
                Assert.AreEqual(2.0f / each.active, root.transform.localScale.y, what);
            }
            root.fitWidth = true;
            root.fitHeight = false;
            Assert.AreEqual(UIScaleRoot.RootConstraint.FitWidth, root.constraint);
        }

        [Test]
        public void AScaleAlreadyRightIsNotWrittenAgain()
        {
            TestGraphics.ResizeMainSurface(1024, 768);
            UIScaleRoot root = Add<UIScaleRoot>("root", null);
            TestHost.DrivenFrameLoop(1, 0.02f);
            Assert.AreEqual(new Vector3(2 / 768.0f, 2 / 768.0f, 2 / 768.0f), root.transform.localScale);
            root.transform.hasChanged = false;
            root.UpdateScale();
            Assert.IsFalse(root.transform.hasChanged);
            TestGraphics.ResizeMainSurface(1024, 700);
            root.UpdateScale();
            Assert.IsTrue(root.transform.hasChanged);
            Assert.AreEqual(2 / 700.0f, root.transform.localScale.x);
        }

        [Test]
        public void TheDpiOptionTakesTheHeightOfA96DotScreen()
        {
            TestGraphics.ResizeMainSurface(1024, 768);
            UIScaleRoot root = Add<UIScaleRoot>("root", null);
            root.adjustByDPI = true;
            try
            {
                // 768 x 96 / 160 = 460.8: 461, odd, so 462.
                Assert.AreEqual(160, Screen.dpi);
                Assert.AreEqual(462, root.activeHeight);
                TestGraphics.SetScreenDpiKnown(false);
                int platform = Application.platform;
                Assert.AreEqual(platform == 8 || platform == 11 ? 462 : 768, root.activeHeight);
            }
            finally
            {
                TestGraphics.SetScreenDpiKnown(true);
            }
            root.adjustByDPI = false;
            Assert.AreEqual(768, root.activeHeight);
        }

        [Test]
        public void ASizeFitterBelowTheRootIsSwitchedOffWithOneWarning()
        {
            UIScaleRoot root = Add<UIScaleRoot>("root", null);
            GameObject eye = Make("eye", Make("middle", root.transform).transform);
            Camera camera = eye.AddComponent<Camera>();
            camera.cullingMask = 0;
            camera.orthographicSize = 7;
            UIOrthoSizeFitter fitter = eye.AddComponent<UIOrthoSizeFitter>();
            TestHost.BeginLogCapture();
            TestHost.DrivenFrameLoop(2, 0.02f);
            string[] log = TestHost.EndLogCapture();
            string[] warnings = System.Array.FindAll(log, line => line.Contains("UIOrthoSizeFitter"));
            Assert.AreEqual(1, warnings.Length, string.Join("\n", log));
            Assert.IsFalse(fitter.enabled);
            Assert.AreEqual(1, camera.orthographicSize);
            Assert.AreEqual(Vector3.one, root.transform.localScale, "the root keeps its scale");
        }

        [Test]
        public void BroadcastsReachTheLiveRootsOnceAndANullParameterNoOne()
        {
            RootMessageReceiver.received.Clear();
            UIScaleRoot[] three = new UIScaleRoot[3];
            for (int i = 0; i < 3; ++i)
            {
                three[i] = Add<UIScaleRoot>("root " + i, null);
                GameObject child = Make("child " + i, three[i].transform);
                Add<RootMessageReceiver>("grandchild " + i, child.transform);
            }
            NerraEngine.Object.DestroyImmediate(three[1].gameObject);
            // A dead entry left in the list is skipped.
            UIScaleRoot.roots.Add(three[1]);
            try
            {
                UIScaleRoot.Broadcast("RootMessage", 4);
                CollectionAssert.AreEquivalent(new[] { "grandchild 0 4", "grandchild 2 4" }, RootMessageReceiver.received);

                RootMessageReceiver.received.Clear();
                TestHost.BeginLogCapture();
                UIScaleRoot.Broadcast("RootMessage", null);
                string[] log = TestHost.EndLogCapture();
                Assert.AreEqual(1, log.Length);
                CollectionAssert.IsEmpty(RootMessageReceiver.received);
            }
            finally
            {
                UIScaleRoot.roots.Remove(three[1]);
            }
        }
    }

    [TestFixture]
    public class UIOrthoSizeFitterTests : UISceneFixture
    {
        [Test]
        public void TheSizeMapsAUnitToAPixelOverTheViewportHeight()
        {
            TestGraphics.ResizeMainSurface(480, 640);
            GameObject eye = Make("eye", null);
            Camera camera = eye.AddComponent<Camera>();
            camera.cullingMask = 0;
            camera.orthographic = false;
            eye.AddComponent<UIOrthoSizeFitter>();
            TestHost.DrivenFrameLoop(1, 0.02f);
            Assert.IsTrue(camera.orthographic);
            Assert.AreEqual(320, camera.orthographicSize);

            camera.rect = new Rect(0, 0.25f, 1, 0.5f);
            eye.transform.localScale = new Vector3(1, 0.5f, 1);
            TestHost.DrivenFrameLoop(1, 0.02f);
            Assert.AreEqual(80, camera.orthographicSize);

            // Rounding noise is no change.
            camera.orthographicSize = 80.00001f;
            TestHost.DrivenFrameLoop(1, 0.02f);
            Assert.AreEqual(80.00001f, camera.orthographicSize);
            camera.orthographicSize = 80.01f;
            TestHost.DrivenFrameLoop(1, 0.02f);
            Assert.AreEqual(80, camera.orthographicSize);
        }

        [Test]
        public void AViewPresetTagsItsObjectOnce()
        {
            GameObject plain = Make("plain", null);
            Assert.AreEqual("Untagged", plain.tag);
            UIViewPreset preset = plain.AddComponent<UIViewPreset>();
            Assert.AreEqual(UIViewPreset.ViewTag, plain.tag);
            Assert.IsTrue(preset.orthographic);
            Assert.AreEqual(-100, preset.nearPlane);
            Assert.AreEqual(100, preset.farPlane);
            Assert.AreEqual(35, preset.fieldOfView);
            Assert.AreEqual(30, preset.viewSize);

            GameObject tagged = Make("tagged", null);
            tagged.tag = UIViewPreset.ViewTag;
            tagged.transform.hasChanged = false;
            tagged.AddComponent<UIViewPreset>();
            Assert.AreEqual(UIViewPreset.ViewTag, tagged.tag);
        }
    }
}
