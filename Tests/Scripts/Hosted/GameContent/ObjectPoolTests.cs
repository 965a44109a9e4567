using System;
using System.Collections.Generic;
using Nerra.Tests.Host;
using Nerra.Tests.Scripts.Hosted.Harness;
using NerraEngine;
using NUnit.Framework;

namespace Nerra.Tests.Scripts.Hosted.GameContent
{
    // Pools over prefabs made in the scene, and a resource pool over the sample data's effects.
    [TestFixture]
    public class ObjectPoolTests
    {
        // Degrees between two rotations.
        static float AngleBetween(Quaternion a, Quaternion b)
        {
            float dot = Math.Min(Math.Abs(Quaternion.Dot(a, b)), 1.0f);
            return (float)(Math.Acos(dot) * 2.0 * 180.0 / Math.PI);
        }

        GameObject root;
        GameObject prefab;
        readonly List<GameObject> made = new List<GameObject>();

        GameObject Make(string name)
        {
            GameObject made = new GameObject(name);
            this.made.Add(made);
            return made;
        }

        [SetUp]
        public void APoolRootAndAPrefab()
        {
            root = Make("PoolRoot");
            prefab = Make("Crate");
            prefab.AddComponent<MenuBackdrop>();
        }

        [TearDown]
        public void DestroyWhatTheTestMade()
        {
            foreach (GameObject gameObject in made)
            {
                if (gameObject != null)
                    NerraEngine.Object.DestroyImmediate(gameObject);
            }
            made.Clear();
        }

        ObjectPool<MenuBackdrop> CratePool()
        {
            return new ObjectPool<MenuBackdrop>(root, new GameObject[][] { new[] { prefab } });
        }

        static int Count(Type type)
        {
            return Resources.FindObjectsOfTypeAll(type).Length;
        }

        MenuBackdrop Spawned(ObjectPool<MenuBackdrop> pool)
        {
            MenuBackdrop item = pool.Spawn("Crate", Vector3.zero, Quaternion.identity);
            made.Add(item.gameObject);
            return item;
        }

        [Test]
        public void ReturnedInstancesComeBackLastInFirstOut()
        {
            ObjectPool<MenuBackdrop> pool = CratePool();
            Assert.AreEqual(1, pool.FreeCount("Crate"), "one preloaded");
            MenuBackdrop a = Spawned(pool);
            int before = Count(typeof(MenuBackdrop));
            MenuBackdrop b = Spawned(pool);
            Assert.AreEqual(before + 1, Count(typeof(MenuBackdrop)), "an empty list makes exactly one");
            Assert.AreNotSame(a, b);
            Assert.AreEqual("Crate", b.name);
            pool.Despawn(a);
            pool.Despawn(b);
            Assert.AreEqual(2, pool.FreeCount("Crate"));
            Assert.AreSame(b, pool.Spawn("Crate"));
            Assert.AreSame(a, pool.Spawn("Crate"));
            Assert.AreEqual(before + 1, Count(typeof(MenuBackdrop)), "nothing new while the list had some");
        }

        [Test]
        public void SpawnPlacesInTheWorldOrUnderAParent()
        {
            ObjectPool<MenuBackdrop> pool = CratePool();
            Quaternion turn = Quaternion.Euler(0.0f, 90.0f, 0.0f);
            MenuBackdrop placed = pool.Spawn("Crate", new Vector3(1.0f, 2.0f, 3.0f), turn);
            made.Add(placed.gameObject);
            Assert.IsNull(placed.transform.parent);
            Assert.IsTrue(placed.gameObject.activeSelf);
            Assert.Less((placed.transform.position - new Vector3(1.0f, 2.0f, 3.0f)).magnitude, 1e-5f);
            Assert.Less(AngleBetween(turn, placed.transform.rotation), 0.01f);
            Assert.AreEqual(Vector3.one, placed.transform.localScale);

            GameObject parent = Make("Holder");
            parent.transform.position = new Vector3(5.0f, 0.0f, 0.0f);
            MenuBackdrop child = pool.Spawn("Crate", parent);
            Assert.AreSame(parent.transform, child.transform.parent);
            Assert.AreEqual(Vector3.zero, child.transform.localPosition);
            Assert.Less((child.transform.position - new Vector3(5.0f, 0.0f, 0.0f)).magnitude, 1e-5f);

            MenuBackdrop loose = pool.Spawn("Crate", (GameObject)null);
            made.Add(loose.gameObject);
            Assert.IsNull(loose.transform.parent);
            Assert.AreEqual(3, pool.ActiveCount);
        }

        [Test]
        public void DespawnIgnoresMissingIdleAndForeignItems()
        {
            ObjectPool<MenuBackdrop> pool = CratePool();
            ObjectPool<MenuBackdrop> other = CratePool();
            MenuBackdrop item = Spawned(pool);
            MenuBackdrop foreign = Spawned(other);
            pool.Despawn(null);
            pool.Despawn(foreign);
            Assert.IsTrue(other.IsActive(foreign));
            Assert.IsTrue(foreign.gameObject.activeSelf);
            pool.Despawn(item);
            pool.Despawn(item);
            Assert.AreEqual(1, pool.FreeCount("Crate"), "returned once");
            Assert.AreEqual(0, pool.ActiveCount);
            Assert.IsFalse(item.gameObject.activeSelf);
            Assert.AreSame(root.transform, item.transform.parent);
        }

        [Test]
        public void DespawnAllWarnsOnceForAnInstanceDestroyedMeanwhileAndReturnsTheRest()
        {
            ObjectPool<MenuBackdrop> pool = CratePool();
            MenuBackdrop[] items = { Spawned(pool), Spawned(pool), Spawned(pool) };
            NerraEngine.Object.DestroyImmediate(items[1].gameObject);
            TestHost.BeginLogCapture();
            pool.DespawnAll();
            string[] log = TestHost.EndLogCapture();
            Assert.AreEqual(1, Array.FindAll(log, line => line.Contains(ObjectPool<MenuBackdrop>.DestroyedWarning)).Length,
                string.Join("\n", log));
            Assert.AreEqual(0, pool.ActiveCount);
            Assert.AreEqual(2, pool.FreeCount("Crate"));
            foreach (MenuBackdrop survivor in new[] { items[0], items[2] })
            {
                Assert.IsFalse(survivor.gameObject.activeSelf);
                Assert.AreSame(root.transform, survivor.transform.parent);
            }
            TestHost.BeginLogCapture();
            pool.DespawnAll();
            CollectionAssert.IsEmpty(TestHost.EndLogCapture(), "nothing handed out: nothing to say");
        }

        [Test]
        public void APrefabWithoutTheComponentRaisesAndLeavesNoObjectBehind()
        {
            GameObject bare = Make("Bare");
            int objects = Count(typeof(GameObject));
            Exception error = Assert.Throws<Exception>(
                () => new ObjectPool<MenuBackdrop>(root, new GameObject[][] { new[] { bare } }));
            StringAssert.Contains("\"Bare\"", error.Message);
            StringAssert.Contains("MenuBackdrop", error.Message);
            Assert.AreEqual(objects, Count(typeof(GameObject)), "the clone went at once");
            Assert.AreEqual(0, root.transform.childCount);
        }

        [Test]
        public void RegisteringReplacesEarlierPrefabsAndOneNameTwiceFails()
        {
            GameObject barrel = Make("Barrel");
            barrel.AddComponent<MenuBackdrop>();
            ObjectPool<MenuBackdrop> pool = new ObjectPool<MenuBackdrop>(root,
                new MenuBackdrop[][] { new[] { prefab.GetComponent<MenuBackdrop>() }, new[] { barrel.GetComponent<MenuBackdrop>() } });
            Assert.IsTrue(pool.IsRegistered("Crate") && pool.IsRegistered("Barrel"));
            pool.Register(2, new GameObject[][] { new[] { barrel } });
            Assert.IsFalse(pool.IsRegistered("Crate"));
            Assert.AreEqual(2, pool.FreeCount("Barrel"));
            Assert.Throws<KeyNotFoundException>(() => pool.Spawn("Crate"));
            Assert.Throws<ArgumentException>(() => pool.Register(1, new GameObject[][] { new[] { barrel }, new[] { barrel } }));
        }

        [Test]
        public void AResourcePoolLoadsAnUnseenNameOnTheSpotAndAMissingOneEachTime()
        {
            ResourcePool<PooledEffect> pool = new ResourcePool<PooledEffect>(root, new PoolObject[0], 4, 2);
            Assert.IsFalse(pool.IsRegistered("fx_flash"));
            PooledEffect effect = pool.Spawn("fx_flash", root);
            Assert.IsTrue(pool.IsRegistered("fx_flash"));
            Assert.AreEqual("fx_flash", effect.name);
            Assert.IsTrue(effect.gameObject.activeSelf);
            Assert.AreEqual(0, pool.FreeCount("fx_flash"), "created for the hand-out, no preload");
            for (int attempt = 0; attempt < 2; ++attempt)
            {
                Exception missing = Assert.Throws<Exception>(() => pool.Spawn("fx_none"));
                Assert.AreEqual(PrefabLoader.MissingPrefix + "Effects/fx_none" + PrefabLoader.MissingSuffix, missing.Message);
                Assert.IsFalse(pool.IsRegistered("fx_none"));
            }
            // The overlay lives in the effects' folder but is no effect (loaded first: its objects count).
            PrefabLoader.LoadPrefab("MenuOverlay", 4);
            int objects = Count(typeof(GameObject));
            Assert.Throws<Exception>(() => pool.Spawn("MenuOverlay"));
            Assert.AreEqual(objects, Count(typeof(GameObject)));
        }

        [Test]
        public void AHandOutAndItsReturnAllocateNothing()
        {
            ObjectPool<MenuBackdrop> pool = CratePool();
            long bytes = ManagedAllocations.Over(() => pool.Despawn(pool.Spawn("Crate", root)));
            Assert.That(bytes, Is.LessThan(ManagedAllocations.Slack));
            Assert.AreEqual(1, pool.FreeCount("Crate"));
            Assert.AreEqual(0, pool.ActiveCount);
        }

        // A return files under the name the instance has then, however often that name was read before.
        [TestCase("Barrel", "Barrel")]
        [TestCase("Crate", "Crate")]
        [TestCase("Barrel;Crate", "Crate")]
        [TestCase("Crate;Barrel;Barrel", "Barrel")]
        public void AReturnFilesUnderTheCurrentNameAfterRenames(string renames, string filedUnder)
        {
            GameObject barrel = Make("Barrel");
            barrel.AddComponent<MenuBackdrop>();
            ObjectPool<MenuBackdrop> pool = new ObjectPool<MenuBackdrop>(root, new GameObject[][] { new[] { prefab, barrel } });
            MenuBackdrop item = Spawned(pool);
            Assert.AreEqual("Crate", item.name);
            foreach (string name in renames.Split(';'))
            {
                item.name = name;
                Assert.AreEqual(name, item.name);
                Assert.AreEqual(name, item.gameObject.name);
            }
            int crates = pool.FreeCount("Crate"), barrels = pool.FreeCount("Barrel");
            pool.Despawn(item);
            Assert.AreEqual(crates + (filedUnder == "Crate" ? 1 : 0), pool.FreeCount("Crate"));
            Assert.AreEqual(barrels + (filedUnder == "Barrel" ? 1 : 0), pool.FreeCount("Barrel"));
            Assert.AreSame(item, pool.Spawn(filedUnder));
        }

        // Names read back stay right past the number of texts the engine keeps made for reading again.
        [Test]
        public void ManyDistinctNamesReadBackAsSet()
        {
            GameObject item = Make("Item");
            for (int i = 0; i < 6000; ++i)
            {
                string name = "Item " + i;
                item.name = name;
                Assert.AreEqual(name, item.name);
            }
            item.name = "Item 7";
            Assert.AreEqual("Item 7", item.name);
        }
    }
}
