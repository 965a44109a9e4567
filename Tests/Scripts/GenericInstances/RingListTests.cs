using System;
using System.Collections.Generic;
using NerraEngine;
using NUnit.Framework;

namespace Nerra.Tests.Scripts.GenericInstances
{
    [TestFixture]
    public class RingListTests
    {
        static RingList<int> Filled(int capacity, params int[] values)
        {
            RingList<int> list = new RingList<int>(capacity);
            foreach (int value in values)
                list.Add(value);
            return list;
        }

        static int[] Read<T>(RingList<T> list, Func<T, int> key)
        {
            int[] seen = new int[list.Count];
            for (int i = 0; i < list.Count; ++i)
                seen[i] = key(list[i]);
            return seen;
        }

        static int[] Read(RingList<int> list)
        {
            return Read(list, v => v);
        }

        [TestCase(0)]
        [TestCase(-4)]
        public void CapacityBelowOneIsRefused(int capacity)
        {
            ArgumentException error = Assert.Throws<ArgumentException>(() => new RingList<int>(capacity));
            Assert.AreEqual("capacity", error.ParamName);
        }

        // Each case: capacity, values added, then the operation, and the list it must read.
        static readonly object[] Operations =
        {
            new object[] { "add past capacity drops the oldest", 3, new[] { 1, 2, 3, 4 },
                (Action<RingList<int>>)(l => { }), new[] { 2, 3, 4 } },
            new object[] { "insert at 0 of a full list drops the newest", 3, new[] { 1, 2, 3, 4 },
                (Action<RingList<int>>)(l => l.Insert(0, 9)), new[] { 9, 2, 3 } },
            new object[] { "the setter inserts", 3, new[] { 1, 2 },
                (Action<RingList<int>>)(l => l[0] = 7), new[] { 7, 1, 2 } },
            new object[] { "insert in the middle of a wrapped list", 4, new[] { 1, 2, 3, 4, 5, 6 },
                (Action<RingList<int>>)(l => { l.RemoveAt(3); l.Insert(1, 8); }), new[] { 3, 8, 4, 5 } },
            new object[] { "insert at Count appends", 3, new[] { 1, 2 },
                (Action<RingList<int>>)(l => l.Insert(2, 5)), new[] { 1, 2, 5 } },
            new object[] { "remove at the front of a wrapped list", 3, new[] { 1, 2, 3, 4, 5 },
                (Action<RingList<int>>)(l => l.RemoveAt(0)), new[] { 4, 5 } },
            new object[] { "remove in the middle then add", 3, new[] { 1, 2, 3, 4 },
                (Action<RingList<int>>)(l => { l.RemoveAt(1); l.Add(6); }), new[] { 2, 4, 6 } },
            new object[] { "remove by value takes the first match", 4, new[] { 5, 6, 5, 7 },
                (Action<RingList<int>>)(l => Assert.IsTrue(l.Remove(5))), new[] { 6, 5, 7 } },
            new object[] { "clear then add starts again", 3, new[] { 1, 2 },
                (Action<RingList<int>>)(l => { l.Clear(); l.Add(9); }), new[] { 9 } },
        };

        [TestCaseSource("Operations")]
        public void OperationsKeepTheLogicalOrder(string name, int capacity, int[] added,
                                                  Action<RingList<int>> operation, int[] expected)
        {
            RingList<int> list = Filled(capacity, added);
            operation(list);
            Assert.AreEqual(expected, Read(list), name);
            Assert.That(list.Head >= list.Count, name);
            Assert.AreEqual(capacity, list.Items.Length, name);
        }

        [Test]
        public void RemovalClearsTheSlotBehindTheHead()
        {
            RingList<string> list = new RingList<string>(3);
            foreach (string value in new[] { "a", "b", "c", "d" })
                list.Add(value);
            // Slots: d, b, c with Head 4; removing "b" shifts c and d down and clears slot 0.
            list.RemoveAt(0);
            Assert.AreEqual(new[] { null, "c", "d" }, list.Items);
            Assert.AreEqual(3, list.Head);
        }

        [Test]
        public void ClearEmptiesThePhysicalSlotsFromZero()
        {
            RingList<string> list = new RingList<string>(4);
            list.Add("a");
            list.Add("b");
            list.Clear();
            Assert.AreEqual(new string[4], list.Items);
            Assert.AreEqual(0, list.Count);
            Assert.AreEqual(0, list.Head);
        }

        [Test]
        public void MissingValuesAreFoundAndAbsentOnesAreNot()
        {
            RingList<string> list = new RingList<string>(3);
            list.Add("a");
            list.Add(null);
            list.Add("c");
            Assert.AreEqual(1, list.IndexOf(null));
            Assert.AreEqual(2, list.IndexOf("c"));
            Assert.IsTrue(list.Contains("a"));
            long version = list.Version;
            Assert.IsFalse(list.Remove("z"));
            Assert.AreEqual(version, list.Version);
            Assert.AreEqual(-1, new RingList<string>(2).IndexOf(null));
        }

        [Test]
        public void EveryChangeGrowsTheVersion()
        {
            RingList<int> list = Filled(2, 1);
            long version = list.Version;
            list.Add(2);
            list.Add(3);
            list.Insert(0, 4);
            list[1] = 5;
            list.RemoveAt(0);
            list.Remove(5);
            list.Clear();
            Assert.AreEqual(version + 7, list.Version);
        }

        [Test]
        public void IndexesOutsideTheListAreRefused()
        {
            RingList<int> list = Filled(3, 1, 2);
            Assert.Throws<ArgumentOutOfRangeException>(() => { int v = list[2]; });
            Assert.Throws<ArgumentOutOfRangeException>(() => { int v = list[-1]; });
            Assert.Throws<ArgumentOutOfRangeException>(() => list.Insert(3, 0));
            Assert.Throws<ArgumentOutOfRangeException>(() => list.Insert(-1, 0));
            Assert.Throws<ArgumentOutOfRangeException>(() => list.RemoveAt(2));
            Assert.AreEqual(new[] { 1, 2 }, Read(list));
        }

        [Test]
        public void CopyToWritesTheLogicalOrderAtTheStart()
        {
            RingList<int> list = Filled(3, 1, 2, 3, 4, 5);
            int[] array = { -1, -1, -1, -1, -1 };
            list.CopyTo(array, 1);
            Assert.AreEqual(new[] { -1, 3, 4, 5, -1 }, array);
        }

        [Test]
        public void EnumerationYieldsOldestFirstAndFailsAfterAChange()
        {
            RingList<int> list = Filled(3, 1, 2, 3, 4);
            Assert.AreEqual(new[] { 2, 3, 4 }, new List<int>(list).ToArray());

            IEnumerator<int> walk = list.GetEnumerator();
            Assert.IsTrue(walk.MoveNext());
            Assert.AreEqual(2, walk.Current);
            list.Add(5);
            InvalidOperationException error = Assert.Throws<InvalidOperationException>(() => walk.MoveNext());
            StringAssert.Contains("changed", error.Message);

            // A change between taking the enumerator and its first step fails that step too.
            IEnumerator<int> fresh = list.GetEnumerator();
            list.RemoveAt(0);
            Assert.Throws<InvalidOperationException>(() => fresh.MoveNext());

            // A Remove that finds nothing is no change.
            IEnumerator<int> kept = list.GetEnumerator();
            list.Remove(42);
            Assert.IsTrue(kept.MoveNext());
            Assert.AreEqual(4, kept.Current);
        }

        [Test]
        public void TrailPointsKeepOnlyTheNewest()
        {
            RingList<Vector3> points = new RingList<Vector3>(2);
            points.Add(new Vector3(1, 0, 0));
            points.Add(new Vector3(2, 0, 0));
            points.Add(new Vector3(3, 0, 0));
            Assert.AreEqual(new[] { 2, 3 }, Read(points, p => (int)p.x));
            Assert.AreEqual(1, points.IndexOf(new Vector3(3, 0, 0)));
        }
    }
}
