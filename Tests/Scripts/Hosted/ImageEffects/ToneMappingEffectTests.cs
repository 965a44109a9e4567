using System.Linq;
using System.Reflection;
using Nerra.Tests.Host;
using NerraEngine;
using NUnit.Framework;

namespace Nerra.Tests.GameScripts.ImageEffects
{
    // The tone mapping with its shipped shader (Shaders/ToneMapping.shader) over an HDR source of (2, 1, 0.5).
    [TestFixture]
    public class ToneMappingEffectTests
    {
        static object Field(object effect, string name)
        {
            return typeof(ToneMappingEffect).GetField(name, BindingFlags.Instance | BindingFlags.NonPublic |
                BindingFlags.Public).GetValue(effect);
        }

        // A half-float render texture of one colour above 1, drawn by a constant shader.
        static RenderTexture Bright(int side)
        {
            RenderTexture target = new RenderTexture(side, side, 0, RenderTextureFormat.ARGBHalf);
            Material constant = new Material(EffectFixtures.Passes("Test/Bright", "", "", "vec4(2.0, 1.0, 0.5, 1.0)"));
            Graphics.Blit(EffectFixtures.Solid(2, 2, Color.white), target, constant, 0);
            return target;
        }

        static ToneMappingEffect Made(GameObject holder)
        {
            ((Camera)holder.AddComponent(typeof(Camera))).enabled = false;
            ToneMappingEffect effect = (ToneMappingEffect)holder.AddComponent(typeof(ToneMappingEffect));
            effect.mainShader = Shader.Find("Hidden/ToneMapping");
            Assert.IsNotNull(effect.mainShader, "the sample data's tone mapping shader");
            return effect;
        }

        // The ES 2 device reports half-float render textures but samples a freshly drawn one as black.
        static bool HalfFloat()
        {
            return SystemInfo.SupportsRenderTextureFormat(2) && TestGraphics.DeviceIsGLES30();
        }

        // type; expected r g b of (2, 1, 0.5) at exposure 1.5 (type 4 hands over 0.75).
        static readonly object[][] FixedTypes = {
            new object[] { ToneMappingType.SimpleReinhard, 242, 198, 135 },
            new object[] { ToneMappingType.Hable, 191, 153, 109 },
            new object[] { ToneMappingType.Photographic, 243, 224, 188 },
            new object[] { ToneMappingType.OptimizedHejlDawson, 226, 204, 172 },
            // The measured luminance A of the buffers in the adaptive format: Y(2, 1, 0) = 1.1404 in the two
            // channels of format 13, Y(2, 1, 0.5) = 1.17645 in format 2; z = 0.4 Y(s) / (0.001 + A),
            // m = z (1 + z / 4) / (1 + z), (2, 1, 0.5) m / Y(s): 140, 70, 35 and 136, 68, 34.
            new object[] { ToneMappingType.AdaptiveReinhard, -1, 0, 0 },
            new object[] { ToneMappingType.AdaptiveReinhardAutoWhite, -1, 0, 0 },
        };

        [Test]
        public void EachTypeGivesItsPassFormula()
        {
            if (!HalfFloat())
                Assert.Ignore("the device renders no half-float textures (the switch-off test covers it)");
            GameObject holder = new GameObject("Tone holder");
            try
            {
                ToneMappingEffect effect = Made(holder);
                Assert.AreEqual(ToneMappingType.Photographic, effect.toneType);
                Assert.AreEqual(256, effect.adaptiveTextureSize);
                Assert.AreEqual(1.5f, effect.exposureValue);
                RenderTexture source = Bright(16);
                System.Collections.Generic.List<string> wrong = new System.Collections.Generic.List<string>();
                foreach (object[] row in FixedTypes)
                {
                    effect.toneType = (ToneMappingType)row[0];
                    RenderTexture destination = new RenderTexture(16, 16, 0);
                    // Two frames: the adaptive types start afresh (pass 3), then follow (pass 2).
                    EffectFixtures.RenderImage(effect, source, destination);
                    EffectFixtures.RenderImage(effect, source, destination);
                    int[] rgb = { (int)row[1], (int)row[2], (int)row[3] };
                    if (rgb[0] < 0)
                        rgb = SystemInfo.SupportsRenderTextureFormat(13) ? new[] { 140, 70, 35 } : new[] { 136, 68, 34 };
                    EffectFixtures.CheckRGB(EffectFixtures.Read(destination, 8, 8), rgb[0], rgb[1], rgb[2],
                        row[0].ToString(), wrong);
                }
                Assert.IsEmpty(wrong, string.Join("\n", wrong.ToArray()));
            }
            finally
            {
                NerraEngine.Object.DestroyImmediate(holder);
                RenderTexture.active = null;
            }
        }

        [Test]
        public void TheCurveIsBakedOverItsRange()
        {
            if (!HalfFloat())
                Assert.Ignore("the device renders no half-float textures");
            GameObject holder = new GameObject("Curve holder");
            try
            {
                ToneMappingEffect effect = Made(holder);
                effect.toneType = ToneMappingType.UserCurve;
                effect.remapCurve = new AnimationCurve(new Keyframe(0, 0), new Keyframe(4, 1));
                RenderTexture source = Bright(8);
                RenderTexture destination = new RenderTexture(8, 8, 0);
                EffectFixtures.RenderImage(effect, source, destination);
                Material material = (Material)Field(effect, "mainMaterial");
                Assert.AreEqual(0.25f, TestRendering.MaterialFloat(material, Shader.PropertyToID("_RangeScale")), 1e-6f);
                Texture2D curve = (Texture2D)Field(effect, "curveTexture");
                Assert.AreEqual(256, curve.width);
                Assert.AreEqual(1, curve.height);
                foreach (int i in new[] { 0, 64, 127, 200, 255 })
                    Assert.AreEqual(effect.remapCurve.Evaluate(i / 255.0f * 4), curve.GetPixel(i, 0).r, 2.5f / 255,
                        "texel " + i);
                // Y = 1.17645 reads the curve at Y / 4 of its range; the image keeps its hue.
                float c = effect.remapCurve.Evaluate(1.17645f);
                EffectFixtures.ExpectRGB(EffectFixtures.Read(destination, 4, 4),
                    (int)System.Math.Round(2 * c / 1.17645f * 255), (int)System.Math.Round(c / 1.17645f * 255),
                    (int)System.Math.Round(0.5f * c / 1.17645f * 255), "the curve's frame");
                // Without keys the default curve (0, 0), (2, 1) is set.
                effect.remapCurve = new AnimationCurve();
                EffectFixtures.RenderImage(effect, source, destination);
                Assert.AreEqual(2, effect.remapCurve.keys.Length);
                Assert.AreEqual(2.0f, effect.remapCurve.keys[1].time);
                Assert.AreEqual(0.5f, TestRendering.MaterialFloat(material, Shader.PropertyToID("_RangeScale")), 1e-6f);
                // Type 0 keeps the curve texture until "OnDisable".
                effect.toneType = ToneMappingType.SimpleReinhard;
                EffectFixtures.RenderImage(effect, source, destination);
                Assert.IsTrue(curve, "kept while enabled");
                effect.enabled = false;
                Assert.IsFalse(curve, "destroyed on OnDisable");
                Assert.IsFalse(material, "the material destroyed on OnDisable");
            }
            finally
            {
                NerraEngine.Object.DestroyImmediate(holder);
                RenderTexture.active = null;
            }
        }

        [Test]
        public void TheAdaptiveMeasurementHalvesToOneTexel()
        {
            if (!HalfFloat())
                Assert.Ignore("the device renders no half-float textures");
            GameObject holder = new GameObject("Adaptive holder");
            try
            {
                ToneMappingEffect effect = Made(holder);
                effect.toneType = (ToneMappingType)7;
                effect.adaptSpeed = -3;
                RenderTexture source = Bright(8);
                RenderTexture destination = new RenderTexture(8, 8, 0);
                TestHost.BeginLogCapture();
                EffectFixtures.RenderImage(effect, source, destination);
                string[] logged = TestHost.EndLogCapture();
                Assert.AreEqual(1, logged.Count(line => line.Contains("tone mapping type 7 is not handled")),
                    string.Join("\n", logged));
                Assert.AreEqual(0.001f, effect.adaptSpeed, "raised and stored back");
                // Passed through: the half-float 2, 1, 0.5 saturates to 255, 255, 128.
                EffectFixtures.ExpectRGB(EffectFixtures.Read(destination, 4, 4), 255, 255, 128, "type 7");
                RenderTexture adapted = (RenderTexture)Field(effect, "adaptiveTexture");
                Assert.AreEqual(1, adapted.width);
                int format = (int)Field(effect, "adaptiveFormat");
                Assert.AreEqual(SystemInfo.SupportsRenderTextureFormat(13) ? 13 : 2, format);
                effect.enabled = false;
                Assert.IsFalse(adapted, "destroyed on OnDisable");
            }
            finally
            {
                NerraEngine.Object.DestroyImmediate(holder);
                RenderTexture.active = null;
            }
        }

        [Test]
        public void WithoutHalfFloatTheEffectSwitchesOffAndCopies()
        {
            bool before = TestGraphics.SetRenderTextureFormatSupported(2, false);
            GameObject holder = new GameObject("No HDR holder");
            try
            {
                ToneMappingEffect effect = Made(holder);
                RenderTexture source = EffectFixtures.Filled(8, 8, new Color(0.2f, 0.4f, 0.6f, 1));
                RenderTexture destination = new RenderTexture(8, 8, 0);
                TestHost.BeginLogCapture();
                EffectFixtures.RenderImage(effect, source, destination);
                string[] logged = TestHost.EndLogCapture();
                Assert.IsFalse(effect.enabled);
                Assert.AreEqual(1, logged.Count(line => line.Contains("has been disabled")), string.Join("\n", logged));
                EffectFixtures.ExpectRGB(EffectFixtures.Read(destination, 4, 4), 51, 102, 153, "copied");
            }
            finally
            {
                TestGraphics.SetRenderTextureFormatSupported(2, before);
                NerraEngine.Object.DestroyImmediate(holder);
                RenderTexture.active = null;
            }
        }
    }
}
