using System;
using System.Collections.Generic;
using NerraEngine;
using NUnit.Framework;

namespace Nerra.Tests.Scripts.Hosted.GameContent
{
    // The registry as the game starts it: after the start-up stored its root object (level 0's start-up
    // object), on the sample data's fighters and effects. Fixtures before this one return what they take.
    [TestFixture]
    public class PoolRegistryTests
    {
        static Character[] FightersUnder(Transform poolRoot)
        {
            List<Character> found = new List<Character>();
            for (int i = 0; i < poolRoot.childCount; ++i)
            {
                Character fighter = poolRoot.GetChild(i).GetComponent<Character>();
                if (fighter != null)
                    found.Add(fighter);
            }
            return found.ToArray();
        }

        static int PoolRootsUnder(Transform parent)
        {
            int count = 0;
            for (int i = 0; i < parent.childCount; ++i)
            {
                if (parent.GetChild(i).name == typeof(PoolRegistry).FullName)
                    ++count;
            }
            return count;
        }

        [Test]
        public void A_InitMakesOneNamedPoolRootUnderTheGameRootWithTwelveIdleFighters()
        {
            Assert.IsTrue(AppBootstrap.RootObject != null, "the start-up stored its object");
            PoolRegistry.Init();
            PoolRegistry.Init();
            Assert.AreEqual(1, PoolRootsUnder(AppBootstrap.RootObject.transform), "a second Init does nothing");
            Transform poolRoot = PoolRegistry.CharacterPool.Root;
            Assert.AreEqual("PoolRegistry", poolRoot.name);
            Assert.AreSame(AppBootstrap.RootObject.transform, poolRoot.parent);
            Assert.AreEqual(AppBootstrap.RootObject.layer, poolRoot.gameObject.layer);
            foreach (Transform other in new[] { PoolRegistry.EffectPool.Root, PoolRegistry.PoolKind6.Root,
                PoolRegistry.PoolKind7.Root, PoolRegistry.PoolKind9.Root })
                Assert.AreSame(poolRoot, other);
            Assert.AreEqual(4, PoolRegistry.EffectPool.category);
            Assert.AreEqual(9, PoolRegistry.PoolKind9.category);

            Character[] fighters = FightersUnder(poolRoot);
            Assert.AreEqual(12, fighters.Length);
            Dictionary<string, int> perName = new Dictionary<string, int>();
            foreach (Character fighter in fighters)
            {
                Assert.IsFalse(fighter.gameObject.activeSelf, fighter.name);
                int count;
                perName.TryGetValue(fighter.name, out count);
                perName[fighter.name] = count + 1;
            }
            foreach (PoolObject entry in CharacterPreloadList.Entries)
                Assert.AreEqual(2, perName[entry.name], entry.name);
        }

        [Test]
        public void AFighterThatComesBackIsResetForItsNextUse()
        {
            GameObject holder = new GameObject("Stage");
            try
            {
                Character fighter = PoolRegistry.CharacterPool.Spawn("FighterMira", holder);
                Assert.IsTrue(fighter.gameObject.activeSelf);
                Assert.AreSame(holder.transform, fighter.transform.parent);
                int stops = 0;
                fighter.Moves = new List<WeightedMove> { new WeightedMove(7, 50), new WeightedMove(8, 100) };
                fighter.PendingCallback = () => ++stops;
                fighter.AnimationStarted = anim => { };
                fighter.CrossFadeSeconds = 0.25f;
                fighter.transform.localScale = new Vector3(1.1f, 1.1f, 1.1f);

                PoolRegistry.CharacterPool.Despawn(fighter);
                Assert.AreEqual(1, stops, "the pending stop ran once");
                Assert.IsNull(fighter.PendingCallback);
                Assert.IsNull(fighter.AnimationStarted);
                Assert.AreEqual(0.0f, fighter.CrossFadeSeconds);
                Assert.AreEqual(1, fighter.Moves.Count);
                Assert.AreEqual(1, fighter.Moves[0].Id);
                Assert.AreEqual(90, fighter.Moves[0].Weight);
                Assert.AreEqual(Vector3.one, fighter.transform.localScale);
                Assert.IsFalse(fighter.gameObject.activeSelf);
                Assert.AreSame(PoolRegistry.CharacterPool.Root, fighter.transform.parent);
                Assert.AreSame(fighter, PoolRegistry.CharacterPool.Spawn("FighterMira", holder), "the last returned");
                PoolRegistry.CharacterPool.Despawn(fighter);
                Assert.AreEqual(1, stops);
            }
            finally
            {
                NerraEngine.Object.DestroyImmediate(holder);
            }
        }

        [Test]
        public void DespawnAllBringsBackEveryPoolsInstancesAndOtherwiseChangesNothing()
        {
            Transform poolRoot = PoolRegistry.CharacterPool.Root;
            int children = poolRoot.childCount;
            PoolRegistry.DespawnAll();
            Assert.AreEqual(children, poolRoot.childCount, "nothing handed out");

            PooledEffect effect = PoolRegistry.EffectPool.Spawn("fx_spark_double", new Vector3(0.0f, 1.0f, 0.0f), Quaternion.identity);
            Character fighter = PoolRegistry.CharacterPool.Spawn("FighterBruno");
            MinigameBall ball = PoolRegistry.PoolKind6.Spawn("MinigameBall");
            ModelRotator model = PoolRegistry.PoolKind7.Spawn("BallModelRed");
            MenuBackdrop backdrop = PoolRegistry.PoolKind9.Spawn("MenuBackdrop");
            Assert.IsNotNull(model.model, "the prefab's reference to its child");
            Assert.AreSame(model.transform, model.model.parent);
            PoolRegistry.DespawnAll();
            foreach (Component item in new Component[] { effect, fighter, ball, model, backdrop })
            {
                Assert.IsFalse(item.gameObject.activeSelf, item.name);
                Assert.AreSame(poolRoot, item.transform.parent, item.name);
            }
            Assert.AreEqual(0, PoolRegistry.EffectPool.ActiveCount + PoolRegistry.CharacterPool.ActiveCount +
                PoolRegistry.PoolKind6.ActiveCount + PoolRegistry.PoolKind7.ActiveCount + PoolRegistry.PoolKind9.ActiveCount);
        }
    }

    // The registry's first use without a root object, after a set-up that failed: in a host of its own, as
    // the set-up runs once per run.
    [TestFixture, Category("OwnHost")]
    public class PoolRegistryStartupTests
    {
        [Test]
        public void AFailedSetUpRaisesToItsCallerAndTheNextUseRunsItAgainAtTheTopWithoutARoot()
        {
            GameObject savedRoot = AppBootstrap.RootObject;
            PoolObject first = CharacterPreloadList.Entries[0];
            AppBootstrap.RootObject = null;
            try
            {
                CharacterPreloadList.Entries[0] = new PoolObject("FighterNobody");
                int objects = Resources.FindObjectsOfTypeAll(typeof(GameObject)).Length;
                for (int attempt = 0; attempt < 2; ++attempt)
                {
                    Exception failed = Assert.Throws<Exception>(() => PoolRegistry.Init());
                    Assert.AreEqual(PrefabLoader.MissingPrefix + "Fighters/FighterNobody" + PrefabLoader.MissingSuffix,
                        failed.Message);
                }
                Assert.AreEqual(objects, Resources.FindObjectsOfTypeAll(typeof(GameObject)).Length, "no pool root left");

                CharacterPreloadList.Entries[0] = first;
                Transform poolRoot = PoolRegistry.EffectPool.Root;
                Assert.IsNull(poolRoot.parent);
                Assert.AreEqual("PoolRegistry", poolRoot.name);
                Assert.AreSame(poolRoot, PoolRegistry.CharacterPool.Root);
                Assert.AreEqual(12, poolRoot.GetComponentsInChildren<Character>(true).Length);
            }
            finally
            {
                CharacterPreloadList.Entries[0] = first;
                AppBootstrap.RootObject = savedRoot;
            }
        }
    }
}
