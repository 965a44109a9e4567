using System.Collections.Generic;
using System.Linq;
using Nerra.Tests.Host;
using Nerra.Tests.Scripts.Hosted.Harness;
using Nerra.Tools.GameServer;
using NerraEngine;
using NUnit.Framework;
using Vintar.Plugins.Flurry;
using Clock = Nerra.Tests.Scripts.Hosted.Harness.GameClock;

namespace Nerra.Tests.Scripts.Hosted.Menus
{
    // The home screen's character stage opened by the game's flow (state 4) from the shipped prefab, turned by
    // fingers through the input camera. The account "u-1" owns c-1 (type 1) and c-2 (type 2); frames of 0.02 s.
    // A host of its own: the flow and the screens live for the process.
    [TestFixture, Category("OwnHost")]
    public class HomeStageTests : GameMenusFixture
    {
        GameIsolation isolation;
        HarnessServer harness;
        CharacterInformation savedCurrent;
        CharacterInformation savedConfirmed;
        Challenge savedChallenge;
        float savedSoundVolume;
        RewardData savedReward;
        bool savedRewardTaken;

        protected override bool WithCameraRig
        {
            get { return true; }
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
            savedConfirmed = CharacterSelection.Confirmed;
            savedSoundVolume = VolumeSettings.SoundVolume;
            CharacterSelection.DirtyCharacters.Clear();
            savedReward = ProgressNotices.PendingReward;
            savedRewardTaken = ProgressNotices.RewardTaken;
            // No award unless a test gives one, and no rank gain for the menu hub to present over home.
            ProgressNotices.RewardTaken = true;
            if (UserManager.CurrentUser != null && UserManager.CurrentUser.rank != null)
                UserManager.CurrentUser.rank.PendingSteps = 0;
            savedChallenge = ChallengeManager.CurrentChallenge;
            ChallengeManager.CurrentChallenge = null;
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
            CharacterSelection.Confirmed = savedConfirmed;
            CharacterSelection.DirtyCharacters.Clear();
            VolumeSettings.SoundVolume = savedSoundVolume;
            ProgressNotices.PendingReward = savedReward;
            ProgressNotices.RewardTaken = savedRewardTaken;
            ChallengeManager.CurrentChallenge = savedChallenge;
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
        [Category("Host3")]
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

        // The fighter home gives back goes to its next owner (the ball game, a fight) without the stage's
        // handlers: a drag on it there leaves home's stage at rest when home shows again.
        [Test]
        public void AGivenBackFighterTakesNoStageHandlerToItsNextOwner()
        {
            HomeScreen screen = Open("c-1");
            Character shown = screen.model;
            GameFlow.SetState(5);
            Clock.RunUntil(() => GameObservers.ShownScreen == GameFlow.ScreenD, 300, "another screen");
            menus.GetScreen<CharacterTeamPickUI>(GameFlow.ScreenD).ClearCharacters();
            UIInputHooks hooks = shown.GetComponent<UIInputHooks>();
            if (hooks != null)
            {
                Assert.IsNull(hooks.onPressed, "the stage's press handler");
                if (hooks.onDragDelta != null)
                    hooks.onDragDelta(shown.gameObject, new Vector2(100.0f, 0.0f));
            }
            Open("c-1");
            Assert.AreEqual(0.0f, FromRest(screen), 0.01f, "the stage at rest");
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

        // The frame's tilt target follows the lean clip's state: 1 while it plays, 0 without it.
        [Test]
        public void ATypeTwoFightersTiltTargetFollowsItsLeanClipsWeight()
        {
            HomeScreen screen = Open("c-2");
            Animation animation = screen.model.CachedAnimation;
            Assert.IsNotNull(animation, "the fighter's animation");
            AnimationClip clip = new AnimationClip();
            clip.name = HomeScreen.TiltClipName;
            clip.SetCurve("NoSuchBone", typeof(Transform), "localPosition.x", AnimationCurve.Linear(0, 0, 10, 0));
            animation.AddClip(clip, HomeScreen.TiltClipName);
            AnimationState lean = animation[HomeScreen.TiltClipName];
            lean.wrapMode = WrapMode.Loop;
            Clock.Step();
            Assert.AreEqual(0.0f, screen.tiltTarget, "added, not playing");
            animation.Play(HomeScreen.TiltClipName);
            Clock.Step();
            Assert.AreEqual(1.0f, screen.tiltTarget, "playing");
            animation.RemoveClip(HomeScreen.TiltClipName);
            Clock.Step();
            Assert.AreEqual(0.0f, screen.tiltTarget, "removed");
        }

        // The content's type-2 fighter has its bone 0 right under its root: three above it is the screen itself,
        // which an offset would turn further every frame.
        [Test]
        public void ATypeTwoFightersTiltLeansNothingOutsideTheModel()
        {
            HomeScreen screen = Open("c-2");
            Transform bone = screen.model.GetBodyTransform(0);
            Assert.AreSame(screen.transform, bone.parent.parent.parent, "the fixture: a shallow skeleton");
            for (int i = 0; i < 30; ++i)
            {
                screen.tiltWeight = 1.0f;
                Clock.Step();
            }
            Assert.IsNull(screen.GetComponent<BoneOffset>());
            Assert.IsNull(screen.modelStage.GetComponent<BoneOffset>());
            Assert.AreEqual(Vector3.zero, screen.transform.localEulerAngles);
            Assert.AreEqual(screen.restRotation, screen.modelStageTransform.localRotation);
        }

        [Test]
        public void TheStagesFighterPlaysTheAnimationAskedFor()
        {
            HomeScreen screen = Open("c-1");
            Anim getUp = (Anim)screen.model.GetAnimationForId((int)Animations.Type.GetUp);
            screen.PlayModelAnimation((int)Animations.Type.GetUp);
            Assert.AreEqual(getUp.Name, screen.model.CurrentState.clip.name);
            Clock.Step();
            Assert.AreEqual(getUp.Name, screen.model.CurrentState.clip.name, "still playing a frame later");
            Assert.Greater(screen.model.CurrentState.weight, 0.0f);
            Character shown = screen.model;
            screen.model = null;
            screen.PlayModelAnimation((int)Animations.Type.GetUp);
            screen.model = shown;
        }

        [Test]
        public void ATappedTabSwapsThePanelsUnderTheTransitionAndTheSelectedTabTakesNoTap()
        {
            HomeScreen screen = Open("c-1");
            Assert.IsFalse(screen.groupTweenA.collider.enabled, "off until a change runs");
            Assert.IsFalse(screen.groupTweenB.collider.enabled);
            GameTouches.Tap(screen.firstTab.buttonObject);
            Clock.RunFor(0.1f);
            Assert.AreEqual(Tweener.InternalState.AtStart, screen.transitionTween.GetState(), "the shown tab");

            GameTouches.Tap(screen.secondTab.buttonObject);
            Clock.Step();
            Assert.AreSame(screen.secondTab, screen.activeTab, "selected at once");
            Assert.IsTrue(screen.groupTweenA.collider.enabled, "during the transition");
            Assert.IsTrue(screen.groupTweenB.collider.enabled);
            Assert.IsTrue(screen.profilePanel.gameObject.activeSelf, "the old panel until the cover");
            Assert.IsFalse(screen.secondTab.buttonObject.collider.enabled);
            Clock.RunFor(0.8f);
            Assert.IsFalse(screen.groupTweenA.collider.enabled, "after it");
            Assert.IsFalse(screen.groupTweenB.collider.enabled);
            Assert.AreEqual(Tweener.InternalState.AtStart, screen.transitionTween.GetState(), "uncovered");
            Assert.AreSame(screen.secondPanel, screen.activePanel);
            Assert.IsTrue(screen.secondPanel.gameObject.activeSelf);
            Assert.IsFalse(screen.profilePanel.gameObject.activeSelf);

            GameTouches.Tap(screen.secondTab.buttonObject);
            Clock.RunFor(0.1f);
            Assert.AreEqual(Tweener.InternalState.AtStart, screen.transitionTween.GetState(), "the selected tab");
            GameTouches.Tap(screen.firstTab.buttonObject);
            Clock.RunFor(0.8f);
            Assert.AreSame(screen.firstTab, screen.activeTab);
            Assert.AreSame(screen.profilePanel, screen.activePanel);
            Assert.IsTrue(screen.profilePanel.gameObject.activeSelf);
            Assert.IsFalse(screen.secondPanel.gameObject.activeSelf);
        }

        // Owned elsewhere, not owned elsewhere, not owned on the offer, owned from the offer under the second tab.
        [Test]
        public void APickedIconSelectsAnOwnedFighterOrOffersAnotherAndTheOfferReturnsToTheActiveTab()
        {
            int levelBefore = UserManager.CurrentUser.progressLevel;
            UserManager.CurrentUser.progressLevel = 3;
            try
            {
                HomeScreen screen = Open("c-1");
                Dictionary<CharacterType, CharacterData> all = CharacterDatabase.Get();
                screen.OnCharacterIconSelected(all[CharacterType.Fighter2]);
                Assert.AreEqual("c-2", CharacterSelection.Current.id, "selected at once");
                Assert.AreEqual(CharacterType.Fighter2, screen.model.Definition.Type, "the change shows it");
                Assert.AreSame(screen.profilePanel, screen.activePanel);

                GameTouches.Tap(screen.secondTab.buttonObject);
                Clock.RunFor(0.8f);
                Assert.AreSame(screen.secondPanel, screen.activePanel);
                screen.OnCharacterIconSelected(all[CharacterType.Fighter3]);
                Clock.Step();
                Assert.IsTrue(screen.groupTweenB.collider.enabled, "while the transition covers");
                Assert.AreEqual(CharacterType.Fighter2, screen.model.Definition.Type, "not before the cover");
                Clock.RunFor(0.8f);
                Assert.IsFalse(screen.groupTweenB.collider.enabled);
                Assert.AreSame(screen.characterOfferPanel, screen.activePanel);
                Assert.IsTrue(screen.characterOfferPanel.gameObject.activeSelf);
                Assert.IsFalse(screen.secondPanel.gameObject.activeSelf);
                Assert.AreEqual(CharacterType.Fighter3, screen.model.Definition.Type);
                Assert.AreEqual("c-2", CharacterSelection.Current.id, "an offer selects nothing");

                screen.OnCharacterIconSelected(all[CharacterType.Fighter4]);
                Assert.AreEqual(CharacterType.Fighter4, screen.model.Definition.Type, "replaced at once on the offer");
                Assert.AreSame(screen.characterOfferPanel, screen.activePanel);

                screen.OnCharacterIconSelected(all[CharacterType.Fighter1]);
                Clock.RunFor(0.8f);
                Assert.AreSame(screen.secondPanel, screen.activePanel, "back under the second tab");
                Assert.IsTrue(screen.secondPanel.gameObject.activeSelf);
                Assert.IsFalse(screen.characterOfferPanel.gameObject.activeSelf);
                Assert.AreEqual("c-1", CharacterSelection.Current.id);
                Assert.AreEqual(CharacterType.Fighter1, screen.model.Definition.Type);
                Assert.AreEqual(Tweener.InternalState.AtStart, screen.transitionTween.GetState());
            }
            finally
            {
                UserManager.CurrentUser.progressLevel = levelBefore;
            }
        }

        // (selected, the match's first round's player type or 0 for no match, then the fighter shown)
        [TestCase("c-2", 1, "c-1")]
        [TestCase("c-2", 0, "c-2")]
        [TestCase("c-1", 1, "c-1")]
        [TestCase("c-2", 5, "c-2")]
        public void TheMatchsFirstRoundChoosesTheFighterShown(string selected, int firstRound, string shown)
        {
            if (firstRound != 0)
                ChallengeManager.CurrentChallenge = new Challenge("ch-1", (ChallengeStatus)2,
                    new ChallengeOpponent("ref-2", "Ann", 40), new List<ChallengeEntry> { new ChallengeEntry(firstRound, 4, true) }, null);
            HomeScreen screen = Open(selected);
            Assert.AreEqual(shown, CharacterSelection.Current.id);
            Assert.AreSame(CharacterSelection.Current.characterData, screen.model.Definition);
        }

        // (progress level, new challenges of the two categories, the badge's text or null when hidden)
        [TestCase(3, 2, 1, "3")]
        [TestCase(3, 0, 0, null)]
        [TestCase(2, 2, 1, null)]
        [TestCase(0, 4, 0, null)]
        [TestCase(5, 0, 7, "7")]
        public void TheChallengeButtonsBadgeCountsTheNewChallengesFromTheThirdLevel(int level, int first, int second,
            string shown)
        {
            Dictionary<ChallengeCategory, int> saved = new Dictionary<ChallengeCategory, int>(ChallengeBadges.NewCounts);
            try
            {
                ChallengeBadges.NewCounts[ChallengeCategory.All[0]] = first;
                ChallengeBadges.NewCounts[ChallengeCategory.All[1]] = second;
                UserManager.CurrentUser.progressLevel = level;
                HomeScreen screen = Open("c-1");
                ActionButtonBar button = screen.challengeButton;
                Assert.IsTrue(button.gameObject.activeSelf);
                Assert.AreEqual(LocalizedText.Get(TextId.HomeChallenges), button.captionLabel.text);
                Assert.AreEqual(shown != null, button.badge.activeSelf);
                if (shown != null)
                    Assert.AreEqual(shown, button.badgeLabel.text);
                GameFlow.SetState(5);
                Clock.RunUntil(() => GameObservers.ShownScreen == GameFlow.ScreenD, 300, "another screen");
                menus.GetScreen<CharacterTeamPickUI>(GameFlow.ScreenD).ClearCharacters();
                Assert.IsFalse(button.gameObject.activeSelf, "hidden with the screen");
                Assert.AreEqual(Tweener.InternalState.AtStart, button.tweener.GetState());
            }
            finally
            {
                ChallengeBadges.NewCounts.Clear();
                foreach (KeyValuePair<ChallengeCategory, int> entry in saved)
                    ChallengeBadges.NewCounts[entry.Key] = entry.Value;
            }
        }

        static string[] AtEnd(HomeScreen screen)
        {
            List<string> shown = new List<string>();
            if (screen.groupTweenA.GetState() == Tweener.InternalState.AtEnd)
                shown.Add("A");
            if (screen.groupTweenB.GetState() == Tweener.InternalState.AtEnd)
                shown.Add("B");
            if (screen.challengeButton.tweener.GetState() == Tweener.InternalState.AtEnd)
                shown.Add("challenge");
            return shown.ToArray();
        }

        // (progress level, an award pending, the tip pending before Show, the tweens resting shown once the award
        // has played, B's object active, the tip panel's tween played open). No tip is due: from level 3 the step
        // after the award plays the group in; at level 2 it plays the challenge button in, also after an award.
        [TestCase(0, false, true, "B", true, false)]
        [TestCase(1, false, true, "challenge", true, false)]
        [TestCase(2, false, true, "challenge", true, false)]
        [TestCase(2, true, true, "challenge", false, false)]
        [TestCase(3, false, true, "A,B,challenge", true, true)]
        [TestCase(3, false, false, "A,B,challenge", true, false)]
        [Category("Host3")]
        public void TheProgressLevelDecidesWhichTweensPlayInAndWhetherTheTipOpens(int level, bool award, bool pending,
            string shown, bool groupB, bool tipOpen)
        {
            bool takenBefore = ProgressNotices.RewardTaken;
            RewardData rewardBefore = ProgressNotices.PendingReward;
            try
            {
                if (award)
                    ProgressNotices.SetPendingReward(new RewardData(1, 10, 0));
                else
                    ProgressNotices.RewardTaken = true;
                UserManager.CurrentUser.progressLevel = level;
                CharacterSelection.Current = UserManager.CurrentUser.characters.First(c => c.id == "c-1");
                HomeScreen screen = menus.GetScreen<HomeScreen>(GameFlow.ScreenB) ?? Open("c-1");
                GameFlow.SetState(5);
                Clock.RunUntil(() => GameObservers.ShownScreen == GameFlow.ScreenD, 300, "another screen");
                menus.GetScreen<CharacterTeamPickUI>(GameFlow.ScreenD).ClearCharacters();
                Assert.IsFalse(screen.tipPanel.gameObject.activeSelf, "the tip panel hidden with the screen");
                Assert.IsNull(screen.hintPointer, "the pointer hidden and cleared");
                Assert.IsNull(screen.activePanel, "the panel hidden and cleared");
                Assert.IsFalse(screen.profilePanel.gameObject.activeSelf);
                screen.tipPending = pending;
                // An earlier case may have left the tip open; from level 3 nothing closes it.
                screen.tipPanel.tweener.SnapToStart();
                FlurryPlugin.Init("analytics-key", false, "1.0");
                FlurryPlugin.ClearTimedEvents();
                TestAds.Reset();
                ExtendedTutorialManager.ShownTips = new List<ExtendedTutorialManager.Tips>
                {
                    ExtendedTutorialManager.Tips.GearShop, ExtendedTutorialManager.Tips.Challenges,
                };
                screen = Open("c-1");
                Clock.RunFor(1.0f);
                Assert.AreEqual(level <= 0 ? 1 : 0, TestAds.AnalyticsRecord().Count(e => e == "timed start " +
                    AnalyticsEvents.FirstRun), "the first run timed from level 0 only: " +
                    string.Join("|", TestAds.AnalyticsRecord()));
                Assert.AreEqual(shown, string.Join(",", AtEnd(screen)));
                Assert.AreEqual(groupB, screen.groupTweenB.gameObject.activeSelf);
                Assert.AreEqual(tipOpen, screen.tipPanel.tweener.GetState() == Tweener.InternalState.AtEnd);
                Assert.IsTrue(screen.tipPanel.gameObject.activeSelf, "the tip panel shown");
                Assert.IsFalse(screen.tipPending, "false after every Show");
                Assert.AreEqual(Tweener.InternalState.AtStart, screen.transitionTween.GetState());
                Assert.AreSame(screen.profilePanel, screen.activePanel, "the profile under the first tab");
                Assert.IsTrue(screen.profilePanel.gameObject.activeSelf);
                Assert.AreEqual(level == 2 ? 0 : 1, screen.profilePanel.GetExpandState(), "collapsed at level 2 only");
                Assert.AreSame(screen.firstTab, screen.activeTab);
                Assert.IsFalse(screen.firstTab.buttonObject.collider.enabled, "the selected tab takes no touches");
                Assert.IsTrue(screen.secondTab.buttonObject.collider.enabled);
                Assert.IsFalse(screen.characterOfferPanel.gameObject.activeSelf);
                Assert.IsFalse(screen.secondPanel.gameObject.activeSelf);
                Assert.AreEqual(LocalizedText.Get(TextId.LevelCaption), screen.profileOverlay.hintLabel.text,
                    "the level-up callout's caption");
                Assert.IsTrue(screen.challengeButton.button.activeSelf);
                Assert.IsTrue(screen.characterList.gameObject.activeSelf, "the icon list");
                Assert.IsTrue(screen.characterList.allowAnyPick);
                if (level >= 1)
                    Assert.AreEqual(level >= 3, screen.characterList.showInfoBubble);
                Assert.AreEqual(6, screen.characterList.icons.Count, "built once");
                HintPointer pointer = screen.hintPointer;
                Assert.IsTrue(pointer.gameObject.activeSelf, "the pointer at the first hint target");
                Assert.AreEqual(level != 2, pointer.IsAnimating, "at level 2 the step after the award stills it");
                System.Func<Popup> callback = (System.Func<Popup>)typeof(HintPointer).GetField("clicked",
                    System.Reflection.BindingFlags.NonPublic | System.Reflection.BindingFlags.Instance).GetValue(pointer);
                Assert.AreEqual(level <= 0 ? "ShowFirstCharacterHint" : level == 2 ? "ShowChallengeHint" : null,
                    callback != null ? callback.Method.Name : null);
                Assert.IsFalse(GameObservers.BusyShown, "the award's blocker gone");
            }
            finally
            {
                ProgressNotices.PendingReward = rewardBefore;
                ProgressNotices.RewardTaken = takenBefore;
            }
        }

        static void Notify(string method)
        {
            typeof(ScreenAdManager).GetMethod(method, System.Reflection.BindingFlags.NonPublic |
                System.Reflection.BindingFlags.Instance).Invoke(ScreenAdManager.Instance, new object[] { null });
        }

        static int[] UnownedStates(HomeScreen screen)
        {
            return screen.characterList.icons.Where(i => i.GetCharacterData().Type != CharacterType.Fighter1 &&
                i.GetCharacterData().Type != CharacterType.Fighter2).Select(i => i.GetState()).Distinct().ToArray();
        }

        [Test]
        public void TheIconListHighlightsUnlockableFightersWhileShownOnly()
        {
            UserManager.CurrentUser.progressLevel = 3;
            HomeScreen screen = Open("c-1");
            Assert.AreEqual(new[] { 3 }, UnownedStates(screen), "two owned for two thresholds: nothing to unlock");
            UserInformation user = UserManager.CurrentUser;
            CharacterInformation second = user.characters[1];
            user.characters.RemoveAt(1);
            UserManager.RaiseUserChanged(user);
            Assert.AreEqual(new[] { 4 }, UnownedStates(screen), "one more may be unlocked");
            GameFlow.SetState(5);
            Clock.RunUntil(() => GameObservers.ShownScreen == GameFlow.ScreenD, 300, "another screen");
            menus.GetScreen<CharacterTeamPickUI>(GameFlow.ScreenD).ClearCharacters();
            user.characters.Add(second);
            UserManager.RaiseUserChanged(user);
            Assert.AreEqual(new[] { 4 }, UnownedStates(screen), "no handler once hidden");
            Assert.IsFalse(screen.characterList.gameObject.activeSelf);
        }

        [Test]
        public void AnAdvertisementShowsTheOverlayAndTheBlockerUntilItCloses()
        {
            HomeScreen screen = Open("c-1");
            Assert.IsFalse(screen.adOverlay.activeSelf);
            Assert.IsFalse(screen.profileOverlay.gameObject.activeSelf, "the profile overlay hidden");
            Notify("OnShown");
            Assert.IsTrue(screen.adOverlay.activeSelf);
            Assert.IsTrue(GameObservers.BusyShown, "the blocker");
            Notify("OnClosed");
            Assert.IsFalse(screen.adOverlay.activeSelf);
            Assert.IsFalse(GameObservers.BusyShown);
        }

        [Test]
        public void AMissingChallengeButtonIsAContentErrorNamingTheChild()
        {
            GameObject root = new GameObject("home without button");
            HomeScreen screen = null;
            try
            {
                root.layer = 9;
                root.transform.parent = menus.layerA.transform;
                screen = root.AddComponent<HomeScreen>();
                screen.modelStage = new GameObject("Stage");
                screen.modelStage.transform.parent = root.transform;
                screen.dragArea = new GameObject("DragArea");
                screen.dragArea.layer = 9;
                screen.dragArea.transform.parent = root.transform;
                screen.challengeButtonParent = root;
                screen.adOverlay = new GameObject("AdOverlay");
                screen.adOverlay.transform.parent = root.transform;
                LogLines log = LogLines.Begin();
                screen.Initialize();
                Assert.IsTrue(log.Any(HomeScreen.MissingChildPrefix + "ActionButtonBar" + HomeScreen.MissingChildMiddle +
                    HomeScreen.ChallengeButtonName + HomeScreen.MissingChildSuffix), string.Join("|", log.Lines));
                Assert.IsNull(screen.challengeButton);
                Assert.IsNotNull(screen.modelStageTransform, "the rest is set up");
            }
            finally
            {
                // This copy's handlers go with it: the shipped screen's stay for the process.
                ScreenAdManager ads = ScreenAdManager.Instance;
                if (screen != null)
                {
                    ads.AdOpened -= screen.OnAdNotificationA;
                    ads.AdClosed -= screen.OnAdNotificationB;
                }
                ads.AdOpened -= HomeScreen.OnAdNotificationAStatic;
                ads.AdClosed -= HomeScreen.OnAdNotificationBStatic;
                NerraEngine.Object.DestroyImmediate(root);
            }
        }

        [Test]
        public void WithoutASelectedFighterTheSyncDoesNothing()
        {
            CharacterSelection.Current = null;
            ChallengeManager.CurrentChallenge = new Challenge("ch-1", (ChallengeStatus)2,
                new ChallengeOpponent("ref-2", "Ann", 40), new List<ChallengeEntry> { new ChallengeEntry(1, 4, true) }, null);
            HomeScreen.SyncSelectedCharacter();
            Assert.IsNull(CharacterSelection.Current);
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

        const string GearSavePath = "/users/u-1/equipped-gear";
        const string SelectPath = "/users/u-1/selected-character";
        const string AddPath = "/users/u-1/characters/";
        const string Added = "{\"id\": \"c-3\", \"type\": 3, \"value2\": 1, \"level\": 1, \"extra\": 0, \"equipped\": {}, \"owned\": []}";
        const string ObtainSound = "Sounds/ItemAppearA";
        const string FanfareSound = "Sounds/ItemAppearB";

        HomeScreen OpenAt(int level)
        {
            UserManager.CurrentUser.progressLevel = level;
            return Open("c-1");
        }

        int Requests(string path)
        {
            return harness.Server.Requests.Count(r => r.Path == path);
        }

        // The requests of those paths, in the order the stand-in took them.
        string[] Log(params string[] paths)
        {
            return harness.Server.Requests.Where(r => paths.Contains(r.Path)).Select(r => r.Method + " " + r.Path).ToArray();
        }

        static MessagePopup OpenMessage
        {
            get { return (MessagePopup)GameObservers.OpenPopup(PopupManager.MessagePopupName); }
        }

        static void TapPopupButton(MessagePopup popup)
        {
            Clock.RunFor(0.3f);
            UIInputHooks.FindOrAdd(popup.button).onSignal2(popup.button);
            Clock.Step();
        }

        static void ClickChallengeButton(HomeScreen screen)
        {
            GameTouches.Tap(screen.challengeButton.button);
            Clock.Step();
        }

        static string[] Events(string name)
        {
            return TestAds.AnalyticsRecord().Where(e => e.StartsWith("event " + name, System.StringComparison.Ordinal)).ToArray();
        }

        static string PointerCallback(HintPointer pointer)
        {
            System.Func<Popup> callback = (System.Func<Popup>)typeof(HintPointer).GetField("clicked",
                System.Reflection.BindingFlags.NonPublic | System.Reflection.BindingFlags.Instance).GetValue(pointer);
            return callback != null ? callback.Method.Name : null;
        }

        // Level 2: the button is in and no advertisement's placement is current.
        [Test]
        public void TheChallengeButtonSavesThenSelectsBehindTheBlockerAndTheFlowAdvances()
        {
            HomeScreen screen = OpenAt(2);
            Clock.RunFor(1.0f);
            CharacterSelection.Confirmed = null;
            CharacterSelection.DirtyCharacters.Add(CharacterSelection.Current);
            StandInGate gate = new StandInGate();
            harness.Server.QueueAnswer("PUT", GearSavePath, new StandInAnswer { Body = "", Gate = gate });
            ClickChallengeButton(screen);
            Assert.IsTrue(GameObservers.BusyShown, "the blocker from the tap on");
            Clock.WaitUntil(() => Requests(GearSavePath) == 1, 2000, "the save");
            Clock.RunFor(0.2f);
            Assert.AreEqual(0, Requests(SelectPath), "the selection waits for the save");
            Assert.AreEqual(4, GameObservers.FlowState);
            gate.Open();
            Clock.WaitUntil(() => GameObservers.FlowState == 3, 2000, "the game selection");
            Assert.AreEqual(new[] { "PUT " + GearSavePath, "PUT " + SelectPath }, Log(GearSavePath, SelectPath));
            Assert.AreEqual("\"c-1\"", harness.Server.Requests.Last(r => r.Path == SelectPath).BodyText);
            Assert.IsFalse(GameObservers.BusyShown);
            Assert.IsNull(OpenMessage);
        }

        [Test]
        public void ARetryableSaveFailureShowsThePopupWhoseButtonSavesAgainWithoutTheBlocker()
        {
            HomeScreen screen = OpenAt(2);
            Clock.RunFor(1.0f);
            CharacterSelection.Confirmed = null;
            CharacterSelection.DirtyCharacters.Add(CharacterSelection.Current);
            harness.Server.QueueAnswer("PUT", GearSavePath, StandInAnswer.Failure(503, ""));
            StandInGate gate = new StandInGate();
            harness.Server.QueueAnswer("PUT", GearSavePath, new StandInAnswer { Body = "", Gate = gate });
            ClickChallengeButton(screen);
            Clock.WaitUntil(() => OpenMessage != null, 2000, "the result popup");
            Assert.IsFalse(GameObservers.BusyShown, "hidden before the answer is dispatched");
            Assert.AreEqual(0, Requests(SelectPath));
            MessagePopup popup = OpenMessage;
            TapPopupButton(popup);
            Clock.WaitUntil(() => Requests(GearSavePath) == 2, 2000, "the second save");
            Clock.RunFor(0.2f);
            Assert.IsTrue(GameObservers.BusyShown, "the popup's own guard while its button's work runs");
            Assert.IsTrue(popup.gameObject.activeSelf, "the popup stays until the answer");
            gate.Open();
            Clock.WaitUntil(() => GameObservers.FlowState == 3, 2000, "the game selection");
            Assert.AreEqual(new[] { "PUT " + GearSavePath, "PUT " + GearSavePath, "PUT " + SelectPath },
                Log(GearSavePath, SelectPath), "the answer went through the dispatch again");
            Assert.IsFalse(popup.gameObject.activeSelf);
            Assert.IsFalse(GameObservers.BusyShown);
        }

        // (the UI message on the screen's own object, its argument, the saves sent)
        [TestCase("NotifyPress", true, 0)]
        [TestCase("NotifyPress", false, 1)]
        [TestCase("NotifyClick", null, 1)]
        public void AReleaseOrATapOnTheScreensObjectSavesTheGearChangesAndStays(string message, object argument, int saves)
        {
            HomeScreen screen = Open("c-1");
            CharacterSelection.DirtyCharacters.Add(CharacterSelection.Current);
            UICamera.Notify(screen.gameObject, message, argument);
            if (saves > 0)
                Clock.WaitUntil(() => Requests(GearSavePath) == saves, 2000, "the save");
            Clock.RunFor(0.5f);
            Assert.AreEqual(saves, Requests(GearSavePath));
            Assert.AreEqual(0, Requests(SelectPath), "nothing selected");
            Assert.IsFalse(GameObservers.BusyShown, "no blocker");
            Assert.AreEqual(4, GameObservers.FlowState, "the screen stays");
        }

        // Obtained from the offer: the celebration holds while the game is paused, the music comes back 8 s after
        // the fanfare began, and at every level the flow saves and leaves; from level 2 the screen comes back first.
        [TestCase(1)]
        [TestCase(3)]
        [Category("Host2")]
        public void AnObtainedFighterIsCelebratedForSevenSecondsOfGameTimeThenSavedAndTheFlowAdvances(int level)
        {
            UserInformation user = UserManager.CurrentUser;
            user.characters.RemoveAt(1);
            Assert.IsTrue(user.CanUnlockMoreCharacters(), "one more may be unlocked");
            HomeScreen screen = OpenAt(level);
            Clock.RunFor(1.0f);
            VolumeSettings.SoundVolume = 0.5f;
            screen.obtainSound = SoundsManager.GetClip(ObtainSound);
            screen.fanfareSound = SoundsManager.GetClip(FanfareSound);
            FlurryPlugin.Init("analytics-key", false, "1.0");
            FlurryPlugin.ClearTimedEvents();
            TestAds.Reset();
            FlurryPlugin.StartTimedEvent(AnalyticsEvents.FirstRun);
            CharacterSelection.DirtyCharacters.Add(CharacterSelection.Current);
            screen.OnCharacterIconSelected(CharacterDatabase.Get()[CharacterType.Fighter3]);
            Clock.RunFor(0.8f);
            Assert.AreSame(screen.characterOfferPanel, screen.activePanel);
            harness.Server.QueueAnswer("POST", AddPath, StandInAnswer.Ok(Added));
            StandInGate saved = new StandInGate();
            harness.Server.QueueAnswer("PUT", GearSavePath, new StandInAnswer { Body = "", Gate = saved });
            GameTouches.Tap(screen.characterOfferPanel.obtainButton, 0, true);
            Clock.WaitUntil(() => Events(AnalyticsEvents.CharacterObtained).Length > 0, 2000, "the obtained fighter");

            Assert.AreEqual(new[] { "event " + AnalyticsEvents.CharacterObtained + " {Fighter3: 2}" },
                Events(AnalyticsEvents.CharacterObtained));
            Assert.AreEqual(level == 1 ? 1 : 0, TestAds.AnalyticsRecord().Count(e => e.StartsWith("timed end " +
                AnalyticsEvents.FirstRun, System.StringComparison.Ordinal)), "the first run ends at level 1 only");
            AudioSource obtain = SoundsManager.EffectSources.Single(a => a.clip == screen.obtainSound && a.isPlaying);
            Assert.AreEqual(0.4f, obtain.volume, 0.001f, "0.8 of the sound volume");
            Assert.IsTrue(SoundsManager.EffectSources.Any(a => a.clip == screen.fanfareSound && a.isPlaying), "the fanfare");
            Assert.IsTrue(GameObservers.BusyShown);
            Assert.IsTrue(screen.groupTweenB.collider.enabled, "group B takes the touches during the celebration");
            SoundLooper music = SoundsManager.GetLooper(SoundsManager.LoopSoundChannel.MusicLoop);

            Clock.RunUntil(() => screen.profileOverlay.gameObject.activeSelf, 300, "the overlay");
            Assert.IsFalse(screen.characterOfferPanel.gameObject.activeSelf, "hidden under the cover");
            CharacterBanner banner = GameUtils.FindInChild<CharacterBanner>(HomeScreen.BannerName, screen.gameObject);
            Clock.RunUntil(() => banner.gameObject.activeSelf, 300, "the banner");
            Assert.AreEqual(CharacterType.Fighter3, banner.character.Type);
            Assert.AreEqual(banner.character.DisplayName, banner.nameLabel.text);
            Assert.IsFalse(banner.flag);
            Assert.AreEqual(CharacterType.Fighter3, screen.model.Definition.Type);
            Transform effect = screen.model.Anchors[HomeScreen.EffectAnchorIndex].Cast<Transform>()
                .Single(t => t.name == HomeScreen.CelebrationEffectName);
            Assert.AreEqual(HomeScreen.StageLayer, effect.gameObject.layer);
            Assert.AreEqual(270.0f, effect.localEulerAngles.x, 0.01f);
            Assert.AreEqual(((Anim)screen.model.GetAnimationForId(HomeScreen.CelebrationAnimationId)).Name,
                screen.model.CurrentState.clip.name);

            // 2 s of the celebration, then 5 s paused: the fanfare's 8 s count the engine's time.
            Clock.RunFor(2.0f);
            GameSpeedManager.SetSpeed(0.0f);
            Clock.RunFor(3.5f);
            Assert.IsFalse(music.IsPlaying(), "the music lowered for the fanfare");
            Clock.RunFor(1.5f);
            Assert.IsTrue(music.IsPlaying(), "back after 8 s");
            Assert.IsTrue(banner.gameObject.activeSelf, "the paused game holds the celebration");
            GameSpeedManager.SetSpeed(1.0f);
            Clock.RunFor(4.8f);
            Assert.IsTrue(banner.gameObject.activeSelf, "7 s of game time");
            Assert.AreEqual(0, Requests(GearSavePath));
            Clock.WaitUntil(() => Requests(GearSavePath) == 1, 2000, "the save");
            Assert.IsFalse(banner.gameObject.activeSelf);
            Assert.IsTrue(!screen.profileOverlay.gameObject.activeSelf ||
                          screen.profileOverlay.backdrop.alpha < CalloutOverlay.BackdropAlpha,
                          "the overlay's continuation let it go");
            Assert.IsTrue(GameObservers.BusyShown, "the challenge button's blocker");
            if (level > 1)
            {
                Assert.AreSame(screen.profilePanel, screen.activePanel, "back under the first tab");
                Assert.IsTrue(screen.profilePanel.gameObject.activeSelf);
                Assert.AreEqual(Tweener.InternalState.PlayingForward, screen.groupTweenA.GetState());
            }
            else
            {
                Assert.IsFalse(screen.profilePanel.gameObject.activeSelf, "level 1 leaves at once");
            }
            Assert.IsFalse(screen.groupTweenB.collider.enabled);
            saved.Open();
            Clock.WaitUntil(() => GameObservers.FlowState == 3, 2000, "the game selection");
            // The add selected c-3: the confirmation needs no second request.
            Assert.AreEqual(new[] { "POST " + AddPath, "PUT " + SelectPath, "PUT " + GearSavePath },
                Log(AddPath, SelectPath, GearSavePath));
            Assert.AreEqual("c-3", CharacterSelection.Confirmed.id);
            Assert.IsFalse(GameObservers.BusyShown);
        }

        // An award that fills two levels: two celebrations, each one's effect when its overlay completes, the
        // next step 7 s of game time later; the fade widget goes out and comes back around each.
        [Test]
        [Category("Host2")]
        public void AnAwardWithTwoLevelUpsCelebratesTwiceAndTheFadeWidgetGoesOutAndBack()
        {
            // The data's levels end at 2: a level 2 of 200 goes before the open last one.
            List<CharacterLevel> levels = CharacterDatabase.CharacterLevels;
            List<CharacterLevel> levelsBefore = new List<CharacterLevel>(levels);
            CharacterLevel last = levels[levels.Count - 1];
            levels[levels.Count - 1] = new CharacterLevel(last.Level, 200, last.Amount);
            levels.Add(new CharacterLevel(last.Level + 1, int.MaxValue, last.Amount));
            try
            {
                CelebrateTwoLevelUps(last.Level - 1);
            }
            finally
            {
                levels.Clear();
                levels.AddRange(levelsBefore);
            }
        }

        void CelebrateTwoLevelUps(int startLevel)
        {
            CharacterInformation fighter = UserManager.CurrentUser.characters.First(c => c.id == "c-1");
            Assert.AreEqual(startLevel, fighter.levelEntry.Level);
            int experience = fighter.levelEntry.Threshold - fighter.secondValue + 200;
            ProgressNotices.SetPendingReward(new RewardData(0, experience, 0));
            ExtendedTutorialManager.ShownTips = new List<ExtendedTutorialManager.Tips>
            {
                ExtendedTutorialManager.Tips.GearShop, ExtendedTutorialManager.Tips.Challenges,
            };
            UserManager.CurrentUser.progressLevel = 3;
            CharacterSelection.Current = fighter;
            GameFlow.SetState(4);
            Clock.RunUntil(() => GameObservers.ShownScreen == GameFlow.ScreenB, 300, "the home screen");
            HomeScreen screen = menus.GetScreen<HomeScreen>(GameFlow.ScreenB);
            Clock.RunUntil(() => GameObservers.BusyShown, 300, "the award's blocker");
            Assert.IsTrue(ProgressNotices.RewardTaken, "taken by the show's end");

            List<string> steps = new List<string>();
            bool overlay = false;
            int effects = 0;
            float lowest = 1.0f;
            Transform anchor = screen.model.Anchors[HomeScreen.EffectAnchorIndex];
            Clock.WaitUntil(() =>
            {
                bool shown = screen.profileOverlay.gameObject.activeSelf;
                if (shown != overlay)
                    steps.Add(shown ? "overlay" : "overlay done");
                overlay = shown;
                int now = anchor.Cast<Transform>().Count(t => t.name == HomeScreen.CelebrationEffectName && t.gameObject.activeSelf);
                if (now > effects)
                    steps.Add("effect");
                effects = now;
                lowest = Mathf.Min(lowest, screen.levelUpFadeWidget.alpha);
                return !GameObservers.BusyShown;
            }, 3000, "the award's end");
            Assert.AreEqual(new[] { "overlay", "effect", "overlay done", "overlay", "effect", "overlay done" }, steps.ToArray());
            Assert.AreEqual(startLevel + 2, fighter.levelEntry.Level);
            Assert.AreEqual(0.0f, lowest, 0.001f, "faded out");
            Clock.RunFor(2.5f);
            Assert.AreEqual(1.0f, screen.levelUpFadeWidget.alpha, 0.001f, "and back");
            Assert.AreEqual(Tweener.InternalState.AtEnd, screen.groupTweenA.GetState(), "the group back in");
        }

        // Each celebration waits 7 s of game time after its overlay completes; a pause holds it. Then the callout
        // fades out over its 1 s and goes.
        [Test]
        [Category("Host3")]
        public void ALevelUpsCelebrationWaitsSevenSecondsOfGameTimeAfterItsOverlay()
        {
            CharacterInformation fighter = UserManager.CurrentUser.characters.First(c => c.id == "c-1");
            ProgressNotices.SetPendingReward(new RewardData(0, fighter.levelEntry.Threshold - fighter.secondValue, 0));
            UserManager.CurrentUser.progressLevel = 3;
            CharacterSelection.Current = fighter;
            GameFlow.SetState(4);
            Clock.RunUntil(() => GameObservers.ShownScreen == GameFlow.ScreenB, 300, "the home screen");
            HomeScreen screen = menus.GetScreen<HomeScreen>(GameFlow.ScreenB);
            Transform anchor = screen.model.Anchors[HomeScreen.EffectAnchorIndex];
            Clock.RunUntil(() => anchor.Cast<Transform>().Any(t => t.name == HomeScreen.CelebrationEffectName), 600, "the effect");
            Assert.IsTrue(screen.profileOverlay.gameObject.activeSelf);
            Clock.RunFor(3.0f);
            GameSpeedManager.SetSpeed(0.0f);
            Clock.RunFor(3.0f);
            GameSpeedManager.SetSpeed(1.0f);
            Clock.RunFor(3.8f);
            Assert.AreEqual(CalloutOverlay.BackdropAlpha, screen.profileOverlay.backdrop.alpha, 0.001f, "6.8 s of game time");
            Clock.RunFor(0.4f);
            Assert.IsTrue(screen.profileOverlay.gameObject.activeSelf);
            Assert.Less(screen.profileOverlay.backdrop.alpha, CalloutOverlay.BackdropAlpha, "7 s: fading");
            Clock.RunFor(1.0f);
            Assert.IsFalse(screen.profileOverlay.gameObject.activeSelf, "gone after its fade");
        }

        // (the award's amount, -1 for none; the delay before the group plays in, in frames of 0.02 s)
        [TestCase(-1, 0)]
        [TestCase(0, 0)]
        [TestCase(5, 75)]
        public void AfterTheAwardFromLevelThreeTheGroupPlaysInAtOnceOrAfterASecondAndAHalf(int amount, int frames)
        {
            if (amount >= 0)
                ProgressNotices.SetPendingReward(new RewardData(amount, 0, 0));
            ExtendedTutorialManager.ShownTips = new List<ExtendedTutorialManager.Tips>
            {
                ExtendedTutorialManager.Tips.GearShop, ExtendedTutorialManager.Tips.Challenges,
            };
            UserInformation user = UserManager.CurrentUser;
            int coins = user.coins;
            user.progressLevel = 3;
            CharacterSelection.Current = user.characters.First(c => c.id == "c-1");
            GameFlow.SetState(4);
            Clock.RunUntil(() => GameObservers.ShownScreen == GameFlow.ScreenB, 300, "the home screen");
            HomeScreen screen = menus.GetScreen<HomeScreen>(GameFlow.ScreenB);
            Assert.AreEqual(coins + System.Math.Max(0, amount), user.coins, "the balance announced with the amount");
            if (frames > 0)
            {
                Clock.RunFor((frames - 5) * 0.02f);
                Assert.AreEqual(Tweener.InternalState.AtStart, screen.groupTweenA.GetState(), "not yet");
            }
            Clock.RunFor(0.2f);
            Assert.AreNotEqual(Tweener.InternalState.AtStart, screen.groupTweenA.GetState(), "playing in");
            Assert.AreNotEqual(Tweener.InternalState.AtStart, screen.groupTweenB.GetState());
            Assert.AreNotEqual(Tweener.InternalState.AtStart, screen.challengeButton.tweener.GetState());
        }

        // (progress level, placement 1 current a frame after the schedule)
        [TestCase(2, false)]
        [TestCase(3, true)]
        public void FromLevelThreeTheAdPlacementBecomesCurrentOneFrameLater(int level, bool current)
        {
            HomeScreen screen = OpenAt(level);
            ScreenAdPlacement placement = ScreenAdPlacements.Get(ScreenAdPlacementKind.Interstitial);
            Assert.IsTrue(ScreenAdManager.PlacementEnabled(placement));
            ScreenAdManager.Instance.SetPlacement(placement, false);
            screen.ScheduleAdPlacement();
            Assert.AreEqual(ScreenAdPlacementKind.None, ScreenAdManager.Instance.Placement.Kind, "not in the same frame");
            Clock.Step();
            Assert.AreEqual(current ? ScreenAdPlacementKind.Interstitial : ScreenAdPlacementKind.None,
                ScreenAdManager.Instance.Placement.Kind);
        }

        // (progress level, the text the pointer's tap shows): the first run's hint is kept until a pick closes it.
        [TestCase(0, TextId.HomeFirstCharacterHint)]
        [TestCase(2, TextId.HomeChallengeHint)]
        public void ThePointersTapShowsTheLevelsHint(int level, TextId text)
        {
            HomeScreen screen = OpenAt(level);
            Clock.RunFor(0.5f);
            if (level == 2)
                Assert.IsNotNull(screen.challengeButton.attentionMarker, "the challenge button's marker");
            screen.hintPointer.OnClicked(screen.hintPointer.gameObject);
            Clock.RunFor(0.3f);
            MessagePopup popup = OpenMessage;
            Assert.IsNotNull(popup);
            CollectionAssert.Contains(GameObservers.Texts(popup.gameObject), LocalizedText.Get(text));
            Assert.AreSame(level == 0 ? popup : null, screen.popup);
            if (level != 0)
                return;
            screen.OnCharacterIconSelected(CharacterDatabase.Get()[CharacterType.Fighter2]);
            Assert.IsNull(screen.popup, "a pick closes it");
            Assert.IsFalse(popup.gameObject.activeSelf);
        }

        // Tip 4 is due from level 3: the panel opens and its buttons lead the pointer to the second target; the
        // popup's answer marks the tip and ends the subscription.
        [TestCase(1, "ShowTipPopup")]
        [TestCase(2, "NoPopup")]
        [TestCase(3, null)]
        [Category("Host3")]
        public void TheTipPanelsButtonsCloseItAndPointAtTheSecondTarget(int mode, string callback)
        {
            ExtendedTutorialManager.ShownTips = new List<ExtendedTutorialManager.Tips> { ExtendedTutorialManager.Tips.GearShop };
            HomeScreen screen = OpenAt(3);
            Clock.RunFor(0.5f);
            Assert.AreEqual(Tweener.InternalState.AtEnd, screen.tipPanel.tweener.GetState(), "opened after the award");
            screen.tipPanel.Raise(mode);
            Clock.RunFor(0.5f);
            Assert.AreEqual(Tweener.InternalState.AtStart, screen.tipPanel.tweener.GetState(), "closed");
            Assert.AreEqual(callback, PointerCallback(screen.hintPointer));
            if (mode != 1)
                return;
            screen.hintPointer.OnClicked(screen.hintPointer.gameObject);
            Clock.RunFor(0.3f);
            MessagePopup popup = OpenMessage;
            CollectionAssert.Contains(GameObservers.Texts(popup.gameObject), LocalizedText.Get(TextId.ChallengesTip));
            TapPopupButton(popup);
            Clock.RunFor(0.3f);
            Assert.IsFalse(popup.gameObject.activeSelf);
            Assert.IsTrue(ExtendedTutorialManager.IsTipShown(ExtendedTutorialManager.Tips.Challenges));
            Assert.AreEqual("NoPopup", PointerCallback(screen.hintPointer), "back at the first target");
            screen.tipPanel.Raise(1);
            Assert.AreEqual("NoPopup", PointerCallback(screen.hintPointer), "no longer subscribed");
        }

        // The second tab's panel lies under the pointer: it goes while that tab shows, and the first tab brings
        // back the last hint, its target and its callback.
        [Test]
        [Category("Host3")]
        public void ThePointerLeavesWithTheSecondTabAndComesBackWithItsLastHint()
        {
            ExtendedTutorialManager.ShownTips = new List<ExtendedTutorialManager.Tips> { ExtendedTutorialManager.Tips.GearShop };
            HomeScreen screen = OpenAt(3);
            Clock.RunFor(0.5f);
            screen.tipPanel.Raise(1);
            Clock.RunFor(0.5f);
            HintPointer pointer = screen.hintPointer;
            Vector3 atSecondTarget = pointer.transform.position;
            Assert.IsTrue(pointer.gameObject.activeSelf);

            GameTouches.Tap(screen.secondTab.buttonObject);
            Clock.RunFor(0.8f);
            Assert.IsFalse(pointer.gameObject.activeSelf, "gone over the second tab's panel");

            GameTouches.Tap(screen.firstTab.buttonObject);
            Clock.RunFor(0.8f);
            Assert.IsTrue(pointer.gameObject.activeSelf, "back with the first tab");
            Assert.AreEqual("ShowTipPopup", PointerCallback(pointer));
            Assert.AreEqual(atSecondTarget, pointer.transform.position, "still at the second target");
        }

        // A change that starts while the transition already rests covering still runs its end.
        [Test]
        [Category("Host3")]
        public void AChangeStartedWhileTheTransitionRestsCoveringStillFinishes()
        {
            UserManager.CurrentUser.progressLevel = 3;
            HomeScreen screen = Open("c-1");
            Clock.RunFor(0.5f);
            screen.transitionTween.SnapToEnd();
            GameTouches.Tap(screen.secondTab.buttonObject);
            Clock.RunFor(0.8f);
            Assert.AreSame(screen.secondPanel, screen.activePanel);
            Assert.IsTrue(screen.secondPanel.gameObject.activeSelf);
            Assert.IsFalse(screen.groupTweenA.collider.enabled);
            Assert.AreEqual(Tweener.InternalState.AtStart, screen.transitionTween.GetState(), "uncovered");

            screen.transitionTween.SnapToEnd();
            screen.OnCharacterIconSelected(CharacterDatabase.Get()[CharacterType.Fighter3]);
            Clock.RunFor(0.8f);
            Assert.AreSame(screen.characterOfferPanel, screen.activePanel);
            Assert.AreEqual(Tweener.InternalState.AtStart, screen.challengeButton.tweener.GetState(), "the offer plays it out");
            Assert.AreEqual(Tweener.InternalState.AtStart, screen.groupTweenA.GetState());
            screen.transitionTween.SnapToEnd();
            screen.OnCharacterIconSelected(CharacterDatabase.Get()[CharacterType.Fighter1]);
            Clock.RunFor(0.8f);
            Assert.AreSame(screen.secondPanel, screen.activePanel, "back under the second tab");
            Assert.AreEqual(Tweener.InternalState.AtEnd, screen.challengeButton.tweener.GetState(), "and in again");
            Assert.AreEqual(Tweener.InternalState.AtEnd, screen.groupTweenA.GetState());
        }
    }
}
