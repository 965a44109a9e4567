using System.Collections.Generic;
using Nerra.Tests.Host;
using NerraEngine;
using NUnit.Framework;

namespace Nerra.Tests.GameScripts.ImageEffects
{
    [TestFixture]
    public class LayeredDepthOfFieldEffectTests
    {
        const string Uniforms = "uniform sampler2D _MainTex; uniform sampler2D _DefocusTex; uniform sampler2D _LowTex;\n" +
            "uniform sampler2D _ForegroundTex;";
        const string Copy = "TEX(_MainTex, uv)";

        // `count` passes, copies but the given ones ((state, fragment) pairs).
        static Shader Passes(string name, int count, Dictionary<int, string[]> passes)
        {
            string[][] all = new string[count][];
            for (int i = 0; i < count; ++i)
                all[i] = passes.ContainsKey(i) ? passes[i] : new[] { "", Copy };
            return EffectFixtures.PassesWithStates(name, Uniforms, all);
        }

        static LayeredDepthOfFieldEffect Effect(GameObject holder, Shader main, Shader defocus)
        {
            Camera view = (Camera)holder.AddComponent(typeof(Camera));
            view.enabled = false;
            LayeredDepthOfFieldEffect effect =
                (LayeredDepthOfFieldEffect)holder.AddComponent(typeof(LayeredDepthOfFieldEffect));
            effect.mainShader = main;
            effect.defocusShader = defocus;
            return effect;
        }

        static Shader Bokeh()
        {
            Shader bokeh = Shader.Find("Hidden/LayeredBokeh");
            Assert.IsNotNull(bokeh, "the sample data's bokeh shader");
            return bokeh;
        }

        [Test]
        public void LayerTexturesFollowTheResolutionLevelAndTheBokehDivider()
        {
            // level, bokeh downsample; medium width, low width, bokeh width (heights are 3 / 4 of them).
            int[][] cases = {
                new[] { 4, 1, 512, 256, 256 }, new[] { 4, 2, 512, 256, 128 }, new[] { 3, 1, 512, 512, 512 },
                new[] { 2, 1, 1024, 512, 512 }, new[] { 1, 1, 1024, 1024, 1024 }, new[] { 9, 1, 1024, 1024, 1024 },
            };
            GameObject holder = new GameObject("Layered sizes");
            try
            {
                LayeredDepthOfFieldEffect effect = Effect(holder, Passes("Test/LayeredMain", 12, new Dictionary<int, string[]>()),
                                                          Passes("Test/LayeredDefocus", 5, new Dictionary<int, string[]>()));
                effect.bokehShader = Bokeh();
                effect.bokehEnabled = true;
                RenderTexture source = EffectFixtures.Filled(1024, 768, new Color(0.5f, 0.5f, 0.5f, 1));
                RenderTexture destination = new RenderTexture(1024, 768, 0);
                foreach (int[] c in cases)
                {
                    effect.resolutionLevel = c[0];
                    effect.bokehDownsample = c[1];
                    int taken = TestGraphics.TemporariesTaken();
                    EffectFixtures.RenderImage(effect, source, destination);
                    Assert.AreEqual(taken, TestGraphics.TemporariesTaken(), "every temporary given back");
                    string what = "level " + c[0] + ", bokeh divider " + c[1];
                    Assert.AreEqual(c[2], effect.mediumTexture.width, what);
                    Assert.AreEqual(c[2] * 3 / 4, effect.mediumTexture.height, what);
                    Assert.AreEqual(c[2], effect.finalDefocusTexture.width, what);
                    Assert.AreEqual(c[3], effect.lowTexture.width, what);
                    Assert.AreEqual(c[3] * 3 / 4, effect.lowTexture.height, what);
                    Assert.AreEqual(c[4], effect.bokehTarget.width, what);
                    Assert.AreEqual(c[4] * 3 / 4, effect.bokehSource.height, what);
                    Assert.AreEqual(RenderTextureFormat.ARGBHalf, effect.bokehTarget.format);
                }
                Assert.AreEqual(1024.0f / 768.0f, effect.aspectRatio);
            }
            finally
            {
                NerraEngine.Object.DestroyImmediate(holder);
            }
        }

        [Test]
        public void TheForegroundNeedsItsQualityAndAFocusBeyondTheNearPlane()
        {
            GameObject holder = new GameObject("Layered foreground");
            try
            {
                LayeredDepthOfFieldEffect effect = Effect(holder, Passes("Test/LayeredMain", 12, new Dictionary<int, string[]>()),
                                                          Passes("Test/LayeredDefocus", 5, new Dictionary<int, string[]>()));
                RenderTexture source = EffectFixtures.Filled(64, 64, new Color(0.5f, 0.5f, 0.5f, 1));
                RenderTexture destination = new RenderTexture(64, 64, 0);
                float near = holder.camera.nearClipPlane;
                // layer quality, focus distance; whether the foreground layer ran.
                object[][] cases = {
                    new object[] { 1, 5.0f, false }, new object[] { 2, 5.0f, true }, new object[] { 2, near, false },
                    new object[] { 2, near * 0.5f, false },
                };
                foreach (object[] c in cases)
                {
                    effect.layerQuality = (int)c[0];
                    effect.focusWorldDistance = (float)c[1];
                    EffectFixtures.RenderImage(effect, source, destination);
                    Assert.AreEqual((bool)c[2], effect.foregroundTexture != null,
                                    "quality " + c[0] + ", focus at " + c[1]);
                }
                // The falloff is raised before the curves: near curve = focus depth x 0.1.
                effect.focusFalloff = 0.05f;
                EffectFixtures.RenderImage(effect, source, destination);
                Assert.AreEqual(0.1f, effect.focusFalloff);
                Assert.AreEqual(effect.focalDepth01 * 0.1f, effect.nearCurve, 1e-6f);
                Assert.AreEqual(effect.nearCurve, effect.farCurve);
            }
            finally
            {
                NerraEngine.Object.DestroyImmediate(holder);
            }
        }

        [Test]
        public void BlurIterationsRunOneTwoOrThreeSeparableBlurs()
        {
            // The background low blur (defocus pass 0) adds 1 / 64 a blit; the recombination shows the low texture.
            Shader defocus = Passes("Test/LayeredCount", 5, new Dictionary<int, string[]> {
                { 0, new[] { "", "TEX(_MainTex, uv) + vec4(1.0 / 64.0, 0.0, 0.0, 0.0)" } },
                { 3, new[] { "", "TEX(_LowTex, uv)" } } });
            Shader main = Passes("Test/LayeredShowDefocus", 12, new Dictionary<int, string[]> {
                { 0, new[] { "", "TEX(_DefocusTex, uv)" } } });
            int[][] cases = { new[] { 1, 2 }, new[] { 2, 4 }, new[] { 3, 6 }, new[] { 5, 6 } };
            GameObject holder = new GameObject("Layered iterations");
            try
            {
                LayeredDepthOfFieldEffect effect = Effect(holder, main, defocus);
                RenderTexture source = EffectFixtures.Filled(64, 64, new Color(0, 0, 0, 1));
                RenderTexture destination = new RenderTexture(64, 64, 0);
                foreach (int[] c in cases)
                {
                    effect.blurIterations = c[0];
                    EffectFixtures.RenderImage(effect, source, destination);
                    Assert.AreEqual(System.Math.Round(c[1] / 64.0 * 255.0), EffectFixtures.Read(destination, 30, 30)[0], 1.0,
                                    c[0] + " iterations");
                }
            }
            finally
            {
                NerraEngine.Object.DestroyImmediate(holder);
            }
        }

        [Test]
        public void BokehLayersPickTheLayersThatDrawBokeh()
        {
            // The bokeh composite adds 0.25 blue; the background's reaches the destination as green through the
            // foreground composite, the foreground's as blue.
            Shader main = Passes("Test/LayeredBokehLayers", 12, new Dictionary<int, string[]> {
                { 0, new[] { "", "TEX(_DefocusTex, uv)" } },
                { 4, new[] { "", "vec4(0.0, TEX(_MainTex, uv).b, 0.0, 1.0)" } },
                { 8, new[] { "Blend One One", "vec4(0.0, 0.0, 0.25, 0.0)" } } });
            Shader defocus = Passes("Test/LayeredDefocusBlack", 5, new Dictionary<int, string[]> {
                { 3, new[] { "", "vec4(0.0, 0.0, 0.0, 1.0)" } } });
            int[][] cases = { new[] { 1, 64, 0 }, new[] { 2, 0, 64 }, new[] { 3, 64, 64 }, new[] { 0, 0, 0 } };
            GameObject holder = new GameObject("Layered bokeh layers");
            try
            {
                LayeredDepthOfFieldEffect effect = Effect(holder, main, defocus);
                effect.bokehShader = Bokeh();
                effect.bokehEnabled = true;
                effect.layerQuality = 2;
                effect.focusWorldDistance = 5.0f;
                RenderTexture source = EffectFixtures.Filled(64, 64, new Color(0, 0, 0, 1));
                RenderTexture destination = new RenderTexture(64, 64, 0);
                foreach (int[] c in cases)
                {
                    effect.bokehLayers = c[0];
                    EffectFixtures.RenderImage(effect, source, destination);
                    EffectFixtures.ExpectRGB(EffectFixtures.Read(destination, 30, 30), 0, c[1], c[2], "layers " + c[0]);
                }
                Assert.IsTrue(effect.bokehEnabled);
                // Without a bokeh shader bokeh is switched off for good.
                effect.bokehShader = null;
                EffectFixtures.RenderImage(effect, source, destination);
                Assert.IsFalse(effect.bokehEnabled);
                Assert.IsFalse(effect.bokehShaderSupported);
            }
            finally
            {
                NerraEngine.Object.DestroyImmediate(holder);
            }
        }

        [Test]
        public void BokehQuadsSitOnTheirSpotsWithTheSpritesPixels()
        {
            GameObject holder = new GameObject("Layered bokeh quads");
            try
            {
                Shader main = Passes("Test/LayeredAdd", 12, new Dictionary<int, string[]> {
                    { 8, new[] { "Blend One One", Copy } } });
                LayeredDepthOfFieldEffect effect = Effect(holder, main, Passes("Test/LayeredDefocus", 5, new Dictionary<int, string[]>()));
                effect.bokehShader = Bokeh();
                effect.bokehEnabled = true;
                Assert.IsTrue(effect.ValidateResources());
                // A 3 x 3 sprite of distinct texels, one lit spot at (4, 10) of a 16 x 16 grid.
                Texture2D sprite = new Texture2D(3, 3, TextureFormat.RGBA32, false);
                sprite.filterMode = FilterMode.Point;
                for (int y = 0; y < 3; ++y)
                    for (int x = 0; x < 3; ++x)
                        sprite.SetPixel(x, y, new Color(0.2f + 0.3f * x, 0.2f + 0.3f * y, 0.5f, 1));
                sprite.Apply();
                effect.bokehTexture = sprite;
                Texture2D spot = new Texture2D(16, 16, TextureFormat.RGBA32, false);
                spot.filterMode = FilterMode.Point;
                for (int y = 0; y < 16; ++y)
                    for (int x = 0; x < 16; ++x)
                        spot.SetPixel(x, y, x == 4 && y == 10 ? new Color(1, 0.5f, 1, 1) : new Color(0, 0, 0, 0));
                spot.Apply();
                // The effect's half-float spots on ES 3; the ES 2 device reads back nothing drawn into them.
                RenderTextureFormat format = TestGraphics.DeviceIsGLES30() ? RenderTextureFormat.ARGBHalf
                                                                           : RenderTextureFormat.ARGB32;
                RenderTexture spots = new RenderTexture(16, 16, 0, format);
                Graphics.Blit(spot, spots);
                RenderTexture target = new RenderTexture(16, 16, 0, format);
                RenderTexture final = EffectFixtures.Filled(16, 16, new Color(0, 0, 0, 1));
                // s = 2 / 16 + size x 1.75 x 2 / 512 = three cells: size = (6 / 16 - 2 / 16) x 512 / 3.5.
                effect.bokehSize = (6.0f / 16.0f - 2.0f / 16.0f) * 512.0f / 3.5f;
                effect.bokehStrength = 1.0f;
                effect.DrawBokeh(spots, target, final);
                List<string> wrong = new List<string>();
                for (int y = 8; y <= 12; ++y)
                    for (int x = 2; x <= 6; ++x)
                    {
                        int i = x - 3, j = y - 9;
                        bool inside = i >= 0 && i < 3 && j >= 0 && j < 3;
                        int r = inside ? (int)System.Math.Round((0.2 + 0.3 * i) * 255) : 0;
                        int g = inside ? (int)System.Math.Round((0.2 + 0.3 * j) * 0.5 * 255) : 0;
                        int b = inside ? 128 : 0;
                        EffectFixtures.CheckRGB(EffectFixtures.Read(final, x, y), r, g, b, "cell " + x + ", " + y, wrong);
                    }
                Assert.IsEmpty(wrong, string.Join("\n", wrong.ToArray()));
            }
            finally
            {
                NerraEngine.Object.DestroyImmediate(holder);
            }
        }
    
        [Test]
        public void TheBackgroundLayerBlursTheFarQuadAsItsStepsSay()
        {
            // Test shaders: the amount 5 |stored depth - focus| in alpha, copies for the downsamples, a three-tap
            // box along the offsets for both blurs, the low texture as the recombination, the source mixed with it.
            const string Box = "(TEX(_MainTex, uv - _Offsets.xy) + TEX(_MainTex, uv) + TEX(_MainTex, uv + _Offsets.xy)) / 3.0";
            const string Depth = "uniform highp sampler2D _CameraDepthTexture; uniform highp vec4 _CurveParams; uniform highp vec4 _Offsets;";
            Shader main = EffectFixtures.PassesWithStates("Test/LayeredAmount", Uniforms + Depth, new[] {
                new[] { "", "vec4(mix(TEX(_MainTex, uv).rgb, TEX(_DefocusTex, uv).rgb, TEX(_MainTex, uv).a), 1.0)" },
                new[] { "", Copy }, new[] { "", Copy },
                new[] { "", "vec4(TEX(_MainTex, uv).rgb, clamp(abs(TEX(_CameraDepthTexture, uv).r - _CurveParams.w) * 5.0, 0.0, 1.0))" },
                new[] { "", Copy }, new[] { "", Copy }, new[] { "", Copy }, new[] { "", Copy }, new[] { "", Copy },
                new[] { "", Copy }, new[] { "", Copy }, new[] { "", Copy } });
            Shader defocus = EffectFixtures.PassesWithStates("Test/LayeredBox", Uniforms + Depth, new[] {
                new[] { "", Box }, new[] { "", Copy }, new[] { "", Copy }, new[] { "", "TEX(_LowTex, uv)" }, new[] { "", Box } });
            Color near = new Color(0.8f, 0.3f, 0.1f, 1), far = new Color(0.1f, 0.5f, 0.9f, 1);
            RenderTexture target = new RenderTexture(64, 64, 24);
            using (EffectCamera view = new EffectCamera(target))
            {
                // Orthographic as in the scatter test: quads over pixels 4 to 27 and 36 to 59, rows 20 to 43; the
                // focus at distance 10 is the first quad's stored depth 0.45.
                view.Quad(-1, 0, near);
                view.Quad(1, 8, far);
                LayeredDepthOfFieldEffect effect =
                    (LayeredDepthOfFieldEffect)view.Camera.gameObject.AddComponent(typeof(LayeredDepthOfFieldEffect));
                effect.mainShader = main;
                effect.defocusShader = defocus;
                effect.focusWorldDistance = 10.0f;
                effect.blurSpread = 16.0f;
                TestHost.DrivenFrameLoop(2, 0.02f);
                Assert.AreEqual(0.45f, effect.focalDepth01, 1e-4f);

                // The steps: a 32-pixel medium copy blurred along (0, v) then (v, 0), v = 16 / 512; a 16-pixel low
                // copy blurred in four directions; brought back up and mixed by the amount (0 on the first quad).
                double v = 16.0 / 512.0;
                System.Func<double[,], double, double, double[,]> box = EffectModel.Box;
                List<string> wrong = new List<string>();
                float[][] colours = { new[] { near.r, near.g, near.b }, new[] { far.r, far.g, far.b } };
                for (int channel = 0; channel < 3; ++channel)
                {
                    double[,] source = EffectModel.TwoQuads(colours[0][channel], colours[1][channel]);
                    double[,] medium = box(box(EffectModel.Resample(source, 32, 32), 0, v), v, 0);
                    double[,] low = EffectModel.Resample(medium, 16, 16);
                    low = box(box(box(box(low, 0, v), v, 0), v, v), v, -v);
                    double[,] final = EffectModel.Resample(low, 32, 32);
                    EffectModel.CompareRow(target, channel, new[] { 5, 16, 27, 33, 36, 40, 48, 58, 62 }, x =>
                        x >= 4 && x < 28 ? source[x, 32] : EffectModel.Sample(final, (x + 0.5) / 64, 32.5 / 64), wrong);
                }
                Assert.IsEmpty(wrong, string.Join("\n", wrong.ToArray()));
            }
        }

        [Test]
        public void TheShippedShadersKeepTheFocusedQuadAndBlurTheFarOne()
        {
            Shader main = Shader.Find("Hidden/LayeredDepthOfField"), defocus = Shader.Find("Hidden/LayeredDefocus");
            Assert.IsNotNull(main, "the sample data's layered shader");
            Assert.IsTrue(main.isSupported && defocus.isSupported && Bokeh().isSupported);
            foreach (int quality in new[] { 1, 2 })
            {
                RenderTexture target = new RenderTexture(64, 64, 24);
                using (EffectCamera view = new EffectCamera(target))
                {
                    view.Camera.orthographic = false;
                    view.Camera.fieldOfView = 60.0f;
                    view.Quad(-3, 0, new Color(0.8f, 0.3f, 0.1f, 1), 4);
                    view.Quad(4, 10, new Color(0.1f, 0.5f, 0.9f, 1), 8);
                    LayeredDepthOfFieldEffect effect =
                        (LayeredDepthOfFieldEffect)view.Camera.gameObject.AddComponent(typeof(LayeredDepthOfFieldEffect));
                    effect.mainShader = main;
                    effect.defocusShader = defocus;
                    effect.bokehShader = Bokeh();
                    effect.bokehEnabled = true;
                    effect.bokehLayers = 3;
                    effect.layerQuality = quality;
                    effect.resolutionLevel = 3;
                    effect.focusWorldDistance = 10.0f;
                    effect.focusFalloff = 0.1f;
                    TestHost.DrivenFrameLoop(2, 0.02f);
                    // The near quad (centre at column 15) in focus; the far one (columns 32 to 54) softened at its edge.
                    EffectFixtures.ExpectRGB(EffectFixtures.Read(target, 15, 32), 204, 77, 26, "quality " + quality + ": in focus");
                    byte[] edge = EffectFixtures.Read(target, 32, 32), inside = EffectFixtures.Read(target, 43, 32);
                    Assert.Greater((int)inside[2], 180, "quality " + quality + ": the far quad");
                    Assert.IsTrue(edge[2] > 20 && edge[2] < inside[2] - 20,
                                  "quality " + quality + ": the far edge blurred, " + edge[2] + " against " + inside[2]);
                }
            }
        }
    }
}
