using System.Collections.Generic;
using System.Linq;
using Nerra.Tests.Host;
using NerraEngine;
using NUnit.Framework;

namespace Nerra.Tests.GameScripts.ImageEffects
{
    // The effect base class over the real device: material reuse, the device checks and their switches, the
    // log entries, and the one-texel frame read back.
    [TestFixture]
    public class ImageEffectBaseTests
    {
        readonly List<GameObject> made = new List<GameObject>();

        [TearDown]
        public void DestroyMade()
        {
            foreach (GameObject gameObject in made)
            {
                if (gameObject != null)
                    NerraEngine.Object.DestroyImmediate(gameObject);
            }
            made.Clear();
            RenderTexture.active = null;
        }

        ProbeEffect MakeEffect()
        {
            GameObject holder = new GameObject("Effect camera");
            made.Add(holder);
            Camera camera = (Camera)holder.AddComponent(typeof(Camera));
            camera.enabled = false;
            return (ProbeEffect)holder.AddComponent(typeof(ProbeEffect));
        }

        static Shader Copy(string name)
        {
            return EffectFixtures.Passes(name, "uniform sampler2D _MainTex;", "", "TEX(_MainTex, uv)");
        }

        [Test]
        public void AMaterialIsKeptForItsShaderAndMadeAnewWhenTheShaderChanges()
        {
            ProbeEffect effect = MakeEffect();
            Shader first = Copy("Test/First");
            Shader second = Copy("Test/Second");
            Material made = effect.PrepareMaterial(first, null);
            Assert.IsTrue(made, "a material for the shader");
            Assert.AreSame(first, made.shader);
            Assert.AreEqual(4, TestHost.HideFlagsOf(made), "not saved with the scene");
            Assert.AreSame(made, effect.PrepareMaterial(first, made), "kept while the shader is the same");
            Material swapped = effect.PrepareMaterial(second, made);
            Assert.AreNotSame(made, swapped);
            Assert.AreSame(second, swapped.shader);
            Assert.IsTrue(made, "the old material is left alive");
            Assert.AreSame(made, effect.CreateMaterialQuietly(first, made), "the quiet form keeps it too");
            Assert.AreNotSame(made, effect.CreateMaterialQuietly(second, made));
            Assert.IsTrue(effect.enabled);
        }

        [Test]
        public void MissingAndUnsupportedShadersSwitchOffAsEachFormSays()
        {
            // form, shader, still enabled, still supported, logged
            object[][] cases = {
                new object[] { "prepare, missing", null, false, true, "A shader is missing on the image effect" },
                new object[] { "quiet, missing", null, true, true, "A shader is missing on the image effect" },
                new object[] { "prepare, unsupported", EffectFixtures.Unsupported(), false, false,
                               "is not supported on this platform" },
                new object[] { "quiet, unsupported", EffectFixtures.Unsupported(), true, true, null },
            };
            foreach (object[] row in cases)
            {
                string what = (string)row[0];
                ProbeEffect effect = MakeEffect();
                Shader shader = (Shader)row[1];
                if (shader != null)
                    Assert.IsFalse(shader.isSupported, "the fixture's shader does not run here");
                TestHost.BeginLogCapture();
                Material result = what.StartsWith("prepare") ? effect.PrepareMaterial(shader, null)
                                                            : effect.CreateMaterialQuietly(shader, null);
                string[] logged = TestHost.EndLogCapture();
                Assert.IsNull(result, what);
                Assert.AreEqual((bool)row[2], effect.enabled, what + ": enabled");
                Assert.AreEqual((bool)row[3], effect.Supported, what + ": effectSupported");
                if (row[4] == null)
                    Assert.AreEqual(0, logged.Length, what + ": " + string.Join("\n", logged));
                else
                    Assert.AreEqual(1, logged.Count(line => line.Contains((string)row[4]) &&
                        line.Contains("Effect camera")), what + ": " + string.Join("\n", logged));
            }
        }

        [Test]
        public void DepthIsAddedToTheCameraOnlyWhenTheDeviceHasTheDepthFormat()
        {
            ProbeEffect effect = MakeEffect();
            Camera camera = effect.camera;
            camera.depthTextureMode = DepthTextureMode.DepthNormals;
            bool before = TestGraphics.SetRenderTextureFormatSupported(1, false);
            try
            {
                Assert.IsFalse(effect.VerifySupport(true), "no depth format");
                Assert.IsFalse(effect.enabled);
                Assert.IsFalse(effect.Supported);
                Assert.AreEqual(DepthTextureMode.DepthNormals, camera.depthTextureMode, "the depth mode left alone");
                Assert.IsTrue(effect.VerifySupport(false), "without depth it still runs");
            }
            finally
            {
                TestGraphics.SetRenderTextureFormatSupported(1, before);
            }
            effect.enabled = true;
            Assert.IsTrue(effect.VerifySupport(true));
            Assert.IsTrue(effect.Supported);
            Assert.AreEqual(DepthTextureMode.DepthNormals | DepthTextureMode.Depth, camera.depthTextureMode,
                "the depth bit added, the other kept");
        }

        [Test]
        public void HDRNeedsFormatTwo()
        {
            ProbeEffect effect = MakeEffect();
            bool before = TestGraphics.SetRenderTextureFormatSupported(2, false);
            try
            {
                Assert.IsFalse(effect.VerifySupport(false, true));
                Assert.IsFalse(effect.HDR);
                Assert.IsFalse(effect.enabled);
                effect.enabled = true;
                Assert.IsTrue(effect.VerifySupport(false, false), "without HDR it runs");
                TestGraphics.SetRenderTextureFormatSupported(2, true);
                Assert.IsTrue(effect.VerifySupport(false, true));
                Assert.IsTrue(effect.HDR);
            }
            finally
            {
                TestGraphics.SetRenderTextureFormatSupported(2, before);
            }
        }

        // Compute counts only from shader level 50, and then only with compute shaders.
        [Test]
        public void ComputeNeedsLevelFiftyAndComputeShaders()
        {
            int[][] cases = { new[] { 45, 1, 0 }, new[] { 50, 0, 0 }, new[] { 50, 1, 1 }, new[] { 60, 1, 1 } };
            ProbeEffect effect = MakeEffect();
            int level = TestGraphics.SetShaderLevel(30);
            bool compute = TestGraphics.SetComputeShadersSupported(false);
            try
            {
                foreach (int[] row in cases)
                {
                    TestGraphics.SetShaderLevel(row[0]);
                    TestGraphics.SetComputeShadersSupported(row[1] != 0);
                    Assert.IsTrue(effect.VerifySupport(), "level " + row[0]);
                    Assert.AreEqual(row[2] != 0, effect.IsComputeSupported(), "level " + row[0] + ", compute " + row[1]);
                }
            }
            finally
            {
                TestGraphics.SetShaderLevel(level);
                TestGraphics.SetComputeShadersSupported(compute);
            }
        }

        // The device switches later effects ask about, as scripts see them.
        [Test]
        public void TheHostsCapabilitySwitchesReachSystemInfo()
        {
            int level = TestGraphics.SetShaderLevel(50);
            bool compute = TestGraphics.SetComputeShadersSupported(true);
            bool textures3D = TestGraphics.Set3DTexturesSupported(true);
            try
            {
                Assert.AreEqual(50, SystemInfo.graphicsShaderLevel);
                Assert.IsTrue(SystemInfo.supportsComputeShaders);
                Assert.IsTrue(SystemInfo.supports3DTextures);
                TestGraphics.SetShaderLevel(30);
                TestGraphics.SetComputeShadersSupported(false);
                TestGraphics.Set3DTexturesSupported(false);
                Assert.AreEqual(30, SystemInfo.graphicsShaderLevel);
                Assert.IsFalse(SystemInfo.supportsComputeShaders);
                Assert.IsFalse(SystemInfo.supports3DTextures);
            }
            finally
            {
                TestGraphics.SetShaderLevel(level);
                TestGraphics.SetComputeShadersSupported(compute);
                TestGraphics.Set3DTexturesSupported(textures3D);
            }
        }

        [Test]
        public void ALegacyShaderIsAlwaysReportedAndAnsweredFalse()
        {
            ProbeEffect effect = MakeEffect();
            TestHost.BeginLogCapture();
            Assert.IsFalse(effect.ReportLegacyShader(Copy("Test/Legacy")), "false for a supported shader");
            Assert.IsTrue(effect.enabled, "a supported shader leaves the effect on");
            Assert.IsFalse(effect.ReportLegacyShader(EffectFixtures.Unsupported()));
            string[] logged = TestHost.EndLogCapture();
            Assert.AreEqual(2, logged.Count(line => line.Contains("is a legacy version")), string.Join("\n", logged));
            Assert.IsFalse(effect.enabled, "an unsupported one switches it off");
            Assert.IsFalse(effect.Supported);
        }

        [Test]
        public void AnEffectSwitchedOffTriesAgainWhenEnabled()
        {
            ProbeEffect effect = MakeEffect();
            effect.mainShader = EffectFixtures.Unsupported();
            Assert.IsFalse(effect.ValidateResources());
            Assert.IsFalse(effect.enabled);
            effect.mainShader = Copy("Test/Again");
            effect.enabled = true;
            Assert.IsTrue(effect.Supported, "OnEnable sets it back");
            Assert.IsTrue(effect.ValidateResources(), "the next check decides again");
            Assert.IsTrue(effect.mainMaterial);
        }

        [Test]
        public void WithoutImageEffectsTheImageIsCopiedAndTheWarningLogged()
        {
            ProbeEffect probe = MakeEffect();
            TextureOverlayEffect effect = (TextureOverlayEffect)probe.gameObject.AddComponent(typeof(TextureOverlayEffect));
            effect.mainShader = Shader.Find("Hidden/TextureOverlay");
            RenderTexture source = EffectFixtures.Filled(16, 16, new Color(0.4f, 0.2f, 0.8f, 1));
            RenderTexture destination = EffectFixtures.Filled(16, 16, new Color(0, 0, 0, 1));
            bool before = TestGraphics.SetNPOTRenderTexturesSupported(false);
            string[] logged;
            try
            {
                TestHost.BeginLogCapture();
                EffectFixtures.RenderImage(effect, source, destination);
                logged = TestHost.EndLogCapture();
            }
            finally
            {
                TestGraphics.SetNPOTRenderTexturesSupported(before);
            }
            EffectFixtures.ExpectRGB(EffectFixtures.Read(destination, 8, 8), 102, 51, 204, "the source copied");
            Assert.IsFalse(effect.enabled);
            Assert.AreEqual(1, logged.Count(line => line.Contains("has been disabled as it is not supported")),
                string.Join("\n", logged));
        }

        [Test]
        public void TheBaseCheckAsksForAnOverride()
        {
            GameObject holder = new GameObject("Bare effect");
            made.Add(holder);
            TestHost.BeginLogCapture();
            ImageEffectBase effect = (ImageEffectBase)holder.AddComponent(typeof(ImageEffectBase));
            Assert.IsTrue(effect.ValidateResources());
            string[] logged = TestHost.EndLogCapture();
            Assert.AreEqual(1, logged.Count(line => line.Contains("has to override ValidateResources")),
                string.Join("\n", logged));
        }

        // Three passes, each adding a quarter of one channel: frame texels get 64 per pass in their channel,
        // corners (two edges) 128, the inside nothing.
        [Test]
        public void TheTexelBorderPaintsExactlyTheOneTexelFrameWithEveryPass()
        {
            ProbeEffect effect = MakeEffect();
            Material material = new Material(EffectFixtures.Passes("Test/Quarters", "", "Blend One One",
                "vec4(0.25, 0.0, 0.0, 0.0)", "vec4(0.0, 0.25, 0.0, 0.0)", "vec4(0.0, 0.0, 0.25, 0.0)"));
            Assert.AreEqual(3, material.passCount);
            RenderTexture target = EffectFixtures.Filled(16, 8, new Color(0, 0, 0, 1));
            RenderTexture.active = null;
            effect.DrawTexelBorder(target, material);
            EffectFixtures.AssertActive(target, "the target left active");
            int[][] points = {
                new[] { 0, 0, 128 }, new[] { 15, 0, 128 }, new[] { 0, 7, 128 }, new[] { 15, 7, 128 },
                new[] { 7, 0, 64 }, new[] { 8, 7, 64 }, new[] { 0, 4, 64 }, new[] { 15, 3, 64 },
                new[] { 1, 1, 0 }, new[] { 14, 6, 0 }, new[] { 7, 4, 0 }, new[] { 1, 6, 0 },
            };
            foreach (int[] point in points)
            {
                int v = point[2];
                EffectFixtures.ExpectRGB(EffectFixtures.Read(target, point[0], point[1]), v, v, v,
                    "texel " + point[0] + ", " + point[1]);
            }
        }
    }
}
