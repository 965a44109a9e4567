using NerraEngine;
using Nerra.Tests.Host;
using Nerra.Tests.Scripts.Hosted.UI;
using NUnit.Framework;

namespace Nerra.Tests.Scripts.Hosted.UIWidgets
{
    // Anchors and stretchers over each kind of area, on driven frames (the application plays, so once-only
    // ones disable themselves), and again after the main surface is resized, which the input camera's
    // screen-size watch reports at the end of the frame.
    [TestFixture]
    public class UIScreenAnchorAndStretcherTests : UISceneFixture
    {
        UICamera input;
        Vector2 windowBefore;

        [SetUp]
        public void MakeInputCamera()
        {
            HideOtherCameras();
            TestGraphics.ResizeMainSurface(960, 640);
            windowBefore = TestHost.SetCameraWindowSize(960, 640);
            input = MakeCamera("input camera", true).GetComponent<UICamera>();
            input.enableMouse = false;
            input.enableTouch = false;
            TestHost.DrivenFrameLoop(1, 0.02f);
        }

        [TearDown]
        public void RestoreWindow()
        {
            TestHost.SetCameraWindowSize((int)windowBefore.x, (int)windowBefore.y);
        }

        static void Frame()
        {
            TestHost.DrivenFrameLoop(1, 0.02f);
        }

        // A widget rectangle with its bottom-left corner at (x, y) of its parent.
        UIWidget Rectangle(string name, Transform parent, float x, float y, int width, int height)
        {
            UIWidget w = Add<UIWidget>(name, parent);
            w.pivot = UIPivot.BottomLeft;
            w.transform.localPosition = new Vector3(x, y, 0);
            w.SetSize(width, height);
            return w;
        }

        UIPanel ClippingPanel(string name, Transform parent, float width, float height)
        {
            UIPanel p = Add<UIPanel>(name, parent);
            p.clipping = UIPanel.PanelClipping.SoftEdges;
            p.SetClipRegion(new Vector4(0, 0, width, height));
            return p;
        }

        UIScreenAnchor Anchor(Transform parent, GameObject container, UIScreenAnchor.AnchorSide side)
        {
            UIScreenAnchor anchor = Add<UIScreenAnchor>("anchor", parent);
            anchor.container = container;
            anchor.side = side;
            return anchor;
        }

        static void AreClose(Vector3 expected, Vector3 actual, float tolerance, string message)
        {
            Assert.AreEqual(expected.x, actual.x, tolerance, message + " (x)");
            Assert.AreEqual(expected.y, actual.y, tolerance, message + " (y)");
        }

        [Test]
        public void TheNinePointsOfAWidgetAreaWithOffsets()
        {
            Transform holder = Add<UIPanel>("holder", null).transform;
            holder.position = new Vector3(5, 7, 0);
            UIWidget area = Rectangle("area", holder, 0, 0, 200, 100);
            object[][] cases =
            {
                new object[] { UIScreenAnchor.AnchorSide.BottomLeft, new Vector2(0, 0) },
                new object[] { UIScreenAnchor.AnchorSide.Left, new Vector2(0, 50) },
                new object[] { UIScreenAnchor.AnchorSide.TopLeft, new Vector2(0, 100) },
                new object[] { UIScreenAnchor.AnchorSide.Top, new Vector2(100, 100) },
                new object[] { UIScreenAnchor.AnchorSide.TopRight, new Vector2(200, 100) },
                new object[] { UIScreenAnchor.AnchorSide.Right, new Vector2(200, 50) },
                new object[] { UIScreenAnchor.AnchorSide.BottomRight, new Vector2(200, 0) },
                new object[] { UIScreenAnchor.AnchorSide.Bottom, new Vector2(100, 0) },
                new object[] { UIScreenAnchor.AnchorSide.Center, new Vector2(100, 50) },
            };
            UIScreenAnchor[] anchors = new UIScreenAnchor[cases.Length];
            for (int i = 0; i < cases.Length; ++i)
            {
                anchors[i] = Anchor(holder, area.gameObject, (UIScreenAnchor.AnchorSide)cases[i][0]);
                anchors[i].transform.localPosition = new Vector3(-1, -1, 3);
            }
            UIScreenAnchor legacy = Anchor(holder, null, UIScreenAnchor.AnchorSide.Top);
            legacy.legacyWidgetContainer = area;
            UIScreenAnchor offset = Anchor(holder, area.gameObject, UIScreenAnchor.AnchorSide.TopRight);
            offset.relativeOffset = new Vector2(-0.1f, 0);
            offset.pixelOffset = new Vector2(0, -20);
            Frame();
            for (int i = 0; i < cases.Length; ++i)
            {
                Vector2 point = (Vector2)cases[i][1];
                Assert.AreEqual(new Vector3(point.x, point.y, 3), anchors[i].transform.localPosition,
                    cases[i][0].ToString());
                Assert.IsFalse(anchors[i].enabled, "once only");
                Assert.AreEqual(new Rect(0, 0, 200, 100), anchors[i].area);
            }
            Assert.AreEqual(new Vector3(180, 80, 0), offset.transform.localPosition, "-20 of 200 and 20 down");
            Assert.AreSame(area.gameObject, legacy.container, "the older container moved over");
            Assert.IsNull(legacy.legacyWidgetContainer);
            Assert.AreEqual(new Vector3(100, 100, 0), legacy.transform.localPosition);
        }

        [Test]
        public void ANonClippingPanelSpansTheScreenInTheRootsUnitsAndFollowsAResize()
        {
            UIScaleRoot root = Add<UIScaleRoot>("root", null);
            UIPanel panel = Add<UIPanel>("panel", root.transform);
            UIScreenAnchor corner = Anchor(panel.transform, panel.gameObject, UIScreenAnchor.AnchorSide.TopRight);
            UIScaleRoot tall = Add<UIScaleRoot>("tall root", null);
            tall.scalingStyle = UIScaleRoot.ScalingStyle.Constrained;
            tall.manualHeight = 1280;
            tall.fitWidth = false;
            tall.fitHeight = true;
            UIPanel tallPanel = Add<UIPanel>("tall panel", tall.transform);
            UIScreenAnchor tallCorner = Anchor(tallPanel.transform, tallPanel.gameObject,
                UIScreenAnchor.AnchorSide.BottomLeft);
            Frame();
            Assert.AreEqual(640, root.activeHeight);
            Assert.AreEqual(new Rect(-480, -320, 960, 640), corner.area, "k = 640 / 640 / 2");
            Assert.AreEqual(new Vector3(480, 320, 0), corner.transform.localPosition);
            Assert.AreEqual(new Rect(-960, -640, 1920, 1280), tallCorner.area, "k = 1280 / 640 / 2");
            Assert.AreEqual(new Vector3(-960, -640, 0), tallCorner.transform.localPosition);
            Assert.IsFalse(corner.enabled);

            // A wider surface: the input camera reports it and the once-only anchor is placed again, still off.
            TestGraphics.ResizeMainSurface(1136, 640);
            Frame();
            Assert.AreEqual(new Rect(-568, -320, 1136, 640), corner.area);
            Assert.AreEqual(new Vector3(568, 320, 0), corner.transform.localPosition);
            Assert.IsFalse(corner.enabled, "placed without being enabled");

            // One that follows every frame is left to its own update.
            corner.runOnlyOnce = false;
            corner.enabled = true;
            corner.transform.localPosition = Vector3.zero;
            Frame();
            Assert.AreEqual(new Vector3(568, 320, 0), corner.transform.localPosition);
            Assert.IsTrue(corner.enabled);
        }

        [Test]
        public void AResizeBeforeStartPlacesNothing()
        {
            UIPanel panel = Add<UIPanel>("panel", null);
            UIScreenAnchor anchor = Anchor(panel.transform, panel.gameObject, UIScreenAnchor.AnchorSide.TopRight);
            anchor.enabled = false;
            anchor.transform.localPosition = new Vector3(1, 2, 0);
            TestGraphics.ResizeMainSurface(800, 600);
            Frame();
            Assert.IsFalse(anchor.started);
            Assert.AreEqual(new Vector3(1, 2, 0), anchor.transform.localPosition, "not started: not placed");
            anchor.enabled = true;
            Frame();
            Assert.IsTrue(anchor.started);
            Assert.AreEqual(new Vector3(400, 300, 0), anchor.transform.localPosition, "start-up places it");
        }

        [Test]
        public void AClippingPanelGivesItsClipRegionAndWidgetsGiveTheirBounds()
        {
            UIPanel clip = ClippingPanel("clip", null, 300, 200);
            clip.SetClipRegion(new Vector4(10, 20, 300, 200));
            UIScreenAnchor onClip = Anchor(clip.transform, clip.gameObject, UIScreenAnchor.AnchorSide.BottomLeft);

            Transform holder = Add<UIPanel>("holder", null).transform;
            GameObject group = Make("group", holder);
            Rectangle("one", group.transform, 10, 10, 20, 20);
            Rectangle("two", group.transform, 50, 40, 30, 10);
            UIScreenAnchor onGroup = Anchor(holder, group, UIScreenAnchor.AnchorSide.TopRight);
            Frame();
            Assert.AreEqual(new Rect(-140, -80, 300, 200), onClip.area);
            Assert.AreEqual(new Vector3(-140, -80, 0), onClip.transform.localPosition);
            Assert.AreEqual(new Rect(10, 10, 70, 40), onGroup.area, "the bounds of both widgets");
            Assert.AreEqual(new Vector3(80, 50, 0), onGroup.transform.localPosition);
        }

        [Test]
        public void ACameraAreaIsRoundedOnlyForAnOrthographicCamera()
        {
            TestGraphics.ResizeMainSurface(200, 100);
            TestHost.SetCameraWindowSize(200, 100);
            Camera flat = MakeCamera("flat", true);
            flat.orthographicSize = 50;
            flat.transform.position = new Vector3(0, 0, -10);
            Camera deep = MakeCamera("deep", false);
            deep.transform.position = new Vector3(0, 0, -10);
            object[][] cases =
            {
                new object[] { flat, 100.0f },
                new object[] { deep, 100.3f },
            };
            foreach (object[] c in cases)
            {
                Camera camera = (Camera)c[0];
                UIScreenAnchor anchor = Add<UIScreenAnchor>("on " + camera.name, null);
                anchor.uiCamera = camera;
                anchor.side = UIScreenAnchor.AnchorSide.Center;
                anchor.pixelOffset = new Vector2(0.3f, 0.3f);
                anchor.transform.position = new Vector3(0, 0, 5);
                Frame();
                Assert.AreEqual(camera.pixelRect, anchor.area);
                Vector3 screen = camera.WorldToScreenPoint(anchor.transform.position);
                float expected = (float)c[1];
                Assert.AreEqual(expected, screen.x, 0.01f, camera.name);
                Assert.AreEqual(expected - 50, screen.y, 0.01f, camera.name);
                Assert.AreEqual(5, anchor.transform.position.z, 1e-3f, camera.name + ": the depth kept");
            }
        }

        // The stretchers.

        UIStretcher Stretcher(Transform parent, GameObject container, UIStretcher.StretchStyle style)
        {
            UIWidget w = Rectangle("stretched", parent, 0, 0, 10, 10);
            UIStretcher s = w.gameObject.AddComponent<UIStretcher>();
            s.container = container;
            s.style = style;
            return s;
        }

        [Test]
        public void TheStylesSizeTheWidgetFromTheArea()
        {
            UIPanel clip = ClippingPanel("clip", null, 300, 200);
            UIPanel wide = ClippingPanel("wide", null, 1600, 900);
            UIPanel screen = ClippingPanel("screen", null, 1024, 768);
            object[][] cases =
            {
                new object[] { clip, UIStretcher.StretchStyle.Both, Vector2.one, 300, 200 },
                new object[] { clip, UIStretcher.StretchStyle.Both, new Vector2(0.5f, 0.25f), 150, 50 },
                new object[] { clip, UIStretcher.StretchStyle.Horizontal, Vector2.one, 300, 10 },
                new object[] { clip, UIStretcher.StretchStyle.Vertical, Vector2.one, 10, 200 },
                new object[] { wide, UIStretcher.StretchStyle.FillKeepRatio, Vector2.one, 1600, 1200 },
                new object[] { wide, UIStretcher.StretchStyle.FitKeepRatio, Vector2.one, 1200, 900 },
                new object[] { screen, UIStretcher.StretchStyle.ByHeight, new Vector2(0.5f, 1), 384, 768 },
                new object[] { screen, UIStretcher.StretchStyle.None, Vector2.one, 10, 10 },
            };
            UIStretcher[] made = new UIStretcher[cases.Length];
            for (int i = 0; i < cases.Length; ++i)
            {
                UIPanel container = (UIPanel)cases[i][0];
                made[i] = Stretcher(container.transform, container.gameObject, (UIStretcher.StretchStyle)cases[i][1]);
                made[i].relativeSize = (Vector2)cases[i][2];
                made[i].initialSize = new Vector2(4, 3);
                made[i].transform.localScale = new Vector3(2, 2, 2);
            }
            Frame();
            for (int i = 0; i < cases.Length; ++i)
            {
                string what = cases[i][1] + " " + cases[i][2];
                UIWidget w = made[i].widget;
                Assert.AreEqual((int)cases[i][3], w.width, what);
                Assert.AreEqual((int)cases[i][4], w.height, what);
                bool skipped = (UIStretcher.StretchStyle)cases[i][1] == UIStretcher.StretchStyle.None;
                Assert.AreEqual(skipped ? new Vector3(2, 2, 2) : Vector3.one, w.transform.localScale, what);
                Assert.AreEqual(!skipped, !made[i].enabled, what + ": once only, None skips");
            }
        }

        [Test]
        public void TheCameraAreaBecomesUIPixelsAndPaddingScalesWithTheAtlas()
        {
            // 2732 x 2048 pixels under a flexible root of at most 1536: 0.75 UI pixels a pixel.
            TestGraphics.ResizeMainSurface(2732, 2048);
            TestHost.SetCameraWindowSize(2732, 2048);
            UIScaleRoot root = Add<UIScaleRoot>("root", null);
            root.maximumHeight = 1536;
            Camera eye = input.GetComponent<Camera>();
            UIPanel panel = Add<UIPanel>("panel", root.transform);
            UIStretcher onCamera = Stretcher(panel.transform, null, UIStretcher.StretchStyle.Both);
            onCamera.uiCamera = eye;

            // An atlas sprite of pixel size 2 with a padding of 10: 20 off each side.
            UIPanel clip = ClippingPanel("clip", null, 300, 200);
            UISpriteAtlas atlas = Make("atlas", null).AddComponent<UISpriteAtlas>();
            atlas.SetPixelSize(2);
            UISpriteWidget sprite = Add<UISpriteWidget>("sprite", clip.transform);
            sprite.atlas = atlas;
            UIStretcher padded = sprite.gameObject.AddComponent<UIStretcher>();
            padded.container = clip.gameObject;
            padded.style = UIStretcher.StretchStyle.Both;
            padded.borderPadding = new Vector2(10, 10);
            // A plain widget takes the padding once.
            UIStretcher plain = Stretcher(clip.transform, clip.gameObject, UIStretcher.StretchStyle.Both);
            plain.borderPadding = new Vector2(10, 10);
            Frame();
            Assert.AreEqual(new Rect(0, 0, 2732, 2048), onCamera.area);
            Assert.AreEqual(2049, onCamera.widget.width, "2732 x 1536 / 2048");
            Assert.AreEqual(1536, onCamera.widget.height);
            Assert.AreEqual(280, sprite.width, "20 off: 10 at pixel size 2");
            Assert.AreEqual(180, sprite.height);
            Assert.AreEqual(290, plain.widget.width);
            Assert.AreEqual(190, plain.widget.height);
        }

        [Test]
        public void APanelTakesTheSizeAsItsClipRegionAndAPlainObjectAsItsScale()
        {
            UIPanel clip = ClippingPanel("clip", null, 300, 200);
            UIPanel sized = ClippingPanel("sized", clip.transform, 10, 10);
            sized.SetClipRegion(new Vector4(5, 6, 10, 10));
            UIStretcher onPanel = sized.gameObject.AddComponent<UIStretcher>();
            onPanel.container = clip.gameObject;
            onPanel.style = UIStretcher.StretchStyle.Both;
            onPanel.borderPadding = new Vector2(4, 2);
            GameObject plain = Make("plain", clip.transform);
            plain.transform.localScale = new Vector3(1, 1, 7);
            UIStretcher onScale = plain.AddComponent<UIStretcher>();
            onScale.container = clip.gameObject;
            onScale.style = UIStretcher.StretchStyle.Horizontal;
            onScale.borderPadding = new Vector2(4, 2);
            Frame();
            Assert.AreEqual(new Vector4(5, 6, 296, 198), sized.clipRegion);
            Assert.AreEqual(Vector3.one, sized.transform.localScale);
            Assert.AreEqual(new Vector3(296, 1, 7), plain.transform.localScale, "only the width, less its padding");
        }

        [Test]
        public void AResizeSizesAStartedOnceOnlyStretcherWithoutEnablingIt()
        {
            UIPanel screen = Add<UIPanel>("screen", null);
            UIStretcher early = Stretcher(screen.transform, screen.gameObject, UIStretcher.StretchStyle.Both);
            UIStretcher waiting = Stretcher(screen.transform, screen.gameObject, UIStretcher.StretchStyle.Both);
            waiting.enabled = false;
            Frame();
            Assert.AreEqual(960, early.widget.width, "no root: the screen in pixels");
            Assert.AreEqual(640, early.widget.height);
            Assert.IsFalse(early.enabled);

            TestGraphics.ResizeMainSurface(500, 200);
            Frame();
            Assert.AreEqual(500, early.widget.width);
            Assert.AreEqual(200, early.widget.height);
            Assert.IsFalse(early.enabled, "sized without being enabled");
            Assert.AreEqual(10, waiting.widget.width, "not started: not sized");
        }
    }
}
