using System;
using System.Linq;
using System.Reflection;
using NerraEngine;
using Nerra.Tests.Host;
using NUnit.Framework;

namespace Nerra.Tests.ScriptBindings
{
    public class AnimationCurveTests
    {
        static string Times(AnimationCurve curve)
        {
            return string.Join(" ", curve.keys.Select(k => k.time.ToString("R")).ToArray());
        }

        static object CallPrivate(object target, string name, params object[] arguments)
        {
            MethodInfo method = typeof(AnimationCurve).GetMethod(name, BindingFlags.Instance | BindingFlags.NonPublic);
            try
            {
                return method.Invoke(target, arguments);
            }
            catch (TargetInvocationException e)
            {
                throw e.InnerException;
            }
        }

        [Test]
        public void WrapModesReadAsLoopPingPongOrClampForever()
        {
            AnimationCurve curve = new AnimationCurve();
            Assert.AreEqual(WrapMode.ClampForever, curve.preWrapMode);
            Assert.AreEqual(WrapMode.ClampForever, curve.postWrapMode);
            var cases = new[]
            {
                new { written = 2, read = WrapMode.Loop }, new { written = 4, read = WrapMode.PingPong },
                new { written = 3, read = WrapMode.ClampForever }, new { written = 0, read = WrapMode.ClampForever },
                new { written = 1, read = WrapMode.ClampForever }, new { written = 8, read = WrapMode.ClampForever },
            };
            foreach (var c in cases)
            {
                curve.preWrapMode = (WrapMode)c.written;
                curve.postWrapMode = (WrapMode)c.written;
                Assert.AreEqual(c.read, curve.preWrapMode, "pre " + c.written);
                Assert.AreEqual(c.read, curve.postWrapMode, "post " + c.written);
            }
        }

        [Test]
        public void KeysAreSortedAndAddedKeysSmoothed()
        {
            AnimationCurve curve = new AnimationCurve(new Keyframe(2, 2), new Keyframe(0, 0));
            Assert.AreEqual("0 2", Times(curve));
            curve.keys = new[] { new Keyframe(3, 0), new Keyframe(2, 2), new Keyframe(0, 0) };
            Assert.AreEqual("0 2 3", Times(curve));
            curve.keys = null;
            Assert.AreEqual(0, curve.length);

            curve.keys = new[] { new Keyframe(0, 0), new Keyframe(2, 2) };
            Assert.AreEqual(1, curve.AddKey(1, 5));
            float[] slopes = curve.keys.Select(k => k.outSlope).ToArray();
            CollectionAssert.AreEqual(new[] { 5f, 1f, -3f }, slopes);
            Assert.AreEqual(1f, curve[1].inSlope);

            // A key at an existing time changes nothing.
            Assert.AreEqual(-1, curve.AddKey(1, 9));
            Assert.AreEqual(-1, curve.AddKey(new Keyframe(2, 7)));
            Assert.AreEqual(3, curve.length);
            Assert.AreEqual(5f, curve[1].value);
            Assert.AreEqual(2f, curve[2].value);
            Assert.AreEqual(3, curve.AddKey(new Keyframe(4, 1)));
            Assert.AreEqual(5f, curve.Evaluate(1));
        }

        [Test]
        public void MovesRemovalsAndSmoothing()
        {
            AnimationCurve curve = new AnimationCurve(new Keyframe(0, 0), new Keyframe(1, 10), new Keyframe(2, 20));
            Assert.AreEqual(2, curve.MoveKey(0, new Keyframe(3, 30)));
            Assert.AreEqual("1 2 3", Times(curve));
            // Onto the exact time of the last key: refused, and the moved key stays where it was.
            Assert.AreEqual(-1, curve.MoveKey(0, new Keyframe(3, 99)));
            Assert.AreEqual("1 2 3", Times(curve));
            Assert.AreEqual(10f, curve[0].value);
            curve.RemoveKey(1);
            Assert.AreEqual("1 3", Times(curve));
            curve.AddKey(new Keyframe(2, 0));
            curve.SmoothTangents(1, 1);
            Assert.AreEqual(-10f, curve[1].inSlope);
        }

        [Test]
        public void IndexChecksComeBeforeAndAfterTheHandleCheck()
        {
            AnimationCurve curve = new AnimationCurve(new Keyframe(0, 0), new Keyframe(1, 1));
            var operations = new[]
            {
                new { name = "MoveKey", call = (Action<AnimationCurve, int>)((c, i) => c.MoveKey(i, new Keyframe(5, 5))) },
                new { name = "RemoveKey", call = (Action<AnimationCurve, int>)((c, i) => c.RemoveKey(i)) },
                new { name = "SmoothTangents", call = (Action<AnimationCurve, int>)((c, i) => c.SmoothTangents(i, 0)) },
                new { name = "GetKey", call = (Action<AnimationCurve, int>)((c, i) => { Keyframe k = c[i]; }) },
            };
            AnimationCurve released = new AnimationCurve();
            CallPrivate(released, "Cleanup");
            foreach (var op in operations)
            {
                var below = Assert.Throws<IndexOutOfRangeException>(() => op.call(curve, -1), op.name);
                Assert.AreEqual(op.name, below.Message);
                var above = Assert.Throws<IndexOutOfRangeException>(() => op.call(curve, 2), op.name);
                Assert.AreEqual(op.name, above.Message);
                // A negative index is refused before the released handle is noticed.
                Assert.Throws<IndexOutOfRangeException>(() => op.call(released, -1), op.name);
                var handle = Assert.Throws<NullReferenceException>(() => op.call(released, 0), op.name);
                Assert.AreEqual("GetRef", handle.Message);
            }
            Assert.AreEqual("GetRef", Assert.Throws<NullReferenceException>(() => { int n = released.length; }).Message);
            // Releasing twice is harmless.
            CallPrivate(released, "Cleanup");
            Assert.AreEqual("0 1", Times(curve));
        }

        [Test]
        public void LinearAndEaseInOut()
        {
            AnimationCurve line = AnimationCurve.Linear(1, 2, 3, 6);
            Assert.AreEqual(2, line.length);
            Assert.AreEqual(0f, line[0].inSlope);
            Assert.AreEqual(2f, line[0].outSlope);
            Assert.AreEqual(2f, line[1].inSlope);
            Assert.AreEqual(0f, line[1].outSlope);
            Assert.AreEqual(4f, line.Evaluate(2), 1e-5f);

            AnimationCurve ease = AnimationCurve.EaseInOut(0, 0, 1, 1);
            Assert.AreEqual(0f, ease[0].outSlope);
            Assert.AreEqual(0f, ease[1].inSlope);
            Assert.AreEqual(0.5f, ease.Evaluate(0.5f), 1e-5f);

            AnimationCurve flat = AnimationCurve.Linear(1, 0, 1, 1);
            Assert.IsTrue(float.IsInfinity(flat[0].outSlope) || float.IsNaN(flat[0].outSlope));
        }
    }
}
