using System;
using System.Collections.Generic;
using System.Linq;
using Nerra.Tests.Host;
using Nerra.Tests.Scripts.Hosted.Harness;
using NerraEngine;
using NUnit.Framework;
using Clock = Nerra.Tests.Scripts.Hosted.Harness.GameClock;

namespace Nerra.Tests.Scripts.Hosted.GameContent
{
    // The two swap buttons of SwapButtons.prefab under its input camera, pressed and dragged by a finger on
    // the shell's surface; the click sounds read from the sound kit's channels.
    [TestFixture]
    public class SpriteSwapButtonTests
    {
        TouchScene scene;
        GameObject both;
        GameObject plain;

        [TestFixtureSetUp]
        public void StartCapture()
        {
            Assert.IsTrue(TestAudio.StartCapture(64));
        }

        [SetUp]
        public void TwoButtons()
        {
            scene = TouchScene.Begin();
            GameObject buttons = scene.Add(TestPrefabs.Instantiate("SwapButtons.prefab", "SwapButtons", 11));
            both = buttons.transform.Find("Both").gameObject;
            plain = buttons.transform.Find("Plain").gameObject;
            scene.Ready();
            Clock.RunFor(0.5f);
            TouchScene.StopEffects();
            scene.ListenFromHere();
        }

        [TearDown]
        public void DropButtons()
        {
            scene.Dispose();
        }

        static string Shown(GameObject button)
        {
            return button.GetComponent<UISpriteWidget>().spriteName;
        }

        [Test]
        public void StartTakesTheWidgetsSpriteAsNormalAndKeepsAGivenPressedOne()
        {
            SpriteSwapButton swap = both.GetComponent<SpriteSwapButton>();
            Assert.AreEqual("KeyUp", swap.GetNormalSprite(), "the widget's name replaces the stale one");
            Assert.AreEqual("KeyDown", swap.GetPressedSprite());
            Assert.AreSame(both.GetComponent<UISpriteWidget>(), swap.GetSprite());
            SpriteSwapButton bare = plain.GetComponent<SpriteSwapButton>();
            Assert.AreEqual("PlainUp", bare.GetNormalSprite());
            Assert.AreEqual("PlainUp", bare.GetPressedSprite(), "no pressed sprite: the normal one");
        }

        [Test]
        public void ADragLongerThanFortyPixelsDropsThePressedLookAndTheReleaseChangesNothing()
        {
            SpriteSwapButton swap = both.GetComponent<SpriteSwapButton>();
            GameTouches.Press(both);
            Assert.AreEqual("KeyDown", Shown(both));
            Assert.IsTrue(swap.IsPressed);
            GameTouches.MoveBy(30, 0);
            Assert.AreEqual("KeyDown", Shown(both), "900");
            GameTouches.MoveBy(10, 0);
            Assert.AreEqual("KeyDown", Shown(both), "1600 is no more than the limit");
            GameTouches.MoveBy(1, 0);
            Assert.AreEqual("KeyUp", Shown(both), "1681");
            Assert.IsFalse(swap.IsPressed);
            GameTouches.MoveBy(-60, 0);
            Assert.AreEqual("KeyUp", Shown(both), "a drag back does not press it again");
            GameTouches.Release();
            Assert.AreEqual("KeyUp", Shown(both));
            Assert.IsFalse(swap.IsPressed);

            // The next press starts the distance again. The camera holds a drag back until it passes 40
            // pixels, so the limit itself is met by handing the deltas on directly.
            GameTouches.Press(both);
            GameTouches.MoveBy(40, 0);
            Assert.AreEqual("KeyDown", Shown(both));
            swap.OnDragged(both, new Vector2(-30, 0));
            Assert.AreEqual("KeyDown", Shown(both), "(-30, 0): the camera's held 40 pixels never came");
            swap.OnDragged(both, new Vector2(-10, 0));
            Assert.AreEqual("KeyDown", Shown(both), "(-40, 0): 1600");
            swap.OnDragged(both, new Vector2(0, 1));
            Assert.AreEqual("KeyUp", Shown(both), "(-40, 1): 1601");
            GameTouches.Release();
            Assert.AreEqual("KeyUp", Shown(both));
        }

        [Test]
        public void TheSettersShowTheirSpriteOnlyInTheirState()
        {
            SpriteSwapButton swap = both.GetComponent<SpriteSwapButton>();
            swap.SetPressedSprite("KeyLit");
            Assert.AreEqual("KeyUp", Shown(both), "released: the pressed sprite waits");
            GameTouches.Press(both);
            Assert.AreEqual("KeyLit", Shown(both));
            swap.SetNormalSprite("KeyIdle");
            Assert.AreEqual("KeyLit", Shown(both), "pressed: the normal sprite waits");
            swap.SetPressedSprite("KeyLitToo");
            Assert.AreEqual("KeyLitToo", Shown(both));
            GameTouches.Release();
            Assert.AreEqual("KeyIdle", Shown(both));
            swap.SetNormalSprite("KeyRest");
            Assert.AreEqual("KeyRest", Shown(both));
        }

        [Test]
        public void APressedPlainButtonShowsItsNormalSprite()
        {
            GameTouches.Press(plain);
            Assert.AreEqual("PlainUp", Shown(plain));
            Assert.IsTrue(plain.GetComponent<SpriteSwapButton>().IsPressed);
            GameTouches.Release();
            Assert.AreEqual("PlainUp", Shown(plain));
        }

        [Test]
        public void APressPlaysOneDefaultClickOnlyWhileEffectsAreOn()
        {
            VolumeSettings.SoundVolume = 0.0f;
            GameTouches.Press(both);
            GameTouches.Release();
            CollectionAssert.IsEmpty(scene.Started(), "effects off");

            VolumeSettings.SoundVolume = 1.0f;
            GameTouches.Press(both);
            string[] started = scene.Started();
            Assert.AreEqual(1, started.Length, string.Join(", ", started));
            StringAssert.StartsWith("ButtonClick", started[0]);
            GameTouches.Release();
            Assert.AreEqual(1, scene.Started().Length, "a release plays nothing");
        }

        [Test]
        public void AButtonsOwnClipPlaysInsteadOfTheDefaults()
        {
            AudioClip tone = AudioClip.Create("swap own click", 4410, 1, 44100, false, false);
            tone.SetData(Enumerable.Repeat(0.25f, 4410).ToArray(), 0);
            scene.Add(tone);
            both.GetComponent<SpriteSwapButton>().clickSound = tone;
            GameTouches.Press(both);
            CollectionAssert.AreEqual(new[] { "swap own click" }, scene.Started());
        }

        [Test]
        public void ItsHandlersJoinThoseAlreadyOnTheObject()
        {
            GameObject buttons = scene.Add(TestPrefabs.Instantiate("SwapButtons.prefab", "SwapButtons", 11));
            GameObject other = buttons.transform.Find("Both").gameObject;
            List<string> heard = new List<string>();
            UIInputHooks hooks = UIInputHooks.FindOrAdd(other);
            hooks.onPressed = (g, pressed) => heard.Add("pressed " + pressed);
            hooks.onDragDelta = (g, delta) => heard.Add("drag");
            // The first copy's buttons are off the finger's way.
            ((GameObject)scene.Made[0]).SetActive(false);
            Clock.Step();
            GameTouches.Press(other);
            GameTouches.MoveBy(50, 0);
            GameTouches.Release();
            Assert.AreEqual("pressed True | drag | pressed False", string.Join(" | ", heard.ToArray()));
            Assert.AreEqual("KeyUp", Shown(other), "the swap button heard the drag too");
        }
    }
}
