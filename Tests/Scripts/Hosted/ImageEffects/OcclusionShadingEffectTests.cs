using System.Collections.Generic;
using Nerra.Tests.Host;
using NerraEngine;
using NUnit.Framework;

namespace Nerra.Tests.GameScripts.ImageEffects
{
    // The occlusion shading with its shipped shader (formula in Shaders/OcclusionShading.shader) on a 64 x 64
    // screen and target: a perspective camera at z = -10 looking along +z (field of view 60, near 1, far 21).
    [TestFixture]
    public class OcclusionShadingEffectTests
    {
        static readonly Color Surface = new Color(0.8f, 0.6f, 0.4f, 1);
        const float Tangent = 0.57735026f;
        const float Side = 8.0f;

        // The eye depth at the pixel's centre of a hollow of two quads meeting at x = 0, z = 0 at 90 degrees
        // (z = -|x|), the far plane beyond them; or of a wall at z = 0.
        static double EyeDepth(int i, int j, bool crease)
        {
            double dx = ((i + 0.5) / 32.0 - 1.0) * Tangent, dy = ((j + 0.5) / 32.0 - 1.0) * Tangent;
            if (!crease)
                return 10.0;
            double k = 10.0 / (1.0 + System.Math.Abs(dx));
            bool inside = System.Math.Abs(k * dx) <= Side * 0.7071 && System.Math.Abs(k * dy) <= Side * 0.5;
            return inside ? k : 21.0;
        }

        // The occlusion pass worked here from the geometry, as the shader's formula says.
        static double Visibility(int i, int j, bool crease, Vector4 c, float radius, float intensity, float power)
        {
            double depth = EyeDepth(i, j, crease);
            double n = System.Math.Max(1.0, System.Math.Floor(radius * 64.0 / (2.0 * depth * Tangent) + 0.5));
            int step = (int)n;
            double[] centre = Position(i, j, depth, c);
            double a = 0;
            for (int axis = 0; axis < 2; ++axis)
            {
                double sum = 0;
                for (int sign = -1; sign <= 1; sign += 2)
                {
                    int si = axis == 0 ? i + sign * step : i, sj = axis == 1 ? j + sign * step : j;
                    double sampled = EyeDepth(si, sj, crease);
                    double[] p = Position(si, sj, sampled, c);
                    double span = 0;
                    for (int k = 0; k < 3; ++k)
                        span += (p[k] - centre[k]) * (p[k] - centre[k]);
                    if (span <= 4.0 * radius * radius && span > 0.0)
                        sum += (depth - sampled) / System.Math.Sqrt(span);
                }
                a += System.Math.Max(0.0, sum);
            }
            double o = System.Math.Min(1.0, System.Math.Max(0.0, intensity * a * 0.5));
            return System.Math.Pow(1.0 - o, power);
        }

        static double[] Position(int i, int j, double depth, Vector4 c)
        {
            return new[] { ((i + 0.5) * c.x + c.z) * depth, ((j + 0.5) * c.y + c.w) * depth, depth };
        }

        static double Byte(double v)
        {
            return System.Math.Round(System.Math.Min(1.0, System.Math.Max(0.0, v)) * 255.0) / 255.0;
        }

        // The stored occlusion image at (i, j), after the blur passes (1 2 1 across, then down, each stored in
        // bytes), worked over the window the passes reach.
        static double Stored(int i, int j, bool crease, Vector4 c, float radius, float intensity, float power, int blurs)
        {
            int reach = blurs, size = 2 * reach + 1;
            double[,] image = new double[size, size];
            for (int b = 0; b < size; ++b)
                for (int a = 0; a < size; ++a)
                    image[a, b] = Byte(Visibility(i + a - reach, j + b - reach, crease, c, radius, intensity, power));
            double[] w = { 0.25, 0.5, 0.25 };
            for (int pass = 0; pass < blurs; ++pass)
            {
                for (int axis = 0; axis < 2; ++axis)
                {
                    double[,] next = new double[size, size];
                    for (int b = 0; b < size; ++b)
                        for (int a = 0; a < size; ++a)
                        {
                            double sum = 0;
                            for (int k = -1; k <= 1; ++k)
                            {
                                int sa = axis == 0 ? System.Math.Min(size - 1, System.Math.Max(0, a + k)) : a;
                                int sb = axis == 1 ? System.Math.Min(size - 1, System.Math.Max(0, b + k)) : b;
                                sum += w[k + 1] * image[sa, sb];
                            }
                            next[a, b] = Byte(sum);
                        }
                    image = next;
                }
            }
            return image[reach, reach];
        }

        static void Hollow(EffectCamera view)
        {
            float h = Side * 0.5f * 0.70710678f;
            view.Quad(h, -h, Surface, Side).transform.rotation = Quaternion.Euler(0, 45, 0);
            view.Quad(-h, -h, Surface, Side).transform.rotation = Quaternion.Euler(0, -45, 0);
        }

        static OcclusionShadingEffect AddEffect(Camera camera)
        {
            OcclusionShadingEffect effect =
                (OcclusionShadingEffect)camera.gameObject.AddComponent(typeof(OcclusionShadingEffect));
            effect.mainShader = Shader.Find("Hidden/OcclusionShading");
            Assert.IsNotNull(effect.mainShader, "the sample data's occlusion shader");
            return effect;
        }

        [Test]
        public void AWallComposesToTheSourceAndAHollowDarkensByTheShadersAmount()
        {
            int width = Screen.width, height = Screen.height;
            List<string> wrong = new List<string>();
            int[] columns = { 24, 28, 29, 30, 31, 32, 33, 34, 35, 39 };
            int[] rows = { 20, 32 };
            // crease?, blur passes, radius, intensity, power.
            object[][] cases = {
                new object[] { false, 1, 0.5f, 1.0f, 1.25f },
                new object[] { true, 0, 0.5f, 0.5f, 1.25f },
                new object[] { true, 1, 0.5f, 0.5f, 1.25f },
                new object[] { true, 2, 0.8f, 1.0f, 2.0f },
            };
            try
            {
                TestGraphics.ResizeMainSurface(64, 64);
                foreach (object[] c in cases)
                {
                    bool crease = (bool)c[0];
                    int blurs = (int)c[1];
                    float radius = (float)c[2], intensity = (float)c[3], power = (float)c[4];
                    RenderTexture target = new RenderTexture(64, 64, 24);
                    using (EffectCamera view = new EffectCamera(target))
                    {
                        view.Camera.orthographic = false;
                        view.Camera.fieldOfView = 60.0f;
                        if (crease)
                            Hollow(view);
                        else
                            view.Quad(0, 0, Surface, 40);
                        OcclusionShadingEffect effect = AddEffect(view.Camera);
                        effect.blurPasses = blurs;
                        effect.sampleRadius = radius;
                        effect.occlusionIntensity = intensity;
                        effect.occlusionParam = power;
                        // The first frame's check turns the depth texture on; the second renders with it.
                        TestHost.DrivenFrameLoop(2, 0.02f);
                        Vector4 rays = OcclusionShadingEffect.ViewRayConstants(view.Camera.projectionMatrix, 64, 64);
                        string what = (crease ? "hollow" : "wall") + ", " + blurs + " blurs";
                        double least = 1.0;
                        foreach (int j in rows)
                        {
                            foreach (int i in columns)
                            {
                                double v = Stored(i, j, crease, rays, radius, intensity, power, blurs);
                                least = System.Math.Min(least, v);
                                EffectFixtures.CheckRGB(EffectFixtures.Read(target, i, j),
                                                        (int)System.Math.Round(Surface.r * v * 255),
                                                        (int)System.Math.Round(Surface.g * v * 255),
                                                        (int)System.Math.Round(Surface.b * v * 255),
                                                        what + " at " + i + ", " + j, wrong);
                            }
                        }
                        // The model itself darkens the hollow (and leaves the wall alone).
                        if (crease)
                            Assert.Less(least, 0.8, what);
                        else
                            Assert.AreEqual(1.0, least, what);
                    }
                }
            }
            finally
            {
                TestGraphics.ResizeMainSurface(width, height);
            }
            Assert.IsEmpty(wrong, string.Join("\n", wrong.ToArray()));
        }

        // Each pass reports the size of what it reads: the occlusion pass's source, the upsampling pass's
        // (the reduced image) and the composite's occlusion image, less offsets, in bytes.
        const string SizeUniforms = "uniform sampler2D _MainTex; uniform highp vec4 _MainTex_TexelSize;\n" +
            "uniform sampler2D _OcclusionTex; uniform highp vec4 _OcclusionTex_TexelSize;";

        [Test]
        public void TheOcclusionImageIsShiftedDownThenBroughtBackToTheSourceSize()
        {
            Shader sizes = EffectFixtures.Passes("Test/OcclusionSizes", SizeUniforms, "",
                "vec4(0.0, 0.0, 0.0, 1.0)",
                "TEX(_MainTex, uv)",
                "vec4((1.0 / _OcclusionTex_TexelSize.x - 900.0) / 255.0, (1.0 / _OcclusionTex_TexelSize.y - 500.0) / 255.0," +
                " TEX(_OcclusionTex, uv).b, TEX(_OcclusionTex, uv).a)",
                "vec4(1.0)",
                "vec4(0.0, 0.0, (1.0 / _MainTex_TexelSize.x - 400.0) / 255.0, (1.0 / _MainTex_TexelSize.y - 200.0) / 255.0)");
            // shift, blur passes, then the composite's r g b a: the final image is 1001 x 601 (101, 101) every
            // time; b a = 100 100 when the reduced image was 500 x 300, 0 255 when no upsampling ran.
            int[][] cases = {
                new[] { 1, 0, 101, 101, 100, 100 },
                new[] { 1, 1, 101, 101, 100, 100 },
                new[] { 0, 1, 101, 101, 0, 255 },
                // A negative shift works at full size; a huge one at a single pixel (1 x 1: 0 0).
                new[] { -1, 0, 101, 101, 0, 255 },
                new[] { 40, 0, 101, 101, 0, 0 },
            };
            List<string> wrong = new List<string>();
            GameObject holder = new GameObject("Occlusion sizes");
            try
            {
                Camera view = (Camera)holder.AddComponent(typeof(Camera));
                view.enabled = false;
                OcclusionShadingEffect effect =
                    (OcclusionShadingEffect)holder.AddComponent(typeof(OcclusionShadingEffect));
                effect.mainShader = sizes;
                RenderTexture source = EffectFixtures.Filled(1001, 601, new Color(0.5f, 0.5f, 0.5f, 1));
                RenderTexture destination = new RenderTexture(1001, 601, 0);
                foreach (int[] c in cases)
                {
                    effect.downsampleShift = c[0];
                    effect.blurPasses = c[1];
                    EffectFixtures.RenderImage(effect, source, destination);
                    byte[] rgba = EffectFixtures.Read(destination, 500, 300);
                    string what = "shift " + c[0] + ", " + c[1] + " blurs";
                    EffectFixtures.CheckRGB(rgba, c[2], c[3], c[4], what, wrong);
                    if (System.Math.Abs(rgba[3] - c[5]) > 2)
                        wrong.Add(what + ": alpha " + rgba[3] + ", expected " + c[5]);
                }
            }
            finally
            {
                NerraEngine.Object.DestroyImmediate(holder);
            }
            Assert.IsEmpty(wrong, string.Join("\n", wrong.ToArray()));
        }

        [Test]
        public void TheViewRayConstantsUseTheScreenSizeNotTheTargets()
        {
            int width = Screen.width, height = Screen.height;
            try
            {
                TestGraphics.ResizeMainSurface(200, 100);
                RenderTexture target = new RenderTexture(64, 32, 24);
                using (EffectCamera view = new EffectCamera(target))
                {
                    view.Camera.orthographic = false;
                    view.Camera.fieldOfView = 50.0f;
                    view.Camera.aspect = 2.0f;
                    view.Quad(0, 0, Surface, 40);
                    OcclusionShadingEffect effect = AddEffect(view.Camera);
                    TestHost.DrivenFrameLoop(2, 0.02f);
                    Matrix4x4 p = view.Camera.projectionMatrix;
                    Assert.AreNotEqual(p[0, 0], p[1, 1]);
                    Color rays = effect.mainMaterial.GetColor("_ViewRay");
                    Assert.AreEqual(-2.0f / (200.0f * p[0, 0]), rays.r, 1e-6f);
                    Assert.AreEqual(-2.0f / (100.0f * p[1, 1]), rays.g, 1e-6f);
                    Assert.AreEqual((1.0f - p[2, 0]) / p[0, 0], rays.b, 1e-6f);
                    Assert.AreEqual((1.0f + p[2, 1]) / p[1, 1], rays.a, 1e-6f);
                }
            }
            finally
            {
                TestGraphics.ResizeMainSurface(width, height);
            }
            // The linear indices 0, 5, 2 and 6: row r, column c at r + 4 c.
            Matrix4x4 m = new Matrix4x4();
            for (int i = 0; i < 16; ++i)
                m[i] = i + 1;
            Vector4 v = OcclusionShadingEffect.ViewRayConstants(m, 10, 20);
            Assert.AreEqual(new Vector4(-2.0f / 10.0f, -2.0f / (20.0f * 6.0f), (1.0f - 3.0f) / 1.0f, (1.0f + 7.0f) / 6.0f), v);
        }

        [Test]
        public void DefaultsAndDisablingDestroysTheMaterial()
        {
            RenderTexture target = new RenderTexture(64, 64, 24);
            using (EffectCamera view = new EffectCamera(target))
            {
                view.Quad(0, 0, Surface, 40);
                OcclusionShadingEffect effect =
                    (OcclusionShadingEffect)view.Camera.gameObject.AddComponent(typeof(OcclusionShadingEffect));
                Assert.IsNull(effect.patternTexture);
                Assert.IsNull(effect.mainShader);
                Assert.IsNull(effect.mainMaterial);
                Assert.AreEqual(0.5f, effect.occlusionIntensity);
                Assert.AreEqual(0.2f, effect.sampleRadius);
                Assert.AreEqual(1, effect.blurPasses);
                Assert.AreEqual(1.25f, effect.occlusionParam);
                Assert.AreEqual(0, effect.downsampleShift);
                effect.mainShader = Shader.Find("Hidden/OcclusionShading");
                TestHost.DrivenFrameLoop(2, 0.02f);
                Assert.AreEqual(DepthTextureMode.Depth, view.Camera.depthTextureMode & DepthTextureMode.Depth);
                Material made = effect.mainMaterial;
                Assert.IsTrue(made != null, "the material made from the shader");
                effect.enabled = false;
                Assert.IsNull((object)effect.mainMaterial);
                Assert.IsTrue(made == null, "the material is destroyed");
                // Enabled again, the effect makes a new one; the wall still shows unshaded.
                effect.enabled = true;
                TestHost.DrivenFrameLoop(1, 0.02f);
                Assert.IsTrue(effect.mainMaterial != null && effect.mainMaterial != made);
                EffectFixtures.ExpectRGB(EffectFixtures.Read(target, 32, 32), 204, 153, 102, "after enabling again");
            }
        }
    }
}
