using System;
using System.Collections.Generic;
using System.Linq;
using Nerra.Tests.Host;
using Nerra.Tests.Scripts.Hosted.Harness;
using NerraEngine;
using NUnit.Framework;
using Clock = Nerra.Tests.Scripts.Hosted.Harness.GameClock;

namespace Nerra.Tests.Scripts.Hosted.Menus
{
    // A tab as a screen fills it in: a 120 x 60 button under the list's input camera with its background sprite
    // ("TabUp" normal, "TabDown" selected), a label (styles 3 normal, 4 selected) and under the background the
    // child Indicator with its marker Dot; pressed and tapped by a finger on the shell's surface.
    [TestFixture]
    public class TabButtonTests
    {
        readonly List<NerraEngine.Object> made = new List<NerraEngine.Object>();
        readonly List<Camera> hidden = new List<Camera>();
        readonly List<string> clicks = new List<string>();
        TabButton tab;
        IndicatorBehaviour indicator;
        float savedVolume;
        string[] before;

        [TestFixtureSetUp]
        public void StartCapture()
        {
            Assert.IsTrue(TestAudio.StartCapture(64));
        }

        [SetUp]
        public void ATab()
        {
            ShellSurface.Use();
            TestInput.Reset();
            Time.timeScale = 1.0f;
            foreach (Camera camera in UITools.FindAllOfType<Camera>())
            {
                if (camera.enabled)
                {
                    camera.enabled = false;
                    hidden.Add(camera);
                }
            }
            savedVolume = VolumeSettings.SoundVolume;
            VolumeSettings.SoundVolume = 1.0f;
            GameObject rig = CharacterIconListTests.MakeRig(made);
            GameObject button = Child(rig, "Tab", new Vector3(100, 50, 0));
            button.AddComponent<BoxCollider>().size = new Vector3(120, 60, 1);
            GameObject back = Child(button, "Back", Vector3.zero);
            GameObject label = Child(button, "Label", Vector3.zero);
            GameObject mark = Child(back, TabButton.IndicatorChildName, new Vector3(50, 20, 0));
            GameObject dot = Child(mark, "Dot", Vector3.zero);
            indicator = mark.AddComponent<IndicatorBehaviour>();
            indicator.marker = dot;
            tab = new TabButton();
            tab.background = back.AddComponent<UISpriteWidget>();
            tab.background.SetSize(120, 60);
            tab.normalSprite = "TabUp";
            tab.selectedSprite = "TabDown";
            tab.label = label.AddComponent<UITextWidget>();
            tab.buttonObject = button;
            tab.normalLabelStyle = 3;
            tab.selectedLabelStyle = 4;
            clicks.Clear();
            GameTouches.ReleaseAll();
            UICamera.touchPointers.Clear();
            Clock.Settle();
            StopEffects();
            before = TestAudio.StartedClips();
        }

        [TearDown]
        public void DropTab()
        {
            GameTouches.ReleaseAll();
            UICamera.touchPointers.Clear();
            StopEffects();
            for (int i = made.Count - 1; i >= 0; --i)
            {
                if (made[i] != null)
                    NerraEngine.Object.DestroyImmediate(made[i]);
            }
            made.Clear();
            foreach (Camera camera in hidden)
            {
                if (camera != null)
                    camera.enabled = true;
            }
            hidden.Clear();
            VolumeSettings.SoundVolume = savedVolume;
            ShellSurface.Restore();
        }

        static GameObject Child(GameObject parent, string name, Vector3 at)
        {
            GameObject go = new GameObject(name);
            go.layer = CharacterIconListTests.Layer;
            go.transform.parent = parent.transform;
            go.transform.localPosition = at;
            return go;
        }

        static void StopEffects()
        {
            foreach (AudioSource source in SoundsManager.EffectSources)
                source.Stop();
        }

        string[] Started()
        {
            List<string> now = TestAudio.StartedClips().ToList();
            foreach (string old in before)
                now.Remove(old);
            return now.ToArray();
        }

        void Clicked(GameObject go)
        {
            clicks.Add(go.name);
        }

        string Look()
        {
            return tab.background.spriteName + (tab.label != null ? "/" + tab.label.styleId : "");
        }

        [Test]
        public void APressShowsTheSelectedLookAndPlaysTheButtonClipAndTheReleaseTheNormalLook()
        {
            tab.AddClickHandler(Clicked);
            tab.SetSelected(false);
            Assert.AreEqual("TabUp/3", Look());
            GameTouches.Press(tab.buttonObject);
            Assert.AreEqual("TabDown/4", Look(), "pressed");
            CollectionAssert.AreEqual(new[] { "ButtonClickA" }, Started());
            GameTouches.Release();
            Assert.AreEqual("TabUp/3", Look(), "released");
            CollectionAssert.AreEqual(new[] { "Tab" }, clicks);
            Assert.AreEqual(1, Started().Length, "a release plays nothing");

            VolumeSettings.SoundVolume = 0.0f;
            GameTouches.Press(tab.buttonObject);
            Assert.AreEqual("TabDown/4", Look());
            GameTouches.Release();
            Assert.AreEqual(1, Started().Length, "effects off");
        }

        [Test]
        public void ASelectedTabTakesNoTouchesUntilItIsLetGo()
        {
            tab.AddClickHandler(Clicked);
            tab.SetSelected(true);
            Assert.IsFalse(tab.buttonObject.collider.enabled);
            Assert.AreEqual("TabDown/4", Look());
            GameTouches.Tap(tab.buttonObject);
            CollectionAssert.IsEmpty(clicks);
            CollectionAssert.IsEmpty(Started());
            Assert.AreEqual("TabDown/4", Look());

            tab.SetSelected(false);
            Assert.IsTrue(tab.buttonObject.collider.enabled);
            Assert.AreEqual("TabUp/3", Look());
            GameTouches.Tap(tab.buttonObject);
            CollectionAssert.AreEqual(new[] { "Tab" }, clicks);
        }

        [Test]
        public void ATabWithoutALabelChangesOnlyItsSprite()
        {
            UITextWidget label = tab.label;
            label.SetStyleId(7);
            tab.label = null;
            tab.AddClickHandler(Clicked);
            GameTouches.Press(tab.buttonObject);
            Assert.AreEqual("TabDown", Look());
            GameTouches.Release();
            tab.SetSelected(true);
            Assert.AreEqual("TabDown", Look());
            Assert.AreEqual(7, label.styleId, "the label the tab does not hold");
            Assert.IsNull(tab.GetLabel());
            Assert.AreSame(tab.buttonObject, tab.GetButtonObject());
        }

        [Test]
        public void EmptySpriteNamesClearTheSpriteInEitherState()
        {
            tab.normalSprite = string.Empty;
            tab.selectedSprite = string.Empty;
            foreach (bool selected in new[] { true, false })
            {
                tab.background.spriteName = "Leftover";
                tab.SetSelected(selected);
                Assert.AreEqual(string.Empty, tab.background.spriteName, selected ? "selected" : "normal");
            }
            TabButton fresh = new TabButton();
            Assert.AreEqual(string.Empty, fresh.normalSprite);
            Assert.AreEqual(string.Empty, fresh.selectedSprite);
        }

        [Test]
        public void TwoRegistrationsAddTheHandlersTwiceInTheirOrder()
        {
            tab.AddClickHandler(null);
            UIInputHooks hooks = tab.buttonObject.GetComponent<UIInputHooks>();
            Assert.IsTrue(hooks == null || (hooks.onSignal2 == null && hooks.onPressed == null), "no handler: nothing");
            tab.AddClickHandler(Clicked);
            tab.AddClickHandler(Clicked);
            hooks = tab.buttonObject.GetComponent<UIInputHooks>();
            CollectionAssert.AreEqual(new[] { "PlayPressSound", "ApplyLook", "HideIndicatorOnPress",
                "PlayPressSound", "ApplyLook", "HideIndicatorOnPress" },
                hooks.onPressed.GetInvocationList().Select(d => d.Method.Name).ToArray());
            GameTouches.Tap(tab.buttonObject);
            CollectionAssert.AreEqual(new[] { "Tab", "Tab" }, clicks);
            CollectionAssert.AreEqual(new[] { "ButtonClickA", "ButtonClickA" }, Started());
        }

        [Test]
        public void TheIndicatorIsFoundOnceShowsBesideTheNormalSpriteAndHidesOnAPress()
        {
            Assert.IsNull(tab.indicator);
            indicator.gameObject.SetActive(false);
            tab.SetSelected(false);
            tab.RefreshIndicator();
            Assert.AreSame(indicator, tab.indicator);
            Assert.IsTrue(indicator.gameObject.activeSelf, "normal sprite: shown");
            Assert.IsTrue(indicator.marker.activeSelf);

            tab.SetSelected(true);
            indicator.gameObject.name = "Renamed";
            tab.RefreshIndicator();
            Assert.AreSame(indicator, tab.indicator, "not looked up again");
            Assert.IsFalse(indicator.marker.activeSelf, "selected sprite: its marker hidden");
            Assert.IsTrue(indicator.gameObject.activeSelf);

            tab.SetSelected(false);
            tab.RefreshIndicator();
            Assert.IsTrue(indicator.marker.activeSelf);
            tab.AddClickHandler(Clicked);
            GameTouches.Press(tab.buttonObject);
            Assert.IsFalse(indicator.gameObject.activeSelf, "hidden on the press");
            GameTouches.Release();
            Assert.IsFalse(indicator.gameObject.activeSelf);
        }

        [Test]
        public void ATabWithoutAnIndicatorChildRefreshesNothing()
        {
            NerraEngine.Object.DestroyImmediate(indicator.gameObject);
            tab.RefreshIndicator();
            Assert.IsNull(tab.indicator);
            tab.HideIndicatorOnPress(tab.buttonObject, true);
        }
    }
}
