using System.Collections.Generic;
using Nerra.Tests.Host;
using Nerra.Tests.Scripts.Hosted.GenericInstances;
using NerraEngine;
using NUnit.Framework;

namespace Nerra.Tests.Scripts.Hosted.Menus
{
    // A tweener that writes down its hooks, with the progress each one saw.
    public class RecordingTweener : Tweener
    {
        public readonly List<string> Calls = new List<string>();

        protected override void OnInitialise()
        {
            Calls.Add("initialise " + state);
        }

        protected override void OnStateChanged(InternalState newState)
        {
            Calls.Add("state " + (int)newState + " at " + progress);
        }

        protected override void OnTweenUpdate(InternalState currentState, float value)
        {
            Calls.Add("update " + (int)currentState + " " + value.ToString("0.####"));
        }
    }

    // What the tweener's object goes through.
    public class ActivationRecorder : MonoBehaviour
    {
        public readonly List<string> Events = new List<string>();

        void OnEnable()
        {
            Events.Add("enable");
        }

        void OnDisable()
        {
            Events.Add("disable");
        }
    }

    // Frames of 0.25 s at game speed 1: a tweener of duration 1 steps a quarter of its range each frame.
    [TestFixture]
    public class TweenerTests
    {
        GameObject made;
        RecordingTweener tweener;
        int finished;

        [SetUp]
        public void ATweener()
        {
            GameSpeedManager.SetSpeed(1.0f);
            DrivenFrames.SettleFrameTime(0.25f);
            made = new GameObject("Tweened");
            tweener = made.AddComponent<RecordingTweener>();
            tweener.duration = 1.0f;
            tweener.easeType = (int)Vintar.Plugins.EaseType.Quadratic;
            finished = 0;
        }

        [TearDown]
        public void Drop()
        {
            GameSpeedManager.SetSpeed(1.0f);
            NerraEngine.Object.DestroyImmediate(made);
        }

        static void Frames(int count)
        {
            TestHost.DrivenFrameLoop(count, 0.25f);
        }

        [Test]
        public void StartingAppliesTheSavedStateAfterTheSetUpAndRestsDisabled()
        {
            Assert.AreEqual(new[] { "initialise AtStart", "state 0 at 0" }, tweener.Calls.ToArray());
            Assert.IsFalse(tweener.enabled);
            Assert.AreSame(made.transform, tweener.cachedTransform);

            GameObject saved = new GameObject("Saved at the end");
            try
            {
                saved.SetActive(false);
                RecordingTweener atEnd = saved.AddComponent<RecordingTweener>();
                atEnd.state = Tweener.InternalState.AtEnd;
                saved.SetActive(true);
                Assert.AreEqual(new[] { "initialise AtEnd", "state 1 at 0" }, atEnd.Calls.ToArray());
                Assert.AreEqual(1.0f, atEnd.progress);
                Assert.IsFalse(atEnd.enabled);
            }
            finally
            {
                NerraEngine.Object.DestroyImmediate(saved);
            }
        }

        [Test]
        public void AForwardRunEasesInAndEndsOnExactlyOneAndABackwardRunEasesOutToExactlyZero()
        {
            tweener.Calls.Clear();
            tweener.PlayForward(() => ++finished);
            Assert.IsTrue(tweener.enabled);
            Frames(4);
            Assert.AreEqual(new[] { "state 2 at 0", "update 2 0.0625", "update 2 0.25", "update 2 0.5625", "state 1 at 1",
                "update 1 1" }, tweener.Calls.ToArray());
            Assert.AreEqual(1, finished);
            Assert.IsFalse(tweener.enabled);

            tweener.Calls.Clear();
            tweener.PlayBackward(() => finished += 10);
            Frames(4);
            Assert.AreEqual(new[] { "state 3 at 1", "update 3 0.9375", "update 3 0.75", "update 3 0.4375", "state 0 at 0",
                "update 0 0" }, tweener.Calls.ToArray());
            Assert.AreEqual(11, finished);
            Frames(2);
            Assert.AreEqual(6, tweener.Calls.Count, "at rest nothing more");
        }

        [Test]
        public void ADurationOfZeroEndsTheRunInItsFirstFrame()
        {
            tweener.duration = 0.0f;
            tweener.PlayForward(() => ++finished);
            Frames(1);
            Assert.AreEqual(Tweener.InternalState.AtEnd, tweener.GetState());
            Assert.AreEqual(1, finished);
            Assert.AreEqual("update 1 1", tweener.Calls[tweener.Calls.Count - 1]);
        }

        [Test]
        public void PlayingBackWhileRunningForwardTurnsRoundWithTheNewCallback()
        {
            tweener.easeType = (int)Vintar.Plugins.EaseType.Linear;
            tweener.PlayForward(() => ++finished);
            Frames(2);
            Assert.AreEqual(0.5f, tweener.progress, 1e-6f);
            tweener.PlayBackward(() => finished += 10);
            Frames(1);
            Assert.AreEqual(0.25f, tweener.progress, 1e-6f);
            Frames(1);
            Assert.AreEqual(Tweener.InternalState.AtStart, tweener.GetState());
            Assert.AreEqual(10, finished, "the first callback was replaced");
        }

        [Test]
        public void OnlyTheForwardEndDeactivatesAndReactivatesTheObjectOnce()
        {
            ActivationRecorder recorder = made.AddComponent<ActivationRecorder>();
            recorder.Events.Clear();
            tweener.duration = 0.5f;
            tweener.PlayForward(null);
            Frames(3);
            Assert.AreEqual(new[] { "disable", "enable" }, recorder.Events.ToArray());
            Assert.IsTrue(made.activeSelf);
            tweener.PlayBackward(null);
            Frames(3);
            Assert.AreEqual(new[] { "disable", "enable" }, recorder.Events.ToArray());
        }

        [Test]
        public void ARefusedCallStoresNoCallbackAndTheLastOneStaysAfterItRan()
        {
            System.Action first = () => ++finished;
            tweener.duration = 0.0f;
            tweener.PlayForward(first);
            Frames(1);
            tweener.PlayForward(() => finished += 100);
            Assert.AreSame(first, tweener.onFinished, "refused at the end, kept after it ran");
            tweener.Toggle(() => finished += 10);
            tweener.Toggle(() => finished += 1000);
            Frames(1);
            Assert.AreEqual(11, finished, "the second toggle came while running");
            tweener.PlayBackward(() => finished += 100);
            Frames(1);
            Assert.AreEqual(11, finished);
        }

        [Test]
        public void SnapsRestAtTheirEndAndTheHooksSeeTheProgressOfBefore()
        {
            float seen = -1.0f;
            tweener.stateChanged += s => seen = tweener.progress;
            tweener.Calls.Clear();
            tweener.SnapToEnd();
            Assert.AreEqual(0.0f, seen);
            Assert.AreEqual(1.0f, tweener.progress);
            Assert.IsFalse(tweener.enabled);
            tweener.SnapToStart();
            Assert.AreEqual(1.0f, seen);
            Assert.AreEqual(0.0f, tweener.progress);
            Assert.AreEqual(new[] { "state 1 at 0", "state 0 at 1" }, tweener.Calls.ToArray());
        }

        [Test]
        public void TheGameTimeSourceHoldsWhileTheGameStandsAndTheEngineTimeSourceRuns()
        {
            GameObject other = new GameObject("Engine timed");
            try
            {
                other.SetActive(false);
                RecordingTweener engineTimed = other.AddComponent<RecordingTweener>();
                engineTimed.useGameTime = true;
                engineTimed.duration = 1.0f;
                other.SetActive(true);
                List<float> reported = new List<float>();
                tweener.progressChanged += (s, v) => reported.Add(v);
                GameSpeedManager.SetSpeed(0.0f);
                tweener.PlayForward(null);
                engineTimed.PlayForward(null);
                Frames(2);
                Assert.AreEqual(0.0f, tweener.progress);
                Assert.AreEqual(new[] { 0.0f, 0.0f }, reported.ToArray(), "steps of zero still report");
                Assert.AreEqual(0.5f, engineTimed.progress, 1e-6f);
                Assert.AreSame(tweener.deltaTimeSource, made.AddComponent<RecordingTweener>().deltaTimeSource,
                    "one source shared");
            }
            finally
            {
                NerraEngine.Object.DestroyImmediate(other);
            }
        }

        // Under a screen saved inactive the screen's set-up plays its tweeners before their objects wake: the
        // first call runs the start (set-up, saved state) and then itself; waking later adds nothing.
        [TestCase("snap to start", new[] { "initialise AtEnd", "state 1 at 0", "state 0 at 1" })]
        [TestCase("snap to end", new[] { "initialise AtEnd", "state 1 at 0", "state 1 at 1" })]
        [TestCase("play backward", new[] { "initialise AtEnd", "state 1 at 0", "state 3 at 1" })]
        [TestCase("play forward", new[] { "initialise AtEnd", "state 1 at 0" })]
        public void ATweenerPlayedBeforeItsObjectWokeStartsOnThatCall(string call, string[] expected)
        {
            GameObject asleep = new GameObject("Asleep");
            try
            {
                asleep.SetActive(false);
                RecordingTweener sleeper = asleep.AddComponent<RecordingTweener>();
                sleeper.state = Tweener.InternalState.AtEnd;
                if (call == "snap to start")
                    sleeper.SnapToStart();
                else if (call == "snap to end")
                    sleeper.SnapToEnd();
                else if (call == "play backward")
                    sleeper.PlayBackward(null);
                else
                    sleeper.PlayForward(() => ++finished);
                Assert.AreEqual(expected, sleeper.Calls.ToArray());
                Assert.AreSame(asleep.transform, sleeper.cachedTransform);
                asleep.SetActive(true);
                Assert.AreEqual(expected, sleeper.Calls.ToArray(), "waking starts it no second time");
                Assert.AreEqual(0, finished, "a refused play stores no callback");
            }
            finally
            {
                NerraEngine.Object.DestroyImmediate(asleep);
            }
        }

        // A mover below an inactive parent, snapped by the parent's set-up: it flies from the origin when the
        // parent is shown and lands where its target stood.
        [Test]
        public void AMoverSnappedUnderAnInactiveParentPlaysOnceTheParentIsShown()
        {
            GameObject screen = new GameObject("Screen");
            try
            {
                screen.SetActive(false);
                GameObject origin = new GameObject("Origin");
                origin.transform.parent = screen.transform;
                origin.transform.localPosition = new Vector3(0.0f, -100.0f, 0.0f);
                GameObject button = new GameObject("Button");
                button.transform.parent = screen.transform;
                button.transform.localPosition = new Vector3(40.0f, 20.0f, 0.0f);
                MoveTweener mover = button.AddComponent<MoveTweener>();
                mover.origin = origin.transform;
                mover.duration = 1.0f;
                mover.SnapToStart();
                Assert.AreEqual(-100.0f, button.transform.localPosition.y, 1e-4f);
                Assert.IsFalse(button.activeSelf, "hidden at the start end");
                screen.SetActive(true);
                mover.PlayForward(() => ++finished);
                Assert.IsTrue(button.activeSelf);
                Frames(4);
                Assert.AreEqual(1, finished);
                Assert.AreEqual(40.0f, button.transform.localPosition.x, 1e-4f);
                Assert.AreEqual(20.0f, button.transform.localPosition.y, 1e-4f);
            }
            finally
            {
                NerraEngine.Object.DestroyImmediate(screen);
            }
        }
    }
}
