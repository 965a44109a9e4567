using System.Collections.Generic;
using NerraEngine;
using Nerra.Tests.Host;
using NUnit.Framework;

namespace Nerra.Tests.Scripts.Hosted.UI
{
    [TestFixture]
    public class UIAnimationTriggerTests : UIControlFixture
    {
        Transform moved;
        UIAnimationTrigger trigger;

        // A trigger whose child slides from x 0 to 1 in one second.
        UIAnimationTrigger MakeTrigger(UIAnimationTrigger.Trigger when)
        {
            GameObject go = Make("triggered", null);
            moved = Make("Child", go.transform).transform;
            Animation animation = go.AddComponent<Animation>();
            AnimationClip clip = new AnimationClip();
            clip.name = "slide";
            clip.SetCurve("Child", typeof(Transform), "localPosition.x", AnimationCurve.Linear(0, 0, 1, 1));
            animation.AddClip(clip, "slide");
            UIAnimationTrigger made = go.AddComponent<UIAnimationTrigger>();
            made.clipName = "slide";
            made.trigger = when;
            TestHost.DrivenFrameLoop(1, Frame);
            return made;
        }

        [Test]
        public void ADualStateTriggerPlaysOncePerDirection()
        {
            trigger = MakeTrigger(UIAnimationTrigger.Trigger.OnPress);
            Assert.AreSame(trigger.GetComponent<Animation>(), trigger.targetAnimation, "found in the children");
            Assert.IsFalse(trigger.targetAnimation.enabled, "it does not play by itself");
            int finished = 0;
            UIEventCallback.Add(trigger.onFinished, () => ++finished);
            GameObject go = trigger.gameObject;
            Send(go, "NotifyPress", true);
            TestHost.DrivenFrameLoop(10, Frame);
            Assert.AreEqual(0.5f, moved.localPosition.x, 0.06f, "half way");
            TestHost.DrivenFrameLoop(12, Frame);
            Assert.AreEqual(1, moved.localPosition.x, 1e-4f);
            Assert.AreEqual(1, finished, "once per play");
            Send(go, "NotifyPress", true);
            TestHost.DrivenFrameLoop(4, Frame);
            Assert.AreEqual(1, moved.localPosition.x, 1e-4f, "a second press does not play it again");
            TestHost.DrivenFrameLoop(20, Frame);
            Assert.AreEqual(1, finished);

            Send(go, "NotifyPress", false);
            TestHost.DrivenFrameLoop(4, Frame);
            Assert.AreEqual(0.8f, moved.localPosition.x, 0.06f, "the release plays it backward");
            TestHost.DrivenFrameLoop(20, Frame);
            Assert.AreEqual(2, finished);
        }

        [Test]
        public void PressesFromNoPointerAreIgnored()
        {
            trigger = MakeTrigger(UIAnimationTrigger.Trigger.OnPress);
            UICamera.currentPointerId = -100;
            Send(trigger.gameObject, "NotifyPress", true);
            TestHost.DrivenFrameLoop(4, Frame);
            Assert.AreEqual(0, moved.localPosition.x);
        }

        [Test]
        public void OnPressTrueIgnoresTheRelease()
        {
            trigger = MakeTrigger(UIAnimationTrigger.Trigger.OnPressTrue);
            GameObject go = trigger.gameObject;
            Send(go, "NotifyPress", false);
            TestHost.DrivenFrameLoop(4, Frame);
            Assert.AreEqual(0, moved.localPosition.x, "a release does not play");
            Send(go, "NotifyPress", true);
            TestHost.DrivenFrameLoop(4, Frame);
            Assert.AreEqual(0.2f, moved.localPosition.x, 0.06f);
        }

        [Test]
        public void AToggleTriggerFollowsTheCheckControl()
        {
            GameObject go = Make("toggling", null);
            moved = Make("Child", go.transform).transform;
            Animation animation = go.AddComponent<Animation>();
            AnimationClip clip = new AnimationClip();
            clip.name = "slide";
            clip.SetCurve("Child", typeof(Transform), "localPosition.x", AnimationCurve.Linear(0, 0, 1, 1));
            animation.AddClip(clip, "slide");
            UICheckControl check = go.AddComponent<UICheckControl>();
            trigger = go.AddComponent<UIAnimationTrigger>();
            trigger.clipName = "slide";
            trigger.trigger = UIAnimationTrigger.Trigger.OnToggleTrue;
            TestHost.DrivenFrameLoop(1, Frame);
            check.value = true;
            TestHost.DrivenFrameLoop(4, Frame);
            Assert.AreEqual(0.2f, moved.localPosition.x, 0.06f);
            trigger.enabled = false;
            Assert.AreEqual(0, check.onStateChange.Count, "removed on disable");
        }
    }

    [TestFixture]
    public class UITweenTriggerTests : UIControlFixture
    {
        UITweenPosition AddTween(GameObject go, float seconds, int group)
        {
            UITweenPosition tween = go.AddComponent<UITweenPosition>();
            tween.from = Vector3.zero;
            tween.to = new Vector3(10, 0, 0);
            tween.duration = seconds;
            tween.group = group;
            tween.enabled = false;
            return tween;
        }

        [Test]
        public void TheFinishedListRunsOnceAfterTheLastTween()
        {
            GameObject go = Make("tweened", null);
            GameObject[] parts = { Make("a", go.transform), Make("b", go.transform), Make("c", go.transform) };
            UITweenPosition[] tweens =
            {
                AddTween(parts[0], 0.1f, 2), AddTween(parts[1], 0.2f, 2), AddTween(parts[2], 0.3f, 2),
            };
            UITweenPosition other = AddTween(go, 0.1f, 5);
            UITweenTrigger trigger = go.AddComponent<UITweenTrigger>();
            trigger.tweenGroup = 2;
            trigger.includeChildren = true;
            int finished = 0;
            UIEventCallback.Add(trigger.onFinished, () => ++finished);
            TestHost.DrivenFrameLoop(1, Frame);
            Send(go, "NotifyClick", null);
            Assert.IsTrue(tweens[0].enabled);
            Assert.IsFalse(other.enabled, "another group stays");
            // Play steps each tween at once and their first frame runs their start update too.
            TestHost.DrivenFrameLoop(3, Frame);
            Assert.IsFalse(tweens[1].enabled);
            Assert.IsTrue(tweens[2].enabled);
            Assert.AreEqual(0, finished, "not before the third");
            TestHost.DrivenFrameLoop(2, Frame);
            Assert.IsFalse(tweens[2].enabled);
            Assert.AreEqual(1, finished);
            Assert.AreEqual(new Vector3(10, 0, 0), parts[2].transform.localPosition);
            TestHost.DrivenFrameLoop(4, Frame);
            Assert.AreEqual(1, finished, "once");
        }

        [Test]
        public void AnInactiveTargetIsPlayedOnlyWhenAskedToActivateIt()
        {
            GameObject go = Make("trigger", null);
            GameObject target = Make("target", null);
            UITweenPosition tween = AddTween(target, 0.1f, 0);
            target.SetActive(false);
            UITweenTrigger trigger = go.AddComponent<UITweenTrigger>();
            trigger.animatedTarget = target;
            trigger.trigger = UIAnimationTrigger.Trigger.OnPressTrue;
            TestHost.DrivenFrameLoop(1, Frame);
            Send(go, "NotifyPress", true);
            Assert.IsFalse(target.activeSelf, "left inactive");
            Assert.IsFalse(tween.enabled);

            trigger.ifDisabledOnPlay = 1;
            Send(go, "NotifyPress", false);
            Assert.IsFalse(target.activeSelf, "OnPressTrue ignores the release");
            Send(go, "NotifyPress", true);
            Assert.IsTrue(target.activeSelf, "activated");
            Assert.IsTrue(tween.enabled, "and played");
        }

        [Test]
        public void TheTargetIsDeactivatedWhenTheTweensEndInTheGivenDirection()
        {
            GameObject go = Make("trigger", null);
            GameObject target = Make("target", null);
            UITweenPosition tween = AddTween(target, 0.1f, 0);
            UITweenTrigger trigger = go.AddComponent<UITweenTrigger>();
            trigger.animatedTarget = target;
            trigger.trigger = UIAnimationTrigger.Trigger.OnHover;
            trigger.disableWhenFinished = -1;
            TestHost.DrivenFrameLoop(1, Frame);
            UICamera.currentScheme = UIInputScheme.Mouse;
            Send(go, "NotifyHover", true);
            TestHost.DrivenFrameLoop(4, Frame);
            Assert.IsTrue(target.activeSelf, "forward does not deactivate");
            Send(go, "NotifyHover", false);
            Assert.AreEqual(UITweenBase.TweenDirection.Reverse, tween.GetDirection());
            TestHost.DrivenFrameLoop(4, Frame);
            Assert.IsFalse(target.activeSelf, "reverse ended: deactivated");
        }
    }

    [TestFixture]
    public class UIKeyNavigatorTests : UIControlFixture
    {
        [SetUp]
        public void NoStrays()
        {
            UIKeyNavigator.list.Clear();
        }

        [TearDown]
        public void ReleaseKeys()
        {
            TestInput.Reset();
        }

        UIKeyNavigator At(string name, float x, float y)
        {
            GameObject go = Make(name, null);
            go.transform.position = new Vector3(x, y, 0);
            return go.AddComponent<UIKeyNavigator>();
        }

        [Test]
        public void FortyFiveDegreesIsInsideTheConeAndFortySixIsNot()
        {
            UIKeyNavigator from = At("from", 0, 0);
            float at45 = 45 * 0.0174532924f;
            float at46 = 46 * 0.0174532924f;
            UIKeyNavigator inside = At("45", 10 * Mathf.Sin(at45), 10 * Mathf.Cos(at45));
            Assert.AreSame(inside.gameObject, from.GetUp());
            inside.enabled = false;
            At("46", 10 * Mathf.Sin(at46), 10 * Mathf.Cos(at46));
            Assert.IsNull(from.GetUp());
        }

        [Test]
        public void EqualDistancesGoToTheLaterEntryAndRowsCountHalf()
        {
            UIKeyNavigator from = At("from", 0, 0);
            At("first", 10, 5);
            UIKeyNavigator second = At("second", 10, -5);
            Assert.AreSame(second.gameObject, from.GetRight(), "ties: the later one");
            UIKeyNavigator row = At("same row, further", 14, 0);
            Assert.AreSame(row.gameObject, from.GetRight(), "14 x 14 beats 10 x 10 + (2 x 5)^2");
            UIPushButton button = row.gameObject.AddComponent<UIPushButton>();
            button.isEnabled = false;
            Assert.AreSame(second.gameObject, from.GetRight(), "disabled buttons are skipped");
        }

        [Test]
        public void ExplicitNeighboursAndConstraints()
        {
            UseInputCamera();
            UIKeyNavigator from = At("from", 0, 0);
            UIKeyNavigator right = At("right", 10, 0);
            GameObject chosen = Make("chosen", null);
            from.constraint = UIKeyNavigator.Constraint.Explicit;
            Send(from.gameObject, "NotifyKey", KeyCode.RightArrow);
            EndFrame();
            Assert.IsNull(UICamera.selectedObject, "explicit without a neighbour: nothing");
            from.onRight = chosen;
            Send(from.gameObject, "NotifyKey", KeyCode.RightArrow);
            EndFrame();
            Assert.AreSame(chosen, UICamera.selectedObject);
            chosen.SetActive(false);
            from.constraint = UIKeyNavigator.Constraint.Horizontal;
            Send(from.gameObject, "NotifyKey", KeyCode.RightArrow);
            EndFrame();
            Assert.AreSame(right.gameObject, UICamera.selectedObject, "an inactive neighbour gives way to the search");
            At("up", 0, 10);
            Assert.IsNull(from.GetUp(), "horizontal: no automatic up");
            from.onClick = chosen;
            chosen.SetActive(true);
            Send(from.gameObject, "NotifyClick", null);
            EndFrame();
            Assert.AreSame(chosen, UICamera.selectedObject, "the click selects its object");
        }

        [Test]
        public void TabWalksRightFirstAndShiftTabLeftFirst()
        {
            UseInputCamera();
            UIKeyNavigator from = At("from", 0, 0);
            UIKeyNavigator left = At("left", -10, 0);
            UIKeyNavigator down = At("down", 0, -10);
            Send(from.gameObject, "NotifyKey", KeyCode.Tab);
            EndFrame();
            Assert.AreSame(down.gameObject, UICamera.selectedObject, "no right neighbour: down");
            UIKeyNavigator right = At("right", 10, 0);
            Send(from.gameObject, "NotifyKey", KeyCode.Tab);
            EndFrame();
            Assert.AreSame(right.gameObject, UICamera.selectedObject);
            TestInput.SetKey((int)KeyCode.LeftShift, true);
            Send(from.gameObject, "NotifyKey", KeyCode.Tab);
            EndFrame();
            Assert.AreSame(left.gameObject, UICamera.selectedObject);
            left.enabled = false;
            UIKeyNavigator up = At("up", 0, 10);
            Send(from.gameObject, "NotifyKey", KeyCode.Tab);
            EndFrame();
            Assert.AreSame(up.gameObject, UICamera.selectedObject, "then up");
        }

        [Test]
        public void AStartingSelectionTakesTheControllerScheme()
        {
            UseInputCamera();
            GameObject go = Make("first", null);
            go.SetActive(false);
            UIKeyNavigator navigator = go.AddComponent<UIKeyNavigator>();
            navigator.startsSelected = true;
            go.SetActive(true);
            EndFrame();
            Assert.AreSame(go, UICamera.selectedObject);
            Assert.AreEqual(UIInputScheme.Controller, UICamera.currentScheme);
        }

        [Test]
        public void TheOlderNavigationConvertsEachPairOnItsOwn()
        {
            GameObject go = Make("old", null);
            go.SetActive(false);
            UILegacyKeyNavigation old = go.AddComponent<UILegacyKeyNavigation>();
            GameObject keptLeft = Make("kept left", null);
            Transform legacyLeft = Make("legacy left", null).transform;
            Transform legacyUp = Make("legacy up", null).transform;
            old.onLeft = keptLeft;
            old.legacyLeft = legacyLeft;
            old.legacyUp = legacyUp;
            go.SetActive(true);
            Assert.AreSame(keptLeft, old.onLeft);
            Assert.AreSame(legacyLeft, old.legacyLeft, "a set pair keeps its older reference");
            Assert.AreSame(legacyUp.gameObject, old.onUp);
            Assert.IsNull(old.legacyUp);
            Assert.AreNotEqual(-1, UIKeyNavigator.list.IndexOf(old), "and the navigator's own enable ran");
        }
    }

    [TestFixture]
    public class UIPressReactionTests : UIControlFixture
    {
        [Test]
        public void TheOffsetFollowsPressAndReleaseAndSnapsBackOnDisable()
        {
            GameObject go = Make("button", null);
            Transform image = Make("image", go.transform).transform;
            image.localPosition = new Vector3(5, 5, 0);
            UIPressOffset offset = go.AddComponent<UIPressOffset>();
            offset.animatedTarget = image;
            UICamera.currentScheme = UIInputScheme.Mouse;
            UICamera.hoveredObject = go;
            Send(go, "NotifyPress", true);
            // Two frames and the new tween's start update: three quarters of the time, eased in and out.
            Frames(0.1f);
            Assert.AreEqual(5 + 2 * (0.75f + 1 / 6.2831855f), image.localPosition.x, 0.01f, "eased in and out");
            Frames(0.1f);
            Assert.AreEqual(new Vector3(7, 3, 0), image.localPosition);
            Assert.AreEqual(UITweenBase.TweenMethod.EaseInOut, image.GetComponent<UITweenPosition>().method);

            Send(go, "NotifyPress", false);
            Frames(0.25f);
            Assert.AreEqual(new Vector3(5, 5, 0), image.localPosition, "over the object: the hover offset, zero");

            Send(go, "NotifyPress", true);
            Frames(0.05f);
            offset.enabled = false;
            Assert.AreEqual(new Vector3(5, 5, 0), image.localPosition, "exactly at rest");
            Assert.IsFalse(image.GetComponent<UITweenPosition>().enabled);
        }

        [Test]
        public void ThePressedRotationTurnsAboutTheTargetsOwnAxis()
        {
            GameObject go = Make("turned", null);
            go.transform.localRotation = Quaternion.Euler(0, 90, 0);
            UIPressRotation rotation = go.AddComponent<UIPressRotation>();
            rotation.pressedRotation = new Vector3(0, 0, 10);
            PointAt(go, go);
            Send(go, "NotifyPress", true);
            Frames(0.25f);
            Quaternion expected = Quaternion.Euler(0, 90, 0) * Quaternion.Euler(0, 0, 10);
            Assert.AreEqual(1, Mathf.Abs(Quaternion.Dot(expected, go.transform.localRotation)), 1e-5f);
            Vector3 forward = go.transform.forward;
            Assert.AreEqual(1, forward.x, 1e-5f, "still facing its own way");
        }

        [Test]
        public void ScalesAreTakenOfTheRestNotOfEachOther()
        {
            GameObject go = Make("scaled", null);
            go.transform.localScale = new Vector3(2, 4, 1);
            go.AddComponent<UIPressScale>();
            UICamera.currentScheme = UIInputScheme.Mouse;
            UICamera.hoveredObject = go;
            Send(go, "NotifyHover", true);
            Frames(0.25f);
            Assert.AreEqual(new Vector3(2.2f, 4.4f, 1.1f).x, go.transform.localScale.x, 1e-5f);
            Send(go, "NotifyPress", true);
            Frames(0.25f);
            Assert.AreEqual(2.1f, go.transform.localScale.x, 1e-5f, "1.05 of the rest, not of the hover scale");
            Assert.AreEqual(4.2f, go.transform.localScale.y, 1e-5f);

            UICamera.currentScheme = UIInputScheme.Touch;
            Send(go, "NotifySelect", true);
            Frames(0.25f);
            Assert.AreEqual(2.1f, go.transform.localScale.x, 1e-5f, "a touch selection does nothing");
            Send(go, "NotifySelect", false);
            Frames(0.25f);
            Assert.AreEqual(new Vector3(2, 4, 1), go.transform.localScale, "a deselection returns to rest");
        }
    }

    [TestFixture]
    public class UIMessageSenderTests : UIControlFixture
    {
        [Test]
        public void OnReleaseSendsOnceOnTheRelease()
        {
            GameObject go = Make("sender", null);
            NamedMessageRecorder heard = go.AddComponent<NamedMessageRecorder>();
            UIMessageSender sender = go.AddComponent<UIMessageSender>();
            sender.functionName = "Got";
            sender.trigger = UIMessageSender.Trigger.OnRelease;
            Send(go, "NotifyPress", true);
            Assert.AreEqual(0, heard.count);
            Send(go, "NotifyPress", false);
            Assert.AreEqual(1, heard.count);
            Assert.AreSame(go, heard.from);
            Assert.AreSame(go, sender.target, "the target is kept");
            sender.functionName = "NoSuchMethod";
            TestHost.BeginLogCapture();
            Send(go, "NotifyPress", false);
            Assert.IsEmpty(TestHost.EndLogCapture(), "no receiver is required");
        }

        [Test]
        public void ChildrenAreReachedOnlyWhenActive()
        {
            GameObject go = Make("sender", null);
            GameObject target = Make("target", null);
            GameObject awake = Make("awake", target.transform);
            GameObject asleep = Make("asleep", target.transform);
            NamedMessageRecorder top = target.AddComponent<NamedMessageRecorder>();
            NamedMessageRecorder shown = awake.AddComponent<NamedMessageRecorder>();
            NamedMessageRecorder hidden = asleep.AddComponent<NamedMessageRecorder>();
            asleep.SetActive(false);
            UIMessageSender sender = go.AddComponent<UIMessageSender>();
            sender.target = target;
            sender.functionName = "Got";
            sender.includeChildren = true;
            Send(go, "NotifyClick", null);
            Assert.AreEqual(1, top.count);
            Assert.AreEqual(1, shown.count);
            Assert.AreEqual(0, hidden.count);
        }

        [Test]
        public void AnEmptyNameSendsNothingAndLeavesTheTargetEmpty()
        {
            GameObject go = Make("sender", null);
            NamedMessageRecorder heard = go.AddComponent<NamedMessageRecorder>();
            UIMessageSender sender = go.AddComponent<UIMessageSender>();
            sender.functionName = "";
            Send(go, "NotifyClick", null);
            Assert.IsNull(sender.target);
            Assert.AreEqual(0, heard.count);
        }
    }

    public class NamedMessageRecorder : MonoBehaviour
    {
        public int count;
        public GameObject from;

        public void Got(GameObject sender)
        {
            ++count;
            from = sender;
        }
    }
}
