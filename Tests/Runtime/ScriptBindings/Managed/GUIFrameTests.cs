using System;
using System.Collections.Generic;
using Nerra.Tests.Host;
using NerraEngine;
using NUnit.Framework;

namespace Nerra.Tests.ScriptBindings
{
    // A behaviour whose OnGUI notes each pass it sees (its name, the raw event type, the mouse x) and runs
    // the test's action.
    public class GUIFrameProbe : MonoBehaviour
    {
        public static readonly List<string> passes = new List<string>();
        public static Action<GUIFrameProbe> onGUI;
        public int depth = 1;
        // The manager's flag as Update sees it: after the frame's events, before its repaint.
        public static bool mouseUsedInUpdate;

        void Update()
        {
            mouseUsedInUpdate = TestHost.GUIMouseUsed();
        }

        void OnGUI()
        {
            GUI.depth = depth;
            Event e = Event.current;
            passes.Add(name + " " + (int)e.rawType + (e.rawType == EventType.Layout || e.rawType == EventType.Repaint
                                                          ? "" : " " + e.mousePosition.x));
            if (onGUI != null)
                onGUI(this);
        }
    }

    // The GUI passes of real player-loop frames: touches through the shell become mouse events, each frame
    // ends with a repaint after the cameras, behaviours are ordered by GUI.depth, and the manager keeps the
    // keyboard focus and the mouse-used flag between passes.
    [TestFixture]
    public class GUIFrameTests
    {
        readonly List<GameObject> made = new List<GameObject>();

        [SetUp]
        public void Clear()
        {
            GUIFrameProbe.passes.Clear();
            GUIFrameProbe.onGUI = null;
            TestHost.DrivenFrameLoop(1, 0.02f);
            GUIFrameProbe.passes.Clear();
        }

        [TearDown]
        public void Drop()
        {
            GUIFrameProbe.onGUI = null;
            foreach (GameObject thing in made)
                NerraEngine.Object.DestroyImmediate(thing);
            made.Clear();
            GUIUtility.keyboardControl = 0;
            GUIUtility.hotControl = 0;
            // Lifted fingers age out of the slots.
            TestHost.ShellTouchFrame();
            TestHost.ShellTouchFrame();
        }

        GUIFrameProbe Probe(string name, int depth)
        {
            GameObject holder = new GameObject(name);
            made.Add(holder);
            GUIFrameProbe probe = holder.AddComponent<GUIFrameProbe>();
            probe.depth = depth;
            return probe;
        }

        List<string> Frame()
        {
            GUIFrameProbe.passes.Clear();
            TestHost.DrivenFrameLoop(1, 0.02f);
            return new List<string>(GUIFrameProbe.passes);
        }

        [Test]
        public void ATapGivesMouseEventsAndEveryFrameOneRepaint()
        {
            Probe("a", 1);
            CollectionAssert.AreEqual(new[] { "a 8", "a 7" }, Frame());
            // A finger at (12, 30) points: (24, 30 * 2) pixels, the GUI's y from the top.
            TestHost.ShellTouchEvent(0, (int)TouchPhase.Began, 12, 30, 1.0, 1);
            List<string> down = Frame();
            TestHost.ShellTouchEvent(0, (int)TouchPhase.Ended, 12, 30, 1.1, 1);
            List<string> up = Frame();
            List<string> after = Frame();
            Assert.AreEqual(new[] { "a 8", "a 0 24", "a 8", "a 7" }, down.ToArray(), string.Join(", ", down.ToArray()));
            // The lifted finger: a mouse up where it was, then one at the largest float, off every control.
            Assert.AreEqual(new[] { "a 8", "a 1 24", "a 8", "a 1 " + float.MaxValue, "a 8", "a 7" }, up.ToArray(),
                string.Join(", ", up.ToArray()));
            Assert.AreEqual(new[] { "a 8", "a 7" }, after.ToArray(), string.Join(", ", after.ToArray()));
        }

        [Test]
        public void InputGoesFrontToBackAndTheRepaintBackToFront()
        {
            Probe("back", 2);
            Probe("front", 0);
            TestHost.GUIEvent(0, 5, 5, 0);
            CollectionAssert.AreEqual(new[] { "back 8", "front 8", "front 0 5", "back 0 5" }, GUIFrameProbe.passes);
            GUIFrameProbe.passes.Clear();
            TestHost.GUIEvent(7, 5, 5, 0);
            CollectionAssert.AreEqual(new[] { "back 8", "front 8", "back 7", "front 7" }, GUIFrameProbe.passes);

            // A used event stops the input walk.
            GUIFrameProbe.onGUI = probe =>
            {
                if (probe.name == "front" && Event.current.type == EventType.MouseDown)
                    Event.current.Use();
            };
            GUIFrameProbe.passes.Clear();
            Assert.AreEqual(12, TestHost.GUIEvent(0, 5, 5, 0));
            CollectionAssert.AreEqual(new[] { "back 8", "front 8", "front 0 5" }, GUIFrameProbe.passes);
        }

        [Test]
        public void ABehaviourDisabledByAnEarlierOneIsSkippedAndLeavesTheList()
        {
            GUIFrameProbe first = Probe("first", 1);
            GUIFrameProbe second = Probe("second", 1);
            GUIFrameProbe.onGUI = probe =>
            {
                if (probe == first)
                    second.enabled = false;
            };
            TestHost.GUIEvent(0, 5, 5, 0);
            CollectionAssert.AreEqual(new[] { "first 8", "first 0 5" }, GUIFrameProbe.passes);
            GUIFrameProbe.onGUI = null;
            GUIFrameProbe.passes.Clear();
            TestHost.GUIEvent(0, 5, 5, 0);
            CollectionAssert.AreEqual(new[] { "first 8", "first 0 5" }, GUIFrameProbe.passes);
        }

        [Test]
        public void AnAbortEndsThePassSilentlyAndOtherExceptionsAreLogged()
        {
            Probe("a", 1);
            GUIFrameProbe.onGUI = probe =>
            {
                if (Event.current.type == EventType.MouseDown)
                    throw new AbortGUIException();
                if (Event.current.type == EventType.MouseUp)
                    throw new Exception("outer", new AbortGUIException());
                if (Event.current.type == EventType.KeyDown)
                    throw new InvalidOperationException("a GUI fault");
            };
            TestHost.BeginLogCapture();
            TestHost.GUIEvent(0, 5, 5, 0);
            TestHost.GUIEvent(1, 5, 5, 0);
            string[] quiet = TestHost.EndLogCapture();
            Assert.AreEqual(0, quiet.Length, string.Join("\n", quiet));
            TestHost.BeginLogCapture();
            TestHost.GUIEvent(4, 5, 5, 97);
            string[] logged = TestHost.EndLogCapture();
            Assert.IsTrue(Array.Exists(logged, line => line.Contains("a GUI fault")), string.Join("\n", logged));
        }

        [Test]
        public void AnUnusedClickClearsTheFocusAndTabMovesIt()
        {
            int[] ids = new int[2];
            Probe("a", 1);
            GUIFrameProbe.onGUI = probe =>
            {
                ids[0] = GUIUtility.GetControlID(0, 1);
                ids[1] = GUIUtility.GetControlID(0, 1);
            };
            TestHost.GUIEvent(4, 0, 0, 9);
            Assert.AreEqual(ids[0], GUIUtility.keyboardControl, "Tab with no focus: the first keyboard control");
            TestHost.GUIEvent(4, 0, 0, 9);
            Assert.AreEqual(ids[1], GUIUtility.keyboardControl);
            TestHost.GUIEvent(4, 0, 0, 25);
            Assert.AreNotEqual(ids[1], GUIUtility.keyboardControl, "back-tab counts as Tab");
            Assert.AreNotEqual(0, GUIUtility.keyboardControl);

            TestHost.GUIEvent(0, 5, 5, 0);
            Assert.AreEqual(0, GUIUtility.keyboardControl, "a click no control used");
        }

        [Test]
        public void TheMouseUsedFlagFollowsTheLastFramesClick()
        {
            Probe("a", 1);
            TestHost.ShellTouchEvent(0, (int)TouchPhase.Began, 12, 30, 2.0, 1);
            Assert.IsTrue(GUIFrameProbe.passes.Count == 0);
            int refills = 0, capacity = 0;
            // The flag is read after the events, before the repaint clears it.
            GUIFrameProbe.onGUI = probe =>
            {
                if (Event.current.type == EventType.MouseDown)
                    Event.current.Use();
                refills = TestHost.GUILayerPoolRefills();
                capacity = TestHost.GUICollectedCapacity();
            };
            Frame();
            Assert.IsTrue(GUIFrameProbe.mouseUsedInUpdate);
            Assert.IsFalse(TestHost.GUIMouseUsed(), "the repaint clears it");
            TestHost.ShellTouchEvent(0, (int)TouchPhase.Ended, 12, 30, 2.1, 1);
            Frame();
            GUIFrameProbe.onGUI = null;
            TestHost.ShellTouchEvent(0, (int)TouchPhase.Began, 12, 30, 2.2, 1);
            Frame();
            Assert.IsFalse(GUIFrameProbe.mouseUsedInUpdate);
            TestHost.ShellTouchEvent(0, (int)TouchPhase.Ended, 12, 30, 2.3, 1);
            Frame();

            // Further events take no pool refill and no larger list.
            for (int i = 0; i < 5; ++i)
                Frame();
            Assert.AreEqual(refills, TestHost.GUILayerPoolRefills());
            Assert.AreEqual(capacity, TestHost.GUICollectedCapacity());
        }

        [Test]
        public void NoOnGUIBehaviourRunsNothingAndUsesNoMouse()
        {
            GUIFrameProbe.mouseUsedInUpdate = true;
            TestHost.ShellTouchEvent(0, (int)TouchPhase.Began, 12, 30, 3.0, 1);
            CollectionAssert.IsEmpty(Frame());
            Assert.IsFalse(TestHost.GUIMouseUsed());
            TestHost.ShellTouchEvent(0, (int)TouchPhase.Ended, 12, 30, 3.1, 1);
            Frame();
        }

        [Test]
        public void ASuperSizeScreenshotRepaintsTheGUIForEachTile()
        {
            Probe("a", 1);
            Application.CaptureScreenshot("gui-tiles.png", 2);
            GUIFrameProbe.passes.Clear();
            int reads = TestHost.CaptureQueuedScreenshot(16, 8);
            Assert.AreEqual(4, reads);
            int repaints = 0;
            foreach (string pass in GUIFrameProbe.passes)
                if (pass == "a 7")
                    ++repaints;
            Assert.AreEqual(4, repaints, string.Join(", ", GUIFrameProbe.passes.ToArray()));
        }
    }
}
