using System;
using System.Collections;
using System.Collections.Generic;

// A list of fixed capacity that keeps the most recent elements: adding to a full list overwrites the oldest.
// Logical index i (0 = oldest) lives in slot (Head - Count + i) rem Capacity; Head >= Count always.
//
// The indexer's setter inserts (it does not replace), and Insert into a full list drops the newest element.
public class RingList<T> : IList<T>
{
    public T[] Items;
    // Slots written so far, minus removals; the next Add writes slot Head rem Capacity.
    public int Head;
    // Grows on every change; an enumeration fails once it differs from the value it started with.
    public long Version;
    public int Capacity;
    public int Count;

    public RingList(int capacity)
    {
        if (capacity <= 0)
            throw new ArgumentException("A ring list needs a capacity of at least 1.", "capacity");
        Capacity = capacity;
        Items = new T[capacity];
    }

    int IList<T>.IndexOf(T item)
    {
        return IndexOf(item);
    }

    int ICollection<T>.Count
    {
        get { return Count; }
    }

    public bool IsReadOnly
    {
        get { return false; }
    }

    int Slot(int index)
    {
        return (Head - Count + index) % Capacity;
    }

    public T this[int index]
    {
        get
        {
            if (index < 0 || index >= Count)
                throw new ArgumentOutOfRangeException("index", "The index is outside the ring list.");
            return Items[Slot(index)];
        }
        set { Insert(index, value); }
    }

    public void Add(T item)
    {
        Items[Head % Capacity] = item;
        Head += 1;
        if (Count < Capacity)
            Count += 1;
        Version += 1;
    }

    // Clears the physical slots 0 to Count - 1, which hold the elements only while nothing has wrapped.
    public void Clear()
    {
        for (int i = 0; i < Count; ++i)
            Items[i] = default(T);
        Head = 0;
        Count = 0;
        Version += 1;
    }

    public bool Contains(T item)
    {
        return IndexOf(item) != -1;
    }

    public void CopyTo(T[] array, int arrayIndex)
    {
        for (int i = 0; i < Count; ++i)
            array[arrayIndex + i] = Items[Slot(i)];
    }

    public int IndexOf(T item)
    {
        for (int i = 0; i < Count; ++i)
        {
            T element = Items[Slot(i)];
            if (item == null)
            {
                if (element == null)
                    return i;
            }
            else if (item.Equals(element))
                return i;
        }
        return -1;
    }

    public void Insert(int index, T item)
    {
        if (index < 0 || index > Count)
            throw new ArgumentOutOfRangeException("index", "The index is outside the ring list.");
        if (index == Count)
        {
            Add(item);
            return;
        }
        int moved = Math.Min(Count, Capacity - 1) - index;
        int start = Slot(index);
        for (int j = start + moved; j > start; --j)
            Items[j % Capacity] = Items[(j - 1) % Capacity];
        Items[start] = item;
        if (Count < Capacity)
        {
            Count += 1;
            Head += 1;
        }
        Version += 1;
    }

    public bool Remove(T item)
    {
        int index = IndexOf(item);
        if (index == -1)
            return false;
        RemoveAt(index);
        return true;
    }

    public void RemoveAt(int index)
    {
        if (index < 0 || index >= Count)
            throw new ArgumentOutOfRangeException("index", "The index is outside the ring list.");
        for (int j = index; j < Count - 1; ++j)
            Items[Slot(j)] = Items[Slot(j + 1)];
        Items[(Head - 1) % Capacity] = default(T);
        Head -= 1;
        Count -= 1;
        Version += 1;
    }

    public IEnumerator<T> GetEnumerator()
    {
        return new Enumerator(this);
    }

    IEnumerator IEnumerable.GetEnumerator()
    {
        return GetEnumerator();
    }

    // Takes the version when it is made; every step compares it first and re-reads Count.
    sealed class Enumerator : IEnumerator<T>
    {
        readonly RingList<T> list;
        readonly long version;
        int next;
        T current;

        public Enumerator(RingList<T> list)
        {
            this.list = list;
            version = list.Version;
        }

        public T Current
        {
            get { return current; }
        }

        object IEnumerator.Current
        {
            get { return current; }
        }

        public bool MoveNext()
        {
            if (list.Version != version)
                throw new InvalidOperationException("The ring list was changed during its enumeration.");
            if (next >= list.Count)
            {
                current = default(T);
                return false;
            }
            current = list.Items[list.Slot(next)];
            next += 1;
            return true;
        }

        public void Reset()
        {
            if (list.Version != version)
                throw new InvalidOperationException("The ring list was changed during its enumeration.");
            next = 0;
            current = default(T);
        }

        public void Dispose()
        {
        }
    }
}
