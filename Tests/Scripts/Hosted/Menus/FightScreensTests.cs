using System;
using System.Collections.Generic;
using System.Linq;
using System.Reflection;
using Nerra.Tests.Host;
using Nerra.Tests.Scripts.Hosted.Harness;
using NerraEngine;
using NUnit.Framework;
using Clock = Nerra.Tests.Scripts.Hosted.Harness.GameClock;

namespace Nerra.Tests.Scripts.Hosted.Menus
{
    // The fight screen and the spotlight in the game's flow: a practice fight of the game flow (state 7, the
    // replay on the current level with two fighters), the screens' buttons and bubbles tapped through the
    // input camera. A host of its own: the flow's state, the screens and the replay live for the process.
    [TestFixture, Category("OwnHost")]
    public class FightScreensTests
    {
        const int MaxFrames = 3000;
        const int SpotlightFrames = 600;
        MenuScreenManager menus;
        GameIsolation isolation;
        UserInformation userBefore;
        CharacterInformation selectedBefore;
        Challenge challengeBefore;
        float volumeBefore;
        readonly List<string> raised = new List<string>();

        [TestFixtureSetUp]
        public void TheGameStartsUp()
        {
            menus = GameRig.StartWithCameraRig();
            if (NerraEngine.Object.FindObjectOfType(typeof(GameSpeedManager)) == null)
                GameSpeedManager.Install();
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
            isolation = GameIsolation.Begin();
            userBefore = UserManager.CurrentUser;
            selectedBefore = CharacterSelection.Current;
            challengeBefore = ChallengeManager.CurrentChallenge;
            volumeBefore = VolumeSettings.SoundVolume;
            GameSpeedManager.SetPaused(false);
            GameSpeedManager.SetSpeed(1.0f);
            GameTouches.ReleaseAll();
            raised.Clear();
            BattleReplay.FightEnded += OnFightEnded;
            UseUser(4, 1);
        }

        [TearDown]
        public void WorldBack()
        {
            BattleReplay.FightEnded -= OnFightEnded;
            // A failed case's bubbles would stand in the next case's way.
            if (menus.HasScreen(GameFlow.FightScreen))
            {
                foreach (SpeechBubblePopup left in Bubbles(Hud))
                    NerraEngine.Object.DestroyImmediate(left.gameObject);
            }
            BattleReplay.Stop();
            // Leaving state 7 hides the spotlight.
            GameFlow.SetState(0);
            menus.Popups.CloseAll();
            menus.CloseCurrent(false);
            Tweener transition = menus.TransitionTweener;
            if (transition != null)
                transition.SnapToStart();
            GameSpeedManager.SetPaused(false);
            Clock.RunFor(0.5f);
            GameTouches.ReleaseAll();
            VolumeSettings.SoundVolume = volumeBefore;
            UserManager.CurrentUser = userBefore;
            CharacterSelection.Current = selectedBefore;
            ChallengeManager.CurrentChallenge = challengeBefore;
            isolation.Dispose();
        }

        void OnFightEnded()
        {
            raised.Add("ended");
        }

        FightHudScreen Hud
        {
            get { return menus.GetScreen<FightHudScreen>(GameFlow.FightScreen); }
        }

        FighterSpotlightScreen Spotlight
        {
            get { return menus.GetScreen<FighterSpotlightScreen>(GameFlow.SpotlightScreen); }
        }

        // The character type of each style of the game data.
        static CharacterData OfStyle(int style)
        {
            return CharacterDatabase.Get().Values.First(c => c.Style != null && (int)c.Style.Value == style);
        }

        // A signed-in user at the tutorial stage owning one character of each style, the one of the given style
        // selected.
        static void UseUser(int stage, int style)
        {
            List<CharacterInformation> owned = new List<CharacterInformation>();
            for (int s = 1; s <= 3; ++s)
            {
                CharacterInformation information = new CharacterInformation();
                information.characterData = OfStyle(s);
                information.levelEntry = new CharacterLevel(4, 100, 0);
                owned.Add(information);
            }
            UserManager.CurrentUser = new UserInformation("u-7", "", "Player", 0, owned, new GameStatsProfile(0, 0, 0, null),
                new RankData(0, 0), stage, new List<ExtendedTutorialManager.Tips>(), false);
            CharacterSelection.Current = owned[style - 1];
        }

        // The practice fight of the flow: styles 1 and 2 at level 1; answers once the replay's intro runs.
        void StartFight()
        {
            GameFlow.StartPracticeFight((int)OfStyle(1).Type, 1, (int)OfStyle(2).Type, 1, true);
            Clock.RunUntil(() => BattleReplay.LeftFighter != null && BattleReplay.IntroSequence.Idle == 0, 100, "the replay");
            Assert.AreEqual(GameFlow.FightScreen, GameObservers.ShownScreen);
            Assert.IsTrue(Spotlight.gameObject.activeInHierarchy, "the spotlight is up beside the fight screen");
        }

        // The replay's own super-move pause step, as a fight's batch raises it.
        static void RaiseTipCheckpoint(Action done)
        {
            typeof(BattleReplay).GetMethod("RaiseSuperMovePause", BindingFlags.NonPublic | BindingFlags.Static)
                .Invoke(null, new object[] { done });
        }

        static List<SpeechBubblePopup> Bubbles(FightHudScreen hud)
        {
            return hud.tipParent.GetComponentsInChildren<SpeechBubblePopup>(true).ToList();
        }

        static string StyleName(int style)
        {
            return CharacterDatabase.GetStyles()[(RockPaperScissors)style].Name;
        }

        // ---- The fight screen ----

        [Test]
        public void TheFightStartShowsBothCardsAndTheReplaysDamageLowersEachBar()
        {
            StartFight();
            FightHudScreen hud = Hud;
            Assert.IsFalse(hud.fightContent.activeSelf, "hidden until the fight starts");
            Assert.AreSame(hud.playerCardParent.transform, hud.playerCard.transform.parent);
            Assert.AreSame(hud.opponentCardParent.transform, hud.opponentCard.transform.parent);
            Assert.AreNotSame(hud.playerCard, hud.opponentCard);
            Assert.IsNotNull(hud.tipParent.transform.Find(FightHudScreen.SharedElementName), "the shared element");
            Clock.RunUntil(() => hud.fightContent.activeSelf, MaxFrames, "the fight's start");
            Assert.AreEqual("Player", hud.playerCard.nameLabel.text);
            Assert.AreEqual(ChallengeManager.CurrentChallenge.Participant.DisplayName, hud.opponentCard.nameLabel.text);
            float player = hud.playerCard.share;
            float opponent = hud.opponentCard.share;
            BattleReplay.LeftFighter.ValueChanged(0.25f);
            Assert.AreEqual(player - 0.25f, hud.playerCard.share, 1e-5f);
            Assert.AreEqual(opponent, hud.opponentCard.share, 1e-5f);
            BattleReplay.RightFighter.ValueChanged(0.5f);
            Assert.AreEqual(opponent - 0.5f, hud.opponentCard.share, 1e-5f);
            Assert.AreEqual(player - 0.25f, hud.playerCard.share, 1e-5f);
        }

        // stage, selected style, tip 3 due, expected text (0: the fight goes on at once), the three style names.
        static readonly object[] Checkpoints =
        {
            new object[] { 2, 2, false, (int)TextId.FightTipStageTwo, new[] { 2, 3, 1 } },
            new object[] { 2, 3, false, (int)TextId.FightTipStageTwo, new[] { 3, 1, 2 } },
            new object[] { 4, 1, true, (int)TextId.FightTipStyles, new[] { 1, 2, 3 } },
            new object[] { 4, 1, false, 0, null },
        };

        [TestCaseSource("Checkpoints")]
        public void TheTipCheckpointShowsTheStylesTipAndHoldsTheFightUntilItIsDismissed(int stage, int style, bool due,
            int text, int[] styles)
        {
            UseUser(stage, style);
            if (due)
            {
                // The first fighter without super points, of another style than one the player owns.
                RoundSide side = new RoundSide(CharacterSelection.Current, 0, 1, 1);
                Cinematic cinematic = DataParser.BuildPracticeCinematic((int)OfStyle(1).Type, (int)OfStyle(2).Type, "p", 1, 1, true);
                cinematic.SideA = side;
                Challenge challenge = new Challenge("p", (ChallengeStatus)4, null, null, null);
                challenge.Cinematic = cinematic;
                ChallengeManager.CurrentChallenge = challenge;
                GameSave.SetInt((int)Data.TipCounter, ExtendedTutorialManager.OtherCharacterCounterMinimum);
                Assert.IsTrue(ExtendedTutorialManager.ShouldShowTip(ExtendedTutorialManager.Tips.OtherCharacter));
            }
            menus.Open(GameFlow.FightScreen);
            FightHudScreen hud = Hud;
            int continued = 0;
            RaiseTipCheckpoint(() => ++continued);
            List<SpeechBubblePopup> bubbles = Bubbles(hud);
            HintPointer pointer = menus.HintPointer;
            if (text == 0)
            {
                Assert.AreEqual(1, continued, "at once");
                Assert.IsEmpty(bubbles);
                return;
            }
            Assert.AreEqual(0, continued, "held");
            Assert.AreEqual(1, bubbles.Count);
            string expected = string.Format(LocalizedText.Get((TextId)text), StyleName(styles[0]), StyleName(styles[1]),
                StyleName(styles[2]));
            Assert.AreEqual(expected, bubbles[0].textLabel.text);
            Assert.AreEqual(due, ExtendedTutorialManager.IsTipShown(ExtendedTutorialManager.Tips.OtherCharacter),
                "tip 3 is marked only by its own text");
            Assert.IsTrue(pointer.gameObject.activeInHierarchy);
            Clock.RunFor(2.0f);
            Assert.AreEqual(0, continued, "no timer lets the fight go");
            GameTouches.Tap(bubbles[0].tapCatcher.gameObject);
            Assert.AreEqual(1, continued);
            Clock.Step();
            Assert.IsEmpty(Bubbles(hud), "destroyed");
            Assert.IsFalse(pointer.gameObject.activeInHierarchy);
            // The next checkpoint has a bubble of its own.
            RaiseTipCheckpoint(() => ++continued);
            Assert.AreEqual(due ? 2 : 1, continued, "tip 3 shown once; stage 2 every time");
            Assert.AreEqual(due ? 0 : 1, Bubbles(hud).Count);
            if (!due)
            {
                Clock.RunFor(0.5f);
                GameTouches.Tap(Bubbles(hud)[0].tapCatcher.gameObject);
                Assert.AreEqual(2, continued);
                Clock.Step();
                Assert.IsEmpty(Bubbles(hud));
            }
        }

        [Test]
        public void ACheckpointWithTheScreenHiddenGoesOnAtOnce()
        {
            UseUser(2, 1);
            menus.Open(GameFlow.FightScreen);
            FightHudScreen hud = Hud;
            hud.gameObject.SetActive(false);
            int continued = 0;
            RaiseTipCheckpoint(() => ++continued);
            Assert.AreEqual(1, continued);
            Assert.IsEmpty(Bubbles(hud));
            hud.gameObject.SetActive(true);
        }

        [Test]
        [Category("Host2")]
        public void BackFromTheBackgroundMidFightOpensThePauseBoxAndWithTheScreenOffUnpauses()
        {
            StartFight();
            FightHudScreen hud = Hud;
            Clock.RunUntil(() => hud.fightContent.activeSelf, MaxFrames, "the fight's start");
            TestHost.ShellPause(true);
            TestHost.ShellPause(false);
            ShowHideItem pause = GameObservers.OpenPopup(PopupManager.PausePopupName);
            Assert.IsNotNull(pause, "the pause box");
            Assert.IsTrue(GameObservers.GamePaused, "it keeps the game paused");
            GameTouches.Tap(((PausePopup)pause).resumeButton);
            Assert.IsFalse(GameObservers.GamePaused);
            Clock.RunFor(0.5f);

            hud.gameObject.SetActive(false);
            GameSpeedManager.SetPaused(true);
            TestHost.ShellPause(true);
            TestHost.ShellPause(false);
            Assert.IsFalse(GameObservers.GamePaused, "unpaused instead");
            Assert.IsNull(GameObservers.OpenPopup(PopupManager.PausePopupName));
            hud.gameObject.SetActive(true);
        }

        [Test]
        public void QuittingTheFightReleasesItsObjectsAndLeadsToTheResult()
        {
            StartFight();
            PooledEffect dust = PoolRegistry.EffectPool.Spawn("fx_stage_dust", Vector3.zero, Quaternion.identity);
            FightObjects.Add(dust);
            BattleReplay.Quit();
            Assert.IsEmpty(FightObjects.Spawned);
            Assert.IsFalse(PoolRegistry.EffectPool.IsActive(dust), "back in its pool");
            Assert.AreEqual(8, GameObservers.FlowState);
            Assert.IsFalse(Spotlight.gameObject.activeInHierarchy, "the spotlight goes with the fight");
        }

        // ---- The spotlight ----

        // Runs the fight until a spotlight is under way (game time paused, a cleanup pending).
        void RunToSpotlight(string what)
        {
            Clock.RunUntil(() => Spotlight.cleanupActions != null, SpotlightFrames, what);
        }

        [Test]
        [Category("Host2")]
        public void EachSpotlightStopsGameTimeAndUndoesEverythingTheRightOneGoesBackOnce()
        {
            StartFight();
            FighterSpotlightScreen screen = Spotlight;
            Camera camera = screen.spotlightCamera;
            Assert.AreSame(menus.cameraB, camera);
            float fieldOfView = camera.fieldOfView, depth = camera.depth;
            Assert.IsFalse(screen.enabled, "no frame work while no timer is pending");
            foreach (bool right in new[] { false, true })
            {
                LogLines log = LogLines.Begin();
                RunToSpotlight(right ? "the right spotlight" : "the left spotlight");
                Character fighter = right ? BattleReplay.RightFighter : BattleReplay.LeftFighter;
                ScaleTweener used = right ? screen.rightHighlight : screen.leftHighlight;
                ScaleTweener other = right ? screen.leftHighlight : screen.rightHighlight;
                Assert.AreEqual(0.0f, GameSpeedManager.Speed, "game time stands");
                Assert.AreEqual(camera.cullingMask, 1 << fighter.gameObject.layer, "drawn by the spotlight camera alone");
                Assert.IsTrue(screen.nameLabels[0].enabled && screen.levelLabels[0].enabled, "the labels while it is up");
                Transform main = FighterSpotlightScreen.MainCamera.transform;
                Assert.Less(Vector3.Distance(main.position, camera.transform.position), 1e-3f, "the shots start at the game camera");
                Assert.Less(camera.depth, menus.cameraA.depth, "the labels and the highlight over the fighter");
                Assert.IsTrue(used.gameObject.activeSelf);
                Assert.IsFalse(other.gameObject.activeSelf);
                Assert.IsTrue(screen.marker.gameObject.activeSelf);
                Assert.AreEqual((right ? screen.rightAnchor : screen.leftAnchor).position, screen.marker.position);
                Assert.AreSame(fighter.GetData().BodyMaterial, screen.markerRenderer.sharedMaterial);
                Assert.AreEqual(fighter.GetData().DisplayName, screen.nameLabels[0].text);
                Assert.AreEqual(string.Format(LocalizedText.Get(TextId.ProfileLevel), fighter.GetInformation().levelEntry.Level),
                    screen.levelLabels[0].text);
                Assert.AreEqual(1, screen.effectPool.ActiveCount);
                PooledEffect effect = screen.currentEffect;
                Assert.AreEqual(screen.effectPrefabs[(int)fighter.GetData().Style.Value - 1].name, effect.name);
                Assert.AreEqual(10, effect.gameObject.layer);
                Assert.AreSame(right ? screen.rightEffectParent : screen.leftEffectParent, effect.transform.parent);
                Clock.RunUntil(() => screen.cleanupActions == null, MaxFrames, "the spotlight's end");
                Assert.Greater(GameSpeedManager.Speed, 0.0f, "game time runs again");
                Assert.AreEqual(0, fighter.gameObject.layer);
                Assert.IsFalse(screen.nameLabels[0].enabled || screen.levelLabels[0].enabled, "the labels once it is over");
                Assert.AreEqual(0, screen.effectPool.ActiveCount, "the effect is back");
                Assert.AreEqual(fieldOfView, camera.fieldOfView, 1e-4f);
                Assert.AreEqual(depth, camera.depth);
                Clock.RunFor(0.5f);
                Assert.AreEqual(screen.savedDuration, used.duration);
                Assert.AreEqual(screen.savedFrom, used.fromScale);
                Assert.AreEqual(screen.savedTo, used.toScale);
                Assert.IsFalse(used.gameObject.activeSelf);
                Assert.IsFalse(screen.marker.gameObject.activeSelf);
                Assert.IsFalse(screen.enabled);
                Assert.IsFalse(log.Lines.Any(l => l.Contains(GameFlow.NoBackLog)), "the fight plays on without the flow's complaint");
                Assert.AreEqual(7, GameFlow.State);
            }
            Clock.RunUntil(() => raised.Contains("ended"), MaxFrames, "the fight's end");
        }

        [Test]
        public void TheSpotlightSoundPlaysOnlyWithTheVolumeUp()
        {
            foreach (float volume in new[] { 1.0f, 0.0f })
            {
                VolumeSettings.SoundVolume = volume;
                StartFight();
                RunToSpotlight("the left spotlight");
                AudioClip clip = Spotlight.leftSound;
                Assert.IsNotNull(clip);
                bool playing = SoundsManager.EffectSources.Any(s => s.clip == clip && s.isPlaying);
                Assert.AreEqual(volume > 0.0f, playing, "volume " + volume);
                // The clip plays on in real time, which a quick machine's next fight may not outlast.
                foreach (AudioSource source in SoundsManager.EffectSources.Where(s => s.clip == clip))
                    source.Stop();
                BattleReplay.Stop();
                GameFlow.SetState(0);
            }
        }

        static readonly object[] SkipCases = { new object[] { 0, false }, new object[] { 1, false },
            new object[] { 2, false }, new object[] { 3, true }, new object[] { 5, true }, new object[] { -1, true } };

        [TestCaseSource("SkipCases")]
        public void TheSkipButtonShowsFromStageThreeOrWithoutAUser(int stage, bool shown)
        {
            if (stage < 0)
                UserManager.CurrentUser = null;
            else
                UseUser(stage, 1);
            GameFlow.StartPracticeFight((int)OfStyle(1).Type, 1, (int)OfStyle(2).Type, 1, true);
            Clock.RunUntil(() => Spotlight.gameObject.activeInHierarchy, 100, "the spotlight");
            Assert.AreEqual(shown, Spotlight.skipButton.activeSelf);
        }

        [Test]
        [Category("Host2")]
        public void ASkipMidSpotlightUndoesItBeforeTheFaderUncoversAndTheFightStillEnds()
        {
            UseUser(3, 1);
            StartFight();
            FighterSpotlightScreen screen = Spotlight;
            RunToSpotlight("the left spotlight");
            Character fighter = BattleReplay.LeftFighter;
            Tweener transition = menus.TransitionTweener;
            List<string> atUncover = new List<string>();
            Action<Tweener.InternalState> watch = state =>
            {
                if (state == Tweener.InternalState.PlayingBackward)
                    atUncover.Add("speed " + GameSpeedManager.Speed + " layer " + fighter.gameObject.layer + " effects " +
                        screen.effectPool.ActiveCount);
            };
            transition.stateChanged += watch;
            try
            {
                LogLines log = LogLines.Begin();
                GameTouches.Tap(screen.skipButton);
                Assert.AreEqual(0.0f, GameSpeedManager.Speed, "still until the screen is covered");
                Assert.AreEqual(Tweener.InternalState.PlayingForward, transition.GetState(), "covering");
                Clock.RunUntil(() => atUncover.Count > 0, 200, "the fader's uncover");
                CollectionAssert.AreEqual(new[] { "speed 1 layer 0 effects 0" }, atUncover);
                Assert.IsNull(screen.cleanupActions);
                Assert.IsFalse(log.Any(GameFlow.NoBackLog), "no complaint of the flow's");
            }
            finally
            {
                transition.stateChanged -= watch;
            }
            // A second tap finds no skip handler until the screen is shown again.
            Assert.IsNull(screen.skipActions);
            Clock.RunUntil(() => raised.Contains("ended"), MaxFrames, "the fight's end after the skip");
        }

        [Test]
        public void LeavingTheFightMidSpotlightLetsGameTimeRunAndPutsTheFighterBack()
        {
            StartFight();
            FighterSpotlightScreen screen = Spotlight;
            float fieldOfView = screen.spotlightCamera.fieldOfView;
            RunToSpotlight("the left spotlight");
            Character fighter = BattleReplay.LeftFighter;
            Assert.AreEqual(0.0f, GameSpeedManager.Speed);
            // The player quits: the fight screen leads to the result, which hides the spotlight.
            BattleReplay.Quit();
            Assert.AreEqual(8, GameObservers.FlowState);
            Assert.IsFalse(screen.gameObject.activeSelf);
            Assert.Greater(GameSpeedManager.Speed, 0.0f, "game time runs again");
            Assert.AreEqual(0, fighter.gameObject.layer);
            Assert.AreEqual(0, screen.effectPool.ActiveCount);
            Assert.AreEqual(fieldOfView, screen.spotlightCamera.fieldOfView, 1e-4f);
            Assert.IsNull(screen.cleanupActions);
            // The first shot's pending end cannot undo the spotlight twice.
            GameSpeedManager.SetPaused(true);
            Clock.RunFor(2.0f);
            Assert.AreEqual(0.0f, GameSpeedManager.Speed, "nothing unpaused the game a second time");
            GameSpeedManager.SetPaused(false);
        }

        [Test]
        public void ASecondTimerReplacesTheFirstAndALongFrameFiresOnce()
        {
            menus.Open(GameFlow.FightScreen);
            FighterSpotlightScreen screen = Spotlight;
            screen.gameObject.SetActive(true);
            try
            {
                List<string> fired = new List<string>();
                screen.RunAfter(0.1f, () => fired.Add("first"));
                screen.RunAfter(0.175f, () => fired.Add("second"));
                Assert.IsTrue(screen.enabled);
                Clock.Step();
                Clock.Step();
                Clock.Step();
                CollectionAssert.IsEmpty(fired);
                Clock.Step();
                CollectionAssert.AreEqual(new[] { "second" }, fired);
                Assert.IsFalse(screen.enabled);
                Assert.IsNull(screen.tickAction);
                screen.RunAfter(0.01f, () => fired.Add("short"));
                Clock.Step();
                Clock.RunFor(0.5f);
                CollectionAssert.AreEqual(new[] { "second", "short" }, fired);
            }
            finally
            {
                screen.gameObject.SetActive(false);
                screen.Hide();
            }
        }
    }
}
