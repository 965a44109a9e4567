using System;
using System.Collections;
using System.Collections.Generic;

namespace NerraEngine
{
    // A list over a plain array that its owner and native code fill in place, with an explicit count beside it.
    // Scripts read, index, search and enumerate it; the collection interfaces' mutators are not supported.
    public sealed class BufferList<T> : IList<T>, ICollection<T>, IEnumerable<T>, IEnumerable
    {
        private T[] items;
        private int count;

        public BufferList(int capacity)
        {
            items = new T[capacity];
            count = 0;
        }

        // The backing array itself, for filling in place.
        public T[] Items { get { return items; } }
        public int Count { get { return count; } }
        public bool IsReadOnly { get { return true; } }

        public T this[int index]
        {
            get
            {
                CheckIndex(index);
                return items[index];
            }
            set
            {
                CheckIndex(index);
                items[index] = value;
            }
        }

        private void CheckIndex(int index)
        {
            if (index < 0 || index >= count)
                throw new IndexOutOfRangeException(TextFormat.Format("Index {0} is out of range.", index));
        }

        // Only the valid elements are searched.
        public int IndexOf(T item)
        {
            int found = Array.IndexOf(items, item);
            return found >= count ? -1 : found;
        }

        public bool Contains(T item) { return IndexOf(item) != -1; }

        public void CopyTo(T[] array, int arrayIndex) { Array.Copy(items, 0, array, arrayIndex, count); }

        public IEnumerator<T> GetEnumerator() { return new BufferListIterator<T>(this); }
        IEnumerator IEnumerable.GetEnumerator() { return new BufferListIterator<T>(this); }

        public void SetCapacity(int newCapacity, bool keepContents)
        {
            if (newCapacity == items.Length)
                return;
            T[] made = new T[newCapacity];
            if (keepContents)
                Array.Copy(items, made, Math.Min(items.Length, newCapacity));
            items = made;
            count = Math.Min(made.Length, count);
            CheckCount();
        }

        // Doubles the capacity until it holds `needed`; an empty array grows straight to `needed`.
        public void EnsureCapacity(int needed, bool keepContents)
        {
            if (needed < items.Length)
                return;
            int capacity = items.Length;
            if (capacity == 0)
                capacity = needed;
            while (capacity < needed)
                capacity *= 2;
            SetCapacity(capacity, keepContents);
        }

        public void Resize(int newCount, bool keepContents)
        {
            EnsureCapacity(newCount, keepContents);
            count = newCount;
        }

        public void Resize(int newCount) { Resize(newCount, false); }

        public void CheckCount()
        {
            if (items.Length < count)
                throw new Exception("The buffer list holds more elements than its capacity.");
        }

        public void Add(T item) { throw new NotSupportedException(); }
        public void Insert(int index, T item) { throw new NotSupportedException(); }
        public bool Remove(T item) { throw new NotSupportedException(); }
        public void RemoveAt(int index) { throw new NotSupportedException(); }
        public void Clear() { throw new NotSupportedException(); }
    }

    // Reads the list's count afresh at every step.
    public sealed class BufferListIterator<T> : IEnumerator<T>, IEnumerator
    {
        private T current;
        private readonly BufferList<T> list;
        private int index;
        private int state;

        internal BufferListIterator(BufferList<T> list) { this.list = list; }

        public T Current { get { return current; } }
        object IEnumerator.Current { get { return current; } }

        public bool MoveNext()
        {
            int was = state;
            state = -1;
            if (was == 0)
                index = 0;
            else if (was == 1)
                ++index;
            else
                return false;
            if (index < list.Count)
            {
                current = list.Items[index];
                state = 1;
                return true;
            }
            return false;
        }

        public void Dispose() { state = -1; }
        public void Reset() { throw new NotSupportedException(); }
    }
}
