using System.Collections.Generic;
using System.Linq;
using NerraEngine;
using Nerra.Tests.Host;
using NUnit.Framework;
using ShowcasePool = Nerra.Toolkit.EffectPool;

namespace Nerra.Tests.Scripts.Hosted.UI
{
    // Effects run on scaled time: frames of a known length with the clock running.
    public abstract class EffectFixture
    {
        protected const float Frame = 0.05f;
        protected readonly List<NerraEngine.Object> made = new List<NerraEngine.Object>();
        float timeScale;

        [SetUp]
        public void RunClock()
        {
            timeScale = Time.timeScale;
            Time.timeScale = 1;
            TestInput.Reset();
        }

        [TearDown]
        public void DropObjects()
        {
            for (int i = made.Count - 1; i >= 0; --i)
            {
                if (made[i] != null)
                    NerraEngine.Object.DestroyImmediate(made[i]);
            }
            made.Clear();
            Time.timeScale = timeScale;
            TestInput.Reset();
            OrbitAroundPivot.orbitEnabled = true;
        }

        protected GameObject Make(string name)
        {
            GameObject go = new GameObject(name);
            made.Add(go);
            return go;
        }

        protected static void Frames(int count)
        {
            TestHost.DrivenFrameLoop(count, Frame);
        }
    }

    [TestFixture]
    public class EffectPoolTests : EffectFixture
    {
        ShowcasePool pool;
        GameObject prefab;

        [SetUp]
        public void MakePool()
        {
            prefab = Make("Spark");
            prefab.AddComponent<ParticleSystem>();
            prefab.AddComponent<ParticleAutoRelease>();
            Make("light part").transform.parent = prefab.transform;
            LightFade fade = prefab.transform.GetChild(0).gameObject.AddComponent<LightFade>();
            fade.destroyAtEnd = true;
            prefab.transform.GetChild(0).gameObject.SetActive(false);
            prefab.SetActive(false);
            GameObject holder = Make("pool");
            holder.SetActive(false);
            pool = holder.AddComponent<ShowcasePool>();
            pool.prefabs = new[] { prefab };
            pool.counts = new[] { 3 };
            pool.hideInHierarchy = true;
            holder.SetActive(true);
            Frames(1);
        }

        [TearDown]
        public void DropPool()
        {
            if (ShowcasePool.isReady)
                ShowcasePool.DestroyPool(prefab);
            Frames(1);
        }

        [Test]
        public void CopiesAreHandedOutInTurnReadyToDeactivate()
        {
            Assert.IsTrue(ShowcasePool.isReady);
            GameObject[] spawned = Enumerable.Range(0, 4).Select(i => ShowcasePool.Spawn(prefab, false)).ToArray();
            Assert.AreSame(spawned[0], spawned[3], "the fourth spawn takes the first copy again");
            Assert.AreEqual(3, spawned.Take(3).Distinct().Count());
            foreach (GameObject copy in spawned.Take(3))
            {
                Assert.IsFalse(copy.activeSelf);
                Assert.IsTrue(copy.GetComponent<ParticleAutoRelease>().onlyDeactivate);
                Assert.IsFalse(copy.GetComponentsInChildren<LightFade>(true)[0].destroyAtEnd, "an inactive part too");
                Assert.AreEqual(1, TestHost.HideFlagsOf(copy));
            }
        }

        [Test]
        public void APrefabWithoutAPoolGivesNoneAndAnError()
        {
            GameObject stranger = Make("Stranger");
            TestHost.BeginLogCapture();
            Assert.IsNull(ShowcasePool.Spawn(stranger, true));
            string[] log = TestHost.EndLogCapture();
            Assert.AreEqual(1, log.Count(line => line.Contains("Stranger") && line.Contains(stranger.GetInstanceID().ToString())),
                string.Join("\n", log));
        }

        [Test]
        public void APooledCopyIsDeactivatedOnceItsParticlesDieAndDestroyingThePoolRemovesTheCopies()
        {
            GameObject copy = ShowcasePool.Spawn(prefab, true);
            Assert.IsTrue(copy.activeSelf);
            ParticleSystem system = copy.GetComponent<ParticleSystem>();
            system.Stop();
            system.Clear();
            system.Emit(Vector3.zero, Vector3.zero, 1, 0.7f, new Color32(255, 255, 255, 255));
            Frames(12);
            Assert.IsTrue(copy.activeSelf, "alive at the first check after half a second");
            Frames(10);
            Assert.IsTrue(copy, "not destroyed");
            Assert.IsFalse(copy.activeSelf, "deactivated at the check after the particle died");

            // A copy without any particle is still kept for the first half second.
            GameObject empty = ShowcasePool.Spawn(prefab, true);
            ParticleSystem none = empty.GetComponent<ParticleSystem>();
            none.Stop();
            none.Clear();
            Frames(8);
            Assert.IsTrue(empty.activeSelf, "kept for the first wait");
            Frames(4);
            Assert.IsFalse(empty.activeSelf, "released at the first check");

            GameObject[] copies = { copy, empty, ShowcasePool.Spawn(prefab, false) };
            ShowcasePool.DestroyPool(prefab);
            Frames(1);
            Assert.IsTrue(copies.All(c => !c), "all copies destroyed");
            TestHost.BeginLogCapture();
            Assert.IsNull(ShowcasePool.Spawn(prefab, false));
            TestHost.EndLogCapture();
        }
    }

    [TestFixture]
    public class LightFadeTests : EffectFixture
    {
        [Test]
        public void TheLightStaysOffForTheDelayThenFadesLinearlyAndStartsOverWhenEnabledAgain()
        {
            GameObject go = Make("flash");
            go.SetActive(false);
            Light light = go.AddComponent<Light>();
            light.intensity = 2;
            LightFade fade = go.AddComponent<LightFade>();
            fade.delay = 0.5f;
            fade.duration = 1;
            fade.endIntensity = 0;
            for (int pass = 0; pass < 2; ++pass)
            {
                go.SetActive(true);
                Assert.IsFalse(light.enabled, "off during the delay");
                Frames(9);
                Assert.IsFalse(light.enabled, "still off after 0.45 s");
                Frames(1);
                Assert.IsTrue(light.enabled, "on once the delay has run out");
                Frames(1);
                Assert.AreEqual(2, light.intensity, 1e-4f, "the first step shows the start intensity");
                Frames(5);
                Assert.AreEqual(2 * (1 - 0.25f), light.intensity, 1e-3f, "a quarter of the way");
                Frames(10);
                Assert.AreEqual(2 * (1 - 0.75f), light.intensity, 1e-3f, "three quarters of the way");
                go.SetActive(false);
            }
        }

        // A pooled copy is not destroyed at the end, so its last intensity is what stays lit.
        [Test]
        public void TheFrameThatCompletesTheFadeWritesTheEndIntensity()
        {
            GameObject go = Make("pooled flash");
            go.SetActive(false);
            Light light = go.AddComponent<Light>();
            light.intensity = 2;
            LightFade fade = go.AddComponent<LightFade>();
            fade.duration = 0.32f;
            fade.endIntensity = 0.5f;
            go.SetActive(true);
            Frames(7);
            Assert.AreEqual(0.5f, light.intensity, 1e-6f, "the end intensity, not the step before it");
            Assert.IsTrue(go, "kept for the pool");
            Frames(3);
            Assert.AreEqual(0.5f, light.intensity, 1e-6f, "and it stays there");
        }
    }

    [TestFixture]
    public class EffectMotionTests : EffectFixture
    {
        static void Near(Vector3 expected, Vector3 actual, string what)
        {
            Assert.AreEqual(expected.x, actual.x, 1e-3f, what + " x");
            Assert.AreEqual(expected.y, actual.y, 1e-3f, what + " y");
            Assert.AreEqual(expected.z, actual.z, 1e-3f, what + " z");
        }

        [Test]
        public void ADriftKeepsToItsScaledAxisPlusOffsetInItsOwnSpace()
        {
            GameObject go = Make("drift");
            go.transform.eulerAngles = new Vector3(0, 90, 0);
            RandomDrift drift = go.AddComponent<RandomDrift>();
            drift.offset = new Vector3(0, 1, 0);
            drift.speed = 2;
            Frames(1);
            Assert.AreEqual(0, drift.direction.x);
            Assert.Greater(drift.direction.z, 0, "a normalised positive random along z");
            Assert.Less(drift.direction.z, 1.0001f);
            Assert.AreEqual(1, drift.direction.y, "the offset");
            Vector3 before = go.transform.position;
            Frames(2);
            // Own z is world x after the quarter turn.
            Vector3 moved = go.transform.position - before;
            Assert.Greater(moved.y, 0);
            Assert.AreEqual(0, moved.z, 1e-4f);
            Assert.AreEqual(drift.direction.z, moved.x / moved.y, 1e-3f, "along the turned direction");
        }

        [Test]
        public void OrbitsFollowTheSharedSwitchAndSpinsTurnInTheirSpace()
        {
            GameObject pivot = Make("pivot");
            GameObject moon = Make("moon");
            moon.transform.position = new Vector3(1, 0, 0);
            OrbitAroundPivot orbit = moon.AddComponent<OrbitAroundPivot>();
            orbit.pivot = pivot.transform;
            orbit.speed = 90;
            Frames(20);
            Near(new Vector3(0, 0, -1), moon.transform.position, "a quarter turn about the world's up");
            OrbitAroundPivot.orbitEnabled = false;
            Frames(5);
            Near(new Vector3(0, 0, -1), moon.transform.position, "held while orbiting is off");

            GameObject top = Make("top");
            top.transform.eulerAngles = new Vector3(90, 0, 0);
            ConfigurableSpin world = top.AddComponent<ConfigurableSpin>();
            world.rate = new Vector3(0, 90, 0);
            GameObject own = Make("own");
            own.transform.eulerAngles = new Vector3(90, 0, 0);
            own.AddComponent<ConstantSpin>().rate = new Vector3(0, 90, 0);
            Frames(20);
            Near(Quaternion.Euler(0, 90, 0) * Quaternion.Euler(90, 0, 0) * Vector3.forward,
                top.transform.rotation * Vector3.forward, "about the world's up");
            Near(Quaternion.Euler(90, 0, 0) * Quaternion.Euler(0, 90, 0) * Vector3.forward,
                own.transform.rotation * Vector3.forward, "about its own up");
        }

        [Test]
        public void AnEmptiedHolderGoesAndRestartedSystemsEmitAFrameLater()
        {
            GameObject holder = Make("holder");
            holder.AddComponent<DestroyWhenEmpty>();
            GameObject child = Make("child");
            child.transform.parent = holder.transform;
            ParticleSystem system = child.AddComponent<ParticleSystem>();
            system.Stop();
            system.emissionRate = 100;
            holder.AddComponent<ParticleRestart>();
            TestHost.DrivenFrameLoop(1, Frame);
            ParticleRestart restart = holder.GetComponent<ParticleRestart>();
            CollectionAssert.AreEqual(new[] { system }, restart.systems);
            Assert.IsFalse(system.isPlaying, "held back in the first frame");
            Frames(2);
            Assert.IsTrue(system.isPlaying, "played one frame later");
            NerraEngine.Object.DestroyImmediate(child);
            Frames(1);
            Assert.IsFalse(holder, "the holder went with its last child");
        }

        [Test]
        public void AStartRotationLiesBetweenItsBounds()
        {
            GameObject go = Make("turned");
            RandomStartRotation turn = go.AddComponent<RandomStartRotation>();
            turn.minimum = new Vector3(10, 20, 0);
            turn.maximum = new Vector3(10, 20, 0);
            Frames(1);
            Near(new Vector3(10, 20, 0), go.transform.eulerAngles, "fixed by equal bounds");
        }
    }

    [TestFixture]
    public class SpeedChangeTriggerTests : EffectFixture
    {
        [TearDown]
        public void RestoreSpeed()
        {
            GameClock.SetSpeed(1);
        }

        [TestCase("0.5", "0.5", 8, 12)]
        [TestCase("soon", SpeedChangeTrigger.DefaultDelayText, 38, 42)]
        public void AClickStopsTheGameClockUntilTheDelayHasPassed(string text, string kept, int stillStopped, int running)
        {
            GameObject go = Make("pause button");
            go.AddComponent<UIPushButton>();
            SpeedChangeTrigger trigger = go.AddComponent<SpeedChangeTrigger>();
            trigger.delayText = text;
            Frames(1);
            UICamera.Notify(go, "NotifyClick", null);
            Assert.AreEqual(0, GameClock.GetSpeed());
            Assert.AreEqual(kept, trigger.delayText);
            Frames(stillStopped);
            Assert.AreEqual(0, GameClock.GetSpeed());
            Frames(running - stillStopped);
            Assert.AreEqual(1, GameClock.GetSpeed());
        }
    }

    [TestFixture]
    public class EffectShowcaseTests : EffectFixture
    {
        EffectShowcase showcase;
        GameObject[] prefabs;
        Material plain;
        Material water;

        static readonly object[] SweepCases = { new object[] { -5f } };

        [SetUp]
        public void MakeShowcase()
        {
            prefabs = new[] { "Sparkle", "WaterSpout", "FlameBurstBig" }.Select(n =>
            {
                GameObject p = Make(n);
                p.transform.position = new Vector3(3, 0.5f, 3);
                Make(n + " part").transform.parent = p.transform;
                p.transform.GetChild(0).gameObject.SetActive(false);
                p.SetActive(false);
                return p;
            }).ToArray();
            plain = new Material(Shader.Find("Diffuse"));
            water = new Material(Shader.Find("Diffuse"));
            made.Add(plain);
            made.Add(water);
        }

        EffectShowcase MakeGround<T>() where T : EffectShowcase
        {
            GameObject ground = GameObject.CreatePrimitive(PrimitiveType.Cube);
            made.Add(ground);
            ground.transform.localScale = new Vector3(20, 1, 20);
            ground.transform.position = new Vector3(0, -0.5f, 0);
            showcase = ground.AddComponent<T>();
            showcase.prefabs = prefabs;
            showcase.groundMaterial = plain;
            showcase.waterGroundMaterial = water;
            return showcase;
        }

        void Press(int key)
        {
            TestInput.SetKey(key, true);
            Frames(1);
            TestInput.SetKey(key, false);
            Frames(1);
        }

        // Copies of this fixture's prefabs only: the level holds clones of its own.
        List<GameObject> Spawned()
        {
            HashSet<string> names = new HashSet<string>((prefabs ?? new GameObject[0]).Where(p => p != null).Select(p => p.name + "(Clone)"));
            return UITools.FindAllOfType<Transform>().Select(t => t.gameObject)
                .Where(g => names.Contains(g.name) && g.transform.parent == null).ToList();
        }

        [TearDown]
        public void DropClones()
        {
            foreach (GameObject clone in Spawned())
                NerraEngine.Object.DestroyImmediate(clone);
        }

        [Test]
        public void TheArrowKeysWrapBothWaysAndPickTheGroundByName()
        {
            MakeGround<EffectShowcase>();
            Press(276);
            Assert.AreEqual(2, showcase.index, "left at the first wraps to the last");
            Assert.AreSame(plain, showcase.renderer.sharedMaterial);
            Press(275);
            Assert.AreEqual(0, showcase.index, "right at the last wraps to the first");
            Press(275);
            Assert.AreEqual(1, showcase.index);
            Assert.AreSame(water, showcase.renderer.sharedMaterial);
        }

        [Test]
        public void TheSweepWalksDownAndJumpsBackToTheTopOfItsRange()
        {
            MakeGround<EffectShowcase>();
            showcase.interval = "0.01";
            HashSet<GameObject> seen = new HashSet<GameObject>();
            List<float> xs = new List<float>();
            System.Action collect = () =>
            {
                foreach (GameObject g in Spawned().Where(g => seen.Add(g)))
                    xs.Add(g.transform.position.x);
            };
            showcase.SetRepeat(true);
            collect();
            for (int i = 0; i < 12; ++i)
            {
                Frames(1);
                collect();
            }
            showcase.SetRepeat(false);
            Frames(2);
            collect();
            CollectionAssert.AreEqual(new float[] { -5, 5, 4, 3, 2, 1, 0, -1, -2, -3, -4, -5, 5 }, xs);
            Assert.AreEqual(0.5f, Spawned()[0].transform.position.y - showcase.transform.position.y, 1e-4f,
                "the prefab's own height above the ground");
        }

        [Test]
        public void AnIntervalThatIsNoNumberEndsTheRepeat()
        {
            MakeGround<EffectShowcase>();
            showcase.interval = "";
            showcase.SetRepeat(true);
            Frames(2);
            Assert.IsFalse(showcase.repeat);
            Assert.AreEqual(1, Spawned().Count, "one spawn, then the end");
            Frames(4);
            Assert.AreEqual(1, Spawned().Count);
        }

        [Test]
        public void TheIntervalFieldKeepsTenCharactersAndLosesThePatternsOnes()
        {
            MakeGround<EffectShowcase>();
            showcase.interval = "12ab3.5xyz789";
            TestHost.GUIEvent(8, 0, 0, 0);
            TestHost.GUIEvent(7, 0, 0, 0);
            Assert.AreEqual("123.5", showcase.interval);
        }

        [Test]
        public void TheHeightsTwinTakesTheEarlierOfTwoMatchingPrefixes()
        {
            MakeGround<EffectShowcaseWithHeights>();
            Assert.IsFalse(showcase.sweep);
            showcase.index = 2;
            GameObject go = showcase.Spawn();
            made.Add(go);
            Assert.AreEqual(new Vector3(0, 2, 0), go.transform.position, "Flame before FlameBurst");
            Assert.IsTrue(go.activeSelf);
            Assert.IsTrue(go.transform.GetChild(0).gameObject.activeSelf, "its direct children activated");
        }

        [Test]
        public void AMouseDownOnTheGroundSpawnsAtTheHitPoint()
        {
            MakeGround<EffectShowcase>();
            GameObject eye = Make("eye");
            eye.tag = "MainCamera";
            Camera camera = eye.AddComponent<Camera>();
            eye.transform.position = new Vector3(0, 10, 0);
            eye.transform.eulerAngles = new Vector3(90, 0, 0);
            List<Camera> parked = UITools.FindAllOfType<Camera>().Where(c => c != camera && c.enabled).ToList();
            parked.ForEach(c => c.enabled = false);
            bool before = TestHost.UseOnMouseEvents(true);
            try
            {
                Assert.AreSame(camera, Camera.main, "the ray's camera");
                Vector3 screen = camera.WorldToScreenPoint(new Vector3(2, 0, 1));
                // The touch at the same place, in view points (origin top left, two pixels each).
                float scale = Screen.width / 320f;
                float vx = screen.x / scale;
                float vy = (Screen.height - screen.y) / scale;
                TestHost.ShellTouchEvent(0, (int)TouchPhase.Began, vx, vy, 100, 1);
                TestInput.SetMousePosition(screen.x, screen.y);
                Frames(1);
                Assert.AreEqual(screen.x, Input.mousePosition.x, 1, "the mouse where the touch is");
                Assert.AreEqual(screen.y, Input.mousePosition.y, 1, "the mouse where the touch is");
                TestHost.ShellTouchEvent(0, (int)TouchPhase.Ended, vx, vy, 100.05, 1);
                Frames(1);
                List<GameObject> spawned = Spawned();
                Assert.AreEqual(1, spawned.Count);
                Vector3 at = spawned[0].transform.position;
                Assert.AreEqual(2, at.x, 0.05f);
                Assert.AreEqual(0.5f, at.y, 0.05f, "the hit point on the ground's top plus the prefab's height");
                Assert.AreEqual(1, at.z, 0.05f);
            }
            finally
            {
                TestHost.UseOnMouseEvents(before);
                parked.ForEach(c => c.enabled = true);
            }
        }
    }
}
