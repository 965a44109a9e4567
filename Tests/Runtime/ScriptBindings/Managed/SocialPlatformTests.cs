using System;
using System.Linq;
using System.Reflection;
using Nerra.Tests.Host;
using NerraEngine;
using NerraEngine.SocialPlatforms;
using NerraEngine.SocialPlatforms.GameCenter;
using NUnit.Framework;

namespace Nerra.Tests.ScriptBindings
{
    [TestFixture]
    public class SocialDataClassTests
    {
        [Test]
        public void NewObjectsStartWithTheirDefaults()
        {
            Leaderboard board = new Leaderboard();
            Assert.AreEqual(1, board.range.from);
            Assert.AreEqual(10, board.range.count);
            Assert.AreEqual(LeaderboardUserScope.Global, board.userScope);
            Assert.AreEqual(2, (int)board.timeScope);
            Assert.AreEqual(0, (int)board.userScope);
            Assert.IsEmpty(board.GetUserFilter());
            Assert.IsEmpty(board.scores);
            Assert.IsFalse(board.loading);
            Assert.AreEqual(0u, board.maxRange);
            Assert.AreEqual(board.id, board.title);
            Assert.AreEqual(board.id, board.localUserScore.leaderboardID);
            Assert.AreEqual(0L, board.localUserScore.value);

            Score score = new Score("board", 12);
            Assert.AreEqual(-1, score.rank);
            Assert.AreEqual("", score.formattedValue);
            Assert.AreEqual(new UserProfile().id, score.userID);

            LocalUserProfile local = new LocalUserProfile();
            Assert.IsEmpty(local.friends);
            Assert.IsFalse(local.authenticated);
            Assert.IsFalse(local.underage);
            Assert.IsFalse(local.isFriend);
            Assert.AreEqual(3, (int)local.state);
            Assert.AreEqual(32, local.image.width);
            Assert.AreEqual(32, local.image.height);

            Achievement achievement = new Achievement("a", 40.0);
            Assert.IsFalse(achievement.completed);
            Assert.IsFalse(achievement.hidden);
            Assert.AreEqual(DateTime.MinValue, achievement.lastReportedDate);
            Assert.AreEqual(0.0, new Achievement().percentCompleted);
            Assert.AreEqual(default(LeaderboardUserScope), LeaderboardUserScope.Global);
        }

        [Test]
        public void TextFormsJoinTheValuesWithOneSeparator()
        {
            UserProfile user = new UserProfile("Ann", "G:1", true, UserProfileState.Offline, null);
            string[] parts = user.ToString().Split(new[] { " - " }, StringSplitOptions.None);
            CollectionAssert.AreEqual(new[] { "G:1", "Ann", "True", "Offline" }, parts);

            AchievementDescription description = new AchievementDescription("d", "T", null, "yes", "no", true, 5);
            CollectionAssert.AreEqual(new[] { "d", "T", "yes", "no", "5", "True" },
                description.ToString().Split(new[] { " - " }, StringSplitOptions.None));
        }

        [Test]
        public void TheLeaderboardTextCountsScoresAndUsersWithoutListingThem()
        {
            Leaderboard board = new Leaderboard();
            board.id = "race";
            board.SetTitle("Race");
            board.SetScores(new IScore[] { new Score("race", 1), new Score("race", 2) });
            board.SetUserFilter(new[] { "secret-a", "secret-b", "secret-c" });
            string text = board.ToString();
            StringAssert.Contains("Scores: 2,", text);
            StringAssert.EndsWith("UserFilter: 3", text);
            StringAssert.DoesNotContain("secret", text);
            StringAssert.Contains("Range: 1, Count: 10", text);
        }
    }

    [TestFixture]
    public class GameCenterPlatformTests
    {
        const BindingFlags PrivateStatic = BindingFlags.NonPublic | BindingFlags.Static;
        static readonly Type s_Platform = typeof(GameCenterPlatform);

        static object Field(string name)
        {
            return s_Platform.GetField(name, PrivateStatic).GetValue(null);
        }

        static void SetField(string name, object value)
        {
            s_Platform.GetField(name, PrivateStatic).SetValue(null, value);
        }

        // Calls a member the way the native side does: a static member of the platform by its name.
        static void CallByName(string name, params object[] arguments)
        {
            MethodInfo method = s_Platform.GetMethod(name, PrivateStatic);
            Assert.IsNotNull(method, name);
            try
            {
                method.Invoke(null, arguments);
            }
            catch (TargetInvocationException e)
            {
                throw e.InnerException;
            }
        }

        static GcUserProfileData User(string name, string id, int isFriend)
        {
            return new GcUserProfileData { userName = name, userId = id, isFriend = isFriend };
        }

        [SetUp]
        public void ForgetThePlatformState()
        {
            foreach (FieldInfo field in s_Platform.GetFields(PrivateStatic).Where(f => !f.IsLiteral))
                if (!field.FieldType.IsArray && field.Name != "gcLeaderboards")
                    field.SetValue(null, null);
            SetField("friends", new UserProfile[0]);
            SetField("users", new UserProfile[0]);
            SetField("achievementDescriptionCache", new AchievementDescription[0]);
        }

        [Test]
        public void TheStaticFieldsAreDeclaredInOrderWithTheirStartValues()
        {
            string[] names = s_Platform.GetFields(PrivateStatic).Where(f => !f.IsLiteral).Select(f => f.Name).ToArray();
            CollectionAssert.AreEqual(new[] { "authenticateCallback", "friendsCallback",
                "achievementDescriptionLoaderCallback", "achievementLoaderCallback", "progressCallback", "scoreCallback",
                "scoreLoaderCallback", "leaderboardCallback", "usersCallback", "achievementDescriptionCache", "friends",
                "users", "resetAchievementsCallback", "localUser", "gcLeaderboards" }, names);
            Assert.IsNotNull(Field("gcLeaderboards"));
            CollectionAssert.AreEqual(new[] { "m_InternalLeaderboard", "m_GenericLeaderboard" },
                typeof(GcLeaderboard).GetFields(BindingFlags.NonPublic | BindingFlags.Instance).Select(f => f.Name));
            Assert.AreEqual(typeof(IntPtr), typeof(GcLeaderboard).GetFields(
                BindingFlags.NonPublic | BindingFlags.Instance)[0].FieldType);
        }

        [Test]
        public void ScoreRecordsReadTheLowHalfUnsigned()
        {
            var cases = new[]
            {
                new { High = 0, Low = -1, Value = 4294967295L },
                new { High = -1, Low = 0, Value = -4294967296L },
                new { High = 1, Low = 5, Value = 4294967301L },
                new { High = -1, Low = -1, Value = -1L },
            };
            foreach (var c in cases)
            {
                GcScoreData record = new GcScoreData { category = "c", valueHigh = c.High, valueLow = c.Low,
                    date = 86400, formattedValue = "f", playerId = "p", rank = 4 };
                Score score = record.ToScore();
                Assert.AreEqual(c.Value, score.value, "high " + c.High + ", low " + c.Low);
                Assert.AreEqual(new DateTime(1970, 1, 2), score.date);
                Assert.AreEqual("p", score.userID);
                Assert.AreEqual(4, score.rank);
            }
        }

        [Test]
        public void OtherRecordsConvertFlagsAndDates()
        {
            Achievement achievement = new GcAchievementData { identifier = "a", percentCompleted = 12.5, completed = 2,
                hidden = 0, lastReportedDate = 60 }.ToAchievement();
            Assert.IsTrue(achievement.completed);
            Assert.IsFalse(achievement.hidden);
            Assert.AreEqual(new DateTime(1970, 1, 1, 0, 1, 0), achievement.lastReportedDate);

            // Only 1 marks a friend.
            Assert.IsTrue(User("a", "1", 1).ToUserProfile().isFriend);
            Assert.IsFalse(User("a", "1", 2).ToUserProfile().isFriend);
            Assert.AreEqual(UserProfileState.Offline, User("a", "1", 0).ToUserProfile().state);

            AchievementDescription description = new GcAchievementDescriptionData { identifier = "d", title = "t",
                achievedDescription = "y", unachievedDescription = "n", hidden = 1, points = 30 }
                .ToAchievementDescription();
            Assert.AreEqual(new object[] { "d", "t", "y", "n", true, 30 }, new object[] { description.id,
                description.title, description.achievedDescription, description.unachievedDescription,
                description.hidden, description.points });
        }

        [Test]
        public void FriendsArriveAsClearEntriesImagesThenTheTrigger()
        {
            bool? answer = null;
            SetField("friendsCallback", (Action<bool>)(ok => answer = ok));
            Texture2D photo = new Texture2D(4, 4);
            string[] lines = TestLog.Captured(() =>
            {
                CallByName("ClearFriends", 2);
                CallByName("SetFriends", User("Ann", "G:1", 1), 0);
                CallByName("SetFriends", User("Bob", "G:2", 0), 1);
                CallByName("SetFriends", User("Eve", "G:3", 1), 2);
                CallByName("SetFriendImage", photo, 1);
                CallByName("SetFriendImage", photo, -1);
                // The local user was never read: the trigger makes it.
                CallByName("TriggerFriendsCallbackWrapper", 1);
            });
            Assert.AreEqual(true, answer);
            Assert.AreEqual(3, lines.Count(l => l.StartsWith("report|")), string.Join("\n", lines));
            LocalUserProfile local = (LocalUserProfile)Field("localUser");
            Assert.IsNotNull(local);
            CollectionAssert.AreEqual(new[] { "Ann", "Bob" }, local.friends.Select(f => f.userName));
            Assert.AreSame(photo, ((UserProfile)local.friends[1]).image);
        }

        [Test]
        public void FriendsAskedBeforeAuthenticationAnswerFalseUnderTheOtherName()
        {
            bool? answer = null;
            SetField("friendsCallback", (Action<bool>)(ok => answer = ok));
            CallByName("FriendsCallbackWrapper", 0);
            Assert.AreEqual(false, answer);
            Assert.IsNotNull(Field("localUser"));
            Assert.IsEmpty(((LocalUserProfile)Field("localUser")).friends);
        }

        [Test]
        public void ClearingKeepsAnArrayOfTheSameLengthAndReplacesOthers()
        {
            CallByName("ClearAchievementDescriptions", 2);
            CallByName("SetAchievementDescription", new GcAchievementDescriptionData { identifier = "first" }, 0);
            AchievementDescription[] before = (AchievementDescription[])Field("achievementDescriptionCache");
            CallByName("ClearAchievementDescriptions", 2);
            Assert.AreSame(before, Field("achievementDescriptionCache"));
            Assert.AreEqual("first", before[0].id);
            CallByName("ClearAchievementDescriptions", 3);
            AchievementDescription[] after = (AchievementDescription[])Field("achievementDescriptionCache");
            Assert.AreEqual(3, after.Length);
            Assert.IsNull(after[0]);
            Assert.Throws<IndexOutOfRangeException>(() => CallByName("SetAchievementDescription",
                new GcAchievementDescriptionData { identifier = "late" }, 3));

            CallByName("ClearUsers", 1);
            UserProfile[] users = (UserProfile[])Field("users");
            CallByName("ClearUsers", 1);
            Assert.AreSame(users, Field("users"));
        }

        [Test]
        public void DescriptionsReachTheCallbackOnlyWithTheTrigger()
        {
            IAchievementDescription[] received = null;
            SetField("achievementDescriptionLoaderCallback", (Action<IAchievementDescription[]>)(d => received = d));
            Texture2D image = new Texture2D(2, 2);
            string[] lines = TestLog.Captured(() =>
            {
                CallByName("ClearAchievementDescriptions", 2);
                CallByName("SetAchievementDescription", new GcAchievementDescriptionData { identifier = "a" }, 0);
                CallByName("SetAchievementDescription", new GcAchievementDescriptionData { identifier = "b" }, 1);
                CallByName("SetAchievementDescriptionImage", image, 1);
                CallByName("SetAchievementDescriptionImage", image, 2);
                Assert.IsNull(received);
                CallByName("TriggerAchievementDescriptionCallback");
            });
            CollectionAssert.AreEqual(new[] { "a", "b" }, received.Select(d => d.id));
            Assert.AreSame(image, ((AchievementDescription)received[1]).image);
            Assert.IsNull(((AchievementDescription)received[0]).image);
            Assert.AreEqual(1, lines.Count(l => l.StartsWith("report|")), string.Join("\n", lines));
        }

        [Test]
        public void FlagAndArrayWrappersReachTheirCallbacksAndTolerateNone()
        {
            bool? progress = null, score = null, board = null, reset = null;
            IAchievement[] achievements = null;
            IScore[] scores = null;
            IUserProfile[] users = null;
            // Without callbacks nothing happens.
            CallByName("ProgressCallbackWrapper", true);
            CallByName("AchievementCallbackWrapper", new GcAchievementData[0]);
            CallByName("TriggerUsersCallbackWrapper");
            CallByName("AuthenticateCallbackWrapper", 1);

            SetField("progressCallback", (Action<bool>)(v => progress = v));
            SetField("scoreCallback", (Action<bool>)(v => score = v));
            SetField("leaderboardCallback", (Action<bool>)(v => board = v));
            SetField("resetAchievementsCallback", (Action<bool>)(v => reset = v));
            SetField("achievementLoaderCallback", (Action<IAchievement[]>)(v => achievements = v));
            SetField("scoreLoaderCallback", (Action<IScore[]>)(v => scores = v));
            SetField("usersCallback", (Action<IUserProfile[]>)(v => users = v));
            CallByName("ProgressCallbackWrapper", true);
            CallByName("ScoreCallbackWrapper", false);
            CallByName("LeaderboardCallbackWrapper", true);
            CallByName("TriggerResetAchievementCallback", false);
            CallByName("AchievementCallbackWrapper", new[] { new GcAchievementData { identifier = "x" },
                new GcAchievementData { identifier = "y" } });
            CallByName("ScoreLoaderCallbackWrapper", (object)new[] { new GcScoreData { valueLow = 7 } });
            CallByName("ClearUsers", 1);
            CallByName("SetUser", User("Ann", "G:1", 0), 0);
            CallByName("TriggerUsersCallbackWrapper");
            Assert.AreEqual(new bool?[] { true, false, true, false }, new[] { progress, score, board, reset });
            CollectionAssert.AreEqual(new[] { "x", "y" }, achievements.Select(a => a.id));
            Assert.AreEqual(7L, scores.Single().value);
            Assert.AreEqual("Ann", users.Single().userName);
        }

        [Test]
        public void ALeaderboardRequestFillsOnlyItsOwnLeaderboard()
        {
            Leaderboard board = new Leaderboard();
            ConstructorInfo make = typeof(GcLeaderboard).GetConstructor(BindingFlags.NonPublic | BindingFlags.Instance,
                null, new[] { typeof(Leaderboard) }, null);
            GcLeaderboard request = (GcLeaderboard)make.Invoke(new object[] { board });
            // No native request was made for it.
            GC.SuppressFinalize(request);
            const BindingFlags Instance = BindingFlags.NonPublic | BindingFlags.Instance;
            Action<string, object> call = (name, argument) =>
                typeof(GcLeaderboard).GetMethod(name, Instance).Invoke(request, new[] { argument });
            call("SetScores", new[] { new GcScoreData { category = "race", valueHigh = -1, valueLow = 0 } });
            call("SetLocalScore", new GcScoreData { category = "race", valueLow = 3, rank = 1 });
            call("SetMaxRange", 250u);
            call("SetTitle", "Race");
            Assert.AreEqual(-4294967296L, board.scores.Single().value);
            Assert.AreEqual(3L, board.localUserScore.value);
            Assert.AreEqual(250u, board.maxRange);
            Assert.AreEqual("Race", board.title);
            bool contains = (bool)typeof(GcLeaderboard).GetMethod("Contains", Instance).Invoke(request, new[] { board });
            bool other = (bool)typeof(GcLeaderboard).GetMethod("Contains", Instance)
                .Invoke(request, new object[] { new Leaderboard() });
            Assert.IsTrue(contains);
            Assert.IsFalse(other);
        }

        [Test]
        public void CreatedObjectsAreFreshDataObjects()
        {
            ISocialPlatform platform = new GameCenterPlatform();
            Assert.AreNotSame(platform.CreateLeaderboard(), platform.CreateLeaderboard());
            Assert.IsInstanceOf<Leaderboard>(platform.CreateLeaderboard());
            Assert.AreEqual(0.0, platform.CreateAchievement().percentCompleted);
        }
    }
}
