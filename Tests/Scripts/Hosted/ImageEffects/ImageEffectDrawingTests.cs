using System.Collections.Generic;
using System.Linq;
using Nerra.Tests.Host;
using NerraEngine;
using NUnit.Framework;

namespace Nerra.Tests.GameScripts.ImageEffects
{
    // The static drawing routines, read back from the render textures they draw into.
    [TestFixture]
    public class ImageEffectDrawingTests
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

        // The source's colour with its red and blue swapped, so a drawn texel shows the source was bound.
        static Material Swapping()
        {
            return new Material(EffectFixtures.Passes("Test/Swap", "uniform sampler2D _MainTex;", "",
                "TEX(_MainTex, uv).bgra"));
        }

        Camera MakeCamera(float fieldOfView, float aspect)
        {
            GameObject holder = new GameObject("Plane camera");
            made.Add(holder);
            Camera camera = (Camera)holder.AddComponent(typeof(Camera));
            camera.enabled = false;
            camera.fieldOfView = fieldOfView;
            camera.aspect = aspect;
            return camera;
        }

        [Test]
        public void TheCameraPlaneFillsTheFrameExactly()
        {
            // Field of view 90 and aspect 2: at distance 1 the quad spans (-2, -1) to (2, 1), the whole view; an
            // aspect left out would leave the sides undrawn, a wrong half-angle the rim or the middle.
            Camera camera = MakeCamera(90, 2);
            RenderTexture source = EffectFixtures.Filled(4, 4, new Color(0.8f, 0.2f, 0.4f, 1));
            foreach (float distance in new[] { 1.0f, 3.0f })
            {
                RenderTexture target = EffectFixtures.Filled(32, 16, new Color(0, 1, 0, 1));
                RenderTexture.active = null;
                ImageEffectDrawing.DrawCameraPlane(distance, source, target, Swapping(), camera);
                EffectFixtures.AssertActive(target, "the destination left active");
                foreach (int[] point in new[] { new[] { 0, 0 }, new[] { 31, 15 }, new[] { 0, 15 }, new[] { 31, 0 },
                                                 new[] { 16, 8 }, new[] { 1, 8 }, new[] { 30, 8 } })
                    EffectFixtures.ExpectRGB(EffectFixtures.Read(target, point[0], point[1]), 102, 51, 204,
                        "distance " + distance + ", texel " + point[0] + ", " + point[1]);
            }
        }

        [Test]
        public void TheScreenQuadCoversItsRectangle()
        {
            RenderTexture source = EffectFixtures.Filled(4, 4, new Color(0.8f, 0.2f, 0.4f, 1));
            RenderTexture target = EffectFixtures.Filled(16, 8, new Color(0, 1, 0, 1));
            RenderTexture.active = null;
            ImageEffectDrawing.DrawScreenQuad(0.25f, 0.75f, 0.5f, 1.0f, source, target, Swapping());
            EffectFixtures.AssertActive(target, "the destination left active");
            // x 4 .. 11, y 4 .. 7 drawn; the rest kept.
            int[][] points = {
                new[] { 4, 4, 1 }, new[] { 11, 7, 1 }, new[] { 8, 6, 1 },
                new[] { 3, 4, 0 }, new[] { 12, 7, 0 }, new[] { 8, 3, 0 }, new[] { 0, 0, 0 },
            };
            foreach (int[] point in points)
            {
                byte[] seen = EffectFixtures.Read(target, point[0], point[1]);
                string what = "texel " + point[0] + ", " + point[1];
                if (point[2] == 1)
                    EffectFixtures.ExpectRGB(seen, 102, 51, 204, what + " drawn");
                else
                    EffectFixtures.ExpectRGB(seen, 0, 255, 0, what + " kept");
            }
        }

        [Test]
        public void TheBorderQuadsPaintTheOneTexelFrame()
        {
            Material material = new Material(EffectFixtures.Passes("Test/Red", "", "", "vec4(1.0, 0.0, 0.0, 1.0)"));
            RenderTexture target = EffectFixtures.Filled(8, 8, new Color(0, 0, 1, 1));
            RenderTexture.active = null;
            ImageEffectDrawing.DrawBorderQuads(target, material);
            EffectFixtures.AssertActive(target, "the destination left active");
            for (int i = 0; i < 8; ++i)
            {
                EffectFixtures.ExpectRGB(EffectFixtures.Read(target, i, 0), 255, 0, 0, "bottom " + i);
                EffectFixtures.ExpectRGB(EffectFixtures.Read(target, i, 7), 255, 0, 0, "top " + i);
                EffectFixtures.ExpectRGB(EffectFixtures.Read(target, 0, i), 255, 0, 0, "left " + i);
                EffectFixtures.ExpectRGB(EffectFixtures.Read(target, 7, i), 255, 0, 0, "right " + i);
                if (i > 0 && i < 7)
                    EffectFixtures.ExpectRGB(EffectFixtures.Read(target, i, 3), 0, 0, 255, "inside " + i);
            }
        }

        [Test]
        public void AsAnEffectTheComponentOnlySaysItIsNone()
        {
            GameObject holder = new GameObject("Drawing holder");
            made.Add(holder);
            ImageEffectDrawing drawing = (ImageEffectDrawing)holder.AddComponent(typeof(ImageEffectDrawing));
            RenderTexture source = EffectFixtures.Filled(8, 8, new Color(1, 0, 0, 1));
            RenderTexture destination = EffectFixtures.Filled(8, 8, new Color(0, 0, 1, 1));
            TestHost.BeginLogCapture();
            EffectFixtures.RenderImage(drawing, source, destination);
            string[] logged = TestHost.EndLogCapture();
            Assert.AreEqual(1, logged.Count(line => line.Contains("it is not an image effect")), string.Join("\n", logged));
            EffectFixtures.ExpectRGB(EffectFixtures.Read(destination, 4, 4), 0, 0, 255, "the destination untouched");
        }
    }
}
