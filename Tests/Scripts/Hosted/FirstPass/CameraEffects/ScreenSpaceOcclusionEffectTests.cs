using System.Collections.Generic;
using Nerra.Tests.GameScripts.ImageEffects;
using Nerra.Tests.Host;
using NerraEngine;
using NUnit.Framework;

namespace Nerra.Tests.GameScripts.FirstPass.CameraEffects
{
    // The screen-space occlusion with the shipped shader (formulas in Shaders/ScreenSpaceOcclusion.shader),
    // rendered into a 64 x 64 target by a perspective camera at z = -10 looking along +z (field of view 60,
    // near 1, far 21): a wall at z = 0, or a hollow of two planes meeting at x = 0, z = 0 (z = -|x|).
    [TestFixture]
    public class ScreenSpaceOcclusionEffectTests
    {
        static readonly Color Surface = new Color(0.8f, 0.6f, 0.4f, 1);
        const double Tangent = 0.57735026918962573;
        const double Far = 21.0;
        GameObject holder;

        [TearDown]
        public void DestroyMade()
        {
            if (holder != null)
                NerraEngine.Object.DestroyImmediate(holder);
            RenderTexture.active = null;
        }

        static ScreenSpaceOcclusionEffect AddEffect(GameObject on)
        {
            ScreenSpaceOcclusionEffect effect =
                (ScreenSpaceOcclusionEffect)on.AddComponent(typeof(ScreenSpaceOcclusionEffect));
            effect.occlusionShader = CameraEffectFixtures.Shipped("Hidden/ScreenSpaceOcclusion");
            return effect;
        }

        // A plane of side 40 through the origin, turned by yaw degrees about y, its normal toward the camera.
        static void Plane(EffectCamera view, float x, float z, float yaw)
        {
            GameObject quad = view.Quad(x, z, Surface, 40.0f);
            quad.transform.rotation = Quaternion.Euler(0, yaw, 0);
            Mesh mesh = ((MeshFilter)quad.GetComponent(typeof(MeshFilter))).mesh;
            mesh.normals = new[] { new Vector3(0, 0, -1), new Vector3(0, 0, -1), new Vector3(0, 0, -1), new Vector3(0, 0, -1) };
        }

        static EffectCamera Scene(RenderTexture target, bool crease)
        {
            EffectCamera view = new EffectCamera(target);
            view.Camera.orthographic = false;
            view.Camera.fieldOfView = 60;
            if (!crease)
                Plane(view, 0, 0, 0);
            else
            {
                float h = 10.0f * 0.70710678f;
                Plane(view, h, -h, 45);
                Plane(view, -h, -h, -45);
            }
            return view;
        }

        // The depth-normals texel (i, j) as the camera stores it: depth / far and the normal, its encoding
        // rounded to bytes.
        static void Texel(int i, int j, bool crease, out double depth01, out double[] normal)
        {
            i = System.Math.Min(63, System.Math.Max(0, i));
            j = System.Math.Min(63, System.Math.Max(0, j));
            double dx = ((i + 0.5) / 32.0 - 1.0) * Tangent;
            double eye = crease ? 10.0 / (1.0 + System.Math.Abs(dx)) : 10.0;
            depth01 = eye / Far;
            double[] n = !crease ? new[] { 0.0, 0.0, 1.0 } : dx > 0 ? new[] { -0.70710678, 0.0, 0.70710678 } : new[] { 0.70710678, 0.0, 0.70710678 };
            double ex = System.Math.Round((n[0] / (n[2] + 1.0) / 1.7777 * 0.5 + 0.5) * 255.0) / 255.0;
            double ey = System.Math.Round((n[1] / (n[2] + 1.0) / 1.7777 * 0.5 + 0.5) * 255.0) / 255.0;
            double nx = ex * 3.5554 - 1.7777, ny = ey * 3.5554 - 1.7777;
            double g = 2.0 / (nx * nx + ny * ny + 1.0);
            normal = new[] { g * nx, g * ny, g - 1.0 };
        }

        static double[] View(double u, double v, double depth01, double fx, double fy)
        {
            return new[] { (2 * u - 1) * fx * depth01, (2 * v - 1) * fy * depth01, -depth01 * Far };
        }

        // Pass `level` at the pixel (i, j) of a 64 x 64 occlusion image, without noise (t = 0).
        static double Occlusion(int i, int j, bool crease, int level, double radius, double near, double falloff, double strength)
        {
            int count = 4 + 4 * level;
            double fy = Tangent * Far, fx = fy;
            double u = (i + 0.5) / 64.0, v = (j + 0.5) / 64.0, depth;
            double[] n;
            Texel(i, j, crease, out depth, out n);
            double[] c = View(u, v, depth, fx, fy);
            double rx = radius / (2.0 * depth * fx), ry = radius / (2.0 * depth * fy), sum = 0;
            for (int k = 0; k < count; ++k)
            {
                double a = 2 * System.Math.PI * (k + 0.5) / count, s = (k + 1.0) / count;
                double pu = u + System.Math.Cos(a) * rx * s, pv = v + System.Math.Sin(a) * ry * s, sampled;
                double[] unused;
                Texel((int)System.Math.Floor(pu * 64.0), (int)System.Math.Floor(pv * 64.0), crease, out sampled, out unused);
                double[] p = View(pu, pv, sampled, fx, fy);
                double x = p[0] - c[0], y = p[1] - c[1], z = p[2] - c[2], span = System.Math.Sqrt(x * x + y * y + z * z);
                if (span > 0)
                    sum += System.Math.Max(0, (n[0] * x + n[1] * y + n[2] * z) / span - near) *
                           System.Math.Min(1, System.Math.Max(0, 1 - span / falloff / (2 * radius)));
            }
            return System.Math.Min(1, System.Math.Max(0, 1 - strength * sum / count));
        }

        [Test]
        public void TheDefaultsAndTheSampleLevels()
        {
            ScreenSpaceOcclusionEffect effect = CameraEffectFixtures.Make<ScreenSpaceOcclusionEffect>(out holder);
            Assert.AreEqual(new[] { 0, 1, 2 }, new[] { (int)OcclusionSampleLevel.Low, (int)OcclusionSampleLevel.Medium,
                                                       (int)OcclusionSampleLevel.High });
            Assert.AreEqual(OcclusionSampleLevel.Medium, effect.sampleLevel);
            float[] seen = { effect.sampleRadius, effect.strength, effect.blurSize, effect.downscale, effect.falloff, effect.nearLimit };
            CollectionAssert.AreEqual(new[] { 0.4f, 1.5f, 2, 2, 1.0f, 0.01f }, seen);
            Assert.IsFalse(effect.usable);
        }

        [Test]
        public void EnableAddsTheDepthAndNormalsFlagKeepingTheOthers()
        {
            holder = new GameObject("Occlusion holder");
            Camera camera = (Camera)holder.AddComponent(typeof(Camera));
            camera.enabled = false;
            camera.depthTextureMode = DepthTextureMode.Depth;
            AddEffect(holder);
            Assert.AreEqual(DepthTextureMode.Depth | DepthTextureMode.DepthNormals, camera.depthTextureMode);
        }

        // Exactly five passes; the depth format and image effects are needed.
        [Test]
        public void StartSetsUsableOnlyWithFivePassesOnACapableDevice()
        {
            int[] counts = { 4, 6 };
            foreach (int count in counts)
            {
                ScreenSpaceOcclusionEffect effect = CameraEffectFixtures.Make<ScreenSpaceOcclusionEffect>(out holder);
                string[] passes = new string[count];
                for (int i = 0; i < count; ++i)
                    passes[i] = "vec4(1.0)";
                effect.occlusionShader = EffectFixtures.Passes("Test/Occlusion" + count, "", "", passes);
                CameraEffectFixtures.Send(effect, "Start");
                Assert.IsFalse(effect.usable, count + " passes");
                Assert.IsFalse(effect.enabled, count + " passes");
                NerraEngine.Object.DestroyImmediate(holder);
            }
            for (int variant = 0; variant < 4; ++variant)
            {
                ScreenSpaceOcclusionEffect effect = CameraEffectFixtures.Make<ScreenSpaceOcclusionEffect>(out holder);
                effect.occlusionShader = variant == 2 ? null : variant == 3 ? EffectFixtures.Unsupported() :
                    CameraEffectFixtures.Shipped("Hidden/ScreenSpaceOcclusion");
                bool depth = variant == 1 ? TestGraphics.SetRenderTextureFormatSupported(1, false) : true;
                try
                {
                    CameraEffectFixtures.Send(effect, "Start");
                }
                finally
                {
                    if (variant == 1)
                        TestGraphics.SetRenderTextureFormatSupported(1, depth);
                }
                Assert.AreEqual(variant == 0, effect.usable, "variant " + variant);
                Assert.AreEqual(variant == 0, effect.enabled, "variant " + variant);
                NerraEngine.Object.DestroyImmediate(holder);
            }
        }

        // Pass 3 across then down, pass 4 the product, each run alone on known occlusion images.
        [Test]
        public void TheBlurAndCombinePassesGiveTheirFormulas()
        {
            ScreenSpaceOcclusionEffect effect = CameraEffectFixtures.Make<ScreenSpaceOcclusionEffect>(out holder);
            effect.occlusionShader = CameraEffectFixtures.Shipped("Hidden/ScreenSpaceOcclusion");
            CameraEffectFixtures.Send(effect, "Start");
            Material material = effect.occlusionMaterial;
            Assert.AreEqual(13, TestHost.HideFlagsOf(material), "hidden and not saved");
            Texture2D stripes = new Texture2D(8, 8, TextureFormat.RGBA32, false);
            stripes.filterMode = FilterMode.Point;
            for (int y = 0; y < 8; ++y)
                for (int x = 0; x < 8; ++x)
                    stripes.SetPixel(x, y, x == 4 ? new Color(1, 1, 1, 1) : new Color(0.2f, 0.2f, 0.2f, 1));
            stripes.Apply();
            material.SetTexture(CameraEffectProperties.Occlusion, stripes);
            material.SetVector(CameraEffectProperties.BlurOffset, new Vector4(1.0f / 8.0f, 0, 0, 0));
            RenderTexture blurred = EffectFixtures.Filled(8, 8, new Color(1, 0, 1, 1));
            Graphics.Blit(null, blurred, material, 3);
            int[] expected = { 51, 51, 51, 102, 153, 102, 51, 51 };
            for (int x = 0; x < 8; ++x)
                EffectFixtures.ExpectRGB(EffectFixtures.Read(blurred, x, 3), expected[x], expected[x], expected[x], "blurred column " + x);
            material.SetTexture(CameraEffectProperties.Occlusion, stripes);
            RenderTexture combined = EffectFixtures.Filled(8, 8, new Color(1, 0, 1, 1));
            Graphics.Blit(EffectFixtures.Filled(8, 8, Surface), combined, material, 4);
            EffectFixtures.ExpectRGB(EffectFixtures.Read(combined, 4, 2), 204, 153, 102, "unoccluded");
            EffectFixtures.ExpectRGB(EffectFixtures.Read(combined, 1, 2), 41, 31, 20, "occluded to 0.2");
        }

        // The hollow darkens along its crease as each sample set's pass says, with blurSize 0 only that pass
        // and the combine running at full size; the wall, with the defaults, keeps its colour.
        [Test]
        public void ACreaseDarkensByTheWorkedAmountAndAFlatWallKeepsItsColour()
        {
            var wrong = new List<string>();
            int[] columns = { 31, 32, 29, 35, 25, 40, 10 };
            for (int level = 0; level < 3; ++level)
            {
                RenderTexture target = new RenderTexture(64, 64, 16);
                using (EffectCamera view = Scene(target, true))
                {
                    // The picture without the effect first.
                    TestHost.DrivenFrameLoop(1, 0.02f);
                    byte[][] plain = new byte[columns.Length][];
                    for (int c = 0; c < columns.Length; ++c)
                        plain[c] = EffectFixtures.Read(target, columns[c], 30);
                    ScreenSpaceOcclusionEffect effect = AddEffect(view.Camera.gameObject);
                    effect.sampleLevel = (OcclusionSampleLevel)level;
                    effect.blurSize = 0;
                    effect.downscale = 0;
                    effect.sampleRadius = 1.0f;
                    effect.strength = 2.0f;
                    TestHost.DrivenFrameLoop(1, 0.02f);
                    Assert.AreEqual(1, effect.downscale, "0 is taken as 1");
                    for (int c = 0; c < columns.Length; ++c)
                    {
                        int i = columns[c];
                        double o = CameraEffectFixtures.Byte(Occlusion(i, 30, true, level, 1.0, 0.01, 1.0, 2.0)) / 255.0;
                        EffectFixtures.CheckRGB(EffectFixtures.Read(target, i, 30), CameraEffectFixtures.Byte(plain[c][0] * o / 255.0),
                            CameraEffectFixtures.Byte(plain[c][1] * o / 255.0), CameraEffectFixtures.Byte(plain[c][2] * o / 255.0),
                            "level " + level + ", column " + i + " (occlusion " + o + ", plain " + plain[c][0] + " " +
                            plain[c][1] + " " + plain[c][2] + ")", wrong);
                    }
                    if (level == 1)
                        Assert.Less(Occlusion(31, 30, true, 1, 1.0, 0.01, 1.0, 2.0), 0.8, "the crease darkens");
                }
            }
            RenderTexture wall = new RenderTexture(64, 64, 16);
            using (EffectCamera view = Scene(wall, false))
            {
                AddEffect(view.Camera.gameObject);
                TestHost.DrivenFrameLoop(1, 0.02f);
                foreach (int i in new[] { 32, 5, 58 })
                    EffectFixtures.CheckRGB(EffectFixtures.Read(wall, i, 20), 204, 153, 102, "the wall at column " + i, wrong);
            }
            Assert.IsEmpty(wrong, string.Join("\n", wrong.ToArray()));
        }

        // Not usable (no start yet) at render: it disables itself and the frame still shows, unchanged.
        [Test]
        public void AtRenderAnUnusableEffectDisablesAndPassesTheImage()
        {
            ScreenSpaceOcclusionEffect effect = CameraEffectFixtures.Make<ScreenSpaceOcclusionEffect>(out holder);
            effect.occlusionShader = CameraEffectFixtures.Shipped("Hidden/ScreenSpaceOcclusion");
            RenderTexture destination = EffectFixtures.Filled(8, 8, new Color(1, 0, 1, 1));
            EffectFixtures.RenderImage(effect, EffectFixtures.Filled(8, 8, Surface), destination);
            Assert.IsFalse(effect.enabled);
            EffectFixtures.ExpectRGB(EffectFixtures.Read(destination, 4, 4), 204, 153, 102, "the image unchanged");
        }

        [Test]
        public void TinySourcesTakeOneTexelTemporariesAndWriteTheDestination()
        {
            ScreenSpaceOcclusionEffect effect = CameraEffectFixtures.Make<ScreenSpaceOcclusionEffect>(out holder);
            effect.occlusionShader = CameraEffectFixtures.Shipped("Hidden/ScreenSpaceOcclusion");
            CameraEffectFixtures.Send(effect, "Start");
            foreach (int side in new[] { 2, 1 })
                foreach (int blur in new[] { 0, 2 })
                {
                    effect.blurSize = blur;
                    effect.downscale = 4;
                    RenderTexture destination = EffectFixtures.Filled(side, side, new Color(1, 0, 1, 1));
                    int taken = TestGraphics.TemporariesTaken();
                    EffectFixtures.RenderImage(effect, EffectFixtures.Filled(side, side, new Color(0.4f, 0.4f, 0.4f, 1)), destination);
                    Assert.AreEqual(taken, TestGraphics.TemporariesTaken(), "all released");
                    byte[] seen = EffectFixtures.Read(destination, 0, 0);
                    Assert.IsFalse(seen[0] == 255 && seen[1] == 0 && seen[2] == 255, side + " x " + side + ", blur " + blur + ": written");
                }
        }

        // Through the filter chain with the defaults: the wall in a new colour each frame keeps it.
        [Test]
        public void TheCameraImageOfAWallKeepsItsColourEachFrame()
        {
            RenderTexture target = new RenderTexture(64, 64, 16);
            using (EffectCamera view = Scene(target, false))
            {
                AddEffect(view.Camera.gameObject);
                GameObject quad = GameObject.Find("Quad");
                Color[] colours = { Surface, new Color(0.2f, 0.4f, 0.6f, 1), new Color(1, 1, 1, 1) };
                for (int frame = 0; frame < 3; ++frame)
                {
                    CameraEffectFixtures.SetColor(quad, colours[frame]);
                    TestHost.DrivenFrameLoop(1, 0.02f);
                    EffectFixtures.ExpectRGB(EffectFixtures.Read(target, 32, 32), CameraEffectFixtures.Byte(colours[frame].r),
                        CameraEffectFixtures.Byte(colours[frame].g), CameraEffectFixtures.Byte(colours[frame].b), "frame " + frame);
                }
            }
        }
    }
}
