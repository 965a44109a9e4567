using System;
using System.Collections.Generic;
using System.Linq;
using System.Reflection;
using System.Text;
using System.Threading;
using Nerra.Tests.Host;
using Nerra.Tests.Scripts.Hosted.GameContent;
using Nerra.Tests.Scripts.Hosted.GameData;
using Nerra.Tests.Scripts.Hosted.Harness;
using Nerra.Tools.GameServer;
using NerraEngine;
using NUnit.Framework;
using Vintar.Common;
using Vintar.HTTP;
using Vintar.Plugins.Flurry;
using Vintar.Plugins.Notifications;
using Vintar.Plugins.Notifications.Internal;

namespace Nerra.Tests.Scripts.Hosted.Social
{
    // A game-server stand-in on 127.0.0.1 answering the user manager's calls by method and path.
    // The game-server stand-in answering the user manager's calls: the user record, the journey reward, and a
    // failure for the requests named in Failing ("METHOD /path", or with the ordinal of that kind from 1).
    internal sealed class UserManagerServer : GameServerStandIn
    {
        public readonly HashSet<string> Failing = new HashSet<string>();
        // The calls answered with the user record.
        static readonly string[] UserAnswerLines = { "GET /users/u-1", "GET /profile/u-1/full", "PUT /username",
                                                     "POST /account", "POST /account/u-1", "PUT /account/code",
                                                     "PUT /account/text", "POST /login" };
        readonly Dictionary<string, int> seen = new Dictionary<string, int>();

        public UserManagerServer()
        {
            DataParser.ServerUrl = Address;
            foreach (string line in UserAnswerLines)
            {
                string[] parts = line.Split(' ');
                SetAnswer(parts[0], parts[1], StandInAnswer.Ok(ServerAnswers.Text("user")));
            }
            SetAnswer("GET", "/users/u-1/journey-reward", StandInAnswer.Ok(ServerAnswers.Text("journey")));
        }

        protected override StandInAnswer AnswerFor(StandInRequest request)
        {
            int count;
            lock (seen)
            {
                seen.TryGetValue(request.Line, out count);
                seen[request.Line] = ++count;
            }
            lock (Failing)
            {
                if (Failing.Contains(request.Line) || Failing.Contains(request.Line + " " + count))
                    return StandInAnswer.Failure(500, "{\"code\": 1, \"message\": \"no\"}");
            }
            return base.AnswerFor(request);
        }

        public override void Dispose()
        {
            base.Dispose();
            DataParser.ServerUrl = string.Empty;
        }
    }

    // The user manager against the stand-in, with the analytics stand-in recording.
    [TestFixture]
    public class UserManagerTests
    {
        GameDataSnapshot snapshot;
        UserInformation user;
        List<ExtendedTutorialManager.Tips> tutorial;
        float timeout;
        string storedId;
        readonly List<Action> unsubscribe = new List<Action>();

        [SetUp]
        public void SetUp()
        {
            snapshot = new GameDataSnapshot();
            DataParser.ParseGameData(ServerAnswers.Object("game-data"));
            user = UserManager.CurrentUser;
            tutorial = ExtendedTutorialManager.ShownTips;
            storedId = UserManager.StoredUserId;
            timeout = CoroutineJobs.DefaultTimeout;
            CoroutineJobs.DefaultTimeout = 0;
            GameSave.SetBool(UserManager.NotificationsSlot, false);
            TestAds.Reset();
            TestAnalytics.Forget();
            FlurryPlugin.Init("key", false, "");
            HostBackoff.Reset("127.0.0.1");
            Notifications.Instance = null;
            TestShell.OfferUserNotificationSettings(true);
            foreach (string key in new[] { ServerRegistration.ValueKey, ServerRegistration.PendingUnregisterKey,
                                           ServerRegistration.LastRegistrationKey, ServerRegistration.EnabledKey })
                PlayerPrefs.DeleteKey(key);
        }

        [TearDown]
        public void TearDown()
        {
            foreach (Action action in unsubscribe)
                action();
            unsubscribe.Clear();
            ChallengeManager.DefaultManager.ClearChallenges();
            snapshot.Dispose();
            UserManager.CurrentUser = user;
            ExtendedTutorialManager.ShownTips = tutorial;
            UserManager.StoredUserId = storedId;
            GameSave.SetBool(UserManager.NotificationsSlot, false);
            GameSave.Save();
            CoroutineJobs.DefaultTimeout = timeout;
            // The service's hidden host goes with it.
            if (Notifications.Instance != null)
            {
                Notifications.Instance.Dispose();
                TestHost.DrivenFrameLoop(1, 0.01f);
            }
            Notifications.Instance = null;
            TestShell.OfferUserNotificationSettings(true);
            TestAds.Reset();
            TestAnalytics.Forget();
        }

        // A profile of that balance and counter with one fighter.
        static UserInformation Profile(int coins, int counter)
        {
            CharacterInformation fighter = new CharacterInformation();
            fighter.id = "c-9";
            fighter.characterData = CharacterDatabase.Get()[CharacterType.Fighter3];
            return new UserInformation("u-1", "Kai", "", coins, new List<CharacterInformation> { fighter },
                new GameStatsProfile(0, 0, 0, null), new RankData(0, 0), counter, new List<ExtendedTutorialManager.Tips>(), false);
        }

        static void Until(Func<bool> done, string what)
        {
            for (int i = 0; i < 6000 && !done(); ++i)
            {
                TestHost.DrivenFrameLoop(1, 0.001f);
                if (!done())
                    Thread.Sleep(5);
            }
            TestHost.DrivenFrameLoop(3, 0.001f);
            Assert.That(done(), Is.True, what);
        }

        void OnUserChanged(Action<UserInformation> handler)
        {
            UserManager.AddUserChanged(handler);
            unsubscribe.Add(() => UserManager.RemoveUserChanged(handler));
        }

        void OnBalance(Action<int> handler)
        {
            UserManager.AddBalanceChanged(handler);
            unsubscribe.Add(() => UserManager.RemoveBalanceChanged(handler));
        }

        [Test]
        public void ALogInPublishesTheProfileBeforeTheScreensAndReportsIt()
        {
            using (UserManagerServer server = new UserManagerServer())
            {
                List<string> seen = new List<string>();
                OnUserChanged(u => seen.Add("user " + u.Id + " current " + (UserManager.CurrentUser == u)));
                OnBalance(b => seen.Add("balance " + b));
                Action<CharacterInformation> selected = c => seen.Add("selected " + c.id);
                CharacterSelection.SelectionConfirmed += selected;
                unsubscribe.Add(() => CharacterSelection.SelectionConfirmed -= selected);
                Action<List<ActiveMission>> missions = m => seen.Add("missions " + m.Count);
                ActiveMissions.MissionsChanged += missions;
                unsubscribe.Add(() => ActiveMissions.MissionsChanged -= missions);

                ProgressNotices.ResetMissionLists();
                unsubscribe.Add(ProgressNotices.ResetMissionLists);
                int calls = 0;
                DownloadResult answered = null;
                List<Challenge> challenges = null;
                UserInformation profile = null;
                UserManager.LogIn("u-1", (r, c, u) => { ++calls; answered = r; challenges = c; profile = u; });
                Until(() => calls > 0, "the log-in answer");
                Assert.That(calls, Is.EqualTo(1));
                Assert.That(answered == DownloadResult.Success, answered.ToString());
                Assert.That(profile, Is.SameAs(UserManager.CurrentUser));
                Assert.That(profile.Id, Is.EqualTo("u-1"));
                Assert.That(challenges.Select(c => c.Id).ToArray(), Is.EqualTo(new[] { "ch-1", "ch-2", "" }));
                // Without friends every challenge is filed in the random category, and the answer's list stays whole.
                Assert.That(ChallengeManager.Challenges[ChallengeCategory.Second].Select(c => c.Id).ToArray(),
                    Is.EquivalentTo(new[] { "ch-1", "ch-2", "" }));
                Assert.That(ChallengeManager.Challenges[ChallengeCategory.First], Is.Empty);
                Assert.That(seen, Is.EqualTo(new[] { "balance 100", "user u-1 current True", "selected c-2", "missions 1" }));
                // The selection, the missions and the notices' baseline follow the log-in.
                Assert.That(CharacterSelection.Current.id, Is.EqualTo("c-2"));
                Assert.That(CharacterSelection.Confirmed.id, Is.EqualTo("c-2"));
                Assert.That(ActiveMissions.Missions.Count, Is.EqualTo(1));
                Assert.That(ProgressNotices.KnownMissions.Count, Is.EqualTo(1));
                Assert.That(ProgressNotices.TakeMissionChanges(), Is.Null);
                Assert.That(UserManager.StoredUserId, Is.EqualTo("u-1"));
                Assert.That(server.Lines, Is.EqualTo(new[] { "GET /users/u-1" }));
                Assert.That(server.Requests[0].Body, Is.Empty, "no body");
                string[] record = TestAds.AnalyticsRecord();
                Assert.That(record, Has.Member("user u-1"));
                Assert.That(record, Has.Member("event " + UserManager.LogInEvent + " {balance: 50-100}"));
            }
        }

        [Test]
        public void AnEmptyIdAnswersTheFailureAtOnceWithoutARequest()
        {
            using (UserManagerServer server = new UserManagerServer())
            {
                foreach (string id in new[] { "", null })
                {
                    List<string> answers = new List<string>();
                    TestHost.BeginLogCapture();
                    UserManager.LogIn(id, (r, c, u) => answers.Add((int)r.MessageTextId + " " + c.Count + " " + (u == null)));
                    string[] log = TestHost.EndLogCapture();
                    Assert.That(answers, Is.EqualTo(new[] { "199 0 True" }));
                    Assert.That(log, Is.EqualTo(new[] { UserManager.EmptyIdText }));
                }
                TestHost.DrivenFrameLoop(20, 0.01f);
                Thread.Sleep(100);
                Assert.That(server.Lines, Is.Empty);
            }
        }

        // A server that answers what no game server would: the log-in fails cleanly and nothing changes.
        static IEnumerable<TestCaseData> HostileAnswers()
        {
            yield return new TestCaseData("HTTP/1.1 200 OK\r\nContent-Length: 9\r\n\r\n{\"userId\"", "ServerFailedMessage")
                .SetName("a cut JSON body");
            yield return new TestCaseData("HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\n[]", "ServerFailedMessage")
                .SetName("a list for the profile");
            yield return new TestCaseData("HTTP/1.1 200 OK\r\nContent-Length: 23\r\n\r\n{\"userId\": 5, \"x\": [1]}",
                "ServerFailedMessage").SetName("a profile of the wrong keys");
            yield return new TestCaseData("\u0000\u0001garbage\r\n\r\n", "NoResponseMessage").SetName("no HTTP at all");
            yield return new TestCaseData("HTTP/1.1 200 OK\r\nContent-Length: 99999\r\n\r\nshort", "NoResponseMessage")
                .SetName("a body shorter than its length");
        }

        [TestCaseSource("HostileAnswers")]
        public void AHostileServerFailsTheLogInAndChangesNothing(string reply, string expected)
        {
            using (ScriptedServer server = new ScriptedServer((n, r) => ScriptedServer.Reply(reply)))
            {
                DataParser.ServerUrl = "http://127.0.0.1:" + server.Port + "/";
                try
                {
                    UserInformation before = Profile(5, 0);
                    UserManager.CurrentUser = before;
                    List<string> events = new List<string>();
                    OnUserChanged(u => events.Add("user"));
                    OnBalance(b => events.Add("balance"));
                    List<string> answers = new List<string>();
                    TestHost.BeginLogCapture();
                    UserManager.LogIn("u-1", (r, c, u) => answers.Add(r + " " + c.Count + " " + (u == null)));
                    Until(() => answers.Count > 0, "the answer");
                    TestHost.EndLogCapture();
                    Assert.That(answers, Is.EqualTo(new[] { expected + " 0 True" }));
                    Assert.That(events, Is.Empty);
                    Assert.That(UserManager.CurrentUser, Is.SameAs(before));
                }
                finally
                {
                    DataParser.ServerUrl = string.Empty;
                }
            }
        }

        [TestCase("")]
        [TestCase("http://example.invalid/")]
        [TestCase("ftp://127.0.0.1/")]
        public void WithoutAnAcceptedServerAddressNothingIsSent(string address)
        {
            DataParser.ServerUrl = address;
            UserManager.CurrentUser = Profile(5, 0);
            List<DownloadResult> answers = new List<DownloadResult>();
            TestHost.BeginLogCapture();
            UserManager.AddToBalance(5, answers.Add);
            Assert.That(answers, Is.Empty, "not within the call");
            TestHost.DrivenFrameLoop(2, 0.01f);
            string[] log = TestHost.EndLogCapture();
            DataParser.ServerUrl = string.Empty;
            Assert.That(answers.Count, Is.EqualTo(1));
            Assert.That(answers[0] == DownloadResult.NoResponse, Is.True);
            Assert.That(UserManager.CurrentUser.coins, Is.EqualTo(5));
            Assert.That(log.Count(l => l.StartsWith(DataParser.NoServerText)), Is.EqualTo(1));
        }

        [Test]
        public void TheBalanceIsAnnouncedAndAffordability()
        {
            UserManager.CurrentUser = Profile(100, 0);
            List<int> announced = new List<int>();
            OnBalance(announced.Add);
            UserManager.ChangeBalance(-30);
            Assert.That(announced, Is.EqualTo(new[] { 70 }));
            Assert.That(UserManager.CurrentUser.coins, Is.EqualTo(70));
            UserManager.CurrentUser.coins = 100;
            int remaining;
            Assert.That(UserManager.CanAfford(150, out remaining), Is.False);
            Assert.That(remaining, Is.EqualTo(-50));
            Assert.That(UserManager.CanAfford(100), Is.True);
            Assert.That(UserManager.BalanceAfter(40), Is.EqualTo(60));
            Assert.That(UserManager.FindCharacter(CharacterType.Fighter3).id, Is.EqualTo("c-9"));
            Assert.That(UserManager.FindCharacter(CharacterType.Fighter4), Is.Null);
        }

        [TestCase(false)]
        [TestCase(true)]
        public void AddingToTheBalanceChangesItOnlyOnSuccess(bool fails)
        {
            using (UserManagerServer server = new UserManagerServer())
            {
                if (fails)
                    server.Failing.Add("POST /accounts/u-1/coins");
                UserManager.CurrentUser = Profile(100, 0);
                List<int> announced = new List<int>();
                OnBalance(announced.Add);
                List<DownloadResult> answers = new List<DownloadResult>();
                UserManager.AddToBalance(25, answers.Add);
                Until(() => answers.Count > 0, "the answer");
                Assert.That(answers.Count, Is.EqualTo(1));
                Assert.That(answers[0] == (fails ? DownloadResult.Failed : DownloadResult.Success), answers[0].ToString());
                Assert.That(announced, Is.EqualTo(fails ? new int[0] : new[] { 125 }));
                Assert.That(UserManager.CurrentUser.coins, Is.EqualTo(fails ? 100 : 125));
                Assert.That(server.Requests.Single().BodyText, Is.EqualTo("25"));
            }
        }

        [TestCase(0, 3, 4, "ResultSuccess")]
        [TestCase(2, 2, 2, "ServerFailedMessage")]
        public void StepsAreCountedUpToTheLimitOneRequestEach(int failing, int requests, int counter, string result)
        {
            using (UserManagerServer server = new UserManagerServer())
            {
                if (failing > 0)
                    server.Failing.Add("POST /users/u-1/progress " + failing);
                CharacterDatabase.Rewards = new Dictionary<int, RewardData>
                {
                    { 1, new RewardData(0, 0, 0) }, { 2, new RewardData(0, 0, 0) }, { 3, new RewardData(0, 0, 0) },
                };
                UserManager.CurrentUser = Profile(0, 1);
                List<DownloadResult> answers = new List<DownloadResult>();
                UserManager.IncrementStepUntilDone(answers.Add);
                Until(() => answers.Count > 0, "the answer");
                TestHost.DrivenFrameLoop(20, 0.01f);
                Assert.That(answers.Select(a => a.ToString()).ToArray(), Is.EqualTo(new[] { result }));
                Assert.That(server.Lines.Length, Is.EqualTo(requests));
                Assert.That(UserManager.CurrentUser.progressLevel, Is.EqualTo(counter));
            }
        }

        // Two runs started together both send step 1: whichever answer comes second finds the step already
        // raised by the other's and stops there with one error, one request sent; the other carries on to the
        // limit + 1 (4) in three. As written the second run kept sending counters the first had already sent.
        [Test]
        public void ASuccessThatLeavesTheStepWhereItWasEndsTheRequestsWithOneError()
        {
            using (UserManagerServer server = new UserManagerServer())
            {
                CharacterDatabase.Rewards = new Dictionary<int, RewardData>
                {
                    { 1, new RewardData(0, 0, 0) }, { 2, new RewardData(0, 0, 0) }, { 3, new RewardData(0, 0, 0) },
                };
                UserManager.CurrentUser = Profile(0, 1);
                List<DownloadResult> answers = new List<DownloadResult>();
                TestHost.BeginLogCapture();
                UserManager.IncrementStepUntilDone(answers.Add);
                UserManager.IncrementStepUntilDone(answers.Add);
                Until(() => answers.Count > 1, "both answers");
                TestHost.DrivenFrameLoop(20, 0.01f);
                string[] log = TestHost.EndLogCapture();
                Assert.That(answers.Select(a => a.ToString()).ToArray(), Is.EqualTo(new[] { "ResultSuccess", "ResultSuccess" }));
                Assert.That(server.Lines.Length, Is.EqualTo(4), string.Join("\n", server.Lines));
                Assert.That(UserManager.CurrentUser.progressLevel, Is.EqualTo(4));
                Assert.That(log.Count(l => l.StartsWith("UserManager: the step increment left the step at")), Is.EqualTo(1),
                    string.Join("\n", log));
            }
        }

        [Test]
        public void ARefreshPublishesTheProfileTheBalanceAndTheSelectionAndAFailureNothing()
        {
            using (UserManagerServer server = new UserManagerServer())
            {
                UserManager.CurrentUser = Profile(7, 0);
                List<string> seen = new List<string>();
                OnUserChanged(u => seen.Add("user"));
                OnBalance(b => seen.Add("balance " + b));
                Action<CharacterInformation> selected = c => seen.Add("selected " + c.id);
                CharacterSelection.SelectionConfirmed += selected;
                unsubscribe.Add(() => CharacterSelection.SelectionConfirmed -= selected);
                List<DownloadResult> answers = new List<DownloadResult>();
                UserManager.RefreshUser((r, u) => answers.Add(r));
                Until(() => answers.Count > 0, "the refresh");
                // The manager's own handler announces the balance before the screens' handlers run; the refresh
                // announces it once more.
                Assert.That(seen, Is.EqualTo(new[] { "balance 100", "user", "balance 100", "selected c-2" }));
                seen.Clear();
                UserManager.SendProfileValues(1, 2, (r, u) => answers.Add(r));
                Until(() => answers.Count > 1, "the profile values");
                Assert.That(seen, Is.EqualTo(new[] { "balance 100", "user", "selected c-2" }));
                seen.Clear();
                UserInformation current = UserManager.CurrentUser;
                server.Failing.Add("GET /profile/u-1/full");
                UserManager.RefreshUser((r, u) => answers.Add(r));
                Until(() => answers.Count > 2, "the failed refresh");
                Assert.That(answers[2] == DownloadResult.Failed, Is.True);
                Assert.That(seen, Is.Empty);
                Assert.That(UserManager.CurrentUser, Is.SameAs(current));
                Assert.That(server.Requests[1].Line, Is.EqualTo("PUT /username"));
                Assert.That(server.Requests[1].BodyText,
                    Is.EqualTo("\"{\\\"name\\\":\\\"1\\\",\\\"text\\\":\\\"2\\\",\\\"userId\\\":\\\"u-1\\\"}\""));
            }
        }

        [TestCase(0, 4, true)]
        [TestCase(0, 5, false)]
        [TestCase(1, 0, true)]
        [TestCase(1, 1, false)]
        [TestCase(2, 0, false)]
        public void ALocalJourneyRewardIsGrantedByItsFirstEntry(int kind, int count, bool granted)
        {
            UserManager.CurrentUser = Profile(0, 0);
            RankData journey = UserManager.CurrentUser.rank;
            journey.FirstEntry = new RankData.Entry(kind, count);
            journey.RewardAmount = 40;
            journey.pendingSteps = 1;
            List<bool> taken = new List<bool>();
            Action<bool> handler = taken.Add;
            UserManager.AddJourneyRewardTaken(handler);
            unsubscribe.Add(() => UserManager.RemoveJourneyRewardTaken(handler));
            List<string> answers = new List<string>();
            UserManager.IJourneyReward reward = null;
            UserManager.GetJourneyReward(1, (r, w) => { answers.Add(r.ToString()); reward = w; });
            Assert.That(answers, Is.EqualTo(new[] { "ResultSuccess" }), "at once");
            UserManager.StepJourneyReward step = (UserManager.StepJourneyReward)reward;
            Assert.That(new object[] { step.Amount, step.Granted, step.FirstKind }, Is.EqualTo(new object[] { 40, granted, kind == 0 }));
            Assert.That(journey.pendingSteps, Is.EqualTo(0));
            reward.Claim();
            reward.Claim();
            Assert.That(taken.Count, Is.EqualTo(granted ? 1 : 0));
            UserManager.GetJourneyReward(1, (r, w) => { });
            Assert.That(journey.pendingSteps, Is.EqualTo(0), "never below 0");
            UserManager.GetJourneyReward(3, (r, w) => answers.Add("source 3"));
            Assert.That(answers.Count, Is.EqualTo(1));
        }

        [Test]
        public void AServerJourneyRewardPaysItsAmountOnceWhenClaimed()
        {
            using (UserManagerServer server = new UserManagerServer())
            {
                UserManager.CurrentUser = Profile(10, 0);
                UserManager.CurrentUser.rank.pendingSteps = 2;
                List<int> announced = new List<int>();
                OnBalance(announced.Add);
                UserManager.IJourneyReward reward = null;
                int calls = 0;
                UserManager.GetJourneyReward(2, (r, w) => { ++calls; reward = w; });
                Until(() => calls > 0, "the reward");
                Assert.That(((UserManager.JourneyAmountReward)reward).Amount, Is.EqualTo(50));
                Assert.That(UserManager.CurrentUser.rank.pendingSteps, Is.EqualTo(1));
                Assert.That(announced, Is.Empty, "paid on the claim");
                reward.Claim();
                reward.Claim();
                Assert.That(announced, Is.EqualTo(new[] { 60 }));
                Assert.That(TestAds.AnalyticsRecord(), Has.Member("event " + UserManager.JourneyRewardEvent + " {reward: coins_50}"));
            }
        }

        [Test]
        public void AJourneyThatCompletesRaisesCompletedThenProgressed()
        {
            UserManager.CurrentUser = Profile(0, 0);
            List<string> seen = new List<string>();
            Action<RankData> progressed = j => seen.Add("progressed " + j.points);
            Action<RankData> completed = j => seen.Add("completed " + j.points);
            UserManager.AddJourneyProgressed(progressed);
            UserManager.AddJourneyCompleted(completed);
            unsubscribe.Add(() => UserManager.RemoveJourneyProgressed(progressed));
            unsubscribe.Add(() => UserManager.RemoveJourneyCompleted(completed));
            UserManager.CurrentUser.rank.points = 90;
            UserManager.AdvanceJourney(20);
            Assert.That(seen, Is.EqualTo(new[] { "completed 110", "progressed 110" }));
            seen.Clear();
            UserManager.AdvanceJourney(1);
            Assert.That(seen, Is.Empty, "within a step");
        }

        static byte[] Token = { 0x0f, 0xa0, 0x12, 0xff };

        [Test]
        public void EnabledNotificationsSendTheTokenToTheServerAndTheRegistration()
        {
            using (UserManagerServer server = new UserManagerServer())
            using (ScriptedServer registration = new ScriptedServer((n, r) =>
                       ScriptedServer.Reply("HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n")))
            {
                ServerRegistration.Configure(new Uri("http://127.0.0.1:" + registration.Port + "/register"),
                    new Uri("http://127.0.0.1:" + registration.Port + "/unregister"));
                UserManager.CurrentUser = Profile(0, 0);
                UserManager.EnableNotifications();
                Assert.That(GameSave.GetBool(UserManager.NotificationsSlot), Is.True);
                Assert.That(Notifications.Instance, Is.Not.Null);
                TestHost.DrivenFrameLoop(2, 0.01f);
                TestShell.AnswerRegistration(Token, null);
                Until(() => server.Lines.Length > 0 && registration.Requests.Length > 0, "both registrations");
                Until(() => !ServerRegistration.IsBusy, "the registration's end");
                Assert.That(server.Lines, Is.EqualTo(new[] { "POST /users/u-1/push-token" }), "no registration-id request");
                Assert.That(server.Requests[0].BodyText, Is.EqualTo("\"0FA012FF\""));
                Assert.That(registration.Requests.Single(), Is.StringStarting("POST /register"));
                Assert.That(registration.Requests.Single(), Is.StringContaining("0FA012FF"));
                UserManager.RegisterForNotifications();
                Assert.That(Notifications.Instance, Is.Not.Null);
                Assert.Throws<InvalidOperationException>(() => Notifications.Initialize(true));
            }
        }

        [Test]
        public void ATokenBeforeTheSignInGoesOnlyToTheRegistration()
        {
            using (UserManagerServer server = new UserManagerServer())
            using (ScriptedServer registration = new ScriptedServer((n, r) =>
                       ScriptedServer.Reply("HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n")))
            {
                ServerRegistration.Configure(new Uri("http://127.0.0.1:" + registration.Port + "/register"),
                    new Uri("http://127.0.0.1:" + registration.Port + "/unregister"));
                UserManager.CurrentUser = null;
                UserManager.EnableNotifications();
                TestHost.DrivenFrameLoop(2, 0.01f);
                TestHost.BeginLogCapture();
                TestShell.AnswerRegistration(Token, null);
                Until(() => registration.Requests.Length > 0 && !ServerRegistration.IsBusy, "the registration");
                string[] log = TestHost.EndLogCapture();
                Assert.That(log, Has.Member(UserManager.NoUserForTokenText));
                Assert.That(server.Lines, Is.Empty);
                Assert.That(registration.Requests.Single(), Is.StringContaining("0FA012FF"));
            }
        }

        [Test]
        public void AFailedRegistrationSendsNoTokenAndLogsItsError()
        {
            using (UserManagerServer server = new UserManagerServer())
            using (ScriptedServer registration = new ScriptedServer((n, r) =>
                       ScriptedServer.Reply("HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n")))
            {
                ServerRegistration.Configure(new Uri("http://127.0.0.1:" + registration.Port + "/register"),
                    new Uri("http://127.0.0.1:" + registration.Port + "/unregister"));
                // The engine's registration, whose error does not outlive it.
                TestShell.OfferUserNotificationSettings(false);
                UserManager.CurrentUser = Profile(0, 0);
                UserManager.EnableNotifications();
                TestHost.DrivenFrameLoop(2, 0.01f);
                TestHost.BeginLogCapture();
                TestShell.AnswerRegistration(null, "no network");
                TestHost.DrivenFrameLoop(2, 0.01f);
                // Time for a request that should not come to arrive.
                for (int i = 0; i < 20; ++i)
                {
                    TestHost.DrivenFrameLoop(1, 0.001f);
                    Thread.Sleep(5);
                }
                string[] log = TestHost.EndLogCapture();
                Assert.That(log, Has.Member(UserManager.NoTokenText + "no network"));
                Assert.That(server.Lines, Is.Empty, "no empty token for the game server");
                Assert.That(registration.Requests, Is.Empty);
                // A new engine registration forgets the error, which later tests would otherwise meet.
                NotificationServices.RegisterForRemoteNotificationTypes(7);
            }
        }

        [Test]
        public void EnablingTwiceMakesOneServiceOneHostAndOneRegistration()
        {
            TestAds.SetPlatform(8);
            UserManager.CurrentUser = Profile(0, 0);
            UserManager.EnableNotifications();
            INotificationService service = Notifications.Instance;
            Assert.That(service, Is.Not.Null);
            UserManager.EnableNotifications();
            Assert.That(Notifications.Instance, Is.SameAs(service));
            Assert.That(GameObject.Find(IOSNotifications.HostName), Is.Not.Null);
            Assert.That(GameObject.Find(IOSNotifications.HostName + " (1)"), Is.Null);
            Assert.That(TestShell.NotificationRegistrations(), Is.EqualTo("1|7|0|0|-1"));
        }

        [TestCase(7, true)]
        [TestCase(8, false)]
        public void NoServiceIsMadeOnTheDesktopOrWhileNotificationsAreOff(int platform, bool enabled)
        {
            TestAds.SetPlatform(platform);
            UserManager.CurrentUser = Profile(0, 0);
            if (enabled)
                UserManager.EnableNotifications();
            else
                UserManager.RegisterForNotifications();
            Assert.That(Notifications.Instance, Is.Null);
        }

        [Test]
        public void ATokenWaitEndsEmptyOnAnErrorOrAfterTenSeconds()
        {
            // The engine's registration, which starts each registration without the last one's error.
            TestShell.OfferUserNotificationSettings(false);
            List<string> tokens = new List<string>();
            INotificationService service = Notifications.Initialize(true);
            service.Register(tokens.Add);
            TestShell.AnswerRegistration(null, "no network");
            TestHost.DrivenFrameLoop(2, 0.01f);
            Assert.That(tokens, Is.EqualTo(new[] { "" }));
            Assert.That(service.RegistrationId, Is.Empty);
            service.Register(tokens.Add);
            TestHost.DrivenFrameLoop(2, 0.01f);
            Assert.That(tokens.Count, Is.EqualTo(1), "still waiting");
            // Frames of the host's clock: 9.5 s still waiting, past 10 s answered empty.
            TestHost.DrivenFrameLoop(19, 0.5f);
            Assert.That(tokens.Count, Is.EqualTo(1), "within 10 s");
            TestHost.DrivenFrameLoop(3, 0.5f);
            Assert.That(tokens, Is.EqualTo(new[] { "", "" }));
        }
    }

    // The stored id as a later run of the game finds it: the log-in runs here, a second host reads the file.
    [TestFixture, Category("OwnHost")]
    public class UserManagerStoredIdTests
    {
        [Test]
        public void TheSignedInIdIsThereForTheNextRun()
        {
            GameDataSnapshot snapshot = new GameDataSnapshot();
            try
            {
                DataParser.ParseGameData(ServerAnswers.Object("game-data"));
                using (UserManagerServer server = new UserManagerServer())
                {
                    UserManager.StoredUserId = "someone-else";
                    int calls = 0;
                    UserManager.LogIn("u-1", (r, c, u) => ++calls);
                    for (int i = 0; i < 6000 && calls == 0; ++i)
                    {
                        TestHost.DrivenFrameLoop(1, 0.001f);
                        Thread.Sleep(5);
                    }
                    Assert.That(calls, Is.EqualTo(1));
                }
                ChildRun run = ChildRun.Start("load", Environment.GetEnvironmentVariable("XDG_DATA_HOME"));
                Assert.That(run.Values["UserId"], Is.EqualTo("u-1"));
            }
            finally
            {
                snapshot.Dispose();
            }
        }
    }
}
