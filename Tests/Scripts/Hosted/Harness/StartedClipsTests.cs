using System.Collections.Generic;
using System.Linq;
using Nerra.Tests.Host;
using NerraEngine;
using NUnit.Framework;

namespace Nerra.Tests.Scripts.Hosted.Harness
{
    // The clips the sound kit plays, read from its channels: a source's clip and a one-shot while they play, none
    // once stopped or mixed to their end.
    [TestFixture]
    public class StartedClipsTests
    {
        const int Block = 64;

        readonly List<NerraEngine.Object> made = new List<NerraEngine.Object>();
        string[] before;

        [TestFixtureSetUp]
        public void StartCapture()
        {
            Assert.IsTrue(TestAudio.StartCapture(Block));
        }

        [SetUp]
        public void Baseline()
        {
            before = TestAudio.StartedClips();
        }

        [TearDown]
        public void Drop()
        {
            foreach (NerraEngine.Object each in made)
            {
                if (each != null)
                    NerraEngine.Object.DestroyImmediate(each);
            }
            made.Clear();
        }

        AudioClip Tone(string name, int frames)
        {
            AudioClip clip = AudioClip.Create(name, frames, 1, 44100, false, false);
            float[] level = new float[frames];
            for (int n = 0; n < frames; ++n)
                level[n] = 0.25f;
            clip.SetData(level, 0);
            made.Add(clip);
            return clip;
        }

        // What plays beside what played before the test, in channel order.
        string[] Started()
        {
            List<string> now = TestAudio.StartedClips().ToList();
            foreach (string old in before)
                now.Remove(old);
            return now.ToArray();
        }

        [Test]
        public void ASourcesClipAndAOneShotAreListedWhileTheyPlay()
        {
            GameObject go = new GameObject("harness speaker");
            made.Add(go);
            AudioSource source = go.AddComponent<AudioSource>();
            source.clip = Tone("harness long tone", 44100);
            source.Play();
            CollectionAssert.AreEqual(new[] { "harness long tone" }, Started());
            source.PlayOneShot(Tone("harness blip", Block), 1);
            CollectionAssert.AreEquivalent(new[] { "harness long tone", "harness blip" }, Started());
            // The blip's block and the next: the one-shot has ended, the long tone plays on.
            TestAudio.Mix(2);
            CollectionAssert.AreEqual(new[] { "harness long tone" }, Started());
            source.Stop();
            CollectionAssert.IsEmpty(Started());
        }
    }
}
