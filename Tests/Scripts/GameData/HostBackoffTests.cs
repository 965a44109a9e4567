using System;
using System.Threading;
using NUnit.Framework;
using Vintar.HTTP;

namespace Nerra.Tests.Scripts.GameData
{
    [TestFixture]
    public class HostBackoffTests
    {
        static int hosts;

        // A host name no other test uses: the registry is process-wide and never shrinks.
        static string NewHost()
        {
            return "backoff-" + Interlocked.Increment(ref hosts) + ".test";
        }

        static double Delay(string host)
        {
            double delay;
            Assert.That(HostBackoff.TryGetDelay(host, out delay), Is.True, "an entry for " + host);
            return delay;
        }

        [TestCase(1.0, 30.0, new[] { 1.0, 2, 4, 8, 16, 30, 30 })]
        [TestCase(5.0, 2.0, new[] { 2.0, 2 })]
        [TestCase(0.5, 3.0, new[] { 0.5, 1, 2, 3 })]
        [TestCase(0.0, 10.0, new[] { 0.0, 0 })]
        public void FailuresDoubleTheDelayBetweenTheBounds(double min, double max, double[] delays)
        {
            string host = NewHost();
            foreach (double expected in delays)
            {
                HostBackoff.RegisterFailure(host, min, max);
                Assert.That(Delay(host), Is.EqualTo(expected));
            }
        }

        [Test]
        public void AFailureBlocksTheHostForItsDelay()
        {
            string host = NewHost();
            HostBackoff.RegisterFailure(host, 100, 200);
            double remaining = HostBackoff.RemainingSeconds(host);
            Assert.That(remaining, Is.GreaterThan(50).And.LessThanOrEqualTo(100));
        }

        [Test]
        public void ResetClearsTheBlockKeepsTheEntryAndRestartsFromTheMinimum()
        {
            string host = NewHost();
            for (int i = 0; i < 4; ++i)
                HostBackoff.RegisterFailure(host, 1, 30);
            Assert.That(Delay(host), Is.EqualTo(8));
            HostBackoff.Reset(host);
            Assert.That(Delay(host), Is.EqualTo(0));
            Assert.That(HostBackoff.RemainingSeconds(host), Is.EqualTo(0));
            HostBackoff.RegisterFailure(host, 1, 30);
            Assert.That(Delay(host), Is.EqualTo(1));
        }

        [Test]
        public void ResetOfAnUnknownHostCreatesNoEntry()
        {
            string host = NewHost();
            HostBackoff.Reset(host);
            double delay;
            Assert.That(HostBackoff.TryGetDelay(host, out delay), Is.False);
            Assert.That(HostBackoff.RemainingSeconds(host), Is.EqualTo(0));
        }

        [Test]
        public void HostNamesDifferingInCaseAreDifferentEntries()
        {
            string host = NewHost();
            HostBackoff.BlockFor(host, 600);
            Assert.That(HostBackoff.RemainingSeconds(host), Is.GreaterThan(0));
            Assert.That(HostBackoff.RemainingSeconds(host.ToUpperInvariant()), Is.EqualTo(0));
        }

        static readonly object[] PastAndFuture =
        {
            new object[] { DateTimeKind.Utc, -3600.0, false },
            new object[] { DateTimeKind.Local, -3600.0, false },
            new object[] { DateTimeKind.Utc, 3600.0, true },
            new object[] { DateTimeKind.Local, 3600.0, true },
        };

        [TestCaseSource("PastAndFuture")]
        public void BlockUntilConvertsToUtcAndStoresNoNegativeDelay(DateTimeKind kind, double offset, bool blocked)
        {
            string host = NewHost();
            DateTime at = (kind == DateTimeKind.Utc ? DateTime.UtcNow : DateTime.Now).AddSeconds(offset);
            HostBackoff.BlockUntil(host, at);
            double remaining = HostBackoff.RemainingSeconds(host);
            if (blocked)
            {
                Assert.That(remaining, Is.GreaterThan(1800).And.LessThanOrEqualTo(3600));
                Assert.That(Delay(host), Is.GreaterThan(1800).And.LessThanOrEqualTo(3600));
            }
            else
            {
                Assert.That(remaining, Is.EqualTo(0));
                Assert.That(Delay(host), Is.EqualTo(0));
            }
        }

        [Test]
        public void ABlockedDelayIsTheBaseALaterFailureDoubles()
        {
            string host = NewHost();
            HostBackoff.BlockFor(host, 1000);
            HostBackoff.RegisterFailure(host, 1, 1e9);
            Assert.That(Delay(host), Is.GreaterThan(1900).And.LessThanOrEqualTo(2000));
        }

        [Test]
        public void ThreadsRegisteringAtOnceLoseNoEntryUpdate()
        {
            string host = NewHost();
            Thread[] threads = new Thread[8];
            for (int t = 0; t < threads.Length; ++t)
            {
                threads[t] = new Thread(() =>
                {
                    for (int i = 0; i < 125; ++i)
                    {
                        HostBackoff.RegisterFailure(host, 1, double.MaxValue);
                        HostBackoff.RemainingSeconds(host);
                    }
                });
                threads[t].Start();
            }
            foreach (Thread thread in threads)
                thread.Join();
            // 1000 failures: 1, 2, 4 ... 2^999; a lost update leaves a smaller power.
            Assert.That(Delay(host), Is.EqualTo(Math.Pow(2, 999)));
        }
    }
}
