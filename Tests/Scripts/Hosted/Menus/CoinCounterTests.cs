using System;
using System.Collections.Generic;
using Nerra.Tests.Host;
using Nerra.Tests.Scripts.Hosted.Harness;
using Nerra.Tests.Scripts.Hosted.UI;
using NerraEngine;
using NUnit.Framework;

namespace Nerra.Tests.Scripts.Hosted.Menus
{
    // A coin counter made as a screen holds one: a button, a background and the number under it, particles, a
    // tick source and a floating label rising from y 20 to 60 with its alpha following t.
    public static class CounterParts
    {
        public static CoinCounter Build(GameObject root, CounterFont font, AudioClip tick)
        {
            CoinCounter counter = root.AddComponent<CoinCounter>();
            counter.button = Child(root, "CoinButton");
            BoxCollider collider = counter.button.AddComponent<BoxCollider>();
            collider.size = new Vector3(120, 40, 1);
            GameObject back = Child(counter.button, "Background");
            counter.background = back.AddComponent<UIWidget>();
            counter.background.SetPivot(UIPivot.Left);
            counter.background.SetSize(10, 20);
            GameObject number = Child(counter.button, "Number");
            counter.label = font.Label(number);
            counter.label.depth = 2;
            GameObject burst = Child(root, "Burst");
            counter.particles = burst.AddComponent<ParticleSystem>();
            counter.particles.Stop();
            counter.tickSoundSource = Child(root, "Tick");
            counter.tickSoundSource.AddComponent<AudioSource>().clip = tick;
            GameObject floating = Child(root, "Floating");
            counter.floatingLabel.label = font.Label(floating);
            floating.transform.localPosition = new Vector3(0, 20, 0);
            counter.floatingLabel.label.enabled = false;
            counter.floatingLabel.alphaCurve = AnimationCurve.Linear(0, 0, 1, 1);
            counter.floatingLabel.riseCurve = AnimationCurve.Linear(0, 0, 1, 1);
            counter.floatingLabel.startY = 20;
            counter.floatingLabel.endY = 60;
            counter.Initialize();
            return counter;
        }

        static GameObject Child(GameObject parent, string name)
        {
            GameObject go = new GameObject(name);
            go.layer = parent.layer;
            go.transform.parent = parent.transform;
            go.transform.localPosition = Vector3.zero;
            go.transform.localScale = Vector3.one;
            return go;
        }

        public static AudioClip Tick(string name)
        {
            AudioClip clip = AudioClip.Create(name, 4410, 1, 44100, false, false);
            clip.SetData(new float[4410], 0);
            return clip;
        }
    }

    // The counter following the user's balance (the fixtures' account, 100 coins) in frames of 0.1 s at game
    // speed 1: each change plays in turn, a gain floating first.
    [TestFixture]
    public class CoinCounterTests : UISceneFixture
    {
        const float FrameTime = 0.1f;

        GameIsolation isolation;
        CounterFont font;
        AudioClip tick;
        CoinCounter counter;
        float savedVolume;

        [SetUp]
        public void ACounter()
        {
            GameSpeedManager.SetSpeed(1.0f);
            Time.timeScale = 1.0f;
            savedVolume = VolumeSettings.SoundVolume;
            VolumeSettings.SoundVolume = 1.0f;
            isolation = GameIsolation.Begin();
            font = new CounterFont();
            tick = CounterParts.Tick("counter tick");
            UIPanel panel = Add<UIPanel>("counter panel", null);
            counter = CounterParts.Build(Make("counter", panel.transform), font, tick);
            TestHost.DrivenFrameLoop(2, FrameTime);
            counter.Show();
        }

        [TearDown]
        public void Restore()
        {
            if (counter != null)
                counter.Hide();
            foreach (AudioSource source in SoundsManager.EffectSources)
                source.Stop();
            VolumeSettings.SoundVolume = savedVolume;
            font.Destroy();
            NerraEngine.Object.DestroyImmediate(tick);
            isolation.Dispose();
        }

        static void Frame()
        {
            TestHost.DrivenFrameLoop(1, FrameTime);
        }

        // One line per frame until the queue is empty: the number, the floating text or "-" while it is off,
        // and whether the button is punched.
        List<string> PlayOut(int maxFrames)
        {
            List<string> seen = new List<string>();
            for (int i = 0; i < maxFrames && counter.queue.Count > 0; ++i)
            {
                seen.Add(State());
                Frame();
            }
            Assert.AreEqual(0, counter.queue.Count, "the changes played out");
            seen.Add(State());
            return seen;
        }

        string State()
        {
            UITextWidget floating = counter.floatingLabel.label;
            return counter.label.text + " " + (floating.enabled ? floating.text : "-") + " " +
                (counter.buttonTransform.localScale.x > 1.0001f ? "punch" : "flat");
        }

        bool TickPlaying()
        {
            foreach (AudioSource source in SoundsManager.EffectSources)
                if (source.isPlaying && source.clip == tick)
                    return true;
            return false;
        }

        void BackgroundFollows(string what)
        {
            Assert.AreEqual((int)counter.label.GetPrintedSize().x + 27, counter.background.width, what);
        }

        [Test]
        public void ShowingJumpsToTheBalanceAndSizesTheBackground()
        {
            Assert.AreEqual("100", counter.label.text);
            Assert.AreEqual(100, counter.displayed);
            Assert.AreEqual(100, counter.lastCoins);
            // '1', '0', '0' advance 7, 6 and 6.
            Assert.AreEqual(19, (int)counter.label.GetPrintedSize().x);
            Assert.AreEqual(19 + 27, counter.background.width);
            Assert.IsFalse(counter.floatingLabel.label.enabled);
            Assert.IsFalse(counter.tickSounds);
        }

        [Test]
        public void AGainFloatsItsAmountThenCountsUpWithAPunchAndEndsExactlyAtTheTarget()
        {
            int ticksBefore = counter.tickCounter;
            UserManager.ChangeBalance(50);
            Assert.AreEqual(150, UserManager.CurrentUser.coins);
            Assert.AreEqual("+50", counter.floatingLabel.label.text);
            Assert.IsFalse(counter.particles.isPlaying, "no burst while the amount floats");
            List<string> seen = new List<string>();
            List<int> numbers = new List<int>();
            bool burst = false, ticked = false;
            for (int i = 0; i < 40 && counter.queue.Count > 0; ++i)
            {
                seen.Add(State());
                numbers.Add(counter.displayed);
                BackgroundFollows("frame " + i);
                burst |= counter.particles.isPlaying;
                ticked |= TickPlaying();
                Frame();
            }
            Assert.AreEqual(0, counter.queue.Count);
            // The amount floats for 1 s (10 frames) over the old number, then goes; the count takes 1 s more.
            for (int i = 0; i < 10; ++i)
                Assert.AreEqual("100 +50 flat", seen[i], "frame " + i);
            Assert.AreEqual("100 - flat", seen[10], "the count's first step: t 0, no punch yet");
            Assert.AreEqual("105 - punch", seen[11], "t 0.1: 100 + 5, the punch on");
            Assert.AreEqual("150 - flat", State());
            Assert.AreEqual(20, seen.Count, string.Join(" | ", seen.ToArray()));
            for (int i = 1; i < numbers.Count; ++i)
                Assert.GreaterOrEqual(numbers[i], numbers[i - 1], "counting up");
            Assert.IsTrue(burst, "the particles played during the count");
            Assert.IsTrue(ticked, "ticks sounded");
            Assert.AreEqual(Vector3.one, counter.buttonTransform.localScale);
            BackgroundFollows("at the end");
            Assert.IsFalse(counter.tickSounds);
            // Steps at t 0 .. 0.9 and the final one: eleven updates while ticking.
            Assert.AreEqual(ticksBefore + 11, counter.tickCounter);
        }

        [Test]
        public void TheTickCounterCountsOnlyWhileCountingAndRunsOnAcrossCounts()
        {
            UserManager.ChangeBalance(-10);
            PlayOut(40);
            int after = counter.tickCounter;
            Assert.AreEqual(11, after);
            counter.SetDisplayed(90);
            Assert.AreEqual(11, counter.tickCounter, "not ticking outside a count");
            UserManager.ChangeBalance(-10);
            PlayOut(40);
            Assert.AreEqual(22, counter.tickCounter, "never reset");

            // While ticking, a tick sounds on the even counts only.
            counter.tickSounds = true;
            List<bool> sounded = new List<bool>();
            for (int i = 0; i < 4; ++i)
            {
                foreach (AudioSource source in SoundsManager.EffectSources)
                    source.Stop();
                counter.SetDisplayed(80 + i);
                sounded.Add(TickPlaying());
            }
            counter.tickSounds = false;
            CollectionAssert.AreEqual(new[] { true, false, true, false }, sounded, "counts 22 to 25");
        }

        [Test]
        public void ALossCountsDownAtOnceWithoutFloatParticlesOrPunch()
        {
            UserManager.ChangeBalance(-30);
            Assert.IsFalse(counter.floatingLabel.label.enabled);
            List<string> seen = PlayOut(40);
            Assert.AreEqual("100 - flat", seen[0]);
            Assert.AreEqual("97 - flat", seen[1], "t 0.1: 100 - 3");
            foreach (string line in seen)
                StringAssert.EndsWith("- flat", line);
            Assert.AreEqual("70 - flat", State());
            Assert.AreEqual(11, seen.Count);
            Assert.IsFalse(counter.particles.isPlaying);
            BackgroundFollows("after the loss");
        }

        [Test]
        public void TwoQuickGainsPlayInTurnTheSecondFloatingOnlyAfterTheFirstCount()
        {
            UserManager.ChangeBalance(50);
            UserManager.ChangeBalance(20);
            Assert.AreEqual(2, counter.queue.Count, "the second waits");
            Assert.AreEqual(170, counter.lastCoins);
            List<string> seen = PlayOut(80);
            string all = string.Join(" | ", seen.ToArray());
            // The first float (frames 0 to 9) and count (10 to 19); the count's end floats the second amount.
            for (int i = 0; i < 20; ++i)
                Assert.IsFalse(seen[i].Contains("+20"), "frame " + i + ": " + all);
            Assert.AreEqual("145 - punch", seen[19], all);
            Assert.AreEqual("150 +20 flat", seen[20], all);
            Assert.AreEqual("150 - flat", seen[30], "the second count's first step");
            Assert.AreEqual("170 - flat", State());
            Assert.AreEqual(41, seen.Count, string.Join(" | ", seen.ToArray()));
        }

        [Test]
        public void HidingDuringTheFloatStopsItWithoutACountAndEmptiesTheQueue()
        {
            UserManager.ChangeBalance(50);
            UserManager.ChangeBalance(-5);
            for (int i = 0; i < 3; ++i)
                Frame();
            counter.Hide();
            Assert.AreEqual(0, counter.queue.Count);
            Assert.IsFalse(counter.floatingLabel.label.enabled);
            Assert.IsNull(counter.floatingLabel.stopHandle);
            for (int i = 0; i < 30; ++i)
                Frame();
            Assert.AreEqual("100", counter.label.text, "no count started");
            // Not following the balance while hidden.
            UserManager.ChangeBalance(10);
            Assert.AreEqual(0, counter.queue.Count);
            counter.Show();
            Assert.AreEqual("155", counter.label.text, "the balance at once");
            Assert.IsFalse(counter.floatingLabel.label.enabled);
            Frame();
            Assert.AreEqual("155", counter.label.text);
        }

        // A show while a gain floats, and one while a loss counts: each drops what was under way, and the
        // changes after it play.
        [Test]
        public void ASecondShowDropsTheChangeUnderWayAndLaterChangesPlay()
        {
            UserManager.ChangeBalance(50);
            Frame();
            counter.Show();
            Assert.AreEqual(0, counter.queue.Count);
            Assert.AreEqual("150 - flat", State());
            UserManager.ChangeBalance(-10);
            Frame();
            Frame();
            Assert.AreEqual(1, counter.queue.Count, "counting down");
            counter.Show();
            Assert.AreEqual("140 - flat", State());
            UserManager.ChangeBalance(20);
            List<string> seen = PlayOut(80);
            Assert.AreEqual("140 +20 flat", seen[0], string.Join(" | ", seen.ToArray()));
            Assert.AreEqual("160 - flat", State());
            Assert.IsFalse(counter.tickSounds);
        }

        [Test]
        public void ACounterOutOfTheHierarchyTakesTheChangeWithoutACount()
        {
            Transform parent = counter.transform.parent;
            parent.gameObject.SetActive(false);
            UserManager.ChangeBalance(-30);
            Assert.AreEqual(0, counter.queue.Count, "consumed at once");
            Assert.AreEqual("100", counter.label.text);
            parent.gameObject.SetActive(true);
            Frame();
            Assert.AreEqual("100", counter.label.text, "nothing plays later");
            counter.Show();
            Assert.AreEqual("70", counter.label.text);
        }

        // The user manager's own callers go on hearing every change after a shown counter went.
        [Test]
        public void ACounterDestroyedWhileShownHearsNoFurtherChanges()
        {
            List<int> heard = new List<int>();
            System.Action<int> listener = heard.Add;
            UserManager.AddBalanceChanged(listener);
            try
            {
                NerraEngine.Object.DestroyImmediate(counter.gameObject);
                counter = null;
                UserManager.ChangeBalance(50);
                CollectionAssert.AreEqual(new[] { 150 }, heard);
            }
            finally
            {
                UserManager.RemoveBalanceChanged(listener);
            }
        }

        [Test]
        public void TheButtonsClickReachesTheOwnersCallbackThroughItsInputHooks()
        {
            List<GameObject> clicked = new List<GameObject>();
            UIInputHooks.FindOrAdd(counter.button).NotifyClick();
            counter.onButtonClicked = clicked.Add;
            UIInputHooks.FindOrAdd(counter.button).NotifyClick();
            CollectionAssert.AreEqual(new[] { counter.button }, clicked);
            counter.SetButtonEnabled(false);
            Assert.IsFalse(counter.button.GetComponent<Collider>().enabled);
            counter.SetButtonEnabled(true);
            Assert.IsTrue(counter.button.GetComponent<Collider>().enabled);
        }

        [Test]
        public void ShowingAgainStopsTheBurstAndPutsTheButtonBack()
        {
            counter.particles.Play();
            counter.buttonTransform.localScale = new Vector3(2, 2, 2);
            counter.Show();
            Frame();
            Assert.IsFalse(counter.particles.isPlaying, "cleared and stopped");
            Assert.AreEqual(Vector3.one, counter.buttonTransform.localScale);
            // Subscribed once however often it is shown.
            UserManager.ChangeBalance(-1);
            Assert.AreEqual(1, counter.queue.Count);
        }
    }

    // The floating amount over frames of 0.25 s: its text, its rise and fade, its end, and a cancel half-way.
    [TestFixture]
    public class FloatingAmountLabelTests : UISceneFixture
    {
        CounterFont font;
        FloatingAmountLabel floating;
        int ended;

        [SetUp]
        public void ALabel()
        {
            GameSpeedManager.SetSpeed(1.0f);
            Time.timeScale = 1.0f;
            font = new CounterFont();
            UIPanel panel = Add<UIPanel>("floating panel", null);
            floating = new FloatingAmountLabel();
            GameObject go = Make("floating", panel.transform);
            floating.label = font.Label(go);
            go.transform.localPosition = new Vector3(7, 0, 3);
            floating.alphaCurve = AnimationCurve.Linear(0, 1, 1, 0);
            floating.riseCurve = AnimationCurve.Linear(0, 0, 1, 1);
            floating.startY = 10;
            floating.endY = 50;
            ended = 0;
            TestHost.DrivenFrameLoop(2, 0.25f);
        }

        [TearDown]
        public void Drop()
        {
            floating.Stop();
            font.Destroy();
        }

        [Test]
        public void ADisplayRisesAndFadesByItsCurvesThenHidesAndCallsBack()
        {
            floating.Show(50, () => ++ended);
            Assert.IsTrue(floating.label.enabled);
            Assert.AreEqual("+50", floating.label.text);
            Vector3[] expected =
            {
                new Vector3(7, 10, 3), new Vector3(7, 20, 3), new Vector3(7, 30, 3), new Vector3(7, 40, 3),
            };
            float[] alphas = { 1, 0.75f, 0.5f, 0.25f };
            for (int i = 0; i < 4; ++i)
            {
                Assert.AreEqual(alphas[i], floating.label.alpha, 1e-4f, "alpha at frame " + i);
                Assert.AreEqual(expected[i].y, floating.label.transform.localPosition.y, 1e-3f, "y at frame " + i);
                Assert.AreEqual(7, floating.label.transform.localPosition.x, 1e-4f);
                Assert.AreEqual(3, floating.label.transform.localPosition.z, 1e-4f);
                Assert.AreEqual(0, ended);
                TestHost.DrivenFrameLoop(1, 0.25f);
            }
            Assert.AreEqual(1, ended, "the end after a second");
            Assert.IsFalse(floating.label.enabled);
        }

        // The display's timer stopped half-way: no end step, neither the hiding nor the callback.
        [Test]
        public void ACancelHalfWayEndsTheRunWithoutItsEndStep()
        {
            floating.Show(5, () => ++ended);
            TestHost.DrivenFrameLoop(2, 0.25f);
            Assert.AreEqual(30, floating.label.transform.localPosition.y, 1e-3f);
            floating.Cancel();
            Assert.IsNull(floating.stopHandle);
            TestHost.DrivenFrameLoop(6, 0.25f);
            Assert.AreEqual(0, ended);
            Assert.IsTrue(floating.label.enabled, "Cancel leaves the label as it was");
            Assert.AreEqual(30, floating.label.transform.localPosition.y, 1e-3f, "no further step");
            floating.Stop();
            Assert.IsFalse(floating.label.enabled);
        }

        [Test]
        public void ANewDisplayCancelsTheRunningOne()
        {
            int first = 0;
            floating.Show(5, () => ++first);
            TestHost.DrivenFrameLoop(2, 0.25f);
            floating.Show(7, () => ++ended);
            Assert.AreEqual("+7", floating.label.text);
            TestHost.DrivenFrameLoop(8, 0.25f);
            Assert.AreEqual(0, first, "the replaced display never ends");
            Assert.AreEqual(1, ended);
        }
    }
}
