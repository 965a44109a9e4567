using System;
using System.Collections;
using System.Collections.Generic;
using Nerra.Tests.Host;
using NerraEngine;
using NUnit.Framework;

namespace Nerra.Tests.Scripts.Hosted.Harness
{
    // The two buttons of the test prefab (TwoButtons.prefab) under its input camera, over the shell's surface:
    // what each hears through its input hooks, by its name.
    [TestFixture]
    public class GameTouchesTests
    {
        const int Layer = 27;

        TouchScene scene;
        readonly List<string> heard = new List<string>();
        readonly List<int> pressTaps = new List<int>();
        GameObject first;
        GameObject second;

        [SetUp]
        public void TwoButtons()
        {
            scene = TouchScene.Begin();
            GameObject buttons = scene.Add(TestPrefabs.Instantiate("TwoButtons.prefab", "HarnessTwoButtons", 11));
            first = Hooked(buttons.transform.Find("First").gameObject);
            second = Hooked(buttons.transform.Find("Second").gameObject);
            scene.Ready();
            // Past any click of an earlier test.
            GameClock.RunFor(0.5f);
            heard.Clear();
            pressTaps.Clear();
        }

        [TearDown]
        public void DropButtons()
        {
            scene.Dispose();
        }

        GameObject Make(string name, float x, float y, float z)
        {
            GameObject go = new GameObject(name);
            go.layer = Layer;
            go.transform.position = new Vector3(x, y, z);
            scene.Add(go);
            return go;
        }

        // A 200 x 200 pixel collider whose hooks note what Hooked notes.
        GameObject Button(string name, float x, float y, float z)
        {
            GameObject go = Make(name, x, y, z);
            go.AddComponent<BoxCollider>().size = new Vector3(200, 200, 1);
            return Hooked(go);
        }

        // The object's hooks note clicks, double clicks, presses (with the touch's tap count) and drags.
        GameObject Hooked(GameObject go)
        {
            UIInputHooks hooks = UIInputHooks.FindOrAdd(go);
            hooks.onSignal2 = g => heard.Add(g.name + " click");
            hooks.onSignal3 = g => heard.Add(g.name + " double");
            hooks.onPressed = (g, pressed) =>
            {
                if (pressed)
                    pressTaps.Add(Input.touchCount > 0 ? Input.GetTouch(0).tapCount : -1);
            };
            hooks.onDragDelta = (g, delta) => heard.Add(g.name + " drag " + Mathf.Round(delta.x) + "," + Mathf.Round(delta.y));
            return go;
        }

        string Heard()
        {
            return string.Join(" | ", heard.ToArray());
        }

        [TestCase("a tap", "First click")]
        [TestCase("a quick tap", "First click")]
        [TestCase("the collider off", "")]
        [TestCase("the button inactive", "")]
        [TestCase("a collider over it", "Cover click")]
        [TestCase("the third finger", "First click")]
        [TestCase("the sixteenth finger", "First click")]
        [TestCase("the second button", "Second click")]
        public void ATapOnTheFirstButton(string how, string expected)
        {
            int finger = 0;
            bool quick = false;
            switch (how)
            {
            case "a quick tap":
                quick = true;
                break;
            case "the collider off":
                first.GetComponent<Collider>().enabled = false;
                break;
            case "the button inactive":
                first.SetActive(false);
                break;
            case "a collider over it":
                Button("Cover", -160, 0, -1);
                break;
            case "the third finger":
                // Two fingers held on nothing.
                GameTouches.PressAt(new Vector2(320, 100), 0);
                GameTouches.PressAt(new Vector2(330, 900), 1);
                finger = 2;
                break;
            case "the sixteenth finger":
                finger = 15;
                break;
            }
            Vector2 point = GameTouches.ScreenPoint(how == "the second button" ? second : first);
            Assert.AreEqual(how == "the second button" ? 480 : 160, point.x, 0.01f, "the centre in pixels");
            Assert.AreEqual(480, point.y, 0.01f);
            GameTouches.TapAt(point, finger, quick);
            Assert.AreEqual(expected, Heard(), how);
            Assert.IsFalse(GameTouches.IsDown(finger));
        }

        [Test]
        public void ATouchIsFedInViewPointsFromTheTopLeft()
        {
            GameObject probe = Make("Probe", 0, 0, 0);
            probe.AddComponent<BoxCollider>().size = new Vector3(10, 10, 1);
            probe.transform.position = new Vector3(-220, 330, 0);
            Vector2 pixels = GameTouches.ScreenPoint(probe);
            Assert.AreEqual(new Vector2(100, 810), pixels);
            GameTouches.Press(probe, 3);
            Assert.AreEqual(1, Input.touchCount);
            Touch touch = Input.GetTouch(0);
            Assert.AreEqual(TouchPhase.Began, touch.phase);
            Assert.AreEqual(new Vector2(100, 810), touch.position, "the engine's pixels, origin bottom left");
            GameClock.Step();
            Assert.AreEqual(TouchPhase.Stationary, Input.GetTouch(0).phase, "a frame without events ages it");
            GameTouches.MoveBy(12, -6, 3);
            Assert.AreEqual(TouchPhase.Moved, Input.GetTouch(0).phase);
            Assert.AreEqual(new Vector2(112, 804), Input.GetTouch(0).position);
            GameTouches.Release(3);
            Assert.AreEqual(TouchPhase.Ended, Input.GetTouch(0).phase);
            GameClock.Step();
            Assert.AreEqual(0, Input.touchCount);
        }

        // The drag starts past the input camera's threshold, with the way moved so far.
        [Test]
        public void ADragOfAHundredPixelsGivesItsDeltasInOrder()
        {
            GameTouches.Drag(first, 100, -40);
            Assert.AreEqual("First drag 50,-20 | First drag 25,-10 | First drag 25,-10", Heard());
            GameTouches.Drag(first, -100, 0);
            Assert.AreEqual("First drag 50,-20 | First drag 25,-10 | First drag 25,-10 | " +
                "First drag -50,0 | First drag -25,0 | First drag -25,0", Heard(), "back the other way");
        }

        [Test]
        public void TwoTapsCloseTogetherCountTwoAndFarApartOne()
        {
            // A tap is a frame down and a frame up; then the gap until the next press.
            GameTouches.Tap(first);
            GameClock.RunFor(0.15f);
            GameTouches.Tap(first);
            Assert.AreEqual(new[] { 1, 2 }, pressTaps.ToArray(), "0.2 s apart");
            Assert.AreEqual("First click | First click | First double", Heard());

            GameClock.RunFor(1);
            pressTaps.Clear();
            heard.Clear();
            GameTouches.Tap(first);
            GameClock.RunFor(0.45f);
            GameTouches.Tap(first);
            Assert.AreEqual(new[] { 1, 1 }, pressTaps.ToArray(), "0.5 s apart");
            Assert.AreEqual("First click | First click", Heard());
        }

        [Test]
        public void APrefabTextIsLoadedByTheGamesLoaderAndAFaultyOneNamesItsLine()
        {
            CollectionAssert.AreEqual(new[] { "harnesstwobuttons" }, TestPrefabs.Add("TwoButtons.prefab"));
            Assert.AreSame(first.GetComponent<UIInputHooks>(), UIInputHooks.FindOrAdd(first), "the prefab's own hooks");
            string path = System.IO.Path.Combine(System.IO.Path.GetTempPath(), "nerra-bad-prefab-" + Guid.NewGuid().ToString("N"));
            ArgumentException e = Assert.Throws<ArgumentException>(() =>
                TestShell.AddPrefabs("prefab 11 HarnessBad\nobject root\n  layer 27\n  sparkle 1\n", path));
            StringAssert.StartsWith("prefab text:4: ", e.Message);
            Assert.Throws<Exception>(() => PrefabLoader.LoadPrefab("HarnessBad", 11), "nothing named");
            System.IO.File.Delete(path);
        }

        [Test]
        public void APrefabTextSetsAnIntEnumerationByItsNumber()
        {
            string path = System.IO.Path.Combine(System.IO.Path.GetTempPath(), "nerra-enum-prefab-" + Guid.NewGuid().ToString("N"));
            try
            {
                TestShell.AddPrefabs("prefab 11 HarnessPivot\nobject root\n  script UIWidget\n  field mPivot 3\n", path);
                GameObject copy = (GameObject)NerraEngine.Object.Instantiate(PrefabLoader.LoadPrefab("HarnessPivot", 11));
                Assert.AreEqual(UIPivot.Left, copy.GetComponent<UIWidget>().pivot);
                NerraEngine.Object.DestroyImmediate(copy);
                ArgumentException e = Assert.Throws<ArgumentException>(() =>
                    TestShell.AddPrefabs("prefab 11 HarnessPivotBad\nobject root\n  script UIWidget\n  field mPivot left\n", path));
                StringAssert.Contains("prefab text:4: \"left\" does not fit the field \"mPivot\"", e.Message);
            }
            finally
            {
                System.IO.File.Delete(path);
            }
        }

        [Test]
        public void BadFingersAndObjectsAreRefused()
        {
            Assert.Throws<ArgumentOutOfRangeException>(() => GameTouches.Tap(first, 16));
            Assert.Throws<ArgumentOutOfRangeException>(() => GameTouches.Tap(first, -1));
            Assert.Throws<InvalidOperationException>(() => GameTouches.Release(4), "not down");
            GameObject elsewhere = Make("Elsewhere", 0, 0, 0);
            elsewhere.layer = 26;
            InvalidOperationException e = Assert.Throws<InvalidOperationException>(() => GameTouches.Tap(elsewhere));
            Assert.AreEqual("no input camera draws layer 26 of Elsewhere", e.Message);
            GameTouches.Press(first, 5);
            Assert.Throws<InvalidOperationException>(() => GameTouches.Press(first, 5), "already down");
            GameTouches.Release(5);
            Assert.AreEqual("First click", Heard());
        }
    }

    public class ClockProbe : MonoBehaviour
    {
        public readonly List<int> resumed = new List<int>();
        public readonly List<string> keys = new List<string>();

        void Update()
        {
            if (Input.GetKeyDown(KeyCode.Escape))
                keys.Add(Time.frameCount + " down");
            if (Input.GetKeyUp(KeyCode.Escape))
                keys.Add(Time.frameCount + " up");
        }

        public IEnumerator WaitThenNote(float seconds)
        {
            yield return new WaitForSeconds(seconds);
            resumed.Add(Time.frameCount);
        }
    }

    // The driven clock: whole frames of a fixed time, and a wait that fails naming where it stopped.
    [TestFixture]
    public class GameClockTests
    {
        GameObject made;

        [SetUp]
        public void Settle()
        {
            Time.timeScale = 1;
            GameSpeedManager.SetSpeed(1);
            GameClock.Settle();
        }

        [TearDown]
        public void Drop()
        {
            if (made != null)
                NerraEngine.Object.DestroyImmediate(made);
        }

        [Test]
        public void RunForAdvancesTheEnginesClocksByWholeFrames()
        {
            float time = Time.time;
            float real = Time.realtimeSinceStartup;
            int frame = Time.frameCount;
            Assert.AreEqual(7, GameClock.RunFor(0.35f));
            Assert.AreEqual(frame + 7, Time.frameCount);
            // Float seconds: a few of their steps at some hundred seconds.
            Assert.AreEqual(time + 0.35f, Time.time, 1e-4f);
            Assert.AreEqual(real + 0.35f, Time.realtimeSinceStartup, 1e-4f);
            Assert.AreEqual(GameClock.Frame, GameSpeedManager.DeltaTime, 1e-7f);
            Assert.AreEqual(1, GameClock.RunFor(0.01f), "a short time is one frame");
            Assert.AreEqual(0, GameClock.RunFor(0));
            Assert.Throws<ArgumentOutOfRangeException>(() => GameClock.RunFor(-1));
        }

        [Test]
        public void AWaitAndTheMainThreadQueueResumeOnTheirFrame()
        {
            made = new GameObject("Clock probe");
            ClockProbe probe = made.AddComponent<ClockProbe>();
            if (UITools.FindAllOfType<ThreadPooling>().Length == 0)
                made.AddComponent<ThreadPooling>();
            int start = Time.frameCount;
            int queuedAt = -1;
            probe.StartCoroutine(probe.WaitThenNote(0.3f));
            ThreadPooling.QueueOnMainThread(() => queuedAt = Time.frameCount, 0.2f, true);
            GameClock.RunFor(1);
            CollectionAssert.AreEqual(new[] { start + 6 }, probe.resumed, "0.3 s: the sixth frame");
            Assert.AreEqual(start + 4, queuedAt, "0.2 s: the fourth frame");
        }

        [Test]
        public void AKeyPressIsDownInOneFrameAndUpInTheNext()
        {
            made = new GameObject("Key probe");
            ClockProbe probe = made.AddComponent<ClockProbe>();
            GameClock.Step();
            int start = Time.frameCount;
            GameKeys.Press(KeyCode.Escape);
            GameClock.Step();
            CollectionAssert.AreEqual(new[] { (start + 1) + " down", (start + 2) + " up" }, probe.keys);
        }

        [Test]
        public void RunUntilStopsWhenTheConditionHoldsAndOtherwiseNamesTheFrameReached()
        {
            int start = Time.frameCount;
            Assert.AreEqual(0, GameClock.RunUntil(() => true, 10));
            Assert.AreEqual(3, GameClock.RunUntil(() => Time.frameCount >= start + 3, 10));
            Assert.AreEqual(start + 3, Time.frameCount);
            AssertionException e = Assert.Throws<AssertionException>(() => GameClock.RunUntil(() => false, 4, "the door"));
            StringAssert.StartsWith("the door did not hold within 4 frames (engine frame " + (start + 7) + ")", e.Message);
        }
    }
}
