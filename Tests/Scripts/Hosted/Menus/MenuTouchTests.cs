using System;
using System.Collections.Generic;
using Nerra.Tests.Host;
using Nerra.Tests.Scripts.Hosted.Harness;
using NerraEngine;
using NUnit.Framework;
using Clock = Nerra.Tests.Scripts.Hosted.Harness.GameClock;

namespace Nerra.Tests.Scripts.Hosted.Menus
{
    // The popup service's message box and a switch slider in the menus of the game's start-up, driven by
    // fingers through the rig's input cameras. A host of its own: the service object lives on.
    [TestFixture]
    [Category("OwnHost")]
    public class MenuTouchTests
    {
        MenuScreenManager menus;
        GameIsolation isolation;
        float savedVolume;
        readonly List<GameObject> made = new List<GameObject>();

        [TestFixtureSetUp]
        public void TheGameStartsUp()
        {
            Time.timeScale = 1;
            Assert.IsTrue(TestAudio.StartCapture(64));
            menus = GameRig.Start();
        }

        [TestFixtureTearDown]
        public void SurfaceBack()
        {
            ShellSurface.Restore();
        }

        [SetUp]
        public void OwnWorld()
        {
            isolation = GameIsolation.Begin();
            savedVolume = VolumeSettings.SoundVolume;
            VolumeSettings.SoundVolume = 1.0f;
            GameTouches.ReleaseAll();
            Clock.RunFor(0.5f);
        }

        [TearDown]
        public void WorldBack()
        {
            GameTouches.ReleaseAll();
            foreach (GameObject go in made)
            {
                if (go != null)
                    NerraEngine.Object.DestroyImmediate(go);
            }
            made.Clear();
            MessagePopup open = GameObservers.OpenPopup(PopupManager.MessagePopupName) as MessagePopup;
            if (open != null)
                open.Hide();
            foreach (AudioSource source in SoundsManager.EffectSources)
                source.Stop();
            VolumeSettings.SoundVolume = savedVolume;
            isolation.Dispose();
        }

        // The close sounds the sound kit's channels play now.
        static List<string> CloseSoundsPlaying()
        {
            List<string> playing = new List<string>();
            foreach (string clip in TestAudio.StartedClips())
            {
                if (clip.StartsWith("PopupClose", StringComparison.Ordinal))
                    playing.Add(clip);
            }
            return playing;
        }

        [Test]
        public void TheMessageBoxClosesThroughItsButtonWhenTheHandlerCallsItsContinuation()
        {
            List<string> asked = new List<string>();
            MessagePopup popup = menus.Popups.ShowMessage("A message", "Title", "OK", next =>
            {
                asked.Add("close");
                next();
            });
            Clock.RunFor(0.2f);
            Assert.AreSame(popup, GameObservers.OpenPopup(PopupManager.MessagePopupName));
            Assert.That(GameObservers.Texts(popup.gameObject), Is.EqualTo(new[] { "Title", "A message", "    OK    " }));
            Assert.AreEqual(1.0f, popup.fadeWidget.alpha, "the dimmer faded in");

            // The dimmer takes the tap beside the button, and a message box does not close on a tap.
            GameTouches.TapAt(GameTouches.ScreenPoint(popup.button) + new Vector2(0, 150));
            Assert.IsEmpty(asked);
            Assert.IsNotNull(GameObservers.OpenPopup(PopupManager.MessagePopupName));

            Assert.IsEmpty(CloseSoundsPlaying());
            GameTouches.Tap(GameObservers.Button(popup.gameObject, "Button"));
            Assert.That(asked, Is.EqualTo(new[] { "close" }));
            Assert.IsNull(GameObservers.OpenPopup(PopupManager.MessagePopupName), "the continuation hid it");
            Assert.AreEqual(1, CloseSoundsPlaying().Count, "one close sound on the sound kit's channels");
            Assert.AreEqual(0.0f, popup.fadeWidget.alpha);
        }

        [Test]
        public void AHandlerThatNeverCallsItsContinuationKeepsTheBoxOpen()
        {
            int asked = 0;
            MessagePopup popup = menus.Popups.ShowMessage(null, "Title", "OK", next => ++asked);
            Clock.RunFor(0.2f);
            GameTouches.Tap(popup.button);
            GameTouches.Tap(popup.button);
            Assert.AreEqual(2, asked);
            Assert.IsNotNull(GameObservers.OpenPopup(PopupManager.MessagePopupName));
            Assert.IsEmpty(CloseSoundsPlaying());
        }

        // A bar 200 units wide on layer A with its thumb at the value's end.
        SliderSnap MakeSwitch(List<SliderSnap.Switch> snapped, out GameObject thumb, out float barPixels)
        {
            GameObject go = new GameObject("switch");
            made.Add(go);
            go.layer = menus.layerA.layer;
            go.transform.parent = menus.layerA.transform;
            go.transform.localPosition = new Vector3(0, -100, 0);
            go.transform.localScale = Vector3.one;
            UIWidget front = go.AddComponent<UIWidget>();
            front.SetSize(200, 40);
            front.SetPivotRaw(UIPivot.Left);
            thumb = GameRig.AddButton(go, "thumb", Vector2.zero, new Vector2(40, 40));
            UIValueSlider slider = go.AddComponent<UIValueSlider>();
            slider.foreground = front;
            slider.thumb = thumb.transform;
            SliderSnap snap = go.AddComponent<SliderSnap>();
            snap.snapped += s => snapped.Add(s);
            Clock.Step();
            Camera eye = UICamera.FindCameraForLayer(go.layer).boundCamera;
            Vector3[] corners = front.worldCornerPoints;
            barPixels = eye.WorldToScreenPoint(corners[2]).x - eye.WorldToScreenPoint(corners[0]).x;
            return snap;
        }

        [TestCase(0.7f, SliderSnap.Switch.On)]
        [TestCase(0.3f, SliderSnap.Switch.Off)]
        public void ASwitchDraggedPartWaySnapsToTheNearerEndOnRelease(float share, SliderSnap.Switch expected)
        {
            List<SliderSnap.Switch> snapped = new List<SliderSnap.Switch>();
            GameObject thumb;
            float barPixels;
            SliderSnap snap = MakeSwitch(snapped, out thumb, out barPixels);
            Assert.AreEqual(0.0f, snap.slider.value, "starts Off");
            Assert.Greater(barPixels, 50.0f);

            GameTouches.Press(thumb);
            for (int i = 1; i <= GameTouches.DragSteps; ++i)
                GameTouches.MoveBy(share * barPixels / GameTouches.DragSteps, 0);
            Assert.AreEqual(share, snap.slider.value, 0.05f, "the thumb drags freely");
            Assert.IsEmpty(snapped, "nothing while held");
            GameTouches.Release();
            Assert.AreEqual((float)(int)expected, snap.slider.value);
            Assert.That(snapped, Is.EqualTo(new[] { expected }));

            // A tap without a move announces the position again.
            GameTouches.Tap(thumb);
            Assert.That(snapped, Is.EqualTo(new[] { expected, expected }));
        }
    }
}
