using Nerra.Tests.GameScripts.ImageEffects;
using Nerra.Tests.Host;
using NerraEngine;
using NUnit.Framework;

namespace Nerra.Tests.GameScripts.FirstPass.CameraEffects
{
    // The swirl and the spiral with the shipped shaders on a 64 x 64 source whose texel at uv holds
    // (u, v, 0) in red and green: each destination pixel shows which uv it read, against the formulas of
    // Shaders/SwirlDistortion.shader and Shaders/SpiralDistortion.shader.
    [TestFixture]
    public class DistortionEffectTests
    {
        GameObject holder;

        [TearDown]
        public void DestroyMade()
        {
            if (holder != null)
                NerraEngine.Object.DestroyImmediate(holder);
            RenderTexture.active = null;
        }

        static RenderTexture Gradient()
        {
            Texture2D texture = new Texture2D(64, 64, TextureFormat.RGBA32, false);
            texture.filterMode = FilterMode.Point;
            for (int y = 0; y < 64; ++y)
                for (int x = 0; x < 64; ++x)
                    texture.SetPixel(x, y, new Color((x + 0.5f) / 64.0f, (y + 0.5f) / 64.0f, 0, 1));
            texture.Apply();
            RenderTexture target = new RenderTexture(64, 64, 0);
            Graphics.Blit(texture, target);
            return target;
        }

        // Where the destination's point d (uv) reads, as each shader's formula says (degrees).
        static double[] Swirl(double u, double v, double angle, double cx, double cy, double r)
        {
            double dx = u - cx, dy = v - cy, a = angle * System.Math.PI / 180.0;
            double tx = dx * System.Math.Cos(a) - dy * System.Math.Sin(a), ty = dx * System.Math.Sin(a) + dy * System.Math.Cos(a);
            double t = System.Math.Min(1.0, System.Math.Sqrt(dx * dx + dy * dy) / r);
            return new[] { cx + tx + (dx - tx) * t, cy + ty + (dy - ty) * t };
        }

        static double[] Spiral(double u, double v, double angle, double cx, double cy, double r)
        {
            double dx = u - cx, dy = v - cy;
            double p = 1.0 - System.Math.Min(1.0, System.Math.Sqrt(dx * dx + dy * dy) / r);
            double a = p * p * angle * System.Math.PI / 180.0;
            return new[] { cx + dx * System.Math.Cos(a) - dy * System.Math.Sin(a), cy + dx * System.Math.Sin(a) + dy * System.Math.Cos(a) };
        }

        static readonly int[] Points = { 32, 32, 40, 32, 32, 44, 24, 28, 38, 22, 50, 50, 10, 40, 20, 8 };

        void Check(MonoBehaviour effect, bool spiral, double angle, double cx, double cy, double r, bool flipped, string what)
        {
            RenderTexture source = Gradient();
            if (flipped)
                TestGraphics.SetTexelSize(source, 1.0f / 64.0f, -1.0f / 64.0f);
            RenderTexture destination = EffectFixtures.Filled(64, 64, new Color(0, 0, 1, 1));
            EffectFixtures.RenderImage(effect, source, destination);
            var wrong = new System.Collections.Generic.List<string>();
            for (int i = 0; i < Points.Length; i += 2)
            {
                // A flipped source is copied upside down: the pixel's fragment reads at (u, 1 - v).
                double u = (Points[i] + 0.5) / 64.0, v = (Points[i + 1] + 0.5) / 64.0;
                if (flipped)
                    v = 1.0 - v;
                double[] read = spiral ? Spiral(u, v, angle, cx, cy, r) : Swirl(u, v, angle, cx, cy, r);
                EffectFixtures.CheckRGB(EffectFixtures.Read(destination, Points[i], Points[i + 1]),
                    CameraEffectFixtures.Byte(read[0]), CameraEffectFixtures.Byte(read[1]), 0,
                    what + " at (" + Points[i] + ", " + Points[i + 1] + ")", wrong);
            }
            Assert.IsEmpty(wrong, string.Join("\n", wrong.ToArray()));
        }

        [Test]
        public void TheDefaultsAreTheirRadiiAt50DegreesAboutTheMiddle()
        {
            SwirlDistortionEffect swirl = CameraEffectFixtures.Make<SwirlDistortionEffect>(out holder);
            SpiralDistortionEffect spiral = (SpiralDistortionEffect)holder.AddComponent(typeof(SpiralDistortionEffect));
            Assert.AreEqual(new Vector2(0.3f, 0.3f), swirl.swirlRadius);
            Assert.AreEqual(new Vector2(0.4f, 0.4f), spiral.swirlRadius);
            foreach (Vector2 centre in new[] { swirl.swirlCenter, spiral.swirlCenter })
                Assert.AreEqual(new Vector2(0.5f, 0.5f), centre);
            Assert.AreEqual(50.0f, swirl.swirlAngle);
            Assert.AreEqual(50.0f, spiral.swirlAngle);
        }

        [Test]
        public void EachTurnsByItsFormulaAndAFlippedSourceMirrorsTheCentreAndTheTurn()
        {
            SwirlDistortionEffect swirl = CameraEffectFixtures.Make<SwirlDistortionEffect>(out holder);
            swirl.shader = CameraEffectFixtures.Shipped("Hidden/SwirlDistortion");
            SpiralDistortionEffect spiral = (SpiralDistortionEffect)holder.AddComponent(typeof(SpiralDistortionEffect));
            spiral.shader = CameraEffectFixtures.Shipped("Hidden/SpiralDistortion");
            foreach (bool isSpiral in new[] { false, true })
            {
                MonoBehaviour effect = isSpiral ? (MonoBehaviour)spiral : swirl;
                string name = isSpiral ? "spiral" : "swirl";
                foreach (float angle in new[] { 0.0f, 90.0f })
                {
                    if (isSpiral)
                    {
                        spiral.swirlAngle = angle;
                        spiral.swirlRadius = new Vector2(0.5f, 0.5f);
                    }
                    else
                    {
                        swirl.swirlAngle = angle;
                        swirl.swirlRadius = new Vector2(0.5f, 0.5f);
                    }
                    Check(effect, isSpiral, angle, 0.5, 0.5, 0.5, false, name + " at " + angle);
                }
                // Off the middle: stored upside down, the centre's height and the turn are mirrored.
                if (isSpiral)
                    spiral.swirlCenter = new Vector2(0.5f, 0.35f);
                else
                    swirl.swirlCenter = new Vector2(0.5f, 0.35f);
                Check(effect, isSpiral, 90.0, 0.5, 0.35, 0.5, false, name + " about (0.5, 0.35)");
                Check(effect, isSpiral, -90.0, 0.5, 0.65, 0.5, true, name + " flipped");
            }
        }

        // The two differ: at 90 degrees the same pixel reads apart by their formulas.
        [Test]
        public void TheTwoFormulasDiffer()
        {
            double u = 40.5 / 64.0, v = 32.5 / 64.0;
            double[] a = Swirl(u, v, 90, 0.5, 0.5, 0.5), b = Spiral(u, v, 90, 0.5, 0.5, 0.5);
            Assert.Greater(System.Math.Abs(a[0] - b[0]) + System.Math.Abs(a[1] - b[1]), 0.02);
        }

        // Through the filter chain with the defaults: the middle of a quad keeps its colour, the corner the background.
        [Test]
        public void TheCameraImageIsTurnedEachFrame()
        {
            foreach (bool spiral in new[] { false, true })
            {
                using (EffectCamera view = new EffectCamera())
                {
                    GameObject quad = view.Quad(0, 0, new Color(1, 0, 0, 1));
                    CameraEffectBase effect = (CameraEffectBase)view.Camera.gameObject.AddComponent(
                        spiral ? typeof(SpiralDistortionEffect) : typeof(SwirlDistortionEffect));
                    effect.shader = CameraEffectFixtures.Shipped(spiral ? "Hidden/SpiralDistortion" : "Hidden/SwirlDistortion");
                    Color[] colours = { new Color(1, 0, 0, 1), new Color(0, 1, 0, 1), new Color(0.2f, 0.4f, 0.6f, 1) };
                    CameraEffectFixtures.ThreeFrames(view, quad, colours, frame => new[] {
                        CameraEffectFixtures.Byte(colours[frame].r), CameraEffectFixtures.Byte(colours[frame].g),
                        CameraEffectFixtures.Byte(colours[frame].b), 0, 0, 0 }, 32, 32, 2, 2);
                }
            }
        }
    }
}
