using System;
using System.Collections.Generic;
using System.Linq;
using System.Reflection;
using System.Threading;
using Nerra.Tests.Host;
using Nerra.Tests.Scripts.Hosted.Bridges;
using Nerra.Tests.Scripts.Hosted.GameData;
using Nerra.Tools.GameServer;
using NerraEngine;
using NUnit.Framework;
using Vintar.Plugins.Facebook;
using Vintar.Social;

namespace Nerra.Tests.Scripts.Hosted.Social
{
    // The base's protected steps, reachable.
    public class ProbeSocialManager : AbstractSocialManager
    {
        public IUser Local;
        public override void LogIn(Action<ServerLogInStatus, string> callback) { }
        public override bool IsLoggedIn { get { return false; } }
        public override void LogOut() { }
        public override void ResumeSession() { }
        public override IUser LocalUser { get { return Local; } }
        public override void GetFriends(Action<ServerLogInState, List<Friend>> callback) { }
        public override void Reset() { }
        public void SetState(ServerLogInState value) { State = value; }
        public void UserUpdatedFrom(IUser user) { OnUserUpdated(user); }
        public void MarkRefreshedAt(float time) { lastFriendsRefreshTime = time; }
        public float RefreshedAt { get { return lastFriendsRefreshTime; } }
    }

    [TestFixture]
    public class SocialManagerBaseTests
    {
        [Test]
        public void TheStateRaisesOnlyOnAChangeAndAUserUpdateReachesTheLocalUserEventOnlyForTheLocalUser()
        {
            ProbeSocialManager manager = new ProbeSocialManager();
            List<string> raised = new List<string>();
            manager.StateChanged += s => raised.Add("state " + s);
            manager.UserUpdated += u => raised.Add("updated " + u.Id);
            manager.LocalUserChanged += u => raised.Add("local " + u.Id);
            Assert.AreEqual(AbstractSocialManager.ServerLogInState.LoggedOut, manager.State);
            manager.SetState(AbstractSocialManager.ServerLogInState.LoggedOut);
            manager.SetState(AbstractSocialManager.ServerLogInState.LoggingIn);
            manager.SetState(AbstractSocialManager.ServerLogInState.LoggingIn);
            manager.UserUpdatedFrom(new ProbeUser { Id = "other" });
            manager.UserUpdatedFrom(new ProbeUser { Id = "me", IsLocalUser = true });
            CollectionAssert.AreEqual(new[] { "state LoggingIn", "updated other", "updated me", "local me" }, raised);
            Assert.AreEqual(new Rect(0.05f, 0.05f, 0.9f, 0.9f), AbstractSocialManager.PictureCropRect);
            Assert.AreEqual(new Rect(0.07f, 0.07f, 0.84f, 0.84f), AbstractSocialManager.PictureCropRectNarrow);
        }

        [Test]
        public void AFriendRefreshIsDueOnlyAfterMoreThanFiveSecondsAndOnlyAMarkedYesMovesTheTime()
        {
            ProbeSocialManager manager = new ProbeSocialManager();
            manager.MarkRefreshedAt(Time.time - 5f + 0.001f);
            Assert.IsFalse(manager.ShouldRefreshFriends(true));
            float before = manager.RefreshedAt;
            manager.MarkRefreshedAt(Time.time - 5.01f);
            before = manager.RefreshedAt;
            Assert.IsTrue(manager.ShouldRefreshFriends(false));
            Assert.IsTrue(manager.ShouldRefreshFriends(false), "unmarked: still due");
            Assert.AreEqual(before, manager.RefreshedAt);
            Assert.IsTrue(manager.ShouldRefreshFriends(true));
            Assert.AreEqual(Time.time, manager.RefreshedAt);
            Assert.IsFalse(manager.ShouldRefreshFriends(true));
        }

        [Test]
        public void FriendsAndTheirCopiesNeverHoldNullTexts()
        {
            Friend fromServer = new Friend((string)null, (string)null);
            Assert.AreEqual("", fromServer.UserId);
            Assert.AreEqual("", fromServer.SocialId);
            Assert.AreEqual("", fromServer.DisplayName);
            Friend fromUser = new Friend(new ProbeUser { Id = "s" }, null);
            Assert.AreEqual("", fromUser.UserId);
            Assert.AreEqual("s", fromUser.SocialId);
            Assert.AreEqual("", fromUser.DisplayName);
            fromUser.User = new ProbeUser { Id = "s", Name = "Ann" };
            Assert.AreEqual("ANN", fromUser.DisplayName);
        }
    }

    // The game-server stand-in of the social log-in: the social log-in answers the user unless UnknownSocial
    // holds, then 404 user-not-found until the account is created; the link and the friend look-up answer
    // what the test sets.
    internal sealed class SocialServer : GameServerStandIn
    {
        public bool UnknownSocial;
        public string FriendsAnswer = "[]";

        public SocialServer()
        {
            DataParser.ServerUrl = Address;
            SetAnswer("POST", "/social/login-second", StandInAnswer.Ok(ServerAnswers.Text("user")));
        }

        protected override StandInAnswer AnswerFor(StandInRequest request)
        {
            if (request.Path == "/social/login")
            {
                if (UnknownSocial && !request.BodyText.Contains("\"create\":true"))
                    return StandInAnswer.Failure(404, "{\"code\": 0, \"message\": \"no such user\"}");
                return StandInAnswer.Ok(ServerAnswers.Text("user"));
            }
            if (request.Path.EndsWith("/friends"))
                return StandInAnswer.Ok(FriendsAnswer);
            return base.AnswerFor(request);
        }

        public override void Dispose()
        {
            base.Dispose();
            DataParser.ServerUrl = string.Empty;
        }
    }

    // The social-network log-in manager over the stand-in social client, the graph stand-in and the
    // game-server stand-in, all on 127.0.0.1.
    [TestFixture]
    public class FacebookSocialManagerTests
    {
        const string MeTarget = "/me?fields=id%2Cname%2Cfirst_name%2Cgender";
        const string FriendsTarget = "/me/friends?fields=id%2Cname%2Cfirst_name%2Cgender%2Cinstalled&limit=5000";
        GameDataSnapshot snapshot;
        UserInformation user;
        string storedId;
        string cache;
        SocialServer server;
        FacebookSocialManager manager;
        string graph;
        List<string> answers;

        [SetUp]
        public void SetUp()
        {
            snapshot = new GameDataSnapshot();
            DataParser.ParseGameData(ServerAnswers.Object("game-data"));
            user = UserManager.CurrentUser;
            storedId = UserManager.StoredUserId;
            cache = GameSave.GetString(FacebookSocialManager.FriendCacheSlot);
            GameSave.SetString(FacebookSocialManager.FriendCacheSlot, "");
            UserManager.CurrentUser = null;
            UserManager.StoredUserId = "";
            SocialStandIn.Reset();
            graph = SocialStandIn.ServeGraph(MeTarget, 200, "{\"id\":\"s-1\",\"name\":\"Kai\",\"gender\":\"male\"}");
            ServeSocialFriends("a", "c");
            TestSocial.ScriptLogIn(TestSocial.Grant, SocialStandIn.Token, SocialStandIn.FarFuture, null, 0);
            server = new SocialServer();
            answers = new List<string>();
        }

        [TearDown]
        public void TearDown()
        {
            if (manager != null)
                manager.FriendManager.Dispose();
            manager = null;
            SocialStandIn.Settle();
            server.Dispose();
            SocialStandIn.ForgetScriptSession();
            TestSocial.Reset();
            UserManager.CurrentUser = user;
            UserManager.StoredUserId = storedId;
            GameSave.SetString(FacebookSocialManager.FriendCacheSlot, cache);
            GameSave.Save();
            snapshot.Dispose();
        }

        static void ServeSocialFriends(params string[] ids)
        {
            SocialStandIn.ServeGraph(FriendsTarget, 200, "{\"data\":[" +
                string.Join(",", ids.Select(id => "{\"id\":\"" + id + "\",\"name\":\"N" + id + "\",\"installed\":true}").ToArray()) +
                "]}");
        }

        FacebookSocialManager Make(string appId)
        {
            manager = new FacebookSocialManager(new Dictionary<string, string> { { FacebookSocialManager.AppIdSetting, appId } });
            ((FacebookFriendManager)manager.FriendManager).GraphAddress = graph;
            return manager;
        }

        void LogIn()
        {
            manager.LogIn((status, message) => answers.Add(status + "|" + (message ?? "null")));
        }

        static void Until(Func<bool> done, string what)
        {
            for (int i = 0; i < 3000 && !done(); ++i)
            {
                Assert.IsTrue(TestSocial.RunUntilIdle());
                TestHost.DrivenFrameLoop(1, 0.001f);
                if (!done())
                    Thread.Sleep(2);
            }
            SocialStandIn.Settle();
            Assert.IsTrue(done(), what);
        }

        // A profile the server knows, linked to the social id.
        static void StoreUser(string socialId)
        {
            UserManager.StoredUserId = "u-1";
            UserManager.CurrentUser = new UserInformation("u-1", socialId, "Kai", 10, new List<CharacterInformation>(),
                new GameStatsProfile(0, 0, 0, null), new RankData(0, 0), 0, new List<ExtendedTutorialManager.Tips>(), false);
        }

        // The session opened and the friend manager Ready before the log-in.
        FacebookSocialManager MakeReady()
        {
            SocialStandIn.OpenGranted();
            Make("1234");
            Until(() => manager.FriendManager.State == FriendManagerState.Ready, "the friend manager loads");
            Assert.AreEqual(AbstractSocialManager.ServerLogInState.LoggedOut, manager.State);
            return manager;
        }

        [Test]
        public void AReadyFriendManagerAndAStoredUserOfTheSameSocialIdLogInWithoutAServerRequest()
        {
            StoreUser("s-1");
            MakeReady();
            LogIn();
            CollectionAssert.AreEqual(new[] { "LoggedInKnownUser|" }, answers);
            Assert.AreEqual(AbstractSocialManager.ServerLogInState.LoggedIn, manager.State);
            Assert.AreEqual("s-1", manager.LocalUser.Id);
            answers.Clear();
            LogIn();
            CollectionAssert.AreEqual(new[] { "AlreadyInProgress|" }, answers);
            Until(() => !manager.IsRefreshingFriends, "the friends are looked up");
            Assert.IsFalse(server.Lines.Any(line => line.Contains("/social/")), string.Join(" ", server.Lines));
        }

        [Test]
        public void ALogInWhileOneRunsIsRefusedAndTheSessionsLogInCompletesIt()
        {
            StoreUser("s-1");
            Make("1234");
            LogIn();
            Assert.AreEqual(AbstractSocialManager.ServerLogInState.LoggingIn, manager.State);
            LogIn();
            CollectionAssert.AreEqual(new[] { "AlreadyInProgress|" }, answers);
            Until(() => answers.Count == 2, "the log-in ends");
            Assert.AreEqual("LoggedInKnownUser|", answers[1], "a returning player recognised on Ready");
            Assert.AreEqual(AbstractSocialManager.ServerLogInState.LoggedIn, manager.State);
        }

        // The player the shipped route signs in carries the social id its social log-in compares.
        [Test]
        public void TheShippedRoutesPlayerIsTheKnownUserOfItsSocialAccount()
        {
            DataParser.ParseGameData((Dictionary<string, object>)ServerAnswers.Tree(ServerAnswers.Shipped("GET", "/gamedata/0").Body));
            string body = ServerAnswers.Shipped("GET", "/users/u-1").Body;
            UserManager.StoredUserId = "u-1";
            UserManager.CurrentUser = DataParser.ParseUserInformation(ServerAnswers.Tree(body) as Dictionary<string, object>,
                DataParser.UserAnswerKeySets);
            Assert.AreEqual("s-1", UserManager.CurrentUser.socialId);
            MakeReady();
            LogIn();
            CollectionAssert.AreEqual(new[] { "LoggedInKnownUser|" }, answers);
        }

        [Test]
        public void AStoredUserOfAnotherSocialIdLogsOutWithTheMismatchText()
        {
            StoreUser("someone-else");
            MakeReady();
            LogIn();
            CollectionAssert.AreEqual(new[] { "Failed|" + LocalizedText.Get(TextId.SocialAccountMismatch) }, answers);
            Assert.AreEqual(AbstractSocialManager.ServerLogInState.LoggedOut, manager.State);
            Assert.IsFalse(FacebookSession.IsActiveSessionOpen, "the session was closed");
            Assert.IsNull(FacebookSession.ActiveSession.AccessToken, "with its token");
        }

        [Test]
        public void WithoutAStoredUserAnUnknownSocialAccountIsCreated()
        {
            server.UnknownSocial = true;
            MakeReady();
            LogIn();
            Until(() => answers.Count == 1, "the log-in ends");
            CollectionAssert.AreEqual(new[] { "NewUserCreated|" }, answers);
            Assert.AreEqual(AbstractSocialManager.ServerLogInState.LoggedIn, manager.State);
            Assert.AreEqual("u-1", UserManager.CurrentUser.id);
            string[] social = server.Requests.Where(r => r.Path == "/social/login").Select(r => r.BodyText).ToArray();
            Assert.AreEqual(2, social.Length);
            StringAssert.Contains("\"socialId\":\"s-1\"", social[0]);
            StringAssert.Contains("\"accessToken\":\"" + SocialStandIn.Token + "\"", social[0]);
            StringAssert.Contains("\"friendIds\":[\"a\",\"c\"]", social[1]);
        }

        [Test]
        public void ACancelledLogInFailsWithoutTextAndAnEmptyAppIdMakesNoSession()
        {
            TestSocial.ScriptLogIn(TestSocial.Cancel, null, 0, null, 0);
            Make("1234");
            LogIn();
            Until(() => answers.Count == 1, "the log-in ends");
            CollectionAssert.AreEqual(new[] { "Failed|null" }, answers);
            Assert.AreEqual(AbstractSocialManager.ServerLogInState.LoggedOut, manager.State);

            manager.FriendManager.Dispose();
            SocialStandIn.Reset();
            answers.Clear();
            Make("");
            LogIn();
            manager.ResumeSession();
            manager.TryResumeCachedSession();
            CollectionAssert.AreEqual(new[] { "Failed|" + LocalizedText.Get(TextId.SocialLogInFailed) }, answers);
            Assert.IsNull(FacebookSession.ActiveSession);
            Assert.AreEqual(AbstractSocialManager.ServerLogInState.LoggedOut, manager.State);
        }

        [Test]
        public void CachedFriendsNeedNoLookUpAndTheServersAnswerFollowsThem()
        {
            GameSave.SetString(FacebookSocialManager.FriendCacheSlot, "a,1,b,2");
            server.FriendsAnswer = "[{\"player\": \"3\", \"name\": \"c\"}]";
            StoreUser("s-1");
            MakeReady();
            List<List<Friend>> updates = new List<List<Friend>>();
            manager.FriendsUpdated += list => updates.Add(list);
            LogIn();
            Until(() => updates.Count == 1, "the friends are looked up");
            CollectionAssert.AreEqual(new[] { "a 1 NA", "c 3 NC" },
                manager.Friends.Select(f => f.SocialId + " " + f.UserId + " " + f.DisplayName).ToArray());
            StandInRequest lookUp = server.Requests.Single(r => r.Path.EndsWith("/friends"));
            Assert.AreEqual("[\"c\"]", lookUp.BodyText.Replace(" ", ""), "only c is asked of the server");
            Assert.AreEqual("a,1,c,3", GameSave.GetString(FacebookSocialManager.FriendCacheSlot));
            Assert.AreSame(manager.Friends[0].User, manager.FriendManager.Friends.First());
        }

        [Test]
        public void ALookUpOfThreeFriendsIsCachedInListOrderLeavingOutAnIdWithTheSeparator()
        {
            ServeSocialFriends("a", "b", "x,y", "c");
            server.FriendsAnswer = "[{\"player\": \"3\", \"name\": \"c\"}, {\"player\": \"1\", \"name\": \"a\"}, " +
                "{\"player\": \"9\", \"name\": \"x,y\"}, {\"player\": \"2\", \"name\": \"b\"}]";
            StoreUser("s-1");
            MakeReady();
            LogIn();
            Until(() => manager.Friends.Count == 4, "the friends are looked up");
            CollectionAssert.AreEqual(new[] { "c", "a", "x,y", "b" }, manager.Friends.Select(f => f.SocialId).ToArray());
            Assert.AreEqual("c,3,a,1,b,2", GameSave.GetString(FacebookSocialManager.FriendCacheSlot));
            Assert.AreEqual("9", manager.GetFriend("9").UserId);
        }

        [Test]
        public void GetFriendsAnswersAtOnceAfterALogInAndReloadsOnceFiveSecondsHavePassed()
        {
            // As the process's manager, with the state handler that Instance subscribes.
            FieldInfo instanceField = typeof(AbstractSocialManager).GetField("instance", BindingFlags.NonPublic | BindingFlags.Static);
            object previous = instanceField.GetValue(null);
            Action<AbstractSocialManager.ServerLogInState> handler = (Action<AbstractSocialManager.ServerLogInState>)Delegate.CreateDelegate(
                typeof(Action<AbstractSocialManager.ServerLogInState>),
                typeof(AbstractSocialManager).GetMethod("OnInstanceStateChanged", BindingFlags.NonPublic | BindingFlags.Static));
            try
            {
                GetFriendsOfTheInstance(instanceField, handler);
            }
            finally
            {
                instanceField.SetValue(null, previous);
            }
        }

        void GetFriendsOfTheInstance(FieldInfo instanceField, Action<AbstractSocialManager.ServerLogInState> handler)
        {
            server.FriendsAnswer = "[{\"player\": \"1\", \"name\": \"a\"}, {\"player\": \"3\", \"name\": \"c\"}]";
            StoreUser("s-1");
            MakeReady();
            instanceField.SetValue(null, manager);
            manager.StateChanged += handler;
            TestHost.DrivenFrameLoop(26, 0.2f);
            LogIn();
            Until(() => !manager.IsRefreshingFriends, "the friends are looked up");
            List<string> got = new List<string>();
            manager.GetFriends((state, list) => got.Add(state + " " + list.Count));
            CollectionAssert.AreEqual(new[] { "LoggedIn 2" }, got, "the log-in counts as a fresh refresh");
            int before = TestWeb.RequestTargets().Count(t => t == MeTarget);
            TestHost.DrivenFrameLoop(26, 0.2f);
            ServeSocialFriends("a", "c", "d");
            server.FriendsAnswer = "[{\"player\": \"4\", \"name\": \"d\"}]";
            manager.GetFriends((state, list) => got.Add(state + " " + list.Count));
            Assert.AreEqual(1, got.Count, "deferred until the reload ends");
            Until(() => got.Count == 2, "the reload answers");
            Assert.AreEqual("LoggedIn 3", got[1]);
            Assert.AreEqual(before + 1, TestWeb.RequestTargets().Count(t => t == MeTarget));
            Assert.AreEqual("a,1,c,3,d,4", GameSave.GetString(FacebookSocialManager.FriendCacheSlot));
            Assert.AreEqual("[\"d\"]", server.Requests.Last(r => r.Path.EndsWith("/friends")).BodyText.Replace(" ", ""));
            manager.GetFriends((state, list) => got.Add(state + " " + list.Count));
            Assert.AreEqual("LoggedIn 3", got[2]);
        }

        [Test]
        public void LoggingOutClosesTheSessionAndEmptiesTheFriends()
        {
            StoreUser("s-1");
            MakeReady();
            LogIn();
            Until(() => !manager.IsRefreshingFriends, "the friends are looked up");
            manager.LogOut();
            Until(() => manager.Friends.Count == 0, "the friend manager logs out");
            Assert.AreEqual(AbstractSocialManager.ServerLogInState.LoggedOut, manager.State);
            Assert.IsNull(manager.LocalUser);
            List<string> got = new List<string>();
            manager.GetFriends((state, list) => got.Add(state + " " + list.Count));
            CollectionAssert.AreEqual(new[] { "LoggedOut 0" }, got);
        }
    }
}
