using Nerra.Tests.Host;
using NerraEngine;
using NUnit.Framework;

namespace Nerra.Tests.Scripts.Hosted.UI.Drawing
{
    // The UI camera scene over the lower-left 64 x 64 pixels of the host's back buffer, one unit one pixel, the
    // origin at pixel (32, 32), by default over blue; Frames reads it back.
    public abstract class BackBufferScene : UICameraScene
    {
        protected override float OrthographicSize { get { return 32; } }
        protected override Color Backdrop { get { return new Color(0, 0, 1, 1); } }
        // How far IsColour lets a channel be off.
        protected virtual int ColourTolerance { get { return 3; } }

        protected override void Aim(Camera camera)
        {
            camera.rect = new Rect(0, 0, 0.5f, 0.5f);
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
