using System;
using System.Runtime.CompilerServices;
using System.Runtime.InteropServices;

namespace NerraEngine
{
    // Work the engine finishes later (a level load, an authorisation request): the native operation.
    [StructLayout(LayoutKind.Sequential)]
    public class AsyncOperation : YieldInstruction
    {
        internal IntPtr m_Ptr;

        public AsyncOperation()
        {
        }

        // Derived requests release through this one too.
        ~AsyncOperation()
        {
            InternalDestroy();
        }

        // Gives back the operation; quiet when there is none (made by a script, or released already).
        [MethodImpl(MethodImplOptions.InternalCall)]
        private extern void InternalDestroy();
    }
}
