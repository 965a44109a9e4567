using System;
using System.Runtime.CompilerServices;
using System.Runtime.InteropServices;

namespace NerraEngine
{
    // An event of a clip as its handler receives it: the native record is reachable only while the
    // handler runs.
    [StructLayout(LayoutKind.Sequential)]
    public sealed class AnimationEvent
    {
        internal IntPtr m_Ptr;
        // Set when this object owns its record.
        internal int m_Source;

        ~AnimationEvent()
        {
            if (m_Source != 0)
                Destroy();
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private extern void Destroy();
    }
}
