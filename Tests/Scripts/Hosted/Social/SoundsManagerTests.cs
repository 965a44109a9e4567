using System;
using System.Collections.Generic;
using System.Reflection;
using Nerra.Tests.Host;
using Nerra.Tests.Scripts.Hosted.Harness;
using NerraEngine;
using NUnit.Framework;

namespace Nerra.Tests.Scripts.Hosted.Social
{
    // The manager on the capture device with the sample data's loop table (ids 13, 24, 25, 27); frames of
    // 0.1 s mix 0.1 s of sound. The manager's state lives for the host: pools only grow, so each test reads
    // them as it finds them.
    [TestFixture]
    public class SoundsManagerTests
    {
        const float Frame = CapturedFrames.Frame;
        // Since the fixture's capture began.
        static readonly CapturedFrames captured = new CapturedFrames();

        float savedSound;
        float savedMusic;
        float savedScale;
        readonly List<NerraEngine.Object> made = new List<NerraEngine.Object>();

        [TestFixtureSetUp]
        public void StartCapture()
        {
            Assert.IsTrue(CapturedFrames.StartCapture());
        }

        [SetUp]
        public void Quiet()
        {
            savedSound = VolumeSettings.SoundVolume;
            savedMusic = VolumeSettings.MusicVolume;
            savedScale = VolumeSettings.SoundScale;
            VolumeSettings.SoundVolume = 1.0f;
            VolumeSettings.MusicVolume = 1.0f;
            GameSpeedManager.SetSpeed(1.0f);
            foreach (NerraEngine.Object found in NerraEngine.Object.FindObjectsOfType(typeof(AudioSource)))
                ((AudioSource)found).Stop();
            if (UITools.FindAllOfType<AudioListener>().Length == 0)
            {
                GameObject ear = new GameObject("manager ear");
                ear.AddComponent<AudioListener>();
                made.Add(ear);
            }
        }

        [TearDown]
        public void Restore()
        {
            SoundsManager.StopAllLoops(0.0f);
            foreach (AudioSource source in SoundsManager.EffectSources)
                source.Stop();
            foreach (AudioSource source in SoundsManager.SpeedSources)
                source.Stop();
            VolumeSettings.SoundVolume = savedSound;
            VolumeSettings.MusicVolume = savedMusic;
            VolumeSettings.SoundScale = savedScale;
            GameSpeedManager.SetSpeed(1.0f);
            foreach (NerraEngine.Object m in made)
                if (m != null)
                    NerraEngine.Object.DestroyImmediate(m);
            made.Clear();
            Frames(1);
        }

        static float Frames(int count)
        {
            return captured.Run(count);
        }

        AudioClip Level(string name, float seconds, float level)
        {
            int frames = (int)(seconds * 44100);
            AudioClip clip = AudioClip.Create(name, frames, 1, 44100, false, false);
            float[] data = new float[frames];
            for (int n = 0; n < frames; ++n)
                data[n] = level;
            clip.SetData(data, 0);
            made.Add(clip);
            return clip;
        }

        static int Playing(IList<AudioSource> pool)
        {
            int n = 0;
            foreach (AudioSource source in pool)
                if (source.isPlaying)
                    ++n;
            return n;
        }

        // The manager's pool as a fresh host has it: the sources earlier tests grew are set aside meanwhile,
        // since a pool past the sound kit's 100 channels cannot have all its sources playing at once.
        sealed class FreshEffectPool : IDisposable
        {
            readonly List<AudioSource> live = (List<AudioSource>)typeof(SoundsManager)
                .GetField("effectSources", BindingFlags.NonPublic | BindingFlags.Static).GetValue(null);
            readonly List<AudioSource> earlier;

            public FreshEffectPool()
            {
                earlier = new List<AudioSource>(live);
                live.Clear();
            }

            public void Dispose()
            {
                foreach (AudioSource source in live)
                    if (source != null)
                        NerraEngine.Object.DestroyImmediate(source.gameObject);
                live.Clear();
                live.AddRange(earlier);
            }
        }

        [Test]
        public void APoolWhoseSourcesAllPlayGrowsByANamedSourceAndAFinishedOneIsReused()
        {
            AudioClip clip = Level("pool", 1.0f, 0.5f);
            using (new FreshEffectPool())
            {
                IList<AudioSource> pool = SoundsManager.EffectSources;
                Assert.AreEqual(0, pool.Count);
                // Two effects of one frame, each on a source of its own.
                SoundsManager.PlayEffect(clip, 1.0f);
                SoundsManager.PlayEffect(clip, 1.0f);
                Assert.AreEqual(2, pool.Count);
                Assert.AreEqual(2, Playing(pool), "all busy, none shared");
                SoundsManager.PlayEffect(clip, 1.0f);
                Assert.AreEqual(3, pool.Count);
                AudioSource grown = pool[2];
                Assert.AreEqual("Sound 2", grown.gameObject.name, "the third source of a fresh pool");
                Assert.AreSame(SoundsManager.Holder.transform, grown.transform.parent);
                Assert.IsNotNull(grown.GetComponent<SoundFader>());

                pool[1].Stop();
                SoundsManager.PlayEffect(clip, 1.0f);
                Assert.AreEqual(3, pool.Count, "the finished source is taken again");
                Assert.IsTrue(pool[1].isPlaying);
            }
        }

        // What a long run of effects leaves: a pool of more sources than the kit has channels. A fresh pool's
        // test is not disturbed by them.
        [Test]
        public void APoolGrownPastTheKitsChannelsLeavesTheFreshPoolTestAlone()
        {
            // The source that finds every channel taken steals one, so the pool ends one past the channels.
            AudioClip clip = Level("crowd", 0.2f, 0.1f);
            for (int i = 0; i < 150; ++i)
                SoundsManager.PlayEffectDelayed(clip, 10.0f, 1.0f);
            Assert.Greater(SoundsManager.EffectSources.Count, 100);
            foreach (AudioSource source in SoundsManager.EffectSources)
                source.Stop();
            APoolWhoseSourcesAllPlayGrowsByANamedSourceAndAFinishedOneIsReused();
        }

        [Test]
        public void EffectsPlayAtTheirVolumeTimesTheEffectsVolume()
        {
            AudioClip full = Level("full scale", 0.5f, 1.0f);
            IList<AudioSource> pool = SoundsManager.EffectSources;
            SoundsManager.PlayEffect(full, 1.0f);
            float fullPeak = Frames(2);
            Assert.Greater(fullPeak, 0.5f);
            Frames(5);

            VolumeSettings.SoundVolume = 0.5f;
            SoundsManager.PlayEffect(full);
            AudioSource clipOnly = FindPlaying(pool, full);
            Assert.AreEqual(0.25f, clipOnly.volume, 1e-6f, "the clip alone: the effects volume squared");
            Assert.AreEqual(0.25f * fullPeak, Frames(2), 0.01f * fullPeak, "heard at a quarter");
            Frames(5);
            SoundsManager.PlayEffect(full, 0.8f);
            Assert.AreEqual(0.4f, FindPlaying(pool, full).volume, 1e-6f);
            Frames(7);

            // No mute of its own: at effects volume 0 the clip alone plays nothing, a positive volume starts at 0.
            VolumeSettings.SoundVolume = 0.0f;
            SoundsManager.PlayEffect(full);
            Assert.IsNull(FindPlaying(pool, full));
            SoundsManager.PlayEffect(full, 1.0f);
            AudioSource silent = FindPlaying(pool, full);
            Assert.IsNotNull(silent, "started on a pooled source");
            Assert.AreEqual(0.0f, silent.volume);
            SoundsManager.PlayEffect((AudioClip)null, 1.0f);
            SoundsManager.PlayEffect(full, -1.0f);
            Assert.AreEqual(1, Playing(pool));
        }

        static AudioSource FindPlaying(IList<AudioSource> pool, AudioClip clip)
        {
            foreach (AudioSource source in pool)
                if (source != null && source.isPlaying && source.clip == clip)
                    return source;
            return null;
        }

        [Test]
        public void StoppingAnEffectFadesItsSourceAndCallsBackAndNoMatchCallsNothing()
        {
            AudioClip clip = Level("stopped", 3.0f, 0.5f);
            SoundsManager.PlayEffect(clip, 1.0f);
            AudioSource source = FindPlaying(SoundsManager.EffectSources, clip);
            int called = 0;
            SoundsManager.StopEffect(Level("other", 1.0f, 0.5f), 0.5f, () => ++called);
            Frames(10);
            Assert.AreEqual(0, called, "no match, no completion");
            SoundsManager.StopEffect(clip, 0.5f, () => ++called);
            Frames(7);
            Assert.AreEqual(1, called);
            Assert.IsFalse(source.isPlaying);
            Assert.AreEqual(1.0f, source.volume, "restored");
        }

        // At the application's end the pool's objects can be destroyed before a pooled effect stops its sound.
        [Test]
        public void ASourceDestroyedWithItsObjectIsSkippedByStopAndPlay()
        {
            AudioClip clip = Level("gone", 3.0f, 0.5f);
            using (new FreshEffectPool())
            {
                SoundsManager.PlayEffect(clip, 1.0f);
                AudioSource source = FindPlaying(SoundsManager.EffectSources, clip);
                Assert.IsNotNull(source);
                NerraEngine.Object.DestroyImmediate(source.gameObject);
                int called = 0;
                Assert.DoesNotThrow(() => SoundsManager.StopEffect(clip, 0.2f, () => ++called));
                Assert.AreEqual(0, called, "nothing plays the clip any more");
                SoundsManager.PlayEffect(clip, 1.0f);
                AudioSource again = FindPlaying(SoundsManager.EffectSources, clip);
                Assert.IsNotNull(again, "a new source plays it");
                Assert.AreNotSame(source, again);
            }
        }

        [Test]
        public void TheGameSpeedSetsThePitchOfSpeedEffectsAndAReplayRestartsTheSameSource()
        {
            AudioClip clip = Level("engine", 3.0f, 0.5f);
            VolumeSettings.SoundVolume = 0.5f;
            VolumeSettings.SoundScale = 0.5f;
            SoundsManager.PlaySpeedEffect(clip, 1.0f);
            AudioSource source = FindPlaying(SoundsManager.SpeedSources, clip);
            Assert.AreEqual(0.25f, source.volume, 1e-6f, "effects volume times the scale");
            // The pitch is the playback rate: seen in how far the clip plays in the mixed time.
            source.time = 0.0f;
            GameSpeedManager.SetSpeed(0.5f);
            Frames(10);
            Assert.AreEqual(0.5f, source.time, 0.05f, "one second at pitch 0.5");
            int count = SoundsManager.SpeedSources.Count;
            AudioClip sameName = Level("engine", 1.0f, 0.5f);
            SoundsManager.PlaySpeedEffect(sameName, 2.0f);
            Assert.AreEqual(count, SoundsManager.SpeedSources.Count, "no new source");
            Assert.IsTrue(source.isPlaying);
            Assert.Less(source.time, 0.05f, "from the beginning");
            Frames(5);
            Assert.AreEqual(1.0f, source.time, 0.05f, "half a second at pitch 2");
            Assert.AreSame(clip, source.clip, "matched by name: the source keeps its clip");

            VolumeSettings.SoundScale = 1.0f;
            Assert.AreEqual(0.5f, source.volume, 1e-6f, "a new scale: effects volume times it");
            VolumeSettings.SoundVolume = 0.8f;
            Assert.AreEqual(0.64f, source.volume, 1e-5f, "a new effects volume: its square");
            int called = 0;
            SoundsManager.StopSpeedEffect(sameName, 0.0f, () => ++called);
            Assert.AreEqual(1, called);
            Assert.IsFalse(source.isPlaying);
        }

        [Test]
        public void AClipNameThatIsNoClipIsAbsentNowAndLaterAndLoadedOnce()
        {
            Assert.IsNull(SoundsManager.GetClip("Fighters/FighterAiko"));
            var cache = (Dictionary<string, AudioClip>)typeof(SoundsManager)
                .GetField("clipCache", BindingFlags.NonPublic | BindingFlags.Static).GetValue(null);
            Assert.IsTrue(cache.ContainsKey("Fighters/FighterAiko"), "remembered as absent");
            Assert.IsNull(SoundsManager.GetClip("Fighters/FighterAiko"));
            Assert.IsNull(SoundsManager.GetClip("No/Such/Clip"));
            SoundsManager.PlayEffect("No/Such/Clip");
            SoundsManager.PreloadClips(new[] { "No/Such/Clip", "Another/Missing" });
            Assert.IsTrue(cache.ContainsKey("Another/Missing"));
        }

        [Test]
        public void LoopsPlayByIdOnceAndFollowTheirChannelsVolume()
        {
            Assert.IsTrue(SoundsManager.HasLibrary, "the sample data's table");
            SoundsManager.PlayLoopById(13, SoundsManager.LoopSoundChannel.MusicLoop, 0.5f, 0.0f);
            SoundLooper music = SoundsManager.GetLooper(SoundsManager.LoopSoundChannel.MusicLoop);
            Assert.AreEqual("Loop MusicLoop", music.gameObject.name);
            Assert.AreSame(SoundsManager.Holder.transform, music.transform.parent);
            Assert.IsTrue(music.IsPlaying());
            Assert.AreEqual("TitleLoop", music.FirstSource.clip.name);
            Assert.AreEqual(0.5f, music.Volume);
            Assert.Greater(Frames(3), 0.0f, "heard");

            music.SetVolume(0.3f);
            SoundsManager.PlayLoopById(13, SoundsManager.LoopSoundChannel.MusicLoop, 1.0f, 0.0f);
            Assert.AreEqual(0.3f, music.Volume, "already looping: not even the volume changes");

            VolumeSettings.MusicVolume = 0.7f;
            Assert.AreEqual(0.7f, music.Volume, 1e-6f, "the new music volume, the factor 0.5 not kept");
            VolumeSettings.SoundVolume = 0.2f;
            Assert.AreEqual(0.7f, music.Volume, 1e-6f, "the effects volume leaves the music channel");

            SoundsManager.StopLoop(SoundsManager.LoopSoundChannel.MusicLoop, 0.3f, null);
            Frames(5);
            Assert.IsFalse(music.IsPlaying());
            int called = 0;
            SoundsManager.StopLoop(SoundsManager.LoopSoundChannel.MusicLoop, 0.3f, () => ++called);
            Frames(5);
            Assert.AreEqual(0, called, "a silent channel never runs the completion");

            SoundsManager.ResumeLoop(SoundsManager.LoopSoundChannel.MusicLoop, 0.5f);
            Assert.IsTrue(music.IsPlaying());
            Assert.AreEqual(0.35f, music.Volume, 1e-6f);
            SoundsManager.SetLoopVolume(SoundsManager.LoopSoundChannel.MusicLoop, 1.0f);
            Assert.AreEqual(0.7f, music.Volume, 1e-6f);
            SoundsManager.StopLoopsOfType(SoundsManager.LoopSoundChannelType.Music);
            Frames(1);
            Assert.IsFalse(music.IsPlaying());
        }

        [Test]
        public void AnotherIdFadesTheLoopOutThenStartsTheNewSound()
        {
            SoundsManager.PlayLoopById(27, SoundsManager.LoopSoundChannel.EffectLoop, 1.0f, 0.0f);
            SoundLooper loop = SoundsManager.GetLooper(SoundsManager.LoopSoundChannel.EffectLoop);
            Assert.AreEqual("Loop EffectLoop", loop.gameObject.name);
            Assert.AreEqual("GameLoop", loop.FirstSource.clip.name);
            SoundsManager.PlayLoopByName("MenuLoopB", SoundsManager.LoopSoundChannel.EffectLoop, 1.0f, 0.5f);
            Frames(2);
            Assert.AreEqual("GameLoop", loop.FirstSource.clip.name, "fading the old sound out");
            Frames(5);
            Assert.IsTrue(loop.IsPlaying());
            Assert.AreEqual("MenuLoopB", loop.FirstSource.clip.name);
            Assert.AreEqual(1.0f, loop.FirstSource.volume);

            SoundsManager.PlayLoopByClip(loop.FirstSource.clip, SoundsManager.LoopSoundChannel.EffectLoop, 1.0f, 0.0f);
            Assert.AreEqual("MenuLoopB", loop.FirstSource.clip.name);
            // A missing id restarts what the looper held.
            SoundsManager.PlayLoopById(999, SoundsManager.LoopSoundChannel.EffectLoop, 1.0f, 0.0f);
            Assert.IsTrue(loop.IsPlaying());
            Assert.AreEqual("MenuLoopB", loop.FirstSource.clip.name);
        }

        [Test]
        public void ThePairPlaysItsTwoSoundsInTurnAndAnUnknownIdEndsTheCall()
        {
            SoundsManager.PlayLoopPair(SoundsManager.LoopSoundChannel.MusicLoop, 24, 25);
            SoundLooper music = SoundsManager.GetLooper(SoundsManager.LoopSoundChannel.MusicLoop);
            Assert.AreEqual(800, music.LoopPeriod, "the first sound's timing");
            Assert.IsTrue(music.HasClips(SoundsManager.GetLooper(SoundsManager.LoopSoundChannel.MusicLoop).FirstSource.clip,
                music.SecondSource.clip));
            Assert.AreEqual("MenuLoopA", music.FirstSource.clip.name);
            Assert.AreEqual("MenuLoopB", music.SecondSource.clip.name);
            Frames(12);
            Assert.IsTrue(music.SecondSource.isPlaying, "the second started one period after the first");

            TestHost.BeginLogCapture();
            SoundsManager.PlayLoopPair(SoundsManager.LoopSoundChannel.MusicLoop, 24, 999);
            string[] warnings = Array.FindAll(TestHost.EndLogCapture(), m => m.StartsWith("SoundsManager"));
            Assert.AreEqual(1, warnings.Length);
            StringAssert.Contains("999", warnings[0]);
            Assert.AreEqual("MenuLoopB", music.SecondSource.clip.name, "unchanged");
        }

        [Test]
        public void StopAllLoopsBeforeAnyLooperDoesNothing()
        {
            FieldInfo field = typeof(SoundsManager).GetField("loopers", BindingFlags.NonPublic | BindingFlags.Static);
            object saved = field.GetValue(null);
            field.SetValue(null, null);
            try
            {
                SoundsManager.StopAllLoops(1.0f);
                Assert.IsNull(field.GetValue(null), "no looper made");
            }
            finally
            {
                field.SetValue(null, saved);
            }
        }

        [Test]
        public void WhatIsNoTableAtTheTablesPathIsLoggedOnceAndLeavesTheLoopsOff()
        {
            MethodInfo from = typeof(SoundsManager).GetMethod("LibraryFrom", BindingFlags.NonPublic | BindingFlags.Static);
            GameObject plain = new GameObject("not a table");
            made.Add(plain);
            GameObject table = new GameObject("a table");
            made.Add(table);
            SoundLibrary library = table.AddComponent<SoundLibrary>();
            TestHost.BeginLogCapture();
            Assert.IsNull(from.Invoke(null, new object[] { null }), "a missing resource: no table");
            string[] quiet = Array.FindAll(TestHost.EndLogCapture(), m => m.StartsWith("SoundsManager"));
            Assert.AreEqual(0, quiet.Length, "and nothing said");
            TestHost.BeginLogCapture();
            Assert.IsNull(from.Invoke(null, new object[] { plain }));
            Assert.IsNull(from.Invoke(null, new object[] { SoundsManager.GetHolderFader() }), "an object of another kind");
            string[] errors = Array.FindAll(TestHost.EndLogCapture(), m => m.StartsWith("SoundsManager"));
            Assert.AreEqual(2, errors.Length, string.Join("|", errors));
            StringAssert.Contains("holds no sound library", errors[0]);
            Assert.AreSame(library, from.Invoke(null, new object[] { table }));
        }

        [Test]
        public void TheHolderFaderIsAddedOnce()
        {
            SoundFader fader = SoundsManager.GetHolderFader();
            Assert.AreSame(fader, SoundsManager.GetHolderFader());
            Assert.AreEqual("Sounds", SoundsManager.Holder.name);
            Assert.AreEqual(SoundsManager.LoopSoundChannelType.Music, (SoundsManager.LoopSoundChannelType)0);
            Assert.AreEqual(0.0f, SoundsManager.GetChannelVolume((SoundsManager.LoopSoundChannel)5));
        }
    }
}
