using System;
using System.Runtime.CompilerServices;
using System.Runtime.InteropServices;

namespace NerraEngine
{
    // A web request as scripts hold it: the native request, of which this object owns one reference from
    // InitWWW until DestroyWWW.
    [StructLayout(LayoutKind.Sequential)]
    public sealed class WWW
    {
        internal IntPtr m_Ptr;

        // Headers as name, value, name, value ...
        [MethodImpl(MethodImplOptions.InternalCall)]
        private extern void InitWWW(string url, byte[] postData, string[] iHeaders);

        [MethodImpl(MethodImplOptions.InternalCall)]
        private extern void DestroyWWW(bool cancel);

        // Null when the request has no error.
        public extern string error
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private extern Texture2D GetTexture(bool markNonReadable);
    }
}
