using System;
using System.Collections.Generic;
using NUnit.Framework;

namespace Nerra.Tests.Scripts.GameData
{
    // The strict readers over trees from the JSON codec.
    [TestFixture]
    public class DataParserValueTests
    {
        static Dictionary<string, object> Tree(string json)
        {
            return (Dictionary<string, object>)JsonCodec.Deserialize(json);
        }

        [TestCase("{\"n\": 3}", 3)]
        [TestCase("{\"n\": -7}", -7)]
        [TestCase("{\"n\": 4294967297}", 1)]
        [TestCase("{\"n\": 2147483648}", -2147483648)]
        [TestCase("{\"n\": -4294967296}", 0)]
        public void IntegersAreTheLow32BitsOfALong(string json, int expected)
        {
            Assert.AreEqual(expected, DataParser.ReadInt(Tree(json), "n"));
        }

        [TestCase("{\"n\": 3.0}")]
        [TestCase("{\"n\": \"3\"}")]
        [TestCase("{\"n\": true}")]
        [TestCase("{\"n\": null}")]
        [TestCase("{\"n\": [3]}")]
        public void AnIntegerOfAnotherTypeIsACastFailure(string json)
        {
            Assert.Throws<InvalidCastException>(delegate { DataParser.ReadInt(Tree(json), "n"); });
        }

        [TestCase("{\"n\": 3.0}", 3)]
        [TestCase("{\"n\": 3.99}", 3)]
        [TestCase("{\"n\": -3.99}", -3)]
        [TestCase("{\"n\": 0.5}", 0)]
        public void IntegersWrittenWithAPointTruncateTowardZero(string json, int expected)
        {
            Assert.AreEqual(expected, DataParser.ReadIntFromFloat(Tree(json), "n"));
        }

        [Test]
        public void AFloatKeyThatArrivesAsAnIntegerIsACastFailure()
        {
            Assert.Throws<InvalidCastException>(delegate { DataParser.ReadIntFromFloat(Tree("{\"n\": 3}"), "n"); });
        }

        [TestCase("{\"n\": 3000000000.0}")]
        [TestCase("{\"n\": -3000000000.0}")]
        public void AFloatOutsideTheIntegerRangeRaisesRatherThanWrapping(string json)
        {
            Assert.Throws<OverflowException>(delegate { DataParser.ReadIntFromFloat(Tree(json), "n"); });
        }

        [Test]
        public void FloatsAreReadAsIntegersThenConverted()
        {
            Dictionary<string, object> tree = Tree("{\"a\": 7, \"b\": 4294967303, \"c\": 7.0}");
            Assert.AreEqual(7.0f, DataParser.ReadFloat(tree, "a"));
            Assert.AreEqual(7.0f, DataParser.ReadFloat(tree, "b"), "low 32 bits first");
            Assert.AreEqual(4294967303.0f, DataParser.ReadFloatFromLong(tree, "b"));
            Assert.Throws<InvalidCastException>(delegate { DataParser.ReadFloat(tree, "c"); });
            Assert.Throws<InvalidCastException>(delegate { DataParser.ReadFloatFromLong(tree, "c"); });
        }

        [Test]
        public void StringsObjectsAndListsMayBeNull()
        {
            Dictionary<string, object> tree = Tree("{\"s\": null, \"o\": null, \"l\": null, \"t\": \"x\", \"b\": false}");
            Assert.IsNull(DataParser.ReadString(tree, "s"));
            Assert.IsNull(DataParser.ReadObject(tree, "o"));
            Assert.IsNull(DataParser.ReadList(tree, "l"));
            Assert.AreEqual("x", DataParser.ReadString(tree, "t"));
            Assert.IsFalse(DataParser.ReadBool(tree, "b"));
            Assert.Throws<InvalidCastException>(delegate { DataParser.ReadBool(tree, "s"); });
            Assert.Throws<InvalidCastException>(delegate { DataParser.ReadString(tree, "b"); });
            Assert.Throws<InvalidCastException>(delegate { DataParser.ReadObject(tree, "t"); });
            Assert.Throws<InvalidCastException>(delegate { DataParser.ReadList(tree, "t"); });
            Assert.Throws<KeyNotFoundException>(delegate { DataParser.ReadString(tree, "missing"); });
        }

        [Test]
        public void ContainersReadAsTheTreesOwn()
        {
            Dictionary<string, object> tree = Tree("{\"o\": {\"k\": 1}, \"l\": [1, 2.5, \"x\"]}");
            Assert.AreEqual(1, DataParser.ReadInt(DataParser.ReadObject(tree, "o"), "k"));
            List<object> list = DataParser.ReadList(tree, "l");
            Assert.AreEqual(1, DataParser.ToInt(list[0]));
            Assert.AreEqual(2, DataParser.ToIntFromFloat(list[1]));
            Assert.AreEqual("x", DataParser.ToText(list[2]));
        }

        [Test]
        public void ARepeatedNameIsReadWithItsLastValue()
        {
            Dictionary<string, object> tree = Tree("{\"n\": 1, \"m\": 5, \"n\": 2}");
            Assert.AreEqual(2, tree.Count);
            Assert.AreEqual(2, DataParser.ReadInt(tree, "n"));
        }

        // Outcome: a number, or "format" for a raised format error.
        [TestCase(" 12 ", "12", "12", "12")]
        [TestCase("+3", "3", "3", "3")]
        [TestCase("-4", "-4", "-4", "-4")]
        [TestCase("1x", "format", "0", "format")]
        [TestCase("", "format", "0", "format")]
        [TestCase("1.0", "format", "0", "format")]
        [TestCase("99999999999", "overflow", "0", "overflow")]
        [TestCase(null, "format", "0", "0")]
        public void IntegerKeyParses(string text, string strict, string tolerant, string orZero)
        {
            Assert.AreEqual(strict, Outcome(delegate { return DataParser.ParseKeyStrict(text); }), "strict");
            Assert.AreEqual(tolerant, Outcome(delegate { return DataParser.ParseKeyTolerant(text); }), "tolerant");
            Assert.AreEqual(orZero, Outcome(delegate { return DataParser.ParseKeyOrZero(text); }), "null gives 0");
        }

        delegate int Parse();

        static string Outcome(Parse parse)
        {
            try
            {
                return parse().ToString(System.Globalization.CultureInfo.InvariantCulture);
            }
            catch (FormatException)
            {
                return "format";
            }
            catch (OverflowException)
            {
                return "overflow";
            }
        }
    }

    // The key sets: their counts, order and shared texts.
    [TestFixture]
    public class KeySetTableTests
    {
        static IEnumerable<TestCaseData> Sets()
        {
            yield return new TestCaseData(DataParser.GameDataKeys, 18).SetName("game data");
            yield return new TestCaseData(DataParser.ValuePairKeys, 2).SetName("value pair");
            yield return new TestCaseData(DataParser.CharacterStyleKeys, 2).SetName("character style");
            yield return new TestCaseData(DataParser.GearOfferKeys, 5).SetName("gear offer");
            yield return new TestCaseData(DataParser.RoundParameterKeys, 6).SetName("round parameters");
            yield return new TestCaseData(DataParser.SpecificMissionKeys, 3).SetName("specific mission");
            yield return new TestCaseData(DataParser.RankTableKeys, 5).SetName("rank table");
            yield return new TestCaseData(DataParser.RewardsWrapperKeys, 1).SetName("rewards wrapper");
            yield return new TestCaseData(DataParser.RewardEntryKeys, 3).SetName("reward entry");
            yield return new TestCaseData(DataParser.GameStatisticsKeys, 6).SetName("game statistics");
            yield return new TestCaseData(DataParser.UserKeys, 13).SetName("user");
            yield return new TestCaseData(DataParser.ChallengeListsKeys, 3).SetName("challenge lists");
            yield return new TestCaseData(DataParser.OwnedGearKeys, 1).SetName("owned gear");
            yield return new TestCaseData(DataParser.CharacterEntryKeys, 7).SetName("character entry");
            yield return new TestCaseData(DataParser.ChallengeKeys, 6).SetName("challenge");
            yield return new TestCaseData(DataParser.ChallengeWithNumberKeys, 7).SetName("challenge with number");
            yield return new TestCaseData(DataParser.ExtraChallengeKeys, 2).SetName("extra challenge");
            yield return new TestCaseData(DataParser.ActiveMissionKeys, 4).SetName("active mission");
            yield return new TestCaseData(DataParser.FightSetupKeys, 3).SetName("fight setup");
            yield return new TestCaseData(DataParser.RewardObjectKeys, 2).SetName("reward object");
            yield return new TestCaseData(DataParser.FighterKeys, 4).SetName("fighter");
            yield return new TestCaseData(DataParser.FighterCharacterKeys, 3).SetName("fighter character");
            yield return new TestCaseData(DataParser.JourneyRewardKeys, 3).SetName("journey reward");
            yield return new TestCaseData(DataParser.IdentityKeys, 2).SetName("identity");
        }

        [TestCaseSource("Sets")]
        public void EachSetHasItsCountOfDistinctKeys(string[] keys, int count)
        {
            Assert.AreEqual(count, keys.Length);
            Assert.AreEqual(count, new HashSet<string>(keys).Count);
        }

        // Set, index in it, shared text.
        static IEnumerable<TestCaseData> Shared()
        {
            string id = DataParser.IdKey;
            yield return new TestCaseData(DataParser.GearOfferKeys, 0, id);
            yield return new TestCaseData(DataParser.SpecificMissionKeys, 0, id);
            yield return new TestCaseData(DataParser.OwnedGearKeys, 0, id);
            yield return new TestCaseData(DataParser.CharacterEntryKeys, 0, id);
            yield return new TestCaseData(DataParser.ActiveMissionKeys, 0, id);
            yield return new TestCaseData(DataParser.IdentityKeys, 0, id);
            string reference = DataParser.PlayerReferenceKey;
            yield return new TestCaseData(DataParser.UserKeys, 9, reference);
            yield return new TestCaseData(DataParser.GameStatisticsKeys, 1, reference);
            yield return new TestCaseData(DataParser.ChallengeKeys, 1, reference);
            yield return new TestCaseData(DataParser.ExtraChallengeKeys, 0, reference);
            string text = DataParser.PlayerTextKey;
            yield return new TestCaseData(DataParser.UserKeys, 2, text);
            yield return new TestCaseData(DataParser.GameStatisticsKeys, 4, text);
            yield return new TestCaseData(DataParser.ChallengeKeys, 2, text);
            yield return new TestCaseData(DataParser.ExtraChallengeKeys, 1, text);
            yield return new TestCaseData(DataParser.SpecificMissionKeys, 1, text);
            yield return new TestCaseData(DataParser.RewardEntryKeys, 2, DataParser.ThirdValueKey);
            yield return new TestCaseData(DataParser.UserKeys, 6, DataParser.ThirdValueKey);
            yield return new TestCaseData(DataParser.ChallengeKeys, 5, DataParser.ThirdValueKey);
            yield return new TestCaseData(DataParser.RewardEntryKeys, 1, DataParser.SecondValueKey);
            yield return new TestCaseData(DataParser.CharacterEntryKeys, 2, DataParser.SecondValueKey);
            yield return new TestCaseData(DataParser.CharacterEntryKeys, 1, DataParser.CharacterTypeKey);
            yield return new TestCaseData(DataParser.FighterCharacterKeys, 1, DataParser.CharacterTypeKey);
            yield return new TestCaseData(DataParser.CharacterEntryKeys, 3, DataParser.LevelNumberKey);
            yield return new TestCaseData(DataParser.FighterCharacterKeys, 2, DataParser.LevelNumberKey);
            yield return new TestCaseData(DataParser.GameDataKeys, 11, DataParser.MissionListKey);
            yield return new TestCaseData(DataParser.UserKeys, 7, DataParser.MissionListKey);
            yield return new TestCaseData(DataParser.UserKeys, 1, DataParser.UserNameKey);
            yield return new TestCaseData(DataParser.UserKeys, 0, DataParser.PlayerIdKey);
        }

        [TestCaseSource("Shared")]
        public void SharedRolesShareOneText(string[] keys, int index, string text)
        {
            Assert.AreEqual(text, keys[index]);
        }

        [Test]
        public void TheChallengeWithNumberIsTheChallengeThenTheNumber()
        {
            CollectionAssert.AreEqual(DataParser.ChallengeKeys, new List<string>(DataParser.ChallengeWithNumberKeys).GetRange(0, 6));
            Assert.AreEqual(DataParser.NumberKey, DataParser.ChallengeWithNumberKeys[6]);
        }

        [Test]
        public void AUserAnswerIsTheUserThenTheChallengeLists()
        {
            List<string> all = new List<string>();
            foreach (string[] set in DataParser.UserAnswerKeySets)
                all.AddRange(set);
            Assert.AreEqual(16, all.Count);
            Assert.AreEqual(16, new HashSet<string>(all).Count);
            Assert.AreEqual(DataParser.PlayerIdKey, all[0]);
            Assert.AreEqual(DataParser.ChallengeListKey, all[13]);
        }
    }
}
