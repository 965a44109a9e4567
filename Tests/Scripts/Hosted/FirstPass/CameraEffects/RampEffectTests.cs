using Nerra.Tests.GameScripts.ImageEffects;
using Nerra.Tests.Host;
using NerraEngine;
using NUnit.Framework;

namespace Nerra.Tests.GameScripts.FirstPass.CameraEffects
{
    // The base, the two ramps and the single material with the shipped shaders (formulas in
    // Scripts/FirstPass/CameraEffects/Shaders): a ramp of four point-filtered texels R0..R3, so a grey g
    // looks up R[floor(4 g)].
    [TestFixture]
    public class RampEffectTests
    {
        static readonly Color R0 = new Color(1, 0, 0, 1), R1 = new Color(0, 1, 0, 1), R2 = new Color(0, 0, 1, 1),
                              R3 = new Color(1, 1, 0, 1);
        GameObject holder;

        [TearDown]
        public void DestroyMade()
        {
            if (holder != null)
                NerraEngine.Object.DestroyImmediate(holder);
            RenderTexture.active = null;
        }

        static byte[] Through(MonoBehaviour effect, Color grey)
        {
            RenderTexture source = EffectFixtures.Filled(16, 16, grey);
            RenderTexture destination = EffectFixtures.Filled(16, 16, new Color(0, 0, 0, 1));
            EffectFixtures.RenderImage(effect, source, destination);
            return EffectFixtures.Read(destination, 8, 8);
        }

        [Test]
        public void EachRampMapsAFlatGreyToItsTexel()
        {
            ColorRampEffect ramp = CameraEffectFixtures.Make<ColorRampEffect>(out holder);
            ramp.shader = CameraEffectFixtures.Shipped("Hidden/ColorRamp");
            ramp.ramp = CameraEffectFixtures.Ramp(R0, R1, R2, R3);
            EffectFixtures.ExpectRGB(Through(ramp, new Color(0.4f, 0.4f, 0.4f, 1)), 0, 255, 0, "the colour ramp, grey 0.4");
            EffectFixtures.ExpectRGB(Through(ramp, new Color(0.9f, 0.9f, 0.9f, 1)), 255, 255, 0, "the colour ramp, grey 0.9");
            // Each channel in its own channel: (0.9, 0.1, 0.6) reads R3.r, R0.g, R2.b.
            EffectFixtures.ExpectRGB(Through(ramp, new Color(0.9f, 0.1f, 0.6f, 1)), 255, 0, 255, "the colour ramp per channel");

            RampGrayscaleEffect grey = holder.AddComponent(typeof(RampGrayscaleEffect)) as RampGrayscaleEffect;
            grey.shader = CameraEffectFixtures.Shipped("Hidden/RampGrayscale");
            grey.ramp = ramp.ramp;
            Assert.AreEqual(0.0f, grey.rampShift);
            EffectFixtures.ExpectRGB(Through(grey, new Color(0.4f, 0.4f, 0.4f, 1)), 0, 255, 0, "the grey ramp");
            grey.rampShift = 0.25f;
            EffectFixtures.ExpectRGB(Through(grey, new Color(0.4f, 0.4f, 0.4f, 1)), 0, 0, 255, "shifted one texel");
            // Luma(0.2, 0.8, 0.1) = 0.06 + 0.472 + 0.011 = 0.543, + 0.25: R3.
            EffectFixtures.ExpectRGB(Through(grey, new Color(0.2f, 0.8f, 0.1f, 1)), 255, 255, 0, "by luminance");
            Assert.AreEqual(CameraEffectProperties.Ramp, "_RampTex", "one ramp name for both");
        }

        [Test]
        public void TheSingleMaterialGivesItsShadersFormula()
        {
            SingleMaterialEffect effect = CameraEffectFixtures.Make<SingleMaterialEffect>(out holder);
            effect.shader = CameraEffectFixtures.Shipped("Hidden/RampGrayscale");
            effect.material.SetTexture(CameraEffectProperties.Ramp, CameraEffectFixtures.Ramp(R0, R1, R2, R3));
            effect.material.SetFloat(CameraEffectProperties.RampShift, 0.5f);
            EffectFixtures.ExpectRGB(Through(effect, new Color(0.3f, 0.3f, 0.3f, 1)), 255, 255, 0, "0.3 + 0.5: R3");
        }

        [Test]
        public void TheMaterialIsHiddenMadeOnceAndDestroyedOnDisable()
        {
            ColorRampEffect effect = CameraEffectFixtures.Make<ColorRampEffect>(out holder);
            effect.shader = CameraEffectFixtures.Shipped("Hidden/ColorRamp");
            Material made = effect.material;
            Assert.IsNotNull(made);
            Assert.AreSame(made, effect.material, "made on first use, then kept");
            Assert.AreEqual(13, TestHost.HideFlagsOf(made), "hidden and not saved");
            effect.enabled = false;
            Assert.IsTrue(made == null, "destroyed at once on disable");
            effect.enabled = true;
            Assert.IsTrue(effect.material != null && effect.material != made, "made anew");
        }

        // The base's start: without image effects, or with a missing or unsupported shader, it disables.
        [Test]
        public void StartDisablesWithoutImageEffectsOrAUsableShader()
        {
            ColorRampEffect effect = CameraEffectFixtures.Make<ColorRampEffect>(out holder);
            effect.shader = CameraEffectFixtures.Shipped("Hidden/ColorRamp");
            CameraEffectFixtures.Send(effect, "Start");
            Assert.IsTrue(effect.enabled, "a supported shader on a capable device");
            foreach (Shader shader in new[] { null, EffectFixtures.Unsupported() })
            {
                effect.enabled = true;
                effect.shader = shader;
                CameraEffectFixtures.Send(effect, "Start");
                Assert.IsFalse(effect.enabled, shader == null ? "no shader" : "an unsupported shader");
            }
            effect.enabled = true;
            effect.shader = CameraEffectFixtures.Shipped("Hidden/ColorRamp");
            bool before = TestGraphics.SetNPOTRenderTexturesSupported(false);
            try
            {
                Assert.IsFalse(SystemInfo.supportsImageEffects);
                CameraEffectFixtures.Send(effect, "Start");
                Assert.IsFalse(effect.enabled, "no image effects");
            }
            finally
            {
                TestGraphics.SetNPOTRenderTexturesSupported(before);
            }
        }

        // Through the filter chain: the grey quad and the black background through each effect, a new grey each
        // frame (0.1, 0.4, 0.6: R0, R1, R2; the grey ramp shifted by 0.25 one texel further; the single
        // material with the grey ramp's shader and a shift of 0.5 two further, R3 at the most).
        [Test]
        public void TheCameraImageGoesThroughEachRampEachFrame()
        {
            Color[] ramp = { R0, R1, R2, R3 };
            for (int kind = 0; kind < 3; ++kind)
            {
                using (EffectCamera view = new EffectCamera())
                {
                    GameObject quad = view.Quad(0, 0, new Color(0.1f, 0.1f, 0.1f, 1));
                    GameObject eye = view.Camera.gameObject;
                    int shift = kind;
                    if (kind == 0)
                    {
                        ColorRampEffect effect = (ColorRampEffect)eye.AddComponent(typeof(ColorRampEffect));
                        effect.shader = CameraEffectFixtures.Shipped("Hidden/ColorRamp");
                        effect.ramp = CameraEffectFixtures.Ramp(ramp);
                    }
                    else if (kind == 1)
                    {
                        RampGrayscaleEffect effect = (RampGrayscaleEffect)eye.AddComponent(typeof(RampGrayscaleEffect));
                        effect.shader = CameraEffectFixtures.Shipped("Hidden/RampGrayscale");
                        effect.ramp = CameraEffectFixtures.Ramp(ramp);
                        effect.rampShift = 0.25f;
                    }
                    else
                    {
                        SingleMaterialEffect effect = (SingleMaterialEffect)eye.AddComponent(typeof(SingleMaterialEffect));
                        effect.shader = CameraEffectFixtures.Shipped("Hidden/RampGrayscale");
                        effect.material.SetTexture(CameraEffectProperties.Ramp, CameraEffectFixtures.Ramp(ramp));
                        effect.material.SetFloat(CameraEffectProperties.RampShift, 0.5f);
                    }
                    CameraEffectFixtures.ThreeFrames(view, quad,
                        new[] { new Color(0.1f, 0.1f, 0.1f, 1), new Color(0.4f, 0.4f, 0.4f, 1), new Color(0.6f, 0.6f, 0.6f, 1) },
                        frame =>
                        {
                            Color quadTexel = ramp[System.Math.Min(3, frame + shift)], background = ramp[shift];
                            return new[] { CameraEffectFixtures.Byte(quadTexel.r), CameraEffectFixtures.Byte(quadTexel.g),
                                           CameraEffectFixtures.Byte(quadTexel.b), CameraEffectFixtures.Byte(background.r),
                                           CameraEffectFixtures.Byte(background.g), CameraEffectFixtures.Byte(background.b) };
                        }, 32, 32, 3, 3);
                }
            }
        }

        [Test]
        public void WithoutImageEffectsOrWithAnUnsupportedShaderTheFrameIsUnchanged()
        {
            for (int variant = 0; variant < 2; ++variant)
            {
                using (EffectCamera view = new EffectCamera())
                {
                    view.Quad(0, 0, new Color(0.4f, 0.4f, 0.4f, 1));
                    ColorRampEffect effect = (ColorRampEffect)view.Camera.gameObject.AddComponent(typeof(ColorRampEffect));
                    effect.ramp = CameraEffectFixtures.Ramp(R0, R1, R2, R3);
                    effect.shader = variant == 0 ? CameraEffectFixtures.Shipped("Hidden/ColorRamp") : EffectFixtures.Unsupported();
                    bool before = variant == 0 ? TestGraphics.SetNPOTRenderTexturesSupported(false) : true;
                    try
                    {
                        byte[][] seen = view.FrameAndRead(32, 32, 3, 3);
                        EffectFixtures.ExpectRGB(seen[0], 102, 102, 102, "variant " + variant + ": the quad unchanged");
                        EffectFixtures.ExpectRGB(seen[1], 0, 0, 0, "variant " + variant + ": the background unchanged");
                        Assert.IsFalse(effect.enabled, "variant " + variant + ": disabled");
                    }
                    finally
                    {
                        if (variant == 0)
                            TestGraphics.SetNPOTRenderTexturesSupported(before);
                    }
                }
            }
        }
    }
}
