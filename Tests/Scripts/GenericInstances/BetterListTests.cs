using System;
using System.Collections;
using System.Collections.Generic;
using NerraEngine;
using NUnit.Framework;

namespace Nerra.Tests.Scripts.GenericInstances
{
    // A record with no equality of its own: compared field by field, the text by its own equality.
    public struct NamedCount
    {
        public int count;
        public string name;

        public NamedCount(int count, string name)
        {
            this.count = count;
            this.name = name;
        }
    }

    // Distinct values of each element type the toolkit keeps lists of, none of them the default value.
    public static class Samples
    {
        public static T Value<T>(int i)
        {
            object value;
            if (typeof(T) == typeof(int))
                value = 7 * i + 3;
            else if (typeof(T) == typeof(float))
                value = i + 0.25f;
            else if (typeof(T) == typeof(Vector3))
                value = new Vector3(i + 1, -i, 0.5f * i);
            else if (typeof(T) == typeof(Color32))
                value = new Color32((byte)(i + 1), (byte)(2 * i), 200, (byte)(255 - i));
            else if (typeof(T) == typeof(NamedCount))
                // A fresh text object each time, so that equality cannot be reference identity.
                value = new NamedCount(i, new string('n', 1 + i % 3) + i.ToString());
            else
                throw new ArgumentException(typeof(T).Name);
            return (T)value;
        }

        public static BetterList<T> ListOf<T>(params int[] values)
        {
            BetterList<T> list = new BetterList<T>();
            foreach (int i in values)
                list.Add(Value<T>(i));
            return list;
        }

        public static T[] Elements<T>(BetterList<T> list)
        {
            T[] elements = new T[list.size];
            if (list.size > 0)
                Array.Copy(list.buffer, elements, list.size);
            return elements;
        }

        public static T[] ValuesOf<T>(params int[] values)
        {
            T[] result = new T[values.Length];
            for (int i = 0; i < values.Length; ++i)
                result[i] = Value<T>(values[i]);
            return result;
        }
    }

    [TestFixture(typeof(int))]
    [TestFixture(typeof(float))]
    [TestFixture(typeof(Vector3))]
    [TestFixture(typeof(Color32))]
    [TestFixture(typeof(NamedCount))]
    public class BetterListCases<T>
    {
        static T V(int i)
        {
            return Samples.Value<T>(i);
        }

        static BetterList<T> List(params int[] values)
        {
            return Samples.ListOf<T>(values);
        }

        static T Read(BetterList<T> list, int index)
        {
            return list[index];
        }

        static void AssertElements(BetterList<T> list, params int[] values)
        {
            CollectionAssert.AreEqual(Samples.ValuesOf<T>(values), Samples.Elements(list));
        }

        [Test]
        public void ANewListHasNoArrayAndEveryReadAnswersEmpty()
        {
            BetterList<T> list = new BetterList<T>();
            int comparisons = 0;
            Assert.IsFalse(list.Contains(V(1)));
            Assert.AreEqual(-1, list.IndexOf(V(1)));
            Assert.IsFalse(list.Remove(V(1)));
            Assert.AreEqual(default(T), list.Pop());
            list.RemoveAt(0);
            list.Sort(delegate(T left, T right) { ++comparisons; return 0; });
            Assert.IsFalse(list.GetEnumerator().MoveNext());
            Assert.IsNull(list.buffer);
            Assert.AreEqual(0, list.size);
            Assert.IsNull(list.ToArray());
            Assert.AreEqual(0, comparisons);
        }

        [Test]
        public void GrowthRunsThirtyTwoSixtyFourOneHundredTwentyEightKeepingOrder()
        {
            BetterList<T> list = new BetterList<T>();
            int[] capacities = new int[65];
            for (int i = 0; i < 65; ++i)
            {
                list.Add(V(i));
                capacities[i] = list.buffer.Length;
            }
            Assert.AreEqual(32, capacities[0]);
            Assert.AreEqual(32, capacities[31]);
            Assert.AreEqual(64, capacities[32]);
            Assert.AreEqual(64, capacities[63]);
            Assert.AreEqual(128, capacities[64]);
            for (int i = 0; i < 65; ++i)
                Assert.AreEqual(V(i), list[i], "slot " + i);
            // The spare slots of a grown array hold the default value.
            Assert.AreEqual(default(T), list[65]);
            Assert.AreEqual(default(T), list[127]);
        }

        [TestCase(5, 32)]
        [TestCase(20, 40)]
        [TestCase(32, 64)]
        public void ATrimmedListGrowsToTheLargerOfTwiceItsCapacityAndThirtyTwo(int count, int grown)
        {
            BetterList<T> list = new BetterList<T>();
            for (int i = 0; i < count; ++i)
                list.Add(V(i));
            list.Trim();
            Assert.AreEqual(count, list.buffer.Length);
            list.Add(V(count));
            Assert.AreEqual(grown, list.buffer.Length);
            Assert.AreEqual(count + 1, list.size);
            Assert.AreEqual(V(count), list[count]);
            Assert.AreEqual(V(0), list[0]);
        }

        [TestCase(3)]
        [TestCase(-1)]
        [TestCase(1000)]
        public void InsertOutsideTheElementsAppends(int index)
        {
            BetterList<T> list = List(1, 2, 3);
            list.Insert(index, V(9));
            AssertElements(list, 1, 2, 3, 9);
        }

        [TestCase(0, new[] { 9, 1, 2, 3 })]
        [TestCase(1, new[] { 1, 9, 2, 3 })]
        [TestCase(2, new[] { 1, 2, 9, 3 })]
        public void InsertInsideShiftsTheRestUp(int index, int[] expected)
        {
            BetterList<T> list = List(1, 2, 3);
            list.Insert(index, V(9));
            AssertElements(list, expected);
        }

        [TestCase(0)]
        [TestCase(1000)]
        public void InsertIntoAFullListGrowsOnce(int index)
        {
            BetterList<T> list = new BetterList<T>();
            for (int i = 0; i < 32; ++i)
                list.Add(V(i));
            T[] before = list.buffer;
            list.Insert(index, V(99));
            Assert.AreEqual(64, list.buffer.Length);
            Assert.AreNotSame(before, list.buffer);
            Assert.AreEqual(33, list.size);
            Assert.AreEqual(V(99), list[index == 0 ? 0 : 32]);
        }

        [Test]
        public void RemoveAtTakesAValidIndexAndIgnoresOthers()
        {
            BetterList<T> list = List(1, 2, 3);
            list.RemoveAt(3);
            list.RemoveAt(-1);
            AssertElements(list, 1, 2, 3);
            list.RemoveAt(1);
            AssertElements(list, 1, 3);
            Assert.AreEqual(default(T), list[2], "the freed slot");
            list.RemoveAt(2);
            AssertElements(list, 1, 3);
        }

        [Test]
        public void RemoveTakesTheFirstEqualElementEachTime()
        {
            BetterList<T> list = List(1, 2, 1, 3);
            Assert.IsTrue(list.Remove(V(1)));
            AssertElements(list, 2, 1, 3);
            Assert.AreEqual(default(T), list[3]);
            Assert.IsTrue(list.Remove(V(1)));
            AssertElements(list, 2, 3);
            Assert.IsFalse(list.Remove(V(1)));
            AssertElements(list, 2, 3);
        }

        [Test]
        public void ContainsAndIndexOfFindEqualValuesOfFreshObjects()
        {
            BetterList<T> list = List(4, 5, 6, 5);
            Assert.AreEqual(1, list.IndexOf(V(5)));
            Assert.AreEqual(2, list.IndexOf(V(6)));
            Assert.IsTrue(list.Contains(V(4)));
            Assert.IsFalse(list.Contains(V(7)));
            Assert.AreEqual(-1, list.IndexOf(V(7)));
            // Only the elements count, not the spare slots.
            list.Clear();
            Assert.IsFalse(list.Contains(V(4)));
        }

        [Test]
        public void ClearKeepsTheStaleSlotsAndReleaseDropsTheArray()
        {
            BetterList<T> list = List(1, 2, 3);
            T[] array = list.buffer;
            list.Clear();
            Assert.AreEqual(0, list.size);
            Assert.AreSame(array, list.buffer);
            Assert.AreEqual(V(1), list[0]);
            Assert.AreEqual(V(2), list[1]);
            Assert.AreEqual(V(3), list[2]);
            Assert.AreEqual(default(T), list[3]);
            list.Release();
            Assert.AreEqual(0, list.size);
            Assert.IsNull(list.buffer);
        }

        [Test]
        public void RefillingAClearedListToItsOldSizeKeepsTheSameArray()
        {
            BetterList<T> list = new BetterList<T>();
            for (int i = 0; i < 70; ++i)
                list.Add(V(i));
            T[] array = list.buffer;
            for (int frame = 0; frame < 3; ++frame)
            {
                list.Clear();
                for (int i = 0; i < 70; ++i)
                    list.Add(V(i + frame));
                Assert.AreSame(array, list.buffer, "frame " + frame);
            }
            Assert.AreEqual(V(71), list[69]);
        }

        [Test]
        public void PopTakesTheLastElementAndLeavesTheDefaultBehind()
        {
            BetterList<T> list = List(1, 2);
            Assert.AreEqual(V(2), list.Pop());
            AssertElements(list, 1);
            Assert.AreEqual(default(T), list[1]);
            Assert.AreEqual(V(1), list.Pop());
            Assert.AreEqual(default(T), list.Pop());
            Assert.AreEqual(0, list.size);
        }

        [Test]
        public void ToArrayGivesOutTheListsOwnTrimmedArray()
        {
            BetterList<T> list = List(1, 2, 3);
            Assert.AreEqual(32, list.buffer.Length);
            T[] array = list.ToArray();
            Assert.AreEqual(3, array.Length);
            Assert.AreSame(array, list.buffer);
            Assert.AreSame(array, list.ToArray());
            CollectionAssert.AreEqual(Samples.ValuesOf<T>(1, 2, 3), array);
            // Later writes through the list show in the array it gave out.
            list[0] = V(8);
            Assert.AreEqual(V(8), array[0]);
            list.Pop();
            Assert.AreEqual(default(T), array[2]);

            BetterList<T> empty = List(1);
            empty.Clear();
            Assert.IsNull(empty.ToArray());
            Assert.IsNull(empty.buffer);
        }

        [Test]
        public void TheIndexerIsBoundedByTheCapacityNotTheSize()
        {
            BetterList<T> list = List(1, 2);
            list.RemoveAt(1);
            Assert.AreEqual(default(T), list[1], "after a removal");
            list[31] = V(5);
            Assert.AreEqual(V(5), list[31]);
            Assert.AreEqual(1, list.size);
            Assert.Throws<IndexOutOfRangeException>(delegate { Read(list, 32); });
            Assert.Throws<IndexOutOfRangeException>(delegate { list[-1] = V(1); });
            Assert.Throws<NullReferenceException>(delegate { Read(new BetterList<T>(), 0); });
            Assert.AreEqual(V(5), list[31], "a failed access leaves the list as it was");
        }

        [Test]
        public void EnumerationSeesAnAppendAndEndsOnDispose()
        {
            BetterList<T> list = List(1, 2);
            List<T> seen = new List<T>();
            foreach (T item in list)
            {
                if (seen.Count == 0)
                    list.Add(V(3));
                seen.Add(item);
            }
            CollectionAssert.AreEqual(Samples.ValuesOf<T>(1, 2, 3), seen);

            BetterList<T>.Enumerator walk = list.GetEnumerator();
            Assert.IsTrue(walk.MoveNext());
            Assert.AreEqual(V(1), walk.Current);
            list[0] = V(7);
            Assert.AreEqual(V(1), walk.Current, "Current is the copy taken at the step");
            Assert.AreEqual(V(1), ((IEnumerator)walk).Current);
            walk.Dispose();
            Assert.IsFalse(walk.MoveNext());
            Assert.IsFalse(walk.MoveNext());
            Assert.Throws<NotSupportedException>(delegate { walk.Reset(); });
        }

        [Test]
        public void AnEnumerationAfterARemovalDeliversWhatShiftedDown()
        {
            BetterList<T> list = List(1, 2, 3);
            List<T> seen = new List<T>();
            foreach (T item in list)
            {
                seen.Add(item);
                if (seen.Count == 1)
                    list.RemoveAt(0);
            }
            CollectionAssert.AreEqual(Samples.ValuesOf<T>(1, 3), seen);
        }
    }

    [TestFixture]
    public class BetterListElementEqualityTests
    {
        public static readonly object[] FindCases =
        {
            new object[] { new object[] { 1.0f, float.NaN }, float.NaN, 1 },
            new object[] { new object[] { 0.0f }, -0.0f, 0 },
            new object[] { new object[] { 1.0f }, NextUp(1.0f), -1 },
            new object[] { new object[] { Vector3.zero }, new Vector3(-0.0f, 0, 0), 0 },
            new object[] { new object[] { new Vector3(float.NaN, 1, 2) }, new Vector3(float.NaN, 1, 2), 0 },
            new object[] { new object[] { new Vector3(1, 2, 3) }, new Vector3(1, NextUp(2), 3), -1 },
            new object[] { new object[] { new Vector2(1, 2) }, new Vector2(1, NextUp(2)), -1 },
            new object[] { new object[] { new Vector4(1, 2, 3, 4) }, new Vector4(1, 2, 3, 4), 0 },
            new object[] { new object[] { new Color(1, 0.5f, 0, 1) }, new Color(1, 0.5f, NextUp(0), 1), -1 },
            new object[] { new object[] { new Color32(1, 2, 3, 4) }, new Color32(1, 2, 3, 5), -1 },
            new object[] { new object[] { new Color32(9, 2, 3, 4), new Color32(1, 2, 3, 4) }, new Color32(1, 2, 3, 4), 1 },
            new object[] { new object[] { new NamedCount(1, null) }, new NamedCount(1, null), 0 },
            new object[] { new object[] { new NamedCount(1, "a") }, new NamedCount(1, null), -1 },
            new object[] { new object[] { new NamedCount(1, "ab") }, new NamedCount(1, "a" + "b".ToString()), 0 },
        };

        static float NextUp(float value)
        {
            int bits = BitConverter.ToInt32(BitConverter.GetBytes(value), 0);
            return BitConverter.ToSingle(BitConverter.GetBytes(bits + 1), 0);
        }

        static int IndexIn<T>(object[] elements, object item)
        {
            BetterList<T> list = new BetterList<T>();
            foreach (object element in elements)
                list.Add((T)element);
            int index = list.IndexOf((T)item);
            Assert.AreEqual(index >= 0, list.Contains((T)item));
            bool removed = list.Remove((T)item);
            Assert.AreEqual(index >= 0, removed);
            Assert.AreEqual(elements.Length - (removed ? 1 : 0), list.size);
            return index;
        }

        [TestCaseSource("FindCases")]
        public void EachElementTypeFindsByItsOwnExactEquality(object[] elements, object item, int expected)
        {
            int index;
            if (item is float)
                index = IndexIn<float>(elements, item);
            else if (item is Vector2)
                index = IndexIn<Vector2>(elements, item);
            else if (item is Vector3)
                index = IndexIn<Vector3>(elements, item);
            else if (item is Vector4)
                index = IndexIn<Vector4>(elements, item);
            else if (item is Color)
                index = IndexIn<Color>(elements, item);
            else if (item is Color32)
                index = IndexIn<Color32>(elements, item);
            else
                index = IndexIn<NamedCount>(elements, item);
            Assert.AreEqual(expected, index);
        }
    }

    [TestFixture]
    public class BetterListSortTests
    {
        struct Keyed
        {
            public int key;
            public int tag;
        }

        static BetterList<int> Ints(int[] values)
        {
            BetterList<int> list = new BetterList<int>();
            foreach (int v in values)
                list.Add(v);
            return list;
        }

        // The comparison count tells the pass apart from a plain bubble sort: each pass starts one slot
        // before the last in-order pair met before its first exchange.
        [TestCase(new[] { 3, 1, 2 }, 4)]
        [TestCase(new[] { 1, 2, 3, 4, 5, 6 }, 5)]
        [TestCase(new[] { 1, 2, 3, 5, 4 }, 7)]
        [TestCase(new[] { 1, 2, 3, 4, 6, 5 }, 8)]
        [TestCase(new[] { 4, 3, 2, 1 }, 12)]
        [TestCase(new[] { 2, 1, 3, 4, 5 }, 8)]
        [TestCase(new[] { 7 }, 0)]
        [TestCase(new int[0], 0)]
        public void SortOrdersAscendingWithTheExpectedComparisons(int[] values, int comparisons)
        {
            BetterList<int> list = Ints(values);
            int calls = 0;
            list.Sort(delegate(int left, int right) { ++calls; return left - right; });
            int[] sorted = (int[])values.Clone();
            Array.Sort(sorted);
            CollectionAssert.AreEqual(sorted, Samples.Elements(list));
            Assert.AreEqual(comparisons, calls);
        }

        [Test]
        public void EqualKeysKeepTheirOrder()
        {
            int[] keys = { 2, 1, 2, 0, 1, 2, 0 };
            BetterList<Keyed> list = new BetterList<Keyed>();
            for (int i = 0; i < keys.Length; ++i)
                list.Add(new Keyed { key = keys[i], tag = i });
            list.Sort(delegate(Keyed left, Keyed right) { return left.key.CompareTo(right.key); });
            string order = "";
            for (int i = 0; i < list.size; ++i)
                order += list[i].key + ":" + list[i].tag + " ";
            Assert.AreEqual("0:3 0:6 1:1 1:4 2:0 2:2 2:5 ", order);
        }

        [Test]
        public void SpareSlotsStayOutOfTheSort()
        {
            BetterList<int> list = Ints(new[] { 3, 2, 1 });
            list.Add(0);
            list.RemoveAt(3);
            list.Sort(delegate(int left, int right) { return left - right; });
            CollectionAssert.AreEqual(new[] { 1, 2, 3 }, Samples.Elements(list));
            Assert.AreEqual(0, list[3]);
        }

        [Test]
        public void ANullComparisonFailsAtTheFirstComparisonAndLeavesTheList()
        {
            BetterList<int> list = Ints(new[] { 2, 1 });
            Assert.Throws<NullReferenceException>(delegate { list.Sort(null); });
            CollectionAssert.AreEqual(new[] { 2, 1 }, Samples.Elements(list));
            Ints(new[] { 5 }).Sort(null);
        }
    }
}
