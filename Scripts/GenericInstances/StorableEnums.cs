using System;
using System.Collections.Generic;
using System.Reflection;

namespace Vintar.Common
{
    // The enumerations whose values a data store may hold, by full name: every enumeration of the game's
    // assemblies (the loaded script assemblies named like this one, and those that reference this one),
    // gathered once on first use.
    // A stored type name is only ever looked up here; nothing is loaded because a file names it.
    public static class StorableEnums
    {
        static Dictionary<string, Type> s_Types;

        const string ScriptAssemblyPrefix = "Assembly-CSharp";

        public static Type Find(string fullName)
        {
            Type type;
            return Types().TryGetValue(fullName, out type) ? type : null;
        }

        static Dictionary<string, Type> Types()
        {
            if (s_Types != null)
                return s_Types;
            Dictionary<string, Type> types = new Dictionary<string, Type>();
            Assembly own = typeof(StorableEnums).Assembly;
            string ownName = own.GetName().Name;
            foreach (Assembly assembly in AppDomain.CurrentDomain.GetAssemblies())
            {
                if (!assembly.GetName().Name.StartsWith(ScriptAssemblyPrefix, StringComparison.Ordinal) &&
                    !References(assembly, ownName))
                    continue;
                foreach (Type type in TypesOf(assembly))
                {
                    if (type != null && type.IsEnum && !type.ContainsGenericParameters && !types.ContainsKey(type.FullName))
                        types.Add(type.FullName, type);
                }
            }
            s_Types = types;
            return types;
        }

        static bool References(Assembly assembly, string name)
        {
            foreach (AssemblyName reference in assembly.GetReferencedAssemblies())
            {
                if (reference.Name == name)
                    return true;
            }
            return false;
        }

        static Type[] TypesOf(Assembly assembly)
        {
            try
            {
                return assembly.GetTypes();
            }
            catch (ReflectionTypeLoadException e)
            {
                return e.Types;
            }
        }

        // A member name, matched exactly: numbers, lists and other spellings that the runtime's enumeration
        // parse would take are no names.
        public static bool TryParseName<TEnum>(string name, out TEnum value) where TEnum : struct
        {
            object parsed;
            string failure;
            if (TryParseName(typeof(TEnum), name, out parsed, out failure))
            {
                value = (TEnum)parsed;
                return true;
            }
            value = default(TEnum);
            return false;
        }

        public static bool TryParseName(Type enumType, string name, out object value, out string failure)
        {
            foreach (string member in Enum.GetNames(enumType))
            {
                if (string.Equals(member, name, StringComparison.Ordinal))
                {
                    value = Enum.Parse(enumType, member);
                    failure = null;
                    return true;
                }
            }
            value = null;
            failure = "'" + name + "' is no member name of " + enumType.FullName;
            return false;
        }

        // An entry for a value type known only at run time: an enumeration or an array of one.
        public static DataEntry<TKey> CreateEntry<TKey>(Type valueType, TKey key, object value) where TKey : struct
        {
            Type entryType = typeof(TypedDataEntry<,>).MakeGenericType(typeof(TKey), valueType);
            return (DataEntry<TKey>)Activator.CreateInstance(entryType, new object[] { key, value });
        }
    }
}
