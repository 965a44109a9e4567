using System;
using System.Collections;
using System.Collections.Generic;

// The UI toolkit's growable list. Its storage is public: callers read and write `buffer` in place and hand
// it to meshes. Clear keeps the array, so a list refilled every frame stops allocating once it has reached
// its largest size; ToArray gives out the list's own array, trimmed, not a copy.
//
// Invariants: 0 <= size <= buffer.Length, and size is 0 while buffer is null. A caller that writes size
// itself must keep them.
public class BetterList<T>
{
    // Null until the first growth; its length is the capacity. Slots from size on are spare: the default
    // value after a growth or a removal, the old elements after Clear.
    public T[] buffer;

    public int size;

    // A positive result puts left after right; zero or negative leaves the pair in place.
    public delegate int ElementComparison(T left, T right);

    // Walks the list as it is at each step: no version check, so elements appended during the walk are
    // delivered and removals shift what comes next.
    public class Enumerator : IEnumerator<T>
    {
        private const int NotStarted = 0;
        private const int Suspended = 1;
        private const int Finished = -1;

        private readonly BetterList<T> list;
        private int index;
        private int state;
        private T current;

        public Enumerator(BetterList<T> list)
        {
            this.list = list;
            index = 0;
            state = NotStarted;
            current = default(T);
        }

        // The copy taken at the last step; the list is not read again.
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
            int was = state;
            state = Finished;
            if (was == NotStarted)
            {
                if (list.buffer == null)
                    return false;
                index = 0;
            }
            else if (was == Suspended)
            {
                ++index;
            }
            else
            {
                return false;
            }
            if (index < list.size)
            {
                current = list.buffer[index];
                state = Suspended;
                return true;
            }
            return false;
        }

        public void Dispose()
        {
            state = Finished;
        }

        public void Reset()
        {
            throw new NotSupportedException();
        }
    }

    public Enumerator GetEnumerator()
    {
        return new Enumerator(this);
    }

    // Reads and writes any slot below the capacity, spare ones included.
    public T this[int i]
    {
        get { return buffer[i]; }
        set { buffer[i] = value; }
    }

    // 32 slots at first, then the larger of twice the capacity and 32 (a trimmed capacity of 5 grows to 32).
    // The new array is in place only once the copy is done, so a failed allocation keeps the old one.
    private void Grow()
    {
        int capacity = buffer == null ? 32 : Math.Max(buffer.Length << 1, 32);
        T[] grown = new T[capacity];
        if (buffer != null && size > 0)
            buffer.CopyTo(grown, 0);
        buffer = grown;
    }

    public void Add(T item)
    {
        if (buffer == null || size == buffer.Length)
            Grow();
        buffer[size++] = item;
    }

    // Grows before it looks at the index, so an append into a full list grows once. An index outside
    // 0 .. size - 1 appends.
    public void Insert(int index, T item)
    {
        if (buffer == null || size == buffer.Length)
            Grow();
        if (index > -1 && index < size)
        {
            for (int i = size; i > index; --i)
                buffer[i] = buffer[i - 1];
            buffer[index] = item;
            ++size;
        }
        else
        {
            Add(item);
        }
    }

    // Each element type's own equality, the element on the left.
    public bool Contains(T item)
    {
        return IndexOf(item) != -1;
    }

    public int IndexOf(T item)
    {
        if (buffer == null)
            return -1;
        EqualityComparer<T> equality = EqualityComparer<T>.Default;
        for (int i = 0; i < size; ++i)
        {
            if (equality.Equals(buffer[i], item))
                return i;
        }
        return -1;
    }

    // The first equal element only.
    public bool Remove(T item)
    {
        int index = IndexOf(item);
        if (index < 0)
            return false;
        RemoveSlot(index);
        return true;
    }

    // Any index outside 0 .. size - 1 is ignored.
    public void RemoveAt(int index)
    {
        if (buffer != null && index > -1 && index < size)
            RemoveSlot(index);
    }

    private void RemoveSlot(int index)
    {
        --size;
        buffer[index] = default(T);
        for (int i = index; i < size; ++i)
            buffer[i] = buffer[i + 1];
        buffer[size] = default(T);
    }

    // The default value when the list is empty.
    public T Pop()
    {
        if (buffer != null && size != 0)
        {
            T last = buffer[--size];
            buffer[size] = default(T);
            return last;
        }
        return default(T);
    }

    // The array and its slots stay as they are.
    public void Clear()
    {
        size = 0;
    }

    public void Release()
    {
        size = 0;
        buffer = null;
    }

    // Exactly size slots; an empty list drops its array.
    public void Trim()
    {
        if (size > 0)
        {
            if (size < buffer.Length)
            {
                T[] trimmed = new T[size];
                for (int i = 0; i < size; ++i)
                    trimmed[i] = buffer[i];
                buffer = trimmed;
            }
        }
        else
        {
            buffer = null;
        }
    }

    // The list's own array after Trim: later writes through the list show in it until the list replaces
    // its array. Null for an empty list.
    public T[] ToArray()
    {
        Trim();
        return buffer;
    }

    // A bubble pass that is stable (only a positive result exchanges) and linear on sorted input: each pass
    // starts one slot before the last in-order pair met before the pass's first exchange. The end bound is
    // taken once. The comparison is called every time; nothing is cached.
    public void Sort(ElementComparison comparer)
    {
        int start = 0;
        int end = size - 1;
        bool changed = true;
        while (changed)
        {
            changed = false;
            for (int i = start; i < end; ++i)
            {
                if (comparer(buffer[i], buffer[i + 1]) > 0)
                {
                    T left = buffer[i];
                    buffer[i] = buffer[i + 1];
                    buffer[i + 1] = left;
                    changed = true;
                }
                else if (!changed)
                {
                    start = i == 0 ? 0 : i - 1;
                }
            }
        }
    }
}
