using System;
using Nerra.Tests.Host;
using NerraEngine;
using NUnit.Framework;

namespace Nerra.Tests.ScriptBindings
{
    [TestFixture]
    public class AudioClipBindingTests
    {
        static float[] Sine(int frames)
        {
            float[] samples = new float[frames];
            for (int n = 0; n < frames; ++n)
                samples[n] = (float)(0.5 * Math.Sin(2 * Math.PI * 441.0 * n / 44100.0));
            return samples;
        }

        [Test]
        public void AScriptClipTakesItsSamplesAndGivesThemBack()
        {
            AudioClip clip = AudioClip.Create("tone", 44100, 1, 44100, false, false);
            try
            {
                Assert.AreEqual("tone", clip.name);
                Assert.AreEqual(44100, clip.samples);
                Assert.AreEqual(1, clip.channels);
                Assert.AreEqual(44100, clip.frequency);
                Assert.AreEqual(1.0f, clip.length, 1e-3f);
                Assert.IsTrue(clip.isReadyToPlay);

                float[] silent = new float[8];
                for (int i = 0; i < silent.Length; ++i)
                    silent[i] = 9.0f;
                clip.GetData(silent, 100);
                CollectionAssert.AreEqual(new float[8], silent, "silent until SetData");

                float[] sine = Sine(44100);
                clip.SetData(sine, 0);
                float[] back = new float[44100];
                clip.GetData(back, 0);
                CollectionAssert.AreEqual(sine, back);

                // A part, written at an offset.
                clip.SetData(new float[] { 0.25f, -0.25f }, 10);
                float[] part = new float[4];
                clip.GetData(part, 9);
                CollectionAssert.AreEqual(new float[] { sine[9], 0.25f, -0.25f, sine[12] }, part);
            }
            finally
            {
                NerraEngine.Object.DestroyImmediate(clip);
            }
        }

        [Test]
        public void SetDataRefusesBadOffsetsAndEmptyArrays()
        {
            AudioClip clip = AudioClip.Create("tone", 100, 2, 22050, true, false);
            try
            {
                Assert.AreEqual(2, clip.channels);
                foreach (int offset in new int[] { -1, 100, 1000000000 })
                {
                    ArgumentException error = Assert.Throws<ArgumentException>(() => clip.SetData(new float[4], offset));
                    Assert.AreEqual("AudioClip.SetData failed; invalid offsetSamples", error.Message);
                }
                ArgumentException empty = Assert.Throws<ArgumentException>(() => clip.SetData(new float[0], 0));
                Assert.AreEqual("AudioClip.SetData failed; invalid data", empty.Message);
                empty = Assert.Throws<ArgumentException>(() => clip.SetData(null, 0));
                Assert.AreEqual("AudioClip.SetData failed; invalid data", empty.Message);
            }
            finally
            {
                NerraEngine.Object.DestroyImmediate(clip);
            }
        }

        [Test]
        public void GetDataAtOffsetsOutsideTheClipLogsTheKitErrorAndRaisesNothing()
        {
            AudioClip clip = AudioClip.Create("tone", 100, 1, 44100, false, false);
            try
            {
                foreach (int offset in new int[] { -5, 1000000000 })
                {
                    float[] data = new float[] { 9.0f, 9.0f };
                    TestHost.BeginLogCapture();
                    clip.GetData(data, offset);
                    string[] messages = TestHost.EndLogCapture();
                    Assert.AreEqual(1, messages.Length, string.Join("|", messages));
                    StringAssert.Contains("invalid parameter", messages[0].ToLowerInvariant());
                    CollectionAssert.AreEqual(new float[] { 9.0f, 9.0f }, data);
                }
            }
            finally
            {
                NerraEngine.Object.DestroyImmediate(clip);
            }
        }

        [Test]
        public void CreateChecksItsArgumentsInOrderBeforeAClipExists()
        {
            int before = TestHost.LoadedObjectsOfClass("AudioClip").Length;
            Assert.Throws<NullReferenceException>(() => AudioClip.Create(null, 0, 0, 0, false, false));
            ArgumentException length = Assert.Throws<ArgumentException>(() => AudioClip.Create("a", 0, 0, 0, false, false));
            ArgumentException channels = Assert.Throws<ArgumentException>(() => AudioClip.Create("a", 1, 0, 0, false, false));
            ArgumentException frequency = Assert.Throws<ArgumentException>(() => AudioClip.Create("a", 1, 1, 0, false, false));
            StringAssert.Contains("Length", length.Message);
            StringAssert.Contains("channels", channels.Message);
            StringAssert.Contains("Frequency", frequency.Message);
            Assert.AreEqual(before, TestHost.LoadedObjectsOfClass("AudioClip").Length, "no clip was made");
        }
    }
}
