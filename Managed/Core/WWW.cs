using System;
using System.Runtime.CompilerServices;
using System.Runtime.InteropServices;

namespace NerraEngine
{
    // A web request as scripts hold it: the native request, of which this object owns one reference from
    // the constructor until Dispose or the finaliser. A coroutine that yields it goes on once it is done.
    [StructLayout(LayoutKind.Sequential)]
    public sealed class WWW : IDisposable
    {
        internal IntPtr m_Ptr;

        // Starts a GET of the URL.
        public WWW(string url)
        {
            InitWWW(url, null, null);
        }

        // Cancels a request still running, then releases it. A second call does nothing.
        public void Dispose()
        {
            DestroyWWW(true);
        }

        ~WWW()
        {
            DestroyWWW(false);
        }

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

        // A new readable texture on every read: the downloaded image, or the placeholder while the
        // download runs or when the data is no image.
        public Texture2D texture
        {
            get { return GetTexture(false); }
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private extern Texture2D GetTexture(bool markNonReadable);
    }
}
