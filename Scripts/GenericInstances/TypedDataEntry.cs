using System;
using System.Collections.Generic;
using System.IO;
using System.Text;

namespace Vintar.Common
{
    // An entry holding a Boolean, integer, float, string, date-time or enumeration, or an array of one of
    // them other than date-times. The entry owns its array: it is copied in on construction and only ever
    // overwritten in place afterwards.
    public class TypedDataEntry<TKey, TValue> : DataEntry<TKey> where TKey : struct
    {
        public TValue value;

        internal const string UnsupportedValueTypeMessage = "A data entry cannot hold a value of type ";
        internal const string WrongValueTypeMessage = "The data entry holds values of type ";

        public TypedDataEntry()
        {
        }

        public TypedDataEntry(TypedDataEntry<TKey, TValue> other) : this(other.key, other.value)
        {
        }

        public TypedDataEntry(TKey key, TValue value)
        {
            Type type = value.GetType();
            if (!IsStorable(type))
                throw new ArgumentException(UnsupportedValueTypeMessage + type);
            this.key = key;
            this.value = Copy(value);
        }

        static bool IsStorable(Type type)
        {
            if (type == typeof(bool) || type == typeof(bool[]) || type == typeof(int) || type == typeof(int[]) ||
                type == typeof(string) || type == typeof(string[]) || type == typeof(float) ||
                type == typeof(float[]) || type == typeof(DateTime))
                return true;
            if (type.IsEnum)
                return true;
            return type.IsArray && type.GetArrayRank() == 1 && type.GetElementType().IsEnum;
        }

        // Strings are immutable and shared; arrays are copied.
        static TValue Copy(TValue value)
        {
            Array array = value as Array;
            return array != null ? (TValue)array.Clone() : value;
        }

        public override object GetBoxedValue()
        {
            return value;
        }

        public override void SetBoxedValue(object o)
        {
            if (o == null || o.GetType() != typeof(TValue))
                throw new ArgumentException(WrongValueTypeMessage + typeof(TValue));
            value = (TValue)o;
        }

        public override void CopyFrom(DataEntry<TKey> other)
        {
            TypedDataEntry<TKey, TValue> typed = other as TypedDataEntry<TKey, TValue>;
            if (typed == null || other.GetType() != GetType())
                throw Mismatch(other, this);
            CopyFrom(typed);
        }

        // Takes over the other entry's value without notifying anyone. A missing value (a null string or
        // array set through the store) has no run-time type and is replaced like any other; a missing
        // array takes nothing, as a zero-length one would.
        public void CopyFrom(TypedDataEntry<TKey, TValue> other)
        {
            if (!EqualityComparer<TKey>.Default.Equals(key, other.key))
                throw new ArgumentException();
            if (value != null && other.value != null && value.GetType() != other.value.GetType())
                throw new ArgumentException();
            Array target = value as Array;
            if (target != null || (value == null && typeof(TValue).IsArray))
            {
                Array source = (Array)(object)other.value;
                if (target != null && source != null)
                    Array.Copy(source, target, Math.Min(source.Length, target.Length));
                return;
            }
            if (!EqualityComparer<TValue>.Default.Equals(value, other.value))
                value = other.value;
        }

        // Arrays are equal only to themselves, whatever their elements.
        public override bool Equals(object o)
        {
            if (o == null || o.GetType() != GetType())
                return false;
            TypedDataEntry<TKey, TValue> other = (TypedDataEntry<TKey, TValue>)o;
            return EqualityComparer<TKey>.Default.Equals(key, other.key) &&
                EqualityComparer<TValue>.Default.Equals(value, other.value);
        }

        public override int GetHashCode()
        {
            unchecked
            {
                return EqualityComparer<TKey>.Default.GetHashCode(key) +
                    EqualityComparer<TValue>.Default.GetHashCode(value);
            }
        }

        public override string ToString()
        {
            Type type = value != null ? value.GetType() : typeof(TValue);
            return string.Format("[{0} {1} = {2}]", type, key, ValueText());
        }

        string ValueText()
        {
            if (value == null)
                return "null";
            Array array = value as Array;
            if (array == null)
                return value.ToString();
            StringBuilder text = new StringBuilder("{");
            for (int i = 0; i < array.Length; ++i)
                text.Append(i == 0 ? " " : ", ").Append(array.GetValue(i));
            return text.Append(" }").ToString();
        }

        // One record: the key's member name, the type code and the payload. A missing string is written
        // as the empty string, a missing array as no elements.
        public override void Write(BinaryWriter writer)
        {
            writer.Write(key.ToString());
            Type type = value != null ? value.GetType() : typeof(TValue);
            object boxed = value;
            if (type == typeof(bool[]))
                WriteArray(writer, DataEntryTypeCode.BooleanArray, (bool[])boxed, (w, v) => w.Write(v));
            else if (type == typeof(float[]))
                WriteArray(writer, DataEntryTypeCode.SingleArray, (float[])boxed, (w, v) => w.Write(v));
            else if (type == typeof(int[]))
                WriteArray(writer, DataEntryTypeCode.Int32Array, (int[])boxed, (w, v) => w.Write(v));
            else if (type == typeof(string[]))
                WriteArray(writer, DataEntryTypeCode.StringArray, (string[])boxed, (w, v) => w.Write(v ?? ""));
            else if (type.IsArray)
            {
                writer.Write((byte)DataEntryTypeCode.EnumArray);
                writer.Write(type.GetElementType().FullName);
                Array array = (Array)boxed;
                int count = array != null ? array.Length : 0;
                writer.Write(count);
                for (int i = 0; i < count; ++i)
                    writer.Write(array.GetValue(i).ToString());
            }
            else if (type == typeof(bool))
            {
                writer.Write((byte)DataEntryTypeCode.Boolean);
                writer.Write((bool)boxed);
            }
            else if (type == typeof(float))
            {
                writer.Write((byte)DataEntryTypeCode.Single);
                writer.Write((float)boxed);
            }
            else if (type == typeof(int))
            {
                writer.Write((byte)DataEntryTypeCode.Int32);
                writer.Write((int)boxed);
            }
            else if (type == typeof(string))
            {
                writer.Write((byte)DataEntryTypeCode.String);
                writer.Write((string)boxed ?? "");
            }
            else if (type.IsEnum)
            {
                writer.Write((byte)DataEntryTypeCode.Enum);
                writer.Write(type.FullName);
                writer.Write(boxed.ToString());
            }
            else if (type == typeof(DateTime))
            {
                writer.Write((byte)DataEntryTypeCode.DateTime);
                writer.Write(((DateTime)boxed).Ticks);
            }
            else
                throw new ArgumentException(UnsupportedValueTypeMessage + type);
        }

        static void WriteArray<T>(BinaryWriter writer, DataEntryTypeCode code, T[] values, Action<BinaryWriter, T> write)
        {
            writer.Write((byte)code);
            int count = values != null ? values.Length : 0;
            writer.Write(count);
            for (int i = 0; i < count; ++i)
                write(writer, values[i]);
        }
    }
}
