using System.Collections.Generic;
using Nerra.Tests.Host;
using NerraEngine;
using NUnit.Framework;

namespace Nerra.Tests.Scripts.Hosted.GameData
{
    [TestFixture]
    public class ScreenCoverAndScrollerTests
    {
        const string FlatShader =
            "Shader \"Test/ScrollFlat\" { Properties { _MainTex (\"Base\", 2D) = \"white\" {} }\n" +
            " SubShader { Pass { Cull Off Color (1,1,1,1) } } }\n";

        const int Width = 64;
        const int Height = 64;
        readonly List<GameObject> made = new List<GameObject>();
        readonly List<Camera> parked = new List<Camera>();
        int savedWidth;
        int savedHeight;

        // The host surface's own size, reported as the shell reports it.
        [SetUp]
        public void Size()
        {
            savedWidth = Screen.width;
            savedHeight = Screen.height;
            TestGraphics.ResizeMainSurface(Width, Height);
        }

        [TearDown]
        public void Drop()
        {
            foreach (GameObject gameObject in made)
            {
                if (gameObject != null)
                    NerraEngine.Object.DestroyImmediate(gameObject);
            }
            made.Clear();
            foreach (Camera camera in parked)
                camera.enabled = true;
            parked.Clear();
            foreach (NerraEngine.Object cover in NerraEngine.Object.FindObjectsOfType(typeof(ScreenCover)))
                NerraEngine.Object.DestroyImmediate(((ScreenCover)cover).gameObject);
            GameSpeedManager.SetSpeed(1.0f);
            TestGraphics.ResizeMainSurface(savedWidth, savedHeight);
        }

        // A camera clearing the whole window to green: the scene the cover hides.
        void GreenScene()
        {
            for (Camera main = Camera.main; main != null; main = Camera.main)
            {
                parked.Add(main);
                main.enabled = false;
            }
            GameObject holder = new GameObject("Green camera");
            made.Add(holder);
            Camera camera = holder.AddComponent<Camera>();
            camera.clearFlags = CameraClearFlags.SolidColor;
            camera.backgroundColor = new Color(0, 1, 0, 1);
            camera.cullingMask = 0;
        }

        // One frame, then whether each of a spread of window pixels is black (true) or the scene's green.
        static bool[] FrameCovered()
        {
            TestHost.DrivenFrameLoop(1, 0.02f);
            int w = Width;
            int h = Height;
            int[] points = { 1, 1, w - 2, 1, w / 2, h / 2, 1, h - 2, w - 2, h - 2 };
            bool[] covered = new bool[points.Length / 2];
            for (int i = 0; i < covered.Length; ++i)
            {
                byte[] rgba = TestRendering.ReadPixel(points[2 * i], points[2 * i + 1]);
                if (rgba[0] < 8 && rgba[1] < 8 && rgba[2] < 8)
                    covered[i] = true;
                else
                    Assert.AreEqual(new byte[] { 0, 255, 0 }, new[] { rgba[0], rgba[1], rgba[2] },
                                    "the scene at " + points[2 * i] + ", " + points[2 * i + 1]);
            }
            return covered;
        }

        static ScreenCover FindCover()
        {
            return (ScreenCover)NerraEngine.Object.FindObjectOfType(typeof(ScreenCover));
        }

        [Test]
        public void ACoverOfOneFrameHidesTwoFramesThenRemovesItself()
        {
            GreenScene();
            ScreenCover.Create(1);
            ScreenCover cover = FindCover();
            Assert.IsNotNull(cover);
            bool[] all = { true, true, true, true, true };
            bool[] none = { false, false, false, false, false };
            Assert.AreEqual(all, FrameCovered(), "first frame");
            Assert.AreEqual(1, cover.Texture.width);
            Assert.AreEqual(all, FrameCovered(), "second frame");
            Assert.AreEqual(none, FrameCovered(), "third frame");
            // The GUI pass asked for the destruction; the engine carries it out as the next frame begins.
            Assert.IsFalse(cover.Drawing);
            TestHost.DrivenFrameLoop(1, 0.02f);
            Assert.IsTrue(cover == null, "destroyed");
            Assert.IsNull(FindCover());
        }

        [Test]
        public void ACoverOfNoFramesStopsDrawingAtItsSecondUpdate()
        {
            GreenScene();
            ScreenCover.Create(0);
            ScreenCover cover = FindCover();
            Assert.AreEqual(0, cover.FramesLeft);
            TestHost.DrivenFrameLoop(1, 0.02f);
            Assert.IsTrue(cover.Drawing, "first update");
            Assert.AreEqual(-1, cover.FramesLeft);
            bool[] none = { false, false, false, false, false };
            Assert.AreEqual(none, FrameCovered(), "second frame shows the scene");
            TestHost.DrivenFrameLoop(1, 0.02f);
            Assert.IsTrue(cover == null, "destroyed");
        }

        // The game's start-up rig (with its camera layers) hides the scene for the two frames after it is made,
        // and logs the cover and its removal once each.
        [Test]
        public void TheMainCameraRigCoversTheScreenForItsFirstTwoFrames()
        {
            GreenScene();
            MainCameraRig savedInstance = MainCameraRig.Instance;
            CameraLayers savedLayers = MainCameraRig.CameraLayers;
            GameObject rig = null;
            bool capturing = true;
            TestHost.BeginLogCapture();
            try
            {
                MainCameraRig.Create();
                rig = MainCameraRig.Instance.gameObject;
                // Only the green camera draws the scene.
                foreach (Camera camera in rig.GetComponentsInChildren<Camera>())
                    camera.enabled = false;
                MainCameraRig.CameraLayers.FirstLayer.camera.enabled = false;
                MainCameraRig.CameraLayers.SecondLayer.camera.enabled = false;
                bool[] all = { true, true, true, true, true };
                bool[] none = { false, false, false, false, false };
                Assert.AreEqual(all, FrameCovered(), "first frame");
                Assert.AreEqual(all, FrameCovered(), "second frame");
                Assert.AreEqual(none, FrameCovered(), "third frame");
                TestHost.DrivenFrameLoop(1, 0.02f);
                Assert.IsNull(FindCover(), "removed");
                capturing = false;
                List<string> lines = new List<string>(TestHost.EndLogCapture());
                Assert.AreEqual(1, lines.FindAll(line => line.Contains(ScreenCover.CoversLog)).Count, string.Join("\n", lines.ToArray()));
                Assert.AreEqual(1, lines.FindAll(line => line.Contains(ScreenCover.RemovedLog)).Count, string.Join("\n", lines.ToArray()));
            }
            finally
            {
                if (capturing)
                    TestHost.EndLogCapture();
                if (MainCameraRig.CameraLayers != null && MainCameraRig.CameraLayers != savedLayers)
                {
                    NerraEngine.Object.DestroyImmediate(MainCameraRig.CameraLayers.FirstLayer);
                    NerraEngine.Object.DestroyImmediate(MainCameraRig.CameraLayers.SecondLayer);
                }
                if (rig != null)
                    NerraEngine.Object.DestroyImmediate(rig);
                MainCameraRig.Instance = savedInstance;
                MainCameraRig.CameraLayers = savedLayers;
            }
        }

        TextureScroller Scroller()
        {
            GameObject holder = new GameObject("Scrolled");
            made.Add(holder);
            Renderer renderer = (Renderer)holder.AddComponent("MeshRenderer");
            Shader shader = TestHost.CreateShader(FlatShader);
            renderer.sharedMaterials = new[] { new Material(shader), new Material(shader) };
            TextureScroller scroller = holder.AddComponent<TextureScroller>();
            scroller.MaterialIndex = 1;
            return scroller;
        }

        [Test]
        public void TheOffsetFollowsScaledGameTimeWithoutWrapping()
        {
            TextureScroller scroller = Scroller();
            Renderer renderer = scroller.GetComponent<Renderer>();
            GameSpeedManager.SetSpeed(2.0f);
            TestHost.DrivenFrameLoop(4, 0.25f);
            Assert.AreEqual(new Vector2(2, 0), scroller.Offset, "2 per second at speed 2");
            Material[] materials = renderer.materials;
            Assert.AreEqual(new Vector2(2, 0), materials[1].GetTextureOffset("_MainTex"), "not wrapped");
            Assert.AreEqual(Vector2.zero, materials[0].GetTextureOffset("_MainTex"), "only the indexed material");

            GameSpeedManager.SetSpeed(0.0f);
            TestHost.DrivenFrameLoop(2, 0.25f);
            Assert.AreEqual(new Vector2(2, 0), scroller.Offset, "stopped game");

            GameSpeedManager.SetSpeed(1.0f);
            renderer.enabled = false;
            scroller.Speed = new Vector2(0, -1);
            TestHost.DrivenFrameLoop(2, 0.25f);
            Assert.AreEqual(new Vector2(2, -0.5f), scroller.Offset, "keeps growing while hidden");
            Assert.AreEqual(new Vector2(2, 0), renderer.materials[1].GetTextureOffset("_MainTex"), "not written");
        }
    }
}
