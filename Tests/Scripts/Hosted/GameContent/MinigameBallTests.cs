using System;
using System.Collections.Generic;
using System.Threading;
using Nerra.Tests.Host;
using Nerra.Tests.Scripts.Hosted.GenericInstances;
using NerraEngine;
using NUnit.Framework;

namespace Nerra.Tests.Scripts.Hosted.GameContent
{
    // The screen with its notices written down in order, each then handled as the screen does.
    public class NoticeRecordingBallScreen : BallMinigameUI
    {
        public List<string> notices = new List<string>();

        public override void ShowHitLabel(int stage, int type) { notices.Add("label " + stage + " " + type); }
        public override void NoteRegularHit() { notices.Add("regular"); }
        public override void AddHits(int count) { notices.Add("hits " + count); base.AddHits(count); }
        public override int OnBombHit(MinigameBall bomb) { notices.Add("bomb"); return base.OnBombHit(bomb); }
        public override void OnType1Hit() { notices.Add("type1"); }
        public override void OnType20Hit() { notices.Add("type20"); }
        public override void OnType22Hit() { notices.Add("type22"); }
        public override void ApplyPowerUp(int type) { notices.Add("power " + type); }

        public override float GetFlyAwayTarget(out Vector3 target)
        {
            notices.Add("fly");
            return base.GetFlyAwayTarget(out target);
        }
    }

    // Balls of the sample data's ball pool on a 960 x 640 screen, placed through the second UI layer's camera
    // of the started service object, frames of fixed length; the screen is a recording one.
    [TestFixture, Category("OwnHost")]
    public class MinigameBallTests
    {
        const int Width = 960;
        const int Height = 640;
        const float Frame = 0.02f;
        const string BallName = "MinigameBall";

        GameObject screenObject;
        NoticeRecordingBallScreen screen;
        GameObject playArea;
        List<AudioClip> clips = new List<AudioClip>();

        [TestFixtureSetUp]
        public void TheServiceObjectStartsUp()
        {
            TestGraphics.ResizeMainSurface(Width, Height);
            DrivenFrames.SettleFrameTime(Frame);
            ServiceObjectStartup.Initialize();
            PoolRegistry.Init();
        }

        [SetUp]
        public void AScreenWithAPlayArea()
        {
            GameSpeedManager.SetSpeed(1.0f);
            Time.timeScale = 1.0f;
            screenObject = new GameObject("BallScreen");
            screen = screenObject.AddComponent<NoticeRecordingBallScreen>();
            BallMinigameUI.Instance = screen;
            playArea = new GameObject("PlayArea");
            screen.playArea = playArea;
            screen.anchor = new GameObject("Anchor");
            screen.marker = new GameObject("Marker");
            screen.flyAwayTarget = new GameObject("FlyTarget");
            screen.flyAwayTarget.transform.position = new Vector3(1.0f, 2.0f, 5.0f);
            screen.previousTouchPositions = new Vector2[] { Vector2.zero };
        }

        [TearDown]
        public void EverythingBack()
        {
            PoolRegistry.DespawnAll();
            TestHost.DrivenFrameLoop(2, Frame);
            GameSpeedManager.SetSpeed(1.0f);
            foreach (GameObject made in new[] { screen.anchor, screen.marker, screen.flyAwayTarget, playArea, screenObject })
                NerraEngine.Object.DestroyImmediate(made);
            BallMinigameUI.Instance = null;
            foreach (AudioClip clip in clips)
                NerraEngine.Object.DestroyImmediate(clip);
            clips.Clear();
        }

        MinigameBall Launched(int type, int pattern, Vector2 position, Vector2 velocity)
        {
            MinigameBall ball = PoolRegistry.PoolKind6.Spawn(BallName, playArea);
            ball.screenPosition = position;
            ball.velocity = velocity;
            ball.Launch(type, pattern, 0, 3, 2.0f);
            return ball;
        }

        void Touch(Vector2 at)
        {
            TouchSwipe touch = new TouchSwipe();
            touch.currentPosition = at;
            screen.touches = new TouchSwipe[] { touch };
        }

        static int ActiveBalls()
        {
            return PoolRegistry.PoolKind6.ActiveCount;
        }

        [TestCase(10, 0, 0.53f, 1.06f, 1.4045f)]
        [TestCase(15, 0, 0.53f, 1.06f, 1.4045f)]
        [TestCase(20, 0, 0.3533333f, 0.7066667f, 0.6242222f)]
        [TestCase(30, 0, 0.3533333f, 0.7066667f, 0.6242222f)]
        [TestCase(10, 6, 0.795f, 1.59f, 3.160125f)]
        [TestCase(20, 10, 0.6666667f, 1.3333333f, 0.0f)]
        public void LaunchScalesTheCallersVelocityAndGravityByPatternAndType(int type, int pattern, float vx, float vy,
            float gravity)
        {
            MinigameBall ball = PoolRegistry.PoolKind6.Spawn(BallName, playArea);
            ball.gravity = 0.0f;
            ball.screenPosition = new Vector2(100.0f, 100.0f);
            ball.velocity = new Vector2(1.0f, 2.0f);
            ball.Launch(type, pattern, 2, 7, 2.0f);
            Assert.AreEqual(vx, ball.velocity.x, 1e-4f);
            Assert.AreEqual(vy, ball.velocity.y, 1e-4f);
            Assert.AreEqual(gravity, ball.gravity, 1e-4f);
            Assert.AreEqual(2.0f, ball.launchVerticalSpeed);
            Assert.AreEqual(0.0365f, ball.hitRadius);
            Assert.AreEqual(new Vector3(10000.0f, 0.0f, 0.0f), ball.transform.position, "parked");
            Assert.AreEqual(new Vector3(2.0f, 2.0f, 2.0f), ball.transform.localScale);
            Assert.AreEqual(10, ball.gameObject.layer);
            Assert.AreEqual(10, ball.model.gameObject.layer);
            Assert.AreEqual(ball.clock + 0.1f, ball.hitEnabledAt);
            Assert.AreEqual(100.0f, ball.spinSpeed);
            Assert.AreEqual(7, ball.Stage);
            Assert.IsFalse(ball.Finished);
            string model = type >= 30 ? MinigameBall.PowerUpModel : type >= 20 ? MinigameBall.SpecialModel
                : type == 15 ? MinigameBall.DoubleModel : MinigameBall.RegularModel;
            Assert.AreEqual(model, ball.model.name);
            Assert.LessOrEqual(ball.modelRotation.x, -50.0f);
            Assert.Greater(ball.modelRotation.x, -90.0f);
        }

        [Test]
        public void ABombIsSmallerGreyAndSpinsFaster()
        {
            MinigameBall ball = Launched(1, 0, new Vector2(100.0f, 100.0f), Vector2.zero);
            Assert.AreEqual(0.01825f, ball.hitRadius);
            Assert.AreEqual(MinigameBall.BombModel, ball.model.name);
            Assert.AreEqual(200.0f, ball.spinSpeed);
        }

        [Test]
        public void AHoveringBallRisesStopsAndStaysWhileAThrownOneFallsOutBelow()
        {
            MinigameBall hover = Launched(10, 5, new Vector2(300.0f, 100.0f), new Vector2(0.0f, 1.0f));
            MinigameBall thrown = Launched(10, 0, new Vector2(500.0f, 100.0f), new Vector2(0.0f, 1.0f));
            TestHost.DrivenFrameLoop(80, Frame);
            float top = hover.screenPosition.y;
            TestHost.DrivenFrameLoop(20, Frame);
            Assert.AreEqual(0.0f, hover.velocity.y);
            Assert.AreEqual(top, hover.screenPosition.y, "it hovers where its rise ended");
            Assert.Greater(top, 160.0f);
            Assert.IsTrue(PoolRegistry.PoolKind6.IsActive(hover));
            for (int i = 0; i < 200 && PoolRegistry.PoolKind6.IsActive(thrown); ++i)
                TestHost.DrivenFrameLoop(1, Frame);
            Assert.IsFalse(PoolRegistry.PoolKind6.IsActive(thrown), "fell out below");
            Assert.AreEqual(new List<BallMinigameUI.BallType> { BallMinigameUI.BallType.Regular }, screen.missedTypes);
            Assert.Less(thrown.screenPosition.y, -Height);
        }

        [Test]
        public void ABouncingBallMirrorsItsXAndTakesHalfItsLaunchSpeedEachTimeItFallsBelowTheEdge()
        {
            MinigameBall ball = Launched(10, 7, new Vector2(300.0f, 0.0f), new Vector2(0.4f, 1.0f));
            float vx = ball.velocity.x;
            int bounces = 0;
            for (int i = 0; i < 400 && bounces < 2; ++i)
            {
                float before = ball.velocity.x;
                TestHost.DrivenFrameLoop(1, Frame);
                if (Math.Sign(ball.velocity.x) != Math.Sign(before))
                {
                    ++bounces;
                    Assert.AreEqual(-before, ball.velocity.x);
                    // The frame's gravity step follows the bounce.
                    Assert.AreEqual(0.5f - Frame * ball.gravity, ball.velocity.y, 1e-4f);
                    Assert.Less(ball.screenPosition.y, -0.1f * Height);
                }
            }
            Assert.AreEqual(2, bounces);
            Assert.AreEqual(vx, ball.velocity.x, "back the first way");
            Assert.IsTrue(PoolRegistry.PoolKind6.IsActive(ball));
        }

        [Test]
        public void APendulumOnTheLeftHalfSwingsLeftOfItsPivotForPositiveAnglesAndLeavesPastPointTwo()
        {
            Vector2 pivot = new Vector2(200.0f, 600.0f);
            MinigameBall ball = Launched(10, 3, pivot, Vector2.zero);
            Assert.IsTrue(ball.pendulumFromLeft);
            Assert.GreaterOrEqual(ball.ropeLength, 320);
            Assert.Less(ball.ropeLength, 576);
            float lowest = 1.0f;
            float last = ball.angle;
            for (int i = 0; i < 2000 && PoolRegistry.PoolKind6.IsActive(ball); ++i)
            {
                last = ball.angle;
                TestHost.DrivenFrameLoop(1, Frame);
                lowest = Math.Min(lowest, ball.angle);
                if (PoolRegistry.PoolKind6.IsActive(ball) && Math.Abs(last) > 0.01f)
                    Assert.AreEqual(Math.Sign(last), -Math.Sign(ball.screenPosition.x - pivot.x), "side of the pivot");
            }
            Assert.Less(lowest, -0.1f, "it swung through the vertical");
            Assert.IsFalse(PoolRegistry.PoolKind6.IsActive(ball));
            Assert.Greater(last, 0.2f, "left once its angle passed 0.2");
        }

        [Test]
        public void AHopReachesATargetAtLeastFourTenthsOfTheWidthAwayAfterOneOverItsSpeed()
        {
            MinigameBall ball = Launched(10, 9, new Vector2(480.0f, 320.0f), Vector2.zero);
            ball.hopPause = 0.0f;
            Vector2 start = ball.screenPosition;
            float started = ball.clock;
            TestHost.DrivenFrameLoop(1, Frame);
            Assert.IsTrue(ball.hopping);
            Vector2 target = ball.hopTarget;
            Assert.GreaterOrEqual(Vector2.Distance(start, target), 0.4f * Width);
            int frames = 1;
            while (ball.hopping && frames < 100)
            {
                TestHost.DrivenFrameLoop(1, Frame);
                ++frames;
            }
            Assert.AreEqual(target, ball.screenPosition);
            Assert.GreaterOrEqual(ball.clock - started, 1.0f / ball.hopSpeed - 1e-4f);
            Assert.Less(ball.clock - started, 1.0f / ball.hopSpeed + 2 * Frame);
            TestHost.DrivenFrameLoop(1, Frame);
            Assert.IsTrue(ball.hopping, "the next hop starts at once");
            Assert.AreNotEqual(target, ball.hopTarget);
        }

        [Test]
        public void AtFactorZeroABallNeitherMovesNorIsPlacedUnlessItMovesWhilePaused()
        {
            MinigameBall ball = Launched(10, 0, new Vector2(300.0f, 300.0f), new Vector2(0.0f, 1.0f));
            MinigameBall paused = Launched(10, 0, new Vector2(600.0f, 300.0f), new Vector2(0.0f, 1.0f));
            paused.moveWhilePaused = true;
            GameSpeedManager.SetSpeed(0.0f);
            TestHost.DrivenFrameLoop(3, Frame);
            Assert.AreEqual(new Vector2(300.0f, 300.0f), ball.screenPosition);
            Assert.AreEqual(new Vector3(10000.0f, 0.0f, 0.0f), ball.transform.position);
            Assert.AreEqual(new Vector2(600.0f, 300.0f), paused.screenPosition);
            Vector3 placed = ServiceObjectStartup.ScreenManager.layerB.camera.ScreenToWorldPoint(new Vector3(600.0f, 300.0f, 3.4f));
            Assert.Less(Vector3.Distance(placed, paused.transform.position), 1e-4f);
            Assert.AreEqual(MinigameBall.ShadowHeight, paused.shadow.transform.position.y, 1e-5f);
            Assert.AreEqual(placed.x, paused.shadow.transform.position.x, 1e-4f);
            GameSpeedManager.SetSpeed(1.0f);
            TestHost.DrivenFrameLoop(1, Frame);
            Assert.Greater(ball.screenPosition.y, 300.0f);
        }

        [Test]
        public void AnUnknownPatternLogsOnceAnUpdateAndOnceAGravityStepAndStaysPut()
        {
            MinigameBall ball = Launched(10, 11, new Vector2(300.0f, 300.0f), new Vector2(0.0f, 1.0f));
            TestHost.BeginLogCapture();
            TestHost.DrivenFrameLoop(3, Frame);
            string[] logged = TestHost.EndLogCapture();
            string text = string.Format(MinigameBall.UnknownPatternText, 11);
            Assert.AreEqual(6, Array.FindAll(logged, m => m.Contains(text)).Length);
            Assert.AreEqual(new Vector2(300.0f, 300.0f), ball.screenPosition);
            Assert.AreNotEqual(new Vector3(10000.0f, 0.0f, 0.0f), ball.transform.position, "placed all the same");
        }

        // Without the menus' camera or the screen a launch is refused with one error and the ball stays still;
        // launched again once both are there, it flies.
        [TestCase(true, false)]
        [TestCase(false, true)]
        public void ALaunchWithoutTheMenusOrTheScreenIsRefusedOnceAndTheBallStaysStill(bool noMenus, bool noScreen)
        {
            MenuScreenManager menus = ServiceObjectStartup.ScreenManager;
            MinigameBall ball = PoolRegistry.PoolKind6.Spawn(BallName, playArea);
            ball.screenPosition = new Vector2(300.0f, 300.0f);
            ball.velocity = new Vector2(0.0f, 1.0f);
            string[] logged;
            try
            {
                if (noMenus)
                    ServiceObjectStartup.ScreenManager = null;
                if (noScreen)
                    BallMinigameUI.Instance = null;
                TestHost.BeginLogCapture();
                ball.Launch(10, 0, 0, 3, 2.0f);
                TestHost.DrivenFrameLoop(5, Frame);
                logged = TestHost.EndLogCapture();
            }
            finally
            {
                ServiceObjectStartup.ScreenManager = menus;
                BallMinigameUI.Instance = screen;
            }
            Assert.AreEqual(1, Array.FindAll(logged, m => m.Contains(MinigameBall.NoMenusText)).Length);
            Assert.AreEqual(0, Array.FindAll(logged, m => m.Contains("Exception")).Length, string.Join("\n", logged));
            Assert.IsFalse(ball.enabled);
            Assert.AreEqual(new Vector2(300.0f, 300.0f), ball.screenPosition);

            ball.velocity = new Vector2(0.0f, 1.0f);
            ball.Launch(10, 0, 0, 3, 2.0f);
            TestHost.DrivenFrameLoop(2, Frame);
            Assert.IsTrue(ball.enabled);
            Assert.Greater(ball.screenPosition.y, 300.0f);
        }

        [TestCase(0, 1.0f)]
        [TestCase(1, 0.75f)]
        public void TheSenseisBallIsHeldThenDropsOntoThePlayAreaAndLeavesBelowTwo(int progressLevel, float share)
        {
            UserInformation savedUser = UserManager.CurrentUser;
            GameObject hand = new GameObject("Hand");
            try
            {
                UserManager.CurrentUser = new UserInformation("u-1", "", "", 0, new List<CharacterInformation>(),
                    new GameStatsProfile(0, 0, 0, null), new RankData(0, 0), progressLevel,
                    new List<ExtendedTutorialManager.Tips>(), false);
                hand.transform.position = new Vector3(0.0f, 1.0f, 0.0f);
                hand.transform.localEulerAngles = new Vector3(0.0f, 0.0f, 30.0f);
                MinigameBall ball = PoolRegistry.PoolKind6.Spawn(BallName, hand);
                ball.Launch(10, -10, 0, -1, 2.0f);
                ball.SetModelRotation(new Vector3(-53.0f, 117.0f, 82.0f));
                ball.transform.localScale = new Vector3(2.5f, 2.5f, 2.5f);
                TestHost.DrivenFrameLoop(3, Frame);
                Assert.AreSame(hand.transform, ball.transform.parent);
                Assert.AreEqual(ball.holdOffset, ball.transform.localPosition);
                Assert.IsFalse(ball.shadow.activeSelf);
                Assert.AreEqual(ball.dropLaunchVelocity * share, ball.DropVelocity);
                Assert.AreEqual(ball.heldScale, ball.baseScale);

                ball.released = true;
                TestHost.DrivenFrameLoop(1, Frame);
                Assert.AreSame(playArea.transform, ball.transform.parent, "re-parented in its first released frame");
                Assert.AreEqual(new Vector3(1.728f, 1.728f, 1.728f), ball.transform.localScale, "shrunk to its held scale");
                Assert.IsTrue(ball.shadow.activeSelf);
                Assert.AreEqual(MinigameBall.ShadowHeight, ball.shadow.transform.position.y, 1e-5f);
                Vector3 at = ball.transform.position;
                TestHost.DrivenFrameLoop(5, Frame);
                Assert.Greater(ball.transform.position.x, at.x, "it drifts sideways");
                Assert.Less(ball.DropVelocity.y, ball.dropLaunchVelocity.y * share, "the fixed steps pull it down");
                for (int i = 0; i < 2000 && PoolRegistry.PoolKind6.IsActive(ball); ++i)
                    TestHost.DrivenFrameLoop(1, Frame);
                Assert.IsFalse(PoolRegistry.PoolKind6.IsActive(ball));
                Assert.IsFalse(ball.released);
                Assert.Less(ball.transform.position.y, -2.0f);
                Assert.AreEqual(new List<BallMinigameUI.BallType> { BallMinigameUI.BallType.Regular }, screen.missedTypes);
            }
            finally
            {
                UserManager.CurrentUser = savedUser;
                NerraEngine.Object.DestroyImmediate(hand);
            }
        }

        [Test]
        public void ASwipePathIsTheTouchAloneOrTenPointsTowardItsPreviousPosition()
        {
            MinigameBall ball = Launched(10, 4, new Vector2(300.0f, 300.0f), Vector2.zero);
            TouchSwipe touch = new TouchSwipe();
            touch.currentPosition = new Vector2(200.0f, 100.0f);
            Assert.AreEqual(0, ball.GetSwipePath(null, 0).Length);
            Assert.AreEqual(new[] { touch.currentPosition }, ball.GetSwipePath(touch, 0));
            screen.previousTouchPositions = new Vector2[] { new Vector2(100.0f, 100.0f) };
            Vector2[] path = ball.GetSwipePath(touch, 0);
            Assert.AreEqual(10, path.Length);
            for (int k = 0; k < 10; ++k)
            {
                Assert.AreEqual(190.0f - 10.0f * k, path[k].x, 1e-3f);
                Assert.AreEqual(100.0f, path[k].y);
            }
            Assert.AreEqual(new[] { touch.currentPosition }, ball.GetSwipePath(touch, 1), "no previous for index 1");
        }

        // Finger 0 moving far from the ball, finger 1 on the ball's other side: its first frame (no previous
        // position in its own slot) tests its point alone and misses, a previous position across the ball hits.
        [TestCase(0.0f, 0.0f, false)]
        [TestCase(100.0f, 100.0f, true)]
        public void ASecondFingerSweepsFromItsOwnPreviousPosition(float fromX, float fromY, bool hit)
        {
            MinigameBall ball = Launched(11, 4, new Vector2(150.0f, 150.0f), Vector2.zero);
            TestHost.DrivenFrameLoop(8, Frame);
            TouchSwipe held = new TouchSwipe();
            held.currentPosition = new Vector2(600.0f, 50.0f);
            TouchSwipe second = new TouchSwipe();
            second.currentPosition = new Vector2(300.0f, 300.0f);
            screen.touches = new TouchSwipe[] { held, second };
            screen.previousTouchPositions = new Vector2[] { new Vector2(580.0f, 50.0f), new Vector2(fromX, fromY) };
            TestHost.DrivenFrameLoop(1, Frame);
            Assert.AreEqual(hit, ball.hit);
        }

        [TestCase(46.6f, true)]
        [TestCase(46.85f, false)]
        public void ABallOfScaleTwoOnA640HighScreenIsHitCloserThan46Point72Pixels(float distance, bool hit)
        {
            MinigameBall ball = Launched(11, 4, new Vector2(300.0f, 300.0f), Vector2.zero);
            TestHost.DrivenFrameLoop(8, Frame);
            Assert.IsTrue(screen.notices.Count == 0);
            Touch(new Vector2(300.0f, 300.0f + distance));
            TestHost.DrivenFrameLoop(1, Frame);
            Assert.AreEqual(hit, ball.hit);
        }

        [Test]
        public void NoHitBeforeATenthOfASecondOrOnAnUntouchableBall()
        {
            MinigameBall early = Launched(11, 4, new Vector2(300.0f, 300.0f), Vector2.zero);
            Touch(new Vector2(300.0f, 300.0f));
            TestHost.DrivenFrameLoop(4, Frame);
            Assert.IsFalse(early.hit);
            MinigameBall shy = Launched(11, 4, new Vector2(300.0f, 300.0f), Vector2.zero);
            shy.untouchable = true;
            TestHost.DrivenFrameLoop(8, Frame);
            Assert.IsTrue(early.hit);
            Assert.IsFalse(shy.hit);
        }

        [TestCase(0, "regular,bomb", false)]
        [TestCase(1, "regular,type1,bomb", false)]
        [TestCase(5, "regular", false)]
        [TestCase(10, "label 3 10,fly,hits 1", true)]
        [TestCase(11, "label 3 11,fly", true)]
        [TestCase(12, "label 3 12,hits 1", true)]
        [TestCase(13, "label 3 13,fly", true)]
        [TestCase(15, "label 3 15,fly,hits 2", true)]
        [TestCase(16, "label 3 16,fly,hits 2", true)]
        [TestCase(20, "label 3 20,type20,hits 1", false)]
        [TestCase(21, "label 3 21,hits 1", false)]
        [TestCase(22, "label 3 22,type22,hits 1", false)]
        [TestCase(23, "label 3 23,fly,hits 1", true)]
        [TestCase(37, "label 3 37,fly,hits 1", true)]
        [TestCase(30, "label 3 30,power 30,hits 1", false)]
        [TestCase(32, "label 3 32,power 32,hits 1", false)]
        [TestCase(31, "label 3 31,power 31,hits 1", false)]
        [TestCase(36, "label 3 36,power 36,hits 1", false)]
        [TestCase(41, "label 3 41,power 41,hits 1", false)]
        public void AHitSendsTheTypesNoticesInOrderAndShowsOneEffectListedLast(int type, string notices, bool stays)
        {
            MinigameBall ball = Launched(type, 4, new Vector2(300.0f, 300.0f), Vector2.zero);
            TestHost.DrivenFrameLoop(8, Frame);
            Touch(new Vector2(305.0f, 300.0f));
            TestHost.BeginLogCapture();
            TestHost.DrivenFrameLoop(1, Frame);
            string[] logged = TestHost.EndLogCapture();
            Assert.AreEqual(notices, string.Join(",", screen.notices.ToArray()));
            Assert.AreEqual(stays, PoolRegistry.PoolKind6.IsActive(ball));
            string effect = type >= 20 ? MinigameBall.SpecialEffect : type >= 10 ? MinigameBall.RegularEffect : MinigameBall.BombEffect;
            if (type >= 2)
            {
                Assert.AreEqual(1, screen.activeEffects.Count);
                Assert.AreEqual(effect, screen.activeEffects[0].name);
                Assert.AreEqual(10, screen.activeEffects[0].gameObject.layer);
            }
            bool error = Array.Exists(logged, m => m.Contains(string.Format(MinigameBall.UnknownTypeText, type)));
            Assert.AreEqual(type == 5, error);
        }

        [Test]
        public void ASplitLeavesTwoSmallerType13BallsAtItsPointGoingUpLeftAndUpRight()
        {
            MinigameBall ball = Launched(13, 4, new Vector2(300.0f, 300.0f), Vector2.zero);
            TestHost.DrivenFrameLoop(8, Frame);
            Assert.AreEqual(1, ActiveBalls());
            Touch(new Vector2(300.0f, 300.0f));
            List<MinigameBall> halves = new List<MinigameBall>();
            TestHost.DrivenFrameLoop(1, Frame);
            foreach (MinigameBall other in playArea.GetComponentsInChildren<MinigameBall>())
                if (other != ball)
                    halves.Add(other);
            Assert.AreEqual(2, halves.Count);
            halves.Sort((a, b) => a.velocity.x.CompareTo(b.velocity.x));
            for (int i = 0; i < 2; ++i)
            {
                MinigameBall half = halves[i];
                Assert.AreEqual(BallMinigameUI.BallType.Splitting, half.Type);
                Assert.AreEqual(0.0365f * 0.95f, half.hitRadius, 1e-7f);
                Assert.AreEqual(new Vector3(1.9f, 2.0f, 2.0f), half.transform.localScale);
                Assert.AreEqual(-1, half.Stage);
                Assert.AreEqual(FlightPattern.Thrown, half.pattern);
            }
            // One frame of movement and gravity lies between the split and now.
            Assert.AreEqual(-1.0f, halves[0].velocity.x);
            Assert.AreEqual(1.0f, halves[1].velocity.x);
            Assert.AreEqual(1.0f - Frame * 1.4045f, halves[0].velocity.y, 1e-5f);
        }

        [Test]
        public void AType23BallOfGenerationFourClonesOnceAndItsCloneDoesNot()
        {
            MinigameBall ball = Launched(23, 4, new Vector2(480.0f, 320.0f), Vector2.zero);
            ball.generation = 4;
            TestHost.DrivenFrameLoop(8, Frame);
            Touch(new Vector2(480.0f, 320.0f));
            TestHost.DrivenFrameLoop(1, Frame);
            screen.touches = null;
            MinigameBall clone = null;
            foreach (MinigameBall other in playArea.GetComponentsInChildren<MinigameBall>())
                if (other != ball)
                    clone = other;
            Assert.IsNotNull(clone);
            Assert.AreEqual(5, clone.generation);
            Assert.AreEqual(FlightPattern.Standing, clone.pattern);
            float d = Vector2.Distance(clone.screenPosition, new Vector2(480.0f, 320.0f));
            Assert.GreaterOrEqual(d, 0.1f * Width);
            Assert.LessOrEqual(d, 0.5f * Width);
            int before = ActiveBalls();
            TestHost.DrivenFrameLoop(8, Frame);
            Touch(clone.screenPosition);
            TestHost.DrivenFrameLoop(1, Frame);
            Assert.IsTrue(clone.hit);
            Assert.AreEqual(before, ActiveBalls(), "no clone of the clone");
        }

        [Test]
        public void AType12BallHitAtItsCentreStopsAndKeepsFallingThenCanBeHitAgain()
        {
            MinigameBall ball = Launched(12, 0, new Vector2(300.0f, 300.0f), new Vector2(0.0f, 0.2f));
            TestHost.DrivenFrameLoop(8, Frame);
            // The touch follows the ball: the next update's point is where the ball will be.
            Vector2 next = ball.screenPosition + ball.velocity * Frame * Height;
            Touch(next);
            TestHost.DrivenFrameLoop(1, Frame);
            Assert.AreEqual("label 3 12,hits 1", string.Join(",", screen.notices.ToArray()));
            Assert.IsFalse(ball.hit);
            Assert.AreEqual(0.0f, ball.velocity.x);
            Assert.AreEqual(-Frame * ball.gravity, ball.velocity.y, 1e-6f, "gravity only");
            screen.touches = null;
            TestHost.DrivenFrameLoop(10, Frame);
            Assert.Less(ball.velocity.y, -10 * Frame * ball.gravity + 1e-4f);
            Touch(ball.screenPosition + new Vector2(20.0f, 0.0f));
            TestHost.DrivenFrameLoop(1, Frame);
            Assert.AreEqual(2, screen.hits, "hit again after its tenth of a second");
            Assert.Less(ball.velocity.x, 0.0f, "knocked away from the touch");
        }

        [Test]
        public void AFlyAwaySquashesFliesToTheTargetDropsAndGoesBackToThePool()
        {
            MinigameBall ball = Launched(11, 4, new Vector2(300.0f, 300.0f), Vector2.zero);
            ModelRotator model = ball.model;
            TestHost.DrivenFrameLoop(8, Frame);
            Touch(new Vector2(300.0f, 300.0f));
            TestHost.DrivenFrameLoop(1, Frame);
            screen.touches = null;
            Assert.IsTrue(ball.Finished);
            float smallest = 1.0f;
            bool arrived = false;
            for (int i = 0; i < 200 && PoolRegistry.PoolKind6.IsActive(ball); ++i)
            {
                TestHost.DrivenFrameLoop(1, Frame);
                if (ball.model != null)
                    smallest = Math.Min(smallest, Math.Min(model.transform.localScale.x, model.transform.localScale.y));
                arrived |= Vector3.Distance(ball.transform.position, screen.flyAwayTarget.transform.position) < 1e-4f;
            }
            Assert.IsTrue(arrived);
            Assert.AreEqual(0.86f * 0.86f, smallest, 0.02f, "squashed to 0.86");
            Assert.IsFalse(PoolRegistry.PoolKind6.IsActive(ball));
            Assert.IsFalse(PoolRegistry.PoolKind7.IsActive(model));
            Assert.IsNull(ball.model);
            Assert.AreEqual(MinigameBall.ShadowHeight, screen.marker.transform.position.y, 1e-5f);
        }

        [Test]
        public void DespawnAllDuringAFlyAwayLeavesTheReSpawnedBallAlone()
        {
            MinigameBall ball = Launched(11, 4, new Vector2(300.0f, 300.0f), Vector2.zero);
            TestHost.DrivenFrameLoop(8, Frame);
            Touch(new Vector2(300.0f, 300.0f));
            TestHost.DrivenFrameLoop(3, Frame);
            screen.touches = null;
            PoolRegistry.DespawnAll();
            MinigameBall again = Launched(10, 4, new Vector2(600.0f, 200.0f), Vector2.zero);
            Assert.AreSame(ball, again, "the last returned comes first");
            TestHost.DrivenFrameLoop(120, Frame);
            Assert.IsTrue(PoolRegistry.PoolKind6.IsActive(again));
            Assert.IsNotNull(again.model);
            Vector3 placed = ServiceObjectStartup.ScreenManager.layerB.camera.ScreenToWorldPoint(new Vector3(600.0f, 200.0f, 3.4f));
            Assert.Less(Vector3.Distance(placed, again.transform.position), 1e-4f);
            Assert.AreEqual(new Vector3(2.0f, 2.0f, 2.0f), again.transform.localScale);
        }

        AudioClip Clip(string name)
        {
            AudioClip clip = AudioClip.Create(name, 44100, 1, 44100, false, false);
            clip.SetData(new float[44100], 0);
            clips.Add(clip);
            return clip;
        }

        static int PlayingAny(AudioClip[] among)
        {
            int n = 0;
            foreach (AudioSource source in SoundsManager.EffectSources)
                if (source.isPlaying && Array.IndexOf(among, source.clip) >= 0)
                    ++n;
            return n;
        }

        [Test]
        public void TwoRandomHitSoundsWithinTheIntervalPlayOnceAcrossBalls()
        {
            AudioClip[] shared = { Clip("hit a"), Clip("hit b") };
            MinigameBall first = Launched(10, 4, new Vector2(300.0f, 300.0f), Vector2.zero);
            MinigameBall second = Launched(10, 4, new Vector2(600.0f, 300.0f), Vector2.zero);
            first.hitClips = shared;
            second.hitClips = new AudioClip[0];
            // Past the interval since any earlier sound, on the real-time clock the host's frames drive (however
            // long they take).
            TestHost.DrivenFrameLoop(3, Frame);
            first.PlayRandomHitSound();
            second.PlayRandomHitSound();
            first.PlayRandomHitSound();
            Assert.AreEqual(1, PlayingAny(shared));
            Thread.Sleep(60);
            first.PlayRandomHitSound();
            Assert.AreEqual(1, PlayingAny(shared), "real time passing without frames is no interval");
            TestHost.DrivenFrameLoop(3, Frame);
            second.PlayRandomHitSound();
            Assert.AreEqual(2, PlayingAny(shared), "the second ball plays from the first ball's picker");
        }

        [Test]
        public void OverAWaveOf600FramesTheSceneKeepsItsObjectCountOnceThePoolsAreWarm()
        {
            // Warm: more idle instances of each than the wave ever has out at once (the effects stay out: the
            // screen returns them).
            PoolRegistry.PoolKind6.EnsureRegistered(BallName);
            PoolRegistry.PoolKind6.Preload(BallName, 60);
            foreach (string model in new[] { MinigameBall.PowerUpModel, MinigameBall.SpecialModel, MinigameBall.DoubleModel,
                MinigameBall.RegularModel, MinigameBall.BombModel })
            {
                PoolRegistry.PoolKind7.EnsureRegistered(model);
                PoolRegistry.PoolKind7.Preload(model, 40);
            }
            foreach (string effect in new[] { MinigameBall.SpecialEffect, MinigameBall.RegularEffect, MinigameBall.BombEffect })
            {
                PoolRegistry.EffectPool.EnsureRegistered(effect);
                PoolRegistry.EffectPool.Preload(effect, 80);
            }
            int warm = 0;
            int most = 0;
            Vector2[] starts = { new Vector2(100.0f, 0.0f), new Vector2(480.0f, 0.0f), new Vector2(800.0f, 0.0f) };
            int[] types = { 10, 13, 23, 0, 15, 30 };
            for (int frame = 0; frame < 600; ++frame)
            {
                if (frame % 20 == 0)
                {
                    int n = frame / 20;
                    Launched(types[n % types.Length], n % 2 == 0 ? 0 : 6, starts[n % 3], new Vector2(0.1f, 1.8f));
                }
                // A swipe across the middle now and then.
                if (frame % 15 == 0)
                {
                    TouchSwipe touch = new TouchSwipe();
                    touch.currentPosition = new Vector2((frame * 37) % Width, Height * 0.4f);
                    screen.touches = new TouchSwipe[] { touch };
                    screen.previousTouchPositions = new Vector2[] { touch.currentPosition + new Vector2(200.0f, 0.0f) };
                }
                else if (frame % 15 == 3)
                {
                    screen.touches = null;
                }
                TestHost.DrivenFrameLoop(1, Frame);
                most = Math.Max(most, ActiveBalls());
                if (frame == 59)
                    warm = Resources.FindObjectsOfTypeAll(typeof(GameObject)).Length;
            }
            Assert.Greater(screen.hits, 0, "some balls were hit");
            Assert.Less(most, 60);
            Assert.Less(screen.activeEffects.Count, 80);
            Assert.Greater(screen.missedTypes.Count, 0, "some fell out");
            Assert.AreEqual(warm, Resources.FindObjectsOfTypeAll(typeof(GameObject)).Length);
        }
    }
}
