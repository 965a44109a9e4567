using NerraEngine;
using Nerra.Tests.Host;
using NUnit.Framework;
using Wrenloft.Effects.Trails;

namespace Nerra.Tests.Scripts.Hosted.UIWidgets.Trails
{
    // Ribbon building, ageing, emission and the variants' point making, stepped through the player loop.
    [TestFixture]
    public class TrailRibbonTests
    {
        TrailTestScene scene;
        Material material;

        [SetUp]
        public void MakeScene()
        {
            scene = new TrailTestScene();
            material = scene.FlatMaterial();
        }

        [TearDown]
        public void DropScene()
        {
            scene.Drop();
        }

        static WLTrailPoint Point(float x, float age)
        {
            WLTrailPoint point = new WLTrailPoint();
            point.position = new Vector3(x, 0, 0);
            point.Age = age;
            return point;
        }

        [Test]
        public void APointAtExactlyTheLifetimeIsDrawnButNotCounted()
        {
            Trail trail = scene.MakeTrail<Trail>("trail", material);
            trail.ClearRibbons(true);
            TrailRibbon ribbon = trail.activeRibbon;
            // Ages: one dead, one at the lifetime 1, two alive.
            ribbon.points.Add(Point(0, 1.5f));
            ribbon.points.Add(Point(1, 1));
            ribbon.points.Add(Point(2, 0.5f));
            ribbon.points.Add(Point(3, 0));
            trail.BuildRibbonMesh(ribbon);
            Assert.AreEqual(2, ribbon.liveCount);
            Vector3[] vertices = ribbon.mesh.vertices;
            Assert.AreEqual(1, vertices[0].x, 1e-6, "the first drawn point is the one at the lifetime");
            Assert.AreEqual(0, vertices[0].y, 1e-6, "width 0 at the end of life");
            Assert.AreEqual(2, vertices[2].x, 1e-6);
            Assert.AreEqual(0.5f, Mathf.Abs(vertices[2].y), 1e-6, "the size curve's 1 - t at t = 0.5");
            Assert.AreEqual(3, vertices[4].x, 1e-6);
            for (int k = 6; k < vertices.Length; ++k)
                Assert.AreEqual(vertices[5], vertices[k], "unused slots park on the last vertex");
            // 2 x (liveCount - 1) triangles, alternating winding, the tail degenerate.
            int[] indices = ribbon.mesh.GetIndices(0);
            CollectionAssert.AreEqual(new[] { 0, 1, 2, 3, 2, 1, 1, 1, 1 }, new[] { indices[0], indices[1], indices[2],
                indices[3], indices[4], indices[5], indices[6], indices[7], indices[indices.Length - 1] });

            // u steps 1 / (2 liveCount) from vertex to vertex without a length scale, pathLength / scale with one.
            Vector2[] uvs = ribbon.mesh.uv;
            for (int v = 0; v < 6; ++v)
            {
                Assert.AreEqual(v / 4.0f, uvs[v].x, 1e-6, "u of vertex " + v);
                Assert.AreEqual(v % 2, uvs[v].y, 1e-6);
            }
            ribbon.points[1].PathLength = 1;
            trail.settings.uvLengthScale = 4;
            trail.BuildRibbonMesh(ribbon);
            uvs = ribbon.mesh.uv;
            Assert.AreEqual(0.25f, uvs[0].x, 1e-6);
            Assert.AreEqual(0.25f, uvs[1].x, 1e-6);
            Assert.AreEqual(0, uvs[2].x, 1e-6);

            // One live point: an empty mesh.
            ribbon.points[2].Age = 2;
            trail.BuildRibbonMesh(ribbon);
            Assert.AreEqual(1, ribbon.liveCount);
            Assert.AreEqual(0, ribbon.mesh.vertexCount);
        }

        [Test]
        public void SegmentRibbonsFadeAndPausedAgeingKeepsThem()
        {
            Trail trail = scene.MakeTrail<Trail>("segments", material);
            trail.emitOn = false;
            TestHost.DrivenFrameLoop(1, TrailTestScene.Step);
            Vector3 from = new Vector3(1, 2, 3);
            trail.BuildSegmentRibbon(from, from, 0.5f);
            trail.BuildSegmentRibbon(Vector3.zero, new Vector3(3, 0, 0), 0);
            trail.BuildSegmentRibbon(Vector3.zero, new Vector3(3, 0, 0), 1);
            Assert.AreEqual(3, trail.RibbonCount());
            int[] counts = { 1, 2, 4 };
            float[] lastX = { 1, 3, 3 };
            for (int r = 0; r < 3; ++r)
            {
                RingList<WLTrailPoint> points = trail.fadingRibbons[r].points;
                Assert.AreEqual(counts[r], points.Count, "points of segment " + r);
                Assert.AreEqual(lastX[r], points[points.Count - 1].position.x, 1e-6);
                Assert.AreEqual(points.Count - 1, points[points.Count - 1].sequenceNumber);
                Assert.IsFalse(trail.fadingRibbons[r].isCurrent);
            }
            Assert.AreEqual(2, trail.fadingRibbons[2].points[2].position.x, 1e-6);

            // Paused, a lifetime of frames leaves them all.
            trail.EnableAging(false);
            TestHost.DrivenFrameLoop(20, TrailTestScene.Step);
            Assert.AreEqual(3, trail.RibbonCount());
            Assert.AreEqual(0, trail.fadingRibbons[0].points[0].Age);
            // Ageing again: 16 steps make the lifetime of 1, the next update disposes them.
            trail.EnableAging(true);
            TestHost.DrivenFrameLoop(16, TrailTestScene.Step);
            Assert.AreEqual(3, trail.RibbonCount());
            TestHost.DrivenFrameLoop(1, TrailTestScene.Step);
            Assert.AreEqual(0, trail.RibbonCount());

            // Shifting moves fading ribbons too.
            trail.BuildSegmentRibbon(Vector3.zero, Vector3.one, 0);
            trail.ShiftAll(new Vector3(0, 10, 0));
            Assert.AreEqual(11, trail.fadingRibbons[0].points[1].position.y, 1e-6);
        }

        [Test]
        public void ADistanceTrailAddsAPointPerSpacingTravelledAndFollowsAShift()
        {
            Trail trail = scene.MakeTrail<Trail>("distance", material);
            trail.minPointSpacing = 0.25f;
            TestHost.DrivenFrameLoop(1, TrailTestScene.Step);
            Assert.IsNotNull(trail.activeRibbon);
            Assert.AreEqual(0, trail.activeRibbon.points.Count, "no point when emission starts");
            // Moves of 0.125 a frame: a point every second frame.
            float[] moves = { 0.125f, 0.125f, 0.125f, 0, 0.125f, 0, 0 };
            int[] expected = { 0, 1, 1, 1, 2, 2, 2 };
            for (int f = 0; f < moves.Length; ++f)
            {
                trail.transform.position += new Vector3(moves[f], 0, 0);
                TestHost.DrivenFrameLoop(1, TrailTestScene.Step);
                Assert.AreEqual(expected[f], trail.activeRibbon.points.Count, "after move " + f);
            }
            WLTrailPoint second = trail.activeRibbon.points[1];
            Assert.AreEqual(0.5f, second.position.x, 1e-6);
            Assert.AreEqual(0.25f, second.PathLength, 1e-6);
            Assert.AreEqual(1, second.sequenceNumber);

            // A shift moves the points and the last position with them: no jump is measured.
            trail.transform.position += new Vector3(100, 0, 0);
            trail.ShiftAll(new Vector3(100, 0, 0));
            TestHost.DrivenFrameLoop(1, TrailTestScene.Step);
            Assert.AreEqual(2, trail.activeRibbon.points.Count);
            Assert.AreEqual(100.5f, trail.activeRibbon.points[1].position.x, 1e-4);

            // Spacing 0: a point in each frame with motion, none standing.
            trail.minPointSpacing = 0;
            TestHost.DrivenFrameLoop(2, TrailTestScene.Step);
            Assert.AreEqual(2, trail.activeRibbon.points.Count);
            trail.transform.position += new Vector3(0.01f, 0, 0);
            TestHost.DrivenFrameLoop(1, TrailTestScene.Step);
            Assert.AreEqual(3, trail.activeRibbon.points.Count);

            // Stopping moves the ribbon to the fading ones; a restart begins a fresh one.
            trail.emitOn = false;
            TestHost.DrivenFrameLoop(1, TrailTestScene.Step);
            Assert.IsNull(trail.activeRibbon);
            Assert.AreEqual(1, trail.fadingRibbons.Count);
            trail.ClearRibbons(true);
            Assert.AreEqual(0, trail.fadingRibbons.Count);
            Assert.AreEqual(0, trail.activeRibbon.points.Count);
            Assert.IsTrue(trail.activeRibbon.isCurrent);
        }

        [Test]
        public void ATimedDriftTrailOverwritesItsOldestPointsBeforeTheyDie()
        {
            TimedDriftTrail trail = scene.MakeTrail<TimedDriftTrail>("timed", material);
            Assert.AreEqual(6, trail.settings.lifeSpan);
            Assert.AreEqual(50, trail.pointCapacity);
            TestHost.DrivenFrameLoop(1, 0.1f);
            TestHost.DrivenFrameLoop(80, 0.1f);
            RingList<WLTrailPoint> points = trail.activeRibbon.points;
            Assert.AreEqual(50, points.Count);
            Assert.AreEqual(79, points[49].sequenceNumber, "one point a frame");
            Assert.AreEqual(30, points[0].sequenceNumber, "the oldest 30 overwritten");
            Assert.Less(points[0].Age, 6, "the oldest kept is still alive");
            Assert.AreEqual(50, trail.CountLivePoints(trail.activeRibbon));
            // Every point rose with the base drift and drifted by at most its own speed.
            DriftingTrailPoint oldest = (DriftingTrailPoint)points[0];
            Assert.AreEqual(0.05f, oldest.driftVelocity.magnitude, 1e-4);
            Assert.AreEqual(oldest.Age * 0.5f, oldest.position.y, 0.05f * oldest.Age + 1e-3);

            // A long frame still adds one point.
            TestHost.DrivenFrameLoop(1, 0.3f);
            Assert.AreEqual(80, points[49].sequenceNumber);

            // Paused ageing: no points, no motion.
            trail.EnableAging(false);
            Vector3 before = points[49].position;
            TestHost.DrivenFrameLoop(5, 0.1f);
            Assert.AreEqual(80, points[49].sequenceNumber);
            Assert.AreEqual(before, points[49].position);
        }

        [Test]
        public void ADistanceDriftTrailGivesEachPointARandomDrift()
        {
            DistanceDriftTrail trail = scene.MakeTrail<DistanceDriftTrail>("drift", material);
            trail.driftStrength = 2;
            TestHost.DrivenFrameLoop(1, TrailTestScene.Step);
            trail.transform.position = new Vector3(1, 0, 0);
            TestHost.DrivenFrameLoop(1, TrailTestScene.Step);
            DriftingTrailPoint point = (DriftingTrailPoint)trail.activeRibbon.points[0];
            Assert.AreEqual(2, point.driftVelocity.magnitude, 1e-4);
            Assert.AreEqual(new Vector3(1, 0, 0) + point.driftVelocity * TrailTestScene.Step, point.position);
            // Plain points cannot drift: a segment ribbon is refused.
            Assert.Throws<System.InvalidCastException>(() => trail.BuildSegmentRibbon(Vector3.zero, Vector3.one, 0));
        }

        [Test]
        public void ARibbonOfNoCapacityIsRefusedWithoutLeavingAMesh()
        {
            Trail trail = scene.MakeTrail<Trail>("empty", material);
            trail.pointCapacity = 0;
            int meshes = TestHost.LoadedObjectsOfClass("Mesh").Length;
            Assert.Throws<System.ArgumentException>(() => trail.ClearRibbons(true));
            Assert.AreEqual(meshes, TestHost.LoadedObjectsOfClass("Mesh").Length);
            Assert.IsNull(trail.activeRibbon);
        }

        [Test]
        public void SteadyFramesReuseTheRibbonArraysAndLeaveNoMeshBehind()
        {
            Trail trail = scene.MakeTrail<Trail>("steady", material);
            TestHost.DrivenFrameLoop(1, TrailTestScene.Step);
            TrailRibbon ribbon = trail.activeRibbon;
            object[] arrays = { ribbon.vertices, ribbon.normals, ribbon.uvs, ribbon.colors, ribbon.indices };
            for (int f = 0; f < 10; ++f)
            {
                trail.transform.position += new Vector3(0.2f, 0, 0);
                TestHost.DrivenFrameLoop(1, TrailTestScene.Step);
            }
            int meshes = TestHost.LoadedObjectsOfClass("Mesh").Length;
            for (int f = 0; f < 300; ++f)
            {
                trail.transform.position += new Vector3(0.2f, 0, 0);
                TestHost.DrivenFrameLoop(1, TrailTestScene.Step);
            }
            Assert.AreSame(ribbon, trail.activeRibbon);
            object[] now = { ribbon.vertices, ribbon.normals, ribbon.uvs, ribbon.colors, ribbon.indices };
            for (int i = 0; i < arrays.Length; ++i)
                Assert.AreSame(arrays[i], now[i], "array " + i);
            Assert.AreEqual(meshes, TestHost.LoadedObjectsOfClass("Mesh").Length, "meshes level");
            Assert.AreEqual(50, ribbon.points.Count);
        }
    }
}
