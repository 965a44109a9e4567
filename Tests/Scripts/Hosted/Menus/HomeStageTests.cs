using System.Collections.Generic;
using System.Linq;
using Nerra.Tests.Host;
using Nerra.Tests.Scripts.Hosted.Harness;
using Nerra.Tools.GameServer;
using NerraEngine;
using NUnit.Framework;
using Clock = Nerra.Tests.Scripts.Hosted.Harness.GameClock;

namespace Nerra.Tests.Scripts.Hosted.Menus
{
    // The home screen's character stage opened by the game's flow (state 4) from the shipped prefab, turned by
    // fingers through the input camera. The account "u-1" owns c-1 (type 1) and c-2 (type 2); frames of 0.02 s.
    // A host of its own: the flow and the screens live for the process.
    [TestFixture, Category("OwnHost")]
    public class HomeStageTests
    {
        MenuScreenManager menus;
        GameIsolation isolation;
        HarnessServer harness;
        CharacterInformation savedCurrent;

        [TestFixtureSetUp]
        public void TheGameStartsUp()
        {
            Time.timeScale = 1;
            menus = GameRig.Start();
            if (MainCameraRig.Instance == null)
                MainCameraRig.Create();
            Clock.Settle();
        }

        [TestFixtureTearDown]
        public void SurfaceBack()
        {
            ShellSurface.Restore();
        }

        [SetUp]
        public void OwnWorld()
        {
            Time.timeScale = 1;
            GameSpeedManager.SetSpeed(1.0f);
            isolation = GameIsolation.Begin();
            harness = new HarnessServer();
            harness.Server.DefaultAnswer = StandInAnswer.Ok("");
            savedCurrent = CharacterSelection.Current;
            GameTouches.ReleaseAll();
            Clock.RunFor(0.3f);
        }

        [TearDown]
        public void WorldBack()
        {
            GameTouches.ReleaseAll();
            GameSpeedManager.SetSpeed(1.0f);
            menus.Popups.CloseAll();
            menus.CloseCurrent(false);
            Clock.RunFor(0.3f);
            CharacterSelection.Current = savedCurrent;
            harness.Dispose();
            isolation.Dispose();
        }

        HomeScreen Open(string selected)
        {
            CharacterSelection.Current = UserManager.CurrentUser.characters.First(c => c.id == selected);
            GameFlow.SetState(4);
            Clock.RunUntil(() => GameObservers.ShownScreen == GameFlow.ScreenB, 300, "the home screen");
            Clock.RunFor(0.1f);
            return menus.GetScreen<HomeScreen>(GameFlow.ScreenB);
        }

        static float Yaw(HomeScreen screen)
        {
            float y = screen.modelStageTransform.localEulerAngles.y;
            return y > 180.0f ? y - 360.0f : y;
        }

        static float FromRest(HomeScreen screen)
        {
            Quaternion a = screen.restRotation, b = screen.modelStageTransform.localRotation;
            float dot = Mathf.Min(1.0f, Mathf.Abs(a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w));
            return (float)(2.0 * System.Math.Acos(dot) * 180.0 / System.Math.PI);
        }

        [Test]
        public void ADragTurnsTheStageAboutItsUpAxisAndTheReleaseEasesItBackWithinASecond()
        {
            HomeScreen screen = Open("c-1");
            Assert.IsNotNull(screen.model, "the selected fighter on the stage");
            Assert.AreSame(screen.modelStage.transform, screen.model.transform.parent);
            GameTouches.Press(screen.dragArea);
            Clock.Step();
            GameTouches.MoveBy(100, 0);
            Clock.Step();
            Assert.AreEqual(-30.0f, Yaw(screen), 0.5f, "100 pixels right");
            GameTouches.MoveBy(0, 120);
            Clock.Step();
            Assert.AreEqual(-30.0f, Yaw(screen), 0.5f, "a vertical drag turns nothing");
            GameTouches.Release();
            Clock.Step();
            Clock.Step();
            float early = FromRest(screen);
            Assert.Greater(early, 0.5f, "on its way back");
            Assert.Less(early, 30.0f);
            Clock.RunFor(1.05f);
            Assert.AreEqual(0.0f, FromRest(screen), 0.01f, "at rest within the second");
        }

        [Test]
        public void ASecondPressStopsTheReturnAndPausedGameTimeHoldsIt()
        {
            HomeScreen screen = Open("c-1");
            GameTouches.Drag(screen.dragArea, 100, 0);
            Clock.RunFor(0.2f);
            GameTouches.Press(screen.dragArea);
            Clock.Step();
            float held = FromRest(screen);
            Assert.Greater(held, 1.0f);
            Clock.RunFor(1.2f);
            Assert.AreEqual(held, FromRest(screen), 0.01f, "the press stopped the return");
            GameTouches.Release();
            Clock.Step();
            GameSpeedManager.SetSpeed(0.0f);
            Clock.Step();
            float paused = FromRest(screen);
            Clock.RunFor(1.2f);
            Assert.AreEqual(paused, FromRest(screen), 0.01f, "no game time, no return");
            GameSpeedManager.SetSpeed(1.0f);
            Clock.RunFor(1.2f);
            Assert.AreEqual(0.0f, FromRest(screen), 0.01f);
        }

        [Test]
        public void ShowAndHideThreeTimesKeepOneHandlerAndGiveTheModelBack()
        {
            HomeScreen screen = Open("c-1");
            for (int i = 0; i < 3; ++i)
            {
                Character shown = screen.model;
                GameFlow.SetState(5);
                Clock.RunUntil(() => GameObservers.ShownScreen == GameFlow.ScreenD, 300, "another screen");
                Assert.IsNull(screen.model);
                Assert.IsFalse(shown.gameObject.activeSelf, "back in the pool");
                Assert.AreEqual(0.0f, FromRest(screen), 0.01f);
                menus.GetScreen<CharacterTeamPickUI>(GameFlow.ScreenD).ClearCharacters();
                Open("c-1");
            }
            int notices = 0;
            System.Action<CharacterData> count = d => ++notices;
            CharacterSelection.CharacterNotice += count;
            try
            {
                CharacterSelection.RaiseCurrentChanged(UserManager.CurrentUser.characters.First(c => c.id == "c-2"));
            }
            finally
            {
                CharacterSelection.CharacterNotice -= count;
            }
            Assert.AreEqual(1, notices, "one handler: one new model");
            Assert.IsTrue(screen.model.Definition.Type == CharacterType.Fighter2);
            CharacterSelection.RaiseCurrentChanged(null);
            Assert.IsTrue(screen.model.Definition.Type == CharacterType.Fighter2, "none keeps the model");
        }

        // The confirm handler is only looked at: a quit would end the host.
        [Test]
        public void EscapeAsksAndOnlyTheConfirmationQuits()
        {
            HomeScreen screen = Open("c-1");
            Assert.IsNotNull(screen);
            GameKeys.Press(KeyCode.Escape);
            Clock.RunFor(0.3f);
            ChoicePopup choice = GameObservers.OpenPopup(PopupManager.ChoicePopupName) as ChoicePopup;
            Assert.IsNotNull(choice, "the confirmation");
            Assert.Contains(LocalizedText.Get(TextId.QuitQuestion), GameObservers.Texts(choice.gameObject));
            System.Action<System.Action> confirm = (System.Action<System.Action>)typeof(MessagePopup).GetField("closeHandler",
                System.Reflection.BindingFlags.Public | System.Reflection.BindingFlags.NonPublic |
                System.Reflection.BindingFlags.Instance).GetValue(choice);
            Assert.AreEqual("QuitApplication", confirm.Method.Name);
            UIInputHooks.FindOrAdd(choice.secondButton).onSignal2(choice.secondButton);
            Clock.RunFor(0.3f);
            Assert.IsFalse(TestHost.QuitRequested(), "cancel does not quit");
        }

        [Test]
        public void ATypeTwoFighterTiltsTowardsFifteenDegreesWhileItsClipPlaysAndATypeThreeGetsItsOffset()
        {
            HomeScreen screen = Open("c-2");
            Assert.AreEqual(0.0f, screen.tiltTarget);
            screen.tiltWeight = 0.0f;
            Clock.Step();
            Assert.AreEqual(0.0f, screen.tiltWeight, 1e-6f, "no clip, no tilt");
            screen.tiltTarget = 1.0f;
            screen.SmoothTilt();
            Assert.AreEqual(0.05f, screen.tiltWeight, 1e-6f);
            screen.SmoothTilt();
            Assert.AreEqual(0.0975f, screen.tiltWeight, 1e-6f, "5 % of the rest each frame");
            Clock.Step();
            Assert.Less(screen.tiltWeight, 0.0975f, "decays once the clip is not playing");

            CharacterInformation three = new CharacterInformation();
            three.characterData = CharacterDatabase.Get()[CharacterType.Fighter3];
            screen.ShowCharacter(three.characterData, screen.modelStage, null);
            BoneOffset offset = screen.model.GetOrAddBoneOffset(screen.model.GetBodyTransform(5).parent);
            Assert.AreEqual(-10.0f, offset.EulerOffset.y, 1e-4f);
            Assert.AreEqual(1, screen.model.GetComponentsInChildren<BoneOffset>().Length, "once per creation");
        }

        [TestCase("idle_lean", "idle_lean", true)]
        [TestCase("idle_lean", "idle_leaN", false)]
        [TestCase("idle_lean", "idle_lea", false)]
        [TestCase("", "", true)]
        [TestCase(null, "", false)]
        [TestCase(null, null, true)]
        public void TextEqualsIsOrdinal(string a, string b, bool same)
        {
            Assert.AreEqual(same, HomeScreen.TextEquals(a, b));
        }
    }
}
