using System.Collections.Generic;
using Nerra.Tests.Host;
using NerraEngine;
using NUnit.Framework;

namespace Nerra.Tests.GameScripts.ImageEffects
{
    // Moves its quad half a unit to the right every frame.
    public class EffectQuadMover : MonoBehaviour
    {
        void Update()
        {
            transform.position = transform.position + new Vector3(0.5f, 0, 0);
        }
    }

    // Each effect of the vignette, smoothing, blur, blend and grain set in the camera's filter chain over three
    // frames while a white quad moves: after three moves it lies at x = 0.5, over pixels 28 to 51 and rows 20
    // to 43 of the 64 x 64 image; the last frame is read where the effect's formula gives known values.
    [TestFixture]
    public class EffectChainTests
    {
        delegate void Setup(Camera camera);

        static void Vignette(Camera camera)
        {
            VignetteBlurEffect effect = (VignetteBlurEffect)camera.gameObject.AddComponent(typeof(VignetteBlurEffect));
            VignetteBlurEffectTests.Assign(effect);
            effect.maskIntensity = 0.0f;
        }

        static void Smoothing(Camera camera)
        {
            EdgeSmoothingEffect effect = (EdgeSmoothingEffect)camera.gameObject.AddComponent(typeof(EdgeSmoothingEffect));
            EdgeSmoothingEffectTests.Assign(effect);
            effect.smoothingMode = SmoothingMode.Cross;
        }

        static void ScaledBlur(Camera camera)
        {
            ScaledBlurEffect effect = (ScaledBlurEffect)camera.gameObject.AddComponent(typeof(ScaledBlurEffect));
            effect.mainShader = Shader.Find("Hidden/ScaledBlur");
            effect.blurDownsample = 0;
            effect.blurSpread = 1.0f;
            effect.blurIterations = 1;
        }

        static void DownsampledBlur(Camera camera)
        {
            DownsampledBlurEffect effect = (DownsampledBlurEffect)camera.gameObject.AddComponent(typeof(DownsampledBlurEffect));
            effect.mainShader = Shader.Find("Hidden/DownsampledBlur");
            effect.lowResolution = 1;
            effect.iterationCount = 0;
            effect.parameterZ = 1.0f;
            effect.parameterW = 0.0f;
        }

        static void QuarterBlend(Camera camera)
        {
            QuarterBlurBlendEffect effect = (QuarterBlurBlendEffect)camera.gameObject.AddComponent(typeof(QuarterBlurBlendEffect));
            effect.separableBlurShader = Shader.Find("Hidden/GlowSeparableBlur");
            effect.compositeShader = Shader.Find("Hidden/QuarterBlurBlend");
            effect.blendStrength = 1.0f;
        }

        static void MaskedBlend(Camera camera)
        {
            MaskedBlurBlendEffect effect = (MaskedBlurBlendEffect)camera.gameObject.AddComponent(typeof(MaskedBlurBlendEffect));
            BlurBlendEffectTests.Assign(effect);
            effect.blurPassCount = 0;
        }

        static void Grain(Camera camera)
        {
            NoiseGrainEffect effect = (NoiseGrainEffect)camera.gameObject.AddComponent(typeof(NoiseGrainEffect));
            effect.mainShader = Shader.Find("Hidden/NoiseGrain");
            effect.noiseTexture = EffectFixtures.Solid(8, 8, new Color(0.5f, 0.5f, 0.5f, 1));
            effect.intensityMultiplier = 1.0f;
        }

        // name, setup, then (x, y, grey) triples.
        static readonly object[][] Cases = {
            // Composite pass 1 on the source: the corner mix(0, 0.5, 0.2), the quad's middle near the centre 1.
            new object[] { "vignette", (Setup)Vignette, new[] { 0, 0, 26, 36, 32, 255 } },
            // (2c + n + s + e + w) / 6 at the quad's left edge: 5/6 inside, 1/6 outside.
            new object[] { "smoothing", (Setup)Smoothing, new[] { 28, 32, 213, 27, 32, 43, 40, 32, 255 } },
            // (1 2 1) / 4 across at the left edge: 3/4 inside, 1/4 outside.
            new object[] { "scaled blur", (Setup)ScaledBlur, new[] { 28, 32, 191, 27, 32, 64, 40, 32, 255 } },
            // The half copy read back bilinearly (weights 0.75 / 0.25).
            new object[] { "downsampled blur", (Setup)DownsampledBlur, new[] { 28, 32, 191, 27, 32, 64, 40, 32, 255 } },
            // The blurred quarter (15/16 each way) at full strength.
            new object[] { "quarter blend", (Setup)QuarterBlend, new[] { 40, 32, 224, 8, 32, 0 } },
            // Depth 0.5 inside (mask 0.25), the unblurred half copy: the quad's middle and the background unchanged,
            // the left edge mix(1, 0.75, 0.25).
            new object[] { "masked blend", (Setup)MaskedBlend, new[] { 28, 32, 239, 40, 32, 255, 8, 32, 0 } },
            // Uniform noise 0.5: white stays white, black gains 0.375.
            new object[] { "grain", (Setup)Grain, new[] { 40, 32, 255, 8, 32, 96 } },
        };

        [Test]
        public void EachEffectDrawsTheMovedQuadOnTheLastOfThreeFrames()
        {
            List<string> wrong = new List<string>();
            foreach (object[] row in Cases)
            {
                using (EffectCamera view = new EffectCamera())
                {
                    GameObject quad = view.Quad(-1, 1, new Color(1, 1, 1, 1));
                    quad.AddComponent(typeof(EffectQuadMover));
                    ((Setup)row[1])(view.Camera);
                    int[] expected = (int[])row[2];
                    int[] points = new int[expected.Length / 3 * 2];
                    for (int i = 0; i < expected.Length / 3; ++i)
                    {
                        points[2 * i] = expected[3 * i];
                        points[2 * i + 1] = expected[3 * i + 1];
                    }
                    byte[][] seen = view.FramesAndRead(3, points);
                    for (int i = 0; i < seen.Length; ++i)
                        EffectFixtures.CheckRGB(seen[i], expected[3 * i + 2], expected[3 * i + 2], expected[3 * i + 2],
                            row[0] + " at " + points[2 * i] + ", " + points[2 * i + 1], wrong);
                }
            }
            Assert.IsEmpty(wrong, string.Join("\n", wrong.ToArray()));
        }
    }
}
