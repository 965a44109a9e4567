using System;
using NerraEngine;
using NUnit.Framework;

namespace Nerra.Tests.ScriptBindings
{
    [TestFixture]
    public class RandomTests
    {
        const float Tolerance = 1e-6f;

        static float Length(Vector3 v)
        {
            return (float)Math.Sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
        }

        static void AssertVector(float x, float y, float z, Vector3 actual)
        {
            Assert.AreEqual(x, actual.x, Tolerance);
            Assert.AreEqual(y, actual.y, Tolerance);
            Assert.AreEqual(z, actual.z, Tolerance);
        }

        // Worked out once by hand from the seeding and xorshift steps.
        [TestCase(0, 0.584139645f)]
        [TestCase(1, 0.999684691f)]
        [TestCase(12345, 0.586850703f)]
        public void TheFirstValueAfterASeedIsTheGoldenOne(int seed, float expected)
        {
            NerraEngine.Random.seed = seed;
            Assert.AreEqual(expected, NerraEngine.Random.value);
        }

        [Test]
        public void RangesAndSpheresAfterASeedAreTheGoldenValues()
        {
            NerraEngine.Random.seed = 12345;
            Assert.AreEqual(0.305194378f, NerraEngine.Random.Range(-3.0f, 5.0f), Tolerance);
            NerraEngine.Random.seed = 12345;
            Assert.AreEqual(0.413149297f, NerraEngine.Random.Range(0.0f, 1.0f), Tolerance); // 1 - f
            NerraEngine.Random.seed = 12345;
            Assert.AreEqual(16, NerraEngine.Random.Range(10, 20));
            NerraEngine.Random.seed = 12345;
            Assert.AreEqual(14, NerraEngine.Random.Range(20, 10));
            NerraEngine.Random.seed = 12345;
            Assert.AreEqual(-1454694932, NerraEngine.Random.Range(int.MinValue, int.MaxValue));
            NerraEngine.Random.seed = 12345;
            AssertVector(0.795117378f, 0.581047535f, -0.173701406f, NerraEngine.Random.onUnitSphere);
            NerraEngine.Random.seed = 12345;
            AssertVector(0.644479215f, 0.470965743f, -0.140792981f, NerraEngine.Random.insideUnitSphere);
        }

        static float[] Sequence(int seed)
        {
            NerraEngine.Random.seed = seed;
            float[] values = new float[8];
            values[0] = NerraEngine.Random.value;
            values[1] = NerraEngine.Random.Range(-2.5f, 7.0f);
            values[2] = NerraEngine.Random.Range(-100, 100);
            Vector3 on = NerraEngine.Random.onUnitSphere;
            Vector3 inside = NerraEngine.Random.insideUnitSphere;
            values[3] = on.x;
            values[4] = on.z;
            values[5] = inside.y;
            values[6] = inside.z;
            values[7] = NerraEngine.Random.value;
            return values;
        }

        [Test]
        public void TheSameSeedGivesTheSameSequence()
        {
            CollectionAssert.AreEqual(Sequence(99), Sequence(99));
            CollectionAssert.AreNotEqual(Sequence(99), Sequence(100));
        }

        [Test]
        public void AnEmptyIntRangeAnswersItsBoundWithoutADraw()
        {
            NerraEngine.Random.seed = 7;
            float undisturbed = NerraEngine.Random.value;
            NerraEngine.Random.seed = 7;
            Assert.AreEqual(5, NerraEngine.Random.Range(5, 5));
            Assert.AreEqual(undisturbed, NerraEngine.Random.value);
        }

        [Test]
        public void IntRangesStayInsideTheirBounds()
        {
            NerraEngine.Random.seed = 2024;
            bool sawOne = false, sawTen = false;
            for (int i = 0; i < 2000; ++i)
            {
                Assert.AreEqual(0, NerraEngine.Random.Range(0, 1));
                int reversed = NerraEngine.Random.Range(10, 0);
                Assert.That(reversed, Is.InRange(1, 10));
                sawOne |= reversed == 1;
                sawTen |= reversed == 10;
                Assert.AreNotEqual(int.MaxValue, NerraEngine.Random.Range(int.MinValue, int.MaxValue));
                Assert.AreNotEqual(int.MinValue, NerraEngine.Random.Range(int.MaxValue, int.MinValue));
            }
            Assert.IsTrue(sawOne && sawTen);
        }

        [Test]
        public void SpherePointsKeepTheirLength()
        {
            NerraEngine.Random.seed = 31;
            for (int i = 0; i < 500; ++i)
            {
                Assert.AreEqual(1.0f, Length(NerraEngine.Random.onUnitSphere), 1e-5f);
                Assert.That(Length(NerraEngine.Random.insideUnitSphere), Is.LessThanOrEqualTo(1.0f + 1e-5f));
                float value = NerraEngine.Random.value;
                Assert.That(value, Is.InRange(0.0f, 1.0f));
            }
        }
    }
}
