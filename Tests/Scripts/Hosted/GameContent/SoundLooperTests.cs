using System;
using System.Collections.Generic;
using Nerra.Tests.Host;
using Nerra.Tests.Scripts.Hosted.Harness;
using NerraEngine;
using NUnit.Framework;

namespace Nerra.Tests.Scripts.Hosted.GameContent
{
    // The looper on the capture device: every frame of 0.1 s of game time mixes 0.1 s of sound, so the
    // sources' playback clock and the frames' clock agree.
    [TestFixture]
    public class SoundLooperTests
    {
        const float Frame = CapturedFrames.Frame;
        // Since the fixture's capture began.
        static readonly CapturedFrames captured = new CapturedFrames();

        GameObject ear;
        GameObject owner;
        SoundLooper looper;
        readonly List<NerraEngine.Object> made = new List<NerraEngine.Object>();

        [TestFixtureSetUp]
        public void StartCapture()
        {
            Assert.IsTrue(CapturedFrames.StartCapture());
            // The scene's own sounds (the start-up's music among them) go quiet: only the looper is heard.
            foreach (NerraEngine.Object found in NerraEngine.Object.FindObjectsOfType(typeof(AudioSource)))
                ((AudioSource)found).Stop();
        }

        [SetUp]
        public void MakeLooper()
        {
            GameSpeedManager.SetSpeed(1.0f);
            if (UITools.FindAllOfType<AudioListener>().Length == 0)
            {
                ear = new GameObject("looper ear");
                ear.AddComponent<AudioListener>();
            }
            owner = new GameObject("looper");
            looper = owner.AddComponent<SoundLooper>();
        }

        [TearDown]
        public void DestroyLooper()
        {
            NerraEngine.Object.DestroyImmediate(owner);
            if (ear != null)
                NerraEngine.Object.DestroyImmediate(ear);
            foreach (NerraEngine.Object m in made)
                NerraEngine.Object.DestroyImmediate(m);
            made.Clear();
            Frames(1);
        }

        AudioClip Level(string name, float seconds)
        {
            int frames = (int)(seconds * 44100);
            AudioClip clip = AudioClip.Create(name, frames, 1, 44100, false, false);
            float[] level = new float[frames];
            for (int n = 0; n < frames; ++n)
                level[n] = 0.5f;
            clip.SetData(level, 0);
            made.Add(clip);
            return clip;
        }

        // The loudest sample heard over the frames.
        static float Frames(int count)
        {
            return captured.Run(count);
        }

        [Test]
        public void TheSourcesAreMadeOnAwakeAndTheVolumeIsClampedWhenSet()
        {
            Assert.IsNotNull(looper.FirstSource);
            Assert.IsNotNull(looper.SecondSource);
            Assert.AreNotSame(looper.FirstSource, looper.SecondSource);
            Assert.AreEqual(2, owner.GetComponents<AudioSource>().Length);
            looper.SetVolume(1.5f);
            Assert.AreEqual(1.0f, looper.Volume);
            Assert.AreEqual(1.0f, looper.FirstSource.volume);
            looper.SetVolume(-1.0f);
            Assert.AreEqual(0.0f, looper.Volume);
            Assert.AreEqual(0.0f, looper.SecondSource.volume);

            AudioClip a = Level("a", 0.5f);
            AudioClip b = Level("b", 0.5f);
            looper.SetClip(a, -5);
            Assert.AreEqual(0, looper.LoopPeriod, "a negative period is 0");
            Assert.IsFalse(looper.HasClip(a), "the sources get the clips when played");
            looper.SetClips(a, b, 100);
            looper.SetVolume(1.0f);
            looper.Play();
            Assert.IsTrue(looper.HasClips(b, a), "either order");
            Assert.IsFalse(looper.HasClip(a), "both sources must hold it");
            Assert.IsFalse(looper.HasClips(a, Level("c", 0.1f)));
            looper.Stop();
        }

        [Test]
        public void PeriodZeroLoopsTheFirstSourceAndAFadedStopCallsBackWhenSilent()
        {
            looper.SetClip(Level("one second", 1.0f), 0);
            looper.Play();
            Assert.IsFalse(looper.SecondSource.isPlaying);
            Assert.Greater(Frames(15), 0.3f, "heard");
            Assert.IsTrue(looper.FirstSource.isPlaying, "past the clip's end: the engine loops it");
            Assert.IsFalse(looper.SecondSource.isPlaying);

            int called = 0;
            looper.Stop(0.5f, () => ++called);
            Frames(2);
            Assert.IsTrue(looper.IsPlaying());
            Assert.Less(looper.FirstSource.volume, 1.0f, "fading");
            Assert.Greater(looper.FirstSource.volume, 0.0f);
            Assert.AreEqual(0, called);
            Frames(5);
            Assert.AreEqual(1, called);
            Assert.IsFalse(looper.IsPlaying());
            Assert.AreEqual(1.0f, looper.FirstSource.volume, "restored for the next play");
            Assert.AreEqual(0.0f, Frames(3), "silent");
        }

        [Test]
        public void APeriodRestartsTheSourcesInTurnOnePeriodAfterTheOtherBegan()
        {
            looper.SetClip(Level("three seconds", 3.0f), 1000);
            looper.Play();
            // Start times are seen as a source's position going back to about 0.
            var starts = new List<string>();
            float lastFirst = -1, lastSecond = -1;
            for (int frame = 0; frame < 70; ++frame)
            {
                float first = looper.FirstSource.isPlaying ? looper.FirstSource.time : -1;
                float second = looper.SecondSource.isPlaying ? looper.SecondSource.time : -1;
                if (first >= 0 && (lastFirst < 0 || first < lastFirst))
                    starts.Add("A" + Math.Round(frame * Frame - first));
                if (second > 0 && (lastSecond <= 0 || second < lastSecond))
                    starts.Add("B" + Math.Round(frame * Frame - second));
                if (first >= 0 && second > 0 && frame == 20)
                    Assert.Greater(first, second, "two copies sound at once");
                lastFirst = first;
                lastSecond = second;
                Frames(1);
            }
            // The second starts one period after the first; each source that ends is started again one period
            // after the other one began (at once when that time has passed), seen in the frame after it ended.
            Assert.AreEqual(new[] { "A0", "B1", "A3", "B4", "A6" }, starts.ToArray(), string.Join(" ", starts.ToArray()));
            looper.Stop(0.0f, null);
            Frames(1);
            Assert.IsFalse(looper.IsPlaying());
            Frames(20);
            Assert.IsFalse(looper.IsPlaying(), "the loop routine ended with the stop");
        }

        [Test]
        public void StopWithNothingPlayingCallsBackAtOnce()
        {
            int called = 0;
            looper.Stop(2.0f, () => ++called);
            Assert.AreEqual(1, called);
            looper.Stop();
            Assert.AreEqual(1, called);
        }

        [Test]
        public void PlayDuringAFadeOutRestartsAtFullVolume()
        {
            AudioClip clip = Level("long", 5.0f);
            looper.SetClip(clip, 0);
            looper.Play();
            Frames(5);
            int called = 0;
            looper.Stop(1.0f, () => ++called);
            Frames(5);
            Assert.Less(looper.FirstSource.volume, 0.7f);
            looper.Play();
            Assert.IsTrue(looper.FirstSource.isPlaying);
            Assert.AreEqual(1.0f, looper.FirstSource.volume);
            Assert.Less(looper.FirstSource.time, 0.05f, "started again from the beginning");
            Frames(15);
            Assert.IsTrue(looper.IsPlaying(), "the stopped fade no longer runs");
            Assert.AreEqual(1.0f, looper.FirstSource.volume);
            Assert.AreEqual(0, called, "a stopped fade never calls back");
        }

        [Test]
        public void AFadeOutOfNoTimeStopsAndRestoresInItsFirstStep()
        {
            looper.SetClip(Level("half", 2.0f), 0);
            looper.SetVolume(0.6f);
            looper.Play();
            int called = 0;
            looper.FadeOut(0.0f, () => ++called, true);
            Assert.AreEqual(1, called);
            Assert.IsFalse(looper.IsPlaying());
            Assert.AreEqual(0.6f, looper.FirstSource.volume, 1e-6f);
            Assert.AreEqual(0.6f, looper.SecondSource.volume, 1e-6f);
        }

        [Test]
        public void APauseWithAPeriodIsSilentForItsGameTimeThenTheLoopRestarts()
        {
            looper.SetClip(Level("two", 2.0f), 1000);
            looper.Play();
            Frames(3);
            looper.Pause(2.0f);
            Assert.IsTrue(looper.Paused);
            Assert.IsFalse(looper.IsPlaying());
            Assert.AreEqual(0.0f, Frames(19), "silent while paused");
            Assert.IsTrue(looper.Paused);
            Frames(2);
            Assert.IsFalse(looper.Paused, "two seconds of game time");
            Assert.IsTrue(looper.IsPlaying(), "restarted by the loop routine");
            Assert.Greater(Frames(3), 0.3f);
        }

        [Test]
        public void APauseRunsOnGameTimeAndLeavesAnEngineLoopPaused()
        {
            looper.SetClip(Level("two", 2.0f), 0);
            looper.Play();
            looper.Pause(1.0f);
            Time.timeScale = 0.5f;
            try
            {
                Frames(15);
                Assert.IsTrue(looper.Paused, "0.75 s of game time");
                Frames(6);
                Assert.IsFalse(looper.Paused);
            }
            finally
            {
                Time.timeScale = 1.0f;
            }
            Assert.IsFalse(looper.IsPlaying(), "the engine loop waits for the next play");
            looper.Play();
            Assert.IsTrue(looper.IsPlaying());
        }

        [Test]
        public void PauseWithFadeFadesOutWaitsAndFadesBackIn()
        {
            looper.SetClip(Level("long", 8.0f), 0);
            looper.SetVolume(0.8f);
            looper.Play();
            looper.PauseWithFade(1.0f, 99.0f, 0.5f);
            Frames(2);
            Assert.Less(looper.FirstSource.volume, 0.8f, "fading out");
            Assert.IsFalse(looper.Paused);
            Frames(5);
            Assert.IsTrue(looper.Paused, "faded out");
            Assert.AreEqual(0.0f, looper.FirstSource.volume);
            Assert.AreEqual(0.0f, looper.SecondSource.volume);
            Assert.IsFalse(looper.IsPlaying(), "paused, not stopped");
            Frames(10);
            Assert.IsFalse(looper.Paused, "the wait is over; the second number had no effect");
            Assert.Less(looper.FirstSource.volume, 0.8f, "fading in");
            Frames(6);
            Assert.AreEqual(0.8f, looper.FirstSource.volume, 1e-6f, "faded in");
            Assert.AreEqual(0.8f, looper.SecondSource.volume, 1e-6f);
        }
    }
}
