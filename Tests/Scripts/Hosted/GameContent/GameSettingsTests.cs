using System;
using System.Collections.Generic;
using System.Diagnostics;
using System.Globalization;
using System.IO;
using System.Text;
using NUnit.Framework;
using Vintar.Common;

namespace Nerra.Tests.Scripts.Hosted.GameContent
{
    // Bytes written out by hand: strings with a one-byte length (all texts here are short), little-endian
    // integers.
    public class Bytes
    {
        readonly List<byte> bytes = new List<byte>();

        public Bytes Str(string text)
        {
            byte[] utf8 = Encoding.UTF8.GetBytes(text);
            Assert.Less(utf8.Length, 128, "a one-byte length");
            bytes.Add((byte)utf8.Length);
            bytes.AddRange(utf8);
            return this;
        }

        public Bytes I32(int value)
        {
            for (int shift = 0; shift < 32; shift += 8)
                bytes.Add((byte)(value >> shift));
            return this;
        }

        public Bytes I64(long value)
        {
            for (int shift = 0; shift < 64; shift += 8)
                bytes.Add((byte)(value >> shift));
            return this;
        }

        public Bytes U8(byte value)
        {
            bytes.Add(value);
            return this;
        }

        public Bytes F32(float value)
        {
            return I32(BitConverter.ToInt32(BitConverter.GetBytes(value), 0));
        }

        public Bytes Raw(byte[] more)
        {
            bytes.AddRange(more);
            return this;
        }

        // A section: name, payload length, payload.
        public Bytes Section(string name, byte[] payload)
        {
            return Str(name).I32(payload.Length).Raw(payload);
        }

        public byte[] ToArray()
        {
            return bytes.ToArray();
        }
    }

    // The settings file as the first use of the class in a process finds it; each case runs in a host of its
    // own, on a persistent folder of the test's.
    // Starts host processes of its own: a ctest entry of its own runs it beside the rest.
    [TestFixture, Category("OwnHost")]
    public class GameSettingsFileTests
    {
        string dataHome;
        string folder;
        string file;

        const string StoreHeader = "Vintar.Common.DataStore:Data";

        [SetUp]
        public void MakeFolder()
        {
            dataHome = Path.Combine(Path.GetTempPath(), "nerra-settings-" + Guid.NewGuid().ToString("N"));
            folder = ChildRun.PersistentFolder(dataHome);
            Directory.CreateDirectory(folder);
            file = folder + GameSettings.FileName;
        }

        [TearDown]
        public void RemoveFolder()
        {
            if (Directory.Exists(dataHome))
                Directory.Delete(dataHome, true);
        }

        // The defaults as the child writes them; keys 13 and 14 depend on the time and are left out.
        static readonly Dictionary<string, string> Defaults = new Dictionary<string, string>
        {
            { "UserId", "" }, { "FirstFlag", "False" }, { "SecondFlag", "False" }, { "CharacterDatabase", "" },
            { "CharacterDatabaseVersion", "0" }, { "MusicVolume", "1" }, { "EffectsVolume", "1" },
            { "SeenChallenges", "" }, { "SeenFriendChallenges", "" }, { "FriendCache", "" }, { "PendingReceipts", "" },
            { "NotificationsEnabled", "False" }, { "FirstTime", "0" }, { "FirstCount", "0" }, { "SecondCount", "0" },
            { "ThirdCount", "0" }, { "SecondTime", "0" }, { "FourthCount", "0" }, { "ThirdFlag", "False" },
            { "TipCounter", "0" }, { "FirstPurchaseReported", "False" },
        };

        // The unreadable file kept under number n.
        string Kept(int number)
        {
            return file + GameSettings.KeptSuffix + "." + number;
        }

        static string Mode(string path)
        {
            ProcessStartInfo start = new ProcessStartInfo("stat", "-c %a \"" + path + "\"");
            start.UseShellExecute = false;
            start.RedirectStandardOutput = true;
            using (Process stat = Process.Start(start))
            {
                string mode = stat.StandardOutput.ReadToEnd().Trim();
                stat.WaitForExit();
                return mode;
            }
        }

        static byte[] FlipLastByte(string path)
        {
            byte[] bytes = File.ReadAllBytes(path);
            bytes[bytes.Length - 1] ^= 0x10;
            File.WriteAllBytes(path, bytes);
            return bytes;
        }

        static void AssertDefaults(ChildRun run)
        {
            Assert.AreEqual(23, run.Values.Count);
            foreach (KeyValuePair<string, string> pair in Defaults)
                Assert.AreEqual(pair.Value, run.Values[pair.Key], pair.Key);
        }

        // One record of the store's section: the key's name, the type code and the value.
        class Record
        {
            public string Key;
            public DataEntryTypeCode Code;
            public object Value;
        }

        // The file taken apart by hand: the record (with the fixed key), the block's header and its one
        // section, then the store's header and its records.
        static List<Record> Decode(string path)
        {
            byte[] block = FileStore.Load(path, GameSettings.FileKey, null, false);
            BinaryReader reader = new BinaryReader(new MemoryStream(block));
            Assert.AreEqual(GameSettings.HeaderText, reader.ReadString());
            Assert.AreEqual(1, reader.ReadInt32(), "the section count");
            Assert.AreEqual(GameSettings.SectionName, reader.ReadString());
            int length = reader.ReadInt32();
            Assert.AreEqual(block.Length - reader.BaseStream.Position, length, "the payload runs to the end");
            Assert.AreEqual(StoreHeader, reader.ReadString());
            int count = reader.ReadInt32();
            List<Record> records = new List<Record>();
            for (int i = 0; i < count; ++i)
            {
                Record record = new Record { Key = reader.ReadString(), Code = (DataEntryTypeCode)reader.ReadByte() };
                switch (record.Code)
                {
                    case DataEntryTypeCode.String: record.Value = reader.ReadString(); break;
                    case DataEntryTypeCode.Boolean: record.Value = reader.ReadBoolean(); break;
                    case DataEntryTypeCode.Int32: record.Value = reader.ReadInt32(); break;
                    case DataEntryTypeCode.Single: record.Value = reader.ReadSingle(); break;
                    case DataEntryTypeCode.DateTime: record.Value = reader.ReadInt64(); break;
                    default: Assert.Fail("unexpected type code " + record.Code); break;
                }
                records.Add(record);
            }
            Assert.AreEqual(block.Length, reader.BaseStream.Position, "nothing after the records");
            return records;
        }

        [Test]
        [Category("Host3")]
        public void TheFirstUseWritesTheDefaultsAndAChangeReachesTheNextProcess()
        {
            long before = DateTime.UtcNow.Ticks;
            ChildRun first = ChildRun.Start("load", dataHome);
            long after = DateTime.UtcNow.Ticks;
            Assert.AreEqual(file, first.Notes["path"]);
            Assert.AreEqual(1, first.Reports.Count, first.AllReports());
            StringAssert.Contains(GameSettings.LoadFailedText, first.Reports[0]);
            AssertDefaults(first);
            Assert.IsFalse(File.Exists(Kept(0)), "nothing to keep on a first start");

            object[][] expected =
            {
                new object[] { "UserId", DataEntryTypeCode.String, "" },
                new object[] { "FirstFlag", DataEntryTypeCode.Boolean, false },
                new object[] { "SecondFlag", DataEntryTypeCode.Boolean, false },
                new object[] { "CharacterDatabase", DataEntryTypeCode.String, "" },
                new object[] { "CharacterDatabaseVersion", DataEntryTypeCode.Int32, 0 },
                new object[] { "MusicVolume", DataEntryTypeCode.Single, 1.0f },
                new object[] { "EffectsVolume", DataEntryTypeCode.Single, 1.0f },
                new object[] { "SeenChallenges", DataEntryTypeCode.String, "" },
                new object[] { "SeenFriendChallenges", DataEntryTypeCode.String, "" },
                new object[] { "FriendCache", DataEntryTypeCode.String, "" },
                new object[] { "PendingReceipts", DataEntryTypeCode.String, "" },
                new object[] { "NotificationsEnabled", DataEntryTypeCode.Boolean, false },
                new object[] { "FirstTime", DataEntryTypeCode.DateTime, DateTime.MinValue.Ticks },
                new object[] { "DailyTime", DataEntryTypeCode.DateTime, null },
                new object[] { "HourlyTime", DataEntryTypeCode.DateTime, null },
                new object[] { "FirstCount", DataEntryTypeCode.Int32, 0 },
                new object[] { "SecondCount", DataEntryTypeCode.Int32, 0 },
                new object[] { "ThirdCount", DataEntryTypeCode.Int32, 0 },
                new object[] { "SecondTime", DataEntryTypeCode.DateTime, DateTime.MinValue.Ticks },
                new object[] { "FourthCount", DataEntryTypeCode.Int32, 0 },
                new object[] { "ThirdFlag", DataEntryTypeCode.Boolean, false },
                new object[] { "TipCounter", DataEntryTypeCode.Int32, 0 },
                new object[] { "FirstPurchaseReported", DataEntryTypeCode.Boolean, false },
            };
            List<Record> records = Decode(file);
            Assert.AreEqual(expected.Length, records.Count);
            for (int i = 0; i < expected.Length; ++i)
            {
                Assert.AreEqual(expected[i][0], records[i].Key, "record " + i);
                Assert.AreEqual(expected[i][1], records[i].Code, records[i].Key);
                if (expected[i][2] != null)
                    Assert.AreEqual(expected[i][2], records[i].Value, records[i].Key);
            }
            // The start time plus 24 hours and plus one hour, taken while the first process ran.
            long day = TimeSpan.FromHours(24).Ticks, hour = TimeSpan.FromHours(1).Ticks;
            long daily = (long)records[13].Value, hourly = (long)records[14].Value;
            Assert.That(daily, Is.InRange(before + day, after + day));
            Assert.That(hourly, Is.InRange(before + hour, after + hour));
            Assert.AreEqual(daily.ToString(CultureInfo.InvariantCulture), first.Values["DailyTime"]);

            ChildRun change = ChildRun.Start("change", dataHome);
            Assert.AreEqual(0, change.Reports.Count, change.AllReports());
            Assert.AreEqual("True", change.Notes["firstWrote"]);
            Assert.AreEqual("False", change.Notes["secondWrote"], "a second save without a change writes nothing");

            ChildRun next = ChildRun.Start("load", dataHome);
            Assert.AreEqual(0, next.Reports.Count, next.AllReports());
            Assert.AreEqual("player-7", next.Values["UserId"]);
            Assert.AreEqual("0.25", next.Values["MusicVolume"]);
            Assert.AreEqual("5", next.Values["TipCounter"]);
            Assert.AreEqual(first.Values["DailyTime"], next.Values["DailyTime"], "the stored time, not a new one");
            Assert.AreEqual("1", next.Values["EffectsVolume"]);
        }

        // A store section holding only the user id.
        static byte[] UserIdPayload(string userId)
        {
            return new Bytes().Str(StoreHeader).I32(1).Str("UserId").U8((byte)DataEntryTypeCode.String).Str(userId)
                .ToArray();
        }

        static byte[] ValidBlock(string userId)
        {
            return new Bytes().Str(GameSettings.HeaderText).I32(1).Section(GameSettings.SectionName, UserIdPayload(userId))
                .ToArray();
        }

        public enum Outcome
        {
            Reset,           // one log line, the file kept beside and rewritten with the defaults
            DefaultsKept,    // the defaults in memory, nothing logged, the file as it was
            Read,            // the stored user id, nothing logged, the file as it was
        }

        static object[] Case(string name, byte[] block, string key, Outcome outcome)
        {
            return new object[] { name, block, key, outcome };
        }

        // The cases run in two hosts of their own, alternately (categories "Host2" and "Host4").
        static IEnumerable<TestCaseData> HandMadeFiles()
        {
            int index = 0;
            foreach (object[] arguments in HandMadeFileCases())
                yield return new TestCaseData(arguments).SetCategory(index++ % 2 == 0 ? "Host2" : "Host4");
        }

        static IEnumerable<object[]> HandMadeFileCases()
        {
            byte[] valid = ValidBlock("kept");
            byte[] truncated = new byte[valid.Length - 3];
            Array.Copy(valid, truncated, truncated.Length);
            yield return Case("wrong header",
                new Bytes().Str("OtherSettings").I32(1).Section(GameSettings.SectionName, UserIdPayload("kept")).ToArray(),
                GameSettings.FileKey, Outcome.Reset);
            yield return Case("no sections", new Bytes().Str(GameSettings.HeaderText).I32(0).ToArray(),
                GameSettings.FileKey, Outcome.DefaultsKept);
            yield return Case("only an unknown section",
                new Bytes().Str(GameSettings.HeaderText).I32(1).Section("Later", new byte[] { 1, 2, 3 }).ToArray(),
                GameSettings.FileKey, Outcome.DefaultsKept);
            yield return Case("an unknown section first",
                new Bytes().Str(GameSettings.HeaderText).I32(2).Section("Later", new byte[] { 9, 8, 7, 6, 5, 4, 3 })
                    .Section(GameSettings.SectionName, UserIdPayload("kept")).ToArray(),
                GameSettings.FileKey, Outcome.Read);
            yield return Case("a truncated block", truncated, GameSettings.FileKey, Outcome.Reset);
            yield return Case("a negative section length",
                new Bytes().Str(GameSettings.HeaderText).I32(2).Str("Later").I32(-12)
                    .Section(GameSettings.SectionName, UserIdPayload("kept")).ToArray(),
                GameSettings.FileKey, Outcome.Reset);
            yield return Case("the largest section count",
                new Bytes().Str(GameSettings.HeaderText).I32(int.MaxValue)
                    .Section(GameSettings.SectionName, UserIdPayload("kept")).ToArray(),
                GameSettings.FileKey, Outcome.Reset);
            yield return Case("a section payload cut short",
                new Bytes().Str(GameSettings.HeaderText).I32(1)
                    .Str(GameSettings.SectionName).I32(UserIdPayload("kept").Length - 2).Raw(UserIdPayload("kept")).ToArray(),
                GameSettings.FileKey, Outcome.Reset);
            yield return Case("another file-store key", valid, "another key", Outcome.Reset);
        }

        [Test, TestCaseSource("HandMadeFiles")]
        public void AHandMadeFileIsReadOrReplaced(string name, byte[] block, string key, Outcome outcome)
        {
            FileStore.Save(file, block, key, 0, -1, 0, 0, null, 0, 0);
            byte[] original = File.ReadAllBytes(file);

            ChildRun run = ChildRun.Start("load", dataHome);

            if (outcome == Outcome.Read)
            {
                Assert.AreEqual("kept", run.Values["UserId"]);
                Assert.AreEqual("1", run.Values["MusicVolume"], "the keys the file leaves out keep their defaults");
            }
            else
            {
                AssertDefaults(run);
            }
            if (outcome != Outcome.Reset)
            {
                Assert.AreEqual(0, run.Reports.Count, run.AllReports());
                CollectionAssert.AreEqual(original, File.ReadAllBytes(file), "the file is left as it was");
                Assert.IsFalse(File.Exists(Kept(0)));
                return;
            }
            Assert.AreEqual(1, run.Reports.Count, run.AllReports());
            StringAssert.Contains(GameSettings.LoadFailedText, run.Reports[0]);
            CollectionAssert.AreEqual(original, File.ReadAllBytes(Kept(0)), "the kept copy");
            List<Record> records = Decode(file);
            Assert.AreEqual(23, records.Count);
            Assert.AreEqual("", records[0].Value, "the rewritten file holds the defaults");
        }

        // Three processes each add a receipt and save; a byte of the settings file flips after the first and
        // after the second. Each next process falls back to the newest intact save, so no receipt is lost, and
        // each damaged file is kept under a number of its own. Every file is its owner's only.
        [Test]
        public void AFlippedByteLosesNothingThatWasSavedBefore()
        {
            ChildRun first = ChildRun.Start("addReceipt", dataHome);
            Assert.AreEqual("r1;", first.Values["PendingReceipts"]);
            Assert.AreEqual("player-9", first.Values["UserId"]);
            byte[] firstDamage = FlipLastByte(file);

            ChildRun second = ChildRun.Start("addReceipt", dataHome);
            Assert.AreEqual(1, second.Reports.Count, second.AllReports());
            StringAssert.Contains(GameSettings.FellBackText, second.Reports[0]);
            Assert.AreEqual("r1;r2;", second.Values["PendingReceipts"], "the first save came back");
            CollectionAssert.AreEqual(firstDamage, File.ReadAllBytes(Kept(0)), "the damaged file, kept");
            byte[] secondDamage = FlipLastByte(file);

            ChildRun third = ChildRun.Start("load", dataHome);
            Assert.AreEqual(1, third.Reports.Count, third.AllReports());
            Assert.AreEqual("r1;r2;", third.Values["PendingReceipts"]);
            Assert.AreEqual("player-9", third.Values["UserId"]);
            CollectionAssert.AreEqual(firstDamage, File.ReadAllBytes(Kept(0)), "the first kept file stays");
            CollectionAssert.AreEqual(secondDamage, File.ReadAllBytes(Kept(1)), "the second has its own number");
            Assert.IsFalse(File.Exists(Kept(2)));

            foreach (string path in new[] { file + ".0", file + ".1", Kept(0), Kept(1) })
                Assert.AreEqual("600", Mode(path), path);
            ChildRun fourth = ChildRun.Start("addReceipt", dataHome);
            Assert.AreEqual(0, fourth.Reports.Count, fourth.AllReports());
            Assert.AreEqual("r1;r2;r3;", fourth.Values["PendingReceipts"]);
            Assert.AreEqual("600", Mode(file));
        }

        // Each save writes the file and the older copy: the copies hold the last two saves, so a damaged file and
        // a damaged newest copy still leave the save before.
        [Test]
        [Category("Host3")]
        public void TheCopiesHoldTheLastTwoSaves()
        {
            ChildRun.Start("addReceipt", dataHome);
            ChildRun.Start("addReceipt", dataHome);
            FlipLastByte(file);
            string newest = new FileInfo(file + ".0").LastWriteTimeUtc > new FileInfo(file + ".1").LastWriteTimeUtc
                ? file + ".0" : file + ".1";
            FlipLastByte(newest);
            File.SetLastWriteTimeUtc(newest, DateTime.UtcNow);
            ChildRun run = ChildRun.Start("load", dataHome);
            Assert.AreEqual("r1;", run.Values["PendingReceipts"], "the save before the last");
            StringAssert.Contains(GameSettings.FellBackText, run.AllReports());
            Assert.IsTrue(File.Exists(Kept(0)) && File.Exists(Kept(1)), "both damaged files kept");
        }

        // The settings file's name taken by a folder: no save can succeed (whoever runs the test), so the
        // defaults stay in memory and the class is still usable.
        [Test]
        public void WhenNoSaveCanSucceedTheDefaultsStayInMemory()
        {
            Directory.CreateDirectory(file);
            ChildRun run = ChildRun.Start("use", dataHome);
            AssertDefaults(run);
            Assert.AreEqual("True", run.Notes["instance"]);
            Assert.AreEqual("True", run.Notes["dirty"], "a set still marks the collection changed");
            Assert.AreEqual("in-memory", run.Notes["userId"]);
            Assert.AreEqual("IOException", run.Notes["save"]);
            string reports = run.AllReports();
            StringAssert.Contains(GameSettings.LoadFailedText, reports);
            StringAssert.Contains(GameSettings.SaveFailedText, reports);
            Assert.IsTrue(Directory.Exists(file), "the folder in the file's place is left alone");
        }

        // A data home that is a file leaves no persistent folder: nothing is written at the top of the file
        // system in its place.
        [Test]
        public void WithoutAPersistentFolderNothingIsWritten()
        {
            Directory.Delete(dataHome, true);
            File.WriteAllText(dataHome, "not a folder");
            try
            {
                ChildRun run = ChildRun.Start("use", dataHome);
                AssertDefaults(run);
                Assert.AreEqual("", run.Notes["path"]);
                Assert.AreEqual("IOException", run.Notes["save"]);
                StringAssert.Contains(GameSettings.NoFolderMessage, run.AllReports());
            }
            finally
            {
                File.Delete(dataHome);
            }
        }
    }

    // The settings of this host process, on the host's own persistent folder.
    [TestFixture]
    public class GameSettingsTests
    {
        [Test]
        public void TheKeysAreTheStorableEnumerationData()
        {
            Assert.AreSame(typeof(Data), StorableEnums.Find("Data"));
            Array values = Enum.GetValues(typeof(Data));
            Assert.AreEqual(23, values.Length);
            for (int i = 0; i < values.Length; ++i)
                Assert.AreEqual(i, (int)values.GetValue(i));
        }

        // Every value set, saved, and the file's block compared with one written out by hand.
        [Test]
        public void SaveWritesTheBlockOfTheCollection()
        {
            DataStore<Data> settings = GameSettings.Instance;
            Dictionary<Data, object> previous = new Dictionary<Data, object>();
            foreach (Data key in Enum.GetValues(typeof(Data)))
                previous[key] = GameContentChild.Boxed(key);
            DateTime daily = new DateTime(2030, 1, 2, 3, 4, 5, DateTimeKind.Utc);
            DateTime hourly = new DateTime(636000000000000000L);
            try
            {
                settings.Set(Data.UserId, "u1");
                settings.Set(Data.SecondFlag, true);
                settings.Set(Data.CharacterDatabaseVersion, 258);
                settings.Set(Data.MusicVolume, 0.5f);
                settings.Set(Data.DailyTime, daily);
                settings.Set(Data.HourlyTime, hourly);
                settings.Set(Data.TipCounter, -1);
                settings.Set(Data.FirstPurchaseReported, true);
                Assert.IsTrue(settings.IsDirty());
                GameSettings.Save();
                Assert.IsFalse(settings.IsDirty(), "the changed mark is cleared");

                Bytes records = new Bytes().Str("Vintar.Common.DataStore:Data").I32(23);
                records.Str("UserId").U8(8).Str("u1");
                records.Str("FirstFlag").U8(0).U8(0);
                records.Str("SecondFlag").U8(0).U8(1);
                records.Str("CharacterDatabase").U8(8).Str("");
                records.Str("CharacterDatabaseVersion").U8(6).Raw(new byte[] { 2, 1, 0, 0 });
                records.Str("MusicVolume").U8(2).Raw(new byte[] { 0, 0, 0, 0x3F });
                records.Str("EffectsVolume").U8(2).Raw(new byte[] { 0, 0, 0x80, 0x3F });
                foreach (string name in new[] { "SeenChallenges", "SeenFriendChallenges", "FriendCache", "PendingReceipts" })
                    records.Str(name).U8(8).Str("");
                records.Str("NotificationsEnabled").U8(0).U8(0);
                records.Str("FirstTime").U8(10).I64(0);
                records.Str("DailyTime").U8(10).I64(daily.Ticks);
                records.Str("HourlyTime").U8(10).I64(636000000000000000L);
                foreach (string name in new[] { "FirstCount", "SecondCount", "ThirdCount" })
                    records.Str(name).U8(6).I32(0);
                records.Str("SecondTime").U8(10).I64(0);
                records.Str("FourthCount").U8(6).I32(0);
                records.Str("ThirdFlag").U8(0).U8(0);
                records.Str("TipCounter").U8(6).Raw(new byte[] { 0xFF, 0xFF, 0xFF, 0xFF });
                records.Str("FirstPurchaseReported").U8(0).U8(1);
                byte[] expected = new Bytes().Str("NerraGameSettings").I32(1).Section("Settings", records.ToArray()).ToArray();

                CollectionAssert.AreEqual(expected, FileStore.Load(GameSettings.FilePath, "GameSettings.v1", null, false));
                CollectionAssert.AreEqual(expected, SettingsFile.Encode(settings));
            }
            finally
            {
                foreach (KeyValuePair<Data, object> pair in previous)
                    Restore(settings, pair.Key, pair.Value);
                GameSettings.SaveIfChanged();
            }
        }

        static void Restore(DataStore<Data> settings, Data key, object value)
        {
            if (value is string) settings.Set(key, (string)value);
            else if (value is bool) settings.Set(key, (bool)value);
            else if (value is int) settings.Set(key, (int)value);
            else if (value is float) settings.Set(key, (float)value);
            else settings.Set(key, (DateTime)value);
        }

        [Test]
        public void SaveIfChangedWritesOnlyAfterAChange()
        {
            GameSettings.SaveIfChanged();
            string path = GameSettings.FilePath;
            File.Delete(path);
            GameSettings.Instance.Get<string>(Data.UserId);
            GameSettings.SaveIfChanged();
            Assert.IsFalse(File.Exists(path), "reads change nothing");
            int counter = GameSettings.Instance.Get<int>(Data.FourthCount);
            GameSettings.Instance.Set(Data.FourthCount, counter + 1);
            GameSettings.SaveIfChanged();
            Assert.IsTrue(File.Exists(path));
            GameSettings.Instance.Set(Data.FourthCount, counter);
            GameSettings.Save();
        }

        // The save store is the settings under their slot numbers.
        [Test]
        public void TheSaveStoreSlotsAreTheSettingKeys()
        {
            string user = GameSave.GetString(0);
            float music = GameSave.GetFloat(5);
            try
            {
                GameSave.SetString(0, "slot-zero");
                GameSave.SetFloat(5, 0.75f);
                Assert.AreEqual("slot-zero", GameSettings.Instance.Get<string>(Data.UserId));
                Assert.AreEqual(0.75f, GameSettings.Instance.Get<float>(Data.MusicVolume));
                Assert.AreSame(GameSettings.Instance, GameSave.Instance);
                Assert.IsTrue(GameSave.GetBool(22) == GameSettings.Instance.Get<bool>(Data.FirstPurchaseReported));
                Assert.Throws<InvalidCastException>(() => GameSave.GetInt(0));
            }
            finally
            {
                GameSave.SetString(0, user);
                GameSave.SetFloat(5, music);
                GameSave.Save();
            }
        }
    }
}
