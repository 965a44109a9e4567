using Nerra.Tests.GameScripts.ImageEffects;
using Nerra.Tests.Host;
using NerraEngine;
using NUnit.Framework;

namespace Nerra.Tests.GameScripts.FirstPass.CameraEffects
{
    // The accumulation blur with the shipped shader: each frame s goes over the accumulation a as
    // s w + a (1 - w), w = 1 - trail, kept in bytes.
    [TestFixture]
    public class AccumulationBlurEffectTests
    {
        GameObject holder;

        [TearDown]
        public void DestroyMade()
        {
            if (holder != null)
                NerraEngine.Object.DestroyImmediate(holder);
            RenderTexture.active = null;
        }

        AccumulationBlurEffect MakeEffect()
        {
            AccumulationBlurEffect effect = CameraEffectFixtures.Make<AccumulationBlurEffect>(out holder);
            effect.shader = CameraEffectFixtures.Shipped("Hidden/AccumulationBlur");
            return effect;
        }

        static int Blend(int source, int accumulated, double weight)
        {
            return CameraEffectFixtures.Byte((source * weight + accumulated * (1.0 - weight)) / 255.0);
        }

        static byte[] Frame(MonoBehaviour effect, int side, Color colour)
        {
            RenderTexture destination = EffectFixtures.Filled(side, side, new Color(1, 0, 1, 1));
            EffectFixtures.RenderImage(effect, EffectFixtures.Filled(side, side, colour), destination);
            return EffectFixtures.Read(destination, side / 2, side / 2);
        }

        [Test]
        public void TheDefaultsAreATrailOf0_8WithoutSoftening()
        {
            AccumulationBlurEffect effect = MakeEffect();
            Assert.AreEqual(0.8f, effect.trailAmount);
            Assert.IsFalse(effect.extraSoftening);
            Assert.IsNull(effect.accumulation);
        }

        // A trail of 1 is stored as 0.92: after a switch from red to blue the frame reads 0.08 blue + 0.92 red;
        // with the softening (a flat image stays flat) the same; a new size starts again from the frame.
        [Test]
        public void TheTrailIsClampedAndANewSizeRestartsFromTheFrame()
        {
            foreach (bool softening in new[] { false, true })
            {
                AccumulationBlurEffect effect = MakeEffect();
                effect.trailAmount = 1.0f;
                effect.extraSoftening = softening;
                EffectFixtures.ExpectRGB(Frame(effect, 16, new Color(1, 0, 0, 1)), 255, 0, 0, "the first frame");
                Assert.AreEqual(0.92f, effect.trailAmount, 1e-6f, "stored clamped");
                byte[] seen = Frame(effect, 16, new Color(0, 0, 1, 1));
                EffectFixtures.ExpectRGB(seen, Blend(0, 255, 0.08), 0, Blend(255, 0, 0.08), "after the switch, softening " + softening);
                seen = Frame(effect, 16, new Color(0, 0, 1, 1));
                int red = Blend(0, Blend(0, 255, 0.08), 0.08), blue = Blend(255, Blend(255, 0, 0.08), 0.08);
                EffectFixtures.ExpectRGB(seen, red, 0, blue, "a frame later");
                RenderTexture kept = effect.accumulation;
                EffectFixtures.ExpectRGB(Frame(effect, 32, new Color(0, 1, 0, 1)), 0, 255, 0, "a new size: the frame itself");
                Assert.AreEqual(32, effect.accumulation.width);
                Assert.IsTrue(kept == null, "the old accumulation destroyed");
                effect.trailAmount = -1.0f;
                Frame(effect, 32, new Color(0, 0, 0, 1));
                Assert.AreEqual(0.0f, effect.trailAmount);
                NerraEngine.Object.DestroyImmediate(holder);
            }
        }

        [Test]
        public void DisableDestroysTheMaterialAndTheAccumulation()
        {
            AccumulationBlurEffect effect = MakeEffect();
            Frame(effect, 16, new Color(1, 0, 0, 1));
            Material material = effect.material;
            RenderTexture accumulation = effect.accumulation;
            Assert.IsNotNull(accumulation);
            Assert.AreEqual(13, TestHost.HideFlagsOf(accumulation), "hidden and not saved");
            effect.enabled = false;
            Assert.IsTrue(material == null, "the material destroyed");
            Assert.IsTrue(accumulation == null, "the accumulation destroyed");
            Assert.IsNull(effect.accumulation);
        }

        [Test]
        public void StartDisablesWithoutRenderTexturesBeforeTheBaseChecks()
        {
            AccumulationBlurEffect effect = MakeEffect();
            CameraEffectFixtures.Send(effect, "Start");
            Assert.IsTrue(effect.enabled);
            bool before = TestGraphics.SetRenderToTextureSupported(false);
            try
            {
                Assert.IsFalse(SystemInfo.supportsRenderTextures);
                CameraEffectFixtures.Send(effect, "Start");
                Assert.IsFalse(effect.enabled, "no render textures");
            }
            finally
            {
                TestGraphics.SetRenderToTextureSupported(before);
            }
            effect.enabled = true;
            effect.shader = null;
            CameraEffectFixtures.Send(effect, "Start");
            Assert.IsFalse(effect.enabled, "the base's check of the shader");
        }

        // Through the filter chain with the default trail (w = 0.2): each frame blends its own quad over the last.
        [Test]
        public void TheCameraImageTrailsFrameByFrame()
        {
            using (EffectCamera view = new EffectCamera())
            {
                GameObject quad = view.Quad(0, 0, new Color(1, 0, 0, 1));
                AccumulationBlurEffect effect =
                    (AccumulationBlurEffect)view.Camera.gameObject.AddComponent(typeof(AccumulationBlurEffect));
                effect.shader = CameraEffectFixtures.Shipped("Hidden/AccumulationBlur");
                Color[] colours = { new Color(1, 0, 0, 1), new Color(0, 0, 1, 1), new Color(0, 1, 0, 1) };
                int[] kept = { 0, 0, 0 };
                CameraEffectFixtures.ThreeFrames(view, quad, colours, frame =>
                {
                    for (int c = 0; c < 3; ++c)
                    {
                        int now = CameraEffectFixtures.Byte(c == 0 ? colours[frame].r : c == 1 ? colours[frame].g : colours[frame].b);
                        kept[c] = frame == 0 ? now : Blend(now, kept[c], 0.2);
                    }
                    return new[] { kept[0], kept[1], kept[2], 0, 0, 0 };
                }, 32, 32, 3, 3);
            }
        }
    }
}
