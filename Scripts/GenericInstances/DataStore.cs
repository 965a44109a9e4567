using System;
using System.Collections.Generic;
using System.IO;
using System.Reflection;
using System.Runtime.ExceptionServices;
using System.Text;
using NerraEngine;

namespace Vintar.Common
{
    // One typed value per member of the key enumeration, made from defaults, with change callbacks, a dirty
    // flag and a binary file: a header naming the key type, a count and one record per entry.
    public class DataStore<TKey> where TKey : struct
    {
        readonly DataEntry<TKey>[] defaults;
        DataEntry<TKey>[] entries;
        readonly Func<TKey, int> keyToIndex;
        bool dirty;

        const string HeaderPrefix = "Vintar.Common.DataStore:";
        const string LogPrefix = "DataStore: ";

        static DataStore()
        {
            if (!typeof(TKey).IsEnum)
                throw new Exception("A data store is keyed by an enumeration, not by " + typeof(TKey));
        }

        public DataStore(DataEntry<TKey>[] defaults, Func<TKey, int> keyToIndex)
        {
            if (keyToIndex == null)
                keyToIndex = KeyToInt;
            if (!Validate(defaults, keyToIndex))
                throw new ArgumentException("The data store's defaults do not match its keys");
            this.defaults = defaults;
            this.keyToIndex = keyToIndex;
            Merge(new DataEntry<TKey>[0]);
        }

        public static DataStore<TKey> Create(Stream stream, DataEntry<TKey>[] defaults, Func<TKey, int> keyToIndex)
        {
            DataStore<TKey> store = new DataStore<TKey>(defaults, keyToIndex);
            store.Load(stream);
            store.ClearDirty();
            return store;
        }

        public static string FileHeader
        {
            get { return HeaderPrefix + typeof(TKey).FullName; }
        }

        public static int KeyToInt(TKey key)
        {
            return (int)(object)key;
        }

        public static void LogError(string text)
        {
            Debug.LogError(LogPrefix + text);
        }

        public static void Assert(bool condition, string text)
        {
            if (!condition)
                throw new Exception(text);
        }

        public static bool Validate(DataEntry<TKey>[] defaults, Func<TKey, int> keyToIndex)
        {
            if (defaults == null)
            {
                LogError("No defaults were given");
                return false;
            }
            int members = Enum.GetValues(typeof(TKey)).Length;
            if (defaults.Length != members)
            {
                LogError(defaults.Length + " defaults were given for the " + members + " keys of " + typeof(TKey));
                return false;
            }
            for (int i = 0; i < defaults.Length; ++i)
            {
                if (defaults[i] == null)
                {
                    LogError("The default at " + i + " is missing");
                    return false;
                }
                int index = keyToIndex(defaults[i].key);
                if (index != i)
                {
                    LogError("The default of " + defaults[i].key + " is at " + i + " but its key maps to " + index);
                    return false;
                }
            }
            return true;
        }

        public bool IsDirty()
        {
            return dirty;
        }

        public void ClearDirty()
        {
            dirty = false;
        }

        // Reads a whole store file before anything of it is merged: a wrong header, a bad record or a
        // record of another value type than its key's leaves the table as it was.
        public void Load(Stream stream)
        {
            BinaryReader reader = new BinaryReader(stream, new UTF8Encoding(false), true);
            string header = reader.ReadString();
            if (header != FileHeader)
                throw new IOException("The data is not a store of " + typeof(TKey).FullName);
            Merge(DataRecords.ReadArray(reader, DataEntry<TKey>.Read));
        }

        public void Save(Stream stream)
        {
            BinaryWriter writer = new BinaryWriter(stream, new UTF8Encoding(false), true);
            writer.Write(FileHeader);
            writer.Write(entries.Length);
            foreach (DataEntry<TKey> entry in entries)
                entry.Write(writer);
        }

        // Builds the working table from copies of the defaults on first use, then takes over every loaded
        // entry that differs and notifies its key. Every loaded entry is matched to its slot first, so a
        // mismatched one stops the merge before anything changed.
        public void Merge(DataEntry<TKey>[] loaded)
        {
            if (entries == null)
            {
                DataEntry<TKey>[] made = new DataEntry<TKey>[defaults.Length];
                for (int i = 0; i < defaults.Length; ++i)
                    made[i] = CopyOf(defaults[i]);
                entries = made;
            }
            foreach (DataEntry<TKey> e in loaded)
            {
                if (e == null)
                    continue;
                DataEntry<TKey> current = entries[keyToIndex(e.key)];
                if (current.GetType() != e.GetType())
                    throw DataEntry<TKey>.Mismatch(e, current);
            }
            foreach (DataEntry<TKey> e in loaded)
            {
                if (e == null)
                    continue;
                DataEntry<TKey> current = entries[keyToIndex(e.key)];
                if (e.Equals(current))
                    continue;
                current.CopyFrom(e);
                if (current.changed != null)
                    current.changed(e.key);
            }
        }

        static DataEntry<TKey> CopyOf(DataEntry<TKey> entry)
        {
            try
            {
                return (DataEntry<TKey>)Activator.CreateInstance(entry.GetType(), new object[] { entry });
            }
            catch (TargetInvocationException e)
            {
                ExceptionDispatchInfo.Capture(e.InnerException).Throw();
                throw;
            }
        }

        TypedDataEntry<TKey, TValue> Typed<TValue>(TKey key)
        {
            return (TypedDataEntry<TKey, TValue>)entries[keyToIndex(key)];
        }

        public TValue Get<TValue>(TKey key)
        {
            return Typed<TValue>(key).value;
        }

        // Equal values (NaN to NaN, date-times by ticks, strings by content, arrays by identity) change
        // nothing; another value is stored as given (an array is then shared with the caller).
        public void Set<TValue>(TKey key, TValue value)
        {
            TypedDataEntry<TKey, TValue> entry = Typed<TValue>(key);
            if (EqualityComparer<TValue>.Default.Equals(entry.value, value))
                return;
            entry.value = value;
            Changed(entry);
        }

        public TElement GetElement<TElement>(TKey key, int index)
        {
            return Typed<TElement[]>(key).value[index];
        }

        public void SetElement<TElement>(TKey key, int index, TElement value)
        {
            TypedDataEntry<TKey, TElement[]> entry = Typed<TElement[]>(key);
            if (EqualityComparer<TElement>.Default.Equals(entry.value[index], value))
                return;
            entry.value[index] = value;
            Changed(entry);
        }

        public bool Toggle(TKey key)
        {
            bool value = !Get<bool>(key);
            Set(key, value);
            return value;
        }

        void Changed(DataEntry<TKey> entry)
        {
            dirty = true;
            if (entry.changed != null)
                entry.changed(entry.key);
        }

        public void AddChangedHandler(TKey key, Action<TKey> handler)
        {
            DataEntry<TKey> entry = entries[keyToIndex(key)];
            entry.changed = (Action<TKey>)Delegate.Combine(entry.changed, handler);
        }

        public void RemoveChangedHandler(TKey key, Action<TKey> handler)
        {
            DataEntry<TKey> entry = entries[keyToIndex(key)];
            entry.changed = (Action<TKey>)Delegate.Remove(entry.changed, handler);
        }
    }
}
