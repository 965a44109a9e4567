using System.Collections.Generic;
using Nerra.Tests.Host;
using NerraEngine;
using NUnit.Framework;

namespace Nerra.Tests.GameScripts.ImageEffects
{
    // The velocity blur with its shipped shaders (formulas in Shaders/VelocityBlur.shader): velocities in source
    // pixels, pass 1 showing them as 0.5 + v gain / 64 in red and green.
    [TestFixture]
    public class VelocityBlurShaderTests
    {
        static readonly Color StripeA = new Color(0.9f, 0.1f, 0.3f, 1);
        static readonly Color StripeB = new Color(0.1f, 0.7f, 0.5f, 1);

        static Shader Main()
        {
            Shader shader = Shader.Find("Hidden/VelocityBlur");
            Assert.IsNotNull(shader, "the sample data's velocity blur shader");
            return shader;
        }

        // Columns of four pixels, A then B.
        static Color Stripe(int x)
        {
            return (System.Math.Min(63, System.Math.Max(0, x)) / 4) % 2 == 0 ? StripeA : StripeB;
        }

        [Test]
        public void ACameraTurnSmearsAStripeImageByItsBlurVector()
        {
            Texture2D stripes = new Texture2D(64, 64, TextureFormat.RGBA32, false);
            stripes.filterMode = FilterMode.Point;
            for (int y = 0; y < 64; ++y)
                for (int x = 0; x < 64; ++x)
                    stripes.SetPixel(x, y, Stripe(x));
            stripes.Apply();
            RenderTexture source = new RenderTexture(64, 64, 0);
            Graphics.Blit(stripes, source);
            RenderTexture destination = new RenderTexture(64, 64, 0);
            GameObject holder = new GameObject("Velocity stripes");
            try
            {
                Camera view = (Camera)holder.AddComponent(typeof(Camera));
                view.enabled = false;
                view.fieldOfView = 60.0f;
                VelocityBlurEffect effect = (VelocityBlurEffect)holder.AddComponent(typeof(VelocityBlurEffect));
                effect.mainShader = Main();
                effect.blurMode = VelocityBlurMode.CameraMotion;
                effect.velocityGain = 1.0f;
                effect.noiseAmount = 0.0f;
                // Turned 20 degrees about y since the stored frame: y = 20 / 60 x 64 x 0.75 = 16 pixels across.
                holder.transform.rotation = Quaternion.Euler(0, 20, 0);
                effect.previousForward = new Vector3(0, 0, 1);
                effect.previousUp = new Vector3(0, 1, 0);
                effect.previousPosition = holder.transform.position;
                effect.wasActive = true;
                EffectFixtures.RenderImage(effect, source, destination);
                Color blur = effect.mainMaterial.GetColor("_BlurVector");
                Assert.AreEqual(16.0f, blur.g, 1e-3f);
                // Nine samples 2 pixels apart from -8 to 8 about each pixel (the source's edge repeated).
                List<string> wrong = new List<string>();
                foreach (int x in new[] { 0, 3, 6, 17, 30, 33, 62 })
                {
                    float r = 0, g = 0, b = 0;
                    for (int k = 0; k < 9; ++k)
                    {
                        Color c = Stripe(x + 2 * k - 8);
                        r += c.r / 9.0f;
                        g += c.g / 9.0f;
                        b += c.b / 9.0f;
                    }
                    EffectFixtures.CheckRGB(EffectFixtures.Read(destination, x, 32), Mathf.RoundToInt(r * 255),
                                            Mathf.RoundToInt(g * 255), Mathf.RoundToInt(b * 255), "column " + x, wrong);
                }
                // No turn: the image as it was.
                holder.transform.rotation = Quaternion.identity;
                effect.previousForward = new Vector3(0, 0, 1);
                EffectFixtures.RenderImage(effect, source, destination);
                EffectFixtures.CheckRGB(EffectFixtures.Read(destination, 3, 32), 230, 26, 77, "still, column 3", wrong);
                EffectFixtures.CheckRGB(EffectFixtures.Read(destination, 4, 32), 26, 179, 128, "still, column 4", wrong);
                Assert.IsEmpty(wrong, string.Join("\n", wrong.ToArray()));
            }
            finally
            {
                NerraEngine.Object.DestroyImmediate(holder);
            }
        }

        // A perspective camera (field of view 60, near 1, far 21) at z = -10 over a quad filling its view at z = 0;
        // "Start" and a first frame, then the camera moved by `move` and a second frame in the debug view.
        static byte[][] VelocitiesAfterAMove(Vector3 move, int excluded, params int[] points)
        {
            RenderTexture target = new RenderTexture(64, 64, 24);
            using (EffectCamera view = new EffectCamera(target))
            {
                view.Camera.orthographic = false;
                view.Camera.fieldOfView = 60.0f;
                view.Quad(0, 0, StripeA, 40);
                VelocityBlurEffect effect =
                    (VelocityBlurEffect)view.Camera.gameObject.AddComponent(typeof(VelocityBlurEffect));
                effect.mainShader = Main();
                effect.exclusionShader = Shader.Find("Hidden/VelocityBlurExclusion");
                Assert.IsNotNull(effect.exclusionShader, "the sample data's exclusion shader");
                effect.excludedLayers = excluded;
                effect.blurMode = VelocityBlurMode.Direct;
                effect.velocityGain = 1.0f;
                effect.velocityCap = 50.0f;
                effect.debugVelocity = true;
                effect.debugVelocityGain = 4.0f;
                TestHost.DrivenFrameLoop(1, 0.02f);
                view.Camera.transform.position += move;
                TestHost.DrivenFrameLoop(1, 0.02f);
                byte[][] seen = new byte[points.Length / 2][];
                for (int i = 0; i < seen.Length; ++i)
                    seen[i] = EffectFixtures.Read(target, points[2 * i], points[2 * i + 1]);
                return seen;
            }
        }

        static int Shown(double velocity)
        {
            return (int)System.Math.Round(System.Math.Min(1.0, System.Math.Max(0.0, 0.5 + velocity * 4.0 / 64.0)) * 255);
        }

        [Test]
        public void TheVelocityBufferHoldsEachPixelsMoveSinceTheStoredFrame()
        {
            const double Tangent = 0.57735026;
            // A sideways move of d: every point of the wall at depth 10 moves d / (20 tan 30) of the width.
            double side = -1.0 * 64.0 / (20.0 * Tangent), rise = -0.5 * 64.0 / (20.0 * Tangent);
            // Moving 2 forward (depth 10 to 8): a pixel at x_ndc moves 64 x_ndc (1 - 8 / 10) / 2 outwards.
            System.Func<int, double> outwards = i => 64.0 * ((i + 0.5) / 32.0 - 1.0) * 0.1;
            object[][] cases = {
                new object[] { new Vector3(1, 0, 0), new[] { 32, 32, 3, 60 }, new[] { side, 0, side, 0 } },
                new object[] { new Vector3(0, 0.5f, 0), new[] { 10, 10, 50, 40 }, new[] { 0, rise, 0, rise } },
                new object[] { new Vector3(0, 0, 2), new[] { 0, 0, 63, 40, 32, 32 },
                               new[] { outwards(0), outwards(0), outwards(63), outwards(40), outwards(32), outwards(32) } },
            };
            List<string> wrong = new List<string>();
            foreach (object[] c in cases)
            {
                int[] points = (int[])c[1];
                double[] velocities = (double[])c[2];
                byte[][] seen = VelocitiesAfterAMove((Vector3)c[0], 0, points);
                for (int i = 0; i < seen.Length; ++i)
                    EffectFixtures.CheckRGB(seen[i], Shown(velocities[2 * i]), Shown(velocities[2 * i + 1]), 0,
                                            "move " + c[0] + " at " + points[2 * i] + ", " + points[2 * i + 1], wrong);
            }
            // The excluded layer is drawn over as standing still.
            byte[][] excluded = VelocitiesAfterAMove(new Vector3(1, 0, 0), 1 << 12, 32, 32);
            EffectFixtures.CheckRGB(excluded[0], 128, 128, 0, "excluded", wrong);
            Assert.IsEmpty(wrong, string.Join("\n", wrong.ToArray()));
        }

        [Test]
        public void TheGathersKeepAStillImageAndSmearAMovingEdge()
        {
            // Two walls meeting at x = 0 (column 32 still); a sideways move of 1 moves them 5.5 pixels.
            VelocityBlurMode[] modes = { VelocityBlurMode.Reconstruction, VelocityBlurMode.ReconstructionVariant,
                                         VelocityBlurMode.Direct, VelocityBlurMode.HighEndReconstruction };
            List<string> wrong = new List<string>();
            foreach (VelocityBlurMode mode in modes)
                foreach (bool moving in new[] { false, true })
                {
                    RenderTexture target = new RenderTexture(64, 64, 24);
                    using (EffectCamera view = new EffectCamera(target))
                    {
                        view.Camera.orthographic = false;
                        view.Camera.fieldOfView = 60.0f;
                        view.Quad(-10, 0, StripeA, 20);
                        view.Quad(10, 0, StripeB, 20);
                        VelocityBlurEffect effect =
                            (VelocityBlurEffect)view.Camera.gameObject.AddComponent(typeof(VelocityBlurEffect));
                        effect.mainShader = Main();
                        effect.highEndShader = Shader.Find("Hidden/VelocityBlurHighEnd");
                        effect.blurMode = mode;
                        effect.velocityGain = 1.0f;
                        effect.noiseAmount = 0.0f;
                        TestHost.DrivenFrameLoop(1, 0.02f);
                        if (moving)
                            view.Camera.transform.position += new Vector3(1, 0, 0);
                        TestHost.DrivenFrameLoop(1, 0.02f);
                        string what = mode + (moving ? ", moving" : ", still");
                        // Far from the edge: the wall's own colour either way.
                        EffectFixtures.CheckRGB(EffectFixtures.Read(target, 10, 32), 230, 26, 77, what + ", column 10", wrong);
                        EffectFixtures.CheckRGB(EffectFixtures.Read(target, 54, 32), 26, 179, 128, what + ", column 54", wrong);
                        if (!moving)
                        {
                            EffectFixtures.CheckRGB(EffectFixtures.Read(target, 31, 32), 230, 26, 77, what + ", column 31", wrong);
                            EffectFixtures.CheckRGB(EffectFixtures.Read(target, 32, 32), 26, 179, 128, what + ", column 32", wrong);
                            continue;
                        }
                        // Moved, the edge is at 32 - 32 / (10 tan 30) = 26.46 and the blur reaches 2.77 pixels
                        // either side: column 25 mixes both walls.
                        byte[] edge = EffectFixtures.Read(target, 25, 32);
                        if (edge[0] >= 225 || edge[0] <= 31 || edge[1] <= 31 || edge[1] >= 174)
                            wrong.Add(what + ", column 25: " + edge[0] + " " + edge[1] + " " + edge[2] + " is not a mix");
                    }
                }
            Assert.IsEmpty(wrong, string.Join("\n", wrong.ToArray()));
        }

        [Test]
        public void TheHighEndShaderRunsOnThisDevice()
        {
            // The effect uses it only where compute is supported; it must still build here.
            Shader highEnd = Shader.Find("Hidden/VelocityBlurHighEnd");
            Assert.IsNotNull(highEnd, "the sample data's high-end shader");
            Assert.IsTrue(highEnd.isSupported);
            Assert.IsTrue(Main().isSupported);
            Assert.IsTrue(Shader.Find("Hidden/VelocityBlurExclusion").isSupported);
        }
    }
}
