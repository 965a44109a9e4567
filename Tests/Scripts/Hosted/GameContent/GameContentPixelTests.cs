using System;
using System.Collections.Generic;
using System.IO;
using Nerra.Tests.Host;
using NerraEngine;
using NUnit.Framework;

namespace Nerra.Tests.Scripts.Hosted.GameContent
{
    // The scene components as drawn, read back from the device: cameras on a layer of their own, rendered by
    // hand.
    [TestFixture]
    public class GameContentPixelTests
    {
        const int Layer = 14;
        const string RedShader = "Shader \"Test/Red\" { SubShader { Pass { Color (1,0,0,1) } } }\n";

        readonly List<NerraEngine.Object> made = new List<NerraEngine.Object>();
        RTShadows.State savedState;

        [SetUp]
        public void Save()
        {
            savedState = RTShadows.CurrentState;
        }

        [TearDown]
        public void Clean()
        {
            for (int i = made.Count - 1; i >= 0; --i)
                if (made[i] != null)
                    NerraEngine.Object.DestroyImmediate(made[i]);
            made.Clear();
            RTShadows.SetState(savedState);
        }

        T Keep<T>(T thing) where T : NerraEngine.Object
        {
            made.Add(thing);
            return thing;
        }

        // An orthographic camera of half height size, drawn by hand only.
        Camera MakeCamera(Vector3 at, Quaternion rotation, float size, Color clear)
        {
            GameObject holder = Keep(new GameObject("pixel camera"));
            holder.transform.position = at;
            holder.transform.rotation = rotation;
            Camera view = holder.AddComponent<Camera>();
            view.orthographic = true;
            view.orthographicSize = size;
            view.nearClipPlane = 0.1f;
            view.farClipPlane = 20;
            view.clearFlags = CameraClearFlags.SolidColor;
            view.backgroundColor = clear;
            view.cullingMask = 1 << Layer;
            view.enabled = false;
            return view;
        }

        static Color[] Render(Camera view, int width, int height)
        {
            RenderTexture target = new RenderTexture(width, height, 24);
            view.targetTexture = target;
            view.Render();
            RenderTexture.active = target;
            Texture2D copy = new Texture2D(width, height);
            copy.ReadPixels(new Rect(0, 0, width, height), 0, 0);
            copy.Apply();
            RenderTexture.active = null;
            view.targetTexture = null;
            Color[] pixels = copy.GetPixels(0, 0, width, height, 0);
            NerraEngine.Object.DestroyImmediate(copy);
            NerraEngine.Object.DestroyImmediate(target);
            return pixels;
        }

        static void AreClose(Color expected, Color actual, float tolerance, string what)
        {
            Assert.Less(Math.Max(Math.Max(Math.Abs(expected.r - actual.r), Math.Abs(expected.g - actual.g)),
                Math.Abs(expected.b - actual.b)), tolerance, what + ": " + expected + " " + actual);
        }

        [Test]
        public void TheContactShadowDarkensTheGroundUnderTheFighterUntilTheShadowsRun()
        {
            RTShadows.SetState(RTShadows.State.None);
            GameObject fighter = Keep((GameObject)NerraEngine.Object.Instantiate(PrefabLoader.LoadPrefab("FighterAiko", 5)));
            BlobShadow shadow = fighter.GetComponentInChildren<BlobShadow>();
            shadow.gameObject.layer = Layer;
            TestHost.DrivenFrameLoop(1, 0.02f);
            // Looking down on 2 x 2 units around the fighter, 32 pixels each way.
            Camera view = MakeCamera(new Vector3(0, 5, 0), Quaternion.Euler(90, 0, 0), 1, Color.white);
            Color[] pixels = Render(view, 32, 32);
            Color centre = pixels[16 * 32 + 16];
            Assert.Less(centre.r, 0.7f, "darkened under the hips: " + centre);
            Assert.AreEqual(centre.r, centre.b, 0.02f, "black, blended");
            AreClose(Color.white, pixels[16 * 32 + 1], 0.02f, "beyond the shadow's reach");

            // Lifted: the body 1.5 over the ground weakens it; at 2 and more it is gone.
            Character character = fighter.GetComponent<Character>();
            character.GetBodyTransform(6).position += new Vector3(0, 0.6f, 0);
            TestHost.DrivenFrameLoop(1, 0.02f);
            Color lifted = Render(view, 32, 32)[16 * 32 + 16];
            Assert.Greater(lifted.r, centre.r + 0.1f, "a higher body, a lighter shadow: " + lifted);

            RTShadows.SetState(RTShadows.State.Ready);
            AreClose(Color.white, Render(view, 32, 32)[16 * 32 + 16], 0.02f, "hidden while the real-time shadows run");
        }

        [Test]
        public void TheRibbonIsDrawnInItsColourAtTheHead()
        {
            GameObject emitter = Keep(new GameObject("Sword"));
            emitter.layer = Layer;
            TrailGenerator trail = emitter.AddComponent<TrailGenerator>();
            Shader shader = Keep(TestHost.CreateShader(TrailGeneratorTests.VertexColourShader));
            trail.material = Keep(new Material(shader));
            Color green = new Color(0, 1, 0, 1);
            trail.colors = new[] { green, green };
            trail.startWidth = 0.4f;
            trail.endWidth = 0.4f;
            trail.fadeTime = 0;
            trail.lifeTime = 1;
            TestHost.DrivenFrameLoop(1, TrailGeneratorTests.Frame);
            for (int i = 0; i < 8; ++i)
            {
                emitter.transform.position += new Vector3(0.1f, 0, 0);
                TestHost.DrivenFrameLoop(1, TrailGeneratorTests.Frame);
            }
            GameObject trailObject = Keep(trail.TrailObject);
            Assert.IsTrue(trailObject.activeSelf);
            // 2 x 2 units around the head at x 0.8; the ribbon runs back to x 0.1, 0.4 wide across z.
            Camera view = MakeCamera(new Vector3(0.8f, 5, 0), Quaternion.Euler(90, 0, 0), 1, Color.black);
            Color[] pixels = Render(view, 32, 32);
            AreClose(green, pixels[16 * 32 + 14], 0.02f, "just behind the head");
            AreClose(green, pixels[16 * 32 + 8], 0.02f, "along the ribbon");
            AreClose(Color.black, pixels[16 * 32 + 20], 0.02f, "ahead of the head");
            AreClose(Color.black, pixels[28 * 32 + 12], 0.02f, "beside the ribbon");
        }

        [Test]
        public void OneRequestWritesOneLargePngOfTheCamerasView()
        {
            GameObject quad = Keep(new GameObject("red quad"));
            quad.layer = Layer;
            Mesh mesh = Keep(new Mesh());
            mesh.vertices = new[] { new Vector3(-0.5f, -0.5f, 0), new Vector3(0.5f, -0.5f, 0), new Vector3(0.5f, 0.5f, 0),
                new Vector3(-0.5f, 0.5f, 0) };
            mesh.triangles = new[] { 0, 2, 1, 0, 3, 2 };
            quad.AddComponent<MeshFilter>().mesh = mesh;
            Shader red = Keep(TestHost.CreateShader(RedShader));
            quad.AddComponent<MeshRenderer>().material = Keep(new Material(red));
            Color clear = new Color(0.2f, 0.4f, 0.6f, 1);
            Camera view = MakeCamera(new Vector3(0, 0, -5), Quaternion.identity, 1, clear);
            CameraRenderCounter counter = view.gameObject.AddComponent<CameraRenderCounter>();
            LargeScreenshotCapture capture = view.gameObject.AddComponent<LargeScreenshotCapture>();
            string[] before = Directory.GetFiles(Application.dataPath, "Screenshot_*.png");

            capture.RequestCapture();
            TestHost.DrivenFrameLoop(3, 0.02f);
            Assert.IsFalse(capture.captureRequested);
            Assert.AreEqual(1, counter.renders);
            Assert.IsNull(view.targetTexture);
            string[] after = Directory.GetFiles(Application.dataPath, "Screenshot_*.png");
            Assert.AreEqual(before.Length + 1, after.Length, "one file");
            string written = Array.Find(after, f => Array.IndexOf(before, f) < 0);
            StringAssert.StartsWith(Path.Combine(Application.dataPath, "Screenshot_2550x3300_"), written);
            try
            {
                Texture2D decoded = Keep(new Texture2D(2, 2));
                Assert.IsTrue(decoded.LoadImage(File.ReadAllBytes(written)));
                Assert.AreEqual(2550, decoded.width);
                Assert.AreEqual(3300, decoded.height);
                // Half width 1 x 2550 / 3300: the quad spans x 450..2100 and y 825..2475.
                AreClose(clear, decoded.GetPixel(10, 10), 0.01f, "corner");
                AreClose(clear, decoded.GetPixel(400, 1650), 0.01f, "left of the quad");
                AreClose(Color.red, decoded.GetPixel(500, 1650), 0.01f, "inside the quad's left edge");
                AreClose(Color.red, decoded.GetPixel(1275, 2400), 0.01f, "inside its top edge");
                AreClose(clear, decoded.GetPixel(1275, 2550), 0.01f, "above it");
            }
            finally
            {
                File.Delete(written);
            }
        }

        [Test]
        public void AFailedWriteLogsOnceRendersOnceAndClearsTheRequest()
        {
            Camera view = MakeCamera(new Vector3(0, 0, -5), Quaternion.identity, 1, Color.black);
            CameraRenderCounter counter = view.gameObject.AddComponent<CameraRenderCounter>();
            LargeScreenshotCapture capture = view.gameObject.AddComponent<LargeScreenshotCapture>();
            capture.width = 64;
            capture.height = 48;
            // Folders where the files of the next two minutes would go: every write fails.
            var blocked = new List<string>();
            DateTime now = DateTime.Now;
            for (int s = -2; s < 120; ++s)
            {
                string name = string.Format(LargeScreenshotCapture.FileNameFormat, Application.dataPath, 64, 48,
                    now.AddSeconds(s).ToString(LargeScreenshotCapture.DateTimeFormat));
                if (!Directory.Exists(name))
                {
                    Directory.CreateDirectory(name);
                    blocked.Add(name);
                }
            }
            try
            {
                capture.RequestCapture();
                TestHost.BeginLogCapture();
                TestHost.DrivenFrameLoop(4, 0.02f);
                string[] errors = Array.FindAll(TestHost.EndLogCapture(), m => m.StartsWith("LargeScreenshotCapture"));
                Assert.AreEqual(1, errors.Length, string.Join("|", errors));
                StringAssert.Contains("cannot write", errors[0]);
                Assert.AreEqual(1, counter.renders, "not pending: rendered once");
                Assert.IsFalse(capture.captureRequested);
            }
            finally
            {
                foreach (string name in blocked)
                    Directory.Delete(name);
            }
        }

        [Test]
        public void TheCaptureKeyRequestsOneCapture()
        {
            Camera view = MakeCamera(new Vector3(0, 0, -5), Quaternion.identity, 1, Color.black);
            CameraRenderCounter counter = view.gameObject.AddComponent<CameraRenderCounter>();
            LargeScreenshotCapture capture = view.gameObject.AddComponent<LargeScreenshotCapture>();
            capture.width = 32;
            capture.height = 16;
            string[] before = Directory.GetFiles(Application.dataPath, "Screenshot_32x16_*.png");
            TestInput.SetKey((int)KeyCode.F9, true);
            TestHost.DrivenFrameLoop(1, 0.02f);
            TestInput.SetKey((int)KeyCode.F9, false);
            TestHost.DrivenFrameLoop(2, 0.02f);
            string[] after = Directory.GetFiles(Application.dataPath, "Screenshot_32x16_*.png");
            try
            {
                Assert.AreEqual(1, counter.renders);
                Assert.AreEqual(before.Length + 1, after.Length);
            }
            finally
            {
                foreach (string file in after)
                    if (Array.IndexOf(before, file) < 0)
                        File.Delete(file);
            }
        }
    }

    // Counts the renders of the camera it sits on.
    public class CameraRenderCounter : MonoBehaviour
    {
        public int renders;

        void OnPostRender()
        {
            ++renders;
        }
    }
}
