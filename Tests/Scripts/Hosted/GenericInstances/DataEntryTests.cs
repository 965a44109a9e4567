using System;
using System.IO;
using System.Linq;
using NUnit.Framework;
using Vintar.Common;
using static Nerra.Tests.GameScripts.GenericInstances.StoreFixtures;

namespace Nerra.Tests.GameScripts.GenericInstances
{
    public class DataEntryTests
    {
        static TypedDataEntry<TriKey, T> Entry<T>(TriKey key, T value)
        {
            return new TypedDataEntry<TriKey, T>(key, value);
        }

        [Test]
        public void ConstructionAcceptsTheStorableTypesAndCopiesArrays()
        {
            int[] numbers = { 1, 2, 3 };
            var copied = Entry(TriKey.Name, numbers);
            numbers[0] = 9;
            Assert.AreNotSame(numbers, copied.value);
            CollectionAssert.AreEqual(new[] { 1, 2, 3 }, copied.value);
            Assert.AreNotSame(copied.value, new TypedDataEntry<TriKey, int[]>(copied).value);

            var refused = new[]
            {
                new { what = "date-time array", make = (Action)(() => Entry(TriKey.Name, new[] { DateTime.Now })), error = typeof(ArgumentException) },
                new { what = "double", make = (Action)(() => Entry(TriKey.Name, 1.5)), error = typeof(ArgumentException) },
                new { what = "long", make = (Action)(() => Entry(TriKey.Name, 1L)), error = typeof(ArgumentException) },
                new { what = "two-dimensional", make = (Action)(() => Entry(TriKey.Name, new int[1, 1])), error = typeof(ArgumentException) },
                new { what = "object", make = (Action)(() => Entry(TriKey.Name, new object())), error = typeof(ArgumentException) },
                new { what = "null string", make = (Action)(() => Entry(TriKey.Name, (string)null)), error = typeof(NullReferenceException) },
                new { what = "null array", make = (Action)(() => Entry(TriKey.Name, (int[])null)), error = typeof(NullReferenceException) },
            };
            foreach (var c in refused)
                Assert.AreEqual(c.error, Assert.Catch(() => c.make(), c.what).GetType(), c.what);
            StringAssert.Contains("System.DateTime[]",
                Assert.Throws<ArgumentException>(() => Entry(TriKey.Name, new DateTime[0])).Message);

            Assert.AreEqual(Shade.Blue, Entry(TriKey.Name, Shade.Blue).value);
            CollectionAssert.AreEqual(new[] { Shade.Green }, Entry(TriKey.Name, new[] { Shade.Green }).value);
            // The value's run-time type decides, not the declared one.
            Assert.AreEqual(5, new TypedDataEntry<TriKey, object>(TriKey.Name, 5).value);
        }

        [Test]
        public void CopyEqualsAndHashFollowTheValueRules()
        {
            int[] target = { 1, 2, 3 };
            var arrays = Entry(TriKey.Name, target);
            int[] own = arrays.value;
            string[] results =
            {
                Run(() => arrays.CopyFrom(Entry(TriKey.Name, new[] { 7, 8, 9, 10 })), () => Value(arrays.value)),
                Run(() => arrays.CopyFrom(Entry(TriKey.Name, new[] { 5 })), () => Value(arrays.value)),
                Run(() => arrays.CopyFrom((DataEntry<TriKey>)Entry(TriKey.Name, new int[0])), () => Value(arrays.value)),
                Run(() => arrays.CopyFrom(Entry(TriKey.Flag, new[] { 1 })), () => Value(arrays.value)),
                Run(() => arrays.CopyFrom((DataEntry<TriKey>)Entry(TriKey.Name, new[] { 1f })), () => Value(arrays.value)),
            };
            CollectionAssert.AreEqual(new[]
            {
                "{7,8,9}", "{5,8,9}", "{5,8,9}", "ArgumentException()", "InvalidCastException",
            }, results);
            Assert.AreSame(own, arrays.value);
            Assert.AreEqual(3, arrays.value.Length);

            string original = "abc";
            var text = Entry(TriKey.Name, original);
            text.CopyFrom(Entry(TriKey.Name, new string(new[] { 'a', 'b', 'c' })));
            Assert.AreSame(original, text.value, "an equal string leaves the entry untouched");
            text.CopyFrom(Entry(TriKey.Name, "abd"));
            Assert.AreEqual("abd", text.value);
            bool fired = false;
            text.changed = k => fired = true;
            text.CopyFrom(Entry(TriKey.Name, "xyz"));
            Assert.IsFalse(fired, "copying never notifies");

            var equality = new[]
            {
                new { left = (object)Entry(TriKey.Name, 3), right = (object)Entry(TriKey.Name, 3), equal = true },
                new { left = (object)Entry(TriKey.Name, 3), right = (object)Entry(TriKey.Flag, 3), equal = false },
                new { left = (object)Entry(TriKey.Name, 3), right = (object)Entry(TriKey.Name, 3f), equal = false },
                new { left = (object)Entry(TriKey.Name, float.NaN), right = (object)Entry(TriKey.Name, float.NaN), equal = true },
                new { left = (object)Entry(TriKey.Name, new[] { 1 }), right = (object)Entry(TriKey.Name, new[] { 1 }), equal = false },
                new { left = (object)arrays, right = (object)arrays, equal = true },
                new { left = (object)Entry(TriKey.Name, "a"), right = (object)Entry(TriKey.Name, "A"), equal = false },
                new { left = (object)Entry(TriKey.Name, 3), right = (object)null, equal = false },
                new { left = (object)Entry(TriKey.Name, 3), right = (object)3, equal = false },
            };
            foreach (var c in equality)
                Assert.AreEqual(c.equal, c.left.Equals(c.right), c.left + " against " + c.right);

            Assert.AreEqual(1 + 5, Entry(TriKey.Name, 5).GetHashCode());
            Assert.AreEqual(int.MinValue, Entry(TriKey.Name, int.MaxValue).GetHashCode(), "wrapping sum");
            Assert.AreEqual(1 + System.Runtime.CompilerServices.RuntimeHelpers.GetHashCode(own), arrays.GetHashCode());
        }

        static string Run(Action action, Func<string> state)
        {
            try
            {
                action();
                return state();
            }
            catch (ArgumentException e)
            {
                return e.Message == new ArgumentException().Message ? "ArgumentException()" : "ArgumentException: " + e.Message;
            }
            catch (Exception e)
            {
                return e.GetType().Name;
            }
        }

        [Test]
        public void BoxedAccessStoresOnlyTheExactType()
        {
            var entry = Entry(TriKey.Name, new[] { 1, 2 });
            Assert.AreSame(entry.value, entry.GetBoxedValue());
            int[] given = { 4 };
            entry.SetBoxedValue(given);
            Assert.AreSame(given, entry.value);
            Assert.Throws<ArgumentException>(() => entry.SetBoxedValue(null));
            Assert.Throws<ArgumentException>(() => entry.SetBoxedValue(new[] { 1f }));
            Assert.AreSame(given, entry.value);
            StringAssert.Contains("Name", entry.ToString());
            StringAssert.Contains("System.Int32[]", entry.ToString());
        }

        static byte[] Record(DataEntry<TriKey> entry)
        {
            MemoryStream stream = new MemoryStream();
            entry.Write(new BinaryWriter(stream));
            return stream.ToArray();
        }

        [Test]
        public void RecordsAreWrittenByteForByte()
        {
            var cases = new[]
            {
                new { entry = (DataEntry<TriKey>)Entry(TriKey.Flag, true), bytes = new Bytes().Text("Flag").Byte(0, 1) },
                new { entry = (DataEntry<TriKey>)Entry(TriKey.Flag, new[] { true, false }), bytes = new Bytes().Text("Flag").Byte(1).Int(2).Byte(1, 0) },
                new { entry = (DataEntry<TriKey>)Entry(TriKey.Flag, -2.5f), bytes = new Bytes().Text("Flag").Byte(2, 0x00, 0x00, 0x20, 0xC0) },
                new { entry = (DataEntry<TriKey>)Entry(TriKey.Flag, new[] { 1f }), bytes = new Bytes().Text("Flag").Byte(3).Int(1).Byte(0, 0, 0x80, 0x3F) },
                new { entry = (DataEntry<TriKey>)Entry(TriKey.Flag, Shade.Green), bytes = new Bytes().Text("Flag").Byte(4).Text(typeof(Shade).FullName).Text("Green") },
                new { entry = (DataEntry<TriKey>)Entry(TriKey.Flag, new[] { Shade.Blue, Shade.Red }), bytes = new Bytes().Text("Flag").Byte(5).Text(typeof(Shade).FullName).Int(2).Text("Blue").Text("Red") },
                new { entry = (DataEntry<TriKey>)Entry(TriKey.Flag, -2), bytes = new Bytes().Text("Flag").Byte(6, 0xFE, 0xFF, 0xFF, 0xFF) },
                new { entry = (DataEntry<TriKey>)Entry(TriKey.Flag, new[] { 0x01020304 }), bytes = new Bytes().Text("Flag").Byte(7).Int(1).Byte(4, 3, 2, 1) },
                new { entry = (DataEntry<TriKey>)Entry(TriKey.Name, "H\u00e9"), bytes = new Bytes().Text("Name").Byte(8, 3, 0x48, 0xC3, 0xA9) },
                new { entry = (DataEntry<TriKey>)Entry(TriKey.Name, new[] { "a", "" }), bytes = new Bytes().Text("Name").Byte(9).Int(2).Byte(1, 0x61, 0) },
                new { entry = (DataEntry<TriKey>)Entry(TriKey.Stamp, new DateTime(0x0102030405060708L, DateTimeKind.Local)), bytes = new Bytes().Text("Stamp").Byte(10, 8, 7, 6, 5, 4, 3, 2, 1) },
                // A missing string or array, which only the store's setter can leave.
                new { entry = (DataEntry<TriKey>)new TypedDataEntry<TriKey, string>(), bytes = new Bytes().Text("Flag").Byte(8, 0) },
                new { entry = (DataEntry<TriKey>)new TypedDataEntry<TriKey, int[]>(), bytes = new Bytes().Text("Flag").Byte(7).Int(0) },
                new { entry = (DataEntry<TriKey>)new TypedDataEntry<TriKey, Shade[]>(), bytes = new Bytes().Text("Flag").Byte(5).Text(typeof(Shade).FullName).Int(0) },
            };
            foreach (var c in cases)
                CollectionAssert.AreEqual(c.bytes.ToArray(), Record(c.entry), c.entry.ToString());

            byte[] longText = Record(Entry(TriKey.Name, new string('x', 198) + "\u00e9"));
            CollectionAssert.AreEqual(new byte[] { 4, 0x4E, 0x61, 0x6D, 0x65, 8, 0xC8, 0x01, 0x78 }, longText.Take(9).ToArray());
            Assert.AreEqual(5 + 1 + 2 + 200, longText.Length);
        }

        [Test]
        public void RecordsAreReadBackOrSkippedWhole()
        {
            string shade = typeof(Shade).FullName;
            byte[] next = new Bytes().Text("Stamp").Byte(6).Int(77).ToArray();
            var cases = new[]
            {
                new { what = "true", bytes = new Bytes().Text("Flag").Byte(0, 1), read = "Flag=True", log = "" },
                new { what = "Boolean byte 2", bytes = new Bytes().Text("Flag").Byte(0, 2), read = "Flag=True", log = "" },
                new { what = "Boolean array", bytes = new Bytes().Text("Flag").Byte(1).Int(3).Byte(0, 9, 1), read = "Flag={False,True,True}", log = "" },
                new { what = "floats", bytes = new Bytes().Text("Name").Byte(3).Int(2).Byte(0, 0, 0x20, 0xC0, 0, 0, 0xC0, 0x7F), read = "Name={-2.5,NaN}", log = "" },
                new { what = "date-time", bytes = new Bytes().Text("Stamp").Byte(10).Long(0x0102030405060708L), read = "Stamp=t" + 0x0102030405060708L, log = "" },
                new { what = "empty strings", bytes = new Bytes().Text("Name").Byte(9).Int(0), read = "Name={}", log = "" },
                new { what = "enumeration", bytes = new Bytes().Text("Name").Byte(4).Text(shade).Text("Blue"), read = "Name=Blue", log = "" },
                new { what = "enumeration array", bytes = new Bytes().Text("Name").Byte(5).Text(shade).Int(2).Text("Green").Text("Red"), read = "Name={Green,Red}", log = "" },
                new { what = "unknown key", bytes = new Bytes().Text("Retired").Byte(7).Int(2).Int(1).Int(2), read = "none", log = "" },
                new { what = "key in another case", bytes = new Bytes().Text("flag").Byte(0, 1), read = "none", log = "" },
                new { what = "key by number", bytes = new Bytes().Text("1").Byte(6).Int(5), read = "none", log = "" },
                new { what = "key list", bytes = new Bytes().Text("Flag, Name").Byte(6).Int(5), read = "none", log = "" },
                new { what = "unknown key, enumeration", bytes = new Bytes().Text("Gone").Byte(5).Text("No.Such").Int(1).Text("A"), read = "none", log = "" },
                new { what = "unknown enumeration type", bytes = new Bytes().Text("Name").Byte(4).Text("No.Such").Text("A"), read = "none",
                    log = "DataStore: Dropped the value of Name: No.Such is not a stored enumeration" },
                new { what = "enumeration outside the game", bytes = new Bytes().Text("Name").Byte(5).Text("System.DayOfWeek").Int(1).Text("Monday"), read = "none",
                    log = "DataStore: Dropped the value of Name: System.DayOfWeek is not a stored enumeration" },
                new { what = "member that does not parse", bytes = new Bytes().Text("Name").Byte(4).Text(shade).Text("2"), read = "none",
                    log = "DataStore: Could not read the " + shade + " value '2': '2' is no member name of " + shade },
                new { what = "array member that does not parse", bytes = new Bytes().Text("Name").Byte(5).Text(shade).Int(3).Text("Red").Text("Pink").Text("Mauve"), read = "none",
                    log = "DataStore: Could not read the " + shade + " array: 'Pink' is no member name of " + shade },
            };
            foreach (var c in cases)
            {
                MemoryStream stream = new MemoryStream(new Bytes().Append(c.bytes.ToArray()).Append(next).ToArray());
                BinaryReader reader = new BinaryReader(stream);
                DataEntry<TriKey> read = null;
                string[] log = Logged(() => read = DataEntry<TriKey>.Read(reader));
                Assert.AreEqual(c.read, Describe(read), c.what);
                CollectionAssert.AreEqual(c.log == "" ? new string[0] : new[] { c.log }, log, c.what);
                Assert.AreEqual("Stamp=77", Describe(DataEntry<TriKey>.Read(reader)), c.what + ": the next record");
            }

            DataEntry<TriKey> stamp = DataEntry<TriKey>.Read(new BinaryReader(new MemoryStream(
                new Bytes().Text("Stamp").Byte(10).Long(5).ToArray())));
            Assert.AreEqual(DateTimeKind.Unspecified, ((DateTime)stamp.GetBoxedValue()).Kind);
            Assert.IsInstanceOf<TypedDataEntry<TriKey, Shade[]>>(DataEntry<TriKey>.Read(new BinaryReader(new MemoryStream(
                new Bytes().Text("Name").Byte(5).Text(shade).Int(0).ToArray()))));
        }

        [Test]
        public void UnreadableRecordsFail()
        {
            var cases = new[]
            {
                new { what = "code 11", bytes = new Bytes().Text("Flag").Byte(11, 1, 2, 3), error = typeof(Exception), after = 6L },
                new { what = "code 255", bytes = new Bytes().Text("Gone").Byte(255), error = typeof(Exception), after = 6L },
                new { what = "negative count", bytes = new Bytes().Text("Flag").Byte(7).Int(-1), error = typeof(IOException), after = -1L },
                new { what = "count past the end", bytes = new Bytes().Text("Flag").Byte(7).Int(int.MaxValue).Int(1), error = typeof(EndOfStreamException), after = -1L },
                new { what = "strings past the end", bytes = new Bytes().Text("Flag").Byte(9).Int(5).Byte(0, 0, 0, 0), error = typeof(EndOfStreamException), after = -1L },
                new { what = "ticks past the last", bytes = new Bytes().Text("Stamp").Byte(10).Long(DateTime.MaxValue.Ticks + 1), error = typeof(ArgumentOutOfRangeException), after = -1L },
                new { what = "negative ticks", bytes = new Bytes().Text("Stamp").Byte(10).Long(-1), error = typeof(ArgumentOutOfRangeException), after = -1L },
                new { what = "cut in the payload", bytes = new Bytes().Text("Flag").Byte(6, 1, 2), error = typeof(EndOfStreamException), after = -1L },
                new { what = "cut in the key", bytes = new Bytes().Byte(5, 0x46), error = typeof(EndOfStreamException), after = -1L },
            };
            foreach (var c in cases)
            {
                MemoryStream stream = new MemoryStream(c.bytes.ToArray());
                Exception e = Assert.Catch(() => DataEntry<TriKey>.Read(new BinaryReader(stream)), c.what);
                Assert.AreEqual(c.error, e.GetType(), c.what + ": " + e);
                if (c.after >= 0)
                    Assert.AreEqual(c.after, stream.Position, c.what);
            }
            StringAssert.Contains("11", Assert.Catch(() => DataEntry<TriKey>.Read(new BinaryReader(
                new MemoryStream(new Bytes().Text("Flag").Byte(11).ToArray())))).Message);
        }
    }
}
