using System.Collections.Generic;
using System.Linq;
using Nerra.Tests.Host;
using NerraEngine;
using NUnit.Framework;

namespace Nerra.Tests.GameScripts.ImageEffects
{
    // The noise grain with its shipped shaders (Shaders/NoiseGrain.shader, NoiseGrainAdvanced.shader). With a
    // uniform noise of 0.5 over an image of 0.5, mid point 0.2 and every intensity 1: a = 0.3 x 1.25 = 0.375 and
    // the grain gives 0.5 + 0.375 x (1 - 0.5) = 0.6875.
    [TestFixture]
    public class NoiseGrainEffectTests
    {
        GameObject holder;

        [TearDown]
        public void DestroyMade()
        {
            if (holder != null)
                NerraEngine.Object.DestroyImmediate(holder);
            RenderTexture.active = null;
        }

        NoiseGrainEffect MakeEffect()
        {
            holder = new GameObject("Grain holder");
            ((Camera)holder.AddComponent(typeof(Camera))).enabled = false;
            NoiseGrainEffect effect = (NoiseGrainEffect)holder.AddComponent(typeof(NoiseGrainEffect));
            effect.mainShader = Shader.Find("Hidden/NoiseGrain");
            effect.advancedShader = Shader.Find("Hidden/NoiseGrainAdvanced");
            Assert.IsNotNull(effect.mainShader, "the sample data's grain shader");
            effect.noiseTexture = EffectFixtures.Solid(8, 8, new Color(0.5f, 0.5f, 0.5f, 1));
            effect.intensityMultiplier = 1.0f;
            return effect;
        }

        [Test]
        public void TheDefaultsAreTheConstructors()
        {
            NoiseGrainEffect effect = (NoiseGrainEffect)new GameObject("Grain holder").AddComponent(typeof(NoiseGrainEffect));
            holder = effect.gameObject;
            Assert.AreEqual(new object[] { 0.25f, 0.5f, 1.0f, 1.0f, 0.2f, false, 0.0f, false, new Vector3(1, 1, 1),
                                           new Vector3(64, 64, 64), 64.0f, 1, 64.0f },
                new object[] { effect.intensityMultiplier, effect.intensityA, effect.intensityB, effect.intensityC,
                               effect.midPoint, effect.useAdvancedPath, effect.softness, effect.monochrome,
                               effect.channelIntensities, effect.tiling, effect.monochromeTiling, effect.noiseFilterMode,
                               NoiseGrainEffect.gridCellPixels });
        }

        // advanced, softness, monochrome: each gives 0.6875 (175) everywhere.
        [Test]
        public void AUniformNoiseGivesTheGrainBlendOnEveryPath()
        {
            object[][] cases = {
                new object[] { false, 0.0f, false },
                new object[] { false, 0.5f, false },
                new object[] { true, 0.0f, false },
                new object[] { true, 0.0f, true },
                new object[] { true, 0.5f, false },
                new object[] { true, 0.5f, true },
            };
            bool compute = TestGraphics.SetComputeShadersSupported(true);
            int level = TestGraphics.SetShaderLevel(50);
            try
            {
                NoiseGrainEffect effect = MakeEffect();
                effect.intensityA = effect.intensityB = effect.intensityC = 1.0f;
                RenderTexture source = EffectFixtures.Filled(128, 64, new Color(0.5f, 0.5f, 0.5f, 1));
                List<string> wrong = new List<string>();
                foreach (object[] row in cases)
                {
                    effect.useAdvancedPath = (bool)row[0];
                    effect.softness = (float)row[1];
                    effect.monochrome = (bool)row[2];
                    RenderTexture destination = EffectFixtures.Filled(128, 64, new Color(0, 0, 0, 1));
                    EffectFixtures.RenderImage(effect, source, destination);
                    string what = (effect.useAdvancedPath ? "advanced" : "main") + ", softness " + row[1] + (effect.monochrome ? ", mono" : "");
                    foreach (int[] at in new[] { new[] { 3, 3 }, new[] { 100, 40 }, new[] { 127, 63 } })
                        EffectFixtures.CheckRGB(EffectFixtures.Read(destination, at[0], at[1]), 175, 175, 175, what + " at " + at[0] + ", " + at[1], wrong);
                    if (effect.useAdvancedPath && effect.advancedMaterial == null)
                        wrong.Add(what + ": no advanced material");
                }
                Assert.IsEmpty(wrong, string.Join("\n", wrong.ToArray()));
            }
            finally
            {
                TestGraphics.SetComputeShadersSupported(compute);
                TestGraphics.SetShaderLevel(level);
            }
        }

        [Test]
        public void WithoutComputeTheAdvancedPathUsesTheMainOne()
        {
            bool compute = TestGraphics.SetComputeShadersSupported(false);
            try
            {
                NoiseGrainEffect effect = MakeEffect();
                effect.intensityA = effect.intensityB = effect.intensityC = 1.0f;
                effect.useAdvancedPath = true;
                RenderTexture source = EffectFixtures.Filled(64, 64, new Color(0.5f, 0.5f, 0.5f, 1));
                RenderTexture destination = EffectFixtures.Filled(64, 64, new Color(0, 0, 0, 1));
                EffectFixtures.RenderImage(effect, source, destination);
                Assert.IsNull(effect.advancedMaterial);
                EffectFixtures.ExpectRGB(EffectFixtures.Read(destination, 10, 10), 175, 175, 175, "the main path's grain");
            }
            finally
            {
                TestGraphics.SetComputeShadersSupported(compute);
            }
        }

        [Test]
        public void TheVectorsSoftnessAndSoftBufferSent()
        {
            NoiseGrainEffect effect = MakeEffect();
            effect.softness = 1.5f;
            effect.monochrome = true;
            effect.tiling = new Vector3(1, 2, 3);
            effect.midPoint = 0.0f;
            RenderTexture source = EffectFixtures.Filled(1024, 768, new Color(0.5f, 0.5f, 0.5f, 1));
            EffectFixtures.RenderImage(effect, source, new RenderTexture(1024, 768, 0));
            Assert.AreEqual(0.99f, effect.softness);
            Texture soft = effect.mainMaterial.GetTexture(EffectProperties.Noise);
            Assert.AreEqual(new[] { 10, 7 }, new[] { soft.width, soft.height });
            Assert.AreEqual(new Color(64, 64, 64, 0), effect.mainMaterial.GetColor(EffectProperties.Tiling));
            Assert.AreEqual(new Color(1, 1, 1, 0), effect.mainMaterial.GetColor(EffectProperties.ChannelIntensity));
            Color mid = effect.mainMaterial.GetColor(EffectProperties.MidPoint);
            Assert.AreEqual(0.0f, mid.r);
            Assert.AreEqual(1.0f, mid.g);
            Assert.IsTrue(float.IsNegativeInfinity(mid.b), "-1 / 0: " + mid.b);
            Assert.AreEqual(new Color(0.5f, 1, 1, 0), effect.mainMaterial.GetColor(EffectProperties.Intensity));
        }

        // A 64 x 64 noise of distinct greys, point sampled: each 64-pixel cell shows one random texel per frame.
        [Test]
        public void TwoFramesOfANonUniformNoiseDiffer()
        {
            NoiseGrainEffect effect = MakeEffect();
            effect.noiseFilterMode = 0;
            Texture2D noise = new Texture2D(64, 64, TextureFormat.RGBA32, false);
            for (int y = 0; y < 64; ++y)
                for (int x = 0; x < 64; ++x)
                    noise.SetPixel(x, y, new Color((x * 4 + y) % 256 / 255.0f, (x + y * 4) % 256 / 255.0f, 0.5f, 1));
            noise.Apply();
            effect.noiseTexture = noise;
            RenderTexture source = EffectFixtures.Filled(256, 128, new Color(0.5f, 0.5f, 0.5f, 1));
            string[] frames = new string[2];
            for (int frame = 0; frame < 2; ++frame)
            {
                RenderTexture destination = new RenderTexture(256, 128, 0);
                EffectFixtures.RenderImage(effect, source, destination);
                System.Text.StringBuilder seen = new System.Text.StringBuilder();
                for (int cell = 0; cell < 8; ++cell)
                {
                    byte[] rgba = EffectFixtures.Read(destination, 32 + 64 * (cell % 4), 32 + 64 * (cell / 4));
                    seen.Append(rgba[0] + "," + rgba[1] + " ");
                }
                frames[frame] = seen.ToString();
            }
            Assert.AreNotEqual(frames[0], frames[1]);
        }

        [Test]
        public void WithoutANoiseTextureTheImageIsCopiedAndTheWarningLoggedEachFrame()
        {
            NoiseGrainEffect effect = MakeEffect();
            effect.noiseTexture = null;
            RenderTexture source = EffectFixtures.Filled(16, 16, new Color(0.2f, 0.4f, 0.6f, 1));
            RenderTexture destination = EffectFixtures.Filled(16, 16, new Color(0, 0, 0, 1));
            TestHost.BeginLogCapture();
            EffectFixtures.RenderImage(effect, source, destination);
            EffectFixtures.RenderImage(effect, source, destination);
            string[] logged = TestHost.EndLogCapture();
            Assert.AreEqual(2, logged.Count(line => line.Contains("has no noise texture")), string.Join("\n", logged));
            EffectFixtures.ExpectRGB(EffectFixtures.Read(destination, 8, 8), 51, 102, 153, "the copy");
            Assert.IsTrue(effect.enabled);
        }
    }
}
