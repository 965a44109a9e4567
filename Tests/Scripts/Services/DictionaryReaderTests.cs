using System;
using System.Collections;
using System.Collections.Generic;
using System.Globalization;
using System.Reflection;
using System.Threading;
using NUnit.Framework;
using Vintar.Common;

namespace Nerra.Tests.Scripts.Services
{
    [TestFixture]
    public class DictionaryReaderTests
    {
        enum Mood
        {
            Calm = 1
        }

        static readonly DateTime LocalStamp = new DateTime(2013, 5, 6, 7, 8, 9, DateTimeKind.Local);

        // What the JSON decoder yields: 64-bit integers, 64-bit floats, texts, booleans, nulls and nested
        // dictionaries; a date only where a caller stored one.
        static Hashtable Decoded()
        {
            Hashtable nested = new Hashtable();
            nested["inner"] = 5L;
            Hashtable map = new Hashtable();
            map["count"] = 123L;
            map["digits"] = "42";
            map["countText"] = "123";
            map["fraction"] = "1.5";
            map["wide"] = 4294967296L;
            map["letters"] = "abc";
            map["minusOne"] = -1L;
            map["mixedCase"] = "tRUe";
            map["flag"] = true;
            map["when"] = "2014-03-01 10:00";
            map["spacedWhen"] = "  2014-03-01   10:00  ";
            map["stamp"] = LocalStamp;
            map["nothing"] = null;
            map["nested"] = nested;
            map["real"] = 1.5;
            map["list"] = new ArrayList { 1L, "two" };
            return map;
        }

        public static readonly object[] ConversionCases =
        {
            new object[] { "count", typeof(int), true, 123 },
            new object[] { "count", typeof(uint), true, 123u },
            new object[] { "count", typeof(string), true, "123" },
            new object[] { "digits", typeof(int), true, 42 },
            new object[] { "countText", typeof(int), true, 123 },
            new object[] { "countText", typeof(uint), true, 123u },
            new object[] { "fraction", typeof(int), false, 0 },
            new object[] { "fraction", typeof(double), true, 1.5 },
            new object[] { "wide", typeof(int), false, 0 },
            new object[] { "wide", typeof(long), true, 4294967296L },
            new object[] { "letters", typeof(int), false, 0 },
            new object[] { "letters", typeof(bool), false, false },
            new object[] { "minusOne", typeof(uint), false, 0u },
            new object[] { "minusOne", typeof(int), true, -1 },
            new object[] { "mixedCase", typeof(bool), true, true },
            new object[] { "flag", typeof(bool), true, true },
            new object[] { "flag", typeof(string), true, "True" },
            new object[] { "when", typeof(DateTime), true, new DateTime(2014, 3, 1, 10, 0, 0, DateTimeKind.Utc) },
            new object[] { "spacedWhen", typeof(DateTime), true, new DateTime(2014, 3, 1, 10, 0, 0, DateTimeKind.Utc) },
            new object[] { "letters", typeof(DateTime), false, default(DateTime) },
            new object[] { "stamp", typeof(DateTime), true, LocalStamp },
            new object[] { "nothing", typeof(bool), false, false },
            new object[] { "nothing", typeof(int), false, 0 },
            new object[] { "nothing", typeof(string), true, null },
            new object[] { "nothing", typeof(DictionaryReader), true, null },
            new object[] { "nested", typeof(string), true, "System.Collections.Hashtable" },
            new object[] { "real", typeof(string), true, "1.5" },
            new object[] { "list", typeof(int), false, 0 },
            new object[] { "list", typeof(string), true, "System.Collections.ArrayList" },
            new object[] { "count", typeof(DictionaryReader), false, null },
            new object[] { "absent", typeof(int), false, 0 },
            new object[] { "absent", typeof(string), false, null },
        };

        CultureInfo savedCulture;

        // Under a culture whose decimal mark is a comma: a null provider must still read and write "1.5".
        [SetUp]
        public void UseAGermanCulture()
        {
            savedCulture = Thread.CurrentThread.CurrentCulture;
            Thread.CurrentThread.CurrentCulture = new CultureInfo("de-DE");
        }

        [TearDown]
        public void RestoreTheCulture()
        {
            Thread.CurrentThread.CurrentCulture = savedCulture;
        }

        static object TryRead<T>(DictionaryReader reader, string key, out bool found)
        {
            T value;
            found = reader.TryGet<T>(key, out value, null);
            return value;
        }

        static object Read(Type type, DictionaryReader reader, string key, out bool found)
        {
            MethodInfo read = typeof(DictionaryReaderTests).GetMethod("TryRead", BindingFlags.NonPublic | BindingFlags.Static)
                .MakeGenericMethod(type);
            object[] arguments = { reader, key, false };
            object value = read.Invoke(null, arguments);
            found = (bool)arguments[2];
            return value;
        }

        [TestCaseSource("ConversionCases")]
        public void TryGetConvertsByTheRulesInOrder(string key, Type type, bool converts, object expected)
        {
            bool found;
            object value = Read(type, new DictionaryReader(Decoded()), key, out found);
            Assert.AreEqual(converts, found);
            Assert.AreEqual(expected, value);
            if (value is DateTime)
                Assert.AreEqual(((DateTime)expected).Kind, ((DateTime)value).Kind);
        }

        [Test]
        public void ANestedDictionaryReadsAsAReaderOverTheSameObject()
        {
            Hashtable map = Decoded();
            DictionaryReader nested = new DictionaryReader(map).Get<DictionaryReader>("nested", null);
            Assert.AreSame(map["nested"], nested.dictionary);
            Assert.AreEqual(5, nested.GetOrDefault("inner", 0, null));
            TypedDictionary typed;
            Assert.IsTrue(new TypedDictionary(map).TryGet("nested", out typed, null));
            Assert.AreSame(map["nested"], typed.dictionary);
            Assert.AreEqual(typeof(TypedDictionary), typed.GetType());
            // The static forms answer under both names.
            Assert.IsTrue(TypedDictionary.TryGet(map, "nested", out typed, null));
            Assert.AreSame(map["nested"], typed.dictionary);
        }

        [Test]
        public void AStoredReaderIsReturnedAsItIs()
        {
            DictionaryReader inner = new DictionaryReader(new Hashtable());
            Hashtable map = new Hashtable();
            map["reader"] = inner;
            Assert.AreSame(inner, new DictionaryReader(map).Get<DictionaryReader>("reader", null));
            Assert.AreSame(inner, DictionaryReader.Convert<object>(inner, null));
        }

        [Test]
        public void LettersGiveTheDefaultOrAFormatError()
        {
            DictionaryReader reader = new DictionaryReader(Decoded());
            Assert.AreEqual(17, reader.GetOrDefault("letters", 17, null));
            Assert.AreEqual(17, DictionaryReader.GetOrDefault(reader.dictionary, "letters", 17, null));
            Assert.Throws<FormatException>(delegate { reader.Get<int>("letters", null); });
            Assert.Throws<FormatException>(delegate { DictionaryReader.Get<int>(reader.dictionary, "letters", null); });
            Assert.Throws<OverflowException>(delegate { reader.Get<int>("wide", null); });
            Assert.Throws<InvalidCastException>(delegate { reader.Get<bool>("nothing", null); });
            Assert.AreEqual(42, reader.Get<int>("digits", null));
            Assert.AreEqual(5, reader.GetOrDefault("absent", 5, null));
        }

        [Test]
        public void TheCallersProviderParsesAndFormats()
        {
            Hashtable map = new Hashtable();
            map["comma"] = "1,5";
            map["real"] = 2.25;
            map["date"] = "01.03.2014 10:00";
            DictionaryReader reader = new DictionaryReader(map);
            CultureInfo german = new CultureInfo("de-DE");
            Assert.AreEqual(1.5, reader.Get<double>("comma", german));
            Assert.AreEqual("2,25", reader.Get<string>("real", german));
            Assert.AreEqual("2.25", reader.Get<string>("real", null));
            Assert.AreEqual(new DateTime(2014, 3, 1, 10, 0, 0, DateTimeKind.Utc), reader.Get<DateTime>("date", german));
        }

        [Test]
        public void AReaderWithoutDictionaryAnswersDefaults()
        {
            object[] sources = { null, new ArrayList { 1L }, "text" };
            foreach (object source in sources)
            {
                DictionaryReader reader = new DictionaryReader(source);
                Assert.IsNull(reader.dictionary);
                int value;
                Assert.IsFalse(reader.TryGet("count", out value, null));
                Assert.AreEqual(0, value);
                Assert.AreEqual(9, reader.GetOrDefault("count", 9, null));
                Assert.IsFalse(DictionaryReader.TryGet(source, "count", out value, null));
                Assert.AreEqual(9, DictionaryReader.GetOrDefault(source, "count", 9, null));
                Assert.Throws<NullReferenceException>(delegate { reader.Contains("count"); });
                Assert.Throws<NullReferenceException>(delegate { reader.Get("count"); });
            }
        }

        [Test]
        public void TheStaticFormsTakeTheObjectAsADictionary()
        {
            Hashtable map = Decoded();
            Assert.IsTrue(DictionaryReader.Contains(map, "count"));
            Assert.IsFalse(DictionaryReader.Contains(map, "absent"));
            Assert.AreEqual(123, DictionaryReader.Get<int>(map, "count", null));
            Assert.Throws<InvalidCastException>(delegate { DictionaryReader.Contains(new ArrayList(), "count"); });
            Assert.Throws<InvalidCastException>(delegate { DictionaryReader.Get<int>("text", "count", null); });
            Assert.Throws<NullReferenceException>(delegate { DictionaryReader.Contains(null, "count"); });
        }

        [Test]
        public void TheUntypedGetAndContainsUseTheDictionarysOwnLookup()
        {
            DictionaryReader reader = new DictionaryReader(Decoded());
            Assert.AreEqual(123L, reader.Get("count"));
            Assert.IsNull(reader.Get("absent"));
            Assert.IsNull(reader.Get("nothing"));
            Assert.IsTrue(reader.Contains("nothing"));
            Assert.IsFalse(reader.Contains("absent"));
        }

        [Test]
        public void ANullKeyIsAFailedReadNotAnError()
        {
            DictionaryReader reader = new DictionaryReader(Decoded());
            int value;
            Assert.IsFalse(reader.TryGet(null, out value, null));
            Assert.AreEqual(3, reader.GetOrDefault(null, 3, null));
        }

        public static readonly object[] SupportedCases =
        {
            new object[] { null, true },
            new object[] { new ArrayList { 1L, "text", new Hashtable { { "a", true }, { "b", false } } }, true },
            new object[] { new ArrayList { 1L, DateTime.UtcNow }, false },
            new object[] { new ArrayList { 1L, new object() }, false },
            new object[] { new Hashtable { { 1, 2.5 }, { new object(), "x" }, { Mood.Calm, null } }, true },
            new object[] { new Hashtable { { "a", Mood.Calm } }, false },
            new object[] { new object[] { 'c', 1.5f, 1u, 2UL, (sbyte)-1, (byte)1, (short)2, (ushort)3, 4m, 5 }, true },
            new object[] { new ArrayList(), true },
            new object[] { new Hashtable(), true },
            new object[] { Mood.Calm, false },
            new object[] { new DictionaryReader(new Hashtable()), false },
            new object[] { new List<object> { new List<object> { new ArrayList { DateTime.UtcNow } } }, false },
        };

        [TestCaseSource("SupportedCases")]
        public void IsSupportedValueAcceptsOnlyWhatTheJsonWriterWrites(object value, bool supported)
        {
            Assert.AreEqual(supported, DictionaryReader.IsSupportedValue(value));
        }

        [Test]
        public void SettingsHolderAnswersTheDefaultWithoutSettings()
        {
            TypedDictionary saved = SettingsHolder.settings;
            try
            {
                SettingsHolder.settings = null;
                Assert.AreEqual(7, SettingsHolder.Get("count", 7, null));
                Assert.AreEqual(7u, SettingsHolder.Get("count", 7u, null));
                Assert.IsTrue(SettingsHolder.Get("flag", true, null));
            }
            finally
            {
                SettingsHolder.settings = saved;
            }
        }
    }

    [TestFixture]
    public class ArraysEqualTests
    {
        public static readonly object[] Cases =
        {
            new object[] { null, null, true },
            new object[] { null, new byte[0], false },
            new object[] { new byte[0], null, false },
            new object[] { new byte[0], new byte[0], true },
            new object[] { new byte[] { 1, 2, 3 }, new byte[] { 1, 2, 3 }, true },
            new object[] { new byte[] { 1, 2, 3 }, new byte[] { 1, 2, 4 }, false },
            new object[] { new byte[] { 9, 2, 3 }, new byte[] { 1, 2, 3 }, false },
            new object[] { new byte[] { 1, 2 }, new byte[] { 1, 2, 3 }, false },
        };

        [TestCaseSource("Cases")]
        public void BytesCompareByNullsLengthsAndEveryElement(byte[] a, byte[] b, bool equal)
        {
            Assert.AreEqual(equal, FileStore.ArraysEqual(a, b));
        }

        [Test]
        public void ElementsCompareByTheirOwnEquality()
        {
            Assert.IsTrue(FileStore.ArraysEqual(new[] { "a", null }, new[] { "a".ToUpper().ToLower(), null }));
            Assert.IsFalse(FileStore.ArraysEqual(new[] { "a", null }, new[] { "a", "b" }));
            Assert.IsFalse(FileStore.ArraysEqual(new[] { null, "b" }, new[] { "a", "b" }));
            Assert.IsTrue(FileStore.ArraysEqual(new[] { float.NaN }, new[] { float.NaN }));
        }
    }
}
