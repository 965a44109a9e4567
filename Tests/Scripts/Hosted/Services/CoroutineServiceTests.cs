using System;
using System.Collections;
using System.Collections.Generic;
using System.Reflection;
using NerraEngine;
using Nerra.Tests.GameScripts.Coroutines;
using Nerra.Tests.Host;
using NUnit.Framework;
using Vintar.Common;

namespace Nerra.Tests.GameScripts.Services
{
    public class CoroutineHostTests
    {
        const float Frame = 0.25f;

        static NerraEngine.Object[] Hosts()
        {
            return NerraEngine.Object.FindObjectsOfType(typeof(CoroutineHostBehaviour));
        }

        static IEnumerator Forever(List<int> steps)
        {
            while (true)
            {
                steps.Add(Time.frameCount);
                yield return null;
            }
        }

        // Yields the handle, then notes the frame count at which it resumed.
        static IEnumerator Await(Coroutine handle, List<int> ends)
        {
            yield return handle;
            ends.Add(Time.frameCount);
        }

        static int FramesUntilEnd(Coroutine handle, int limit)
        {
            List<int> ends = new List<int>();
            CoroutineHost.Start(Await(handle, ends));
            for (int frames = 1; frames <= limit; ++frames)
            {
                TestHost.DrivenFrameLoop(1, Frame);
                if (ends.Count > 0)
                    return frames;
            }
            return -1;
        }

        [Test]
        public void OneHostServesEveryStartAndOutlivesLevelLoads()
        {
            List<int> first = new List<int>(), second = new List<int>();
            CoroutineHost.Start(Forever(first));
            CoroutineHost.Start(Forever(second));
            NerraEngine.Object[] hosts = Hosts();
            Assert.AreEqual(1, hosts.Length);
            CoroutineHostBehaviour host = (CoroutineHostBehaviour)hosts[0];
            Assert.AreEqual("CoroutineHost", host.gameObject.name);
            Assert.AreEqual(0, TestHost.HideFlagsOf(host.gameObject));
            Assert.GreaterOrEqual(TestHost.ActiveCoroutineCount(host), 2);

            Application.LoadLevel("Arena");
            TestHost.DrivenFrameLoop(2, Frame);
            Assert.AreEqual("Arena", Application.loadedLevelName);
            Assert.IsTrue(host != null, "a level load keeps the host");
            int stepped = first.Count;
            TestHost.DrivenFrameLoop(2, Frame);
            Assert.AreEqual(stepped + 2, first.Count, "and its coroutines");
            Assert.AreEqual(first.Count, second.Count);

            NerraEngine.Object.DestroyImmediate(host.gameObject);
            TestHost.DrivenFrameLoop(1, Frame);
            Assert.AreEqual(stepped + 2, first.Count, "destroying the host stops its coroutines");
            List<int> third = new List<int>();
            CoroutineHost.Start(Forever(third));
            hosts = Hosts();
            Assert.AreEqual(1, hosts.Length);
            Assert.AreNotEqual(host.GetInstanceID(), hosts[0].GetInstanceID(), "a new host");
            Assert.AreEqual(1, third.Count);
            NerraEngine.Object.DestroyImmediate(((CoroutineHostBehaviour)hosts[0]).gameObject);
        }

        [Test]
        public void OutsidePlayModeNothingIsStarted()
        {
            int before = Hosts().Length;
            List<int> steps = new List<int>();
            TestHost.SetWorldPlaying(false);
            try
            {
                Exception e = Assert.Catch(() => CoroutineHost.Start(Forever(steps)));
                Assert.AreEqual(typeof(Exception), e.GetType());
                Assert.AreEqual(typeof(Exception), Assert.Catch(() => CoroutineHost.WaitUnpaused(1, () => false)).GetType());
            }
            finally
            {
                TestHost.SetWorldPlaying(true);
            }
            Assert.AreEqual(before, Hosts().Length);
            Assert.IsEmpty(steps);
        }

        [Test]
        public void ARealtimeWaitIgnoresTheTimeScale()
        {
            TestHost.DrivenFrameLoop(1, Frame);
            float scale = Time.timeScale;
            Time.timeScale = 0f;
            try
            {
                // The clock is read as a float: waits keep clear of a frame's exact end.
                Assert.AreEqual(8, FramesUntilEnd(CoroutineHost.WaitRealtime(1.9f, null), 20), "2 s of 0.25 s frames");
            }
            finally
            {
                Time.timeScale = scale;
            }
            Assert.IsNull(CoroutineHost.WaitRealtime(0f, null), "ends in its first step");
            Assert.IsNull(CoroutineHost.WaitRealtime(-1f, null));

            CoroutineProbe owner = (CoroutineProbe)TestHost.AddScriptObject("Owner", typeof(CoroutineProbe))
                .GetComponent(typeof(CoroutineProbe));
            CoroutineHost.WaitRealtime(1f, owner);
            Assert.AreEqual(1, TestHost.ActiveCoroutineCount(owner), "started on the owner when there is one");
            NerraEngine.Object.DestroyImmediate(owner.gameObject);
        }

        [Test]
        public void APausableWaitCountsOnlyUnpausedFrames()
        {
            TestHost.DrivenFrameLoop(1, Frame);
            bool paused = false;
            int asked = 0;
            Coroutine wait = CoroutineHost.WaitUnpaused(2.9f, () => { ++asked; return paused; });
            Assert.AreEqual(1, asked, "asked in the first step");
            TestHost.DrivenFrameLoop(3, Frame);
            paused = true;
            TestHost.DrivenFrameLoop(4, Frame);
            paused = false;
            Assert.AreEqual(8, asked, "once per frame");
            // 2.9 s takes 12 counted quarter seconds: 4 so far (the first step's frame included), 8 to go.
            Assert.AreEqual(9, FramesUntilEnd(wait, 20), "3 s unpaused and 1 s paused: about 4 s");
            Assert.AreEqual(16, asked);
        }

        [Test]
        public void ASequenceWaitsForEachStepAsItIs()
        {
            Assert.IsNull(CoroutineHost.RunInSequence(new object[0], null), "an empty sequence ends in its first step");

            List<int> inner = new List<int>();
            CoroutineProbe owner = (CoroutineProbe)TestHost.AddScriptObject("Owner", typeof(CoroutineProbe))
                .GetComponent(typeof(CoroutineProbe));
            Coroutine realtime = CoroutineHost.WaitRealtime(0.9f, null);
            CountedSteps steps = new CountedSteps(null, realtime, Forever(inner));
            Coroutine sequence = CoroutineHost.RunInSequence(steps, owner);
            Assert.AreEqual(1, TestHost.ActiveCoroutineCount(owner));
            // null: one frame; the handle: until 1 s of real time has passed; the unstarted coroutine: one frame.
            Assert.AreEqual(5, FramesUntilEnd(sequence, 20));
            Assert.IsEmpty(inner, "a yielded coroutine object is not run");
            Assert.AreEqual(1, steps.disposed, "the steps' enumerator is disposed at the end");
            NerraEngine.Object.DestroyImmediate(owner.gameObject);
        }
    }

    public class ApplicationEventsTests
    {
        readonly List<string> raised = new List<string>();
        Action paused, resumed, gained, lost, quitting;

        [SetUp]
        public void Subscribe()
        {
            raised.Clear();
            paused = () => raised.Add("Paused");
            resumed = () => raised.Add("Resumed");
            gained = () => raised.Add("FocusGained");
            lost = () => raised.Add("FocusLost");
            quitting = () => raised.Add("Quitting");
            ApplicationEvents.Paused += paused;
            ApplicationEvents.Resumed += resumed;
            ApplicationEvents.FocusGained += gained;
            ApplicationEvents.FocusLost += lost;
            ApplicationEvents.Quitting += quitting;
        }

        [TearDown]
        public void Unsubscribe()
        {
            ApplicationEvents.Paused -= paused;
            ApplicationEvents.Resumed -= resumed;
            ApplicationEvents.FocusGained -= gained;
            ApplicationEvents.FocusLost -= lost;
            ApplicationEvents.Quitting -= quitting;
        }

        [Test]
        public void TheHubIsMadeOnceAndKept()
        {
            ApplicationEvents hub = ApplicationEvents.Instance;
            Assert.AreSame(hub, ApplicationEvents.Instance);
            Assert.AreEqual("ApplicationEvents", hub.gameObject.name);
            Assert.AreEqual(4, TestHost.HideFlagsOf(hub.gameObject));
            Assert.IsEmpty(NerraEngine.Object.FindObjectsOfType(typeof(ApplicationEvents)), "object searches skip what is not saved");
            Application.LoadLevel("Bonus");
            TestHost.DrivenFrameLoop(1, 0.1f);
            Assert.AreEqual("Bonus", Application.loadedLevelName);
            Assert.IsTrue(hub == ApplicationEvents.Instance, "kept across a level load");

            NerraEngine.Object.DestroyImmediate(hub.gameObject);
            Assert.IsTrue(ApplicationEvents.HasFocus, "a new hub has the focus before any message");
            Assert.IsFalse(ApplicationEvents.IsPaused);
            Assert.IsFalse(hub == ApplicationEvents.Instance);
        }

        [Test]
        public void TheShellsResignAndBecomeActiveRaiseFocusAndPause()
        {
            TestShell.ResignActive();
            CollectionAssert.AreEqual(new[] { "FocusLost", "Paused" }, raised);
            Assert.IsFalse(ApplicationEvents.HasFocus);
            Assert.IsTrue(ApplicationEvents.IsPaused);
            raised.Clear();
            TestShell.BecomeActive();
            CollectionAssert.AreEqual(new[] { "Resumed", "FocusGained" }, raised);
            Assert.IsTrue(ApplicationEvents.HasFocus);
            Assert.IsFalse(ApplicationEvents.IsPaused);

            // An advert's pause: no focus change.
            raised.Clear();
            TestHost.ShellPause(true);
            CollectionAssert.AreEqual(new[] { "Paused" }, raised);
            Assert.IsTrue(ApplicationEvents.HasFocus);
            TestHost.ShellPause(false);
            CollectionAssert.AreEqual(new[] { "Paused", "Resumed" }, raised);
        }

        [Test]
        public void OutsidePlayModeTheHubRaises()
        {
            TestHost.SetWorldPlaying(false);
            try
            {
                Assert.AreEqual(typeof(Exception), Assert.Catch(() => { bool focus = ApplicationEvents.HasFocus; }).GetType());
            }
            finally
            {
                TestHost.SetWorldPlaying(true);
            }
        }

        [Test]
        public void AfterTheQuitMessageNoHubIsMade()
        {
            FieldInfo quittingFlag = typeof(ApplicationEvents).GetField("s_Quitting", BindingFlags.NonPublic | BindingFlags.Static);
            ApplicationEvents hub = ApplicationEvents.Instance;
            try
            {
                hub.gameObject.SendMessage("OnApplicationQuit");
                CollectionAssert.AreEqual(new[] { "Quitting" }, raised);
                Assert.IsTrue(hub == ApplicationEvents.Instance, "the hub stays until it is destroyed");
                NerraEngine.Object.DestroyImmediate(hub.gameObject);
                TestHost.BeginLogCapture();
                Assert.IsTrue(ApplicationEvents.IsUnavailable);
                Assert.IsFalse(ApplicationEvents.HasFocus);
                ApplicationEvents.Paused += paused;
                string[] log = TestHost.EndLogCapture();
                Assert.AreEqual(3, log.Length, "a warning per access");
                foreach (string line in log)
                    StringAssert.StartsWith("ApplicationEvents: ", line);
            }
            finally
            {
                quittingFlag.SetValue(null, false);
            }
        }
    }

    public class CoroutineJobTests
    {
        readonly List<string> events = new List<string>();
        CoroutineJobRunner runner;

        [SetUp]
        public void MakeRunner()
        {
            events.Clear();
            runner = (CoroutineJobRunner)TestHost.AddScriptObject("Runner", typeof(CoroutineJobRunner))
                .GetComponent(typeof(CoroutineJobRunner));
        }

        [TearDown]
        public void DropRunner()
        {
            NerraEngine.Object.DestroyImmediate(runner.gameObject);
        }

        void Watch(CoroutineJob job, string name)
        {
            job.Started += (sender, arguments) => Note(sender, arguments, job, name + " Started");
            job.Stopped += (sender, arguments) => Note(sender, arguments, job, name + " Stopped");
            job.Finished += (sender, arguments) => Note(sender, arguments, job, name + " Finished");
        }

        void Note(object sender, EventArgs arguments, CoroutineJob job, string text)
        {
            Assert.AreSame(job, sender);
            Assert.AreSame(EventArgs.Empty, arguments);
            events.Add(text);
        }

        IEnumerator Counting(List<int> steps, int count)
        {
            for (int i = 0; i < count; ++i)
            {
                steps.Add(i);
                yield return null;
            }
        }

        [Test]
        public void AnEmptyRoutineStartsAndFinishesInsideRun()
        {
            CoroutineJob job = new CoroutineJob(Counting(new List<int>(), 0), runner);
            Watch(job, "job");
            job.Start();
            CollectionAssert.AreEqual(new[] { "job Started", "job Finished" }, events);
            Assert.IsFalse(job.IsRunning);

            events.Clear();
            CoroutineJob run = runner.Run(Counting(new List<int>(), 0));
            Assert.IsFalse(run.IsRunning, "finished inside Run");
            Watch(run, "run");
            runner.StopAll();
            Assert.IsEmpty(events, "a finished job has left the runner's list");
        }

        [Test]
        public void AStoppedJobEndsSilentlyAtItsNextStep()
        {
            List<int> steps = new List<int>();
            CoroutineJob job = runner.Run(Counting(steps, 5));
            Watch(job, "job");
            TestHost.DrivenFrameLoop(1, 0.1f);
            CollectionAssert.AreEqual(new[] { 0, 1 }, steps);
            job.Stop();
            job.Stop();
            CollectionAssert.AreEqual(new[] { "job Stopped", "job Stopped" }, events);
            TestHost.DrivenFrameLoop(3, 0.1f);
            CollectionAssert.AreEqual(new[] { 0, 1 }, steps, "the routine is not stepped again");
            CollectionAssert.AreEqual(new[] { "job Stopped", "job Stopped" }, events, "and nothing finishes");
            Assert.AreEqual(0, TestHost.ActiveCoroutineCount(runner));

            job.IsRunning = true;
            Assert.AreEqual(2, events.Count, "the flag's setter raises nothing");
        }

        [Test]
        public void ARunJobFinishesWhenItsRoutineEnds()
        {
            List<int> steps = new List<int>();
            CoroutineJob job = runner.Run(Counting(steps, 2));
            Watch(job, "job");
            TestHost.DrivenFrameLoop(1, 0.1f);
            Assert.IsEmpty(events);
            TestHost.DrivenFrameLoop(1, 0.1f);
            CollectionAssert.AreEqual(new[] { "job Finished" }, events);
            Assert.IsFalse(job.IsRunning);
            runner.StopAll();
            CollectionAssert.AreEqual(new[] { "job Finished" }, events);
        }

        [Test]
        public void StopAllStopsEveryRunningJobOnce()
        {
            runner.StopAll();
            for (int i = 0; i < 3; ++i)
                Watch(runner.Run(Counting(new List<int>(), 10)), "job" + i);
            runner.StopAll();
            CollectionAssert.AreEqual(new[] { "job0 Stopped", "job1 Stopped", "job2 Stopped" }, events);
            runner.StopAll();
            Assert.AreEqual(3, events.Count, "the list is empty");
        }
    }

    public class ConditionTimeoutTests
    {
        const float Frame = 0.25f;

        [Test]
        public void OnlyCloseFocusedFramesCount()
        {
            TestHost.DrivenFrameLoop(1, Frame);
            // The clock is read as a float, so the counts keep clear of exact boundaries: 1.9 s to count in quarter
            // seconds, and a long frame of 0.55 s.
            ConditionTimeout timeout = new ConditionTimeout { Timeout = 1.9f, Condition = () => true };
            Assert.IsNotNull(timeout.Start());
            TestHost.DrivenFrameLoop(4, Frame);
            TestHost.DrivenFrameLoop(1, 0.55f);
            TestShell.ResignActive();
            TestHost.DrivenFrameLoop(12, Frame);
            TestShell.BecomeActive();
            Assert.IsFalse(timeout.Done, "1 s counted: the long frame and the 3 s without focus add nothing");
            TestHost.DrivenFrameLoop(3, Frame);
            Assert.IsFalse(timeout.Done);
            TestHost.DrivenFrameLoop(1, Frame);
            Assert.IsTrue(timeout.Done);
            Assert.IsTrue(timeout.TimedOut);

            timeout.Condition = () => false;
            Assert.IsNull(timeout.Start(), "a false condition ends in the first step");
            Assert.IsTrue(timeout.Done);
            Assert.IsTrue(timeout.TimedOut, "never cleared by the object");
        }

        [Test]
        public void TheConditionIsAskedOncePerFrameBeforeTheTime()
        {
            int asked = 0;
            ConditionTimeout timeout = new ConditionTimeout { Timeout = 10f, Condition = () => ++asked < 3 };
            timeout.Start();
            TestHost.DrivenFrameLoop(5, Frame);
            Assert.AreEqual(3, asked);
            Assert.IsTrue(timeout.Done);
            Assert.IsFalse(timeout.TimedOut);

            // No timeout: only the condition ends it.
            bool holding = true;
            ConditionTimeout endless = new ConditionTimeout { Timeout = 0f, Condition = () => holding };
            endless.Start();
            TestHost.DrivenFrameLoop(40, Frame);
            Assert.IsFalse(endless.Done);
            holding = false;
            TestHost.DrivenFrameLoop(1, Frame);
            Assert.IsTrue(endless.Done);
            Assert.IsFalse(endless.TimedOut);

            // Without a condition the timeout alone ends it.
            ConditionTimeout unconditioned = new ConditionTimeout { Timeout = 0.4f };
            unconditioned.Start();
            TestHost.DrivenFrameLoop(1, Frame);
            Assert.IsFalse(unconditioned.Done);
            TestHost.DrivenFrameLoop(1, Frame);
            Assert.IsTrue(unconditioned.Done);
            Assert.IsTrue(unconditioned.TimedOut);
        }
    }
}
