using System;
using System.Collections.Generic;
using System.Linq;
using Nerra.Tests.Host;
using Nerra.Tests.Scripts.Hosted.Harness;
using Nerra.Tests.Scripts.Hosted.UI;
using Nerra.Tools.GameServer;
using NerraEngine;
using NUnit.Framework;
using Clock = Nerra.Tests.Scripts.Hosted.Harness.GameClock;

namespace Nerra.Tests.Scripts.Hosted.Menus
{
    // The user search screen of UserSearchScreen.prefab over the game's menus (the busy overlay is the loading
    // indicator): its field tapped by a finger, names typed on the shell's keyboard and submitted with its Done
    // key, searches answered by the game-server stand-in. The field's label prints with a font of 'a' 10, 'b' 12
    // (10 after 'a'), 'c' 11; the rows' names with digits only, so printed markup shows in their width.
    // A host of its own: the service object and the main-thread queue live on.
    [TestFixture]
    [Category("OwnHost")]
    public class UserSearchScreenTests : GameMenusFixture
    {
        const string SearchPath = "/" + DataParser.UserSearchSegment;
        const string MarkedName = "[ff0000]Eve[-]";

        GameIsolation isolation;
        HarnessServer harness;
        GameServerStandIn server;
        GameObject root;
        UserSearchScreen screen;
        TestBitmapFont letters;
        CounterFont digits;
        readonly List<string> heard = new List<string>();

        [SetUp]
        public void AScreen()
        {
            Time.timeScale = 1;
            isolation = GameIsolation.Begin();
            harness = new HarnessServer();
            server = harness.Server;
            server.DefaultAnswer = StandInAnswer.Failure(500, "");
            letters = new TestBitmapFont();
            digits = new CounterFont();
            heard.Clear();
            root = TestPrefabs.Instantiate("UserSearchScreen.prefab", "UserSearchScreenTest", 11);
            GameObject list = root.transform.Find("Screen/List").gameObject;
            UIPanel panel = list.GetComponent<UIPanel>();
            panel.clipping = UIPanel.PanelClipping.SoftEdges;
            panel.clipSoftness = Vector2.zero;
            panel.clipRegion = new Vector4(0, -150, 600, 300);
            list.GetComponent<UIScrollArea>().axes = UIScrollArea.Movement.Vertical;
            GameObject row = root.transform.Find("Screen/Row").gameObject;
            row.SetActive(false);
            screen = root.transform.Find("Screen").GetComponent<UserSearchScreen>();
            foreach (UITextWidget label in new[] { screen.inputLabel, screen.statusLabel })
            {
                label.SetFontAsset(letters.font);
                label.SetFontSize(16);
                label.SetPivot(UIPivot.Left);
            }
            UITextWidget name = row.transform.Find("RowName").GetComponent<UITextWidget>();
            name.SetFontAsset(digits.font);
            name.SetFontSize(CounterFont.Size);
            name.SetPivot(UIPivot.Left);
            screen.onRowAction = (user, action) => heard.Add(user.UserId + " " + action);
            // A validator of the field's own, refusing 'x': the screen's lower-casing follows it.
            screen.nameInput.onValidate = (text, position, ch) => ch == 'x' ? (char)0 : ch;
            screen.Initialize();
            screen.Show();
            GameTouches.ReleaseAll();
            Clock.RunFor(0.3f);
        }

        [TearDown]
        public void DropScreen()
        {
            GameTouches.ReleaseAll();
            UICamera.SetSelection(null, UIInputScheme.Touch);
            Clock.Step();
            TestShell.RunLoopOnce();
            if (screen != null && screen.gameObject.activeSelf)
                screen.Hide();
            UICamera.SetSelection(null, UIInputScheme.Touch);
            Clock.RunFor(1.0f);
            TestShell.RunLoopOnce();
            UITextInput.selection = null;
            menus.Popups.CloseAll();
            menus.GetOverlay().Hide();
            NerraEngine.Object.DestroyImmediate(root);
            // The blink chain queued last runs once more against the destroyed screen and ends.
            Clock.RunFor(0.6f);
            letters.Destroy();
            digits.Destroy();
            harness.Dispose();
            isolation.Dispose();
        }

        int Searches
        {
            get { return server.Lines.Count(l => l.Contains(SearchPath)); }
        }

        string[] Listed()
        {
            return screen.resultList.VisibleSlots().Select(c => ((UserRow)c.View).User.UserId).ToArray();
        }

        // A finger on the field, then the frames until the keyboard shows.
        void Focus()
        {
            GameTouches.Tap(screen.nameInput.gameObject);
            for (int i = 0; i < 6 && TestShell.KeyboardView() == null; ++i)
            {
                Clock.Step();
                TestShell.RunLoopOnce();
            }
            Assert.IsTrue(screen.nameInput.isSelected, "the tap focused the field");
            Assert.IsNotNull(TestShell.KeyboardView(), "the keyboard opened");
        }

        void Type(string text)
        {
            TestShell.KeyboardType(text);
            Clock.Step();
        }

        // The keyboard's Done key submits the field.
        void Done()
        {
            Assert.IsTrue(TestShell.KeyboardTap(0));
            Clock.Step();
            Clock.Step();
        }

        static string User(string id, string name)
        {
            return "{\"" + DataParser.PlayerReferenceKey + "\":\"" + id + "\",\"" + DataParser.PlayerTextKey + "\":\"" +
                name + "\",\"" + DataParser.ThirdValueKey + "\":3}";
        }

        [TestCase("ab", "ab")]
        [TestCase("  ab  ", "  ab  ")]
        [TestCase("", "")]
        [TestCase("  a", "  a")]
        public void ANameShorterThanThreeAfterTrimmingIsNotSearched(string typed, string stored)
        {
            // A list from an earlier search is emptied.
            screen.adapter.items = new List<ChallengeOpponent> { new ChallengeOpponent("u-9", "999", 0) };
            screen.adapter.NotifyChanged();
            Clock.Step();
            Assert.AreEqual(1, Listed().Length);
            Focus();
            Type(typed);
            Assert.AreEqual(stored, screen.nameInput.value);
            Done();
            Clock.RunFor(0.5f);
            Assert.AreEqual(0, Searches, "nothing sent");
            Assert.AreEqual(0, screen.adapter.Count());
            Assert.AreEqual(0, Listed().Length, "the list emptied");
            Assert.IsTrue(screen.statusLabel.gameObject.activeSelf, "the status line is back");
            Assert.AreEqual(LocalizedText.Get(TextId.UserSearchPrompt), screen.statusLabel.text, "it keeps its text");
            Assert.IsFalse(GameObservers.BusyShown);
        }

        [Test]
        public void ATypedNameIsStoredInLowerCaseAndSearchedOnceWhileTheIndicatorShows()
        {
            StandInGate gate = new StandInGate();
            server.QueueAnswer("GET", SearchPath + "abc", new StandInAnswer
            {
                Body = "[" + User("u-1", "12") + "," + User("u-2", MarkedName) + "]",
                Gate = gate,
            });
            Focus();
            Type("AbC");
            Assert.AreEqual("abc", screen.nameInput.value, "typed upper case is stored lower case");
            Assert.IsTrue(screen.caret.enabled, "the caret shows while typing");
            float printed = screen.inputLabel.GetPrintedSize().x;
            Assert.Greater(printed, 20f, "the label prints the value");
            Assert.AreEqual(printed, screen.caret.transform.localPosition.x, "the caret after the printed text");
            Done();
            Clock.WaitUntil(() => Searches == 1, 200, "the search");
            Assert.IsTrue(GameObservers.BusyShown, "the loading indicator while the answer is pending");
            Assert.IsFalse(screen.statusLabel.gameObject.activeSelf, "the status line hidden");
            gate.Open();
            Clock.WaitUntil(() => !GameObservers.BusyShown, 200, "the answer");
            Clock.RunFor(0.2f);
            Assert.AreEqual(1, Searches, "one search");
            CollectionAssert.AreEqual(new[] { "GET " + SearchPath + "abc" }, server.Lines.Where(l => l.Contains(SearchPath))
                .Select(l => l.Split(' ').Take(2).Aggregate((x, y) => x + " " + y)).ToArray());
            CollectionAssert.AreEqual(new[] { "u-1", "u-2" }, Listed());
            Assert.IsFalse(screen.statusLabel.gameObject.activeSelf, "users found: no status line");

            // The server's name prints as it came, brackets and all.
            UserRow marked = screen.resultList.VisibleSlots().Select(c => (UserRow)c.View).First(r => r.User.UserId == "u-2");
            Assert.IsFalse(marked.nameLabel.encodingEnabled);
            Assert.AreEqual(MarkedName.ToUpper(), marked.nameLabel.text);
            UITextWidget decoded = digits.Label(new GameObject("decoded", typeof(UIPanel)));
            decoded.SetSize(400, CounterFont.Size);
            decoded.SetText(MarkedName.ToUpper());
            Assert.AreEqual(0f, decoded.GetPrintedSize().x, "read as markup nothing of it prints with this font");
            Assert.AreEqual(4 * CounterFont.DigitAdvance(0), marked.nameLabel.GetPrintedSize().x, 0.01f,
                "the colour's four zeros print");
            NerraEngine.Object.DestroyImmediate(decoded.transform.parent != null ? decoded.transform.parent.gameObject : decoded.gameObject);

            // A tap on a row reports its action to the owner.
            GameTouches.Tap(marked.gameObject);
            Clock.RunFor(0.2f);
            CollectionAssert.AreEqual(new[] { "u-2 0" }, heard);
        }

        [Test]
        public void AnEmptyAnswerShowsTheNoUsersTextAndAValidatorOfTheFieldsOwnStillRuns()
        {
            server.QueueAnswer("GET", SearchPath + "bca", StandInAnswer.Ok("[]"));
            Focus();
            Type("BxCA");
            Assert.AreEqual("bca", screen.nameInput.value);
            Done();
            Clock.WaitUntil(() => Searches == 1 && !GameObservers.BusyShown, 200, "the answer");
            Clock.RunFor(0.2f);
            Assert.AreEqual(0, Listed().Length);
            Assert.IsTrue(screen.statusLabel.gameObject.activeSelf);
            Assert.AreEqual(LocalizedText.Get(TextId.UserSearchNoUsers), screen.statusLabel.text);
        }

        [Test]
        public void HidingClearsTheFieldTheListAndTheStatusAndTheBlinkEnds()
        {
            server.QueueAnswer("GET", SearchPath + "cab", StandInAnswer.Ok("[" + User("u-1", "1") + "]"));
            Focus();
            Type("cab");
            Done();
            Clock.WaitUntil(() => Listed().Length == 1, 200, "the answer listed");

            // Focused again: the caret blinks, one change every half second of the game's clock.
            Focus();
            screen.ResetCaret();
            List<bool> seen = new List<bool>();
            for (int i = 0; i < 40; ++i)
            {
                Clock.Step();
                seen.Add(screen.caret.enabled);
            }
            int changes = seen.Zip(seen.Skip(1), (x, y) => x != y).Count(c => c);
            Assert.That(changes, Is.InRange(3, 4), "about four changes in two seconds: " + string.Join("", seen.Select(s => s ? "1" : "0").ToArray()));

            screen.Hide();
            Assert.AreEqual("", screen.nameInput.value);
            Assert.AreEqual(0, screen.adapter.Count());
            Assert.AreEqual(LocalizedText.Get(TextId.UserSearchPrompt), screen.statusLabel.text);
            Assert.IsTrue(screen.statusLabel.gameObject.activeSelf);
            Assert.AreEqual(0f, screen.caret.transform.localPosition.x, "the caret back at the start");
            Clock.RunFor(1.0f);
            bool after = screen.caret.enabled;
            Clock.RunFor(2.0f);
            Assert.AreEqual(after, screen.caret.enabled, "no blink once the screen is inactive");
        }
    }
}
