using System.Collections.Generic;

namespace Vintar.Common
{
    // Keeps script objects for native code, which refers to them by number. Ids run from 1 and are never
    // reused while the process lives; 0 means nothing was stored. Safe on any thread: the deposits map is
    // the lock of every operation but the withdrawal of 0.
    public static class Depository
    {
        public struct Deposit
        {
            public object Owner;
            public object Value;

            public Deposit(object owner, object value)
            {
                Owner = owner;
                Value = value;
            }
        }

        static int nextId = 1;
        static readonly Dictionary<int, Deposit> deposits = new Dictionary<int, Deposit>();

        // A null value stores nothing, uses no id and gives 0.
        public static int Store(object value, object owner)
        {
            if (value == null)
                return 0;
            lock (deposits)
            {
                int id = nextId++;
                deposits[id] = new Deposit(owner, value);
                return id;
            }
        }

        // Takes the object out: a second withdrawal of the same id, an id never issued and 0 give null.
        public static object Withdraw(int id)
        {
            if (id == 0)
                return null;
            lock (deposits)
            {
                Deposit deposit;
                if (!deposits.TryGetValue(id, out deposit))
                    return null;
                deposits.Remove(id);
                return deposit.Value;
            }
        }

        // Drops every entry whose owner equals the given one (by the entry owner's own Equals) and gives
        // their ids, in no particular order. Entries stored without an owner are never matched, nor is a
        // null owner.
        public static List<int> RemoveOwner(object owner)
        {
            List<int> removed = new List<int>();
            if (owner == null)
                return removed;
            lock (deposits)
            {
                foreach (KeyValuePair<int, Deposit> entry in deposits)
                {
                    if (entry.Value.Owner != null && entry.Value.Owner.Equals(owner))
                        removed.Add(entry.Key);
                }
                foreach (int id in removed)
                    deposits.Remove(id);
            }
            return removed;
        }

        // Drops every entry; the numbering goes on.
        public static void Clear()
        {
            lock (deposits)
                deposits.Clear();
        }
    }
}
