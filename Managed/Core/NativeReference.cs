using System;

namespace NerraEngine
{
    // A managed object that refers to a native object by its address; one with address zero is as null.
    public class NativeReference
    {
        internal IntPtr nativePtr;

        public static bool operator ==(NativeReference x, NativeReference y)
        {
            object left = x, right = y;
            if (left == null && right == null)
                return true;
            if (right == null)
                return x.nativePtr == IntPtr.Zero;
            if (left == null)
                return y.nativePtr == IntPtr.Zero;
            return x.nativePtr == y.nativePtr;
        }

        public static bool operator !=(NativeReference x, NativeReference y)
        {
            return !(x == y);
        }

        public static implicit operator bool(NativeReference x)
        {
            return x != null;
        }

        public override bool Equals(object o)
        {
            return (o as NativeReference) == this;
        }

        public override int GetHashCode()
        {
            return unchecked((int)nativePtr.ToInt64());
        }
    }
}
