using System.Linq;
using Nerra.Tests.Host;
using NerraEngine;
using NUnit.Framework;

namespace Nerra.Tests.GameScripts.ImageEffects
{
    // Sources of known texels for the blur and smoothing tests.
    static class PatternFixtures
    {
        // A render texture whose texel (x, y) is white where `white` holds, black elsewhere, copied 1:1.
        public static RenderTexture Pattern(int width, int height, System.Func<int, int, bool> white)
        {
            Texture2D texture = new Texture2D(width, height, TextureFormat.RGBA32, false);
            texture.filterMode = FilterMode.Point;
            texture.wrapMode = TextureWrapMode.Clamp;
            for (int y = 0; y < height; ++y)
                for (int x = 0; x < width; ++x)
                    texture.SetPixel(x, y, white(x, y) ? new Color(1, 1, 1, 1) : new Color(0, 0, 0, 1));
            texture.Apply();
            RenderTexture target = new RenderTexture(width, height, 0);
            Graphics.Blit(texture, target);
            return target;
        }

        public static float Float(Material material, string name)
        {
            return TestRendering.MaterialFloat(material, Shader.PropertyToID(name));
        }
    }

    // The vignette with its shipped shaders (Shaders/VignetteMask.shader, VignetteComposite.shader): on a
    // 64 x 64 source the corner texel has d = 0.968994 and t = 1, the centre texel d = 0.000244, t = 0.000488.
    [TestFixture]
    public class VignetteBlurEffectTests
    {
        GameObject holder;

        [TearDown]
        public void DestroyMade()
        {
            if (holder != null)
                NerraEngine.Object.DestroyImmediate(holder);
            RenderTexture.active = null;
        }

        VignetteBlurEffect MakeEffect()
        {
            holder = new GameObject("Vignette holder");
            ((Camera)holder.AddComponent(typeof(Camera))).enabled = false;
            VignetteBlurEffect effect = (VignetteBlurEffect)holder.AddComponent(typeof(VignetteBlurEffect));
            Assign(effect);
            return effect;
        }

        public static void Assign(VignetteBlurEffect effect)
        {
            effect.maskShader = Shader.Find("Hidden/VignetteMask");
            effect.blurShader = Shader.Find("Hidden/GlowSeparableBlur");
            effect.compositeShader = Shader.Find("Hidden/VignetteComposite");
            Assert.IsNotNull(effect.maskShader, "the sample data's mask shader");
            Assert.IsNotNull(effect.compositeShader, "the sample data's composite shader");
        }

        [Test]
        public void TheDefaultsAreTheConstructors()
        {
            VignetteBlurEffect effect = MakeEffect();
            Assert.AreEqual(new object[] { 0, 0.375f, 0.2f, 0.5f, 0.0f, 0.75f, 0.25f, 2.5f },
                new object[] { effect.compositeMode, effect.maskIntensity, effect.compositeStrength, effect.compositeBias,
                               effect.edgeBlur, effect.blurSpread, effect.compositeLimit, effect.compositeOffset });
        }

        // Without the first stage the composite reads the white source: pass 1 mix(1, 0.5, 0.2 t), pass 2 1 - 0.2 t.
        // With the mask (0.375) the green channel (unshifted) of the corner is 1 - 0.969 x 0.375 = 0.6353 (stored),
        // then pass 1: 0.6353 x 0.8 + 0.1, pass 2: 0.6353 x 0.8.
        [Test]
        public void TheCornerAndCentreOfAWhiteImageInBothModes()
        {
            object[][] cases = {
                new object[] { 0, 0.0f, 230, 255 },
                new object[] { 1, 0.0f, 204, 255 },
                new object[] { 0, 0.375f, 155, 255 },
                new object[] { 1, 0.375f, 130, 255 },
            };
            VignetteBlurEffect effect = MakeEffect();
            RenderTexture source = EffectFixtures.Filled(64, 64, new Color(1, 1, 1, 1));
            System.Collections.Generic.List<string> wrong = new System.Collections.Generic.List<string>();
            foreach (object[] row in cases)
            {
                effect.compositeMode = (int)row[0];
                effect.maskIntensity = (float)row[1];
                RenderTexture destination = EffectFixtures.Filled(64, 64, new Color(0, 0, 0, 1));
                EffectFixtures.RenderImage(effect, source, destination);
                string what = "mode " + row[0] + ", mask " + row[1];
                byte[] corner = EffectFixtures.Read(destination, 0, 0), centre = EffectFixtures.Read(destination, 32, 32);
                if (System.Math.Abs(corner[1] - (int)row[2]) > 2 || System.Math.Abs(centre[1] - (int)row[3]) > 2)
                    wrong.Add(what + ": corner " + corner[1] + ", centre " + centre[1]);
                if ((float)row[1] == 0.0f)
                    EffectFixtures.CheckRGB(corner, (int)row[2], (int)row[2], (int)row[2], what + " corner", wrong);
            }
            Assert.IsEmpty(wrong, string.Join("\n", wrong.ToArray()));
        }

        [Test]
        public void WithoutAFirstStageOneCompositeBlitReadsTheClampedSource()
        {
            VignetteBlurEffect effect = MakeEffect();
            effect.maskIntensity = 0.0f;
            RenderTexture source = EffectFixtures.Filled(64, 64, new Color(1, 1, 1, 1));
            source.wrapMode = TextureWrapMode.Repeat;
            RenderTexture destination = new RenderTexture(64, 64, 0);
            EffectFixtures.RenderImage(effect, source, destination);
            int taken = TestGraphics.TemporariesTaken();
            EffectFixtures.RenderImage(effect, source, destination);
            Assert.AreEqual(taken, TestGraphics.TemporariesTaken(), "no temporary");
            Assert.AreEqual((int)TextureWrapMode.Clamp, TestGraphics.TextureSetting(source, 2));
            Assert.AreSame(source, effect.compositeMaterial.GetTexture(EffectProperties.Source), "the composite read the source");
        }

        [Test]
        public void ANegativeMaskRunsTheFirstStageAndALimitOfZeroHandsOverTheLargestReciprocal()
        {
            VignetteBlurEffect effect = MakeEffect();
            effect.maskIntensity = -0.2f;
            effect.compositeLimit = 0.0f;
            RenderTexture source = EffectFixtures.Filled(64, 64, new Color(0.5f, 0.5f, 0.5f, 1));
            RenderTexture destination = new RenderTexture(64, 64, 0);
            EffectFixtures.RenderImage(effect, source, destination);
            Assert.AreEqual(-0.2f, PatternFixtures.Float(effect.maskMaterial, EffectProperties.Intensity));
            Assert.AreEqual(1.0f / 1.1754944e-38f, PatternFixtures.Float(effect.compositeMaterial, EffectProperties.InverseLimit));
            Assert.AreNotSame(source, effect.compositeMaterial.GetTexture(EffectProperties.Source), "the composite read C");
            Color offsets = effect.compositeMaterial.GetColor(EffectProperties.Offsets);
            Assert.AreEqual(new Color(-2.5f, 2.5f, 0, 0), offsets);
            // A negative mask brightens the corner: 0.5 (1 + 0.969 x 0.2), green unshifted, then 0.597 x 0.8 + 0.1.
            EffectFixtures.ExpectRGB(new[] { (byte)0, EffectFixtures.Read(destination, 0, 0)[1], (byte)0 }, 0, 147, 0, "the corner's green");
        }

        // Edge blur 1 over a black image with a white left half, mask 0, no composite strength or offset: the half
        // copy (texels 0 to 15 white) is blurred twice across at a spread of 16 (one half texel a tap), so
        // K * K with K = (1 2 3 4 3 2 1) / 16 makes texels 15 and 16 0.5 +- 22/256. Pixels 31 and 32 read them
        // with weights 0.75 / 0.25: b = 0.5430 and 0.4570. The mask mixes b in by d: 0.4846 in the top and bottom
        // rows next to the edge, 0.0002 in the middle row.
        [Test]
        public void AnEdgeBlurSoftensTheEdgesByTheKernel()
        {
            VignetteBlurEffect effect = MakeEffect();
            effect.maskIntensity = 0.0f;
            effect.edgeBlur = 1.0f;
            effect.blurSpread = 16.0f;
            effect.compositeStrength = 0.0f;
            effect.compositeOffset = 0.0f;
            RenderTexture source = PatternFixtures.Pattern(64, 64, (x, y) => x < 32);
            RenderTexture destination = new RenderTexture(64, 64, 0);
            EffectFixtures.RenderImage(effect, source, destination);
            EffectFixtures.ExpectRGB(EffectFixtures.Read(destination, 31, 32), 255, 255, 255, "left of the edge in the middle");
            EffectFixtures.ExpectRGB(EffectFixtures.Read(destination, 32, 32), 0, 0, 0, "right of the edge in the middle");
            EffectFixtures.ExpectRGB(EffectFixtures.Read(destination, 31, 63), 199, 199, 199, "left of the edge at the top");
            EffectFixtures.ExpectRGB(EffectFixtures.Read(destination, 32, 0), 56, 56, 56, "right of the edge at the bottom");
        }
    }
}
