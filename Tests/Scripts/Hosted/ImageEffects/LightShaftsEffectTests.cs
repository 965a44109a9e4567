using System.Collections.Generic;
using Nerra.Tests.Host;
using NerraEngine;
using NUnit.Framework;

namespace Nerra.Tests.GameScripts.ImageEffects
{
    [TestFixture]
    public class LightShaftsEffectTests
    {
        const string Uniforms = "uniform sampler2D _MainTex; uniform sampler2D _ShaftsTex;\n" +
            "uniform highp vec4 _ShaftsTex_TexelSize; uniform highp vec4 _SkyCopy_TexelSize;\n" +
            "highp float High(highp float size) { return floor(floor(1.0 / size + 0.5) / 256.0) / 255.0; }\n" +
            "highp float Low(highp float size) { return floor(mod(1.0 / size + 0.5, 256.0)) / 255.0; }";

        // Pass 0 shows the working buffer's width (high and low byte) and what the fill left in its green and blue;
        // pass 4 the buffer itself; the depth fill leaves (0, 0.5, 0.5), the sky fill the sky copy's width (low,
        // high) in green and blue; each radial step adds 1 / 32 to red.
        static Shader ProbeShader()
        {
            return EffectFixtures.Passes("Test/ShaftsProbe", Uniforms, "",
                "vec4(High(_ShaftsTex_TexelSize.x), Low(_ShaftsTex_TexelSize.x), TEX(_ShaftsTex, uv).gb)",
                "TEX(_MainTex, uv) + vec4(1.0 / 32.0, 0.0, 0.0, 0.0)",
                "vec4(0.0, 0.5, 0.5, 1.0)",
                "vec4(0.0, Low(_SkyCopy_TexelSize.x), High(_SkyCopy_TexelSize.x), 1.0)",
                "vec4(TEX(_ShaftsTex, uv).rgb, 1.0)");
        }

        static LightShaftsEffect Effect(GameObject holder, Shader shafts)
        {
            Camera view = (Camera)holder.AddComponent(typeof(Camera));
            view.enabled = false;
            LightShaftsEffect effect = (LightShaftsEffect)holder.AddComponent(typeof(LightShaftsEffect));
            effect.shaftsShader = shafts;
            effect.borderShader = Shader.Find("Hidden/LightShaftsBorder");
            Assert.IsNotNull(effect.borderShader, "the sample data's border shader");
            return effect;
        }

        [Test]
        public void TheWorkingBufferIsTheSourceOverTheModesDivisorAndTheSkyCopyIsFullSize()
        {
            // resolution mode, depth; then the buffer's width high and low byte and the fill's two bytes.
            object[][] cases = {
                new object[] { 1, true, new[] { 1, 255, 128, 128 } },
                new object[] { 2, true, new[] { 3, 255, 128, 128 } },
                new object[] { 0, true, new[] { 0, 255, 128, 128 } },
                new object[] { 3, true, new[] { 0, 255, 128, 128 } },
                new object[] { 1, false, new[] { 1, 255, 255, 3 } },
            };
            List<string> wrong = new List<string>();
            RenderTexture source = EffectFixtures.Filled(1023, 767, new Color(0.5f, 0.5f, 0.5f, 1));
            RenderTexture destination = new RenderTexture(1023, 767, 0);
            foreach (object[] c in cases)
            {
                GameObject holder = new GameObject("Shafts sizes");
                try
                {
                    LightShaftsEffect effect = Effect(holder, ProbeShader());
                    effect.resolutionMode = (int)c[0];
                    effect.useDepthTexture = (bool)c[1];
                    effect.shaftsBlendMode = 0;
                    EffectFixtures.RenderImage(effect, source, destination);
                    int[] e = (int[])c[2];
                    byte[] rgba = EffectFixtures.Read(destination, 500, 300);
                    string what = "mode " + c[0] + (effect.useDepthTexture ? " with depth" : " against the sky");
                    EffectFixtures.CheckRGB(rgba, e[0], e[1], e[2], what, wrong);
                    if (System.Math.Abs(rgba[3] - e[3]) > 1)
                        wrong.Add(what + ": alpha " + rgba[3] + ", expected " + e[3]);
                    DepthTextureMode depth = holder.camera.depthTextureMode & DepthTextureMode.Depth;
                    if ((depth == DepthTextureMode.Depth) != effect.useDepthTexture)
                        wrong.Add(what + ": the camera's depth texture mode " + depth);
                    Assert.AreEqual(2, effect.blurIterations);
                }
                finally
                {
                    NerraEngine.Object.DestroyImmediate(holder);
                }
            }
            Assert.IsEmpty(wrong, string.Join("\n", wrong.ToArray()));
        }

        [Test]
        public void IterationsAreClampedAndStoredAndEachRunsTwoRadialSteps()
        {
            // iterations asked, stored, radial steps run.
            int[][] cases = { new[] { 0, 1, 2 }, new[] { 7, 4, 8 }, new[] { 2, 2, 4 }, new[] { -5, 1, 2 } };
            GameObject holder = new GameObject("Shafts iterations");
            try
            {
                LightShaftsEffect effect = Effect(holder, ProbeShader());
                effect.shaftsBlendMode = 1;
                RenderTexture source = EffectFixtures.Filled(64, 64, new Color(0.5f, 0.5f, 0.5f, 1));
                RenderTexture destination = new RenderTexture(64, 64, 0);
                int taken = TestGraphics.TemporariesTaken();
                foreach (int[] c in cases)
                {
                    effect.blurIterations = c[0];
                    EffectFixtures.RenderImage(effect, source, destination);
                    Assert.AreEqual(c[1], effect.blurIterations, "from " + c[0]);
                    EffectFixtures.ExpectRGB(EffectFixtures.Read(destination, 20, 20), c[2] * 8, 128, 128,
                                             c[0] + " iterations' steps");
                    Assert.AreEqual(taken, TestGraphics.TemporariesTaken(), "every temporary given back");
                }
            }
            finally
            {
                NerraEngine.Object.DestroyImmediate(holder);
            }
        }

        // The scene of the shipped-shader tests: a perspective camera at z = -10 (field of view 60, near 1, far 21)
        // over a white square at z = 10.9 (depth 0.995 of the far plane: sky), a grey square at z = 0 to the left
        // (not sky) and black beyond.
        static readonly Color Grey = new Color(0.5f, 0.5f, 0.5f, 1);

        static EffectCamera Scene(RenderTexture target)
        {
            EffectCamera view = new EffectCamera(target);
            view.Camera.orthographic = false;
            view.Camera.fieldOfView = 60.0f;
            view.Quad(0, 10.9f, new Color(1, 1, 1, 1), 3);
            view.Quad(-3, 0, Grey, 2);
            return view;
        }

        static double Round8(double v)
        {
            return System.Math.Round(System.Math.Min(1.0, System.Math.Max(0.0, v)) * 255.0) / 255.0;
        }

        static double Bilinear(double[,] image, double u, double v)
        {
            int size = image.GetLength(0);
            double px = u * size - 0.5, py = v * size - 0.5;
            int x0 = (int)System.Math.Floor(px), y0 = (int)System.Math.Floor(py);
            double fx = px - x0, fy = py - y0;
            System.Func<int, int, double> at = (x, y) =>
                image[System.Math.Min(size - 1, System.Math.Max(0, x)), System.Math.Min(size - 1, System.Math.Max(0, y))];
            return (at(x0, y0) * (1 - fx) + at(x0 + 1, y0) * fx) * (1 - fy) +
                   (at(x0, y0 + 1) * (1 - fx) + at(x0 + 1, y0 + 1) * fx) * fy;
        }

        // The shaft image of the shader's formulas for one channel of the source (falloff 0.25, reach 0.75, the
        // light at the centre, blur radius 2.5, two iterations), each pass stored in eight bits.
        static double[,] Shafts(double[,] source, double[,] skyWeight)
        {
            const int Size = 64;
            double[,] image = new double[Size, Size];
            for (int x = 0; x < Size; ++x)
                for (int y = 0; y < Size; ++y)
                {
                    double u = (x + 0.5) / Size, v = (y + 0.5) / Size;
                    double reach = System.Math.Min(1.0, System.Math.Max(0.0, 0.75 - System.Math.Sqrt(
                        (u - 0.5) * (u - 0.5) + (v - 0.5) * (v - 0.5))));
                    bool border = x == 0 || y == 0 || x == Size - 1 || y == Size - 1;
                    image[x, y] = border ? 0.0 : Round8(source[x, y] * skyWeight[x, y] * reach);
                }
            foreach (double steps in new[] { 1.0, 6.0, 12.0, 18.0 })
            {
                double step = 2.5 * steps / 768.0;
                double[,] next = new double[Size, Size];
                for (int x = 0; x < Size; ++x)
                    for (int y = 0; y < Size; ++y)
                    {
                        double u = (x + 0.5) / Size, v = (y + 0.5) / Size, sum = 0;
                        for (int k = 0; k < 6; ++k)
                            sum += Bilinear(image, u + (0.5 - u) * step * k, v + (0.5 - v) * step * k);
                        next[x, y] = Round8(sum / 6.0);
                    }
                image = next;
            }
            return image;
        }

        static LightShaftsEffect ShippedEffect(EffectCamera view, Vector3 light)
        {
            LightShaftsEffect effect = (LightShaftsEffect)view.Camera.gameObject.AddComponent(typeof(LightShaftsEffect));
            effect.shaftsShader = Shader.Find("Hidden/LightShafts");
            effect.borderShader = Shader.Find("Hidden/LightShaftsBorder");
            Assert.IsNotNull(effect.shaftsShader, "the sample data's shafts shader");
            GameObject lamp = new GameObject("Shaft light");
            lamp.transform.position = light;
            effect.lightSource = lamp.transform;
            effect.resolutionMode = 2;
            effect.shaftsBlendMode = 1;
            effect.shaftIntensity = 1.0f;
            return effect;
        }

        [Test]
        public void ShaftsAlongARayFromTheLightMatchTheShadersFormulas()
        {
            RenderTexture target = new RenderTexture(64, 64, 24);
            using (EffectCamera view = Scene(target))
            {
                LightShaftsEffect effect = ShippedEffect(view, new Vector3(0, 0, 20));
                effect.enabled = false;
                TestHost.DrivenFrameLoop(1, 0.02f);
                // The source and where it shows the sky (white and black) or not (grey).
                double[][,] source = { new double[64, 64], new double[64, 64], new double[64, 64] };
                double[,] weight = new double[64, 64];
                for (int x = 0; x < 64; ++x)
                    for (int y = 0; y < 64; ++y)
                    {
                        byte[] rgba = EffectFixtures.Read(target, x, y);
                        for (int channel = 0; channel < 3; ++channel)
                            source[channel][x, y] = rgba[channel] / 255.0;
                        weight[x, y] = rgba[0] > 100 && rgba[0] < 150 ? 0.25 : 1.0;
                    }
                Assert.AreEqual(0.25, weight[15, 32], "the grey square left of the light");
                effect.enabled = true;
                TestHost.DrivenFrameLoop(2, 0.02f);
                double[,] shafts = Shafts(source[1], weight);
                List<string> wrong = new List<string>();
                bool lit = false;
                foreach (int x in new[] { 2, 6, 9, 14, 20, 26, 38, 44, 50, 56, 62 })
                {
                    int expected = (int)System.Math.Round(Round8(source[1][x, 32] + shafts[x, 32]) * 255.0);
                    lit |= expected > (int)System.Math.Round(source[1][x, 32] * 255.0) + 10;
                    byte[] seen = EffectFixtures.Read(target, x, 32);
                    if (System.Math.Abs(seen[1] - expected) > 3)
                        wrong.Add("column " + x + ": " + seen[1] + ", expected " + expected);
                }
                Assert.IsTrue(lit, "the ray shows shafts");
                Assert.IsEmpty(wrong, string.Join("\n", wrong.ToArray()));
                Assert.AreEqual(DepthTextureMode.Depth, view.Camera.depthTextureMode & DepthTextureMode.Depth);
            }
        }

        [Test]
        public void ALightBehindTheCameraLeavesTheSourceInBothBlends()
        {
            foreach (int blend in new[] { 0, 1 })
            {
                RenderTexture target = new RenderTexture(64, 64, 24);
                using (EffectCamera view = Scene(target))
                {
                    LightShaftsEffect effect = ShippedEffect(view, new Vector3(0, 0, -20));
                    effect.shaftsBlendMode = blend;
                    effect.enabled = false;
                    int[] points = { 32, 32, 15, 32, 50, 32 };
                    TestHost.DrivenFrameLoop(1, 0.02f);
                    byte[][] plain = new byte[3][];
                    for (int i = 0; i < 3; ++i)
                        plain[i] = EffectFixtures.Read(target, points[2 * i], points[2 * i + 1]);
                    effect.enabled = true;
                    TestHost.DrivenFrameLoop(2, 0.02f);
                    for (int i = 0; i < 3; ++i)
                        EffectFixtures.ExpectRGB(EffectFixtures.Read(target, points[2 * i], points[2 * i + 1]), plain[i][0],
                                                 plain[i][1], plain[i][2], "point " + i + ", blend " + blend);
                    Assert.Greater((int)plain[0][1], 200, "the white square");
                }
            }
        }
    }
}
