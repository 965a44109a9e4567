using System;
using System.Runtime.CompilerServices;
using System.Runtime.InteropServices;

namespace NerraEngine
{
    // Property values laid over a material for one draw. The native block is shared by reference count:
    // this object holds one reference, which its finaliser gives back.
    [StructLayout(LayoutKind.Sequential)]
    public sealed class MaterialPropertyBlock
    {
        internal IntPtr m_Ptr;

        ~MaterialPropertyBlock()
        {
            DestroyBlock(this);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void DestroyBlock(MaterialPropertyBlock block);
    }
}
