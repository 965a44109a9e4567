using Nerra.Tests.GameScripts.ImageEffects;
using Nerra.Tests.Host;
using NerraEngine;
using NUnit.Framework;

namespace Nerra.Tests.Scripts.Hosted.Menus.Drawing
{
    // The four-circle effect with its shipped shader (Shaders/CircleMask.shader) on a camera over one flat quad
    // filling its 64 x 64 view: pixel (x, y) has uv ((x + 0.5) / 64, (y + 0.5) / 64); inside a circle the quad's
    // colour stays, outside it is scaled by mix(1, edge, intensity).
    [TestFixture]
    public class CircleMaskEffectTests
    {
        static readonly Color Quad = new Color(0.8f, 0.6f, 0.4f, 1);

        EffectCamera view;
        CircleMaskEffect effect;
        Material material;

        [SetUp]
        public void Make()
        {
            view = new EffectCamera();
            view.Quad(0, 0, Quad, 4);
            Shader shader = Shader.Find("Hidden/CircleMask");
            Assert.IsNotNull(shader, "the circle shader ships with the data");
            Assert.IsTrue(shader.isSupported);
            material = new Material(shader);
            effect = view.Camera.gameObject.AddComponent<CircleMaskEffect>();
            effect.effectMaterial = material;
        }

        [TearDown]
        public void Drop()
        {
            view.Dispose();
            NerraEngine.Object.DestroyImmediate(material);
        }

        [Test]
        public void TheDefaultsPutFourCirclesOfSizeOneFifthAtTheOrigin()
        {
            Assert.AreEqual(1.0f, effect.intensity);
            Assert.AreEqual(0.2f, effect.edgeValue);
            foreach (Vector2 centre in new[] { effect.circle1Center, effect.circle2Center, effect.circle3Center,
                                               effect.circle4Center })
                Assert.AreEqual(Vector2.zero, centre);
            foreach (float radius in new[] { effect.circle1Radius, effect.circle2Radius, effect.circle3Radius,
                                             effect.circle4Radius })
                Assert.AreEqual(0.2f, radius);
            // All four at the corner: (3, 3) lies 0.077 from it, (20, 3) 0.33 away.
            byte[][] seen = view.FrameAndRead(3, 3, 20, 3);
            EffectFixtures.ExpectRGB(seen[0], 204, 153, 102, "inside the corner circles");
            EffectFixtures.ExpectRGB(seen[1], 41, 31, 20, "outside: a fifth of the colour");
        }

        [Test]
        public void HolesFollowTheirCirclesAndIntensityScalesTheDarkening()
        {
            effect.circle1Center = new Vector2(0.25f, 0.25f);
            effect.circle1Radius = 0.15f;
            effect.circle2Center = new Vector2(5, 5);
            effect.circle3Center = new Vector2(0.75f, 0.75f);
            effect.circle3Radius = 0.15f;
            effect.circle4Center = new Vector2(5, 5);
            // (16, 16) is circle 1's centre, (16, 48) far from every circle, (48, 48) circle 3's centre and
            // (48, 16) where circle 3 goes next; (24, 16) lies 0.133 from circle 1's centre, (27, 16) 0.18.
            byte[][] seen = view.FrameAndRead(16, 16, 16, 48, 48, 48, 48, 16, 24, 16, 27, 16);
            EffectFixtures.ExpectRGB(seen[0], 204, 153, 102, "inside circle 1");
            EffectFixtures.ExpectRGB(seen[1], 41, 31, 20, "outside every circle");
            EffectFixtures.ExpectRGB(seen[2], 204, 153, 102, "inside circle 3");
            EffectFixtures.ExpectRGB(seen[3], 41, 31, 20, "not yet inside circle 3");
            EffectFixtures.ExpectRGB(seen[4], 204, 153, 102, "inside circle 1 near its rim");
            EffectFixtures.ExpectRGB(seen[5], 41, 31, 20, "just outside circle 1");

            effect.circle3Center = new Vector2(0.75f, 0.25f);
            seen = view.FrameAndRead(48, 48, 48, 16);
            EffectFixtures.ExpectRGB(seen[0], 41, 31, 20, "circle 3's old place");
            EffectFixtures.ExpectRGB(seen[1], 204, 153, 102, "circle 3's new place");

            // Half intensity: outside scaled by 0.6; none: the image as it was.
            effect.intensity = 0.5f;
            seen = view.FrameAndRead(16, 48);
            EffectFixtures.ExpectRGB(seen[0], 122, 92, 61, "half intensity");
            effect.intensity = 0;
            seen = view.FrameAndRead(16, 48, 16, 16);
            EffectFixtures.ExpectRGB(seen[0], 204, 153, 102, "no intensity: unchanged outside");
            EffectFixtures.ExpectRGB(seen[1], 204, 153, 102, "and inside");
        }
    }
}
