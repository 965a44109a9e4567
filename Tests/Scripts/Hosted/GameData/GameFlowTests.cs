using System;
using System.Collections.Generic;
using System.Linq;
using System.Reflection;
using Nerra.Tests.Host;
using Nerra.Tests.Scripts.Hosted.Harness;
using NerraEngine;
using NUnit.Framework;
using Vintar.Social;
using Clock = Nerra.Tests.Scripts.Hosted.Harness.GameClock;

namespace Nerra.Tests.Scripts.Hosted.GameData
{
    // The game flow's states with the menus' screen manager and the sample stages, no player saved; in a host
    // of its own, as the states load stages and the flow's state lives for the process.
    [TestFixture, Category("OwnHost")]
    public class GameFlowTests
    {
        GameIsolation isolation;

        [TestFixtureSetUp]
        public void TheMenusAndTheRig()
        {
            ServiceObjectStartup.Initialize();
            if (MainCameraRig.Instance == null)
                MainCameraRig.Create();
            Clock.Settle();
        }

        [SetUp]
        public void NoSavedPlayer()
        {
            isolation = GameIsolation.Begin();
            GameSave.SetString((int)Data.UserId, "");
            GameFlow.BackdropShown = null;
        }

        [TearDown]
        public void PutBack()
        {
            BattleReplay.Stop();
            // The wait screen's check (state 9) answers with a retry popup here, where no server runs.
            ServiceObjectStartup.ScreenManager.Popups.CloseAll();
            GameFlow.BackdropShown = null;
            isolation.Dispose();
        }

        static string OpenScreen
        {
            get
            {
                MenuScreen current = ServiceObjectStartup.ScreenManager.Current;
                return current != null ? current.name : null;
            }
        }

        // The state entered and the log of the call.
        static string[] Logged(Action call)
        {
            TestHost.BeginLogCapture();
            call();
            return TestHost.EndLogCapture();
        }

        // The social network's manager with two friends of an earlier player.
        class SignedInSocialManager : FacebookSocialManager
        {
            public int Resets;

            public SignedInSocialManager()
                : base(new Dictionary<string, string>())
            {
                friends.Add(new Friend("user-1", "social-1"));
                friends.Add(new Friend("user-2", "social-2"));
                lastFriendsRefreshTime = 99.0f;
            }

            public float RefreshTime
            {
                get { return lastFriendsRefreshTime; }
            }

            public override void Reset()
            {
                ++Resets;
                base.Reset();
            }
        }

        // No platform manager: its after-sign-in step cannot run.
        class OtherSocialManager : AbstractSocialManager
        {
            public override void LogIn(Action<ServerLogInStatus, string> callback) { }
            public override bool IsLoggedIn { get { return false; } }
            public override void LogOut() { }
            public override void ResumeSession() { }
            public override IUser LocalUser { get { return null; } }
            public override void GetFriends(Action<ServerLogInState, List<Friend>> callback) { }
            public override void Reset() { }
        }

        static readonly FieldInfo SocialInstance =
            typeof(AbstractSocialManager).GetField("instance", BindingFlags.NonPublic | BindingFlags.Static);

        static Action InstallSocial(AbstractSocialManager manager)
        {
            object before = SocialInstance.GetValue(null);
            SocialInstance.SetValue(null, manager);
            return delegate { SocialInstance.SetValue(null, before); };
        }

        [Test]
        public void ANewPlayerInStateTwoResetsTheSocialManagerBeforeTheWelcomeScreen()
        {
            SignedInSocialManager social = new SignedInSocialManager();
            List<int> updates = new List<int>();
            social.FriendsUpdated += list => updates.Add(list.Count);
            Action restore = InstallSocial(social);
            try
            {
                GameFlow.SetState(2);
                Assert.AreEqual(1, social.Resets);
                Assert.AreEqual(0, social.Friends.Count);
                Assert.AreEqual(AbstractSocialManager.ServerLogInState.LoggedOut, social.State);
                CollectionAssert.AreEqual(new[] { 0 }, updates);
                Assert.AreEqual(0.0f, social.RefreshTime, "the refresh time starts again");
                Assert.AreEqual(GameFlow.WelcomeScreen, OpenScreen);
            }
            finally
            {
                restore();
            }
        }

        // The sign-in handler as the user manager calls it.
        static void SignedIn(DownloadResult result)
        {
            typeof(GameFlow).GetMethod("OnSignedIn", BindingFlags.NonPublic | BindingFlags.Static)
                .Invoke(null, new object[] { result, new List<Challenge>(), null });
        }

        [Test]
        public void ASignInGoesOnEvenWhenTheAfterSignInStepFailsAndAFailedOneShowsTheError()
        {
            UserInformation before = UserManager.CurrentUser;
            Action restore = InstallSocial(new OtherSocialManager());
            try
            {
                UserManager.CurrentUser = new UserInformation("u1", "", "Player", 0, new List<CharacterInformation>(),
                    new GameStatsProfile(0, 0, 0, null), new RankData(0, 0), 1, ExtendedTutorialManager.ShownTips, false);
                GameFlow.SetState(2);
                SignedIn(DownloadResult.Success);
                Assert.AreEqual(3, GameFlow.State, "the error of the step is dropped");
                Assert.AreEqual(GameFlow.ScreenC, OpenScreen);

                GameFlow.SetState(2);
                SignedIn(new DownloadResult(DownloadResult.NoResponse));
                Assert.AreEqual(11, GameFlow.State);
                Clock.RunUntil(() => OpenScreen == GameFlow.ErrorScreen, 200, "the error screen");
            }
            finally
            {
                restore();
                UserManager.CurrentUser = before;
            }
        }

        [Test]
        public void AfterTheStartUpAFailedServerCallShowsTheErrorScreen()
        {
            Action<DownloadResult> before = DownloadResultHandler.ShowServerError;
            try
            {
                GameFlow.Install();
                GameFlow.Install();
                GameFlow.SetState(4);
                bool failed = false;
                DownloadResultHandler.Dispatch(new DownloadResult(DownloadResult.Failed), null, null, () => failed = true, false);
                Assert.IsTrue(failed);
                Assert.AreEqual(11, GameFlow.State);
                Clock.RunUntil(() => OpenScreen == GameFlow.ErrorScreen, 200, "the error screen");
            }
            finally
            {
                DownloadResultHandler.ShowServerError = before;
            }
        }

        // From each state (entered directly), where Advance or Back leads and the screen shown there.
        [TestCase(4, true, 3, GameFlow.ScreenC)]
        [TestCase(5, true, 6, GameFlow.ScreenE)]
        [TestCase(8, true, 9, GameFlow.ScreenG)]
        [TestCase(9, true, 4, GameFlow.ScreenB)]
        [TestCase(10, true, 4, GameFlow.ScreenB)]
        [TestCase(3, false, 4, GameFlow.ScreenB)]
        [TestCase(5, false, 3, GameFlow.ScreenC)]
        [TestCase(4, false, 2, GameFlow.WelcomeScreen)]
        [TestCase(10, false, 2, GameFlow.WelcomeScreen)]
        [TestCase(6, false, 3, GameFlow.ScreenC)]
        public void AdvanceAndBackLeadByTheTable(int from, bool advance, int to, string screen)
        {
            GameFlow.SetState(from);
            string[] log = Logged(() =>
            {
                if (advance)
                    GameFlow.Advance();
                else
                    GameFlow.Back();
            });
            Assert.AreEqual(to, GameFlow.State);
            Assert.AreEqual(screen, OpenScreen);
            CollectionAssert.Contains(log, GameFlow.StateLog + to);
            if (advance)
                Assert.IsTrue(GameFlow.Started);
        }

        [TestCase(7)]
        [TestCase(8)]
        [TestCase(1)]
        [TestCase(11)]
        public void BackWithoutAPreviousStateOnlyLogs(int state)
        {
            GameFlow.State = state;
            string[] log = Logged(GameFlow.Back);
            Assert.AreEqual(state, GameFlow.State);
            Assert.AreEqual(1, log.Count(l => l.Contains(GameFlow.NoBackLog + state)), string.Join("\n", log));
        }

        [Test]
        public void StateZeroIsSilentForBackAndAnUnknownStateIsKeptWithAnError()
        {
            GameFlow.State = 0;
            Assert.IsEmpty(Logged(GameFlow.Back));
            Assert.AreEqual(0, GameFlow.State);
            string[] log = Logged(() => GameFlow.SetState(12));
            Assert.AreEqual(12, GameFlow.State);
            Assert.IsTrue(log.Any(l => l.Contains(GameFlow.UnknownStateLog + 12)));
            log = Logged(() => GameFlow.SetState(-1));
            Assert.AreEqual(-1, GameFlow.State);
            Assert.IsTrue(log.Any(l => l.Contains(GameFlow.UnknownStateLog + -1)));
        }

        [Test]
        public void AnUnexpectedChallengeStatusInStateThreeLogsAndStays()
        {
            Challenge saved = ChallengeManager.CurrentChallenge;
            try
            {
                ChallengeManager.CurrentChallenge = new Challenge("c", (ChallengeStatus)1, new ChallengeOpponent("o", "O", 0), null, null);
                GameFlow.State = 3;
                string[] log = Logged(GameFlow.Advance);
                Assert.AreEqual(3, GameFlow.State);
                Assert.IsTrue(log.Any(l => l.Contains(GameFlow.UnexpectedStatusLog + (ChallengeStatus)1)), string.Join("\n", log));
            }
            finally
            {
                ChallengeManager.CurrentChallenge = saved;
            }
        }

        [Test]
        public void ANewPlayerSeesTheIntroMovieThenTheSignInScreenAfterAFifthOfASecond()
        {
            UserManager.CurrentUser.progressLevel = 0;
            GameFlow.State = 2;
            GameFlow.Advance();
            Assert.AreEqual(2, GameFlow.State);
            Clock.RunFor(0.15f);
            Assert.AreEqual(2, GameFlow.State, "not before 0.23 s");
            Clock.RunUntil(() => GameFlow.State == 10, 4, "the sign-in state");
            Assert.AreEqual(GameFlow.ScreenH, OpenScreen);
        }

        [Test]
        public void APracticeFightLoadsItsStageShowsTheFightScreenAndPlaysTheReplay()
        {
            Challenge saved = ChallengeManager.CurrentChallenge;
            List<ExtendedTutorialManager.Tips> tips = ExtendedTutorialManager.ShownTips;
            UserInformation opponent = UserManager.Opponent;
            try
            {
                ExtendedTutorialManager.ShownTips = new List<ExtendedTutorialManager.Tips> { ExtendedTutorialManager.Tips.Journey };
                GameFlow.StartPracticeFight(1, 1, 2, 1, true);
                Assert.AreEqual(7, GameFlow.State);
                Assert.AreEqual(GameFlow.PracticeParticipantName, UserManager.Opponent.FallbackName);
                Assert.AreEqual(8, UserManager.Opponent.progressLevel);
                Assert.IsTrue(ExtendedTutorialManager.IsTipShown(ExtendedTutorialManager.Tips.Journey), "the opponent keeps the player's tips");
                Assert.AreEqual(Application.loadedLevelName, ChallengeManager.CurrentChallenge.Cinematic.SceneName);
                Clock.RunUntil(() => BattleReplay.LeftFighter != null && BattleReplay.IntroSequence.Idle == 0, 100, "the replay");
                Assert.AreEqual(GameFlow.FightScreen, OpenScreen);
                Assert.IsNotNull(BattleReplay.LeftFighter);
                Assert.AreEqual((ChallengeStatus)4, ChallengeManager.CurrentChallenge.Status);
                Assert.Greater(ChallengeManager.CurrentChallenge.Cinematic.Steps.Count, 0);
                // The fight's result leads on to the result screen, once.
                Clock.RunUntil(() => GameObservers.FlowState == 8, 6000, "the result screen");
                Assert.AreEqual(GameFlow.ScreenF, OpenScreen);
                GameFlow.SetState(7);
                Clock.RunUntil(() => BattleReplay.LeftFighter != null && BattleReplay.IntroSequence.Idle == 0, 100, "the second replay");
                BattleReplay.Stop();
                Assert.AreEqual(7, GameFlow.State);
            }
            finally
            {
                ChallengeManager.CurrentChallenge = saved;
                ExtendedTutorialManager.ShownTips = tips;
                UserManager.Opponent = opponent;
            }
        }

        [Test]
        public void TheServerErrorFillsTheScreenFromTheResultWhenItsErrorHasCodeZeroAndShowsItOnceTheTitleStageIsThere()
        {
            ServiceObjectStartup.ScreenManager.Popups.CloseAll();
            Clock.RunFor(1.0f);
            DownloadResult result = new DownloadResult(DownloadResult.NoResponse);
            result.ServerError = ErrorCode.None;
            GameFlow.ShowServerError(result);
            Assert.AreEqual(11, GameFlow.State);
            Clock.RunUntil(() => OpenScreen == GameFlow.ErrorScreen, 200, "the error screen");
            Assert.AreEqual(CharacterDatabase.Get()[CharacterType.Fighter3].SceneName, Application.loadedLevelName);
            PopupManager popups = ServiceObjectStartup.ScreenManager.Popups;
            try
            {
                ShowHideItem popup = GameObservers.OpenPopup(PopupManager.MessagePopupName);
                Assert.IsNotNull(popup, "the result's popup");
                List<string> texts = GameObservers.Texts(popup.gameObject);
                CollectionAssert.Contains(texts, LocalizedText.Get(DownloadResult.NoResponse.MessageTextId));
                CollectionAssert.Contains(texts, LocalizedText.Get((TextId)DownloadResult.NoResponse.TitleTextId));

                result = new DownloadResult(DownloadResult.Failed);
                result.ServerError = ErrorCode.Code3;
                GameFlow.ShowServerError(result);
                Clock.RunFor(1.0f);
                Assert.AreEqual(2, GameObservers.QueuedPopups, "the error code's popup waits behind the first");
                GameFlow.Advance();
                Assert.AreEqual(1, GameFlow.State);
            }
            finally
            {
                popups.CloseAll();
                Clock.RunFor(1.0f);
            }
        }

        [Test]
        public void AnActiveFirstBackdropStaysWhereItIsButIsStillAnnounced()
        {
            List<bool> shown = new List<bool>();
            GameFlow.BackdropShown = shown.Add;
            GameFlow.ShowBackdrop(true, false);
            MenuBackdrop first = GameFlow.BackdropA;
            Assert.IsTrue(first.gameObject.activeSelf);
            Assert.AreEqual(new Vector3(0.4516971f, -0.5208334f, 0.625f), first.transform.position);
            first.transform.position = new Vector3(1, 2, 3);
            GameFlow.ShowBackdrop(true, true);
            Assert.AreSame(first, GameFlow.BackdropA);
            Assert.AreEqual(new Vector3(1, 2, 3), first.transform.position, "not moved");
            CollectionAssert.AreEqual(new[] { false, true }, shown);

            GameFlow.ShowBackdrop(false, false);
            MenuBackdrop second = GameFlow.BackdropB;
            Assert.IsTrue(second.gameObject.activeSelf);
            Assert.IsFalse(first.gameObject.activeSelf, "the first goes back to its pool");
            Assert.AreEqual(2.662163f, second.transform.localScale.x, 1e-5f);
            Assert.AreEqual(2, shown.Count, "not announced for the second layout");
            second.transform.position = new Vector3(4, 5, 6);
            GameFlow.ShowBackdrop(false, false);
            Assert.AreSame(second, GameFlow.BackdropB);
            Assert.AreEqual(new Vector3(4, 5, 6), second.transform.position, "an active second backdrop stays");
        }

        [Test]
        public void AReturnAfterTheTimeOutInStateFourSignsInAgainAndInStateTwoDoesNothing()
        {
            float timeout = CharacterDatabase.BackgroundTimeoutSeconds;
            MethodInfo paused = typeof(GameSpeedManager).GetMethod("ApplicationPaused", BindingFlags.NonPublic | BindingFlags.Static);
            try
            {
                CharacterDatabase.BackgroundTimeoutSeconds = 0.0f;
                GameFlow.WatchResume();
                GameFlow.SetState(4);
                paused.Invoke(null, new object[] { true });
                paused.Invoke(null, new object[] { false });
                Assert.AreEqual(2, GameFlow.State);
                Assert.AreEqual(GameFlow.WelcomeScreen, OpenScreen);
                string[] log = Logged(() =>
                {
                    paused.Invoke(null, new object[] { true });
                    paused.Invoke(null, new object[] { false });
                });
                Assert.IsFalse(log.Any(l => l.Contains(GameFlow.StateLog)), "nothing in state 2");
            }
            finally
            {
                CharacterDatabase.BackgroundTimeoutSeconds = timeout;
            }
        }
    }
}
