using System.Collections.Generic;
using Nerra.Tests.Host;
using NerraEngine;
using NUnit.Framework;

namespace Nerra.Tests.GameScripts.ImageEffects
{
    // The velocity blur's frame steps through test shaders whose passes report what they read.
    [TestFixture]
    public class VelocityBlurEffectTests
    {
        const string Uniforms = "uniform sampler2D _MainTex; uniform highp vec4 _MainTex_TexelSize;\n" +
            "uniform sampler2D _VelocityTex; uniform highp vec4 _VelocityTex_TexelSize;\n" +
            "uniform sampler2D _TileMaxTex; uniform highp vec4 _TileMaxTex_TexelSize;\n" +
            "uniform highp float _TileSizeA; uniform highp float _TileSizeB;\n" +
            "highp float Low(highp float size) { return floor(mod(1.0 / size + 0.5, 256.0)) / 255.0; }";

        // The final passes: tile columns, tile size x 10, velocity-buffer width and height (each mod 256).
        const string Sizes = "vec4(Low(_TileMaxTex_TexelSize.x), _TileSizeB * 10.0 / 255.0, Low(_VelocityTex_TexelSize.x)," +
            " Low(_VelocityTex_TexelSize.y))";

        static Shader SizeShader()
        {
            return EffectFixtures.Passes("Test/VelocitySizes", Uniforms, "", "vec4(0.25)",
                "vec4(TEX(_MainTex, uv).rr, 0.0, 1.0)", "vec4(0.5)", "vec4(0.5)", Sizes, Sizes, Sizes, Sizes);
        }

        // Pass k writes k / 10 (pass 0 a velocity of 0.25, pass 1 the velocity buffer's red and green).
        static Shader PassShader()
        {
            return EffectFixtures.Passes("Test/VelocityPasses", Uniforms, "", "vec4(0.25)",
                "vec4(TEX(_MainTex, uv).rg, 0.0, 1.0)", "vec4(0.2)", "vec4(0.3)", "vec4(0.4)", "vec4(0.5)",
                "vec4(0.6)", "vec4(0.7)");
        }

        static VelocityBlurEffect Effect(GameObject holder, Shader shader)
        {
            Camera view = (Camera)holder.AddComponent(typeof(Camera));
            view.enabled = false;
            VelocityBlurEffect effect = (VelocityBlurEffect)holder.AddComponent(typeof(VelocityBlurEffect));
            effect.mainShader = shader;
            return effect;
        }

        [Test]
        public void TilesAreWholeDivisionsOfTheVelocityBufferWhichIsTheSourceDividedRoundingUp()
        {
            // source width, height, divisor, cap; then tile columns, tile size x 10, buffer width and height mod 256.
            int[][] cases = {
                new[] { 1000, 601, 1, 8, 125, 80, 1000 % 256, 601 % 256 },
                new[] { 1001, 601, 1, 8, 126, 70, 1001 % 256, 601 % 256 },
                new[] { 1001, 601, 2, 8, 63, 70, 501 % 256, 301 % 256 },
                // A divisor of 0 or less works at full size.
                new[] { 1000, 601, 0, 8, 125, 80, 1000 % 256, 601 % 256 },
            };
            List<string> wrong = new List<string>();
            GameObject holder = new GameObject("Velocity sizes");
            try
            {
                VelocityBlurEffect effect = Effect(holder, SizeShader());
                foreach (int[] c in cases)
                {
                    RenderTexture source = EffectFixtures.Filled(c[0], c[1], new Color(0.5f, 0.5f, 0.5f, 1));
                    RenderTexture destination = new RenderTexture(c[0], c[1], 0);
                    effect.velocityDivisor = c[2];
                    effect.velocityCap = c[3];
                    EffectFixtures.RenderImage(effect, source, destination);
                    byte[] rgba = EffectFixtures.Read(destination, 10, 10);
                    string what = c[0] + " x " + c[1] + " / " + c[2];
                    EffectFixtures.CheckRGB(rgba, c[4], c[5], c[6], what, wrong);
                    if (System.Math.Abs(rgba[3] - c[7]) > 1)
                        wrong.Add(what + ": height " + rgba[3] + ", expected " + c[7]);
                    Assert.AreEqual(125, effect.DivideRoundUp(1000, 8));
                    Assert.AreEqual(126, effect.DivideRoundUp(1001, 8));
                }
            }
            finally
            {
                NerraEngine.Object.DestroyImmediate(holder);
            }
            Assert.IsEmpty(wrong, string.Join("\n", wrong.ToArray()));
        }

        [Test]
        public void TheCapIsClampedAndStoredAndEachModeEndsWithItsPass()
        {
            // mode, cap before, cap after, the final pass's value x 10 (1: the velocity buffer's 0.25 shown).
            object[][] cases = {
                new object[] { VelocityBlurMode.Reconstruction, 1.0f, 2.0f, 4 },
                new object[] { VelocityBlurMode.Reconstruction, 50.0f, 10.0f, 4 },
                new object[] { VelocityBlurMode.ReconstructionVariant, 50.0f, 10.0f, 7 },
                // Without a high-end material: mode 2's passes and cap.
                new object[] { VelocityBlurMode.HighEndReconstruction, 50.0f, 10.0f, 4 },
                new object[] { VelocityBlurMode.Direct, 50.0f, 50.0f, 5 },
                new object[] { VelocityBlurMode.Direct, -3.0f, 2.0f, 5 },
                new object[] { VelocityBlurMode.CameraMotion, 50.0f, 50.0f, 6 },
            };
            List<string> wrong = new List<string>();
            GameObject holder = new GameObject("Velocity passes");
            try
            {
                VelocityBlurEffect effect = Effect(holder, PassShader());
                RenderTexture source = EffectFixtures.Filled(64, 64, new Color(0.5f, 0.5f, 0.5f, 1));
                RenderTexture destination = new RenderTexture(64, 64, 0);
                foreach (object[] c in cases)
                {
                    effect.blurMode = (VelocityBlurMode)c[0];
                    effect.velocityCap = (float)c[1];
                    EffectFixtures.RenderImage(effect, source, destination);
                    Assert.AreEqual((float)c[2], effect.velocityCap, c[0] + " from " + c[1]);
                    int expected = (int)System.Math.Round((int)c[3] / 10.0 * 255);
                    EffectFixtures.CheckRGB(EffectFixtures.Read(destination, 5, 5), expected, expected, expected,
                                            c[0] + " final pass", wrong);
                }
                Assert.IsNull((object)effect.highEndMaterial);
                // The debug view shows the velocity buffer (pass 0's 0.25 in red and green).
                effect.blurMode = VelocityBlurMode.Reconstruction;
                effect.debugVelocity = true;
                EffectFixtures.RenderImage(effect, source, destination);
                EffectFixtures.ExpectRGB(EffectFixtures.Read(destination, 5, 5), 64, 64, 0, "debug view");
            }
            finally
            {
                NerraEngine.Object.DestroyImmediate(holder);
            }
            Assert.IsEmpty(wrong, string.Join("\n", wrong.ToArray()));
        }

        [Test]
        public void ExcludedLayersAreDrawnIntoTheVelocityBufferByAHiddenCameraThatDisablingDestroys()
        {
            Color quad = new Color(0.2f, 0.4f, 0.6f, 1);
            RenderTexture target = new RenderTexture(64, 64, 24);
            using (EffectCamera view = new EffectCamera(target))
            {
                view.Camera.name = "Blurred";
                view.Quad(0, 0, quad);
                VelocityBlurEffect effect =
                    (VelocityBlurEffect)view.Camera.gameObject.AddComponent(typeof(VelocityBlurEffect));
                effect.mainShader = PassShader();
                effect.exclusionShader = TestHost.CreateShader(EffectCamera.FlatShader);
                effect.excludedLayers = 1 << 12;
                effect.debugVelocity = true;
                TestHost.DrivenFrameLoop(2, 0.02f);
                // The quad (centre) re-rendered over pass 0's 0.25 (the corner).
                EffectFixtures.ExpectRGB(EffectFixtures.Read(target, 32, 32), 51, 102, 0, "the excluded quad");
                EffectFixtures.ExpectRGB(EffectFixtures.Read(target, 2, 2), 64, 64, 0, "beside it");
                GameObject aux = effect.auxCameraObject;
                Assert.IsTrue(aux != null, "the auxiliary camera's object");
                Assert.AreEqual("Velocity blur auxiliary camera for Blurred (hidden)", aux.name);
                Camera camera = aux.camera;
                Assert.IsFalse(camera.enabled);
                Assert.AreEqual(CameraClearFlags.Nothing, camera.clearFlags);
                Assert.AreEqual(DepthTextureMode.None, camera.depthTextureMode);
                Assert.AreEqual(view.Camera.transform.position, aux.transform.position);
                Assert.AreEqual(view.Camera.orthographicSize, camera.orthographicSize);
                effect.enabled = false;
                Assert.IsTrue(aux == null, "destroyed on disabling");
                Assert.IsNull((object)effect.auxCameraObject);
                Assert.IsNull((object)effect.mainMaterial);
            }
        }

        [Test]
        public void TheCameraBlurVectorFromAKnownTurnAndMove()
        {
            GameObject holder = new GameObject("Velocity camera");
            try
            {
                VelocityBlurEffect effect = Effect(holder, PassShader());
                Camera view = holder.camera;
                view.fieldOfView = 60.0f;
                Assert.AreEqual(10, VelocityBlurEffect.TileRadiusLimit);
                // A turn of 30 degrees about y: the forward moves 30 degrees, up stays.
                effect.previousForward = new Vector3(0, 0, 1);
                effect.previousUp = new Vector3(0, 1, 0);
                holder.transform.rotation = Quaternion.Euler(0, 30, 0);
                effect.previousPosition = holder.transform.position;
                Vector4 turn = effect.CameraBlurVector(640);
                Assert.AreEqual(0.0f, turn.x, 1e-3f);
                Assert.AreEqual(30.0f / 60.0f * 480.0f, turn.y, 1e-2f);
                Assert.AreEqual(0.0f, turn.z, 1e-3f);
                Assert.AreEqual(0.0f, turn.w);
                // A move of 2 back along the forward with translation weight 0.5: w = 0.5 x 2 x 320; weight 0 adds nothing.
                holder.transform.rotation = Quaternion.identity;
                effect.previousForward = new Vector3(0, 0, 1);
                effect.previousPosition = new Vector3(0, 0, 2);
                effect.translationWeight = 0.5f;
                Vector4 move = effect.CameraBlurVector(640);
                Assert.AreEqual(new Vector4(0, 0, 0, 320.0f), move);
                effect.translationWeight = 0.0f;
                Assert.AreEqual(new Vector4(0, 0, 0, 0), effect.CameraBlurVector(640));
            }
            finally
            {
                NerraEngine.Object.DestroyImmediate(holder);
            }
        }

        [Test]
        public void TheFirstFrameAfterStartBlursAgainstItselfAndTheNextAgainstIt()
        {
            RenderTexture target = new RenderTexture(64, 64, 24);
            using (EffectCamera view = new EffectCamera(target))
            {
                view.Camera.orthographic = false;
                view.Camera.fieldOfView = 60.0f;
                VelocityBlurEffect effect =
                    (VelocityBlurEffect)view.Camera.gameObject.AddComponent(typeof(VelocityBlurEffect));
                effect.mainShader = PassShader();
                effect.blurMode = VelocityBlurMode.CameraMotion;
                // Each frame's update, after "Start", turns the camera 12 degrees further about y.
                view.Camera.gameObject.AddComponent(typeof(VelocityTurner));
                TestHost.DrivenFrameLoop(1, 0.02f);
                Assert.IsTrue(effect.wasActive);
                Assert.AreEqual(Time.frameCount, effect.lastFrameCount);
                Assert.AreEqual(new Color(0, 0, 0, 0), effect.mainMaterial.GetColor("_BlurVector"),
                                "the turn since the capture of Start is not blurred");
                // The next frame blurs its 12 degrees: y = 12 / 60 x (64 x 0.75).
                TestHost.DrivenFrameLoop(1, 0.02f);
                Color turned = effect.mainMaterial.GetColor("_BlurVector");
                Assert.AreEqual(0.0f, turned.r, 1e-3f);
                Assert.AreEqual(12.0f / 60.0f * 48.0f, turned.g, 2e-2f);
                Assert.AreEqual(0.0f, turned.b, 1e-3f);
                Assert.AreEqual(0.0f, turned.a);
                EffectFixtures.ExpectRGB(EffectFixtures.Read(target, 5, 5), 153, 153, 153, "pass 6");
            }
        }
    }

    public class VelocityTurner : MonoBehaviour
    {
        float angle;

        void Update()
        {
            angle += 12.0f;
            transform.rotation = Quaternion.Euler(0, angle, 0);
        }
    }
}
