using System;
using System.Collections.Generic;
using System.Globalization;

// The strict readers of tree values. A value of another type than the one read, null included where a
// number or a boolean is read, is a cast failure (InvalidCastException); a missing key a lookup failure
// (KeyNotFoundException).
public static partial class DataParser
{
    // The key the current thread's parse read last, for the log of a parse that fails.
    [ThreadStatic] static string readingKey;

    static string Reading(string key)
    {
        readingKey = key;
        return key;
    }

    // The value as the tree's type T; null or another type is a cast failure.
    static T Unbox<T>(object value) where T : struct
    {
        if (!(value is T))
            throw new InvalidCastException("DataParser: a " + typeof(T).Name + " was expected, not " +
                (value == null ? "null" : value.GetType().Name));
        return (T)value;
    }

    // An integer of the tree (a long) as its low 32 bits; a number written with a point does not read.
    public static int ToInt(object value)
    {
        return unchecked((int)Unbox<long>(value));
    }

    public static int ReadInt(IDictionary<string, object> value, string key)
    {
        return ToInt(value[Reading(key)]);
    }

    public static long ToLong(object value)
    {
        return Unbox<long>(value);
    }

    // An integer the server writes with a point (a double of the tree), truncated toward zero. A number
    // outside the int32 range, or not a number, raises an overflow error rather than giving an undefined
    // value.
    public static int ToIntFromFloat(object value)
    {
        return checked((int)Unbox<double>(value));
    }

    public static int ReadIntFromFloat(IDictionary<string, object> value, string key)
    {
        return ToIntFromFloat(value[Reading(key)]);
    }

    // A float the server sends as an integer: read as ToInt, then converted.
    public static float ToFloat(object value)
    {
        return ToInt(value);
    }

    public static float ReadFloat(IDictionary<string, object> value, string key)
    {
        return ToFloat(value[Reading(key)]);
    }

    // A float the server sends as a 64-bit integer.
    public static float ToFloatFromLong(object value)
    {
        return Unbox<long>(value);
    }

    public static float ReadFloatFromLong(IDictionary<string, object> value, string key)
    {
        return ToFloatFromLong(value[Reading(key)]);
    }

    public static bool ToBool(object value)
    {
        return Unbox<bool>(value);
    }

    public static bool ReadBool(IDictionary<string, object> value, string key)
    {
        return ToBool(value[Reading(key)]);
    }

    // A string or null.
    public static string ToText(object value)
    {
        return (string)value;
    }

    public static string ReadString(IDictionary<string, object> value, string key)
    {
        return ToText(value[Reading(key)]);
    }

    // An object of the tree or null.
    public static Dictionary<string, object> ToObject(object value)
    {
        return (Dictionary<string, object>)value;
    }

    public static Dictionary<string, object> ReadObject(IDictionary<string, object> value, string key)
    {
        return ToObject(value[Reading(key)]);
    }

    // A list of the tree or null.
    public static List<object> ToList(object value)
    {
        return (List<object>)value;
    }

    public static List<object> ReadList(IDictionary<string, object> value, string key)
    {
        return ToList(value[Reading(key)]);
    }

    // The integer names of an object's keys. Strict: decimal digits with an optional sign and white space
    // around them; anything else (null included) raises a format error.
    public static int ParseKeyStrict(string text)
    {
        if (text == null)
            throw new FormatException("DataParser: no integer key");
        return int.Parse(text, NumberStyles.Integer, CultureInfo.InvariantCulture);
    }

    // Tolerant: what the strict parse rejects gives 0.
    public static int ParseKeyTolerant(string text)
    {
        int number;
        if (!int.TryParse(text, NumberStyles.Integer, CultureInfo.InvariantCulture, out number))
            return 0;
        return number;
    }

    // Null gives 0; otherwise the strict parse.
    public static int ParseKeyOrZero(string text)
    {
        if (text == null)
            return 0;
        return ParseKeyStrict(text);
    }
}
