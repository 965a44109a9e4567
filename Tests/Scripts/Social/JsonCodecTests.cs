using System;
using System.Collections;
using System.Collections.Generic;
using System.Globalization;
using System.IO;
using System.Runtime.CompilerServices;
using System.Text;
using System.Threading;
using NUnit.Framework;

namespace Nerra.Tests.Scripts.Social
{
    // Renders a value tree with its kinds: 12L a long, 12D a double, "x" a string, absent as null.
    internal static class Tree
    {
        public static string Describe(object value)
        {
            StringBuilder text = new StringBuilder();
            Append(text, value);
            return text.ToString();
        }

        private static void Append(StringBuilder text, object value)
        {
            if (value == null)
                text.Append("null");
            else if (value is string)
                text.Append('"').Append((string)value).Append('"');
            else if (value is bool)
                text.Append((bool)value ? "true" : "false");
            else if (value is long)
                text.Append(((long)value).ToString(CultureInfo.InvariantCulture)).Append('L');
            else if (value is double)
                text.Append(((double)value).ToString("R", CultureInfo.InvariantCulture)).Append('D');
            else if (value is List<object>)
            {
                text.Append('[');
                List<object> list = (List<object>)value;
                for (int i = 0; i < list.Count; ++i)
                {
                    if (i > 0)
                        text.Append(',');
                    Append(text, list[i]);
                }
                text.Append(']');
            }
            else if (value is Dictionary<string, object>)
            {
                text.Append('{');
                bool first = true;
                foreach (KeyValuePair<string, object> member in (Dictionary<string, object>)value)
                {
                    if (!first)
                        text.Append(',');
                    first = false;
                    text.Append(member.Key).Append(':');
                    Append(text, member.Value);
                }
                text.Append('}');
            }
            else
                throw new AssertionException("unexpected kind in the tree: " + value.GetType());
        }

        // Nested lists [[[...]]] of the given depth, each holding only the next.
        public static int ListDepth(object value)
        {
            int depth = 0;
            while (value is List<object>)
            {
                ++depth;
                List<object> list = (List<object>)value;
                value = list.Count == 1 ? list[0] : null;
                Assert.That(list.Count, Is.LessThanOrEqualTo(1));
            }
            return depth;
        }

        public static string Repeat(string part, int count)
        {
            StringBuilder text = new StringBuilder(part.Length * count);
            for (int i = 0; i < count; ++i)
                text.Append(part);
            return text.ToString();
        }
    }

    [TestFixture]
    public class JsonCodecReadTests
    {
        // Input, and the tree it reads as.
        private static readonly string[,] ReadCases =
        {
            { "", "null" },
            { "   \t\r\n", "null" },
            { "[1, ", "null" },
            { "{\"a\":1,\"a\":2}", "{a:2L}" },
            { "{\"a\":1,\"b\":2,\"a\":3}", "{a:3L,b:2L}" },
            { "[1,,2,]", "[1L,2L]" },
            { "[1 2]", "[1L,2L]" },
            { "{,\"a\":1,}", "{a:1L}" },
            { "{\"a\":1 \"b\":2}", "{a:1L,b:2L}" },
            { "[1,2", "null" },
            { "{\"a\":1", "null" },
            { "{\"a\" 1}", "null" },
            { "[1}]", "[1L,null]" },
            { "[foo]", "null" },
            { "{\"a\":foo}", "{a:null}" },
            { "{foo:1}", "null" },
            { "[1:2]", "null" },
            { "{\"a\":[1:2]}", "null" },
            { "[[1:2],3]", "null" },
            { "\"abc", "\"abc\"" },
            { "\"a\\qb\"", "\"ab\"" },
            { "\"\\u00e9\\u00C9\"", "\"\u00e9\u00c9\"" },
            { "\"\\\"\\\\\\/\\b\\f\\n\\r\\t\"", "\"\"\\/\b\f\n\r\t\"" },
            { "\"raw\u0001\ttab\"", "\"raw\u0001\ttab\"" },
            { "\"ends in escape\\", "\"ends in escape\"" },
            { "12", "12L" },
            { "12.0", "12D" },
            { "1e5", "0L" },
            { "1.5e3", "1500D" },
            { "1.5E-3", "0.0015D" },
            { "-2.5", "-2.5D" },
            { "99999999999999999999", "0L" },
            { "9223372036854775807", "9223372036854775807L" },
            { "9223372036854775808", "0L" },
            { "-9223372036854775808", "-9223372036854775808L" },
            { "-9223372036854775809", "0L" },
            { "007", "7L" },
            { "-", "0L" },
            { "-.", "0D" },
            { "12\u0000", "0L" },
            { "1.5x", "0D" },
            { "1.0e400", "0D" },
            { "1.2.3", "0D" },
            { "-Infinity", "0L" },
            { "true", "true" },
            { "false", "false" },
            { "null", "null" },
            { "tru", "null" },
            { "True", "null" },
            { "nullx", "null" },
            { "1 2", "1L" },
            { "{}]", "{}" },
            { "[]", "[]" },
            { "]", "null" },
            { ":", "null" },
            { "{\"a\":{\"b\":[true,false,null,\"s\",-1,0.5]},\"c\":{}}", "{a:{b:[true,false,null,\"s\",-1L,0.5D]},c:{}}" },
        };

        [Test]
        public void EdgeCasesReadAsTheTableSays()
        {
            List<string> wrong = new List<string>();
            for (int i = 0; i < ReadCases.GetLength(0); ++i)
            {
                string input = ReadCases[i, 0], expected = ReadCases[i, 1];
                string got = Tree.Describe(JsonCodec.Deserialize(input));
                if (got != expected)
                    wrong.Add(string.Format("{0} read as {1}, expected {2}", input, got, expected));
            }
            Assert.That(wrong, Is.Empty);
        }

        [Test]
        public void AbsentTextIsAbsent()
        {
            Assert.That(JsonCodec.Deserialize(null), Is.Null);
        }

        [Test]
        public void NumbersHaveTheFixedKinds()
        {
            Assert.That(JsonCodec.Deserialize("12"), Is.TypeOf<long>());
            Assert.That(JsonCodec.Deserialize("12.0"), Is.TypeOf<double>());
            Assert.That(JsonCodec.Deserialize("{}"), Is.TypeOf<Dictionary<string, object>>());
            Assert.That(JsonCodec.Deserialize("[]"), Is.TypeOf<List<object>>());
        }

        [Test]
        public void TokenKindsHaveTheirFixedValues()
        {
            string[] order = { "None", "ObjectStart", "ObjectEnd", "ArrayStart", "ArrayEnd", "Colon", "Comma", "String",
                "Number", "True", "False", "Null" };
            for (int i = 0; i < order.Length; ++i)
                Assert.That((int)Enum.Parse(typeof(JsonCodec.Reader.Token), order[i]), Is.EqualTo(i), order[i]);
            Assert.That(Enum.GetValues(typeof(JsonCodec.Reader.Token)).Length, Is.EqualTo(order.Length));
        }

        [Test]
        public void RepeatedNameKeepsItsFirstPlace()
        {
            Dictionary<string, object> map = (Dictionary<string, object>)JsonCodec.Deserialize("{\"a\":1,\"b\":2,\"a\":3}");
            Assert.That(new List<string>(map.Keys), Is.EqualTo(new[] { "a", "b" }));
        }

        private static readonly string[] BadEscapes =
        {
            "\"\\u 12a\"", "\"\\u+12a\"", "\"\\u-12a\"", "\"\\u12\"", "\"\\u12", "\"\\u", "\"\\u00g0\"", "{\"\\u12x4\":1}",
            "[1,\"ok\",\"\\uzzzz\"]",
        };

        [Test]
        public void BadUnicodeEscapesThrowFormatException()
        {
            foreach (string input in BadEscapes)
                Assert.Throws<FormatException>(() => JsonCodec.Deserialize(input), input);
        }

        [Test]
        public void SurrogateHalvesComeAsTwoEscapes()
        {
            Assert.That(JsonCodec.Deserialize("\"\\ud83d\\ude00\""), Is.EqualTo("\ud83d\ude00"));
        }

        [Test]
        public void ReadingDoesNotDependOnTheThreadCulture()
        {
            CultureInfo saved = Thread.CurrentThread.CurrentCulture;
            try
            {
                Thread.CurrentThread.CurrentCulture = new CultureInfo("de-DE");
                Assert.That(JsonCodec.Deserialize("[0.5,1.5e3]"), Is.EqualTo(new List<object> { 0.5, 1500.0 }));
                Assert.That(JsonCodec.Serialize(new List<object> { 0.5, 0.25f, 1.5m }), Is.EqualTo("[0.5,0.25,1.5]"));
            }
            finally
            {
                Thread.CurrentThread.CurrentCulture = saved;
            }
        }

        [Test]
        public void DeepNestingReadsAsAbsentWithoutOverflow()
        {
            const int huge = 100000;
            Assert.That(JsonCodec.Deserialize(Tree.Repeat("[", huge) + Tree.Repeat("]", huge)), Is.Null);
            Assert.That(JsonCodec.Deserialize(Tree.Repeat("{\"a\":", huge) + Tree.Repeat("}", huge)), Is.Null);
            Assert.That(JsonCodec.Deserialize(Tree.Repeat("[", huge)), Is.Null);

            object deepest = JsonCodec.Deserialize(Tree.Repeat("[", JsonCodec.MaxDepth) + Tree.Repeat("]", JsonCodec.MaxDepth));
            Assert.That(Tree.ListDepth(deepest), Is.EqualTo(JsonCodec.MaxDepth));
            Assert.That(JsonCodec.Deserialize(Tree.Repeat("[", JsonCodec.MaxDepth + 1) + Tree.Repeat("]", JsonCodec.MaxDepth + 1)),
                Is.Null);
            // The outermost value is absent, not only the level past the limit.
            Assert.That(JsonCodec.Deserialize("{\"ok\":1,\"deep\":" + Tree.Repeat("[", JsonCodec.MaxDepth) +
                Tree.Repeat("]", JsonCodec.MaxDepth) + "}"), Is.Null);
        }

        [Test]
        public void ContainersThatReadAsAbsentGiveTheirLevelBack()
        {
            // 600 objects without a colon (each reads as absent, the "}" taken as the missing colon's
            // place), then a list as deep as the limit allows beside them.
            int inner = JsonCodec.MaxDepth - 1;
            string text = "[" + Tree.Repeat("{\"a\"},", 600) + Tree.Repeat("[", inner) + Tree.Repeat("]", inner) + "]";
            List<object> list = (List<object>)JsonCodec.Deserialize(text);
            Assert.That(list, Is.Not.Null);
            Assert.That(list.Count, Is.EqualTo(601));
            Assert.That(list.GetRange(0, 600), Has.All.Null);
            Assert.That(Tree.ListDepth(list[600]), Is.EqualTo(inner));
        }

        [Test]
        public void CursorPeeksReadsAndEndsAtMinusOne()
        {
            using (JsonCodec.Reader.TextCursor cursor = new JsonCodec.Reader.TextCursor("ab"))
            {
                Assert.That(cursor.Peek(), Is.EqualTo((int)'a'));
                Assert.That(cursor.Peek(), Is.EqualTo((int)'a'));
                Assert.That(cursor.Read(), Is.EqualTo((int)'a'));
                Assert.That(cursor.Read(), Is.EqualTo((int)'b'));
                Assert.That(cursor.Peek(), Is.EqualTo(-1));
                Assert.That(cursor.Read(), Is.EqualTo(-1));
            }
        }

        [Test]
        public void ConcurrentReadersGiveTheSameTrees()
        {
            string[] seeds = JsonSeeds.Load();
            string[] expected = Array.ConvertAll(seeds, s => JsonCodec.Serialize(JsonCodec.Deserialize(s)));
            List<string> wrong = new List<string>();
            Thread[] threads = new Thread[4];
            for (int t = 0; t < threads.Length; ++t)
            {
                threads[t] = new Thread(() =>
                {
                    for (int round = 0; round < 200; ++round)
                    {
                        int i = round % seeds.Length;
                        string got = JsonCodec.Serialize(JsonCodec.Deserialize(seeds[i]));
                        if (got != expected[i])
                            lock (wrong)
                                wrong.Add(got);
                    }
                });
                threads[t].Start();
            }
            foreach (Thread thread in threads)
                thread.Join();
            Assert.That(wrong, Is.Empty);
        }
    }

    [TestFixture]
    public class JsonCodecWriteTests
    {
        private enum Stance
        {
            Guard,
            Crouch
        }

        [Test]
        public void WritesInsertionOrderWithoutWhitespace()
        {
            Dictionary<string, object> map = new Dictionary<string, object>();
            map["b"] = new List<object> { 1, true, null };
            map["a"] = "x\ny";
            Assert.That(JsonCodec.Serialize(map), Is.EqualTo("{\"b\":[1,true,null],\"a\":\"x\\ny\"}"));
        }

        // Value, and the text it writes.
        private static readonly object[][] WriteCases =
        {
            new object[] { null, "null" },
            new object[] { "\u00e9", "\"\\u00e9\"" },
            new object[] { "/", "\"/\"" },
            new object[] { "\u007f", "\"\\u007f\"" },
            new object[] { " ~", "\" ~\"" },
            new object[] { "\"\\\b\f\n\r\t\u0001\u001f", "\"\\\"\\\\\\b\\f\\n\\r\\t\\u0001\\u001f\"" },
            new object[] { "\ud83d\ude00", "\"\\ud83d\\ude00\"" },
            new object[] { "\uffff\u4e2d", "\"\\uffff\\u4e2d\"" },
            new object[] { 'x', "\"x\"" },
            new object[] { '\u00e9', "\"\\u00e9\"" },
            new object[] { true, "true" },
            new object[] { false, "false" },
            new object[] { 1.0, "1" },
            new object[] { 0.1f, "0.1" },
            new object[] { 0.00001, "1E-05" },
            new object[] { 1e20, "1E+20" },
            new object[] { -2.5, "-2.5" },
            new object[] { 1.0 / 3.0, "0.333333333333333" },
            new object[] { 1.0f / 3.0f, "0.3333333" },
            new object[] { 1.50m, "1.50" },
            new object[] { 79228162514264337593543950335m, "79228162514264337593543950335" },
            new object[] { (sbyte)-5, "-5" },
            new object[] { (byte)200, "200" },
            new object[] { (short)-30000, "-30000" },
            new object[] { (ushort)60000, "60000" },
            new object[] { int.MinValue, "-2147483648" },
            new object[] { uint.MaxValue, "4294967295" },
            new object[] { long.MinValue, "-9223372036854775808" },
            new object[] { ulong.MaxValue, "18446744073709551615" },
            new object[] { Stance.Crouch, "\"Crouch\"" },
            new object[] { new int[] { 1, 2 }, "[1,2]" },
            new object[] { new List<object>(), "[]" },
            new object[] { new Dictionary<string, object>(), "{}" },
            new object[] { new List<object> { 1.0, double.NaN }, "[1,NaN]" },
        };

        [Test]
        public void ValuesWriteAsTheTableSays()
        {
            List<string> wrong = new List<string>();
            foreach (object[] row in WriteCases)
            {
                string got = JsonCodec.Serialize(row[0]);
                if (got != (string)row[1])
                    wrong.Add(string.Format("{0} wrote {1}, expected {2}", row[0], got, row[1]));
            }
            Assert.That(wrong, Is.Empty);
        }

        [Test]
        public void WrittenValuesReadBack()
        {
            object one = JsonCodec.Deserialize(JsonCodec.Serialize(1.0));
            Assert.That(one, Is.TypeOf<long>());
            Assert.That(one, Is.EqualTo(1L));
            Assert.That(JsonCodec.Deserialize(JsonCodec.Serialize("\ud83d\ude00")), Is.EqualTo("\ud83d\ude00"));
            string all = new string(AllUnits());
            Assert.That(JsonCodec.Deserialize(JsonCodec.Serialize(all)), Is.EqualTo(all));
        }

        private static char[] AllUnits()
        {
            char[] units = new char[65536];
            for (int i = 0; i < units.Length; ++i)
                units[i] = (char)i;
            return units;
        }

        [Test]
        public void NotANumberWritesAsAWordThatReadsAsAbsent()
        {
            // The writer puts NaN out unquoted; the reader takes it for a word, which empties the array.
            Assert.That(JsonCodec.Deserialize(JsonCodec.Serialize(new List<object> { 1.0, double.NaN })), Is.Null);
            Assert.That(JsonCodec.Deserialize(JsonCodec.Serialize(double.PositiveInfinity)), Is.Null);
        }

        [Test]
        public void OtherCollectionsWriteAsArraysAndObjects()
        {
            Hashtable table = new Hashtable();
            table[7] = "seven";
            Assert.That(JsonCodec.Serialize(table), Is.EqualTo("{\"7\":\"seven\"}"));
            SortedList<Stance, double> sorted = new SortedList<Stance, double>();
            sorted[Stance.Crouch] = 0.5;
            sorted[Stance.Guard] = 2.0;
            Assert.That(JsonCodec.Serialize(sorted), Is.EqualTo("{\"Guard\":2,\"Crouch\":0.5}"));
            Assert.That(JsonCodec.Serialize(new ArrayList { "a", 'b', new object[] { null } }), Is.EqualTo("[\"a\",\"b\",[null]]"));
        }

        [Test]
        public void UnknownValuesWriteTheirTextForm()
        {
            Assert.That(JsonCodec.Serialize(new Uri("http://127.0.0.1/a?b=\"c\"")),
                Is.EqualTo("\"http://127.0.0.1/a?b=\\\"c\\\"\""));
        }

        [Test]
        public void DeepOrSelfContainingValuesAreRefused()
        {
            List<object> self = new List<object> { 1 };
            self.Add(self);
            Assert.Throws<ArgumentException>(() => JsonCodec.Serialize(self));
            Dictionary<string, object> map = new Dictionary<string, object>();
            map["inner"] = new List<object> { map };
            Assert.Throws<ArgumentException>(() => JsonCodec.Serialize(map));

            Assert.Throws<ArgumentException>(() => JsonCodec.Serialize(Nest(600)));
            Assert.Throws<ArgumentException>(() => JsonCodec.Serialize(Nest(JsonCodec.MaxDepth + 1)));
            string deepest = Tree.Repeat("[", JsonCodec.MaxDepth) + Tree.Repeat("]", JsonCodec.MaxDepth);
            Assert.That(JsonCodec.Serialize(Nest(JsonCodec.MaxDepth)), Is.EqualTo(deepest));

            // One value met twice, but never inside itself, is no cycle.
            List<object> shared = new List<object> { 1 };
            Assert.That(JsonCodec.Serialize(new List<object> { shared, shared }), Is.EqualTo("[[1],[1]]"));
        }

        private static List<object> Nest(int depth)
        {
            List<object> outer = new List<object>();
            List<object> current = outer;
            for (int i = 1; i < depth; ++i)
            {
                List<object> next = new List<object>();
                current.Add(next);
                current = next;
            }
            return outer;
        }
    }

    // The seed texts beside this file: server results, receipts and social answers.
    internal static class JsonSeeds
    {
        public static string Folder([CallerFilePath] string here = "")
        {
            return Path.Combine(Path.GetDirectoryName(here), "JsonSeeds");
        }

        public static string[] Load()
        {
            string[] files = Directory.GetFiles(Folder(), "*.json");
            Array.Sort(files, StringComparer.Ordinal);
            Assert.That(files.Length, Is.GreaterThanOrEqualTo(5), "seed texts in " + Folder());
            return Array.ConvertAll(files, f => File.ReadAllText(f, Encoding.UTF8));
        }
    }

    [TestFixture]
    public class JsonCodecMutationTests
    {
        private const int Mutants = 4000;
        private const string Interesting = "{}[]:,\"\\u0123456789.-eE+ \ttfnrl\u00e9\ud83d";

        [Test]
        public void SeedsParseWhole()
        {
            foreach (string seed in JsonSeeds.Load())
            {
                object tree = JsonCodec.Deserialize(seed);
                Assert.That(tree, Is.Not.Null, seed);
                string written = JsonCodec.Serialize(tree);
                Assert.That(JsonCodec.Serialize(JsonCodec.Deserialize(written)), Is.EqualTo(written));
            }
        }

        [Test]
        public void MutatedSeedsReadAndWriteStably()
        {
            string[] seeds = JsonSeeds.Load();
            Random random = new Random(20131218);
            int parsed = 0, escapes = 0;
            List<string> faults = new List<string>();
            for (int n = 0; n < Mutants && faults.Count < 5; ++n)
            {
                string text = Mutate(random, seeds);
                object tree;
                try
                {
                    tree = JsonCodec.Deserialize(text);
                }
                catch (FormatException)
                {
                    if (text.IndexOf("\\u", StringComparison.Ordinal) < 0)
                        faults.Add("FormatException without a \\u escape: " + text);
                    ++escapes;
                    continue;
                }
                catch (Exception e)
                {
                    faults.Add(e.GetType().Name + " reading: " + text);
                    continue;
                }
                if (tree != null)
                    ++parsed;
                string w1 = JsonCodec.Serialize(tree);
                string w2 = JsonCodec.Serialize(JsonCodec.Deserialize(w1));
                string w3 = JsonCodec.Serialize(JsonCodec.Deserialize(w2));
                if (w2 != w3)
                    faults.Add("second and third writes differ for: " + text);
                else if (w1 != w2 && !HoldsExponentWithoutPoint(tree))
                    faults.Add("first and second writes differ for: " + text);
            }
            Assert.That(faults, Is.Empty);
            // The run must reach both the parsed and the failing path to mean anything.
            Assert.That(parsed, Is.GreaterThan(Mutants / 10));
            Assert.That(escapes, Is.GreaterThan(0));
        }

        // A double written as 1E-05 or 1E+20 reads back as the integer 0, so only the later writes agree.
        private static bool HoldsExponentWithoutPoint(object value)
        {
            if (value is double)
            {
                string text = ((double)value).ToString("G15", CultureInfo.InvariantCulture);
                return text.IndexOf('E') >= 0 && text.IndexOf('.') < 0;
            }
            IList list = value as IList;
            if (list != null)
            {
                foreach (object element in list)
                {
                    if (HoldsExponentWithoutPoint(element))
                        return true;
                }
                return false;
            }
            IDictionary map = value as IDictionary;
            if (map != null)
            {
                foreach (object member in map.Values)
                {
                    if (HoldsExponentWithoutPoint(member))
                        return true;
                }
            }
            return false;
        }

        private static string Mutate(Random random, string[] seeds)
        {
            StringBuilder text = new StringBuilder(seeds[random.Next(seeds.Length)]);
            int edits = 1 + random.Next(4);
            for (int e = 0; e < edits && text.Length > 0; ++e)
            {
                int at = random.Next(text.Length);
                switch (random.Next(5))
                {
                    case 0:
                        // A flipped bit in one code unit.
                        text[at] = (char)(text[at] ^ (1 << random.Next(16)));
                        break;
                    case 1:
                        text[at] = Interesting[random.Next(Interesting.Length)];
                        break;
                    case 2:
                        // Cut the rest.
                        text.Length = at;
                        break;
                    case 3:
                        text.Remove(at, Math.Min(text.Length - at, 1 + random.Next(16)));
                        break;
                    default:
                        // A splice of another seed's slice.
                        string other = seeds[random.Next(seeds.Length)];
                        int from = random.Next(other.Length);
                        text.Insert(at, other.Substring(from, Math.Min(other.Length - from, 1 + random.Next(64))));
                        break;
                }
            }
            return text.ToString();
        }
    }
}
