using System;
using System.Reflection;
using Nerra.Tests.Host;
using NerraEngine;
using NUnit.Framework;

namespace Nerra.Tests.ScriptBindings
{
    // The rotation and vector calls that the engine answers, called as scripts call them.
    [TestFixture]
    public class RotationBindingTests
    {
        static readonly Quaternion a = new Quaternion(0.1f, 0.2f, 0.3f, 0.9f);
        static readonly Quaternion b = new Quaternion(0.7f, -0.1f, 0.2f, 0.4f);

        static T Private<T>(string name, object argument)
        {
            MethodInfo method = typeof(Quaternion).GetMethod(name, BindingFlags.NonPublic | BindingFlags.Static);
            return (T)method.Invoke(null, new[] { argument });
        }

        [Test]
        public void AngleAxisNeedsAnAxisLongerThanItsThreshold()
        {
            Bits.Same(Quaternion.identity, Quaternion.AngleAxis(90.0f, Vector3.zero));
            float threshold = 1e-6f;
            Bits.Same(Quaternion.identity, Quaternion.AngleAxis(30.0f, new Vector3(0, 0, threshold)));
            Bits.Same(Quaternion.identity, Quaternion.AngleAxis(30.0f, new Vector3(0, 0, Bits.Below(threshold))));

            // Just above: the formula, with the half angle ((angle / 360) × 2) × π × 0.5.
            float l = Bits.Above(threshold);
            float h = (float)((float)((float)((float)(30.0f / 360.0f) * 2.0f) * 3.1415927f) * 0.5f);
            float s = (float)((float)Math.Sin(h) / l);
            Bits.Same(new Quaternion(0.0f, 0.0f, l * s, (float)Math.Cos(h)),
                Quaternion.AngleAxis(30.0f, new Vector3(0, 0, l)));

            Quaternion halfTurn = Quaternion.AngleAxis(180.0f, new Vector3(0, 2, 0));
            Bits.Same(0.0f, halfTurn.x);
            Bits.Same(1.0f, halfTurn.y);
            Bits.Same(0.0f, halfTurn.z);
            Assert.AreEqual(-4.371139e-8f, halfTurn.w, 1e-13f);
        }

        [Test]
        public void LerpNegatesTheSecondRotationOnTheFarSide()
        {
            Bits.Same(Quaternion.identity, Quaternion.Lerp(new Quaternion(0, 0, 0, 1), new Quaternion(0, 0, 0, -1), 0.5f));
            // t is passed unchanged; the engine clamps it.
            Bits.Same(Quaternion.Lerp(a, b, 1.0f), Quaternion.Lerp(a, b, 2.0f));
            Bits.Same(Quaternion.Lerp(a, b, 0.0f), Quaternion.Lerp(a, b, -3.0f));
            Quaternion half = Quaternion.Lerp(a, b, 0.5f);
            Assert.AreEqual(1.0f, Mathf.Sqrt(Quaternion.Dot(half, half)), 1e-6f);
        }

        [Test]
        public void SlerpClampsTimeInTheEngine()
        {
            Bits.Same(Quaternion.Slerp(a, b, 1.0f), Quaternion.Slerp(a, b, 2.0f));
            Bits.Same(Quaternion.Slerp(a, b, 1.0f), Quaternion.Slerp(a, b, float.NaN));
            Bits.Same(Quaternion.Slerp(a, b, 0.0f), Quaternion.Slerp(a, b, -1.0f));

            Vector3 from = new Vector3(1, 0, 0), to = new Vector3(0, 2, 0);
            Vector3 half = Vector3.Slerp(from, to, 0.5f);
            Assert.AreEqual(1.5f, half.magnitude, 1e-6f);
            Assert.AreEqual(45.0f, Vector3.Angle(from, half), 1e-4f);
            Assert.AreEqual(0.0f, half.z);
            Bits.Same(Vector3.Slerp(from, to, 1.0f), Vector3.Slerp(from, to, 2.0f));
            Bits.Same(Vector3.Slerp(from, to, 1.0f), Vector3.Slerp(from, to, float.NaN));
        }

        [Test]
        public void InverseIsTheConjugate()
        {
            Bits.Same(new Quaternion(-1, -2, -3, 4), Quaternion.Inverse(new Quaternion(1, 2, 3, 4)));
            Quaternion unit = Quaternion.AngleAxis(70.0f, new Vector3(1, 1, 0));
            Assert.IsTrue(unit * Quaternion.Inverse(unit) == Quaternion.identity);
        }

        [Test]
        public void LookRotationOfAZeroVectorLogsAndAnswersTheIdentity()
        {
            TestHost.BeginLogCapture();
            Quaternion zero = Quaternion.LookRotation(Vector3.zero);
            string[] log = TestHost.EndLogCapture();
            Bits.Same(Quaternion.identity, zero);
            Assert.AreEqual(new[] { "Look rotation viewing vector is zero" }, log);

            // A forward along up falls back to the turn from z, without a message.
            TestHost.BeginLogCapture();
            Quaternion up = Quaternion.LookRotation(new Vector3(0, 5, 0), Vector3.up);
            Assert.IsEmpty(TestHost.EndLogCapture());
            Bits.Same(Quaternion.FromToRotation(Vector3.forward, Vector3.up), up);

            Quaternion right = Quaternion.LookRotation(new Vector3(3, 0, 0));
            Vector3 forward = right * Vector3.forward;
            Assert.IsTrue(forward == Vector3.right, forward.ToString());
            Vector3 upward = right * Vector3.up;
            Assert.IsTrue(upward == Vector3.up, upward.ToString());
        }

        [Test]
        public void FromToRotationTurnsOneDirectionIntoTheOther()
        {
            Quaternion turn = Quaternion.FromToRotation(new Vector3(2, 0, 0), new Vector3(0, 0, 3));
            Vector3 turned = turn * Vector3.right;
            Assert.IsTrue(turned == Vector3.forward, turned.ToString());
            Bits.Same(Quaternion.identity, Quaternion.FromToRotation(new Vector3(0, 0, Bits.Below(1e-5f)), Vector3.up));
            Quaternion set = new Quaternion();
            set.SetFromToRotation(new Vector3(2, 0, 0), new Vector3(0, 0, 3));
            Bits.Same(turn, set);
        }

        [Test]
        public void EulerAnglesConvertWithTheDegreeFactors()
        {
            // Degrees to radians by 0.0174532924 (0x3C8EFA35), back by 57.2957802 (0x42652EE1).
            Vector3 degrees = new Vector3(10.0f, 200.0f, -30.0f);
            Quaternion q = Quaternion.Euler(degrees);
            Bits.Same(Private<Quaternion>("Internal_FromEulerRad", degrees * Bits.Float(0x3C8EFA35)), q);
            Bits.Same(q, Quaternion.Euler(degrees.x, degrees.y, degrees.z));
            Bits.Same(Private<Vector3>("Internal_ToEulerRad", q) * Bits.Float(0x42652EE1), q.eulerAngles);

            // The round trip lands on the same rotation; the angles come back in 0..360.
            Vector3 back = q.eulerAngles;
            Vector3 probe = new Vector3(0.3f, -1.2f, 2.0f);
            Assert.IsTrue(Quaternion.Euler(back) * probe == q * probe, back.ToString());
            Assert.AreEqual(10.0f, back.x, 1e-3f);
            Assert.AreEqual(200.0f, back.y, 1e-3f);
            Assert.AreEqual(330.0f, back.z, 1e-3f);

            Quaternion set = new Quaternion();
            set.eulerAngles = degrees;
            Bits.Same(q, set);

            // A rotation too short to normalise reads as the identity.
            Bits.Same(Quaternion.identity.eulerAngles, new Quaternion(Bits.Below(1e-5f), 0, 0, 0).eulerAngles);
            Assert.AreEqual(180.0f, new Quaternion(1e-5f, 0, 0, 0).eulerAngles.y, 1e-3f);
        }

        [Test]
        public void IsPowerOfTwoCountsZeroAndTheMostNegativeInt()
        {
            int[] powers = { 0, 1, 2, 1024, 1 << 30, int.MinValue };
            int[] others = { 3, 6, 1023, int.MaxValue, -1, -2 };
            foreach (int value in powers)
                Assert.IsTrue(Mathf.IsPowerOfTwo(value), value.ToString());
            foreach (int value in others)
                Assert.IsFalse(Mathf.IsPowerOfTwo(value), value.ToString());
        }
    }
}
