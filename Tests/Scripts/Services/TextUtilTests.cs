using System;
using System.Collections.Generic;
using System.Globalization;
using System.Threading;
using NUnit.Framework;
using Vintar.Common;

namespace Nerra.Tests.Scripts.Services
{
    [TestFixture]
    public class TextUtilTests
    {
        static string NL
        {
            get { return Environment.NewLine; }
        }

        [TestCase(TextUtil.MatchMode.Exact, "Fighter", "fIGHTER")]
        [TestCase(TextUtil.MatchMode.EndsWith, "LeftHand", "hand")]
        [TestCase(TextUtil.MatchMode.StartsWith, "LeftHand", "LEFT")]
        [TestCase(TextUtil.MatchMode.Contains, "LeftHand", "fTh")]
        public void EveryModeMatchesOtherLetterCaseOnlyWhenIgnoringCase(TextUtil.MatchMode mode, string text,
            string pattern)
        {
            Assert.IsTrue(TextUtil.Matches(text, pattern, mode, true));
            Assert.IsFalse(TextUtil.Matches(text, pattern, mode, false));
            Assert.IsTrue(TextUtil.Matches(text, text, mode, false));
        }

        [TestCase("abc", "", TextUtil.MatchMode.StartsWith, false, true)]
        [TestCase("abc", "", TextUtil.MatchMode.Contains, false, true)]
        [TestCase("abc", "abc", (TextUtil.MatchMode)7, false, false)]
        [TestCase("abc", "abc", (TextUtil.MatchMode)(-1), true, false)]
        [TestCase("abc", "bc", TextUtil.MatchMode.StartsWith, false, false)]
        [TestCase("abc", "ab", TextUtil.MatchMode.EndsWith, false, false)]
        [TestCase("abc", "abcd", TextUtil.MatchMode.Contains, true, false)]
        [TestCase("Stra\u00DFe", "STRASSE", TextUtil.MatchMode.Exact, true, false)]
        public void MatchesCases(string text, string pattern, TextUtil.MatchMode mode, bool ignoreCase, bool matches)
        {
            Assert.AreEqual(matches, TextUtil.Matches(text, pattern, mode, ignoreCase));
        }

        // Contains lowers both texts with the current culture: in Turkish "I" lowers to a dotless i.
        [Test]
        public void ContainsIgnoringCaseLowersWithTheCurrentCulture()
        {
            CultureInfo saved = Thread.CurrentThread.CurrentCulture;
            try
            {
                Thread.CurrentThread.CurrentCulture = new CultureInfo("tr-TR");
                Assert.IsFalse(TextUtil.Matches("TITLE", "title", TextUtil.MatchMode.Contains, true));
                Assert.IsTrue(TextUtil.Matches("TITLE", "title", TextUtil.MatchMode.Exact, true));
                Thread.CurrentThread.CurrentCulture = CultureInfo.InvariantCulture;
                Assert.IsTrue(TextUtil.Matches("TITLE", "title", TextUtil.MatchMode.Contains, true));
            }
            finally
            {
                Thread.CurrentThread.CurrentCulture = saved;
            }
        }

        [Test]
        public void JoinPutsTheSeparatorBetweenEveryValueNullsIncluded()
        {
            Assert.AreEqual("1, , 3", TextUtil.Join(new object[] { 1, null, 3 }));
            Assert.AreEqual("a", TextUtil.Join(new[] { "a" }));
            Assert.AreEqual("", TextUtil.Join(new int[0]));
            Assert.AreEqual(", ", TextUtil.Join(new string[] { null, null }));
        }

        [TestCase("[a]", 0, '[', 0)]
        [TestCase("x[a", 0, '[', 1)]
        [TestCase("x\\[a", 0, '[', -1)]
        [TestCase("\\[a[b", 0, '[', -1)]
        [TestCase("a[b[c", 2, '[', 3)]
        [TestCase("abc", 0, '[', -1)]
        [TestCase("", 0, '[', -1)]
        [TestCase("a]", 2, ']', -1)]
        public void IndexOfUnescapedStopsAtAnEscapedHit(string text, int start, char c, int expected)
        {
            Assert.AreEqual(expected, TextUtil.IndexOfUnescaped(text, start, c));
        }

        [TestCase("[a] x [b]y", 0, "a", "x", 6)]
        [TestCase("[a] x [b]y", 6, "b", "y", 10)]
        [TestCase("[a] x [b]y", 1, "b", "y", 10)]
        [TestCase("\\[a] x", 0, null, null, -1)]
        [TestCase("[a", 0, null, null, -1)]
        [TestCase("", 0, null, null, -1)]
        [TestCase("a]", 0, null, null, -1)]
        [TestCase("intro [  spaced key ]\t value \r\n", 0, "spaced key", "value", 31)]
        [TestCase("[k] a \\[b] c [d] e", 0, "k", "a \\[b] c [d] e", 18)]
        [TestCase("[k]", 0, "k", "", 3)]
        public void ReadEntryFollowsItsSteps(string text, int start, string key, string value, int next)
        {
            string readKey;
            string readValue;
            Assert.AreEqual(next, TextUtil.ReadEntry(text, start, out readKey, out readValue));
            Assert.AreEqual(key, readKey);
            Assert.AreEqual(value, readValue);
        }

        public static readonly object[] SectionCases =
        {
            new object[] { "[a] 1 [b] 2", new[] { "a", "1", "b", "2" } },
            new object[] { "ignored text [a]\n1\n\n[b]\n2\n", new[] { "a", "1", "b", "2" } },
            new object[] { "no brackets at all", new string[0] },
            new object[] { "", new string[0] },
            new object[] { "[a] 1 [b 2", new[] { "a", "1" } },
            new object[] { "[a] 1 \\[b] 2 [c] 3", new[] { "a", "1 \\[b] 2 [c] 3" } },
            new object[] { "[a] 1 [a] 2", new[] { "a", "2" } },
            new object[] { "[a][b] 2", new[] { "a", "", "b", "2" } },
        };

        [TestCaseSource("SectionCases")]
        public void ParseSectionsReadsEntryAfterEntry(string text, string[] pairs)
        {
            Dictionary<string, string> sections = TextUtil.ParseSections(text);
            Assert.AreEqual(pairs.Length / 2, sections.Count);
            for (int i = 0; i < pairs.Length; i += 2)
                Assert.AreEqual(pairs[i + 1], sections[pairs[i]], pairs[i]);
        }

        [Test]
        public void FormatSectionsWritesOnlyFilledEntriesAndReadsBack()
        {
            Dictionary<string, string> map = new Dictionary<string, string>();
            map["a"] = "1";
            map[""] = "x";
            map["b"] = "";
            map["c"] = null;
            Assert.AreEqual("[a]" + NL + "1" + NL + NL, TextUtil.FormatSections(map));

            Dictionary<string, string> several = new Dictionary<string, string>();
            several["title"] = "First line" + NL + "second line";
            several["count"] = "3";
            Dictionary<string, string> read = TextUtil.ParseSections(TextUtil.FormatSections(several));
            CollectionAssert.AreEquivalent(several, read);
        }

        [Test]
        public void AValueWithABracketReadsBackAsMoreThanOneEntry()
        {
            Dictionary<string, string> map = new Dictionary<string, string>();
            map["a"] = "x [b] y";
            Dictionary<string, string> read = TextUtil.ParseSections(TextUtil.FormatSections(map));
            Assert.AreEqual("x", read["a"]);
            Assert.AreEqual("y", read["b"]);
        }

        public static readonly object[] GroupCases =
        {
            new object[] { "(x;y)(z)", new[] { new[] { "x", "y" }, new[] { "z" } } },
            new object[] { "x;y)(z", new[] { new[] { "x", "y" }, new[] { "z" } } },
            new object[] { "(a)", new[] { new[] { "a" } } },
            new object[] { "a;;b", new[] { new[] { "a", "", "b" } } },
            new object[] { "(", new[] { new[] { "" } } },
            new object[] { "()", new[] { new[] { "" } } },
            new object[] { "", new string[0][] },
            new object[] { ")(", new string[0][] },
            new object[] { ")()(", new string[0][] },
            new object[] { "(a)()(b;)", new[] { new[] { "a" }, new[] { "b", "" } } },
        };

        [TestCaseSource("GroupCases")]
        public void ParseGroupsSplitsGroupsThenItems(string text, string[][] groups)
        {
            string[][] parsed = TextUtil.ParseGroups(text);
            Assert.AreEqual(groups.Length, parsed.Length);
            for (int i = 0; i < groups.Length; ++i)
                CollectionAssert.AreEqual(groups[i], parsed[i], "group " + i);
        }

        [Test]
        public void HexRoundTripsInEitherCase()
        {
            byte[] bytes = { 0x00, 0xAB, 0xFF };
            Assert.AreEqual("00ABFF", TextUtil.ToHex(bytes, false));
            Assert.AreEqual("00abff", TextUtil.ToHex(bytes, true));
            CollectionAssert.AreEqual(bytes, TextUtil.FromHex("00ABFF"));
            CollectionAssert.AreEqual(bytes, TextUtil.FromHex("00abff"));
            CollectionAssert.AreEqual(bytes, TextUtil.FromHex("00aBfF"));
            CollectionAssert.AreEqual(new byte[0], TextUtil.FromHex(""));
            Assert.AreEqual("", TextUtil.ToHex(new byte[0], false));
            byte[] all = new byte[256];
            for (int i = 0; i < 256; ++i)
                all[i] = (byte)i;
            CollectionAssert.AreEqual(all, TextUtil.FromHex(TextUtil.ToHex(all, false)));
            Assert.AreEqual("0F10", TextUtil.ToHex(new byte[] { 0x0F, 0x10 }, false));
        }

        [TestCase("ABC")]
        [TestCase("0G")]
        [TestCase("G0")]
        [TestCase("0 ")]
        [TestCase("\uFF10\uFF10")]
        [TestCase("-1")]
        public void BadHexIsAnArgumentError(string text)
        {
            Assert.Throws<ArgumentException>(delegate { TextUtil.FromHex(text); });
        }

        [TestCase('0', 0)]
        [TestCase('9', 9)]
        [TestCase('A', 10)]
        [TestCase('f', 15)]
        [TestCase('F', 15)]
        public void HexValueOfADigit(char c, int value)
        {
            Assert.AreEqual(value, TextUtil.HexValue(c));
        }

        [TestCase('g')]
        [TestCase('/')]
        [TestCase(':')]
        [TestCase('@')]
        [TestCase('`')]
        public void HexValueOfAnythingElseIsAnArgumentError(char c)
        {
            Assert.Throws<ArgumentException>(delegate { TextUtil.HexValue(c); });
        }
    }
}
