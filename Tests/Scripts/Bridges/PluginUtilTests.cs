using System;
using System.Collections.Generic;
using System.Threading;
using NUnit.Framework;
using Vintar.Plugins;

namespace Nerra.Tests.Scripts.Bridges
{
    [TestFixture]
    public class PluginUtilTests
    {
        private sealed class Owner
        {
        }

        // Equal to every Owner of the same tag, whatever the instance.
        private sealed class Tagged
        {
            private readonly string tag;

            public Tagged(string tag)
            {
                this.tag = tag;
            }

            public override bool Equals(object other)
            {
                Tagged that = other as Tagged;
                return that != null && that.tag == tag;
            }

            public override int GetHashCode()
            {
                return tag.GetHashCode();
            }
        }

        private static Action Callback()
        {
            return () => { };
        }

        [SetUp]
        public void StartAfresh()
        {
            // The table as the process starts with it.
            typeof(PluginUtil).TypeInitializer.Invoke(null, null);
        }

        [Test]
        public void IdsStartAtOneAndShareTheCounterWithNextId()
        {
            Assert.That(PluginUtil.AddHandler(Callback(), null), Is.EqualTo(1));
            Assert.That(PluginUtil.AddHandler(Callback(), null), Is.EqualTo(2));
            Assert.That(PluginUtil.NextId(), Is.EqualTo(3));
            Assert.That(PluginUtil.AddHandler(Callback(), null), Is.EqualTo(4));
            Assert.That(PluginUtil.TakeHandler(3), Is.Null);
        }

        [Test]
        public void ANullCallbackGetsIdZeroAndNothingIsStored()
        {
            Assert.That(PluginUtil.AddHandler(null, new Owner()), Is.EqualTo(0));
            Assert.That(PluginUtil.TakeHandler(0), Is.Null);
            // The counter did not move.
            Assert.That(PluginUtil.AddHandler(Callback(), null), Is.EqualTo(1));
        }

        [Test]
        public void AHandlerIsTakenOnce()
        {
            Action callback = Callback();
            int id = PluginUtil.AddHandler(callback, null);
            Assert.That(PluginUtil.TakeHandler(id), Is.SameAs(callback));
            Assert.That(PluginUtil.TakeHandler(id), Is.Null);
            Assert.That(PluginUtil.TakeHandler(12345), Is.Null);
        }

        [Test]
        public void RemoveHandlersDropsOnlyTheOwnersEntries()
        {
            Owner a = new Owner(), b = new Owner();
            Action ofB = Callback();
            int first = PluginUtil.AddHandler(Callback(), a);
            int second = PluginUtil.AddHandler(ofB, b);
            int third = PluginUtil.AddHandler(Callback(), a);
            int unowned = PluginUtil.AddHandler(Callback(), null);
            PluginUtil.RemoveHandlers(a);
            Assert.That(PluginUtil.TakeHandler(first), Is.Null);
            Assert.That(PluginUtil.TakeHandler(third), Is.Null);
            Assert.That(PluginUtil.TakeHandler(second), Is.SameAs(ofB));
            // An entry without owner never matches, not even a null owner.
            PluginUtil.RemoveHandlers(null);
            Assert.That(PluginUtil.TakeHandler(unowned), Is.Not.Null);
        }

        [Test]
        public void RemoveHandlersAsksTheStoredOwnersEquality()
        {
            int kept = PluginUtil.AddHandler(Callback(), new Tagged("b"));
            int dropped = PluginUtil.AddHandler(Callback(), new Tagged("a"));
            PluginUtil.RemoveHandlers(new Tagged("a"));
            Assert.That(PluginUtil.TakeHandler(dropped), Is.Null);
            Assert.That(PluginUtil.TakeHandler(kept), Is.Not.Null);
        }

        [Test]
        public void ClearHandlersEmptiesTheTable()
        {
            int id = PluginUtil.AddHandler(Callback(), null);
            PluginUtil.ClearHandlers();
            Assert.That(PluginUtil.TakeHandler(id), Is.Null);
            Assert.That(PluginUtil.AddHandler(Callback(), null), Is.EqualTo(id + 1));
        }

        [Test]
        public void NextIdOnAnotherThreadNeverRepeatsAHandlerId()
        {
            const int each = 20000;
            List<int> added = new List<int>(), drawn = new List<int>();
            Thread adder = new Thread(() =>
            {
                for (int i = 0; i < each; ++i)
                    added.Add(PluginUtil.AddHandler(Callback(), null));
            });
            Thread drawer = new Thread(() =>
            {
                for (int i = 0; i < each; ++i)
                    drawn.Add(PluginUtil.NextId());
            });
            adder.Start();
            drawer.Start();
            adder.Join();
            drawer.Join();
            HashSet<int> distinct = new HashSet<int>(added);
            distinct.UnionWith(drawn);
            Assert.That(distinct.Count, Is.EqualTo(2 * each));
        }

        [Test]
        public void TwoThreadsAddingGetDistinctIds()
        {
            const int each = 10000;
            List<int>[] ids = { new List<int>(), new List<int>() };
            Thread[] threads = new Thread[2];
            for (int t = 0; t < threads.Length; ++t)
            {
                List<int> mine = ids[t];
                threads[t] = new Thread(() =>
                {
                    for (int i = 0; i < each; ++i)
                        mine.Add(PluginUtil.AddHandler(Callback(), mine));
                });
            }
            foreach (Thread thread in threads)
                thread.Start();
            foreach (Thread thread in threads)
                thread.Join();
            HashSet<int> distinct = new HashSet<int>(ids[0]);
            distinct.UnionWith(ids[1]);
            Assert.That(distinct.Count, Is.EqualTo(2 * each));
            Assert.That(distinct, Has.None.EqualTo(0));
            // Every one of them was stored.
            int taken = 0;
            foreach (int id in distinct)
            {
                if (PluginUtil.TakeHandler(id) != null)
                    ++taken;
            }
            Assert.That(taken, Is.EqualTo(2 * each));
        }
    }
}
