using System;
using System.Collections.Generic;
using Nerra.Tests.Host;
using NerraEngine;
using NUnit.Framework;

namespace Nerra.Tests.GameScripts.Social
{
    // The hinge on a real object with a real particle system, stepped by the player loop on the scripted
    // clock. The parts turn about x only, from base angles of 10 (left) and -20 (right) degrees.
    [TestFixture]
    public class TwinHingeAnimatorTests
    {
        const float Frame = 0.125f;
        const float LeftBase = 10.0f;
        const float RightBase = -20.0f;

        GameObject root;
        TwinHingeAnimator hinge;
        ParticleSystem system;
        int completions;

        static readonly Vector3[] Positions = { new Vector3(1, 0, 0), new Vector3(0, 2, 0), new Vector3(0, 0, 3) };

        static AnimationCurve TwinkleCurve()
        {
            return new AnimationCurve(new Keyframe(0.0f, 0.2f), new Keyframe(1.0f, 0.8f), new Keyframe(2.0f, 0.2f));
        }

        // Fields are set while the object is inactive, so that Awake and OnEnable see them as loaded ones.
        void MakeHinge(float duration, AnimationCurve curve, Vector3 scale)
        {
            root = new GameObject("Hinge");
            root.SetActive(false);
            root.transform.localScale = scale;
            GameObject left = new GameObject("Left");
            GameObject right = new GameObject("Right");
            left.transform.parent = root.transform;
            right.transform.parent = root.transform;
            left.transform.localRotation = Quaternion.Euler(LeftBase, 0, 0);
            right.transform.localRotation = Quaternion.Euler(RightBase, 0, 0);
            system = root.AddComponent<ParticleSystem>();
            system.emissionRate = 0.0f;
            system.startLifetime = 1000.0f;
            hinge = root.AddComponent<TwinHingeAnimator>();
            hinge.leftPart = left.transform;
            hinge.rightPart = right.transform;
            hinge.particles = system;
            hinge.particlePositions = Positions;
            hinge.twinkleCurve = curve;
            hinge.duration = duration;
            root.SetActive(true);
        }

        // The player's first frames after start-up run at the fixed step; later ones at the scripted one.
        [TestFixtureSetUp]
        public void PastTheFirstFrames()
        {
            Frames(3);
        }

        internal static void AssertNoErrors(string[] log)
        {
            foreach (string line in log)
                Assert.That(line, Is.Not.StringContaining("Exception").And.Not.StringContaining("rror"));
        }

        [SetUp]
        public void Reset()
        {
            completions = 0;
        }

        [TearDown]
        public void Drop()
        {
            GameSpeedManager.SetSpeed(1.0f);
            if (root != null)
                NerraEngine.Object.DestroyImmediate(root);
        }

        static void Frames(int count, float step = Frame)
        {
            TestHost.DrivenFrameLoop(count, step);
        }

        void Done()
        {
            ++completions;
        }

        // The signed turn about x of a rotation that has no other component, in (-180, 180].
        static float TurnAboutX(Quaternion q)
        {
            Assert.AreEqual(0.0f, q.y, 1e-5f);
            Assert.AreEqual(0.0f, q.z, 1e-5f);
            float degrees = 2.0f * (float)Math.Atan2(q.x, q.w) * 57.29578f;
            if (degrees > 180.0f)
                degrees -= 360.0f;
            if (degrees <= -180.0f)
                degrees += 360.0f;
            return degrees;
        }

        // The hinge's own angle, checked on both parts.
        float Angle()
        {
            float left = TurnAboutX(hinge.leftPart.localRotation) - LeftBase;
            float right = RightBase - TurnAboutX(hinge.rightPart.localRotation);
            Assert.AreEqual(left, right, 1e-3f, "the parts turn by the same angle in opposite directions");
            return left;
        }

        // The parts at their recorded base Euler angles with angle added on x, as SetAngle writes them.
        void AssertExactly(float angle)
        {
            Vector3 leftBase = hinge.leftBaseEuler;
            Vector3 rightBase = hinge.rightBaseEuler;
            AssertSame(Quaternion.Euler(new Vector3(leftBase.x + angle, leftBase.y, leftBase.z)), hinge.leftPart.localRotation);
            AssertSame(Quaternion.Euler(new Vector3(rightBase.x - angle, rightBase.y, rightBase.z)), hinge.rightPart.localRotation);
        }

        static void AssertSame(Quaternion expected, Quaternion actual)
        {
            // The transform keeps the rotation normalised, which may move the last bit.
            float[] want = { expected.x, expected.y, expected.z, expected.w };
            float[] have = { actual.x, actual.y, actual.z, actual.w };
            for (int i = 0; i < 4; ++i)
                Assert.AreEqual(want[i], have[i], 1e-6f, "component " + i);
        }

        byte[] Alphas()
        {
            ParticleSystem.Particle[] buffer = new ParticleSystem.Particle[8];
            int count = system.GetParticles(buffer);
            byte[] alphas = new byte[count];
            for (int i = 0; i < count; ++i)
                alphas[i] = buffer[i].color.a;
            return alphas;
        }

        [Test]
        public void ActivationPlacesOneParticlePerPositionScaledByTheWorldScale()
        {
            MakeHinge(1.0f, TwinkleCurve(), new Vector3(2.0f, 5.0f, 7.0f));
            ParticleSystem.Particle[] buffer = new ParticleSystem.Particle[8];
            Assert.AreEqual(3, system.GetParticles(buffer));
            for (int i = 0; i < 3; ++i)
            {
                Vector3 expected = Positions[i] * 2.0f;
                Assert.AreEqual(new[] { expected.x, expected.y, expected.z },
                    new[] { buffer[i].position.x, buffer[i].position.y, buffer[i].position.z }, "particle " + i);
            }
            Assert.AreEqual(3, hinge.phases.Length);
            foreach (float phase in hinge.phases)
                Assert.That(phase, Is.InRange(0.0f, 2.0f));
            Assert.AreEqual(0.2f, hinge.curveMin, 1e-6f);
            Assert.AreEqual(0.8f, hinge.curveMax, 1e-6f);
            Assert.AreEqual(2.0f, hinge.curveLength, 1e-6f);
        }

        [Test]
        public void TheAlphasFollowTheCurveAtEachParticlesPhase()
        {
            MakeHinge(1.0f, TwinkleCurve(), Vector3.one);
            AnimationCurve curve = TwinkleCurve();
            hinge.phases = new[] { 0.0f, 0.6f, 1.7f };
            for (int frame = 1; frame <= 6; ++frame)
            {
                Frames(1);
                float clock = frame * Frame;
                Assert.AreEqual(clock, hinge.clock, 1e-6f);
                byte[] alphas = Alphas();
                Assert.AreEqual(3, alphas.Length);
                for (int i = 0; i < 3; ++i)
                {
                    float alpha = (curve.Evaluate((clock + hinge.phases[i]) % 2.0f) - 0.2f) / 0.6f;
                    Assert.AreEqual((int)(Math.Max(0.0f, Math.Min(1.0f, alpha)) * 255.0f), alphas[i], 1.0, "frame " + frame + ", particle " + i);
                }
            }
        }

        [Test]
        public void KeysOfOneValueShowTheParticlesFullyAndAKeylessCurveLeavesThemAlone()
        {
            MakeHinge(1.0f, new AnimationCurve(new Keyframe(0.0f, 0.5f), new Keyframe(1.0f, 0.5f)), Vector3.one);
            Frames(2);
            CollectionAssert.AreEqual(new byte[] { 255, 255, 255 }, Alphas());
            Drop();

            foreach (AnimationCurve curve in new[] { new AnimationCurve(), null })
            {
                MakeHinge(0.5f, curve, Vector3.one);
                Assert.IsNull(hinge.phases);
                Assert.AreEqual(3, Alphas().Length, "the particles are placed all the same");
                TestHost.BeginLogCapture();
                hinge.Open(Done);
                Frames(6);
                AssertNoErrors(TestHost.EndLogCapture());
                Assert.AreEqual(1, completions);
                Assert.AreEqual(0.0f, hinge.clock);
                Drop();
                completions = 0;
            }
            root = null;
        }

        [Test]
        public void AtGameSpeedZeroNothingMovesAndTheTwinklesFreeze()
        {
            MakeHinge(1.0f, TwinkleCurve(), Vector3.one);
            hinge.Open(Done);
            Frames(2);
            float angle = Angle();
            Assert.AreEqual(22.5f, angle, 1e-3f);
            byte[] alphas = Alphas();
            float clock = hinge.clock;
            GameSpeedManager.SetSpeed(0.0f);
            Frames(10);
            Assert.AreEqual(angle, Angle());
            CollectionAssert.AreEqual(alphas, Alphas());
            Assert.AreEqual(clock, hinge.clock);
            Assert.AreEqual(0, completions);
            GameSpeedManager.SetSpeed(1.0f);
            Frames(1);
            Assert.AreEqual(33.75f, Angle(), 1e-3f);
        }

        [Test]
        public void OpeningWhileHalfwayClosedContinuesFromTheHalfAngleForHalfTheDuration()
        {
            MakeHinge(1.0f, TwinkleCurve(), Vector3.one);
            hinge.Open(null);
            hinge.Finish();
            hinge.Close(Done);
            Frames(4);
            Assert.AreEqual(45.0f, Angle(), 1e-3f);
            hinge.Open(Done);
            Frames(1);
            Assert.AreEqual(56.25f, Angle(), 1e-3f);
            Frames(2);
            Assert.AreEqual(0, completions);
            Frames(1);
            Assert.AreEqual(1, completions, "the opening ends after half the duration");
        }

        [Test]
        public void ClosingFromOpenReachesTheBaseAnglesAfterTheDurationAndCompletesOnce()
        {
            MakeHinge(1.0f, TwinkleCurve(), Vector3.one);
            hinge.Open(null);
            hinge.Finish();
            AssertExactly(90.0f);
            hinge.Close(Done);
            Frames(1);
            Assert.AreEqual(78.75f, Angle(), 1e-3f);
            Frames(8);
            Assert.AreEqual(1, completions);
            AssertExactly(0.0f);
            Assert.AreEqual(0.0f, hinge.elapsed);
            Frames(5);
            Assert.AreEqual(1, completions);
            AssertExactly(0.0f);
        }

        [Test]
        public void TheOvershootPeaksAfterTheOpeningAndSettlesOnTheOpenAngle()
        {
            const float step = 1.0f / 128.0f;
            MakeHinge(1.0f, TwinkleCurve(), Vector3.one);
            hinge.Open(Done);
            Frames(128, step);
            Assert.AreEqual(1, completions, "the opening completes before the overshoot");
            float peak = float.MinValue;
            float peakTime = 0.0f;
            List<float> angles = new List<float>();
            for (int frame = 1; frame <= 200 && hinge.step != null; ++frame)
            {
                Frames(1, step);
                float angle = Angle();
                angles.Add(angle);
                if (angle > peak)
                {
                    peak = angle;
                    peakTime = frame * step;
                }
            }
            float expected = 90.0f / 1.0f / 18.849556f * 0.68f;
            Assert.AreEqual(expected, peak - 90.0f, expected * 0.02f);
            Assert.That(peakTime, Is.InRange(0.06f, 0.08f));
            Assert.That(angles.Exists(a => a < 90.0f), "the swing comes back below the open angle");
            Assert.IsNull(hinge.step, "the overshoot settles");
            AssertExactly(90.0f);
            Assert.AreEqual(1.0f, hinge.elapsed);
            Frames(3, step);
            AssertExactly(90.0f);
            Assert.AreEqual(1, completions);
        }

        [Test]
        public void FinishDuringAnOpeningSnapsOpenAndKeepsTheCompletion()
        {
            MakeHinge(1.0f, TwinkleCurve(), Vector3.one);
            hinge.Open(Done);
            Frames(3);
            hinge.Finish();
            AssertExactly(90.0f);
            Assert.AreEqual(0, completions);
            Assert.IsNotNull(hinge.completion);
            Frames(4);
            AssertExactly(90.0f);
            Assert.AreEqual(0, completions);
        }

        [Test]
        public void AnOpeningOfNoDurationSnapsOpenAndCompletesAtOnce()
        {
            foreach (float duration in new[] { 0.0f, -1.0f, float.NaN })
            {
                MakeHinge(duration, TwinkleCurve(), Vector3.one);
                hinge.Open(Done);
                Assert.AreEqual(1, completions, "duration " + duration);
                AssertExactly(90.0f);
                hinge.Close(Done);
                Assert.AreEqual(2, completions, "duration " + duration);
                AssertExactly(0.0f);
                Drop();
                completions = 0;
            }
            root = null;
        }

        [Test]
        public void BeforeInitialisingNothingIsPlacedOrMoved()
        {
            GameObject holder = new GameObject("Unstarted");
            holder.SetActive(false);
            TwinHingeAnimator idle = holder.AddComponent<TwinHingeAnimator>();
            Transform part = new GameObject("Part").transform;
            part.parent = holder.transform;
            idle.leftPart = part;
            idle.duration = 1.0f;
            idle.SetOpen();
            Assert.AreEqual(0.0f, Quaternion.Dot(Quaternion.identity, part.localRotation) - 1.0f, 1e-6f);
            Assert.IsFalse(idle.initialised);
            NerraEngine.Object.DestroyImmediate(holder);
        }
    }
}
