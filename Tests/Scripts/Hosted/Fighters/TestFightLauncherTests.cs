using System.Linq;
using Nerra.Tests.Host;
using Nerra.Tests.Scripts.Hosted.GameData;
using Nerra.Tests.Scripts.Hosted.Harness;
using Nerra.Tools.GameServer;
using NerraEngine;
using NUnit.Framework;
using Clock = Nerra.Tests.Scripts.Hosted.Harness.GameClock;

namespace Nerra.Tests.Scripts.Hosted.Fighters
{
    // The launcher on an object of its own, the game server a local stand-in: the game data, the fight scene,
    // then the replay of a practice fight. In a host of its own, as the launcher loads the fight scene.
    [TestFixture, Category("OwnHost")]
    public class TestFightLauncherTests
    {
        GameIsolation isolation;
        HarnessServer server;
        GameObject holder;

        [TestFixtureSetUp]
        public void TheMenusAndTheRig()
        {
            ServiceObjectStartup.Initialize();
            if (MainCameraRig.Instance == null)
                MainCameraRig.Create();
            Clock.Settle();
        }

        [SetUp]
        public void AServer()
        {
            isolation = GameIsolation.Begin();
            server = new HarnessServer();
            GameFlow.Started = false;
        }

        [TearDown]
        public void PutBack()
        {
            BattleReplay.Stop();
            if (holder != null)
                NerraEngine.Object.DestroyImmediate(holder);
            server.Dispose();
            isolation.Dispose();
        }

        TestFightLauncher Launch()
        {
            holder = new GameObject("Launcher");
            TestFightLauncher launcher = holder.AddComponent<TestFightLauncher>();
            launcher.LeftType = CharacterType.Fighter1;
            launcher.RightType = CharacterType.Fighter2;
            launcher.FightScene = FightSceneName.StageGarden;
            Assert.AreEqual(3, launcher.LaunchSetting);
            return launcher;
        }

        // The data answered at once (it comes before the scene) or 40 frames late (after it).
        [TestCase(0)]
        [TestCase(40)]
        public void TheReplayStartsOnceWhenBothTheDataAndTheSceneAreThere(int answerFrames)
        {
            StandInAnswer answer = StandInAnswer.Ok(ServerAnswers.Text("game-data"));
            answer.DelayFrames = answerFrames;
            server.Server.DefaultAnswer = answer;
            TestFightLauncher launcher = Launch();
            TestHost.BeginLogCapture();
            Clock.WaitUntil(() => launcher.ReplayStarted, 400, "the replay");
            Clock.RunFor(1.0f);
            string[] log = TestHost.EndLogCapture();
            Assert.AreEqual("StageGarden", Application.loadedLevelName);
            Assert.IsTrue(GameFlow.Started);
            Assert.IsTrue(server.Server.Lines.Any(l => l.StartsWith("GET /gamedata/")), string.Join("\n", server.Server.Lines));
            Assert.AreSame(CharacterDatabase.Get()[CharacterType.Fighter1], launcher.LeftInformation.characterData);
            Assert.AreSame(CharacterDatabase.Get()[CharacterType.Fighter2], launcher.RightInformation.characterData);
            Assert.AreEqual(1, launcher.LeftInformation.levelEntry.Level);
            Assert.IsTrue(BattleReplay.Started);
            Assert.AreEqual("FighterKenji", BattleReplay.LeftFighter.name);
            Assert.AreEqual("FighterMira", BattleReplay.RightFighter.name);
            Assert.IsTrue(BattleReplay.LeftFighter.gameObject.activeInHierarchy, "alive in the loaded scene");
            Assert.IsFalse(log.Any(l => l.Contains(BattleReplay.AlreadyPlayedLog) || l.Contains(BattleReplay.NotBuiltLog)),
                string.Join("\n", log));
        }

        [Test]
        public void AFailedRequestShowsTheServerErrorAndSetsNoFighter()
        {
            server.Server.DefaultAnswer = StandInAnswer.Failure(500, "");
            TestFightLauncher launcher = Launch();
            Clock.WaitUntil(() => GameFlow.State == 11, 400, "the error state");
            Assert.IsNull(launcher.LeftInformation);
            Assert.IsNull(launcher.RightInformation);
            Assert.IsFalse(launcher.ReplayStarted);
            Clock.WaitUntil(() => ServiceObjectStartup.ScreenManager.Current != null &&
                ServiceObjectStartup.ScreenManager.Current.name == GameFlow.ErrorScreen, 400, "the error screen");
            Clock.WaitUntil(() => GameObservers.OpenPopup(PopupManager.MessagePopupName) != null, 100, "the error popup");
            ServiceObjectStartup.ScreenManager.Popups.CloseAll();
        }
    }
}
