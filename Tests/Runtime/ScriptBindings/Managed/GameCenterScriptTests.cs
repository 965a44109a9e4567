using System;
using System.Collections.Generic;
using System.Linq;
using System.Reflection;
using Nerra.Tests.Host;
using NerraEngine;
using NerraEngine.SocialPlatforms;
using NerraEngine.SocialPlatforms.GameCenter;
using NUnit.Framework;

namespace Nerra.Tests.ScriptBindings
{
    // Scripts using the game-centre platform over the stand-in service, answers arriving over driven frames.
    [TestFixture]
    public class GameCenterScriptTests
    {
        const BindingFlags PrivateStatic = BindingFlags.NonPublic | BindingFlags.Static;
        const BindingFlags Instance = BindingFlags.NonPublic | BindingFlags.Instance;

        ISocialPlatform platform;

        [SetUp]
        public void SetUp()
        {
            TestGameCenter.Reset("7.0", true);
            // Every script-side state back to what a fresh player has.
            foreach (string name in new[] { "localUser", "authenticateCallback", "friendsCallback", "progressCallback",
                                            "leaderboardCallback", "achievementDescriptionLoaderCallback" })
                typeof(GameCenterPlatform).GetField(name, PrivateStatic).SetValue(null, null);
            platform = new GameCenterPlatform();
        }

        [TearDown]
        public void TearDown()
        {
            // The platform's list keeps its requests alive to the end of the run: dispose them here, so their
            // native records do not wait for finalisers that never run.
            var requests = (System.Collections.IList)typeof(GameCenterPlatform).GetField("gcLeaderboards", PrivateStatic)
                .GetValue(null);
            MethodInfo dispose = typeof(GcLeaderboard).GetMethod("Dispose", Instance);
            foreach (object request in requests)
                dispose.Invoke(request, null);
            requests.Clear();
            TestGameCenter.Reset("7.0", true);
        }

        static void Frame()
        {
            TestHost.DrivenFrameLoop(1, 0.02f);
        }

        void AuthenticateNow()
        {
            bool? result = null;
            platform.Authenticate(platform.localUser, ok => result = ok);
            TestGameCenter.Settle();
            Frame();
            Assert.AreEqual(true, result);
        }

        [Test]
        public void WithoutTheServiceAuthenticationFailsBeforeItReturns()
        {
            TestGameCenter.Reset("4.0", true);
            bool? result = null;
            platform.Authenticate(platform.localUser, ok => result = ok);
            Assert.AreEqual(false, result);
            Assert.IsFalse(platform.localUser.authenticated);
            Assert.AreEqual("", platform.localUser.userName);
        }

        [Test]
        public void AuthenticationArrivesAFrameLaterWithThePhotoOrTheBlankImage()
        {
            var cases = new[] { new { System = "7.0", Width = 40, Height = 30, Text = "console|User authenticated (>iOS5)\n" },
                                new { System = "4.3", Width = 76, Height = 76, Text = "console|User authenticated\n" } };
            foreach (var c in cases)
            {
                SetUp();
                TestGameCenter.Reset(c.System, true);
                TestGameCenter.SetLocalPlayer("Ryo", "G:1", 40, 30);
                bool? result = null;
                string[] lines = TestLog.Captured(() =>
                {
                    platform.Authenticate(platform.localUser, ok => result = ok);
                    TestGameCenter.Settle();
                });
                Assert.IsTrue(lines.Contains(c.Text), c.System + ": " + string.Join("|", lines));
                Assert.IsNull(result, c.System + ": the answer is queued for the frame's end");
                Frame();
                Assert.AreEqual(true, result, c.System);
                LocalUserProfile user = (LocalUserProfile)platform.localUser;
                Assert.IsTrue(user.authenticated);
                Assert.AreEqual("Ryo", user.userName);
                Assert.AreEqual("G:1", user.id);
                Assert.AreEqual(c.Width, user.image.width, c.System);
                Assert.AreEqual(c.Height, user.image.height, c.System);
                // The stored photo is handed out as the same texture each time.
                MethodInfo userImage = typeof(GameCenterPlatform).GetMethod("Internal_UserImage", PrivateStatic);
                Assert.AreSame(user.image, userImage.Invoke(null, null), c.System);
            }
        }

        [Test]
        public void FriendsNeedAuthenticationThenArriveWithTheirPhotos()
        {
            bool? early = null;
            string[] lines = TestLog.Captured(() => platform.LoadFriends(platform.localUser, ok => early = ok));
            Assert.AreEqual(false, early);
            Assert.IsTrue(lines.Contains("console|Must authenticate first\n"), string.Join("|", lines));

            TestGameCenter.SetLocalPlayer("Ryo", "G:1", 8, 8);
            TestGameCenter.AddPlayer("G:2", "Ken", true, 16);
            TestGameCenter.AddPlayer("G:3", "Chun", true, 0);
            AuthenticateNow();
            bool? result = null;
            platform.LoadFriends(platform.localUser, ok => result = ok);
            TestGameCenter.Settle();
            Assert.IsNull(result);
            Frame();
            Assert.AreEqual(true, result);
            UserProfile[] friends = ((LocalUserProfile)platform.localUser).friends.Cast<UserProfile>().ToArray();
            CollectionAssert.AreEqual(new[] { "G:2", "G:3" }, friends.Select(f => f.id).ToArray());
            CollectionAssert.AreEqual(new[] { "Ken", "Chun" }, friends.Select(f => f.userName).ToArray());
            Assert.IsTrue(friends.All(f => f.isFriend));
            Assert.AreEqual(16, friends[0].image.width);
            Assert.AreEqual(76, friends[1].image.width, "no photo: the blank image");
        }

        [Test]
        public void ASecondEqualProgressIsRefusedAndEachAnswerTakesItsOwnFrame()
        {
            AuthenticateNow();
            var answers = new List<bool>();
            string[] lines = TestLog.Captured(() =>
            {
                platform.ReportProgress("combo", 50, ok => answers.Add(ok));
                TestGameCenter.Settle();
                platform.ReportProgress("combo", 50, ok => answers.Add(ok));
                TestGameCenter.Settle();
            });
            Assert.IsTrue(lines.Contains("console|Already reported combo\n"), string.Join("|", lines));
            CollectionAssert.AreEqual(new[] { "combo 50" }, TestGameCenter.ReportedAchievements());
            Assert.IsEmpty(answers);
            Frame();
            CollectionAssert.AreEqual(new[] { true }, answers);
            Frame();
            CollectionAssert.AreEqual(new[] { true, false }, answers);
        }

        [Test]
        public void LeaderboardsReachTheServiceAsAskedAndLandBeforeTheirCallback()
        {
            TestGameCenter.SetLocalPlayer("Ryo", "G:1", 8, 8);
            AuthenticateNow();
            TestGameCenter.AddScore("G:2", -4294967296L, 1);
            TestGameCenter.SetLeaderboard("Best", 300, 7);

            Leaderboard withUsers = (Leaderboard)platform.CreateLeaderboard();
            withUsers.id = "b1";
            withUsers.SetUserFilter(new[] { "G:2", "G:3" });
            Leaderboard ranged = (Leaderboard)platform.CreateLeaderboard();
            ranged.id = "b2";
            ranged.range = new NerraEngine.SocialPlatforms.Range(5, 20);
            ranged.userScope = (LeaderboardUserScope)1;
            ranged.timeScope = (LeaderboardTimeScope)0;
            var answers = new List<bool>();
            platform.LoadScores(withUsers, ok => answers.Add(ok));
            platform.LoadScores(ranged, ok => answers.Add(ok));
            TestGameCenter.Settle();

            CollectionAssert.AreEqual(new[] { "b1 1 10 0 2 G:2,G:3", "b2 5 20 1 0 " }, TestGameCenter.LeaderboardRequests());
            foreach (Leaderboard board in new[] { withUsers, ranged })
            {
                Assert.AreEqual(1, board.scores.Length, board.id);
                Assert.AreEqual(-4294967296L, board.scores[0].value, board.id);
                Assert.AreEqual("G:2", ((Score)board.scores[0]).userID, board.id);
                Assert.AreEqual(7L, board.localUserScore.value, board.id);
                Assert.AreEqual(300u, board.maxRange, board.id);
                Assert.AreEqual("Best", board.title, board.id);
                Assert.IsFalse(platform.GetLoading(board));
            }
            Assert.IsEmpty(answers);
            Frame();
            Frame();
            CollectionAssert.AreEqual(new[] { true, true }, answers);

            // A failing load is logged and answers false.
            TestGameCenter.FailScores("offline");
            string[] lines = TestLog.Captured(() =>
            {
                platform.LoadScores(ranged, ok => answers.Add(ok));
                TestGameCenter.Settle();
                Frame();
            });
            CollectionAssert.AreEqual(new[] { true, true, false }, answers);
            Assert.IsTrue(lines.Any(l => l.StartsWith("report|") && l.EndsWith("|Failed to load scores offline")),
                          string.Join("|", lines));
        }

        [Test]
        public void AuthenticateAndFriendsWorkWithoutTheLocalUserEverRead()
        {
            TestGameCenter.SetLocalPlayer("Ryo", "G:1", 8, 8);
            TestGameCenter.AddPlayer("G:2", "Ken", true, 16);
            GameCenterPlatform concrete = new GameCenterPlatform();
            bool? authenticated = null, friends = null;
            ((ISocialPlatform)concrete).Authenticate(null, ok => authenticated = ok);
            TestGameCenter.Settle();
            Frame();
            ((ISocialPlatform)concrete).LoadFriends(null, ok => friends = ok);
            TestGameCenter.Settle();
            Frame();
            Assert.AreEqual(true, authenticated);
            Assert.AreEqual(true, friends);
            LocalUserProfile user = (LocalUserProfile)typeof(GameCenterPlatform).GetField("localUser", PrivateStatic).GetValue(null);
            Assert.AreEqual("Ryo", user.userName);
            Assert.AreEqual(1, user.friends.Length);
        }

        [Test]
        public void DescriptionsAnswerOnceEveryImageHasAnswered()
        {
            TestGameCenter.SetLocalPlayer("Ryo", "G:1", 8, 8);
            AuthenticateNow();
            TestGameCenter.AddDescription("a1", "One", 10, false);
            TestGameCenter.AddDescription("a2", "Two", 20, true);
            IAchievementDescription[] descriptions = null;
            string[] lines = TestLog.Captured(() =>
            {
                platform.LoadAchievementDescriptions(d => descriptions = d);
                TestGameCenter.Settle();
            });
            Assert.IsTrue(lines.Contains("console|Failed to load achievement image nr 1\n"), string.Join("|", lines));
            Assert.IsNull(descriptions);
            Frame();
            Assert.IsNotNull(descriptions);
            CollectionAssert.AreEqual(new[] { "a1", "a2" }, descriptions.Select(d => d.id).ToArray());
            CollectionAssert.AreEqual(new[] { 10, 20 }, descriptions.Select(d => d.points).ToArray());
            Assert.AreEqual(8, ((AchievementDescription)descriptions[0]).image.width);
            Assert.IsNull(((AchievementDescription)descriptions[1]).image);
        }

        [Test]
        public void ScreensSitOnTheRootControllerUntilTheUserClosesThem()
        {
            platform.ShowAchievementsUI();
            platform.ShowLeaderboardUI();
            GameCenterPlatform.ShowLeaderboardUI("b1", (LeaderboardTimeScope)1);
            CollectionAssert.AreEqual(new[] { "achievements", "leaderboard  2", "leaderboard b1 1" }, TestGameCenter.Screens());
            TestGameCenter.CloseScreen();
            CollectionAssert.AreEqual(new[] { "achievements", "leaderboard  2" }, TestGameCenter.Screens());
            TestGameCenter.CloseScreen();
            TestGameCenter.CloseScreen();
            Assert.IsEmpty(TestGameCenter.Screens());
        }

        [Test]
        public void ALeaderboardWithoutARecordRaisesOnLoadingAndDisposesQuietly()
        {
            ConstructorInfo make = typeof(GcLeaderboard).GetConstructor(Instance, null, new[] { typeof(Leaderboard) }, null);
            GcLeaderboard request = (GcLeaderboard)make.Invoke(new object[] { new Leaderboard() });
            MethodInfo loading = typeof(GcLeaderboard).GetMethod("Loading", Instance);
            var error = Assert.Throws<TargetInvocationException>(() => loading.Invoke(request, null));
            Assert.IsInstanceOf<NullReferenceException>(error.InnerException);
            Assert.AreEqual("GetRef", error.InnerException.Message);
            MethodInfo dispose = typeof(GcLeaderboard).GetMethod("Dispose", Instance);
            dispose.Invoke(request, null);
            dispose.Invoke(request, null);
        }
    }
}
