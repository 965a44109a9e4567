using System.Collections.Generic;
using Nerra.Tests.Host;
using NerraEngine;
using NUnit.Framework;

namespace Nerra.Tests.GameScripts.ImageEffects
{
    [TestFixture]
    public class ScatterDepthOfFieldEffectTests
    {
        const string Uniforms = "uniform sampler2D _MainTex; uniform highp vec4 _MainTex_TexelSize;\n" +
            "uniform highp sampler2D _CameraDepthTexture; uniform highp vec4 _CurveParams; uniform highp vec4 _Offsets;\n" +
            "uniform sampler2D _LowResTex; uniform highp vec4 _LowResTex_TexelSize;\n" +
            "uniform sampler2D _ReducedTex; uniform highp vec4 _ReducedTex_TexelSize;\n" +
            "highp float Low(highp float size) { return floor(mod(1.0 / size + 0.5, 256.0)) / 255.0; }\n" +
            "highp float High(highp float size) { return floor(floor(1.0 / size + 0.5) / 256.0) / 255.0; }";

        // Twenty-two passes, all copies but the given ones.
        static Shader Main(string name, Dictionary<int, string> passes)
        {
            string[] fragments = new string[22];
            for (int i = 0; i < fragments.Length; ++i)
                fragments[i] = passes.ContainsKey(i) ? passes[i] : "TEX(_MainTex, uv)";
            return EffectFixtures.Passes(name, Uniforms, "", fragments);
        }

        static ScatterDepthOfFieldEffect Effect(GameObject holder, Shader main)
        {
            Camera view = (Camera)holder.AddComponent(typeof(Camera));
            view.enabled = false;
            ScatterDepthOfFieldEffect effect =
                (ScatterDepthOfFieldEffect)holder.AddComponent(typeof(ScatterDepthOfFieldEffect));
            effect.mainShader = main;
            return effect;
        }

        // The blur amount from the stored depth: 5 |D - focus|, clamped; a three-tap horizontal box at
        // +-_Offsets.y texels as the blur; the composite mixing the source and the blurred half by the amount.
        static Shader GatherShader()
        {
            return Main("Test/DofGather", new Dictionary<int, string> {
                { 0, "vec4(TEX(_MainTex, uv).rgb, clamp(abs(TEX(_CameraDepthTexture, uv).r - _CurveParams.w) * 5.0, 0.0, 1.0))" },
                { 17, "(TEX(_MainTex, uv - vec2(_Offsets.y * _MainTex_TexelSize.x, 0.0)) + TEX(_MainTex, uv) + " +
                      "TEX(_MainTex, uv + vec2(_Offsets.y * _MainTex_TexelSize.x, 0.0))) / 3.0" },
                { 18, "vec4(mix(TEX(_MainTex, uv).rgb, TEX(_LowResTex, uv).rgb, TEX(_MainTex, uv).a), 1.0)" },
            });
        }

        [Test]
        public void TheGatherKeepsTheQuadInFocusAndBlursTheFarOne()
        {
            Color near = new Color(0.8f, 0.3f, 0.1f, 1), far = new Color(0.1f, 0.5f, 0.9f, 1);
            RenderTexture target = new RenderTexture(64, 64, 24);
            using (EffectCamera view = new EffectCamera(target))
            {
                // Orthographic from z = -10 (near 1, far 21): a quad at z lies at stored depth (z + 9) / 20; the
                // quads cover pixels 4 to 27 and 36 to 59 across, 20 to 43 up.
                view.Quad(-1, 0, near);
                view.Quad(1, 8, far);
                ScatterDepthOfFieldEffect effect =
                    (ScatterDepthOfFieldEffect)view.Camera.gameObject.AddComponent(typeof(ScatterDepthOfFieldEffect));
                effect.mainShader = GatherShader();
                // Focus at distance 10: depth (10 - 1) / 20, the first quad's.
                effect.focusDistance = 10.0f;
                TestHost.DrivenFrameLoop(2, 0.02f);
                Assert.AreEqual(0.45f, effect.focalDepth01, 1e-4f);
                Assert.AreEqual(2.0f, effect.blurWidth);

                List<string> wrong = new List<string>();
                float[][] colours = { new[] { near.r, near.g, near.b }, new[] { far.r, far.g, far.b } };
                for (int channel = 0; channel < 3; ++channel)
                {
                    double[,] source = EffectModel.TwoQuads(colours[0][channel], colours[1][channel]);
                    double[,] half = EffectModel.Resample(source, 32, 32);
                    double[,] blurred = EffectModel.Pass(32, 32, (u, v) => (EffectModel.Sample(half, u - 2.0 / 32, v) +
                        EffectModel.Sample(half, u, v) + EffectModel.Sample(half, u + 2.0 / 32, v)) / 3.0);
                    // In focus (the first quad) the source; elsewhere the blurred half brought up.
                    EffectModel.CompareRow(target, channel, new[] { 5, 16, 27, 34, 37, 40, 48, 58, 62 }, x =>
                        x >= 4 && x < 28 ? source[x, 32] : EffectModel.Sample(blurred, (x + 0.5) / 64, 32.5 / 64), wrong);
                }
                Assert.IsEmpty(wrong, string.Join("\n", wrong.ToArray()));
            }
        }

        [Test]
        public void QualityPicksTheBlurAndFinalPassesAndFocusViewingWritesItsPassOnly()
        {
            Shader markers = Main("Test/DofMarkers", new Dictionary<int, string> {
                { 0, "vec4(TEX(_MainTex, uv).rgb, 1.0)" },
                { 11, "vec4(0.2, 0.0, 0.0, 1.0)" }, { 17, "vec4(0.4, 0.0, 0.0, 1.0)" },
                { 12, "vec4(TEX(_LowResTex, uv).r, 0.2, 0.0, 1.0)" }, { 18, "vec4(TEX(_LowResTex, uv).r, 0.6, 0.0, 1.0)" },
                { 16, "vec4(0.0, 0.0, 0.8, 1.0)" },
            });
            // quality; the blur pass's and the final pass's markers.
            object[][] cases = {
                new object[] { BlurSampleQuality.Low, 51, 51 },
                new object[] { BlurSampleQuality.Medium, 102, 51 },
                new object[] { BlurSampleQuality.High, 102, 153 },
            };
            GameObject holder = new GameObject("Dof quality");
            try
            {
                ScatterDepthOfFieldEffect effect = Effect(holder, markers);
                RenderTexture source = EffectFixtures.Filled(64, 64, new Color(0.5f, 0.5f, 0.5f, 1));
                RenderTexture destination = new RenderTexture(64, 64, 0);
                foreach (object[] c in cases)
                {
                    effect.sampleQuality = (BlurSampleQuality)c[0];
                    EffectFixtures.RenderImage(effect, source, destination);
                    EffectFixtures.ExpectRGB(EffectFixtures.Read(destination, 20, 20), (int)c[1], (int)c[2], 0, c[0].ToString());
                }
                effect.visualizeFocus = true;
                effect.technique = DepthOfFieldTechnique.Scatter;
                EffectFixtures.RenderImage(effect, source, destination);
                EffectFixtures.ExpectRGB(EffectFixtures.Read(destination, 20, 20), 0, 0, 204, "the focus view");
                Assert.IsNull((object)effect.scatterMaterial, "no scatter material without compute");
                Assert.IsNull(effect.argumentsBuffer);
            }
            finally
            {
                NerraEngine.Object.DestroyImmediate(holder);
            }
        }

        [Test]
        public void SettingsAreClampedInPlaceAndTheHighResolutionDoublingIsPerFrame()
        {
            // aperture, range, blur size before; after one frame.
            float[][] cases = {
                new[] { 3.0f, -5.0f, 0.0f, 2.0f, 0.0f, 0.1f },
                new[] { -1.0f, 4.0f, 0.05f, 0.0f, 4.0f, 0.1f },
                new[] { 0.5f, 0.0f, 3.0f, 0.5f, 0.0f, 3.0f },
            };
            GameObject holder = new GameObject("Dof clamps");
            try
            {
                ScatterDepthOfFieldEffect effect = Effect(holder, GatherShader());
                RenderTexture source = EffectFixtures.Filled(64, 64, new Color(0.5f, 0.5f, 0.5f, 1));
                RenderTexture destination = new RenderTexture(64, 64, 0);
                foreach (float[] c in cases)
                {
                    effect.aperture = c[0];
                    effect.focusRange = c[1];
                    effect.maxBlurSize = c[2];
                    EffectFixtures.RenderImage(effect, source, destination);
                    Assert.AreEqual(c[3], effect.aperture);
                    Assert.AreEqual(c[4], effect.focusRange);
                    Assert.AreEqual(c[5], effect.maxBlurSize);
                    Assert.AreEqual(c[5], effect.blurWidth);
                }
                effect.highResolution = true;
                for (int frame = 0; frame < 2; ++frame)
                {
                    EffectFixtures.RenderImage(effect, source, destination);
                    Assert.AreEqual(6.0f, effect.blurWidth, "doubled from 3 again, frame " + frame);
                }
                Assert.AreEqual(DepthTextureMode.Depth, holder.camera.depthTextureMode & DepthTextureMode.Depth);
            }
            finally
            {
                NerraEngine.Object.DestroyImmediate(holder);
            }
        }

        [Test]
        public void HalvesAndTheScatterPathsQuartersAreWholeDivisions()
        {
            string probe = "vec4(Low(_LowResTex_TexelSize.x), Low(_LowResTex_TexelSize.y), High(_LowResTex_TexelSize.x)," +
                           " High(_LowResTex_TexelSize.y))";
            Shader main = Main("Test/DofSizes", new Dictionary<int, string> { { 12, probe }, { 18, probe },
                { 9, "vec4(TEX(_LowResTex, uv).rg, High(_LowResTex_TexelSize.x), High(_LowResTex_TexelSize.y))" } });
            // The scatter pass leaves the reduced copy's width and height (low bytes) in the half texture.
            Shader scatter = EffectFixtures.Passes("Test/DofScatter", Uniforms, "",
                "vec4(Low(_ReducedTex_TexelSize.x), Low(_ReducedTex_TexelSize.y), 0.0, 1.0)", "vec4(0.0)", "vec4(0.0)");
            GameObject holder = new GameObject("Dof sizes");
            int level = TestGraphics.SetShaderLevel(50);
            bool compute = TestGraphics.SetComputeShadersSupported(true);
            try
            {
                ScatterDepthOfFieldEffect effect = Effect(holder, main);
                effect.scatterShader = scatter;
                RenderTexture source = EffectFixtures.Filled(1023, 767, new Color(0.5f, 0.5f, 0.5f, 1));
                RenderTexture destination = new RenderTexture(1023, 767, 0);
                EffectFixtures.RenderImage(effect, source, destination);
                byte[] gather = EffectFixtures.Read(destination, 500, 300);
                CollectionAssert.AreEqual(new byte[] { 255, 127, 1, 1 }, gather, "the gather's 511 x 383 half");
                Assert.IsNull((object)effect.scatterMaterial, "Gather makes no scatter material");

                effect.technique = DepthOfFieldTechnique.Scatter;
                int taken = TestGraphics.TemporariesTaken();
                TestHost.BeginLogCapture();
                EffectFixtures.RenderImage(effect, source, destination);
                TestHost.EndLogCapture();
                Assert.AreEqual(taken, TestGraphics.TemporariesTaken(), "every temporary given back");
                Assert.IsNotNull((object)effect.scatterMaterial);
                Assert.IsNotNull(effect.argumentsBuffer);
                Assert.IsNotNull(effect.bokehPointBuffer);
                Assert.IsNull(effect.scatterMaterial.GetTexture("_NearTex"), "no near texture without near blur");
                byte[] scatterSizes = EffectFixtures.Read(destination, 500, 300);
                CollectionAssert.AreEqual(new byte[] { 255, 191, 1, 1 }, scatterSizes,
                                          "255 x 191 quarters into the 511 x 383 half");
                effect.enabled = false;
                Assert.IsNull(effect.argumentsBuffer, "released on disabling");
                Assert.IsNull(effect.bokehPointBuffer);
                Assert.IsNull((object)effect.mainMaterial);
            }
            finally
            {
                TestGraphics.SetShaderLevel(level);
                TestGraphics.SetComputeShadersSupported(compute);
                NerraEngine.Object.DestroyImmediate(holder);
            }
        }
    
        [Test]
        public void TheShippedShadersKeepTheFocusedQuadAndBlurTheFarEdge()
        {
            Shader main = Shader.Find("Hidden/ScatterDepthOfField"), bokeh = Shader.Find("Hidden/ScatterBokeh");
            Assert.IsNotNull(main, "the sample data's depth of field shader");
            Assert.IsTrue(main.isSupported && bokeh.isSupported);
            foreach (BlurSampleQuality quality in new[] { BlurSampleQuality.Low, BlurSampleQuality.High })
            {
                RenderTexture target = new RenderTexture(64, 64, 24);
                using (EffectCamera view = new EffectCamera(target))
                {
                    view.Camera.orthographic = false;
                    view.Camera.fieldOfView = 60.0f;
                    view.Quad(-3, 0, new Color(0.8f, 0.3f, 0.1f, 1), 4);
                    view.Quad(4, 10, new Color(0.1f, 0.5f, 0.9f, 1), 8);
                    ScatterDepthOfFieldEffect effect =
                        (ScatterDepthOfFieldEffect)view.Camera.gameObject.AddComponent(typeof(ScatterDepthOfFieldEffect));
                    effect.mainShader = main;
                    effect.scatterShader = bokeh;
                    effect.sampleQuality = quality;
                    effect.focusDistance = 10.0f;
                    effect.aperture = 1.0f;
                    effect.maxBlurSize = 4.0f;
                    TestHost.DrivenFrameLoop(2, 0.02f);
                    // The near quad (centre at column 15) in focus; the far one (columns 32 to 54) softened at its left edge.
                    EffectFixtures.ExpectRGB(EffectFixtures.Read(target, 15, 32), 204, 77, 26, quality + ": in focus");
                    byte[] edge = EffectFixtures.Read(target, 32, 32), inside = EffectFixtures.Read(target, 43, 32);
                    Assert.Greater((int)inside[2], 200, quality + ": the far quad");
                    Assert.IsTrue(edge[2] > 20 && edge[2] < inside[2] - 20,
                                  quality + ": the far edge blurred, " + edge[2] + " against " + inside[2]);
                }
            }
        }
    }
}
