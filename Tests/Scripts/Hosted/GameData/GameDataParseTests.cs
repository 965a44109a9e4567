using System;
using System.Collections.Generic;
using System.Linq;
using NUnit.Framework;

namespace Nerra.Tests.Scripts.Hosted.GameData
{
    // The game data parse into CharacterDatabase and the character records, over the fixture and edits of it.
    [TestFixture]
    public class GameDataParseTests
    {
        GameDataSnapshot snapshot;

        [SetUp]
        public void Keep()
        {
            snapshot = new GameDataSnapshot();
            Prime();
        }

        // Values that no fixture writes, so that a step that wrote before its refusal shows.
        static void Prime()
        {
            RoundCounts(91, 92, 93, 94, 95, 96);
            CharacterDatabase.PointsPerStep = 77;
            CharacterDatabase.StepsPerTier = 78;
            CharacterDatabase.TiersPerCycle = 79;
            CharacterDatabase.RankBrackets = new List<RankBracket> { new RankBracket(5, 0, 0), new RankBracket(8, 1, 0) };
            CharacterDatabase.RankValues = new List<int> { 1 };
            CharacterDatabase.BallGameValue = -1;
            CharacterDatabase.LowestGearPrice = int.MaxValue;
            CharacterDatabase.Rewards = new Dictionary<int, RewardData> { { 99, new RewardData(1, 1, 1) } };
            CharacterDatabase.MissionValuesA = null;
            CharacterDatabase.SpecificMissions.Clear();
        }

        static void RoundCounts(int maxSide, int minSide, int maxMove, int minMove, int maxMoves, int minMoves)
        {
            CharacterDatabase.MaxHitsPerSide = maxSide;
            CharacterDatabase.MinHitsPerSide = minSide;
            CharacterDatabase.MaxHitsPerMove = maxMove;
            CharacterDatabase.MinHitsPerMove = minMove;
            CharacterDatabase.MaxMovesPerSide = maxMoves;
            CharacterDatabase.MinMovesPerSide = minMoves;
        }

        [TearDown]
        public void PutBack()
        {
            snapshot.Dispose();
        }

        static DownloadResult Parse(Dictionary<string, object> d)
        {
            return ServerAnswers.Parse(d, t => DataParser.ParseGameData(DataParser.ToObject(t)));
        }

        static string Levels()
        {
            return string.Join(" ", CharacterDatabase.CharacterLevels.Select(l => "(" + l.Level + ", " + l.Threshold + ", " +
                l.Amount + ")").ToArray());
        }

        [Test]
        public void TheFixtureFillsEveryTableInOrder()
        {
            Dictionary<string, object> d = ServerAnswers.Object("game-data");
            Assert.That(Parse(d) == DownloadResult.Success);
            Assert.That(CharacterDatabase.ServerSwitch, Is.EqualTo(7));
            Assert.That(DataParser.IsGameDataLoaded(), Is.True);
            Assert.That(ChallengeCategory.First.Limit, Is.EqualTo(3));
            Assert.That(ChallengeCategory.Second.Limit, Is.EqualTo(5));
            Assert.That(CharacterDatabase.ServerPairValue.First, Is.EqualTo(11));
            Assert.That(CharacterDatabase.ServerPairValue.Second, Is.EqualTo(12));
            Assert.That(CharacterDatabase.DelaySecondsA, Is.EqualTo(30.0f));
            Assert.That(CharacterDatabase.DelaySecondsB, Is.EqualTo(60.0f));
            Assert.That(Levels(), Is.EqualTo("(0, 100, 0) (1, 300, 5) (2, 2147483647, 7)"));
            Dictionary<CharacterType, CharacterData> characters = CharacterDatabase.Get();
            Assert.That(characters[CharacterType.Fighter2].Style, Is.SameAs(CharacterDatabase.GetStyles()[RockPaperScissors.Style2]));
            Assert.That(characters[CharacterType.Fighter4].Style, Is.SameAs(CharacterDatabase.GetStyles()[RockPaperScissors.Style1]),
                "a style entry's extra key is ignored");
            // One new offer per character on the item of that id.
            List<GearOffer> offers = characters.Values.Select(c => c.FindGear(4).Offer).ToList();
            Assert.That(offers.Distinct().Count(), Is.EqualTo(6));
            foreach (GearOffer offer in offers)
            {
                Assert.That(new[] { offer.GearId, (int)offer.Slot, offer.Price, offer.Bonus, offer.ModelNumber },
                    Is.EqualTo(new[] { 4, 1, 120, 6, 1 }));
            }
            Assert.That(CharacterDatabase.LowestGearPrice, Is.EqualTo(120));
            Assert.That(new[] { CharacterDatabase.MaxHitsPerSide, CharacterDatabase.MinHitsPerSide, CharacterDatabase.MaxHitsPerMove,
                CharacterDatabase.MinHitsPerMove, CharacterDatabase.MaxMovesPerSide, CharacterDatabase.MinMovesPerSide },
                Is.EqualTo(new[] { 6, 3, 3, 1, 3, 2 }));
            Assert.That(CharacterDatabase.MissionValuesA[SpecificMission.MissionDificulty.Normal], Is.EqualTo(20));
            Assert.That(CharacterDatabase.MissionValuesB[SpecificMission.MissionDificulty.Hard], Is.EqualTo(300));
            string name = CharacterDatabase.Get()[CharacterType.Fighter2].DisplayName;
            Assert.That(CharacterDatabase.SpecificMissions.Select(m => m.Id + " " + m.Text).ToArray(),
                Is.EqualTo(new[] { "1 Win with " + name, "2 Block five hits" }));
            Assert.That(CharacterDatabase.SpecificMissions[1].Difficulties[SpecificMission.MissionDificulty.Easy], Is.EqualTo(4));
            Assert.That(CharacterDatabase.BallGameValue, Is.EqualTo(9));
            Assert.That(CharacterDatabase.RankBrackets.Select(b => b.Threshold + "/" + b.Tier + "/" + b.Cycle).ToArray(),
                Is.EqualTo(new[] { "0/0/0", "100/1/0", "300/2/0" }));
            Assert.That(CharacterDatabase.RankValues, Is.EqualTo(new[] { 50, 150 }));
            Assert.That(new[] { CharacterDatabase.PointsPerStep, CharacterDatabase.StepsPerTier, CharacterDatabase.TiersPerCycle },
                Is.EqualTo(new[] { 10, 3, 2 }));
            RewardData second = CharacterDatabase.Rewards[2];
            Assert.That(new[] { second.firstValue, second.secondValue, second.thirdValue }, Is.EqualTo(new[] { 5, 4, 6 }),
                "the constructor's (a, b, c) order");
        }

        // An edit of the fixture and what the store shows afterwards.
        public sealed class Edit
        {
            public string Name;
            public Action<Dictionary<string, object>> Apply;
            public bool Fails;
            public Func<string> Show;
            // Null: what Show gave before the parse.
            public string Expected;

            public override string ToString()
            {
                return Name;
            }
        }

        static List<object> Ints(params long[] values)
        {
            return values.Cast<object>().ToList();
        }

        static Dictionary<string, object> Offer(long id, long price)
        {
            return new Dictionary<string, object> { { "id", id }, { "slot", 0L }, { "bonus", 1L }, { "price", price }, { "model", 2L } };
        }

        static IEnumerable<Edit> Edits()
        {
            yield return new Edit
            {
                Name = "an amount list one short fails at the open level, the two first levels stay",
                Apply = d => d["levelAmounts"] = Ints(5), Fails = true, Show = Levels,
                Expected = "(0, 100, 0) (1, 300, 5)",
            };
            yield return new Edit
            {
                Name = "no thresholds and no amounts give the open level alone",
                Apply = d => { d["levelThresholds"] = Ints(); d["levelAmounts"] = Ints(); }, Show = Levels,
                Expected = "(0, 2147483647, 0)",
            };
            yield return new Edit
            {
                Name = "gear prices only lower the lowest price",
                Apply = d => d["gear"] = new List<object> { Offer(1, 500), Offer(4, 120), Offer(7, 300) },
                Show = () => CharacterDatabase.LowestGearPrice.ToString(), Expected = "120",
            };
            yield return new Edit
            {
                Name = "a gear id that the characters lack fails after the earlier offers",
                Apply = d => d["gear"] = new List<object> { Offer(2, 40), Offer(42, 30) }, Fails = true,
                Show = () => OfferPrice(CharacterType.Fighter6, 2) + " " + CharacterDatabase.LowestGearPrice,
                Expected = "40 30",
            };
            yield return new Edit
            {
                Name = "reward names 3 and x give entries 3 and 0",
                Apply = d => d["rewards"] = ServerAnswers.Tree(
                    "{\"table\": {\"3\": {\"value1\": 1, \"value2\": 2, \"value3\": 3}, \"x\": {\"value1\": 4, \"value2\": 5, \"value3\": 6}}}"),
                Show = () => string.Join(",", CharacterDatabase.Rewards.Keys.Select(k => k.ToString()).ToArray()), Expected = "3,0",
            };
            yield return new Edit
            {
                Name = "reward names x and y both read as 0: the second fails",
                Apply = d => d["rewards"] = ServerAnswers.Tree(
                    "{\"table\": {\"x\": {\"value1\": 1, \"value2\": 2, \"value3\": 3}, \"y\": {\"value1\": 4, \"value2\": 5, \"value3\": 6}}}"),
                Fails = true, Show = () => CharacterDatabase.Rewards.Count.ToString(), Expected = "1",
            };
            yield return new Edit
            {
                Name = "a difficulty name that does not read fails",
                Apply = d => d["difficulty2"] = ServerAnswers.Tree("{\"1\": 1, \"two\": 2}"), Fails = true,
                Show = () => (CharacterDatabase.MissionValuesA == null ? "none" :
                    CharacterDatabase.MissionValuesA[SpecificMission.MissionDificulty.Hard].ToString()) + " " + CharacterDatabase.BallGameValue,
                Expected = "30 -1",
            };
            yield return new Edit
            {
                Name = "two difficulty names of one number fail",
                Apply = d => d["difficulty1"] = ServerAnswers.Tree("{\"1\": 1, \" 1\": 2}"), Fails = true,
                Show = () => CharacterDatabase.MaxMovesPerSide.ToString(), Expected = "3",
            };
            yield return new Edit
            {
                Name = "a style of no entry fails",
                Apply = d => d["styles"] = ServerAnswers.Tree("[{\"character\": 1, \"style\": 4}]"), Fails = true,
                Show = () => CharacterDatabase.CharacterLevels.Count.ToString(), Expected = "3",
            };
            yield return new Edit
            {
                Name = "a character type of no entry fails",
                Apply = d => d["styles"] = ServerAnswers.Tree("[{\"character\": 7, \"style\": 1}]"), Fails = true,
                Show = () => CharacterDatabase.ServerSwitch.ToString(), Expected = "7",
            };
            yield return new Edit
            {
                Name = "a minimum of moves above its maximum is refused before the round is written",
                Apply = d => ServerAnswers.At(d, "round")["roundMin"] = 4L, Fails = true,
                Show = () => CharacterDatabase.MaxHitsPerSide + " " + CharacterDatabase.MinMovesPerSide,

            };
            yield return new Edit
            {
                Name = "a minimum of hits per move above its maximum is refused before the round is written",
                Apply = d => ServerAnswers.At(d, "round")["slotMin"] = 4L, Fails = true,
                Show = () => CharacterDatabase.MaxHitsPerMove + " " + CharacterDatabase.MinHitsPerMove,

            };
            foreach (string key in new[] { "pointsPerStep", "stepsPerTier", "tiersPerCycle" })
            {
                foreach (long value in new[] { 0L, -1L })
                {
                    string k = key;
                    long v = value;
                    yield return new Edit
                    {
                        Name = "a rank table with " + key + " " + value + " is refused before its step writes",
                        Apply = d => ServerAnswers.At(d, "rank")[k] = v, Fails = true,
                        Show = () => Brackets() + " " + CharacterDatabase.PointsPerStep + " " + CharacterDatabase.StepsPerTier +
                                     " " + CharacterDatabase.TiersPerCycle + " " + Values(),
                    };
                }
            }
            yield return new Edit
            {
                Name = "a rank table of one threshold is refused",
                Apply = d => ServerAnswers.At(d, "rank")["thresholds"] = Ints(0), Fails = true,
                Show = () => Brackets() + " " + Values(),
            };
            yield return new Edit
            {
                Name = "a threshold that is no integer fails with the brackets before it in place and the rewards as before",
                Apply = d => ServerAnswers.At(d, "rank")["thresholds"] = ServerAnswers.Tree("[0, 100, 2.5, 400]"), Fails = true,
                Show = () => Brackets() + " " + ChallengeCategory.Second.Limit + " " + Levels() + " " + CharacterDatabase.BallGameValue,
                Expected = "0,100 5 (0, 100, 0) (1, 300, 5) (2, 2147483647, 7) 9",
            };
            yield return new Edit
            {
                Name = "an integer written with a point is a cast failure",
                Apply = d => d["ballGame"] = 2.5, Fails = true,
                Show = () => CharacterDatabase.BallGameValue + " " + Brackets(),
            };
            yield return new Edit
            {
                Name = "a version above 2^31 - 1 reads as its low 32 bits",
                Apply = d => d["version"] = 4294967297L, Show = () => CharacterDatabase.ServerSwitch.ToString(), Expected = "1",
            };
        }

        static string OfferPrice(CharacterType type, int id)
        {
            GearOffer offer = CharacterDatabase.Get()[type].FindGear(id).Offer;
            return offer == null ? "none" : offer.Price.ToString();
        }

        static string Brackets()
        {
            List<RankBracket> brackets = CharacterDatabase.RankBrackets;
            return brackets == null ? "none" : string.Join(",", brackets.Select(b => b.Threshold.ToString()).ToArray());
        }

        static string Values()
        {
            List<int> values = CharacterDatabase.RankValues;
            return values == null ? "none" : string.Join(",", values.Select(v => v.ToString()).ToArray());
        }

        [Test]
        public void TwoParsesHoldEachMissionOnceWithTheSecondTextAndKeepTheLowestPrice()
        {
            Assert.That(Parse(ServerAnswers.Object("game-data")) == DownloadResult.Success);
            Dictionary<string, object> d = ServerAnswers.Object("game-data");
            ServerAnswers.At(d, "missions", 1)["text"] = "Block six hits";
            d["gear"] = new List<object> { Offer(1, 200) };
            Assert.That(Parse(d) == DownloadResult.Success);
            Assert.That(CharacterDatabase.SpecificMissions.Select(m => m.Id + " " + m.Text).ToArray(),
                Is.EqualTo(new[] { "1 Win with " + CharacterDatabase.Get()[CharacterType.Fighter2].DisplayName, "2 Block six hits" }));
            Assert.That(CharacterDatabase.LowestGearPrice, Is.EqualTo(120));
            Assert.That(CharacterDatabase.Get()[CharacterType.Fighter1].FindGear(1).Offer.Price, Is.EqualTo(200));
        }

        [Test]
        public void EveryKeySetMismatchOfTheGameDataFails()
        {
            Dictionary<string, object> fixture = ServerAnswers.Object("game-data");
            List<object[]> objects = new List<object[]>
            {
                new object[0], new object[] { "pair" }, new object[] { "gear", 0 }, new object[] { "round" },
                new object[] { "missions", 0 }, new object[] { "rank" }, new object[] { "rewards" },
                new object[] { "rewards", "table", "1" },
            };
            int cases = 0;
            foreach (object[] path in objects)
            {
                foreach (string key in ServerAnswers.At(fixture, path).Keys.ToList())
                {
                    Dictionary<string, object> missing = ServerAnswers.Copy(fixture);
                    ServerAnswers.At(missing, path).Remove(key);
                    Assert.That(Parse(missing) == DownloadResult.Failed, "without " + key);
                    ++cases;
                }
                Dictionary<string, object> extra = ServerAnswers.Copy(fixture);
                ServerAnswers.At(extra, path)["surplus"] = 1L;
                Assert.That(Parse(extra) == DownloadResult.Failed, "a surplus key at " + string.Join("/", path.Select(p => p.ToString()).ToArray()));
                ++cases;
            }
            Assert.That(cases, Is.EqualTo(18 + 2 + 5 + 6 + 3 + 5 + 1 + 3 + objects.Count));
        }

        [Test]
        public void PlaceholdersOfEachCharacterBecomeItsName()
        {
            string second = CharacterDatabase.Get()[CharacterType.Fighter2].DisplayName;
            string first = CharacterDatabase.Get()[CharacterType.Fighter1].DisplayName;
            Assert.That(DataParser.ReplaceCharacterPlaceholders("{character2} and {character2}, {character1}, {character7}"),
                Is.EqualTo(second + " and " + second + ", " + first + ", {character7}"));
        }

        [TestCaseSource("Edits")]
        public void AnEditedGameDataParsesOrFailsAsTheTablesSay(Edit edit)
        {
            Dictionary<string, object> d = ServerAnswers.Object("game-data");
            edit.Apply(d);
            string before = edit.Show();
            DownloadResult result = Parse(d);
            Assert.That(result == (edit.Fails ? DownloadResult.Failed : DownloadResult.Success), result.ToString());
            Assert.That(edit.Show(), Is.EqualTo(edit.Expected ?? before));
        }
    }
}
