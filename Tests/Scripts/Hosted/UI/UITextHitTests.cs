using System.Collections.Generic;
using NerraEngine;
using NUnit.Framework;

namespace Nerra.Tests.Scripts.Hosted.UI
{
    // Labels of the test font ('a' 10 wide, lines of 16) with a top-left pivot at the origin.
    [TestFixture]
    public class UITextHitTests : TextLayoutFixture
    {
        readonly List<NerraEngine.Object> made = new List<NerraEngine.Object>();

        [TearDown]
        public void Drop()
        {
            foreach (NerraEngine.Object o in made)
            {
                if (o != null)
                    NerraEngine.Object.DestroyImmediate(o);
            }
            made.Clear();
        }

        UITextWidget Label(string text, bool withFont)
        {
            GameObject go = new GameObject("label");
            made.Add(go);
            UITextWidget label = go.AddComponent<UITextWidget>();
            label.pivot = UIPivot.TopLeft;
            label.SetSize(300, 100);
            label.overflowMode = UITextWidget.OverflowMode.Clamp;
            if (withFont)
                label.SetFontAsset(test.font);
            label.SetText(text);
            return label;
        }

        static void ScratchEmpty(string what)
        {
            Assert.AreEqual(0, UITextWidget.scratchPositions.size, what);
            Assert.AreEqual(0, UITextWidget.scratchIndices.size, what);
        }

        [Test]
        public void IndexQueriesFindTheCharacterAtAPointAndEmptyTheirLists()
        {
            Assert.AreEqual(0, Label("aaa", false).GetCharacterIndexAtPosition(new Vector2(15, -8), true), "no font");
            Assert.AreEqual(0, Label("", true).GetCharacterIndexAtPosition(new Vector2(15, -8), true), "no text");
            UITextWidget label = Label("aaa\naaa", true);
            Assert.AreEqual(1, label.GetCharacterIndexAtPosition(new Vector2(15, -8), true), "inside the second a");
            ScratchEmpty("precise");
            Assert.AreEqual(5, label.GetCharacterIndexAtPosition(new Vector2(15, -24), true), "second line");
            Assert.AreEqual(2, label.GetCharacterIndexAtPosition(new Vector2(19, -8), false), "nearest caret stop");
            ScratchEmpty("approximate");
            label.transform.position = new Vector3(100, 0, 0);
            Assert.AreEqual(1, label.GetCharacterIndexAtPosition(new Vector3(115, -8, 3), true), "a world point");
        }

        [Test]
        public void WordsAndLinksAreReadFromTheSourceText()
        {
            UITextWidget label = Label("hello big, [b]world[/b]", true);
            object[][] words =
            {
                new object[] { 0, "hello" }, new object[] { 4, "hello" }, new object[] { 7, "big" },
                new object[] { 13, "world" }, new object[] { -1, null }, new object[] { 23, null },
                new object[] { 99, null },
            };
            foreach (object[] w in words)
                Assert.AreEqual(w[1], label.GetWordAtCharacterIndex((int)w[0]), "word at " + w[0]);

            // The tag opens at 4, the address runs 9..16, the closing tag starts at 26; 34 and 36 lie after it, 37
            // is within six characters of the end.
            UITextWidget link = Label("see [url=http://x]the link[/url] after that", true);
            object[][] links =
            {
                new object[] { 4, "http://x" }, new object[] { 20, "http://x" }, new object[] { 26, "http://x" },
                new object[] { 2, null }, new object[] { 34, null }, new object[] { 36, null },
                new object[] { -1, null }, new object[] { 37, null },
            };
            foreach (object[] l in links)
                Assert.AreEqual(l[1], link.GetUrlAtCharacterIndex((int)l[0]), "link at " + l[0]);
        }

        [Test]
        public void NavigationKeysMoveTheCaretOrJumpToAnEnd()
        {
            UITextWidget label = Label("aaa\naaa", true);
            object[][] keys =
            {
                new object[] { 1, KeyCode.UpArrow, 0 }, new object[] { 1, KeyCode.DownArrow, 5 },
                new object[] { 5, KeyCode.UpArrow, 1 }, new object[] { 5, KeyCode.DownArrow, 7 },
                new object[] { 5, KeyCode.End, 7 }, new object[] { 1, KeyCode.End, 3 },
                new object[] { 5, KeyCode.Home, 4 }, new object[] { 0, KeyCode.Home, 0 },
                new object[] { 2, KeyCode.A, 2 },
            };
            foreach (object[] k in keys)
            {
                Assert.AreEqual(k[2], label.GetCharacterIndex((int)k[0], (KeyCode)k[1]), k[1] + " from " + k[0]);
                ScratchEmpty(k[1].ToString());
            }
            Assert.AreEqual(4, Label("", false).GetCharacterIndex(4, KeyCode.UpArrow), "no font: unchanged");
            Assert.AreEqual(0, Label("", true).GetCharacterIndex(4, KeyCode.UpArrow), "no text: 0");
        }
    }
}
