using System;

namespace Nerra.Tests
{
    // Laid out like a managed engine object: the instance id, then the cached native pointer.
    public class WrapperProbe
    {
        // Static fields are not part of the layout.
        public static int Created;
        public int m_InstanceID;
        public IntPtr m_CachedPtr;
    }

    public class DerivedWrapperProbe : WrapperProbe
    {
        public int m_Extra;
    }
}
