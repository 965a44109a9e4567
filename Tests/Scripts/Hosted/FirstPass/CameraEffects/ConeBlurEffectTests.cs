using Nerra.Tests.GameScripts.ImageEffects;
using Nerra.Tests.Host;
using NerraEngine;
using NUnit.Framework;

namespace Nerra.Tests.GameScripts.FirstPass.CameraEffects
{
    // The cone blur with the shipped shader (the mean of its four taps), against the copies worked in bytes.
    [TestFixture]
    public class ConeBlurEffectTests
    {
        GameObject holder;

        [TearDown]
        public void DestroyMade()
        {
            if (holder != null)
                NerraEngine.Object.DestroyImmediate(holder);
            RenderTexture.active = null;
        }

        ConeBlurEffect MakeEffect()
        {
            ConeBlurEffect effect = CameraEffectFixtures.Make<ConeBlurEffect>(out holder);
            effect.coneShader = CameraEffectFixtures.Shipped("Hidden/ConeBlur");
            return effect;
        }

        // The effect's copies worked here: the downsample at offset 1, pass i at 0.5 + i spread, then the
        // quarter image brought up to the destination's size.
        static TexelModel Expected(TexelModel source, int passes, double spread, int width, int height)
        {
            int w = System.Math.Max(1, source.Width / 4), h = System.Math.Max(1, source.Height / 4);
            TexelModel current = source.FourTap(w, h, 1.0, 0.25);
            for (int i = 0; i < passes; ++i)
                current = current.FourTap(w, h, 0.5 + i * spread, 0.25);
            return current.Scaled(width, height);
        }

        static RenderTexture Upload(TexelModel image)
        {
            Texture2D texture = new Texture2D(image.Width, image.Height, TextureFormat.RGBA32, false);
            texture.filterMode = FilterMode.Point;
            for (int y = 0; y < image.Height; ++y)
                for (int x = 0; x < image.Width; ++x)
                    texture.SetPixel(x, y, new Color((float)image[x, y], (float)image[x, y], (float)image[x, y], 1));
            texture.Apply();
            RenderTexture target = new RenderTexture(image.Width, image.Height, 0);
            Graphics.Blit(texture, target);
            return target;
        }

        [Test]
        public void TheDefaultsAreThreePassesAtSpread0_6()
        {
            ConeBlurEffect effect = MakeEffect();
            Assert.AreEqual(3, effect.blurPasses);
            Assert.AreEqual(0.6f, effect.tapSpread);
        }

        // A white 4 x 4 block at texels 5..8 of a black 16 x 16 source: the quarter texel 1 takes 3 of its 4 columns
        // and rows (9 / 16), texel 2 one of each (1 / 16); the copy brings them up to 16 x 16; three passes spread
        // them by the cone's kernel.
        [Test]
        public void AWhiteBlockGivesTheFourTapAverageAndThePassesKernel()
        {
            ConeBlurEffect effect = MakeEffect();
            TexelModel block = TexelModel.Block(16, 16, 5, 5, 4, 4, 1.0);
            RenderTexture source = Upload(block);
            foreach (int passes in new[] { 0, 3 })
            {
                effect.blurPasses = passes;
                RenderTexture destination = EffectFixtures.Filled(16, 16, new Color(1, 0, 1, 1));
                EffectFixtures.RenderImage(effect, source, destination);
                TexelModel expected = Expected(block, passes, 0.6, 16, 16);
                if (passes == 0)
                {
                    TexelModel quarter = block.FourTap(4, 4, 1.0, 0.25);
                    Assert.AreEqual(CameraEffectFixtures.Byte(9.0 / 16.0), CameraEffectFixtures.Byte(quarter[1, 1]));
                    Assert.AreEqual(CameraEffectFixtures.Byte(1.0 / 16.0), CameraEffectFixtures.Byte(quarter[2, 2]));
                }
                var wrong = new System.Collections.Generic.List<string>();
                for (int y = 0; y < 16; y += 2)
                    for (int x = 0; x < 16; x += 2)
                    {
                        int v = CameraEffectFixtures.Byte(expected[x, y]);
                        EffectFixtures.CheckRGB(EffectFixtures.Read(destination, x, y), v, v, v,
                            passes + " passes at (" + x + ", " + y + ")", wrong);
                    }
                Assert.IsEmpty(wrong, string.Join("\n", wrong.ToArray()));
            }
        }

        [Test]
        public void InstancesShareOneMaterialThatAnyDisableDestroys()
        {
            ConeBlurEffect first = MakeEffect();
            ConeBlurEffect second = (ConeBlurEffect)holder.AddComponent(typeof(ConeBlurEffect));
            second.coneShader = first.coneShader;
            Material shared = first.material;
            Assert.IsNotNull(shared);
            Assert.AreEqual(13, TestHost.HideFlagsOf(shared), "hidden and not saved");
            Assert.AreSame(shared, second.material, "one material for both");
            second.enabled = false;
            Assert.IsTrue(shared == null, "the other's disable destroyed it");
            Assert.IsTrue(first.material != null && first.material != shared, "made anew on next use");
        }

        [Test]
        public void StartDisablesWithoutAConeShaderOrWithAnUnsupportedOne()
        {
            foreach (Shader shader in new[] { null, EffectFixtures.Unsupported() })
            {
                ConeBlurEffect effect = MakeEffect();
                effect.coneShader = shader;
                CameraEffectFixtures.Send(effect, "Start");
                Assert.IsFalse(effect.enabled, shader == null ? "no shader" : "unsupported");
                effect.enabled = false;
                NerraEngine.Object.DestroyImmediate(holder);
            }
            ConeBlurEffect usable = MakeEffect();
            CameraEffectFixtures.Send(usable, "Start");
            Assert.IsTrue(usable.enabled);
        }

        // Sides under 4 still take temporaries of one texel and write the destination.
        [Test]
        public void TinySourcesTakeOneTexelTemporariesAndWriteTheDestination()
        {
            ConeBlurEffect effect = MakeEffect();
            foreach (int side in new[] { 2, 1 })
            {
                RenderTexture source = EffectFixtures.Filled(side, side, new Color(0.6f, 0.6f, 0.6f, 1));
                RenderTexture destination = EffectFixtures.Filled(side, side, new Color(1, 0, 1, 1));
                int taken = TestGraphics.TemporariesTaken();
                EffectFixtures.RenderImage(effect, source, destination);
                Assert.AreEqual(taken, TestGraphics.TemporariesTaken(), "all released");
                EffectFixtures.ExpectRGB(EffectFixtures.Read(destination, 0, 0), 153, 153, 153, side + " x " + side);
            }
        }

        // The camera's 64 x 64 image: a quad of side 2 covers pixels 16..47; a new grey each frame.
        [Test]
        public void TheCameraImageIsBlurredEachFrame()
        {
            using (EffectCamera view = new EffectCamera())
            {
                GameObject quad = view.Quad(0, 0, new Color(1, 1, 1, 1), 2.0f);
                ConeBlurEffect effect = (ConeBlurEffect)view.Camera.gameObject.AddComponent(typeof(ConeBlurEffect));
                effect.coneShader = CameraEffectFixtures.Shipped("Hidden/ConeBlur");
                double[] greys = { 1.0, 0.4, 0.8 };
                int[] points = { 32, 32, 17, 32, 12, 40, 3, 3 };
                CameraEffectFixtures.ThreeFrames(view, quad,
                    new[] { new Color(1, 1, 1, 1), new Color(0.4f, 0.4f, 0.4f, 1), new Color(0.8f, 0.8f, 0.8f, 1) },
                    frame =>
                    {
                        TexelModel expected = Expected(TexelModel.Block(64, 64, 16, 16, 32, 32, greys[frame]), 3, 0.6, 64, 64);
                        int[] want = new int[3 * points.Length / 2];
                        for (int i = 0; i < points.Length / 2; ++i)
                            want[3 * i] = want[3 * i + 1] = want[3 * i + 2] =
                                CameraEffectFixtures.Byte(expected[points[2 * i], points[2 * i + 1]]);
                        return want;
                    }, points);
            }
        }
    }
}
