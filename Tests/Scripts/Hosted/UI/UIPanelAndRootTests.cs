using System;
using System.Collections.Generic;
using NerraEngine;
using Nerra.Tests.Host;
using NUnit.Framework;

namespace Nerra.Tests.Scripts.Hosted.UI
{
    // Notes the broadcasts it receives.
    public class ScreenChangeReceiver : MonoBehaviour
    {
        public static readonly List<string> received = new List<string>();

        void ScreenChanged()
        {
            received.Add(name);
        }

        void ScreenResized(object value)
        {
            received.Add(name + " " + value);
        }
    }

    [TestFixture]
    public class UIScaleRootTests : UISceneFixture
    {
        [Test]
        public void AtStartOneUIPixelIsOneScreenPixelWithinTheHeightRange()
        {
            TestGraphics.ResizeMainSurface(640, 960);
            UIScaleRoot root = Add<UIScaleRoot>("root", null);
            TestHost.DrivenFrameLoop(1, 0.02f);
            Assert.AreEqual(new Vector3(2 / 960.0f, 2 / 960.0f, 2 / 960.0f), root.transform.localScale);
            Assert.AreEqual(960, root.activeHeight);
            Assert.AreEqual(1, root.pixelSizeAdjustment);

            int[] heights = { 240, 320, 1536, 2048, 1, -5 };
            float[] flexible = { 320 / 240.0f, 1, 1, 1536 / 2048.0f, 320 / 2.0f, 320 / 2.0f };
            for (int i = 0; i < heights.Length; ++i)
                Assert.AreEqual(flexible[i], root.GetPixelSizeAdjustment(heights[i]), 1e-6f, heights[i].ToString());

            TestGraphics.ResizeMainSurface(480, 240);
            Assert.AreEqual(320, root.activeHeight);
            Assert.AreEqual(320 / 240.0f, root.pixelSizeAdjustment, 1e-6f);
            TestGraphics.ResizeMainSurface(2732, 2048);
            Assert.AreEqual(1536, root.activeHeight);
            Assert.AreEqual(0.75f, UIScaleRoot.GetPixelSizeAdjustment(Make("below", root.transform)), 1e-6f);
            Assert.AreEqual(1, UIScaleRoot.GetPixelSizeAdjustment(Make("elsewhere", null)));

            root.scalingStyle = UIScaleRoot.ScalingStyle.Constrained;
            Assert.AreEqual(720, root.activeHeight);
            Assert.AreEqual(720 / 240.0f, root.GetPixelSizeAdjustment(240), 1e-6f);
            root.UpdateScale();
            Assert.AreEqual(2 / 720.0f, root.transform.localScale.y);
        }

        [Test]
        public void RootsAreKeptInEnableOrderAndBroadcastsReachTheirHierarchies()
        {
            ScreenChangeReceiver.received.Clear();
            UIScaleRoot first = Add<UIScaleRoot>("first", null);
            UIScaleRoot second = Add<UIScaleRoot>("second", null);
            ScreenChangeReceiver grandchild = Add<ScreenChangeReceiver>("grandchild",
                Make("child", first.transform).transform);
            Add<ScreenChangeReceiver>("other", second.transform);
            Make("silent", second.transform);
            int a = UIScaleRoot.roots.IndexOf(first);
            int b = UIScaleRoot.roots.IndexOf(second);
            Assert.That(a, Is.GreaterThanOrEqualTo(0));
            Assert.Greater(b, a);
            first.enabled = false;
            first.enabled = true;
            Assert.Greater(UIScaleRoot.roots.IndexOf(first), UIScaleRoot.roots.IndexOf(second));

            TestHost.BeginLogCapture();
            UIScaleRoot.Broadcast("ScreenChanged");
            UIScaleRoot.Broadcast("ScreenResized", 5);
            string[] quiet = TestHost.EndLogCapture();
            Assert.IsEmpty(quiet, string.Join("\n", quiet));
            CollectionAssert.AreEquivalent(new[] { "grandchild", "other", "grandchild 5", "other 5" },
                ScreenChangeReceiver.received);
            Assert.IsTrue(grandchild.enabled);

            ScreenChangeReceiver.received.Clear();
            second.enabled = false;
            TestHost.BeginLogCapture();
            UIScaleRoot.Broadcast("ScreenResized", null);
            string[] refused = TestHost.EndLogCapture();
            Assert.AreEqual(1, refused.Length);
            UIScaleRoot.Broadcast("ScreenChanged");
            CollectionAssert.AreEqual(new[] { "grandchild" }, ScreenChangeReceiver.received);
        }
    }

    [TestFixture]
    public class UIPanelTests : UISceneFixture
    {
        List<UIPanel> Ours(params UIPanel[] panels)
        {
            List<UIPanel> ours = new List<UIPanel>();
            foreach (UIPanel each in UIPanel.allPanels)
            {
                if (Array.IndexOf(panels, each) >= 0)
                    ours.Add(each);
            }
            return ours;
        }

        [Test]
        public void PanelsAreOrderedByDepthThenInstanceId()
        {
            UIPanel deep = Add<UIPanel>("deep", null);
            deep.depth = 3;
            UIPanel one = Add<UIPanel>("one", null);
            UIPanel two = Add<UIPanel>("two", null);
            one.depth = 1;
            two.depth = 1;
            TestHost.DrivenFrameLoop(1, 0.02f);
            UIPanel lowId = one.GetInstanceID() < two.GetInstanceID() ? one : two;
            UIPanel highId = lowId == one ? two : one;
            CollectionAssert.AreEqual(new[] { lowId, highId, deep }, Ours(deep, one, two));
            Assert.AreEqual(0, UIPanel.ComparePanels(one, one));
            Assert.AreEqual(0, UIPanel.ComparePanels(one, null));
            Assert.AreEqual(-1, UIPanel.ComparePanels(lowId, highId));
            Assert.AreEqual(1, UIPanel.ComparePanels(highId, lowId));

            lowId.depth = 7;
            CollectionAssert.AreEqual(new[] { highId, deep, lowId }, Ours(deep, one, two));
            highId.enabled = false;
            CollectionAssert.AreEqual(new[] { deep, lowId }, Ours(deep, one, two));
        }

        [Test]
        public void WidgetsKeepDepthOrderAndADepthChangeReinserts()
        {
            UIPanel panel = Add<UIPanel>("panel", null);
            panel.depth = 2;
            int[] depths = { 1, 5, 3, 5 };
            UIWidget[] widgets = new UIWidget[depths.Length];
            for (int i = 0; i < depths.Length; ++i)
            {
                widgets[i] = Add<UIWidget>("w" + i, panel.transform);
                widgets[i].depth = depths[i];
            }
            TestHost.DrivenFrameLoop(1, 0.02f);
            CollectionAssert.AreEqual(new[] { widgets[0], widgets[2], widgets[1], widgets[3] }, panel.widgets);

            widgets[0].depth = 4;
            CollectionAssert.AreEqual(new[] { widgets[2], widgets[0], widgets[1], widgets[3] }, panel.widgets);
            widgets[3].depth = 0;
            CollectionAssert.AreEqual(new[] { widgets[3], widgets[2], widgets[0], widgets[1] }, panel.widgets);

            Assert.AreEqual(2003, widgets[2].GetHitDepth());
            Assert.AreEqual(-1, UIWidget.CompareWithinPanel(widgets[3], widgets[2]));
            Assert.AreEqual(0, UIWidget.CompareWithinPanel(widgets[1], widgets[1]));

            UIPanel front = Add<UIPanel>("front", null);
            front.depth = 9;
            UIWidget onTop = Add<UIWidget>("on top", front.transform);
            onTop.depth = -50;
            TestHost.DrivenFrameLoop(1, 0.02f);
            Assert.AreEqual(1, UIWidget.CompareAcrossPanels(onTop, widgets[1]));
            Assert.AreEqual(9000 - 50, onTop.GetHitDepth());

            widgets[1].enabled = false;
            Assert.AreEqual(3, panel.widgets.Count);
            Assert.IsNull(widgets[1].panel);
        }

        [Test]
        public void AWidgetWithoutAPanelGoesUnderTheRootOfItsLayer()
        {
            GameObject top = Make("top", null);
            GameObject middle = Make("middle", top.transform);
            UIWidget widget = Add<UIWidget>("widget", middle.transform);
            Assert.IsNull(UIPanel.Find(widget.transform));
            TestHost.DrivenFrameLoop(1, 0.02f);
            UIPanel made = widget.panel;
            Assert.IsNotNull(made);
            Assert.IsNotNull(made.GetComponent<UIScaleRoot>(), "a new UI root's panel");
            Assert.AreEqual(Layer, made.gameObject.layer, "on the widget's layer");
            Assert.AreSame(made.transform, top.transform.parent, "the tree moved under it");
            Assert.IsNull(top.GetComponent<UIPanel>());
            Assert.AreSame(made, UIPanel.Find(widget.transform));
            Assert.AreSame(made, UIPanel.Find(top.transform, true));
            Assert.IsNull(UIPanel.Find(null, true));

            // A widget on another layer than its panel takes the panel's layer.
            UIWidget stray = Add<UIWidget>("stray", top.transform);
            stray.gameObject.layer = 3;
            TestHost.DrivenFrameLoop(1, 0.02f);
            Assert.AreEqual(Layer, stray.gameObject.layer);
        }

        [Test]
        public void ClippingDecidesAnchoringRegionAndCorners()
        {
            UIPanel outer = Add<UIPanel>("outer", null);
            UIPanel inner = Add<UIPanel>("inner", outer.transform);
            UIPanel innermost = Add<UIPanel>("innermost", inner.transform);
            TestHost.DrivenFrameLoop(1, 0.02f);
            Assert.AreSame(outer, inner.parentPanel);
            Assert.AreSame(inner, innermost.parentPanel);
            Assert.IsNull(outer.parentPanel);

            UIPanel.PanelClipping[] modes = { UIPanel.PanelClipping.None, UIPanel.PanelClipping.MaskTexture,
                UIPanel.PanelClipping.SoftEdges, UIPanel.PanelClipping.ConstrainOnly };
            // Only a panel with a clip region has a rectangle to anchor; only masks and soft edges clip.
            bool[] anchored = { false, true, true, true };
            bool[] clips = { false, true, true, false };
            for (int i = 0; i < modes.Length; ++i)
            {
                outer.clipping = modes[i];
                Assert.AreEqual(anchored[i], outer.acceptsAnchors, modes[i].ToString());
                Assert.AreEqual(clips[i], outer.hasClipping, modes[i].ToString());
            }
            outer.clipping = UIPanel.PanelClipping.SoftEdges;
            inner.clipping = UIPanel.PanelClipping.ConstrainOnly;
            innermost.clipping = UIPanel.PanelClipping.MaskTexture;
            Assert.AreEqual(2, innermost.GetClipCount());
            Assert.AreEqual(1, inner.GetClipCount());
            Assert.AreEqual(1, outer.GetClipCount());

            outer.SetOffset(0, 50);
            Vector3[] corners = outer.localCornerPoints;
            Assert.AreEqual(new Vector3(-150, -50, 0), corners[0]);
            Assert.AreEqual(new Vector3(-150, 150, 0), corners[1]);
            Assert.AreEqual(new Vector3(150, 150, 0), corners[2]);
            Assert.AreEqual(new Vector3(150, -50, 0), corners[3]);
            Assert.AreEqual(new Vector4(0, 50, 300, 200), outer.GetFinalClipRegion());
            outer.transform.position = new Vector3(10, 0, 0);
            Assert.AreEqual(new Vector3(-140, -50, 0), outer.worldCornerPoints[0]);

            outer.clipRegion = new Vector4(0.0005f, 0, 300, 200);
            Assert.AreEqual(new Vector4(0, 0, 300, 200), outer.clipRegion, "a change within 0.001 is ignored");
            outer.SetPositionAndSize(10.4f, 20.6f, 101, 57);
            Assert.AreEqual(new Vector4(10, 21, 100, 56), outer.clipRegion);

            outer.clipping = UIPanel.PanelClipping.None;
            Vector2 screen = UITools.screenPixelSize;
            Assert.AreEqual(new Vector4(0, 0, screen.x, screen.y), outer.GetFinalClipRegion());
        }

        [Test]
        public void AlphaMultipliesDownTheTreeOncePerFrame()
        {
            UIPanel panel = Add<UIPanel>("panel", null);
            UIWidget widget = Add<UIWidget>("widget", panel.transform);
            UIWidget child = Add<UIWidget>("child", widget.transform);
            TestHost.DrivenFrameLoop(1, 0.02f);
            panel.alpha = 0.5f;
            widget.alpha = 0.5f;
            child.color = new Color(1, 1, 1, 0.8f);
            Assert.AreEqual(0.2f, child.ComputeCumulativeAlpha(1000), 1e-6f);
            Assert.AreEqual(0.25f, widget.cumulativeAlpha, 1e-6f);
            // Within a frame the value is computed once; a hidden widget and its children then answer 0.
            widget.visibleByAlpha = false;
            Assert.AreEqual(0.2f, child.ComputeCumulativeAlpha(1000), 1e-6f);
            Assert.AreEqual(0, child.ComputeCumulativeAlpha(1001));
            widget.visibleByAlpha = true;
            panel.alpha = 3;
            Assert.AreEqual(1, panel.alpha);
            Assert.AreEqual(0.4f, child.ComputeCumulativeAlpha(1001), 1e-6f, "a new alpha flags the tree");

            // A colour change without a new alpha leaves the children unflagged.
            child.changed = false;
            widget.SetColor(new Color(1, 0, 0, 0.5f));
            Assert.IsFalse(child.changed);
            widget.SetColor(new Color(1, 0, 0, 0.25f));
            Assert.IsTrue(child.changed);
            child.changed = false;
            widget.color = widget.color;
            Assert.IsFalse(child.changed);
        }
    }

    [TestFixture]
    public class UIWidgetRectTests : UISceneFixture
    {
        [Test]
        public void TheRectangleFollowsSizePivotAndDrawRegion()
        {
            UIPanel panel = Add<UIPanel>("panel", null);
            UIWidget widget = Add<UIWidget>("widget", panel.transform);
            TestHost.DrivenFrameLoop(1, 0.02f);
            widget.SetPositionAndSize(10.4f, 20.6f, 99.5f, 50.2f);
            Assert.AreEqual(100, widget.width);
            Assert.AreEqual(50, widget.height);
            Assert.AreEqual(new Vector3(60, 46, 0), widget.transform.localPosition);

            widget.SetWidth(1);
            Assert.AreEqual(2, widget.width);
            widget.SetWidth(101);
            widget.SetHeight(40);
            Vector3 bottomLeft = widget.worldCornerPoints[0];
            widget.pivot = UIPivot.TopLeft;
            Assert.AreEqual(new Vector2(0, 1), widget.pivotOffset);
            Vector3 after = widget.worldCornerPoints[0];
            Assert.AreEqual(bottomLeft.x, after.x, 0.5f);
            Assert.AreEqual(bottomLeft.y, after.y, 0.5f);
            Assert.AreEqual(Mathf.Round(widget.transform.localPosition.x), widget.transform.localPosition.x);

            Vector2[] offsets = { new Vector2(0, 1), new Vector2(0.5f, 1), new Vector2(1, 1), new Vector2(0, 0.5f),
                new Vector2(0.5f, 0.5f), new Vector2(1, 0.5f), new Vector2(0, 0), new Vector2(0.5f, 0),
                new Vector2(1, 0) };
            for (int i = 0; i < 9; ++i)
            {
                widget.pivot = (UIPivot)i;
                Assert.AreEqual(offsets[i], widget.pivotOffset, ((UIPivot)i).ToString());
            }

            widget.pivot = UIPivot.BottomLeft;
            widget.drawRegion = new Vector4(0, 0.5f, 1, 2);
            Assert.AreEqual(new Vector4(0, 20, 101, 40), widget.drawingRect);
            Assert.AreEqual(Vector4.zero, widget.border);
            Assert.AreEqual(2, widget.minWidth);
            Assert.IsNull(widget.mainTexture);

            widget.transform.localPosition = new Vector3(1.5f, 2.5f, -0.6f);
            widget.transform.localScale = new Vector3(-3, 0, 5);
            widget.FitToPixels();
            Assert.AreEqual(new Vector3(2, 2, -1), widget.transform.localPosition);
            Assert.AreEqual(new Vector3(-1, 1, 1), widget.transform.localScale);
        }

        [Test]
        public void AFittedColliderFollowsTheDrawnRectangle()
        {
            UIPanel panel = Add<UIPanel>("panel", null);
            UIWidget widget = Add<UIWidget>("widget", panel.transform);
            BoxCollider box = widget.gameObject.AddComponent<BoxCollider>();
            box.size = new Vector3(1, 1, 3);
            widget.fitColliderToSize = true;
            widget.pivot = UIPivot.BottomLeft;
            widget.SetSize(40, 20);
            // The fit spans the widget's corners, which lie in its plane: the box keeps no depth.
            Assert.AreEqual(new Vector3(40, 20, 0), box.size);
            Assert.AreEqual(new Vector3(20, 10, 0), box.center);
            widget.fitColliderToSize = false;
            widget.SetSize(60, 20);
            Assert.AreEqual(new Vector3(40, 20, 0), box.size);
        }

        [Test]
        public void AWidgetAnchoredBehindItsTargetsCameraIsHidden()
        {
            HideOtherCameras();
            Camera ui = MakeCamera("ui camera", true);
            GameObject worldCameraObject = Make("world camera", null);
            worldCameraObject.layer = Layer - 2;
            Camera world = worldCameraObject.AddComponent<Camera>();
            world.orthographic = true;
            world.cullingMask = 1 << (Layer - 2);
            GameObject target = Make("target", null);
            target.layer = Layer - 2;
            target.transform.position = new Vector3(0, 0, -40);

            UIPanel panel = Add<UIPanel>("panel", null);
            UIWidget widget = Add<UIWidget>("widget", panel.transform);
            widget.hideWhenOffScreen = true;
            widget.AnchorTo(target);
            Assert.AreSame(ui, widget.GetAnchorCamera());
            Assert.IsFalse(widget.inFront);
            Assert.AreEqual(0, widget.ComputeCumulativeAlpha(5));
            target.transform.position = new Vector3(0, 0, 40);
            widget.ResolveAndApplyAnchors();
            Assert.IsTrue(widget.inFront);
            Assert.AreEqual(1, widget.ComputeCumulativeAlpha(6));
        }
    }
}
