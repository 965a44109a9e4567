using System;
using System.Collections.Generic;
using NerraEngine;
using NUnit.Framework;

namespace Nerra.Tests.Scripts.Hosted.GameData
{
    // The built-in character table over the sample data's texts and materials.
    [TestFixture]
    public class CharacterTableTests
    {
        [TearDown]
        public void BackToTheDefaultLanguage()
        {
            LocalizedText.SetLanguage(LocalizedText.DefaultLanguage);
        }

        static readonly int[] GearOrder = { 0, 1, 4, 7, 2, 5, 8, 3, 6, 9 };

        [Test]
        public void TheTableIsBuiltOnceWithSixCharactersInOrder()
        {
            Dictionary<CharacterType, CharacterData> table = CharacterDatabase.Get();
            Assert.AreSame(table, CharacterDatabase.Get());
            Assert.AreSame(table, CharacterDatabase.Characters);
            CollectionAssert.AreEqual(new[] { CharacterType.Fighter1, CharacterType.Fighter2, CharacterType.Fighter3,
                CharacterType.Fighter4, CharacterType.Fighter5, CharacterType.Fighter6 }, new List<CharacterType>(table.Keys));
            foreach (KeyValuePair<CharacterType, CharacterData> entry in table)
            {
                Assert.AreEqual(entry.Key, entry.Value.Type);
                Assert.IsNull(entry.Value.Style, "set by the server data");
            }
        }

        [TestCase(1, 40, 103)]
        [TestCase(2, 41, 116)]
        [TestCase(3, 42, 129)]
        [TestCase(4, 43, 142)]
        [TestCase(5, 44, 155)]
        [TestCase(6, 45, 168)]
        public void NamesDescriptionsAndGearFollowTheTextNumbers(int type, int name, int description)
        {
            CharacterData data = CharacterDatabase.Get()[(CharacterType)type];
            Assert.AreEqual(LocalizedText.Get((TextId)name), data.DisplayName);
            Assert.AreEqual(LocalizedText.Get((TextId)description), data.Description);
            Assert.IsNotEmpty(data.DisplayName);
            Assert.AreEqual(10, data.Gears.Count);
            for (int i = 0; i < 10; ++i)
            {
                Assert.AreEqual(GearOrder[i], data.Gears[i].Id);
                int text = i == 0 ? description + 10 : description + i;
                Assert.AreEqual(LocalizedText.Get((TextId)text), data.Gears[i].Name, "item " + i);
                Assert.IsNotEmpty(data.Gears[i].IconSpriteName);
                if (i > 0)
                    Assert.IsNull(data.Gears[i].Material);
            }
            Assert.AreEqual(10, new HashSet<string>(data.Gears.ConvertAll(g => g.Name)).Count, "ten names");
            Assert.AreEqual(10, new HashSet<string>(data.Gears.ConvertAll(g => g.IconSpriteName)).Count, "ten icons");
            Assert.IsNotEmpty(data.PrefabName);
            Assert.IsNotEmpty(data.SceneName);
            Assert.IsTrue(data.BodyMaterial != null);
        }

        [Test]
        public void CharacterOneHoldsItsItemsWithTheirTexts()
        {
            CharacterData data = CharacterDatabase.Get()[CharacterType.Fighter1];
            CollectionAssert.AreEqual(GearOrder, data.Gears.ConvertAll(g => g.Id));
            int[] texts = { 113, 104, 105, 106, 107, 108, 109, 110, 111, 112 };
            for (int i = 0; i < 10; ++i)
                Assert.AreEqual(LocalizedText.Get((TextId)texts[i]), data.Gears[i].Name);
            Assert.AreEqual(-15.0f, data.FloatParameter);
            Assert.AreEqual(0.3f, data.VectorParameter.x);
            Assert.AreEqual(0.0f, data.VectorParameter.y);
            Assert.AreEqual(-0.3f, data.VectorParameter.z);
        }

        [TestCase(2, -10.0f)]
        [TestCase(3, 0.0f)]
        [TestCase(6, -17.0f)]
        public void TheOtherParametersAreTheTables(int type, float value)
        {
            CharacterData data = CharacterDatabase.Get()[(CharacterType)type];
            Assert.AreEqual(value, data.FloatParameter);
            Assert.AreEqual(Vector3.zero, data.VectorParameter);
        }

        [Test]
        public void EveryDefaultGearIsTheFirstWithItsMaterialAndTheCharactersIcon()
        {
            HashSet<Material> outfits = new HashSet<Material>();
            foreach (CharacterData data in CharacterDatabase.Get().Values)
            {
                GearData gear = data.GetDefaultGear();
                Assert.AreSame(data.Gears[0], gear);
                Assert.IsTrue(gear.Material != null, data.Type.ToString());
                Assert.AreEqual(data.IconSpriteName, gear.IconSpriteName);
                Assert.AreEqual(GearType.Outfit, gear.Offer.Slot);
                Assert.AreEqual(0, gear.Offer.Price + gear.Offer.Bonus + gear.Offer.ModelNumber + gear.Offer.GearId);
                StringAssert.StartsWith("Lit", gear.Material.shader.name);
                outfits.Add(gear.Material);
                CollectionAssert.AreEqual(new[] { gear }, data.GetGearsInSlot3());
            }
            Assert.AreEqual(6, outfits.Count, "an outfit of its own for each");
        }

        [Test]
        public void BodyMaterialsAreSharedByOneAndThreeTwoAndFourFiveAndSix()
        {
            Dictionary<CharacterType, CharacterData> table = CharacterDatabase.Get();
            Material a = table[CharacterType.Fighter1].BodyMaterial;
            Material b = table[CharacterType.Fighter2].BodyMaterial;
            Material c = table[CharacterType.Fighter5].BodyMaterial;
            Assert.AreSame(a, table[CharacterType.Fighter3].BodyMaterial);
            Assert.AreSame(b, table[CharacterType.Fighter4].BodyMaterial);
            Assert.AreSame(c, table[CharacterType.Fighter6].BodyMaterial);
            Assert.AreNotSame(a, b);
            Assert.AreNotSame(b, c);
            Assert.AreNotSame(a, c);
            Assert.AreNotEqual(a.color, b.color);
        }

        [Test]
        public void CharacterTwosItemsSixAndNineComeWithSlot2Offers()
        {
            CharacterData data = CharacterDatabase.Get()[CharacterType.Fighter2];
            Gear nine = new Gear(9, data);
            Assert.AreEqual(GearType.Feet, nine.Data.Offer.Slot);
            Assert.AreEqual(Enum.GetName(typeof(GearType), 2) + "9", nine.RewardKey());
            Assert.AreEqual(Enum.GetName(typeof(GearType), 2) + "6", new Gear(6, data).RewardKey());
            Assert.AreEqual("", new Gear(3, data).RewardKey(), "no offer before the server's");
            int offers = 0;
            foreach (CharacterData other in CharacterDatabase.Get().Values)
                offers += other.Gears.FindAll(g => g.Offer != null).Count;
            Assert.AreEqual(8, offers, "the six outfits and character 2's two");
        }

        [Test]
        public void TheStyleCircle()
        {
            CharacterData data = new CharacterData();
            Dictionary<RockPaperScissors, RockPaperScissorsData> styles = CharacterDatabase.GetStyles();
            int[,] circle = { { 1, 2, 3 }, { 2, 3, 1 }, { 3, 1, 2 } };
            for (int i = 0; i < 3; ++i)
            {
                data.Style = styles[(RockPaperScissors)circle[i, 0]];
                Assert.AreSame(styles[(RockPaperScissors)circle[i, 1]], data.StyleAfter, "after " + circle[i, 0]);
                Assert.AreSame(styles[(RockPaperScissors)circle[i, 2]], data.StyleBefore, "before " + circle[i, 0]);
            }
        }

        // Text, character whose name replaces the tag or 0 for the text unchanged.
        [TestCase("Beat {character2} twice, {character2}!", 2)]
        [TestCase("Beat {characterX} once", 5)]
        [TestCase("Beat {character} once", 5)]
        [TestCase("Beat {character 3 } once", 3)]
        [TestCase("Beat {character2 once", 0)]
        [TestCase("Beat {character7} once", 0)]
        [TestCase("Beat {character0} once", 0)]
        [TestCase("Beat {character-1} once", 0)]
        [TestCase("Beat } {character4}", 4)]
        [TestCase("No tag", 0)]
        public void MissionTags(string text, int character)
        {
            string replaced = new SpecificMission(1, text, null).Text;
            if (character == 0)
            {
                Assert.AreEqual(text, replaced);
                return;
            }
            string name = CharacterDatabase.Get()[(CharacterType)character].DisplayName;
            int start = text.IndexOf("{character", StringComparison.Ordinal);
            int end = text.IndexOf('}', start);
            Assert.AreEqual(text.Replace(text.Substring(start, end - start + 1), name), replaced);
            StringAssert.Contains(name, replaced);
            StringAssert.DoesNotContain(SpecificMission.OpeningMarker, replaced);
        }

        [Test]
        public void OnlyTheFirstTagKindIsReplaced()
        {
            string name = CharacterDatabase.Get()[CharacterType.Fighter1].DisplayName;
            Assert.AreEqual(name + " and {character3}", SpecificMission.ReplaceCharacterTag("{character1} and {character3}"));
        }

        [Test]
        public void AMissionKeepsItsIdAndTable()
        {
            Dictionary<SpecificMission.MissionDificulty, int> table = new Dictionary<SpecificMission.MissionDificulty, int>();
            SpecificMission mission = new SpecificMission(12, "x", table);
            Assert.AreEqual(12, mission.Id);
            Assert.AreSame(table, mission.Difficulties);
        }
    }

    // The game's resource loader over the sample data.
    [TestFixture]
    public class PrefabLoaderTests
    {
        [Test]
        public void GroupsZeroAndOneHaveTheirFoldersAndOthersNone()
        {
            Assert.AreEqual(PrefabLoader.AssetFolder0 + "x", PrefabLoader.AssetPath("x", 0));
            Assert.AreEqual(PrefabLoader.AssetFolder1 + "x", PrefabLoader.AssetPath("x", 1));
            Assert.AreNotEqual(PrefabLoader.AssetPath("x", 0), PrefabLoader.AssetPath("x", 1));
            Assert.AreEqual("x", PrefabLoader.AssetPath("x", 2));
            Assert.AreEqual("x", PrefabLoader.AssetPath("x", -1));
        }

        [Test]
        public void ItLoadsAnyTypeFromItsGroupsFolder()
        {
            Assert.IsInstanceOf<Material>(PrefabLoader.LoadAsset(CharacterDatabase.BodyMaterialA, 1));
            Assert.IsInstanceOf<TextAsset>(PrefabLoader.LoadAsset(LocalizedText.ResourcePath("English"), 2));
        }

        [TestCase("NoSuchMaterial", 0, "GearMaterials/NoSuchMaterial")]
        [TestCase("BodyWarm", 0, "GearMaterials/BodyWarm")]
        [TestCase("OutfitKenji", 1, "BodyMaterials/OutfitKenji")]
        [TestCase("BodyWarm", 5, "BodyWarm")]
        public void AMissingResourceRaisesNamingThePath(string name, int group, string path)
        {
            Exception raised = Assert.Throws<Exception>(delegate { PrefabLoader.LoadAsset(name, group); });
            Assert.AreEqual(PrefabLoader.MissingPrefix + path + PrefabLoader.MissingSuffix, raised.Message);
        }
    }
}
