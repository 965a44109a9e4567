using System.Collections.Generic;
using Nerra.Tests.Host;
using NerraEngine;
using NUnit.Framework;

namespace Nerra.Tests.Scripts.Hosted.UI.Drawing
{
    // The scene of the UI drawing fixtures that read the host's back buffer: a UI camera over the lower-left
    // 64 x 64 pixels of the window, one unit one pixel, the origin at pixel (32, 32), clearing to Backdrop, on
    // Layer; the level's main cameras parked while it stands. What a fixture makes goes in made (Make puts its
    // objects there) and is destroyed after each test, last first.
    public abstract class BackBufferScene
    {
        protected const int Layer = 27;

        protected readonly List<NerraEngine.Object> made = new List<NerraEngine.Object>();
        readonly List<Camera> parked = new List<Camera>();

        protected virtual Color Backdrop { get { return new Color(0, 0, 1, 1); } }
        // How far IsColour lets a channel be off.
        protected virtual int ColourTolerance { get { return 3; } }

        // What has to stand before the camera is made: this SetUp runs before a fixture's own.
        protected virtual void BeforeCamera()
        {
        }

        // What has to go after the scene is dropped: this TearDown runs after a fixture's own.
        protected virtual void AfterScene()
        {
        }

        [SetUp]
        public void MakeCameraScene()
        {
            BeforeCamera();
            for (Camera main = Camera.main; main != null; main = Camera.main)
            {
                parked.Add(main);
                main.enabled = false;
            }
            GameObject eye = Make("ui camera");
            Camera camera = eye.AddComponent<Camera>();
            camera.transform.position = new Vector3(0, 0, -10);
            camera.orthographic = true;
            camera.orthographicSize = 32;
            camera.nearClipPlane = 1;
            camera.farClipPlane = 21;
            camera.clearFlags = CameraClearFlags.SolidColor;
            camera.backgroundColor = Backdrop;
            camera.cullingMask = 1 << Layer;
            camera.rect = new Rect(0, 0, 0.5f, 0.5f);
            eye.AddComponent<UICamera>();
        }

        [TearDown]
        public void DropCameraScene()
        {
            for (int i = made.Count - 1; i >= 0; --i)
            {
                if (made[i] != null)
                    NerraEngine.Object.DestroyImmediate(made[i]);
            }
            made.Clear();
            foreach (Camera camera in parked)
                camera.enabled = true;
            parked.Clear();
            UIRenderBatch.DestroyAll();
            AfterScene();
        }

        protected GameObject Make(string name)
        {
            return Make(name, null);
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

        // Runs frames through the player loop, then gives the back buffer at the (x, y) pairs as read after
        // every camera rendered.
        protected static byte[][] Frames(int frames, float frameTime, params int[] points)
        {
            GameObject holder = new GameObject("reader");
            Camera reader = holder.AddComponent<Camera>();
            reader.depth = 100;
            reader.clearFlags = CameraClearFlags.Nothing;
            reader.cullingMask = 0;
            holder.AddComponent<UIFrameReader>();
            UIFrameReader.Points = points;
            UIFrameReader.Seen = null;
            TestHost.DrivenFrameLoop(frames, frameTime);
            NerraEngine.Object.DestroyImmediate(holder);
            Assert.IsNotNull(UIFrameReader.Seen, "the reading camera rendered");
            return UIFrameReader.Seen;
        }

        protected void IsColour(int r, int g, int b, byte[] seen, string what)
        {
            string text = what + ": " + seen[0] + "/" + seen[1] + "/" + seen[2];
            Assert.AreEqual(r, seen[0], ColourTolerance, text);
            Assert.AreEqual(g, seen[1], ColourTolerance, text);
            Assert.AreEqual(b, seen[2], ColourTolerance, text);
        }
    }
}
