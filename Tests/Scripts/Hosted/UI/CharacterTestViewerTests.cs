using System;
using System.Collections.Generic;
using System.Linq;
using Nerra.Tests.Host;
using Nerra.Tests.Scripts.Hosted.Fighters;
using Nerra.Tests.Scripts.Hosted.Harness;
using NerraEngine;
using NUnit.Framework;
using Clock = Nerra.Tests.Scripts.Hosted.Harness.GameClock;

namespace Nerra.Tests.Scripts.Hosted.UI
{
    // The character test screen over the shell's 640 x 960 surface: touches through the shell (the mouse and
    // "Fire1" follow the first finger), clicks through the engine's pass of the OnGUI behaviours.
    [TestFixture, Category("OwnHost")]
    public class CharacterTestViewerTests
    {
        const int Type = 3;
        readonly List<GameObject> made = new List<GameObject>();
        readonly List<GearData> added = new List<GearData>();
        readonly Dictionary<GearData, GearOffer> offers = new Dictionary<GearData, GearOffer>();
        CharacterTestViewer viewer;
        GameObject stage;
        GameObject pointA;
        GameObject pointB;
        float volume;

        [SetUp]
        public void MakeViewer()
        {
            ShellSurface.Use();
            TestInput.Reset();
            GameSpeedManager.SetSpeed(1);
            volume = VolumeSettings.SoundVolume;
            VolumeSettings.SoundVolume = 0.25f;
            stage = Make("Stage");
            pointA = new GameObject("A");
            pointA.transform.parent = stage.transform;
            pointA.transform.localPosition = new Vector3(-1, 0.5f, 0.25f);
            pointB = new GameObject("B");
            pointB.transform.parent = stage.transform;
            pointB.transform.localPosition = new Vector3(1, 0.5f, 0.25f);
            GameObject holder = Make("Viewer");
            holder.SetActive(false);
            viewer = holder.AddComponent<CharacterTestViewer>();
            viewer.stage = stage;
            viewer.standPointA = pointA;
            viewer.standPointB = pointB;
            holder.SetActive(true);
            Clock.Step();
        }

        [TearDown]
        public void DropViewer()
        {
            GameTouches.ReleaseAll();
            if (viewer != null && viewer.Character != null)
                PoolRegistry.CharacterPool.Despawn(viewer.Character);
            for (int i = made.Count - 1; i >= 0; --i)
            {
                if (made[i] != null)
                    NerraEngine.Object.DestroyImmediate(made[i]);
            }
            made.Clear();
            CharacterData data = CharacterDatabase.Get()[(CharacterType)Type];
            foreach (GearData gear in added)
                data.Gears.Remove(gear);
            added.Clear();
            foreach (KeyValuePair<GearData, GearOffer> entry in offers)
                entry.Key.Offer = entry.Value;
            offers.Clear();
            GameSpeedManager.SetSpeed(1);
            VolumeSettings.SoundVolume = volume;
            TestInput.Reset();
            ShellSurface.Restore();
        }

        GameObject Make(string name)
        {
            GameObject go = new GameObject(name);
            made.Add(go);
            return go;
        }

        // A click in GUI pixels (origin top left).
        static void Click(float x, float y)
        {
            TestHost.GUIEvent(0, x, y, 0);
            TestHost.GUIEvent(1, x, y, 0);
        }

        static void ClickCentre(Rect r)
        {
            Click(r.x + r.width / 2, r.y + r.height / 2);
        }

        [Test]
        public void StartLaysTheScreenOut()
        {
            Assert.AreEqual(2.0f, viewer.Spacing, 1e-6f);
            Assert.AreEqual(new Vector4(190, 60, 640 - 260, 960 - 60), viewer.DragArea);
            int count = Enum.GetValues(typeof(Animations.Type)).Length;
            Assert.AreEqual(count / 2 + 1, viewer.RowCount);
            Assert.AreEqual(960 / viewer.RowCount, viewer.RowHeight);
            Assert.AreEqual(640 - 260, viewer.Column1X);
            Assert.AreEqual(640 - 130, viewer.Column2X);
            Assert.AreSame(RTShadows.Instance, viewer.Shadows);
            Assert.IsNotNull(viewer.GetComponentInChildren<ThreadPooling>(), "the queue's drain under the viewer");
        }

        [Test]
        public void TheSoundVolumeIsFullWhileEnabledAndRestoredAfter()
        {
            Assert.AreEqual(1.0f, VolumeSettings.SoundVolume);
            viewer.enabled = false;
            Assert.AreEqual(0.25f, VolumeSettings.SoundVolume);
            viewer.enabled = true;
            Assert.AreEqual(1.0f, VolumeSettings.SoundVolume);
        }

        // Degrees about the up axis, -180 .. 180.
        static float Yaw(GameObject go)
        {
            float y = go.transform.localEulerAngles.y;
            return y > 180 ? y - 360 : y;
        }

        [Test]
        public void PressesDecideARotateOrASpacingGesture()
        {
            GameTouches.PressAt(new Vector2(150, 400));
            Assert.IsNull(viewer.GestureName, "a press over the buttons on the left starts no gesture");
            GameTouches.Release();

            GameTouches.PressAt(new Vector2(300, 400));
            Assert.AreEqual("decide", viewer.GestureName);
            GameTouches.MoveBy(15, 15);
            Assert.AreEqual("decide", viewer.GestureName, "15 x 15 pixels decide nothing");
            GameTouches.Release();
            Assert.IsNull(viewer.GestureName, "the release ends the gesture");

            GameTouches.PressAt(new Vector2(300, 400));
            GameTouches.MoveBy(25, 10);
            Assert.AreEqual("rotate", viewer.GestureName);
            Assert.AreEqual(0.0f, Yaw(stage), 1e-3f, "the deciding move turns nothing");
            GameTouches.MoveBy(25, 0);
            Assert.AreEqual(-7.5f, Yaw(stage), 1e-3f);
            Assert.AreEqual(0.0f, stage.transform.localEulerAngles.x, 1e-3f, "about the up axis only");
            Assert.AreEqual(0.0f, stage.transform.localEulerAngles.z, 1e-3f, "about the up axis only");
            GameTouches.Release();

            GameTouches.PressAt(new Vector2(300, 300));
            GameTouches.MoveBy(0, 30);
            Assert.AreEqual("spacing", viewer.GestureName);
            GameTouches.MoveBy(0, 500);
            Assert.AreEqual(4.0f, viewer.Spacing, 1e-5f, "clamped at 4");
            Assert.AreEqual(new Vector3(-2, 0.5f, 0.25f), pointA.transform.localPosition);
            Assert.AreEqual(new Vector3(2, 0.5f, 0.25f), pointB.transform.localPosition);
            GameTouches.MoveBy(0, -900);
            Assert.AreEqual(0.0f, viewer.Spacing, 1e-5f, "clamped at 0");
            Assert.AreEqual(pointA.transform.localPosition, pointB.transform.localPosition);
            GameTouches.Release();
        }

        // As after the request button's level load: the scene's stage is gone, the viewer stays.
        [Test]
        public void WithoutItsStageDragsAndCharacterButtonsChangeNothingAndRaiseNothing()
        {
            NerraEngine.Object.DestroyImmediate(stage);
            TestHost.BeginLogCapture();
            GameTouches.PressAt(new Vector2(300, 400));
            GameTouches.MoveBy(30, 0);
            GameTouches.MoveBy(30, 0);
            GameTouches.Release();
            GameTouches.PressAt(new Vector2(300, 400));
            GameTouches.MoveBy(0, 30);
            GameTouches.MoveBy(0, 30);
            GameTouches.Release();
            ClickCentre(new Rect(10, 10, 100, 40));
            Clock.Step();
            string[] raised = TestHost.EndLogCapture().Where(m => m.Contains("Exception")).ToArray();
            Assert.AreEqual(0, raised.Length, string.Join("\n", raised));
            Assert.IsNull(viewer.Character);
        }

        // Gear 0..11 of the character get offers in their buttons' rows, model 1 + their column.
        CharacterData GiveGearOffers()
        {
            CharacterData data = CharacterDatabase.Get()[(CharacterType)Type];
            for (int b = 0; b < CharacterTestViewer.GearButtons.GetLength(0); ++b)
            {
                int id = CharacterTestViewer.GearButtons[b, 0];
                GearData gear = data.FindGear(id);
                if (gear == null)
                {
                    gear = new GearData(id, "gear" + id, "");
                    data.Gears.Add(gear);
                    added.Add(gear);
                }
                else
                {
                    offers[gear] = gear.Offer;
                }
                gear.Offer = new GearOffer(id, (GearType)CharacterTestViewer.GearButtons[b, 1], 0, 0, 1 + b % 3);
            }
            return data;
        }

        static bool[] Shown(GearItemVisual[] items)
        {
            return items.Select(i => i.gameObject.activeSelf).ToArray();
        }

        [Test]
        public void ACharacterButtonShowsTheFighterAtAInItsDefaultGearAndAGearButtonChangesIt()
        {
            GiveGearOffers();
            ClickCentre(new Rect(10, 10 + 40 * (Type - 1), 100, 40));
            Character shown = viewer.Character;
            Assert.IsNotNull(shown, "character button " + Type);
            Assert.AreEqual(Type, viewer.SelectedCharacter);
            Assert.AreEqual((CharacterType)Type, shown.Definition.Type);
            Assert.AreSame(pointA.transform, shown.transform.parent);
            stage.transform.position = new Vector3(3, 0, 0);
            Clock.Step();
            Assert.AreEqual(pointA.transform.position, shown.transform.position, "the character stands at A");
            Assert.IsTrue(Shown(shown.GearSlot1Items)[0], "gear 2 of the default gear");
            Assert.IsTrue(Shown(shown.GearSlot0Items)[0], "gear 1 of the default gear");
            Assert.GreaterOrEqual(shown.GearSlot1Items.Length, 2, "the fighter's slot 1 items");
            ClickCentre(new Rect(70, 305, 60, 40));
            CollectionAssert.AreEqual(new[] { false, true }, Shown(shown.GearSlot1Items).Take(2).ToArray(), "gear 5");
            ClickCentre(new Rect(10, 440, 70, 40));
            Assert.IsTrue(Shown(shown.GearSlot1Items)[0], "the default gear again");

            ClickCentre(new Rect(10, 10, 100, 40));
            Assert.AreEqual(1, viewer.SelectedCharacter);
            Assert.AreEqual(CharacterType.Fighter1, viewer.Character.Definition.Type);
            Assert.IsFalse(shown.gameObject.activeSelf, "the old character went back to the pool");
        }

        // The button of an animation type: types 1 .. rows - 1 in column 1, the rest in column 2.
        Rect TypeButton(int type)
        {
            return type < viewer.RowCount
                ? new Rect(viewer.Column1X, (type - 1) * viewer.RowHeight, 130, viewer.RowHeight)
                : new Rect(viewer.Column2X, (type - viewer.RowCount) * viewer.RowHeight, 130, viewer.RowHeight);
        }

        [Test]
        public void TypeTwoPausesTheGameAtFrameTwelveForTheTypedSeconds()
        {
            ClickCentre(new Rect(10, 10 + 40 * (Type - 1), 100, 40));
            Character shown = viewer.Character;
            string name = ((Animations.Type)2).ToString();
            CharacterPlayerTests.GiveClips(shown, name);
            // Cases: the typed seconds, the frames the pause lasts, the text shown afterwards.
            var cases = new[]
            {
                new { text = "0.5", seconds = 0.5f, after = "0.5" },
                new { text = "abc", seconds = 2.0f, after = CharacterTestViewer.DefaultPauseText },
            };
            foreach (var c in cases)
            {
                viewer.pauseText = c.text;
                ClickCentre(TypeButton(2));
                StringAssert.StartsWith(name, shown.CurrentState.name, c.text);
                Assert.AreEqual(1.0f, GameSpeedManager.Speed, c.text);
                Clock.Step();
                float playSpeed = shown.CurrentState.speed;
                Assert.Greater(playSpeed, 0.0f, c.text);
                int frames = Clock.RunUntil(() => GameSpeedManager.Speed == 0.0f, 40, "the pause");
                // In the frame the fighter's updater saw the clip reach its frame 12 (it reads the clip's time
                // before the engine advances it by the frame's step); the clip stands still from then on.
                AnimationState state = shown.CurrentState;
                float frame = state.time * state.clip.frameRate;
                float step = Clock.Frame * playSpeed * state.clip.frameRate;
                Assert.Greater(frames, 1, c.text);
                Assert.AreEqual(0.0f, state.speed, c.text);
                Assert.GreaterOrEqual(frame - step, CharacterTestViewer.PauseFrame - 1e-3f, c.text);
                Assert.Less(frame - 2 * step, CharacterTestViewer.PauseFrame, c.text);
                Assert.AreEqual(c.after, viewer.pauseText, c.text);
                int paused = Clock.RunUntil(() => GameSpeedManager.Speed == 1.0f, 100, "the end of the pause");
                Assert.AreEqual(c.seconds / Clock.Frame, paused, 1, c.text);
            }
        }

        [Test]
        public void ATypeTheFighterHasNoClipForLogsTheErrorAndTheViewerGoesOn()
        {
            ClickCentre(new Rect(10, 10 + 40 * (Type - 1), 100, 40));
            Character shown = viewer.Character;
            int type = viewer.RowCount + 3;
            string name = ((Animations.Type)type).ToString();
            CharacterPlayerTests.GiveClips(shown, name);
            AnimationClip clip = shown.CachedAnimation.GetClip(name);
            shown.CachedAnimation.RemoveClip(name);
            try
            {
                TestHost.BeginLogCapture();
                ClickCentre(TypeButton(type));
                string[] messages = TestHost.EndLogCapture();
                Assert.IsTrue(messages.Any(m => m.Contains(CharacterTestViewer.PlayFailedText + name)),
                    string.Join("\n", messages));
                ClickCentre(new Rect(10, 10, 100, 40));
                Assert.AreEqual(CharacterType.Fighter1, viewer.Character.Definition.Type, "the viewer goes on");
            }
            finally
            {
                shown.CachedAnimation.AddClip(clip, name);
            }
        }

        [Test]
        public void TheTimeScaleButtonsStepByATenthAboveATenth()
        {
            Rect minus = new Rect(10, 960 - 60, 100, 50);
            Rect middle = new Rect(110, 960 - 60, 150, 50);
            Rect plus = new Rect(260, 960 - 60, 100, 50);
            for (int i = 0; i < 9; ++i)
                ClickCentre(minus);
            Assert.AreEqual(0.0999999f, GameSpeedManager.Speed, 1e-6f);
            float before = GameSpeedManager.Speed;
            ClickCentre(minus);
            Assert.AreEqual(before, GameSpeedManager.Speed, "nothing at 0.1 or less");
            ClickCentre(plus);
            Assert.AreEqual(before + 0.1f, GameSpeedManager.Speed, 1e-6f);
            ClickCentre(middle);
            Assert.AreEqual(1.0f, GameSpeedManager.Speed);
        }
    }
}
