using System;
using System.Collections.Generic;
using System.Linq;
using System.Threading;
using Nerra.Tests.Host;
using Nerra.Tests.Scripts.Hosted.GameData;
using Nerra.Tests.Scripts.Hosted.Harness;
using Nerra.Tools.GameServer;
using NUnit.Framework;
using System.Reflection;
using Vintar.Common;
using Vintar.Plugins.Flurry;
using Difficulty = SpecificMission.MissionDificulty;

namespace Nerra.Tests.Scripts.Hosted.Social
{
    // The active missions, the mission and reward notices and the mission requests against the stand-in.
    [TestFixture]
    public class ProgressNoticesTests
    {
        GameDataSnapshot snapshot;
        GameServerStandIn server;
        UserInformation savedUser;
        Dictionary<Difficulty, int> savedValues;
        List<ActiveMission> savedMissions;
        readonly List<string> announced = new List<string>();
        Action<List<ActiveMission>> onMissions;

        [SetUp]
        public void SetUp()
        {
            snapshot = new GameDataSnapshot();
            DataParser.ParseGameData(ServerAnswers.Object("game-data"));
            savedUser = UserManager.CurrentUser;
            savedValues = CharacterDatabase.MissionValuesB;
            savedMissions = ActiveMissions.Missions;
            CharacterDatabase.SpecificMissions.Clear();
            for (int id = 1; id <= 6; ++id)
                CharacterDatabase.SpecificMissions.Add(new SpecificMission(id, "mission " + id, new Dictionary<Difficulty, int>()));
            CharacterDatabase.MissionValuesB = new Dictionary<Difficulty, int>
                { { Difficulty.Easy, 10 }, { Difficulty.Normal, 20 }, { Difficulty.Hard, 30 } };
            UserManager.CurrentUser = new UserInformation("u-1", "Kai", "", 1000, new List<CharacterInformation>(),
                new GameStatsProfile(0, 0, 0, null), new RankData(0, 0), 0, new List<ExtendedTutorialManager.Tips>(), false);
            ProgressNotices.Reset();
            ProgressNotices.ResetMissionLists();
            server = new GameServerStandIn();
            server.DefaultAnswer = StandInAnswer.Failure(500, "");
            DataParser.ServerUrl = server.Address;
            announced.Clear();
            onMissions = list => announced.Add(list == null ? "null" : Text(list));
            ActiveMissions.MissionsChanged += onMissions;
        }

        [TearDown]
        public void TearDown()
        {
            ActiveMissions.MissionsChanged -= onMissions;
            server.Dispose();
            DataParser.ServerUrl = string.Empty;
            ProgressNotices.Reset();
            ProgressNotices.ResetMissionLists();
            ActiveMissions.Missions = savedMissions;
            CharacterDatabase.MissionValuesB = savedValues;
            UserManager.CurrentUser = savedUser;
            snapshot.Dispose();
        }

        static ActiveMission Mission(int id, int slot, int progress = 1, int goal = 4)
        {
            return new ActiveMission(id, (Difficulty)slot, progress, goal);
        }

        // "id@slot progress/goal" of each mission.
        static string Text(IEnumerable<ActiveMission> missions)
        {
            return string.Join(" ", missions.Select(m => m.mission.Id + "@" + (int)m.difficulty + " " + m.progress + "/" + m.goal).ToArray());
        }

        static void Until(Func<bool> done, string what)
        {
            for (int i = 0; i < 6000 && !done(); ++i)
            {
                TestHost.DrivenFrameLoop(1, 0.001f);
                if (!done())
                    Thread.Sleep(2);
            }
            TestHost.DrivenFrameLoop(2, 0.001f);
            Assert.IsTrue(done(), what);
        }

        [Test]
        public void TheFirstListIsTheBaselineAndLaterSlotsWithAnotherMissionAreReported()
        {
            List<ActiveMission> first = new List<ActiveMission> { Mission(1, 1), Mission(2, 2), Mission(3, 3) };
            ActiveMissions.RaiseMissionsChanged(first);
            Assert.AreEqual("1@1 1/4 2@2 1/4 3@3 1/4", Text(ActiveMissions.Missions));
            Assert.AreNotSame(first, ActiveMissions.Missions, "a copy");
            Assert.IsNull(ProgressNotices.TakeMissionChanges(), "the baseline reports nothing");

            // No list keeps the missions; an empty one is taken but leaves the notices as they are.
            ActiveMissions.RaiseMissionsChanged(null);
            Assert.AreEqual("1@1 1/4 2@2 1/4 3@3 1/4", Text(ActiveMissions.Missions));
            ActiveMissions.RaiseMissionsChanged(new List<ActiveMission>());
            Assert.IsEmpty(ActiveMissions.Missions);
            Assert.AreEqual("1@1 1/4 2@2 1/4 3@3 1/4", Text(ProgressNotices.KnownMissions));
            Assert.IsNull(ProgressNotices.TakeMissionChanges());

            // Slot 1 moves on silently, slot 2 gets mission 5, slot 3 is missing.
            ActiveMissions.RaiseMissionsChanged(new List<ActiveMission> { Mission(1, 1, 3), Mission(5, 2, 0, 7) });
            MissionChanges changes = ProgressNotices.TakeMissionChanges();
            Assert.IsNotNull(changes);
            Assert.AreEqual("1@1 3/4 2@2 4/4 3@3 1/4", Text(changes.Known));
            Assert.AreEqual("5@2 0/7", Text(changes.Replacements));
            Assert.IsNull(ProgressNotices.TakeMissionChanges(), "handed out once");

            // The next list folds the replacement in first.
            ActiveMissions.RaiseMissionsChanged(new List<ActiveMission> { Mission(5, 2, 2, 7) });
            Assert.IsNull(ProgressNotices.TakeMissionChanges(), "no new slot");
            Assert.AreEqual("1@1 3/4 5@2 2/7 3@3 1/4", Text(ProgressNotices.KnownMissions));
        }

        [Test]
        public void ARewardIsHandedOutOnce()
        {
            Assert.IsNull(ProgressNotices.TakePendingReward());
            ProgressNotices.SetPendingReward(new RewardData(0, 0, 0));
            RewardData zero = ProgressNotices.TakePendingReward();
            Assert.IsNotNull(zero, "a zero reward is still handed out");
            Assert.AreEqual(new[] { 0, 0, 0 }, new[] { zero.firstValue, zero.secondValue, zero.thirdValue });
            Assert.IsNull(ProgressNotices.TakePendingReward());

            RewardData earned = new RewardData(4, 5, 6);
            ProgressNotices.RaiseRewardReceived(null);
            Assert.IsNull(ProgressNotices.TakePendingReward());
            ProgressNotices.RaiseRewardReceived(earned);
            RewardData taken = ProgressNotices.TakePendingReward();
            Assert.AreNotSame(earned, taken);
            Assert.AreEqual(new[] { 5, 4, 6 }, new[] { taken.firstValue, taken.secondValue, taken.thirdValue });

            ProgressNotices.RaiseRewardReceived(earned);
            ProgressNotices.Reset();
            Assert.IsNull(ProgressNotices.TakePendingReward());
        }

        [Test]
        public void TheTutorialDealsThreeOtherMissionsOfTargetFive()
        {
            ActiveMissions.RaiseMissionsChanged(new List<ActiveMission> { Mission(1, 1), Mission(2, 2), Mission(3, 3), Mission(4, 1) });
            ProgressNotices.DealTutorialMissions();
            MissionChanges changes = ProgressNotices.TakeMissionChanges();
            Assert.AreEqual("1@1 5/5 2@2 5/5 3@3 5/5", Text(changes.Known), "the old ones show finished");
            Assert.AreEqual("4@1 0/5 5@2 0/5 6@3 0/5", Text(changes.Replacements));
            Assert.AreEqual(new[] { 2, 2, 2 }, changes.Replacements.Select(m => m.difficultyValue1).ToArray());
            Assert.AreEqual("4@1 0/5 5@2 0/5 6@3 0/5", Text(ActiveMissions.Missions));
        }

        [TestCase(2, 6)]
        [TestCase(3, 5)]
        public void TooFewMissionsForTheTutorialChangeNothing(int known, int definitions)
        {
            CharacterDatabase.SpecificMissions.RemoveRange(definitions, 6 - definitions);
            List<ActiveMission> list = Enumerable.Range(1, known).Select(id => Mission(id, id)).ToList();
            ActiveMissions.RaiseMissionsChanged(list);
            Dictionary<Difficulty, int> values = CharacterDatabase.MissionValuesB;
            announced.Clear();
            TestHost.BeginLogCapture();
            ProgressNotices.DealTutorialMissions();
            string[] log = TestHost.EndLogCapture();
            Assert.AreEqual(1, log.Count(line => line.Contains(ProgressNotices.TooFewMissionsText)), string.Join("\n", log));
            Assert.IsNull(ProgressNotices.TakeMissionChanges());
            Assert.AreSame(values, CharacterDatabase.MissionValuesB);
            Assert.AreEqual(Text(list), Text(ProgressNotices.KnownMissions));
            Assert.IsEmpty(announced);
        }

        [Test]
        public void AReplacedMissionIsChargedOnlyOnSuccess()
        {
            ActiveMissions.RaiseMissionsChanged(new List<ActiveMission> { Mission(1, 1), Mission(2, 2) });
            announced.Clear();
            ActiveMission replaced = ActiveMissions.Missions[1];
            Assert.AreEqual(20, replaced.difficultyValue1);
            List<DownloadResult> answers = new List<DownloadResult>();
            ActiveMissions.ReplaceMission(replaced, answers.Add);
            Until(() => answers.Count > 0, "the failed replacement");
            Assert.IsFalse(answers[0] == DownloadResult.Success);
            Assert.AreEqual(1000, UserManager.CurrentUser.coins);
            Assert.AreEqual("1@1 1/4 2@2 1/4", Text(ActiveMissions.Missions));
            Assert.IsEmpty(announced);

            server.SetAnswer("DELETE", "/users/u-1/missions/2", StandInAnswer.Ok(
                "[{\"id\": 1, \"missionValue\": 1, \"firstCount\": 1, \"secondCount\": 4}, " +
                "{\"id\": 6, \"missionValue\": 2, \"firstCount\": 0, \"secondCount\": 9}]"));
            answers.Clear();
            ActiveMissions.ReplaceMission(replaced, answers.Add);
            Until(() => answers.Count > 0, "the replacement");
            Assert.IsTrue(answers[0] == DownloadResult.Success);
            Assert.AreEqual(980, UserManager.CurrentUser.coins);
            Assert.AreEqual("1@1 1/4 6@2 0/9", Text(ActiveMissions.Missions));
            Assert.AreEqual(new[] { "1@1 1/4 6@2 0/9" }, announced.ToArray());
            Assert.AreEqual("6@2 0/9", Text(ProgressNotices.TakeMissionChanges().Replacements));
            Assert.AreEqual(new[] { "DELETE /users/u-1/missions/2", "DELETE /users/u-1/missions/2" }, server.Lines);
        }

        [Test]
        public void AFinishedChallengeAnnouncesTheAnswersMissions()
        {
            ActiveMissions.RaiseMissionsChanged(new List<ActiveMission> { Mission(1, 1) });
            announced.Clear();
            Challenge challenge = new Challenge("ch-4", ChallengeStatus.Minus3, null, null, null);
            List<DownloadResult> answers = new List<DownloadResult>();
            ProgressNotices.ReportChallengeFinished(challenge, answers.Add);
            Until(() => answers.Count > 0, "the failed report");
            Assert.IsEmpty(announced);

            server.SetAnswer("GET", "/users/u-1/challenges/ch-4/missions", StandInAnswer.Ok(
                "{\"missions\": [{\"id\": 3, \"missionValue\": 1, \"firstCount\": 0, \"secondCount\": 2}]}"));
            answers.Clear();
            ProgressNotices.ReportChallengeFinished(challenge, answers.Add);
            Until(() => answers.Count > 0, "the report");
            Assert.IsTrue(answers[0] == DownloadResult.Success);
            Assert.AreEqual(new[] { "3@1 0/2" }, announced.ToArray());
            Assert.AreEqual("3@1 0/2", Text(ProgressNotices.TakeMissionChanges().Replacements));
        }

        // Steps 1 to 3 log the player's strength; later steps log nothing; a failure changes no step.
        [TestCase(0, true, 1, true)]
        [TestCase(2, true, 3, true)]
        [TestCase(3, true, 4, false)]
        [TestCase(1, false, 1, false)]
        public void TheTutorialsChallengeAdvancesTheStep(int step, bool answered, int after, bool logged)
        {
            TestAds.Reset();
            TestAnalytics.Forget();
            FlurryPlugin.Init("key", false, "");
            try
            {
                UserManager.CurrentUser.progressLevel = step;
                if (answered)
                    server.SetAnswer("POST", "/users/u-1/progress", StandInAnswer.Ok(""));
                RoundSide player = new RoundSide(new CharacterInformation { characterData = CharacterDatabase.Get()[CharacterType.Fighter3] }, 0, 1234, 0);
                Challenge tutorial = new Challenge(TutorialChallengeManager.TutorialChallengeId, ChallengeStatus.Zero, null, null, null);
                tutorial.Cinematic = new Cinematic(new MatchSetup(player, new RoundSide(new CharacterInformation { characterData = CharacterDatabase.Get()[CharacterType.Fighter3] }, 0, 5, 0), false, false));
                List<DownloadResult> answers = new List<DownloadResult>();
                ProgressNotices.ReportChallengeFinished(tutorial, answers.Add);
                Until(() => answers.Count > 0, "the step");
                Assert.AreEqual(answered, answers[0] == DownloadResult.Success);
                Assert.AreEqual(after, UserManager.CurrentUser.progressLevel);
                Assert.AreEqual(new[] { "POST /users/u-1/progress" }, server.Lines);
                string[] events = TestAds.AnalyticsRecord().Where(line => line.StartsWith("event " + ProgressNotices.TutorialFightEvent)).ToArray();
                Assert.AreEqual(logged ? new[] { "event " + ProgressNotices.TutorialFightEvent + " {strength: 1234}" } : new string[0], events);
                Assert.IsEmpty(announced);
            }
            finally
            {
                TestAds.Reset();
                TestAnalytics.Forget();
            }
        }
    }
}
