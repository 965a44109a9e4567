using System;
using System.Runtime.CompilerServices;
using System.Runtime.InteropServices;

namespace NerraEngine
{
    // A colour ramp over 0..1: up to 8 colour keys and, apart from them, up to 8 alpha keys. Colours are
    // kept as bytes and times as 16-bit fractions, so what reads back is quantised.
    [StructLayout(LayoutKind.Sequential)]
    public sealed class Gradient
    {
        internal IntPtr m_Ptr;

        public Gradient() { Init(); }
        ~Gradient() { Cleanup(); }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private extern void Init();
        [MethodImpl(MethodImplOptions.InternalCall)]
        private extern void Cleanup();

        // The time is clamped to 0..1.
        public Color Evaluate(float time)
        {
            Color value;
            INTERNAL_CALL_Evaluate(this, out value, time);
            return value;
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void INTERNAL_CALL_Evaluate(Gradient self, out Color value, float time);

        // Read back opaque: only the alpha keys hold the alpha. A null or longer than 8 array is logged
        // and changes nothing.
        public extern GradientColorKey[] colorKeys
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
            [MethodImpl(MethodImplOptions.InternalCall)]
            set;
        }

        public extern GradientAlphaKey[] alphaKeys
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
            [MethodImpl(MethodImplOptions.InternalCall)]
            set;
        }

        // Both arrays are checked first; when either is refused neither is set.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void SetKeys(GradientColorKey[] colorKeys, GradientAlphaKey[] alphaKeys);
    }
}
