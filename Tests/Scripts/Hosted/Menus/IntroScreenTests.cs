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
    // The welcome screen opened by the game's flow (state 2), its button tapped through the input camera. A
    // host of its own: the flow's state and the screens live for the process.
    [TestFixture, Category("OwnHost")]
    public class IntroScreenTests
    {
        MenuScreenManager menus;
        GameIsolation isolation;
        float volumeBefore;

        [TestFixtureSetUp]
        public void TheGameStartsUp()
        {
            // On the capture device a started clip stays listed until it is mixed: a short click does not end
            // in real time between the tap and the check.
            Assert.IsTrue(TestAudio.StartCapture(64));
            menus = GameRig.StartWithCameraRig();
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
            volumeBefore = SoundSettings.EffectsVolume;
            GameTouches.ReleaseAll();
            Clock.RunFor(0.5f);
        }

        [TearDown]
        public void WorldBack()
        {
            TestSettings.SetDebugBuild(false);
            TestShell.StopMovie();
            SoundSettings.EffectsVolume = volumeBefore;
            menus.Popups.CloseAll();
            Clock.RunFor(0.5f);
            GameTouches.ReleaseAll();
            menus.CloseCurrent(false);
            isolation.Dispose();
        }

        IntroScreen Screen
        {
            get { return menus.GetScreen<IntroScreen>(GameFlow.WelcomeScreen); }
        }

        // Opens the welcome screen and records its four tweeners' starts and ends in order.
        List<string> OpenAndRecord()
        {
            List<string> steps = new List<string>();
            GameFlow.SetState(2);
            Assert.AreEqual(GameFlow.WelcomeScreen, GameObservers.ShownScreen);
            Record(Screen.firstPanelTweener, "first", steps);
            Record(Screen.secondPanelTweener, "second", steps);
            Record(Screen.thirdPanelTweener, "third", steps);
            Record(Screen.continueButton.tweener, "button", steps);
            return steps;
        }

        static void Record(Tweener tweener, string name, List<string> steps)
        {
            tweener.stateChanged += state =>
            {
                if (state == Tweener.InternalState.PlayingForward)
                    steps.Add(name + " starts");
                else if (state == Tweener.InternalState.AtEnd)
                    steps.Add(name + " ends");
            };
        }

        static readonly string[] FullReveal =
        {
            "first starts", "first ends", "second starts", "second ends", "third starts", "third ends",
            "button starts", "button ends",
        };

        [Test]
        public void ThePanelsComeInOneAfterTheOtherThenTheButtonAndASecondShowDoesItAgain()
        {
            List<string> steps = OpenAndRecord();
            Assert.IsFalse(Screen.continueButton.gameObject.activeSelf, "the button rests out of view");
            Assert.AreEqual(LocalizedText.Get(TextId.IntroContinueCaption), Screen.continueButton.captionLabel.text.Replace("\n", " "));
            Assert.IsNotNull(Screen.hintPointer);
            Assert.IsTrue(Screen.hintPointer.gameObject.activeInHierarchy, "the pointer shows");
            Clock.RunFor(0.2f);
            Assert.IsEmpty(steps, "nothing before 0.3 s");
            Clock.RunFor(2.0f);
            CollectionAssert.AreEqual(FullReveal, steps);
            Vector3 home = Screen.firstPanelTweener.transform.localPosition;
            Assert.AreEqual(0.0f, home.x, 0.01f, "the first panel stands in place");

            steps.Clear();
            GameFlow.SetState(2);
            Clock.RunFor(2.5f);
            CollectionAssert.AreEqual(FullReveal, steps, "the second reveal also ends with the button");
            Assert.IsTrue(Screen.continueButton.gameObject.activeSelf);
        }

        // With sound the button plays its click, fades the music and slides out; without, the flow moves on
        // alone.
        [TestCase(1.0f, true)]
        [TestCase(0.0f, false)]
        public void TheContinueButtonMovesTheFlowOn(float volume, bool withSound)
        {
            UserManager.CurrentUser.progressLevel = 1;
            SoundSettings.EffectsVolume = volume;
            OpenAndRecord();
            Clock.RunFor(2.5f);
            Tweener slide = Screen.continueButton.tweener;
            Assert.AreEqual(Tweener.InternalState.AtEnd, slide.GetState());
            // Three seconds of audio mixed: the one-shots of earlier taps end and leave the list.
            TestAudio.Mix(2100);
            string[] before = TestAudio.StartedClips();
            bool slidOut = false;
            slide.stateChanged += state => slidOut |= state == Tweener.InternalState.PlayingBackward;
            GameTouches.Tap(Screen.continueButton.button);
            Assert.AreEqual(3, GameObservers.FlowState, "a player of counter 1 goes to the game selection");
            Assert.AreEqual(withSound, slidOut, "slide-out");
            Assert.IsNotNull(Screen.clickSound, "the click clip loads");
            string[] started = TestAudio.StartedClips().Except(before).ToArray();
            // The flow's next state starts its own music; the screen adds only its click.
            Assert.AreEqual(withSound, started.Contains(Screen.clickSound.name), "click: " + string.Join(",", started));
        }

        [Test]
        public void ANewPlayersContinueStartsTheIntroMovieThenTheSignInScreen()
        {
            UserManager.CurrentUser.progressLevel = 0;
            OpenAndRecord();
            Clock.RunFor(2.5f);
            GameTouches.Tap(Screen.continueButton.button);
            Assert.IsNotNull(TestShell.PlayingMovie());
            StringAssert.Contains(GameFlow.IntroMovie, TestShell.PlayingMovie());
            TestShell.StopMovie();
            Clock.RunFor(1.0f);
            Assert.AreEqual(10, GameObservers.FlowState, "the sign-in state");
            Assert.AreEqual(GameFlow.ScreenH, GameObservers.ShownScreen);
        }

        // One repaint pass of the GUI into a black target of the screen's size; the pixel x, y from the top left.
        static Color32 RepaintedPixel(int x, int y)
        {
            int width = NerraEngine.Screen.width;
            int height = NerraEngine.Screen.height;
            RenderTexture target = new RenderTexture(width, height, 0);
            Texture2D read = new Texture2D(width, height);
            try
            {
                RenderTexture.active = target;
                GL.Clear(true, true, new Color(0, 0, 0, 1));
                TestHost.GUIEvent((int)EventType.Repaint, 0, 0, 0);
                read.ReadPixels(new Rect(0, 0, width, height), 0, 0, false);
                read.Apply();
                return read.GetPixel(x, height - 1 - y);
            }
            finally
            {
                RenderTexture.active = null;
                NerraEngine.Object.DestroyImmediate(read);
                NerraEngine.Object.DestroyImmediate(target);
            }
        }

        // The movie button exists in a development build only; a tap at its place plays the movie on black.
        [TestCase(false)]
        [TestCase(true)]
        [Category("Host2")]
        public void TheMovieButtonDrawsOnlyInADevelopmentBuild(bool debugBuild)
        {
            Assert.IsTrue(TestSettings.SetDebugBuild(debugBuild));
            UserManager.CurrentUser.progressLevel = 1;
            OpenAndRecord();
            Clock.RunFor(0.5f);
            float w = NerraEngine.Screen.width * IntroScreen.DebugButtonShare;
            Color32 centre = RepaintedPixel(Mathf.RoundToInt(1.5f * w), Mathf.RoundToInt(1.5f * w));
            Color32 beside = RepaintedPixel(Mathf.RoundToInt(3.5f * w), Mathf.RoundToInt(1.5f * w));
            Assert.AreEqual(debugBuild, !centre.Equals(beside), "the button draws: " + centre + " beside " + beside);
            GameTouches.TapAt(new Vector2(1.5f * w, NerraEngine.Screen.height - 1.5f * w));
            Clock.RunFor(0.2f);
            string movie = TestShell.PlayingMovie();
            if (!debugBuild)
            {
                Assert.IsNull(movie);
                return;
            }
            Assert.IsNotNull(movie, "the tap started the movie");
            StringAssert.Contains(GameFlow.IntroMovie, movie);
            StringAssert.EndsWith("|0,0,0,255", movie, "on black");
            Assert.AreEqual(2, GameObservers.FlowState, "the flow stays");
        }
    }
}
