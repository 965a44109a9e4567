using System.Linq;
using Nerra.Tests.Host;
using Nerra.Tests.Scripts.Hosted.GameData;
using Nerra.Tests.Scripts.Hosted.Harness;
using Nerra.Tools.GameServer;
using NerraEngine;
using NUnit.Framework;
using Vintar.Common;
using Clock = Nerra.Tests.Scripts.Hosted.Harness.GameClock;

namespace Nerra.Tests.Scripts.Hosted.GameContent
{
    // The quick start on an object of its own against the game-server stand-in, on the scripted clock (0.05 s of
    // real time a frame). In a host of its own: it starts the menus, sets the time scale and enters flow states.
    // The tests run in name order: the one that must find no manager started comes first.
    [TestFixture, Category("OwnHost")]
    public class QuickStartBehaviourTests
    {
        GameIsolation isolation;
        HarnessServer server;
        GameObject holder;
        float volume;

        [TestFixtureSetUp]
        public void TheClock()
        {
            Clock.Settle();
        }

        [SetUp]
        public void AServer()
        {
            isolation = GameIsolation.Begin();
            server = new HarnessServer();
            GameFlow.Started = false;
            Time.timeScale = 1.0f;
            volume = TestAudio.ListenerVolume();
        }

        [TearDown]
        public void PutBack()
        {
            BattleReplay.Stop();
            if (holder != null)
                Object.DestroyImmediate(holder);
            Time.timeScale = 1.0f;
            AudioListener.volume = volume;
            GameFlow.Started = false;
            if (ServiceObjectStartup.ScreenManager != null)
                ServiceObjectStartup.ScreenManager.Popups.CloseAll();
            server.Dispose();
            isolation.Dispose();
        }

        QuickStartBehaviour Place(bool soundOn = true)
        {
            holder = new GameObject("QuickStart");
            QuickStartBehaviour quick = holder.AddComponent<QuickStartBehaviour>();
            quick.soundOn = soundOn;
            return quick;
        }

        int GameDataRequests
        {
            get { return server.Server.Requests.Count(r => r.Path.StartsWith("/gamedata/")); }
        }

        [Test]
        public void AQuickStartWithAnExtraObjectMakesOnlyThatObjectAndStartsNoManager()
        {
            int pools = Object.FindObjectsOfType(typeof(ThreadPooling)).Length;
            QuickStartBehaviour quick = Place();
            Assert.AreEqual(25, quick.fastForwardSeconds);
            Assert.AreEqual(new object[] { false, true, 4, 2, 6, 3, true },
                new object[] { quick.createExtraObject, quick.soundOn, quick.setupValue1, quick.setupValue2,
                               quick.setupValue3, quick.setupValue4, quick.setupFlag });
            quick.createExtraObject = true;
            AudioListener.volume = 0.5f;
            Clock.RunFor(0.25f);
            GameObject extra = GameObject.Find(QuickStartBehaviour.ExtraObjectName);
            Assert.IsNotNull(extra);
            Assert.AreEqual(new[] { typeof(Transform), typeof(CoroutineHostBehaviour) },
                extra.GetComponents<Component>().Select(c => c.GetType()).ToArray());
            Object.DestroyImmediate(extra);
            Assert.AreEqual(pools, Object.FindObjectsOfType(typeof(ThreadPooling)).Length, "no main-thread queue");
            Assert.AreEqual(0.5f, TestAudio.ListenerVolume(), "the listener is left alone");
            Assert.AreEqual(0, server.Server.Requests.Length);
        }

        [Test]
        public void AStartedFlowRemovesTheQuickStartAndSendsNothing()
        {
            Place();
            GameFlow.Started = true;
            Clock.RunFor(0.25f);
            Assert.IsTrue(holder == null, "the object is destroyed");
            Assert.AreEqual(0, server.Server.Requests.Length);
        }

        // The listener's volume follows the setting; a success answer then fast-forwards 25 scaled seconds, 2.5 s
        // of the clock's real time at ten times speed, and makes the practice fight of the settings current.
        [TestCase(false, 0.0f)]
        [TestCase(true, 1.0f)]
        public void ASuccessRunsTenTimesFasterForTheScaledSecondsAndPlaysThePracticeFight(bool soundOn, float heard)
        {
            server.Server.DefaultAnswer = StandInAnswer.Ok(ServerAnswers.Text("game-data"));
            AudioListener.volume = 0.5f;
            int pools = Object.FindObjectsOfType(typeof(ThreadPooling)).Length;
            if (MainCameraRig.Instance != null)
                Object.DestroyImmediate(MainCameraRig.Instance.gameObject);
            Place(soundOn);
            Clock.WaitUntil(() => Time.timeScale == QuickStartBehaviour.FastForwardScale, 200, "the fast-forward");
            Assert.AreEqual(heard, TestAudio.ListenerVolume());
            Assert.AreEqual(pools + 1, Object.FindObjectsOfType(typeof(ThreadPooling)).Length, "a main-thread queue");
            Assert.IsNotNull(ServiceObjectStartup.Instance);
            Assert.IsTrue(MainCameraRig.Instance != null, "the main camera rig for the fight's stage");
            Assert.AreEqual(1, GameDataRequests);
            Assert.AreEqual(GameFlow.PracticeChallengeId, ChallengeManager.CurrentChallenge.Id);
            Assert.AreEqual(7, GameFlow.State);
            Cinematic fight = ChallengeManager.CurrentChallenge.Cinematic;
            Assert.IsNotNull(fight);

            // 50 frames of 0.05 s at scale 10; the wait ends on the frame its time is reached.
            int frames = Clock.RunUntil(() => Time.timeScale != QuickStartBehaviour.FastForwardScale, 60, "the end");
            Assert.That(frames, Is.InRange(49, 51));
            Assert.AreEqual(1.0f, Time.timeScale);
            Clock.RunFor(0.5f);
            Assert.AreEqual(1.0f, Time.timeScale, "it stays at 1");
            Assert.AreEqual(1, GameDataRequests);
        }

        [Test]
        public void AnErrorAnswerLeavesTheTimeScaleAndEntersTheErrorState()
        {
            server.Server.DefaultAnswer = StandInAnswer.Failure(500, "");
            Place();
            Clock.WaitUntil(() => GameFlow.State == 11, 200, "the error state");
            Assert.AreEqual(1.0f, Time.timeScale);
            Clock.RunFor(1.0f);
            Assert.AreEqual(1.0f, Time.timeScale);
            Assert.AreEqual(1, GameDataRequests);
        }
    }
}
