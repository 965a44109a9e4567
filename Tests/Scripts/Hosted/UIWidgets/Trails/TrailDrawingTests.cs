using NerraEngine;
using Nerra.Tests.Host;
using NUnit.Framework;
using Wrenloft.Effects.Trails;

namespace Nerra.Tests.Scripts.Hosted.UIWidgets.Trails.Drawing
{
    // Ribbons drawn through the player loop and read back from the device.
    [TestFixture]
    public class TrailDrawingTests
    {
        const float LifeSpan = 1.5f;

        TrailTestScene scene;

        [SetUp]
        public void MakeScene()
        {
            scene = new TrailTestScene();
        }

        [TearDown]
        public void DropScene()
        {
            scene.Drop();
        }

        Trail RedTrail(Material material, float y)
        {
            Trail trail = scene.MakeTrail<Trail>("red trail", material);
            trail.transform.position = new Vector3(0, y, 0);
            trail.settings.lifeSpan = LifeSpan;
            trail.settings.linearSize = true;
            trail.settings.sizeAtBirth = 1;
            trail.settings.sizeAtDeath = 0;
            trail.settings.linearColor = true;
            trail.settings.colorAtBirth = new Color(1, 0, 0, 1);
            trail.settings.colorAtDeath = new Color(1, 0, 0, 0);
            return trail;
        }

        // One frame standing (emission starts at its end), then 20 frames each 0.5 further along x: point i
        // (1..20) lies at x = 0.5 i with age (21 - i) steps.
        static void Drive(params TrailRenderer_Base[] trails)
        {
            TestHost.DrivenFrameLoop(1, TrailTestScene.Step);
            for (int frame = 1; frame < 20; ++frame)
            {
                foreach (TrailRenderer_Base trail in trails)
                    trail.transform.position += new Vector3(0.5f, 0, 0);
                TestHost.DrivenFrameLoop(1, TrailTestScene.Step);
            }
            foreach (TrailRenderer_Base trail in trails)
                trail.transform.position += new Vector3(0.5f, 0, 0);
        }

        [Test]
        public void ARibbonNarrowsAndFadesWithAgeAndGoesOnceItsYoungestPointDied()
        {
            Material material = scene.FlatMaterial();
            Camera camera = scene.MakeCamera(5, 0, 2);
            Trail trail = RedTrail(material, 0);
            int width = TrailTestScene.View;
            int height = TrailTestScene.View;
            float pixelsPerUnit = height / 4.0f;

            // Three columns at world x near 3.3, 5.1 and 6.7, each read whole.
            float[] targets = { 3.3f, 5.1f, 6.7f };
            int[] columns = new int[targets.Length];
            int[] points = new int[targets.Length * height * 2];
            for (int c = 0; c < targets.Length; ++c)
            {
                columns[c] = (int)((targets[c] - 5) * pixelsPerUnit + width / 2.0f);
                for (int row = 0; row < height; ++row)
                {
                    points[2 * (c * height + row)] = columns[c];
                    points[2 * (c * height + row) + 1] = row;
                }
            }
            Drive(trail);
            byte[][] seen = scene.Frames(1, points);
            Assert.AreEqual(20, trail.activeRibbon.points.Count, "one point per frame of motion");

            for (int c = 0; c < targets.Length; ++c)
            {
                // The column's centre in world x; the age there falls linearly between the points.
                float x = (columns[c] + 0.5f - width / 2.0f) / pixelsPerUnit + 5;
                float t = (21 - 2 * x) * TrailTestScene.Step / LifeSpan;
                int drawn = 0;
                for (int row = 0; row < height; ++row)
                {
                    if (seen[c * height + row][0] > 8)
                        drawn += 1;
                }
                Assert.AreEqual(2 * (1 - t) * pixelsPerUnit, drawn, 1.0, "width at x = " + x);
                byte[] middle = seen[c * height + height / 2];
                Assert.AreEqual(255 * (1 - t), middle[0], 3.0, "alpha over black at x = " + x);
                Assert.AreEqual(0, middle[1], 1, "red only");
            }

            // Emission stops; the youngest point (age 1 step) reaches the lifetime 23 frames later, after which
            // the ribbon is disposed in the next update.
            trail.emitOn = false;
            TestHost.DrivenFrameLoop(23, TrailTestScene.Step);
            Assert.IsNull(trail.activeRibbon);
            Assert.AreEqual(1, trail.RibbonCount(), "still fading while its youngest point was alive");
            Assert.AreEqual(0, trail.fadingRibbons[0].liveCount);
            seen = scene.Frames(1, columns[1], height / 2);
            Assert.AreEqual(0, trail.RibbonCount(), "gone once its youngest point reached the lifetime");
            Assert.AreEqual(0, seen[0][0], 1, "nothing drawn");
        }

        [Test]
        public void RibbonsOfOneMaterialMergeIntoOneMeshAndEachMaterialGetsItsOwn()
        {
            Material red = scene.FlatMaterial();
            scene.MakeCamera(5, 0, 2);
            Trail upper = RedTrail(red, 1);
            Trail lower = RedTrail(red, -1);
            int width = TrailTestScene.View;
            int height = TrailTestScene.View;
            float pixelsPerUnit = height / 4.0f;
            int column = (int)(width / 2.0f + 1.5f * pixelsPerUnit);
            int upperRow = (int)(height / 2.0f + pixelsPerUnit);
            int lowerRow = (int)(height / 2.0f - pixelsPerUnit);
            Drive(upper, lower);
            byte[][] seen = scene.Frames(1, column, upperRow, column, lowerRow, column, height / 2);
            Assert.AreEqual(1, TrailRenderer_Base.combinedMeshes.Count, "one merged mesh for one material");
            Assert.Greater(seen[0][0], 60, "the upper ribbon drawn");
            Assert.Greater(seen[1][0], 60, "the lower ribbon drawn");
            Assert.AreEqual(0, seen[2][0], 1, "nothing between them");
            Mesh merged = TrailRenderer_Base.combinedMeshes[0];
            Assert.AreEqual(2 * upper.activeRibbon.vertices.Length, merged.vertexCount, "both ribbons' vertices");

            // The lower ribbon in green under a material of its own.
            Material green = scene.FlatMaterial();
            lower.settings.material = green;
            lower.settings.colorAtBirth = new Color(0, 1, 0, 1);
            lower.settings.colorAtDeath = new Color(0, 1, 0, 0);
            seen = scene.Frames(1, column, upperRow, column, lowerRow);
            Assert.AreEqual(2, TrailRenderer_Base.combinedMeshes.Count, "one merged mesh per material");
            Assert.Greater(seen[0][0], 60, "the upper ribbon still red");
            Assert.Greater(seen[1][1], 60, "the lower ribbon now green");
            Assert.AreEqual(0, seen[1][0], 1);
        }
    }
}
