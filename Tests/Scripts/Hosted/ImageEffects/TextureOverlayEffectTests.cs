using System.Linq;
using Nerra.Tests.Host;
using NerraEngine;
using NUnit.Framework;

namespace Nerra.Tests.GameScripts.ImageEffects
{
    // The overlay effect with the shipped shader (formulas in Shaders/TextureOverlay.shader): s the source,
    // o the overlay, i the intensity.
    [TestFixture]
    public class TextureOverlayEffectTests
    {
        GameObject holder;

        [TearDown]
        public void DestroyMade()
        {
            if (holder != null)
                NerraEngine.Object.DestroyImmediate(holder);
            RenderTexture.active = null;
        }

        TextureOverlayEffect MakeEffect()
        {
            holder = new GameObject("Overlay holder");
            ((Camera)holder.AddComponent(typeof(Camera))).enabled = false;
            TextureOverlayEffect effect = (TextureOverlayEffect)holder.AddComponent(typeof(TextureOverlayEffect));
            effect.mainShader = Shader.Find("Hidden/TextureOverlay");
            Assert.IsNotNull(effect.mainShader, "the sample data's overlay shader");
            return effect;
        }

        [Test]
        public void TheDefaultsAreScreenAtFullIntensity()
        {
            TextureOverlayEffect effect = MakeEffect();
            Assert.AreEqual(3, effect.blendPass);
            Assert.AreEqual(1.0f, effect.overlayIntensity);
            Assert.IsNull(effect.overlayTexture);
        }

        // s = (0.4, 0.2, 0.8), o = (1, 0.6, 0.2), i = 0.5.
        [Test]
        public void EachPassGivesItsFormulasPixel()
        {
            int[][] expected = {
                new[] { 0, 230, 128, 230 },   // s + o i = (0.9, 0.5, 0.9)
                new[] { 1, 102, 41, 122 },    // s (1 + (o - 1) i) = (0.4, 0.16, 0.48)
                new[] { 2, 179, 102, 128 },   // s + (o - s) i = (0.7, 0.4, 0.5)
                new[] { 3, 179, 112, 209 },   // 1 - (1 - s)(1 - o i) = (0.7, 0.44, 0.82)
                new[] { -1, 179, 112, 209 },  // every pass in turn: the last one's
            };
            TextureOverlayEffect effect = MakeEffect();
            effect.overlayTexture = EffectFixtures.Solid(4, 4, new Color(1, 0.6f, 0.2f, 1));
            effect.overlayIntensity = 0.5f;
            RenderTexture source = EffectFixtures.Filled(16, 16, new Color(0.4f, 0.2f, 0.8f, 1));
            foreach (int[] row in expected)
            {
                effect.blendPass = row[0];
                RenderTexture destination = EffectFixtures.Filled(16, 16, new Color(0, 0, 0, 1));
                EffectFixtures.RenderImage(effect, source, destination);
                EffectFixtures.ExpectRGB(EffectFixtures.Read(destination, 8, 8), row[1], row[2], row[3], "pass " + row[0]);
            }
        }

        [Test]
        public void APassPastTheShadersIsReportedAndDrawsNothing()
        {
            TextureOverlayEffect effect = MakeEffect();
            effect.overlayTexture = EffectFixtures.Solid(4, 4, new Color(1, 0.6f, 0.2f, 1));
            effect.blendPass = 7;
            RenderTexture source = EffectFixtures.Filled(16, 16, new Color(0.4f, 0.2f, 0.8f, 1));
            RenderTexture destination = EffectFixtures.Filled(16, 16, new Color(0, 1, 0, 1));
            TestHost.BeginLogCapture();
            EffectFixtures.RenderImage(effect, source, destination);
            string[] logged = TestHost.EndLogCapture();
            Assert.AreEqual(1, logged.Count(line => line.Contains("Invalid pass number for Graphics.Blit")),
                string.Join("\n", logged));
            EffectFixtures.ExpectRGB(EffectFixtures.Read(destination, 8, 8), 0, 255, 0, "the destination undrawn");
            Assert.IsTrue(effect.enabled);
        }

        [Test]
        public void ANullOverlayIsHandedOverAndTheBlitStillRuns()
        {
            TextureOverlayEffect effect = MakeEffect();
            effect.blendPass = 2;
            effect.overlayIntensity = 0.5f;
            RenderTexture source = EffectFixtures.Filled(16, 16, new Color(0.4f, 0.2f, 0.8f, 1));
            RenderTexture destination = EffectFixtures.Filled(16, 16, new Color(0, 1, 0, 1));
            EffectFixtures.RenderImage(effect, source, destination);
            byte[] seen = EffectFixtures.Read(destination, 8, 8);
            Assert.IsFalse(seen[0] < 5 && seen[1] > 250 && seen[2] < 5, "the blit drew");
        }

        // Through the camera's filter chain: a red quad on the left over black, overlay o = (0, 0.6, 0.2) at
        // i = 0.5 with the screen pass: red becomes (1, 0.3, 0.1), black (0, 0.3, 0.1).
        [Test]
        public void TheCameraImageGetsTheOverlay()
        {
            using (EffectCamera view = new EffectCamera())
            {
                view.Quad(-1, 0, new Color(1, 0, 0, 1));
                TextureOverlayEffect effect = (TextureOverlayEffect)view.Camera.gameObject.AddComponent(
                    typeof(TextureOverlayEffect));
                effect.mainShader = Shader.Find("Hidden/TextureOverlay");
                effect.overlayTexture = EffectFixtures.Solid(4, 4, new Color(0, 0.6f, 0.2f, 1));
                effect.overlayIntensity = 0.5f;
                byte[][] seen = view.FrameAndRead(16, 32, 48, 32);
                EffectFixtures.ExpectRGB(seen[0], 255, 77, 26, "the red quad under the overlay");
                EffectFixtures.ExpectRGB(seen[1], 0, 77, 26, "the background under the overlay");
            }
        }
    }
}
