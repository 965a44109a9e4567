using System;
using System.Collections;
using System.Globalization;
using System.Threading;

namespace Vintar.Common
{
    // Typed reads out of a loosely typed dictionary such as the JSON decoder yields (text keys; values that
    // are null, texts, numbers, booleans, lists and nested dictionaries). Texts are parsed and numbers
    // formatted with the caller's format provider, the invariant culture when it is null.
    public class DictionaryReader
    {
        // DateTimeStyles value 87: white space allowed anywhere, no zone taken as UTC, the result in UTC.
        private const DateTimeStyles DateStyles = DateTimeStyles.AllowWhiteSpaces | DateTimeStyles.AssumeUniversal |
            DateTimeStyles.AdjustToUniversal;

        // Null when the constructor's object was null or not a non-generic dictionary.
        public IDictionary dictionary;

        public DictionaryReader(object source)
        {
            dictionary = source as IDictionary;
        }

        // The dictionary's own lookup: null for an absent key. A reader without dictionary fails here, as
        // in the typed Get and in Contains.
        public object Get(object key)
        {
            return dictionary[key];
        }

        // Conversion errors reach the caller.
        public T Get<T>(object key, IFormatProvider provider)
        {
            return Convert<T>(dictionary[key], provider);
        }

        public T GetOrDefault<T>(object key, T defaultValue, IFormatProvider provider)
        {
            return GetOrDefault<T>(dictionary, key, defaultValue, provider);
        }

        public bool TryGet<T>(object key, out T value, IFormatProvider provider)
        {
            return TryGet<T>(dictionary, key, out value, provider);
        }

        public bool Contains(object key)
        {
            return dictionary.Contains(key);
        }

        // The object taken as a dictionary: one that is not is an invalid cast, a null one fails too.
        public static T Get<T>(object source, object key, IFormatProvider provider)
        {
            return Convert<T>(((IDictionary)source)[key], provider);
        }

        public static bool Contains(object source, object key)
        {
            return ((IDictionary)source).Contains(key);
        }

        public static T GetOrDefault<T>(object source, object key, T defaultValue, IFormatProvider provider)
        {
            T value;
            return TryGet<T>(source, key, out value, provider) ? value : defaultValue;
        }

        // False and the type's default when source is no dictionary, the key is absent or the conversion
        // fails in any way; only a thread abort goes on.
        public static bool TryGet<T>(object source, object key, out T value, IFormatProvider provider)
        {
            value = default(T);
            IDictionary map = source as IDictionary;
            if (map == null)
                return false;
            try
            {
                if (!map.Contains(key))
                    return false;
                value = Convert<T>(map[key], provider);
                return true;
            }
            catch (ThreadAbortException)
            {
                throw;
            }
            catch (Exception)
            {
                value = default(T);
                return false;
            }
        }

        // The first rule that applies decides:
        // 1. null: null for a reference type; for a value type an invalid cast (a stored null is no number,
        //    boolean or date, so TryGet answers false);
        // 2. a value that already is a T, or derives from it: itself;
        // 3. a reader asked for and a dictionary stored: a new reader over it;
        // 4. a date asked for and a text stored: parsed with the provider, white space allowed, in UTC;
        // 5. a convertible value: the base library's change-type conversion with the provider, its
        //    format, overflow and invalid-cast errors passed on;
        // 6. a text asked for: the value's formatted text with the provider, or its plain text;
        // 7. otherwise an invalid cast.
        public static T Convert<T>(object value, IFormatProvider provider)
        {
            Type type = typeof(T);
            if (value == null)
            {
                if (type.IsValueType)
                    throw new InvalidCastException("A null value cannot be read as " + type.FullName + ".");
                return default(T);
            }
            if (value is T)
                return (T)value;
            if (provider == null)
                provider = CultureInfo.InvariantCulture;
            IDictionary nested = value as IDictionary;
            if (nested != null)
            {
                if (type == typeof(TypedDictionary))
                    return (T)(object)new TypedDictionary(nested);
                if (type == typeof(DictionaryReader))
                    return (T)(object)new DictionaryReader(nested);
            }
            string text = value as string;
            if (text != null && type == typeof(DateTime))
                return (T)(object)DateTime.Parse(text, provider, DateStyles);
            if (value is IConvertible)
                return (T)System.Convert.ChangeType(value, type, provider);
            if (type == typeof(string))
            {
                IFormattable formattable = value as IFormattable;
                return (T)(object)(formattable != null ? formattable.ToString(null, provider) : value.ToString());
            }
            throw new InvalidCastException("A " + value.GetType().FullName + " cannot be read as " + type.FullName +
                ".");
        }

        // Whether the value holds only what the JSON writer writes: null; a text, character, boolean or
        // number of an exact base type (an enumeration value is none); a list whose items pass; a dictionary
        // whose values pass (keys are not looked at).
        public static bool IsSupportedValue(object value)
        {
            if (value == null)
                return true;
            Type type = value.GetType();
            if (type == typeof(string) || type == typeof(char) || type == typeof(bool) || type == typeof(float) ||
                type == typeof(int) || type == typeof(uint) || type == typeof(long) || type == typeof(ulong) ||
                type == typeof(double) || type == typeof(sbyte) || type == typeof(byte) || type == typeof(short) ||
                type == typeof(ushort) || type == typeof(decimal))
                return true;
            IList list = value as IList;
            if (list != null)
            {
                foreach (object item in list)
                {
                    if (!IsSupportedValue(item))
                        return false;
                }
                return true;
            }
            IDictionary map = value as IDictionary;
            if (map != null)
            {
                foreach (object item in map.Values)
                {
                    if (!IsSupportedValue(item))
                        return false;
                }
                return true;
            }
            return false;
        }
    }

    // The common library's name for the reader; it adds only its constructor.
    public class TypedDictionary : DictionaryReader
    {
        public TypedDictionary(object source) : base(source)
        {
        }
    }
}
