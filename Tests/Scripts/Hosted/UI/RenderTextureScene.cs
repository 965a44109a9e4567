using Nerra.Tests.Host;
using NerraEngine;
using NUnit.Framework;

namespace Nerra.Tests.Scripts.Hosted.UI.Drawing
{
    // The UI camera scene drawing into a render texture, read back by the fixture. By default 128 x 128 at
    // orthographic size 64 over black: one unit one pixel, pixel (px, py) showing the unit square from
    // (px - 64, py - 64).
    public abstract class RenderTextureScene : UICameraScene
    {
        protected RenderTexture target;

        protected virtual int TargetWidth { get { return 128; } }
        protected virtual int TargetHeight { get { return 128; } }
        protected override float OrthographicSize { get { return 64; } }
        // 0 leaves the camera's own.
        protected virtual float Aspect { get { return 0; } }
        protected override Color Backdrop { get { return Color.black; } }
        // The game time of each frame Frames runs.
        protected virtual float FrameTime { get { return 0.02f; } }

        protected override void Aim(Camera camera)
        {
            if (Aspect > 0)
                camera.aspect = Aspect;
            target = new RenderTexture(TargetWidth, TargetHeight, 24);
            made.Add(target);
            camera.targetTexture = target;
        }

        // The target's pixels at the (x, y) pairs.
        protected byte[][] ReadTarget(params int[] points)
        {
            byte[][] seen = new byte[points.Length / 2][];
            RenderTexture.active = target;
            for (int i = 0; i < seen.Length; ++i)
                seen[i] = TestRendering.ReadPixel(points[2 * i], points[2 * i + 1]);
            RenderTexture.active = null;
            return seen;
        }

        // Runs the frames through the player loop, then reads the target at the (x, y) pairs.
        protected byte[][] Frames(int frames, params int[] points)
        {
            TestHost.DrivenFrameLoop(frames, FrameTime);
            return ReadTarget(points);
        }

        // The pixel shows the colour to within 2 on each channel.
        protected static void IsColour(Color32 c, byte[] seen, string what)
        {
            string got = seen[0] + "," + seen[1] + "," + seen[2];
            string wanted = c.r + "," + c.g + "," + c.b;
            Assert.IsTrue(System.Math.Abs(c.r - seen[0]) <= 2 && System.Math.Abs(c.g - seen[1]) <= 2 &&
                System.Math.Abs(c.b - seen[2]) <= 2, what + ": " + got + ", expected " + wanted);
        }
    }
}
