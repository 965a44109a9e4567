using System;
using System.Collections.Generic;
using Nerra.Tests.Scripts.Hosted.Harness;
using NerraEngine;
using NUnit.Framework;
using Clock = Nerra.Tests.Scripts.Hosted.Harness.GameClock;

namespace Nerra.Tests.Scripts.Hosted.Menus
{
    // The score widget of ScoreWidget.prefab laid out for challenges of a few wins a side, run by the game's
    // frames at the fixed frame time.
    [TestFixture]
    public class ChallengeScoreWidgetTests
    {
        GameObject root;
        ChallengeScoreWidget widget;

        [SetUp]
        public void MakeWidget()
        {
            root = TestPrefabs.Instantiate("ScoreWidget.prefab", "ScoreWidget", 11);
            widget = root.GetComponent<ChallengeScoreWidget>();
            Clock.Settle();
        }

        [TearDown]
        public void DropWidget()
        {
            GameSpeedManager.SetPaused(false);
            if (root != null)
                NerraEngine.Object.DestroyImmediate(root);
            Clock.Step();
        }

        static Challenge Make(int firstWins, int secondWins, int status)
        {
            List<ChallengeEntry> entries = new List<ChallengeEntry>();
            for (int i = 0; i < firstWins; ++i)
                entries.Add(new ChallengeEntry(1, 2, true));
            for (int i = 0; i < secondWins; ++i)
                entries.Add(new ChallengeEntry(2, 1, false));
            return new Challenge("score", (ChallengeStatus)status, null, entries, null);
        }

        UISpriteWidget Pip(string name)
        {
            return root.transform.Find(name).GetComponent<UISpriteWidget>();
        }

        string Row(string side)
        {
            string[] names = new string[3];
            for (int i = 0; i < 3; ++i)
                names[i] = Pip(side + (i + 1)).spriteName;
            return string.Join(" ", names);
        }

        static string Vertical(UIElement e)
        {
            return e.anchorBottom.pixelOffset + "/" + e.anchorTop.pixelOffset;
        }

        [Test]
        public void InitializeSetsTheTitle()
        {
            widget.Initialize();
            Assert.AreEqual(LocalizedText.Get(TextId.ChallengeScoreTitle), root.transform.Find("Title").GetComponent<UITextWidget>().text);
            Assert.IsFalse(string.IsNullOrEmpty(LocalizedText.Get((TextId)227)));
        }

        [Test]
        public void TheOuterOffsetsGrowByASixthOfTheExtraWidth()
        {
            // width, outer offset, warned
            object[][] cases = { new object[] { 250, 30, false }, new object[] { 310, 40, false }, new object[] { 200, 22, true } };
            foreach (object[] c in cases)
            {
                int width = (int)c[0];
                int outer = (int)c[1];
                LogLines log = LogLines.Begin();
                widget.Layout(Make(1, 1, 0), width, false, false);
                Assert.AreEqual((bool)c[2], log.Any(ChallengeScoreWidget.NarrowWidthWarning + width), "width " + width);
                Assert.AreEqual(width, root.GetComponent<UIWidget>().width);
                foreach (string name in new[] { "A1", "A2", "A3" })
                {
                    Assert.AreEqual(-outer, Pip(name).anchorLeft.pixelOffset, name + " at " + width);
                    Assert.AreEqual(0, Pip(name).anchorRight.pixelOffset, name + " at " + width);
                }
                foreach (string name in new[] { "B1", "B2", "B3" })
                {
                    Assert.AreEqual(0, Pip(name).anchorLeft.pixelOffset, name + " at " + width);
                    Assert.AreEqual(outer, Pip(name).anchorRight.pixelOffset, name + " at " + width);
                }
            }
        }

        [Test]
        public void AMirroredWidgetKeepsItsTitleReadable()
        {
            Transform title = root.transform.Find("Title");
            widget.Layout(Make(0, 0, 0), 250, true, false);
            Assert.AreEqual(new Vector3(-1, 1, 1), root.transform.localScale);
            Assert.AreEqual(new Vector3(-1, 1, 1), title.localScale);
            Assert.AreEqual(1.0f, title.lossyScale.x, 1e-6f);
            widget.Layout(Make(0, 0, 0), 250, false, false);
            Assert.AreEqual(Vector3.one, root.transform.localScale);
            Assert.AreEqual(Vector3.one, title.localScale);
        }

        [Test]
        public void PipsFillPerWinAndAFullFirstRowShowsTheWonSprite()
        {
            UISpriteWidget result = Pip("Result");
            result.enabled = false;
            widget.Layout(Make(3, 2, 0), 250, false, false);
            Assert.IsTrue(result.enabled);
            Assert.AreEqual(ChallengeScoreWidget.WonSprite, result.spriteName);
            Assert.AreEqual("PipFilled PipFilled PipFilled", Row("A"));
            Assert.AreEqual("PipFilled PipFilled PipEmpty", Row("B"));
            widget.Layout(Make(1, 0, 0), 250, false, false);
            Assert.AreEqual(ChallengeScoreWidget.NotWonSprite, result.spriteName);
            Assert.AreEqual("PipFilled PipEmpty PipEmpty", Row("A"));
            Assert.AreEqual("PipEmpty PipEmpty PipEmpty", Row("B"));
        }

        [Test]
        public void StateFiveShowsTheMarkerInPlaceOfTheSecondRow()
        {
            UIElement marker = root.transform.Find("Marker").GetComponent<UIElement>();
            foreach (bool compact in new[] { false, true })
            {
                widget.Layout(Make(1, 2, 5), 310, false, compact);
                Assert.IsTrue(marker.gameObject.activeSelf);
                Assert.AreEqual(-100 - 30, marker.anchorLeft.pixelOffset);
                Assert.AreEqual(compact ? "-18/12" : "-15/15", Vertical(marker));
                foreach (string name in new[] { "B1", "B2", "B3" })
                    Assert.IsFalse(Pip(name).gameObject.activeSelf, name);
                foreach (string name in new[] { "A1", "A2", "A3" })
                    Assert.IsTrue(Pip(name).gameObject.activeSelf, name);
            }
            widget.Layout(Make(1, 2, 4), 310, false, false);
            Assert.IsFalse(marker.gameObject.activeSelf);
            Assert.IsTrue(Pip("B1").gameObject.activeSelf && Pip("B2").gameObject.activeSelf && Pip("B3").gameObject.activeSelf);
            Assert.AreEqual("PipFilled PipFilled PipEmpty", Row("B"));
        }

        [Test]
        public void ACompactRowLowersItsFirstEmptyPip()
        {
            // first wins, second wins, compact, then the rows' pips' bottom/top offsets
            object[][] cases =
            {
                new object[] { 1, 0, true, "-15/15 -18/12 -15/15", "-18/12 -15/15 -15/15" },
                new object[] { 3, 2, true, "-15/15 -15/15 -15/15", "-15/15 -15/15 -18/12" },
                new object[] { 1, 0, false, "-15/15 -15/15 -15/15", "-15/15 -15/15 -15/15" },
            };
            foreach (object[] c in cases)
            {
                widget.Layout(Make((int)c[0], (int)c[1], 0), 250, false, (bool)c[2]);
                string what = c[0] + ":" + c[1] + (((bool)c[2]) ? " compact" : "");
                Assert.AreEqual(c[3], Vertical(Pip("A1")) + " " + Vertical(Pip("A2")) + " " + Vertical(Pip("A3")), what);
                Assert.AreEqual(c[4], Vertical(Pip("B1")) + " " + Vertical(Pip("B2")) + " " + Vertical(Pip("B3")), what);
            }
        }

        [Test]
        public void ARevealPopsTheViewersNextPipInFromDoubleSize()
        {
            foreach (bool first in new[] { true, false })
            {
                Challenge challenge = Make(1, 2, 0);
                challenge.ViewerIsFirstSide = first;
                int done = 0;
                widget.ShowChallenge(challenge, 250, () => ++done);
                Assert.AreEqual(new Vector3(-1, 1, 1), root.transform.localScale, "mirrored");
                UIWidget copy = widget.highlight;
                Assert.IsNotNull(copy);
                Transform pip = root.transform.Find(first ? "A2" : "B3");
                Assert.AreSame(pip, copy.transform.parent, "the pip after the viewer's wins");
                Assert.AreEqual(ChallengeScoreWidget.FilledPipSprite, ((UISpriteWidget)copy).spriteName);
                Assert.AreEqual(ChallengeScoreWidget.EmptyPipSprite, pip.GetComponent<UISpriteWidget>().spriteName);
                Assert.AreEqual(2, copy.depth);
                Assert.AreEqual(Vector3.zero, copy.transform.localPosition);
                Assert.IsNull(copy.anchorLeft.targetTransform);
                Assert.AreEqual(0.0f, copy.alpha);
                Assert.AreEqual(new Vector3(2, 2, 1), copy.transform.localScale);

                float lastAlpha = 0;
                for (int i = 0; i < 6; ++i)
                {
                    Clock.Step();
                    float a = copy.alpha;
                    Assert.Greater(a, lastAlpha, "frame " + i);
                    Assert.AreEqual(2.0f - a, copy.transform.localScale.x, 1e-5f, "frame " + i);
                    Assert.AreEqual(copy.transform.localScale.x, copy.transform.localScale.y, "frame " + i);
                    lastAlpha = a;
                }
                // Paused game time holds the reveal.
                GameSpeedManager.SetPaused(true);
                Clock.RunFor(0.5f);
                Assert.AreEqual(lastAlpha, copy.alpha);
                Assert.AreEqual(0, done);
                GameSpeedManager.SetPaused(false);
                Clock.RunUntil(() => done > 0, 40, "the reveal's end");
                Assert.AreEqual(Vector3.one, copy.transform.localScale);
                Assert.AreEqual(1.0f, copy.alpha);
                Clock.RunFor(0.25f);
                Assert.AreEqual(1, done);
            }
        }

        [Test]
        public void AFullRowHasNothingToRevealAndHideDropsTheCopy()
        {
            int done = 0;
            widget.ShowChallenge(Make(3, 0, 0), 250, () => ++done);
            Assert.AreEqual(1, done, "at once");
            Assert.IsNull(widget.highlight);

            Challenge challenge = Make(0, 3, 0);
            challenge.ViewerIsFirstSide = true;
            widget.ShowChallenge(challenge, 250, () => ++done);
            GameObject copy = widget.highlight.gameObject;
            Clock.Step();
            widget.Hide();
            Assert.IsFalse(root.activeSelf);
            Clock.Step();
            Assert.IsTrue(copy == null, "destroyed");
            Assert.IsNull(widget.highlight);
            widget.Show();
            Clock.RunFor(1.5f);
            Assert.AreEqual(1, done, "the dropped reveal ends without its callback");
        }
    }
}
