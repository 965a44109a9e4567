using System;
using System.Collections.Generic;
using NerraEngine;
using NUnit.Framework;

namespace Nerra.Tests.Scripts.Hosted.GameContent
{
    // The loader over the sample data's resources, where the data tool wrote the prefabs of Content/Prefabs.
    [TestFixture]
    public class PrefabLoaderTests
    {
        static string MissingMessage(string path)
        {
            return PrefabLoader.MissingPrefix + path + PrefabLoader.MissingSuffix;
        }

        [TestCase(0, "Props/MinigameBall")]
        [TestCase(11, "Props/MinigameBall")]
        [TestCase(-3, "Props/MinigameBall")]
        [TestCase(6, "MinigameBall")]
        [TestCase(7, "MinigameBall")]
        [TestCase(8, "MinigameBall")]
        public void CategoriesWithoutAFolderTakeTheNameAsThePathAndSixToEightShareOne(int category, string name)
        {
            GameObject prefab = PrefabLoader.LoadPrefab(name, category);
            Assert.AreEqual("MinigameBall", prefab.name);
            Assert.IsNotNull(prefab.GetComponent<MinigameBall>());
        }

        [Test]
        public void EachCategoryHasItsFolderAndAssetGroupsTheirs()
        {
            string[] folders = new string[12];
            for (int category = 0; category < 12; ++category)
                folders[category] = PrefabLoader.PrefabPath("x", category);
            CollectionAssert.AreEqual(new[] { "x", "Screens/x", "Popups/x", "Panels/x", "Effects/x", "Fighters/x",
                "Props/x", "Props/x", "Props/x", "ErrorPopups/x", "CachedPopups/x", "x" }, folders);
            Assert.AreEqual("GearMaterials/x", PrefabLoader.AssetPath("x", 0));
            Assert.AreEqual("BodyMaterials/x", PrefabLoader.AssetPath("x", 1));
            Assert.AreEqual("x", PrefabLoader.AssetPath("x", 2));
            Assert.AreEqual(typeof(GameObject), PrefabLoader.gameObjectType);
        }

        [Test]
        public void AMissingPrefabOrAResourceOfAnotherKindRaisesNamingThePathEachTime()
        {
            for (int attempt = 0; attempt < 2; ++attempt)
            {
                Exception missing = Assert.Throws<Exception>(() => PrefabLoader.LoadPrefab("NoSuchFighter", 5));
                Assert.AreEqual(MissingMessage("Fighters/NoSuchFighter"), missing.Message);
            }
            // A material is there at that path, but it is not a game object.
            Assert.IsTrue(Resources.Load("BodyMaterials/BodyWarm") is Material);
            Exception material = Assert.Throws<Exception>(() => PrefabLoader.LoadPrefab("BodyMaterials/BodyWarm", 0));
            Assert.AreEqual(MissingMessage("BodyMaterials/BodyWarm"), material.Message);
            // The same path through the asset loader, which takes any kind.
            Assert.IsTrue(PrefabLoader.LoadAsset("BodyWarm", 1) is Material);
            Exception asset = Assert.Throws<Exception>(() => PrefabLoader.LoadAsset("BodyWarm", 0));
            Assert.AreEqual(MissingMessage("GearMaterials/BodyWarm"), asset.Message);
        }

        [Test]
        public void EveryEffectNameOfTheAnimationTableIsAPooledEffectOfCategoryFour()
        {
            SortedDictionary<string, bool> names = new SortedDictionary<string, bool>();
            foreach (IAnim[] row in Animations.table)
            {
                foreach (IAnim cell in row)
                {
                    Anim anim = cell as Anim;
                    if (anim == null)
                        continue;
                    foreach (TriggerAndEvent timed in anim.Events)
                    {
                        EffectAnimEvent spawn = timed.Event as EffectAnimEvent;
                        AttachedEffectAnimEvent countdown = timed.Event as AttachedEffectAnimEvent;
                        if (spawn != null)
                            names[spawn.Prefab] = true;
                        if (countdown != null)
                            names[countdown.Prefab] = true;
                    }
                }
            }
            Assert.Greater(names.Count, 100, "the table names its effects");
            List<string> failing = new List<string>();
            foreach (string name in names.Keys)
            {
                GameObject prefab = PrefabLoader.LoadPrefab(name, 4);
                if (prefab.name != name || prefab.GetComponent<PooledEffect>() == null)
                    failing.Add(name);
            }
            CollectionAssert.IsEmpty(failing);
        }

        [Test]
        public void ThePreloadListNamesTheFightersOfTypesOneSixThreeFiveTwoFour()
        {
            Dictionary<CharacterType, CharacterData> table = CharacterDatabase.Get();
            int[] order = { 1, 6, 3, 5, 2, 4 };
            Assert.AreEqual(order.Length, CharacterPreloadList.Entries.Length);
            for (int i = 0; i < order.Length; ++i)
            {
                string name = CharacterPreloadList.Entries[i].name;
                Assert.AreEqual(table[(CharacterType)order[i]].PrefabName, name);
                Assert.IsNotNull(PrefabLoader.LoadPrefab(name, 5).GetComponent<Character>(), name);
            }
        }
    }
}
