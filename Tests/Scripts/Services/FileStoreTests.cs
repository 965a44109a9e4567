using System;
using System.Collections.Generic;
using System.IO;
using System.Text;
using System.Threading;
using NUnit.Framework;
using Vintar.Common;

namespace Nerra.Tests.Scripts.Services
{
    // A folder of the test's own, removed afterwards.
    public class TemporaryFolder : IDisposable
    {
        public readonly string Path;

        public TemporaryFolder()
        {
            Path = System.IO.Path.Combine(System.IO.Path.GetTempPath(), "nerra-filestore-" + Guid.NewGuid().ToString("N"));
            Directory.CreateDirectory(Path);
        }

        public string Join(string name)
        {
            return System.IO.Path.Combine(Path, name);
        }

        public string[] Names()
        {
            string[] files = Directory.GetFiles(Path);
            for (int i = 0; i < files.Length; ++i)
                files[i] = System.IO.Path.GetFileName(files[i]);
            Array.Sort(files, string.CompareOrdinal);
            return files;
        }

        public void Dispose()
        {
            if (Directory.Exists(Path))
                Directory.Delete(Path, true);
        }
    }

    [TestFixture]
    public class FileStoreTests
    {
        static readonly byte[] Ten = { 10, 11, 12, 13, 14, 15, 16, 17, 18, 19 };

        TemporaryFolder folder;

        [SetUp]
        public void MakeFolder()
        {
            folder = new TemporaryFolder();
        }

        [TearDown]
        public void RemoveFolder()
        {
            folder.Dispose();
        }

        static void SaveOne(string path, byte[] data, string key)
        {
            FileStore.Save(path, data, key, 0, -1, 0, 0, null, 0, 0);
        }

        static byte[] LoadOne(string path, string key)
        {
            return FileStore.Load(path, key, null, false);
        }

        static byte[] Slice(byte[] bytes, int offset, int count)
        {
            byte[] slice = new byte[count];
            Array.Copy(bytes, offset, slice, 0, count);
            return slice;
        }

        static byte[] Concat(byte[] a, byte[] b)
        {
            byte[] joined = new byte[a.Length + b.Length];
            a.CopyTo(joined, 0);
            b.CopyTo(joined, a.Length);
            return joined;
        }

        static void Age(string path, TimeSpan age)
        {
            File.SetLastWriteTimeUtc(path, DateTime.UtcNow - age);
        }

        [Test]
        public void TheGoldenRecord()
        {
            string path = folder.Join("session");
            SaveOne(path, Ten, null);
            byte[] file = File.ReadAllBytes(path);
            Assert.AreEqual(38, file.Length);
            CollectionAssert.AreEqual(new byte[] { 0x14, 0, 0, 0 }, Slice(file, 0, 4));
            CollectionAssert.AreEqual(Digest.Sha1(Ten), Slice(file, 4, 20));
            CollectionAssert.AreEqual(new byte[] { 0x0A, 0, 0, 0 }, Slice(file, 24, 4));
            CollectionAssert.AreEqual(Ten, Slice(file, 28, 10));
            CollectionAssert.AreEqual(Ten, LoadOne(path, null));
            CollectionAssert.AreEqual(new[] { "session" }, folder.Names(), "nothing beside the record");

            file[33] ^= 0x01;
            File.WriteAllBytes(path, file);
            IOException damaged = Assert.Throws<IOException>(delegate { LoadOne(path, null); });
            Assert.AreEqual(FileStore.NothingLoadedMessage, damaged.Message);

            File.Delete(path);
            Assert.Throws<FileNotFoundException>(delegate { LoadOne(path, null); });
            Assert.Throws<FileNotFoundException>(delegate { LoadOne(folder.Join("absent/session"), null); });
        }

        [TestCase(null, null, true)]
        [TestCase(null, "", true)]
        [TestCase("", null, true)]
        [TestCase("key", "key", true)]
        [TestCase("key", null, false)]
        [TestCase("key", "", false)]
        [TestCase(null, "key", false)]
        [TestCase("key", "Key", false)]
        [TestCase("cl\u00e9", "cl\u00e9", true)]
        public void AKeyedRecordReadsBackOnlyWithItsKey(string saveKey, string loadKey, bool loads)
        {
            string path = folder.Join("keyed");
            SaveOne(path, Ten, saveKey);
            byte[] file = File.ReadAllBytes(path);
            Assert.AreEqual(38, file.Length, "the key is never stored");
            if (loads)
                CollectionAssert.AreEqual(Ten, LoadOne(path, loadKey));
            else
                Assert.Throws<IOException>(delegate { LoadOne(path, loadKey); });
        }

        [TestCase(null)]
        [TestCase("key")]
        public void AnOffsetWithCountMinusOneStoresTheRestAndDigestsExactlyThat(string key)
        {
            string path = folder.Join("rest");
            FileStore.Save(path, Ten, key, 3, -1, 0, 0, null, 0, 0);
            byte[] file = File.ReadAllBytes(path);
            byte[] stored = Slice(Ten, 3, 7);
            Assert.AreEqual(35, file.Length);
            CollectionAssert.AreEqual(new byte[] { 7, 0, 0, 0 }, Slice(file, 24, 4));
            CollectionAssert.AreEqual(stored, Slice(file, 28, 7));
            byte[] digested = key == null ? stored : Concat(Encoding.UTF8.GetBytes(key), stored);
            CollectionAssert.AreEqual(Digest.Sha1(digested), Slice(file, 4, 20));
            CollectionAssert.AreEqual(stored, LoadOne(path, key));

            FileStore.Save(path, Ten, key, 2, 3, 0, 0, null, 0, 0);
            CollectionAssert.AreEqual(new byte[] { 12, 13, 14 }, LoadOne(path, key));
            FileStore.Save(path, Ten, key, 10, -1, 0, 0, null, 0, 0);
            CollectionAssert.AreEqual(new byte[0], LoadOne(path, key));
        }

        [TestCase(8, 5, typeof(IndexOutOfRangeException))]
        [TestCase(0, 11, typeof(IndexOutOfRangeException))]
        [TestCase(int.MaxValue, 5, typeof(IndexOutOfRangeException))]
        [TestCase(5, int.MaxValue, typeof(IndexOutOfRangeException))]
        [TestCase(0, -2, typeof(ArgumentOutOfRangeException))]
        [TestCase(-1, 2, typeof(ArgumentOutOfRangeException))]
        [TestCase(-1, -1, typeof(ArgumentOutOfRangeException))]
        [TestCase(11, -1, typeof(ArgumentOutOfRangeException))]
        public void ABadRangeFailsBeforeAnythingIsWritten(int offset, int count, Type error)
        {
            string path = folder.Join("range");
            SaveOne(path, new byte[] { 1, 2, 3 }, null);
            byte[] before = File.ReadAllBytes(path);
            Exception raised = Assert.Catch(delegate { FileStore.Save(path, Ten, null, offset, count, 0, 0, null, 0, 0); });
            Assert.AreEqual(error, raised.GetType());
            CollectionAssert.AreEqual(before, File.ReadAllBytes(path));
            Assert.Catch(delegate { FileStore.Save(folder.Join("numbered"), Ten, null, offset, count, 2, 5, null, 0, 0); });
            CollectionAssert.AreEqual(new[] { "range" }, folder.Names());
        }

        [Test]
        public void CopiesCountOnFromTheNewestAndWrapAtTheLimit()
        {
            string path = folder.Join("stats");
            FileStore.Save(path, new byte[] { 1 }, null, 0, -1, 2, 5, null, 0, 0);
            CollectionAssert.AreEqual(new[] { "stats.0", "stats.1", "stats.2" }, folder.Names());
            // Times far enough apart to order the set whatever the file system's clock grain.
            Age(path + ".0", TimeSpan.FromMinutes(3));
            Age(path + ".1", TimeSpan.FromMinutes(2));
            Age(path + ".2", TimeSpan.FromMinutes(1));
            Assert.AreEqual(2, FileStore.GetLatestNumber(path, false));

            FileStore.Save(path, new byte[] { 2 }, null, 0, -1, 2, 5, null, 0, 0);
            CollectionAssert.AreEqual(new[] { "stats.0", "stats.1", "stats.2", "stats.3", "stats.4" }, folder.Names());
            CollectionAssert.AreEqual(new byte[] { 2 }, FileStore.ReadRecord(path + ".0", null), "wrapped to 0");
            CollectionAssert.AreEqual(new byte[] { 2 }, FileStore.ReadRecord(path + ".3", null));
            CollectionAssert.AreEqual(new byte[] { 1 }, FileStore.ReadRecord(path + ".1", null));
            CollectionAssert.AreEqual(new byte[] { 2 }, FileStore.Load(path, null, null, false));
        }

        [Test]
        public void ABaseFileAsNewestStartsTheNumbersAgainAtZero()
        {
            string path = folder.Join("cache");
            FileStore.Save(path, new byte[] { 1 }, null, 0, -1, 0, 4, null, 0, 0);
            FileStore.Save(path, new byte[] { 2 }, null, 0, -1, 0, 0, null, 0, 0);
            Age(path + ".0", TimeSpan.FromMinutes(2));
            Assert.AreEqual(-1, FileStore.GetLatestNumber(path, false));
            FileStore.Save(path, new byte[] { 3 }, null, 0, -1, 1, 4, null, 0, 0);
            CollectionAssert.AreEqual(new[] { "cache", "cache.0", "cache.1" }, folder.Names());
            CollectionAssert.AreEqual(new byte[] { 3 }, FileStore.ReadRecord(path + ".0", null));
        }

        [Test]
        public void ASecondLocationGetsItsOwnCopies()
        {
            TemporaryFolder other = new TemporaryFolder();
            try
            {
                string path = folder.Join("settings");
                string alt = other.Join("settings-backup");
                FileStore.Save(path, Ten, "k", 0, -1, 0, 0, alt, 1, 3);
                CollectionAssert.AreEqual(new[] { "settings" }, folder.Names());
                CollectionAssert.AreEqual(new[] { "settings-backup.0", "settings-backup.1" }, other.Names());
                File.Delete(path);
                CollectionAssert.AreEqual(Ten, FileStore.Load(path, "k", alt, false));
            }
            finally
            {
                other.Dispose();
            }
        }

        [Test]
        public void AFutureNewestFileMovesTheWholeSetBackKeepingItsOrder()
        {
            string path = folder.Join("future");
            FileStore.Save(path, new byte[] { 1 }, null, 0, -1, 2, 9, null, 0, 0);
            DateTime now = DateTime.UtcNow;
            File.SetLastWriteTimeUtc(path + ".0", now.AddMinutes(-30));
            File.SetLastWriteTimeUtc(path + ".1", now.AddHours(1));
            File.SetLastWriteTimeUtc(path + ".2", now.AddMinutes(-10));
            Dictionary<string, DateTime> before = new Dictionary<string, DateTime>();
            foreach (string name in folder.Names())
                before[name] = File.GetLastWriteTimeUtc(folder.Join(name));

            Assert.AreEqual(1, FileStore.GetLatestNumber(path, false));
            Assert.AreEqual(before["future.1"], File.GetLastWriteTimeUtc(path + ".1"), "not moved without the flag");

            DateTime earliest = DateTime.UtcNow;
            Assert.AreEqual(1, FileStore.GetLatestNumber(path, true));
            DateTime latest = DateTime.UtcNow;

            TimeSpan shift = before["future.1"] - File.GetLastWriteTimeUtc(path + ".1");
            // shift = (newest - now) + 1 minute for a now between the two readings.
            Assert.That(shift, Is.InRange(before["future.1"] - latest + TimeSpan.FromMinutes(1),
                before["future.1"] - earliest + TimeSpan.FromMinutes(1)));
            foreach (string name in before.Keys)
            {
                TimeSpan moved = before[name] - File.GetLastWriteTimeUtc(folder.Join(name));
                Assert.That((moved - shift).Duration(), Is.LessThanOrEqualTo(TimeSpan.FromMilliseconds(1)), name);
            }
            Assert.That(File.GetLastWriteTimeUtc(path + ".1"), Is.LessThan(latest));
            List<FileInfo> files = FileStore.GetNumberedFiles(path, true);
            Assert.AreEqual(new[] { "future.1", "future.2", "future.0" },
                new[] { files[0].Name, files[1].Name, files[2].Name });
        }

        [TestCase("stats.7", 7)]
        [TestCase("stats.x", -1)]
        [TestCase("stats", -1)]
        [TestCase("stats.", -1)]
        [TestCase("stats. 12 ", 12)]
        [TestCase("stats.+4", 4)]
        [TestCase("stats.-3", -3)]
        [TestCase("stats.99999999999", -1)]
        [TestCase("stats.0x1", -1)]
        [TestCase("a.b.5", 5)]
        [TestCase(".3", 3)]
        public void NumberOfIsTheExtensionAsAnInteger(string name, int number)
        {
            Assert.AreEqual(number, FileStore.NumberOf(name));
        }

        [Test]
        public void OnlyTheBaseFileAndItsNumberedCopiesBelongToTheSet()
        {
            string[] names = { "stats", "stats.0", "stats.12", "stats.x", "stats.-1", "statsOther.3", "stats.b.4",
                "stats.3." + Guid.NewGuid().ToString("N") + ".tmp", "other.2" };
            foreach (string name in names)
                File.WriteAllBytes(folder.Join(name), new byte[] { 1 });
            Age(folder.Join("stats"), TimeSpan.FromMinutes(1));
            Age(folder.Join("stats.0"), TimeSpan.FromMinutes(3));
            Age(folder.Join("stats.12"), TimeSpan.FromMinutes(2));

            List<FileInfo> all = FileStore.GetNumberedFiles(folder.Join("stats"), false);
            Assert.AreEqual(new[] { "stats", "stats.12", "stats.0" }, all.ConvertAll(f => f.Name).ToArray());
            Assert.AreEqual(folder.Join("stats.12"), all[1].FullName);
            List<FileInfo> numbered = FileStore.GetNumberedFiles(folder.Join("stats"), true);
            Assert.AreEqual(new[] { "stats.12", "stats.0" }, numbered.ConvertAll(f => f.Name).ToArray());
            Assert.AreEqual(0, FileStore.GetNumberedFiles(folder.Join("absent/stats"), false).Count);
            Assert.AreEqual(-1, FileStore.GetLatestNumber(folder.Join("stats"), false));
            Assert.AreEqual(-1, FileStore.GetLatestNumber(folder.Join("none"), true));
        }

        [Test]
        public void LoadTriesEachLocationsCopiesNewestFirstAndTheBaseFilesAsAsked()
        {
            TemporaryFolder other = new TemporaryFolder();
            try
            {
                string path = folder.Join("store");
                string alt = other.Join("store");
                SaveOne(path, new byte[] { 1 }, null);
                FileStore.Save(path, new byte[] { 2 }, null, 0, -1, 0, 3, null, 0, 0);
                SaveOne(alt, new byte[] { 3 }, null);
                FileStore.Save(alt, new byte[] { 4 }, null, 0, -1, 0, 3, null, 0, 0);
                Age(path, TimeSpan.FromMinutes(1));
                Age(path + ".0", TimeSpan.FromMinutes(4));
                Age(alt, TimeSpan.FromMinutes(2));
                Age(alt + ".0", TimeSpan.FromMinutes(3));

                // Each location's base file among its copies by time, the first location first.
                CollectionAssert.AreEqual(new byte[] { 1 }, FileStore.Load(path, null, null, false));
                CollectionAssert.AreEqual(new byte[] { 1 }, FileStore.Load(path, null, alt, false));
                CollectionAssert.AreEqual(new byte[] { 3 }, FileStore.Load(alt, null, path, false));
                // Numbered copies of both locations before either base file.
                CollectionAssert.AreEqual(new byte[] { 2 }, FileStore.Load(path, null, alt, true));
                // Without a second location numberedFirst changes nothing.
                CollectionAssert.AreEqual(new byte[] { 1 }, FileStore.Load(path, null, null, true));

                Damage(path + ".0");
                CollectionAssert.AreEqual(new byte[] { 4 }, FileStore.Load(path, null, alt, true));
                Damage(alt + ".0");
                CollectionAssert.AreEqual(new byte[] { 1 }, FileStore.Load(path, null, alt, true), "then the newer base");
                Damage(path);
                CollectionAssert.AreEqual(new byte[] { 3 }, FileStore.Load(path, null, alt, true));
                Damage(alt);
                Assert.Throws<IOException>(delegate { FileStore.Load(path, null, alt, true); });
            }
            finally
            {
                other.Dispose();
            }
        }

        // One data byte flipped, the time kept: the digest no longer matches.
        static void Damage(string path)
        {
            DateTime time = File.GetLastWriteTimeUtc(path);
            byte[] bytes = File.ReadAllBytes(path);
            bytes[bytes.Length - 1] ^= 0xFF;
            File.WriteAllBytes(path, bytes);
            File.SetLastWriteTimeUtc(path, time);
        }

        [Test]
        public void ALeftoverTemporaryFileIsNeitherListedNorLoadedAndGoesWithTheNextSave()
        {
            string path = folder.Join("record");
            string leftover = path + "." + Guid.NewGuid().ToString("N") + FileStore.TemporarySuffix;
            string leftoverCopy = path + ".2." + Guid.NewGuid().ToString("N") + FileStore.TemporarySuffix;
            string young = path + "." + Guid.NewGuid().ToString("N") + FileStore.TemporarySuffix;
            foreach (string temporary in new[] { leftover, leftoverCopy })
            {
                // A whole record, as a save that died before its rename leaves it.
                FileStore.Save(temporary, Ten, null, 0, -1, 0, 0, null, 0, 0);
                Age(temporary, TimeSpan.FromHours(1));
            }
            File.WriteAllBytes(young, new byte[] { 1 });

            Assert.AreEqual(-1, FileStore.NumberOf(Path.GetFileName(leftover)));
            Assert.AreEqual(0, FileStore.GetNumberedFiles(path, false).Count);
            Assert.Throws<FileNotFoundException>(delegate { LoadOne(path, null); });

            SaveOne(path, new byte[] { 5 }, null);
            Assert.IsFalse(File.Exists(leftover));
            Assert.IsFalse(File.Exists(leftoverCopy));
            Assert.IsTrue(File.Exists(young), "a young one may be another writer's, about to be renamed");
            CollectionAssert.AreEqual(new byte[] { 5 }, LoadOne(path, null));
        }

        [Test]
        public void TwoWritersSavingAtOnceNeverLeaveACutOffRecord()
        {
            string path = folder.Join("shared");
            byte[] first = new byte[64 * 1024];
            byte[] second = new byte[96 * 1024];
            for (int i = 0; i < first.Length; ++i)
                first[i] = (byte)i;
            for (int i = 0; i < second.Length; ++i)
                second[i] = (byte)(7 * i);
            SaveOne(path, first, "k");
            Exception failure = null;
            bool stop = false;
            ThreadStart writer = null;
            Thread[] writers = new Thread[2];
            for (int w = 0; w < writers.Length; ++w)
            {
                byte[] data = w == 0 ? first : second;
                writer = delegate
                {
                    try
                    {
                        for (int i = 0; i < 40 && !stop; ++i)
                            SaveOne(path, data, "k");
                    }
                    catch (Exception e)
                    {
                        failure = e;
                    }
                };
                writers[w] = new Thread(writer);
                writers[w].Start();
            }
            int reads = 0;
            while (writers[0].IsAlive || writers[1].IsAlive)
            {
                byte[] read = LoadOne(path, "k");
                Assert.IsTrue(FileStore.ArraysEqual(read, first) || FileStore.ArraysEqual(read, second),
                    "read " + (read == null ? -1 : read.Length) + " bytes");
                ++reads;
            }
            stop = true;
            foreach (Thread thread in writers)
                thread.Join();
            Assert.IsNull(failure, failure == null ? "" : failure.ToString());
            Assert.Greater(reads, 0);
            CollectionAssert.AreEqual(new[] { "shared" }, folder.Names(), "no temporary file is left");
        }

        [Test]
        public void WholeFilesAndExactReads()
        {
            string path = folder.Join("raw.bin");
            FileStore.WriteAllBytes(path, Ten);
            CollectionAssert.AreEqual(Ten, FileStore.ReadAllBytes(path));
            FileStore.WriteAllBytes(path, new byte[] { 1 });
            CollectionAssert.AreEqual(new byte[] { 1 }, FileStore.ReadAllBytes(path), "truncated");
            FileStore.WriteAllBytes(path, new byte[0]);
            Assert.AreEqual(0, FileStore.ReadAllBytes(path).Length);
            Assert.Throws<FileNotFoundException>(delegate { FileStore.ReadAllBytes(folder.Join("absent")); });

            byte[] buffer = new byte[4];
            Assert.Throws<EndOfStreamException>(delegate { FileStore.ReadFully(new MemoryStream(new byte[] { 1, 2, 3 }), buffer); });
            FileStore.ReadFully(new TrickleStream(new byte[] { 9, 8, 7, 6, 5 }), buffer);
            CollectionAssert.AreEqual(new byte[] { 9, 8, 7, 6 }, buffer);
            byte[] two = new byte[4];
            FileStore.ReadFully(new MemoryStream(new byte[] { 4, 3 }), two, 2);
            CollectionAssert.AreEqual(new byte[] { 4, 3, 0, 0 }, two);
        }

        [Test]
        public void AFileTooLongForOneArrayIsAnOverflowError()
        {
            string path = folder.Join("huge.bin");
            // Sparse: no disk space is taken.
            using (FileStream stream = new FileStream(path, FileMode.Create))
                stream.SetLength((long)int.MaxValue + 1);
            Assert.Throws<OverflowException>(delegate { FileStore.ReadAllBytes(path); });
        }

        // Hands out one byte per read.
        class TrickleStream : MemoryStream
        {
            public TrickleStream(byte[] bytes) : base(bytes)
            {
            }

            public override int Read(byte[] buffer, int offset, int count)
            {
                return base.Read(buffer, offset, Math.Min(count, 1));
            }
        }
    }
}
