using System;
using System.Collections.Generic;
using System.Linq;
using System.Reflection;
using Nerra.Tests.Host;
using Nerra.Tests.Scripts.Hosted.GameData;
using Nerra.Tests.Scripts.Hosted.Harness;
using Nerra.Tools.GameServer;
using NerraEngine;
using NUnit.Framework;
using Wrenloft.Effects.Trails;
using Clock = Nerra.Tests.Scripts.Hosted.Harness.GameClock;

namespace Nerra.Tests.Scripts.Hosted.Menus
{
    // The ball mini-game screen of the game's data, opened by the game flow (state 6) over the game's menus,
    // touched by fingers through the shell, its requests answered by the game-server stand-in; the isolated
    // user's progress level picks the first play or a later one. A host of its own: the flow's state and the
    // service object live for the process.
    [TestFixture, Category("OwnHost")]
    public class BallScreenTests
    {
        MenuScreenManager menus;
        GameIsolation isolation;
        HarnessServer harness;
        GameServerStandIn server;
        BallMinigameUI screen;
        CharacterInformation savedCurrent;
        Challenge savedChallenge;
        int savedMaximum;

        [TestFixtureSetUp]
        public void TheGameStartsUp()
        {
            Time.timeScale = 1;
            menus = GameRig.Start();
            if (MainCameraRig.Instance == null)
                MainCameraRig.Create();
            Assert.IsTrue(TestAudio.StartCapture(64));
        }

        [TestFixtureTearDown]
        public void SurfaceBack()
        {
            ShellSurface.Restore();
        }

        void Open(int progressLevel)
        {
            UserManager.CurrentUser.ProgressLevel = progressLevel;
            GameFlow.SetState(6);
            screen = BallMinigameUI.Instance;
            Assert.IsNotNull(screen);
            screen.ResetScore(0);
            Assert.AreEqual(GameFlow.ScreenE, GameObservers.ShownScreen);
        }

        [SetUp]
        public void AUser()
        {
            Time.timeScale = 1;
            GameSpeedManager.SetSpeed(1.0f);
            isolation = GameIsolation.Begin();
            harness = new HarnessServer();
            server = harness.Server;
            savedCurrent = CharacterSelection.Current;
            if (CharacterSelection.Current == null && UserManager.CurrentUser.characters.Count > 0)
                CharacterSelection.Current = UserManager.CurrentUser.characters[0];
            savedMaximum = CharacterDatabase.BallGameValue;
            savedChallenge = ChallengeManager.CurrentChallenge;
            ChallengeManager.CurrentChallenge = new Challenge("c-7", (ChallengeStatus)2, new ChallengeOpponent("o", "O", 0),
                null, null);
            GameTouches.ReleaseAll();
        }

        [TearDown]
        public void EverythingBack()
        {
            GameTouches.ReleaseAll();
            if (screen != null)
            {
                screen.StopAllCoroutines();
                screen.swipeTrackingEnabled = false;
            }
            menus.CloseCurrent(false);
            menus.Popups.CloseAll();
            menus.GetOverlay().Hide();
            PoolRegistry.DespawnAll();
            GameSpeedManager.SetSpeed(1.0f);
            CharacterDatabase.BallGameValue = savedMaximum;
            ChallengeManager.CurrentChallenge = savedChallenge;
            CharacterSelection.Current = savedCurrent;
            SetSocialState(AbstractSocialManager.ServerLogInState.LoggedOut);
            harness.Dispose();
            isolation.Dispose();
        }

        static void SetSocialState(AbstractSocialManager.ServerLogInState state)
        {
            PropertyInfo property = typeof(AbstractSocialManager).GetProperty("State");
            property.GetSetMethod(true).Invoke(AbstractSocialManager.Instance, new object[] { state });
        }

        static string LoopClipName(int id)
        {
            FieldInfo bankField = typeof(SoundsManager).GetField("soundBank", BindingFlags.NonPublic | BindingFlags.Static);
            SoundLibrary bank = (SoundLibrary)bankField.GetValue(null);
            LoopableSound sound = bank != null ? bank.FindById(id) : null;
            return sound != null && sound.Sound != null && sound.Sound.Clip != null ? sound.Sound.Clip.name : null;
        }

        [Test]
        public void TheStartPopupArrivesAfterTheOutroTween()
        {
            Open(3);
            Assert.AreEqual(Tweener.InternalState.AtStart, screen.startPopup.tweener.GetState());
            Assert.IsTrue(screen.hintLabel.gameObject.activeSelf, "a later play shows the hint");
            Assert.IsNull(screen.hintBubble);
            Assert.IsNotNull(screen.sensei.demoBall, "the tutor holds its ball");
            Assert.IsTrue(screen.sensei.demoMode);
            Clock.RunFor(0.15f);
            Assert.AreEqual(Tweener.InternalState.AtStart, screen.startPopup.tweener.GetState(), "the outro still runs");
            Clock.RunFor(1.0f);
            Assert.AreEqual(Tweener.InternalState.AtEnd, screen.startPopup.tweener.GetState());
            Assert.AreEqual(LocalizedText.Get(TextId.MinigameStart), screen.startPopup.captionLabel.text);
            Assert.AreEqual(LocalizedText.Get(TextId.MinigameHint), screen.hintLabel.text);
            Assert.AreEqual(3, screen.fingerTrails.Count(t => t != null && !t.enabled), "three trails, off");
        }

        [Test]
        public void AFirstTimeUserGetsTheSpeechBubbleInsteadOfTheHint()
        {
            Open(1);
            Assert.IsFalse(screen.hintLabel.gameObject.activeSelf);
            Assert.IsNotNull(screen.hintBubble);
            Assert.IsTrue(screen.hintBubble.gameObject.activeSelf);
            Assert.AreSame(screen.hintBubbleParent.transform, screen.hintBubble.transform.parent);
            Assert.AreEqual(LocalizedText.Get(TextId.MinigameFirstPlayBubble),
                ((SpeechBubblePopup)screen.hintBubble).textLabel.text);
            ShowHideItem bubble = screen.hintBubble;
            Clock.RunFor(1.0f);
            GameTouches.Tap(screen.startPopup.button);
            Assert.IsNull(screen.hintBubble, "the start closes the bubble");
            Assert.IsFalse(bubble.gameObject.activeSelf);
        }

        // Confirming within 2 s stops the idle music before it begins; the round music plays on channel 0.
        [Test]
        public void ATapWithinTwoSecondsStartsTheRoundMusicAndNoIdleLoop()
        {
            string idle = LoopClipName(BallMinigameUI.IdleMusicId);
            Assert.IsNotNull(idle, "the sound table has loop 27");
            Open(3);
            screen.startMusicIds = new[] { 13 };
            string round = LoopClipName(13);
            TestAudio.StartedClips();
            Clock.RunFor(1.0f);
            GameTouches.Tap(screen.startPopup.button);
            Assert.IsTrue(screen.swipeTrackingEnabled, "the round runs");
            Clock.RunFor(2.0f);
            string[] started = TestAudio.StartedClips();
            CollectionAssert.DoesNotContain(started, idle);
            CollectionAssert.Contains(started, round);
        }

        [Test]
        public void WithoutATapTheIdleLoopStartsAfterTwoSeconds()
        {
            string idle = LoopClipName(BallMinigameUI.IdleMusicId);
            Open(3);
            TestAudio.StartedClips();
            Clock.RunFor(1.5f);
            CollectionAssert.DoesNotContain(TestAudio.StartedClips(), idle);
            Clock.RunFor(1.0f);
            CollectionAssert.Contains(TestAudio.StartedClips(), idle);
        }

        [Test]
        public void OpeningAgainReturnsThePreviousCharacterFirst()
        {
            Open(3);
            Character first = screen.character;
            Assert.IsNotNull(first);
            Assert.AreSame(screen.characterAnchor.transform, first.transform.parent);
            int active = PoolRegistry.CharacterPool.ActiveCount;
            screen.SpawnCharacter(CharacterSelection.Current, screen.characterAnchor, false);
            Assert.AreEqual(active, PoolRegistry.CharacterPool.ActiveCount, "one character at a time");
            Assert.IsFalse(PoolRegistry.CharacterPool.IsActive(first) && first != screen.character);
            menus.CloseCurrent(false);
            Assert.IsNull(screen.character);
            Assert.AreEqual(active - 1, PoolRegistry.CharacterPool.ActiveCount);
            Assert.AreSame(screen, BallMinigameUI.Instance, "Instance stays after Hide");
        }

        // Three fingers down and moved: each slot's trail stands at the finger's screen point at depth 2 before
        // the UI camera; a fourth and a fifth finger make no record.
        [Test]
        public void ThreeFingersMoveTheThreeTrailsAndMoreAreIgnored()
        {
            Open(3);
            screen.swipeTrackingEnabled = true;
            Vector2[] at = { new Vector2(100, 300), new Vector2(300, 500), new Vector2(500, 700), new Vector2(50, 50),
                new Vector2(60, 60) };
            for (int f = 0; f < 5; ++f)
                GameTouches.PressAt(at[f], f);
            for (int step = 0; step < 3; ++step)
            {
                for (int f = 0; f < 3; ++f)
                    GameTouches.MoveBy(20, -30, f);
            }
            Camera eye = menus.cameraA;
            Assert.AreEqual(3, screen.touches.Length);
            for (int f = 0; f < 3; ++f)
            {
                Vector2 finger = at[f] + new Vector2(60, -90);
                Assert.Less((finger - screen.touches[f].currentPosition).magnitude, 1e-3f, "finger " + f);
                Assert.Less((at[f] - screen.touches[f].startPosition).magnitude, 1e-3f);
                Assert.AreSame(screen.fingerTrails[f], screen.touches[f].trail);
                Vector3 expected = eye.ScreenToWorldPoint(new Vector3(finger.x, finger.y, 2));
                Vector3 placed = screen.fingerTrails[f].transform.position;
                Assert.Less((placed - expected).magnitude, 1e-3f, "trail " + f + " at " + placed + " not " + expected);
            }
            Assert.AreEqual(3, screen.readTouches.Length);
            // The last frame moved finger 2 alone.
            Assert.Less((at[1] + new Vector2(60, -90) - screen.previousTouchPositions[1]).magnitude, 1e-3f);
            Assert.Less((at[2] + new Vector2(40, -60) - screen.previousTouchPositions[2]).magnitude, 1e-3f);
        }

        // A lifted finger keeps its record for the frame of the lift and loses it the frame after; a finger
        // that stays keeps its record.
        [Test]
        public void ASlotIsClearedTheFrameAfterTheLift()
        {
            Open(3);
            screen.swipeTrackingEnabled = true;
            // Above the start button: a tap there would start a round.
            GameTouches.PressAt(new Vector2(500, 800), 0);
            GameTouches.MoveBy(5, 0, 0);
            TouchSwipe record = screen.touches[0];
            Assert.IsNotNull(record);
            GameTouches.Release(0);
            Assert.AreSame(record, screen.touches[0], "the lift's own frame");
            Assert.IsTrue(record.isTap, "5 pixels are no swipe");
            Clock.Step();
            Assert.IsNull(screen.touches[0]);
        }

        // The first frame of a swipe samples its current point only; later frames ten points from the previous
        // position to the current one.
        [Test]
        public void BallsSampleTenPointsExceptOnASlotsFirstFrame()
        {
            Open(3);
            screen.swipeTrackingEnabled = true;
            GameTouches.PressAt(new Vector2(100, 100), 0);
            Vector2[] first = screen.SamplePoints(0);
            Assert.AreEqual(1, first.Length);
            Assert.Less((first[0] - new Vector2(100, 100)).magnitude, 1e-3f);
            GameTouches.MoveBy(100, 0, 0);
            Vector2[] samples = screen.SamplePoints(0);
            Assert.AreEqual(10, samples.Length);
            Assert.AreEqual(110.0f, samples[0].x, 1e-3f);
            Assert.AreEqual(200.0f, samples[9].x, 1e-3f);
        }

        // A second or third finger's first frame samples its own point alone while the fingers of the lower slots
        // are down and moving, for the screen and for a ball alike; its next frame samples its own path.
        [TestCase(1)]
        [TestCase(2)]
        public void ALaterFingersFirstFrameSamplesItsOwnPointOnly(int slot)
        {
            Open(3);
            screen.swipeTrackingEnabled = true;
            for (int f = 0; f < slot; ++f)
                GameTouches.PressAt(new Vector2(100 + 150 * f, 800), f);
            for (int f = 0; f < slot; ++f)
                GameTouches.MoveBy(10, 0, f);
            Vector2 at = new Vector2(600, 400);
            GameTouches.PressAt(at, slot);
            Assert.AreNotEqual(Vector2.zero, screen.previousTouchPositions[0], "finger 0 has a previous position");
            MinigameBall ball = HeldBall(Vector3.zero);
            foreach (Vector2[] samples in new[] { screen.SamplePoints(slot), ball.GetSwipePath(screen.touches[slot], slot) })
            {
                Assert.AreEqual(1, samples.Length, "the first frame, not a line from (0, 0)");
                Assert.Less((samples[0] - at).magnitude, 1e-3f);
            }
            GameTouches.MoveBy(-100, 0, slot);
            Vector2[] later = screen.SamplePoints(slot);
            Assert.AreEqual(10, later.Length);
            Assert.AreEqual(590.0f, later[0].x, 1e-3f);
            Assert.AreEqual(500.0f, later[9].x, 1e-3f);
        }

        // Travel below 5 mm (at most 300 dpi) or 7 mm (above) when the touch ends is a tap; a reported dpi of
        // 0 counts as 108.
        [TestCase(300.0f, 59.0f, true)]
        [TestCase(300.0f, 60.0f, false)]
        [TestCase(301.0f, 82.0f, true)]
        [TestCase(301.0f, 83.0f, false)]
        [TestCase(0.0f, 21.0f, true)]
        [TestCase(0.0f, 22.0f, false)]
        public void AnEndedTouchTooShortForASwipeIsATap(float dpi, float travel, bool tap)
        {
            Open(3);
            screen.touches = new TouchSwipe[3];
            if (dpi == 0.0f)
                TestGraphics.SetScreenDpiKnown(false);
            try
            {
                screen.UpdateSwipe(new BallMinigameUI.TouchSnapshot { phase = 0, position = new Vector2(10, 10), slot = 1 }, 1);
                if (dpi != 0.0f)
                    screen.touches[1].dpi = dpi;
                screen.UpdateSwipe(new BallMinigameUI.TouchSnapshot { phase = 1, position = new Vector2(10 + travel, 10), slot = 1 }, 1);
                Assert.IsFalse(screen.touches[1].isTap, "not while moving");
                screen.UpdateSwipe(new BallMinigameUI.TouchSnapshot { phase = 3, position = new Vector2(10 + travel, 10), slot = 1 }, 1);
                Assert.AreEqual(tap, screen.touches[1].isTap);
                if (dpi == 0.0f)
                    Assert.AreEqual(TouchSwipe.FallbackDpi, screen.touches[1].dpi);
            }
            finally
            {
                TestGraphics.SetScreenDpiKnown(true);
            }
        }

        MinigameBall HeldBall(Vector3 at)
        {
            MinigameBall ball = PoolRegistry.PoolKind6.Spawn(screen.ballPrefabName, screen.ballsRoot.gameObject);
            ball.screenPosition = new Vector2(-1000, 0);
            ball.velocity = Vector2.zero;
            ball.Launch(10, (int)FlightPattern.Placed, 0, 6, 2.0f);
            ball.transform.position = at;
            ball.untouchable = true;
            return ball;
        }

        // The hint freezes the game, makes the balls sliceable with its first sweep, and the slice of the last
        // listed ball (not the first) brings the speed back to 1 and removes the marker.
        [Test]
        public void TheHintsSweepMakesTheBallsSliceableAndTheLastSliceRestoresTheSpeed()
        {
            Open(3);
            List<MinigameBall> balls = new List<MinigameBall> { HeldBall(new Vector3(-0.3f, 0, 0)), HeldBall(Vector3.zero),
                HeldBall(new Vector3(0.3f, 0, 0)) };
            screen.StartCoroutine(BallMinigameUI.HintRoutineName, balls);
            Clock.Step();
            Assert.AreEqual(0.0f, GameSpeedManager.Speed, "frozen while the hint runs");
            Assert.IsNotNull(screen.tutorialHintMarker);
            Assert.IsTrue(balls.All(b => b.untouchable), "not before the sweep");
            Clock.RunUntil(() => screen.hintDemonstrated, 100, "the sweep");
            Assert.IsTrue(balls.All(b => !b.untouchable));
            Assert.AreEqual(0.4f, screen.fingerTrails[0].settings.lifeSpan, 1e-6f);
            balls[0].hit = true;
            balls[2].hit = true;
            Clock.RunFor(0.2f);
            Assert.AreEqual(0.0f, GameSpeedManager.Speed, "one ball is left");
            balls[1].hit = true;
            Clock.Step();
            Assert.AreEqual(1.0f, GameSpeedManager.Speed);
            Assert.AreEqual(0.2f, screen.fingerTrails[0].settings.lifeSpan, 1e-6f);
            Assert.IsTrue(screen.tutorialHintMarker == null);
        }

        // The first game under a finger's swipes as a player makes them (through the shell's touches, about
        // 1200 pixels a second): the wave-6 hint ends once the swipe has gone through its three balls, and the
        // round plays on to its result.
        [Test]
        public void UnderRealSwipesTheFirstGamePassesTheWaveSixHintAndReachesItsResult()
        {
            Open(1);
            screen.tutorialFinish = null;
            Clock.RunFor(1.0f);
            GameTouches.Tap(screen.startPopup.button);
            TestHost.BeginLogCapture();
            // The tutor's dropped ball first, swiped where the scene's camera shows it.
            Clock.RunUntil(() => GameSpeedManager.Speed == 0.0f || screen.waveIndex > 0, 3000, "the tutor's ball");
            if (GameSpeedManager.Speed == 0.0f)
            {
                MinigameBall prop = screen.sensei.demoBall;
                Vector3 at = SceneRig.Instance.SceneCamera.WorldToScreenPoint(prop.transform.position);
                Swipe(at.x - 120.0f, at.x + 120.0f, at.y);
                Clock.RunUntil(() => GameSpeedManager.Speed == 1.0f, 30, "the tutor's ball's hint to end");
            }
            Clock.RunUntil(() => screen.waveIndex > 6 && GameSpeedManager.Speed == 0.0f &&
                screen.activeBalls.Skip(screen.activeBalls.Count - 3).All(b => !b.untouchable), 3000, "the wave-6 hint");
            List<MinigameBall> balls = screen.activeBalls.Skip(screen.activeBalls.Count - 3).ToList();
            float y = balls.Average(b => b.screenPosition.y);
            float left = balls.Min(b => b.screenPosition.x) - 80.0f;
            float right = balls.Max(b => b.screenPosition.x) + 80.0f;
            Swipe(left, right, y);
            Assert.IsTrue(balls.All(b => b.hit), "the swipe went through the three balls: " + string.Join("; ",
                balls.Select(b => b.screenPosition + " hit " + b.hit + " untouchable " + b.untouchable + " enabled " + b.enabled +
                " finished " + b.Finished + " clock " + b.clock + " at " + b.hitEnabledAt).ToArray()) + " touches " +
                (screen.touches == null ? "none" : screen.touches.Length.ToString()) + " tracking " + screen.swipeTrackingEnabled +
                " y " + y + " from " + left + " to " + right + " screen " + Screen.width + "x" + Screen.height);
            Clock.RunUntil(() => GameSpeedManager.Speed == 1.0f, 30, "the hint's end");
            Clock.RunUntil(() => screen.tutorialFinish != null, 3000, "the round's result");
            string[] log = TestHost.EndLogCapture();
            Assert.IsTrue(log.Any(line => line.Contains("BallMinigameUI: result")), string.Join("\n", log));
            Assert.IsFalse(log.Any(line => line.Contains("Exception")), string.Join("\n", log));
        }

        // The exit button in the middle of the first game's first hint (the game frozen): the flow goes back to
        // the game selection, the game runs at speed again and no ball is left in play.
        [Test]
        public void TheExitButtonLeavesTheRoundForTheGameSelection()
        {
            Open(1);
            Clock.RunFor(1.0f);
            GameTouches.Tap(screen.startPopup.button);
            Clock.RunUntil(() => GameSpeedManager.Speed == 0.0f, 3000, "the tutor's ball's hint");
            Assert.Greater(PoolRegistry.PoolKind6.ActiveCount, 0, "a ball in play");
            // The button stands at the view's top left, outside this host's portrait surface: its click goes in
            // through its hook.
            UIInputHooks.FindOrAdd(screen.exitButton).onSignal2(screen.exitButton);
            Clock.Step();
            Assert.AreEqual(3, GameFlow.State);
            Assert.AreEqual(GameFlow.ScreenC, GameObservers.ShownScreen);
            Assert.AreEqual(1.0f, GameSpeedManager.Speed);
            Assert.IsFalse(screen.swipeTrackingEnabled);
            Assert.IsTrue(screen.tutorialHintMarker == null);
            Clock.RunFor(0.5f);
            Assert.AreEqual(0, screen.activeBalls.Count);
        }

        // A finger from left to right at y, 40 pixels a frame.
        static void Swipe(float left, float right, float y)
        {
            GameTouches.PressAt(new Vector2(left, y));
            for (float x = left; x < right; x += 40.0f)
                GameTouches.MoveBy(40.0f, 0.0f);
            GameTouches.Release();
        }

        // The last listed ball sliced in the middle of a step of the hint: the hint ends there, the marker goes and
        // the routine stops without touching it again (nothing logged).
        [TestCase("fade-in")]
        [TestCase("press")]
        [TestCase("sweep")]
        [TestCase("lift")]
        public void TheLastSliceDuringAHintStepStopsTheHintCleanly(string step)
        {
            Open(3);
            List<MinigameBall> balls = new List<MinigameBall> { HeldBall(new Vector3(-0.3f, 0, 0)), HeldBall(Vector3.zero),
                HeldBall(new Vector3(0.3f, 0, 0)) };
            // As a round's start leaves it.
            screen.hintDemonstrated = false;
            screen.StartCoroutine(BallMinigameUI.HintRoutineName, balls);
            balls[0].hit = true;
            balls[2].hit = true;
            GameObject marker = screen.tutorialHintMarker;
            UISpriteWidget hand = marker.GetComponentInChildren<UISpriteWidget>();
            SplineTrail demo = screen.fingerTrails[1];
            Vector3 last = marker.transform.localPosition;
            Func<bool> moved = () =>
            {
                bool differs = (marker.transform.localPosition - last).magnitude > 1e-3f;
                last = marker.transform.localPosition;
                return differs;
            };
            Dictionary<string, Func<bool>> within = new Dictionary<string, Func<bool>>
            {
                { "fade-in", () => marker.activeSelf && hand.alpha > 0.2f && hand.alpha < 0.6f },
                { "press", () => moved() && hand.alpha > 0.85f && !demo.enabled },
                { "sweep", () => demo.enabled && !screen.hintDemonstrated && moved() },
                { "lift", () => screen.hintDemonstrated && hand.alpha > 0.2f && hand.alpha < 0.8f },
            };
            Clock.RunUntil(within[step], 100, "the hint's " + step);
            Assert.AreEqual(0.0f, GameSpeedManager.Speed, "one ball is left");
            balls[1].hit = true;
            TestHost.BeginLogCapture();
            Clock.RunFor(2.0f);
            string[] log = TestHost.EndLogCapture();
            Assert.IsFalse(log.Any(line => line.Contains("Exception")), string.Join("\n", log));
            Assert.AreEqual(1.0f, GameSpeedManager.Speed);
            Assert.IsTrue(screen.tutorialHintMarker == null);
            Assert.IsTrue(marker == null, "the marker is destroyed");
            Assert.AreEqual(0.2f, screen.fingerTrails[0].settings.lifeSpan, 1e-6f);
        }

        // For n balls the sweep turns by (0.5 - 0.1 / n^2) pi from the vertical and grows with sqrt(n).
        [TestCase(1, 72.0f)]
        [TestCase(3, 88.0f)]
        public void TheHintsSweepDirection(int n, float degrees)
        {
            Vector3 v = BallMinigameUI.HintSweep(n);
            Assert.AreEqual(0.4f * Mathf.Sqrt(n), v.magnitude, 1e-4f);
            Assert.AreEqual(degrees, Math.Atan2(v.x, v.y) * 180.0 / Math.PI, 0.1);
        }

        [Test]
        public void AreBallsDoneAndHasLiveBallSkipBombsAndCountHiddenBalls()
        {
            Open(3);
            MinigameBall plain = HeldBall(Vector3.zero);
            MinigameBall bomb = HeldBall(Vector3.zero);
            bomb.Type = BallMinigameUI.BallType.Bomb;
            List<MinigameBall> both = new List<MinigameBall> { plain, bomb };
            Assert.IsFalse(screen.AreBallsDone(both, true, false));
            Assert.IsTrue(screen.HasLiveBall(both));
            plain.hit = true;
            Assert.IsTrue(screen.AreBallsDone(both, true, false), "a bomb never holds the test up");
            Assert.IsFalse(screen.AreBallsDone(both, true, true), "still in play");
            Assert.IsTrue(screen.HasLiveBall(both), "the bomb is live");
            bomb.gameObject.SetActive(false);
            Assert.IsFalse(screen.HasLiveBall(both));
        }

        static int SentScore(StandInRequest request)
        {
            return int.Parse(request.BodyText.Trim());
        }

        // The total above the game data's maximum is sent as the maximum (and logged); one below is sent as is.
        [TestCase(40, 25, 25, true)]
        [TestCase(25, 25, 25, false)]
        [TestCase(7, 25, 7, false)]
        public void TheScoreSentIsCappedAtTheMaximum(int total, int maximum, int sent, bool logged)
        {
            Open(3);
            CharacterDatabase.BallGameValue = maximum;
            screen.hitPoints = total;
            TestHost.BeginLogCapture();
            screen.SubmitScore(null);
            string[] log = TestHost.EndLogCapture();
            Assert.AreEqual(logged, log.Any(line => line.Contains(BallMinigameUI.ScoreCappedText)), string.Join("|", log));
            Clock.WaitUntil(() => server.Requests.Any(r => r.Path.EndsWith(DataParser.UserValueSuffix)), 40, "the score request");
            StandInRequest request = server.Requests.First(r => r.Path.EndsWith(DataParser.UserValueSuffix));
            Assert.AreEqual("POST", request.Method);
            Assert.AreEqual(sent, SentScore(request));
            Clock.WaitUntil(() => GameFlow.State != 6, 60, "the screen left");
        }

        // Logged in (state 3), the screen asks for the user's data after the score and leaves once it came; in
        // any other state it leaves the screen at once.
        [TestCase(AbstractSocialManager.ServerLogInState.LoggedIn, true)]
        [TestCase(AbstractSocialManager.ServerLogInState.LoggedOut, false)]
        [TestCase(AbstractSocialManager.ServerLogInState.LoggingIn, false)]
        public void AfterTheScoreALoggedInPlayerGetsTheUserData(AbstractSocialManager.ServerLogInState state, bool asks)
        {
            Open(3);
            SetSocialState(state);
            screen.hitPoints = 3;
            CharacterDatabase.BallGameValue = 100;
            screen.SubmitScore(null);
            Func<bool> asked = () => server.Requests.Any(r => r.Method == "GET" && r.Path.Contains(DataParser.AccountGetSuffix));
            if (asks)
                Clock.WaitUntil(asked, 60, "the user data request");
            else
                Clock.WaitUntil(() => GameFlow.State != 6, 60, "the screen left");
            Assert.AreEqual(asks, asked(), string.Join("\n", server.Lines));
            int scoreAt = Array.FindIndex(server.Requests, r => r.Path.EndsWith(DataParser.UserValueSuffix));
            Assert.AreEqual(0, scoreAt, "the score goes first");
        }

        // A retryable failure of the score (or, logged in, of the user data after it) is sent once more behind the
        // waiting overlay: a press of the result popup's button while the retry is out sends nothing, and the
        // screen is left with the retry's answer.
        [TestCase(AbstractSocialManager.ServerLogInState.LoggedOut, false)]
        [TestCase(AbstractSocialManager.ServerLogInState.LoggedIn, true)]
        public void ARetriedSendKeepsTheOverlayAndAPressMeanwhileSendsNothing(AbstractSocialManager.ServerLogInState state,
            bool userDataFails)
        {
            Open(3);
            SetSocialState(state);
            screen.hitPoints = 9;
            CharacterDatabase.BallGameValue = 100;
            string id = Uri.EscapeDataString(UserManager.CurrentUser.Id);
            string scorePath = "/" + DataParser.UsersSegment + id + DataParser.UserValueSuffix;
            string userPath = "/" + DataParser.AccountGetSuffix + id + DataParser.AccountGetSecondLiteral;
            string failing = userDataFails ? userPath : scorePath;
            string method = userDataFails ? "GET" : "POST";
            StandInGate gate = new StandInGate();
            server.QueueAnswer(method, failing, StandInAnswer.Failure(503, "{}"));
            server.QueueAnswer(method, failing, new StandInAnswer { Body = userDataFails ? ServerAnswers.Text("user") : "",
                Gate = gate });
            Func<int> scores = () => server.Requests.Count(r => r.Method == "POST" && r.Path == scorePath);
            Func<int> asked = () => server.Requests.Count(r => r.Method == method && r.Path == failing);
            screen.PresentResult(9, 3);
            Clock.RunUntil(() => screen.resultPopup.tweener.GetState() == Tweener.InternalState.AtEnd, 100, "the result popup");
            GameTouches.Tap(screen.resultPopup.button);
            Clock.WaitUntil(() => asked() == 2, 300, "the retry");
            // Past any hide's animation.
            Clock.RunFor(0.5f);
            Assert.IsTrue(GameObservers.BusyShown, "the overlay stays while the retry is out");
            GameTouches.Tap(screen.resultPopup.button);
            Clock.RunFor(0.5f);
            int sent = userDataFails ? 1 : 2;
            Assert.AreEqual(sent, scores(), string.Join("\n", server.Lines));
            Assert.AreEqual(6, GameFlow.State, "waiting for the retry");
            gate.Open();
            Clock.WaitUntil(() => GameFlow.State != 6, 300, "the screen left");
            Assert.AreEqual(sent, scores(), string.Join("\n", server.Lines));
            Assert.IsTrue(server.Requests.Where(r => r.Path == scorePath).All(r => SentScore(r) == 9));
            Assert.AreEqual(userDataFails ? 2 : 0, server.Requests.Count(r => r.Path == userPath));
            Assert.IsFalse(GameObservers.BusyShown);
        }

        // A failure for good leaves the player on the screen, the overlay gone; a press after it sends the score again.
        [Test]
        public void AfterAFailedScoreAPressSendsItAgain()
        {
            Open(3);
            screen.hitPoints = 4;
            CharacterDatabase.BallGameValue = 100;
            string scorePath = "/" + DataParser.UsersSegment + Uri.EscapeDataString(UserManager.CurrentUser.Id) +
                DataParser.UserValueSuffix;
            server.QueueAnswer("POST", scorePath, StandInAnswer.Failure(404, "{}"));
            Func<int> scores = () => server.Requests.Count(r => r.Method == "POST" && r.Path == scorePath);
            screen.PresentResult(4, 3);
            Clock.RunUntil(() => screen.resultPopup.tweener.GetState() == Tweener.InternalState.AtEnd, 100, "the result popup");
            GameTouches.Tap(screen.resultPopup.button);
            Clock.WaitUntil(() => scores() == 1 && !GameObservers.BusyShown, 300, "the failed answer");
            Clock.RunFor(0.5f);
            Assert.AreEqual(1, scores());
            Assert.AreEqual(6, GameFlow.State, "the player stays");
            GameTouches.Tap(screen.resultPopup.button);
            Clock.WaitUntil(() => GameFlow.State != 6, 300, "the screen left");
            Assert.AreEqual(2, scores(), string.Join("\n", server.Lines));
        }

        // After the score, a challenge waiting for its result (status 4) asks for its fight: answered, the screen
        // is left; a retryable failure asks again from the error popup, closed with the new answer; any other
        // failure keeps the player on the screen; another status leaves without asking.
        [TestCase(4, new[] { 200 }, 1, true)]
        [TestCase(4, new[] { 503, 200 }, 2, true)]
        [TestCase(4, new[] { 503, 503, 200 }, 3, true)]
        [TestCase(4, new[] { 404 }, 1, false)]
        [TestCase(2, new int[0], 0, true)]
        [TestCase(5, new int[0], 0, true)]
        public void AfterTheScoreAChallengeWaitingForItsResultAsksForIt(int status, int[] answers, int asked, bool leaves)
        {
            Open(3);
            ChallengeManager.CurrentChallenge = new Challenge("c-9", (ChallengeStatus)status,
                new ChallengeOpponent("o", "O", 0), null, null);
            string fightPath = "/" + DataParser.UsersSegment + Uri.EscapeDataString(UserManager.CurrentUser.Id) +
                DataParser.ChallengesSegment + "c-9" + DataParser.ChallengeFightSuffix;
            string fight = ServerAnswers.Text("fight");
            foreach (int answer in answers)
                server.QueueAnswer("GET", fightPath, answer == 200 ? StandInAnswer.Ok(fight) : StandInAnswer.Failure(answer, "{}"));
            screen.hitPoints = 3;
            CharacterDatabase.BallGameValue = 100;
            screen.SubmitScore(null);
            Func<int> fightRequests = () => server.Requests.Count(r => r.Method == "GET" && r.Path == fightPath);
            Clock.WaitUntil(() => server.Requests.Any(r => r.Path.EndsWith(DataParser.UserValueSuffix)), 40, "the score request");
            for (int k = 1; k < asked; ++k)
            {
                Clock.WaitUntil(() => GameObservers.OpenPopup(PopupManager.MessagePopupName) != null, 300, "the error popup");
                Assert.AreEqual(6, GameFlow.State, "the screen waits for the repeated request");
                Assert.AreEqual(k, fightRequests());
                MessagePopup popup = (MessagePopup)GameObservers.OpenPopup(PopupManager.MessagePopupName);
                Clock.RunFor(0.3f);
                UIInputHooks.FindOrAdd(popup.button).onSignal2(popup.button);
                Clock.WaitUntil(() => fightRequests() == k + 1, 300, "the same request again");
            }
            if (leaves)
                Clock.WaitUntil(() => GameFlow.State != 6, 300, "the screen left");
            else
                Clock.WaitUntil(() => fightRequests() == asked, 300, "the fight request");
            Clock.RunFor(0.5f);
            Assert.AreEqual(asked, fightRequests(), string.Join("\n", server.Lines));
            Assert.AreEqual(leaves, GameFlow.State != 6, "the screen left");
            if (asked > 1)
                Assert.IsNull(GameObservers.OpenPopup(PopupManager.MessagePopupName), "closed with the answer");
            int scoreAt = Array.FindIndex(server.Requests, r => r.Path.EndsWith(DataParser.UserValueSuffix));
            Assert.AreEqual(0, scoreAt, "the score goes first");
            Assert.AreEqual(leaves && status == 4 ? 7 : leaves ? 3 : 6, GameFlow.State);
            if (GameFlow.State == 7)
            {
                // The fight's replay is another screen's: back to the menus for the next test.
                GameFlow.SetState(3);
                Clock.RunFor(0.5f);
            }
        }

        // The tutorial's challenge waiting for its round: the round's score answers it (the tutorial's bonus); at
        // step 1 it is then at its fight, which the screen enters; at step 2 the answer (status 3) leads back to
        // the game selection. No challenge request reaches the server.
        [TestCase(1, 7, 4)]
        [TestCase(2, 3, 3)]
        public void TheRoundsScoreAnswersTheTutorialsChallenge(int step, int state, int answeredStatus)
        {
            int savedProgress = TutorialChallengeManager.StepTwoProgress;
            // Opened as a later play (no first play's bubble left behind), then at the tutorial's step.
            Open(3);
            UserManager.CurrentUser.ProgressLevel = step;
            Assert.AreSame(ChallengeManager.TutorialManager, ChallengeManager.Current, "the tutorial serves");
            ChallengeManager.CurrentChallenge = new Challenge(TutorialChallengeManager.TutorialChallengeId, (ChallengeStatus)2,
                new ChallengeOpponent(TutorialChallengeManager.TutorialOpponentId, "T", 640), null, null);
            screen.hitPoints = 12;
            CharacterDatabase.BallGameValue = 100;
            screen.SubmitScore(null);
            Clock.RunUntil(() => GameFlow.State != 6, 300, "the screen left");
            Assert.AreEqual(state, GameFlow.State);
            Assert.AreEqual(12, ChallengeManager.TutorialManager.Bonus, "the score answered the challenge");
            Assert.AreEqual(answeredStatus, (int)ChallengeManager.CurrentChallenge.Status);
            Assert.AreEqual(TutorialChallengeManager.TutorialChallengeId, ChallengeManager.CurrentChallenge.Id);
            Assert.IsFalse(server.Requests.Any(r => r.Path.Contains(DataParser.ChallengesSegment)), string.Join("\n", server.Lines));
            TutorialChallengeManager.StepTwoProgress = savedProgress;
            if (GameFlow.State == 7)
            {
                // The fight's replay is another screen's: back to the menus for the next test.
                GameFlow.SetState(3);
                Clock.RunFor(0.5f);
            }
        }

        [Test]
        public void AReopenedScreenClosedWithoutARoundShowsTheStartPopupAgain()
        {
            Open(3);
            Clock.RunFor(1.0f);
            Assert.AreEqual(Tweener.InternalState.AtEnd, screen.startPopup.tweener.GetState());
            menus.CloseCurrent(false);
            Open(3);
            Clock.RunFor(1.0f);
            Assert.AreEqual(Tweener.InternalState.AtEnd, screen.startPopup.tweener.GetState());
            GameTouches.Tap(screen.startPopup.button);
            Assert.IsTrue(screen.swipeTrackingEnabled);
        }
        static int CountKind(List<BallMinigameUI.BallType> wave, Func<int, bool> match)
        {
            return wave.Count(k => match((int)k));
        }

        // Over many seeds: 60 plain balls (57 and the three extra), one special ball neither in wave 0 nor in the
        // last two, three of kind 13, one of 14, three of 22, no bomb in wave 0, at most two a wave, at most six
        // other balls a wave, and the counts per wave without the bombs.
        [Test]
        public void RegularPlansKeepTheirInvariantsOverManySeeds()
        {
            Open(3);
            List<string> wrong = new List<string>();
            for (int seed = 0; seed < 300; ++seed)
            {
                NerraEngine.Random.seed = seed;
                screen.PlanRegularWaves(3);
                List<List<BallMinigameUI.BallType>> plan = screen.wavePlan;
                int plain = plan.Sum(w => CountKind(w, k => k == 10));
                int special = plan.Sum(w => CountKind(w, k => k > 29));
                if (plan.Count != 15 || plain != 60 || special != 1)
                    wrong.Add(seed + ": " + plan.Count + " waves, " + plain + " plain, " + special + " special");
                if (plan.Sum(w => CountKind(w, k => k == 13)) != 3 || plan.Sum(w => CountKind(w, k => k == 14)) != 1 ||
                    plan.Sum(w => CountKind(w, k => k == 22)) != 3 || plan.Sum(w => CountKind(w, k => k == 20 || k == 21)) != 0)
                    wrong.Add(seed + ": bonus balls");
                for (int w = 0; w < plan.Count; ++w)
                {
                    int bombs = CountKind(plan[w], k => k == 0);
                    int others = plan[w].Count - bombs;
                    if ((w == 0 || w >= plan.Count - 2) && CountKind(plan[w], k => k > 29) > 0)
                        wrong.Add(seed + ": special in wave " + w);
                    if ((w == 0 && bombs > 0) || bombs > 2 || others > 6)
                        wrong.Add(seed + ": wave " + w + " has " + bombs + " bombs, " + others + " others");
                    if (screen.waveBallsLeft[w] != others)
                        wrong.Add(seed + ": wave " + w + " counts " + screen.waveBallsLeft[w]);
                }
                if (BallMinigameUI.SpacingBroken(plan))
                    wrong.Add(seed + ": spacing");
            }
            CollectionAssert.IsEmpty(wrong.Take(10).ToList());
        }

        // The second play: waves of a single ball get no bomb, and each special wave holds one ball.
        [Test]
        public void SecondPlaysSpareSingleBallWavesTheirBombs()
        {
            Open(2);
            List<string> wrong = new List<string>();
            for (int seed = 0; seed < 300; ++seed)
            {
                NerraEngine.Random.seed = seed;
                screen.PlanRegularWaves(2);
                foreach (List<BallMinigameUI.BallType> wave in screen.wavePlan)
                {
                    int bombs = CountKind(wave, k => k == 0);
                    if (wave.Count - bombs == 1 && bombs > 0)
                        wrong.Add(seed + ": a single ball with " + bombs + " bombs");
                    if (CountKind(wave, k => k > 29) > 0 && wave.Count != 1)
                        wrong.Add(seed + ": a special wave of " + wave.Count);
                }
                if (screen.wavePlan[0].Any(k => k == BallMinigameUI.BallType.Bomb))
                    wrong.Add(seed + ": a bomb in wave 0");
            }
            CollectionAssert.IsEmpty(wrong.Take(10).ToList());
        }

        [Test]
        public void BothBoostersPlanOneBallOfKind20AndOneOf21()
        {
            Open(3);
            // The opening hides the booster buttons; their clicks as the buttons send them.
            UIInputHooks.FindOrAdd(screen.boosterButtonA).onSignal2(screen.boosterButtonA);
            UIInputHooks.FindOrAdd(screen.boosterButtonB).onSignal2(screen.boosterButtonB);
            Assert.AreEqual(1, screen.boosterACount);
            Assert.IsFalse(screen.boosterButtonB.activeSelf);
            NerraEngine.Random.seed = 5;
            screen.PlanRegularWaves(3);
            Assert.AreEqual(1, screen.wavePlan.Sum(w => CountKind(w, k => k == 20)));
            Assert.AreEqual(1, screen.wavePlan.Sum(w => CountKind(w, k => k == 21)));
            menus.CloseCurrent(false);
            Assert.AreEqual(0, screen.boosterACount + screen.boosterBCount, "closing resets the boosters");
            Assert.IsTrue(screen.boosterButtonA.activeSelf);
        }

        [Test]
        public void TheTutorialPlanHasNineWavesOfPlainBalls()
        {
            List<List<BallMinigameUI.BallType>> plan = BallMinigameUI.PlanTutorialWaves();
            CollectionAssert.AreEqual(new[] { 1, 1, 1, 1, 1, 1, 3, 3, 3 }, plan.Select(w => w.Count).ToArray());
            Assert.IsTrue(plan.All(w => w.All(k => k == BallMinigameUI.BallType.Regular)));
        }

        // From wave 6 of the tutorial the balls rise straight up at 0.35, 0.5 and 0.65 of the width.
        [TestCase(0, 0.35f)]
        [TestCase(1, 0.5f)]
        [TestCase(2, 0.65f)]
        public void TheTutorialsLaterBallsRiseSideBySide(int index, float x)
        {
            Open(1);
            BallMinigameUI.LaunchPattern pattern = screen.MakeLaunchPattern(10, index, true);
            Assert.AreEqual(0, pattern.kind);
            Assert.AreEqual(x * Screen.width, pattern.position.x, 1e-3f);
            Assert.AreEqual(-0.1f * Screen.height, pattern.position.y, 1e-3f);
            Assert.AreEqual(2.4f, pattern.velocity.y, 1e-6f);
            // Repeated, as the lanes' random sideways speed would otherwise carry a ball off its column.
            for (int k = 0; k < 20; ++k)
                Assert.AreEqual(0.0f, screen.MakeLaunchPattern(10, index, true).velocity.x, "straight up");
        }

        // The comparer answering -1 or 0 at random breaks the sort's contract; Mono's sort of these short lists
        // never raises on it.
        [Test]
        public void TheRandomOrderSortNeverRaisesOnShortLists()
        {
            NerraEngine.Random.seed = 11;
            for (int k = 0; k < 100000; ++k)
            {
                List<int> list = Enumerable.Range(0, 15).ToList();
                BallMinigameUI.RandomOrderSort(list);
                if (k % 10000 == 0)
                    CollectionAssert.AreEquivalent(Enumerable.Range(0, 15).ToArray(), list);
            }
        }

        // Non-zero times, at least three, sorted neighbours within 0.2 s.
        [TestCase(new float[] { 1.0f, 1.15f, 1.3f }, true, 3)]
        [TestCase(new float[] { 1.3f, 1.0f, 1.15f }, true, 3)]
        [TestCase(new float[] { 1.0f, 1.1f }, false, 0)]
        [TestCase(new float[] { 1.0f, 1.2f, 1.41f }, false, 3)]
        [TestCase(new float[] { 0.0f, 1.0f, 1.1f }, false, 0)]
        [TestCase(new float[] { 0.0f, 1.0f, 1.1f, 1.2f, 1.25f }, true, 4)]
        public void AComboStreakNeedsThreeCloseHits(float[] times, bool streak, int count)
        {
            int n;
            Assert.AreEqual(streak, BallMinigameUI.IsComboStreak(times.ToList(), out n));
            Assert.AreEqual(count, n);
        }

        [Test]
        public void ThreeQuickHitsGiveAComboOfThreeAndTwoNone()
        {
            Open(3);
            screen.ResetScore(0);
            for (int i = 0; i < 3; ++i)
            {
                screen.AddPoints(1);
                Clock.RunFor(0.1f);
            }
            Assert.AreEqual(LocalizedText.Get(TextId.MinigameCombo).Replace("{0}", "3"), screen.comboLabel.text);
            Clock.RunFor(1.5f);
            Assert.AreEqual(3, screen.hitPoints);
            Assert.AreEqual(3, screen.comboBonus);
            Assert.AreEqual("6", screen.scoreLabel.text);
            for (int i = 0; i < 2; ++i)
            {
                screen.AddPoints(1);
                Clock.RunFor(0.1f);
            }
            Clock.RunFor(1.5f);
            Assert.AreEqual(3, screen.comboBonus, "two hits are no combo");
            Assert.AreEqual(5, screen.GetTotalScore() - screen.comboBonus);
        }

        [Test]
        public void ABombDuringACloseSeriesClosesTheComboWithNothing()
        {
            Open(3);
            screen.ResetScore(0);
            MinigameBall bomb = HeldBall(Vector3.zero);
            bomb.Type = BallMinigameUI.BallType.Bomb;
            for (int i = 0; i < 3; ++i)
            {
                screen.AddPoints(1);
                Clock.Step();
            }
            screen.ExplodeBomb(bomb);
            Clock.RunFor(1.5f);
            Assert.AreEqual(0, screen.comboBonus);
            Assert.AreEqual(3, screen.GetTotalScore());
        }

        // Cleared waves give 2, then 4, 4; after a bomb 2 again.
        [Test]
        public void ClearedWavesGiveTwoThenFourUntilABomb()
        {
            Open(3);
            screen.ResetScore(0);
            screen.wavePlan = Enumerable.Range(0, 5).Select(w => new List<BallMinigameUI.BallType> { BallMinigameUI.BallType.Regular }).ToList();
            screen.waveBallsLeft = Enumerable.Repeat(1, 5).ToList();
            screen.multiplierLevel = 0;
            List<int> bonuses = new List<int>();
            int before = 0;
            for (int w = 0; w < 4; ++w)
            {
                if (w == 3)
                {
                    MinigameBall bomb = HeldBall(Vector3.zero);
                    screen.ExplodeBomb(bomb);
                }
                screen.OnBallSliced(w, 10);
                Clock.RunFor(1.0f);
                bonuses.Add(screen.waveBonus - before);
                before = screen.waveBonus;
            }
            CollectionAssert.AreEqual(new[] { 2, 4, 4, 2 }, bonuses);
            Assert.AreEqual(4, screen.hitCount);
            screen.OnBallSliced(-1, 16);
            screen.OnBallSliced(9, 10);
            Clock.RunFor(1.0f);
            Assert.AreEqual(12, screen.waveBonus, "balls of no planned wave give no wave bonus");
        }

        [TestCase(0, 1)]
        [TestCase(-4, 1)]
        [TestCase(1, 1)]
        [TestCase(57, 57)]
        public void TheResultScoreIsNeverBelowOne(int total, int shown)
        {
            Assert.AreEqual(shown, BallMinigameUI.ResultScore(total));
        }
        // The caption sweep is slowest where the captions meet: 0.7^8.5 at t = 0, full speed from |t| = 0.3.
        [TestCase(0.0f, 0.04823f, 1e-4f)]
        [TestCase(0.3f, 1.0f, 1e-6f)]
        [TestCase(-0.3f, 1.0f, 1e-6f)]
        [TestCase(-2.0f, 1.0f, 1e-6f)]
        [TestCase(0.15f, 0.25122f, 1e-4f)]
        public void TheFinalesSweepSlowsTheGameWhereTheCaptionsMeet(float t, float speed, float within)
        {
            Assert.AreEqual(speed, BallMinigameUI.FinaleSweepSpeed(t), within);
        }

        [TestCase(0.0f, 0.0f, 0.08f)]
        [TestCase(1.0f, 1.0f, 1.0f)]
        [TestCase(0.1f, 0.0f, 0.08f)]
        [TestCase(0.2f, 0.0f, 0.4436f)]
        public void TheFinalesGroupsSlowTheGameAsTheyMeet(float dx, float dy, float speed)
        {
            Assert.AreEqual(speed, BallMinigameUI.FinaleMeetSpeed(dx, dy), 1e-3f);
        }

        // A special ball holds the waves until one second after its effect ends; a volley throws 15 balls of
        // kind 16 of no wave.
        [Test]
        public void ASpecialBallHoldsTheWavesUntilASecondAfterItsVolleys()
        {
            Open(3);
            screen.activeBalls.Clear();
            screen.nextWaveTime = screen.gameTime + 0.5f;
            screen.OnSpecialSliced(34);
            Assert.AreEqual(BallMinigameUI.HeldWaveTime, screen.nextWaveTime);
            Clock.RunUntil(() => screen.nextWaveTime < BallMinigameUI.HeldWaveTime, 200, "the effect's end");
            Assert.AreEqual(screen.gameTime + 1.0f, screen.nextWaveTime, 0.06f);
            Assert.AreEqual(15, screen.activeBalls.Count);
            Assert.IsTrue(screen.activeBalls.All(b => b.Type == BallMinigameUI.BallType.DoubleLarge && b.Stage == -1));
        }

        [Test]
        public void ARingWhoseBallsAreAllSlicedEndsEarly()
        {
            Open(3);
            screen.nextWaveTime = screen.gameTime;
            screen.OnSpecialSliced(36);
            Clock.RunFor(2.0f);
            float started = screen.gameTime;
            List<MinigameBall> ring = UnityEngine_FindBalls();
            Assert.AreEqual(15, ring.Count);
            foreach (MinigameBall ball in ring)
                ball.Despawn();
            Clock.RunUntil(() => screen.nextWaveTime < BallMinigameUI.HeldWaveTime, 100, "the ring's end");
            Assert.Less(screen.gameTime - started, 2.0f, "well before its five seconds");
        }

        // The active balls of the ring's kind the pool handed out.
        List<MinigameBall> UnityEngine_FindBalls()
        {
            return NerraEngine.Object.FindObjectsOfType(typeof(MinigameBall)).Cast<MinigameBall>()
                .Where(b => b.gameObject.activeInHierarchy && b.Type == BallMinigameUI.BallType.DoubleLarge &&
                    b.pattern == FlightPattern.Placed).ToList();
        }

        [Test]
        public void AKindWithoutAnEffectDoesNotHoldTheWaves()
        {
            Open(3);
            screen.nextWaveTime = 5.0f;
            screen.OnSpecialSliced(30);
            Assert.AreEqual(5.0f, screen.nextWaveTime);
        }
        // The tutorial's end: the presenter brings the tutor in, its bubble (text 188) sits at the first side's
        // anchor, and confirming the bubble shows the result panel and closes the bubble. A later round shows the
        // result at once.
        [Test]
        public void TheTutorialEndsWithTheTutorsBubbleBeforeTheResult()
        {
            Open(1);
            screen.PresentResult(5, 1);
            SenseiPresenter presenter = screen.tutorialFinish;
            Assert.IsNotNull(presenter);
            Assert.IsTrue(presenter.gameObject.activeSelf);
            Assert.IsNull(presenter.popup, "the bubble comes on arrival");
            Clock.RunFor(1.0f);
            SpeechBubblePopup bubble = (SpeechBubblePopup)presenter.popup;
            Assert.IsNotNull(bubble);
            Assert.AreSame(presenter.anchorA.transform, bubble.transform.parent);
            Assert.AreEqual(LocalizedText.Get(TextId.MinigameTutorialDone), bubble.textLabel.text);
            Assert.IsFalse(screen.resultScreen.gameObject.activeSelf);
            UIInputHooks.FindOrAdd(bubble.tapCatcher.gameObject).onSignal2(bubble.tapCatcher.gameObject);
            Assert.IsTrue(screen.resultScreen.gameObject.activeSelf);
            Assert.AreEqual("5", screen.resultScreen.scoreLabel.text);
            Assert.IsFalse(bubble.gameObject.activeSelf);
            presenter.Hide();
        }

        [Test]
        public void ALaterRoundShowsTheResultAtOnce()
        {
            Open(3);
            screen.PresentResult(0, 3);
            Assert.IsTrue(screen.resultScreen.gameObject.activeSelf);
            Assert.AreEqual("0", screen.resultScreen.scoreLabel.text, "the caller clamps the score");
            Assert.AreEqual(LocalizedText.Get(TextId.MinigameScoreCaption), screen.resultScreen.scoreCaption.text);
            Assert.AreEqual(LocalizedText.Get(TextId.LevelCaption), screen.resultScreen.powerCaption.text);
            Assert.AreEqual(LocalizedText.Get(TextId.MinigameTotalCaption), screen.resultScreen.totalCaption.text);
            Assert.IsFalse(GameUtils.FindInChild<SenseiPresenter>(BallMinigameUI.TutorialFinishName, screen.gameObject)
                .gameObject.activeSelf);
        }

        // The fighter's catch animation as the table holds it, its fields set for a test and put back after.
        sealed class CatchEntry : IDisposable
        {
            readonly Anim entry;
            readonly Vector3 offset;
            readonly float length;
            readonly float catchFrame;

            public CatchEntry(Character fighter)
            {
                entry = (Anim)Animations.Get((int)fighter.GetData().Type, (Animations.Type)BallMinigameUI.CatchAnimationId);
                offset = entry.CatchOffset;
                length = entry.LengthFrames;
                catchFrame = entry.CatchFrame;
            }

            public Anim Entry { get { return entry; } }

            public void Dispose()
            {
                entry.CatchOffset = offset;
                entry.LengthFrames = length;
                entry.CatchFrame = catchFrame;
            }
        }

        // The fighter's layer and then the balls' drawn into a landscape view of the game's size (this host's
        // surface is portrait, the fighter left of it): the ball's red model is centred where the point is seen,
        // and the fighter's outfit is drawn beside it.
        static void ExpectBallDrawnOverTheFighterAt(Vector3 catchPoint, Camera fighterCamera, Camera ballCamera)
        {
            const int width = 1136;
            const int height = 640;
            RenderTexture target = new RenderTexture(width, height, 16);
            float aspectA = fighterCamera.aspect;
            float aspectB = ballCamera.aspect;
            fighterCamera.targetTexture = target;
            ballCamera.targetTexture = target;
            fighterCamera.aspect = (float)width / height;
            ballCamera.aspect = (float)width / height;
            try
            {
                Vector3 point = fighterCamera.WorldToScreenPoint(catchPoint);
                Color32[] pixels = BallPixelTests.Shoot(target, fighterCamera, ballCamera);
                int ball = 0, outfit = 0;
                float sumX = 0.0f, sumY = 0.0f;
                for (int y = Mathf.Max(0, (int)point.y - 80); y < Mathf.Min(height, (int)point.y + 80); ++y)
                {
                    for (int x = Mathf.Max(0, (int)point.x - 80); x < Mathf.Min(width, (int)point.x + 80); ++x)
                    {
                        Color32 c = pixels[y * width + x];
                        // The ball's red model is magenta, lit or in its shade; the outfit a plain red.
                        if (c.r > 25 && 3 * c.b > c.r && c.r > 3 * c.g && c.b > c.g)
                        {
                            ++ball;
                            sumX += x;
                            sumY += y;
                        }
                        else if (c.r > 60 && c.r > 3 * c.g && c.r > 4 * c.b)
                        {
                            ++outfit;
                        }
                    }
                }
                string seen = ball + " ball pixels, " + outfit + " of the fighter's outfit near " + point;
                Assert.Greater(ball, 300, seen);
                Assert.AreEqual(point.x, sumX / ball, 3.0f, seen);
                Assert.AreEqual(point.y, sumY / ball, 3.0f, seen);
                Assert.Greater(outfit, 1000, seen);
            }
            finally
            {
                fighterCamera.targetTexture = null;
                ballCamera.targetTexture = null;
                fighterCamera.aspect = aspectA;
                ballCamera.aspect = aspectB;
                NerraEngine.Object.DestroyImmediate(target);
            }
        }

        // The fighter's current play is of the clip (a queued cross-fade plays a copy of its state).
        static bool Plays(Character fighter, string clip)
        {
            return fighter.CurrentState != null && (fighter.CurrentState.name == clip ||
                fighter.CurrentState.name.StartsWith(clip + " - "));
        }

        // A new catch point is the catch animation's offset from the fighter, its depth turned towards the camera,
        // scaled as the anchor scales the model (its world scale); it stays cached, the fighter moving or not,
        // until the point is made dirty, and the flight of its first ball takes the catch's 0.4 s.
        [TestCase(0.0f, 1.1f, 0.2f, 160.0f)]
        [TestCase(0.5f, -0.3f, 1.0f, 80.0f)]
        [TestCase(-0.25f, 0.0f, -0.5f, 320.0f)]
        [TestCase(0.0f, 0.0f, 0.0f, 160.0f)]
        public void TheCatchPointIsTheOffsetFromTheFighterAtTheAnchorsScaleAndStaysCached(float x, float y, float z,
            float anchorScale)
        {
            Open(3);
            Character fighter = screen.character;
            Assert.IsNotNull(fighter);
            Transform anchor = screen.characterAnchor.transform;
            Vector3 savedScale = anchor.localScale;
            Vector3 savedPosition = fighter.transform.position;
            using (CatchEntry table = new CatchEntry(fighter))
            {
                try
                {
                    table.Entry.CatchOffset = new Vector3(x, y, z);
                    anchor.localScale = new Vector3(anchorScale, anchorScale, anchorScale);
                    float world = anchor.parent.lossyScale.x * anchorScale;
                    screen.catchPointDirty = true;
                    Vector3 point;
                    float speed = screen.GetCharacterCatchPoint(out point);
                    Vector3 expected = fighter.transform.position + new Vector3(x, y, -z) * world;
                    Assert.Less(Vector3.Distance(expected, point), 1e-4f * Mathf.Max(1.0f, world), "at " + point + ", not " + expected);
                    Assert.AreEqual(2.5f, speed, 1e-4f);
                    Assert.AreEqual(screen.gameTime + 0.4f, screen.catchTime, 1e-5f);
                    Assert.IsFalse(screen.catchPointDirty);

                    fighter.transform.position += new Vector3(world, 0.0f, 0.0f);
                    Vector3 cached;
                    screen.GetCharacterCatchPoint(out cached);
                    Assert.AreEqual(point, cached, "cached while not dirty");

                    screen.catchPointDirty = true;
                    Vector3 again;
                    screen.GetCharacterCatchPoint(out again);
                    Assert.Less(Vector3.Distance(expected + new Vector3(world, 0.0f, 0.0f), again), 1e-4f * Mathf.Max(1.0f, world),
                        "taken again from where the fighter now is");
                }
                finally
                {
                    anchor.localScale = savedScale;
                    fighter.transform.position = savedPosition;
                    screen.StopAllCoroutines();
                }
            }
        }

        // A ball's flight speed is 1 over the time left of the catch, clamped to 2.5 .. 10: balls hit during the
        // catch arrive as it ends; after its end (the point still cached) they take the slowest flight.
        [TestCase(0.4f, 2.5f)]
        [TestCase(1.0f, 2.5f)]
        [TestCase(0.25f, 4.0f)]
        [TestCase(0.2f, 5.0f)]
        [TestCase(0.1f, 10.0f)]
        [TestCase(0.05f, 10.0f)]
        [TestCase(0.0f, 10.0f)]
        [TestCase(-0.1f, 2.5f)]
        public void TheFlightSpeedIsOneOverTheCatchsTimeLeftClamped(float left, float expected)
        {
            Open(3);
            screen.catchPointDirty = false;
            screen.catchPoint = new Vector3(1.0f, 2.0f, 3.0f);
            screen.catchTime = screen.gameTime + left;
            Vector3 point;
            Assert.AreEqual(expected, screen.GetCharacterCatchPoint(out point), 1e-4f);
            Assert.AreEqual(new Vector3(1.0f, 2.0f, 3.0f), point);
        }

        // The catch pose (the fighter's guard, at the speed that plays its frames in the catch's 0.4 s) starts so
        // that its catch frame falls on the catch's end; once it plays (its events hand on its finish), the next hit
        // takes a new point.
        [TestCase(30.0f, 15.0f, 2.5f)]
        [TestCase(30.0f, 30.0f, 2.5f)]
        [TestCase(6.0f, 3.0f, 1.0f)]
        public void TheCatchPoseHitsItsCatchFrameAsTheCatchEnds(float length, float catchFrame, float speed)
        {
            Open(3);
            Clock.RunFor(0.5f);
            Character fighter = screen.character;
            // As in the round, whose start stops the screen's watch of the fighter's animations.
            fighter.AnimationStarted = null;
            using (CatchEntry table = new CatchEntry(fighter))
            {
                table.Entry.LengthFrames = length;
                table.Entry.CatchFrame = catchFrame;
                screen.catchPointDirty = true;
                Vector3 point;
                screen.GetCharacterCatchPoint(out point);
                float start = screen.catchTime - catchFrame / (30.0f * speed);
                string guard = Animations.Type.Guard.ToString();
                while (screen.gameTime + Clock.Frame < start - 1e-4f)
                {
                    Assert.IsFalse(Plays(fighter, guard), "not before " + start + " (now " + screen.gameTime + ")");
                    Clock.Step();
                }
                Clock.RunUntil(() => Plays(fighter, guard), 3, "the catch pose");
                Assert.LessOrEqual(screen.gameTime, start + Clock.Frame + 1e-4f);
                Assert.AreEqual(screen.gameTime + length / (30.0f * speed), screen.catchPoseEnd, Clock.Frame + 1e-4f);
                Clock.Step();
                Assert.AreEqual(speed, fighter.CurrentState.speed, 1e-4f);
                Clock.RunUntil(() => screen.catchPointDirty, 40, "the pose to free the catch point");
            }
        }

        // A ball hit in the round flies to the catch point as the player sees it (where the camera that draws the
        // fighter shows the point, the balls' camera shows the ball) and is caught there; two frames on, the catch
        // effect is at the fighter's first hand on the fighter's layer, with that hand's sound, and the next catch
        // takes the other hand. The frame of the catch shows the ball over the fighter, centred on the point.
        [Test]
        public void AHitBallIsCaughtAtTheCatchPointWithItsEffectAndSound()
        {
            Open(3);
            Clock.RunFor(0.5f);
            Character fighter = screen.character;
            fighter.SetLayers(BallMinigameUI.UILayer);
            MinigameBall ball = PoolRegistry.PoolKind6.Spawn(screen.ballPrefabName, screen.ballsRoot.gameObject);
            ball.screenPosition = new Vector2(0.7f * Screen.width, 0.6f * Screen.height);
            ball.velocity = Vector2.zero;
            ball.Launch(10, (int)FlightPattern.Placed, 0, 6, 2.0f);
            Clock.RunFor(0.2f);
            screen.catchPointDirty = true;
            ball.FlyToTarget();
            Camera fighterCamera = menus.layerA.camera;
            Camera ballCamera = MinigameBall.PlacingCamera();
            Vector3 seen = fighterCamera.WorldToScreenPoint(screen.catchPoint);
            Vector3 left = fighterCamera.WorldToScreenPoint(fighter.GetBodyTransform(0).position);
            Vector3 right = fighterCamera.WorldToScreenPoint(fighter.GetBodyTransform(1).position);
            string between = "the catch point between the hands: at " + seen + ", the hands at " + left + " and " + right;
            Assert.Greater(seen.x, Mathf.Min(left.x, right.x) + 10.0f, between);
            Assert.Less(seen.x, Mathf.Max(left.x, right.x) - 10.0f, between);
            Assert.AreEqual(left.y, seen.y, 1.0f, between);
            Assert.IsFalse(ball.caught);
            Clock.RunUntil(() => ball.caught, 20, "the catch");
            Vector3 arrived = ballCamera.WorldToScreenPoint(ball.transform.position);
            Assert.Less(Vector2.Distance(seen, arrived), 1.0f, "caught at " + arrived + ", the point seen at " + seen);
            ExpectBallDrawnOverTheFighterAt(screen.catchPoint, fighterCamera, ballCamera);
            Assert.IsTrue(Plays(fighter, Animations.Type.Guard.ToString()), "in the catch pose");
            Clock.RunFor(0.15f);
            Assert.IsTrue(screen.ballCaught);
            PooledEffect effect = NerraEngine.Object.FindObjectsOfType(typeof(PooledEffect)).Cast<PooledEffect>().FirstOrDefault(e =>
                e.gameObject.activeInHierarchy && e.name.StartsWith(BallMinigameUI.CatchEffectName));
            Assert.IsNotNull(effect, "the catch effect");
            Assert.AreEqual(BallMinigameUI.UILayer, effect.gameObject.layer);
            Assert.Less(Vector3.Distance(fighter.GetBodyTransform(0).position, effect.transform.position), 1e-4f);
            Assert.IsTrue(SoundsManager.EffectSources.Any(source => source.clip != null && source.clip.name == "BallCatchA" &&
                source.isPlaying), "the first hand's sound");
            Assert.AreEqual(1, screen.nextCatchSlot, "the next catch takes the other hand");
            Assert.AreEqual("BallCatchB", screen.catchSlots[1].sound.name);
        }
    }
}
