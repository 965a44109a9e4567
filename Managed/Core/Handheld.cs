using System;
using System.Runtime.CompilerServices;
using System.Runtime.InteropServices;

namespace NerraEngine
{
    // Full-screen movies over the game.
    public sealed class Handheld
    {
        // A path containing "://" plays as a URL, anything else from the build's raw data.
        public static bool PlayFullScreenMovie(string path, Color bgColor, int controlMode)
        {
            return INTERNAL_CALL_PlayFullScreenMovie(path, ref bgColor, controlMode, 1);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern bool INTERNAL_CALL_PlayFullScreenMovie(string path, ref Color bgColor, int controlMode,
            int scalingMode);
    }

    public sealed class iPhone
    {
        public static extern int generation
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }
    }

    // The older on-screen keyboard handle.
    [StructLayout(LayoutKind.Sequential)]
    public sealed class iPhoneKeyboard
    {
        internal IntPtr m_Ptr;

        ~iPhoneKeyboard()
        {
            Destroy();
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private extern void Destroy();
    }
}
