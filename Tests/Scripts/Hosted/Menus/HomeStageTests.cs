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
    public class HomeStageTests
    {
        MenuScreenManager menus;
        GameIsolation isolation;
        HarnessServer harness;
        CharacterInformation savedCurrent;
        Challenge savedChallenge;

        [TestFixtureSetUp]
        public void TheGameStartsUp()
        {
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
            Time.timeScale = 1;
            GameSpeedManager.SetSpeed(1.0f);
            isolation = GameIsolation.Begin();
            harness = new HarnessServer();
            harness.Server.DefaultAnswer = StandInAnswer.Ok("");
            savedCurrent = CharacterSelection.Current;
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
                Assert.AreEqual(screen.profilePanel.transform.localPosition, screen.profileOverlay.transform.localPosition);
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
    }
}
