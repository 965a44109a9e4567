using System;
using System.Collections.Generic;
using NUnit.Framework;
using Vintar.Common;

namespace Nerra.Tests.Scripts.Services
{
    [TestFixture]
    public class ItemSourceTests
    {
        // Supplies only what a source must.
        sealed class CountingSource : ItemSource
        {
            public override int Count()
            {
                return 9;
            }

            public override object CreateView(object reuse, int index)
            {
                return reuse ?? "view " + index;
            }
        }

        sealed class Names : ListItemSource<string>
        {
            public Names(List<string> list) : base(list)
            {
            }
        }

        [Test]
        public void TheBaseGivesIndexIdsAndNoItems()
        {
            ItemSource source = new CountingSource();
            Assert.AreEqual(5L, source.GetItemId(5));
            Assert.AreEqual(-3L, source.GetItemId(-3), "sign-extended");
            Assert.AreEqual((long)int.MinValue, source.GetItemId(int.MinValue));
            Assert.IsNull(source.GetItem(5));
            Assert.IsFalse(source.GetFlag());
            Assert.AreEqual("view 2", source.CreateView(null, 2));
            Assert.IsNull(source.Changed);
        }

        [Test]
        public void AListSourceWithoutViewsRaisesNotImplemented()
        {
            Assert.Throws<NotImplementedException>(() => new Names(new List<string>()).CreateView(null, 0));
        }

        [Test]
        public void AListSourceWorksOnTheCallersListAsItIs()
        {
            List<string> list = new List<string> { "a" };
            Names source = new Names(list);
            list.Add("b");
            Assert.AreEqual(2, source.Count(), "sees the caller's later add");
            Assert.AreEqual("b", source.GetItem(1));
            source.Insert(0, "z");
            source.AddRange(new[] { "c", "a" });
            CollectionAssert.AreEqual(new[] { "z", "a", "b", "c", "a" }, list);
            source.Remove("a");
            CollectionAssert.AreEqual(new[] { "z", "b", "c", "a" }, list, "the first equal item");
            source.Remove("absent");
            CollectionAssert.AreEqual(new[] { "z", "b", "c", "a" }, list);
            source.RemoveAt(3);
            CollectionAssert.AreEqual(new[] { "z", "b", "c" }, list);
            Assert.Throws<ArgumentOutOfRangeException>(() => source.GetItem(3));
            Assert.Throws<ArgumentOutOfRangeException>(() => source.GetItem(-1));
            Assert.Throws<ArgumentOutOfRangeException>(() => source.RemoveAt(3));
            source.Clear();
            Assert.AreEqual(0, source.Count());
            Assert.IsEmpty(list);
        }

        [Test]
        public void RemovingFromAnEmptyListDoesNothing()
        {
            List<string> list = new List<string>();
            Names source = new Names(list);
            source.RemoveAt(0);
            source.RemoveAt(7);
            source.Remove("x");
            Assert.IsEmpty(list);
            source.Add("only");
            source.RemoveAt(0);
            Assert.IsEmpty(list, "one item: the list empties");
        }

        [Test]
        public void ChangesRaiseNothingUntilNotified()
        {
            Names source = new Names(new List<string>());
            source.NotifyChanged();
            int raised = 0;
            source.Changed = () => ++raised;
            source.Add("a");
            source.Insert(0, "b");
            source.AddRange(new[] { "c" });
            source.Remove("a");
            source.RemoveAt(0);
            source.Clear();
            Assert.AreEqual(0, raised);
            source.NotifyChanged();
            Assert.AreEqual(1, raised);
            source.Changed = null;
            source.NotifyChanged();
            Assert.AreEqual(1, raised);
        }
    }
}
