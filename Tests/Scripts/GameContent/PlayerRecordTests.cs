using System.Collections.Generic;
using System.Reflection;
using NUnit.Framework;

namespace Nerra.Tests.Scripts.GameContent
{
    // The game data values the records read, kept and put back around each test.
    public class GameDataScope
    {
        readonly List<RankBracket> brackets = CharacterDatabase.RankBrackets;
        readonly int points = CharacterDatabase.PointsPerStep;
        readonly int steps = CharacterDatabase.StepsPerTier;
        readonly int tiers = CharacterDatabase.TiersPerCycle;
        readonly List<int> values = CharacterDatabase.RankValues;
        readonly Dictionary<int, RewardData> rewards = CharacterDatabase.Rewards;
        readonly BeltRank[] belts = CharacterDatabase.Belts;
        readonly List<SpecificMission> missions = CharacterDatabase.SpecificMissions;
        readonly Dictionary<SpecificMission.MissionDificulty, int> valuesA = CharacterDatabase.MissionValuesA;
        readonly Dictionary<SpecificMission.MissionDificulty, int> valuesB = CharacterDatabase.MissionValuesB;
        readonly UserInformation user = UserManager.CurrentUser;
        readonly List<ExtendedTutorialManager.Tips> progress = ExtendedTutorialManager.ShownTips;

        public void Restore()
        {
            CharacterDatabase.RankBrackets = brackets;
            CharacterDatabase.PointsPerStep = points;
            CharacterDatabase.StepsPerTier = steps;
            CharacterDatabase.TiersPerCycle = tiers;
            CharacterDatabase.RankValues = values;
            CharacterDatabase.Rewards = rewards;
            CharacterDatabase.Belts = belts;
            CharacterDatabase.SpecificMissions = missions;
            CharacterDatabase.MissionValuesA = valuesA;
            CharacterDatabase.MissionValuesB = valuesB;
            UserManager.CurrentUser = user;
            ExtendedTutorialManager.ShownTips = progress;
        }

        public static List<RankBracket> Brackets(params int[] thresholds)
        {
            List<RankBracket> list = new List<RankBracket>();
            for (int i = 0; i < thresholds.Length; ++i)
                list.Add(new RankBracket(thresholds[i], i, 0));
            return list;
        }
    }

    [TestFixture]
    public class RankDataTests
    {
        GameDataScope scope;

        [SetUp]
        public void Keep()
        {
            scope = new GameDataScope();
            CharacterDatabase.RankBrackets = GameDataScope.Brackets(0, 100, 300);
            CharacterDatabase.PointsPerStep = 4;
            CharacterDatabase.StepsPerTier = 3;
            CharacterDatabase.TiersPerCycle = 2;
        }

        [TearDown]
        public void Restore()
        {
            scope.Restore();
        }

        [Test]
        public void ANewRecordComputesItsBracketOnTheFirstQueryAlsoAtZero()
        {
            RankData rank = new RankData(0, 0);
            Assert.AreEqual(-1, rank.cachedPoints);
            Assert.IsNull(rank.cachedBracket);
            Assert.AreEqual(0, rank.GetCurrentRank().Threshold);
            Assert.AreEqual(0, rank.cachedPoints);
            Assert.AreEqual(100, rank.GetBracket()[1].Threshold);
            rank.points = 150;
            Assert.AreEqual(100, rank.GetCurrentRank().Threshold, "writing the points is enough");
        }

        [Test]
        public void ASpanOf100InFourSteps()
        {
            RankData rank = new RankData(30, 0);
            Assert.AreEqual(100, rank.GetRankSpan());
            Assert.AreEqual(25, rank.GetPointsPerStep());
            Assert.AreEqual(30, rank.GetPointsIntoRank());
            Assert.AreEqual(5, rank.GetPointsIntoStep());
            int stepBase = rank.GetCurrentRank().GetStepValue();
            Assert.AreEqual(stepBase + 3 - 3 + 1, rank.GetStepNumber());

            // delta, result, step number after, pending steps after
            int[,] moves = { { 20, 1, 2, 1 }, { 10, 0, 2, 1 }, { 70, 2, 4, 3 } };
            for (int i = 0; i < moves.GetLength(0); ++i)
            {
                Assert.AreEqual(moves[i, 1], rank.AddPoints(moves[i, 0]), "result of move " + i);
                Assert.AreEqual(moves[i, 2], rank.GetStepNumber(), "step of move " + i);
                Assert.AreEqual(moves[i, 3], rank.pendingSteps, "pending of move " + i);
            }
            Assert.AreEqual(130, rank.points);
            Assert.AreEqual(100, rank.GetCurrentRank().Threshold);
        }

        [TestCase(19, 0)]
        [TestCase(20, 1)]
        [TestCase(-5, 0)]
        [TestCase(-31, 0)]
        [TestCase(69, 1)]
        [TestCase(70, 2)]
        public void StepAndRankBoundaries(int delta, int expected)
        {
            Assert.AreEqual(expected, new RankData(30, 0).AddPoints(delta));
        }

        [Test]
        public void NegativePointsCanLowerThePendingSteps()
        {
            RankData rank = new RankData(80, 5);
            rank.AddPoints(-60);
            Assert.AreEqual(5 - 3, rank.pendingSteps);
        }

        [Test]
        public void MoreStepsThanPointsGiveOneStepOfTheWholeSpan()
        {
            CharacterDatabase.PointsPerStep = 1337;
            RankData rank = new RankData(30, 0);
            Assert.AreEqual(100, rank.GetPointsPerStep());
            Assert.AreEqual(30, rank.GetPointsIntoStep());
        }

        [Test]
        public void ConsumingAPendingStepStopsAtZero()
        {
            RankData rank = new RankData(0, 1);
            rank.ConsumePendingStep();
            Assert.AreEqual(0, rank.pendingSteps);
            rank.ConsumePendingStep();
            Assert.AreEqual(0, rank.pendingSteps);
            rank.AddPendingStep();
            rank.AddPendingStep();
            Assert.AreEqual(2, rank.pendingSteps);
        }

        [TestCase(0)]
        [TestCase(-3)]
        public void StepsPerRankBelowOneCountAsOne(int stepsPerRank)
        {
            CharacterDatabase.PointsPerStep = stepsPerRank;
            CharacterDatabase.Belts = new[] { new BeltRank(default(NerraEngine.Color32), "a") };
            RankData rank = new RankData(30, 0);
            Assert.AreEqual(100, rank.GetPointsPerStep());
            Assert.AreEqual(30, rank.GetPointsIntoStep());
            Assert.AreEqual("a", rank.GetStepTitle());
        }

        [Test]
        public void ABracketOfOneThresholdHasNoSteps()
        {
            CharacterDatabase.RankBrackets = GameDataScope.Brackets(100, 100, 300);
            RankData rank = new RankData(50, 0);
            Assert.AreEqual(0, rank.GetRankSpan());
            Assert.AreEqual(0, rank.GetPointsPerStep());
            Assert.AreEqual(0, rank.GetPointsIntoStep());
            Assert.AreEqual(rank.GetCurrentRank().GetStepValue() + 3 - 0 + 1, rank.GetStepNumber(), "no steps left");
            Assert.AreEqual(1, rank.AddPoints(1), "below the bracket, within no step");
        }

        [Test]
        public void PastTheListWithoutTiersTheLastBracketIsBothAndHasNoSteps()
        {
            CharacterDatabase.TiersPerCycle = 0;
            RankData rank = new RankData(400, 0);
            Assert.AreEqual(0, rank.GetRankSpan());
            Assert.AreEqual(0, rank.GetPointsIntoStep());
            Assert.AreEqual(rank.GetCurrentRank().GetStepValue() + 4, rank.GetStepNumber());
        }

        [Test]
        public void StepTitlesGoRoundTheBeltsAndAreEmptyWithoutThem()
        {
            CharacterDatabase.Belts = new[]
            {
                new BeltRank(default(NerraEngine.Color32), "a"), new BeltRank(default(NerraEngine.Color32), "b"),
                new BeltRank(default(NerraEngine.Color32), "c"),
            };
            CharacterDatabase.PointsPerStep = 1;
            // step base 0 + 3 - ceil((100 - p) / 100) + 1: 3 below 100 points into the rank
            Assert.AreEqual("a", new RankData(30, 0).GetStepTitle());
            CharacterDatabase.Belts = new BeltRank[0];
            Assert.AreEqual("", new RankData(30, 0).GetStepTitle());
        }

        [Test]
        public void ANegativeStepNumberStillNamesABelt()
        {
            CharacterDatabase.Belts = new[] { new BeltRank(default(NerraEngine.Color32), "a"), new BeltRank(default(NerraEngine.Color32), "b") };
            CharacterDatabase.PointsPerStep = 1;
            CharacterDatabase.RankBrackets = GameDataScope.Brackets(1000, 1100, 1300);
            RankData rank = new RankData(0, 0);
            Assert.Less(rank.GetStepNumber(), 0);
            Assert.Contains(rank.GetStepTitle(), new[] { "a", "b" });
        }
    }

    [TestFixture]
    public class PlayerRecordTests
    {
        GameDataScope scope;

        [SetUp]
        public void Keep()
        {
            scope = new GameDataScope();
        }

        [TearDown]
        public void Restore()
        {
            scope.Restore();
        }

        static UserInformation User(int coins, int progressLevel)
        {
            return new UserInformation("id", "social", "fallback", coins, new List<CharacterInformation>(),
                new GameStatsProfile(0, 0, 0, null), new RankData(0, 0), progressLevel, null, false);
        }

        // A character with levels 1 to 3 in slots 0 and 1, level 1 in slot 2 and an outfit of level 1.
        static CharacterData Fighter()
        {
            CharacterData data = new CharacterData();
            data.Gears = new List<GearData>();
            int[,] items = { { 0, 3, 1, 0 }, { 1, 0, 1, 500 }, { 4, 0, 2, 900 }, { 7, 0, 3, 1500 }, { 2, 1, 1, 300 },
                { 5, 1, 2, 700 }, { 8, 1, 3, 1100 }, { 3, 2, 1, 800 } };
            for (int i = 0; i < items.GetLength(0); ++i)
            {
                GearData gear = new GearData(items[i, 0], "g" + items[i, 0], "i");
                gear.Offer = new GearOffer(items[i, 0], (GearType)items[i, 1], items[i, 3], 10 * items[i, 0], items[i, 2]);
                data.Gears.Add(gear);
            }
            data.Gears.Add(new GearData(6, "no offer", "i"));
            return data;
        }

        static CharacterInformation Character(params int[] owned)
        {
            CharacterInformation character = new CharacterInformation();
            character.characterData = Fighter();
            character.levelEntry = new CharacterLevel(1, 100, 40);
            foreach (int id in owned)
                character.ownedGear.Add(new Gear(id, character.characterData));
            return character;
        }

        [Test]
        public void TheConstructorReplacesTheShownTips()
        {
            List<ExtendedTutorialManager.Tips> progress = new List<ExtendedTutorialManager.Tips>
                { ExtendedTutorialManager.Tips.OtherCharacter, ExtendedTutorialManager.Tips.GearShop };
            List<CharacterInformation> characters = new List<CharacterInformation>();
            GameStatsProfile stats = new GameStatsProfile(1, 2, 3, null);
            RankData rank = new RankData(7, 0);
            UserInformation user = new UserInformation("a", "b", "c", 4, characters, stats, rank, 8, progress, true);
            Assert.AreSame(progress, ExtendedTutorialManager.ShownTips);
            Assert.AreEqual(new object[] { "a", "b", "c", 4, 8, true }, new object[] { user.Id, user.SocialId, user.FallbackName,
                user.Coins, user.ProgressLevel, user.Flag });
            Assert.AreSame(characters, user.Characters);
            Assert.AreSame(stats, user.Stats);
            Assert.AreSame(rank, user.Rank);
            Assert.AreEqual(0, user.reserved);
        }

        [TestCase(null, "social")]
        [TestCase("", "social")]
        [TestCase("other", "other")]
        public void SetSocialIdIfNotEmpty(string text, string expected)
        {
            UserInformation user = User(0, 0);
            user.SetSocialIdIfNotEmpty(text);
            Assert.AreEqual(expected, user.socialId);
        }

        [Test]
        public void AddCharacterWorksOnTheCurrentUser()
        {
            UserInformation current = User(0, 0);
            UserInformation other = User(0, 0);
            UserManager.CurrentUser = current;
            CharacterInformation character = new CharacterInformation();
            other.AddCharacter(character);
            Assert.AreEqual(0, other.characters.Count);
            Assert.AreEqual(0, other.progressLevel);
            Assert.AreSame(character, current.characters[0]);
            Assert.AreEqual(1, current.progressLevel);
            current.progressLevel = 4;
            current.AddCharacter(new CharacterInformation());
            Assert.AreEqual(4, current.progressLevel);
        }

        [TestCase(-1, null, true)]
        [TestCase(0, null, true)]
        [TestCase(1, null, false)]
        [TestCase(3, 3, true)]
        [TestCase(4, 3, false)]
        public void ProgressIsBelowTheLimitUpToTheCount(int progressLevel, object count, bool expected)
        {
            if (count != null)
            {
                CharacterDatabase.Rewards = new Dictionary<int, RewardData>();
                for (int i = 0; i < (int)count; ++i)
                    CharacterDatabase.Rewards.Add(i + 1, new RewardData(0, 0, 0));
            }
            else
            {
                CharacterDatabase.Rewards = null;
            }
            Assert.AreEqual(expected, User(0, progressLevel).IsProgressBelowLimit());
        }

        [TestCase(99, 1)]
        [TestCase(100, 2)]
        [TestCase(5000, 3)]
        [TestCase(-1, 0)]
        public void CountReachedThresholds(int points, int expected)
        {
            CharacterDatabase.RankValues = new List<int> { 0, 100, 250 };
            UserInformation user = User(0, 0);
            user.rank.points = points;
            Assert.AreEqual(expected, user.CountReachedThresholds());
            CharacterDatabase.RankValues = null;
            Assert.AreEqual(0, user.CountReachedThresholds());
        }

        [Test]
        public void EquippedGearInSlotOrderWithNulls()
        {
            CharacterInformation first = Character();
            CharacterInformation second = Character();
            Gear a = new Gear(1, first.characterData);
            Gear b = new Gear(2, first.characterData);
            Gear c = new Gear(0, second.characterData);
            first.SetGearSlot1(a);
            first.SetGearSlot0(null);
            first.SetGearSlot2(b);
            second.SetGearSlot3(c);
            UserInformation user = User(0, 0);
            user.characters.Add(first);
            user.characters.Add(second);
            CollectionAssert.AreEqual(new[] { a, null, b, c }, user.GetAllEquippedGear());
        }

        [Test]
        public void SlotsAnswerNullWhenEmptyAndASecondSetReplaces()
        {
            CharacterInformation character = Character();
            Assert.IsNull(character.GetGearSlot0());
            Assert.IsNull(character.GetGearSlot3());
            Gear first = new Gear(1, character.characterData);
            Gear second = new Gear(4, character.characterData);
            character.SetGearSlot2(first);
            character.SetGearSlot2(second);
            Assert.AreEqual(1, character.gear.Count);
            Assert.AreSame(second, character.GetGearSlot2());
            Assert.AreSame(second, character.gear[GearType.Feet]);
            character.SetGearSlot1(null);
            Assert.IsTrue(character.gear.ContainsKey(GearType.Hands));
            Assert.IsNull(character.GetGearSlot1());
        }

        [Test]
        public void TotalPowerLeavesOutSlot3AndEmptySlots()
        {
            CharacterInformation character = Character();
            character.SetGearSlot3(new Gear(0, character.characterData));
            character.gear[GearType.Outfit].Data.Offer.Bonus = 7;
            Assert.AreEqual(40, character.GetTotalPower(), "slot 3 only");
            character.SetGearSlot0(new Gear(4, character.characterData));
            character.SetGearSlot1(null);
            character.SetGearSlot2(new Gear(6, character.characterData));
            Assert.AreEqual(40 + 40, character.GetTotalPower(), "item 4's bonus; no offer gives none");
        }

        // Owned ids, coins, expected. Next prices with nothing owned: slot 0 500, slot 1 300, slot 2 800.
        [TestCase(new int[0], 300, true)]
        [TestCase(new int[0], 299, false)]
        [TestCase(new[] { 2 }, 499, false)]
        [TestCase(new[] { 2 }, 500, true)]
        [TestCase(new[] { 2, 5, 1 }, 799, false)]
        [TestCase(new[] { 2, 5, 1 }, 800, true)]
        [TestCase(new[] { 2, 5, 1, 3 }, 899, false)]
        [TestCase(new[] { 2, 5, 1, 3 }, 900, true)]
        [TestCase(new[] { 2, 5, 1, 3, 4 }, 1100, true)]
        [TestCase(new[] { 2, 5, 8, 1, 4, 7, 3 }, 2147483646, false)]
        [TestCase(new[] { 2, 5, 8, 1, 4, 7, 3 }, 2147483647, true)]
        [TestCase(new[] { 0 }, 300, true)]
        [TestCase(new[] { 0, 6, 9 }, 299, false)]
        public void CanAffordGearUpgrade(int[] owned, int coins, bool expected)
        {
            Assert.AreEqual(expected, User(coins, 0).CanAffordGearUpgrade(Character(owned)));
        }

        [Test]
        public void OwnedSlot3GearTakesNoPart()
        {
            CharacterInformation character = Character(0);
            character.characterData.Gears[0].Offer.ModelNumber = 1;
            character.characterData.Gears.Add(new GearData(9, "outfit 2", "i"));
            character.characterData.Gears[9].Offer = new GearOffer(9, GearType.Outfit, 1, 0, 2);
            Assert.IsFalse(User(299, 0).CanAffordGearUpgrade(character), "the slot-3 level 2 item costs 1 but counts not");
        }

        [Test]
        public void IntPairAndEmptyRecord()
        {
            IntPair pair = new IntPair(3, 4);
            Assert.AreEqual(new[] { 3, 4 }, new[] { pair.first, pair.second });
            EmptyRecord empty = new EmptyRecord();
            Assert.IsNull(empty.first);
        }

        [Test]
        public void GameStatsWithoutCountsHoldTheThreeStylesAtZero()
        {
            GameStatsProfile stats = new GameStatsProfile(4, 5, 6, null);
            CollectionAssert.AreEqual(new[] { RockPaperScissors.Style1, RockPaperScissors.Style2, RockPaperScissors.Style3 },
                new List<RockPaperScissors>(stats.countsByKind.Keys));
            CollectionAssert.AreEqual(new[] { 0, 0, 0 }, new List<int>(stats.StyleCounts.Values));
            Assert.AreEqual(new[] { 4, 5, 6 }, new[] { stats.FirstCount, stats.SecondCount, stats.ThirdCount });
            Dictionary<RockPaperScissors, int> given = new Dictionary<RockPaperScissors, int>();
            Assert.AreSame(given, new GameStatsProfile(0, 0, 0, given).countsByKind);
        }
    }

    [TestFixture]
    public class ActiveMissionTests
    {
        GameDataScope scope;

        [SetUp]
        public void Keep()
        {
            scope = new GameDataScope();
            CharacterDatabase.SpecificMissions = new List<SpecificMission>
            {
                new SpecificMission(4, "first", null), new SpecificMission(5, "other", null), new SpecificMission(4, "last", null),
            };
            CharacterDatabase.MissionValuesA = new Dictionary<SpecificMission.MissionDificulty, int>
                { { SpecificMission.MissionDificulty.Easy, 10 }, { SpecificMission.MissionDificulty.Hard, 30 } };
            CharacterDatabase.MissionValuesB = new Dictionary<SpecificMission.MissionDificulty, int>
                { { SpecificMission.MissionDificulty.Easy, 1 }, { SpecificMission.MissionDificulty.Hard, 3 } };
        }

        [TearDown]
        public void Restore()
        {
            scope.Restore();
        }

        [Test]
        public void TheLastMissionOfTheIdWithValuesBThenA()
        {
            ActiveMission mission = new ActiveMission(4, SpecificMission.MissionDificulty.Hard, 2, 5);
            Assert.AreSame(CharacterDatabase.SpecificMissions[2], mission.mission);
            Assert.AreEqual(3, mission.difficultyValue1);
            Assert.AreEqual(30, mission.difficultyValue2);
            Assert.AreEqual("4", mission.GetIdText());
            Assert.AreEqual(2, mission.progress);
            mission.Complete();
            Assert.AreEqual(5, mission.progress);
            Assert.IsTrue(mission.IsAvailable());
            Assert.IsNotEmpty(mission.GetKindText());
        }

        [Test]
        public void AnIdNoMissionHas()
        {
            ActiveMission mission = new ActiveMission(9, SpecificMission.MissionDificulty.Normal, 0, 5);
            Assert.IsNull(mission.mission);
            Assert.AreEqual("", mission.GetIdText());
            Assert.AreEqual(0, mission.difficultyValue1);
            Assert.AreEqual(0, mission.difficultyValue2);
            Assert.AreEqual(SpecificMission.MissionDificulty.Normal, mission.difficulty);
        }

        [Test]
        public void MissionsSortByDifficulty()
        {
            List<ActiveMission> missions = new List<ActiveMission>
            {
                new ActiveMission(4, SpecificMission.MissionDificulty.Hard, 0, 5),
                new ActiveMission(9, SpecificMission.MissionDificulty.Normal, 0, 5),
                new ActiveMission(5, SpecificMission.MissionDificulty.Easy, 0, 5),
            };
            missions.Sort();
            Assert.AreEqual(new[] { "5", "", "4" }, missions.ConvertAll(m => m.GetIdText()).ToArray());
        }
    }

    [TestFixture]
    public class ChallengeAndEventRecordTests
    {
        [Test]
        public void ChallengeEntryAndTriple()
        {
            ChallengeEntry entry = new ChallengeEntry(1, 2, true);
            Assert.AreEqual(new object[] { 1, 2, true }, new object[] { entry.FirstValue, entry.SecondValue, entry.Flag });
            IntTriple triple = new IntTriple(7, 8, 9);
            Assert.AreEqual(new[] { 7, 8, 9 }, new[] { triple.First, triple.Second, triple.Third });
        }

        [Test]
        public void FiftyTwoDistinctEventNames()
        {
            FieldInfo[] fields = typeof(AnalyticsEvents).GetFields(BindingFlags.Public | BindingFlags.Static);
            List<string> names = new List<string>();
            foreach (FieldInfo field in fields)
            {
                if (field.IsLiteral && field.FieldType == typeof(string) && !field.Name.StartsWith("Bucket"))
                    names.Add((string)field.GetRawConstantValue());
            }
            Assert.AreEqual(52, names.Count);
            Assert.AreEqual(52, new HashSet<string>(names).Count);
            Assert.AreEqual(AnalyticsEvents.ScreenTitleShown, names[0]);
            Assert.Contains(AnalyticsEvents.NotificationPrompt, names);
            Assert.AreEqual(AnalyticsEvents.ServerError, names[43]);
            Assert.AreEqual(AnalyticsEvents.LevelUp, names[49]);
            Assert.AreEqual(AnalyticsEvents.FirstRun, names[50]);
            Assert.AreEqual(AnalyticsEvents.CharacterObtained, names[51]);
        }

        [Test]
        public void TenThresholdsLargestFirst()
        {
            int[] thresholds = AnalyticsEvents.bucketThresholds;
            Assert.AreEqual(10, thresholds.Length);
            for (int i = 1; i < thresholds.Length; ++i)
                Assert.Greater(thresholds[i - 1], thresholds[i]);
        }

        [TestCase(1001, "1000+")]
        [TestCase(1000, "500-1000")]
        [TestCase(501, "500-1000")]
        [TestCase(500, "200-500")]
        [TestCase(3, "2-5")]
        [TestCase(2, "1-2")]
        [TestCase(1, "")]
        [TestCase(0, "")]
        [TestCase(-7, "")]
        [TestCase(int.MaxValue, "1000+")]
        public void BucketLabels(int value, string expected)
        {
            Assert.AreEqual(expected, AnalyticsEvents.BucketLabel(value));
        }
    }
}
