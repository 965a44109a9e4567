using System.Collections.Generic;
using Nerra.Tests.GameScripts.ImageEffects;
using Nerra.Tests.Host;
using NerraEngine;
using NUnit.Framework;

namespace Nerra.Tests.Scripts.Hosted.Menus
{
    // The per-frame scene behaviours and the diagnostics, stepped through the player loop.
    [TestFixture]
    public class SceneBehaviourTests
    {
        readonly List<NerraEngine.Object> made = new List<NerraEngine.Object>();

        [TearDown]
        public void Drop()
        {
            for (int i = made.Count - 1; i >= 0; --i)
            {
                if (made[i] != null)
                    NerraEngine.Object.DestroyImmediate(made[i]);
            }
            made.Clear();
        }

        GameObject Make(string name)
        {
            GameObject go = new GameObject(name);
            made.Add(go);
            return go;
        }

        static void Near(Vector3 expected, Vector3 seen, string what)
        {
            Assert.AreEqual(expected.x, seen.x, 1e-4, what + " x");
            Assert.AreEqual(expected.y, seen.y, 1e-4, what + " y");
            Assert.AreEqual(expected.z, seen.z, 1e-4, what + " z");
        }

        [Test]
        public void TheBoundsTrackerGrowsTheBoxByHalfTheOffsetOnceAndShrinksItBack()
        {
            GameObject body = Make("body");
            body.SetActive(false);
            GameObject bone = Make("root bone");
            // Seen from a bone of scale 2, the world offset (2, 0, 4) is (1, 0, 2).
            bone.transform.localScale = new Vector3(2, 2, 2);
            SkinnedMeshRenderer skin = body.AddComponent<SkinnedMeshRenderer>();
            skin.rootBone = bone.transform;
            skin.localBounds = new Bounds(new Vector3(0.5f, 0, 0), new Vector3(2, 2, 2));
            SkinnedBoundsTracker tracker = body.AddComponent<SkinnedBoundsTracker>();
            tracker.worldOffset = new Vector3(2, 0, 4);
            body.SetActive(true);
            TestHost.BeginLogCapture();
            TestHost.DrivenFrameLoop(1, 0.02f);
            string[] lines = TestHost.EndLogCapture();
            Near(new Vector3(1.5f, 1, 2), skin.localBounds.extents, "after the first frame");
            Near(new Vector3(0.5f, 0, 0), skin.localBounds.center, "the centre stays");
            Assert.AreEqual(1, System.Array.FindAll(lines, l => l.Contains("local extents")).Length, "one line a frame");
            TestHost.DrivenFrameLoop(2, 0.02f);
            Near(new Vector3(1.5f, 1, 2), skin.localBounds.extents, "later frames change nothing");
            tracker.worldOffset = Vector3.zero;
            TestHost.DrivenFrameLoop(1, 0.02f);
            Near(new Vector3(1, 1, 1), skin.localBounds.extents, "back to the start");
            tracker.worldOffset = new Vector3(-6, 0, 0);
            TestHost.DrivenFrameLoop(1, 0.02f);
            Near(new Vector3(-0.5f, 1, 1), skin.localBounds.extents, "below zero, unclamped");
        }

        [Test]
        public void TheSpinnerTurnsTwentyDegreesASecondAboutItsOwnZ()
        {
            GameObject spinner = Make("spinner");
            spinner.transform.localRotation = Quaternion.Euler(90, 0, 0);
            spinner.AddComponent<LocalZSpinner>();
            TestHost.DrivenFrameLoop(1, 0.02f);
            Quaternion before = spinner.transform.localRotation;
            // Frames longer than the engine's largest step are cut; a capture rate of 2 makes the frame 0.5 s.
            Time.captureFramerate = 2;
            try
            {
                TestHost.DrivenFrameLoop(1, 0.5f);
            }
            finally
            {
                Time.captureFramerate = 0;
            }
            Quaternion turn = Quaternion.Inverse(before) * spinner.transform.localRotation;
            Near(new Vector3(0, 0, 10), turn.eulerAngles, "10 degrees about local z in a 0.5 s frame");
        }

        [Test]
        public void TheAspectLockKeepsTheScreensAspectFromItsStart()
        {
            int width = Screen.width, height = Screen.height;
            TestGraphics.ResizeMainSurface(640, 480);
            try
            {
                GameObject eye = Make("eye");
                Camera camera = eye.AddComponent<Camera>();
                camera.enabled = false;
                eye.AddComponent<CameraAspectLock>();
                TestHost.DrivenFrameLoop(1, 0.02f);
                Assert.AreEqual(4.0f / 3.0f, camera.aspect, 1e-6);
                TestGraphics.ResizeMainSurface(480, 640);
                camera.aspect = 2;
                TestHost.DrivenFrameLoop(1, 0.02f);
                Assert.AreEqual(4.0f / 3.0f, camera.aspect, 1e-6, "measured once, set each frame");
            }
            finally
            {
                TestGraphics.ResizeMainSurface(width, height);
            }
        }

        [Test]
        public void TheOffsetPlacerHoldsItsObjectAtTheOffsetsFromItsStart()
        {
            GameObject placed = Make("placed");
            placed.transform.position = new Vector3(1, 2, 3);
            placed.AddComponent("MeshRenderer");
            OffsetPlacer placer = placed.AddComponent<OffsetPlacer>();
            placer.leftOffset = 2;
            placer.forwardOffset = 0.5f;
            TestHost.DrivenFrameLoop(1, 0.02f);
            Near(new Vector3(-1, 2, 3.5f), placed.transform.position, "left and forward of the start");
            placed.transform.position = Vector3.zero;
            TestHost.DrivenFrameLoop(1, 0.02f);
            Near(new Vector3(-1, 2, 3.5f), placed.transform.position, "moves by other means are overwritten");
        }

        [Test]
        public void TheDirectionGoesToTheTargetsOwnMaterial()
        {
            GameObject source = Make("source");
            source.transform.position = new Vector3(3, 0, 4);
            GameObject target = Make("target");
            Renderer renderer = (Renderer)target.AddComponent("MeshRenderer");
            Material shared = new Material(Shader.Find("Hidden/CircleMask"));
            made.Add(shared);
            renderer.sharedMaterial = shared;
            DirectionToMaterial director = Make("director").AddComponent<DirectionToMaterial>();
            director.source = source.transform;
            director.target = target.transform;
            TestHost.DrivenFrameLoop(1, 0.02f);
            Color direction = renderer.material.GetColor(EffectProperties.Direction);
            Assert.AreEqual(new Color(0.6f, 0, 0.8f, 0), direction);
        }

        static string[] Scan(TextureAlphaRange range, int frames)
        {
            TestHost.BeginLogCapture();
            TestHost.DrivenFrameLoop(frames, 0.02f);
            return System.Array.FindAll(TestHost.EndLogCapture(), l => l.Contains("TextureAlphaRange") ||
                                                                       l.Contains("not readable"));
        }

        // An 8-bit alpha of 128 reads as 128 / 255.
        [TestCase(128, "min alpha 0.5019608 max alpha 0.5019608")]
        [TestCase(255, "min alpha 1 max alpha 1")]
        [TestCase(0, "min alpha 0 max alpha 0")]
        public void TheAlphaRangeOfAOnePixelTextureIsItsAlphaBothWays(int alpha, string line)
        {
            Texture2D texture = new Texture2D(1, 1, TextureFormat.RGBA32, false);
            made.Add(texture);
            texture.SetPixel(0, 0, new Color32(255, 255, 255, (byte)alpha));
            texture.Apply();
            float min = alpha / 255.0f, max = alpha / 255.0f;
            TextureAlphaRange range = Make("range").AddComponent<TextureAlphaRange>();
            range.texture = texture;
            range.scanRequested = true;
            range.scanRequested = true;
            string[] lines = Scan(range, 2);
            Assert.AreEqual(1, lines.Length, "one request, one line");
            StringAssert.Contains(line, lines[0]);
            Assert.AreEqual(min, range.minAlpha, 1e-6);
            Assert.AreEqual(max, range.maxAlpha, 1e-6);
            Assert.IsFalse(range.scanRequested);
        }

        [Test]
        public void AMissingOrUnreadableTextureIsReportedOnce()
        {
            TextureAlphaRange range = Make("range").AddComponent<TextureAlphaRange>();
            range.scanRequested = true;
            string[] lines = Scan(range, 2);
            Assert.AreEqual(1, lines.Length);
            StringAssert.Contains("no texture", lines[0]);

            Texture2D sealedTexture = new Texture2D(1, 1, TextureFormat.RGBA32, false);
            made.Add(sealedTexture);
            sealedTexture.Apply(false, true);
            range.texture = sealedTexture;
            range.scanRequested = true;
            lines = Scan(range, 3);
            Assert.AreEqual(1, lines.Length, string.Join("\n", lines));
            StringAssert.Contains("not readable", lines[0]);
            Assert.IsFalse(range.scanRequested);
        }

        [Test]
        public void TheCounterRotatorTurnsAgainstTheCameraThatRendersIt()
        {
            using (EffectCamera view = new EffectCamera())
            {
                view.Camera.name = "Turned camera";
                view.Camera.transform.rotation = Quaternion.Euler(0, 0, 30);
                GameObject quad = view.Quad(0, 0, Color.white);
                TestHost.BeginLogCapture();
                quad.AddComponent<CameraCounterRotateLog>();
                view.FrameAndRead(32, 32);
                string[] lines = TestHost.EndLogCapture();
                Assert.IsTrue(System.Array.Exists(lines, l => l.Contains("CameraCounterRotateLog: enabled")));
                Assert.IsTrue(System.Array.Exists(lines, l => l.Contains("CameraCounterRotateLog: rendered by Turned camera")),
                              string.Join("\n", lines));
                Near(new Vector3(0, 0, 330), quad.transform.rotation.eulerAngles, "the inverse of the camera's turn");
                TestHost.BeginLogCapture();
                quad.GetComponent<CameraCounterRotateLog>().enabled = false;
                lines = TestHost.EndLogCapture();
                Assert.IsTrue(System.Array.Exists(lines, l => l.Contains("CameraCounterRotateLog: disabled")));
            }
        }
    }
}
