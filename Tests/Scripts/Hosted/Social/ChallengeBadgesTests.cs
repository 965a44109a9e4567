using System;
using System.Collections.Generic;
using System.Linq;
using Nerra.Tests.Host;
using Nerra.Tests.Scripts.Hosted.GameData;
using Nerra.Tests.Scripts.Hosted.GameContent;
using NUnit.Framework;

namespace Nerra.Tests.Scripts.Hosted.Social
{
    // The challenge news counts, their marks and the baselines kept in the save store.
    [TestFixture]
    public class ChallengeBadgesTests
    {
        UserInformation savedUser;
        string savedRandom, savedFriends;
        readonly List<string> events = new List<string>();
        Action<ChallengeCategory, int> onCount;

        [SetUp]
        public void SetUp()
        {
            savedUser = UserManager.CurrentUser;
            savedRandom = GameSave.GetString(ChallengeBadges.RandomSlot);
            savedFriends = GameSave.GetString(ChallengeBadges.FriendsSlot);
            GameSave.SetString(ChallengeBadges.RandomSlot, string.Empty);
            GameSave.SetString(ChallengeBadges.FriendsSlot, string.Empty);
            SignIn("u-1");
            ForgetTables();
            events.Clear();
            onCount = (category, count) => events.Add(category.Name + " " + count);
            ChallengeBadges.NewCountChanged += onCount;
        }

        [TearDown]
        public void TearDown()
        {
            ChallengeBadges.NewCountChanged -= onCount;
            ForgetTables();
            GameSave.SetString(ChallengeBadges.RandomSlot, savedRandom);
            GameSave.SetString(ChallengeBadges.FriendsSlot, savedFriends);
            GameSave.Save();
            UserManager.CurrentUser = savedUser;
        }

        // What a new process starts with: the tables empty, the save store as it is.
        static void ForgetTables()
        {
            foreach (ChallengeCategory category in ChallengeCategory.All)
            {
                ChallengeBadges.Seen[category].Clear();
                ChallengeBadges.Known[category].Clear();
                ChallengeBadges.NewCounts[category] = 0;
            }
        }

        internal static void SignIn(string id)
        {
            UserManager.CurrentUser = new UserInformation(id, "", "", 0, new List<CharacterInformation>(),
                new GameStatsProfile(0, 0, 0, null), new RankData(0, 0), 0, new List<ExtendedTutorialManager.Tips>(), false);
        }

        static Challenge Of(string opponent, ChallengeStatus status, ChallengeCategory category)
        {
            return new Challenge("ch-" + opponent, status, new ChallengeOpponent(opponent, opponent, 0), null, category);
        }

        // Five random challenges, two of them settled (status 1), and two friends' challenges.
        internal static Dictionary<ChallengeCategory, List<Challenge>> Lists()
        {
            return new Dictionary<ChallengeCategory, List<Challenge>>
            {
                { ChallengeCategory.Second, new List<Challenge>
                    {
                        Of("a", ChallengeStatus.Zero, ChallengeCategory.Second), Of("b", ChallengeStatus.One, ChallengeCategory.Second),
                        Of("c", ChallengeStatus.Two, ChallengeCategory.Second), Of("d", ChallengeStatus.One, ChallengeCategory.Second),
                        Of("e", ChallengeStatus.Four, ChallengeCategory.Second),
                    } },
                { ChallengeCategory.First, new List<Challenge>
                    { Of("f", ChallengeStatus.Minus1, ChallengeCategory.First), Of("g", ChallengeStatus.Zero, ChallengeCategory.First) } },
            };
        }

        [Test]
        public void NewChallengesCountUntilMarkedSeen()
        {
            Dictionary<ChallengeCategory, List<Challenge>> lists = Lists();
            ChallengeBadges.UpdateFromChallenges(lists);
            Assert.AreEqual(3, ChallengeBadges.GetNewCount(ChallengeCategory.Second));
            Assert.AreEqual(1, ChallengeBadges.GetNewCount(ChallengeCategory.First));
            Assert.AreEqual(new[] { "Rivals 3", "Friends 1" }, events.ToArray(), "in the map's order");

            Challenge a = lists[ChallengeCategory.Second][0];
            Assert.IsFalse(ChallengeBadges.IsSeen(a));
            Assert.IsTrue(ChallengeBadges.IsSeen(lists[ChallengeCategory.Second][1]));
            events.Clear();
            ChallengeBadges.MarkSeen(a);
            ChallengeBadges.MarkSeen(a);
            Assert.AreEqual(2, ChallengeBadges.GetNewCount(ChallengeCategory.Second), "lowered once");
            Assert.IsTrue(ChallengeBadges.IsSeen(a));
            Assert.AreEqual(new[] { "Rivals 2" }, events.ToArray());

            // Another status is news to IsSeen again; marking it keeps the count.
            a.Status = ChallengeStatus.Two;
            Assert.IsFalse(ChallengeBadges.IsSeen(a));
            ChallengeBadges.MarkSeen(a);
            Assert.AreEqual(new[] { "Rivals 2", "Rivals 2" }, events.ToArray());

            Challenge tutorial = new Challenge(TutorialChallengeManager.TutorialChallengeId, ChallengeStatus.Zero, null, null, null);
            Assert.IsTrue(ChallengeBadges.IsSeen(tutorial));
        }

        [Test]
        public void TheBaselineOutlivesTheProcessForItsUserOnly()
        {
            ChallengeBadges.UpdateFromChallenges(Lists());
            Assert.AreEqual(3, ChallengeBadges.GetNewCount(ChallengeCategory.Second));
            List<object> slot = (List<object>)JsonCodec.Deserialize(GameSave.GetString(ChallengeBadges.RandomSlot));
            Dictionary<string, object> first = (Dictionary<string, object>)slot[0];
            Assert.AreEqual("u-1", first["userId"]);
            Assert.AreEqual("b", first["challengeKey"]);
            Assert.AreEqual(1L, first["status"]);
            Assert.AreEqual(1, ((List<object>)JsonCodec.Deserialize(GameSave.GetString(ChallengeBadges.FriendsSlot))).Count);

            // Everything now counts as looked at, and is remembered across a new start.
            Dictionary<ChallengeCategory, List<Challenge>> lists = Lists();
            foreach (Challenge challenge in lists.Values.SelectMany(l => l))
                ChallengeBadges.Remember(challenge);
            ChallengeBadges.UpdateFromChallenges(lists);
            ForgetTables();
            ChallengeBadges.UpdateFromChallenges(Lists());
            Assert.AreEqual(0, ChallengeBadges.GetNewCount(ChallengeCategory.Second));
            Assert.AreEqual(0, ChallengeBadges.GetNewCount(ChallengeCategory.First));

            // A forgotten challenge is news again.
            ChallengeBadges.Forget(lists[ChallengeCategory.Second][0]);
            ChallengeBadges.UpdateFromChallenges(Lists());
            Assert.AreEqual(1, ChallengeBadges.GetNewCount(ChallengeCategory.Second));

            ForgetTables();
            SignIn("u-2");
            ChallengeBadges.UpdateFromChallenges(Lists());
            Assert.AreEqual(3, ChallengeBadges.GetNewCount(ChallengeCategory.Second), "another user's baseline is ignored");
            Assert.AreEqual(1, ChallengeBadges.GetNewCount(ChallengeCategory.First));
            Assert.IsTrue(GameSave.GetString(ChallengeBadges.RandomSlot).Contains("\"u-2\""));
            Assert.IsFalse(GameSave.GetString(ChallengeBadges.RandomSlot).Contains("\"u-1\""));
        }

        // The baseline saved here is what a new host on the same save file starts from: for u-1 only the one
        // challenge not looked at is news, for u-2 the baseline is another user's and ignored.
        [Test]
        public void ASecondHostOnTheSaveFileCountsOnlyWhatWasNotSeen()
        {
            Dictionary<ChallengeCategory, List<Challenge>> lists = Lists();
            foreach (Challenge challenge in lists.Values.SelectMany(l => l).Skip(1))
                ChallengeBadges.Remember(challenge);
            ChallengeBadges.UpdateFromChallenges(lists);
            Assert.AreEqual(1, ChallengeBadges.GetNewCount(ChallengeCategory.Second));
            ChildRun run = ChildRun.Start("badges", Environment.GetEnvironmentVariable("XDG_DATA_HOME"),
                typeof(ChallengeBadgesChild));
            Assert.AreEqual("1 0", run.Notes["u-1"], run.Output);
            Assert.AreEqual("3 1", run.Notes["u-2"], run.Output);
        }

        [TestCase("{\"userId\": \"u-1\"}")]
        [TestCase("[7]")]
        [TestCase("[{\"userId\": \"u-1\", \"challengeKey\": \"a\", \"status\": \"0\"}]")]
        [TestCase("[{\"userId\": 5, \"challengeKey\": \"a\", \"status\": 0}]")]
        [TestCase("[{\"userId\": \"u-1\", \"challengeKey\": \"a\", \"status\": 0.5}]")]
        public void AnUnreadableSlotStartsEmptyAndIsRewritten(string text)
        {
            GameSave.SetString(ChallengeBadges.RandomSlot, text);
            TestHost.BeginLogCapture();
            ChallengeBadges.UpdateFromChallenges(Lists());
            string[] log = TestHost.EndLogCapture();
            Assert.AreEqual(1, log.Count(line => line.Contains("ChallengeBadges:")), string.Join("\n", log));
            Assert.AreEqual(3, ChallengeBadges.GetNewCount(ChallengeCategory.Second));
            Assert.AreEqual(2, ((List<object>)JsonCodec.Deserialize(GameSave.GetString(ChallengeBadges.RandomSlot))).Count);
        }
    }

    // Run only in a host started by the test above: does nothing in a plain run.
    [TestFixture]
    public class ChallengeBadgesChild
    {
        [Test]
        public void Run()
        {
            string caseName = Environment.GetEnvironmentVariable(ChildRun.CaseVariable);
            string result = Environment.GetEnvironmentVariable(ChildRun.ResultVariable);
            if (caseName != "badges" || string.IsNullOrEmpty(result))
                return;
            // The first update of u-2 rewrites the slots: u-1 goes first.
            foreach (string user in new[] { "u-1", "u-2" })
            {
                ChallengeBadgesTests.SignIn(user);
                foreach (ChallengeCategory category in ChallengeCategory.All)
                {
                    ChallengeBadges.Seen[category].Clear();
                    ChallengeBadges.Known[category].Clear();
                }
                ChallengeBadges.UpdateFromChallenges(ChallengeBadgesTests.Lists());
                GameContentChild.WriteLine(result, "note", user, ChallengeBadges.GetNewCount(ChallengeCategory.Second) +
                    " " + ChallengeBadges.GetNewCount(ChallengeCategory.First));
            }
        }
    }
}
