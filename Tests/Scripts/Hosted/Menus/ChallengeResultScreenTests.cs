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
    // The challenge result screen made by name from the game's popups, as the game makes it, under a panel of
    // the test's: the slide-in on the engine's frame time, the score widget's reveal (0.2 s here), the shared
    // pop-in at 0.1 s a group with flat curves, the reveal sound the "ButtonClickA" clip. The sides' four
    // counters are their total, move, super and base points. A host of its own: the service object and the
    // menus live on.
    [TestFixture, Category("OwnHost")]
    public class ChallengeResultScreenTests
    {
        const int MaxFrames = 200;
        MenuScreenManager menus;
        GameIsolation isolation;
        TouchScene scene;
        GameObject holder;
        ChallengeResultScreen screen;
        UserInformation userBefore;
        RewardData rewardBefore;
        List<RankBracket> bracketsBefore;
        float popInBefore;
        int done;

        [TestFixtureSetUp]
        public void TheGameStartsUp()
        {
            menus = GameRig.Start();
            Assert.IsTrue(TestAudio.StartCapture(64));
        }

        [TestFixtureTearDown]
        public void SurfaceBack()
        {
            ShellSurface.Restore();
        }

        [SetUp]
        public void AScreen()
        {
            isolation = GameIsolation.Begin();
            scene = TouchScene.BeginDrawing();
            userBefore = UserManager.CurrentUser;
            rewardBefore = ProgressNotices.PendingReward;
            bracketsBefore = CharacterDatabase.RankBrackets;
            popInBefore = SceneRig.Instance.PopInSettings.duration;
            SceneRig.Instance.PopInSettings.duration = 0.1f;
            ProgressNotices.PendingReward = null;
            UseUser(3);
            holder = scene.Add(new GameObject("result holder"));
            holder.layer = 9;
            holder.AddComponent<UIPanel>();
            screen = MenuScreen.CreatePopup<ChallengeResultScreen>(ChallengeResultScreen.ScreenName, holder);
            screen.revealSound = SoundsManager.GetClip(UISounds.ButtonSound);
            Assert.IsNotNull(screen.revealSound);
            Assert.IsNotNull(screen.scoreWidget, "found under the spawn root at initialisation");
            screen.scoreWidget.highlightDuration = 0.2f;
            done = 0;
            screen.onDone = () => ++done;
            scene.Ready();
            scene.ListenFromHere();
        }

        [TearDown]
        public void DropScreen()
        {
            if (screen != null)
                screen.Hide();
            Clock.RunFor(0.2f);
            SceneRig.Instance.PopInSettings.duration = popInBefore;
            SceneRig.Instance.PopInSettings.running = false;
            CharacterDatabase.RankBrackets = bracketsBefore;
            ProgressNotices.PendingReward = rewardBefore;
            UserManager.CurrentUser = userBefore;
            scene.Dispose();
            isolation.Dispose();
        }

        static void UseUser(int stage)
        {
            UserManager.CurrentUser = new UserInformation("u-5", "", "Player", 0, new List<CharacterInformation>(),
                new GameStatsProfile(0, 0, 0, null), new RankData(0, 0), stage, new List<ExtendedTutorialManager.Tips>(),
                false);
        }

        static RoundSide Side(CharacterType type, int winsCode, int score, int third, int bonus)
        {
            CharacterInformation information = new CharacterInformation();
            information.characterData = CharacterDatabase.Get()[type];
            information.levelEntry = new CharacterLevel(1, 0, 0);
            RoundSide side = new RoundSide(information, third, bonus, score);
            side.TotalPoints = winsCode;
            return side;
        }

        // One round won by each side, the player the first side.
        static Challenge Fought(RoundSide player, RoundSide opponent, string opponentName = "Rin")
        {
            List<ChallengeEntry> rounds = new List<ChallengeEntry> { new ChallengeEntry(1, 0, true), new ChallengeEntry(0, 1, false) };
            Challenge challenge = new Challenge("c-7", ChallengeStatus.Two, new ChallengeOpponent("u-9", opponentName, 0),
                rounds, null);
            Cinematic fight = new Cinematic(new MatchSetup(Side(CharacterType.Fighter1, 10, 10, 10, 10),
                Side(CharacterType.Fighter2, 10, 10, 10, 10), true, true));
            fight.SideA = player;
            fight.SideB = opponent;
            challenge.Cinematic = fight;
            return challenge;
        }

        static string Icon(CharacterType type, bool winner)
        {
            string name = CharacterDatabase.Get()[type].IconSpriteName;
            return winner ? name + CharacterData.WinnerIconSuffix : name;
        }

        static int Particles(ParticleSystem system)
        {
            return system.GetParticles(new ParticleSystem.Particle[100]);
        }

        UIWidget[] DetailLabels
        {
            get
            {
                return new UIWidget[] { screen.playerWinsLabel, screen.opponentWinsLabel, screen.playerScoreLabel,
                    screen.opponentScoreLabel, screen.playerThirdLabel, screen.opponentThirdLabel };
            }
        }

        // The stage, the opponent's third number, whether the short layout shows and the stats panel's place.
        static readonly object[] Layouts =
        {
            new object[] { 1, 6, true, -740.0f },
            new object[] { 3, 0, true, -740.0f },
            new object[] { 2, 6, false, -630.0f },
            new object[] { 3, 6, false, -630.0f },
        };

        [TestCaseSource("Layouts")]
        public void TheLayoutFollowsTheStageAndTheOpponentsThirdNumber(int stage, int opponentThird, bool shortLayout, float y)
        {
            UseUser(stage);
            screen.Show(Fought(Side(CharacterType.Fighter1, 0, 120, 4, 0), Side(CharacterType.Fighter2, 2, 85, opponentThird, 0)));
            Assert.AreEqual(new Vector3(0, y, 0), screen.statsPanel.localPosition);
            Assert.AreEqual(!shortLayout, screen.detailGroupA.activeSelf);
            Assert.AreEqual(!shortLayout, screen.detailGroupB.activeSelf);
            Assert.AreEqual(shortLayout, screen.shortGroup.activeSelf);
            if (shortLayout)
            {
                Assert.AreEqual("120", screen.playerShortScoreLabel.text);
                Assert.AreEqual("85", screen.opponentShortScoreLabel.text);
            }
            else
            {
                CollectionAssert.AreEqual(new[] { "0", "2", "120", "85", "4", opponentThird.ToString() },
                    DetailLabels.Select(l => ((UITextWidget)l).text).ToArray());
                Assert.IsTrue(DetailLabels.All(l => !l.enabled), "hidden until they pop in");
            }
        }

        // The wins-codes of both sides: 0 is a win.
        static readonly object[] Winners =
        {
            new object[] { 0, 1, true, false },
            new object[] { 1, 0, false, true },
            new object[] { 0, 0, true, true },
            new object[] { 3, 2, false, false },
        };

        [TestCaseSource("Winners")]
        public void AWinningSideShowsItsWinnerIconAndEffect(int playerCode, int opponentCode, bool playerWon, bool opponentWon)
        {
            screen.Show(Fought(Side(CharacterType.Fighter1, playerCode, 10, 1, 0), Side(CharacterType.Fighter3, opponentCode, 9, 1, 0)));
            Assert.AreEqual(Icon(CharacterType.Fighter1, playerWon), screen.playerCharacterIcon.spriteName);
            Assert.AreEqual(Icon(CharacterType.Fighter3, opponentWon), screen.opponentCharacterIcon.spriteName);
            screen.playerWinEffect.Clear();
            screen.opponentWinEffect.Clear();
            Clock.RunFor(0.3f);
            Assert.AreEqual(playerWon, Particles(screen.playerWinEffect) > 0, "the player's effect emits");
            Assert.AreEqual(opponentWon, Particles(screen.opponentWinEffect) > 0, "the opponent's effect emits");
        }

        [Test]
        public void AFightWithoutTheOpponentsSideShowsNoWinnerThereAndTheShortLayout()
        {
            screen.Show(Fought(Side(CharacterType.Fighter1, 0, 10, 1, 0), null));
            // No name: the widget takes the menus' atlas's first sprite, the blank one.
            Assert.AreEqual("blank", screen.opponentCharacterIcon.spriteName);
            Assert.AreEqual(new Vector3(0, -740, 0), screen.statsPanel.localPosition);
            Assert.AreEqual("0", screen.opponentShortScoreLabel.text);
            screen.opponentWinEffect.Clear();
            Clock.RunFor(0.3f);
            Assert.AreEqual(0, Particles(screen.opponentWinEffect), "a missing side won nothing");
            Clock.RunUntil(() => done > 0, MaxFrames, "onDone");
        }

        [Test]
        public void TheCaptionsTheVersusTextNamesAndBonusLinesAreSetUnmarkedAndHidden()
        {
            Assert.AreEqual(LocalizedText.Get((TextId)239), screen.winsCaptionLabel.text);
            Assert.AreEqual(LocalizedText.Get((TextId)240), screen.scoreCaptionLabel.text);
            Assert.AreEqual(LocalizedText.Get((TextId)240), screen.shortScoreCaptionLabel.text);
            Assert.AreEqual(LocalizedText.Get((TextId)241), screen.thirdCaptionLabel.text);
            Assert.AreEqual(LocalizedText.Get((TextId)72), screen.versusLabel.text);
            Assert.IsNotEmpty(screen.versusLabel.text);

            screen.Show(Fought(Side(CharacterType.Fighter1, 0, 10, 1, 3), Side(CharacterType.Fighter2, 1, 9, 1, 0), "[ff0000]Eve[-]"));
            Assert.AreEqual(string.Format(LocalizedText.Get((TextId)307), 3), screen.playerBonusLabel.text);
            StringAssert.Contains("3", screen.playerBonusLabel.text);
            Assert.AreEqual("", screen.opponentBonusLabel.text, "a bonus count of 0 leaves the line empty");
            Assert.IsFalse(screen.playerBonusLabel.enabled);
            Assert.IsFalse(screen.opponentBonusLabel.enabled);
            Assert.AreEqual("[FF0000]EVE[-]", screen.opponentNameLabel.text);
            Assert.IsFalse(screen.opponentNameLabel.encodingEnabled, "a server's name prints its markup as typed");
        }

        [Test]
        public void TheRankTitlesComeFromTheBracketsWithoutTheirMarker()
        {
            CharacterDatabase.RankBrackets = new List<RankBracket>
            {
                new RankBracket(0, 0, 0), new RankBracket(100, 1, 1), new RankBracket(200, 2, 2),
            };
            // Titles are by cycle: each bracket a cycle of its own tells entry 0 from entry 1.
            screen.Show(Fought(Side(CharacterType.Fighter1, 0, 10, 1, 0), Side(CharacterType.Fighter2, 1, 9, 1, 0)));
            Assert.AreEqual(RankTable.GetRankTitle(1).Replace(CharacterTeamPickUI.RankMarker, ""), screen.opponentRankLabel.text,
                "the opponent's next bracket");
            Assert.AreEqual(RankTable.GetRankTitle(0).Replace(CharacterTeamPickUI.RankMarker, ""), screen.playerRankLabel.text);
            Assert.IsFalse(screen.opponentRankLabel.text.Contains(CharacterTeamPickUI.RankMarker));
        }

        [Test]
        public void TheDetailedShowSlidesInRevealsTheScoreThenPopsSixGroupsInOrderThenRunsOnDoneOnce()
        {
            screen.Show(Fought(Side(CharacterType.Fighter1, 0, 10, 1, 2), Side(CharacterType.Fighter2, 1, 9, 1, 0)));
            Assert.AreEqual(Tweener.InternalState.PlayingForward, screen.tweener.GetState());
            Assert.IsFalse(SceneRig.Instance.PopInSettings.running);
            Clock.RunUntil(() => screen.scoreWidget.highlight != null, MaxFrames, "the score reveal");
            CollectionAssert.Contains(scene.Started(), "ButtonClickA", "the reveal sound at the slide's end");
            Assert.AreEqual(Tweener.InternalState.AtEnd, screen.tweener.GetState());
            Assert.IsFalse(SceneRig.Instance.PopInSettings.running, "no pop-in before the score is revealed");

            UIWidget[][] groups =
            {
                new UIWidget[] { screen.playerWinsLabel }, new UIWidget[] { screen.opponentWinsLabel },
                new UIWidget[] { screen.playerScoreLabel }, new UIWidget[] { screen.opponentScoreLabel },
                new UIWidget[] { screen.playerBonusLabel, screen.playerThirdLabel },
                new UIWidget[] { screen.opponentBonusLabel, screen.opponentThirdLabel },
            };
            // The first frame each group shows is recorded; a later group never shows before an earlier one.
            int[] shownAt = Enumerable.Repeat(-1, groups.Length).ToArray();
            Clock.RunUntil(() =>
            {
                for (int g = 0; g < groups.Length; ++g)
                {
                    if (shownAt[g] < 0 && groups[g].All(w => w.enabled))
                        shownAt[g] = Clock.FrameCount;
                }
                return done > 0;
            }, MaxFrames, "onDone after the pop-in");
            Assert.IsTrue(shownAt.All(f => f >= 0), "every group shown");
            for (int g = 1; g < groups.Length; ++g)
                Assert.Greater(shownAt[g], shownAt[g - 1], "group " + g + " after group " + (g - 1));
            Assert.IsFalse(SceneRig.Instance.PopInSettings.running);
            Assert.IsTrue(DetailLabels.All(l => l.enabled && l.alpha == 1.0f));
            Clock.RunFor(0.5f);
            Assert.AreEqual(1, done);
        }

        [Test]
        public void AFirstTimePlayerGetsNoPopInAndOnDoneRightAfterTheScoreReveal()
        {
            UseUser(1);
            screen.Show(Fought(Side(CharacterType.Fighter1, 0, 10, 1, 2), Side(CharacterType.Fighter2, 1, 9, 4, 1)));
            Clock.RunUntil(() => screen.scoreWidget.highlight != null, MaxFrames, "the score reveal");
            UIWidget highlight = screen.scoreWidget.highlight;
            int frames = Clock.RunUntil(() => done > 0, MaxFrames, "onDone");
            Assert.AreEqual(1.0f, highlight.alpha, "the reveal had ended");
            Assert.AreEqual(Vector3.one, highlight.transform.localScale);
            Clock.RunFor(1.0f);
            Assert.AreEqual(1, done);
            Assert.IsFalse(SceneRig.Instance.PopInSettings.running, "nothing popped in");
            Assert.IsFalse(screen.playerBonusLabel.enabled, "the bonus lines stay hidden");
            Assert.IsFalse(screen.opponentBonusLabel.enabled);
            Assert.Greater(frames, 0);
        }

        [Test]
        public void AShowClearsASharedPopInLeftRunning()
        {
            SceneRig.Instance.PopInSettings.running = true;
            screen.Show(Fought(Side(CharacterType.Fighter1, 0, 10, 1, 0), Side(CharacterType.Fighter2, 1, 9, 1, 0)));
            Assert.IsFalse(SceneRig.Instance.PopInSettings.running);
        }

        [Test]
        public void AChallengeWithoutAFightIsLoggedAndShowsNothingMore()
        {
            Challenge bare = new Challenge("c-8", ChallengeStatus.Two, new ChallengeOpponent("u-9", "Rin", 0), null, null);
            string[] logged = TestLog.Captured(() => screen.Show(bare));
            Assert.IsTrue(logged.Any(l => l.Contains(ChallengeResultScreen.NoFightLog + bare)), string.Join("\n", logged));
            Assert.IsTrue(screen.gameObject.activeSelf);
            Assert.AreEqual(Tweener.InternalState.AtStart, screen.tweener.GetState());
            Clock.RunFor(1.0f);
            Assert.AreEqual(0, done);
        }

        // A pending bonus spawns the badge over the score widget at its size; leaving plays its exit first.
        [Test]
        public void APendingBonusSpawnsTheExtraItemWhichLeavingPlaysOutAndHidingDestroys()
        {
            ProgressNotices.PendingReward = new RewardData(0, 0, 2);
            screen.Show(Fought(Side(CharacterType.Fighter1, 0, 10, 1, 0), Side(CharacterType.Fighter2, 1, 9, 1, 0)));
            Clock.RunUntil(() => done > 0, MaxFrames, "onDone");
            CoverFitPanel badge = screen.extraItem;
            Assert.IsNotNull(badge);
            Assert.AreSame(screen.spawnRoot, badge.transform.parent);
            Assert.IsTrue(badge.gameObject.activeSelf);
            Vector2 size = screen.scoreWidget.GetComponent<UIWidget>().localSize;
            Assert.AreEqual(374.0f, size.x, "the score widget laid out 374 wide");
            Assert.AreEqual(Mathf.Max(size.x / badge.QuadSize.x, size.y / badge.QuadSize.y), badge.FitScale, 1e-4f);

            int left = 0;
            screen.Leave(() => ++left);
            Assert.AreEqual(0, left, "not before the exit");
            Clock.RunUntil(() => left > 0, MaxFrames, "the exit's end");
            Clock.RunFor(0.5f);
            Assert.AreEqual(1, left);

            GameObject badgeObject = badge.gameObject;
            screen.Hide();
            Clock.Step();
            Assert.IsTrue(badgeObject == null, "destroyed on hide");
            Assert.IsNull(screen.extraItem);
        }

        [Test]
        public void WithoutABonusNoExtraItemAndLeavingRunsAtOnce()
        {
            ProgressNotices.PendingReward = new RewardData(5, 5, 0);
            screen.Show(Fought(Side(CharacterType.Fighter1, 0, 10, 1, 0), Side(CharacterType.Fighter2, 1, 9, 1, 0)));
            Clock.RunUntil(() => done > 0, MaxFrames, "onDone");
            Assert.IsNull(screen.extraItem);
            Assert.IsNull(screen.spawnRoot.Find(ChallengeResultScreen.ExtraItemName));
            int left = 0;
            screen.Leave(() => ++left);
            Assert.AreEqual(1, left);
        }

        [Test]
        public void HidingHidesTheScoreWidgetDestroysTheOutsideObjectsAndSnapsTheSlideBack()
        {
            GameObject a = scene.Add(new GameObject("outside a"));
            GameObject b = scene.Add(new GameObject("outside b"));
            screen.extraObjectA = a.transform;
            screen.extraObjectB = b.transform;
            screen.Show(Fought(Side(CharacterType.Fighter1, 0, 10, 1, 0), Side(CharacterType.Fighter2, 1, 9, 1, 0)));
            Clock.RunUntil(() => screen.scoreWidget.highlight != null, MaxFrames, "the score reveal");
            GameObject highlight = screen.scoreWidget.highlight.gameObject;
            screen.Hide();
            Clock.Step();
            Assert.IsFalse(screen.gameObject.activeSelf);
            Assert.IsFalse(screen.scoreWidget.gameObject.activeSelf);
            Assert.IsTrue(highlight == null, "the score widget's reveal copy went with its hide");
            Assert.IsTrue(a == null && b == null, "both destroyed");
            Assert.AreEqual(Tweener.InternalState.AtStart, screen.tweener.GetState());
            Assert.AreEqual(0, done, "a hidden reveal runs no onDone");

            screen.Show(Fought(Side(CharacterType.Fighter1, 0, 10, 1, 0), Side(CharacterType.Fighter2, 1, 9, 1, 0)));
            Assert.AreEqual(Tweener.InternalState.PlayingForward, screen.tweener.GetState(), "the next show slides in again");
        }
    }
}
