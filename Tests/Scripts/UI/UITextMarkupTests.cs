using NerraEngine;
using NUnit.Framework;

namespace Nerra.Tests.Scripts.UI
{
    [TestFixture]
    public class UITextMarkupTests
    {
        int subMode;
        bool bold;
        bool italic;
        bool underline;
        bool strike;
        bool ignoreTint;

        [SetUp]
        public void ResetFlags()
        {
            subMode = 0;
            bold = italic = underline = strike = ignoreTint = false;
            UITextLayout.markupAlpha = 1;
        }

        bool Read(string text, ref int index, BetterList<Color> colors, bool premultiply)
        {
            return UITextLayout.ReadMarkupTag(text, ref index, colors, premultiply, ref subMode, ref bold, ref italic,
                ref underline, ref strike, ref ignoreTint);
        }

        static BetterList<Color> Stack(params Color[] colors)
        {
            BetterList<Color> list = new BetterList<Color>();
            foreach (Color c in colors)
                list.Add(c);
            return list;
        }

        [Test]
        public void StyleTagsSetAndClearTheirFlags()
        {
            string text = UITextLayout.BoldTag + UITextLayout.ItalicTag + UITextLayout.UnderlineTag
                + UITextLayout.StrikeTag + UITextLayout.IgnoreTintTag + UITextLayout.SuperscriptTag;
            int index = 0;
            while (index < text.Length)
                Assert.IsTrue(Read(text, ref index, null, false), "at " + index);
            Assert.IsTrue(bold && italic && underline && strike && ignoreTint);
            Assert.AreEqual(2, subMode);

            string ends = UITextLayout.BoldEndTag + UITextLayout.ItalicEndTag + UITextLayout.UnderlineEndTag
                + UITextLayout.StrikeEndTag + UITextLayout.IgnoreTintEndTag + UITextLayout.SubscriptTag;
            index = 0;
            while (index < ends.Length)
                Assert.IsTrue(Read(ends, ref index, null, false), "at " + index);
            Assert.IsFalse(bold || italic || underline || strike || ignoreTint);
            Assert.AreEqual(1, subMode);
            index = 0;
            Assert.IsTrue(Read(UITextLayout.SuperscriptEndTag, ref index, null, false));
            Assert.AreEqual(0, subMode);
            Assert.AreEqual(6, index);

            Assert.AreEqual(3, UITextLayout.BoldTag.Length);
            Assert.AreEqual(4, UITextLayout.IgnoreTintEndTag.Length);
            Assert.AreEqual(5, UITextLayout.SubscriptTag.Length);
            Assert.AreEqual(6, UITextLayout.LinkEndTag.Length);
        }

        [Test]
        public void TagsAreRecognisedAtTheirLengthsAndMalformedOnesAreText()
        {
            // text, start, accepted, index after
            object[][] cases =
            {
                new object[] { "[-]", 0, true, 3 },
                new object[] { "x[-]", 1, true, 4 },
                new object[] { "[80]a", 0, true, 4 },
                new object[] { "[ff8000]", 0, true, 8 },
                new object[] { "[FF800080]", 0, true, 10 },
                new object[] { "[url=abc]x", 0, true, 9 },
                new object[] { "[url=no closing", 0, true, 15 },
                new object[] { "[/url]", 0, true, 6 },
                new object[] { "[12G4A6]", 0, false, 0 },
                new object[] { "[12345]", 0, false, 0 },
                new object[] { "[zz]", 0, false, 0 },
                new object[] { "[", 0, false, 0 },
                new object[] { "a[b", 1, false, 1 },
                new object[] { "[b", 0, false, 0 },
                new object[] { "b]", 0, false, 0 },
                new object[] { "[B]", 0, false, 0 },
            };
            foreach (object[] c in cases)
            {
                string text = (string)c[0];
                int index = (int)c[1];
                BetterList<Color> colors = Stack(Color.white);
                Assert.AreEqual((bool)c[2], Read(text, ref index, colors, false), text);
                Assert.AreEqual((int)c[3], index, text);
            }
        }

        [Test]
        public void ColourTagsPushAndPopAndPremultiplyWhenAsked()
        {
            BetterList<Color> colors = Stack(Color.white);
            int index = 0;
            Assert.IsTrue(Read("[ff8000]", ref index, colors, false), "lower-case digits");
            Assert.AreEqual(2, colors.size);
            Color pushed = colors[1];
            Assert.AreEqual(1f, pushed.r, 1e-6f);
            Assert.AreEqual(128 / 255f, pushed.g, 1e-6f);
            Assert.AreEqual(0f, pushed.b, 1e-6f);

            // An RGB tag takes the alpha of the colour below it; premultiplied, all four channels halve.
            colors = Stack(new Color(1, 1, 1, 0.5f));
            index = 0;
            Assert.IsTrue(Read("[FF0000]", ref index, colors, false));
            Assert.AreEqual(new Color(1, 0, 0, 0.5f), colors[1]);
            index = 0;
            Assert.IsTrue(Read("[FF0000]", ref index, colors, true));
            Color premultiplied = colors[2];
            Assert.AreEqual(0.5f, premultiplied.r, 1e-6f);
            Assert.AreEqual(0.25f, premultiplied.a, 1e-6f);

            // An RGBA tag keeps its own alpha; an opaque one is not changed by premultiplying.
            index = 0;
            Assert.IsTrue(Read("[00FF00FF]", ref index, colors, true));
            Assert.AreEqual(new Color(0, 1, 0, 1), colors[3]);

            // Pops stop at the base colour.
            for (int i = 0; i < 5; ++i)
            {
                index = 0;
                Assert.IsTrue(Read("[-]", ref index, colors, false));
            }
            Assert.AreEqual(1, colors.size);
            Assert.AreEqual(new Color(1, 1, 1, 0.5f), colors[0]);
        }

        [Test]
        public void AnAlphaTagSetsTheMarkupAlphaEvenWhenOnlySkipped()
        {
            int index = 2;
            Assert.IsTrue(UITextLayout.ReadMarkupTag("ab[40]", ref index));
            Assert.AreEqual(6, index);
            Assert.AreEqual(64 / 255f, UITextLayout.markupAlpha, 1e-6f);
            Assert.AreEqual(64 / 255f, UITextLayout.HexAlpha("[40]", 0), 1e-6f);
        }

        [Test]
        public void RemovingMarkupLeavesThePrintedCharacters()
        {
            string[][] cases =
            {
                new[] { "[b][ff0000][-][/b]", "" },
                new[] { "a[b]b[/b]c", "abc" },
                new[] { "[[b]-]x", "[-]x" },
                new[] { "[12G4A6]", "[12G4A6]" },
                new[] { "[url=x]link[/url]!", "link!" },
                new[] { "end[", "end[" },
            };
            foreach (string[] c in cases)
                Assert.AreEqual(c[1], UITextLayout.RemoveMarkup(c[0]), c[0]);
            Assert.IsNull(UITextLayout.RemoveMarkup(null));
        }

        [Test]
        public void HexTextsHaveFixedLengths()
        {
            Assert.AreEqual("80", UITextLayout.AlphaToHex(0.5f));
            Assert.AreEqual("FF", UITextLayout.AlphaToHex(1.2f));
            Assert.AreEqual("00", UITextLayout.AlphaToHex(-1f));
            Assert.AreEqual("0A0B0C", UITextLayout.ColorToHexRGB(new Color(10 / 255f, 11 / 255f, 12 / 255f, 0.5f)));
            Assert.AreEqual("0A0B0C80", UITextLayout.ColorToHexRGBA(new Color(10 / 255f, 11 / 255f, 12 / 255f, 128 / 255f)));
            Color c = UITextLayout.HexColorRGBA("x01020304", 1);
            Assert.AreEqual(4 * 0.003921569f, c.a, 1e-7f);
            Assert.IsTrue(UITextLayout.IsHexDigit('f') && UITextLayout.IsHexDigit('A') && UITextLayout.IsHexDigit('9'));
            Assert.IsFalse(UITextLayout.IsHexDigit('g') || UITextLayout.IsHexDigit(' '));
        }
    }
}
