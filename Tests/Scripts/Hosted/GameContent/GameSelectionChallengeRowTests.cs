using System;
using System.Collections.Generic;
using System.Linq;
using Nerra.Tests.Host;
using Nerra.Tests.Scripts.Hosted.Harness;
using Nerra.Tools.GameServer;
using NerraEngine;
using NUnit.Framework;
using Clock = Nerra.Tests.Scripts.Hosted.Harness.GameClock;
using Entry = GameSelectionChallenges.ChallengeObject;

namespace Nerra.Tests.Scripts.Hosted.GameContent
{
    // Rows of the shipped row prefab in a challenge list (clip 600 x 600; rows 120 high closed, 320 open) over
    // the game's menus, tapped by a finger on the shell's surface; the game-server stand-in answers the
    // opponents' statistics.
    [TestFixture]
    [Category("OwnHost")]
    public class GameSelectionChallengeRowTests : GameMenusFixture
    {
        const int Closed = 120;
        const int DetailsHeight = 200;

        GameIsolation isolation;
        HarnessServer harness;
        GameServerStandIn server;
        TouchScene scene;
        GameObject root;
        RecyclingList list;
        GameObject template;
        ChallengeListAdapter adapter;
        readonly List<string> heard = new List<string>();
        int savedStep;
        int savedLevel;

        [SetUp]
        public void AList()
        {
            isolation = GameIsolation.Begin();
            savedLevel = UserManager.CurrentUser.progressLevel;
            UserManager.CurrentUser.progressLevel = 3;
            savedStep = TutorialChallengeManager.StepTwoProgress;
            ChallengeManager.StatsCache.Clear();
            harness = new HarnessServer();
            server = harness.Server;
            server.DefaultAnswer = StandInAnswer.Failure(500, "");
            scene = TouchScene.Begin();
            root = scene.Add(TestPrefabs.Instantiate("ChallengeList.prefab", "ChallengeList", 11));
            list = root.transform.Find("Holder/List").GetComponent<RecyclingList>();
            UIPanel panel = list.GetComponent<UIPanel>();
            panel.clipping = UIPanel.PanelClipping.SoftEdges;
            panel.clipSoftness = Vector2.zero;
            panel.clipRegion = new Vector4(0, 0, 600, 600);
            template = UITools.AddChild(root.transform.Find("Templates").gameObject, PrefabLoader.LoadPrefab("ChallengeRow", 3));
            template.SetActive(false);
            GameUtils.SetLayerRecursively(template, 27);
            scene.Ready();
            heard.Clear();
        }

        [TearDown]
        public void DropList()
        {
            scene.Dispose();
            harness.Dispose();
            ChallengeManager.StatsCache.Clear();
            TutorialChallengeManager.StepTwoProgress = savedStep;
            if (UserManager.CurrentUser != null)
                UserManager.CurrentUser.progressLevel = savedLevel;
            isolation.Dispose();
            GameSelectionChallengeRow.rowPrefab = null;
        }

        static Challenge Make(string id, int status, string opponent)
        {
            return new Challenge(id, (ChallengeStatus)status, new ChallengeOpponent(opponent, "P " + opponent, 1), null, null);
        }

        // The list's rows for the challenges, laid out from the top.
        void Fill(params Challenge[] challenges)
        {
            Action<Challenge, int> onAction = (challenge, code) => heard.Add(challenge.Id + " " + code);
            adapter = new ChallengeListAdapter(null, template, list, onAction);
            adapter.SetItems(Entry.CreateList(challenges.ToList(), adapter));
            list.SetSource(adapter);
            Clock.Step();
        }

        Container Cell(int index)
        {
            return list.VisibleSlots().First(c => c.DataIndex == index);
        }

        GameSelectionChallengeRow Row(int index)
        {
            return Cell(index).Item.GetComponent<GameSelectionChallengeRow>();
        }

        float Y(int index)
        {
            return Cell(index).ItemTransform.localPosition.y;
        }

        bool Blocked
        {
            get { return menus.GetOverlay().gameObject.activeSelf; }
        }

        static Challenge[] Five(int status)
        {
            return Enumerable.Range(0, 5).Select(i => Make("ch-" + i, status, "o" + i)).ToArray();
        }

        [Test]
        public void TheRowIndexPicksTheBackgroundAndTheLastOddRowAlone()
        {
            Fill(Make("ch-0", 2, "o0"));
            GameSelectionChallengeRow row = Row(0);
            // index, is last, last-row behaviour enabled
            object[][] table =
            {
                new object[] { 3, true, true }, new object[] { 4, true, false }, new object[] { 3, false, false },
                new object[] { 0, true, false }, new object[] { 1, true, true },
            };
            foreach (object[] entry in table)
            {
                int index = (int)entry[0];
                row.SetRowIndex(index, (bool)entry[1]);
                string what = "(" + index + ", " + entry[1] + ")";
                Assert.AreEqual((bool)entry[2], row.lastRowBehaviour.enabled, what);
                Assert.AreEqual(GameSelectionChallengeRow.backgroundSprites[index % 2], row.background.spriteName, what);
                Assert.AreEqual(index, row.rowIndex, what);
            }
            Assert.AreNotEqual(GameSelectionChallengeRow.backgroundSprites[0], GameSelectionChallengeRow.backgroundSprites[1]);
        }

        [Test]
        public void TheButtonsReportTheCodeOfTheStatus()
        {
            // status, action button code, second button code (-1: no call)
            int[][] table =
            {
                new[] { -2, 1, 2 }, new[] { 5, 4, 3 }, new[] { 4, 5, 3 }, new[] { 2, 0, 3 }, new[] { -4, 0, 3 },
                new[] { 0, -1, 3 }, new[] { 3, -1, 3 }, new[] { -3, -1, 3 }, new[] { -5, -1, 3 },
            };
            Fill(Make("ch-0", 2, "o0"));
            GameSelectionChallengeRow row = Row(0);
            foreach (int[] entry in table)
            {
                string what = "status " + entry[0];
                row.Show(new Entry(Make("c" + entry[0], entry[0], "o0"), adapter));
                heard.Clear();
                GameTouches.Tap(row.actionButton.gameObject);
                List<string> expected = new List<string>();
                if (row.actionButtonCollider.enabled && entry[1] >= 0)
                    expected.Add("c" + entry[0] + " " + entry[1]);
                CollectionAssert.AreEqual(expected, heard, what + ": a tap on the action button");
                if (row.secondButton.activeSelf)
                {
                    heard.Clear();
                    GameTouches.Tap(row.secondButton);
                    CollectionAssert.AreEqual(new[] { "c" + entry[0] + " " + entry[2] }, heard, what + ": a tap on the second button");
                }
                heard.Clear();
                row.OnButtonClicked(row.actionButton.gameObject);
                row.OnButtonClicked(row.secondButton);
                expected.Clear();
                if (entry[1] >= 0)
                    expected.Add("c" + entry[0] + " " + entry[1]);
                expected.Add("c" + entry[0] + " " + entry[2]);
                CollectionAssert.AreEqual(expected, heard, what);
            }
            row.onAction = null;
            row.OnButtonClicked(row.secondButton);
        }

        [Test]
        public void ShowAnswersWhetherTheOpenStatesAgreeAndTheExpandStateSetsTheHeight()
        {
            Fill(Make("ch-0", 0, "o0"));
            GameSelectionChallengeRow row = Row(0);
            Assert.AreEqual(Closed, row.collapsedHeight);
            Assert.AreEqual(DetailsHeight, row.detailsHeight);
            foreach (bool expanded in new[] { false, true })
            {
                foreach (bool selected in new[] { false, true })
                {
                    string what = "row open " + expanded + ", entry open " + selected;
                    Entry entry = new Entry(Make("ch-1", 0, "o1"), adapter);
                    entry.SetSelected(selected);
                    row.expanded = expanded;
                    Assert.AreEqual(expanded == selected, row.Show(entry), what);
                    Assert.AreEqual(selected, row.expanded, what + ": the row follows the entry");
                    if (expanded != selected)
                        Assert.AreEqual(selected, row.details.gameObject.activeSelf, what);
                    if (expanded != selected)
                        Assert.AreEqual(selected ? Closed + DetailsHeight : Closed, row.background.height, what);
                }
            }

            Entry shown = new Entry(Make("ch-2", 0, "o2"), adapter);
            row.Show(shown);
            row.OnExpandTweenState(Tweener.InternalState.AtStart);
            Assert.AreEqual(Closed, row.background.height);
            Assert.IsFalse(shown.IsSelected());
            row.OnExpandTweenState(Tweener.InternalState.AtEnd);
            Assert.AreEqual(Closed + DetailsHeight, row.background.height);
            Assert.IsTrue(shown.IsSelected());
            row.OnExpandTweenState(Tweener.InternalState.PlayingForward);
            row.OnExpandTweenState(Tweener.InternalState.PlayingBackward);
            Assert.AreEqual(Closed + DetailsHeight, row.background.height, "running states change nothing");
            Assert.IsTrue(shown.IsSelected());
        }

        [Test]
        public void TheStatusDecidesTheTextsAndTheTutorialsOpponentGetsItsMarker()
        {
            Fill(Make("ch-0", 0, "o0"));
            GameSelectionChallengeRow row = Row(0);
            Assert.AreEqual(LocalizedText.Get(TextId.ChallengeTitle), row.titleLabel.text);
            Assert.AreEqual(LocalizedText.Get(TextId.ChallengeRankDetail), row.detailLabel4.text);

            row.Show(new Entry(Make("sorry", -6, "o1"), adapter));
            Assert.IsTrue(row.messageLabel.gameObject.activeSelf);
            Assert.AreEqual("sorry", row.messageLabel.text);
            Assert.IsFalse(row.statusGroup.activeSelf);
            Assert.IsFalse(row.waitingLabel.gameObject.activeSelf);

            row.Show(new Entry(Make("", 0, "o1"), adapter));
            Assert.IsTrue(row.statusGroup.activeSelf);
            Assert.AreEqual(LocalizedText.Get(TextId.ChallengeTapToSend), row.hintLabel.text);
            Assert.AreEqual(LocalizedText.Get(TextId.ChallengeNoMessage), row.statusLabel.text, "status 0 takes the text");
            row.Show(new Entry(Make("ch-3", 0, "o1"), adapter));
            Assert.AreEqual(LocalizedText.Get(TextId.ChallengeTapToPlay), row.hintLabel.text);
            Assert.AreEqual(LocalizedText.Get(TextId.ChallengeNotStarted), row.statusLabel.text);
            Assert.AreEqual("P O1", row.nameLabel.text);
            Assert.AreEqual(AbstractSocialManager.PictureCropRect, row.avatarTexture.uvRect);

            // Status 2 offers the second button, but not for the tutorial's opponent.
            row.Show(new Entry(Make("ch-4", 2, "o1"), adapter));
            Assert.IsTrue(row.secondButton.activeSelf);
            // level, step two progress, tutorial challenge, marker shown
            object[][] table =
            {
                new object[] { 1, 5, true, true }, new object[] { 2, 0, true, true }, new object[] { 2, 3, true, true },
                new object[] { 2, 1, true, false }, new object[] { 3, 0, true, false }, new object[] { 1, 0, false, false },
            };
            foreach (object[] entry in table)
            {
                string what = "level " + entry[0] + ", step " + entry[1] + ", tutorial " + entry[2];
                UserManager.CurrentUser.progressLevel = (int)entry[0];
                TutorialChallengeManager.StepTwoProgress = (int)entry[1];
                string id = (bool)entry[2] ? TutorialChallengeManager.TutorialChallengeId : "ch-5";
                row.Show(new Entry(Make(id, 2, "o1"), adapter));
                bool shown = row.tutorialMarker != null && row.tutorialMarker.activeSelf;
                Assert.AreEqual((bool)entry[3], shown, what);
                if (row.tutorialMarker != null)
                    Assert.AreSame(row.actionButton.transform, row.tutorialMarker.transform.parent, what);
                Assert.AreEqual(!(bool)entry[2], row.secondButton.activeSelf, what);
            }
            Assert.AreEqual(1, row.actionButton.transform.childCount, "one marker, made once");
        }

        // The second button of a finished challenge (-4) is offered in the rivals' list only; status 2 keeps it in both.
        [Test]
        public void AFinishedChallengeOfTheFriendsListOffersNoSecondButton()
        {
            Fill(Make("ch-0", 0, "o0"));
            GameSelectionChallengeRow row = Row(0);
            foreach (ChallengeCategory category in new[] { ChallengeCategory.First, ChallengeCategory.Second })
            {
                foreach (int status in new[] { -4, 2 })
                {
                    Challenge challenge = Make("ch-" + status, status, "o1");
                    challenge.Category = category;
                    row.Show(new Entry(challenge, adapter));
                    Assert.AreEqual(status != -4 || category != ChallengeCategory.First, row.secondButton.activeSelf,
                        category + " " + status);
                }
            }
        }

        [Test]
        public void TheWaitingTextGainsADotEveryHalfSecondUpToThree()
        {
            Fill(Make("ch-0", 1, "o0"));
            GameSelectionChallengeRow row = Row(0);
            Assert.IsTrue(row.waitingLabel.gameObject.activeSelf);
            Assert.IsFalse(row.statusGroup.activeSelf);
            string words = LocalizedText.Get(TextId.ChallengeWaiting);
            List<int> dots = new List<int>();
            string last = row.waitingLabel.text;
            dots.Add(last.Length - words.Length);
            for (int call = 2; call <= 9; ++call)
            {
                Clock.RunUntil(() => row.waitingLabel.text != last, 15, "call " + call);
                last = row.waitingLabel.text;
                StringAssert.StartsWith(words, last);
                dots.Add(last.Length - words.Length);
            }
            CollectionAssert.AreEqual(new[] { 0, 1, 2, 3, 0, 1, 2, 3, 0 }, dots);
            Assert.AreEqual(words + "..", words + new string('.', 2));

            // Shown again with another status, the text stays as it was.
            row.Show(new Entry(Make("ch-1", 2, "o1"), adapter));
            last = row.waitingLabel.text;
            Clock.RunFor(1.5f);
            Assert.AreEqual(last, row.waitingLabel.text);
        }

        [Test]
        public void TapsOnWaitingMessageAndTutorialRowsOpenNothing()
        {
            Fill(Make("ch-0", 1, "o0"), Make("gone", -6, "o1"), Make(TutorialChallengeManager.TutorialChallengeId, 2, "o2"));
            for (int i = 0; i < 3; ++i)
            {
                float below = i < 2 ? Y(i + 1) : 0;
                GameTouches.Tap(Row(i).expandButton);
                Assert.IsFalse(Blocked, "row " + i);
                Clock.RunFor(0.3f);
                Assert.IsFalse(Row(i).expanded, "row " + i);
                Assert.AreEqual(Closed, Row(i).background.height, "row " + i);
                if (i < 2)
                    Assert.AreEqual(below, Y(i + 1), "row " + i);
            }
        }

        [Test]
        public void OpeningAMiddleRowMovesTheRowsBelowDownAndClosingBringsThemBack()
        {
            Fill(Five(2));
            float[] before = Enumerable.Range(0, 5).Select(Y).ToArray();
            CollectionAssert.AreEqual(new[] { 240f, 120f, 0f, -120f, -240f }, before);

            GameTouches.Tap(Row(2).expandButton);
            Assert.IsTrue(Blocked, "taps are held while the rows move");
            Clock.Step();
            float halfway = Y(3);
            Assert.Less(halfway, before[3], "moving");
            Assert.Greater(halfway, before[3] - DetailsHeight, "not there yet");
            Clock.RunUntil(() => !Blocked, 10, "the end of the opening");
            Assert.IsTrue(Row(2).expanded);
            Assert.IsTrue(adapter.GetItems()[2].IsSelected());
            Assert.AreEqual(Closed + DetailsHeight, Row(2).background.height);
            Assert.AreEqual(before[0], Y(0));
            Assert.AreEqual(before[1], Y(1));
            Assert.AreEqual(before[2], Y(2), "the opened row stays");
            Assert.AreEqual(before[3] - DetailsHeight, Y(3), 1e-3f, "the next row is below the details");
            Assert.IsTrue(Row(2).details.gameObject.activeSelf);
            Clock.RunFor(0.5f);
            Assert.IsFalse(Blocked);

            GameTouches.Tap(Row(2).expandButton);
            Assert.IsTrue(Blocked);
            Assert.IsFalse(Row(2).expanded);
            Clock.RunUntil(() => !Blocked, 10, "the end of the closing");
            for (int i = 0; i < 5; ++i)
                Assert.AreEqual(before[i], Y(i), 1e-3f, "row " + i + " back");
            Assert.AreEqual(Closed, Row(2).background.height);
            Assert.IsFalse(adapter.GetItems()[2].IsSelected());
            Assert.IsFalse(Row(2).details.gameObject.activeSelf);
        }

        [Test]
        public void OpeningTheLowestRowLiftsTheRowsAboveSoThatItEndsAtTheBottom()
        {
            Fill(Five(2));
            GameTouches.Tap(Row(4).expandButton);
            Clock.RunUntil(() => !Blocked, 10, "the end of the opening");
            Container cell = Cell(4);
            // The open row's bottom edge at the bottom of the view.
            Assert.AreEqual(-300f, Y(4) + cell.LocalBounds.center.y - cell.Height / 2, 1e-3f);
            Assert.AreEqual(Closed + DetailsHeight, cell.Height);
            Assert.AreEqual(Y(4) + Closed, Y(3), 1e-3f, "the row above right above it");
        }

        [Test]
        public void AnOpenedRowShowsTheOpponentsStatisticsFromTheServer()
        {
            server.SetAnswer("GET", "/stats/o1", StandInAnswer.Ok(
                "{\"count1\": 4, \"player\": \"o1\", \"count2\": 55.0, \"count3\": 9.0, \"text\": \"t\", " +
                "\"styleCounts\": {\"1\": 2, \"2\": 2, \"3\": 2}}"));
            Fill(Make("ch-0", 0, "o0"), Make("ch-1", 0, "o1"));
            Assert.IsFalse(Row(1).detailsRoot.activeSelf);
            GameTouches.Tap(Row(1).expandButton);
            Clock.WaitUntil(() => Row(1).detailsRoot.activeSelf, 300, "the statistics");
            GameSelectionChallengeRow row = Row(1);
            Assert.AreEqual("4", row.statLabel1.text);
            Assert.AreEqual("55%", row.statLabel2.text);
            Assert.AreEqual("9", row.statLabel3.text);
            Assert.IsTrue(row.favouriteIcon.gameObject.activeSelf);
            Assert.AreEqual("StyleIcon1", row.favouriteIcon.spriteName, "three equal counts: the first");
            Assert.AreEqual("33%", row.favouriteLabel.text);
            Assert.IsFalse(row.detailsHint.activeSelf);
            CollectionAssert.Contains(server.Lines, "GET /stats/o1");
        }

        [Test]
        public void AFailedOrUnreadableStatisticsAnswerLeavesTheDetailsAndGivesTheButtonBack()
        {
            // answer of the stand-in, what
            StandInAnswer[] answers = { StandInAnswer.Failure(500, ""), new StandInAnswer { Malformed = true } };
            for (int i = 0; i < answers.Length; ++i)
            {
                string opponent = "o" + (i + 1);
                server.SetAnswer("GET", "/stats/" + opponent, answers[i]);
                Fill(Make("ch-" + i, 2, opponent));
                GameSelectionChallengeRow row = Row(0);
                GameTouches.Tap(row.expandButton);
                Clock.RunUntil(() => !Blocked, 10, "the opening");
                row = Row(0);
                Clock.WaitUntil(() => !adapter.GetItems()[0].IsLoading(), 300, "the answer " + i);
                Clock.Step();
                Assert.IsTrue(row.expanded, "answer " + i);
                Assert.IsFalse(row.detailsRoot.activeSelf, "answer " + i);
                Assert.IsTrue(row.actionButtonCollider.enabled, "answer " + i + ": the button takes touches again");
                CollectionAssert.Contains(server.Lines, "GET /stats/" + opponent);
                ChallengeManager.StatsCache.Clear();
            }
        }

        [Test]
        public void ARowHearsOnlyTheEntryItShowsAndNoneOnceDestroyed()
        {
            Fill(Make("ch-0", 0, "o0"));
            GameSelectionChallengeRow row = Row(0);
            Entry first = adapter.GetItems()[0];
            Entry second = new Entry(Make("ch-1", 0, "o1"), adapter);
            row.Show(second);
            first.SetSelected(true);
            Assert.IsFalse(row.expanded, "the earlier entry is not heard");
            second.SetLoading(true);
            Assert.IsFalse(row.detailsHint.activeSelf, "the shown entry's loading is");
            NerraEngine.Object.Destroy(row.gameObject);
            Clock.Step();
            second.SetSelected(true);
            second.SetLoading(false);
            adapter.GetItems().Add(second);
            second.RequestRemoval();
            CollectionAssert.DoesNotContain(adapter.GetItems(), second, "no row slides it: it goes at once");
        }

        [Test]
        public void TheFavouriteIsTheFirstStrictlyHighestCountRoundedHalfToEven()
        {
            // counts in enumeration order (key, count, ...), favourite label ("" hidden), icon sprite
            object[][] table =
            {
                new object[] { new[] { 1, 0, 2, 0, 3, 0 }, "", "StyleIcon3" },
                new object[] { new[] { 3, 5, 2, 5, 1, 1 }, "45%", "StyleIcon3" },
                new object[] { new[] { 2, 5, 3, 5, 1, 1 }, "45%", "StyleIcon2" },
                new object[] { new[] { 1, 3, 2, 5 }, "62%", "StyleIcon2" },
                new object[] { new[] { 1, 1, 2, 7 }, "88%", "StyleIcon2" },
                new object[] { new[] { 1, 1, 2, 2, 3, 0 }, "67%", "StyleIcon2" },
                new object[] { new[] { 4, 5, 1, 1 }, "83%", "StyleIcon2" },
            };
            Fill(Make("ch-0", 0, "o0"));
            GameSelectionChallengeRow row = Row(0);
            row.favouriteIcon.spriteName = "StyleIcon3";
            foreach (object[] entry in table)
            {
                int[] pairs = (int[])entry[0];
                Dictionary<RockPaperScissors, int> counts = new Dictionary<RockPaperScissors, int>();
                for (int i = 0; i < pairs.Length; i += 2)
                    counts.Add((RockPaperScissors)pairs[i], pairs[i + 1]);
                string what = string.Join(" ", pairs.Select(p => p.ToString()).ToArray());
                row.OnServerResult(DownloadResult.Success, new GameStatsProfile(1, 2, 3, counts));
                string label = (string)entry[1];
                Assert.AreEqual(label != "", row.favouriteLabel.gameObject.activeSelf, what);
                Assert.AreEqual(label != "", row.favouriteIcon.gameObject.activeSelf, what);
                if (label != "")
                    Assert.AreEqual(label, row.favouriteLabel.text, what);
                Assert.AreEqual((string)entry[2], row.favouriteIcon.spriteName, what);
                Assert.AreEqual("2%", row.statLabel2.text, what);
            }

            // A failed answer leaves the details as they were.
            row.statLabel1.SetText("kept");
            row.OnServerResult(new DownloadResult(DownloadResult.Failed), new GameStatsProfile(7, 7, 7, null));
            Assert.AreEqual("kept", row.statLabel1.text);
        }

        [Test]
        public void ARemovedEntrySlidesItsRowInFromTheWidthThenLeavesTheList()
        {
            Fill(Five(2));
            GameSelectionChallengeRow row = Row(0);
            Entry removed = adapter.GetItems()[0];
            removed.RequestRemoval();
            Assert.AreEqual(5, adapter.Count(), "the entry stays while the row slides");
            GameSelectionChallengeRow clone = row.GetComponentsInChildren<GameSelectionChallengeRow>(true).Single(r => r != row);
            Assert.AreEqual(-420f, clone.transform.localPosition.x);
            Assert.IsFalse(clone.marker.activeSelf);
            Clock.RunUntil(() => Blocked, 3, "the slide's start a frame later");
            Assert.GreaterOrEqual(row.transform.localPosition.x, 378f, "from the background's width");
            Assert.LessOrEqual(row.transform.localPosition.x, 420f);
            Assert.IsFalse(row.marker.activeSelf);
            List<float> xs = new List<float>();
            for (int i = 0; i < 30 && Blocked; ++i)
            {
                xs.Add(row.transform.localPosition.x);
                Clock.Step();
            }
            Assert.IsFalse(Blocked, "the overlay hides at the end");
            Assert.AreEqual(20, xs.Count, 1, "one second of frames");
            for (int i = 1; i < xs.Count; ++i)
                Assert.LessOrEqual(xs[i], xs[i - 1], "towards 0");
            Clock.Step();
            Assert.IsTrue(clone == null, "the temporary row is gone");
            Assert.AreEqual(4, adapter.Count());
            CollectionAssert.DoesNotContain(adapter.GetItems(), removed);
            Assert.AreEqual(0f, Cell(0).ItemTransform.localPosition.x);
            Assert.AreEqual("ch-1", Row(0).GetChallengeObject().GetChallenge().Id);

            // The completion runs once.
            int done = 0;
            GameSelectionChallengeRow next = Row(0);
            next.OnReplaced(adapter.GetItems()[0], () => ++done);
            Clock.RunFor(1.5f);
            Assert.AreEqual(1, done);
            Assert.AreEqual(0f, next.transform.localPosition.x);
            Assert.AreEqual(1, next.GetComponentsInChildren<GameSelectionChallengeRow>(true).Length);
        }
    }
}
