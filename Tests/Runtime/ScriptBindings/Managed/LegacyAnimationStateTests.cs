using System.Collections.Generic;
using NerraEngine;
using Nerra.Tests.Host;
using NUnit.Framework;

namespace Nerra.Tests.ScriptBindings
{
    public class LegacyEventReceiver : MonoBehaviour
    {
        public static List<string> Calls = new List<string>();
        public static System.Action<GameObject, string> OnMark;

        void Mark(string data)
        {
            Calls.Add(data);
            if (OnMark != null)
                OnMark(gameObject, data);
        }
    }

    public class AnimatedFields : MonoBehaviour
    {
        public float speed;
        public bool running;
    }

    public class LegacyAnimationStateTests
    {
        GameObject holder;

        [SetUp]
        public void MakeHolder()
        {
            LegacyEventReceiver.Calls.Clear();
            LegacyEventReceiver.OnMark = null;
            holder = TestHost.AddScriptObject("Legacy", typeof(LegacyEventReceiver));
        }

        [TearDown]
        public void DestroyHolder()
        {
            LegacyEventReceiver.OnMark = null;
            if (holder != null)
                NerraEngine.Object.DestroyImmediate(holder);
        }

        // A clip of range (0, 1) with a "Mark" event at each time, its data the time.
        static AnimationClip Clip(params float[] times)
        {
            AnimationClip clip = new AnimationClip();
            AnimationCurve curve = new AnimationCurve();
            curve.AddKey(new Keyframe(0, 0));
            curve.AddKey(new Keyframe(1, 1));
            clip.SetCurve("", typeof(Transform), "localPosition.y", curve);
            foreach (float time in times)
                TestAnimation.AddEvent(clip, time, "Mark", time.ToString(), 0, 0, null);
            return clip;
        }

        string Run(AnimationClip clip, int wrapMode, params double[] steps)
        {
            LegacyEventReceiver.Calls.Clear();
            double now = TestAnimation.PlayLegacy(holder, clip, wrapMode);
            foreach (double step in steps)
            {
                now += step;
                TestAnimation.UpdateLegacy(holder, now);
            }
            return string.Join(" ", LegacyEventReceiver.Calls.ToArray());
        }

        [Test]
        public void EventsFireAsTheStateTimeAdvances()
        {
            // From 0 the event at 0 fires on the first moving update.
            Assert.AreEqual("0", Run(Clip(0, 0.5f), 2, 0.25));
            NerraEngine.Object.DestroyImmediate(holder);
            holder = TestHost.AddScriptObject("Legacy", typeof(LegacyEventReceiver));
            // Looping over the end: up to the end, then from the start; the end and start events once each.
            Assert.AreEqual("0 0.5 1 0", Run(Clip(0, 0.5f, 1), 2, 0.75, 0.5));
            NerraEngine.Object.DestroyImmediate(holder);
            holder = TestHost.AddScriptObject("Legacy", typeof(LegacyEventReceiver));
            // Ping-pong turning at the end fires the end event once, then the earlier ones on the way back.
            Assert.AreEqual("0.25 1 0.25", Run(Clip(0.25f, 1), 4, 0.5, 0.75, 0.5));
        }

        [Test]
        public void AHandlerThatSetsTheTimeEndsTheFiring()
        {
            LegacyEventReceiver.OnMark = (target, data) => { if (data == "0.2") TestAnimation.SetLegacyTime(target, 0.7); };
            double now = TestAnimation.PlayLegacy(holder, Clip(0.2f, 0.4f, 0.8f), 2);
            TestAnimation.UpdateLegacy(holder, now + 0.5);
            CollectionAssert.AreEqual(new[] { "0.2" }, LegacyEventReceiver.Calls);
            // The next update seeks from the new time.
            TestAnimation.UpdateLegacy(holder, now + 0.7);
            CollectionAssert.AreEqual(new[] { "0.2", "0.8" }, LegacyEventReceiver.Calls);
        }

        [Test]
        public void AHandlerThatNegatesTheSpeedFiresThePreviousEventNext()
        {
            LegacyEventReceiver.OnMark = (target, data) => { if (data == "0.4") TestAnimation.SetLegacySpeed(target, -1); };
            double now = TestAnimation.PlayLegacy(holder, Clip(0.2f, 0.4f, 0.8f), 2);
            TestAnimation.UpdateLegacy(holder, now + 0.5);
            CollectionAssert.AreEqual(new[] { "0.2", "0.4" }, LegacyEventReceiver.Calls);
            Assert.AreEqual(0.4, TestAnimation.GetLegacyTime(holder), 1e-6);
            LegacyEventReceiver.OnMark = null;
            TestAnimation.UpdateLegacy(holder, now + 0.8);
            CollectionAssert.AreEqual(new[] { "0.2", "0.4", "0.2" }, LegacyEventReceiver.Calls);
        }

        [Test]
        public void AnInactiveGameObjectGetsNothingAndItsStatesStop()
        {
            AnimationClip clip = Clip(0.2f, 0.6f);
            double now = TestAnimation.PlayLegacy(holder, clip, 2);
            holder.SetActive(false);
            TestAnimation.UpdateLegacy(holder, now + 0.4);
            Assert.IsEmpty(LegacyEventReceiver.Calls);
            // Deactivation stopped the Animation's states: active again, nothing fires until a state plays.
            holder.SetActive(true);
            TestAnimation.UpdateLegacy(holder, now + 0.8);
            Assert.IsEmpty(LegacyEventReceiver.Calls);
            now = TestAnimation.PlayLegacy(holder, clip, 2);
            TestAnimation.UpdateLegacy(holder, now + 0.4);
            CollectionAssert.AreEqual(new[] { "0.2" }, LegacyEventReceiver.Calls);
        }

        [Test]
        public void ScriptFieldsBindInsideTheScriptInstance()
        {
            GameObject root = new GameObject("Root");
            GameObject child = TestHost.AddScriptObject("Child", typeof(AnimatedFields));
            child.transform.parent = root.transform;
            AnimatedFields fields = child.GetComponent<AnimatedFields>();
            Assert.AreEqual(5, TestAnimation.SetBoundScriptFloat(root, "Child", fields, "speed", 2.5f));
            Assert.AreEqual(2.5f, fields.speed);
            Assert.AreEqual(6, TestAnimation.SetBoundScriptFloat(root, "Child", fields, "running", 0.0011f));
            Assert.IsTrue(fields.running);
            Assert.AreEqual(6, TestAnimation.SetBoundScriptFloat(root, "Child", fields, "running", 0.001f));
            Assert.IsFalse(fields.running);
            Assert.AreEqual(0, TestAnimation.SetBoundScriptFloat(root, "Child", fields, "missing", 1));
            Assert.AreEqual(0, TestAnimation.SetBoundScriptFloat(root, "Nobody", fields, "speed", 1));
            NerraEngine.Object.DestroyImmediate(root);
        }
    }
}
