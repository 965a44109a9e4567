using System;
using NerraEngine;
using NUnit.Framework;

namespace Nerra.Tests.ScriptBindings
{
    // Expected values are literals worked out once from the formulas; bit patterns where rounding matters.
    [TestFixture]
    public class ScalarFunctionTests
    {
        const float NaN = float.NaN;

        static void Same(float expected, float actual, string what)
        {
            Bits.Same(expected, actual, what);
        }

        [Test]
        public void RoundingAndSignTable()
        {
            object[][] cases = {
                // function, argument, result
                new object[] { "Sign", 0.0f, 1.0f },
                new object[] { "Sign", -0.0f, 1.0f },
                new object[] { "Sign", NaN, -1.0f },
                new object[] { "Sign", -2.0f, -1.0f },
                new object[] { "Round", 2.5f, 2.0f },
                new object[] { "Round", 3.5f, 4.0f },
                new object[] { "Round", -2.5f, -2.0f },
                new object[] { "Round", 2.6f, 3.0f },
                new object[] { "Floor", -1.5f, -2.0f },
                new object[] { "ClampUnit", -1.0f, 0.0f },
                new object[] { "ClampUnit", 2.0f, 1.0f },
                new object[] { "ClampUnit", 0.25f, 0.25f },
                new object[] { "ClampUnit", NaN, NaN },
                new object[] { "Sqrt", 2.0f, Bits.Float(0x3FB504F3) },
                new object[] { "Acos", 2.0f, NaN },
                new object[] { "Abs", -0.0f, 0.0f },
                new object[] { "Log", 1.0f, 0.0f },
            };
            foreach (object[] c in cases)
            {
                float x = (float)c[1];
                float expected = (float)c[2];
                string name = (string)c[0];
                float actual;
                switch (name)
                {
                    case "Sign": actual = Mathf.Sign(x); break;
                    case "Round": actual = Mathf.Round(x); break;
                    case "Floor": actual = Mathf.Floor(x); break;
                    case "ClampUnit": actual = Mathf.ClampUnit(x); break;
                    case "Sqrt": actual = Mathf.Sqrt(x); break;
                    case "Acos": actual = Mathf.Acos(x); break;
                    case "Abs": actual = Mathf.Abs(x); break;
                    default: actual = Mathf.Log(x); break;
                }
                if (float.IsNaN(expected))
                    Assert.IsTrue(float.IsNaN(actual), name + " " + x);
                else
                    Same(expected, actual, name + " " + x);
            }
        }

        [Test]
        public void ConversionsToIntSaturateAndNaNGivesZero()
        {
            object[][] cases = {
                // argument, ceiling, floor, round
                new object[] { 3.5f, 4, 3, 4 },
                new object[] { 2.5f, 3, 2, 2 },
                new object[] { -2.5f, -2, -3, -2 },
                new object[] { 1.1f, 2, 1, 1 },
                new object[] { NaN, 0, 0, 0 },
                new object[] { 3e9f, int.MaxValue, int.MaxValue, int.MaxValue },
                new object[] { -3e9f, int.MinValue, int.MinValue, int.MinValue },
                new object[] { float.PositiveInfinity, int.MaxValue, int.MaxValue, int.MaxValue },
                new object[] { -2147483648.0f, int.MinValue, int.MinValue, int.MinValue },
            };
            foreach (object[] c in cases)
            {
                float x = (float)c[0];
                Assert.AreEqual((int)c[1], Mathf.CeilToInt(x), "ceiling " + x);
                Assert.AreEqual((int)c[2], Mathf.FloorToInt(x), "floor " + x);
                Assert.AreEqual((int)c[3], Mathf.RoundToInt(x), "round " + x);
            }
        }

        [Test]
        public void MinMaxAndClampTestInTheirOrder()
        {
            Assert.AreEqual(0.0f, Mathf.Min());
            Assert.AreEqual(0.0f, Mathf.Max());
            Assert.AreEqual(1.0f, Mathf.Min(3.0f, 1.0f, 2.0f));
            Assert.AreEqual(5.0f, Mathf.Max(3.0f, 1.0f, 5.0f));
            Assert.AreEqual(-4.0f, Mathf.Min(new float[] { -4.0f }));
            // A NaN first argument gives the second; a NaN second wins.
            Assert.AreEqual(1.0f, Mathf.Min(NaN, 1.0f));
            Assert.AreEqual(1.0f, Mathf.Max(NaN, 1.0f));
            Assert.IsTrue(float.IsNaN(Mathf.Min(1.0f, NaN)));
            Assert.AreEqual(2, Mathf.Min(2, 7));
            Assert.AreEqual(7, Mathf.Max(2, 7));

            // min is tested first.
            Assert.AreEqual(10.0f, Mathf.Clamp(5.0f, 10.0f, 0.0f));
            Assert.AreEqual(10.0f, Mathf.Clamp(-5.0f, 10.0f, 0.0f));
            Assert.AreEqual(0.0f, Mathf.Clamp(15.0f, 10.0f, 0.0f));
            Assert.AreEqual(10, Mathf.Clamp(5, 10, 0));
            Assert.AreEqual(10, Mathf.Clamp(-5, 10, 0));
            Assert.AreEqual(3, Mathf.Clamp(3, 0, 5));
            Assert.IsTrue(float.IsNaN(Mathf.Clamp(NaN, 0.0f, 1.0f)));
            Assert.AreEqual(0.0f, Mathf.Clamp01(-0.5f));
            Assert.AreEqual(0.25f, Mathf.Clamp01(0.25f));
            Assert.AreEqual(1.0f, Mathf.Clamp01(1.5f));

            Assert.AreEqual(5, Mathf.Abs(-5));
            Assert.Throws<OverflowException>(() => Mathf.Abs(int.MinValue));
        }

        [Test]
        public void LerpStepAndLogarithms()
        {
            Assert.AreEqual(2.0f, Mathf.Lerp(1.0f, 3.0f, 0.5f));
            Assert.AreEqual(3.0f, Mathf.Lerp(1.0f, 3.0f, 2.0f));
            Assert.AreEqual(1.0f, Mathf.Lerp(1.0f, 3.0f, -2.0f));
            Assert.IsTrue(float.IsNaN(Mathf.Lerp(1.0f, 3.0f, NaN)));

            Same(Bits.Float(0x3E99999A), Mathf.StepToward(0.0f, 1.0f, 0.3f), "step up");
            Assert.AreEqual(1.0f, Mathf.StepToward(0.0f, 1.0f, 2.0f));
            Assert.AreEqual(4.0f, Mathf.StepToward(5.0f, 1.0f, 1.0f));
            Assert.AreEqual(1.0f, Mathf.StepToward(0.0f, 1.0f, 1.0f));

            Assert.AreEqual(3.0f, Mathf.Log(8.0f, 2.0f));
            // ln 2 / ln 0 = ln 2 / -infinity.
            Same(-0.0f, Mathf.Log(2.0f, 0.0f), "base 0");
            Assert.IsTrue(float.IsPositiveInfinity(Mathf.Log(2.0f, 1.0f)));
            Assert.IsTrue(float.IsNaN(Mathf.Log(1.0f, 1.0f)));
            Same(0.0f, Mathf.Log(2.0f, float.PositiveInfinity), "base infinity");
            Assert.AreEqual(1024.0f, Mathf.Pow(2.0f, 10.0f));
            Assert.AreEqual(1.0f, Mathf.Sin(Bits.Float(0x3FC90FDB)));
            Assert.AreEqual(1.0f, Mathf.Cos(0.0f));
            Assert.AreEqual(0.0f, Mathf.Tan(0.0f));
            Same(Bits.Float(0x3FC90FDB), Mathf.Asin(1.0f), "asin");
        }

        [Test]
        public void NearlyEqualIsRelativeWithAnAbsoluteFloor()
        {
            object[][] cases = {
                new object[] { 1.0f, 1.0000005f, true },
                new object[] { 1.0f, Bits.Float(0x3F800008), true },   // 1.00000095: 9.5e-7 below 1e-6 × 1
                new object[] { 1.0f, Bits.Float(0x3F800009), false },  // 1.00000107
                new object[] { -1000.0f, -1000.0005f, true },
                new object[] { 0.0f, 1e-37f, false },
                new object[] { 0.0f, Bits.Float(0x02000000), false },  // the floor 9.40395481e-38 itself
                new object[] { 0.0f, Bits.Below(Bits.Float(0x02000000)), true },
                new object[] { 0.0f, -0.0f, true },
                new object[] { NaN, NaN, false },
            };
            foreach (object[] c in cases)
                Assert.AreEqual((bool)c[2], Mathf.NearlyEqual((float)c[0], (float)c[1]), c[0] + " " + c[1]);
        }
    }

    [TestFixture]
    public class MatrixTests
    {
        // Element i holds i, so every position shows.
        static Matrix4x4 Numbered()
        {
            Matrix4x4 m = new Matrix4x4();
            for (int i = 0; i < 16; ++i)
                m[i] = i;
            return m;
        }

        [Test]
        public void TheIndexersAreColumnMajorAndCheckTheirRange()
        {
            Matrix4x4 m = Numbered();
            Assert.AreEqual(15.0f, m[3, 3]);
            Assert.AreEqual(15.0f, m.m33);
            Assert.AreEqual(9.0f, m[1, 2]);
            Assert.AreEqual(9.0f, m.m12);
            Assert.AreEqual(3.0f, m.m30);
            m[2, 1] = -1.0f;
            Assert.AreEqual(-1.0f, m[6]);
            Assert.Throws<IndexOutOfRangeException>(() => { float unused = m[16]; });
            Assert.Throws<IndexOutOfRangeException>(() => { float unused = m[-1]; });
            Assert.Throws<IndexOutOfRangeException>(() => m[16] = 1.0f);
            Assert.Throws<IndexOutOfRangeException>(() => { float unused = m[0, 4]; });

            Assert.IsTrue(new Vector4(4, 5, 6, 7).Equals(Numbered().GetColumn(1)));
            Matrix4x4 n = Numbered();
            n.SetColumn(3, new Vector4(-1, -2, -3, -4));
            Assert.AreEqual(-1.0f, n.m03);
            Assert.AreEqual(-4.0f, n.m33);
            Assert.AreEqual(11.0f, n.m32);

            Matrix4x4 identity = Matrix4x4.identity;
            for (int i = 0; i < 16; ++i)
                Assert.AreEqual(i % 5 == 0 ? 1.0f : 0.0f, identity[i], i.ToString());
        }

        [Test]
        public void PointsIgnoreTheBottomRowAndVectorsTheTranslation()
        {
            // Rows (1 2 3 4), (5 6 7 8), (9 10 11 12) and a bottom row that is not (0 0 0 1).
            Matrix4x4 m = new Matrix4x4();
            float[] rows = { 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 2, 2, 2, 2 };
            for (int row = 0; row < 4; ++row)
                for (int column = 0; column < 4; ++column)
                    m[row, column] = rows[row * 4 + column];
            Vector3 p = new Vector3(1, -1, 2);
            Bits.Same(new Vector3(9, 21, 33), m.MultiplyPointAffine(p));
            Bits.Same(new Vector3(5, 13, 21), m.MultiplyVector(p));
        }

        [Test]
        public void TheProductSumsRowsTimesColumns()
        {
            Matrix4x4 product = Numbered() * Numbered();
            // (r, c) = sum over k of (r + 4k)(k + 4c).
            Assert.AreEqual(56.0f, product[0, 0]);
            Assert.AreEqual(152.0f, product[0, 1]);
            Assert.AreEqual(62.0f, product[1, 0]);
            Assert.AreEqual(506.0f, product[3, 3]);
            Matrix4x4 same = Numbered() * Matrix4x4.identity;
            Assert.IsTrue(same.Equals(Numbered()));
        }

        [Test]
        public void TRSAndItsInverseComeFromTheEngine()
        {
            Vector3 position = new Vector3(1, 2, 3), scale = new Vector3(2, 2, 2);
            Quaternion rotation = Quaternion.AngleAxis(90.0f, Vector3.forward);
            Matrix4x4 trs = Matrix4x4.TRS(position, rotation, scale);
            // (1, 0, 0) scaled to (2, 0, 0), turned to (0, 2, 0), moved to (1, 4, 3).
            Vector3 moved = trs.MultiplyPointAffine(new Vector3(1, 0, 0));
            Assert.IsTrue(moved == new Vector3(1, 4, 3), moved.ToString());
            Vector3 direction = trs.MultiplyVector(new Vector3(0, 1, 0));
            Assert.IsTrue(direction == new Vector3(-2, 0, 0), direction.ToString());

            Matrix4x4 general = Matrix4x4.TRS(new Vector3(-4, 0.5f, 9),
                Quaternion.Euler(30, -70, 110), new Vector3(0.5f, 3, 1.5f));
            Matrix4x4 product = general * general.inverse;
            for (int i = 0; i < 16; ++i)
                Assert.AreEqual(i % 5 == 0 ? 1.0f : 0.0f, product[i], 1e-5f, i.ToString());
            Assert.IsTrue(Matrix4x4.Inverse(general).Equals(general.inverse));

            Matrix4x4 set = new Matrix4x4();
            set.SetTRS(position, rotation, scale);
            Assert.IsTrue(set.Equals(trs));

            // A singular matrix answers what the inversion left: zeros.
            Matrix4x4 singular = Matrix4x4.identity;
            singular.m11 = 0.0f;
            Assert.IsTrue(singular.inverse.Equals(new Matrix4x4()));
        }

        [Test]
        public void EqualityHashAndTextGoByColumnsAndRows()
        {
            Matrix4x4 m = Numbered();
            Assert.IsTrue(m.Equals(Numbered()));
            Matrix4x4 nan = Numbered();
            nan[7] = float.NaN;
            Matrix4x4 sameNaN = nan;
            Assert.IsTrue(nan.Equals(sameNaN));
            Assert.IsFalse(m.Equals(nan));
            Assert.IsFalse(m.Equals(new Vector4()));
            int expected = m.GetColumn(0).GetHashCode() ^ (m.GetColumn(1).GetHashCode() << 2) ^
                (m.GetColumn(2).GetHashCode() >> 2) ^ (m.GetColumn(3).GetHashCode() >> 1);
            Assert.AreEqual(expected, m.GetHashCode());
            Assert.AreEqual("0\t4\t8\t12\n1\t5\t9\t13\n2\t6\t10\t14\n3\t7\t11\t15\n", m.ToString());
        }
    }

    [TestFixture]
    public class RectBoundsPlaneTests
    {
        [Test]
        public void ARectContainsItsNearEdgesOnly()
        {
            Rect r = new Rect(0, 0, 10, 10);
            object[][] cases = {
                new object[] { 0.0f, 0.0f, true },
                new object[] { 9.99f, 5.0f, true },
                new object[] { 10.0f, 5.0f, false },
                new object[] { 5.0f, 10.0f, false },
                new object[] { -0.0f, 5.0f, true },
                new object[] { float.NaN, 5.0f, false },
                new object[] { 5.0f, float.NaN, false },
            };
            foreach (object[] c in cases)
            {
                Vector2 point = new Vector2((float)c[0], (float)c[1]);
                Assert.AreEqual((bool)c[2], r.Contains(point), point.ToString());
                Assert.AreEqual((bool)c[2], r.Contains(new Vector3(point.x, point.y, 1e9f)), point.ToString());
            }
        }

        [Test]
        public void TheNearEdgeSettersKeepTheFarEdge()
        {
            Rect r = new Rect(2, 0, 4, 1);
            r.xMin = 1;
            Assert.AreEqual(1.0f, r.x);
            Assert.AreEqual(5.0f, r.width);
            Assert.AreEqual(6.0f, r.xMax);
            r.yMin = -2;
            Assert.AreEqual(3.0f, r.height);
            Assert.AreEqual(1.0f, r.yMax);
            r.xMax = 10;
            Assert.AreEqual(9.0f, r.width);
            Assert.AreEqual(1.0f, r.xMin);
            r.yMax = 0;
            Assert.AreEqual(2.0f, r.height);

            Rect edges = Rect.FromEdges(1, 2, 4, 8);
            Assert.IsTrue(edges.Equals(new Rect(1, 2, 3, 6)));
            edges.Set(5, 6, 7, 8);
            Assert.IsTrue(edges.Equals(new Rect(5, 6, 7, 8)));
        }

        [Test]
        public void RectsDifferWhenAnyFieldDiffers()
        {
            Rect a = new Rect(1, 2, 3, 4);
            Rect[] others = { new Rect(9, 2, 3, 4), new Rect(1, 9, 3, 4), new Rect(1, 2, 9, 4), new Rect(1, 2, 3, 9) };
            foreach (Rect other in others)
            {
                Assert.IsTrue(a != other, other.ToString());
                Assert.IsFalse(a == other, other.ToString());
                Assert.IsFalse(a.Equals(other), other.ToString());
            }
            Assert.IsTrue(a == new Rect(1, 2, 3, 4));
            Rect nan = new Rect(float.NaN, 0, 0, 0);
            Rect sameNaN = nan;
            Assert.IsTrue(nan != sameNaN);
            Assert.IsTrue(nan.Equals(sameNaN));
            // h(x) ^ (h(width) << 2) ^ (h(y) >> 2) ^ (h(height) >> 1), with h the raw bits.
            Assert.AreEqual(0x3F800000 ^ (0x40400000 << 2) ^ (0x40000000 >> 2) ^ (0x40800000 >> 1), a.GetHashCode());
            Assert.AreEqual("(x:1, y:2, width:3, height:4)", a.ToString());
        }

        [Test]
        public void BoundsGrowThroughMinAndMax()
        {
            Bounds b = new Bounds(Vector3.zero, new Vector3(2, 2, 2));
            Bits.Same(new Vector3(1, 1, 1), b.extents);
            b.Encapsulate(new Vector3(3, 0, 0));
            Bits.Same(new Vector3(-1, -1, -1), b.min);
            Bits.Same(new Vector3(3, 1, 1), b.max);
            Bits.Same(new Vector3(1, 0, 0), b.center);
            Bits.Same(new Vector3(4, 2, 2), b.size);

            b.Encapsulate(new Bounds(new Vector3(0, 5, 0), new Vector3(2, 2, 2)));
            Bits.Same(new Vector3(-1, -1, -1), b.min);
            Bits.Same(new Vector3(3, 6, 1), b.max);

            b.Expand(new Vector3(2, 0, 4));
            Bits.Same(new Vector3(-2, -1, -3), b.min);
            b.min = new Vector3(0, 0, 0);
            Bits.Same(new Vector3(4, 6, 3), b.max);
            b.max = new Vector3(1, 1, 1);
            Bits.Same(new Vector3(0.5f, 0.5f, 0.5f), b.center);
            b.size = new Vector3(4, 4, 4);
            Bits.Same(new Vector3(2, 2, 2), b.extents);

            Bounds same = new Bounds(b.center, b.size);
            Assert.IsTrue(b.Equals(same));
            Assert.IsFalse(b.Equals(new Bounds(b.center, Vector3.one)));
            Assert.AreEqual(b.center.GetHashCode() ^ (b.extents.GetHashCode() << 2), b.GetHashCode());
            Assert.AreEqual("Center: (0.5, 0.5, 0.5), Extents: (2, 2, 2)", b.ToString());
        }

        [Test]
        public void PlanesTakeTheirDistanceAsTheirFormTells()
        {
            Plane fromPoint = new Plane(new Vector3(0, 2, 0), new Vector3(0, 1, 0));
            Bits.Same(new Vector3(0, 1, 0), fromPoint.normal);
            Assert.AreEqual(-2.0f, fromPoint.distance);
            Plane fromDistance = new Plane(new Vector3(0, 2, 0), 5.0f);
            Bits.Same(new Vector3(0, 1, 0), fromDistance.normal);
            Assert.AreEqual(5.0f, fromDistance.distance);
            Plane fromPoints = new Plane(new Vector3(0, 3, 0), new Vector3(0, 3, 1), new Vector3(1, 3, 0));
            Bits.Same(new Vector3(0, 1, 0), fromPoints.normal);
            Assert.AreEqual(-3.0f, fromPoints.distance);

            float enter;
            Plane ground = new Plane(Vector3.up, 0.0f);
            Assert.IsFalse(ground.Raycast(new Ray(new Vector3(0, 1, 0), new Vector3(1, 0, 0)), out enter));
            Assert.AreEqual(0.0f, enter);
            Assert.IsFalse(ground.Raycast(new Ray(new Vector3(0, 1, 0), new Vector3(0, 1, 0)), out enter));
            Assert.AreEqual(-1.0f, enter);
            Assert.IsTrue(ground.Raycast(new Ray(new Vector3(0, 4, 0), new Vector3(0, -2, 0)), out enter));
            Assert.AreEqual(4.0f, enter);
            // Nearly parallel by NearlyEqual's floor counts as parallel.
            Assert.IsFalse(ground.Raycast(new Ray(Vector3.up, new Vector3(1, 1e-38f, 0)), out enter));
            Assert.AreEqual(0.0f, enter);
        }

        [Test]
        public void ARayWalksAlongItsDirection()
        {
            Ray ray = new Ray(new Vector3(1, 2, 3), new Vector3(0, 0, 10));
            Bits.Same(new Vector3(1, 2, 5.5f), ray.GetPoint(2.5f));
            Assert.AreEqual("Origin: (1, 2, 3), Dir: (0, 0, 1)", ray.ToString());
        }
    }

    [TestFixture]
    public class ColorTests
    {
        static void Same(Color expected, Color actual, string what = "")
        {
            Bits.Same(expected.r, actual.r, what + " r");
            Bits.Same(expected.g, actual.g, what + " g");
            Bits.Same(expected.b, actual.b, what + " b");
            Bits.Same(expected.a, actual.a, what + " a");
        }

        [Test]
        public void TheNamedColours()
        {
            Same(new Color(1, 0, 0, 1), Color.red);
            Same(new Color(0, 1, 0, 1), Color.green);
            Same(new Color(0, 0, 1, 1), Color.blue);
            Same(new Color(1, 1, 1, 1), Color.white);
            Same(new Color(0, 0, 0, 1), Color.black);
            Same(new Color(1, Bits.Float(0x3F6BEBEC), Bits.Float(0x3C808081), 1), Color.yellow, "yellow");
            Same(new Color(0.5f, 0.5f, 0.5f, 1), Color.gray);
            Same(new Color(0, 0, 0, 0), Color.clear);
            Color32 yellow = Color.yellow;
            Assert.AreEqual(new byte[] { 255, 235, 4, 255 }, new[] { yellow.r, yellow.g, yellow.b, yellow.a });
        }

        [Test]
        public void ArithmeticAndComparisonGoByVector4()
        {
            Color a = new Color(0.2f, 0.4f, 0.6f, 1.0f), b = new Color(0.5f, 0.5f, 0.5f, 0.5f);
            Same(new Color(0.2f * 0.5f, 0.4f * 0.5f, 0.6f * 0.5f, 0.5f), a * b);
            Same(new Color(0.4f, 0.8f, 1.2f, 2.0f), a * 2.0f);
            Same(a * 2.0f, 2.0f * a);
            // Exact differences, so a + (b - a) × 1 is b.
            Color c = new Color(0.25f, 0.75f, 1.0f, 0.0f);
            Same(b, Color.Lerp(c, b, 2.0f));
            Same(c, Color.Lerp(c, b, -1.0f));
            Same(new Color(0.375f, 0.625f, 0.75f, 0.25f), Color.Lerp(c, b, 0.5f));

            Vector4 v = a;
            Assert.IsTrue(v.Equals(new Vector4(0.2f, 0.4f, 0.6f, 1.0f)));
            Assert.AreEqual(v.GetHashCode(), a.GetHashCode());
            // Within the squared threshold: ==, though not Equals.
            Color near = new Color(0.2f, 0.4f, 0.6f, 1.000001f);
            Assert.IsTrue(a == near);
            Assert.IsFalse(a != near);
            Assert.IsFalse(a.Equals(near));
            Assert.IsTrue(a != b);
            Assert.AreEqual("RGBA(0.2, 0.4, 0.6, 1)", a.ToString());
        }

        [Test]
        public void ByteColoursClampAndTruncate()
        {
            object[][] cases = {
                new object[] { 1.5f, (byte)255 },
                new object[] { -1.0f, (byte)0 },
                new object[] { 0.5f, (byte)127 },
                new object[] { 0.999f, (byte)254 },
                new object[] { 1.0f, (byte)255 },
                new object[] { 0.0f, (byte)0 },
            };
            foreach (object[] c in cases)
            {
                Color32 converted = new Color((float)c[0], 0, 0, 0);
                Assert.AreEqual((byte)c[1], converted.r, c[0].ToString());
            }
            Color32 mixed = new Color(1.5f, -1.0f, 0.5f, 1.0f);
            Assert.AreEqual(new byte[] { 255, 0, 127, 255 }, new[] { mixed.r, mixed.g, mixed.b, mixed.a });

            Color back = new Color32(255, 0, 127, 51);
            Same(new Color(1.0f, 0.0f, Bits.Float(0x3EFEFEFF), 0.2f), back);
            Assert.AreEqual("RGBA(255, 0, 127, 255)", mixed.ToString());
        }

        static TextGenerationSettings Settings()
        {
            TextGenerationSettings s = new TextGenerationSettings();
            s.color = new Color(0.5f, 0.25f, 1.0f, 1.0f);
            s.fontSize = 14;
            s.fontStyle = 1;
            s.richText = true;
            s.anchor = 4;
            s.layoutMode = 2;
            s.extents = new Vector2(200.0f, 50.0f);
            s.pivot = new Vector2(0.5f, 0.5f);
            return s;
        }

        [Test]
        public void TextSettingsCompareColoursAsBytesAndSizesNearly()
        {
            Assert.IsTrue(Settings().Equals(Settings()));

            TextGenerationSettings nearly = Settings();
            nearly.extents = new Vector2(200.0001f, 50.0f);
            Assert.IsTrue(Settings().Equals(nearly));
            nearly.extents = new Vector2(200.001f, 50.0f);
            Assert.IsFalse(Settings().Equals(nearly));

            // Colours that make the same bytes are equal; one byte step apart they are not.
            TextGenerationSettings colour = Settings();
            colour.color = new Color(0.5019f, 0.25f, 1.0f, 1.0f);
            Assert.IsTrue(Settings().Equals(colour));
            colour.color = new Color(0.503f, 0.25f, 1.0f, 1.0f);
            Assert.IsFalse(Settings().Equals(colour));

            TextGenerationSettings other = Settings();
            other.richText = false;
            Assert.IsFalse(Settings().Equals(other));
            other = Settings();
            other.layoutMode = 3;
            Assert.IsFalse(Settings().Equals(other));

            // No engine font exists yet: a wrapper that stands for none equals no font at all.
            TextGenerationSettings wrapped = Settings();
            wrapped.font = Wrappers.Unbound<Font>(0, IntPtr.Zero);
            Assert.IsTrue(Settings().Equals(wrapped));
        }
    }
}
