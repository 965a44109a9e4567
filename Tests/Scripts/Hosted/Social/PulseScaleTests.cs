using System.Collections.Generic;
using Nerra.Tests.Host;
using NerraEngine;
using NUnit.Framework;
using Clock = Nerra.Tests.Scripts.Hosted.Harness.GameClock;

namespace Nerra.Tests.Scripts.Hosted.Social
{
    // A pulsing object stepped by the player loop at the harness's fixed frame of 0.05 s.
    [TestFixture]
    public class PulseScaleTests
    {
        GameObject go;
        float timeScale;

        [SetUp]
        public void SteadyFrames()
        {
            timeScale = Time.timeScale;
            Time.timeScale = 1;
            GameSpeedManager.SetPaused(false);
            GameSpeedManager.SetSpeed(1.0f);
            Clock.Settle();
        }

        [TearDown]
        public void Drop()
        {
            GameSpeedManager.SetSpeed(1.0f);
            Time.timeScale = timeScale;
            if (go != null)
                NerraEngine.Object.DestroyImmediate(go);
        }

        PulseScale Pulse(Vector3 scale)
        {
            go = new GameObject("Pulsing");
            go.transform.localScale = scale;
            return go.AddComponent<PulseScale>();
        }

        [Test]
        public void ItStartsLargeAndBreathesBetweenItsFactorsOnceEveryTwoSeconds()
        {
            PulseScale pulse = Pulse(new Vector3(2, 2, 2));
            Assert.AreEqual(new[] { 1.0f, 1.2f, 1.0f, 1.0f }, new[] { pulse.minScale, pulse.maxScale, pulse.direction, pulse.pulse });
            List<float> seen = new List<float>();
            for (int i = 0; i < 100; ++i)
            {
                Clock.Step();
                Vector3 s = go.transform.localScale;
                Assert.AreEqual(s.x, s.y, "frame " + i);
                Assert.AreEqual(s.x, s.z, "frame " + i);
                Assert.That(s.x, Is.InRange(2.0f - 1e-4f, 2.4f + 1e-4f), "frame " + i);
                seen.Add(s.x);
            }
            Assert.AreEqual(new Vector3(2, 2, 2), pulse.baseScale);
            Assert.AreEqual(2.4f, seen[0], 1e-5f, "the first frame clamps at the large end");
            Assert.AreEqual(-1, pulse.direction, "and turns down");
            Assert.Less(seen[1], seen[0], "then shrinks");
            // A second (20 frames) down, a second up.
            Assert.AreEqual(2.0f, seen[20], 1e-4f);
            Assert.AreEqual(2.4f, seen[40], 1e-4f);
            Assert.AreEqual(2.2f, seen[50], 1e-4f);
            Assert.AreEqual(seen[10], seen[50], 1e-4f, "one cycle is 40 frames");
        }

        [Test]
        public void AtGameSpeedZeroItHoldsAndAtTwoItRunsTwiceAsFast()
        {
            PulseScale pulse = Pulse(new Vector3(1, 3, 5));
            pulse.minScale = 0.5f;
            pulse.maxScale = 1.5f;
            Clock.RunFor(0.25f);
            Vector3 held = go.transform.localScale;
            // Four frames after the turn: pulse 0.8, factor 1.3.
            Assert.AreEqual(0.8f, pulse.pulse, 1e-5f);
            Assert.AreEqual(0, Vector3.Distance(new Vector3(1.3f, 3.9f, 6.5f), held), 1e-4f);
            GameSpeedManager.SetSpeed(0);
            Clock.RunFor(1);
            Assert.AreEqual(held, go.transform.localScale, "held at game speed 0");
            GameSpeedManager.SetSpeed(2);
            Clock.RunFor(0.25f);
            Assert.AreEqual(0.3f, pulse.pulse, 1e-4f, "0.1 a frame at double speed");
        }
    }
}
