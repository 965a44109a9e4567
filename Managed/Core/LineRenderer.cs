using System.Runtime.CompilerServices;
using System.Runtime.InteropServices;

namespace NerraEngine
{
    // Draws its points as a ribbon that faces the camera, its width changing from the first point to the last.
    [StructLayout(LayoutKind.Sequential)]
    public sealed class LineRenderer : Renderer
    {
        // The widths at the first and the last point.
        public void SetWidth(float start, float end)
        {
            INTERNAL_CALL_SetWidth(this, start, end);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void INTERNAL_CALL_SetWidth(LineRenderer self, float start, float end);

        // Whether the points are world positions rather than local to the transform.
        public extern bool useWorldSpace
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            set;
        }
    }
}
