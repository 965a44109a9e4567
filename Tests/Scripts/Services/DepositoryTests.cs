using System;
using System.Collections.Generic;
using System.Reflection;
using System.Threading;
using NUnit.Framework;
using Vintar.Common;

namespace Nerra.Tests.Scripts.Services
{
    [TestFixture]
    public class DepositoryTests
    {
        // The numbering as a new process starts it: the store is static, and other tests of this run may
        // have used it.
        [SetUp]
        public void StartAfresh()
        {
            Depository.Clear();
            typeof(Depository).GetField("nextId", BindingFlags.NonPublic | BindingFlags.Static).SetValue(null, 1);
        }

        [TearDown]
        public void Empty()
        {
            Depository.Clear();
        }

        [Test]
        public void IdsStartAtOneAndANullValueUsesNone()
        {
            object first = new object(), second = new object();
            Assert.AreEqual(1, Depository.Store(first, this));
            Assert.AreEqual(0, Depository.Store(null, this));
            Assert.AreEqual(2, Depository.Store(second, null));
            Assert.AreSame(second, Depository.Withdraw(2));
            Assert.AreSame(first, Depository.Withdraw(1));
        }

        [Test]
        public void AnIdWithdrawsOnceAndUnknownIdsChangeNothing()
        {
            object value = "value";
            int id = Depository.Store(value, this);
            int other = Depository.Store("other", this);
            Assert.IsNull(Depository.Withdraw(0));
            Assert.IsNull(Depository.Withdraw(other + 100));
            Assert.IsNull(Depository.Withdraw(-1));
            Assert.AreSame(value, Depository.Withdraw(id));
            Assert.IsNull(Depository.Withdraw(id));
            Assert.AreEqual("other", Depository.Withdraw(other), "the failed withdrawals left it");
        }

        [Test]
        public void ClearDropsEverythingAndTheNumberingGoesOn()
        {
            int a = Depository.Store("a", this);
            int b = Depository.Store("b", null);
            Depository.Clear();
            Assert.IsNull(Depository.Withdraw(a));
            Assert.IsNull(Depository.Withdraw(b));
            Assert.AreEqual(b + 1, Depository.Store("c", this));
        }

        // Owners equal by value: the entry owner's own Equals decides.
        sealed class Owner
        {
            readonly string name;

            public Owner(string name)
            {
                this.name = name;
            }

            public override bool Equals(object other)
            {
                Owner owner = other as Owner;
                return owner != null && owner.name == name;
            }

            public override int GetHashCode()
            {
                return name.GetHashCode();
            }
        }

        [Test]
        public void RemoveOwnerTakesExactlyThatOwnersEntries()
        {
            Owner bridge = new Owner("bridge"), other = new Owner("other");
            int first = Depository.Store("first", bridge);
            int kept = Depository.Store("kept", other);
            int ownerless = Depository.Store("ownerless", null);
            int second = Depository.Store("second", new Owner("bridge"));

            List<int> removed = Depository.RemoveOwner(new Owner("bridge"));
            removed.Sort();
            CollectionAssert.AreEqual(new[] { first, second }, removed);
            Assert.IsNull(Depository.Withdraw(first));
            Assert.IsNull(Depository.Withdraw(second));
            CollectionAssert.IsEmpty(Depository.RemoveOwner(null), "a null owner matches nothing, the ownerless entry neither");
            CollectionAssert.IsEmpty(Depository.RemoveOwner(new Owner("nobody")));
            Assert.AreEqual("kept", Depository.Withdraw(kept));
            Assert.AreEqual("ownerless", Depository.Withdraw(ownerless));
        }

        [Test]
        public void ConcurrentStoresGetUniqueIdsAndEachObjectIsWithdrawnOnce()
        {
            const int threads = 8, perThread = 10000;
            int[][] ids = new int[threads][];
            object[][] values = new object[threads][];
            RunOnThreads(threads, t => {
                ids[t] = new int[perThread];
                values[t] = new object[perThread];
                for (int i = 0; i < perThread; ++i)
                {
                    values[t][i] = new object();
                    ids[t][i] = Depository.Store(values[t][i], this);
                }
            });
            HashSet<int> issued = new HashSet<int>();
            foreach (int[] own in ids)
                foreach (int id in own)
                    Assert.IsTrue(id > 0 && issued.Add(id), "id " + id + " twice or not issued");

            // Every thread tries every id, each in its own order (strides prime to the count); each object must
            // come out exactly once.
            List<int> all = new List<int>(issued);
            int[] strides = { 1, 3, 7, 9, 11, 13, 17, 19 };
            List<object>[] taken = new List<object>[threads];
            RunOnThreads(threads, t => {
                taken[t] = new List<object>();
                for (int n = 0; n < all.Count; ++n)
                {
                    object value = Depository.Withdraw(all[(n * strides[t] + t * 997) % all.Count]);
                    if (value != null)
                        taken[t].Add(value);
                }
            });
            Dictionary<object, int> counts = new Dictionary<object, int>();
            foreach (List<object> list in taken)
                foreach (object value in list)
                {
                    int count;
                    counts.TryGetValue(value, out count);
                    counts[value] = count + 1;
                }
            Assert.AreEqual(threads * perThread, counts.Count);
            foreach (object[] own in values)
                foreach (object value in own)
                    Assert.AreEqual(1, counts[value]);
        }

        static void RunOnThreads(int count, Action<int> body)
        {
            Thread[] threads = new Thread[count];
            Exception[] failures = new Exception[count];
            for (int t = 0; t < count; ++t)
            {
                int index = t;
                threads[t] = new Thread(() => {
                    try
                    {
                        body(index);
                    }
                    catch (Exception e)
                    {
                        failures[index] = e;
                    }
                });
            }
            foreach (Thread thread in threads)
                thread.Start();
            foreach (Thread thread in threads)
                thread.Join();
            foreach (Exception failure in failures)
                if (failure != null)
                    throw failure;
        }
    }
}
