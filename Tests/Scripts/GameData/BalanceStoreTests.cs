using System;
using System.Collections.Generic;
using NUnit.Framework;

namespace Nerra.Tests.Scripts.GameData
{
    // The balance store before the game data and its small records, without the engine.
    [TestFixture]
    public class BalanceStoreTests
    {
        [Test]
        public void ValuesBeforeTheGameData()
        {
            Assert.AreEqual(-1, CharacterDatabase.GetMaxLevel());
            Assert.AreEqual(2147483647, CharacterDatabase.LowestGearPrice);
            Assert.AreEqual(1, CharacterDatabase.InitialEntryValue);
            Assert.AreEqual(6.0f, CharacterDatabase.ReservedFloat);
            Assert.AreEqual(0, CharacterDatabase.ServerSwitch);
            Assert.AreEqual(0.0f, CharacterDatabase.DelaySecondsA);
            Assert.AreEqual(0.0f, CharacterDatabase.DelaySecondsB);
            Assert.AreEqual(3600.0f, CharacterDatabase.BackgroundTimeoutSeconds);
            Assert.AreEqual(10.0f, CharacterDatabase.ExpirySeconds);
            Assert.IsNull(CharacterDatabase.ServerPairValue);
            Assert.AreEqual(new[] { 0, 0, 0, 0, 0, 0 }, new[]
            {
                CharacterDatabase.MaxMovesPerSide, CharacterDatabase.MinMovesPerSide, CharacterDatabase.MaxHitsPerSide,
                CharacterDatabase.MinHitsPerSide, CharacterDatabase.MaxHitsPerMove, CharacterDatabase.MinHitsPerMove,
            });
            Assert.AreEqual(3, CharacterDatabase.ReservedInt);
            Assert.IsNotNull(CharacterDatabase.ReservedRecord);
            Assert.AreEqual(0, CharacterDatabase.ReservedList.Count);
            Assert.AreEqual(0, CharacterDatabase.CharacterLevels.Count);
            Assert.AreEqual(0, CharacterDatabase.SpecificMissions.Count);
            Assert.IsNull(CharacterDatabase.RankValues);
            Assert.IsNull(CharacterDatabase.MissionValuesA);
            Assert.IsNull(CharacterDatabase.MissionValuesB);
            Assert.IsNull(CharacterDatabase.Rewards);
            Assert.IsNull(CharacterDatabase.Characters, "built by the first Get only");
            Assert.AreEqual(0, CharacterDatabase.BallGameValue);
        }

        [Test]
        public void LevelsAndRewardKeysCountTheirLists()
        {
            List<CharacterLevel> kept = CharacterDatabase.CharacterLevels;
            Dictionary<int, RewardData> rewards = CharacterDatabase.Rewards;
            try
            {
                CharacterDatabase.CharacterLevels = new List<CharacterLevel>
                    { new CharacterLevel(0, 100, 0), new CharacterLevel(1, int.MaxValue, 5) };
                Assert.AreEqual(1, CharacterDatabase.GetMaxLevel());
                CharacterDatabase.Rewards = new Dictionary<int, RewardData>();
                Assert.AreEqual(1, CharacterDatabase.GetNextRewardKey());
                CharacterDatabase.Rewards.Add(7, new RewardData(1, 2, 3));
                CharacterDatabase.Rewards.Add(3, new RewardData(1, 2, 3));
                Assert.AreEqual(3, CharacterDatabase.GetNextRewardKey());
            }
            finally
            {
                CharacterDatabase.CharacterLevels = kept;
                CharacterDatabase.Rewards = rewards;
            }
        }

        [Test]
        public void ANewGearOfferIsForSlot3WithZeros()
        {
            GearOffer offer = CharacterDatabase.NewGearOffer();
            Assert.AreEqual(GearType.Outfit, offer.Slot);
            Assert.AreEqual(3, (int)offer.Slot);
            Assert.AreEqual(new[] { 0, 0, 0, 0 }, new[] { offer.GearId, offer.Price, offer.Bonus, offer.ModelNumber });
            Assert.AreNotSame(offer, CharacterDatabase.NewGearOffer());
        }

        static CharacterData Character()
        {
            CharacterData data = new CharacterData();
            data.Gears = new List<GearData> { new GearData(0, "outfit", "icon"), new GearData(4, "four", "icon4"),
                new GearData(4, "second four", "icon4b"), new GearData(9, "nine", "icon9") };
            data.Gears[0].Offer = CharacterDatabase.NewGearOffer();
            data.Gears[1].Offer = new GearOffer(4, GearType.Hands, 300, 12, 2);
            data.Gears[3].Offer = new GearOffer(9, GearType.Outfit, 10, 1, 1);
            return data;
        }

        [Test]
        public void GearFindsTheFirstItemOfItsIdAndItsKeyNamesTheSlot()
        {
            CharacterData data = Character();
            Gear four = new Gear(4, data);
            Assert.AreSame(data.Gears[1], four.Data);
            Assert.AreEqual(4, four.Id);
            Assert.AreEqual("Hands4", four.RewardKey());
            Assert.AreEqual(0, four.RewardKind());
            Assert.IsNotEmpty(four.RewardCategory());
            Assert.AreEqual("Outfit0", new Gear(0, data).RewardKey());

            Gear missing = new Gear(5, data);
            Assert.IsNull(missing.Data);
            Assert.AreEqual("", missing.RewardKey());
            Gear withoutOffer = new Gear(4, new CharacterData { Gears = new List<GearData> { data.Gears[2] } });
            Assert.AreSame(data.Gears[2], withoutOffer.Data);
            Assert.AreEqual("", withoutOffer.RewardKey());
        }

        [Test]
        public void GearBonusIsZeroWithoutGearDataOrOffer()
        {
            CharacterData data = Character();
            Assert.AreEqual(12, CharacterDatabase.GetGearBonus(new Gear(4, data)));
            Assert.AreEqual(0, CharacterDatabase.GetGearBonus(null));
            Assert.AreEqual(0, CharacterDatabase.GetGearBonus(new Gear(5, data)), "an id the character lacks");
            data.Gears[1].Offer = null;
            Assert.AreEqual(0, CharacterDatabase.GetGearBonus(new Gear(4, data)), "before the server's offer");
        }

        [Test]
        public void DefaultGearAndSlot3ListFollowTheListOrder()
        {
            CharacterData data = Character();
            data.Gears.Insert(0, new GearData(2, "two", "icon2"));
            Assert.AreSame(data.Gears[1], data.GetDefaultGear());
            List<GearData> slot3 = data.GetGearsInSlot3();
            Assert.AreEqual(2, slot3.Count);
            Assert.AreSame(data.Gears[1], slot3[0]);
            Assert.AreSame(data.Gears[4], slot3[1]);
            Assert.AreNotSame(slot3, data.GetGearsInSlot3());
            data.Gears.RemoveAt(1);
            Assert.IsNull(data.GetDefaultGear());
        }

        [Test]
        public void SortingTheCategoriesPutsTheFirstFirst()
        {
            Assert.AreSame(ChallengeCategory.Second, ChallengeCategory.All[0]);
            Assert.AreSame(ChallengeCategory.First, ChallengeCategory.All[1]);
            ChallengeCategory[] sorted = (ChallengeCategory[])ChallengeCategory.All.Clone();
            Array.Sort(sorted);
            Assert.AreSame(ChallengeCategory.First, sorted[0]);
            Assert.AreSame(ChallengeCategory.Second, sorted[1]);
            Assert.Less(ChallengeCategory.First.CompareTo(ChallengeCategory.Second), 0);
            Assert.AreEqual(ChallengeCategory.First.Name, ChallengeCategory.First.ToString());
            Assert.AreNotEqual(ChallengeCategory.First.Name, ChallengeCategory.Second.Name);
        }

        [Test]
        public void TheReservedRecordWithFiveValuesStartsAt3_5_1_6_16()
        {
            ReservedFive five = new ReservedFive();
            Assert.AreEqual(new[] { 3, 5, 1, 6, 16 }, new[] { five.Value1, five.Value2, five.Value3, five.Value4, five.Value5 });
        }

        [Test]
        public void RewardDataTakesItsArgumentsSecondFirstThird()
        {
            RewardData reward = new RewardData(2, 50, 1);
            Assert.AreEqual(new[] { 50, 2, 1 }, new[] { reward.firstValue, reward.secondValue, reward.thirdValue });
            RewardData copy = reward.Clone();
            Assert.AreNotSame(reward, copy);
            Assert.AreEqual(new[] { 50, 2, 1 }, new[] { copy.firstValue, copy.secondValue, copy.thirdValue });
            copy.SetFirstValue(9);
            copy.ClearThirdValue();
            Assert.AreEqual(new[] { 9, 2, 0 }, new[] { copy.firstValue, copy.secondValue, copy.thirdValue });
            Assert.AreEqual(50, reward.firstValue);
        }

        [TestCase("Win a fight", "Win a fight")]
        [TestCase("Beat {character2", "Beat {character2")]
        [TestCase(null, null)]
        public void MissionTextsWithoutAClosedTagNeedNoCharacterTable(string text, string expected)
        {
            Assert.AreEqual(expected, SpecificMission.ReplaceCharacterTag(text));
            Assert.IsNull(CharacterDatabase.Characters);
        }
    }
}
