using System.Collections.Generic;
using Nerra.Tests.Host;
using NerraEngine;
using NUnit.Framework;

namespace Nerra.Tests.GameScripts.ImageEffects
{
    // The scaled and the downsampled blur with their shipped shaders (Shaders/ScaledBlur.shader,
    // DownsampledBlur.shader).
    [TestFixture]
    public class BlurEffectTests
    {
        GameObject holder;

        [TearDown]
        public void DestroyMade()
        {
            if (holder != null)
                NerraEngine.Object.DestroyImmediate(holder);
            RenderTexture.active = null;
        }

        ScaledBlurEffect MakeScaled()
        {
            holder = new GameObject("Blur holder");
            ((Camera)holder.AddComponent(typeof(Camera))).enabled = false;
            ScaledBlurEffect effect = (ScaledBlurEffect)holder.AddComponent(typeof(ScaledBlurEffect));
            effect.mainShader = Shader.Find("Hidden/ScaledBlur");
            Assert.IsNotNull(effect.mainShader, "the sample data's scaled blur shader");
            return effect;
        }

        DownsampledBlurEffect MakeDownsampled()
        {
            holder = new GameObject("Blur holder");
            ((Camera)holder.AddComponent(typeof(Camera))).enabled = false;
            DownsampledBlurEffect effect = (DownsampledBlurEffect)holder.AddComponent(typeof(DownsampledBlurEffect));
            effect.mainShader = Shader.Find("Hidden/DownsampledBlur");
            Assert.IsNotNull(effect.mainShader, "the sample data's downsampled blur shader");
            return effect;
        }

        [Test]
        public void TheDefaultsAreTheConstructors()
        {
            ScaledBlurEffect scaled = MakeScaled();
            Assert.AreEqual(new object[] { 1, 3.0f, 2, ScaledBlurKind.Standard },
                new object[] { scaled.blurDownsample, scaled.blurSpread, scaled.blurIterations, scaled.blurKind });
            NerraEngine.Object.DestroyImmediate(holder);
            DownsampledBlurEffect downsampled = MakeDownsampled();
            Assert.AreEqual(new object[] { 0.25f, 0.75f, 1.0f, 0, 1, 0 },
                new object[] { downsampled.parameterZ, downsampled.parameterW, downsampled.blurSize,
                               downsampled.lowResolution, downsampled.iterationCount, downsampled.blurPassPair });
        }

        // A white texel at (8, 8) on black, at full size with a spread of 1: each iteration i runs (1 2 1) / 4 at
        // offsets 1 + i down and then across; two iterations give (1 2 3 4 3 2 1) / 16 per axis.
        [Test]
        public void AnImpulseThroughTheScaledBlurGivesItsKernels()
        {
            object[][] cases = {
                new object[] { 0, new[] { 8, 8, 255, 9, 8, 0, 9, 9, 0 } },
                new object[] { 1, new[] { 8, 8, 64, 9, 8, 32, 9, 9, 16, 10, 8, 0 } },
                new object[] { 2, new[] { 8, 8, 16, 9, 8, 12, 10, 9, 6, 11, 8, 4, 12, 8, 0 } },
            };
            ScaledBlurEffect effect = MakeScaled();
            effect.blurDownsample = 0;
            effect.blurSpread = 1.0f;
            RenderTexture source = PatternFixtures.Pattern(16, 16, (x, y) => x == 8 && y == 8);
            List<string> wrong = new List<string>();
            foreach (object[] row in cases)
            {
                effect.blurIterations = (int)row[0];
                RenderTexture destination = new RenderTexture(16, 16, 0);
                EffectFixtures.RenderImage(effect, source, destination);
                int[] points = (int[])row[1];
                for (int i = 0; i < points.Length; i += 3)
                    EffectFixtures.CheckRGB(EffectFixtures.Read(destination, points[i], points[i + 1]), points[i + 2],
                        points[i + 2], points[i + 2], row[0] + " iterations at " + points[i] + ", " + points[i + 1], wrong);
            }
            Assert.IsEmpty(wrong, string.Join("\n", wrong.ToArray()));
        }

        [Test]
        public void TheScaledBlursOffsetsSizesAndFilter()
        {
            ScaledBlurEffect effect = MakeScaled();
            effect.blurDownsample = 0;
            effect.blurIterations = 0;
            RenderTexture source = EffectFixtures.Filled(16, 16, new Color(0.5f, 0.5f, 0.5f, 1));
            source.filterMode = FilterMode.Point;
            EffectFixtures.RenderImage(effect, source, new RenderTexture(16, 16, 0));
            Assert.AreEqual(new Color(3, -3, 0, 0), effect.mainMaterial.GetColor(EffectProperties.Offsets));
            Assert.AreEqual((int)FilterMode.Bilinear, TestGraphics.TextureSetting(source, 0), "the source bilinear");

            effect.blurDownsample = 2;
            effect.blurIterations = 1;
            RenderTexture odd = EffectFixtures.Filled(1001, 601, new Color(0.5f, 0.5f, 0.5f, 1));
            EffectFixtures.RenderImage(effect, odd, new RenderTexture(1001, 601, 0));
            Texture worked = effect.mainMaterial.GetTexture(EffectProperties.Source);
            Assert.AreEqual(new[] { 250, 150 }, new[] { worked.width, worked.height });
            Assert.AreEqual((int)FilterMode.Bilinear, TestGraphics.TextureSetting(worked, 0), "the working texture bilinear");
            Assert.AreEqual(new Color(0.75f, -0.75f, 0, 0), effect.mainMaterial.GetColor(EffectProperties.Offsets));

            // A downsample past the source's size works on one texel rather than on the viewport's size.
            effect.blurDownsample = 30;
            EffectFixtures.RenderImage(effect, source, new RenderTexture(16, 16, 0));
            worked = effect.mainMaterial.GetTexture(EffectProperties.Source);
            Assert.AreEqual(new[] { 1, 1 }, new[] { worked.width, worked.height });
        }

        [Test]
        public void AfterOnDisableTheNextFrameMakesANewMaterial()
        {
            ScaledBlurEffect scaled = MakeScaled();
            RenderTexture source = EffectFixtures.Filled(16, 16, new Color(0.5f, 0.5f, 0.5f, 1));
            EffectFixtures.RenderImage(scaled, source, new RenderTexture(16, 16, 0));
            Material first = scaled.mainMaterial;
            scaled.enabled = false;
            Assert.IsTrue(first == null, "destroyed");
            Assert.IsTrue((object)scaled.mainMaterial != null, "the destroyed reference kept");
            scaled.enabled = true;
            EffectFixtures.RenderImage(scaled, source, new RenderTexture(16, 16, 0));
            Assert.IsTrue(scaled.mainMaterial != null && !ReferenceEquals(scaled.mainMaterial, first), "a new material");
            NerraEngine.Object.DestroyImmediate(holder);

            DownsampledBlurEffect downsampled = MakeDownsampled();
            EffectFixtures.RenderImage(downsampled, source, new RenderTexture(16, 16, 0));
            first = downsampled.mainMaterial;
            downsampled.enabled = false;
            Assert.IsTrue(first == null, "destroyed");
            downsampled.enabled = true;
            EffectFixtures.RenderImage(downsampled, source, new RenderTexture(16, 16, 0));
            Assert.IsTrue(downsampled.mainMaterial != null && !ReferenceEquals(downsampled.mainMaterial, first), "a new material");
        }

        // A white 2 x 2 block at (16, 16) on a black 32 x 32 source, half buffer: the bilinear reduction gives a
        // white half texel (8, 8) alone; the blend reads it back bilinearly (weights 0.75 / 0.25 per axis).
        // No iteration: b(16, 16) = 0.5625, b(15, 15) = 0.0625, b(18, 16) = 0.1875; one iteration at offset 1:
        // (1 2 1) / 4 each way, b(16, 16) = 0.1914. Pass 0: mix(s, b, 0.25) + 0.75 max(b - s, 0).
        [Test]
        public void AnImpulseThroughTheDownsampledBlurGivesItsBlend()
        {
            object[][] cases = {
                new object[] { 0, new[] { 16, 16, 227, 17, 17, 227, 15, 15, 16, 18, 16, 48 } },
                new object[] { 1, new[] { 16, 16, 203 } },
            };
            DownsampledBlurEffect effect = MakeDownsampled();
            effect.lowResolution = 1;
            RenderTexture source = PatternFixtures.Pattern(32, 32, (x, y) => (x == 16 || x == 17) && (y == 16 || y == 17));
            List<string> wrong = new List<string>();
            foreach (object[] row in cases)
            {
                effect.iterationCount = (int)row[0];
                RenderTexture destination = new RenderTexture(32, 32, 0);
                EffectFixtures.RenderImage(effect, source, destination);
                int[] points = (int[])row[1];
                for (int i = 0; i < points.Length; i += 3)
                    EffectFixtures.CheckRGB(EffectFixtures.Read(destination, points[i], points[i + 1]), points[i + 2],
                        points[i + 2], points[i + 2], row[0] + " iterations at " + points[i] + ", " + points[i + 1], wrong);
            }
            Assert.IsEmpty(wrong, string.Join("\n", wrong.ToArray()));
        }

        [Test]
        public void TheDownsampledBlursBuffersAndOffsets()
        {
            object[][] cases = {
                new object[] { 0, 1, 256, 192, 0.5f },
                new object[] { 1, 1, 512, 384, 1.0f },
                new object[] { 0, 3, 256, 192, 2.5f },
            };
            DownsampledBlurEffect effect = MakeDownsampled();
            RenderTexture source = EffectFixtures.Filled(1024, 768, new Color(0.5f, 0.5f, 0.5f, 1));
            RenderTexture destination = new RenderTexture(1024, 768, 0);
            foreach (object[] row in cases)
            {
                effect.lowResolution = (int)row[0];
                effect.iterationCount = (int)row[1];
                source.filterMode = FilterMode.Point;
                EffectFixtures.RenderImage(effect, source, destination);
                Texture blurred = effect.mainMaterial.GetTexture(EffectProperties.Blurred);
                string what = "low resolution " + row[0] + ", " + row[1] + " iterations";
                Assert.AreEqual(new[] { (int)row[2], (int)row[3] }, new[] { blurred.width, blurred.height }, what);
                Assert.AreEqual(new Color((float)row[4], 0, 0.25f, 0.75f), effect.mainMaterial.GetColor(EffectProperties.Parameter), what);
                Assert.AreEqual((int)FilterMode.Bilinear, TestGraphics.TextureSetting(source, 0), what + ": the source bilinear");
            }
        }
    }
}
