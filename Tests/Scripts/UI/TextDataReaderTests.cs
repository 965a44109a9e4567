using System;
using System.Collections.Generic;
using System.IO;
using System.Text;
using NUnit.Framework;

namespace Nerra.Tests.Scripts.UI
{
    [TestFixture]
    public class TextDataReaderTests
    {
        static TextDataReader Over(string text)
        {
            return new TextDataReader(Encoding.UTF8.GetBytes(text));
        }

        static string[] Fields(BetterList<string> row)
        {
            if (row == null)
                return null;
            string[] fields = new string[row.size];
            for (int i = 0; i < row.size; ++i)
                fields[i] = row[i];
            return fields;
        }

        [Test]
        public void ReadLineSkipsControlBytesOnlyWhenAsked()
        {
            TextDataReader skipping = Over("a\r\nb");
            Assert.AreEqual("a", skipping.ReadLine());
            Assert.AreEqual("b", skipping.ReadLine());
            // The last line had no break: the position went one past the end.
            Assert.AreEqual(5, skipping.position);
            Assert.IsFalse(skipping.hasMore);
            Assert.IsNull(skipping.ReadLine());
            Assert.AreEqual(4, skipping.position);

            TextDataReader keeping = Over("a\r\nb");
            Assert.AreEqual("a", keeping.ReadLine(false));
            Assert.AreEqual("", keeping.ReadLine(false));
            Assert.AreEqual("b", keeping.ReadLine(false));
            Assert.IsNull(keeping.ReadLine(false));
        }

        [Test]
        public void ReadLineKeepsLeadingSpacesAndDecodesUtf8()
        {
            TextDataReader reader = Over("\t\n  h\u00e9\u4e16\n");
            Assert.AreEqual("  h\u00e9\u4e16", reader.ReadLine());
            Assert.IsNull(reader.ReadLine());
            Assert.IsNull(new TextDataReader((byte[])null).ReadLine());
            Assert.IsFalse(new TextDataReader((byte[])null).hasMore);
        }

        [Test]
        public void KeyValueTableSplitsAtTheFirstEqualsOnly()
        {
            Dictionary<string, string> table = Over(
                "k = x = y\n" +
                "// note = skipped\n" +
                "  spaced   =   two\\nlines  \n" +
                "no separator\n" +
                "=no key\n" +
                "no value=\n" +
                "k2=\n" +
                "dup = first\n" +
                "dup = second\r\n").ReadKeyValueTable();
            Assert.AreEqual("x = y", table["k"]);
            Assert.AreEqual("two\nlines", table["spaced"]);
            Assert.AreEqual("second", table["dup"]);
            CollectionAssert.AreEquivalent(new[] { "k", "spaced", "dup" }, table.Keys);
        }

        [Test]
        public void QuotedFieldContinuesOnTheNextLine()
        {
            TextDataReader reader = Over("a,\"b\nc\",d\nnext,row\n");
            CollectionAssert.AreEqual(new[] { "a", "b" + TextDataReader.LineBreak + "c", "d" },
                Fields(reader.ReadCommaSeparatedRow()));
            CollectionAssert.AreEqual(new[] { "next", "row" }, Fields(reader.ReadCommaSeparatedRow()));
            Assert.IsNull(reader.ReadCommaSeparatedRow());
        }

        [Test]
        public void RowFieldsKeepCommasAndEscapedQuotesInsideQuotes()
        {
            object[][] cases =
            {
                new object[] { "plain,two,three", new[] { "plain", "two", "three" } },
                new object[] { "\"x, y\",z", new[] { "x, y", "z" } },
                new object[] { "\"say \"\"hi\"\"\",end", new[] { "say \"hi\"", "end" } },
                new object[] { "first,\"last\"", new[] { "first", "last" } },
                new object[] { "a,b\\nc", new[] { "a", "b\nc" } },
                new object[] { "trailing,", new[] { "trailing" } },
                new object[] { "KEY,\"\"", new[] { "KEY", "" } },
            };
            foreach (object[] c in cases)
            {
                TextDataReader reader = Over((string)c[0] + "\n");
                CollectionAssert.AreEqual((string[])c[1], Fields(reader.ReadCommaSeparatedRow()), (string)c[0]);
            }
        }

        [Test]
        public void AQuoteOpenAtTheEndGivesNoRow()
        {
            Assert.IsNull(Over("a,\"b\nc").ReadCommaSeparatedRow());
            Assert.IsNull(Over("a,\"b").ReadCommaSeparatedRow());
            Assert.IsNull(Over("").ReadCommaSeparatedRow());
            // A quote opened as a line's last character holds a field that starts on the next line.
            TextDataReader reader = Over("a,\"\nb\",c\n");
            CollectionAssert.AreEqual(new[] { "a", "\nb", "c" }, Fields(reader.ReadCommaSeparatedRow()));
            Assert.IsNull(Over("a,\"").ReadCommaSeparatedRow());
        }

        [Test]
        public void EveryRowIsTheOneSharedList()
        {
            TextDataReader reader = Over("1,2\n3\n");
            BetterList<string> first = reader.ReadCommaSeparatedRow();
            BetterList<string> second = reader.ReadCommaSeparatedRow();
            Assert.AreSame(first, second);
            CollectionAssert.AreEqual(new[] { "3" }, Fields(second));
        }

        [Test]
        public void DamagedDataEndsEveryReadWithoutFailing()
        {
            byte[] noise = new byte[4096];
            uint state = 12345;
            for (int i = 0; i < noise.Length; ++i)
            {
                state = state * 1664525 + 1013904223;
                noise[i] = (byte)(state >> 24);
            }
            TextDataReader rows = new TextDataReader(noise);
            int count = 0;
            while (rows.ReadCommaSeparatedRow() != null)
                Assert.Less(++count, noise.Length);
            Assert.IsFalse(rows.hasMore);
            new TextDataReader(noise).ReadKeyValueTable();
            TextDataReader lines = new TextDataReader(noise);
            count = 0;
            while (lines.ReadLine(false) != null)
                Assert.Less(++count, noise.Length + 1);
        }

        [Test]
        public void OpenFileReadsTheWholeFileOrGivesNoReader()
        {
            string path = Path.Combine(Path.GetTempPath(), "text-data-reader-" + Guid.NewGuid().ToString("N"));
            byte[] content = new byte[70000];
            for (int i = 0; i < content.Length; ++i)
                content[i] = (byte)('a' + i % 26);
            content[content.Length - 1] = (byte)'\n';
            File.WriteAllBytes(path, content);
            try
            {
                TextDataReader reader = TextDataReader.OpenFile(path);
                Assert.IsNotNull(reader);
                CollectionAssert.AreEqual(content, reader.bytes);
                Assert.AreEqual(0, reader.position);
                Assert.AreEqual(content.Length - 1, reader.ReadLine().Length);
            }
            finally
            {
                File.Delete(path);
            }
            Assert.IsNull(TextDataReader.OpenFile(path));
            Assert.IsNull(TextDataReader.OpenFile(Path.GetTempPath()));
            Assert.IsNull(TextDataReader.OpenFile(""));
        }
    }
}
