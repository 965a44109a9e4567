using System.Collections.Generic;
using Nerra.Tests.Host;
using NerraEngine;
using NUnit.Framework;

namespace Nerra.Tests.ScriptBindings
{
    // Notes what the clock reads in each FixedUpdate and Update.
    public class ClockReader : MonoBehaviour
    {
        public struct Reading
        {
            public int frame;
            public float time;
            public float deltaTime;
        }

        public static readonly List<Reading> fixedReadings = new List<Reading>();
        public static readonly List<Reading> updateReadings = new List<Reading>();

        static Reading Now()
        {
            Reading reading;
            reading.frame = Time.frameCount;
            reading.time = Time.time;
            reading.deltaTime = Time.deltaTime;
            return reading;
        }

        void FixedUpdate()
        {
            fixedReadings.Add(Now());
        }

        void Update()
        {
            updateReadings.Add(Now());
        }
    }

    [TestFixture]
    public class TimeTests
    {
        const float Tolerance = 1e-4f;
        const string OutOfRange = "Time.timeScale is out of range. Needs to be between 0 and 100.";

        [SetUp]
        public void Settle()
        {
            Time.timeScale = 1.0f;
            Time.captureFramerate = 0;
            // The first frames after a reset or a pause do not follow the clock.
            TestHost.DrivenFrameLoop(2, 0.02f);
        }

        [TearDown]
        public void Restore()
        {
            Time.timeScale = 1.0f;
            Time.captureFramerate = 0;
        }

        [Test]
        public void ScriptsReadTheFixedClockInFixedUpdateAndTheFrameClockInUpdate()
        {
            GameObject reader = TestHost.AddScriptObject("ClockReader", typeof(ClockReader));
            try
            {
                TestHost.DrivenFrameLoop(1, 0.05f);
                ClockReader.fixedReadings.Clear();
                ClockReader.updateReadings.Clear();
                int frames = 4;
                TestHost.DrivenFrameLoop(frames, 0.05f);

                List<ClockReader.Reading> updates = ClockReader.updateReadings;
                Assert.AreEqual(frames, updates.Count);
                for (int i = 0; i < updates.Count; ++i)
                {
                    Assert.AreEqual(0.05f, updates[i].deltaTime, Tolerance);
                    if (i > 0)
                    {
                        Assert.AreEqual(updates[i - 1].frame + 1, updates[i].frame);
                        Assert.AreEqual(updates[i - 1].time + 0.05f, updates[i].time, Tolerance);
                    }
                }

                float step = Time.fixedDeltaTime;
                List<ClockReader.Reading> steps = ClockReader.fixedReadings;
                Assert.That(steps.Count, Is.InRange((int)(frames * 0.05f / step) - 1, (int)(frames * 0.05f / step) + 1));
                for (int i = 0; i < steps.Count; ++i)
                {
                    Assert.AreEqual(step, steps[i].deltaTime);
                    if (i > 0)
                        Assert.AreEqual(steps[i - 1].time + step, steps[i].time, Tolerance);
                    // The fixed clock never runs ahead of the frame it steps in.
                    ClockReader.Reading frame = updates.Find(u => u.frame == steps[i].frame);
                    Assert.That(steps[i].time, Is.LessThanOrEqualTo(frame.time + Tolerance));
                }
                // Outside the step loop the frame clock is back.
                Assert.AreEqual(updates[updates.Count - 1].time, Time.time);
            }
            finally
            {
                NerraEngine.Object.DestroyImmediate(reader);
            }
        }

        [Test]
        public void TheScaledClockAndTheRealClockPartWithTheScale()
        {
            Time.timeScale = 0.5f;
            TestHost.DrivenFrameLoop(1, 0.05f);
            Assert.AreEqual(0.025f, Time.deltaTime, Tolerance);
            Assert.AreEqual(0.05f, Time.unscaledDeltaTime, Tolerance);
            Assert.That(Time.smoothDeltaTime, Is.GreaterThan(0.0f) & Is.LessThanOrEqualTo(0.05f));
            float unscaled = Time.unscaledTime;
            float real = Time.realtimeSinceStartup;
            TestHost.DrivenFrameLoop(1, 0.05f);
            Assert.AreEqual(unscaled + 0.05f, Time.unscaledTime, Tolerance);
            // The host's real clock stands still between frames. (After a capture frame rate the unscaled clock
            // goes on from the captured frames, so the two clocks need not read alike.)
            Assert.AreEqual(real + 0.05f, Time.realtimeSinceStartup, Tolerance);
        }

        [Test]
        public void ATimeScaleOutOfRangeIsLoggedAndKeepsTheOldScale()
        {
            Time.timeScale = 0.0f;
            Assert.AreEqual(0.0f, Time.timeScale);
            Time.timeScale = 100.0f;
            Assert.AreEqual(100.0f, Time.timeScale);
            Time.timeScale = 2.0f;

            TestHost.BeginLogCapture();
            Time.timeScale = 150.0f;
            Time.timeScale = -1.0f;
            string[] logged = TestHost.EndLogCapture();
            Assert.AreEqual(2.0f, Time.timeScale);
            Assert.AreEqual(new[] { OutOfRange, OutOfRange }, logged);
        }

        [Test]
        public void ACaptureFrameRateAdvancesByTheScaleOverItWhateverTheClock()
        {
            Time.captureFramerate = 10;
            TestHost.DrivenFrameLoop(1, 0.5f);
            float start = Time.time;
            TestHost.DrivenFrameLoop(1, 0.5f);
            Assert.AreEqual(start + 0.1f, Time.time, Tolerance);
            TestHost.DrivenFrameLoop(1, 0.001f);
            Assert.AreEqual(start + 0.2f, Time.time, Tolerance);
            Assert.AreEqual(0.1f, Time.deltaTime, Tolerance);
        }

        [Test]
        public void FrameCountCountsTheSteppedFrames()
        {
            int before = Time.frameCount;
            int reported = TestHost.DrivenFrameLoop(3, 0.02f);
            Assert.AreEqual(before + 3, Time.frameCount);
            Assert.AreEqual(reported, Time.frameCount);
        }
    }
}
