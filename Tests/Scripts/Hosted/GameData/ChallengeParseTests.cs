using System;
using System.Collections.Generic;
using System.Linq;
using System.Text;
using System.Threading;
using Nerra.Tests.Host;
using NUnit.Framework;

namespace Nerra.Tests.Scripts.Hosted.GameData
{
    // Challenges, fights, rewards and missions over the fixtures, on the game data's tables.
    [TestFixture]
    public class ChallengeParseTests : GameDataFixture
    {
        static string Describe(Challenge c)
        {
            return "[" + c.Id + "] " + (int)c.Status + " " + c.Participant.UserId + "/" + c.Participant.DisplayName + "/" +
                   c.Participant.Value + " " + string.Join(",", c.Entries.Select(e => e.FirstValue + ":" + e.SecondValue + ":" +
                   (e.Flag ? "x" : "-")).ToArray()) + " " + c.Category.Name;
        }

        [Test]
        public void ChallengeListsGiveTheChallengesThenTheExtraEntries()
        {
            List<Challenge> challenges = DataParser.ParseChallengeLists(ServerAnswers.Object("user"),
                new[] { DataParser.ChallengeListsKeys, DataParser.UserKeys }, DataParser.ChallengeKeys);
            Assert.That(challenges.Select(Describe).ToArray(), Is.EqualTo(new[]
            {
                "[ch-1] 2 ref-2/ANN/40 1:2:x,3:4:- Rivals",
                "[ch-2] 5 ref-3//0  Rivals",
                "[] -1 ref-9/ZED/0  Rivals",
            }));
            Assert.That(challenges[0].CountMarked(), Is.EqualTo(1));

            Dictionary<string, object> d = ServerAnswers.Object("user");
            d["challenges"] = null;
            d["extra1"] = null;
            d["extra2"] = ServerAnswers.Tree("[{\"player\": \"a\", \"text\": \"b\"}]");
            Assert.That(DataParser.ParseChallengeLists(d, DataParser.UserAnswerKeySets, DataParser.ChallengeKeys).Select(Describe)
                .ToArray(), Is.EqualTo(new[] { "[] -2 a/B/0  Rivals" }));
        }

        static IEnumerable<TestCaseData> BrokenLists()
        {
            yield return new TestCaseData("extra1", "[{\"player\": \"a\", \"text\": \"b\", \"more\": 1}]").SetName("an extra entry with a surplus key");
            yield return new TestCaseData("extra2", "[{\"player\": \"a\"}]").SetName("an extra entry without its text");
            yield return new TestCaseData("challenges", "[{\"challengeId\": \"c\", \"player\": null, \"text\": null, " +
                "\"rounds\": [{\"first\": 1, \"second\": 2}], \"status\": 0, \"value3\": 0}]").SetName("a round without its mark");
            yield return new TestCaseData("challenges", "[{\"challengeId\": \"c\", \"player\": null, \"text\": null, " +
                "\"rounds\": [], \"status\": 0, \"value3\": 0, \"number\": 1}]").SetName("a challenge with the number key of the other set");
            yield return new TestCaseData("challenges", "[7]").SetName("a challenge that is no object");
        }

        [TestCaseSource("BrokenLists")]
        public void ABrokenChallengeListFails(string key, string json)
        {
            Dictionary<string, object> d = ServerAnswers.Object("user");
            d[key] = ServerAnswers.Tree(json);
            Assert.That(ServerAnswers.Parse(d, t => DataParser.ParseChallengeLists(DataParser.ToObject(t), DataParser.UserAnswerKeySets,
                DataParser.ChallengeKeys)) == DownloadResult.Failed);
        }

        [Test]
        public void PlayerEntriesNumbersAndRewards()
        {
            List<Challenge> entries = DataParser.ParsePlayerEntries((List<object>)ServerAnswers.Tree(
                "[{\"player\": \"p\", \"text\": \"Bo\", \"extra\": 1}, {\"text\": \"x\", \"player\": null}]"));
            Assert.That(entries.Select(Describe).ToArray(), Is.EqualTo(new[] { "[] -3 p/BO/0  Rivals", "[] -3 /X/0  Rivals" }));
            string[] log;
            Assert.That(ServerAnswers.Parse("[{\"player\": \"p\"}]", t => DataParser.ParsePlayerEntries(DataParser.ToList(t)), out log)
                == DownloadResult.Failed);

            Dictionary<string, object> numbered = ServerAnswers.At(ServerAnswers.Object("user"), "challenges", 0);
            numbered["number"] = 4294967297L;
            Assert.That(DataParser.ParseChallengeNumber(numbered, null), Is.EqualTo(4294967297.0f));
            Assert.That(Describe(DataParser.ParseChallenge(numbered, DataParser.ChallengeWithNumberKeys)),
                Is.EqualTo("[ch-1] 2 ref-2/ANN/40 1:2:x,3:4:- Rivals"));

            Dictionary<string, object> reward = ServerAnswers.At(ServerAnswers.Object("fight"), "reward");
            RewardData plain = DataParser.ParseReward(reward, false);
            RewardData flagged = DataParser.ParseReward(reward, true);
            Assert.That(new[] { plain.secondValue, plain.firstValue, plain.thirdValue, flagged.thirdValue },
                Is.EqualTo(new[] { 25, 3, 0, 1 }));
        }

        [Test]
        public void ActiveMissionsAreSortedFromTwoEntriesOn()
        {
            List<ActiveMission> three = DataParser.ParseActiveMissions(ServerAnswers.List("missions"));
            Assert.That(three.Select(m => (int)m.Difficulty + "/" + m.Mission.Id + "/" + m.Progress + "/" + m.Goal + "/" +
                m.DifficultyValue1 + "/" + m.DifficultyValue2).ToArray(),
                Is.EqualTo(new[] { "1/1/2/3/100/10", "2/2/1/6/200/20", "3/2/0/4/300/30" }));
            List<ActiveMission> one = DataParser.ParseActiveMissions(ServerAnswers.List("missions").Take(1).ToList());
            Assert.That(one.Select(m => (int)m.Difficulty).ToArray(), Is.EqualTo(new[] { 3 }));
            string[] log;
            Assert.That(ServerAnswers.Parse("[{\"id\": 1, \"missionValue\": 1, \"firstCount\": 0}]",
                t => DataParser.ParseActiveMissions(DataParser.ToList(t)), out log) == DownloadResult.Failed);
        }

        [Test]
        public void AFighterGetsItsCharacterLevelGearAndPoints()
        {
            Dictionary<string, object> fight = ServerAnswers.Object("fight");
            RoundSide a = DataParser.ParseRoundSide(ServerAnswers.At(fight, "fighter1"));
            Assert.That(a.Information.characterData, Is.SameAs(CharacterDatabase.Get()[CharacterType.Fighter1]));
            Assert.That(a.Information.levelEntry.Level, Is.EqualTo(1));
            Assert.That(a.Information.id, Is.Null);
            Assert.That(new[] { a.BasePoints, a.MovePoints, a.SuperPoints, a.TotalPoints }, Is.EqualTo(new[] { 120, 30, 40, 190 }));
            Assert.That(a.Information.gear.OrderBy(e => e.Key).Select(e => e.Key + "=" + e.Value.Id).ToArray(),
                Is.EqualTo(new[] { "Head=1", "Feet=7" }));
            Assert.That(a.Information.GetGearSlot2().Data, Is.SameAs(CharacterDatabase.Get()[CharacterType.Fighter1].FindGear(7)));
            ServerAnswers.At(fight, "fighter1", "character", "gearSlots")["slot1"] = 77L;
            Assert.That(DataParser.ParseRoundSide(ServerAnswers.At(fight, "fighter1")).Information.GetGearSlot1().Data, Is.Null,
                "a gear id the character lacks");
        }

        static string Steps(Cinematic cinematic)
        {
            return string.Join(" ", cinematic.Steps.Select(s => (s.Attacker == cinematic.SideA ? "A" : "B") + (int)s.Flags + "@" +
                s.Hit.Value.ToString("R")).ToArray()) + " wins " + (cinematic.AWins ? "A" : "B") + " in " + cinematic.SceneName;
        }

        static Dictionary<string, object> Fight(long superA, long superB, long baseB, long moveB)
        {
            Dictionary<string, object> fight = ServerAnswers.Object("fight");
            ServerAnswers.At(fight, "fighter1")["superPoints"] = superA;
            Dictionary<string, object> b = ServerAnswers.At(fight, "fighter2");
            b["superPoints"] = superB;
            b["basePoints"] = baseB;
            b["movePoints"] = moveB;
            return fight;
        }

        // The coin is the reseeded generator's first draw; aAhead turns it over.
        static bool Coin(int seed, bool aAhead)
        {
            SafeRandom.Seed(seed);
            bool coin = SafeRandom.Range(0, 2) == 0;
            return aAhead ? !coin : coin;
        }

        [Test]
        public void TheClashGoesToTheStrongerSuperMoveAndTheCoinDecidesEqualOnes()
        {
            // Stronger super move wins whatever the coin.
            Cinematic higherB = DataParser.ParseCinematic(Fight(40, 50, 90, 20));
            Assert.That(higherB.SideA.SuperMoves.Count, Is.EqualTo(0));
            Assert.That(higherB.SideB.SuperMoves.Single().CounterPoints, Is.EqualTo(40.0f));
            Cinematic higherA = DataParser.ParseCinematic(Fight(60, 50, 90, 20));
            Assert.That(higherA.SideB.SuperMoves.Count, Is.EqualTo(0));
            Assert.That(higherA.SideA.SuperMoves.Single().CounterPoints, Is.EqualTo(50.0f));

            // Equal super moves: find a base sum whose coin is set and one whose coin is clear (A ahead).
            int set = -1, clear = -1;
            for (int baseB = 1; baseB < 200 && (set < 0 || clear < 0); ++baseB)
            {
                if (Coin(120 + baseB, true))
                    set = set < 0 ? baseB : set;
                else
                    clear = clear < 0 ? baseB : clear;
            }
            Assert.That(set, Is.GreaterThan(0));
            Assert.That(clear, Is.GreaterThan(0));
            Cinematic toB = DataParser.ParseCinematic(Fight(40, 40, set, 0));
            Assert.That(toB.SideA.SuperMoves.Count, Is.EqualTo(0), "coin set: B takes it");
            Assert.That(toB.SideB.SuperMoves.Single().CounterPoints, Is.EqualTo(40.0f));
            Cinematic toA = DataParser.ParseCinematic(Fight(40, 40, clear, 0));
            Assert.That(toA.SideB.SuperMoves.Count, Is.EqualTo(0), "coin clear: A takes it");

            // B without points never wins the clash.
            Cinematic empty = DataParser.ParseCinematic(Fight(40, 0, 0, 0));
            Assert.That(empty.SideB.TotalPoints, Is.EqualTo(0));
            Assert.That(empty.SideB.SuperMoves.Count, Is.EqualTo(0));
            Assert.That(empty.Steps.Any(step => step.Attacker == empty.SideB), Is.False);
        }

        [Test]
        public void TheSameFightParsesToTheSameStepsAndStartsOnTheCoin()
        {
            string first = Steps(DataParser.ParseCinematic(ServerAnswers.Object("fight")));
            SafeRandom.Range(0, 1000);
            string second = Steps(DataParser.ParseCinematic(ServerAnswers.Object("fight")));
            Assert.That(second, Is.EqualTo(first));
            Cinematic cinematic = DataParser.ParseCinematic(ServerAnswers.Object("fight"));
            Assert.That(cinematic.AWins, Is.True, "A's 190 points are not below B's 160");
        }

        // A worker parses the fight while another thread draws from the shared generator without pause.
        [Test]
        public void AFightParsedBesideAnotherThreadsDrawsGivesTheSameSteps()
        {
            string alone = Steps(DataParser.ParseCinematic(ServerAnswers.Object("fight")));
            int stop = 0;
            long draws = 0;
            Thread drawer = new Thread(() =>
            {
                while (Volatile.Read(ref stop) == 0)
                {
                    SafeRandom.Range(0, 100);
                    Interlocked.Increment(ref draws);
                }
            });
            drawer.Start();
            try
            {
                for (int round = 0; round < 20; ++round)
                {
                    string beside = null;
                    Exception failure = null;
                    ManualResetEvent done = new ManualResetEvent(false);
                    ThreadPooling.RunInBackground(() =>
                    {
                        try
                        {
                            beside = Steps(DataParser.ParseCinematic(ServerAnswers.Object("fight")));
                        }
                        catch (Exception e)
                        {
                            failure = e;
                        }
                        done.Set();
                    });
                    Assert.That(done.WaitOne(TimeSpan.FromMinutes(1)), Is.True);
                    Assert.That(failure, Is.Null);
                    Assert.That(beside, Is.EqualTo(alone), "round " + round);
                }
            }
            finally
            {
                Volatile.Write(ref stop, 1);
                drawer.Join();
            }
            Assert.That(Interlocked.Read(ref draws), Is.GreaterThan(0));
        }

        [Test]
        public void ThePracticeFightUsesTheLevelsGearIdsAndItsFlag()
        {
            Cinematic flagged = DataParser.BuildPracticeCinematic(2, 5, "unused", 1, 2, true);
            Assert.That(flagged.SideA.Information.characterData.Type, Is.EqualTo(CharacterType.Fighter2));
            Assert.That(flagged.SideB.Information.characterData.Type, Is.EqualTo(CharacterType.Fighter5));
            Func<RoundSide, string> gear = side => string.Join(",", side.Information.gear.OrderBy(e => e.Key).Select(e => e.Value.Id
                .ToString()).ToArray());
            Assert.That(gear(flagged.SideA), Is.EqualTo("1001,1002,1003"));
            Assert.That(gear(flagged.SideB), Is.EqualTo("1004,1006,1005"));
            // Each fighter at its own level of the set-up.
            Assert.That(flagged.SideA.Information.levelEntry.Level, Is.EqualTo(1));
            Assert.That(flagged.SideB.Information.levelEntry.Level, Is.EqualTo(2));
            Assert.That(gear(DataParser.BuildPracticeCinematic(1, 1, null, 3, 1, false).SideA), Is.EqualTo("1007,1008,1009"));
            Assert.That(Steps(DataParser.BuildPracticeCinematic(2, 5, "other", 1, 2, true)), Is.EqualTo(Steps(flagged)));
        }

        [Test]
        public void ThePracticeTextCarriesItsFloatsWithAPointInAnyCulture()
        {
            System.Globalization.CultureInfo culture = Thread.CurrentThread.CurrentCulture;
            try
            {
                Thread.CurrentThread.CurrentCulture = new System.Globalization.CultureInfo("de-DE");
                Cinematic cinematic = DataParser.BuildPracticeCinematic(1, 2, "", 1, 1, true);
                Assert.That(cinematic.SideA.TotalPoints, Is.EqualTo(DataParser.PracticeBasePoints + DataParser.PracticeMovePoints +
                    DataParser.PracticeSuperPoints));
                Assert.That(Ratings(DataParser.PracticeFightText(1, 2, 1, 1, true)), Is.EqualTo(new[] { 130.1, 100.1 }));
                Assert.That(Ratings(DataParser.PracticeFightText(1, 2, 1, 1, false)), Is.EqualTo(new[] { 100.1, 130.1 }));
                Assert.That(DataParser.PracticeFightText(1, 2, 1, 1, true), Is.StringContaining(":130.1}"));
            }
            finally
            {
                Thread.CurrentThread.CurrentCulture = culture;
            }
        }

        // The two floats of a practice text, side A's first, as the tree holds them.
        static double[] Ratings(string text)
        {
            Dictionary<string, object> d = (Dictionary<string, object>)JsonCodec.Deserialize(text);
            return new[] { "fighter1", "fighter2" }.Select(f => (double)ServerAnswers.At(d, f, "character", "gearSlots")[
                DataParser.PracticeRatingKey]).ToArray();
        }

        [Test]
        public void EveryKeySetMismatchOfAFightFails()
        {
            Dictionary<string, object> fixture = ServerAnswers.Object("fight");
            int cases = 0;
            foreach (object[] path in new[] { new object[0], new object[] { "fighter1" }, new object[] { "fighter2", "character" } })
            {
                foreach (string key in ServerAnswers.At(fixture, path).Keys.ToList())
                {
                    Dictionary<string, object> d = ServerAnswers.Copy(fixture);
                    ServerAnswers.At(d, path).Remove(key);
                    Assert.That(ServerAnswers.Parse(d, t => DataParser.ParseCinematic(DataParser.ToObject(t))) == DownloadResult.Failed, key);
                    ++cases;
                }
                Dictionary<string, object> extra = ServerAnswers.Copy(fixture);
                ServerAnswers.At(extra, path)["surplus"] = 1L;
                Assert.That(ServerAnswers.Parse(extra, t => DataParser.ParseCinematic(DataParser.ToObject(t))) == DownloadResult.Failed);
                ++cases;
            }
            Assert.That(cases, Is.EqualTo(3 + 4 + 3 + 3));
        }

        // The other objects with key sets: each key taken out, and one key added, fails the parse.
        static IEnumerable<TestCaseData> KeySetObjects()
        {
            Func<object, object> lists = t => DataParser.ParseChallengeLists(DataParser.ToObject(t), DataParser.UserAnswerKeySets,
                DataParser.ChallengeKeys);
            yield return new TestCaseData("stats", new object[0], (Func<object, object>)(t =>
                DataParser.ParseGameStatsProfile(DataParser.ToObject(t))), 6).SetName("statistics");
            yield return new TestCaseData("journey", new object[0], (Func<object, object>)(t =>
                DataParser.ParseJourneyReward(DataParser.ToObject(t))), 3).SetName("journey reward");
            yield return new TestCaseData("missions", new object[] { 1 }, (Func<object, object>)(t =>
                DataParser.ParseActiveMissions(DataParser.ToList(t))), 4).SetName("active mission");
            yield return new TestCaseData("user", new object[] { "challenges", 0 }, lists, 6).SetName("challenge");
            yield return new TestCaseData("user", new object[] { "extra1", 0 }, lists, 2).SetName("extra challenge entry");
            yield return new TestCaseData("user", new object[] { "characters", 1, "owned", 0 }, (Func<object, object>)(t =>
                DataParser.ParseUserInformation(DataParser.ToObject(t), DataParser.UserAnswerKeySets)), 1).SetName("owned gear");
            yield return new TestCaseData("fight", new object[] { "reward" }, (Func<object, object>)(t =>
                DataParser.ParseReward(DataParser.ReadObject(DataParser.ToObject(t), DataParser.RewardObjectKey), false)), 2)
                .SetName("reward object");
        }

        [TestCaseSource("KeySetObjects")]
        public void EveryKeySetMismatchFails(string fixture, object[] path, Func<object, object> parse, int keys)
        {
            object root = JsonCodec.Deserialize(ServerAnswers.Text(fixture));
            Func<object, Dictionary<string, object>> at = tree =>
            {
                object node = tree;
                foreach (object part in path)
                    node = part is int ? ((List<object>)node)[(int)part] : ((Dictionary<string, object>)node)[(string)part];
                return (Dictionary<string, object>)node;
            };
            string[] log;
            Assert.That(ServerAnswers.Parse(JsonCodec.Serialize(root), t => parse(t), out log) == DownloadResult.Success);
            List<string> names = at(root).Keys.ToList();
            Assert.That(names.Count, Is.EqualTo(keys));
            foreach (string key in names.Concat(new[] { "surplus" }))
            {
                object edited = JsonCodec.Deserialize(ServerAnswers.Text(fixture));
                if (key == "surplus")
                    at(edited)[key] = 1L;
                else
                    at(edited).Remove(key);
                Assert.That(ServerAnswers.Parse(JsonCodec.Serialize(edited), t => parse(t), out log) == DownloadResult.Failed, key);
                Assert.That(log.Any(l => l.StartsWith(DataParser.MissingKeyLog) || l.StartsWith(DataParser.ExtraKeyLog)), Is.True, key);
            }
        }

        // Mutated answers, parsed as the answer handlers do, each end with its record or the failure result.
        [Test]
        public void MutatedAnswersEndWithARecordOrTheFailure()
        {
            string[] texts = { "game-data", "user", "fight", "stats", "friends", "journey", "missions" };
            Dictionary<string, Func<object, object>> parses = new Dictionary<string, Func<object, object>>
            {
                { "game-data", t => { DataParser.ParseGameData(DataParser.ToObject(t)); return t; } },
                { "user", t => DataParser.ParseUserInformation(DataParser.ToObject(t), DataParser.UserAnswerKeySets) },
                { "fight", t => DataParser.ParseCinematic(DataParser.ToObject(t)) },
                { "stats", t => DataParser.ParseGameStatsProfile(DataParser.ToObject(t)) },
                { "friends", t => DataParser.ParseFriends(DataParser.ToList(t)) },
                { "journey", t => DataParser.ParseJourneyReward(DataParser.ToObject(t)) ?? new object() },
                { "missions", t => DataParser.ParseActiveMissions(DataParser.ToList(t)) },
            };
            string[] seeds = texts.Select(ServerAnswers.Text).ToArray();
            Random random = new Random(20131218);
            int records = 0, failures = 0;
            TestHost.BeginLogCapture();
            try
            {
                for (int n = 0; n < 1500; ++n)
                {
                    int which = random.Next(texts.Length);
                    string text = Mutate(random, seeds[which]);
                    object record = null;
                    DownloadResult result = DataParser.ParseAnswer(text, DownloadResult.Success, t => record = parses[texts[which]](t));
                    if (result == DownloadResult.Success)
                    {
                        Assert.That(record, Is.Not.Null, text);
                        ++records;
                    }
                    else
                    {
                        Assert.That(result == DownloadResult.Failed, text);
                        ++failures;
                    }
                    // The game data of a mutant must not reach the next one.
                    if (which == 0)
                        DataParser.ParseGameData(ServerAnswers.Object("game-data"));
                }
            }
            finally
            {
                TestHost.EndLogCapture();
            }
            Assert.That(records, Is.GreaterThan(50));
            Assert.That(failures, Is.GreaterThan(500));
        }

        static string Mutate(Random random, string seed)
        {
            const string interesting = "{}[]:,\"0123456789.-e tfnul";
            StringBuilder text = new StringBuilder(seed);
            int edits = 1 + random.Next(3);
            for (int e = 0; e < edits && text.Length > 0; ++e)
            {
                int at = random.Next(text.Length);
                switch (random.Next(4))
                {
                    case 0:
                        text[at] = interesting[random.Next(interesting.Length)];
                        break;
                    case 1:
                        text.Length = at;
                        break;
                    case 2:
                        text.Remove(at, Math.Min(text.Length - at, 1 + random.Next(8)));
                        break;
                    default:
                        // A digit turned into another, which keeps the text JSON and changes a value.
                        for (int i = at; i < text.Length; ++i)
                        {
                            if (char.IsDigit(text[i]))
                            {
                                text[i] = (char)('0' + random.Next(10));
                                break;
                            }
                        }
                        break;
                }
            }
            return text.ToString();
        }
    }
}
