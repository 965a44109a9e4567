using System;
using System.Collections.Generic;
using System.Linq;
using Nerra.Tests.Host;
using Nerra.Tests.Scripts.Hosted.Harness;
using Nerra.Tools.GameServer;
using NerraEngine;
using NUnit.Framework;
using Vintar.Plugins.Flurry;
using Clock = Nerra.Tests.Scripts.Hosted.Harness.GameClock;
using Screen = CharacterTeamPickUI;

namespace Nerra.Tests.Scripts.Hosted.Menus
{
    // The team pick opened by the game's flow (state 5) from the shipped prefab, its tabs, icons and buttons
    // tapped through the input camera. The account "u-1" owns c-1 (type 1, head gear 1 worn) and c-2 (type 2);
    // the match against "Ann" has the rounds the test gives it. A host of its own: the flow and the screens
    // live for the process.
    [TestFixture, Category("OwnHost")]
    public class TeamPickScreenTests : GameMenusFixture
    {
        GameIsolation isolation;
        HarnessServer harness;
        Challenge savedChallenge;
        CharacterInformation savedCurrent;
        readonly List<Character> seenModels = new List<Character>();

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
            harness.Server.DefaultAnswer = StandInAnswer.Ok("");
            savedChallenge = ChallengeManager.CurrentChallenge;
            savedCurrent = CharacterSelection.Current;
            FlurryPlugin.Init("analytics-key", false, "1.0");
            TestAds.Reset();
            seenModels.Clear();
            GameTouches.ReleaseAll();
            Clock.RunFor(0.5f);
        }

        [TearDown]
        public void WorldBack()
        {
            GameTouches.ReleaseAll();
            Screen screen = menus.GetScreen<Screen>(GameFlow.ScreenD);
            if (screen != null)
                screen.ClearCharacters();
            menus.CloseCurrent(false);
            Clock.RunFor(0.3f);
            ChallengeManager.CurrentChallenge = savedChallenge;
            CharacterSelection.Current = savedCurrent;
            TestAds.Reset();
            TestAnalytics.Forget();
            harness.Dispose();
            isolation.Dispose();
        }

        static CharacterInformation Owned(string id)
        {
            return UserManager.CurrentUser.characters.First(c => c.id == id);
        }

        // Opens the screen for a match with these rounds (player type, opponent type, player won), c-1 or c-2
        // selected, and waits until the versus panel has played in.
        Screen Open(string selected, params ChallengeEntry[] rounds)
        {
            return Open(selected, "Ann", rounds);
        }

        Screen Open(string selected, string opponent, params ChallengeEntry[] rounds)
        {
            ChallengeManager.CurrentChallenge = new Challenge("ch-1", (ChallengeStatus)2,
                new ChallengeOpponent("ref-2", opponent, 40), rounds.ToList(), null);
            CharacterSelection.Current = Owned(selected);
            GameFlow.SetState(5);
            Clock.RunUntil(() => GameObservers.ShownScreen == GameFlow.ScreenD, 300, "the team pick");
            Screen screen = menus.GetScreen<Screen>(GameFlow.ScreenD);
            Clock.RunUntil(() => screen.versusPanelTweener.GetState() == Tweener.InternalState.AtEnd, 300,
                "the versus panel");
            Clock.RunFor(0.1f);
            return screen;
        }

        static ChallengeEntry Round(int player, int opponent, bool won)
        {
            return new ChallengeEntry(player, opponent, won);
        }

        static void Tap(GameObject target)
        {
            GameTouches.Tap(target);
            Clock.RunFor(0.2f);
        }

        static Color ColorOf(CharacterType type)
        {
            return Screen.ColorOf(CharacterDatabase.Get()[type]);
        }

        static void AreClose(Color expected, Color actual, string what)
        {
            Assert.AreEqual(expected.r, actual.r, 0.002f, what + " r");
            Assert.AreEqual(expected.g, actual.g, 0.002f, what + " g");
            Assert.AreEqual(expected.b, actual.b, 0.002f, what + " b");
            Assert.AreEqual(expected.a, actual.a, 0.002f, what + " a");
        }

        static string Icon(Screen.TabButtons tab)
        {
            return tab.iconSprite.spriteName;
        }

        static bool WornHead(Character model)
        {
            return model.GearSlot0Items.Any(item => item != null && item.gameObject.activeSelf);
        }

        [Test]
        public void WithNoFinishedRoundTheFirstTabIsPickedAndThePlayerStandsAloneInItsColour()
        {
            Screen screen = Open("c-1");
            Screen.TabButtons[] tabs = screen.tabs;
            Assert.AreEqual(3, tabs.Length);
            Assert.AreSame(tabs[0], screen.selectedTab);
            Assert.AreEqual(1, tabs[0].GetFrameState());
            Assert.AreEqual(Screen.TabButtons.FrameSprite1, tabs[0].frameSprite.spriteName);
            Assert.AreEqual(Screen.TabButtons.IconSprite2, Icon(tabs[0]));
            for (int i = 1; i < 3; ++i)
            {
                Assert.AreEqual(3, tabs[i].GetFrameState(), "tab " + i);
                Assert.IsFalse(tabs[i].frameSprite.gameObject.activeSelf, "tab " + i + " hidden");
                Assert.AreEqual(Screen.TabButtons.IconSprite0, Icon(tabs[i]));
            }
            Assert.AreEqual(LocalizedText.Get(TextId.TeamPickRound) + Screen.TabButtons.Separator + "3",
                tabs[2].caption.text);
            Character model = screen.playerCharacter.model;
            Assert.IsNotNull(model, "the selected fighter");
            Assert.IsTrue(screen.playerCharacter.IsShowing(CharacterType.Fighter1));
            Assert.AreSame(screen.playerCharacter.modelParent.transform, model.transform.parent);
            Assert.AreEqual(10, model.gameObject.layer, "on the slot's layer");
            Assert.IsTrue(WornHead(model), "with its gear");
            Assert.IsFalse(model.AttachmentA != null && model.AttachmentA.activeSelf, "attachments off");
            Assert.AreEqual(1, model.Moves.Count);
            Assert.AreEqual(1, model.Moves[0].Id);
            Assert.AreEqual(100, model.Moves[0].Weight);
            Assert.IsNotNull(model.PendingCallback, "its move plays");
            Assert.IsNull(screen.opponentCharacter.model);
            Assert.IsFalse(screen.opponentCharacter.root.activeSelf, "the opponent's side hidden");
            Assert.IsFalse(screen.playerWinLabel.gameObject.activeSelf);
            Assert.IsFalse(screen.opponentWinLabel.gameObject.activeSelf);
            AreClose(ColorOf(CharacterType.Fighter1), screen.playerColorWidget.color, "player");
            AreClose(Color.white, screen.opponentColorWidget.color, "opponent");
            Assert.AreEqual(UserManager.CurrentUser.GetDisplayName(), screen.playerNameLabel.text);
            Assert.AreEqual("ANN", screen.opponentNameLabel.text);
            Assert.AreEqual(LocalizedText.Get(TextId.TeamPickWin), screen.playerWinLabel.text);
            Assert.AreEqual(LocalizedText.Get(TextId.TeamPickMenu), screen.menuButton.captionLabel.text);
            Assert.IsFalse(screen.menuButton.badge.activeSelf, "no badge");
            Assert.IsTrue(screen.characterPicker.gameObject.activeInHierarchy, "the icon list");
            Assert.IsFalse(screen.characterPicker.allowAnyPick);
            Assert.IsTrue(screen.characterPicker.showInfoBubble);
            Assert.AreSame(screen.pickerPanelTweener.transform, screen.characterPicker.transform.parent);
            Assert.AreEqual(1, TestAds.AnalyticsRecord().Count(e => e.StartsWith("event " + AnalyticsEvents.ScreenTeamShown,
                StringComparison.Ordinal)));
        }

        [Test]
        public void TheTwoNamesPrintTheirMarkupAsTyped()
        {
            Screen screen = Open("c-1", "[ff0000]Ann[-]");
            Assert.AreEqual("[FF0000]ANN[-]", screen.opponentNameLabel.text);
            Assert.IsFalse(screen.opponentNameLabel.encodingEnabled, "the opponent's name");
            Assert.IsFalse(screen.playerNameLabel.encodingEnabled, "the player's name");
        }

        [Test]
        public void AFinishedRoundsTabShowsItsTwoFightersTheWinnersMarkAndColourAndTheLosersLook()
        {
            Screen screen = Open("c-2", Round(1, 2, true), Round(3, 4, false));
            Screen.TabButtons[] tabs = screen.tabs;
            Assert.AreSame(tabs[2], screen.selectedTab, "the round being picked");
            for (int i = 0; i < 2; ++i)
            {
                Assert.AreEqual(2, tabs[i].GetFrameState());
                Assert.AreEqual(Screen.TabButtons.IconSprite3, Icon(tabs[i]));
            }
            Assert.IsTrue(screen.playerCharacter.IsShowing(CharacterType.Fighter2));

            // Type 3 has a placement in the player's slot, type 4 none in the opponent's.
            screen.playerCharacter.placements = new[]
            {
                new Screen.ClippedCharacterContent.CharacterPositionData { characterType = CharacterType.Fighter2 },
                new Screen.ClippedCharacterContent.CharacterPositionData
                {
                    characterType = CharacterType.Fighter3,
                    localPosition = new Vector3(1, 2, 3),
                    localEulerAngles = new Vector3(0, 90, 0),
                },
                new Screen.ClippedCharacterContent.CharacterPositionData
                {
                    characterType = CharacterType.Fighter3,
                    localPosition = new Vector3(7, 7, 7),
                },
            };
            try
            {
                Tap(tabs[1].frameSprite.gameObject);
            }
            finally
            {
                screen.playerCharacter.placements = null;
            }
            Vector3 at = screen.playerCharacter.model.transform.localPosition;
            Assert.AreEqual(new[] { 1f, 2f, 3f }, new[] { at.x, at.y, at.z }, "the first placement of the type");
            Assert.AreEqual(90.0f, screen.playerCharacter.model.transform.localEulerAngles.y, 0.01f);
            Assert.AreSame(tabs[1], screen.selectedTab);
            Assert.AreEqual(0, tabs[1].GetFrameState());
            Assert.AreEqual(2, tabs[2].GetFrameState(), "the picking tab unselected");
            Assert.AreEqual(Screen.TabButtons.IconSprite1, Icon(tabs[2]));
            Assert.IsFalse(screen.playerWinLabel.gameObject.activeSelf);
            Assert.IsTrue(screen.opponentWinLabel.gameObject.activeSelf, "the opponent won round 2");
            AreClose(Color.white, screen.playerColorWidget.color, "the loser's side");
            AreClose(ColorOf(CharacterType.Fighter4), screen.opponentColorWidget.color, "the winner's side");
            Character player = screen.playerCharacter.model;
            Character opponent = screen.opponentCharacter.model;
            Assert.IsTrue(screen.playerCharacter.IsShowing(CharacterType.Fighter3), "type 3, not owned");
            Assert.IsFalse(WornHead(player), "the bare fighter");
            Assert.AreEqual(1, player.GetMaterialMode(), "the defeated look");
            Assert.IsTrue(screen.opponentCharacter.IsShowing(CharacterType.Fighter4));
            Assert.AreEqual(0, opponent.GetMaterialMode());
            Assert.IsTrue(screen.opponentCharacter.root.activeSelf);

            // The selected tab again: no refresh at all.
            screen.playerColorWidget.SetColor(Color.red);
            Tap(tabs[1].frameSprite.gameObject);
            AreClose(Color.red, screen.playerColorWidget.color, "nothing refreshed");
            Assert.AreSame(player, screen.playerCharacter.model);

            Tap(tabs[0].frameSprite.gameObject);
            Assert.IsTrue(screen.playerWinLabel.gameObject.activeSelf);
            Assert.IsFalse(screen.opponentWinLabel.gameObject.activeSelf);
            AreClose(ColorOf(CharacterType.Fighter1), screen.playerColorWidget.color, "the winner's side");
            AreClose(Color.white, screen.opponentColorWidget.color, "the loser's side");
            Assert.IsTrue(screen.playerCharacter.IsShowing(CharacterType.Fighter1));
            Assert.IsTrue(WornHead(screen.playerCharacter.model), "the owned copy with its gear");
            Assert.AreEqual(0, screen.playerCharacter.model.GetMaterialMode());
            Assert.AreEqual(1, screen.opponentCharacter.model.GetMaterialMode());
            Assert.IsFalse(player.gameObject.activeSelf, "the replaced model went back to the pool");
        }

        [Test]
        public void OnlyAnOwnedPickChangesTheRoundAndTheSameFighterKeepsItsModelAcrossShows()
        {
            Screen screen = Open("c-2", Round(1, 2, true));
            Character model = screen.playerCharacter.model;
            Screen.TabButtons[] tabs = screen.tabs;
            Tap(tabs[0].frameSprite.gameObject);
            GameSelectionCharIcon unowned = screen.characterPicker.icons.First(i => i.GetCharacterData().Type == CharacterType.Fighter3);
            Tap(unowned.gameObject);
            Assert.AreSame(tabs[0], screen.selectedTab, "an unowned icon changes nothing");
            Assert.AreEqual("c-2", CharacterSelection.Current.id);
            screen.choice.OnCharacterPicked(CharacterDatabase.Get()[CharacterType.Fighter5]);
            Assert.AreSame(tabs[0], screen.selectedTab, "nor does an unowned pick reported");
            Assert.IsTrue(screen.opponentCharacter.root.activeSelf);

            GameSelectionCharIcon owned = screen.characterPicker.icons.First(i => i.GetCharacterData().Type == CharacterType.Fighter1);
            Tap(owned.gameObject);
            Assert.AreEqual("c-1", CharacterSelection.Current.id);
            Assert.AreSame(tabs[1], screen.selectedTab, "the round being picked");
            Assert.IsTrue(screen.playerCharacter.IsShowing(CharacterType.Fighter1));
            Assert.IsNull(screen.opponentCharacter.model);
            AreClose(ColorOf(CharacterType.Fighter1), screen.playerColorWidget.color, "the pick's colour");

            // Another screen and back: the versus panel plays in again, the same fighter keeps its model and move.
            model = screen.playerCharacter.model;
            int plays = 0;
            model.AnimationStarted += a => ++plays;
            GameFlow.SetState(3);
            Clock.RunUntil(() => GameObservers.ShownScreen == GameFlow.ScreenC, 300, "the other screen");
            Assert.AreSame(model, screen.playerCharacter.model, "kept while hidden");
            Assert.IsNull(screen.selectedTab);
            Assert.AreEqual(Tweener.InternalState.AtStart, screen.versusPanelTweener.GetState());
            GameFlow.SetState(5);
            Clock.RunUntil(() => screen.versusPanelTweener.GetState() == Tweener.InternalState.AtEnd, 300, "the play-in");
            Clock.RunFor(0.1f);
            Assert.AreSame(model, screen.playerCharacter.model);
            Assert.AreEqual(0, plays, "no move started again");
        }

        [Test]
        public void BackAndMenuReleaseBothModelsThenLeaveByTheFlow()
        {
            Screen screen = Open("c-2", Round(1, 2, false));
            Tap(screen.tabs[0].frameSprite.gameObject);
            Character player = screen.playerCharacter.model;
            Character opponent = screen.opponentCharacter.model;
            Assert.IsNotNull(player);
            Assert.IsNotNull(opponent);
            Tap(screen.backButton.button);
            Assert.IsNull(screen.playerCharacter.model, "back at " + GameTouches.ScreenPoint(screen.backButton.button) + " of " + NerraEngine.Screen.width + "x" + NerraEngine.Screen.height);
            Assert.IsNull(screen.opponentCharacter.model);
            Assert.IsFalse(player.gameObject.activeSelf, "back in the pool");
            Assert.IsFalse(opponent.gameObject.activeSelf, "back in the pool");
            Assert.AreEqual(3, GameObservers.FlowState, "back leads to the challenges");

            screen = Open("c-2", Round(1, 2, false));
            Tap(screen.tabs[0].frameSprite.gameObject);
            Assert.IsNotNull(screen.opponentCharacter.model);
            Tap(screen.menuButton.button);
            Assert.IsNull(screen.playerCharacter.model);
            Assert.IsNull(screen.opponentCharacter.model);
            Assert.AreEqual(6, GameObservers.FlowState, "the menu button goes on");
        }

        // The menus' blocking overlay takes every tap on the screens, a corner button's too.
        [Test]
        public void TheBlockingOverlayKeepsACornerTapFromTheScreen()
        {
            Screen screen = Open("c-2", Round(1, 2, false));
            Tap(screen.tabs[0].frameSprite.gameObject);
            Assert.IsNotNull(screen.playerCharacter.model);
            menus.Popups.ShowBlocker(true, false, true, null);
            try
            {
                Tap(screen.backButton.button);
                Assert.AreEqual(5, GameObservers.FlowState, "the back button took no tap");
                Assert.IsNotNull(screen.playerCharacter.model);
            }
            finally
            {
                menus.Popups.ShowBlocker(false, false, true, null);
            }
            Tap(screen.backButton.button);
            Assert.AreEqual(3, GameObservers.FlowState, "taken again once the overlay is gone");
        }

        // The game selection shares the back button: once it has shown, the team pick's back still releases the
        // models, and the game selection's own back still leads home.
        [Test]
        public void TheSharedBackButtonKeepsEachScreensOwnPlaceAndHandler()
        {
            Screen screen = Open("c-2", Round(1, 2, false));
            Tap(screen.backButton.button);
            Assert.AreEqual(3, GameObservers.FlowState, "back leads to the challenges");
            Clock.RunUntil(() => GameObservers.ShownScreen == GameFlow.ScreenC, 300, "the game selection");
            GameSelectionUI selection = menus.GetScreen<GameSelectionUI>(GameFlow.ScreenC);
            Assert.IsNotNull(selection, "the game selection");
            Assert.AreSame(selection.backButtonParent.transform, selection.backButton.transform.parent, "the selection took it");

            screen = Open("c-2", Round(1, 2, false));
            Tap(screen.tabs[0].frameSprite.gameObject);
            Assert.AreSame(screen.transform, screen.backButton.transform.parent, "the team pick took it back");
            Character player = screen.playerCharacter.model;
            Assert.IsNotNull(player);
            Tap(screen.backButton.button);
            Assert.IsNull(screen.playerCharacter.model, "the team pick's own back ran");
            Assert.IsFalse(player.gameObject.activeSelf, "back in the pool");
            Assert.AreEqual(3, GameObservers.FlowState);
        }

        [Test]
        public void AMatchWithEveryRoundFinishedSelectsNoTabAndIgnoresRefreshesAndPicks()
        {
            Screen screen = Open("c-2", Round(1, 2, true), Round(3, 4, false), Round(5, 6, true));
            Assert.IsNull(screen.selectedTab);
            Assert.IsTrue(screen.tabs.All(t => t.GetFrameState() == 2));
            Assert.IsNull(screen.playerCharacter.model, "the play-in refreshed nothing");
            Tap(screen.characterPicker.icons.First(i => i.GetCharacterData().Type == CharacterType.Fighter1).gameObject);
            Assert.AreEqual("c-2", CharacterSelection.Current.id, "no round left to pick for");
            Assert.IsNull(screen.selectedTab);
            Tap(screen.tabs[2].frameSprite.gameObject);
            Assert.IsTrue(screen.playerCharacter.IsShowing(CharacterType.Fighter5), "a finished round still shows");
        }

        [TestCase("Gold *", "Gold ")]
        [TestCase("*Gold* II*", "Gold II")]
        [TestCase("Gold", "Gold")]
        [TestCase("", "")]
        public void TheMarkerLeavesTheRankTitles(string title, string shown)
        {
            Assert.AreEqual(shown, Screen.WithoutMarker(title));
        }
    }
}
