using System;
using System.Reflection;

namespace Nerra.Tests.Host
{
    // Reads and writes the private fields of engine records, as native code sees them.
    public static class Records
    {
        static FieldInfo FieldOf(Type type, string name)
        {
            FieldInfo field = type.GetField(name, BindingFlags.Instance | BindingFlags.Public | BindingFlags.NonPublic);
            if (field == null)
                throw new ArgumentException(type.Name + " has no field " + name);
            return field;
        }

        // A copy of the record with the field set.
        public static T With<T>(T record, string name, object value) where T : struct
        {
            object boxed = record;
            FieldOf(typeof(T), name).SetValue(boxed, value);
            return (T)boxed;
        }

        public static object Field<T>(T record, string name) where T : struct
        {
            return FieldOf(typeof(T), name).GetValue(record);
        }
    }
}
