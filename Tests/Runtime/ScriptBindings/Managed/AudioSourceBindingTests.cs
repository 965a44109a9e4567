using System;
using Nerra.Tests.Host;
using NerraEngine;
using NUnit.Framework;

namespace Nerra.Tests.ScriptBindings
{
    [TestFixture]
    public class AudioSourceBindingTests
    {
        GameObject owner;
        AudioSource source;
        AudioClip clip;

        [SetUp]
        public void MakeSource()
        {
            owner = new GameObject("speaker");
            source = owner.AddComponent<AudioSource>();
            clip = AudioClip.Create("tone", 44100, 1, 44100, false, false);
            float[] sine = new float[44100];
            for (int n = 0; n < sine.Length; ++n)
                sine[n] = (float)Math.Sin(2 * Math.PI * 441.0 * n / 44100.0);
            clip.SetData(sine, 0);
        }

        [TearDown]
        public void DestroySource()
        {
            NerraEngine.Object.DestroyImmediate(owner);
            NerraEngine.Object.DestroyImmediate(clip);
        }

        [Test]
        public void TheClipPlaysStopsAndPauses()
        {
            Assert.AreSame(source, owner.audio);
            Assert.IsNull(source.clip);
            source.clip = clip;
            Assert.AreEqual(clip, source.clip);
            Assert.IsFalse(source.isPlaying);
            source.Play();
            Assert.IsTrue(source.isPlaying);
            // The mixer runs on in real time while playing, so exact positions are read while paused.
            source.time = 0.5f;
            Assert.GreaterOrEqual(source.time, 0.499f, "moved on while playing");
            source.Pause();
            Assert.IsFalse(source.isPlaying);
            source.time = 0.25f;
            Assert.AreEqual(0.25f, source.time, 0.001f);
            source.Play();
            Assert.IsTrue(source.isPlaying);
            Assert.GreaterOrEqual(source.time, 0.249f, "resumed where it paused, not from the start");
            source.Stop();
            Assert.IsFalse(source.isPlaying);
            source.clip = null;
            Assert.IsNull(source.clip);
        }

        [Test]
        public void VolumeIsClampedAndNonFinitePitchesAreRefused()
        {
            source.volume = 1.5f;
            Assert.AreEqual(1.0f, source.volume);
            source.volume = -0.5f;
            Assert.AreEqual(0.0f, source.volume);
            TestHost.BeginLogCapture();
            source.pitch = float.PositiveInfinity;
            source.pitch = float.NaN;
            string[] messages = TestHost.EndLogCapture();
            Assert.AreEqual(2, messages.Length, string.Join("|", messages));
            StringAssert.Contains("Attempt to set pitch to infinite value from script ignored!", messages[0]);
            StringAssert.Contains("Attempt to set pitch to NaN value from script ignored!", messages[1]);
        }

        [Test]
        public void PlayWithADelayWarnsOnceAndPlayDelayedDoesNot()
        {
            source.clip = clip;
            TestHost.BeginLogCapture();
            source.Play(44100);
            string[] messages = TestHost.EndLogCapture();
            Assert.AreEqual(1, messages.Length, string.Join("|", messages));
            StringAssert.Contains("Delayed playback via the optional argument of Play is deprecated. Use PlayDelayed instead!",
                messages[0]);
            TestHost.BeginLogCapture();
            source.PlayDelayed(0.5f);
            source.PlayDelayed(-2.0f);
            source.Play();
            Assert.AreEqual(0, TestHost.EndLogCapture().Length);
            Assert.IsTrue(source.isPlaying);
        }

        [Test]
        public void AOneShotOfNoClipDoesNothing()
        {
            TestHost.BeginLogCapture();
            source.PlayOneShot(null, 1.0f);
            Assert.AreEqual(0, TestHost.EndLogCapture().Length);
            Assert.IsFalse(source.isPlaying);
            source.PlayOneShot(clip, 0.5f);
            Assert.IsFalse(source.isPlaying, "one-shots are not the main channel");
            source.loop = true;
            source.playOnAwake = false;
        }

        [Test]
        public void PlayingThreeDimensionalSourcesDestroyedWhileTheMixerRuns()
        {
            AudioClip spatial = AudioClip.Create("spatial", 4410, 1, 44100, true, false);
            try
            {
                new GameObject("ear").AddComponent<AudioListener>();
                AudioListener.volume = 0.25f;
                for (int i = 0; i < 100; ++i)
                {
                    GameObject speaker = new GameObject("speaker " + i);
                    speaker.transform.position = new Vector3(i % 7, 0, 3);
                    AudioSource played = speaker.AddComponent<AudioSource>();
                    played.clip = spatial;
                    played.Play();
                    Assert.IsTrue(played.isPlaying, i.ToString());
                    if (i % 10 == 0)
                        System.Threading.Thread.Sleep(2);
                    NerraEngine.Object.DestroyImmediate(speaker);
                }
                AudioListener.volume = 1.0f;
            }
            finally
            {
                foreach (NerraEngine.Object ear in TestHost.LoadedObjectsOfClass("AudioListener"))
                    NerraEngine.Object.DestroyImmediate(((AudioListener)ear).gameObject);
                NerraEngine.Object.DestroyImmediate(spatial);
            }
        }
    }
}
