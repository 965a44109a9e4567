using System;
using System.Collections.Generic;
using System.IO;
using Nerra.Tests.Host;
using NerraEngine;
using NUnit.Framework;
using Vintar.Common;

namespace Nerra.Tests.Scripts.Hosted.Services
{
    // What the file store and the text helpers write to the engine log.
    [TestFixture]
    public class FileStoreLogTests
    {
        static readonly byte[] Ten = { 10, 11, 12, 13, 14, 15, 16, 17, 18, 19 };

        string folder;

        [SetUp]
        public void MakeFolder()
        {
            folder = Path.Combine(Path.GetTempPath(), "nerra-filestore-log-" + Guid.NewGuid().ToString("N"));
            Directory.CreateDirectory(folder);
        }

        [TearDown]
        public void RemoveFolder()
        {
            foreach (string sub in Directory.GetDirectories(folder))
                File.SetAttributes(sub, FileAttributes.Normal);
            Directory.Delete(folder, true);
        }

        // The platform's read-only attribute takes away the write permissions.
        static void MakeReadOnly(string path)
        {
            File.SetAttributes(path, FileAttributes.ReadOnly);
        }

        // "mode|message" of every report; the other fields are those of any script log.
        static List<string> Reports(Action action)
        {
            List<string> reports = new List<string>();
            foreach (string line in TestLog.Captured(action))
            {
                string[] fields = line.Split(new[] { '|' }, 6);
                if (fields[0] == "report")
                    reports.Add(fields[1] + "|" + fields[5]);
            }
            return reports;
        }

        static string ModeOf(string report)
        {
            return report.Substring(0, report.IndexOf('|'));
        }

        static string MessageOf(string report)
        {
            return report.Substring(report.IndexOf('|') + 1);
        }

        [Test]
        public void TheLogRoutinesPrefixTheirMessagesAtTheirLevels()
        {
            List<string> reports = Reports(delegate
            {
                FileStore.LogError("e");
                Debug.LogError("e");
                FileStore.LogWarning("w");
                Debug.LogWarning("w");
                FileStore.LogInfo("i");
                Debug.Log("i");
            });
            Assert.AreEqual(6, reports.Count, string.Join("\n", reports.ToArray()));
            for (int i = 0; i < 6; i += 2)
            {
                Assert.AreEqual(ModeOf(reports[i + 1]), ModeOf(reports[i]), "the level of " + MessageOf(reports[i]));
                Assert.AreEqual(FileStore.LogPrefix + MessageOf(reports[i + 1]), MessageOf(reports[i]));
            }
            Assert.AreNotEqual(ModeOf(reports[0]), ModeOf(reports[2]));
            Assert.AreNotEqual(ModeOf(reports[2]), ModeOf(reports[4]));
        }

        static byte[] Int(int value)
        {
            return BitConverter.GetBytes(value);
        }

        static byte[] Join(params byte[][] parts)
        {
            List<byte> bytes = new List<byte>();
            foreach (byte[] part in parts)
                bytes.AddRange(part);
            return bytes.ToArray();
        }

        static byte[] Record(byte[] data)
        {
            byte[] digest = Digest.Sha1(data);
            return Join(Int(digest.Length), digest, Int(data.Length), data);
        }

        static byte[] Flipped(byte[] bytes, int index)
        {
            byte[] copy = (byte[])bytes.Clone();
            copy[index] ^= 0x40;
            return copy;
        }

        static byte[] Cut(byte[] bytes, int length)
        {
            byte[] copy = new byte[length];
            Array.Copy(bytes, copy, length);
            return copy;
        }

        // A file as damage, a crash or another program leaves it: read failures are logged, a digest that
        // does not match is not.
        public static readonly object[] DamagedRecords =
        {
            new object[] { "empty", new byte[0], true },
            new object[] { "three bytes", new byte[] { 20, 0, 0 }, true },
            new object[] { "negative digest length", Join(Int(-1), new byte[40]), true },
            new object[] { "huge digest length", Join(Int(int.MaxValue), new byte[40]), true },
            new object[] { "negative data length", Join(Int(20), Digest.Sha1(Ten), Int(-5), Ten), true },
            new object[] { "huge data length", Join(Int(20), Digest.Sha1(Ten), Int(int.MaxValue), Ten), true },
            new object[] { "cut inside the data", Cut(Record(Ten), 33), true },
            new object[] { "cut inside the digest", Cut(Record(Ten), 12), true },
            new object[] { "a data byte changed", Flipped(Record(Ten), 30), false },
            new object[] { "a digest byte changed", Flipped(Record(Ten), 9), false },
            new object[] { "an MD5 digest", Join(Int(16), Digest.Md5(Ten), Int(10), Ten), false },
            new object[] { "no digest at all", Join(Int(0), Int(10), Ten), false },
            new object[] { "text", System.Text.Encoding.ASCII.GetBytes("{\"not\": \"a record\"}"), true },
        };

        [TestCaseSource("DamagedRecords")]
        public void ADamagedRecordReadsAsNullAndLoadFailsWithTheIOError(string what, byte[] file, bool logged)
        {
            string path = Path.Combine(folder, "record");
            File.WriteAllBytes(path, file);
            byte[] read = new byte[0];
            List<string> reports = Reports(delegate { read = FileStore.ReadRecord(path, null); });
            Assert.IsNull(read);
            if (logged)
            {
                Assert.AreEqual(1, reports.Count, string.Join("\n", reports.ToArray()));
                StringAssert.StartsWith(FileStore.LogPrefix + FileStore.ReadFailedText + "System.IO.", MessageOf(reports[0]));
            }
            else
            {
                Assert.AreEqual(0, reports.Count, string.Join("\n", reports.ToArray()));
            }
            reports = Reports(delegate { Assert.Throws<IOException>(delegate { FileStore.Load(path, null, null, false); }); });
            Assert.AreEqual(logged ? 1 : 0, reports.Count);
        }

        [Test]
        public void BytesAfterTheDataAreIgnored()
        {
            string path = Path.Combine(folder, "record");
            File.WriteAllBytes(path, Join(Record(Ten), new byte[] { 1, 2, 3 }));
            List<string> reports = Reports(delegate { CollectionAssert.AreEqual(Ten, FileStore.Load(path, null, null, false)); });
            Assert.AreEqual(0, reports.Count);
        }

        [Test]
        public void AMissingFileIsALoggedReadFailure()
        {
            byte[] read = new byte[0];
            List<string> reports = Reports(delegate { read = FileStore.ReadRecord(Path.Combine(folder, "absent"), null); });
            Assert.IsNull(read);
            Assert.AreEqual(1, reports.Count);
            StringAssert.Contains("FileNotFoundException", reports[0]);
        }

        [Test]
        public void ADamagedCopyIsSkippedForTheNextIntactOne()
        {
            string path = Path.Combine(folder, "stats");
            FileStore.Save(path, Ten, null, 0, -1, 0, 0, null, 0, 0);
            File.WriteAllBytes(path + ".4", Join(Int(int.MaxValue), new byte[8]));
            File.SetLastWriteTimeUtc(path, DateTime.UtcNow.AddMinutes(-5));
            byte[] read = null;
            List<string> reports = Reports(delegate { read = FileStore.Load(path, null, null, false); });
            CollectionAssert.AreEqual(Ten, read);
            Assert.AreEqual(1, reports.Count, "the newest copy's read failure");
        }

        // Where a user's setup keeps a target from being written.
        public static readonly object[] UnwritableTargets = { "folder is a file", "missing folder", "read-only file",
            "read-only folder" };

        [TestCaseSource("UnwritableTargets")]
        public void AFailedTargetIsLoggedAndTheOthersAreStillWritten(string kind)
        {
            string target = Unwritable(kind);
            byte[] before = File.Exists(target) ? File.ReadAllBytes(target) : null;

            List<string> reports = Reports(delegate
            {
                IOException error = Assert.Throws<IOException>(delegate
                {
                    FileStore.Save(target, Ten, null, 0, -1, 0, 0, null, 0, 0);
                });
                Assert.AreEqual(FileStore.NothingSavedMessage, error.Message);
            });
            Assert.AreEqual(1, reports.Count, string.Join("\n", reports.ToArray()));
            StringAssert.StartsWith(FileStore.LogPrefix + FileStore.SaveFailedText + target + FileStore.SaveFailedSeparator,
                MessageOf(reports[0]));
            if (before != null)
                CollectionAssert.AreEqual(before, File.ReadAllBytes(target), "the old record stays");

            string alt = Path.Combine(folder, "backup");
            reports = Reports(delegate { FileStore.Save(target, Ten, null, 0, -1, 0, 0, alt, 1, 4); });
            Assert.AreEqual(1, reports.Count);
            CollectionAssert.AreEqual(Ten, FileStore.ReadRecord(alt + ".0", null));
            CollectionAssert.AreEqual(Ten, FileStore.ReadRecord(alt + ".1", null));
            CollectionAssert.AreEqual(Ten, FileStore.Load(alt, null, null, false));
            if (before != null)
                CollectionAssert.AreEqual(before, File.ReadAllBytes(target));
            string[] left = Directory.GetFiles(Path.GetDirectoryName(alt), "*.tmp");
            Assert.AreEqual(0, left.Length, "no temporary file is left behind");
        }

        string Unwritable(string kind)
        {
            switch (kind)
            {
                case "folder is a file":
                    File.WriteAllBytes(Path.Combine(folder, "plain"), new byte[1]);
                    return Path.Combine(folder, "plain/record");
                case "missing folder":
                    return Path.Combine(folder, "absent/record");
                case "read-only file":
                {
                    string path = Path.Combine(folder, "locked");
                    FileStore.Save(path, new byte[] { 1, 2 }, null, 0, -1, 0, 0, null, 0, 0);
                    MakeReadOnly(path);
                    return path;
                }
                default:
                {
                    string sub = Path.Combine(folder, "readonly");
                    Directory.CreateDirectory(sub);
                    string path = Path.Combine(sub, "record");
                    FileStore.Save(path, new byte[] { 1, 2 }, null, 0, -1, 0, 0, null, 0, 0);
                    MakeReadOnly(sub);
                    string probe = Path.Combine(sub, "probe");
                    try
                    {
                        File.WriteAllBytes(probe, new byte[1]);
                    }
                    catch (UnauthorizedAccessException)
                    {
                        return path;
                    }
                    File.Delete(probe);
                    Assert.Ignore("Folder permissions do not bind this user (the tests run as the superuser).");
                    return path;
                }
            }
        }
    }

    [TestFixture]
    public class TextUtilLogTests
    {
        enum Tier
        {
            Bronze,
            Silver,
            Gold
        }

        static string[] Messages(Action action)
        {
            TestHost.BeginLogCapture();
            action();
            return TestHost.EndLogCapture();
        }

        [TestCase("Silver", false, 0)]
        [TestCase("gOLD", false, 0)]
        [TestCase("1", false, 0)]
        [TestCase("Bronze, Gold", false, 0)]
        [TestCase("", true, 0)]
        [TestCase(null, true, 0)]
        [TestCase("", false, 1)]
        [TestCase(null, false, 1)]
        [TestCase("Platinum", true, 1)]
        [TestCase("Silver;Gold", false, 1)]
        [TestCase("99999999999", false, 1)]
        public void CheckEnumValueLogsOnlyABadValue(string value, bool allowEmpty, int logged)
        {
            string[] messages = Messages(delegate { TextUtil.CheckEnumValue(typeof(Tier), value, allowEmpty, "Settings.tier"); });
            Assert.AreEqual(logged, messages.Length, string.Join("\n", messages));
            if (logged > 0)
                Assert.AreEqual("Settings.tier" + TextUtil.EnumValueMessage + "Bronze, Silver, Gold", messages[0]);
        }

        [Test]
        public void ABracketedKeyIsLoggedAndStillWritten()
        {
            Dictionary<string, string> map = new Dictionary<string, string>();
            map["a]b"] = "1";
            map["ok"] = "2";
            string text = null;
            string[] messages = Messages(delegate { text = TextUtil.FormatSections(map); });
            Assert.AreEqual(1, messages.Length, string.Join("\n", messages));
            Assert.AreEqual(TextUtil.BracketedKeyMessage + "a]b", messages[0]);
            string nl = Environment.NewLine;
            Assert.AreEqual("[a]b]" + nl + "1" + nl + nl + "[ok]" + nl + "2" + nl + nl, text);
        }
    }
}
