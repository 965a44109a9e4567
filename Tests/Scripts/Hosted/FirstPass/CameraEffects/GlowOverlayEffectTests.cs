using System.Linq;
using Nerra.Tests.GameScripts.ImageEffects;
using Nerra.Tests.Host;
using NerraEngine;
using NUnit.Framework;

namespace Nerra.Tests.GameScripts.FirstPass.CameraEffects
{
    // The glow with the shipped shaders (Shaders/GlowOverlay*.shader): the quarter image s tint, passes of
    // four taps summed times the blur alpha, added back times clamp01(strength); worked here in bytes.
    [TestFixture]
    public class GlowOverlayEffectTests
    {
        GameObject holder;

        [TearDown]
        public void DestroyMade()
        {
            if (holder != null)
                NerraEngine.Object.DestroyImmediate(holder);
            RenderTexture.active = null;
        }

        static void Ship(GlowOverlayEffect effect)
        {
            effect.shrinkShader = CameraEffectFixtures.Shipped("Hidden/GlowOverlayShrink");
            effect.coneShader = CameraEffectFixtures.Shipped("Hidden/GlowOverlayCone");
            effect.blendShader = CameraEffectFixtures.Shipped("Hidden/GlowOverlayBlend");
        }

        GlowOverlayEffect MakeEffect()
        {
            GlowOverlayEffect effect = CameraEffectFixtures.Make<GlowOverlayEffect>(out holder);
            Ship(effect);
            return effect;
        }

        static TexelModel Expected(TexelModel source, double tint, float strength, int passes, double spread)
        {
            int w = System.Math.Max(1, source.Width / 4), h = System.Math.Max(1, source.Height / 4);
            TexelModel current = source.Copy(w, h, (x, y) => source.Sample(x, y) * tint);
            double alpha = 0.25 + System.Math.Min(1.0, System.Math.Max(0.0, (strength - 1.0) / 4.0));
            for (int i = 0; i < passes; ++i)
                current = current.FourTap(w, h, 0.5 + i * spread, alpha);
            double blend = System.Math.Min(1.0, System.Math.Max(0.0, strength));
            return source.Copy(source.Width, source.Height,
                (x, y) => source.Sample(x, y) + current.Sample(x * w / source.Width, y * h / source.Height) * blend);
        }

        [Test]
        public void TheDefaults()
        {
            GlowOverlayEffect effect = MakeEffect();
            Assert.AreEqual(1.5f, effect.glowStrength);
            Assert.AreEqual(3, effect.blurPasses);
            Assert.AreEqual(0.7f, effect.tapSpread);
            Assert.AreEqual(new Color(1, 1, 1, 0), effect.tint);
        }

        // A flat 0.4 grey tinted by 0.25 (0.1 in the quarter image), one pass: strength 1 blurs at alpha 0.25
        // (0.1, the frame 0.5), 5 at 1.25 (0.51 from the stored 26 / 255, the frame 232 / 255), 0.5 at 0.25 blended
        // at 0.5 (the frame 0.45).
        [Test]
        public void TheStrengthSetsTheBlurAlphaAndTheBlend()
        {
            GlowOverlayEffect effect = MakeEffect();
            effect.tint = new Color(0.25f, 0.25f, 0.25f, 0);
            effect.blurPasses = 1;
            int[][] cases = { new[] { 10, 128 }, new[] { 50, 232 }, new[] { 5, 115 } };
            float[] strengths = { 1.0f, 5.0f, 0.5f };
            for (int i = 0; i < strengths.Length; ++i)
            {
                effect.glowStrength = strengths[i];
                RenderTexture destination = EffectFixtures.Filled(16, 16, new Color(1, 0, 1, 1));
                EffectFixtures.RenderImage(effect, EffectFixtures.Filled(16, 16, new Color(0.4f, 0.4f, 0.4f, 1)), destination);
                TexelModel flat = TexelModel.Block(16, 16, 0, 0, 16, 16, 0.4);
                int v = CameraEffectFixtures.Byte(Expected(flat, 0.25, strengths[i], 1, 0.7)[8, 8]);
                Assert.LessOrEqual(System.Math.Abs(v - cases[i][1]), 1, "the worked frame at strength " + strengths[i]);
                EffectFixtures.ExpectRGB(EffectFixtures.Read(destination, 8, 8), v, v, v, "strength " + strengths[i]);
            }
        }

        [Test]
        public void SettingsAreClampedAndStored()
        {
            GlowOverlayEffect effect = MakeEffect();
            float[][] cases = { new[] { 20.0f, 40, 0.1f, 10.0f, 30, 0.5f }, new[] { -1.0f, -2, 2.0f, 0.0f, 0, 1.0f } };
            foreach (float[] row in cases)
            {
                effect.glowStrength = row[0];
                effect.blurPasses = (int)row[1];
                effect.tapSpread = row[2];
                EffectFixtures.RenderImage(effect, EffectFixtures.Filled(16, 16, new Color(0.4f, 0.4f, 0.4f, 1)),
                    EffectFixtures.Filled(16, 16, new Color(0, 0, 0, 1)));
                Assert.AreEqual(row[3], effect.glowStrength);
                Assert.AreEqual((int)row[4], effect.blurPasses);
                Assert.AreEqual(row[5], effect.tapSpread);
            }
        }

        // A missing shrink shader logs the glow's line; a missing blur or blend shader (which the device cannot
        // run either) and an unsupported one of the three disable it too, each without an exception.
        [Test]
        public void StartDisablesForAMissingOrUnsupportedShader()
        {
            for (int which = 0; which < 3; ++which)
                foreach (Shader bad in new[] { null, EffectFixtures.Unsupported() })
                {
                    GlowOverlayEffect effect = MakeEffect();
                    if (which == 0) effect.shrinkShader = bad;
                    if (which == 1) effect.coneShader = bad;
                    if (which == 2) effect.blendShader = bad;
                    TestHost.BeginLogCapture();
                    CameraEffectFixtures.Send(effect, "Start");
                    string[] logged = TestHost.EndLogCapture();
                    Assert.IsFalse(effect.enabled, "shader " + which + (bad == null ? " missing" : " unsupported"));
                    Assert.AreEqual(which == 0 && bad == null ? 1 : 0,
                        logged.Count(line => line.Contains(GlowOverlayEffect.MissingShrinkShaderLine)), string.Join("\n", logged));
                    NerraEngine.Object.DestroyImmediate(holder);
                }
            GlowOverlayEffect usable = MakeEffect();
            CameraEffectFixtures.Send(usable, "Start");
            Assert.IsTrue(usable.enabled);
        }

        [Test]
        public void TinySourcesTakeOneTexelTemporariesAndWriteTheDestination()
        {
            GlowOverlayEffect effect = MakeEffect();
            effect.tint = new Color(0.25f, 0.25f, 0.25f, 0);
            effect.glowStrength = 1.0f;
            foreach (int side in new[] { 2, 1 })
            {
                RenderTexture destination = EffectFixtures.Filled(side, side, new Color(1, 0, 1, 1));
                int taken = TestGraphics.TemporariesTaken();
                EffectFixtures.RenderImage(effect, EffectFixtures.Filled(side, side, new Color(0.4f, 0.4f, 0.4f, 1)), destination);
                Assert.AreEqual(taken, TestGraphics.TemporariesTaken(), "all released");
                EffectFixtures.ExpectRGB(EffectFixtures.Read(destination, 0, 0), 128, 128, 128, side + " x " + side);
            }
        }

        // Through the filter chain: a quad of side 2 (pixels 16..47) in a new grey each frame, the glow worked
        // over the 64 x 64 image; after the first frame no temporary is made in ten more.
        [Test]
        public void TheCameraImageGlowsEachFrameFromThePoolsTemporaries()
        {
            using (EffectCamera view = new EffectCamera())
            {
                GameObject quad = view.Quad(0, 0, new Color(0.4f, 0.4f, 0.4f, 1), 2.0f);
                GlowOverlayEffect effect = (GlowOverlayEffect)view.Camera.gameObject.AddComponent(typeof(GlowOverlayEffect));
                Ship(effect);
                effect.tint = new Color(0.5f, 0.5f, 0.5f, 0);
                double[] greys = { 0.4, 0.2, 0.6 };
                int[] points = { 32, 32, 17, 32, 12, 40, 3, 3 };
                CameraEffectFixtures.ThreeFrames(view, quad,
                    greys.Select(g => new Color((float)g, (float)g, (float)g, 1)).ToArray(),
                    frame =>
                    {
                        TexelModel expected = Expected(TexelModel.Block(64, 64, 16, 16, 32, 32, greys[frame]), 0.5, 1.5f, 3, 0.7);
                        int[] want = new int[3 * points.Length / 2];
                        for (int i = 0; i < points.Length / 2; ++i)
                            want[3 * i] = want[3 * i + 1] = want[3 * i + 2] =
                                CameraEffectFixtures.Byte(expected[points[2 * i], points[2 * i + 1]]);
                        return want;
                    }, points);
                int created = TestGraphics.TemporariesCreated();
                view.FramesAndRead(10, 32, 32);
                Assert.AreEqual(created, TestGraphics.TemporariesCreated(), "ten frames from the pool");
            }
        }
    }
}
