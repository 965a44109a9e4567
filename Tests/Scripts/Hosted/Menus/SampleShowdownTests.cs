using System;
using System.Collections.Generic;
using System.Linq;
using Nerra.Tests.Host;
using NerraEngine;
using NUnit.Framework;
using Clock = Nerra.Tests.Scripts.Hosted.Harness.GameClock;

namespace Nerra.Tests.Scripts.Hosted.Menus
{
    // The showdown demo on the sample data: the battle replay on the first fight stage raises the first round
    // event, and the demo's overlay answers it. In a host of its own, as the stage's load replaces the scene.
    [TestFixture, Category("OwnHost")]
    public class SampleShowdownTests
    {
        SampleShowdown demo;
        GameObject demoObject;

        [TestFixtureSetUp]
        public void TheDemoRuns()
        {
            ServiceObjectStartup.Initialize();
            if (MainCameraRig.Instance == null)
                MainCameraRig.Create();
            Time.timeScale = 1.0f;
            GameSpeedManager.SetSpeed(1.0f);
            Clock.Settle();
            demoObject = new GameObject("showdown demo");
            demo = demoObject.AddComponent<SampleShowdown>();
            Clock.RunUntil(() => demo.ended, 3000, "the showdown's end");
            Clock.RunFor(0.5f);
            foreach (string line in demo.lines)
                Console.WriteLine(line);
        }

        [TestFixtureTearDown]
        public void DemoGone()
        {
            BattleReplay.Stop();
            GameSpeedManager.SetSpeed(1.0f);
            if (demoObject != null)
                NerraEngine.Object.DestroyImmediate(demoObject);
        }

        List<string> Lines(string start)
        {
            return demo.lines.Where(l => l.StartsWith(start, StringComparison.Ordinal)).ToList();
        }

        [Test]
        public void TheGameSpeedIsHeldAtZeroUntilTheShowdownEndsAndThenItsSavedHalf()
        {
            List<string> speeds = demo.lines.Where(l => l.Contains(" speed ")).Select(l => l.Substring(l.LastIndexOf(' ') + 1))
                .ToList();
            CollectionAssert.AreEqual(new[] { "0.5", "0", "0.5" }, speeds);
            int held = int.Parse(demo.lines.First(l => l.EndsWith(" speed 0", StringComparison.Ordinal)).Split(' ')[1]);
            int back = int.Parse(demo.lines.Last(l => l.EndsWith(" speed 0.5", StringComparison.Ordinal)).Split(' ')[1]);
            string end = Lines("showdown ended at frame ").Single();
            int ended = int.Parse(end.Substring(end.LastIndexOf(' ') + 1));
            Assert.AreEqual(ended, back, "restored in the showdown's last frame");
            Assert.Greater(ended - held, 10, "held through the clips");
            Assert.AreEqual(0.5f, GameSpeedManager.Speed);
        }

        // Each flight lasts the clip it runs over: when the next clip starts, the fly item stands at its target.
        [TestCase("A")]
        [TestCase("B")]
        public void BothPropsFlyInToTheirTargetsOverTheirClips(string side)
        {
            List<string> starts = Lines("side " + side + " ").Where(l => l.Contains(" starts, ")).ToList();
            Assert.GreaterOrEqual(starts.Count, 3, string.Join("\n", starts.ToArray()));
            string reveal = starts.First(l => l.Contains("Reveal starts"));
            string strikeEnd = starts.First(l => l.Contains("Finish starts") || l.Contains("shatter starts"));
            AssertAtTarget(reveal, "Entry" + side);
            AssertAtTarget(strikeEnd, "Clash" + side);
        }

        static void AssertAtTarget(string line, string target)
        {
            // "side A <clip> starts, fly item at (x, y, z), last target <name> (x, y, z)"
            int at = line.IndexOf("fly item at ", StringComparison.Ordinal) + "fly item at ".Length;
            string item = line.Substring(at, line.IndexOf(')', at) - at + 1);
            string expected = line.Substring(line.IndexOf("last target ", StringComparison.Ordinal) + "last target ".Length);
            Assert.IsTrue(expected.StartsWith(target + " ", StringComparison.Ordinal), line);
            Assert.AreEqual(expected.Substring(target.Length + 1), item, line);
        }

        [Test]
        public void TheLosingPropsPiecesMoveApartAndTheWinnersFinishes()
        {
            Assert.IsTrue(demo.lines.Any(l => l.StartsWith("side A ") && l.Contains("Finish starts")),
                "the left fighter won its super move");
            Assert.IsNotEmpty(Lines("side B shatter starts"));
            Assert.IsFalse(demo.lines.Any(l => l.StartsWith("side B ") && l.Contains("Finish starts")));
            List<string> first = Lines("side B piece 1 at ");
            Assert.GreaterOrEqual(first.Count, 3);
            CollectionAssert.AllItemsAreUnique(first, "piece 1 keeps moving");
            List<string> last = Lines("side B piece ").Skip(Lines("side B piece ").Count - 4).ToList();
            CollectionAssert.AllItemsAreUnique(last.Select(l => l.Substring(l.IndexOf('('))).ToList(), "apart");
            Assert.IsEmpty(Lines("side A piece "), "the winner does not shatter");
        }

        [Test]
        public void TheCameraShakesByThreeHundredthsOverASecond()
        {
            Assert.That(Lines("camera shake "), Is.EqualTo(new[] { "camera shake amplitude 0.030 decay 0.030" }));
        }
    }
}
