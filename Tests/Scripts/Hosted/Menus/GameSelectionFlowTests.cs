using Nerra.Tests.Host;
using Nerra.Tests.Scripts.Hosted.Harness;
using Nerra.Tools.GameServer;
using NerraEngine;
using NUnit.Framework;
using Clock = Nerra.Tests.Scripts.Hosted.Harness.GameClock;

namespace Nerra.Tests.Scripts.Hosted.Menus
{
    // The game selection of the shipped prefabs opened by the game's flow (state 3), the stand-in answering an
    // empty challenge list; tapped through the menus' input camera. A host of its own: the flow and the
    // screens live for the process.
    [TestFixture, Category("OwnHost")]
    public class GameSelectionFlowTests : GameMenusFixture
    {
        const string EmptyList = "{\"challenges\": [], \"extra1\": [], \"extra2\": []}";

        GameIsolation isolation;
        HarnessServer harness;

        protected override bool WithCameraRig
        {
            get { return true; }
        }

        [SetUp]
        public void OwnWorld()
        {
            Time.timeScale = 1;
            GameSpeedManager.SetSpeed(1.0f);
            isolation = GameIsolation.Begin();
            harness = new HarnessServer();
            harness.Server.DefaultAnswer = StandInAnswer.Ok(EmptyList);
            GameSelectionUI.questionShown = false;
            GameTouches.ReleaseAll();
        }

        [TearDown]
        public void WorldBack()
        {
            GameTouches.ReleaseAll();
            foreach (ShowHideItem open in GameObservers.OpenPopups())
                open.Hide();
            menus.Popups.CloseAll();
            menus.CloseCurrent(false);
            Clock.RunFor(0.3f);
            GameSelectionUI.questionShown = false;
            harness.Dispose();
            isolation.Dispose();
        }

        GameSelectionUI OpenAt(int level)
        {
            UserManager.CurrentUser.progressLevel = level;
            GameFlow.SetState(3);
            Clock.RunUntil(() => GameObservers.ShownScreen == GameFlow.ScreenC, 300, "the game selection");
            return menus.GetScreen<GameSelectionUI>(GameFlow.ScreenC);
        }

        // Below level 3 the panel stays hidden and the back button out; from 3 the panel, its tabs and the
        // challenge list show once the slide ended and the list came, and the back button is in.
        [TestCase(2, false)]
        [TestCase(3, true)]
        public void StateThreeOpensTheShippedGameSelectionWithItsPanelAndList(int level, bool panelShown)
        {
            GameSelectionUI screen = OpenAt(level);
            Assert.IsNotNull(screen, "the game selection of the content");
            GameSelectionChallenges panel = screen.challenges;
            Assert.IsNotNull(panel.challengeListScreen, "the challenges screen on the panel");
            Assert.AreSame(panel.listScreenParent.transform, panel.challengeListScreen.transform.parent);
            Assert.IsNotNull(panel.overlayScreen, "the opponent overlay");
            Assert.AreSame(panel.overlayParent.transform, panel.overlayScreen.transform.parent);
            int loaded = 0;
            System.Action counted = () => ++loaded;
            panel.challengeListScreen.onListLoaded += counted;
            try
            {
                Clock.WaitUntil(() => loaded >= 1, 2000, "the list's load");
            }
            finally
            {
                panel.challengeListScreen.onListLoaded -= counted;
            }
            Assert.AreEqual(panelShown, panel.rootObject.activeInHierarchy, "the panel's root");
            Assert.IsTrue(panel.challengeListScreen.gameObject.activeInHierarchy, "the list screen");
            Assert.AreSame(GameSelectionChallenges.Primary, panel.challengeListScreen.category, "the rivals");
            Assert.IsTrue(panel.tabASprite.gameObject.activeInHierarchy);
            Assert.AreEqual(panelShown ? Tweener.InternalState.AtEnd : Tweener.InternalState.AtStart,
                screen.backButton.tweener.GetState(), "the back button");
            Assert.AreEqual(3, GameObservers.FlowState);
        }

        [Test]
        public void ATapOnTheBackButtonReturnsToTheHomeScreen()
        {
            GameSelectionUI screen = OpenAt(3);
            Clock.RunFor(0.5f);
            GameTouches.Tap(screen.backButton.button);
            Clock.WaitUntil(() => GameObservers.FlowState == 4, 300, "the way back");
            Clock.RunUntil(() => GameObservers.ShownScreen == GameFlow.ScreenB, 300, "the home screen");
            Assert.IsFalse(screen.gameObject.activeSelf, "the game selection closed");
        }
    }
}
