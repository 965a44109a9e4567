using System;
using System.Collections.Generic;
using System.Globalization;
using System.IO;
using System.Linq;
using Nerra.Tests.Host;
using Nerra.Tests.Scripts.Hosted.Harness;
using NerraEngine;
using NUnit.Framework;
using Clock = Nerra.Tests.Scripts.Hosted.Harness.GameClock;

namespace Nerra.Tests.Scripts.Hosted.UI
{
    // The recorder under presses of R: frames of 0.05 s, each frame's queued shot captured over a window of
    // Width x Height as the shell captures it when it presents the frame.
    [TestFixture, Category("OwnHost")]
    public class ScreenshotSequenceRecorderTests
    {
        const int Width = 8;
        const int Height = 6;

        readonly List<GameObject> made = new List<GameObject>();
        // The engine frame counts of the frames that queued a shot.
        readonly List<int> captured = new List<int>();
        ScreenshotSequenceRecorder recorder;
        float timeScale;

        static string Root
        {
            get { return Path.Combine(Application.persistentDataPath, ScreenshotSequenceRecorder.RootFolder); }
        }

        [SetUp]
        public void MakeRecorder()
        {
            timeScale = Time.timeScale;
            Time.timeScale = 1;
            Time.captureFramerate = 0;
            TestInput.Reset();
            if (Directory.Exists(Root))
                Directory.Delete(Root, true);
            GameObject holder = new GameObject("recorder");
            made.Add(holder);
            recorder = holder.AddComponent<ScreenshotSequenceRecorder>();
            captured.Clear();
            Frame();
        }

        [TearDown]
        public void DropRecorder()
        {
            foreach (GameObject go in made)
            {
                if (go != null)
                    NerraEngine.Object.DestroyImmediate(go);
            }
            made.Clear();
            Time.captureFramerate = 0;
            Time.timeScale = timeScale;
            TestInput.Reset();
        }

        void Frame()
        {
            Clock.Step();
            int frame = Time.frameCount;
            if (TestHost.CaptureQueuedScreenshot(Width, Height) > 0)
                captured.Add(frame);
        }

        // A press as GameKeys.Press makes it, each frame's shot captured.
        void Press()
        {
            TestInput.SetKey((int)KeyCode.R, true);
            Frame();
            TestInput.SetKey((int)KeyCode.R, false);
            Frame();
        }

        void Run(float seconds)
        {
            for (int i = Mathf.RoundToInt(seconds / Clock.Frame); i > 0; --i)
                Frame();
        }

        // The capture frame rate shows in the frame time: 1/30 s while it is 30, the host's 0.05 s at 0.
        static void AssertFrameTime(float expected, string what)
        {
            Assert.AreEqual(expected, Time.deltaTime, 1e-5f, what);
        }

        static string TakePath(int take)
        {
            return Path.Combine(Application.persistentDataPath, ScreenshotSequenceRecorder.TakePrefix +
                take.ToString(CultureInfo.InvariantCulture) + ScreenshotSequenceRecorder.TakeSuffix);
        }

        static string[] Names(string folder)
        {
            return Directory.GetFiles(folder).Select(Path.GetFileName).OrderBy(n => n, StringComparer.Ordinal).ToArray();
        }

        static string[] NamesOf(IEnumerable<int> frames)
        {
            return frames.Select(f => f.ToString(CultureInfo.InvariantCulture) + ".png")
                .OrderBy(n => n, StringComparer.Ordinal).ToArray();
        }

        [Test]
        public void StartCreatesTheRootFolderUnderTheDocumentsFolder()
        {
            Assert.IsTrue(Directory.Exists(Root), Root);
            Assert.IsFalse(Directory.Exists(Path.Combine(Directory.GetCurrentDirectory(), ScreenshotSequenceRecorder.RootFolder)) &&
                Directory.GetCurrentDirectory() != Application.persistentDataPath, "nothing beside the working directory");
        }

        [Test]
        public void SinglePressesAndPressesMoreThanASecondApartStartNothing()
        {
            GameKeys.Press(KeyCode.R);
            Clock.RunFor(1.0f);
            Assert.IsFalse(recorder.Recording, "one press");
            for (int i = 0; i < 3; ++i)
            {
                GameKeys.Press(KeyCode.R);
                Clock.RunFor(1.4f);
                Assert.IsFalse(recorder.Recording, "presses 1.5 s apart, press " + i);
            }
            TestHost.CaptureQueuedScreenshot(Width, Height);
            Assert.AreEqual(0, Directory.GetFileSystemEntries(Root).Length, "no take folder");
            AssertFrameTime(Clock.Frame, "without a take");
        }

        [Test]
        public void TwoQuickPressesRecordATakeNamedByFrameAndAThirdStopsIt()
        {
            int take = ScreenshotSequenceRecorder.TakeNumber;
            Press();
            Run(0.4f);
            Press();
            Assert.IsTrue(recorder.Recording, "presses 0.5 s apart start a take");
            Frame();
            AssertFrameTime(1.0f / 30.0f, "during the take");
            Run(0.25f);
            Press();
            Assert.IsFalse(recorder.Recording, "a third press within 1 s of the second stops it");
            Frame();
            AssertFrameTime(Clock.Frame, "after the take");
            Assert.AreEqual(take + 1, ScreenshotSequenceRecorder.TakeNumber);
            int[] shots = captured.ToArray();
            Run(0.5f);
            CollectionAssert.AreEqual(shots, captured, "nothing is captured after the take");

            // The second press's frames: the prepare step in the down frame, a shot in the up frame; then six
            // frames; the stopping press's down frame ends the take.
            Assert.AreEqual(1 + 6, shots.Length, string.Join(" ", shots.Select(s => s.ToString()).ToArray()));
            for (int i = 1; i < shots.Length; ++i)
                Assert.AreEqual(shots[i - 1] + 1, shots[i], "one file a frame");
            string folder = TakePath(take);
            CollectionAssert.AreEqual(NamesOf(shots), Names(folder));
            foreach (string name in Names(folder))
            {
                Texture2D decoded = new Texture2D(2, 2);
                try
                {
                    Assert.IsTrue(decoded.LoadImage(File.ReadAllBytes(Path.Combine(folder, name))), name);
                    Assert.AreEqual(Width, decoded.width, name);
                    Assert.AreEqual(Height, decoded.height, name);
                }
                finally
                {
                    NerraEngine.Object.DestroyImmediate(decoded);
                }
            }
        }

        [Test]
        public void TheNextTakeWritesIntoTheNextFolderAtTheSuperSize()
        {
            int take = ScreenshotSequenceRecorder.TakeNumber;
            recorder.superSize = 2;
            for (int t = 0; t < 2; ++t)
            {
                captured.Clear();
                Press();
                Run(0.2f);
                Press();
                Assert.IsTrue(recorder.Recording);
                // A press more than a second later does not toggle; the next one within a second does.
                Run(2.0f);
                Press();
                Assert.IsTrue(recorder.Recording);
                Run(0.2f);
                Press();
                Assert.IsFalse(recorder.Recording);
                Assert.AreEqual(take + t + 1, ScreenshotSequenceRecorder.TakeNumber);
                string folder = TakePath(take + t);
                Assert.IsTrue(Directory.Exists(folder), folder);
                CollectionAssert.AreEqual(NamesOf(captured), Names(folder), "take " + (take + t));
                Assert.Greater(captured.Count, 0);
                Texture2D decoded = new Texture2D(2, 2);
                try
                {
                    Assert.IsTrue(decoded.LoadImage(File.ReadAllBytes(Path.Combine(folder, Names(folder)[0]))));
                    Assert.AreEqual(2 * Width, decoded.width);
                    Assert.AreEqual(2 * Height, decoded.height);
                }
                finally
                {
                    NerraEngine.Object.DestroyImmediate(decoded);
                }
                Run(1.5f);
                AssertFrameTime(Clock.Frame, "after take " + (take + t));
            }
            Assert.AreEqual(2, Directory.GetDirectories(Root).Length, "one folder a take");
        }

        [Test]
        public void AShotIntoAMissingFolderStoresNothing()
        {
            string name = "NoSuchFolder/1.png";
            TestHost.BeginLogCapture();
            Application.CaptureScreenshot(name, 1);
            Assert.AreEqual(1, TestHost.CaptureQueuedScreenshot(Width, Height));
            string[] messages = TestHost.EndLogCapture();
            Assert.IsFalse(Directory.Exists(Path.Combine(Application.persistentDataPath, "NoSuchFolder")));
            Assert.IsTrue(messages.Any(m => m.Contains("Failed to store screen shot")), string.Join("\n", messages));
        }
    }
}
