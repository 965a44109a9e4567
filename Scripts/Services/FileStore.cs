namespace Vintar.Common
{
    // File routines shared by the game's services.
    public static class FileStore
    {
        // Both null: true; one null or the lengths differ: false; otherwise each pair of elements by the
        // base library's object equality (boxed), the first unequal pair deciding.
        public static bool ArraysEqual<T>(T[] a, T[] b)
        {
            if (a == null)
                return b == null;
            if (b == null || a.Length != b.Length)
                return false;
            for (int i = 0; i < a.Length; ++i)
            {
                if (!object.Equals(a[i], b[i]))
                    return false;
            }
            return true;
        }
    }
}
