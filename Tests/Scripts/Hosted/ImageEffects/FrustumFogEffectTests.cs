using System.Collections.Generic;
using Nerra.Tests.Host;
using NerraEngine;
using NUnit.Framework;

namespace Nerra.Tests.GameScripts.ImageEffects
{
    // The frustum fog with its shipped shader (formula in Shaders/FrustumFog.shader), run by a perspective camera
    // at z = -10 looking along +z (field of view 60, near 1, far 21) into a 64 x 64 texture filled by a quad of
    // s = (0.2, 0.4, 0.6) at z = 0, so that a pixel's view depth is 10.
    [TestFixture]
    public class FrustumFogEffectTests
    {
        static readonly Color Quad = new Color(0.2f, 0.4f, 0.6f, 1);
        static readonly Color FogColour = new Color(1.0f, 0.0f, 0.5f, 1);

        // The pixel's colour by the shader's formula, worked here from the pixel's view ray.
        static int[] Expected(int x, int y, float start, float density)
        {
            float t = Mathf.Tan(30.0f * 0.01745329f);
            float rx = ((x + 0.5f) / 64.0f * 2.0f - 1.0f) * 10.0f * t;
            float ry = ((y + 0.5f) / 64.0f * 2.0f - 1.0f) * 10.0f * t;
            float distance = Mathf.Sqrt(100.0f + rx * rx + ry * ry);
            float height = (float)System.Math.Exp(-Mathf.Max(0.0f, ry) * 1e-6f);
            float fog = 1.0f - (float)System.Math.Exp(-density * 0.01f * Mathf.Max(0.0f, distance - start) * height);
            Color c = Color.Lerp(Quad, FogColour, fog);
            return new[] { Mathf.RoundToInt(c.r * 255), Mathf.RoundToInt(c.g * 255), Mathf.RoundToInt(c.b * 255) };
        }

        [Test]
        public void AQuadAtADistanceTakesTheFogOfItsDistanceAtTheCentreAndTheCorners()
        {
            int[][] points = { new[] { 32, 32 }, new[] { 0, 0 }, new[] { 63, 0 }, new[] { 63, 63 }, new[] { 0, 63 } };
            // start, density: fog from 4 units, none before 20, and all of it beyond.
            float[][] cases = { new[] { 4.0f, 10.0f }, new[] { 20.0f, 10.0f }, new[] { 0.0f, 1000.0f } };
            List<string> wrong = new List<string>();
            foreach (float[] c in cases)
            {
                RenderTexture target = new RenderTexture(64, 64, 24);
                using (EffectCamera view = new EffectCamera(target))
                {
                    view.Camera.orthographic = false;
                    view.Camera.fieldOfView = 60.0f;
                    view.Quad(0, 0, Quad, 40);
                    FrustumFogEffect effect = (FrustumFogEffect)view.Camera.gameObject.AddComponent(typeof(FrustumFogEffect));
                    effect.mainShader = Shader.Find("Hidden/FrustumFog");
                    Assert.IsNotNull(effect.mainShader, "the sample data's fog shader");
                    effect.fogStartDistance = c[0];
                    effect.fogDensity = c[1];
                    effect.fogHeight = 0.0f;
                    effect.fogHeightScale = 1e6f;
                    effect.fogColour = FogColour;
                    // The first frame's check turns the depth texture on; the second renders with it.
                    TestHost.DrivenFrameLoop(2, 0.02f);
                    Assert.AreEqual(DepthTextureMode.Depth, view.Camera.depthTextureMode & DepthTextureMode.Depth);
                    foreach (int[] p in points)
                    {
                        int[] e = Expected(p[0], p[1], c[0], c[1]);
                        EffectFixtures.CheckRGB(EffectFixtures.Read(target, p[0], p[1]), e[0], e[1], e[2],
                                                "start " + c[0] + " at " + p[0] + ", " + p[1], wrong);
                    }
                    // The camera's values are copied every frame.
                    Assert.AreEqual(1.0f, effect.cachedNearClip);
                    Assert.AreEqual(21.0f, effect.cachedFarClip);
                    Assert.AreEqual(60.0f, effect.cachedFieldOfView);
                    Assert.AreEqual(1.0f, effect.cachedAspect);
                }
            }
            Assert.IsEmpty(wrong, string.Join("\n", wrong.ToArray()));
        }

        [Test]
        public void TheCornerRaysAreEquallyLongAndMirrorAcrossTheRightAxis()
        {
            Vector3 right = new Vector3(0.6f, 0, -0.8f), up = Vector3.up, forward = new Vector3(0.8f, 0, 0.6f);
            float scale;
            Matrix4x4 m = FrustumFogEffect.FrustumCorners(0.3f, 1000.0f, 60.0f, 1.5f, right, up, forward, out scale);
            float t = Mathf.Tan(30.0f * 0.01745329f);
            Vector3 c0 = forward * 0.3f - right * (0.3f * t * 1.5f) + up * (0.3f * t);
            Assert.AreEqual(c0.magnitude * 1000.0f / 0.3f, scale, scale * 1e-6f);
            Vector3[] rows = new Vector3[4];
            for (int i = 0; i < 4; ++i)
            {
                rows[i] = new Vector3(m[i, 0], m[i, 1], m[i, 2]);
                Assert.AreEqual(0.0f, m[i, 3], "w of row " + i);
                Assert.AreEqual(scale, rows[i].magnitude, scale * 1e-5f, "row " + i);
            }
            // Top left and top right differ only along the right direction.
            Vector3 difference = rows[1] - rows[0];
            Assert.AreEqual(difference.magnitude, Vector3.Dot(difference, right), scale * 1e-5f);
            Assert.AreEqual(Vector3.Dot(rows[0], forward), Vector3.Dot(rows[1], forward), scale * 1e-5f);
            Assert.AreEqual(Vector3.Dot(rows[0], up), Vector3.Dot(rows[1], up), scale * 1e-5f);
            Assert.AreEqual(-Vector3.Dot(rows[0], right), Vector3.Dot(rows[1], right), scale * 1e-5f);
            // Top right then bottom right: the up component flips.
            Assert.AreEqual(-Vector3.Dot(rows[1], up), Vector3.Dot(rows[2], up), scale * 1e-5f);
            // All four rows are replaced: the identity's last element goes too.
            Assert.AreEqual(new Vector4(0, 0, 0, 0), m.GetColumn(3));
        }

        [Test]
        public void DefaultsAndAZeroHeightScaleThatSendsInfinity()
        {
            RenderTexture target = new RenderTexture(64, 64, 24);
            using (EffectCamera view = new EffectCamera(target))
            {
                view.Camera.orthographic = false;
                view.Quad(0, 0, Quad, 40);
                FrustumFogEffect effect = (FrustumFogEffect)view.Camera.gameObject.AddComponent(typeof(FrustumFogEffect));
                Assert.AreEqual(0, effect.fogPass);
                Assert.AreEqual(0.5f, effect.cachedNearClip);
                Assert.AreEqual(50.0f, effect.cachedFarClip);
                Assert.AreEqual(60.0f, effect.cachedFieldOfView);
                Assert.AreEqual(1.333333f, effect.cachedAspect);
                Assert.AreEqual(200.0f, effect.fogStartDistance);
                Assert.AreEqual(1.0f, effect.fogDensity);
                Assert.AreEqual(100.0f, effect.fogHeightScale);
                Assert.AreEqual(0.0f, effect.fogHeight);
                Assert.AreEqual(new Color(0.5f, 0.5f, 0.5f, 1), effect.fogColour);
                effect.mainShader = Shader.Find("Hidden/FrustumFog");
                effect.fogHeightScale = 0.0f;
                effect.fogStartDistance = 0.0f;
                TestHost.DrivenFrameLoop(2, 0.02f);
                Assert.IsTrue(effect.enabled);
                Assert.AreEqual(21.0f, effect.cachedFarClip);
            }
        }
    }
}
