using System;
using System.Collections.Generic;
using System.IO;

namespace Vintar.Common
{
    // The value type of a stored record: scalars take even codes, the array form of a scalar the next odd
    // one; date-times have no array form.
    public enum DataEntryTypeCode : byte
    {
        Boolean = 0,
        BooleanArray = 1,
        Single = 2,
        SingleArray = 3,
        Enum = 4,
        EnumArray = 5,
        Int32 = 6,
        Int32Array = 7,
        String = 8,
        StringArray = 9,
        DateTime = 10,
    }

    // One key's value in a data store. The store notifies `changed` after it changed the value; the entry
    // itself never does.
    public abstract class DataEntry<TKey> where TKey : struct
    {
        public TKey key;
        public Action<TKey> changed;

        public abstract void SetBoxedValue(object value);
        public abstract object GetBoxedValue();
        public abstract void CopyFrom(DataEntry<TKey> other);
        public abstract void Write(BinaryWriter writer);

        internal const string UnrecognisedTypeCodeMessage = "Unrecognised data entry type code ";

        // Copying between entries of different key or value types.
        internal static InvalidCastException Mismatch(DataEntry<TKey> from, DataEntry<TKey> into)
        {
            return new InvalidCastException("Cannot copy " + (from == null ? "nothing" : from.GetType().ToString()) +
                " into " + into.GetType());
        }

        // Reads one record: null when its key is no member of TKey or its value cannot be stored. The
        // payload is always consumed, so the next record starts where it should.
        public static DataEntry<TKey> Read(BinaryReader reader)
        {
            TKey key;
            bool hasKey = StorableEnums.TryParseName(reader.ReadString(), out key);
            byte code = reader.ReadByte();
            switch ((DataEntryTypeCode)code)
            {
                case DataEntryTypeCode.Boolean:
                    return Make(hasKey, key, reader.ReadBoolean());
                case DataEntryTypeCode.BooleanArray:
                    return Make(hasKey, key, DataRecords.ReadArray(reader, r => r.ReadBoolean()));
                case DataEntryTypeCode.Single:
                    return Make(hasKey, key, reader.ReadSingle());
                case DataEntryTypeCode.SingleArray:
                    return Make(hasKey, key, DataRecords.ReadArray(reader, r => r.ReadSingle()));
                case DataEntryTypeCode.Int32:
                    return Make(hasKey, key, reader.ReadInt32());
                case DataEntryTypeCode.Int32Array:
                    return Make(hasKey, key, DataRecords.ReadArray(reader, r => r.ReadInt32()));
                case DataEntryTypeCode.String:
                    return Make(hasKey, key, reader.ReadString());
                case DataEntryTypeCode.StringArray:
                    return Make(hasKey, key, DataRecords.ReadArray(reader, r => r.ReadString()));
                case DataEntryTypeCode.DateTime:
                    return Make(hasKey, key, new DateTime(reader.ReadInt64(), DateTimeKind.Unspecified));
                case DataEntryTypeCode.Enum:
                    return ReadEnum(reader, hasKey, key);
                case DataEntryTypeCode.EnumArray:
                    return ReadEnumArray(reader, hasKey, key);
                default:
                    throw new Exception(UnrecognisedTypeCodeMessage + code);
            }
        }

        static DataEntry<TKey> Make<TValue>(bool hasKey, TKey key, TValue value)
        {
            return hasKey ? new TypedDataEntry<TKey, TValue>(key, value) : null;
        }

        static DataEntry<TKey> ReadEnum(BinaryReader reader, bool hasKey, TKey key)
        {
            string typeName = reader.ReadString();
            string memberName = reader.ReadString();
            if (!hasKey)
                return null;
            Type enumType = FindStorableEnum(typeName, key);
            if (enumType == null)
                return null;
            object value;
            string failure;
            if (!StorableEnums.TryParseName(enumType, memberName, out value, out failure))
            {
                DataStore<TKey>.LogError("Could not read the " + typeName + " value '" + memberName + "': " + failure);
                return null;
            }
            return StorableEnums.CreateEntry<TKey>(enumType, key, value);
        }

        static DataEntry<TKey> ReadEnumArray(BinaryReader reader, bool hasKey, TKey key)
        {
            string typeName = reader.ReadString();
            string[] memberNames = DataRecords.ReadArray(reader, r => r.ReadString());
            if (!hasKey)
                return null;
            Type enumType = FindStorableEnum(typeName, key);
            if (enumType == null)
                return null;
            Array values = Array.CreateInstance(enumType, memberNames.Length);
            for (int i = 0; i < memberNames.Length; ++i)
            {
                object value;
                string failure;
                if (!StorableEnums.TryParseName(enumType, memberNames[i], out value, out failure))
                {
                    DataStore<TKey>.LogError("Could not read the " + typeName + " array: " + failure);
                    return null;
                }
                values.SetValue(value, i);
            }
            return StorableEnums.CreateEntry<TKey>(enumType.MakeArrayType(), key, values);
        }

        // A type the game does not store is not looked for elsewhere: the record is dropped and said so.
        static Type FindStorableEnum(string typeName, TKey key)
        {
            Type enumType = StorableEnums.Find(typeName);
            if (enumType == null)
                DataStore<TKey>.LogError("Dropped the value of " + key + ": " + typeName +
                    " is not a stored enumeration");
            return enumType;
        }
    }

    // The record primitives shared by the entries and the store.
    internal static class DataRecords
    {
        // A count and that many elements. Every element takes at least one byte, so a count beyond the
        // bytes left is a truncated stream, refused before anything is allocated for it; where the bytes
        // left are unknown the array grows only as elements arrive.
        public static T[] ReadArray<T>(BinaryReader reader, Func<BinaryReader, T> readElement)
        {
            int count = ReadCount(reader);
            if (!reader.BaseStream.CanSeek)
            {
                List<T> read = new List<T>(Math.Min(count, 64));
                for (int i = 0; i < count; ++i)
                    read.Add(readElement(reader));
                return read.ToArray();
            }
            T[] values = new T[count];
            for (int i = 0; i < count; ++i)
                values[i] = readElement(reader);
            return values;
        }

        public static int ReadCount(BinaryReader reader)
        {
            int count = reader.ReadInt32();
            if (count < 0)
                throw new IOException("Negative count " + count + " in a data record");
            Stream stream = reader.BaseStream;
            if (stream.CanSeek && count > stream.Length - stream.Position)
                throw new EndOfStreamException("A count of " + count + " runs past the end of the data");
            return count;
        }
    }
}
