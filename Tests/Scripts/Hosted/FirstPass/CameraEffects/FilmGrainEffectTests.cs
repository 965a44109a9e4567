using System.Linq;
using Nerra.Tests.GameScripts.ImageEffects;
using Nerra.Tests.Host;
using NerraEngine;
using NUnit.Framework;

namespace Nerra.Tests.GameScripts.FirstPass.CameraEffects
{
    // The film grain with the shipped shaders (Shaders/FilmGrainRGB.shader, FilmGrainYUV.shader) and uniform
    // patterns: grain 0.75 (G = 0.25 in every channel), scratches 0.7 (S = 0.2).
    [TestFixture]
    public class FilmGrainEffectTests
    {
        GameObject holder;

        [TearDown]
        public void DestroyMade()
        {
            if (holder != null)
                NerraEngine.Object.DestroyImmediate(holder);
            RenderTexture.active = null;
        }

        FilmGrainEffect MakeEffect()
        {
            FilmGrainEffect effect = CameraEffectFixtures.Make<FilmGrainEffect>(out holder);
            effect.rgbShader = CameraEffectFixtures.Shipped("Hidden/FilmGrainRGB");
            effect.yuvShader = CameraEffectFixtures.Shipped("Hidden/FilmGrainYUV");
            effect.grainPattern = EffectFixtures.Solid(8, 8, new Color(0.75f, 0.75f, 0.75f, 1));
            effect.scratchPattern = EffectFixtures.Solid(4, 4, new Color(0.7f, 0.7f, 0.7f, 1));
            effect.grainStrengthMin = effect.grainStrengthMax = 0.4f;
            effect.scratchStrengthMin = effect.scratchStrengthMax = 0.5f;
            return effect;
        }

        static byte[] Frame(MonoBehaviour effect, Color colour)
        {
            RenderTexture destination = EffectFixtures.Filled(16, 16, new Color(1, 0, 1, 1));
            EffectFixtures.RenderImage(effect, EffectFixtures.Filled(16, 16, colour), destination);
            return EffectFixtures.Read(destination, 8, 8);
        }

        // Grey: s + 0.25 x 0.4 + 0.2 x 0.5 = s + 0.2. Coloured on grey s: (Y, U, V) = (s + 0.2, 0.1, 0.1), so
        // (s + 0.314, s + 0.1024, s + 0.4032).
        static int[] Grey(double s) { return new[] { CameraEffectFixtures.Byte(s + 0.2), CameraEffectFixtures.Byte(s + 0.2), CameraEffectFixtures.Byte(s + 0.2) }; }
        static int[] Coloured(double s) { return new[] { CameraEffectFixtures.Byte(s + 0.314), CameraEffectFixtures.Byte(s + 0.1024), CameraEffectFixtures.Byte(s + 0.4032) }; }

        [Test]
        public void TheDefaultsAreThoseOfGreyGrain()
        {
            FilmGrainEffect effect = CameraEffectFixtures.Make<FilmGrainEffect>(out holder);
            Assert.IsTrue(effect.monochromeGrain);
            Assert.IsFalse(effect.yuvUnsupported);
            float[] expected = { 0.1f, 0.2f, 2.0f, 0.05f, 0.25f, 10.0f, 0.01f, 0, 0, 0 };
            float[] seen = { effect.grainStrengthMin, effect.grainStrengthMax, effect.grainScale, effect.scratchStrengthMin,
                             effect.scratchStrengthMax, effect.scratchRate, effect.scratchShake, effect.scratchTimer,
                             effect.scratchOffsetX, effect.scratchOffsetY };
            CollectionAssert.AreEqual(expected, seen);
        }

        [Test]
        public void EqualStrengthsGiveTheWorkedGrainInGreyAndInColour()
        {
            FilmGrainEffect effect = MakeEffect();
            CameraEffectFixtures.Send(effect, "Start");
            int[] want = Grey(0.4);
            EffectFixtures.ExpectRGB(Frame(effect, new Color(0.4f, 0.4f, 0.4f, 1)), want[0], want[1], want[2], "grey grain");
            effect.monochromeGrain = false;
            want = Coloured(0.4);
            EffectFixtures.ExpectRGB(Frame(effect, new Color(0.4f, 0.4f, 0.4f, 1)), want[0], want[1], want[2], "coloured grain");
            Material yuv = effect.material;
            effect.monochromeGrain = true;
            Material rgb = effect.material;
            Assert.AreEqual(effect.yuvShader, yuv.shader);
            Assert.AreEqual(effect.rgbShader, rgb.shader);
            effect.enabled = false;
            Assert.IsTrue(yuv == null && rgb == null, "both destroyed on disable");
        }

        [Test]
        public void WithoutTheYUVShaderColouredGrainUsesTheRGBMaterial()
        {
            FilmGrainEffect effect = MakeEffect();
            effect.yuvShader = EffectFixtures.Unsupported();
            effect.monochromeGrain = false;
            CameraEffectFixtures.Send(effect, "Start");
            Assert.IsTrue(effect.enabled);
            Assert.IsTrue(effect.yuvUnsupported);
            Assert.AreEqual(effect.rgbShader, effect.material.shader);
            Assert.AreEqual(13, TestHost.HideFlagsOf(effect.material), "hidden and not saved");
            int[] want = Grey(0.4);
            EffectFixtures.ExpectRGB(Frame(effect, new Color(0.4f, 0.4f, 0.4f, 1)), want[0], want[1], want[2], "grey grain");
        }

        [Test]
        public void AMissingShaderLogsItsLineOnceAndDisables()
        {
            foreach (bool rgbMissing in new[] { true, false })
            {
                FilmGrainEffect effect = MakeEffect();
                if (rgbMissing)
                    effect.rgbShader = null;
                else
                    effect.yuvShader = null;
                TestHost.BeginLogCapture();
                CameraEffectFixtures.Send(effect, "Start");
                string[] logged = TestHost.EndLogCapture();
                Assert.AreEqual(1, logged.Count(line => line.Contains(FilmGrainEffect.MissingShaderLine)), string.Join("\n", logged));
                Assert.IsFalse(effect.enabled);
                NerraEngine.Object.DestroyImmediate(holder);
            }
            FilmGrainEffect unsupported = MakeEffect();
            unsupported.rgbShader = EffectFixtures.Unsupported();
            CameraEffectFixtures.Send(unsupported, "Start");
            Assert.IsFalse(unsupported.enabled, "an unsupported RGB shader");
        }

        // Without patterns the grain reads the shaders' grey defaults (no grain) and the frame still draws.
        [Test]
        public void MissingPatternsLeaveTheImage()
        {
            FilmGrainEffect effect = MakeEffect();
            effect.grainPattern = null;
            effect.scratchPattern = null;
            EffectFixtures.ExpectRGB(Frame(effect, new Color(0.4f, 0.4f, 0.4f, 1)), 102, 102, 102, "no patterns");
        }

        [Test]
        public void SettingsAreClampedAndStored()
        {
            FilmGrainEffect effect = MakeEffect();
            effect.grainScale = 100.0f;
            effect.grainStrengthMin = -1.0f;
            effect.scratchStrengthMax = 9.0f;
            effect.scratchRate = 0.0f;
            effect.scratchShake = 3.0f;
            Frame(effect, new Color(0.4f, 0.4f, 0.4f, 1));
            Assert.AreEqual(50.0f, effect.grainScale);
            Assert.AreEqual(0.0f, effect.grainStrengthMin);
            Assert.AreEqual(5.0f, effect.scratchStrengthMax);
            Assert.AreEqual(1.0f, effect.scratchRate);
            Assert.AreEqual(1.0f, effect.scratchShake);
        }

        // Seeded, the draws come in order: the timer and the two offsets, the grain's place (two), the
        // scratches' shake (two), then the two strengths.
        [Test]
        public void EachRandomIsAFreshDrawInTurn()
        {
            Random.seed = 352;
            float[] draws = new float[9];
            for (int i = 0; i < draws.Length; ++i)
                draws[i] = Random.value;
            FilmGrainEffect effect = MakeEffect();
            effect.grainStrengthMin = 0.0f;
            effect.grainStrengthMax = 0.4f;
            effect.scratchPattern = EffectFixtures.Solid(4, 4, new Color(0.5f, 0.5f, 0.5f, 1));
            effect.scratchShake = 0.5f;
            effect.scratchStrengthMin = 0.05f;
            effect.scratchStrengthMax = 0.25f;
            Random.seed = 352;
            byte[] seen = Frame(effect, new Color(0.4f, 0.4f, 0.4f, 1));
            Assert.AreEqual(draws[0] * 2.0f / 10.0f - Time.deltaTime, effect.scratchTimer, 1e-5f);
            Assert.AreEqual(draws[1], effect.scratchOffsetX);
            Assert.AreEqual(draws[2], effect.scratchOffsetY);
            Color grain = effect.material.GetColor(CameraEffectProperties.GrainPlacement);
            Assert.AreEqual(draws[3], grain.r, 1e-6f);
            Assert.AreEqual(draws[4], grain.g, 1e-6f);
            Assert.AreEqual((float)Screen.width / 8.0f * 0.5f, grain.b, 1e-5f, "screen width / pattern width / scale");
            Color scratch = effect.material.GetColor(CameraEffectProperties.ScratchPlacement);
            Assert.AreEqual(draws[1] + draws[5] * 0.5f, scratch.r, 1e-6f);
            Assert.AreEqual(draws[2] + draws[6] * 0.5f, scratch.g, 1e-6f);
            Assert.AreEqual((float)Screen.height / 4.0f, scratch.a, 1e-5f);
            int v = CameraEffectFixtures.Byte(0.4 + 0.25 * 0.4 * draws[7]);
            EffectFixtures.ExpectRGB(seen, v, v, v, "the grain strength drawn eighth");
            Color strength = effect.material.GetColor(CameraEffectProperties.GrainStrength);
            Assert.AreEqual(0.05f + 0.2f * draws[8], strength.g, 1e-6f, "the scratch strength ninth");
        }

        [Test]
        public void TheCameraImageIsGrainedEachFrame()
        {
            using (EffectCamera view = new EffectCamera())
            {
                GameObject quad = view.Quad(0, 0, new Color(0.4f, 0.4f, 0.4f, 1));
                FilmGrainEffect effect = (FilmGrainEffect)view.Camera.gameObject.AddComponent(typeof(FilmGrainEffect));
                effect.rgbShader = CameraEffectFixtures.Shipped("Hidden/FilmGrainRGB");
                effect.yuvShader = CameraEffectFixtures.Shipped("Hidden/FilmGrainYUV");
                effect.grainPattern = EffectFixtures.Solid(8, 8, new Color(0.75f, 0.75f, 0.75f, 1));
                effect.scratchPattern = EffectFixtures.Solid(4, 4, new Color(0.7f, 0.7f, 0.7f, 1));
                effect.grainStrengthMin = effect.grainStrengthMax = 0.4f;
                effect.scratchStrengthMin = effect.scratchStrengthMax = 0.5f;
                double[] greys = { 0.4, 0.1, 0.6 };
                CameraEffectFixtures.ThreeFrames(view, quad,
                    greys.Select(g => new Color((float)g, (float)g, (float)g, 1)).ToArray(),
                    frame => Grey(greys[frame]).Concat(Grey(0.0)).ToArray(), 32, 32, 3, 3);
            }
        }
    }
}
