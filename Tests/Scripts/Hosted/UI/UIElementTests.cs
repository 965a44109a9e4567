using System;
using System.Collections.Generic;
using NerraEngine;
using Nerra.Tests.Host;
using NUnit.Framework;

namespace Nerra.Tests.Scripts.Hosted.UI
{
    // A widget that notes each anchor pass by its object's name.
    public class LayoutCountingWidget : UIWidget
    {
        public static readonly List<string> passes = new List<string>();

        public override void LayoutFromAnchors()
        {
            passes.Add(name);
            base.LayoutFromAnchors();
        }
    }

    // Notes the broadcast it receives.
    public class BroadcastReceiver : MonoBehaviour
    {
        public static readonly List<string> received = new List<string>();

        void ScreenChanged(object value)
        {
            received.Add(name + " " + (value ?? "none"));
        }
    }

    // Scenes of UI objects on a layer of their own, drawn by cameras of the test, on a screen of a known size.
    public abstract class UISceneFixture
    {
        protected const int Layer = 27;

        readonly List<GameObject> made = new List<GameObject>();
        readonly List<Camera> hidden = new List<Camera>();
        int screenWidth;
        int screenHeight;

        readonly List<UIScaleRoot> rootsBefore = new List<UIScaleRoot>();

        [SetUp]
        public void RememberScreen()
        {
            rootsBefore.Clear();
            rootsBefore.AddRange(UITools.FindAllOfType<UIScaleRoot>());
            screenWidth = Screen.width;
            screenHeight = Screen.height;
            LayoutCountingWidget.passes.Clear();
            BroadcastReceiver.received.Clear();
        }

        [TearDown]
        public void DropScene()
        {
            for (int i = made.Count - 1; i >= 0; --i)
            {
                if (made[i])
                    NerraEngine.Object.DestroyImmediate(made[i]);
            }
            made.Clear();
            // The UI roots that widgets without a panel made.
            foreach (UIScaleRoot root in UITools.FindAllOfType<UIScaleRoot>())
            {
                if (root && !rootsBefore.Contains(root))
                    NerraEngine.Object.DestroyImmediate(root.gameObject);
            }
            foreach (Camera camera in hidden)
            {
                if (camera)
                    camera.enabled = true;
            }
            hidden.Clear();
            TestGraphics.ResizeMainSurface(screenWidth, screenHeight);
        }

        // The level's own cameras off until the test ends, so that only the test's cameras draw a layer.
        protected void HideOtherCameras()
        {
            foreach (Camera camera in UITools.FindAllOfType<Camera>())
            {
                if (camera.enabled && !made.Contains(camera.gameObject))
                {
                    camera.enabled = false;
                    hidden.Add(camera);
                }
            }
        }

        protected GameObject Make(string name, Transform parent)
        {
            GameObject go = new GameObject(name);
            go.layer = Layer;
            if (parent != null)
                go.transform.parent = parent;
            made.Add(go);
            return go;
        }

        protected T Add<T>(string name, Transform parent) where T : Component
        {
            return Make(name, parent).AddComponent<T>();
        }

        // A camera drawing only the test layer, with an input camera on it.
        protected Camera MakeCamera(string name, bool orthographic)
        {
            GameObject go = Make(name, null);
            Camera camera = go.AddComponent<Camera>();
            camera.orthographic = orthographic;
            camera.orthographicSize = 1;
            camera.nearClipPlane = 0.3f;
            camera.farClipPlane = 1000;
            camera.fieldOfView = 60;
            camera.cullingMask = 1 << Layer;
            camera.depth = 50;
            go.AddComponent<UICamera>();
            return camera;
        }
    }

    [TestFixture]
    public class UIElementAnchorTests : UISceneFixture
    {
        [Test]
        public void EachAnchoredWidgetIsLaidOutOncePerFrameAfterItsTargets()
        {
            Transform root = Add<UIPanel>("root", null).transform;
            LayoutCountingWidget a = Add<LayoutCountingWidget>("a", root);
            LayoutCountingWidget b = Add<LayoutCountingWidget>("b", root);
            LayoutCountingWidget c = Add<LayoutCountingWidget>("c", root);
            a.anchorLeft.targetTransform = b.transform;
            a.anchorRight.targetTransform = b.transform;
            b.anchorLeft.targetTransform = a.transform;
            b.anchorRight.targetTransform = a.transform;
            c.anchorLeft.targetTransform = a.transform;
            c.anchorRight.targetTransform = b.transform;

            for (int frame = 0; frame < 3; ++frame)
            {
                LayoutCountingWidget.passes.Clear();
                TestHost.DrivenFrameLoop(1, 0.02f);
                List<string> passes = LayoutCountingWidget.passes;
                Assert.AreEqual(3, passes.Count, string.Join(",", passes.ToArray()));
                Assert.AreEqual("c", passes[2], string.Join(",", passes.ToArray()));
                CollectionAssert.AreEquivalent(new[] { "a", "b", "c" }, passes);
            }
        }

        [Test]
        public void AtStartAnchorsApplyOnlyAtTheNextUpdateAfterAResolution()
        {
            Transform root = Add<UIPanel>("root", null).transform;
            UIWidget target = Add<UIWidget>("target", root);
            LayoutCountingWidget late = Add<LayoutCountingWidget>("late", root);
            late.anchorTiming = UIElement.AnchorTiming.AtStart;
            late.anchorLeft.targetTransform = target.transform;

            TestHost.DrivenFrameLoop(1, 0.02f);
            Assert.AreEqual(1, LayoutCountingWidget.passes.Count);
            TestHost.DrivenFrameLoop(2, 0.02f);
            Assert.AreEqual(1, LayoutCountingWidget.passes.Count);

            late.AnchorTo(target.gameObject, 1, 2, 3, 4);
            Assert.AreEqual(1, LayoutCountingWidget.passes.Count, "AnchorTo does not lay out an AtStart element");
            TestHost.DrivenFrameLoop(2, 0.02f);
            Assert.AreEqual(2, LayoutCountingWidget.passes.Count);

            // The other timings lay out at once and again at the next Update.
            late.anchorTiming = UIElement.AnchorTiming.WhenEnabled;
            TestHost.DrivenFrameLoop(1, 0.02f);
            int before = LayoutCountingWidget.passes.Count;
            late.AnchorTo(target.gameObject);
            Assert.AreEqual(before + 1, LayoutCountingWidget.passes.Count);
            TestHost.DrivenFrameLoop(2, 0.02f);
            Assert.AreEqual(before + 2, LayoutCountingWidget.passes.Count);
            late.enabled = false;
            late.enabled = true;
            TestHost.DrivenFrameLoop(1, 0.02f);
            Assert.AreEqual(before + 3, LayoutCountingWidget.passes.Count, "enabling resolves and lays out again");
        }

        [Test]
        public void AnElementRegistersWithItsParentOnlyFromStart()
        {
            UIPanel panel = Add<UIPanel>("root", null);
            UIWidget child = Add<UIWidget>("child", panel.transform);
            child.enabled = false;
            child.enabled = true;
            Assert.AreEqual(0, panel.children.size);

            TestHost.DrivenFrameLoop(1, 0.02f);
            Assert.AreEqual(1, panel.children.size);
            Assert.AreSame(child, panel.children[0]);
            Assert.AreSame(panel, child.panel);
            Assert.AreSame(panel, child.GetParent());

            child.enabled = false;
            Assert.AreEqual(0, panel.children.size);
            Assert.IsNull(child.panel);
            child.enabled = true;
            Assert.AreEqual(1, panel.children.size, "after Start every enable registers again");

            // Moved under another element: it leaves the old parent's children and joins the new one's.
            UIWidget other = Add<UIWidget>("other", panel.transform);
            TestHost.DrivenFrameLoop(1, 0.02f);
            child.transform.parent = other.transform;
            child.OnParentChanged();
            Assert.AreEqual(1, panel.children.size);
            Assert.AreSame(other, panel.children[0]);
            Assert.AreSame(child, other.children[0]);
        }

        [Test]
        public void AnchorToSetsTargetsFractionsAndOffsets()
        {
            Transform root = Add<UIPanel>("root", null).transform;
            UIWidget target = Add<UIWidget>("target", root);
            UIWidget widget = Add<UIWidget>("widget", root);
            target.SetSize(200, 100);
            widget.anchorRight.fraction = 0.25f;
            widget.AnchorTo(target.gameObject, 10, 20, 30, 40);
            UIElement.EdgeAnchor[] anchors = { widget.anchorLeft, widget.anchorBottom, widget.anchorRight, widget.anchorTop };
            int[] offsets = { 10, 20, 30, 40 };
            float[] fractions = { 0, 0, 1, 1 };
            for (int i = 0; i < 4; ++i)
            {
                Assert.AreSame(target.transform, anchors[i].targetTransform);
                Assert.AreSame(target, anchors[i].targetElement);
                Assert.IsNull(anchors[i].targetCamera);
                Assert.AreEqual(offsets[i], anchors[i].pixelOffset);
                Assert.AreEqual(fractions[i], anchors[i].fraction);
            }
            Assert.IsTrue(widget.hasAnyAnchor);
            Assert.IsTrue(widget.hasAllAnchors);
            // Laid out at once: left -100 + 10, right 100 + 30, bottom -50 + 20, top 50 + 40.
            Assert.AreEqual(220, widget.width);
            Assert.AreEqual(120, widget.height);
            Assert.AreEqual(new Vector3(20, 30, 0), widget.transform.localPosition);

            widget.AnchorTo((GameObject)null);
            Assert.IsFalse(widget.hasAnyAnchor);
            Assert.IsFalse(widget.hasHorizontalAnchor);
            Assert.IsFalse(widget.hasVerticalAnchor);

            // A destroyed target stops anchoring.
            widget.AnchorTo(target.gameObject);
            NerraEngine.Object.DestroyImmediate(target.gameObject);
            Assert.IsFalse(widget.hasAnyAnchor);
        }

        [Test]
        public void OffsetsAreRoundedHalfUpAndRebasedOntoTheTarget()
        {
            UIElement.EdgeAnchor anchor = new UIElement.EdgeAnchor();
            float[] given = { 2.5f, -2.5f, 0.49f, -0.51f };
            int[] stored = { 3, -2, 0, -1 };
            for (int i = 0; i < given.Length; ++i)
            {
                anchor.Set(0.5f, given[i]);
                Assert.AreEqual(stored[i], anchor.pixelOffset, given[i].ToString());
                Assert.AreEqual(0.5f, anchor.fraction);
            }

            Transform root = Add<UIPanel>("root", null).transform;
            UIWidget target = Add<UIWidget>("target", root);
            target.SetSize(200, 100);
            target.transform.localPosition = new Vector3(50, 0, 0);
            UIWidget widget = Add<UIWidget>("widget", root);
            widget.AnchorTo(target.gameObject);
            widget.SetPositionAndSize(-10, -20, 80, 60);
            // Target sides: left -50, right 150, bottom -50, top 50.
            Assert.AreEqual(40, widget.anchorLeft.pixelOffset);
            Assert.AreEqual(-80, widget.anchorRight.pixelOffset);
            Assert.AreEqual(30, widget.anchorBottom.pixelOffset);
            Assert.AreEqual(-10, widget.anchorTop.pixelOffset);
            widget.ResolveAndApplyAnchors();
            Assert.AreEqual(80, widget.width);
            Assert.AreEqual(60, widget.height);
            Assert.AreEqual(new Vector3(30, 10, 0), widget.transform.localPosition);
        }

        [Test]
        public void FlagChangedReachesEveryChildWhenAsked()
        {
            UIPanel panel = Add<UIPanel>("root", null);
            UIWidget first = Add<UIWidget>("first", panel.transform);
            UIWidget nested = Add<UIWidget>("nested", first.transform);
            TestHost.DrivenFrameLoop(1, 0.02f);
            panel.changed = first.changed = nested.changed = false;
            panel.FlagChanged(false);
            Assert.IsTrue(panel.changed);
            Assert.IsFalse(first.changed);
            panel.FlagChanged(true);
            Assert.IsTrue(first.changed);
            Assert.IsTrue(nested.changed);
        }

        [Test]
        public void ALostScaleRootIsFoundThroughTheParentElement()
        {
            UIScaleRoot root = Add<UIScaleRoot>("root", null);
            UIPanel panel = root.gameObject.AddComponent<UIPanel>();
            GameObject plain = Make("plain", root.transform);
            UIWidget widget = Add<UIWidget>("widget", plain.transform);
            TestHost.DrivenFrameLoop(1, 0.02f);
            Assert.AreSame(panel, widget.GetParent());
            Assert.AreSame(root, widget.FindScaleRoot());
            Assert.AreSame(root, panel.FindScaleRoot());
        }
    }

    [TestFixture]
    public class UIElementCameraTests : UISceneFixture
    {
        [Test]
        public void AWidgetAnchoredToAnOrthographicCameraSpansTheScreen()
        {
            TestGraphics.ResizeMainSurface(640, 480);
            Camera camera = MakeCamera("ui camera", true);
            UIScaleRoot root = Add<UIScaleRoot>("root", null);
            root.gameObject.AddComponent<UIPanel>();
            UIWidget widget = Add<UIWidget>("widget", root.transform);
            widget.AnchorTo(camera.gameObject);
            TestHost.DrivenFrameLoop(2, 0.02f);

            Assert.AreSame(camera, widget.GetAnchorCamera());
            Assert.AreEqual(500.15f, widget.GetCameraDistance(), 1e-3f);
            Assert.AreEqual(640, widget.width);
            Assert.AreEqual(480, widget.height);
            Vector3[] corners = widget.worldCornerPoints;
            Assert.AreEqual(-4 / 3.0f, corners[0].x, 1e-4f);
            Assert.AreEqual(-1, corners[0].y, 1e-4f);
            Assert.AreEqual(4 / 3.0f, corners[2].x, 1e-4f);
            Assert.AreEqual(1, corners[2].y, 1e-4f);
        }

        [Test]
        public void APerspectiveCameraMeetsTheElementsPlane()
        {
            TestGraphics.ResizeMainSurface(640, 480);
            Camera camera = MakeCamera("world camera", false);
            camera.aspect = 640 / 480.0f;
            UIPanel panel = Add<UIPanel>("panel", null);
            panel.transform.position = new Vector3(0, 0, 10);
            UIWidget widget = Add<UIWidget>("widget", panel.transform);
            widget.AnchorTo(panel.gameObject);
            TestHost.DrivenFrameLoop(2, 0.02f);

            Assert.AreEqual(10, panel.GetCameraDistance(), 1e-3f);
            // The view at 10: 2 * 10 * tan 30 high, 4 / 3 of that wide.
            float viewHeight = (float)(20 * Math.Tan(Math.PI / 6));
            Assert.AreEqual(Mathf.FloorToInt(viewHeight + 0.5f), widget.height);
            Assert.AreEqual(Mathf.FloorToInt(viewHeight * 4 / 3 + 0.5f), widget.width);

            // Turned away from the camera's view the plane is still met; moved behind it, it is not and the
            // middle of the clip range stands in.
            panel.transform.rotation = Quaternion.Euler(0, 30, 0);
            Assert.AreEqual(10, panel.GetCameraDistance(), 1e-3f);
            panel.transform.rotation = Quaternion.identity;
            panel.transform.position = new Vector3(0, 0, -10);
            Assert.AreEqual(500.15f, panel.GetCameraDistance(), 1e-3f);
        }

        [Test]
        public void CameraSidesAndCornersOnATwoToOneScreen()
        {
            TestGraphics.ResizeMainSurface(400, 200);
            Camera camera = MakeCamera("ui camera", true);
            camera.transform.position = new Vector3(5, 6, 7);
            camera.transform.rotation = Quaternion.Euler(0, 90, 0);
            const float d = 3;
            Vector3[] sides = UITools.CameraSides(camera, d, camera.transform);
            AssertClose(new Vector3(-2, 0, d), sides[0]);
            AssertClose(new Vector3(0, 1, d), sides[1]);
            AssertClose(new Vector3(2, 0, d), sides[2]);
            AssertClose(new Vector3(0, -1, d), sides[3]);

            Vector3[] world = UITools.CameraSides(camera, d);
            AssertClose(camera.transform.rotation * new Vector3(-2, 0, d) + new Vector3(5, 6, 7), world[0]);
            Assert.AreSame(sides, world);

            Vector3[] first = UITools.CameraCorners(camera, camera.transform);
            Vector3 firstBottomLeft = first[0];
            AssertClose(new Vector3(-2, -1, 500.15f), firstBottomLeft);
            Vector3[] second = UITools.CameraCorners(camera, 1, camera.transform);
            Assert.AreSame(first, second);
            AssertClose(new Vector3(-2, -1, 1), first[0]);
            AssertClose(new Vector3(-2, 1, 1), first[1]);
            AssertClose(new Vector3(2, 1, 1), first[2]);
            AssertClose(new Vector3(2, -1, 1), first[3]);

            // The viewport's own shape counts: half the width halves the view.
            camera.rect = new Rect(0, 0, 0.5f, 1);
            AssertClose(new Vector3(-1, 0, d), UITools.CameraSides(camera, d, camera.transform)[0]);
        }

        [Test]
        public void TheCameraForALayerPrefersInputCameras()
        {
            Camera input = MakeCamera("input camera", true);
            GameObject plainObject = Make("plain camera", null);
            Camera plain = plainObject.AddComponent<Camera>();
            plain.cullingMask = 1 << (Layer - 1);
            Assert.AreSame(input, UITools.CameraForLayer(Layer));
            Assert.AreSame(input.GetComponent<UICamera>(), UICamera.FindCameraForLayer(Layer));
            Assert.AreSame(plain, UITools.CameraForLayer(Layer - 1));
            Assert.IsNull(UICamera.FindCameraForLayer(Layer - 1));
            HideOtherCameras();
            Assert.AreSame(plain, UITools.CameraForLayer(Layer - 1));
            plain.enabled = false;
            Assert.IsNull(UITools.CameraForLayer(Layer - 1), "a disabled camera draws nothing");
        }

        [Test]
        public void InputCamerasAreKeptHighestDepthFirst()
        {
            Camera low = MakeCamera("low", true);
            low.depth = 1;
            Camera high = MakeCamera("high", true);
            high.depth = 9;
            // Sorted when enabled: make the list again with the depths in place.
            low.GetComponent<UICamera>().enabled = false;
            high.GetComponent<UICamera>().enabled = false;
            low.GetComponent<UICamera>().enabled = true;
            high.GetComponent<UICamera>().enabled = true;
            List<UICamera> ours = new List<UICamera>();
            for (int i = 0; i < UICamera.cameras.size; ++i)
            {
                UICamera each = UICamera.cameras[i];
                if (each == low.GetComponent<UICamera>() || each == high.GetComponent<UICamera>())
                    ours.Add(each);
            }
            Assert.AreEqual(2, ours.Count);
            Assert.AreSame(high, ours[0].boundCamera);
            Assert.AreSame(high, UITools.CameraForLayer(Layer));
            UICamera highInput = high.GetComponent<UICamera>();
            highInput.hitMode = UIHitMode.UI2D;
            Assert.IsTrue(highInput.uses2DPhysics);
            highInput.hitMode = UIHitMode.UI3D;
            Assert.IsFalse(highInput.uses2DPhysics);
        }

        [Test]
        public void AnAnchorSeenByAnotherCameraLandsOnWholePixels()
        {
            HideOtherCameras();
            TestGraphics.ResizeMainSurface(512, 512);
            Camera ui = MakeCamera("ui camera", true);
            ui.orthographicSize = 256;
            GameObject worldCameraObject = Make("world camera", null);
            worldCameraObject.layer = Layer - 2;
            Camera world = worldCameraObject.AddComponent<Camera>();
            world.orthographic = true;
            world.orthographicSize = 256;
            world.cullingMask = 1 << (Layer - 2);
            world.depth = 60;
            worldCameraObject.AddComponent<UICamera>();

            GameObject target = Make("target", null);
            target.layer = Layer - 2;
            UIPanel panel = Add<UIPanel>("panel", null);
            UIWidget widget = Add<UIWidget>("widget", panel.transform);
            widget.AnchorTo(target);
            Assert.AreSame(world, widget.anchorLeft.targetCamera);
            Assert.AreSame(ui, widget.GetAnchorCamera());

            float[] x = { 2.5f, -2.5f, 7.25f };
            float[] expected = { 3, -2, 7 };
            float[] expectedY = { -2, 3, -7 };
            for (int i = 0; i < x.Length; ++i)
            {
                target.transform.position = new Vector3(x[i], -x[i], 40);
                Vector3 placed = widget.GetAnchorLocalPosition(widget.anchorLeft, null);
                Assert.AreEqual(expected[i], placed.x, x[i].ToString());
                Assert.AreEqual(expectedY[i], placed.y, x[i].ToString());
            }

            // Without a camera for the target's layer the element stays where it is.
            widget.transform.localPosition = new Vector3(1, 2, 3);
            world.GetComponent<UICamera>().enabled = false;
            world.enabled = false;
            widget.ResolveAnchors();
            Assert.AreEqual(new Vector3(1, 2, 3), widget.GetAnchorLocalPosition(widget.anchorLeft, null));
        }

        [Test]
        public void WithoutACameraTheSidesAreTheElementsPosition()
        {
            GameObject go = Make("panel", null);
            go.layer = 31;
            UIPanel panel = go.AddComponent<UIPanel>();
            panel.transform.position = new Vector3(4, 5, 6);
            HideOtherCameras();
            Assert.IsNull(panel.GetAnchorCamera());
            Assert.AreEqual(0, panel.GetCameraDistance());
            Vector3[] sides = panel.GetSidePoints(null);
            for (int i = 0; i < 4; ++i)
                Assert.AreEqual(new Vector3(4, 5, 6), sides[i]);
        }

        static void AssertClose(Vector3 expected, Vector3 actual)
        {
            Assert.AreEqual(expected.x, actual.x, 1e-3f, "x of " + actual);
            Assert.AreEqual(expected.y, actual.y, 1e-3f, "y of " + actual);
            Assert.AreEqual(expected.z, actual.z, 1e-3f, "z of " + actual);
        }
    }
}
