using System.Collections.Generic;
using NerraEngine;
using Nerra.Tests.Host;
using NUnit.Framework;

namespace Nerra.Tests.Scripts.Hosted.UI
{
    [TestFixture]
    public class UICheckControlTests : UIControlFixture
    {
        readonly List<string> heard = new List<string>();

        [SetUp]
        public void ClearHeard()
        {
            heard.Clear();
            UICheckControl.announcing = null;
        }

        UICheckControl MakeCheck(string name, int group, bool initial)
        {
            GameObject go = Make(name, null);
            GameObject mark = Make(name + " mark", go.transform);
            UICheckControl control = go.AddComponent<UICheckControl>();
            control.checkMarkWidget = mark.AddComponent<UIWidget>();
            control.radioGroup = group;
            control.initialState = initial;
            UIEventCallback.Add(control.onStateChange, () =>
                heard.Add(UICheckControl.announcing.name + " " + UICheckControl.announcing.value));
            return control;
        }

        [Test]
        public void ARadioGroupKeepsOneChecked()
        {
            UICheckControl first = MakeCheck("first", 1, false);
            UICheckControl second = MakeCheck("second", 1, true);
            UICheckControl third = MakeCheck("third", 1, false);
            UICheckControl other = MakeCheck("other group", 2, true);
            TestHost.DrivenFrameLoop(1, Frame);
            CollectionAssert.AreEquivalent(new[] { "first False", "second True", "third False", "other group True" }, heard,
                "the start announces each starting state once");
            Assert.AreSame(second, UICheckControl.GetActiveInGroup(1));
            Assert.AreEqual(1, second.checkMarkWidget.alpha, "set at once at the start");
            Assert.AreEqual(0, first.checkMarkWidget.alpha);

            heard.Clear();
            Send(third.gameObject, "NotifyClick", null);
            Assert.IsTrue(third.value);
            Assert.IsFalse(second.value);
            Assert.IsFalse(first.value);
            Assert.IsTrue(other.value, "another group is left alone");
            CollectionAssert.AreEqual(new[] { "second False", "third True" }, heard);

            Send(third.gameObject, "NotifyClick", null);
            Assert.IsTrue(third.value, "a checked radio is not unchecked directly");
            Assert.AreSame(third, UICheckControl.GetActiveInGroup(1));

            third.allowNoneChecked = true;
            Send(third.gameObject, "NotifyClick", null);
            Assert.IsFalse(third.value);
            Assert.IsNull(UICheckControl.GetActiveInGroup(1));

            third.enabled = false;
            Send(third.gameObject, "NotifyClick", null);
            Assert.IsFalse(third.value, "a disabled control ignores clicks");
            Assert.AreEqual(-1, UICheckControl.list.IndexOf(third), "and left the list");
        }

        [Test]
        public void ANestedChangeIsNotAnnouncedButStillShown()
        {
            UICheckControl outer = MakeCheck("outer", 0, false);
            UICheckControl inner = MakeCheck("inner", 0, false);
            inner.instantVisuals = true;
            TestHost.DrivenFrameLoop(1, Frame);
            UIEventCallback.Add(outer.onStateChange, () => inner.value = true);
            heard.Clear();
            outer.value = true;
            Assert.IsTrue(inner.value);
            Assert.AreEqual(1, inner.checkMarkWidget.alpha);
            CollectionAssert.AreEqual(new[] { "outer True" }, heard);
            Assert.IsNull(UICheckControl.announcing);
        }

        [Test]
        public void TheCheckmarkFadesOverItsTimeOnlyWhenTheControlIsActive()
        {
            UICheckControl active = MakeCheck("active", 0, false);
            UICheckControl hidden = MakeCheck("hidden", 0, false);
            GameObject mark = hidden.checkMarkWidget.gameObject;
            mark.transform.parent = null;
            TestHost.DrivenFrameLoop(1, Frame);
            hidden.gameObject.SetActive(false);
            hidden.value = true;
            Assert.AreEqual(1, hidden.checkMarkWidget.alpha, "at once");

            // The fade's first frame runs its start update too: two thirds of 0.15 s.
            active.value = true;
            TestHost.DrivenFrameLoop(1, Frame);
            Assert.AreEqual(2 / 3f, active.checkMarkWidget.alpha, 0.01f, "not at once");
            TestHost.DrivenFrameLoop(2, Frame);
            Assert.AreEqual(1, active.checkMarkWidget.alpha, "after 0.15 s");
            NerraEngine.Object.DestroyImmediate(mark);
        }

        [Test]
        public void BeforeTheStartOnlyTheStartingStateIsKept()
        {
            UICheckControl control = MakeCheck("early", 0, false);
            control.value = true;
            Assert.IsTrue(control.initialState);
            Assert.IsEmpty(heard);
            control.Set(false);
            Assert.IsFalse(control.isChecked);
            Assert.AreEqual(0, control.checkMarkWidget.alpha);

            control.legacyStartsChecked = true;
            TestHost.DrivenFrameLoop(1, Frame);
            Assert.IsTrue(control.value, "the older flag becomes the starting state");
            Assert.IsFalse(control.legacyStartsChecked);
            CollectionAssert.AreEqual(new[] { "early True" }, heard);
        }

        [Test]
        public void WithoutAUsableListTheOlderMessageCarriesTheState()
        {
            GameObject go = Make("messaging", null);
            UICheckControl control = go.AddComponent<UICheckControl>();
            GameObject receiver = Make("receiver", null);
            CheckMessageReceiver got = receiver.AddComponent<CheckMessageReceiver>();
            control.messageTarget = receiver;
            control.messageName = "Heard";
            TestHost.DrivenFrameLoop(1, Frame);
            control.value = true;
            CollectionAssert.AreEqual(new[] { false, true }, got.states);
            control.messageName = "NoSuchMethod";
            TestHost.BeginLogCapture();
            control.value = false;
            Assert.IsEmpty(TestHost.EndLogCapture(), "no receiver is required");
        }

        [Test]
        public void TheCheckmarkAnimationPlaysBackwardOnUncheck()
        {
            UICheckControl control = MakeCheck("animated", 0, true);
            GameObject mark = control.checkMarkWidget.gameObject;
            Animation animation = mark.AddComponent<Animation>();
            AnimationClip clip = new AnimationClip();
            clip.name = "slide";
            clip.SetCurve("", typeof(Transform), "localPosition.x", AnimationCurve.Linear(0, 0, 1, 1));
            animation.AddClip(clip, "slide");
            animation.clip = clip;
            control.checkMarkAnimation = animation;
            TestHost.DrivenFrameLoop(1, Frame);
            Assert.AreEqual(1, mark.transform.localPosition.x, 1e-4f, "the start finishes it at once");

            control.value = false;
            TestHost.DrivenFrameLoop(2, Frame);
            Assert.AreEqual(0.9f, mark.transform.localPosition.x, 0.02f, "backward on real time");
            TestHost.DrivenFrameLoop(20, Frame);
            Assert.AreEqual(0, mark.transform.localPosition.x, 1e-4f);
            control.value = true;
            TestHost.DrivenFrameLoop(4, Frame);
            Assert.AreEqual(0.2f, mark.transform.localPosition.x, 0.02f, "forward again");
        }

        [Test]
        public void TheActivatorActsOnlyWhileEnabled()
        {
            UICheckControl control = MakeCheck("activating", 0, false);
            GameObject shown = Make("shown when checked", null);
            GameObject hiddenWhenChecked = Make("hidden when checked", null);
            UICheckActivator activator = control.gameObject.AddComponent<UICheckActivator>();
            activator.activateWhenChecked.Add(shown);
            activator.activateWhenChecked.Add(null);
            activator.deactivateWhenChecked.Add(hiddenWhenChecked);
            TestHost.DrivenFrameLoop(1, Frame);
            Assert.IsFalse(shown.activeSelf, "the start's announcement");
            Assert.IsTrue(hiddenWhenChecked.activeSelf);

            activator.enabled = false;
            control.value = true;
            Assert.IsFalse(shown.activeSelf, "a disabled activator ignores the change");
            activator.enabled = true;
            control.value = false;
            control.value = true;
            Assert.IsTrue(shown.activeSelf);
            Assert.IsFalse(hiddenWhenChecked.activeSelf);
            control.value = false;
            Assert.IsFalse(shown.activeSelf);
            Assert.IsTrue(hiddenWhenChecked.activeSelf);
        }

        [Test]
        public void TheEnablerTakesItsOlderTargetIntoItsLists()
        {
            GameObject go = Make("enabling", null);
            UICheckControl control = go.AddComponent<UICheckControl>();
            GameObject other = Make("switched", null);
            UIWidget switched = other.AddComponent<UIWidget>();
            UICheckEnabler enabler = go.AddComponent<UICheckEnabler>();
            Assert.AreEqual(0, enabler.disableWhenChecked.Count, "Awake ran before the target was set");
            NerraEngine.Object.DestroyImmediate(enabler);
            go.SetActive(false);
            enabler = go.AddComponent<UICheckEnabler>();
            enabler.legacyTarget = switched;
            enabler.legacyInverse = true;
            go.SetActive(true);
            CollectionAssert.AreEqual(new[] { switched }, enabler.disableWhenChecked);
            TestHost.DrivenFrameLoop(1, Frame);
            control.value = true;
            Assert.IsFalse(switched.enabled);
            control.value = false;
            Assert.IsTrue(switched.enabled);
        }
    }

    public class CheckMessageReceiver : MonoBehaviour
    {
        public readonly List<bool> states = new List<bool>();

        public void Heard(bool state)
        {
            states.Add(state);
        }
    }
}
