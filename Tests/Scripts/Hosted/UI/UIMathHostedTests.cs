using System;
using System.Collections.Generic;
using NerraEngine;
using Nerra.Tests.Host;
using NUnit.Framework;

namespace Nerra.Tests.Scripts.Hosted.UI
{
    [TestFixture]
    public class UIMathDensityTests
    {
        [Test]
        public void HeightsScaleToNinetySixDotsPerInchAndStayEven()
        {
            Assert.AreEqual(160, Screen.dpi, "the host's screen");
            int platform = Application.platform;
            try
            {
                Assert.AreEqual(12, UIMath.ScaleForDpi(20));
                Assert.AreEqual(14, UIMath.ScaleForDpi(21));
                TestGraphics.SetScreenDpiKnown(false);
                Assert.AreEqual(0, Screen.dpi);
                int[] platforms = { 8, 11, 1, 2 };
                int[] expected = { 12, 12, 20, 20 };
                for (int i = 0; i < platforms.Length; ++i)
                {
                    TestAds.SetPlatform(platforms[i]);
                    Assert.AreEqual(expected[i], UIMath.ScaleForDpi(20), "platform " + platforms[i]);
                }
                Assert.AreEqual(22, UIMath.ScaleForDpi(21), "an odd height grows by one");
            }
            finally
            {
                TestGraphics.SetScreenDpiKnown(true);
                TestAds.SetPlatform(platform);
            }
        }
    }

    [TestFixture]
    public class UIMathWidgetTests : UISceneFixture
    {
        UIWidget MakeWidget(string name, Transform parent, UIPivot pivot)
        {
            UIWidget widget = Add<UIWidget>(name, parent);
            widget.pivot = pivot;
            widget.transform.localPosition = Vector3.zero;
            return widget;
        }

        [Test]
        public void CentredWidgetsMoveEvenPixelsAndKeepEvenSizes()
        {
            UIPanel panel = Add<UIPanel>("panel", null);
            UIWidget widget = MakeWidget("widget", panel.transform, UIPivot.Center);
            UIMath.AdjustEdges(widget, 3, 0, 0, 0);
            Assert.AreEqual(98, widget.width);
            Assert.AreEqual(100, widget.height);
            Assert.AreEqual(new Vector3(1, 0, 0), widget.transform.localPosition);
            Assert.AreEqual(-48, widget.worldCornerPoints[0].x, 1e-4f, "the left edge moved by 2");

            // Clamped at the minimum, the pivot moves as far as the edge could.
            UIMath.AdjustEdges(widget, 0, 0, -200, 0);
            Assert.AreEqual(2, widget.width);
        }

        [Test]
        public void ARotatedWidgetMovesItsEdgesAlongItsOwnAxes()
        {
            UIPanel panel = Add<UIPanel>("panel", null);
            UIWidget widget = MakeWidget("widget", panel.transform, UIPivot.BottomLeft);
            widget.transform.localRotation = Quaternion.Euler(0, 0, 90);
            Vector3 topRight = widget.worldCornerPoints[2];
            UIMath.AdjustEdges(widget, 10, 0, 0, 0);
            Assert.AreEqual(90, widget.width);
            Vector3 position = widget.transform.localPosition;
            Assert.AreEqual(0, position.x, 1e-4f);
            Assert.AreEqual(10, position.y, 1e-4f);
            Vector3 after = widget.worldCornerPoints[2];
            Assert.AreEqual(topRight.x, after.x, 1e-3f);
            Assert.AreEqual(topRight.y, after.y, 1e-3f);
        }

        [Test]
        public void AnAnchoredWidgetKeepsItsNewSizeThroughTheNextAnchorPass()
        {
            UIPanel panel = Add<UIPanel>("panel", null);
            UIWidget target = MakeWidget("target", panel.transform, UIPivot.Center);
            target.SetSize(200, 100);
            UIWidget widget = MakeWidget("widget", panel.transform, UIPivot.Center);
            widget.AnchorTo(target.gameObject, 0, 0, 0, 0);
            Assert.AreEqual(200, widget.width);
            UIMath.AdjustEdges(widget, 0, 0, 20, 0);
            Assert.AreEqual(220, widget.width);
            Assert.AreEqual(20, widget.anchorRight.pixelOffset);
            Assert.AreEqual(0, widget.anchorLeft.pixelOffset);
            widget.ResolveAndApplyAnchors();
            TestHost.DrivenFrameLoop(1, 0.02f);
            Assert.AreEqual(220, widget.width);
            Assert.AreEqual(new Vector3(10, 0, 0), widget.transform.localPosition);

            // A whole-pixel move shifts the anchored offsets with the widget.
            UIMath.MoveElement(widget, 2.5f, -2.5f);
            Assert.AreEqual(3, widget.anchorLeft.pixelOffset);
            Assert.AreEqual(23, widget.anchorRight.pixelOffset);
            Assert.AreEqual(-2, widget.anchorBottom.pixelOffset);
            Assert.AreEqual(-2, widget.anchorTop.pixelOffset);
            Assert.AreEqual(new Vector3(13, -2, 0), widget.transform.localPosition);
            Assert.AreEqual(220, widget.width);
        }

        [Test]
        public void AnAnchoredWidgetResizesByItsAnchoredEdges()
        {
            UIPanel panel = Add<UIPanel>("panel", null);
            UIWidget target = MakeWidget("target", panel.transform, UIPivot.Center);
            UIWidget both = MakeWidget("both", panel.transform, UIPivot.Center);
            both.AnchorTo(target.gameObject);
            both.SetWidth(103);
            Assert.AreEqual(102, both.width, "an odd change is made even");
            Assert.AreEqual(-1, both.anchorLeft.pixelOffset);
            Assert.AreEqual(1, both.anchorRight.pixelOffset);
            both.SetHeight(90);
            Assert.AreEqual(90, both.height);
            both.ResolveAndApplyAnchors();
            Assert.AreEqual(102, both.width);
            Assert.AreEqual(90, both.height);

            UIWidget leftOnly = MakeWidget("left only", panel.transform, UIPivot.Center);
            leftOnly.anchorLeft.targetTransform = target.transform;
            leftOnly.ResolveAnchors();
            leftOnly.SetWidth(120);
            Assert.AreEqual(120, leftOnly.width);
            Assert.AreEqual(-50, leftOnly.worldCornerPoints[0].x, 1e-4f, "the unanchored right edge moved");
        }

        // Which edges a new size moves, by pivot and anchored edges: the low and the high edge's moves.
        [TestCase(true, UIPivot.BottomLeft, true, true, 120, 0, 20, TestName = "both anchored, pivot at the left")]
        [TestCase(true, UIPivot.TopRight, true, true, 120, -20, 0, TestName = "both anchored, pivot at the right")]
        [TestCase(true, UIPivot.Center, false, true, 120, -20, 0, TestName = "the right edge anchored alone")]
        [TestCase(true, UIPivot.Center, true, true, 90, 5, -5, TestName = "both anchored and centred, shrinking")]
        [TestCase(false, UIPivot.BottomLeft, true, true, 120, 0, 20, TestName = "both anchored, pivot at the bottom")]
        [TestCase(false, UIPivot.TopLeft, true, true, 120, -20, 0, TestName = "both anchored, pivot at the top")]
        [TestCase(false, UIPivot.Center, true, false, 120, 0, 20, TestName = "the bottom edge anchored alone")]
        [TestCase(false, UIPivot.Center, false, true, 80, 20, 0, TestName = "the top edge anchored alone")]
        [TestCase(false, UIPivot.Center, true, true, 121, -10, 10, TestName = "both anchored and centred, an odd height")]
        public void ANewSizeMovesTheEdgesItsAnchorsAndPivotChoose(bool horizontal, UIPivot pivot, bool lowAnchored,
            bool highAnchored, int size, float lowMove, float highMove)
        {
            UIPanel panel = Add<UIPanel>("panel", null);
            UIWidget target = MakeWidget("target", panel.transform, UIPivot.Center);
            UIWidget widget = MakeWidget("widget", panel.transform, pivot);
            if (lowAnchored)
                (horizontal ? widget.anchorLeft : widget.anchorBottom).targetTransform = target.transform;
            if (highAnchored)
                (horizontal ? widget.anchorRight : widget.anchorTop).targetTransform = target.transform;
            widget.ResolveAnchors();
            Vector3[] corners = widget.worldCornerPoints;
            float low = horizontal ? corners[0].x : corners[0].y, high = horizontal ? corners[2].x : corners[2].y;
            if (horizontal)
                widget.SetWidth(size);
            else
                widget.SetHeight(size);
            corners = widget.worldCornerPoints;
            Assert.AreEqual(lowMove, (horizontal ? corners[0].x : corners[0].y) - low, 1e-4f, "the low edge");
            Assert.AreEqual(highMove, (horizontal ? corners[2].x : corners[2].y) - high, 1e-4f, "the high edge");
            Assert.AreEqual(100, horizontal ? widget.height : widget.width, "the other axis");
        }

        [Test]
        public void ResizingByAHandleKeepsTheOppositeCorner()
        {
            UIPanel panel = Add<UIPanel>("panel", null);
            UIWidget widget = MakeWidget("widget", panel.transform, UIPivot.Center);
            Vector3 topLeft = widget.worldCornerPoints[1];
            UIMath.ResizeByHandle(widget, UIPivot.BottomRight, 50, -30);
            Assert.AreEqual(150, widget.width);
            Assert.AreEqual(130, widget.height);
            Assert.AreEqual(topLeft, widget.worldCornerPoints[1]);

            // The centre handle takes the size, grown evenly on both sides.
            UIMath.ResizeByHandle(widget, UIPivot.Center, 161, 130);
            Assert.AreEqual(160, widget.width);
        }

        [Test]
        public void RelativeBoundsSkipDisabledPanelsFoldClippingOnesAndHonourTheInactiveFlag()
        {
            Transform root = Make("root", null).transform;
            MakeWidget("near", root, UIPivot.Center);
            UIPanel off = Add<UIPanel>("off", root);
            off.enabled = false;
            MakeWidget("behind off", off.transform, UIPivot.Center).transform.localPosition = new Vector3(500, 0, 0);
            UIPanel clip = Add<UIPanel>("clip", root);
            clip.clipping = UIPanel.PanelClipping.SoftEdges;
            clip.transform.localPosition = new Vector3(0, 1000, 0);
            MakeWidget("clipped", clip.transform, UIPivot.Center).transform.localPosition = new Vector3(0, 5000, 0);
            GameObject sleeping = Make("sleeping", root);
            MakeWidget("asleep", sleeping.transform, UIPivot.Center).transform.localPosition = new Vector3(-800, 0, 0);
            sleeping.SetActive(false);

            Bounds awake = UIMath.CalculateRelativeBounds2(root, root, false);
            Assert.AreEqual(new Vector3(-150, -50, 0), awake.min);
            Assert.AreEqual(new Vector3(150, 1100, 0), awake.max);
            Bounds all = UIMath.CalculateRelativeBounds2(root, root, true);
            Assert.AreEqual(new Vector3(-850, -50, 0), all.min);
            Assert.AreEqual(new Vector3(150, 1100, 0), all.max);
            Assert.AreEqual(awake, UIMath.CalculateRelativeBounds(root));

            // Relative to a moved transform, and a missing one.
            root.position = new Vector3(10, 0, 0);
            Transform elsewhere = Make("elsewhere", null).transform;
            Bounds seen = UIMath.CalculateRelativeBounds2(elsewhere, root);
            Assert.AreEqual(new Vector3(-140, -50, 0), seen.min);
            Assert.AreEqual(new Bounds(Vector3.zero, Vector3.zero), UIMath.CalculateRelativeBounds2(null, root));

            Bounds world = UIMath.CalculateWorldBounds(root);
            Assert.AreEqual(new Vector3(-40, -50, 0), world.min, "the enabled widgets of the active objects");
            Assert.AreEqual(new Vector3(560, 6050, 0), world.max);
        }

        [Test]
        public void ScreenPositionsNeedACameraForTheLayer()
        {
            HideOtherCameras();
            GameObject lonely = Make("lonely", null);
            lonely.layer = 30;
            TestHost.BeginLogCapture();
            Vector3 unchanged = UIMath.ScreenToLocal(new Vector2(5, 6), lonely.transform);
            Vector3 alsoUnchanged = UIMath.ScreenToParentLocal(new Vector2(7, 8), lonely.transform);
            string[] log = TestHost.EndLogCapture();
            Assert.AreEqual(new Vector3(5, 6, 0), unchanged);
            Assert.AreEqual(new Vector3(7, 8, 0), alsoUnchanged);
            Assert.AreEqual(2, log.Length, string.Join("\n", log));
            StringAssert.EndsWith("30", log[0]);

            TestGraphics.ResizeMainSurface(200, 100);
            Camera camera = MakeCamera("ui camera", true);
            camera.aspect = 2;
            Transform parent = Make("parent", null).transform;
            parent.position = new Vector3(10, 0, 0);
            Transform child = Make("child", parent).transform;
            child.localPosition = new Vector3(1, 2, 0);
            // Screen points by the camera's own pixel size: its centre and three quarters up and across.
            float w = camera.pixelWidth, h = camera.pixelHeight;
            Vector3 local = UIMath.ScreenToLocal(new Vector2(w / 2, h / 2), child);
            Assert.AreEqual(-11, local.x, 1e-3f);
            Assert.AreEqual(-2, local.y, 1e-3f);
            Vector3 inParent = UIMath.ScreenToParentLocal(new Vector2(w * 0.75f, h * 0.75f), child);
            Assert.AreEqual(-9, inParent.x, 1e-3f);
            Assert.AreEqual(0.5f, inParent.y, 1e-3f);

            // A world point seen by a second camera, placed under the UI camera.
            GameObject worldObject = Make("world camera", null);
            worldObject.layer = Layer - 2;
            Camera world = worldObject.AddComponent<Camera>();
            world.orthographic = true;
            world.orthographicSize = 2;
            world.aspect = 2;
            world.cullingMask = 1 << (Layer - 2);
            GameObject target = Make("target", null);
            target.layer = Layer - 2;
            target.transform.position = new Vector3(2, 1, 5);
            UIMath.PlaceOverWorldPoint(child, target.transform);
            Assert.AreEqual(-9, child.localPosition.x, 1e-3f, "half of the world view is half of the UI view");
            Assert.AreEqual(0.5f, child.localPosition.y, 1e-3f);
            Vector3 seen = UIMath.WorldToUILocal(new Vector3(-2, -1, 5), world, camera, child);
            Assert.AreEqual(-11, seen.x, 1e-3f);
            Assert.AreEqual(-0.5f, seen.y, 1e-3f);
            Assert.AreEqual(-1, UIMath.WorldToUILocal(new Vector3(-2, -1, 5), world, camera, null).x, 1e-3f);

            // A quad in the world, hit-tested on the screen: the view's centre lies inside the central quad;
            // a quad beside it is a quarter of the view's width away.
            Vector3[] quad = { new Vector3(-1, -0.5f, 1), new Vector3(-1, 0.5f, 1), new Vector3(1, 0.5f, 1),
                new Vector3(1, -0.5f, 1) };
            Assert.AreEqual(0, UIMath.DistanceToQuad(quad, new Vector2(w / 2, h / 2), camera));
            for (int i = 0; i < 4; ++i)
                quad[i].x += 1.5f;
            Assert.AreEqual(w / 8, UIMath.DistanceToQuad(quad, new Vector2(w / 2, h / 2), camera), 1e-2f);
        }
    }
}
