using System.Collections.Generic;
using System.Linq;
using Nerra.Tests.Host;
using NerraEngine;
using NUnit.Framework;

namespace Nerra.Tests.GameScripts.ImageEffects
{
    // The edge smoothing with its shipped shaders (Shaders/EdgeSmoothing0 to 6.shader) over a one-texel black
    // line (row 8) on a white 16 x 16 image: L is a texel of the line (n, s and the diagonals white, e and w
    // black), A the texel above it (s, se and sw black).
    [TestFixture]
    public class EdgeSmoothingEffectTests
    {
        GameObject holder;

        [TearDown]
        public void DestroyMade()
        {
            if (holder != null)
                NerraEngine.Object.DestroyImmediate(holder);
            RenderTexture.active = null;
        }

        EdgeSmoothingEffect MakeEffect()
        {
            holder = new GameObject("Smoothing holder");
            ((Camera)holder.AddComponent(typeof(Camera))).enabled = false;
            EdgeSmoothingEffect effect = (EdgeSmoothingEffect)holder.AddComponent(typeof(EdgeSmoothingEffect));
            Assign(effect);
            return effect;
        }

        public static void Assign(EdgeSmoothingEffect effect)
        {
            effect.modeShader0 = Shader.Find("Hidden/EdgeSmoothing0");
            effect.modeShader1 = Shader.Find("Hidden/EdgeSmoothing1");
            effect.modeShader2 = Shader.Find("Hidden/EdgeSmoothing2");
            effect.modeShader3 = Shader.Find("Hidden/EdgeSmoothing3");
            effect.modeShader4 = Shader.Find("Hidden/EdgeSmoothing4");
            effect.modeShader5 = Shader.Find("Hidden/EdgeSmoothing5");
            effect.modeShader6 = Shader.Find("Hidden/EdgeSmoothing6");
            Assert.IsNotNull(effect.modeShader5, "the sample data's mode 5 shader");
        }

        // Point sampled: mode 2's anisotropic level then leaves the texels as they are.
        static RenderTexture Line()
        {
            RenderTexture line = PatternFixtures.Pattern(16, 16, (x, y) => y != 8);
            line.filterMode = FilterMode.Point;
            return line;
        }

        [Test]
        public void TheDefaultsAreTheConstructors()
        {
            EdgeSmoothingEffect effect = MakeEffect();
            Assert.AreEqual(new object[] { SmoothingMode.EdgeAware, false, 0.2f, 18.0f, 0.05f, 0.2f, 4.0f, false },
                new object[] { effect.smoothingMode, effect.mode4Alternate, effect.mode4ParamA, effect.mode4ParamB,
                               effect.mode1ParamA, effect.mode1ParamB, effect.mode1ParamC, effect.mode6Alternate });
        }

        // mode, alternate (4 and 6), L, A: the formulas of each shader's header.
        [Test]
        public void EachModeGivesItsShadersValues()
        {
            object[][] cases = {
                new object[] { 0, false, 85, 213 },    // (2c + n + s + e + w) / 6
                new object[] { 1, false, 102, 204 },   // k = 1: mix(c, avg4, 0.8)
                new object[] { 2, false, 170, 170 },   // (c + n + s) / 3
                new object[] { 3, false, 128, 191 },   // (4c + diagonals) / 8
                new object[] { 4, false, 51, 230 },    // pass 0: mix(c, (n + s) / 2, 0.2)
                new object[] { 4, true, 0, 255 },      // pass 1: across, e and w equal c
                new object[] { 5, false, 153, 179 },   // (2c + ring) / 10
                new object[] { 6, false, 64, 223 },    // edge 1: mix(c, avg4, 0.5)
                new object[] { 6, true, 96, 207 },     // edge 1: mix(c, ring / 8, 0.5)
                new object[] { 7, false, 0, 255 },     // no such mode: the copy
            };
            EdgeSmoothingEffect effect = MakeEffect();
            RenderTexture source = Line();
            List<string> wrong = new List<string>();
            foreach (object[] row in cases)
            {
                effect.smoothingMode = (SmoothingMode)(int)row[0];
                effect.mode4Alternate = effect.mode6Alternate = (bool)row[1];
                RenderTexture destination = EffectFixtures.Filled(16, 16, new Color(0, 1, 0, 1));
                EffectFixtures.RenderImage(effect, source, destination);
                string what = "mode " + row[0] + (((bool)row[1]) ? " alternate" : "");
                EffectFixtures.CheckRGB(EffectFixtures.Read(destination, 8, 8), (int)row[2], (int)row[2], (int)row[2], what + " L", wrong);
                EffectFixtures.CheckRGB(EffectFixtures.Read(destination, 8, 9), (int)row[3], (int)row[3], (int)row[3], what + " A", wrong);
                EffectFixtures.CheckRGB(EffectFixtures.Read(destination, 8, 2), 255, 255, 255, what + " flat", wrong);
            }
            Assert.IsEmpty(wrong, string.Join("\n", wrong.ToArray()));
            Assert.IsTrue(effect.enabled);
        }

        [Test]
        public void ModeTwoLeavesTheSourceWithoutAnisotropyAndAnUnsupportedShaderCopies()
        {
            EdgeSmoothingEffect effect = MakeEffect();
            effect.smoothingMode = SmoothingMode.Vertical;
            RenderTexture source = Line();
            source.anisoLevel = 3;
            RenderTexture destination = new RenderTexture(16, 16, 0);
            EffectFixtures.RenderImage(effect, source, destination);
            Assert.AreEqual(0, TestGraphics.TextureSetting(source, 1));
            effect.modeShader2 = EffectFixtures.Unsupported();
            EffectFixtures.RenderImage(effect, source, destination);
            EffectFixtures.ExpectRGB(EffectFixtures.Read(destination, 8, 8), 0, 0, 0, "the line copied");
            EffectFixtures.ExpectRGB(EffectFixtures.Read(destination, 8, 9), 255, 255, 255, "above copied");
            Assert.IsTrue(effect.enabled, "an unsupported mode shader does not switch the effect off");
            Assert.IsNull(effect.modeMaterial2);
            effect.smoothingMode = SmoothingMode.EdgeAware;
            Assert.AreSame(effect.modeMaterial1, effect.CurrentModeMaterial());
            effect.smoothingMode = (SmoothingMode)7;
            Assert.IsNull(effect.CurrentModeMaterial());
        }

        [Test]
        public void AMissingModeFiveShaderSwitchesOffWithTheWarningAndCopies()
        {
            EdgeSmoothingEffect effect = MakeEffect();
            effect.modeShader5 = null;
            RenderTexture source = Line();
            RenderTexture destination = EffectFixtures.Filled(16, 16, new Color(0, 1, 0, 1));
            TestHost.BeginLogCapture();
            EffectFixtures.RenderImage(effect, source, destination);
            string[] logged = TestHost.EndLogCapture();
            Assert.IsFalse(effect.enabled);
            Assert.AreEqual(1, logged.Count(line => line.Contains("has been disabled")), string.Join("\n", logged));
            EffectFixtures.ExpectRGB(EffectFixtures.Read(destination, 8, 8), 0, 0, 0, "the line copied");
            EffectFixtures.ExpectRGB(EffectFixtures.Read(destination, 8, 9), 255, 255, 255, "above copied");
        }
    }
}
