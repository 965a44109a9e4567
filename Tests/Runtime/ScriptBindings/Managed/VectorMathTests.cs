using System;
using System.Reflection;
using Nerra.Tests.Host;
using NerraEngine;
using NUnit.Framework;

namespace Nerra.Tests.ScriptBindings
{
    // Floats by their bits: the expected values are worked out from the formulas in single precision.
    static class Bits
    {
        public static int Of(float f)
        {
            return BitConverter.ToInt32(BitConverter.GetBytes(f), 0);
        }

        public static float Float(int bits)
        {
            return BitConverter.ToSingle(BitConverter.GetBytes(bits), 0);
        }

        // The neighbours of a positive float.
        public static float Below(float f)
        {
            return Float(Of(f) - 1);
        }

        public static float Above(float f)
        {
            return Float(Of(f) + 1);
        }

        public static void Same(float expected, float actual, string what = "")
        {
            if (Of(expected) != Of(actual))
                Assert.Fail("{0} expected {1:R} (0x{2:X8}) but was {3:R} (0x{4:X8})", what, expected, Of(expected),
                    actual, Of(actual));
        }

        public static void Same(Vector2 expected, Vector2 actual, string what = "")
        {
            Same(expected.x, actual.x, what + " x");
            Same(expected.y, actual.y, what + " y");
        }

        public static void Same(Vector3 expected, Vector3 actual, string what = "")
        {
            Same(expected.x, actual.x, what + " x");
            Same(expected.y, actual.y, what + " y");
            Same(expected.z, actual.z, what + " z");
        }

        public static void Same(Quaternion expected, Quaternion actual, string what = "")
        {
            Same(expected.x, actual.x, what + " x");
            Same(expected.y, actual.y, what + " y");
            Same(expected.z, actual.z, what + " z");
            Same(expected.w, actual.w, what + " w");
        }
    }

    [TestFixture]
    public class VectorMathTests
    {
        static readonly float kNormalise = Bits.Float(0x3727C5AC);   // 1e-05
        static readonly float kEquality = Bits.Float(0x2EDBE6FE);    // 9.99999944e-11
        static readonly float kRotation = Bits.Float(0x3F7FFFEF);    // 0.99999899

        // (s, u) whose squared length is one float step below, at and one step above the equality threshold.
        static readonly float kS = Bits.Float(0x3727C5A7);
        static readonly float[] kU = { Bits.Float(0x32197774), Bits.Float(0x32200000), Bits.Float(0x322646E2) };

        [Test]
        public void NormaliseIsZeroUntilTheLengthPassesTheThreshold()
        {
            // sqrt(l × l) is l again, so (0, 0, l) has length l exactly.
            object[][] cases = {
                new object[] { Bits.Below(kNormalise), false },
                new object[] { kNormalise, false },
                new object[] { Bits.Above(kNormalise), true },
                new object[] { 1e-6f, false },
                new object[] { 2e-5f, true },
                new object[] { float.NaN, false },
            };
            foreach (object[] c in cases)
            {
                float l = (float)c[0];
                bool unit = (bool)c[1];
                Vector3 v = new Vector3(0.0f, 0.0f, l);
                Vector3 expected = unit ? new Vector3(0.0f, 0.0f, 1.0f) : Vector3.zero;
                Bits.Same(expected, Vector3.Normalize(v), "static " + l);
                Bits.Same(expected, v.normalized, "normalized " + l);
                v.Normalize();
                Bits.Same(expected, v, "in place " + l);

                Vector2 w = new Vector2(l, 0.0f);
                Vector2 expected2 = unit ? new Vector2(1.0f, 0.0f) : Vector2.zero;
                Bits.Same(expected2, w.normalized, "Vector2 " + l);
                w.Normalize();
                Bits.Same(expected2, w, "Vector2 in place " + l);
            }
        }

        [Test]
        public void VectorsAreEqualWhileTheSquaredDistanceIsBelowTheThreshold()
        {
            for (int i = 0; i < 3; ++i)
            {
                float u = kU[i];
                // The fixture: the squared length lands where it should.
                float squared = (float)((float)(kS * kS) + (float)(u * u));
                Assert.AreEqual(Bits.Of(kEquality) - 1 + i, Bits.Of(squared));
                bool equal = i == 0;

                Assert.AreEqual(equal, Vector2.zero == new Vector2(kS, u), "Vector2 == " + i);
                Assert.AreEqual(!equal, Vector2.zero != new Vector2(kS, u), "Vector2 != " + i);
                Assert.AreEqual(equal, Vector3.zero == new Vector3(kS, u, 0.0f), "Vector3 == " + i);
                Assert.AreEqual(!equal, Vector3.zero != new Vector3(kS, u, 0.0f), "Vector3 != " + i);
                Assert.AreEqual(equal, Vector4.zero == new Vector4(kS, u, 0.0f, 0.0f), "Vector4 == " + i);
                Assert.AreEqual(!equal, Vector4.zero != new Vector4(kS, u, 0.0f, 0.0f), "Vector4 != " + i);
            }

            Vector2 a = new Vector2(1.0f, 2.0f), b = new Vector2(1.0f, 2.000001f);
            Assert.IsTrue(a == b);
            Assert.IsFalse(a.Equals(b));
            Assert.IsTrue(a.Equals(new Vector2(1.0f, 2.0f)));
            Assert.IsFalse(a.Equals(new Vector3(1.0f, 2.0f, 0.0f)));
            Assert.IsFalse(a.Equals(null));

            // NaN: unequal by the threshold, equal by Equals.
            Vector3 nan = new Vector3(float.NaN, 0.0f, 0.0f);
            Vector3 same = nan;
            Assert.IsTrue(nan != same);
            Assert.IsFalse(nan == same);
            Assert.IsTrue(nan.Equals(same));
            Assert.IsTrue(new Vector4(float.NaN, 1, 2, 3).Equals(new Vector4(float.NaN, 1, 2, 3)));
        }

        [Test]
        public void RotationsDifferUntilTheirDotProductPassesTheThreshold()
        {
            // The dot product with the identity is w exactly.
            Quaternion identity = Quaternion.identity;
            float[] dots = { Bits.Below(kRotation), kRotation, Bits.Above(kRotation) };
            for (int i = 0; i < 3; ++i)
            {
                Quaternion q = new Quaternion(0.3f, 0.0f, 0.0f, dots[i]);
                Bits.Same(dots[i], Quaternion.Dot(identity, q));
                Assert.AreEqual(i < 2, identity != q, "!= " + i);
                Assert.AreEqual(i == 2, identity == q, "== " + i);
            }

            Quaternion unit = Quaternion.AngleAxis(40.0f, new Vector3(1.0f, 2.0f, 3.0f));
            Quaternion opposite = new Quaternion(-unit.x, -unit.y, -unit.z, -unit.w);
            Quaternion same = unit;
            Assert.IsFalse(unit != same);
            Assert.IsTrue(unit == same);
            Assert.IsTrue(unit != opposite);
            Assert.IsFalse(unit.Equals(opposite));
            Assert.IsTrue(unit.Equals(new Quaternion(unit.x, unit.y, unit.z, unit.w)));
        }

        [Test]
        public void AngleIsClampedAndNeverNaN()
        {
            Vector3 x = new Vector3(1.0f, 0.0f, 0.0f);
            Assert.AreEqual(180.0f, Vector3.Angle(x, -x));
            Assert.AreEqual(0.0f, Vector3.Angle(x, x));
            Assert.AreEqual(90.0f, Vector3.Angle(x, new Vector3(0.0f, 3.0f, 0.0f)));

            // Normalised, this vector's dot product with itself rounds above 1.
            Vector3 v = new Vector3(Bits.Float(0x3E1BA5E4), 0.7f, 1.3f);
            Assert.Greater(Vector3.Dot(v.normalized, v.normalized), 1.0f);
            Assert.AreEqual(0.0f, Vector3.Angle(v, v));
            Assert.AreEqual(180.0f, Vector3.Angle(v, -v));

            // Shorter than the threshold: 90, whatever the other vector.
            Assert.AreEqual(90.0f, Vector3.Angle(new Vector3(0.0f, 0.0f, kNormalise), x));
            Assert.AreEqual(90.0f, Vector3.Angle(x, Vector3.zero));

            // Degrees by 57.2957802 (0x42652EE1) from the clamped cosine.
            Vector3 a = new Vector3(1.0f, 2.0f, 3.0f), b = new Vector3(-2.0f, 0.5f, 1.0f);
            float cosine = Vector3.Dot(a.normalized, b.normalized);
            Bits.Same((float)((float)Math.Acos(cosine) * Bits.Float(0x42652EE1)), Vector3.Angle(a, b));
        }

        [Test]
        public void LerpClampsTimeAndKeepsEachStepInSinglePrecision()
        {
            // Values whose differences are exact, so a + (b - a) × 1 is b.
            Vector2 a2 = new Vector2(1.0f, -3.0f), b2 = new Vector2(0.5f, 7.25f);
            Bits.Same(b2, Vector2.Lerp(a2, b2, 2.0f));
            Bits.Same(a2, Vector2.Lerp(a2, b2, -1.0f));
            Vector2 c2 = new Vector2(0.1f, 7.3f);
            Bits.Same(Vector2.Lerp(a2, c2, 1.0f), Vector2.Lerp(a2, c2, 2.0f));
            b2 = c2;
            float t = 0.3f;
            Bits.Same(new Vector2(a2.x + (float)((float)(b2.x - a2.x) * t), a2.y + (float)((float)(b2.y - a2.y) * t)),
                Vector2.Lerp(a2, b2, t));

            Vector3 a = new Vector3(1.0f, -3.0f, 0.75f), b = new Vector3(0.5f, 7.25f, -2.25f);
            Bits.Same(b, Vector3.Lerp(a, b, 2.0f));
            Bits.Same(a, Vector3.Lerp(a, b, -1.0f));
            b = new Vector3(0.1f, 7.3f, -2.2f);
            Bits.Same(Vector3.Lerp(a, b, 1.0f), Vector3.Lerp(a, b, 2.0f));
            Bits.Same(new Vector3(a.x + (float)((float)(b.x - a.x) * t), a.y + (float)((float)(b.y - a.y) * t),
                a.z + (float)((float)(b.z - a.z) * t)), Vector3.Lerp(a, b, t));
            // ClampUnit keeps a NaN t.
            Assert.IsTrue(float.IsNaN(Vector3.Lerp(a, b, float.NaN).x));
        }

        [Test]
        public void ProductsFollowTheirFormulas()
        {
            Vector3 a = new Vector3(1.3f, -0.2f, 4.1f), b = new Vector3(0.7f, 2.9f, -1.6f);
            Bits.Same((float)((float)((float)(a.x * b.x) + (float)(a.y * b.y)) + (float)(a.z * b.z)), Vector3.Dot(a, b));
            Bits.Same(new Vector3((float)(a.y * b.z) - (float)(a.z * b.y), (float)(a.z * b.x) - (float)(a.x * b.z),
                (float)(a.x * b.y) - (float)(a.y * b.x)), Vector3.Cross(a, b));
            Bits.Same(new Vector3(a.x * b.x, a.y * b.y, a.z * b.z), Vector3.Scale(a, b));
            Vector3 scaled = a;
            scaled.Scale(b);
            Bits.Same(Vector3.Scale(a, b), scaled);
            float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
            Bits.Same((float)Math.Sqrt((float)((float)((float)(dx * dx) + (float)(dy * dy)) + (float)(dz * dz))),
                Vector3.Distance(a, b));
            Bits.Same(new Vector3(0.7f, -0.2f, -1.6f), Vector3.Min(a, b));
            Bits.Same(new Vector3(1.3f, 2.9f, 4.1f), Vector3.Max(a, b));
            // Min and Max of a NaN component give the other vector's.
            Bits.Same(b, Vector3.Min(new Vector3(float.NaN, float.NaN, float.NaN), b));
            Bits.Same(new Vector3(0.0f, 0.0f, 0.0f), new Vector3(3.0f, 4.0f) - new Vector3(3.0f, 4.0f, 0.0f));

            Vector4 p = new Vector4(1.5f, 2.5f, -3.5f, 0.25f), q = new Vector4(-0.5f, 4.0f, 1.0f, 8.0f);
            Bits.Same((float)((float)((float)((float)(p.x * q.x) + (float)(p.y * q.y)) + (float)(p.z * q.z)) +
                (float)(p.w * q.w)), Vector4.Dot(p, q));
            Bits.Same(Vector4.Dot(p, p), Vector4.MagnitudeSquared(p));
            Vector4 fromVector3 = new Vector3(1.0f, 2.0f, 3.0f);
            Assert.IsTrue(fromVector3.Equals(new Vector4(1.0f, 2.0f, 3.0f, 0.0f)));
            Vector4 fromVector2 = new Vector2(1.0f, 2.0f);
            Assert.IsTrue(fromVector2.Equals(new Vector4(1.0f, 2.0f)));
            Vector2 dropped = new Vector3(1.0f, 2.0f, 3.0f);
            Vector3 widened = dropped;
            Assert.IsTrue(widened.Equals(new Vector3(1.0f, 2.0f, 0.0f)));
        }

        [Test]
        public void DivisionByZeroGivesInfinitiesWithoutAnException()
        {
            Vector3 v = new Vector3(1.0f, -1.0f, 0.0f) / 0.0f;
            Assert.IsTrue(float.IsPositiveInfinity(v.x));
            Assert.IsTrue(float.IsNegativeInfinity(v.y));
            Assert.IsTrue(float.IsNaN(v.z));
            Vector2 w = new Vector2(2.0f, 0.0f) / 0.0f;
            Assert.IsTrue(float.IsPositiveInfinity(w.x));
            Assert.IsTrue(float.IsNaN(w.y));
        }

        [Test]
        public void RotatingAPointFollowsTheMatrixFormula()
        {
            Vector3 v = new Vector3(0.3f, -7.0f, 2.5f);
            Bits.Same(v, Quaternion.identity * v);
            // Zero-filled, every product in the formula vanishes.
            Bits.Same(v, new Quaternion() * v);

            Quaternion q = new Quaternion(0.1f, -0.4f, 0.7f, 0.3f);
            float x2 = q.x * 2.0f, y2 = q.y * 2.0f, z2 = q.z * 2.0f;
            float xx = q.x * x2, yy = q.y * y2, zz = q.z * z2, xy = q.x * y2, xz = q.x * z2, yz = q.y * z2;
            float wx = q.w * x2, wy = q.w * y2, wz = q.w * z2;
            Vector3 expected = new Vector3(
                (float)((float)((float)(1.0f - (float)(yy + zz)) * v.x) + (float)((float)(xy - wz) * v.y)) +
                    (float)((float)(xz + wy) * v.z),
                (float)((float)((float)(xy + wz) * v.x) + (float)((float)(1.0f - (float)(xx + zz)) * v.y)) +
                    (float)((float)(yz - wx) * v.z),
                (float)((float)((float)(xz - wy) * v.x) + (float)((float)(yz + wx) * v.y)) +
                    (float)((float)(1.0f - (float)(xx + yy)) * v.z));
            Bits.Same(expected, q * v);

            // A quarter turn about z takes x to y.
            Vector3 turned = Quaternion.AngleAxis(90.0f, Vector3.forward) * Vector3.right;
            Assert.AreEqual(0.0f, turned.x, 1e-6f);
            Assert.AreEqual(1.0f, turned.y, 1e-6f);
        }

        [Test]
        public void TheProductIsHamiltons()
        {
            Quaternion l = new Quaternion(0.1f, -0.4f, 0.7f, 0.3f), r = new Quaternion(-0.6f, 0.2f, 0.5f, 0.9f);
            Quaternion expected = new Quaternion(
                (float)((float)((float)(l.w * r.x) + (float)(l.x * r.w)) + (float)(l.y * r.z)) - (float)(l.z * r.y),
                (float)((float)((float)(l.w * r.y) + (float)(l.y * r.w)) + (float)(l.z * r.x)) - (float)(l.x * r.z),
                (float)((float)((float)(l.w * r.z) + (float)(l.z * r.w)) + (float)(l.x * r.y)) - (float)(l.y * r.x),
                (float)((float)((float)(l.w * r.w) - (float)(l.x * r.x)) - (float)(l.y * r.y)) - (float)(l.z * r.z));
            Bits.Same(expected, l * r);

            // Rotating by a product rotates by the right factor first.
            Quaternion aboutY = Quaternion.AngleAxis(90.0f, Vector3.up), aboutX = Quaternion.AngleAxis(90.0f, Vector3.right);
            Vector3 once = (aboutY * aboutX) * Vector3.up, twice = aboutY * (aboutX * Vector3.up);
            Assert.IsTrue(once == twice);
        }

        [Test]
        public void HashesUseTheRawBitsOfEachField()
        {
            float[] fields = { 1.5f, -0.0f, float.NaN, -7.25f };
            int[] h = new int[4];
            for (int i = 0; i < 4; ++i)
                h[i] = Bits.Of(fields[i]);
            Assert.AreEqual(h[0] ^ (h[1] << 2), new Vector2(fields[0], fields[1]).GetHashCode());
            Assert.AreEqual(h[0] ^ (h[1] << 2) ^ (h[2] >> 2), new Vector3(fields[0], fields[1], fields[2]).GetHashCode());
            int four = h[0] ^ (h[1] << 2) ^ (h[2] >> 2) ^ (h[3] >> 1);
            Assert.AreEqual(four, new Vector4(fields[0], fields[1], fields[2], fields[3]).GetHashCode());
            Assert.AreEqual(four, new Quaternion(fields[0], fields[1], fields[2], fields[3]).GetHashCode());
            // -0 and 0: equal fields, different hashes (the platform's float hash would fold them).
            Assert.IsTrue(new Vector3(0.0f, 1.0f, -0.0f).Equals(new Vector3(0.0f, 1.0f, 0.0f)));
            Assert.AreNotEqual(new Vector3(0.0f, 1.0f, -0.0f).GetHashCode(), new Vector3(0.0f, 1.0f, 0.0f).GetHashCode());
        }

        [Test]
        public void TextFormsPrintEveryFieldInOrder()
        {
            Assert.AreEqual("(1.5, -2)", new Vector2(1.5f, -2.0f).ToString());
            Assert.AreEqual("(1, 2.25, -3)", new Vector3(1.0f, 2.25f, -3.0f).ToString());
            Assert.AreEqual("(0.5, 0, 0, 1)", new Vector4(0.5f, 0.0f, 0.0f, 1.0f).ToString());
            Assert.AreEqual("(0, 0, 0, 1)", Quaternion.identity.ToString());
        }

        [Test]
        public void ConstantsAndConstructors()
        {
            Bits.Same(new Vector3(0, 0, 1), Vector3.forward);
            Bits.Same(new Vector3(0, 0, -1), Vector3.back);
            Bits.Same(new Vector3(0, 1, 0), Vector3.up);
            Bits.Same(new Vector3(0, -1, 0), Vector3.down);
            Bits.Same(new Vector3(1, 0, 0), Vector3.right);
            Bits.Same(new Vector3(-1, 0, 0), Vector3.left);
            Bits.Same(new Vector3(1, 1, 1), Vector3.one);
            Bits.Same(new Vector2(1, 1), Vector2.one);
            Assert.IsTrue(Vector4.one.Equals(new Vector4(1, 1, 1, 1)));
            Bits.Same(new Vector3(2, 3, 0), new Vector3(2, 3));
            Bits.Same(new Quaternion(0, 0, 0, 0), new Quaternion());
            Bits.Same(new Quaternion(0, 0, 0, 1), Quaternion.identity);
        }

        [Test]
        public void ARayStoresItsDirectionNormalised()
        {
            Ray ray = new Ray(new Vector3(1, 2, 3), new Vector3(0, 0, 5));
            Bits.Same(new Vector3(1, 2, 3), ray.origin);
            Bits.Same(new Vector3(0, 0, 1), ray.direction);
            Bits.Same(Vector3.zero, new Ray(Vector3.one, Vector3.zero).direction);
            Bits.Same(Vector3.zero, new Ray(Vector3.one, new Vector3(0, kNormalise, 0)).direction);
        }

        static BoneWeight Weights(float w0, float w1, float w2, float w3, int i0, int i1, int i2, int i3)
        {
            // The record's fields are its own; a script sets them through the mesh's arrays.
            object boxed = new BoneWeight();
            string[] names = { "m_Weight0", "m_Weight1", "m_Weight2", "m_Weight3" };
            float[] weights = { w0, w1, w2, w3 };
            string[] indexNames = { "m_BoneIndex0", "m_BoneIndex1", "m_BoneIndex2", "m_BoneIndex3" };
            int[] indices = { i0, i1, i2, i3 };
            for (int i = 0; i < 4; ++i)
            {
                typeof(BoneWeight).GetField(names[i], BindingFlags.NonPublic | BindingFlags.Instance).SetValue(boxed, weights[i]);
                typeof(BoneWeight).GetField(indexNames[i], BindingFlags.NonPublic | BindingFlags.Instance).SetValue(boxed, indices[i]);
            }
            return (BoneWeight)boxed;
        }

        [Test]
        public void BoneWeightsCompareTheirIndicesAndWeightsAndHashTheRawBits()
        {
            object[][] cases = {
                // weights, then indices
                new object[] { new[] { 0.5f, 0.25f, 0.125f, 0.125f }, new[] { 1, 2, 3, 4 } },
                new object[] { new[] { 0.5f, 0.25f, 0.125f, 0.125f }, new[] { 1, 2, 3, 5 } },
                new object[] { new[] { 0.5f, 0.25f, -0.0f, float.NaN }, new[] { -1, 7, 1024, -9 } },
                new object[] { new[] { 0.5f, 0.25f, 0.0f, float.NaN }, new[] { -1, 7, 1024, -9 } },
            };
            BoneWeight[] bones = new BoneWeight[cases.Length];
            for (int c = 0; c < cases.Length; ++c)
            {
                float[] w = (float[])cases[c][0];
                int[] i = (int[])cases[c][1];
                bones[c] = Weights(w[0], w[1], w[2], w[3], i[0], i[1], i[2], i[3]);
                int expected = i[0] ^ (i[1] << 2) ^ (i[2] >> 2) ^ (i[3] >> 1) ^ (Bits.Of(w[0]) << 5) ^
                    (Bits.Of(w[1]) << 4) ^ (Bits.Of(w[2]) >> 4) ^ (Bits.Of(w[3]) >> 3);
                Assert.AreEqual(expected, bones[c].GetHashCode(), "hash " + c);
                Assert.IsTrue(bones[c].Equals(bones[c]), "itself " + c);
            }
            Assert.IsFalse(bones[0].Equals(bones[1]), "an index differs");
            // -0 equals 0 and NaN equals NaN by the weights' float equality; the raw bits still differ.
            Assert.IsTrue(bones[2].Equals(bones[3]));
            Assert.AreNotEqual(bones[2].GetHashCode(), bones[3].GetHashCode());
            Assert.IsFalse(bones[0].Equals(new Vector4(0.5f, 0.25f, 0.125f, 0.125f)));
        }
    }
}
