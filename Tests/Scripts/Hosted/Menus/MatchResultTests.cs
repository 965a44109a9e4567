using System;
using System.Collections.Generic;
using System.Linq;
using Nerra.Tests.Host;
using Nerra.Tests.Scripts.Hosted.Harness;
using Nerra.Tools.GameServer;
using NerraEngine;
using NUnit.Framework;
using Clock = Nerra.Tests.Scripts.Hosted.Harness.GameClock;

namespace Nerra.Tests.Scripts.Hosted.Menus
{
    // The match result after the game flow's practice fight (state 7 to 8), its taps through the input camera
    // and its report answered by the game-server stand-in. A host of its own: the flow's state, the screens and
    // the replay live for the process.
    [TestFixture, Category("OwnHost")]
    public class MatchResultTests : GameMenusFixture
    {
        const int MaxFrames = 4000;
        GameIsolation isolation;
        HarnessServer harness;
        GameServerStandIn server;
        UserInformation userBefore;
        CharacterInformation selectedBefore;
        Challenge challengeBefore;
        Action<DownloadResult> hookBefore;

        protected override bool WithCameraRig
        {
            get { return true; }
        }

        [SetUp]
        public void OwnWorld()
        {
            isolation = GameIsolation.Begin();
            harness = new HarnessServer();
            server = harness.Server;
            server.DefaultAnswer = StandInAnswer.Ok("{}");
            userBefore = UserManager.CurrentUser;
            selectedBefore = CharacterSelection.Current;
            challengeBefore = ChallengeManager.CurrentChallenge;
            hookBefore = DownloadResultHandler.ShowServerError;
            DownloadResultHandler.ShowServerError = GameFlow.ShowServerError;
            GameSpeedManager.SetPaused(false);
            GameTouches.ReleaseAll();
            UseUser(4);
        }

        [TearDown]
        public void WorldBack()
        {
            BattleReplay.Stop();
            GameFlow.SetState(0);
            menus.Popups.CloseAll();
            menus.CloseCurrent(false);
            ServiceObjectStartup.ScreenManager.Popups.ShowBlocker(false, true, true, null);
            Tweener transition = menus.TransitionTweener;
            if (transition != null)
                transition.SnapToStart();
            Clock.RunFor(0.5f);
            GameTouches.ReleaseAll();
            DownloadResultHandler.ShowServerError = hookBefore;
            UserManager.CurrentUser = userBefore;
            CharacterSelection.Current = selectedBefore;
            ChallengeManager.CurrentChallenge = challengeBefore;
            harness.Dispose();
            isolation.Dispose();
        }

        MatchResultScreen Screen
        {
            get { return menus.GetScreen<MatchResultScreen>(GameFlow.ScreenF); }
        }

        static CharacterData OfType(CharacterType type)
        {
            return CharacterDatabase.Get()[type];
        }

        static void UseUser(int stage)
        {
            List<CharacterInformation> owned = new List<CharacterInformation>();
            foreach (CharacterType type in new[] { CharacterType.Fighter1, CharacterType.Fighter2 })
            {
                CharacterInformation information = new CharacterInformation();
                information.characterData = OfType(type);
                information.levelEntry = new CharacterLevel(1, 0, 0);
                owned.Add(information);
            }
            UserManager.CurrentUser = new UserInformation("u-5", "", "Player", 0, owned, new GameStatsProfile(0, 0, 0, null),
                new RankData(0, 0), stage, new List<ExtendedTutorialManager.Tips>(), false);
            CharacterSelection.Current = owned[1];
        }

        // The practice fight to its end: answers once the result's intro plays, with the names of the poses the
        // left fighter has started since the fight's result.
        List<string> FightToResult(bool leftWins)
        {
            GameFlow.StartPracticeFight((int)CharacterType.Fighter1, 10, (int)CharacterType.Fighter2, 1, true);
            Assert.AreEqual(leftWins, ChallengeManager.CurrentChallenge.Cinematic.AWins, "the fight's set-up");
            Clock.RunUntil(() => BattleReplay.LeftFighter != null, 200, "the replay");
            Character left = BattleReplay.LeftFighter;
            List<string> poses = new List<string>();
            bool ended = false;
            Action<Character, Character, bool> result = (l, r, w) => ended = true;
            Action<IAnim> started = anim => { if (ended) poses.Add(((Anim)anim).Name); };
            BattleReplay.FightResult += result;
            left.AnimationStarted += started;
            try
            {
                Clock.RunUntil(() => GameObservers.FlowState == 8 && Screen.pendingAction != null, MaxFrames, "the result's intro");
            }
            finally
            {
                BattleReplay.FightResult -= result;
            }
            Assert.AreEqual(GameFlow.ScreenF, GameObservers.ShownScreen);
            Assert.AreSame(left, Screen.fighter);
            return poses;
        }

        [TestCase(true, (int)TextId.ResultWon)]
        [TestCase(false, (int)TextId.ResultLost)]
        [Category("Host4")]
        public void TheResultPosesTheFighterAtTheScreensCentreAndFadesTheCaptionInWithTheIntro(bool leftWins, int caption)
        {
            List<string> poses = FightToResult(true);
            MatchResultScreen screen = Screen;
            if (!leftWins)
            {
                // The practice fight's stronger side always wins: the replay's lost result, raised as it raises it.
                screen.Hide();
                Clock.RunFor(0.5f);
                poses.Clear();
                screen.Show();
                screen.OnMatchEnded(screen.fighter, (Character)screen.matchValue, false);
                Clock.RunUntil(() => screen.pendingAction != null, 100, "the lost result's intro");
            }
            Assert.AreEqual(leftWins, screen.won);
            Assert.AreEqual(LocalizedText.Get((TextId)caption), screen.captionLabel.text);
            Assert.Less(screen.captionLabel.alpha, 1.0f, "fading in");
            Character fighter = screen.fighter;
            Camera main = MainCameraRig.Instance.MainCamera;
            Assert.AreEqual(0.0f, fighter.transform.position.y, 1e-4f);
            Vector3 seen = main.WorldToScreenPoint(fighter.transform.position);
            Assert.AreEqual(NerraEngine.Screen.width / 2.0f, seen.x, 2.0f, "at the screen's centre");
            Assert.AreEqual(180.0f, fighter.transform.eulerAngles.y, 1e-3f, "facing the camera");
            Clock.RunUntil(() => screen.outroTween.GetState() == Tweener.InternalState.PlayingForward, 100, "the outro");
            Assert.AreEqual(1.0f, screen.captionLabel.alpha, "shown with the intro's end");
            Clock.RunFor(4.0f);
            string[] expected = leftWins ? new[] { "GetUp" } : new[] { "Stand", "Defeat", "Taunt" };
            CollectionAssert.AreEqual(expected, poses.Take(expected.Length).ToArray(), string.Join(", ", poses.ToArray()));
        }

        [Test]
        public void ATapCutsTheIntroThenTheOutroShortAndTheRewardPanelBringsTheButtonIn()
        {
            FightToResult(true);
            MatchResultScreen screen = Screen;
            Assert.IsTrue(screen.tapTarget.activeSelf);
            Assert.AreEqual(Tweener.InternalState.PlayingForward, screen.introTween.GetState());
            GameTouches.Tap(screen.tapTarget);
            Assert.AreEqual(Tweener.InternalState.AtEnd, screen.introTween.GetState());
            Assert.AreEqual(Tweener.InternalState.PlayingForward, screen.outroTween.GetState(), "the outro at once");
            GameTouches.Tap(screen.tapTarget);
            Assert.AreEqual(Tweener.InternalState.AtEnd, screen.outroTween.GetState());
            Assert.IsTrue(screen.rewardPanel.gameObject.activeSelf, "the reward panel");
            Assert.AreSame(ChallengeManager.CurrentChallenge, screen.rewardPanel.challenge);
            // The panel plays the fight's award (when one is pending), then it is done.
            Clock.RunUntil(() => screen.pendingAction == null, MaxFrames, "the panel is done");
            Clock.RunFor(0.5f);
            Assert.AreEqual(Tweener.InternalState.AtEnd, screen.continueButton.tweener.GetState(), "the button is in");
        }

        // The reward panel counts the award's coins into the balance before the button comes in; hidden
        // mid-count, it reports nothing afterwards and the button stays out.
        [TestCase(false, Category = "Host3")]
        [TestCase(true, Category = "Host6")]
        public void TheRewardPanelCountsTheAwardsCoinsBeforeTheButtonComesInAndAHideStopsIt(bool hideMidCount)
        {
            FightToResult(true);
            MatchResultScreen screen = Screen;
            ProgressNotices.SetPendingReward(new RewardData(30, 7, 0));
            GameTouches.Tap(screen.tapTarget);
            GameTouches.Tap(screen.tapTarget);
            RewardPanel panel = screen.rewardPanel;
            Assert.AreEqual(30, UserManager.CurrentUser.coins, "the balance with the award's coins");
            // Counted once: the award home takes next holds no coins to add again, and the rest as it was.
            Assert.IsFalse(ProgressNotices.RewardTaken, "the award is still home's");
            Assert.AreEqual(0, ProgressNotices.PendingReward.secondValue, "coins left for home to add");
            Assert.AreEqual(7, ProgressNotices.PendingReward.firstValue, "the award's experience");
            Assert.AreEqual(1, panel.coinCounter.queue.Count, "the counter plays the change");
            Assert.AreEqual(0, panel.coinCounter.displayed, "from the old balance");
            Assert.IsNotNull(screen.pendingAction, "the panel is not done yet");
            if (hideMidCount)
            {
                Clock.RunFor(0.5f);
                screen.Hide();
                Clock.RunFor(4.0f);
                Assert.AreEqual(Tweener.InternalState.AtStart, screen.continueButton.tweener.GetState(), "the button stays out");
                Assert.IsFalse(panel.gameObject.activeSelf);
                return;
            }
            Clock.RunUntil(() => screen.continueButton.tweener.GetState() == Tweener.InternalState.AtEnd, MaxFrames, "the button");
            Assert.AreEqual(30, panel.coinCounter.displayed, "counted to the new balance");
            Assert.AreEqual(0, panel.coinCounter.queue.Count);
        }

        [Test]
        public void BelowStageThreeTheTapAreaIsHidden()
        {
            // Stage 1: stage 2 would hold the fight at each super-move pause for its tip.
            UseUser(1);
            FightToResult(true);
            Assert.IsFalse(Screen.tapTarget.activeSelf);
        }

        int Reports
        {
            get { return server.Lines.Count(l => l.StartsWith("GET ") && l.Contains(DataParser.ChallengeMissionsSuffix)); }
        }

        [TestCase(false, Category = "Host2")]
        [TestCase(true, Category = "Host7")]
        public void ContinueReportsTheMatchBehindTheBlockerAndARetryReportsAgain(bool failFirst)
        {
            FightToResult(true);
            MatchResultScreen screen = Screen;
            // The intro, the outro and the reward panel's award run to their ends by themselves.
            Clock.RunUntil(() => screen.continueButton.tweener.GetState() == Tweener.InternalState.AtEnd, MaxFrames, "the button");
            StandInGate gate = new StandInGate();
            StandInAnswer first = failFirst ? StandInAnswer.Failure(503, "") : StandInAnswer.Ok("{}");
            first.Gate = gate;
            server.DefaultAnswer = first;
            GameTouches.Tap(screen.continueButton.button);
            Clock.WaitUntil(() => Reports >= 1, 400, "the report");
            Assert.IsTrue(GameObservers.BusyShown, "behind the blocker while the server works");
            Assert.AreNotEqual(Tweener.InternalState.AtEnd, screen.continueButton.tweener.GetState(), "the button went out");
            gate.Open();
            Clock.WaitUntil(() => !GameObservers.BusyShown, 400, "the report's answer");
            Assert.AreEqual(1, Reports);
            if (failFirst)
            {
                Clock.RunFor(0.5f);
                MessagePopup popup = (MessagePopup)GameObservers.OpenPopup(PopupManager.MessagePopupName);
                Assert.IsNotNull(popup, "the retry offer");
                Assert.AreEqual(8, GameObservers.FlowState);
                server.DefaultAnswer = StandInAnswer.Ok("{}");
                GameTouches.Tap(popup.button);
                Clock.WaitUntil(() => Reports >= 2 && !GameObservers.BusyShown, 400, "the second report");
                Assert.AreEqual(2, Reports);
            }
            Clock.RunUntil(() => GameObservers.FlowState == 9, 200, "the flow's next state");
            Assert.AreEqual(failFirst ? 2 : 1, Reports);
            // The panel's next step read the user's data again once the match was reported.
            List<string> lines = server.Lines.ToList();
            int lastReport = lines.FindLastIndex(l => l.StartsWith("GET ") && l.Contains(DataParser.ChallengeMissionsSuffix));
            int read = lines.FindIndex(l => l.StartsWith("GET ") && l.Contains(DataParser.AccountGetSuffix));
            Assert.Greater(read, lastReport, string.Join("\n", lines.ToArray()));
        }

        // A press and release at the point, as the GUI sees a tap (y from the top).
        static void Click(float x, float y)
        {
            TestHost.GUIEvent(0, x, y, 0);
            TestHost.GUIEvent(1, x, y, 0);
        }

        // Release build: the debug buttons take no clicks; development build: the force-result button hands the
        // debug service the toggles (only when the panel is expanded), moves the reward panel on and goes back.
        // Meanwhile the service object's match value holds the fight's second value until the screen closes.
        [TestCase(false)]
        [TestCase(true)]
        [Category("Host5")]
        public void TheDebugButtonsOnlyInADevelopmentBuildForceTheResult(bool expand)
        {
            bool debugBefore = Debug.isDebugBuild;
            int callsBefore = DebugResultService.Calls;
            FightToResult(true);
            MatchResultScreen screen = Screen;
            MatchValueService service = MatchValueService.Find();
            Assert.IsNotNull(service, "on the service object");
            Assert.IsNotNull(screen.matchValue);
            Assert.AreSame(screen.matchValue, service.value, "handed with the pose");
            float w = NerraEngine.Screen.width;
            GUIUtility.hotControl = 0;
            try
            {
                Assert.IsTrue(TestSettings.SetDebugBuild(false));
                Click(w - 300, 20);
                Click(w - 100, 20);
                Assert.AreEqual(callsBefore, DebugResultService.Calls, "no debug buttons in a release build");
                Assert.IsFalse(screen.debugPanelOpen);
                Assert.AreEqual(8, GameObservers.FlowState);

                Assert.IsTrue(TestSettings.SetDebugBuild(true));
                if (expand)
                {
                    Click(w - 300, 20);
                    Assert.IsTrue(screen.debugPanelOpen);
                    Click(w - 300, 60);
                    Click(w - 300, 140);
                }
                else
                {
                    // The toggles are not there while the panel is folded.
                    Click(w - 300, 60);
                    Assert.IsFalse(screen.debugFlagA);
                }
                Click(w - 100, 20);
                Assert.AreEqual(callsBefore + 1, DebugResultService.Calls, "one forced result");
                CollectionAssert.AreEqual(new[] { expand, false, expand },
                    new[] { DebugResultService.FlagA, DebugResultService.FlagB, DebugResultService.FlagC });
            }
            finally
            {
                TestSettings.SetDebugBuild(debugBefore);
            }
            Clock.RunUntil(() => GameObservers.FlowState == 9, 200, "the panel's next step");
            Assert.IsNull(service.value, "dropped when the screen closed");
        }
    }
}
