using System;
using System.Collections.Generic;
using Nerra.Tests.Host;
using NUnit.Framework;

namespace Nerra.Tests.Scripts.Hosted.GameContent
{
    // Runs of the progress timer on the coroutine host, frames of 0.1 s on the scripted clock.
    [TestFixture]
    public class ProgressTimerTests
    {
        const float Frame = 0.1f;
        readonly List<float> progress = new List<float>();
        int completions;

        [SetUp]
        public void Clear()
        {
            progress.Clear();
            completions = 0;
        }

        [TearDown]
        public void FullSpeed()
        {
            GameSpeedManager.SetSpeed(1.0f);
        }

        Action<bool> Start(float duration, bool useGameSpeed)
        {
            return ProgressTimer.Run(duration, progress.Add, () => ++completions, useGameSpeed);
        }

        static void Frames(int count)
        {
            TestHost.DrivenFrameLoop(count, Frame);
        }

        static void AssertProgress(float[] expected, List<float> actual)
        {
            Assert.AreEqual(expected.Length, actual.Count, string.Join(" ", actual.ConvertAll(v => v.ToString()).ToArray()));
            for (int i = 0; i < expected.Length; ++i)
                Assert.AreEqual(expected[i], actual[i], 1e-4f, "step " + i);
        }

        [Test]
        public void TheProgressIsReportedBeforeEachFrameAndNeverReachesOne()
        {
            foreach (bool useGameSpeed in new[] { false, true })
            {
                Clear();
                Start(0.35f, useGameSpeed);
                AssertProgress(new[] { 0.0f }, progress);
                Frames(3);
                Assert.AreEqual(0, completions);
                AssertProgress(new[] { 0.0f, 0.2857f, 0.5714f, 0.8571f }, progress);
                Frames(1);
                Assert.AreEqual(1, completions);
                Frames(3);
                Assert.AreEqual(4, progress.Count);
                Assert.AreEqual(1, completions);
            }
        }

        [Test]
        public void NoTimeCompletesAtOnce()
        {
            foreach (float duration in new[] { 0.0f, -2.0f })
            {
                Clear();
                Start(duration, false);
                Assert.AreEqual(1, completions, "duration " + duration);
                CollectionAssert.IsEmpty(progress);
            }
        }

        [Test]
        public void StoppingEndsTheRunWithOrWithoutTheCompletion()
        {
            Action<bool> stop = Start(1.0f, false);
            Frames(1);
            stop(true);
            Assert.AreEqual(0, completions, "at the next step, not in the handle");
            Frames(1);
            Assert.AreEqual(1, completions);
            AssertProgress(new[] { 0.0f, 0.1f }, progress);

            Clear();
            stop = Start(1.0f, false);
            Frames(1);
            stop(false);
            Frames(20);
            Assert.AreEqual(0, completions);
            AssertProgress(new[] { 0.0f, 0.1f }, progress);
            stop(true);
            Frames(2);
            Assert.AreEqual(0, completions, "a handle of an ended run changes nothing");
        }

        [Test]
        public void AtSpeedZeroTheGameTimeProgressRepeats()
        {
            Action<bool> stop = Start(1.0f, true);
            Frames(2);
            GameSpeedManager.SetSpeed(0.0f);
            Frames(3);
            AssertProgress(new[] { 0.0f, 0.1f, 0.2f, 0.2f, 0.2f, 0.2f }, progress);
            GameSpeedManager.SetSpeed(1.0f);
            Frames(1);
            Assert.AreEqual(0.3f, progress[progress.Count - 1], 1e-4f);
            stop(false);
            Frames(1);
        }

        [Test]
        public void ARefusedStartCompletesAtOnceAndGivesAHandle()
        {
            TestHost.SetWorldPlaying(false);
            Action<bool> stop;
            try
            {
                stop = Start(1.0f, false);
            }
            finally
            {
                TestHost.SetWorldPlaying(true);
            }
            Assert.AreEqual(1, completions);
            Assert.IsNotNull(stop);
            stop(true);
            Frames(2);
            Assert.AreEqual(1, completions);
            CollectionAssert.IsEmpty(progress);
            Assert.IsNotNull(ProgressTimer.Run(-1.0f, null, null, true), "callbacks may be missing");
        }
    }
}
