using System;
using System.Collections.Generic;
using Nerra.Tests.Host;
using Nerra.Tests.Scripts.Hosted.Harness;
using NerraEngine;
using NUnit.Framework;
using Clock = Nerra.Tests.Scripts.Hosted.Harness.GameClock;

namespace Nerra.Tests.Scripts.Hosted.GameContent
{
    // The challenge row and the confirm prompt of ChallengeRows.prefab inside its scroll list, touched by a
    // finger on the shell's surface.
    [TestFixture]
    public class ChallengeListItemTests
    {
        readonly List<NerraEngine.Object> made = new List<NerraEngine.Object>();
        readonly List<Camera> hidden = new List<Camera>();
        readonly List<string> heard = new List<string>();
        GameObject root;
        ChallengeListItem row;
        ConfirmPrompt prompt;
        UIScrollArea area;
        int dragsBegun;

        [SetUp]
        public void MakeRows()
        {
            ShellSurface.Use();
            TestInput.Reset();
            foreach (Camera camera in UITools.FindAllOfType<Camera>())
            {
                if (camera.enabled)
                {
                    camera.enabled = false;
                    hidden.Add(camera);
                }
            }
            root = TestPrefabs.Instantiate("ChallengeRows.prefab", "ChallengeRows", 11);
            made.Add(root);
            Transform list = root.transform.Find("List");
            UIPanel panel = list.GetComponent<UIPanel>();
            panel.clipping = UIPanel.PanelClipping.SoftEdges;
            panel.clipSoftness = Vector2.zero;
            panel.clipRegion = new Vector4(0, 0, 600, 600);
            area = list.GetComponent<UIScrollArea>();
            area.axes = UIScrollArea.Movement.Vertical;
            area.onDragBegan = () => ++dragsBegun;
            row = list.Find("Row").GetComponent<ChallengeListItem>();
            prompt = list.Find("Prompt").GetComponent<ConfirmPrompt>();
            // Here before the row's start-up, which adds its own.
            UIInputHooks.FindOrAdd(Part("Row/Button")).onSignal2 = go => heard.Add("earlier click");
            row.onStatusClicked = (challenge, code) => heard.Add(challenge.Id + " " + code);
            GameTouches.ReleaseAll();
            UICamera.touchPointers.Clear();
            Clock.Settle();
            Clock.RunFor(0.25f);
        }

        [TearDown]
        public void DropRows()
        {
            GameTouches.ReleaseAll();
            UICamera.touchPointers.Clear();
            for (int i = made.Count - 1; i >= 0; --i)
            {
                if (made[i] != null)
                    NerraEngine.Object.DestroyImmediate(made[i]);
            }
            made.Clear();
            foreach (Camera camera in hidden)
            {
                if (camera != null)
                    camera.enabled = true;
            }
            hidden.Clear();
            heard.Clear();
            dragsBegun = 0;
            ShellSurface.Restore();
        }

        GameObject Part(string path)
        {
            return root.transform.Find("List/" + path).gameObject;
        }

        static Challenge Make(int status)
        {
            List<ChallengeEntry> entries = new List<ChallengeEntry> { new ChallengeEntry(1, 2, true) };
            return new Challenge("c" + status, (ChallengeStatus)status, new ChallengeOpponent("opponent-7", "Mia", 3),
                entries, null);
        }

        [Test]
        public void ShowTakesTheStatusStyleTheOpponentsNameAndPicture()
        {
            for (int status = -5; status <= 6; ++status)
            {
                string what = "status " + status;
                Challenge challenge = Make(status);
                row.Show(challenge);
                ChallengeStatusStyle style = ChallengeStatusStyles.GetStyle(status, string.Empty);
                Assert.AreSame(challenge, row.challenge, what);
                Assert.AreEqual("MIA", Part("Row/Name").GetComponent<UITextWidget>().text, what);
                UITextWidget label = Part("Row/Status").GetComponent<UITextWidget>();
                Assert.AreEqual(style.message ?? string.Empty, label.text, what);
                Assert.AreEqual(style.labelStyle, label.styleId, what);
                GameObject button = Part("Row/Button");
                Assert.AreEqual(style.buttonEnabled, button.collider.enabled, what);
                SpriteSwapButton swap = button.GetComponent<SpriteSwapButton>();
                Assert.AreEqual(style.buttonNormalSprite, swap.GetNormalSprite(), what);
                Assert.AreEqual(style.buttonPressedSprite, swap.GetPressedSprite(), what);
                Assert.AreEqual(style.buttonNormalSprite ?? string.Empty, button.GetComponent<UISpriteWidget>().spriteName, what);
                Assert.AreSame(challenge.Participant.GetAvatar(), Part("Row/Avatar").GetComponent<UITextureWidget>().mainTexture, what);
            }
            Assert.IsNotNull(Part("Row/Avatar").GetComponent<UITextureWidget>().mainTexture, "the stock picture");
        }

        [Test]
        public void AClickReportsTheActionOfTheStatus()
        {
            // status, action code (-1: no call)
            int[][] table =
            {
                new[] { -5, -1 }, new[] { -4, 0 }, new[] { -3, 6 }, new[] { -2, 1 }, new[] { -1, 1 }, new[] { 0, 1 },
                new[] { 1, -1 }, new[] { 2, 0 }, new[] { 3, -1 }, new[] { 4, 5 }, new[] { 5, 4 }, new[] { 6, -1 },
            };
            GameTouches.Tap(Part("Row/Button"));
            CollectionAssert.AreEqual(new[] { "earlier click" }, heard, "a row showing nothing yet");
            foreach (int[] entry in table)
            {
                int status = entry[0];
                string what = "status " + status;
                row.Show(Make(status));
                heard.Clear();
                GameTouches.Tap(Part("Row/Button"));
                Clock.RunFor(0.5f);
                List<string> expected = new List<string>();
                if (Part("Row/Button").collider.enabled)
                {
                    expected.Add("earlier click");
                    if (entry[1] >= 0)
                        expected.Add("c" + status + " " + entry[1]);
                }
                CollectionAssert.AreEqual(expected, heard, what + " by a tap");
                // A status whose button takes no touches still maps when clicked.
                heard.Clear();
                row.OnButtonClicked(Part("Row/Button"));
                CollectionAssert.AreEqual(entry[1] >= 0 ? new[] { "c" + status + " " + entry[1] } : new string[0], heard, what);
            }
            row.onStatusClicked = null;
            row.Show(Make(2));
            row.OnButtonClicked(Part("Row/Button"));
        }

        [Test]
        public void AnAttachedRowAndItsButtonScrollTheListOnceADrag()
        {
            row.Show(Make(0));
            List<string> presses = new List<string>();
            UIInputHooks own = UIInputHooks.FindOrAdd(Part("Row"));
            own.onPressed = (go, pressed) => presses.Add("row " + pressed);
            own.onDragDelta = (go, delta) => presses.Add("stale drag");
            row.AttachToScrollView(area);
            Transform list = area.transform;
            foreach (string path in new[] { "Row", "Row/Button" })
            {
                int begun = dragsBegun;
                GameTouches.Press(Part(path));
                // The press stops the list and rounds its position.
                float y = list.localPosition.y;
                GameTouches.MoveBy(0, 60);
                GameTouches.MoveBy(0, 30);
                Assert.AreEqual(begun + 1, dragsBegun, path);
                // The camera holds the first 40 pixels back; the list then follows the finger.
                Assert.AreEqual(y + 30, list.localPosition.y, 1e-3f, path);
                GameTouches.Release();
                Clock.RunFor(1.0f);
            }
            CollectionAssert.AreEqual(new[] { "row True", "row False" }, presses, "the press joins, the drag replaces");
            CollectionAssert.DoesNotContain(heard, "c0 1", "a drag is no click");
        }

        [Test]
        public void ThePromptWaitsThreeSecondsForItsSecondButton()
        {
            Transform list = area.transform;
            UIWidget bar = Part("Prompt/Fill").GetComponent<UIWidget>();
            List<GameObject> chosen = new List<GameObject>();
            UIInputHooks.FindOrAdd(Part("Prompt/First")).onSignal2 = go => heard.Add("earlier click");
            prompt.Open(area, go => chosen.Add(go));
            Assert.AreEqual(300, prompt.fullWidth);
            Assert.AreEqual(ConfirmPrompt.TitleText, Part("Prompt/Title").GetComponent<UITextWidget>().text);

            // A drag on the first button scrolls the list and chooses nothing.
            GameTouches.Press(Part("Prompt/First"));
            float y = list.localPosition.y;
            GameTouches.MoveBy(0, 60);
            GameTouches.MoveBy(0, 30);
            Assert.AreEqual(1, dragsBegun);
            Assert.AreEqual(y + 30, list.localPosition.y, 1e-3f);
            GameTouches.Release();
            Clock.RunFor(1.0f);
            CollectionAssert.IsEmpty(chosen);
            Assert.IsNull(prompt.pendingAction);

            GameTouches.Tap(Part("Prompt/First"));
            CollectionAssert.AreEqual(new[] { Part("Prompt/First") }, chosen);
            CollectionAssert.IsEmpty(heard, "the prompt's click replaced the earlier one");
            Assert.IsFalse(Part("Prompt/First").activeSelf);
            Assert.IsTrue(Part("Prompt/Waiting").activeSelf);
            Assert.IsFalse(Part("Prompt/Second").activeSelf);
            Assert.IsNotNull(prompt.pendingAction);

            Clock.RunFor(1.0f);
            Assert.Greater(prompt.elapsed, 0.9f);
            Assert.Less(prompt.elapsed, 1.2f);
            Assert.AreEqual((int)(300 * prompt.elapsed / 3.0f), bar.width, "the bar grows with the wait");
            Assert.IsTrue(Part("Prompt/Waiting").activeSelf);

            // Exactly three seconds: full, still waiting.
            prompt.startTime = Time.time - 3.0f;
            prompt.RunPending();
            Assert.AreEqual(3.0f, prompt.elapsed);
            Assert.AreEqual(300, bar.width);
            Assert.IsFalse(Part("Prompt/Second").activeSelf);
            Assert.IsNotNull(prompt.pendingAction);

            // The first tick after: done, the bar a little past full.
            Clock.Step();
            Assert.Greater(prompt.elapsed, 3.0f);
            Assert.IsTrue(Part("Prompt/Second").activeSelf);
            Assert.IsFalse(Part("Prompt/Waiting").activeSelf);
            Assert.IsNull(prompt.pendingAction);
            Assert.AreEqual((int)(300 * prompt.elapsed / 3.0f), bar.width);
            Assert.GreaterOrEqual(bar.width, 300);

            Clock.Step();
            GameTouches.Tap(Part("Prompt/Second"));
            Assert.AreEqual(1, chosen.Count, "the second button chooses nothing");
            Assert.IsNull(prompt.pendingAction);

            prompt.Reset();
            Assert.IsTrue(Part("Prompt/First").activeSelf);
            Assert.IsFalse(Part("Prompt/Second").activeSelf);
            Assert.IsFalse(Part("Prompt/Waiting").activeSelf);
        }

        [Test]
        public void APromptWithoutAListenerForwardsNothing()
        {
            UIInputHooks first = UIInputHooks.FindOrAdd(Part("Prompt/First"));
            first.onDragDelta = null;
            first.onPressed = null;
            prompt.Open(null, null);
            Assert.IsNull(first.onDragDelta);
            Assert.IsNull(first.onPressed);
            GameTouches.Tap(Part("Prompt/First"));
            Assert.IsTrue(Part("Prompt/Waiting").activeSelf, "no chosen callback is needed");
        }
    }
}
