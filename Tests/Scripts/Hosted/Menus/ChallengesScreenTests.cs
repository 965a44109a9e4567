using System;
using System.Collections.Generic;
using System.Linq;
using System.Reflection;
using Nerra.Tests.Host;
using Nerra.Tests.Scripts.Hosted.Harness;
using Nerra.Tools.GameServer;
using NerraEngine;
using NUnit.Framework;
using Vintar.Plugins.Flurry;
using Clock = Nerra.Tests.Scripts.Hosted.Harness.GameClock;
using Entry = GameSelectionChallenges.ChallengeObject;

namespace Nerra.Tests.Scripts.Hosted.Menus
{
    // The challenges screen of ChallengesScreen.prefab over the game's menus and popups, its rows the shipped
    // challenge rows in a list clipped to 600 x 600, tapped by a finger; the challenge list and the row
    // actions answered by the game-server stand-in for user "u-1" (past the tutorial, so the regular challenge
    // manager). The opponents are this fixture's own, so the seen marks the rows leave touch no other test.
    // A host of its own: the service object lives on.
    [TestFixture]
    [Category("OwnHost")]
    public class ChallengesScreenTests : GameMenusFixture
    {
        const string ListPath = "/users/u-1/challenges/";
        const string MarkedName = "[ff0000]Eve[-]";

        static readonly FieldInfo StateField =
            typeof(AbstractSocialManager).GetField("state", BindingFlags.NonPublic | BindingFlags.Instance);

        GameIsolation isolation;
        HarnessServer harness;
        GameServerStandIn server;
        GameObject root;
        ChallengesScreen screen;
        int loaded;
        readonly string run = Guid.NewGuid().ToString("N").Substring(0, 8);

        [SetUp]
        public void AScreen()
        {
            Time.timeScale = 1;
            isolation = GameIsolation.Begin();
            UserManager.CurrentUser.progressLevel = 99;
            harness = new HarnessServer();
            server = harness.Server;
            server.DefaultAnswer = StandInAnswer.Failure(500, "");
            FlurryPlugin.Init("analytics-key", false, "1.0");
            FlurryPlugin.ClearTimedEvents();
            TestAds.Reset();
            ChallengeManager.DefaultManager.ClearChallenges();
            loaded = 0;
            root = TestPrefabs.Instantiate("ChallengesScreen.prefab", "ChallengesScreenTest", 11);
            GameObject list = root.transform.Find("Screen/List").gameObject;
            UIPanel panel = list.GetComponent<UIPanel>();
            panel.clipping = UIPanel.PanelClipping.SoftEdges;
            panel.clipSoftness = Vector2.zero;
            panel.clipRegion = new Vector4(0, -300, 600, 600);
            list.GetComponent<UIScrollArea>().axes = UIScrollArea.Movement.Vertical;
            Transform screenObject = root.transform.Find("Screen");
            screen = screenObject.GetComponent<ChallengesScreen>();
            screen.onListLoaded = () => ++loaded;
            // Without a template of its own the screen takes the shipped row.
            screen.Initialize();
            Assert.IsNotNull(screen.rowTemplate.GetComponent<GameSelectionChallengeRow>());
            Assert.AreEqual(root.layer, screen.rowTemplate.layer);
            GameTouches.ReleaseAll();
            Clock.RunFor(0.3f);
        }

        [TearDown]
        public void DropScreen()
        {
            GameTouches.ReleaseAll();
            if (screen != null && screen.gameObject.activeSelf)
                screen.Hide();
            menus.Popups.CloseAll();
            foreach (string name in new[] { PopupManager.MessagePopupName, PopupManager.ChoicePopupName })
            {
                ShowHideItem open = GameObservers.OpenPopup(name);
                if (open != null)
                    open.Hide();
            }
            menus.GetOverlay().Hide();
            NerraEngine.Object.DestroyImmediate(root);
            StateField.SetValue(AbstractSocialManager.Instance, AbstractSocialManager.ServerLogInState.LoggedOut);
            ChallengeManager.DefaultManager.ClearChallenges();
            foreach (ChallengeCategory category in ChallengeCategory.All)
            {
                foreach (string id in ChallengeBadges.Seen[category].Keys.Where(k => k.StartsWith(run, StringComparison.Ordinal)).ToList())
                    ChallengeBadges.Seen[category].Remove(id);
                category.ActiveCount = 0;
            }
            GameSelectionChallengeRow.rowPrefab = null;
            FlurryPlugin.ClearTimedEvents();
            TestAds.Reset();
            TestAnalytics.Forget();
            harness.Dispose();
            isolation.Dispose();
        }

        string Opponent(string name)
        {
            return run + "-" + name;
        }

        string ChallengeJson(string id, string opponent, int status, string name = null)
        {
            return "{\"challengeId\": \"" + id + "\", \"player\": \"" + Opponent(opponent) + "\", \"text\": \"" + (name ?? opponent) +
                   "\", \"rounds\": [], \"status\": " + status + ", \"value3\": 0}";
        }

        StandInAnswer ListAnswer(params string[] challenges)
        {
            return StandInAnswer.Ok("{\"challenges\": [" + string.Join(", ", challenges) + "], \"extra1\": [], \"extra2\": []}");
        }

        int Requests(string method, string path)
        {
            return server.Requests.Count(r => r.Method == method && r.Path == path);
        }

        List<GameSelectionChallengeRow> Rows()
        {
            return screen.listView.VisibleSlots().Select(c => (GameSelectionChallengeRow)c.View).ToList();
        }

        // "opponent status" of each visible row, top down.
        string[] Listed()
        {
            return Rows().Select(r =>
            {
                Challenge c = r.GetChallengeObject().GetChallenge();
                string who = c.Participant.UserId.StartsWith(run, StringComparison.Ordinal) ? c.Participant.UserId.Substring(run.Length + 1) : c.Id;
                return who + " " + (int)c.Status;
            }).ToArray();
        }

        GameSelectionChallengeRow Row(string opponent)
        {
            GameSelectionChallengeRow row = Rows().FirstOrDefault(r => r.GetChallengeObject().GetChallenge().Participant.UserId == Opponent(opponent));
            Assert.IsNotNull(row, "a row of " + opponent + ": " + string.Join(", ", Listed()));
            return row;
        }

        ChoicePopup OpenChoice
        {
            get { return GameObservers.OpenPopup(PopupManager.ChoicePopupName) as ChoicePopup; }
        }

        MessagePopup OpenMessage
        {
            get { return GameObservers.OpenPopup(PopupManager.MessagePopupName) as MessagePopup; }
        }

        // Shows the rivals and waits for the list the stand-in answers.
        void ShowRivals(params string[] challenges)
        {
            server.QueueAnswer("GET", ListPath, ListAnswer(challenges));
            screen.Show(ChallengeCategory.Second);
            Clock.WaitUntil(() => loaded == 1, 2000, "the list load");
            Clock.RunFor(0.2f);
        }

        [Test]
        public void ShowingListsTheCategorysChallengesBehindTheOverlayAndTellsTheListener()
        {
            StandInGate gate = new StandInGate();
            server.QueueAnswer("GET", ListPath, new StandInAnswer
            {
                Body = ListAnswer(ChallengeJson("ch-a", "a", 0), ChallengeJson("ch-b", "b", 2), ChallengeJson("ch-c", "c", 3, MarkedName)).Body,
                Gate = gate,
            });
            screen.Show(ChallengeCategory.Second);
            Assert.IsTrue(GameObservers.BusyShown, "the blocking indicator while loading");
            Assert.IsFalse(screen.logInButton.activeSelf);
            Clock.WaitUntil(() => Requests("GET", ListPath) == 1, 2000, "the list request");
            Assert.AreEqual(0, loaded);
            gate.Open();
            Clock.WaitUntil(() => loaded == 1, 2000, "the list load");
            Clock.RunFor(0.2f);
            Assert.IsFalse(GameObservers.BusyShown, "the indicator hidden with the answer");
            CollectionAssert.AreEquivalent(new[] { "a 0", "b 2", "c 3" }, Listed());
            Assert.AreEqual(3, screen.Items.Count);
            Assert.AreEqual(1, loaded, "the listener heard one load");
            // The server's name prints as it came, brackets and all.
            UITextWidget name = Row("c").nameLabel;
            Assert.IsFalse(name.encodingEnabled, "no markup in the opponent's name");
            Assert.AreEqual(MarkedName.ToUpperInvariant(), name.text.ToUpperInvariant());

            // The captions and the pull header as set up and shown.
            CollectionAssert.AreEqual(new[] { LocalizedText.Get(TextId.ChallengesCaptionA), LocalizedText.Get(TextId.ChallengesCaptionB),
                LocalizedText.Get(TextId.ChallengesCaptionC) }, new[] { screen.captionA.text, screen.captionB.text, screen.captionC.text });
            Assert.AreSame(screen.listView.transform, screen.refreshHeader.transform.parent);
            Assert.AreEqual(ChallengesScreen.HeaderParkX, screen.refreshHeader.transform.localPosition.x);
            Assert.AreEqual(640, screen.refreshHeader.widget.width, "the header takes the screen's width");

            // Hiding logs its event.
            screen.Hide();
            Assert.AreEqual(1, TestAds.AnalyticsRecord().Count(e => e.StartsWith("event " + AnalyticsEvents.ChallengeListClosed, StringComparison.Ordinal)),
                string.Join("|", TestAds.AnalyticsRecord()));
        }

        [TestCase("[]", 200, TextId.ChallengesEmpty)]
        [TestCase("", 503, TextId.ChallengesLoadFailed)]
        public void AnEmptyOrRetryableLoadLeavesExactlyOnePlaceholderRow(string body, int code, TextId text)
        {
            server.QueueAnswer("GET", ListPath, code == 200
                ? StandInAnswer.Ok("{\"challenges\": " + body + ", \"extra1\": [], \"extra2\": []}")
                : StandInAnswer.Failure(code, body));
            screen.Show(ChallengeCategory.Second);
            Clock.WaitUntil(() => loaded == 1, 2000, "the list load");
            Clock.RunFor(0.2f);
            Assert.AreEqual(1, screen.Items.Count);
            Challenge placeholder = screen.Items[0].GetChallenge();
            Assert.AreEqual(ChallengesScreen.PlaceholderStatus, (int)placeholder.Status);
            Assert.AreEqual(LocalizedText.Get(text), placeholder.Id);
            GameSelectionChallengeRow row = Rows().Single();
            Assert.IsTrue(row.messageLabel.gameObject.activeSelf);
            Assert.AreEqual(LocalizedText.Get(text), row.messageLabel.text, "the row names why it is empty");
            Assert.IsNull(OpenMessage, "no error popup for these");
        }

        [Test]
        public void CancellingADeclineKeepsTheChallengeAndSendsNothingConfirmingSendsOneAndTheRowGoes()
        {
            ShowRivals(ChallengeJson("ch-a", "a", 0), ChallengeJson("ch-b", "b", 2), ChallengeJson("ch-c", "c", 3));
            int before = server.Requests.Length;
            GameTouches.Tap(Row("b").secondButton);
            Clock.RunFor(0.3f);
            ChoicePopup choice = OpenChoice;
            Assert.IsNotNull(choice, "the confirmation");
            List<string> texts = GameObservers.Texts(choice.gameObject);
            Assert.Contains(LocalizedText.Get(TextId.ChallengeFinishTitle), texts);
            Assert.Contains(LocalizedText.Get(TextId.ChallengeFinishQuestion), texts);
            Assert.IsTrue(texts.Any(t => t.Trim() == LocalizedText.Get(TextId.ChallengeFinishCancel)), string.Join("|", texts.ToArray()));

            // Cancel: the dialog closes, the challenge stays listed, nothing is sent or reported.
            GameTouches.Tap(choice.secondButton);
            Clock.RunFor(0.5f);
            Assert.IsNull(OpenChoice, "the cancel closed the dialog");
            Assert.AreEqual(before, server.Requests.Length, "nothing sent");
            CollectionAssert.AreEquivalent(new[] { "a 0", "b 2", "c 3" }, Listed());
            Assert.AreEqual(3, ChallengeManager.Challenges[ChallengeCategory.Second].Count);
            Assert.IsFalse(GameObservers.BusyShown);

            // Confirm: one decline sent behind the overlay; the row goes with the answer.
            StandInGate gate = new StandInGate();
            server.QueueAnswer("DELETE", ListPath + "ch-b", new StandInAnswer { Body = "", Gate = gate });
            GameTouches.Tap(Row("b").secondButton);
            Clock.RunFor(0.3f);
            choice = OpenChoice;
            Assert.IsNotNull(choice, "the confirmation again");
            GameTouches.Tap(choice.button);
            Clock.WaitUntil(() => Requests("DELETE", ListPath + "ch-b") == 1, 2000, "the decline");
            Assert.IsTrue(GameObservers.BusyShown, "the overlay while the server works");
            CollectionAssert.AreEquivalent(new[] { "a 0", "b 2", "c 3" }, Listed(), "listed until the answer");
            gate.Open();
            Clock.WaitUntil(() => !GameObservers.BusyShown, 2000, "the answer");
            Clock.RunFor(0.5f);
            Assert.IsNull(OpenChoice, "closed with the answer");
            Assert.AreEqual(before + 1, server.Requests.Length, "exactly one request: " + string.Join("\n", server.Lines));
            CollectionAssert.AreEquivalent(new[] { "a 0", "c 3" }, Listed());
            Assert.AreEqual(2, ChallengeManager.Challenges[ChallengeCategory.Second].Count);
        }

        [Test]
        public void AWithdrawalAsksWithItsOwnTextsAndCancellingItReportsNothing()
        {
            ShowRivals(ChallengeJson("ch-a", "a", -2));
            GameTouches.Tap(Row("a").secondButton);
            Clock.RunFor(0.3f);
            ChoicePopup choice = OpenChoice;
            Assert.IsNotNull(choice);
            List<string> texts = GameObservers.Texts(choice.gameObject);
            Assert.Contains(LocalizedText.Get(TextId.ChallengeWithdrawTitle), texts);
            Assert.Contains(LocalizedText.Get(TextId.ChallengeWithdrawQuestion), texts);
            // A listener of the results would have removed the entry on a reported success.
            GameTouches.Tap(choice.secondButton);
            Clock.RunFor(0.5f);
            Assert.IsNull(OpenChoice);
            CollectionAssert.AreEqual(new[] { "a -2" }, Listed());
            Assert.AreEqual(1, server.Requests.Length, "only the list");
        }

        [Test]
        public void TheFriendsWithoutALogInShowTheButtonAndNoListAndAFailedLogInAlsoShowsTheNotice()
        {
            screen.Show(ChallengeCategory.First);
            Clock.RunFor(0.3f);
            Assert.IsTrue(screen.logInButton.activeSelf, "the log-in button");
            Assert.AreEqual(0, screen.Items.Count);
            Assert.AreEqual(0, Requests("GET", ListPath), "no list asked for");
            Assert.IsFalse(GameObservers.BusyShown);
            Assert.IsNull(OpenMessage);

            // After a failed log-in: the button and the notice.
            StateField.SetValue(AbstractSocialManager.Instance, AbstractSocialManager.ServerLogInState.LogInError);
            screen.Refresh(true);
            Clock.RunFor(0.3f);
            Assert.IsTrue(screen.logInButton.activeSelf);
            MessagePopup notice = OpenMessage;
            Assert.IsNotNull(notice, "the notice");
            Assert.AreEqual(LocalizedText.Get(TextId.ChallengesLogInFailed), notice.messageLabel.text);
            notice.Hide();

            // The button's log-in fails here (no social network): its message shows, the indicator goes.
            StateField.SetValue(AbstractSocialManager.Instance, AbstractSocialManager.ServerLogInState.LoggedOut);
            GameTouches.Tap(screen.logInButton);
            Clock.RunFor(0.3f);
            Assert.IsFalse(GameObservers.BusyShown);
            notice = OpenMessage;
            Assert.IsNotNull(notice, "the log-in's message");
            Assert.AreEqual(LocalizedText.Get(TextId.SocialLogInFailed), notice.messageLabel.text);
            Assert.AreEqual(1, TestAds.AnalyticsRecord().Count(e => e.StartsWith("event " + ChallengesScreen.LogInEvent, StringComparison.Ordinal)));
            Assert.AreEqual(0, Requests("GET", ListPath));

            // The rivals need no log-in.
            server.QueueAnswer("GET", ListPath, ListAnswer(ChallengeJson("ch-a", "a", 0)));
            screen.Show(ChallengeCategory.Second);
            Clock.WaitUntil(() => loaded == 1, 2000, "the list load");
            Assert.IsFalse(screen.logInButton.activeSelf);
        }

        Challenge Against(string opponent, int status, ChallengeCategory category)
        {
            return new Challenge("ch-" + opponent, (ChallengeStatus)status, new ChallengeOpponent(Opponent(opponent), opponent, 0), null, category);
        }

        [Test]
        public void ActionResultsAddUpdateAndRemoveEntriesAndThePlaceholderFollows()
        {
            ShowRivals();
            CollectionAssert.AreEqual(new[] { LocalizedText.Get(TextId.ChallengesEmpty) + " -6" }, Listed());

            // A sent challenge joins and the placeholder goes.
            screen.OnActionResult(Against("a", -1, ChallengeCategory.Second), DownloadResult.Success, 6);
            Clock.RunFor(0.2f);
            CollectionAssert.AreEqual(new[] { "a -1" }, Listed());
            // Another category's answer changes nothing.
            screen.OnActionResult(Against("f", -1, ChallengeCategory.First), DownloadResult.Success, 6);
            // A renewed challenge takes its entry's place.
            screen.OnActionResult(Against("a", 0, ChallengeCategory.Second), DownloadResult.Success, 1);
            Clock.RunFor(0.2f);
            CollectionAssert.AreEqual(new[] { "a 0" }, Listed());
            // A retryable failure of a removal keeps the entry, shows the server's message and starts no fight.
            int flow = GameFlow.State;
            screen.OnActionResult(Against("a", 0, ChallengeCategory.Second), DownloadResult.ServiceUnavailable, 3);
            Clock.RunFor(0.3f);
            CollectionAssert.AreEqual(new[] { "a 0" }, Listed());
            Assert.AreEqual(flow, GameFlow.State);
            MessagePopup error = OpenMessage;
            Assert.IsNotNull(error, "the server's message");
            Assert.AreEqual(LocalizedText.Get(DownloadResult.ServiceUnavailable.MessageTextId), error.messageLabel.text);
            menus.Popups.CloseAll();
            error.Hide();
            Clock.RunFor(0.3f);
            // No challenge: nothing.
            screen.OnActionResult(null, DownloadResult.Success, 2);
            CollectionAssert.AreEqual(new[] { "a 0" }, Listed());
            // Removed: the placeholder is back.
            screen.OnActionResult(Against("a", 0, ChallengeCategory.Second), DownloadResult.Success, 2);
            Clock.RunFor(0.2f);
            CollectionAssert.AreEqual(new[] { LocalizedText.Get(TextId.ChallengesEmpty) + " -6" }, Listed());

            // A poll: quiet on failure, its challenge listed on success, the placeholder gone.
            screen.OnActionResult(null, DownloadResult.ServiceUnavailable, 7);
            screen.OnActionResult(Against("p", 3, ChallengeCategory.Second), DownloadResult.Success, 7);
            Clock.RunFor(0.2f);
            CollectionAssert.AreEqual(new[] { "p 3" }, Listed());
            screen.OnActionResult(Against("p", 4, ChallengeCategory.Second), DownloadResult.Success, 7);
            Clock.RunFor(0.2f);
            CollectionAssert.AreEqual(new[] { "p 4" }, Listed(), "updated in place");
            Assert.IsNull(OpenMessage);
            Assert.IsFalse(GameObservers.BusyShown);
        }

        [Test]
        public void UpdatePlaceholderAddsOneToAnEmptyListAndTakesItAwayWhenAnEntryCame()
        {
            ShowRivals(ChallengeJson("ch-a", "a", 0));
            screen.UpdatePlaceholder();
            Assert.AreEqual(1, screen.Items.Count, "a listed challenge: no placeholder");
            screen.Items.Clear();
            screen.UpdatePlaceholder();
            screen.UpdatePlaceholder();
            Assert.AreEqual(1, screen.Items.Count, "one placeholder");
            screen.Items.Add(new Entry(Against("b", 0, ChallengeCategory.Second), screen.adapter));
            screen.UpdatePlaceholder();
            Clock.RunFor(0.2f);
            CollectionAssert.AreEqual(new[] { "b 0" }, Listed());
        }

        // The list's three pull callbacks as the list calls them while the player pulls, lets go and the
        // header settles (a pull by finger is the list's own fixture's).
        [Test]
        public void ThePullCallbacksTurnTheArrowShowTheSpinnerAndReloadTheList()
        {
            ShowRivals(ChallengeJson("ch-a", "a", 0), ChallengeJson("ch-b", "b", 2));
            RecyclingList list = screen.listView;
            Assert.AreSame(screen.refreshHeader.gameObject, list.HeaderTemplate, "the parked header is the list's template");
            ChallengeListHeader header = screen.refreshHeader;
            header.spinner.SetActive(true);
            list.OnPullDistance(30);
            Assert.IsTrue(header.arrow.activeSelf, "the arrow while pulling");
            Assert.IsFalse(header.spinner.activeSelf);
            Clock.RunFor(0.3f);
            Assert.AreEqual(180f, header.arrow.transform.localEulerAngles.z, 0.5f, "turned while not pulled past the header");
            list.OnPullDistance(0);
            Clock.RunFor(0.3f);
            float z = header.arrow.transform.localEulerAngles.z;
            Assert.IsTrue(z < 0.5f || z > 359.5f, "back within 0.1 s: " + z);

            // Let go: the spinner, and the list loads again without emptying first.
            list.OnRefreshRequested();
            Assert.IsFalse(header.arrow.activeSelf);
            Assert.IsTrue(header.spinner.activeSelf);
            Assert.AreEqual(2, screen.Items.Count, "kept while reloading");
            Clock.WaitUntil(() => loaded == 2, 2000, "the reload");
            list.OnHeaderSettled();
            Assert.IsFalse(header.arrow.activeSelf);
            Assert.AreEqual(180f, header.arrow.transform.localEulerAngles.z, 0.5f);
            Assert.IsFalse(GameObservers.BusyShown, "the list came before the header settled: no indicator left up");
            Clock.RunFor(0.3f);
            CollectionAssert.AreEquivalent(new[] { "a 0", "b 2" }, Listed());

            // A reload still waiting for the server when the header settles shows the indicator until the answer.
            ChallengeManager.DefaultManager.ClearChallenges();
            StandInGate gate = new StandInGate();
            server.QueueAnswer("GET", ListPath, new StandInAnswer { Body = ListAnswer(ChallengeJson("ch-a", "a", 0)).Body, Gate = gate });
            int asked = Requests("GET", ListPath);
            list.OnRefreshRequested();
            Clock.WaitUntil(() => Requests("GET", ListPath) == asked + 1, 2000, "the held list request");
            list.OnHeaderSettled();
            Assert.IsTrue(GameObservers.BusyShown, "the indicator while the server works");
            gate.Open();
            Clock.WaitUntil(() => loaded == 3, 2000, "the answer");
            Assert.IsFalse(GameObservers.BusyShown);
            Clock.RunFor(0.3f);
            CollectionAssert.AreEqual(new[] { "a 0" }, Listed());
        }
    }
}
