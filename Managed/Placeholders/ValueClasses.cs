using System;
using System.Runtime.CompilerServices;
using System.Runtime.InteropServices;

namespace NerraEngine
{
    // Engine value classes: each wraps a native record whose address m_Ptr holds.
    [StructLayout(LayoutKind.Sequential)]
    public sealed class RectOffset
    {
        internal IntPtr m_Ptr;

        public RectOffset() { Init(); }
        ~RectOffset() { Cleanup(); }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private extern void Init();
        [MethodImpl(MethodImplOptions.InternalCall)]
        private extern void Cleanup();
    }

    [StructLayout(LayoutKind.Sequential)]
    public sealed class GUIStyle
    {
        internal IntPtr m_Ptr;

        public GUIStyle() { Init(); }
        ~GUIStyle() { Cleanup(); }

        // Styles are reported to the unused-asset collector, which keeps the assets they draw with.
        [MethodImpl(MethodImplOptions.InternalCall)]
        internal extern void RegisterObjectForAssetGarbageCollection();

        [MethodImpl(MethodImplOptions.InternalCall)]
        private extern void Init();
        [MethodImpl(MethodImplOptions.InternalCall)]
        private extern void Cleanup();
    }
}
