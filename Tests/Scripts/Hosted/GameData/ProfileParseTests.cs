using System.Collections.Generic;
using System.Linq;
using NUnit.Framework;

namespace Nerra.Tests.Scripts.Hosted.GameData
{
    // Player accounts, statistics, friends and journey rewards over the fixtures, on the game data's tables.
    [TestFixture]
    public class ProfileParseTests : GameDataFixture
    {
        static UserInformation User(Dictionary<string, object> d)
        {
            return DataParser.ParseUserInformation(d, DataParser.UserAnswerKeySets);
        }

        static string Slots(CharacterInformation c)
        {
            return string.Join(" ", c.gear.OrderBy(e => e.Key).Select(e => e.Key + "=" +
                (e.Value == null ? "none" : e.Value.Id + "#" + c.ownedGear.IndexOf(e.Value))).ToArray());
        }

        [Test]
        public void AUserAnswerGivesTheProfileItsCharactersAndTheTutorialList()
        {
            Dictionary<string, object> d = ServerAnswers.Object("user");
            UserInformation user = User(d);
            Assert.That(new object[] { user.id, user.socialId, user.fallbackName, user.coins, user.progressLevel, user.flag },
                Is.EqualTo(new object[] { "u-1", "Kai", "hello", 100, 3, true }));
            Assert.That(new[] { user.rank.points, user.rank.pendingSteps }, Is.EqualTo(new[] { 250, 2 }));
            Assert.That(new[] { user.stats.FirstCount, user.stats.SecondCount, user.stats.ThirdCount }, Is.EqualTo(new[] { 0, 0, 0 }));
            Assert.That(user.stats.StyleCounts.Count, Is.EqualTo(3));
            Assert.That(ExtendedTutorialManager.ShownTips.ConvertAll(t => (int)t), Is.EqualTo(new[] { 1, 2, 5 }));
            Assert.That(user.characters.Select(c => c.id).ToArray(), Is.EqualTo(new[] { "c-1", "c-2" }));

            CharacterInformation first = user.characters[0];
            Assert.That(first.characterData, Is.SameAs(CharacterDatabase.Get()[CharacterType.Fighter1]));
            Assert.That(new[] { first.secondValue, first.extraValue, first.levelEntry.Level, first.levelEntry.Threshold },
                Is.EqualTo(new[] { 4, 9, 1, 300 }));
            Assert.That(first.ownedGear.Select(g => g.Id).ToArray(), Is.EqualTo(new[] { 0, 1 }));
            Assert.That(first.ownedGear[1].Data, Is.SameAs(first.characterData.FindGear(1)));
            Assert.That(Slots(first), Is.EqualTo("Head=1#1 Outfit=0#0"));

            CharacterInformation second = user.characters[1];
            Assert.That(second.characterData.Type, Is.EqualTo(CharacterType.Fighter2));
            Assert.That(second.levelEntry.Threshold, Is.EqualTo(int.MaxValue));
            Assert.That(Slots(second), Is.EqualTo("Outfit=0#2"), "the last owned item of id 0");

            Assert.That(DataParser.FindSelectedCharacter(d, user), Is.SameAs(second));
            d["selected"] = "nobody";
            Assert.That(DataParser.FindSelectedCharacter(d, user), Is.SameAs(first));
            Assert.That(DataParser.FindSelectedCharacter(d, new UserInformation("x", "", "", 0, new List<CharacterInformation>(),
                null, null, 0, new List<ExtendedTutorialManager.Tips>(), false)), Is.Null);
        }

        [Test]
        public void EquippedGearThatIsNotOwnedLeavesTheSlotEmptyAndOutfitsFallBack()
        {
            Dictionary<string, object> entry = ServerAnswers.At(ServerAnswers.Object("user"), "characters", 1);
            entry["equipped"] = ServerAnswers.Tree("{\"3\": 7, \"1\": 7}");
            entry["level"] = 42L;
            CharacterInformation c = DataParser.ParseCharacterInformation(entry);
            Assert.That(Slots(c), Is.EqualTo("Hands=none Outfit=0#2"));
            Assert.That(c.levelEntry, Is.Null, "a level number without a level");
            entry["owned"] = ServerAnswers.Tree("[{\"id\": 3}]");
            Assert.That(Slots(DataParser.ParseCharacterInformation(entry)), Is.EqualTo("Hands=none Outfit=none"));
        }

        static IEnumerable<TestCaseData> BrokenUsers()
        {
            yield return new TestCaseData("characters", "[{\"id\": \"c\", \"type\": 7, \"value2\": 0, \"level\": 0, \"extra\": 0, " +
                "\"equipped\": {}, \"owned\": []}]").SetName("a character type without an entry fails");
            yield return new TestCaseData("characters", "[{\"id\": \"c\", \"type\": 1, \"value2\": 0, \"level\": 0, \"extra\": 0, " +
                "\"equipped\": {\"head\": 1}, \"owned\": []}]").SetName("a slot name that is no number fails");
            yield return new TestCaseData("characters", "[{\"id\": \"c\", \"type\": 1, \"value2\": 0, \"level\": 0, \"extra\": 0, " +
                "\"equipped\": {\"1\": 0, \" 1\": 0}, \"owned\": []}]").SetName("two names of one slot fail");
            yield return new TestCaseData("characters", "[{\"id\": \"c\", \"type\": 1, \"value2\": 0, \"level\": 0, \"extra\": 0, " +
                "\"equipped\": {}, \"owned\": [{\"id\": 0, \"colour\": 1}]}]").SetName("an owned entry with a surplus key fails");
            yield return new TestCaseData("ids", "[1, 2.5]").SetName("an id list element with a point fails");
            yield return new TestCaseData("flag", "1").SetName("a flag that is no boolean fails");
        }

        [TestCaseSource("BrokenUsers")]
        public void ABrokenUserFailsAndLeavesTheTutorialListAlone(string key, string json)
        {
            List<ExtendedTutorialManager.Tips> before = new List<ExtendedTutorialManager.Tips> { (ExtendedTutorialManager.Tips)9 };
            ExtendedTutorialManager.ShownTips = before;
            Dictionary<string, object> d = ServerAnswers.Object("user");
            d[key] = ServerAnswers.Tree(json);
            Assert.That(ServerAnswers.Parse(d, t => User(DataParser.ToObject(t))) == DownloadResult.Failed);
            Assert.That(ExtendedTutorialManager.ShownTips, Is.SameAs(before));
        }

        [Test]
        public void EveryKeySetMismatchOfAUserAnswerFails()
        {
            Dictionary<string, object> fixture = ServerAnswers.Object("user");
            foreach (object[] path in new[] { new object[0], new object[] { "characters", 0 } })
            {
                foreach (string key in ServerAnswers.At(fixture, path).Keys.ToList())
                {
                    Dictionary<string, object> d = ServerAnswers.Copy(fixture);
                    ServerAnswers.At(d, path).Remove(key);
                    Assert.That(ServerAnswers.Parse(d, t => User(DataParser.ToObject(t))) == DownloadResult.Failed, key);
                }
                Dictionary<string, object> extra = ServerAnswers.Copy(fixture);
                ServerAnswers.At(extra, path)["surplus"] = 1L;
                Assert.That(ServerAnswers.Parse(extra, t => User(DataParser.ToObject(t))) == DownloadResult.Failed);
            }
            Assert.That(ServerAnswers.Object("user").Count, Is.EqualTo(16));
        }

        [Test]
        public void StatisticsCountStylesOneToThreeAndWhatElseTheServerNames()
        {
            GameStatsProfile stats = DataParser.ParseGameStatsProfile(ServerAnswers.Object("stats"));
            Assert.That(new[] { stats.FirstCount, stats.SecondCount, stats.ThirdCount }, Is.EqualTo(new[] { 4, 7, -2 }));
            Assert.That(stats.StyleCounts.OrderBy(e => e.Key).Select(e => (int)e.Key + ":" + e.Value).ToArray(),
                Is.EqualTo(new[] { "1:0", "2:5", "3:0", "4:1" }));

            foreach (string broken in new[] { "\"count2\": 7", "\"count1\": 4.5", "\"styleCounts\": {\"x\": 1}" })
            {
                Dictionary<string, object> d = ServerAnswers.Object("stats");
                Dictionary<string, object> edit = (Dictionary<string, object>)ServerAnswers.Tree("{" + broken + "}");
                foreach (KeyValuePair<string, object> e in edit)
                    d[e.Key] = e.Value;
                string[] log;
                Assert.That(ServerAnswers.Parse(JsonCodec.Serialize(d), t => DataParser.ParseGameStatsProfile(
                    DataParser.ToObject(t)), out log) == DownloadResult.Failed, broken);
            }
        }

        [Test]
        public void FriendsNeedBothKeysAndKeepTheirOrder()
        {
            List<Friend> friends = DataParser.ParseFriends(ServerAnswers.List("friends"));
            Assert.That(friends.Select(f => f.UserId + "/" + f.SocialId).ToArray(), Is.EqualTo(new[] { "f-1/Ann", "f-2/" }));
            string[] log;
            Assert.That(ServerAnswers.Parse("[{\"player\": \"f-1\", \"name\": \"Ann\"}, {\"player\": \"f-2\"}]",
                t => DataParser.ParseFriends(DataParser.ToList(t)), out log) == DownloadResult.Failed);
        }

        [Test]
        public void OnlyAJourneyRewardOfKindOneIsAnAmount()
        {
            UserManager.JourneyAmountReward reward =
                (UserManager.JourneyAmountReward)DataParser.ParseJourneyReward(ServerAnswers.Object("journey"));
            Assert.That(reward.Amount, Is.EqualTo(50));
            Dictionary<string, object> d = ServerAnswers.Object("journey");
            d["kind"] = 2L;
            d["amount"] = "not read";
            Assert.That(DataParser.ParseJourneyReward(d), Is.Null);
            d["kind"] = 4294967297L;
            d["amount"] = 7L;
            Assert.That(((UserManager.JourneyAmountReward)DataParser.ParseJourneyReward(d)).Amount, Is.EqualTo(7), "the low 32 bits");
            d.Remove("unused");
            string[] log;
            Assert.That(ServerAnswers.Parse(JsonCodec.Serialize(d), t => DataParser.ParseJourneyReward(DataParser.ToObject(t)),
                out log) == DownloadResult.Failed);
        }
    }
}
