using System;
using System.Runtime.CompilerServices;
using System.Runtime.InteropServices;

namespace NerraEngine
{
    // Bit flags that keep an object out of saving, unloading or sight.
    [Flags]
    public enum HideFlags
    {
        None = 0,
        HideInHierarchy = 1,
        HideInInspector = 2,
        DontSave = 4,
        NotEditable = 8,
        HideAndDontSave = 13,
    }

    // The managed side of an engine object: the native code reads and writes both fields. A wrapper
    // outlives its engine object; the equality below sees a destroyed one as null.
    [StructLayout(LayoutKind.Sequential)]
    public class Object
    {
        private int instanceId;
        private IntPtr cachedPtr;

        public int GetInstanceID()
        {
            return instanceId;
        }

        public override int GetHashCode()
        {
            return instanceId;
        }

        public override bool Equals(object other)
        {
            Object engineObject = other as Object;
            return CompareBaseObjects(this, engineObject);
        }

        public override string ToString()
        {
            return ToString(this);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern bool CompareBaseObjectsInternal(Object lhs, Object rhs);

        private static bool CompareBaseObjects(Object lhs, Object rhs)
        {
            return CompareBaseObjectsInternal(lhs, rhs);
        }

        public static implicit operator bool(Object exists)
        {
            return !CompareBaseObjects(exists, null);
        }

        public static bool operator ==(Object x, Object y)
        {
            return CompareBaseObjects(x, y);
        }

        public static bool operator !=(Object x, Object y)
        {
            return !CompareBaseObjects(x, y);
        }

        // A destroyed wrapper passes: the engine call reports it.
        private static void RequireNonNull(object argument, string message)
        {
            if (argument == null)
                throw new ArgumentException(message);
        }

        public static Object Instantiate(Object original, Vector3 position, Quaternion rotation)
        {
            RequireNonNull(original, "The thing you want to instantiate is null.");
            return INTERNAL_CALL_Internal_InstantiateSingle(original, ref position, ref rotation);
        }

        public static Object Instantiate(Object original)
        {
            RequireNonNull(original, "The Object you want to instantiate is null.");
            return Internal_CloneSingle(original);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern Object Internal_CloneSingle(Object data);

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern Object INTERNAL_CALL_Internal_InstantiateSingle(Object data, ref Vector3 pos,
            ref Quaternion rot);

        // Queues the destruction after t seconds; with t of 0 or less its behaviours stop at once.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void Destroy(Object obj, float t);

        public static void Destroy(Object obj)
        {
            Destroy(obj, 0.0f);
        }

        // Assets are never destroyed from scripts, whatever allowDestroyingAssets says.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void DestroyImmediate(Object obj, bool allowDestroyingAssets);

        public static void DestroyImmediate(Object obj)
        {
            DestroyImmediate(obj, false);
        }

        // The loaded scene objects of the type, in ascending instance id; inactive game objects and
        // their components left out.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern Object[] FindObjectsOfType(Type type);

        public static Object FindObjectOfType(Type type)
        {
            Object[] found = FindObjectsOfType(type);
            return found != null && found.Length > 0 ? found[0] : null;
        }

        public static T FindObjectOfType<T>() where T : Object
        {
            return (T)(object)FindObjectOfType(typeof(T));
        }

        public extern string name
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
            [MethodImpl(MethodImplOptions.InternalCall)]
            set;
        }

        public extern HideFlags hideFlags
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            set;
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void DontDestroyOnLoad(Object target);

        // "null" for a missing object, else its name and type.
        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern string ToString(Object obj);
    }
}
