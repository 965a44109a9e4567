using System;
using System.Collections.Generic;
using Nerra.Tests.Host;
using NerraEngine;
using NUnit.Framework;

namespace Nerra.Tests.Scripts.Hosted.Fighters
{
    // The loop table's finders, and the fader on frames of 0.1 s of game time.
    [TestFixture]
    public class SoundLibraryTests
    {
        const float Frame = 0.1f;
        GameObject owner;
        readonly List<NerraEngine.Object> made = new List<NerraEngine.Object>();

        [SetUp]
        public void MakeOwner()
        {
            owner = new GameObject("fader");
            GameSpeedManager.SetSpeed(1.0f);
            // The driven clock takes a new step after two frames.
            TestHost.DrivenFrameLoop(2, Frame);
        }

        [TearDown]
        public void Clean()
        {
            GameSpeedManager.SetSpeed(1.0f);
            NerraEngine.Object.DestroyImmediate(owner);
            foreach (NerraEngine.Object m in made)
                NerraEngine.Object.DestroyImmediate(m);
            made.Clear();
        }

        AudioClip Clip(string name)
        {
            AudioClip clip = AudioClip.Create(name, 44100 * 5, 1, 44100, false, false);
            made.Add(clip);
            return clip;
        }

        static LoopableSound Entry(int id, AudioClip clip)
        {
            return new LoopableSound { Id = id, Sound = new LoopClip { Clip = clip, TimingMs = 0 } };
        }

        AudioSource Playing(float volume)
        {
            GameObject holder = new GameObject("source");
            made.Add(holder);
            AudioSource source = holder.AddComponent<AudioSource>();
            source.clip = Clip("tone");
            source.volume = volume;
            source.Play();
            return source;
        }

        [Test]
        public void TheFindersAnswerTheFirstMatchInTableOrder()
        {
            SoundLibrary library = owner.AddComponent<SoundLibrary>();
            Assert.IsNull(library.FindById(1), "no entries");
            Assert.IsNull(library.FindByName("a"));
            Assert.IsNull(library.FindByClip(null));
            AudioClip a = Clip("Title"), b = Clip("Menu");
            LoopableSound first = Entry(7, a), second = Entry(7, b);
            library.Entries = new List<LoopableSound> { first, second };
            Assert.AreSame(first, library.FindById(7), "the earlier of equal ids");
            Assert.AreSame(second, library.FindByName("Menu"));
            Assert.IsNull(library.FindByName("menu"), "ordinal");
            Assert.AreSame(second, library.FindByClip(b));
            Assert.IsNull(library.FindById(8));
        }

        [Test]
        public void AFadeOfTwoSecondsHalvesTheVolumeAfterOneThenStopsAndRestores()
        {
            SoundFader fader = owner.AddComponent<SoundFader>();
            AudioSource source = Playing(0.8f);
            int done = 0;
            fader.FadeOut(source, 2.0f, () => ++done);
            TestHost.DrivenFrameLoop(10, Frame);
            Assert.AreEqual(0.4f, source.volume, 0.01f);
            Assert.IsTrue(source.isPlaying);
            TestHost.DrivenFrameLoop(11, Frame);
            Assert.AreEqual(1, done);
            Assert.IsFalse(source.isPlaying);
            Assert.AreEqual(0.8f, source.volume, 1e-6f);
        }

        [Test]
        public void ASecondFadeStopsTheFirstSourceAndCallsItsDoneFirst()
        {
            SoundFader fader = owner.AddComponent<SoundFader>();
            AudioSource first = Playing(1.0f), second = Playing(1.0f);
            var order = new List<string>();
            fader.FadeOut(first, 2.0f, () => order.Add("first done"));
            TestHost.DrivenFrameLoop(2, Frame);
            fader.FadeOut(second, 0.5f, () => order.Add("second done"));
            Assert.AreEqual(new[] { "first done" }, order.ToArray());
            Assert.IsFalse(first.isPlaying, "stopped at once");
            Assert.IsTrue(second.isPlaying);
            TestHost.DrivenFrameLoop(7, Frame);
            Assert.AreEqual(new[] { "first done", "second done" }, order.ToArray());
        }

        [Test]
        public void NoTimeStopsInTheFirstStepKeepingTheVolumeAndASpeedOfZeroHoldsTheFade()
        {
            SoundFader fader = owner.AddComponent<SoundFader>();
            AudioSource source = Playing(0.6f);
            int done = 0;
            fader.FadeOut(source, 0.0f, () => ++done);
            Assert.AreEqual(1, done);
            Assert.IsFalse(source.isPlaying);
            Assert.AreEqual(0.6f, source.volume, 1e-6f);

            source.Play();
            fader.FadeOut(source, 1.0f, null);
            TestHost.DrivenFrameLoop(3, Frame);
            GameSpeedManager.SetSpeed(0.0f);
            float held = source.volume;
            TestHost.DrivenFrameLoop(20, Frame);
            Assert.AreEqual(held, source.volume, 1e-6f, "paused game, paused fade");
            Assert.IsTrue(source.isPlaying);
            fader.ToggleVerbose();
            Assert.IsTrue(fader.Verbose);
        }
    }
}
