using Nerra.Tests.GameScripts.ImageEffects;
using Nerra.Tests.Host;
using NerraEngine;
using NUnit.Framework;

namespace Nerra.Tests.GameScripts.FirstPass.CameraEffects
{
    // The contrast adaptation with the shipped shaders (Shaders/Contrast*.shader): the remembered range
    // (min in red, max in green) moves toward (min(L, low), max(L, high)) by the lerp each frame, in bytes.
    [TestFixture]
    public class ContrastAdaptEffectTests
    {
        GameObject holder;

        [TearDown]
        public void DestroyMade()
        {
            if (holder != null)
                NerraEngine.Object.DestroyImmediate(holder);
            RenderTexture.active = null;
        }

        static void Ship(ContrastAdaptEffect effect)
        {
            effect.luminanceShader = CameraEffectFixtures.Shipped("Hidden/ContrastLuminance");
            effect.reduceShader = CameraEffectFixtures.Shipped("Hidden/ContrastReduce");
            effect.adaptShader = CameraEffectFixtures.Shipped("Hidden/ContrastAdapt");
            effect.applyShader = CameraEffectFixtures.Shipped("Hidden/ContrastApply");
        }

        ContrastAdaptEffect MakeEffect()
        {
            ContrastAdaptEffect effect = CameraEffectFixtures.Make<ContrastAdaptEffect>(out holder);
            Ship(effect);
            return effect;
        }

        static byte[] Range(ContrastAdaptEffect effect)
        {
            return EffectFixtures.Read(effect.adaptTextures[effect.currentAdapt], 0, 0);
        }

        static int Step(int from, double target, double lerp)
        {
            return CameraEffectFixtures.Byte((from + (target * 255.0 - from) * lerp) / 255.0);
        }

        [Test]
        public void TheDefaultsAndTheTwoTexturesOfEnableAndDisable()
        {
            ContrastAdaptEffect effect = MakeEffect();
            Assert.AreEqual(0.02f, effect.adaptSpeed);
            Assert.AreEqual(0.2f, effect.lowLimit);
            Assert.AreEqual(0.6f, effect.highLimit);
            Assert.AreEqual(0, effect.currentAdapt);
            RenderTexture[] made = (RenderTexture[])effect.adaptTextures.Clone();
            foreach (RenderTexture texture in made)
            {
                Assert.IsNotNull(texture, "made on enable");
                Assert.AreEqual(1, texture.width);
                Assert.AreEqual(1, texture.height);
                Assert.AreEqual(13, TestHost.HideFlagsOf(texture), "hidden and not saved");
            }
            EffectFixtures.RenderImage(effect, EffectFixtures.Filled(4, 4, new Color(0.5f, 0.5f, 0.5f, 1)),
                EffectFixtures.Filled(4, 4, new Color(0, 0, 0, 1)));
            effect.enabled = false;
            foreach (RenderTexture texture in made)
                Assert.IsTrue(texture == null, "destroyed on disable");
            Assert.IsNull(effect.adaptTextures[0]);
            Assert.IsNull(effect.adaptTextures[1]);
            effect.enabled = true;
            Assert.IsTrue(effect.adaptTextures[0] != null && effect.adaptTextures[0] != made[0], "made anew");
        }

        // Each of the four shaders missing or unsupported disables the effect at start, without an exception.
        [Test]
        public void StartDisablesForAnyMissingOrUnsupportedShader()
        {
            for (int which = 0; which < 4; ++which)
                foreach (Shader bad in new[] { null, EffectFixtures.Unsupported() })
                {
                    ContrastAdaptEffect effect = MakeEffect();
                    if (which == 0) effect.adaptShader = bad;
                    if (which == 1) effect.applyShader = bad;
                    if (which == 2) effect.luminanceShader = bad;
                    if (which == 3) effect.reduceShader = bad;
                    CameraEffectFixtures.Send(effect, "Start");
                    Assert.IsFalse(effect.enabled, "shader " + which + (bad == null ? " missing" : " unsupported"));
                    NerraEngine.Object.DestroyImmediate(holder);
                }
            ContrastAdaptEffect usable = MakeEffect();
            CameraEffectFixtures.Send(usable, "Start");
            Assert.IsTrue(usable.enabled);
        }

        // A steady 0.2 grey filling a target: the range goes toward (0.2, 0.6), 2 % of the gap a frame at 30
        // frames a second, 1 % (the least) at 1000; the picture is stretched by the newer range.
        [Test]
        public void OnASteadyImageTheRangeMovesByTheLerpOfTheFrameRate()
        {
            foreach (float rate in new[] { 30.0f, 1000.0f })
            {
                RenderTexture target = new RenderTexture(64, 64, 0);
                using (EffectCamera view = new EffectCamera(target))
                {
                    view.Quad(0, 0, new Color(0.2f, 0.2f, 0.2f, 1), 6.0f);
                    ContrastAdaptEffect effect =
                        (ContrastAdaptEffect)view.Camera.gameObject.AddComponent(typeof(ContrastAdaptEffect));
                    Ship(effect);
                    double lerp = rate == 30.0f ? 0.02 : 0.01;
                    TestHost.DrivenFrameLoop(1, 1.0f / rate);
                    byte[] range = Range(effect);
                    int red = range[0], green = range[1], simulatedRed = red, simulatedGreen = green;
                    for (int frame = 0; frame < 30; ++frame)
                    {
                        TestHost.DrivenFrameLoop(1, 1.0f / rate);
                        range = Range(effect);
                        string what = rate + " a second, frame " + frame + ": " + range[0] + " " + range[1];
                        Assert.LessOrEqual(System.Math.Abs(range[0] - Step(red, 0.2, lerp)), 1, what);
                        Assert.LessOrEqual(System.Math.Abs(range[1] - Step(green, 0.6, lerp)), 1, what);
                        red = range[0];
                        green = range[1];
                        simulatedRed = Step(simulatedRed, 0.2, lerp);
                        simulatedGreen = Step(simulatedGreen, 0.6, lerp);
                    }
                    Assert.LessOrEqual(System.Math.Abs(red - simulatedRed), 2, rate + " a second after 30 frames: " + red);
                    Assert.LessOrEqual(System.Math.Abs(green - simulatedGreen), 2, rate + " a second after 30 frames: " + green);
                    int stretched = CameraEffectFixtures.Byte((51 - red) / (double)System.Math.Max(1, green - red));
                    EffectFixtures.ExpectRGB(EffectFixtures.Read(target, 32, 32), stretched, stretched, stretched,
                        rate + " a second: the stretch by " + red + " " + green);
                }
            }
        }

        // A 1 x 1 source goes straight to the adaptation: a reduction that writes (1, 0) would pull the range's
        // maximum to the high limit, the source's own luminance 0.8 keeps it.
        [Test]
        public void AOneTexelSourceSkipsTheReduction()
        {
            foreach (int side in new[] { 1, 2 })
            {
                ContrastAdaptEffect effect = MakeEffect();
                effect.reduceShader = EffectFixtures.Passes("Test/WrongReduce", "", "", "vec4(1.0, 0.0, 0.0, 1.0)");
                effect.adaptSpeed = 1.0f;
                int taken = TestGraphics.TemporariesTaken();
                EffectFixtures.RenderImage(effect, EffectFixtures.Filled(side, side, new Color(0.8f, 0.8f, 0.8f, 1)),
                    EffectFixtures.Filled(side, side, new Color(0, 0, 0, 1)));
                Assert.AreEqual(taken, TestGraphics.TemporariesTaken(), "all released");
                byte[] range = Range(effect);
                EffectFixtures.ExpectRGB(range, 51, side == 1 ? 204 : 153, 0, side + " x " + side);
                NerraEngine.Object.DestroyImmediate(holder);
            }
        }

        // Through the filter chain: a quad of a new grey each frame on black (range minimum 0); the frame is the
        // image stretched by the range the frame left in the newer texture.
        [Test]
        public void TheCameraImageIsStretchedEachFrame()
        {
            using (EffectCamera view = new EffectCamera())
            {
                GameObject quad = view.Quad(0, 0, new Color(0.3f, 0.3f, 0.3f, 1));
                ContrastAdaptEffect effect =
                    (ContrastAdaptEffect)view.Camera.gameObject.AddComponent(typeof(ContrastAdaptEffect));
                Ship(effect);
                effect.adaptSpeed = 1.0f;
                double[] greys = { 0.3, 0.5, 0.9 };
                for (int frame = 0; frame < 3; ++frame)
                {
                    CameraEffectFixtures.SetColor(quad, new Color((float)greys[frame], (float)greys[frame], (float)greys[frame], 1));
                    byte[][] seen = view.FrameAndRead(32, 32, 3, 3);
                    byte[] range = Range(effect);
                    int max = CameraEffectFixtures.Byte(System.Math.Max(greys[frame], 0.6));
                    EffectFixtures.ExpectRGB(range, 0, max, 0, "frame " + frame + ": the range");
                    int v = CameraEffectFixtures.Byte(CameraEffectFixtures.Byte(greys[frame]) / (double)range[1]);
                    EffectFixtures.ExpectRGB(seen[0], v, v, v, "frame " + frame + ": the quad stretched");
                    EffectFixtures.ExpectRGB(seen[1], 0, 0, 0, "frame " + frame + ": the background");
                }
            }
        }
    }
}
