using System;
using System.Collections.Generic;
using System.IO;
using System.Linq;
using NUnit.Framework;
using Vintar.Common;
using static Nerra.Tests.GameScripts.GenericInstances.StoreFixtures;

namespace Nerra.Tests.GameScripts.GenericInstances
{
    public class DataStoreTests
    {
        static DataStore<TKey> Open<TKey>(DataEntry<TKey>[] defaults, params DataEntry<TKey>[] records) where TKey : struct
        {
            return DataStore<TKey>.Create(new MemoryStream(StoreFile(records)), defaults, null);
        }

        [Test]
        public void ASavedStoreIsTheHandWrittenBytes()
        {
            string header = "Vintar.Common.DataStore:" + typeof(TriKey).FullName;
            Assert.AreEqual(header, DataStore<TriKey>.FileHeader);
            MemoryStream stream = new MemoryStream();
            Open(TriDefaults()).Save(stream);
            byte[] expected = new Bytes().Text(header).Int(3)
                .Text("Flag").Byte(0, 1)
                .Text("Name").Byte(8, 3, 0x48, 0xC3, 0xA9)
                .Text("Stamp").Byte(10, 0xEF, 0xCD, 0xAB, 0x21, 0x43, 0x65, 0xD7, 0x08).ToArray();
            CollectionAssert.AreEqual(expected, stream.ToArray());
            Assert.IsTrue(stream.CanWrite, "the caller's stream stays open");
        }

        [Test]
        public void CreateCopiesTheDefaultsAndIsClean()
        {
            DataEntry<TriKey>[] defaults = TriDefaults();
            DataStore<TriKey> store = Open(defaults);
            Assert.AreEqual("clean Flag=True Name=H\u00e9 Stamp=t" + Stamp.Ticks, Describe(store));
            List<TriKey> notified = Watch(store);
            store.Set(TriKey.Flag, false);
            Assert.AreEqual(true, defaults[0].GetBoxedValue(), "the working entry is another object");
            Assert.IsNull(defaults[0].changed, "handlers go to the working entry");
            CollectionAssert.AreEqual(new[] { TriKey.Flag }, notified);

            int[] shared = { 1, 2 };
            var arrayDefault = new TypedDataEntry<ByteKey, int[]>(ByteKey.Only, shared);
            DataStore<ByteKey> bytes = new DataStore<ByteKey>(new DataEntry<ByteKey>[] { arrayDefault }, k => 0);
            bytes.SetElement(ByteKey.Only, 0, 9);
            Assert.AreEqual(1, arrayDefault.value[0], "the working array is a copy of the default's");
        }

        [Test]
        public void SetChangesOnlyWhatDiffers()
        {
            DataStore<PlayerKey> store = Open(PlayerDefaults());
            List<PlayerKey> notified = Watch(store);
            var cases = new[]
            {
                new { what = "equal integer", set = (Action)(() => store.Set(PlayerKey.Coins, 0)), notified = "" },
                new { what = "equal string", set = (Action)(() => store.Set(PlayerKey.Nickname, string.Copy(""))), notified = "" },
                new { what = "equal float", set = (Action)(() => store.Set(PlayerKey.MusicVolume, 1f)), notified = "" },
                new { what = "equal Boolean", set = (Action)(() => store.Set(PlayerKey.Music, false)), notified = "" },
                new { what = "same ticks, another kind", set = (Action)(() => store.Set(PlayerKey.LastLaunch, DateTime.SpecifyKind(DateTime.MinValue, DateTimeKind.Utc))), notified = "" },
                new { what = "integer", set = (Action)(() => store.Set(PlayerKey.Coins, 5)), notified = "Coins" },
                new { what = "NaN", set = (Action)(() => store.Set(PlayerKey.MusicVolume, float.NaN)), notified = "MusicVolume" },
                new { what = "NaN again", set = (Action)(() => store.Set(PlayerKey.MusicVolume, float.NaN)), notified = "" },
                new { what = "null string", set = (Action)(() => store.Set<string>(PlayerKey.Token, null)), notified = "Token" },
                new { what = "null string again", set = (Action)(() => store.Set<string>(PlayerKey.Token, null)), notified = "" },
                new { what = "string after null", set = (Action)(() => store.Set(PlayerKey.Token, "t")), notified = "Token" },
                new { what = "date-time", set = (Action)(() => store.Set(PlayerKey.NextReward, new DateTime(1))), notified = "NextReward" },
            };
            foreach (var c in cases)
            {
                store.ClearDirty();
                notified.Clear();
                c.set();
                Assert.AreEqual(c.notified, string.Join(",", notified.Select(k => k.ToString()).ToArray()), c.what);
                Assert.AreEqual(c.notified != "", store.IsDirty(), c.what);
            }
            Assert.AreEqual(5, store.Get<int>(PlayerKey.Coins));
            Assert.IsTrue(float.IsNaN(store.Get<float>(PlayerKey.MusicVolume)));
            Assert.Throws<InvalidCastException>(() => store.Get<string>(PlayerKey.Coins));
            Assert.Throws<InvalidCastException>(() => store.Set(PlayerKey.Coins, 1f));
            Assert.Throws<InvalidCastException>(() => store.Toggle(PlayerKey.Coins));

            // A missing string is saved as the empty one.
            store.Set<string>(PlayerKey.Token, null);
            DataStore<PlayerKey> reloaded = DataStore<PlayerKey>.Create(new MemoryStream(Saved(store)), PlayerDefaults(), null);
            Assert.AreEqual("", reloaded.Get<string>(PlayerKey.Token));
            Assert.AreEqual(5, reloaded.Get<int>(PlayerKey.Coins));
        }

        [Test]
        public void ElementsAndTogglesSetDirtyAndNotifyOnce()
        {
            DataStore<AllKey> store = Open(AllDefaults());
            List<AllKey> notified = Watch(store);
            store.SetElement(AllKey.Ints, 1, 0);
            Assert.IsFalse(store.IsDirty(), "an equal element does nothing");
            store.SetElement(AllKey.Ints, 1, 4);
            Assert.IsTrue(store.IsDirty());
            Assert.AreEqual(4, store.GetElement<int>(AllKey.Ints, 1));
            Assert.AreEqual(3, store.Get<int[]>(AllKey.Ints).Length);
            store.ClearDirty();
            Assert.IsTrue(store.Toggle(AllKey.Bool));
            Assert.IsTrue(store.IsDirty());
            Assert.IsFalse(store.Toggle(AllKey.Bool));
            CollectionAssert.AreEqual(new[] { AllKey.Ints, AllKey.Bool, AllKey.Bool }, notified);

            Assert.Throws<InvalidCastException>(() => store.SetElement(AllKey.Shades, 0, 1), "the element type is exactly the array's");
            Assert.Throws<InvalidCastException>(() => store.GetElement<object>(AllKey.Texts, 0));
            Assert.Throws<IndexOutOfRangeException>(() => store.SetElement(AllKey.Ints, 3, 1));

            int[] mine = { 7 };
            store.Set(AllKey.Ints, mine);
            Assert.AreSame(mine, store.Get<int[]>(AllKey.Ints), "a set array is the caller's own");
            notified.Clear();
            store.Set(AllKey.Ints, mine);
            Assert.IsEmpty(notified);

            Action<AllKey> counted = k => notified.Add(k);
            store.AddChangedHandler(AllKey.Int, counted);
            store.Set(AllKey.Int, 3);
            store.RemoveChangedHandler(AllKey.Int, counted);
            store.Set(AllKey.Int, 4);
            CollectionAssert.AreEqual(new[] { AllKey.Int, AllKey.Int, AllKey.Int }, notified);
        }

        [Test]
        public void ARoundTripNotifiesChangedScalarsAndEveryArray()
        {
            DataStore<AllKey> source = Open(AllDefaults());
            source.Set(AllKey.Single, 2.5f);
            source.Set(AllKey.Shade, Shade.Blue);
            source.Set(AllKey.Text, "x");
            source.Set(AllKey.Stamp, new DateTime(42));
            source.SetElement(AllKey.Ints, 2, 6);
            source.SetElement(AllKey.Shades, 1, Shade.Green);
            byte[] saved = Saved(source);

            DataStore<AllKey> target = new DataStore<AllKey>(AllDefaults(), null);
            List<AllKey> notified = Watch(target);
            target.Load(new MemoryStream(saved));
            CollectionAssert.AreEqual(new[]
            {
                AllKey.Bools, AllKey.Single, AllKey.Singles, AllKey.Shade, AllKey.Shades, AllKey.Ints, AllKey.Text,
                AllKey.Texts, AllKey.Stamp,
            }, notified);
            Assert.IsFalse(target.IsDirty(), "loading never sets dirty");
            Assert.AreEqual("clean Bool=False Bools={False,False} Single=2.5 Singles={1,2} Shade=Blue Shades={Red,Green} " +
                "Int=0 Ints={0,0,6} Text=x Texts={,} Stamp=t42", Describe(target));
            target.Set(AllKey.Int, 1);
            target.Load(new MemoryStream(saved));
            Assert.IsTrue(target.IsDirty(), "nor clears it");
            CollectionAssert.AreEqual(saved, Saved(Open(AllDefaults(), ReadAll<AllKey>(saved))));
        }

        static DataEntry<TKey>[] ReadAll<TKey>(byte[] file) where TKey : struct
        {
            BinaryReader reader = new BinaryReader(new MemoryStream(file));
            reader.ReadString();
            int count = reader.ReadInt32();
            return Enumerable.Range(0, count).Select(i => DataEntry<TKey>.Read(reader)).ToArray();
        }

        [Test]
        public void OlderAndNewerStreamsLoad()
        {
            // Written before Stamp was added, and after a key was removed (Retired).
            byte[] older = new Bytes().Text(DataStore<AllKey>.FileHeader).Int(3)
                .Text("Int").Byte(6).Int(12)
                .Text("Retired").Byte(9).Int(2).Text("a").Text("b")
                .Text("Ints").Byte(7).Int(5).Int(1).Int(2).Int(3).Int(4).Int(5).ToArray();
            DataStore<AllKey> store = new DataStore<AllKey>(AllDefaults(), null);
            List<AllKey> notified = Watch(store);
            store.Load(new MemoryStream(older));
            CollectionAssert.AreEqual(new[] { AllKey.Int, AllKey.Ints }, notified);
            Assert.AreEqual(12, store.Get<int>(AllKey.Int));
            CollectionAssert.AreEqual(new[] { 1, 2, 3 }, store.Get<int[]>(AllKey.Ints));
            Assert.AreEqual(new DateTime(0), store.Get<DateTime>(AllKey.Stamp));
            Assert.AreEqual(11, CountOf(Saved(store)), "a save counts every key, whatever was loaded");
        }

        static int CountOf(byte[] file)
        {
            BinaryReader reader = new BinaryReader(new MemoryStream(file));
            reader.ReadString();
            return reader.ReadInt32();
        }

        [Test]
        public void AFailedLoadLeavesTheTableAsItWas()
        {
            byte[] wrongType = new Bytes().Text(DataStore<AllKey>.FileHeader).Int(3)
                .Text("Int").Byte(6).Int(12)
                .Text("Text").Byte(6).Int(1)
                .Text("Bool").Byte(0, 1).ToArray();
            byte[] foreignHeader = StoreFile(new TypedDataEntry<TriKey, bool>(TriKey.Flag, false));
            byte[] codeEleven = new Bytes().Text(DataStore<AllKey>.FileHeader).Int(2)
                .Text("Int").Byte(6).Int(12).Text("Bool").Byte(11).ToArray();
            byte[] truncated = new Bytes().Text(DataStore<AllKey>.FileHeader).Int(2)
                .Text("Int").Byte(6).Int(12).Text("Bool").Byte(0).ToArray();
            byte[] countPastTheEnd = new Bytes().Text(DataStore<AllKey>.FileHeader).Int(int.MaxValue)
                .Text("Int").Byte(6).Int(12).ToArray();
            var cases = new[]
            {
                new { what = "second entry of another value type", file = wrongType, error = typeof(InvalidCastException) },
                new { what = "foreign header", file = foreignHeader, error = typeof(IOException) },
                new { what = "code 11", file = codeEleven, error = typeof(Exception) },
                new { what = "truncated", file = truncated, error = typeof(EndOfStreamException) },
                new { what = "count past the end", file = countPastTheEnd, error = typeof(EndOfStreamException) },
            };
            foreach (var c in cases)
            {
                DataStore<AllKey> store = Open(AllDefaults());
                store.Set(AllKey.Int, 3);
                List<AllKey> notified = Watch(store);
                string before = Describe(store);
                Exception e = Assert.Catch(() => store.Load(new MemoryStream(c.file)), c.what);
                Assert.AreEqual(c.error, e.GetType(), c.what + ": " + e);
                Assert.AreEqual(before, Describe(store), c.what);
                Assert.IsEmpty(notified, c.what);
                Assert.Throws(c.error, () => DataStore<AllKey>.Create(new MemoryStream(c.file), AllDefaults(), null), c.what);
            }
            StringAssert.Contains(typeof(AllKey).FullName, Assert.Throws<IOException>(
                () => Open(AllDefaults()).Load(new MemoryStream(foreignHeader))).Message);
        }

        [Test]
        public void AForwardOnlyStreamLoadsAndItsCountsAreNotTrusted()
        {
            DataStore<AllKey> source = Open(AllDefaults());
            source.Set(AllKey.Text, "kept");
            source.SetElement(AllKey.Ints, 0, 3);
            DataStore<AllKey> store = new DataStore<AllKey>(AllDefaults(), null);
            store.Load(new ForwardOnlyStream(Saved(source)));
            Assert.AreEqual(Describe(source).Replace("dirty", "clean"), Describe(store));

            byte[] hugeArray = new Bytes().Text(DataStore<AllKey>.FileHeader).Int(1)
                .Text("Ints").Byte(7).Int(int.MaxValue).Int(1).Int(2).ToArray();
            byte[] hugeCount = new Bytes().Text(DataStore<AllKey>.FileHeader).Int(int.MaxValue)
                .Text("Int").Byte(6).Int(12).ToArray();
            foreach (byte[] file in new[] { hugeArray, hugeCount })
            {
                string before = Describe(store);
                Assert.Throws<EndOfStreamException>(() => store.Load(new ForwardOnlyStream(file)));
                Assert.AreEqual(before, Describe(store));
            }
        }

        [Test]
        public void ValidateReportsEachFault()
        {
            Func<AllKey, int> shifted = k => k == AllKey.Int ? 7 : (int)k;
            DataEntry<AllKey>[] withNull = AllDefaults();
            withNull[4] = null;
            var cases = new[]
            {
                new { defaults = (DataEntry<AllKey>[])null, keyToIndex = (Func<AllKey, int>)DataStore<AllKey>.KeyToInt,
                    log = "DataStore: No defaults were given" },
                new { defaults = AllDefaults().Take(10).ToArray(), keyToIndex = (Func<AllKey, int>)DataStore<AllKey>.KeyToInt,
                    log = "DataStore: 10 defaults were given for the 11 keys of " + typeof(AllKey) },
                new { defaults = withNull, keyToIndex = (Func<AllKey, int>)DataStore<AllKey>.KeyToInt,
                    log = "DataStore: The default at 4 is missing" },
                new { defaults = AllDefaults(), keyToIndex = shifted,
                    log = "DataStore: The default of Int is at 6 but its key maps to 7" },
            };
            foreach (var c in cases)
            {
                bool valid = true;
                CollectionAssert.AreEqual(new[] { c.log }, Logged(() => valid = DataStore<AllKey>.Validate(c.defaults, c.keyToIndex)));
                Assert.IsFalse(valid, c.log);
                CollectionAssert.AreEqual(new[] { c.log }, Logged(() => Assert.Throws<ArgumentException>(
                    () => new DataStore<AllKey>(c.defaults, c.keyToIndex))));
            }
            Assert.IsEmpty(Logged(() => Assert.IsTrue(DataStore<AllKey>.Validate(AllDefaults(), DataStore<AllKey>.KeyToInt))));
        }

        [Test]
        public void KeysMustBeIntegerEnumerations()
        {
            TypeInitializationException e = Assert.Throws<TypeInitializationException>(
                () => new DataStore<int>(new DataEntry<int>[0], null));
            Assert.AreEqual(typeof(Exception), e.InnerException.GetType());
            StringAssert.Contains("System.Int32", e.InnerException.Message);
            Assert.Throws<InvalidCastException>(() => DataStore<ByteKey>.KeyToInt(ByteKey.Only));
            Assert.AreEqual(2, DataStore<TriKey>.KeyToInt(TriKey.Stamp));
            Assert.Throws<Exception>(() => DataStore<TriKey>.Assert(false, "told"), "told");
        }

        // Every cut and every single-byte change of a valid player file either loads or fails with one of
        // the load's errors, leaving the table as it was.
        [Test]
        public void DamagedPlayerFilesLoadOrFailCleanly()
        {
            DataStore<PlayerKey> source = Open(PlayerDefaults());
            foreach (PlayerKey key in new[] { PlayerKey.PlayerId, PlayerKey.Nickname, PlayerKey.Language })
                source.Set(key, "v" + key + "\u00fc");
            source.Set(PlayerKey.Rated, true);
            source.Set(PlayerKey.Coins, 1234567);
            source.Set(PlayerKey.EffectsVolume, 0.25f);
            source.Set(PlayerKey.LastReward, new DateTime(636000000000000000L));
            byte[] file = Saved(source);
            Assert.AreEqual(23, CountOf(file));

            Type[] failures =
            {
                typeof(EndOfStreamException), typeof(IOException), typeof(FormatException),
                typeof(ArgumentOutOfRangeException), typeof(InvalidCastException), typeof(Exception),
            };
            DataStore<PlayerKey> store = Open(PlayerDefaults());
            int loads = 0, failed = 0;
            Action<byte[], string> attempt = (bytes, what) =>
            {
                string before = Describe(store);
                try
                {
                    store.Load(new MemoryStream(bytes));
                    ++loads;
                }
                catch (Exception e)
                {
                    ++failed;
                    CollectionAssert.Contains(failures, e.GetType(), what + ": " + e);
                    Assert.AreEqual(before, Describe(store), what);
                }
            };
            Logged(() =>
            {
                for (int length = 0; length < file.Length; ++length)
                    attempt(file.Take(length).ToArray(), "cut at " + length);
                for (int i = 0; i < file.Length; ++i)
                {
                    foreach (int change in new[] { 0x01, 0x80, 0xFF })
                    {
                        byte[] damaged = (byte[])file.Clone();
                        damaged[i] ^= (byte)change;
                        attempt(damaged, "byte " + i + " ^ " + change);
                    }
                }
            });
            Assert.Greater(loads, 0);
            Assert.Greater(failed, file.Length);
        }
    }
}
