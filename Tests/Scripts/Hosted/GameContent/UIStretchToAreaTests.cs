using Nerra.Tests.Host;
using Nerra.Tests.Scripts.Hosted.UI;
using NerraEngine;
using NUnit.Framework;

namespace Nerra.Tests.Scripts.Hosted.GameContent
{
    // Stretching to each kind of area, on driven frames of a playing world.
    [TestFixture]
    public class UIStretchToAreaTests : UISceneFixture
    {
        Vector2 windowBefore;

        [SetUp]
        public void AScreen()
        {
            HideOtherCameras();
            TestGraphics.ResizeMainSurface(1136, 640);
            windowBefore = TestHost.SetCameraWindowSize(1136, 640);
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

        UIPanel ClippingPanel(string name, Transform parent, float width, float height)
        {
            UIPanel p = Add<UIPanel>(name, parent);
            p.clipping = UIPanel.PanelClipping.SoftEdges;
            p.SetClipRegion(new Vector4(0, 0, width, height));
            return p;
        }

        UIStretchToArea Stretch(GameObject on, GameObject area, UIStretchToArea.StretchStyle style)
        {
            UIStretchToArea s = on.AddComponent<UIStretchToArea>();
            s.areaObject = area;
            s.style = style;
            return s;
        }

        [Test]
        public void ANonClippingPanelGivesTheScreenInTheRootsUnits()
        {
            UIScaleRoot root = Add<UIScaleRoot>("root", null);
            UIPanel panel = Add<UIPanel>("panel", root.transform);
            UIWidget w = Add<UIWidget>("w", panel.transform);
            UIStretchToArea s = Stretch(w.gameObject, panel.gameObject, UIStretchToArea.StretchStyle.WidthAndHeight);
            Frame();
            Assert.AreEqual(640, root.activeHeight);
            Assert.AreEqual(new Rect(-568, -320, 1136, 640), s.area);
            Assert.AreEqual(1136, w.width);
            Assert.AreEqual(640, w.height);
            Assert.AreEqual(Vector3.one, w.transform.localScale);
            Assert.IsTrue(s.enabled, "follows every frame without runOnce");
        }

        [TestCase(UIStretchToArea.StretchStyle.FillKeepAspect, 16.0f, 12.0f)]
        [TestCase(UIStretchToArea.StretchStyle.FitKeepAspect, 12.0f, 9.0f)]
        [TestCase(UIStretchToArea.StretchStyle.ByHeight, 4.5f, 9.0f)]
        [TestCase(UIStretchToArea.StretchStyle.Width, 8.0f, 5.0f)]
        [TestCase(UIStretchToArea.StretchStyle.Height, 2.0f, 4.5f)]
        [TestCase(UIStretchToArea.StretchStyle.WidthAndHeight, 8.0f, 4.5f)]
        [TestCase(UIStretchToArea.StretchStyle.None, 2.0f, 5.0f)]
        public void EachStyleSizesAPlainObjectsScaleFromA16By9Area(UIStretchToArea.StretchStyle style, float x, float y)
        {
            UIPanel clip = ClippingPanel("clip", null, 16, 9);
            GameObject plain = Make("plain", clip.transform);
            plain.transform.localScale = new Vector3(2, 5, 7);
            UIStretchToArea s = Stretch(plain, clip.gameObject, style);
            s.referenceSize = new Vector2(4, 3);
            // The keep-aspect styles ignore it; the others halve the area.
            if (style != UIStretchToArea.StretchStyle.FillKeepAspect && style != UIStretchToArea.StretchStyle.FitKeepAspect)
                s.relativeSize = new Vector2(0.5f, 0.5f);
            if (style == UIStretchToArea.StretchStyle.ByHeight)
                s.relativeSize = new Vector2(0.5f, 1);
            Frame();
            Assert.AreEqual(new Vector3(x, y, 7), plain.transform.localScale);
        }

        [Test]
        public void AnInsetComesOffASpriteAtItsAtlasPixelSizeAndIsAddedToAScale()
        {
            UIPanel clip = ClippingPanel("clip", null, 200, 100);
            UISpriteAtlas atlas = Make("atlas", null).AddComponent<UISpriteAtlas>();
            atlas.SetPixelSize(2);
            UISpriteWidget sprite = Add<UISpriteWidget>("sprite", clip.transform);
            sprite.atlas = atlas;
            sprite.transform.localScale = new Vector3(3, 3, 3);
            BoxCollider box = sprite.gameObject.AddComponent<BoxCollider>();
            box.size = new Vector3(1, 1, 4);
            Stretch(sprite.gameObject, clip.gameObject, UIStretchToArea.StretchStyle.WidthAndHeight).inset =
                new Vector2(10, 10);
            UIWidget widget = Add<UIWidget>("widget", clip.transform);
            Stretch(widget.gameObject, clip.gameObject, UIStretchToArea.StretchStyle.WidthAndHeight).inset =
                new Vector2(10, 5);
            GameObject plain = Make("plain", clip.transform);
            Stretch(plain, clip.gameObject, UIStretchToArea.StretchStyle.Width).inset = new Vector2(0.5f, 3);
            Frame();
            Assert.AreEqual(180, sprite.width);
            Assert.AreEqual(80, sprite.height);
            Assert.AreEqual(Vector3.one, sprite.transform.localScale);
            Assert.AreEqual(new Vector3(180, 80, 4), box.size);
            Assert.AreEqual(190, widget.width);
            Assert.AreEqual(95, widget.height);
            Assert.AreEqual(new Vector3(200.5f, 1, 1), plain.transform.localScale);

            // Every frame the same: the axis a style leaves alone does not take the inset again.
            Frame();
            Frame();
            Assert.AreEqual(180, sprite.width);
            Assert.AreEqual(95, widget.height);
            Assert.AreEqual(new Vector3(200.5f, 1, 1), plain.transform.localScale);
        }

        [Test]
        public void SizesRoundHalvesToEven()
        {
            UIPanel clip = ClippingPanel("clip", null, 101, 103);
            UIWidget widget = Add<UIWidget>("widget", clip.transform);
            UIStretchToArea s = Stretch(widget.gameObject, clip.gameObject, UIStretchToArea.StretchStyle.WidthAndHeight);
            s.relativeSize = new Vector2(0.5f, 0.5f);
            Frame();
            Assert.AreEqual(50, widget.width, "50.5");
            Assert.AreEqual(52, widget.height, "51.5");
        }

        [Test]
        public void TheSourcesComeInTheirOrder()
        {
            // A container widget wins over a panel on the same object.
            GameObject both = Make("both", null);
            UIPanel panel = both.AddComponent<UIPanel>();
            panel.clipping = UIPanel.PanelClipping.SoftEdges;
            panel.SetClipRegion(new Vector4(0, 0, 300, 300));
            UIWidget area = both.AddComponent<UIWidget>();
            area.pivot = UIPivot.BottomLeft;
            area.transform.localPosition = Vector3.zero;
            area.SetSize(40, 30);
            GameObject onWidget = Make("on widget", null);
            UIStretchToArea s1 = Stretch(onWidget, both, UIStretchToArea.StretchStyle.WidthAndHeight);

            // The widgets under a plain object, relative to it without a parent of our own.
            GameObject group = Make("group", Add<UIPanel>("holder", null).transform);
            UIWidget a = Add<UIWidget>("a", group.transform);
            a.pivot = UIPivot.BottomLeft;
            a.transform.localPosition = Vector3.zero;
            a.SetSize(10, 10);
            UIWidget b = Add<UIWidget>("b", group.transform);
            b.pivot = UIPivot.BottomLeft;
            b.transform.localPosition = new Vector3(20, 5, 0);
            b.SetSize(10, 10);
            UIStretchToArea s2 = Stretch(Make("on group", null), group, UIStretchToArea.StretchStyle.WidthAndHeight);

            // Nothing at all: no change and, with runOnce, no self-destruction either.
            GameObject lone = Make("lone", null);
            lone.transform.localScale = new Vector3(2, 2, 2);
            UIStretchToArea s3 = Stretch(lone, null, UIStretchToArea.StretchStyle.WidthAndHeight);
            s3.runOnce = true;
            s3.areaCamera = null;
            Frame();
            Assert.AreEqual(new Rect(0, 0, 40, 30), s1.area);
            Assert.AreEqual(new Rect(0, 0, 30, 15), s2.area);
            Assert.AreEqual(new Vector3(30, 15, 1), s2.transform.localScale);
            Assert.IsTrue(s3 != null, "the test layer has no UI camera");
            Assert.AreEqual(new Vector3(2, 2, 2), lone.transform.localScale);

            // The legacy widget reference becomes the area object.
            GameObject legacy = Make("legacy", null);
            UIStretchToArea s4 = legacy.AddComponent<UIStretchToArea>();
            s4.legacyAreaWidget = area;
            s4.style = UIStretchToArea.StretchStyle.Width;
            Frame();
            Assert.AreEqual(both, s4.areaObject);
            Assert.IsNull(s4.legacyAreaWidget);
            Assert.AreEqual(40, legacy.transform.localScale.x);
        }

        [Test]
        public void TheCameraPixelsBecomeUIUnitsThroughTheRootsAdjustment()
        {
            TestGraphics.ResizeMainSurface(2732, 2048);
            TestHost.SetCameraWindowSize(2732, 2048);
            UIScaleRoot root = Add<UIScaleRoot>("root", null);
            root.maximumHeight = 1536;
            Camera eye = MakeCamera("eye", true);
            UIWidget w = Add<UIWidget>("w", root.transform);
            UIStretchToArea s = Stretch(w.gameObject, null, UIStretchToArea.StretchStyle.WidthAndHeight);
            s.areaCamera = eye;
            Frame();
            Assert.AreEqual(new Rect(0, 0, 2732, 2048), s.area);
            Assert.AreEqual(2049, w.width, "2732 x 1536 / 2048");
            Assert.AreEqual(1536, w.height);
        }

        [Test]
        public void RunOnceRemovesItselfOnlyInPlayAndAPlayingAnimationSkipsTheStep()
        {
            UIPanel clip = ClippingPanel("clip", null, 50, 60);
            GameObject once = Make("once", clip.transform);
            UIStretchToArea s = Stretch(once, clip.gameObject, UIStretchToArea.StretchStyle.Width);
            s.runOnce = true;
            Frame();
            Assert.AreEqual(50, once.transform.localScale.x);
            Assert.IsNull(once.GetComponent<UIStretchToArea>(), "gone after its first step in play");

            GameObject still = Make("still", clip.transform);
            UIStretchToArea kept = Stretch(still, clip.gameObject, UIStretchToArea.StretchStyle.Width);
            kept.runOnce = true;
            TestHost.SetWorldPlaying(false);
            try
            {
                kept.Stretch();
            }
            finally
            {
                TestHost.SetWorldPlaying(true);
            }
            Assert.AreEqual(50, still.transform.localScale.x);
            Assert.IsNotNull(still.GetComponent<UIStretchToArea>(), "kept while not playing");

            GameObject animated = Make("animated", clip.transform);
            Animation animation = animated.AddComponent<Animation>();
            AnimationClip slide = new AnimationClip();
            slide.name = "slide";
            slide.SetCurve("", typeof(Transform), "localPosition.x", AnimationCurve.Linear(0, 0, 10, 1));
            animation.AddClip(slide, "slide");
            animation.Play("slide");
            UIStretchToArea skipped = Stretch(animated, clip.gameObject, UIStretchToArea.StretchStyle.Width);
            Frame();
            Assert.IsTrue(animation.isPlaying);
            Assert.AreEqual(1, animated.transform.localScale.x, "skipped while the animation plays");
            animation.Stop();
            Frame();
            Assert.AreEqual(50, animated.transform.localScale.x);
            Assert.IsNotNull(skipped);
        }
    }
}
