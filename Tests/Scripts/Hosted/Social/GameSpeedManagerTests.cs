using System;
using System.Collections.Generic;
using Nerra.Tests.Host;
using Nerra.Tests.Scripts.Hosted.Harness;
using NerraEngine;
using NUnit.Framework;

namespace Nerra.Tests.Scripts.Hosted.Social
{
    // The game speed over the engine's clock, and the application messages that reach the start-up's
    // component on the root object.
    [TestFixture]
    public class GameSpeedManagerTests
    {
        readonly List<string> raised = new List<string>();
        Action<float> onSpeed;
        Action<bool> onPause;
        Action<float> onResume;

        [SetUp]
        public void Listen()
        {
            Assert.AreEqual(1, NerraEngine.Object.FindObjectsOfType(typeof(GameSpeedManager)).Length);
            Assert.IsNotNull(AppBootstrap.RootObject.GetComponent<GameSpeedManager>(), "installed on the root object");
            raised.Clear();
            onSpeed = s => raised.Add("speed " + s);
            onPause = p => raised.Add("paused " + p);
            onResume = seconds => raised.Add(seconds >= 0.0f ? "resumed" : "resumed before the pause");
            GameSpeedManager.AddSpeedChanged(onSpeed);
            GameSpeedManager.AddPausedChanged(onPause);
            GameSpeedManager.AddResumedAfter(onResume);
        }

        [TearDown]
        public void Restore()
        {
            GameSpeedManager.RemoveSpeedChanged(onSpeed);
            GameSpeedManager.RemovePausedChanged(onPause);
            GameSpeedManager.RemoveResumedAfter(onResume);
            Time.timeScale = 1.0f;
            GameSpeedManager.SetPaused(false);
            GameSpeedManager.SetSpeed(1.0f);
        }

        [Test]
        public void TheSpeedScalesTheFrameTimesAndIsZeroWithoutEngineTime()
        {
            GameSpeedManager.SetSpeed(2.0f);
            TestHost.DrivenFrameLoop(1, 0.1f);
            Assert.AreEqual(2.0f, GameSpeedManager.Speed);
            Assert.AreEqual(Time.deltaTime * 2.0f, GameSpeedManager.DeltaTime);
            Assert.AreEqual(Time.fixedDeltaTime * 2.0f, GameSpeedManager.FixedDeltaTime);
            Assert.AreEqual(GameSpeedManager.DeltaTime, GameClock.GetDeltaTime());
            Assert.AreEqual(2.0f, GameSpeed.Factor);

            Time.timeScale = 0.0f;
            Assert.AreEqual(0.0f, GameSpeedManager.Speed);
            Assert.AreEqual(0.0f, GameSpeedManager.DeltaTime);
            Assert.AreEqual(0.0f, GameSpeedManager.FixedDeltaTime);
            Time.timeScale = -1.0f;
            Assert.AreEqual(0.0f, GameClock.GetSpeed());
            Time.timeScale = 0.5f;
            Assert.AreEqual(2.0f, GameSpeedManager.Speed, "the engine's scale is not multiplied in");
            CollectionAssert.AreEqual(new[] { "speed 2" }, raised);
        }

        [Test]
        public void APauseKeepsTheSpeedSetDuringItForTheResume()
        {
            GameSpeedManager.SetPaused(true);
            GameSpeedManager.SetPaused(true);
            CollectionAssert.AreEqual(new[] { "speed 0" }, raised, "a second pause raises nothing");
            Assert.AreEqual(0.0f, GameSpeedManager.Speed);
            raised.Clear();
            GameClock.SetSpeed(2.0f);
            CollectionAssert.IsEmpty(raised);
            Assert.AreEqual(0.0f, GameSpeedManager.Speed);
            GameClock.SetPaused(false);
            CollectionAssert.AreEqual(new[] { "speed 2" }, raised);
            Assert.AreEqual(2.0f, GameSpeedManager.Speed);
            GameSpeedManager.SetPaused(false);
            Assert.AreEqual(1, raised.Count, "nor does a second resume");
        }

        [Test]
        public void AddingAndNotifyingCallsTheHandlerAtOnce()
        {
            GameSpeedManager.SetSpeed(1.5f);
            List<float> told = new List<float>();
            Action<float> handler = told.Add;
            GameSpeedManager.AddSpeedChangedAndNotify(handler);
            try
            {
                CollectionAssert.AreEqual(new[] { 1.5f }, told);
                GameSpeedManager.SetSpeed(3.0f);
                CollectionAssert.AreEqual(new[] { 1.5f, 3.0f }, told);
            }
            finally
            {
                GameSpeedManager.RemoveSpeedChanged(handler);
            }
            GameSpeedManager.SetSpeed(1.0f);
            Assert.AreEqual(2, told.Count, "removed");
        }

        // Focus is the pause message the other way round; neither touches the game's pause or speed.
        [Test]
        public void AFocusLossAndGainRaiseThePauseEvents()
        {
            GameObject root = AppBootstrap.RootObject;
            root.SendMessage("OnApplicationFocus", false);
            root.SendMessage("OnApplicationFocus", true);
            CollectionAssert.AreEqual(new[] { "paused True", "resumed", "paused False" }, raised);
            Assert.AreEqual(1.0f, GameSpeedManager.Speed);
        }

        // Resigning sends the focus loss, then the pause; becoming active the resume, then the focus: each of
        // the two handlers tells its change.
        [Test]
        public void TheShellsResignAndBecomeActiveReachTheComponent()
        {
            TestShell.ResignActive();
            CollectionAssert.AreEqual(new[] { "paused True", "paused True" }, raised);
            raised.Clear();
            TestShell.BecomeActive();
            CollectionAssert.AreEqual(new[] { "resumed", "paused False", "resumed", "paused False" }, raised);
            Assert.AreEqual(1.0f, GameSpeedManager.Speed);
            TestHost.DrivenFrameLoop(1, 0.1f);
            Assert.AreEqual(Time.deltaTime, GameSpeedManager.DeltaTime);
        }
    
        // Listeners run as the runtime's delegate combination would run them: the same steps applied to a plain
        // delegate give the same calls in the same order (a: add, r: remove; "ab" is a and b combined).
        [TestCase("+a +b +a", "a b a")]
        [TestCase("+a +b +a -a", "a b")]
        [TestCase("+a +b -c", "a b")]
        [TestCase("+ab +a -a", "a b")]
        [TestCase("+a +b +a -ab", "a")]
        [TestCase("+ab -a", "b")]
        [TestCase("+a +b +c -b +b", "a c b")]
        [TestCase("-a +a -a", "")]
        public void ListenersCombineAsDelegatesDo(string steps, string expected)
        {
            List<string> calls = new List<string>();
            Action<float> a = s => calls.Add("a");
            Action<float> b = s => calls.Add("b");
            Action<float> c = s => calls.Add("c");
            Dictionary<string, Action<float>> named = new Dictionary<string, Action<float>>
            {
                { "a", a }, { "b", b }, { "c", c }, { "ab", a + b },
            };
            Action<float> plain = null;
            try
            {
                foreach (string step in steps.Split(' '))
                {
                    Action<float> handler = named[step.Substring(1)];
                    if (step[0] == '+')
                    {
                        GameSpeedManager.AddSpeedChanged(handler);
                        plain += handler;
                    }
                    else
                    {
                        GameSpeedManager.RemoveSpeedChanged(handler);
                        plain -= handler;
                    }
                }
                GameSpeedManager.SetSpeed(2.0f);
                string ours = string.Join(" ", calls.ToArray());
                calls.Clear();
                if (plain != null)
                    plain(2.0f);
                Assert.AreEqual(string.Join(" ", calls.ToArray()), ours, "as a delegate");
                Assert.AreEqual(expected, ours);
            }
            finally
            {
                for (int i = 0; i < 8; ++i)
                {
                    GameSpeedManager.RemoveSpeedChanged(a);
                    GameSpeedManager.RemoveSpeedChanged(b);
                    GameSpeedManager.RemoveSpeedChanged(c);
                }
            }
        }

        // A raise runs the listeners it started with: one added or removed by a listener is not called (or is
        // still called) in that raise, as with a delegate, and is in the next.
        [Test]
        public void ChangesDuringARaiseTakeEffectFromTheNextRaise()
        {
            List<string> calls = new List<string>();
            Action<float> late = s => calls.Add("late");
            Action<float> removed = s => calls.Add("removed");
            Action<float> changer = null;
            changer = s =>
            {
                calls.Add("changer");
                GameSpeedManager.RemoveSpeedChanged(changer);
                GameSpeedManager.RemoveSpeedChanged(removed);
                GameSpeedManager.AddSpeedChanged(late);
            };
            GameSpeedManager.AddSpeedChanged(changer);
            GameSpeedManager.AddSpeedChanged(removed);
            try
            {
                GameSpeedManager.SetSpeed(2.0f);
                CollectionAssert.AreEqual(new[] { "changer", "removed" }, calls);
                calls.Clear();
                GameSpeedManager.SetSpeed(3.0f);
                CollectionAssert.AreEqual(new[] { "late" }, calls);
            }
            finally
            {
                GameSpeedManager.RemoveSpeedChanged(changer);
                GameSpeedManager.RemoveSpeedChanged(removed);
                GameSpeedManager.RemoveSpeedChanged(late);
            }
        }

        // An effect subscribes on every show and unsubscribes on every hide: that makes no garbage.
        [Test]
        public void SubscribingAndUnsubscribingAgainAllocatesNothing()
        {
            Action<float> handler = s => { };
            long bytes = ManagedAllocations.Over(() =>
            {
                GameSpeedManager.AddSpeedChangedAndNotify(handler);
                GameSpeedManager.RemoveSpeedChanged(handler);
            });
            Assert.That(bytes, Is.LessThan(ManagedAllocations.Slack));
        }
    }
}
