using System.Collections.Generic;
using Nerra.Tests.Host;
using NerraEngine;
using NUnit.Framework;

namespace Nerra.Tests.Scripts.Hosted.UI
{
    [TestFixture]
    public class UITextListTests : UISceneFixture
    {
        TestBitmapFont test;

        [SetUp]
        public void MakeFont()
        {
            test = new TestBitmapFont();
        }

        [TearDown]
        public void DropFont()
        {
            test.Destroy();
        }

        // A list on a label 1000 wide and 100 high, size 18 with 2 of line spacing: 20 per line, 5 lines.
        UITextList List(TextListStyle style, UIProgressControl bar)
        {
            UITextList list = Add<UITextList>("list", null);
            UITextWidget label = Add<UITextWidget>("label", list.transform);
            label.SetFontAsset(test.font);
            label.SetFontSize(18);
            label.spacingY = 2;
            label.SetSize(1000, 100);
            list.style = style;
            list.scrollBar = bar;
            TestHost.DrivenFrameLoop(1, 0.02f);
            Assert.AreSame(label, list.textLabel, "the label found among the children");
            return list;
        }

        // Paragraph i as letters: "c" then i in base 3 with a, b, c for the digits.
        static string Text(int i)
        {
            string s = "";
            do
            {
                s = (char)('a' + i % 3) + s;
                i /= 3;
            } while (i > 0);
            return "c" + s;
        }

        static string Lines(int from, int count)
        {
            List<string> lines = new List<string>();
            for (int i = from; i < from + count; ++i)
                lines.Add(Text(i));
            return string.Join("\n", lines.ToArray());
        }

        [Test]
        public void TheHistoryKeepsFiftyAndReusesTheOldestParagraph()
        {
            UITextList list = List(TextListStyle.Text, null);
            Assert.AreEqual(50, list.paragraphHistory);
            list.Add(Text(0));
            TextListParagraph first = list.paragraphs[0];
            for (int i = 1; i < 51; ++i)
                list.Add(Text(i));
            Assert.AreEqual(50, list.paragraphs.size);
            Assert.AreSame(first, list.paragraphs[49], "the 51st paragraph reuses the first object");
            Assert.AreEqual(Text(50), first.text);
            for (int i = 51; i < 60; ++i)
                list.Add(Text(i));
            Assert.AreEqual(50, list.paragraphs.size);
            Assert.AreEqual(Text(10), list.paragraphs[0].text, "the last 50 of 60");
            Assert.AreEqual(Text(59), list.paragraphs[49].text);
            Assert.AreEqual(Lines(10, 5), list.textLabel.text, "five lines from the top");

            // No history still keeps the newest paragraph; a missing text is an empty one.
            list.paragraphHistory = 0;
            list.Clear();
            list.Add(null);
            list.Add("ab");
            Assert.AreEqual(1, list.paragraphs.size);
            Assert.AreEqual("ab", list.textLabel.text);
        }

        [Test]
        public void TheScrollValuePicksTheFirstLineAndTheBarShowsTheVisibleShare()
        {
            GameObject barObject = Make("bar", null);
            UIScrollIndicator bar = barObject.AddComponent<UIScrollIndicator>();
            // At the top, as the list starts.
            bar.value = 0;
            UITextList list = List(TextListStyle.Text, bar);
            Assert.AreEqual(20, list.lineHeight);
            list.Add(Text(0));
            Assert.AreEqual(1, bar.handleSize, "nothing hidden");
            for (int i = 1; i < 12; ++i)
                list.Add(Text(i));
            Assert.AreEqual(12, list.totalLines);
            Assert.AreEqual(7, list.scrollHeight);
            Assert.AreEqual(5f / 12, bar.handleSize, 1e-6f, "5 of 12 lines visible");
            Assert.AreEqual(Lines(0, 5), list.textLabel.text);

            // Through the bar: 0.5 x 7 = 3.5 rounds to the even 4.
            list.scrollValue = 0.5f;
            Assert.AreEqual(0.5f, bar.value, 1e-6f);
            Assert.AreEqual(0.5f, list.scrollValue, 1e-6f, "the bar's change reached the list");
            Assert.AreEqual(Lines(4, 5), list.textLabel.text);

            // The wheel: a delta of 0.05 moves one line height's share of the 7 hidden lines back.
            list.NotifyScroll(0.05f);
            Assert.AreEqual(0.5f - 0.05f * 20 / 7, list.scrollValue, 1e-5f);
            list.NotifyDrag(new Vector2(0, 1000));
            Assert.AreEqual(1, list.scrollValue, "clamped at the end");
            Assert.AreEqual(Lines(7, 5), list.textLabel.text);

            // Clear empties the view; the bar and the hidden lines follow only the next Add.
            list.Clear();
            Assert.AreEqual("", list.textLabel.text);
            Assert.AreEqual(5f / 12, bar.handleSize, 1e-6f);
            Assert.AreEqual(7, list.scrollHeight);
            list.Add("a");
            Assert.AreEqual(1, bar.handleSize);
            Assert.AreEqual(0, list.scrollHeight);
            list.NotifyScroll(1);
            Assert.AreEqual(1, list.scrollValue, "nothing hidden: the wheel is ignored");
        }

        [Test]
        public void ParagraphsWrapToTheWidthAndChatStartsAtTheEnd()
        {
            UITextList list = List(TextListStyle.Chat, null);
            Assert.AreEqual(UIPivot.BottomLeft, list.textLabel.pivot);
            Assert.AreEqual(UITextWidget.OverflowMode.Clamp, list.textLabel.overflowMode);
            Assert.AreEqual(1, list.scrollValue);
            // 35 wide: "aaaa" (40) wraps after three; a paragraph ending with a line feed adds an empty line.
            list.textLabel.SetSize(35, 100);
            TestHost.DrivenFrameLoop(1, 0.02f);
            list.Add("aaaa");
            list.Add("b\n");
            Assert.AreEqual(new[] { "aaa", "a" }, list.paragraphs[0].lines);
            Assert.AreEqual(new[] { "b", "" }, list.paragraphs[1].lines, "the empty piece kept");
            Assert.AreEqual(4, list.totalLines);
            for (int i = 0; i < 3; ++i)
                list.Add("c");
            Assert.AreEqual(7, list.totalLines);
            Assert.AreEqual(1, list.scrollValue, "the newest line stays in view");
            Assert.AreEqual("b\n\nc\nc\nc", list.textLabel.text, "the last five lines");

            // A wider label wraps again on the next frame.
            list.textLabel.SetSize(1000, 100);
            TestHost.DrivenFrameLoop(1, 0.02f);
            Assert.AreEqual(new[] { "aaaa" }, list.paragraphs[0].lines);
            Assert.AreEqual(6, list.totalLines);
        }
    }

    [TestFixture]
    public class UILocalizerTests : LocalizationFixture
    {
        [Test]
        public void TheFirstTextBecomesTheKeyAndIsReadAgainOnEnable()
        {
            ProvideCombinedTable(Combined);
            LocalizationTable.currentLanguage = "French";
            UITextWidget label = Add<UITextWidget>("label", null);
            label.SetText("Yes");
            UILocalizer localizer = label.gameObject.AddComponent<UILocalizer>();
            EndFrame();
            Assert.AreEqual("Yes", localizer.key);
            Assert.AreEqual("Oui", label.text);

            LocalizationTable.currentLanguage = "English";
            Assert.AreEqual("Oui", label.text, "nothing until enabled again");
            label.gameObject.SetActive(false);
            label.gameObject.SetActive(true);
            Assert.AreEqual("Yes", label.text);
            LocalizationTable.currentLanguage = "French";
            label.gameObject.SetActive(false);
            label.gameObject.SetActive(true);
            Assert.AreEqual("Oui", label.text, "the key kept, not the French text");
            Assert.AreEqual("Yes", localizer.key);
        }

        [Test]
        public void AFieldsLabelGetsTheDefaultTextAndASpriteItsName()
        {
            ProvideCombinedTable(Combined);
            LocalizationTable.currentLanguage = "French";
            UITextInput field = Add<UITextInput>("field", null);
            UITextWidget label = Add<UITextWidget>("label", field.transform);
            label.SetText("Hello");
            field.label = label;
            label.gameObject.AddComponent<UILocalizer>();
            EndFrame();
            Assert.AreEqual("Bonjour", field.defaultText);
            Assert.AreEqual("Bonjour", label.text, "shown while the field is empty");
            field.SetValue("typed");
            LocalizationTable.currentLanguage = "English";
            label.gameObject.SetActive(false);
            label.gameObject.SetActive(true);
            Assert.AreEqual("typed", label.text, "the player's value is not overwritten");
            Assert.AreEqual("Hello", field.GetDefaultText());

            // A sprite under a button that drives it: the name of both, and the sprite's pixel size.
            UISpriteAtlas atlas = Add<UISpriteAtlas>("atlas", null);
            Material material = new Material(Shader.Find("UI/Toolkit Tinted"));
            Texture2D texture = new Texture2D(32, 32, TextureFormat.RGBA32, false);
            material.mainTexture = texture;
            atlas.SetMaterial(material);
            atlas.GetSpriteList().Add(new UISpriteData { name = "Oui", width = 14, height = 6 });
            atlas.GetSpriteList().Add(new UISpriteData { name = "Yes", width = 10, height = 8 });
            UIPushButton button = Add<UIPushButton>("button", null);
            UISpriteWidget sprite = Add<UISpriteWidget>("sprite", button.transform);
            sprite.atlas = atlas;
            sprite.spriteName = "Yes";
            button.tintTarget = sprite.gameObject;
            LocalizationTable.currentLanguage = "French";
            sprite.gameObject.AddComponent<UILocalizer>().key = "Yes";
            EndFrame();
            Assert.AreEqual("Oui", sprite.spriteName);
            Assert.AreEqual("Oui", button.spriteIdle);
            Assert.AreEqual(14, sprite.width, "fitted to the sprite's pixels");
            Assert.AreEqual(6, sprite.height);
            NerraEngine.Object.DestroyImmediate(material);
            NerraEngine.Object.DestroyImmediate(texture);
        }
    }
}
