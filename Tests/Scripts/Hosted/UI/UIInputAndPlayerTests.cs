using System;
using System.Collections.Generic;
using NerraEngine;
using Nerra.Tests.Host;
using NUnit.Framework;

namespace Nerra.Tests.Scripts.Hosted.UI
{
    [TestFixture]
    public class UIInputHooksTests
    {
        GameObject go;

        [SetUp]
        public void Make()
        {
            go = new GameObject("hooked");
        }

        [TearDown]
        public void Drop()
        {
            NerraEngine.Object.DestroyImmediate(go);
        }

        [Test]
        public void EachNotificationReachesItsOwnField()
        {
            UIInputHooks hooks = UIInputHooks.FindOrAdd(go);
            Assert.AreSame(hooks, UIInputHooks.FindOrAdd(go), "no second component");
            Assert.AreEqual(1, go.GetComponents<UIInputHooks>().Length);

            GameObject other = new GameObject("dragged");
            List<string> heard = new List<string>();
            try
            {
                hooks.onSignal1 = Void("1", heard);
                hooks.onSignal2 = Void("2", heard);
                hooks.onSignal3 = Void("3", heard);
                hooks.onToggle4 = (g, b) => heard.Add("4 " + g.name + " " + b);
                hooks.onPressed = (g, b) => heard.Add("5 " + g.name + " " + b);
                hooks.onToggle6 = (g, b) => heard.Add("6 " + g.name + " " + b);
                hooks.onScrollDelta = (g, f) => heard.Add("7 " + g.name + " " + f);
                hooks.onSignal8 = Void("8", heard);
                hooks.onDragDelta = (g, v) => heard.Add("9 " + g.name + " " + v.x + "," + v.y);
                hooks.onSignal10 = Void("10", heard);
                hooks.onSignal11 = Void("11", heard);
                hooks.onSignal12 = Void("12", heard);
                hooks.onDropObject = (g, o) => heard.Add("13 " + g.name + " " + o.name);
                hooks.onKeyCode = (g, k) => heard.Add("14 " + g.name + " " + k);
                hooks.onToggle15 = (g, b) => heard.Add("15 " + g.name + " " + b);

                go.SendMessage("NotifyExtra");
                go.SendMessage("NotifyClick");
                go.SendMessage("NotifyDoubleClick");
                go.SendMessage("NotifyHover", true);
                go.SendMessage("NotifyPress", false);
                go.SendMessage("NotifySelect", true);
                go.SendMessage("NotifyScroll", 2.5f);
                go.SendMessage("NotifyDragStart");
                go.SendMessage("NotifyDrag", new Vector2(3, -4));
                go.SendMessage("NotifyDragOver", other);
                go.SendMessage("NotifyDragOut", other);
                go.SendMessage("NotifyDragEnd");
                go.SendMessage("NotifyDrop", other);
                go.SendMessage("NotifyKey", KeyCode.Return);
                go.SendMessage("NotifyTooltip", false);
                CollectionAssert.AreEqual(new[]
                {
                    "1 hooked", "2 hooked", "3 hooked", "4 hooked True", "5 hooked False", "6 hooked True",
                    "7 hooked 2.5", "8 hooked", "9 hooked 3,-4", "10 hooked", "11 hooked", "12 hooked",
                    "13 hooked dragged", "14 hooked Return", "15 hooked False",
                }, heard.ToArray(), string.Join(" | ", heard.ToArray()));
            }
            finally
            {
                NerraEngine.Object.DestroyImmediate(other);
            }
        }

        static UIInputHooks.VoidHandler Void(string name, List<string> heard)
        {
            return g => heard.Add(name + " " + g.name);
        }

        [Test]
        public void CombinedHandlersRunInOrderAndUnsetFieldsDoNothing()
        {
            UIInputHooks hooks = UIInputHooks.FindOrAdd(go);
            List<string> heard = new List<string>();
            hooks.onSignal2 += g => heard.Add("first");
            hooks.onSignal2 += g => heard.Add("second");
            TestHost.BeginLogCapture();
            go.SendMessage("NotifyClick");
            go.SendMessage("NotifyPress", true);
            go.SendMessage("NotifyDrop", go);
            string[] log = TestHost.EndLogCapture();
            CollectionAssert.AreEqual(new[] { "first", "second" }, heard);
            Assert.IsEmpty(log);
            hooks.userData = heard;
            Assert.AreSame(heard, hooks.userData);
        }
    }

    [TestFixture]
    public class UIAnimationPlayerTests
    {
        const float Frame = 0.1f;

        GameObject root;
        Transform child;
        Animation animation;
        float timeScale;

        [SetUp]
        public void MakeAnimated()
        {
            timeScale = Time.timeScale;
            Time.timeScale = 0;
            root = new GameObject("animated");
            child = new GameObject("Child").transform;
            child.parent = root.transform;
            animation = root.AddComponent<Animation>();
            AnimationClip clip = new AnimationClip();
            clip.name = "slide";
            clip.SetCurve("Child", typeof(Transform), "localPosition.x", AnimationCurve.Linear(0, 0, 1, 1));
            animation.AddClip(clip, "slide");
            UIAnimationPlayer.announcing = null;
        }

        [TearDown]
        public void Drop()
        {
            Time.timeScale = timeScale;
            NerraEngine.Object.DestroyImmediate(root);
        }

        float X
        {
            get { return child.localPosition.x; }
        }

        [Test]
        public void ForwardAndFlippedPlaysRunOnRealTimeAndNotifyOnce()
        {
            UIAnimationPlayer player = UIAnimationPlayer.Play(animation, "slide", UIAnimationPlayer.Direction.Forward);
            Assert.IsNotNull(player);
            int ended = 0;
            UIEventCallback.Add(player.onPlaybackEnd, () => ++ended);
            Assert.IsFalse(animation.enabled, "the player moves the time itself");
            TestHost.DrivenFrameLoop(3, Frame);
            Assert.AreEqual(0.3f, X, 0.02f, "a paused game does not stop it");
            Assert.IsTrue(player.isRunning);
            TestHost.DrivenFrameLoop(10, Frame);
            Assert.AreEqual(1, X, 1e-4f);
            Assert.AreEqual(1, ended, "once");
            Assert.IsFalse(player.enabled, "at rest");
            TestHost.DrivenFrameLoop(3, Frame);
            Assert.AreEqual(1, ended);

            // Flip after a forward play goes back.
            player = UIAnimationPlayer.Play(animation, "slide", UIAnimationPlayer.Direction.Flip);
            TestHost.DrivenFrameLoop(4, Frame);
            Assert.AreEqual(0.6f, X, 0.02f);
            TestHost.DrivenFrameLoop(10, Frame);
            Assert.AreEqual(0, X, 1e-4f);
            Assert.IsFalse(player.enabled);
        }

        [Test]
        public void ABackwardPlayOfAClipThatNeverRanStartsAtItsEnd()
        {
            UIAnimationPlayer.Play(animation, "slide", UIAnimationPlayer.Direction.Backward);
            Assert.AreEqual(1, X, 1e-4f, "sampled at once");
            TestHost.DrivenFrameLoop(2, Frame);
            Assert.AreEqual(0.8f, X, 0.02f);
        }

        [Test]
        public void TheObjectIsDeactivatedOnlyAfterThePlayInTheGivenDirection()
        {
            UIAnimationPlayer.Play(animation, "slide", UIAnimationPlayer.Direction.Forward,
                UIAnimationPlayer.EnableCondition.KeepState, UIAnimationPlayer.DisableCondition.DeactivateAfterForward);
            TestHost.DrivenFrameLoop(12, Frame);
            Assert.IsFalse(root.activeSelf, "after forward");

            Assert.IsNull(UIAnimationPlayer.Play(animation, "slide", UIAnimationPlayer.Direction.Backward,
                UIAnimationPlayer.EnableCondition.KeepState, UIAnimationPlayer.DisableCondition.DeactivateAfterForward),
                "an inactive object keeps its state");
            Assert.IsFalse(root.activeSelf);

            UIPanel panel = child.gameObject.AddComponent<UIPanel>();
            UIAnimationPlayer player = UIAnimationPlayer.Play(animation, "slide", UIAnimationPlayer.Direction.Backward,
                UIAnimationPlayer.EnableCondition.ActivateFirst, UIAnimationPlayer.DisableCondition.DeactivateAfterForward);
            Assert.IsNotNull(player);
            Assert.IsTrue(root.activeSelf, "activated first");
            Assert.IsNotNull(panel);
            TestHost.DrivenFrameLoop(12, Frame);
            Assert.AreEqual(0, X, 1e-4f);
            Assert.IsTrue(root.activeSelf, "not after backward");
        }

        [Test]
        public void TheOlderMessageIsSentWhenAPlayEnds()
        {
            PlaybackEndReceiver receiver = root.AddComponent<PlaybackEndReceiver>();
            UIAnimationPlayer player = UIAnimationPlayer.Play(animation, "slide", UIAnimationPlayer.Direction.Forward);
            player.messageTarget = root;
            player.messageName = "Ended";
            TestHost.DrivenFrameLoop(12, Frame);
            Assert.AreEqual(1, receiver.count);
        }
    }

    public class PlaybackEndReceiver : MonoBehaviour
    {
        public int count;

        public void Ended()
        {
            ++count;
        }
    }

    [TestFixture]
    public class UIAnimationPlayerAnimatorTests
    {
        GameObject walker;
        Animator animator;

        [SetUp]
        public void MakeWalker()
        {
            walker = TestAnimation.MakeWalker("Walker");
            animator = walker.GetComponent<Animator>();
            TestHost.DrivenFrameLoop(1, 0.1f);
        }

        [TearDown]
        public void DropWalker()
        {
            NerraEngine.Object.DestroyImmediate(walker);
        }

        [Test]
        public void ASecondForwardPlayOfTheRunningStateKeepsRunning()
        {
            UIAnimationPlayer player = UIAnimationPlayer.Play(animator, "Idle", UIAnimationPlayer.Direction.Forward);
            Assert.IsNotNull(player);
            int ended = 0;
            UIEventCallback.Add(player.onPlaybackEnd, () => ++ended);
            TestHost.DrivenFrameLoop(4, 0.1f);
            float time = animator.GetCurrentAnimatorStateInfo(0).normalizedTime;
            Assert.Greater(time, 0.2f);
            Assert.IsTrue(player.isRunning);
            UIAnimationPlayer.Play(animator, "Idle", UIAnimationPlayer.Direction.Forward);
            Assert.GreaterOrEqual(animator.GetCurrentAnimatorStateInfo(0).normalizedTime, time, "not restarted");
            TestHost.DrivenFrameLoop(12, 0.1f);
            Assert.IsFalse(player.isRunning);
            Assert.IsFalse(player.enabled);
        }
    }

    [TestFixture]
    public class UIDebugConsoleTests
    {
        [TearDown]
        public void Clear()
        {
            UIDebugConsole.ClearLines();
        }

        static GameObject Instance()
        {
            return GameObject.Find("_UIDebugConsole");
        }

        [Test]
        public void TheLastLinesAreKeptAndDrawnAndTheConsoleSurvivesALevelLoad()
        {
            string run = Guid.NewGuid().ToString("N").Substring(0, 8);
            // What one label of a new text adds to the GUI's text cache in a layout and a repaint pass.
            UIDebugConsole.LogLine(run + " single");
            GameObject console = Instance();
            Assert.IsNotNull(console);
            long before = TestGUIStyle.CachedTexts();
            TestHost.GUIEvent(8, 0, 0, 0);
            TestHost.GUIEvent(7, 0, 0, 0);
            long perLabel = TestGUIStyle.CachedTexts() - before;
            Assert.Greater(perLabel, 0);

            UIDebugConsole.ClearLines();
            for (int i = 0; i < 25; ++i)
                UIDebugConsole.LogLine(run + " line " + i);
            before = TestGUIStyle.CachedTexts();
            TestHost.GUIEvent(8, 0, 0, 0);
            TestHost.GUIEvent(7, 0, 0, 0);
            Assert.AreEqual(21 * perLabel, TestGUIStyle.CachedTexts() - before, "one label per kept line");
            UIDebugConsole.LogLine(run + " line 4");
            before = TestGUIStyle.CachedTexts();
            TestHost.GUIEvent(8, 0, 0, 0);
            TestHost.GUIEvent(7, 0, 0, 0);
            Assert.AreEqual(0, TestGUIStyle.CachedTexts() - before, "lines 5 to 24 and line 4 again: all drawn before");

            Application.LoadLevel("Arena");
            TestHost.DrivenFrameLoop(2, 0.02f);
            Assert.IsTrue(console != null, "kept across a level load");
            UIDebugConsole.Log("a", 1, null);
            Assert.AreSame(console, Instance());
        }

        [Test]
        public void OutsidePlayModeLinesGoToTheLog()
        {
            GameObject console = Instance();
            if (console != null)
                NerraEngine.Object.DestroyImmediate(console);
            TestHost.SetWorldPlaying(false);
            string[] log;
            try
            {
                TestHost.BeginLogCapture();
                UIDebugConsole.LogLine("to the log");
                log = TestHost.EndLogCapture();
                UIDebugConsole.rayDebugging = true;
                Assert.IsFalse(UIDebugConsole.rayDebugging, "only while playing");
            }
            finally
            {
                TestHost.SetWorldPlaying(true);
            }
            Assert.AreEqual(1, log.Length);
            StringAssert.Contains("to the log", log[0]);
            Assert.IsNull(Instance(), "nothing made");
        }
    }
}
