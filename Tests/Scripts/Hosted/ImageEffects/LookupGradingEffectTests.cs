using System.Linq;
using System.Reflection;
using Nerra.Tests.Host;
using NerraEngine;
using NUnit.Framework;

namespace Nerra.Tests.GameScripts.ImageEffects
{
    // The colour lookup blend, the curve grading and the 3D lookup with their shipped shaders over a source of
    // (0.2, 0.6, 0.8) = (51, 153, 204).
    [TestFixture]
    public class LookupGradingEffectTests
    {
        static readonly Color Source = new Color(0.2f, 0.6f, 0.8f, 1);

        // A strip of n squares of n x n: texel (x, y) holds (x mod n, y, x div n) / (n - 1), inverted when asked.
        static Texture2D Strip(int width, int n, bool invert)
        {
            Texture2D strip = new Texture2D(width, n, TextureFormat.RGBA32, false);
            strip.filterMode = FilterMode.Bilinear;
            strip.wrapMode = TextureWrapMode.Clamp;
            for (int y = 0; y < n; ++y)
                for (int x = 0; x < width; ++x)
                {
                    Color c = new Color((x % n) / (n - 1.0f), y / (n - 1.0f), (x / n) / (n - 1.0f), 1);
                    strip.SetPixel(x, y, invert ? new Color(1 - c.r, 1 - c.g, 1 - c.b, 1) : c);
                }
            strip.Apply();
            return strip;
        }

        static object Field(object owner, string name)
        {
            return owner.GetType().GetField(name, BindingFlags.Instance | BindingFlags.NonPublic |
                BindingFlags.Public).GetValue(owner);
        }

        [Test]
        public void TheLookupStripGradesOrPassesTheImage()
        {
            GameObject holder = new GameObject("Lookup holder");
            try
            {
                ((Camera)holder.AddComponent(typeof(Camera))).enabled = false;
                ColorLookupBlendEffect effect = (ColorLookupBlendEffect)holder.AddComponent(typeof(ColorLookupBlendEffect));
                object[][] cases = {
                    new object[] { Strip(256, 16, false), 51, 153, 204, "identity" },
                    new object[] { Strip(256, 16, true), 204, 102, 51, "inverting" },
                    new object[] { Strip(255, 16, true), 51, 153, 204, "255 x 16 passed through" },
                };
                foreach (object[] row in cases)
                {
                    effect.primaryLookup = (Texture2D)row[0];
                    RenderTexture destination = new RenderTexture(8, 8, 0);
                    EffectFixtures.RenderImage(effect, EffectFixtures.Filled(8, 8, Source), destination);
                    EffectFixtures.ExpectRGB(EffectFixtures.Read(destination, 4, 4), (int)row[1], (int)row[2],
                        (int)row[3], (string)row[4]);
                }
                Assert.IsTrue(effect.enabled);
            }
            finally
            {
                NerraEngine.Object.DestroyImmediate(holder);
                RenderTexture.active = null;
            }
        }

        [Test]
        public void AFadeStepsByTheSmoothedFrameTimeAndCallsBackOnce()
        {
            GameObject holder = new GameObject("Fade holder");
            try
            {
                ((Camera)holder.AddComponent(typeof(Camera))).enabled = false;
                ColorLookupBlendEffect effect = (ColorLookupBlendEffect)holder.AddComponent(typeof(ColorLookupBlendEffect));
                Texture2D first = Strip(256, 16, false), second = Strip(256, 16, true);
                effect.primaryLookup = first;
                // Frames of 0.25 s (the player caps a frame's time at a third of a second).
                // The smoothing nears the frame time from above (from below it may stop a last bit short of
                // 0.25 and the fade then needs a sixth step).
                TestHost.DrivenFrameLoop(20, 0.3f);
                TestHost.DrivenFrameLoop(120, 0.25f);
                Assert.IsTrue(Time.smoothDeltaTime >= 0.25f && Time.smoothDeltaTime < 0.2501f, "" + Time.smoothDeltaTime);
                int calls = 0;
                effect.StartTransition(second, 1, () => ++calls);
                Assert.IsTrue(effect.IsTransitioning());
                Assert.IsFalse(effect.IsNextLookupPending());
                MethodInfo update = typeof(ColorLookupBlendEffect).GetMethod("Update",
                    BindingFlags.Instance | BindingFlags.NonPublic);
                foreach (float expected in new[] { 0.0f, 0.25f, 0.5f, 0.75f })
                {
                    update.Invoke(effect, null);
                    Assert.AreEqual(expected, (float)Field(effect, "blendFactor"), 1e-3f);
                }
                update.Invoke(effect, null);
                Assert.AreEqual(1, calls);
                Assert.AreSame(second, effect.primaryLookup);
                Assert.IsNull(effect.nextLookup);
                Assert.IsFalse(effect.IsTransitioning());
                update.Invoke(effect, null);
                Assert.AreEqual(1, calls, "called once");
            }
            finally
            {
                NerraEngine.Object.DestroyImmediate(holder);
            }
        }

        [Test]
        public void AHalvingRedCurveHalvesRedAndClampsItsValues()
        {
            GameObject holder = new GameObject("Curve holder");
            try
            {
                ((Camera)holder.AddComponent(typeof(Camera))).enabled = false;
                CurveGradingEffect effect = (CurveGradingEffect)holder.AddComponent(typeof(CurveGradingEffect));
                effect.simpleShader = Shader.Find("Hidden/CurveGradeSimple");
                effect.depthShader = Shader.Find("Hidden/CurveGradeDepth");
                effect.selectiveShader = Shader.Find("Hidden/CurveGradeSelective");
                AnimationCurve identity = new AnimationCurve(new Keyframe(0, 0, 1, 1), new Keyframe(1, 1, 1, 1));
                effect.redCurve = new AnimationCurve(new Keyframe(0, 0, 0.5f, 0.5f), new Keyframe(1, 0.5f, 0.5f, 0.5f));
                effect.greenCurve = identity;
                effect.blueCurve = identity;
                // The depth curves left missing: the frame is still drawn.
                RenderTexture destination = new RenderTexture(8, 8, 0);
                EffectFixtures.RenderImage(effect, EffectFixtures.Filled(8, 8, Source), destination);
                EffectFixtures.ExpectRGB(EffectFixtures.Read(destination, 4, 4), 26, 153, 204, "red halved");
                // Values out of range are clamped: 1.5 and -0.2.
                effect.redCurve = new AnimationCurve(new Keyframe(0, 1.5f), new Keyframe(1, 1.5f));
                effect.greenCurve = new AnimationCurve(new Keyframe(0, -0.2f), new Keyframe(1, -0.2f));
                effect.RefreshCurveTextures();
                Texture2D rgb = (Texture2D)Field(effect, "rgbCurveTexture");
                Assert.AreEqual(1.0f, rgb.GetPixel(127, 0).r, 1e-3f);
                Assert.AreEqual(0.0f, rgb.GetPixel(127, 1).r, 1e-3f);
                Assert.AreEqual(1.0f, rgb.GetPixel(255, 0).r, 1e-3f, "texel 255 written");
                Assert.IsTrue(effect.enabled);
            }
            finally
            {
                NerraEngine.Object.DestroyImmediate(holder);
                RenderTexture.active = null;
            }
        }

        [Test]
        public void TheVolumeLookupGradesWithA3DTextureAndCopiesWithout()
        {
            GameObject holder = new GameObject("Volume holder");
            try
            {
                ((Camera)holder.AddComponent(typeof(Camera))).enabled = false;
                VolumeLookupEffect effect = (VolumeLookupEffect)holder.AddComponent(typeof(VolumeLookupEffect));
                effect.mainShader = Shader.Find("Hidden/VolumeLookup");
                RenderTexture source = EffectFixtures.Filled(8, 8, Source);
                RenderTexture destination = new RenderTexture(8, 8, 0);
                if (!SystemInfo.supports3DTextures)
                {
                    TestHost.BeginLogCapture();
                    EffectFixtures.RenderImage(effect, source, destination);
                    EffectFixtures.RenderImage(effect, source, destination);
                    string[] logged = TestHost.EndLogCapture();
                    Assert.AreEqual(2, logged.Count(line => line.Contains("has been disabled")), string.Join("\n", logged));
                    Assert.IsTrue(effect.enabled);
                    EffectFixtures.ExpectRGB(EffectFixtures.Read(destination, 4, 4), 51, 153, 204, "copied");
                    return;
                }
                EffectFixtures.RenderImage(effect, source, destination);
                Assert.AreEqual(16, effect.lookupVolume.width);
                Material material = (Material)Field(effect, "mainMaterial");
                Assert.AreEqual(15.0f / 16, TestRendering.MaterialFloat(material, Shader.PropertyToID("_VolumeScale")), 1e-6f);
                Assert.AreEqual(1.0f / 32, TestRendering.MaterialFloat(material, Shader.PropertyToID("_VolumeOffset")), 1e-6f);
                EffectFixtures.ExpectRGB(EffectFixtures.Read(destination, 4, 4), 51, 153, 204, "identity");
                // Linear colour space (Mesa offers none: the test host grants it) draws with pass 1.
                bool linearBefore = TestGraphics.SetLinearColorSupported(true);
                int spaceBefore = TestGraphics.SetColorSpaceSetting(1);
                try
                {
                    Assert.AreEqual(ColorSpace.Linear, QualitySettings.activeColorSpace);
                    RenderTexture linear = new RenderTexture(8, 8, 0);
                    EffectFixtures.RenderImage(effect, EffectFixtures.Filled(8, 8, Source), linear);
                    EffectFixtures.ExpectRGB(EffectFixtures.Read(linear, 4, 4), 51, 153, 204, "identity in pass 1");
                }
                finally
                {
                    TestGraphics.SetColorSpaceSetting(spaceBefore);
                    TestGraphics.SetLinearColorSupported(linearBefore);
                }
                // A strip whose cube swaps red and blue: element (n - 1 - j) n n + k n + i holds (k, j, i).
                int n = 16;
                Texture2D swap = new Texture2D(n * n, n, TextureFormat.RGBA32, false);
                for (int k = 0; k < n; ++k)
                    for (int j = 0; j < n; ++j)
                        for (int i = 0; i < n; ++i)
                            swap.SetPixel(k * n + i, n - 1 - j, new Color(k / 15.0f, j / 15.0f, i / 15.0f, 1));
                swap.Apply();
                effect.ConvertStrip(swap, "swap");
                Assert.AreEqual("swap", effect.lookupSourceName);
                EffectFixtures.RenderImage(effect, source, destination);
                EffectFixtures.ExpectRGB(EffectFixtures.Read(destination, 4, 4), 204, 153, 51, "red and blue swapped");
                Texture3D kept = effect.lookupVolume;
                Texture2D bad = new Texture2D(256, 15, TextureFormat.RGBA32, false);
                bad.name = "Bad strip";
                TestHost.BeginLogCapture();
                effect.ConvertStrip(bad, "bad");
                string[] warned = TestHost.EndLogCapture();
                Assert.AreEqual(1, warned.Count(line => line.Contains("Bad strip")), string.Join("\n", warned));
                Assert.AreSame(kept, effect.lookupVolume);
                Assert.AreEqual("", effect.lookupSourceName);
                effect.ConvertStrip(new Texture2D(1024, 32, TextureFormat.RGBA32, false), "big");
                Assert.AreEqual(32, effect.lookupVolume.width);
            }
            finally
            {
                NerraEngine.Object.DestroyImmediate(holder);
                RenderTexture.active = null;
            }
        }
            [Test]
        public void TheNextLookupAndTheMaskChooseTheMaterial()
        {
            GameObject holder = new GameObject("Lookup material holder");
            try
            {
                ((Camera)holder.AddComponent(typeof(Camera))).enabled = false;
                ColorLookupBlendEffect effect = (ColorLookupBlendEffect)holder.AddComponent(typeof(ColorLookupBlendEffect));
                effect.primaryLookup = Strip(256, 16, false);
                // A next lookup without a fade: the two-lookup material at factor 0 keeps the primary's grading.
                effect.nextLookup = Strip(256, 16, true);
                Assert.IsTrue(effect.IsNextLookupPending());
                RenderTexture destination = new RenderTexture(8, 8, 0);
                EffectFixtures.RenderImage(effect, EffectFixtures.Filled(8, 8, Source), destination);
                EffectFixtures.ExpectRGB(EffectFixtures.Read(destination, 4, 4), 51, 153, 204, "two lookups at 0");
                Material blend = (Material)Field(effect, "blendLookupMaterial");
                Assert.AreEqual(0.0f, TestRendering.MaterialFloat(blend, Shader.PropertyToID("_Blend")));
                Assert.AreEqual(1.0f / 256, TestRendering.MaterialFloat(blend, Shader.PropertyToID("_LookupInvWidth")), 1e-7f);
                Assert.AreEqual(14.0f, TestRendering.MaterialFloat(blend, Shader.PropertyToID("_LookupSizeLess2")));
                // A mask of alpha 0 leaves the image; alpha 1 grades it (the inverting strip now primary).
                effect.nextLookup = null;
                effect.primaryLookup = Strip(256, 16, true);
                object[][] masks = { new object[] { 0.0f, 51, 153, 204 }, new object[] { 1.0f, 204, 102, 51 } };
                foreach (object[] row in masks)
                {
                    effect.maskTexture = EffectFixtures.Solid(2, 2, new Color(1, 1, 1, (float)row[0]));
                    EffectFixtures.RenderImage(effect, EffectFixtures.Filled(8, 8, Source), destination);
                    EffectFixtures.ExpectRGB(EffectFixtures.Read(destination, 4, 4), (int)row[1], (int)row[2],
                        (int)row[3], "mask alpha " + row[0]);
                }
            }
            finally
            {
                NerraEngine.Object.DestroyImmediate(holder);
                RenderTexture.active = null;
            }
        }

        [Test]
        public void AnUnsupportedShaderIsLoggedAndSwitchesTheLookupOff()
        {
            GameObject holder = new GameObject("Unsupported shader holder");
            try
            {
                ((Camera)holder.AddComponent(typeof(Camera))).enabled = false;
                holder.SetActive(false);
                ColorLookupBlendEffect effect = (ColorLookupBlendEffect)holder.AddComponent(typeof(ColorLookupBlendEffect));
                effect.blendLookupShader = EffectFixtures.Unsupported();
                TestHost.BeginLogCapture();
                holder.SetActive(true);
                string[] logged = TestHost.EndLogCapture();
                Assert.IsFalse(effect.enabled);
                Assert.AreEqual(1, logged.Count(line => line.Contains("is not supported on this device")),
                    string.Join("\n", logged));
                Assert.AreEqual(1, logged.Count(line => line.Contains("could not make its materials")),
                    string.Join("\n", logged));
                Assert.IsTrue(effect.lookupShader, "found by its name");
            }
            finally
            {
                NerraEngine.Object.DestroyImmediate(holder);
            }
        }

        [Test]
        public void TheSelectivePassReplacesTheChosenColour()
        {
            GameObject holder = new GameObject("Selective holder");
            try
            {
                ((Camera)holder.AddComponent(typeof(Camera))).enabled = false;
                CurveGradingEffect effect = (CurveGradingEffect)holder.AddComponent(typeof(CurveGradingEffect));
                effect.simpleShader = Shader.Find("Hidden/CurveGradeSimple");
                effect.depthShader = Shader.Find("Hidden/CurveGradeDepth");
                effect.selectiveShader = Shader.Find("Hidden/CurveGradeSelective");
                AnimationCurve identity = new AnimationCurve(new Keyframe(0, 0, 1, 1), new Keyframe(1, 1, 1, 1));
                effect.redCurve = effect.greenCurve = effect.blueCurve = identity;
                effect.selectiveOn = true;
                effect.selectSourceColor = Source;
                effect.selectTargetColor = new Color(1, 0, 0, 1);
                RenderTexture destination = new RenderTexture(8, 8, 0);
                EffectFixtures.RenderImage(effect, EffectFixtures.Filled(8, 8, Source), destination);
                EffectFixtures.ExpectRGB(EffectFixtures.Read(destination, 4, 4), 255, 0, 0, "the chosen colour");
                EffectFixtures.RenderImage(effect, EffectFixtures.Filled(8, 8, new Color(0.2f, 0.2f, 0.2f, 1)), destination);
                EffectFixtures.ExpectRGB(EffectFixtures.Read(destination, 4, 4), 51, 51, 51, "another colour");
                // Mode 1 needs the depth format even without depth curves.
                bool before = TestGraphics.SetRenderTextureFormatSupported(1, false);
                try
                {
                    effect.gradingMode = GradingMode.Advanced;
                    EffectFixtures.RenderImage(effect, EffectFixtures.Filled(8, 8, Source), destination);
                    Assert.IsFalse(effect.enabled);
                    EffectFixtures.ExpectRGB(EffectFixtures.Read(destination, 4, 4), 51, 153, 204, "copied");
                }
                finally
                {
                    TestGraphics.SetRenderTextureFormatSupported(1, before);
                }
            }
            finally
            {
                NerraEngine.Object.DestroyImmediate(holder);
                RenderTexture.active = null;
            }
        }
            // Each effect on a camera through its filter chain, three frames whose quad changes colour between them.
        [Test]
        public void EachEffectGradesTheCameraImageFrameByFrame()
        {
            Color[] colours = { new Color(0.2f, 0.6f, 0.8f, 1), new Color(0.8f, 0.4f, 0.0f, 1), new Color(0.4f, 0.4f, 1.0f, 1) };
            System.Func<Color, Color>[] expectations = {
                c => new Color(1 - c.r, 1 - c.g, 1 - c.b),
                c => new Color(c.r * 0.5f, c.g, c.b),
                c => SystemInfo.supports3DTextures ? new Color(c.b, c.g, c.r) : c,
                c => new Color(1 - (float)System.Math.Exp(-1.5f * c.r), 1 - (float)System.Math.Exp(-1.5f * c.g), 1 - (float)System.Math.Exp(-1.5f * c.b)),
            };
            System.Type[] effects = { typeof(SampleLookupBlend), typeof(SampleCurveGrading), typeof(SampleVolumeLookup),
                                      typeof(SampleToneMapping) };
            System.Collections.Generic.List<string> wrong = new System.Collections.Generic.List<string>();
            for (int e = 0; e < effects.Length; ++e)
            {
                using (EffectCamera view = new EffectCamera())
                {
                    GameObject quad = view.Quad(0, 0, colours[0], 4);
                    view.Camera.gameObject.AddComponent(effects[e]);
                    Material material = ((Renderer)quad.GetComponent(typeof(Renderer))).sharedMaterial;
                    foreach (Color colour in colours)
                    {
                        material.SetColor("_Color", colour);
                        byte[] seen = view.FrameAndRead(32, 32)[0];
                        Color expected = expectations[e](colour);
                        EffectFixtures.CheckRGB(seen, (int)System.Math.Round(expected.r * 255),
                            (int)System.Math.Round(expected.g * 255), (int)System.Math.Round(expected.b * 255),
                            effects[e].Name + " over " + colour, wrong);
                    }
                }
            }
            Assert.IsEmpty(wrong, string.Join("\n", wrong.ToArray()));
        }
    }
}
