using System;
using System.Runtime.CompilerServices;

namespace NerraEngine
{
    // Assets by path from the build's resource folders.
    public sealed class Resources
    {
        public static Object Load(string path)
        {
            return Load(path, typeof(Object));
        }

        public static T Load<T>(string path) where T : Object
        {
            return (T)Load(path, typeof(T));
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern Object Load(string path, Type systemTypeInstance);

        public static Object[] LoadAll(string path)
        {
            return LoadAll(path, typeof(Object));
        }

        public static T[] LoadAll<T>(string path) where T : Object
        {
            return CastAll<T>(LoadAll(path, typeof(T)));
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern Object[] LoadAll(string path, Type systemTypeInstance);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern Object[] FindObjectsOfTypeAll(Type type);

        internal static T[] CastAll<T>(Object[] objects) where T : Object
        {
            if (objects == null)
                return null;
            T[] result = new T[objects.Length];
            for (int i = 0; i < objects.Length; ++i)
                result[i] = (T)objects[i];
            return result;
        }
    }
}
