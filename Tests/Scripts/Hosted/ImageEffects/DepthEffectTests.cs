using System.Linq;
using Nerra.Tests.Host;
using NerraEngine;
using NUnit.Framework;

namespace Nerra.Tests.GameScripts.ImageEffects
{
    // The depth pass effect and the depth-and-normals filter with their shipped shaders (formulas in
    // Shaders/DepthPass.shader and Shaders/DepthNormalsFilter.shader), run by a camera rendering a 64 x 48
    // texture filled by a quad of s = (0.8, 0.4, 0.2) at depth d = 0.45.
    [TestFixture]
    public class DepthEffectTests
    {
        static readonly Color Quad = new Color(0.8f, 0.4f, 0.2f, 1);

        static byte[] RunOnce(EffectCamera view, RenderTexture target)
        {
            view.Quad(0, 0, Quad, 20);
            // The first frame's check turns the depth texture on; the second renders with it.
            TestHost.DrivenFrameLoop(2, 0.02f);
            return EffectFixtures.Read(target, 32, 24);
        }

        // group, variant, range, strength, shift; expected r g b. c = clamp(d range, 0, 1).
        static readonly object[][] DepthPassCases = {
            new object[] { 1, 0, 2.0f, 0.5f, 0, 112, 56, 28 },      // pass 2: s (1 - 0.5 * 0.9)
            new object[] { 1, 5, 2.0f, 0.5f, 0, 255, 217, 166 },    // pass 3: s + 0.45
            new object[] { 2, 0, 2.0f, 0.5f, 0, 230, 230, 230 },    // pass 4: c = 0.9
            new object[] { 2, 1, 2.0f, 0.5f, 0, 204, 102, 115 },    // pass 5: (s.r, s.g, 0.45)
            new object[] { 0, 0, 2.0f, 0.5f, 0, 115, 115, 115 },    // pass 0: d
            new object[] { 1, 0, -3.0f, 0.5f, 0, 204, 102, 51 },    // range sent as 0: s unchanged
            new object[] { 1, 0, float.NaN, 0.5f, 0, 204, 102, 51 },
            // pass 2 into a 16 x 12 buffer, then pass 6: ((0.8 + 0.44) / 2, 16, 12).
            new object[] { 1, 0, 2.0f, 0.5f, 2, 158, 16, 12 },
            // shift 3: an 8 x 6 buffer.
            new object[] { 1, 0, 2.0f, 0.5f, 3, 158, 8, 6 },
        };

        [Test]
        public void TheDepthPassRunsThePassOfItsGroupAndVariant()
        {
            System.Collections.Generic.List<string> wrong = new System.Collections.Generic.List<string>();
            foreach (object[] row in DepthPassCases)
            {
                string what = "group " + row[0] + ", variant " + row[1] + ", range " + row[2] + ", shift " + row[4];
                RenderTexture target = new RenderTexture(64, 48, 24);
                using (EffectCamera view = new EffectCamera(target))
                {
                    DepthPassEffect effect = (DepthPassEffect)view.Camera.gameObject.AddComponent(typeof(DepthPassEffect));
                    effect.mainShader = Shader.Find("Hidden/DepthPass");
                    Assert.IsNotNull(effect.mainShader, "the sample data's depth pass shader");
                    effect.passGroup = (int)row[0];
                    effect.passVariant = (int)row[1];
                    effect.depthRange = (float)row[2];
                    effect.depthStrength = (float)row[3];
                    effect.downsampleShift = (int)row[4];
                    int taken = TestGraphics.TemporariesTaken();
                    byte[] seen = RunOnce(view, target);
                    EffectFixtures.CheckRGB(seen, (int)row[5], (int)row[6], (int)row[7], what, wrong);
                    Assert.AreEqual(taken, TestGraphics.TemporariesTaken(), what + ": the work buffer handed back");
                    Assert.AreEqual(DepthTextureMode.Depth, view.Camera.depthTextureMode & DepthTextureMode.Depth, what);
                    Assert.IsTrue(((float)row[2]).Equals(effect.depthRange), what + ": the setting kept");
                }
            }
            Assert.IsEmpty(wrong, string.Join("\n", wrong.ToArray()));
        }

        [Test]
        public void TheDepthPassDefaultsRunPassTwoAtFullSize()
        {
            DepthPassEffect effect = (DepthPassEffect)new GameObject("Defaults").AddComponent(typeof(DepthPassEffect));
            try
            {
                Assert.AreEqual(0, effect.passVariant);
                Assert.AreEqual(1, effect.passGroup);
                Assert.AreEqual(1.0f, effect.depthStrength);
                Assert.AreEqual(5.0f, effect.depthRange);
                Assert.AreEqual(0, effect.downsampleShift);
            }
            finally
            {
                NerraEngine.Object.DestroyImmediate(effect.gameObject);
            }
        }

        // sensitivity y, A, B, C, D, colour k, pass; expected. Pass 3: mix(s C, k, clamp(d S.y B, 0, 1) A) + D.
        static readonly object[][] FilterCases = {
            new object[] { 3, 2.0f, 0.5f, 1.0f, 1.0f, 0.1f, 138, 196, 122 },   // t = 0.45
            new object[] { 3, 2.0f, 0.5f, 1.0f, 0.5f, 0.1f, 82, 168, 108 },    // s halved first
            new object[] { 3, 1.0f, 1.0f, 2.0f, 1.0f, 0.0f, 20, 240, 143 },    // t = 0.9
            new object[] { 2, 2.0f, 0.5f, 1.0f, 1.0f, 0.1f, 115, 115, 115 },   // pass 2: clamp(d S.x) with S.x 1
        };

        [Test]
        public void TheFilterRunsItsPassWithTheHandedOverValues()
        {
            System.Collections.Generic.List<string> wrong = new System.Collections.Generic.List<string>();
            foreach (object[] row in FilterCases)
            {
                string what = "pass " + row[0] + ", C " + row[4];
                RenderTexture target = new RenderTexture(64, 48, 24);
                using (EffectCamera view = new EffectCamera(target))
                {
                    DepthNormalsFilterEffect effect = (DepthNormalsFilterEffect)view.Camera.gameObject.AddComponent(
                        typeof(DepthNormalsFilterEffect));
                    effect.mainShader = Shader.Find("Hidden/DepthNormalsFilter");
                    Assert.IsNotNull(effect.mainShader, "the sample data's filter shader");
                    effect.filterPass = (int)row[0];
                    effect.sensitivityY = (float)row[1];
                    effect.filterScalarA = (float)row[2];
                    effect.filterScalarB = (float)row[3];
                    effect.filterScalarC = (float)row[4];
                    effect.filterScalarD = (float)row[5];
                    effect.filterColour = new Color(0, 1, 0.6f, 1);
                    EffectFixtures.CheckRGB(RunOnce(view, target), (int)row[6], (int)row[7], (int)row[8], what, wrong);
                }
            }
            Assert.IsEmpty(wrong, string.Join("\n", wrong.ToArray()));
        }

        [Test]
        public void TheFilterOnlyAddsTheDepthTextureKindsItsPassNeeds()
        {
            GameObject holder = new GameObject("Filter holder");
            try
            {
                Camera camera = (Camera)holder.AddComponent(typeof(Camera));
                camera.enabled = false;
                DepthNormalsFilterEffect effect = (DepthNormalsFilterEffect)holder.AddComponent(
                    typeof(DepthNormalsFilterEffect));
                effect.mainShader = Shader.Find("Hidden/DepthNormalsFilter");
                Assert.AreEqual(DepthTextureMode.Depth, camera.depthTextureMode, "pass 3 on enable: depth");
                // Pass 1 on enable: depth and normals; the first check adds depth.
                camera.depthTextureMode = DepthTextureMode.None;
                effect.filterPass = 1;
                effect.enabled = false;
                effect.enabled = true;
                Assert.AreEqual(DepthTextureMode.DepthNormals, camera.depthTextureMode);
                Assert.IsTrue(effect.ValidateResources());
                Assert.AreEqual(DepthTextureMode.Depth | DepthTextureMode.DepthNormals, camera.depthTextureMode);
                // 3, then 0 while running: the next check asks for depth and normals once.
                effect.filterPass = 3;
                effect.ValidateResources();
                camera.depthTextureMode = DepthTextureMode.None;
                effect.filterPass = 0;
                effect.ValidateResources();
                Assert.AreEqual(DepthTextureMode.Depth | DepthTextureMode.DepthNormals, camera.depthTextureMode);
                camera.depthTextureMode = DepthTextureMode.None;
                effect.ValidateResources();
                Assert.AreEqual(DepthTextureMode.Depth, camera.depthTextureMode, "0 recorded: not asked again");
            }
            finally
            {
                NerraEngine.Object.DestroyImmediate(holder);
            }
        }

        // "Start" runs the base's resource check, which a missing shader fails; the filter's own "Start" runs none.
        [Test]
        public void OnlyTheBaseStartChecksResources()
        {
            object[][] cases = {
                new object[] { typeof(TextureOverlayEffect), false },
                new object[] { typeof(DepthPassEffect), false },
                new object[] { typeof(DepthNormalsFilterEffect), true },
            };
            foreach (object[] row in cases)
            {
                GameObject holder = new GameObject("Start holder");
                try
                {
                    ((Camera)holder.AddComponent(typeof(Camera))).enabled = false;
                    MonoBehaviour effect = (MonoBehaviour)holder.AddComponent((System.Type)row[0]);
                    TestHost.BeginLogCapture();
                    TestHost.DrivenFrameLoop(1, 0.02f);
                    string[] logged = TestHost.EndLogCapture();
                    Assert.AreEqual((bool)row[1], effect.enabled, row[0] + ": " + string.Join("\n", logged));
                    Assert.AreEqual((bool)row[1] ? 0 : 1, logged.Count(line => line.Contains("A shader is missing")),
                        row[0] + ": " + string.Join("\n", logged));
                }
                finally
                {
                    NerraEngine.Object.DestroyImmediate(holder);
                }
            }
        }
    }
}
