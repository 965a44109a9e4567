using System;
using System.Collections.Generic;
using System.Threading;
using Nerra.Tests.Host;
using NerraEngine;
using NUnit.Framework;

namespace Nerra.Tests.Audio
{
    // Script filters and script-fed clips over real player frames, heard through the capture device in blocks of
    // 64 stereo frames. A 2D mono clip plays centred: each channel carries its samples times cos(pi / 4).
    [TestFixture]
    public class ScriptFilterTests
    {
        const int Block = 64;
        static readonly float Centre = (float)Math.Cos(Math.PI / 4);

        AudioClip level;
        readonly List<NerraEngine.Object> made = new List<NerraEngine.Object>();

        [TestFixtureSetUp]
        public void StartCapture()
        {
            Assert.IsTrue(TestAudio.StartCapture(Block), "the player's audio restarts on the capture device");
            // The level's own sounds (the sample tone, the start-up's music loop, whose looper would start it
            // again) are not part of what these tests hear.
            TestHost.DrivenFrameLoop(2, 0.02f);
            GameObject sounds = GameObject.Find("Sounds");
            if (sounds != null)
                sounds.SetActive(false);
            foreach (NerraEngine.Object found in NerraEngine.Object.FindObjectsOfType(typeof(AudioSource)))
                ((AudioSource)found).Stop();
        }

        [SetUp]
        public void MakeLevel()
        {
            // A constant level: what is captured is the gain.
            level = AudioClip.Create("level", 44100, 1, 44100, false, false);
            float[] half = new float[44100];
            for (int n = 0; n < half.Length; ++n)
                half[n] = 0.5f;
            level.SetData(half, 0);
            made.Add(level);
            Heard.Clear();
        }

        [TearDown]
        public void DestroyMade()
        {
            for (int i = made.Count - 1; i >= 0; --i)
                if (made[i] != null)
                    NerraEngine.Object.DestroyImmediate(made[i]);
            made.Clear();
            TestHost.DrivenFrameLoop(1, 0.02f);
        }

        GameObject Make(string name)
        {
            GameObject made = new GameObject(name);
            this.made.Add(made);
            return made;
        }

        static AudioSource AddSource(GameObject owner, AudioClip clip)
        {
            AudioSource source = owner.AddComponent<AudioSource>();
            source.playOnAwake = false;
            source.clip = clip;
            return source;
        }

        // One player frame (with its audio update), then the blocks mixed.
        static float[] FrameAndMix(int blocks)
        {
            TestHost.DrivenFrameLoop(1, 0.02f);
            return TestAudio.Mix(blocks);
        }

        static void AssertAll(float expected, float[] left, string what)
        {
            Assert.AreEqual(Block * 4, Math.Min(left.Length, Block * 4), what + ": blocks were mixed");
            for (int n = 0; n < left.Length; ++n)
                if (left[n] != expected)
                    Assert.Fail("{0}: frame {1} is {2}, not {3}", what, n, left[n], expected);
        }

        // The amplitude of the 441 Hz part of 4410 frames (ten periods) from `first` on.
        static double Amplitude441(float[] left, int first)
        {
            double re = 0, im = 0;
            for (int n = 0; n < 4410; ++n)
            {
                re += left[first + n] * Math.Cos(2 * Math.PI * 441 * n / 44100.0);
                im += left[first + n] * Math.Sin(2 * Math.PI * 441 * n / 44100.0);
            }
            return 2 * Math.Sqrt(re * re + im * im) / 4410.0;
        }

        [Test]
        public void AFilterOnAPlayingSourceHalvesItOnTheMixerThreadUntilDisabled()
        {
            // The behaviour comes before the source: the filter the source's play makes is not left bypassed.
            GameObject speaker = Make("speaker");
            HalvingFilter halving = speaker.AddComponent<HalvingFilter>();
            AudioSource source = AddSource(speaker, level);
            source.Play();
            AssertAll(0.25f * Centre, FrameAndMix(10), "halved");
            Assert.GreaterOrEqual(Heard.Calls, 10);
            Assert.AreEqual(Block * 2, Heard.length, "a stereo block");
            Assert.AreEqual(2, Heard.channels);
            long[] threads = Heard.Threads();
            Assert.AreEqual(1, threads.Length, "one thread ran the filter");
            Assert.AreNotEqual(TestAudio.ThreadToken(), threads[0], "not the main thread");
            Assert.AreEqual(TestAudio.MixerThreadToken(), threads[0], "the mixer thread");

            // Disabled, the filter is bypassed and its script not called; enabled again, it halves again.
            halving.enabled = false;
            Heard.Clear();
            AssertAll(0.5f * Centre, FrameAndMix(4), "bypassed");
            Assert.AreEqual(0, Heard.Calls);
            halving.enabled = true;
            AssertAll(0.25f * Centre, FrameAndMix(4), "enabled again");
        }

        [Test]
        public void AFilterOnTheListenersObjectActsOnSourcesWithListenerEffectsOnly()
        {
            // The filter before the listener: the listener takes the filters there are when it starts.
            GameObject ears = Make("ears");
            ears.AddComponent<HalvingFilter>();
            ears.AddComponent<AudioListener>();
            foreach (bool bypass in new[] { false, true })
            {
                GameObject speaker = Make("speaker");
                AudioSource source = AddSource(speaker, level);
                TestAudio.SetBypassListenerEffects(source, bypass);
                source.Play();
                AssertAll((bypass ? 0.5f : 0.25f) * Centre, FrameAndMix(4), bypass ? "bypassing" : "with effects");
                source.Stop();
            }
        }

        [Test]
        public void AThrowingFilterLogsEachBlockLeavesItAsTheKitGaveItAndIsCalledAgain()
        {
            GameObject speaker = Make("speaker");
            AudioSource source = AddSource(speaker, level);
            speaker.AddComponent<ThrowingFilter>();
            source.Play();
            TestHost.DrivenFrameLoop(1, 0.02f);
            Heard.Clear();
            TestHost.BeginLogCapture();
            float[] left = TestAudio.Mix(6);
            string[] messages = TestHost.EndLogCapture();
            AssertAll(0.5f * Centre, left, "the kit's input passes, not the script's 9");
            Assert.AreEqual(6, Heard.Calls, "called for every block");
            Assert.AreEqual(6, messages.Length, "one logged exception per block: " + string.Join("|", messages));
            foreach (string message in messages)
                StringAssert.Contains("filter fails", message);
        }

        [Test]
        public void AFilterThatReachesForEngineObjectsIsRefusedEachCallOnceAndTheObjectSurvives()
        {
            GameObject speaker = Make("speaker");
            AudioSource source = AddSource(speaker, level);
            MeddlingFilter filter = speaker.AddComponent<MeddlingFilter>();
            filter.source = source;
            source.Play();
            TestHost.DrivenFrameLoop(1, 0.02f);
            Heard.Clear();
            TestHost.BeginLogCapture();
            float[] left = TestAudio.Mix(4);
            string[] messages = TestHost.EndLogCapture();
            TestHost.DrivenFrameLoop(2, 0.02f);  // a destruction asked for would be done by now
            Assert.IsTrue(speaker != null, "the game object survives");
            Assert.IsTrue(source.isPlaying, "the source was not stopped");
            Assert.AreEqual(1.0f, source.volume, "nor made silent");
            AssertAll(0.5f * Centre, left, "the kit's input passes");
            Assert.AreEqual(4, Heard.Calls);
            string all = string.Join("|", messages);
            Assert.AreEqual(4 * 4, messages.Length, "one error for each refused call of each block: " + all);
            foreach (string message in messages)
                StringAssert.Contains("can only be called from the main thread", message);
            foreach (string call in new[] { "AudioSource::set_volume", "AudioSource::Stop", "GetGameObject", "Object::Destroy" })
                StringAssert.Contains(call, all);
        }

        [Test]
        public void ASourceWithoutAClipPlaysItsFiltersSineIn3D()
        {
            GameObject synth = Make("synth");
            AudioListener listener = (AudioListener)NerraEngine.Object.FindObjectOfType(typeof(AudioListener));
            if (listener != null)
                synth.transform.position = listener.transform.position;
            AudioSource source = AddSource(synth, null);
            synth.AddComponent<SineFilter>();
            TestHost.BeginLogCapture();
            source.Play();
            string[] messages = TestHost.EndLogCapture();
            Assert.AreEqual(0, messages.Length, string.Join("|", messages));
            Assert.IsTrue(source.isPlaying);
            Assert.IsTrue(TestAudio.PlaysIn3D(source));
            float[] left = FrameAndMix(100);
            // At the listener: no distance loss; a mono block pans to the centre, a stereo one passes.
            double gain = Heard.channels == 1 ? Centre : 1.0;
            Assert.AreEqual(0.25 * gain, Amplitude441(left, 1000), 0.0025);
            source.Stop();
            Assert.IsFalse(source.isPlaying);
        }

        [Test]
        public void AStreamedClipPlaysWhatItsReaderWritesOnAThreadOfTheKit()
        {
            RampFeeder feeder = new RampFeeder();
            AudioClip fed = AudioClip.Create("fed", 44100, 1, 44100, false, true, feeder.OnRead, feeder.OnPosition);
            made.Add(fed);
            GameObject speaker = Make("speaker");
            AudioSource source = AddSource(speaker, fed);
            source.Play();
            float[] left = FrameAndMix(40);
            int first = 0;
            while (first < left.Length && left[first] == 0.0f)
                ++first;
            Assert.Less(first + 2000, left.Length, "the signal starts");
            for (int n = first; n < left.Length; ++n)
                if (left[n] != Centre * RampFeeder.Ramp(n - first))
                    Assert.Fail("frame {0} is {1}, not {2}", n, left[n], Centre * RampFeeder.Ramp(n - first));
            Assert.Greater(feeder.reads, 0);
            Assert.LessOrEqual(feeder.lastRead, 4096);
            foreach (long thread in Heard.Threads())
            {
                Assert.AreNotEqual(TestAudio.ThreadToken(), thread, "not the main thread");
                Assert.AreNotEqual(TestAudio.MixerThreadToken(), thread, "not the mixer");
            }

            // Setting the time reaches the set-position callback with the position in samples.
            source.time = 0.5f;
            for (int wait = 0; wait < 200 && !feeder.SawPosition(22050); ++wait)
                TestAudio.Mix(1);
            Assert.IsTrue(feeder.SawPosition(22050));
        }

        [Test]
        public void ASampleClipIsReadOnceAtCreationAndLongKitReadsComeInPartsOfTheBuffer()
        {
            RampFeeder feeder = new RampFeeder();
            AudioClip fed = AudioClip.Create("fed", 8192, 1, 44100, false, false, feeder.OnRead, feeder.OnPosition);
            made.Add(fed);
            Assert.AreEqual(8192, feeder.floatsRead, "filled once at creation");
            foreach (long thread in Heard.Threads())
                Assert.AreNotEqual(TestAudio.ThreadToken(), thread, "not on the main thread");
            float[] stored = new float[8192];
            fed.GetData(stored, 0);
            for (int k = 0; k < stored.Length; ++k)
                Assert.AreEqual(RampFeeder.Ramp(k), stored[k], "sample " + k);

            // A read of 8192 floats from a kit thread reaches the reader as two calls of 4096.
            int readsBefore = feeder.reads;
            float[] read = TestAudio.KitRead(fed, 8192);
            Assert.AreEqual(2, feeder.reads - readsBefore);
            Assert.AreEqual(4096, feeder.lastRead);
            for (int k = 0; k < read.Length; ++k)
                Assert.AreEqual(RampFeeder.Ramp(8192 + k), read[k], "read " + k);
        }

        [Test]
        public void AClipWithoutAReaderIsSilentAfterAnotherClipsReaderFilledTheSharedBuffer()
        {
            RampFeeder feeder = new RampFeeder();
            AudioClip constant = AudioClip.Create("constant", 4096, 1, 44100, false, false, feeder.OnReadConstant);
            made.Add(constant);
            float[] stored = new float[4096];
            constant.GetData(stored, 0);
            Assert.AreEqual(0.5f, stored[4095]);

            AudioClip plain = AudioClip.Create("plain", 4096, 1, 44100, false, false);
            made.Add(plain);
            float[] silent = new float[4096];
            for (int k = 0; k < silent.Length; ++k)
                silent[k] = 9.0f;
            plain.GetData(silent, 0);
            for (int k = 0; k < silent.Length; ++k)
                Assert.AreEqual(0.0f, silent[k], "sample " + k);

            // Streamed, after a streamed reader: the kit's reads of the plain clip give silence.
            AudioClip fed = AudioClip.Create("fed", 44100, 1, 44100, false, true, new RampFeeder().OnRead);
            made.Add(fed);
            AudioSource first = AddSource(Make("first"), fed);
            first.Play();
            FrameAndMix(20);
            first.Stop();
            AudioClip quiet = AudioClip.Create("quiet", 44100, 1, 44100, false, true);
            made.Add(quiet);
            AudioSource second = AddSource(Make("second"), quiet);
            second.Play();
            float[] left = FrameAndMix(40);
            for (int n = 0; n < left.Length; ++n)
                Assert.AreEqual(0.0f, left[n], "frame " + n);
            float[] direct = TestAudio.KitRead(quiet, 1024);
            for (int k = 0; k < direct.Length; ++k)
                Assert.AreEqual(0.0f, direct[k], "read " + k);
        }

        [Test]
        public void FiltersAndReadersAllocateNoArraysAndAttachAtMostTwoKitThreads()
        {
            RampFeeder feeder = new RampFeeder();
            AudioClip fed = AudioClip.Create("fed", 44100, 1, 44100, false, true, feeder.OnRead);
            made.Add(fed);
            GameObject speaker = Make("speaker");
            speaker.AddComponent<HalvingFilter>();
            AudioSource source = AddSource(speaker, fed);
            GameObject other = Make("other");
            other.AddComponent<HalvingFilter>();
            AudioSource second = AddSource(other, level);
            TestHost.DrivenFrameLoop(1, 0.02f);
            // What stays attached while the kit is idle (the loading thread); the kit's threads come on top.
            TestAudio.TakeAttachedThreadPeak();
            int idle = TestAudio.TakeAttachedThreadPeak();
            bool counting = TestAudio.BeginArrayCount();
            source.Play();
            second.Play();
            FrameAndMix(60);
            int arrays = TestAudio.EndArrayCount();
            int peak = TestAudio.TakeAttachedThreadPeak() - idle;
            source.Stop();
            second.Stop();
            TestAudio.Mix(2);
            TestAudio.TakeAttachedThreadPeak();
            Assert.AreEqual(idle, TestAudio.TakeAttachedThreadPeak(), "kit threads stay attached for a callback only");
            Assert.Greater(feeder.reads, 0, "the reader ran");
            Assert.Greater(Heard.Calls, 60, "the filters ran");
            Assert.IsTrue(counting, "the host counts arrays (NERRA_SCRIPT_HOST_COUNT_ARRAYS=1)");
            Assert.AreEqual(0, arrays, "managed arrays made off the main thread");
            Assert.GreaterOrEqual(peak, 1);
            Assert.LessOrEqual(peak, 2, "kit threads attached at once");
        }

        [Test]
        public void DestroyingEnabledFiltersWhileTheMixerRunsIsSafe()
        {
            for (int round = 0; round < 20; ++round)
            {
                GameObject speaker = Make("speaker");
                AudioSource source = AddSource(speaker, level);
                HalvingFilter halving = speaker.AddComponent<HalvingFilter>();
                source.Play();
                TestHost.DrivenFrameLoop(1, 0.02f);
                Heard.Clear();
                TestAudio.StartBackgroundMixing();
                for (int wait = 0; wait < 2000 && Heard.Calls == 0; ++wait)
                    Thread.Sleep(1);
                Assert.Greater(Heard.Calls, 0, "round " + round);
                NerraEngine.Object.DestroyImmediate(halving);
                NerraEngine.Object.DestroyImmediate(speaker);
                Assert.Greater(TestAudio.StopBackgroundMixing(), 0);
            }
        }
    }
}
