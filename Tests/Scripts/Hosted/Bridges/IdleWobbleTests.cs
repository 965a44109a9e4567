using System;
using Nerra.Tests.Host;
using NerraEngine;
using NUnit.Framework;

namespace Nerra.Tests.GameScripts.Bridges
{
    // The wobble and the curve ranges on real objects, stepped by the player loop on the scripted clock.
    [TestFixture]
    public class IdleWobbleTests
    {
        const float Frame = 0.125f;
        static readonly Vector3 StartScale = new Vector3(2.0f, 3.0f, 4.0f);
        static readonly Vector3 StartPosition = new Vector3(1.0f, -2.0f, 5.0f);

        GameObject root;
        GameObject target;

        [TestFixtureSetUp]
        public void PastTheFirstFrames()
        {
            TestHost.DrivenFrameLoop(3, Frame);
        }

        [TearDown]
        public void Drop()
        {
            GameSpeedManager.SetSpeed(1.0f);
            if (root != null)
                NerraEngine.Object.DestroyImmediate(root);
            if (target != null)
                NerraEngine.Object.DestroyImmediate(target);
        }

        WobbleItem MakeWobble(float amplitude, float frequency)
        {
            target = new GameObject("Wobbled");
            target.transform.localScale = StartScale;
            target.transform.localPosition = StartPosition;
            root = new GameObject("Wobble");
            root.SetActive(false);
            IdleWobble wobble = root.AddComponent<IdleWobble>();
            WobbleItem item = new WobbleItem();
            item.target = target.transform;
            item.scaleAmplitude = item.horizontalAmplitude = item.verticalAmplitude = amplitude;
            item.scaleFrequency = item.horizontalFrequency = item.verticalFrequency = frequency;
            wobble.items = new[] { item };
            root.SetActive(true);
            return item;
        }

        static void AssertSame(Vector3 expected, Vector3 actual)
        {
            Assert.AreEqual(expected.x, actual.x, 1e-5f, "x");
            Assert.AreEqual(expected.y, actual.y, 1e-5f, "y");
            Assert.AreEqual(expected.z, actual.z, 1e-5f, "z");
        }

        [Test]
        public void StartTakesThePoseAndDrawsPhasesBelowSeven()
        {
            WobbleItem item = MakeWobble(0.5f, 2.0f);
            TestHost.DrivenFrameLoop(1, Frame);
            AssertSame(StartScale, item.baseScale);
            AssertSame(StartPosition, item.basePosition);
            foreach (float phase in item.phases)
                Assert.That(phase, Is.InRange(Frame, 7.0f + Frame));
        }

        // Phases set by hand, then one frame: the pose follows the three sines of the advanced phases.
        [Test]
        public void EachFrameAdvancesThePhasesAndPlacesThePose()
        {
            WobbleItem item = MakeWobble(0.5f, 2.0f);
            TestHost.DrivenFrameLoop(1, Frame);
            item.scaleAmplitude = 0.5f;
            item.horizontalAmplitude = 0.25f;
            item.verticalAmplitude = 2.0f;
            item.scaleFrequency = 1.0f;
            item.horizontalFrequency = 3.0f;
            item.verticalFrequency = 0.5f;
            item.phases[0] = 1.0f;
            item.phases[1] = 2.0f;
            item.phases[2] = 3.0f;
            TestHost.DrivenFrameLoop(1, Frame);
            float p0 = 1.0f + Frame, p1 = 2.0f + Frame, p2 = 3.0f + Frame;
            Assert.AreEqual(p0, item.phases[0], 1e-6f);
            float widen = (float)Math.Sin(p0 * 1.0f) * 0.5f;
            AssertSame(new Vector3(StartScale.x + widen, StartScale.y, StartScale.z - widen), target.transform.localScale);
            AssertSame(new Vector3(StartPosition.x + (float)Math.Sin(p1 * 3.0f) * 0.25f,
                StartPosition.y + (float)Math.Sin(p2 * 0.5f) * 2.0f, StartPosition.z), target.transform.localPosition);
        }

        [Test]
        public void NoAmplitudeKeepsTheStartPose()
        {
            MakeWobble(0.0f, 3.0f);
            TestHost.DrivenFrameLoop(10, Frame);
            AssertSame(StartScale, target.transform.localScale);
            AssertSame(StartPosition, target.transform.localPosition);
        }

        [Test]
        public void AtGameSpeedZeroTheOffsetsFreezeWhereTheyAre()
        {
            WobbleItem item = MakeWobble(1.0f, 1.0f);
            TestHost.DrivenFrameLoop(4, Frame);
            Assert.That(Vector3.Distance(StartPosition, target.transform.localPosition), Is.GreaterThan(1e-3f), "it moves first");
            GameSpeedManager.SetSpeed(0.0f);
            TestHost.DrivenFrameLoop(1, Frame);
            Vector3 scale = target.transform.localScale;
            Vector3 position = target.transform.localPosition;
            float phase = item.phases[0];
            TestHost.DrivenFrameLoop(6, Frame);
            Assert.AreEqual(phase, item.phases[0]);
            AssertSame(scale, target.transform.localScale);
            AssertSame(position, target.transform.localPosition);
            Assert.That(Vector3.Distance(StartPosition, position), Is.GreaterThan(1e-3f), "frozen away from the start");
        }

        [Test]
        public void ADestroyedTargetIsPassedOver()
        {
            MakeWobble(1.0f, 1.0f);
            NerraEngine.Object.DestroyImmediate(target);
            target = null;
            TestHost.BeginLogCapture();
            TestHost.DrivenFrameLoop(3, Frame);
            foreach (string line in TestHost.EndLogCapture())
                Assert.That(line, Is.Not.StringContaining("Exception"));
        }

        static AnimationCurve Curve(params float[] values)
        {
            Keyframe[] keys = new Keyframe[values.Length];
            for (int i = 0; i < values.Length; ++i)
                keys[i] = new Keyframe(i, values[i]);
            return new AnimationCurve(keys);
        }

        static readonly object[] RangeCases =
        {
            new object[] { new[] { 3.0f, -1.0f, 5.0f }, -1.0f, 5.0f },
            new object[] { new[] { 2.0f, 2.0f }, 2.0f, 2.0f },
            new object[] { new[] { -4.0f, 6.0f, 1.0f, -7.0f }, -7.0f, 6.0f },
        };

        [Test, TestCaseSource("RangeCases")]
        public void StartWorksOutEachCurvesRange(float[] values, float min, float max)
        {
            root = new GameObject("Curves");
            root.SetActive(false);
            CurveRangeSet set = root.AddComponent<CurveRangeSet>();
            RangedCurve entry = new RangedCurve();
            entry.curve = Curve(values);
            entry.minValue = 100.0f;
            entry.maxValue = -100.0f;
            set.curves = new[] { entry };
            root.SetActive(true);
            TestHost.DrivenFrameLoop(1, Frame);
            Assert.AreEqual(min, entry.minValue);
            Assert.AreEqual(max, entry.maxValue);
        }

        [Test]
        public void AOneKeyCurveKeepsItsRangeAndWarnsOnce()
        {
            root = new GameObject("Curves");
            root.SetActive(false);
            CurveRangeSet set = root.AddComponent<CurveRangeSet>();
            RangedCurve shortCurve = new RangedCurve();
            shortCurve.curve = Curve(9.0f);
            shortCurve.minValue = -2.0f;
            shortCurve.maxValue = 3.0f;
            RangedCurve full = new RangedCurve();
            full.curve = Curve(1.0f, 4.0f);
            set.curves = new[] { shortCurve, full };
            TestHost.BeginLogCapture();
            root.SetActive(true);
            TestHost.DrivenFrameLoop(3, Frame);
            string[] log = TestHost.EndLogCapture();
            Assert.AreEqual(-2.0f, shortCurve.minValue);
            Assert.AreEqual(3.0f, shortCurve.maxValue);
            Assert.AreEqual(4.0f, full.maxValue, "the next curve still gets its range");
            Assert.AreEqual(1, Array.FindAll(log, line => line.Contains("CurveRangeSet: a curve needs at least two keys")).Length,
                string.Join("\n", log));
        }
    }
}
