using NerraEngine;
using Nerra.Tests.Host;
using NUnit.Framework;
using Wrenloft.Effects.Trails;

namespace Nerra.Tests.Scripts.Hosted.UIWidgets.Trails
{
    [TestFixture]
    public class SplineTrailTests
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

        static void Near(Vector3 expected, Vector3 seen, string what)
        {
            Assert.AreEqual(expected.x, seen.x, 1e-4, what + " x");
            Assert.AreEqual(expected.y, seen.y, 1e-4, what + " y");
            Assert.AreEqual(expected.z, seen.z, 1e-4, what + " z");
        }

        static void MoveTo(TrailRenderer_Base trail, float x, float y)
        {
            trail.transform.position = new Vector3(x, y, 0);
            TestHost.DrivenFrameLoop(1, TrailTestScene.Step);
        }

        [Test]
        public void TheRibbonLiesOnTheCurveBetweenControlPointsAndItsHeadFollowsTheObject()
        {
            SplineTrail spline = scene.MakeTrail<SplineTrail>("spline", material);
            spline.pointsPerSpan = 1;
            TestHost.DrivenFrameLoop(1, TrailTestScene.Step);
            // Emission starts with two control points at one place and B + 2 points there.
            Assert.AreEqual(2, spline.controlKnots.Count);
            RingList<WLTrailPoint> points = spline.activeRibbon.points;
            Assert.AreEqual(3, points.Count);
            for (int i = 0; i < 3; ++i)
                Near(Vector3.zero, points[i].position, "start point " + i);
            Assert.AreEqual(spline.knotCapacity * 2, points.Capacity);

            // Control points (0, 0), (0, 0), (2, 0), (2, 2). The span from the second to the third has h = 1,
            // handles (1, 0) and (2, 0) + (-1, -1) / sqrt 2; at t = 1/2 the weights are 0.0875 at the ends and
            // 0.1125 at the handles over a sum of 0.4.
            MoveTo(spline, 2, 0);
            MoveTo(spline, 2, 2);
            Assert.AreEqual(4, spline.controlKnots.Count);
            Assert.AreEqual(7, points.Count);
            Near(new Vector3(1.082376f, -0.198874f, 0), points[3].position, "the curve sample");
            Near(new Vector3(2, 0, 0), points[4].position, "a control point's own point");
            // The newest span's sample is aged between its ends: 2 steps and 1 step.
            Assert.AreEqual(1.5f * TrailTestScene.Step, points[5].Age, 1e-6);
            float length = points[4].PathLength + Vector3.Distance(points[4].position, points[5].position) +
                           Vector3.Distance(points[5].position, points[6].position);
            Assert.AreEqual(length, points[6].PathLength, 1e-5, "the newest span's lengths follow its shape");

            // Less than the spacing: the newest control point and the head follow the object.
            MoveTo(spline, 2, 2.05f);
            Assert.AreEqual(4, spline.controlKnots.Count);
            Near(new Vector3(2, 2.05f, 0), points[6].position, "the head");

            // Fading ribbons keep their last layout.
            spline.emitOn = false;
            TestHost.DrivenFrameLoop(1, TrailTestScene.Step);
            Vector3 sample = spline.fadingRibbons[0].points[3].position;
            spline.controlKnots[1].position = new Vector3(5, 5, 5);
            TestHost.DrivenFrameLoop(1, TrailTestScene.Step);
            Assert.AreEqual(sample, spline.fadingRibbons[0].points[3].position);

            // A shift moves the control points and the last position.
            spline.ShiftAll(new Vector3(0, 0, 3));
            Assert.AreEqual(3, spline.previousPosition.z, 1e-6);
            Assert.AreEqual(3, spline.controlKnots[0].position.z, 1e-6);
        }

        [Test]
        public void WithoutCurveSamplesTheRibbonIsThePolylineOfTheControlPoints()
        {
            SplineTrail spline = scene.MakeTrail<SplineTrail>("polyline", material);
            spline.pointsPerSpan = 0;
            TestHost.DrivenFrameLoop(1, TrailTestScene.Step);
            MoveTo(spline, 1, 0);
            MoveTo(spline, 1, 1);
            MoveTo(spline, 3, 1);
            RingList<WLTrailPoint> points = spline.activeRibbon.points;
            Assert.AreEqual(spline.knotCapacity, points.Capacity);
            Assert.AreEqual(5, points.Count);
            for (int i = 0; i < 5; ++i)
                Near(spline.controlKnots[i].position, points[i].position, "point " + i);
        }
    }

    [TestFixture]
    public class CameraViewportFitterTests
    {
        TrailTestScene scene;
        Camera world;
        Camera fitted;
        CameraViewportFitter fitter;
        GameObject topLeft;
        GameObject bottomRight;

        [SetUp]
        public void MakeScene()
        {
            scene = new TrailTestScene();
            world = scene.MakeCamera(0, 0, 4);
            world.gameObject.tag = "MainCamera";
            world.rect = new Rect(0, 0, 1, 1);
            fitted = scene.MakeCamera(0, 0, 1);
            fitted.depth = 1;
            fitter = fitted.gameObject.AddComponent<CameraViewportFitter>();
            fitter.sizeFactor = 2;
            topLeft = scene.Make("top left");
            topLeft.transform.position = new Vector3(-1, 1, 0);
            bottomRight = scene.Make("bottom right");
            bottomRight.transform.position = new Vector3(1, -1, 0);
            fitter.topLeftAnchor = topLeft.transform;
            fitter.bottomRightAnchor = bottomRight.transform;
        }

        [TearDown]
        public void DropScene()
        {
            scene.Drop();
        }

        static void IsRect(float x, float y, float width, float height, Rect seen, string what)
        {
            Assert.AreEqual(x, seen.x, 1e-4, what + " x");
            Assert.AreEqual(y, seen.y, 1e-4, what + " y");
            Assert.AreEqual(width, seen.width, 1e-4, what + " width");
            Assert.AreEqual(height, seen.height, 1e-4, what + " height");
        }

        [Test]
        public void TheFittedCameraDrawsIntoTheBoxBetweenTheAnchors()
        {
            TestHost.DrivenFrameLoop(1, TrailTestScene.Step);
            Assert.AreSame(world, fitter.worldCamera, "the main camera when none is set");
            // Size 4 over the screen height: a unit is H / 8 pixels, the box two units each way around the centre.
            float w = Screen.width;
            float h = Screen.height;
            float unit = h / 8;
            IsRect(0.5f - unit / w, 0.5f - unit / h, 2 * unit / w, 2 * unit / h, fitted.rect, "the box");
            Assert.AreEqual(2 * (2 * unit / h), fitted.orthographicSize, 1e-4);

            // Swapped anchors pass a negative width and height on.
            fitter.topLeftAnchor = bottomRight.transform;
            fitter.bottomRightAnchor = topLeft.transform;
            TestHost.DrivenFrameLoop(1, TrailTestScene.Step);
            IsRect(0.5f + unit / w, 0.5f + unit / h, -2 * unit / w, -2 * unit / h, fitted.rect, "swapped");
            Assert.AreEqual(-2 * (2 * unit / h), fitted.orthographicSize, 1e-4);

            // An anchor missing: the camera keeps what it has.
            fitter.bottomRightAnchor = null;
            fitted.rect = new Rect(0, 0, 1, 1);
            fitted.orthographicSize = 3;
            TestHost.DrivenFrameLoop(1, TrailTestScene.Step);
            IsRect(0, 0, 1, 1, fitted.rect, "kept");
            Assert.AreEqual(3, fitted.orthographicSize);
        }

        // The fitter writes the camera's rect only when the box changed: not in frames whose anchors stayed,
        // once in the frame one moved.
        [Test]
        public void TheRectIsWrittenOnlyWhenTheBoxChanges()
        {
            TestHost.DrivenFrameLoop(1, TrailTestScene.Step);
            int writes = TestRendering.CameraRectWrites(fitted);
            Assert.Greater(writes, 0, "the first frame fits the camera");
            TestHost.DrivenFrameLoop(5, TrailTestScene.Step);
            Assert.AreEqual(writes, TestRendering.CameraRectWrites(fitted), "five frames with the anchors still");
            topLeft.transform.position = new Vector3(-2, 1, 0);
            TestHost.DrivenFrameLoop(3, TrailTestScene.Step);
            Assert.AreEqual(writes + 1, TestRendering.CameraRectWrites(fitted), "one write for the move");
        }
    }
}
