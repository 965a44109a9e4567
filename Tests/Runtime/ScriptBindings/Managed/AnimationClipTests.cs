using System;
using System.Collections;
using System.Collections.Generic;
using System.Linq;
using NerraEngine;
using Nerra.Tests.Host;
using NUnit.Framework;

namespace Nerra.Tests.ScriptBindings
{
    // A script type no behaviour was ever made of.
    public class NeverAttached : MonoBehaviour { }

    public class CurveTarget : MonoBehaviour { }

    public class AnimationClipTests
    {
        static AnimationCurve Keys(params float[] timesAndValues)
        {
            AnimationCurve curve = new AnimationCurve();
            for (int i = 0; i < timesAndValues.Length; i += 2)
                curve.AddKey(new Keyframe(timesAndValues[i], timesAndValues[i + 1]));
            return curve;
        }

        [Test]
        public void AScriptBuildsALegacyClipWithTransformAndFloatCurves()
        {
            AnimationClip clip = new AnimationClip();
            clip.SetCurve("", typeof(Transform), "localPosition.y", Keys(0, 1, 1, 2));
            clip.SetCurve("", typeof(Transform), "m_LocalPosition.x", Keys(0, 5, 1, 6));
            clip.SetCurve("Arm", typeof(Transform), "localRotation.w", Keys(0, 1));
            clip.SetCurve("Arm", typeof(Transform), "m_Enabled", Keys(0, 1));
            CollectionAssert.AreEqual(new[]
            {
                "rotation 'Arm' 0=(0,0,0,1)",
                "position '' 0=(5,1,0) 1=(6,2,0)",
                "float 'Arm' m_Enabled class 4 script none 0=1",
            }, TestAnimation.Describe(clip));
            Assert.AreEqual(0f, clip.startTime);
            Assert.AreEqual(1f, clip.stopTime);
            Assert.AreEqual(1f, clip.length);

            clip.SetCurve("", typeof(Transform), "localPosition", null);
            clip.SetCurve("Arm", typeof(Transform), "m_Enabled", null);
            CollectionAssert.AreEqual(new[] { "rotation 'Arm' 0=(0,0,0,1)" }, TestAnimation.Describe(clip));
            clip.ClearCurves();
            Assert.IsEmpty(TestAnimation.Describe(clip));
        }

        [Test]
        public void RefusedCurvesAreLoggedAndChangeNothing()
        {
            AnimationClip clip = new AnimationClip();
            clip.SetCurve("", typeof(Transform), "localScale.x", Keys(0, 2));
            var cases = new[]
            {
                new { type = typeof(Transform), property = "m_LocalRotation.q", curve = Keys(0, 1),
                    error = "Can't assign curve because m_LocalRotation.q is not a valid Transform property.",
                    left = new[] { "rotation 'Hand'", "scale '' 0=(2,0,0)" } },
                new { type = typeof(Transform), property = "localScale.x", curve = (AnimationCurve)null,
                    error = "Can't remove individual scale animation curve localScale.x you must remove the entire " +
                        "animation curve with m_LocalScale.", left = new[] { "rotation 'Hand'", "scale '' 0=(2,0,0)" } },
                new { type = typeof(string), property = "Length", curve = Keys(0, 1),
                    error = "Can't assign curve because the type does not inherit from Component.",
                    left = new[] { "rotation 'Hand'", "scale '' 0=(2,0,0)" } },
                new { type = typeof(NeverAttached), property = "speed", curve = Keys(0, 1),
                    error = "The script class couldn't be found", left = new[] { "rotation 'Hand'", "scale '' 0=(2,0,0)" } },
            };
            foreach (var c in cases)
            {
                // The path differs only for the rotation, so that the record left behind shows.
                string path = c.property == "m_LocalRotation.q" ? "Hand" : "";
                string[] log = Logged.During(() => clip.SetCurve(path, c.type, c.property, c.curve));
                CollectionAssert.AreEqual(new[] { c.error }, log, c.property);
                CollectionAssert.AreEqual(c.left, TestAnimation.Describe(clip), c.property);
            }

            AnimationClip generic = new AnimationClip();
            TestAnimation.SetAnimationType(generic, 2);
            string[] refused = Logged.During(() => generic.SetCurve("", typeof(Transform), "localPosition.x", Keys(0, 1)));
            CollectionAssert.AreEqual(new[] { "Can't use AnimationClip::SetCurve at Runtime on non Legacy AnimationClips" },
                refused);
            Assert.IsEmpty(TestAnimation.Describe(generic));

            Assert.AreEqual("(null)", Assert.Throws<NullReferenceException>(
                () => clip.SetCurve("", null, "localPosition.x", Keys(0, 1))).Message);
        }

        [Test]
        public void ScriptCurvesNameTheirScript()
        {
            GameObject holder = TestHost.AddScriptObject("CurveTarget", typeof(CurveTarget));
            AnimationClip clip = new AnimationClip();
            clip.SetCurve("", typeof(CurveTarget), "speed", Keys(0, 3));
            CollectionAssert.AreEqual(new[] { "float '' speed class 114 script set 0=3" }, TestAnimation.Describe(clip));
            NerraEngine.Object.DestroyImmediate(holder);
        }

        [Test]
        public void ClipSettingsAndEventsWithoutRecords()
        {
            AnimationClip clip = new AnimationClip();
            Assert.AreEqual(60f, clip.frameRate);
            clip.frameRate = 30;
            Assert.AreEqual(30f, clip.frameRate);
            Assert.AreEqual(WrapMode.Default, clip.wrapMode);
            clip.wrapMode = (WrapMode)3;
            Assert.AreEqual(3, (int)clip.wrapMode);
            clip.localBounds = new Bounds(new Vector3(1, 2, 3), new Vector3(2, 2, 2));
            Assert.AreEqual(new Vector3(1, 2, 3), clip.localBounds.center);

            // No script call makes an event record.
            Assert.AreEqual("(null)", Assert.Throws<NullReferenceException>(() => clip.AddEvent(new AnimationEvent())).Message);
            Assert.AreEqual("(null)", Assert.Throws<NullReferenceException>(() => clip.AddEvent(null)).Message);
            Assert.IsEmpty(TestAnimation.Describe(clip));

            NerraEngine.Object.DestroyImmediate(clip);
            Assert.Throws<NullReferenceException>(() => clip.ClearCurves());
        }
    }

    public enum Gait { Walk = 0, Run = 3 }

    public class EventReceiver : MonoBehaviour
    {
        public static List<string> Calls = new List<string>();
        public static AnimationEvent Kept;
        public static AnimationClip AddTo;

        void Mark(string data) { Calls.Add(data); }
        void OnFloat(float value) { Calls.Add("float " + value); }
        void OnInt(int value) { Calls.Add("int " + value); }
        void OnString(string value) { Calls.Add("string " + value); }
        void OnGait(Gait value) { Calls.Add("enum " + value); }
        void OnObject(NerraEngine.Object value) { Calls.Add("object " + (value == null ? "null" : value.name)); }
        void OnGameObject(GameObject value) { Calls.Add("gameObject " + (value == null ? "null" : value.name)); }
        void OnDouble(double value) { Calls.Add("double"); }
        void OnTwo(int a, int b) { Calls.Add("two"); }
        void Plain() { Calls.Add("plain " + name); }
        void Hit() { Calls.Add("hit " + GetType().Name); }

        void OnEvent(AnimationEvent value)
        {
            Kept = value;
            Calls.Add("event");
            // The record is reachable while the handler runs.
            AddTo.AddEvent(value);
        }

        void DestroyNow() { NerraEngine.Object.DestroyImmediate(gameObject); Calls.Add("destroy asked"); }

        IEnumerator Routine()
        {
            Calls.Add("routine start");
            yield return null;
            Calls.Add("routine resumed");
        }
    }

    public class ThrowingReceiver : MonoBehaviour
    {
        void Hit() { throw new InvalidOperationException("thrown by the handler"); }
    }

    public class AnimationEventTests
    {
        GameObject holder;

        [SetUp]
        public void MakeHolder()
        {
            EventReceiver.Calls.Clear();
            EventReceiver.Kept = null;
            holder = TestHost.AddScriptObject("Receiver", typeof(EventReceiver));
        }

        [TearDown]
        public void DestroyHolder()
        {
            if (holder != null)
                NerraEngine.Object.DestroyImmediate(holder);
        }

        static AnimationClip MarkClip()
        {
            AnimationClip clip = new AnimationClip();
            foreach (float time in new[] { 1.0f, 0.5f, 0.2f, 0.0f })
                TestAnimation.AddEvent(clip, time, "Mark", time.ToString(), 0, 0, null);
            return clip;
        }

        [Test]
        public void EventsBetweenTwoClipTimesFireOncePerPass()
        {
            var cases = new[]
            {
                new { steps = new[] { 0f, 0.5f }, fired = "0 0.2 0.5" },
                new { steps = new[] { 0.25f, 0.5f }, fired = "0.5" },
                new { steps = new[] { 0.5f, 0.5f }, fired = "" },
                // Wrapped: past 0.8, then up to and including 0.2.
                new { steps = new[] { 0.8f, 0.2f }, fired = "1 0 0.2" },
                new { steps = new[] { 0.8f, 0.2f, 0.5f }, fired = "1 0 0.2 0.5" },
                // A step that wraps onto 0 leaves the event at 0 to the next step.
                new { steps = new[] { 0.8f, 0f, 0.5f }, fired = "1 0 0.2 0.5" },
                new { steps = new[] { 0f, 1f, 0.5f }, fired = "0 0.2 0.5 1 0 0.2 0.5" },
            };
            AnimationClip clip = MarkClip();
            foreach (var c in cases)
            {
                EventReceiver.Calls.Clear();
                for (int i = 0; i + 1 < c.steps.Length; ++i)
                    TestAnimation.FireEvents(clip, c.steps[i], c.steps[i + 1], holder);
                Assert.AreEqual(c.fired, string.Join(" ", EventReceiver.Calls.ToArray()), string.Join(" ", c.steps.Select(
                    s => s.ToString()).ToArray()));
            }

            holder.SetActive(false);
            EventReceiver.Calls.Clear();
            TestAnimation.FireEvents(clip, 0, 1, holder);
            Assert.IsEmpty(EventReceiver.Calls);
        }

        [Test]
        public void TheArgumentFollowsTheParameterKind()
        {
            AnimationClip clip = new AnimationClip();
            EventReceiver.AddTo = clip;
            string[] methods = { "Plain", "OnFloat", "OnInt", "OnString", "OnGait", "OnObject", "OnGameObject", "OnEvent",
                "OnDouble", "OnTwo", "Missing" };
            for (int i = 0; i < methods.Length; ++i)
                TestAnimation.AddEvent(clip, 0.1f * (i + 1), methods[i], "text", 2.5f, 3, holder);
            string[] log = Logged.During(() => TestAnimation.FireEvents(clip, 0.05f, 1.15f, holder));
            CollectionAssert.AreEqual(new[]
            {
                "plain Receiver", "float 2.5", "int 3", "string text", "enum Run", "object Receiver", "gameObject Receiver",
                "event",
            }, EventReceiver.Calls);
            string note = "\nThe function must have either 0 or 1 parameters and the parameter can only be: string, float, " +
                "int, enum, Object and AnimationEvent.";
            CollectionAssert.AreEqual(new[]
            {
                "Failed to call AnimationEvent OnDouble of class EventReceiver." + note,
                "Failed to call AnimationEvent OnTwo of class EventReceiver." + note,
            }, log);

            // The handler's AddEvent copied the record it was given; afterwards the kept object reaches nothing.
            Assert.AreEqual(methods.Length + 1, TestAnimation.Describe(clip).Length);
            Assert.IsNotNull(EventReceiver.Kept);
            Assert.AreEqual("(null)", Assert.Throws<NullReferenceException>(() => clip.AddEvent(EventReceiver.Kept)).Message);
        }

        [Test]
        public void EveryBehaviourIsCalledEvenAfterOneThrows()
        {
            GameObject pair = TestHost.AddScriptObject("Pair", typeof(ThrowingReceiver));
            pair.AddComponent<EventReceiver>();
            AnimationClip clip = new AnimationClip();
            TestAnimation.AddEvent(clip, 0.5f, "Hit", "", 0, 0, null);
            string[] log = Logged.During(() => TestAnimation.FireEvents(clip, 0, 1, pair));
            CollectionAssert.AreEqual(new[] { "hit EventReceiver" }, EventReceiver.Calls);
            Assert.AreEqual(1, log.Count(line => line.Contains("thrown by the handler")), string.Join("\n", log));
            NerraEngine.Object.DestroyImmediate(pair);
        }

        [Test]
        public void HandlersCannotDestroyAtOnceAndCoroutinesResumeLater()
        {
            AnimationClip clip = new AnimationClip();
            TestAnimation.AddEvent(clip, 0.25f, "DestroyNow", "", 0, 0, null);
            TestAnimation.AddEvent(clip, 0.5f, "Routine", "", 0, 0, null);
            string[] log = Logged.During(() => TestAnimation.FireEvents(clip, 0.1f, 1, holder));
            Assert.IsTrue(log.Any(line => line.StartsWith("Destroying GameObjects immediately is not permitted")),
                string.Join("\n", log));
            Assert.IsTrue(holder != null, "the game object survives");
            CollectionAssert.AreEqual(new[] { "destroy asked", "routine start" }, EventReceiver.Calls);
            Assert.AreEqual(1, TestHost.ActiveCoroutineCount(holder.GetComponent<EventReceiver>()));

            TestHost.DrivenFrameLoop(1, 0.02f);
            CollectionAssert.AreEqual(new[] { "destroy asked", "routine start", "routine resumed" }, EventReceiver.Calls);

            // Outside a handler the immediate destruction is allowed again.
            NerraEngine.Object.DestroyImmediate(holder);
            Assert.IsTrue(holder == null);
            holder = null;
        }
    }
}
