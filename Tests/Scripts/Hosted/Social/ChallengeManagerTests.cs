using System;
using System.Collections.Generic;
using System.Linq;
using System.Reflection;
using System.Threading;
using Nerra.Tests.Host;
using Nerra.Tests.Scripts.Hosted.GameData;
using Nerra.Tests.Scripts.Hosted.Harness;
using Nerra.Tools.GameServer;
using NUnit.Framework;
using Vintar.Common;
using Vintar.HTTP;
using Vintar.Plugins.Flurry;

namespace Nerra.Tests.Scripts.Hosted.Social
{
    // The challenge manager and the tutorial's manager against the game-server stand-in, frames driven by the
    // test: the lists per category, the cached list, the statistics cache, the random-opponent search and its
    // polls, the scripted tutorial.
    [TestFixture, Category("OwnHost")]
    public class ChallengeManagerTests
    {
        // Frames of a quarter second: twenty seconds are exactly eighty of them.
        const float Frame = 0.25f;
        const string ListPath = "/users/u-1/challenges/";
        const string SearchPost = "POST /users/u-1/challenge";
        const string PollPut = "PUT /users/u-1/challenge/next";

        static readonly FieldInfo FriendsField =
            typeof(AbstractSocialManager).GetField("friends", BindingFlags.NonPublic | BindingFlags.Instance);

        GameDataSnapshot snapshot;
        GameServerStandIn server;
        UserInformation savedUser;
        CharacterInformation savedCharacter;
        Challenge savedChallenge;
        List<Friend> savedFriends;
        readonly List<string> events = new List<string>();
        Action<ChallengeCategory, bool> onCategory;
        Action<Challenge, DownloadResult> onUpdated;

        [SetUp]
        public void SetUp()
        {
            snapshot = new GameDataSnapshot();
            DataParser.ParseGameData(ServerAnswers.Object("game-data"));
            CharacterDatabase.DelaySecondsA = 2.0f;
            savedUser = UserManager.CurrentUser;
            savedCharacter = CharacterSelection.Current;
            savedChallenge = ChallengeManager.CurrentChallenge;
            savedFriends = (List<Friend>)FriendsField.GetValue(AbstractSocialManager.Instance);
            SetFriends();
            SignIn(99);
            CharacterSelection.Current = Fighter(CharacterType.Fighter1, new CharacterLevel(3, int.MaxValue, 8), 1, 4, 7);
            ChallengeManager.CurrentChallenge = null;
            ChallengeManager.TutorialManager.ClearChallenges();
            ChallengeManager.TutorialManager.Bonus = 0;
            ChallengeManager.StatsCache.Clear();
            // Clearing the lists leaves the counts; each test starts from none.
            ChallengeCategory.First.ActiveCount = 0;
            ChallengeCategory.Second.ActiveCount = 0;
            HostBackoff.Reset("127.0.0.1");
            server = new GameServerStandIn();
            server.DefaultAnswer = StandInAnswer.Failure(500, "");
            DataParser.ServerUrl = server.Address;
            events.Clear();
            onCategory = (category, full) => events.Add(category.Name + " " + full);
            onUpdated = (challenge, result) => events.Add("updated " + (challenge != null ? (int)challenge.Status : 0) + " " +
                                                          (result == DownloadResult.Success));
            ChallengeManager.CategoryChanged += onCategory;
            ChallengeManager.ChallengeUpdated += onUpdated;
            ProgressNotices.Reset();
        }

        [TearDown]
        public void TearDown()
        {
            ChallengeManager.CategoryChanged -= onCategory;
            ChallengeManager.ChallengeUpdated -= onUpdated;
            // Polls and the list's lifetime queued by the test run out here, before the next test.
            ChallengeManager.TutorialManager.ClearChallenges();
            TestHost.DrivenFrameLoop(12, Frame);
            server.Dispose();
            DataParser.ServerUrl = string.Empty;
            ChallengeManager.StatsCache.Clear();
            ChallengeCategory.First.ActiveCount = 0;
            ChallengeCategory.Second.ActiveCount = 0;
            ChallengeManager.CurrentChallenge = savedChallenge;
            FriendsField.SetValue(AbstractSocialManager.Instance, savedFriends);
            CharacterSelection.Current = savedCharacter;
            UserManager.CurrentUser = savedUser;
            ProgressNotices.Reset();
            snapshot.Dispose();
        }

        static void SignIn(int step)
        {
            UserManager.CurrentUser = new UserInformation("u-1", "", "", 0, new List<CharacterInformation>(),
                new GameStatsProfile(0, 0, 0, null), new RankData(0, 0), step, new List<ExtendedTutorialManager.Tips>(), false);
        }

        static void SetFriends(params string[] idAndName)
        {
            List<Friend> friends = new List<Friend>();
            for (int i = 0; i < idAndName.Length; i += 2)
                friends.Add(new Friend(idAndName[i], "s-" + idAndName[i]) { DisplayName = idAndName[i + 1] });
            FriendsField.SetValue(AbstractSocialManager.Instance, friends);
        }

        static CharacterInformation Fighter(CharacterType type, CharacterLevel level, params int[] gear)
        {
            CharacterInformation fighter = new CharacterInformation();
            fighter.id = "c-" + (int)type;
            fighter.characterData = CharacterDatabase.Get()[type];
            fighter.levelEntry = level;
            foreach (int id in gear)
            {
                Gear item = new Gear(id, fighter.characterData);
                fighter.gear[item.Data.Offer.Slot] = item;
            }
            return fighter;
        }

        static Challenge Against(string opponent, int status, string id = null)
        {
            return new Challenge(id ?? "ch-" + opponent, (ChallengeStatus)status, new ChallengeOpponent(opponent, opponent, 0), null, null);
        }

        static string ChallengeJson(string id, string opponent, int status)
        {
            return "{\"challengeId\": \"" + id + "\", \"player\": \"" + opponent + "\", \"text\": \"" + opponent +
                   "\", \"rounds\": [], \"status\": " + status + ", \"value3\": 0";
        }

        static StandInAnswer ListAnswer(params string[] challenges)
        {
            return StandInAnswer.Ok("{\"challenges\": [" + string.Join(", ", challenges.Select(c => c + "}").ToArray()) +
                                    "], \"extra1\": [], \"extra2\": []}");
        }

        static StandInAnswer Found(string opponent, int status, int delay)
        {
            return StandInAnswer.Ok(ChallengeJson("ch-" + opponent, opponent, status) + ", \"number\": " + delay + "}");
        }

        // "opponent status" of each challenge of the list.
        static string[] Text(IEnumerable<Challenge> challenges)
        {
            return challenges.Select(c => c.Participant.UserId + " " + (int)c.Status).ToArray();
        }

        static void Until(Func<bool> done, string what)
        {
            for (int i = 0; i < 6000 && !done(); ++i)
            {
                TestHost.DrivenFrameLoop(1, 0.001f);
                if (!done())
                    Thread.Sleep(2);
            }
            Assert.IsTrue(done(), what);
        }

        // Waits for one more request than seen so far: the stand-in serves one at a time, so a request sent
        // before it would have come first.
        void Marker(Action send, int seenBefore)
        {
            send();
            Until(() => server.Lines.Length > seenBefore, "the marker request");
        }

        [Test]
        public void TheServerListIsFiledWithTheFriendsAndCounted()
        {
            SetFriends("a", "ANNA", "b", "BEN");
            ChallengeCategory.First.Limit = 2;
            ChallengeCategory.Second.Limit = 5;
            List<Challenge> server = new List<Challenge>
            {
                Against("b", -1), Against("c", 3), Against("d", 6, "d-1"), Against("d", 6, "d-2"), Against("b", 6, "b-2"),
            };
            int completions = 0;
            ChallengeManager.DefaultManager.ApplyServerChallenges(server, () => ++completions, false);

            Dictionary<ChallengeCategory, List<Challenge>> lists = ChallengeManager.Challenges;
            CollectionAssert.AreEquivalent(new[] { "b -4", "b -5", "a -4" }, Text(lists[ChallengeCategory.First]));
            Challenge placeholder = lists[ChallengeCategory.First].Single(c => c.Participant.UserId == "a");
            Assert.AreEqual("", placeholder.Id);
            Assert.AreEqual("ANNA", placeholder.Participant.DisplayName);
            Assert.IsTrue(lists[ChallengeCategory.First].All(c => c.Category == ChallengeCategory.First));
            CollectionAssert.AreEqual(new[] { "c 3" }, Text(lists[ChallengeCategory.Second]));
            CollectionAssert.AreEqual(new[] { "d-1" }, ChallengeManager.DeclinedChallenges[ChallengeCategory.Second].Select(c => c.Id),
                "one declined entry per opponent");
            Assert.AreEqual(2, ChallengeCategory.First.ActiveCount);
            Assert.AreEqual(0, ChallengeCategory.Second.ActiveCount);
            Assert.AreEqual(5, server.Count, "the caller's list stays whole");
            Assert.AreEqual(1, completions);
            CollectionAssert.AreEqual(new[] { "Rivals False", "Friends True" }, events, "every category, in the list's order");
            Assert.IsFalse(ChallengeManager.IsBusy);
            Assert.IsFalse(ChallengeManager.ChallengesCached);

            // Adding counts a counted status and raises the category; a negative index removes nothing.
            events.Clear();
            ChallengeManager.AddChallenge(ChallengeCategory.Second, Against("e", 5));
            Assert.AreEqual(1, ChallengeCategory.Second.ActiveCount);
            ChallengeManager.RemoveChallengeAt(ChallengeCategory.Second, -1);
            Assert.AreEqual(2, lists[ChallengeCategory.Second].Count);
            ChallengeManager.RemoveChallengeAt(ChallengeCategory.Second, lists[ChallengeCategory.Second].FindIndex(c => c.Participant.UserId == "e"));
            Assert.AreEqual(0, ChallengeCategory.Second.ActiveCount);
            CollectionAssert.AreEqual(new[] { "Rivals False", "Rivals False" }, events);
        }

        [Test]
        public void TheLoadedListIsKeptForItsLifetimeAndAFailedLoadEmptiesEveryList()
        {
            server.SetAnswer("GET", ListPath, ListAnswer(ChallengeJson("ch-c", "c", 3), ChallengeJson("ch-e", "e", 5)));
            List<string> answers = new List<string>();
            Dictionary<ChallengeCategory, List<Challenge>> copy = null;
            Action<Dictionary<ChallengeCategory, List<Challenge>>, DownloadResult> callback = (map, result) =>
            {
                copy = map;
                answers.Add((result == DownloadResult.Success) + " " + map[ChallengeCategory.Second].Count);
            };
            ChallengeManager.DefaultManager.LoadChallenges(callback);
            Until(() => answers.Count == 1, "the list");
            Assert.AreEqual(new[] { "True 2" }, answers);
            Assert.IsTrue(ChallengeManager.ChallengesCached);

            // Within the lifetime: a copy at once, from memory.
            events.Clear();
            ChallengeManager.DefaultManager.LoadChallenges(callback);
            Assert.AreEqual(new[] { "True 2", "True 2" }, answers);
            CollectionAssert.AreEqual(new[] { "Rivals False", "Friends False" }, events);
            copy[ChallengeCategory.Second].Clear();
            Assert.AreEqual(2, ChallengeManager.Challenges[ChallengeCategory.Second].Count, "the copy is the caller's");
            Marker(() => ChallengeManager.DefaultManager.GetStatsProfile(new ChallengeOpponent("marker", "", 0), null), 1);
            CollectionAssert.AreEqual(new[] { "GET " + ListPath, "GET /stats/marker" }, server.Lines);

            // After the lifetime the server is asked again; this time it fails.
            TestHost.DrivenFrameLoop(9, Frame);
            Assert.IsFalse(ChallengeManager.ChallengesCached);
            server.SetAnswer("GET", ListPath, StandInAnswer.Failure(500, ""));
            ChallengeManager.DefaultManager.LoadChallenges(callback);
            Until(() => answers.Count == 3, "the failed list");
            Assert.AreEqual("False 0", answers[2]);
            Assert.IsTrue(ChallengeManager.Challenges.Values.All(l => l.Count == 0));
            Assert.IsFalse(ChallengeManager.ChallengesCached);
            ChallengeManager.DefaultManager.LoadChallenges(callback);
            Until(() => answers.Count == 4, "asked again");
            Assert.AreEqual(3, server.Lines.Count(l => l == "GET " + ListPath), "the cached answer asked nothing");
        }

        [Test]
        public void StatisticsAreCachedForTheirLifetimeAndAFailureAnswersZeros()
        {
            server.SetAnswer("GET", "/stats/p-1", StandInAnswer.Ok(ServerAnswers.Text("stats")));
            ChallengeOpponent opponent = new ChallengeOpponent("p-1", "P", 0);
            List<GameStatsProfile> answers = new List<GameStatsProfile>();
            List<bool> results = new List<bool>();
            Action<DownloadResult, GameStatsProfile> callback = (result, profile) =>
            {
                results.Add(result == DownloadResult.Success);
                answers.Add(profile);
            };
            DateTime before = DateTime.Now;
            ChallengeManager.DefaultManager.GetStatsProfile(opponent, callback);
            ChallengeManager.DefaultManager.GetStatsProfile(opponent, callback);
            Assert.IsTrue(ChallengeManager.StatsCache.ContainsKey("p-1") && ChallengeManager.StatsCache["p-1"] == null, "pending");
            Until(() => answers.Count == 1, "the profile");
            DateTime after = DateTime.Now;
            TestHost.DrivenFrameLoop(3, 0.001f);
            Assert.AreEqual(1, answers.Count, "the call made while the request was under way gets no answer");
            GameStatsProfile first = answers[0];
            Assert.AreEqual(4, first.FirstCount);
            Assert.That(first.Expiry, Is.InRange(before.AddSeconds(10), after.AddSeconds(10)));
            Assert.AreSame(first, ChallengeManager.StatsCache["p-1"]);

            ChallengeManager.DefaultManager.GetStatsProfile(opponent, callback);
            Assert.AreSame(first, answers[1], "from the cache, at once");
            ChallengeManager.DefaultManager.GetStatsProfile(null, callback);
            Assert.AreEqual(0, answers[2].FirstCount, "no user id: zeros at once");

            // Expired: asked again; the server now fails, which answers zeros and drops the entry.
            first.Expiry = DateTime.Now.AddSeconds(-1);
            server.SetAnswer("GET", "/stats/p-1", StandInAnswer.Failure(500, ""));
            ChallengeManager.DefaultManager.GetStatsProfile(opponent, callback);
            Until(() => answers.Count == 4, "the failed profile");
            Assert.IsFalse(results[3]);
            Assert.AreEqual(new[] { 0, 0, 0 }, new[] { answers[3].FirstCount, answers[3].SecondCount, answers[3].ThirdCount });
            Assert.IsFalse(ChallengeManager.StatsCache.ContainsKey("p-1"));
            ChallengeManager.DefaultManager.GetStatsProfile(opponent, callback);
            Until(() => answers.Count == 5, "asked again");
            Assert.AreEqual(3, server.Lines.Count(l => l == "GET /stats/p-1"));
        }

        [Test]
        public void ARandomOpponentIsSearchedOncePolledAndFound()
        {
            server.SetAnswer("POST", "/users/u-1/challenge", Found("r", 1, 5));
            server.SetAnswer("PUT", "/users/u-1/challenge/next", Found("r", 2, 5));
            ChallengeManager.DefaultManager.FindRandomOpponent(true);
            ChallengeManager.DefaultManager.FindRandomOpponent(true);
            Assert.IsTrue(ChallengeManager.IsBusy);
            Until(() => events.Contains("updated 1 True"), "the search under way");
            CollectionAssert.AreEqual(new[] { "r 1" }, Text(ChallengeManager.Challenges[ChallengeCategory.Second]));
            CollectionAssert.AreEqual(new[] { SearchPost }, server.Lines, "the second call sent nothing");

            // The poll comes after the answer's five seconds, with the option off.
            TestHost.DrivenFrameLoop(19, Frame);
            Assert.AreEqual(1, server.Lines.Length);
            TestHost.DrivenFrameLoop(1, Frame);
            Until(() => events.Contains("updated 2 True"), "the opponent");
            CollectionAssert.AreEqual(new[] { SearchPost, PollPut }, server.Lines);
            CollectionAssert.AreEqual(new[] { "r 2" }, Text(ChallengeManager.Challenges[ChallengeCategory.Second]));
            Assert.AreEqual(1, ChallengeCategory.Second.ActiveCount);
            Assert.IsFalse(ChallengeManager.IsBusy);

            // Found: no further poll.
            TestHost.DrivenFrameLoop(24, Frame);
            Marker(() => ChallengeManager.DefaultManager.GetStatsProfile(new ChallengeOpponent("marker", "", 0), null), 2);
            CollectionAssert.AreEqual(new[] { SearchPost, PollPut, "GET /stats/marker" }, server.Lines);
        }

        [Test]
        public void APollQueuedBeforeAClearSendsNothing()
        {
            server.SetAnswer("POST", "/users/u-1/challenge", Found("r", 1, 5));
            ChallengeManager.DefaultManager.FindRandomOpponent(true);
            Until(() => events.Contains("updated 1 True"), "the search under way");
            ChallengeManager.DefaultManager.ClearChallenges();
            Assert.IsFalse(ChallengeManager.IsBusy);
            TestHost.DrivenFrameLoop(24, Frame);
            Marker(() => ChallengeManager.DefaultManager.FindRandomOpponent(true), 1);
            CollectionAssert.AreEqual(new[] { SearchPost, SearchPost }, server.Lines);
        }

        [Test]
        public void AFailedSearchPollsAgainAfterTwentySecondsWithItsOption()
        {
            ChallengeManager.DefaultManager.FindRandomOpponent(true);
            Until(() => events.Contains("updated 0 False"), "the failed search");
            server.SetAnswer("POST", "/users/u-1/challenge", Found("r", 2, 5));
            TestHost.DrivenFrameLoop(79, Frame);
            Assert.AreEqual(1, server.Lines.Length, "not before twenty seconds");
            Assert.IsTrue(ChallengeManager.IsBusy);
            TestHost.DrivenFrameLoop(1, Frame);
            Until(() => events.Contains("updated 2 True"), "the opponent");
            CollectionAssert.AreEqual(new[] { SearchPost, SearchPost }, server.Lines);
            Assert.IsFalse(ChallengeManager.IsBusy);
            CollectionAssert.AreEqual(new[] { "r 2" }, Text(ChallengeManager.Challenges[ChallengeCategory.Second]));
            TestHost.DrivenFrameLoop(90, Frame);
            Marker(() => ChallengeManager.DefaultManager.GetStatsProfile(new ChallengeOpponent("marker", "", 0), null), 2);
            Assert.AreEqual(3, server.Lines.Length, "the search has ended");
        }

        // Answers no game server would give: the search fails cleanly, files nothing and polls again.
        static IEnumerable<TestCaseData> HostileSearchAnswers()
        {
            StandInAnswer cut = Found("r", 1, 5);
            cut.Malformed = true;
            yield return new TestCaseData(cut).SetName("a cut body");
            yield return new TestCaseData(StandInAnswer.Ok("[]")).SetName("a list");
            yield return new TestCaseData(StandInAnswer.Ok(ChallengeJson("ch-r", "r", 1) + "}")).SetName("no poll delay");
            yield return new TestCaseData(StandInAnswer.Ok(ChallengeJson("ch-r", "r", 1) + ", \"number\": \"5\"}"))
                .SetName("a delay that is text");
        }

        [TestCaseSource("HostileSearchAnswers")]
        public void AHostileSearchAnswerPollsAgainAfterTwentySeconds(StandInAnswer answer)
        {
            server.SetAnswer("POST", "/users/u-1/challenge", answer);
            ChallengeManager.DefaultManager.FindRandomOpponent(true);
            Until(() => events.Any(e => e.EndsWith(" False")), "the failed search");
            Assert.IsEmpty(ChallengeManager.Challenges[ChallengeCategory.Second]);
            Assert.IsTrue(ChallengeManager.IsBusy);
            TestHost.DrivenFrameLoop(80, Frame);
            Until(() => server.Lines.Length == 2, "the poll");
            CollectionAssert.AreEqual(new[] { SearchPost, SearchPost }, server.Lines);
        }

        [Test]
        public void AFriendsChallengeFoundTakesTheFriendsPlaceAndTheSearchAsksAgain()
        {
            SetFriends("f", "FAY");
            ChallengeManager.DefaultManager.ApplyServerChallenges(new List<Challenge>(), null, false);
            server.SetAnswer("POST", "/users/u-1/challenge", Found("f", 2, 5));
            server.SetAnswer("PUT", "/users/u-1/challenge/next", Found("r", 3, 5));
            ChallengeManager.DefaultManager.FindRandomOpponent(true);
            Until(() => server.Lines.Length == 2, "the request sent again at once");
            Challenge friend = ChallengeManager.Challenges[ChallengeCategory.First].Single();
            Assert.AreEqual("ch-f", friend.Id);
            Assert.AreSame(ChallengeCategory.First, friend.Category);
            Assert.AreEqual(1, ChallengeCategory.Second.ActiveCount);
            CollectionAssert.AreEqual(new[] { SearchPost, PollPut }, server.Lines);
        }

        [Test]
        public void SearchAnswersMergeTheFriendsAndTheOwnChallenges()
        {
            SetFriends("a", "ANNA", "z", "ZOE");
            ChallengeManager.DefaultManager.ApplyServerChallenges(new List<Challenge> { Against("a", 0), Against("c", 3), Against("z", 0) },
                null, false);
            server.SetAnswer("GET", "/users/u-1/entries/AN", StandInAnswer.Ok(
                "[{\"player\": \"c\", \"text\": \"Cy\"}, {\"player\": \"x\", \"text\": \"Xi\"}]"));
            List<Challenge> found = null;
            ChallengeManager.DefaultManager.SearchOpponents("AN", (list, result) => found = list);
            Until(() => found != null, "the search");
            Challenge own = ChallengeManager.Challenges[ChallengeCategory.Second].Single();
            Assert.IsTrue(found.Contains(own), "the player's own challenge against c");
            Assert.AreEqual(new[] { "a 0", "c 3", "x -3" }, Text(found).OrderBy(t => t).ToArray(),
                "ANNA starts with \"AN\" in the current culture; ZOE does not");
            Assert.AreEqual("a", found[0].Participant.UserId, "sorted: friends first");
        }

        static void ForgetAnalytics()
        {
            TestAds.Reset();
            TestAnalytics.Forget();
        }

        [Test]
        public void ADeclinedRandomChallengeIsLoggedWithTheCountLeft()
        {
            ForgetAnalytics();
            FlurryPlugin.Init("key", false, "");
            ChallengeManager.DefaultManager.ApplyServerChallenges(new List<Challenge> { Against("c", 5), Against("d", 3) }, null, false);
            Challenge declined = ChallengeManager.Challenges[ChallengeCategory.Second].First(c => c.Participant.UserId == "c");
            server.SetAnswer("DELETE", "/users/u-1/challenges/ch-c", StandInAnswer.Ok(""));
            bool answered = false;
            ChallengeManager.DefaultManager.DeclineChallenge(declined, (c, result) => answered = result == DownloadResult.Success);
            Until(() => answered, "the decline");
            Assert.AreEqual(ChallengeStatus.Six, declined.Status);
            CollectionAssert.AreEqual(new[] { "d 3" }, Text(ChallengeManager.Challenges[ChallengeCategory.Second]));
            CollectionAssert.AreEqual(new[] { declined }, ChallengeManager.DeclinedChallenges[ChallengeCategory.Second]);
            Assert.AreEqual(0, ChallengeCategory.Second.ActiveCount);
            Assert.That(TestAds.AnalyticsRecord(), Has.Member("event " + ChallengeManager.ChallengeRemovedEvent + " {" +
                                                              ChallengeManager.RandomCountParameter + ": 1}"));
            ForgetAnalytics();
        }

        // Waits for the answer of one request of the manager.
        static void Answered(Action<Action> call)
        {
            bool done = false;
            call(() => done = true);
            Until(() => done, "the answer");
        }

        [Test]
        public void TheChallengeRequestsChangeTheListsOnlyOnSuccess()
        {
            SetFriends("a", "ANNA", "b", "BEN");
            ChallengeManager.DefaultManager.ApplyServerChallenges(new List<Challenge> { Against("c", 5), Against("d", 0) }, null, false);
            List<Challenge> friends = ChallengeManager.Challenges[ChallengeCategory.First];
            List<Challenge> random = ChallengeManager.Challenges[ChallengeCategory.Second];
            Challenge placeholderA = friends.Single(c => c.Participant.UserId == "a");
            Challenge placeholderB = friends.Single(c => c.Participant.UserId == "b");

            // A failed send changes nothing; a sent one shows as sent.
            Answered(done => ChallengeManager.DefaultManager.SendChallenge(placeholderB, (c, r) => done()));
            Assert.AreEqual(ChallengeStatus.Minus4, placeholderB.Status);
            Assert.AreEqual(2, friends.Count);
            server.SetAnswer("POST", "/users/u-1/requests", StandInAnswer.Ok(""));
            Answered(done => ChallengeManager.DefaultManager.SendChallenge(placeholderB, (c, r) => done()));
            Assert.AreEqual(ChallengeStatus.Minus1, placeholderB.Status);
            Assert.AreEqual(1, friends.Count(c => c == placeholderB), "filed again, not listed twice");
            Assert.AreEqual(1, ChallengeCategory.First.ActiveCount, "the placeholder's -4 no longer counts");

            // Opening a friend without a challenge takes the server's new challenge in the friend's place.
            server.SetAnswer("POST", "/users/u-1/created-challenges", StandInAnswer.Ok(ChallengeJson("ch-a", "a", 0) + "}"));
            Challenge opened = null;
            Answered(done => ChallengeManager.DefaultManager.OpenChallenge(placeholderA, (c, r) => { opened = c; done(); }));
            Assert.AreEqual("ch-a", opened.Id);
            Assert.AreSame(opened, ChallengeManager.CurrentChallenge);
            Assert.AreSame(ChallengeCategory.First, opened.Category);
            Assert.IsFalse(friends.Contains(placeholderA));
            Assert.IsTrue(friends.Contains(opened));

            // A renewed challenge takes the old one's place and category.
            Challenge c5 = random.Single(c => c.Participant.UserId == "c");
            server.SetAnswer("PUT", "/users/u-1/requests", StandInAnswer.Ok(ChallengeJson("ch-c2", "c", 4) + "}"));
            Challenge renewed = null;
            Answered(done => ChallengeManager.DefaultManager.RenewChallenge(c5, (c, r) => { renewed = c; done(); }));
            Assert.AreEqual("ch-c2", renewed.Id);
            Assert.AreSame(ChallengeCategory.Second, renewed.Category);
            CollectionAssert.AreEquivalent(new[] { "ch-c2", "ch-d" }, random.Select(c => c.Id));

            // A withdrawn challenge leaves its list without joining the declined ones.
            Challenge d = random.Single(c => c.Id == "ch-d");
            server.SetAnswer("DELETE", "/users/u-1/entries/d", StandInAnswer.Ok(""));
            Answered(done => ChallengeManager.DefaultManager.WithdrawChallenge(d, (c, r) => done()));
            CollectionAssert.AreEqual(new[] { "ch-c2" }, random.Select(c => c.Id));
            Assert.IsEmpty(ChallengeManager.DeclinedChallenges[ChallengeCategory.Second]);
            Assert.AreEqual(ChallengeStatus.Six, d.Status);

            // The padded fight set-up tops the match-up list up to two flagged entries of the current character.
            server.SetAnswer("GET", "/users/u-1/challenges/ch-c2/fight", StandInAnswer.Ok(ServerAnswers.Text("fight")));
            RewardData reward = null;
            Answered(done => ChallengeManager.DefaultManager.LoadPaddedFightSetup(renewed, (c, rd, r) => { reward = rd; done(); }));
            Assert.AreEqual(2, renewed.CountMarked());
            Assert.IsTrue(renewed.Entries.All(e => e.FirstValue == 1 && e.SecondValue == 1));
            Assert.IsNotNull(renewed.Cinematic);
            Assert.AreSame(renewed, ChallengeManager.CurrentChallenge);
            Assert.IsNotNull(ProgressNotices.TakePendingReward(), "the reward is announced");
            Assert.AreEqual(25, reward.secondValue);
        }

        [Test]
        public void CurrentIsTheTutorialsManagerUpToTheStepLimit()
        {
            Assert.AreEqual(2, UserManager.StepLimit);
            UserManager.CurrentUser = null;
            Assert.AreSame(ChallengeManager.DefaultManager, ChallengeManager.Current);
            SignIn(2);
            Assert.AreSame(ChallengeManager.TutorialManager, ChallengeManager.Current);
            SignIn(3);
            Assert.AreSame(ChallengeManager.DefaultManager, ChallengeManager.Current);
        }

        [Test]
        public void TheVirtualOperationsKeepTheirOrder()
        {
            string[] declared = typeof(ChallengeManager).GetMethods(BindingFlags.Public | BindingFlags.Instance | BindingFlags.DeclaredOnly)
                .Where(m => m.IsVirtual).OrderBy(m => m.MetadataToken).Select(m => m.Name).ToArray();
            Assert.AreEqual(new[]
            {
                "SearchOpponents", "GetStatsProfile", "LoadPaddedFightSetup", "DeclineChallenge", "WithdrawChallenge",
                "LoadFightSetup", "OpenChallenge", "RenewChallenge", "FinishCurrentChallenge", "SendChallenge",
                "AnswerChallenge", "FindRandomOpponent", "ClearChallenges", "LoadChallenges", "ApplyServerChallenges",
            }, declared);
        }

        Challenge TutorialChallenge(int step)
        {
            SignIn(step);
            Dictionary<ChallengeCategory, List<Challenge>> map = null;
            ChallengeManager.TutorialManager.LoadChallenges((m, r) => map = m);
            Assert.IsNotNull(map, "step " + step + " answers at once");
            Assert.IsEmpty(map[ChallengeCategory.First]);
            return map[ChallengeCategory.Second].Single();
        }

        [Test]
        public void TheTutorialsListsFollowTheStep()
        {
            Challenge first = TutorialChallenge(1);
            Assert.AreEqual(TutorialChallengeManager.TutorialChallengeId, first.Id);
            Assert.AreEqual(ChallengeStatus.Two, first.Status);
            Assert.AreEqual(TutorialChallengeManager.TutorialOpponentId, first.Participant.UserId);
            Assert.AreEqual(LocalizedText.Get(TextId.TutorialOpponentName).ToUpper(), first.Participant.DisplayName);
            Assert.AreEqual(640, first.Participant.Value);

            List<int> statuses = new List<int>();
            Challenge shown = TutorialChallenge(2);
            statuses.Add((int)shown.Status);
            ChallengeEntry entry = shown.Entries.Single();
            Assert.AreEqual(new object[] { 1, 3, true }, new object[] { entry.FirstValue, entry.SecondValue, entry.Flag },
                "the current character (kind 1) against the kind it beats (3)");
            Challenge answered = null;
            ChallengeManager.TutorialManager.AnswerChallenge(shown, 0, (r, c) => answered = c);
            Assert.AreEqual(ChallengeStatus.Three, answered.Status);
            for (int i = 0; i < 3; ++i)
                statuses.Add((int)TutorialChallenge(2).Status);
            Assert.AreEqual(new[] { 2, 3, 4, 4 }, statuses);
            ChallengeManager.TutorialManager.ClearChallenges();
            Assert.AreEqual(0, TutorialChallengeManager.StepTwoProgress);
            Assert.AreEqual(ChallengeStatus.Two, TutorialChallenge(2).Status);

            // Step 3: the server's list, led by the scripted challenge fought twice.
            SignIn(3);
            server.SetAnswer("GET", ListPath, ListAnswer(ChallengeJson("ch-c", "c", 3)));
            Dictionary<ChallengeCategory, List<Challenge>> map = null;
            ChallengeManager.TutorialManager.LoadChallenges((m, r) => map = m);
            Until(() => map != null, "the server's list");
            List<Challenge> random = map[ChallengeCategory.Second];
            Assert.AreEqual(new[] { TutorialChallengeManager.TutorialChallengeId, "ch-c" }, random.Select(c => c.Id).ToArray());
            Assert.AreEqual(2, random[0].CountMarked());
            Assert.AreEqual(1, ChallengeManager.Challenges[ChallengeCategory.Second].Count, "the manager's own list stays the server's");
        }

        [Test]
        public void TheTutorialFightFollowsTheBonusAndTheStep()
        {
            // The current character: level amount 8 and gear bonuses 5 + 6 + 7, power 26; its rival of the kind
            // it beats at level 1 (amount 5).
            SignIn(3);
            Challenge tutorial = new Challenge(TutorialChallengeManager.TutorialChallengeId, ChallengeStatus.Two, null, null, null);
            ChallengeManager.TutorialManager.AnswerChallenge(tutorial, 10, (r, c) => { });
            Cinematic fight = Fight(tutorial);
            Assert.AreSame(CharacterSelection.Current, fight.SideA.Information);
            Assert.AreEqual(CharacterType.Fighter3, fight.SideB.Information.characterData.Type);
            Assert.AreEqual(26 + 10, fight.SideA.BasePoints);
            Assert.AreEqual(2, fight.SideA.SuperPoints, "7 % of 36, rounded toward zero");
            Assert.AreEqual(1, fight.SideA.SuperMoves.Count);
            Assert.AreEqual(5 + 5, fight.SideB.BasePoints);
            Assert.IsEmpty(fight.SideB.SuperMoves);
            Assert.AreSame(tutorial, ChallengeManager.CurrentChallenge);

            // Step 1: no super move; the step's reward is announced; a weak rival keeps a strength of 1.
            SignIn(1);
            ChallengeManager.TutorialManager.Bonus = -20;
            fight = Fight(tutorial);
            Assert.AreEqual(6, fight.SideA.BasePoints);
            Assert.IsEmpty(fight.SideA.SuperMoves);
            Assert.AreEqual(1, fight.SideB.BasePoints);
            RewardData reward = ProgressNotices.TakePendingReward();
            Assert.AreEqual(new[] { 1, 2, 3 }, new[] { reward.secondValue, reward.firstValue, reward.thirdValue });
        }

        static Cinematic Fight(Challenge challenge)
        {
            List<string> answers = new List<string>();
            ChallengeManager.TutorialManager.LoadFightSetup(challenge, (c, reward, result) =>
                answers.Add((c == challenge) + " " + (result == DownloadResult.Success)));
            Assert.AreEqual(new[] { "True True" }, answers, "answered at once");
            return challenge.Cinematic;
        }

        [Test]
        public void TheCharacterKindBeatenIsOneBackInTheCycle()
        {
            Dictionary<CharacterType, CharacterData> table = CharacterDatabase.Get();
            Assert.AreEqual(new[] { RockPaperScissors.Style1, RockPaperScissors.Style2, RockPaperScissors.Style3 },
                TutorialChallengeManager.CharacterTypeCycle);
            Assert.AreSame(table[CharacterType.Fighter3], TutorialChallengeManager.BeatenCharacterData(table[CharacterType.Fighter1]));
            Assert.AreSame(table[CharacterType.Fighter1], TutorialChallengeManager.BeatenCharacterData(table[CharacterType.Fighter2]));
            Assert.AreSame(table[CharacterType.Fighter2], TutorialChallengeManager.BeatenCharacterData(table[CharacterType.Fighter6]));
        }

        // Each operation the tutorial replaces, for a challenge that is not the tutorial's: the base's request.
        static IEnumerable<TestCaseData> PlainCalls()
        {
            Challenge other = Against("o", -4, "ch-o");
            yield return new TestCaseData(new Action<ChallengeManager>(m => m.OpenChallenge(other, null)), "POST /users/u-1/created-challenges")
                .SetName("OpenChallenge");
            yield return new TestCaseData(new Action<ChallengeManager>(m => m.LoadFightSetup(other, null)), "GET /users/u-1/challenges/ch-o/fight")
                .SetName("LoadFightSetup");
            yield return new TestCaseData(new Action<ChallengeManager>(m => m.AnswerChallenge(other, 3, null)), "POST /users/u-1/challenges/ch-o/answer")
                .SetName("AnswerChallenge");
            yield return new TestCaseData(new Action<ChallengeManager>(m => m.GetStatsProfile(other.Participant, null)), "GET /stats/o")
                .SetName("GetStatsProfile");
            yield return new TestCaseData(new Action<ChallengeManager>(m =>
            {
                ChallengeManager.CurrentChallenge = other;
                m.FinishCurrentChallenge(null);
            }), "PUT /users/u-1/challenges/ch-o/text").SetName("FinishCurrentChallenge");
        }

        [TestCaseSource("PlainCalls")]
        public void AnotherChallengeGoesThroughTheBase(Action<ChallengeManager> call, string line)
        {
            SignIn(1);
            call(ChallengeManager.TutorialManager);
            Until(() => server.Lines.Length == 1, "the request");
            Assert.AreEqual(new[] { line }, server.Lines);
        }

        [Test]
        public void TheTestChallengeIsBuiltWithoutTheServer()
        {
            ChallengeManager.SetupTestChallenge(true, false, false);
            Challenge test = ChallengeManager.CurrentChallenge;
            Assert.AreEqual(ChallengeManager.TestChallengeId, test.Id);
            Assert.AreEqual(ChallengeStatus.Four, test.Status);
            Assert.AreEqual(ChallengeManager.TestOpponentId, test.Participant.UserId);
            Assert.AreEqual(3, test.CountMarked());
            Assert.IsNotNull(test.Cinematic);
            Assert.AreSame(ChallengeManager.LevelRecord(2), test.Cinematic.SideA.Information.levelEntry,
                "level 5 lies in the open last level of this game data");

            // A current challenge without an opponent is replaced, keeping its id and status.
            ChallengeManager.CurrentChallenge = new Challenge("mine", ChallengeStatus.Zero, null, null, null);
            ChallengeManager.SetupTestChallenge(true, false, true);
            Assert.AreEqual("mine", ChallengeManager.CurrentChallenge.Id);
            Assert.AreEqual(ChallengeManager.TestOpponentId, ChallengeManager.CurrentChallenge.Participant.UserId);
            Assert.AreEqual(3, ChallengeManager.CurrentChallenge.CountMarked());
            Assert.AreEqual(10000, ProgressNotices.TakePendingReward().firstValue);
            Assert.IsEmpty(server.Lines);
        }
    }
}
