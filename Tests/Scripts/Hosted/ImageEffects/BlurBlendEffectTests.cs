using System.Collections.Generic;
using System.Linq;
using Nerra.Tests.Host;
using NerraEngine;
using NUnit.Framework;

namespace Nerra.Tests.GameScripts.ImageEffects
{
    // The masked and the quarter blur blend with their shipped shaders (Shaders/MaskedBlurPrepass.shader,
    // MaskedBlurBlend.shader, QuarterBlurBlend.shader) and the separable blur (1 2 3 4 3 2 1) / 16.
    [TestFixture]
    public class BlurBlendEffectTests
    {
        GameObject holder;

        [TearDown]
        public void DestroyMade()
        {
            if (holder != null)
                NerraEngine.Object.DestroyImmediate(holder);
            RenderTexture.active = null;
        }

        public static void Assign(MaskedBlurBlendEffect effect)
        {
            effect.separableBlurShader = Shader.Find("Hidden/GlowSeparableBlur");
            effect.prepassShader = Shader.Find("Hidden/MaskedBlurPrepass");
            effect.compositeShader = Shader.Find("Hidden/MaskedBlurBlend");
            Assert.IsNotNull(effect.prepassShader, "the sample data's prepass shader");
        }

        MaskedBlurBlendEffect MakeMasked()
        {
            holder = new GameObject("Blend holder");
            ((Camera)holder.AddComponent(typeof(Camera))).enabled = false;
            MaskedBlurBlendEffect effect = (MaskedBlurBlendEffect)holder.AddComponent(typeof(MaskedBlurBlendEffect));
            Assign(effect);
            return effect;
        }

        QuarterBlurBlendEffect MakeQuarter()
        {
            holder = new GameObject("Blend holder");
            ((Camera)holder.AddComponent(typeof(Camera))).enabled = false;
            QuarterBlurBlendEffect effect = (QuarterBlurBlendEffect)holder.AddComponent(typeof(QuarterBlurBlendEffect));
            effect.separableBlurShader = Shader.Find("Hidden/GlowSeparableBlur");
            effect.compositeShader = Shader.Find("Hidden/QuarterBlurBlend");
            Assert.IsNotNull(effect.compositeShader, "the sample data's quarter blend shader");
            return effect;
        }

        [Test]
        public void TheDefaultsAreTheConstructors()
        {
            MaskedBlurBlendEffect masked = MakeMasked();
            Assert.AreEqual(new object[] { 0.5f, 1, 1.0f }, new object[] { masked.blendStrength, masked.blurPassCount, masked.blurStep });
            NerraEngine.Object.DestroyImmediate(holder);
            QuarterBlurBlendEffect quarter = MakeQuarter();
            Assert.AreEqual(new object[] { 0.5f, 0.0f, 1.0f }, new object[] { quarter.blendStrength, quarter.blendBias, quarter.blurStep });
        }

        // Through the camera: a white quad over pixels 4 to 27 (depth 0.5, mask 0.25) on the cleared background
        // (depth 1, mask 0.5), row 32. The half copy holds texels 2 to 13 white; pixel 27 reads it at 13.75,
        // pixel 28 at 14.25. No pass: b = 0.75 and 0.25. One pass at a step of 16 (one half texel a tap): the
        // texels 13 and 14 become 10/16 and 6/16, so b = 0.5625 and 0.4375. Then mix(s, b, mask).
        [Test]
        public void AStepEdgeThroughTheMaskedBlendOnTheCamera()
        {
            object[][] cases = {
                new object[] { 0, 239, 32 },
                new object[] { 1, 227, 56 },
            };
            List<string> wrong = new List<string>();
            foreach (object[] row in cases)
            {
                using (EffectCamera view = new EffectCamera())
                {
                    view.Quad(-1, 1, new Color(1, 1, 1, 1));
                    MaskedBlurBlendEffect effect = (MaskedBlurBlendEffect)view.Camera.gameObject.AddComponent(
                        typeof(MaskedBlurBlendEffect));
                    Assign(effect);
                    effect.blurPassCount = (int)row[0];
                    effect.blurStep = 16.0f;
                    byte[][] seen = view.FramesAndRead(3, 27, 32, 28, 32, 10, 32, 50, 32);
                    string what = row[0] + " passes";
                    EffectFixtures.CheckRGB(seen[0], (int)row[1], (int)row[1], (int)row[1], what + ": inside the edge", wrong);
                    EffectFixtures.CheckRGB(seen[1], (int)row[2], (int)row[2], (int)row[2], what + ": outside the edge", wrong);
                    EffectFixtures.CheckRGB(seen[2], 255, 255, 255, what + ": inside the quad", wrong);
                    EffectFixtures.CheckRGB(seen[3], 0, 0, 0, what + ": the background", wrong);
                }
            }
            Assert.IsEmpty(wrong, string.Join("\n", wrong.ToArray()));
        }

        [Test]
        public void TheMaskedBlendHoldsAtMostThreeTemporaries()
        {
            MaskedBlurBlendEffect effect = MakeMasked();
            effect.blurPassCount = 3;
            RenderTexture source = EffectFixtures.Filled(46, 38, new Color(0.5f, 0.5f, 0.5f, 1));
            RenderTexture destination = new RenderTexture(46, 38, 0);
            int created = TestGraphics.TemporariesCreated();
            EffectFixtures.RenderImage(effect, source, destination);
            Assert.AreEqual(3, TestGraphics.TemporariesCreated() - created, "one full-size, two half-size");
            created = TestGraphics.TemporariesCreated();
            EffectFixtures.RenderImage(effect, source, destination);
            Assert.AreEqual(0, TestGraphics.TemporariesCreated() - created, "the next frame reuses them");
            Texture blurred = effect.compositeMaterial.GetTexture(EffectProperties.Blurred);
            Assert.AreEqual(new[] { 23, 19 }, new[] { blurred.width, blurred.height });
            Assert.AreEqual(new Color(1.0f / 512.0f * 38.0f / 46.0f, 0, 0, 0),
                            effect.separableBlurMaterial.GetColor(EffectProperties.Offsets), "across, over the full-size aspect");
        }

        [Test]
        public void WithoutTheDepthFormatTheMaskedBlendSwitchesOffAndCopies()
        {
            MaskedBlurBlendEffect effect = MakeMasked();
            bool before = TestGraphics.SetRenderTextureFormatSupported(1, false);
            try
            {
                RenderTexture source = EffectFixtures.Filled(16, 16, new Color(0.2f, 0.4f, 0.6f, 1));
                RenderTexture destination = EffectFixtures.Filled(16, 16, new Color(0, 0, 0, 1));
                EffectFixtures.RenderImage(effect, source, destination);
                Assert.IsFalse(effect.enabled);
                EffectFixtures.ExpectRGB(EffectFixtures.Read(destination, 8, 8), 51, 102, 153, "the copy");
            }
            finally
            {
                TestGraphics.SetRenderTextureFormatSupported(1, before);
            }
        }

        // A white left half on a black 64 x 64 source: the quarter copy (16 x 16) holds texels 0 to 7 white, the
        // blur across (one texel a tap) makes texels 7 and 8 10/16 and 6/16; pixels 31 and 32 read them at 7.875
        // and 8.125: b = 0.53125 and 0.46875; mix(s, b, 0.5) + bias.
        [Test]
        public void AStepEdgeThroughTheQuarterBlend()
        {
            object[][] cases = {
                new object[] { 0.0f, 195, 60, 255 },
                new object[] { 0.1f, 221, 85, 255 },
            };
            QuarterBlurBlendEffect effect = MakeQuarter();
            RenderTexture source = PatternFixtures.Pattern(64, 64, (x, y) => x < 32);
            List<string> wrong = new List<string>();
            foreach (object[] row in cases)
            {
                effect.blendBias = (float)row[0];
                RenderTexture destination = new RenderTexture(64, 64, 0);
                EffectFixtures.RenderImage(effect, source, destination);
                string what = "bias " + row[0];
                EffectFixtures.CheckRGB(EffectFixtures.Read(destination, 31, 32), (int)row[1], (int)row[1], (int)row[1], what + " left", wrong);
                EffectFixtures.CheckRGB(EffectFixtures.Read(destination, 32, 32), (int)row[2], (int)row[2], (int)row[2], what + " right", wrong);
                EffectFixtures.CheckRGB(EffectFixtures.Read(destination, 2, 32), (int)row[3], (int)row[3], (int)row[3], what + " far left", wrong);
            }
            Assert.IsEmpty(wrong, string.Join("\n", wrong.ToArray()));
        }

        [Test]
        public void TheQuarterBlendsOffsetsAndItsBiasOfZeroAreSent()
        {
            QuarterBlurBlendEffect effect = MakeQuarter();
            RenderTexture source = EffectFixtures.Filled(1024, 768, new Color(0.5f, 0.5f, 0.5f, 1));
            RenderTexture destination = new RenderTexture(1024, 768, 0);
            EffectFixtures.RenderImage(effect, source, destination);
            Assert.AreEqual(new Color(1.0f / 256.0f, 0, 0, 0), effect.separableBlurMaterial.GetColor(EffectProperties.Offsets));
            Texture blurred = effect.compositeMaterial.GetTexture(EffectProperties.Blurred);
            Assert.AreEqual(new[] { 256, 192 }, new[] { blurred.width, blurred.height });
            effect.compositeMaterial.SetFloat(EffectProperties.Bias, 7.0f);
            EffectFixtures.RenderImage(effect, source, destination);
            Assert.AreEqual(0.0f, PatternFixtures.Float(effect.compositeMaterial, EffectProperties.Bias));
            Assert.AreEqual(0.5f, PatternFixtures.Float(effect.compositeMaterial, EffectProperties.Strength));
        }

        // A 3 x 2 source: every half and quarter side is at least one texel, so nothing is drawn to the screen.
        [Test]
        public void ATinySourceKeepsEverySideAtLeastOneTexel()
        {
            QuarterBlurBlendEffect effect = MakeQuarter();
            RenderTexture source = EffectFixtures.Filled(3, 2, new Color(0.4f, 0.4f, 0.4f, 1));
            RenderTexture destination = EffectFixtures.Filled(3, 2, new Color(0, 0, 0, 1));
            EffectFixtures.RenderImage(effect, source, destination);
            Texture blurred = effect.compositeMaterial.GetTexture(EffectProperties.Blurred);
            Assert.AreEqual(new[] { 1, 1 }, new[] { blurred.width, blurred.height });
            EffectFixtures.ExpectRGB(EffectFixtures.Read(destination, 1, 1), 102, 102, 102, "uniform stays uniform");
        }
    }
}
