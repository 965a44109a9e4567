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
