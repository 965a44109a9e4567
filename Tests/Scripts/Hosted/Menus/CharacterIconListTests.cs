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
    // The sample data's character icon list under an orthographic input camera whose world units are the shell
    // surface's pixels (origin at its centre), on layer 27, tapped by a finger on the shell's surface; the game
    // data of the harness's isolated world gives the characters their styles.
    [TestFixture]
    public class CharacterIconListTests
    {
        public const int Layer = 27;

        // The icons in list order: type, x.
        static readonly object[][] Order =
        {
            new object[] { CharacterType.Fighter2, -250.0f },
            new object[] { CharacterType.Fighter4, -150.0f },
            new object[] { CharacterType.Fighter3, -50.0f },
            new object[] { CharacterType.Fighter1, 50.0f },
            new object[] { CharacterType.Fighter5, 150.0f },
            new object[] { CharacterType.Fighter6, 250.0f },
        };

        readonly List<NerraEngine.Object> made = new List<NerraEngine.Object>();
        readonly List<Camera> hidden = new List<Camera>();
        readonly List<CharacterData> picks = new List<CharacterData>();
        GameIsolation isolation;
        CharacterIconList list;
        float savedVolume;
        string[] before;

        [TestFixtureSetUp]
        public void StartCapture()
        {
            Assert.IsTrue(TestAudio.StartCapture(64));
        }

        [SetUp]
        public void AList()
        {
            ShellSurface.Use();
            TestInput.Reset();
            Time.timeScale = 1.0f;
            GameSpeedManager.SetPaused(false);
            GameSpeedManager.SetSpeed(1.0f);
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
            isolation = GameIsolation.Begin();
            list = MakeList(made);
            list.Initialize();
            picks.Clear();
            GameTouches.ReleaseAll();
            UICamera.touchPointers.Clear();
            Clock.Settle();
            StopEffects();
            before = TestAudio.StartedClips();
        }

        [TearDown]
        public void DropList()
        {
            GameTouches.ReleaseAll();
            UICamera.touchPointers.Clear();
            StopEffects();
            GameSpeedManager.SetPaused(false);
            GameSpeedManager.SetSpeed(1.0f);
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
            isolation.Dispose();
            ShellSurface.Restore();
        }

        // The list's prefab under a panel seen by an input camera of its own on Layer, clearing to black.
        public static CharacterIconList MakeList(List<NerraEngine.Object> made)
        {
            GameObject rig = MakeRig(made);
            GameObject copy = (GameObject)NerraEngine.Object.Instantiate(PrefabLoader.LoadPrefab("CharacterIconList", 3));
            copy.transform.parent = rig.transform;
            copy.transform.localPosition = Vector3.zero;
            GameUtils.SetLayerRecursively(rig, Layer);
            return copy.GetComponent<CharacterIconList>();
        }

        // A panel under an orthographic input camera on Layer whose world units are the surface's pixels.
        public static GameObject MakeRig(List<NerraEngine.Object> made)
        {
            GameObject rig = new GameObject("icon list rig");
            made.Add(rig);
            rig.AddComponent<UIPanel>();
            GameObject eye = new GameObject("icon list eye");
            eye.transform.parent = rig.transform;
            eye.transform.localPosition = new Vector3(0, 0, -10);
            Camera camera = eye.AddComponent<Camera>();
            camera.orthographic = true;
            camera.orthographicSize = ShellSurface.Height / 2;
            camera.nearClipPlane = 0.3f;
            camera.farClipPlane = 100;
            camera.cullingMask = 1 << Layer;
            camera.depth = 50;
            camera.clearFlags = CameraClearFlags.SolidColor;
            camera.backgroundColor = Color.black;
            eye.AddComponent<UICamera>();
            GameUtils.SetLayerRecursively(rig, Layer);
            return rig;
        }

        public static CharacterInformation Owned(CharacterType type, int power)
        {
            CharacterInformation c = new CharacterInformation();
            c.characterData = CharacterDatabase.Get()[type];
            c.levelEntry = new CharacterLevel(2, 100, power);
            return c;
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

        GameSelectionCharIcon Icon(CharacterType type)
        {
            return list.icons.First(i => i.GetCharacterData().Type == type);
        }

        // The owned {2, 3} with 3 picked.
        List<CharacterInformation> TwoAndThree()
        {
            return new List<CharacterInformation> { Owned(CharacterType.Fighter2, 40), Owned(CharacterType.Fighter3, 55) };
        }

        void BuildTwoAndThree(bool highlight)
        {
            List<CharacterInformation> owned = TwoAndThree();
            list.Build(owned, owned[1], highlight, picks.Add);
        }

        static bool Enabled(Behaviour b)
        {
            return b.enabled;
        }

        [Test]
        public void BuildMakesTheSixIconsOnceAtThePairPlacesWithTheirPortraitsAndColours()
        {
            BuildTwoAndThree(false);
            List<GameSelectionCharIcon> first = list.icons.ToList();
            BuildTwoAndThree(true);
            Assert.AreEqual(6, list.icons.Count);
            CollectionAssert.AreEqual(first, list.icons, "the second build keeps the icons");
            Assert.AreEqual(6, list.iconParent.transform.childCount);
            for (int i = 0; i < Order.Length; ++i)
            {
                GameSelectionCharIcon icon = list.icons[i];
                CharacterData data = icon.GetCharacterData();
                Assert.AreEqual((CharacterType)Order[i][0], data.Type, "icon " + i);
                Assert.AreSame(list.iconParent.transform, icon.transform.parent);
                Assert.AreEqual(new Vector3((float)Order[i][1], 0, 0), icon.transform.localPosition, data.Type.ToString());
                Assert.AreEqual(data.IconSpriteName, icon.portraitSprite.spriteName);
                Color32 c = data.Style.Color;
                Color tint = icon.backgroundWidget.color;
                Assert.AreEqual(c.r / 255.0f, tint.r, 1e-6f, data.Type + " red");
                Assert.AreEqual(c.g / 255.0f, tint.g, 1e-6f, data.Type + " green");
                Assert.AreEqual(c.b / 255.0f, tint.b, 1e-6f, data.Type + " blue");
                Assert.AreEqual(i < 2 ? list.pairLayout1 : i < 4 ? list.pairLayout2 : list.pairLayout3, icon.GetLayoutData());
            }
        }

        // owned list, picked type (0 none), highlight, the states in list order (types 2 4 3 1 5 6), the picked.
        static readonly object[] Passes =
        {
            new object[] { new[] { 2, 3 }, 3, false, new[] { 1, 3, 2, 3, 3, 3 }, new[] { 3 } },
            new object[] { new[] { 2, 3 }, 3, true, new[] { 1, 4, 2, 4, 4, 4 }, new[] { 3 } },
            new object[] { new[] { 3, 2 }, 2, false, new[] { 2, 3, 1, 3, 3, 3 }, new[] { 2 } },
            new object[] { new[] { 2, 3 }, 5, false, new[] { 1, 3, 1, 3, 3, 3 }, new int[0] },
            new object[] { new[] { 2, 3 }, 0, true, new[] { 1, 4, 1, 4, 4, 4 }, new int[0] },
            new object[] { new int[0], 3, true, new[] { 5, 5, 5, 5, 5, 5 }, new int[0] },
        };

        [TestCaseSource("Passes")]
        public void TheOwnedListGivesEachIconItsStateAndLook(int[] owned, int picked, bool highlight, int[] states,
            int[] selected)
        {
            List<CharacterInformation> characters = owned.Select(t => Owned((CharacterType)t, 10)).ToList();
            list.Build(characters, picked == 0 ? null : Owned((CharacterType)picked, 10), highlight, picks.Add);
            for (int i = 0; i < states.Length; ++i)
            {
                GameSelectionCharIcon icon = list.icons[i];
                int state = states[i];
                bool isSelected = selected.Contains((int)icon.GetCharacterData().Type);
                string what = icon.GetCharacterData().Type.ToString();
                Assert.AreEqual(state, icon.GetState(), what);
                Assert.AreEqual(isSelected, Enabled(icon.selectionFrame), what + " frame");
                Assert.AreEqual((state == 1 || state == 2 || state == 5) && !isSelected, Enabled(icon.normalLook),
                    what + " normal look");
                Assert.AreEqual(state == 3, Enabled(icon.lockedLook), what + " locked look");
                Assert.AreEqual(state == 4, Enabled(icon.availableLook), what + " available look");
                Assert.AreEqual(state == 4, icon.availableMarker.gameObject.activeSelf, what + " marker");
            }
            if (selected.Length == 1)
                Assert.AreEqual((CharacterType)selected[0], list.selectedIcon.GetCharacterData().Type);
            else
                Assert.IsNull(list.selectedIcon);
            CollectionAssert.IsEmpty(picks, "a pass reports no pick");
        }

        [Test]
        public void NoOwnedListMarksEveryIconOwnedAndLeavesThePicksAsTheyWere()
        {
            BuildTwoAndThree(false);
            GameSelectionCharIcon three = Icon(CharacterType.Fighter3);
            list.UpdateIcons(null, null, true);
            foreach (GameSelectionCharIcon icon in list.icons)
                Assert.AreEqual(1, icon.GetState(), icon.GetCharacterData().Type.ToString());
            Assert.IsTrue(three.selectionFrame.enabled, "the pick's frame stays");
            Assert.IsTrue(three.normalLook.enabled, "state 1's look: only SetSelected drops it");
            Assert.AreSame(three, list.selectedIcon);

            // A later list without the picked character keeps the old pick as the list's own.
            list.UpdateIcons(TwoAndThree(), Owned(CharacterType.Fighter6, 1), false);
            Assert.AreSame(three, list.selectedIcon, "never cleared by a pass");
            Assert.AreEqual(1, three.GetState());
            Assert.IsFalse(three.selectionFrame.enabled);
        }

        [Test]
        public void TheObtainableMarkersPulseWithGameTimeAndStandStillWhileTheGameIsPaused()
        {
            BuildTwoAndThree(true);
            UIWidget marker = Icon(CharacterType.Fighter4).availableMarker;
            UIWidget other = Icon(CharacterType.Fighter6).availableMarker;
            Color rgb = marker.color;
            Assert.AreEqual(0.5f, marker.alpha, 1e-5f, "the first step runs at once: t = 0");
            // t grows by 6 x 0.05 a frame.
            for (int frame = 1; frame <= 12; ++frame)
            {
                Clock.Step();
                float expected = (Mathf.Sin(0.3f * frame) + 1) / 2;
                Assert.AreEqual(expected, marker.alpha, 1e-4f, "frame " + frame);
                Assert.AreEqual(expected, other.alpha, 1e-4f, "frame " + frame + ", the other icon");
            }
            Assert.AreEqual(rgb.r, marker.color.r);
            Assert.AreEqual(rgb.g, marker.color.g);
            Assert.AreEqual(rgb.b, marker.color.b);
            Assert.AreEqual(1.0f, Icon(CharacterType.Fighter2).availableMarker.alpha, "owned: no pulse");
            // Started by its name outside state 4 it ends at once.
            GameSelectionCharIcon owned = Icon(CharacterType.Fighter2);
            owned.availableMarker.alpha = 0.75f;
            owned.StartCoroutine(GameSelectionCharIcon.PulseRoutine);
            Clock.Step();
            Assert.AreEqual(0.75f, owned.availableMarker.alpha, "state 1: the pulse ends before its first step");

            GameSpeedManager.SetPaused(true);
            Clock.Step();
            float held = marker.alpha;
            Clock.RunFor(0.5f);
            Assert.AreEqual(held, marker.alpha, "paused");
            GameSpeedManager.SetPaused(false);
            Clock.Step();
            Clock.Step();
            Assert.AreNotEqual(held, marker.alpha, "moving again");

            // The same state again starts no second pulse.
            float now = marker.alpha;
            Icon(CharacterType.Fighter4).SetState(4);
            Assert.AreEqual(now, marker.alpha, "no new pulse at t = 0");
        }

        [Test]
        public void APulseStartsOnlyOnAnActiveIconAndEndsWithItsState()
        {
            BuildTwoAndThree(false);
            list.Hide();
            GameSelectionCharIcon four = Icon(CharacterType.Fighter4);
            four.availableMarker.alpha = 1.0f;
            list.SetHighlight(true);
            Assert.AreEqual(4, four.GetState());
            Clock.RunFor(0.25f);
            Assert.AreEqual(1.0f, four.availableMarker.alpha, "inactive: no pulse");

            list.Show();
            Assert.AreEqual(0.5f, four.availableMarker.alpha, 1e-5f, "enabling starts it");
            Clock.Step();
            Assert.AreEqual((Mathf.Sin(0.3f) + 1) / 2, four.availableMarker.alpha, 1e-4f);

            list.SetHighlight(false);
            Assert.AreEqual(3, four.GetState());
            Assert.IsFalse(four.availableMarker.gameObject.activeSelf);
            four.availableMarker.alpha = 0.25f;
            Clock.RunFor(0.25f);
            Assert.AreEqual(0.25f, four.availableMarker.alpha, "stopped");
            Assert.AreEqual(1, Icon(CharacterType.Fighter2).GetState(), "owned icons keep their state");
        }

        // allowAnyPick, the tapped type, whether it is reported
        static readonly object[] Taps =
        {
            new object[] { false, CharacterType.Fighter4, false },
            new object[] { true, CharacterType.Fighter4, true },
            new object[] { false, CharacterType.Fighter2, true },
            new object[] { true, CharacterType.Fighter3, false },
        };

        [TestCaseSource("Taps")]
        public void ATapPicksWhatMayBePickedAndReportsOnlyANewPick(bool anyPick, CharacterType tapped, bool reported)
        {
            list.allowAnyPick = anyPick;
            BuildTwoAndThree(false);
            GameSelectionCharIcon three = Icon(CharacterType.Fighter3);
            GameSelectionCharIcon icon = Icon(tapped);
            GameTouches.Tap(icon.gameObject);
            if (reported)
            {
                Assert.AreEqual(1, picks.Count);
                Assert.AreSame(icon.GetCharacterData(), picks[0]);
                Assert.AreSame(icon, list.selectedIcon);
                Assert.IsTrue(icon.selectionFrame.enabled);
                Assert.IsFalse(three.selectionFrame.enabled, "the old pick let go");
                GameTouches.Tap(icon.gameObject);
                Assert.AreEqual(1, picks.Count, "the picked icon again reports nothing");
            }
            else
            {
                CollectionAssert.IsEmpty(picks);
                Assert.AreSame(three, list.selectedIcon);
                Assert.IsTrue(three.selectionFrame.enabled);
            }
        }

        [Test]
        public void APressPlaysTheButtonSoundOnlyWhileEffectsAreOn()
        {
            BuildTwoAndThree(false);
            GameObject icon = Icon(CharacterType.Fighter1).gameObject;
            VolumeSettings.SoundVolume = 0.0f;
            GameTouches.Tap(icon);
            CollectionAssert.IsEmpty(Started(), "effects off");
            VolumeSettings.SoundVolume = 0.5f;
            GameTouches.Press(icon);
            CollectionAssert.AreEqual(new[] { "ButtonClickA" }, Started());
            GameTouches.Release();
            Assert.AreEqual(1, Started().Length, "a release plays nothing");
        }

        [Test]
        public void TheBubbleShowsTheOwnedCharactersPowerAboveItsIconAndHidesForOneNotOwned()
        {
            list.showInfoBubble = true;
            List<CharacterInformation> owned = TwoAndThree();
            UserManager.CurrentUser.Characters = owned;
            list.Build(owned, owned[1], false, picks.Add);
            GameObject bubble = list.infoBubble.gameObject;
            Assert.IsFalse(bubble.activeSelf);

            GameSelectionCharIcon two = Icon(CharacterType.Fighter2);
            GameTouches.Tap(two.gameObject);
            Assert.IsTrue(bubble.activeSelf);
            Assert.AreEqual("40", list.infoBubble.label.text);
            Vector3 top = two.transform.position + new Vector3(0, 45, 0);
            Assert.AreEqual(top, two.GetTopAnchor());
            Assert.AreEqual(top, bubble.transform.position);

            // The picked icon again: the bubble follows, nothing is reported.
            GameTouches.Tap(Icon(CharacterType.Fighter3).gameObject);
            Assert.AreEqual("55", list.infoBubble.label.text);
            Assert.AreEqual(2, picks.Count);

            GameTouches.Tap(Icon(CharacterType.Fighter5).gameObject);
            Assert.IsFalse(bubble.activeSelf, "not owned");
            Assert.AreEqual(3, picks.Count, "still picked: any pick is allowed");
        }

        [Test]
        public void ATapThatMayNotPickLeavesTheBubbleAsItWas()
        {
            list.showInfoBubble = true;
            list.allowAnyPick = false;
            List<CharacterInformation> owned = TwoAndThree();
            UserManager.CurrentUser.Characters = owned;
            list.Build(owned, owned[1], false, picks.Add);
            GameTouches.Tap(Icon(CharacterType.Fighter2).gameObject);
            Assert.AreEqual("40", list.infoBubble.label.text);
            GameTouches.Tap(Icon(CharacterType.Fighter6).gameObject);
            Assert.IsTrue(list.infoBubble.gameObject.activeSelf, "state 3, no pick: the bubble stays");
            Assert.AreEqual("40", list.infoBubble.label.text);
            Assert.AreEqual(1, picks.Count);
        }

        [Test]
        public void AMarkerTakesANegativeDelayAsNoneAndAHideDropsAPendingShow()
        {
            BuildTwoAndThree(false);
            IconMarker marker = list.icons[0].GetMarker();
            marker.SetDelay(-2.0f);
            Assert.AreEqual(0.0f, marker.delay);
            marker.Show();
            Assert.IsTrue(marker.marker.activeSelf, "at once");
            marker.HideObject();
            Assert.IsFalse(marker.gameObject.activeSelf);
            Assert.IsFalse(marker.marker.activeSelf);

            marker.SetDelay(0.5f);
            marker.Show();
            Clock.RunFor(0.25f);
            marker.HideObject();
            marker.gameObject.SetActive(true);
            Clock.RunFor(1.0f);
            Assert.IsFalse(marker.marker.activeSelf, "the hidden show never came");
        }

        [Test]
        public void ACharacterWithoutItsStyleYetKeepsTheBackgroundAndThePairSprite()
        {
            CharacterData four = CharacterDatabase.Get()[CharacterType.Fighter4];
            RockPaperScissorsData style = four.Style;
            four.Style = null;
            try
            {
                list.pairLayout1.classSprite.spriteName = "kept";
                BuildTwoAndThree(false);
                Assert.AreEqual(Color.white, Icon(CharacterType.Fighter4).backgroundWidget.color);
                list.Show();
                Assert.AreEqual(Icon(CharacterType.Fighter2).GetCharacterData().Style.GetSpriteName(0),
                    list.pairLayout1.classSprite.spriteName, "the pair's first icon wrote it");
            }
            finally
            {
                four.Style = style;
            }
        }

        [Test]
        public void AnOddHeightRoundsTheHalfHeightDown()
        {
            BuildTwoAndThree(false);
            GameSelectionCharIcon icon = Icon(CharacterType.Fighter1);
            icon.backgroundWidget.SetHeight(91);
            Assert.AreEqual(icon.transform.position + new Vector3(0, 45, 0), icon.GetTopAnchor());
        }

        [Test]
        public void ShowWritesEachPairsStyleSpriteAndHideHidesTheBubbleAndTheMarkers()
        {
            BuildTwoAndThree(false);
            list.Hide();
            list.Show();
            CharacterSlotLayout[] pairs = { list.pairLayout1, list.pairLayout2, list.pairLayout3 };
            for (int p = 0; p < 3; ++p)
            {
                Assert.IsNotNull(pairs[p].classSprite, "pair " + (p + 1));
                Assert.AreEqual(list.icons[2 * p + 1].GetCharacterData().Style.GetSpriteName(0),
                    pairs[p].classSprite.spriteName, "pair " + (p + 1) + ": its second icon writes last");
            }

            list.ShowMarkers();
            list.infoBubble.ShowAt("7", Vector3.zero);
            list.Hide();
            Assert.IsFalse(list.gameObject.activeSelf);
            Assert.IsFalse(list.infoBubble.gameObject.activeSelf);
            foreach (GameSelectionCharIcon icon in list.icons)
                Assert.IsFalse(icon.GetMarker().gameObject.activeSelf);
        }

        [Test]
        public void TheMarkersAppearOneASecondByTheClock()
        {
            BuildTwoAndThree(false);
            foreach (GameSelectionCharIcon icon in list.icons)
                Assert.IsFalse(icon.HasMarker(), "not looked up before use");
            list.ShowMarkers();
            for (int i = 0; i < 6; ++i)
                Assert.AreEqual(i == 0, list.icons[i].GetMarker().marker.activeSelf, "icon " + i + " at once");
            Clock.RunFor(0.5f);
            for (int second = 0; second < 6; ++second)
            {
                for (int i = 0; i < 6; ++i)
                {
                    IconMarker marker = list.icons[i].GetMarker();
                    Assert.IsTrue(list.icons[i].HasMarker());
                    Assert.IsTrue(marker.gameObject.activeSelf);
                    Assert.AreEqual(i <= second, marker.marker.activeSelf, "icon " + i + " at " + second + ".5 s");
                }
                Clock.RunFor(1.0f);
            }
        }
    }
}
