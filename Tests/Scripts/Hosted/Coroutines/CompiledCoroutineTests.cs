using System;
using System.Collections;
using System.Collections.Generic;
using NerraEngine;
using Nerra.Tests.Host;
using NUnit.Framework;

namespace Nerra.Tests.GameScripts.Coroutines
{
    // A behaviour for coroutines to run on.
    public class CoroutineProbe : MonoBehaviour
    {
    }

    // An enumerator that counts how often it was disposed.
    public sealed class CountedSteps : IEnumerable, IEnumerator, IDisposable
    {
        readonly object[] steps;
        int index = -1;
        public int disposed;

        public CountedSteps(params object[] steps)
        {
            this.steps = steps;
        }

        public IEnumerator GetEnumerator() { return this; }
        public object Current { get { return steps[index]; } }
        public bool MoveNext() { return ++index < steps.Length; }
        public void Reset() { index = -1; }
        public void Dispose() { ++disposed; }
    }

    // What the compiler makes of iterators and lambdas, run by the engine's scheduler.
    public class CompiledCoroutineTests
    {
        readonly List<string> trace = new List<string>();
        CoroutineProbe probe;

        [SetUp]
        public void MakeProbe()
        {
            trace.Clear();
            probe = (CoroutineProbe)TestHost.AddScriptObject("Probe", typeof(CoroutineProbe)).GetComponent(typeof(CoroutineProbe));
        }

        [TearDown]
        public void DropProbe()
        {
            NerraEngine.Object.DestroyImmediate(probe.gameObject);
        }

        IEnumerator Steps(int waits)
        {
            trace.Add("first");
            for (int i = 1; i <= waits; ++i)
            {
                yield return null;
                trace.Add("after wait " + i);
            }
        }

        IEnumerator Throwing()
        {
            trace.Add("first");
            yield return null;
            trace.Add("throws");
            throw new InvalidOperationException("step failed");
        }

        IEnumerator Outer()
        {
            trace.Add("outer");
            yield return Steps(0);
            trace.Add("outer again");
        }

        IEnumerator Looping(IEnumerable steps)
        {
            foreach (object step in steps)
                yield return step;
        }

        IEnumerator Waiting(Coroutine handle, string name)
        {
            yield return handle;
            trace.Add(name + " resumed");
        }

        [Test]
        public void TheFirstStepRunsInsideTheStartCall()
        {
            IEnumerator routine = Steps(0);
            Assert.IsEmpty(trace, "the start method runs nothing");
            Assert.IsNull(probe.StartCoroutine_Auto(routine), "ended in its first step");
            CollectionAssert.AreEqual(new[] { "first" }, trace);

            Assert.IsNotNull(probe.StartCoroutine_Auto(Steps(2)));
            TestHost.DrivenFrameLoop(3, 0.1f);
            CollectionAssert.AreEqual(new[] { "first", "first", "after wait 1", "after wait 2" }, trace);
            Assert.AreEqual(0, TestHost.ActiveCoroutineCount(probe));
        }

        [Test]
        public void AStepsExceptionFinishesTheCoroutine()
        {
            TestHost.BeginLogCapture();
            probe.StartCoroutine_Auto(Throwing());
            TestHost.DrivenFrameLoop(3, 0.1f);
            string[] log = TestHost.EndLogCapture();
            CollectionAssert.AreEqual(new[] { "first", "throws" }, trace);
            Assert.AreEqual(0, TestHost.ActiveCoroutineCount(probe));
            Assert.IsTrue(Array.Exists(log, line => line.Contains("step failed")), string.Join("\n", log));
        }

        [Test]
        public void AYieldedCoroutineObjectOnlyWaitsAFrame()
        {
            probe.StartCoroutine_Auto(Outer());
            CollectionAssert.AreEqual(new[] { "outer" }, trace);
            TestHost.DrivenFrameLoop(1, 0.1f);
            CollectionAssert.AreEqual(new[] { "outer", "outer again" }, trace, "the yielded object never ran");
        }

        [Test]
        public void TheEnumeratorProtocolOfAnIterator()
        {
            IEnumerator finished = Steps(1);
            Assert.IsTrue(finished.MoveNext());
            Assert.IsNull(finished.Current);
            Assert.IsFalse(finished.MoveNext());
            Assert.IsFalse(finished.MoveNext(), "after the end");
            CollectionAssert.AreEqual(new[] { "first", "after wait 1" }, trace);
            Assert.Throws<NotSupportedException>(() => finished.Reset());

            CountedSteps steps = new CountedSteps("a", "b", "c");
            IEnumerator looping = Looping(steps);
            Assert.IsTrue(looping.MoveNext());
            Assert.AreEqual("a", looping.Current);
            ((IDisposable)looping).Dispose();
            Assert.AreEqual(1, steps.disposed, "leaving the loop disposes its enumerator");
            Assert.IsFalse(looping.MoveNext(), "a disposed coroutine is finished");
            ((IDisposable)looping).Dispose();
            Assert.AreEqual(1, steps.disposed, "a finished coroutine disposes nothing");

            CountedSteps ran = new CountedSteps("x");
            IEnumerator toEnd = Looping(ran);
            while (toEnd.MoveNext())
            {
            }
            Assert.AreEqual(1, ran.disposed);
            ((IDisposable)toEnd).Dispose();
            Assert.AreEqual(1, ran.disposed);
        }

        [Test]
        public void OnlyOneCoroutineMayWaitForAHandle()
        {
            Coroutine handle = probe.StartCoroutine_Auto(Steps(2));
            probe.StartCoroutine_Auto(Waiting(handle, "one"));
            TestHost.BeginLogCapture();
            probe.StartCoroutine_Auto(Waiting(handle, "two"));
            string[] log = TestHost.EndLogCapture();
            CollectionAssert.AreEqual(new[] { "Another coroutine is already waiting for this coroutine!\n" +
                "Currently only one coroutine can wait for another coroutine!" }, log);
            TestHost.DrivenFrameLoop(3, 0.1f);
            Assert.AreEqual(1, trace.FindAll(line => line == "one resumed").Count);
        }

        static Func<int> NotCapturing()
        {
            return () => 7;
        }

        [Test]
        public void LambdasCacheWhenTheyCaptureNothingAndShareWhatTheyCapture()
        {
            Assert.AreSame(NotCapturing(), NotCapturing(), "a lambda that captures nothing is one cached delegate");
            int seen = 1;
            Func<int> captured = () => seen;
            seen = 5;
            Assert.AreEqual(5, captured(), "the callback reads the variable as it is when it runs");
            Action bump = () => seen++;
            bump();
            Assert.AreEqual(6, seen);
            Assert.AreNotSame(captured, (Func<int>)(() => seen));
        }
    }
}
