using System;
using System.Collections.Generic;
using System.Globalization;
using System.IO;
using Nerra.Tests.Host;
using Nerra.Tests.Scripts.Hosted.GameContent;
using NUnit.Framework;

namespace Nerra.Tests.Scripts.Hosted.Social
{
    // The pending receipts and the volume levels as the save file keeps them across processes: each case runs
    // in a host of its own (their state loads once per process), on a persistent folder of the test's.
    // Starts host processes of its own: a ctest entry of its own runs it beside the rest.
    [TestFixture, Category("OwnHost")]
    public class PendingReceiptStoreTests
    {
        string dataHome;
        string folder;

        public const string SlotVariable = "NERRA_RECEIPTS_SLOT";

        [SetUp]
        public void MakeFolder()
        {
            dataHome = Path.Combine(Path.GetTempPath(), "nerra-receipts-" + Guid.NewGuid().ToString("N"));
            folder = ChildRun.PersistentFolder(dataHome);
            Directory.CreateDirectory(folder);
        }

        [TearDown]
        public void RemoveFolder()
        {
            if (!Directory.Exists(dataHome))
                return;
            File.SetAttributes(folder, FileAttributes.Normal);
            Directory.Delete(dataHome, true);
        }

        ChildRun Run(string caseName)
        {
            return ChildRun.Start(caseName, dataHome, typeof(ReceiptChild));
        }

        ChildRun RunWithSlot(string caseName, string slot)
        {
            using (new ScopedVariable(SlotVariable, slot))
                return Run(caseName);
        }

        [Test]
        [Category("Host4")]
        public void ReceiptsComeBackInOrderInANewProcess()
        {
            ChildRun add = Run("add");
            Assert.AreEqual("True,True,True", add.Notes["added"]);
            Assert.AreEqual("False", add.Notes["again"]);
            Assert.AreEqual("True", add.Notes["againUnwritten"], "the second add of a transaction writes nothing");
            Assert.AreEqual("False", add.Notes["removeUnknown"]);
            Assert.AreEqual("True", add.Notes["removeUnwritten"], "an unknown remove writes nothing");
            Assert.AreEqual(0, add.Reports.Count, add.AllReports());

            ChildRun read = Run("read");
            Assert.AreEqual("3", read.Notes["count"]);
            Assert.AreEqual(ReceiptChild.Describe(ReceiptChild.Samples[0]) + ";" + ReceiptChild.Describe(ReceiptChild.Samples[1]) +
                ";" + ReceiptChild.Describe(ReceiptChild.Samples[2]), read.Notes["receipts"]);
            Assert.AreEqual("-7", read.Notes["secondAmount"]);
            Assert.AreEqual("True", read.Notes["removed"]);
            Assert.AreEqual("False", read.Notes["removedAgain"]);

            ChildRun after = Run("read");
            Assert.AreEqual("2", after.Notes["count"]);
            Assert.AreEqual(ReceiptChild.Describe(ReceiptChild.Samples[0]) + ";" + ReceiptChild.Describe(ReceiptChild.Samples[2]),
                after.Notes["receipts"]);
        }

        [Test]
        public void AnEmptyStoreHasNoFirst()
        {
            ChildRun run = Run("empty");
            Assert.AreEqual("0", run.Notes["count"]);
            Assert.AreEqual("null", run.Notes["first"]);
        }

        static readonly string[] InvalidSlots =
        {
            "{\"a\":1}",
            "[{\"itemId\":\"i\",\"productId\":\"p\",\"transactionId\":\"t\",\"extraData\":\"e\",\"receipt\":\"r\",\"amount\":5}]",
            "[{\"itemId\":\"i\",\"productId\":\"p\",\"transactionId\":\"t\",\"extraData\":\"e\",\"receipt\":\"r\",\"amount\":\" 5\"}]",
            "[{\"itemId\":\"i\",\"productId\":\"p\",\"transactionId\":\"t\",\"extraData\":\"e\",\"receipt\":\"r\",\"amount\":\"5x\"}]",
            "[{\"itemId\":\"i\",\"productId\":\"p\",\"transactionId\":\"t\",\"extraData\":\"e\",\"receipt\":\"r\"}]",
            "[{\"itemId\":7,\"productId\":\"p\",\"transactionId\":\"t\",\"extraData\":\"e\",\"receipt\":\"r\",\"amount\":\"5\"}]",
            "[3]",
        };

        // The cases run in two hosts of their own, alternately (categories "Host2" and "Host5").
        static IEnumerable<TestCaseData> InvalidSlotCases()
        {
            for (int i = 0; i < InvalidSlots.Length; ++i)
                yield return new TestCaseData(InvalidSlots[i]).SetCategory(i % 2 == 0 ? "Host2" : "Host5");
        }

        [Test, TestCaseSource("InvalidSlotCases")]
        public void ASlotThatDoesNotReadIsKeptAndNeverWritten(string slot)
        {
            ChildRun run = RunWithSlot("handmade", slot);
            Assert.AreEqual("0", run.Notes["count"]);
            Assert.AreEqual("null", run.Notes["first"]);
            Assert.AreEqual("False", run.Notes["add"]);
            Assert.AreEqual("False", run.Notes["remove"]);
            Assert.AreEqual(slot, run.Notes["slot"], "the slot is left as it was");
            Assert.AreEqual("False", run.Notes["loaded"], "the store stays unloaded");
            StringAssert.Contains(PendingReceiptStore.InvalidStoreText, run.AllReports());
            StringAssert.Contains(PendingReceiptStore.NotStoredText + "new-tx", run.AllReports());
        }

        static readonly object[] ValidSlots =
        {
            new object[] { "[{\"itemId\":\"i\",\"productId\":\"p\",\"transactionId\":\"t\",\"receipt\":\"r\",\"amount\":\"5\"}]", "i/p/t//r/5" },
            new object[] { "[{\"itemId\":\"i\",\"productId\":\"p\",\"transactionId\":\"t\",\"extraData\":\"e\",\"receipt\":\"r\",\"amount\":\"-5\"}]", "i/p/t/e/r/-5" },
            new object[] { "[{\"amount\":\"+5\"}]", "/////5" },
            new object[] { "", "" },
            new object[] { "nothing", "" },
        };

        [Test, TestCaseSource("ValidSlots")]
        [Category("Host3")]
        public void HandMadeSlotsRead(string slot, string expected)
        {
            ChildRun run = RunWithSlot("handmade", slot);
            Assert.AreEqual(expected, run.Notes["receipts"]);
            Assert.AreEqual("True", run.Notes["add"]);
            Assert.AreEqual("True", run.Notes["loaded"]);
            Assert.AreEqual(0, run.Reports.Count, run.AllReports());
        }

        [Test]
        public void AFailedSaveLeavesTheReceiptsAsTheFileHoldsThem()
        {
            ChildRun run = Run("saveFails");
            Assert.AreEqual("True", run.Notes["first"]);
            Assert.AreEqual("False", run.Notes["second"]);
            Assert.AreEqual("1", run.Notes["count"]);
            Assert.AreEqual(ReceiptChild.Describe(ReceiptChild.Samples[0]), run.Notes["receipts"]);
            Assert.AreEqual("False", run.Notes["removed"], "the remove's save fails too");
            Assert.AreEqual("1", run.Notes["countAfterRemove"]);
            // The file store names the file it could not write; the store's own lines name the transaction.
            List<string> own = run.Reports.FindAll(r => r.Contains("PendingReceiptStore"));
            Assert.AreEqual(2, own.Count, run.AllReports());
            StringAssert.Contains(PendingReceiptStore.NotStoredText + ReceiptChild.Samples[1].TransactionId, own[0]);
            StringAssert.Contains(PendingReceiptStore.NotRemovedText + ReceiptChild.Samples[0].TransactionId, own[1]);
            foreach (string report in run.Reports)
            {
                foreach (ReceiptData sample in ReceiptChild.Samples)
                    StringAssert.DoesNotContain(sample.Receipt, report, "no receipt text in a log line");
            }

            // The file still holds the first receipt alone.
            ChildRun read = Run("read");
            Assert.AreEqual("1", read.Notes["count"]);
        }

        [Test]
        public void VolumesClampTellAndPersist()
        {
            ChildRun set = Run("volumes");
            Assert.AreEqual("sound 1|music 1", set.Notes["subscribed"], "a first subscriber gets the stored level");
            Assert.AreEqual("1|0", set.Notes["clamped"]);
            Assert.AreEqual("sound 1|music 1|sound 1|sound 1|sound 1|sound 0|music 0.75|sound 0.25", set.Notes["heard"]);
            Assert.AreEqual("scale 0.5", set.Notes["scaleHeard"], "the scale subscriber is called on the change only");
            Assert.AreEqual("False", set.Notes["scaleDirty"], "the scale is not saved");
            Assert.AreEqual("True", set.Notes["volumeDirty"]);
            Assert.AreEqual("False", set.Notes["volumeSaved"], "a set level waits for the next save");
            Assert.AreEqual("0.25|0.25", set.Notes["aliases"]);

            ChildRun read = Run("volumesRead");
            Assert.AreEqual("0.25|0.75|0.25|0.75|1", read.Notes["levels"]);
        }
    }

    // The environment variable set for the scope and restored after it.
    class ScopedVariable : IDisposable
    {
        readonly string name;
        readonly string before;

        public ScopedVariable(string name, string value)
        {
            this.name = name;
            before = Environment.GetEnvironmentVariable(name);
            Environment.SetEnvironmentVariable(name, value);
        }

        public void Dispose()
        {
            Environment.SetEnvironmentVariable(name, before);
        }
    }

    // Run only in a host started by ChildRun: does nothing in a plain run.
    [TestFixture]
    public class ReceiptChild
    {
        string result;

        public static readonly ReceiptData[] Samples =
        {
            new ReceiptData("pack.small", "com.game.coins1", "tx-1", "extra-1", "UkVDRUlQVC1PTkU=", 5),
            new ReceiptData("pack.debt", "com.game.coins2", "tx-2", null, "UkVDRUlQVC1UV08=", -7),
            new ReceiptData("pack.large", "com.game.coins3", "tx-3", "", "UkVDRUlQVC1USFJFRQ==", 120),
        };

        public static string Describe(ReceiptData r)
        {
            return r.ItemId + "/" + r.ProductId + "/" + r.TransactionId + "/" + r.ExtraData + "/" + r.Receipt + "/" +
                r.Amount.ToString(CultureInfo.InvariantCulture);
        }

        void Note(string name, object value)
        {
            GameContentChild.WriteLine(result, "note", name, Convert.ToString(value, CultureInfo.InvariantCulture));
        }

        static string Listing()
        {
            List<string> parts = new List<string>();
            for (int i = 0; i < PendingReceiptStore.Count; ++i)
                parts.Add(Describe(PendingReceiptStore.Receipts[i]));
            return string.Join(";", parts.ToArray());
        }

        static byte[] FileBytes()
        {
            return File.ReadAllBytes(GameSettings.FilePath);
        }

        static bool Same(byte[] a, byte[] b)
        {
            return Convert.ToBase64String(a) == Convert.ToBase64String(b);
        }

        // The save fails from here on: the folder takes no new file; where permissions do not bind (the
        // superuser), a folder in the file's place takes no rename either.
        static void BreakSaves()
        {
            string folder = Path.GetDirectoryName(GameSettings.FilePath);
            File.SetAttributes(folder, FileAttributes.ReadOnly);
            string probe = Path.Combine(folder, "probe");
            try
            {
                File.WriteAllBytes(probe, new byte[1]);
            }
            catch (UnauthorizedAccessException)
            {
                return;
            }
            File.Delete(probe);
            File.Delete(GameSettings.FilePath);
            Directory.CreateDirectory(GameSettings.FilePath);
            Directory.CreateDirectory(Path.Combine(GameSettings.FilePath, "keep"));
        }

        static void RestoreSaves(byte[] saved)
        {
            string folder = Path.GetDirectoryName(GameSettings.FilePath);
            File.SetAttributes(folder, FileAttributes.Normal);
            if (Directory.Exists(GameSettings.FilePath))
            {
                Directory.Delete(GameSettings.FilePath, true);
                File.WriteAllBytes(GameSettings.FilePath, saved);
            }
        }

        static void Captured(Action action, List<string> reports)
        {
            foreach (string line in TestLog.Captured(action))
            {
                string[] fields = line.Split(new[] { '|' }, 6);
                if (fields[0] == "report")
                    reports.Add(fields[1] + "|" + fields[5]);
            }
        }

        static bool Loaded()
        {
            return typeof(PendingReceiptStore).GetField("receipts",
                System.Reflection.BindingFlags.NonPublic | System.Reflection.BindingFlags.Static).GetValue(null) != null;
        }

        [Test]
        public void Run()
        {
            string caseName = Environment.GetEnvironmentVariable(ChildRun.CaseVariable);
            result = Environment.GetEnvironmentVariable(ChildRun.ResultVariable);
            if (string.IsNullOrEmpty(caseName) || string.IsNullOrEmpty(result))
                return;
            List<string> reports = new List<string>();
            // The settings load before the capture: only the store's own reports count.
            object settings = GameSettings.Instance;
            Assert.IsNotNull(settings);
            Captured(() => RunCase(caseName), reports);
            foreach (string report in reports)
            {
                string[] fields = report.Split(new[] { '|' }, 2);
                GameContentChild.WriteLine(result, "report", fields[0], fields[1]);
            }
        }

        void RunCase(string caseName)
        {
            switch (caseName)
            {
                case "add":
                {
                    List<string> added = new List<string>();
                    foreach (ReceiptData sample in Samples)
                        added.Add(PendingReceiptStore.Add(sample).ToString());
                    Note("added", string.Join(",", added.ToArray()));
                    byte[] before = FileBytes();
                    Note("again", PendingReceiptStore.Add(new ReceiptData("other", "other", "tx-2", "x", "other", 1)));
                    Note("againUnwritten", Same(before, FileBytes()));
                    Note("removeUnknown", PendingReceiptStore.Remove("tx-9"));
                    Note("removeUnwritten", Same(before, FileBytes()));
                    break;
                }
                case "read":
                    Note("count", PendingReceiptStore.Count);
                    Note("receipts", Listing());
                    if (PendingReceiptStore.Count == 3)
                    {
                        Note("secondAmount", PendingReceiptStore.Receipts[1].Amount);
                        Note("removed", PendingReceiptStore.Remove("tx-2"));
                        Note("removedAgain", PendingReceiptStore.Remove("tx-2"));
                    }
                    break;
                case "empty":
                    Note("count", PendingReceiptStore.Count);
                    Note("first", PendingReceiptStore.First == null ? "null" : Describe(PendingReceiptStore.First));
                    break;
                case "handmade":
                {
                    string slot = Environment.GetEnvironmentVariable(PendingReceiptStoreTests.SlotVariable) ?? "";
                    GameSave.SetString(PendingReceiptStore.Slot, slot);
                    GameSave.Save();
                    Note("count", PendingReceiptStore.Count);
                    Note("first", PendingReceiptStore.First == null ? "null" : Describe(PendingReceiptStore.First));
                    Note("receipts", Listing());
                    Note("add", PendingReceiptStore.Add(new ReceiptData("i", "p", "new-tx", "e", "r", 1)));
                    Note("remove", PendingReceiptStore.Remove("t"));
                    Note("slot", GameSave.GetString(PendingReceiptStore.Slot));
                    Note("loaded", Loaded());
                    break;
                }
                case "saveFails":
                {
                    Note("first", PendingReceiptStore.Add(Samples[0]));
                    byte[] saved = FileBytes();
                    BreakSaves();
                    try
                    {
                        Note("second", PendingReceiptStore.Add(Samples[1]));
                        Note("count", PendingReceiptStore.Count);
                        Note("receipts", Listing());
                        Note("removed", PendingReceiptStore.Remove(Samples[0].TransactionId));
                        Note("countAfterRemove", PendingReceiptStore.Count);
                    }
                    finally
                    {
                        RestoreSaves(saved);
                    }
                    break;
                }
                case "volumes":
                {
                    List<string> heard = new List<string>();
                    List<string> scaleHeard = new List<string>();
                    Action<float> onSound = v => heard.Add("sound " + Text(v));
                    Action<float> onMusic = v => heard.Add("music " + Text(v));
                    Action<float> onScale = v => scaleHeard.Add("scale " + Text(v));
                    VolumeSettings.AddSoundVolumeChanged(onSound);
                    VolumeSettings.AddMusicVolumeChanged(onMusic);
                    VolumeSettings.AddSoundScaleChanged(onScale);
                    Note("subscribed", string.Join("|", heard.ToArray()));
                    SoundSettings.AddEffectsVolumeListener(onSound);
                    VolumeSettings.SoundVolume = 1.5f;
                    float high = VolumeSettings.SoundVolume;
                    SoundSettings.RemoveEffectsVolumeListener(onSound);
                    VolumeSettings.SoundVolume = -0.2f;
                    Note("clamped", Text(high) + "|" + Text(VolumeSettings.SoundVolume));
                    GameSave.Save();
                    VolumeSettings.SoundScale = 0.5f;
                    Note("scaleDirty", GameSave.Instance.IsDirty());
                    byte[] before = FileBytes();
                    VolumeSettings.MusicVolume = 0.75f;
                    SoundSettings.EffectsVolume = 0.25f;
                    Note("volumeDirty", GameSave.Instance.IsDirty());
                    Note("volumeSaved", !Same(before, FileBytes()));
                    Note("aliases", Text(VolumeSettings.SoundVolume) + "|" + Text(SoundSettings.EffectsVolume));
                    VolumeSettings.RemoveSoundVolumeChanged(onSound);
                    VolumeSettings.RemoveMusicVolumeChanged(onMusic);
                    VolumeSettings.RemoveSoundScaleChanged(onScale);
                    Note("heard", string.Join("|", heard.ToArray()));
                    Note("scaleHeard", string.Join("|", scaleHeard.ToArray()));
                    GameSave.Save();
                    break;
                }
                case "volumesRead":
                    Note("levels", Text(VolumeSettings.SoundVolume) + "|" + Text(VolumeSettings.MusicVolume) + "|" +
                        Text(SoundSettings.EffectsVolume) + "|" + Text(SoundSettings.MusicVolume) + "|" +
                        Text(VolumeSettings.SoundScale));
                    break;
                default:
                    Note("unknown", caseName);
                    break;
            }
        }

        static string Text(float value)
        {
            return value.ToString("R", CultureInfo.InvariantCulture);
        }
    }
}
