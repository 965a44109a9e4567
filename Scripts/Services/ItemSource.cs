using System;
using System.Collections.Generic;

namespace Vintar.Common
{
    // The data behind a scrolling list: how many entries, the item and the 64-bit id of an index, and the
    // entry object that shows an index. Concrete sources supply Count and CreateView.
    public abstract class ItemSource
    {
        // The list that takes the source sets its refresh here, replacing any earlier callback.
        public Action Changed;

        // No caller asks it.
        public virtual bool GetFlag()
        {
            return false;
        }

        public virtual long GetItemId(int index)
        {
            return index;
        }

        // The list keeps unused entries per equal item, so the item also picks which entry can be reused.
        public virtual object GetItem(int index)
        {
            return null;
        }

        // The entry showing the index: reuse is an unused entry kept for an equal item, or null.
        public virtual object CreateView(object reuse, int index)
        {
            throw new NotImplementedException();
        }

        public abstract int Count();
    }

    // A source over the caller's own list, used as it is (not copied). Changes raise nothing: the owner
    // calls NotifyChanged after a batch of them.
    public class ListItemSource<T> : ItemSource
    {
        protected readonly List<T> list;

        public ListItemSource(List<T> list)
        {
            this.list = list;
        }

        // An index outside the list raises ArgumentOutOfRangeException.
        public override object GetItem(int index)
        {
            return list[index];
        }

        public override int Count()
        {
            return list.Count;
        }

        public void Add(T item)
        {
            list.Add(item);
        }

        // The first equal item; nothing when it is absent.
        public void Remove(T item)
        {
            if (list.Count > 0)
                list.Remove(item);
        }

        // Nothing on an empty list; a bad index of a filled one raises ArgumentOutOfRangeException.
        public void RemoveAt(int index)
        {
            if (list.Count > 0)
                list.RemoveAt(index);
        }

        public void Clear()
        {
            list.Clear();
        }

        public void Insert(int index, T item)
        {
            list.Insert(index, item);
        }

        public void AddRange(IEnumerable<T> items)
        {
            list.AddRange(items);
        }

        public void NotifyChanged()
        {
            if (Changed != null)
                Changed();
        }
    }
}
