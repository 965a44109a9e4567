using System;
using System.Collections.Generic;
using System.Threading;
using Nerra.Tests.Host;
using Nerra.Tests.Scripts.Hosted.Harness;
using NerraEngine;
using NUnit.Framework;

namespace Nerra.Tests.Scripts.Hosted.GameContent
{
    // The main-thread queue drained by the start-up's ThreadPooling component (level 0's start-up object),
    // frames driven on the scripted clock.
    [TestFixture]
    public class ThreadPoolingTests
    {
        const float Frame = 0.2f;
        static readonly TimeSpan Patience = TimeSpan.FromMinutes(2);

        static int s_LambdaRuns;

        [SetUp]
        public void OneDrainAndAnEmptyQueue()
        {
            Assert.IsTrue(AppBootstrap.RootObject != null, "the start-up stored its object");
            Assert.AreEqual(1, NerraEngine.Object.FindObjectsOfType(typeof(ThreadPooling)).Length, "one drain");
            Assert.AreEqual(1, GameSpeedManager.Speed);
            // Whatever an earlier test left with a short delay has run.
            TestHost.DrivenFrameLoop(2, 1.0f);
        }

        static void WaitFor(Func<bool> condition, string what)
        {
            DateTime end = DateTime.UtcNow + Patience;
            while (!condition())
            {
                if (DateTime.UtcNow > end)
                    Assert.Fail("gave up waiting: " + what);
                Thread.Sleep(1);
            }
        }

        [Test]
        public void ABackgroundStepRunsOnAPoolThreadAndItsContinuationOnTheMainThread()
        {
            int main = Thread.CurrentThread.ManagedThreadId;
            int pool = -1, continuation = -1;
            bool poolThread = false;
            ManualResetEvent queued = new ManualResetEvent(false);
            int before = ThreadPooling.BackgroundCount;
            ThreadPooling.RunAsync(() =>
            {
                pool = Thread.CurrentThread.ManagedThreadId;
                poolThread = Thread.CurrentThread.IsThreadPoolThread;
                ThreadPooling.QueueOnMainThread(() => continuation = Thread.CurrentThread.ManagedThreadId, 0.0f, true);
                queued.Set();
            });
            Assert.IsTrue(queued.WaitOne(Patience));
            WaitFor(() => ThreadPooling.BackgroundCount == before, "the count back");
            Assert.AreNotEqual(main, pool);
            Assert.IsTrue(poolThread);
            Assert.AreEqual(-1, continuation, "not before a drain");
            TestHost.DrivenFrameLoop(1, Frame);
            Assert.AreEqual(main, continuation);
            Assert.AreEqual(0, ThreadPooling.BackgroundCount);
        }

        static void QueueTheSameLambda()
        {
            ThreadPooling.QueueOnMainThread(() => ++s_LambdaRuns, 0.0f, true);
        }

        [Test]
        public void AnEqualActionIsQueuedOnce()
        {
            List<string> runs = new List<string>();
            Action same = () => runs.Add("same");
            ThreadPooling.QueueOnMainThread(same, 0.0f, true);
            ThreadPooling.QueueOnMainThread(same, 5.0f, false);
            s_LambdaRuns = 0;
            QueueTheSameLambda();
            QueueTheSameLambda();
            for (int i = 0; i < 2; ++i)
            {
                string text = "closure " + i;
                ThreadPooling.QueueOnMainThread(() => runs.Add(text), 0.0f, true);
            }
            TestHost.DrivenFrameLoop(1, Frame);
            CollectionAssert.AreEqual(new[] { "same", "closure 0", "closure 1" }, runs);
            Assert.AreEqual(1, s_LambdaRuns, "a lambda capturing nothing is one delegate");

            // Out of the queue once run: the same delegate is queued again.
            ThreadPooling.QueueOnMainThread(same, 0.0f, true);
            TestHost.DrivenFrameLoop(1, Frame);
            Assert.AreEqual(4, runs.Count);
        }

        [Test]
        public void DelaysCountEngineTimeOrGameTime()
        {
            List<int> runs = new List<int>();
            int drains = 0;
            ThreadPooling.QueueOnMainThread(() => runs.Add(drains), 0.5f, true);
            for (drains = 1; drains <= 4; ++drains)
                TestHost.DrivenFrameLoop(1, Frame);
            CollectionAssert.AreEqual(new[] { 3 }, runs, "0.2 + 0.2 + 0.2 reaches 0.5 in the third drain");

            runs.Clear();
            GameSpeedManager.SetSpeed(0.0f);
            try
            {
                ThreadPooling.QueueOnMainThread(() => runs.Add(-1), 0.1f, false);
                ThreadPooling.QueueOnMainThread(() => runs.Add(drains), 0.0f, false);
                ThreadPooling.QueueOnMainThread(() => runs.Add(-2), float.NaN, true);
                for (drains = 1; drains <= 20; ++drains)
                    TestHost.DrivenFrameLoop(1, Frame);
                CollectionAssert.AreEqual(new[] { 1 }, runs, "at speed 0 only the delay 0 passes; NaN never");
            }
            finally
            {
                GameSpeedManager.SetSpeed(1.0f);
            }
            TestHost.DrivenFrameLoop(1, Frame);
            CollectionAssert.AreEqual(new[] { 1, -1 }, runs, "game time moves again");
        }

        [Test]
        public void AFailingBackgroundStepIsDroppedQuietly()
        {
            List<string> runs = new List<string>();
            ThreadPooling.QueueOnMainThread(() => runs.Add("waiting"), 0.0f, true);
            int before = ThreadPooling.BackgroundCount;
            ManualResetEvent thrown = new ManualResetEvent(false);
            string[] reports = TestLog.Captured(delegate
            {
                ThreadPooling.RunAsync(() =>
                {
                    thrown.Set();
                    throw new InvalidOperationException("background failure");
                });
                Assert.IsTrue(thrown.WaitOne(Patience));
                WaitFor(() => ThreadPooling.BackgroundCount == before, "the count back");
            });
            CollectionAssert.IsEmpty(reports);
            TestHost.DrivenFrameLoop(1, Frame);
            CollectionAssert.AreEqual(new[] { "waiting" }, runs, "the queue is untouched");
        }

        [Test]
        public void AFailingActionIsLoggedAndTheOthersOfItsDrainRun()
        {
            List<string> runs = new List<string>();
            ThreadPooling.QueueOnMainThread(() => runs.Add("first"), 0.0f, true);
            ThreadPooling.QueueOnMainThread(() => { throw new InvalidOperationException("drained failure"); }, 0.0f, true);
            ThreadPooling.QueueOnMainThread(null, 0.0f, true);
            ThreadPooling.QueueOnMainThread(null, 0.0f, true);
            ThreadPooling.QueueOnMainThread(() => runs.Add("last"), 0.0f, true);
            List<string> errors = new List<string>();
            foreach (string line in TestLog.Captured(() => TestHost.DrivenFrameLoop(1, Frame)))
            {
                string[] fields = line.Split(new[] { '|' }, 6);
                // The drain's own reports: the sample level's scripts log in some frames too.
                if (fields[0] == "report" && fields[5].StartsWith("ThreadPooling:", StringComparison.Ordinal))
                    errors.Add(fields[5]);
            }
            CollectionAssert.AreEqual(new[] { "first", "last" }, runs);
            Assert.AreEqual(2, errors.Count, string.Join("\n", errors.ToArray()));
            StringAssert.StartsWith(ThreadPooling.ActionFailedText + "System.InvalidOperationException: drained failure",
                errors[0]);
            StringAssert.StartsWith(ThreadPooling.ActionFailedText + "System.NullReferenceException", errors[1],
                "the missing action was queued once");
            TestHost.DrivenFrameLoop(1, Frame);
            Assert.AreEqual(2, runs.Count, "nothing is run twice");
        }

        [Test]
        public void ActionsQueuedFromEightPoolThreadsRunOnceEachInTheirOrder()
        {
            const int Producers = 8, PerProducer = 10000;
            int main = Thread.CurrentThread.ManagedThreadId;
            int[] next = new int[Producers];
            int wrongThread = 0, outOfOrder = 0, ran = 0;
            int finished = 0;
            for (int p = 0; p < Producers; ++p)
            {
                int producer = p;
                ThreadPooling.RunAsync(() =>
                {
                    for (int i = 0; i < PerProducer; ++i)
                    {
                        int sequence = i;
                        ThreadPooling.QueueOnMainThread(() =>
                        {
                            if (Thread.CurrentThread.ManagedThreadId != main)
                                ++wrongThread;
                            if (next[producer] != sequence)
                                ++outOfOrder;
                            next[producer] = sequence + 1;
                            ++ran;
                        }, 0.0f, true);
                    }
                    Interlocked.Increment(ref finished);
                });
            }
            DateTime end = DateTime.UtcNow + Patience;
            while (Volatile.Read(ref finished) < Producers || ran < Producers * PerProducer)
            {
                if (DateTime.UtcNow > end)
                    Assert.Fail("ran " + ran + " of " + Producers * PerProducer);
                TestHost.DrivenFrameLoop(1, 0.01f);
            }
            TestHost.DrivenFrameLoop(1, 0.01f);
            Assert.AreEqual(Producers * PerProducer, ran, "each once");
            Assert.AreEqual(0, wrongThread);
            Assert.AreEqual(0, outOfOrder);
            CollectionAssert.AreEqual(new[] { PerProducer, PerProducer, PerProducer, PerProducer, PerProducer,
                PerProducer, PerProducer, PerProducer }, next);
        }

        // The root object outlives level loads with its drain; loading the first level again leaves one root.
        [Test]
        public void TheRootObjectAndItsDrainOutliveLevelLoads()
        {
            GameObject root = AppBootstrap.RootObject;
            List<string> runs = new List<string>();
            foreach (string level in new[] { "Arena", "Sample" })
            {
                Application.LoadLevel(level);
                TestHost.DrivenFrameLoop(2, Frame);
                Assert.AreEqual(level, Application.loadedLevelName);
                Assert.IsTrue(root != null && AppBootstrap.RootObject == root, "kept through " + level);
                ThreadPooling.QueueOnMainThread(() => runs.Add(level), 0.0f, true);
                TestHost.DrivenFrameLoop(1, Frame);
            }
            CollectionAssert.AreEqual(new[] { "Arena", "Sample" }, runs);
            Assert.AreEqual(1, NerraEngine.Object.FindObjectsOfType(typeof(ThreadPooling)).Length);
            Assert.AreEqual(1, NerraEngine.Object.FindObjectsOfType(typeof(SampleStartup)).Length);
            Assert.AreEqual(1, NerraEngine.Object.FindObjectsOfType(typeof(GameSpeedManager)).Length);
        }

        // The component drains the queue wherever it was made: a second one ticks the items a second time.
        [Test]
        public void EveryComponentDrainsTheSameQueue()
        {
            GameObject root = AppBootstrap.RootObject;
            AppBootstrap.RootObject = null;
            GameObject second = null;
            try
            {
                ThreadPooling.Initialize();
                foreach (NerraEngine.Object found in NerraEngine.Object.FindObjectsOfType(typeof(ThreadPooling)))
                {
                    ThreadPooling drain = (ThreadPooling)found;
                    if (drain.transform.parent == null)
                        second = drain.gameObject;
                }
                Assert.IsTrue(second != null, "made at the top of the scene without a root object");
                List<int> runs = new List<int>();
                int drains = 0;
                ThreadPooling.QueueOnMainThread(() => runs.Add(drains), 0.5f, true);
                for (drains = 1; drains <= 3; ++drains)
                    TestHost.DrivenFrameLoop(1, Frame);
                CollectionAssert.AreEqual(new[] { 2 }, runs, "ticked twice a frame: 0.8 after two frames");
            }
            finally
            {
                AppBootstrap.RootObject = root;
                if (second != null)
                    NerraEngine.Object.DestroyImmediate(second);
            }
            ThreadPooling drainOfRoot = (ThreadPooling)NerraEngine.Object.FindObjectOfType(typeof(ThreadPooling));
            Assert.AreSame(AppBootstrap.RootObject.transform, drainOfRoot.transform.parent, "the start-up's under its root");
        }
    
        // The queue takes the items of actions that have run again: queuing and draining makes no garbage,
        // and a taken item starts its delay anew.
        [Test]
        public void QueuingAgainAfterADrainAllocatesNothing()
        {
            int runs = 0;
            Action counted = () => ++runs;
            long bytes = ManagedAllocations.Over(() =>
            {
                ThreadPooling.QueueOnMainThread(counted, 0.0f, true);
                ThreadPooling.DrainQueue();
            });
            Assert.That(bytes, Is.LessThan(ManagedAllocations.Slack));
            Assert.AreEqual(ManagedAllocations.Calls + 1, runs);

            List<string> order = new List<string>();
            ThreadPooling.QueueOnMainThread(() => order.Add("late"), 0.5f, true);
            TestHost.DrivenFrameLoop(1, 0.3f);
            ThreadPooling.QueueOnMainThread(() => order.Add("later"), 0.5f, true);
            TestHost.DrivenFrameLoop(1, 0.3f);
            CollectionAssert.AreEqual(new[] { "late" }, order, "the second waits its own delay");
            TestHost.DrivenFrameLoop(1, 0.3f);
            CollectionAssert.AreEqual(new[] { "late", "later" }, order);
        }
    }
}
