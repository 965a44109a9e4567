using NerraEngine;

namespace Nerra.Tests
{
    // Engine objects that only scripts hold, for the unused-asset collection.
    public static class HeldByStatic
    {
        public static NerraEngine.Object held;
        public static GUIStyle style;

        public static void Clear()
        {
            held = null;
            style = null;
        }
    }

    // The usual singleton form: a static of a closed generic class.
    public static class GenericHolder<T> where T : class
    {
        public static T held;
    }

    public static class HeldByGenericStatic
    {
        public static void Hold(NerraEngine.Object o)
        {
            GenericHolder<NerraEngine.Object>.held = o;
        }

        public static void Clear()
        {
            GenericHolder<NerraEngine.Object>.held = null;
        }
    }

    // Held in a field the serializer never sees.
    public class HeldByField : MonoBehaviour
    {
        [System.NonSerialized] public NerraEngine.Object held;
    }

    // Notes the disable handler the collection runs before unloading it.
    public class UnloadNotice : ScriptableObject
    {
        void OnDisable() { Journal.Note(this, "OnDisable"); }
    }
}
