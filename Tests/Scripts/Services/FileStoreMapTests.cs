using System;
using System.Collections.Generic;
using System.IO;
using System.Text;
using NUnit.Framework;
using Vintar.Common;

namespace Nerra.Tests.Scripts.Services
{
    [TestFixture]
    public class FileStoreMapTests
    {
        public enum Stat
        {
            Wins = 0,
            Losses = 1,
            Draws = 5
        }

        static byte[] Written(Action<BinaryWriter> write)
        {
            MemoryStream stream = new MemoryStream();
            BinaryWriter writer = new BinaryWriter(stream);
            write(writer);
            writer.Flush();
            return stream.ToArray();
        }

        static BinaryReader Reader(byte[] bytes)
        {
            return new BinaryReader(new MemoryStream(bytes));
        }

        // A stream that cannot tell its length, as a network or pipe stream.
        class ForwardOnlyStream : Stream
        {
            readonly MemoryStream inner;

            public ForwardOnlyStream(byte[] bytes)
            {
                inner = new MemoryStream(bytes);
            }

            public override bool CanRead { get { return true; } }
            public override bool CanSeek { get { return false; } }
            public override bool CanWrite { get { return false; } }
            public override long Length { get { throw new NotSupportedException(); } }

            public override long Position
            {
                get { throw new NotSupportedException(); }
                set { throw new NotSupportedException(); }
            }

            public override int Read(byte[] buffer, int offset, int count)
            {
                return inner.Read(buffer, offset, count);
            }

            public override void Flush()
            {
            }

            public override long Seek(long offset, SeekOrigin origin)
            {
                throw new NotSupportedException();
            }

            public override void SetLength(long value)
            {
                throw new NotSupportedException();
            }

            public override void Write(byte[] buffer, int offset, int count)
            {
                throw new NotSupportedException();
            }
        }

        [Test]
        public void TheTextMapLayoutIsCountThenSevenBitLengthsAndUtf8()
        {
            Dictionary<string, string> map = new Dictionary<string, string>();
            map["a"] = "\u00e9";
            byte[] bytes = Written(w => FileStore.WriteTextMap(w, map));
            CollectionAssert.AreEqual(new byte[] { 1, 0, 0, 0, 1, 0x61, 2, 0xC3, 0xA9 }, bytes);
            CollectionAssert.AreEquivalent(map, FileStore.ReadTextMap(Reader(bytes)));

            Dictionary<string, string> longer = new Dictionary<string, string>();
            longer[new string('k', 200)] = new string('v', 5000);
            longer[""] = "";
            byte[] both = Written(w => FileStore.WriteTextMap(w, longer));
            Assert.AreEqual(0xC8, both[4], "200 in 7-bit groups: C8 01");
            Assert.AreEqual(0x01, both[5]);
            CollectionAssert.AreEquivalent(longer, FileStore.ReadTextMap(Reader(both)));
            CollectionAssert.AreEquivalent(longer, FileStore.ReadTextMap(new BinaryReader(new ForwardOnlyStream(both))));
        }

        [Test]
        public void EnumMapsWriteMemberNamesAndReadBack()
        {
            Dictionary<Stat, int> counts = new Dictionary<Stat, int>();
            counts[Stat.Wins] = 3;
            counts[Stat.Draws] = -7;
            byte[] bytes = Written(w => FileStore.WriteEnumIntMap(w, counts));
            CollectionAssert.AreEqual(new byte[] { 2, 0, 0, 0, 4, 0x57, 0x69, 0x6E, 0x73, 3, 0, 0, 0 }, Slice(bytes, 0, 13));
            CollectionAssert.AreEquivalent(counts, FileStore.ReadEnumIntMap<Stat>(Reader(bytes)));

            Dictionary<Stat, string> texts = new Dictionary<Stat, string>();
            texts[Stat.Losses] = "none";
            texts[Stat.Wins] = "";
            byte[] textBytes = Written(w => FileStore.WriteEnumTextMap(w, texts));
            CollectionAssert.AreEquivalent(texts, FileStore.ReadEnumTextMap<Stat>(Reader(textBytes)));
        }

        static byte[] Slice(byte[] bytes, int offset, int count)
        {
            byte[] slice = new byte[count];
            Array.Copy(bytes, offset, slice, 0, count);
            return slice;
        }

        static byte[] NamedEntries(params string[] namesAndValues)
        {
            return Written(w =>
            {
                w.Write(namesAndValues.Length / 2);
                for (int i = 0; i < namesAndValues.Length; i += 2)
                {
                    w.Write(namesAndValues[i]);
                    w.Write(int.Parse(namesAndValues[i + 1]));
                }
            });
        }

        static byte[] NamedTexts(params string[] namesAndValues)
        {
            return Written(w =>
            {
                w.Write(namesAndValues.Length / 2);
                foreach (string text in namesAndValues)
                    w.Write(text);
            });
        }

        [Test]
        public void ACaseOnlyDifferenceIsAcceptedForIntegersAndSkippedForTexts()
        {
            Dictionary<Stat, int> counts = FileStore.ReadEnumIntMap<Stat>(Reader(NamedEntries("wINS", "4", "Losses", "1")));
            Assert.AreEqual(4, counts[Stat.Wins]);
            Assert.AreEqual(1, counts[Stat.Losses]);

            Dictionary<Stat, string> texts = FileStore.ReadEnumTextMap<Stat>(Reader(NamedTexts("wins", "a", "Draws", "b",
                "Unknown", "c", "5", "d", "Wins, Losses", "e")));
            Assert.AreEqual(1, texts.Count);
            Assert.AreEqual("b", texts[Stat.Draws]);
        }

        [Test]
        public void AKeyReadTwiceKeepsTheLaterValue()
        {
            Assert.AreEqual(2, FileStore.ReadEnumIntMap<Stat>(Reader(NamedEntries("Wins", "1", "wins", "2")))[Stat.Wins]);
            Assert.AreEqual("y", FileStore.ReadTextMap(Reader(NamedTexts("k", "x", "k", "y")))["k"]);
            Assert.AreEqual("y", FileStore.ReadEnumTextMap<Stat>(Reader(NamedTexts("Wins", "x", "Wins", "y")))[Stat.Wins]);
        }

        [TestCase("Unknown")]
        [TestCase("")]
        [TestCase("99999999999")]
        [TestCase("Wins; Losses")]
        public void AnIntegerMapNameOfNoMemberIsAnArgumentError(string name)
        {
            Assert.Throws<ArgumentException>(delegate { FileStore.ReadEnumIntMap<Stat>(Reader(NamedEntries(name, "1"))); });
        }

        [Test]
        public void AKeyWithoutMemberNameIsAnIOErrorAfterWhatWasWritten()
        {
            Dictionary<Stat, int> counts = new Dictionary<Stat, int>();
            counts[Stat.Losses] = 1;
            counts[(Stat)3] = 2;
            MemoryStream stream = new MemoryStream();
            BinaryWriter writer = new BinaryWriter(stream);
            IOException error = Assert.Throws<IOException>(delegate { FileStore.WriteEnumIntMap(writer, counts); });
            Assert.AreEqual(FileStore.NoMemberNameMessage, error.Message);
            writer.Flush();
            CollectionAssert.AreEqual(new byte[] { 2, 0, 0, 0, 6, 0x4C, 0x6F, 0x73, 0x73, 0x65, 0x73, 1, 0, 0, 0 },
                stream.ToArray());

            Dictionary<Stat, string> texts = new Dictionary<Stat, string>();
            texts[(Stat)9] = "x";
            Assert.Throws<IOException>(delegate { FileStore.WriteEnumTextMap(new BinaryWriter(new MemoryStream()), texts); });
        }

        public static readonly object[] DamagedMaps =
        {
            // A negative count.
            new object[] { new byte[] { 0xFF, 0xFF, 0xFF, 0xFF } },
            // A count far beyond the bytes that follow.
            new object[] { new byte[] { 0xFF, 0xFF, 0xFF, 0x7F, 1, 0x61, 1, 0x62 } },
            // A text length of 2^31 - 1 in five groups, with nothing after it.
            new object[] { new byte[] { 1, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0x07 } },
            // A text length whose fifth group overflows 32 bits.
            new object[] { new byte[] { 1, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F, 0x61 } },
            // Six length groups.
            new object[] { new byte[] { 1, 0, 0, 0, 0x80, 0x80, 0x80, 0x80, 0x80, 0x00 } },
            // Cut inside the count, inside a text, and before a value.
            new object[] { new byte[] { 1, 0 } },
            new object[] { new byte[] { 1, 0, 0, 0, 5, 0x61 } },
            new object[] { new byte[] { 1, 0, 0, 0, 1, 0x61 } },
            new object[] { new byte[0] },
        };

        [TestCaseSource("DamagedMaps")]
        public void DamagedMapsAreIOErrorsWithoutAllocatingForTheirClaims(byte[] bytes)
        {
            Assert.Catch<IOException>(delegate { FileStore.ReadTextMap(Reader(bytes)); });
            Assert.Catch<IOException>(delegate { FileStore.ReadEnumTextMap<Stat>(Reader(bytes)); });
            Assert.Catch<IOException>(delegate { FileStore.ReadTextMap(new BinaryReader(new ForwardOnlyStream(bytes))); });
            Assert.Catch<IOException>(delegate { FileStore.ReadEnumIntMap<Stat>(Reader(bytes)); });
        }

        [Test]
        public void ANegativeCountIsTheIOError()
        {
            IOException error = Assert.Throws<IOException>(delegate
            {
                FileStore.ReadTextMap(Reader(new byte[] { 0xFE, 0xFF, 0xFF, 0xFF }));
            });
            Assert.AreEqual(FileStore.NegativeCountMessage, error.Message);
        }

        [Test]
        public void AnEmptyMapIsItsCountAlone()
        {
            byte[] bytes = Written(w => FileStore.WriteTextMap(w, new Dictionary<string, string>()));
            CollectionAssert.AreEqual(new byte[] { 0, 0, 0, 0 }, bytes);
            Assert.AreEqual(0, FileStore.ReadTextMap(Reader(bytes)).Count);
            Assert.AreEqual(0, FileStore.ReadEnumIntMap<Stat>(Reader(bytes)).Count);
        }
    }
}
