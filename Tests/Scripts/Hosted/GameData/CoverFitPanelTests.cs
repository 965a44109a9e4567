using System.Collections.Generic;
using Nerra.Tests.Host;
using Nerra.Tests.Scripts.Hosted.GenericInstances;
using NerraEngine;
using NUnit.Framework;

namespace Nerra.Tests.Scripts.Hosted.GameData
{
    // Stands for the framed view of a panel: a behaviour whose enabled flag the panel switches.
    public class FramedViewProbe : MonoBehaviour
    {
    }

    // Panels over the menus of the main service object as the start-up makes it, in a host of its own: the
    // service object and its manager live for the whole process. Frames of 0.25 s at game speed 1. Each panel
    // has a 2 x 1 quad and sits under a frame object at (3, -2, 1) that carries the labels' UI panel.
    [TestFixture]
    [Category("OwnHost")]
    public class CoverFitPanelTests
    {
        const float Frame = 0.25f;
        static readonly Vector3 Home = new Vector3(3, -2, 1);

        readonly List<GameObject> made = new List<GameObject>();
        MenuScreenManager manager;
        int done;

        [TestFixtureSetUp]
        public void TheMenusStartUp()
        {
            TestGraphics.ResizeMainSurface(1136, 640);
            ServiceObjectStartup.Initialize();
            manager = ServiceObjectStartup.ScreenManager;
            Assert.IsNotNull(manager, "the start-up made the screen manager");
        }

        [SetUp]
        public void SteadyFrames()
        {
            GameSpeedManager.SetSpeed(1.0f);
            DrivenFrames.SettleFrameTime(Frame);
            done = 0;
        }

        [TearDown]
        public void Drop()
        {
            for (int i = made.Count - 1; i >= 0; --i)
            {
                if (made[i] != null)
                    NerraEngine.Object.DestroyImmediate(made[i]);
            }
            made.Clear();
            GameSpeedManager.SetSpeed(1.0f);
        }

        GameObject Make(string name, Transform parent)
        {
            GameObject go = new GameObject(name);
            made.Add(go);
            if (parent != null)
                go.transform.parent = parent;
            return go;
        }

        CoverFitPanel Panel()
        {
            GameObject frame = Make("Frame", null);
            frame.transform.position = Home;
            // The labels' panel, as a menu gives it; without one the toolkit would move them under a root of its own.
            frame.AddComponent<UIPanel>();
            GameObject go = Make("Panel", frame.transform);
            go.transform.localPosition = Vector3.zero;
            CoverFitPanel panel = go.AddComponent<CoverFitPanel>();
            panel.Overlay = Make("Overlay", go.transform);
            panel.CloseTarget = Make("Close", go.transform);
            panel.CoverRoot = Make("Cover root", go.transform).transform;
            panel.Label1 = Make("Label 1", go.transform).AddComponent<UITextWidget>();
            panel.Label2 = Make("Label 2", go.transform).AddComponent<UITextWidget>();
            panel.Label3 = Make("Label 3", go.transform).AddComponent<UITextWidget>();
            panel.FramedView = Make("Framed", go.transform).AddComponent<FramedViewProbe>();
            panel.CoverRenderer = (Renderer)Make("Cover", go.transform).AddComponent("MeshRenderer");
            panel.Quad = Make("Quad", go.transform);
            Mesh mesh = new Mesh();
            mesh.vertices = new[] { new Vector3(-1, -0.5f, 0), new Vector3(1, -0.5f, 0),
                                    new Vector3(1, 0.5f, 0), new Vector3(-1, 0.5f, 0) };
            mesh.triangles = new[] { 0, 2, 1, 0, 3, 2 };
            panel.Quad.AddComponent<MeshFilter>().mesh = mesh;
            panel.Quad.AddComponent("MeshRenderer");
            panel.Initialize();
            return panel;
        }

        void Done()
        {
            ++done;
        }

        static void Frames(int count)
        {
            TestHost.DrivenFrameLoop(count, Frame);
        }

        static void Click(CoverFitPanel panel)
        {
            panel.CloseTarget.GetComponent<UIInputHooks>().NotifyClick();
        }

        static void AssertNear(Vector3 expected, Vector3 seen, string what)
        {
            Assert.AreEqual(0.0f, (expected - seen).magnitude, 1e-4f, what + ": expected " + expected + ", saw " + seen);
        }

        [Test]
        public void TheDefaultsAreOneSecondAtFactorOneFramed()
        {
            CoverFitPanel panel = Make("Bare", null).AddComponent<CoverFitPanel>();
            Assert.AreEqual(1.0f, panel.CoverFactor);
            Assert.AreEqual(1.0f, panel.TransitionSeconds);
            Assert.AreEqual(0, panel.Mode);
            Assert.AreEqual(0.0f, panel.CoverScale);
            Assert.AreEqual(0.0f, panel.FitScale);
            Assert.IsNull(panel.CloseAction);
        }

        [Test]
        public void InitializingLabelsTheQuadAndCoversTheMenuCamerasView()
        {
            CoverFitPanel panel = Panel();
            Assert.AreEqual(LocalizedText.Get((TextId)320), panel.Label1.text);
            Assert.AreEqual(LocalizedText.Get((TextId)321), panel.Label2.text);
            Assert.AreEqual(LocalizedText.Get((TextId)322), panel.Label3.text);
            Assert.IsFalse(string.IsNullOrEmpty(panel.Label1.text));
            Assert.AreEqual(13, panel.gameObject.layer);
            Assert.AreSame(panel.Quad.transform, panel.QuadTransform);
            Assert.AreSame(panel.Quad.renderer, panel.QuadRenderer);
            Assert.AreEqual(new Vector2(2, 1), panel.QuadSize);
            float h = manager.ReferenceHeight;
            float w = (int)(h * manager.Camera.aspect);
            Assert.AreEqual(Mathf.Max(w / 2, h), panel.CoverScale, 1e-3f, "from the manager's height and camera");
        }

        // Each case: reference height, aspect, cover factor; the cover scale of a 2 x 1 quad.
        [TestCase(640, 1.5f, 1.0f, 640.0f)]
        [TestCase(640, 1.5f, 2.0f, 1280.0f)]
        [TestCase(100, 3.0f, 1.0f, 150.0f)]
        [TestCase(100, 2.015f, 1.0f, 100.5f)]
        public void TheCoverScaleTakesTheLargerRatioOfTheTruncatedView(int height, float aspect, float factor,
                                                                       float scale)
        {
            CoverFitPanel panel = Panel();
            panel.CoverFactor = factor;
            panel.ComputeCoverScale(height, aspect);
            Assert.AreEqual(scale, panel.CoverScale, 1e-4f);
        }

        // Each case: frame width and height; the fit scale of a 2 x 1 quad.
        [TestCase(300, 300, 300.0f)]
        [TestCase(200, 50, 100.0f)]
        [TestCase(-200, 50, 100.0f)]
        [TestCase(200, -150, 150.0f)]
        [TestCase(-600, -100, 300.0f)]
        public void TheFitScaleTakesTheLargerRatioIgnoringSigns(float width, float height, float scale)
        {
            CoverFitPanel panel = Panel();
            panel.SetScale(width, height);
            Assert.AreEqual(scale, panel.FitScale, 1e-4f);
            Assert.AreEqual(new Vector3(scale, scale, scale), panel.QuadTransform.localScale);
        }

        [Test]
        public void TheModesSwitchViewsScalesAndPlaces()
        {
            CoverFitPanel panel = Panel();
            panel.SetScale(300, 300);
            panel.SetMode(1);
            Assert.AreEqual(1, panel.Mode);
            Assert.IsTrue(panel.Overlay.activeSelf);
            Assert.IsFalse(panel.FramedView.enabled);
            Assert.IsTrue(panel.QuadRenderer.enabled);
            Assert.IsTrue(panel.CoverRenderer.enabled);
            float cover = panel.CoverScale;
            Assert.AreEqual(new Vector3(cover, cover, cover), panel.CoverRoot.localScale);
            Assert.AreEqual(new Vector3(cover, cover, cover), panel.QuadTransform.localScale);
            AssertNear(manager.Camera.ViewportToWorldPoint(new Vector3(0.5f, 0.5f, 0.5f)), panel.transform.position,
                       "at the camera's centre");
            panel.SetMode(7);
            Assert.AreEqual(7, panel.Mode, "another mode changes only the mode");
            Assert.IsTrue(panel.Overlay.activeSelf);
            Assert.AreEqual(new Vector3(cover, cover, cover), panel.QuadTransform.localScale);
            panel.SetMode(0);
            Assert.IsFalse(panel.Overlay.activeSelf);
            Assert.IsTrue(panel.FramedView.enabled);
            Assert.IsFalse(panel.QuadRenderer.enabled);
            Assert.IsFalse(panel.CoverRenderer.enabled);
            Assert.AreEqual(new Vector3(300, 300, 300), panel.QuadTransform.localScale);
            Assert.AreEqual(Vector3.zero, panel.transform.localPosition);
            AssertNear(Home, panel.transform.position, "home in its frame");
        }

        [Test]
        public void ShowingAppliesTheModeFirst()
        {
            CoverFitPanel panel = Panel();
            panel.SetScale(300, 300);
            panel.SetMode(1);
            panel.Hide();
            panel.Mode = 0;
            panel.transform.position = new Vector3(9, 9, 9);
            panel.Show();
            Assert.IsTrue(panel.gameObject.activeSelf);
            AssertNear(Home, panel.transform.position, "mode 0 applied");
            Assert.IsFalse(panel.Overlay.activeSelf);
        }

        [Test]
        public void AnInactivePanelDoesNotAnimateNorCallDone()
        {
            CoverFitPanel panel = Panel();
            panel.SetScale(300, 300);
            panel.SetMode(0);
            panel.gameObject.SetActive(false);
            panel.SetModeAnimated(Done);
            panel.gameObject.SetActive(true);
            Frames(6);
            Assert.AreEqual(0, done);
            Assert.AreEqual(0, panel.Mode);
            Assert.IsTrue(panel.FramedView.enabled, "still framed");
            Assert.IsNull(panel.CloseAction);
        }

        // The first step runs at the start, adding the last frame's time: one frame later 0.5 s have passed.
        [Test]
        public void TheWayOutEasesBySineAndEndsExactlyAtTheCentre()
        {
            CoverFitPanel panel = Panel();
            panel.SetScale(300, 300);
            panel.SetMode(0);
            float fit = panel.FitScale;
            float cover = panel.CoverScale;
            Vector3 centre = manager.Camera.ViewportToWorldPoint(new Vector3(0.5f, 0.5f, 0.5f));
            panel.SetModeAnimated(Done);
            Assert.IsFalse(panel.FramedView.enabled, "the cover view at once");
            Assert.IsTrue(panel.QuadRenderer.enabled);
            Frames(1);
            float p = Mathf.Sin(0.5f * 3.1415927f * 0.5f);
            Assert.AreEqual(0.70710677f, p, 1e-6f);
            Assert.AreEqual(fit + (cover - fit) * p, panel.QuadTransform.localScale.x, 1e-2f, "half way");
            AssertNear(Vector3.Lerp(Home, centre, p), panel.transform.position, "half way there");
            Assert.AreEqual(0, panel.Mode, "not yet switched");
            Frames(2);
            Assert.AreEqual(0, done, "the end step comes on the frame after the last move");
            Frames(1);
            Assert.AreEqual(1, done);
            Assert.AreEqual(1, panel.Mode);
            Assert.AreEqual(new Vector3(cover, cover, cover), panel.QuadTransform.localScale, "exactly the target");
            Assert.AreEqual(centre, panel.transform.position);
            Frames(2);
            Assert.AreEqual(1, done, "once");
        }

        [Test]
        public void UnevenFramesStillEndExactlyOnTheTarget()
        {
            CoverFitPanel panel = Panel();
            panel.SetScale(300, 300);
            panel.SetMode(0);
            panel.TransitionSeconds = 0.7f;
            Vector3 centre = manager.Camera.ViewportToWorldPoint(new Vector3(0.5f, 0.5f, 0.5f));
            panel.SetModeAnimated(Done);
            TestHost.DrivenFrameLoop(1, 0.13f);
            TestHost.DrivenFrameLoop(1, 0.31f);
            TestHost.DrivenFrameLoop(3, 0.17f);
            Assert.AreEqual(1, done);
            float cover = panel.CoverScale;
            Assert.AreEqual(new Vector3(cover, cover, cover), panel.QuadTransform.localScale);
            Assert.AreEqual(centre, panel.transform.position);
        }

        [Test]
        public void AZeroSecondTransitionJumpsInItsFirstStep()
        {
            CoverFitPanel panel = Panel();
            panel.SetScale(300, 300);
            panel.SetMode(0);
            panel.TransitionSeconds = 0.0f;
            panel.SetModeAnimated(Done);
            Assert.AreEqual(1, done, "at once");
            Assert.AreEqual(1, panel.Mode);
            float cover = panel.CoverScale;
            Assert.AreEqual(new Vector3(cover, cover, cover), panel.QuadTransform.localScale);
            AssertNear(manager.Camera.ViewportToWorldPoint(new Vector3(0.5f, 0.5f, 0.5f)), panel.transform.position,
                       "at the centre");
        }

        [Test]
        public void SetModeCancelsARunningTransition()
        {
            CoverFitPanel panel = Panel();
            panel.SetScale(300, 300);
            panel.SetMode(0);
            panel.SetModeAnimated(Done);
            Frames(1);
            panel.SetMode(0);
            Frames(4);
            Assert.AreEqual(0, done, "its end never runs");
            Assert.AreEqual(0, panel.Mode);
            AssertNear(Home, panel.transform.position, "stays where the jump put it");
        }

        // Opened covering, the way back is only prepared; each click on the close target runs it, the second
        // from where the first left the panel; a click while it runs is not taken.
        [Test]
        public void EveryCloseClickRunsTheWayBackAfterTheLastEnded()
        {
            CoverFitPanel panel = Panel();
            panel.SetScale(300, 300);
            panel.SetMode(1);
            float fit = panel.FitScale;
            float cover = panel.CoverScale;
            Vector3 centre = panel.transform.position;
            panel.SetModeAnimated(Done);
            Assert.IsNotNull(panel.CloseAction);
            Frames(3);
            Assert.AreEqual(0, done, "nothing moves before a click");
            AssertNear(centre, panel.transform.position, "still covering");

            Click(panel);
            Assert.IsFalse(panel.Overlay.activeSelf, "the overlay goes at the click");
            Frames(1);
            float p = Mathf.Sin(0.5f * 3.1415927f * 0.5f);
            AssertNear(Vector3.Lerp(centre, Home, p), panel.transform.position, "half way home");
            Assert.AreEqual(cover + (fit - cover) * p, panel.QuadTransform.localScale.x, 1e-2f);
            Click(panel);
            Frames(2);
            Assert.AreEqual(0, done);
            Frames(1);
            Assert.AreEqual(1, done, "the click during the way back was not taken");
            Assert.AreEqual(0, panel.Mode);
            Assert.IsTrue(panel.FramedView.enabled, "framed again");
            Assert.IsFalse(panel.QuadRenderer.enabled);
            Assert.IsFalse(panel.CoverRenderer.enabled);
            Assert.AreEqual(Home, panel.transform.position);
            Assert.AreEqual(new Vector3(fit, fit, fit), panel.QuadTransform.localScale);

            panel.Overlay.SetActive(true);
            Click(panel);
            Assert.IsFalse(panel.Overlay.activeSelf);
            Frames(1);
            AssertNear(Home, panel.transform.position, "the second way back starts where the first ended");
            Assert.AreEqual(cover + (fit - cover) * p, panel.QuadTransform.localScale.x, 1e-2f, "and runs again");
            Frames(3);
            Assert.AreEqual(2, done, "twice");
            Assert.AreEqual(new Vector3(fit, fit, fit), panel.QuadTransform.localScale);
        }
    }
}
