using System;
using System.Collections.Generic;
using System.Reflection;
using System.Threading;
using NUnit.Framework;

namespace Nerra.Tests.Scripts.Social
{
    [TestFixture]
    public class SafeRandomTests
    {
        // The first ten Range(0, 1000) after Seed(s), worked out once by a separate program from the
        // generator's description.
        private static readonly int[][] FirstTen =
        {
            new[] { 0, 920, 256, 999, 151, 121, 621, 783, 691, 814, 763 },
            new[] { 1, 366, 207, 953, 252, 907, 363, 753, 603, 838, 356 },
            new[] { 42, 668, 210, 72, 401, 116, 795, 539, 989, 819, 664 },
            new[] { -7, 45, 915, 678, 859, 620, 816, 576, 74, 982, 913 },
        };

        private static int[] Draw(int count)
        {
            int[] values = new int[count];
            for (int i = 0; i < count; ++i)
                values[i] = SafeRandom.Range(0, 1000);
            return values;
        }

        [Test]
        public void SeededSequencesMatchTheTable()
        {
            foreach (int[] row in FirstTen)
            {
                SafeRandom.Seed(row[0]);
                int[] expected = new int[10];
                Array.Copy(row, 1, expected, 0, 10);
                Assert.That(Draw(10), Is.EqualTo(expected), "seed " + row[0]);
            }
        }

        [Test]
        public void OneValueRangesTakeNoSample()
        {
            SafeRandom.Seed(42);
            Assert.That(SafeRandom.Range(0, 1), Is.EqualTo(0));
            Assert.That(SafeRandom.Range(5, 5), Is.EqualTo(5));
            Assert.That(SafeRandom.Range(-3, -2), Is.EqualTo(-3));
            Assert.That(SafeRandom.Range(int.MaxValue, int.MaxValue), Is.EqualTo(int.MaxValue));
            // The seeded sequence goes on from its first value.
            Assert.That(SafeRandom.Range(0, 1000), Is.EqualTo(668));
        }

        [Test]
        public void WideAndNegativeRangesStayInside()
        {
            SafeRandom.Seed(1);
            for (int i = 0; i < 2000; ++i)
            {
                int wide = SafeRandom.Range(int.MinValue, int.MaxValue);
                Assert.That(wide, Is.LessThan(int.MaxValue));
                int low = SafeRandom.Range(-10, -5);
                Assert.That(low, Is.InRange(-10, -6));
            }
        }

        [Test]
        public void AnInvertedRangeThrowsAndTheSequenceGoesOn()
        {
            SafeRandom.Seed(0);
            Assert.That(SafeRandom.Range(0, 1000), Is.EqualTo(920));
            Assert.Throws<ArgumentOutOfRangeException>(() => SafeRandom.Range(5, 4));
            Assert.That(Draw(3), Is.EqualTo(new[] { 256, 999, 151 }));
        }

        [Test]
        public void TheLowestSeedThrowsAndKeepsTheOldGenerator()
        {
            SafeRandom.Seed(1);
            Assert.That(Draw(2), Is.EqualTo(new[] { 366, 207 }));
            Assert.Throws<OverflowException>(() => SafeRandom.Seed(int.MinValue));
            Assert.That(Draw(2), Is.EqualTo(new[] { 953, 252 }));
            // The lock was released: another thread can draw.
            int other = -1;
            Thread thread = new Thread(() => other = SafeRandom.Range(0, 1000));
            thread.Start();
            Assert.That(thread.Join(10000), Is.True);
            Assert.That(other, Is.EqualTo(907));
        }

        [Test]
        public void EveryTickCountMakesAUsableSeed()
        {
            MethodInfo tickSeed = typeof(SafeRandom).GetMethod("TickSeed", BindingFlags.Static | BindingFlags.NonPublic);
            foreach (int ticks in new[] { int.MinValue, -1, 0, 12345, int.MaxValue })
            {
                int seed = (int)tickSeed.Invoke(null, new object[] { ticks });
                Assert.That(seed, Is.GreaterThanOrEqualTo(0), "ticks " + ticks);
                Assert.DoesNotThrow(() => SafeRandom.Seed(seed));
            }
        }

        [Test]
        public void FourThreadsShareOneSequence()
        {
            const int each = 1000, threads = 4;
            SafeRandom.Seed(42);
            int[] alone = Draw(each * threads);
            Array.Sort(alone);

            SafeRandom.Seed(42);
            List<int> together = new List<int>();
            Thread[] workers = new Thread[threads];
            for (int t = 0; t < threads; ++t)
            {
                workers[t] = new Thread(() =>
                {
                    int[] mine = Draw(each);
                    lock (together)
                        together.AddRange(mine);
                });
                workers[t].Start();
            }
            foreach (Thread worker in workers)
                worker.Join();
            int[] shared = together.ToArray();
            Array.Sort(shared);
            Assert.That(shared, Is.EqualTo(alone));
        }
    }
}
