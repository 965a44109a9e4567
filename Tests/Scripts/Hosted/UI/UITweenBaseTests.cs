using System.Collections.Generic;
using NerraEngine;
using Nerra.Tests.Host;
using NUnit.Framework;

namespace Nerra.Tests.Scripts.Hosted.UI
{
    public static class TweenClock
    {
        // Drives frames of the step until the real clock's last frame took exactly that long: the first
        // frames after a level load or a pause report other deltas, and Play updates with the last one.
        public static void Settle(float step)
        {
            for (int i = 0; i < 6; ++i)
            {
                TestHost.DrivenFrameLoop(1, step);
                if (Mathf.Abs(UIRealTime.GetDeltaTime() - step) < 1e-6f)
                    return;
            }
            Assert.Fail("the real clock does not follow the driven frames");
        }
    }

    // A tween kind that notes every value it is handed.
    public class RecordingTween : UITweenBase
    {
        public readonly List<float> values = new List<float>();
        public readonly List<bool> finishes = new List<bool>();

        protected override void ApplyValue(float value, bool finished)
        {
            values.Add(value);
            finishes.Add(finished);
        }

        public float last
        {
            get { return values[values.Count - 1]; }
        }
    }

    // Notes the finished messages it receives.
    public class FinishedMessageReceiver : MonoBehaviour
    {
        public readonly List<object> received = new List<object>();

        public void TweenEnded(UITweenBase sender)
        {
            received.Add(sender);
        }

        public void MoverArrived(UISpringPosition sender)
        {
            received.Add(sender);
        }
    }

    // Frames of 1/8 s on the driven clock with the game paused, so that only real time moves.
    [TestFixture]
    public class UITweenTimingTests : UIControlFixture
    {
        const float Step = 0.125f;

        // A started recorder (its Start, which updates once, already behind it), restarted by Begin.
        RecordingTween Begun(float duration)
        {
            GameObject go = Make("tweened", null);
            RecordingTween tween = go.AddComponent<RecordingTween>();
            TweenClock.Settle(Step);
            Assert.AreSame(tween, UITweenBase.Begin<RecordingTween>(go, duration));
            tween.values.Clear();
            tween.finishes.Clear();
            return tween;
        }

        static void Run(int frames)
        {
            TestHost.DrivenFrameLoop(frames, Step);
        }

        [Test]
        public void ADurationOfZeroEndsOnTheFirstUpdateAfterTheDelay()
        {
            RecordingTween tween = Begun(0);
            tween.delay = 0.2f;
            int ended = 0;
            tween.AddFinishedCallback(() => ++ended);
            Run(2);
            Assert.AreEqual(0, tween.values.Count, "nothing is sampled while the delay runs");
            Assert.IsTrue(tween.enabled);
            Run(1);
            CollectionAssert.AreEqual(new[] { 1f }, tween.values);
            CollectionAssert.AreEqual(new[] { true }, tween.finishes);
            Assert.IsFalse(tween.enabled);
            Assert.AreEqual(1, ended);
            Run(3);
            Assert.AreEqual(1, ended, "completion fires once");
        }

        [Test]
        public void ANegativeDurationEndsOnTheFirstFrameAboveAMillisecond()
        {
            RecordingTween tween = Begun(-2);
            Assert.AreEqual(1000, tween.GetSignedRate());
            TestHost.DrivenFrameLoop(1, 0.0005f);
            Assert.AreEqual(0.5f, tween.last, 0.01f);
            Assert.IsFalse(tween.finishes[0]);
            Assert.IsTrue(tween.enabled);
            TestHost.DrivenFrameLoop(1, 0.002f);
            Assert.AreEqual(1, tween.last);
            Assert.IsTrue(tween.finishes[1]);
            Assert.IsFalse(tween.enabled);
        }

        [Test]
        public void ChangingTheDurationKeepsTheDirection()
        {
            RecordingTween tween = Begun(1);
            Run(4);
            tween.PlayReverse();
            Assert.AreEqual(-1, tween.GetSignedRate());
            tween.duration = 0.5f;
            Assert.AreEqual(-2, tween.GetSignedRate());
            Assert.AreEqual(UITweenBase.TweenDirection.Reverse, tween.GetDirection());
            float before = tween.GetFactor();
            Run(1);
            Assert.AreEqual(before - 2 * Step, tween.GetFactor(), 1e-5f);
            tween.duration = 0;
            Assert.AreEqual(-1000, tween.GetSignedRate(), "no positive duration: 1000 per second, sign kept");
        }

        [Test]
        public void PingPongFoldsLargeStepsAndTurns()
        {
            RecordingTween tween = Begun(1);
            tween.loopStyle = UITweenBase.TweenStyle.PingPong;
            TestHost.DrivenFrameLoop(1, 2.3f);
            Assert.AreEqual(0.7f, tween.GetFactor(), 1e-4f, "2.3 folds to 0.7");
            Assert.AreEqual(UITweenBase.TweenDirection.Reverse, tween.GetDirection());
            TestHost.DrivenFrameLoop(1, 1.1f);
            Assert.AreEqual(0.4f, tween.GetFactor(), 1e-4f, "-0.4 folds to 0.4");
            Assert.AreEqual(UITweenBase.TweenDirection.Forward, tween.GetDirection());
            Assert.IsTrue(tween.enabled, "a ping-pong tween never ends by itself");
            CollectionAssert.DoesNotContain(tween.finishes, true);
        }

        [Test]
        public void AReversedOnceTweenEndsAtZero()
        {
            RecordingTween tween = Begun(1);
            tween.SetFactor(1);
            int ended = 0;
            tween.AddFinishedCallback(() => ++ended);
            tween.PlayReverse();
            Assert.AreEqual(1 - Step, tween.last, 1e-5f, "Play updates at once, with the last frame's time");
            Run(7);
            Assert.AreEqual(0, tween.GetFactor(), 1e-5f);
            Assert.IsTrue(tween.enabled, "exactly 0 has not passed the end");
            Assert.AreEqual(0, ended);
            Run(1);
            Assert.AreEqual(0, tween.last);
            Assert.IsTrue(tween.finishes[tween.finishes.Count - 1]);
            Assert.IsFalse(tween.enabled);
            Assert.AreEqual(1, ended);
        }

        [Test]
        public void AForwardTweenStandingAtOneEndsOnItsNextUpdate()
        {
            RecordingTween tween = Begun(1);
            tween.SetFactor(1);
            Run(1);
            CollectionAssert.AreEqual(new[] { 1f }, tween.values);
            CollectionAssert.AreEqual(new[] { true }, tween.finishes);
            Assert.IsFalse(tween.enabled);
        }

        [Test]
        public void AReversedLoopTweenIsNotWrappedAtZero()
        {
            RecordingTween tween = Begun(1);
            tween.loopStyle = UITweenBase.TweenStyle.Loop;
            tween.SetFactor(0.25f);
            tween.PlayReverse();
            Assert.AreEqual(0.125f, tween.GetFactor(), 1e-6f);
            float[] factors = { 0, -0.125f, -0.25f, -0.375f, -0.5f };
            for (int frame = 0; frame < factors.Length; ++frame)
            {
                Run(1);
                Assert.AreEqual(factors[frame], tween.GetFactor(), 1e-6f, "frame " + frame);
                Assert.AreEqual(0, tween.last, "frame " + frame + " samples 0");
                Assert.IsFalse(tween.finishes[tween.finishes.Count - 1]);
            }
            Assert.IsTrue(tween.enabled);
            // Forward again it climbs back from where the factor fell to.
            tween.PlayForward();
            Run(3);
            Assert.AreEqual(0, tween.GetFactor(), 1e-5f);
        }

        [Test]
        public void ARealTimeTweenRunsWhileTheGameIsPaused()
        {
            RecordingTween real = Begun(1);
            RecordingTween game = Begun(1);
            game.useRealTime = false;
            UITweenBase.Begin<RecordingTween>(real.gameObject, 1);
            Run(4);
            Assert.AreEqual(0.5f, real.GetFactor(), 1e-5f);
            Assert.AreEqual(0, game.GetFactor(), "the scaled clock stands at time scale 0");
            CollectionAssert.AreEqual(new[] { 0f, 0f, 0f, 0f }, game.values);
        }

        [Test]
        public void ADisabledTweenWaitsItsDelayAgainFromTheEnable()
        {
            RecordingTween tween = Begun(1);
            tween.delay = 0.25f;
            Run(4);
            Assert.AreEqual(0.25f, tween.GetFactor(), 1e-5f, "the delay runs from the first update");
            tween.enabled = false;
            Run(2);
            tween.enabled = true;
            Run(2);
            Assert.AreEqual(0.25f, tween.GetFactor(), 1e-5f);
            Run(2);
            Assert.AreEqual(0.5f, tween.GetFactor(), 1e-5f);
        }

        [Test]
        public void OneShotCallbacksRunOnceAndOthersEveryTime()
        {
            RecordingTween tween = Begun(0.25f);
            int every = 0, once = 0;
            tween.AddFinishedCallback(() => ++every);
            UIEventCallback.Add(tween.onFinished, () => ++once, true);
            Run(3);
            Assert.AreEqual(1, every);
            Assert.AreEqual(1, once);
            UITweenBase.Begin<RecordingTween>(tween.gameObject, 0.25f);
            Run(3);
            Assert.AreEqual(2, every);
            Assert.AreEqual(1, once);
            Assert.AreEqual(1, tween.onFinished.Count);
        }

        [Test]
        public void ACallbackAddedDuringCompletionRunsOnlyAtTheNextEnd()
        {
            RecordingTween tween = Begun(0.25f);
            int late = 0;
            UITweenBase seen = null;
            UIEventCallback.Callback lateCall = () => ++late;
            tween.AddFinishedCallback(() =>
            {
                seen = UITweenBase.finishingTween;
                tween.AddFinishedCallback(lateCall);
            });
            Run(3);
            Assert.AreSame(tween, seen, "the finishing tween is the one reporting");
            Assert.IsNull(UITweenBase.finishingTween);
            Assert.AreEqual(0, late);
            UITweenBase.Begin<RecordingTween>(tween.gameObject, 0.25f);
            Run(3);
            Assert.AreEqual(1, late);
        }

        [Test]
        public void ATweenEndingInsideAnotherCompletionSkipsItsOwn()
        {
            RecordingTween first = Begun(0.25f);
            RecordingTween second = Begun(0);
            second.enabled = false;
            second.values.Clear();
            FinishedMessageReceiver receiver = Make("receiver", null).AddComponent<FinishedMessageReceiver>();
            second.messageTarget = receiver.gameObject;
            second.finishedMessage = "TweenEnded";
            int secondEnded = 0;
            second.AddFinishedCallback(() => ++secondEnded);
            first.AddFinishedCallback(() => second.Play());
            Run(3);
            Assert.IsFalse(first.enabled);
            CollectionAssert.AreEqual(new[] { 1f }, second.values, "the second is still sampled");
            CollectionAssert.AreEqual(new[] { true }, second.finishes);
            Assert.IsFalse(second.enabled, "and disabled");
            Assert.AreEqual(0, secondEnded, "its callbacks are skipped");
            Assert.AreEqual(0, receiver.received.Count, "and its message");
        }

        [Test]
        public void TheCompletionMessageCarriesTheTweenAndNeedsNoReceiver()
        {
            RecordingTween tween = Begun(0.25f);
            FinishedMessageReceiver receiver = Make("receiver", null).AddComponent<FinishedMessageReceiver>();
            tween.messageTarget = receiver.gameObject;
            tween.finishedMessage = "TweenEnded";
            Run(3);
            Assert.AreEqual(1, receiver.received.Count);
            Assert.AreSame(tween, receiver.received[0]);

            UITweenBase.Begin<RecordingTween>(tween.gameObject, 0.25f);
            tween.messageTarget = Make("deaf", null);
            tween.finishedMessage = "TweenEnded";
            TestHost.BeginLogCapture();
            Run(3);
            string[] logged = TestHost.EndLogCapture();
            Assert.IsFalse(tween.enabled);
            foreach (string line in logged)
                StringAssert.DoesNotContain("TweenEnded", line);
        }

        [Test]
        public void ACallbackRemovedWhileTheListRunsDoesNotComeBack()
        {
            RecordingTween tween = Begun(0.25f);
            int other = 0;
            UIEventCallback otherEntry = new UIEventCallback(() => ++other);
            tween.AddFinishedCallback(() => tween.RemoveFinishedCallback(otherEntry));
            tween.AddFinishedCallback(otherEntry);
            Run(3);
            Assert.AreEqual(0, other, "removed from the running list before its turn");
            UITweenBase.Begin<RecordingTween>(tween.gameObject, 0.25f);
            Run(3);
            Assert.AreEqual(0, other);
            Assert.AreEqual(1, tween.onFinished.Count);
        }

        [Test]
        public void ToggleTurnsTheDirectionWithoutMoving()
        {
            RecordingTween tween = Begun(1);
            Run(2);
            tween.Toggle();
            Assert.AreEqual(0.25f, tween.GetFactor(), 1e-6f);
            Assert.AreEqual(UITweenBase.TweenDirection.Reverse, tween.GetDirection());
            Run(2);
            Assert.AreEqual(0, tween.GetFactor(), 1e-6f);
            tween.SetFactor(0);
            tween.Toggle();
            Assert.AreEqual(UITweenBase.TweenDirection.Forward, tween.GetDirection(), "at 0 it plays forward");
        }

        [Test]
        public void RewindGoesToTheStartingEndWithoutFiring()
        {
            RecordingTween tween = Begun(1);
            int ended = 0;
            tween.AddFinishedCallback(() => ++ended);
            Run(4);
            tween.Rewind();
            Assert.AreEqual(0, tween.GetFactor());
            Assert.AreEqual(0, tween.last);
            tween.SetFactor(0.5f);
            tween.PlayReverse();
            tween.Rewind();
            Assert.AreEqual(1, tween.GetFactor(), "reversed, the start is 1");
            Assert.AreEqual(1, tween.last);
            Assert.IsFalse(tween.finishes[tween.finishes.Count - 1]);
            Assert.AreEqual(0, ended);
        }
    }

    [TestFixture]
    public class UITweenBeginAndShapeTests : UIControlFixture
    {
        [Test]
        public void BeginReusesOnlyAGroupZeroTweenAndResetsItsRun()
        {
            GameObject go = Make("tweened", null);
            RecordingTween grouped = go.AddComponent<RecordingTween>();
            grouped.group = 3;
            RecordingTween added = UITweenBase.Begin<RecordingTween>(go, 2);
            Assert.AreNotSame(grouped, added, "a tween of another group is not reused");
            Assert.AreEqual(2, go.GetComponents<RecordingTween>().Length);
            Assert.AreSame(added, UITweenBase.Begin<RecordingTween>(go, 2), "the group-0 one is found after it");

            added.method = UITweenBase.TweenMethod.EaseOut;
            added.delay = 0.5f;
            added.useRealTime = false;
            added.steepEasing = true;
            added.loopStyle = UITweenBase.TweenStyle.PingPong;
            added.curve = AnimationCurve.Linear(0, 1, 1, 0);
            added.messageTarget = go;
            added.finishedMessage = "TweenEnded";
            added.SetFactor(0.6f);
            added.PlayReverse();
            added.enabled = false;
            UIEventCallback.Callback kept = () => { };
            added.AddFinishedCallback(kept);

            Assert.AreSame(added, UITweenBase.Begin<RecordingTween>(go, 4));
            Assert.IsTrue(added.enabled);
            Assert.AreEqual(0, added.GetFactor());
            Assert.AreEqual(4, added.duration);
            Assert.AreEqual(0.25f, added.GetSignedRate(), "forward again");
            Assert.AreEqual(UITweenBase.TweenStyle.Once, added.loopStyle);
            Assert.IsNull(added.messageTarget);
            Assert.IsNull(added.finishedMessage);
            Keyframe[] keys = added.curve.keys;
            Assert.AreEqual(2, keys.Length, "the default curve again");
            Assert.AreEqual(0, keys[0].value);
            Assert.AreEqual(1, keys[0].outSlope);
            Assert.AreEqual(1, keys[1].value);
            Assert.AreEqual(1, keys[1].inSlope);
            Assert.AreEqual(UITweenBase.TweenMethod.EaseOut, added.method);
            Assert.AreEqual(0.5f, added.delay);
            Assert.IsFalse(added.useRealTime);
            Assert.IsTrue(added.steepEasing);
            Assert.AreEqual(1, added.onFinished.Count, "the finished list stays");
        }

        [Test]
        public void BeginLogsTheObjectsPathWhenNoTweenCanBeAdded()
        {
            GameObject parent = Make("menu", null);
            GameObject go = Make("button", parent.transform);
            TestHost.BeginLogCapture();
            UITweenBase made = UITweenBase.Begin<UITweenBase>(go, 1);
            string[] logged = TestHost.EndLogCapture();
            Assert.IsNull(made);
            string all = string.Join("\n", logged);
            StringAssert.Contains("UITweenBase", all);
            StringAssert.Contains("menu/button", all);

            TestHost.BeginLogCapture();
            Assert.IsNull(UITweenBase.Begin<RecordingTween>(null, 1), "no object: no tween");
            Assert.AreEqual(1, TestHost.EndLogCapture().Length);
            Assert.IsNull(UISpringPosition.Begin(null, Vector3.zero, 10));
        }

        [Test]
        public void TheResetMessageCapturesBothEndsBeforeTheTweenStarts()
        {
            UIWidget widget = Add<UIWidget>("faded", null);
            widget.alpha = 0.4f;
            UIAlphaTween tween = widget.gameObject.AddComponent<UIAlphaTween>();
            widget.gameObject.SendMessage("Reset", SendMessageOptions.DontRequireReceiver);
            Assert.AreEqual(0.4f, tween.from, 1e-6f);
            Assert.AreEqual(0.4f, tween.to, 1e-6f);

            tween.to = 1;
            TestHost.DrivenFrameLoop(1, Frame);
            tween.gameObject.SendMessage("Reset", SendMessageOptions.DontRequireReceiver);
            Assert.AreEqual(1, tween.to, "a started tween keeps its ends");
        }

        // Samples one value through a tween with the given easing and no curve.
        static float Shaped(RecordingTween tween, UITweenBase.TweenMethod method, bool steep, float at)
        {
            tween.method = method;
            tween.steepEasing = steep;
            tween.Sample(at, false);
            return tween.last;
        }

        [Test]
        public void EasingsMatchTheirFormulas()
        {
            RecordingTween tween = Make("eased", null).AddComponent<RecordingTween>();
            tween.enabled = false;
            tween.curve = null;
            object[][] cases =
            {
                new object[] { UITweenBase.TweenMethod.Linear, false, 0.3f, 0.3f },
                new object[] { UITweenBase.TweenMethod.Linear, false, 1.7f, 1f },
                new object[] { UITweenBase.TweenMethod.EaseIn, false, 0.5f, 0.2928932f },
                new object[] { UITweenBase.TweenMethod.EaseIn, true, 0.5f, 0.0857864f },
                new object[] { UITweenBase.TweenMethod.EaseOut, false, 0.5f, 0.7071068f },
                new object[] { UITweenBase.TweenMethod.EaseOut, true, 0.5f, 0.9142136f },
                new object[] { UITweenBase.TweenMethod.EaseInOut, false, 0.25f, 0.25f - 1 / 6.2831855f },
                new object[] { UITweenBase.TweenMethod.EaseInOut, true, 0f, 0f },
                new object[] { UITweenBase.TweenMethod.EaseInOut, true, 0.5f, 0.5f },
                new object[] { UITweenBase.TweenMethod.EaseInOut, true, 1f, 1f },
                new object[] { UITweenBase.TweenMethod.EaseInOut, true, 0.25f, 0.0165057f },
                new object[] { UITweenBase.TweenMethod.BounceIn, false, 0.363635f, 1.0008f },
                new object[] { UITweenBase.TweenMethod.BounceIn, false, 0.363636f, 1f },
                new object[] { UITweenBase.TweenMethod.BounceIn, false, 0.5f, 0.765625f },
                new object[] { UITweenBase.TweenMethod.BounceOut, false, 0.5f, 0.234375f },
                new object[] { UITweenBase.TweenMethod.BounceOut, false, 1f, 1f },
            };
            foreach (object[] c in cases)
            {
                float got = Shaped(tween, (UITweenBase.TweenMethod)c[0], (bool)c[1], (float)c[2]);
                Assert.AreEqual((float)c[3], got, 1e-4f, c[0] + (((bool)c[1]) ? " steep" : "") + " at " + c[2]);
            }
            // Just below the second piece the first one's 7.5685 overshoots 1; at 0.363636 the second takes over.
            Assert.AreEqual(1.0008f, UITweenBase.Bounce(0.363635f), 1e-4f);
            Assert.AreEqual(1, UITweenBase.Bounce(0.363636f), 1e-4f);
            Assert.AreEqual(0.75f, UITweenBase.Bounce(0.545454f), 1e-4f);
        }

        [Test]
        public void TheDefaultCurveIsTheIdentityAndACurveMayLeaveTheRange()
        {
            RecordingTween tween = Make("curved", null).AddComponent<RecordingTween>();
            tween.enabled = false;
            tween.Sample(0.3f, false);
            Assert.AreEqual(0.3f, tween.last, 1e-4f);
            tween.curve = new AnimationCurve(new Keyframe(0, 0), new Keyframe(0.5f, 1.5f), new Keyframe(1, 1));
            tween.Sample(0.5f, false);
            Assert.AreEqual(1.5f, tween.last, 1e-4f);
        }

        [Test]
        public void AnOvershootingCurveOvershootsPositionButNotAlphaColourOrRotation()
        {
            AnimationCurve overshoot =
                new AnimationCurve(new Keyframe(0, 0), new Keyframe(0.5f, 1.5f), new Keyframe(1, 1));
            GameObject go = Make("overshot", null);
            UIWidget widget = go.AddComponent<UIWidget>();
            widget.alpha = 0;
            widget.color = new Color(0, 0, 0, 0);

            UITweenPosition position = UITweenPosition.Begin(go, 1, new Vector3(10, 0, 0));
            position.curve = overshoot;
            position.Sample(0.5f, false);
            Assert.AreEqual(15, go.transform.localPosition.x, 1e-3f);

            UIAlphaTween alpha = UIAlphaTween.Begin(go, 1, 1);
            alpha.curve = overshoot;
            alpha.Sample(0.5f, false);
            Assert.AreEqual(1, widget.alpha, "alpha clamps to its ends");

            UITweenColor color = UITweenColor.Begin(go, 1, new Color(1, 0, 0, 1));
            color.curve = overshoot;
            color.Sample(0.5f, false);
            Assert.AreEqual(1, widget.color.r);

            UITweenRotation rotation = UITweenRotation.Begin(go, 1, Quaternion.Euler(0, 0, 90));
            rotation.curve = overshoot;
            rotation.Sample(0.5f, false);
            Assert.AreEqual(90, go.transform.localEulerAngles.z, 1e-2f);
        }

        [Test]
        public void RotationInterpolatesEulerAnglesNotQuaternions()
        {
            GameObject go = Make("turned", null);
            UITweenRotation tween = UITweenRotation.Begin(go, 1, Quaternion.Euler(0, 0, 270));
            Assert.AreEqual(270, tween.to.z, 1e-2f);
            float[] expected = { 90, 180, 270 };
            for (int i = 0; i < 3; ++i)
            {
                tween.Sample((i + 1) / 3f, false);
                Quaternion want = Quaternion.Euler(0, 0, expected[i]);
                Assert.AreEqual(1, Mathf.Abs(Quaternion.Dot(want, go.transform.localRotation)), 1e-4f,
                    "through " + expected[i]);
            }
        }

        [Test]
        public void ABeginWithoutDurationAppliesTheEndAtOnceWithoutCompletion()
        {
            GameObject go = Make("instant", null);
            UIWidget widget = go.AddComponent<UIWidget>();
            int ended = 0;
            UITweenBase[] tweens =
            {
                UIAlphaTween.Begin(go, 0, 0.25f),
                UITweenColor.Begin(go, 0, new Color(0.5f, 0.5f, 0.5f, 0.25f)),
                UITweenPosition.Begin(go, 0, new Vector3(3, 4, 5)),
                UITweenRotation.Begin(go, -1, Quaternion.Euler(0, 0, 30)),
                UITweenScale.Begin(go, 0, new Vector3(2, 2, 2)),
            };
            foreach (UITweenBase tween in tweens)
            {
                Assert.IsFalse(tween.enabled, tween.GetType().Name);
                tween.AddFinishedCallback(() => ++ended);
            }
            Assert.AreEqual(new Color(0.5f, 0.5f, 0.5f, 0.25f), widget.color);
            Assert.AreEqual(new Vector3(3, 4, 5), go.transform.localPosition);
            Assert.AreEqual(30, go.transform.localEulerAngles.z, 1e-3f);
            Assert.AreEqual(new Vector3(2, 2, 2), go.transform.localScale);
            TestHost.DrivenFrameLoop(3, Frame);
            Assert.AreEqual(0, ended);
        }
    }

    [TestFixture]
    public class UITweenTargetTests : UIControlFixture
    {
        [Test]
        public void AlphaFindsElementThenSpriteThenMaterialThenAnElementBelow()
        {
            GameObject own = Make("widget", null);
            UIWidget widget = own.AddComponent<UIWidget>();
            UIAlphaTween.Begin(own, 0, 0.3f);
            Assert.AreEqual(0.3f, widget.alpha, 1e-6f);

            GameObject sprite = Make("sprite", null);
            SpriteRenderer spriteRenderer = sprite.AddComponent<SpriteRenderer>();
            UIAlphaTween.Begin(sprite, 0, 0.4f);
            Assert.AreEqual(0.4f, spriteRenderer.color.a, 1e-6f);
            Assert.AreEqual(1, spriteRenderer.color.r, "only the alpha changes");

            GameObject parent = Make("parent", null);
            UIPanel below = Add<UIPanel>("panel", parent.transform);
            UIAlphaTween tween = UIAlphaTween.Begin(parent, 0, 0.5f);
            Assert.AreEqual(0.5f, below.alpha, 1e-6f);
            Assert.AreEqual(0.5f, tween.alpha, 1e-6f);

            GameObject bare = Make("bare", null);
            UIAlphaTween none = UIAlphaTween.Begin(bare, 0, 0.5f);
            Assert.AreEqual(1, none.value, "nothing to fade reads 1");
            // Resolved once: a widget added later is not picked up.
            UIWidget late = bare.AddComponent<UIWidget>();
            none.value = 0.2f;
            Assert.AreEqual(1, late.alpha);
        }

        [Test]
        public void ColourOnALightSwitchesItOffBelowOneHundredth()
        {
            GameObject go = Make("lamp", null);
            Light lamp = go.AddComponent<Light>();
            UITweenColor tween = UITweenColor.Begin(go, 1, new Color(0.006f, 0.006f, 0.006f, 1));
            tween.from = Color.black;
            tween.Sample(0.5f, false);
            Assert.AreEqual(0.003f, lamp.color.r, 1e-6f);
            Assert.IsFalse(lamp.enabled, "0.009 in all is dark");
            tween.to = new Color(0.008f, 0.008f, 0.008f, 1);
            tween.Sample(0.5f, false);
            Assert.IsTrue(lamp.enabled, "0.012 in all is lit");

            GameObject bare = Make("bare", null);
            Assert.AreEqual(Color.black, UITweenColor.Begin(bare, 1, Color.red).value, "nothing to tint reads black");
        }

        [Test]
        public void AnAnchoredWidgetMovesByWholePixelsThroughItsAnchorsAndKeepsItsDepth()
        {
            UIPanel panel = Add<UIPanel>("panel", null);
            UIWidget target = Add<UIWidget>("target", panel.transform);
            UIWidget widget = Add<UIWidget>("anchored", panel.transform);
            widget.transform.localPosition = new Vector3(0, 0, 5);
            widget.anchorLeft.targetTransform = target.transform;
            widget.anchorRight.targetTransform = target.transform;
            widget.anchorBottom.targetTransform = target.transform;
            widget.anchorTop.targetTransform = target.transform;
            TestHost.DrivenFrameLoop(1, Frame);
            Vector3 start = widget.transform.localPosition;
            int left = widget.anchorLeft.pixelOffset, bottom = widget.anchorBottom.pixelOffset;

            UITweenPosition tween = UITweenPosition.Begin(widget.gameObject, 1, start + new Vector3(10.4f, 20.6f, 99));
            tween.Sample(1, false);
            Vector3 moved = widget.transform.localPosition;
            Assert.AreEqual(start.x + 10, moved.x, 1e-3f);
            Assert.AreEqual(start.y + 21, moved.y, 1e-3f);
            Assert.AreEqual(start.z, moved.z, "z is never applied");
            Assert.AreEqual(left + 10, widget.anchorLeft.pixelOffset);
            Assert.AreEqual(bottom + 21, widget.anchorBottom.pixelOffset);
            tween.enabled = false;
            TestHost.DrivenFrameLoop(1, Frame);
            Assert.AreEqual(start.x + 10, widget.transform.localPosition.x, 1e-3f, "the anchors hold it there");

            UITweenPosition world = UITweenPosition.Begin(widget.gameObject, 0, new Vector3(1, 2, 3), true);
            Assert.IsTrue(world.worldSpace);
            Assert.AreEqual(new Vector3(1, 2, 3), widget.transform.position, "world space writes directly");
        }
    }
}
